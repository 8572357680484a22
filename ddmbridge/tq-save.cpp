// Saving a field-map session: everything goes back to the spooler and the
// registry in a fixed order; a step that fails ends the save and leaves
// what was written before it.
#include <string>
#include <vector>

#include "tq-internal.h"

namespace {

// A printer handle closed with the guard.
struct SavePrinter {
  // Stays null until OpenPrinterA fills it, so a guard whose open failed closes nothing.
  HANDLE handle = nullptr;
  ~SavePrinter() {
    if (handle) ClosePrinter(handle);
  }
};

// The devmode's own sizes must lie inside its buffer before the spooler
// copies it.
bool local_DevmodeIntact(const DdmAccessRecord* r) {
  // The ANSI and wide layouts differ only in the width of the device name before dmSize, so the
  // version picks the offset: 36 bytes for version 0, 68 otherwise.
  const size_t sizeAt = r->driverVersion == 0 ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize);
  const BYTE* dm = static_cast<const BYTE*>(r->devmode);
  // The 4 bytes are the dmSize and dmDriverExtra words; both must be present before they are read.
  if (!dm || r->devmodeSize < sizeAt + 4) return false;
  // Public part plus driver extra must fit the buffer: a dmSize of 220 with 1000 extra bytes needs
  // at least 1220.
  return size_t{ddm_Load16(dm + sizeAt)} + ddm_Load16(dm + sizeAt + 2) <= ddm_BufferBytes(dm);
}

// local_SetPrinterInfoDM: the stored devmode of the version's kind.
bool local_SetPrinterInfoDM(HANDLE printer, const DdmAccessRecord* r) {
  if (!local_DevmodeIntact(r)) return false;
  if (r->driverVersion == 3) {
    PRINTER_INFO_8W info{static_cast<LPDEVMODEW>(r->devmode)};
    // Level 9 sets the current user's default devmode and level 8 the printer's global one. Both
    // structures hold a single devmode pointer, so one variable serves both.
    return SetPrinterW(printer, r->openMode == DDM_MODE_CURRENT_USER ? 9 : 8, reinterpret_cast<LPBYTE>(&info), 0);
  }
  const bool ansi = r->driverVersion == 0;
  DWORD needed = 0;
  // This first call is expected to fail and only reports the size; a size still at 0 means the
  // query itself went wrong.
  if (ansi) GetPrinterA(printer, 2, nullptr, 0, &needed);
  else GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0) return false;
  if (ansi) {
    if (!GetPrinterA(printer, 2, info.data(), needed, &needed)) return false;
    PRINTER_INFO_2A head;
    // Only the fixed head is copied. Its string pointers still point into info, which must
    // therefore live until SetPrinterA returns.
    memcpy(&head, info.data(), sizeof head);
    head.pDevMode = static_cast<LPDEVMODEA>(r->devmode);
    return SetPrinterA(printer, 2, reinterpret_cast<LPBYTE>(&head), 0);
  }
  if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return false;
  PRINTER_INFO_2W head;
  memcpy(&head, info.data(), sizeof head);
  head.pDevMode = static_cast<LPDEVMODEW>(r->devmode);
  // A null descriptor leaves the printer's security settings as they are.
  head.pSecurityDescriptor = nullptr;
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&head), 0);
}

// local_SaveDataFaxInfoToNonDev: the N_Dev block rebuilt as header,
// NonDevBlock and the packed fax data.
bool local_SaveDataFaxInfoToNonDev(DdmAccessRecord* r) {
  DWORD header = 0, payload = 0;
  if (!local_GetRegDataHeaderInfo(r->driverVersion, DDM_BLOCK_NDEV, r->nDev, r->nDevSize, &header, &payload))
    return false;
  BYTE* fax = nullptr;
  DWORD faxSize = 0;
  if (!local_ExtractFaxInfo(r, &fax, &faxSize)) return false;
  // Whatever stood behind the payload is left out, so a repeated save replaces the fax data
  // instead of appending to it. A header of 16, a payload of 200 and 48 bytes of fax data give 264
  // bytes, with the fax data at 216.
  const uint64_t total = uint64_t{header} + payload + faxSize;
  BYTE* block = static_cast<BYTE*>(ddm_Alloc(total));
  if (!block) {
    ddm_Free(fax);
    return false;
  }
  memcpy(block, r->nDev, header + payload);
  if (fax) memcpy(block + header + payload, fax, faxSize);
  ddm_Free(fax);
  // The old block is released only after its header and payload are copied; every earlier failure
  // leaves the record's block untouched.
  ddm_Free(r->nDev);
  r->nDev = block;
  r->nDevSize = static_cast<DWORD>(total);
  return true;
}

