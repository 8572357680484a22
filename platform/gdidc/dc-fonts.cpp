// Fonts through FreeType: the faces programs ask for mapped to the outline
// fonts of the machine's font folders, realized at the LOGFONTW's size and
// drawn monochrome (not smoothed), as classic dialog text is.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "gdidc-private.h"

namespace {

// The values index kFamilyFiles and FontEngine::warned, so a new family goes before FAM_COUNT and
// needs its row at the same place in kFamilyFiles.
enum FontFamily { FAM_SANS, FAM_SERIF, FAM_MONO, FAM_CJK, FAM_COUNT };

// The faces of the driver, its templates and its page samples.
struct FaceRow {
  std::u16string_view face;
  FontFamily family;
};

// local_Family compares whole names without regard to case and takes the first match. Spellings
// that differ by a space, such as Courier PS and CourierPS, therefore need a row each.
constexpr FaceRow kFaces[] = {
    {u"MS Shell Dlg", FAM_SANS},
    {u"MS Shell Dlg 2", FAM_SANS},
    {u"MS Sans Serif", FAM_SANS},
    {u"Microsoft Sans Serif", FAM_SANS},
    {u"Tahoma", FAM_SANS},
    {u"Segoe UI", FAM_SANS},
    {u"Arial", FAM_SANS},
    {u"Arial Device", FAM_SANS},
    {u"Helvetica", FAM_SANS},
    {u"Helvetica Narrow", FAM_SANS},
    {u"Letter Gothic", FAM_SANS},
    {u"System", FAM_SANS},
    {u"Terminal", FAM_MONO},
    {u"Fixedsys", FAM_MONO},
    {u"Courier", FAM_MONO},
    {u"Courier New", FAM_MONO},
    {u"Courier PS", FAM_MONO},
    {u"CourierPS", FAM_MONO},
    {u"Lucida Console", FAM_MONO},
    {u"Times", FAM_SERIF},
    {u"Times New Roman", FAM_SERIF},
    {u"TimesNewRomanPS", FAM_SERIF},
    {u"TimesRoman", FAM_SERIF},
    {u"Times Roman", FAM_SERIF},
    {u"Century", FAM_SERIF},
    {u"Century Schoolbook", FAM_SERIF},
    {u"CenturySchoolBook", FAM_SERIF},
    // Japanese, Chinese and Korean user-interface and text faces.
    {u"MS UI Gothic", FAM_CJK},
    {u"MS Gothic", FAM_CJK},
    {u"MS PGothic", FAM_CJK},
    {u"MS Mincho", FAM_CJK},
    {u"MS PMincho", FAM_CJK},
    {u"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", FAM_CJK},  // MS PGothic in Japanese
    {u"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF", FAM_CJK},        // MS Gothic
    {u"\xFF2D\xFF33 \x660E\x671D", FAM_CJK},                    // MS Mincho
    {u"\xFF2D\xFF33 \xFF30\x660E\x671D", FAM_CJK},              // MS PMincho
    {u"Meiryo", FAM_CJK},
    {u"Meiryo UI", FAM_CJK},
    {u"Yu Gothic", FAM_CJK},
    {u"Yu Gothic UI", FAM_CJK},
    {u"SimSun", FAM_CJK},
    {u"NSimSun", FAM_CJK},
    {u"SimHei", FAM_CJK},
    {u"Microsoft YaHei", FAM_CJK},
    {u"Microsoft JhengHei", FAM_CJK},
    {u"MingLiU", FAM_CJK},
    {u"PMingLiU", FAM_CJK},
    {u"\x5B8B\x4F53", FAM_CJK},  // SimSun in Chinese
    {u"\x65B0\x7D30\x660E\x9AD4", FAM_CJK},  // PMingLiU in Chinese
    {u"Gulim", FAM_CJK},
    {u"Dotum", FAM_CJK},
    {u"Batang", FAM_CJK},
    {u"Malgun Gothic", FAM_CJK},
    {u"\xAD74\xB9BC", FAM_CJK},  // Gulim in Korean
    {u"\xB3CB\xC6C0", FAM_CJK},  // Dotum in Korean
};

// The files of a family, by style (regular, bold, italic, bold italic),
// first choice first, and the package that brings them.
struct FileSet {
  // Indexed by 1 for bold plus 2 for italic. A null entry means the style is made up from the
  // regular file, so entry 0 must be present: local_OpenFace skips a set without it.
  const char* files[4];
  const char* package;
};

struct FamilyFiles {
  FileSet choices[2];
};

// Rows stand in the order of FontFamily. The CJK sets name just a regular file, so their bold and
// italic are made up by FreeType.
constexpr FamilyFiles kFamilyFiles[FAM_COUNT] = {
    {{{{"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
        "LiberationSans-BoldItalic.ttf"},
       "fonts-liberation2"},
      {{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
       "fonts-dejavu-core"}}},
    {{{{"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
        "LiberationSerif-BoldItalic.ttf"},
       "fonts-liberation2"},
      {{"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"},
       "fonts-dejavu-core"}}},
    {{{{"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
        "LiberationMono-BoldItalic.ttf"},
       "fonts-liberation2"},
      {{"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
        "DejaVuSansMono-BoldOblique.ttf"},
       "fonts-dejavu-core"}}},
    {{{{"wqy-microhei.ttc", nullptr, nullptr, nullptr}, "fonts-wqy-microhei"},
      {{"DroidSansFallbackFull.ttf", nullptr, nullptr, nullptr}, "fonts-droid-fallback"}}},
};

// A font file's bytes, read once.
struct FontFile {
  // FreeType does not copy the memory a face is opened from, so these bytes must stay unchanged
  // and in place for as long as a face uses them.
  std::vector<FT_Byte> bytes;
};

// What has been worked out so far for one realized font, by character. The two maps are used under
// the engine's lock. References to map entries survive rehashing, which lets gdc_Glyph hand out
// pointers into pictures; erasing entries would break its callers.
struct Glyphs {
  std::unordered_map<WCHAR, LONG> advances;
  std::unordered_map<WCHAR, GdcGlyph> pictures;
  // The advances of the first 256 characters once known (-1: not yet),
  // read without the engine's lock: text is measured a character at a time.
  std::array<std::atomic<LONG>, 256> latin;
  Glyphs() {
    // The mark is -1 because 0 is a possible advance, for instance of a glyph that fails to load.
    for (std::atomic<LONG>& advance : latin) advance.store(-1, std::memory_order_relaxed);
  }
};

// One face file at one size with the styles it must make up.
struct SizedFace {
  // The pixel size is state of the FT_Face itself, so realized fonts do not share faces:
  // local_Realize opens new ones for each font and sets their size once.
  FT_Face face = nullptr;
  bool embolden = false;
  bool oblique = false;
};

}  // namespace

// One font as drawn: its measures, up to two faces and the glyph caches. GdcMetric::real points at
// it, so it must stay at its address while copies of the metric are about.
struct GdcRealFont {
  GdcMetric metric{};
  SizedFace primary;
  // The face stays null when no file for it can be opened; missing characters then come from the
  // primary face.
  SizedFace fallback;  // CJK for the Latin families, sans for the CJK one
  FontFamily family = FAM_SANS;
  Glyphs glyphs;
};

namespace {

// Shared state of all text work. The lock guards the maps and the FreeType calls, since loading a
// glyph overwrites the face's single glyph slot.
struct FontEngine {
  std::recursive_mutex lock;
  FT_Library library = nullptr;
  std::map<std::string, std::string> paths;  // file name to path, of every font folder
  // A null entry records a file that is missing or unreadable, so that the disk is not tried
  // again.
  std::map<std::string, std::unique_ptr<FontFile>> files;
  // (family, pixel size, width, bold, italic) to the realized font.
  std::map<std::tuple<int, LONG, LONG, bool, bool, bool>, std::unique_ptr<GdcRealFont>> fonts;
  bool warned[FAM_COUNT] = {};
};

// Built on first use, which C++ makes safe between threads, and not deleted, so fonts and glyphs
// handed out stay valid until the process ends. The folders are scanned just this once: a font
// installed later is not seen by a running program.
FontEngine& local_Engine() {
  static FontEngine* engine = [] {
    auto* e = new FontEngine();
    if (FT_Init_FreeType(&e->library) != 0) {
      std::fprintf(stderr, "platform: the FreeType library could not start\n");
      std::abort();
    }
    std::vector<std::filesystem::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home != nullptr) {
      folders.emplace_back(std::string(home) + "/.local/share/fonts");
      folders.emplace_back(std::string(home) + "/.fonts");
    }
    for (const auto& folder : folders) {
      std::error_code error;
      std::filesystem::recursive_directory_iterator it(folder, error), end;
      // The error_code forms do not throw: a folder that does not exist sets error and the loop is
      // skipped. An error while stepping ends that folder's scan and keeps what was found.
      for (; !error && it != end; it.increment(error)) {
        // The key is the bare file name, and emplace keeps the first path, so a file under
        // /usr/share/fonts wins over one of the same name in the home folders.
        if (it->is_regular_file(error)) e->paths.emplace(it->path().filename().string(), it->path().string());
      }
    }
    return e;
  }();
  return *engine;
}

// Returns the bytes of a font file by name, reading it on the first request. The result belongs to
// e.files; null stands for a null name, a file in no folder, or one that gave no bytes. The caller
// holds the lock.
const FontFile* local_File(FontEngine& e, const char* name) {
  if (name == nullptr) return nullptr;
  auto loaded = e.files.find(name);
  if (loaded != e.files.end()) return loaded->second.get();
  auto path = e.paths.find(name);
  std::unique_ptr<FontFile> file;
  if (path != e.paths.end()) {
    std::ifstream in(path->second, std::ios::binary);
    std::vector<FT_Byte> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty()) {
      file = std::make_unique<FontFile>();
      file->bytes = std::move(bytes);
    }
  }
  // The plain pointer is taken before the move, which leaves file null.
  FontFile* result = file.get();
  e.files.emplace(name, std::move(file));
  return result;
}

