// The number-list edit field: the typed list parsed and checked as a
// whole, refusals reported once, the numbers written straight into the
// page's settings, and the stored numbers joined back into the text.
#include <cstring>
#include <string>
#include <vector>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/values.h"
#include "ctl-numberlist.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

constexpr int kTextItems = 0;
constexpr LONG kRestoreButton = 1090;
constexpr WORD kValueType = CMN_TYPE_WORD;
// Must stay the size of kValueType: nl_CommitNumberList passes both to fmap_SetValue together with
// the address of a WORD.
constexpr DWORD kValueSize = 2;

constexpr LONG kSingleRanges[] = {UI_STR_NUMBER_SINGLE, 9227, 0};
constexpr LONG kDoubleRanges[] = {UI_STR_NUMBER_DOUBLE, 0};
// nl_ParseNumberList hands these ranges to ui_ValidateInputText before it splits the text. Neither
// table excludes any characters, hence the two null pointers.
constexpr EditCharRules kRules = {kSingleRanges, kDoubleRanges, nullptr, nullptr, NL_STR_BAD_NUMBER};

// The smaller of the control's setting count and the caller's limit. Callers pass NL_COUNT, so the
// result never exceeds the WORD arrays of that size which it bounds.
LONG local_Count(const ControlRecord* record, LONG count) {
  LONG n = ctl_GetSettingCount(record);
  return n < count ? n : count;
}

