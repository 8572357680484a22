// The job header and trailer of an output job: a prepared header from the
// application's block with two numbers patched in, or a header built here;
// the trailer with or without the job-information lines.
#include <cstdio>
#include <cstring>
#include <span>

#include "common/bytes.h"
#include "common/ddd.h"
#include "common/fmap.h"
#include "common/jobinfo.h"
#include "common/pjl.h"
#include "common/session.h"
#include "common/text.h"
#include "fax.h"
#include "hbif.h"
#include "jh.h"
#include "ost.h"
#include "pji.h"
#include "pws.h"
#include "qjm.h"

namespace {

constexpr char kUel[] = "\x1b%-12345X";
constexpr char kPlainEnd[] = "@EOJO";
constexpr char kAttributeEnd[] = "@PJL EOJ";
constexpr char kLineEnd[] = "\n";

// The text in the output encoding, written over the header's bytes at
// offset without a terminator. 1, or 0 when it does not fit or no memory.
int local_Patch(const WCHAR* text, DWORD offset, BYTE* header, DWORD length) {
  if (offset == 0) return 1;
  BYTE scratch[128];
  PjlBuffer out{scratch, sizeof scratch, 0};
  int n = pjl_WriteString(text, &out);
  if (n < 0) return 0;
  if (offset > length || static_cast<DWORD>(n) > length - offset) return 0;
  std::memcpy(header + offset, scratch, static_cast<size_t>(n));
  return 1;
}

// The longest texts of the patches (booklet totals up to 65,535).
constexpr DWORD kBookletPatchAttribute = 30;  // @PJL SET JOBATTR="@BKTP=65535"
constexpr DWORD kBookletPatchPlain = 11;      // @BKTP=65535
constexpr DWORD kSecondSidePatch = 28;        // @PJL SET KLOSIDE2START=65535

BOOL local_AttributeForm(const PdevContext* context) { return context->job.monochromeCapable != 0; }

// The value for the second-side marker: 65535 after a paper change while
// duplex pages were stored, else the counted sides + 1.
WORD local_SecondSideValue(PdevContext* context) {
  if (context->pageState.replayPass & 0x100) return 0xFFFF;
  doc_CountDuplexSheets(context);
  return static_cast<WORD>(context->pageState.sideCounter + 1);
}

bool local_NeedsSecondSide(const PdevContext* context) {
  return context->job.duplexStoring || (context->pageState.replayPass & 0x100);
}

WORD local_BookletTotal(PdevContext* context) {
  WORD stored = context->pageState.storedSides;
  return doc_BookletSides(0, static_cast<WORD>(stored ? stored - 1 : 0), context->job.separateCover);
}

// A counted buffer {total, length, bytes} in the session's allocator.
BYTE* local_CountedBuffer(OutputStream* stream, DWORD length) {
  auto* buffer = static_cast<BYTE*>(CD_MALLOC(stream, &stream->liveAllocations, static_cast<size_t>(length) + 8));
  return buffer;
}

// Stores the buffer in its slot (freeing what was there) and hands it over.
int local_HandOver(PdevContext* context, BOOL header, BYTE* buffer, DWORD length) {
  OutputStream* stream = context->output;
  cmn_StoreLE32(buffer, length + 8);
  cmn_StoreLE32(buffer + 4, length);
  BYTE** slot = header ? &stream->backend->jobHeader : &stream->backend->jobTrailer;
  if (*slot) CD_FREE(stream, &stream->liveAllocations, *slot);
  *slot = buffer;
  return pws_SendJobHeaderOrTrailer(context->writer, header ? 1 : 0, buffer, length + 8);
}

// The header copy from the prepared block, patched.
int local_PreparedHeader(PdevContext* context, DWORD copy) {
  const PjlHeaderBlock* block = context->jobAttributes;
  if (!jh_CheckHeaderBlock(block->bytes, block->size, copy, local_AttributeForm(context))) return -1;
  std::span<const BYTE> bytes(block->bytes, block->size);
  DWORD count = cmn_GetLE32(bytes, PESC_HEADER_COUNT);
  DWORD slotSize = cmn_GetLE32(bytes, PESC_HEADER_SLOT_SIZE);
  uint64_t at = pesc_HeaderSlot(copy, slotSize);
  DWORD length = cmn_GetLE32(bytes, at);
  uint64_t bookletTable = pesc_HeaderBookletTable(count, slotSize);
  DWORD bookletOffset = cmn_GetLE32(bytes, bookletTable + 4ull * copy);
  DWORD sideOffset = cmn_GetLE32(bytes, bookletTable + 4ull * count + 4ull * copy);

  OutputStream* stream = context->output;
  BYTE* buffer = local_CountedBuffer(stream, length);
  if (!buffer) return -1;
  std::memcpy(buffer + 8, block->bytes + at + 4, length);
  int ok = 1;
  if (local_NeedsSecondSide(context))
    ok &= jh_PatchSecondSideStart(context->mainFile, context->linkedFile, local_SecondSideValue(context), sideOffset,
                                  buffer + 8, length);
  if (context->job.bookletStapling)
    ok &= jh_PatchBookletTotal(context->mainFile, context->linkedFile, local_BookletTotal(context), bookletOffset,
                               buffer + 8, length, local_AttributeForm(context));
  if (!ok) {
    CD_FREE(stream, &stream->liveAllocations, buffer);
    return -1;
  }
  return local_HandOver(context, TRUE, buffer, length);
}

// Job information for the document monitor; the job keeps the session
// handle and the identifier goes into the header's context.
void local_SendToMonitor(PdevContext* context, PjlJobContext* header) {
  DriverDevmode* devmode = pdev_Devmode(context);
  if (!fmap_GetTyped(devmode, context->printerData, 8201, CMN_TYPE_DWORD) ||
      !fmap_GetTyped(devmode, context->printerData, 1321, CMN_TYPE_DWORD))
    return;
  if (!job_IsMonitorAvailable()) return;
  DdmSession* session = ddm_OpenSession(context->printer);
  if (!session) return;
  JobInfoSource source{};
  source.resources = context->output->module;
  source.printer = context->printer;
  source.session = session;
  source.devmode = devmode;
  source.printerData = context->printerData;
  source.documentName = context->job.documentName;
  // A fax job announces the destinations its header carries.
  if (header->fax) {
    source.faxData = header->fax->sendData;
    source.faxSize = header->fax->sendSize;
    source.faxIndex = header->fax->first;
    source.faxCount = static_cast<DWORD>(header->fax->last - header->fax->first) + 1;
  }
  char id[QJM_ID_BYTES + 1] = {};
  ULONG_PTR handle = job_BuildJobInfo(&source, id);
  ddm_CloseSession(session);
  if (!handle) return;
  // A second header of the same job replaces the identifier: the session
  // that made the earlier one is closed, not left holding the library.
  if (context->jobMonitor) job_CloseMonitor(context->jobMonitor);
  context->jobMonitor = static_cast<DWORD>(handle);
  std::snprintf(header->jobId, sizeof header->jobId, "%s", id);
  header->jobIdFlag = 1;
}

// The header built here for copy c.
int local_OwnHeader(PdevContext* context, DWORD copy) {
  int size = pjl_GetHeaderSize(context->mainFile, context->linkedFile);
  if (size < 0) return -1;
  WCHAR owner[65] = {};
  int ownerResult = pdev_GetJobOwnerName(&context->jobId, context->printer, owner);
  if (ownerResult != 0) return ownerResult;

  PjlJobContext header{};
  header.devmode = pdev_Devmode(context);
  header.printerData = context->printerData;
  header.documentName = context->job.documentName;
  header.printer = context->printer;
  header.ownerLines = 1;
  if (context->job.bookletStapling) header.bookletTotal = local_BookletTotal(context);
  if (local_NeedsSecondSide(context)) header.side2Start = local_SecondSideValue(context);
  header.paperCode = static_cast<SHORT>(pdev_GetOption16(context, 8));
  PjlFaxRange range{};
  if (context->fax.sendList && !context->fax.options.coverPageOnly) {
    const FaxOptions& fax = context->fax.options;
    range.first = static_cast<WORD>(fax.replayPerRecipient ? copy : 0);
    range.last = static_cast<WORD>(fax.replayPerRecipient ? copy : (fax.recipientCount ? fax.recipientCount - 1u : 0u));
    const auto* list = static_cast<const FaxSendList*>(context->fax.sendList);
    range.sendData = list->data;
    range.sendSize = list->size;
    header.fax = &range;
  }
  local_SendToMonitor(context, &header);

  OutputStream* stream = context->output;
  BYTE* buffer = local_CountedBuffer(stream, static_cast<DWORD>(size));
  if (!buffer) return -1;
  int n = pjl_BuildJobHeader(context->mainFile, context->linkedFile, &header, buffer + 8, static_cast<DWORD>(size));
  if (n < 0) {
    CD_FREE(stream, &stream->liveAllocations, buffer);
    return -1;
  }
  return local_HandOver(context, TRUE, buffer, static_cast<DWORD>(n));
}

// The lines of the attribute-form trailer, written in 513-byte pieces.
int local_AttributeTrailer(PdevContext* context) {
  if (pji_CreateJobInfo(context) != 0) return -1;
  BYTE scratch[PJI_CHUNK_BYTES];
  DWORD lines = 0;
  DWORD more = 1;
  DWORD warnings = 0;
  while (more) {
    DWORD n = pji_WriteLines(context, reinterpret_cast<char*>(scratch), sizeof scratch, &more, &warnings);
    if (n == 0 && more) return -1;
    lines += n;
  }
  DWORD length = jh_GetUelSize() + lines + jh_GetTrailerEndSize();
  OutputStream* stream = context->output;
  BYTE* buffer = local_CountedBuffer(stream, length);
  if (!buffer) return -1;
  BYTE* at = buffer + 8;
  at += jh_WriteUel(at);
  DWORD written = 0;
  more = 1;
  while (more && written < lines) {
    DWORD room = lines - written < PJI_CHUNK_BYTES ? lines - written : PJI_CHUNK_BYTES;
    DWORD n = pji_WriteLines(context, reinterpret_cast<char*>(at + written), room, &more, &warnings);
    if (n == 0) break;
    written += n;
  }
  if (written != lines) {
    CD_FREE(stream, &stream->liveAllocations, buffer);
    return -1;
  }
  at += written;
  jh_WriteTrailerEnd(at);
  return local_HandOver(context, FALSE, buffer, length);
}

int local_PlainTrailer(PdevContext* context) {
  OutputStream* stream = context->output;
  DWORD length = jh_GetTrailerSize();
  BYTE* buffer = local_CountedBuffer(stream, length);
  if (!buffer) return -1;
  jh_WriteTrailer(buffer + 8);
  return local_HandOver(context, FALSE, buffer, length);
}

}  // namespace

