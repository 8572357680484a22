// The driver's private escapes: how the user-interface module's document
// events hand the job's settings, printer data, document name, fax data,
// job attributes and caller blocks to the device context. The dispatcher
// has checked the context, the table's buffer size and the lock.
#include <algorithm>
#include <cstring>

#include "common/units.h"
#include "doc-sides.h"
#include "esc.h"
#include "gfx-bodies.h"
#include "jh.h"
#include "pl.h"
#include "pws.h"

namespace {

// 0x5003 and 0x5008: the flag out, then the switch in.
ULONG local_OverlaySwitch(EscapeCall& call, bool watermark) {
  PdevContext* context = call.context;
  if (call.hasOut && call.out.size() == 4)
    pesc_Put32(call.out, 0, watermark ? context->pageState.watermarkDrawing : context->pageState.stampDrawing);
  if (call.hasIn && call.in.size() == 4) {
    DWORD on = pesc_Get32(call.in, 0) == 1 ? 1 : 0;
    int r = watermark ? doc_SetOverlayDrawing(context, on, 0) : doc_SetOverlayDrawing(context, 0, on);
    if (r == -1) return ESC_FAIL;
  }
  return 1;
}

ULONG local_DrawOffset(EscapeCall& call) {
  if (!call.hasIn || call.in.size() != 8) return 1;
  PdevContext* context = call.context;
  LONG x = static_cast<LONG>(pesc_Get32(call.in, 0));
  LONG y = static_cast<LONG>(pesc_Get32(call.in, 4));
  if (!(context->pageState.pageFlags & DOC_PAGE_BODY_BEGUN) && doc_BeginPageBody(context) != 0) return ESC_FAIL;
  if (imq_Flush(context, 0) != 0) return ESC_FAIL;
  PlMatrix m{};
  if (pl_BuildShiftedTransform(context, &m, x, y, static_cast<DWORD>(pl_IsPageRotated(context))) != 0)
    return ESC_FAIL;
  if (pws_SetTransform(context->writer, &m.m11) != 0) return ESC_FAIL;
  if (pws_InitClip(context->writer) != 0) return ESC_FAIL;
  return 1;
}

// 0x5021: begin sets the lock unless a document is open whose output has
// not begun; end clears it and records that a transfer ended.
ULONG local_Transfer(EscapeCall& call) {
  PdevContext* context = call.context;
  const WORD value = pesc_Get16(call.in, 0);
  const DWORD flags = context->pageState.pageFlags;
  if (value == 0) {
    const bool before = (flags & DOC_PAGE_DOC_OPEN) && !(flags & DOC_PAGE_OUTPUT_BEGUN);
    if (!before) context->job.jobDataLock |= ESC_LOCK_BIT;
  } else if (value == 1) {
    context->job.jobDataLock = (context->job.jobDataLock & ~ESC_LOCK_BIT) | ESC_TRANSFER_ENDED_BIT;
  }
  return 1;
}

ULONG local_DocumentName(EscapeCall& call) {
  WCHAR* name = call.context->job.documentName;
  const size_t limit = std::min<size_t>(PESC_DOCUMENT_NAME_CHARS, call.in.size() / 2);
  size_t n = 0;
  for (; n < limit; ++n) {
    WCHAR c = static_cast<WCHAR>(pesc_Get16(call.in, 2 * n));
    if (c == 0) break;
    name[n] = c;
  }
  name[n] = 0;
  return 1;
}

ULONG local_FaxData(EscapeCall& call) {
  PdevContext* context = call.context;
  // A fax job without data loads its send list from the printer data.
  if (!call.hasIn && !context->fax.faxJob) return 0;
  if (esc_IsLocked(context)) return 1;
  const BYTE* data = call.hasIn ? reinterpret_cast<const BYTE*>(call.in.data()) : nullptr;
  return doc_FaxEscape(context, static_cast<DWORD>(call.in.size()), data) == -1 ? ESC_FAIL : 1;
}

// 0x5025: the block is kept with its three offsets rebuilt as offsets from
// the copy's start; a block the job header could not use is refused and the
// previous copy stays.
ULONG local_JobAttributes(EscapeCall& call) {
  PdevContext* context = call.context;
  const uint64_t count = pesc_Get32(call.in, PESC_HEADER_COUNT);
  const uint64_t slot = pesc_Get32(call.in, PESC_HEADER_SLOT_SIZE);
  const uint64_t length = pesc_HeaderBlockBytes(count, slot);
  if (length > call.in.size()) return ESC_FAIL;
  HANDLE heap = GetProcessHeap();
  auto* bytes = static_cast<BYTE*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(length)));
  if (!bytes) return ESC_FAIL;
  std::memcpy(bytes, call.in.data(), static_cast<size_t>(length));
  std::span<std::byte> copy(reinterpret_cast<std::byte*>(bytes), static_cast<size_t>(length));
  const uint64_t booklet = pesc_HeaderBookletTable(count, slot);
  pesc_Put32(copy, PESC_HEADER_FIRST_SLOT, PESC_HEADER_HEAD_BYTES);
  pesc_Put32(copy, PESC_HEADER_BOOKLET_TABLE, static_cast<DWORD>(booklet));
  pesc_Put32(copy, PESC_HEADER_SIDE2_TABLE, static_cast<DWORD>(booklet + 4 * count));
  if (!jh_CheckHeaderBlock(bytes, static_cast<DWORD>(length), JH_ALL_COPIES, context->job.monochromeCapable != 0)) {
    HeapFree(heap, 0, bytes);
    return ESC_FAIL;
  }
  auto* block = static_cast<PjlHeaderBlock*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(PjlHeaderBlock)));
  if (!block) {
    HeapFree(heap, 0, bytes);
    return ESC_FAIL;
  }
  block->size = static_cast<DWORD>(length);
  block->bytes = bytes;
  jh_FreeHeaderBlock(context);
  context->jobAttributes = block;
  return 1;
}

