// The sample model's whole header, the copies item's deciding settings, a
// command record that cannot be read, and the job name's cut at a carriage
// return.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/jobinfo.h"
#include "common/module.h"
#include "pjl-fixture.h"

namespace {

class SampleHeaderTest : public PjlTest {
 protected:
  // Writes one item's value by itself, without a whole header around it. A failure comes back as
  // "error" and the code, so it shows up in the text comparison.
  std::string item(DDMID id) {
    std::vector<BYTE> buffer(256, 0);
    PjlBuffer out{buffer.data(), 256, 0};
    PjlJobContext ctx = context();
    int n = pjl_WriteItemValue(mainFile(), linkedFile(), nullptr, id, &ctx, nullptr, &out);
    if (n < 0) return "error " + std::to_string(n);
    return std::string(reinterpret_cast<const char*>(buffer.data()), out.used);
  }
};

// The sample model in secure mode, one-sided, four copies, with a job
// identifier: UTF-8 on a current system (mode and code set first), ANSI on
// Windows 95 (the job-mode record is then an ordinary command line).
TEST_F(SampleHeaderTest, SampleModelHeaderBytes) {
  // Both platforms share these lines; only what comes before them differs. The quantity comes from
  // setting 12, the user from the logon name and the JOID value from the context.
  const std::string records =
      "@PJL SET QTY=4\n"
      "@PJL SET JOBATTR=\"@ORIENT=SEF\"\n"
      "@PJL SET JOBATTR=\"@USER=alice\"\n"
      "@PJL SET JOBATTR=\"@JOID=JOB-7\"\n"
      "@PJL SET JOBATTR=\"@FXTM=0\"\n"
      "@PJL SET BINDING=%1\n"
      "@PJL SET JOBATTR=@MODE=SECURE\n";
  // Date and time are those of the clock the fixture stops, written with the month first.
  const std::string comments =
      "@PJL COMMENT DATE=03/05/2026\n@PJL COMMENT TIME=14:07:09\n@PJL COMMENT DNAME=Quarterly report\n";
  const std::string uel = "\x1b%-12345X";
  const std::string mode = "@PJL JOB MODE=PRINTER\n";
  const struct {
    DWORD platform, major, minor;
    int encoding;
    std::string bytes;
  } cases[] = {
      {2, 10, 0, PJL_ENCODING_UTF8, uel + mode + "@PJL SET STRINGCODESET=UTF8\n" + comments + records},
      {1, 4, 0, PJL_ENCODING_ANSI, uel + comments + mode + records},
  };
  // The names are set before the build because the header takes the user from the system and not
  // from the context.
  plat_SetUserName(u"alice");
  plat_SetComputerName(u"OFFICE-PC");
  ASSERT_TRUE(open("ORIMC5.DDD"));
  ASSERT_TRUE(set(16, 1));
  ASSERT_TRUE(set(334, 1));
  ASSERT_TRUE(set(12, 4));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    // Platform and version must be in place before the build, which picks the encoding from them.
    // The encoding left by the first row is not cleared, so the second also shows that UTF-8 gives
    // way to ANSI.
    plat_SetOsPlatform(c.platform);
    plat_SetOsVersion(c.major, c.minor, 1000);
    PjlJobContext ctx = context(u"Quarterly report");
    strcpy(ctx.jobId, "JOB-7");
    ctx.jobIdFlag = 1;
    // A start value is given on purpose: this header has no line to be filled in later, so both
    // offsets must still come out as 0.
    ctx.side2Start = 12345;
    int n = 0;
    std::string header = build(&ctx, &n);
    EXPECT_EQ(header, c.bytes);
    EXPECT_EQ(n, static_cast<int>(c.bytes.size()));
    EXPECT_EQ(pjl_GetOutputEncoding(), c.encoding);
    EXPECT_EQ(ctx.side2Offset, 0u);
    EXPECT_EQ(ctx.bookletOffset, 0u);
  }
  // The platform is put back so that later tests in the same process do not run as Windows 95.
  plat_SetOsPlatform(2);
}

