// Fonts, strings and glyphs: the canned glyph table, the font and string
// builders and services, the computed glyph set and engine resources.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "gdi-private.h"
#include "platform/resources.h"

namespace {

// Builds fonts and strings out of synthetic metrics and a computed glyph shape, and answers the
// drawing services that read them back. A builder fills a private record, registers it under the
// address of its embedded public object and returns that address; the services then look the
// record up by it, so an unregistered pointer is turned away without being read. Results point
// into storage the record owns, and they end with the matching free call. Glyph sets and module
// resources at the end stand apart from that registry.
std::atomic<ULONG> g_nextFontUniq{1};

// Stores each character low byte first at byte offset at. The block must already be large enough,
// and no terminator is written: the zero fill behind the text serves as one.
void local_PutWide(std::vector<std::byte>& block, size_t at, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    block[at + 2 * i] = static_cast<std::byte>(text[i] & 0xFF);
    block[at + 2 * i + 1] = static_cast<std::byte>(text[i] >> 8);
  }
}

// A null text gives an empty string, so callers need no check of their own.
std::u16string local_Copy(LPCWSTR text) {
  std::u16string out;
  for (const WCHAR* p = text; p != nullptr && *p; ++p) out.push_back(*p);
  return out;
}

// Bytes of a wide name with its terminator, rounded up to 4.
size_t local_NameBytes(const std::u16string& name) { return ((name.size() + 1) * 2 + 3) & ~static_cast<size_t>(3); }

}  // namespace

// ---------------------------------------------------------------------------
// The canned glyph table (documented in gdi-builders.h).

void gdi_CannedGlyphSize(HGLYPH glyph, LONG* width, LONG* height) {
  // Only the low four bits shape the glyph: widths run from 4 to 7 and heights from 6 to 9. Glyph
  // 0x0B has low bits 11 and next bits 10, so it is 7 wide and 8 high.
  const ULONG g = static_cast<ULONG>(glyph & 0xFF);
  *width = 4 + static_cast<LONG>(g & 3);
  *height = 6 + static_cast<LONG>((g >> 2) & 3);
}

std::vector<GdiPathRecord> gdi_CannedGlyphOutline(HGLYPH glyph) {
  LONG w, t;
  gdi_CannedGlyphSize(glyph, &w, &t);
  // FIX counts sixteenths of a pixel, so a width of 5 becomes 80. Negative y lies above the
  // baseline.
  const FIX W = 16 * w, T = 16 * t;
  GdiPathRecord lines{PD_BEGINSUBPATH, {{0, 0}, {W, 0}, {W, -T}}};
  // The curve continues from the last line point (W, -T): two control points one pixel higher,
  // then the end point (0, -T). Closing the figure adds the left side back to the origin.
  GdiPathRecord curve{PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{W - 16, -T - 16}, {16, -T - 16}, {0, -T}}};
  return {lines, curve};
}

// The returned record lies inside bytes, so it is valid only until that vector is resized or
// destroyed.
GLYPHBITS* gdi_CannedGlyphBits(HGLYPH glyph, std::vector<std::byte>* bytes) {
  LONG w, t;
  gdi_CannedGlyphSize(glyph, &w, &t);
  bytes->assign(offsetof(GLYPHBITS, aj) + static_cast<size_t>(std::max<LONG>(t, 4)), std::byte{0});
  auto* bits = reinterpret_cast<GLYPHBITS*>(bytes->data());
  bits->ptlOrigin = POINTL{0, -t};
  bits->sizlBitmap = SIZEL{w, t};
  // One byte holds a row because w is at most 7, leftmost pixel in the top bit. For w = 5, full is
  // 0xF8 and sides is 0x88, which draws a hollow box.
  const BYTE full = static_cast<BYTE>(0xFF00u >> w);
  const BYTE sides = static_cast<BYTE>(0x80u | (0x80u >> (w - 1)));
  // The rows run past the declared aj[] into the bytes allocated behind it.
  std::byte* rows = bytes->data() + offsetof(GLYPHBITS, aj);
  for (LONG row = 0; row < t; ++row) rows[row] = std::byte{(row == 0 || row == t - 1) ? full : sides};
  return bits;
}

// ---------------------------------------------------------------------------
// Fonts.

