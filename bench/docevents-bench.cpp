// Pages per second of a 500-page document printed through a printer device
// context of the installed driver: with the user-interface module's
// document events ("events": uicore is the printer's configuration module)
// against the graphics module alone ("direct": a printer whose
// configuration module is the graphics module, which has no document
// events). Each page is empty, so the time is the job's own per-page cost.
// The machine is made by the print host's install step in a root of the
// program's own; the back-end stand-in runs quietly. Counter "vs_direct":
// the time of a document with events over one without.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kPages = 500;
constexpr const char16_t* kEvents = u"Orim Office";
constexpr const char16_t* kDirect = u"Orim Direct";

std::string g_root;
double g_directSeconds = 0;

std::string local_ProgramFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
  return p.substr(0, p.rfind('/'));
}

void local_RemoveRoot() {
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

bool local_Machine() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  const char* tmp = getenv("TMPDIR");
  g_root = std::string(tmp && *tmp ? tmp : "/tmp") + "/docevents-bench-" + std::to_string(GetCurrentProcessId());
  const std::string install = local_ProgramFolder() + "/prnhost install --root " + g_root + " > /dev/null";
  if (std::system(install.c_str()) != 0 || !plat_SetMachineRoot(g_root.c_str())) return false;
  atexit(local_RemoveRoot);
  std::filesystem::create_directories(g_root + "/log");
  if (FILE* ctl = std::fopen((g_root + "/log/bandcodec.ctl").c_str(), "wb")) {
    std::fputs("quiet\n", ctl);
    std::fclose(ctl);
  }
  plat_SetProcessRecordOnly(TRUE);
  if (!plat_SpoolerAddPrinter(kDirect, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", u"c:\\drv\\ORIMC5.DDD"))
    return false;
  ready = 1;
  return true;
}

// One document of kPages empty pages; false when a call fails.
bool local_Document(const char16_t* printer) {
  HDC dc = CreateDCW(nullptr, printer, nullptr, nullptr);
  if (!dc) return false;
  DOCINFOW doc{sizeof(DOCINFOW), u"Bench", nullptr, nullptr, 0};
  bool ok = StartDocW(dc, &doc) > 0;
  for (int i = 0; ok && i < kPages; ++i) ok = StartPage(dc) == 1 && EndPage(dc) == 1;
  ok = EndDoc(dc) == 1 && ok;
  return DeleteDC(dc) && ok;
}

void local_Run(benchmark::State& state, const char16_t* printer, bool direct) {
  if (!local_Machine()) {
    state.SkipWithError("the machine cannot be installed");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!local_Document(printer)) {
      state.SkipWithError("a call of the document failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perDocument = seconds / static_cast<double>(state.iterations());
  if (direct) g_directSeconds = perDocument;
  state.counters["pages_per_second"] = benchmark::Counter(kPages / perDocument);
  if (!direct && g_directSeconds > 0) state.counters["vs_direct"] = perDocument / g_directSeconds;
}

void BM_Direct(benchmark::State& state) { local_Run(state, kDirect, true); }
void BM_Events(benchmark::State& state) { local_Run(state, kEvents, false); }

BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Events)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
