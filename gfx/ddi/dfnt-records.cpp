// Device-font records: the IFIMETRICS, widths, kerning pairs and metrics
// cursor of each resident font of the model that no installed family
// already offers. The metrics blocks come from the settings database, so
// every read of them stays inside the block.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "dfnt.h"

namespace {

// Turns one raw metrics block into a single heap allocation holding the record, the IFIMETRICS
// with its names and simulations, the kerning pairs and a copy of the block, in that order.
// dfnt_BuildRecord checks the names and tables through BlockReader, sizes the allocation from
// them, then fills it. Later steps use earlier results: the average may come from the filled
// widths, and the simulations start from the finished IFIMETRICS. Parts are located by byte
// offsets, and the cursor reads widths from the record's own copy.
constexpr DWORD kIfiInfo = 0x82010;
constexpr DWORD kFixedPitchInfo = 0x401000;
constexpr DWORD kDbcsFixedInfo = 0x10400000;

bool local_IsDbcs(BYTE charSet) { return charSet == 128 || charSet == 129 || charSet == 134 || charSet == 136; }

// Bounded little-endian reads from H (the block's start + 6) of limit bytes.
struct BlockReader {
  const BYTE* h;
  DWORD limit;
  // Sticky: once a read fails it stays false, so a run of reads can be checked once at the end.
  bool ok = true;

  // The 64-bit sum cannot wrap for a 32-bit offset taken from the block. Returning ok rather than
  // this one result makes every read after a failure give 0.
  bool inside(uint64_t at, uint64_t size) {
    if (at + size > limit) ok = false;
    return ok;
  }
  BYTE u8(uint64_t at) { return inside(at, 1) ? h[at] : 0; }
  WORD u16(uint64_t at) { return inside(at, 2) ? static_cast<WORD>(h[at] | h[at + 1] << 8) : 0; }
  DWORD u32(uint64_t at) {
    if (!inside(at, 4)) return 0;
    return static_cast<DWORD>(h[at]) | static_cast<DWORD>(h[at + 1]) << 8 | static_cast<DWORD>(h[at + 2]) << 16 |
           static_cast<DWORD>(h[at + 3]) << 24;
  }
  // A text that ends inside the block.
  const char* text(uint64_t at) {
    // An offset at or past the limit skips the loop and counts as a failure too.
    for (uint64_t i = at; i < limit; ++i)
      if (h[i] == 0) return reinterpret_cast<const char*>(h + at);
    ok = false;
    return nullptr;
  }
};

SHORT local_High(LONG v) { return static_cast<SHORT>(static_cast<DWORD>(v) >> 16); }
SHORT local_Low(LONG v) { return static_cast<SHORT>(static_cast<DWORD>(v) & 0xFFFF); }

// The ANSI name in UTF-16, cut to 32 characters.
std::u16string local_Wide(const char* text, UINT codePage) {
  WCHAR buffer[256] = {};
  // A failed conversion, including a text too long for the 256 units, returns 0 and yields an
  // empty name.
  int n = MultiByteToWideChar(codePage, 0, text, -1, buffer, 256);
  std::u16string out = n > 0 ? std::u16string(buffer) : std::u16string();
  if (out.size() > DFNT_NAME_CHARS) out.resize(DFNT_NAME_CHARS);
  return out;
}

// Bytes a name takes in the IFIMETRICS part: (2 * length + 5) rounded down to 4.
DWORD local_NameBytes(const std::u16string& name) { return (2 * static_cast<DWORD>(name.size()) + 5) & ~3u; }

WCHAR local_WideOf(BYTE c, UINT codePage) {
  char in[2] = {static_cast<char>(c), 0};
  WCHAR out[4] = {};
  // A byte that does not convert alone keeps its own value as the character.
  return MultiByteToWideChar(codePage, 0, in, 1, out, 4) > 0 ? out[0] : static_cast<WCHAR>(c);
}

// strtoul base 16 over the identifier text (stops at the first non-digit).
DWORD local_HexPrefix(const char* text) {
  // Null or a text without leading digits gives 0; "1Fz" gives 31. Unlike dfm_ReadIdentifier, a
  // foreign character keeps the digits already read.
  DWORD value = 0;
  for (; text && *text; ++text) {
    char c = *text;
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    value = value * 16 + static_cast<DWORD>(d);
  }
  return value;
}

void local_PutName(BYTE* at, const std::u16string& name) { std::memcpy(at, name.c_str(), (name.size() + 1) * 2); }

// Gives a simulation the regular font's values; the caller then changes only what bold or italic
// alters. The IFIMETRICS must already be complete.
void local_FillDiff(FONTDIFF* diff, const IFIMETRICS& m) {
  diff->bWeight = m.panose.bWeight;
  diff->usWinWeight = m.usWinWeight;
  diff->fsSelection = m.fsSelection;
  diff->fwdAveCharWidth = m.fwdAveCharWidth;
  diff->fwdMaxCharInc = m.fwdMaxCharInc;
  diff->ptlCaret = m.ptlCaret;
}

}  // namespace

