// The dialog manager: dialogs from templates (the resource container's
// dialog template, as LockResource gives its bytes; resources.h and the
// container's format document it), modal loops, the dialog procedure's
// result rule, keyboard navigation, the dialog-item helpers, and message
// boxes.
//
// A dialog is a window of the built-in class "#32770" whose window
// procedure is DefDlgProcW; the dialog procedure sits in DWLP_DLGPROC.
// Creation: the dialog window (hidden), WM_SETFONT to the dialog procedure
// when the template has DS_SETFONT, each control in template order
// (WS_CHILD added; owner-drawn lists and combos send WM_MEASUREITEM while
// they are made, a combo for item -1 too) with WM_SETFONT, then
// WM_INITDIALOG (wParam the first tab stop; answering TRUE puts the focus
// there), then the dialog is shown when the template has WS_VISIBLE (a
// modal dialog always).
//
// Dialog units: the font of the dialog (DS_SETFONT: the template's face,
// points at the display's resolution and, in an extended template, weight,
// italic and character set; else SYSTEM_FONT) gives the base units: x is
// its advance, y its cell height (gdi-draw.h); a rectangle maps as
// x × base x / 4 and y × base y / 8. DS_CENTER centres the dialog on the
// screen; otherwise its position is relative to the owner's client area.
// DS_MODALFRAME adds WS_EX_DLGMODALFRAME, DS_SYSMODAL WS_EX_TOPMOST, DS_CONTROL
// makes a child dialog of the parent.
//
// Result rule (DefDlgProcW): when the dialog procedure answers non-zero,
// the message's result is DWLP_MSGRESULT, except for WM_INITDIALOG,
// WM_VKEYTOITEM, WM_CHARTOITEM, WM_COMPAREITEM, WM_QUERYDRAGICON and the
// WM_CTLCOLOR* messages, whose result is the procedure's answer; when it
// answers 0, the default handling gives the result (WM_CLOSE becomes
// WM_COMMAND IDCANCEL with the Cancel button as lParam, DM_GETDEFID answers
// the default button, WM_GETFONT the dialog's font).
#pragma once

#include "platform/kernel.h"
#include "platform/user-controls.h"
#include "platform/user.h"

typedef const void* LPCDLGTEMPLATEW;

// Dialog styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028

// The class name of dialogs.
#define WC_DIALOG MAKEINTRESOURCEW(0x8002)

// CreateDialogParamW / CreateDialogIndirectParamW: a modeless dialog from
// the template id of instance (the lookup without a language) or from
// template bytes. owner: its owner (a DS_CONTROL dialog: its parent).
// Returns the dialog, or null: ERROR_RESOURCE_NAME_NOT_FOUND for a missing
// template, ERROR_INVALID_DATA for a damaged one, ERROR_CANNOT_FIND_WND_CLASS
// for a control of an unknown class (the dialog is not made).
PLATAPI HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
PLATAPI HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templateBytes, HWND owner, DLGPROC proc,
                                        LPARAM param);

// DialogBoxParamW / DialogBoxIndirectParamW: a modal dialog: the owner is
// disabled, the dialog runs its loop (sent messages, IsDialogMessageW,
// paints and timers) until EndDialog, which takes effect after the current
// handler returns; the dialog is destroyed and the owner enabled again.
// Returns the value of EndDialog; -1 when the dialog cannot be made
// (ERROR_RESOURCE_NAME_NOT_FOUND for a missing template). Under a test
// script (testing.h) an idle loop takes the script's next step.
PLATAPI INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
PLATAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templateBytes, HWND owner, DLGPROC proc,
                                        LPARAM param);

// EndDialog: ends a modal dialog's loop with result (a modeless dialog is
// hidden). FALSE for a window that is no dialog.
PLATAPI BOOL EndDialog(HWND dialog, INT_PTR result);

