// The calls the spooler answers through the printer's configuration module:
// document properties with and without a sheet, the advanced document
// properties, the printer's properties and the device capabilities. The
// module is the one the spooler keeps loaded for the printer's driver.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/compstui.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "spooler-internal.h"

namespace {

// A printer handle for the call: the caller's, or one opened by name and
// closed with the guard.
struct CallPrinter {
  HANDLE handle = nullptr;
  bool owned = false;
  ~CallPrinter() {
    if (owned) ClosePrinter(handle);
  }
};

bool local_OpenForCall(HANDLE given, LPCWSTR name, CallPrinter* printer) {
  if (given) {
    if (splint_HandleObject(given) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    printer->handle = given;
    return true;
  }
  std::u16string copy = splint_Text(name);
  if (!name || !OpenPrinterW(copy.data(), &printer->handle, nullptr)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  printer->owned = true;
  return true;
}

// A module loaded for the call (or the printer's kept module, in use for
// the call), and one of its exports.
struct CallModule {
  HMODULE module = nullptr;
  uint64_t kept = 0;
  FARPROC proc = nullptr;
  ~CallModule() {
    if (kept) {
      splint_DoneDriverModule(kept);
    } else if (module) {
      FreeLibrary(module);
    }
  }
  template <typename Pfn>
  Pfn As() const {
    return reinterpret_cast<Pfn>(reinterpret_cast<void*>(proc));
  }
};

bool local_Export(const char* exportName, CallModule* bound) {
  if (bound->module) bound->proc = GetProcAddress(bound->module, exportName);
  if (!bound->proc) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  return true;
}

// One of the spooler's kept libraries and one of its exports.
bool local_Bind(LPCWSTR file, const char* exportName, CallModule* bound) {
  if (file != nullptr && file[0] != 0) bound->module = splint_UseLibrary(file, &bound->kept);
  return local_Export(exportName, bound);
}

// The printer's configuration module (its driver's configuration file, or
// the driver module when it has none) and one of its exports.
// The record is read as this process keeps it (one look at its file, no
// copy); a renamed printer is followed there.
bool local_LoadConfig(HANDLE printer, const char* exportName, CallModule* config) {
  SplPrinterHandle* object = splint_HandleOnly(printer);
  std::shared_ptr<const SplPrinterRecord> record = object != nullptr ? splint_RecordOf(object) : nullptr;
  if (record) config->module = splint_UseDriverModule(*record, &config->kept);
  return local_Export(exportName, config);
}

// The printer's name, for a header that names none (after local_LoadConfig,
// which has followed a rename).
std::u16string local_PrinterName(HANDLE printer, LPCWSTR given) {
  if (given) return splint_Text(given);
  SplPrinterHandle* object = splint_HandleOnly(printer);
  return object ? object->name : std::u16string();
}

}  // namespace

PLATAPI LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW devmodeOutput,
                                 PDEVMODEW devmodeInput, DWORD mode) {
  CallPrinter call;
  if (!local_OpenForCall(printer, deviceName, &call)) return -1;
  CallModule config;
  if (!local_LoadConfig(call.handle, "DrvDocumentPropertySheets", &config)) return -1;
  std::u16string name = local_PrinterName(call.handle, deviceName);
  auto sheets = config.As<PFN_DrvDocumentPropertySheets>();
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = call.handle;
  header.pszPrinterName = name.data();
  if (mode != 0) {
    header.fMode = 0;
    const LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    header.cbOut = size > 0 ? static_cast<DWORD>(size) : 0;
  }
  header.pdmIn = devmodeInput;
  header.pdmOut = devmodeOutput;
  header.fMode = mode;
  if ((mode & DM_IN_PROMPT) == 0) return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  CallModule library;
  if (!local_Bind(u"compstui.dll", "CommonPropertySheetUIW", &library)) return -1;
  DWORD result = 0;
  const LONG shown = library.As<PFN_CommonPropertySheetUIW>()(
      window, config.As<PFNPROPSHEETUI>(), reinterpret_cast<LPARAM>(&header), &result);
  if (shown < 0) return -1;
  return static_cast<LONG>(result) > 0 ? IDOK : IDCANCEL;
}

PLATAPI LONG AdvancedDocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW devmodeOutput,
                                         PDEVMODEW devmodeInput) {
  CallPrinter call;
  if (!local_OpenForCall(printer, deviceName, &call)) return -1;
  CallModule config;
  if (!local_LoadConfig(call.handle, "DrvAdvancedDocumentProperties", &config)) return -1;
  std::u16string name = local_PrinterName(call.handle, deviceName);
  return config.As<PFN_DrvAdvancedDocumentProperties>()(window, call.handle, name.data(), devmodeOutput,
                                                         devmodeInput);
}

PLATAPI BOOL PrinterPropertiesW(HWND window, HANDLE printer) {
  if (splint_HandleObject(printer) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CallModule config;
  if (!local_LoadConfig(printer, "PrinterProperties", &config)) return FALSE;
  return config.As<PFN_PrinterProperties>()(window, printer);
}

PLATAPI int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                const DEVMODEW* devmode) {
  (void)port;
  CallPrinter call;
  if (!local_OpenForCall(nullptr, device, &call)) return -1;
  CallModule config;
  if (!local_LoadConfig(call.handle, "DrvDeviceCapabilities", &config)) return -1;
  std::u16string name = splint_Text(device);
  const DWORD answer = config.As<PFN_DrvDeviceCapabilities>()(call.handle, name.data(), capability, output,
                                                               const_cast<PDEVMODEW>(devmode));
  return answer == 0xFFFFFFFFu ? -1 : static_cast<int>(answer);
}
