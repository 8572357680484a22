// Text output: the device-font data commands of outline and bitmap glyphs,
// the emboldening strength, glyph positions, the opaque and extra
// rectangles, the refused and skipped calls, and watermark text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/module.h"
#include "drw.h"
#include "gfx-bodies.h"
#include "pdev.h"
#include "platform/gdi-builders.h"
#include "pws.h"
#include "text-fixture.h"
#include "txt.h"

namespace {

constexpr ULONG kUniq = 7;
constexpr MIX kCopyPen = 0x0D0D;
// 75 device pixels to the em of 2048 units: 1200 in 28.4, 9 points at 600 dpi.
constexpr float kScale = 75.0f / 2048.0f;
constexpr char16_t kFangSong[] = u"\u4EFF\u5B8B_GB2312";
constexpr char16_t kKaiTi[] = u"\u6977\u4F53_GB2312";
constexpr char16_t kAtKaiTi[] = u"@\u6977\u4F53_GB2312";

std::string local_Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (unsigned b : bytes) out += static_cast<char>(b);
  return out;
}
std::string local_Le16(unsigned v) { return local_Bytes({v & 0xFF, (v >> 8) & 0xFF}); }
std::string local_Le32(DWORD v) { return local_Le16(v & 0xFFFF) + local_Le16(v >> 16); }
std::string local_LeF(float f) {
  DWORD w = 0;
  std::memcpy(&w, &f, sizeof w);
  return local_Le32(w);
}

// The canned glyph's box: width 4 + (g & 3), height 6 + ((g >> 2) & 3).
LONG local_Width(HGLYPH g) { return 4 + static_cast<LONG>(g & 3); }
LONG local_Height(HGLYPH g) { return 6 + static_cast<LONG>((g >> 2) & 3); }

// The outline block of a canned glyph: a begun subpath of three points
// (codes 1, 2, 2), a closed Bézier of three (4, 5), the end (6).
std::string local_Outline(HGLYPH g, unsigned strength, unsigned italic, float em) {
  const float w = static_cast<float>(local_Width(g)), t = static_cast<float>(local_Height(g));
  const float points[12] = {0, 0, w, 0, w, -t, w - 1, -t - 1, 1, -t - 1, 0, -t};
  // (3 code bytes + 6 points x 8 + 19) rounded down to 4: 68, one byte past the codes.
  std::string out =
      local_Bytes({1, strength, 0, italic}) + local_Le32(68) + local_LeF(em) + local_Le16(6) + local_Le16(6);
  for (float p : points) out += local_LeF(p);
  return out + local_Bytes({0x12, 0x24, 0x56, 0});
}

// The bitmap block of a canned glyph: top and bottom rows full, the others
// the two sides, then 0x11 up to (rows + 25) rounded down to 4.
std::string local_Bitmap(HGLYPH g) {
  const LONG w = local_Width(g), t = local_Height(g);
  const unsigned size = static_cast<unsigned>(t + 25) & ~3u;
  std::string out = local_Bytes({2, 0, 0, 0}) + local_Le32(size) + local_LeF(0) + local_LeF(static_cast<float>(-t)) +
                    local_Le16(static_cast<unsigned>(t)) + local_Le16(static_cast<unsigned>(w)) + local_Bytes({1, 1});
  const unsigned full = (0xFF00u >> w) & 0xFF, sides = 0x80u | (0x80u >> (w - 1));
  for (LONG row = 0; row < t; ++row) out += static_cast<char>(row == 0 || row == t - 1 ? full : sides);
  out.append(size - out.size(), '\x11');
  return out;
}

std::string local_De(float x, float y, DWORD value, const std::string& block) {
  return "DE" + draw_F(x) + draw_F(y) + draw_U32(value) + block;
}
std::string local_Rect(LONG l, LONG t, LONG r, LONG b) {
  return "CG" + draw_U16(static_cast<unsigned>(l)) + draw_U16(static_cast<unsigned>(t)) + draw_U16(static_cast<unsigned>(r)) +
         draw_U16(static_cast<unsigned>(b));
}

