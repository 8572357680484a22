// One run of the sheet driver: the script's queue of modal steps, the
// blocks of steps that run inside the modals, and the failures.
#include <cstdint>
#include <cstdlib>

#include "sht-private.h"

namespace {

// Declared early because local_QueueExpects stores it as a callback, while its body needs
// local_Fail from further down.
void CALLBACK local_RunBlock(const PlatModalInfo* modal, void* data);

// The expect's answer: a name or a number.
INT_PTR local_Answer(const std::string& text) {
  if (text == "ok") return IDOK;
  if (text == "cancel") return IDCANCEL;
  if (text == "yes") return IDYES;
  if (text == "no") return IDNO;
  // Base 0 takes decimal, hex and octal: "16", "0x10" and "020" all answer 16.
  return static_cast<INT_PTR>(strtol(text.c_str(), nullptr, 0));
}

COLORREF local_Colour(const std::string& text) {
  // Skips a leading "#" if there is one. The text has red first, while a COLORREF has red in its
  // lowest byte: "#FF8000" becomes 0x000080FF.
  const unsigned long rgb = strtoul(text.c_str() + (text.empty() || text[0] != '#' ? 0 : 1), nullptr, 16);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Adds one step to the platform's script and counts it. The flags tell an empty caption or text,
// which must be matched as such, from none at all, which is passed as null.
void local_Add(ShtRun* run, const PlatModalStep& step, const std::u16string& caption, const std::u16string& text,
               bool hasCaption, bool hasText, const std::u16string& answerText) {
  PlatModalStep copy = step;
  // These pointers lead into the caller's strings, which therefore have to live until
  // plat_ScriptAdd returns.
  copy.caption = hasCaption ? caption.c_str() : nullptr;
  copy.text = hasText ? text.c_str() : nullptr;
  copy.answerText = answerText.empty() ? nullptr : answerText.c_str();
  plat_ScriptAdd(&copy);
  // The count before this line is the new step's index. It must grow once for each step added,
  // because sht_Run works out from it which step was never reached.
  ++run->queued;
}

// The run owns the block and the platform holds only its raw address. Each block is allocated by
// itself, so that address stays good when the vector of blocks grows.
ShtBlock* local_Block(ShtRun* run, const std::vector<ShtStep>* steps, bool sheet, bool top, int line) {
  auto block = std::make_unique<ShtBlock>();
  block->run = run;
  block->steps = steps;
  block->sheet = sheet;
  block->top = top;
  block->line = line;
  run->blocks.push_back(std::move(block));
  return run->blocks.back().get();
}

// The expects that stand before the first other step of the sheet: modals
// the sheet shows as it opens, before its steps can run.
size_t local_OpeningExpects(const std::vector<ShtStep>& steps) {
  size_t n = 0;
  while (n < steps.size() && steps[n].verb == "expect") ++n;
  return n;
}

// Queues the expects in steps[first, end) and skips the other verbs. The arguments are read by
// position without checks: local_CheckExpect has already made sure that they are there.
void local_QueueExpects(ShtRun* run, const std::vector<ShtStep>& steps, size_t first = 0, size_t end = SIZE_MAX) {
  for (size_t i = first; i < steps.size() && i < end; ++i) {
    const ShtStep& step = steps[i];
    if (step.verb != "expect") continue;
    const std::vector<std::string>& a = step.args;
    const std::string& kind = a[0];
    PlatModalStep platform{};
    std::u16string caption, text, answerText;
    bool hasCaption = false, hasText = false;
    if (kind == "message") {
      platform.kind = PLAT_MODAL_MESSAGEBOX;
      // Walks the arguments in pairs of word and value. The closing "answer" pair is passed over
      // here and its value taken from the end below.
      for (size_t i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "caption") {
          caption = sht_Wide(a[i + 1]);
          hasCaption = true;
        } else if (a[i] == "text") {
          text = sht_Wide(a[i + 1]);
          hasText = true;
        }
      }
      platform.action = PLAT_STEP_ANSWER;
      platform.answer = local_Answer(a.back());
    } else if (kind == "dialog" || kind == "sheet") {
      platform.kind = kind == "dialog" ? PLAT_MODAL_DIALOG : PLAT_MODAL_PROPSHEET;
      if (kind == "dialog") platform.templateId = static_cast<DWORD>(strtoul(a[1].c_str(), nullptr, 0));
      // Only a quoted word is a caption, so in expect sheet answer 1 the word answer is not taken
      // for one.
      if (kind == "sheet" && a.size() > 1 && step.quoted[1]) {
        caption = sht_Wide(a[1]);
        hasCaption = true;
      }
      // With an answer the modal is closed by the platform at once. Otherwise local_RunBlock runs
      // the inner steps in it; empty braces also come this way, with a block of no steps.
      const bool answered = step.inner.empty() && a.size() >= 3 && a[a.size() - 2] == "answer";
      if (!answered) {
        platform.action = PLAT_STEP_ACTION;
        platform.callback = local_RunBlock;
        ShtBlock* block = local_Block(run, &step.inner, kind == "sheet", false, step.line);
        block->templateId = platform.templateId;
        platform.data = block;
      } else {
        platform.action = PLAT_STEP_ANSWER;
        platform.answer = local_Answer(a.back());
      }
    } else {
      platform.kind = kind == "open" ? PLAT_MODAL_OPENFILE : kind == "save" ? PLAT_MODAL_SAVEFILE : PLAT_MODAL_COLOR;
      platform.action = PLAT_STEP_ANSWER;
      if (a[1] == "cancel") {
        platform.answer = IDCANCEL;
      } else {
        platform.answer = IDOK;
        if (kind == "colour") {
          platform.answerColour = local_Colour(a[2]);
        } else {
          answerText = sht_Wide(a[2]);
        }
      }
    }
    // Stored before local_Add raises the count. The key is the step's address, so the request's
    // steps must not move or change during the run.
    run->queueIndex[&step] = run->queued;
    local_Add(run, platform, caption, text, hasCaption, hasText, answerText);
    // The inner expects follow their own modal directly, since they open while it is still open
    // and before anything later in the outer list.
    local_QueueExpects(run, step.inner);
  }
}

void local_Fail(ShtRun* run, std::string why) { run->result->failures.push_back(std::move(why)); }

// The platform calls this inside an open modal. It runs the block's steps in order and must leave
// the modal closed. Steps may open further modals, so calls nest, one for each modal with steps.
void CALLBACK local_RunBlock(const PlatModalInfo* modal, void* data) {
  auto* block = static_cast<ShtBlock*>(data);
  ShtRun* run = block->run;
  HWND window = modal->window;
  // Noted before the check for an aborted run, so the result tells that the sheet opened even when
  // an opening modal has already failed.
  if (block->top) {
    run->result->opened = true;
    run->result->caption = modal->caption != nullptr ? modal->caption : u"";
    WCHAR title[256] = {};
    if (modal->owner != nullptr) GetWindowTextW(modal->owner, title, 256);
    run->result->ownerTitle = title;
  }
  if (run->aborted) {
    sht_Abort(run, window);
    return;
  }
  const char* what = block->sheet ? "the sheet" : "the dialog";
  int last = block->line;
  for (const ShtStep& step : *block->steps) {
    // An expect may follow the step that closed the window, as with ok and then a message box
    // shown on closing. Any other step needs the window.
    if (plat_ModalEnded(window) && step.verb != "expect") {
      local_Fail(run, sht_At(step.line) + what + " closed before this step");
      sht_Abort(run, nullptr);
      return;
    }
    std::string why = sht_DoStep(run, block, window, step);
    if (!why.empty()) {
      local_Fail(run, sht_At(step.line) + step.verb + ": " + why);
      sht_Abort(run, window);
      return;
    }
    // The step itself can succeed while a modal nested in it failed. That failure is already
    // recorded, so this level only cancels its own window and leaves.
    if (run->aborted) {
      sht_Abort(run, window);
      return;
    }
    last = step.line;
  }
  if (!plat_ModalEnded(window)) {
    local_Fail(run, (last != 0 ? sht_At(last) : std::string()) + what + " is still open after its steps");
    sht_Abort(run, window);
  }
}

}  // namespace

