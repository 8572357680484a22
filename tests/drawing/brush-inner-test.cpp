// Brushes: the records realized for hatches and for patterns of every
// depth, and the commands a selection writes for each kind of brush.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw-fixture.h"
#include "drw.h"
#include "platform/gdi-builders.h"
#include "pws.h"

namespace {

// Writes each value as four bytes, lowest first, the way the record's DWORD fields lie in memory:
// 0x00FF00 becomes 00 FF 00 00.
std::string local_Le(std::initializer_list<DWORD> words) {
  std::string out;
  for (DWORD w : words)
    for (int i = 0; i < 4; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
  return out;
}

// Builds the string byte by byte, so zero bytes are kept where a plain C string would end.
std::string local_Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (unsigned b : bytes) out += static_cast<char>(b);
  return out;
}

// Asking for the realized brush makes the engine realize it if that has not happened yet. A failed
// realization gives a text that no expected record equals. The caller must not ask for more bytes
// than the record has.
std::string local_Record(BRUSHOBJ* brush, size_t size) {
  const BYTE* record = static_cast<const BYTE*>(BRUSHOBJ_pvGetRbrush(brush));
  if (!record) return "<none>";
  return std::string(reinterpret_cast<const char*>(record), size);
}

// A bitmap of the format with the given rows (each of rowBytes bytes).
SURFOBJ* local_Pattern(ULONG format, LONG width, const std::vector<std::string>& rows) {
  // The number of rows sets the height. Rows may be shorter than the bitmap's aligned row, and
  // only the given bytes are overwritten. A bitmap that could not be built is returned as null for
  // the caller to check.
  SURFOBJ* s = plat_BuildBitmap(format, width, static_cast<LONG>(rows.size()), PLAT_BITMAP_TOPDOWN, 0);
  for (size_t y = 0; s && y < rows.size(); ++y)
    std::memcpy(plat_BitmapRow(s, static_cast<LONG>(y)), rows[y].data(), rows[y].size());
  return s;
}

// The colour part shared by all brush commands: kind 4, then red, green and blue.
const std::string kRed = local_Bytes({4, 0xFF, 0, 0});
const std::string kWhite = local_Bytes({4, 0xFF, 0xFF, 0xFF});

class BrushTest : public DrawingTest {};

}  // namespace

// A hatch has no pixels, so its record is seven DWORDs and two palette entries: 28 + 8 = 36 bytes.
TEST_F(BrushTest, HatchRealizesStyleAndPaletteOnly) {
  BRUSHOBJ* brush = plat_BuildHatchBrush(HS_CROSS, plat_EngColor(255, 0, 0), plat_EngColor(0, 0, 255), &surface_);
  ASSERT_NE(brush, nullptr);
  // Width, height, format and flags are zero, then come two palette entries at offset 28 and the
  // hatch style. The background (blue, 0x0000FF) is stored before the foreground (red, 0xFF0000).
  EXPECT_EQ(draw_Hex(local_Record(brush, 36)), draw_Hex(local_Le({0, 0, 0, 0, 2, 28, HS_CROSS, 0x0000FF, 0xFF0000})));
  // Building the brush and reading its record together cost a single realization.
  EXPECT_EQ(plat_BrushRealizeCount(brush), 1u);
  plat_FreeBrush(brush);
}

