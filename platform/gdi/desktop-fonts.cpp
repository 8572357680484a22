// The desktop's font services: the installed faces, the desktop window,
// EnumFontFamiliesW, TranslateCharsetInfo and MulDiv, and the colour names
// of scripts. (The desktop's device contexts are the window system's.)
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>
#include <strings.h>

#include "gdi-private.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace {

struct FontFace {
  std::u16string family;
  std::u16string fullName;
  bool trueType;
};

// The order counts: a family pass announces each family by the first of its faces here, so the
// plain face stands before the bold and italic ones.
constexpr struct {
  const char16_t* family;
  const char16_t* fullName;
  bool trueType;
} kDefaultFaces[] = {
    {u"Arial", u"Arial", true},
    {u"Arial", u"Arial Bold", true},
    {u"Arial", u"Arial Italic", true},
    {u"Arial", u"Arial Bold Italic", true},
    {u"Courier New", u"Courier New", true},
    {u"Courier New", u"Courier New Bold", true},
    {u"Courier New", u"Courier New Italic", true},
    {u"Courier New", u"Courier New Bold Italic", true},
    {u"Times New Roman", u"Times New Roman", true},
    {u"Times New Roman", u"Times New Roman Bold", true},
    {u"Times New Roman", u"Times New Roman Italic", true},
    {u"Times New Roman", u"Times New Roman Bold Italic", true},
    {u"Symbol", u"Symbol", true},
    {u"Modern", u"Modern", false},
};

std::mutex g_fontLock;
std::vector<FontFace> g_faces;
// Tells a list that was set, even an empty one, from no list at all; while it is false the next
// local_Faces fills in the defaults.
bool g_facesSet = false;

// Nothing is refilled here: clearing the flag is enough, because local_Faces rebuilds the defaults
// on its next call.
void local_ResetFonts() {
  std::lock_guard<std::mutex> guard(g_fontLock);
  g_faces.clear();
  g_facesSet = false;
}

// The comma expression registers the hook while statics are initialised; the bool exists only to
// carry that call.
[[maybe_unused]] const bool g_fontsHooked = (plat_AddResetHook(local_ResetFonts), true);

// Returns a copy made under the lock, so a caller can walk it with the lock released while another
// thread, or a font callback, replaces the list.
std::vector<FontFace> local_Faces() {
  std::lock_guard<std::mutex> guard(g_fontLock);
  if (!g_facesSet) {
    g_faces.clear();
    for (const auto& face : kDefaultFaces) g_faces.push_back(FontFace{face.family, face.fullName, face.trueType});
    g_facesSet = true;
  }
  return g_faces;
}

// Null and empty text both give an empty string, so a caller that must tell them apart has to test
// the pointer itself.
std::u16string local_Copy(LPCWSTR text) {
  std::u16string out;
  for (const WCHAR* p = text; p != nullptr && *p; ++p) out.push_back(*p);
  return out;
}

// For log lines only: each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair shows as
// two.
std::string local_Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The comparison ignores case, so "arial" finds "Arial".
bool local_SameName(const std::u16string& a, const std::u16string& b) {
  return lstrcmpiW(reinterpret_cast<LPCWSTR>(a.c_str()), reinterpret_cast<LPCWSTR>(b.c_str())) == 0;
}

// The style behind the family name in the full name ("Arial Bold" -> "Bold").
std::u16string local_Style(const FontFace& face) {
  const std::u16string& full = face.fullName;
  // The size test demands at least one character behind the space and keeps the index below in
  // range. For "Arial Bold", 10 > 5 + 1, the prefix matches and unit 5 is a space, so the style
  // starts at unit 6. A full name equal to the family, or not starting with it, counts as
  // "Regular".
  if (full.size() > face.family.size() + 1 && full.compare(0, face.family.size(), face.family) == 0 &&
      full[face.family.size()] == u' ') {
    return full.substr(face.family.size() + 1);
  }
  return u"Regular";
}

// Cuts the text to capacity - 1 units and always ends it with a zero. The capacity must be at
// least 1, since the unsigned subtraction would wrap at 0.
void local_CopyName(WCHAR* target, size_t capacity, const std::u16string& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), target);
  target[n] = 0;
}