const std::string kRed = local_Bytes({4, 0xFF, 0, 0});
const std::string kWhite = local_Bytes({4, 0xFF, 0xFF, 0xFF});
// Draw mode 2, the copy-pen ROP, the red text colour.
const std::string kRedText = "AK" + draw_B(2) + "AL" + draw_B(1) + draw_U32(13) + "AM" + draw_B(2) + kRed;

class TextOutTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    red_ = plat_BuildSolidBrush(plat_EngColor(255, 0, 0));
    white_ = plat_BuildSolidBrush(plat_EngColor(255, 255, 255));
    ASSERT_EQ(pdev_GetDmShort(context_, offsetof(DEVMODEW, dmPrintQuality)), 600);
  }
  void TearDown() override {
    for (FONTOBJ* f : fonts_) plat_FreeFont(f);
    for (STROBJ* s : strings_) plat_FreeString(s);
    plat_FreeBrush(white_);
    plat_FreeBrush(red_);
    plat_SetOsVersion(10, 0, 19045);
    TextTest::TearDown();
  }
  FONTOBJ* font(FLONG type, const char16_t* family = u"Arial", const char16_t* face = nullptr,
                XFORML xform = XFORML{kScale, 0, 0, kScale, 0, 0}) {
    PlatFontSpec spec{};
    spec.iUniq = kUniq;
    spec.flFontType = FO_TYPE_TRUETYPE | type;
    spec.xform = xform;
    spec.familyName = family;
    spec.faceName = face;
    FONTOBJ* f = plat_BuildFont(&spec);
    fonts_.push_back(f);
    return f;
  }
  STROBJ* string(const std::vector<HGLYPH>& glyphs, const std::vector<POINTL>& at, const char16_t* text = nullptr,
                 ULONG charInc = 0, FLONG accel = 0, ULONG piece = 0) {
    PlatStringSpec spec{};
    spec.count = static_cast<ULONG>(glyphs.size());
    spec.glyphs = glyphs.data();
    spec.positions = at.data();
    spec.text = text;
    spec.charInc = charInc;
    spec.flAccel = accel;
    spec.background = RECTL{0, 0, 400, 400};
    spec.pieceSize = piece;
    STROBJ* s = plat_BuildString(&spec);
    strings_.push_back(s);
    return s;
  }
  // Each case starts from an empty filter cache.
  void fresh() {
    ASSERT_EQ(pws_ResetCache(context_->writer), 0);
    taken();
  }
  BOOL draw(STROBJ* s, FONTOBJ* f, RECTL* extra = nullptr, RECTL* opaque = nullptr, CLIPOBJ* clip = nullptr) {
    return txt_TextOut(&surface_, s, f, clip, extra, opaque, red_, white_, nullptr, kCopyPen);
  }
  BRUSHOBJ* red_ = nullptr;
  BRUSHOBJ* white_ = nullptr;
  std::vector<FONTOBJ*> fonts_;
  std::vector<STROBJ*> strings_;
};

}  // namespace

