// Critical sections, waitable objects (events, mutexes, semaphores,
// threads) and waits. All waitable state sits under one lock with one
// condition variable, which keeps WaitForMultipleObjects (any or all) exact
// at the small scale the driver uses it.
#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kernel-private.h"
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/loader.h"

namespace {

enum WaitKind { WK_EVENT, WK_MUTEX, WK_SEMAPHORE, WK_THREAD };

struct Waitable {
  WaitKind kind = WK_EVENT;
  int refs = 1;  // one per handle, one for a running thread
  std::u16string name;
  // event
  bool manualReset = false;
  bool signaled = false;
  // mutex
  DWORD owner = 0;
  DWORD recursion = 0;
  bool abandoned = false;
  // semaphore
  LONG count = 0;
  LONG maximum = 0;
  // thread
  DWORD threadId = 0;
  bool finished = false;
  bool suspended = false;
  DWORD exitCode = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
};

struct SyncState {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::u16string, Waitable*> names;
};

SyncState& local_Sync() {
  static SyncState* state = new SyncState;  // threads may outlive static destructors
  return *state;
}

PlatHandleKind local_HandleKind(WaitKind kind) {
  switch (kind) {
    case WK_EVENT: return PLAT_HK_EVENT;
    case WK_MUTEX: return PLAT_HK_MUTEX;
    case WK_SEMAPHORE: return PLAT_HK_SEMAPHORE;
    case WK_THREAD: return PLAT_HK_THREAD;
  }
  return PLAT_HK_OTHER;
}

// Drops one reference; the caller holds the sync lock.
void local_ReleaseLocked(Waitable* object) {
  if (--object->refs > 0) return;
  SyncState& state = local_Sync();
  if (!object->name.empty()) {
    auto found = state.names.find(object->name);
    if (found != state.names.end() && found->second == object) state.names.erase(found);
  }
  delete object;
}

void local_DestroyHandle(void* object) {
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  local_ReleaseLocked(static_cast<Waitable*>(object));
}

// The name an object is kept under: "Local\" is the default namespace.
std::u16string local_Name(const WCHAR* name) {
  std::u16string_view view = kern_WView(name);
  constexpr std::u16string_view kLocal = u"Local\\";
  if (view.substr(0, kLocal.size()) == kLocal) view.remove_prefix(kLocal.size());
  return std::u16string(view);
}

// Mutexes owned by this thread, abandoned when it ends.
struct OwnedMutexes {
  std::vector<Waitable*> held;
  // Abandons what is still held (lock held by the caller).
  void AbandonLocked() {
    for (Waitable* mutex : held) {
      mutex->owner = 0;
      mutex->recursion = 0;
      mutex->abandoned = true;
      local_ReleaseLocked(mutex);
    }
    held.clear();
    local_Sync().changed.notify_all();
  }
  ~OwnedMutexes() {
    if (held.empty()) return;
    std::lock_guard<std::mutex> guard(local_Sync().lock);
    AbandonLocked();
  }
};

thread_local OwnedMutexes t_owned;

DWORD local_ThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

// Makes a new or opens a named object. Returns its handle, or null with
// the error; the caller holds no lock.
HANDLE local_CreateNamed(Waitable* fresh, const WCHAR* name) {
  SyncState& state = local_Sync();
  std::u16string key = local_Name(name);
  Waitable* object = fresh;
  bool existed = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!key.empty()) {
      auto found = state.names.find(key);
      if (found != state.names.end()) {
        if (found->second->kind != fresh->kind) {
          delete fresh;
          SetLastError(ERROR_INVALID_HANDLE);
          return nullptr;
        }
        object = found->second;
        ++object->refs;
        existed = true;
      } else {
        fresh->name = key;
        state.names[key] = fresh;
      }
    }
  }
  if (existed) delete fresh;
  HANDLE handle = plat_HandleAlloc(local_HandleKind(object->kind), object, local_DestroyHandle);
  if (!handle) {
    local_DestroyHandle(object);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return handle;
}