PLATAPI FONTOBJ* plat_BuildFont(const PlatFontSpec* spec) {
  if (spec == nullptr) return nullptr;
  const std::u16string family = local_Copy(spec->familyName);
  const std::u16string face = spec->faceName != nullptr ? local_Copy(spec->faceName) : family;
  // Zero in the spec means a default, most of them scaled from the em. An em of 2048 gives
  // ascender 1638, descender 409 and average width 1024.
  const FWORD em = spec->unitsPerEm != 0 ? spec->unitsPerEm : 2048;
  const FWORD ascender = spec->ascender != 0 ? spec->ascender : static_cast<FWORD>(em * 4 / 5);
  const FWORD descender = spec->descender != 0 ? spec->descender : static_cast<FWORD>(em / 5);
  const FWORD average = spec->aveCharWidth != 0 ? spec->aveCharWidth : static_cast<FWORD>(em / 2);
  const FWORD maximum = spec->maxCharInc != 0 ? spec->maxCharInc : em;
  const LONG resolution = spec->resolution != 0 ? spec->resolution : 600;

  auto* font = new GdiFont();
  // The block holds the metrics, the family name, the face name and four zero bytes, which are the
  // empty string shared by style and unique name. The dpwsz members are byte offsets from the
  // start of the block.
  const size_t familyAt = sizeof(IFIMETRICS);
  const size_t faceAt = familyAt + local_NameBytes(family);
  const size_t emptyAt = faceAt + local_NameBytes(face);
  // The zero fill also terminates both names, as local_NameBytes leaves room for it.
  font->ifi.assign(emptyAt + 4, std::byte{0});
  local_PutWide(font->ifi, familyAt, family);
  local_PutWide(font->ifi, faceAt, face);
  IFIMETRICS ifi{};
  ifi.cjThis = static_cast<ULONG>(font->ifi.size());
  ifi.dpwszFamilyName = static_cast<PTRDIFF>(familyAt);
  ifi.dpwszFaceName = static_cast<PTRDIFF>(faceAt);
  ifi.dpwszStyleName = static_cast<PTRDIFF>(emptyAt);
  ifi.dpwszUniqueName = static_cast<PTRDIFF>(emptyAt);
  ifi.jWinCharSet = spec->charSet;
  ifi.jWinPitchAndFamily = spec->pitchAndFamily;
  ifi.usWinWeight = spec->weight != 0 ? spec->weight : 400;
  ifi.flInfo = FM_INFO_ARB_XFORMS | FM_INFO_RIGHT_HANDED;
  ifi.fwdUnitsPerEm = em;
  ifi.fwdLowestPPEm = 9;
  ifi.fwdWinAscender = ascender;
  ifi.fwdWinDescender = descender;
  ifi.fwdMacAscender = ascender;
  // The spec's descender is a positive distance below the baseline. The Win field keeps it so,
  // while the Mac and Typo fields and the font box take it negated.
  ifi.fwdMacDescender = static_cast<FWORD>(-descender);
  ifi.fwdTypoAscender = ascender;
  ifi.fwdTypoDescender = static_cast<FWORD>(-descender);
  ifi.fwdAveCharWidth = average;
  ifi.fwdMaxCharInc = maximum;
  ifi.fwdCapHeight = static_cast<FWORD>(ascender * 7 / 10);
  ifi.fwdXHeight = static_cast<FWORD>(ascender / 2);
  ifi.fwdUnderscoreSize = static_cast<FWORD>(em / 20);
  ifi.fwdUnderscorePosition = static_cast<FWORD>(-em / 10);
  ifi.fwdStrikeoutSize = static_cast<FWORD>(em / 20);
  ifi.fwdStrikeoutPosition = static_cast<FWORD>(ascender / 3);
  ifi.chFirstChar = 0x20;
  ifi.chLastChar = 0xFF;
  ifi.chDefaultChar = 0x1F;
  ifi.chBreakChar = 0x20;
  ifi.wcFirstChar = 0x20;
  ifi.wcLastChar = 0xFFFC;
  ifi.wcDefaultChar = 0x1F;
  ifi.wcBreakChar = 0x20;
  ifi.ptlBaseline = POINTL{1, 0};
  ifi.ptlAspect = POINTL{resolution, resolution};
  ifi.ptlCaret = POINTL{0, 1};
  ifi.rclFontBox = RECTL{0, ascender, maximum, -descender};
  memcpy(ifi.achVendId, "Unkn", 4);
  ifi.panose.bFamilyType = 2;
  // Maps the weight to the panose scale in steps of 100: 400 gives 5 and 700 gives 8.
  ifi.panose.bWeight = static_cast<BYTE>(ifi.usWinWeight / 100 + 1);
  memcpy(font->ifi.data(), &ifi, sizeof ifi);

  font->xform = gdi_NewXform(spec->xform);
  // A nonzero number from the spec is used as it is and does not advance the counter.
  font->fo.iUniq = spec->iUniq != 0 ? spec->iUniq : g_nextFontUniq++;
  font->fo.iFace = 1;
  // Only the horizontal scale counts, and the absolute value keeps a mirrored font positive: 2048
  // with eM11 = -0.5 gives 1024.
  font->fo.cxMax = static_cast<ULONG>(std::abs(static_cast<double>(maximum) * spec->xform.eM11));
  font->fo.flFontType = spec->flFontType;
  font->fo.iTTUniq = font->fo.iUniq;
  font->fo.sizLogResPpi = SIZEL{resolution, resolution};
  gdi_Register(GDI_KIND_FONT, &font->fo, font);
  gdi_Log("plat_BuildFont(uniq=%u, type=0x%X, em=%d) = %s", font->fo.iUniq, font->fo.flFontType, em,
          gdi_Pointer(&font->fo));
  return &font->fo;
}

