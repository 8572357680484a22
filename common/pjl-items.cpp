// Item values of the PJL command records: the special items (paper names,
// feed edge, document name, logon user, dates, lists) and the value
// formatter by type.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/convert.h"
#include "common/fmap.h"
#include "common/pjl.h"
#include "common/session.h"
#include "common/text.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

struct PaperName {
  WORD code;
  const char16_t* name;
};

// The table is searched from the top by exact code, so its order carries no meaning. No code in it
// falls in the custom ranges 262-266 and 287-301, which lets pjl_PaperName look here first and
// treat a miss as a possible custom slot.
constexpr PaperName kPaperNames[] = {
    {8, u"A3"},           {9, u"A4"},           {11, u"A5"},          {70, u"A6"},
    {12, u"B4"},          {13, u"B5"},          {1, u"INCH85_11"},    {14, u"INCH85_13"},
    {5, u"INCH85_14"},    {3, u"INCH11_17"},    {6, u"INCH55_85"},    {259, u"INCH8_10"},
    {260, u"INCH12_18"},  {261, u"SRA3"},       {257, u"8KAI"},       {258, u"16KAI"},
    {43, u"HAGAKI"},
};
static_assert(std::size(kPaperNames) == 17);

constexpr char16_t kWinlogonKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\";
constexpr char16_t kUnknownUser[] = u"UnknownUser";

// The test follows the system's ANSI code page, so the same byte can begin a two-byte character on
// one machine and stand alone on another.
bool local_IsLead(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

// A custom paper's spooler form: width and length in whole millimetres.
bool local_CustomSize(const PjlJobContext* context, WORD code, unsigned* width, unsigned* length) {
  // The spooler form is looked up by the slot's default name, so a name the user gave the slot
  // plays no part here.
  WORD slot = cmn_CustomPaperToIndex(code);
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  if (slot == 0xFFFF || !cmn_MakeUserPaperName(slot, name) || !context->printer) return false;
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail; it serves only to learn the byte
  // count. If the form does not exist, needed stays too small for the structure and the next check
  // ends the lookup.
  GetFormW(context->printer, name, 1, nullptr, 0, &needed);
  if (needed < sizeof(FORM_INFO_1W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetFormW(context->printer, name, 1, buffer.data(), needed, &needed)) return false;
  // The structure is copied out of the byte buffer, but its name pointer still refers to that
  // buffer, which is gone after the return. Only the size may be used from it.
  FORM_INFO_1W form;
  memcpy(&form, buffer.data(), sizeof form);
  // Spooler sizes are in thousandths of a millimetre. They are rounded first to tenths and then to
  // whole millimetres: 215900 gives 2159, then 216. A negative size counts as 0, because the
  // unsigned arithmetic would turn it into a huge one.
  auto mm = [](LONG x) -> unsigned {
    if (x < 0) return 0;
    DWORD tenths = (static_cast<DWORD>(x) + 50) / 100;
    return (tenths + 5) / 10;
  };
  *width = mm(form.Size.cx);
  *length = mm(form.Size.cy);
  return true;
}

int local_WriteNothing() { return 0; }

// The document name checked for the item; false when nothing is written.
bool local_DocumentName(const WCHAR* name, DWORD features, std::string* out) {
  out->clear();
  if (!name || !name[0]) return false;
  std::string ansi = pjl_ToAnsi(name);
  bool dbcs = (features & PJL_FEATURE_DBCS_NAME) != 0;
  bool blanks = true;
  // These offsets let an overlong name be cut later without splitting a two-byte character.
  std::vector<size_t> ends;  // byte length after each whole character
  for (size_t i = 0; i < ansi.size();) {
    unsigned char c = static_cast<unsigned char>(ansi[i]);
    // A lead byte at the very end has no partner, so it is tested as a single byte below.
    if (local_IsLead(c) && i + 1 < ansi.size()) {
      unsigned code = (c << 8) | static_cast<unsigned char>(ansi[i + 1]);
      // One unacceptable character rejects the whole name instead of being dropped, and without
      // the double-byte feature every two-byte character is unacceptable. 0x8140 is the
      // double-byte blank, which is allowed but does not make a name by itself.
      if (!dbcs || code < 0x8140 || code > 0xFCFC) return false;
      if (code != 0x8140) blanks = false;
      i += 2;
    } else {
      if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF))) return false;
      if (c != ' ') blanks = false;
      i += 1;
    }
    ends.push_back(i);
  }
  if (blanks) return false;
  size_t limit = dbcs ? 24 : 12;
  if (ansi.size() <= limit) {
    *out = ansi;
    return true;
  }
  // The two modes treat a long name differently. Without the double-byte feature, 13 bytes or more
  // means that no name is written at all; with it, the name is shortened to the last character
  // that ends within 24 bytes. If characters end at 22, 23 and 25, the cut is at 23.
  if (!dbcs) return false;
  size_t cut = 0;
  for (size_t e : ends)
    if (e <= limit) cut = e;
  *out = ansi.substr(0, cut);
  return !out->empty();
}

