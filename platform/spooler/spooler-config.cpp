// The calls the spooler answers through the printer's configuration module:
// document properties without a sheet and device capabilities. The module
// is loaded by file name for each call, as the printing system does.
#include <cstring>
#include <vector>

#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/text.h"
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

// The configuration module of the printer, loaded, and one of its exports.
struct ConfigModule {
  HMODULE module = nullptr;
  FARPROC proc = nullptr;
  ~ConfigModule() {
    if (module) FreeLibrary(module);
  }
};

bool local_LoadConfig(HANDLE printer, const char* exportName, ConfigModule* config) {
  DWORD needed = 0;
  std::vector<BYTE> info;
  if (!GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    info.assign(needed, 0);
    if (!GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) info.clear();
  }
  if (!info.empty()) {
    DRIVER_INFO_2W driver;
    memcpy(&driver, info.data(), sizeof driver);
    if (driver.pConfigFile && driver.pConfigFile[0]) config->module = LoadLibraryW(driver.pConfigFile);
  }
  if (config->module) config->proc = GetProcAddress(config->module, exportName);
  if (!config->proc) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  return true;
}

template <typename Pfn>
Pfn local_As(FARPROC proc) {
  return reinterpret_cast<Pfn>(reinterpret_cast<void*>(proc));
}

// Bytes per entry of the capabilities that answer lists of names.
DWORD local_NameEntryChars(WORD capability) {
  switch (capability) {
    case DC_BINNAMES: return 24;
    case DC_PERSONALITY: return 32;
    case DC_FILEDEPENDENCIES:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
    case DC_MEDIATYPENAMES: return 64;
    default: return 0;
  }
}

}  // namespace

PLATAPI LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW devmodeOutput,
                                 PDEVMODEW devmodeInput, DWORD mode) {
  (void)window;
  CallPrinter call;
  if (!local_OpenForCall(printer, deviceName, &call)) return -1;
  ConfigModule config;
  if (!local_LoadConfig(call.handle, "DrvDocumentPropertySheets", &config)) return -1;
  if (mode & DM_IN_PROMPT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
  }
  std::u16string name = deviceName ? splint_Text(deviceName) : std::u16string();
  if (!deviceName) {
    if (SplPrinterHandle* object = splint_HandleObject(call.handle)) name = object->name;
  }
  auto sheets = local_As<PFN_DrvDocumentPropertySheets>(config.proc);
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
  return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
}

PLATAPI LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, PDEVMODEA devmodeOutput,
                                 PDEVMODEA devmodeInput, DWORD mode) {
  std::u16string name = splint_FromAnsi(deviceName);
  LPWSTR wideName = deviceName ? name.data() : nullptr;
  std::vector<BYTE> input;
  if ((mode & DM_IN_BUFFER) && devmodeInput &&
      !splint_DevmodeToWide(reinterpret_cast<const BYTE*>(devmodeInput), splint_DevmodeBytes(devmodeInput, true),
                            &input)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const LONG wideSize = DocumentPropertiesW(window, printer, wideName, nullptr, nullptr, 0);
  if (mode == 0 || wideSize <= 0) {
    if (wideSize < static_cast<LONG>(sizeof(DEVMODEW))) return wideSize;
    return wideSize - static_cast<LONG>(sizeof(DEVMODEW) - sizeof(DEVMODEA));
  }
  std::vector<BYTE> output;
  if ((mode & DM_OUT_BUFFER) && devmodeOutput) output.assign(static_cast<size_t>(wideSize), 0);
  const LONG rc = DocumentPropertiesW(window, printer, wideName,
                                      output.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(output.data()),
                                      input.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(input.data()), mode);
  if (rc > 0 && !output.empty()) {
    std::vector<BYTE> ansi;
    if (!splint_DevmodeToAnsi(output.data(), output.size(), &ansi)) {
      SetLastError(ERROR_INVALID_DATA);
      return -1;
    }
    memcpy(devmodeOutput, ansi.data(), ansi.size());
  }
  return rc;
}

PLATAPI int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                const DEVMODEW* devmode) {
  (void)port;
  CallPrinter call;
  if (!local_OpenForCall(nullptr, device, &call)) return -1;
  ConfigModule config;
  if (!local_LoadConfig(call.handle, "DrvDeviceCapabilities", &config)) return -1;
  std::u16string name = splint_Text(device);
  const DWORD answer = local_As<PFN_DrvDeviceCapabilities>(config.proc)(call.handle, name.data(), capability, output,
                                                                         const_cast<PDEVMODEW>(devmode));
  return answer == 0xFFFFFFFFu ? -1 : static_cast<int>(answer);
}

PLATAPI int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output,
                                const DEVMODEA* devmode) {
  const std::u16string wideDevice = splint_FromAnsi(device);
  const std::u16string widePort = splint_FromAnsi(port);
  std::vector<BYTE> wideDevmode;
  if (devmode && !splint_DevmodeToWide(reinterpret_cast<const BYTE*>(devmode), splint_DevmodeBytes(devmode, true),
                                       &wideDevmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  LPCWSTR wd = device ? wideDevice.c_str() : nullptr;
  LPCWSTR wp = port ? widePort.c_str() : nullptr;
  const DEVMODEW* dm = wideDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(wideDevmode.data());
  const DWORD chars = local_NameEntryChars(capability);
  if (chars == 0 || !output) return DeviceCapabilitiesW(wd, wp, capability, reinterpret_cast<LPWSTR>(output), dm);
  // Lists of names: the wide entries, each as an ANSI entry of as many bytes.
  const int count = DeviceCapabilitiesW(wd, wp, capability, nullptr, dm);
  if (count <= 0) return count;
  std::vector<WCHAR> names(static_cast<size_t>(count) * chars + 1, 0);
  const int got = DeviceCapabilitiesW(wd, wp, capability, names.data(), dm);
  if (got <= 0) return got;
  for (int i = 0; i < got && i < count; ++i) {
    const std::u16string entry(names.data() + static_cast<size_t>(i) * chars,
                               plat_wcsnlen(names.data() + static_cast<size_t>(i) * chars, chars));
    const std::string ansi = splint_Ansi(entry);
    CHAR* slot = output + static_cast<size_t>(i) * chars;
    memset(slot, 0, chars);
    memcpy(slot, ansi.data(), ansi.size() < chars ? ansi.size() : chars);
  }
  return got;
}
