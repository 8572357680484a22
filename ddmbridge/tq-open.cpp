// Opening a field-map session: everything the driver keeps for the printer
// collected into one record, which is also the field map's handle.
#include <algorithm>
#include <vector>

#include "tq-open.h"

namespace {

constexpr size_t kPrinterNameLimit = 260;
constexpr const CHAR* kFontSubTableKey = "System\\CurrentControlSet\\Control\\Print\\Printers\\";

typedef BOOL (*PFN_GetUpgradedPrinterData)(HANDLE printer, BYTE* data, DWORD* size, DWORD reserved);

// The printer's devmode as the driver's configuration module gives it:
// DocumentPropertiesA for a version-0 driver, else DocumentPropertiesW
// with the whole printer name. fMode 0 answers the size.
LONG local_DocumentProperties(HANDLE printer, DdmAccessRecord* record, DWORD version, BYTE* out, DWORD mode) {
  if (version == 0)
    return DocumentPropertiesA(nullptr, printer, record->printerName, reinterpret_cast<PDEVMODEA>(out), nullptr, mode);
  if (version != 2 && version != 3) return -1;
  std::u16string name = ddm_Wide(record->printerName);
  return DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(out), nullptr, mode);
}

// local_GetPrinterInfoDM: size bytes of the stored devmode (version 0:
// GetPrinterA level 2; 2: GetPrinterW level 2; 3: level 8 for selector 0,
// level 2 for 1). A stored devmode shorter than size is copied as far as it
// goes; the rest of out stays as it is (zero).
bool local_GetPrinterInfoDM(HANDLE printer, BYTE* out, DWORD size, int selector, DWORD version) {
  const bool ansi = version == 0;
  const DWORD level = version == 3 && selector == 0 ? 8 : 2;
  if (version != 0 && version != 2 && version != 3) return false;
  DWORD needed = 0;
  if (ansi) GetPrinterA(printer, level, nullptr, 0, &needed);
  else GetPrinterW(printer, level, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0) return false;
  const BOOL got = ansi ? GetPrinterA(printer, level, info.data(), needed, &needed)
                        : GetPrinterW(printer, level, info.data(), needed, &needed);
  if (!got) return false;
  const BYTE* devmode = nullptr;
  if (level == 8) {
    PRINTER_INFO_8W head;
    memcpy(&head, info.data(), sizeof head);
    devmode = reinterpret_cast<const BYTE*>(head.pDevMode);
  } else if (ansi) {
    PRINTER_INFO_2A head;
    memcpy(&head, info.data(), sizeof head);
    devmode = reinterpret_cast<const BYTE*>(head.pDevMode);
  } else {
    PRINTER_INFO_2W head;
    memcpy(&head, info.data(), sizeof head);
    devmode = reinterpret_cast<const BYTE*>(head.pDevMode);
  }
  if (!devmode || devmode < info.data() || devmode >= info.data() + info.size()) return false;
  const size_t sizeAt = ansi ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize);
  const size_t inBuffer = static_cast<size_t>(info.data() + info.size() - devmode);
  if (inBuffer < sizeAt + 4) return false;
  const size_t own = size_t{ddm_Load16(devmode + sizeAt)} + ddm_Load16(devmode + sizeAt + 2);
  memcpy(out, devmode, std::min({size_t{size}, own, inBuffer}));
  return true;
}

