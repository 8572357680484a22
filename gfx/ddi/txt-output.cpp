// Text output: every glyph of a string as a device-font data command —
// its outline packed into points and path codes, or, for two Chinese faces
// drawn with simulated bold, its bitmap — with the opaque rectangle before
// the glyphs and the extra rectangles after them.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/module.h"
#include "doc-sides.h"
#include "drw.h"
#include "gcol.h"
#include "gfx-bodies.h"
#include "pcw.h"
#include "pws.h"
#include "txt.h"

namespace {

constexpr BYTE kKindGray = 3;
constexpr BYTE kKindRgb = 4;
constexpr BYTE kTargetFill = 2;
// local_BitmapBlock first fills the whole block with this byte, then clears the 22-byte header and
// copies the bitmap over it, so it stays visible only in the padding up to the next multiple of
// four.
constexpr BYTE kBitmapPadding = 0x11;
constexpr UINT kEmboldenString = 18;
constexpr char16_t kFangSong[] = u"\u4EFF\u5B8B_GB2312";
constexpr char16_t kKaiTi[] = u"\u6977\u4F53_GB2312";

// The face without a leading at sign.
std::u16string local_Bare(const WCHAR* name) {
  if (!name) return {};
  // Windows puts an at sign before the name of a face's vertical variant. Dropping it lets
  // local_UseBitmaps match both variants against one constant. A null name gives an empty string,
  // which matches neither face.
  std::u16string s(name);
  if (!s.empty() && s[0] == u'@') s.erase(0, 1);
  return s;
}

// Copies the bit pattern rather than converting the value, so the block receives the IEEE float in
// little-endian order. Both block builders size the vector before calling this, since it writes
// four bytes at a fixed offset.
void local_PutFloat(std::vector<BYTE>& b, size_t at, float v) {
  DWORD bits = 0;
  std::memcpy(&bits, &v, 4);
  cmn_PutLE32(b, at, bits);
}

// Exchanges the sides of a rectangle given backwards: {10, 5, 2, 8} becomes {2, 5, 10, 8}.
RECTL local_Ordered(const RECTL& r) {
  return RECTL{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
               r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

// The value of the resource module's string 18, 0 when it is absent.
LONG local_EmboldenSetting() {
  WCHAR text[32] = {};
  HMODULE resources = cmn_GetResourceModule();
  if (!resources || LoadStringW(resources, kEmboldenString, text, 32) <= 0) return 0;
  LONG value = 0;
  // Reading stops at the first character that is not a digit, so "12a" gives 12, and text that
  // starts with anything else gives 0, the same as an absent string.
  for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p) value = value * 10 + (*p - u'0');
  return value;
}

// What one txt_TextOut call shares with its glyph loop. The pointers are borrowed from the engine
// for the length of the call. The loop changes index and first, and both must survive from one
// enumerated piece to the next, so the job is passed by reference.
struct TextJob {
  PdevContext* context;
  STROBJ* string;
  FONTOBJ* font;
  const IFIMETRICS* ifi;
  bool bitmapMode;
  float emPoints;
  BYTE strength;
  BYTE italic;
  ULONG index;  // glyphs drawn so far, across pieces
  // Position of the string's first glyph, the base from which local_Position computes the others
  // when the string has a fixed advance.
  POINTL first{};
};

// The em size in points: the transformed em vector in 28.4 units divided by
// the print quality, times 4.5.
float local_EmPoints(PdevContext* context, FONTOBJ* font, const IFIMETRICS* ifi) {
  POINTL em{0, ifi ? ifi->fwdUnitsPerEm : 0};
  POINTFIX out{};
  XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(font), XF_LTOFX, 1, &em, &out);
  LONG quality = pdev_GetDmShort(context, offsetof(DEVMODEW, dmPrintQuality));
  // DEVMODE also uses negative print qualities as predefined codes such as draft or high. These
  // are no resolution to divide by, so 600 stands in for them and for zero.
  if (quality <= 0) quality = 600;
  // The factor is 72 points per inch over 16 fixed-point steps per pixel. A vector of length 1600
  // is 100 pixels, and at 600 per inch 1600 / 600 * 4.5 gives 12 points.
  return static_cast<float>(txt_VectorLength(out.x, out.y)) / static_cast<float>(quality) * 4.5f;
}

// One glyph's bitmap block; false for a size the block cannot hold.
bool local_BitmapBlock(const GLYPHBITS* bits, std::vector<BYTE>* block) {
  // Each limit comes from a field of the header: height and width are stored in 16 bits, the bytes
  // per row in 8. The last one decides the width: 2040 pixels need 255 bytes and pass, 2041 need
  // 256 and fail.
  if (bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0 || bits->sizlBitmap.cx > 0xFFFF ||
      bits->sizlBitmap.cy > 0xFFFF || (bits->sizlBitmap.cx + 7) / 8 > 0xFF)
    return false;
  const DWORD width = static_cast<DWORD>(bits->sizlBitmap.cx);
  const DWORD height = static_cast<DWORD>(bits->sizlBitmap.cy);
  const DWORD perRow = (width + 7) / 8;
  const size_t bitmap = static_cast<size_t>(perRow) * height;
  // Header plus bitmap, rounded up to a multiple of four. A glyph of 20 x 9 pixels has 3 bytes per
  // row and 27 in all; 22 + 27 = 49 becomes 52, leaving three padding bytes.
  const size_t size = (bitmap + 25) & ~static_cast<size_t>(3);
  block->assign(size < 22 + bitmap ? 22 + bitmap : size, kBitmapPadding);
  std::vector<BYTE>& b = *block;
  std::memset(b.data(), 0, 22);
  // The first byte tells the two block kinds apart: 2 for a bitmap, 1 for the outline made by
  // txt_OutlineBlock.
  b[0] = 2;
  cmn_PutLE32(b, 4, static_cast<DWORD>(size));
  local_PutFloat(b, 8, static_cast<float>(bits->ptlOrigin.x));
  local_PutFloat(b, 12, static_cast<float>(bits->ptlOrigin.y));
  cmn_PutLE16(b, 16, static_cast<WORD>(height));
  cmn_PutLE16(b, 18, static_cast<WORD>(width));
  b[20] = static_cast<BYTE>(perRow);
  b[21] = 1;
  std::memcpy(b.data() + 22, bits->aj, bitmap);
  return true;
}

// The position of glyph i of the whole string.
POINTL local_Position(const TextJob& job, const GLYPHPOS& glyph) {
  const STROBJ* s = job.string;
  if (s->ulCharInc == 0) return glyph.ptl;
  // With a fixed advance the engine fills in only the first glyph's position, so the rest are
  // counted from it. The index runs over the whole string, not the current piece; otherwise each
  // new piece would start again at the first position.
  LONG step = static_cast<LONG>(job.index * s->ulCharInc);
  if (s->flAccel & SO_REVERSED) step = -step;
  POINTL p = job.first;
  if (s->flAccel & SO_VERTICAL)
    p.y += step;
  else
    p.x += step;
  return p;
}

// Draws one piece of the string and moves job.index on for the next. The first glyph that fails
// ends the loop with false; commands already written for earlier glyphs stay in the output.
bool local_DrawGlyphs(TextJob& job, GLYPHPOS* glyphs, ULONG count) {
  PdevContext* context = job.context;
  for (ULONG k = 0; k < count; ++k, ++job.index) {
    if (job.index == 0) job.first = glyphs[k].ptl;
    const POINTL at = local_Position(job, glyphs[k]);
    HGLYPH handle = glyphs[k].hg;
    std::vector<BYTE> block;
    if (job.bitmapMode) {
      GLYPHDATA* data = nullptr;
      if (FONTOBJ_cGetGlyphs(job.font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
          !data->gdf.pgb)
        return false;
      if (!local_BitmapBlock(data->gdf.pgb, &block)) return false;
      if (pws_DrawDataFont(context->writer, static_cast<float>(at.x), static_cast<float>(at.y), block.data()) != 0)
        return false;
    } else {
      GLYPHDATA* data = nullptr;
      if (FONTOBJ_cGetGlyphs(job.font, FO_PATHOBJ, 1, &handle, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
          !data->gdf.ppo)
        return false;
      if (txt_OutlineBlock(data->gdf.ppo, job.strength, job.italic, job.emPoints, &block) != 0) return false;
      const STROBJ* s = job.string;
      // The character code is 0 when the string has no source text or the index lies past it.
      const WCHAR character = s->pwszOrg && job.index < s->cGlyphs ? s->pwszOrg[job.index] : 0;
      // The low 16 bits of the font's unique number go in the upper half, the character in the
      // lower. pws_DrawDataFont has no parameter for this value, so outlines go straight to the
      // command writer.
      const DWORD value = (job.font->iUniq << 16) | character;
      const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
      if (pcw_DrawDataFont(context->output, x, y, value, block.data()) != 0) return false;
    }
  }
  return true;
}

// The text colour: the brush's solid colour, detected and converted, or
// the watermark's dot pattern.
bool local_SetTextColour(PdevContext* context, BRUSHOBJ* brush, MIX mix) {
  PdlWriterState* writer = context->writer;
  if (pws_SetDrawMode(writer, 2) != 0) return false;
  if (pws_SetRopMode(writer, 1, mix & 0xFF) != 0) return false;
  // 0xFFFFFFFF marks a brush that is not a solid colour; such text is drawn in black.
  const ULONG solid = brush->iSolidColor == 0xFFFFFFFF ? 0 : brush->iSolidColor;
  // The engine's index is 0x00RRGGBB; pipeline pixels are blue, green, red.
  const BYTE pixel[3] = {static_cast<BYTE>(solid), static_cast<BYTE>(solid >> 8), static_cast<BYTE>(solid >> 16)};
  if (gcol_DetectPixel(context, pixel) != 0) return false;
  if (doc_IsWatermarkDrawing(context)) {
    if (doc_GetWatermarkMode(context) != 0) {
      // First and third bytes exchanged, then packed (b0 << 16) | (b1 << 8) | b2.
      const BYTE b0 = pixel[2], b1 = pixel[1], b2 = pixel[0];
      // The two exchanges cancel out: for the index 0xFF8000 the pixel is {00, 80, FF} and the
      // packed value is 0xFF8000 again.
      return pws_SetDotPattern(writer, kTargetFill, (static_cast<DWORD>(b0) << 16) | (b1 << 8) | b2) == 0;
    }
    const BYTE rgb[3] = {pixel[2], pixel[1], pixel[0]};
    return pws_SetSolidColor(writer, kTargetFill, kKindRgb, rgb, 0) == 0;
  }
  BYTE converted[3] = {};
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  const int result = gcol_ConvertColour(context->colour, context->colourResult, context, &settings, pixel, converted, 1,
                                        1, GCOL_KIND_TEXT, FALSE);
  // Result 2 means gray, with only the first converted byte used; result 1 means three bytes,
  // still blue first, which are exchanged below. Other results fail the text call.
  if (result == 2) return pws_SetSolidColor(writer, kTargetFill, kKindGray, converted, 0) == 0;
  if (result != 1) return false;
  const BYTE rgb[3] = {converted[2], converted[1], converted[0]};
  return pws_SetSolidColor(writer, kTargetFill, kKindRgb, rgb, 0) == 0;
}

bool local_UseBitmaps(const FONTOBJ* font, const IFIMETRICS* ifi) {
  if (!ifi || !(font->flFontType & FO_SIM_BOLD)) return false;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  // Requires Windows 5.1 or later; 5.0 and older versions draw these faces as outlines too.
  if (version.dwMajorVersion < 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion < 1)) return false;
  // The name fields of IFIMETRICS are byte offsets from the start of the structure, hence the byte
  // pointer before the cast.
  auto name = [ifi](PTRDIFF at) {
    return local_Bare(reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + at));
  };
  const std::u16string family = name(ifi->dpwszFamilyName);
  const std::u16string face = name(ifi->dpwszFaceName);
  return (family == kFangSong && face == kFangSong) || (family == kKaiTi && face == kKaiTi);
}

bool local_Rectangle(PdevContext* context, const RECTL& rect) {
  const RECTL ordered = local_Ordered(rect);
  return pws_DrawRectangle(context->writer, &ordered) == 0;
}

}  // namespace

