// Fonts, strings and the canned glyph table.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi-test-support.h"

namespace {

class TextTest : public EngineTest {
 protected:
  // The caller must hand the font back to plat_FreeFont. The id 42 reappears in the engine log as
  // font{uniq=42}.
  FONTOBJ* MakeFont() {
    PlatFontSpec spec{};
    spec.iUniq = 42;
    spec.flFontType = FO_TYPE_TRUETYPE | FO_SIM_BOLD;
    spec.xform = XFORML{0.25f, 0, 0, 0.25f, 0, 0};
    spec.familyName = reinterpret_cast<LPCWSTR>(u"Arial");
    spec.faceName = reinterpret_cast<LPCWSTR>(u"Arial Bold");
    spec.charSet = 0;
    spec.unitsPerEm = 2048;
    return plat_BuildFont(&spec);
  }
};

// The documented shapes: w = 4 + (g & 3), t = 6 + ((g >> 2) & 3).
struct GlyphCase {
  HGLYPH hg;
  LONG w, t;
  // One byte per row, leftmost pixel in the high bit, which suffices because w never exceeds 4 + 3
  // = 7. The rows draw a box outline: for w = 5 the first and last rows are 0xF8 (11111000) and
  // the ones between are 0x88 (10001000).
  std::vector<BYTE> rows;
};

// 0x6F has low bits 11 and next bits 11, giving w = 7 and t = 9. 0x105 has 01 and 01, giving 5 and
// 7, and covers an index that does not fit one byte.
const GlyphCase kGlyphs[] = {
    {0x00, 4, 6, {0xF0, 0x90, 0x90, 0x90, 0x90, 0xF0}},
    {0x48, 4, 8, {0xF0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xF0}},
    {0x6F, 7, 9, {0xFE, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0xFE}},
    {0x105, 5, 7, {0xF8, 0x88, 0x88, 0x88, 0x88, 0x88, 0xF8}},
};

TEST_F(TextTest, GlyphBitsFollowTheDocumentedTable) {
  FONTOBJ* font = MakeFont();
  for (const GlyphCase& c : kGlyphs) {
    HGLYPH hg = c.hg;
    GLYPHDATA* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)), 1u);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->hg, c.hg);
    // Metrics are 28.4 fixed point, 16 units to a pixel, and the advance is one pixel wider than
    // the ink: w = 7 gives 16 * 8 = 128.
    EXPECT_EQ(data->fxD, 16 * (c.w + 1));
    EXPECT_EQ(data->fxAB, 16 * (c.w + 1));
    EXPECT_EQ(data->fxA, 0);
    EXPECT_EQ(data->fxInkTop, 16 * c.t);
    EXPECT_EQ(data->fxInkBottom, 0);
    EXPECT_EQ(data->rclInk.top, -c.t);
    EXPECT_EQ(data->rclInk.right, c.w);
    EXPECT_EQ(data->ptqD.x.HighPart, 16 * (c.w + 1));
    const GLYPHBITS* bits = data->gdf.pgb;
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->ptlOrigin.x, 0);
    EXPECT_EQ(bits->ptlOrigin.y, -c.t);
    EXPECT_EQ(bits->sizlBitmap.cx, c.w);
    EXPECT_EQ(bits->sizlBitmap.cy, c.t);
    EXPECT_EQ(std::vector<BYTE>(bits->aj, bits->aj + c.t), c.rows) << std::hex << c.hg;
  }
  // The last log line belongs to the last pass of the loop, hence 0x105. Another logged call
  // before this check would break it.
  EXPECT_EQ(LastEngineLine(), "FONTOBJ_cGetGlyphs(font{uniq=42}, mode=1, count=1, hg=0x105) = 1");
  plat_FreeFont(font);
}