// The face of family in style (bold, italic), with what FreeType must make up.
// False when neither choice of the family is on the machine.
bool local_OpenFace(FontEngine& e, FontFamily family, bool bold, bool italic, SizedFace* out) {
  // Gives the index into FileSet::files: 0 regular, 1 bold, 2 italic, 3 bold italic.
  const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
  for (const FileSet& set : kFamilyFiles[family].choices) {
    // The regular file decides whether the set is usable, even when another style is wanted,
    // because it is what a missing style is made from.
    const FontFile* regular = local_File(e, set.files[0]);
    if (regular == nullptr) continue;
    const FontFile* styled = local_File(e, set.files[style]);
    const FontFile* file = styled != nullptr ? styled : regular;
    FT_Face face = nullptr;
    // Face index 0 is the first face of a collection such as wqy-microhei.ttc. A file FreeType
    // cannot open leads on to the family's second choice.
    if (FT_New_Memory_Face(e.library, file->bytes.data(), static_cast<FT_Long>(file->bytes.size()), 0, &face) != 0) {
      continue;
    }
    out->face = face;
    // Made up just when the styled file is missing; a real bold file must not be thickened again.
    // Bold from wqy-microhei.ttc has no file, so the regular face is opened with embolden set.
    out->embolden = bold && styled == nullptr;
    out->oblique = italic && styled == nullptr;
    return true;
  }
  if (!e.warned[family]) {
    e.warned[family] = true;
    std::fprintf(stderr, "platform: no font file %s or %s in the font folders: install the package %s (scripts/setup.sh does)\n",
                 kFamilyFiles[family].choices[0].files[0], kFamilyFiles[family].choices[1].files[0],
                 kFamilyFiles[family].choices[0].package);
  }
  return false;
}

