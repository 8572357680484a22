// The DdmDLL_* interface: opening through the field-map back end with the
// escape back end as its fallback, and every other call forwarded to the
// back end its handle belongs to. The library keeps no state of its own.
#include <vector>

#include "ddm-internal.h"

namespace {

// One back end's functions, in the order of the interface.
struct DdmBackEnd {
  // The two tables below fill these pointers by position, so a member added, removed or moved here
  // needs the same change at the same place in both tables. The compiler catches a slip only where
  // neighbouring signatures differ: termination, saveData and saveDataForUser share one type, and
  // swapping them would still build.
  INT (*termination)(void*);
  INT (*saveData)(void*);
  INT (*saveDataForUser)(void*);
  INT (*getValue)(void*, WORD, DWORD*);
  INT (*setValue)(void*, WORD, DWORD);
  INT (*getStringData)(void*, WORD, CHAR*, DWORD*);
  INT (*setStringData)(void*, WORD, const CHAR*, DWORD);
  INT (*getLogFontData)(void*, WORD, LOGFONTA*, DWORD*);
  INT (*setLogFontData)(void*, WORD, const LOGFONTA*, DWORD);
  INT (*extractDevmode)(void*, DWORD*, DEVMODEW*);
  INT (*extractDevmodeEx)(void*, DWORD*, void*, DWORD, DWORD);
  INT (*replaceDevmode)(void*, DWORD, const DEVMODEW*);
  INT (*replaceDevmodeEx)(void*, DWORD, const void*, DWORD, DWORD);
  INT (*extractData)(void*, DWORD*, void*);
  INT (*replaceData)(void*, DWORD, const void*);
  INT (*getTMBData)(void*, DWORD*, void*);
  INT (*setTMBData)(void*, DWORD, const void*);
  INT (*getFontTable)(void*, DWORD*, CHAR*);
  INT (*setFontTable)(void*, DWORD, const CHAR*);
  INT (*getSupportIDList)(void*, DWORD, DWORD*, WORD*, WORD*);
  INT (*getSupportNameList)(void*, DWORD, DWORD*, CHAR*);
  // accessibleData, applyData and deleteData also share one signature, so a wrong order among them
  // in a table would compile and run the wrong operation.
  INT (*accessibleData)(void*, DWORD, const CHAR*, DWORD);
  INT (*applyData)(void*, DWORD, const CHAR*, DWORD);
  INT (*deleteData)(void*, DWORD, const CHAR*, DWORD);
  INT (*deleteAllData)(void*, DWORD);
  INT (*getDDMSetting)(void*, DWORD*, void*);
  INT (*setDDMSetting)(void*, DWORD, const void*);
};

// Used for each handle without the escape tag, which includes the null handle; these functions are
// therefore the ones that receive a null handle from the forwarding calls.
constexpr DdmBackEnd kFieldMapBackEnd = {
    DdmTQ2x_Termination,        DdmTQ2x_SaveData,          DdmTQ2x_SaveDataForUser,  DdmTQ2x_GetValue,
    DdmTQ2x_SetValue,           DdmTQ2x_GetStringData,     DdmTQ2x_SetStringData,    DdmTQ2x_GetLogFontData,
    DdmTQ2x_SetLogFontData,     DdmTQ2x_ExtractDevmode,    DdmTQ2x_ExtractDevmodeEx, DdmTQ2x_ReplaceDevmode,
    DdmTQ2x_ReplaceDevmodeEx,   DdmTQ2x_ExtractData,       DdmTQ2x_ReplaceData,      DdmTQ2x_GetTMBData,
    DdmTQ2x_SetTMBData,         DdmTQ2x_GetFontTable,      DdmTQ2x_SetFontTable,     DdmTQ2x_GetSupportIDList,
    DdmTQ2x_GetSupportNameList, DdmTQ2x_AccessibleData,    DdmTQ2x_ApplyData,        DdmTQ2x_DeleteData,
    DdmTQ2x_DeleteAllData,      DdmTQ2x_GetDDMSetting,     DdmTQ2x_SetDDMSetting,
};

// Must list its functions in the same order as the table above, since a forwarding call picks a
// member without knowing which back end stands behind it.
constexpr DdmBackEnd kEscapeBackEnd = {
    DdmLumo_Termination,        DdmLumo_SaveData,          DdmLumo_SaveDataForUser,  DdmLumo_GetValue,
    DdmLumo_SetValue,           DdmLumo_GetStringData,     DdmLumo_SetStringData,    DdmLumo_GetLogFontData,
    DdmLumo_SetLogFontData,     DdmLumo_ExtractDevmode,    DdmLumo_ExtractDevmodeEx, DdmLumo_ReplaceDevmode,
    DdmLumo_ReplaceDevmodeEx,   DdmLumo_ExtractData,       DdmLumo_ReplaceData,      DdmLumo_GetTMBData,
    DdmLumo_SetTMBData,         DdmLumo_GetFontTable,      DdmLumo_SetFontTable,     DdmLumo_GetSupportIDList,
    DdmLumo_GetSupportNameList, DdmLumo_AccessibleData,    DdmLumo_ApplyData,        DdmLumo_DeleteData,
    DdmLumo_DeleteAllData,      DdmLumo_GetDDMSetting,     DdmLumo_SetDDMSetting,
};

// isTergetDrv_Lumo: a handle of the escape back end starts with its tag;
// every other handle, the null handle included, is the field map's.
bool isTergetDrv_Lumo(const void* handle) {
  // Null has to be answered before the read below, which dereferences the handle.
  if (!handle) return false;
  WORD first = 0;
  // Reads just the first two bytes, so a handle must point to at least that much readable memory.
  // Copying them avoids any assumption about the alignment or real type of the record.
  memcpy(&first, handle, sizeof first);
  return first == DDM_LUMO_TAG;
}

// The choice is made anew from the handle on each call and nothing is remembered, so sessions of
// both back ends can be open side by side. The returned reference stays valid because both tables
// have static storage.
const DdmBackEnd& local_BackEnd(const void* handle) {
  return isTergetDrv_Lumo(handle) ? kEscapeBackEnd : kFieldMapBackEnd;
}

constexpr size_t kPrinterNameLimit = 260;

// local_IsPSDriver: a version-3 driver whose first personality is exactly
// "PostScript".
bool local_IsPSDriver(LPCSTR name) {
  // The scan stops at the limit, so an unterminated name is not followed further. A name of 259
  // characters passes; one of 260 is refused.
  if (!name || strnlen(name, kPrinterNameLimit) >= kPrinterNameLimit) return false;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name), &printer, nullptr)) return false;
  bool postScript = false;
  DWORD needed = 0;
  // Sizing call: it is expected to fail and leave the byte count in needed, so its result is not
  // looked at. If it yields no size, needed stays 0 and the test below skips the real call.
  GetPrinterDriverA(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> driver(needed);
  DRIVER_INFO_3A d{};
  // The size test comes first, so the copy never reads past the buffer. On failure d stays zeroed,
  // and its cVersion of 0 then fails the version test further down.
  if (needed >= sizeof d && GetPrinterDriverA(printer, nullptr, 3, driver.data(), needed, &needed)) {
    memcpy(&d, driver.data(), sizeof d);
  }
  // Cleared so that a failed sizing call cannot leave the driver structure's size behind as if it
  // were the printer's.
  needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  PRINTER_INFO_2A p{};
  // The copied structure still points into info for its strings, so info must outlive both
  // capability queries that use pPortName.
  if (d.cVersion == 3 && needed >= sizeof p && GetPrinterA(printer, 2, info.data(), needed, &needed)) {
    memcpy(&p, info.data(), sizeof p);
    // Without an output buffer the call returns the number of personalities; -1 for failure and 0
    // for none both leave the answer false.
    const int count = DeviceCapabilitiesA(name, p.pPortName, DC_PERSONALITY, nullptr, nullptr);
    if (count > 0) {
      // Each personality takes a fixed slot of 32 characters, so 3 entries need 96 bytes.
      std::vector<CHAR> list(static_cast<size_t>(count) * 32, 0);
      // The comparison covers 11 bytes, the ten letters and the terminating zero, so a longer name
      // such as "PostScript 3" does not match. Only the first slot is examined.
      if (DeviceCapabilitiesA(name, p.pPortName, DC_PERSONALITY, list.data(), nullptr) > 0)
        postScript = memcmp(list.data(), "PostScript", sizeof "PostScript") == 0;
    }
  }
  // The lookups above are nested rather than returning early, so the printer handle is closed here
  // whichever of them failed.
  ClosePrinter(printer);
  return postScript;
}

}  // namespace

