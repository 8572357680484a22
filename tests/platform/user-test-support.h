// What the window-system tests share: a window class that records the
// messages its windows get (a hook may answer a message instead of the
// default), a fixture that checks nothing is left alive, and rectangles in
// assertions.
#pragma once

#include <functional>
#include <ostream>
#include <mutex>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

struct RecordedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class MessageRecorder {
 public:
  // Registers the class (once per process) and starts an empty record.
  MessageRecorder();
  ~MessageRecorder();

  // A window of the class; parent null: a top-level window.
  HWND Create(HWND parent, int id, DWORD style = WS_VISIBLE, RECT rect = RECT{0, 0, 100, 50});

  // The messages of one kind (or all with 0), in order.
  std::vector<RecordedMessage> Of(UINT message) const;
  // The numbers of every recorded message of the windows, in order.
  std::vector<UINT> Sequence(const std::vector<UINT>& keep) const;
  void Clear();

  // Answers a message before the default handling; return true with *result.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;

  static const char16_t* ClassName() { return u"TestRecorder"; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  mutable std::mutex lock_;
  std::vector<RecordedMessage> seen_;
  static MessageRecorder* current_;
};

// Rectangles compared and printed by the assertions.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

// A machine test of the window system: the test dialogs' container is
// loaded as module_, and the windows and GDI objects alive at the start are
// what is alive at the end. Derived fixtures call these first in SetUp and
// last in TearDown.
class WindowSystemTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  HMODULE module_ = nullptr;

 private:
  DWORD windowsBefore_ = 0;
  DWORD gdiBefore_ = 0;
};

// A window-system test with a visible top-level window of the recording
// class, parent_ (400 x 300), for the controls under test, and the common
// controls registered.
class ParentWindowTest : public WindowSystemTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  MessageRecorder recorder_;
  HWND parent_ = nullptr;
};

// A pixel of a window (its own top-left 0, 0), read off its surface;
// 0xFFFFFFFF when it has none.
COLORREF test_WindowPixel(HWND window, int x, int y);
