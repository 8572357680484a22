// Overlay pages: the watermark and the stamp drawn on the application's
// pages, and the stamp texts handed to the graphics module at the start of
// the document.
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/values.h"
#include "common/module.h"
#include "common/session.h"
#include "common/text.h"
#include "docev.h"

namespace {

constexpr DDMID kStampUser = 1296;
constexpr DDMID kStampHost = 1297;
constexpr DDMID kStampDocument = 1298;
constexpr DDMID kStampPage = 1299;
constexpr DDMID kStampDate = 1300;
constexpr DDMID kStampTime = 1301;
constexpr DWORD kUserNameOnlyFeature = 0x2000000;
constexpr DWORD kWorkChars = 1024;
constexpr DWORD kUserBytes = 63;
constexpr DWORD kHostBytes = 31;
constexpr DWORD kMaxCutBytes = 1023;
constexpr DWORD kComputerChars = 256;
constexpr UINT kTimeFormat = 5178;
constexpr UINT kDateFormats[3] = {5179, 5180, 5181};
constexpr int kTimeFormatChars = 10;
constexpr WCHAR kUnknownHost[] = u"UnknownHost";

// The built-in forms, used when the resource module has none or one whose
// conversions do not match the arguments.
constexpr const WCHAR* kDefaultDates[3] = {u"%2s/%3s/%1d", u"%3s/%2s/%1d", u"%1d/%2s/%3s"};
constexpr WCHAR kDefaultTime[] = u"%02d:%02d";

bool local_On(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id) {
  LONG value = 0;
  return docev_ReadNumber(devmode, printerData, id, &value) && value == 1;
}

// A resource text of at most chars - 1 characters; empty when missing.
std::u16string local_String(UINT id, int chars) {
  std::vector<WCHAR> buffer(static_cast<size_t>(chars) + 1, 0);
  HMODULE resources = cmn_GetResourceModule();
  if (!resources || LoadStringW(resources, id, buffer.data(), chars) <= 0) return {};
  return buffer.data();
}

// Whether a date form is safe for the positional formatter with the
// arguments (year number, month text, day text): its conversions name the
// arguments 1 to k once each, in their kinds.
bool local_DateFormOk(const std::u16string& form) {
  bool seen[4] = {};
  int highest = 0;
  int count = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != u'%') continue;
    const WCHAR next = i + 1 < form.size() ? form[i + 1] : 0;
    if (next == u'%') {
      ++i;
      continue;
    }
    auto isLetter = [](WCHAR c) { return c == u's' || c == u'S' || c == u'd' || c == u'D'; };
    if (isLetter(next)) return false;  // an unnumbered conversion
    if (next < u'1' || next > u'9' || i + 2 >= form.size() || !isLetter(form[i + 2])) continue;
    const int n = next - u'0';
    const bool number = form[i + 2] == u'd' || form[i + 2] == u'D';
    if (n > 3 || seen[n] || number != (n == 1)) return false;
    seen[n] = true;
    highest = n > highest ? n : highest;
    ++count;
    i += 2;
  }
  return count == highest;
}

// Whether a time form takes exactly what wsprintfW is given: at most two
// conversions %d with an optional 0 flag and a width of one or two digits.
bool local_TimeFormOk(const std::u16string& form) {
  int conversions = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != u'%') continue;
    size_t j = i + 1;
    if (j < form.size() && form[j] == u'%') {
      i = j;
      continue;
    }
    if (j < form.size() && form[j] == u'0') ++j;
    size_t digits = 0;
    while (j < form.size() && form[j] >= u'0' && form[j] <= u'9' && digits < 2) ++j, ++digits;
    if (j >= form.size() || form[j] != u'd' || ++conversions > 2) return false;
    i = j;
  }
  return true;
}

// The date order of the user's locale: 0, 1 or 2 (unreadable or above 2: 2).
int local_DateOrder() {
  WCHAR text[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8) <= 0) return 2;
  const int order = cmn_WideToInt(text);
  return order >= 0 && order <= 2 ? order : 2;
}

void local_Put(BYTE* block, DWORD at, DWORD chars, const WCHAR* text) {
  pesc_PutText(std::span(reinterpret_cast<std::byte*>(block), PESC_STAMP_BYTES), at, chars, text);
}

// The user name as the stamp shows it: empty when the system gave none.
void local_StampUser(WCHAR* work) {
  DWORD length = kWorkChars;
  if (!docev_GetUserName(work, &length)) work[0] = 0;
}

}  // namespace