// local_IsSetRegData: the user record is written when the per-user key has
// one already, or when it changed since the session opened.
bool local_IsSetRegData(HANDLE printer, const DdmAccessRecord* r, const std::vector<BYTE>& current) {
  // Opened without creating, so that the check itself leaves no empty key behind.
  HKEY key = local_OpenCurrentUserData(printer, nullptr, false);
  if (key) {
    DWORD type = 0, size = 0;
    const bool present = RegQueryValueExA(key, "UserSettingInfo", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    local_CloseCurrentUserData(&key);
    if (present) return true;
  }
  // Without a copy from the opening there is nothing to compare with, and nothing is written.
  if (!r->userSettings) return false;
  // The sizes are compared first, which keeps memcmp within both buffers.
  return r->userSettingsSize != current.size() || memcmp(r->userSettings, current.data(), current.size()) != 0;
}

bool local_SaveUserSettings(HANDLE printer, DdmAccessRecord* r) {
  // The entry point is optional; a field map without it has no user settings to save, which counts
  // as success.
  if (!r->getUserSettingInfo) return true;
  auto get = ddm_Proc<PFN_DMA_GetUserSettingInfo>(r->getUserSettingInfo);
  DWORD size = 0;
  // A size query must answer "more data"; any other answer, or a size of 0, fails the save.
  if (get(r, nullptr, &size) != DDM_ERR_MORE_DATA || size == 0) return false;
  std::vector<BYTE> current(size);
  if (get(r, current.data(), &size) != DDM_OK) return false;
  if (!local_IsSetRegData(printer, r, current)) return true;
  HKEY key = local_OpenCurrentUserData(printer, nullptr, true);
  if (!key) return false;
  const bool ok = RegSetValueExA(key, "UserSettingInfo", 0, REG_BINARY, current.data(), size) == ERROR_SUCCESS;
  local_CloseCurrentUserData(&key);
  return ok;
}

// The item lists and, for the administrator save, the font table.
bool local_SaveItems(HANDLE printer, DdmAccessRecord* r, int saveMode) {
  // Returning here skips the font table below as well as the item lists.
  if (!r->getNameFromInfo) return true;
  // Only a version-3 session not opened for the current user keeps its margins in the machine
  // store. All others delete first and then save in the user's store, and a failed delete skips
  // the save.
  if (r->driverVersion == 3 && r->openMode != DDM_MODE_CURRENT_USER) {
    if (!local_SaveDataTargetInfoForHKLM(r, printer, &r->paperMargins, DDM_VALUE_MARGINS, DDM_VALUE_MARGINS_SIZE))
      return false;
  } else if (!local_DeleteDataTargetInfoForHKCU(r, printer, DDM_KIND_PAPER_MARGIN, DDM_SUBKEY_MARGINS,
                                                &r->paperMargins) ||
             !local_SaveDataTargetInfoForHKCU(r, printer, DDM_KIND_PAPER_MARGIN, DDM_SUBKEY_MARGINS, &r->paperMargins)) {
    return false;
  }
  struct Store {
    HANDLE printer;
    DWORD kind;
    const CHAR* key;
    DdmTargetList* list;
  };
  // Fax senders carry no printer handle: for local_OpenCurrentUserData a null printer makes the
  // subkey a full path under HKEY_CURRENT_USER, not one below the printer's PRNID key.
  const Store stores[] = {{printer, DDM_KIND_STAMP, DDM_SUBKEY_STAMPS, &r->stamps},
                          {nullptr, DDM_KIND_FAX_SENDER, DDM_KEY_FAX_SENDERS, &r->faxSenders},
                          {nullptr, DDM_KIND_FAX_SENDER2, DDM_KEY_FAX_SENDERS2, &r->faxSenders2}};
  for (const Store& s : stores) {
    if (!local_DeleteDataTargetInfoForHKCU(r, s.printer, s.kind, s.key, s.list) ||
        !local_SaveDataTargetInfoForHKCU(r, s.printer, s.kind, s.key, s.list))
      return false;
  }
  if (saveMode != 0 || !r->fontTable) return true;
  if (r->driverVersion == 0) {
    // The old driver's machine key; a failure there does not fail the save.
    const std::string path =
        std::string("System\\CurrentControlSet\\Control\\Print\\Printers\\") + r->printerName + "\\PrinterDriverData";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
      BYTE bytes[4];
      ddm_Store32(bytes, r->fontTableSize);
      RegSetValueExA(key, "FontSubTable", 0, REG_BINARY, r->fontTable, r->fontTableSize);
      RegSetValueExA(key, "FontSubTableSize", 0, REG_DWORD, bytes, sizeof bytes);
      RegCloseKey(key);
    }
    return true;
  }
  // With the per-user flag false this always goes to chunked printer data, which holds at most 99
  // * 768 = 76032 bytes. A table of 2000 bytes becomes FontSubTable1 to FontSubTable3 with 768,
  // 768 and 464 bytes.
  return local_SetRegData(printer, false, r->driverVersion, r->fontTable, r->fontTableSize, "FontSubTable",
                          "FontSubTableSize");
}