TEST(TextArithmetic, EmboldeningStrengthOverResolutionSizeClassAndSetting) {
  struct Case {
    LONG quality;
    float em;
    DWORD osClass;
    LONG setting;
    unsigned strength;
  };
  const Case cases[] = {
      // f = 1000: trunc(1000 / 485 + 0.5) + 8.
      {600, 10, 1, 0, 10},
      {600, 10, 2, 0, 10},
      // s present: g = 360 on the older classes, 640 on class 3.
      {600, 10, 1, 1, 11},
      {600, 10, 2, 7, 11},
      {600, 10, 3, 1, 10},
      // Class 3 without string 18: no emboldening.
      {600, 10, 3, 0, 0},
      {1200, 30, 3, 0, 0},
      // f = 500, and f = 100 where l is 0.
      {300, 10, 1, 0, 9},
      {600, 1, 1, 0, 0},
      // f = 2900 is still the rounded branch: trunc(5.98 + 0.5) = 6.
      {600, 29, 1, 0, 14},
      // f = 6000 > 2900: trunc(3100 / 600 + 2900 / g).
      {1200, 30, 1, 0, 19},
      {1200, 30, 1, 1, 21},
      {1200, 30, 3, 1, 17},
      // A huge em stops at 247 + 8.
      {600, 2000, 1, 0, 255},
      {600, 2000, 3, 1, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(txt_EmboldenStrength(c.quality, c.em, c.osClass, c.setting), c.strength)
        << c.quality << " dpi, " << c.em << " pt, class " << c.osClass << ", s " << c.setting;
}

TEST(TextArithmetic, OutlineBlocksPackPointsAndCodes) {
  // Two records: a begun subpath of two points, then one closing point.
  const POINTFIX first[2] = {{16, 32}, {40, 32}};
  const POINTFIX last[1] = {{40, -8}};
  const PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 2, first}, {PD_ENDSUBPATH | PD_CLOSEFIGURE, 1, last}};
  PATHOBJ* path = plat_BuildPath(records, 2, 0);
  ASSERT_NE(path, nullptr);
  std::vector<BYTE> block;
  ASSERT_EQ(txt_OutlineBlock(path, 12, 1, 9.5f, &block), 0);
  // Codes 1 2 2 5 6: the odd last one in a high nibble. Size (3 + 24 + 19) & ~3.
  const std::string expected = local_Bytes({1, 12, 0, 1}) + local_Le32(44) + local_LeF(9.5f) + local_Le16(3) +
                               local_Le16(5) + local_LeF(1) + local_LeF(2) + local_LeF(2.5f) + local_LeF(2) +
                               local_LeF(2.5f) + local_LeF(-0.5f) + local_Bytes({0x12, 0x25, 0x60, 0});
  EXPECT_EQ(draw_Hex(std::string(block.begin(), block.end())), draw_Hex(expected));
  plat_FreePath(path);

  // A Bézier record of four points is malformed; of three it is not.
  const POINTFIX curve[4] = {{0, 0}, {16, 16}, {32, 16}, {48, 0}};
  const PlatPathRecord bad[2] = {{PD_BEGINSUBPATH, 1, first}, {PD_BEZIERS | PD_ENDSUBPATH, 4, curve}};
  PATHOBJ* badPath = plat_BuildPath(bad, 2, 0);
  ASSERT_NE(badPath, nullptr);
  EXPECT_EQ(txt_OutlineBlock(badPath, 0, 0, 9, &block), -1);
  plat_FreePath(badPath);
  const PlatPathRecord good[2] = {{PD_BEGINSUBPATH, 1, first}, {PD_BEZIERS | PD_ENDSUBPATH, 3, curve}};
  PATHOBJ* goodPath = plat_BuildPath(good, 2, 0);
  ASSERT_NE(goodPath, nullptr);
  ASSERT_EQ(txt_OutlineBlock(goodPath, 0, 0, 9, &block), 0);
  // Codes 1 4 6; points 4; size (2 + 32 + 19) & ~3 = 52, two bytes past the codes.
  const std::string curved = local_Bytes({1, 0, 0, 0}) + local_Le32(52) + local_LeF(9) + local_Le16(4) + local_Le16(3) +
                             local_LeF(1) + local_LeF(2) + local_LeF(0) + local_LeF(0) + local_LeF(1) + local_LeF(1) +
                             local_LeF(2) + local_LeF(1) + local_Bytes({0x14, 0x60, 0, 0});
  EXPECT_EQ(draw_Hex(std::string(block.begin(), block.end())), draw_Hex(curved));
  plat_FreePath(goodPath);
  EXPECT_EQ(txt_OutlineBlock(nullptr, 0, 0, 9, &block), -1);
}

