// Waits over any mix of waitable objects: those of this process wait on the
// one condition variable; a wait that includes a named event (whose state
// other processes change) or an outside waitable watches their files with
// inotify and is woken by changes in this process through an eventfd of
// its own. Either way the objects are checked in handle order under the
// lock, so the lowest signalled index wins and only its object is taken.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "sync-private.h"

namespace {

// Without inotify a watching wait looks again this often.
constexpr int kFallbackPollMs = 20;
// A wait that includes a named mutex looks again this often: another
// process lets go of it (or ends) without anything to watch.
constexpr int kMutexPollMs = 2;

std::atomic<uint64_t>& local_ExternalKinds() {
  static std::atomic<uint64_t> kinds{0};
  return kinds;
}

void local_DestroyExternal(void* object) {
  std::lock_guard<std::mutex> guard(kern_Sync().lock);
  kern_SyncReleaseLocked(static_cast<Waitable*>(object));
}

// The descriptors of a wait that watches files: inotify over the objects'
// files and an eventfd that kern_SyncChangedLocked writes.
struct FileWatch {
  int inotify = -1;
  int waker = -1;
  bool reliable = true;  // every file is watched

  // Starts watching (lock held): the watches come before the first look,
  // so no change after it is missed.
  void Begin(const std::vector<std::string>& paths) {
    inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify < 0) reliable = false;
    for (const std::string& path : paths) {
      if (inotify < 0) break;
      const uint32_t mask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
      if (inotify_add_watch(inotify, path.c_str(), mask) < 0) reliable = false;
    }
    waker = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (waker >= 0) kern_Sync().wakers.push_back(waker);
    else reliable = false;
  }

  // Stops (lock held).
  void End() {
    auto& wakers = kern_Sync().wakers;
    if (waker >= 0) wakers.erase(std::remove(wakers.begin(), wakers.end(), waker), wakers.end());
    if (waker >= 0) close(waker);
    if (inotify >= 0) close(inotify);
  }

  // Waits (lock not held) for a change or at most timeoutMs (-1: none).
  void Wait(int timeoutMs) {
    if (!reliable && (timeoutMs < 0 || timeoutMs > kFallbackPollMs)) timeoutMs = kFallbackPollMs;
    pollfd fds[2];
    nfds_t count = 0;
    if (inotify >= 0) fds[count++] = pollfd{inotify, POLLIN, 0};
    if (waker >= 0) fds[count++] = pollfd{waker, POLLIN, 0};
    if (poll(fds, count, timeoutMs) <= 0) return;
    char buffer[4096];
    if (inotify >= 0) {
      while (read(inotify, buffer, sizeof buffer) > 0) {
      }
    }
    uint64_t value = 0;
    if (waker >= 0) {
      ssize_t ignored = read(waker, &value, sizeof value);
      (void)ignored;
    }
  }
};

// Wait for all: every object ready, then all taken, as one step; named
// events are locked across processes meanwhile (in path order).
bool local_TakeAll(const std::vector<Waitable*>& objects, DWORD self, bool* abandoned) {
  std::vector<KernShared*> shared;
  for (Waitable* object : objects)
    if (object->kind == WK_EVENT && object->shared) shared.push_back(object->shared);
  std::sort(shared.begin(), shared.end(),
            [](KernShared* a, KernShared* b) { return kern_SharedPath(a) < kern_SharedPath(b); });
  shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
  for (KernShared* one : shared) kern_SharedLockState(one, true);
  bool all = true;
  for (Waitable* object : objects) all = all && kern_SyncReady(object, self);
  *abandoned = false;
  if (all) {
    for (Waitable* object : objects) *abandoned = kern_SyncAcquire(object, self) || *abandoned;
  } else {
    for (Waitable* object : objects) kern_SyncUnready(object);
  }
  for (KernShared* one : shared) kern_SharedLockState(one, false);
  return all;
}

}  // namespace

bool kern_SyncIsExternalKind(PlatHandleKind kind) {
  return kind < 64 && (local_ExternalKinds().load() & (uint64_t{1} << kind)) != 0;
}

