// The escape back end's sessions: a device context of the printer kept
// open for the session, the driver's settings block received at the open
// and edited in memory, and the exchanges of devmodes, items and saves.
#include <vector>

#include "ddm-internal.h"

namespace {

constexpr const CHAR* kExclusiveMutex = "Local\\Mutex for DDM IF";
constexpr const CHAR* kCreationMutex = "Local\\Mutex for UniDrv DDM IF";
constexpr int kCreationTries = 10;
constexpr DWORD kCreationPauseMs = 250;
constexpr WORD kMarginValueDefault = 46;
constexpr DWORD kMarginValuesBytes = 8;
constexpr size_t kPrinterNameLimit = 260;

DdmLumoHandle* local_Handle(void* handle) { return static_cast<DdmLumoHandle*>(handle); }

// The mutex that lets one process at a time make a device context: the
// exclusive one (-25 while another holds it) or, otherwise, the shared one
// taken in up to 10 tries. Null with *result on failure.
HANDLE local_CreationLock(BOOL exclusive, INT* result) {
  if (exclusive) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kExclusiveMutex);
    if (!mutex) {
      *result = DDM_ERR_FAILED;
      return nullptr;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(mutex);
      *result = DDM_ERR_LOCKED;
      return nullptr;
    }
    return mutex;
  }
  for (int i = 0; i < kCreationTries; ++i) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kCreationMutex);
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return mutex;
    if (mutex) CloseHandle(mutex);
    Sleep(kCreationPauseMs);
  }
  *result = DDM_ERR_FAILED;
  return nullptr;
}

// A settings block from the driver: its size asked first (at most the
// largest item taken), then the block, which must pass the check.
INT local_ReceiveBlock(HDC dc, DWORD size, BYTE** block) {
  if (size == 0 || size > DDM_PEER_ITEM_MAX_BYTES) return DDM_ERR_FAILED;
  BYTE* bytes = static_cast<BYTE*>(ddm_Alloc(size));
  if (!bytes) return DDM_ERR_FAILED;
  const INT rc = ddmExtEscape_ReceiveData(dc, DDM_ITEM_SETTINGS, size, bytes, 0);
  if (rc != DDM_OK || !local_CheckSettingsBlock(bytes, size)) {
    ddm_Free(bytes);
    return rc != DDM_OK ? rc : DDM_ERR_FAILED;
  }
  *block = bytes;
  return DDM_OK;
}

// The driver's block back into the session's, when it comes whole and of
// the same size; otherwise the session's stays as it was.
INT local_ReceiveIntoSession(DdmLumoHandle* h) {
  BYTE* fresh = nullptr;
  const DWORD size = local_SettingsBlockBytes(h->block);
  const INT rc = local_ReceiveBlock(h->dc, size, &fresh);
  if (rc != DDM_OK) return rc;
  memcpy(h->block, fresh, size);
  ddm_Free(fresh);
  return DDM_OK;
}

INT local_SendBlock(DdmLumoHandle* h) {
  return ddmExtEscape_SendData(h->dc, DDM_ITEM_SETTINGS, local_SettingsBlockBytes(h->block), h->block, 0);
}

// The session start: notices 1000 and 1001, the devmode's size, the block.
INT local_StartSession(HDC dc, WORD mode, DWORD* devmodeSize, BYTE** block) {
  if (mode != DDM_MODE_ADMINISTRATOR && mode != DDM_MODE_CURRENT_USER) return DDM_ERR_FAILED;
  INT rc = ddmExtEscape_NoticeOnly(dc, DDM_NOTICE_START, mode == DDM_MODE_ADMINISTRATOR ? 1 : 0);
  if (rc == DDM_OK) rc = ddmExtEscape_NoticeOnly(dc, DDM_NOTICE_STARTED, 0);
  if (rc == DDM_OK) rc = ddmExtEscape_QueryDataSize(dc, DDM_ITEM_DEVMODE, devmodeSize, 0);
  DWORD blockSize = 0;
  if (rc == DDM_OK) rc = ddmExtEscape_QueryDataSize(dc, DDM_ITEM_SETTINGS, &blockSize, 0);
  if (rc == DDM_OK) rc = local_ReceiveBlock(dc, blockSize, block);
  return rc;
}