// Setting 12 asks for three copies, yet the item gives "1" when the version in 8205 is at least
// 0x01010903, 336 is 0 and 18 is 1. One step lower, at 0x01010902, it gives "3". With 336 at 1 the
// version counts as 0x1010802, which is below that limit, so the result is "3" again.
TEST_F(SampleHeaderTest, CopiesItemReadsEffectiveValues) {
  ASSERT_TRUE(open("ORIMC5.DDD"));
  ASSERT_TRUE(set(12, 3));
  ASSERT_TRUE(set(4099, 0));
  ASSERT_TRUE(set(4123, 0));
  ASSERT_TRUE(set(18, 1));
  const struct {
    long version, plain, collate;
    const char* text;
  } cases[] = {
      {0x01010903, 0, 1, "1"},
      {0x01010904, 0, 1, "1"},
      // A plain-mode job reads the settings version as 0x1010802.
      {0x01010903, 1, 1, "3"},
      {0x01010902, 0, 1, "3"},
      {0x01010903, 0, 0, "3"},
  };
  // The rows change 8205, 336 and 18 together, since values from the row before would otherwise
  // remain.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(set(8205, c.version));
    ASSERT_TRUE(set(336, c.plain));
    ASSERT_TRUE(set(18, c.collate));
    EXPECT_EQ(item(12), c.text);
  }
  ASSERT_TRUE(set(8205, 0x01010903));
  ASSERT_TRUE(set(336, 0));
  ASSERT_TRUE(set(4123, 1));
  EXPECT_EQ(item(12), "3");
}

TEST_F(SampleHeaderTest, UnreadableRecordEndsTheBuild) {
  ASSERT_TRUE(open("PJLR.DDD"));
  PjlJobContext ctx = context();
  std::vector<BYTE> out(static_cast<size_t>(bound()), 0xEE);
  ASSERT_GT(out.size(), 0u);
  EXPECT_EQ(pjl_BuildJobHeader(mainFile(), linkedFile(), &ctx, out.data(), static_cast<DWORD>(out.size())),
            PJL_ERR_RECORD);
  // A build that ends early leaves both offsets at 0, so the caller has no position to fill in.
  EXPECT_EQ(ctx.side2Offset, 0u);
  EXPECT_EQ(ctx.bookletOffset, 0u);
  // A settings database that is not open.
  DddFile closed{};
  // The linked file is still the open one, so the error comes from the main database alone.
  EXPECT_EQ(pjl_BuildJobHeader(&closed, linkedFile(), &ctx, out.data(), static_cast<DWORD>(out.size())),
            PJL_ERR_RECORD);
}

TEST_F(SampleHeaderTest, PlainBookletItem) {
  ASSERT_TRUE(open("PJLB.DDD"));
  ASSERT_TRUE(set(16, 1));
  ASSERT_TRUE(set(12, 2));
  ASSERT_TRUE(set(321, 2));
  ASSERT_TRUE(set(446, 1));
  ASSERT_TRUE(set(1328, 1));
  // These lines take 9 + 29 + 27 + 26 = 91 bytes, which is where the booklet line starts.
  const std::string before = std::string("\x1b%-12345X") +
                             "@PJL COMMENT DATE=03/05/2026\n@PJL COMMENT TIME=14:07:09\n@PJL COMMENT DNAME=Report\n";
  const struct {
    WORD total;
    const char* line;
  } cases[] = {{0, "                    \n"}, {17, "@BKTP=17\n"}};
  for (const auto& c : cases) {
    PjlJobContext ctx = context();
    // A total of 0 means that the number is not known yet: the build writes a line of blanks and
    // reports its position.
    ctx.bookletTotal = c.total;
    int n = 0;
    std::string header = build(&ctx, &n);
    EXPECT_EQ(header, before + c.line + "@PJL SET QTY=2\n");
    // The offset counts from the start of the header, 91 here. With a total of 17 the text is
    // final and the offset stays 0.
    EXPECT_EQ(ctx.bookletOffset, c.total == 0 ? before.size() : 0u);
  }
  // Booklet off: no line.
  ASSERT_TRUE(set(1328, 0));
  PjlJobContext ctx = context();
  int n = 0;
  // With 1328 at 0 the line goes entirely, with no blank line in its place, although the total is
  // 0 here too.
  EXPECT_EQ(build(&ctx, &n), before + "@PJL SET QTY=2\n");
  EXPECT_EQ(ctx.bookletOffset, 0u);
}

TEST_F(SampleHeaderTest, JobNameStopsAtCarriageReturn) {
  ASSERT_TRUE(open("PJLJ.DDD"));
  ASSERT_TRUE(set(334, 1));
  JobInfoSource s{};
  s.resources = cmn_GetResourceModule();
  s.printer = printer_;
  s.session = session_;
  s.devmode = dm();
  s.printerData = pd();
  s.documentName = u"Report";
  JobInfoBlock block;
  JobInfoRecord record;
  ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
  EXPECT_STREQ(record.jobName, "Main Output");
  // The name has 11 characters, so bytes 11 to 79 after its offset must be zero. The string
  // comparison above stops at the first zero and would miss text left behind it.
  for (DWORD i = JOB_OFF_JOBNAME + 11; i < JOB_OFF_JOBNAME + 80; ++i) ASSERT_EQ(block.bytes[i], 0) << i;
}

}  // namespace
