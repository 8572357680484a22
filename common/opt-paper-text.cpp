// Size texts of custom papers: "name 8.50 x 11.00 in" or "name 215 x 279 mm"
// by the unit settings, from the resource module's size formats.
#include "common/opt.h"
#include "common/module.h"
#include "common/paper-resolve.h"
#include "common/text.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

// Characters of a size format taken from the resource module.
constexpr int kFormatChars = 256;
// Characters the size text may add behind the name (with the blank).
constexpr size_t kSizeChars = 64;

bool local_IsConversion(WCHAR c) { return c == u's' || c == u'd' || c == u'u' || c == u'i'; }

// A number as decimal text.
void local_Number(DWORD n, WCHAR* out, size_t chars) { plat_snwprintf(out, chars, u"%u", n); }

}  // namespace

// opt_FillFormat: fills an outside format's conversions with argument texts
// in turn, without a printf. Returns the length written, 0 for null out/format.
int opt_FillFormat(WCHAR* out, size_t outChars, const WCHAR* format, const WCHAR* const* args, int argc) {
  if (!out || outChars == 0) return 0;
  out[0] = 0;
  if (!format) return 0;
  size_t n = 0;
  int next = 0;
  auto put = [&](WCHAR c) {
    if (n + 1 < outChars) out[n++] = c;
  };
  for (const WCHAR* p = format; *p;) {
    if (*p != u'%') {
      put(*p++);
      continue;
    }
    if (p[1] == u'%') {
      put(u'%');
      p += 2;
      continue;
    }
    // Flags, width and size prefix, then the conversion letter.
    const WCHAR* q = p + 1;
    while (*q == u'-' || *q == u'0' || *q == u'#' || *q == u' ' || *q == u'+') ++q;
    while (*q >= u'0' && *q <= u'9') ++q;
    while (*q == u'l' || *q == u'h') ++q;
    if (!local_IsConversion(*q)) {
      put(*p++);
      continue;
    }
    const WCHAR* arg = next < argc && args ? args[next] : nullptr;
    ++next;
    for (; arg && *arg; ++arg) put(*arg);
    p = q + 1;
  }
  out[n] = 0;
  return static_cast<int>(n);
}

// ddm_FormatPaperSizeText: "name size" of a custom paper by the unit settings
// (null: mm). Returns an allocated text, or null (null entry, no string, memory).
WCHAR* ddm_FormatPaperSizeText(HMODULE resources, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                               const CustomPaperEntry* customPaper, const DWORD* unitSettings) {
  (void)devmode;
  (void)printerData;
  if (!customPaper) return nullptr;
  if (!resources) resources = cmn_GetResourceModule();
  if (!resources) return nullptr;
  const WCHAR* name = customPaper->name ? customPaper->name : u"";
  size_t nameChars = plat_wcslen(name);
  bool inch = unitSettings && unitSettings[OPT_UNIT_INCH] != 0;
  bool tenths = inch && unitSettings[OPT_UNIT_TENTHS] != 0;

  WCHAR format[kFormatChars];
  if (LoadStringW(resources, inch ? OPT_STR_SIZE_INCH : OPT_STR_SIZE_MM, format, kFormatChars) <= 0) return nullptr;
  WCHAR width[24];
  WCHAR length[24];
  if (inch) {
    LONG wWhole = 0, wPart = 0, lWhole = 0, lPart = 0;
    cmn_SplitHundreds(tenths, cmn_TenthMmToHundredthInch(customPaper->width), &wWhole, &wPart);
    cmn_SplitHundreds(tenths, cmn_TenthMmToHundredthInch(customPaper->length), &lWhole, &lPart);
    const WCHAR* pattern = tenths ? u"%u.%u" : u"%u.%02u";
    plat_snwprintf(width, 24, pattern, static_cast<DWORD>(wWhole), static_cast<DWORD>(wPart));
    plat_snwprintf(length, 24, pattern, static_cast<DWORD>(lWhole), static_cast<DWORD>(lPart));
  } else {
    local_Number(customPaper->width / 10u, width, 24);
    local_Number(customPaper->length / 10u, length, 24);
  }
  const WCHAR* args[] = {width, length};
  WCHAR size[kSizeChars];
  opt_FillFormat(size, kSizeChars, format, args, 2);

  size_t chars = nameChars + 1 + kSizeChars + 1;
  WCHAR* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
  if (!text) return nullptr;
  plat_snwprintf(text, chars, u"%s %s", name, size);
  return text;
}
