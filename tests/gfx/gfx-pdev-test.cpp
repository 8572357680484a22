// Device contexts of the sample model: creation, the tag check, the device
// information, the surface, the entry flags of the document steps and the
// job owner's name.
#include <cstring>
#include <cstdint>
#include <filesystem>

#include "gfx-fixture.h"
#include "pdev.h"

namespace {

// Drives the driver through its function table, fn_, and then reads the context record behind the
// returned handle to see what each call left there. A context is enabled first, then its surface,
// then the document and page steps run; teardown goes in reverse, with the surface unlocked before
// it is disabled. Settings are a byte array read at DMO_ offsets. A reset in mid-document moves
// the job's objects from the old context to the new one, which must then work alone.
class GfxPdevTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(enableDriver());
  }
  PdevContext* ctx(DHPDEV pdev) { return reinterpret_cast<PdevContext*>(pdev); }
  // This takes a lock, so the caller has to pair it with EngUnlockSurface.
  SURFOBJ* surfaceOf(HSURF surface) { return EngLockSurface(surface); }
};

}  // namespace

TEST_F(GfxPdevTest, ContextCarriesTheTagAtBothEnds) {
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = enable(nullptr, &gdi, &dev);
  ASSERT_NE(pdev, nullptr);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(pdev);
  DWORD first = 0, last = 0;
  // The tags are read as raw bytes at the two ends of the record, so the check covers their
  // position as well as their value.
  memcpy(&first, bytes, 4);
  memcpy(&last, bytes + sizeof(PdevContext) - 4, 4);  // the record's last u32
  EXPECT_EQ(first, 0x51524E44u);
  EXPECT_EQ(last, 0x51524E44u);
  // The NonDevBlock stays zero until the settings escape delivers it.
  const PdevContext* c = ctx(pdev);
  bool zero = true;
  for (DWORD i = PDEV_DEVMODE_BYTES; i < PDEV_SETTINGS_BYTES; ++i) zero = zero && c->settings[i] == 0;
  EXPECT_TRUE(zero);
  disable(pdev);
}

