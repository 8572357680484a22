// Critical sections and waitable objects (events, mutexes, semaphores,
// threads), named ones across processes. All waitable state of the process
// sits under one lock with one condition variable (sync-private.h); the
// waits are in sync-wait.cpp.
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

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "kernel-private.h"
#include "sync-private.h"

namespace {

SyncState& local_Sync() { return kern_Sync(); }

void local_ReleaseLocked(Waitable* object) { kern_SyncReleaseLocked(object); }

// Destroy callback given to plat_HandleAlloc for handles made here. It takes the process lock,
// which is not recursive, so a handle must not be closed while that lock is held.
void local_DestroyHandle(void* object) {
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  local_ReleaseLocked(static_cast<Waitable*>(object));
}

// Mutexes owned by this thread, abandoned when it ends.
struct OwnedMutexes {
  // Each entry carries one reference, taken in kern_SyncAcquire when ownership begins, so a mutex
  // outlives its last handle while a thread still owns it. A mutex is listed once, however deep
  // its recursion.
  std::vector<Waitable*> held;
  // Abandons what is still held (lock held by the caller).
  void AbandonLocked() {
    for (Waitable* mutex : held) {
      mutex->owner = 0;
      mutex->recursion = 0;
      mutex->abandoned = true;
      // Lets other processes in. True marks the mutex as left by an ended owner, where
      // ReleaseMutex passes false. This must come before the release below, which may free the
      // object.
      if (mutex->fileOwned) kern_SharedMutexLetGo(mutex->shared, true);
      mutex->fileOwned = false;
      local_ReleaseLocked(mutex);
    }
    held.clear();
    // A freed mutex can satisfy waits in other threads, so they have to look again.
    kern_SyncChangedLocked();
  }
  // Covers threads that do not end through local_RunThread, which empties the list itself. With
  // nothing held the destructor returns without touching the lock.
  ~OwnedMutexes() {
    if (held.empty()) return;
    std::lock_guard<std::mutex> guard(local_Sync().lock);
    AbandonLocked();
  }
};

thread_local OwnedMutexes t_owned;

DWORD local_ThreadId() { return kern_SyncThreadId(); }

// Whether the security descriptor of attributes lets everyone at the object.
bool local_ForEveryone(LPSECURITY_ATTRIBUTES attributes) {
  // Without attributes the answer is false, and a named object's file is then not opened up to
  // everyone.
  return attributes && kern_DescriptorGrantsEveryone(attributes->lpSecurityDescriptor);
}

// Looks up or makes the object of a name (lock held): this process's
// object, else a hold on the file another process made or a new one.
// Returns the object with a reference for the caller, or null with *error.
Waitable* local_NamedLocked(Waitable* fresh, const KernObjectName& name, bool create, bool everyone, bool* existed,
                            DWORD* error) {
  SyncState& state = local_Sync();
  auto found = state.names.find(name.key);
  if (found != state.names.end()) {
    // One name table serves events, mutexes and semaphores, so a name already used for another
    // kind is an error and not a second object.
    if (found->second->kind != fresh->kind) {
      *error = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    // The reference belongs to the handle the caller is about to make. The fresh model is ignored
    // here: an object that exists keeps its own state and reset mode.
    ++found->second->refs;
    *existed = true;
    return found->second;
  }
  KernSharedInit init;
  // Only events, mutexes and semaphores reach this point, so the last branch stands for events.
  init.kind = fresh->kind == WK_MUTEX ? KERN_OBJECT_MUTEX
              : fresh->kind == WK_SEMAPHORE ? KERN_OBJECT_SEMAPHORE
                                            : KERN_OBJECT_EVENT;
  init.create = create;
  init.manualReset = fresh->manualReset;
  init.initialState = fresh->signaled;
  init.everyone = everyone;
  // This sets *existed when the name is already known outside this process, which local_Named
  // later turns into ERROR_ALREADY_EXISTS.
  KernShared* shared = kern_SharedAttach(name, init, existed, error);
  if (!shared) return nullptr;
  // The copy starts with refs at 1 from the model, and that one reference is the caller's.
  auto* object = new Waitable(*fresh);
  object->shared = shared;
  object->name = name.key;
  // The file decides the reset mode, since another process may have made the event with a
  // different one than was asked for here.
  if (object->kind == WK_EVENT) object->manualReset = kern_SharedManualReset(shared);
  // The table holds a plain pointer without a reference. kern_SyncReleaseLocked removes the entry
  // when the last reference goes, so the table does not keep objects alive.
  state.names[name.key] = object;
  return object;
}

// Makes a new or opens a named object (create false: opens only). Returns
// its handle, or null with the error; the caller holds no lock.
HANDLE local_Named(const Waitable& fresh, const WCHAR* name, bool create, LPSECURITY_ATTRIBUTES attributes) {
  std::u16string_view text = kern_WView(name);
  Waitable* object = nullptr;
  bool existed = false;
  // A null or empty name means an unnamed object, private to this process. It can be created but
  // not opened, as there is nothing to look up.
  if (text.empty()) {
    if (!create) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    object = new Waitable(fresh);
  } else {
    KernObjectName place;
    DWORD error = kern_ParseObjectName(text, &place);
    if (error != 0) {
      SetLastError(error);
      return nullptr;
    }
    Waitable model = fresh;
    std::lock_guard<std::mutex> guard(local_Sync().lock);
    object = local_NamedLocked(&model, place, create, local_ForEveryone(attributes), &existed, &error);
    if (!object) {
      SetLastError(error);
      return nullptr;
    }
  }
  // The lock is free again here, which the failure path needs because local_DestroyHandle takes
  // it. That path drops just the one reference gained above, so an object that already existed
  // lives on for its other holders.
  HANDLE handle = plat_HandleAlloc(kern_SyncHandleKind(object->kind), object, local_DestroyHandle);
  if (!handle) {
    local_DestroyHandle(object);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Set on success as well: this is how a caller of a create function learns that it got an
  // existing object. CreateMutexW reads it back for that purpose.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return handle;
}

// Opens through local_Named with a model of which only the kind matters for the lookup. A
// successful open finds an existing object and so leaves ERROR_ALREADY_EXISTS behind, which is
// cleared here because for an open that is the normal result.
HANDLE local_OpenNamed(WaitKind kind, const WCHAR* name) {
  Waitable model;
  model.kind = kind;
  HANDLE handle = local_Named(model, name, false, nullptr);
  if (handle) SetLastError(NO_ERROR);
  return handle;
}

Waitable* local_Object(HANDLE handle, WaitKind kind) {
  return static_cast<Waitable*>(plat_HandleGet(handle, kern_SyncHandleKind(kind)));
}

// The object of a handle of that kind; null with an invalid-handle error.
Waitable* local_Found(HANDLE handle, WaitKind kind) {
  Waitable* object = local_Object(handle, kind);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace

// ---------------------------------------------------------------------------
// What the waits share.

SyncState& kern_Sync() {
  static SyncState* state = new SyncState;  // threads may outlive static destructors
  return *state;
}

void kern_SyncChangedLocked() {
  SyncState& state = kern_Sync();
  // All waiters wake, not one, since they share a single condition variable and only each wait can
  // tell whether its own objects changed.
  state.changed.notify_all();
  // An eventfd takes writes of exactly eight bytes and adds the value to its counter, hence the
  // 64-bit one.
  const uint64_t one = 1;
  for (int fd : state.wakers) {
    // A full counter already wakes its wait.
    ssize_t ignored = write(fd, &one, sizeof one);
    (void)ignored;
  }
}

// The lock stays held through the whole teardown, including an outside waitable's destroy
// callback, so that callback must not take the lock or close a handle of this file.
void kern_SyncReleaseLocked(Waitable* object) {
  if (--object->refs > 0) return;
  SyncState& state = kern_Sync();
  if (!object->name.empty()) {
    auto found = state.names.find(object->name);
    // The entry is removed only if it still points at this object, so another object under the
    // same name would keep its place.
    if (found != state.names.end() && found->second == object) state.names.erase(found);
  }
  kern_SharedDetach(object->shared);
  if (object->ops && object->ops->destroy) object->ops->destroy(object->external);
  delete object;
}

PlatHandleKind kern_SyncHandleKind(WaitKind kind) {
  switch (kind) {
    case WK_EVENT: return PLAT_HK_EVENT;
    case WK_MUTEX: return PLAT_HK_MUTEX;
    case WK_SEMAPHORE: return PLAT_HK_SEMAPHORE;
    case WK_THREAD: return PLAT_HK_THREAD;
    case WK_EXTERNAL: return PLAT_HK_OTHER;
  }
  return PLAT_HK_OTHER;
}

namespace {

// The host thread's id, asked of the system once per thread (every sent
// message asks it); a forked child's one thread asks again.
thread_local DWORD t_threadId = 0;

// Runs in the child after a fork. The forking thread's cached id would otherwise survive the copy,
// and the child would act under its parent's thread id.
void local_ForgetThreadId() { t_threadId = 0; }

}  // namespace

DWORD kern_SyncThreadId() {
  if (t_threadId == 0) {
    // The fork handler is process-wide, so it is registered once, by the first thread that asks
    // for its id.
    static std::once_flag atFork;
    std::call_once(atFork, [] { pthread_atfork(nullptr, nullptr, local_ForgetThreadId); });
    t_threadId = static_cast<DWORD>(syscall(SYS_gettid));
  }
  return t_threadId;
}

// For most kinds this is a plain look. The exception is a named mutex that is free here: its file
// lock is taken during the look, so a caller that does not go on to kern_SyncAcquire must call
// kern_SyncUnready.
bool kern_SyncReady(Waitable* object, DWORD self) {
  switch (object->kind) {
    case WK_EVENT: return object->shared ? kern_SharedIsSetLocked(object->shared) : object->signaled;
    case WK_MUTEX:
      // A mutex is ready for its own owner at any time, which makes it recursive. An owner of 0
      // means free, so self must not be 0.
      if (object->owner == self) return true;
      if (object->owner != 0) return false;
      // With fileOwned already set, as when the same mutex appears twice in a wait for all, the
      // file lock is not asked for again.
      if (object->shared && !object->fileOwned) {
        object->fileOwned = kern_SharedMutexTryOwn(object->shared, &object->fileAbandoned);
      }
      return !object->shared || object->fileOwned;
    case WK_SEMAPHORE: return object->count > 0;
    case WK_THREAD: return object->finished;
    // False asks the outside waitable only to look; true, as in kern_SyncAcquire and
    // kern_SyncTryTake, lets it take as well.
    case WK_EXTERNAL: return object->ops->ready(object->external, false);
  }
  return false;
}

// Expects the object to be ready, with the lock held since that check. For a semaphore the count
// would otherwise fall below zero.
bool kern_SyncAcquire(Waitable* object, DWORD self) {
  switch (object->kind) {
    case WK_EVENT:
      // For use while the event's file is locked, as local_TakeAll does. A single named event goes
      // through kern_SharedTake in kern_SyncTryTake instead.
      if (object->shared) kern_SharedTakeLocked(object->shared);
      else if (!object->manualReset) object->signaled = false;
      return false;
    case WK_MUTEX: {
      if (object->owner != self && object->shared && !object->fileOwned) {
        object->fileOwned = kern_SharedMutexTryOwn(object->shared, &object->fileAbandoned);
      }
      // Two sources are joined: a thread of this process that ended as owner, and an owner in
      // another process. Both flags are cleared, so only the first taker hears of it.
      bool abandoned = object->abandoned || object->fileAbandoned;
      object->abandoned = false;
      object->fileAbandoned = false;
      // Only the first take adds the list entry and the reference. A thread that waits three times
      // has recursion 3 but one entry and one extra reference, and it needs three ReleaseMutex
      // calls to let go.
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
      // Nothing is taken from an ended thread: finished stays set, so later waits on it succeed
      // too.
      return false;
    case WK_EXTERNAL:
      object->ops->ready(object->external, true);
      return false;
  }
  return false;
}

void kern_SyncUnready(Waitable* object) {
  // Gives back only a file lock that a look took without an owner following. A mutex with an owner
  // in this process keeps its file lock.
  if (object->kind != WK_MUTEX || object->owner != 0 || !object->fileOwned) return;
  // Passes the abandoned mark back with the lock, so whoever takes the mutex next still learns
  // that an earlier owner ended.
  kern_SharedMutexLetGo(object->shared, object->fileAbandoned);
  object->fileOwned = false;
  object->fileAbandoned = false;
}

bool kern_SyncTryTake(Waitable* object, DWORD self, bool* abandoned) {
  *abandoned = false;
  // Looking and taking must be one step across processes for a named event, so it skips the
  // separate ready and acquire calls below. Otherwise two processes could both take one auto-reset
  // signal.
  if (object->kind == WK_EVENT && object->shared) return kern_SharedTake(object->shared);
  if (object->kind == WK_EXTERNAL) return object->ops->ready(object->external, true);
  if (!kern_SyncReady(object, self)) return false;
  *abandoned = kern_SyncAcquire(object, self);
  return true;
}

std::string kern_SyncWatchPath(Waitable* object) {
  // Named mutexes and semaphores give an empty path. WaitForMultipleObjects covers named mutexes
  // by looking again at short intervals.
  if (object->shared) return object->kind == WK_EVENT ? kern_SharedPath(object->shared) : std::string();
  if (object->kind == WK_EXTERNAL && object->ops->watch) return object->ops->watch(object->external);
  return {};
}

Waitable* kern_SyncAnyObject(HANDLE handle) {
  const PlatHandleKind kind = plat_HandleKind(handle);
  switch (kind) {
    case PLAT_HK_EVENT:
    case PLAT_HK_MUTEX:
    case PLAT_HK_SEMAPHORE:
    case PLAT_HK_THREAD:
      return static_cast<Waitable*>(plat_HandleGet(handle, kind));
    default:
      // Outside waitables sit under kinds of their own owners.
      return kern_SyncIsExternalKind(kind) ? static_cast<Waitable*>(plat_HandleGet(handle, kind)) : nullptr;
  }
}

// ---------------------------------------------------------------------------
// Critical sections: a recursive lock kept outside the record.

namespace {

// Lives on the heap with its pointer in the section's LockSemaphore field, so the caller's record
// keeps its own layout.
struct SectionLock {
  std::recursive_mutex lock;
};

// Null for a null section and for one that DeleteCriticalSection has cleared. Entering such a
// section does nothing, and trying to enter it gives FALSE.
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
  // The spin count is only recorded; EnterCriticalSection here does not spin by it.
  if (section) section->SpinCount = spinCount;
  return TRUE;
}

PLATAPI void EnterCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock* lock = local_Section(section);
  if (!lock) return;
  lock->lock.lock();
  // The owner and recursion fields are written after the lock is gained and before it is dropped,
  // so the lock itself guards them.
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
  // The owner is cleared only on the outermost leave and before the unlock, since afterwards
  // another thread may already be writing these fields.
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
  Waitable event;
  event.kind = WK_EVENT;
  event.manualReset = manualReset != FALSE;
  event.signaled = initialState != FALSE;
  return local_Named(event, name, true, attributes);
}

PLATAPI HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  std::u16string wide = name ? kern_AnsiToUtf16(name) : std::u16string();
  // A null name is passed on as null. The converted string lives until the call returns, which is
  // long enough for the pointer into it.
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
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  if (event->shared) kern_SharedSetState(event->shared, true);
  else event->signaled = true;
  // Needed for named events too: waits in this process that do not watch files sleep on the
  // condition variable.
  kern_SyncChangedLocked();
  return TRUE;
}

PLATAPI BOOL ResetEvent(HANDLE handle) {
  Waitable* event = local_Found(handle, WK_EVENT);
  if (!event) return FALSE;
  std::lock_guard<std::mutex> guard(local_Sync().lock);
  // No wake-up follows a reset, as an event that goes unsignalled cannot satisfy a wait.
  if (event->shared) kern_SharedSetState(event->shared, false);
  else event->signaled = false;
  return TRUE;
}

PLATAPI BOOL PulseEvent(HANDLE handle) {
  // Waiters are woken by the set; a pulse that finds none leaves it reset.
  if (!SetEvent(handle)) return FALSE;
  // The lock is free between the two calls, which gives a woken waiter the chance to see the event
  // set.
  std::this_thread::yield();
  return ResetEvent(handle);
}

// ---------------------------------------------------------------------------
// Mutexes.

PLATAPI HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
  Waitable mutex;
  mutex.kind = WK_MUTEX;
  HANDLE handle = local_Named(mutex, name, true, attributes);
  if (!handle) return nullptr;
  // Saved at once because the calls below may change the last error, while the caller must still
  // see whether the mutex already existed.
  DWORD error = GetLastError();
  if (initialOwner) {
    // An existing mutex is not taken over by a second create, as the real system.
    Waitable* object = local_Object(handle, WK_MUTEX);
    std::lock_guard<std::mutex> guard(local_Sync().lock);
    // No wait is made: a newly made mutex is acquired directly, with this thread as owner at
    // recursion 1.
    if (error != ERROR_ALREADY_EXISTS && object) kern_SyncAcquire(object, local_ThreadId());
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
  // Only the owning thread may release, which also guarantees that the entry to remove below is in
  // this thread's own list.
  if (mutex->owner != local_ThreadId() || mutex->recursion == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--mutex->recursion == 0) {
    mutex->owner = 0;
    if (mutex->fileOwned) kern_SharedMutexLetGo(mutex->shared, false);
    mutex->fileOwned = false;
    auto& held = t_owned.held;
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (*it == mutex) {
        held.erase(it);
        break;
      }
    }
    kern_SyncChangedLocked();
    // Drops the reference taken in kern_SyncAcquire. It comes last because the mutex must not be
    // touched after it.
    local_ReleaseLocked(mutex);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Semaphores.

PLATAPI HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                                LPCWSTR name) {
  // Refused before anything is made. A start count of 0 is fine and a start count equal to the
  // maximum is too, but a maximum of 0 is not.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Across processes a semaphore is known by its name only; its count is
  // this process's.
  Waitable semaphore;
  semaphore.kind = WK_SEMAPHORE;
  semaphore.count = initialCount;
  semaphore.maximum = maximumCount;
  return local_Named(semaphore, name, true, attributes);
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
  // Written as a subtraction so that the sum cannot overflow. With maximum 5 and count 3,
  // releasing 3 fails because 3 is more than 2, and the count stays 3; releasing 2 fills it to 5.
  if (releaseCount > semaphore->maximum - semaphore->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  // The caller gets the count from before the release.
  if (previousCount) *previousCount = semaphore->count;
  semaphore->count += releaseCount;
  kern_SyncChangedLocked();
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
    // Wakes CreateThread, which waits for threadId to become nonzero. This happens before the
    // suspension below, so creating a suspended thread still returns with its id.
    kern_SyncChangedLocked();
    state.changed.wait(guard, [thread] { return !thread->suspended; });
  }
  // Runs without the lock, since the start routine may use any of the waits and objects here.
  DWORD result = local_Start(thread->start, thread->parameter);
  std::lock_guard<std::mutex> guard(state.lock);
  // Whoever sees the thread ended finds its mutexes abandoned already.
  t_owned.AbandonLocked();
  // Exit code and finished flag change under one hold of the lock, so a waiter that sees the
  // thread ended reads the final code.
  thread->exitCode = result;
  thread->finished = true;
  kern_SyncChangedLocked();
  // Gives up the running thread's reference. If the handle is already closed this frees the
  // object, so nothing may use it afterwards.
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
    // Deleted directly despite two references: no thread has started and no handle exists, so
    // nobody else knows the object.
    delete thread;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!kern_StartThread([](void* waitable) { local_RunThread(static_cast<Waitable*>(waitable)); }, thread)) {
    {
      std::lock_guard<std::mutex> guard(local_Sync().lock);
      // The thread that would have held this reference never ran. Only the handle's reference is
      // left for CloseHandle to drop, and the inner scope ends first because the handle's destroy
      // callback takes the lock.
      --thread->refs;
      thread->finished = true;
    }
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SyncState& state = local_Sync();
  std::unique_lock<std::mutex> guard(state.lock);
  // The id is known only once the new thread has stored it. The handle's reference keeps the
  // object alive even if the thread has already finished by then.
  state.changed.wait(guard, [thread] { return thread->threadId != 0; });
  if (threadId) *threadId = thread->threadId;
  return handle;
}

PLATAPI void ExitThread(DWORD exitCode) {
  if (t_exitPoint != nullptr) {
    // The code travels beside the jump, not through it, because longjmp turns a value of 0 into 1
    // and an exit code of 0 must arrive as 0.
    t_exitCode = exitCode;
    // Lands in local_Start, which returns normally to local_RunThread, so mutexes are abandoned
    // and waiters woken just as after a plain return.
    std::longjmp(*t_exitPoint, 1);
  }
  // Threads not started through CreateThread have no exit point and no Waitable to hold the code.
  // Their owned mutexes are abandoned by the destructor of t_owned.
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
  // Suspension is a flag, not a count: the result is 1 when this call let the thread start and 0
  // when it was already running.
  DWORD previous = thread->suspended ? 1 : 0;
  thread->suspended = false;
  kern_SyncChangedLocked();
  return previous;
}

PLATAPI BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  Waitable* thread = local_Object(handle, WK_THREAD);
  if (!thread || !exitCode) {
    // A missing object is reported ahead of a missing output pointer. While the thread runs, the
    // code read below is STILL_ACTIVE.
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
  // Only remembered for GetThreadPriority to give back; the host's scheduling is not changed.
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
// A constant with no Waitable of its own, which is why the priority functions compare against it
// instead of relying on a lookup.
PLATAPI HANDLE GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }
PLATAPI HANDLE GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// ---------------------------------------------------------------------------
// The component library's start and end, counted for tests.

static std::atomic<LONG> g_comInits{0};

PLATAPI HRESULT CoInitialize(LPVOID reserved) {
  (void)reserved;
  ++g_comInits;
  return S_OK;
}

PLATAPI void CoUninitialize(void) { --g_comInits; }

PLATAPI LONG plat_ComInitCount(void) { return g_comInits.load(); }

// ---------------------------------------------------------------------------
// Time.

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
  // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12000 + 345 = 12345. The
  // monotonic clock does not jump when the wall clock is set.
  return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

PLATAPI DWORD GetTickCount(void) {
  DWORD fixed = 0;
  // A fixed tick value, when one is set, replaces the clock here only; GetTickCount64 keeps
  // running.
  if (kern_FixedTicks(&fixed)) return fixed;
  // Keeps the low 32 bits, so the value starts again from 0 after 4294967296 ms, about 49.7 days.
  // Differences should be taken in unsigned arithmetic.
  return static_cast<DWORD>(GetTickCount64());
}
