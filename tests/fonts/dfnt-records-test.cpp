// Device-font records of a test model: which fonts are offered, every
// IFIMETRICS field worked out from the fixture's bytes, widths, kerning
// pairs, the glyph sets and the font queries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/ddd.h"
#include "common/module.h"
#include "dfnt.h"
#include "gfx-bodies.h"
#include "machine-fixture.h"
#include "platform/gdi-builders.h"

namespace {

// Builds the device-font tables from a model file and checks records, metrics and query answers
// against numbers worked out by hand. SetUp clears and restarts the module state; a font test then
// calls open, which makes the device context, and dfnt_BuildTables, which fills its font list. The
// tests reach that context through context_, and TearDown takes it apart again. Queries name a
// font by a face number that starts at 1, so face n answers from records[n - 1]. The vector-length
// test at the end uses none of this.
class DeviceFontTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Shutting down and resetting before mod_InitPaths keeps state left by an earlier test out of
    // this one.
    mod_Shutdown();
    mod_ResetForTests();
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(dfnt_Start());
  }
  void TearDown() override {
    // A test that never reached open has no context, and only the module itself is stopped.
    if (context_) {
      // The order matters: the tables are freed while the heap and the open files still exist, and
      // the DddFile objects are deleted only after ddd_CloseFiles has used them.
      dfnt_FreeTables(context_);
      ddd_CloseFiles(context_->mainFile, context_->linkedFile);
      HeapDestroy(context_->heap);
      delete context_->mainFile;
      delete context_->linkedFile;
      // The tag is wiped so that the block no longer starts out as a valid context when it is
      // freed. It came from calloc, hence std::free and not delete.
      context_->tag = 0;
      std::free(context_);
    }
    dfnt_Stop();
    mod_Shutdown();
    mod_ResetForTests();
    MachineTest::TearDown();
  }

  // A device context on the test model (only what the font code reads).
  void open(const char* model) {
    // The error_code overloads do not throw. A failed copy shows up below, when ddd_OpenFile does
    // not return DDD_OK.
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/drv"), ec);
    std::filesystem::copy_file(test_ProgramFolder() + "/fontmodels/" + model, rootPath(std::string("c/drv/") + model),
                               ec);
    // calloc leaves every field that is not set here at zero or null.
    context_ = static_cast<PdevContext*>(std::calloc(1, sizeof(PdevContext)));
    context_->tag = context_->tailTag = PDEV_TAG;
    context_->heap = HeapCreate(0, 0, 0);
    context_->mainFile = new DddFile{};
    context_->linkedFile = new DddFile{};
    // The host file rootPath("c/drv/...") is c:\drv\... to the code under test.
    std::u16string path = u"c:\\drv\\" + test_W(model);
    ASSERT_EQ(ddd_OpenFile(path.c_str(), context_->mainFile, context_->linkedFile), DDD_OK);
    // This 600 comes back in the tests as both parts of ptlAspect and in the external leading,
    // MulDiv(4, 600, 72).
    pdev_SetDmShort(context_, offsetof(DEVMODEW, dmYResolution), 600);
  }
  DHPDEV pdev() { return reinterpret_cast<DHPDEV>(context_); }
  DeviceFontList* list() { return dfnt_GetList(context_); }
  // The offset counts bytes from the start of the structure, so it is added to a BYTE pointer
  // before the cast. The text is read up to its terminating zero.
  static std::u16string name(const IFIMETRICS* ifi, PTRDIFF at) {
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + at);
  }

  PdevContext* context_ = nullptr;
};

