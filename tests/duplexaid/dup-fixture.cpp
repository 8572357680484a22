/*
 * Runs the guide program's dup_Main on a thread of the test process, so that tests can look into
 * g_dup under its lock while a second process makes the spooler's jobs. Start passes the argument
 * text in g_run and polls for the main window; later lines travel as global atoms posted to that
 * window. What the guides did is read back from the journal, parsed anew on each look. SetUp must
 * come before Start, as it loads the resources the program runs with, and TearDown ends the
 * program's thread before it frees them.
 */
#include "dup-fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

struct ProgramRun {
  HMODULE instance;
  std::u16string text;
  int result = -1;
};

DWORD local_Program(LPVOID parameter) {
  auto* run = static_cast<ProgramRun*>(parameter);
  run->result = dup_Main(run->instance, run->text);
  return static_cast<DWORD>(run->result);
}

// In static storage because the thread still reads it after Start has returned. Start overwrites
// it, so one program runs at a time.
ProgramRun g_run;

// A quoted value of a journal line ("" → empty), with its escapes.
std::string local_Quoted(const std::string& line, const std::string& key) {
  // The leading blank keeps a key from matching the tail of a longer one. A missing key and an
  // empty value both give an empty text.
  const size_t at = line.find(" " + key + "=\"");
  if (at == std::string::npos) return {};
  std::string out;
  // Skips the blank, the key, the equals sign and the opening quote: for "class" the value begins
  // 8 characters after the match.
  for (size_t i = at + key.size() + 3; i < line.size() && line[i] != '"'; ++i) {
    // A backslash takes the next character with it, so an escaped quote does not end the value.
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      out += line[i];
    }
  }
  return out;
}

DWORD local_Number(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? 0 : static_cast<DWORD>(std::strtoul(line.c_str() + at + key.size() + 2, nullptr, 10));
}

}  // namespace

