// Private to the kernel's synchronisation files: the waitable objects of
// this process and the one lock with its condition variable that all their
// state sits under. Named objects also hold their file across processes
// (kernel-objects.h); a wait that includes a named event, or an outside
// waitable, watches their files and is woken by changes here through its
// own descriptor; one that includes a named mutex also looks again every
// few milliseconds.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel-objects.h"
#include "platform/kernel.h"

enum WaitKind { WK_EVENT, WK_MUTEX, WK_SEMAPHORE, WK_THREAD, WK_EXTERNAL };

struct Waitable {
  WaitKind kind = WK_EVENT;
  int refs = 1;  // one per handle, one per wait, one for a running thread
  std::u16string name;  // the key in the name table; empty when unnamed
  KernShared* shared = nullptr;  // the named object's file
  // event (the state of a named one lives in its file)
  bool manualReset = false;
  bool signaled = false;
  // mutex
  DWORD owner = 0;
  DWORD recursion = 0;
  bool abandoned = false;
  bool fileOwned = false;      // a named one: this process owns its file lock
  bool fileAbandoned = false;  // ... and found it left by an ended owner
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
  // outside waitable
  const KernWaitOps* ops = nullptr;
  void* external = nullptr;
};

struct SyncState {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::u16string, Waitable*> names;
  // Descriptors of the waits that watch files; each is written to when
  // anything here changes.
  std::vector<int> wakers;
};

// kern_Sync: the state (never destroyed: threads may outlive statics).
SyncState& kern_Sync();
// kern_SyncChangedLocked: wakes every wait of the process (lock held).
void kern_SyncChangedLocked();
// kern_SyncReleaseLocked: drops one reference (lock held); the last one
// frees the object and lets go of its file.
void kern_SyncReleaseLocked(Waitable* object);
// kern_SyncHandleKind: the handle kind of a waitable kind.
PlatHandleKind kern_SyncHandleKind(WaitKind kind);
// kern_SyncAnyObject: the waitable object of any handle (null for others).
Waitable* kern_SyncAnyObject(HANDLE handle);
// Whether handles of kind are outside waitables (kern_WaitableCreate).
bool kern_SyncIsExternalKind(PlatHandleKind kind);
// The calling thread's id.
DWORD kern_SyncThreadId();

// For waits (lock held): whether the object would satisfy a wait now, and
// taking what a satisfied wait takes (true when a mutex was abandoned).
// For a named mutex no thread here owns, being ready takes its ownership
// across processes already; kern_SyncUnready gives it back when the wait
// does not take the object after all.
bool kern_SyncReady(Waitable* object, DWORD self);
bool kern_SyncAcquire(Waitable* object, DWORD self);
void kern_SyncUnready(Waitable* object);
// Ready and acquired in one step (one step across processes for a named
// event); *abandoned for a mutex whose owner ended.
bool kern_SyncTryTake(Waitable* object, DWORD self, bool* abandoned);
// The host file a wait watches for the object; empty for objects of this
// process only.
std::string kern_SyncWatchPath(Waitable* object);