// docev_DrawOverlays: the overlays of a page (flag 0) or of the end of the
// document (1), on an added page for the latter. Every due drawing runs;
// returns 1, or -1 when any of them failed.
int docev_DrawOverlays(HDC dc, DWORD endOfDocument) {
  BYTE flag[PESC_FLAG_BYTES];
  pesc_Put32(std::as_writable_bytes(std::span(flag)), 0, endOfDocument);
  BYTE answer[PESC_OVERLAY_INFO_BYTES] = {};
  if (docev_Escape(dc, PESC_GET_OVERLAY_INFO, sizeof flag, flag, sizeof answer, answer) <= 0) return DOCEV_OK;
  OverlayInfo info{};
  ovl_ReadOverlayInfo(answer, &info);
  if (!info.watermarkAddedPage && !info.watermarkCurrentPage && !info.stamp) return DOCEV_OK;
  std::vector<BYTE> settings(PESC_SETTINGS_BYTES, 0);
  if (docev_Escape(dc, PESC_GET_SETTINGS, 0, nullptr, PESC_SETTINGS_BYTES, settings.data()) <= 0) return DOCEV_OK;
  DriverDevmode* devmode = reinterpret_cast<DriverDevmode*>(settings.data());
  bool failed = false;
  bool started = false;
  auto startPage = [&] {
    if (endOfDocument && !started) {
      started = true;
      if (StartPage(dc) <= 0) failed = true;
    }
  };
  if (info.watermarkCurrentPage && ovl_DrawWatermark(dc, devmode, &info) != DOCEV_OK) failed = true;
  if (info.watermarkAddedPage) {
    startPage();
    if (ovl_DrawWatermark(dc, devmode, &info) != DOCEV_OK) failed = true;
  }
  if (info.stamp) {
    startPage();
    if (ovl_DrawStamp(dc, devmode, &info) != DOCEV_OK) failed = true;
  }
  if (started && EndPage(dc) <= 0) failed = true;
  return failed ? DOCEV_FAIL : DOCEV_OK;
}

namespace {

constexpr DDMID kResolution = 20;
constexpr DDMID kWatermarkText = 299;
constexpr DDMID kWatermarkColour = 301;
constexpr DDMID kWatermarkFrame = 302;
constexpr DDMID kWatermarkPosition = 303;
constexpr DDMID kWatermarkFont = 304;
constexpr DDMID kWatermarkRepeat = 1288;
constexpr DDMID kStampFont = 357;
constexpr DDMID kStampColour = 373;
constexpr UINT kPageSuffix = 5145;
constexpr int kPageSuffixChars = 20;
constexpr WCHAR kJoin[] = u" : ";

// A text setting (empty when it cannot be read) and a font setting.
std::u16string local_Text(DriverDevmode* devmode, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(id, devmode, nullptr, &type, &size, &holder) != 0 || type != CMN_TYPE_WSTR || !holder.text)
    return {};
  return holder.text;
}

bool local_Font(DriverDevmode* devmode, DDMID id, LOGFONTW* font) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(id, devmode, nullptr, &type, &size, &holder) != 0 || type != CMN_TYPE_LOGFONT || !holder.font)
    return false;
  std::memcpy(font, holder.font, sizeof *font);
  font->lfFaceName[LF_FACESIZE - 1] = 0;
  return true;
}

LONG local_Number(DriverDevmode* devmode, DDMID id) {
  LONG value = 0;
  return docev_ReadNumber(devmode, nullptr, id, &value) ? value : 0;
}

}  // namespace

// ovl_DrawWatermark: the watermark text of the settings. Returns 1, or -1.
int ovl_DrawWatermark(HDC dc, DriverDevmode* devmode, const OverlayInfo* info) {
  if (!devmode || !info || !docev_SendFlag(dc, PESC_WATERMARK_DRAWING, 1)) return DOCEV_FAIL;
  LOGFONTW font{};
  int result = DOCEV_FAIL;
  if (local_Font(devmode, kWatermarkFont, &font)) {
    const std::u16string text = local_Text(devmode, kWatermarkText);
    const bool repeat = local_Number(devmode, kWatermarkRepeat) == 1;
    const WORD position = repeat ? 0 : static_cast<WORD>(local_Number(devmode, kWatermarkPosition));
    result = ovl_DrawOverlayText(dc, info, local_Number(devmode, kResolution), position, &font, text.c_str(),
                                 static_cast<COLORREF>(local_Number(devmode, kWatermarkColour)),
                                 static_cast<WORD>(local_Number(devmode, kWatermarkFrame)), repeat ? FALSE : TRUE);
  }
  docev_SendFlag(dc, PESC_WATERMARK_DRAWING, 0);
  return result;
}