// dfnt_CodePage: the code page TranslateCharsetInfo gives the character
// set; sets 1 and 2 count as 0. 1252 when the set is unknown.
UINT dfnt_CodePage(BYTE charSet) {
  DWORD set = charSet == 1 || charSet == 2 ? 0 : charSet;
  CHARSETINFO info{};
  // With TCI_SRCCHARSET the first argument carries the character set value itself, not an address.
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(set)), &info, TCI_SRCCHARSET))
    return 1252;
  return info.ciACP;
}

// dfnt_BuildRecord: builds the record of one metrics block (block, size
// bytes) on heap. Returns the record, or null for a damaged block.
DeviceFontRecord* dfnt_BuildRecord(HANDLE heap, const BYTE* block, DWORD size) {
  // Also keeps size - DFM_SKIPPED below from wrapping: a block needs at least 6 + 79 = 85 bytes.
  if (!block || size < DFM_SKIPPED + DFM_HEADER_BYTES) return nullptr;
  BlockReader r{block + DFM_SKIPPED, size - DFM_SKIPPED};
  const BYTE charSet = r.u8(DFM_CHARSET);
  const BYTE pitch = r.u8(DFM_PITCH_FAMILY);
  // In the block a zero low nibble means fixed pitch; the IFIMETRICS value built below encodes
  // this differently.
  const bool fixedPitch = (pitch & 0x0F) == 0;
  const BYTE first = r.u8(DFM_FIRST_CODE);
  const BYTE last = r.u8(DFM_LAST_CODE);
  const UINT codePage = dfnt_CodePage(charSet);

  // Names: face and family, each ending inside the block.
  DWORD namesAt = r.u32(DFM_NAMES);
  const char* face = r.text(namesAt);
  // The family name starts right after the 0 byte of the face name.
  const char* family = face ? r.text(namesAt + std::strlen(face) + 1) : nullptr;
  DWORD identifierAt = r.u32(DFM_IDENTIFIER);
  const char* identifier = r.text(identifierAt);
  DWORD widthsAt = r.u32(DFM_WIDTHS);
  // Checks the whole width table at once: codes 32 to 255 need 224 * 2 = 448 bytes.
  if (widthsAt && last >= first) r.inside(widthsAt, 2ull * (last - first + 1));
  DWORD kerningAt = r.u32(DFM_KERNING);
  WORD kerningCount = kerningAt ? r.u16(kerningAt) : 0;
  // The pairs follow their 16-bit count, 4 bytes each: two character codes and a signed amount.
  if (kerningAt) r.inside(kerningAt + 2ull, 4ull * kerningCount);
  DWORD valuesAt = r.u32(DFM_METRICS);
  if (valuesAt == 0) valuesAt = DFNT_METRICS_DEFAULT;
  r.inside(valuesAt, 4ull * DFNT_METRICS_VALUES);
  // The one verdict on all the reads and range checks above, taken before anything is allocated.
  if (!r.ok || !face || !family) return nullptr;

  const std::u16string faceName = local_Wide(face, codePage);
  const std::u16string familyName = local_Wide(family, codePage);
  // Each name's share is a multiple of 4 and has room for its terminator: 5 characters take 15 &
  // ~3 = 12 bytes, 4 characters also 12.
  const DWORD ifiSize = DFNT_IFI_FIXED + local_NameBytes(faceName) + local_NameBytes(familyName);
  // Six bytes for each pair plus six for the closing zero entry: 10 pairs take 66.
  const DWORD kerningSize = kerningAt ? kerningCount * 6u + 6u : 0;
  const DWORD metricsPosition = (sizeof(DeviceFontRecord) + 7u) & ~7u;
  const DWORD kerningPosition = kerningAt ? metricsPosition + ifiSize : 0;
  const DWORD copyPosition = metricsPosition + ifiSize + kerningSize;
  const DWORD total = copyPosition + size;

  // One block for everything, so a single HeapFree releases the record. The zero fill also
  // supplies the closing kerning entry and the fields not set below.
  auto* record = static_cast<DeviceFontRecord*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, total));
  if (!record) return nullptr;
  BYTE* base = reinterpret_cast<BYTE*>(record);
  record->version = DFNT_RECORD_VERSION;
  record->totalSize = total;
  // Positions count from the start of the record; 0 for the kerning position means there are no
  // pairs, which dfnt_QueryFontTree tests.
  record->metricsPosition = metricsPosition;
  record->kerningCount = kerningCount;
  record->kerningPosition = kerningPosition;
  record->metricsSize = size;
  record->metricsCopyPosition = copyPosition;
  record->identifier = local_HexPrefix(identifier);
  for (DWORD i = 0; i < DFNT_METRICS_VALUES; ++i) record->metricsValues[i] = static_cast<LONG>(r.u32(valuesAt + 4ull * i));
  const LONG* m = record->metricsValues;

  // Widths: every code the default character's width, then the table.
  const SHORT maxIncrement = static_cast<SHORT>(r.u16(DFM_MAX_INCREMENT));
  if (widthsAt) {
    BYTE defaultDistance = r.u8(DFM_DEFAULT_CHAR);
    // The default character is stored as a distance from the first code. With codes 32 to 126,
    // distance 94 is the last usable one; 95 gives width 0.
    WORD w0 = first + defaultDistance <= last ? r.u16(widthsAt + 2ull * defaultDistance) : 0;
    if (w0 & 0x8000) w0 = 0;
    for (WORD& w : record->widths) w = w0;
    for (DWORD code = first; code <= last; ++code) {
      WORD w = r.u16(widthsAt + 2ull * (code - first));
      // A set high bit marks a width as unusable, as in dfm_GetGlyphWidth, and it counts as 0.
      record->widths[code] = (w & 0x8000) ? 0 : w;
    }
  } else {
    WORD all = static_cast<WORD>(maxIncrement);
    // Without a table each single-byte code in a double-byte set gets half the maximum: 1000 gives
    // 500.
    if (local_IsDbcs(charSet)) all = static_cast<WORD>(all / 2);
    for (WORD& w : record->widths) w = all;
  }

  // The IFIMETRICS, its names and the font simulations.
  IFIMETRICS& ifi = *dfnt_Metrics(record);
  const DWORD faceAt = sizeof(IFIMETRICS);
  const DWORD familyAt = faceAt + local_NameBytes(faceName);
  const DWORD simAt = familyAt + local_NameBytes(familyName);
  local_PutName(base + metricsPosition + faceAt, faceName);
  local_PutName(base + metricsPosition + familyAt, familyName);
  ifi.cjThis = ifiSize;
  ifi.dpwszFaceName = faceAt;
  ifi.dpwszFamilyName = familyAt;
  // Both point at the family name's terminator, so they read as empty strings without taking
  // space.
  ifi.dpwszStyleName = ifi.dpwszUniqueName = familyAt + 2 * static_cast<DWORD>(familyName.size());
  ifi.dpFontSim = simAt;
  ifi.flInfo = kIfiInfo;
  if (fixedPitch) {
    ifi.flInfo |= kFixedPitchInfo;
    if (local_IsDbcs(charSet)) {
      // Double-byte fixed fonts have two widths, so the constant-width flag is withdrawn;
      // dfnt_QueryFontData then reports lD as 0.
      ifi.flInfo &= ~static_cast<DWORD>(FM_INFO_CONSTANT_WIDTH);
      ifi.flInfo |= kDbcsFixedInfo;
    }
  }
  ifi.jWinCharSet = charSet;
  // Keeps the family nibble and sets the low one to 1 for fixed or 2 for variable pitch: 0x30
  // becomes 0x31, 0x31 becomes 0x32. dfnt_QueryFontData tests bit 0 for fixed.
  ifi.jWinPitchAndFamily = static_cast<BYTE>((pitch & 0xF0) + ((pitch & 0x0F) != 0 ? 2 : 1));
  SHORT weight = static_cast<SHORT>(r.u16(DFM_WEIGHT));
  ifi.usWinWeight = weight == 0 || weight > 1000 ? 400 : static_cast<USHORT>(weight);
  ifi.fsSelection = static_cast<USHORT>((r.u8(DFM_UNDERLINE) ? 0x2 : 0) | (r.u8(DFM_STRIKEOUT) ? 0x10 : 0));
  ifi.fsType = 2;
  ifi.fwdUnitsPerEm = 1000;
  ifi.fwdLowestPPEm = local_Low(m[2]);
  const LONG a = r.u16(DFM_ASCENDER);
  const LONG d = r.u16(DFM_DESCENDER);
  ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = static_cast<FWORD>(a);
  // The descent is derived on the 1000-unit em: a = 800 and d = 50 give 250. The Win field holds
  // it positive, the Mac and Typo fields negative.
  ifi.fwdWinDescender = static_cast<FWORD>(d - a + 1000);
  ifi.fwdMacDescender = ifi.fwdTypoDescender = static_cast<FWORD>(-(d - a + 1000));
  LONG gap = static_cast<SHORT>(r.u16(DFM_LINE_EXTENT)) - d;
  ifi.fwdMacLineGap = ifi.fwdTypoLineGap = static_cast<FWORD>(gap < 0 ? 0 : gap);
  SHORT average = static_cast<SHORT>(r.u16(DFM_AVERAGE_WIDTH));
  // A missing average becomes the rounded mean of the table, unusable codes counting as 0: widths
  // 500 and 501 give (1001 + 1) / 2 = 501.
  if (average == 0 && last >= first) {
    DWORD n = last - first + 1u;
    DWORD sum = 0;
    for (DWORD code = first; code <= last; ++code) sum += record->widths[code];
    average = static_cast<SHORT>((sum + n / 2) / n);
  }
  ifi.fwdAveCharWidth = average;
  ifi.fwdMaxCharInc = maxIncrement > average ? maxIncrement : average;
  // These values are packed two to a 32-bit entry, one signed 16-bit number in each half.
  ifi.fwdCapHeight = local_High(m[3]);
  ifi.fwdXHeight = local_Low(m[4]);
  ifi.fwdSubscriptYSize = local_High(m[7]);
  ifi.fwdSubscriptYOffset = local_High(m[6]);
  ifi.fwdSuperscriptYSize = local_Low(m[7]);
  ifi.fwdSuperscriptYOffset = local_Low(m[6]);
  ifi.fwdUnderscoreSize = local_High(m[8]);
  // Half the thickness, below the baseline: size 50 gives -25. dfnt_QueryFontData negates it for
  // the device's y direction.
  ifi.fwdUnderscorePosition = static_cast<FWORD>(local_High(m[8]) / -2);
  ifi.fwdStrikeoutSize = local_High(m[11]);
  // The comparison tests whether the high half exceeds 0x370 (880): 880 gives 440, while 881 is
  // quartered to 220.
  ifi.fwdStrikeoutPosition = static_cast<FWORD>(m[4] > 0x370FFFF ? local_High(m[4]) / 4 : local_High(m[4]) / 2);
  ifi.lItalicAngle = local_High(m[5]);
  // True when the high half, the italic angle, is positive; the caret then leans instead of
  // standing upright.
  ifi.ptlCaret = m[5] > 0xFFFF ? POINTL{1, 2} : POINTL{0, 1};
  ifi.chFirstChar = first;
  ifi.chLastChar = last;
  // Default and break characters are stored as distances from the first code: first 32 and
  // distance 0 give the space.
  ifi.chDefaultChar = static_cast<BYTE>(first + r.u8(DFM_DEFAULT_CHAR));
  ifi.chBreakChar = static_cast<BYTE>(first + r.u8(DFM_BREAK_CHAR));
  if (charSet == 128) {
    ifi.chBreakChar = ' ';
    ifi.wcBreakChar = 0x20;
    ifi.chDefaultChar = 0xA5;
    ifi.wcDefaultChar = 0xFF65;
    ifi.wcFirstChar = 0;
    ifi.wcLastChar = 0xFFE5;
  } else {
    ifi.wcDefaultChar = local_WideOf(ifi.chDefaultChar, 1252);
    ifi.wcBreakChar = local_WideOf(ifi.chBreakChar, 1252);
    WCHAR low = 0xFFFF, high = 0;
    // All 256 bytes are scanned because code page 1252 does not follow UTF-16 order: byte 0x80
    // maps to 0x20AC, above what 0xFF gives.
    for (int c = 0; c < 256; ++c) {
      WCHAR w = local_WideOf(static_cast<BYTE>(c), 1252);
      if (w < low) low = w;
      if (w > high) high = w;
    }
    ifi.wcFirstChar = low;
    ifi.wcLastChar = high;
  }
  ifi.ptlBaseline = POINTL{1, 0};
  ifi.ptlAspect = POINTL{r.u16(DFM_ASPECT_X), r.u16(DFM_ASPECT_Y)};
  // Needs the ascender, descender and maximum increment set above; the bottom is normally
  // negative, as y points up.
  ifi.rclFontBox = RECTL{0, ifi.fwdTypoAscender, ifi.fwdMaxCharInc, ifi.fwdTypoDescender};
  std::memcpy(ifi.achVendId, "Unkn", 4);
  ifi.cKerningPairs = kerningCount;
  ifi.ulPanoseCulture = 0;
  ifi.panose.bFamilyType = ifi.panose.bSerifStyle = pitch > 15 ? 1 : 0;
  // Weight 400 gives 5, weight 700 gives 8.
  ifi.panose.bWeight = static_cast<BYTE>(ifi.usWinWeight / 100 + 1);
  ifi.panose.bProportion = fixedPitch ? 9 : 0;

  auto* sim = reinterpret_cast<FONTSIM*>(base + metricsPosition + simAt);
  // These offsets count from the FONTSIM itself, and the three FONTDIFFs follow it as bold, italic
  // and bold italic.
  sim->dpBold = sizeof(FONTSIM);
  sim->dpItalic = sizeof(FONTSIM) + sizeof(FONTDIFF);
  sim->dpBoldItalic = sizeof(FONTSIM) + 2 * sizeof(FONTDIFF);
  auto* diff = reinterpret_cast<FONTDIFF*>(reinterpret_cast<BYTE*>(sim) + sizeof(FONTSIM));
  for (int i = 0; i < 3; ++i) local_FillDiff(&diff[i], ifi);
  // Bold and bold italic: weight 400 becomes 700 and both widths grow by one unit.
  for (FONTDIFF* bold : {&diff[0], &diff[2]}) {
    bold->usWinWeight = static_cast<USHORT>(bold->usWinWeight + 300);
    bold->fsSelection |= 0x20;
    bold->fwdAveCharWidth = static_cast<FWORD>(bold->fwdAveCharWidth + 1);
    bold->fwdMaxCharInc = static_cast<FWORD>(bold->fwdMaxCharInc + 1);
  }
  // Entry 2 is in both loops, so it collects the bold and the italic changes.
  for (FONTDIFF* italic : {&diff[1], &diff[2]}) {
    italic->fsSelection |= 0x1;
    italic->ptlCaret = POINTL{1, 3};
  }

  // Kerning pairs in UTF-16, then a zero entry.
  if (kerningAt) {
    auto* pairs = reinterpret_cast<FD_KERNINGPAIR*>(base + kerningPosition);
    for (DWORD i = 0; i < kerningCount; ++i) {
      uint64_t at = kerningAt + 2ull + 4ull * i;
      // Uses the font's own code page, unlike the default and break characters above.
      pairs[i].wcFirst = local_WideOf(r.u8(at), codePage);
      pairs[i].wcSecond = local_WideOf(r.u8(at + 1), codePage);
      pairs[i].fwdKern = static_cast<FWORD>(r.u16(at + 2));
    }
  }

  // The metrics copy and its cursor.
  std::memcpy(base + copyPosition, block, size);
  record->cursorValid =
      dfm_InitCursor(base + copyPosition + DFM_SKIPPED, &record->cursor, size - DFM_SKIPPED) == 0 ? 1 : 0;

  // Nothing may have been placed beyond the sizes taken first.
  if (!r.ok || simAt + sizeof(FONTSIM) + 3 * sizeof(FONTDIFF) != ifiSize) {
    HeapFree(heap, 0, record);
    return nullptr;
  }
  return record;
}
