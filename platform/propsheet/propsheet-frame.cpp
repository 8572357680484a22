// The sheet frame: its template, the notifications to the pages, changes
// of page, the buttons and the PSM_* messages.
#include <algorithm>

#include "platform/comctl.h"
#include "platform/resources.h"
#include "propsheet-private.h"

namespace {

// Layout in dialog units.
constexpr int kMargin = 4;
// Button sizes, gaps and page sizes below are all in dialog units, so the frame scales with the
// font psp_FrameTemplate puts in its template.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kGap = 4;
// Height added to the tallest page for the row of tabs: a page area 80 high gives a tab control 96
// high.
constexpr int kTabHeader = 16;
// The minimums are the starting values when psp_FrameTemplate looks for the largest page, so a
// sheet of tiny or missing pages still gets a usable area.
constexpr int kMinPageWidth = 212;
constexpr int kMinPageHeight = 80;

// The pointer is stored by psp_FrameProc on WM_INITDIALOG; before that this gives null.
PspSheet* local_Sheet(HWND frame) { return reinterpret_cast<PspSheet*>(GetWindowLongPtrW(frame, DWLP_USER)); }

// Answers a message through the dialog manager's result rule.
INT_PTR local_Answer(HWND frame, LRESULT result) {
  // A dialog procedure's own return value only says whether the message was handled. The real
  // answer goes in DWLP_MSGRESULT, which counts only when the procedure then returns TRUE.
  SetWindowLongPtrW(frame, DWLP_MSGRESULT, result);
  return TRUE;
}

// Slots without a page or a created window are skipped, so a null window matches nothing and gives
// -1.
int local_SlotOfWindow(const PspSheet* sheet, HWND window) {
  for (size_t i = 0; i < sheet->slots.size(); ++i) {
    const PspPage* page = sheet->slots[i].page;
    if (page != nullptr && page->window != nullptr && page->window == window) return static_cast<int>(i);
  }
  return -1;
}

int local_SlotOfHandle(const PspSheet* sheet, HPROPSHEETPAGE handle) {
  for (size_t i = 0; i < sheet->slots.size(); ++i)
    if (sheet->slots[i].handle == handle) return static_cast<int>(i);
  return -1;
}

// Accepts any index, including -1 for no current page, so callers can pass sheet->current
// unchecked. IsWindow also rules out a page window that has since been destroyed.
bool local_HasWindow(const PspSheet* sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet->slots.size())) return false;
  const PspPage* page = sheet->slots[static_cast<size_t>(index)].page;
  return page != nullptr && page->window != nullptr && IsWindow(page->window);
}

// Enables Help only while the current page has PSP_HASHELP. The button may exist because of
// another page or the sheet's own flag, so this has to run on each change of page; psp_Show does
// that.
void local_UpdateHelp(PspSheet* sheet) {
  HWND help = GetDlgItem(sheet->frame, IDHELP);
  if (help == nullptr) return;
  bool enable = false;
  if (sheet->current >= 0) {
    const PspPage* page = sheet->slots[static_cast<size_t>(sheet->current)].page;
    enable = page != nullptr && (page->record.dwFlags & PSP_HASHELP) != 0;
  }
  EnableWindow(help, enable ? TRUE : FALSE);
}

// Apply is enabled while at least one slot is marked changed. A wizard or a PSH_NOAPPLYNOW sheet
// has no such button and returns early.
void local_UpdateApply(PspSheet* sheet) {
  HWND apply = GetDlgItem(sheet->frame, PSH_APPLY_ID);
  if (apply == nullptr) return;
  const bool any = std::any_of(sheet->slots.begin(), sheet->slots.end(), [](const PspSlot& s) { return s.changed; });
  EnableWindow(apply, any ? TRUE : FALSE);
}

// A control of the frame's template.
RsbDialogControl local_Control(uint16_t id, const char16_t* className, const char16_t* text, int x, int y, int cx,
                               int cy, uint32_t style) {
  RsbDialogControl c;
  c.id = id;
  c.className = className;
  c.title = text;
  c.x = static_cast<int16_t>(x);
  c.y = static_cast<int16_t>(y);
  c.cx = static_cast<int16_t>(cx);
  c.cy = static_cast<int16_t>(cy);
  c.style = style;
  return c;
}