// DefDlgProcW: the window procedure of dialogs (the result rule above).
PLATAPI LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// IsDialogMessageW: handles msg when it is for dialog or one of its
// controls: Tab and Shift+Tab move over WS_TABSTOP controls, the arrow keys
// inside a WS_GROUP group (checking an automatic radio button they reach),
// Enter clicks the default button (DM_GETDEFID, else IDOK), Esc sends
// WM_COMMAND IDCANCEL; a control that asks for keys (WM_GETDLGCODE) gets
// them. Everything else is dispatched. FALSE when the message is for
// another window (not handled).
PLATAPI BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

// MapDialogRect: dialog units to pixels by the dialog's base units.
// GetDialogBaseUnits: the base units of SYSTEM_FONT (x low word, y high word).
PLATAPI BOOL MapDialogRect(HWND dialog, LPRECT rect);
PLATAPI LONG GetDialogBaseUnits(void);

// GetNextDlgTabItem / GetNextDlgGroupItem: the next (previous) visible,
// enabled WS_TABSTOP control after control (null: from the start), or
// within control's group; wraps around. Null when there is none.
PLATAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
PLATAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// The dialog-item helpers: the same calls on the control with the id.
PLATAPI LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
PLATAPI LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
PLATAPI BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
PLATAPI BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
PLATAPI UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count);
PLATAPI UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int count);
// SetDlgItemInt: the decimal text of value (signed when asked).
PLATAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// GetDlgItemInt: the number the control's text holds (spaces around it
// allowed, a sign only when signed); *translated FALSE and 0 otherwise.
PLATAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
PLATAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check);
PLATAPI UINT IsDlgButtonChecked(HWND dialog, int id);
// CheckRadioButton: checks check and clears the other buttons first..last.
PLATAPI BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Help ids: the help id of a window (from an extended template or set here).
PLATAPI BOOL SetWindowContextHelpId(HWND window, DWORD helpId);
PLATAPI DWORD GetWindowContextHelpId(HWND window);

// ---------------------------------------------------------------------------
// Message boxes.

// The message-box styles and answers (MB_*, ID*) are kernel.h's.

// MessageBoxW / MessageBoxA: a modal message box (no window of its own
// here). Each is recorded (plat_ModalRecord*, testing.h; plat_MessageBox*
// below) with its owner, caption, text and style. On a thread with a test
// script the script's next step answers it (an unexpected box is an error
// answered IDCANCEL); without one the next answer of plat_MessageBoxScript,
// else the first button of its style (as a person who presses Enter).
// Null text or caption are recorded as empty.
PLATAPI int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
PLATAPI int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// plat_MessageBoxScript: the answers the next message boxes give on threads
// without a test script, in order (replaces any earlier one; null or 0:
// none).
PLATAPI void plat_MessageBoxScript(const int* answers, int count);
// plat_MessageBoxAnswerer: on threads without a test script, a message box
// without an answer of plat_MessageBoxScript takes the answer answerer
// gives from its caption, text and style (0: its first button). Null: none.
typedef int(CALLBACK* PlatMessageBoxAnswerer)(LPCWSTR caption, LPCWSTR text, UINT style, void* data);
PLATAPI void plat_MessageBoxAnswerer(PlatMessageBoxAnswerer answerer, void* data);
// plat_MessageBoxCount: message boxes shown since the last clear.
PLATAPI int plat_MessageBoxCount(void);
// plat_MessageBoxGet: caption and text (NUL-terminated, truncated to their
// sizes in characters; null: skipped) and style of the message box at
// index. Returns FALSE for an index out of range.
PLATAPI BOOL plat_MessageBoxGet(int index, WCHAR* caption, DWORD captionChars, WCHAR* text, DWORD textChars,
                                UINT* style);
// plat_MessageBoxClear: forgets the recorded message boxes and the answers
// (plat_ResetMachineFacts does too).
PLATAPI void plat_MessageBoxClear(void);
