// The spooler's record of WritePrinter calls and its failure switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine-fixture.h"

namespace {

// The fixture adds the printer under this name and the tests open it by the same name, so both
// must use the constant.
constexpr const char16_t* kPrinter = u"Orim Office";

// Gives each test a machine with one printer and short wrappers for the spooler calls. Handles
// opened through open() are remembered and closed at the end, so a test may stop at a failed
// assertion without cleaning up.
class SpoolerRecordTest : public MachineTest {
 protected:
  // The base class sets up the machine first, since the printer is added to it.
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(plat_SpoolerAddPrinter(kPrinter, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", nullptr));
  }
  // The handles are closed while the machine still stands, before the base class takes it down.
  void TearDown() override {
    for (HANDLE h : opened_) ClosePrinter(h);
    MachineTest::TearDown();
  }
  // Gives null on failure and remembers only handles that were really opened.
  HANDLE open() {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr)) return nullptr;
    opened_.push_back(h);
    return h;
  }
  // For a handle the test has closed itself, so that TearDown does not close it a second time.
  void forget(HANDLE h) { std::erase(opened_, h); }
  // Gives the job's id, or 0 when the start failed.
  DWORD startDoc(HANDLE h) {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  }
  static BOOL write(HANDLE h, const std::string& bytes, DWORD* written) {
    return WritePrinter(h, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), written);
  }
  // Asks for the size with no buffer first, then fetches that many bytes. A job without bytes
  // gives an empty string.
  static std::string bytesOf(DWORD job) {
    DWORD size = plat_SpoolerGetJobBytes(job, nullptr, 0);
    std::string out(size, '\0');
    plat_SpoolerGetJobBytes(job, reinterpret_cast<BYTE*>(out.data()), size);
    return out;
  }
  // The same two steps for the write records. Job 0 stands for the writes of every job.
  static std::vector<PLAT_SPL_WRITE> writesOf(DWORD job) {
    DWORD n = plat_SpoolerGetJobWrites(job, nullptr, 0);
    std::vector<PLAT_SPL_WRITE> out(n);
    if (n) {
      EXPECT_EQ(plat_SpoolerGetJobWrites(job, out.data(), n), n);
    }
    return out;
  }
  std::vector<HANDLE> opened_;
};

// Writes a record as job:requested/written, with ! after a failed one: in job 1, a failed write of
// 6 bytes is 1:6/0!.
std::string test_Text(const PLAT_SPL_WRITE& w) {
  return std::to_string(w.jobId) + ":" + std::to_string(w.requested) + "/" + std::to_string(w.written) +
         (w.result ? "" : "!");
}

// Puts a space after each record, the last one too, which is why the expected texts end in one.
std::string test_Texts(const std::vector<PLAT_SPL_WRITE>& all) {
  std::string out;
  for (const PLAT_SPL_WRITE& w : all) out += test_Text(w) + " ";
  return out;
}

TEST_F(SpoolerRecordTest, HandlesFitInThirtyTwoBits) {
  std::vector<HANDLE> handles;
  // The 40 handles stay open together, so the limit is checked on many live values and not on one
  // that is used again and again.
  for (int i = 0; i < 40; ++i) {
    HANDLE h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(h), uintptr_t{1} << 32);
    // The printer-information record carries the handle as 32 bits: it must come back intact.
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
    DWORD needed = 0;
    // Only the needed size counts here. The call itself is expected to fail for lack of a buffer,
    // but it can report a size only if the rebuilt handle is still known.
    GetPrinterW(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(low)), 1, nullptr, 0, &needed);
    EXPECT_GT(needed, 0u);
  }
}

