// The summary line of the paper page and the zoom percentage behind it.
#include "ctl-summary.h"

#include <algorithm>
#include <string>

#include "common/ddd.h"
#include "common/merge.h"
#include "common/module.h"
#include "common/session.h"
#include "common/units.h"
#include "ctl-types.h"
#include "tip-windows.h"
#include "ui-utils.h"

namespace {

// The record type under which ddd_GetRecordByKey looks up a paper code.
constexpr int kPaperType = 10;
constexpr DDMID kPaper = 8;
constexpr DDMID kOutputPaper = 262;
constexpr DDMID kFixedZoom = 263;
constexpr DDMID kZoomFixed = 1281;
// A value of setting 262, not an id, although ui_ComputeScalePercent also reads a setting whose id
// is 267.
constexpr LONG kSameAsPaper = 267;
constexpr UINT kStrTo = 9242;
constexpr UINT kStrZoom = 9243;
constexpr UINT kStrAutomatic = 9244;

bool local_Number(const ControlContext* context, DDMID id, LONG* out) {
  return dm_GetNumber(id, context->devmode, context->printerData, out) != FALSE;
}

// (a * 1000 / b + 5) / 10: a percentage rounded in integers.
LONG local_Ratio(LONG a, LONG b) {
  // A divisor of zero or less gives 0 instead of a division fault. For 210 over 297 the quotient
  // is 707, and (707 + 5) / 10 gives 71. The 64-bit product leaves room for the factor 1000.
  if (b <= 0) return 0;
  return static_cast<LONG>((static_cast<long long>(a) * 1000 / b + 5) / 10);
}

std::u16string local_String(UINT id) {
  // Holds 63 characters and the terminator; a failed load yields an empty string.
  WCHAR text[64] = {};
  LoadStringW(cmn_GetResourceModule(), id, text, 64);
  return text;
}

std::u16string local_StrippedOption(const ControlContext* context, DDMID id) {
  const WCHAR* text = nullptr;
  WCHAR stripped[UI_SUMMARY_CHARS] = {};
  // A missing option text gives an empty string, so the summary loses that name but is still
  // composed.
  if (!ui_GetCurrentOptionText(context, id, &text) || !text) return {};
  ui_StripOptionText(text, stripped, UI_SUMMARY_CHARS);
  return stripped;
}

}  // namespace

// ui_GetPrintableSize: see the header.
BOOL ui_GetPrintableSize(const ControlContext* context, WORD paperCode, BOOL full, PaperExtent* out) {
  UiState* state = context ? ui_GetUiState(context->window) : nullptr;
  if (!state || !state->session || !out) return FALSE;
  DddRecord* record = nullptr;
  if (ddd_GetRecordByKey(DDD_PARSE_FULL, &state->session->main, &state->session->linked, kPaperType, paperCode, 0,
                         &record) != DDD_OK ||
      !record) {
    // The record is released on the failing path too, in case the lookup filled it.
    ddd_FreeRecord(&record, -1);
    return FALSE;
  }
  // From here the record has to reach the ddd_FreeRecord at the end, so later failures are
  // collected in ok instead of returning early.
  const auto* paper = static_cast<const DddPaperRecord*>(record);
  *out = PaperExtent{paper->image.first,
                     paper->image.second,
                     paper->marginLeftTop.first,
                     paper->marginLeftTop.second,
                     paper->marginRightBottom.first,
                     paper->marginRightBottom.second};
  bool ok = true;
  LONG width = paper->size.first;
  LONG length = paper->size.second;
  if (cmn_IsCustomPaperCode(paperCode)) {
    WORD slot = cmn_CustomPaperToIndex(paperCode);
    // A custom paper takes its size from the two settings of its slot; the record supplies the
    // margins and the limits.
    ok = local_Number(context, static_cast<DDMID>(CMN_ID_CUSTOM_WIDTH + slot), &width) &&
         local_Number(context, static_cast<DDMID>(CMN_ID_CUSTOM_LENGTH + slot), &length);
    if (ok && !full) {
      // A width of 2100 with margins of 50 on each side gives 2000, which is then held between the
      // record's printable and largest printable width. The std::max keeps the upper bound from
      // falling below the lower one, which std::clamp requires.
      out->width = std::clamp<LONG>(width - out->left - out->right, paper->image.first,
                                    std::max<LONG>(paper->image.first, paper->maxImage.first));
      out->length = std::clamp<LONG>(length - out->top - out->bottom, paper->image.second,
                                     std::max<LONG>(paper->image.second, paper->maxImage.second));
    }
  }
  // The full size replaces the printable one, while the margins stay filled in because the binding
  // shift needs them.
  if (ok && full) {
    out->width = width;
    out->length = length;
  }
  ddd_FreeRecord(&record, -1);
  // *out may already be partly filled when this is FALSE, so callers must test the answer before
  // using it.
  return ok;
}

