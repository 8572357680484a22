// The printers' user-interface modules the spooler's calls go through, and
// the libraries those calls use (the common property-sheet library), kept
// loaded between calls, as the print client keeps them: loading a driver's
// module and what it loads for every call costs more than most calls do,
// and throws away what the module keeps for the process.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../core/store-files.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "spooler-internal.h"

namespace {

// One driver's kept module: the driver entry and file stamp it was loaded
// for, and the calls that run in it now.
struct KeptModule {
  bool library = false;   // a library of the spooler's own (entry: its file name)
  std::u16string driver;  // the driver's name
  std::u16string entry;   // the module's system path and the driver's version
  storefile::Stamp stamp;
  std::string host;  // the module's file on the host, as found when it was loaded
  HMODULE module = nullptr;
  uint64_t id = 0;  // what a call hands back when it ends
  DWORD users = 0;
  bool stale = false;  // freed when its last call ends
};

std::recursive_mutex& local_Lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

std::vector<KeptModule>& local_Kept() {
  static auto* kept = new std::vector<KeptModule>;
  return *kept;
}

std::u16string local_EntryOf(const std::u16string& file, DWORD version) {
  const std::string text = std::to_string(version);
  return file + u'\0' + std::u16string(text.begin(), text.end());
}

// The stamp of a module's file, and where the file is on the host.
storefile::Stamp local_StampOf(const std::u16string& file, std::string* where) {
  char host[4096];
  where->clear();
  if (!plat_ToHostPath(file.c_str(), host, sizeof host)) return storefile::Stamp{};
  *where = host;
  return storefile::StampOf(host);
}

// Frees the modules no call runs in and marks the others to go at the end
// of their last call. Called with the lock held.
void local_ForgetAllLocked() {
  auto& kept = local_Kept();
  std::vector<HMODULE> freed;
  for (auto it = kept.begin(); it != kept.end();) {
    if (it->users == 0) {
      freed.push_back(it->module);
      it = kept.erase(it);
    } else {
      it->stale = true;
      ++it;
    }
  }
  for (HMODULE module : freed) FreeLibrary(module);
}

// The id of the last use given out (lock held).
uint64_t& local_LastId() {
  static uint64_t last = 0;
  return last;
}

void local_ForgetAll() {
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  local_ForgetAllLocked();
}

// Modules still held at exit are freed then, before the platform goes.
void local_HookExit() {
  static const bool hooked = (std::atexit(local_ForgetAll), true);
  (void)hooked;
}

[[maybe_unused]] const bool g_resetHooked = (plat_AddResetHook(local_ForgetAll), true);

}  // namespace

HMODULE splint_UseDriverModule(const SplPrinterRecord& record, uint64_t* use) {
  *use = 0;
  const std::u16string& file = record.configFile.empty() ? record.driverPath : record.configFile;
  if (file.empty()) return nullptr;
  const std::u16string entry = local_EntryOf(file, record.driverVersion);
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  auto& kept = local_Kept();
  auto it = std::find_if(kept.begin(), kept.end(),
                         [&](const KeptModule& m) {
                           return !m.library && !m.stale && plat_wcsicmp(m.driver.c_str(), record.driverName.c_str()) == 0;
                         });
  // The same entry: a look at the file it was loaded from tells whether it
  // is still that file, with no search of the folders.
  if (it != kept.end() && it->entry == entry && !it->host.empty() && storefile::StampOf(it->host) == it->stamp) {
    ++it->users;
    *use = it->id;
    return it->module;
  }
  std::string host;
  const storefile::Stamp stamp = local_StampOf(file, &host);
  if (it != kept.end()) {
    if (it->stamp == stamp && it->entry == entry) {
      ++it->users;
      *use = it->id;
      return it->module;
    }
    // An upgraded or changed driver: the old module goes once no call runs
    // in it.
    if (it->users == 0) {
      HMODULE old = it->module;
      kept.erase(it);
      FreeLibrary(old);
    } else {
      it->stale = true;
    }
  }
  HMODULE module = LoadLibraryW(file.c_str());
  if (!module) return nullptr;
  local_HookExit();
  kept.push_back(KeptModule{false, record.driverName, entry, stamp, host, module, ++local_LastId(), 1, false});
  *use = local_LastId();
  return module;
}

HMODULE splint_UseLibrary(const char16_t* file, uint64_t* use) {
  *use = 0;
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  auto& kept = local_Kept();
  auto it = std::find_if(kept.begin(), kept.end(),
                         [&](const KeptModule& m) { return m.library && !m.stale && m.entry == file; });
  if (it != kept.end()) {
    ++it->users;
    *use = it->id;
    return it->module;
  }
  HMODULE module = LoadLibraryW(file);
  if (!module) return nullptr;
  local_HookExit();
  kept.push_back(KeptModule{true, std::u16string(), file, storefile::Stamp{}, std::string(), module, ++local_LastId(), 1,
                            false});
  *use = local_LastId();
  return module;
}

void splint_DoneDriverModule(uint64_t use) {
  if (use == 0) return;
  std::lock_guard<std::recursive_mutex> guard(local_Lock());
  auto& kept = local_Kept();
  auto it = std::find_if(kept.begin(), kept.end(), [&](const KeptModule& m) { return m.id == use; });
  if (it == kept.end() || it->users == 0) return;
  if (--it->users == 0 && it->stale) {
    HMODULE module = it->module;
    kept.erase(it);
    FreeLibrary(module);
  }
}

PLATAPI void plat_SpoolerFreeDriverModules(void) { local_ForgetAll(); }