TEST_F(TextOutTest, OutlineGlyphsGoOutAsDeWithFontAndCharacter) {
  struct Case {
    const char* name;
    FLONG type;
    const char16_t* text;
    unsigned italic;
  };
  const Case cases[] = {
      {"plain", 0, u"AbC", 0},
      {"italic", FO_SIM_ITALIC, u"AbC", 1},
      {"no characters", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    fresh();
    FONTOBJ* f = font(c.type);
    STROBJ* s = string({0, 5, 10}, {{100, 200}, {130, 200}, {170, 210}}, c.text);
    ASSERT_EQ(draw(s, f), TRUE) << c.name;
    const DWORD id = kUniq << 16;
    const DWORD a = c.text ? 'A' : 0, b = c.text ? 'b' : 0, cc = c.text ? 'C' : 0;
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText + local_De(100, 200, id | a, local_Outline(0, 0, c.italic, 9)) +
                                      local_De(130, 200, id | b, local_Outline(5, 0, c.italic, 9)) +
                                      local_De(170, 210, id | cc, local_Outline(10, 0, c.italic, 9))))
        << c.name;
  }
}

TEST_F(TextOutTest, SimulatedBoldEmboldensByClassAndString18) {
  // 9 points at 600 dpi: f = 900. String 18 of the resource module is 1.
  struct Case {
    DWORD osClass;
    unsigned strength;
  };
  const Case withString[] = {{1, 11}, {2, 11}, {3, 9}};
  for (const Case& c : withString) {
    fresh();
    context_->writer->osClass = c.osClass;
    STROBJ* s = string({1}, {{10, 20}}, u"x");
    ASSERT_EQ(draw(s, font(FO_SIM_BOLD)), TRUE);
    EXPECT_EQ(draw_Hex(taken()),
              draw_Hex(kRedText + local_De(10, 20, (kUniq << 16) | 'x', local_Outline(1, c.strength, 0, 9))))
        << "class " << c.osClass;
  }
  // Without a resource module the string reads as 0.
  mod_Shutdown();
  mod_ResetForTests();
  const Case without[] = {{1, 10}, {2, 10}, {3, 0}};
  for (const Case& c : without) {
    fresh();
    context_->writer->osClass = c.osClass;
    STROBJ* s = string({1}, {{10, 20}}, u"x");
    ASSERT_EQ(draw(s, font(FO_SIM_BOLD)), TRUE);
    EXPECT_EQ(draw_Hex(taken()),
              draw_Hex(kRedText + local_De(10, 20, (kUniq << 16) | 'x', local_Outline(1, c.strength, 0, 9))))
        << "class " << c.osClass << " without string 18";
  }
}

TEST_F(TextOutTest, BoldGb2312FacesGoOutAsBitmapsWithValueZero) {
  struct Case {
    const char* name;
    const char16_t* family;
    const char16_t* face;
    FLONG type;
    DWORD major, minor;
    bool bitmaps;
  };
  const Case cases[] = {
      {"FangSong bold", kFangSong, kFangSong, FO_SIM_BOLD, 10, 0, true},
      {"KaiTi bold, vertical names", kAtKaiTi, kAtKaiTi, FO_SIM_BOLD, 10, 0, true},
      {"KaiTi bold on 5.1", kKaiTi, kAtKaiTi, FO_SIM_BOLD, 5, 1, true},
      {"KaiTi bold on 5.0", kKaiTi, kKaiTi, FO_SIM_BOLD, 5, 0, false},
      {"FangSong without bold", kFangSong, kFangSong, 0, 10, 0, false},
      {"mixed faces", kFangSong, kKaiTi, FO_SIM_BOLD, 10, 0, false},
      {"other face", u"SimSun", u"SimSun", FO_SIM_BOLD, 10, 0, false},
  };
  for (const Case& c : cases) {
    fresh();
    plat_SetOsVersion(c.major, c.minor, 2600);
    context_->writer->osClass = PWS_OS_NT4;
    // Glyph 0 fills its block exactly; glyph 7 needs three bytes of padding.
    STROBJ* s = string({0, 7}, {{300, 400}, {310, 400}}, u"\u4E00\u4E01");
    ASSERT_EQ(draw(s, font(c.type, c.family, c.face)), TRUE) << c.name;
    const bool bold = (c.type & FO_SIM_BOLD) != 0;
    const std::string glyphs =
        c.bitmaps ? local_De(300, 400, 0, local_Bitmap(0)) + local_De(310, 400, 0, local_Bitmap(7))
                  : local_De(300, 400, (kUniq << 16) | 0x4E00, local_Outline(0, bold ? 11 : 0, 0, 9)) +
                        local_De(310, 400, (kUniq << 16) | 0x4E01, local_Outline(7, bold ? 11 : 0, 0, 9));
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText + glyphs)) << c.name;
  }
}