// txt_OutlineBlock: the outline glyph block of a glyph path.
// path (null: -1), emboldening and italic bytes, em size in points, block (null: -1). Returns 0 / -1.
int txt_OutlineBlock(PATHOBJ* path, BYTE strength, BYTE italic, float emPoints, std::vector<BYTE>* block) {
  if (!path || !block) return -1;
  std::vector<float> points;
  std::vector<BYTE> codes;
  PATHDATA data{};
  PATHOBJ_vEnumStart(path);
  bool more = true;
  while (more) {
    more = PATHOBJ_bEnum(path, &data) != FALSE;
    ULONG i = 0;
    // An empty piece has no pptfx[0] to read. The continue goes back to the loop test, so an empty
    // last piece still ends the enumeration.
    if (data.count == 0) continue;
    if (data.flags & PD_BEGINSUBPATH) {
      codes.push_back(1);
      points.push_back(static_cast<float>(data.pptfx[0].x) * 0.0625f);
      points.push_back(static_cast<float>(data.pptfx[0].y) * 0.0625f);
      i = 1;
    }
    if (data.flags & PD_BEZIERS) {
      // A curve segment takes three points. With a starting point and seven points in all, six
      // remain and code 4 is stored at i = 1 and i = 4. A remainder makes the glyph malformed.
      if ((data.count - i) % 3 != 0) return -1;
      for (; i < data.count; ++i) {
        if ((i - (data.flags & PD_BEGINSUBPATH ? 1 : 0)) % 3 == 0) codes.push_back(4);
        points.push_back(static_cast<float>(data.pptfx[i].x) * 0.0625f);
        points.push_back(static_cast<float>(data.pptfx[i].y) * 0.0625f);
      }
    } else {
      for (; i < data.count; ++i) {
        codes.push_back(2);
        points.push_back(static_cast<float>(data.pptfx[i].x) * 0.0625f);
        points.push_back(static_cast<float>(data.pptfx[i].y) * 0.0625f);
      }
    }
    // A subpath can be spread over several pieces, so the close code waits for the piece that ends
    // it.
    if ((data.flags & PD_ENDSUBPATH) && (data.flags & PD_CLOSEFIGURE)) codes.push_back(5);
  }
  // The end code is stored even for a glyph without points, such as a space, whose block is then
  // 20 bytes with 0x60 at offset 16.
  codes.push_back(6);
  const size_t pointCount = points.size() / 2;
  const size_t codeBytes = (codes.size() + 1) / 2;
  if (pointCount > 0xFFFF || codes.size() > 0xFFFF) return -1;
  const size_t size = (codeBytes + pointCount * 8 + 19) & ~static_cast<size_t>(3);
  block->assign(size < 16 + pointCount * 8 + codeBytes ? 16 + pointCount * 8 + codeBytes : size, 0);
  std::vector<BYTE>& b = *block;
  b[0] = 1;
  b[1] = strength;
  b[2] = 0;
  b[3] = italic;
  cmn_PutLE32(b, 4, static_cast<DWORD>(size));
  local_PutFloat(b, 8, emPoints);
  cmn_PutLE16(b, 12, static_cast<WORD>(pointCount));
  cmn_PutLE16(b, 14, static_cast<WORD>(codes.size()));
  for (size_t k = 0; k < points.size(); ++k) local_PutFloat(b, 16 + 4 * k, points[k]);
  // Two codes share a byte, the earlier in the high half; the block was zero-filled, so they can
  // be ORed in. A closed triangle gives 1, 2, 2, 5, 6, stored after the points as 0x12, 0x25,
  // 0x60.
  for (size_t k = 0; k < codes.size(); ++k) {
    BYTE& at = b[16 + pointCount * 8 + k / 2];
    at = static_cast<BYTE>(k % 2 == 0 ? at | (codes[k] << 4) : at | codes[k]);
  }
  return 0;
}

