// The settings engine side by side with the open printing stack's PPD engine
// (libcups), in one process pinned to one CPU, on models of equal size: the
// sample model against a PPD with its 41 options and 23 constraints, and the
// sample grown to 120 options / 400 constraints and 240 / 1000 against PPDs
// of the same counts. Each row runs ours, then the peer's:
//   OpenDefaults  open + defaults + close (ppdOpenFile + ppdMarkDefaults + ppdClose)
//   FullCheck     every rule over the default settings (ppdConflicts)
//   ChangeEarly   one change + check of a setting whose records sit early in
//   ChangeLate    the database, and of one whose records sit late
//                 (cupsResolveConflicts for the same option)
//   Resolve       one conflict: check, write the change, apply the record's
//                 actions, then the settings are put back (cupsResolveConflicts
//                 with the partner option marked into conflict, then put back)
// and Rules/N: one change of a setting touched by 2 rules in models of 10,
// 100 and 1,000 rules (ours only; it should stay flat).
//
// After the runs a table gives, per row, the medians over the repetitions
// and peer / ours (above 1: ours is faster). DRV_BENCH_CPU names the CPU to
// pin to (default: the one the program starts on); run with
// --benchmark_repetitions=N for medians of N runs.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench-report.h"
#include "common/cst.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// A setting the benchmark changes, and the PPD option that mirrors it.
struct Change {
  DDMID id = 0;
  WORD type = 0;
  long value = 0;
  std::string option, choice;
};

struct Model {
  std::string label;   // row suffix
  std::string ddd;     // database file name in the driver folder
  std::string ppd;     // PPD file name beside the program's bench models
  std::u16string printerName;
  HANDLE printer = nullptr;
  DdmSession* session = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(DDM_FULL_DEVMODE_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DDM_PRINTERDATA_BYTES, 0);
  ppd_file_t* peer = nullptr;
  Change early, late;
  Change conflict, partner;
  Change setup;  // written before the resolution rows, put back after them
  bool ready = false;
  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData.data()); }
};

struct Machine {
  bool ready = false;
  std::string root;
  fs::path program;
  HMODULE resources = nullptr;
  std::map<std::string, Model> models;
};

Machine g_machine;

void local_RemoveRoot() {
  std::error_code ec;
  if (!g_machine.root.empty()) fs::remove_all(g_machine.root, ec);
}

std::u16string local_Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// "early|late|conflict ..." lines of a model's info file.
void local_ReadInfo(const fs::path& path, Model* m) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    Change c;
    w >> c.id >> c.type >> c.value >> std::ws;
    if (kind == "conflict") {
      Change p;
      w >> p.id >> p.type >> p.value >> c.option >> c.choice >> p.option >> p.choice;
      m->conflict = c;
      m->partner = p;
    } else {
      w >> c.option >> c.choice;
      if (kind == "late") m->late = c;
      if (kind == "early") m->early = c;
    }
  }
}

bool local_SetNumber(Model& m, DDMID id, WORD type, long value) {
  DdmValue v{};
  v.u32 = static_cast<DWORD>(value);
  return fmap_SetValue(id, m.dm(), m.pd(), type, type == CMN_TYPE_BYTE ? 1 : (type == 2 || type == 3 ? 2 : 4), &v) ==
         0;
}

bool local_AddModel(const std::string& key, const std::string& ddd, const std::string& ppd, const char* info) {
  Model m;
  m.label = key;
  m.ddd = ddd;
  m.ppd = ppd;
  m.printerName = u"Bench " + local_Wide(key);
  std::u16string driverFile = u"c:\\driver\\" + local_Wide(ddd);
  if (!plat_SpoolerAddPrinter(m.printerName.c_str(), u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                              driverFile.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(m.printerName.c_str()), &m.printer, &defaults)) return false;
  m.session = ddm_OpenSession(m.printer);
  if (!m.session) return false;
  ddm_BuildDefaults(m.session, m.dm(), m.pd(), m.printerName.c_str());
  if (!ppd.empty()) {
    m.peer = ppdOpenFile((g_machine.program / "bench-models" / ppd).c_str());
    if (!m.peer) return false;
    ppdMarkDefaults(m.peer);
  }
  if (info) local_ReadInfo(g_machine.program / "bench-models" / info, &m);
  m.ready = true;
  g_machine.models[key] = std::move(m);
  return true;
}

