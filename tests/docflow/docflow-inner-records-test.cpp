// The two page records of the back end's job block, byte by byte, as the
// page start of a side fills them, checked against what the back-end
// stand-in received.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "doc.h"
#include "docflow-inner-fixture.h"
#include "doc-sides.h"
#include "hbif.h"
#include "ost.h"

namespace {

using Bytes = std::vector<BYTE>;

void local_Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
void local_Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
void local_PutFloat(Bytes& b, size_t at, float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  local_Put32(b, at, bits);
}

class DocFlowRecordsTest : public DocFlowInnerTest {
 protected:
  BackendJobBlock* block() { return ctx()->output ? ctx()->output->backend : nullptr; }
  Bytes recordA() { return Bytes(block()->pageRecordA, block()->pageRecordA + 48); }
  Bytes recordB() { return Bytes(block()->pageRecordB, block()->pageRecordB + 20); }
  WORD word54() {
    return static_cast<WORD>(block()->printerInfo[54] | (block()->printerInfo[55] << 8));
  }
  // The companion path of the printer information replaced by an ANSI
  // path of the given length, and word 54 set to a mark.
  void companionPath(size_t length) {
    BYTE* info = block()->printerInfo;
    std::memset(info + 8, 0, 520);
    const std::string prefix = "c:\\";
    for (size_t i = 0; i < length; ++i) info[8 + i] = static_cast<BYTE>(i < prefix.size() ? prefix[i] : 'p');
    if (length < 46) {
      info[54] = 0xCD;
      info[55] = 0xAB;
    }
  }
  // The last page start the stand-in logged holds records A and B as the
  // block has them now.
  void expectLogged() {
    const auto starts = docflow_Lines(log(), "HB_StartPage");
    ASSERT_FALSE(starts.empty()) << log();
    const Bytes a = recordA(), b = recordB();
    EXPECT_NE(starts.back().find("crc=" + docflow_Crc(a.data(), a.size()) + "} -> 0"), std::string::npos)
        << starts.back();
    EXPECT_NE(starts.back().find("B={colour="), std::string::npos);
    EXPECT_NE(starts.back().find(docflow_Crc(b.data(), b.size()) + "} P="), std::string::npos) << starts.back();
  }
};

// Record B of a paper of w × h (0.1 mm) at 600 dpi, with its colour.
Bytes local_RecordB(WORD colour, WORD w, WORD h, float fw, float fh) {
  Bytes b(20, 0);
  local_Put32(b, 0, 20);
  local_Put16(b, 4, colour);
  local_Put16(b, 6, w);
  local_Put16(b, 8, h);
  local_Put16(b, 10, 1);
  local_PutFloat(b, 12, fw);
  local_PutFloat(b, 16, fh);
  return b;
}

}  // namespace

TEST_F(DocFlowRecordsTest, PaperSizesAt600Dpi) {
  struct Case {
    SHORT paper;
    WORD deviceCode;
    SHORT width, height;  // 0.1 mm
    WORD pixelsW, pixelsH;
    WORD feed;  // manual feed: A4 has feed code 0 (turned), Letter code 1
  } cases[] = {
      {DMPAPER_A4, 9, 2100, 2970, 4961, 7016, 1},
      {DMPAPER_LETTER, 1, 2159, 2794, 5100, 6600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    open(u"FILE:", "", c.paper);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set(270, 2));
    ASSERT_TRUE(set(262, c.paper));
    ASSERT_TRUE(set(438, 0));
    ASSERT_TRUE(set(266, 1));
    startDoc();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(blankPage());
    const PaperBlock& paper = ctx()->page.outputPaper;
    ASSERT_EQ(paper.width, c.width);
    ASSERT_EQ(paper.height, c.height);
    ASSERT_EQ(ctx()->page.resolutionX, 600);
    ASSERT_EQ(ctx()->page.resolutionY, 600);
    const Bytes b = local_RecordB(2, c.pixelsW, c.pixelsH, c.width * 600.0f / 254.0f, c.height * 600.0f / 254.0f);
    EXPECT_EQ(recordB(), b);
    // The unrounded sizes of A4 are not whole pixels.
    if (c.paper == DMPAPER_A4) {
      float fw = 0;
      std::memcpy(&fw, b.data() + 12, 4);
      EXPECT_NEAR(fw, 4960.63f, 0.01f);
    }
    Bytes a(48, 0);
    local_Put32(a, 0, 48);
    local_Put16(a, 4, c.feed);
    local_Put16(a, 6, c.deviceCode);
    local_PutFloat(a, 8, static_cast<float>(paper.centredLeft) * 600.0f / 254.0f);
    local_PutFloat(a, 12, static_cast<float>(paper.centredTop) * 600.0f / 254.0f);
    local_Put16(a, 26, 4);  // manual feed's device code
    local_Put16(a, 28, 1);  // media type
    local_Put16(a, 30, 0);  // colour class 2
    local_PutFloat(a, 36, static_cast<float>(paper.printableWidth) * 600.0f / 254.0f);
    local_PutFloat(a, 40, static_cast<float>(paper.printableHeight) * 600.0f / 254.0f);
    EXPECT_EQ(recordA(), a);
    EXPECT_EQ(block()->centredOffsets[0], paper.centredLeft);
    EXPECT_EQ(block()->centredOffsets[1], paper.centredTop);
    expectLogged();
    ASSERT_TRUE(endDoc());
    close();
  }
}