// The field's text, at most the params' maximum length (+1 to see a text
// that is too long).
std::u16string local_WindowText(HWND edit, DWORD chars) {
  // The extra element is for the NUL, so at most chars characters come back and longer text is cut
  // silently. A caller that must notice an overlong text asks for one character more than its
  // limit, as nl_OnChange does.
  std::u16string text(static_cast<size_t>(chars) + 1, u'\0');
  int n = GetWindowTextW(edit, text.data(), static_cast<int>(chars) + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

// NL_BAD_CHARACTER has no string of its own and shares the bad-number message through the default
// case. NL_FAILED is not meant to get here: nl_CommitNumberList returns before showing a message
// for it.
LONG local_MessageOf(LONG code) {
  switch (code) {
    case NL_DUPLICATE:
      return NL_STR_DUPLICATE;
    case NL_TOO_MANY:
      return NL_STR_TOO_MANY;
    default:
      return NL_STR_BAD_NUMBER;
  }
}

// ui_AppendText adds to what is already there, so out is emptied first. The buffer behind out
// needs room for NL_MAX_CHARS + 1 characters.
void local_Copy(WCHAR* out, const WCHAR* text) {
  out[0] = 0;
  ui_AppendText(out, text, NL_MAX_CHARS + 1);
}

// Quicksort in place, both bounds inclusive, with the middle value as pivot. For 5,2,5 the pivot
// is 2: the first 5 and the 2 change places, giving 2,5,5, and only the part from index 1 on is
// sorted further.
void local_Sort(WORD* values, LONG low, LONG high) {
  if (low >= high) return;
  const WORD pivot = values[low + (high - low) / 2];
  LONG i = low;
  LONG j = high;
  while (i <= j) {
    while (values[i] < pivot) ++i;
    while (values[j] > pivot) --j;
    // Equal values are swapped too. Both indexes then move on, so a run of duplicates cannot stall
    // the loop.
    if (i <= j) {
      WORD t = values[i];
      values[i] = values[j];
      values[j] = t;
      ++i;
      --j;
    }
  }
  local_Sort(values, low, j);
  local_Sort(values, i, high);
}

}  // namespace

const DWORD NumberListIds[NL_COUNT] = {1834, 1835, 1836, 1837, 1838, 1839, 1840, 1841, 1842, 1843,
                                       1844, 1845, 1846, 1847, 1848, 1849, 1850, 1851, 1852, 1853};
const EditParams NumberListParams = {EDIT_TEXT | 0x0300, NL_MAX_CHARS, &kRules, nullptr, 0xFF};

// ------------------------------------------------------------ text state

NumberListText* nl_FindEditText(HWND window, const ControlRecord* record) {
  if (!record) return nullptr;
  return static_cast<NumberListText*>(ui_FindPageItemData(kTextItems, window, record->controlId, window));
}

// nl_CreateEditText: both buffers hold the window text.
NumberListText* nl_CreateEditText(HWND window, const ControlRecord* record) {
  HWND edit = record ? GetDlgItem(window, record->controlId) : nullptr;
  if (!edit) return nullptr;
  // GPTR zeroes the block, so messageShown starts at 0. The block belongs to the page item data
  // once it is registered, and nl_FreeEditText releases it; if registering fails it is freed here.
  auto* text = static_cast<NumberListText*>(GlobalAlloc(GPTR, sizeof(NumberListText)));
  if (!text) return nullptr;
  std::u16string shown = local_WindowText(edit, NL_MAX_CHARS);
  local_Copy(text->accepted, shown.c_str());
  local_Copy(text->shown, shown.c_str());
  if (ui_AddPageItemData(kTextItems, window, record->controlId, window, text) != 0) {
    GlobalFree(text);
    return nullptr;
  }
  return text;
}

void nl_FreeEditText(HWND window, const ControlRecord* record) {
  NumberListText* text = nl_FindEditText(window, record);
  if (!text) return;
  // Unregistered before it is freed, so no lookup can return a dead block. Without a text state
  // the function does nothing, which lets the handler call it at PSN_KILLACTIVE and again at
  // PSN_APPLY or PSN_RESET.
  ui_RemovePageItemData(kTextItems, window, record->controlId, window);
  GlobalFree(text);
}

// nl_IsLocked: see the header.
BOOL nl_IsLocked(HWND window, const ControlRecord* record) {
  // One enforced setting locks the whole list, because the text is parsed and written as a unit
  // and the other numbers could not be changed alone.
  for (LONG i = 0; i < ctl_GetSettingCount(record); ++i) {
    if (ui_GetRuleFlags(window, ctl_GetSettingId(record, i)) & DEP_FLAG_ENFORCED) return TRUE;
  }
  return FALSE;
}

// ------------------------------------------------------------------ joining

// nl_JoinNumbers: see the header.
void nl_JoinNumbers(WCHAR* text, DWORD bytes, const WORD* values, LONG count) {
  if (!text || bytes < sizeof(WCHAR)) return;
  const LONG chars = static_cast<LONG>(bytes / sizeof(WCHAR));
  text[0] = 0;
  // Zeros before the first number are skipped, and the first zero after a number ends the list.
  // The values 0,5,7,0,9 give "5,7": the 9 is not reached.
  for (LONG i = 0; values && i < count; ++i) {
    if (values[i] == 0) continue;
    WCHAR* number = nullptr;
    if (ui_FormatNumber(&number, 0, FALSE, kValueType, &values[i]) && number) ui_AppendText(text, number, chars);
    if (number) GlobalFree(number);
    // Looks ahead before adding the comma, so the text does not end with one.
    if (i + 1 >= count || values[i + 1] == 0) break;
    ui_AppendText(text, u",", chars);
  }
}

BOOL nl_FormatFromSettings(WCHAR* text, DWORD bytes, HWND window, DriverDevmode* devmode, const DWORD* ids,
                           LONG count) {
  (void)window;
  if (!text || bytes < sizeof(WCHAR) || !ids || count <= 0 || count > NL_COUNT) return FALSE;
  text[0] = 0;
  // Every setting is read before anything is joined. If one read fails, the caller gets FALSE and
  // an empty text instead of a partial list.
  WORD values[NL_COUNT] = {};
  for (LONG i = 0; i < count; ++i) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    if (fmap_GetValue(static_cast<DDMID>(ids[i] & 0xFFFF), devmode, nullptr, &type, &size, holder) != 0) return FALSE;
    values[i] = static_cast<WORD>(val_GetUInt(type, holder));
  }
  nl_JoinNumbers(text, bytes, values, count);
  return TRUE;
}