// Writes to two jobs are interleaved, so the records must be kept apart by job and also keep the
// order of the calls across jobs.
TEST_F(SpoolerRecordTest, WritesAreRecordedPerCallAndPerJob) {
  HANDLE a = open(), b = open();
  ASSERT_TRUE(a && b);
  DWORD jobA = startDoc(a), jobB = startDoc(b);
  ASSERT_TRUE(jobA && jobB);
  DWORD written = 0;
  ASSERT_TRUE(write(a, std::string(2048, 'x'), &written));
  ASSERT_TRUE(write(b, "hello", &written));
  ASSERT_TRUE(write(a, "y", &written));
  // An empty write succeeds and is recorded as 0/0.
  ASSERT_TRUE(write(a, "", &written));
  EXPECT_EQ(written, 0u);
  const std::string ja = std::to_string(jobA) + ":", jb = std::to_string(jobB) + ":";
  EXPECT_EQ(test_Texts(writesOf(jobA)), ja + "2048/2048 " + ja + "1/1 " + ja + "0/0 ");
  EXPECT_EQ(test_Texts(writesOf(jobB)), jb + "5/5 ");
  EXPECT_EQ(test_Texts(writesOf(0)), ja + "2048/2048 " + jb + "5/5 " + ja + "1/1 " + ja + "0/0 ");
  EXPECT_EQ(bytesOf(jobA), std::string(2048, 'x') + "y");
  EXPECT_EQ(bytesOf(jobB), "hello");
  // Only the first records are copied when the buffer is small; the count is all of them.
  PLAT_SPL_WRITE one{};
  // The answer is 3, the number of records that exist, not the 1 that fitted.
  EXPECT_EQ(plat_SpoolerGetJobWrites(jobA, &one, 1), 3u);
  EXPECT_EQ(one.requested, 2048u);
  // A handle without a job records nothing.
  ASSERT_TRUE(EndDocPrinter(b));
  EXPECT_FALSE(write(b, "late", &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  // Still the four writes from before: the one refused for want of a job left no record.
  EXPECT_EQ(plat_SpoolerGetJobWrites(0, nullptr, 0), 4u);
  EXPECT_EQ(plat_SpoolerGetJobBytes(jobB + 100, nullptr, 0), 0u);
}

// Arms a failing and a short write together, then checks what each one answers, stores and
// records.
TEST_F(SpoolerRecordTest, FailedAndShortWrites) {
  HANDLE a = open();
  ASSERT_TRUE(a);
  DWORD job = startDoc(a);
  ASSERT_TRUE(job);
  DWORD written = 99;
  // Both switches count the writes from here on, and a failed write counts too. The second write
  // fails, and the third takes 4 of its 10 bytes.
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 2, 0);
  plat_SpoolerShortWrite(3, 4);
  EXPECT_TRUE(write(a, "first", &written));
  EXPECT_FALSE(write(a, "second", &written));
  // The failed write has put 0 over the 5 left by the write before it.
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_TRUE(write(a, "thirdpiece", &written));  // the short one
  EXPECT_EQ(written, 4u);
  EXPECT_TRUE(write(a, "ab", &written));  // disarmed again
  EXPECT_EQ(written, 2u);
  // "first", then "thir" from the short write, then "ab". The failed piece left no bytes, though
  // it does appear in the records below.
  EXPECT_EQ(bytesOf(job), "firstthirab");
  const std::string j = std::to_string(job) + ":";
  EXPECT_EQ(test_Texts(writesOf(job)), j + "5/5 " + j + "6/0! " + j + "10/4 " + j + "2/2 ");

  // Every write from now on, with an error of the test's choice, until disarmed.
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, PLAT_SPL_EVERY_CALL, ERROR_NOT_ENOUGH_MEMORY);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(write(a, "z", &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  }
  // A call number of 0 turns the switch off.
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 0, 0);
  EXPECT_TRUE(write(a, "z", &written));
  // A short write never grows a write: a shorter call is written whole.
  plat_SpoolerShortWrite(1, 10);
  EXPECT_TRUE(write(a, "tiny", &written));
  EXPECT_EQ(written, 4u);
  // Of the four writes of "z" only the last, made after the switch was off, added its byte.
  EXPECT_EQ(bytesOf(job), "firstthirabztiny");
}

// Which call fails, and what the failed call leaves behind.
struct FailCase {
  DWORD call;
  const char* name;
};

// The row's own name, so the parameter shows as it in test listings.
void PrintTo(const FailCase& row, std::ostream* os) { *os << row.name; }

// Runs the same life of a handle once for each row, with a different call armed to fail.
class SpoolerFailTest : public SpoolerRecordTest, public ::testing::WithParamInterface<FailCase> {};

