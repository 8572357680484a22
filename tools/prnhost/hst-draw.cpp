// The drawing lines of the print host's scripts: each builds the engine's
// objects of one drawing call (path, brush, clip, bitmap, font and string),
// makes the call and frees them again.
#include <algorithm>

#include "hst.h"

namespace {

// Turns one parsed script line into one call of a driver drawing function. A player reads the
// line's values by position, builds the engine objects, looks the entry point up with hst_Fn,
// calls it on the player's target surface, reports the outcome through hst_CallResult and frees
// what it built. An entry point that is not there, or a path, font or source bitmap that could not
// be built, is reported as a FALSE call, and every player still returns HST_GO so the script goes
// on. A clip chosen by an earlier clip line replaces the call's own clip through DrawClip.
constexpr XFORML kIdentity{1, 0, 0, 1, 0, 0};
// The largest whole coordinate whose product with 16 fits a signed 32-bit FIX: 134217727 * 16 =
// 2147483632.
constexpr long long kFixMax = 2147483647LL / 16;

// A point in 28.4; coordinates outside what 28.4 holds are held at its edge.
POINTFIX local_Fix(long long x, long long y) {
  // Clamping comes before the multiplication, in long long, so the cast cannot wrap: 10 becomes
  // 160, and 200000000 is held at 134217727.
  return POINTFIX{static_cast<FIX>(std::clamp(x, -kFixMax, kFixMax) * 16),
                  static_cast<FIX>(std::clamp(y, -kFixMax, kFixMax) * 16)};
}

LONG local_Long(const HostLine& line, size_t i) { return static_cast<LONG>(line.values[i].number); }

// The clip of one call: the call's own, or the one a clip line chose.
class DrawClip {
 public:
  // Takes ownership of own. It is freed at once when the player's clip could be built; with no
  // clip line, or when that build fails, own is used instead.
  DrawClip(HostPlayer* player, CLIPOBJ* own) {
    if (player->clip == HST_CLIP_RECT) {
      clip_ = plat_BuildRectClip(&player->clipRect);
    } else if (player->clip == HST_CLIP_REGION) {
      // The region path is a member because it must outlive the clip built from it; release frees
      // the two in that order.
      region_ = plat_BuildPolygonPath(player->clipRegion, 3, TRUE);
      clip_ = region_ ? plat_BuildRegionClip(region_) : nullptr;
    }
    if (clip_) {
      plat_FreeClip(own);
    } else {
      clip_ = own;
    }
  }
  ~DrawClip() { release(); }
  // Frees the clip now (the engine's objects are freed in the order made).
  void release() {
    plat_FreeClip(clip_);
    plat_FreePath(region_);
    // Cleared so that the destructor, which calls release again after an early release, does not
    // free the same objects twice.
    clip_ = nullptr;
    region_ = nullptr;
  }
  // A copy would free the same clip and path a second time.
  DrawClip(const DrawClip&) = delete;
  DrawClip& operator=(const DrawClip&) = delete;
  CLIPOBJ* get() const { return clip_; }

 private:
  CLIPOBJ* clip_ = nullptr;
  PATHOBJ* region_ = nullptr;
};

using BitBltFn = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                          POINTL*, ROP4);
using FillPathFn = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using StrokePathFn = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using StretchFn = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                           RECTL*, POINTL*, ULONG);
using CopyBitsFn = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using TextOutFn = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);

// Fills the rectangle in values 0 to 3 (left, top, right, bottom) with the brush. The brush stays
// the caller's to free, unlike in local_FillPath; the clip goes when this function returns.
HostStep local_BitBltBrush(HostPlayer* player, const HostLine& line, BRUSHOBJ* brush, const char* what) {
  POINTL origin{0, 0};
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  RECTL rect{local_Long(line, 0), local_Long(line, 1), local_Long(line, 2), local_Long(line, 3)};
  auto f = hst_Fn<BitBltFn>(player, INDEX_DrvBitBlt);
  // ROP4 0xF0F0 is pattern copy for both foreground and background, so no source, mask or colour
  // translation is passed.
  const BOOL ok =
      f && brush ? f(player->target, nullptr, nullptr, clip.get(), nullptr, &rect, nullptr, nullptr, brush, &origin, 0xF0F0)
                 : FALSE;
  hst_CallResult(player, what, ok);
  return HST_GO;
}