// Frees the transform, the last outline and the metrics with the font, so pointers handed out by
// the FONTOBJ services end here. An unknown pointer is ignored.
PLATAPI VOID plat_FreeFont(FONTOBJ* fo) {
  GdiFont* font = gdi_Lookup<GdiFont>(GDI_KIND_FONT, fo);
  if (font == nullptr) return;
  gdi_Unregister(fo);
  gdi_DeleteXform(font->xform);
  if (font->glyphPath != nullptr) EngDeletePath(font->glyphPath);
  delete font;
}

PLATAPI XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* fo) {
  GdiFont* font = gdi_Lookup<GdiFont>(GDI_KIND_FONT, fo);
  XFORMOBJ* result = font != nullptr ? &font->xform->xo : nullptr;
  // fo is read only when the lookup succeeded, since an unknown pointer may not be readable.
  gdi_Log("FONTOBJ_pxoGetXform(font{uniq=%u}) = %s", font != nullptr ? fo->iUniq : 0u, gdi_Pointer(result));
  return result;
}

// The metrics stay owned by the font; the pointer leads straight into its block, not to a copy.
PLATAPI IFIMETRICS* FONTOBJ_pifi(FONTOBJ* fo) {
  GdiFont* font = gdi_Lookup<GdiFont>(GDI_KIND_FONT, fo);
  IFIMETRICS* result = font != nullptr ? reinterpret_cast<IFIMETRICS*>(font->ifi.data()) : nullptr;
  gdi_Log("FONTOBJ_pifi(font{uniq=%u}) = %s", font != nullptr ? fo->iUniq : 0u, gdi_Pointer(result));
  return result;
}

// Serves one glyph per call, as a bitmap or an outline. The font has a single glyph record, so a
// successful call overwrites the result of the one before; a refused call nulls *glyph and leaves
// that record alone.
PLATAPI ULONG FONTOBJ_cGetGlyphs(FONTOBJ* fo, ULONG mode, ULONG count, HGLYPH* handles, PVOID* glyph) {
  GdiFont* font = gdi_Lookup<GdiFont>(GDI_KIND_FONT, fo);
  ULONG result = 0;
  if (font != nullptr && count == 1 && handles != nullptr && glyph != nullptr &&
      (mode == FO_GLYPHBITS || mode == FO_PATHOBJ)) {
    const HGLYPH hg = handles[0];
    LONG w, t;
    gdi_CannedGlyphSize(hg, &w, &t);
    // The previous outline is released in both modes, before the record that refers to it is
    // cleared. The font owns the path.
    if (font->glyphPath != nullptr) {
      EngDeletePath(font->glyphPath);
      font->glyphPath = nullptr;
    }
    GLYPHDATA& data = font->glyph;
    data = GLYPHDATA{};
    if (mode == FO_PATHOBJ) {
      font->glyphPath = gdi_NewPath(gdi_CannedGlyphOutline(hg), 0);
      data.gdf.ppo = font->glyphPath;
    } else {
      data.gdf.pgb = gdi_CannedGlyphBits(hg, &font->glyphBits);
    }
    data.hg = hg;
    // The advance is one pixel wider than the ink, in sixteenths: w = 5 gives 96.
    data.fxD = data.fxAB = 16 * (w + 1);
    data.fxInkTop = 16 * t;
    data.rclInk = RECTL{0, -t, w, 0};
    // The 64-bit advance carries the same FIX value in its upper half; the lower half stays zero.
    data.ptqD.x.HighPart = data.fxD;
    *glyph = &data;
    result = 1;
  } else if (glyph != nullptr) {
    *glyph = nullptr;
  }
  gdi_Log("FONTOBJ_cGetGlyphs(font{uniq=%u}, mode=%u, count=%u, hg=0x%X) = %u", font != nullptr ? fo->iUniq : 0u, mode,
          count, handles != nullptr && count > 0 ? static_cast<unsigned>(handles[0]) : 0u, result);
  return result;
}

