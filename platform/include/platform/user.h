// The window system: headless windows in the handle table (PLAT_HK_WINDOW)
// with classes and window procedures, messages and a queue per thread,
// timers, painting into window surfaces, focus and keys, and the facts of
// the desktop (metrics, system colours).
//
// Nothing is shown on a screen. A window has a rectangle (a top-level
// window's in screen coordinates, a child's in its parent's client
// coordinates) and no non-client area: its client rectangle is the whole
// window. Every top-level window has a backing surface of 32 bits per pixel
// that the device contexts of it and of its children draw into
// (plat_WindowSurface reads it).
//
// Threads: a window belongs to the thread that made it. A message sent to a
// window of another thread waits until that thread handles it inside
// GetMessageW, PeekMessageW, a modal loop or a send of its own; a send to a
// window whose thread has ended answers 0. When a thread ends its windows
// are destroyed without messages.
//
// Every window gets the extra bytes of a dialog, so the DWLP_* slots work on
// all of them. The desktop is GetDesktopWindow's handle: IsWindow knows it,
// it is every top-level window's parent, and it cannot be destroyed.
#pragma once

#include "platform/gdi-dc.h"
#include "platform/gdi-types.h"
#include "platform/handles.h"
#include "platform/wintypes.h"

struct HMENU__;
typedef HMENU__* HMENU;

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD ticks);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM data);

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

#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
#define GWL_WNDPROC GWLP_WNDPROC

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

// Extended window styles.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_MESSAGE ((HWND)(intptr_t)-3)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define HWND_BROADCAST ((HWND)0xffff)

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

// plat_SetWindowJournal: while on (default: DRV_WINDOW_JOURNAL=1 in the
// environment, so a program a test starts can be followed), every
// top-level window that is created, shown, hidden or destroyed appends one
// line to <root>/log/windows.log:
//   <event> pid=<process> template=<id> language=<id> class="<class>" caption="<caption>"
// event is created, shown, hidden or destroyed; template and language are
// those of a dialog made from a template resource (0 otherwise); a quote,
// a backslash and line ends in the quotes are written \", \\, \n and \r.
// A machine reset lets the environment decide again.
PLATAPI void plat_SetWindowJournal(BOOL on);

// DestroyWindow: destroys window after its children and owned windows.
// Returns TRUE; FALSE with ERROR_INVALID_WINDOW_HANDLE for anything that is
// not a window, ERROR_ACCESS_DENIED for the desktop.
PLATAPI BOOL DestroyWindow(HWND window);

// GetDesktopWindow: the desktop, every top-level window's parent.
PLATAPI HWND GetDesktopWindow(void);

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

// ---------------------------------------------------------------------------
// Records.

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;  // at most DLGWINDOWEXTRA are used (every window has them)
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a brush, or a system colour index + 1
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *LPWNDCLASSW;

typedef struct tagWNDCLASSEXW {
  UINT cbSize;  // sizeof(WNDCLASSEXW)
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when WM_ERASEBKGND answered 0 (the background is still to erase)
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagHELPINFO {
  UINT cbSize;  // sizeof(HELPINFO)
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

#define HELPINFO_WINDOW 0x0001

typedef struct tagNONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  int iPaddedBorderWidth;
} NONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;

static_assert(sizeof(NONCLIENTMETRICSW) == 504);

// ---------------------------------------------------------------------------
// Messages.

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGE 0x0051
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_GETDLGCODE 0x0087
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
// WM_NCHITTEST answers.
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTHSCROLL 6
#define HTVSCROLL 7
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_PRINTCLIENT 0x0318
#define WM_THEMECHANGED 0x031A
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE.
#define SIZE_RESTORED 0

// Mouse-message key flags.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_SYSCOMMAND.
#define SC_CLOSE 0xF060

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// PeekMessageW.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ShowWindow.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

// GetWindow.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// ChildWindowFromPointEx.
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_APPS 0x5D

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CMONITORS 80

// System colours (GetSysColor, GetSysColorBrush, COLOR_x + 1 as a class brush).
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// SystemParametersInfoW.
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWORKAREA 0x0030
#define SPI_GETICONTITLELOGFONT 0x001F

// MessageBeep.
#define MB_OK_BEEP 0x00000000u
#define MB_SIMPLEBEEP 0xFFFFFFFFu

// ---------------------------------------------------------------------------
// Classes and windows.

// RegisterClassW / RegisterClassExW: a class of this process (names are
// case-insensitive; the built-in classes "Button", "Static", "Edit",
// "ListBox", "ComboBox", "ScrollBar", "#32770" and the common controls are
// always there). hbrBackground is a brush or COLOR_x + 1. Returns the class
// atom; 0 with ERROR_CLASS_ALREADY_EXISTS for a name taken by this instance
// (or a built-in class), ERROR_INVALID_PARAMETER for a null record, name or
// procedure or a wrong cbSize.
PLATAPI ATOM RegisterClassW(const WNDCLASSW* wndClass);
PLATAPI ATOM RegisterClassExW(const WNDCLASSEXW* wndClass);

// UnregisterClassW: removes a class of RegisterClassW. FALSE with
// ERROR_CLASS_DOES_NOT_EXIST for an unknown or built-in class,
// ERROR_CLASS_HAS_WINDOWS while windows of it live.
PLATAPI BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// GetClassInfoExW: the record of a class (registered or built in). FALSE
// with ERROR_CLASS_DOES_NOT_EXIST for an unknown name or a null record.
PLATAPI BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW out);