bool local_Setup() {
  std::error_code ec;
  g_machine.program = fs::read_symlink("/proc/self/exe", ec).parent_path();
  g_machine.root = (fs::temp_directory_path() / ("drv-settings-vs-ppd-" + std::to_string(getpid()))).string();
  fs::remove_all(g_machine.root, ec);
  if (!plat_SetMachineRoot(g_machine.root.c_str())) return false;
  std::atexit(local_RemoveRoot);
  // The driver folder as an installation leaves it: the databases and their
  // companions, the field map, the resource module and a driver module
  // whose folder the settings engine runs from.
  const std::string driver = g_machine.root + "/c/driver/";
  fs::create_directories(driver, ec);
  for (const auto& entry : fs::directory_iterator(g_machine.program / "models", ec)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), driver + entry.path().filename().string(), ec);
  }
  for (const auto& entry : fs::directory_iterator(g_machine.program / "bench-models", ec)) {
    if (entry.path().extension() == ".DDD")
      fs::copy_file(entry.path(), driver + entry.path().filename().string(), ec);
  }
  for (const char* file : {"fieldmap64.dll", "texbank.rsb", "benchmod.dll"})
    fs::copy_file(g_machine.program / file, driver + file, ec);
  // The grown samples keep the sample's model name: they take its
  // configuration file too.
  for (const char* grown : {"G120.cfg", "G240.cfg"}) fs::copy_file(driver + "ORIMC5.cfg", driver + grown, ec);
  // An installed driver's files are not written moments before they are
  // used (the driver may read files that changed within the last seconds
  // afresh each time): the rows wait a little over two seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  HMODULE module = LoadLibraryW(u"c:\\driver\\benchmod.dll");
  if (!module) return false;
  mod_InitPaths(module, nullptr);
  if (!fmap_Load(module)) return false;
  g_machine.resources = cmn_GetResourceModule();
  if (!local_AddModel("sample", "ORIMC5.DDD", "ORIMC5.PPD", nullptr) ||
      !local_AddModel("120", "G120.DDD", "G120.PPD", "G120.info") ||
      !local_AddModel("240", "G240.DDD", "G240.PPD", "G240.info"))
    return false;
  for (const char* n : {"10", "100", "1000"}) {
    std::string f = std::string("F") + n;
    if (!local_AddModel(std::string("rules") + n, f + ".DDD", "", (f + ".info").c_str())) return false;
  }
  // The sample's own settings: duplex (records early in the file), the
  // flag setting 5001 (records late), and the grown models' early setting.
  for (auto& [key, m] : g_machine.models) {
    m.early = Change{16, CMN_TYPE_SHORT, 2, "Opt2", "C2"};
    if (key == "sample") m.late = Change{5001, CMN_TYPE_FLAGS, 1, "Opt41", "C2"};
  }
  Model& sample = g_machine.models["sample"];
  // The sample's conflict: 2-Sided off with a custom paper narrower than its
  // record allows (records c4 and c13, whose actions put back the default
  // paper); its mirror in the PPD is the pair Opt2/Opt3.
  sample.conflict = Change{16, CMN_TYPE_SHORT, 1, "Opt2", "C2"};
  sample.partner = Change{8, CMN_TYPE_SHORT, 262, "Opt3", "C3"};
  sample.setup = Change{5889, CMN_TYPE_WORD, 500, "", ""};
  g_machine.ready = true;
  return true;
}

Model* local_Model(benchmark::State& state, const std::string& key) {
  auto it = g_machine.models.find(key);
  if (!g_machine.ready || it == g_machine.models.end() || !it->second.ready) {
    state.SkipWithError("the bench machine is not ready");
    return nullptr;
  }
  return &it->second;
}

// ------------------------------------------------------------------ rows

void local_OursOpen(benchmark::State& state, std::string key) {
  Model* m = local_Model(state, key);
  if (!m) return;
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES);
  std::vector<BYTE> printerData(DDM_PRINTERDATA_BYTES);
  for (auto _ : state) {
    DdmSession* session = ddm_OpenSession(m->printer);
    BOOL ok = session && ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()),
                                           reinterpret_cast<PrinterDataBuffer*>(printerData.data()),
                                           m->printerName.c_str());
    ddm_CloseSession(session);
    if (!ok) {
      state.SkipWithError("open + defaults failed");
      return;
    }
    benchmark::DoNotOptimize(devmode.data());
  }
}