// Only these two spellings match. The caller then looks for a real user elsewhere, since a system
// account says nothing about who is printing.
bool local_IsSystemName(const WCHAR* name) {
  std::u16string n(name);
  return n == u"System" || n == u"SYSTEM";
}

// The filtered user name in the ANSI code page; false for "UnknownUser".
bool local_FilterUser(const std::string& ansi, std::string* out) {
  out->clear();
  if (ansi.empty()) return false;
  bool blanks = true;
  size_t i = 0;
  while (i < ansi.size()) {
    unsigned char c = static_cast<unsigned char>(ansi[i]);
    size_t width = 1;
    if (c >= 0x81 && c <= 0xFC && local_IsLead(c)) {
      // Unlike in the document name, a lead byte without a second byte rejects the user name
      // outright.
      if (i + 1 >= ansi.size()) return false;
      unsigned char t = static_cast<unsigned char>(ansi[i + 1]);
      if (t < 0x40 || t > 0xFC) return false;
      if (!(c == 0x81 && t == 0x40)) blanks = false;
      width = 2;
    } else {
      if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF))) return false;
      if (c != ' ') blanks = false;
    }
    // The width is checked before moving on, so a two-byte character that would cross byte 255 is
    // left out whole. The loop stops there, and whatever follows is neither checked nor kept.
    if (i + width > 255) break;
    i += width;
  }
  if (blanks) return false;
  *out = ansi.substr(0, i);
  return true;
}

// "%04d:%02d:%02d:%02d:%02d" of the next time at hour:minute.
bool local_NextTime(int hour, int minute, WCHAR* out, int chars) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The current minute still counts as today, even when its seconds have begun. At 14:30:40 a
  // request for 14:30 gives today, while 14:29 gives tomorrow.
  bool tomorrow = hour < now.wHour || (hour == now.wHour && minute < now.wMinute);
  SYSTEMTIME day = now;
  day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
  FILETIME ft{};
  if (!SystemTimeToFileTime(&day, &ft)) return false;
  // Counting from midnight in 100-nanosecond ticks, 10000000 to the second, leaves the calendar to
  // the system: a time for tomorrow asked on 31 December comes back with the new month and year.
  uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  uint64_t seconds = static_cast<uint64_t>(hour) * 3600 + static_cast<uint64_t>(minute) * 60 + (tomorrow ? 86400 : 0);
  t += seconds * 10000000ull;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  SYSTEMTIME next{};
  if (!FileTimeToSystemTime(&ft, &next)) return false;
  plat_snwprintf(out, chars, u"%04d:%02d:%02d:%02d:%02d", next.wYear, next.wMonth, next.wDay, next.wHour,
                 next.wMinute);
  return true;
}

// An unusable name yields 0 bytes, not an error, so the record continues without it.
int local_WriteDocumentName(PjlJobContext* context, DWORD features, PjlBuffer* out) {
  std::string name;
  if (!local_DocumentName(context->documentName, features, &name)) return 0;
  return pjl_WriteAnsiString(name.c_str(), out);
}

// Setting 438 gives the edge, and a custom form that is wider than long swaps it. With 438 at 2, a
// form 297 wide and 210 long gives SEF; a square form is not swapped.
int local_WriteFeedEdge(PjlJobContext* context, PjlBuffer* out) {
  bool lef = pjl_GetNumber(context, 438) == 2;
  WORD code = static_cast<WORD>(context->paperCode);
  if (cmn_IsCustomPaperCode(code)) {
    unsigned width = 0, length = 0;
    if (!local_CustomSize(context, code, &width, &length)) return PJL_ERR_PAPER;
    if (length < width) lef = !lef;
  }
  return pjl_WriteString(lef ? u"LEF" : u"SEF", out);
}