TEST_F(DeviceFontTest, OffersFontsThatNoInstalledFamilyRepeats) {
  open("FONTS.DDD");
  ASSERT_TRUE(dfnt_BuildTables(context_));
  ASSERT_NE(list(), nullptr);
  // Seven names are read but five fonts are offered. The rejected ones keep their places at
  // names[4] and names[5], so an index into names matches records only up to 3.
  EXPECT_EQ(list()->nameCount, 7u);
  ASSERT_EQ(list()->count, 5u);
  EXPECT_EQ(context_->fonts.count, 5u);
  // Delta Bold repeats the family of Delta Regular; "Arial" is installed.
  const char16_t* offered[] = {u"Alpha Sans", u"Beta Mono", u"Gamma Kaku", u"Delta Regular",
                               u"A Very Long Device Font Name Of "};
  for (DWORD i = 0; i < 5; ++i) {
    const IFIMETRICS* ifi = dfnt_Metrics(list()->records[i]);
    EXPECT_EQ(name(ifi, ifi->dpwszFaceName), offered[i]) << i;
  }
  EXPECT_EQ(std::u16string(list()->names[4].faceName), u"Delta Bold");
  EXPECT_EQ(std::u16string(list()->names[5].faceName), u"Arial Device");
  EXPECT_EQ(list()->names[1].charSet, 129);
  EXPECT_EQ(list()->names[1].underline, 1);
  EXPECT_EQ(list()->names[1].weight, 400);
  EXPECT_EQ(list()->names[0].pitchAndFamily, 0x22);

  // The start value 99 shows that the failing call itself writes 0 to id.
  ULONG_PTR id = 99;
  SetLastError(0);
  EXPECT_EQ(dfnt_QueryFont(pdev(), 0, 0, &id), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(id, 0u);
  // With five fonts the valid faces are 1 to 5; 0 and 6 are the nearest numbers outside.
  EXPECT_EQ(dfnt_QueryFont(pdev(), 0, 6, &id), nullptr);
  EXPECT_EQ(dfnt_QueryFont(pdev(), 0, 1, &id), dfnt_Metrics(list()->records[0]));
}

TEST_F(DeviceFontTest, ProportionalFontRecord) {
  open("FONTS.DDD");
  ASSERT_TRUE(dfnt_BuildTables(context_));
  DeviceFontRecord* r = list()->records[0];
  EXPECT_EQ(r->version, 0x10000u);
  EXPECT_EQ(r->identifier, 0x1A2Bu);
  EXPECT_EQ(r->kerningCount, 2u);
  EXPECT_EQ(r->metricsSize, 406u);
  EXPECT_EQ(r->cursorValid, 1u);
  // The metrics copy is the last part of the record, so its position plus its size gives the
  // total.
  EXPECT_EQ(r->totalSize, r->metricsCopyPosition + 406u);
  // The high word 0x02BC is 700, the number that fwdCapHeight shows below.
  EXPECT_EQ(r->metricsValues[3], 0x02BC0000);

  // Widths: the table's entries, 0 for one with bit 15, and the default
  // character's width (code 0x3F) everywhere else.
  EXPECT_EQ(r->widths[0x20], 432);
  EXPECT_EQ(r->widths[0x41], 465);
  EXPECT_EQ(r->widths[0x7D], 525);
  EXPECT_EQ(r->widths[0x7E], 0);
  EXPECT_EQ(r->widths[0x00], 463);
  EXPECT_EQ(r->widths[0xFF], 463);

  const IFIMETRICS* ifi = dfnt_Metrics(r);
  // Both names take two bytes a character plus a terminator, rounded up to a multiple of 4: (10 +
  // 1) * 2 = 22 becomes 24, and (5 + 1) * 2 = 12 stays.
  EXPECT_EQ(ifi->cjThis, 292u);  // 256 + "Alpha Sans" 24 + "Alpha" 12
  EXPECT_EQ(ifi->dpwszFaceName, 184);
  EXPECT_EQ(ifi->dpwszFamilyName, 208);
  // 208 + 5 * 2 = 218 is the terminating zero of "Alpha". The style and unique names point at it
  // and so read as empty without storage of their own.
  EXPECT_EQ(ifi->dpwszStyleName, 218);
  EXPECT_EQ(ifi->dpwszUniqueName, 218);
  // The simulation block follows the names at 208 + 12 and fills the rest: 220 + 12 + 3 * 20 =
  // 292, which is cjThis.
  EXPECT_EQ(ifi->dpFontSim, 220);
  EXPECT_EQ(name(ifi, ifi->dpwszFamilyName), u"Alpha");
  EXPECT_EQ(name(ifi, ifi->dpwszStyleName), u"");
  EXPECT_EQ(ifi->flInfo, 0x82010u);
  EXPECT_EQ(ifi->jWinCharSet, 0);
  EXPECT_EQ(ifi->jWinPitchAndFamily, 0x22);
  EXPECT_EQ(ifi->usWinWeight, 400);
  EXPECT_EQ(ifi->fsSelection, 0);
  EXPECT_EQ(ifi->fsType, 2);
  EXPECT_EQ(ifi->fwdUnitsPerEm, 1000);
  EXPECT_EQ(ifi->fwdLowestPPEm, 6);
  EXPECT_EQ(ifi->fwdWinAscender, 800);
  EXPECT_EQ(ifi->fwdMacAscender, 800);
  EXPECT_EQ(ifi->fwdTypoAscender, 800);
  // The Win descender is a positive distance, while the Mac and Typo ones are signed and lie below
  // the baseline.
  EXPECT_EQ(ifi->fwdWinDescender, 1200);
  EXPECT_EQ(ifi->fwdMacDescender, -1200);
  EXPECT_EQ(ifi->fwdTypoDescender, -1200);
  EXPECT_EQ(ifi->fwdMacLineGap, 100);
  EXPECT_EQ(ifi->fwdTypoLineGap, 100);
  // The divisor 95 is the number of codes from 0x20 to 0x7E, and adding 47 rounds to the nearest
  // unit.
  EXPECT_EQ(ifi->fwdAveCharWidth, 473);  // (44979 + 47) / 95
  EXPECT_EQ(ifi->fwdMaxCharInc, 900);
  EXPECT_EQ(ifi->fwdCapHeight, 700);
  EXPECT_EQ(ifi->fwdXHeight, 450);
  EXPECT_EQ(ifi->fwdSubscriptYSize, 300);
  EXPECT_EQ(ifi->fwdSubscriptYOffset, 100);
  EXPECT_EQ(ifi->fwdSuperscriptYSize, 600);
  EXPECT_EQ(ifi->fwdSuperscriptYOffset, -50);
  EXPECT_EQ(ifi->fwdUnderscoreSize, 50);
  EXPECT_EQ(ifi->fwdUnderscorePosition, -25);
  EXPECT_EQ(ifi->fwdStrikeoutSize, 50);
  EXPECT_EQ(ifi->fwdStrikeoutPosition, 250);
  EXPECT_EQ(ifi->lItalicAngle, 0);
  EXPECT_EQ(ifi->ptlCaret.x, 0);
  EXPECT_EQ(ifi->ptlCaret.y, 1);
  EXPECT_EQ(ifi->chFirstChar, 0x20);
  EXPECT_EQ(ifi->chLastChar, 0x7E);
  EXPECT_EQ(ifi->chDefaultChar, 0x3F);
  EXPECT_EQ(ifi->chBreakChar, 0x20);
  EXPECT_EQ(ifi->wcDefaultChar, 0x3F);
  EXPECT_EQ(ifi->wcBreakChar, 0x20);
  EXPECT_EQ(ifi->wcFirstChar, 0);
  EXPECT_EQ(ifi->wcLastChar, 0x2122);
  EXPECT_EQ(ifi->ptlBaseline.x, 1);
  EXPECT_EQ(ifi->ptlBaseline.y, 0);
  EXPECT_EQ(ifi->ptlAspect.x, 600);
  EXPECT_EQ(ifi->ptlAspect.y, 600);
  // The box is put together from values checked above: the ascender, the largest increment and the
  // negative descender.
  EXPECT_EQ(ifi->rclFontBox.left, 0);
  EXPECT_EQ(ifi->rclFontBox.top, 800);
  EXPECT_EQ(ifi->rclFontBox.right, 900);
  EXPECT_EQ(ifi->rclFontBox.bottom, -1200);
  EXPECT_EQ(std::memcmp(ifi->achVendId, "Unkn", 4), 0);
  EXPECT_EQ(ifi->cKerningPairs, 2u);
  EXPECT_EQ(ifi->panose.bFamilyType, 1);
  EXPECT_EQ(ifi->panose.bSerifStyle, 1);
  EXPECT_EQ(ifi->panose.bWeight, 5);
  EXPECT_EQ(ifi->panose.bProportion, 0);

  const auto* sim = reinterpret_cast<const FONTSIM*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpFontSim);
  // These offsets count from the FONTSIM, not from the IFIMETRICS. Three 4-byte offsets take 12
  // bytes and each FONTDIFF 20, which gives 12, 32 and 52.
  EXPECT_EQ(sim->dpBold, 12);
  EXPECT_EQ(sim->dpItalic, 32);
  EXPECT_EQ(sim->dpBoldItalic, 52);
  auto diff = [sim](PTRDIFF at) { return reinterpret_cast<const FONTDIFF*>(reinterpret_cast<const BYTE*>(sim) + at); };
  EXPECT_EQ(diff(12)->usWinWeight, 700);
  EXPECT_EQ(diff(12)->fsSelection, 0x20);
  // Simulated bold is one unit wider than the regular font: 473 + 1 and 900 + 1.
  EXPECT_EQ(diff(12)->fwdAveCharWidth, 474);
  EXPECT_EQ(diff(12)->fwdMaxCharInc, 901);
  EXPECT_EQ(diff(32)->usWinWeight, 400);
  EXPECT_EQ(diff(32)->fsSelection, 0x1);
  // The italic caret leans 1 across for 3 up, where the upright one is 0 to 1.
  EXPECT_EQ(diff(32)->ptlCaret.x, 1);
  EXPECT_EQ(diff(32)->ptlCaret.y, 3);
  EXPECT_EQ(diff(52)->fsSelection, 0x21);
  EXPECT_EQ(diff(52)->usWinWeight, 700);

  ULONG_PTR id = 1;
  auto* pairs = static_cast<const FD_KERNINGPAIR*>(dfnt_QueryFontTree(pdev(), 0, 1, QFT_KERNPAIRS, &id));
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(pairs[0].wcFirst, u'A');
  EXPECT_EQ(pairs[0].wcSecond, u'V');
  EXPECT_EQ(pairs[0].fwdKern, -80);
  EXPECT_EQ(pairs[1].wcFirst, u'T');
  EXPECT_EQ(pairs[1].wcSecond, u'o');
  EXPECT_EQ(pairs[1].fwdKern, -60);
  // An all-zero entry ends the list and is not counted in cKerningPairs, so two pairs take three
  // entries.
  EXPECT_EQ(pairs[2].wcFirst, 0);
  EXPECT_EQ(pairs[2].fwdKern, 0);
  EXPECT_EQ(dfnt_QueryFontTree(pdev(), 0, 2, QFT_KERNPAIRS, &id), nullptr);  // Beta has none
}