// GetClassNameW: copies the window's class name (cut to count - 1
// characters). Returns the characters copied, 0 for a non-window.
PLATAPI int GetClassNameW(HWND window, LPWSTR buffer, int count);

// CreateWindowExW: a window of class className (a name or a class atom)
// that belongs to the calling thread. WS_CHILD: a child of parent (needed);
// otherwise a top-level window, owned by the root window of parent when
// parent is a window other than the desktop (as the real system takes the
// parent argument of a top-level window for its owner). menu is a child's
// id. CW_USEDEFAULT in x places a top-level window at (0, 0), in width
// gives 640 × 480. WM_NCCREATE (FALSE stops the creation) and WM_CREATE
// (-1 stops it) are sent, then WM_SIZE and WM_MOVE; a WS_VISIBLE window is
// shown. Returns the window, or null with ERROR_CANNOT_FIND_WND_CLASS,
// ERROR_INVALID_WINDOW_HANDLE (bad parent), ERROR_INVALID_PARAMETER
// (WS_CHILD without parent) or ERROR_CANCELLED (refused by the window).
PLATAPI HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                             int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// DefWindowProcW: the default handling of every message: WM_SETTEXT,
// WM_GETTEXT, WM_GETTEXTLENGTH, WM_ERASEBKGND (the class brush), WM_PAINT
// (an empty paint), WM_CLOSE (DestroyWindow), WM_SETREDRAW, WM_GETFONT
// (null), WM_NCCREATE (TRUE); WM_CONTEXTMENU and WM_HELP go on to the parent
// of a child. 0 for everything else.
PLATAPI LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// CallWindowProcW: calls procedure (a window procedure, as stored in
// GWLP_WNDPROC). 0 for a null procedure.
PLATAPI LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window text. SetWindowTextW sends WM_SETTEXT (null: empty); GetWindowTextW
// sends WM_GETTEXT (count characters with the NUL; returns the length
// copied); GetWindowTextLengthW sends WM_GETTEXTLENGTH. 0 / FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a non-window.
PLATAPI BOOL SetWindowTextW(HWND window, LPCWSTR text);
PLATAPI BOOL SetWindowTextA(HWND window, LPCSTR text);
PLATAPI int GetWindowTextW(HWND window, LPWSTR buffer, int count);
PLATAPI int GetWindowTextA(HWND window, LPSTR buffer, int count);
PLATAPI int GetWindowTextLengthW(HWND window);

// GetWindowLongW / SetWindowLongW: the 32-bit forms of the slots.
PLATAPI LONG GetWindowLongW(HWND window, int index);
PLATAPI LONG SetWindowLongW(HWND window, int index, LONG value);

