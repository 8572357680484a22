// The control types: the table that binds each control type to its default
// handler, the helpers every type shares (showing a control by its display
// state, extending a refresh list, row heights), and the parameter records
// of edit fields and push buttons.
#pragma once

#include "sheet.h"

// Control types of a ControlRecord (the low 16 bits of its type).
constexpr WORD CTL_NONE = 0;
constexpr WORD CTL_COMBOBOX = 1;
constexpr WORD CTL_LISTBOX = 2;
constexpr WORD CTL_OWN = 3;  // used only with an own handler
constexpr WORD CTL_EDIT = 4;
constexpr WORD CTL_RADIO = 5;
constexpr WORD CTL_PUSHBUTTON = 6;
constexpr WORD CTL_CHECKBOX = 7;
constexpr WORD CTL_SCROLLBAR = 8;
constexpr WORD CTL_SPIN = 9;
constexpr WORD CTL_STATIC = 10;
constexpr WORD CTL_FILENAME = 11;
constexpr WORD CTL_SLIDER = 12;
constexpr WORD CTL_PICTURE = 13;
constexpr WORD CTL_DEFAULT = 14;

// One row of the ControlTypeTable; a row with a null handler ends it.
struct ControlTypeRow {
  DWORD64 type;
  ControlHandler handler;
};

extern const ControlTypeRow ControlTypeTable[];

// ctl_GetTypeHandler: the default handler of the first row whose type equals
// the low 16 bits of type, or null.
ControlHandler ctl_GetTypeHandler(DWORD64 type);

// ctl_ShowControl: states 1 and 15 shown and disabled; 6 disabled and
// hidden; others shown and enabled. 1, 0 for no window.
BOOL ctl_ShowControl(HWND window, SHORT state);
// ctl_ShowEditControl: for edit fields; 1 shown, writable, disabled; 6
// writable, disabled, hidden; others shown, enabled, read-only exactly for
// 14. 1, 0 for no window.
BOOL ctl_ShowEditControl(HWND window, LONG controlId, SHORT state);
// ctl_ShowControlById: the display state of the control's current setting,
// given out and applied to its window. 1, 0 when it cannot be read.
BOOL ctl_ShowControlById(HWND page, const ControlRecord* record, SHORT* state);
// ctx_AppendRefreshIds: a new refresh list of the old entries, the n ids
// and a terminating 0; the old list is freed. 1, 0 without memory (the old
// list stays).
BOOL ctx_AppendRefreshIds(ControlContext* context, const WORD* ids, LONG n);
// ctl_GetListItemHeight: rows of an owner-drawn list of the control: 15
// pixels, 26 for a picture list, at 96 dots per inch scaled to LOGPIXELSY.
LONG ctl_GetListItemHeight(HWND window, LONG controlId);

// ctl_ChangeValue: a control's new value of the setting in value through
// ui_CheckValueChange, the outcome set with its refresh list when it is
// accepted; its answer.
LONG ctl_ChangeValue(ControlContext* context, const ControlRecord* record, const SettingValue* value,
                     const void* newValue);

// ctl_IsRefreshMessage: 1 for PSN_SETACTIVE (lParam its NMHDR) and
// WM_UI_REFRESH, the messages on which controls show their settings again.
BOOL ctl_IsRefreshMessage(UINT message, LPARAM lParam);

// img_IsPictureList: 1 for the ten lists that show option pictures.
BOOL img_IsPictureList(LONG controlId);

// ------------------------------------------------------ edit parameters

// EditParams flags.
constexpr WORD EDIT_NUMBER = 0x0001;
constexpr WORD EDIT_TEXT = 0x0002;
constexpr WORD EDIT_SIGNED = 0x0010;
constexpr WORD EDIT_FIXED_DECIMALS = 0x0040;
constexpr WORD EDIT_CUT_DECIMALS = 0x0200;  // texts: an empty text is taken
constexpr WORD EDIT_UNIT_LENGTH = 0x0400;   // texts: stored on every change
constexpr WORD EDIT_ROUND_HALF = 0x1000;
constexpr WORD EDIT_ENCODED = 0x2000;

// Allowed and excluded characters of a text field: four zero-terminated
// lists of string ids (single-byte ranges, double-byte ranges, excluded
// single-byte, excluded double-byte) and the range message.
struct EditCharRules {
  const LONG* singleRanges;
  const LONG* doubleRanges;
  const LONG* excludedSingle;
  const LONG* excludedDouble;
  LONG messageId;  // -3 none
};

struct NumberFormat {
  WORD decimals;
  LONG scaled;  // 1: ui_ConvertScaledValue between stored and shown
};

struct EditParams {
  WORD flags;
  DWORD maxLength;
  const EditCharRules* rules;   // null for numbers
  const NumberFormat* format;   // null for texts
  BYTE events;                  // validation events, bits 2-5
};

// ctl_GetShownFormat: the decimals and flags an edit field shows its value
// with for the DDMID in the unit (0 mm, 1 inch): the length settings of a
// unit field take the unit's decimals (268, 269, 324 with flag 0x0040 in
// inches only), everything else the field's own. Returns 1, 0 for null
// params (outs 0).
BOOL ctl_GetShownFormat(const EditParams* params, DDMID id, SHORT unit, WORD* decimals, WORD* flags);

// ------------------------------------------------------ button parameters

