// The module state: devconfig's handle, path, folder and private heap,
// set at attach; the library refuses to load without them.
#include <cstring>

#include "adc-local.h"

AdcModule g_adcModule;

namespace {

constexpr SIZE_T kHeapInitialBytes = 64 * 1024;
constexpr char kDefaultCommunity[] = "public";

}  // namespace

DRV_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_adcModule = AdcModule{};
    g_adcModule.self = instance;
    // A path that does not fit is cut by the loader: refused like a failure.
    const DWORD length = GetModuleFileNameA(instance, g_adcModule.path, sizeof g_adcModule.path);
    if (length == 0 || length >= sizeof g_adcModule.path) return FALSE;
    const char* slash = std::strrchr(g_adcModule.path, '\\');
    if (slash == nullptr) return FALSE;
    std::memcpy(g_adcModule.directory, g_adcModule.path, static_cast<size_t>(slash - g_adcModule.path) + 1);
    g_adcModule.heap = HeapCreate(0, kHeapInitialBytes, 0);
    if (g_adcModule.heap == nullptr) return FALSE;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g_adcModule.heap != nullptr) HeapDestroy(g_adcModule.heap);
    g_adcModule.heap = nullptr;
  }
  return TRUE;
}

void* adc_Alloc(size_t bytes) { return HeapAlloc(g_adcModule.heap, HEAP_ZERO_MEMORY, bytes); }

void adc_Free(void* block) {
  if (block != nullptr) HeapFree(g_adcModule.heap, 0, block);
}

void adc_CopyText(char* out, size_t outBytes, const char* text) {
  if (outBytes == 0) return;
  size_t n = 0;
  if (text != nullptr) {
    while (n + 1 < outBytes && text[n] != 0) ++n;
    std::memcpy(out, text, n);
  }
  out[n] = 0;
}

void adc_LibraryPath(const char* name, char out[MAX_PATH]) {
  out[0] = 0;
  if (name == nullptr) return;
  const size_t nameLength = std::strlen(name);
  if (nameLength >= 2 && name[1] == ':') {
    // A path that does not fit would name another file: none instead.
    if (nameLength < MAX_PATH) std::memcpy(out, name, nameLength + 1);
    return;
  }
  const size_t folderLength = std::strlen(g_adcModule.directory);
  if (folderLength + nameLength > MAX_PATH - 2) return;
  std::memcpy(out, g_adcModule.directory, folderLength);
  std::memcpy(out + folderLength, name, nameLength + 1);
}

void adc_DefaultCommunity(char out[33]) {
  char settings[MAX_PATH + 16];
  adc_CopyText(settings, sizeof settings, g_adcModule.directory);
  std::strcat(settings, "devconfig.ini");
  char value[64] = {};
  GetPrivateProfileStringA("SNMP", "DefaultCommunity", kDefaultCommunity, value, sizeof value, settings);
  // A longer setting is not cut into another secret: the default instead.
  adc_CopyText(out, 33, std::strlen(value) <= 32 ? value : kDefaultCommunity);
}
