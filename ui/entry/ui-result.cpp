// Where the result of a document sheet closed with OK goes: by the window
// that hosts the sheet, the private settings to the job's side-data file,
// the user's key of the printer or the printer's data, and the user's
// settings record to the user's store or the printer's data.
#include <cstring>
#include <string_view>
#include <vector>

#include "common/devmode-save.h"
#include "common/devmode.h"
#include "common/fax.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/ndev.h"
#include "common/text.h"
#include "common/usr.h"
#include "common/values.h"
#include "ui.h"

namespace {

constexpr DDMID kSideDataPath = 374;
constexpr DDMID kPerUserSettings = 439;
constexpr const WCHAR* kSideDataPrefix = u"VTF";
constexpr const WCHAR* kSideDataFallback = u"c:\\vtfdp.tmp";

// Where each host class keeps the sheet's result.
struct ResultStore {
  int privateStore;   // 0: the side-data file
  int recordPart;     // of usr_SaveUserSettingInfo
  LONG perUser;       // DDMID 439
  ACCESS_MASK access; // of the printer opened for the writes
};

constexpr ResultStore local_StoreOf(SHORT hostClass) {
  if (hostClass == UI_HOST_APPLICATION) return {0, USR_PART_KEEP_PRINTER, 1, 0};
  if (hostClass == UI_HOST_SHELL) return {NDEV_STORE_PRINTER_DATA, USR_PART_PRINTER_DATA, 0, PRINTER_ALL_ACCESS};
  return {NDEV_STORE_USER, USR_PART_KEEP_PRINTER, 1, 0};
}

using FolderGetter = bool (*)(WCHAR* buffer, DWORD chars);

constexpr FolderGetter kTempFolders[] = {
    [](WCHAR* b, DWORD n) { const DWORD r = GetTempPathW(n, b); return r > 0 && r < n; },
    [](WCHAR* b, DWORD n) { const UINT r = GetWindowsDirectoryW(b, n); return r > 0 && r < n; },
    [](WCHAR* b, DWORD n) { const UINT r = GetSystemDirectoryW(b, n); return r > 0 && r < n; },
    [](WCHAR* b, DWORD n) { const DWORD r = GetCurrentDirectoryW(n, b); return r > 0 && r < n; },
};

}  // namespace

BOOL ui_GetSideDataPath(DriverDevmode* devmode, PrinterDataBuffer* printerData, WCHAR* path) {
  if (!path) return FALSE;
  path[0] = 0;
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (!devmode || fmap_GetValue(kSideDataPath, devmode, printerData, &type, &size, &value) != 0 ||
      type != CMN_TYPE_WSTR || !value.text)
    return FALSE;
  const size_t length = cmn_WideLengthMax(value.text, UI_SIDE_DATA_PATH_CHARS + 1);
  if (length == 0 || length > UI_SIDE_DATA_PATH_CHARS) return FALSE;
  std::memcpy(path, value.text, length * sizeof(WCHAR));
  path[length] = 0;
  return TRUE;
}

BOOL ui_MakeSideDataPath(WCHAR* path, DWORD chars) {
  if (!path || chars == 0) return FALSE;
  path[0] = 0;
  const DWORD fits = chars - 1 < UI_SIDE_DATA_PATH_CHARS ? chars - 1 : UI_SIDE_DATA_PATH_CHARS;
  for (FolderGetter folderOf : kTempFolders) {
    WCHAR folder[MAX_PATH] = {};
    WCHAR name[MAX_PATH + 16] = {};
    if (!folderOf(folder, MAX_PATH) || !GetTempFileNameW(folder, kSideDataPrefix, 0, name)) continue;
    const size_t length = std::u16string_view(name).size();
    if (length <= fits) {
      std::memcpy(path, name, (length + 1) * sizeof(WCHAR));
      return TRUE;
    }
    // A name the devmode cannot hold would name another file there.
    DeleteFileW(name);
  }
  // The side-data writer only fills files that exist; never through a link.
  HANDLE file = CreateFileW(kSideDataFallback, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  const size_t length = std::u16string_view(kSideDataFallback).size();
  if (length > fits) return FALSE;
  std::memcpy(path, kSideDataFallback, (length + 1) * sizeof(WCHAR));
  return TRUE;
}

LONG ui_StoreDocumentResult(const UiDocumentResult* result, DEVMODEW* pdmOut) {
  if (!result || !result->devmode || !result->printerData || !pdmOut) return UI_SHEET_FAILED;
  DriverDevmode* devmode = result->devmode;
  PrinterDataBuffer* printerData = result->printerData;
  // The application has the sheet's settings even when storing fails.
  std::memcpy(pdmOut, devmode, DM_EXCHANGE_BYTES);
  DWORD needed = 0;
  GetPrinterW(result->printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterW(result->printer, 2, info.data(), needed, &needed)) return UI_SHEET_FAILED;
  const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const SHORT hostClass = ui_IsPrintingPreferencesHost(result->owner, result->printerName, result->sheetMode);
  const ResultStore store = local_StoreOf(hostClass);
  UiPrinter opened;
  if (!opened.open(printerInfo->pPrinterName, store.access)) return UI_SHEET_FAILED;

  WCHAR path[UI_SIDE_DATA_PATH_CHARS + 1] = {};
  if (hostClass == UI_HOST_APPLICATION) {
    if (!ui_GetSideDataPath(devmode, printerData, path)) {
      if (!ui_MakeSideDataPath(path, UI_SIDE_DATA_PATH_CHARS + 1)) return UI_SHEET_FAILED;
      if (fmap_SetTyped(devmode, printerData, kSideDataPath, CMN_TYPE_WSTR, static_cast<const WCHAR*>(path)) != 0)
        return UI_SHEET_FAILED;
    }
  }
  if (!dm_SetNumber(kPerUserSettings, devmode, printerData, store.perUser)) return UI_SHEET_FAILED;
  // Settings the user chose and that could not be kept are a failure to
  // report, not to pass over.
  if (!fax_SaveSendList(opened.handle, result->session, hostClass == UI_HOST_APPLICATION ? path : nullptr,
                        store.privateStore, devmode, result->extraSize, result->extraData))
    return UI_SHEET_FAILED;
  if (hostClass == UI_HOST_APPLICATION) fax_OnDocumentProperties(result->owner, path);
  std::vector<BYTE> record(USR_RECORD_BYTES, 0);
  if (dm_ReadUserSettingFields(opened.handle, result->session, printerData, record.data()))
    usr_SaveUserSettingInfo(opened.handle, result->session, record.data(), store.recordPart);
  std::memcpy(pdmOut, devmode, DM_EXCHANGE_BYTES);
  return 1;
}