TEST_F(TextTest, GlyphOutlineFollowsTheDocumentedTable) {
  FONTOBJ* font = MakeFont();
  for (const GlyphCase& c : kGlyphs) {
    HGLYPH hg = c.hg;
    GLYPHDATA* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&data)), 1u);
    PATHOBJ* po = data->gdf.ppo;
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(po->fl, static_cast<FLONG>(PO_BEZIERS));
    EXPECT_EQ(po->cCurves, 3u);
    const FIX W = 16 * c.w, T = 16 * c.t;
    // The second record holds Bezier control points and continues from the last point of the
    // first. For glyph 0, W = 64 and T = 96, so the corners are (0,0), (64,0), (64,-96) and the
    // curve is pulled by (48,-112) and (16,-112) towards its end at (0,-96).
    const std::vector<std::pair<FLONG, std::vector<POINTFIX>>> expected = {
        {PD_BEGINSUBPATH, {{0, 0}, {W, 0}, {W, -T}}},
        {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{W - 16, -T - 16}, {16, -T - 16}, {0, -T}}}};
    PATHOBJ_vEnumStart(po);
    for (size_t i = 0; i < expected.size(); ++i) {
      PATHDATA record{};
      // The last record is delivered together with FALSE, so the return value says whether more
      // follows, not whether this record is valid.
      EXPECT_EQ(PATHOBJ_bEnum(po, &record), i + 1 < expected.size() ? TRUE : FALSE);
      EXPECT_EQ(record.flags, expected[i].first);
      ASSERT_EQ(record.count, expected[i].second.size());
      for (ULONG k = 0; k < record.count; ++k) {
        EXPECT_EQ(record.pptfx[k].x, expected[i].second[k].x) << std::hex << c.hg << " " << i << "/" << k;
        EXPECT_EQ(record.pptfx[k].y, expected[i].second[k].y) << std::hex << c.hg << " " << i << "/" << k;
      }
    }
    RECTFX bounds;
    PATHOBJ_vGetBounds(po, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    // Bounds take in the control points, which lie one pixel above T, not just the curve itself.
    EXPECT_EQ(bounds.yTop, -T - 16);
    EXPECT_EQ(bounds.xRight, W);
    EXPECT_EQ(bounds.yBottom, 0);
  }
  HGLYPH hg = 1;
  // A non-null start value proves that a refused call writes null into the result.
  PVOID data = reinterpret_cast<PVOID>(1);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_HGLYPHS, 1, &hg, &data), 0u);
  EXPECT_EQ(data, nullptr);
  HGLYPH two[2] = {1, 2};
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 2, two, &data), 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(nullptr, FO_PATHOBJ, 1, &hg, &data), 0u);
  plat_FreeFont(font);
}

TEST_F(TextTest, FontCarriesItsMetricsAndTransform) {
  FONTOBJ* font = MakeFont();
  EXPECT_EQ(font->iUniq, 42u);
  EXPECT_EQ(font->flFontType, static_cast<FLONG>(FO_TYPE_TRUETYPE | FO_SIM_BOLD));
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  EXPECT_EQ(ifi->dpwszFamilyName, 184);
  const auto* base = reinterpret_cast<const BYTE*>(ifi);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(base + ifi->dpwszFamilyName)), u"Arial");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(base + ifi->dpwszFaceName)), u"Arial Bold");
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  // "Arial Bold" needs 11 UTF-16 units with its terminator, that is 22 bytes, and all of them must
  // lie inside the cjThis bytes of the block.
  EXPECT_GE(ifi->cjThis, static_cast<ULONG>(ifi->dpwszFaceName + 22));
  EXPECT_EQ(memcmp(ifi->achVendId, "Unkn", 4), 0);
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
  ASSERT_NE(xo, nullptr);
  XFORML m;
  EXPECT_EQ(XFORMOBJ_iGetXform(xo, &m), static_cast<ULONG>(GX_SCALE));
  EXPECT_EQ(m.eM11, 0.25f);
  POINTL em{0, 2048};
  POINTFIX fx;
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &em, &fx));
  EXPECT_EQ(fx.y, 8192);  // 512 pixels
  plat_FreeFont(font);
  EXPECT_EQ(FONTOBJ_pifi(font), nullptr);
  EXPECT_EQ(FONTOBJ_pxoGetXform(nullptr), nullptr);
}

