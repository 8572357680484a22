// The settings engine side by side with the open printing stack's PPD engine
// (libcups), in one process pinned to one CPU, on models of equal size: the
// sample model (its own options and constraint records) against a PPD of the
// same counts, and the sample grown to 340 / 400 and 400 / 1000 against PPDs
// of the same counts. Each row runs ours and the peer in interleaved rounds
// (see bench-rounds.h) and reports the median of the per-round ratios
// peer / ours (above 1: ours is faster):
//   OpenUnchanged  open + defaults + close of a database unchanged since the
//                  last open (its image is kept) against ppdOpenFile +
//                  ppdMarkDefaults + ppdClose
//   OpenChanged    the same, the database changed before each open (nothing
//                  kept; the peer always parses)
//   FullCheck      one setting changed, then every setting's value and every
//                  record checked (ddm_CheckDefaults) against ppdMarkOption +
//                  ppdConflicts
//   ChangeEarly    one change + check of a setting whose records sit early in
//   ChangeLate     the database, and of one whose records sit late, against
//                  cupsResolveConflicts for the same option; on the sample the
//                  early one is 2-Sided off on a narrow custom paper, whose
//                  records fire, mirrored by a PPD constraint that fires
//   Resolve        one conflict: check, write the change, apply the record's
//                  actions, then the settings are put back (cupsResolveConflicts
//                  with the partner option marked into conflict, then put back)
// and Rules/N: one change of a setting touched by 2 rules in models of 10,
// 100 and 1,000 rules (ours only; it should stay flat).
//
// DRV_BENCH_CPU names the CPU to pin to (default: the one the program starts
// on); DRV_BENCH_ROUNDS the rounds of each row.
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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench-report.h"
#include "bench-rounds.h"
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
  // A printer on a copy of the database that the changed-open row rewrites.
  std::string changedDdd;
  std::u16string changedName;
  HANDLE changedPrinter = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(DDM_FULL_DEVMODE_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DDM_PRINTERDATA_BYTES, 0);
  ppd_file_t* peer = nullptr;
  Change early, late;
  Change conflict, partner;
  Change setup;  // with the partner, the narrow custom paper of the sample's rules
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

DWORD local_Size(WORD type) { return type == CMN_TYPE_BYTE ? 1 : (type == 2 || type == 3 ? 2 : 4); }

bool local_SetNumber(Model& m, DDMID id, WORD type, long value) {
  DdmValue v{};
  v.u32 = static_cast<DWORD>(value);
  return fmap_SetValue(id, m.dm(), m.pd(), type, local_Size(type), &v) == 0;
}

// A setting's value, to be put back after a row.
struct Saved {
  DDMID id = 0;
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
};

Saved local_Save(Model& m, DDMID id) {
  Saved s;
  s.id = id;
  if (id && fmap_GetValue(id, m.dm(), m.pd(), &s.type, &s.size, &s.value) != 0) s.id = 0;
  return s;
}

void local_Put(Model& m, const Saved& s) {
  if (s.id) fmap_SetValue(s.id, m.dm(), m.pd(), s.type, s.size, &s.value);
}

