// The eight VTZADC_ exports over the device object.
#include <cstring>
#include <string_view>

#include "adc-local.h"

namespace {

constexpr size_t kValueChars = ADC_STRING_BUFFER - 1;

DWORD CALLBACK local_CloseThread(LPVOID parameter) {
  AdcDevice_Destroy(static_cast<AdcDevice*>(parameter));
  // devconfig's own reference goes last, by a call that never returns here.
  FreeLibraryAndExitThread(g_adcModule.self, 0);
}

// A value read through devquery on the selected printer, answered as the
// mapped last result of the binding (not the call's own answer).
template <typename Read>
AdcResult local_Value(AdcDevice* device, Read read) {
  DVQHandle* handle = AdcDevice_LockSelected(device);
  if (handle == nullptr) {
    AdcDevice_Unlock(device);
    return ADC_NOT_SELECTED;
  }
  read(handle);
  const AdcResult result = AdcDevice_MapResult(DvqBinding_LastResult(&device->dvq));
  AdcDevice_Unlock(device);
  return result;
}

}  // namespace

// VTZADC_OpenDevice: a device object for the port library and devquery.
// portLibrary, devquery: file names or paths (texts). Returns the object, or
// null for a null name or without memory. devconfig stays loaded until
// VTZADC_CloseDevice.
DRV_EXPORT AdcDevice* VTZADC_OpenDevice(const char* portLibrary, const char* devquery) {
  if (portLibrary == nullptr || devquery == nullptr) return nullptr;
  AdcDevice* device = AdcDevice_Create(portLibrary, devquery);
  if (device == nullptr) return nullptr;
  if (LoadLibraryExA(g_adcModule.path, nullptr, 0) == nullptr) {
    AdcDevice_Destroy(device);
    return nullptr;
  }
  return device;
}

// VTZADC_CloseDevice: destroys the device on a thread of its own, which
// unloads devconfig once as it ends; answers at once.
// device: from VTZADC_OpenDevice. Returns 0, or 2 for null.
DRV_EXPORT AdcResult VTZADC_CloseDevice(AdcDevice* device) {
  if (device == nullptr) return ADC_BAD_ARGUMENT;
  HANDLE thread = CreateThread(nullptr, 0, local_CloseThread, device, 0, nullptr);
  if (thread != nullptr) {
    CloseHandle(thread);
    return ADC_SUCCESS;
  }
  // No thread: the caller's thread does it, and the caller still holds
  // devconfig for the call.
  AdcDevice_Destroy(device);
  FreeLibrary(g_adcModule.self);
  return ADC_SUCCESS;
}

// VTZADC_SetAttribute: one attribute by name (exact case).
// value: points to the attribute's type. Returns 0, 2 for a null pointer
// (or a community over 32 characters), 3 for an unknown name.
DRV_EXPORT AdcResult VTZADC_SetAttribute(AdcDevice* device, const char* name, const void* value) {
  return AdcDevice_SetAttribute(device, name, value);
}

// VTZADC_SelectDevice: selects the printer behind the port, or through the
// search wizard owned by parent. portName may be null (empty). Returns
// the selection's result; 2 for a null device, model name or device OID.
DRV_EXPORT AdcResult VTZADC_SelectDevice(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                                         const char* deviceOid) {
  if (device == nullptr || modelName == nullptr || deviceOid == nullptr) return ADC_BAD_ARGUMENT;
  return AdcDevice_Select(device, parent, portName, modelName, deviceOid);
}

// VTZADC_GetValueBoolean / Integer / UInteger: an option value of the
// selected printer by devquery's key and tray index. Returns the mapped
// devquery result; 2 for a null pointer, 7 before a selection.
DRV_EXPORT AdcResult VTZADC_GetValueBoolean(AdcDevice* device, const char* key, WORD index, WORD* value) {
  if (device == nullptr || key == nullptr || value == nullptr) return ADC_BAD_ARGUMENT;
  return local_Value(device, [&](DVQHandle* h) { DvqBinding_GetBoolean(&device->dvq, h, key, index, value); });
}

DRV_EXPORT AdcResult VTZADC_GetValueInteger(AdcDevice* device, const char* key, WORD index, LONG* value) {
  if (device == nullptr || key == nullptr || value == nullptr) return ADC_BAD_ARGUMENT;
  return local_Value(device, [&](DVQHandle* h) { DvqBinding_GetInteger(&device->dvq, h, key, index, value); });
}

DRV_EXPORT AdcResult VTZADC_GetValueUInteger(AdcDevice* device, const char* key, WORD index, ULONG* value) {
  if (device == nullptr || key == nullptr || value == nullptr) return ADC_BAD_ARGUMENT;
  return local_Value(device, [&](DVQHandle* h) { DvqBinding_GetUInteger(&device->dvq, h, key, index, value); });
}

// VTZADC_GetValueString: a text value into 256 bytes: the network address
// and the community in use from devconfig itself, the host name by the
// protocol's name key, other keys from devquery. Results as above.
DRV_EXPORT AdcResult VTZADC_GetValueString(AdcDevice* device, const char* key, WORD index, char* value) {
  if (device == nullptr || key == nullptr || value == nullptr) return ADC_BAD_ARGUMENT;
  DVQHandle* handle = AdcDevice_LockSelected(device);
  if (handle == nullptr) {
    AdcDevice_Unlock(device);
    return ADC_NOT_SELECTED;
  }
  const std::string_view name(key);
  DvqBinding* dvq = &device->dvq;
  AdcResult result = ADC_SUCCESS;
  if (name == ADC_KEY_NETWORKADDRESS) {
    adc_CopyText(value, kValueChars + 1, device->networkAddress);
  } else if (name == ADC_KEY_COMMUNITYNAME) {
    adc_CopyText(value, kValueChars + 1, device->communityInUse);
  } else if (name == ADC_KEY_HOSTNAME) {
    const char* hostKey = device->protocol == 1 ? "SysName" : "NetWareSAPUnitName";
    result = AdcDevice_MapResult(DvqBinding_GetString(dvq, handle, hostKey, 0, value));
  } else if (name == ADC_KEY_MEDIACOLOR) {
    // devquery keeps no tray records: both calls answer -8, which maps to 1.
    value[0] = 0;
    int count = 0;
    BYTE record[1024] = {};
    DvqBinding_GetNumberOfInputTrayInfo(dvq, handle, &count);
    DvqBinding_GetInputTrayInfo(dvq, handle, index, record);
    result = AdcDevice_MapResult(DvqBinding_LastResult(dvq));
  } else {
    DvqBinding_GetString(dvq, handle, key, index, value);
    result = AdcDevice_MapResult(DvqBinding_LastResult(dvq));
  }
  AdcDevice_Unlock(device);
  return result;
}
