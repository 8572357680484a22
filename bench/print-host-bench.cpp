// Pages per second of the print host playing the sample script
// (tools/prnhost/scripts/sample.txt, the graphics module alone, the back-end
// stand-in quiet) with its two pages repeated to 200, as a user runs it: one
// `prnhost print` process a document. Two rows, in interleaved rounds on one
// CPU:
//   Settled       a machine installed once, its files long written
//   AfterInstall  a machine installed just before the print
// and the counter after_vs_settled: the median over the rounds of each
// round's time right after an install over the settled time (goal: 1 or
// below, no slower right after an install).
//
// DRV_BENCH_CPU names the CPU (default: the one the program starts on);
// DRV_BENCH_ROUNDS the rounds (default 15).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 100;
constexpr int kPages = 2 * kRepeats;

std::string g_program;
std::string g_script;
std::string g_base;

void local_RemoveBase() {
  std::error_code ignored;
  if (!g_base.empty()) fs::remove_all(g_base, ignored);
}

void local_Pin() {
  const char* named = std::getenv("DRV_BENCH_CPU");
  const int cpu = named && *named ? std::atoi(named) : sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu < 0 ? 0 : cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Runs prnhost with args, its output thrown away; true when it exits 0.
bool local_Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = g_program + "/prnhost";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool local_Install(const std::string& root) {
  std::error_code ignored;
  fs::remove_all(root, ignored);
  if (!local_Run({"install", "--root", root})) return false;
  fs::create_directories(root + "/log", ignored);
  std::ofstream(root + "/log/bandcodec.ctl") << "quiet\n";
  return true;
}

// Seconds of one print of the sample script on root; negative on failure.
double local_Print(const std::string& root) {
  const auto start = std::chrono::steady_clock::now();
  if (!local_Run({"print", "--root", root, "--direct", g_script})) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool local_Setup() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  std::error_code ec;
  g_program = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
  g_base = (fs::temp_directory_path() / ("print-host-bench-" + std::to_string(getpid()))).string();
  std::atexit(local_RemoveBase);
  // The sample's pages (from the first startpage to enddoc) kRepeats times.
  std::ifstream in(DRV_PRINT_HOST_SCRIPT);
  std::string head, pages, tail, line;
  int part = 0;
  while (std::getline(in, line)) {
    if (part == 0 && line.rfind("startpage", 0) == 0) part = 1;
    if (part == 1 && line.rfind("enddoc", 0) == 0) part = 2;
    (part == 0 ? head : part == 1 ? pages : tail) += line + "\n";
  }
  if (pages.empty() || tail.empty()) return false;
  fs::create_directories(g_base, ec);
  g_script = g_base + "/pages.txt";
  std::ofstream out(g_script);
  out << head;
  for (int i = 0; i < kRepeats; ++i) out << pages;
  out << tail;
  out.close();
  local_Pin();
  if (!local_Install(g_base + "/settled")) return false;
  // Past the two seconds within which a written file may be read again.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ready = local_Print(g_base + "/settled") > 0 ? 1 : 0;
  return ready == 1;
}

double local_Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_PrintHost(benchmark::State& state) {
  if (!local_Setup()) {
    state.SkipWithError("the machine cannot be installed or printed on");
    return;
  }
  const char* named = std::getenv("DRV_BENCH_ROUNDS");
  const int rounds = named && *named ? std::max(1, std::atoi(named)) : 15;
  std::vector<double> settled, after, ratios;
  for (auto _ : state) {
    settled.clear();
    after.clear();
    ratios.clear();
    for (int round = 0; round < rounds; ++round) {
      // Alternate which runs first, so drift of the machine falls on both.
      double a = 0, b = 0;
      const std::string fresh = g_base + "/fresh";
      if (round % 2 == 0) {
        a = local_Print(g_base + "/settled");
        b = local_Install(fresh) ? local_Print(fresh) : -1;
      } else {
        b = local_Install(fresh) ? local_Print(fresh) : -1;
        a = local_Print(g_base + "/settled");
      }
      if (a <= 0 || b <= 0) {
        state.SkipWithError("a print failed");
        return;
      }
      settled.push_back(a);
      after.push_back(b);
      ratios.push_back(b / a);
    }
  }
  const double settledSeconds = local_Median(settled), afterSeconds = local_Median(after);
  state.counters["settled_pages_per_second"] = benchmark::Counter(kPages / settledSeconds);
  state.counters["after_install_pages_per_second"] = benchmark::Counter(kPages / afterSeconds);
  state.counters["after_vs_settled"] = benchmark::Counter(local_Median(ratios));
  std::printf("print host: settled %.0f pages/s, right after an install %.0f pages/s, median ratio %.2f\n",
              kPages / settledSeconds, kPages / afterSeconds, local_Median(ratios));
}

BENCHMARK(BM_PrintHost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
