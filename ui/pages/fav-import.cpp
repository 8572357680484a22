// The reader of the favourites' export file. The file comes from another
// computer: it is read whole and every value checked against the setting
// it goes to before anything of it is applied, and no value is written
// past the buffer that holds it. Settings the file never carries are
// passed over, so that a shared file cannot name a file the driver opens,
// writes or deletes, nor set a secure job's code.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/items.h"
#include "common/units.h"
#include "fav-file.h"
#include "ui-utils.h"

namespace {

constexpr DWORD kListChars = 2048;
constexpr DWORD kNumberChars = 64;
// The longest text setting of the settings, with its NUL; whether a text
// fits its own setting is seen when it is set.
constexpr DWORD kTextChars = 257;

constexpr DDMID kNeverCarried[] = {1,    6,    260,  261,  374,  375,  439,  442,  1824, 1825, 1826, 1827, 1828,
                                   1832, 1833, 436,  1858, 5130, 5159, 5148, 5152, 5160, 5161, 5181, 5182};

// Whether the setting is in one of the groups the file takes from.
bool local_InExportedGroup(DDMID id) {
  for (int i = 0; i < FAV_GROUPS; ++i) {
    WORD kind = 0;
    if (!ddm_GetGroupKind(i, &kind) || kind == FAV_SHARED_GROUP_KIND) continue;
    for (int j = 0;; ++j) {
      const DDMID member = ddm_GetGroupItemId(i, j);
      if (member == 0) break;
      if (member == id) return true;
    }
  }
  return false;
}

// The ASCII form of a short text, or false for anything else.
bool local_Narrow(const WCHAR* text, std::string* out) {
  out->clear();
  for (const WCHAR* p = text; *p; ++p) {
    if (*p >= 0x80) return false;
    out->push_back(static_cast<char>(*p));
  }
  return true;
}

bool local_ParseDecimal(const WCHAR* text, LONG* value) {
  std::string narrow;
  return text && local_Narrow(text, &narrow) && !narrow.empty() && ui_ParseDecimalA(narrow.c_str(), value);
}

// A decimal text of digits only (no sign, no blank) that fits a WORD.
bool local_ParseId(const std::u16string& text, WORD* id) {
  if (text.empty() || text.size() > 5) return false;
  DWORD value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<DWORD>(c - u'0');
  }
  if (value > 0xFFFF) return false;
  *id = static_cast<WORD>(value);
  return true;
}

// Whether a number fits a setting of size bytes, written as val_ToText
// writes it (signed, or unsigned for the widths that print unsigned).
bool local_Fits(LONG value, DWORD size) {
  switch (size) {
    case 1:
      return value >= -128 && value <= 255;
    case 2:
      return value >= -32768 && value <= 65535;
    case 4:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool fav_NeverCarried(DDMID id) {
  for (DDMID never : kNeverCarried)
    if (never == id) return true;
  return false;
}

std::u16string fav_DecimalText(long long value) {
  char narrow[24];
  snprintf(narrow, sizeof narrow, "%lld", value);
  return std::u16string(narrow, narrow + strlen(narrow));
}

bool fav_ReadSetting(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                DdmValue* holder) {
  *holder = DdmValue{};
  return fmap_GetValue(id, devmode, printerData, type, size, holder) == 0;
}

bool fav_ReadList(DWORD got, const std::vector<WCHAR>& buffer, std::vector<std::u16string>* names) {
  if (got >= buffer.size() - 2) return false;
  for (size_t at = 0; at < got && buffer[at];) {
    std::u16string name(&buffer[at]);
    at += name.size() + 1;
    names->push_back(std::move(name));
  }
  return true;
}

WCHAR* fav_ReadMultiLine(const WCHAR* section, const WCHAR* path, DWORD capacity) {
  LONG size = 0;
  LONG lines = 0;
  if (capacity == 0 || !fav_ReadIniNumber(section, u"Size", path, &size) ||
      !fav_ReadIniNumber(section, u"Num", path, &lines))
    return nullptr;
  // Size counts the ANSI bytes with the NUL: at most two a character.
  if (size <= 0 || static_cast<DWORD>(size) > 2 * capacity || lines <= 0 || static_cast<DWORD>(lines) > capacity)
    return nullptr;
  auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, capacity * sizeof(WCHAR)));
  if (!text) return nullptr;
  std::vector<WCHAR> line(capacity + 1, 0);
  DWORD used = 0;
  for (LONG i = 1; i <= lines; ++i) {
    const std::u16string key = u"String" + fav_DecimalText(i);
    const DWORD got = GetPrivateProfileStringW(section, key.c_str(), u"", line.data(), capacity + 1, path);
    const DWORD joint = i > 1 ? 2 : 0;
    if (used + joint + got + 1 > capacity) {
      GlobalFree(text);
      return nullptr;
    }
    if (joint) {
      text[used++] = u'\r';
      text[used++] = u'\n';
    }
    for (DWORD k = 0; k < got; ++k) text[used++] = line[k];
  }
  text[used] = 0;
  return text;
}