// Chooses the family for a LOGFONTW: a known face name decides first, then the character set, then
// pitch and family. Unlisted faces end as sans, so there is an answer for any input.
FontFamily local_Family(const LOGFONTW& font) {
  const std::u16string_view name = kern_WView(font.lfFaceName);
  for (const FaceRow& row : kFaces) {
    // Equal lengths are also what keeps row.face[i] in range in the comparison below.
    if (row.face.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = kern_WUpper(row.face[i]) == kern_WUpper(name[i]);
    if (same) return row.family;
  }
  // Faces we have no row for: by the character set, then the pitch and family.
  switch (font.lfCharSet) {
    case SHIFTJIS_CHARSET:
    case HANGUL_CHARSET:
    case GB2312_CHARSET:
    case CHINESEBIG5_CHARSET:
    case JOHAB_CHARSET: return FAM_CJK;
    default: break;
  }
  // The low two bits hold the pitch, the high four the family. Fixed pitch is tested first, so an
  // unlisted face with FIXED_PITCH and FF_ROMAN becomes mono, not serif.
  if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN) return FAM_MONO;
  if ((font.lfPitchAndFamily & 0xF0) == FF_ROMAN) return FAM_SERIF;
  return FAM_SANS;
}

// Font units to pixels, rounded to nearest: 1854 units at 16 pixels per em of 2048 are 14.48, so
// 14. Working in double keeps the product from overflowing a LONG.
LONG local_Scale(LONG units, LONG ppem, LONG unitsPerEm) {
  return static_cast<LONG>(std::lround(static_cast<double>(units) * ppem / unitsPerEm));
}

