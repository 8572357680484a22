// The favourite's export file: an INI file that holds one favourite as the
// settings in which it differs from favourite 1, by their external ids, so
// that another printer of the model takes it over its own favourite 1. Here
// the file is written, and a file that its reader passed is applied.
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
#include "fav-file.h"
#include "fav.h"
#include "ui-utils.h"

namespace {

constexpr LONG kFileVersion = 100;

constexpr DDMID kDeviceName = 1;
constexpr DDMID kDdmVersion = 257;
constexpr DDMID kDrvVersion = 258;
constexpr DDMID kModelName = 259;
constexpr DDMID kFirstUserText = 297;

constexpr UINT kStrHeading = 4714;
constexpr UINT kStrUnreadable = 4716;
constexpr UINT kStrCorrected = 4720;
constexpr UINT kStrNotExported = 4721;
// Room for a message with a full path or a check message in it.
constexpr int kMessageChars = 2048;

// The profile function creates the file, section or key as needed. An empty value still writes its
// key, since c_str() is not null; a null value would delete the key instead.
bool local_Put(const WCHAR* section, const WCHAR* key, const std::u16string& value, const WCHAR* path) {
  return WritePrivateProfileStringW(section, key, value.c_str(), path) != FALSE;
}






// The allocation can fail, so test devmode before use. The destructor releases it on each return
// path; a copy of this struct would release the same devmode twice.
struct LocalDevmode {
  DriverDevmode* devmode = dm_AllocDevmode(DM_KIND_FULL);
  ~LocalDevmode() { dm_FreeDevmode(devmode); }
};

// Closes the key on each return path of local_WriteMargins, and does nothing when the open left it
// null.
struct LocalKey {
  HKEY key = nullptr;
  ~LocalKey() {
    if (key) RegCloseKey(key);
  }
};


// A text that cannot be read, has another type or is null counts as empty too, so
// local_WriteSettings then leaves the user texts out instead of failing here.
bool local_TextEmpty(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  return !fav_ReadSetting(id, devmode, printerData, &type, &size, &holder) || type != FAV_TEXT_TYPE || !holder.text ||
         !holder.text[0];
}

// The favourite's settings that differ from the base, as their sections.
bool local_WriteSettings(DriverDevmode* favourite, DriverDevmode* base, PrinterDataBuffer* printerData,
                         const WCHAR* path) {
  // The first user text decides for the whole set: when it is empty, each id that
  // fmap_IsUserStringId accepts is skipped, even if its value differs from the base.
  const bool noUserTexts = local_TextEmpty(kFirstUserText, favourite, printerData);
  for (int i = 0; i < FAV_GROUPS; ++i) {
    WORD kind = 0;
    // local_InExportedGroup in the reader applies the same group filter. Change both together, or
    // the import will pass over sections that were written here.
    if (!ddm_GetGroupKind(i, &kind) || kind == FAV_SHARED_GROUP_KIND) continue;
    for (int j = 0;; ++j) {
      const DDMID id = ddm_GetGroupItemId(i, j);
      if (id == 0) break;
      if (fav_NeverCarried(id) || (noUserTexts && fmap_IsUserStringId(id))) continue;
      WORD type = 0;
      WORD baseType = 0;
      DWORD size = 0;
      DWORD baseSize = 0;
      DdmValue value{};
      DdmValue baseValue{};
      // An unreadable setting fails the export. Leaving it out would look like "same as favourite
      // 1" to the importer, which would then silently take its own value.
      if (!fav_ReadSetting(id, favourite, printerData, &type, &size, &value) ||
          !fav_ReadSetting(id, base, printerData, &baseType, &baseSize, &baseValue))
        return false;
      if (type == FAV_FONT_TYPE) continue;
      // A result of 0 means equal and the setting is left out; 2 means the comparison failed. With
      // 3 in the favourite and 1 in the base, a setting with external id 40 becomes section [40]
      // with Data=3.
      const SHORT compared = val_Compare(type, &value, &baseValue);
      if (compared == 2) return false;
      if (compared == 0) continue;
      WORD external = 0;
      if (!cmn_DdmIdToExternalId(id, &external)) return false;
      const std::u16string section = fav_DecimalText(external);
      // A text may hold line breaks, which a single INI value cannot, so it takes the Size, String
      // and Num keys instead of Data.
      if (type == FAV_TEXT_TYPE) {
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
  // Without own margins the file simply has no margin section, which the reader takes as an empty
  // list.
  if (own != 1) return true;
  if (!dm_GetNumber(FAV_ORIENTATION_ID, favourite, printerData, &orientation)) return false;
  // The count bounds the loop, but the first index that cannot be read ends it early without
  // failing the export.
  const DWORD count = usr_GetFavoriteMarginCount(printer, session, static_cast<int>(n));
  LocalKey key;
  if (!usr_OpenFavoriteMarginKey(printer, session, static_cast<int>(n), &key.key)) return false;
  for (DWORD index = 0; index < count; ++index) {
    WCHAR name[USR_MARGIN_NAME_CHARS + 1] = {};
    MarginRect margin{};
    if (!usr_ReadMarginValue(key.key, index, static_cast<int>(orientation), name, &margin)) break;
    // With m1 to m4 as 10, 20, 30, 40 the line reads L40,R30,T10,B20. The reader finds each part
    // by its letter, not its position. Four 32-bit numbers with letters, commas and NUL need at
    // most 52 characters.
    char narrow[64];
    // The caller's order is top, bottom, right, left.
    snprintf(narrow, sizeof narrow, "L%ld,R%ld,T%ld,B%ld", static_cast<long>(margin.m4), static_cast<long>(margin.m3),
             static_cast<long>(margin.m1), static_cast<long>(margin.m2));
    // A margin that could not be written leaves the file short of it.
    if (!local_Put(FAV_FILE_MARGINS, name, std::u16string(narrow, narrow + strlen(narrow)), path)) return false;
  }
  return true;
}

// The size includes the NUL, so at most chars - 1 characters come back: with 5, "Sheet" gives
// "Shee". The buffer starts zeroed, so a missing control yields an empty text.
std::u16string local_DialogText(HWND dialog, LONG id, int chars) {
  std::u16string text(static_cast<size_t>(chars), u'\0');
  GetDlgItemTextW(dialog, id, text.data(), chars);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

bool local_RowUses(HWND list, LONG n) {
  const LRESULT rows = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT row = 0; row < rows; ++row) {
    // The item data must be a FavoriteListEntry pointer. LB_ERR is -1 rather than null, so it
    // needs its own test before the pointer is followed.
    const auto* entry = reinterpret_cast<const FavoriteListEntry*>(SendMessageW(list, LB_GETITEMDATA, row, 0));
    if (entry && reinterpret_cast<LRESULT>(entry) != LB_ERR && entry->number == n) return true;
  }
  return false;
}

// The smallest favourite number that no row of the manage dialog's list
// and no entry of the stored order list uses (a favourite deleted in the
// dialog stays stored until OK), one with nothing stored under it first:
// what the import writes there, a Cancel can then take back whole.
LONG local_FreeNumber(HWND dialog, HANDLE printer, DdmSession* session, LONG maximum) {
  HWND list = GetDlgItem(dialog, FAV_MANAGE_LIST);
  // One element more than is read, so a zero remains behind a full list. If the order list cannot
  // be read, it counts as empty.
  std::vector<WORD> stored(static_cast<size_t>(maximum) + 1, 0);
  DWORD read = 0;
  if (!usr_GetFavoriteIndex(printer, session, stored.data(), static_cast<DWORD>(maximum), &read)) read = 0;
  auto listed = [&](LONG n) {
    for (DWORD i = 0; i < read && stored[i] != 0; ++i)
      if (stored[i] == n) return true;
    return false;
  };
  // The first pass wants a number with nothing stored, the second accepts leftovers. With 1 and 2
  // in use and remains under 3, a maximum of 5 gives 4, but a maximum of 3 gives 3 on the second
  // pass.
  for (bool untouched : {true, false}) {
    for (LONG n = 1; n <= maximum; ++n) {
      if (local_RowUses(list, n) || listed(n)) continue;
      if (untouched && usr_FavoriteStored(printer, session, static_cast<int>(n))) continue;
      return n;
    }
  }
  // Zero is no favourite number; fav_ImportFile takes it as "no room" and stops before it reads
  // the file.
  return 0;
}

bool local_SetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD type, DWORD size,
                     LONG number) {
  BYTE bytes[4] = {};
  // Lowest byte first, and only as many as the setting holds: -2 with size 2 gives FE FF. Settings
  // from the file arrive with size 1, 2 or 4, since local_Fits refuses other sizes.
  for (DWORD i = 0; i < size && i < 4; ++i) bytes[i] = static_cast<BYTE>(static_cast<DWORD>(number) >> (8 * i));
  return fmap_SetValue(id, devmode, printerData, type, size, bytes) == 0;
}

// A text set whole: the field map cuts a text its field cannot hold,
// which the read back shows.
bool local_SetText(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* text) {
  // The size is in bytes and includes the NUL. The value passed is the address of the text
  // pointer, not the characters themselves.
  const DWORD size = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
  if (fmap_SetValue(id, devmode, printerData, FAV_TEXT_TYPE, size, &text) != 0) return false;
  WORD type = 0;
  DWORD got = 0;
  DdmValue holder{};
  return fav_ReadSetting(id, devmode, printerData, &type, &got, &holder) && holder.text && lstrcmpW(holder.text, text) == 0;
}

// Returns the answer of the message box, which fav_ImportCallback compares with IDOK.
// Right-to-left resources need both extra style bits for reading order and alignment.
int local_Warn(HWND window, UINT style, const WCHAR* text) {
  style |= MB_ICONWARNING;
  if (ui_IsRtlResource()) style |= MB_RTLREADING | MB_RIGHT;
  return ui_MessageBox(window, UI_STR_CAPTION, nullptr, style, UI_NONE, text);
}

}  // namespace

// Splits the text at CR LF for fav_ReadMultiLine, which joins the lines again. "ab\r\ncd" gives
// Size=7, String1=ab, String2=cd and Num=2. A null or empty text still gives one empty String1 and
// Num=1, because the reader refuses a line count of zero.
BOOL fav_WriteMultiLine(const WCHAR* section, WORD type, const WCHAR* text, const WCHAR* path) {
  if (type != FAV_TEXT_TYPE || !section || !path) return FALSE;
  const std::u16string whole = text ? text : u"";
  if (!local_Put(section, u"Size", fav_DecimalText(ui_GetMultiByteLength(whole.c_str()) + 1), path)) return FALSE;
  long long lines = 0;
  size_t at = 0;
  for (;;) {
    const size_t end = whole.find(u"\r\n", at);
    const std::u16string line = whole.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    ++lines;
    if (!local_Put(section, (u"String" + fav_DecimalText(lines)).c_str(), line, path)) return FALSE;
    if (end == std::u16string::npos) break;
    // Steps over both characters of the break. A text that ends in a break gets a last empty line,
    // so the break survives the joining.
    at = end + 2;
  }
  return local_Put(section, u"Num", fav_DecimalText(lines), path);
}




namespace {

// The export's sections into the file at path, which holds nothing yet.
bool local_WriteExport(HWND dialog, SheetSession* sheet, UiState* state, DdmSession* session, LONG n,
                       const WCHAR* path) {
  DriverDevmode* current = sheet->current->devmode;
  PrinterDataBuffer* printerData = sheet->current->printerData;
  LocalDevmode base;
  LocalDevmode favourite;
  // Favourite 1 and favourite n are both loaded over the same current devmode and printer data, so
  // that comparing them shows only what the favourites themselves change.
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
  // The reader refuses a file whose model name differs from its own printer's or whose two
  // versions are missing, so the export fails here if one of them cannot be read.
  if (!fav_ReadSetting(kModelName, favourite.devmode, printerData, &type, &size, &model) || type != FAV_TEXT_TYPE ||
      !dm_GetNumber(kDrvVersion, favourite.devmode, printerData, &drv) ||
      !dm_GetNumber(kDdmVersion, favourite.devmode, printerData, &ddm))
    return FALSE;
  if (!local_Put(FAV_FILE_HEADER, u"Model Name", model.text ? model.text : u"", path) ||
      !local_Put(FAV_FILE_HEADER, u"DRVVersion", fav_DecimalText(drv), path) ||
      !local_Put(FAV_FILE_HEADER, u"DDMVersion", fav_DecimalText(ddm), path))
    return FALSE;
  // Written only while the session has this data open. A file without it still imports, as the
  // reader asks the header only for the model, the favourite's name and the DRV and DDM versions.
  if (session->main.open && !local_Put(FAV_FILE_HEADER, u"DDDVersion", fav_DecimalText(session->main.packedVersion), path))
    return FALSE;
  if (!local_Put(FAV_FILE_HEADER, u"FavoriteFileVersion", fav_DecimalText(kFileVersion), path) ||
      !local_Put(FAV_FILE_HEADER, u"Lang", fav_DecimalText(GetUserDefaultLangID()), path) ||
      !local_Put(FAV_FILE_HEADER, u"Sel Name", local_DialogText(dialog, FAV_MANAGE_NAME, FAV_NAME_CHARS + 1), path))
    return FALSE;
  // Name and comment come from the dialog's fields, not from the stored favourite, so edits not
  // yet confirmed are exported. The limit includes the NUL and equals the capacity the reader
  // allows for the comment.
  const std::u16string comment = local_DialogText(dialog, FAV_MANAGE_COMMENT, FAV_COMMENT_CHARS);
  if (!fav_WriteMultiLine(FAV_FILE_COMMENT, FAV_TEXT_TYPE, comment.c_str(), path)) return FALSE;
  if (!local_WriteSettings(favourite.devmode, base.devmode, printerData, path)) return FALSE;
  // The margins must stay the last section: local_ReadSettings stops at it, so a setting written
  // after it would be missed on import.
  return local_WriteMargins(state->printer, session, n, favourite.devmode, printerData, path);
}

}  // namespace

// fav_ExportFile: a file half written would import as a different
// favourite, so a failed export takes away what it wrote; a file it could
// not delete first (read-only, open elsewhere, a folder) it leaves alone
// and does not write into.
BOOL fav_ExportFile(HWND dialog, DdmSession* session, LONG n, const WCHAR* path) {
  SheetSession* sheet = ui_GetSheetSession(dialog);
  UiState* state = sheet ? sheet->uiState : nullptr;
  if (!state || !session || !path || !sheet->current) return FALSE;
  // The profile functions edit an existing file in place, so sections of an older export would
  // otherwise survive and be imported with the new ones. A file that is not there is the normal
  // case.
  if (!DeleteFileW(path)) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return FALSE;
  }
  if (local_WriteExport(dialog, sheet, state, session, n, path)) return TRUE;
  DeleteFileW(path);
  return FALSE;
}

void fav_WarnExportFailed(HWND window, const WCHAR* path) {
  WCHAR* text = nullptr;
  // The loaded text is a global block that the caller frees. If it cannot be loaded, no message
  // appears.
  if (!ui_LoadFormatString(nullptr, &text, kMessageChars, kStrNotExported, path ? path : u"")) return;
  local_Warn(window, MB_OK, text);
  GlobalFree(text);
}



// Loads favourite 1 into devmode, lays the file's settings over it and stores the result under a
// free number. The name, comment and number are filled only on success, but devmode may already be
// changed when it fails. The name needs room for FAV_NAME_CHARS and the comment for
// FAV_COMMENT_CHARS characters.
BOOL fav_ImportFile(HWND dialog, const WCHAR* path, DriverDevmode* devmode, WCHAR* name, WCHAR* comment,
                    LONG* number) {
  SheetSession* sheet = ui_GetSheetSession(dialog);
  UiState* state = sheet ? sheet->uiState : nullptr;
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(state);
  if (!catalog || !sheet->current || !devmode || !name || !comment || !number || !path) return FALSE;
  HANDLE printer = state->printer;
  DdmSession* session = state->session;
  DriverDevmode* current = sheet->current->devmode;
  const LONG n = local_FreeNumber(dialog, printer, session, catalog->maximum);
  if (n == 0) return FALSE;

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
  if (!fav_ReadSetting(kModelName, current, data, &type, &size, &model) || type != FAV_TEXT_TYPE || !model.text ||
      !fav_ReadSetting(kDeviceName, current, data, &deviceType, &deviceSize, &device) || deviceType != FAV_TEXT_TYPE)
    return FALSE;
  // The holders keep only pointers, and the printer data they were read with is written to below,
  // so the names are copied out first.
  const std::u16string modelName = model.text;
  const std::u16string deviceName = device.text ? device.text : u"";
  // The file lists only differences from favourite 1, so this printer's own favourite 1 has to be
  // in place before they are applied. It also supplies the types and sizes the reader checks
  // against.
  if (!usr_LoadFavorite(printer, session, current, data, 1, devmode, nullptr, 0, nullptr, 0, nullptr)) return FALSE;

  FavoriteImport file{};
  if (!fav_ReadImport(path, modelName.c_str(), devmode, data, &file)) return FALSE;
  // Frees the settings' texts and both arrays on each return below. A failed fav_ReadImport has
  // already released its own data, so the guard starts only after it.
  struct Release {
    FavoriteImport* file;
    ~Release() { fav_FreeImport(file); }
  } release{&file};
  const WCHAR* deviceText = deviceName.c_str();
  // Puts back the device name of the sheet's current devmode after favourite 1 was loaded. The
  // reader passes over this id, so the file cannot change it.
  if (fmap_SetValue(kDeviceName, devmode, data, FAV_TEXT_TYPE, deviceSize, &deviceText) != 0) return FALSE;
  for (LONG i = 0; i < file.settingCount; ++i) {
    const FavoriteImportSetting& setting = file.settings[i];
    const bool set = setting.type == FAV_TEXT_TYPE
                         ? local_SetText(setting.id, devmode, data, setting.text)
                         : local_SetNumber(setting.id, devmode, data, setting.type, setting.size, setting.number);
    // One setting that does not take its value refuses the whole file, rather than giving a
    // favourite that is only partly the exported one.
    if (!set) return FALSE;
  }
  // The reader has limited both versions to 0 to 65535, so two bytes hold them. They are set after
  // the settings, so the header's values are the ones that remain.
  if (!local_SetNumber(kDrvVersion, devmode, data, 3, 2, file.drvVersion) ||
      !local_SetNumber(kDdmVersion, devmode, data, 3, 2, file.ddmVersion))
    return FALSE;
  // The margins are given in the orientation of the settings: the file's
  // own, or favourite 1's when the file has none.
  LONG orientation = 0;
  if (file.marginCount > 0 && !dm_GetNumber(FAV_ORIENTATION_ID, devmode, data, &orientation)) return FALSE;
  // Nothing is stored before here; from here on a failure takes away what
  // was written, so a refused file leaves no favourite behind.
  const int stored = static_cast<int>(n);
  const DWORD own = 1;
  // The number may carry leftovers if local_FreeNumber needed its second pass, so it is cleared
  // first and old margins do not mix with the new ones.
  bool written = usr_DeleteFavorite(printer, session, stored) &&
                 usr_SaveFavorite(printer, session, stored, reinterpret_cast<const BYTE*>(devmode), file.name,
                                  file.comment, &own);
  // Stops at the first margin that fails. The line L40,R30,T10,B20 becomes the rectangle 10, 20,
  // 30, 40, the order in which local_WriteMargins reads it back.
  for (LONG i = 0; written && i < file.marginCount; ++i) {
    const FavoriteImportMargin& margin = file.margins[i];
    // The caller's order is top, bottom, right, left.
    const MarginRect rect{margin.top, margin.bottom, margin.right, margin.left};
    written = usr_SetFavoriteMargin(printer, session, stored, margin.paper, &rect, static_cast<int>(orientation));
  }
  // local_WriteMargins goes by this count when the favourite is exported again, so it is stored
  // once all the margins are in place.
  if (written && file.marginCount > 0)
    written = usr_SetFavoriteMarginCount(printer, session, stored, static_cast<DWORD>(file.marginCount));
  if (!written) {
    usr_DeleteFavorite(printer, session, stored);
    return FALSE;
  }
  lstrcpynW(name, file.name, FAV_NAME_CHARS);
  lstrcpynW(comment, file.comment, FAV_COMMENT_CHARS);
  *number = n;
  return TRUE;
}

// Imports the chosen file, lets the user accept corrections and adds a row to the manage dialog's
// list. Returns 1 only when the row stands. Once fav_ImportFile has succeeded the favourite is
// already stored, so each later failure has to delete number n itself.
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
  // All reasons for refusal end in the same message. Nothing has to be deleted here, because
  // fav_ImportFile removes what it stored when it fails.
  if (!fav_ImportFile(dialog, path, imported.devmode, name, comment, &n)) {
    WCHAR* text = nullptr;
    if (ui_LoadFormatString(nullptr, &text, kMessageChars, kStrUnreadable, path ? path : u"")) {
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
  // With no messages the favourite stays as fav_ImportFile stored it. Otherwise the user sees the
  // first message and decides whether to keep the corrected settings.
  if (messages) {
    int status = 0;
    const WCHAR* message = chk_GetMessage(messages, 0, &status);
    WCHAR heading[128] = {};
    LoadStringW(ui_GetResourceModule(), kStrHeading, heading, 128);
    WCHAR* text = nullptr;
    // Starts as "not OK", so if the question cannot be loaded the import is taken back as though
    // the user had cancelled.
    int answer = 0;
    if (ui_LoadFormatString(nullptr, &text, kMessageChars, kStrCorrected, heading, name, message ? message : u"")) {
      answer = local_Warn(dialog, MB_OKCANCEL, text);
      GlobalFree(text);
    }
    chk_FreeMessages(&messages);
    // The devmode is saved again because the stored copy predates the checks. Cancel and a failed
    // save both lead to the deletion.
    if (answer != IDOK || !usr_SaveFavorite(state->printer, state->session, static_cast<int>(n),
                                            reinterpret_cast<const BYTE*>(imported.devmode), nullptr, nullptr,
                                            nullptr)) {
      usr_DeleteFavorite(state->printer, state->session, static_cast<int>(n));
      return 0;
    }
  }

  HWND list = GetDlgItem(dialog, FAV_MANAGE_LIST);
  auto* entry = static_cast<FavoriteListEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteListEntry)));
  const int commentChars = lstrlenW(comment) + 1;
  WCHAR* copy = entry ? static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(commentChars) * sizeof(WCHAR)))
                      : nullptr;
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(state);
  // Both blocks are allocated before the list is touched, so one branch can undo them all. The
  // import count is tested here too, because the number goes into a fixed array at the end.
  if (!list || !entry || !copy || !catalog || catalog->importedCount >= FAV_MAX_IMPORTS) {
    if (copy) GlobalFree(copy);
    if (entry) GlobalFree(entry);
    usr_DeleteFavorite(state->printer, state->session, static_cast<int>(n));
    return 0;
  }
  lstrcpynW(entry->name, name, FAV_ENTRY_NAME_CHARS);
  lstrcpynW(copy, comment, commentChars);
  entry->comment = copy;
  entry->flag = 1;
  entry->number = n;
  const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  // The returned index is used because a sorted list may place the row anywhere. Errors are
  // negative. If the data cannot be attached, the row is removed, or it would show a name with no
  // favourite behind it.
  if (row < 0 || SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry)) < 0) {
    if (row >= 0) SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    GlobalFree(copy);
    GlobalFree(entry);
    usr_DeleteFavorite(state->printer, state->session, static_cast<int>(n));
    return 0;
  }
  // Stored but not listed until OK: Cancel takes it away again.
  catalog->imported[catalog->importedCount++] = static_cast<WORD>(n);
  // The row now holds the entry and its comment, so neither is freed here.
  return 1;
}