// Button action codes.
constexpr LONG CTL_ACTION_STORE_CLOSE = 1;
constexpr LONG CTL_ACTION_CANCEL = 2;
constexpr LONG CTL_ACTION_RESTORE = 3;
constexpr LONG CTL_ACTION_SUBDIALOG = 4;
constexpr LONG CTL_ACTION_SUBSHEET = 5;
constexpr LONG CTL_ACTION_HELP = 6;
constexpr LONG CTL_ACTION_OPEN_FILE = 8;
constexpr LONG CTL_ACTION_SAVE_FILE = 9;
constexpr LONG CTL_ACTION_SHELL = 10;

struct ButtonParams {
  LONG action;
  const void* target;  // SubDialogTarget, SubSheetTarget, FileDialogRecord or a LONG string id
};

// ctl_PushButton: the default handler of push buttons: shown by the
// constraint state of its setting, WM_COMMAND runs its action. 0.
LONG ctl_PushButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra);

// ------------------------------------------------ file dialogs (8 and 9)

// Check flags of a FileDialogRecord.
constexpr WORD FILE_CHECK_DIR_CHARS = 0x0001;
constexpr WORD FILE_CHECK_NAME_CHARS = 0x0002;
constexpr WORD FILE_CHECK_DIR_LENGTH = 0x0004;
constexpr WORD FILE_CHECK_NAME_LENGTH = 0x0008;
constexpr WORD FILE_CHECK_PATH_LENGTH = 0x0010;
constexpr WORD FILE_CUT_EXTENSION = 0x0020;

// Flags -1 of a FileDialogRecord stand for these.
constexpr DWORD FILE_DEFAULT_FLAGS = OFN_READONLY | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON;
static_assert(FILE_DEFAULT_FLAGS == 0x20805);

// The check callback: (context, full path, offset of the name, offset of
// the extension) -> non-zero to accept.
using FileCheckCallback = LONG (*)(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset);

// The character rules of a directory or name and the message of a refused
// character.
struct FileCharRules {
  const LONG* singleRanges;
  const LONG* doubleRanges;
  const LONG* excludedSingle;
  const LONG* excludedDouble;
  LONG messageId;
};

struct FileDialogRecord {
  LONG filterNameId;  // -3: no filter
  LONG filterPatternId;
  LONG filterIndex;
  LONG nameMax;  // multibyte lengths; 0 stores nothing
  LONG dirMax;
  LONG pathMax;
  LONG tooLongMessageId;
  LONG refusedMessageId;  // 0: refused silently
  DDMID initialNameId;
  LONG initialDirId;    // string id; -3: the driver-data item's default
  LONG initialDirItem;  // DDMID of that item, 0 none
  LONG titleId;         // -3 none
  LONG flags;           // OPENFILENAMEW flags; -1 FILE_DEFAULT_FLAGS
  LONG extensionId;     // -3 none
  FileCheckCallback check;
  DDMID dirId;
  DDMID nameId;
  DDMID pathId;
  WORD checkFlags;
  const FileCharRules* dirRules;
  const FileCharRules* nameRules;
  DDMID refreshIds[2];
};

constexpr int FILE_TEXT_CHARS = 261;
constexpr int FILE_SHORT_CHARS = 127;

// The texts and record of one file dialog.
struct FileDialogBuffer {
  WCHAR directory[FILE_TEXT_CHARS];
  WCHAR file[FILE_TEXT_CHARS];
  WCHAR title[FILE_SHORT_CHARS];
  WCHAR extension[FILE_SHORT_CHARS];
  WCHAR filter[FILE_SHORT_CHARS];
  WCHAR* expanded;  // allocated, or null
  OPENFILENAMEW dialog;
};

// ui_PrepareFileDialog: the buffer for the record of params (its target):
// the initial name and folder (the stored folder when it exists, else the
// expanded default), title, extension, filter and the OPENFILENAMEW. 1, 0
// on failure. ui_FreeFileDialog frees what it holds.
BOOL ui_PrepareFileDialog(HWND window, ControlContext* context, const ControlRecord* record,
                          const ButtonParams* params, FileDialogBuffer* buffer);
void ui_FreeFileDialog(FileDialogBuffer* buffer);
// ui_CheckFileDialogResult: the chosen path of buffer checked and stored
// (name, folder, path as wide texts): 0 stored, 1 refused (message shown),
// -1 failure.
LONG ui_CheckFileDialogResult(HWND window, ControlContext* context, const ControlRecord* record,
                              const ButtonParams* params, FileDialogBuffer* buffer);
// ui_ShowFileNameMessage: the message of the string id (448 with the
// record's limits); 1 when a box was shown.
BOOL ui_ShowFileNameMessage(ControlContext* context, const FileDialogRecord* file, HWND window, LONG stringId);

// ------------------------------------------------------------ helpers

// ctl_ShowButtonState: on PSN_SETACTIVE and WM_UI_REFRESH the constraint
// state of the control's current setting on its window (0); other
// messages 1.
LONG ctl_ShowButtonState(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
// The icon callback: (context, DDMID shown, control id, icon id out) -> 0
// to show the icon.
using IconCallback = LONG (*)(ControlContext* context, DDMID id, LONG controlId, LONG* iconId);
// ctl_UpdateIcon: on PSN_SETACTIVE and WM_UI_REFRESH the static shows the
// icon the callback names. 0; 1 for other messages.
LONG ctl_UpdateIcon(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    IconCallback callback);