// The records one face is announced with.
void local_Describe(const FontFace& face, ENUMLOGFONTW* elf, NEWTEXTMETRICW* ntm) {
  *elf = ENUMLOGFONTW{};
  *ntm = NEWTEXTMETRICW{};
  const std::u16string style = local_Style(face);
  // Weight and slant come from the style text alone, case-sensitively: "Bold Italic" sets both
  // flags, while a full name that doesn't begin with its family sets neither.
  const bool bold = style.find(u"Bold") != std::u16string::npos;
  const bool italic = style.find(u"Italic") != std::u16string::npos;
  // Matching is by substring, so any family containing "Courier" is fixed pitch; families matching
  // neither test, Symbol and Modern among them, get the variable-pitch 0x22.
  const bool fixed = face.family.find(u"Courier") != std::u16string::npos;
  const bool roman = face.family.find(u"Times") != std::u16string::npos;
  // Pitch in the low bits (1 fixed, 2 variable), family in the high nibble.
  const BYTE pitchAndFamily = fixed ? 0x31 : roman ? 0x12 : 0x22;
  LOGFONTW& lf = elf->elfLogFont;
  lf.lfHeight = 16;
  lf.lfWidth = 7;
  lf.lfWeight = bold ? 700 : 400;
  lf.lfItalic = italic ? 255 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = face.trueType ? 3 : 2;
  lf.lfClipPrecision = 2;
  lf.lfQuality = 1;
  lf.lfPitchAndFamily = pitchAndFamily;
  local_CopyName(lf.lfFaceName, LF_FACESIZE, face.family);
  local_CopyName(elf->elfFullName, LF_FULLFACESIZE, face.fullName);
  local_CopyName(elf->elfStyle, LF_FACESIZE, style);
  // The same fixed metrics serve every face; ascent and descent must add up to the height, 13 + 3
  // = 16.
  ntm->tmHeight = 16;
  ntm->tmAscent = 13;
  ntm->tmDescent = 3;
  ntm->tmInternalLeading = 3;
  ntm->tmAveCharWidth = 7;
  ntm->tmMaxCharWidth = 16;
  ntm->tmWeight = lf.lfWeight;
  ntm->tmDigitizedAspectX = 96;
  ntm->tmDigitizedAspectY = 96;
  ntm->tmFirstChar = 0x20;
  ntm->tmLastChar = 0xFFFC;
  ntm->tmDefaultChar = 0x1F;
  ntm->tmBreakChar = 0x20;
  ntm->tmItalic = lf.lfItalic;
  // The text-metric pitch bit is set for variable pitch; 0x2 vector, 0x4 TrueType.
  ntm->tmPitchAndFamily = static_cast<BYTE>((pitchAndFamily & 0xF0) | (fixed ? 0 : 1) | 0x2 | (face.trueType ? 0x4 : 0));
  ntm->tmCharSet = ANSI_CHARSET;
  ntm->ntmFlags = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (!bold && !italic ? NTM_REGULAR : 0);
  ntm->ntmSizeEM = 2048;
  ntm->ntmCellHeight = 2355;
  ntm->ntmAvgWidth = 904;
}

struct CharsetRow {
  UINT charset;
  UINT codePage;
  UINT bit;  // of fsCsb[0]
};

// No charset or code page appears twice, so a search by either may stop at its first match. The
// bits are not contiguous: they jump from 8 to 16 and from 21 to 31.
constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},         {EASTEUROPE_CHARSET, 1250, 1}, {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},        {TURKISH_CHARSET, 1254, 4},    {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},       {BALTIC_CHARSET, 1257, 7},     {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},         {SHIFTJIS_CHARSET, 932, 17},   {GB2312_CHARSET, 936, 18},
    {HANGUL_CHARSET, 949, 19},       {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, 42, 31},
};

// Only the address of the one instance matters: a handle is the desktop's when it resolves to that
// address.
struct DesktopMarker {
  int unused = 0;
};
DesktopMarker g_desktop;
// The desktop's handle, made again when it was closed; read without the
// lock while it stands (every window call asks whether it is handed the
// desktop).
std::atomic<HWND> g_desktopWindow{nullptr};
// Serialises making the handle, so two threads that both find it closed don't each allocate one.
std::mutex g_desktopLock;

}  // namespace

