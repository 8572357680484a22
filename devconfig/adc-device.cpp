// The device object: its defaults, its attributes, the mapping of
// devquery's results and its destruction.
#include <cstring>
#include <iterator>
#include <string_view>

#include "adc-local.h"

namespace {

constexpr DWORD kDefaultUiTimeout = 60000;
constexpr DWORD kDefaultFindTimeout = 2000;
constexpr DWORD kDefaultFindRetries = 0;
constexpr DWORD kDefaultRetrieveTimeout = 3000;
constexpr DWORD kDefaultRetrieveRetries = 1;
constexpr size_t kCommunityChars = 32;

LONG local_Long(const void* value) {
  LONG number;
  std::memcpy(&number, value, sizeof number);
  return number;
}

WORD local_Word(const void* value) {
  WORD number;
  std::memcpy(&number, value, sizeof number);
  return number;
}

// Seconds as milliseconds; a negative count is taken as 0, a count too
// large for the clock as the longest time that is not INFINITE.
DWORD local_Milliseconds(const void* value) {
  const LONG seconds = local_Long(value);
  if (seconds <= 0) return 0;
  const ULONGLONG ms = static_cast<ULONGLONG>(seconds) * 1000u;
  return ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
}

DWORD local_Count(const void* value) {
  const LONG count = local_Long(value);
  return count < 0 ? 0u : static_cast<DWORD>(count);
}

AdcResult local_SetLanguage(AdcDevice* d, const void* v) {
  d->resources.language = local_Word(v);
  return ADC_SUCCESS;
}
AdcResult local_SetUiTimeout(AdcDevice* d, const void* v) {
  d->uiTimeout = local_Milliseconds(v);
  return ADC_SUCCESS;
}
AdcResult local_SetFindTimeout(AdcDevice* d, const void* v) {
  d->findTimeout = local_Milliseconds(v);
  return ADC_SUCCESS;
}
AdcResult local_SetFindRetries(AdcDevice* d, const void* v) {
  d->findRetries = local_Count(v);
  return ADC_SUCCESS;
}
AdcResult local_SetRetrieveTimeout(AdcDevice* d, const void* v) {
  d->retrieveTimeout = local_Milliseconds(v);
  return ADC_SUCCESS;
}
AdcResult local_SetRetrieveRetries(AdcDevice* d, const void* v) {
  d->retrieveRetries = local_Count(v);
  return ADC_SUCCESS;
}
AdcResult local_SetMode(AdcDevice* d, const void* v) {
  d->mode = local_Word(v);
  return ADC_SUCCESS;
}
AdcResult local_SetTryAddress(AdcDevice* d, const void* v) {
  adc_CopyText(d->ewsTryAddress, sizeof d->ewsTryAddress, static_cast<const char*>(v));
  return ADC_SUCCESS;
}
// A longer community is refused, not cut: a cut name is another secret.
AdcResult local_SetCommunity(AdcDevice* d, const void* v) {
  const char* text = static_cast<const char*>(v);
  if (std::strlen(text) > kCommunityChars) return ADC_BAD_ARGUMENT;
  adc_CopyText(d->callerCommunity, sizeof d->callerCommunity, text);
  adc_CopyText(d->communityInUse, sizeof d->communityInUse, text);
  d->communityGiven = TRUE;
  return ADC_SUCCESS;
}

struct AdcAttribute {
  std::string_view name;
  AdcResult (*set)(AdcDevice* device, const void* value);
};

constexpr AdcAttribute kAttributes[] = {
    {ADC_ATTR_LANGID, local_SetLanguage},
    {ADC_ATTR_UITIMEOUT, local_SetUiTimeout},
    {ADC_ATTR_FINDTIMEOUT, local_SetFindTimeout},
    {ADC_ATTR_FINDRETRIES, local_SetFindRetries},
    {ADC_ATTR_RETRTIMEOUT, local_SetRetrieveTimeout},
    {ADC_ATTR_RETRRETRIES, local_SetRetrieveRetries},
    {ADC_ATTR_MODE, local_SetMode},
    {ADC_ATTR_EWSTRYADDRESS, local_SetTryAddress},
    {ADC_ATTR_COMMUNITYNAME, local_SetCommunity},
};
static_assert(std::size(kAttributes) == 9);

}  // namespace

AdcDevice* AdcDevice_Create(const char* portLibrary, const char* devquery) {
  AdcDevice* device = adc_New<AdcDevice>();
  if (device == nullptr) return nullptr;
  device->resources = {g_adcModule.self, GetUserDefaultLangID()};
  PortBinding_Create(&device->port, portLibrary);
  DvqBinding_Init(&device->dvq, devquery);
  device->lastResult = ADC_SUCCESS;
  device->mode = 1;
  device->protocol = 1;
  device->uiTimeout = kDefaultUiTimeout;
  device->findTimeout = kDefaultFindTimeout;
  device->findRetries = kDefaultFindRetries;
  device->retrieveTimeout = kDefaultRetrieveTimeout;
  device->retrieveRetries = kDefaultRetrieveRetries;
  device->searchProtocol = 1;
  adc_CopyText(device->broadcastAddress, sizeof device->broadcastAddress, "255.255.255.255");
  InitializeCriticalSection(&device->lock);
  return device;
}

void AdcDevice_Destroy(AdcDevice* device) {
  if (device == nullptr) return;
  AdcProgress_Destroy(device->lingering);
  device->lingering = nullptr;
  device->lingeringCount = 0;
  if (device->selected != nullptr) DvqBinding_UnInit(&device->dvq, device->selected);
  device->selected = nullptr;
  DvqBinding_Release(&device->dvq);
  PortBinding_Release(&device->port);
  DeleteCriticalSection(&device->lock);
  device->~AdcDevice();
  adc_Free(device);
}

AdcResult AdcDevice_SetAttribute(AdcDevice* device, const char* name, const void* value) {
  if (device == nullptr || name == nullptr || value == nullptr) return ADC_BAD_ARGUMENT;
  for (const AdcAttribute& attribute : kAttributes)
    if (attribute.name == name) return attribute.set(device, value);
  return ADC_UNDEFINED;
}

AdcResult AdcDevice_MapResult(int result) {
  switch (result) {
    case DVQ_OK: return ADC_SUCCESS;
    case DVQ_UNKNOWN: return ADC_UNDEFINED;
    case DVQ_BAD_ARGUMENT: return ADC_BAD_ARGUMENT;
    case DVQ_NO_HANDLE: return ADC_NO_MEMORY;
    default: return ADC_ERROR;
  }
}

AdcResult AdcDevice_Error(AdcDevice* device, HWND owner, UINT textId, UINT flags) {
  AdcResourceSet_MessageBox(&device->resources, owner, textId, ADC_IDS_ERROR, flags);
  switch (textId) {
    case ADC_IDS_INTERNAL: device->lastResult = ADC_ERROR; break;
    case ADC_IDS_NO_MEMORY: device->lastResult = ADC_NO_MEMORY; break;
    case ADC_IDS_NO_NETWORK:
    case ADC_IDS_NO_IP: device->lastResult = ADC_NO_NETWORK; return ADC_NO_NETWORK;
    default: return ADC_ERROR;
  }
  return device->lastResult;
}

DVQHandle* AdcDevice_LockSelected(AdcDevice* device) {
  EnterCriticalSection(&device->lock);
  return device->selected;
}

void AdcDevice_Unlock(AdcDevice* device) { LeaveCriticalSection(&device->lock); }