// ---------------------------------------------------------------------------
// Strings.

PLATAPI STROBJ* plat_BuildString(const PlatStringSpec* spec) {
  if (spec == nullptr || spec->count == 0 || spec->glyphs == nullptr || spec->positions == nullptr) return nullptr;
  auto* string = new GdiString();
  const ULONG n = spec->count;
  // The arrays get their final size before the loop, because each GLYPHPOS keeps the address of an
  // element of defs; growing defs later would leave those pointers dangling.
  string->glyphs.resize(n);
  string->defs.resize(n);
  string->bits.resize(n);
  for (ULONG i = 0; i < n; ++i) {
    string->defs[i].pgb = gdi_CannedGlyphBits(spec->glyphs[i], &string->bits[i]);
    string->glyphs[i] = GLYPHPOS{spec->glyphs[i], &string->defs[i], spec->positions[i]};
  }
  // Exactly n characters are read, one per glyph, so the text must be at least that long.
  if (spec->text != nullptr) string->text.assign(spec->text, spec->text + n);
  string->so.cGlyphs = n;
  string->so.flAccel = spec->flAccel;
  string->so.ulCharInc = spec->charInc;
  string->so.rclBkGround = spec->background;
  string->so.pwszOrg = spec->text != nullptr ? string->text.data() : nullptr;
  string->pieceSize = spec->pieceSize;
  // A piece size of 0 exposes the whole array at once. Otherwise pgp is null and the reader has to
  // fetch the glyphs through STROBJ_bEnum.
  string->so.pgp = spec->pieceSize == 0 ? string->glyphs.data() : nullptr;
  gdi_Register(GDI_KIND_STRING, &string->so, string);
  gdi_Log("plat_BuildString(glyphs=%u, charInc=%u, accel=0x%X, piece=%u) = %s", n, spec->charInc, spec->flAccel,
          spec->pieceSize, gdi_Pointer(&string->so));
  return &string->so;
}

PLATAPI VOID plat_SetStringPieceSize(STROBJ* so, ULONG pieceSize) {
  GdiString* string = gdi_Lookup<GdiString>(GDI_KIND_STRING, so);
  if (string == nullptr) return;
  // The cursor is not touched, so an enumeration under way goes on from its place with the new
  // piece size.
  string->pieceSize = pieceSize;
  string->so.pgp = pieceSize == 0 ? string->glyphs.data() : nullptr;
}

PLATAPI VOID plat_FreeString(STROBJ* so) {
  GdiString* string = gdi_Lookup<GdiString>(GDI_KIND_STRING, so);
  if (string == nullptr) return;
  gdi_Unregister(so);
  delete string;
}

// Rewinds the cursor. A new string already starts at 0, but a second pass over the glyphs needs
// this call.
PLATAPI VOID STROBJ_vEnumStart(STROBJ* so) {
  GdiString* string = gdi_Lookup<GdiString>(GDI_KIND_STRING, so);
  if (string != nullptr) string->cursor = 0;
  gdi_Log("STROBJ_vEnumStart(str{glyphs=%u})", string != nullptr ? so->cGlyphs : 0u);
}