// DrvFillPath of a built path with a built brush; both are freed after it.
HostStep local_FillPath(HostPlayer* player, PATHOBJ* path, BRUSHOBJ* brush, FLONG mode, const char* what) {
  POINTL origin{0, 0};
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  auto f = hst_Fn<FillPathFn>(player, INDEX_DrvFillPath);
  // The mix 0x0D0D is R2_COPYPEN for foreground and background alike: the brush simply replaces
  // what is there.
  const BOOL ok = f && path && brush ? f(player->target, path, clip.get(), brush, &origin, 0x0D0D, mode) : FALSE;
  hst_CallResult(player, what, ok);
  // Left to the destructor, the clip would be freed only after the brush and the path.
  clip.release();
  plat_FreeBrush(brush);
  plat_FreePath(path);
  return HST_GO;
}

// The options of a text line.
enum { TEXT_COLOUR, TEXT_PLAIN };

}  // namespace

// Checks the words while the script is read and leaves items for hst_PlayText. The options may
// come in either order. On a bad word the items already added stay in the list, so a false result
// means the list is incomplete.
bool hst_ReadTextOptions(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why) {
  bool colour = false, plain = false;
  for (const std::string& word : words) {
    HostItem item;
    ULONG value = 0;
    // A second "plain" fails this test and is tried as a colour before it is refused.
    if (word == "plain" && !plain) {
      plain = true;
      item.kind = TEXT_PLAIN;
    } else if (!colour && plat_EngParseColor(word.c_str(), &value)) {
      colour = true;
      item.kind = TEXT_COLOUR;
      item.value = value;
    } else {
      *why = "\"" + word + "\" is neither a colour (once) nor plain (once)";
      return false;
    }
    items->push_back(item);
  }
  return true;
}

// A brush that could not be built is not checked here: local_BitBltBrush then skips the driver
// call and reports FALSE.
HostStep hst_PlayFillRect(HostPlayer* player, const HostLine& line) {
  BRUSHOBJ* brush = plat_BuildSolidBrush(line.values[4].colour);
  const HostStep step = local_BitBltBrush(player, line, brush, "DrvBitBlt solid fill");
  plat_FreeBrush(brush);
  return step;
}

HostStep hst_PlayFillPattern(HostPlayer* player, const HostLine& line) {
  SURFOBJ* pattern = plat_BuildBitmap(BMF_1BPP, 8, 8, PLAT_BITMAP_TOPDOWN, 0);
  // Rows 0 to 3 become 0x81, 0x40, 0x20 and 0x10, and rows 4 to 7 repeat them, which gives a
  // slanting pattern.
  for (LONG row = 0; pattern && row < 8; ++row) *plat_BitmapRow(pattern, row) = static_cast<BYTE>(0x81 >> (row & 3));
  // Indexed by the pattern's bit: 0 is white, 1 is the line's colour.
  const ULONG table[2] = {plat_EngColor(255, 255, 255), line.values[4].colour};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table, 2);
  BRUSHOBJ* brush = pattern ? plat_BuildPatternBrush(pattern, xlate, nullptr, player->target) : nullptr;
  const HostStep step = local_BitBltBrush(player, line, brush, "DrvBitBlt pattern fill");
  // The brush goes first, since it was built from the translation and the bitmap.
  plat_FreeBrush(brush);
  plat_FreeXlate(xlate);
  plat_FreeBitmap(pattern);
  return step;
}

HostStep hst_PlayFillTriangle(HostPlayer* player, const HostLine& line) {
  POINTFIX pts[3];
  // Values 0 to 5 are three x, y pairs: corner 1 comes from values 2 and 3. The hatch style and
  // colour follow as values 6 and 7.
  for (int i = 0; i < 3; ++i) pts[i] = local_Fix(line.values[2 * i].number, line.values[2 * i + 1].number);
  PATHOBJ* path = plat_BuildPolygonPath(pts, 3, TRUE);
  BRUSHOBJ* brush = plat_BuildHatchBrush(static_cast<ULONG>(line.values[6].number), line.values[7].colour,
                                         plat_EngColor(255, 255, 255), player->target);
  // local_FillPath takes over the path and the brush and frees both, so nothing is freed here.
  return local_FillPath(player, path, brush, FP_ALTERNATEMODE, "DrvFillPath hatch triangle");
}

