// Events, mutexes, semaphores, threads, waits and critical sections.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Exercises events, mutexes, semaphores, threads, waits, critical sections and global atoms within
// one process. Where a test expects a wait to time out, it uses a zero or short timeout, so the
// check ends quickly. Mutexes and critical sections belong to threads, so tests that need a rival
// hand a struct, a handle or a handle array to a thread routine. They wait for that thread to end
// before reading its result or the state it left behind, and that wait is what fixes the order.
TEST(KernelSync, EventResetModes) {
  struct Case {
    BOOL manual;
    BOOL initial;
    // The results of two waits in a row before any SetEvent; the second shows whether the first
    // used up the signal.
    DWORD firstWait;
    DWORD secondWait;
  };
  static constexpr Case kCases[] = {
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},  // manual stays set
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},  // auto resets on the wait
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : kCases) {
    HANDLE event = CreateEventW(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.firstWait) << c.manual << c.initial;
    EXPECT_EQ(WaitForSingleObject(event, 10), c.secondWait) << c.manual << c.initial;
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // In automatic mode the wait above has already cleared the event, so this also checks that
    // resetting a clear event succeeds.
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
  }
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(KernelSync, NamedObjectsWithinTheProcess) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"Local\\drv-test-event");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  HANDLE again = CreateEventW(nullptr, FALSE, TRUE, u"drv-test-event");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"drv-test-event");
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(SetEvent(opened));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "one object behind three handles";
  // A name taken by an event is no mutex.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"drv-test-event"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  CloseHandle(again);
  CloseHandle(opened);
  // The name lasts until the last handle closes, so the lookup has to come after all three closes.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"drv-test-event"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"drv-test-mutex");
  ASSERT_NE(mutex, nullptr);
  HANDLE second = CreateMutexW(nullptr, TRUE, u"drv-test-mutex");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE third = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"drv-test-mutex");
  ASSERT_NE(third, nullptr);
  // Ownership is counted in the object, not per handle, so this release through one handle makes
  // the next one, through another, fail.
  EXPECT_TRUE(ReleaseMutex(mutex));
  // The second create did not take ownership again.
  EXPECT_FALSE(ReleaseMutex(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(mutex);
  CloseHandle(second);
  CloseHandle(third);
}

// Carries the mutex into local_WaitMutex and the wait's result out. It sits on the test's stack,
// so the thread must end before the test returns.
struct MutexProbe {
  HANDLE mutex;
  DWORD waitResult;
};

// Tries the mutex without blocking. If it gets it, abandoned or not, it releases it again, so that
// the probing thread does not itself end as an owner.
DWORD local_WaitMutex(LPVOID parameter) {
  auto* probe = static_cast<MutexProbe*>(parameter);
  probe->waitResult = WaitForSingleObject(probe->mutex, 0);
  if (probe->waitResult == WAIT_OBJECT_0 || probe->waitResult == WAIT_ABANDONED) ReleaseMutex(probe->mutex);
  return 0;
}

DWORD local_TakeAndEnd(LPVOID parameter) {
  // Ends while owning the mutex: the next waiter finds it abandoned.
  return WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
}

TEST(KernelSync, MutexOwnershipAndAbandonment) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner enters again";
  MutexProbe probe{mutex, 0};
  // The owner's own wait would just raise the count, so it takes a second thread to find the mutex
  // busy.
  HANDLE thread = CreateThread(nullptr, 0, local_WaitMutex, &probe, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(probe.waitResult, static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(thread);
  // Created owned makes the count 1 and the wait above makes it 2: two releases succeed and the
  // third is refused.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));

  thread = CreateThread(nullptr, 0, local_TakeAndEnd, mutex, 0, nullptr);
  // It is the thread's end that abandons the mutex, so the test must see that end before it waits
  // on the mutex.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  // An abandoned result still hands over ownership, so it needs a release like any other
  // successful wait.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// Takes an array of two handles, waits for the first and sets the second. The array must outlive
// the thread. The result 42 differs from STILL_ACTIVE, so an exit code can be told from a running
// thread.
DWORD local_SetAfterWait(LPVOID parameter) {
  auto** events = static_cast<HANDLE*>(parameter);
  WaitForSingleObject(events[0], INFINITE);
  SetEvent(events[1]);
  return 42;
}

TEST(KernelSync, ThreadsAndMultipleWaits) {
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual reset, because several waits below count on done staying set.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE events[2] = {go, done};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, local_SetAfterWait, events, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(thread), id);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // The thread cannot have ended yet: go is still clear and the thread blocks on it.
  EXPECT_EQ(code, STILL_ACTIVE);
  HANDLE waitOn[2] = {thread, done};
  EXPECT_EQ(WaitForMultipleObjects(2, waitOn, FALSE, 20), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(go));
  EXPECT_EQ(WaitForMultipleObjects(2, waitOn, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  // Any: the first signalled in order.
  HANDLE unset = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE any[2] = {unset, done};
  EXPECT_EQ(WaitForMultipleObjects(2, any, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Waiting for all fails on the clear event at index 0, although done is set.
  EXPECT_EQ(WaitForMultipleObjects(2, any, TRUE, 0), WAIT_TIMEOUT);
  HANDLE bad[2] = {done, nullptr};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, bad, FALSE, 0), WAIT_FAILED);
  for (HANDLE h : {go, done, unset, thread}) EXPECT_TRUE(CloseHandle(h));
}

TEST(KernelSync, SemaphoreCounts) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  // The count is 0 here, so adding 2 just reaches the maximum of 2. Starting previous at -1 proves
  // that the old count, 0, was really written.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 0);
  // One more would make 3, past the maximum, so the release is refused.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  CloseHandle(semaphore);
  EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
}

struct SectionProbe {
  CRITICAL_SECTION* section;
  BOOL entered;
};

// Leaves the section again if it got in, since the section must be free when the test deletes it.
DWORD local_TryEnter(LPVOID parameter) {
  auto* probe = static_cast<SectionProbe*>(parameter);
  probe->entered = TryEnterCriticalSection(probe->section);
  if (probe->entered) LeaveCriticalSection(probe->section);
  return 0;
}

TEST(KernelSync, CriticalSectionIsRecursiveAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  // One enter and one successful try on the same thread make 2, so two leaves are needed before
  // another thread can get in.
  EXPECT_EQ(section.RecursionCount, 2);
  // Starts as TRUE so that a FALSE afterwards must come from the thread; the second run then has
  // to turn it back.
  SectionProbe probe{&section, TRUE};
  HANDLE thread = CreateThread(nullptr, 0, local_TryEnter, &probe, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_FALSE(probe.entered);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  thread = CreateThread(nullptr, 0, local_TryEnter, &probe, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_TRUE(probe.entered);
  DeleteCriticalSection(&section);
}

TEST(KernelSync, SuspendedThreadRunsOnResume) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Already set, so suspension alone keeps the thread from setting done.
  HANDLE go = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE events[2] = {go, done};
  HANDLE thread = CreateThread(nullptr, 0, local_SetAfterWait, events, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(done, 20), WAIT_TIMEOUT);
  // ResumeThread returns the suspend count from before the call: 1 means this call let the thread
  // run.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);
  for (HANDLE h : {go, done, thread}) CloseHandle(h);
}

TEST(KernelSync, GlobalAtomsCountAndMatchWithoutCase) {
  ATOM atom = GlobalAddAtomW(u"DuplexAid Handover");
  // String atoms start at MAXINTATOM; lower values are integer atoms.
  ASSERT_GE(atom, MAXINTATOM);
  EXPECT_EQ(GlobalAddAtomW(u"DUPLEXAID HANDOVER"), atom);
  EXPECT_EQ(GlobalFindAtomW(u"duplexaid handover"), atom);
  WCHAR name[8];
  // A buffer of 8 holds 7 characters and the terminator, so the name is cut. It keeps the case of
  // the first add, not that of the second.
  EXPECT_EQ(GlobalGetAtomNameW(atom, name, 8), 7u);
  EXPECT_EQ(std::u16string(name), u"DuplexA");
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"DuplexAid Handover"), atom) << "counted twice, deleted once";
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"DuplexAid Handover"), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // GlobalDeleteAtom returns 0 on success and the atom itself on failure, here because the atom is
  // already gone.
  EXPECT_EQ(GlobalDeleteAtom(atom), atom);
  // A # and digits give the integer atom of that number, 123, and its name reads back as the same
  // four characters.
  EXPECT_EQ(GlobalAddAtomW(u"#123"), 123);
  EXPECT_EQ(GlobalAddAtomW(MAKEINTATOM(77)), 77);
  EXPECT_EQ(GlobalGetAtomNameW(123, name, 8), 4u);
  EXPECT_EQ(std::u16string(name), u"#123");
  EXPECT_EQ(GlobalAddAtomW(u""), 0);
}

TEST(KernelSync, ThreadPriorityIsKept) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE events[2] = {go, done};
  // The thread blocks on go, so it is still alive while its priority is set and read.
  HANDLE thread = CreateThread(nullptr, 0, local_SetAfterWait, events, 0, nullptr);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ABOVE_NORMAL);
  // An event handle is valid but names no thread, so the call must fail.
  EXPECT_FALSE(SetThreadPriority(go, THREAD_PRIORITY_NORMAL));
  SetEvent(go);
  WaitForSingleObject(thread, INFINITE);
  for (HANDLE h : {go, done, thread}) CloseHandle(h);
}

}  // namespace