bool local_AddPrinter(const std::u16string& name, const std::string& ddd, HANDLE* printer) {
  std::u16string driverFile = u"c:\\driver\\" + local_Wide(ddd);
  if (!plat_SpoolerAddPrinter(name.c_str(), u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                              driverFile.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(const_cast<LPWSTR>(name.c_str()), printer, &defaults);
}

bool local_AddModel(const std::string& key, const std::string& ddd, const std::string& ppd, const char* info) {
  Model m;
  m.label = key;
  m.ddd = ddd;
  m.ppd = ppd;
  m.printerName = u"Bench " + local_Wide(key);
  if (!local_AddPrinter(m.printerName, ddd, &m.printer)) return false;
  m.session = ddm_OpenSession(m.printer);
  if (!m.session) return false;
  ddm_BuildDefaults(m.session, m.dm(), m.pd(), m.printerName.c_str());
  if (!ppd.empty()) {
    m.changedDdd = "C" + key + ".DDD";
    m.changedName = m.printerName + u" changed";
    if (!local_AddPrinter(m.changedName, m.changedDdd, &m.changedPrinter)) return false;
    m.peer = ppdOpenFile((g_machine.program / "bench-models" / ppd).c_str());
    if (!m.peer) return false;
    ppdMarkDefaults(m.peer);
  }
  if (info) local_ReadInfo(g_machine.program / "bench-models" / info, &m);
  m.ready = true;
  g_machine.models[key] = std::move(m);
  return true;
}

Model* local_Model(const std::string& key) {
  auto it = g_machine.models.find(key);
  if (!g_machine.ready || it == g_machine.models.end() || !it->second.ready) return nullptr;
  return &it->second;
}

int local_FullCheck(Model* m, BYTE* errors) {
  memset(errors, 0, DDM_ERROR_SLOTS * DDM_ERROR_SLOT_BYTES);
  WORD* conflicts = nullptr;
  DDMID last = 0;
  const int answer = ddm_CheckDefaults(g_machine.resources, m->printer, m->session, m->dm(), m->pd(), &conflicts,
                                       nullptr, errors, &last);
  if (conflicts) GlobalFree(conflicts);
  return answer;
}

// The sample and its grown copies: row key, database, PPD, info file.
const char* const kSampleModels[][4] = {{"sample", "ORIMC5.DDD", "ORIMC5.PPD", nullptr},
                                        {"340", "G340.DDD", "G340.PPD", "G340.info"},
                                        {"400", "G400.DDD", "G400.PPD", "G400.info"}};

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
  // configuration file too, and so do the copies the changed-open row
  // rewrites.
  for (const auto& model : kSampleModels) {
    const std::string base = fs::path(model[1]).stem().string();
    if (base != "ORIMC5") fs::copy_file(driver + "ORIMC5.cfg", driver + base + ".cfg", ec);
    fs::copy_file(driver + model[1], driver + "C" + model[0] + ".DDD", ec);
    fs::copy_file(driver + "ORIMC5.cfg", driver + "C" + model[0] + ".cfg", ec);
  }
  HMODULE module = LoadLibraryW(u"c:\\driver\\benchmod.dll");
  if (!module) return false;
  mod_InitPaths(module, nullptr);
  if (!fmap_Load(module)) return false;
  g_machine.resources = cmn_GetResourceModule();
  for (const auto& model : kSampleModels)
    if (!local_AddModel(model[0], model[1], model[2], model[3])) return false;
  for (const char* n : {"10", "100", "1000"}) {
    std::string f = std::string("F") + n;
    if (!local_AddModel(std::string("rules") + n, f + ".DDD", "", (f + ".info").c_str())) return false;
  }
  // Duplex (records early in the file) in every model; the sample's late
  // setting is the flag setting 5001 (records late).
  for (auto& [key, m] : g_machine.models) {
    m.early = Change{16, CMN_TYPE_SHORT, 2, "Opt2", "C2"};
    if (key == "sample") m.late = Change{5001, CMN_TYPE_FLAGS, 1, "Opt41", "C2"};
  }
  Model& sample = g_machine.models["sample"];
  // The sample's conflict: 2-Sided off with a custom paper narrower than its
  // record allows (records c4 and c13, whose actions put back the default
  // paper); its mirror in the PPD is the constraint Opt2 C2 / Opt3 C3,
  // resolved by putting Opt3 back.
  sample.conflict = Change{16, CMN_TYPE_SHORT, 1, "Opt2", "C2"};
  sample.partner = Change{8, CMN_TYPE_SHORT, 262, "Opt3", "C3"};
  sample.setup = Change{5889, CMN_TYPE_WORD, 500, "", ""};
  // A first check seeds each printer's user stamps. An installed driver's
  // files and stores are not written moments before they are used (the
  // driver may read what changed within the last seconds afresh each time):
  // the rows wait a little over two seconds.
  BYTE* errors = ddm_AllocDefaultErrorList();
  if (!errors) return false;
  for (const auto& model : kSampleModels) local_FullCheck(&g_machine.models[model[0]], errors);
  GlobalFree(errors);
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  g_machine.ready = true;
  return true;
}

// ------------------------------------------------------------------ rows

bool local_OpenDefaults(Model* m, HANDLE printer, const std::u16string& name) {
  static std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES);
  static std::vector<BYTE> printerData(DDM_PRINTERDATA_BYTES);
  DdmSession* session = ddm_OpenSession(printer);
  BOOL ok = session && ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()),
                                         reinterpret_cast<PrinterDataBuffer*>(printerData.data()), name.c_str());
  ddm_CloseSession(session);
  benchmark::DoNotOptimize(devmode.data());
  (void)m;
  return ok;
}

bool local_PeerOpen(Model* m) {
  static std::string path;
  path = (g_machine.program / "bench-models" / m->ppd).string();
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (!ppd) return false;
  ppdMarkDefaults(ppd);
  ppdClose(ppd);
  return true;
}

