// Modal loops: the frames of a thread's open modals, the loop that runs a
// dialog or property sheet until it ends, and windowless modals.
#include <algorithm>
#include <mutex>
#include <vector>

#include "../testing/testing-private.h"
#include "platform/user-dialogs.h"
#include "user-private.h"

namespace {

// Every open frame of every thread (EndDialog may come from any thread).
struct FrameList {
  std::mutex lock;
  std::vector<UsrModal*> frames;
};

FrameList& local_Frames() {
  static auto* frames = new FrameList;
  return *frames;
}

thread_local UsrModal* t_innermost = nullptr;

void local_Push(UsrModal* frame) {
  usr_CountModal();
  // A modal that opens takes the mouse away from whoever held it.
  ReleaseCapture();
  frame->outer = t_innermost;
  t_innermost = frame;
  FrameList& list = local_Frames();
  std::lock_guard<std::mutex> guard(list.lock);
  list.frames.push_back(frame);
  tst_ModalOpened(frame);
}

void local_Pop(UsrModal* frame) {
  t_innermost = frame->outer;
  {
    FrameList& list = local_Frames();
    std::lock_guard<std::mutex> guard(list.lock);
    list.frames.erase(std::remove(list.frames.begin(), list.frames.end(), frame), list.frames.end());
  }
  tst_ModalClosed(frame);
}

}  // namespace

UsrModal* usr_InnermostModal() { return t_innermost; }

bool usr_FrameEnded(UsrModal* frame) {
  FrameList& list = local_Frames();
  std::lock_guard<std::mutex> guard(list.lock);
  if (frame->ended) return true;
  if (frame->window != nullptr && !IsWindow(frame->window)) frame->ended = true;
  return frame->ended;
}

bool usr_EndModal(HWND window, INT_PTR result) {
  FrameList& list = local_Frames();
  std::lock_guard<std::mutex> guard(list.lock);
  for (auto it = list.frames.rbegin(); it != list.frames.rend(); ++it) {
    UsrModal* frame = *it;
    if (frame->window == window && window != nullptr) {
      if (!frame->ended) {
        frame->ended = true;
        frame->result = result;
      }
      // A thread waiting in its loop looks again.
      usr_WakeThread(usr_WindowThread(window));
      return true;
    }
  }
  return false;
}

INT_PTR usr_RunModal(UsrModal* frame) {
  local_Push(frame);
  uint64_t deadline = usr_SteadyMs() + tst_TimeLimit();
  while (!usr_FrameEnded(frame)) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The loop ends and the quit goes on to the next loop out.
        PostQuitMessage(static_cast<int>(msg.wParam));
        usr_EndModal(frame->window, 0);
        frame->ended = true;
        break;
      }
      if (frame->window == nullptr || !IsDialogMessageW(frame->window, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      deadline = usr_SteadyMs() + tst_TimeLimit();
      continue;
    }
    // A send handled inside PeekMessageW may have ended the modal.
    if (usr_FrameEnded(frame)) break;
    if (tst_ModalIdle(frame)) {
      deadline = usr_SteadyMs() + tst_TimeLimit();
      continue;
    }
    if (!usr_WaitInput(deadline)) {
      tst_ModalTimedOut(frame);
      deadline = usr_SteadyMs() + tst_TimeLimit();
      // A dialog that ignores its cancel is ended here, so no loop waits for ever.
      if (!usr_FrameEnded(frame)) usr_EndModal(frame->window, IDCANCEL);
    }
  }
  local_Pop(frame);
  return frame->result;
}

INT_PTR usr_RunWindowless(UsrModal* frame, INT_PTR fallback) {
  if (!tst_ScriptActive()) {
    local_Push(frame);
    frame->result = fallback;
    frame->ended = true;
    local_Pop(frame);
    return fallback;
  }
  return usr_RunModal(frame);
}

PLATAPI BOOL plat_ModalEnded(HWND window) {
  if (window == nullptr || !IsWindow(window)) return TRUE;
  FrameList& list = local_Frames();
  std::lock_guard<std::mutex> guard(list.lock);
  for (auto it = list.frames.rbegin(); it != list.frames.rend(); ++it)
    if ((*it)->window == window) return (*it)->ended ? TRUE : FALSE;
  return TRUE;
}
