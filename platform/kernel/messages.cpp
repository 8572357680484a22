// Message boxes without a window system, and the debugger output sink.
// Each message box is recorded and answered from the test's script, or by
// the first button of its style, as a person who just presses Enter would.
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "kernel-private.h"
#include "platform/kernel.h"
#include "platform/machine.h"

namespace {

// Message box calls are recorded in call order, and each gets the next scripted answer or, once
// the script runs dry, the first button of its style. The A variants turn their text into UTF-16
// and join the path of the W ones. Boxes, script and debug text live in one state under one mutex,
// which each entry point takes for itself. A test sets the script before the code under test runs,
// then reads the boxes and the debug text back.
struct ShownBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
};

struct MessageState {
  std::mutex lock;
  std::vector<ShownBox> shown;
  std::deque<int> script;
  std::u16string debugSink;
};

// The state is made on first use and never deleted, so it works for calls during static set-up and
// at process exit alike.
MessageState& local_State() {
  static MessageState* state = new MessageState;
  return *state;
}

int local_FirstButton(UINT style) {
  // The mask drops icon and default-button bits, so MB_YESNO | MB_ICONQUESTION still answers
  // IDYES.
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

int local_Show(std::u16string text, std::u16string caption, UINT style) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.shown.push_back(ShownBox{std::move(caption), std::move(text), style});
  // Each answer serves one box: after a script of {IDNO}, the first box gets IDNO and the second
  // falls back to its style. An answer is not checked against the buttons of the box.
  if (!state.script.empty()) {
    int answer = state.script.front();
    state.script.pop_front();
    return answer;
  }
  return local_FirstButton(style);
}

// A fresh machine shows no message boxes yet and has written no debug text.
void local_ResetMessages() {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.shown.clear();
  state.script.clear();
  state.debugSink.clear();
}

struct ResetRegistration {
  ResetRegistration() { plat_AddResetHook(local_ResetMessages); }
} g_registration;

void local_CopyTruncated(const std::u16string& text, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return;
  // outChars counts the ending zero: five units into a buffer of 4 copy three and put the zero at
  // out[3]. The check above keeps outChars - 1 from wrapping at 0.
  size_t n = text.size() < outChars - 1 ? text.size() : outChars - 1;
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
}

}  // namespace

PLATAPI int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  (void)owner;
  return local_Show(std::u16string(kern_WView(text)), std::u16string(kern_WView(caption)), type);
}

PLATAPI int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  (void)owner;
  return local_Show(text ? kern_AnsiToUtf16(text) : std::u16string(),
                    caption ? kern_AnsiToUtf16(caption) : std::u16string(), type);
}

PLATAPI void plat_MessageBoxScript(const int* answers, int count) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.script.clear();
  // A null list or a count of 0 leaves the script empty, which brings back the first-button
  // answers.
  for (int i = 0; answers && i < count; ++i) state.script.push_back(answers[i]);
}

PLATAPI int plat_MessageBoxCount(void) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  return static_cast<int>(state.shown.size());
}

PLATAPI BOOL plat_MessageBoxGet(int index, WCHAR* caption, DWORD captionChars, WCHAR* text, DWORD textChars,
                                UINT* style) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (index < 0 || static_cast<size_t>(index) >= state.shown.size()) return FALSE;
  const ShownBox& box = state.shown[static_cast<size_t>(index)];
  local_CopyTruncated(box.caption, caption, captionChars);
  local_CopyTruncated(box.text, text, textChars);
  if (style) *style = box.style;
  return TRUE;
}

PLATAPI void plat_MessageBoxClear(void) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.shown.clear();
  state.script.clear();
}

PLATAPI void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.debugSink += kern_WView(text);
}

PLATAPI void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::u16string wide = kern_AnsiToUtf16(text);
  // The lock is left to the W call, since std::mutex cannot be taken twice by one thread.
  OutputDebugStringW(wide.c_str());
}

PLATAPI DWORD plat_DebugSinkRead(WCHAR* out, DWORD outChars) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  local_CopyTruncated(state.debugSink, out, outChars);
  // The full length without the zero, even when the copy was cut or out is null, so a caller can
  // size its buffer first.
  return static_cast<DWORD>(state.debugSink.size());
}

PLATAPI void plat_DebugSinkClear(void) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.debugSink.clear();
}
