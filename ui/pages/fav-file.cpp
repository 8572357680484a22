// The favourite's export file: an INI file that holds one favourite as the
// settings in which it differs from favourite 1, by their external ids, so
// that another printer of the model takes it over its own favourite 1.
//
// The file comes from another computer. Reading it is one step that
// checks every value against the setting it goes to, and only a file that
// passes is applied; settings that name files or hold secrets are neither
// written nor taken.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chk.h"
#include "common/devmode.h"
#include "common/ddd.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/units.h"
#include "common/usr.h"
#include "common/values.h"
#include "fav.h"
#include "ui-utils.h"

namespace {

constexpr const WCHAR* kHeader = u"Header";
constexpr const WCHAR* kComment = u"Sel Comment";
constexpr const WCHAR* kMargins = u"Paper Margin";
constexpr DWORD kListChars = 2048;
constexpr DWORD kNumberChars = 64;
constexpr LONG kFileVersion = 100;
// The longest text setting of the settings, with its NUL; whether a text
// fits its own setting is seen when it is set.
constexpr DWORD kTextChars = 257;
constexpr int kGroups = 12;
constexpr WORD kSharedGroupKind = 2;
constexpr WORD kTextType = 6;
constexpr WORD kFontType = 9;

constexpr DDMID kDeviceName = 1;
constexpr DDMID kDdmVersion = 257;
constexpr DDMID kDrvVersion = 258;
constexpr DDMID kModelName = 259;
constexpr DDMID kFirstUserText = 297;

constexpr UINT kStrHeading = 4714;
constexpr UINT kStrUnreadable = 4716;
constexpr UINT kStrCorrected = 4720;

// Settings a favourite file never carries: the device name, the job's own
// values and the chosen favourite, the files the driver writes, opens or
// deletes by name, and the codes and passwords of secure jobs.
constexpr DDMID kNeverCarried[] = {1,    6,    260,  261,  374,  375,  439,  442,  1824, 1825, 1826, 1827, 1828,
                                   1832, 1833, 436,  1858, 5130, 5159, 5148, 5152, 5160, 5161, 5181, 5182};

bool local_NeverCarried(DDMID id) {
  for (DDMID never : kNeverCarried)
    if (never == id) return true;
  return false;
}

// Whether the setting is in one of the groups the file takes from.
bool local_InExportedGroup(DDMID id) {
  for (int i = 0; i < kGroups; ++i) {
    WORD kind = 0;
    if (!ddm_GetGroupKind(i, &kind) || kind == kSharedGroupKind) continue;
    for (int j = 0;; ++j) {
      const DDMID member = ddm_GetGroupItemId(i, j);
      if (member == 0) break;
      if (member == id) return true;
    }
  }
  return false;
}

std::u16string local_Decimal(long long value) {
  char narrow[24];
  snprintf(narrow, sizeof narrow, "%lld", value);
  return std::u16string(narrow, narrow + strlen(narrow));
}

bool local_Put(const WCHAR* section, const WCHAR* key, const std::u16string& value, const WCHAR* path) {
  return WritePrivateProfileStringW(section, key, value.c_str(), path) != FALSE;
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

// The names of a NUL-separated list; false when the list filled its buffer
// (the profile functions then answer size - 2) and was cut.
bool local_ReadList(DWORD got, const std::vector<WCHAR>& buffer, std::vector<std::u16string>* names) {
  if (got >= buffer.size() - 2) return false;
  for (size_t at = 0; at < got && buffer[at];) {
    std::u16string name(&buffer[at]);
    at += name.size() + 1;
    names->push_back(std::move(name));
  }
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

struct LocalDevmode {
  DriverDevmode* devmode = dm_AllocDevmode(DM_KIND_FULL);
  ~LocalDevmode() { dm_FreeDevmode(devmode); }
};

struct LocalKey {
  HKEY key = nullptr;
  ~LocalKey() {
    if (key) RegCloseKey(key);
  }
};

// A setting's value read into a holder; false when it cannot be read.
bool local_Read(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                DdmValue* holder) {
  *holder = DdmValue{};
  return fmap_GetValue(id, devmode, printerData, type, size, holder) == 0;
}

bool local_TextEmpty(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  return !local_Read(id, devmode, printerData, &type, &size, &holder) || type != kTextType || !holder.text ||
         !holder.text[0];
}

// The favourite's settings that differ from the base, as their sections.
bool local_WriteSettings(DriverDevmode* favourite, DriverDevmode* base, PrinterDataBuffer* printerData,
                         const WCHAR* path) {
  const bool noUserTexts = local_TextEmpty(kFirstUserText, favourite, printerData);
  for (int i = 0; i < kGroups; ++i) {
    WORD kind = 0;
    if (!ddm_GetGroupKind(i, &kind) || kind == kSharedGroupKind) continue;
    for (int j = 0;; ++j) {
      const DDMID id = ddm_GetGroupItemId(i, j);
      if (id == 0) break;
      if (local_NeverCarried(id) || (noUserTexts && fmap_IsUserStringId(id))) continue;
      WORD type = 0;
      WORD baseType = 0;
      DWORD size = 0;
      DWORD baseSize = 0;
      DdmValue value{};
      DdmValue baseValue{};
      if (!local_Read(id, favourite, printerData, &type, &size, &value) ||
          !local_Read(id, base, printerData, &baseType, &baseSize, &baseValue))
        return false;
      if (type == kFontType) continue;
      const SHORT compared = val_Compare(type, &value, &baseValue);
      if (compared == 2) return false;
      if (compared == 0) continue;
      WORD external = 0;
      if (!cmn_DdmIdToExternalId(id, &external)) return false;
      const std::u16string section = local_Decimal(external);
      if (type == kTextType) {
        if (!fav_WriteMultiLine(section.c_str(), type, value.text, path)) return false;
        continue;
      }
      WCHAR text[16] = {};
      if (!val_ToText(type, &value, text) || !local_Put(section.c_str(), u"Data", text, path)) return false;
    }
  }
  return true;
}

bool local_WriteMargins(HANDLE printer, DdmSession* session, LONG n, DriverDevmode* favourite,
                        PrinterDataBuffer* printerData, const WCHAR* path) {
  LONG own = 0;
  LONG orientation = 0;
  if (!dm_GetNumber(FAV_OWN_MARGINS_ID, favourite, printerData, &own)) return false;
  if (own != 1) return true;
  if (!dm_GetNumber(FAV_ORIENTATION_ID, favourite, printerData, &orientation)) return false;
  const DWORD count = usr_GetFavoriteMarginCount(printer, session, static_cast<int>(n));
  LocalKey key;
  if (!usr_OpenFavoriteMarginKey(printer, session, static_cast<int>(n), &key.key)) return false;
  for (DWORD index = 0; index < count; ++index) {
    WCHAR name[USR_MARGIN_NAME_CHARS + 1] = {};
    MarginRect margin{};
    if (!usr_ReadMarginValue(key.key, index, static_cast<int>(orientation), name, &margin)) break;
    char narrow[64];
    // The caller's order is top, bottom, right, left.
    snprintf(narrow, sizeof narrow, "L%ld,R%ld,T%ld,B%ld", static_cast<long>(margin.m4), static_cast<long>(margin.m3),
             static_cast<long>(margin.m1), static_cast<long>(margin.m2));
    if (!local_Put(kMargins, name, std::u16string(narrow, narrow + strlen(narrow)), path)) break;
  }
  return true;
}

std::u16string local_DialogText(HWND dialog, LONG id, int chars) {
  std::u16string text(static_cast<size_t>(chars), u'\0');
  GetDlgItemTextW(dialog, id, text.data(), chars);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

// The smallest favourite number no row of the manage dialog's list uses.
LONG local_FreeNumber(HWND dialog, LONG maximum) {
  HWND list = GetDlgItem(dialog, FAV_MANAGE_LIST);
  const LRESULT rows = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  for (LONG n = 1; n <= maximum; ++n) {
    bool used = false;
    for (LRESULT row = 0; row < rows && !used; ++row) {
      const auto* entry = reinterpret_cast<const FavoriteListEntry*>(SendMessageW(list, LB_GETITEMDATA, row, 0));
      used = entry && reinterpret_cast<LRESULT>(entry) != LB_ERR && entry->number == n;
    }
    if (!used) return n;
  }
  return 0;
}

bool local_SetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD type, DWORD size,
                     LONG number) {
  BYTE bytes[4] = {};
  for (DWORD i = 0; i < size && i < 4; ++i) bytes[i] = static_cast<BYTE>(static_cast<DWORD>(number) >> (8 * i));
  return fmap_SetValue(id, devmode, printerData, type, size, bytes) == 0;
}

// A text set whole: the field map cuts a text its field cannot hold,
// which the read back shows.
bool local_SetText(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* text) {
  const DWORD size = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
  if (fmap_SetValue(id, devmode, printerData, kTextType, size, &text) != 0) return false;
  WORD type = 0;
  DWORD got = 0;
  DdmValue holder{};
  return local_Read(id, devmode, printerData, &type, &got, &holder) && holder.text && lstrcmpW(holder.text, text) == 0;
}

int local_Warn(HWND window, UINT style, const WCHAR* text) {
  style |= MB_ICONWARNING;
  if (ui_IsRtlResource()) style |= MB_RTLREADING | MB_RIGHT;
  return ui_MessageBox(window, UI_STR_CAPTION, nullptr, style, UI_NONE, text);
}

}  // namespace

BOOL fav_WriteMultiLine(const WCHAR* section, WORD type, const WCHAR* text, const WCHAR* path) {
  if (type != kTextType || !section || !path) return FALSE;
  const std::u16string whole = text ? text : u"";
  if (!local_Put(section, u"Size", local_Decimal(ui_GetMultiByteLength(whole.c_str()) + 1), path)) return FALSE;
  long long lines = 0;
  size_t at = 0;
  for (;;) {
    const size_t end = whole.find(u"\r\n", at);
    const std::u16string line = whole.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    ++lines;
    if (!local_Put(section, (u"String" + local_Decimal(lines)).c_str(), line, path)) return FALSE;
    if (end == std::u16string::npos) break;
    at = end + 2;
  }
  return local_Put(section, u"Num", local_Decimal(lines), path);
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
    const std::u16string key = u"String" + local_Decimal(i);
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

BOOL fav_ExportFile(HWND dialog, DdmSession* session, LONG n, const WCHAR* path) {
  SheetSession* sheet = ui_GetSheetSession(dialog);
  UiState* state = sheet ? sheet->uiState : nullptr;
  if (!state || !session || !path || !sheet->current) return FALSE;
  DeleteFileW(path);
  DriverDevmode* current = sheet->current->devmode;
  PrinterDataBuffer* printerData = sheet->current->printerData;
  LocalDevmode base;
  LocalDevmode favourite;
  if (!base.devmode || !favourite.devmode ||
      !usr_LoadFavorite(state->printer, session, current, printerData, 1, base.devmode, nullptr, 0, nullptr, 0,
                        nullptr) ||
      !usr_LoadFavorite(state->printer, session, current, printerData, static_cast<int>(n), favourite.devmode,
                        nullptr, 0, nullptr, 0, nullptr))
    return FALSE;

  WORD type = 0;
  DWORD size = 0;
  DdmValue model{};
  LONG drv = 0;
  LONG ddm = 0;
  if (!local_Read(kModelName, favourite.devmode, printerData, &type, &size, &model) || type != kTextType ||
      !dm_GetNumber(kDrvVersion, favourite.devmode, printerData, &drv) ||
      !dm_GetNumber(kDdmVersion, favourite.devmode, printerData, &ddm))
    return FALSE;
  if (!local_Put(kHeader, u"Model Name", model.text ? model.text : u"", path) ||
      !local_Put(kHeader, u"DRVVersion", local_Decimal(drv), path) ||
      !local_Put(kHeader, u"DDMVersion", local_Decimal(ddm), path))
    return FALSE;
  if (session->main.open && !local_Put(kHeader, u"DDDVersion", local_Decimal(session->main.packedVersion), path))
    return FALSE;
  if (!local_Put(kHeader, u"FavoriteFileVersion", local_Decimal(kFileVersion), path) ||
      !local_Put(kHeader, u"Lang", local_Decimal(GetUserDefaultLangID()), path) ||
      !local_Put(kHeader, u"Sel Name", local_DialogText(dialog, FAV_MANAGE_NAME, FAV_NAME_CHARS + 1), path))
    return FALSE;
  const std::u16string comment = local_DialogText(dialog, FAV_MANAGE_COMMENT, FAV_COMMENT_CHARS);
  if (!fav_WriteMultiLine(kComment, kTextType, comment.c_str(), path)) return FALSE;
  if (!local_WriteSettings(favourite.devmode, base.devmode, printerData, path)) return FALSE;
  return local_WriteMargins(state->printer, session, n, favourite.devmode, printerData, path);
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
  if (!local_ReadList(GetPrivateProfileSectionNamesW(buffer.data(), kListChars, path), buffer, &sections)) return false;
  for (const std::u16string& section : sections) {
    if (section == kMargins) break;
    if (section == kHeader || section == kComment) continue;
    WORD external = 0;
    DDMID id = 0;
    if (!local_ParseId(section, &external) ||
        !cmn_ExternalIdToDdmId(external, &id, static_cast<DWORD>(out->ddmVersion)))
      return false;
    if (local_NeverCarried(id) || !local_InExportedGroup(id)) continue;
    FavoriteImportSetting setting{};
    setting.id = id;
    DdmValue holder{};
    if (!local_Read(id, base, printerData, &setting.type, &setting.size, &holder)) return false;
    if (setting.type == kFontType) continue;
    if (setting.type == kTextType) {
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
  if (!local_ReadList(GetPrivateProfileSectionW(kMargins, buffer.data(), kListChars, path), buffer, &lines))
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
  GetPrivateProfileStringW(kHeader, u"Model Name", u"", model, FAV_NAME_CHARS, path);
  // A missing name reads as this default, which no value can hold.
  constexpr const WCHAR* kAbsent = u"\n";
  WCHAR name[FAV_NAME_CHARS] = {};
  GetPrivateProfileStringW(kHeader, u"Sel Name", kAbsent, name, FAV_NAME_CHARS, path);
  if (!model[0] || lstrcmpW(model, modelName) != 0 || lstrcmpW(name, kAbsent) == 0 ||
      !fav_ReadIniNumber(kHeader, u"DRVVersion", path, &out->drvVersion) ||
      !fav_ReadIniNumber(kHeader, u"DDMVersion", path, &out->ddmVersion) || out->drvVersion < 0 ||
      out->drvVersion > 0xFFFF || out->ddmVersion < 0 || out->ddmVersion > 0xFFFF)
    return FALSE;
  WCHAR* comment = fav_ReadMultiLine(kComment, path, FAV_COMMENT_CHARS);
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

BOOL fav_ImportFile(HWND dialog, const WCHAR* path, DriverDevmode* devmode, WCHAR* name, WCHAR* comment,
                    LONG* number) {
  SheetSession* sheet = ui_GetSheetSession(dialog);
  UiState* state = sheet ? sheet->uiState : nullptr;
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(state);
  if (!catalog || !sheet->current || !devmode || !name || !comment || !number || !path) return FALSE;
  HANDLE printer = state->printer;
  DdmSession* session = state->session;
  DriverDevmode* current = sheet->current->devmode;
  const LONG n = local_FreeNumber(dialog, catalog->maximum);
  if (n == 0) return FALSE;
  usr_DeleteFavoriteMargins(printer, session, static_cast<int>(n));  // none stored is no failure

  // The values go into a copy of the printer data: the sheet's own stays
  // as it is.
  std::vector<BYTE> printerData(UI_PRINTERDATA_BYTES, 0);
  memcpy(printerData.data(), sheet->current->printerData, UI_PRINTERDATA_BYTES);
  auto* data = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  WORD type = 0;
  DWORD size = 0;
  DdmValue model{};
  DdmValue device{};
  WORD deviceType = 0;
  DWORD deviceSize = 0;
  if (!local_Read(kModelName, current, data, &type, &size, &model) || type != kTextType || !model.text ||
      !local_Read(kDeviceName, current, data, &deviceType, &deviceSize, &device) || deviceType != kTextType)
    return FALSE;
  const std::u16string modelName = model.text;
  const std::u16string deviceName = device.text ? device.text : u"";
  if (!usr_LoadFavorite(printer, session, current, data, 1, devmode, nullptr, 0, nullptr, 0, nullptr)) return FALSE;

  FavoriteImport file{};
  if (!fav_ReadImport(path, modelName.c_str(), devmode, data, &file)) return FALSE;
  struct Release {
    FavoriteImport* file;
    ~Release() { fav_FreeImport(file); }
  } release{&file};
  const WCHAR* deviceText = deviceName.c_str();
  if (fmap_SetValue(kDeviceName, devmode, data, kTextType, deviceSize, &deviceText) != 0) return FALSE;
  for (LONG i = 0; i < file.settingCount; ++i) {
    const FavoriteImportSetting& setting = file.settings[i];
    const bool set = setting.type == kTextType
                         ? local_SetText(setting.id, devmode, data, setting.text)
                         : local_SetNumber(setting.id, devmode, data, setting.type, setting.size, setting.number);
    if (!set) return FALSE;
  }
  if (!local_SetNumber(kDrvVersion, devmode, data, 3, 2, file.drvVersion) ||
      !local_SetNumber(kDdmVersion, devmode, data, 3, 2, file.ddmVersion))
    return FALSE;
  const DWORD own = 1;
  if (!usr_SaveFavorite(printer, session, static_cast<int>(n), reinterpret_cast<const BYTE*>(devmode), file.name,
                        file.comment, &own))
    return FALSE;
  LONG orientation = 0;
  if (file.marginCount > 0 && !dm_GetNumber(FAV_ORIENTATION_ID, devmode, data, &orientation)) return FALSE;
  for (LONG i = 0; i < file.marginCount; ++i) {
    const FavoriteImportMargin& margin = file.margins[i];
    // The caller's order is top, bottom, right, left.
    const MarginRect rect{margin.top, margin.bottom, margin.right, margin.left};
    if (!usr_SetFavoriteMargin(printer, session, static_cast<int>(n), margin.paper, &rect,
                               static_cast<int>(orientation)))
      return FALSE;
  }
  if (file.marginCount > 0 &&
      !usr_SetFavoriteMarginCount(printer, session, static_cast<int>(n), static_cast<DWORD>(file.marginCount)))
    return FALSE;
  lstrcpynW(name, file.name, FAV_NAME_CHARS);
  lstrcpynW(comment, file.comment, FAV_COMMENT_CHARS);
  *number = n;
  return TRUE;
}

LONG fav_ImportCallback(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset) {
  (void)nameOffset;
  (void)extensionOffset;
  HWND dialog = ctx_GetWindow(context);
  SheetSession* sheet = ui_GetSheetSession(dialog);
  UiState* state = sheet ? sheet->uiState : nullptr;
  LocalDevmode imported;
  if (!state || !imported.devmode || !sheet->current) return 0;
  WCHAR name[FAV_NAME_CHARS] = {};
  WCHAR comment[FAV_COMMENT_CHARS] = {};
  LONG n = 0;
  if (!fav_ImportFile(dialog, path, imported.devmode, name, comment, &n)) {
    WCHAR* text = nullptr;
    if (ui_LoadFormatString(nullptr, &text, 0, kStrUnreadable, path ? path : u"")) {
      local_Warn(dialog, MB_OK, text);
      GlobalFree(text);
    }
    return 0;
  }

  DWORD units[2] = {};
  ui_GetUnitSettings(state, units);
  CheckMessages* messages = nullptr;
  chk_RunChecks(ui_GetResourceModule(), state->printer, state->session, imported.devmode,
                sheet->current->printerData, 0, 1, 1, UI_NONE, units, dialog, &messages);
  if (messages) {
    int status = 0;
    const WCHAR* message = chk_GetMessage(messages, 0, &status);
    WCHAR heading[128] = {};
    LoadStringW(ui_GetResourceModule(), kStrHeading, heading, 128);
    WCHAR* text = nullptr;
    int answer = 0;
    if (ui_LoadFormatString(nullptr, &text, 0, kStrCorrected, heading, name, message ? message : u"")) {
      answer = local_Warn(dialog, MB_OKCANCEL, text);
      GlobalFree(text);
    }
    chk_FreeMessages(&messages);
    if (answer != IDOK) return 0;
    if (!usr_SaveFavorite(state->printer, state->session, static_cast<int>(n),
                          reinterpret_cast<const BYTE*>(imported.devmode), nullptr, nullptr, nullptr))
      return 0;
  }

  HWND list = GetDlgItem(dialog, FAV_MANAGE_LIST);
  auto* entry = static_cast<FavoriteListEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteListEntry)));
  const int commentChars = lstrlenW(comment) + 1;
  WCHAR* copy = entry ? static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(commentChars) * sizeof(WCHAR)))
                      : nullptr;
  if (!list || !entry || !copy) {
    if (copy) GlobalFree(copy);
    if (entry) GlobalFree(entry);
    return 0;
  }
  lstrcpynW(entry->name, name, FAV_ENTRY_NAME_CHARS);
  lstrcpynW(copy, comment, commentChars);
  entry->comment = copy;
  entry->flag = 1;
  entry->number = n;
  const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  if (row < 0 || SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry)) < 0) {
    if (row >= 0) SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    GlobalFree(copy);
    GlobalFree(entry);
    return 0;
  }
  return 1;
}