HANDLE local_OpenNamed(WaitKind kind, const WCHAR* name) {
  std::u16string key = local_Name(name);
  if (key.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SyncState& state = local_Sync();
  Waitable* object = nullptr;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.names.find(key);
    if (found == state.names.end()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (found->second->kind != kind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    object = found->second;
    ++object->refs;
  }
  HANDLE handle = plat_HandleAlloc(local_HandleKind(kind), object, local_DestroyHandle);
  if (!handle) {
    local_DestroyHandle(object);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return handle;
}

Waitable* local_Object(HANDLE handle, WaitKind kind) {
  return static_cast<Waitable*>(plat_HandleGet(handle, local_HandleKind(kind)));
}

// The object of a handle of that kind; null with an invalid-handle error.
Waitable* local_Found(HANDLE handle, WaitKind kind) {
  Waitable* object = local_Object(handle, kind);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Any waitable object of a handle (null for other kinds).
Waitable* local_AnyObject(HANDLE handle) {
  switch (plat_HandleKind(handle)) {
    case PLAT_HK_EVENT:
    case PLAT_HK_MUTEX:
    case PLAT_HK_SEMAPHORE:
    case PLAT_HK_THREAD:
      return static_cast<Waitable*>(plat_HandleGet(handle, PLAT_HK_NONE));
    default:
      return nullptr;
  }
}

// Whether a wait on the object would be satisfied now (lock held).
bool local_Ready(const Waitable* object, DWORD self) {
  switch (object->kind) {
    case WK_EVENT: return object->signaled;
    case WK_MUTEX: return object->owner == 0 || object->owner == self;
    case WK_SEMAPHORE: return object->count > 0;
    case WK_THREAD: return object->finished;
  }
  return false;
}

// Takes what a satisfied wait takes (lock held); true when it was abandoned.
bool local_Acquire(Waitable* object, DWORD self) {
  switch (object->kind) {
    case WK_EVENT:
      if (!object->manualReset) object->signaled = false;
      return false;
    case WK_MUTEX: {
      bool abandoned = object->abandoned;
      object->abandoned = false;
      if (object->owner != self) {
        object->owner = self;
        object->recursion = 0;
        ++object->refs;  // held by the owner's list until released
        t_owned.held.push_back(object);
      }
      ++object->recursion;
      return abandoned;
    }
    case WK_SEMAPHORE:
      --object->count;
      return false;
    case WK_THREAD:
      return false;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Critical sections: a recursive lock kept outside the record.

namespace {

struct SectionLock {
  std::recursive_mutex lock;
};

SectionLock* local_Section(LPCRITICAL_SECTION section) {
  return section ? static_cast<SectionLock*>(section->LockSemaphore) : nullptr;
}

}  // namespace

PLATAPI void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  *section = CRITICAL_SECTION{};
  section->LockCount = -1;
  section->LockSemaphore = new SectionLock;
}

PLATAPI BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  if (section) section->SpinCount = spinCount;
  return TRUE;
}

PLATAPI void EnterCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock* lock = local_Section(section);
  if (!lock) return;
  lock->lock.lock();
  section->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(local_ThreadId()));
  ++section->RecursionCount;
}

PLATAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock* lock = local_Section(section);
  if (!lock || !lock->lock.try_lock()) return FALSE;
  section->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(local_ThreadId()));
  ++section->RecursionCount;
  return TRUE;
}

PLATAPI void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock* lock = local_Section(section);
  if (!lock || section->RecursionCount <= 0) return;
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  lock->lock.unlock();
}

PLATAPI void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock* lock = local_Section(section);
  if (!lock) return;
  delete lock;
  *section = CRITICAL_SECTION{};
}

// ---------------------------------------------------------------------------
// Events.

PLATAPI HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  (void)attributes;
  auto* event = new Waitable;
  event->kind = WK_EVENT;
  event->manualReset = manualReset != FALSE;
  event->signaled = initialState != FALSE;
  return local_CreateNamed(event, name);
}

PLATAPI HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  std::u16string wide = name ? kern_AnsiToUtf16(name) : std::u16string();
  return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

PLATAPI HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name) {
  (void)access;
  (void)inherit;
  return local_OpenNamed(WK_EVENT, name);
}

PLATAPI BOOL SetEvent(HANDLE handle) {
  Waitable* event = local_Found(handle, WK_EVENT);
  if (!event) return FALSE;
  SyncState& state = local_Sync();
  std::lock_guard<std::mutex> guard(state.lock);
  event->signaled = true;
  state.changed.notify_all();
  return TRUE;
}

PLATAPI BOOL ResetEvent(HANDLE handle) {
  Waitable* event = local_Found(handle, WK_EVENT);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  event->signaled = false;
  return TRUE;
}

PLATAPI BOOL PulseEvent(HANDLE handle) {
  // Waiters are woken by the set; a pulse that finds none leaves it reset.
  if (!SetEvent(handle)) return FALSE;
  std::this_thread::yield();
  return ResetEvent(handle);
}

// ---------------------------------------------------------------------------
// Mutexes.

