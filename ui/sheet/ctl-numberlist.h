// The number-list edit field: up to 20 whole numbers typed as one
// comma-separated text and stored in 20 consecutive settings.
#pragma once

#include "ctl-types.h"

constexpr LONG NL_CONTROL_ID = 1632;
constexpr DDMID NL_FIRST_ID = 1834;
constexpr LONG NL_COUNT = 20;
constexpr DWORD NL_MAX_CHARS = 99;
constexpr int NL_TOKEN_BYTES = 9;

// Parser results.
constexpr LONG NL_OK = 0;
constexpr LONG NL_BAD_CHARACTER = -10;
constexpr LONG NL_BAD_NUMBER = -20;
constexpr LONG NL_DUPLICATE = -30;
constexpr LONG NL_TOO_MANY = -40;
constexpr LONG NL_FAILED = -1;

// Messages of the refusals.
constexpr LONG NL_STR_BAD_NUMBER = 4730;
constexpr LONG NL_STR_DUPLICATE = 4731;
constexpr LONG NL_STR_TOO_MANY = 4732;

// The field's record parts: DDMIDs 1834-1853 and its edit parameters.
extern const DWORD NumberListIds[NL_COUNT];
extern const EditParams NumberListParams;

// The field's text state (page item list 0 under its control id and the
// page window) while its page is active.
struct NumberListText {
  WCHAR accepted[NL_MAX_CHARS + 1];  // the last accepted text
  WCHAR shown[NL_MAX_CHARS + 1];     // the text shown before
  LONG messageShown;                 // a refusal box is open
};

// The own handler of the field.
LONG nl_NumberListEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
// nl_ParseNumberList: the text into values (count of them, left 0 where
// none was typed). A result code above.
LONG nl_ParseNumberList(ControlContext* context, const ControlRecord* record, const WCHAR* text,
                        const EditParams* params, WORD* values, LONG count);
// nl_CommitNumberList: 1 stored, 2 refused (the person was told), 3 the
// window is disabled or the list locked (the stored list shown again), -1
// failure.
LONG nl_CommitNumberList(ControlContext* context, const ControlRecord* record, const EditParams* params);
// nl_Validate: 1 when the text is refused (code: the notification).
LONG nl_Validate(ControlContext* context, UINT message, UINT code, const ControlRecord* record,
                 const EditParams* params, BOOL check);
BOOL nl_ShowText(HWND window, const ControlRecord* record, const EditParams* params, LONG count);
BOOL nl_RefreshText(HWND window, ControlContext* context, const ControlRecord* record, const EditParams* params,
                    LONG count);
// nl_FormatFromSettings: the stored values of the DDMIDs (low halves of
// ids) read from the devmode alone and joined. 1 when every one was read
// (text empty otherwise).
BOOL nl_FormatFromSettings(WCHAR* text, DWORD bytes, HWND window, DriverDevmode* devmode, const DWORD* ids,
                           LONG count);
// nl_JoinNumbers: the values as "a,b,c", 0s skipped; the text ends at the
// first 0 that follows a number. Cut to fit bytes.
void nl_JoinNumbers(WCHAR* text, DWORD bytes, const WORD* values, LONG count);
void nl_SortValues(WORD* values, LONG count);
LONG nl_OnChange(ControlContext* context, const ControlRecord* record, const EditParams* params);
NumberListText* nl_CreateEditText(HWND window, const ControlRecord* record);
NumberListText* nl_FindEditText(HWND window, const ControlRecord* record);
void nl_FreeEditText(HWND window, const ControlRecord* record);
// nl_IsLocked: 1 when the configuration file enforces any DDMID of the list.
BOOL nl_IsLocked(HWND window, const ControlRecord* record);
