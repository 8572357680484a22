// The orders that keep the program free of deadlocks and freed memory, each
// as the scenario that would go wrong otherwise: the test holds the list
// lock while a watcher is woken and the window thread is sent into
// admission, so both wait for the lock at once. Run under the sanitizers;
// a watchdog ends a test that hangs.
#include <gtest/gtest.h>

#include "dup-fixture.h"

namespace {

class DupDecisionsTest : public DupWatchTest {
 protected:
  // Holds the list lock while something wakes a watcher and a line is
  // posted for admission, then lets both go.
  void Contend(const std::function<void()>& wakeWatcher, const std::string& line) {
    ASSERT_EQ(WaitForSingleObject(g_dup.listLock, 10000), WAIT_OBJECT_0);
    wakeWatcher();
    Sleep(100);  // the watcher waits for the lock now
    const std::u16string text = dup_W(line);
    PostMessageW(main_, WM_DUP_COMMANDLINE, GlobalAddAtomW(text.c_str()), 0);
    Sleep(100);  // and the window thread too
    ReleaseMutex(g_dup.listLock);
  }
  // The first job of the entry of printer, read under the lock.
  bool FirstJob(const char16_t* printer, LONG* id, DWORD* closedByUser) const {
    bool found = false;
    dup_Lock();
    for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next) {
      if (entry->closing || std::u16string(entry->printerName) != printer || !entry->jobs) continue;
      *id = entry->jobs->jobId;
      *closedByUser = entry->jobs->closedByUser;
      found = true;
    }
    dup_Unlock();
    return found;
  }
};

// An outside SetEvent while admission waits for the lock: the event
// watcher closes the job's guide (a synchronous request to the window
// thread) only after it has let go of the lock.
TEST_F(DupDecisionsTest, JobEventWhileAdmissionWaits) {
  Watchdog dog("a job event while admission waits for the lock", 30000);
  Start(DupLine(41, 1033, 4, kEventPrinter, 2));
  HandAndSettle(DupLine(42, 1041, 4, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1041, 1));
  EXPECT_EQ(Ask("open-event Global\\DLJOB:41"), "opened");
  Contend([&] { EXPECT_EQ(Ask("set Global\\DLJOB:41"), "done"); }, DupLine(43, 1033, 1, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  ASSERT_TRUE(WaitCount("shown", 1, 1033, 1));
  ASSERT_TRUE(WaitFor([&] { return JobsOf(kEventPrinter) == 2; }));
  EXPECT_NE(GuideOf(Caption(4, 1041).c_str()), nullptr);
}

// A printer guide kept for the next job F, then closed by the user: the
// guide marks the entry's current first job, not the record of the job it
// was made for (freed when that job left the queue).
TEST_F(DupDecisionsTest, GuideReusedForTheNextJobThenClosed) {
  Watchdog dog("a printer guide reused and closed", 30000);
  const DWORD a = QueueJob("A");
  const DWORD f = QueueJob("F");
  Start(DupLine(a, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  HandAndSettle(DupLine(f, 1033, 4, kQueuePrinter, 3));
  HWND guide = GuideOf(Caption(4, 1033).c_str());
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(WaitSeen(kQueuePrinter));
  Delete(a);
  LONG first = 0;
  DWORD closed = 0;
  ASSERT_TRUE(WaitFor([&] { return FirstJob(kQueuePrinter, &first, &closed) && first == static_cast<LONG>(f); }));
  EXPECT_EQ(GuideOf(Caption(4, 1033).c_str()), guide) << "the same guide stands for F";
  EXPECT_EQ(Count("created", 4, 1033), 1u);
  CloseByUser(guide);
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  ASSERT_TRUE(FirstJob(kQueuePrinter, &first, &closed));
  EXPECT_EQ(first, static_cast<LONG>(f));
  EXPECT_EQ(closed, 1u) << "F is marked";
  TouchQueue();
  Sleep(300);
  EXPECT_EQ(Count("created", 4, 1033), 1u) << "not again while F is first";
  Delete(f);
  EXPECT_EQ(WaitEnd(10000), 0);
}

// The guide kept for F is shown again after the lock is let go, not under
// it: showing it sends to the window thread, which waits for the lock.
TEST_F(DupDecisionsTest, ShowOfTheKeptGuideAfterTheLock) {
  Watchdog dog("a kept guide shown while admission waits for the lock", 30000);
  const DWORD a = QueueJob("A");
  const DWORD f = QueueJob("F");
  Start(DupLine(a, 1041, 1, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 1, 1041, 1));
  HandAndSettle(DupLine(f, 1041, 1, kQueuePrinter, 2));
  ASSERT_TRUE(WaitSeen(kQueuePrinter));
  HWND guide = GuideOf(Caption(1, 1041).c_str());
  ASSERT_NE(guide, nullptr);
  ShowWindow(guide, SW_HIDE);
  ASSERT_TRUE(WaitCount("hidden", 1, 1041, 1));
  Contend([&] { Delete(a); }, DupLine(f + 100, 1033, 4, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 1, 1041, 2)) << "shown again for F";
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1)) << "and the admitted line's guide";
  EXPECT_EQ(Count("created", 1, 1041), 1u);
}

// A job admitted while its entry's watcher is ending: the ending entry
// takes no new job, which gets an entry and a watcher of its own.
TEST_F(DupDecisionsTest, JobAdmittedWhileItsEntryCloses) {
  Watchdog dog("a job admitted while its entry closes", 30000);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const DWORD id = 51 + 10 * static_cast<DWORD>(round);
    Start(DupLine(id, 1033, 4, kEventPrinter, 2));
    ASSERT_TRUE(WaitCount("shown", 4, 1033, static_cast<size_t>(round) + 1));
    EXPECT_EQ(Ask("open-event Global\\DLJOB:" + std::to_string(id)), "opened");
    Contend([&] { EXPECT_EQ(Ask("set Global\\DLJOB:" + std::to_string(id)), "done"); },
            DupLine(id + 1, 1041, 1, kEventPrinter, 2));
    ASSERT_TRUE(WaitCount("shown", 1, 1041, static_cast<size_t>(round) + 1)) << "the new job has its guide";
    ASSERT_TRUE(WaitFor([&] { return Entries() == 1 && JobsOf(kEventPrinter) == 1; }));
    EXPECT_EQ(Ask("open-event Global\\DLJOB:" + std::to_string(id + 1)), "opened");
    EXPECT_EQ(Ask("set Global\\DLJOB:" + std::to_string(id + 1)), "done");
    EXPECT_EQ(WaitEnd(10000), 0);
  }
}

}  // namespace
