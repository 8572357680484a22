// The queue (EnumJobsW, SetJobW, jobs marked printed), level 4 and the
// bidirectional attribute, ports, change notifications and renames, with
// the changes made by test_xpeer in a second process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "peer-process.h"
#include "spooler-fixture.h"

namespace {

// Each test works on the printer handle of the base fixture and drives a second process over a
// line protocol, one command per line. What the peer does is then read back through this process's
// own handles, so a check after a peer command covers state shared between the two.
class SpoolerQueueTest : public SpoolerTest {
 protected:
  // The base is set up first. A peer that does not start is a fatal failure, so the test body is
  // skipped, while TearDown still runs.
  void SetUp() override {
    SpoolerTest::SetUp();
    ASSERT_TRUE(test_PeerStart(&peer_, "test_xpeer", {}));
  }
  // Undone in reverse: the notifications and the peer go while the base fixture still stands.
  void TearDown() override {
    for (HANDLE change : changes_) FindClosePrinterChangeNotification(change);
    test_PeerKill(&peer_);
    SpoolerTest::TearDown();
  }
  // One line out, one line in. An answer left unread would be taken for that of the next command,
  // so whoever writes to the peer directly must read as many lines as it wrote.
  std::string Ask(const std::string& command) {
    std::string answer;
    EXPECT_TRUE(test_PeerWriteLine(&peer_, command)) << command;
    EXPECT_TRUE(test_PeerReadLine(&peer_, &answer)) << command;
    return answer;
  }
  // rfind with position 0 tests only the start of the answer: "job 12" passes and gives 12. A job
  // the peer could not start must still be answered with the "job " prefix, and then gives 0.
  DWORD PeerJob(const std::string& document) {
    const std::string answer = Ask("job-start Orim%20Office " + document);
    EXPECT_EQ(answer.rfind("job ", 0), 0u) << answer;
    return answer.size() > 4 ? static_cast<DWORD>(std::stoul(answer.substr(4))) : 0;
  }
  // The handle is kept in changes_, so the tests do not close it themselves.
  HANDLE Notice(HANDLE printer, DWORD filter) {
    HANDLE change = FindFirstPrinterChangeNotification(printer, filter, 0, nullptr);
    EXPECT_NE(change, INVALID_HANDLE_VALUE);
    changes_.push_back(change);
    return change;
  }
  // The queue as (id, document, status) rows, through a sizing call first.
  struct Row {
    DWORD id;
    std::u16string document;
    DWORD status;
    // Counted from 1 over the whole queue, not over the range asked for: the second job has
    // position 2 even when the listing starts with it.
    DWORD position;
    bool operator==(const Row&) const = default;
  };
  // first is an index from 0, and the default count asks for all jobs. Failures are reported
  // without ending the test.
  std::vector<Row> Queue(HANDLE printer, DWORD first = 0, DWORD count = 0xFFFFFFFF) {
    // returned starts at 7 so that the 0 expected below must have been written by the call.
    DWORD needed = 0, returned = 7;
    BOOL sized = EnumJobsW(printer, first, count, 1, nullptr, 0, &needed, &returned);
    EXPECT_EQ(returned, 0u);
    // With nothing to list the sizing call may succeed, so the error code is looked at only after
    // a failure.
    if (!sized) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumJobsW(printer, first, count, 1, buffer.data(), needed, &needed, &returned));
    std::vector<Row> rows;
    for (DWORD i = 0; i < returned; ++i) {
      // The records stand at the front of a plain byte buffer, so they are copied out rather than
      // cast. The document name is only a pointer, and Row makes its own string of it before the
      // buffer is freed.
      JOB_INFO_1W info;
      std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
      rows.push_back(Row{info.JobId, info.pDocument, info.Status, info.Position});
    }
    return rows;
  }

  PeerProcess peer_;
  std::vector<HANDLE> changes_;
};

