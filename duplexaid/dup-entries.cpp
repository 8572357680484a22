// Printer entries: admission of a job to its printer's entry (or a new
// entry with its watcher), the removal of an entry whose watcher ended, and
// the port test that chooses the watcher.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "dup.h"

namespace {

constexpr std::u16string_view kUsbPrefix = u"USB";
constexpr std::u16string_view kTcpMonitor = u"TCPMON.DLL";
constexpr int kHighestUsbPort = 127;

bool local_SameNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && dup_StartsNoCase(a, b);
}

// "USB" and a decimal number 1 to 127 right to the end ("USB001" is 1).
bool local_IsUsbPort(std::u16string_view port) {
  if (port.substr(0, kUsbPrefix.size()) != kUsbPrefix) return false;
  std::u16string_view number = port.substr(kUsbPrefix.size());
  if (number.empty()) return false;
  int value = 0;
  for (char16_t c : number) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > kHighestUsbPort) return false;
  }
  return value >= 1;
}

// Whether the port is served by the standard TCP/IP monitor.
bool local_IsTcpPort(std::u16string_view port) {
  DWORD needed = 0, returned = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned)) return false;
  for (DWORD i = 0; i < returned; ++i) {
    PORT_INFO_2W info;
    std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
    if (!info.pPortName || port != std::u16string_view(info.pPortName) || !info.pMonitorName) continue;
    if (dup_StartsNoCase(info.pMonitorName, kTcpMonitor)) return true;
  }
  return false;
}

// The entry of a printer name that still takes jobs, or null.
DupPrinterEntry* local_FindEntry(const std::u16string& printer) {
  for (DupPrinterEntry* entry = g_dup.printers; entry; entry = entry->next)
    if (!entry->closing && local_SameNoCase(entry->printerName, printer)) return entry;
  return nullptr;
}

// Whether an event-watched entry already has a job of that language and tray.
bool local_SamePairWaits(const DupPrinterEntry* entry, const DupJobNode* job) {
  for (const DupJobNode* other = entry->jobs; other; other = other->next)
    if (other->language == job->language && other->tray == job->tray) return true;
  return false;
}

void local_Append(DupPrinterEntry* entry, DupJobNode* job) {
  DupJobNode** tail = &entry->jobs;
  while (*tail) tail = &(*tail)->next;
  *tail = job;
}

// A new entry with the job as its only job and its watcher running; false
// when it cannot be made (the job is then the caller's).
bool local_NewEntry(DupJobNode* job, const std::u16string& printer) {
  auto* entry = new (std::nothrow) DupPrinterEntry{};
  if (!entry) return false;
  const size_t chars = std::min(printer.size(), kDupPrinterNameChars - 1);
  std::memcpy(entry->printerName, printer.data(), chars * sizeof(WCHAR));
  entry->wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  entry->kind = dup_IsBidiPort(entry->printerName);
  entry->jobs = job;
  if (entry->wakeEvent) {
    entry->watcherThread =
        CreateThread(nullptr, 0, entry->kind == 1 ? dup_QueueWatchThread : dup_EventWatchThread, entry, 0, nullptr);
  }
  if (!entry->watcherThread) {
    if (entry->wakeEvent) CloseHandle(entry->wakeEvent);
    delete entry;
    return false;
  }
  DupPrinterEntry** tail = &g_dup.printers;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return true;
}

}  // namespace

DWORD dup_IsBidiPort(LPCWSTR printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 0;
  DWORD kind = 0;
  DWORD needed = 0;
  GetPrinterW(printer, 5, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed != 0 && GetPrinterW(printer, 5, buffer.data(), needed, &needed)) {
    PRINTER_INFO_5W info;
    std::memcpy(&info, buffer.data(), sizeof info);
    const DWORD both = PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_LOCAL;
    if ((info.Attributes & both) == both && info.pPortName) {
      const std::u16string_view port(info.pPortName);
      if (port.substr(0, kUsbPrefix.size()) == kUsbPrefix) kind = local_IsUsbPort(port) ? 1 : 0;
      else kind = local_IsTcpPort(port) ? 1 : 0;
    }
  }
  ClosePrinter(printer);
  return kind;
}

void dup_Admit(DupJobNode* job, const std::u16string& printer) {
  dup_Lock();
  bool taken = false;
  if (DupPrinterEntry* entry = local_FindEntry(printer)) {
    // An event-watched printer shows one guide per language and tray at a
    // time; a queue-watched one takes every job, as its queue decides.
    const bool drop = entry->kind == 0 && (job->duplex == 1 || local_SamePairWaits(entry, job));
    if (!drop) {
      local_Append(entry, job);
      SetEvent(entry->wakeEvent);
      taken = true;
    }
  } else if (job->duplex != 1) {
    taken = local_NewEntry(job, printer);
  }
  const bool empty = g_dup.printers == nullptr;
  dup_Unlock();
  if (!taken) {
    dup_JobFree(job);
    if (empty) dup_StartExitTimer();
  }
}

bool dup_NeedsGuide(const DupPrinterEntry* entry) {
  for (const DupJobNode* job = entry->jobs; job; job = job->next)
    if (job->duplex != 1) return true;
  return false;
}

DWORD dup_EndWatcher(DupPrinterEntry* entry, void (*finish)(DupJobNode* job)) {
  dup_Lock();
  entry->closing = 1;
  DupJobNode* jobs = entry->jobs;
  entry->jobs = nullptr;
  dup_Unlock();
  while (jobs) {
    DupJobNode* next = jobs->next;
    finish(jobs);
    jobs = next;
  }
  PostMessageW(g_dup.mainWindow, WM_DUP_THREADDONE, 0, reinterpret_cast<LPARAM>(entry));
  return 0;
}

void dup_RemoveEntry(DupPrinterEntry* entry) {
  if (!entry) return;
  dup_Lock();
  if (!g_dup.printers) {
    dup_Unlock();
    return;
  }
  DupPrinterEntry** link = &g_dup.printers;
  while (*link && *link != entry) link = &(*link)->next;
  if (!*link) {
    dup_Unlock();
    return;
  }
  *link = entry->next;
  // The watcher released the lock for the last time before it posted.
  WaitForSingleObject(entry->watcherThread, INFINITE);
  CloseHandle(entry->watcherThread);
  CloseHandle(entry->wakeEvent);
  delete entry;
  const bool empty = g_dup.printers == nullptr;
  dup_Unlock();
  if (empty) dup_StartExitTimer();
}
