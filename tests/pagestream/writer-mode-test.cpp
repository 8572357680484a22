// The mode rule of the writers, seen in the stand-in's log and in the
// bytes that reach the work file or the output file.
#include <string>

#include "pagestream-fixture.h"

namespace {

class PageWriterModeTest : public PageStreamTest {
 protected:
  // The fallback text is not valid content for any of these tests, so a path that cannot be mapped
  // shows up as a plain mismatch.
  std::string hostFile(const WCHAR* path) {
    char host[1024];
    if (!plat_ToHostPath(path, host, sizeof host)) return "<no path>";
    return test_ReadHostFile(host);
  }
};

constexpr const WCHAR* kFormFile = u"c:\\forms\\form.kfd";

}  // namespace

// With the printer alone, a writer calls the back end at once and leaves the buffer empty.
TEST_F(PageWriterModeTest, PrinterModeOnlyCalls) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  ASSERT_EQ(stream_->mode, OST_MODE_PRINTER);
  const size_t mark = logMark();
  EXPECT_EQ(pcw_SetLineCap(stream_, 1), 0);
  EXPECT_EQ(pcw_SetSolidColor(stream_, 1, 4, 0x123456), 0);
  // The log shows the colour by component: 0x123456 is 18, 52, 86.
  EXPECT_EQ(logSince(mark),
            (std::vector<std::string>{"HB_SetLineCap cap=1 -> 0", "HB_SetSolidColor target=1 colour=4:18,52,86 -> 0"}));
  EXPECT_EQ(stream_->buffered, 0u);
}

TEST_F(PageWriterModeTest, WorkFileModeOnlyRecords) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  const size_t mark = logMark();
  const std::string bytes = recordSide([&] {
    EXPECT_EQ(pcw_SetLineCap(stream_, 1), 0);
    EXPECT_EQ(pcw_InitClip(stream_), 0);
  });
  EXPECT_EQ(hex(bytes), "41 45 01 41 52");
  EXPECT_TRUE(logSince(mark).empty());
}

// The back end is called first and the same command is then added to the file.
TEST_F(PageWriterModeTest, PrinterAndFileModeCallsThenRecords) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  CreateDirectoryW(u"c:\\forms", nullptr);
  ASSERT_EQ(ost_AddOutputFile(stream_, kFormFile), 0);
  ASSERT_EQ(stream_->mode, OST_MODE_PRINTER_FILE);
  const size_t mark = logMark();
  EXPECT_EQ(pcw_SetLineCap(stream_, 2), 0);
  // The x value is cut to its low 16 bits for both targets: 70000 gives 4464 in the log and 11 70
  // in the file. The y of -3 is recorded as FF FD.
  EXPECT_EQ(pcw_MovePoint(stream_, 70000, -3), 0);
  EXPECT_EQ(ost_CloseOutputFile(stream_), 0);
  EXPECT_EQ(logSince(mark), (std::vector<std::string>{"HB_SetLineCap cap=2 -> 0", "HB_MovePoint x=4464 y=-3 -> 0"}));
  EXPECT_EQ(hex(hostFile(kFormFile)), "41 45 02 42 42 11 70 FF FD");
}

// Recording depends on the back end's success, so the file holds only commands the printer
// accepted. The failure does not stop later commands.
TEST_F(PageWriterModeTest, BackEndFailureRecordsNothing) {
  startSession("HB_SetLineCap * -1\n");
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  CreateDirectoryW(u"c:\\forms", nullptr);
  ASSERT_EQ(ost_AddOutputFile(stream_, kFormFile), 0);
  const size_t mark = logMark();
  EXPECT_EQ(pcw_SetLineCap(stream_, 2), -1);
  EXPECT_EQ(pcw_SetLineJoin(stream_, 1), 0);
  EXPECT_EQ(ost_CloseOutputFile(stream_), 0);
  EXPECT_EQ(logSince(mark),
            (std::vector<std::string>{"HB_SetLineCap cap=2 -> -1 injected", "HB_SetLineJoin join=1 -> 0"}));
  EXPECT_EQ(hex(hostFile(kFormFile)), "41 46 01");
}