// Pattern records have the same seven-DWORD header, then rows padded to four bytes, then the
// palette. Indexed formats keep their pixels and get a palette; deeper ones end up as 24-bit
// pixels with no palette.
TEST_F(BrushTest, PatternsRealizeRowsOfEveryDepth) {
  XLATEOBJ* table = nullptr;
  const ULONG entries[3] = {0x000000, 0x00FF00, 0x123456};
  table = plat_BuildXlate(PLAT_XLATE_TABLE, entries, 3);
  // Exchanges the first and third byte of a colour and offers no table, so entries and pixels have
  // to be translated one at a time.
  XLATEOBJ* swap = plat_BuildXlate(PLAT_XLATE_SWAP_RB, nullptr, 0);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(swap, nullptr);
  struct Case {
    const char* name;
    ULONG format;
    LONG width;
    std::vector<std::string> rows;
    XLATEOBJ* xlate;
    std::string record;
  };
  // The sixth header value is where the palette starts or would start. Ten 1-bit pixels take 2
  // bytes, padded to 4, so two rows end at 28 + 8 = 36; five 8-bit pixels are padded to 8, giving
  // 28 + 16 = 44. The 16-bit pixel 0x1234 is swapped to 0x341200 and stored as 00 12 34. The
  // 24-bit row is stored unchanged although the swap is passed.
  const Case cases[] = {
      {"1 bit",
       BMF_1BPP,
       10,
       {local_Bytes({0xA5, 0x80}), local_Bytes({0x5A, 0x40})},
       table,
       local_Le({10, 2, BMF_1BPP, BMF_TOPDOWN, 3, 36, HS_DDI_MAX}) + local_Bytes({0xA5, 0x80, 0, 0, 0x5A, 0x40, 0, 0}) +
           local_Le({0x000000, 0x00FF00, 0x123456})},
      // Without a table two entries come from the translation itself.
      {"1 bit swap",
       BMF_1BPP,
       3,
       {local_Bytes({0xE0}), local_Bytes({0x40})},
       swap,
       local_Le({3, 2, BMF_1BPP, BMF_TOPDOWN, 2, 36, HS_DDI_MAX}) + local_Bytes({0xE0, 0, 0, 0, 0x40, 0, 0, 0}) +
           local_Le({0, 0x010000})},
      {"4 bit",
       BMF_4BPP,
       3,
       {local_Bytes({0x01, 0x20}), local_Bytes({0x21, 0x00})},
       table,
       local_Le({3, 2, BMF_4BPP, BMF_TOPDOWN, 3, 36, HS_DDI_MAX}) + local_Bytes({0x01, 0x20, 0, 0, 0x21, 0, 0, 0}) +
           local_Le({0x000000, 0x00FF00, 0x123456})},
      {"8 bit",
       BMF_8BPP,
       5,
       {local_Bytes({0, 1, 2, 1, 0}), local_Bytes({2, 2, 2, 2, 2})},
       table,
       local_Le({5, 2, BMF_8BPP, BMF_TOPDOWN, 3, 44, HS_DDI_MAX}) +
           local_Bytes({0, 1, 2, 1, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0}) + local_Le({0x000000, 0x00FF00, 0x123456})},
      // 16- and 32-bit pixels go through the translation one by one.
      {"16 bit",
       BMF_16BPP,
       2,
       {local_Bytes({0x34, 0x12, 0x01, 0x00})},
       swap,
       local_Le({2, 1, BMF_24BPP, BMF_TOPDOWN, 0, 36, HS_DDI_MAX}) +
           local_Bytes({0x00, 0x12, 0x34, 0x00, 0x00, 0x01, 0, 0})},
      {"24 bit",
       BMF_24BPP,
       2,
       {local_Bytes({1, 2, 3, 4, 5, 6})},
       swap,
       local_Le({2, 1, BMF_24BPP, BMF_TOPDOWN, 0, 36, HS_DDI_MAX}) + local_Bytes({1, 2, 3, 4, 5, 6, 0, 0})},
      {"32 bit",
       BMF_32BPP,
       1,
       {local_Bytes({1, 2, 3, 4})},
       swap,
       local_Le({1, 1, BMF_24BPP, BMF_TOPDOWN, 0, 32, HS_DDI_MAX}) + local_Bytes({3, 2, 1, 0})},
  };
  for (const Case& c : cases) {
    SURFOBJ* pattern = local_Pattern(c.format, c.width, c.rows);
    ASSERT_NE(pattern, nullptr) << c.name;
    BRUSHOBJ* brush = plat_BuildPatternBrush(pattern, c.xlate, nullptr, &surface_);
    ASSERT_NE(brush, nullptr) << c.name;
    // The expected record sets how many bytes are compared, so padding and palette are covered as
    // well as the header.
    EXPECT_EQ(draw_Hex(local_Record(brush, c.record.size())), draw_Hex(c.record)) << c.name;
    // The brush was built from the pattern and goes first; the translations serve several cases
    // and are freed after the loop.
    plat_FreeBrush(brush);
    plat_FreeBitmap(pattern);
  }
  // A compressed pattern cannot be realized; the brush has no record.
  SURFOBJ* packed = plat_BuildCompressedBitmap(BMF_8RLE, 4, 4, "\0\0", 2);
  BRUSHOBJ* brush = plat_BuildPatternBrush(packed, table, nullptr, &surface_);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), nullptr);
  // Selecting a brush without a record reports 0, where a successful selection returns 1.
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, brush, nullptr), 0);
  plat_FreeBrush(brush);
  plat_FreeBitmap(packed);
  plat_FreeXlate(swap);
  plat_FreeXlate(table);
}

