// Edit fields: the read-check-store cycle of typed numbers and texts, the
// text state kept while the person types, encoded texts and the range
// message of a refused text.
#include "ctl-edits.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/text.h"
#include "common/values.h"
#include "ctl-lists.h"
#include "ui-utils.h"
#include "platform/thread-value.h"

namespace {

constexpr WORD kMaxDecimals = 9;

LONG64 local_Power10(WORD n) {
  LONG64 p = 1;
  for (WORD i = 0; i < n; ++i) p *= 10;
  return p;
}

// Digits only (ui_ParseDecimalA also takes a sign, which a fraction must
// not have).
bool local_Digits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// ui_ParseFixedDecimal: see the header. The value is computed in 64 bits
// and refused when it does not fit 32.
BOOL ui_ParseFixedDecimal(const char* text, LONG* value, WORD decimals, WORD flags) {
  if (!text || !value || decimals > kMaxDecimals) return FALSE;
  std::string whole(text);
  bool negative = false;
  if (!whole.empty() && whole[0] == '-') {
    negative = true;
    whole.erase(0, 1);
  }
  std::string fraction;
  size_t point = whole.find('.');
  if (point != std::string::npos) {
    fraction = whole.substr(point + 1);
    whole.erase(point);
    if (fraction.find('.') != std::string::npos) return FALSE;
  }
  if (whole.empty() && fraction.empty()) return FALSE;
  if (!local_Digits(whole) || !local_Digits(fraction)) return FALSE;
  LONG integer = 0;
  if (!whole.empty() && !ui_ParseDecimalA(whole.c_str(), &integer)) return FALSE;
  if (fraction.size() > decimals) {
    if (!(flags & EDIT_CUT_DECIMALS)) return FALSE;
    fraction.erase(decimals);
  }
  LONG64 digits = 0;
  for (char c : fraction) digits = digits * 10 + (c - '0');
  digits *= local_Power10(static_cast<WORD>(decimals - fraction.size()));
  if ((flags & EDIT_ROUND_HALF) && decimals > 0) {
    const LONG64 b = local_Power10(static_cast<WORD>(decimals - 1));
    const LONG64 k = digits / b;
    if (k >= 1 && k <= 4) digits %= b;
    if (k >= 6 && k <= 9) digits += (5 - k) * b;
  }
  LONG64 result = static_cast<LONG64>(static_cast<DWORD>(integer)) * local_Power10(decimals) + digits;
  if (negative) result = -result;
  if (result > 0xFFFFFFFFll || result < -0x80000000ll) return FALSE;
  *value = static_cast<LONG>(static_cast<DWORD>(result));
  return TRUE;
}

// --------------------------------------------------------- edit fields

namespace {

constexpr LONG kNumberSingle[] = {UI_STR_NUMBER_SINGLE, 0};
constexpr LONG kNumberDouble[] = {UI_STR_NUMBER_DOUBLE, 0};
// The setting whose letters-and-digits message names 1 as its minimum.
constexpr DDMID kOneMinimumId = 5147;
// Validation events of EditParams.
constexpr BYTE kCheckAtKillActive = 0x04;
constexpr BYTE kCheckAtKillFocus = 0x08;
constexpr BYTE kCheckAtValidate = 0x10;
constexpr BYTE kCheckAtReset = 0x20;

// The store-on-change of unit fields runs once at a time in the module.
LONG g_storeRunning = 0;
// Texts a field writes itself are no change of the person's; while a
// refused field takes the focus back, the field that loses it stores
// nothing (two refused fields would take it from each other). Both follow
// the messages of one thread.
ThreadValue<LONG> g_showing;
ThreadValue<LONG> g_refusing;

struct FlagGuard {
  LONG& flag;
  explicit FlagGuard(LONG& f) : flag(f) { flag = 1; }
  ~FlagGuard() { flag = 0; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;
};

HWND local_Window(HWND page, const ControlRecord* record) {
  return page && record ? GetDlgItem(page, record->controlId) : nullptr;
}

SHORT local_Unit(HWND page) {
  UiState* state = ui_GetUiState(page);
  return state ? ui_GetUnit(state) : UI_MEASURE_METRIC;
}

size_t local_Length(const WCHAR* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

WCHAR* local_Allocate(DWORD chars) {
  return static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
}

WCHAR* local_Duplicate(const WCHAR* text) {
  const size_t n = local_Length(text);
  WCHAR* copy = local_Allocate(static_cast<DWORD>(n + 1));
  if (copy && n) memcpy(copy, text, n * sizeof(WCHAR));
  return copy;
}

// A copy into a buffer of chars characters (terminator included); a text
// that does not fit is not copied.
bool local_CopyBounded(WCHAR* out, DWORD chars, const WCHAR* text) {
  const size_t n = local_Length(text);
  if (!out || n >= chars) return false;
  SecureZeroMemory(out, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
  if (n) memcpy(out, text, n * sizeof(WCHAR));
  return true;
}

// The stored form of a typed text (encoded for an encoded field; an empty
// text stays empty). Allocated, null on failure.
WCHAR* local_StoredForm(const WCHAR* typed, const EditParams* params) {
  if (!(params->flags & EDIT_ENCODED) || local_Length(typed) == 0) return local_Duplicate(typed);
  WCHAR* encoded = nullptr;
  return cmn_EncodeDecodeString64(1, typed, &encoded) ? encoded : nullptr;
}

// The shown form of a stored text: decoded for an encoded field, the
// stored text itself when it cannot be decoded. The decoder reads past
// characters outside its alphabet, so a text counts as decoded only when
// its encoded form is the stored one. Allocated.
WCHAR* local_ShownForm(const WCHAR* stored, const EditParams* params) {
  if ((params->flags & EDIT_ENCODED) && local_Length(stored) > 0) {
    WCHAR* decoded = nullptr;
    if (cmn_EncodeDecodeString64(2, stored, &decoded) && decoded) {
      WCHAR* again = local_StoredForm(decoded, params);
      const bool same = again && std::u16string_view(again) == std::u16string_view(stored);
      ctl_FreeEditCopy(again);
      if (same) return decoded;
      ctl_FreeEditCopy(decoded);
    }
  }
  return local_Duplicate(stored);
}

const WCHAR* local_ValueText(const SettingValue* value) {
  return value && value->type == CMN_TYPE_WSTR ? value->value.text : nullptr;
}

bool local_IsExponent(DDMID id) { return id >= 392 && id <= 403; }

// The shown number of a stored value: scaled, then in the sheet's unit.
bool local_StoredToShown(HWND page, const EditParams* params, const SettingValue* value, LONG* out) {
  LONG v = val_GetInt(value->type, &value->value);
  if (params->format && params->format->scaled) {
    LONG scaled = 0;
    if (ui_ConvertScaledValue(2, value->id, value->type, &value->value, &scaled)) v = scaled;
  }
  if ((params->flags & EDIT_UNIT_LENGTH) && ctl_ConvertUnitValue(page, EDIT_STORED_TO_SHOWN, value->id, value->type,
                                                                  v, &v, params) < 0)
    return false;
  *out = v;
  return true;
}

// The stored number of a shown one: false when it has no stored form.
bool local_ShownToStored(HWND page, const EditParams* params, DDMID id, WORD type, LONG shown, LONG64* out) {
  LONG v = shown;
  if (params->flags & EDIT_UNIT_LENGTH) ctl_ConvertUnitValue(page, EDIT_SHOWN_TO_STORED, id, type, v, &v, params);
  if (params->format && params->format->scaled) {
    // The conversion reads 16 bits of every scaled setting but the exponents.
    if (!local_IsExponent(id) && (v < -32768 || v > 32767)) return false;
    LONG stored = 0;
    if (ui_ConvertScaledValue(1, id, type, &v, &stored)) v = stored;
  }
  *out = v;
  return true;
}

bool local_FitsType(WORD type, LONG64 v) {
  switch (type) {
    case CMN_TYPE_BYTE:
      return v >= 0 && v <= 0xFF;
    case CMN_TYPE_SHORT:
      return v >= -32768 && v <= 32767;
    case CMN_TYPE_WORD:
      return v >= 0 && v <= 0xFFFF;
    case CMN_TYPE_INT:
    case CMN_TYPE_LONG:
      return v >= -0x80000000ll && v <= 0x7FFFFFFFll;
    case CMN_TYPE_DWORD:
    case CMN_TYPE_FLAGS:
      return v >= 0 && v <= 0xFFFFFFFFll;
    default:
      return false;
  }
}

// The value a refused number reaches the value check with, so that it
// reports the range: maximum + 1, else minimum - 1 where the maximum is the
// largest value of the type; false when neither fits.
bool local_OutOfRange(WORD type, LONG minimum, LONG maximum, LONG64* out) {
  const LONG64 above = static_cast<LONG64>(maximum) + 1;
  const LONG64 below = static_cast<LONG64>(minimum) - 1;
  if (local_FitsType(type, above)) {
    *out = above;
    return true;
  }
  if (local_FitsType(type, below)) {
    *out = below;
    return true;
  }
  return false;
}

// A refused text or number: the stored value shown again, the focus back
// and the page refreshed. 2, or -1 when the value cannot be shown.
void local_FocusBack(HWND edit) {
  if (g_refusing.get()) return;
  FlagGuard refusing(g_refusing.get());
  SetFocus(edit);
}

LONG local_Refuse(ControlContext* context, const ControlRecord* record, const EditParams* params, HWND edit) {
  local_FocusBack(edit);
  if (!ctl_ShowEditValue(context, record, params)) return -1;
  ctx_SetOutcome(context, 1, nullptr, record);
  return 2;
}

// A text's characters and multibyte length against the field's rules and
// range; an empty text passes by the length alone.
bool local_TextTaken(const char* bytes, LONG minimum, LONG maximum, const EditParams* params) {
  const LONG64 n = static_cast<LONG64>(strlen(bytes));
  const EditCharRules* rules = params->rules;
  if (n > 0 && rules &&
      !ui_ValidateInputText(bytes, rules->singleRanges, rules->doubleRanges, rules->excludedSingle,
                            rules->excludedDouble, params->flags, 0))
    return false;
  return (n >= minimum && n <= maximum) || (n == 0 && (params->flags & EDIT_CUT_DECIMALS));
}

void local_Remember(EditText* state, const WCHAR* stored, const WCHAR* typed) {
  if (!state) return;
  local_CopyBounded(state->stored, state->storedChars, stored);
  local_CopyBounded(state->typed, state->typedChars, typed);
}

}  // namespace

// ctl_EditField: see the header.
LONG ctl_EditField(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  const auto* params = static_cast<const EditParams*>(extra);
  HWND page = ctx_GetWindow(context);
  if (!page || !record || !params) return 0;
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return 0;
      switch (header->code) {
        case PSN_SETACTIVE:
          ctl_InitEdit(page, context, record, params);
          return 0;
        case PSN_KILLACTIVE:
        case PSN_RESET: {
          const BYTE event = header->code == PSN_KILLACTIVE ? kCheckAtKillActive : kCheckAtReset;
          LONG result = ctl_ValidateEdit(context, message, header->code, record, params, (params->events & event) != 0);
          ctl_FreeEditState(context, record);
          return result;
        }
        case PSN_APPLY:
          ctl_FreeEditState(context, record);
          return 0;
        default:
          return 0;
      }
    }
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case EN_KILLFOCUS: {
          // While the range message is up the field keeps its text.
          EditText* state = ctl_FindEditText(page, record->controlId);
          if (state && !state->busy && !state->messageShown && !g_refusing.get())
            ctl_CommitEditValue(context, message, record, params, (params->events & kCheckAtKillFocus) != 0);
          return 0;
        }
        case EN_CHANGE:
          ctl_OnEditChange(context, record, params);
          return 0;
        default:
          return 1;
      }
    case WM_UI_REFRESH:
      if (params->flags & EDIT_TEXT) {
        if (ctx_GetControl(context) == record) return 0;
        EditText* state = ctl_FindEditText(page, record->controlId);
        if (state) local_CopyBounded(state->stored, state->storedChars, local_ValueText(ui_GetCurrentValue(page, record)));
      }
      ctl_ShowEditValue(context, record, params);
      return 0;
    case WM_UI_RESTORE:
      ctl_ShowEditValue(context, record, params);
      return 0;
    case WM_UI_VALIDATE:
      return ctl_ValidateEdit(context, message, 0, record, params, (params->events & kCheckAtValidate) != 0);
    default:
      return 0;
  }
}

// ctl_InitEdit: see the header. The stored form is the value's own text,
// so a stored text that cannot be decoded stays as it is.
BOOL ctl_InitEdit(HWND page, ControlContext* context, const ControlRecord* record, const EditParams* params) {
  HWND edit = local_Window(page, record);
  if (!edit || !params) return FALSE;
  const bool combo = (record->type & 0xFFFF) == CTL_COMBOBOX;
  SendMessageW(edit, combo ? CB_LIMITTEXT : EM_LIMITTEXT, params->maxLength, 0);
  ctl_ShowEditValue(context, record, params);
  ctl_FreeEditState(context, record);
  auto* state = static_cast<EditText*>(GlobalAlloc(GPTR, sizeof(EditText)));
  if (!state) return FALSE;
  if (params->flags & EDIT_TEXT) {
    state->typedChars = params->maxLength + 1;
    // An encoded text covers the multibyte bytes: up to two a character.
    int encoded = cmn_GetEncodedLength(static_cast<int>(2 * params->maxLength));
    state->storedChars = (params->flags & EDIT_ENCODED) ? static_cast<DWORD>(encoded > 0 ? encoded : 1)
                                                         : params->maxLength + 1;
    state->typed = local_Allocate(state->typedChars);
    state->stored = local_Allocate(state->storedChars);
    if (!state->typed || !state->stored) {
      ctl_FreeEditText(state);
      return FALSE;
    }
    GetWindowTextW(edit, state->typed, static_cast<int>(state->typedChars));
    local_CopyBounded(state->stored, state->storedChars, local_ValueText(ui_GetCurrentValue(page, record)));
  }
  if (ui_AddPageItemData(0, page, record->controlId, page, state) != 0) {
    ctl_FreeEditText(state);
    return FALSE;
  }
  return TRUE;
}

// ctl_ShowEditValue: see the header.
BOOL ctl_ShowEditValue(ControlContext* context, const ControlRecord* record, const EditParams* params) {
  HWND page = ctx_GetWindow(context);
  HWND edit = local_Window(page, record);
  const SettingValue* value = ui_GetCurrentValue(page, record);
  if (!edit || !params || !value) return FALSE;
  WCHAR* text = nullptr;
  if ((params->flags & EDIT_TEXT) || value->type == CMN_TYPE_WSTR) {
    text = local_ShownForm(local_ValueText(value), params);
  } else {
    LONG shown = 0;
    if (!local_StoredToShown(page, params, value, &shown)) return FALSE;
    WORD decimals = 0;
    WORD flags = 0;
    ctl_GetShownFormat(params, value->id, local_Unit(page), &decimals, &flags);
    const BOOL isSigned = (flags & EDIT_SIGNED) ? TRUE : FALSE;
    if (flags & EDIT_FIXED_DECIMALS) {
      ui_FormatDecimal(&text, decimals, isSigned, flags, shown);
    } else {
      ui_FormatNumber(&text, decimals, isSigned, CMN_TYPE_INT, &shown);
    }
  }
  if (!text) return FALSE;
  {
    FlagGuard showing(g_showing.get());
    SetWindowTextW(edit, text);
  }
  ctl_FreeEditCopy(text);
  if (ctx_HasPermission(context)) ctl_ShowControlById(page, record, nullptr);
  return TRUE;
}

// ctl_ReadEditValue: see the header.
LONG ctl_ReadEditValue(ControlContext* context, const ControlRecord* record, LONG* value, WCHAR** text,
                       const EditParams* params, BOOL check) {
  if (value) *value = 0;
  if (text) *text = nullptr;
  HWND page = ctx_GetWindow(context);
  HWND edit = local_Window(page, record);
  if (!edit || !params) return -1;
  LONG minimum = 0;
  LONG maximum = static_cast<LONG>(params->maxLength);
  if (!ui_GetControlRange(context, record, &minimum, &maximum)) return -1;
  const int length = GetWindowTextLengthW(edit);
  if (length < 0) return -1;
  if (static_cast<DWORD>(length) > params->maxLength) return -2;
  WCHAR* typed = local_Allocate(params->maxLength + 1);
  if (!typed) return -1;
  GetWindowTextW(edit, typed, static_cast<int>(params->maxLength + 1));
  char* bytes = ui_WideToMultiByte(typed);
  if (!bytes) {
    ctl_FreeEditCopy(typed);
    return -1;
  }
  const size_t byteCount = strlen(bytes);
  LONG result = -2;
  if (!(params->flags & EDIT_TEXT)) {
    WORD decimals = 0;
    WORD flags = 0;
    ctl_GetShownFormat(params, ui_GetCurrentSettingId(page, record), local_Unit(page), &decimals, &flags);
    bool taken = !check || ui_ValidateInputText(bytes, kNumberSingle, kNumberDouble, nullptr, nullptr, flags, decimals);
    LONG number = 0;
    if (taken)
      taken = (flags & EDIT_FIXED_DECIMALS) ? ui_ParseFixedDecimal(bytes, &number, decimals, flags)
                                            : ui_ParseDecimalA(bytes, &number);
    if (taken) {
      if (value) *value = number;
      result = 0;
    }
  } else {
    if (!check || local_TextTaken(bytes, minimum, maximum, params)) {
      result = 0;
      if (text) {
        *text = typed;
        typed = nullptr;
      }
    }
  }
  SecureZeroMemory(bytes, byteCount);
  GlobalFree(bytes);
  ctl_FreeEditCopy(typed);
  return result;
}

// ctl_CommitEditValue: see the header. A refused number whose out-of-range
// value has no room in the setting's type is refused here.
LONG ctl_CommitEditValue(ControlContext* context, UINT message, const ControlRecord* record, const EditParams* params,
                         BOOL check) {
  (void)message;
  HWND page = ctx_GetWindow(context);
  HWND edit = local_Window(page, record);
  if (!edit || !params) return -1;
  if (!IsWindowEnabled(edit)) return 3;
  const SettingValue* value = ui_GetCurrentValue(page, record);
  if (!value) return -1;
  const bool isText = (params->flags & EDIT_TEXT) != 0;
  LONG number = 0;
  WCHAR* typed = nullptr;
  const LONG read = ctl_ReadEditValue(context, record, &number, &typed, params, check);
  if (read == -1) return -1;
  if (isText && read == -2) {
    ctl_ShowRangeMessage(page, context, record, record->controlId, params);
    return local_Refuse(context, record, params, edit);
  }
  DdmValue newValue{};
  WCHAR* stored = nullptr;
  if (!isText) {
    // A combo box without a fixed range leaves the limits as they are: no
    // range, no out-of-range value.
    LONG minimum = 1;
    LONG maximum = 0;
    LONG64 v = 0;
    const bool taken = read == 0 && local_ShownToStored(page, params, value->id, value->type, number, &v) &&
                       local_FitsType(value->type, v);
    if (!taken && !(ui_GetControlRange(context, record, &minimum, &maximum) && minimum <= maximum &&
                    local_OutOfRange(value->type, minimum, maximum, &v)))
      return local_Refuse(context, record, params, edit);
    const LONG v32 = static_cast<LONG>(v);
    val_Copy(value->type, &newValue, &v32);
  } else {
    stored = local_StoredForm(typed, params);
    if (!stored) {
      ctl_FreeEditCopy(typed);
      return -1;
    }
    newValue.text = stored;
  }
  const LONG result = ctl_ChangeValue(context, record, value, &newValue);
  if (isText && (result == 1 || result == 3)) local_Remember(ctl_FindEditText(page, record->controlId), stored, typed);
  ctl_FreeEditCopy(stored);
  ctl_FreeEditCopy(typed);
  if (result != 1) {
    ctl_ShowEditValue(context, record, params);
    if (result == 2) local_FocusBack(edit);
  }
  return result;
}

// ctl_ValidateEdit: see the header.
LONG ctl_ValidateEdit(ControlContext* context, UINT message, UINT code, const ControlRecord* record,
                      const EditParams* params, BOOL check) {
  if (ctx_GetMode(context) == 2 || code == static_cast<UINT>(PSN_RESET)) return 0;
  return ctl_CommitEditValue(context, message, record, params, check) == 2 ? 1 : 0;
}

// ctl_OnEditChange: see the header. A text past the limits is undone; any
// other goes through the value check at once.
LONG ctl_OnEditChange(ControlContext* context, const ControlRecord* record, const EditParams* params) {
  if (!params || !(params->flags & EDIT_TEXT) || g_showing.get()) return 1;
  HWND page = ctx_GetWindow(context);
  HWND edit = local_Window(page, record);
  EditText* state = ctl_FindEditText(page, record ? record->controlId : UI_NONE);
  if (!edit || !state || !state->typed) return 0;
  LONG minimum = 0;
  LONG maximum = static_cast<LONG>(params->maxLength);
  ui_GetControlRange(context, record, &minimum, &maximum);
  const int length = GetWindowTextLengthW(edit);
  WCHAR* text = local_Allocate(params->maxLength + 1);
  if (!text) return 0;
  GetWindowTextW(edit, text, static_cast<int>(params->maxLength + 1));
  if (length < 0 || static_cast<DWORD>(length) > params->maxLength || ui_GetMultiByteLength(text) > maximum) {
    FlagGuard showing(g_showing.get());
    SetWindowTextW(edit, state->typed);
    ctl_FreeEditCopy(text);
    return 1;
  }
  // Only a text the commit would take reaches the settings while typing.
  char* bytes = ui_WideToMultiByte(text);
  const bool taken = bytes && local_TextTaken(bytes, minimum, maximum, params);
  if (bytes) {
    SecureZeroMemory(bytes, strlen(bytes));
    GlobalFree(bytes);
  }
  WCHAR* stored = taken ? local_StoredForm(text, params) : nullptr;
  const SettingValue* value = ui_GetCurrentValue(page, record);
  LONG result = taken ? -1 : 3;
  if (stored && value) {
    DdmValue newValue{};
    newValue.text = stored;
    result = ctl_ChangeValue(context, record, value, &newValue);
    if (result == 1) local_Remember(ctl_FindEditText(page, record->controlId), stored, text);
  }
  ctl_FreeEditCopy(stored);
  ctl_FreeEditCopy(text);
  if (result == -1) return 0;
  if ((params->flags & EDIT_UNIT_LENGTH) && IsWindowEnabled(edit) && GetFocus() == edit && !g_storeRunning) {
    FlagGuard running(g_storeRunning);
    ctl_CommitEditValue(context, WM_COMMAND, record, params, TRUE);
  }
  return 1;
}

EditText* ctl_FindEditText(HWND page, LONG controlId) {
  return page ? static_cast<EditText*>(ui_FindPageItemData(0, page, controlId, page)) : nullptr;
}

void ctl_FreeEditState(ControlContext* context, const ControlRecord* record) {
  HWND page = ctx_GetWindow(context);
  if (!page || !record) return;
  EditText* state = ctl_FindEditText(page, record->controlId);
  if (!state) return;
  ui_RemovePageItemData(0, page, record->controlId, page);
  ctl_FreeEditText(state);
}

// ctl_FreeEditText: the texts are wiped first; they may hold secrets.
void ctl_FreeEditText(EditText* text) {
  if (!text) return;
  if (text->stored) {
    SecureZeroMemory(text->stored, static_cast<SIZE_T>(text->storedChars) * sizeof(WCHAR));
    GlobalFree(text->stored);
  }
  if (text->typed) {
    SecureZeroMemory(text->typed, static_cast<SIZE_T>(text->typedChars) * sizeof(WCHAR));
    GlobalFree(text->typed);
  }
  GlobalFree(text);
}

void ctl_FreeEditCopy(WCHAR* text) {
  if (!text) return;
  SecureZeroMemory(text, local_Length(text) * sizeof(WCHAR));
  GlobalFree(text);
}

// ctl_ShowRangeMessage: see the header.
BOOL ctl_ShowRangeMessage(HWND page, ControlContext* context, const ControlRecord* record, LONG controlId,
                          const EditParams* params) {
  if (!page || !params || !params->rules || params->rules->messageId == UI_NONE) return FALSE;
  EditText* state = ctl_FindEditText(page, controlId);
  if (state && state->messageShown) return FALSE;
  LONG minimum = 0;
  LONG maximum = static_cast<LONG>(params->maxLength);
  ui_GetControlRange(context, record, &minimum, &maximum);
  OptionList* list = ui_GetCurrentOptionList(page, record);
  const WCHAR* name = list && list->name ? list->name : u"";
  const LONG id = params->rules->messageId;
  const UINT stringId = static_cast<UINT>(id);
  WCHAR* text = nullptr;
  switch (id) {
    case 425:
      ui_LoadFormatString(nullptr, &text, 0, stringId, name, minimum, maximum, maximum, maximum / 2);
      break;
    case 445:
    case 447:
    case 743:
      ui_LoadFormatString(nullptr, &text, 0, stringId, name, minimum, maximum);
      break;
    case 737:
      ui_LoadFormatString(nullptr, &text, 0, stringId, name, maximum);
      break;
    case 738:
      ui_LoadFormatString(nullptr, &text, 0, stringId, name,
                          ctl_GetSettingId(record, 0) == kOneMinimumId ? 1 : minimum, maximum);
      break;
    default:
      break;
  }
  if (state) state->messageShown = 1;
  const int answer = text ? ui_MessageBox(page, UI_STR_CAPTION, nullptr, MB_ICONWARNING, UI_NONE, text)
                          : ui_MessageBox(page, UI_STR_CAPTION, nullptr, MB_ICONWARNING, id, nullptr);
  if (text) GlobalFree(text);
  state = ctl_FindEditText(page, controlId);
  if (state) state->messageShown = 0;
  return answer > 0;
}
