// The window table: headless window records in the handle table
// (PLAT_HK_WINDOW). A window has a parent (the desktop for a top-level
// window), an owner (top-level windows only), an instance, a class name, a
// style, its user data and the extra bytes of its class.
//
// Windows are made by plat_CreateTestWindow for now; the window system
// (procedures, messages, dialogs, controls) grows from these records. Every
// window gets the extra bytes of a dialog, so the DWLP_* slots work on all
// of them. The desktop is GetDesktopWindow's handle: IsWindow knows it, it
// is every top-level window's parent, and it cannot be destroyed.
#pragma once

#include "platform/handles.h"
#include "platform/wintypes.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window slots of GetWindowLongPtrW and SetWindowLongPtrW.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// Dialog slots, offsets into the dialog's extra bytes.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))

// Extra bytes of a dialog window.
#if UINTPTR_MAX > 0xFFFFFFFFu
#define DLGWINDOWEXTRA 48
#else
#define DLGWINDOWEXTRA 30
#endif

// GetAncestor flags.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// Styles the table sets itself.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L

#define ERROR_INVALID_INDEX 1413L

// plat_CreateTestWindow: a window record. parent null or the desktop: a
// top-level window, WS_POPUP when owner is given (owned by owner's root
// window, as the real system owns by top-level windows), WS_OVERLAPPED
// otherwise; another parent: a child (WS_CHILD) without owner. className
// null: empty. Returns the window, or null with ERROR_INVALID_WINDOW_HANDLE
// for a parent or owner that is not a window.
PLATAPI HWND plat_CreateTestWindow(HWND parent, HWND owner, HINSTANCE instance, LPCWSTR className);

// plat_WindowClassName: the class name of window (valid while it lives);
// null for anything that is not a window of the table.
PLATAPI LPCWSTR plat_WindowClassName(HWND window);

// plat_WindowCount: live windows of the table (the desktop not counted).
PLATAPI DWORD plat_WindowCount(void);

// DestroyWindow: destroys window after its children and owned windows.
// Returns TRUE; FALSE with ERROR_INVALID_WINDOW_HANDLE for anything that is
// not a window, ERROR_ACCESS_DENIED for the desktop.
PLATAPI BOOL DestroyWindow(HWND window);

// GetActiveWindow: the calling thread's active window. A print process has
// no window of its own that is active: null.
PLATAPI HWND GetActiveWindow(void);

// IsWindow: TRUE for a live window (or the desktop), FALSE otherwise.
PLATAPI BOOL IsWindow(HWND window);

// GetParent: a child's parent, a WS_POPUP window's owner, else null. Null
// with ERROR_INVALID_WINDOW_HANDLE for anything that is not a window.
PLATAPI HWND GetParent(HWND window);

// GetAncestor: GA_PARENT the parent (the desktop for top-level windows);
// GA_ROOT the top-level window of the parent chain; GA_ROOTOWNER that root,
// then GetParent's chain from it. Null for the desktop, an unknown flag or
// anything that is not a window.
PLATAPI HWND GetAncestor(HWND window, UINT flags);

// GetWindowLongPtrW: a slot of window: GWLP_WNDPROC, GWLP_HINSTANCE,
// GWLP_ID, GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA, GWLP_HWNDPARENT (a
// child's parent, a top-level window's owner), or an offset into the extra
// bytes (DWLP_*); the desktop answers 0 for the named slots. 0 with ERROR_INVALID_WINDOW_HANDLE for
// anything that is not a window, ERROR_INVALID_INDEX for another index or
// an offset past the extra bytes.
PLATAPI LONG_PTR GetWindowLongPtrW(HWND window, int index);

// SetWindowLongPtrW: sets a slot (as above; GWLP_HWNDPARENT is not set
// here) and returns its previous value. On success the last error is left
// as it was; 0 with the errors above on failure.
PLATAPI LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