// ---------------------------------------------------------------- opening

// DdmDLL_Initialize: a session of the printer for the administrator; the
// escape back end (mode 0, not exclusive) when the field map's fails.
DRV_EXPORT DDMHANDLE DdmDLL_Initialize(LPCSTR printer) {
  // A field-map record is returned as the bare handle, so its first two bytes must differ from
  // DDM_LUMO_TAG or later calls would go to the escape back end.
  if (DdmAccessRecord* record = DdmTQ2x_Initialize(printer)) return record;
  return DdmLumo_Initialize(printer, FALSE);
}

// DdmDLL_InitializeEx: the same in mode 0 (administrator) or 1 (current user).
DRV_EXPORT DDMHANDLE DdmDLL_InitializeEx(LPCSTR printer, WORD mode) {
  if (DdmAccessRecord* record = DdmTQ2x_InitializeEx(printer, mode)) return record;
  // Receives the result code that the escape back end reports; this entry point has no way to pass
  // it on, so callers see only a null handle.
  INT ignored = 0;
  return DdmLumo_InitializeEx(printer, mode, FALSE, &ignored);
}

// DdmDLL_InitializeExSpecialOne: an exclusive escape session of a
// PostScript printer; *result (may be null) 1, -10, -12 (no PostScript
// printer) or -25 (another exclusive session).
DRV_EXPORT DDMHANDLE DdmDLL_InitializeExSpecialOne(LPCSTR printer, WORD mode, INT* result) {
  INT own = 0;
  // Gives the code below a valid target even when the caller passes no result pointer.
  INT* out = result ? result : &own;
  // Checked before any session is opened. A printer that cannot be opened or queried also counts
  // as not PostScript here and gets the same code.
  if (!local_IsPSDriver(printer)) {
    *out = DDM_ERR_UNSUPPORTED;
    return nullptr;
  }
  // The field map is not tried on this path, because the session asked for is an exclusive one of
  // the escape back end.
  return DdmLumo_InitializeEx(printer, mode, TRUE, out);
}

