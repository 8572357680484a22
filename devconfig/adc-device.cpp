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
// Counted in characters without the terminator; local_Set compares it with strlen before it copies
// anything.
constexpr size_t kCommunityChars = 32;

// The value comes through an untyped pointer, so memcpy is used: it reads a LONG from any
// alignment. All four bytes behind value must be readable.
LONG local_Long(const void* value) {
  LONG number;
  std::memcpy(&number, value, sizeof number);
  return number;
}

// Reads two bytes only, so a WORD is what the caller must supply for the language and the mode.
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
  // The product is taken in 64 bits, because 32 would wrap. 4294967 seconds give 4294967000 and
  // pass; 4294968 seconds give 4294968000, which is above INFINITE (4294967295), and become
  // 4294967294.
  const ULONGLONG ms = static_cast<ULONGLONG>(seconds) * 1000u;
  return ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
}

// Negative counts become 0 here; a plain cast would turn -1 into 4294967295 retries.
DWORD local_Count(const void* value) {
  const LONG count = local_Long(value);
  return count < 0 ? 0u : static_cast<DWORD>(count);
}

// The kind decides how local_Set reads the caller's untyped value: a LONG for kMilliseconds and
// kCount, a WORD for kLanguage and kMode, a NUL-terminated text for kTryAddress and kCommunity.
enum class AdcAttributeKind { kLanguage, kMilliseconds, kCount, kMode, kTryAddress, kCommunity };

// The pointer to member lets one case of local_Set serve several DWORD fields. It is null for the
// kinds whose target local_Set names itself.
struct AdcAttribute {
  std::string_view name;
  AdcAttributeKind kind;
  DWORD AdcDevice::*field;  // the time-outs and retry counts
};

// A kMilliseconds or kCount row must name a field, because local_Set uses the pointer without
// testing it. The order of the rows does not matter, as the lookup goes by name.
constexpr AdcAttribute kAttributes[] = {
    {ADC_ATTR_LANGID, AdcAttributeKind::kLanguage, nullptr},
    {ADC_ATTR_UITIMEOUT, AdcAttributeKind::kMilliseconds, &AdcDevice::uiTimeout},
    {ADC_ATTR_FINDTIMEOUT, AdcAttributeKind::kMilliseconds, &AdcDevice::findTimeout},
    {ADC_ATTR_FINDRETRIES, AdcAttributeKind::kCount, &AdcDevice::findRetries},
    {ADC_ATTR_RETRTIMEOUT, AdcAttributeKind::kMilliseconds, &AdcDevice::retrieveTimeout},
    {ADC_ATTR_RETRRETRIES, AdcAttributeKind::kCount, &AdcDevice::retrieveRetries},
    {ADC_ATTR_MODE, AdcAttributeKind::kMode, nullptr},
    {ADC_ATTR_EWSTRYADDRESS, AdcAttributeKind::kTryAddress, nullptr},
    {ADC_ATTR_COMMUNITYNAME, AdcAttributeKind::kCommunity, nullptr},
};
static_assert(std::size(kAttributes) == 9);

// Relies on AdcDevice_SetAttribute for a non-null value. The community is the one kind that can
// fail, and it does so before any field has changed.
AdcResult local_Set(AdcDevice* device, const AdcAttribute& attribute, const void* value) {
  const char* text = static_cast<const char*>(value);
  switch (attribute.kind) {
    case AdcAttributeKind::kLanguage:
      device->resources.language = local_Word(value);
      break;
    case AdcAttributeKind::kMilliseconds:
      device->*attribute.field = local_Milliseconds(value);
      break;
    case AdcAttributeKind::kCount:
      device->*attribute.field = local_Count(value);
      break;
    case AdcAttributeKind::kMode:
      device->mode = local_Word(value);
      break;
    case AdcAttributeKind::kTryAddress:
      adc_CopyText(device->ewsTryAddress, sizeof device->ewsTryAddress, text);
      break;
    case AdcAttributeKind::kCommunity:
      // A longer community is refused, not cut: a cut name is another secret.
      if (std::strlen(text) > kCommunityChars) return ADC_BAD_ARGUMENT;
      // The caller's community is stored twice, as the one given and as the one in use, so it
      // takes effect at once; communityGiven tells that it came from the caller.
      adc_CopyText(device->callerCommunity, sizeof device->callerCommunity, text);
      adc_CopyText(device->communityInUse, sizeof device->communityInUse, text);
      device->communityGiven = TRUE;
      break;
  }
  return ADC_SUCCESS;
}

}  // namespace

