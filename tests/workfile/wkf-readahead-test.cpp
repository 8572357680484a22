// Reading a work file back through the bytes read ahead: small reads at
// any position give the file's bytes, a write over bytes already read ahead
// is what the next read gives, and a move costs nothing until a read or a
// write needs the file's own pointer.
#include <cstring>
#include <string>

#include "wkf-test-support.h"

namespace {

class ReadAheadTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    wkf_SetRegistryRoot(WKF_DEFAULT_ROOT);
    spf_FailFileWriteForTests(0, FALSE, 0);
    work_ = static_cast<WorkFile*>(GlobalAlloc(GPTR, sizeof(WorkFile)));
    ASSERT_NE(work_, nullptr);
    wkf_Reset(work_, FALSE, nullptr);
    ASSERT_EQ(wkf_Create(work_), 0);
  }
  void TearDown() override {
    spf_FailFileWriteForTests(0, FALSE, 0);
    if (work_) {
      wkf_Delete(work_);
      GlobalFree(work_);
    }
    MachineTest::TearDown();
  }
  void write(const std::string& bytes) {
    ASSERT_EQ(wkf_Write(work_, bytes.data(), static_cast<DWORD>(bytes.size())), static_cast<int>(bytes.size()));
  }
  std::string read(DWORD position, DWORD count) {
    if (wkf_Seek(work_, position) != static_cast<LONG>(position)) return "<no seek>";
    std::string out(count, '\0');
    int n = wkf_Read(work_, out.data(), count);
    if (n < 0) return "<read error>";
    out.resize(static_cast<size_t>(n));
    return out;
  }

  WorkFile* work_ = nullptr;
};

}  // namespace

TEST_F(ReadAheadTest, SmallReadsAnywhereGiveTheFilesBytes) {
  const std::string data = wkft_Pattern(3 * WKF_READ_AHEAD_BYTES + 123, 7);
  write(data);
  ASSERT_EQ(wkft_ReadFile(work_->name), data);
  const DWORD size = static_cast<DWORD>(data.size());
  const DWORD starts[] = {0, 1, 17, WKF_READ_AHEAD_BYTES - 3, WKF_READ_AHEAD_BYTES, 2 * WKF_READ_AHEAD_BYTES + 5,
                          size - 100, 40, size - 7};
  const DWORD counts[] = {1, 7, 512, 4096, WKF_READ_AHEAD_BYTES - 1};
  for (DWORD start : starts) {
    for (DWORD count : counts) {
      if (count > size - start) continue;
      EXPECT_EQ(read(start, count), data.substr(start, count)) << start << " " << count;
      EXPECT_EQ(work_->position, start + count);
    }
  }
  // Reads in a row cross the end of what was read ahead.
  ASSERT_EQ(wkf_Seek(work_, 10), 10);
  std::string joined;
  for (int i = 0; i < 40; ++i) {
    std::string piece(4800, '\0');
    ASSERT_EQ(wkf_Read(work_, piece.data(), 4800), 4800);
    joined += piece;
  }
  EXPECT_EQ(joined, data.substr(10, 192000));
  // A read as large as the read-ahead or larger goes straight to the caller.
  EXPECT_EQ(read(3, WKF_READ_AHEAD_BYTES), data.substr(3, WKF_READ_AHEAD_BYTES));
  EXPECT_EQ(read(0, size), data);
  // Past the end stays refused.
  EXPECT_EQ(read(size - 3, 4), "<read error>");
  EXPECT_EQ(wkf_Seek(work_, size + 1), -1);
}

TEST_F(ReadAheadTest, ASmallReadBringsInWhatFollowsAndServesTheNextOnesFromIt) {
  const std::string data = wkft_Pattern(2 * WKF_READ_AHEAD_BYTES, 3);
  write(data);
  EXPECT_EQ(read(100, 8), data.substr(100, 8));
  EXPECT_EQ(work_->aheadStart, 100u);
  EXPECT_EQ(work_->aheadLength, WKF_READ_AHEAD_BYTES);
  EXPECT_EQ(work_->filePointer, 100 + WKF_READ_AHEAD_BYTES);
  // Later reads inside that range leave the file's pointer where it is.
  EXPECT_EQ(read(5000, 300), data.substr(5000, 300));
  EXPECT_EQ(read(100, 8), data.substr(100, 8));
  EXPECT_EQ(work_->aheadStart, 100u);
  EXPECT_EQ(work_->filePointer, 100 + WKF_READ_AHEAD_BYTES);
  // Near the end only what is there is read ahead.
  EXPECT_EQ(read(2 * WKF_READ_AHEAD_BYTES - 10, 4), data.substr(2 * WKF_READ_AHEAD_BYTES - 10, 4));
  EXPECT_EQ(work_->aheadLength, 10u);
}

// A read that starts in the bytes read ahead and runs past them keeps their
// tail and reads on after them, whatever the sizes and however near the end.
TEST_F(ReadAheadTest, AReadPastTheBytesReadAheadReadsOnAfterThem) {
  const std::string data = wkft_Pattern(3 * WKF_READ_AHEAD_BYTES + 77, 5);
  write(data);
  struct Step {
    DWORD start, count;
  };
  const Step steps[] = {{10, 4},
                        {10 + WKF_READ_AHEAD_BYTES - 1, 2},
                        {10 + 2 * WKF_READ_AHEAD_BYTES - 3, 1000},
                        {static_cast<DWORD>(data.size()) - 80, 3},
                        {static_cast<DWORD>(data.size()) - 78, 78}};
  for (const Step& step : steps) {
    EXPECT_EQ(read(step.start, step.count), data.substr(step.start, step.count)) << step.start;
    EXPECT_EQ(work_->position, step.start + step.count);
    EXPECT_EQ(work_->filePointer, work_->aheadStart + work_->aheadLength) << step.start;
    EXPECT_LE(work_->aheadStart, step.start);
  }
  EXPECT_EQ(work_->aheadStart + work_->aheadLength, data.size());
}