// txt_EmboldenStrength: the outline's emboldening byte for a print quality,
// an em size in points, the writer's OS class and the value of string 18.
BYTE txt_EmboldenStrength(LONG quality, float emPoints, DWORD osClass, LONG setting) {
  double g;
  if (osClass == 3) {
    if (setting == 0) return 0;
    g = 640;
  } else {
    g = setting == 0 ? 485 : 360;
  }
  // At quality 600 and 12 points f is 1200. With g = 485 that gives 2.97, cut to 2, and the result
  // is 10.
  const double f = static_cast<double>(quality) * emPoints * 100.0 / 600.0;
  LONG l;
  if (f > 2900) {
    // Beyond 2900 the strength grows by one for each 600, starting from the quotient reached at
    // 2900. The cap of 247 keeps the final + 8 within a byte.
    double m = (f - 2900) / 600 + 2900 / g;
    l = static_cast<LONG>(m);
    if (l > 247) l = 247;
  } else {
    l = static_cast<LONG>(f / g + 0.5);
  }
  return static_cast<BYTE>(l) != 0 ? static_cast<BYTE>(l + 8) : 0;
}

// txt_TextOut: body of DrvTextOut. TRUE, or FALSE (missing argument,
// failed document, a drawing or writer failure, a malformed glyph).
BOOL txt_TextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
  if (!surface || !string || !font || !foreground) return FALSE;
  PdevContext* context = pdev_FromSurface(surface);
  if (!pdev_IsValid(context) || (context->entryFlags & PDEV_DOC_FAILED)) return FALSE;
  if (context->fax.faxJob && context->fax.options.coverPageOnly) return TRUE;
  if (imq_Flush(context, 1) != 0) return FALSE;
  if (doc_EnsurePageBody(context) != 0 || !context->writer) return FALSE;
  if (!doc_IsUnclippedOverlay(context)) {
    if (clip || doc_IsWatermarkDrawing(context)) {
      if (!drw_SetClip(context, clip, &string->rclBkGround, nullptr)) return FALSE;
    }
  }
  const POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
  if (opaque) {
    const ROP4 rop = drw_MixToRop4(mix);
    if (!drw_SelectBrush(context, kTargetFill, &origin, opaqueBrush, &rop)) return FALSE;
    if (pws_SetFillMode(context->writer, 1) != 0 || pws_SetDrawMode(context->writer, 2) != 0) return FALSE;
    if (!local_Rectangle(context, *opaque)) return FALSE;
  }

  TextJob job{};
  job.context = context;
  job.string = string;
  job.font = font;
  job.ifi = FONTOBJ_pifi(font);
  job.bitmapMode = local_UseBitmaps(font, job.ifi);
  job.emPoints = local_EmPoints(context, font, job.ifi);
  job.italic = (font->flFontType & FO_SIM_ITALIC) ? 1 : 0;
  if (font->flFontType & FO_SIM_BOLD) {
    LONG quality = pdev_GetDmShort(context, offsetof(DEVMODEW, dmPrintQuality));
    job.strength = txt_EmboldenStrength(quality, job.emPoints, context->writer->osClass, local_EmboldenSetting());
  }
  // Must follow the opaque rectangle, whose brush was selected for the same fill target and would
  // otherwise colour the glyphs.
  if (!local_SetTextColour(context, foreground, mix)) return FALSE;
  if (string->pgp) {
    if (!local_DrawGlyphs(job, string->pgp, string->cGlyphs)) return FALSE;
  } else {
    STROBJ_vEnumStart(string);
    BOOL more = TRUE;
    while (more) {
      ULONG count = 0;
      GLYPHPOS* glyphs = nullptr;
      more = STROBJ_bEnum(string, &count, &glyphs);
      // DDI_ERROR is non-zero, so without this test it would pass for "more pieces follow".
      if (more == static_cast<BOOL>(DDI_ERROR)) return FALSE;
      if (count && glyphs && !local_DrawGlyphs(job, glyphs, count)) return FALSE;
    }
  }

  // A list that starts with its all-zero end draws nothing.
  if (extra && (extra->left || extra->top || extra->right || extra->bottom)) {
    const ROP4 rop = drw_MixToRop4(mix);
    if (!drw_SelectBrush(context, kTargetFill, &origin, foreground, &rop)) return FALSE;
    if (pws_SetFillMode(context->writer, 1) != 0) return FALSE;
    for (const RECTL* r = extra; r->left || r->top || r->right || r->bottom; ++r)
      if (!local_Rectangle(context, *r)) return FALSE;
  }
  return TRUE;
}

// txt_GetGlyphMode: body of DrvGetGlyphMode. Always FO_GLYPHBITS (1).
ULONG txt_GetGlyphMode(DHPDEV /*pdev*/, FONTOBJ* /*font*/) { return FO_GLYPHBITS; }