// Goes through open, start, page, end and close with one of these calls failing. Rows whose call
// fails early return early. For the others, every later call must still work, and the count of
// live handles must come back to where it began.
TEST_P(SpoolerFailTest, TheArmedCallFailsAndLeavesAKnownState) {
  const FailCase& c = GetParam();
  const DWORD liveBefore = plat_HandleCount(PLAT_HK_PRINTER);
  // Armed before the first call, and for one call only, so each step below runs into the switch at
  // most once.
  plat_SpoolerFailCall(c.call, 1, ERROR_ACCESS_DENIED);
  HANDLE h = nullptr;
  BOOL opened = OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr);
  if (c.call == PLAT_SPL_CALL_OPEN) {
    EXPECT_FALSE(opened);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(plat_HandleCount(PLAT_HK_PRINTER), liveBefore);
    return;
  }
  ASSERT_TRUE(opened);
  // The printer was opened without the open() helper, so the handle is added here for TearDown.
  opened_.push_back(h);
  DWORD job = startDoc(h);
  if (c.call == PLAT_SPL_CALL_STARTDOC) {
    EXPECT_EQ(job, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(plat_SpoolerGetLastJobId(), 0u);
    job = startDoc(h);  // once only
    // The failed start used up no id, so the next job is still number 1.
    EXPECT_EQ(job, 1u);
    return;
  }
  ASSERT_EQ(job, 1u);
  BOOL paged = StartPagePrinter(h);
  EXPECT_EQ(paged, c.call == PLAT_SPL_CALL_STARTPAGE ? FALSE : TRUE);
  BOOL ended = EndPagePrinter(h);
  // Ending a page answers TRUE even in the row where starting it failed.
  EXPECT_EQ(ended, c.call == PLAT_SPL_CALL_ENDPAGE ? FALSE : TRUE);
  BOOL done = EndDocPrinter(h);
  EXPECT_EQ(done, c.call == PLAT_SPL_CALL_ENDDOC ? FALSE : TRUE);
  // Ending calls do their work although they answer FALSE: the job is
  // finished and the page counted unless its start failed.
  char path[512];
  ASSERT_TRUE(plat_SpoolerGetJobFile(job, TRUE, path, sizeof path));
  std::string record = test_ReadHostFile(path);
  EXPECT_NE(record.find("state=done\n"), std::string::npos) << record;
  EXPECT_NE(record.find(c.call == PLAT_SPL_CALL_STARTPAGE ? "pages=0\n" : "pages=1\n"), std::string::npos) << record;
  // The document is over even if the EndDocPrinter above answered FALSE, so a second end finds
  // none.
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  BOOL closed = ClosePrinter(h);
  // Dropped from the list whatever ClosePrinter answered, because a failing close gives the handle
  // up too, as the checks below show.
  forget(h);
  EXPECT_EQ(closed, c.call == PLAT_SPL_CALL_CLOSE ? FALSE : TRUE);
  if (!closed) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(plat_HandleCount(PLAT_HK_PRINTER), liveBefore);
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Writes have no row here, since FailedAndShortWrites covers them.
INSTANTIATE_TEST_SUITE_P(
    Calls, SpoolerFailTest,
    ::testing::Values(FailCase{PLAT_SPL_CALL_OPEN, "Open"}, FailCase{PLAT_SPL_CALL_STARTDOC, "StartDoc"},
                      FailCase{PLAT_SPL_CALL_STARTPAGE, "StartPage"}, FailCase{PLAT_SPL_CALL_ENDPAGE, "EndPage"},
                      FailCase{PLAT_SPL_CALL_ENDDOC, "EndDoc"}, FailCase{PLAT_SPL_CALL_CLOSE, "Close"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(SpoolerRecordTest, TheNthCallFailsAndAResetDisarms) {
  // The first two opens pass, the third fails and the fourth passes again. Error 0 asks for the
  // default, ERROR_WRITE_FAULT.
  plat_SpoolerFailCall(PLAT_SPL_CALL_OPEN, 3, 0);
  EXPECT_TRUE(open());
  EXPECT_TRUE(open());
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_TRUE(open());
  // Calls with bad arguments do not count.
  plat_SpoolerFailCall(PLAT_SPL_CALL_OPEN, 1, 0);
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"No such printer"), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // The refused printer name did not use up the switch, so the open below would still fail without
  // this reset.
  plat_ResetMachineFacts();
  EXPECT_TRUE(open());
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, PLAT_SPL_EVERY_CALL, 0);
  plat_SpoolerShortWrite(PLAT_SPL_EVERY_CALL, 1);
  // Setting the machine's root disarms the switches as well. If either were still on, the write
  // below would fail or take 1 byte instead of 5.
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  HANDLE a = open();
  ASSERT_TRUE(a && startDoc(a));
  DWORD written = 0;
  EXPECT_TRUE(write(a, "whole", &written));
  EXPECT_EQ(written, 5u);
}

}  // namespace