ULONG local_QueryDocStarted(EscapeCall& call) {
  PdevContext* context = call.context;
  const bool open = (context->pageState.pageFlags & DOC_PAGE_DOC_OPEN) != 0;
  if (context->documentEventFlag) {
    pesc_Put32(call.out, 0, open ? 0 : 1);
    return 1;
  }
  pesc_Put32(call.out, 0, open ? 1 : 0);
  return open ? 1 : ESC_FAIL;
}

ULONG local_StoreCallerBlock(EscapeCall& call) {
  PdevContext* context = call.context;
  esc_FreeCallerBlock(context);
  void* block = HeapAlloc(context->heap, 0, call.in.size());
  if (!block) return ESC_FAIL;
  std::memcpy(block, call.in.data(), call.in.size());
  context->callerBlock = block;
  context->callerBlockSize = static_cast<DWORD>(call.in.size());
  return 1;
}

ULONG local_ReadCallerBlock(EscapeCall& call) {
  PdevContext* context = call.context;
  if (!call.hasOut) return ESC_FAIL;
  const WORD sub = pesc_Get16(call.in, 0);
  if (sub == 0 && call.out.size() == 4) {
    pesc_Put32(call.out, 0, context->callerBlockSize);
    return 1;
  }
  if (sub == 1 && context->callerBlock && call.out.size() == context->callerBlockSize) {
    std::memcpy(call.out.data(), context->callerBlock, call.out.size());
    return 1;
  }
  return ESC_FAIL;
}

ULONG local_ExtraBuffer(EscapeCall& call) {
  PdevContext* context = call.context;
  if (context->extraBuffer) HeapFree(context->heap, 0, context->extraBuffer);
  context->extraBuffer = HeapAlloc(context->heap, 0, call.in.size());
  if (!context->extraBuffer) return ESC_FAIL;
  std::memcpy(context->extraBuffer, call.in.data(), call.in.size());
  return 1;
}

// 0x5100: the default measurement system changes; a physical form that
// came from the database's default paper is resolved again.
ULONG local_MeasureSystem(EscapeCall& call) {
  PdevContext* context = call.context;
  const WORD value = pesc_Get16(call.in, 0);
  const int previous = cmn_GetMeasureDefault(cmn_HasFeature(context->mainFile, 0x400000));
  if (value != 1 && value != 2) return 1;
  cmn_SetMeasureDefault(value);
  if (context->physicalForm.fromDefaultPaper && value != previous) {
    pdev_FreeFormPaper(&context->physicalForm);
    if (!pdev_ResolvePhysicalForm(context, &context->logicalForm, &context->physicalForm)) return ESC_FAIL;
  }
  return 1;
}

}  // namespace