BOOL nl_ShowText(HWND window, const ControlRecord* record, const EditParams* params, LONG count) {
  (void)params;
  SheetSession* session = ui_GetSheetSession(window);
  HWND edit = record ? GetDlgItem(window, record->controlId) : nullptr;
  if (!edit || !session || !session->current) return FALSE;
  WCHAR text[NL_MAX_CHARS + 1] = {};
  BOOL read = nl_FormatFromSettings(text, sizeof text, window, session->current->devmode, record->ids,
                                    local_Count(record, count));
  if (read) SetWindowTextW(edit, text);
  // Created after the text was set, so both buffers start with what the field now shows. The state
  // is created even if reading the settings failed, and then holds the field's unchanged text.
  if (!nl_FindEditText(window, record)) nl_CreateEditText(window, record);
  return read;
}

// nl_RefreshText: only a refresh by the restore-defaults button replaces
// what the person typed.
BOOL nl_RefreshText(HWND window, ControlContext* context, const ControlRecord* record, const EditParams* params,
                    LONG count) {
  (void)context;
  HWND restore = GetDlgItem(window, kRestoreButton);
  if (!restore || GetFocus() != restore) return FALSE;
  SheetSession* session = ui_GetSheetSession(window);
  HWND edit = record ? GetDlgItem(window, record->controlId) : nullptr;
  (void)params;
  if (!edit || !session || !session->current) return FALSE;
  WCHAR text[NL_MAX_CHARS + 1] = {};
  if (!nl_FormatFromSettings(text, sizeof text, window, session->current->devmode, record->ids,
                             local_Count(record, count)))
    return FALSE;
  SetWindowTextW(edit, text);
  return TRUE;
}

// ------------------------------------------------------------------ parsing

void nl_SortValues(WORD* values, LONG count) {
  if (values && count > 1) local_Sort(values, 0, count - 1);
}

// nl_ParseNumberList: see the header. A 0 is refused as out of range: the
// stored list ends at its first 0.
LONG nl_ParseNumberList(ControlContext* context, const ControlRecord* record, const WCHAR* text,
                        const EditParams* params, WORD* values, LONG count) {
  if (!text || !params || !values || count <= 0) return NL_FAILED;
  // An empty text is a valid list of no numbers. values is left untouched, so the caller has to
  // pass it zeroed, as nl_CommitNumberList does.
  if (!text[0]) return NL_OK;
  char* bytes = ui_WideToMultiByte(text);
  if (!bytes) return NL_FAILED;
  std::string multibyte(bytes);
  GlobalFree(bytes);
  const EditCharRules* rules = params->rules;
  if (!ui_ValidateInputText(multibyte.c_str(), rules ? rules->singleRanges : nullptr,
                            rules ? rules->doubleRanges : nullptr, rules ? rules->excludedSingle : nullptr,
                            rules ? rules->excludedDouble : nullptr, params->flags, 0))
    return NL_BAD_CHARACTER;
  LONG stored = 0;
  size_t start = 0;
  // Empty tokens are skipped, so "12,,7" gives 12 and 7. At the last token comma becomes the
  // text's size and start goes one past it, which ends the loop.
  while (start <= multibyte.size()) {
    size_t comma = multibyte.find(',', start);
    if (comma == std::string::npos) comma = multibyte.size();
    std::string token = multibyte.substr(start, comma - start);
    start = comma + 1;
    if (token.empty()) continue;
    // Tested after the empty-token check, so a trailing comma behind the last permitted number is
    // still accepted.
    if (stored == count) return NL_TOO_MANY;
    if (token.size() > static_cast<size_t>(NL_TOKEN_BYTES)) return NL_BAD_NUMBER;
    LONG number = 0;
    LONG minimum = 0;
    LONG maximum = 0;
    if (!ui_ParseDecimalA(token.c_str(), &number)) return NL_FAILED;
    if (!ui_GetControlRange(context, record, &minimum, &maximum)) return NL_FAILED;
    // The control's own range applies first; the fixed limits 1 to 65535 keep the cast to WORD
    // from changing the number. Numbers stored before a refusal remain in values, so only use them
    // after NL_OK.
    if (number < minimum || number > maximum || number <= 0 || number > 0xFFFF) return NL_BAD_NUMBER;
    values[stored++] = static_cast<WORD>(number);
  }
  // Reached with a text of nothing but commas, which passes the character check but holds no
  // number.
  if (stored == 0) return NL_BAD_CHARACTER;
  SHORT mode = 0;
  UiState* state = context ? ui_GetUiState(context->window) : nullptr;
  if (ui_GetNumberListMode(state, &mode) && mode == 1) {
    // Sorting a copy brings equal numbers together and leaves values in the typed order. For
    // "3,1,3" the copy becomes 1,3,3 and the last pair is reported as a duplicate.
    std::vector<WORD> sorted(values, values + stored);
    nl_SortValues(sorted.data(), stored);
    for (LONG i = 1; i < stored; ++i) {
      if (sorted[static_cast<size_t>(i)] == sorted[static_cast<size_t>(i - 1)]) return NL_DUPLICATE;
    }
  }
  return NL_OK;
}

