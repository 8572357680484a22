// duplexaid: the manual-duplex guide. One instance per logon session owns a
// hidden main window, the list of watched printers with one watcher thread
// each, and the guide dialogs; later starts hand their command line to it.
//
// The program's code lives in this library so that tests can run its window
// thread in-process (dup_Run); the program's main only passes its argument
// text.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

// ---------------------------------------------------------------- messages

// To the main window.
#define WM_DUP_COMMANDLINE (WM_USER + 102)   // wParam: global atom of an argument text
#define WM_DUP_THREADDONE (WM_USER + 103)    // lParam: the entry whose watcher ended
#define WM_DUP_PRINTERGUIDE (WM_USER + 104)  // lParam: printer entry (sent by its queue watcher)
#define WM_DUP_JOBGUIDE (WM_USER + 105)      // lParam: job record (sent by its event watcher)
// To a guide: it destroys itself without marking anything. lParam: the
// entry or job the sender means (0: whichever it stands for).
#define WM_DUP_CLOSEGUIDE (WM_USER + 102)

// Named objects and the main window.
#define DUP_MUTEX_NAME u"DUPLEXAIDDUPMutex"
#define DUP_CLASS_NAME u"DUPLEXAIDDUPWndClass"
#define DUP_WINDOW_TITLE u"KWTRJPDUP"
#define DUP_JOB_EVENT_PREFIX u"Global\\DLJOB:"
#define DUP_EXIT_TIMER 1
#define DUP_EXIT_DELAY_MS 1000

// Resources.
#define DUP_TEMPLATE_MANUAL_FEEDER 102  // tray 4
#define DUP_TEMPLATE_PAPER_TRAY 103     // tray 1
#define DUP_BITMAP_TURN_OVER 131
#define DUP_BITMAP_EVEN_PAGES 132
#define DUP_BITMAP_INTO_TRAY 133
#define DUP_ICON_PROGRAM 200
#define DUP_STRING_FIRST 2001
#define DUP_STRING_LAST 2020

// ---------------------------------------------------------------- records

constexpr size_t kDupPrinterNameChars = 260;

// The values of one command line, as parsed (before defaults).
struct DupCommandLine {
  bool hasId = false;
  LONG jobId = 0;
  std::u16string idText;  // the raw "ID:" value: names the job event
  LANGID language = 0;    // 0: missing or not accepted
  DWORD tray = 0;
  DWORD duplex = 0;
  std::u16string printer;  // empty: missing
};

// One job waiting for its guide.
struct DupJobNode {
  LONG jobId;          // 0 once the queue watcher found it finished
  DWORD seen;          // 1 once found in the printer's queue
  HANDLE jobEvent;     // "Global\DLJOB:<ID text>", or null
  LANGID language;     // 1033 or 1041
  DWORD tray;          // 1 or 4
  DWORD duplex;        // 1, 2 or 3
  HWND jobGuide;       // the event watcher's guide for this job
  DWORD closedByUser;  // the user closed the printer guide while it stood for this job
  DupJobNode* next;
  DWORD guideAsked;    // its event watcher has asked for its guide
};

// One printer with jobs waiting for guides.
struct DupPrinterEntry {
  WCHAR printerName[kDupPrinterNameChars];
  HWND printerGuide;     // the queue watcher's guide
  HANDLE watcherThread;
  HANDLE wakeEvent;      // automatic reset; set when a job is appended
  DWORD kind;            // 1 queue-watched, 0 event-watched
  DupJobNode* jobs;
  DupPrinterEntry* next;
  DWORD closing;         // its watcher is ending; new jobs go to a new entry
};

// The process-wide state of the running instance.
struct DupProcess {
  HINSTANCE instance;  // where the templates, strings and pictures are
  ATOM atom;           // the program's own argument text
  HANDLE mutex;        // the single-instance mutex
  HANDLE listLock;     // guards the printer list and every job list
  HANDLE quitEvent;    // manual reset, never reset once set
  DupPrinterEntry* printers;
  HWND mainWindow;
  HFONT headingFont;   // made on first use by a guide
};

