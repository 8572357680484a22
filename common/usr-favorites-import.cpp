// Favourites made from the settings database's presets, and loading a
// stored favourite (brought to the current layout, and the presets imported
// again when the favourite belongs to another model).
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/trace.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

constexpr DDMID kPresetItem = 36888;
constexpr int kPresetRecordType = 21;
constexpr int kMaxFavorite = 99;
constexpr DDMID kModelName = 259;
constexpr WCHAR kCarriageReturn = u'\r';

using Text = std::u16string;

// "Favorite\UserSel%02d"; false for n outside 0-99.
bool local_FavoriteKey(int n, WCHAR* out, size_t outChars) {
  if (n < 0 || n > kMaxFavorite || outChars < 24) return false;
  char text[24];
  snprintf(text, sizeof text, "Favorite\\UserSel%02d", n);
  size_t i = 0;
  for (; text[i]; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
  return true;
}

bool local_IsNumberType(WORD type) {
  return (type >= CMN_TYPE_FLAGS && type <= CMN_TYPE_DWORD) || type == CMN_TYPE_BYTE || type == CMN_TYPE_LONG;
}

// One {DDMID, type, size, value} entry of a preset written into the buffers.
// A setting the field map has no place for, or a value of a type no
// setting has, is passed over: the model may describe settings of other
// driver versions. Other failures stop the import.
bool local_WriteEntry(DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD id, WORD type, DWORD size,
                      const void* value) {
  WORD fieldType = 0;
  DWORD fieldSize = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &fieldType, &fieldSize, raw) == DMA_RC_NO_RANGE ||
      type == CMN_TYPE_INVALID) {
    trc_Print(u"usr_ImportFavorites: entry for DDMID %d passed over", id);
    return true;
  }
  if (!value) return false;
  if (local_IsNumberType(type)) {
    alignas(8) BYTE number[8] = {};
    std::memcpy(number, value, size < sizeof number ? size : sizeof number);
    return dm_SetNumber(id, devmode, printerData, val_GetInt(type, number)) != 0;
  }
  if (type == CMN_TYPE_WSTR) {
    // The text may stand at any byte of the database image: it is copied
    // to an aligned buffer and ended there.
    const DWORD chars = size / sizeof(WCHAR);
    std::vector<WCHAR> copy(chars + 1, 0);
    std::memcpy(copy.data(), value, static_cast<size_t>(chars) * sizeof(WCHAR));
    const WCHAR* text = copy.data();
    const DWORD bytes = static_cast<DWORD>((cmn_WideLengthMax(text, static_cast<int>(chars)) + 1) * sizeof(WCHAR));
    return fmap_SetValue(id, devmode, printerData, CMN_TYPE_WSTR, bytes, &text) == 0;
  }
  return false;
}

// The option's preset record written over the defaults.
bool local_ApplyPreset(DdmSession* session, WORD key, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  DddRecord* record = nullptr;
  if (ddd_GetRecordByKey(DDD_PARSE_FULL, &session->main, &session->linked, kPresetRecordType, key, 0, &record) !=
      DDD_OK)
    return false;
  DWORD count = 0;
  bool ok = ddd_GetPresetCount(record, &count) == DDD_OK;
  // Entries are numbered from 1.
  for (DWORD i = 1; ok && i <= count; ++i) {
    WORD id = 0, type = 0;
    DWORD size = 0;
    const void* value = nullptr;
    ok = ddd_GetPresetEntry(record, i, &id, &type, &size, &value) == DDD_OK &&
         local_WriteEntry(devmode, printerData, id, type, size, value);
  }
  ddm_FreeRecord(&record);
  return ok;
}

// Name before the first carriage return, comment after it.
void local_SplitText(const WCHAR* text, Text* name, Text* comment) {
  name->clear();
  comment->clear();
  if (!text) return;
  const Text all(text);
  const size_t cr = all.find(kCarriageReturn);
  *name = all.substr(0, cr);
  if (cr != Text::npos) *comment = all.substr(cr + 1);
}

// The model name (259) of a devmode; empty when it cannot be read.
Text local_ModelName(DriverDevmode* devmode) {
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  const WCHAR* text = nullptr;
  if (fmap_GetValue(kModelName, devmode, nullptr, &type, &size, raw) != 0 || type != CMN_TYPE_WSTR) return Text();
  std::memcpy(&text, raw, sizeof text);
  return text ? Text(text, static_cast<size_t>(cmn_WideLengthMax(text, static_cast<int>(size / 2)))) : Text();
}

void local_CopyOut(const WCHAR* text, DWORD bytes, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return;
  const DWORD chars = bytes / sizeof(WCHAR);
  DWORD n = 0;
  while (n < chars && n + 1 < outChars && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
}

// A text value of favourite n into out (empty when it cannot be read).
bool local_ReadText(HANDLE printer, DdmSession* session, const WCHAR* subkey, const WCHAR* value, WCHAR* out,
                    DWORD outChars) {
  if (!out || outChars == 0) return true;
  out[0] = 0;
  std::vector<WCHAR> buffer(1024);
  DWORD type = 0, size = 0;
  if (usr_GetUserValue(printer, session, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)), &type,
                       &size, subkey, value) != USR_VALUE_READ || type != REG_SZ)
    return false;
  local_CopyOut(buffer.data(), size, out, outChars);
  return true;
}

}  // namespace