// Returns null when the device cannot be allocated. A devquery that cannot be loaded is not
// noticed here, because DvqBinding_Init only prepares the binding and the load waits for the first
// call. The result must be given back through AdcDevice_Destroy.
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
  // The IPv4 limited broadcast address, which reaches the hosts of the local network segment.
  adc_CopyText(device->broadcastAddress, sizeof device->broadcastAddress, "255.255.255.255");
  InitializeCriticalSection(&device->lock);
  return device;
}

// Accepts null. The lock is deleted here, so no other thread may still hold it, wait for it or use
// the device.
void AdcDevice_Destroy(AdcDevice* device) {
  if (device == nullptr) return;
  AdcProgress_Destroy(device->lingering);
  device->lingering = nullptr;
  device->lingeringCount = 0;
  // The handle goes back to devquery before the binding is released: the call needs the module
  // loaded and the binding's loadLock alive, and DvqBinding_Release ends both.
  if (device->selected != nullptr) DvqBinding_UnInit(&device->dvq, device->selected);
  device->selected = nullptr;
  DvqBinding_Release(&device->dvq);
  PortBinding_Release(&device->port);
  DeleteCriticalSection(&device->lock);
  device->~AdcDevice();
  adc_Free(device);
}

// The type behind value is fixed by the attribute's name and cannot be checked, so the caller must
// pass the matching LONG, WORD or text. A null argument gives ADC_BAD_ARGUMENT, a name without a
// row ADC_UNDEFINED; the comparison is exact, case included.
AdcResult AdcDevice_SetAttribute(AdcDevice* device, const char* name, const void* value) {
  if (device == nullptr || name == nullptr || value == nullptr) return ADC_BAD_ARGUMENT;
  for (const AdcAttribute& attribute : kAttributes)
    if (attribute.name == name) return local_Set(device, attribute, value);
  return ADC_UNDEFINED;
}

// Results without a case of their own, whatever their sign, end as ADC_ERROR.
AdcResult AdcDevice_MapResult(int result) {
  switch (result) {
    case DVQ_OK: return ADC_SUCCESS;
    case DVQ_UNKNOWN: return ADC_UNDEFINED;
    case DVQ_BAD_ARGUMENT: return ADC_BAD_ARGUMENT;
    case DVQ_NO_HANDLE: return ADC_NO_MEMORY;
    default: return ADC_ERROR;
  }
}

// Shows the message first, then turns the text's id into a result, so a caller can report and
// return in one statement. The box is shown for unlisted texts too.
AdcResult AdcDevice_Error(AdcDevice* device, HWND owner, UINT textId, UINT flags) {
  AdcResourceSet_MessageBox(&device->resources, owner, textId, ADC_IDS_ERROR, flags);
  switch (textId) {
    case ADC_IDS_INTERNAL: device->lastResult = ADC_ERROR; break;
    case ADC_IDS_NO_MEMORY: device->lastResult = ADC_NO_MEMORY; break;
    case ADC_IDS_NO_NETWORK:
    case ADC_IDS_NO_IP: device->lastResult = ADC_NO_NETWORK; return ADC_NO_NETWORK;
    // An unlisted text answers ADC_ERROR but leaves lastResult as it was, unlike the cases above.
    default: return ADC_ERROR;
  }
  return device->lastResult;
}

// The lock is entered before the handle is read and stays held on return, also when the answer is
// null, so each call needs one AdcDevice_Unlock. The handle is meant for use only until then.
DVQHandle* AdcDevice_LockSelected(AdcDevice* device) {
  EnterCriticalSection(&device->lock);
  return device->selected;
}

// Must run on the thread that called AdcDevice_LockSelected, since a critical section belongs to
// the thread that entered it.
void AdcDevice_Unlock(AdcDevice* device) { LeaveCriticalSection(&device->lock); }