// Geometry. GetWindowRect: screen coordinates; GetClientRect: (0, 0, width,
// height). MapWindowPoints maps between client coordinates of two windows
// (null: the screen) and returns the x offset in the low word and the y
// offset in the high word. FALSE / 0 for non-windows.
PLATAPI BOOL GetWindowRect(HWND window, LPRECT rect);
PLATAPI BOOL GetClientRect(HWND window, LPRECT rect);
PLATAPI int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
PLATAPI BOOL ClientToScreen(HWND window, LPPOINT point);
PLATAPI BOOL ScreenToClient(HWND window, LPPOINT point);

// SetWindowPos / MoveWindow: moves, sizes, orders, shows or hides (SWP_*).
// x, y are in the parent's client coordinates (the screen for top-level
// windows). A change of size resizes a top-level window's surface and
// sends WM_SIZE; a move sends WM_MOVE. Both invalidate the window unless
// SWP_NOREDRAW. FALSE for a non-window.
PLATAPI BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
PLATAPI BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// ShowWindow: SW_HIDE hides, the SW_SHOW* forms show (WM_SHOWWINDOW sent on
// a change; showing a top-level window activates it unless a NOACTIVATE or
// NA form is given). Returns whether it was visible before.
PLATAPI BOOL ShowWindow(HWND window, int command);

// IsWindowVisible: the window and all its parents have WS_VISIBLE.
PLATAPI BOOL IsWindowVisible(HWND window);

// EnableWindow: sets or clears WS_DISABLED (WM_ENABLE sent on a change;
// disabling the focus window moves the focus to null). Returns TRUE when the
// window was disabled before.
PLATAPI BOOL EnableWindow(HWND window, BOOL enable);
PLATAPI BOOL IsWindowEnabled(HWND window);

// GetWindowThreadProcessId: the thread that made the window (and its
// process's id in *processId; a window of another process answers its
// own). 0 for a non-window.
PLATAPI DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Tree walks. Children are kept in creation order, which is also their
// z-order from the top and the dialog's tab order.
PLATAPI HWND GetWindow(HWND window, UINT relation);
PLATAPI HWND GetTopWindow(HWND window);
PLATAPI BOOL IsChild(HWND parent, HWND window);
PLATAPI HWND GetDlgItem(HWND dialog, int id);
PLATAPI int GetDlgCtrlID(HWND window);
PLATAPI HWND SetParent(HWND window, HWND parent);

// EnumChildWindows: calls proc for every descendant of parent, depth first
// in creation order, until it answers FALSE. parent null: the top-level
// windows. Returns the last answer (TRUE when there was none).
PLATAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data);
PLATAPI BOOL EnumWindows(WNDENUMPROC proc, LPARAM data);
PLATAPI BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM data);

// FindWindowW: the first top-level window with the class (null: any) and
// the text (null: any), both case-insensitive: one of this process first,
// else one of another process of the logon session (a class given as an
// atom is looked for here only); null when none. A window of another
// process answers IsWindow, GetWindowThreadProcessId and PostMessageW;
// other calls see no window in it.
PLATAPI HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
PLATAPI HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName);

// ChildWindowFromPointEx: the first child of parent (z-order) whose
// rectangle holds point (parent's client coordinates), skipping hidden
// (CWP_SKIPINVISIBLE), disabled (CWP_SKIPDISABLED) and WS_EX_TRANSPARENT
// (CWP_SKIPTRANSPARENT) children; parent itself when none does and the point
// is inside it, else null.
PLATAPI HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
PLATAPI HWND ChildWindowFromPoint(HWND parent, POINT point);
PLATAPI HWND WindowFromPoint(POINT point);

// ---------------------------------------------------------------------------
// Messages and queues.

// SendMessageW / SendMessageA: calls the window's procedure and returns its
// answer; for a window of another thread the call waits until that thread
// has handled it (handling sends to this thread meanwhile). 0 for a
// non-window or a window whose thread has ended. The A form converts the
// text of WM_SETTEXT, WM_GETTEXT and the list and combo string messages.
PLATAPI LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PLATAPI LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// PostMessageW / PostMessageA: queues a message for the window's thread
// (null window: the calling thread). To a window of another process the
// four values travel to that process, whose window thread gets the message
// in order with its own. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a non-window, ERROR_INVALID_THREAD_ID when
// its thread has ended.
PLATAPI BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PLATAPI BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PLATAPI BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// PostQuitMessage: WM_QUIT with exitCode comes once every posted message is
// taken.
PLATAPI void PostQuitMessage(int exitCode);

