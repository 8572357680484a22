// Progress objects: a modal dialog with a Cancel button over a worker
// thread, the UI time-out, and the report of the result. A progress whose
// worker outlives its dialog lingers in the device's chain until the
// device goes, which waits for the worker.
#include <cstring>

#include "adc-local.h"

namespace {

int local_Work(AdcProgress* progress) {
  return progress->dialogId == ADC_IDD_SEARCHING ? AdcDevice_Search(progress) : AdcDevice_Retrieve(progress);
}

DWORD CALLBACK local_WorkerThread(LPVOID parameter) {
  auto* progress = static_cast<AdcProgress*>(parameter);
  const int result = local_Work(progress);
  EnterCriticalSection(&progress->lock);
  progress->workDone = TRUE;
  HWND window = progress->window;
  LeaveCriticalSection(&progress->lock);
  // Never under the lock: the dialog takes it while it handles the message.
  if (window != nullptr) SendMessageA(window, ADC_WM_WORKDONE, 0, static_cast<LPARAM>(result));
  return static_cast<DWORD>(result);
}

AdcProgress* local_Progress(AdcDialog* dialog) { return reinterpret_cast<AdcProgress*>(dialog); }

BOOL local_Hook(AdcDialog* dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  AdcProgress* progress = local_Progress(dialog);
  if (message == WM_TIMER && wParam == reinterpret_cast<UINT_PTR>(progress)) {
    EndDialog(dialog->window, ADC_WORK_TIMEOUT);
    *result = TRUE;
    return TRUE;
  }
  if (message == ADC_WM_WORKDONE) {
    // Only this dialog's own worker ends it; a late message of a worker
    // whose dialog has gone is not for this one.
    EnterCriticalSection(&progress->lock);
    const bool own = progress->workDone != FALSE;
    LeaveCriticalSection(&progress->lock);
    if (own) EndDialog(dialog->window, static_cast<INT_PTR>(lParam));
    *result = TRUE;
    return TRUE;
  }
  return FALSE;
}

INT_PTR local_Init(AdcDialog* dialog) {
  AdcProgress* progress = local_Progress(dialog);
  EnterCriticalSection(&progress->lock);
  progress->window = dialog->window;
  LeaveCriticalSection(&progress->lock);
  if (progress->uiTimeout != 0) {
    progress->timerStarted =
        SetTimer(dialog->window, reinterpret_cast<UINT_PTR>(progress), progress->uiTimeout, nullptr) != 0;
  }
  progress->thread = CreateThread(nullptr, 0, local_WorkerThread, progress, 0, &progress->threadId);
  if (progress->thread == nullptr) {
    EndDialog(dialog->window, ADC_WORK_FAILED);
    return TRUE;
  }
  SetThreadPriority(progress->thread, THREAD_PRIORITY_ABOVE_NORMAL);
  return TRUE;
}

INT_PTR local_Command(AdcDialog* dialog, int id, int) {
  if (id != IDCANCEL) return FALSE;
  AdcProgress* progress = local_Progress(dialog);
  EnterCriticalSection(&progress->lock);
  progress->cancel = TRUE;
  LeaveCriticalSection(&progress->lock);
  EndDialog(dialog->window, ADC_WORK_CANCELLED);
  return TRUE;
}

void local_Destroy(AdcDialog* dialog) {
  AdcProgress* progress = local_Progress(dialog);
  if (progress->timerStarted) KillTimer(dialog->window, reinterpret_cast<UINT_PTR>(progress));
  progress->timerStarted = FALSE;
  EnterCriticalSection(&progress->lock);
  progress->window = nullptr;
  LeaveCriticalSection(&progress->lock);
}

constexpr AdcDialogHandlers kProgressHandlers = {local_Hook, local_Init, local_Command, nullptr, local_Destroy};

// Waits for the worker. On the dialogs' own thread the sends of a worker
// that saw the dialog still there are served meanwhile, so it can end.
void local_WaitForWorker(AdcProgress* progress) {
  if (progress->thread == nullptr) return;
  if (GetCurrentThreadId() != progress->uiThread) {
    WaitForSingleObject(progress->thread, INFINITE);
    return;
  }
  MSG msg;
  while (WaitForSingleObject(progress->thread, 20) == WAIT_TIMEOUT) PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace

AdcProgress* AdcProgress_Create(AdcDevice* device, WORD dialogId, const char* address, int protocol) {
  AdcProgress* progress = adc_New<AdcProgress>();
  if (progress == nullptr) return nullptr;
  progress->dialog.handlers = &kProgressHandlers;
  progress->dialogId = dialogId;
  progress->device = device;
  InitializeCriticalSection(&progress->lock);
  progress->messageId = -1;
  adc_CopyText(progress->address, sizeof progress->address, address);
  progress->protocol = protocol;
  progress->mode = device->mode;
  std::memcpy(progress->deviceOid, device->deviceOid, sizeof progress->deviceOid);
  std::memcpy(progress->modelName, device->modelName, sizeof progress->modelName);
  progress->communityGiven = device->communityGiven;
  if (device->communityInUse[0] != 0) {
    std::memcpy(progress->community, device->communityInUse, sizeof progress->community);
  } else {
    adc_DefaultCommunity(progress->community);
  }
  progress->uiTimeout = device->uiTimeout;
  progress->findTimeout = device->findTimeout;
  progress->findRetries = device->findRetries;
  progress->retrieveTimeout = device->retrieveTimeout;
  progress->retrieveRetries = device->retrieveRetries;
  if (dialogId == ADC_IDD_RETRIEVING) {
    // A retrieve releases the printer selected before at once, on the
    // caller's thread: from here on nothing is selected until it succeeds,
    // and an older worker still running can no longer store its own.
    EnterCriticalSection(&device->lock);
    progress->generation = ++device->generation;
    DVQHandle* previous = device->selected;
    device->selected = nullptr;
    device->networkAddress[0] = 0;
    LeaveCriticalSection(&device->lock);
    if (previous != nullptr) DvqBinding_UnInit(&device->dvq, previous);
  }
  progress->uiThread = GetCurrentThreadId();
  return progress;
}

bool AdcProgress_Run(AdcProgress* progress, HWND owner, int messageId) {
  AdcDevice* device = progress->device;
  progress->messageId = messageId;
  progress->resources = device->resources;
  const INT_PTR shown = AdcResourceSet_ShowDialog(&progress->resources, progress->dialogId, owner, &progress->dialog);
  const int result = static_cast<int>(shown);
  AdcDevice_ReportResult(device, owner, messageId, result);
  if (progress->thread != nullptr && WaitForSingleObject(progress->thread, 0) == WAIT_TIMEOUT) {
    EnterCriticalSection(&progress->lock);
    progress->next = device->lingering;
    LeaveCriticalSection(&progress->lock);
    device->lingering = progress;
    ++device->lingeringCount;
  } else {
    AdcProgress_Destroy(progress);
  }
  return result == ADC_WORK_DONE;
}

void AdcProgress_Destroy(AdcProgress* progress) {
  if (progress == nullptr) return;
  EnterCriticalSection(&progress->lock);
  AdcProgress* next = progress->next;
  progress->next = nullptr;
  LeaveCriticalSection(&progress->lock);
  AdcProgress_Destroy(next);
  local_WaitForWorker(progress);
  if (progress->thread != nullptr) CloseHandle(progress->thread);
  DeleteCriticalSection(&progress->lock);
  adc_Free(progress);
}

bool AdcProgress_Cancelled(AdcProgress* progress) {
  EnterCriticalSection(&progress->lock);
  const bool cancelled = progress->cancel != FALSE;
  LeaveCriticalSection(&progress->lock);
  return cancelled;
}

void AdcDevice_ReportResult(AdcDevice* device, HWND owner, int messageId, int result) {
  const AdcResourceSet* set = &device->resources;
  switch (result) {
    case ADC_WORK_DONE:
      device->lastResult = ADC_SUCCESS;
      break;
    case ADC_WORK_NOT_OPENED:
    case ADC_WORK_NONE_FOUND:
    case ADC_WORK_TIMEOUT:
      if (messageId == 0) {
        AdcResourceSet_FormattedWarning(set, owner, ADC_IDS_NOT_FOUND, device->modelName);
      } else if (messageId > 0) {
        AdcResourceSet_Warning(set, owner, static_cast<UINT>(messageId), MB_SETFOREGROUND | MB_ICONWARNING);
      }
      break;
    case ADC_WORK_CANCELLED:
      device->lastResult = ADC_CANCELLED;
      break;
    default:
      AdcDevice_Error(device, owner, ADC_IDS_INTERNAL, AdcResourceSet_RtlFlags(set));
      break;
  }
}