// ovl_DrawStamp: the stamp lines, items of one position code joined on one
// line. Returns 1, or -1.
int ovl_DrawStamp(HDC dc, DriverDevmode* devmode, const OverlayInfo* info) {
  if (!devmode || !info) return DOCEV_FAIL;
  BYTE block[PESC_STAMP_BYTES] = {};
  if (docev_Escape(dc, PESC_GET_STAMP_TEXT, 0, nullptr, sizeof block, block) <= 0) return DOCEV_FAIL;
  const auto b = std::as_bytes(std::span(block));
  if (pesc_Get32(b, PESC_STAMP_PRESENT) == 0) return DOCEV_OK;
  if (!docev_SendFlag(dc, PESC_STAMP_DRAWING, 1)) return DOCEV_FAIL;

  std::u16string items[PESC_STAMP_ITEMS];
  constexpr DWORD kFields[PESC_STAMP_ITEMS][2] = {{PESC_STAMP_USER, PESC_STAMP_USER_CHARS},
                                                   {PESC_STAMP_HOST, PESC_STAMP_HOST_CHARS},
                                                   {PESC_STAMP_DOCUMENT, PESC_STAMP_DOCUMENT_CHARS},
                                                   {0, 0},
                                                   {PESC_STAMP_DATE, PESC_STAMP_DATE_CHARS},
                                                   {PESC_STAMP_TIME, PESC_STAMP_TIME_CHARS}};
  for (DWORD i = 0; i < PESC_STAMP_ITEMS; ++i) {
    if (!kFields[i][1]) continue;
    std::vector<WCHAR> text(kFields[i][1] + 1, 0);
    pesc_GetText(b, kFields[i][0], kFields[i][1], text.data());
    items[i] = text.data();
  }
  WCHAR page[64] = {};
  wsprintfW(page, u"%d%s", static_cast<int>(pesc_Get16(b, PESC_STAMP_PAGE_NUMBER)),
            local_String(kPageSuffix, kPageSuffixChars + 1).c_str());
  items[3] = page;
  SHORT codes[PESC_STAMP_ITEMS];
  for (DWORD i = 0; i < PESC_STAMP_ITEMS; ++i) codes[i] = static_cast<SHORT>(pesc_Get16(b, PESC_STAMP_POSITIONS + 2 * i));

  LOGFONTW font{};
  int result = local_Font(devmode, kStampFont, &font) ? DOCEV_OK : DOCEV_FAIL;
  const LONG resolution = local_Number(devmode, kResolution);
  const COLORREF colour = static_cast<COLORREF>(local_Number(devmode, kStampColour));
  bool done[PESC_STAMP_ITEMS] = {};
  for (DWORD i = 0; i < PESC_STAMP_ITEMS && result == DOCEV_OK; ++i) {
    if (done[i] || codes[i] == -1) continue;
    std::u16string line = items[i];
    for (DWORD j = i + 1; j < PESC_STAMP_ITEMS; ++j) {
      if (done[j] || codes[j] != codes[i]) continue;
      done[j] = true;
      if (j == 1 && items[j].empty()) continue;
      line += kJoin;
      line += items[j];
    }
    result = ovl_DrawOverlayText(dc, info, resolution, static_cast<WORD>(codes[i]), &font, line.c_str(), colour,
                                 OVL_FRAME_NONE, FALSE);
  }
  // The end switch also after a failed line, so the graphics module does
  // not stay in stamp drawing.
  docev_SendFlag(dc, PESC_STAMP_DRAWING, 0);
  return result;
}