PLATAPI HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
  (void)attributes;
  auto* mutex = new Waitable;
  mutex->kind = WK_MUTEX;
  HANDLE handle = local_CreateNamed(mutex, name);
  if (!handle) return nullptr;
  DWORD error = GetLastError();
  if (initialOwner) {
    // An existing mutex is not taken over by a second create, as the real system.
    Waitable* object = local_Object(handle, WK_MUTEX);
    std::lock_guard<std::mutex> guard(local_Sync().lock);
    if (error != ERROR_ALREADY_EXISTS && object) local_Acquire(object, local_ThreadId());
  }
  SetLastError(error);
  return handle;
}

PLATAPI HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  std::u16string wide = name ? kern_AnsiToUtf16(name) : std::u16string();
  return CreateMutexW(attributes, initialOwner, name ? wide.c_str() : nullptr);
}

PLATAPI HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name) {
  (void)access;
  (void)inherit;
  return local_OpenNamed(WK_MUTEX, name);
}

PLATAPI BOOL ReleaseMutex(HANDLE handle) {
  Waitable* mutex = local_Found(handle, WK_MUTEX);
  if (!mutex) return FALSE;
  SyncState& state = local_Sync();
  std::lock_guard<std::mutex> guard(state.lock);
  if (mutex->owner != local_ThreadId() || mutex->recursion == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--mutex->recursion == 0) {
    mutex->owner = 0;
    auto& held = t_owned.held;
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (*it == mutex) {
        held.erase(it);
        break;
      }
    }
    state.changed.notify_all();
    local_ReleaseLocked(mutex);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Semaphores.

PLATAPI HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                                LPCWSTR name) {
  (void)attributes;
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* semaphore = new Waitable;
  semaphore->kind = WK_SEMAPHORE;
  semaphore->count = initialCount;
  semaphore->maximum = maximumCount;
  return local_CreateNamed(semaphore, name);
}

PLATAPI HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name) {
  (void)access;
  (void)inherit;
  return local_OpenNamed(WK_SEMAPHORE, name);
}

PLATAPI BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  Waitable* semaphore = local_Found(handle, WK_SEMAPHORE);
  if (!semaphore) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SyncState& state = local_Sync();
  std::lock_guard<std::mutex> guard(state.lock);
  if (releaseCount > semaphore->maximum - semaphore->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = semaphore->count;
  semaphore->count += releaseCount;
  state.changed.notify_all();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Threads.

namespace {

// Where ExitThread leaves a thread of CreateThread, and the code it gives.
thread_local std::jmp_buf* t_exitPoint = nullptr;
thread_local DWORD t_exitCode = 0;

// The start routine, or the code of the ExitThread that left it. The jump
// skips only the routine's own frames, which may belong to a module that
// FreeLibraryAndExitThread has just unloaded.
__attribute__((noinline)) DWORD local_Start(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  std::jmp_buf exitPoint;
  if (setjmp(exitPoint) != 0) {
    t_exitPoint = nullptr;
    return t_exitCode;
  }
  t_exitPoint = &exitPoint;
  const DWORD result = start(parameter);
  t_exitPoint = nullptr;
  return result;
}

void local_RunThread(Waitable* thread) {
  SyncState& state = local_Sync();
  {
    std::unique_lock<std::mutex> guard(state.lock);
    thread->threadId = local_ThreadId();
    state.changed.notify_all();
    state.changed.wait(guard, [thread] { return !thread->suspended; });
  }
  DWORD result = local_Start(thread->start, thread->parameter);
  std::lock_guard<std::mutex> guard(state.lock);
  // Whoever sees the thread ended finds its mutexes abandoned already.
  t_owned.AbandonLocked();
  thread->exitCode = result;
  thread->finished = true;
  state.changed.notify_all();
  local_ReleaseLocked(thread);
}

}  // namespace

PLATAPI HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                            LPVOID parameter, DWORD flags, LPDWORD threadId) {
  (void)attributes;
  (void)stackSize;
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* thread = new Waitable;
  thread->kind = WK_THREAD;
  thread->start = start;
  thread->parameter = parameter;
  thread->suspended = (flags & CREATE_SUSPENDED) != 0;
  thread->refs = 2;  // the handle and the running thread
  HANDLE handle = plat_HandleAlloc(PLAT_HK_THREAD, thread, local_DestroyHandle);
  if (!handle) {
    delete thread;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    std::thread(local_RunThread, thread).detach();
  } catch (...) {
    {
      std::lock_guard<std::mutex> guard(local_Sync().lock);
      --thread->refs;
      thread->finished = true;
    }
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SyncState& state = local_Sync();
  std::unique_lock<std::mutex> guard(state.lock);
  state.changed.wait(guard, [thread] { return thread->threadId != 0; });
  if (threadId) *threadId = thread->threadId;
  return handle;
}

PLATAPI void ExitThread(DWORD exitCode) {
  if (t_exitPoint != nullptr) {
    t_exitCode = exitCode;
    std::longjmp(*t_exitPoint, 1);
  }
  pthread_exit(nullptr);
}

PLATAPI void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
  FreeLibrary(module);
  ExitThread(exitCode);
}

