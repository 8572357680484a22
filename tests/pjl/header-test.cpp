// The job header's bytes, offsets, size bound, encodings and error codes.
#include <gtest/gtest.h>

#include <cstring>

#include "common/fax.h"
#include "common/pjl.h"
#include "pjl-fixture.h"

namespace {

const std::string kUel = "\x1b%-12345X";
// Holds for the fixture's clock and its default document name; a test that changes either has to
// spell out its own lines. The three lines take 29, 27 and 26 bytes, on which the expected offsets
// rest.
const std::string kComments =
    "@PJL COMMENT DATE=03/05/2026\n"
    "@PJL COMMENT TIME=14:07:09\n"
    "@PJL COMMENT DNAME=Report\n";

struct DuplexCase {
  long duplex;
  WORD side2;
  const char* marker;  // null: no marker line
  const char* records;
};

class HeaderTest : public PjlTest {};

TEST_F(HeaderTest, AnsiHeaderByDuplexAndSecondSideValue) {
  // The second-side number is right-aligned in five places, the most a WORD can need, so 0 and
  // 12345 give marker lines of equal length. Duplex value 1 writes no marker and no DUPLEX=ON
  // line.
  const DuplexCase cases[] = {
      {1, 0, nullptr, "@PJL SET RESOLUTION=600\n@PJL SET DUPLEXMODE=1\n"},
      {2, 0, "@PJL SET KLOSIDE2START=    0\n", "@PJL SET RESOLUTION=600\n@PJL SET DUPLEXMODE=2\n@PJL SET DUPLEX=ON\n"},
      {3, 12345, "@PJL SET KLOSIDE2START=12345\n",
       "@PJL SET RESOLUTION=600\n@PJL SET DUPLEXMODE=3\n@PJL SET DUPLEX=ON\n"},
  };
  ASSERT_TRUE(open("PJLA.DDD"));
  for (const DuplexCase& c : cases) {
    SCOPED_TRACE(c.duplex);
    ASSERT_TRUE(set(16, c.duplex));
    PjlJobContext ctx = context();
    ctx.side2Start = c.side2;
    int n = 0;
    std::string header = build(&ctx, &n);
    std::string expected = kUel + kComments + (c.marker ? c.marker : "") + c.records;
    EXPECT_EQ(header, expected);
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    // The marker starts behind the three comment lines.
    EXPECT_EQ(ctx.side2Offset, c.marker ? 9u + 29u + 27u + 26u : 0u);
    EXPECT_EQ(ctx.bookletOffset, 0u);
    EXPECT_EQ(pjl_GetOutputEncoding(), PJL_ENCODING_ANSI);
  }
}

TEST_F(HeaderTest, Utf8HeaderWritesModeAndCodeSetFirst) {
  ASSERT_TRUE(open("PJLU.DDD"));
  ASSERT_TRUE(set(16, 1));
  PjlJobContext ctx = context(u"R\u00c4sum");
  int n = 0;
  std::string header = build(&ctx, &n);
  // The mode and code set lines come before the name, so a reader knows the encoding by the time
  // it meets the two bytes C3 84.
  std::string expected = kUel + "@PJL JOB MODE=PRINTER\n@PJL SET STRINGCODESET=UTF8\n" +
                         "@PJL COMMENT DATE=03/05/2026\n@PJL COMMENT TIME=14:07:09\n" +
                         "@PJL COMMENT DNAME=R\xc3\x84sum\n" +
                         "@PJL SET RESOLUTION=600\n@PJL SET DUPLEXMODE=1\n";
  EXPECT_EQ(header, expected);
  EXPECT_EQ(pjl_GetOutputEncoding(), PJL_ENCODING_UTF8);
}

TEST_F(HeaderTest, AnsiBuildAfterUtf8BuildIsAnsi) {
  ASSERT_TRUE(open("PJLU.DDD"));
  PjlJobContext ctx = context(u"R\u00c4sum");
  int n = 0;
  build(&ctx, &n);
  ASSERT_GT(n, 0);
  // The encoding is state that outlives a build. This check makes sure the next one really starts
  // from UTF-8, or the test would prove nothing.
  ASSERT_EQ(pjl_GetOutputEncoding(), PJL_ENCODING_UTF8);
  // A model without a job-mode record builds fine in ANSI afterwards.
  ASSERT_TRUE(open("PJLA.DDD"));
  ASSERT_TRUE(set(16, 1));
  ctx = context(u"R\u00c4sum");
  std::string header = build(&ctx, &n);
  EXPECT_GT(n, 0);
  // In ANSI the same letter is the single byte C4, where UTF-8 wrote C3 84.
  EXPECT_NE(header.find("DNAME=R\xc4sum\n"), std::string::npos);
  EXPECT_EQ(pjl_GetOutputEncoding(), PJL_ENCODING_ANSI);
}

TEST_F(HeaderTest, Utf8WithoutJobModeRecordFails) {
  ASSERT_TRUE(open("PJLN.DDD"));
  PjlJobContext ctx = context();
  int n = 0;
  build(&ctx, &n);
  // The paper and fax range checks return this code too, so it does not tell the cause by itself.
  EXPECT_EQ(n, PJL_ERR_PAPER);
}

TEST_F(HeaderTest, DocumentNameChecks) {
  ASSERT_TRUE(open("PJLA.DDD"));
  ASSERT_TRUE(set(16, 1));
  // A name that is refused costs only its own line; the build goes on and the time line before it
  // stays. Characters above 127 are not refused as such: the test before the last one gets its C4
  // through, while the name ending in E9 is dropped here.
  const struct {
    const char16_t* name;
    bool written;
  } cases[] = {
      {u"Report", true}, {u"   ", false}, {u"", false}, {u"Tab\there", false}, {u"caf\u00e9", false},
  };
  for (const auto& c : cases) {
    PjlJobContext ctx = context(c.name);
    int n = 0;
    std::string header = build(&ctx, &n);
    ASSERT_GT(n, 0);
    EXPECT_EQ(header.find("DNAME=") != std::string::npos, c.written) << header;
    EXPECT_NE(header.find("TIME=14:07:09\n"), std::string::npos);
  }
}

TEST_F(HeaderTest, LongDoubleByteNameIsCutToItsBudgetInUtf8) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  ASSERT_TRUE(open("PJLU.DDD"));
  // 900 bytes in UTF-8 but 600 in code page 932, so only a limit applied to the UTF-8 form gives
  // the length expected below.
  std::u16string name(300, u'\u65e5');  // three UTF-8 bytes each
  PjlJobContext ctx = context(name.c_str());
  int n = 0;
  std::string header = build(&ctx, &n);
  ASSERT_GT(n, 0);
  size_t at = header.find("DNAME=");
  ASSERT_NE(at, std::string::npos);
  size_t end = header.find('\n', at);
  // 642 bytes hold 214 whole characters of three bytes.
  EXPECT_EQ(end - at - 6, 642u);
  // The cut also keeps the header within bound(), the size a slot gets in the header block.
  EXPECT_LE(n, bound());
}

