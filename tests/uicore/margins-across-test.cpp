// Own paper margins from the sheet to the printer: a person sets four
// different margins on the margin page of the paper-size sheet (button 1354
// of the paper page) and closes both sheets with OK; the store the sheet's
// window chose holds them in its order (top, bottom, left, right), a
// document printed on the recording driver gets them at each page in the
// margin block (left, right, top, bottom), and the graphics module's device
// information moves the printable area by them, in portrait and landscape.
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "common/margins.h"
#include "common/pesc.h"
#include "common/session.h"
#include "sht.h"
#include "uicore-fixture.h"

namespace {

constexpr DDMID kOwnMargins = 387;
constexpr DDMID kStoredPerUser = 463;
constexpr WORD kLetter = 1;  // the printers' default paper
// The sample model's Letter, in tenths of a millimetre.
constexpr LONG kLetterWidth = 2159;
constexpr LONG kLetterLength = 2794;
constexpr const char16_t* kStoreKey = u"Software\\Orim\\Orim Printer Driver Data\\";

// Left 10 mm, top 20 mm, right 30 mm, bottom 40 mm.
constexpr LONG kLeft = 100, kTop = 200, kRight = 300, kBottom = 400;

// Landscape defaults keep the binding on the left, which the sheet's check
// turns to rotated pages as it opens, and says so.
const char* kLandscapeOpening =
    "expect message caption \"Orim Printer Driver\" text \"Binding Position: Left, Rotated Pages\" answer ok\n";
// On the paper page, 1354 opens the paper-size sheet; its third page is the
// margin page, where own margins are switched on and each edit gets its
// margin (each focus change takes the edit left).
const char* kScript =
    "click 1354\n"
    "expect sheet {\n"
    "  tab 2\n"
    "  click 1658\n"
    "  settext 1666 \"10.0\"\n"
    "  settext 1676 \"20.0\"\n"
    "  settext 1681 \"30.0\"\n"
    "  settext 1686 \"40.0\"\n"
    "  settext 1666 \"10.0\"\n"
    "  read 1666\n"
    "  read 1676\n"
    "  read 1681\n"
    "  read 1686\n"
    "  ok\n"
    "}\n"
    "ok\n";

// Where a closed sheet's margins go, by the window it ran in.
struct Store {
  const char* name;
  ShtHostKind host;
  const char16_t* prefsSuffix;  // the folder window's title behind the printer's name
  bool perUser;
};
void PrintTo(const Store& store, std::ostream* out) { *out << store.name; }

// A window and the orientation (setting 7) of the printers' defaults.
using Case = std::tuple<Store, long>;

class MarginsAcrossTest : public DocEventTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    DocEventTest::SetUp();
    if (HasFatalFailure()) return;
    addRecPrinter();
    if (HasFatalFailure()) return;
    for (const char16_t* printer : {kSamplePrinter, kRecPrinter})
      setDefaultDevmode(printer, devmodeWith({{7, orientation()}}));
  }
  static const Store& store() { return std::get<0>(GetParam()); }
  static long orientation() { return std::get<1>(GetParam()); }
  // The script run in the parameter's window on a printer; the devmode
  // that came back.
  std::vector<BYTE> setMargins(const char16_t* printer) {
    ShtRequest request;
    request.host = store().host;
    request.printer = printer;
    request.texts.prefsSuffix = store().prefsSuffix;
    std::string why;
    const std::string script = std::string(orientation() == 2 ? kLandscapeOpening : "") + kScript;
    EXPECT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
    ShtResult result;
    EXPECT_TRUE(sht_Run(request, &result)) << testing::PrintToString(result.failures);
    EXPECT_TRUE(result.ok);
    // The edits showed each margin as typed.
    for (const char* shown : {"10.0", "20.0", "30.0", "40.0"}) {
      bool found = false;
      for (const std::string& line : result.reads) found = found || line.find(shown) != std::string::npos;
      EXPECT_TRUE(found) << shown << testing::PrintToString(result.reads);
    }
    return result.devmodeOut;
  }
  // Letter's margins in a printer's per-user store or in its margin array
  // ({-1 ...}: none), in the store's order.
  std::vector<LONG> stored(const char16_t* printer, bool perUser) {
    HANDLE handle = openPrinter(printer);
    MarginRect out{-1, -1, -1, -1};
    if (perUser) {
      DdmSession* session = test_OpenSession(handle);
      EXPECT_NE(session, nullptr);
      mrg_ReadUserMargin(handle, session, kStoreKey, kLetter, &out);
      test_CloseSession(session);
    } else {
      PaperMarginList* list = mrg_LoadMarginArray(handle);
      if (list) mrg_FindMargin(list, kLetter, &out);
      mrg_FreeMarginArray(list);
    }
    return {out.m1, out.m2, out.m3, out.m4};
  }
  // The device information the graphics module gave a context of the
  // sample printer made with devmode.
  GDIINFO deviceInfo(const std::vector<BYTE>& devmode) {
    GDIINFO info{};
    HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr);
    if (!dc) return info;
    PlatPrinterDcInfo dcInfo{};
    EXPECT_TRUE(plat_GdiPrinterDcInfo(dc, &dcInfo));
    info = dcInfo.gdiInfo;
    EXPECT_TRUE(DeleteDC(dc));
    return info;
  }
};