HostStep hst_PlayFillEllipse(HostPlayer* player, const HostLine& line) {
  const POINTFIX topLeft = local_Fix(line.values[0].number, line.values[1].number);
  const POINTFIX bottomRight = local_Fix(line.values[2].number, line.values[3].number);
  // The corners are not sorted: a line that gives them reversed hands reversed bounds to the path
  // builder.
  RECTFX bounds{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  PATHOBJ* path = plat_BuildEllipsePath(&bounds);
  BRUSHOBJ* brush = plat_BuildSolidBrush(line.values[4].colour);
  return local_FillPath(player, path, brush, FP_WINDINGMODE, "DrvFillPath ellipse");
}

HostStep hst_PlayStrokeBezier(HostPlayer* player, const HostLine& line) {
  POINTL origin{0, 0};
  long long v[8];
  for (int i = 0; i < 8; ++i) v[i] = line.values[i].number;
  POINTFIX start = local_Fix(v[0], v[1]);
  POINTFIX curve[3] = {local_Fix(v[2], v[3]), local_Fix(v[4], v[5]), local_Fix(v[6], v[7])};
  // One point opens the subpath, then a Bezier record with its three points (two controls and the
  // end) closes the list. PD_BEZIERS needs its points in multiples of three.
  PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 1, &start}, {PD_BEZIERS | PD_ENDSUBPATH, 3, curve}};
  PATHOBJ* path = plat_BuildPath(records, 2, 0);
  // Its own clip: a region 200 pixels above the start and below the end.
  POINTFIX region[4] = {local_Fix(v[0], v[1] - 200), local_Fix(v[6], v[1] - 200), local_Fix(v[6], v[7] + 200),
                        local_Fix(v[0], v[7] + 200)};
  // For a curve from (100, 300) to (500, 600) the region spans x 100 to 500 and y 100 to 800.
  // There is no margin sideways, so the line's width and any bulge beyond the two end points are
  // cut there.
  PATHOBJ* regionPath = plat_BuildPolygonPath(region, 4, TRUE);
  DrawClip clip(player, regionPath ? plat_BuildRegionClip(regionPath) : nullptr);
  // A geometric line's width is in world units, so the driver needs a transform; the identity
  // makes those units equal device pixels.
  XFORMOBJ* xform = plat_BuildXform(&kIdentity);
  FLOAT_LONG width;
  // Geometric lines read the float member of the union, cosmetic lines the integer one, as
  // hst_PlayStrokeDashed sets it.
  width.e = static_cast<FLOATL>(line.values[8].real);
  FLOAT_LONG state;
  state.l = 0;
  LINEATTRS* attrs = plat_BuildLineAttrs(LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, width, 10.0f, nullptr, 0, state);
  BRUSHOBJ* brush = plat_BuildSolidBrush(line.values[9].colour);
  auto f = hst_Fn<StrokePathFn>(player, INDEX_DrvStrokePath);
  const BOOL ok = f && path ? f(player->target, path, clip.get(), xform, brush, &origin, attrs, 0x0D0D) : FALSE;
  hst_CallResult(player, "DrvStrokePath wide Bezier, region clip", ok);
  plat_FreeBrush(brush);
  plat_FreeLineAttrs(attrs);
  plat_FreeXform(xform);
  // The clip was built from regionPath and must be gone before that path is freed; the destructor
  // would come too late.
  clip.release();
  plat_FreePath(regionPath);
  plat_FreePath(path);
  return HST_GO;
}

HostStep hst_PlayStrokeDashed(HostPlayer* player, const HostLine& line) {
  POINTL origin{0, 0};
  POINTFIX pts[2] = {local_Fix(line.values[0].number, line.values[1].number),
                     local_Fix(line.values[2].number, line.values[3].number)};
  PATHOBJ* path = plat_BuildPolygonPath(pts, 2, FALSE);
  FLOAT_LONG style[2];
  // Three style units drawn, then one left out, repeated along the line. Cosmetic styles use the
  // integer members.
  style[0].l = 3;
  style[1].l = 1;
  FLOAT_LONG width, state;
  width.l = 1;
  state.l = 0;
  LINEATTRS* attrs = plat_BuildLineAttrs(LA_STYLED, JOIN_ROUND, ENDCAP_ROUND, width, 0.0f, style, 2, state);
  BRUSHOBJ* brush = plat_BuildSolidBrush(line.values[4].colour);
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  auto f = hst_Fn<StrokePathFn>(player, INDEX_DrvStrokePath);
  // No transform is passed: a cosmetic line's width does not scale.
  const BOOL ok = f && path ? f(player->target, path, clip.get(), nullptr, brush, &origin, attrs, 0x0D0D) : FALSE;
  hst_CallResult(player, "DrvStrokePath dashed cosmetic", ok);
  clip.release();
  plat_FreeBrush(brush);
  plat_FreeLineAttrs(attrs);
  plat_FreePath(path);
  return HST_GO;
}