// The devmode from the driver (the block it edits sent first).
INT local_ExtractDevmode(DdmLumoHandle* h, void* buffer, INT argument) {
  INT rc = local_SendBlock(h);
  return rc == DDM_OK ? ddmExtEscape_ReceiveData(h->dc, DDM_ITEM_DEVMODE, h->devmodeSize, buffer, argument) : rc;
}

// A devmode to the driver, and the block it makes of it back.
INT local_ReplaceDevmode(DdmLumoHandle* h, const void* devmode, INT argument) {
  INT rc = ddmExtEscape_SendData(h->dc, DDM_ITEM_DEVMODE, h->devmodeSize, devmode, argument);
  return rc == DDM_OK ? local_ReceiveIntoSession(h) : rc;
}

// A list item of the driver (names, font table) by the size-query rules.
INT local_ReceiveList(void* handle, WORD item, DWORD* size, void* buffer) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h || !size) return DDM_ERR_FAILED;
  if (buffer && *size > 0) return ddmExtEscape_ReceiveData(h->dc, item, *size, buffer, 0);
  if (buffer || *size != 0) return DDM_ERR_FAILED;
  DWORD needed = 0;
  const INT rc = ddmExtEscape_QueryDataSize(h->dc, item, &needed, 0);
  if (rc != DDM_OK) return rc;
  *size = needed;
  return DDM_ERR_MORE_DATA;
}

INT local_SendName(DdmLumoHandle* h, WORD item, const CHAR* name, INT argument) {
  if (!name) return DDM_ERR_FAILED;
  return ddmExtEscape_SendData(h->dc, item, static_cast<DWORD>(strlen(name) + 1), name, argument);
}

INT local_SaveData(void* handle, INT argument) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  const INT rc = local_SendBlock(h);
  return rc == DDM_OK ? ddmExtEscape_NoticeOnly(h->dc, DDM_NOTICE_SAVE, argument) : rc;
}

// The bytes a devmode claims, by its own sizes.
DWORD local_ClaimedBytes(const void* devmode, bool ansi) {
  const BYTE* p = static_cast<const BYTE*>(devmode);
  const size_t at = ansi ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize);
  return DWORD{ddm_Load16(p + at)} + ddm_Load16(p + at + 2);
}

}  // namespace

// ------------------------------------------------------------- opening

// DdmLumo_InitializeEx: an escape session of the printer in mode 0
// (administrator) or 1 (current user); *result 1, -10, or -25 for an
// exclusive open while another holds the lock.
DdmLumoHandle* DdmLumo_InitializeEx(LPCSTR printer, WORD mode, BOOL exclusive, INT* result) {
  INT own = 0;
  INT* out = result ? result : &own;
  *out = DDM_ERR_FAILED;
  if (!printer || strnlen(printer, kPrinterNameLimit) >= kPrinterNameLimit) return nullptr;
  HANDLE lock = local_CreationLock(exclusive, out);
  if (!lock) return nullptr;
  HDC dc = CreateDCA(nullptr, printer, nullptr, nullptr);
  // The lock guards the making of device contexts only; it is given up as
  // well as closed, so that no thread keeps it past this point.
  ReleaseMutex(lock);
  CloseHandle(lock);
  if (!dc) return nullptr;
  DWORD devmodeSize = 0;
  BYTE* block = nullptr;
  auto* h = static_cast<DdmLumoHandle*>(ddm_Alloc(sizeof(DdmLumoHandle)));
  if (!h || local_StartSession(dc, mode, &devmodeSize, &block) != DDM_OK) {
    ddm_Free(h);
    ddm_Free(block);
    DeleteDC(dc);
    return nullptr;
  }
  h->tag = DDM_LUMO_TAG;
  ddm_CopyAnsi(h->printerName, printer, sizeof h->printerName);
  h->libraryVersion = DDM_LIBRARY_VERSION;
  h->dc = dc;
  h->devmodeSize = devmodeSize;
  h->block = block;
  for (WORD& v : h->values) v = kMarginValueDefault;
  *out = DDM_OK;
  return h;
}

DdmLumoHandle* DdmLumo_Initialize(LPCSTR printer, BOOL exclusive) {
  INT ignored = 0;
  return DdmLumo_InitializeEx(printer, DDM_MODE_ADMINISTRATOR, exclusive, &ignored);
}