// As local_Scale but rounded up, so 14.48 gives 15. The small subtraction keeps a rounding error
// in an exact result from adding a pixel: 8.0000000001 stays 8.
LONG local_ScaleUp(LONG units, LONG ppem, LONG unitsPerEm) {
  return static_cast<LONG>(std::ceil(static_cast<double>(units) * ppem / unitsPerEm - 1e-6));
}

// The ascent and descent of a face in font units, as the system reads them.
void local_VerticalUnits(FT_Face face, LONG* ascent, LONG* descent) {
  // The OS/2 table's Windows values come first; a font without the table, or with both values 0,
  // gives the face's own. FreeType's descender is negative below the baseline, hence the sign
  // change: both results count away from the baseline.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
}

LONG local_LoadAdvance(const SizedFace& sized, FT_UInt index) {
  if (FT_Load_Glyph(sized.face, index, FT_LOAD_TARGET_MONO) != 0) return 0;
  // Emboldening widens the advance too, so measuring must apply it just as gdc_Glyph does when
  // drawing, or made-up bold text would outrun its measured width.
  if (sized.embolden) FT_GlyphSlot_Embolden(sized.face->glyph);
  // Advances are in 64ths of a pixel; adding 32 rounds to nearest: 480, or 7.5 pixels, gives 512
  // >> 6 = 8.
  return static_cast<LONG>((sized.face->glyph->advance.x + 32) >> 6);
}

// The face that draws c: the font's own, else the script's fallback.
const SizedFace* local_FaceFor(const GdcRealFont& font, WCHAR c, FT_UInt* index) {
  // Control characters are looked up as a space, which gives them its advance; gdc_Glyph leaves
  // their picture empty.
  if (c < 0x20) c = u' ';
  *index = FT_Get_Char_Index(font.primary.face, c);
  // Index 0 is the font's missing-glyph sign. If the fallback lacks the character as well, the
  // primary face is returned with index 0, so its missing-glyph sign is drawn.
  if (*index != 0 || font.fallback.face == nullptr) return &font.primary;
  const FT_UInt other = FT_Get_Char_Index(font.fallback.face, c);
  if (other == 0) return &font.primary;
  *index = other;
  return &font.fallback;
}

bool local_SetSize(const SizedFace& sized, LONG width, LONG ppem) {
  // A width of 0 makes FreeType use the height for both directions, which is how an unstretched
  // font is asked for.
  return FT_Set_Pixel_Sizes(sized.face, static_cast<FT_UInt>(width), static_cast<FT_UInt>(ppem)) == 0;
}

