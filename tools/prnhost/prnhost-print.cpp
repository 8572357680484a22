// The print host's print command: the script read and checked whole, then
// played through a printer device context of the installed printer (the
// driver loaded by file name from the driver folder names the field map of
// the script's settings) or, direct, on that driver alone; each job's bytes
// and the back end's call log kept.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The pages of a job file: the back end starts each with a line
// "HBP BEGIN ...".
int local_JobPages(const fs::path& job) {
  std::ifstream in(job, std::ios::binary);
  std::string line;
  int pages = 0;
  while (std::getline(in, line))
    if (line.rfind("HBP BEGIN", 0) == 0) ++pages;
  return pages;
}

// Each job's bytes go to <root>/out/job-<id>.prn with the back end's call
// log beside it (job-<id>.log). False when a job's bytes could not be kept.
bool local_KeepJobFiles(const HostPlayer& player) {
  const fs::path out = fs::path(plat_GetMachineRoot()) / "out";
  const fs::path log = fs::path(plat_GetMachineRoot()) / "log" / "bandcodec.log";
  std::error_code ec;
  fs::create_directories(out, ec);
  bool all = true;
  for (DWORD id : player.jobs) {
    char path[1024] = {};
    if (!plat_SpoolerGetJobFile(id, FALSE, path, sizeof path)) continue;
    const std::string name = "job-" + std::to_string(id);
    const fs::path job = out / (name + ".prn");
    // An abandoned or aborted document's job leaves the spooler with its
    // bytes; the back end's log of it stays.
    const bool kept = fs::copy_file(path, job, fs::copy_options::overwrite_existing, ec);
    if (!kept && fs::exists(path)) {
      const std::string why = fs::is_directory(out) ? ec.message() : out.string() + " is not a folder";
      std::fprintf(stderr, "prnhost: cannot keep job %u's bytes as %s: %s\n", static_cast<unsigned>(id),
                   job.string().c_str(), why.c_str());
      std::error_code ignored;
      fs::remove(job, ignored);  // no part of them
      all = false;
      continue;
    }
    const bool logKept =
        fs::exists(log) && fs::copy_file(log, out / (name + ".log"), fs::copy_options::overwrite_existing, ec);
    if (!kept) {
      std::printf("job %u: no job file (the spooler deleted the job)\n", static_cast<unsigned>(id));
      continue;
    }
    const int pages = local_JobPages(job);
    std::printf("job %u: %d page%s", static_cast<unsigned>(id), pages, pages == 1 ? "" : "s");
    // The job's settings may add pages (a banner page, copies) or put
    // several on one (pages per sheet).
    if (pages != player.pagesSent)
      std::printf(" for the script's %d (the job's settings add pages, such as a banner page or copies, or put "
                  "several on one)",
                  player.pagesSent);
    std::printf("\njob file: %s\n", job.string().c_str());
    if (logKept) std::printf("back end's call log: %s\n", (out / (name + ".log")).string().c_str());
  }
  return all;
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

// The folder of the trace logs, when the trace switch made them; empty
// when there is none.
fs::path local_TraceFolder() {
  fs::path dir = local_Entry(fs::path(plat_GetMachineRoot()) / "c", "debug_log");
  if (!dir.empty()) dir = local_Entry(dir, "win2000");
  return dir;
}

// After a failed step: the trace logs' lines that say why a settings
// database could not be read, each once.
void local_PrintDamage() {
  const fs::path dir = local_TraceFolder();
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

bool prn_ReadScript(const std::string& path, std::string* text) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  const char* why = status.type() == fs::file_type::not_found ? "no such file"
                    : status.type() == fs::file_type::directory ? "it is a folder"  // it would read as empty
                                                                : nullptr;
  std::ifstream file;
  if (!why) {
    file.open(path, std::ios::binary);
    if (!file) why = std::strerror(errno);
  }
  if (why) {
    std::fprintf(stderr, "prnhost: cannot read the script %s: %s\n", path.c_str(), why);
    return false;
  }
  std::ostringstream all;
  all << file.rdbuf();
  *text = all.str();
  return true;
}

int prn_Print(const std::string& root, const std::string& scriptPath, const std::string& driver, bool direct) {
  std::string text;
  if (!prn_ReadScript(scriptPath, &text)) return 2;
  HostScript script;
  std::vector<std::string> faults;
  if (!hst_ReadScript(text, scriptPath, direct, &script, &faults)) {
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
  const fs::path trace = local_TraceFolder();
  std::error_code unread;
  if (!trace.empty() && !fs::is_empty(trace, unread))
    std::printf("trace logs: %s (DDI_UM_TRACE_LOG.txt the graphics module's calls, DDI_PRNUI_TRACE_LOG.txt the "
                "user-interface module's)\n",
                trace.string().c_str());
  if (!local_KeepJobFiles(player) && code == 0) code = 1;
  return code;
}
