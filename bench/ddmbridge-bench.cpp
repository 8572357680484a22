// The driver-data library's list of supported settings on the sample
// printer: DdmDLL_GetSupportIDList probes every DMAID (1 to 0xFFFF) for its
// size query and again for the list. The floor is the same probes made
// straight into the field map with the session's record; the list reports
// its ratio to it.
//
// The session rows (built with libcups) time a whole session in interleaved
// rounds: open, the list, a read of every listed setting and the close,
// against libcups opening the PPD of the same sample, marking its defaults
// and asking every option for its marked choice. The first row is a user
// who has no per-user key yet: the open tries that key ten times, 10 ms
// apart, before it goes on without it. The second row is the same user
// after the first save of their own settings (a current-user session saved
// for the user), which makes the key: the state of every later session.
// The open with its close and the reads of every listed setting are timed
// alone too, so the session's time splits into its parts.
//
// The machine is made by the print host's install step under $TMPDIR, the
// sample printer seeded as the user-interface module leaves it, with the
// user-interface module double as its configuration module.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "ddm-seed.h"
#include "ddmbridge/ddmbridge.h"

#ifdef DRV_BENCH_SAMPLE_PPD
#include <cups/ppd.h>

#include "bench-report.h"
#include "bench-rounds.h"
#endif

namespace fs = std::filesystem;

