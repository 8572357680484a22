// The driver-data library's list of supported settings on the sample
// printer: DdmDLL_GetSupportIDList probes every DMAID (1 to 0xFFFF) for its
// size query and again for the list. The floor is the same probes made
// straight into the field map with the session's record; the list reports
// its ratio to it.
//
// The machine is made by the print host's install step under $TMPDIR, the
// sample printer seeded as the user-interface module leaves it, with the
// user-interface module double as its configuration module.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "ddm-seed.h"
#include "ddmbridge/ddmbridge.h"

namespace fs = std::filesystem;

namespace {

struct BenchLibrary {
  bool ready = false;
  std::string error;
  PFN_DdmDLL_GetSupportIDList getSupportIDList = nullptr;
  DDMHANDLE session = nullptr;
  DdmAccessRecord record{};  // the session's image: the field map's entry points
};

std::string g_root;
double g_floorSeconds = 0;

void local_RemoveRoot() {
  std::error_code ec;
  if (!g_root.empty()) fs::remove_all(g_root, ec);
}

BenchLibrary local_Make() {
  BenchLibrary b;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
  g_root = (fs::temp_directory_path() / ("ddmbridge-bench-" + std::to_string(GetCurrentProcessId()))).string();
  fs::remove_all(g_root, ec);
  std::atexit(local_RemoveRoot);
  const std::string install = (program / "prnhost").string() + " install --root " + g_root + " > /dev/null";
  if (std::system(install.c_str()) != 0 || !plat_SetMachineRoot(g_root.c_str())) {
    b.error = "prnhost install failed";
    return b;
  }
  fs::copy_file(program / "fakes" / "uimodule.dll", fs::path(g_root) / "c" / "drv" / "uimodule.dll", ec);
  if (ec || !plat_SpoolerSetConfigFile(u"Orim Office", u"c:\\drv\\uimodule.dll")) {
    b.error = "no user-interface module double";
    return b;
  }
  HMODULE driverModule = LoadLibraryW(u"c:\\drv\\uimodule.dll");
  mod_InitPaths(driverModule, nullptr);
  WORD version = 0;
  if (!fmap_Load(driverModule) || !ddmtest_SeedPrinter(u"Orim Office", 10, &version).empty()) {
    b.error = "the sample printer cannot be seeded";
    return b;
  }
  HMODULE library = LoadLibraryW(u"c:\\drv\\ddmbridge.dll");
  auto initialize = reinterpret_cast<PFN_DdmDLL_Initialize>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_Initialize")));
  auto extract = reinterpret_cast<PFN_DdmDLL_GetBlock>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_ExtractData")));
  b.getSupportIDList = reinterpret_cast<PFN_DdmDLL_GetSupportIDList>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_GetSupportIDList")));
  b.session = initialize && extract && b.getSupportIDList ? initialize("Orim Office") : nullptr;
  DWORD size = sizeof b.record;
  if (!b.session || extract(b.session, &size, &b.record) != DDM_OK) {
    b.error = "no session of the sample printer";
    return b;
  }
  b.ready = true;
  return b;
}

BenchLibrary& local_Library() {
  static BenchLibrary b = local_Make();
  return b;
}

// The probes of one DMAID, straight into the field map.
bool local_Probe(DdmAccessRecord* r, WORD id) {
  LONG value = 0;
  if (fieldmap_ProcAs<PFN_DMA_GetValue>(r->getValue)(r, id, &value) == DDM_OK) return true;
  DWORD size = 0;
  if (fieldmap_ProcAs<PFN_DMA_GetStringData>(r->getStringData)(r, id, nullptr, &size) == DDM_ERR_MORE_DATA)
    return true;
  size = 0;
  return fieldmap_ProcAs<PFN_DMA_GetLogFontData>(r->getLogFontData)(r, id, nullptr, &size) == DDM_ERR_MORE_DATA;
}

void BM_FieldMapProbes(benchmark::State& state) {
  BenchLibrary& b = local_Library();
  if (!b.ready) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DWORD count = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (DWORD id = 1; id <= 0xFFFF; ++id) count += local_Probe(&b.record, static_cast<WORD>(id)) ? 1 : 0;
    benchmark::DoNotOptimize(count);
  }
  g_floorSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                   static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * 0xFFFF);
}

void BM_GetSupportIDList(benchmark::State& state) {
  BenchLibrary& b = local_Library();
  if (!b.ready) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  std::vector<WORD> ids(0x10000);
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DWORD size = 0;
    WORD count = 0;
    if (b.getSupportIDList(b.session, DDM_KIND_SETTINGS, &size, &count, nullptr) != DDM_ERR_MORE_DATA ||
        b.getSupportIDList(b.session, DDM_KIND_SETTINGS, &size, &count, ids.data()) != DDM_OK) {
      state.SkipWithError("the list failed");
      return;
    }
    benchmark::DoNotOptimize(ids.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                         static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * 0xFFFF);
  if (g_floorSeconds > 0) state.counters["ratio_to_field_map"] = seconds / g_floorSeconds;
}

}  // namespace

BENCHMARK(BM_FieldMapProbes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSupportIDList)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