extern DupProcess g_dup;

// ------------------------------------------------------------ command line

// dup_ArgumentText: the command line without its first token (the program,
// quoted or up to the first blank) and the blanks after it.
std::u16string dup_ArgumentText(std::u16string_view commandLine);

// dup_ParseCommandLine: the values of an argument text (no defaults).
DupCommandLine dup_ParseCommandLine(std::u16string_view text);

// dup_LanguageOf: the guide language of a Windows language id (1033 or
// 1041), 0 when its primary language is not in the table.
LANGID dup_LanguageOf(LONG languageId);

// dup_StartsNoCase: whether text begins with prefix, ASCII letters compared
// without regard to case.
bool dup_StartsNoCase(std::u16string_view text, std::u16string_view prefix);

// dup_JobCreate: a job record of a parsed line with an ID, defaults filled
// in and its job event made (null event when it cannot be). Null when the
// line has no ID or memory runs out. dup_JobFree closes the event and frees.
DupJobNode* dup_JobCreate(const DupCommandLine& line, std::u16string* printer);
void dup_JobFree(DupJobNode* job);

// dup_MakeObject: the security attributes of the program's named objects:
// self-relative, group Everyone, a DACL granting Everyone GENERIC_ALL. Each
// object gets its own, freed by dup_FreeObjectAttributes.
struct DupObjectAttributes {
  SECURITY_ATTRIBUTES attributes;
  void* descriptor;  // LocalAlloc'ed self-relative descriptor
};
bool dup_MakeObjectAttributes(DupObjectAttributes* out);
void dup_FreeObjectAttributes(DupObjectAttributes* attributes);

// ---------------------------------------------------------------- program

// dup_Main: the whole program for an argument text; its exit code.
int dup_Main(HINSTANCE instance, std::u16string_view argumentText);

// The main window's procedure.
LRESULT CALLBACK dup_MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --------------------------------------------------------- entries, watchers

// dup_Admit: takes the job (window thread); appends it to its printer's
// entry, starts a new entry with its watcher, or drops it.
void dup_Admit(DupJobNode* job, const std::u16string& printer);
// dup_RemoveEntry: WM_DUP_THREADDONE (window thread).
void dup_RemoveEntry(DupPrinterEntry* entry);
// dup_IsBidiPort: 1 when the printer is followed through its queue (local,
// bidirectional, on USB001..USB127 or a standard TCP/IP port), else 0.
DWORD dup_IsBidiPort(LPCWSTR printerName);
// The watcher threads (parameter: the entry); each ends with 0 and posts
// WM_DUP_THREADDONE.
DWORD dup_QueueWatchThread(LPVOID entry);
DWORD dup_EventWatchThread(LPVOID entry);

// dup_NeedsGuide: whether any job of the entry is printed two-sided (lock
// held; false for an empty list).
bool dup_NeedsGuide(const DupPrinterEntry* entry);
// dup_EndWatcher: a watcher's last step: the entry marked closing and its
// remaining jobs taken off under the lock, each handed to finish after the
// release, then WM_DUP_THREADDONE posted with the entry. Returns 0, the
// thread's result.
DWORD dup_EndWatcher(DupPrinterEntry* entry, void (*finish)(DupJobNode* job));

// The list lock.
void dup_Lock();
void dup_Unlock();
// dup_StartExitTimer: timer 1 of the main window, 1,000 ms.
void dup_StartExitTimer();

// ------------------------------------------------------------------ guides

// WM_DUP_PRINTERGUIDE / WM_DUP_JOBGUIDE (window thread).
void dup_ShowPrinterGuide(DupPrinterEntry* entry);
void dup_ShowJobGuide(DupJobNode* job);
// dup_CloseGuide: closes a guide that stands for owner (entry or job), from
// any thread without the list lock.
void dup_CloseGuide(HWND guide, const void* owner);
INT_PTR CALLBACK dup_PrinterGuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK dup_JobGuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// dup_GuideString: string id of the program in exactly language, when it
// has at most limit characters; empty otherwise.
std::u16string dup_GuideString(UINT id, LANGID language, size_t limit);