// usr_ImportFavorites: favourites from the presets of DDMID 36888.
// indexList: capacity WORDs. Returns 1, or 0.
BOOL usr_ImportFavorites(HANDLE printer, DdmSession* session, const WCHAR* printerName, WORD* indexList,
                         DWORD* flag, DWORD capacity) {
  if (!printer || !session || !indexList || !flag || capacity == 0) return FALSE;
  std::vector<std::byte> defaults(DDM_FULL_DEVMODE_BYTES), printerData(DDM_PRINTERDATA_BYTES);
  auto* pd = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  if (!ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(defaults.data()), pd, printerName)) return FALSE;
  WORD valueType = 0, count = 0;
  const WCHAR* itemText = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(session, kPresetItem, &valueType, &count, &itemText, &item, &status)) return FALSE;
  ddm_FreeItem(&item);
  // Options 1 to count - 1 are the presets; the last one stands for the
  // user's own favourites.
  if (count == 0 || count > kMaxFavorite + 1 || count > capacity) return FALSE;
  DWORD listed = 0;
  std::vector<std::byte> devmode(DDM_FULL_DEVMODE_BYTES);
  auto* dm = reinterpret_cast<DriverDevmode*>(devmode.data());
  for (WORD i = 1; i < count; ++i) {
    DddOptionValueRecord* option = nullptr;
    if (!ddm_GetOption(session, kPresetItem, i, &option, &status)) return FALSE;
    const void* value = nullptr;
    const WCHAR* text = nullptr;
    WORD type = 0;
    ddm_GetOptionParts(option, &value, &text, &type, nullptr);
    alignas(8) BYTE number[8] = {};
    if (value && local_IsNumberType(type)) std::memcpy(number, value, option->value.size < 8 ? option->value.size : 8);
    const WORD key = static_cast<WORD>(val_GetInt(type, number));
    Text name, comment;
    local_SplitText(text, &name, &comment);
    ddm_FreeRecord(&option);
    if (!value || !local_IsNumberType(type)) return FALSE;
    devmode = defaults;
    std::vector<std::byte> scratch = printerData;
    if (!local_ApplyPreset(session, key, dm, reinterpret_cast<PrinterDataBuffer*>(scratch.data()))) {
      trc_Print(u"usr_ImportFavorites: preset %d not imported", key);
      return FALSE;
    }
    const DWORD favoriteFlag = 0;
    if (!usr_SaveFavorite(printer, session, i, reinterpret_cast<const BYTE*>(devmode.data()), name.c_str(),
                          comment.c_str(), &favoriteFlag))
      return FALSE;
    indexList[listed++] = i;
  }
  indexList[listed] = 0;
  if (!usr_SetFavoriteIndex(printer, session, indexList, listed + 1)) return FALSE;
  *flag = 0;
  return TRUE;
}

// usr_LoadFavorite: favourite n migrated into out, with its name, comment
// and flag. Returns 1, or 0.
BOOL usr_LoadFavorite(HANDLE printer, DdmSession* session, DriverDevmode* current, PrinterDataBuffer* printerData,
                      int n, DriverDevmode* out, WCHAR* name, DWORD nameChars, WCHAR* comment, DWORD commentChars,
                      DWORD* flag) {
  (void)printerData;
  WCHAR subkey[24];
  if (!printer || !session || !local_FavoriteKey(n, subkey, 24)) return FALSE;
  std::vector<std::byte> stored(DDM_FULL_DEVMODE_BYTES);
  DWORD type = 0, size = 0;
  if (usr_GetUserValue(printer, session, stored.data(), static_cast<DWORD>(stored.size()), &type, &size, subkey,
                       u"DEVMODE") != USR_VALUE_READ)
    return FALSE;
  // The stored bytes came from the registry: only those are the devmode.
  std::memset(stored.data() + size, 0, stored.size() - size);
  auto* storedDm = reinterpret_cast<DriverDevmode*>(stored.data());
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
  if (!info) return FALSE;
  std::vector<std::byte> migrated(CMN_DEVMODE_SIZE);
  const int code = dm_MigrateDevmode(storedDm, reinterpret_cast<DriverDevmode*>(migrated.data()), info->pPrinterName,
                                     session);
  if (code == DM_MIGRATE_FAILED) {
    cmn_SafeGlobalFree(info);
    return FALSE;
  }
  if (out) std::memcpy(out, migrated.data(), CMN_DEVMODE_SIZE);
  bool ok = true;
  if (current) {
    std::vector<std::byte> currentCopy(DDM_FULL_DEVMODE_BYTES);
    dm_CopyOutsideDevmode(current, currentCopy);
    const Text mine = local_ModelName(storedDm);
    const Text now = local_ModelName(reinterpret_cast<DriverDevmode*>(currentCopy.data()));
    if (_wcsnicmp(mine.c_str(), now.c_str(), 32) != 0) {
      DWORD storedFlag = 0, flagType = 0, flagSize = 0;
      usr_GetUserValue(printer, session, &storedFlag, sizeof storedFlag, &flagType, &flagSize, subkey, u"Flag");
      WORD list[kMaxFavorite + 2] = {};
      ok = usr_ImportFavorites(printer, session, info->pPrinterName, list, &storedFlag, kMaxFavorite + 2) != 0;
    }
  }
  cmn_SafeGlobalFree(info);
  if (!ok) return FALSE;
  if (!local_ReadText(printer, session, subkey, u"Name", name, nameChars)) return FALSE;
  if (!local_ReadText(printer, session, subkey, u"Comment", comment, commentChars)) return FALSE;
  if (flag) {
    DWORD flagType = 0, flagSize = 0;
    *flag = 0;
    if (usr_GetUserValue(printer, session, flag, sizeof *flag, &flagType, &flagSize, subkey, u"Flag") !=
        USR_VALUE_READ)
      return FALSE;
  }
  return TRUE;
}
