// The queue watcher: follows a local bidirectional printer's queue in the
// spooler and keeps one guide for the printer, standing for its first
// pending job. It never waits for the window thread while it holds the list
// lock: guide requests, closes and shows go after the release.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "dup.h"

namespace {

constexpr DWORD kJobBufferStep = 16384;
constexpr size_t kMostJobs = 50;
constexpr DWORD kWatchedChanges =
    PRINTER_CHANGE_SET_PRINTER | PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB;
constexpr DWORD kJobChanges = PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB;

// NT 4.0 and 5.0 list a printed job as pending; later versions keep it
// listed after it printed, so it is left out there.
bool local_LeaveOutPrinted() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  const bool old = (version.dwMajorVersion == 4 || version.dwMajorVersion == 5) && version.dwMinorVersion == 0;
  return !old;
}

struct QueueWatch {
  DupPrinterEntry* entry = nullptr;
  HANDLE printer = nullptr;
  HANDLE change = INVALID_HANDLE_VALUE;
  std::vector<BYTE> jobs;
  LANGID shownLanguage = 0;
  DWORD shownTray = 0;
};

void local_Open(QueueWatch* watch) {
  OpenPrinterW(watch->entry->printerName, &watch->printer, nullptr);
  watch->change = watch->printer ? FindFirstPrinterChangeNotification(watch->printer, kWatchedChanges, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
}

void local_Close(QueueWatch* watch) {
  if (watch->change != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(watch->change);
  if (watch->printer) ClosePrinter(watch->printer);
  watch->change = INVALID_HANDLE_VALUE;
  watch->printer = nullptr;
}

// The notification cannot be read (the printer was renamed, for one): the
// printer is opened again under the name it goes by now (lock held).
void local_Reopen(QueueWatch* watch) {
  DWORD needed = 0;
  if (watch->printer) GetPrinterW(watch->printer, 4, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed != 0 && GetPrinterW(watch->printer, 4, info.data(), needed, &needed)) {
    PRINTER_INFO_4W four;
    std::memcpy(&four, info.data(), sizeof four);
    if (four.pPrinterName) {
      const size_t chars = std::min(std::char_traits<char16_t>::length(four.pPrinterName), kDupPrinterNameChars - 1);
      std::memset(watch->entry->printerName, 0, sizeof watch->entry->printerName);
      std::memcpy(watch->entry->printerName, four.pPrinterName, chars * sizeof(WCHAR));
    }
  }
  local_Close(watch);
  local_Open(watch);
}

// The identifiers of the queue's pending jobs (at most 50), or false when
// the buffer cannot be grown (lock held).
bool local_ReadQueue(QueueWatch* watch, std::vector<DWORD>* ids) {
  ids->clear();
  DWORD needed = 0, returned = 0;
  bool listed = EnumJobsW(watch->printer, 0, 0xFFFFFFFF, 1, watch->jobs.data(), static_cast<DWORD>(watch->jobs.size()),
                          &needed, &returned) != FALSE;
  if (!listed) {
    const size_t grown = std::max<size_t>(watch->jobs.size() + kJobBufferStep, needed);
    try {
      watch->jobs.assign(grown, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    listed = EnumJobsW(watch->printer, 0, 0xFFFFFFFF, 1, watch->jobs.data(), static_cast<DWORD>(watch->jobs.size()),
                       &needed, &returned) != FALSE;
  }
  // A queue that cannot be listed counts as empty.
  if (!listed) return true;
  const bool leaveOutPrinted = local_LeaveOutPrinted();
  for (DWORD i = 0; i < returned && ids->size() < kMostJobs; ++i) {
    JOB_INFO_1W info;
    std::memcpy(&info, watch->jobs.data() + i * sizeof info, sizeof info);
    if (leaveOutPrinted && (info.Status & JOB_STATUS_PRINTED)) continue;
    ids->push_back(info.JobId);
  }
  return true;
}

// Marks what the queue shows and removes the finished jobs (lock held).
void local_Settle(DupPrinterEntry* entry, const std::vector<DWORD>& ids) {
  for (DupJobNode* job = entry->jobs; job; job = job->next) {
    const bool listed = std::find(ids.begin(), ids.end(), static_cast<DWORD>(job->jobId)) != ids.end();
    if (listed) job->seen = 1;
    // A job never seen may not have reached the queue yet, unless the
    // queue is empty.
    if (ids.empty() || (!listed && job->seen)) job->jobId = 0;
  }
  DupJobNode** link = &entry->jobs;
  while (*link) {
    DupJobNode* job = *link;
    if (job->jobId == 0) {
      *link = job->next;
      dup_JobFree(job);
    } else {
      link = &job->next;
    }
  }
}

// What a round decided to do once the lock is released.
struct Requests {
  HWND show = nullptr;     // show this guide
  bool newGuide = false;   // close the guide, then ask for one for the first job
  HWND oldGuide = nullptr;
};

// Asks the window thread for a guide for the entry's first job, closing the
// one it has (lock not held).
void local_RequestGuide(DupPrinterEntry* entry, HWND oldGuide) {
  dup_CloseGuide(oldGuide, entry);
  SendMessageW(g_dup.mainWindow, WM_DUP_PRINTERGUIDE, 0, reinterpret_cast<LPARAM>(entry));
}

// Clears the guide field before a request and gives the guide that was
// there (lock held).
HWND local_TakeGuide(DupPrinterEntry* entry) {
  HWND guide = entry->printerGuide;
  entry->printerGuide = nullptr;
  return guide;
}

// Step 4.8: the guide for the first job F (lock held).
Requests local_Decide(QueueWatch* watch) {
  Requests requests;
  DupPrinterEntry* entry = watch->entry;
  const DupJobNode* first = entry->jobs;
  const bool guideOpen = entry->printerGuide && IsWindow(entry->printerGuide);
  if (guideOpen && first->duplex != 1 && first->language == watch->shownLanguage && first->tray == watch->shownTray) {
    // The guide shown stands for F from now on.
    requests.show = entry->printerGuide;
  } else if (!first->closedByUser) {
    watch->shownLanguage = first->language;
    watch->shownTray = first->tray;
    requests.newGuide = true;
    requests.oldGuide = local_TakeGuide(entry);
  }
  return requests;
}

}  // namespace

DWORD dup_QueueWatchThread(LPVOID parameter) {
  QueueWatch watch;
  watch.entry = static_cast<DupPrinterEntry*>(parameter);
  DupPrinterEntry* entry = watch.entry;
  dup_Lock();
  watch.shownLanguage = entry->jobs->language;
  watch.shownTray = entry->jobs->tray;
  HWND oldGuide = local_TakeGuide(entry);
  dup_Unlock();
  bool running = true;
  try {
    watch.jobs.assign(kJobBufferStep, 0);
  } catch (const std::bad_alloc&) {
    running = false;
  }
  local_Open(&watch);
  if (running) local_RequestGuide(entry, oldGuide);

  while (running) {
    HANDLE waitOn[3] = {g_dup.quitEvent, entry->wakeEvent, watch.change};
    const DWORD woke = WaitForMultipleObjects(3, waitOn, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 + 1 && woke != WAIT_OBJECT_0 + 2) break;  // quit, failed or timed out
    Requests requests;
    dup_Lock();
    DWORD changes = 0;
    bool readJobs = woke == WAIT_OBJECT_0 + 1;
    if (!FindNextPrinterChangeNotification(watch.change, &changes, nullptr, nullptr)) {
      local_Reopen(&watch);
      readJobs = true;
    } else if ((changes & kJobChanges) != 0 && changes != kWatchedChanges) {
      readJobs = true;
    }
    if (readJobs) {
      std::vector<DWORD> ids;
      if (!local_ReadQueue(&watch, &ids)) {
        entry->closing = 1;
        dup_Unlock();
        break;
      }
      local_Settle(entry, ids);
      if (!dup_NeedsGuide(entry)) {
        entry->closing = 1;
        dup_Unlock();
        break;
      }
    }
    requests = local_Decide(&watch);
    dup_Unlock();
    if (requests.show) ShowWindow(requests.show, SW_SHOW);
    if (requests.newGuide) local_RequestGuide(entry, requests.oldGuide);
  }

  // The end: no new job joins this entry from now on.
  dup_Lock();
  entry->closing = 1;
  HWND guide = local_TakeGuide(entry);
  dup_Unlock();
  local_Close(&watch);
  dup_CloseGuide(guide, entry);
  // The guide is gone: its jobs need only their events closed.
  return dup_EndWatcher(entry, dup_JobFree);
}