TEST_F(TextOutTest, FixedIncrementsPlaceGlyphsEvenly) {
  struct Case {
    const char* name;
    FLONG accel;
    ULONG piece;
    std::vector<POINTL> expected;
  };
  const Case cases[] = {
      {"forwards", 0, 0, {{100, 300}, {150, 300}, {200, 300}, {250, 300}, {300, 300}}},
      {"reversed", SO_REVERSED, 0, {{100, 300}, {50, 300}, {0, 300}, {-50, 300}, {-100, 300}}},
      {"vertical", SO_VERTICAL, 0, {{100, 300}, {100, 350}, {100, 400}, {100, 450}, {100, 500}}},
      {"vertical reversed", SO_VERTICAL | SO_REVERSED, 0, {{100, 300}, {100, 250}, {100, 200}, {100, 150}, {100, 100}}},
      // Pieces of two: the count runs on from the first glyph of the string.
      {"in pieces", 0, 2, {{100, 300}, {150, 300}, {200, 300}, {250, 300}, {300, 300}}},
      {"reversed in pieces", SO_REVERSED, 2, {{100, 300}, {50, 300}, {0, 300}, {-50, 300}, {-100, 300}}},
  };
  const std::vector<HGLYPH> glyphs = {0, 1, 2, 3, 4};
  // The engine's own positions, which a fixed increment overrides.
  const std::vector<POINTL> given = {{100, 300}, {999, 999}, {7, 8}, {999, 999}, {7, 8}};
  for (const Case& c : cases) {
    fresh();
    STROBJ* s = string(glyphs, given, u"abcde", 50, c.accel, c.piece);
    ASSERT_EQ(draw(s, font(0)), TRUE) << c.name;
    std::string expected = kRedText;
    for (size_t i = 0; i < glyphs.size(); ++i)
      expected += local_De(static_cast<float>(c.expected[i].x), static_cast<float>(c.expected[i].y),
                           (kUniq << 16) | static_cast<DWORD>('a' + i), local_Outline(glyphs[i], 0, 0, 9));
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(expected)) << c.name;
  }
  // Without an increment, pieces keep the engine's positions.
  fresh();
  STROBJ* s = string({0, 1, 2}, {{5, 6}, {20, 6}, {41, 9}}, nullptr, 0, 0, 2);
  ASSERT_EQ(draw(s, font(0)), TRUE);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText + local_De(5, 6, kUniq << 16, local_Outline(0, 0, 0, 9)) +
                                    local_De(20, 6, kUniq << 16, local_Outline(1, 0, 0, 9)) +
                                    local_De(41, 9, kUniq << 16, local_Outline(2, 0, 0, 9))));
}