// Finds or builds the font for a LOGFONTW: family and style, faces, em size, then the measures,
// and last the size of the faces. The caller holds the engine's lock. The result is owned by
// e.fonts, and later requests that reduce to the same key share it.
GdcRealFont* local_Realize(FontEngine& e, const LOGFONTW& font) {
  const FontFamily family = local_Family(font);
  const bool bold = font.lfWeight >= FW_SEMIBOLD;
  const bool italic = font.lfItalic != 0;
  // A height of 0 becomes 16, and the sign is dropped here because cell keeps its meaning. The
  // clamp bounds the bitmaps that FreeType may be asked for.
  const LONG requested = font.lfHeight == 0 ? 16 : std::clamp<LONG>(std::labs(font.lfHeight), 1, 4096);
  const bool cell = font.lfHeight >= 0;
  const LONG width = font.lfWidth == 0 ? 0 : std::clamp<LONG>(std::labs(font.lfWidth), 1, 4096);
  // The key holds the reduced values, not the face name, so Arial and Tahoma at one size share a
  // font. The cell flag must be part of it: heights 16 and -16 ask for different em sizes.
  const auto key = std::make_tuple(static_cast<int>(family), requested, width, bold, italic, cell);
  auto found = e.fonts.find(key);
  if (found != e.fonts.end()) return found->second.get();

  auto real = std::make_unique<GdcRealFont>();
  real->family = family;
  // Kept apart from family, which remains what was asked for; primary is what could be opened.
  // When neither face opens there is nothing to draw with, and the process stops.
  FontFamily primary = family;
  if (!local_OpenFace(e, primary, bold, italic, &real->primary)) {
    primary = FAM_SANS;
    if (!local_OpenFace(e, primary, bold, italic, &real->primary)) {
      std::fprintf(stderr, "platform: no font to draw text with\n");
      std::abort();
    }
  }
  // Chosen by the face that did open, so that the two faces cover different scripts.
  const FontFamily second = primary == FAM_CJK ? FAM_SANS : FAM_CJK;
  local_OpenFace(e, second, bold, italic, &real->fallback);

  FT_Face face = real->primary.face;
  const LONG unitsPerEm = std::max<LONG>(1, face->units_per_EM);
  LONG ascentUnits = 0, descentUnits = 0;
  local_VerticalUnits(face, &ascentUnits, &descentUnits);
  // A positive height is the cell's, a negative one the characters' (the em).
  LONG ppem = requested;
  if (cell) {
    // The arguments trade places to solve for the em: a cell of 16 with 1854 + 434 units and an em
    // of 2048 gives 16 * 2048 / 2288 = 14.3, so 14 pixels. The ascent then rounds up to 13, and
    // the descent takes the remaining 3.
    ppem = std::max<LONG>(1, local_Scale(requested, unitsPerEm, std::max<LONG>(1, ascentUnits + descentUnits)));
  }
  ppem = std::clamp<LONG>(ppem, 1, 4096);
  GdcMetric& m = real->metric;
  m.ascent = local_ScaleUp(ascentUnits, ppem, unitsPerEm);
  m.descent = local_ScaleUp(descentUnits, ppem, unitsPerEm);
  if (cell) {
    // The cell is what was asked: the descent gives way.
    m.descent = std::max<LONG>(0, requested - m.ascent);
    // When the ascent alone fills or exceeds the cell, it is cut to the requested height, so
    // ascent plus descent still equals the cell.
    if (m.descent == 0) m.ascent = requested;
  }
  m.height = std::max<LONG>(1, m.ascent + m.descent);
  m.internalLeading = std::max<LONG>(0, m.height - ppem);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  LONG average = os2 != nullptr && os2->xAvgCharWidth > 0 ? local_Scale(os2->xAvgCharWidth, ppem, unitsPerEm)
                                                          : (ppem + 1) / 2;
  // At least 1, as the stretch below divides by it.
  average = std::max<LONG>(1, average);
  // 0 means no stretch. With an em of 14, an average of 7 and a requested width of 10, the
  // horizontal em becomes 14 * 10 / 7 = 20.
  LONG xppem = 0;
  if (width != 0) {
    // A width asks for the average character width: the em stretches.
    xppem = std::clamp<LONG>(static_cast<LONG>(std::lround(static_cast<double>(ppem) * width / average)), 1, 4096);
    average = width;
  }
  m.advance = average + (bold && real->primary.embolden ? 1 : 0);
  // Uses the horizontal em, since a stretched font's widest glyph stretches with it, and does not
  // fall below the average advance.
  m.maxAdvance = std::max<LONG>(m.advance, local_Scale(face->max_advance_width, xppem != 0 ? xppem : ppem, unitsPerEm));
  // FreeType gives the underline's centre as a negative offset below the baseline. Negated it
  // counts downwards; half the thickness is taken off below to reach the top edge, and the result
  // is held to the last row of the cell.
  const LONG position = local_Scale(-face->underline_position, ppem, unitsPerEm);
  m.underlineSize = std::max<LONG>(1, local_Scale(face->underline_thickness, ppem, unitsPerEm));
  m.underlineTop = std::min<LONG>(m.height - 1, m.ascent + std::max<LONG>(1, position) - m.underlineSize / 2);
  // Strikeout height above the baseline; without one in the font a third of the ascent serves, so
  // an ascent of 13 puts the line at row 9.
  const LONG strike = os2 != nullptr && os2->yStrikeoutPosition > 0 ? local_Scale(os2->yStrikeoutPosition, ppem, unitsPerEm)
                                                                   : m.ascent / 3;
  m.strikeTop = std::clamp<LONG>(m.ascent - strike, 0, m.height - 1);
  // Glyphs are loaded later without setting a size, so both faces must have theirs before the font
  // is handed out.
  local_SetSize(real->primary, xppem, ppem);
  if (real->fallback.face != nullptr) local_SetSize(real->fallback, xppem, ppem);
  GdcRealFont* result = real.get();
  // The metric carries a pointer back to its font, by which gdc_CharAdvance and gdc_Glyph find the
  // faces and caches. Moving the unique_ptr into the map does not move the font, so the pointer
  // holds.
  m.real = result;
  e.fonts.emplace(key, std::move(real));
  return result;
}

}  // namespace

