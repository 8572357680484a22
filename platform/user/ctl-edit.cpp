// The "Edit" control: text with a selection and caret, a limit
// (EN_MAXTEXT when a change does not fit), read-only, a password
// character (0 shows the text), ES_NUMBER (other characters refused with a
// beep), ES_UPPERCASE and ES_LOWERCASE, one level of undo (a run of typing
// is one step). Every change of the text sends EN_UPDATE and then
// EN_CHANGE, WM_SETTEXT of a single-line edit too.
#include <algorithm>

#include "ctl-private.h"
#include "platform/gdi-draw.h"

namespace {

constexpr size_t kDefaultLimit = 30000;
// The limit used when EM_LIMITTEXT passes 0, and the ceiling for any other value it passes.
constexpr size_t kMaxLimit = 0x7FFFFFFE;

// The selection runs between selStart and selEnd in either order, and equal values mean a bare
// caret. Both must stay within text, so code that replaces the text sets them again.
struct Edit {
  HFONT font = nullptr;
  std::u16string text;
  size_t selStart = 0;  // the anchor
  size_t selEnd = 0;    // the caret
  size_t limit = kDefaultLimit;
  WCHAR password = 0;
  bool modified = false;
  // The whole text before the last undoable step, valid only while canUndo is set.
  std::u16string undoText;
  size_t undoCaret = 0;
  bool canUndo = false;
  bool typing = false;  // the undo step is a run of typed characters
};

// The anchor may lie behind the caret after a selection made leftwards, so code that needs a range
// takes it from these two.
size_t local_Low(const Edit* e) { return std::min(e->selStart, e->selEnd); }
size_t local_High(const Edit* e) { return std::max(e->selStart, e->selEnd); }

bool local_Multiline(HWND window) { return (usr_Style(window) & ES_MULTILINE) != 0; }

void local_Notify(HWND window, UINT code) { usr_NotifyParent(window, code); }

// The text changed: the window text follows, then EN_UPDATE and EN_CHANGE.
void local_Changed(HWND window, Edit* e) {
  // Set before the notifications go out, so that a parent asking with EM_GETMODIFY from its
  // handler sees the change. The window text is updated first for the same reason.
  e->modified = true;
  usr_SetText(window, e->text);
  InvalidateRect(window, nullptr, TRUE);
  local_Notify(window, EN_UPDATE);
  local_Notify(window, EN_CHANGE);
}

// Must run before the text is altered, as it copies the old state. Typing "abc" saves only at "a";
// "b" and "c" return early, so one undo removes all three. Moving the caret, changing the
// selection or losing the focus clears typing, and the next character then starts a new step.
void local_SaveUndo(Edit* e, bool typing) {
  if (typing && e->typing && e->canUndo) return;  // the run goes on
  e->undoText = e->text;
  e->undoCaret = e->selEnd;
  e->canUndo = true;
  e->typing = typing;
}

// Shifts ASCII and Latin-1 letters by 0x20, so 0xE9 becomes 0xC9. 0xF7 and 0xD7 are the division
// and multiplication signs inside those ranges and stay as they are. 0xFF is outside the range
// because its capital is not 0x20 below it.
WCHAR local_Case(HWND window, WCHAR c) {
  const DWORD style = usr_Style(window);
  if ((style & ES_UPPERCASE) != 0) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<WCHAR>(c - 0x20);
  } else if ((style & ES_LOWERCASE) != 0) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<WCHAR>(c + 0x20);
  }
  return c;
}

// Replaces the selection by text (cut to the limit). False when nothing of
// text fits (EN_MAXTEXT was sent) or nothing changed.
bool local_Replace(HWND window, Edit* e, std::u16string text, bool typing) {
  // ES_READONLY is not looked at here: the keyboard, WM_CLEAR and WM_CUT paths test it before
  // calling, while EM_REPLACESEL changes the text regardless.
  const size_t low = local_Low(e), high = local_High(e);
  // What remains once the selection is gone counts against the limit. With 8 characters, 2 of them
  // selected, and a limit of 10, kept is 6; 7 new characters are cut to 4 and the text ends at
  // exactly 10.
  const size_t kept = e->text.size() - (high - low);
  if (kept + text.size() > e->limit) {
    // The text can already be longer than the limit, since WM_SETTEXT and EM_LIMITTEXT do not cut
    // it. The comparison keeps the unsigned subtraction from wrapping.
    const size_t room = e->limit > kept ? e->limit - kept : 0;
    text.resize(std::min(text.size(), room));
    local_Notify(window, EN_MAXTEXT);
    if (text.empty() && low == high) return false;
  }
  if (text.empty() && low == high) return false;
  local_SaveUndo(e, typing);
  e->text.replace(low, high - low, text);
  // Leaves a bare caret behind the inserted text. It is set before local_Changed, so a handler
  // asking for the selection gets offsets that fit the new text.
  e->selStart = e->selEnd = low + text.size();
  local_Changed(window, e);
  return true;
}