// local_DdmTQ2x_SaveData: save mode 0 (administrator) or 1 (current user).
INT local_DdmTQ2x_SaveData(DdmAccessRecord* r, int saveMode) {
  if (!r || (saveMode != 0 && saveMode != 1)) return DDM_ERR_FAILED;
  SavePrinter printer;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, saveMode == 0 ? PRINTER_ALL_ACCESS : 0};
  if (!OpenPrinterA(r->printerName, &printer.handle, &defaults)) return DDM_ERR_FAILED;
  // This follows the open mode, not the save mode: an administrator save of a version-3 session
  // opened for the current user still puts N_Dev, TMBInfo and SPInfo in that user's key.
  const bool perUser = r->driverVersion == 3 && r->openMode == DDM_MODE_CURRENT_USER;
  // A per-user save of an older driver writes only the user's own stores.
  if (!(r->driverVersion != 3 && saveMode == 1)) {
    if (!local_SetPrinterInfoDM(printer.handle, r)) return DDM_ERR_FAILED;
    if (!local_ExtractNonDev_DevData(r)) return DDM_ERR_FAILED;
    // Must come before the N_Dev write below, since it replaces the block and size that are
    // written there.
    if (r->queryStructSize && r->getFaxAddressNum && !local_SaveDataFaxInfoToNonDev(r)) return DDM_ERR_FAILED;
    if (!local_SetRegData(printer.handle, perUser, r->driverVersion, r->nDev, r->nDevSize, "N_Dev", "N_DevSize"))
      return DDM_ERR_FAILED;
    // A session without this block skips the step and leaves any stored value as it was; SPInfo
    // works the same way.
    if (r->tmbInfo && !local_SetRegData(printer.handle, perUser, r->driverVersion, r->tmbInfo, r->tmbInfoSize,
                                        "TMBInfo", "TMBInfoSize"))
      return DDM_ERR_FAILED;
    if (r->spInfo && !local_SetRegData(printer.handle, perUser, r->driverVersion, r->spInfo, r->spInfoSize, "SPInfo",
                                       "SPInfoSize"))
      return DDM_ERR_FAILED;
    // The chunk writer reads printerDataSize bytes from the buffer, so the size is checked against
    // the buffer first. Only the administrator save writes this block.
    if (saveMode == 0 &&
        (r->printerDataSize > ddm_BufferBytes(r->printerData) ||
         !local_SetChunkedData(printer.handle, static_cast<const BYTE*>(r->printerData), r->printerDataSize,
                               "PrinterData", "PrinterDataSize")))
      return DDM_ERR_FAILED;
  }
  if (!local_SaveUserSettings(printer.handle, r)) return DDM_ERR_FAILED;
  if (!local_SaveItems(printer.handle, r, saveMode)) return DDM_ERR_FAILED;
  return DDM_OK;
}

}  // namespace

INT DdmTQ2x_SaveData(void* handle) { return local_DdmTQ2x_SaveData(static_cast<DdmAccessRecord*>(handle), 0); }

// DdmTQ2x_SaveDataForUser: a version-3 session opened for the administrator
// has no user of its own to save for (-10).
INT DdmTQ2x_SaveDataForUser(void* handle) {
  auto* r = static_cast<DdmAccessRecord*>(handle);
  // The null test has to stand here too, because driverVersion is read before the shared routine
  // makes its own check.
  if (!r || (r->driverVersion == 3 && r->openMode != DDM_MODE_CURRENT_USER)) return DDM_ERR_FAILED;
  return local_DdmTQ2x_SaveData(r, 1);
}