INT DdmLumo_Termination(void* handle) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  if (h->dc) DeleteDC(h->dc);
  ddm_Free(h->block);
  ddm_Free(h);
  return DDM_OK;
}

INT DdmLumo_SaveData(void* handle) { return local_SaveData(handle, 1); }
INT DdmLumo_SaveDataForUser(void* handle) { return local_SaveData(handle, 0); }

// ------------------------------------------------------------- devmodes

INT DdmLumo_ExtractDevmode(void* handle, DWORD* size, DEVMODEW* buffer) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h || !size) return DDM_ERR_FAILED;
  if (!buffer) {
    if (*size != 0) return DDM_ERR_FAILED;
    *size = h->devmodeSize;
    return DDM_ERR_MORE_DATA;
  }
  if (*size < h->devmodeSize) return DDM_ERR_MORE_DATA;
  return local_ExtractDevmode(h, buffer, 0);
}

INT DdmLumo_ExtractDevmodeEx(void* handle, DWORD* size, void* buffer, DWORD flags, DWORD) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h || !size) return DDM_ERR_FAILED;
  const bool ansi = flags & DDM_DEVMODE_ANSI;
  const DWORD needed = ansi ? DdmUtil_ConvertSizeDevmodeA(h->devmodeSize) : h->devmodeSize;
  if (!buffer) {
    if (*size != 0) return DDM_ERR_FAILED;
    *size = needed;
    return DDM_ERR_MORE_DATA;
  }
  if (*size < needed) return DDM_ERR_MORE_DATA;
  std::vector<BYTE> wide(h->devmodeSize, 0);
  const INT rc = local_ExtractDevmode(h, wide.data(), (flags & DDM_DEVMODE_ONE_TIME) ? 2 : 1);
  if (rc != DDM_OK) return rc;
  if (!ansi) {
    memcpy(buffer, wide.data(), wide.size());
    return DDM_OK;
  }
  return DdmUtil_DevmodeWtoDevmodeA(h->printerName, reinterpret_cast<const DEVMODEW*>(wide.data()),
                                    static_cast<DWORD>(wide.size()), static_cast<DEVMODEA*>(buffer), needed)
             ? DDM_OK
             : DDM_ERR_FAILED;
}

// DdmLumo_ReplaceDevmode: a devmode of the driver's size whose own sizes
// add up to it (-8) goes to the driver.
INT DdmLumo_ReplaceDevmode(void* handle, DWORD size, const DEVMODEW* devmode) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  if (size != h->devmodeSize) return DDM_ERR_SIZE;
  if (!devmode) return DDM_ERR_FAILED;
  if (size < sizeof(DEVMODEW) || local_ClaimedBytes(devmode, false) != size) return DDM_ERR_SIZE;
  return local_ReplaceDevmode(h, devmode, 0);
}

INT DdmLumo_ReplaceDevmodeEx(void* handle, DWORD size, const void* devmode, DWORD flags, DWORD) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  const bool ansi = flags & DDM_DEVMODE_ANSI;
  if (size != (ansi ? DdmUtil_ConvertSizeDevmodeA(h->devmodeSize) : h->devmodeSize)) return DDM_ERR_SIZE;
  if (!devmode) return DDM_ERR_FAILED;
  const DWORD publicBytes = ansi ? sizeof(DEVMODEA) : sizeof(DEVMODEW);
  if (size < publicBytes || local_ClaimedBytes(devmode, ansi) != size) return DDM_ERR_SIZE;
  if (!ansi) return local_ReplaceDevmode(h, devmode, 1);
  std::vector<BYTE> wide(h->devmodeSize, 0);
  if (!DdmUtil_DevmodeAtoDevmodeW(h->printerName, static_cast<const DEVMODEA*>(devmode), size,
                                  reinterpret_cast<DEVMODEW*>(wide.data()), h->devmodeSize))
    return DDM_ERR_FAILED;
  return local_ReplaceDevmode(h, wide.data(), 1);
}

// -------------------------------------------------------- items and blocks

INT DdmLumo_GetFontTable(void* handle, DWORD* size, CHAR* buffer) {
  return local_ReceiveList(handle, DDM_ITEM_FONT_TABLE, size, buffer);
}