TEST_F(DeviceFontTest, DoubleByteFixedPitchFontWithoutWidthTable) {
  open("FONTS.DDD");
  ASSERT_TRUE(dfnt_BuildTables(context_));
  DeviceFontRecord* r = list()->records[1];
  // Without a width table each of the sampled codes gets the same width.
  for (int code : {0, 0x41, 0xFF}) EXPECT_EQ(r->widths[code], 300) << code;  // 600 halved for set 129
  const IFIMETRICS* ifi = dfnt_Metrics(r);
  EXPECT_EQ(ifi->flInfo, 0x10482010u);
  EXPECT_EQ(ifi->jWinPitchAndFamily, 0x31);
  EXPECT_EQ(ifi->usWinWeight, 400);  // weight 0
  EXPECT_EQ(ifi->fsSelection, 0x2);
  EXPECT_EQ(ifi->fwdAveCharWidth, 300);
  // Only the average width is halved; the largest increment stays at the full 600.
  EXPECT_EQ(ifi->fwdMaxCharInc, 600);
  EXPECT_EQ(ifi->panose.bProportion, 9);
  EXPECT_EQ(r->identifier, 0xFFu);

  DeviceFontRecord* longName = list()->records[4];
  const IFIMETRICS* li = dfnt_Metrics(longName);
  EXPECT_EQ(name(li, li->dpwszFaceName).size(), 32u);
  // The name is cut to 32 characters, and (32 + 1) * 2 = 66 bytes round up to 68.
  EXPECT_EQ(li->cjThis, 256u + 68u + 12u);  // 32 characters count as 32
}

