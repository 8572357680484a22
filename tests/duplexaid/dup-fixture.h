// What the guide program's tests share: a machine with the program's
// resources, its window thread run in the test's process, printers of both
// watcher kinds, the window journal read back, a second process that makes
// the spooler's changes, and a watchdog that fails a test that would hang.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dup.h"
#include "machine-fixture.h"
#include "peer-process.h"

// One line of the window journal.
struct JournalLine {
  std::string event;  // created, shown, hidden, destroyed
  DWORD process = 0;
  DWORD templateId = 0;
  DWORD language = 0;
  std::string className;
  std::string caption;  // UTF-8
};

// Ends the test program with a message when it is not cancelled in time.
class Watchdog {
 public:
  Watchdog(const char* what, DWORD milliseconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  HANDLE done_;
  HANDLE thread_;
  const char* what_;
  DWORD milliseconds_;
  static DWORD Watch(LPVOID self);
};

class DupTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program's window thread with an argument text and waits for
  // its main window.
  void Start(const std::string& argumentText);
  // Hands an argument text to the running instance, as a later start does.
  void Hand(const std::string& argumentText);
  // Ends the program (WM_CLOSE until it is gone); its exit code, -1 when
  // it did not end in time.
  int Stop();
  // Waits for the program's window thread to end by itself.
  int WaitEnd(DWORD milliseconds);

  // A printer: queue-watched ones are local, bidirectional and on USB001.
  void AddPrinter(const char16_t* name, bool queueWatched);
  // The guide lines of the journal (class "#32770"), in order.
  std::vector<JournalLine> Guides() const;
  // Waits until pred holds (at most milliseconds); its last answer.
  bool WaitFor(const std::function<bool()>& pred, DWORD milliseconds = 10000) const;
  // Waits until the journal has at least count guide lines.
  bool WaitGuides(size_t count, DWORD milliseconds = 10000) const;

  // Under the program's list lock: the number of entries, and of the jobs
  // of the entry of printer (-1 when it has none).
  size_t Entries() const;
  int JobsOf(const char16_t* printer) const;
  // Waits until the queue watcher of printer has seen every job of its
  // entry in the queue (a job it never saw stays while others are listed).
  bool WaitSeen(const char16_t* printer) const;
  // The guide of a caption (in-process, the window thread's), or null.
  HWND GuideOf(const char16_t* caption) const;

  // Hands a line and waits until the window thread has admitted (or
  // dropped) it.
  void HandAndSettle(const std::string& line);
  // The guide lines with this event, layout (by tray) and language.
  size_t Count(const std::string& event, DWORD tray, LANGID language) const;
  bool WaitCount(const std::string& event, DWORD tray, LANGID language, size_t count, DWORD ms = 10000) const;
  // The caption of a guide of that layout and language.
  std::u16string Caption(DWORD tray, LANGID language) const;
  // Closes a guide as the user does with its close box.
  void CloseByUser(HWND guide);

  // The second process.
  std::string Ask(const std::string& command);
  DWORD PeerJob(const std::string& printer, const std::string& document);

  HMODULE resources_ = nullptr;
  PeerProcess peer_;
  HANDLE thread_ = nullptr;
  HWND main_ = nullptr;
  DWORD exit_ = 0;
  std::u16string text_;
};

// The watcher tests' printers: one followed through its queue, one by events.
constexpr const char16_t* kQueuePrinter = u"Queue Printer";
constexpr const char16_t* kEventPrinter = u"Event Printer";

class DupWatchTest : public DupTest {
 protected:
  void SetUp() override;
  // A job of the queue printer started and ended by the second process.
  DWORD QueueJob(const std::string& document);
  // The second process deletes a job of the queue printer.
  void Delete(DWORD job);
  // A job change of the queue printer that leaves the program's jobs alone.
  void TouchQueue();
};

// The argument text the user-interface module hands the program.
std::string DupLine(DWORD id, LANGID language, DWORD tray, const std::u16string& printer, DWORD duplex);

// UTF-8 and UTF-16 of test texts.
std::u16string dup_W(const std::string& utf8);
std::string dup_U(const std::u16string& text);
// "%20" for the blanks of a name handed to the second process.
std::string dup_Peer(const std::string& text);
