// The binding of devconfig: the path of the first use is kept for the
// process, and every call loads the library by that path, calls one export
// and frees it again (devconfig keeps itself loaded while a device object
// lives). The loader's entries are taken from the system's own module.
#include <cstring>

#include "../../devconfig/adc_api.h"  // devconfig's interface
#include "dcf.h"

namespace {

constexpr size_t kPathChars = 260;
constexpr DWORD kAlteredSearchPath = 8;  // LOAD_WITH_ALTERED_SEARCH_PATH

using LoadLibraryExAFn = HMODULE (*)(LPCSTR, HANDLE, DWORD);
using FreeLibraryFn = BOOL (*)(HMODULE);
using GetProcAddressFn = FARPROC (*)(HMODULE, LPCSTR);

struct Binding {
  char path[kPathChars + 1];
  bool pathSet;
  LoadLibraryExAFn load;
  FreeLibraryFn free;
  GetProcAddressFn find;
};

Binding g_binding{};

bool local_LoaderEntries() {
  if (g_binding.load && g_binding.free && g_binding.find) return true;
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  if (kernel) {
    g_binding.load = reinterpret_cast<LoadLibraryExAFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "LoadLibraryExA")));
    g_binding.free = reinterpret_cast<FreeLibraryFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "FreeLibrary")));
    g_binding.find = reinterpret_cast<GetProcAddressFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcAddress")));
  }
  if (g_binding.load && g_binding.free && g_binding.find) return true;
  g_binding.load = nullptr;
  g_binding.free = nullptr;
  g_binding.find = nullptr;
  return false;
}

// Loads devconfig, calls the export with call(fn) and frees the library;
// false when the library or the export is missing.
template <typename Fn, typename Call>
bool local_WithExport(const char* name, Call call) {
  if (!g_binding.pathSet || !local_LoaderEntries()) return false;
  HMODULE library = g_binding.load(g_binding.path, nullptr, kAlteredSearchPath);
  if (!library) return false;
  const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(g_binding.find(library, name)));
  if (fn) call(fn);
  g_binding.free(library);
  return fn != nullptr;
}

template <typename Fn, typename... Args>
WORD local_CallResult(const char* name, Args... args) {
  WORD result = ADC_ERROR;
  if (!local_WithExport<Fn>(name, [&](Fn fn) { result = fn(args...); })) return ADC_ERROR;
  return result;
}

}  // namespace

// dcf_SetModulePath: the first path is kept; a later call answers 1 only
// for the same path. path: ANSI, at most 260 characters.
BOOL dcf_SetModulePath(const char* path) {
  if (!path) return FALSE;
  if (g_binding.pathSet) return lstrcmpA(g_binding.path, path) == 0;
  if (strlen(path) > kPathChars) return FALSE;
  strcpy(g_binding.path, path);
  g_binding.pathSet = true;
  return TRUE;
}

void dcf_ResetBindingForTests(void) { g_binding = Binding{}; }

// dcf_CallOpenDevice: null when devconfig or its export is missing.
AdcDevice* dcf_CallOpenDevice(const char* portLibrary, const char* devquery) {
  AdcDevice* device = nullptr;
  local_WithExport<VTZADC_OPENDEVICE>("VTZADC_OpenDevice",
                                      [&](VTZADC_OPENDEVICE fn) { device = fn(portLibrary, devquery); });
  return device;
}

// The other calls answer 1 (an error) when devconfig or the export is missing.
WORD dcf_CallCloseDevice(AdcDevice* device) {
  return local_CallResult<VTZADC_CLOSEDEVICE>("VTZADC_CloseDevice", device);
}

WORD dcf_CallSelectDevice(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                          const char* deviceOid) {
  return local_CallResult<VTZADC_SELECTDEVICE>("VTZADC_SelectDevice", device, parent, portName, modelName, deviceOid);
}

WORD dcf_CallSetAttribute(AdcDevice* device, const char* name, const void* value) {
  return local_CallResult<VTZADC_SETATTRIBUTE>("VTZADC_SetAttribute", device, name, value);
}

WORD dcf_CallGetValueBoolean(AdcDevice* device, const char* key, WORD index, WORD* value) {
  return local_CallResult<VTZADC_GETVALUEBOOLEAN>("VTZADC_GetValueBoolean", device, key, index, value);
}

WORD dcf_CallGetValueInteger(AdcDevice* device, const char* key, WORD index, LONG* value) {
  return local_CallResult<VTZADC_GETVALUEINTEGER>("VTZADC_GetValueInteger", device, key, index, value);
}

WORD dcf_CallGetValueUInteger(AdcDevice* device, const char* key, WORD index, ULONG* value) {
  return local_CallResult<VTZADC_GETVALUEUINTEGER>("VTZADC_GetValueUInteger", device, key, index, value);
}

WORD dcf_CallGetValueString(AdcDevice* device, const char* key, WORD index, char* value) {
  return local_CallResult<VTZADC_GETVALUESTRING>("VTZADC_GetValueString", device, key, index, value);
}