// Collects the numbers of twenty consecutive settings into one list in rising order, without
// repeats. Settings of 30, 5, 30 and 1 give "5:30"; if none is usable, nothing is written.
int local_WriteBoxList(PjlJobContext* context, PjlBuffer* out) {
  std::vector<unsigned> values;
  for (DDMID id = 1834; id <= 1853; ++id) {
    // Keeping the low 16 bits turns -1 into 65535, which the range test then drops. What passes is
    // 2 to 9998, so four digits at most reach the small number buffer.
    LONG v = pjl_GetNumber(context, id) & 0xFFFF;
    if (v > 1 && v < 9999) values.push_back(static_cast<unsigned>(v));
  }
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // std::unique removes only neighbouring repeats, so it depends on the sort before it.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::u16string text;
  for (size_t i = 0; i < values.size(); ++i) {
    WCHAR number[8];
    plat_snwprintf(number, 8, u"%hu", values[i]);
    if (i) text += u':';
    text += number;
  }
  return pjl_WriteString(text.c_str(), out);
}

// Writes the text of setting 329 once and then empties the setting, so a later call finds nothing
// to write. A nonzero setting 1321 suppresses the text and leaves it stored.
int local_WriteOneTimeText(PjlJobContext* context, PjlBuffer* out) {
  WCHAR text[512];
  if (pjl_GetNumber(context, 1321) != 0 || !pjl_GetTextSetting(context, 329, text, 512) || !text[0]) return 0;
  std::string ansi = pjl_ToAnsi(text);
  // Cut to 48 bytes at a whole character.
  size_t cut = 0;
  for (size_t i = 0; i < ansi.size();) {
    size_t w = (local_IsLead(static_cast<unsigned char>(ansi[i])) && i + 1 < ansi.size()) ? 2 : 1;
    // With 47 bytes taken, a two-byte character would reach 49, so the text ends at 47.
    if (i + w > 48) break;
    i += w;
    cut = i;
  }
  ansi.resize(cut);
  int n = pjl_WriteAnsiString(ansi.c_str(), out);
  // The setting is cleared only after the write succeeded; a failed write keeps the text. The size
  // passed below is that of the terminator alone, and the value is handed over as a pointer to the
  // text pointer.
  if (n < 0) return n;
  const WCHAR* empty = u"";
  fmap_SetValue(329, context->devmode, context->printerData, 6, sizeof(WCHAR), &empty);
  return n;
}

// The deciding settings are read as they take effect: a plain-mode job's
// settings version reads as the old one, which never forces one copy.
LONG_PTR local_Effective(const PjlJobContext* context, DDMID id) {
  return dm_GetEffectiveValue(context->devmode, context->printerData, id);
}

int local_WriteCopies(PjlJobContext* context, DWORD features, PjlBuffer* out) {
  // A single copy is forced only when both feature bits and all four settings agree. If one
  // condition fails, the count stored in item 12 is written. The prefix is null there because
  // pjl_WriteItemValue has already put it out.
  bool forced = (features & PJL_FEATURE_COPIES_16) && (features & PJL_FEATURE_COPIES_17) &&
                local_Effective(context, 4099) == 0 && local_Effective(context, 4123) == 0 &&
                local_Effective(context, 8205) >= 0x01010903 && local_Effective(context, 18) == 1;
  if (forced) return pjl_WriteString(u"1", out);
  return pjl_FormatValue(nullptr, 12, context, out);
}

}  // namespace

// pjl_PaperName: the printer's name of a paper code.
// out: 64 characters. Returns 1, or -610 (unknown code, unreadable form).
int pjl_PaperName(WORD paperCode, const PjlJobContext* context, WCHAR* out) {
  if (!out || !context) return PJL_ERR_PAPER;
  out[0] = 0;
  for (const PaperName& p : kPaperNames) {
    if (p.code == paperCode) {
      plat_wcscpy(out, p.name);
      return 1;
    }
  }
  if (!cmn_IsCustomPaperCode(paperCode)) return PJL_ERR_PAPER;
  // Setting 409 decides which setting holds the orientation: 412 for 4, 413 for 264. Any other
  // value is an error, but only for custom papers, since table names have returned by now.
  LONG kind = pjl_GetNumber(context, 409);
  LONG orientation;
  if (kind == 4) orientation = pjl_GetNumber(context, 412);
  else if (kind == 264) orientation = pjl_GetNumber(context, 413);
  else return PJL_ERR_PAPER;
  unsigned width = 0, length = 0;
  if (!local_CustomSize(context, paperCode, &width, &length)) return PJL_ERR_PAPER;
  // Orientation 2 puts the width first and every other value the length. A form of 210 x 297 mm
  // gives UNFIXED:210:297 for 2, otherwise UNFIXED:297:210.
  unsigned a = orientation == 2 ? width : length;
  unsigned b = orientation == 2 ? length : width;
  plat_snwprintf(out, 64, u"UNFIXED:%hu:%hu", a & 0xFFFF, b & 0xFFFF);
  return 1;
}

