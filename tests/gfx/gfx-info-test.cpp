// GDIINFO and DEVINFO of device contexts made from own devmodes of the
// sample model (Letter, 2159 x 2794, margins 4.2 mm, printable area 2000 x
// 2870 up to 2100 x 2970), worked out by hand from the paper record and the
// spooler's Letter form.
#include <cstring>

#include "gfx-devmode-fixture.h"

namespace {

// Adds a writer for the 16-bit public fields to the devmode fixture. The tests work on copies of
// own_, so an edit made for one case does not reach the next.
class GfxInfoTest : public GfxDevmodeTest {
 public:
  // Copies the two bytes because a byte vector promises no SHORT alignment. There is no bounds
  // check, so offset + 2 must lie inside the devmode.
  static void setShort(std::vector<BYTE>& devmode, size_t offset, SHORT value) {
    memcpy(devmode.data() + offset, &value, 2);
  }
};

// Sizes are whole millimetres; resolutions, offsets and physical sizes are device pixels. One
// logPixels value stands for both axes, so a case with unequal resolutions would need another
// field.
struct Expected {
  ULONG horzSize, vertSize, horzRes, vertRes, bits, colours, logPixels;
  LONG offX, offY, physX, physY;
  ULONG htSize, htFormat, aspectXY;
  LONG fontHeight;
};

// Compares the fields that vary by case with e, and those that stay the same in these cases with
// literals. The EXPECT checks let one run report all the differing fields, and the trace names the
// case.
void local_Check(const GDIINFO& g, const DEVINFO& d, const Expected& e, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(g.ulHorzSize, e.horzSize);
  EXPECT_EQ(g.ulVertSize, e.vertSize);
  EXPECT_EQ(g.ulHorzRes, e.horzRes);
  EXPECT_EQ(g.ulVertRes, e.vertRes);
  EXPECT_EQ(g.cBitsPixel, e.bits);
  EXPECT_EQ(g.ulNumColors, e.colours);
  EXPECT_EQ(g.ulLogPixelsX, e.logPixels);
  EXPECT_EQ(g.ulLogPixelsY, e.logPixels);
  EXPECT_EQ(g.ptlPhysOffset.x, e.offX);
  EXPECT_EQ(g.ptlPhysOffset.y, e.offY);
  EXPECT_EQ(g.szlPhysSize.cx, e.physX);
  EXPECT_EQ(g.szlPhysSize.cy, e.physY);
  EXPECT_EQ(g.ulHTPatternSize, e.htSize);
  EXPECT_EQ(g.ulHTOutputFormat, e.htFormat);
  EXPECT_EQ(g.ulAspectXY, e.aspectXY);
  EXPECT_EQ(g.ulVersion, 0x400u);
  EXPECT_EQ(g.flTextCaps, 0x19F7u);
  EXPECT_EQ(g.flHTFlags, 2u);
  EXPECT_EQ(g.cPlanes, 1u);
  EXPECT_EQ(d.lfDefaultFont.lfHeight, e.fontHeight);
  EXPECT_EQ(d.lfDefaultFont.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(d.lfAnsiVarFont.lfCharSet, ANSI_CHARSET);
  // Only the bits in the mask must be set; further capability bits do not fail the check.
  EXPECT_EQ(d.flGraphicsCaps & 0x11Fu, 0x11Fu);
}

// Across, 2159 - 2 * 42 = 2075 lies within 2000 to 2100, giving 207 mm and 2075 * 600 / 254 = 4901
// pixels. Down, 2794 - 84 = 2710 is below the minimum and becomes 2870, giving 287 mm and 6779
// pixels. The offset is 42 * 600 / 254 = 99, and the aspect is the diagonal of 600 by 600, cut to
// 848.
constexpr Expected kDefault600 = {207, 287, 4901, 6779, 24, 16, 600, 99, 99, 5100, 6600, 7, 2, 848, -83};

}  // namespace

TEST_F(GfxInfoTest, TableOfCases) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; the fixture is passed in for those
    // that need set(). They return void, as ASSERT_TRUE requires.
    void (*edit)(GfxInfoTest*, std::vector<BYTE>&);
    // Scale 50 doubles the millimetres (2075 * 2 / 10 = 415) and halves the logical resolution to
    // 300, while pixels, aspect and font height stay. Full page drops the margins: 2159 / 10 = 215
    // mm, offset 0, and a printable area equal to the physical 5100 x 6600. ColorMode 1 changes
    // only the halftone format, whereas monochrome also lowers bits and colours.
    Expected expected;
  } cases[] = {
      {"600 dpi colour", [](GfxInfoTest*, std::vector<BYTE>&) {}, kDefault600},
      {"300 dpi",
       [](GfxInfoTest*, std::vector<BYTE>& dm) {
         // Both axes change together, since the expected record holds a single resolution. Pixel
         // values are cut, not rounded: 42 * 300 / 254 = 49.6 becomes 49.
         setShort(dm, DMO_PRINT_QUALITY, 300);
         setShort(dm, DMO_Y_RESOLUTION, 300);
       },
       {207, 287, 2450, 3389, 24, 16, 300, 49, 49, 2550, 3300, 5, 2, 424, -41}},
      {"monochrome", [](GfxInfoTest*, std::vector<BYTE>& dm) { setShort(dm, DMO_COLOR, DMCOLOR_MONOCHROME); },
       {207, 287, 4901, 6779, 1, 2, 600, 99, 99, 5100, 6600, 7, 0, 848, -83}},
      {"ColorMode 1", [](GfxInfoTest* t, std::vector<BYTE>& dm) { ASSERT_TRUE(t->set(dm, 270, 1)); },
       {207, 287, 4901, 6779, 24, 16, 600, 99, 99, 5100, 6600, 7, 0, 848, -83}},
      {"scale 50", [](GfxInfoTest*, std::vector<BYTE>& dm) { setShort(dm, DMO_SCALE, 50); },
       {415, 574, 4901, 6779, 24, 16, 300, 99, 99, 5100, 6600, 7, 2, 848, -83}},
      {"landscape", [](GfxInfoTest*, std::vector<BYTE>& dm) { setShort(dm, DMO_ORIENTATION, DMORIENT_LANDSCAPE); },
       {287, 207, 6779, 4901, 24, 16, 600, 99, 99, 6600, 5100, 7, 2, 848, -83}},
      {"full page", [](GfxInfoTest* t, std::vector<BYTE>& dm) { ASSERT_TRUE(t->set(dm, 383, 1)); },
       {215, 279, 5100, 6600, 24, 16, 600, 0, 0, 5100, 6600, 7, 2, 848, -83}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = own_;
    c.edit(this, dm);
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV pdev = enable(reinterpret_cast<DEVMODEW*>(dm.data()), &gdi, &dev);
    ASSERT_NE(pdev, nullptr) << c.name;
    local_Check(gdi, dev, c.expected, c.name);
    disable(pdev);
  }
}

