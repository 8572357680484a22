// Stamp records: their stored form, the built-in stamps and fonts from the
// resource module, the position table, and the administrator test.
#include <array>
#include <cstring>
#include <vector>

#include "common/module.h"
#include "common/stp.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

constexpr const WCHAR* kUndefined = u"Undefined";
constexpr DWORD kGroupsBuffer = 1024;

// A font row: string numbers of the numbers read from text, the fields
// stored directly, and the face-name string.
struct FontRow {
  UINT heightString;
  UINT escapementString;
  UINT orientationString;
  UINT charSetString;
  LONG width;
  LONG weight;
  BYTE italic, underline, strikeOut, outPrecision, clipPrecision, quality, pitchAndFamily;
  UINT faceString;
};

// A built-in row: the name and text strings, the six appearance values and the font.
struct BuiltinRow {
  UINT nameString;
  UINT textString;
  DWORD value1, value2, value3;
  SHORT value4, value5;
  DWORD value6;
  FontRow font;
};

constexpr UINT kCharSetString = 1790;

constexpr FontRow local_FontRow(int k, LONG weight) {
  return FontRow{5149u + k, 5158u + 2u * k, 5159u + 2u * k, kCharSetString, 0, weight, 0, 0, 0, 0, 0, 2, 0,
                 1793u + 3u * k};
}

constexpr BuiltinRow kBuiltinRows[] = {
    {1791, 1792, 13311, 1, 1, 0, 514, 0, local_FontRow(0, 700)},
    {1794, 1795, 13311, 1, 1, 2, 514, 0, local_FontRow(1, 0)},
    {1797, 1798, 13311, 1, 0, 1, 769, 0, local_FontRow(2, 700)},
    {1800, 1801, 13311, 1, 0, 1, 769, 0, local_FontRow(3, 700)},
    {1803, 1804, 13311, 1, 0, 1, 769, 0, local_FontRow(4, 700)},
    {1806, 1807, 13311, 1, 1, 0, 514, 0, local_FontRow(5, 0)},
    {1809, 1810, 13311, 1, 1, 0, 514, 0, local_FontRow(6, 0)},
};
static_assert(std::size(kBuiltinRows) == STP_TABLE_ROWS);
static_assert(kBuiltinRows[6].font.faceString == 1811 && kBuiltinRows[6].font.orientationString == 5171);

constexpr FontRow kDefaultFont = {5156, 5172, 5173, kCharSetString, 0, 400, 0, 0, 0, 0, 0, 2, 0, 1812};

// {position code, the five WORD fields of the printer-data record of that position}.
struct PositionRow {
  WORD code;
  WORD ids[5];
};
constexpr PositionRow kPositions[] = {
    {1, {0x1801, 0x1810, 0x181F, 0x182E, 0x183D}},   {269, {0x1802, 0x1811, 0x1820, 0x182F, 0x183E}},
    {272, {0x1803, 0x1812, 0x1821, 0x1830, 0x183F}}, {3, {0x1804, 0x1813, 0x1822, 0x1831, 0x1840}},
    {270, {0x1805, 0x1814, 0x1823, 0x1832, 0x1841}}, {271, {0x1806, 0x1815, 0x1824, 0x1833, 0x1842}},
};
static_assert(std::size(kPositions) == 6);

// A resource string into out (at most chars characters, terminated);
// "Undefined" when it is missing or empty, when asked.
void local_LoadText(UINT id, WCHAR* out, int chars, bool undefinedWhenEmpty) {
  out[0] = 0;
  HMODULE resources = cmn_GetResourceModule();
  std::vector<WCHAR> text(static_cast<size_t>(chars) + 1, 0);
  if (resources && LoadStringW(resources, id, text.data(), chars + 1) > 0) {
    text[static_cast<size_t>(chars)] = 0;
    memcpy(out, text.data(), (plat_wcslen(text.data()) + 1) * sizeof(WCHAR));
  }
  if (!out[0] && undefinedWhenEmpty) memcpy(out, kUndefined, (plat_wcslen(kUndefined) + 1) * sizeof(WCHAR));
}

LONG local_LoadNumber(UINT id) {
  WCHAR text[16];
  local_LoadText(id, text, 15, false);
  LONG value = 0;
  bool negative = text[0] == u'-';
  for (const WCHAR* p = text + (negative ? 1 : 0); *p >= u'0' && *p <= u'9' && value < 100000000; ++p)
    value = value * 10 + (*p - u'0');
  return negative ? -value : value;
}

