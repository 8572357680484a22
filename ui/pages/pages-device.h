// The device sheet's own pages: the device options page (template 503)
// and the account pages (templates 501 and 3580, the details dialog 3520):
// their procedures, own handlers and the tables the handlers run on.
#pragma once

#include "ctl-buttons.h"
#include "ctl-types.h"

// ------------------------------------------------------ device options

// The descriptor of the device root list carries title 4623 (PageEntry6);
// this one, without a resource title, is the page's own.
extern const PageDescriptor DeviceOptionsPage;
INT_PTR CALLBACK dev_OptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG dev_TraySelectHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra);
LONG dev_TrayPropertyHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRecord* record, const void* extra);
LONG dev_MediaNameHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG dev_GetInformationHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRecord* record, const void* extra);
LONG dev_RestoreDefaultsHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRecord* record, const void* extra);
LONG dev_ConfigStatusHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRecord* record, const void* extra);

// ------------------------------------------------------------ accounts

// The details dialog the variant page's button 3581 opens.
extern const PageDescriptor AccountDetailsDialog;

INT_PTR CALLBACK acc_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK acc_VariantPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK acc_DetailsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The setting a control of the details dialog edits in each account mode.
struct ModeFieldRow {
  WORD mode;
  LONG controlId;
  WORD id;
};
constexpr int ACC_MODE_FIELD_ROWS = 18;
extern const ModeFieldRow ModeFieldTable[ACC_MODE_FIELD_ROWS];

// The setting a user field shows for an account mode and authentication
// type (the value of combo 1061, which shows comboId in that mode).
struct UserFieldRow {
  WORD mode;
  WORD comboId;
  WORD value;
  WORD id;
};
constexpr int ACC_USER_FIELD_ROWS = 4;
extern const UserFieldRow UserIdFieldTable[ACC_USER_FIELD_ROWS];
extern const UserFieldRow PasswordFieldTable[ACC_USER_FIELD_ROWS];

// Settings of the pages that stand for no stored value.
constexpr DDMID ACC_LOGON_USER_ID = 36887;  // the logon user's name, read-only
constexpr DDMID ACC_NO_FIELD_ID = 36914;    // shows nothing

// acc_SelectUserFieldId: the DDMID a user field shows, its show condition
// and whether the text is kept encoded (1) for the value of 1061 and the
// account mode.
BOOL acc_SelectUserFieldId(const UiState* state, LONG comboValue, LONG mode, const UserFieldRow* table,
                           LONG labelId, ShowCondition* condition, DDMID* id, BOOL* encode);
// acc_MakeLogonUserText: the logon user's name into out (chars), or
// "UnknownUser" when a character is not allowed by the rules; cut to
// maxBytes multibyte bytes.
BOOL acc_MakeLogonUserText(WCHAR* out, LONG chars, LONG maxBytes, const EditParams* params);
// acc_ConfirmModeChange: message 492 for a user identifier too long for
// the new authentication type: 3 cut and stored (OK), 0 the type taken
// back (Cancel), 1 otherwise.
LONG acc_ConfirmModeChange(ControlContext* context, DDMID id, LONG limit, const ControlRecord* combo);
// acc_IsUserIdMissing: accounting without the print-time dialog and an
// empty user identifier.
BOOL acc_IsUserIdMissing(ControlContext* context);
// acc_ShowModeControls: the details dialog's fields by DDMID 5165.
BOOL acc_ShowModeControls(ControlContext* context);

LONG acc_AuthTypeHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
LONG acc_UserIdHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
LONG acc_PasswordHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
LONG acc_ModeFieldHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG acc_DetailsPageHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra);
LONG acc_RestoreHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