// esc_PrivateEscape: the private codes of the table that have no handler
// file of their own. call: checked by the dispatcher. The code's result.
ULONG esc_PrivateEscape(EscapeCall& call) {
  PdevContext* context = call.context;
  if (!context) return ESC_FAIL;
  switch (call.code) {
    case PESC_GET_SETTINGS:
      std::memcpy(call.out.data(), context->settings, PDEV_SETTINGS_BYTES);
      return 1;
    case PESC_WATERMARK_DRAWING: return local_OverlaySwitch(call, true);
    case PESC_STAMP_DRAWING: return local_OverlaySwitch(call, false);
    case PESC_SET_DRAW_OFFSET: return local_DrawOffset(call);
    case PESC_SET_SETTINGS:
      std::memcpy(context->settings, call.in.data(), PDEV_SETTINGS_BYTES);
      return 1;
    case PESC_GET_FAX_FLAG:
      if (!call.hasOut || call.out.size() < 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      pesc_Put32(call.out, 0, context->fax.faxJob);
      return 1;
    case PESC_GET_PAGE_NUMBER:
      pesc_Put32(call.out, 0, context->pageState.sideIndex);
      return 1;
    case PESC_SET_OPTION_BLOCK:
      if (!context->printerData) return ESC_FAIL;
      std::memcpy(context->printerData, call.in.data(), PDEV_PRINTERDATA_BYTES);
      return 1;
    case PESC_SET_TRAY_INFO: {
      SHORT* e = context->page.escapePaperValues;
      for (DWORD i = 0; i < PESC_TRAY_MARGIN_COUNT; ++i)
        e[i] = static_cast<SHORT>(pesc_Get16(call.in, PESC_TRAY_MARGINS + 2 * i));
      e[4] = static_cast<SHORT>(pesc_Get16(call.in, PESC_TRAY_PAPER));
      return 1;
    }
    case PESC_DOC_EVENT_ACTIVE:
      context->documentEventFlag = 1;
      return 1;
    case PESC_JOB_DATA_TRANSFER: return local_Transfer(call);
    case PESC_SET_DOCUMENT_NAME: return local_DocumentName(call);
    case PESC_SET_FAX_DATA: return local_FaxData(call);
    case PESC_SET_JOB_ATTRIBUTES: return local_JobAttributes(call);
    case PESC_GET_ESCAPE_STATE:
      pesc_Put32(call.out, PESC_STATE_ENABLED, context->escape.enabled);
      pesc_Put32(call.out, PESC_STATE_COLOUR_ACTIVE, context->escape.colourModeActive);
      pesc_Put16(call.out, PESC_STATE_COLOUR_MODE, context->escape.colourMode);
      pesc_Put16(call.out, PESC_STATE_RESERVED, 0);
      return 1;
    case PESC_SET_ESCAPE_STATE:
      context->escape.enabled = pesc_Get32(call.in, PESC_STATE_ENABLED);
      context->escape.colourModeActive = pesc_Get32(call.in, PESC_STATE_COLOUR_ACTIVE);
      context->escape.colourMode = pesc_Get16(call.in, PESC_STATE_COLOUR_MODE);
      return 1;
    case PESC_QUERY_DOC_STARTED: return local_QueryDocStarted(call);
    case PESC_SET_DOC_EVENT_FLAG:
      context->job.documentEventValue = pesc_Get32(call.in, 0);
      return 1;
    case PESC_SET_BLOCK:
      std::memcpy(context->callerBlock502C, call.in.data(), ESC_SET_BLOCK_BYTES);
      return 1;
    case PESC_STORE_CALLER_BLOCK: return local_StoreCallerBlock(call);
    case PESC_READ_CALLER_BLOCK: return local_ReadCallerBlock(call);
    case PESC_SET_EXTRA_BUFFER: return local_ExtraBuffer(call);
    case PESC_SET_TWO_VALUES:
      context->job.escapeValues[0] = pesc_Get32(call.in, 0);
      context->job.escapeValues[1] = pesc_Get32(call.in, 4);
      return 1;
    case PESC_SET_MEASURE_SYSTEM: return local_MeasureSystem(call);
    default: return 0;
  }
}

// esc_FreeCallerBlock: frees the caller block of 0x502D/4216 and clears its
// size. Null: nothing.
void esc_FreeCallerBlock(PdevContext* context) {
  if (!context) return;
  if (context->callerBlock) HeapFree(context->heap, 0, context->callerBlock);
  context->callerBlock = nullptr;
  context->callerBlockSize = 0;
}

// esc_ReleaseJobBlocks: the escape blocks that end with the job: the stamp
// texts and the caller block. Null: nothing.
void esc_ReleaseJobBlocks(PdevContext* context) {
  esc_FreeStampTexts(context);
  esc_FreeCallerBlock(context);
}

// esc_FreeKeptBlocks: every escape block the context still keeps. Null:
// nothing.
void esc_FreeKeptBlocks(PdevContext* context) {
  if (!context) return;
  esc_ReleaseJobBlocks(context);
  if (context->extraBuffer) HeapFree(context->heap, 0, context->extraBuffer);
  context->extraBuffer = nullptr;
  jh_FreeHeaderBlock(context);
}