PLATAPI DWORD ResumeThread(HANDLE handle) {
  Waitable* thread = local_Found(handle, WK_THREAD);
  if (!thread) return static_cast<DWORD>(-1);
  SyncState& state = local_Sync();
  std::lock_guard<std::mutex> guard(state.lock);
  DWORD previous = thread->suspended ? 1 : 0;
  thread->suspended = false;
  state.changed.notify_all();
  return previous;
}

PLATAPI BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  Waitable* thread = local_Object(handle, WK_THREAD);
  if (!thread || !exitCode) {
    SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  *exitCode = thread->exitCode;
  return TRUE;
}

PLATAPI DWORD GetThreadId(HANDLE handle) {
  Waitable* thread = local_Found(handle, WK_THREAD);
  if (!thread) return 0;
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  return thread->threadId;
}

PLATAPI BOOL SetThreadPriority(HANDLE handle, int priority) {
  Waitable* thread = local_Object(handle, WK_THREAD);
  // The current thread's pseudo-handle is taken too; its priority is not kept.
  if (handle == GetCurrentThread()) return TRUE;
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  thread->priority = priority;
  return TRUE;
}

PLATAPI int GetThreadPriority(HANDLE handle) {
  if (handle == GetCurrentThread()) return THREAD_PRIORITY_NORMAL;
  Waitable* thread = local_Found(handle, WK_THREAD);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  return thread->priority;
}

PLATAPI DWORD GetCurrentThreadId(void) { return local_ThreadId(); }
PLATAPI DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
PLATAPI HANDLE GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }
PLATAPI HANDLE GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// ---------------------------------------------------------------------------
// Waits.

static std::atomic<DWORD> g_waitScale{100};
static std::atomic<LONG> g_comInits{0};

PLATAPI void plat_SetWaitScale(DWORD percent) { g_waitScale.store(percent ? percent : 100); }

PLATAPI HRESULT CoInitialize(LPVOID reserved) {
  (void)reserved;
  ++g_comInits;
  return S_OK;
}

PLATAPI void CoUninitialize(void) { --g_comInits; }

PLATAPI LONG plat_ComInitCount(void) { return g_comInits.load(); }

PLATAPI DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (milliseconds != INFINITE) {
    milliseconds = static_cast<DWORD>(static_cast<ULONGLONG>(milliseconds) * g_waitScale.load() / 100);
  }
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<Waitable*> objects(count);
  SyncState& state = local_Sync();
  std::unique_lock<std::mutex> guard(state.lock);
  // Each object is looked up and held under the lock, so a close during
  // the wait only drops the handle, never the object.
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = local_AnyObject(handles[i]);
    if (!objects[i]) {
      for (DWORD k = 0; k < i; ++k) local_ReleaseLocked(objects[k]);
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    ++objects[i]->refs;
  }
  const DWORD self = local_ThreadId();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (waitAll) {
      bool all = true;
      for (Waitable* object : objects) all = all && local_Ready(object, self);
      if (all) {
        bool abandoned = false;
        for (Waitable* object : objects) abandoned = local_Acquire(object, self) || abandoned;
        result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        break;
      }
    } else {
      bool done = false;
      for (DWORD i = 0; i < count; ++i) {
        if (local_Ready(objects[i], self)) {
          result = (local_Acquire(objects[i], self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
          done = true;
          break;
        }
      }
      if (done) break;
    }
    if (milliseconds == 0) break;
    if (milliseconds == INFINITE) {
      state.changed.wait(guard);
    } else if (state.changed.wait_until(guard, deadline) == std::cv_status::timeout &&
               std::chrono::steady_clock::now() >= deadline) {
      // One last look: a signal may have come with the time-out.
      milliseconds = 0;
    }
  }
  for (Waitable* object : objects) local_ReleaseLocked(object);
  return result;
}

PLATAPI DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

PLATAPI void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PLATAPI ULONGLONG GetTickCount64(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

PLATAPI DWORD GetTickCount(void) {
  DWORD fixed = 0;
  if (kern_FixedTicks(&fixed)) return fixed;
  return static_cast<DWORD>(GetTickCount64());
}
