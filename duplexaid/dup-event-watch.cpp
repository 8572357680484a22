// The event watcher: for a printer whose queue tells nothing, one guide per
// job, each job kept until its named job event is set (by its guide when the
// user closes it, or by any other process). It never waits for the window
// thread while it holds the list lock: a job is unlinked under the lock, and
// its guide closed, its event closed and its record freed after the release,
// in that order, so a closing guide never sets an event already closed.
#include <vector>

#include "dup.h"

namespace {

// The quit event, the wake event and at most this many job events: 51, below
// the wait's limit of 64.
constexpr size_t kMostJobEvents = 49;

struct WaitList {
  std::vector<HANDLE> handles;
  std::vector<DupJobNode*> jobs;  // jobs[n] owns handles[n + 2]
};

// The wait list from the job list, in list order (lock held).
void local_Rebuild(DupPrinterEntry* entry, WaitList* list) {
  list->handles.assign({g_dup.quitEvent, entry->wakeEvent});
  list->jobs.clear();
  for (DupJobNode* job = entry->jobs; job && list->jobs.size() < kMostJobEvents; job = job->next) {
    // A job without an event makes the wait fail, which ends the watcher.
    list->handles.push_back(job->jobEvent);
    list->jobs.push_back(job);
  }
}

// The jobs whose guide nobody asked for yet, their guide fields cleared
// (lock held). Several jobs may have come with one wake.
std::vector<DupJobNode*> local_NewJobs(DupPrinterEntry* entry) {
  std::vector<DupJobNode*> fresh;
  for (DupJobNode* job = entry->jobs; job; job = job->next) {
    if (job->guideAsked) continue;
    job->guideAsked = 1;
    job->jobGuide = nullptr;
    fresh.push_back(job);
  }
  return fresh;
}

void local_AskGuides(const std::vector<DupJobNode*>& jobs) {
  // Only this watcher removes the entry's jobs, so each stays valid here.
  for (DupJobNode* job : jobs) SendMessageW(g_dup.mainWindow, WM_DUP_JOBGUIDE, 0, reinterpret_cast<LPARAM>(job));
}

// Closes a job unlinked from its entry (lock not held): guide, event, record.
void local_Finish(DupJobNode* job) {
  dup_Lock();
  HWND guide = job->jobGuide;
  dup_Unlock();
  dup_CloseGuide(guide, job);
  dup_JobFree(job);
}

void local_Unlink(DupPrinterEntry* entry, DupJobNode* job) {
  for (DupJobNode** link = &entry->jobs; *link; link = &(*link)->next) {
    if (*link == job) {
      *link = job->next;
      job->next = nullptr;
      return;
    }
  }
}

}  // namespace

DWORD dup_EventWatchThread(LPVOID parameter) {
  auto* entry = static_cast<DupPrinterEntry*>(parameter);
  WaitList list;
  dup_Lock();
  local_Rebuild(entry, &list);
  std::vector<DupJobNode*> fresh = local_NewJobs(entry);
  dup_Unlock();
  local_AskGuides(fresh);

  for (;;) {
    const DWORD woke =
        WaitForMultipleObjects(static_cast<DWORD>(list.handles.size()), list.handles.data(), FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0 + 1) {
      dup_Lock();
      local_Rebuild(entry, &list);
      fresh = local_NewJobs(entry);
      dup_Unlock();
      local_AskGuides(fresh);
      continue;
    }
    if (woke < WAIT_OBJECT_0 + 2 || woke >= WAIT_OBJECT_0 + list.handles.size()) break;  // quit, failed, timed out
    // A job's event: that job is done.
    DupJobNode* done = list.jobs[woke - WAIT_OBJECT_0 - 2];
    dup_Lock();
    local_Unlink(entry, done);
    const bool last = !dup_NeedsGuide(entry);
    if (last) entry->closing = 1;
    else local_Rebuild(entry, &list);
    dup_Unlock();
    local_Finish(done);
    if (last) break;
  }

  return dup_EndWatcher(entry, local_Finish);
}
