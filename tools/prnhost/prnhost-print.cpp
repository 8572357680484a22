// The print host's print command: the script read and checked whole, then
// played through a printer device context of the installed printer (the
// driver loaded by file name from the driver folder names the field map of
// the script's settings) or, direct, on that driver alone; each job's bytes
// and the back end's call log kept.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "hst.h"
#include "prnhost.h"

namespace fs = std::filesystem;

namespace {

// Each job's bytes go to <root>/out/job-<id>.prn with the back end's call
// log beside it (job-<id>.log).
void local_KeepJobFiles(const HostPlayer& player) {
  const fs::path out = fs::path(plat_GetMachineRoot()) / "out";
  const fs::path log = fs::path(plat_GetMachineRoot()) / "log" / "bandcodec.log";
  std::error_code ec;
  fs::create_directories(out, ec);
  for (DWORD id : player.jobs) {
    char path[1024] = {};
    if (!plat_SpoolerGetJobFile(id, FALSE, path, sizeof path)) continue;
    const fs::path job = out / ("job-" + std::to_string(id) + ".prn");
    // An abandoned or aborted document's job leaves the spooler with its
    // bytes; the back end's log of it stays.
    const bool kept = fs::copy_file(path, job, fs::copy_options::overwrite_existing, ec);
    if (fs::exists(log))
      fs::copy_file(log, out / ("job-" + std::to_string(id) + ".log"), fs::copy_options::overwrite_existing, ec);
    if (kept) {
      std::printf("job file: %s\n", job.string().c_str());
    } else {
      std::printf("job %u: no job file (the spooler deleted the job)\n", static_cast<unsigned>(id));
    }
  }
}

// A folder entry of dir named name in any case (the machine's file names
// are not case-sensitive); empty when there is none.
fs::path local_Entry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string have = entry.path().filename().string();
    if (have.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(have[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return entry.path();
  }
  return {};
}

// After a failed step: the trace logs' lines that say why a settings
// database could not be read, each once.
void local_PrintDamage() {
  fs::path dir = local_Entry(fs::path(plat_GetMachineRoot()) / "c", "debug_log");
  if (!dir.empty()) dir = local_Entry(dir, "win2000");
  if (dir.empty()) return;
  std::vector<std::string> seen;
  for (const char* name : {"DDI_PRNUI_TRACE_LOG.txt", "DDI_UM_TRACE_LOG.txt"}) {
    const fs::path log = local_Entry(dir, name);
    if (log.empty()) continue;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("settings database ", 0) != 0) continue;
      if (std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
      seen.push_back(line);
      std::printf("trace: %s\n", line.c_str());
    }
  }
}

// The person at a headless print presses Enter at a message box (its first
// button), but not for ever at the same box: one that comes back a third
// time in a row inside one call (a write the driver retries at each OK, on
// a disk that stays full) is cancelled where it has Cancel. The same box
// in the next call (a warning each document gives) counts anew.
struct BoxAnswers {
  const HostPlayer* player = nullptr;
  int step = -1;  // the player's calls made when the last box came
  std::u16string last;
  int repeats = 0;
};

constexpr int kBoxRepeatsBeforeCancel = 3;

bool local_HasCancel(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE: return true;
    default: return false;
  }
}

int CALLBACK local_AnswerBox(LPCWSTR caption, LPCWSTR text, UINT style, void* data) {
  auto* answers = static_cast<BoxAnswers*>(data);
  std::u16string box = std::u16string(caption ? caption : u"") + u'\n' + (text ? text : u"") + u'\n' +
                       static_cast<char16_t>(style & 0xFFFF) + static_cast<char16_t>(style >> 16);
  const bool sameCall = answers->player && answers->player->step == answers->step;
  answers->step = answers->player ? answers->player->step : -1;
  answers->repeats = sameCall && box == answers->last ? answers->repeats + 1 : 1;
  answers->last = std::move(box);
  return answers->repeats >= kBoxRepeatsBeforeCancel && local_HasCancel(style) ? IDCANCEL : 0;
}