Watchdog::Watchdog(const char* what, DWORD milliseconds) : what_(what), milliseconds_(milliseconds) {
  // Manual-reset and unset; it must exist before the thread starts, because Watch waits on it at
  // once.
  done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

Watchdog::~Watchdog() {
  // Wakes Watch and waits for it to leave, since it reads this object's fields until then.
  SetEvent(done_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(done_);
}

DWORD Watchdog::Watch(LPVOID self) {
  auto* dog = static_cast<Watchdog*>(self);
  // Only a timeout ends the process. _Exit runs no destructors, which might wait for the very
  // thread that hangs.
  if (WaitForSingleObject(dog->done_, dog->milliseconds_) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "watchdog: %s did not finish in %u ms (a deadlock)\n", dog->what_, dog->milliseconds_);
    std::fflush(stderr);
    std::_Exit(3);
  }
  return 0;
}

std::u16string dup_W(const std::string& utf8) { return test_W(utf8.c_str()); }

std::string dup_U(const std::u16string& text) {
  // Three bytes for each UTF-16 unit are enough, as a surrogate pair needs four for its two units.
  // The extra byte keeps the buffer from being empty; a failed conversion gives an empty text.
  std::string out(text.size() * 3 + 1, '\0');
  const int n = plat_WideToUtf8(text.c_str(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string dup_Peer(const std::string& text) {
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

void DupTest::SetUp() {
  MachineTest::SetUp();
  plat_SetWindowJournal(TRUE);
  resources_ = LoadLibraryExW(u"duplexaid.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources_, nullptr);
  ASSERT_TRUE(test_PeerStart(&peer_, "test_xpeer", {}));
}

void DupTest::TearDown() {
  // The program goes first, while the resource module it was started with is still loaded. Tests
  // that never called Start have no thread and skip this.
  if (thread_) {
    EXPECT_EQ(Stop(), 0) << "the program ends when asked";
  }
  test_PeerKill(&peer_);
  if (resources_) FreeLibrary(resources_);
  MachineTest::TearDown();
}

void DupTest::Start(const std::string& argumentText) {
  g_run = ProgramRun{resources_, dup_W(argumentText), -1};
  thread_ = CreateThread(nullptr, 0, local_Program, &g_run, 0, nullptr);
  ASSERT_NE(thread_, nullptr);
  // The predicate also stores the window in main_, which Hand and Stop post to.
  ASSERT_TRUE(WaitFor([this] {
    main_ = FindWindowW(DUP_CLASS_NAME, DUP_WINDOW_TITLE);
    return main_ != nullptr;
  }));
}

void DupTest::Hand(const std::string& argumentText) {
  const std::u16string text = dup_W(argumentText);
  const ATOM atom = GlobalAddAtomW(text.c_str());
  ASSERT_TRUE(PostMessageW(main_, WM_DUP_COMMANDLINE, atom, 0));
}

int DupTest::WaitEnd(DWORD milliseconds) {
  if (!thread_) return -1;
  // On a timeout the handle stays, so the caller can wait again. Once the thread has ended,
  // thread_ and main_ are cleared and a further call gives -1.
  if (WaitForSingleObject(thread_, milliseconds) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeThread(thread_, &code);
  CloseHandle(thread_);
  thread_ = nullptr;
  main_ = nullptr;
  return static_cast<int>(code);
}

int DupTest::Stop() {
  // The first close ends the watchers; with no entry left the next one ends the program.
  for (int round = 0; round < 100 && thread_; ++round) {
    if (IsWindow(main_)) PostMessageW(main_, WM_CLOSE, 0, 0);
    const int code = WaitEnd(100);
    // A program that itself returned -1 looks like a timeout here; the cleared thread_ tells the
    // two apart.
    if (code != -1 || !thread_) return code;
  }
  return -1;
}

void DupTest::AddPrinter(const char16_t* name, bool queueWatched) {
  ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", queueWatched ? u"USB001" : u"LPT1:",
                                     u"c:\\drv\\prnui.dll", u""));
  if (!queueWatched) return;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults));
  PRINTER_INFO_2W info{};
  // Both attributes and the USB port together make dup_IsBidiPort choose the queue watcher; a
  // printer that lacks one of them is followed by events.
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  EXPECT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
  ClosePrinter(printer);
}

std::vector<JournalLine> DupTest::Guides() const {
  std::vector<JournalLine> lines;
  std::istringstream log(test_ReadHostFile(rootPath("log/windows.log")));
  for (std::string line; std::getline(log, line);) {
    JournalLine parsed;
    parsed.event = line.substr(0, line.find(' '));
    parsed.process = local_Number(line, "pid");
    parsed.templateId = local_Number(line, "template");
    parsed.language = local_Number(line, "language");
    parsed.className = local_Quoted(line, "class");
    parsed.caption = local_Quoted(line, "caption");
    // "#32770" is the system's class for dialogs, so lines of other windows, such as the main one,
    // are dropped.
    if (parsed.className == "#32770") lines.push_back(parsed);
  }
  return lines;
}

bool DupTest::WaitFor(const std::function<bool()>& pred, DWORD milliseconds) const {
  const ULONGLONG until = GetTickCount64() + milliseconds;
  for (;;) {
    // Asked before the clock is read, so even a wait of 0 ms asks once, and the last sleep is
    // followed by one more try.
    if (pred()) return true;
    if (GetTickCount64() >= until) return false;
    Sleep(5);
  }
}

bool DupTest::WaitGuides(size_t count, DWORD milliseconds) const {
  return WaitFor([&] { return Guides().size() >= count; }, milliseconds);
}

size_t DupTest::Entries() const {
  dup_Lock();
  size_t count = 0;
  // Entries that are closing count here too, while JobsOf and WaitSeen pass over them.
  for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next) ++count;
  dup_Unlock();
  return count;
}

int DupTest::JobsOf(const char16_t* printer) const {
  dup_Lock();
  int count = -1;
  for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next) {
    if (entry->closing || std::u16string(entry->printerName) != printer) continue;
    count = 0;
    for (DupJobNode* job = entry->jobs; job; job = job->next) ++count;
  }
  dup_Unlock();
  return count;
}

bool DupTest::WaitSeen(const char16_t* printer) const {
  return WaitFor([&] {
    // Starts false so that a printer without an entry keeps the wait going; an entry without jobs
    // counts as seen. The lock is released before each sleep, so the program can get on between
    // two looks.
    bool all = false;
    dup_Lock();
    for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next) {
      if (entry->closing || std::u16string(entry->printerName) != printer) continue;
      all = true;
      for (DupJobNode* job = entry->jobs; job; job = job->next) all = all && job->seen;
    }
    dup_Unlock();
    return all;
  });
}

