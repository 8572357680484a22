// Message boxes: windowless modals of the test script, recorded with their
// owner. Without a script a box takes the next answer of
// plat_MessageBoxScript, else the first button of its style, as a person
// who just presses Enter would.
#include <deque>
#include <mutex>

#include "../testing/testing-private.h"
#include "platform/user-dialogs.h"
#include "user-private.h"

namespace {

// Answers message boxes and lets tests read back what was shown. Both MessageBox entry points
// convert their text to UTF-16 and meet in local_Show, which picks an answer and passes a frame to
// usr_RunWindowless. The queue and the answerer live in one locked state and count only while no
// script is active. The query functions keep no list of their own: they filter the shared modal
// records by kind.
struct Answers {
  std::mutex lock;
  std::deque<int> answers;
  PlatMessageBoxAnswerer answerer = nullptr;
  void* answererData = nullptr;
};

Answers& local_Answers() {
  // Never deleted, so a box shown during static destruction still finds a valid lock and queue.
  static auto* answers = new Answers;
  return *answers;
}

// Drops only the queued answers; an installed answerer stays.
void local_ResetAnswers() {
  Answers& state = local_Answers();
  std::lock_guard<std::mutex> guard(state.lock);
  state.answers.clear();
}

[[maybe_unused]] const bool g_answersHooked = (plat_AddResetHook(local_ResetAnswers), true);

int local_FirstButton(UINT style) {
  // The mask strips icon and default-button bits, so MB_YESNO | MB_ICONQUESTION (0x24) becomes 4
  // and gives IDYES.
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL: return IDYES;
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    default: return IDOK;
  }
}

int local_Show(HWND owner, std::u16string text, std::u16string caption, UINT style) {
  int fallback = local_FirstButton(style);
  PlatMessageBoxAnswerer answerer = nullptr;
  void* answererData = nullptr;
  {
    Answers& state = local_Answers();
    std::lock_guard<std::mutex> guard(state.lock);
    // A queued answer wins over the answerer, which is not called for that box. Under a script the
    // queue is left untouched.
    if (!tst_ScriptActive() && !state.answers.empty()) {
      fallback = state.answers.front();
      state.answers.pop_front();
    } else if (!tst_ScriptActive()) {
      // Function and data are copied under one lock, so they belong to the same
      // plat_MessageBoxAnswerer call.
      answerer = state.answerer;
      answererData = state.answererData;
    }
  }
  // Called outside the lock, so that the answerer may read the records.
  if (answerer) {
    const int chosen = answerer(caption.c_str(), text.c_str(), style, answererData);
    // An answerer that returns 0 declines, and the first button stands.
    if (chosen != 0) fallback = chosen;
  }
  UsrModal frame;
  frame.kind = PLAT_MODAL_MESSAGEBOX;
  frame.owner = owner;
  frame.caption = std::move(caption);
  frame.text = std::move(text);
  frame.style = style;
  return static_cast<int>(usr_RunWindowless(&frame, fallback));
}

}  // namespace

PLATAPI int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return local_Show(owner, usr_Copy(text), usr_Copy(caption), type);
}

PLATAPI int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return local_Show(owner, text ? kern_AnsiToUtf16(text) : std::u16string(),
                    caption ? kern_AnsiToUtf16(caption) : std::u16string(), type);
}

// Replaces whatever is still queued; a null array or a count of 0 just empties the queue.
PLATAPI void plat_MessageBoxScript(const int* answers, int count) {
  Answers& state = local_Answers();
  std::lock_guard<std::mutex> guard(state.lock);
  state.answers.clear();
  for (int i = 0; answers && i < count; ++i) state.answers.push_back(answers[i]);
}

PLATAPI void plat_MessageBoxAnswerer(PlatMessageBoxAnswerer answerer, void* data) {
  Answers& state = local_Answers();
  std::lock_guard<std::mutex> guard(state.lock);
  state.answerer = answerer;
  state.answererData = data;
}

PLATAPI int plat_MessageBoxCount(void) {
  int count = 0;
  PlatModalRecord record;
  for (DWORD i = 0; plat_ModalGet(i, &record); ++i)
    if (record.kind == PLAT_MODAL_MESSAGEBOX) ++count;
  return count;
}

PLATAPI BOOL plat_MessageBoxGet(int index, WCHAR* caption, DWORD captionChars, WCHAR* text, DWORD textChars,
                                UINT* style) {
  if (index < 0) return FALSE;
  int seen = 0;
  PlatModalRecord record;
  for (DWORD i = 0; plat_ModalGet(i, &record); ++i) {
    if (record.kind != PLAT_MODAL_MESSAGEBOX) continue;
    // index counts message boxes only: with records dialog, box, box, index 1 gives the third
    // record.
    if (seen++ != index) continue;
    if (caption != nullptr && captionChars > 0) usr_CopyOut(kern_WView(record.caption), caption, static_cast<int>(captionChars));
    if (text != nullptr && textChars > 0) usr_CopyOut(kern_WView(record.text), text, static_cast<int>(textChars));
    if (style != nullptr) *style = record.style;
    return TRUE;
  }
  return FALSE;
}

PLATAPI void plat_MessageBoxClear(void) {
  tst_ForgetKind(PLAT_MODAL_MESSAGEBOX);
  local_ResetAnswers();
}