TEST_F(ReadAheadTest, AWriteOverBytesReadAheadIsWhatTheNextReadGives) {
  const std::string data = wkft_Pattern(20000, 1);
  write(data);
  EXPECT_EQ(read(0, 16), data.substr(0, 16));
  ASSERT_EQ(wkf_Seek(work_, 8), 8);
  write("ABCDEFGH");
  EXPECT_EQ(work_->size, 20000u);
  EXPECT_EQ(read(0, 24), data.substr(0, 8) + "ABCDEFGH" + data.substr(16, 8));
  // Writing at the end after a read puts the bytes at the end.
  ASSERT_EQ(wkf_SeekEnd(work_), 20000);
  write("tail");
  EXPECT_EQ(read(19998, 6), data.substr(19998, 2) + "tail");
  std::string expected = data;
  expected.replace(8, 8, "ABCDEFGH");
  EXPECT_EQ(wkft_ReadFile(work_->name), expected + "tail");
}

TEST_F(ReadAheadTest, AMoveWaitsForTheReadOrWriteThatNeedsIt) {
  write(wkft_Pattern(1000, 9));
  EXPECT_EQ(work_->filePointer, 1000u);
  EXPECT_EQ(wkf_Seek(work_, 10), 10);
  EXPECT_EQ(work_->position, 10u);
  EXPECT_EQ(work_->filePointer, 1000u);  // not moved yet
  EXPECT_EQ(wkf_Seek(work_, 1000), 1000);
  write("xy");  // the file's pointer already stands there
  EXPECT_EQ(work_->filePointer, 1002u);
  EXPECT_EQ(wkf_Seek(work_, 4), 4);
  write("Q");
  EXPECT_EQ(work_->filePointer, 5u);
  EXPECT_EQ(wkft_ReadFile(work_->name).substr(0, 6), wkft_Pattern(4, 9) + "Q" + wkft_Pattern(1000, 9).substr(5, 1));
  EXPECT_EQ(work_->size, 1002u);
}

TEST_F(ReadAheadTest, AFailedOrShortWriteKeepsTheBytesInOrder) {
  write("0123456789");
  EXPECT_EQ(read(2, 3), "234");
  // A failed write, retried from the box: the bytes land once, at the end.
  const int ok[] = {IDOK};
  plat_MessageBoxScript(ok, 1);
  spf_FailFileWriteForTests(1, FALSE, 0);
  ASSERT_EQ(wkf_Seek(work_, 10), 10);
  EXPECT_EQ(wkf_Write(work_, "abc", 3), 3);
  EXPECT_EQ(wkft_ReadFile(work_->name), "0123456789abc");
  EXPECT_EQ(read(8, 5), "89abc");
  // A short write counts what it wrote; the next write follows it.
  spf_FailFileWriteForTests(1, TRUE, 2);
  ASSERT_EQ(wkf_SeekEnd(work_), 13);
  EXPECT_EQ(wkf_Write(work_, "wxyz", 4), 2);
  write("!");
  EXPECT_EQ(wkft_ReadFile(work_->name), "0123456789abcwx!");
  EXPECT_EQ(read(12, 4), "cwx!");
}

TEST_F(ReadAheadTest, AResetOrANewFileForgetsWhatWasReadAhead) {
  write(wkft_Pattern(5000, 2));
  EXPECT_EQ(read(0, 4), wkft_Pattern(4, 2));
  EXPECT_NE(work_->aheadLength, 0u);
  ASSERT_EQ(wkf_Delete(work_), 0);
  wkf_Reset(work_, FALSE, nullptr);
  EXPECT_EQ(work_->aheadLength, 0u);
  EXPECT_EQ(work_->filePointerKnown, 0u);
  ASSERT_EQ(wkf_Create(work_), 0);
  EXPECT_EQ(work_->aheadLength, 0u);
  write("fresh");
  EXPECT_EQ(read(0, 5), "fresh");
}

TEST_F(ReadAheadTest, TheEndIsTheSizeUntilAWriteFails) {
  EXPECT_EQ(work_->endKnown, 1u);
  write("abcdef");
  EXPECT_EQ(wkf_Seek(work_, 2), 2);
  EXPECT_EQ(wkf_SeekEnd(work_), 6);
  EXPECT_EQ(work_->position, 6u);
  EXPECT_EQ(work_->filePointer, 6u);
  // A failed write that is cancelled leaves the end to be asked of the file.
  const int cancel[] = {IDCANCEL};
  plat_MessageBoxScript(cancel, 1);
  spf_FailFileWriteForTests(1, FALSE, 0);
  EXPECT_EQ(wkf_Write(work_, "gh", 2), -1);
  EXPECT_EQ(work_->endKnown, 0u);
  EXPECT_EQ(wkf_SeekEnd(work_), -1);  // disabled by the cancel
}

TEST_F(ReadAheadTest, AfterAFailedWriteTheEndComesFromTheFile) {
  write("abcdef");
  const int ok[] = {IDOK};
  plat_MessageBoxScript(ok, 1);
  spf_FailFileWriteForTests(1, FALSE, 0);
  EXPECT_EQ(wkf_Write(work_, "gh", 2), 2);  // retried
  EXPECT_EQ(work_->endKnown, 0u);
  EXPECT_EQ(wkf_SeekEnd(work_), 8);
  EXPECT_EQ(work_->endKnown, 1u);
  write("ij");
  EXPECT_EQ(wkft_ReadFile(work_->name), "abcdefghij");
}