std::string local_Narrow(LPCWSTR text) {
  std::string out;
  char buffer[4096] = {};
  if (text && WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr) > 0) out = buffer;
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

// The message boxes the job showed, with their answers.
void local_PrintMessageBoxes() {
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord record{};
    if (!plat_ModalGet(i, &record) || record.kind != PLAT_MODAL_MESSAGEBOX) continue;
    std::printf("message box \"%s\": %s (answer %d)\n", local_Narrow(record.caption).c_str(),
                local_Narrow(record.text).c_str(), static_cast<int>(record.answer));
  }
}

}  // namespace

std::string prn_ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

int prn_Print(const std::string& root, const std::string& scriptPath, const std::string& driver, bool direct) {
  std::ifstream file(scriptPath, std::ios::binary);
  // A folder opens as a file here and reads as an empty script.
  std::error_code folder;
  if (!file || fs::is_directory(scriptPath, folder)) {
    std::fprintf(stderr, "prnhost: cannot read the script %s\n", scriptPath.c_str());
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  HostScript script;
  std::vector<std::string> faults;
  if (!hst_ReadScript(text.str(), scriptPath, direct, &script, &faults)) {
    for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
    return 2;
  }
  // The driver is a bare file name inside the driver folder.
  if (driver.empty() || driver.find_first_of("/\\:") != std::string::npos) {
    std::fprintf(stderr, "prnhost: the driver must be a file name in the driver folder, not %s\n", driver.c_str());
    return 2;
  }
  if (!prn_OpenRoot(root)) return 2;
  if (!fs::exists(fs::path(root) / "c" / "drv" / driver)) {
    std::fprintf(stderr, "prnhost: the driver c:\\drv\\%s is not in the machine root %s\n", driver.c_str(),
                 root.c_str());
    return 1;
  }
  // The manual-duplex guide that the document events start stays until a
  // person closes it; with nobody at a headless host its start is only
  // recorded (log/process.log), unless DRV_PROCESS_RECORD_ONLY says so.
  if (!std::getenv("DRV_PROCESS_RECORD_ONLY")) plat_SetProcessRecordOnly(TRUE);
  std::u16string path(kPrnDriverFolder);
  for (unsigned char c : driver) path.push_back(static_cast<char16_t>(c));
  HostPlayer player;
  player.direct = direct;
  player.out = stdout;
  player.driver.module = LoadLibraryW(path.c_str());
  if (!player.driver.module) {
    std::fprintf(stderr, "prnhost: c:\\drv\\%s does not load: %s\n", driver.c_str(),
                 hst_LoadError(GetLastError()).c_str());
    return 1;
  }
  const DWORD firstJob = plat_SpoolerGetLastJobId() + 1;
  BoxAnswers answers;
  answers.player = &player;
  plat_MessageBoxAnswerer(local_AnswerBox, &answers);
  int code = 1;
  if (hst_StartPlayer(&player, kPrnPrinter)) {
    code = hst_Play(&player, script);
    hst_StopPlayer(&player);
  }
  plat_MessageBoxAnswerer(nullptr, nullptr);
  local_PrintMessageBoxes();
  if (player.fieldMapHeld) fmap_Release();
  if (player.driver.module) FreeLibrary(player.driver.module);
  if (code != 0) local_PrintDamage();
  // Through a device context every job of the document: a fax makes one
  // for each recipient.
  if (!direct) {
    player.jobs.clear();
    for (DWORD id = firstJob; id <= plat_SpoolerGetLastJobId(); ++id) player.jobs.push_back(id);
  }
  std::printf("engine log: %s\n", plat_EngLogPath());
  if (!direct) std::printf("document events: %s/log/docevents.log\n", plat_GetMachineRoot());
  local_KeepJobFiles(player);
  return code;
}