void local_MakeFont(const FontRow& row, LOGFONTW* font) {
  memset(font, 0, sizeof *font);
  font->lfHeight = local_LoadNumber(row.heightString);
  font->lfWidth = row.width;
  font->lfEscapement = local_LoadNumber(row.escapementString);
  font->lfOrientation = local_LoadNumber(row.orientationString);
  font->lfWeight = row.weight;
  font->lfItalic = row.italic;
  font->lfUnderline = row.underline;
  font->lfStrikeOut = row.strikeOut;
  font->lfCharSet = static_cast<BYTE>(local_LoadNumber(row.charSetString));
  font->lfOutPrecision = row.outPrecision;
  font->lfClipPrecision = row.clipPrecision;
  font->lfQuality = row.quality;
  font->lfPitchAndFamily = row.pitchAndFamily;
  // The face field holds 32 characters with its NUL.
  local_LoadText(row.faceString, font->lfFaceName, LF_FACESIZE - 1, true);
}

// Little-endian text of chars characters at offset, always terminated.
void local_PutText(std::span<std::byte> out, size_t offset, const WCHAR* text, size_t chars) {
  size_t n = 0;
  for (; n + 1 < chars && text[n]; ++n) usr_PutLe(out, offset + 2 * n, 2, text[n]);
  for (; n < chars; ++n) usr_PutLe(out, offset + 2 * n, 2, 0);
}

void local_GetText(std::span<const std::byte> in, size_t offset, WCHAR* text, size_t chars) {
  for (size_t n = 0; n < chars; ++n) text[n] = static_cast<WCHAR>(usr_GetLe(in, offset + 2 * n, 2));
  text[chars - 1] = 0;
}

}  // namespace

// stp_RecordToBytes: the stored form of a stamp.
// record: the stamp; out: 308 bytes. Null arguments: nothing happens.
void stp_RecordToBytes(const StampRecord* record, BYTE out[STP_RECORD_BYTES]) {
  if (!record || !out) return;
  std::span<std::byte> s(reinterpret_cast<std::byte*>(out), STP_RECORD_BYTES);
  memset(out, 0, STP_RECORD_BYTES);
  local_PutText(s, offsetof(StampRecord, name), record->name, std::size(record->name));
  local_PutText(s, offsetof(StampRecord, text), record->text, std::size(record->text));
  usr_PutLe(s, offsetof(StampRecord, value1), 4, record->value1);
  usr_PutLe(s, offsetof(StampRecord, value2), 4, record->value2);
  usr_PutLe(s, offsetof(StampRecord, value3), 4, record->value3);
  usr_PutLe(s, offsetof(StampRecord, value4), 2, static_cast<WORD>(record->value4));
  usr_PutLe(s, offsetof(StampRecord, value5), 2, static_cast<WORD>(record->value5));
  usr_PutLe(s, offsetof(StampRecord, value6), 4, record->value6);
  const LOGFONTW& f = record->font;
  size_t at = offsetof(StampRecord, font);
  const DWORD longs[] = {static_cast<DWORD>(f.lfHeight), static_cast<DWORD>(f.lfWidth),
                         static_cast<DWORD>(f.lfEscapement), static_cast<DWORD>(f.lfOrientation),
                         static_cast<DWORD>(f.lfWeight)};
  for (size_t i = 0; i < 5; ++i) usr_PutLe(s, at + 4 * i, 4, longs[i]);
  const BYTE bytes[] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                        f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
  for (size_t i = 0; i < 8; ++i) usr_PutLe(s, at + 20 + i, 1, bytes[i]);
  local_PutText(s, at + 28, f.lfFaceName, LF_FACESIZE);
}

// stp_RecordFromBytes: a stamp from its stored form.
// in: 308 bytes; record: out, texts terminated. Null arguments: nothing happens.
void stp_RecordFromBytes(const BYTE in[STP_RECORD_BYTES], StampRecord* record) {
  if (!in || !record) return;
  std::span<const std::byte> s(reinterpret_cast<const std::byte*>(in), STP_RECORD_BYTES);
  memset(record, 0, sizeof *record);
  local_GetText(s, offsetof(StampRecord, name), record->name, std::size(record->name));
  local_GetText(s, offsetof(StampRecord, text), record->text, std::size(record->text));
  record->value1 = usr_GetLe(s, offsetof(StampRecord, value1), 4);
  record->value2 = usr_GetLe(s, offsetof(StampRecord, value2), 4);
  record->value3 = usr_GetLe(s, offsetof(StampRecord, value3), 4);
  record->value4 = static_cast<SHORT>(usr_GetLe(s, offsetof(StampRecord, value4), 2));
  record->value5 = static_cast<SHORT>(usr_GetLe(s, offsetof(StampRecord, value5), 2));
  record->value6 = usr_GetLe(s, offsetof(StampRecord, value6), 4);
  LOGFONTW& f = record->font;
  size_t at = offsetof(StampRecord, font);
  f.lfHeight = static_cast<LONG>(usr_GetLe(s, at, 4));
  f.lfWidth = static_cast<LONG>(usr_GetLe(s, at + 4, 4));
  f.lfEscapement = static_cast<LONG>(usr_GetLe(s, at + 8, 4));
  f.lfOrientation = static_cast<LONG>(usr_GetLe(s, at + 12, 4));
  f.lfWeight = static_cast<LONG>(usr_GetLe(s, at + 16, 4));
  BYTE* bytes[] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                   &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
  for (size_t i = 0; i < 8; ++i) *bytes[i] = static_cast<BYTE>(usr_GetLe(s, at + 20 + i, 1));
  local_GetText(s, at + 28, f.lfFaceName, LF_FACESIZE);
}