TEST_F(GfxPdevTest, DeviceInformationOfTheDefaults) {
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = enable(nullptr, &gdi, &dev);
  ASSERT_NE(pdev, nullptr);
  const PdevContext* c = ctx(pdev);
  SHORT quality = 0;
  // Copying the bytes avoids reading a SHORT through a cast pointer into a byte array.
  memcpy(&quality, c->settings + DMO_PRINT_QUALITY, 2);
  // The resolution-dependent values below are worked out from this one, so the test does not fix
  // the model's default resolution.
  const LONG d = quality;
  EXPECT_EQ(gdi.ulVersion, 0x400u);
  EXPECT_EQ(gdi.ulTechnology, 2u);
  EXPECT_EQ(gdi.ulLogPixelsX, static_cast<ULONG>(d));
  EXPECT_EQ(gdi.ulAspectX, static_cast<ULONG>(d));
  // The diagonal is the side times roughly the square root of 2, cut to a whole number: 600 gives
  // 848.
  EXPECT_EQ(gdi.ulAspectXY, static_cast<ULONG>(d * 1414 / 1000));
  EXPECT_EQ(gdi.denStyleStep, d / 25);
  EXPECT_EQ(gdi.flTextCaps, 0x19F7u);
  EXPECT_EQ(gdi.flHTFlags, 2u);
  EXPECT_EQ(gdi.ciDevice.Red.x, 6380);
  EXPECT_EQ(gdi.ciDevice.MagentaInYellowDye, 10000);
  // At 600 the pattern size is 7; the steps lie at 400 and 900.
  EXPECT_EQ(gdi.ulHTPatternSize, d >= 900 ? 9u : d >= 400 ? 7u : 5u);
  // A negative height asks for character height rather than cell height. Ten points at 600 dots
  // per inch give 6000 / -72 = -83, truncated toward zero.
  EXPECT_EQ(dev.lfDefaultFont.lfHeight, d * 10 / -72);
  EXPECT_EQ(dev.lfAnsiVarFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(dev.lfAnsiFixFont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(dev.lfAnsiFixFont.lfFaceName[0], u'C');
  EXPECT_EQ(dev.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_NE(dev.hpalDefault, nullptr);
  EXPECT_NE(engineLog().find("EngCreatePalette"), std::string::npos);

  HSURF surface = fn_.enableSurface(pdev);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(plat_EngSurfaceHooks(surface), 0x24EBu);
  SURFOBJ* so = surfaceOf(surface);
  ASSERT_NE(so, nullptr);
  const FormGeometry& form = c->logicalForm;
  // Form edges are in 1/18432 inch, so width times dots per inch over 18432 gives pixels. Single
  // precision and the truncating cast belong to the expected value; other arithmetic could land
  // one pixel away.
  EXPECT_EQ(so->sizlBitmap.cx, static_cast<LONG>(static_cast<float>(form.imageRight - form.imageLeft) * static_cast<float>(d) * (1.0f / 18432.0f)));
  EXPECT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(reinterpret_cast<void*>(so->dhpdev), reinterpret_cast<void*>(pdev));
  EngUnlockSurface(so);
  fn_.disableSurface(pdev);
  disable(pdev);
}

TEST_F(GfxPdevTest, FailurePathsReturnZero) {
  GDIINFO gdi{};
  DEVINFO dev{};
  HDEV device = plat_EngCreateDevice();
  devices_.push_back(device);
  // The size of the GDIINFO is given but its pointer is null, which must fail the creation.
  EXPECT_EQ(fn_.enablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, nullptr, sizeof dev, &dev, device, nullptr,
                           printer_),
            nullptr);
  // Here both buffers are present and only the printer handle, the last argument, is null.
  EXPECT_EQ(fn_.enablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                           device, nullptr, nullptr),
            nullptr);
  // A damaged settings database: the model cut short.
  std::string model = test_ReadHostFile(rootPath("c/drv/ORIMC5.DDD"));
  // Makes sure that cutting to 40 bytes really shortens the file.
  ASSERT_GT(model.size(), 64u);
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/ORIMC5.DDD"), model.substr(0, 40)));
  EXPECT_EQ(enable(nullptr, &gdi, &dev), nullptr);
  // A missing one.
  std::filesystem::remove(rootPath("c/drv/ORIMC5.DDD"));
  EXPECT_EQ(enable(nullptr, &gdi, &dev), nullptr);
}

TEST_F(GfxPdevTest, OverwrittenTailTagIsRefused) {
  DHPDEV pdev = enable(nullptr);
  ASSERT_NE(pdev, nullptr);
  PdevContext* c = ctx(pdev);
  // The head tag stays intact, so the refusals below can only come from checking the tail.
  c->tailTag = 0;
  // The error code is cleared before each call so that one left by an earlier call cannot satisfy
  // the check.
  SetLastError(0);
  EXPECT_EQ(fn_.enableSurface(pdev), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(fn_.resetPdev(pdev, pdev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  // This entry returns nothing, so the last error is the only sign of the refusal.
  fn_.completePdev(pdev, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The tag goes back before the context is disabled, so that teardown gets an intact record.
  c->tailTag = PDEV_TAG;
  disable(pdev);
}

TEST_F(GfxPdevTest, EntryFlagsOfTheDocumentSteps) {
  DHPDEV pdev = enable(nullptr);
  ASSERT_NE(pdev, nullptr);
  PdevContext* c = ctx(pdev);
  HSURF surface = fn_.enableSurface(pdev);
  ASSERT_NE(surface, nullptr);
  SURFOBJ* so = surfaceOf(surface);
  ASSERT_TRUE(fn_.startDoc(so, const_cast<LPWSTR>(u"Doc"), 7));
  EXPECT_EQ(c->entryFlags, PDEV_DOC_STARTED);
  ASSERT_TRUE(fn_.startPage(so));
  const DWORD afterPage = c->entryFlags;
  EXPECT_EQ(afterPage, PDEV_DOC_STARTED | PDEV_PAGE_OPENED | PDEV_PAGE_STARTED);
  // Starting a page that is already started succeeds and changes no flag.
  EXPECT_TRUE(fn_.startPage(so));
  EXPECT_EQ(c->entryFlags, afterPage);
  // Sending the page clears only the started flag; the opened flag stays set for the rest of the
  // document.
  EXPECT_TRUE(fn_.sendPage(so));
  EXPECT_EQ(c->entryFlags, PDEV_DOC_STARTED | PDEV_PAGE_OPENED);

  // A reset inside the document: the new context carries 0x100000 and
  // takes over every job object the document made.
  auto fake = [](uintptr_t v) { return reinterpret_cast<void*>(v); };
  // The pointers are saved before the reset because the old context's own fields are null
  // afterwards.
  void* output = c->output;
  void* writer = c->writer;
  void* imageQueue = c->imageQueue;
  void* colour = c->colour;
  void* colourResult = c->colourResult;
  void* jobInfo = c->jobInfo;
  ASSERT_NE(output, nullptr);
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(imageQueue, nullptr);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(colourResult, nullptr);
  ASSERT_NE(jobInfo, nullptr);
  // A recognisable made-up pointer lets the test follow the font carry from one context to the
  // other.
  c->fonts.carry.glyphSets = fake(0x1090);  // never dereferenced
  DHPDEV next = enable(nullptr);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(fn_.resetPdev(pdev, next));
  PdevContext* n = ctx(next);
  EXPECT_EQ(output, n->output);
  EXPECT_EQ(writer, n->writer);
  EXPECT_EQ(imageQueue, n->imageQueue);
  EXPECT_EQ(colour, n->colour);
  EXPECT_EQ(colourResult, n->colourResult);
  EXPECT_EQ(jobInfo, n->jobInfo);
  EXPECT_EQ(fake(0x1090), n->fonts.carry.glyphSets);
  EXPECT_EQ(c->writer, nullptr);
  EXPECT_EQ(c->imageQueue, nullptr);
  EXPECT_EQ(c->colour, nullptr);
  EXPECT_EQ(c->colourResult, nullptr);
  EXPECT_EQ(c->jobInfo, nullptr);
  EXPECT_EQ(c->stampTexts, nullptr);
  EXPECT_EQ(c->jobAttributes, nullptr);
  EXPECT_EQ(c->fonts.carry.glyphSets, nullptr);
  // Nothing of the new context points into the old context's heap.
  EXPECT_NE(n->physicalForm.paper, c->physicalForm.paper);
  // The made-up pointer is taken out before the new context is used or disabled, as nothing real
  // lies behind it.
  n->fonts.carry = DeviceFontCarry{};
  EXPECT_EQ(n->entryFlags & PDEV_RESET_IN_DOC, PDEV_RESET_IN_DOC);
  EXPECT_EQ(n->entryFlags & PDEV_DOC_STARTED, PDEV_DOC_STARTED);
  EXPECT_EQ(c->output, nullptr);
  EXPECT_EQ(n->settings[DMO_CARRIED_TEXT + DMO_CARRIED_TEXT_BYTES - 1], 0);
  // The old context is torn down completely before the new one gets a surface, so the steps that
  // follow cannot lean on it.
  EngUnlockSurface(so);
  fn_.disableSurface(pdev);
  disable(pdev);

  HSURF nextSurface = fn_.enableSurface(next);
  ASSERT_NE(nextSurface, nullptr);
  SURFOBJ* ns = surfaceOf(nextSurface);
  // The document is started again on the new context although its started flag already came over
  // with the reset.
  EXPECT_TRUE(fn_.startDoc(ns, const_cast<LPWSTR>(u"Doc"), 7));
  EXPECT_TRUE(fn_.startPage(ns));
  // Starting the first page after the reset is what clears the reset flag.
  EXPECT_EQ(n->entryFlags & PDEV_RESET_IN_DOC, 0u);
  EXPECT_TRUE(fn_.sendPage(ns));
  // An abort still reports success and clears the document flags.
  EXPECT_TRUE(fn_.endDoc(ns, ED_ABORTDOC));
  EXPECT_EQ(n->entryFlags & (PDEV_DOC_STARTED | PDEV_PAGE_OPENED | PDEV_RESET_IN_DOC), 0u);
  EngUnlockSurface(ns);
  fn_.disableSurface(next);
  disable(next);
}

TEST_F(GfxPdevTest, ForeignAndMissingDevmodesGiveTheModelDefaults) {
  DHPDEV base = enable(nullptr);
  ASSERT_NE(base, nullptr);
  // The settings live inside the context, so they are copied out before it is disabled.
  std::vector<BYTE> defaults(ctx(base)->settings, ctx(base)->settings + PDEV_DEVMODE_BYTES);
  disable(base);
  WORD extra = 0;
  memcpy(&extra, defaults.data() + DMO_DRIVER_EXTRA, 2);
  EXPECT_EQ(extra, 1348);

  // The zeroed dmDriverExtra says that no private driver data follows, and orientation is the only
  // field marked as set.
  DEVMODEW foreign{};
  foreign.dmSpecVersion = 0x401;
  foreign.dmSize = sizeof foreign;
  foreign.dmFields = DM_ORIENTATION;
  foreign.dmOrientation = DMORIENT_LANDSCAPE;
  GDIINFO gdi{};
  DHPDEV pdev = enable(&foreign, &gdi);
  ASSERT_NE(pdev, nullptr);
  const PdevContext* c = ctx(pdev);
  SHORT orientation = 0;
  memcpy(&orientation, c->settings + DMO_ORIENTATION, 2);
  EXPECT_EQ(orientation, DMORIENT_LANDSCAPE);
  memcpy(&extra, c->settings + DMO_DRIVER_EXTRA, 2);
  // The private size is the model's again although the caller's devmode had none, while the
  // orientation above was taken from the caller.
  EXPECT_EQ(extra, 1348);
  EXPECT_EQ(c->logicalForm.landscape, 1u);
  EXPECT_GT(gdi.szlPhysSize.cx, gdi.szlPhysSize.cy);
  disable(pdev);
}

TEST_F(GfxPdevTest, OwnDevmodeWithoutResolutionTakesTheModelResolution) {
  DHPDEV base = enable(nullptr);
  ASSERT_NE(base, nullptr);
  std::vector<BYTE> own(ctx(base)->settings, ctx(base)->settings + PDEV_DEVMODE_BYTES);
  SHORT modelQuality = 0;
  memcpy(&modelQuality, own.data() + DMO_PRINT_QUALITY, 2);
  disable(base);
  // In a DEVMODE a negative print quality names a general level rather than dots per inch, so -3
  // cannot serve as a resolution.
  const SHORT bad = -3;
  memcpy(own.data() + DMO_PRINT_QUALITY, &bad, 2);
  DHPDEV pdev = enable(reinterpret_cast<DEVMODEW*>(own.data()));
  ASSERT_NE(pdev, nullptr);
  SHORT quality = 0;
  memcpy(&quality, ctx(pdev)->settings + DMO_PRINT_QUALITY, 2);
  EXPECT_EQ(quality, modelQuality);
  disable(pdev);
}

TEST_F(GfxPdevTest, EscapeStateIsSetUpWithTheDeviceInformation) {
  DHPDEV pdev = enable(nullptr);
  ASSERT_NE(pdev, nullptr);
  // This refers to memory inside the context, so the context is disabled only after the last
  // check.
  const EscapeState& s = ctx(pdev)->escape;
  EXPECT_EQ(s.enabled, 0u);
  // The flag is set for colour kind 2 only; the sample model's kind is 18.
  EXPECT_EQ(s.colourDevice, 0u);
  EXPECT_GE(s.settingsVersion, 0x3000000u);
  EXPECT_LE(s.settingsVersion, 0x3010000u);
  for (SHORT v : {s.pagesPerSheetOverride, s.orderOverride, s.override294, s.override321, s.override296,
                  s.duplexOverride}) {
    EXPECT_EQ(v, -1);
  }
  // The comparison holds only for an unsigned field; a signed 16-bit one would read as -1.
  EXPECT_EQ(s.colourMode, 0xFFFF);
  EXPECT_EQ(s.colourModeActive, 0u);
  EXPECT_EQ(s.overridesApplied, 0u);
  disable(pdev);
}