// GetMessageW: waits for the next message of the calling thread (window
// null: any of its windows and thread messages; min and max 0: any),
// handling sent messages meanwhile. Order: posted messages, WM_QUIT,
// WM_PAINT for a window that needs painting (parents first), WM_TIMER of a
// timer whose period has passed by GetTickCount. Returns FALSE for WM_QUIT,
// else TRUE.
PLATAPI BOOL GetMessageW(LPMSG msg, HWND window, UINT min, UINT max);

// PeekMessageW: GetMessageW without waiting; FALSE when there is nothing.
// PM_REMOVE takes the message (WM_PAINT stays until the window is painted).
PLATAPI BOOL PeekMessageW(LPMSG msg, HWND window, UINT min, UINT max, UINT flags);

// WaitMessage: waits until the calling thread has a message.
PLATAPI BOOL WaitMessage(void);

// TranslateMessage: for WM_KEYDOWN of a character key (letters, digits,
// space, Enter, Esc, Back, Tab) posts the WM_CHAR (lower case letters unless
// Shift is down). TRUE when a character was posted.
PLATAPI BOOL TranslateMessage(const MSG* msg);

// DispatchMessageW: calls the procedure of msg's window (a WM_TIMER with a
// timer procedure calls that). Returns its answer; 0 for a thread message.
PLATAPI LRESULT DispatchMessageW(const MSG* msg);

// GetMessageTime / GetMessagePos: of the last message taken.
PLATAPI LONG GetMessageTime(void);
PLATAPI DWORD GetMessagePos(void);

// InSendMessage: whether the current message came from another thread's send.
PLATAPI BOOL InSendMessage(void);

// ---------------------------------------------------------------------------
// Timers.

// SetTimer: starts (or restarts) timer id of window; WM_TIMER comes when
// the queue is empty and GetTickCount has passed the period since the start
// or the last WM_TIMER. window null: a thread timer with a new id. Returns
// the id, 0 for a non-window.
PLATAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
// KillTimer: stops a timer. FALSE when there is none.
PLATAPI BOOL KillTimer(HWND window, UINT_PTR id);

// ---------------------------------------------------------------------------
// Painting.

// InvalidateRect: adds rect (client coordinates; null: the whole window) to
// the window's update area, and to its children's unless it has
// WS_CLIPCHILDREN; erase asks for WM_ERASEBKGND at the next BeginPaint.
// Ignored while WM_SETREDRAW has turned painting off. FALSE for a non-window.
PLATAPI BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
PLATAPI BOOL ValidateRect(HWND window, LPCRECT rect);
PLATAPI BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// UpdateWindow: paints the window and its children now when they need it.
PLATAPI BOOL UpdateWindow(HWND window);

// RedrawWindow: RDW_INVALIDATE / RDW_VALIDATE / RDW_ERASE on the rectangle
// (update region not kept, null: the whole window), RDW_ALLCHILDREN /
// RDW_NOCHILDREN, RDW_UPDATENOW / RDW_ERASENOW.
PLATAPI BOOL RedrawWindow(HWND window, LPCRECT rect, HRGN region, UINT flags);

// BeginPaint: a device context clipped to the update area, after
// WM_ERASEBKGND when erasing was asked; the window counts as painted.
// EndPaint releases the context. Null / FALSE for a non-window.
PLATAPI HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
PLATAPI BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// ---------------------------------------------------------------------------
// Focus, activation, capture and keys.

// SetFocus: moves the focus of the calling thread to window (null: none),
// then sends WM_KILLFOCUS to the window that had it and, when the focus is
// still there, WM_SETFOCUS to the new one; the new window's top-level window
// becomes active. A disabled window or one of another thread keeps the focus
// where it is (null answer). Returns the window that had the focus.
PLATAPI HWND SetFocus(HWND window);
PLATAPI HWND GetFocus(void);

