// The document property sheet of an application, opened and cancelled
// headless on a machine made by the print host's install step (measured
// once the installed files have settled, as a person opening the sheet
// finds them: a file written in the last two seconds is read afresh at
// every session by design, which only the moments after an install see),
// against
// libcups opening the PPD of the same sample, marking its defaults and
// checking it whole (ppdConflicts). Four rows in interleaved rounds: a
// fresh user, and a user whose earlier OKs left 200, 800 and 1,000
// side-data files listed for clean-up (files of today, so each is kept for
// seven days).
#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench-report.h"
#include "bench-rounds.h"
#include "platform/platform.h"
#include "sht.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kPrinter = u"Orim Office";
constexpr const char16_t* kListKey = u"Software\\Orim\\Orim Printer Driver Data\\TempFile";
constexpr DWORD kEntryBytes = 544;
// The driver's settle time of a written file (two seconds), and a little.
constexpr int kSettleMs = 2500;

std::string g_root;
int g_listed = 0;  // the side-data entries the benchmark has added

void local_RemoveRoot() {
  std::error_code ec;
  if (!g_root.empty()) fs::remove_all(g_root, ec);
}

bool local_Machine() {
  static const bool ready = [] {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    g_root = (fs::temp_directory_path() / ("sheet-open-bench-" + std::to_string(GetCurrentProcessId()))).string();
    fs::remove_all(g_root, ec);
    std::atexit(local_RemoveRoot);
    const std::string install = (program / "prnhost").string() + " install --root " + g_root + " > /dev/null";
    if (std::system(install.c_str()) != 0 || !plat_SetMachineRoot(g_root.c_str())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    return true;
  }();
  return ready;
}

// Lists side-data files up to count, each a new file of the temporary
// folder named as an OK of the sheet names it, its owner window gone.
bool local_ListSideData(int count) {
  HKEY list = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kListKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr) !=
      ERROR_SUCCESS)
    return false;
  WCHAR folder[MAX_PATH] = {};
  bool ok = GetTempPathW(MAX_PATH, folder) != 0;
  for (; ok && g_listed < count; ++g_listed) {
    BYTE entry[kEntryBytes] = {};
    WCHAR path[MAX_PATH] = {};
    ok = GetTempFileNameW(folder, u"VTF", 0, path) != 0;
    std::memcpy(entry, path, sizeof path);
    const unsigned long long window = 0x7000 + static_cast<unsigned long long>(g_listed);
    std::memcpy(entry + 528, &window, sizeof window);
    const std::u16string name = u"RFaxInfo_" + std::u16string(std::to_string(g_listed + 1).begin(),
                                                                std::to_string(g_listed + 1).end());
    ok = ok && RegSetValueExW(list, name.c_str(), 0, REG_BINARY, entry, kEntryBytes) == ERROR_SUCCESS;
  }
  RegCloseKey(list);
  return ok;
}

bool local_OpenAndCancel() {
  ShtRequest request;
  request.host = SHT_HOST_APP;
  request.printer = kPrinter;
  request.answerOpeningMessages = true;
  std::string why;
  if (!sht_ParseScript("cancel\n", &request.steps, &why)) return false;
  ShtResult result;
  return sht_Run(request, &result) && result.opened && !result.ok;
}

bool local_PeerOpenAndCheck() {
  ppd_file_t* ppd = ppdOpenFile(DRV_BENCH_SAMPLE_PPD);
  if (!ppd) return false;
  ppdMarkDefaults(ppd);
  benchmark::DoNotOptimize(ppdConflicts(ppd));
  ppdClose(ppd);
  return true;
}

void local_Register() {
  for (int listed : {0, 200, 800, 1000}) {
    const std::string name =
        listed == 0 ? std::string("sheet open vs libcups") : "sheet open, " + std::to_string(listed) + " listed";
    bench_RegisterPair(
        name, [listed] { return local_Machine() && local_ListSideData(listed); }, local_OpenAndCancel,
        local_PeerOpenAndCheck, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_PinToOneCpu();
  local_Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench_PrintPairs();
  return bench_PairFailures() != 0 ? 1 : 0;
}