TEST_F(HeaderTest, CapacityStopsTheWriterWithoutTouchingTheGuard) {
  ASSERT_TRUE(open("PJLA.DDD"));
  ASSERT_TRUE(set(16, 2));
  PjlJobContext ctx = context();
  int full = 0;
  std::string header = build(&ctx, &full);
  ASSERT_GT(full, 0);
  // The capacities stop the writer in different places: 0 and 5 inside the nine bytes of kUel, 9
  // right behind it, 50 in the time line, 100 in the marker line that starts at 91, and the last
  // one byte short of the end.
  for (DWORD capacity : {0u, 5u, 9u, 50u, 100u, static_cast<DWORD>(full - 1)}) {
    // The 16 extra bytes are the guard; they also keep data() a real pointer when the capacity is
    // 0.
    std::vector<BYTE> out(capacity + 16, 0xEE);
    PjlJobContext c = context();
    int n = pjl_BuildJobHeader(mainFile(), linkedFile(), &c, out.data(), capacity);
    EXPECT_EQ(n, PJL_ERR_BUFFER) << capacity;
    for (size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << capacity;
    // With one byte too few the marker line itself still fits, yet its offset must read 0, so a
    // failed build leaves nothing to patch.
    EXPECT_EQ(c.side2Offset, 0u);
  }
  // The header needs no room for a terminating zero: its exact length is enough.
  std::vector<BYTE> exact(static_cast<size_t>(full), 0);
  PjlJobContext c = context();
  EXPECT_EQ(pjl_BuildJobHeader(mainFile(), linkedFile(), &c, exact.data(), static_cast<DWORD>(full)), full);
}

TEST_F(HeaderTest, SizeBoundFollowsItsTable) {
  // Sample: bits 2, 3, 18, 21 and 26 set; a printer (kind 1), no fax part.
  ASSERT_TRUE(open("ORIMC5.DDD"));
  EXPECT_EQ(bound(), 0x00010002 + 9 + 20 + 125 + 37 + 47 + 66 + 66 + 178 + 718);
  ASSERT_TRUE(open("PJLA.DDD"));
  EXPECT_EQ(bound(), 2000 + 9 + 84 + 47 + 178 + 718);
  ASSERT_TRUE(open("PJLT.DDD"));
  EXPECT_EQ(bound(), 2000 + 9 + 20 + 125 + 66 + 178 + 718);
  ASSERT_TRUE(open("PJLO.DDD"));
  EXPECT_EQ(bound(), 2000 + 9 + 84 + 18 + 47 + 178 + 718);
  // A fax model (kind 2) adds tables 24 x 25 and its line.
  ASSERT_TRUE(open("PJLP.DDD"));
  EXPECT_EQ(bound(), 2000 + 9 + 84 + 47 + (24 * 25 + 21) + 178 + 718);
  ASSERT_TRUE(open("PJLZ.DDD"));
  // The error code comes back in place of a size, so a caller has to check the result before
  // allocating with it.
  EXPECT_EQ(bound(), PJL_ERR_TABLE);
}

TEST_F(HeaderTest, RecordFaultsEndTheBuild) {
  const struct {
    const char* db;
    int code;
  } cases[] = {{"PJLE1.DDD", PJL_ERR_NO_COMMAND}, {"PJLE2.DDD", PJL_ERR_NO_VALUE}, {"PJLE3.DDD", PJL_ERR_ATTRIBUTE},
               {"PJLZ.DDD", PJL_ERR_TABLE}};
  // A faulty record ends the whole build with its code, unlike a refused document name, which is
  // just left out.
  for (const auto& c : cases) {
    ASSERT_TRUE(open(c.db)) << c.db;
    PjlJobContext ctx = context();
    int n = 0;
    build(&ctx, &n);
    EXPECT_EQ(n, c.code) << c.db;
  }
}

TEST_F(HeaderTest, AttributeFormBookletAndRepeatedAttribute) {
  ASSERT_TRUE(open("PJLT.DDD"));
  ASSERT_TRUE(set(16, 1));
  ASSERT_TRUE(set(410, 9));
  ASSERT_TRUE(set(12, 3));
  ASSERT_TRUE(set(321, 2));
  ASSERT_TRUE(set(446, 1));
  ASSERT_TRUE(set(1328, 1));
  // With no total yet, the item is a run of blanks that holds its place, and bookletOffset gives
  // its start, byte 120 (9 + 82 + 29). A total of 17 is written at once, and the offset stays 0
  // because nothing is left to fill in.
  const struct {
    WORD total;
    const char* item;
  } cases[] = {{0, "                                      "}, {17, "@PJL SET JOBATTR=\"@BKTP=17\""}};
  for (const auto& c : cases) {
    PjlJobContext ctx = context();
    ctx.bookletTotal = c.total;
    int n = 0;
    std::string header = build(&ctx, &n);
    std::string before = kUel + kComments + "@PJL SET JOBATTR=\"@PAPER=A4\"\n";
    std::string expected = before + c.item + "\n" + "@PJL SET JOBATTR=\"@SECU=ON\"\n" + "@PJL SET QTY=3\n";
    EXPECT_EQ(header, expected);
    EXPECT_EQ(ctx.bookletOffset, c.total == 0 ? before.size() : 0u);
  }
}

}  // namespace