TEST_F(SpoolerQueueTest, JobsStayListedUntilDeleted) {
  const SYSTEMTIME at{2024, 5, 0, 6, 7, 8, 9, 0};
  // The fields are year, month, weekday, day, hour, minute, second: the 7 and 9 are the hour and
  // second expected in Submitted below.
  plat_SetFixedTime(&at, 0);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Open one"), nullptr, nullptr};
  const DWORD started = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(started, 0u);
  const DWORD peerJob = PeerJob("Peer%20one");
  // Our document is still open and so is spooling; the peer has already ended its own, which
  // leaves status 0.
  EXPECT_EQ(Queue(printer_), (std::vector<Row>{{started, u"Open one", JOB_STATUS_SPOOLING, 1}, {peerJob, u"Peer one", 0, 2}}));
  // This one page is what TotalPages counts below; PagesPrinted stays 0, as nothing has printed it
  // yet.
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));

  // Every field of the first record.
  DWORD needed = 0, returned = 0;
  // Sized for a single job; only needed is used, so the expected failure is not checked.
  EnumJobsW(printer_, 0, 1, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumJobsW(printer_, 0, 1, 1, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  JOB_INFO_1W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(info.JobId, started);
  EXPECT_EQ(std::u16string(info.pPrinterName), u"Orim Office");
  EXPECT_EQ(std::u16string(info.pMachineName), u"PRINTHOST");
  EXPECT_EQ(std::u16string(info.pUserName), u"user");
  EXPECT_EQ(std::u16string(info.pDatatype), u"RAW");
  EXPECT_EQ(info.pStatus, nullptr);
  EXPECT_EQ(info.Status, 0u);
  EXPECT_EQ(info.Priority, 1u);
  EXPECT_EQ(info.TotalPages, 1u);
  EXPECT_EQ(info.PagesPrinted, 0u);
  EXPECT_EQ(info.Submitted.wYear, 2024);
  EXPECT_EQ(info.Submitted.wHour, 7);
  EXPECT_EQ(info.Submitted.wSecond, 9);

  // Printed by the peer: still listed, as printed.
  EXPECT_EQ(Ask("job-printed " + std::to_string(started)), "done");
  EXPECT_EQ(Queue(printer_), (std::vector<Row>{{started, u"Open one", JOB_STATUS_PRINTED, 1}, {peerJob, u"Peer one", 0, 2}}));
  EXPECT_EQ(Queue(printer_, 1), (std::vector<Row>{{peerJob, u"Peer one", 0, 2}}));
  // A start past the end is an empty listing, not an error: Queue expects its second call to
  // succeed.
  EXPECT_TRUE(Queue(printer_, 5).empty());
  // Paused and resumed.
  EXPECT_TRUE(SetJobW(printer_, peerJob, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_EQ(Queue(printer_, 1), (std::vector<Row>{{peerJob, u"Peer one", JOB_STATUS_PAUSED, 2}}));
  EXPECT_TRUE(SetJobW(printer_, peerJob, 0, nullptr, JOB_CONTROL_RESUME));
  // Deleted by the peer, then by us.
  EXPECT_EQ(Ask("job-delete Orim%20Office " + std::to_string(started)), "done");
  // The position is worked out anew: with the first job gone, the peer's moves from 2 to 1.
  EXPECT_EQ(Queue(printer_), (std::vector<Row>{{peerJob, u"Peer one", 0, 1}}));
  EXPECT_TRUE(SetJobW(printer_, peerJob, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_TRUE(Queue(printer_).empty());
  char path[512];
  // The path can still be asked for after the delete; only the content has to be gone.
  ASSERT_TRUE(plat_SpoolerGetJobFile(peerJob, FALSE, path, sizeof path));
  EXPECT_TRUE(test_ReadHostFile(path).empty()) << "the bytes go with the job";

  // An aborted job leaves at once; jobs of another printer are not ours.
  addPrinter(u"Other");
  HANDLE other = open(u"Other");
  DWORD otherJob = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(otherJob, 0u);
  // The id is kept for the refusals below, where it must no longer name a job.
  DWORD aborted = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_TRUE(Queue(printer_).empty());
  EXPECT_EQ(Queue(other).size(), 1u);

  // Refusals.
  struct Refusal {
    DWORD job, level, command, error;
  };
  // No job, an unknown job, and a bad level. The queue of this printer is empty here, so the third
  // row also shows that the level is refused before the job is looked up.
  static constexpr Refusal kRefusals[] = {
      {0, 0, JOB_CONTROL_DELETE, ERROR_INVALID_PARAMETER},
      {999, 0, JOB_CONTROL_DELETE, ERROR_INVALID_PARAMETER},
      {1, 1, JOB_CONTROL_DELETE, ERROR_INVALID_LEVEL},
  };
  for (const Refusal& r : kRefusals) {
    EXPECT_FALSE(SetJobW(printer_, r.job, r.level, nullptr, r.command)) << r.job;
    EXPECT_EQ(GetLastError(), r.error) << r.job;
  }
  EXPECT_FALSE(SetJobW(printer_, otherJob, 0, nullptr, JOB_CONTROL_DELETE)) << "a job of another printer";
  EXPECT_FALSE(SetJobW(printer_, aborted, 0, nullptr, JOB_CONTROL_DELETE)) << "an aborted job";
  // The job exists and belongs to this handle, which leaves the unknown command 77 as the only
  // reason to refuse.
  EXPECT_FALSE(SetJobW(other, otherJob, 0, nullptr, 77));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(plat_SpoolerSetJobPrinted(999));
  DWORD n = 0, r = 0;
  EXPECT_FALSE(EnumJobsW(printer_, 0, 1, 2, nullptr, 0, &n, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(EnumJobsW(printer_, 0, 1, 1, nullptr, 0, nullptr, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(EnumJobsW(nullptr, 0, 1, 1, nullptr, 0, &n, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The document on the other printer was left open so that its job was there for the checks
  // above.
  EndDocPrinter(other);
}

TEST_F(SpoolerQueueTest, LevelFourAndTheBidirectionalAttribute) {
  HANDLE admin = open(kPrinter, PRINTER_ALL_ACCESS);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(admin, 4, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The record plus its one string: 11 characters and the terminator make 24 bytes. The null
  // server name adds nothing.
  EXPECT_EQ(needed, sizeof(PRINTER_INFO_4W) + sizeof(u"Orim Office"));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(admin, 4, buffer.data(), needed, &needed));
  PRINTER_INFO_4W four;
  std::memcpy(&four, buffer.data(), sizeof four);
  EXPECT_EQ(std::u16string(four.pPrinterName), u"Orim Office");
  EXPECT_EQ(four.pServerName, nullptr);
  EXPECT_EQ(four.Attributes, PRINTER_ATTRIBUTE_LOCAL);
  // 0x840 is PRINTER_ATTRIBUTE_LOCAL (0x40) with PRINTER_ATTRIBUTE_ENABLE_BIDI (0x800). The handle
  // opened before this change must show it.
  EXPECT_EQ(Ask("set-printer Orim%20Office 0x840"), "done");
  // Level 5 has another record and also carries the port name, so the size is asked for again
  // instead of reusing the buffer of level 4.
  ASSERT_TRUE(GetPrinterW(admin, 5, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(admin, 5, buffer.data(), needed, &needed));
  PRINTER_INFO_5W five;
  std::memcpy(&five, buffer.data(), sizeof five);
  EXPECT_EQ(five.Attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
  EXPECT_EQ(std::u16string(five.pPortName), u"LPT1:");
}

TEST_F(SpoolerQueueTest, PortsWithTheirMonitors) {
  DWORD needed = 0, returned = 5;
  EXPECT_TRUE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned)) << "no ports: nothing to hold";
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
  ASSERT_TRUE(plat_SpoolerAddPort(u"IP_10.0.0.5", u"TCPMON.DLL", u"Standard TCP/IP Port"));
  ASSERT_TRUE(plat_SpoolerAddPort(u"USB001", u"usbmon.dll", nullptr));
  // Port names are matched without regard to case: this replaces the first port in its place, new
  // spelling included, so two ports remain.
  ASSERT_TRUE(plat_SpoolerAddPort(u"ip_10.0.0.5", u"TCPMON.DLL", u"Replaced"));
  // A name and a monitor are required. The description is not: the null given for USB001 reads
  // back as an empty string.
  EXPECT_FALSE(plat_SpoolerAddPort(u"", u"TCPMON.DLL", nullptr));
  EXPECT_FALSE(plat_SpoolerAddPort(u"LPT1:", nullptr, nullptr));
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  // An empty server name means this machine, just as null does; a real server name is refused
  // further down.
  ASSERT_TRUE(EnumPortsW(const_cast<LPWSTR>(u""), 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  PORT_INFO_2W ports[2];
  std::memcpy(ports, buffer.data(), sizeof ports);
  EXPECT_EQ(std::u16string(ports[0].pPortName), u"ip_10.0.0.5");
  EXPECT_EQ(std::u16string(ports[0].pMonitorName), u"TCPMON.DLL");
  EXPECT_EQ(std::u16string(ports[0].pDescription), u"Replaced");
  EXPECT_EQ(std::u16string(ports[1].pPortName), u"USB001");
  EXPECT_EQ(std::u16string(ports[1].pMonitorName), u"usbmon.dll");
  EXPECT_EQ(std::u16string(ports[1].pDescription), u"");
  EXPECT_EQ(ports[1].fPortType, PORT_TYPE_WRITE | PORT_TYPE_READ);
  EXPECT_TRUE(EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned) || GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  // Level 1 holds names only: 24 bytes for the first and 14 for the second, terminators included,
  // after the two records.
  EXPECT_EQ(needed, 2 * sizeof(PORT_INFO_1W) + sizeof(u"ip_10.0.0.5") + sizeof(u"USB001"));
  EXPECT_FALSE(EnumPortsW(const_cast<LPWSTR>(u"\\\\server"), 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_FALSE(EnumPortsW(nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerQueueTest, NotificationsCarryTheChangesOfAnotherProcess) {
  // Two filters on one printer: the wide one collects several kinds of change, the narrow one must
  // stay quiet for everything but an added job.
  HANDLE jobs = Notice(printer_, PRINTER_CHANGE_SET_PRINTER | PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB |
                                     PRINTER_CHANGE_DELETE_JOB);
  HANDLE added = Notice(printer_, PRINTER_CHANGE_ADD_JOB);
  EXPECT_EQ(WaitForSingleObject(jobs, 0), WAIT_TIMEOUT);
  // The peer starts and ends a job while the test waits on both.
  EXPECT_TRUE(test_PeerWriteLine(&peer_, "sleep 100"));
  EXPECT_TRUE(test_PeerWriteLine(&peer_, "job-start Orim%20Office Peer"));
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The order counts: the wait returns the lowest signalled index. The new job signals both
  // notifications, so added has to stand before jobs for the expected result of 1. quit is never
  // set.
  HANDLE both[3] = {quit, added, jobs};
  EXPECT_EQ(WaitForMultipleObjects(3, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  std::string line;
  // The first line answers the sleep, the second the job. Once that one is read the peer has ended
  // its job, so both changes are in before they are collected.
  ASSERT_TRUE(test_PeerReadLine(&peer_, &line));
  ASSERT_TRUE(test_PeerReadLine(&peer_, &line));
  const std::string id = line.substr(4);
  DWORD change = 0;
  ASSERT_TRUE(FindNextPrinterChangeNotification(jobs, &change, nullptr, nullptr));
  EXPECT_EQ(change, PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB) << "the OR since the start";
  EXPECT_EQ(WaitForSingleObject(jobs, 0), WAIT_TIMEOUT) << "read: reset";
  // Each notification keeps its own state: reading jobs has not reset added.
  EXPECT_EQ(WaitForSingleObject(added, 0), WAIT_OBJECT_0) << "a wait does not reset";
  ASSERT_TRUE(FindNextPrinterChangeNotification(added, &change, nullptr, nullptr));
  EXPECT_EQ(change, PRINTER_CHANGE_ADD_JOB);
  // Changes outside a filter do not signal it.
  EXPECT_EQ(Ask("job-printed " + id), "done");
  EXPECT_EQ(Ask("set-printer Orim%20Office 0x40"), "done");
  EXPECT_EQ(Ask("job-delete Orim%20Office " + id), "done");
  EXPECT_EQ(WaitForSingleObject(added, 0), WAIT_TIMEOUT);
  ASSERT_EQ(WaitForSingleObject(jobs, 10000), WAIT_OBJECT_0);
  // Starts as a non-null pointer, so the null expected below must come from the call.
  void* info = &change;
  ASSERT_TRUE(FindNextPrinterChangeNotification(jobs, &change, nullptr, &info));
  EXPECT_EQ(change, PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_SET_PRINTER | PRINTER_CHANGE_DELETE_JOB);
  EXPECT_EQ(info, nullptr);
  // With nothing pending the call still succeeds and reports no change.
  ASSERT_TRUE(FindNextPrinterChangeNotification(jobs, &change, nullptr, nullptr));
  EXPECT_EQ(change, 0u);
  CloseHandle(quit);

  EXPECT_EQ(FindFirstPrinterChangeNotification(printer_, 0, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(FindFirstPrinterChangeNotification(nullptr, PRINTER_CHANGE_ALL, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindNextPrinterChangeNotification(printer_, &change, nullptr, nullptr));
  EXPECT_FALSE(FindClosePrinterChangeNotification(printer_));
}

TEST_F(SpoolerQueueTest, RenameKeepsOpenHandlesAndEndsOldNotifications) {
  HANDLE admin = open(kPrinter, PRINTER_ALL_ACCESS);
  // The value 5 as a little-endian DWORD; the length of 4 leaves out the terminator of the
  // literal.
  ASSERT_EQ(SetPrinterDataW(admin, const_cast<LPWSTR>(u"Kept"), REG_DWORD, (LPBYTE) "\x05\0\0\0", 4), 0u);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Before"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // 0x702 is the wide filter of the test above: set printer (0x2) with add (0x100), set (0x200)
  // and delete job (0x400).
  HANDLE change = Notice(printer_, 0x702);
  addPrinter(u"Taken");
  // 1802 is ERROR_PRINTER_ALREADY_EXISTS. The refused rename must leave the old name in place, as
  // the next command still uses it.
  EXPECT_EQ(Ask("rename Orim%20Office Taken"), "error 1802");
  EXPECT_EQ(Ask("rename Orim%20Office New%20Name"), "done");
  // The rename wakes a waiter on the old notification, and only the read that follows tells it
  // that the handle is finished.
  ASSERT_EQ(WaitForSingleObject(change, 10000), WAIT_OBJECT_0);
  DWORD word = 0;
  EXPECT_FALSE(FindNextPrinterChangeNotification(change, &word, nullptr, nullptr)) << "made under the old name";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The open handle follows the printer.
  DWORD needed = 0;
  GetPrinterW(printer_, 4, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 4, buffer.data(), needed, &needed));
  PRINTER_INFO_4W four;
  std::memcpy(&four, buffer.data(), sizeof four);
  EXPECT_EQ(std::u16string(four.pPrinterName), u"New Name");
  EXPECT_EQ(Queue(printer_), (std::vector<Row>{{job, u"Before", 0, 1}})) << "its queue went with it";
  EXPECT_EQ(value(u"Kept"), (std::vector<BYTE>{5, 0, 0, 0})) << "and its data";
  EXPECT_EQ(open(kPrinter), nullptr);
  HANDLE renamed = open(u"New Name");
  ASSERT_NE(renamed, nullptr);
  // A notification under the new name works.
  HANDLE fresh = Notice(renamed, PRINTER_CHANGE_ADD_JOB);
  // PeerJob always names the old printer, so it must give 0 here; the new name is spelled out in
  // the next command.
  EXPECT_EQ(PeerJob("After"), 0u) << "the peer knows only the old name";
  EXPECT_EQ(Ask("job-start New%20Name After").rfind("job ", 0), 0u);
  ASSERT_EQ(WaitForSingleObject(fresh, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(FindNextPrinterChangeNotification(fresh, &word, nullptr, nullptr));
  EXPECT_EQ(word, PRINTER_CHANGE_ADD_JOB);
  // The job from before the rename and the peer's new one, seen through a handle opened under the
  // old name.
  EXPECT_EQ(Queue(admin).size(), 2u);
  // A rename back in our own process.
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(u"");
  // Level 2 sets the attributes along with the name, so the local flag is passed again.
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  EXPECT_FALSE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  info.pPrinterName = const_cast<LPWSTR>(kPrinter);
  ASSERT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_NE(open(kPrinter), nullptr);
  EXPECT_EQ(open(u"New Name"), nullptr);
}

}  // namespace