TEST_F(TextOutTest, OpaqueRectangleBeforeAndExtraRectanglesAfterTheGlyphs) {
  fresh();
  // Corners given in any order are drawn ordered.
  RECTL opaque{50, 60, 10, 20};
  RECTL extra[3] = {{10, 104, 200, 100}, {10, 80, 200, 82}, {0, 0, 0, 0}};
  STROBJ* s = string({0}, {{30, 40}}, u"Q");
  ASSERT_EQ(draw(s, font(0), extra, &opaque), TRUE);
  // The filter drops the text's draw mode and ROP, and the extra
  // rectangles' colour, ROP and fill mode, which repeat what is current.
  const std::string background = "AL" + draw_B(1) + draw_U32(13) + "AM" + draw_B(2) + kWhite + "AJ" + draw_B(1) + "AK" +
                                 draw_B(2) + local_Rect(10, 20, 50, 60);
  const std::string glyph = "AM" + draw_B(2) + kRed + local_De(30, 40, (kUniq << 16) | 'Q', local_Outline(0, 0, 0, 9));
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(background + glyph + local_Rect(10, 100, 200, 104) + local_Rect(10, 80, 200, 82)));

  // An all-zero first extra rectangle: nothing after the glyphs.
  fresh();
  RECTL none[2] = {{0, 0, 0, 0}, {1, 2, 3, 4}};
  ASSERT_EQ(draw(s, font(0), none), TRUE);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText + local_De(30, 40, (kUniq << 16) | 'Q', local_Outline(0, 0, 0, 9))));
}

TEST_F(TextOutTest, ClipObjectIsSentBeforeTheText) {
  fresh();
  const RECTL cut{20, 10, 200, 50};
  CLIPOBJ* clip = plat_BuildRectClip(&cut);
  STROBJ* s = string({0}, {{30, 40}}, u"Q");
  ASSERT_EQ(draw(s, font(0), nullptr, nullptr, clip), TRUE);
  const std::string bytes = taken();
  const std::string rest = kRedText + local_De(30, 40, (kUniq << 16) | 'Q', local_Outline(0, 0, 0, 9));
  ASSERT_GE(bytes.size(), rest.size());
  // The printer's clip is first reset, then cut to the clip's rectangle.
  EXPECT_EQ(draw_Hex(bytes.substr(0, bytes.size() - rest.size())),
            draw_Hex("AR" + std::string("AB") + draw_U16(20) + draw_U16(10) + draw_U16(200) + draw_U16(50)));
  EXPECT_EQ(draw_Hex(bytes.substr(bytes.size() - rest.size())), draw_Hex(rest));
  plat_FreeClip(clip);
}

TEST_F(TextOutTest, RefusedCallsAndCoverPageOnlyFaxes) {
  STROBJ* s = string({0}, {{30, 40}}, u"Q");
  FONTOBJ* f = font(0);
  fresh();
  EXPECT_EQ(txt_TextOut(nullptr, s, f, nullptr, nullptr, nullptr, red_, nullptr, nullptr, kCopyPen), FALSE);
  EXPECT_EQ(txt_TextOut(&surface_, nullptr, f, nullptr, nullptr, nullptr, red_, nullptr, nullptr, kCopyPen), FALSE);
  EXPECT_EQ(txt_TextOut(&surface_, s, nullptr, nullptr, nullptr, nullptr, red_, nullptr, nullptr, kCopyPen), FALSE);
  EXPECT_EQ(txt_TextOut(&surface_, s, f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCopyPen), FALSE);
  SURFOBJ stranger = surface_;
  // Zeroed memory of a context's size fails the context's tag check.
  alignas(PdevContext) static unsigned char notAContext[sizeof(PdevContext)] = {};
  stranger.dhpdev = reinterpret_cast<DHPDEV>(notAContext);
  EXPECT_EQ(txt_TextOut(&stranger, s, f, nullptr, nullptr, nullptr, red_, nullptr, nullptr, kCopyPen), FALSE);
  context_->entryFlags |= PDEV_DOC_FAILED;
  EXPECT_EQ(draw(s, f), FALSE);
  context_->entryFlags &= ~PDEV_DOC_FAILED;
  EXPECT_EQ(taken(), "");
  // A string the engine cannot enumerate (its answer is DDI_ERROR) fails
  // after its colour, without a glyph.
  STROBJ unknown = *s;
  unknown.pgp = nullptr;
  EXPECT_EQ(draw(&unknown, f), FALSE);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText));

  // A fax sending its cover page only draws nothing and succeeds.
  context_->fax.faxJob = 1;
  context_->fax.options.coverPageOnly = 1;
  EXPECT_EQ(draw(s, f), TRUE);
  EXPECT_EQ(taken(), "");
  context_->fax.options.coverPageOnly = 0;
  EXPECT_EQ(draw(s, f), TRUE);
  EXPECT_NE(taken(), "");
  context_->fax.faxJob = 0;
  EXPECT_EQ(txt_GetGlyphMode(reinterpret_cast<DHPDEV>(context_), f), static_cast<ULONG>(FO_GLYPHBITS));
}

