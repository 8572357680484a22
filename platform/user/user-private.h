// What the window system's files share: the window and class records, the
// lock that guards them, the per-thread queues, and the hooks the device
// contexts, the dialog manager and the controls use.
//
// Rule of the lock: records are read and changed with usr_Lock() held;
// window procedures are always called without it, so that a procedure may
// call back into any window function and a thread may wait for another.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "../kernel/kernel-private.h"
#include "platform/machine.h"
#include "platform/user.h"

struct UsrClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool builtIn = false;
  int windows = 0;  // live windows of the class
};

// Frees a control's own state when its window goes.
typedef void (*UsrStateFree)(void* state);

struct UsrWindow {
  HWND self = nullptr;
  HWND parent = nullptr;  // null for a top-level window: its parent is the desktop
  HWND owner = nullptr;   // top-level windows only
  HINSTANCE instance = nullptr;
  UsrClass* cls = nullptr;  // null for windows of plat_CreateTestWindow
  std::u16string className;
  LONG_PTR wndProc = 0;
  LONG_PTR id = 0;
  LONG style = 0;
  LONG exStyle = 0;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::u16string text;
  RECT rect{};  // in the parent's client coordinates (the screen for top-level windows)
  RECT frame{};  // the scroll bars' strips at each side, inside rect (window-scrollbars.cpp)
  DWORD thread = 0;
  std::vector<HWND> children;  // creation order: z-order from the top, tab order
  // Painting.
  bool needsPaint = false;
  bool needsErase = false;
  bool internalPaint = false;
  RECT update{};  // client coordinates, valid when needsPaint
  bool redraw = true;  // WM_SETREDRAW
  // The backing surface of a top-level window: 32 bits per pixel, top-down.
  std::vector<BYTE> surface;
  LONG surfaceWidth = 0;
  LONG surfaceHeight = 0;
  // A built-in control's own state.
  void* state = nullptr;
  UsrStateFree stateFree = nullptr;
  bool destroying = false;
  DWORD helpId = 0;  // SetWindowContextHelpId, extended dialog templates
  // A dialog's template and its language (0: none), for the window journal.
  DWORD templateId = 0;
  WORD templateLanguage = 0;
  bool published = false;  // listed for the other processes of the session
};

// The lock of every window and class record.
std::recursive_mutex& usr_Lock();

// The live record of a window, or null. Call with the lock held.
UsrWindow* usr_Find(HWND window);
// usr_Find, and ERROR_INVALID_WINDOW_HANDLE when it gives null.
UsrWindow* usr_FindOrFail(HWND window);

// The top-level windows in creation order (z-order from the top). Call with
// the lock held.
std::vector<HWND>& usr_TopLevels();

// Whether handle is the desktop.
bool usr_IsDesktop(HWND handle);

// The top-level window above window (itself when it is top-level).
UsrWindow* usr_Root(UsrWindow* window);

// The window's rectangle in screen coordinates. Call with the lock held.
RECT usr_ScreenRect(const UsrWindow* window);

// Right-to-left layout: a window with WS_EX_LAYOUTRTL measures its client
// x from the right edge. A child's rect stays as it was given (in the
// parent's mirrored coordinates); these give where it lies on the pixels.
bool usr_Mirrored(const UsrWindow* window);
// x of a rectangle reflected in a client area of the given width.
RECT usr_Reflect(const RECT& rect, LONG width);
// The child's rect in its parent's unmirrored client coordinates. Lock held.
RECT usr_PlacedRect(const UsrWindow* window);
// Lays window and its children out right to left, as if made in a
// mirrored parent (not below a window with WS_EX_NOINHERITLAYOUT).
void usr_MirrorTree(HWND window);

// Calls window's procedure (as GWLP_WNDPROC holds it) on this thread,
// without the lock. 0 for a non-window.
LRESULT usr_CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The thread of a window (0 for a non-window).
DWORD usr_WindowThread(HWND window);