HostStep hst_PlayStretch24(HostPlayer* player, const HostLine& line) {
  const LONG w = local_Long(line, 0), h = local_Long(line, 1);
  SURFOBJ* source = plat_BuildBitmap(BMF_24BPP, w, h, 0, 0);
  for (LONG y = 0; source && y < h; ++y) {
    BYTE* row = plat_BitmapRow(source, y);
    for (LONG x = 0; x < w; ++x) {
      // Blue rises with x and green with y under a constant red. The byte cast wraps, so column 15
      // holds 240 and column 16 starts again at 0.
      row[3 * x] = static_cast<BYTE>(x * 16);
      row[3 * x + 1] = static_cast<BYTE>(y * 16);
      row[3 * x + 2] = 0x80;
    }
  }
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_IDENTITY, nullptr, 0);
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  RECTL dest{local_Long(line, 2), local_Long(line, 3), local_Long(line, 4), local_Long(line, 5)};
  RECTL src{0, 0, w, h};
  auto f = hst_Fn<StretchFn>(player, INDEX_DrvStretchBlt);
  const BOOL ok =
      f && source ? f(player->target, source, nullptr, clip.get(), xlate, nullptr, nullptr, &dest, &src, nullptr, 3) : FALSE;
  hst_CallResult(player, "DrvStretchBlt 24-bit", ok);
  clip.release();
  plat_FreeXlate(xlate);
  plat_FreeBitmap(source);
  return HST_GO;
}

HostStep hst_PlayCopy8(HostPlayer* player, const HostLine& line) {
  const LONG w = local_Long(line, 0), h = local_Long(line, 1), x = local_Long(line, 2), y = local_Long(line, 3);
  SURFOBJ* source = plat_BuildBitmap(BMF_8BPP, w, h, PLAT_BITMAP_TOPDOWN, 0);
  for (LONG row = 0; source && row < h; ++row) {
    BYTE* bytes = plat_BitmapRow(source, row);
    // The mask keeps the index within the four colours of the table below. Row 0 runs 0, 1, 2, 3
    // and row 1 runs 1, 2, 3, 0, which makes diagonal stripes.
    for (LONG i = 0; i < w; ++i) bytes[i] = static_cast<BYTE>((i + row) & 3);
  }
  const ULONG table[4] = {plat_EngColor(0, 0, 0), plat_EngColor(255, 0, 0), plat_EngColor(0, 255, 0),
                          plat_EngColor(0, 0, 255)};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table, 4);
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  // The reader holds X, Y and the size small enough for the sums.
  RECTL dest{x, y, x + w, y + h};
  POINTL src{0, 0};
  auto f = hst_Fn<CopyBitsFn>(player, INDEX_DrvCopyBits);
  const BOOL ok = f && source ? f(player->target, source, clip.get(), xlate, &dest, &src) : FALSE;
  hst_CallResult(player, "DrvCopyBits 8-bit indexed", ok);
  clip.release();
  plat_FreeXlate(xlate);
  plat_FreeBitmap(source);
  return HST_GO;
}

HostStep hst_PlayMask1(HostPlayer* player, const HostLine& line) {
  POINTL origin{0, 0};
  const LONG w = local_Long(line, 0), h = local_Long(line, 1), x = local_Long(line, 2), y = local_Long(line, 3);
  SURFOBJ* source = plat_BuildBitmap(BMF_1BPP, w, h, PLAT_BITMAP_TOPDOWN, 0);
  for (LONG row = 0; source && row < h; ++row) {
    BYTE* bytes = plat_BitmapRow(source, row);
    // A row of 10 pixels takes (10 + 7) / 8 = 2 bytes. Alternating 0x55 and 0xAA from row to row
    // gives a checkerboard of single pixels.
    for (LONG i = 0; i < (w + 7) / 8; ++i) bytes[i] = (row & 1) ? 0xAA : 0x55;
  }
  const ULONG table[2] = {plat_EngColor(0, 0, 0), plat_EngColor(255, 255, 255)};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table, 2);
  BRUSHOBJ* brush = plat_BuildSolidBrush(line.values[5].colour);
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  RECTL dest{x, y, x + w, y + h};
  POINTL src{0, 0};
  // The script picks the raster operation, so both a source and a brush are supplied for it to
  // combine. The bitmap goes in as the source; the driver's mask argument stays null.
  const ROP4 rop = static_cast<ROP4>(line.values[4].number);
  auto f = hst_Fn<BitBltFn>(player, INDEX_DrvBitBlt);
  const BOOL ok =
      f && source ? f(player->target, source, nullptr, clip.get(), xlate, &dest, &src, nullptr, brush, &origin, rop) : FALSE;
  hst_CallResult(player, "DrvBitBlt 1-bit mask", ok);
  clip.release();
  plat_FreeBrush(brush);
  plat_FreeXlate(xlate);
  plat_FreeBitmap(source);
  return HST_GO;
}

