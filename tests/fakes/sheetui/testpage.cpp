/*
 * Plays a property page whose replies come from a table, and keeps what the frame sent it.
 * tpg_Record puts a TpgPage pointer in the page record's lParam; WM_INITDIALOG moves it to the
 * window's DWLP_USER slot, where later messages find it. A WM_NOTIFY code is then logged, looked
 * up among the answers set by tpg_Answer and offered to the hook, and the outcome goes back
 * through DWLP_MSGRESULT.
 */
#include "testpage.h"

#include <cstdlib>

namespace {

constexpr struct {
  UINT code;
  const char* name;
} kCodes[] = {
    {PSN_SETACTIVE, "SETACTIVE"}, {PSN_KILLACTIVE, "KILLACTIVE"}, {PSN_APPLY, "APPLY"},
    {PSN_RESET, "RESET"},         {PSN_HELP, "HELP"},             {PSN_WIZBACK, "WIZBACK"},
    {PSN_WIZNEXT, "WIZNEXT"},     {PSN_WIZFINISH, "WIZFINISH"},   {PSN_QUERYCANCEL, "QUERYCANCEL"},
};

// Looks only at the notification code, not at the control: BN_CLICKED is 0, so a menu command
// counts as a change too.
bool local_IsChange(WPARAM wParam) {
  const WORD code = HIWORD(wParam);
  return code == EN_CHANGE || code == CBN_SELCHANGE || code == LBN_SELCHANGE || code == BN_CLICKED;
}

TpgPage* local_Page(HWND window) { return reinterpret_cast<TpgPage*>(GetWindowLongPtrW(window, DWLP_USER)); }

}  // namespace

std::string tpg_CodeName(UINT code) {
  if (code == 0) return "INIT";
  for (const auto& entry : kCodes)
    if (entry.code == code) return entry.name;
  // PSN_* codes are negative numbers held in a UINT, so the cast prints -210 rather than
  // 4294967086.
  return std::to_string(static_cast<int>(code));
}

UINT tpg_CodeOf(const std::string& name) {
  for (const auto& entry : kCodes)
    if (name == entry.name) return entry.code;
  return 0;
}

void tpg_Answer(TpgPage* page, UINT code, LRESULT answer, int times) {
  for (TpgAnswer& a : page->answers) {
    if (a.code == code) {
      a.answer = answer;
      a.times = times;
      return;
    }
  }
  page->answers.push_back(TpgAnswer{code, answer, times});
}

PROPSHEETPAGEW tpg_Record(HINSTANCE module, DWORD templateId, TpgPage* page, DWORD flags) {
  PROPSHEETPAGEW record{};
  record.dwSize = PROPSHEETPAGEW_V3_SIZE;
  record.dwFlags = flags;
  record.hInstance = module;
  record.pszTemplate = MAKEINTRESOURCEW(templateId);
  record.pfnDlgProc = tpg_PageProc;
  record.lParam = reinterpret_cast<LPARAM>(page);
  if (page != nullptr) page->templateId = templateId;
  return record;
}

INT_PTR CALLBACK tpg_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* page = record != nullptr ? reinterpret_cast<TpgPage*>(record->lParam) : nullptr;
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
    if (page == nullptr) return TRUE;
    page->initRecord = record;
    page->initParam = record->lParam;
    page->window = window;
    if (page->onMessage != nullptr) page->onMessage(page, window, message, wParam, lParam);
    return TRUE;
  }
  TpgPage* page = local_Page(window);
  if (page == nullptr) return FALSE;
  if (message == WM_COMMAND) {
    if (page->onMessage != nullptr) page->onMessage(page, window, message, wParam, lParam);
    // OK and Cancel send BN_CLICKED as well; without the ID test they would mark the page as
    // changed.
    if (page->changedOnEdit && local_IsChange(wParam) && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
      SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
    return FALSE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  const UINT code = notify->hdr.code;
  page->codes.push_back(code);
  LRESULT answer = 0;
  bool answered = false;
  for (TpgAnswer& a : page->answers) {
    if (a.code != code || a.times < 0) continue;
    answer = a.answer;
    answered = true;
    // Zero means always, so a spent entry must go to -1: times 2 runs 2, 1, -1.
    if (a.times > 0 && --a.times == 0) a.times = -1;  // used up
  }
  if (code == PSN_SETACTIVE && page->changedOnSetActive)
    SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
  if (page->onNotify != nullptr) {
    // A hook counts as answering only when it changes the value; writing 0 over an unanswered 0
    // still returns FALSE.
    const LRESULT before = answer;
    page->onNotify(page, window, code, notify, &answer);
    answered = answered || answer != before;
  }
  if (!answered) return FALSE;
  // TRUE says only that the message was handled; the frame reads the answer itself from
  // DWLP_MSGRESULT.
  SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
  return TRUE;
}