TEST_F(TextOutTest, WatermarkTextUsesTheDotScreenOfAWatermarkFill) {
  // The red watermark fill: setting 301 is the COLORREF of red.
  ASSERT_TRUE(set(301, 0x000000FF));
  context_->job.watermarkClipped = 1;
  context_->job.watermarkMode = 1;
  context_->pageState.watermarkDrawing = 1;
  fresh();
  ASSERT_EQ(drw_SelectBrush(context_, DRW_TARGET_FILL, nullptr, red_, nullptr), 1);
  const std::string fill = taken();
  const size_t fillAt = fill.find("AO");
  ASSERT_NE(fillAt, std::string::npos) << draw_Hex(fill);
  // Origin 0, 0, target 2, the red operand, the 8 x 8 dot rows.
  const std::string screen = "AO" + draw_U32(0) + draw_B(2) + kRed + draw_B(1) + draw_U16(8) + draw_U16(8) +
                             local_Bytes({0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE});
  EXPECT_EQ(draw_Hex(fill.substr(fillAt, screen.size())), draw_Hex(screen));

  // Red text while the watermark is drawn: no clip object, so the clip is reset.
  fresh();
  STROBJ* s = string({0}, {{30, 40}}, u"W");
  ASSERT_EQ(draw(s, font(0)), TRUE);
  const std::string text = taken();
  const std::string glyph = local_De(30, 40, (kUniq << 16) | 'W', local_Outline(0, 0, 0, 9));
  // The same screen, over the transparent red background the text's dot
  // pattern sets (mode 2); no solid colour. No clip object: the clip is reset.
  EXPECT_EQ(draw_Hex(text),
            draw_Hex("AR" + std::string("AK") + draw_B(2) + "AL" + draw_B(1) + draw_U32(13) + screen + draw_B(2) + kRed + glyph));

  // Every channel keeps its place: red 0x12, green 0x34, blue 0x56.
  BRUSHOBJ* mixed = plat_BuildSolidBrush(plat_EngColor(0x12, 0x34, 0x56));
  const std::string operand = local_Bytes({4, 0x12, 0x34, 0x56});
  fresh();
  ASSERT_EQ(txt_TextOut(&surface_, s, font(0), nullptr, nullptr, nullptr, mixed, nullptr, nullptr, kCopyPen), TRUE);
  EXPECT_EQ(draw_Hex(taken()),
            draw_Hex("AK" + draw_B(2) + "AL" + draw_B(1) + draw_U32(13) + "AO" + draw_U32(0) + draw_B(2) + operand + draw_B(1) +
                   draw_U16(8) + draw_U16(8) + screen.substr(screen.size() - 8) + draw_B(2) + operand + glyph));

  // With watermark mode 0 the colour goes out as RGB.
  context_->job.watermarkMode = 0;
  fresh();
  ASSERT_EQ(draw(s, font(0)), TRUE);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText + glyph));
  fresh();
  ASSERT_EQ(txt_TextOut(&surface_, s, font(0), nullptr, nullptr, nullptr, mixed, nullptr, nullptr, kCopyPen), TRUE);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("AK" + draw_B(2) + "AL" + draw_B(1) + draw_U32(13) + "AM" + draw_B(2) + operand + glyph));
  context_->pageState.watermarkDrawing = 0;
  plat_FreeBrush(mixed);
}