// docev_FillStampStrings: the stamp text block of the job: the items
// switched on by 1296-1301 get their texts, the others stay empty; the
// position codes stay 0 (the graphics module fills them). block: 768
// bytes. Returns 1.
int docev_FillStampStrings(BYTE* block, HANDLE /*printer*/, HDC /*dc*/, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData, const WCHAR* documentName, DdmSession* session) {
  if (!block) return DOCEV_OK;
  std::memset(block, 0, PESC_STAMP_BYTES);
  const bool user = local_On(devmode, printerData, kStampUser);
  const bool host = local_On(devmode, printerData, kStampHost);
  const bool document = local_On(devmode, printerData, kStampDocument);
  const bool page = local_On(devmode, printerData, kStampPage);
  const bool date = local_On(devmode, printerData, kStampDate);
  const bool time = local_On(devmode, printerData, kStampTime);
  std::vector<WCHAR> work(kWorkChars, 0);
  bool userRead = false;
  if (user) {
    local_StampUser(work.data());
    userRead = true;
    WCHAR cut[PESC_STAMP_USER_CHARS] = {};
    docev_CutToAnsiWidth(work.data(), cut, kUserBytes);
    local_Put(block, PESC_STAMP_USER, PESC_STAMP_USER_CHARS, cut);
  }
  if (host) {
    if (!userRead) local_StampUser(work.data());
    std::u16string text = work.data();
    if (!session || !cmn_HasFeature(&session->main, kUserNameOnlyFeature)) {
      WCHAR computer[kComputerChars] = {};
      DWORD size = kComputerChars;
      text += u"\\";
      text += GetComputerNameW(computer, &size) ? computer : kUnknownHost;
    }
    WCHAR cut[PESC_STAMP_HOST_CHARS] = {};
    docev_CutToAnsiWidth(text.c_str(), cut, kHostBytes);
    local_Put(block, PESC_STAMP_HOST, PESC_STAMP_HOST_CHARS, cut);
  }
  if (document) local_Put(block, PESC_STAMP_DOCUMENT, PESC_STAMP_DOCUMENT_CHARS, documentName);
  if (date || time) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (date) {
      const int order = local_DateOrder();
      std::u16string form = local_String(kDateFormats[order], PESC_STAMP_DATE_CHARS * 4);
      if (form.empty() || !local_DateFormOk(form)) form = kDefaultDates[order];
      WCHAR month[8] = {};
      WCHAR day[8] = {};
      wsprintfW(month, u"%02d", now.wMonth);
      wsprintfW(day, u"%02d", now.wDay);
      WCHAR text[PESC_STAMP_DATE_CHARS] = {};
      cmn_FormatPositionalV(text, PESC_STAMP_DATE_CHARS, form.c_str(), static_cast<int>(now.wYear), month, day);
      local_Put(block, PESC_STAMP_DATE, PESC_STAMP_DATE_CHARS, text);
    }
    if (time) {
      std::u16string form = local_String(kTimeFormat, kTimeFormatChars + 1);
      if (form.empty() || !local_TimeFormOk(form)) form = kDefaultTime;
      // The form may give up to 10 characters; the field keeps 6.
      WCHAR text[1024] = {};
      wsprintfW(text, form.c_str(), static_cast<int>(now.wHour), static_cast<int>(now.wMinute));
      text[kTimeFormatChars] = 0;
      local_Put(block, PESC_STAMP_TIME, PESC_STAMP_TIME_CHARS, text);
    }
  }
  const bool present = date || time || user || host || document || page;
  pesc_Put32(std::span(reinterpret_cast<std::byte*>(block), PESC_STAMP_BYTES), PESC_STAMP_PRESENT, present ? 1 : 0);
  return DOCEV_OK;
}

// docev_CutToAnsiWidth: the text as it is in the ANSI code page, cut after
// the last whole character within byteCount bytes and turned back into
// wide characters in out (byteCount + 1 characters at most, terminated).
// Returns the ANSI length; 0 and no output above 1,023 bytes or for null.
int docev_CutToAnsiWidth(const WCHAR* text, WCHAR* out, DWORD byteCount) {
  if (!text || !out || byteCount > kMaxCutBytes) return 0;
  const UINT codePage = GetACP();
  const int needed = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::vector<char> ansi(needed > 0 ? static_cast<size_t>(needed) : 1, 0);
  if (needed <= 0 || WideCharToMultiByte(codePage, 0, text, -1, ansi.data(), needed, nullptr, nullptr) <= 0)
    ansi.assign(1, 0);
  const DWORD length = static_cast<DWORD>(std::strlen(ansi.data()));
  DWORD cut = 0;
  while (cut < length) {
    const DWORD step =
        IsDBCSLeadByteEx(codePage, static_cast<BYTE>(ansi[cut])) && cut + 1 < length ? 2 : 1;
    if (cut + step > byteCount) break;
    cut += step;
  }
  int chars = cut == 0 ? 0 : MultiByteToWideChar(codePage, 0, ansi.data(), static_cast<int>(cut), out,
                                                 static_cast<int>(byteCount));
  if (chars < 0) chars = 0;
  out[chars] = 0;
  return static_cast<int>(cut);
}
