// Helpers that controls of several pages share: the constraint state of a
// push button, the icon of a static, path variables, range texts, the
// resolution that follows the print mode, and option texts without their
// parenthesised tail.
#include <string>
#include <string_view>

#include "common/fmap.h"
#include "common/merge.h"
#include "common/module.h"
#include "ctl-types.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

// Feature bit that ui_SetDpiFromMode tests. Without it that function leaves the resolution alone
// and answers TRUE.
constexpr DWORD kDpiFeature = 0x80000;
constexpr DDMID kPrintMode = 271;
constexpr DDMID kPrintModeSwitch = 443;
constexpr UINT kStrRange = 730;
constexpr UINT kStrMillimetres = 460;
constexpr UINT kStrInches = 461;

// The system folder and a tail, for the path variables.
std::u16string local_System(std::u16string_view tail) {
  WCHAR folder[MAX_PATH] = {};
  // The call answers 0 on failure and the needed size when the buffer is too small. Both give an
  // empty string here, which ui_ExpandPathVariables takes as failure.
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(folder) + std::u16string(tail);
}

}  // namespace

// ctl_ShowButtonState: see the header. Without permission every state but
// 0 and 6 shows the button disabled.
LONG ctl_ShowButtonState(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)extra;
  if (!ctl_IsRefreshMessage(message, lParam)) return 1;
  UiState* state = context ? ui_GetUiState(context->window) : nullptr;
  const SettingValue* value = context ? ui_GetCurrentValue(context->window, record) : nullptr;
  if (!state || !value) return 0;
  ConflictResult* result = cst_AllocResult();
  // No candidate value is passed, so the setting is checked as it stands; ctl_CheckOptionStates
  // passes each option's value instead.
  if (result && cst_CheckItem(0, state->printer, context->session, context->devmode, context->printerData, nullptr,
                              value->id, value->type, nullptr, result, nullptr, 0) == 0) {
    // The status of the check serves directly as the display state of the button.
    SHORT shown = static_cast<SHORT>(result->status);
    if (!context->permission && shown != UI_STATE_SHOWN && shown != UI_STATE_HIDDEN) shown = UI_STATE_DISABLED;
    ctl_ShowControl(GetDlgItem(context->window, record->controlId), shown);
  }
  cst_FreeResult(result);
  return 0;
}

// ctl_UpdateIcon: see the header.
LONG ctl_UpdateIcon(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    IconCallback callback) {
  (void)wParam;
  if (!ctl_IsRefreshMessage(message, lParam)) return 1;
  if (!context || !record || !callback) return 0;
  LONG iconId = 0;
  // A non-zero answer of the callback leaves the present icon in place.
  if (callback(context, ui_GetCurrentSettingId(context->window, record), record->controlId, &iconId) != 0) return 0;
  HICON icon = LoadIconW(cmn_GetResourceModule(), MAKEINTRESOURCEW(iconId));
  if (!icon) return 0;
  SendDlgItemMessageW(context->window, record->controlId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  DestroyIcon(icon);
  return 0;
}

// ui_ExpandPathVariables: see the header.
BOOL ui_ExpandPathVariables(const WCHAR* text, WCHAR** out) {
  // Cleared first, so the caller finds null after each failure below.
  if (out) *out = nullptr;
  if (!text || !out) return FALSE;
  std::u16string_view source(text);
  std::u16string result;
  size_t open = source.find(u'%');
  if (open == std::u16string_view::npos) {
    result = source;
  } else {
    size_t close = source.find(u'%', open + 1);
    // A single percent sign without a partner refuses the text, while a text with none is copied
    // unchanged.
    if (close == std::u16string_view::npos) return FALSE;
    std::u16string_view name = source.substr(open + 1, close - open - 1);
    std::u16string expansion;
    if (name == u"SYSTEM") {
      expansion = local_System(u"");
    } else if (name == u"ICM") {
      expansion = local_System(u"\\Spool\\Drivers\\Color");
    } else if (name == u"DRIVER") {
      expansion = local_System(u"\\Spool\\Drivers\\x64\\3");
    } else {
      return FALSE;
    }
    // Even %SYSTEM% gives at least the folder's name, so an empty expansion means that the system
    // folder could not be read.
    if (expansion.empty()) return FALSE;
    result = std::u16string(source.substr(0, open)) + expansion;
  }
  // GPTR fills the memory with zeros. The copy below writes no terminator and relies on that. The
  // caller owns the text and frees it with GlobalFree.
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (result.size() + 1) * sizeof(WCHAR)));
  if (!copy) return FALSE;
  result.copy(copy, result.size());
  *out = copy;
  return TRUE;
}

