// The module loader over the host's dynamic linker.
//
// Every module the process knows has one record: libraries loaded through
// LoadLibrary (counted, attached, unloaded at the last FreeLibrary), resource
// containers (data modules held in memory) and modules that were in the
// process already (the program, libraries linked at start), which get a
// pinned record the first time someone asks for their handle.
#include "platform/loader.h"

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/resources.h"
#include "loader-private.h"
#include "../core/store-files.h"
#include "../kernel/kernel-private.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A data module's file as read and checked.
struct LdrDataFile {
  bool read = false;
  std::vector<std::byte> bytes;
  bool sound = false;
  RsbImage resources;  // over bytes
};

struct LdrModule {
  HMODULE handle = nullptr;
  std::string hostPath;            // canonical host path
  void* dl = nullptr;              // dynamic-linker handle; null for a data module
  const link_map* map = nullptr;   // identifies the loaded object
  int refs = 0;
  bool pinned = false;             // was in the process already: never unloaded
  bool attached = false;           // DllMain saw DLL_PROCESS_ATTACH
  std::shared_ptr<const LdrDataFile> data;  // a data module's file, shared while unchanged
  bool kernel = false;             // the system library's pseudo-module
  bool resourcesRead = false;
  bool resourcesSound = false;
  RsbImage resources;
};

// The loader lock: recursive, since an attach routine may load more modules.
std::recursive_mutex& local_Lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::vector<LdrModule*>& local_Modules() {
  static std::vector<LdrModule*>* modules = new std::vector<LdrModule*>();
  return *modules;
}

// Libraries this loader unloaded. The dynamic linker may keep one mapped
// after the last dlclose (unique symbols pin it); it is gone all the same.
std::vector<std::string>& local_Unloaded() {
  static std::vector<std::string>* paths = new std::vector<std::string>();
  return *paths;
}

bool local_WasUnloaded(const std::string& path) {
  for (const std::string& p : local_Unloaded())
    if (p == path) return true;
  return false;
}

void local_ForgetUnloaded(const std::string& path) {
  auto& paths = local_Unloaded();
  for (auto it = paths.begin(); it != paths.end(); ++it) {
    if (*it == path) {
      paths.erase(it);
      return;
    }
  }
}

// ---- text ---------------------------------------------------------------

std::string local_ToUtf8(const WCHAR* text) {
  std::string out;
  for (size_t i = 0; text[i] != 0; ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    kern_AppendUtf8(&out, cp);
  }
  return out;
}

std::u16string local_FromUtf8(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp = c;
    size_t extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (size_t k = 0; k < extra && i < text.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    kern_AppendUtf16(&out, cp);
  }
  return out;
}

char local_Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool local_SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (local_Lower(a[i]) != local_Lower(b[i])) return false;
  return true;
}

// ---- paths --------------------------------------------------------------

bool local_HasFolder(const WCHAR* name) {
  for (const WCHAR* p = name; *p; ++p)
    if (*p == u'\\' || *p == u'/' || *p == u':') return true;
  return false;
}

// The real loader appends ".dll" to a file name without an extension; a
// trailing dot means "no extension" and is dropped.
std::u16string local_WithExtension(const WCHAR* name) {
  std::u16string text(name);
  size_t slash = text.find_last_of(u"\\/");
  size_t start = slash == std::u16string::npos ? 0 : slash + 1;
  if (!text.empty() && text.back() == u'.') {
    text.pop_back();
  } else if (text.find(u'.', start) == std::u16string::npos) {
    text += u".dll";
  }
  return text;
}

bool local_IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string local_Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return path;
  return buffer;
}