// Sends to the parent of a child (WM_COMMAND and WM_NOTIFY of controls).
LRESULT usr_SendToParent(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COMMAND from a control to its parent: (id, code) in wParam, the control in lParam.
void usr_NotifyParent(HWND control, UINT code);

// Classes. The built-in ones are added by the files that implement them.
struct UsrBuiltinClass {
  const char16_t* name;
  WNDPROC proc;
  UINT style;
  int background;  // system colour index + 1, 0 for none
};
bool usr_AddBuiltinClass(const UsrBuiltinClass& builtin);
// The class of a name or atom (case-insensitive), or null. Lock held.
UsrClass* usr_FindClass(LPCWSTR className, HINSTANCE instance);

// Control state: set once after WM_NCCREATE (freed when the window goes).
void usr_SetState(HWND window, void* state, UsrStateFree free);
void* usr_State(HWND window);
template <typename T>
T* usr_StateOf(HWND window) {
  return static_cast<T*>(usr_State(window));
}
// The state of a control of class T: made (a new T) at WM_NCCREATE and
// deleted with the window; null before WM_NCCREATE (the procedure then
// leaves the message to DefWindowProcW).
template <typename T>
T* usr_ControlState(HWND window, UINT message) {
  if (message == WM_NCCREATE && usr_State(window) == nullptr)
    usr_SetState(window, new T(), [](void* p) { delete static_cast<T*>(p); });
  return usr_StateOf<T>(window);
}

// Window text without sending messages (controls keep theirs here too).
std::u16string usr_Text(HWND window);
void usr_SetText(HWND window, std::u16string_view text);
// The class name of a window (empty for a non-window).
std::u16string usr_ClassNameOf(HWND window);

// Style bits, read and set without messages.
DWORD usr_Style(HWND window);
DWORD usr_ExStyle(HWND window);
void usr_SetStyleBits(HWND window, DWORD set, DWORD clear);

// The client size of a window (0 × 0 for a non-window).
SIZE usr_ClientSize(HWND window);

// The calling thread's queue exists (windows are made on it).
void usr_EnsureQueue();
// A thread that waits for input looks again.
void usr_WakeThread(DWORD thread);

// Queues: sent messages of other threads are handled by the thread that
// waits in usr_HandleSent (true when one was handled).
bool usr_HandleSent();
// Waits until this thread has input or the deadline (a steady-clock
// millisecond count, 0: none) passes. False at the deadline.
bool usr_WaitInput(uint64_t deadline);
// Milliseconds of a steady clock, for real-time limits.
uint64_t usr_SteadyMs();
// Whether this thread has anything to handle (sent, posted, paint, due timer).
bool usr_HasInput();
// The number of modal loops and message boxes this thread has opened so
// far (the input driver drops a click that opened one).
DWORD usr_ModalSerial();
void usr_CountModal();

// Whether SetFocus is activating a window to put the focus inside it.
bool usr_ActivatingForFocus();

// Key state of this thread (the input driver sets modifier keys too).
void usr_SetKeyDown(int key, bool down);

// Painting.
// The window of this thread that needs painting first (parents before
// children), or null.
HWND usr_NextPaint(HWND filter);
// Marks (or clears) a window's update area; the rectangle is in client
// coordinates (null: the whole client area).
void usr_Invalidate(HWND window, const RECT* rect, bool erase, bool children);
void usr_Validate(HWND window);

// Destruction hooks: the device contexts forget a window's drawing.
void gdc_ForgetWindow(HWND window);
// Focus: a destroyed or hidden window loses the focus and capture silently.
void usr_ForgetFocus(HWND window);
// The scroll bars of a destroyed window go.
void ctl_ForgetBars(HWND window);

// The scroll bars of windows (SB_HORZ, SB_VERT), window-scrollbars.cpp.
struct UsrScrollBar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
};
// A position kept in a bar's range (the last one shows the last page).
int usr_ClampScrollPos(const UsrScrollBar& bar, int64_t pos);
// The two arrows at the ends of a bar's strip and the light
// checker of the track between them; the caller draws the thumb.
void usr_DrawBarArrowsAndTrack(HDC dc, const RECT& strip, bool vertical, bool grey);
// The bar of a window (made at its first use), or null for a non-window.
// Lock held while the record is used.
UsrScrollBar* usr_WindowBar(HWND window, int which);
// After its range, page or position changed: a window of the style bit
// (WS_VSCROLL, WS_HSCROLL) shows the bar when there is something to
// scroll, greyed when disableNoScroll asks for it, else hides it; the
// client area shrinks by the bar and the bar is redrawn.
void usr_WindowBarChanged(HWND window, int which, bool disableNoScroll, bool redraw);
// ShowScrollBar and EnableScrollBar of a window's bar (SB_BOTH too).
void usr_ShowWindowBar(HWND window, int which, bool show);
void usr_EnableWindowBar(HWND window, int which, bool enable);
// Draws the window's shown bars in its non-client strips (after its paint).
void usr_DrawBars(HWND window);
// WM_NCHITTEST's answer for a screen point on a bar (HTVSCROLL,
// HTHSCROLL), else HTCLIENT inside the window, HTNOWHERE outside.
LRESULT usr_BarHitTest(HWND window, POINT screen);
// A click on a bar at a screen point: WM_VSCROLL (WM_HSCROLL) to the window
// with the part's code (an arrow: a line, the track: a page, the thumb:
// SB_THUMBTRACK and SB_THUMBPOSITION at its place), then SB_ENDSCROLL.
bool usr_BarClick(HWND window, int hit, POINT screen);
// A point of the window's client coordinates on the screen, counted on
// past the client's edges (a point beyond its right edge lies on a right
// bar; under a mirrored layout x runs from the client's right edge).
POINT usr_ClientPointOnScreen(HWND window, POINT point);
// A list's bar over its rows: count rows, page of them shown, first the
// top one (the bar's range 0 .. count - 1). Only when the window has the
// style bit; disableNoScroll keeps the bar shown greyed when all fit.
void usr_SetRowsBar(HWND window, int which, int count, int page, int first, bool disableNoScroll);
// The first row a WM_VSCROLL (WM_HSCROLL) code asks for, from the bar's
// range, page and position (SB_THUMBTRACK, SB_THUMBPOSITION: the position
// in the high word), kept in range; the bar's position when nothing moves.
int usr_ScrollTarget(HWND window, int which, WPARAM code);
// The first row after a wheel turn (WM_MOUSEWHEEL's wParam): three rows
// a notch, kept in the bar's range.
int usr_WheelTarget(HWND window, int which, WPARAM wheel);
// Timers of a destroyed window stop.
void usr_ForgetTimers(HWND window);

