// The process's own list of host threads. A thread marks itself done when
// its body returns; whoever walks the list next joins it, which waits out
// the few steps of its end, so none is mid-exit when the process ends.
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include "kernel-private.h"

struct KernThread {
  std::thread thread;
  bool done = false;
  bool claimed = false;  // kern_JoinThread joins it and takes it off
};

namespace {

struct ThreadList {
  std::mutex lock;
  std::list<KernThread> threads;
};

// Kept for the process's life: threads may still end after static
// destruction has begun.
ThreadList& local_List() {
  static auto* list = new ThreadList;
  return *list;
}

// Joins the threads whose bodies have returned (list lock held; a done
// thread takes the lock no more).
void local_JoinDoneLocked(ThreadList& list) {
  for (auto it = list.threads.begin(); it != list.threads.end();) {
    if (!it->done || it->claimed) {
      ++it;
      continue;
    }
    if (it->thread.joinable()) it->thread.join();
    it = list.threads.erase(it);
  }
}

void local_AtExit() {
  ThreadList& list = local_List();
  std::lock_guard<std::mutex> guard(list.lock);
  local_JoinDoneLocked(list);
  // The ones still running are left running; the process ends them.
  for (KernThread& thread : list.threads)
    if (!thread.claimed && thread.thread.joinable()) thread.thread.detach();
}

}  // namespace

KernThread* kern_StartThread(void (*body)(void*), void* context) {
  static const bool hooked = (std::atexit(local_AtExit), true);
  (void)hooked;
  ThreadList& list = local_List();
  std::lock_guard<std::mutex> guard(list.lock);
  local_JoinDoneLocked(list);
  KernThread* thread = &list.threads.emplace_back();
  try {
    // The new thread takes the lock only after this start has let it go.
    thread->thread = std::thread([thread, body, context] {
      body(context);
      std::lock_guard<std::mutex> done(local_List().lock);
      thread->done = true;
    });
  } catch (...) {
    list.threads.pop_back();
    return nullptr;
  }
  return thread;
}

void kern_JoinThread(KernThread* thread) {
  if (!thread) return;
  ThreadList& list = local_List();
  std::thread ending;
  {
    std::lock_guard<std::mutex> guard(list.lock);
    thread->claimed = true;
    ending = std::move(thread->thread);
  }
  // Joined outside the lock: its body may still be running, and it marks
  // its entry done on the way out.
  if (ending.joinable()) ending.join();
  std::lock_guard<std::mutex> guard(list.lock);
  for (auto it = list.threads.begin(); it != list.threads.end(); ++it) {
    if (&*it != thread) continue;
    list.threads.erase(it);
    break;
  }
}
