// The recording window class and the fixture of the window-system tests.
#include "user-test-support.h"

// Records the messages sent to windows of one class and builds the fixtures that other window
// tests derive from. A window procedure has no object of its own, so Proc finds the recorder
// through this static pointer: the recorder built last gets the messages of all windows of the
// class, and with none alive they go straight to DefWindowProcW.
MessageRecorder* MessageRecorder::current_ = nullptr;

MessageRecorder::MessageRecorder() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = ClassName();
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.style = CS_DBLCLKS;
  RegisterClassW(&wc);  // fails harmlessly when a test registered it before
  current_ = this;
}

MessageRecorder::~MessageRecorder() {
  // The check keeps an older recorder that ends late from cutting off a newer one.
  if (current_ == this) current_ = nullptr;
}

HWND MessageRecorder::Create(HWND parent, int id, DWORD style, RECT rect) {
  if (parent != nullptr) style |= WS_CHILD;
  // For a child window the menu argument carries the control's id.
  return CreateWindowExW(0, ClassName(), u"", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                         nullptr);
}

std::vector<RecordedMessage> MessageRecorder::Of(UINT message) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<RecordedMessage> out;
  for (const RecordedMessage& m : seen_)
    if (message == 0 || m.message == message) out.push_back(m);
  return out;
}

// The result holds only numbers listed in keep: an empty keep gives nothing, and a number listed
// twice comes out twice.
std::vector<UINT> MessageRecorder::Sequence(const std::vector<UINT>& keep) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<UINT> out;
  for (const RecordedMessage& m : seen_) {
    for (UINT k : keep)
      if (k == m.message) out.push_back(m.message);
  }
  return out;
}

void MessageRecorder::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  seen_.clear();
}

LRESULT CALLBACK MessageRecorder::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageRecorder* self = current_;
  if (self != nullptr) {
    {
      // The lock ends with this block, before the hook runs. A hook may call Of or send a message
      // that enters Proc again, and std::mutex cannot be locked twice by one thread.
      std::lock_guard<std::mutex> guard(self->lock_);
      self->seen_.push_back(RecordedMessage{window, message, wParam, lParam});
    }
    LRESULT result = 0;
    if (self->hook && self->hook(window, message, wParam, lParam, &result)) return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WindowSystemTest::SetUp() {
  MachineTest::SetUp();
  windowsBefore_ = plat_WindowCount();
  gdiBefore_ = plat_GdiLiveCount(PLAT_GDI_ALL);
  module_ = LoadLibraryExW(u"rsbtest-dialogs.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module_, nullptr) << GetLastError();
}

void WindowSystemTest::TearDown() {
  // TearDown also runs after a failed SetUp, when module_ may still be null.
  if (module_ != nullptr) FreeLibrary(module_);
  EXPECT_EQ(plat_WindowCount(), windowsBefore_);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), gdiBefore_);
  MachineTest::TearDown();
}

void ParentWindowTest::SetUp() {
  WindowSystemTest::SetUp();
  InitCommonControls();
  parent_ = recorder_.Create(nullptr, 0, WS_VISIBLE, RECT{0, 0, 400, 300});
  ASSERT_NE(parent_, nullptr);
}

void ParentWindowTest::TearDown() {
  // The parent has to go before the base fixture compares the window counts.
  DestroyWindow(parent_);
  WindowSystemTest::TearDown();
}

COLORREF test_WindowPixel(HWND window, int x, int y) {
  PlatSurfaceInfo info{};
  if (!plat_WindowSurface(window, &info) || info.bits == nullptr) return 0xFFFFFFFF;
  // Pixels are 4 bytes, blue first. With the window at left 10, top 20 of the surface, pixel (3,
  // 4) is in row 24 at byte 52. RGB leaves the top byte 0, so 0xFFFFFFFF cannot be a real colour.
  const BYTE* p = info.bits + static_cast<size_t>(info.window.top + y) * info.rowBytes +
                  static_cast<size_t>(info.window.left + x) * 4;
  return RGB(p[2], p[1], p[0]);
}