// pjl_DocumentNameValue: the document-name item's text.
// out: 64 characters. Returns 1 with a value, 0 when nothing is written.
int pjl_DocumentNameValue(const WCHAR* name, DWORD features, WCHAR* out) {
  // Applies the same acceptance and cutting as the written item, so both agree on the name. The
  // output is an empty text whenever 0 is returned.
  if (!out) return 0;
  out[0] = 0;
  std::string ansi;
  if (!local_DocumentName(name, features, &ansi)) return 0;
  std::u16string wide = pjl_AnsiToWide(ansi.c_str());
  size_t n = std::min<size_t>(wide.size(), 63);
  memcpy(out, wide.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return 1;
}

// pjl_LogonUserValue: the logon user name as the header writes it.
// out: 256 characters; "UnknownUser" when no acceptable name exists.
void pjl_LogonUserValue(WCHAR* out) {
  if (!out) return;
  // The buffer has one character more than the size reported to the calls below, which leaves room
  // for a terminator.
  WCHAR name[513] = {};
  DWORD size = 512;
  if (!GetUserNameW(name, &size) || local_IsSystemName(name)) {
    // Emptying the name first means that a failed registry lookup ends in "UnknownUser" through
    // the filter, not in the system account's name.
    name[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      DWORD type = 0;
      DWORD bytes = 512 * sizeof(WCHAR);
      if (RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, reinterpret_cast<BYTE*>(name), &bytes) !=
              ERROR_SUCCESS ||
          type != REG_SZ)
        name[0] = 0;
      // A registry text is not guaranteed to be terminated; one that fills all 512 characters is
      // ended here.
      name[512] = 0;
      RegCloseKey(key);
    }
  }
  std::string filtered;
  if (!local_FilterUser(pjl_ToAnsi(name), &filtered)) {
    plat_wcscpy(out, kUnknownUser);
    return;
  }
  std::u16string wide = pjl_AnsiToWide(filtered.c_str());
  size_t n = std::min<size_t>(wide.size(), 255);
  memcpy(out, wide.data(), n * sizeof(WCHAR));
  out[n] = 0;
}

// pjl_FormatValue: prefix, then the setting's value by its type.
// prefix may be null. Returns bytes or -170/-210/-220/-230/-410/-310.
int pjl_FormatValue(const WCHAR* prefix, DDMID item, PjlJobContext* context, PjlBuffer* out) {
  WORD type = 0;
  DWORD size = 0;
  // Holds either the number itself or, for type 6, a pointer to the text.
  BYTE value[8];
  // The setting is read before the prefix goes out, so an unreadable setting adds nothing to the
  // output. The size and type errors further down come after the prefix.
  int s = pjl_GetSetting(context, item, &type, &size, value);
  if (s < 0) return s;
  int total = 0;
  if (prefix) {
    int n = pjl_WriteString(prefix, out);
    if (n < 0) return n;
    total = n;
  }
  WCHAR text[32];
  // Each numeric case checks the stored size before copying, so a setting whose size does not fit
  // its type becomes an error instead of a wrong number.
  auto sized = [&](DWORD want) { return size == want; };
  switch (type) {
    case 1: {
      if (!sized(4)) return PJL_ERR_SIZE;
      DWORD v;
      memcpy(&v, value, 4);
      // Only exactly 1 is ON; 2 or -1 gives OFF.
      plat_wcscpy(text, v == 1 ? u"ON" : u"OFF");
      break;
    }
    case 2: {
      if (!sized(2)) return PJL_ERR_SIZE;
      int16_t v;
      memcpy(&v, value, 2);
      plat_snwprintf(text, 32, u"%hd", v);
      break;
    }
    case 3: {
      if (!sized(2)) return PJL_ERR_SIZE;
      uint16_t v;
      memcpy(&v, value, 2);
      plat_snwprintf(text, 32, u"%hu", v);
      break;
    }
    case 4:
    // Types 4 and 10 print as signed and type 5 as unsigned: the bits 0xFFFFFFFF give -1 here and
    // 4294967295 there.
    case 10: {
      if (!sized(4)) return PJL_ERR_SIZE;
      int32_t v;
      memcpy(&v, value, 4);
      plat_snwprintf(text, 32, u"%ld", v);
      break;
    }
    case 5: {
      if (!sized(4)) return PJL_ERR_SIZE;
      uint32_t v;
      memcpy(&v, value, 4);
      plat_snwprintf(text, 32, u"%lu", v);
      break;
    }
    case 8: {
      if (!sized(1)) return PJL_ERR_SIZE;
      plat_snwprintf(text, 32, u"%hd", static_cast<int>(value[0]));
      break;
    }
    // Text is written straight from its own copy, because its length is not bounded by the 32
    // characters used for numbers.
    case 6: {
      const void* t = nullptr;
      memcpy(&t, value, sizeof t);
      std::u16string copy = pjl_TextAt(t);
      int n = pjl_WriteString(copy.c_str(), out);
      return n < 0 ? n : total + n;
    }
    case 7:
      return PJL_ERR_TYPE;
    default:
      return PJL_ERR_NO_TEXT;
  }
  int n = pjl_WriteString(text, out);
  return n < 0 ? n : total + n;
}