// The new list is built completely before the lock is taken, so a bad entry fails the call and
// leaves the current list as it was. Null faces bring the defaults back whatever the count; a
// non-null pointer with count 0 installs an empty list.
PLATAPI BOOL plat_SetFontList(const PlatFontFace* faces, DWORD count) {
  std::vector<FontFace> list;
  if (faces != nullptr) {
    for (DWORD i = 0; i < count; ++i) {
      if (faces[i].family == nullptr || faces[i].fullName == nullptr || faces[i].family[0] == 0 ||
          faces[i].fullName[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      list.push_back(FontFace{local_Copy(faces[i].family), local_Copy(faces[i].fullName), faces[i].trueType != FALSE});
    }
  }
  std::lock_guard<std::mutex> guard(g_fontLock);
  g_faces = std::move(list);
  g_facesSet = faces != nullptr;
  return TRUE;
}

PLATAPI HWND GetDesktopWindow(void) {
  HWND known = g_desktopWindow.load(std::memory_order_acquire);
  // A remembered value is not enough: the handle may have been closed since, so it must still
  // resolve to the marker.
  if (known != nullptr && plat_HandleGet(known, PLAT_HK_OTHER) == &g_desktop) return known;
  std::lock_guard<std::mutex> guard(g_desktopLock);
  // Looked at again under the lock, because another thread may have remade the handle since the
  // first check; the mutex already orders this read, so relaxed suffices.
  known = g_desktopWindow.load(std::memory_order_relaxed);
  if (known == nullptr || plat_HandleGet(known, PLAT_HK_OTHER) != &g_desktop) {
    // No destroy function is passed, as the marker is static and must not be freed when the handle
    // closes. If allocation fails, null is stored and the next call tries again.
    known = static_cast<HWND>(plat_HandleAlloc(PLAT_HK_OTHER, &g_desktop, nullptr));
    g_desktopWindow.store(known, std::memory_order_release);
  }
  return known;
}

// A null family announces one face per family; a name announces every face of that family. Returns
// the last callback's value, or 0 without any callback for a bad device context or null callback.
PLATAPI int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data) {
  const std::u16string wanted = local_Copy(family);
  // Any live device context will do: ours or one of the window system's.
  if (plat_HandleKind(dc) != PLAT_HK_GDI || proc == nullptr) {
    gdi_Log("EnumFontFamiliesW(%s, family=%s) = 0", gdi_DescribeHandle(dc).c_str(),
            family != nullptr ? local_Narrow(wanted).c_str() : "null");
    return 0;
  }
  // This snapshot must outlive the loop below, since chosen holds pointers into it.
  const std::vector<FontFace> faces = local_Faces();
  std::vector<const FontFace*> chosen;
  for (const FontFace& face : faces) {
    if (family == nullptr) {
      // The family pass: each family once, at its first face.
      bool seen = std::any_of(chosen.begin(), chosen.end(),
                              [&](const FontFace* c) { return local_SameName(c->family, face.family); });
      if (!seen) chosen.push_back(&face);
    } else if (local_SameName(face.family, wanted)) {
      chosen.push_back(&face);
    }
  }
  // Stays 1 when no face matches, so an unknown family is not reported as a failure.
  int result = 1;
  int calls = 0;
  for (const FontFace* face : chosen) {
    ENUMLOGFONTW elf;
    NEWTEXTMETRICW ntm;
    local_Describe(*face, &elf, &ntm);
    ++calls;
    // The callback gets the address of the first member of ENUMLOGFONTW, from which it can reach
    // the full name and style. Both records live on this stack frame and are valid only during the
    // call.
    result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&ntm),
                  face->trueType ? TRUETYPE_FONTTYPE : 0, data);
    if (result == 0) break;
  }
  gdi_Log("EnumFontFamiliesW(%s, family=%s) = %d calls=%d", gdi_DescribeHandle(dc).c_str(),
          family != nullptr ? local_Narrow(wanted).c_str() : "null", result, calls);
  return result;
}