// jh_CheckHeaderBlock: whether the block is laid out as its header count
// and size say, and each header checked (copy, or every one for
// JH_ALL_COPIES) fits its slot with its patches inside it. 1 or 0.
int jh_CheckHeaderBlock(const BYTE* bytes, DWORD size, DWORD copy, BOOL attributeForm) {
  if (!bytes || size < PESC_HEADER_HEAD_BYTES) return 0;
  std::span<const BYTE> block(bytes, size);
  uint64_t count = cmn_GetLE32(block, PESC_HEADER_COUNT);
  uint64_t slotSize = cmn_GetLE32(block, PESC_HEADER_SLOT_SIZE);
  if (slotSize < 4 || count == 0) return 0;
  if (pesc_HeaderBlockBytes(count, slotSize) != size) return 0;
  uint64_t booklet = pesc_HeaderBookletTable(count, slotSize);
  uint64_t side = booklet + 4 * count;
  if (cmn_GetLE32(block, PESC_HEADER_FIRST_SLOT) != PESC_HEADER_HEAD_BYTES ||
      cmn_GetLE32(block, PESC_HEADER_BOOKLET_TABLE) != booklet || cmn_GetLE32(block, PESC_HEADER_SIDE2_TABLE) != side)
    return 0;
  uint64_t first = copy == JH_ALL_COPIES ? 0 : copy;
  uint64_t last = copy == JH_ALL_COPIES ? count - 1 : copy;
  if (first >= count) return 0;
  for (uint64_t c = first; c <= last; ++c) {
    uint64_t length = cmn_GetLE32(block, pesc_HeaderSlot(c, slotSize));
    if (length > slotSize - 4) return 0;
    uint64_t bookletOffset = cmn_GetLE32(block, booklet + 4 * c);
    uint64_t sideOffset = cmn_GetLE32(block, side + 4 * c);
    if (bookletOffset && bookletOffset + (attributeForm ? kBookletPatchAttribute : kBookletPatchPlain) > length)
      return 0;
    if (sideOffset && sideOffset + kSecondSidePatch > length) return 0;
  }
  return 1;
}