TEST_F(TextOutTest, MalformedGlyphOutlineFailsTheText) {
  const POINTFIX start[1] = {{0, 0}};
  const POINTFIX curve[4] = {{0, 0}, {16, 16}, {32, 16}, {48, 0}};
  const PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 1, start}, {PD_BEZIERS | PD_ENDSUBPATH, 4, curve}};
  PATHOBJ* path = plat_BuildPath(records, 2, 0);
  ASSERT_NE(path, nullptr);
  STROBJ* s = string({0, 1}, {{30, 40}, {40, 40}}, u"ab");
  fresh();
  tt_SetGlyphOutline(path);
  const BOOL drawn = draw(s, font(0));
  tt_SetGlyphOutline(nullptr);
  EXPECT_EQ(drawn, FALSE);
  // The colour went out; no glyph did.
  EXPECT_EQ(draw_Hex(taken()), draw_Hex(kRedText));
  plat_FreePath(path);
}

TEST_F(TextOutTest, GrayTextColourIsOneGrayByte) {
  // Gray colours converted to one gray byte (kind 3).
  ASSERT_TRUE(set(454, 3));
  BRUSHOBJ* gray = plat_BuildSolidBrush(plat_EngColor(0x80, 0x80, 0x80));
  STROBJ* s = string({0}, {{30, 40}}, u"g");
  fresh();
  ASSERT_EQ(txt_TextOut(&surface_, s, font(0), nullptr, nullptr, nullptr, gray, nullptr, nullptr, kCopyPen), TRUE);
  EXPECT_EQ(draw_Hex(taken()), draw_Hex("AK" + draw_B(2) + "AL" + draw_B(1) + draw_U32(13) + "AM" + draw_B(2) + draw_B(3) +
                                    draw_B(0x7F) + local_De(30, 40, (kUniq << 16) | 'g', local_Outline(0, 0, 0, 9))));
  plat_FreeBrush(gray);
}

TEST_F(TextOutTest, EmSizeFollowsTheTransformAndPrintQuality) {
  // Bold on class 3 with string 18 present: strength trunc(0.75 L / 640 + 0.5) + 8
  // for an em vector of L in 28.4.
  constexpr float u = 1.0f / 2048.0f;
  struct Case {
    const char* name;
    XFORML xform;
    SHORT quality;
    float em;
    unsigned strength;
  };
  const Case cases[] = {
      {"scaled", {75 * u, 0, 0, 75 * u, 0, 0}, 600, 9, 9},
      // The em vector (0, 2048) becomes (45, 60) pixels: 1200 in 28.4.
      {"turned", {60 * u, -45 * u, 45 * u, 60 * u, 0, 0}, 600, 9, 9},
      {"rotated", {0, -75 * u, 75 * u, 0, 0, 0}, 600, 9, 9},
      {"twice", {150 * u, 0, 0, 150 * u, 0, 0}, 600, 18, 11},
      {"1200 dpi", {75 * u, 0, 0, 75 * u, 0, 0}, 1200, 4.5f, 9},
      {"300 dpi", {75 * u, 0, 0, 75 * u, 0, 0}, 300, 18, 9},
  };
  context_->writer->osClass = PWS_OS_LATER;
  const size_t quality = offsetof(DEVMODEW, dmPrintQuality);
  for (const Case& c : cases) {
    fresh();
    pdev_SetDmShort(context_, quality, c.quality);
    STROBJ* s = string({2}, {{8, 9}}, u"e");
    ASSERT_EQ(draw(s, font(FO_SIM_BOLD, u"Arial", nullptr, c.xform)), TRUE) << c.name;
    EXPECT_EQ(draw_Hex(taken()),
              draw_Hex(kRedText + local_De(8, 9, (kUniq << 16) | 'e', local_Outline(2, c.strength, 0, c.em))))
        << c.name;
  }
  pdev_SetDmShort(context_, quality, 600);
}