// The Letter cases have equal margins and so cannot show which edge an offset came from; four
// different margins can. At 600 dpi portrait expects 70, 118 and landscape 212, 70.
TEST_F(GfxInfoTest, AnUnevenPapersOffsetsAreItsLeftAndTopMarginsTurnedWithThePage) {
  // A5 of the sample: margins left 3.0, top 5.0, right 7.0, bottom 9.0 mm.
  // The offset is the page's left and top edge: in landscape the portrait
  // bottom edge is the left one and the portrait left edge the top one, as
  // the own margins of the escape block turn.
  const struct {
    SHORT orientation;
    LONG x, y;
  } cases[] = {{DMORIENT_PORTRAIT, 30 * 600 / 254, 50 * 600 / 254}, {DMORIENT_LANDSCAPE, 90 * 600 / 254, 30 * 600 / 254}};
  for (const auto& c : cases) {
    std::vector<BYTE> dm = own_;
    setShort(dm, DMO_PAPER_SIZE, DMPAPER_A5);
    // The form name has to change along with the paper code, because a form name that is found
    // decides the paper before the code does. Clearing the field first also supplies the
    // terminator, as the next copy brings only the two letters.
    memset(dm.data() + DMO_FORM_NAME, 0, 64);
    memcpy(dm.data() + DMO_FORM_NAME, u"A5", 4);
    setShort(dm, DMO_ORIENTATION, c.orientation);
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV pdev = enable(reinterpret_cast<DEVMODEW*>(dm.data()), &gdi, &dev);
    ASSERT_NE(pdev, nullptr) << c.orientation;
    EXPECT_EQ(gdi.ptlPhysOffset.x, c.x) << c.orientation;
    EXPECT_EQ(gdi.ptlPhysOffset.y, c.y) << c.orientation;
    // Integer division cuts the fractions: 3496 and 4960 pixels. Turning the page swaps the two
    // values.
    const LONG across = 1480 * 600 / 254, down = 2100 * 600 / 254;
    EXPECT_EQ(gdi.szlPhysSize.cx, c.orientation == DMORIENT_PORTRAIT ? across : down);
    EXPECT_EQ(gdi.szlPhysSize.cy, c.orientation == DMORIENT_PORTRAIT ? down : across);
    disable(pdev);
  }
}