TEST_F(BrushTest, RealizeChecksItsArguments) {
  BRUSHOBJ* brush = plat_BuildSolidBrush(0);
  SURFOBJ* pattern = plat_BuildBitmap(BMF_1BPP, 8, 8, PLAT_BITMAP_TOPDOWN, 0);
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_IDENTITY, nullptr, 0);
  SetLastError(0);
  // The other arguments are valid, so the missing translation alone must cause the refusal, even
  // for a hatch style.
  EXPECT_FALSE(ddi_RealizeBrush(brush, &surface_, pattern, nullptr, nullptr, HS_CROSS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A copy of the surface loses its device handle, which leaves the fixture's own surface usable.
  SURFOBJ foreign = surface_;
  foreign.dhpdev = nullptr;
  SetLastError(0);
  // The translation is supplied this time, so only the missing device handle is left to refuse.
  EXPECT_FALSE(ddi_RealizeBrush(brush, &foreign, pattern, nullptr, xlate, HS_CROSS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  plat_FreeXlate(xlate);
  plat_FreeBitmap(pattern);
  plat_FreeBrush(brush);
}

// Checks the command for each brush kind: AN for hatches, AO for two-colour masks, AP for raster
// patterns and AM for solid colours, with the ROP (AL) in front when a ROP4 is given.
TEST_F(BrushTest, SelectionWritesEachKindOfBrush) {
  const ULONG red = plat_EngColor(255, 0, 0);
  const ULONG white = plat_EngColor(255, 255, 255);
  const ULONG monoEntries[2] = {red, white};
  XLATEOBJ* mono = plat_BuildXlate(PLAT_XLATE_TABLE, monoEntries, 2);
  const ULONG rgbEntries[2] = {plat_EngColor(1, 2, 3), plat_EngColor(0x40, 0x50, 0x60)};
  XLATEOBJ* indexed = plat_BuildXlate(PLAT_XLATE_TABLE, rgbEntries, 2);
  // Ten pixels need two bytes a row. The command carries these bytes without the bitmap's row
  // padding.
  SURFOBJ* monoPattern = local_Pattern(BMF_1BPP, 10, {local_Bytes({0xF0, 0xC0}), local_Bytes({0x0F, 0x00})});
  SURFOBJ* bytePattern = local_Pattern(BMF_8BPP, 3, {local_Bytes({0, 1, 0}), local_Bytes({1, 1, 0})});
  BRUSHOBJ* hatch = plat_BuildHatchBrush(HS_DIAGCROSS, red, white, &surface_);
  BRUSHOBJ* mask = plat_BuildPatternBrush(monoPattern, mono, nullptr, &surface_);
  BRUSHOBJ* raster = plat_BuildPatternBrush(bytePattern, indexed, nullptr, &surface_);
  BRUSHOBJ* solid = plat_BuildSolidBrush(red);
  const POINTL origin{5, 7};
  const std::string at = draw_U16(5) + draw_U16(7);
  struct Case {
    const char* name;
    BRUSHOBJ* brush;
    BYTE target;
    DWORD rop4;
    std::string bytes;
  };
  // Target 1 is the pen and 2 the fill. 0xF0F0 and 0x5F5F have two equal bytes and mark the
  // background opaque (1); 0xAAF0 keeps the destination behind the hatch and marks it transparent
  // (2). The mask sends palette entry 0 before its bits and entry 1 at the end. For the raster,
  // the width 3 is rounded up to 4, so the count is 3 × 4 × 2 = 24: 18 pixel bytes with no gap
  // between rows, then 6 zeros.
  const Case cases[] = {
      // The opaque background travels at the end of the hatch command.
      {"hatch opaque", hatch, DRW_TARGET_FILL, 0xF0F0,
       "AL" + draw_B(1) + draw_U32(13) + "AN" + at + draw_B(2) + kRed + draw_B(7) + draw_B(1) + kWhite},
      {"hatch transparent", hatch, DRW_TARGET_PEN, 0xAAF0,
       "AL" + draw_B(1) + draw_U32(13) + "AN" + at + draw_B(1) + kRed + draw_B(7) + draw_B(2) + kWhite},
      {"mask pattern", mask, DRW_TARGET_FILL, 0x5F5F,
       "AL" + draw_B(1) + draw_U32(8) + "AO" + at + draw_B(2) + kRed + draw_B(1) + draw_U16(10) + draw_U16(2) +
           local_Bytes({0xF0, 0xC0, 0x0F, 0x00}) + draw_B(1) + kWhite},
      // Pixels stay blue, green, red; 24 / 8 × 4 × 2 bytes with a zero tail.
      {"raster pattern", raster, DRW_TARGET_FILL, 0xF0F0,
       "AL" + draw_B(1) + draw_U32(13) + "AP" + at + draw_B(2) + draw_B(4) + draw_B(8) + draw_U16(3) + draw_U16(2) +
           draw_B(1) + draw_U32(24) + local_Bytes({3,    2,    1,    0x60, 0x50, 0x40, 3, 2, 1, 0x60, 0x50, 0x40,
                                                   0x60, 0x50, 0x40, 3,    2,    1,    0, 0, 0, 0,    0,    0})},
      {"solid", solid, DRW_TARGET_PEN, 0xF0F0, "AL" + draw_B(1) + draw_U32(13) + "AM" + draw_B(1) + kRed},
  };
  for (const Case& c : cases) {
    // Without the reset, an attribute equal to the previous case's could be missing from the
    // output.
    ASSERT_EQ(pws_ResetCache(context_->writer), 0);
    taken();
    // The selection takes the ROP4 by pointer, and null there means that no ROP is sent.
    const ROP4 rop4 = c.rop4;
    EXPECT_EQ(drw_SelectBrush(context_, c.target, &origin, c.brush, &rop4), 1) << c.name;
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(c.bytes)) << c.name;
  }
  // Without a ROP4 and an origin: no ROP, origin 0, 0.
  ASSERT_EQ(pws_ResetCache(context_->writer), 0);
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, hatch, nullptr), 1);
  // The 32-bit zero stands for the two 16-bit origin values. The background counts as opaque when
  // no ROP4 is given.
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("AN" + draw_U32(0) + draw_B(2) + kRed + draw_B(7) + draw_B(1) + kWhite));
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, nullptr, nullptr), 0);
  // Brushes are freed before the patterns and translations they were built from.
  plat_FreeBrush(solid);
  plat_FreeBrush(raster);
  plat_FreeBrush(mask);
  plat_FreeBrush(hatch);
  plat_FreeBitmap(bytePattern);
  plat_FreeBitmap(monoPattern);
  plat_FreeXlate(indexed);
  plat_FreeXlate(mono);
}