namespace {

struct BenchLibrary {
  bool ready = false;
  std::string error;
  PFN_DdmDLL_GetSupportIDList getSupportIDList = nullptr;
  PFN_DdmDLL_Initialize initialize = nullptr;
  PFN_DdmDLL_InitializeEx initializeEx = nullptr;
  PFN_DdmDLL_Handle saveDataForUser = nullptr;
  PFN_DdmDLL_Handle termination = nullptr;
  PFN_DdmDLL_GetValue getValue = nullptr;
  PFN_DdmDLL_GetStringData getStringData = nullptr;
  PFN_DdmDLL_GetLogFontData getLogFontData = nullptr;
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
  b.initialize = initialize;
  b.initializeEx = reinterpret_cast<PFN_DdmDLL_InitializeEx>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_InitializeEx")));
  b.saveDataForUser = reinterpret_cast<PFN_DdmDLL_Handle>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_SaveDataForUser")));
  b.termination = reinterpret_cast<PFN_DdmDLL_Handle>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_Termination")));
  b.getValue = reinterpret_cast<PFN_DdmDLL_GetValue>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_GetValue")));
  b.getStringData = reinterpret_cast<PFN_DdmDLL_GetStringData>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_GetStringData")));
  b.getLogFontData = reinterpret_cast<PFN_DdmDLL_GetLogFontData>(
      reinterpret_cast<void*>(GetProcAddress(library, "DdmDLL_GetLogFontData")));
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

#ifdef DRV_BENCH_SAMPLE_PPD
constexpr WORD kFirstPasswordId = 0x9001, kLastPasswordId = 0x9008;

// Reads every listed setting as the kind it answers to. False when a read
// fails.
bool local_ReadAll(BenchLibrary& b, DDMHANDLE session, const std::vector<WORD>& ids, WORD count,
                   std::vector<CHAR>& text) {
  for (WORD i = 0; i < count; ++i) {
    DWORD value = 0;
    if (b.getValue(session, ids[i], &value) == DDM_OK) continue;
    DWORD bytes = 0;
    if (b.getStringData(session, ids[i], nullptr, &bytes) == DDM_ERR_MORE_DATA) {
      if (bytes > text.size()) text.resize(bytes);
      // The password settings answer the size query but never give their text.
      const INT read = b.getStringData(session, ids[i], text.data(), &bytes);
      if (read != DDM_OK && !(ids[i] >= kFirstPasswordId && ids[i] <= kLastPasswordId && read == DDM_ERR_FAILED))
        return false;
      continue;
    }
    LOGFONTA font{};
    bytes = sizeof font;
    b.getLogFontData(session, ids[i], &font, &bytes);
  }
  return true;
}

// One whole session: open, list, read every listed setting as the kind it
// answers to, close. False when a call fails or nothing is listed.
bool local_Session(BenchLibrary& b, std::vector<WORD>& ids, std::vector<CHAR>& text) {
  if (!b.termination || !b.getValue || !b.getStringData || !b.getLogFontData) return false;
  DDMHANDLE session = b.initialize("Orim Office");
  if (!session) return false;
  DWORD size = 0;
  WORD count = 0;
  const bool ok = b.getSupportIDList(session, DDM_KIND_SETTINGS, &size, &count, nullptr) == DDM_ERR_MORE_DATA &&
                  size <= ids.size() * sizeof(WORD) &&
                  b.getSupportIDList(session, DDM_KIND_SETTINGS, &size, &count, ids.data()) == DDM_OK &&
                  count > 0 && local_ReadAll(b, session, ids, count, text);
  return b.termination(session) == DDM_OK && ok;
}

bool local_FirstUserSave(BenchLibrary& b);

// The pieces of a session with the user's key, each alone: the open and
// close, and the reads of every listed setting in one open session.
void BM_OpenClose(benchmark::State& state) {
  BenchLibrary& b = local_Library();
  if (!b.ready || !local_FirstUserSave(b)) {
    state.SkipWithError(b.ready ? "the first user save failed" : b.error.c_str());
    return;
  }
  for (auto _ : state) {
    DDMHANDLE session = b.initialize("Orim Office");
    if (!session || b.termination(session) != DDM_OK) {
      state.SkipWithError("the open failed");
      return;
    }
  }
}

void BM_ReadEverySetting(benchmark::State& state) {
  BenchLibrary& b = local_Library();
  std::vector<WORD> ids(0x10000);
  std::vector<CHAR> text(4096);
  DWORD size = static_cast<DWORD>(ids.size() * sizeof(WORD));
  WORD count = 0;
  if (!b.ready || b.getSupportIDList(b.session, DDM_KIND_SETTINGS, &size, &count, ids.data()) != DDM_OK) {
    state.SkipWithError(b.ready ? "the list failed" : b.error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!local_ReadAll(b, b.session, ids, count, text)) {
      state.SkipWithError("a read failed");
      return;
    }
  }
  state.counters["settings"] = count;
}

// libcups's side: the PPD opened, its defaults marked, every option's
// marked choice looked up, closed.
bool local_PeerSession() {
  ppd_file_t* ppd = ppdOpenFile(DRV_BENCH_SAMPLE_PPD);
  if (!ppd) return false;
  ppdMarkDefaults(ppd);
  int marked = 0;
  for (ppd_option_t* option = ppdFirstOption(ppd); option; option = ppdNextOption(ppd))
    marked += ppdFindMarkedChoice(ppd, option->keyword) ? 1 : 0;
  benchmark::DoNotOptimize(marked);
  ppdClose(ppd);
  return marked > 0;
}

// The user's first save of their own settings, as a program does it: a
// current-user session saved for the user. It makes the per-user key.
bool local_FirstUserSave(BenchLibrary& b) {
  if (!b.ready || !b.initializeEx || !b.saveDataForUser) return false;
  DDMHANDLE session = b.initializeEx("Orim Office", DDM_MODE_CURRENT_USER);
  if (!session) return false;
  const bool saved = b.saveDataForUser(session) == DDM_OK;
  return b.termination(session) == DDM_OK && saved;
}

void local_RegisterSession() {
  auto ids = std::make_shared<std::vector<WORD>>(0x10000);
  auto text = std::make_shared<std::vector<CHAR>>(4096);
  bench_RegisterPair(
      "session, no user key", [] { return local_Library().ready; },
      [ids, text] { return local_Session(local_Library(), *ids, *text); }, local_PeerSession, nullptr);
  bench_RegisterPair(
      "session vs libcups", [] { return local_FirstUserSave(local_Library()); },
      [ids, text] { return local_Session(local_Library(), *ids, *text); }, local_PeerSession, nullptr);
  // After the rows above: the first of these makes the user's key.
  benchmark::RegisterBenchmark("BM_OpenClose", BM_OpenClose)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ReadEverySetting", BM_ReadEverySetting)->Unit(benchmark::kMicrosecond);
}
#endif

}  // namespace

BENCHMARK(BM_FieldMapProbes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSupportIDList)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
#ifdef DRV_BENCH_SAMPLE_PPD
  bench_PinToOneCpu();
  local_RegisterSession();
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef DRV_BENCH_SAMPLE_PPD
  bench_PrintPairs();
  return bench_PairFailures() != 0 ? 1 : 0;
#else
  return 0;
#endif
}