// Setting 387 is on in all the cases here, so only the driver-extra size decides whether the
// appended block is used.
TEST_F(GfxInfoTest, EscapeMarginBlockOnlyAtExactlyTheBlockSize) {
  std::vector<BYTE> dm = own_;
  ASSERT_TRUE(set(dm, 387, 1));
  const WORD block[5] = {1, 50, 60, 70, 80};  // paper code, left, right, top, bottom
  std::vector<BYTE> caller(dm.begin(), dm.begin() + PDEV_DEVMODE_BYTES);
  caller.resize(PDEV_DEVMODE_BYTES + 10);
  memcpy(caller.data() + PDEV_DEVMODE_BYTES, block, sizeof block);
  // The 1348 bytes of private settings plus the 10 bytes of the block. When the block is taken,
  // the driver lowers this word to 1348 in the caller's own buffer.
  const WORD extra = 1358;
  memcpy(caller.data() + DMO_DRIVER_EXTRA, &extra, 2);
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = enable(reinterpret_cast<DEVMODEW*>(caller.data()), &gdi, &dev);
  ASSERT_NE(pdev, nullptr);
  WORD lowered = 0;
  memcpy(&lowered, caller.data() + DMO_DRIVER_EXTRA, 2);
  EXPECT_EQ(lowered, 1348);
  // Width 2159 - 50 - 60 = 2049 gives 204 mm and 4840 pixels; height 2794 - 70 - 80 = 2644 gives
  // 264 mm and 6245 pixels. That height is not raised to the paper's minimum of 2870. The offsets
  // come from left and top: 50 * 600 / 254 = 118 and 70 * 600 / 254 = 165.
  local_Check(gdi, dev, {204, 264, 4840, 6245, 24, 16, 600, 118, 165, 5100, 6600, 7, 2, 848, -83}, "block");
  disable(pdev);

  // One byte off either way, the block is ignored: the margins are the paper's again and the size
  // word stays as the caller set it. The copy grows to 11 extra bytes so that the claimed 1359
  // still lies inside the buffer.
  for (WORD other : {WORD(1357), WORD(1359)}) {
    std::vector<BYTE> copy = caller;
    copy.resize(PDEV_DEVMODE_BYTES + 11, 0);
    memcpy(copy.data() + DMO_DRIVER_EXTRA, &other, 2);
    GDIINFO g{};
    DEVINFO d{};
    DHPDEV p = enable(reinterpret_cast<DEVMODEW*>(copy.data()), &g, &d);
    ASSERT_NE(p, nullptr) << other;
    WORD kept = 0;
    memcpy(&kept, copy.data() + DMO_DRIVER_EXTRA, 2);
    EXPECT_EQ(kept, other);
    local_Check(g, d, kDefault600, other == 1357 ? "one byte less" : "one byte more");
    disable(p);
  }
}

