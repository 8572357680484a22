// The input driver for tests: a person's clicks, keys and choices played
// on the calling thread's windows, each followed by a pump of the thread's
// messages, and readers of every control's state.
//
// A click first moves the focus to a control that takes it (buttons other
// than group boxes, edits, lists, combos, trackbars, trees, tabs); the
// click is dropped, as a real button that loses its capture drops it,
// when moving the focus opened a modal or the focus did not arrive. Keys
// and characters go to the focus window through the queue, so that the
// dialog manager (IsDialogMessageW) sees them. Disabled and hidden
// windows take no input (FALSE).
#pragma once

#include "platform/user.h"

// plat_Pump: handles every message the thread has now (sent, posted, paint,
// due timers), a message of a dialog through IsDialogMessageW of its
// outermost dialog; stops early when the modal innermost at the call ends;
// at most 100,000 messages. Returns how many were handled.
PLATAPI DWORD plat_Pump(void);

// plat_PaintTree: window and all its descendants painted now.
PLATAPI BOOL plat_PaintTree(HWND window);

// plat_Click / plat_ClickAt / plat_DoubleClick: the left button at the
// control's centre (or client point x, y). FALSE when the click was dropped
// or the window takes no input.
PLATAPI BOOL plat_Click(HWND control);
PLATAPI BOOL plat_ClickAt(HWND window, int x, int y);
PLATAPI BOOL plat_DoubleClick(HWND control);

// plat_RightClick: WM_CONTEXTMENU to the control (its window in wParam, the
// centre in screen coordinates in lParam; a child passes it to its parent).
PLATAPI BOOL plat_RightClick(HWND control);

// plat_Help: F1 on control (null: the focus): WM_HELP with a HELPINFO of
// the control (its id, help id and centre).
PLATAPI BOOL plat_Help(HWND control);

// plat_Drag: the left button down at (fromX, fromY), moved in steps, up at
// (toX, toY) (client coordinates of window).
PLATAPI BOOL plat_Drag(HWND window, int fromX, int fromY, int toX, int toY);

// plat_Type: one WM_CHAR per character to the focus window.
PLATAPI BOOL plat_Type(LPCWSTR text);

// plat_Key: key pressed and let go at the focus window (WM_KEYDOWN,
// WM_CHAR where it makes one, WM_KEYUP), the modifiers held around it.
#define PLAT_KEY_SHIFT 0x1
#define PLAT_KEY_CONTROL 0x2
#define PLAT_KEY_ALT 0x4
PLATAPI BOOL plat_Key(UINT key, UINT modifiers);

// plat_SetText: the control takes the focus, its text is selected and
// replaced as one paste (an edit: one EN_UPDATE and EN_CHANGE).
PLATAPI BOOL plat_SetText(HWND control, LPCWSTR text);

// plat_ChooseIndex: a person's choice of row index of a list box (a click
// on it, doubleClick: and a double click), a combo box (the list opens,
// the row is chosen, the list closes) or a tab control. FALSE for a row
// that is not there or a control that takes no input.
PLATAPI BOOL plat_ChooseIndex(HWND control, int index, BOOL doubleClick);
// plat_ChooseText: the same for the first row whose text equals text
// (case-insensitive).
PLATAPI BOOL plat_ChooseText(HWND control, LPCWSTR text);
// plat_DismissCombo: a combo's list opened and dismissed.
PLATAPI BOOL plat_DismissCombo(HWND combo);

// plat_Spin: an up-down's arrows clicked steps times (positive: up).
PLATAPI BOOL plat_Spin(HWND updown, int steps);
// plat_Scroll: a scroll bar control's action code (SB_*; position for
// SB_THUMBTRACK and SB_THUMBPOSITION), then SB_ENDSCROLL.
PLATAPI BOOL plat_Scroll(HWND bar, int code, int position);
// plat_Track: a trackbar's thumb dragged to position.
PLATAPI BOOL plat_Track(HWND trackbar, int position);

// plat_ReadControl: the state of any control, as a person sees it.
typedef struct PlatControlState {
  WCHAR className[32];
  WCHAR text[256];  // the window text (a combo: the field; a list: the selected row)
  BOOL enabled;
  BOOL visible;
  BOOL focused;     // the focus is on it (or on a combo's edit part)
  int check;        // buttons: BST_*; others 0
  int selection;    // lists, combos, tabs: the current row or tab; -1 none
  int count;        // lists, combos, tabs, trees: rows, tabs or items
  int position;     // scroll bars, up-downs, trackbars
  int rangeMin;
  int rangeMax;
  BOOL dropped;     // a combo's list is open
  BOOL readOnly;    // an edit
  WCHAR passwordChar;
  DWORD limit;      // an edit's limit
} PlatControlState;
PLATAPI BOOL plat_ReadControl(HWND control, PlatControlState* state);