namespace {

// Shared with local_ExitEarly; after turns true if control ever comes back from the nested exit.
struct ExitRun {
  HANDLE mutex = nullptr;
  bool after = false;
};

// Takes the mutex, then leaves from a nested call; nothing behind it runs.
[[noreturn]] void local_LeaveDeep(DWORD code) { ExitThread(code); }

DWORD CALLBACK local_ExitEarly(LPVOID parameter) {
  auto* run = static_cast<ExitRun*>(parameter);
  WaitForSingleObject(run->mutex, INFINITE);
  // Leaves with code 7 while still owning the mutex, which is what abandons it.
  local_LeaveDeep(7);
  run->after = true;
  return 1;
}

}  // namespace

TEST(KernelSync, ExitThreadEndsWithItsCodeAndAbandonsMutexes) {
  ExitRun run;
  run.mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, local_ExitEarly, &run, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // A limit of ten seconds makes a thread that never ends fail the test instead of hanging it.
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(run.after);
  // Ending through ExitThread abandons an owned mutex just as returning from the thread routine
  // does.
  EXPECT_EQ(WaitForSingleObject(run.mutex, 0), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(run.mutex));
  CloseHandle(thread);
  // An unknown module is skipped; the thread still ends with the code.
  thread = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { FreeLibraryAndExitThread(reinterpret_cast<HMODULE>(0x7777), 9); }, nullptr, 0,
      nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 9u);
  for (HANDLE h : {run.mutex, thread}) CloseHandle(h);
}