// The changed database: a new write time before each open, so that no
// image of an earlier open is taken for it.
bool local_Rewrite(Model* m) {
  static long counter = 0;
  std::error_code ec;
  const fs::path path = fs::path(g_machine.root) / "c" / "driver" / m->changedDdd;
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(60) +
                                std::chrono::milliseconds(++counter % 50000), ec);
  return !ec;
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

int local_PeerResolve(Model* m, const Change& c) {
  int n = 0;
  cups_option_t* options = nullptr;
  const int resolved = cupsResolveConflicts(m->peer, c.option.c_str(), c.choice.c_str(), &n, &options);
  cupsFreeOptions(n, options);
  return resolved;
}

void local_RegisterModel(const std::string& k) {
  Model* m = local_Model(k);
  if (!m) return;
  bench_RegisterPair(
      "OpenUnchanged/" + k, nullptr, [m] { return local_OpenDefaults(m, m->printer, m->printerName); },
      [m] { return local_PeerOpen(m); }, nullptr);
  bench_RegisterPair(
      "OpenChanged/" + k, nullptr,
      [m] { return local_Rewrite(m) && local_OpenDefaults(m, m->changedPrinter, m->changedName); },
      [m] { return local_PeerOpen(m); }, nullptr);

  // The full check after one setting changed: duplex between its value and
  // another, on both sides.
  auto saved = std::make_shared<Saved>();
  auto errors = std::make_shared<BYTE*>(nullptr);
  auto flip = std::make_shared<long>(0);
  bench_RegisterPair(
      "FullCheck/" + k,
      [m, saved, errors] {
        *saved = local_Save(*m, m->early.id);
        *errors = ddm_AllocDefaultErrorList();
        if (!saved->id || !*errors) return false;
        fprintf(stderr, "FullCheck/%s: answer %d, peer %d\n", m->label.c_str(), local_FullCheck(m, *errors),
                ppdConflicts(m->peer));
        return true;
      },
      [m, saved, errors, flip] {
        const long other = saved->value.u32 == 2 ? 1 : 2;
        local_SetNumber(*m, m->early.id, m->early.type, ++*flip % 2 ? other : static_cast<long>(saved->value.u32));
        return local_FullCheck(m, *errors) >= 0;
      },
      [m, flip] {
        ppdMarkOption(m->peer, m->early.option.c_str(), *flip % 2 ? "C1" : m->early.choice.c_str());
        benchmark::DoNotOptimize(ppdConflicts(m->peer));
        return true;
      },
      [m, saved, errors] {
        local_Put(*m, *saved);
        GlobalFree(*errors);
        *errors = nullptr;
        ppdMarkDefaults(m->peer);
      });

  // One change + check. On the sample the early change is its conflict
  // (2-Sided off on its narrow custom paper, where records c4 and c13 fire),
  // and the peer's partner is marked into its constraint the same way.
  for (const bool late : {false, true}) {
    const bool fires = !late && m->setup.id != 0;
    const Change& c = late ? m->late : (fires ? m->conflict : m->early);
    if (c.id == 0) continue;
    auto partner = std::make_shared<Saved>();
    auto setup = std::make_shared<Saved>();
    auto result = std::make_shared<ConflictResult*>(nullptr);
    bench_RegisterPair(
        std::string(late ? "ChangeLate/" : "ChangeEarly/") + k,
        [m, c, late, fires, partner, setup, result] {
          *result = cst_AllocResult();
          if (!*result) return false;
          if (fires) {
            *partner = local_Save(*m, m->partner.id);
            *setup = local_Save(*m, m->setup.id);
            local_SetNumber(*m, m->partner.id, m->partner.type, m->partner.value);
            local_SetNumber(*m, m->setup.id, m->setup.type, m->setup.value);
          }
          const int rc = local_Check(m, c, *result);
          if (fires) ppdMarkOption(m->peer, m->partner.option.c_str(), m->partner.choice.c_str());
          ppdMarkOption(m->peer, c.option.c_str(), c.choice.c_str());
          const int peerConflicts = ppdConflicts(m->peer);
          ppdMarkDefaults(m->peer);
          fprintf(stderr, "Change%s/%s: rc %d, status %d, records %d; peer conflicts %d\n", late ? "Late" : "Early",
                  m->label.c_str(), rc, (*result)->status, (*result)->count7 + (*result)->count8, peerConflicts);
          return rc == 0;
        },
        [m, c, result] { return local_Check(m, c, *result) == 0; },
        [m, c, fires] {
          if (fires) ppdMarkOption(m->peer, m->partner.option.c_str(), m->partner.choice.c_str());
          benchmark::DoNotOptimize(local_PeerResolve(m, c));
          return true;
        },
        [m, partner, setup, result] {
          local_Put(*m, *setup);
          local_Put(*m, *partner);
          cst_FreeResult(*result);
          *result = nullptr;
          ppdMarkDefaults(m->peer);
        });
  }

  // One conflict resolved, then put back.
  if (m->conflict.id == 0) return;
  auto before = std::make_shared<Saved>();
  auto partner = std::make_shared<Saved>();
  auto setup = std::make_shared<Saved>();
  auto result = std::make_shared<ConflictResult*>(nullptr);
  bench_RegisterPair(
      "Resolve/" + k,
      [m, before, partner, setup, result] {
        *before = local_Save(*m, m->conflict.id);
        *partner = local_Save(*m, m->partner.id);
        *setup = local_Save(*m, m->setup.id);
        if (m->setup.id) local_SetNumber(*m, m->setup.id, m->setup.type, m->setup.value);
        *result = cst_AllocResult();
        if (!before->id || !*result) return false;
        local_SetNumber(*m, m->partner.id, m->partner.type, m->partner.value);
        const int rc = local_Check(m, m->conflict, *result);
        fprintf(stderr, "Resolve/%s: rc %d, status %d, records %d\n", m->label.c_str(), rc, (*result)->status,
                (*result)->count7 + (*result)->count8);
        local_Put(*m, *partner);
        return rc == 0;
      },
      [m, before, result] {
        const Change& c = m->conflict;
        const Change& p = m->partner;
        local_SetNumber(*m, p.id, p.type, p.value);
        local_Check(m, c, *result);
        local_SetNumber(*m, c.id, c.type, c.value);
        ConstraintContext context{m->session, m->dm(), m->pd()};
        WORD inlineIds[CST_CHANGED_INLINE] = {};
        WORD* ids = inlineIds;
        WORD count = 0;
        int applied = (*result)->count7
                          ? cst_EvalRuleList(1, &context, &ids, &count, (*result)->count7, (*result)->list7)
                          : 0;
        if ((*result)->count8)
          applied |= cst_EvalRuleList(0, &context, &ids, &count, (*result)->count8, (*result)->list8);
        cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count);
        local_Put(*m, *before);
        benchmark::DoNotOptimize(applied);
        return true;
      },
      [m] {
        ppdMarkOption(m->peer, m->partner.option.c_str(), m->partner.choice.c_str());
        benchmark::DoNotOptimize(local_PeerResolve(m, m->conflict));
        ppdMarkOption(m->peer, m->conflict.option.c_str(), "C1");
        return true;
      },
      [m, before, partner, setup, result] {
        local_Put(*m, *before);
        local_Put(*m, *setup);
        local_Put(*m, *partner);
        cst_FreeResult(*result);
        *result = nullptr;
        ppdMarkDefaults(m->peer);
      });
}