HostStep hst_PlayText(HostPlayer* player, const HostLine& line) {
  POINTL origin{0, 0};
  const LONG x = local_Long(line, 0), y = local_Long(line, 1);
  const std::string& word = line.values[2].text;
  ULONG colour = plat_EngColor(0, 0, 0);
  bool plain = false;
  // The last word on colour is the item list; with no colour item the text is black.
  for (const HostItem& item : line.items) {
    if (item.kind == TEXT_COLOUR) colour = static_cast<ULONG>(item.value);
    if (item.kind == TEXT_PLAIN) plain = true;
  }
  std::u16string text;
  // Each byte becomes one character. Reading it as unsigned keeps 0xE9 at 0x00E9 instead of
  // sign-extending it to 0xFFE9.
  for (unsigned char c : word) text.push_back(static_cast<char16_t>(c));
  // The reader holds the word to 256 characters: the positions fit.
  const LONG advance = 30 * static_cast<LONG>(text.size());
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character code itself serves as the glyph handle; no font lookup takes place. Glyphs
    // stand 30 pixels apart, so from x = 100 they fall at 100, 130 and 160.
    glyphs.push_back(text[i]);
    positions.push_back(POINTL{x + static_cast<LONG>(i) * 30, y});
  }
  PlatFontSpec spec{};
  spec.iUniq = 1;
  spec.flFontType = FO_TYPE_TRUETYPE;
  spec.xform = XFORML{0.02f, 0, 0, 0.02f, 0, 0};
  spec.familyName = u"Arial";
  FONTOBJ* font = plat_BuildFont(&spec);
  PlatStringSpec str{};
  str.count = static_cast<ULONG>(glyphs.size());
  // The string spec holds bare pointers into glyphs, positions and text, so none of these may be
  // changed between here and the end of the call.
  str.glyphs = glyphs.data();
  str.positions = positions.data();
  str.text = text.c_str();
  str.flAccel = SO_HORIZONTAL;
  str.background = RECTL{x, y - 40, x + advance, y + 10};
  str.pieceSize = 2;
  STROBJ* string = plat_BuildString(&str);
  RECTL opaque = str.background;
  // DrvTextOut reads extra rectangles until it meets an empty one, so the zero entry must stay
  // last. The first is a bar two pixels high below the text position.
  RECTL extra[2] = {{x, y + 4, x + advance, y + 6}, {0, 0, 0, 0}};
  BRUSHOBJ* fore = plat_BuildSolidBrush(colour);
  BRUSHOBJ* back = plat_BuildSolidBrush(plat_EngColor(255, 255, 0));
  DrawClip clip(player, plat_BuildTrivialClip(nullptr));
  // The engine asks how the font's glyphs are wanted before it draws them.
  auto mode = hst_Fn<ULONG (*)(DHPDEV, FONTOBJ*)>(player, INDEX_DrvGetGlyphMode);
  // A driver without this entry point counts as wanting glyph handles. The answer is only
  // reported; the DrvTextOut call below is the same whatever it is.
  const ULONG glyphMode = mode && font ? mode(player->pdev, font) : FO_HGLYPHS;
  hst_Result(player, "DrvGetGlyphMode",
             glyphMode == FO_HGLYPHS     ? "0 (FO_HGLYPHS: glyph handles)"
             : glyphMode == FO_GLYPHBITS ? "1 (FO_GLYPHBITS: glyph bitmaps)"
             : glyphMode == FO_PATHOBJ   ? "2 (FO_PATHOBJ: glyph outlines)"
                                         : std::to_string(glyphMode) + " (no such mode)");
  auto f = hst_Fn<TextOutFn>(player, INDEX_DrvTextOut);
  // With "plain" the driver gets neither the extra bar nor the opaque rectangle, so no background
  // is asked for although the back brush is still passed.
  const BOOL ok =
      f && font && string ? f(player->target, string, font, clip.get(), plain ? nullptr : extra,
                              plain ? nullptr : &opaque, fore, back, &origin, 0x0D0D)
                          : FALSE;
  hst_CallResult(player, "DrvTextOut \"" + word + "\"", ok);
  clip.release();
  plat_FreeBrush(back);
  plat_FreeBrush(fore);
  plat_FreeString(string);
  plat_FreeFont(font);
  return HST_GO;
}