void local_PeerOpen(benchmark::State& state, std::string key) {
  Model* m = local_Model(state, key);
  if (!m) return;
  const std::string path = (g_machine.program / "bench-models" / m->ppd).string();
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (!ppd) {
      state.SkipWithError("ppdOpenFile failed");
      return;
    }
    ppdMarkDefaults(ppd);
    ppdClose(ppd);
  }
}

void local_OursFullCheck(benchmark::State& state, std::string key) {
  Model* m = local_Model(state, key);
  if (!m) return;
  BYTE* errors = ddm_AllocDefaultErrorList();
  int answer = 0;
  for (auto _ : state) {
    memset(errors, 0, DDM_ERROR_SLOTS * DDM_ERROR_SLOT_BYTES);
    WORD* conflicts = nullptr;
    DDMID last = 0;
    answer = ddm_CheckDefaults(g_machine.resources, m->printer, m->session, m->dm(), m->pd(), &conflicts, nullptr,
                               errors, &last);
    if (conflicts) GlobalFree(conflicts);
    benchmark::DoNotOptimize(answer);
  }
  GlobalFree(errors);
  state.counters["answer"] = answer;
}

void local_PeerFullCheck(benchmark::State& state, std::string key) {
  Model* m = local_Model(state, key);
  if (!m) return;
  int conflicts = 0;
  for (auto _ : state) {
    conflicts = ppdConflicts(m->peer);
    benchmark::DoNotOptimize(conflicts);
  }
  state.counters["answer"] = conflicts;
}

int local_Check(Model* m, const Change& c, ConflictResult* result) {
  cst_ResetResult(result);
  DdmValue value{};
  value.u32 = static_cast<DWORD>(c.value);
  WORD* changed = nullptr;
  int rc = cst_CheckItem(0, m->printer, m->session, m->dm(), m->pd(), nullptr, c.id, c.type, &value, result,
                         &changed, 0);
  if (changed) GlobalFree(changed);
  return rc;
}

void local_OursChange(benchmark::State& state, std::string key, bool late) {
  Model* m = local_Model(state, key);
  if (!m) return;
  const Change& c = late ? m->late : m->early;
  if (c.id == 0) {
    state.SkipWithError("the model names no such setting");
    return;
  }
  ConflictResult* result = cst_AllocResult();
  int rc = 0;
  for (auto _ : state) {
    rc = local_Check(m, c, result);
    benchmark::DoNotOptimize(rc);
  }
  state.counters["status"] = result->status;
  state.counters["records"] = result->count7 + result->count8;
  cst_FreeResult(result);
  if (rc != 0) state.SkipWithError("the check failed");
}

void local_PeerChange(benchmark::State& state, std::string key, bool late) {
  Model* m = local_Model(state, key);
  if (!m) return;
  const Change& c = late ? m->late : m->early;
  int resolved = 0;
  for (auto _ : state) {
    int n = 0;
    cups_option_t* options = nullptr;
    resolved = cupsResolveConflicts(m->peer, c.option.c_str(), c.choice.c_str(), &n, &options);
    cupsFreeOptions(n, options);
    benchmark::DoNotOptimize(resolved);
  }
  ppdMarkDefaults(m->peer);
  state.counters["resolved"] = resolved;
}