constexpr uint32_t kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Every page gets PSN_APPLY in page order. False when one refused.
bool local_ApplyAll(PspSheet* sheet, LPARAM closing) {
  for (int i = 0; i < static_cast<int>(sheet->slots.size()); ++i) {
    // A page whose window was never created has nothing edited to apply and is passed over.
    if (!local_HasWindow(sheet, i)) continue;
    const LRESULT answer = psp_Notify(sheet, i, PSN_APPLY, closing);
    // The page's handler can end the sheet or destroy the frame during the notification, so this
    // is checked before any further page is touched.
    if (!IsWindow(sheet->frame) || sheet->ended) return false;
    if (answer == PSNRET_INVALID) {
      // PSNRET_INVALID brings the refusing page to the front. With dir 0 and back -1 there is no
      // search for another page and no page to return to.
      psp_Activate(sheet, i, 0, -1);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  return true;
}

// The current page lets go (true), or keeps the sheet on it.
bool local_KillActive(PspSheet* sheet) {
  // No window counts as consent, so a page that could not be created cannot trap the user on it.
  if (!local_HasWindow(sheet, sheet->current)) return true;
  return psp_Notify(sheet, sheet->current, PSN_KILLACTIVE, 0) == 0;
}

void local_Ok(PspSheet* sheet) {
  // The current page must let go before any page applies. A refusal here or in local_ApplyAll
  // leaves the sheet open; pages that applied before the refusing one stay applied.
  if (!local_KillActive(sheet)) return;
  if (local_ApplyAll(sheet, TRUE)) psp_End(sheet, 1);
}

void local_Apply(PspSheet* sheet) {
  if (!local_KillActive(sheet)) return;
  if (!local_ApplyAll(sheet, FALSE)) return;
  // Cleared only once every page has accepted, so after a refusal the marks stay and Apply remains
  // available.
  for (PspSlot& slot : sheet->slots) slot.changed = false;
  local_UpdateApply(sheet);
  // The current page is active again: it rebuilds what its apply released.
  if (local_HasWindow(sheet, sheet->current)) psp_Notify(sheet, sheet->current, PSN_SETACTIVE, 0);
}

void local_Cancel(PspSheet* sheet, LPARAM closeBox) {
  // Only the current page is asked, and a nonzero answer keeps the sheet open. PSN_RESET then goes
  // to every page with a window and cannot be refused.
  if (local_HasWindow(sheet, sheet->current) && psp_Notify(sheet, sheet->current, PSN_QUERYCANCEL, 0) != 0) return;
  for (int i = 0; i < static_cast<int>(sheet->slots.size()); ++i) {
    if (local_HasWindow(sheet, i)) psp_Notify(sheet, i, PSN_RESET, closeBox);
    // A reset handler may destroy the frame; stopping here avoids notifying further pages or
    // ending a dialog that is gone.
    if (!IsWindow(sheet->frame)) return;
  }
  psp_End(sheet, 0);
}

// A change of page asked for by a tab, PSM_SETCURSEL or the sheet itself.
bool local_ChangePage(PspSheet* sheet, int target) {
  if (target < 0 || target >= static_cast<int>(sheet->slots.size())) return false;
  // Choosing the page already shown succeeds without sending it PSN_KILLACTIVE or PSN_SETACTIVE.
  if (target == sheet->current) return true;
  if (!local_KillActive(sheet)) return false;
  // The current page has already let go, so it is also passed as the page to return to if the
  // target refuses.
  return psp_Activate(sheet, target, 0, sheet->current);
}

INT_PTR local_Command(PspSheet* sheet, WORD id) {
  switch (id) {
    case IDOK: local_Ok(sheet); return TRUE;
    case IDCANCEL: local_Cancel(sheet, FALSE); return TRUE;
    case PSH_APPLY_ID: local_Apply(sheet); return TRUE;
    case IDHELP:
      if (local_HasWindow(sheet, sheet->current)) psp_Notify(sheet, sheet->current, PSN_HELP, 0);
      return TRUE;
    case PSH_BACK_ID: if (sheet->wizard) psp_WizardMove(sheet, -1); return TRUE;
    case PSH_NEXT_ID: if (sheet->wizard) psp_WizardMove(sheet, +1); return TRUE;
    case PSH_FINISH_ID: if (sheet->wizard) psp_WizardFinish(sheet); return TRUE;
    // FALSE reports the command as not handled; the known ids answer TRUE even when a page refused
    // the action.
    default: return FALSE;
  }
}

// Turns a PSBTN_* index into the control id used in the frame's template. Unknown values give 0,
// which PSM_PRESSBUTTON ignores.
WORD local_ButtonOf(WPARAM button) {
  switch (button) {
    case PSBTN_BACK: return PSH_BACK_ID;
    case PSBTN_NEXT: return PSH_NEXT_ID;
    case PSBTN_FINISH: return PSH_FINISH_ID;
    case PSBTN_OK: return IDOK;
    case PSBTN_APPLYNOW: return PSH_APPLY_ID;
    case PSBTN_CANCEL: return IDCANCEL;
    case PSBTN_HELP: return IDHELP;
    default: return 0;
  }
}

void local_SetTitle(PspSheet* sheet, WPARAM style, LPARAM title) {
  std::u16string text = psp_ResourceText(sheet->instance, reinterpret_cast<LPCWSTR>(title));
  if ((style & PSH_PROPTITLE) != 0) text += u" Properties";
  SetWindowTextW(sheet->frame, text.c_str());
}

}  // namespace

// Sizes the frame around the largest page, then adds either the tab control or the wizard's
// separator line, and a right-aligned row of buttons. For minimum-size pages with OK, Cancel and
// Apply: the tab control is 220 by 96, the buttons start at y 104, the frame is 228 wide and 122
// high, and the 158-wide row starts at x 66.
std::vector<std::byte> psp_FrameTemplate(const PspSheet* sheet, const std::u16string& caption) {
  RsbDialog d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER;
  d.exStyle = WS_EX_CONTROLPARENT;
  d.caption = caption;
  d.pointSize = 8;
  d.faceName = u"MS Shell Dlg";
  int cx = kMinPageWidth, cy = kMinPageHeight;
  bool fontTaken = false, languageTaken = false;
  LANGID language = 0;
  for (const PspSlot& slot : sheet->slots) {
    cx = std::max(cx, slot.cx);
    cy = std::max(cy, slot.cy);
    if (slot.page == nullptr) continue;
    RsbDialog page;
    DWORD id = 0;
    // Templates are loaded only until both font and language are known; later slots then count
    // only for their size.
    const bool loaded = (!fontTaken || !languageTaken) && psp_LoadTemplate(slot.page, &page, &id, true);
    // The first page's template says the frame's language and layout: its
    // buttons speak the pages' language and a right-to-left page set
    // mirrors the frame around them.
    if (loaded && !languageTaken) {
      language = psp_TemplateLanguage(slot.page);
      d.exStyle |= page.exStyle & WS_EX_LAYOUTRTL;
      languageTaken = true;
    }
    // The font comes from the first loaded template that sets one, which may be a later page than
    // the one giving the language. If none does, the 8-point default above stays.
    if (loaded && !fontTaken && (page.style & DS_SETFONT) != 0) {
      d.pointSize = page.pointSize;
      d.faceName = page.faceName;
      d.extended = page.extended;
      d.weight = page.weight;
      d.italic = page.italic;
      d.charset = page.charset;
      fontTaken = true;
    }
  }
  const PspButtonTexts& texts = psp_ButtonTexts(language);
  std::vector<std::pair<uint16_t, const char16_t*>> buttons;
  int buttonsTop = 0;
  if (sheet->wizard) {
    // Leaves room for the one-unit line placed kGap below the page: with a page 80 high the line
    // is at 84 and the buttons at 90.
    buttonsTop = cy + 2 * kGap + 2;
    d.controls.push_back(local_Control(0xFFFF, u"Static", u"", 0, cy + kGap, cx, 1, WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ));
    buttons = {{PSH_BACK_ID, texts.back}, {PSH_NEXT_ID, texts.next}, {PSH_FINISH_ID, texts.finish}, {IDCANCEL, texts.cancel}};
  } else {
    const int tabCx = cx + 2 * kGap, tabCy = cy + kTabHeader;
    d.controls.push_back(local_Control(PSH_TABCONTROL_ID, WC_TABCONTROLW, u"", kMargin, kMargin, tabCx, tabCy,
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS));
    buttonsTop = kMargin + tabCy + kGap;
    cx = tabCx + 2 * kMargin;
    buttons = {{IDOK, texts.ok}, {IDCANCEL, texts.cancel}};
    if ((sheet->flags & PSH_NOAPPLYNOW) == 0) buttons.push_back({PSH_APPLY_ID, texts.apply});
  }
  // One page with PSP_HASHELP is enough to create the button for the whole sheet.
  bool help = (sheet->flags & PSH_HASHELP) != 0;
  for (const PspSlot& slot : sheet->slots)
    if (slot.page != nullptr && (slot.page->record.dwFlags & PSP_HASHELP) != 0) help = true;
  if (help) buttons.push_back({IDHELP, texts.help});
  // Each button takes its width plus a gap, less the gap after the last: four buttons make 4 * 54
  // - 4 = 212.
  const int row = static_cast<int>(buttons.size()) * (kButtonWidth + kGap) - kGap;
  // The row may be wider than the pages: a wizard with pages 212 wide grows to 220 to keep both
  // margins.
  cx = std::max(cx, row + 2 * kMargin);
  int x = cx - kMargin - row;
  for (const auto& [id, text] : buttons) {
    uint32_t style = kButtonStyle;
    if (id == IDOK || id == PSH_NEXT_ID) style |= BS_DEFPUSHBUTTON;
    d.controls.push_back(local_Control(id, u"Button", text, x, buttonsTop, kButtonWidth, kButtonHeight, style));
    x += kButtonWidth + kGap;
  }
  d.cx = static_cast<int16_t>(cx);
  d.cy = static_cast<int16_t>(buttonsTop + kButtonHeight + kMargin);
  return rsb_EncodeDialog(d);
}

// Sends synchronously and logs the answer after the page returns, so notifications nested inside a
// handler are logged before the outer one. A slot without a window gives 0 and no log entry, which
// callers read as no objection.
LRESULT psp_Notify(PspSheet* sheet, int index, UINT code, LPARAM lParam) {
  if (!local_HasWindow(sheet, index)) return 0;
  HWND window = sheet->slots[static_cast<size_t>(index)].page->window;
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = sheet->frame;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lParam = lParam;
  HWND frame = sheet->frame;
  const LRESULT answer = SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  PlatSheetLogEntry entry{frame, index, WM_NOTIFY, code, lParam, answer};
  psp_LogAdd(entry);
  return answer;
}

// Makes a slot current without asking any page; callers handle the notifications. The others are
// hidden before the new one is shown, so two pages never overlap.
void psp_Show(PspSheet* sheet, int index) {
  sheet->current = index;
  for (int i = 0; i < static_cast<int>(sheet->slots.size()); ++i) {
    if (i != index && local_HasWindow(sheet, i)) ShowWindow(sheet->slots[static_cast<size_t>(i)].page->window, SW_HIDE);
  }
  if (local_HasWindow(sheet, index)) ShowWindow(sheet->slots[static_cast<size_t>(index)].page->window, SW_SHOW);
  HWND tab = GetDlgItem(sheet->frame, PSH_TABCONTROL_ID);
  // Needed when the change did not come from the tab control, and to move the selection back after
  // a clicked tab's page refused.
  if (tab != nullptr && SendMessageW(tab, TCM_GETCURSEL, 0, 0) != index) SendMessageW(tab, TCM_SETCURSEL, index, 0);
  local_UpdateHelp(sheet);
}

// Finds the page named by a PSN_SETACTIVE answer: by template pointer for PSP_DLGINDIRECT pages,
// by template id for the rest. A slot with id 0 cannot be named this way; no match gives -1.
int psp_FindTemplate(const PspSheet* sheet, LRESULT answer) {
  for (size_t i = 0; i < sheet->slots.size(); ++i) {
    const PspSlot& slot = sheet->slots[i];
    if (slot.page == nullptr) continue;
    const PROPSHEETPAGEW& r = slot.page->record;
    if ((r.dwFlags & PSP_DLGINDIRECT) != 0) {
      if (reinterpret_cast<LRESULT>(r.pResource) == answer) return static_cast<int>(i);
    } else if (slot.templateId != 0 && static_cast<LRESULT>(slot.templateId) == answer) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Offers PSN_SETACTIVE to the target, following pages named by the answers. On a refusal, dir 0
// gives up while +1 or -1 tries the neighbour: with three pages, target 1 and dir +1, a refusal by
// page 1 moves to page 2, and another ends the loop at 3. True means a page was shown, not
// necessarily the target.
bool psp_Activate(PspSheet* sheet, int target, int dir, int back) {
  const int count = static_cast<int>(sheet->slots.size());
  // Each page named by an answer is tried once, so two pages that name
  // each other cannot hold the frame.
  std::vector<bool> visited(static_cast<size_t>(count), false);
  while (target >= 0 && target < count && !visited[static_cast<size_t>(target)]) {
    visited[static_cast<size_t>(target)] = true;
    if (psp_EnsureWindow(sheet, target) == nullptr) {
      // A page without a window shows empty and hears nothing.
      psp_Show(sheet, target);
      return true;
    }
    const LRESULT answer = psp_Notify(sheet, target, PSN_SETACTIVE, 0);
    if (!IsWindow(sheet->frame) || sheet->ended) return false;
    if (answer == 0) {
      psp_Show(sheet, target);
      return true;
    }
    // An answer that names no known page is treated like -1, a plain refusal.
    const int named = answer == -1 ? -1 : psp_FindTemplate(sheet, answer);
    if (named >= 0) {
      target = named;
      continue;
    }
    if (dir == 0) break;
    target += dir;
  }
  // Refused: back to the page the change started from.
  if (back >= 0 && back < count) {
    // After a tab click or local_ChangePage this page has already had PSN_KILLACTIVE, so it is
    // told it is active again. Its answer is ignored, as there is no further page to fall back to.
    psp_Show(sheet, back);
    if (local_HasWindow(sheet, back)) psp_Notify(sheet, back, PSN_SETACTIVE, 0);
  }
  return false;
}

void psp_End(PspSheet* sheet, INT_PTR result) {
  // The first result wins; later calls do nothing. The flag also tells the loops in local_ApplyAll
  // and psp_Activate to stop.
  if (sheet->ended) return;
  sheet->ended = true;
  sheet->result = result;
  EndDialog(sheet->frame, result);
}

INT_PTR CALLBACK psp_FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  PspSheet* sheet = local_Sheet(frame);
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(frame, DWLP_USER, lParam);
    reinterpret_cast<PspSheet*>(lParam)->frame = frame;
    // FALSE tells the dialog manager not to set the default focus itself.
    return FALSE;
  }
  // Some messages reach a dialog before WM_INITDIALOG, when no sheet is attached yet.
  if (sheet == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      return local_Command(sheet, LOWORD(wParam));
    case WM_CLOSE:
      local_Cancel(sheet, TRUE);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != PSH_TABCONTROL_ID) return FALSE;
      // The tab control reads TRUE as "do not change", hence the inversion of the page's consent.
      if (header->code == TCN_SELCHANGING) return local_Answer(frame, local_KillActive(sheet) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        const int target = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        // The old page already agreed during TCN_SELCHANGING, so this goes straight to
        // psp_Activate; local_ChangePage would ask it a second time.
        if (target != sheet->current) psp_Activate(sheet, target, 0, sheet->current);
        return local_Answer(frame, 0);
      }
      return FALSE;
    }
    case WM_GETICON:
      return local_Answer(frame, reinterpret_cast<LRESULT>(sheet->icon));
    case WM_SETICON: {
      const LRESULT old = reinterpret_cast<LRESULT>(sheet->icon);
      // The previous icon is handed back to the sender and not destroyed here.
      sheet->icon = reinterpret_cast<HICON>(lParam);
      return local_Answer(frame, old);
    }
    case PSM_SETCURSEL: {
      int target = static_cast<int>(wParam);
      // A page handle takes precedence over the index in wParam. An unknown handle becomes -1,
      // which local_ChangePage refuses.
      if (lParam != 0) target = local_SlotOfHandle(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam));
      return local_Answer(frame, local_ChangePage(sheet, target) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      const int slot = local_SlotOfWindow(sheet, reinterpret_cast<HWND>(wParam));
      // A window that belongs to no slot changes no mark.
      if (slot >= 0) sheet->slots[static_cast<size_t>(slot)].changed = message == PSM_CHANGED;
      local_UpdateApply(sheet);
      return local_Answer(frame, 0);
    }
    case PSM_SETWIZBUTTONS:
      if (sheet->wizard) psp_WizardButtons(sheet, static_cast<DWORD>(lParam));
      return local_Answer(frame, 0);
    case PSM_PRESSBUTTON: {
      const WORD id = local_ButtonOf(wParam);
      HWND button = id != 0 ? GetDlgItem(frame, id) : nullptr;
      // The click is posted, not sent, so a page can press a button from inside a handler and
      // finish it before the action runs. Missing or disabled buttons are ignored, as a user could
      // not click them either.
      if (button != nullptr && IsWindowEnabled(button))
        PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return local_Answer(frame, 0);
    }
    case PSM_GETCURRENTPAGEHWND: {
      HWND page = local_HasWindow(sheet, sheet->current) ? sheet->slots[static_cast<size_t>(sheet->current)].page->window
                                                         : nullptr;
      return local_Answer(frame, reinterpret_cast<LRESULT>(page));
    }
    case PSM_SETTITLEW:
      local_SetTitle(sheet, wParam, lParam);
      return local_Answer(frame, 0);
    default:
      return FALSE;
  }
}
