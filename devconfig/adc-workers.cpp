// The workers of the progress dialogs: opening one printer (retrieve), the
// search by broadcast or address, and the host-name probe of each printer
// found. Each reads only its progress's copies and the devquery binding,
// and touches the device's selection under the device lock.
#include <cstring>

#include "adc-local.h"

namespace {

constexpr char kCommunityGet[] = "CmdSetCommunityGetOption";
constexpr char kCommunityFind[] = "CmdSetCommunityFind";
constexpr size_t kNetworkAddressChars = 30;
// devquery's list of a search is finite; this only bounds a faulty one.
constexpr int kMaxFound = 4096;

const char* local_HostKey(int protocol) { return protocol == 1 ? "SysName" : "NetWareSAPUnitName"; }

}  // namespace

int AdcDevice_Retrieve(AdcProgress* progress) {
  AdcDevice* device = progress->device;
  DvqBinding* dvq = &device->dvq;
  DVQHandle* handle = nullptr;
  if (DvqBinding_Init(dvq, &handle) != DVQ_OK || handle == nullptr) return ADC_WORK_FAILED;
  if (progress->communityGiven && DvqBinding_CommandString(dvq, handle, kCommunityGet, progress->community) != 0) {
    DvqBinding_UnInit(dvq, handle);
    return ADC_WORK_NOT_OPENED;
  }
  int result = DvqBinding_InitDevice(dvq, handle, progress->address, static_cast<DWORD>(progress->protocol),
                                     progress->retrieveTimeout, progress->retrieveRetries);
  if (result == DVQ_OK) {
    if (DvqBinding_IsSupportedOID(dvq, handle, progress->deviceOid) == 0) {
      DvqBinding_UnInit(dvq, handle);
      return ADC_WORK_NOT_OPENED;
    }
    // Mode 2 serves the network address only; the options are not read.
    if (progress->mode == 1) result = DvqBinding_RefreshOptions(dvq, handle);
  }
  if (AdcProgress_Cancelled(progress) || result != DVQ_OK) {
    DvqBinding_UnInit(dvq, handle);
    return result != DVQ_OK ? ADC_WORK_NOT_OPENED : ADC_WORK_CANCELLED;
  }
  bool stored = false;
  EnterCriticalSection(&device->lock);
  if (progress->generation == device->generation) {
    device->selected = handle;
    device->protocol = progress->protocol;
    char cut[kNetworkAddressChars + 1];
    adc_CopyText(cut, sizeof cut, progress->address);
    adc_CopyText(device->networkAddress, sizeof device->networkAddress, cut);
    stored = true;
  }
  LeaveCriticalSection(&device->lock);
  if (!stored) {
    // A newer retrieve has begun: this printer is not the one selected.
    DvqBinding_UnInit(dvq, handle);
    return ADC_WORK_CANCELLED;
  }
  return ADC_WORK_DONE;
}

int AdcDevice_Search(AdcProgress* progress) {
  DvqBinding* dvq = &progress->device->dvq;
  DVQHandle* handle = nullptr;
  if (DvqBinding_Init(dvq, &handle) != DVQ_OK || handle == nullptr) return ADC_WORK_FAILED;
  DvqBinding_FindClearFilter(dvq, handle);
  if (progress->deviceOid[0] != 0) DvqBinding_FindAddFilter(dvq, handle, progress->deviceOid);
  if (progress->communityGiven && DvqBinding_CommandString(dvq, handle, kCommunityFind, progress->community) != 0) {
    DvqBinding_UnInit(dvq, handle);
    return ADC_WORK_NOT_OPENED;
  }
  int count = 0;
  const int found = DvqBinding_FindDeviceSNMP(dvq, handle, progress->address, static_cast<DWORD>(progress->protocol),
                                              progress->findTimeout, progress->findRetries, &count);
  const bool cancelled = AdcProgress_Cancelled(progress);
  if (found != DVQ_OK || cancelled || count == 0) {
    DvqBinding_UnInit(dvq, handle);
    return cancelled ? ADC_WORK_CANCELLED : found != DVQ_OK ? ADC_WORK_FAILED : ADC_WORK_NONE_FOUND;
  }
  char address[40], model[256], oid[256], host[256], line[40 + 1 + 256];
  BYTE flag = 0;
  int added = 0;
  for (int n = 0; n < kMaxFound && DvqBinding_GetDeviceNext(dvq, handle, address, model, &flag, oid) != 0; ++n) {
    address[sizeof address - 1] = 0;
    if (!AdcDevice_ProbeHostName(progress, address, progress->protocol, host)) continue;
    if (AdcProgress_Cancelled(progress)) {
      DvqBinding_UnInit(dvq, handle);
      return ADC_WORK_CANCELLED;
    }
    // Lines go to the list only while the dialog is up: after a time-out
    // the list is not this search's any more.
    EnterCriticalSection(&progress->lock);
    const bool shown = progress->window != nullptr;
    LeaveCriticalSection(&progress->lock);
    if (!shown || progress->list == nullptr) continue;
    std::strcpy(line, address);
    std::strcat(line, "\t");
    std::strcat(line, host);
    SendMessageA(progress->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    SendMessageA(progress->list, LB_SETITEMDATA, static_cast<WPARAM>(added), progress->protocol);
    ++added;
  }
  DvqBinding_UnInit(dvq, handle);
  return ADC_WORK_DONE;
}

bool AdcDevice_ProbeHostName(AdcProgress* progress, const char* address, int protocol, char host[256]) {
  DvqBinding* dvq = &progress->device->dvq;
  host[0] = 0;
  DVQHandle* handle = nullptr;
  if (DvqBinding_Init(dvq, &handle) != DVQ_OK || handle == nullptr) return false;
  if (progress->communityGiven && DvqBinding_CommandString(dvq, handle, kCommunityGet, progress->community) != 0) {
    DvqBinding_UnInit(dvq, handle);
    return false;
  }
  DvqBinding_InitDevice(dvq, handle, address, static_cast<DWORD>(protocol), progress->retrieveTimeout,
                        progress->retrieveRetries);
  DvqBinding_RefreshOptions(dvq, handle);
  const bool read = DvqBinding_GetString(dvq, handle, local_HostKey(protocol), 0, host) == DVQ_OK;
  host[255] = 0;
  DvqBinding_UnInit(dvq, handle);
  return read;
}