std::string local_Dirname(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string local_Basename(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A system path as a host path; empty when it has none.
std::string local_HostPath(const std::u16string& path) {
  std::vector<char> out(PATH_MAX * 4);
  if (!plat_ToHostPath(path.c_str(), out.data(), static_cast<DWORD>(out.size()))) return {};
  return out.data();
}

// A host path as a system path (c:\... under the machine root, z:\... elsewhere).
std::u16string local_SystemPath(const std::string& hostPath) {
  std::vector<WCHAR> out(PATH_MAX * 2);
  if (!plat_FromHostPath(hostPath.c_str(), out.data(), static_cast<DWORD>(out.size()))) return {};
  return std::u16string(out.data());
}

// The file in folder whose name matches name ignoring case; empty when none.
std::string local_FindInFolder(const std::string& folder, const std::string& name) {
  std::string exact = folder + "/" + name;
  if (local_IsFile(exact)) return exact;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (local_SameName(entry->d_name, name) && local_IsFile(folder + "/" + entry->d_name)) {
      found = folder + "/" + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// host with each component that does not exist as written replaced by an
// entry of its folder that matches it ignoring case.
// *regular (when given): whether the path, found whole as spelled, is a
// regular file; left alone otherwise.
std::string local_MatchCase(const std::string& host, bool* regular = nullptr) {
  if (host.empty() || host[0] != '/') return host;
  // Every part there as spelled: nothing to match.
  struct stat whole;
  if (stat(host.c_str(), &whole) == 0) {
    if (regular) *regular = S_ISREG(whole.st_mode);
    return host;
  }
  std::string out;
  size_t at = 1;
  while (at <= host.size()) {
    size_t next = host.find('/', at);
    if (next == std::string::npos) next = host.size();
    std::string part = host.substr(at, next - at);
    at = next + 1;
    if (part.empty()) continue;
    std::string candidate = out + "/" + part;
    struct stat st;
    if (stat(candidate.c_str(), &st) != 0) {
      if (DIR* dir = opendir(out.empty() ? "/" : out.c_str())) {
        while (dirent* entry = readdir(dir)) {
          if (local_SameName(entry->d_name, part)) {
            candidate = out + "/" + entry->d_name;
            break;
          }
        }
        closedir(dir);
      }
    }
    out = candidate;
  }
  return out.empty() ? "/" : out;
}

std::string local_ProgramPath() { return local_Canonical("/proc/self/exe"); }

// The host path of the object that holds address; empty when none does.
std::string local_ObjectPathOf(const void* address, const link_map** mapOut) {
  Dl_info info;
  link_map* map = nullptr;
  if (address == nullptr ||
      dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
    return {};
  if (mapOut) *mapOut = map;
  if (map->l_name == nullptr || map->l_name[0] == 0) return local_ProgramPath();
  return local_Canonical(map->l_name);
}

// Resolves a module name to a host file; empty when there is none.
std::string local_Resolve(const WCHAR* name, const void* caller) {
  std::u16string withExt = local_WithExtension(name);
  if (local_HasFolder(name)) {
    // A path found whole as spelled was just looked at.
    bool regular = false;
    std::string host = local_MatchCase(local_HostPath(withExt), &regular);
    return regular || local_IsFile(host) ? host : std::string();
  }
  std::string file = local_ToUtf8(withExt.c_str());
  std::string callerPath = local_ObjectPathOf(caller, nullptr);
  if (!callerPath.empty()) {
    std::string found = local_FindInFolder(local_Dirname(callerPath), file);
    if (!found.empty()) return found;
  }
  std::string system = local_MatchCase(local_HostPath(u"c:\\windows\\system32"));
  if (!system.empty()) return local_FindInFolder(system, file);
  return {};
}

// ---- records ------------------------------------------------------------

LdrModule* local_ByHandle(HMODULE handle) {
  void* object = plat_HandleGet(reinterpret_cast<HANDLE>(handle), PLAT_HK_MODULE);
  return static_cast<LdrModule*>(object);
}

LdrModule* local_ByPath(const std::string& path) {
  for (LdrModule* m : local_Modules())
    if (m->hostPath == path) return m;
  return nullptr;
}

LdrModule* local_ByMap(const link_map* map) {
  for (LdrModule* m : local_Modules())
    if (m->map != nullptr && m->map == map) return m;
  return nullptr;
}

bool local_Register(LdrModule* m) {
  m->handle = reinterpret_cast<HMODULE>(plat_HandleAlloc(PLAT_HK_MODULE, m, nullptr));
  if (m->handle == nullptr) return false;
  local_Modules().push_back(m);
  return true;
}

void local_Unregister(LdrModule* m) {
  auto& modules = local_Modules();
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    if (*it == m) {
      modules.erase(it);
      break;
    }
  }
  plat_HandleFree(reinterpret_cast<HANDLE>(m->handle), PLAT_HK_MODULE);
}

// An export of the object itself; the dynamic linker would also answer
// symbols of the libraries it links, which the real loader never does.
void* local_OwnSymbol(const LdrModule* m, const char* name) {
  if (m->dl == nullptr || name == nullptr) return nullptr;
  dlerror();
  void* symbol = dlsym(m->dl, name);
  if (symbol == nullptr) return nullptr;
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(symbol, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map != m->map)
    return nullptr;
  return symbol;
}

BOOL local_CallEntry(LdrModule* m, DWORD reason) {
  void* entry = local_OwnSymbol(m, "DllMain");
  if (entry == nullptr) return TRUE;
  PDLLMAIN dllMain = reinterpret_cast<PDLLMAIN>(entry);
  return dllMain(reinterpret_cast<HINSTANCE>(m->handle), reason, nullptr);
}

// A pinned record for an object already in the process (map of the object).
LdrModule* local_Pinned(const link_map* map, const std::string& path, bool program) {
  if (LdrModule* known = local_ByMap(map)) return known;
  void* dl = program ? dlopen(nullptr, RTLD_NOW) : dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
  if (dl == nullptr) return nullptr;
  LdrModule* m = new LdrModule();
  m->hostPath = path;
  m->dl = dl;
  m->map = map;
  m->pinned = true;
  m->attached = false;
  if (!local_Register(m)) {
    dlclose(dl);
    delete m;
    return nullptr;
  }
  return m;
}

LdrModule* local_ProgramModule() {
  void* self = dlopen(nullptr, RTLD_NOW);
  if (self == nullptr) return nullptr;
  link_map* map = nullptr;
  dlinfo(self, RTLD_DI_LINKMAP, &map);
  dlclose(self);
  if (map == nullptr) return nullptr;
  return local_Pinned(map, local_ProgramPath(), true);
}

// The record of a handle, null meaning the program.
LdrModule* local_Module(HMODULE handle) {
  if (handle == nullptr) return local_ProgramModule();
  return local_ByHandle(handle);
}

// The whole file, in blocks (a resource container runs to megabytes).
bool local_ReadFile(const std::string& path, std::vector<std::byte>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->clear();
  constexpr size_t kBlock = size_t{1} << 16;
  size_t done = 0;
  for (;;) {
    out->resize(done + kBlock);
    in.read(reinterpret_cast<char*>(out->data() + done), static_cast<std::streamsize>(kBlock));
    const std::streamsize got = in.gcount();
    done += got > 0 ? static_cast<size_t>(got) : 0;
    if (!in) break;
  }
  out->resize(done);
  return !in.bad();
}

// The first four bytes of a file (fewer for a shorter one).
std::string local_Magic(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  return std::string(head, static_cast<size_t>(in.gcount() > 0 ? in.gcount() : 0));
}

// Data modules' files kept per path while the file's stamp stays the same:
// a sheet loads the same resource container (megabytes) again and again.
storefile::StampedCache<LdrDataFile>& local_DataFiles() {
  static auto* cache = new storefile::StampedCache<LdrDataFile>;
  return *cache;
}

std::shared_ptr<const LdrDataFile> local_ReadDataFile(const std::string& path) {
  return local_DataFiles().Get(path, [](const std::string& file, storefile::Stamp* stamp) {
    auto data = std::make_shared<LdrDataFile>();
    data->read = storefile::ReadRegularStamped(file, &data->bytes, size_t{1} << 31, stamp);
    // What is no regular file is read as a stream, and never kept.
    if (!data->read) {
      *stamp = storefile::Stamp{};
      data->read = local_ReadFile(file, &data->bytes);
    }
    if (data->read) data->sound = rsb_Parse(std::span<const std::byte>(data->bytes), &data->resources);
    return std::shared_ptr<const LdrDataFile>(std::move(data));
  });
}

HMODULE local_LoadData(const std::string& path, std::shared_ptr<const LdrDataFile> kept = nullptr) {
  LdrModule* m = new LdrModule();
  m->hostPath = path;
  m->data = kept ? std::move(kept) : local_ReadDataFile(path);
  if (!m->data->read) {
    delete m;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  m->resourcesRead = true;
  m->resourcesSound = m->data->sound;
  if (m->resourcesSound) m->resources = m->data->resources;
  if (!m->resourcesSound) {
    delete m;
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  m->refs = 1;
  if (!local_Register(m)) {
    delete m;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return m->handle;
}

HMODULE local_Load(const WCHAR* name, DWORD flags, const void* caller) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string found = local_Resolve(name, caller);
  if (found.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string path = local_Canonical(found);
  const bool runCode =
      (flags & (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) == 0;

  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  if (LdrModule* known = local_ByPath(path)) {
    ++known->refs;
    if (runCode && known->dl != nullptr && !known->attached && !known->pinned) {
      known->attached = true;
      if (!local_CallEntry(known, DLL_PROCESS_ATTACH)) {
        known->attached = false;
        --known->refs;
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
      }
    }
    return known->handle;
  }
  // A container kept from an earlier load and unchanged since needs no
  // look at its first bytes.
  if (std::shared_ptr<const LdrDataFile> kept = local_DataFiles().Kept(path)) return local_LoadData(path, kept);
  const std::string magic = local_Magic(path);
  if (magic == "PRSB") return local_LoadData(path);
  if (magic != "\x7f" "ELF") {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) {
    // A library whose own dependencies are missing, as the real loader says.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  link_map* map = nullptr;
  dlinfo(dl, RTLD_DI_LINKMAP, &map);
  if (LdrModule* same = local_ByMap(map)) {
    // The same object under another path (a module that was in the process).
    dlclose(dl);
    ++same->refs;
    return same->handle;
  }
  local_ForgetUnloaded(path);
  LdrModule* m = new LdrModule();
  m->hostPath = path;
  m->dl = dl;
  m->map = map;
  m->refs = 1;
  if (!local_Register(m)) {
    dlclose(dl);
    delete m;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (runCode) {
    m->attached = true;
    if (!local_CallEntry(m, DLL_PROCESS_ATTACH)) {
      // As the real loader does, a refused attach is followed by a detach.
      local_CallEntry(m, DLL_PROCESS_DETACH);
      local_Unregister(m);
      dlclose(dl);
      if (!local_WasUnloaded(path)) local_Unloaded().push_back(path);
      delete m;
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return m->handle;
}

// The pseudo-module of the system library, made on first use.
LdrModule* local_KernelModule() {
  static LdrModule* kernel = nullptr;
  if (kernel != nullptr) return kernel;
  LdrModule* m = new LdrModule();
  m->pinned = true;
  m->kernel = true;
  if (!local_Register(m)) {
    delete m;
    return nullptr;
  }
  kernel = m;
  return kernel;
}

// The three loader calls a module may find through the system library.
FARPROC local_KernelExport(const char* name) {
  struct KernelExport {
    const char* name;
    FARPROC proc;
  };
  static const KernelExport exports[] = {
      {"LoadLibraryExA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&LoadLibraryExA))},
      {"FreeLibrary", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FreeLibrary))},
      {"GetProcAddress", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetProcAddress))},
  };
  if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
  for (const KernelExport& e : exports)
    if (std::strcmp(e.name, name) == 0) return e.proc;
  return nullptr;
}

// Finds a module already in the process by file name or path.
LdrModule* local_FindLoaded(const WCHAR* name) {
  std::u16string withExt = local_WithExtension(name);
  if (!local_HasFolder(name) && local_SameName(local_ToUtf8(withExt.c_str()), "kernel32.dll"))
    return local_KernelModule();
  if (local_HasFolder(name)) {
    std::string host = local_MatchCase(local_HostPath(withExt));
    if (host.empty()) return nullptr;
    std::string path = local_Canonical(host);
    for (LdrModule* m : local_Modules())
      if (m->hostPath == path) return m;
    return nullptr;
  }
  std::string file = local_ToUtf8(withExt.c_str());
  for (LdrModule* m : local_Modules())
    if (local_SameName(local_Basename(m->hostPath), file)) return m;
  if (local_SameName(local_Basename(local_ProgramPath()), file)) return local_ProgramModule();
  // A library linked at start (or loaded by other means): the dynamic linker's list.
  void* self = dlopen(nullptr, RTLD_NOW);
  if (self == nullptr) return nullptr;
  link_map* first = nullptr;
  dlinfo(self, RTLD_DI_LINKMAP, &first);
  dlclose(self);
  for (const link_map* it = first; it != nullptr; it = it->l_next) {
    if (!it->l_name || !it->l_name[0] || !local_SameName(local_Basename(it->l_name), file)) continue;
    const std::string path = local_Canonical(it->l_name);
    if (!local_WasUnloaded(path)) return local_Pinned(it, path, false);
  }
  return nullptr;
}

}  // namespace

const RsbImage* ldr_ModuleResources(HMODULE module, DWORD* error) {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  LdrModule* m = local_Module(module);
  if (m == nullptr) {
    *error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (!m->resourcesRead) {
    m->resourcesRead = true;
    const void* symbol = local_OwnSymbol(m, DRV_RESOURCE_IMAGE_SYMBOL);
    if (symbol != nullptr) {
      const DrvResourceImage* image = static_cast<const DrvResourceImage*>(symbol);
      if (image->data != nullptr) {
        std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(image->data), image->size);
        m->resourcesSound = rsb_Parse(bytes, &m->resources);
      }
    }
  }
  if (!m->resourcesSound) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return nullptr;
  }
  return &m->resources;
}

PLATAPI HMODULE plat_LoadLibraryFrom(LPCWSTR fileName, HANDLE file, DWORD flags, const void* callerModule) {
  if (file != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return local_Load(fileName, flags, callerModule);
}

PLATAPI HMODULE plat_LoadLibraryFromA(LPCSTR fileName, const void* callerModule) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string wide = local_FromUtf8(fileName);
  return local_Load(wide.c_str(), 0, callerModule);
}

PLATAPI HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags) {
  if (fileName == nullptr || file != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string wide = kern_AnsiToUtf16(fileName);
  return local_Load(wide.c_str(), flags, __builtin_return_address(0));
}

PLATAPI BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  LdrModule* m = local_ByHandle(module);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (m->refs > 0) --m->refs;
  if (m->pinned || m->refs > 0) return TRUE;
  if (m->attached) local_CallEntry(m, DLL_PROCESS_DETACH);
  local_Unregister(m);
  if (m->dl != nullptr) {
    dlclose(m->dl);
    if (!local_WasUnloaded(m->hostPath)) local_Unloaded().push_back(m->hostPath);
  }
  delete m;
  return TRUE;
}

PLATAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  LdrModule* m = local_Module(module);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (name == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (m->kernel) {
    FARPROC proc = local_KernelExport(name);
    if (proc == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
  }
  const char* exportName = name;
  if (IS_INTRESOURCE(name)) {
    const WORD ordinal = LOWORD(name);
    exportName = nullptr;
    const void* table = local_OwnSymbol(m, DRV_ORDINAL_EXPORTS_SYMBOL);
    if (table != nullptr && ordinal != 0) {
      for (const DrvOrdinalExport* row = static_cast<const DrvOrdinalExport*>(table); row->ordinal != 0; ++row) {
        if (row->ordinal == ordinal) {
          exportName = row->name;
          break;
        }
      }
    }
  }
  void* symbol = local_OwnSymbol(m, exportName);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

PLATAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::u16string path;
  {
    std::lock_guard<std::recursive_mutex> guard(local_Lock());
    LdrModule* m = local_Module(module);
    if (m == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = local_SystemPath(m->hostPath);
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    // The real system copies what fits, terminates it and answers the size.
    std::memcpy(fileName, path.data(), (size - 1) * sizeof(WCHAR));
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.data(), path.size() * sizeof(WCHAR));
  fileName[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

PLATAPI DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::vector<WCHAR> wide(size + 1u, 0);
  DWORD result = GetModuleFileNameW(module, wide.data(), size);
  if (result == 0) return 0;
  DWORD error = GetLastError();
  for (DWORD i = 0; i < size; ++i) {
    WCHAR c = wide[i];
    fileName[i] = c < 0x80 ? static_cast<char>(c) : '?';
    if (c == 0) break;
  }
  SetLastError(error);
  return result;
}

PLATAPI HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  LdrModule* m = moduleName == nullptr ? local_ProgramModule() : local_FindLoaded(moduleName);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return m->handle;
}

PLATAPI HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return GetModuleHandleW(nullptr);
  std::u16string wide = kern_AnsiToUtf16(moduleName);
  return GetModuleHandleW(wide.c_str());
}

PLATAPI BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  LdrModule* m = nullptr;
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    const link_map* map = nullptr;
    std::string path = local_ObjectPathOf(moduleName, &map);
    if (!path.empty() && map != nullptr && (m = local_ByMap(map)) == nullptr && !local_WasUnloaded(path)) {
      m = local_Pinned(map, path, map->l_name == nullptr || map->l_name[0] == 0);
    }
  } else {
    m = moduleName == nullptr ? local_ProgramModule() : local_FindLoaded(moduleName);
  }
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) {
    m->pinned = true;
  } else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !m->pinned) {
    ++m->refs;
  }
  *module = m->handle;
  return TRUE;
}

PLATAPI BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

PLATAPI DWORD plat_LoaderModuleCount(void) {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  DWORD count = 0;
  for (const LdrModule* m : local_Modules())
    if (!m->pinned && m->refs > 0) ++count;
  return count;
}

PLATAPI DWORD plat_LoaderModuleRefs(HMODULE module) {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  const LdrModule* m = local_ByHandle(module);
  if (m == nullptr || m->pinned || m->refs < 0) return 0;
  return static_cast<DWORD>(m->refs);
}
