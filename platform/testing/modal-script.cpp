// The scripts that answer modals, one per thread, the records of every
// modal, and the errors a script finds.
#include <deque>
#include <map>
#include <mutex>

#include "testing-private.h"
#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/user-dialogs.h"

namespace {

// Answers modals from a queue of steps that each thread sets up for itself. tst_ModalOpened makes
// the record, tst_ModalIdle takes steps until the modal ends or is left running, and
// tst_ModalClosed stores the answer. Under a script, a modal that the next step does not fit is
// cancelled and leaves an error text. Scripts, records, errors and the two tables keyed by frame
// address share the one lock in ScriptState. It is not recursive, so code that may call back into
// these functions must run outside it.
struct Step {
  PlatModalStep step{};
  std::u16string caption, text, answerText;
  bool hasCaption = false, hasText = false;
};

// Steps are used from the front. A script with no steps still counts as active, so a modal opened
// under it is cancelled with an error.
struct Script {
  std::deque<Step> steps;
};

// Owns the texts. The pointers in the inner record are filled only in the copy that plat_ModalGet
// hands out.
struct Record {
  PlatModalRecord record{};
  std::u16string caption, text, detail;
};

struct ScriptState {
  std::mutex lock;
  std::map<DWORD, Script> scripts;  // by thread
  std::deque<Record> records;       // stable addresses for the texts
  std::vector<std::u16string> errors;
  uint64_t limit = 10000;
};

ScriptState& local_State() {
  // Made on first use, so that static initialisers can reach it, and never deleted, so that it
  // outlives static destructors.
  static auto* state = new ScriptState;
  return *state;
}

// Drops the scripts of every thread, not just the caller's, and puts the time limit back to its
// default.
void local_Reset() {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.scripts.clear();
  state.records.clear();
  state.errors.clear();
  state.limit = 10000;
}

// The initialiser runs for its side effect, registering the reset; the comma expression only
// supplies a value to store.
[[maybe_unused]] const bool g_scriptHooked = (plat_AddResetHook(local_Reset), true);

const char16_t* local_KindName(DWORD kind) {
  switch (kind) {
    case PLAT_MODAL_MESSAGEBOX: return u"message box";
    case PLAT_MODAL_DIALOG: return u"dialog";
    case PLAT_MODAL_PROPSHEET: return u"property sheet";
    case PLAT_MODAL_OPENFILE: return u"open-file dialog";
    case PLAT_MODAL_SAVEFILE: return u"save-file dialog";
    case PLAT_MODAL_COLOR: return u"colour dialog";
    case PLAT_MODAL_SHELLEXECUTE: return u"ShellExecuteW";
    case PLAT_MODAL_WINHELP: return u"WinHelpW";
    default: return u"modal";
  }
}

// Gives, for example, dialog 101 "Options": and then at most 80 characters of the text. A template
// id of 0 and an empty text are left out.
std::u16string local_Describe(const UsrModal* frame) {
  std::u16string text = local_KindName(frame->kind);
  if (frame->templateId != 0) {
    text += u" ";
    // The digits are plain ASCII, so each can be widened by itself.
    for (char c : std::to_string(frame->templateId)) text.push_back(static_cast<char16_t>(c));
  }
  text += u" \"" + frame->caption + u"\"";
  if (!frame->text.empty()) text += u": " + frame->text.substr(0, 80);
  return text;
}

// Takes the lock itself. Code that already holds it must push to errors directly, as tst_ModalIdle
// does.
void local_Error(std::u16string text) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.errors.push_back(std::move(text));
}

// What a step leaves unset fits anything: the ANY kind, template id 0, a null caption or text. The
// caption must be equal, while the text need only occur somewhere in the modal's text. An empty
// caption is therefore a real condition, met only by a modal without one.
bool local_Matches(const Step& step, const UsrModal* frame) {
  if (step.step.kind != PLAT_MODAL_ANY && step.step.kind != frame->kind) return false;
  if (step.step.templateId != 0 && step.step.templateId != frame->templateId) return false;
  if (step.hasCaption && step.caption != frame->caption) return false;
  if (step.hasText && frame->text.find(step.text) == std::u16string::npos) return false;
  return true;
}