// SetActiveWindow: makes a top-level window of this thread active
// (WM_ACTIVATE to both). Returns the window active before.
PLATAPI HWND SetActiveWindow(HWND window);
PLATAPI HWND GetForegroundWindow(void);
PLATAPI BOOL SetForegroundWindow(HWND window);

// SetCapture / ReleaseCapture / GetCapture: the window that gets the mouse.
// A modal loop that starts takes the capture away.
PLATAPI HWND SetCapture(HWND window);
PLATAPI BOOL ReleaseCapture(void);
PLATAPI HWND GetCapture(void);

// GetKeyState: bit 15 set while the key is down (keys count as down when a
// WM_KEYDOWN for them has been taken from the queue and no WM_KEYUP yet).
PLATAPI SHORT GetKeyState(int key);
PLATAPI SHORT GetAsyncKeyState(int key);

// ---------------------------------------------------------------------------
// The desktop's facts.

// GetSystemMetrics: the documented table below (icons 32 × 32, small icons
// 16, scroll bars 17, screen as plat_SetDisplay sets it); 0 for another index.
PLATAPI int GetSystemMetrics(int index);

// GetSysColor: the system colour table (classic colours, documented in
// window-desktop.cpp); 0 for another index. GetSysColorBrush: one stock
// solid brush per colour (DeleteObject leaves it); null for another index.
PLATAPI DWORD GetSysColor(int index);
PLATAPI HBRUSH GetSysColorBrush(int index);

// SystemParametersInfoW: SPI_GETNONCLIENTMETRICS (fonts "MS Shell Dlg",
// height 11 at the screen's resolution of 96 dots per inch, scaled with it;
// cbSize must be sizeof(NONCLIENTMETRICSW)), SPI_GETWORKAREA (the screen),
// SPI_GETICONTITLELOGFONT. FALSE with ERROR_INVALID_PARAMETER otherwise.
PLATAPI BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);

// MessageBeep: records the beep (plat_BeepCount). Returns TRUE.
PLATAPI BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Rectangles and points.

PLATAPI BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
PLATAPI BOOL SetRectEmpty(LPRECT rect);
PLATAPI BOOL CopyRect(LPRECT target, const RECT* source);
PLATAPI BOOL IsRectEmpty(const RECT* rect);  // TRUE for null or no area
PLATAPI BOOL EqualRect(const RECT* a, const RECT* b);
// IntersectRect / UnionRect: FALSE (and an empty target) when the result is empty.
PLATAPI BOOL IntersectRect(LPRECT target, const RECT* a, const RECT* b);
PLATAPI BOOL UnionRect(LPRECT target, const RECT* a, const RECT* b);
PLATAPI BOOL SubtractRect(LPRECT target, const RECT* a, const RECT* b);
PLATAPI BOOL OffsetRect(LPRECT rect, int dx, int dy);
PLATAPI BOOL InflateRect(LPRECT rect, int dx, int dy);
PLATAPI BOOL PtInRect(const RECT* rect, POINT point);  // right and bottom excluded

// ---------------------------------------------------------------------------
// For tests.

// plat_BeepCount / plat_BeepGet: beeps since the last reset (or clear) and
// the type of beep index; plat_BeepClear forgets them.
PLATAPI DWORD plat_BeepCount(void);
PLATAPI UINT plat_BeepGet(DWORD index);
PLATAPI void plat_BeepClear(void);

// plat_WindowThreadAlive: whether the thread that made window still runs.
PLATAPI BOOL plat_WindowThreadAlive(HWND window);

typedef struct PlatSurfaceInfo {
  DWORD width;   // of the top-level window's surface
  DWORD height;
  LONG rowBytes;  // rows top first, blue, green, red and an unused byte per pixel
  const BYTE* bits;  // valid until the window is resized or destroyed
  RECT window;   // the window's rectangle within the surface
} PlatSurfaceInfo;

// plat_WindowSurface: the surface that window's device contexts draw into
// (its top-level window's). FALSE for a non-window or a null info.
PLATAPI BOOL plat_WindowSurface(HWND window, PlatSurfaceInfo* info);

// plat_WindowNeedsPaint: whether window (or, with children TRUE, one of its
// descendants) waits for WM_PAINT.
PLATAPI BOOL plat_WindowNeedsPaint(HWND window, BOOL children);