// Covers two settings that change a brush's colour on its way out: the gray conversion and the
// screen that replaces the brush while a watermark is drawn.
TEST_F(BrushTest, GrayResultsAndTheWatermarkScreen) {
  // Gray colours of graphics converted to one gray byte (kind 3).
  ASSERT_TRUE(set(454, 3));
  BRUSHOBJ* gray = plat_BuildSolidBrush(plat_EngColor(0x80, 0x80, 0x80));
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, gray, nullptr), 1);
  // The gray byte is inverted: 0xFF - 0x80 = 0x7F. Kind 3 with one byte takes the place of kind 4
  // with three.
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("AM" + draw_B(2) + draw_B(3) + draw_B(0x7F)));
  // A gray raster pattern: one byte a pixel, a third of the byte count.
  const ULONG grays[2] = {plat_EngColor(0x80, 0x80, 0x80), plat_EngColor(0x40, 0x40, 0x40)};
  XLATEOBJ* table = plat_BuildXlate(PLAT_XLATE_TABLE, grays, 2);
  SURFOBJ* pattern = local_Pattern(BMF_8BPP, 2, {local_Bytes({0, 1})});
  BRUSHOBJ* raster = plat_BuildPatternBrush(pattern, table, nullptr, &surface_);
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, raster, nullptr), 1);
  // Both pixels are inverted, 0x80 to 0x7F and 0x40 to 0xBF. The width 2 is rounded up to 4 at one
  // byte a pixel, so the count is 4 with two zeros at the end.
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("AP" + draw_U32(0) + draw_B(2) + draw_B(3) + draw_B(8) + draw_U16(2) +
                                        draw_U16(1) + draw_B(1) + draw_U32(4) + local_Bytes({0x7F, 0xBF, 0, 0})));
  plat_FreeBrush(raster);
  plat_FreeBitmap(pattern);
  plat_FreeXlate(table);
  // The watermark screen: setting 301 is a COLORREF, red in bits 0-7.
  ASSERT_TRUE(set(301, 0x000000FF));
  // These fields are set directly on the context, so the screen can be tested without a job that
  // has a watermark.
  context_->job.watermarkClipped = 1;
  context_->job.watermarkMode = 1;
  context_->pageState.watermarkDrawing = 1;
  // In engine order 0x0000FF is blue, while the same number in setting 301 is red. Red in the
  // output therefore shows that the screen takes the setting's colour and not the brush's.
  BRUSHOBJ* blue = plat_BuildSolidBrush(plat_EngColor(0, 0, 255));
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_BOTH, nullptr, blue, nullptr), 1);
  // Target 3 is pen and fill together. The brush becomes an 8 by 8 mask of one byte a row, red on
  // a transparent (2) background.
  EXPECT_EQ(draw_Hex(taken()),
            draw_Hex("AO" + draw_U32(0) + draw_B(3) + kRed + draw_B(1) + draw_U16(8) + draw_U16(8) +
                     local_Bytes({0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE}) + draw_B(2) + kRed));
  // With drawing mode 0 the brush keeps its own colour.
  context_->job.watermarkMode = 0;
  // Gray conversion is switched off again, so the next selection tests the drawing mode alone.
  ASSERT_TRUE(set(454, 0));
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_PEN, nullptr, blue, nullptr), 1);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("AM" + draw_B(1) + local_Bytes({4, 0, 0, 0xFF})));
  // The flag lives in the shared page state and would affect later selections in this fixture.
  context_->pageState.watermarkDrawing = 0;
  plat_FreeBrush(blue);
  plat_FreeBrush(gray);
}

