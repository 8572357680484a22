// The escape receiver: one table of the codes the driver answers, with the
// buffer size each demands and whether the job-data lock makes it a no-op.
#include <algorithm>
#include <cstring>

#include "common/ddd.h"
#include "esc.h"
#include "gfx-bodies.h"

static_assert(PDEV_SETTINGS_BYTES == PESC_SETTINGS_BYTES && PDEV_PRINTERDATA_BYTES == PESC_OPTION_BLOCK_BYTES);

namespace {

enum class Rule : BYTE { None, InExact, InAtLeast, OutExact };

using Handler = ULONG (*)(EscapeCall& call);

struct EscapeRow {
  WORD code;
  Handler handler;
  Rule rule;
  DWORD size;
  bool ignoredWhileLocked;
};

ULONG local_CopyCount(EscapeCall& call);
ULONG local_Technology(EscapeCall& call);

constexpr EscapeRow kRows[] = {
    {ESC_SETCOPYCOUNT, local_CopyCount, Rule::InAtLeast, 4, false},
    {ESC_GETTECHNOLOGY, local_Technology, Rule::None, 0, false},
    {PESC_QUERY, esc_Query, Rule::None, 0, false},
    {PESC_IMAGE_PASSTHROUGH, esc_ImagePassThrough, Rule::None, 0, false},
    {PESC_SET_MODE, esc_SetMode, Rule::InAtLeast, 2, false},
    {PESC_LAYOUT_CONTROL, esc_LayoutControl, Rule::None, 0, false},
    {PESC_STORE_BUFFER, esc_StoreBuffer, Rule::None, 0, false},
    {PESC_GET_OVERLAY_INFO, esc_OverlayInfo, Rule::OutExact, PESC_OVERLAY_INFO_BYTES, false},
    {PESC_GET_SETTINGS, esc_PrivateEscape, Rule::OutExact, PESC_SETTINGS_BYTES, false},
    {PESC_WATERMARK_DRAWING, esc_PrivateEscape, Rule::None, 0, false},
    {PESC_SET_DRAW_OFFSET, esc_PrivateEscape, Rule::None, 0, false},
    {PESC_SET_SETTINGS, esc_PrivateEscape, Rule::InExact, PESC_SETTINGS_BYTES, true},
    {PESC_GET_STAMP_TEXT, esc_GetStampText, Rule::OutExact, PESC_STAMP_BYTES, false},
    {PESC_SET_STAMP_TEXT, esc_SetStampText, Rule::InExact, PESC_STAMP_BYTES, true},
    {PESC_STAMP_DRAWING, esc_PrivateEscape, Rule::None, 0, false},
    {PESC_GET_FAX_FLAG, esc_PrivateEscape, Rule::None, 0, false},
    {PESC_GET_PAGE_NUMBER, esc_PrivateEscape, Rule::OutExact, 4, false},
    {PESC_SET_OPTION_BLOCK, esc_PrivateEscape, Rule::InExact, PESC_OPTION_BLOCK_BYTES, true},
    {PESC_SET_TRAY_INFO, esc_PrivateEscape, Rule::InExact, PESC_TRAY_INFO_BYTES, false},
    {PESC_DOC_EVENT_ACTIVE, esc_PrivateEscape, Rule::None, 0, false},
    {PESC_JOB_DATA_TRANSFER, esc_PrivateEscape, Rule::InAtLeast, PESC_SWITCH_BYTES, false},
    {PESC_SET_DOCUMENT_NAME, esc_PrivateEscape, Rule::InAtLeast, 1, true},
    // "No input" answers before the lock does: the handler checks both.
    {PESC_SET_FAX_DATA, esc_PrivateEscape, Rule::None, 0, false},
    {PESC_SET_JOB_ATTRIBUTES, esc_PrivateEscape, Rule::InAtLeast, PESC_HEADER_HEAD_BYTES, true},
    {PESC_GET_ESCAPE_STATE, esc_PrivateEscape, Rule::OutExact, PESC_ESCAPE_STATE_BYTES, false},
    {PESC_SET_ESCAPE_STATE, esc_PrivateEscape, Rule::InExact, PESC_ESCAPE_STATE_BYTES, false},
    {PESC_QUERY_DOC_STARTED, esc_PrivateEscape, Rule::OutExact, PESC_FLAG_BYTES, false},
    {PESC_SET_DOC_EVENT_FLAG, esc_PrivateEscape, Rule::InExact, PESC_FLAG_BYTES, false},
    {PESC_SET_BLOCK, esc_PrivateEscape, Rule::InExact, ESC_SET_BLOCK_BYTES, false},
    {PESC_STORE_CALLER_BLOCK, esc_PrivateEscape, Rule::InAtLeast, 1, false},
    {PESC_READ_CALLER_BLOCK, esc_PrivateEscape, Rule::InExact, 2, false},
    {PESC_SET_EXTRA_BUFFER, esc_PrivateEscape, Rule::InAtLeast, 1, false},
    {PESC_SET_TWO_VALUES, esc_PrivateEscape, Rule::InExact, 8, false},
    {PESC_SET_MEASURE_SYSTEM, esc_PrivateEscape, Rule::InAtLeast, PESC_SWITCH_BYTES, false},
};

const EscapeRow* local_Find(WORD code) {
  for (const EscapeRow& row : kRows)
    if (row.code == code) return &row;
  return nullptr;
}

bool local_SizeFits(const EscapeRow& row, const EscapeCall& call) {
  switch (row.rule) {
    case Rule::None: return true;
    case Rule::InExact: return call.hasIn && call.in.size() == row.size;
    case Rule::InAtLeast: return call.hasIn && call.in.size() >= row.size;
    case Rule::OutExact: return call.hasOut && call.out.size() == row.size;
  }
  return false;
}

// SETCOPYCOUNT: the copies, clamped to element 0 of table 4 when that is
// not 0; an output too small to take the answer changes nothing.
ULONG local_CopyCount(EscapeCall& call) {
  if (call.hasOut && call.out.size() < 4) return ESC_FAIL;
  PdevContext* context = call.context;
  DWORD requested = pesc_Get32(call.in, 0);
  WORD maximum = 0;
  if (!context->mainFile || ddd_ReadTable(context->mainFile, 4, 2, 0, &maximum) != DDD_OK) maximum = 0;
  if (maximum != 0) context->copies = std::min<DWORD>(requested, maximum);
  if (context->copies == 0) context->copies = 1;
  if (call.hasOut) pesc_Put32(call.out, 0, context->copies);
  return 1;
}

ULONG local_Technology(EscapeCall& call) {
  if (!call.hasIn) return 0;
  if (!call.hasOut || call.out.size() <= 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  constexpr char kText[5] = {'R', 'S', 'T', 'L', 0};
  for (size_t i = 0; i < sizeof kText; ++i) call.out[i] = static_cast<std::byte>(kText[i]);
  return 1;
}

}  // namespace

// esc_SupportAnswer: what QUERYESCSUPPORT says of a code: 999 for
// SETCOPYCOUNT, 4209 for GETTECHNOLOGY, the enabled flag for the application
// escapes that need the protocol (0 for a missing or broken context), 1 for
// the other codes of the table, 0 for codes not in it.
ULONG esc_SupportAnswer(PdevContext* context, WORD code) {
  switch (code) {
    case ESC_QUERYESCSUPPORT: return 1;
    case ESC_SETCOPYCOUNT: return 999;
    case ESC_GETTECHNOLOGY: return 4209;
    case PESC_IMAGE_PASSTHROUGH:
    case PESC_SET_MODE:
    case PESC_LAYOUT_CONTROL:
    case PESC_STORE_BUFFER:
      return pdev_IsValid(context) && context->escape.enabled ? 1 : 0;
    default: return local_Find(code) ? 1 : 0;
  }
}

// esc_IsLocked: whether the job-data lock is set. 0 without context.
BOOL esc_IsLocked(const PdevContext* context) {
  return context && (context->job.jobDataLock & ESC_LOCK_BIT) ? TRUE : FALSE;
}

// esc_Escape: body of DrvEscape: dispatches by the low 16 bits of the code.
// surface, code, buffers as the engine passes them; 0xFFFFFFFF without a
// surface, 0 for codes the driver does not answer, else the code's result.
ULONG esc_Escape(SURFOBJ* surface, ULONG code, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output) {
  if (!surface) return ESC_FAIL;
  EscapeCall call{};
  call.code = static_cast<WORD>(code);
  call.hasIn = input && inputSize;
  call.hasOut = output && outputSize;
  if (call.hasIn) call.in = std::span<const std::byte>(static_cast<const std::byte*>(input), inputSize);
  if (call.hasOut) call.out = std::span<std::byte>(static_cast<std::byte*>(output), outputSize);
  PdevContext* context = pdev_FromSurface(surface);
  if (call.code == ESC_QUERYESCSUPPORT) {
    if (!call.hasIn || call.in.size() < 2) return ESC_FAIL;
    return esc_SupportAnswer(context, pesc_Get16(call.in, 0));
  }
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  call.context = context;
  const EscapeRow* row = local_Find(call.code);
  if (!row) return 0;
  if (row->ignoredWhileLocked && esc_IsLocked(context)) return 1;
  if (!local_SizeFits(*row, call)) return ESC_FAIL;
  return row->handler(call);
}