// local_GetRegDevmode: the devmode of the session into a buffer of at least
// the bytes the field map reads, and its size.
bool local_GetRegDevmode(HANDLE printer, DdmAccessRecord* record, WORD mode, DWORD version) {
  const LONG size = local_DocumentProperties(printer, record, version, nullptr, 0);
  if (size <= 0) return false;
  BYTE* buffer = static_cast<BYTE*>(ddm_Alloc(std::max<uint64_t>(DDM_DEVMODE_BUFFER_BYTES, static_cast<DWORD>(size))));
  if (!buffer) return false;
  bool ok = false;
  if (version == 3 && mode == DDM_MODE_ADMINISTRATOR)
    ok = local_GetPrinterInfoDM(printer, buffer, static_cast<DWORD>(size), 0, version);
  else
    ok = local_DocumentProperties(printer, record, version, buffer, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
  if (!ok) {
    ddm_Free(buffer);
    return false;
  }
  record->devmode = buffer;
  record->devmodeSize = static_cast<DWORD>(size);
  return true;
}

// local_GetUpgradedPrnData: printer data from the configuration module's
// own upgrade export, when it has one (drivers of versions 2 and 3).
bool local_GetUpgradedPrnData(HANDLE printer, const std::string& configFile, DWORD version, BYTE** data,
                              DWORD* size) {
  *data = nullptr;
  *size = 0;
  if (version != 2 && version != 3) return false;
  HMODULE module = LoadLibraryExA(configFile.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return false;
  bool ok = false;
  auto upgraded = ddm_Proc<PFN_GetUpgradedPrinterData>(GetProcAddress(module, "GetUpgradedPrinterData"));
  DWORD needed = 0;
  if (upgraded && upgraded(printer, nullptr, &needed, 0) && needed) {
    BYTE* buffer = static_cast<BYTE*>(ddm_Alloc(std::max<uint64_t>(DDM_PRINTERDATA_BUFFER_BYTES, needed)));
    if (buffer && upgraded(printer, buffer, &needed, 0)) {
      *data = buffer;
      *size = needed;
      ok = true;
    } else {
      ddm_Free(buffer);
    }
  }
  FreeLibrary(module);
  return ok;
}

// local_GetRegPrnData: the chunked "PrinterData" of "PrinterDataSize"
// bytes, in a buffer of at least the printer-data buffer's size.
bool local_GetRegPrnData(HANDLE printer, BYTE** data, DWORD* size) {
  const PrinterDataLock lock(printer);
  if (!lock.held()) return false;
  BYTE bytes[4] = {};
  DWORD needed = 0, type = 0;
  char sizeName[] = "PrinterDataSize";
  if (GetPrinterDataA(printer, sizeName, &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS || needed != 4)
    return false;
  const DWORD total = ddm_Load32(bytes);
  // The stored size is outside input: bound it before anything is allocated.
  if (total == 0 || !local_ChunkedSizeFits(total)) return false;
  BYTE* buffer = static_cast<BYTE*>(ddm_Alloc(std::max<uint64_t>(DDM_PRINTERDATA_BUFFER_BYTES, total)));
  if (!buffer || !local_GetPrinterDriverData(printer, buffer, "PrinterData", total)) {
    ddm_Free(buffer);
    return false;
  }
  *data = buffer;
  *size = total;
  return true;
}

// local_MakeDdmAccessHandle: the record with the driver's information, the
// bound field map, the devmode and the printer data; null on any failure.
DdmAccessRecord* local_MakeDdmAccessHandle(HANDLE printer, LPCSTR name, WORD mode) {
  auto* record = static_cast<DdmAccessRecord*>(ddm_Alloc(sizeof(DdmAccessRecord)));
  if (!record) return nullptr;
  ddm_CopyAnsi(record->printerName, name, sizeof record->printerName);
  record->openMode = mode;
  DdmDriverInfo driver;
  bool ok = local_GetPrnterDriverInfo(printer, record, &driver);
  if (ok) {
    record->driverVersion = driver.version;
    record->fieldMap = local_LoadDdmAccessDLL(driver, record->driverName);
    ok = record->fieldMap && local_GetDdmAccessProc(record) &&
         local_GetRegDevmode(printer, record, mode, driver.version);
  }
  if (ok) {
    // The version word starts the devmode's private part.
    const DWORD at = driver.version == 0 ? 148 : 220;
    ok = record->devmodeSize >= at + 2;
    if (ok) record->devmodeVersion = ddm_Load16(static_cast<const BYTE*>(record->devmode) + at);
  }
  if (ok) {
    BYTE* data = nullptr;
    DWORD size = 0;
    ok = local_GetUpgradedPrnData(printer, driver.configFile, driver.version, &data, &size) ||
         local_GetRegPrnData(printer, &data, &size);
    record->printerData = data;
    record->printerDataSize = size;
    ok = ok && size >= 4;
  }
  if (ok) {
    record->printerDataVersion = ddm_Load16(static_cast<const BYTE*>(record->printerData) + 2);
    ok = record->printerDataVersion == record->devmodeVersion;
  }
  if (!ok) {
    local_DeleteDdmAccessHandle(record);
    return nullptr;
  }
  record->libraryVersion = DDM_LIBRARY_VERSION;
  record->recordSize = sizeof(DdmAccessRecord);
  return record;
}

// An optional block (TMBInfo, SPInfo): null when missing or damaged.
void local_LoadOptionalBlock(HANDLE printer, DdmAccessRecord* record, bool perUser, const CHAR* valueName,
                             const CHAR* sizeName, BYTE** block, DWORD* size) {
  if (!local_GetRegData(printer, perUser, record->driverVersion, valueName, sizeName, block, size)) return;
  if (!local_GetRegDataHeaderInfo(record->driverVersion, DDM_BLOCK_TMB, *block, *size, nullptr, nullptr)) {
    ddm_Free(*block);
    *block = nullptr;
    *size = 0;
  }
}

// The per-user settings record: the stored one handed to the field map,
// then the field map's own copy kept. False fails the open.
bool local_LoadUserSettings(HANDLE printer, DdmAccessRecord* record) {
  if (!record->setUserSettingInfo) return true;
  HKEY key = local_OpenCurrentUserData(printer, nullptr, false);
  if (key) {
    BYTE* data = nullptr;
    DWORD size = 0;
    bool present = false;
    const bool read = local_ReadWholeValue(key, "UserSettingInfo", &data, &size, &present);
    local_CloseCurrentUserData(&key);
    if (present) {
      const bool taken =
          read && ddm_Proc<PFN_DMA_SetUserSettingInfo>(record->setUserSettingInfo)(record, data, size) == DDM_OK;
      ddm_Free(data);
      if (!taken) return false;
    }
  }
  auto get = ddm_Proc<PFN_DMA_GetUserSettingInfo>(record->getUserSettingInfo);
  DWORD size = 0;
  if (get(record, nullptr, &size) != DDM_ERR_MORE_DATA || size == 0) return false;
  void* copy = ddm_Alloc(size);
  if (!copy || get(record, copy, &size) != DDM_OK) {
    ddm_Free(copy);
    return false;
  }
  record->userSettings = copy;
  record->userSettingsSize = size;
  return true;
}

// The font-substitution table of a version-0 driver lives under the
// printer's own machine key.
void local_RegFontSubTableWin9x(DdmAccessRecord* record) {
  const std::string path = std::string(kFontSubTableKey) + record->printerName + "\\PrinterDriverData";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  bool present = false;
  local_ReadWholeValue(key, "FontSubTable", &record->fontTable, &record->fontTableSize, &present);
  RegCloseKey(key);
}

// local_CheckAndUpdateNonDev: the field map's chance to bring a per-user
// N_Dev block up to date, when it has the entry; its answer is not used.
void local_CheckAndUpdateNonDev(HANDLE printer, DdmAccessRecord* record) {
  auto check = ddm_Proc<PFN_DMA_CheckAndUpdateNonDev>(GetProcAddress(record->fieldMap, "DMA_CheckAndUpdateNonDev"));
  if (check) check(printer, record, &record->nDev, &record->nDevSize);
}

// The open after the record exists: the stored blocks, the per-user
// record, the item lists, the font table and the fax data.
bool local_LoadSession(HANDLE printer, DdmAccessRecord* record) {
  const DWORD version = record->driverVersion;
  auto getValue = ddm_Proc<PFN_DMA_GetValue>(record->getValue);
  bool perUser = false;
  if (version == 3) {
    LONG stored = 0;
    perUser = getValue(record, DDM_DMAID_PER_USER, &stored) == DDM_OK && (stored & 0xFF) == 1;
    ddm_Proc<PFN_DMA_SetValue>(record->setValue)(record, DDM_DMAID_PER_USER,
                                                 record->openMode == DDM_MODE_CURRENT_USER ? 1 : 0);
  }
  if (!local_GetRegData(printer, perUser, version, "N_Dev", "N_DevSize", &record->nDev, &record->nDevSize) ||
      !local_ReplaceNonDev_DevData(record, record->nDev, record->nDevSize))
    return false;
  if (perUser) local_CheckAndUpdateNonDev(printer, record);
  local_LoadOptionalBlock(printer, record, perUser, "TMBInfo", "TMBInfoSize", &record->tmbInfo, &record->tmbInfoSize);
  local_LoadOptionalBlock(printer, record, perUser, "SPInfo", "SPInfoSize", &record->spInfo, &record->spInfoSize);
  if (!local_LoadUserSettings(printer, record)) return false;

  LONG marginStore = 1;
  if (getValue(record, DDM_DMAID_MARGIN_STORE, &marginStore) != DDM_OK) marginStore = 1;
  if (version == 3 && marginStore != 1)
    local_InitializeTargetInfoFromHKLM(record, printer, DDM_KIND_PAPER_MARGIN, DDM_VALUE_MARGINS,
                                       DDM_VALUE_MARGINS_SIZE, &record->paperMargins);
  else
    local_InitializeTargetInfoFromHKCU(record, printer, DDM_KIND_PAPER_MARGIN, DDM_SUBKEY_MARGINS,
                                       &record->paperMargins);
  local_InitializeTargetInfoFromHKCU(record, printer, DDM_KIND_STAMP, DDM_SUBKEY_STAMPS, &record->stamps);
  local_InitializeTargetInfoFromHKCU(record, nullptr, DDM_KIND_FAX_SENDER, DDM_KEY_FAX_SENDERS, &record->faxSenders);
  local_InitializeTargetInfoFromHKCU(record, nullptr, DDM_KIND_FAX_SENDER2, DDM_KEY_FAX_SENDERS2,
                                     &record->faxSenders2);

  if (version == 0)
    local_RegFontSubTableWin9x(record);
  else
    local_GetRegData(printer, false, version, "FontSubTable", "FontSubTableSize", &record->fontTable,
                     &record->fontTableSize);

  DWORD header = 0, payload = 0;
  if (!local_GetRegDataHeaderInfo(version, DDM_BLOCK_NDEV, record->nDev, record->nDevSize, &header, &payload))
    return false;
  const DWORD used = header + payload;
  if (used < record->nDevSize) {
    local_InitializeFaxInfo(record, record->nDev + used, record->nDevSize - used);
  } else if (record->queryStructSize) {
    auto structSize = ddm_Proc<PFN_DMA_QueryStructSize>(record->queryStructSize);
    const DWORD headerSize = structSize(DDM_KIND_FAX_HEADER);
    if (headerSize) record->faxHeader = static_cast<BYTE*>(ddm_Alloc(headerSize));
    const DWORD itemSize = structSize(DDM_KIND_FAX_ADDRESS);
    if (itemSize) record->faxAddresses.itemSize = itemSize;
  }
  return true;
}

// local_DdmTQ2x_Initialize: see the header.
DdmAccessRecord* local_DdmTQ2x_Initialize(LPCSTR name, WORD mode) {
  if (!name || strnlen(name, kPrinterNameLimit) >= kPrinterNameLimit) return nullptr;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name), &printer, nullptr)) return nullptr;
  DdmAccessRecord* record = nullptr;
  {
    // The open reads the chunked blocks one after another, each under the
    // printer's data lock; held once around them all, each inner take only
    // counts (ddm_LockPrinterData), and the blocks read are of one save.
    // Not had: each read still waits for it on its own.
    const PrinterDataLock whole(printer);
    record = local_MakeDdmAccessHandle(printer, name, mode);
    if (record && !local_LoadSession(printer, record)) {
      local_DeleteDdmAccessHandle(record);
      record = nullptr;
    }
  }
  ClosePrinter(printer);
  return record;
}

}  // namespace

// DdmTQ2x_InitializeEx: a field-map session of the printer in mode 0
// (administrator) or 1 (current user); null for another mode or when the
// printer is not of this driver family or its data cannot be read.
DdmAccessRecord* DdmTQ2x_InitializeEx(LPCSTR printer, WORD mode) {
  if (mode != DDM_MODE_ADMINISTRATOR && mode != DDM_MODE_CURRENT_USER) return nullptr;
  return local_DdmTQ2x_Initialize(printer, mode);
}

DdmAccessRecord* DdmTQ2x_Initialize(LPCSTR printer) { return local_DdmTQ2x_Initialize(printer, DDM_MODE_ADMINISTRATOR); }
