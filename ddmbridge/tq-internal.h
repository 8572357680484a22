// Private to the field-map back end: the stores (printer data, the per-user
// key) and the item stores, shared by opening and saving.
#pragma once

#include <string>

#include "ddm-internal.h"

// Where the items live.
constexpr const CHAR* DDM_SUBKEY_MARGINS = "\\Paper Margin";  // under the per-user key
constexpr const CHAR* DDM_SUBKEY_STAMPS = "\\Stamps";
constexpr const CHAR* DDM_KEY_FAX_SENDERS = "Software\\Velmora Tesk\\VT QRN Printer Driver\\RelayFax\\SenderInfo";
constexpr const CHAR* DDM_KEY_FAX_SENDERS2 = "Software\\Velmora Tesk\\VT QRN Printer Driver\\RelayFax\\SenderInfo2";
constexpr const CHAR* DDM_VALUE_MARGINS = "PaperMarginArray";
constexpr const CHAR* DDM_VALUE_MARGINS_SIZE = "PaperMarginArraySize";
// The one-time data file's DMAID and the settings the opening reads.
constexpr WORD DDM_DMAID_ONE_TIME_FILE = 374;
constexpr WORD DDM_DMAID_PER_USER = 439;
constexpr WORD DDM_DMAID_MARGIN_STORE = 4110;
constexpr WORD DDM_DMAID_LAYOUT_VERSION = 3;

// ANSI text as wide text (the system code page); empty on failure.
std::u16string ddm_Wide(const CHAR* text);

// ---------------------------------------------------------------- stores

// Whether size bytes fit the 99 chunks of a chunked value.
bool local_ChunkedSizeFits(DWORD size);
bool local_GetPrinterDriverData(HANDLE printer, BYTE* target, const CHAR* name, DWORD size);
bool local_SetPrinterDriverData(HANDLE printer, const BYTE* data, const CHAR* name, DWORD size);
// The printer's data lock shared with the driver's settings core, held
// around every whole chunked write and read; null when it was not had in
// its bounded wait. ddm_UnlockPrinterData lets it go (nothing for null).
HANDLE ddm_LockPrinterData(HANDLE printer);
void ddm_UnlockPrinterData(HANDLE lock);
// The printer's data lock while it lives.
class PrinterDataLock {
 public:
  explicit PrinterDataLock(HANDLE printer) : lock_(ddm_LockPrinterData(printer)) {}
  ~PrinterDataLock() { ddm_UnlockPrinterData(lock_); }
  PrinterDataLock(const PrinterDataLock&) = delete;
  PrinterDataLock& operator=(const PrinterDataLock&) = delete;
  bool held() const { return lock_ != nullptr; }

 private:
  HANDLE lock_;
};
// Chunked printer data with its REG_DWORD size value.
bool local_SetChunkedData(HANDLE printer, const BYTE* data, DWORD size, const CHAR* valueName, const CHAR* sizeName);
bool local_MakeRegKeyForCurrentUserData(HANDLE printer, std::string* path);
// The per-user key (printer given: the printer's key, then subkey; no
// printer: subkey is a whole path under HKEY_CURRENT_USER), opened for
// reading or created; null when it cannot be had after 10 tries.
HKEY local_OpenCurrentUserData(HANDLE printer, const CHAR* subkey, bool create);
void local_CloseCurrentUserData(HKEY* key);
bool local_ReadWholeValue(HKEY key, const CHAR* name, BYTE** data, DWORD* size, bool* present);
bool local_GetRegData(HANDLE printer, bool perUser, DWORD driverVersion, const CHAR* valueName, const CHAR* sizeName,
                      BYTE** data, DWORD* size);
bool local_SetRegData(HANDLE printer, bool perUser, DWORD driverVersion, const BYTE* data, DWORD size,
                      const CHAR* valueName, const CHAR* sizeName);

// ----------------------------------------------------------- item stores

// Each returns 1 on success, 0 on failure.
int local_InitializeTargetInfoFromHKCU(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* subkey,
                                       DdmTargetList* list);
int local_InitializeTargetInfoFromHKLM(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* valueName,
                                       const CHAR* sizeName, DdmTargetList* list);
int local_DeleteDataTargetInfoForHKCU(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* subkey,
                                      DdmTargetList* list);
int local_SaveDataTargetInfoForHKCU(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* subkey,
                                    DdmTargetList* list);
int local_SaveDataTargetInfoForHKLM(DdmAccessRecord* record, HANDLE printer, DdmTargetList* list,
                                    const CHAR* valueName, const CHAR* sizeName);
// The name of one item through the field map, into name; -10 / -12 on failure.
INT local_ItemName(DdmAccessRecord* record, DWORD kind, const BYTE* item, std::string* name);