// pjl_WriteItemValue: prefix, then the item's value text.
// prefix may be null. Returns bytes or a negative code.
int pjl_WriteItemValue(DddFile* main, DddFile* linked, const WCHAR* prefix, DDMID item, PjlJobContext* context,
                       PjlOwnerBinding* owner, PjlBuffer* out) {
  (void)linked;
  (void)owner;
  if (!context) return PJL_ERR_ATTRIBUTE;
  if (!out || !out->data) return PJL_ERR_BUFFER;
  DWORD features = pjl_GetFeatures(main);
  int total = 0;
  // The prefix is written before the value is known. It stays in the buffer when the item then
  // writes nothing or fails, and the helpers below pass null so that it is not repeated.
  if (prefix) {
    int n = pjl_WriteString(prefix, out);
    if (n < 0) return n;
    total = n;
  }
  int v;
  switch (item) {
    case 12:
      v = local_WriteCopies(context, features, out);
      break;
    case 329:
      v = local_WriteOneTimeText(context, out);
      break;
    case 410:
    case 411: {
      WCHAR name[64];
      int s = pjl_PaperName(static_cast<WORD>(pjl_GetNumber(context, item)), context, name);
      v = s < 0 ? s : pjl_WriteString(name, out);
      break;
    }
    case 412:
    // Both items give the same answer, taken from setting 438 even when 412 is asked for.
    case 438:
      v = local_WriteFeedEdge(context, out);
      break;
    case 435: {
      WCHAR text[512];
      pjl_GetTextSetting(context, 435, text, 512);
      // Leading zeros are dropped: "0070" becomes "70", and a text of zeros alone becomes empty.
      const WCHAR* p = text;
      while (*p == u'0') ++p;
      v = pjl_WriteString(p, out);
      break;
    }
    case 1831: {
      // Setting 335 chooses the source: 0 writes the stored value of 1831, 1 the job's document
      // name. Item 0x9026 writes the document name without asking this setting.
      LONG mode = pjl_GetNumber(context, 335);
      if (mode == 0) v = pjl_FormatValue(nullptr, 1831, context, out);
      else if (mode == 1) v = local_WriteDocumentName(context, features, out);
      else v = PJL_ERR_DOCMODE;
      break;
    }
    // This one item stands for the whole range 1834 to 1853.
    case 1834:
      v = local_WriteBoxList(context, out);
      break;
    case 8193: {
      WCHAR user[256];
      pjl_LogonUserValue(user);
      v = pjl_WriteString(user, out);
      break;
    }
    case 8201:
      v = context->jobIdFlag == 1 ? pjl_WriteAnsiString(context->jobId, out) : local_WriteNothing();
      break;
    case 0x8010: {
      WCHAR text[32];
      int hour = static_cast<int>(pjl_GetNumber(context, 451) & 0xFF);
      int minute = static_cast<int>(pjl_GetNumber(context, 452) & 0xFF);
      v = local_NextTime(hour, minute, text, 32) ? pjl_WriteString(text, out) : 0;
      break;
    }
    case 0x9026:
      v = local_WriteDocumentName(context, features, out);
      break;
    case 1800:
      // For this kind, a value of 1 is replaced by a time built from settings 1801 and 1802, such
      // as 7 and 5 giving "07:05". In every other case the plain value is written.
      if (ddm_GetTable23Kind(main) == 2 && pjl_GetNumber(context, 1800) == 1) {
        WCHAR text[32];
        plat_snwprintf(text, 32, u"%02d:%02d", static_cast<int>(pjl_GetNumber(context, 1801)),
                       static_cast<int>(pjl_GetNumber(context, 1802)));
        v = pjl_WriteString(text, out);
      } else {
        v = pjl_FormatValue(nullptr, 1800, context, out);
      }
      break;
    default:
      v = pjl_FormatValue(nullptr, item, context, out);
      break;
  }
  if (v < 0) return v;
  return total + v;
}
