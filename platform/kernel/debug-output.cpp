// The debugger output sink.
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "kernel-private.h"
#include "platform/kernel.h"
#include "platform/machine.h"

namespace {

// Collects debug text in one growing UTF-16 string that can be read back and cleared. Both output
// calls end in the same append, and a machine reset empties the string through a hook registered
// during static initialization. One mutex guards the string.
struct MessageState {
  std::mutex lock;
  std::u16string debugSink;
};

MessageState& local_State() {
  static MessageState* state = new MessageState;
  return *state;
}

// A fresh machine has written no debug text.
void local_ResetMessages() {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.debugSink.clear();
}

// Registers while statics are being built; this works in whatever order files are initialized,
// because the state and the hook list are made at first use.
struct ResetRegistration {
  ResetRegistration() { plat_AddResetHook(local_ResetMessages); }
} g_registration;

void local_CopyTruncated(const std::u16string& text, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return;
  size_t n = text.size() < outChars - 1 ? text.size() : outChars - 1;
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
}

}  // namespace

PLATAPI void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.debugSink += kern_WView(text);
}

PLATAPI void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::u16string wide = kern_AnsiToUtf16(text);
  // Called without the lock held, since OutputDebugStringW takes it and a std::mutex can't be
  // locked twice by one thread.
  OutputDebugStringW(wide.c_str());
}

PLATAPI DWORD plat_DebugSinkRead(WCHAR* out, DWORD outChars) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  local_CopyTruncated(state.debugSink, out, outChars);
  // The full length, not the number copied, so a caller can see a cut or ask for the size with a
  // null buffer.
  return static_cast<DWORD>(state.debugSink.size());
}

PLATAPI void plat_DebugSinkClear(void) {
  MessageState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.debugSink.clear();
}
