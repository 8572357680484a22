// The watchers, with the program's window thread in this process and every
// spooler change made by a second process: admission, the queue watcher of
// a bidirectional printer, the event watcher of any other, their guides in
// the order the journal shows them, and the end of the program.
#include <gtest/gtest.h>

#include "dup-fixture.h"

namespace {

TEST_F(DupWatchTest, EventWatchedPrinterOneGuidePerLanguageAndTray) {
  Start(DupLine(1, 1033, 4, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  EXPECT_EQ(Entries(), 1u);
  HandAndSettle(DupLine(2, 1033, 4, kEventPrinter, 3));
  EXPECT_EQ(JobsOf(kEventPrinter), 1) << "same language and tray: dropped";
  HandAndSettle(DupLine(3, 1033, 4, kEventPrinter, 1));
  EXPECT_EQ(JobsOf(kEventPrinter), 1) << "one-sided: dropped";
  HandAndSettle(DupLine(4, 1033, 1, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 1, 1033, 1));
  EXPECT_EQ(JobsOf(kEventPrinter), 2) << "the other tray has a guide of its own";
  HandAndSettle(DupLine(5, 1041, 4, u"event printer", 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1041, 1));
  EXPECT_EQ(JobsOf(kEventPrinter), 3) << "printer names without regard to case";
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(DupWatchTest, OneSidedJobStartsNoWatcher) {
  Start(DupLine(1, 1033, 4, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  HandAndSettle(DupLine(2, 1033, 4, kQueuePrinter, 1));
  HandAndSettle(DupLine(3, 1033, 4, u"Nowhere", 1));
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(JobsOf(kQueuePrinter), -1);
  ASSERT_EQ(Stop(), 0);
  // With nothing watched the program ends a second after the line.
  const ULONGLONG started = GetTickCount64();
  Start(DupLine(4, 1033, 4, kEventPrinter, 1));
  EXPECT_EQ(WaitEnd(10000), 0);
  EXPECT_GE(GetTickCount64() - started, 900u);
  EXPECT_EQ(Guides().size(), 1u + 1u + 1u) << "only the first run's guide";
}

TEST_F(DupWatchTest, QueueOrderDecidesWhoseGuideShows) {
  const DWORD x = QueueJob("X");
  const DWORD a = QueueJob("A");
  const DWORD b = QueueJob("B");
  Start(DupLine(x, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  HandAndSettle(DupLine(a, 1041, 4, kQueuePrinter, 1));  // one-sided, accepted here
  HandAndSettle(DupLine(b, 1041, 1, kQueuePrinter, 2));
  EXPECT_EQ(JobsOf(kQueuePrinter), 3);
  ASSERT_TRUE(WaitSeen(kQueuePrinter));
  // X leaves the queue: A is first and has no guide.
  Delete(x);
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  ASSERT_TRUE(WaitFor([&] { return JobsOf(kQueuePrinter) == 2; }));
  Sleep(200);
  EXPECT_EQ(Count("created", 1, 1041), 0u) << "no guide while A is first";
  // A leaves: B's guide.
  Delete(a);
  ASSERT_TRUE(WaitCount("shown", 1, 1041, 1));
  EXPECT_NE(GuideOf(Caption(1, 1041).c_str()), nullptr);
  // B leaves: the watcher ends, the entry goes and the program ends a second later.
  Delete(b);
  ASSERT_TRUE(WaitCount("destroyed", 1, 1041, 1));
  ASSERT_TRUE(WaitFor([&] { return Entries() == 0; }));
  const ULONGLONG gone = GetTickCount64();
  EXPECT_EQ(WaitEnd(10000), 0);
  EXPECT_GE(GetTickCount64() - gone, 800u);
}

TEST_F(DupWatchTest, ClosedGuideStaysClosedWhileItsJobIsFirst) {
  const DWORD a = QueueJob("A");
  const DWORD b = QueueJob("B");
  Start(DupLine(a, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  HandAndSettle(DupLine(b, 1033, 1, kQueuePrinter, 2));
  ASSERT_TRUE(WaitSeen(kQueuePrinter));
  HWND guide = GuideOf(Caption(4, 1033).c_str());
  ASSERT_NE(guide, nullptr);
  CloseByUser(guide);
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  TouchQueue();
  Sleep(300);
  EXPECT_EQ(Count("created", 4, 1033), 1u) << "not again for A";
  EXPECT_EQ(Count("created", 1, 1033), 0u);
  Delete(a);
  ASSERT_TRUE(WaitCount("shown", 1, 1033, 1)) << "B's own guide";
}

TEST_F(DupWatchTest, PrintedJobsAreFinishedExceptOnOldSystems) {
  // NT 5.0 lists a printed job as pending: its guide stays.
  plat_SetOsVersion(5, 0, 2195);
  const DWORD old = QueueJob("Old");
  Start(DupLine(old, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  TouchQueue();
  ASSERT_TRUE(WaitSeen(kQueuePrinter));
  EXPECT_EQ(Ask("job-printed " + std::to_string(old)), "done");
  Sleep(300);
  EXPECT_EQ(JobsOf(kQueuePrinter), 1);
  EXPECT_EQ(Count("destroyed", 4, 1033), 0u);
  ASSERT_EQ(Stop(), 0);
  // Later systems leave printed jobs out: the job is finished.
  plat_SetOsVersion(10, 0, 19045);
  const DWORD job = QueueJob("New");
  Start(DupLine(job, 1041, 1, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 1, 1041, 1));
  TouchQueue();
  ASSERT_TRUE(WaitSeen(kQueuePrinter));
  EXPECT_EQ(Ask("job-printed " + std::to_string(job)), "done");
  ASSERT_TRUE(WaitCount("destroyed", 1, 1041, 1));
  EXPECT_EQ(WaitEnd(10000), 0);
}

TEST_F(DupWatchTest, OnlyTheFirstFiftyQueuedJobsCount) {
  // Whether the queue watcher has found job id in the queue.
  auto seen = [&](DWORD id) {
    bool found = false;
    dup_Lock();
    for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next)
      for (DupJobNode* job = entry->jobs; job; job = job->next)
        if (!entry->closing && job->jobId == static_cast<LONG>(id)) found = job->seen != 0;
    dup_Unlock();
    return found;
  };
  const DWORD a = QueueJob("A");
  Start(DupLine(a, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  // Fifty jobs with long names behind A: the listing outgrows the first
  // buffer and is read again into a larger one.
  std::vector<DWORD> others;
  for (int i = 0; i < 50; ++i) others.push_back(QueueJob(std::string(300, 'd')));
  const DWORD b = QueueJob("B");
  HandAndSettle(DupLine(b, 1041, 1, kQueuePrinter, 2));
  TouchQueue();
  ASSERT_TRUE(WaitFor([&] { return seen(a); })) << "the grown buffer lists the queue";
  Sleep(300);
  EXPECT_FALSE(seen(b)) << "the 52nd job is not among the fifty";
  EXPECT_EQ(Count("destroyed", 4, 1033), 0u);
  // A leaves: B, never seen but still possibly on its way, is first now.
  Delete(a);
  ASSERT_TRUE(WaitCount("shown", 1, 1041, 1));
  EXPECT_EQ(JobsOf(kQueuePrinter), 1);
  // One job fewer ahead of it: B is the fiftieth and counts.
  Delete(others.front());
  ASSERT_TRUE(WaitFor([&] { return seen(b); }));
  Delete(b);
  ASSERT_TRUE(WaitCount("destroyed", 1, 1041, 1));
  EXPECT_EQ(WaitEnd(10000), 0);
}

TEST_F(DupWatchTest, EmptyQueueFinishesJobsNeverSeen) {
  Start(DupLine(999, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  // A job that never reached the queue stays while the queue has others...
  const DWORD other = QueueJob("Other");
  Sleep(300);
  EXPECT_EQ(JobsOf(kQueuePrinter), 1);
  // ...and is finished once the queue is empty.
  Delete(other);
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  EXPECT_EQ(WaitEnd(10000), 0);
}

TEST_F(DupWatchTest, ClosingOneJobGuideEndsOnlyThatJob) {
  Start(DupLine(11, 1033, 4, kEventPrinter, 2));
  HandAndSettle(DupLine(12, 1041, 4, kEventPrinter, 2));
  HandAndSettle(DupLine(13, 1033, 1, kEventPrinter, 3));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  ASSERT_TRUE(WaitCount("shown", 4, 1041, 1));
  ASSERT_TRUE(WaitCount("shown", 1, 1033, 1));
  HWND third = GuideOf(Caption(1, 1033).c_str());
  ASSERT_NE(third, nullptr);
  CloseByUser(third);
  ASSERT_TRUE(WaitFor([&] { return JobsOf(kEventPrinter) == 2; }));
  EXPECT_NE(GuideOf(Caption(4, 1033).c_str()), nullptr);
  EXPECT_NE(GuideOf(Caption(4, 1041).c_str()), nullptr);
  // Another process sets the first job's event: only that guide closes.
  EXPECT_EQ(Ask("open-event Global\\DLJOB:11"), "opened");
  EXPECT_EQ(Ask("set Global\\DLJOB:11"), "done");
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  ASSERT_TRUE(WaitFor([&] { return JobsOf(kEventPrinter) == 1; }));
  EXPECT_NE(GuideOf(Caption(4, 1041).c_str()), nullptr);
  // The last one: the entry goes and the program ends.
  EXPECT_EQ(Ask("open-event Global\\DLJOB:12"), "opened");
  EXPECT_EQ(Ask("set Global\\DLJOB:12"), "done");
  EXPECT_EQ(WaitEnd(10000), 0);
  EXPECT_EQ(Count("destroyed", 4, 1041), 1u);
}

TEST_F(DupWatchTest, RenamedPrinterIsFollowed) {
  const DWORD a = QueueJob("A");
  Start(DupLine(a, 1033, 4, kQueuePrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  EXPECT_EQ(Ask("rename " + dup_Peer(dup_U(kQueuePrinter)) + " Renamed%20Printer"), "done");
  ASSERT_TRUE(WaitFor([&] { return JobsOf(u"Renamed Printer") == 1; })) << "the watcher took the new name";
  // A line with the new name joins the entry; the old name is another printer.
  const DWORD b = PeerJob("Renamed Printer", "B");
  HandAndSettle(DupLine(b, 1041, 1, u"Renamed Printer", 2));
  EXPECT_EQ(JobsOf(u"Renamed Printer"), 2);
  ASSERT_TRUE(WaitSeen(u"Renamed Printer"));
  HandAndSettle(DupLine(b + 1, 1041, 4, kQueuePrinter, 2));
  EXPECT_EQ(Entries(), 2u);
  EXPECT_EQ(JobsOf(kQueuePrinter), 1);
  // The renamed printer's queue is still read: A leaves, B's guide comes.
  EXPECT_EQ(Ask("job-delete Renamed%20Printer " + std::to_string(a)), "done");
  ASSERT_TRUE(WaitCount("shown", 1, 1041, 1));
}

TEST_F(DupWatchTest, EndOfSessionEndsEveryWatcherForGood) {
  Start(DupLine(21, 1033, 4, kEventPrinter, 2));
  ASSERT_TRUE(WaitCount("shown", 4, 1033, 1));
  SendMessageW(main_, WM_ENDSESSION, TRUE, 0);
  ASSERT_TRUE(WaitCount("destroyed", 4, 1033, 1));
  ASSERT_TRUE(WaitFor([&] { return Entries() == 0; }));
  // The quit event is never reset: a later line's watcher ends at once.
  HandAndSettle(DupLine(22, 1041, 1, kEventPrinter, 2));
  ASSERT_TRUE(WaitFor([&] { return Entries() == 0; }));
  EXPECT_EQ(WaitEnd(10000), 0);
  EXPECT_LE(Count("shown", 1, 1041), 1u);
}

TEST_F(DupWatchTest, NoTemplateInTheJobsLanguageStillWatchesTheJob) {
  HMODULE english = LoadLibraryExW(u"duplexaid-english.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(english, nullptr);
  std::swap(resources_, english);
  Start(DupLine(31, 1041, 4, kEventPrinter, 2));
  ASSERT_TRUE(WaitFor([&] { return JobsOf(kEventPrinter) == 1; }));
  Sleep(200);
  EXPECT_TRUE(Guides().empty()) << "no Japanese template";
  EXPECT_EQ(Ask("open-event Global\\DLJOB:31"), "opened");
  EXPECT_EQ(Ask("set Global\\DLJOB:31"), "done");
  EXPECT_EQ(WaitEnd(10000), 0);
  std::swap(resources_, english);
  FreeLibrary(english);
}

}  // namespace