PLATAPI BOOL TranslateCharsetInfo(DWORD* source, LPCHARSETINFO info, DWORD flags) {
  const CharsetRow* row = nullptr;
  // For the charset and code page lookups the pointer argument is itself the number; only a font
  // signature lookup dereferences it.
  const uintptr_t value = reinterpret_cast<uintptr_t>(source);
  for (const CharsetRow& candidate : kCharsets) {
    if (flags == TCI_SRCCHARSET && value == candidate.charset) row = &candidate;
    if (flags == TCI_SRCCODEPAGE && value == candidate.codePage) row = &candidate;
    // A signature may have several bits set, and the lowest known one wins: 0x6 has bits 1 and 2,
    // so bit 1 is taken, giving code page 1250. Bits absent from the table are ignored.
    if (flags == TCI_SRCFONTSIG && source != nullptr && (source[0] >> candidate.bit) & 1u) {
      if (row == nullptr || candidate.bit < row->bit) row = &candidate;
    }
    if (row != nullptr && flags != TCI_SRCFONTSIG) break;
  }
  const BOOL ok = row != nullptr && info != nullptr;
  if (ok) {
    *info = CHARSETINFO{};
    info->ciCharset = row->charset;
    info->ciACP = row->codePage;
    // Reports the chosen row's bit alone, even when the source signature held more; the shift is
    // unsigned because the symbol row uses bit 31.
    info->fs.fsCsb[0] = 1u << row->bit;
  }
  gdi_Log("TranslateCharsetInfo(%s, flags=%u) = %d charset=%u codePage=%u",
          flags == TCI_SRCFONTSIG ? (source != nullptr ? "sig" : "null") : std::to_string(value).c_str(), flags, ok,
          ok ? row->charset : 0u, ok ? row->codePage : 0u);
  return ok;
}

// Rounds to nearest, with halves away from zero. A zero denominator or a result outside 32 bits
// gives -1, which can also be a genuine quotient.
PLATAPI int MulDiv(int number, int numerator, int denominator) {
  int result = -1;
  if (denominator != 0) {
    const int64_t product = static_cast<int64_t>(number) * numerator;
    // Half the denominator is added to the magnitudes before dividing, and the sign is put back
    // after: for -7 * 1 / 2, (7 + 1) / 2 = 4 becomes -4. Widening first lets llabs take the most
    // negative int.
    const int64_t magnitude = (std::llabs(product) + std::llabs(static_cast<int64_t>(denominator)) / 2) /
                              std::llabs(static_cast<int64_t>(denominator));
    const int64_t value = ((product < 0) != (denominator < 0)) ? -magnitude : magnitude;
    // Catches cases such as INT32_MIN * 1 / -1, whose 2147483648 is one more than an int holds.
    if (value >= INT32_MIN && value <= INT32_MAX) result = static_cast<int>(value);
  }
  gdi_Log("MulDiv(%d, %d, %d) = %d", number, numerator, denominator, result);
  return result;
}

// ---------------------------------------------------------------------------
// Colours named by scripts.

PLATAPI ULONG plat_EngColor(BYTE red, BYTE green, BYTE blue) {
  // Red lands in the high byte, so (255, 128, 0) gives 0xFF8000, the same value plat_EngParseColor
  // reads from "#ff8000".
  return (static_cast<ULONG>(red) << 16) | (static_cast<ULONG>(green) << 8) | blue;
}

// Accepts '#' with exactly six hex digits, or a listed name in any case; the output is written
// only on success.
PLATAPI BOOL plat_EngParseColor(const char* text, ULONG* colour) {
  if (text == nullptr || colour == nullptr) return FALSE;
  if (text[0] == '#') {
    // The exact length also keeps the loop within the text and refuses short forms such as "#fff".
    if (strlen(text) != 7) return FALSE;
    ULONG value = 0;
    for (int i = 1; i < 7; ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return FALSE;
      value = value * 16 + static_cast<ULONG>(digit);
    }
    *colour = value;
    return TRUE;
  }
  static constexpr struct {
    const char* name;
    BYTE r, g, b;
  } kNames[] = {{"black", 0, 0, 0},       {"white", 255, 255, 255}, {"red", 255, 0, 0},
                {"green", 0, 255, 0},       {"blue", 0, 0, 255},      {"cyan", 0, 255, 255},
                {"magenta", 255, 0, 255}, {"yellow", 255, 255, 0},  {"gray", 128, 128, 128}};
  for (const auto& entry : kNames) {
    // The whole text must match, so a name with surrounding spaces is refused.
    if (strcasecmp(entry.name, text) == 0) {
      *colour = plat_EngColor(entry.r, entry.g, entry.b);
      return TRUE;
    }
  }
  return FALSE;
}