// A write that fails halfway returns -1 but does not take back what already reached the file, so
// the side can end inside a command.
TEST_F(PageWriterModeTest, FailedWorkFileWriteKeepsTheBytesWritten) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  beginStore();
  ASSERT_EQ(ost_BeginSideRecord(stream_, 0), 0);
  // 1000 pixels by 1 row at 3 bytes each. The size appears as 0B B8 at the end of the 18-byte
  // head.
  std::string pixels(3000, '\x5A');
  // The command's head is buffered and goes out with the flush (write 1);
  // the pixels are written past the buffer and fail (write 2); the user
  // cancels the retry.
  const int cancel = IDCANCEL;
  plat_MessageBoxScript(&cancel, 1);
  spf_FailFileWriteForTests(2, FALSE, 0);
  EXPECT_EQ(
      pcw_SetRasterPattern(stream_, 1, 2, 1, 4, 8, 1000, 1, 1, 3000, reinterpret_cast<const BYTE*>(pixels.data())), -1);
  // The injected failure is switched off before anything else is written.
  spf_FailFileWriteForTests(0, FALSE, 0);
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  char host[1024];
  ASSERT_TRUE(plat_ToHostPath(stream_->workFile.name, host, sizeof host));
  EXPECT_EQ(hex(test_ReadHostFile(host)), "41 50 00 01 00 02 01 04 08 03 E8 00 01 01 00 00 0B B8");
}

TEST_F(PageWriterModeTest, JobHeaderGoesToTheBackEndAndAsRawBytes) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  // Called on the back end directly and before the file is added, so no job start command gets
  // into the file.
  ASSERT_EQ(hba_StartJob(stream_, 0x40, 0, 0), 0);
  CreateDirectoryW(u"c:\\forms", nullptr);
  ASSERT_EQ(ost_AddOutputFile(stream_, kFormFile), 0);
  // The first number, 11, counts the whole block and the second, 3, only the data. The log and the
  // file see just those three bytes.
  const BYTE header[11] = {11, 0, 0, 0, 3, 0, 0, 0, 'P', 'J', 'L'};
  const BYTE trailer[10] = {10, 0, 0, 0, 2, 0, 0, 0, 'E', 'J'};
  const size_t mark = logMark();
  EXPECT_EQ(pcw_SendJobHeaderOrTrailer(stream_, header, sizeof header, TRUE), 0);
  EXPECT_EQ(pcw_SetLineCap(stream_, 1), 0);
  EXPECT_EQ(pcw_SendJobHeaderOrTrailer(stream_, trailer, sizeof trailer, FALSE), 0);
  // Seven bytes cannot hold the two four-byte sizes. The call fails without reaching the back end,
  // which is why only three calls are counted below.
  EXPECT_EQ(pcw_SendJobHeaderOrTrailer(stream_, header, 7, TRUE), -1);
  EXPECT_EQ(ost_CloseOutputFile(stream_), 0);
  const std::vector<std::string> calls = callsSince(mark);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].rfind("HB_SendJobHeader data=3:", 0), 0u) << calls[0];
  EXPECT_EQ(calls[2].rfind("HB_SendJobTrailer data=2:", 0), 0u) << calls[2];
  // The file holds the header, the commands and the trailer one after the other.
  EXPECT_EQ(hostFile(kFormFile), std::string("PJL") + "AE\x01" + "EJ");
}

// In printer mode the image command and its rows are held back until the announced byte count is
// complete, and only then make one back-end call.
TEST_F(PageWriterModeTest, DirectImageRowsWaitForTheLastByte) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  ImageMaskDescriptor mask{};
  mask.width = 8;
  mask.height = 3;
  mask.transform[0] = 1;
  mask.transform[3] = 1;
  // 8 pixels are one byte a row, so three rows need 3 bytes.
  mask.byteCount = 3;
  const BYTE rows[4] = {1, 2, 3, 4};
  size_t mark = logMark();
  EXPECT_EQ(pcw_DrawImageMask(stream_, &mask), 0);
  EXPECT_EQ(pcw_WriteImageRows(stream_, rows, 1), 0);
  EXPECT_EQ(pcw_WriteImageRows(stream_, rows + 1, 1), 0);
  EXPECT_TRUE(logSince(mark).empty());
  EXPECT_EQ(pcw_WriteImageRows(stream_, rows + 2, 1), 0);
  const std::vector<std::string> calls = logSince(mark);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("HB_DrawImageMask ", 0), 0u) << calls[0];
  // More rows than announced fail and drop the image.
  mark = logMark();
  // The finished image above is no longer pending, so a new one has to be announced before more
  // rows can be sent.
  EXPECT_EQ(pcw_DrawImageMask(stream_, &mask), 0);
  EXPECT_EQ(pcw_WriteImageRows(stream_, rows, 4), -1);
  // One byte would have fitted the announced size, but the overflow before it ended the image, so
  // there is nothing left to add to.
  EXPECT_EQ(pcw_WriteImageRows(stream_, rows, 1), -1);
  EXPECT_TRUE(logSince(mark).empty());
}