BOOL fav_ReadIniNumber(const WCHAR* section, const WCHAR* key, const WCHAR* path, LONG* value) {
  if (!section || !key || !path || !value) return FALSE;
  WCHAR text[kNumberChars + 1] = {};
  GetPrivateProfileStringW(section, key, u"", text, kNumberChars + 1, path);
  return local_ParseDecimal(text, value);
}

BOOL fav_ParseMarginPart(const WCHAR* text, WCHAR letter, LONG* value) {
  if (!text || !value) return FALSE;
  const std::u16string whole = text;
  const size_t at = whole.find(letter);
  if (at == std::u16string::npos) return FALSE;
  const size_t end = whole.find(u',', at + 1);
  const std::u16string part = whole.substr(at + 1, end == std::u16string::npos ? std::u16string::npos : end - at - 1);
  return local_ParseDecimal(part.c_str(), value);
}

void fav_FreeImport(FavoriteImport* data) {
  if (!data) return;
  for (LONG i = 0; data->settings && i < data->settingCount; ++i)
    if (data->settings[i].text) GlobalFree(data->settings[i].text);
  if (data->settings) GlobalFree(data->settings);
  if (data->margins) GlobalFree(data->margins);
  *data = FavoriteImport{};
}

namespace {

// The settings' sections: each names a setting the file may carry, by
// its external id, with a value its setting can hold.
bool local_ReadSettings(const WCHAR* path, DriverDevmode* base, PrinterDataBuffer* printerData, FavoriteImport* out,
                        std::vector<FavoriteImportSetting>* settings) {
  std::vector<WCHAR> buffer(kListChars, 0);
  std::vector<std::u16string> sections;
  if (!fav_ReadList(GetPrivateProfileSectionNamesW(buffer.data(), kListChars, path), buffer, &sections)) return false;
  for (const std::u16string& section : sections) {
    if (section == FAV_FILE_MARGINS) break;
    if (section == FAV_FILE_HEADER || section == FAV_FILE_COMMENT) continue;
    WORD external = 0;
    DDMID id = 0;
    if (!local_ParseId(section, &external) ||
        !cmn_ExternalIdToDdmId(external, &id, static_cast<DWORD>(out->ddmVersion)))
      return false;
    if (fav_NeverCarried(id) || !local_InExportedGroup(id)) continue;
    FavoriteImportSetting setting{};
    setting.id = id;
    DdmValue holder{};
    if (!fav_ReadSetting(id, base, printerData, &setting.type, &setting.size, &holder)) return false;
    if (setting.type == FAV_FONT_TYPE) continue;
    if (setting.type == FAV_TEXT_TYPE) {
      setting.text = fav_ReadMultiLine(section.c_str(), path, kTextChars);
      if (!setting.text) return false;
    } else if (!fav_ReadIniNumber(section.c_str(), u"Data", path, &setting.number) ||
               !local_Fits(setting.number, setting.size)) {
      return false;
    }
    settings->push_back(setting);
  }
  return true;
}

bool local_ReadMargins(const WCHAR* path, std::vector<FavoriteImportMargin>* margins) {
  std::vector<WCHAR> buffer(kListChars, 0);
  std::vector<std::u16string> lines;
  if (!fav_ReadList(GetPrivateProfileSectionW(FAV_FILE_MARGINS, buffer.data(), kListChars, path), buffer, &lines))
    return false;
  for (const std::u16string& line : lines) {
    const size_t equals = line.find(u'=');
    if (equals == std::u16string::npos) return false;
    FavoriteImportMargin margin{};
    const std::u16string value = line.substr(equals + 1);
    if (!local_ParseId(line.substr(0, equals), &margin.paper) ||
        !fav_ParseMarginPart(value.c_str(), u'L', &margin.left) ||
        !fav_ParseMarginPart(value.c_str(), u'R', &margin.right) ||
        !fav_ParseMarginPart(value.c_str(), u'T', &margin.top) ||
        !fav_ParseMarginPart(value.c_str(), u'B', &margin.bottom))
      return false;
    margins->push_back(margin);
  }
  return true;
}

template <typename T>
T* local_Copy(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  auto* copy = static_cast<T*>(GlobalAlloc(GPTR, items.size() * sizeof(T)));
  if (copy)
    for (size_t i = 0; i < items.size(); ++i) copy[i] = items[i];
  return copy;
}

}  // namespace