// ui_ComputeScalePercent: see the header.
BOOL ui_ComputeScalePercent(const ControlContext* context, WORD sourcePaper, WORD outputPaper, LONG* percent) {
  // The result is the smaller of the width and length ratios, so that both dimensions fit. A
  // source of 2000 by 2800 on an output of 1400 by 2000 gives 70 and 71, hence 70.
  if (percent) *percent = 0;
  if (!context || !percent) return FALSE;
  LONG fullSizes = 0;
  LONG binding = 0;
  LONG shifted = 0;
  LONG shift = 0;
  LONG poster = 0;
  LONG pages = 0;
  // Setting 268 is read only when 1283 is set, and 296 only when 321 is 1; otherwise they stay 0
  // and cannot make the call fail.
  if (!local_Number(context, 383, &fullSizes) || !local_Number(context, 267, &binding) ||
      !local_Number(context, 1283, &shifted) || (shifted && !local_Number(context, 268, &shift)) ||
      !local_Number(context, 321, &poster) || (poster == 1 && !local_Number(context, 296, &pages)))
    return FALSE;
  PaperExtent source{};
  PaperExtent output{};
  if (!ui_GetPrintableSize(context, sourcePaper, fullSizes == 1, &source) ||
      !ui_GetPrintableSize(context, outputPaper, fullSizes == 1, &output))
    return FALSE;
  if (shifted && binding != 0) {
    auto reduce = [shift](LONG* extent, LONG margin) {
      // The margin absorbs the shift first: a shift of 100 with a margin of 40 costs 60 of the
      // extent, and a margin of 100 or more costs nothing.
      if (margin < shift) *extent -= shift - margin;
    };
    // Values 1, 3, 2 and 7 shorten the width, 4, 8, 5 and 6 the length; others leave the area as
    // it is.
    switch (binding) {
      case 1:
      case 3:
        reduce(&output.width, source.left);
        break;
      case 2:
      case 7:
        reduce(&output.width, source.right);
        break;
      case 4:
      case 8:
        reduce(&output.length, output.top);
        break;
      case 5:
      case 6:
        reduce(&output.length, output.bottom);
        break;
      default:
        break;
    }
  }
  // The page counts are packed in two bytes, across in the low one and down in the next: 0x0302
  // doubles the width and triples the length.
  if (poster == 1) {
    output.width *= pages & 0xFF;
    output.length *= (pages >> 8) & 0xFF;
  }
  *percent = std::min(local_Ratio(output.width * 100, source.width * 100),
                      local_Ratio(output.length * 100, source.length * 100));
  return TRUE;
}

// ui_GetScalePercent: see the header.
BOOL ui_GetScalePercent(const ControlContext* context, LONG* percent) {
  if (percent) *percent = 0;
  LONG fixed = 0;
  LONG paper = 0;
  LONG output = 0;
  if (!context || !percent || !local_Number(context, kZoomFixed, &fixed) || !local_Number(context, kPaper, &paper) ||
      !local_Number(context, kOutputPaper, &output))
    return FALSE;
  // A fixed zoom wins over the output paper, even when that is the same as the source.
  if (fixed) return local_Number(context, kFixedZoom, percent);
  if (output == kSameAsPaper) {
    *percent = 100;
    return TRUE;
  }
  return ui_ComputeScalePercent(context, static_cast<WORD>(paper), static_cast<WORD>(output), percent);
}

// ui_ComposeSummaryText: see the header.
BOOL ui_ComposeSummaryText(const ControlContext* context, WCHAR* out) {
  if (!context || !out) return FALSE;
  // The text is put together separately and appended at the end, so out stays empty after a failed
  // read.
  out[0] = 0;
  LONG output = 0;
  LONG binding = 0;
  LONG poster = 0;
  if (!local_Number(context, kOutputPaper, &output) || !local_Number(context, 295, &binding) ||
      !local_Number(context, 321, &poster))
    return FALSE;
  std::u16string text = local_StrippedOption(context, kPaper);
  if (output != kSameAsPaper) text += local_String(kStrTo) + local_StrippedOption(context, kOutputPaper);
  // In these cases the zoom is not computed, so a percentage that cannot be read does not spoil
  // the summary.
  if (binding != 1 || poster == 2) {
    text += local_String(kStrAutomatic);
  } else {
    LONG percent = 0;
    WCHAR* zoom = nullptr;
    if (!ui_GetScalePercent(context, &percent) || !ui_LoadFormatString(nullptr, &zoom, 64, kStrZoom, percent))
      return FALSE;
    text += zoom;
    // The formatted string belongs to this function once loaded; it is freed after its characters
    // are copied into text.
    GlobalFree(zoom);
  }
  ui_AppendText(out, text.c_str(), UI_SUMMARY_CHARS);
  return TRUE;
}

// ctl_SummaryText: see the header.
LONG ctl_SummaryText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra) {
  ControlHandler next = ctx_GetNextHandler(context);
  // Runs before the checks below, so its answer is available on each return.
  LONG result = next ? next(context, message, wParam, lParam, record, extra) : 0;
  UiState* state = context ? ui_GetUiState(context->window) : nullptr;
  if (!state || !record) return result;
  HWND page = context->window;
  HWND tooltip = ui_GetTooltipWindow(state, context->pageKind);
  const auto toolId = static_cast<UINT_PTR>(record->controlId);
  if (message == WM_INITDIALOG) {
    ui_SetTextBuffer(state, nullptr);
    // The tool is added with an empty text; the refresh branch later updates it under the same id,
    // so this must come first.
    tip_AddTool(page, tooltip, toolId, TTF_SUBCLASS, u"");
  } else if (ctl_IsRefreshMessage(message, lParam)) {
    WCHAR text[UI_SUMMARY_CHARS] = {};
    // On failure the line and its tooltip keep their previous text.
    if (!ui_ComposeSummaryText(context, text)) return result;
    HWND control = GetDlgItem(page, record->controlId);
    SetWindowTextW(control, text);
    RECT box{};
    GetWindowRect(control, &box);
    // Converts the two corners from screen to page coordinates, because a tool's rectangle is
    // relative to the client area of its window.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
    tip_SetToolRect(page, tooltip, toolId, TTF_SUBCLASS, &box);
    // The tooltip gets the text held by the UI state, not the local array, which ends with this
    // call; the buffer must therefore be set before the tool is updated.
    ui_SetTextBuffer(state, text);
    tip_UpdateTool(page, tooltip, toolId, TTF_SUBCLASS, ui_GetTextBuffer(state));
  }
  return result;
}