TEST_F(GfxInfoTest, CopySizesBelowAtAndAboveTheRecord) {
  for (ULONG size : {ULONG(300), ULONG(sizeof(GDIINFO)), ULONG(400)}) {
    std::vector<BYTE> buffer(400, 0xEE);
    DEVINFO dev{};
    HDEV device = plat_EngCreateDevice();
    devices_.push_back(device);
    // Called directly instead of through enable(), so that the test picks the byte count given for
    // the GDIINFO buffer.
    DHPDEV pdev = fn_.enablePdev(reinterpret_cast<DEVMODEW*>(own_.data()), nullptr, 0, nullptr, size,
                                 reinterpret_cast<ULONG*>(buffer.data()), sizeof dev, &dev, device, nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    const size_t written = size < sizeof(GDIINFO) ? size : sizeof(GDIINFO);
    EXPECT_EQ(buffer[0], 0x00) << size;  // ulVersion 0x400, low byte
    EXPECT_EQ(buffer[1], 0x04) << size;
    // The 0xEE filling shows where the copy ended: nothing may change past the smaller of the
    // caller's size and the record, even when the caller claims more.
    for (size_t i = written; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << size << " at " << i;
    bool touched = false;
    // The other direction: at least one of the last four bytes must have changed, so a copy that
    // stops early is noticed. For size 300 these are bytes 296 to 299.
    for (size_t i = written - 4; i < written; ++i) touched = touched || buffer[i] != 0xEE;
    EXPECT_TRUE(touched) << size;
    fn_.disablePdev(pdev);
  }
}

TEST_F(GfxInfoTest, DevInfoCopySizesBelowAtAndAboveTheRecord) {
  for (ULONG size : {ULONG(100), ULONG(sizeof(DEVINFO)), ULONG(400)}) {
    std::vector<BYTE> buffer(400, 0xEE);
    GDIINFO gdi{};
    HDEV device = plat_EngCreateDevice();
    devices_.push_back(device);
    DHPDEV pdev = fn_.enablePdev(reinterpret_cast<DEVMODEW*>(own_.data()), nullptr, 0, nullptr, sizeof gdi,
                                 reinterpret_cast<ULONG*>(&gdi), size, reinterpret_cast<DEVINFO*>(buffer.data()), device,
                                 nullptr, printer_);
    ASSERT_NE(pdev, nullptr) << size;
    const size_t written = size < sizeof(DEVINFO) ? size : sizeof(DEVINFO);
    // The capability flags are the first field of DEVINFO, so they can be checked even when only
    // 100 bytes were copied.
    FLONG caps = 0;
    memcpy(&caps, buffer.data(), sizeof caps);
    EXPECT_EQ(caps & 0x11Fu, 0x11Fu) << size;
    for (size_t i = written; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << size << " at " << i;
    // The palette and dither format lie at the end of the record and are there only after a full
    // copy.
    if (size >= sizeof(DEVINFO)) {
      DEVINFO dev{};
      memcpy(&dev, buffer.data(), sizeof dev);
      EXPECT_NE(dev.hpalDefault, nullptr);
      EXPECT_EQ(dev.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
    }
    fn_.disablePdev(pdev);
  }
}

TEST_F(GfxInfoTest, OwnDevmodeWithoutResolutionKeepsItsPrivatePart) {
  std::vector<BYTE> dm = own_;
  ASSERT_TRUE(set(dm, 270, 1));  // a private setting: ColorMode 1
  // A negative quality is a symbolic level, not a dpi value. The valid 300 beside it must not
  // survive alone: both resolutions are expected to come from the model.
  setShort(dm, DMO_PRINT_QUALITY, -3);
  setShort(dm, DMO_Y_RESOLUTION, 300);
  setShort(dm, DMO_COPIES, 3);
  setShort(dm, DMO_ORIENTATION, DMORIENT_LANDSCAPE);
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = enable(reinterpret_cast<DEVMODEW*>(dm.data()), &gdi, &dev);
  ASSERT_NE(pdev, nullptr);
  const PdevContext* c = reinterpret_cast<const PdevContext*>(pdev);
  auto shortAt = [c](size_t offset) {
    SHORT v = 0;
    memcpy(&v, c->settings + offset, 2);
    return v;
  };
  // own_ was not edited, so it still holds the model's resolutions to compare with.
  SHORT modelQuality = 0, modelY = 0;
  memcpy(&modelQuality, own_.data() + DMO_PRINT_QUALITY, 2);
  memcpy(&modelY, own_.data() + DMO_Y_RESOLUTION, 2);
  EXPECT_EQ(shortAt(DMO_PRINT_QUALITY), modelQuality);
  EXPECT_EQ(shortAt(DMO_Y_RESOLUTION), modelY);
  EXPECT_EQ(shortAt(DMO_COPIES), 3);
  EXPECT_EQ(shortAt(DMO_ORIENTATION), DMORIENT_LANDSCAPE);
  EXPECT_EQ(c->copies, 3u);
  // The private ColorMode 1 is kept: colour bits with the 1-bit halftone.
  EXPECT_EQ(gdi.cBitsPixel, 24u);
  EXPECT_EQ(gdi.ulHTOutputFormat, static_cast<ULONG>(HT_FORMAT_1BPP));
  disable(pdev);
}

// This devmode has no private part, as dmDriverExtra stays zero. Copies and orientation must
// arrive in the context's settings, on top of the model's defaults.
TEST_F(GfxInfoTest, ForeignDevmodeTakesThePlausiblePublicFields) {
  DEVMODEW foreign{};
  foreign.dmSpecVersion = 0x401;
  foreign.dmSize = sizeof foreign;
  foreign.dmFields = DM_ORIENTATION | DM_COPIES | DM_PRINTQUALITY;
  foreign.dmOrientation = DMORIENT_LANDSCAPE;
  foreign.dmCopies = 4;
  foreign.dmPrintQuality = 300;
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = enable(&foreign, &gdi, &dev);
  ASSERT_NE(pdev, nullptr);
  const PdevContext* c = reinterpret_cast<const PdevContext*>(pdev);
  SHORT v = 0;
  memcpy(&v, c->settings + DMO_COPIES, 2);
  EXPECT_EQ(v, 4);
  memcpy(&v, c->settings + DMO_ORIENTATION, 2);
  EXPECT_EQ(v, DMORIENT_LANDSCAPE);
  // The private part is the model's: the settings' own size words.
  WORD size = 0, extra = 0;
  memcpy(&size, c->settings + DMO_SIZE, 2);
  memcpy(&extra, c->settings + DMO_DRIVER_EXTRA, 2);
  EXPECT_EQ(size, 220);
  EXPECT_EQ(extra, 1348);
  const PdevContext* nonDev = c;
  bool zero = true;
  // The settings buffer is longer than the devmode; the bytes behind it must be zero for a foreign
  // devmode.
  for (DWORD i = PDEV_DEVMODE_BYTES; i < PDEV_SETTINGS_BYTES; ++i) zero = zero && nonDev->settings[i] == 0;
  EXPECT_TRUE(zero);
  disable(pdev);
}