BOOL fav_ReadImport(const WCHAR* path, const WCHAR* modelName, DriverDevmode* base, PrinterDataBuffer* printerData,
                    FavoriteImport* out) {
  if (!out) return FALSE;
  *out = FavoriteImport{};
  if (!path || !modelName || !base) return FALSE;
  WCHAR model[FAV_NAME_CHARS] = {};
  GetPrivateProfileStringW(FAV_FILE_HEADER, u"Model Name", u"", model, FAV_NAME_CHARS, path);
  // A missing name reads as this default, which no value can hold.
  constexpr const WCHAR* kAbsent = u"\n";
  WCHAR name[FAV_NAME_CHARS] = {};
  GetPrivateProfileStringW(FAV_FILE_HEADER, u"Sel Name", kAbsent, name, FAV_NAME_CHARS, path);
  if (!model[0] || lstrcmpW(model, modelName) != 0 || lstrcmpW(name, kAbsent) == 0 ||
      !fav_ReadIniNumber(FAV_FILE_HEADER, u"DRVVersion", path, &out->drvVersion) ||
      !fav_ReadIniNumber(FAV_FILE_HEADER, u"DDMVersion", path, &out->ddmVersion) || out->drvVersion < 0 ||
      out->drvVersion > 0xFFFF || out->ddmVersion < 0 || out->ddmVersion > 0xFFFF)
    return FALSE;
  WCHAR* comment = fav_ReadMultiLine(FAV_FILE_COMMENT, path, FAV_COMMENT_CHARS);
  if (!comment) return FALSE;
  lstrcpynW(out->name, name, FAV_NAME_CHARS);
  lstrcpynW(out->comment, comment, FAV_COMMENT_CHARS);
  GlobalFree(comment);

  std::vector<FavoriteImportSetting> settings;
  std::vector<FavoriteImportMargin> margins;
  bool read = local_ReadSettings(path, base, printerData, out, &settings) && local_ReadMargins(path, &margins);
  out->settings = local_Copy(settings);
  out->settingCount = out->settings ? static_cast<LONG>(settings.size()) : 0;
  if (!out->settings)
    for (FavoriteImportSetting& setting : settings)
      if (setting.text) GlobalFree(setting.text);
  out->margins = local_Copy(margins);
  out->marginCount = out->margins ? static_cast<LONG>(margins.size()) : 0;
  if (!read || (!settings.empty() && !out->settings) || (!margins.empty() && !out->margins)) {
    fav_FreeImport(out);
    return FALSE;
  }
  return TRUE;
}
