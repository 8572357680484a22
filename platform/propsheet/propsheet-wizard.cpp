// Wizards: the Back, Next and Finish buttons and the moves between pages.
#include "propsheet-private.h"

namespace {

// Sets the wizard's button states and carries out its moves. A move asks the current page with
// PSN_WIZBACK or PSN_WIZNEXT, then with PSN_KILLACTIVE, and only then activates the target,
// passing the old page as the one to return to. Finish asks once and ends the sheet with 1.
void local_Enable(HWND frame, int id, bool enable) {
  HWND button = GetDlgItem(frame, id);
  if (button != nullptr) EnableWindow(button, enable ? TRUE : FALSE);
}

void local_Visible(HWND frame, int id, bool visible) {
  HWND button = GetDlgItem(frame, id);
  if (button != nullptr) ShowWindow(button, visible ? SW_SHOW : SW_HIDE);
}

}  // namespace

void psp_WizardButtons(PspSheet* sheet, DWORD buttons) {
  sheet->wizardButtons = buttons;
  HWND frame = sheet->frame;
  const bool finish = (buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  const bool bothShown = (sheet->flags & PSH_WIZARDHASFINISH) != 0;
  local_Enable(frame, PSH_BACK_ID, (buttons & PSWIZB_BACK) != 0);
  local_Enable(frame, PSH_NEXT_ID, (buttons & PSWIZB_NEXT) != 0);
  local_Enable(frame, PSH_FINISH_ID, (buttons & PSWIZB_FINISH) != 0);
  local_Visible(frame, PSH_NEXT_ID, bothShown || !finish);
  local_Visible(frame, PSH_FINISH_ID, bothShown || finish);
  // Enter presses the button that moves on.
  SendMessageW(frame, DM_SETDEFID, finish && !bothShown ? PSH_FINISH_ID : PSH_NEXT_ID, 0);
}

void psp_WizardMove(PspSheet* sheet, int dir) {
  const int from = sheet->current;
  const LRESULT answer = psp_Notify(sheet, from, dir < 0 ? PSN_WIZBACK : PSN_WIZNEXT, 0);
  if (!IsWindow(sheet->frame) || sheet->ended || answer == -1) return;
  // Answer 0 goes to the neighbour, so Next on page 2 aims at 3; an answer other than 0 and -1
  // names a page by its template. A target outside the slots leaves the page as it is.
  const int target = answer == 0 ? from + dir : psp_FindTemplate(sheet, answer);
  if (target < 0 || target >= static_cast<int>(sheet->slots.size()) || target == from) return;
  if (psp_Notify(sheet, from, PSN_KILLACTIVE, 0) != 0) return;
  psp_Activate(sheet, target, dir, from);
}

void psp_WizardFinish(PspSheet* sheet) {
  if (psp_Notify(sheet, sheet->current, PSN_WIZFINISH, 0) != 0) return;
  psp_End(sheet, 1);
}