TEST_F(DeviceFontTest, GlyphSetsAndCursorWidths) {
  open("FONTS.DDD");
  ASSERT_TRUE(dfnt_BuildTables(context_));
  ULONG_PTR id = 0;
  auto* kaku = static_cast<FD_GLYPHSET*>(dfnt_QueryFontTree(pdev(), 0, 3, QFT_GLYPHSET, &id));
  ASSERT_NE(kaku, nullptr);
  EXPECT_NE(kaku, dfnt_DefaultGlyphSet());
  ASSERT_EQ(kaku->cRuns, 3u);
  // The runs are 0x20 to 0x7E, the single 0xA5, and 63 characters from 0xFF61 to 0xFF9F.
  EXPECT_EQ(kaku->cGlyphsSupported, 95u + 1u + 63u);
  EXPECT_EQ(kaku->awcrun[0].wcLow, 0x20);
  EXPECT_EQ(kaku->awcrun[0].cGlyphs, 95);
  EXPECT_EQ(kaku->awcrun[0].phg[0], 0x20u);
  EXPECT_EQ(kaku->awcrun[1].wcLow, 0xA5);
  EXPECT_EQ(kaku->awcrun[1].phg[0], 0x5Cu);
  EXPECT_EQ(kaku->awcrun[2].wcLow, 0xFF61);
  EXPECT_EQ(kaku->awcrun[2].phg[62], 0xDFu);
  // The runs share one handle array: the handles of run 1 start right after the 95 of run 0.
  EXPECT_EQ(kaku->awcrun[1].phg, kaku->awcrun[0].phg + 95);
  // Cached: the second query gives the same set.
  EXPECT_EQ(dfnt_QueryFontTree(pdev(), 0, 3, QFT_GLYPHSET, &id), kaku);
  // A font without a set of its own answers with the shared default set.
  EXPECT_EQ(dfnt_QueryFontTree(pdev(), 0, 1, QFT_GLYPHSET, &id), dfnt_DefaultGlyphSet());
  SetLastError(0);
  EXPECT_EQ(dfnt_QueryFontTree(pdev(), 0, 1, 4, &id), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  const IFIMETRICS* ifi = dfnt_Metrics(list()->records[2]);
  EXPECT_EQ(ifi->chBreakChar, ' ');
  // Byte 0xA5 and character 0xFF65 belong together here; the character 0xA5 is a different one,
  // with handle 0x5C.
  EXPECT_EQ(ifi->chDefaultChar, 0xA5);
  EXPECT_EQ(ifi->wcDefaultChar, 0xFF65);
  EXPECT_EQ(ifi->wcLastChar, 0xFFE5);
  FontMetricsCursor* cursor = &list()->records[2]->cursor;
  // Two-byte codes lie beyond the single-byte widths checked in the first record, so they are
  // looked up through the cursor.
  EXPECT_EQ(dfm_GetGlyphWidth(cursor, 0x8140), 1000);
  EXPECT_EQ(dfm_GetGlyphWidth(cursor, 0x8141), 900);
  EXPECT_EQ(dfm_GetGlyphWidth(cursor, 0x8202), 13);
}

TEST_F(DeviceFontTest, DamagedBlockLeavesNoDeviceFonts) {
  open("FONTBAD.DDD");
  EXPECT_FALSE(dfnt_BuildTables(context_));
  // A failed build must leave no list and a count of 0, so that even face 1 is refused below.
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(context_->fonts.count, 0u);
  ULONG_PTR id = 0;
  EXPECT_EQ(dfnt_QueryFont(pdev(), 0, 1, &id), nullptr);
}

TEST_F(DeviceFontTest, FontDataAndAdvanceWidths) {
  open("FONTS.DDD");
  ASSERT_TRUE(dfnt_BuildTables(context_));
  PlatFontSpec spec{};
  // With a scale of 1 an em unit is one pixel, so the 28.4 results are the font's numbers times
  // 16.
  spec.xform.eM11 = 1.0f;
  spec.xform.eM22 = 1.0f;
  FONTOBJ* font = plat_BuildFont(&spec);
  ASSERT_NE(font, nullptr);
  // Face 1 is records[0], the proportional font.
  font->iFace = 1;

  GLYPHDATA data{};
  EXPECT_EQ(dfnt_QueryFontData(pdev(), font, QFD_GLYPHANDBITMAP, 0x41, &data, nullptr, 0), 0);
  EXPECT_EQ(data.hg, 0x41u);
  EXPECT_EQ(data.fxD, 465 * 16);
  EXPECT_EQ(data.fxAB, 465 * 16);
  EXPECT_EQ(data.fxA, 0);
  EXPECT_EQ(data.fxInkTop, 800 * 16);
  EXPECT_EQ(data.fxInkBottom, 1200 * 16);
  EXPECT_EQ(data.ptqD.x.HighPart, 465 * 16);
  EXPECT_EQ(data.ptqD.y.HighPart, 0);

  FD_DEVICEMETRICS metrics{};
  EXPECT_EQ(dfnt_QueryFontData(pdev(), font, QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics), 124);
  EXPECT_FLOAT_EQ(metrics.pteBase.x, 1.0f);
  EXPECT_FLOAT_EQ(metrics.pteSide.y, -1.0f);
  EXPECT_EQ(metrics.lNonLinearIntLeading, 16000);  // (800 + 1200 - 1000) em units at 1000 px
  // MulDiv(4, 600, 72) is 33, and 33 - 1000 is held at 0.
  EXPECT_EQ(metrics.lNonLinearExtLeading, 0);      // MulDiv(4, 600, 72) - 1000 is negative
  EXPECT_EQ(metrics.cxMax, 900u * 16u);
  EXPECT_EQ(metrics.lD, 0);
  EXPECT_EQ(metrics.fxMaxAscender, 800 * 16);
  EXPECT_EQ(metrics.fxMaxDescender, 1200 * 16);
  EXPECT_EQ(metrics.ptlUnderline1.y, 25);
  // The y axis points down on the device, so the positions -25 and 250 change sign.
  EXPECT_EQ(metrics.ptlStrikeOut.y, -250);
  EXPECT_EQ(metrics.ptlULThickness.y, 50);
  EXPECT_EQ(dfnt_QueryFontData(pdev(), font, 2, 0, nullptr, nullptr, 0), -1);

  // One code with a table width, one whose entry has bit 15 set, and one outside the font.
  HGLYPH glyphs[] = {0x41, 0x7E, 0x8140};
  USHORT widths[3] = {};
  ASSERT_TRUE(dfnt_QueryAdvanceWidths(pdev(), font, 0, glyphs, widths, 3));
  EXPECT_EQ(widths[0], 465 * 16);
  EXPECT_EQ(widths[1], 0);
  EXPECT_EQ(widths[2], 473 * 16);  // not in the font: the average width
  EXPECT_TRUE(dfnt_QueryAdvanceWidths(pdev(), font, 1, glyphs, widths, 0));
  EXPECT_FALSE(dfnt_QueryAdvanceWidths(pdev(), font, 2, glyphs, widths, 3));
  plat_FreeFont(font);

  // Half the size: the widths are rounded in 28.4.
  spec.xform.eM11 = spec.xform.eM22 = 0.5f;
  font = plat_BuildFont(&spec);
  font->iFace = 1;
  ASSERT_TRUE(dfnt_QueryAdvanceWidths(pdev(), font, 0, glyphs, widths, 1));
  // 0.5 is 32768 in 16.16, and the shift by 12 leaves 3720 in 28.4, which is 232.5 pixels. The
  // rest rounds to whole pixels: 233 * 16 = 3728.
  EXPECT_EQ(widths[0], 3728);  // ((32768 * 465 >> 12) + 8) & ~15
  plat_FreeFont(font);

  // The return value 0 also occurs on success above, so only the last error tells this failure
  // apart.
  SetLastError(0);
  EXPECT_EQ(dfnt_QueryFontData(pdev(), nullptr, QFD_GLYPHANDBITMAP, 0, &data, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The result is the smallest integer whose square is not below x * x + y * y: for (1, 1) the sum 2
// lies between 1 and 4, giving 2. The last case has a sum of 2 to the power 33, which does not fit
// in 32 bits.
TEST(VectorLengthTest, SmallestCoveringInteger) {
  EXPECT_EQ(txt_VectorLength(3, 4), 5);
  EXPECT_EQ(txt_VectorLength(1, 1), 2);
  EXPECT_EQ(txt_VectorLength(0, -7), 7);
  EXPECT_EQ(txt_VectorLength(-9, 0), 9);
  EXPECT_EQ(txt_VectorLength(65536, 65536), 92682);
}

}  // namespace