// The windows of an ended thread go, without messages.
void usr_DestroyThreadWindows(DWORD thread);
// A top-level window's surface follows its rectangle. Lock held.
void usr_ResizeSurface(UsrWindow* window);
// The pixels of a top-level window's surface, made (all 0) at their first
// use; null for a window of no area. Lock held.
BYTE* usr_SurfaceBits(UsrWindow* root);

// Windows across the session's processes (window-session.cpp): a
// top-level window is listed with its thread, class and caption while it
// lives; FindWindowW finds those of other processes as foreign windows,
// to which PostMessageW posts. listed: the window is on the list already
// (its caption changed).
void usr_PublishWindow(HWND window, DWORD thread, std::u16string_view className, std::u16string_view caption,
                       bool listed);
void usr_UnpublishWindow(HWND window);
HWND usr_FindForeignWindow(LPCWSTR className, LPCWSTR caption);
bool usr_IsForeignWindow(HWND window);
// Whether a foreign window still lives; its process and thread when so.
bool usr_ForeignAlive(HWND window, DWORD* process, DWORD* thread);
// False with ERROR_INVALID_WINDOW_HANDLE when the window is gone.
bool usr_PostForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window journal (window-journal.cpp): one line per top-level window
// created, shown, hidden or destroyed, while plat_SetWindowJournal is on.
void usr_Journal(HWND window, const char* event);
// The template the next top-level window of this thread is made from
// (set by the dialog manager right before it makes the dialog).
void usr_SetNextTemplate(DWORD id, WORD language);
// Takes (and clears) what usr_SetNextTemplate set; false when nothing.
bool usr_TakeNextTemplate(DWORD* id, WORD* language);

// Modal loops: one frame per modal (dialogs, property sheets, message
// boxes and the other windowless modals), stacked per thread.
struct UsrModal {
  DWORD kind = 0;  // PLAT_MODAL_* (testing.h)
  HWND window = nullptr;  // null for a windowless modal
  HWND owner = nullptr;
  DWORD templateId = 0;
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  bool ended = false;
  INT_PTR result = 0;
  // Windowless modals answered by a step: the chosen file or colour.
  std::u16string answerText;
  COLORREF answerColour = 0;
  bool answered = false;
  UsrModal* outer = nullptr;
};

// usr_RunModal: runs a modal loop for frame until it ends (EndDialog or
// usr_EndModal); answers its result. The window (if any) exists and is shown.
INT_PTR usr_RunModal(UsrModal* frame);
// usr_EndModal: ends the frame of window (after the current handler).
bool usr_EndModal(HWND window, INT_PTR result);
// usr_InnermostModal: the innermost modal of this thread, or null.
UsrModal* usr_InnermostModal();
// usr_FrameEnded: whether a frame has ended (its window gone counts).
bool usr_FrameEnded(UsrModal* frame);
// usr_RunWindowless: a modal without a window (message boxes, file and
// colour dialogs): under a script it takes steps; without one it answers
// fallback at once.
INT_PTR usr_RunWindowless(UsrModal* frame, INT_PTR fallback);

// Text helpers.
std::u16string usr_Copy(LPCWSTR text);
std::u16string usr_Copy(LPCWSTR text, size_t max);
// Copies text into buffer of count characters with a NUL; returns the
// characters copied (0 when count < 1).
int usr_CopyOut(std::u16string_view text, LPWSTR buffer, int count);
