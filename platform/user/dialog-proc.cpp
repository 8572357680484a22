// The dialog window's procedure and its result rule, ending dialogs, the
// keyboard of dialogs, and the dialog-item helpers.
#include <algorithm>
#include <cstring>

#include "dialog-private.h"
#include "platform/gdi-draw.h"

namespace {

// Gives a dialog window its behaviour once it exists, with one UsrDialog per window as the shared
// state. Messages enter at DefDlgProcW, which asks the program's dialog procedure first and falls
// back to local_DefaultHandling for fonts, focus, the default button and closing. Keys take
// another way in: a message loop passes them to IsDialogMessageW, which turns them into
// WM_NEXTDLGCTL, focus moves or WM_COMMAND, using the tab and group searches over dlg_Controls.
// dlg_State attaches the state on first use and names local_FreeDialog as its release. The item
// helpers at the end find a control by id and forward to it.
void local_FreeDialog(void* state) {
  auto* dialog = static_cast<UsrDialog*>(state);
  if (dialog->ownFont && dialog->font != nullptr) DeleteObject(dialog->font);
  delete dialog;
}

// The match is exact, case included, unlike the "Button" test below.
bool local_IsDialogClass(HWND window) {
  LPCWSTR name = plat_WindowClassName(window);
  return name != nullptr && kern_WView(name) == u"#32770";
}

// Messages whose result is the dialog procedure's own answer.
bool local_ProcAnswers(UINT message) {
  // For these a nonzero return is itself the value the sender wants, such as a brush or an item
  // index. For other messages nonzero merely means "handled" and the value lies in DWLP_MSGRESULT.
  switch (message) {
    case WM_INITDIALOG:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;
  }
}

// Looks at the window's own style bits alone; a hidden or disabled parent is not noticed.
bool local_Usable(HWND window) {
  const DWORD style = usr_Style(window);
  return (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

bool local_IsPushButton(HWND window) {
  LPCWSTR name = plat_WindowClassName(window);
  if (name == nullptr || !kern_WEqualNoCase(kern_WView(name), u"Button")) return false;
  // The type bits share one field, so they are masked and compared whole rather than tested as
  // flags.
  const DWORD type = usr_Style(window) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void local_SetDefault(HWND dialog, int id) {
  UsrDialog* state = dlg_State(dialog);
  if (state == nullptr) return;
  // The old default becomes plain before the new one is marked, so two buttons do not both look
  // like the default. Controls that are not push buttons are left alone, since BM_SETSTYLE would
  // change their kind.
  if (state->defaultId != 0 && state->defaultId != id) {
    HWND old = GetDlgItem(dialog, state->defaultId);
    if (old != nullptr && local_IsPushButton(old)) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  // Recorded even if no control has this id; Enter then still sends WM_COMMAND with it.
  state->defaultId = id;
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && local_IsPushButton(button)) SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

HWND local_FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

LRESULT local_DefaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null when DefDlgProcW serves a window of another class, hence the checks in the cases below.
  UsrDialog* state = dlg_State(dialog);
  switch (message) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Sent to the dialog itself so that its dialog procedure can supply the brush; the button
      // face colour stands in when no brush comes back.
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT client{};
      GetClientRect(dialog, &client);
      FillRect(dc, &client, brush);
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button blocks closing, while a dialog with no such button still gets the
      // command, with a null handle. Nothing is destroyed here: ending the dialog is left to
      // whoever handles IDCANCEL.
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case DM_GETDEFID:
      // The id is in the low word and DC_HASDEFID in the high word, so a plain 0 means there is no
      // default.
      return state != nullptr && state->defaultId != 0 ? MAKELRESULT(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      local_SetDefault(dialog, static_cast<int>(wParam));
      return TRUE;
    case WM_SETFONT:
      if (state != nullptr) {
        // A font made from the template is deleted when a different one replaces it. The new font
        // belongs to the sender, so ownFont is cleared and local_FreeDialog leaves it alone.
        if (state->ownFont && state->font != nullptr && state->font != reinterpret_cast<HFONT>(wParam))
          DeleteObject(state->font);
        state->font = reinterpret_cast<HFONT>(wParam);
        state->ownFont = false;
      }
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // The low word of lParam decides what wParam means: a control's handle when nonzero,
      // otherwise a direction, where nonzero is backwards.
      if (LOWORD(lParam) != 0) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
      }
      if (target != nullptr) dlg_SetFocus(dialog, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (state == nullptr) return 0;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered only if it lies inside this dialog, so that reactivation can return to it.
        if (focus != nullptr && IsChild(dialog, focus)) state->savedFocus = focus;
      } else if (!usr_ActivatingForFocus()) {
        HWND focus = GetFocus();
        if (focus == nullptr || !IsChild(dialog, focus)) {
          // The remembered control may have been destroyed meanwhile; the first tab stop then
          // takes its place.
          HWND target = IsWindow(state->savedFocus) ? state->savedFocus : local_FirstTabStop(dialog);
          if (target != nullptr) SetFocus(target);
        }
      }
      return 0;
    // The dialog window does not keep the focus while it has a control to pass it to.
    case WM_SETFOCUS: {
      HWND target = state != nullptr && IsWindow(state->savedFocus) ? state->savedFocus : local_FirstTabStop(dialog);
      if (target != nullptr) SetFocus(target);
      return 0;
    }
    case WM_GETDLGCODE:
      return 0;
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

int local_DialogCode(HWND control, MSG* msg) {
  // With a message, the control can judge that very key; with null it reports its general
  // abilities.
  return static_cast<int>(SendMessageW(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0,
                                       reinterpret_cast<LPARAM>(msg)));
}

}  // namespace

UsrDialog* dlg_State(HWND dialog) {
  if (!local_IsDialogClass(dialog)) return nullptr;
  auto* state = usr_StateOf<UsrDialog>(dialog);
  if (state == nullptr) {
    state = new UsrDialog();
    // From here the window owns the state and frees it through local_FreeDialog. It is then read
    // back, so the caller gets what the window holds.
    usr_SetState(dialog, state, local_FreeDialog);
    state = usr_StateOf<UsrDialog>(dialog);
  }
  return state;
}

std::vector<HWND> dlg_Controls(HWND dialog) {
  std::vector<HWND> out;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // A visible page is replaced by its own controls, at any depth: children A, page(P1, P2), B
    // give A, P1, P2, B. A hidden page stays in the list as itself and its controls are left out,
    // so the searches cannot land on them.
    if ((usr_ExStyle(child) & WS_EX_CONTROLPARENT) != 0 && (usr_Style(child) & WS_VISIBLE) != 0) {
      for (HWND inner : dlg_Controls(child)) out.push_back(inner);
    } else {
      out.push_back(child);
    }
  }
  return out;
}

void dlg_SetFocus(HWND dialog, HWND control) {
  (void)dialog;
  SetFocus(control);
  // Asked again because handlers running during SetFocus may have moved the focus elsewhere. 0 and
  // -1 select the whole text.
  if (GetFocus() == control && (local_DialogCode(control, nullptr) & DLGC_HASSETSEL) != 0) {
    SendMessageW(control, EM_SETSEL, 0, -1);
  }
}

namespace {
// Window classes take a system colour as its index plus one, so that zero can mean no brush.
[[maybe_unused]] const bool g_dialogClass =
    usr_AddBuiltinClass(UsrBuiltinClass{u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, COLOR_BTNFACE + 1});
}  // namespace

// DefDlgProcW: the dialog procedure first, then the result rule.
// 0 for a non-window.
PLATAPI LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until local_Create stores it, so messages sent during window creation go straight to the
  // default handling.
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  INT_PTR answer = 0;
  if (proc != nullptr) answer = proc(dialog, message, wParam, lParam);
  // The dialog procedure may have destroyed the dialog, and its state and window data with it;
  // nothing below may touch them then.
  if (!IsWindow(dialog)) return answer;
  // A WM_CTLCOLORDLG brush is returned as it is, while TRUE for WM_NOTIFY returns DWLP_MSGRESULT.
  // Zero means "not handled" and goes on to the default, so a zero from WM_INITDIALOG reaches
  // local_Create as zero and the focus is not set there.
  if (answer != 0) {
    if (local_ProcAnswers(message)) return answer;
    return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
  }
  return local_DefaultHandling(dialog, message, wParam, lParam);
}

// EndDialog: ends a modal dialog's loop (a modeless dialog is hidden).
// FALSE for a window that is no dialog.
PLATAPI BOOL EndDialog(HWND dialog, INT_PTR result) {
  UsrDialog* state = dlg_State(dialog);
  if (state == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Stored before the loop is looked for: during WM_INITDIALOG the modal loop does not run yet,
  // and local_Modal reads these two fields afterwards.
  state->ended = true;
  state->result = result;
  // Without a running loop the window is hidden, not destroyed; local_Modal destroys a modal one,
  // a modeless one is up to the program.
  if (!usr_EndModal(dialog, result)) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// GetNextDlgTabItem: the next visible, enabled tab stop, wrapping around.
// Null when there is none.
PLATAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = dlg_Controls(dialog);
  if (controls.empty()) return nullptr;
  if (previous) std::reverse(controls.begin(), controls.end());
  auto start = std::find(controls.begin(), controls.end(), control);
  // A null or unknown control starts at the last index, so the first step wraps to index 0: with
  // A, B, C, (2 + 1) % 3 = 0 gives A, or C when reversed.
  const size_t from = start == controls.end() ? controls.size() - 1 : static_cast<size_t>(start - controls.begin());
  // The last step comes back to the starting control, so a lone tab stop finds itself.
  for (size_t step = 1; step <= controls.size(); ++step) {
    HWND candidate = controls[(from + step) % controls.size()];
    if ((usr_Style(candidate) & WS_TABSTOP) != 0 && local_Usable(candidate)) return candidate;
  }
  return nullptr;
}

// GetNextDlgGroupItem: the next visible, enabled control of control's
// group (from a WS_GROUP control to before the next), wrapping around.
PLATAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> controls = dlg_Controls(dialog);
  auto at = std::find(controls.begin(), controls.end(), control);
  // A null control asks for the dialog's first tab stop; a control that is not in the list gives
  // null.
  if (at == controls.end()) return control != nullptr ? nullptr : GetNextDlgTabItem(dialog, nullptr, FALSE);
  // The group runs from first up to, but not including, last. With WS_GROUP on indices 1 and 4 and
  // control at 2, first is 1, last is 4, count is 3 and index is 1. Without any WS_GROUP the whole
  // list is one group.
  size_t first = static_cast<size_t>(at - controls.begin());
  while (first > 0 && (usr_Style(controls[first]) & WS_GROUP) == 0) --first;
  size_t last = static_cast<size_t>(at - controls.begin()) + 1;
  while (last < controls.size() && (usr_Style(controls[last]) & WS_GROUP) == 0) ++last;
  const size_t count = last - first;
  const size_t index = static_cast<size_t>(at - controls.begin()) - first;
  for (size_t step = 1; step <= count; ++step) {
    // count is added before subtracting because size_t cannot go below zero: back from index 0 in
    // a group of 3 is (0 + 3 - 1) % 3 = 2.
    const size_t next = previous ? (index + count - step) % count : (index + step) % count;
    HWND candidate = controls[first + next];
    if (local_Usable(candidate)) return candidate;
  }
  // Reached when nothing in the group is usable, control itself included.
  return control;
}

// IsDialogMessageW: the keyboard of a dialog, then dispatching.
// FALSE for a message of another window.
PLATAPI BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (msg == nullptr || dialog == nullptr) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND focus = GetFocus();
  if (msg->message == WM_KEYDOWN && focus != nullptr && (focus == dialog || IsChild(dialog, focus))) {
    // Asked before any key is handled: a break in the cases below leads to the ordinary dispatch
    // at the end, which lets the control have the key.
    const int code = local_DialogCode(msg->hwnd, msg);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg->wParam) {
      case VK_TAB:
        if ((code & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) != 0) break;
        SendMessageW(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if ((code & (DLGC_WANTARROWS | DLGC_WANTMESSAGE)) != 0) break;
        const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, back ? TRUE : FALSE);
        // The key counts as used even if the focus has nowhere to go.
        if (next != nullptr && next != focus) {
          dlg_SetFocus(dialog, next);
          // An automatic radio button reached by the arrows is checked.
          if ((local_DialogCode(next, nullptr) & DLGC_RADIOBUTTON) != 0 &&
              (usr_Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessageW(next, BM_CLICK, 0, 0);
          }
        }
        return TRUE;
      }
      case VK_RETURN: {
        if ((code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0) break;
        int id = IDOK;
        // A push button that has the focus is the default while it has it.
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
          id = GetDlgCtrlID(focus);
        } else {
          const LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
          // Without a focused push button the id comes from DM_GETDEFID, which the dialog
          // procedure may answer; IDOK remains if there is no default.
          if (HIWORD(defId) == DC_HASDEFID) id = LOWORD(defId);
        }
        HWND button = GetDlgItem(dialog, id);
        // Enter must not trigger a disabled button, so the key is swallowed with a beep.
        if (button != nullptr && !IsWindowEnabled(button)) {
          MessageBeep(0);
          return TRUE;
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_ESCAPE: {
        if ((code & DLGC_WANTMESSAGE) != 0) break;
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
      }
      default:
        break;
    }
  }
  // Other messages and keys the control wants are dispatched here, and TRUE tells the caller's
  // loop not to dispatch them again.
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

PLATAPI LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  // A missing control gives 0, which the caller cannot tell from a control that answered 0.
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

PLATAPI LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

PLATAPI BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

PLATAPI BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextA(control, text) : FALSE;
}

PLATAPI UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count) {
  // Emptied first, so a missing control leaves an empty string rather than old contents.
  if (buffer != nullptr && count > 0) buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(GetWindowTextW(control, buffer, count)) : 0;
}

PLATAPI UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int count) {
  if (buffer != nullptr && count > 0) buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(GetWindowTextA(control, buffer, count)) : 0;
}

PLATAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // 0xFFFFFFFF becomes "-1" when signed and "4294967295" otherwise. The digits are ASCII, so they
  // can be widened one by one.
  std::string digits = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

PLATAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Set first so that each early return below reports failure; 0 alone could also be a real value.
  if (translated != nullptr) *translated = FALSE;
  WCHAR buffer[64];
  if (GetDlgItem(dialog, id) == nullptr) return 0;
  GetDlgItemTextW(dialog, id, buffer, 64);
  const WCHAR* p = buffer;
  while (*p == u' ') ++p;
  bool negative = false;
  // A sign is accepted only for signed reads; otherwise "-5" fails at the digit test.
  if (isSigned && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return 0;
  uint64_t value = 0;
  while (*p >= u'0' && *p <= u'9') {
    value = value * 10 + static_cast<uint64_t>(*p++ - u'0');
    // Tested inside the loop, so value is at most 32 bits wide before the next multiplication and
    // cannot overflow 64 bits.
    if (value > 0xFFFFFFFFull) return 0;
  }
  while (*p == u' ') ++p;
  // Spaces may follow the number but nothing else: "12 " reads as 12, "12a" fails.
  if (*p != 0) return 0;
  // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
  if (isSigned && (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull)) return 0;
  if (translated != nullptr) *translated = TRUE;
  // Negated in 64 bits, then cut to 32: "-5" returns 0xFFFFFFFB, which the caller casts back.
  return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

PLATAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

PLATAPI UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control reads the same as BST_UNCHECKED.
  return control != nullptr ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

PLATAPI BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  bool any = false;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    // Both ends count. With 10 to 13 and check 12, button 12 is set and 10, 11 and 13 are cleared;
    // a check outside the range clears them all. Only direct children are visited, not the
    // controls on child pages.
    if (id < first || id > last) continue;
    SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    any = true;
  }
  return any ? TRUE : FALSE;
}

PLATAPI BOOL SetWindowContextHelpId(HWND window, DWORD helpId) {
  // The lock is held from the lookup to the write, so the record cannot change hands in between.
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  if (record == nullptr) return FALSE;
  record->helpId = helpId;
  return TRUE;
}

PLATAPI DWORD GetWindowContextHelpId(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_Find(window);
  // 0 stands both for an unknown window and for one with no help id set.
  return record != nullptr ? record->helpId : 0;
}
