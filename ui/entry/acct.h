// The user and account dialog shown at the start of a job: the user name,
// password and department (first mode) or the account number and its code
// (second mode) the printer's job accounting needs. The dialog edits the
// job's printer data in place and a copy of its devmode.
#pragma once

#include "common/ddm-types.h"
#include "common/ui-state.h"
#include "platform/platform.h"

struct DdmSession;
struct DriverDevmode;
struct PrinterDataBuffer;

// Template and controls of the dialog.
constexpr WORD ACCT_DIALOG = 3550;
constexpr int ACCT_RADIO_FIRST = 3552;
constexpr int ACCT_RADIO_SECOND = 3553;
constexpr int ACCT_OK = 1092;
constexpr int ACCT_CANCEL = 1091;
constexpr int ACCT_HELP = 1341;
constexpr DWORD ACCT_HELP_CONTEXT = 42730;

// Settings of the dialog.
constexpr DDMID ACCT_INPUT_MODE = 5183;
constexpr DDMID ACCT_ACCOUNT_MODE = 5163;
constexpr DDMID ACCT_SHOW_LOCKED = 5164;
constexpr DDMID ACCT_SHOW_UNLOCKED = 5165;
constexpr DDMID ACCT_KEEP_FAX = 5168;
constexpr DDMID ACCT_KEEP = 5169;
constexpr DDMID ACCT_HIDE_FAX = 5170;
constexpr DDMID ACCT_HIDE = 5171;
constexpr DDMID ACCT_HIDE_FAX_THIRD = 5172;
constexpr DDMID ACCT_FAX_VARIANT_OFF = 381;

// Field flags: the text is stored protected; an empty text is taken.
constexpr WORD ACCT_FLAG_PROTECTED = 0x2000;
constexpr WORD ACCT_FLAG_EMPTY = 0x0200;

constexpr int ACCT_FIELD_COUNT = 5;
constexpr int ACCT_TEXT_CHARS = 64;  // the longest limit is 32

// One text of the dialog: its control, setting, label, limit in
// characters, field flags, message and allowed character classes
// (zero-terminated resource string ids of code ranges).
struct AcctField {
  int control;
  DDMID setting;
  int label;
  int limit;
  WORD flags;
  UINT messageId;
  LONG singleRanges[4];
  LONG doubleRanges[2];
};

extern const AcctField AcctFieldTable[ACCT_FIELD_COUNT];

// The dialog's record (its parameter, kept in DWLP_USER). A typed text is
// held as the field's pending text until the field is left; only then is
// it checked and stored.
struct AcctDialogRecord {
  HANDLE printer;
  DriverDevmode* devmode;          // a copy of the job's devmode
  PrinterDataBuffer* printerData;  // the job's printer data
  DdmSession* session;
  LONG modeLocked;
  LONG faxVariant;
  UiState* helpState;  // only the printer and its help file
  BOOL hasPending[ACCT_FIELD_COUNT];
  WCHAR pending[ACCT_FIELD_COUNT][ACCT_TEXT_CHARS];
  LONG quiet;  // notifications of the dialog's own text changes are ignored
};

// acct_DialogProc: the dialog procedure; lParam of WM_INITDIALOG is the
// AcctDialogRecord. EndDialog TRUE for OK, FALSE for Cancel.
INT_PTR CALLBACK acct_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// acct_FindField: the table row of a control, or null.
const AcctField* acct_FindField(int control);
// acct_SetPasswordChar: '*' for the texts whose hide switch is set.
BOOL acct_SetPasswordChar(AcctDialogRecord* record, HWND window);
// acct_ResetFields: defaults for the texts of mode 0 or 1, or for 2 all of
// them and the input mode. Returns 1 when every default was written.
BOOL acct_ResetFields(AcctDialogRecord* record, int which);
// acct_InitModeRadios: the radio buttons by the lock and the input mode.
BOOL acct_InitModeRadios(AcctDialogRecord* record, HWND window);
// acct_LoadEditText: the stored text of the field into its control
// (protected texts shown decoded).
BOOL acct_LoadEditText(AcctDialogRecord* record, HWND window, const AcctField* field);
// acct_ShowModeFields: the labels and texts of the mode shown, the other
// mode's hidden.
BOOL acct_ShowModeFields(HWND window, LONG mode);
// acct_GetLengthLimits: options 1 and 2 of the field's setting. Returns 1,
// or 0 with the fallback 0 and the field limit.
BOOL acct_GetLengthLimits(AcctDialogRecord* record, const AcctField* field, LONG* minimum, LONG* maximum);
// acct_UpdateOkButton: OK (and in the second mode the code's label and
// text) enabled when the mode's first text is not empty.
BOOL acct_UpdateOkButton(AcctDialogRecord* record, HWND window, int control);
// acct_ShowLengthMessage: the field's message box. Returns its answer.
int acct_ShowLengthMessage(AcctDialogRecord* record, HWND window, const AcctField* field);
// acct_StoreEditText: checks the field's current text and stores it. A
// refused text gives the message, the focus back and the stored text shown
// again. Returns 1 when stored (or nothing was typed), 0 when refused.
BOOL acct_StoreEditText(AcctDialogRecord* record, HWND window, const AcctField* field);
// acct_CheckEditText: keeps a typed text as pending; one over the maximum
// or the field limit puts the previous text back. Returns 1 when kept.
BOOL acct_CheckEditText(AcctDialogRecord* record, HWND window, const AcctField* field);
// acct_OnEditNotify: EN_KILLFOCUS and EN_CHANGE of the texts.
BOOL acct_OnEditNotify(AcctDialogRecord* record, HWND window, int control, UINT code);
// acct_ShowHelp: help of the printer's help file (".chm" through the HTML
// Help viewer, ".hlp" through WinHelp). Returns 1 when asked for.
BOOL acct_ShowHelp(AcctDialogRecord* record, HWND window, UINT command, ULONG_PTR data);