// Two limits of a selection: a pattern that is too wide is refused, and a pixel index beyond the
// palette is replaced instead of read out of bounds.
TEST_F(BrushTest, OversizePatternsFailAndStrayIndicesReadTheFirstEntry) {
  const ULONG entries[2] = {plat_EngColor(9, 8, 7), plat_EngColor(1, 2, 3)};
  XLATEOBJ* table = plat_BuildXlate(PLAT_XLATE_TABLE, entries, 2);
  SURFOBJ* wide = plat_BuildBitmap(BMF_1BPP, 32768, 1, PLAT_BITMAP_TOPDOWN, 0);
  BRUSHOBJ* wideBrush = plat_BuildPatternBrush(wide, table, nullptr, &surface_);
  // The wide pattern is realized without trouble; it is the selection below that turns it down.
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(wideBrush), nullptr);
  taken();
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, wideBrush, nullptr), 0);
  // Index 5 of a two-entry palette reads entry 0.
  SURFOBJ* stray = local_Pattern(BMF_8BPP, 2, {local_Bytes({5, 1})});
  BRUSHOBJ* strayBrush = plat_BuildPatternBrush(stray, table, nullptr, &surface_);
  // Drops whatever the refused selection may have left, so the comparison sees only the next
  // command.
  taken();
  EXPECT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, strayBrush, nullptr), 1);
  // The stray index gives entry 0 as blue, green, red (7, 8, 9), and index 1 gives 3, 2, 1. Width
  // 2 rounds up to 4, so 3 × 4 × 1 = 12 bytes with six zeros at the end.
  EXPECT_EQ(draw_Hex(taken()),
            draw_Hex("AP" + draw_U32(0) + draw_B(2) + draw_B(4) + draw_B(8) + draw_U16(2) + draw_U16(1) + draw_B(1) +
                     draw_U32(12) + local_Bytes({7, 8, 9, 3, 2, 1, 0, 0, 0, 0, 0, 0})));
  plat_FreeBrush(strayBrush);
  plat_FreeBitmap(stray);
  plat_FreeBrush(wideBrush);
  plat_FreeBitmap(wide);
  plat_FreeXlate(table);
}