// --------------------------------------------------------------- storing

// nl_CommitNumberList: see the header. A list the configuration file
// enforces is never written.
LONG nl_CommitNumberList(ControlContext* context, const ControlRecord* record, const EditParams* params) {
  // Returns 1 when stored, 2 when the text was refused, 3 when the field is disabled or locked and
  // nothing was written, and NL_FAILED on an error.
  if (!context || !record || !params) return NL_FAILED;
  HWND window = context->window;
  HWND edit = GetDlgItem(window, record->controlId);
  if (!edit) return NL_FAILED;
  if (!IsWindowEnabled(edit)) return 3;
  if (nl_IsLocked(window, record)) {
    // Puts the stored numbers back in place of whatever the field held.
    nl_ShowText(window, record, params, NL_COUNT);
    return 3;
  }
  std::u16string text = local_WindowText(edit, params->maxLength);
  WORD values[NL_COUNT] = {};
  const LONG count = local_Count(record, NL_COUNT);
  LONG code = nl_ParseNumberList(context, record, text.c_str(), params, values, count);
  if (code != NL_OK) {
    NumberListText* state = nl_FindEditText(window, record);
    // The message box takes the focus from the field, and the resulting EN_KILLFOCUS leads back
    // here with the same bad text. The flag makes that nested call return 2 without a second box,
    // so it must be set before the box opens and cleared only after the focus is back.
    if (state && state->messageShown) return 2;
    if (code == NL_FAILED) return NL_FAILED;
    if (state) state->messageShown = 1;
    int answer = ui_MessageBox(window, UI_STR_CAPTION, nullptr, MB_ICONWARNING, local_MessageOf(code), nullptr);
    SetFocus(edit);
    if (state) state->messageShown = 0;
    return answer == -1 ? NL_FAILED : 2;
  }
  // Writes all count settings, not just the numbers typed. With 20 settings, "5,7" stores 5, 7 and
  // eighteen zeros, which clears the rest of a longer earlier list.
  for (LONG i = 0; i < count; ++i) {
    if (fmap_SetValue(ctl_GetSettingId(record, i), context->devmode, context->printerData, kValueType, kValueSize,
                      &values[i]) != 0)
      return NL_FAILED;
  }
  return 1;
}