void local_OursResolve(benchmark::State& state, std::string key) {
  Model* m = local_Model(state, key);
  if (!m) return;
  const Change& c = m->conflict;
  const Change& p = m->partner;
  DdmValue before{};
  WORD beforeType = 0;
  DWORD beforeSize = 0;
  if (c.id == 0 || fmap_GetValue(c.id, m->dm(), m->pd(), &beforeType, &beforeSize, &before) != 0) {
    state.SkipWithError("the model names no conflict");
    return;
  }
  DdmValue partnerBefore{};
  WORD partnerType = 0;
  DWORD partnerSize = 0;
  fmap_GetValue(p.id, m->dm(), m->pd(), &partnerType, &partnerSize, &partnerBefore);
  DdmValue setupBefore{};
  WORD setupType = 0;
  DWORD setupSize = 0;
  if (m->setup.id) {
    fmap_GetValue(m->setup.id, m->dm(), m->pd(), &setupType, &setupSize, &setupBefore);
    local_SetNumber(*m, m->setup.id, m->setup.type, m->setup.value);
  }
  ConflictResult* result = cst_AllocResult();
  ConstraintContext context{m->session, m->dm(), m->pd()};
  int applied = 0;
  WORD records = 0;
  for (auto _ : state) {
    local_SetNumber(*m, p.id, p.type, p.value);
    local_Check(m, c, result);
    records = static_cast<WORD>(result->count7 + result->count8);
    local_SetNumber(*m, c.id, c.type, c.value);
    WORD inlineIds[CST_CHANGED_INLINE] = {};
    WORD* ids = inlineIds;
    WORD count = 0;
    applied = result->count7 ? cst_EvalRuleList(1, &context, &ids, &count, result->count7, result->list7) : 0;
    if (result->count8) applied |= cst_EvalRuleList(0, &context, &ids, &count, result->count8, result->list8);
    cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count);
    fmap_SetValue(c.id, m->dm(), m->pd(), beforeType, beforeSize, &before);
    benchmark::DoNotOptimize(applied);
  }
  fmap_SetValue(p.id, m->dm(), m->pd(), partnerType, partnerSize, &partnerBefore);
  if (m->setup.id) fmap_SetValue(m->setup.id, m->dm(), m->pd(), setupType, setupSize, &setupBefore);
  state.counters["records"] = records;
  state.counters["applied"] = applied;
  cst_FreeResult(result);
}

void local_PeerResolve(benchmark::State& state, std::string key) {
  Model* m = local_Model(state, key);
  if (!m) return;
  const Change& c = m->conflict;
  const Change& p = m->partner;
  int resolved = 0;
  for (auto _ : state) {
    ppdMarkOption(m->peer, p.option.c_str(), p.choice.c_str());
    int n = 0;
    cups_option_t* options = nullptr;
    resolved = cupsResolveConflicts(m->peer, c.option.c_str(), c.choice.c_str(), &n, &options);
    cupsFreeOptions(n, options);
    ppdMarkOption(m->peer, c.option.c_str(), "C1");
    benchmark::DoNotOptimize(resolved);
  }
  ppdMarkDefaults(m->peer);
  state.counters["resolved"] = resolved;
}

void local_Register(BenchRatioReporter* reporter) {
  for (const char* key : {"sample", "120", "240"}) {
    const std::string k = key;
    for (const char* row : {"OpenDefaults", "FullCheck", "ChangeEarly", "ChangeLate", "Resolve"}) {
      const std::string r = std::string(row) + "/" + k;
      reporter->addRatio(r + " peer/ours", "Peer/" + r, "Ours/" + r);
    }
    benchmark::RegisterBenchmark(("Ours/OpenDefaults/" + k).c_str(), local_OursOpen, k);
    benchmark::RegisterBenchmark(("Peer/OpenDefaults/" + k).c_str(), local_PeerOpen, k);
    benchmark::RegisterBenchmark(("Ours/FullCheck/" + k).c_str(), local_OursFullCheck, k);
    benchmark::RegisterBenchmark(("Peer/FullCheck/" + k).c_str(), local_PeerFullCheck, k);
    benchmark::RegisterBenchmark(("Ours/ChangeEarly/" + k).c_str(), local_OursChange, k, false);
    benchmark::RegisterBenchmark(("Peer/ChangeEarly/" + k).c_str(), local_PeerChange, k, false);
    benchmark::RegisterBenchmark(("Ours/ChangeLate/" + k).c_str(), local_OursChange, k, true);
    benchmark::RegisterBenchmark(("Peer/ChangeLate/" + k).c_str(), local_PeerChange, k, true);
    benchmark::RegisterBenchmark(("Ours/Resolve/" + k).c_str(), local_OursResolve, k);
    benchmark::RegisterBenchmark(("Peer/Resolve/" + k).c_str(), local_PeerResolve, k);
  }
  for (const char* n : {"10", "100", "1000"}) {
    const std::string k = std::string("rules") + n;
    benchmark::RegisterBenchmark((std::string("Ours/Rules/") + n).c_str(), local_OursChange, k, true);
    if (k != "rules10")
      reporter->addRatio(std::string("Rules/") + n + " over Rules/10", std::string("Ours/Rules/") + n,
                         "Ours/Rules/10");
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_PinToOneCpu();
  if (!local_Setup()) fprintf(stderr, "settings_vs_ppd_bench: the bench machine could not be set up\n");
  BenchRatioReporter reporter;
  local_Register(&reporter);
  return bench_Run(argc, argv, reporter);
}