std::vector<BYTE> local_Block(std::initializer_list<int> words) {
  std::vector<BYTE> out;
  for (int w : words) {
    out.push_back(static_cast<BYTE>(w & 0xFF));
    out.push_back(static_cast<BYTE>(w >> 8));
  }
  return out;
}

TEST_P(MarginsAcrossTest, FourMarginsGoFromTheSheetToThePage) {
  // The margins as the person sees the page; the store keeps the paper's
  // edges, which a landscape page turns: its left edge is the paper's
  // bottom, its top the paper's left.
  const bool landscape = orientation() == 2;
  const std::vector<LONG> paper = landscape ? std::vector<LONG>{kRight, kLeft, kTop, kBottom}
                                            : std::vector<LONG>{kTop, kBottom, kLeft, kRight};
  // The sheet on the recording driver's printer: its store, then a job.
  const std::vector<BYTE> devmode = setMargins(kRecPrinter);
  if (HasFailure()) return;
  ASSERT_GE(devmode.size(), 1568u);
  EXPECT_EQ(number(devmode, 7), orientation());
  EXPECT_EQ(number(devmode, kOwnMargins), 1);
  EXPECT_EQ(number(devmode, kStoredPerUser), store().perUser ? 1 : 0);
  // The other store is left as it was.
  EXPECT_EQ(stored(kRecPrinter, store().perUser), paper);
  EXPECT_EQ(stored(kRecPrinter, !store().perUser), (std::vector<LONG>{-1, -1, -1, -1}));

  removeLog("recdriver-escapes.log");
  HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Margins", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  for (int page = 0; page < 2; ++page) {
    EXPECT_EQ(StartPage(dc), 1);
    EXPECT_EQ(EndPage(dc), 1);
  }
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  // Each page's block: the paper's left, right, top and bottom.
  std::vector<EscapeRecord> blocks;
  for (const EscapeRecord& r : escapes())
    if (r.code == PESC_SET_TRAY_INFO) blocks.push_back(r);
  ASSERT_EQ(blocks.size(), 2u);
  for (const EscapeRecord& block : blocks)
    EXPECT_EQ(block.input, local_Block({kLetter, paper[2], paper[3], paper[0], paper[1]}));

  // The same on the sample printer: the graphics module's printable area,
  // before the sheet (whose devmode the Printing Preferences window keeps
  // as the user's default) and with the sheet's devmode.
  const GDIINFO before = deviceInfo(devmodeWith({{7, orientation()}}));
  const std::vector<BYTE> own = setMargins(kSamplePrinter);
  if (HasFailure()) return;
  EXPECT_EQ(number(own, kOwnMargins), 1);
  const GDIINFO after = deviceInfo(own);
  const LONG d = static_cast<LONG>(after.ulAspectX);
  ASSERT_GT(d, 0);
  EXPECT_EQ(before.ulAspectX, after.ulAspectX);
  // The page stays; its printable area starts 10 mm from its left and
  // 20 mm from its top, and ends 30 mm and 40 mm before the other edges.
  const LONG width = landscape ? kLetterLength : kLetterWidth;
  const LONG length = landscape ? kLetterWidth : kLetterLength;
  EXPECT_EQ(after.szlPhysSize.cx, before.szlPhysSize.cx);
  EXPECT_EQ(after.szlPhysSize.cy, before.szlPhysSize.cy);
  EXPECT_EQ(after.szlPhysSize.cx, width * d / 254);
  EXPECT_EQ(after.szlPhysSize.cy, length * d / 254);
  EXPECT_EQ(after.ptlPhysOffset.x, kLeft * d / 254);
  EXPECT_EQ(after.ptlPhysOffset.y, kTop * d / 254);
  EXPECT_EQ(after.ulHorzRes, static_cast<ULONG>((width - kLeft - kRight) * d / 254));
  EXPECT_EQ(after.ulVertRes, static_cast<ULONG>((length - kTop - kBottom) * d / 254));
  EXPECT_EQ(after.ulHorzSize, static_cast<ULONG>((width - kLeft - kRight) / 10));
  EXPECT_EQ(after.ulVertSize, static_cast<ULONG>((length - kTop - kBottom) / 10));
  EXPECT_NE(before.ptlPhysOffset.x, after.ptlPhysOffset.x);
}

// The printers folder's Printing Preferences window keeps the margins for
// the user; an application's sheet and the folder's other windows keep them
// in the printer's data.
INSTANTIATE_TEST_SUITE_P(Stores, MarginsAcrossTest,
                         testing::Combine(testing::Values(Store{"preferences", SHT_HOST_PREFS,
                                                                u" Printing Preferences", true},
                                                          Store{"defaults", SHT_HOST_PREFS, u" Defaults", false},
                                                          Store{"application", SHT_HOST_APP,
                                                                u" Printing Preferences", false}),
                                          testing::Values(1L, 2L)),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == 2 ? "_landscape" : "_portrait");
                         });

}  // namespace