// UTF-8 and UTF-16 through the platform's code pages.
std::u16string sht_Wide(const std::string& utf8) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here. The
  // length is given explicitly, so no terminator is counted or written into the result.
  if (utf8.empty()) return {};
  const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string out(chars > 0 ? static_cast<size_t>(chars) : 0, u'\0');
  if (chars > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), chars);
  return out;
}

std::string sht_Narrow(std::u16string_view text) {
  if (text.empty()) return {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(bytes > 0 ? static_cast<size_t>(bytes) : 0, '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string sht_At(int line) { return "line " + std::to_string(line) + ": "; }

// The order of adding is the order in which the modals must appear. With two plain opening expects
// and no automatic answers, those take indexes 0 and 1, the sheet is topIndex 2, and the later
// expects start at 3.
void sht_Queue(ShtRun* run) {
  const std::vector<ShtStep>& steps = run->request->steps;
  const size_t opening = local_OpeningExpects(steps);
  if (run->request->answerOpeningMessages) {
    PlatModalStep messages{};
    messages.kind = PLAT_MODAL_MESSAGEBOX;
    messages.action = PLAT_STEP_ANSWER;
    messages.answer = IDOK;
    // Meant to answer any number of message boxes with one step, so it stands ahead of the opening
    // expects.
    messages.flags = PLAT_STEP_WHILE_MATCHING;
    local_Add(run, messages, u"", u"", false, false, u"");
  }
  local_QueueExpects(run, steps, 0, opening);
  PlatModalStep top{};
  top.kind = PLAT_MODAL_PROPSHEET;
  top.action = PLAT_STEP_ACTION;
  top.callback = local_RunBlock;
  top.data = local_Block(run, &steps, true, true, 0);
  run->topIndex = run->queued;
  local_Add(run, top, u"", u"", false, false, u"");
  local_QueueExpects(run, steps, opening);
}

void sht_TakeModalErrors(ShtRun* run) {
  for (DWORD i = 0; i < plat_ModalErrorCount(); ++i) {
    WCHAR text[512];
    plat_ModalErrorGet(i, text, 512);
    local_Fail(run, "modal: " + sht_Narrow(text));
  }
  // Cleared once copied, so that a second call does not report the same errors again.
  plat_ModalErrorsClear();
}

// May be called again at each level as nested modals unwind: the script is dropped only the first
// time, while each call cancels the window it is given.
void sht_Abort(ShtRun* run, HWND window) {
  if (!run->aborted) {
    run->aborted = true;
    // The steps left would answer the wrong modals: the errors so far are
    // kept, the note about the dropped steps is not.
    sht_TakeModalErrors(run);
    plat_ScriptEnd();
    plat_ModalErrorsClear();
    // Starts an empty script, so that the run still has one open for modals that appear during the
    // unwinding and for the closing plat_ScriptEnd in sht_Run.
    plat_ScriptBegin();
  }
  if (window == nullptr || plat_ModalEnded(window)) return;
  // First cancels as a press of the Cancel button would, so the window's own handling runs.
  // EndDialog follows only if that did not end the modal.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
  if (!plat_ModalEnded(window)) EndDialog(window, IDCANCEL);
}

bool sht_Run(const ShtRequest& request, ShtResult* result) {
  *result = ShtResult{};
  ShtRun run;
  run.request = &request;
  run.result = result;
  plat_ScriptBegin();
  sht_Queue(&run);
  sht_OpenHost(&run);
  // Steps left: the first one's modal was never shown (or, for the host's
  // own sheet, the sheet never opened).
  const DWORD remaining = plat_ScriptRemaining();
  // After an abort the queue was emptied, so its count says nothing and the cause is already among
  // the failures.
  if (!run.aborted && remaining > 0) {
    // With 5 steps queued and 2 left, indexes 0 to 2 were used and 3 is the first one not shown.
    // An index up to topIndex means the sheet itself did not appear, unless an opening expect with
    // that index gives a more exact message below.
    const DWORD first = run.queued - remaining;
    std::string what = first <= run.topIndex ? std::string("the sheet was not shown") : std::string();
    for (const auto& [step, index] : run.queueIndex) {
      if (index != first) continue;
      what = sht_At(step->line) + "the expected " + step->args[0];
      if (step->args[0] == "dialog") what += " " + step->args[1];
      what += " was not shown";
    }
    local_Fail(&run, what);
  }
  // The errors are collected before the script ends, and those that ending it adds are then
  // cleared, since steps left over have been reported above.
  sht_TakeModalErrors(&run);
  plat_ScriptEnd();
  plat_ModalErrorsClear();
  return result->failures.empty();
}