void local_Paint(HWND window, Edit* e) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const DWORD style = usr_Style(window);
  const bool disabled = (style & WS_DISABLED) != 0;
  const bool readOnly = (style & ES_READONLY) != 0;
  // A disabled or read-only edit asks for its brush with the message of a static control, which
  // lets the parent colour it differently.
  HBRUSH brush = ctl_ParentBrush(window, dc, disabled || readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &client, brush);
  if ((style & WS_BORDER) != 0 || (usr_ExStyle(window) & WS_EX_CLIENTEDGE) != 0) {
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  std::u16string shown = e->text;
  // One password character per real character keeps the length, so the selection offsets below
  // also hold for shown.
  if (e->password != 0) shown.assign(e->text.size(), e->password);
  RECT inner = client;
  InflateRect(&inner, -2, -1);
  UINT format = DT_NOPREFIX | (local_Multiline(window) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  if ((style & ES_CENTER) != 0) format |= DT_CENTER;
  if ((style & ES_RIGHT) != 0) format |= DT_RIGHT;
  ctl_DrawText(window, dc, e->font, shown, inner, format, disabled);
  // The selection, inverted while the edit has the focus, over the
  // characters where the alignment put them. A mirrored context reflects
  // the line as a whole but keeps its characters in their order, so there
  // the selection is counted from the line's other end.
  if (GetFocus() == window && local_Low(e) != local_High(e) && !local_Multiline(window)) {
    const std::u16string_view view(shown);
    const LONG width = ctl_TextWidth(e->font, view);
    // Left, right and centred text start at different x positions, so the mark's origin must
    // follow the same style as the drawing above.
    LONG left = inner.left;
    if ((style & ES_RIGHT) != 0) left = inner.right - width;
    else if ((style & ES_CENTER) != 0) left = inner.left + (inner.right - inner.left - width) / 2;
    LONG from = ctl_TextWidth(e->font, view.substr(0, local_Low(e)));
    LONG to = ctl_TextWidth(e->font, view.substr(0, local_High(e)));
    // Mirrors the span within the line. With a width of 40, a selection from 10 to 25 becomes 15
    // to 30. The new start is kept in reflected until to has been computed from the old from.
    if ((GetLayout(dc) & LAYOUT_RTL) != 0) {
      const LONG reflected = width - to;
      to = width - from;
      from = reflected;
    }
    RECT mark{left + from, inner.top, left + to, inner.bottom};
    InvertRect(dc, &mark);
  }
  EndPaint(window, &paint);
}

LRESULT local_Char(HWND window, Edit* e, WCHAR c) {
  const DWORD style = usr_Style(window);
  if (c == 0x08) {  // backspace
    if ((style & ES_READONLY) != 0) return 0;
    if (local_Low(e) == local_High(e)) {
      if (e->selEnd == 0) return 0;
      // With a bare caret, the character before it becomes the selection, so that local_Replace
      // with an empty text deletes it. With a real selection, that is deleted instead.
      e->selStart = e->selEnd - 1;
    }
    local_Replace(window, e, u"", false);
    return 0;
  }
  if (c == u'\r' || c == u'\n') {
    if (!local_Multiline(window) || (style & ES_READONLY) != 0) return 0;
    // A line break is stored as two characters, so both count against the limit. It is not part of
    // a typing run and gets its own undo step.
    local_Replace(window, e, u"\r\n", false);
    return 0;
  }
  if (c < 0x20 || c == 0x7F) return 0;  // other control characters
  if ((style & ES_READONLY) != 0) {
    MessageBeep(MB_OK_BEEP);
    return 0;
  }
  if ((style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) {
    MessageBeep(MB_OK_BEEP);
    return 0;
  }
  local_Replace(window, e, std::u16string(1, local_Case(window, c)), true);
  return 0;
}

// Navigation moves selEnd only; without Shift the anchor follows and the selection collapses, with
// Shift it stays and the selection grows or shrinks. Delete returns early after its own change,
// while keys not listed leave everything as it is.
void local_Key(HWND window, Edit* e, WPARAM key) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  size_t caret = e->selEnd;
  switch (key) {
    case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, e->text.size()); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = e->text.size(); break;
    case VK_DELETE:
      if ((usr_Style(window) & ES_READONLY) != 0) return;
      if (local_Low(e) == local_High(e)) {
        if (e->selEnd >= e->text.size()) return;
        // The anchor goes one past the caret, so the range covers the following character and
        // local_Low is still the caret.
        e->selStart = e->selEnd + 1;
      }
      local_Replace(window, e, u"", false);
      return;
    default:
      return;
  }
  // A caret move ends the typing run, so characters typed afterwards are undone separately.
  e->typing = false;
  e->selEnd = caret;
  if (!shift) e->selStart = caret;
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* e = usr_ControlState<Edit>(window, message);
  // Without control state there is nothing to work on, so the message gets default handling.
  if (e == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      e->text = usr_Copy(create->lpszName);
      // ES_PASSWORD at creation picks the asterisk; EM_SETPASSWORDCHAR can replace it later.
      if ((create->style & ES_PASSWORD) != 0) e->password = u'*';
      e->selStart = e->selEnd = 0;
      usr_SetText(window, e->text);
      return TRUE;
    }
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e->font);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Makes a dialog's keyboard handling leave keys such as Enter to a multiline edit, which
      // needs it for line breaks.
      if (local_Multiline(window)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    // Replaces everything without going through local_Replace, so the limit does not apply. The
    // saved undo step belonged to the old text and is dropped.
    case WM_SETTEXT: {
      e->text = usr_Copy(reinterpret_cast<LPCWSTR>(lParam));
      e->selStart = e->selEnd = 0;
      e->canUndo = false;
      e->typing = false;
      usr_SetText(window, e->text);
      InvalidateRect(window, nullptr, TRUE);
      if (!local_Multiline(window)) {
        local_Notify(window, EN_UPDATE);
        local_Notify(window, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETTEXT:
      return usr_CopyOut(e->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e->text.size());
    case WM_CHAR:
      return local_Char(window, e, static_cast<WCHAR>(wParam));
    case WM_KEYDOWN:
      local_Key(window, e, wParam);
      return 0;
    case EM_GETSEL: {
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(local_Low(e));
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(local_High(e));
      // The packed result has only 16 bits for each end, so larger offsets are capped at 65535;
      // the two optional pointers receive the full values.
      return MAKELRESULT(std::min<size_t>(local_Low(e), 0xFFFF), std::min<size_t>(local_High(e), 0xFFFF));
    }
    case EM_SETSEL: {
      const intptr_t start = static_cast<intptr_t>(wParam), end = static_cast<intptr_t>(lParam);
      const size_t size = e->text.size();
      if (start == -1) {
        e->selStart = e->selEnd;  // no selection, the caret stays
      } else {
        // Both ends are clamped to the text. A start of 0 with an end of -1 selects everything,
        // with the anchor at 0 and the caret at the end.
        e->selStart = std::min(static_cast<size_t>(std::max<intptr_t>(start, 0)), size);
        e->selEnd = end < 0 ? size : std::min(static_cast<size_t>(end), size);
      }
      e->typing = false;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL:
      local_Replace(window, e, usr_Copy(reinterpret_cast<LPCWSTR>(lParam)), false);
      // A wParam of 0 means the replacement is not to be undone, so the step local_Replace has
      // just saved is discarded.
      if (wParam == 0) e->canUndo = false;
      return 0;
    case EM_LIMITTEXT:
      // Applies to later changes through local_Replace; text already present is not shortened.
      e->limit = wParam == 0 ? kMaxLimit : std::min<size_t>(wParam, kMaxLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e->limit);
    case EM_SETPASSWORDCHAR:
      e->password = static_cast<WCHAR>(wParam);
      // Keeps the ES_PASSWORD bit in step with the character, setting it for any character other
      // than 0 and clearing it for 0.
      usr_SetStyleBits(window, e->password != 0 ? ES_PASSWORD : 0, e->password != 0 ? 0 : ES_PASSWORD);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return e->password;
    case EM_SETREADONLY:
      // The style bit is the only record of read-only; the input paths read it afresh each time,
      // so the change takes effect at once.
      usr_SetStyleBits(window, wParam != 0 ? ES_READONLY : 0, wParam != 0 ? 0 : ES_READONLY);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case EM_CANUNDO:
      return e->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      // Undo swaps the current text and caret with the saved ones and leaves canUndo set, so a
      // second undo brings the undone change back. It counts as a change, so modified is set and
      // the parent is notified.
      if (!e->canUndo) return FALSE;
      std::u16string redo = e->text;
      const size_t redoCaret = e->selEnd;
      e->text = e->undoText;
      e->selStart = e->selEnd = std::min(e->undoCaret, e->text.size());
      e->undoText = std::move(redo);
      e->undoCaret = redoCaret;
      e->typing = false;
      local_Changed(window, e);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      e->typing = false;
      return 0;
    case EM_GETMODIFY:
      return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      // Counts stored line breaks, so an empty text has 1 line and "a\r\nb" has 2.
      return static_cast<LRESULT>(std::count(e->text.begin(), e->text.end(), u'\n') + 1);
    case EM_LINELENGTH:
      return static_cast<LRESULT>(e->text.size());
    case EM_SCROLLCARET:
      return TRUE;
    case WM_CLEAR:
    case WM_CUT:
      if ((usr_Style(window) & ES_READONLY) == 0) local_Replace(window, e, u"", false);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      e->selStart = e->selEnd = e->text.size();
      e->typing = false;
      return 0;
    }
    case WM_SETFOCUS:
      // The selection is drawn only while the edit has the focus, so gaining or losing it needs a
      // repaint.
      InvalidateRect(window, nullptr, FALSE);
      local_Notify(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->typing = false;
      InvalidateRect(window, nullptr, FALSE);
      local_Notify(window, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // local_Paint fills the whole client area itself, so reporting the background as erased
      // avoids painting it twice.
      return 1;
    case WM_PAINT:
      local_Paint(window, e);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Initialising this constant registers the class at program start-up. Nothing reads the value,
// hence the attribute.
[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{u"Edit", local_Proc, CS_DBLCLKS, 0});

}  // namespace