// jh_PatchBookletTotal: writes the booklet total over its placeholder.
// offset 0: nothing. Returns 1, or 0 when the text does not fit.
int jh_PatchBookletTotal(DddFile* /*main*/, DddFile* /*linked*/, WORD value, DWORD offset, BYTE* header,
                         DWORD length, BOOL attributeForm) {
  if (offset == 0) return 1;
  WCHAR text[64];
  if (attributeForm) plat_snwprintf(text, 64, u"@PJL SET JOBATTR=\"@BKTP=%d\"", static_cast<int>(value));
  else plat_snwprintf(text, 64, u"@BKTP=%d", static_cast<int>(value));
  return local_Patch(text, offset, header, length);
}

// jh_PatchSecondSideStart: writes the second-side marker line over its
// placeholder. offset 0: nothing. Returns 1, or 0 when it does not fit.
int jh_PatchSecondSideStart(DddFile* /*main*/, DddFile* /*linked*/, WORD value, DWORD offset, BYTE* header,
                            DWORD length) {
  if (offset == 0) return 1;
  WCHAR text[64];
  plat_snwprintf(text, 64, u"@PJL SET KLOSIDE2START=%5d", static_cast<int>(value));
  return local_Patch(text, offset, header, length);
}

// jh_GetUelSize / jh_WriteUel: the universal exit (0x1B "%-12345X").
DWORD jh_GetUelSize(void) { return JH_UEL_BYTES; }
DWORD jh_WriteUel(BYTE* buffer) {
  std::memcpy(buffer, kUel, JH_UEL_BYTES);
  return JH_UEL_BYTES;
}