// Hands out the next piece and returns whether more follow. Five glyphs in pieces of 2 come as 2
// TRUE, 2 TRUE, 1 FALSE, so the last piece arrives together with FALSE and must be used before the
// loop ends. A further call gives count 0 and a null pointer.
PLATAPI BOOL STROBJ_bEnum(STROBJ* so, ULONG* count, GLYPHPOS** glyphs) {
  GdiString* string = gdi_Lookup<GdiString>(GDI_KIND_STRING, so);
  if (string == nullptr || count == nullptr || glyphs == nullptr) {
    gdi_Log("STROBJ_bEnum(%s) = DDI_ERROR", gdi_Pointer(so));
    // DDI_ERROR is nonzero, so a caller testing only for truth would take it for more glyphs;
    // count and glyphs are left unwritten.
    return static_cast<BOOL>(DDI_ERROR);
  }
  const ULONG total = static_cast<ULONG>(string->glyphs.size());
  const ULONG piece = string->pieceSize == 0 ? total : string->pieceSize;
  // The cursor never passes total, so the unsigned subtraction cannot wrap.
  const ULONG n = std::min(piece, total - string->cursor);
  *count = n;
  *glyphs = n != 0 ? &string->glyphs[string->cursor] : nullptr;
  const ULONG first = string->cursor;
  string->cursor += n;
  const BOOL more = string->cursor < total;
  gdi_Log("STROBJ_bEnum(str{glyphs=%u}) = %d {first=%u,count=%u}", total, more, first, n);
  return more;
}

// ---------------------------------------------------------------------------
// Glyph sets and resources.

PLATAPI FD_GLYPHSET* EngComputeGlyphSet(INT codePage, INT first, INT count) {
  FD_GLYPHSET* set = nullptr;
  // The range must end within 16-bit characters. Subtracting the already checked count avoids the
  // overflow that first + count could have: with count 0x100, first may be at most 0xFF00.
  if (count >= 1 && count <= 0xFFFF && first >= 0 && first <= 0x10000 - count) {
    const size_t handlesAt = (sizeof(FD_GLYPHSET) + alignof(HGLYPH) - 1) & ~(alignof(HGLYPH) - 1);
    // Header, single run and handle array share one allocation, so phg points into the set itself
    // and must not be freed separately.
    const size_t bytes = handlesAt + sizeof(HGLYPH) * static_cast<size_t>(count);
    set = static_cast<FD_GLYPHSET*>(calloc(1, bytes));
    if (set != nullptr) {
      auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<std::byte*>(set) + handlesAt);
      // Handles count from 0 whatever the first character is: with first = 0x20, character 0x41
      // gets handle 0x21. The code page is only logged.
      for (INT i = 0; i < count; ++i) handles[i] = static_cast<HGLYPH>(i);
      set->cjThis = static_cast<ULONG>(bytes);
      set->flAccel = 0;
      set->cGlyphsSupported = static_cast<ULONG>(count);
      set->cRuns = 1;
      set->awcrun[0].wcLow = static_cast<WCHAR>(first);
      set->awcrun[0].cGlyphs = static_cast<USHORT>(count);
      set->awcrun[0].phg = handles;
    }
  }
  gdi_Log("EngComputeGlyphSet(codePage=%d, first=%d, count=%d) = %s", codePage, first, count, gdi_Pointer(set));
  return set;
}

PLATAPI PVOID EngFindResource(HANDLE module, int name, int type, PULONG size) {
  PVOID bytes = nullptr;
  ULONG length = 0;
  // Names and types are numeric identifiers here, and MAKEINTRESOURCEW keeps just 16 bits, so
  // larger values are refused rather than cut. Name 0 is accepted, type 0 is not.
  if (module != nullptr && name >= 0 && name <= 0xFFFF && type > 0 && type <= 0xFFFF) {
    HMODULE owner = static_cast<HMODULE>(module);
    HRSRC found = FindResourceW(owner, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
    // Types the container has no kind for are kept as raw data under their number.
    if (found == nullptr && GetLastError() == ERROR_RESOURCE_TYPE_NOT_FOUND) {
      found = FindResourceW(owner, MAKEINTRESOURCEW(name), RT_RCDATA);
    }
    HGLOBAL loaded = found != nullptr ? LoadResource(owner, found) : nullptr;
    if (loaded != nullptr) {
      // This is the module's own resource data, not a copy: the caller frees nothing and may use
      // it only while the module stays loaded.
      bytes = LockResource(loaded);
      length = bytes != nullptr ? SizeofResource(owner, found) : 0;
    }
  }
  // The size is written on failure too, as 0.
  if (size != nullptr) *size = length;
  gdi_Log("EngFindResource(%s, name=%d, type=%d) = %s size=%u", gdi_DescribeHandle(module).c_str(), name, type,
          gdi_Pointer(bytes), length);
  return bytes;
}