HWND DupTest::GuideOf(const char16_t* caption) const { return FindWindowW(u"#32770", caption); }

std::string DupTest::Ask(const std::string& command) {
  std::string answer;
  EXPECT_TRUE(test_PeerWriteLine(&peer_, command)) << command;
  EXPECT_TRUE(test_PeerReadLine(&peer_, &answer)) << command;
  return answer;
}

DWORD DupTest::PeerJob(const std::string& printer, const std::string& document) {
  const std::string answer = Ask("job-start " + dup_Peer(printer) + " " + dup_Peer(document));
  EXPECT_EQ(answer.rfind("job ", 0), 0u) << answer;
  // The number follows the four characters of "job ": "job 12" gives 12. A shorter answer gives 0.
  return answer.size() > 4 ? static_cast<DWORD>(std::stoul(answer.substr(4))) : 0;
}

std::string DupLine(DWORD id, LANGID language, DWORD tray, const std::u16string& printer, DWORD duplex) {
  return "/ID:" + std::to_string(id) + " /LOCALE:" + std::to_string(language) + " /TRAY:" + std::to_string(tray) +
         " /PNAME:" + dup_U(printer) + " /DUPLEX:" + std::to_string(duplex);
}

void DupTest::HandAndSettle(const std::string& line) {
  const std::u16string text = dup_W(line);
  const ATOM atom = GlobalAddAtomW(text.c_str());
  ASSERT_TRUE(PostMessageW(main_, WM_DUP_COMMANDLINE, atom, 0));
  // The handler deletes the atom first; a message sent then is handled once
  // the handler has returned.
  WCHAR name[8];
  ASSERT_TRUE(WaitFor([&] { return GlobalGetAtomNameW(atom, name, 8) == 0; }));
  SendMessageW(main_, WM_NULL, 0, 0);
}

size_t DupTest::Count(const std::string& event, DWORD tray, LANGID language) const {
  // Tray 4 has its own layout, 102; every other tray number counts as layout 103.
  const DWORD templateId = tray == 4 ? 102 : 103;
  size_t n = 0;
  for (const JournalLine& line : Guides())
    if (line.event == event && line.templateId == templateId && line.language == language) ++n;
  return n;
}

bool DupTest::WaitCount(const std::string& event, DWORD tray, LANGID language, size_t count, DWORD ms) const {
  return WaitFor([&] { return Count(event, tray, language) >= count; }, ms);
}

std::u16string DupTest::Caption(DWORD tray, LANGID language) const {
  return dup_GuideString(tray == 4 ? 2001 : 2002, language, 259);
}

// Posted, not sent, so it returns before the guide is gone; the caller has to wait for the effect.
void DupTest::CloseByUser(HWND guide) { ASSERT_TRUE(PostMessageW(guide, WM_CLOSE, 0, 0)); }

void DupWatchTest::SetUp() {
  DupTest::SetUp();
  AddPrinter(kQueuePrinter, true);
  AddPrinter(kEventPrinter, false);
}

DWORD DupWatchTest::QueueJob(const std::string& document) { return PeerJob(dup_U(kQueuePrinter), document); }

void DupWatchTest::Delete(DWORD job) {
  EXPECT_EQ(Ask("job-delete " + dup_Peer(dup_U(kQueuePrinter)) + " " + std::to_string(job)), "done");
}

// Starts a job and deletes it again, so the queue changes but ends up holding what it held before.
void DupWatchTest::TouchQueue() { Delete(QueueJob("Unrelated")); }