HANDLE kern_WaitableCreate(PlatHandleKind kind, const KernWaitOps* ops, void* object) {
  if (kind < 64) local_ExternalKinds().fetch_or(uint64_t{1} << kind);
  auto* waitable = new Waitable;
  waitable->kind = WK_EXTERNAL;
  waitable->ops = ops;
  waitable->external = object;
  HANDLE handle = plat_HandleAlloc(kind, waitable, local_DestroyExternal);
  if (!handle) {
    local_DestroyExternal(waitable);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return handle;
}

void* kern_WaitableObject(HANDLE handle, PlatHandleKind kind) {
  auto* waitable = static_cast<Waitable*>(plat_HandleGet(handle, kind));
  return waitable && waitable->kind == WK_EXTERNAL ? waitable->external : nullptr;
}

// Time-outs are scaled by this percentage (plat_SetWaitScale).
std::atomic<DWORD> g_waitScale{100};

PLATAPI void plat_SetWaitScale(DWORD percent) { g_waitScale.store(percent ? percent : 100); }

void kern_WaitsLookAgain() {
  std::lock_guard<std::mutex> guard(kern_Sync().lock);
  kern_SyncChangedLocked();
}

PLATAPI DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (milliseconds != INFINITE) {
    milliseconds = static_cast<DWORD>(static_cast<ULONGLONG>(milliseconds) * g_waitScale.load() / 100);
  }
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<Waitable*> objects(count);
  SyncState& state = kern_Sync();
  std::unique_lock<std::mutex> guard(state.lock);
  // Each object is looked up and held under the lock, so a close during
  // the wait only drops the handle, never the object.
  std::vector<std::string> paths;
  bool sharedMutex = false;
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = kern_SyncAnyObject(handles[i]);
    if (!objects[i]) {
      for (DWORD k = 0; k < i; ++k) kern_SyncReleaseLocked(objects[k]);
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    ++objects[i]->refs;
    sharedMutex = sharedMutex || (objects[i]->kind == WK_MUTEX && objects[i]->shared);
    std::string path = kern_SyncWatchPath(objects[i]);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  // The watch starts only when the first look finds nothing ready (closing
  // an inotify descriptor takes the system milliseconds); the objects are
  // looked at again once it watches, so no change is missed.
  FileWatch watch;
  const bool watching = !paths.empty();
  bool begun = false;
  const DWORD self = kern_SyncThreadId();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    bool abandoned = false;
    if (waitAll) {
      if (local_TakeAll(objects, self, &abandoned)) {
        result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        break;
      }
    } else {
      bool done = false;
      for (DWORD i = 0; i < count && !done; ++i) {
        if (kern_SyncTryTake(objects[i], self, &abandoned)) {
          result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
          done = true;
        }
      }
      if (done) break;
    }
    if (milliseconds == 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (milliseconds != INFINITE && now >= deadline) {
      // One last look: a signal may have come with the time-out.
      milliseconds = 0;
      continue;
    }
    if (watching && !begun) {
      watch.Begin(paths);
      begun = true;
      continue;
    }
    if (watching) {
      int timeout = -1;
      if (milliseconds != INFINITE) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        timeout = static_cast<int>(std::min<long long>(left, 1 << 30));
      }
      if (sharedMutex && (timeout < 0 || timeout > kMutexPollMs)) timeout = kMutexPollMs;
      guard.unlock();
      watch.Wait(timeout);
      guard.lock();
    } else if (sharedMutex) {
      const auto soon = now + std::chrono::milliseconds(kMutexPollMs);
      state.changed.wait_until(guard, milliseconds == INFINITE ? soon : std::min(soon, deadline));
    } else if (milliseconds == INFINITE) {
      state.changed.wait(guard);
    } else {
      state.changed.wait_until(guard, deadline);
    }
  }
  if (begun) watch.End();
  for (Waitable* object : objects) kern_SyncReleaseLocked(object);
  return result;
}

PLATAPI DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
