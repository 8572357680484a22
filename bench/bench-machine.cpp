/*
 * Builds, once per program, the printer set-up that settings benchmarks share. A temporary machine
 * root gets the models beside the executable, then the module paths and field map are loaded, a
 * printer is added and opened, and its session fills the default buffers. A step that stops the
 * build returns the struct with ready still false, so callers must check it first.
 */
#include "bench-machine.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"

namespace fs = std::filesystem;

namespace {

std::string g_benchRoot;

void local_RemoveRoot() {
  std::error_code ec;
  if (!g_benchRoot.empty()) fs::remove_all(g_benchRoot, ec);
}

BenchMachine local_Make(const char* rootName) {
  BenchMachine s;
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
  std::string root = (fs::temp_directory_path() / rootName).string();
  fs::remove_all(root, ec);
  if (!plat_SetMachineRoot(root.c_str())) return s;
  // Recorded only once it is the machine root; after an earlier return the exit handler has
  // nothing to remove.
  g_benchRoot = root;
  std::atexit(local_RemoveRoot);
  fs::create_directories(root + "/c/driver", ec);
  for (const auto& entry : fs::directory_iterator(program / "models", ec)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), root + "/c/driver/" + entry.path().filename().string(), ec);
  }
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  if (!fmap_Load(GetModuleHandleW(nullptr))) return s;
  s.resources = cmn_GetResourceModule();
  if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                              u"c:\\driver\\ORIMC5.DDD"))
    return s;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &s.printer, &defaults)) return s;
  s.session = ddm_OpenSession(s.printer);
  if (!s.session) return s;
  ddm_BuildDefaults(s.session, s.dm(), s.pd(), u"Orim Office");
  s.ready = true;
  return s;
}

}  // namespace

BenchMachine& bench_SampleMachine(const char* rootName) {
  // A later call with another rootName still gets this first machine.
  static BenchMachine m = local_Make(rootName);
  return m;
}