// stp_LoadBuiltinStamp: the stamp of a built-in row.
// record: out; row 0-6. 1, or 0.
BOOL stp_LoadBuiltinStamp(StampRecord* record, int row) {
  if (!record) return FALSE;
  memset(record, 0, sizeof *record);
  if (row < 0 || row >= STP_TABLE_ROWS) return FALSE;
  const BuiltinRow& r = kBuiltinRows[row];
  local_LoadText(r.nameString, record->name, STP_NAME_CHARS, true);
  local_LoadText(r.textString, record->text, STP_TEXT_CHARS, true);
  record->value1 = r.value1;
  record->value2 = r.value2;
  record->value3 = r.value3;
  record->value4 = r.value4;
  record->value5 = r.value5;
  record->value6 = r.value6;
  local_MakeFont(r.font, &record->font);
  return TRUE;
}

// stp_LoadDefaultStampFont: the font of a new stamp. 1, or 0 for null.
// font: out, from the resource module's default font strings.
BOOL stp_LoadDefaultStampFont(LOGFONTW* font) {
  if (!font) return FALSE;
  local_MakeFont(kDefaultFont, font);
  return TRUE;
}

// stp_IsBuiltinStampName: exact comparison with the names of rows 1-6.
// Null: FALSE.
BOOL stp_IsBuiltinStampName(const WCHAR* name) {
  if (!name) return FALSE;
  for (int row = 1; row <= STP_BUILTIN_COUNT; ++row) {
    WCHAR builtin[STP_NAME_CHARS + 1];
    local_LoadText(kBuiltinRows[row].nameString, builtin, STP_NAME_CHARS, true);
    if (plat_wcscmp(builtin, name) == 0) return TRUE;
  }
  return FALSE;
}

// stp_GetStampPosition: the five DDMIDs of a position code. 1, or 0.
// positionCode: 1, 3, 269-272; ids, fifth: out.
BOOL stp_GetStampPosition(WORD positionCode, WORD ids[4], WORD* fifth) {
  if (!ids || !fifth) return FALSE;
  for (const PositionRow& row : kPositions) {
    if (row.code != positionCode) continue;
    memcpy(ids, row.ids, 4 * sizeof(WORD));
    *fifth = row.ids[4];
    return TRUE;
  }
  return FALSE;
}

// stp_GetPositionFields: fourth and fifth DDMID of a row by its first. 1, or 0.
// firstId: 0x1801-0x1806; fourth, fifth: out.
BOOL stp_GetPositionFields(WORD firstId, WORD* fourth, WORD* fifth) {
  if (!fourth || !fifth) return FALSE;
  for (const PositionRow& row : kPositions) {
    if (row.ids[0] != firstId) continue;
    *fourth = row.ids[3];
    *fifth = row.ids[4];
    return TRUE;
  }
  return FALSE;
}

// stp_IsUserAdmin: an enabled BUILTIN\Administrators group in the process
// token. No arguments; false when the token cannot be read.
bool stp_IsUserAdmin(void) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  std::vector<BYTE> groups(kGroupsBuffer);
  DWORD needed = 0;
  BOOL read = GetTokenInformation(token, TokenGroups, groups.data(), kGroupsBuffer, &needed);
  if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > kGroupsBuffer) {
    groups.assign(needed, 0);
    read = GetTokenInformation(token, TokenGroups, groups.data(), needed, &needed);
  }
  CloseHandle(token);
  if (!read) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins))
    return false;
  DWORD count = 0;
  memcpy(&count, groups.data(), sizeof count);
  size_t head = offsetof(TOKEN_GROUPS, Groups);
  bool member = false;
  for (DWORD i = 0; i < count && head + (i + 1) * sizeof(SID_AND_ATTRIBUTES) <= groups.size(); ++i) {
    SID_AND_ATTRIBUTES entry;
    memcpy(&entry, groups.data() + head + i * sizeof entry, sizeof entry);
    // Only an enabled membership counts; a deny-only entry grants nothing.
    if ((entry.Attributes & SE_GROUP_ENABLED) && !(entry.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) &&
        EqualSid(entry.Sid, admins))
      member = true;
  }
  FreeSid(admins);
  return member;
}