TEST_F(TextTest, StringInPiecesArrivesComplete) {
  const char16_t text[] = u"Printer";
  const ULONG n = 7;
  HGLYPH glyphs[n];
  POINTL positions[n];
  for (ULONG i = 0; i < n; ++i) {
    glyphs[i] = text[i];
    positions[i] = POINTL{static_cast<LONG>(10 * i), 5};
  }
  // 0 asks for the whole string at once, 6 leaves a last piece of one glyph, 7 fits exactly and 9
  // is larger than the string.
  for (ULONG piece : {0u, 1u, 2u, 3u, 6u, 7u, 9u}) {
    PlatStringSpec spec{};
    spec.count = n;
    spec.glyphs = glyphs;
    spec.positions = positions;
    spec.text = reinterpret_cast<LPCWSTR>(text);
    spec.pieceSize = piece;
    STROBJ* so = plat_BuildString(&spec);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->cGlyphs, n);
    // pgp is set just for the unsplit string. Sizes 7 and 9 also deliver it in one call, yet leave
    // pgp null, so a reader must enumerate.
    EXPECT_EQ(so->pgp == nullptr, piece != 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(so->pwszOrg), n), u"Printer");
    // Two passes: vEnumStart starts again.
    for (int pass = 0; pass < 2; ++pass) {
      STROBJ_vEnumStart(so);
      std::vector<GLYPHPOS> seen;
      ULONG calls = 0;
      BOOL more;
      do {
        ULONG count = 0;
        GLYPHPOS* pos = nullptr;
        more = STROBJ_bEnum(so, &count, &pos);
        ++calls;
        ASSERT_LE(count, piece == 0 ? n : piece);
        // The positions are copied out, but their pgdf pointers are followed after the loop, so
        // the glyph data must outlive later STROBJ_bEnum calls.
        for (ULONG i = 0; i < count; ++i) seen.push_back(pos[i]);
      } while (more == TRUE && calls < 20);
      const ULONG pieceOf = piece == 0 ? n : piece;
      // Rounded-up division: for piece 3, (7 + 2) / 3 = 3 calls, delivering 3, 3 and 1 glyphs.
      EXPECT_EQ(calls, (n + pieceOf - 1) / pieceOf) << "piece " << piece;
      ASSERT_EQ(seen.size(), n) << "piece " << piece;
      for (ULONG i = 0; i < n; ++i) {
        EXPECT_EQ(seen[i].hg, glyphs[i]);
        EXPECT_EQ(seen[i].ptl.x, positions[i].x);
        ASSERT_NE(seen[i].pgdf, nullptr);
        ASSERT_NE(seen[i].pgdf->pgb, nullptr);
        EXPECT_EQ(seen[i].pgdf->pgb->sizlBitmap.cx, 4 + static_cast<LONG>(glyphs[i] & 3));
      }
    }
    plat_FreeString(so);
  }
  EXPECT_EQ(LastEngineLine(), "STROBJ_bEnum(str{glyphs=7}) = 0 {first=0,count=7}");
  ULONG count;
  GLYPHPOS* pos;
  // A null string yields DDI_ERROR, which is neither TRUE nor FALSE, so a loop must compare with
  // TRUE to stop on it.
  EXPECT_EQ(STROBJ_bEnum(nullptr, &count, &pos), static_cast<BOOL>(DDI_ERROR));
}

TEST_F(TextTest, PieceSizeCanChangeAfterBuilding) {
  HGLYPH glyphs[3] = {1, 2, 3};
  POINTL positions[3] = {};
  PlatStringSpec spec{};
  spec.count = 3;
  spec.glyphs = glyphs;
  spec.positions = positions;
  STROBJ* so = plat_BuildString(&spec);
  ASSERT_NE(so->pgp, nullptr);
  EXPECT_EQ(so->pwszOrg, nullptr);
  plat_SetStringPieceSize(so, 2);
  EXPECT_EQ(so->pgp, nullptr);
  STROBJ_vEnumStart(so);
  ULONG count;
  GLYPHPOS* pos;
  EXPECT_TRUE(STROBJ_bEnum(so, &count, &pos));
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(STROBJ_bEnum(so, &count, &pos));
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(pos[0].hg, 3u);
  // Asking past the end is allowed and reports zero glyphs with FALSE.
  EXPECT_FALSE(STROBJ_bEnum(so, &count, &pos));
  EXPECT_EQ(count, 0u);
  plat_FreeString(so);
  spec.glyphs = nullptr;
  EXPECT_EQ(plat_BuildString(&spec), nullptr);
}

}  // namespace