// jh_GetTrailerEndSize / jh_WriteTrailerEnd: "@PJL EOJ" and a line end.
DWORD jh_GetTrailerEndSize(void) { return sizeof kAttributeEnd - 1 + sizeof kLineEnd - 1; }
DWORD jh_WriteTrailerEnd(BYTE* buffer) {
  std::memcpy(buffer, kAttributeEnd, sizeof kAttributeEnd - 1);
  std::memcpy(buffer + sizeof kAttributeEnd - 1, kLineEnd, sizeof kLineEnd - 1);
  return jh_GetTrailerEndSize();
}

// jh_GetTrailerSize / jh_WriteTrailer: the plain trailer, UEL "@EOJO" LF.
DWORD jh_GetTrailerSize(void) { return JH_UEL_BYTES + sizeof kPlainEnd - 1 + sizeof kLineEnd - 1; }
DWORD jh_WriteTrailer(BYTE* buffer) {
  DWORD n = jh_WriteUel(buffer);
  std::memcpy(buffer + n, kPlainEnd, sizeof kPlainEnd - 1);
  n += sizeof kPlainEnd - 1;
  std::memcpy(buffer + n, kLineEnd, sizeof kLineEnd - 1);
  return n + sizeof kLineEnd - 1;
}

// jh_WriteJobHeaderOrTrailer: builds the job header (copy: the header of
// that destination) or trailer and hands it to the writer. Returns the
// writer's answer, -1, or the owner-name read's failure.
int jh_WriteJobHeaderOrTrailer(PdevContext* context, BOOL header, DWORD copy) {
  if (!context || !context->output || !context->output->backend || !context->writer) return -1;
  if (header) return context->jobAttributes ? local_PreparedHeader(context, copy) : local_OwnHeader(context, copy);
  return local_AttributeForm(context) ? local_AttributeTrailer(context) : local_PlainTrailer(context);
}

// jh_FreeHeaderBlock: frees the prepared header block the job keeps.
// A context without one: nothing.
void jh_FreeHeaderBlock(PdevContext* context) {
  if (!context || !context->jobAttributes) return;
  if (context->jobAttributes->bytes) HeapFree(GetProcessHeap(), 0, context->jobAttributes->bytes);
  HeapFree(GetProcessHeap(), 0, context->jobAttributes);
  context->jobAttributes = nullptr;
}
