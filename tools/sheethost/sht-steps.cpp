// The steps of a script, played inside a sheet or a dialog with the
// window system's input driver.
#include <cstdlib>

#include "sht-private.h"

namespace {

// Base 0 lets a script write numbers in C style: "16" and "0x10" both give 16, while "010" is
// octal and gives 8. Text that does not begin with a number gives 0 with no error.
long local_Number(const std::string& text) { return strtol(text.c_str(), nullptr, 0); }

HWND local_CurrentPage(HWND frame) { return reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// A control of the current page, else of the frame (a dialog's own).
HWND local_Control(const ShtBlock* block, HWND window, const std::string& id, std::string* why) {
  const int number = static_cast<int>(local_Number(id));
  // Controls of a page are children of the page's own window, and GetDlgItem looks only at direct
  // children, so the page has to be asked before the frame. When both hold the same id, the page's
  // control wins.
  HWND page = block->sheet ? local_CurrentPage(window) : nullptr;
  HWND control = page != nullptr ? GetDlgItem(page, number) : nullptr;
  if (control == nullptr) control = GetDlgItem(window, number);
  if (control == nullptr) *why = "no control " + id + (block->sheet ? " on the current page or the frame" : " in the dialog");
  return control;
}

struct KeyName {
  const char* name;
  UINT key;
};
// Names are compared exactly, in lower case. local_Key uses 0 for "not found", so no row may have
// a key code of 0.
constexpr KeyName kKeys[] = {{"tab", VK_TAB},     {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"space", VK_SPACE},
                             {"up", VK_UP},       {"down", VK_DOWN},    {"left", VK_LEFT},  {"right", VK_RIGHT},
                             {"f1", VK_F1},       {"home", VK_HOME},    {"end", VK_END},    {"delete", VK_DELETE},
                             {"back", VK_BACK}};

struct ScrollName {
  const char* name;
  int code;
};
constexpr ScrollName kScrolls[] = {{"lineup", SB_LINEUP},     {"linedown", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
                                   {"pagedown", SB_PAGEDOWN}, {"thumb", SB_THUMBPOSITION}, {"top", SB_TOP},
                                   {"bottom", SB_BOTTOM}};

// Turns the first argument into a key code, by name or else by number, and the remaining ones into
// modifier bits. As with the other step functions, an empty answer means success and any other
// text is the reason of the failure.
std::string local_Key(const ShtStep& step) {
  UINT key = 0;
  for (const KeyName& k : kKeys)
    if (step.args[0] == k.name) key = k.key;
  if (key == 0) {
    char* end = nullptr;
    key = static_cast<UINT>(strtoul(step.args[0].c_str(), &end, 0));
    // The whole argument must be a number: "0x41" passes as 65, "4x" stops at the x and is
    // refused, and an empty text or a plain 0 is refused through the zero key.
    if (end == nullptr || *end != 0 || key == 0) return "unknown key \"" + step.args[0] + "\"";
  }
  UINT modifiers = 0;
  // The bits are ORed together, so the order of the modifiers and repeated ones make no
  // difference.
  for (size_t i = 1; i < step.args.size(); ++i) {
    const std::string& m = step.args[i];
    if (m == "shift") {
      modifiers |= PLAT_KEY_SHIFT;
    } else if (m == "ctrl") {
      modifiers |= PLAT_KEY_CONTROL;
    } else if (m == "alt") {
      modifiers |= PLAT_KEY_ALT;
    } else {
      return "unknown modifier \"" + m + "\"";
    }
  }
  return plat_Key(key, modifiers) ? std::string() : "the key found no window that takes it";
}

// A button of the frame or dialog, pressed as a person does.
std::string local_Button(HWND window, int id, const char* name) {
  HWND button = GetDlgItem(window, id);
  if (button == nullptr) return std::string("there is no ") + name + " button";
  // The state is tested before the click so that the script gets a reason it can act on. A hidden
  // button gets the same answer as a disabled one.
  if (!IsWindowEnabled(button) || !IsWindowVisible(button)) return std::string(name) + " is not enabled";
  return plat_Click(button) ? std::string() : std::string("the click on ") + name + " was dropped";
}

// Finds the page index from a quoted title or a bare number, then turns to it through the tab
// control, or through the frame itself when it has no tab control.
std::string local_Tab(const ShtStep& step, HWND frame) {
  const int count = plat_PropSheetPageCount(frame);
  // -1 stands for "no match yet" and also keeps the loop running, so among pages with equal titles
  // the first one is taken.
  int index = -1;
  if (step.quoted[0]) {
    for (int i = 0; i < count && index < 0; ++i) {
      WCHAR title[128];
      plat_PropSheetPageTitle(frame, i, title, 128);
      if (sht_Wide(step.args[0]) == title) index = i;
    }
    if (index < 0) return "no page titled \"" + step.args[0] + "\"";
  } else {
    index = static_cast<int>(local_Number(step.args[0]));
    // Pages count from 0: a sheet with 3 pages takes 0 to 2, and 3 is answered with "no page 3
    // (the sheet has 3)".
    if (index < 0 || index >= count) return "no page " + step.args[0] + " (the sheet has " + std::to_string(count) + ")";
  }
  HWND tab = GetDlgItem(frame, PSH_TABCONTROL_ID);
  // A refused change is the page's answer, not a failure of the step.
  if (tab != nullptr) {
    if (!IsWindowEnabled(tab)) return "the tabs take no input";
    plat_ChooseIndex(tab, index, FALSE);
  } else {
    SendMessageW(frame, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The messages are handled here so that the next step meets the new page rather than a turn
    // still in progress.
    plat_Pump();
  }
  return {};
}

// Checks afterwards that a modal was shown. The answers lie in a queue in script order, and
// queueIndex gives the place of each expect in it. The map is keyed by the step's address, so the
// steps must not be copied or moved while the run lasts.
std::string local_Expect(const ShtRun* run, const ShtStep& step) {
  const auto found = run->queueIndex.find(&step);
  if (found == run->queueIndex.end()) return {};
  // Queued less remaining is the number of answers used up. With 3 queued and 1 remaining, 2 are
  // taken: the expects at places 0 and 1 were shown, the one at place 2 was not.
  const DWORD taken = run->queued - plat_ScriptRemaining();
  if (found->second < taken) return {};
  std::string what = step.args[0];
  if (what == "message") {
    what = "message box";
    // From index 1 on the arguments are read as pairs of word and value. For caption "C" answer
    // ok, the text becomes: message box caption "C"; the answer pair is passed over.
    for (size_t i = 1; i + 1 < step.args.size(); i += 2)
      if (step.args[i] == "caption" || step.args[i] == "text") what += " " + step.args[i] + " \"" + step.args[i + 1] + "\"";
  } else if (what == "dialog") {
    what += " " + step.args[1];
  }
  return "the expected " + what + " was not shown";
}

bool local_Is(const ShtStep& step, const char* verb) { return step.verb == verb; }

}  // namespace

// Runs one step and returns an empty string or the reason it failed. Verbs that need no control
// are handled first; the others share one control lookup. Arguments are indexed without a size
// check, so the steps must come from sht_ParseScript, which refuses a missing argument.
std::string sht_DoStep(ShtRun* run, const ShtBlock* block, HWND window, const ShtStep& step) {
  std::string why;
  const std::vector<std::string>& a = step.args;
  if (local_Is(step, "expect")) return local_Expect(run, step);
  if (local_Is(step, "tab")) {
    if (!block->sheet) return "a dialog has no tabs";
    return local_Tab(step, window);
  }
  if (local_Is(step, "ok")) return local_Button(window, IDOK, "OK");
  if (local_Is(step, "cancel")) return local_Button(window, IDCANCEL, "Cancel");
  if (local_Is(step, "apply")) return local_Button(window, PSH_APPLY_ID, "Apply");
  if (local_Is(step, "help")) return local_Button(window, IDHELP, "Help");
  if (local_Is(step, "back")) return local_Button(window, PSH_BACK_ID, "Back");
  if (local_Is(step, "next")) return local_Button(window, PSH_NEXT_ID, "Next");
  if (local_Is(step, "finish")) return local_Button(window, PSH_FINISH_ID, "Finish");
  if (local_Is(step, "type")) return plat_Type(sht_Wide(a[0]).c_str()) ? "" : "no window has the focus";
  if (local_Is(step, "leave")) return plat_Key(VK_TAB, 0) ? "" : "no window has the focus";
  if (local_Is(step, "key")) return local_Key(step);
  if (local_Is(step, "wait")) {
    // Sleep blocks this thread, so messages arriving meanwhile are handled only by the pump after
    // it. Without an argument only the pump runs.
    if (!a.empty()) Sleep(static_cast<DWORD>(local_Number(a[0])));
    plat_Pump();
    return {};
  }
  if (local_Is(step, "page")) {
    if (!block->sheet) return "a dialog has no pages";
    const int current = plat_PropSheetCurrentPage(window);
    WCHAR title[128];
    plat_PropSheetPageTitle(window, current, title, 128);
    run->result->reads.push_back(sht_At(step.line) + "page " + std::to_string(current) + " \"" + sht_Narrow(title) +
                                 "\" template " + std::to_string(plat_PropSheetPageTemplate(window, current)));
    return {};
  }
  if (local_Is(step, "png")) {
    const std::vector<std::string> files = block->sheet ? sht_WritePictures(window, a[0], &why)
                                                        : sht_WriteDialogPicture(window, block->templateId, a[0], &why);
    // The files are added before why is returned, so pictures written ahead of a failure still
    // appear in the result.
    run->result->pictures.insert(run->result->pictures.end(), files.begin(), files.end());
    return why;
  }
  // Has to stand before the control lookup, which reads a[0]. With an id, f1 falls through to the
  // control's own branch below.
  if (local_Is(step, "f1") && a.empty()) return plat_Help(nullptr) ? "" : "no window has the focus";
  // The rest act on a control.
  HWND control = local_Control(block, window, a[0], &why);
  if (control == nullptr) return why;
  const std::string dropped = "control " + a[0] + " takes no input";
  if (local_Is(step, "click")) return plat_Click(control) ? "" : dropped;
  if (local_Is(step, "dblclick")) return plat_DoubleClick(control) ? "" : dropped;
  if (local_Is(step, "rclick")) return plat_RightClick(control) ? "" : dropped;
  if (local_Is(step, "f1")) return plat_Help(control) ? "" : dropped;
  if (local_Is(step, "settext")) return plat_SetText(control, sht_Wide(a[1]).c_str()) ? "" : dropped;
  if (local_Is(step, "choose")) {
    // The quotes decide the meaning: choose 5 "3" looks for a row with the text 3, choose 5 3
    // takes the row with index 3.
    const bool ok = step.quoted[1] ? plat_ChooseText(control, sht_Wide(a[1]).c_str())
                                   : plat_ChooseIndex(control, static_cast<int>(local_Number(a[1])), FALSE);
    return ok ? "" : "control " + a[0] + " has no row " + (step.quoted[1] ? "\"" + a[1] + "\"" : a[1]);
  }
  if (local_Is(step, "spin")) return plat_Spin(control, static_cast<int>(local_Number(a[1]))) ? "" : dropped;
  if (local_Is(step, "track")) return plat_Track(control, static_cast<int>(local_Number(a[1]))) ? "" : dropped;
  if (local_Is(step, "drag")) {
    return plat_Drag(control, static_cast<int>(local_Number(a[1])), static_cast<int>(local_Number(a[2])),
                     static_cast<int>(local_Number(a[3])), static_cast<int>(local_Number(a[4])))
               ? ""
               : dropped;
  }
  if (local_Is(step, "scroll")) {
    // The marker is -1 and not 0, because SB_LINEUP is itself 0.
    int code = -1;
    for (const ScrollName& s : kScrolls)
      if (a[1] == s.name) code = s.code;
    if (code < 0) return "unknown scroll \"" + a[1] + "\"";
    // The position is optional and is passed as 0 when the script gives none.
    return plat_Scroll(control, code, a.size() > 2 ? static_cast<int>(local_Number(a[2])) : 0) ? "" : dropped;
  }
  if (local_Is(step, "read")) {
    run->result->reads.push_back(sht_At(step.line) + "read " + a[0] + ": " + sht_ControlText(control));
    return {};
  }
  // Reached by a verb that none of the branches above knows, once its control has been found.
  return "the step cannot run here";
}