// The frame's record index, kept in a side table by frame address.
std::map<const UsrModal*, size_t>& local_Open() {
  static auto* open = new std::map<const UsrModal*, size_t>;
  return *open;
}

// Frames that took a RUN step, by address.
std::map<const UsrModal*, bool>& local_Running() {
  static auto* running = new std::map<const UsrModal*, bool>;
  return *running;
}

// Modal and its owner as the step's callback sees them.
void local_Info(const UsrModal* frame, PlatModalInfo* info) {
  info->kind = frame->kind;
  info->window = frame->window;
  info->owner = frame->owner;
  info->caption = frame->caption.c_str();
  info->text = frame->text.c_str();
  info->style = frame->style;
  info->templateId = frame->templateId;
}

void local_Answer(UsrModal* frame, const Step& step) {
  // A modal with a window is ended through usr_EndModal. A windowless one has no loop of its own
  // to tell, so its result is written into the frame.
  if (frame->window != nullptr) {
    usr_EndModal(frame->window, step.step.answer);
    return;
  }
  frame->result = step.step.answer;
  frame->answerText = step.answerText;
  frame->answerColour = step.step.answerColour;
  // Tells an answer from a cancel; the common dialogs read answerText and answerColour only when
  // it is set.
  frame->answered = true;
  frame->ended = true;
}

}  // namespace

void tst_Cancel(UsrModal* frame) {
  if (frame->window != nullptr) {
    HWND cancel = GetDlgItem(frame->window, IDCANCEL);
    // Sent as if the Cancel button was clicked, so the dialog's own handler runs. The handle is
    // null when there is no such button.
    SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    // A dialog may ignore or refuse the command, so it is then ended by force.
    if (!usr_FrameEnded(frame)) usr_EndModal(frame->window, IDCANCEL);
    return;
  }
  frame->result = IDCANCEL;
  frame->answered = false;
  frame->ended = true;
}

bool tst_ScriptActive() {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.scripts.count(GetCurrentThreadId()) != 0;
}

void tst_ModalOpened(UsrModal* frame) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  Record& record = state.records.emplace_back();
  record.caption = frame->caption;
  record.text = frame->text;
  record.record.kind = frame->kind;
  record.record.owner = frame->owner;
  record.record.style = frame->style;
  record.record.templateId = frame->templateId;
  record.record.thread = GetCurrentThreadId();
  // The index is kept instead of a pointer, because clearing or forgetting records moves or
  // removes them while the modal is still open.
  local_Open()[frame] = state.records.size() - 1;
}

void tst_ModalClosed(const UsrModal* frame) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = local_Open().find(frame);
  if (found != local_Open().end()) {
    // An index of SIZE_MAX, set when the record was removed, fails this test, so the answer is not
    // stored anywhere.
    if (found->second < state.records.size()) {
      Record& record = state.records[found->second];
      record.record.answer = frame->result;
      // The chosen file takes the place of the initial text in the record.
      if (!frame->answerText.empty()) record.text = frame->answerText;
    }
    local_Open().erase(found);
  }
  // Frames live on the stack, so a later modal may get the same address. A mark left behind would
  // make it wait instead of taking a step.
  local_Running().erase(frame);
}