// ui_FormatRange: see the header.
BOOL ui_FormatRange(HMODULE resources, LONG minimum, LONG maximum, WORD decimals, SHORT unit, WCHAR* out) {
  if (!resources || !out) return FALSE;
  // Emptied before the work starts, so a failure leaves an empty text. On success up to
  // UI_RANGE_CHARS characters are written, which out must hold.
  out[0] = 0;
  WCHAR* low = nullptr;
  WCHAR* high = nullptr;
  WCHAR* text = nullptr;
  WCHAR unitName[32] = {};
  LoadStringW(resources, unit == UI_MEASURE_US ? kStrInches : kStrMillimetres, unitName, 32);
  // The chain stops at the first failure. Texts not made by then are still null, and the loop
  // below frees just those that exist.
  BOOL ok = ui_FormatNumber(&low, decimals, TRUE, CMN_TYPE_INT, &minimum) &&
            ui_FormatNumber(&high, decimals, TRUE, CMN_TYPE_INT, &maximum) &&
            ui_LoadFormatString(nullptr, &text, UI_RANGE_CHARS, kStrRange, low, high, unitName);
  if (ok) {
    out[0] = 0;
    ui_AppendText(out, text, UI_RANGE_CHARS);
  }
  for (WCHAR* p : {low, high, text}) {
    if (p) GlobalFree(p);
  }
  return ok;
}

// ui_SetDpiFromMode: see the header.
BOOL ui_SetDpiFromMode(ControlContext* context, DDMID id) {
  UiState* state = context ? ui_GetUiState(context->window) : nullptr;
  // Without a context or the feature there is nothing to follow, which counts as success.
  if (!context || !ui_HasFeature(state, kDpiFeature)) return TRUE;
  LONG resolution = 0;
  // A change of DDMID 271 itself looks at the switch 443 and sets 300 when that is 0. For another
  // id the present mode decides: 257 and 776 give 600, 264 gives 300, and other modes give no
  // resolution.
  if (id == kPrintMode) {
    LONG switched = 0;
    if (!dm_GetNumber(kPrintModeSwitch, context->devmode, context->printerData, &switched)) return FALSE;
    if (switched == 0) resolution = 300;
  } else {
    LONG mode = 0;
    if (!dm_GetNumber(kPrintMode, context->devmode, context->printerData, &mode)) return FALSE;
    if (mode == 257 || mode == 776) resolution = 600;
    if (mode == 264) resolution = 300;
  }
  // A resolution of 0 means that no rule applied; the devmode stays as it is and the answer is
  // TRUE.
  return resolution == 0 || ui_SetResolutionIds(context->devmode, context->printerData, resolution);
}

// ui_StripOptionText: see the header.
BOOL ui_StripOptionText(const WCHAR* text, WCHAR* out, LONG chars) {
  if (!text || !out || chars <= 0) return FALSE;
  out[0] = 0;
  ui_AppendText(out, text, chars);
  // Only the last opening parenthesis counts: "Plain (thin) (A4)" becomes "Plain (thin)".
  WCHAR* last = nullptr;
  for (WCHAR* p = out; *p; ++p) {
    if (*p == u'(') last = p;
  }
  if (last) {
    // One space before the parenthesis goes too. The test against out keeps a text that begins
    // with the parenthesis from reading before the buffer.
    if (last > out && last[-1] == u' ') --last;
    *last = 0;
  }
  return TRUE;
}