TEST_F(DocFlowRecordsTest, PaperWithoutDeviceCodeSendsItsSizeAndKind) {
  // Letter without a device code in this model: code 0xFF, the output
  // paper's size in 0.1 mm at 16 and 20, kind 2 at 24.
  open(u"FILE:", "docflow-models/nocode", DMPAPER_LETTER);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(262, DMPAPER_LETTER));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  const PaperBlock& paper = ctx()->page.outputPaper;
  const Bytes a = recordA();
  EXPECT_EQ(a[6], 0xFF);
  EXPECT_EQ(a[7], 0);
  auto at32 = [&](size_t i) { return static_cast<LONG>(a[i] | a[i + 1] << 8 | a[i + 2] << 16 | a[i + 3] << 24); };
  EXPECT_EQ(at32(16), paper.width);
  EXPECT_EQ(at32(20), paper.height);
  EXPECT_EQ(a[24], 2);
  EXPECT_EQ(a[25], 0);
  expectLogged();
  ASSERT_TRUE(endDoc());
}

TEST_F(DocFlowRecordsTest, FixedMonochromeLeavesWord54Alone) {
  open(u"FILE:", "", DMPAPER_A4);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(270, 1));
  startDoc();
  if (HasFatalFailure()) return;
  companionPath(12);
  ASSERT_TRUE(blankPage());
  EXPECT_EQ(recordB()[4], 1);  // colour 1
  EXPECT_EQ(recordB()[5], 0);
  EXPECT_EQ(word54(), 0xABCDu);
  ASSERT_TRUE(endDoc());
}

TEST_F(DocFlowRecordsTest, Word54FollowsTheSideOnlyBehindAShortPath) {
  struct Case {
    long colourMode;  // option 270
    size_t pathLength;
    WORD colour;
    WORD expected;
  } cases[] = {
      {2, 12, 2, 0},                  // a colour side: 0
      {2, 45, 2, 0},                  // the path's end at byte 53
      {2, 50, 2, 'p' | ('p' << 8)},   // the word is inside the path
      {0, 12, 1, 4},                  // a monochrome side by its colour code
      {0, 50, 1, 'p' | ('p' << 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colourMode << "/" << c.pathLength);
    open(u"FILE:", "", DMPAPER_A4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set(270, c.colourMode));
    startDoc();
    if (HasFatalFailure()) return;
    companionPath(c.pathLength);
    ASSERT_TRUE(blankPage());
    EXPECT_EQ(recordB()[4], c.colour);
    EXPECT_EQ(word54(), c.expected);
    // The path itself is left as it was.
    EXPECT_EQ(block()->printerInfo[8 + c.pathLength], 0);
    ASSERT_TRUE(endDoc());
    close();
  }
}

TEST_F(DocFlowRecordsTest, TrayCodeZeroBecomesOneWithoutOption4360) {
  // Without option 4360 the automatic tray is the manual feed; both have
  // the device code 0 in this model.
  struct Case {
    long option4360;
    SHORT pageTray;
    WORD tray;
  } cases[] = {{0, 4, 1}, {1, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option4360);
    open(u"FILE:", "docflow-models/tray0", DMPAPER_A4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set(4360, c.option4360));
    EXPECT_EQ(doc_ReadOption(pdev_Devmode(ctx()), ctx()->printerData, 4360), c.option4360);
    startDoc();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(blankPage());
    EXPECT_EQ(ctx()->page.tray, c.pageTray);
    EXPECT_EQ(recordA()[26], c.tray);
    EXPECT_EQ(recordA()[27], 0);
    expectLogged();
    ASSERT_TRUE(endDoc());
    close();
  }
}

TEST_F(DocFlowRecordsTest, InsertedSideCarriesItsColourFlagBySettingsVersion) {
  struct Case {
    long version;  // setting 8205
    BYTE flag;     // record A offset 30
  } cases[] = {{0, 0}, {0x01010903, 0}, {0x01020000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    open(u"FILE:", "", DMPAPER_A4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set(8205, c.version));
    ASSERT_TRUE(set(270, 2));
    startDoc();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(blankPage());
    EXPECT_EQ(recordA()[30], 0);  // a side of the document: colour class 2
    // An empty side from tray 1 between two sheets.
    ASSERT_EQ(doc_InsertSheet(ctx(), 7), 0);
    EXPECT_EQ(recordA()[30], c.flag);
    EXPECT_EQ(recordA()[31], 0);
    EXPECT_EQ(recordB()[4], 2);  // colour code 3: fixed by the job
    EXPECT_EQ(ctx()->pageState.tray, 7);
    expectLogged();
    ASSERT_TRUE(endDoc());
    EXPECT_EQ(count("HB_StartPage"), 2u);
    EXPECT_EQ(count("HB_ShowPage"), 2u);
    close();
  }
}