bool tst_ModalIdle(UsrModal* frame) {
  Step step;
  {
    ScriptState& state = local_State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto script = state.scripts.find(GetCurrentThreadId());
    if (script == state.scripts.end()) return false;
    // A modal that took a RUN step is left to run by itself and uses up no more steps.
    if (local_Running().count(frame) != 0) return false;
    std::deque<Step>& steps = script->second.steps;
    // A repeating step is dropped at the first modal it does not fit. With repeating steps for a
    // message box and then a dialog, an opening dialog removes the first and is answered by the
    // second, which stays.
    while (!steps.empty() && (steps.front().step.flags & PLAT_STEP_WHILE_MATCHING) != 0 &&
           !local_Matches(steps.front(), frame))
      steps.pop_front();
    if (!steps.empty() && (steps.front().step.flags & PLAT_STEP_WHILE_MATCHING) != 0 &&
        steps.front().step.action == PLAT_STEP_ANSWER) {
      step = steps.front();  // stays for the next modal like it
    } else if (script->second.steps.empty()) {
      state.errors.push_back(u"a " + local_Describe(frame) + u" is still open when the script's steps are used up");
      // Action 0 is none of the known steps, so the switch below falls to its default and cancels
      // the modal.
      step.step.action = 0;
    } else if (!local_Matches(script->second.steps.front(), frame)) {
      state.errors.push_back(u"unexpected " + local_Describe(frame));
      step.step.action = 0;
    } else {
      step = script->second.steps.front();
      script->second.steps.pop_front();
      // Marked while the lock is held, before the step is acted on.
      if (step.step.action == PLAT_STEP_RUN) local_Running()[frame] = true;
    }
  }
  // The lock is released by now and step is a copy. Callbacks and dialog handlers run from here
  // may open modals or add steps, which would deadlock under the lock.
  switch (step.step.action) {
    case PLAT_STEP_ANSWER:
      local_Answer(frame, step);
      return true;
    case PLAT_STEP_ACTION: {
      PlatModalInfo info{};
      local_Info(frame, &info);
      if (step.step.callback != nullptr) step.step.callback(&info, step.step.data);
      return true;
    }
    case PLAT_STEP_RUN: {
      DWORD ticks = 0;
      // The clock is moved on only when it is a fixed one; the step then adds its ticks to the
      // present value.
      if (kern_FixedTicks(&ticks) && step.step.ticks != 0) {
        ticks += step.step.ticks;
        plat_SetTickCount(&ticks);
      }
      return true;
    }
    default:
      tst_Cancel(frame);
      return true;
  }
}

void tst_ModalTimedOut(UsrModal* frame) {
  // Returns with the lock free again, as tst_Cancel needs: it runs the dialog's own handler.
  local_Error(u"a " + local_Describe(frame) + u" waited past the time limit");
  tst_Cancel(frame);
}

uint64_t tst_TimeLimit() {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.limit;
}

bool tst_RecordCall(DWORD kind, HWND owner, std::u16string caption, std::u16string text, std::u16string detail,
                    UINT style, DWORD templateId, INT_PTR* answer) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  bool scripted = false;
  auto script = state.scripts.find(GetCurrentThreadId());
  // Only the kind is compared. If the front step does not fit, it stays, and *answer keeps the
  // default the caller must have put there.
  if (script != state.scripts.end() && !script->second.steps.empty() &&
      script->second.steps.front().step.kind == kind) {
    *answer = script->second.steps.front().step.answer;
    script->second.steps.pop_front();
    scripted = true;
  }
  Record& record = state.records.emplace_back();
  record.caption = std::move(caption);
  record.text = std::move(text);
  record.detail = std::move(detail);
  record.record.kind = kind;
  record.record.owner = owner;
  record.record.style = style;
  record.record.templateId = templateId;
  record.record.answer = *answer;
  record.record.thread = GetCurrentThreadId();
  return scripted;
}

PLATAPI void plat_ScriptBegin(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Replaces a script the thread already has; its remaining steps are dropped without an error.
  state.scripts[GetCurrentThreadId()] = Script{};
}

PLATAPI BOOL plat_ScriptAdd(const PlatModalStep* step) {
  if (step == nullptr || step->action < PLAT_STEP_ANSWER || step->action > PLAT_STEP_RUN) return FALSE;
  // Only an answer can repeat, since it ends the modal. An action that stayed in front would be
  // taken again for the same modal without end.
  if ((step->flags & PLAT_STEP_WHILE_MATCHING) != 0 && step->action != PLAT_STEP_ANSWER) return FALSE;
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  auto script = state.scripts.find(GetCurrentThreadId());
  if (script == state.scripts.end()) return FALSE;
  Step copy;
  copy.step = *step;
  // Remembered apart from the strings, so that null (not compared) stays distinct from empty.
  copy.hasCaption = step->caption != nullptr;
  copy.hasText = step->text != nullptr;
  copy.caption = usr_Copy(step->caption);
  copy.text = usr_Copy(step->text);
  copy.answerText = usr_Copy(step->answerText);
  // The step keeps its own copies; the caller's pointers may not outlive this call and are
  // cleared.
  copy.step.caption = nullptr;
  copy.step.text = nullptr;
  copy.step.answerText = nullptr;
  script->second.steps.push_back(std::move(copy));
  return TRUE;
}