INT DdmLumo_GetSupportNameList(void* handle, DWORD kind, DWORD* size, CHAR* buffer) {
  if (!handle) return DDM_ERR_FAILED;
  if (kind == DDM_KIND_STAMP) return local_ReceiveList(handle, DDM_ITEM_STAMP_NAMES, size, buffer);
  if (kind == DDM_KIND_PAPER_MARGIN) return local_ReceiveList(handle, DDM_ITEM_MARGIN_NAMES, size, buffer);
  return DDM_ERR_KIND;
}

// DdmLumo_GetTMBData: the driver's TMB data; -11 when it has none. A null
// buffer asks for the size with *size 0; with another size it is -10.
INT DdmLumo_GetTMBData(void* handle, DWORD* size, void* buffer) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h || !size) return DDM_ERR_FAILED;
  DWORD needed = 0;
  const INT rc = ddmExtEscape_QueryDataSize(h->dc, DDM_ITEM_TMB, &needed, 0);
  if (rc != DDM_OK) return rc;
  if (needed == 0) return DDM_ERR_NO_DATA;
  if (!buffer && *size != 0) return DDM_ERR_FAILED;
  if (*size < needed) {
    *size = needed;
    return DDM_ERR_MORE_DATA;
  }
  return ddmExtEscape_ReceiveData(h->dc, DDM_ITEM_TMB, needed, buffer, 0);
}

INT DdmLumo_SetFontTable(void* handle, DWORD size, const CHAR* list) {
  DdmLumoHandle* h = local_Handle(handle);
  return h ? ddmExtEscape_SendData(h->dc, DDM_ITEM_FONT_TABLE, size, list, 0) : DDM_ERR_FAILED;
}

INT DdmLumo_SetTMBData(void* handle, DWORD size, const void* data) {
  DdmLumoHandle* h = local_Handle(handle);
  return h ? ddmExtEscape_SendData(h->dc, DDM_ITEM_TMB, size, data, 0) : DDM_ERR_FAILED;
}

INT DdmLumo_AccessibleData(void* handle, DWORD kind, const CHAR* name, DWORD) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  if (kind == DDM_KIND_STAMP) {
    INT rc = local_SendBlock(h);
    if (rc == DDM_OK) rc = local_SendName(h, DDM_ITEM_STAMP, name, 1);
    return rc == DDM_OK ? local_ReceiveIntoSession(h) : rc;
  }
  if (kind == DDM_KIND_PAPER_MARGIN) {
    INT rc = local_SendName(h, DDM_ITEM_MARGIN, name, 1);
    BYTE values[kMarginValuesBytes] = {};
    if (rc == DDM_OK) rc = ddmExtEscape_ReceiveData(h->dc, DDM_ITEM_MARGIN_VALUES, sizeof values, values, 0);
    if (rc == DDM_OK)
      for (int i = 0; i < 4; ++i) h->values[i] = ddm_Load16(values + 2 * i);
    return rc;
  }
  return DDM_ERR_KIND;
}

INT DdmLumo_ApplyData(void* handle, DWORD kind, const CHAR* name, DWORD) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  if (kind == DDM_KIND_STAMP) {
    const INT rc = local_SendBlock(h);
    return rc == DDM_OK ? local_SendName(h, DDM_ITEM_STAMP, name, 2) : rc;
  }
  if (kind == DDM_KIND_PAPER_MARGIN) {
    BYTE values[kMarginValuesBytes];
    for (int i = 0; i < 4; ++i) ddm_Store16(values + 2 * i, h->values[i]);
    const INT rc = ddmExtEscape_SendData(h->dc, DDM_ITEM_MARGIN_VALUES, sizeof values, values, 0);
    return rc == DDM_OK ? local_SendName(h, DDM_ITEM_MARGIN, name, 2) : rc;
  }
  return DDM_ERR_KIND;
}

INT DdmLumo_DeleteData(void* handle, DWORD kind, const CHAR* name, DWORD) {
  DdmLumoHandle* h = local_Handle(handle);
  if (!h) return DDM_ERR_FAILED;
  if (kind == DDM_KIND_STAMP) return local_SendName(h, DDM_ITEM_STAMP, name, 4);
  if (kind == DDM_KIND_PAPER_MARGIN) return local_SendName(h, DDM_ITEM_MARGIN, name, 4);
  return DDM_ERR_KIND;
}

INT DdmLumo_DeleteAllData(void*, DWORD) { return DDM_ERR_UNSUPPORTED; }