GdcMetric gdc_Metric(const LOGFONTW& font) {
  FontEngine& e = local_Engine();
  std::lock_guard<std::recursive_mutex> guard(e.lock);
  // The metric is copied out while the lock is held; the copy's real pointer still leads to the
  // engine's font.
  return local_Realize(e, font)->metric;
}

LONG gdc_CharAdvance(const GdcMetric& metric, WCHAR c) {
  // The metric gives a const view, but the caches inside the font are filled on demand.
  auto* font = const_cast<GdcRealFont*>(metric.real);
  // A metric without a realized font has no glyphs to measure, so its average advance stands in
  // for any character.
  if (font == nullptr) return metric.advance;
  const bool latin = c < font->glyphs.latin.size();
  if (latin) {
    // The usual way out for the first 256 characters, with no lock taken. The acquire pairs with
    // the release store below.
    const LONG known = font->glyphs.latin[c].load(std::memory_order_acquire);
    if (known >= 0) return known;
  }
  FontEngine& e = local_Engine();
  std::lock_guard<std::recursive_mutex> guard(e.lock);
  // Looked up again under the lock, since another thread may have measured the character after the
  // check above.
  auto found = font->glyphs.advances.find(c);
  if (found != font->glyphs.advances.end()) return found->second;
  FT_UInt index = 0;
  const SizedFace* sized = local_FaceFor(*font, c, &index);
  const LONG advance = local_LoadAdvance(*sized, index);
  font->glyphs.advances.emplace(c, advance);
  // Published last, after the advance is final; from then on readers skip the lock.
  if (latin) font->glyphs.latin[c].store(advance, std::memory_order_release);
  return advance;
}

// Returns the character's picture, drawing it on the first request. The pointer refers to the
// font's cache, or to the shared empty glyph for a metric without a font, so callers must not free
// it.
const GdcGlyph* gdc_Glyph(const GdcMetric& metric, WCHAR c) {
  static const GdcGlyph empty{};
  auto* font = const_cast<GdcRealFont*>(metric.real);
  if (font == nullptr) return &empty;
  FontEngine& e = local_Engine();
  std::lock_guard<std::recursive_mutex> guard(e.lock);
  auto found = font->glyphs.pictures.find(c);
  if (found != font->glyphs.pictures.end()) return &found->second;
  GdcGlyph glyph;
  FT_UInt index = 0;
  const SizedFace* sized = local_FaceFor(*font, c, &index);
  // Control characters take a space's room and draw nothing.
  if (c >= 0x20 && FT_Load_Glyph(sized->face, index, FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot slot = sized->face->glyph;
    // Both changes work on the outline and so must come before FT_Render_Glyph turns it into a
    // bitmap.
    if (sized->embolden) FT_GlyphSlot_Embolden(slot);
    if (sized->oblique) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      glyph.width = static_cast<LONG>(bitmap.width);
      glyph.rows = static_cast<LONG>(bitmap.rows);
      glyph.bits.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows), 0);
      for (LONG row = 0; row < glyph.rows; ++row) {
        // Rows are stepped by pitch, not width, because FreeType pads them and packs eight pixels
        // to a byte in mono.
        const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
        for (LONG column = 0; column < glyph.width; ++column) {
          // Mono bits run from the highest down: column 10 is bit 5 of byte 1. Any other mode is
          // read as one byte of coverage per pixel, set from 128 up.
          const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((line[column >> 3] >> (7 - (column & 7))) & 1) != 0
                                                                  : line[column] >= 128;
          // Stored unpacked, one byte of 0 or 1 per pixel, with rows following one another without
          // padding.
          glyph.bits[static_cast<size_t>(row * glyph.width + column)] = on ? 1 : 0;
        }
      }
    }
  }
  // A glyph that failed to load or render is stored as well, so it is not tried again for later
  // text.
  return &font->glyphs.pictures.emplace(c, std::move(glyph)).first->second;
}