// Counts repeating steps as well, unlike the check in plat_ScriptEnd. Zero also means that there
// is no script.
PLATAPI DWORD plat_ScriptRemaining(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  auto script = state.scripts.find(GetCurrentThreadId());
  return script != state.scripts.end() ? static_cast<DWORD>(script->second.steps.size()) : 0;
}

PLATAPI void plat_ScriptEnd(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  auto script = state.scripts.find(GetCurrentThreadId());
  if (script == state.scripts.end()) return;
  size_t left = 0;
  // Repeating steps may be left over, as they have no fixed number of uses. Three steps left, one
  // of them repeating, are reported as 2.
  for (const Step& step : script->second.steps)
    if ((step.step.flags & PLAT_STEP_WHILE_MATCHING) == 0) ++left;
  if (left != 0) {
    std::u16string text = u"the script ended with steps left: ";
    for (char c : std::to_string(left)) text.push_back(static_cast<char16_t>(c));
    state.errors.push_back(text);
  }
  state.scripts.erase(script);
}

PLATAPI BOOL plat_ScriptActive(void) { return tst_ScriptActive() ? TRUE : FALSE; }

PLATAPI DWORD plat_ModalCount(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  return static_cast<DWORD>(state.records.size());
}

PLATAPI BOOL plat_ModalGet(DWORD index, PlatModalRecord* record) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (record == nullptr || index >= state.records.size()) return FALSE;
  Record& kept = state.records[index];
  *record = kept.record;
  // The pointers lead into the kept record. They end with plat_ModalClear, a reset or
  // tst_ForgetKind; adding records does not move them.
  record->caption = kept.caption.c_str();
  record->text = kept.text.c_str();
  record->detail = kept.detail.c_str();
  return TRUE;
}

PLATAPI void plat_ModalClear(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.records.clear();
  // Open modals keep no index into a cleared list.
  for (auto& open : local_Open()) open.second = SIZE_MAX;
}

// Closes the gaps and renumbers: with records of kinds A, B, A, B, forgetting A moves 1 to 0 and 3
// to 1, and open modals get the new index. One whose record went, or was gone already, gets
// SIZE_MAX.
void tst_ForgetKind(DWORD kind) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  std::deque<Record> kept;
  std::map<size_t, size_t> moved;
  for (size_t i = 0; i < state.records.size(); ++i) {
    if (state.records[i].record.kind == kind) continue;
    moved[i] = kept.size();
    kept.push_back(std::move(state.records[i]));
  }
  state.records = std::move(kept);
  for (auto& open : local_Open()) {
    auto found = moved.find(open.second);
    open.second = found != moved.end() ? found->second : SIZE_MAX;
  }
}

PLATAPI DWORD plat_ModalErrorCount(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  return static_cast<DWORD>(state.errors.size());
}

PLATAPI DWORD plat_ModalErrorGet(DWORD index, WCHAR* text, DWORD chars) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (index >= state.errors.size()) return 0;
  if (text != nullptr && chars > 0) usr_CopyOut(state.errors[index], text, static_cast<int>(chars));
  // The full length without the NUL, however little was copied. A first call with null text thus
  // gives the buffer size less one.
  return static_cast<DWORD>(state.errors[index].size());
}

PLATAPI void plat_ModalErrorsClear(void) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.errors.clear();
}

PLATAPI void plat_ModalSetTimeLimit(DWORD milliseconds) {
  ScriptState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Zero brings back the default of 10000 and does not mean "no limit".
  state.limit = milliseconds != 0 ? milliseconds : 10000;
}