// ------------------------------------------------------------ forwarding

DRV_EXPORT INT DdmDLL_Termination(DDMHANDLE h) { return local_BackEnd(h).termination(h); }
// The handle serves twice, first to select the table and then as the back end's own session
// argument. Its tag is read before any back-end code runs, so it must still point to readable
// memory.
DRV_EXPORT INT DdmDLL_SaveData(DDMHANDLE h) { return local_BackEnd(h).saveData(h); }
DRV_EXPORT INT DdmDLL_SaveDataForUser(DDMHANDLE h) { return local_BackEnd(h).saveDataForUser(h); }

// DdmDLL_GetValue: DMAID 0xA003 is the library's version, whatever the handle.
DRV_EXPORT INT DdmDLL_GetValue(DDMHANDLE h, WORD dmaid, DWORD* value) {
  // Answered before the handle is looked at, so the version can be read with a null handle and
  // without a session.
  if (dmaid == DDM_VERSION_DMAID) {
    // This path never reaches a back end, so the null test has to be made here.
    if (!value) return DDM_ERR_FAILED;
    *value = DDM_LIBRARY_VERSION;
    return DDM_OK;
  }
  return local_BackEnd(h).getValue(h, dmaid, value);
}

// The version DMAID has no special case for writing; it goes to the back end like any other.
DRV_EXPORT INT DdmDLL_SetValue(DDMHANDLE h, WORD dmaid, DWORD value) { return local_BackEnd(h).setValue(h, dmaid, value); }
// Buffer and size pass through unchecked, here and in the calls below, so the handling of null or
// short buffers is up to the selected back end.
DRV_EXPORT INT DdmDLL_GetStringData(DDMHANDLE h, WORD dmaid, CHAR* buffer, DWORD* size) {
  return local_BackEnd(h).getStringData(h, dmaid, buffer, size);
}
DRV_EXPORT INT DdmDLL_SetStringData(DDMHANDLE h, WORD dmaid, const CHAR* text, DWORD size) {
  return local_BackEnd(h).setStringData(h, dmaid, text, size);
}
DRV_EXPORT INT DdmDLL_GetLogFontData(DDMHANDLE h, WORD dmaid, LOGFONTA* buffer, DWORD* size) {
  return local_BackEnd(h).getLogFontData(h, dmaid, buffer, size);
}
DRV_EXPORT INT DdmDLL_SetLogFontData(DDMHANDLE h, WORD dmaid, const LOGFONTA* font, DWORD size) {
  return local_BackEnd(h).setLogFontData(h, dmaid, font, size);
}
DRV_EXPORT INT DdmDLL_ExtractDevmode(DDMHANDLE h, DWORD* size, DEVMODEW* buffer) {
  return local_BackEnd(h).extractDevmode(h, size, buffer);
}
DRV_EXPORT INT DdmDLL_ExtractDevmodeEx(DDMHANDLE h, DWORD* size, void* buffer, DWORD flags, DWORD reserved) {
  return local_BackEnd(h).extractDevmodeEx(h, size, buffer, flags, reserved);
}
DRV_EXPORT INT DdmDLL_ReplaceDevmode(DDMHANDLE h, DWORD size, const DEVMODEW* devmode) {
  return local_BackEnd(h).replaceDevmode(h, size, devmode);
}
DRV_EXPORT INT DdmDLL_ReplaceDevmodeEx(DDMHANDLE h, DWORD size, const void* devmode, DWORD flags, DWORD reserved) {
  return local_BackEnd(h).replaceDevmodeEx(h, size, devmode, flags, reserved);
}
DRV_EXPORT INT DdmDLL_ExtractData(DDMHANDLE h, DWORD* size, void* buffer) {
  return local_BackEnd(h).extractData(h, size, buffer);
}
DRV_EXPORT INT DdmDLL_ReplaceData(DDMHANDLE h, DWORD size, const void* image) {
  return local_BackEnd(h).replaceData(h, size, image);
}
DRV_EXPORT INT DdmDLL_GetTMBData(DDMHANDLE h, DWORD* size, void* buffer) {
  return local_BackEnd(h).getTMBData(h, size, buffer);
}
DRV_EXPORT INT DdmDLL_SetTMBData(DDMHANDLE h, DWORD size, const void* data) {
  return local_BackEnd(h).setTMBData(h, size, data);
}
DRV_EXPORT INT DdmDLL_GetFontTable(DDMHANDLE h, DWORD* size, CHAR* buffer) {
  return local_BackEnd(h).getFontTable(h, size, buffer);
}
DRV_EXPORT INT DdmDLL_SetFontTable(DDMHANDLE h, DWORD size, const CHAR* list) {
  return local_BackEnd(h).setFontTable(h, size, list);
}
DRV_EXPORT INT DdmDLL_GetSupportIDList(DDMHANDLE h, DWORD kind, DWORD* size, WORD* count, WORD* buffer) {
  return local_BackEnd(h).getSupportIDList(h, kind, size, count, buffer);
}
DRV_EXPORT INT DdmDLL_GetSupportNameList(DDMHANDLE h, DWORD kind, DWORD* size, CHAR* buffer) {
  return local_BackEnd(h).getSupportNameList(h, kind, size, buffer);
}
DRV_EXPORT INT DdmDLL_AccessibleData(DDMHANDLE h, DWORD kind, const CHAR* name, DWORD reserved) {
  return local_BackEnd(h).accessibleData(h, kind, name, reserved);
}
DRV_EXPORT INT DdmDLL_ApplyData(DDMHANDLE h, DWORD kind, const CHAR* name, DWORD reserved) {
  return local_BackEnd(h).applyData(h, kind, name, reserved);
}
DRV_EXPORT INT DdmDLL_DeleteData(DDMHANDLE h, DWORD kind, const CHAR* name, DWORD reserved) {
  return local_BackEnd(h).deleteData(h, kind, name, reserved);
}
DRV_EXPORT INT DdmDLL_DeleteAllData(DDMHANDLE h, DWORD kind) { return local_BackEnd(h).deleteAllData(h, kind); }
DRV_EXPORT INT DdmDLL_GetDDMSetting(DDMHANDLE h, DWORD* size, void* buffer) {
  return local_BackEnd(h).getDDMSetting(h, size, buffer);
}
DRV_EXPORT INT DdmDLL_SetDDMSetting(DDMHANDLE h, DWORD size, const void* image) {
  return local_BackEnd(h).setDDMSetting(h, size, image);
}