// nl_Validate: see the header. An empty field that is enabled is refused
// although the parser takes it; a locked list can always be left.
LONG nl_Validate(ControlContext* context, UINT message, UINT code, const ControlRecord* record,
                 const EditParams* params, BOOL check) {
  (void)message;
  // Cancelling skips the check, so a bad list cannot keep the person on the page.
  if (!context || ctx_GetMode(context) == CTL_ACTION_CANCEL || code == PSN_RESET || !check) return 0;
  if (nl_CommitNumberList(context, record, params) == 2) return 1;
  HWND edit = GetDlgItem(context->window, record->controlId);
  if (nl_IsLocked(context->window, record) || !edit || !IsWindowEnabled(edit)) return 0;
  if (GetWindowTextLengthW(edit) > 0) return 0;
  ui_MessageBox(context->window, UI_STR_CAPTION, nullptr, MB_ICONWARNING, NL_STR_BAD_NUMBER, nullptr);
  SetFocus(edit);
  return 1;
}

// nl_OnChange: a text past the maximum length is replaced by the one shown
// before; nothing is stored while typing. 1, 0 without the text state.
LONG nl_OnChange(ControlContext* context, const ControlRecord* record, const EditParams* params) {
  NumberListText* state = context ? nl_FindEditText(context->window, record) : nullptr;
  HWND edit = state ? GetDlgItem(context->window, record->controlId) : nullptr;
  if (!edit || !params) return 0;
  std::u16string text = local_WindowText(edit, params->maxLength + 1);
  // The limit is compared with the multibyte length, where a double-byte character counts more
  // than once. A text within the field's character limit can therefore still be too long.
  if (ui_GetMultiByteLength(text.c_str()) > static_cast<LONG>(params->maxLength)) {
    SetWindowTextW(edit, state->shown);
    return 1;
  }
  local_Copy(state->accepted, text.c_str());
  local_Copy(state->shown, text.c_str());
  return 1;
}

// ----------------------------------------------------------------- handler

LONG nl_NumberListEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  const auto* params = static_cast<const EditParams*>(extra);
  HWND window = context ? context->window : nullptr;
  if (!record || !params || !window) return 1;
  switch (message) {
    case WM_INITDIALOG:
      // Limits typing and pasting by characters; it does not affect text set with SetWindowTextW.
      SendDlgItemMessageW(window, record->controlId, EM_LIMITTEXT, params->maxLength, 0);
      return 0;
    case WM_NOTIFY: {
      const UINT code = lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
      if (code == PSN_SETACTIVE) {
        nl_ShowText(window, record, params, NL_COUNT);
        ui_SetCurrentSettingIndex(window, record, 0);
        ctl_ShowControlById(window, record, nullptr);
        return 0;
      }
      if (code == PSN_KILLACTIVE) {
        LONG result = nl_Validate(context, message, code, record, params, TRUE);
        // Freed only when the page may be left. After a refusal the page stays, and the state is
        // still needed for further typing.
        if (result == 0) nl_FreeEditText(window, record);
        return result;
      }
      // The page ends: the text state goes with it.
      if (code == PSN_APPLY || code == PSN_RESET) nl_FreeEditText(window, record);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        // Without a text state the page is not active, and losing the focus stores nothing.
        if (!nl_FindEditText(window, record)) return 0;
        // A refused list also answers 0, since the person has already seen the message; only an
        // error is passed on as 1.
        return nl_CommitNumberList(context, record, params) == NL_FAILED ? 1 : 0;
      }
      if (HIWORD(wParam) == EN_CHANGE) return nl_OnChange(context, record, params) ? 0 : 1;
      return 1;
    case WM_UI_REFRESH:
      nl_RefreshText(window, context, record, params, NL_COUNT);
      ui_SetCurrentSettingIndex(window, record, 0);
      ctl_ShowControlById(window, record, nullptr);
      return 0;
    case WM_UI_VALIDATE:
      return nl_Validate(context, message, 0, record, params, TRUE);
    default:
      return 0;
  }
}
