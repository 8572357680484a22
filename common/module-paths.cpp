// Module bookkeeping: the driver module's handle, path and directory, the
// path of the resource module, and the resource module itself. Process-wide
// without locks: the module's load and unload paths set and clear it.
#include <algorithm>
#include <mutex>

#include "common/module.h"
#include "platform/platform.h"

namespace {

constexpr int kOwnFileNameChars = 522;
constexpr DWORD kDirectoryBufferBytes = 520;

struct LocalModuleState {
  LONG count;
  HMODULE instance;
  WCHAR path[MAX_PATH];
  WCHAR directory[MAX_PATH];
  WCHAR resourcePath[MAX_PATH];
  const WCHAR* resourcePathSet;  // null while no resource-module path is known
  HMODULE resourceModule;
};

LocalModuleState g_module = {};

// Guards the resource module's load on first use and its release: document
// events of different printers come on different threads.
// A plain object: the module that holds it may be unloaded.
std::mutex g_resourceLock;
std::mutex& local_ResourceLock() { return g_resourceLock; }

// The module directory ends at the path's last separator.
bool local_IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

int local_Length(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Copies text into out (chars characters), cut and terminated.
void local_Copy(WCHAR* out, int chars, const WCHAR* text) {
  int i = 0;
  for (; i + 1 < chars && text[i] != 0; ++i) out[i] = text[i];
  out[i] = 0;
}

// The resource-module path from the directory and the module's string 32767;
// false when the string is missing or the path would not fit.
bool local_BuildResourcePath(HMODULE module, WCHAR* out) {
  WCHAR name[MAX_PATH] = {};
  int n = LoadStringW(module, CMN_STR_RESOURCE_FILE, name, MAX_PATH);
  if (n <= 0) return false;
  int pathLength = local_Length(g_module.path[0] != 0 ? g_module.path : g_module.directory);
  int dirLength = local_Length(g_module.directory);
  if (n + pathLength > MAX_PATH || dirLength + n >= MAX_PATH) return false;
  std::copy(g_module.directory, g_module.directory + dirLength, out);
  std::copy(name, name + n, out + dirLength);
  out[dirLength + n] = 0;
  return true;
}

}  // namespace

// mod_InitPaths: records the module's paths on its first initialisation.
// module: the module's handle; fallbackPath: used when its own file name
// cannot be had or the directory is known already (may be null).
void mod_InitPaths(HMODULE module, const WCHAR* fallbackPath) {
  if (g_module.count == 0) {
    g_module.resourcePathSet = nullptr;
    g_module.instance = module;
    const WCHAR* path = fallbackPath;
    WCHAR own[kOwnFileNameChars] = {};
    if (g_module.directory[0] == 0) {
      DWORD n = GetModuleFileNameW(module, own, kOwnFileNameChars);
      if (n > 0 && n < static_cast<DWORD>(kOwnFileNameChars)) path = own;
    }
    if (path != nullptr && path[0] != 0) {
      local_Copy(g_module.path, MAX_PATH, path);
      local_Copy(g_module.directory, MAX_PATH, g_module.path);
      int cut = local_Length(g_module.directory);
      while (cut > 0 && !local_IsSeparator(g_module.directory[cut - 1])) --cut;
      g_module.directory[cut] = 0;
    }
    if (local_BuildResourcePath(module, g_module.resourcePath)) {
      g_module.resourcePathSet = g_module.resourcePath;
    }
  }
  ++g_module.count;
}

// mod_GetInstance: the module handle recorded at initialisation.
// Returns null before initialisation or after the last release.
HMODULE mod_GetInstance(void) {
  return g_module.instance;
}

// mod_GetDirectory: copies the module directory into buffer.
// byteSize: the buffer's bytes; below 520 (or a null buffer) returns 0.
BOOL mod_GetDirectory(WCHAR* buffer, DWORD byteSize) {
  if (buffer == nullptr || byteSize < kDirectoryBufferBytes) return FALSE;
  local_Copy(buffer, static_cast<int>(std::min<DWORD>(byteSize / 2, MAX_PATH)),
             g_module.directory);
  return TRUE;
}

// mod_GetModulePath: the module path recorded at initialisation.
// Returns "" while none is known.
const WCHAR* mod_GetModulePath(void) {
  return g_module.path;
}

// mod_GetResourceModulePath: the resource-module path.
// Returns null while none is known.
const WCHAR* mod_GetResourceModulePath(void) {
  return g_module.resourcePathSet;
}

// cmn_GetResourceModule: the resource module, loaded on first use.
// Returns its handle; null before initialisation or when it cannot be loaded.
HMODULE cmn_GetResourceModule(void) {
  std::lock_guard<std::mutex> guard(local_ResourceLock());
  if (g_module.resourceModule != nullptr) return g_module.resourceModule;
  if (g_module.count == 0) return nullptr;
  WCHAR built[MAX_PATH] = {};
  const WCHAR* path = g_module.resourcePathSet;
  if (path == nullptr) {
    if (!local_BuildResourcePath(g_module.instance, built)) return nullptr;
    path = built;
  }
  g_module.resourceModule = LoadLibraryExW(path, nullptr, CMN_RESOURCE_LOAD_FLAGS);
  return g_module.resourceModule;
}

// mod_FreeResModule: one release of the module.
// The last one forgets the handle and frees the resource module.
void mod_FreeResModule(void) {
  std::lock_guard<std::mutex> guard(local_ResourceLock());
  if (g_module.count == 1) {
    g_module.instance = nullptr;
    if (g_module.resourceModule != nullptr) {
      FreeLibrary(g_module.resourceModule);
      g_module.resourceModule = nullptr;
    }
  }
  if (g_module.count > 0) --g_module.count;
}

// mod_Shutdown: releases every reference of the module at once.
// No arguments; nothing happens when none is held.
void mod_Shutdown(void) {
  if (g_module.count != 0) {
    g_module.count = 1;
    mod_FreeResModule();
  }
}

// mod_ResetForTests: forgets all recorded paths (after mod_Shutdown).
// No arguments, no result.
void mod_ResetForTests(void) {
  g_module = LocalModuleState{};
}