void local_OursRules(benchmark::State& state, std::string key) {
  Model* m = local_Model(key);
  if (!m || m->late.id == 0) {
    state.SkipWithError("the bench machine is not ready");
    return;
  }
  ConflictResult* result = cst_AllocResult();
  int rc = 0;
  for (auto _ : state) {
    rc = local_Check(m, m->late, result);
    benchmark::DoNotOptimize(rc);
  }
  state.counters["records"] = result->count7 + result->count8;
  cst_FreeResult(result);
  if (rc != 0) state.SkipWithError("the check failed");
}

void local_Register(BenchRatioReporter* reporter) {
  for (const auto& model : kSampleModels) local_RegisterModel(model[0]);
  for (const char* n : {"10", "100", "1000"}) {
    const std::string k = std::string("rules") + n;
    benchmark::RegisterBenchmark((std::string("Ours/Rules/") + n).c_str(), local_OursRules, k);
    if (k != "rules10")
      reporter->addRatio(std::string("Rules/") + n + " over Rules/10", std::string("Ours/Rules/") + n,
                         "Ours/Rules/10");
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_PinToOneCpu();
  if (!local_Setup()) {
    fprintf(stderr, "settings_vs_ppd_bench: the bench machine could not be set up\n");
    return 1;
  }
  BenchRatioReporter reporter;
  local_Register(&reporter);
  const int rc = bench_Run(argc, argv, reporter);
  bench_PrintPairs();
  return rc != 0 ? rc : (bench_PairFailures() ? 1 : 0);
}
