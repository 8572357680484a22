// Overlays drawn on a printer device context of the recording driver,
// whose answer to the overlay question is scripted: the watermark's and
// the stamp's drawing calls reach the driver as text and path calls
// between their switches, the context's state comes back, one page is
// added at the end of the document for what is due there, and a refused
// switch or an empty repeated text draw nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/pesc.h"
#include "uicore-fixture.h"

namespace {

// The 44 bytes of the overlay answer: what is due, then the printable and
// the page area (device pixels) as 32-bit floats, as hex for the script.
std::string local_OverlayHex(int added, int current, int stamp) {
  BYTE bytes[PESC_OVERLAY_INFO_BYTES] = {};
  const float areas[8] = {100, 100, 4900, 6500, 0, 0, 5000, 6600};
  const int words[3] = {added, current, stamp};
  std::memcpy(bytes, words, sizeof words);
  std::memcpy(bytes + 12, areas, sizeof areas);
  std::string hex;
  char two[3];
  for (BYTE b : bytes) {
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  return hex;
}

// A stamp block with the user name "Ann" at the top left, the rest off.
std::string local_StampHex() {
  std::vector<BYTE> block(PESC_STAMP_BYTES, 0);
  block[0] = 1;
  const SHORT places[6] = {0x101, -1, -1, -1, -1, -1};
  std::memcpy(block.data() + 4, places, sizeof places);
  const char16_t user[] = u"Ann";
  std::memcpy(block.data() + 16, user, sizeof user);
  std::string hex;
  char two[3];
  for (BYTE b : block) {
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  return hex;
}

class OverlayTest : public DocEventTest {
 protected:
  void SetUp() override {
    DocEventTest::SetUp();
    if (HasFatalFailure()) return;
    addRecPrinter();
  }
  // One page of a document with the watermark settings, the switches
  // answered by script. The results of EndPage and EndDoc.
  std::pair<int, int> print(const std::string& script, long repeat = 0, const char16_t* text = u"DRAFT") {
    scriptEscapes(script);
    const std::vector<BYTE> devmode =
        devmodeWith({{306, 48}, {307, 700}, {302, 1}, {303, 0x202}, {1288, repeat}, {301, 0x0000FF}},
                    {{297, u"Office"}, {299, text}});
    HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, devmode.data());
    EXPECT_NE(dc, nullptr);
    if (!dc) return {0, 0};
    DOCINFOW doc{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_EQ(StartPage(dc), 1);
    SetTextColor(dc, RGB(1, 2, 3));
    removeLog("recdriver.log");
    plat_DrawClear(dc);
    const int page = EndPage(dc);
    pageLog_ = logLines("recdriver.log");
    // The overlay's own state went again with its RestoreDC.
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    items_.clear();
    for (DWORD i = 0; i < plat_DrawCount(dc); ++i) {
      PlatDrawItem item{};
      if (plat_DrawGet(dc, i, &item)) items_.push_back(item);
    }
    const int end = EndDoc(dc);
    EXPECT_TRUE(DeleteDC(dc));
    return {page, end};
  }
  // The driver's lines of the page's end (whole: to the document's end).
  std::vector<std::string> driverLines(const std::string& prefix, bool whole = false) const {
    std::vector<std::string> out;
    for (const std::string& line : whole ? logLines("recdriver.log") : pageLog_)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  size_t escapeCount(unsigned code) const {
    const std::vector<unsigned> codes = escapeCodes();
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
  }
  std::vector<PlatDrawItem> items_;
  std::vector<std::string> pageLog_;
};

const std::string kSwitches = "0x5003 1\n0x5008 1\n0x5004 1\n";

}  // namespace

TEST_F(OverlayTest, AWatermarkIsTextAndFrameBetweenItsSwitches) {
  const auto [page, end] = print("0x5001 1 out=" + local_OverlayHex(0, 1, 0) + "\n" + kSwitches);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(end, 1);
  const std::vector<std::string> texts = driverLines("TextOut text=DRAFT ");
  ASSERT_EQ(texts.size(), 1u);
  // The pen of a bold font: 0.07 of the 400-pixel height (48 points at 600 dpi).
  const std::vector<std::string> frames = driverLines("StrokePath ");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].find(" line=geometric:w28.0 "), std::string::npos) << frames[0];
  EXPECT_TRUE(driverLines("FillPath ").empty()) << "the frame's brush is hollow";
  ASSERT_EQ(items_.size(), 2u);
  EXPECT_EQ(items_[0].kind, static_cast<DWORD>(PLAT_DRAW_TEXT));
  EXPECT_EQ(items_[0].height, 400);
  EXPECT_EQ(items_[0].weight, 700);
  EXPECT_EQ(std::u16string(items_[0].text), u"DRAFT");
  EXPECT_EQ(items_[1].kind, static_cast<DWORD>(PLAT_DRAW_LINE));
  EXPECT_EQ(escapeCount(PESC_SET_DRAW_OFFSET), 0u) << "a placed watermark in the printable area has no offset";
}

TEST_F(OverlayTest, ARepeatedWatermarkSendsAnOffsetBeforeEachCopy) {
  const auto [page, end] = print("0x5001 1 out=" + local_OverlayHex(0, 1, 0) + "\n" + kSwitches, 1);
  EXPECT_EQ(page, 1);
  const size_t copies = driverLines("TextOut text=DRAFT ").size();
  EXPECT_GT(copies, 1u);
  EXPECT_EQ(driverLines("StrokePath ").size(), copies);
  // The script answers the end of the document alike: the tiles again there.
  EXPECT_EQ(escapeCount(PESC_SET_DRAW_OFFSET), driverLines("TextOut text=DRAFT ", true).size());
}

TEST_F(OverlayTest, TheEndOfTheDocumentAddsOnePageForWatermarkAndStamp) {
  // The page's own question is answered as usual (nothing due); the one at
  // the end of the document has both due.
  const auto [page, end] = print("0x5001 1 skip=1 out=" + local_OverlayHex(1, 0, 1) + "\n0x5006 1 out=" +
                                 local_StampHex() + "\n" + kSwitches);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(end, 1);
  const std::vector<std::string> log = logLines("recdriver.log");
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("StartPage", 0) == 0; }), 1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("SendPage", 0) == 0; }), 2)
      << "the document's page and the added one";
  EXPECT_TRUE(driverLines("TextOut ").empty()) << "nothing was due at the page's end";
  EXPECT_EQ(driverLines("TextOut text=DRAFT ", true).size(), 1u);
  EXPECT_EQ(driverLines("TextOut text=Ann ", true).size(), 1u);
  EXPECT_EQ(escapeCount(PESC_STAMP_DRAWING), 2u);
}

TEST_F(OverlayTest, ARefusedSwitchOrAnEmptyRepeatedTextDrawsNothing) {
  const auto [page, end] = print("0x5001 1 out=" + local_OverlayHex(0, 1, 0) + "\n0x5003 -1\n");
  EXPECT_EQ(page, 0) << "the page's event fails";
  (void)end;
  EXPECT_TRUE(driverLines("TextOut ").empty());
  removeLog("recdriver.log");
  const auto [emptyPage, emptyEnd] =
      print("0x5001 1 out=" + local_OverlayHex(0, 1, 0) + "\n" + kSwitches, 1, u"");
  EXPECT_EQ(emptyPage, 1);
  EXPECT_EQ(emptyEnd, 1);
  EXPECT_TRUE(driverLines("TextOut ").empty());
  EXPECT_TRUE(items_.empty());
}
