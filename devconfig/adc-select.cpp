// Selecting the printer a device object reads: from the address behind the
// printer port (mode 1), from its IP address or the try address (mode 2),
// else through the search wizard.
#include <cstring>

#include "adc-local.h"

namespace {

// One character less than a 256-byte field could hold beside its terminator. The cut is made by
// the size of the buffer in between.
constexpr size_t kSelectionChars = 254;

void local_Store(char (&field)[256], const char* text) {
  char cut[kSelectionChars + 1];
  adc_CopyText(cut, sizeof cut, text);
  adc_CopyText(field, sizeof field, cut);
}

// Only a test of shape: "a.b.c.d" passes too, and the retrieve then decides. An empty text has no
// dots and is skipped.
bool local_HasThreeDots(const char* text) {
  int dots = 0;
  for (const char* p = text; *p; ++p) dots += *p == '.';
  return dots == 3;
}

bool local_IsSelected(AdcDevice* device) {
  // The unlock follows whether or not a handle came back, so the lock is not kept when nothing is
  // selected.
  const bool selected = AdcDevice_LockSelected(device) != nullptr;
  AdcDevice_Unlock(device);
  return selected;
}

}  // namespace

AdcResult AdcDevice_Select(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                           const char* deviceOid) {
  local_Store(device->portName, portName);
  local_Store(device->modelName, modelName);
  local_Store(device->deviceOid, deviceOid);
  // The mode is tested first, so an unknown mode ends here without loading the binding.
  if ((device->mode != 1 && device->mode != 2) || !DvqBinding_Load(&device->dvq)) {
    AdcDevice_Error(device, parent, ADC_IDS_INTERNAL, 0);
    return ADC_ERROR;
  }
  const AdcResult automatic = device->mode == 1 ? AdcDevice_SelectByPort(device, parent)
                                                : AdcDevice_SelectByIpPort(device, parent);
  // Only ADC_ERROR leads on to the wizard. Any other result, also one that AdcDevice_Error gave
  // for a missing network, is final.
  if (automatic != ADC_ERROR) return automatic;
  // A wizard that cannot be shown answers why, never success.
  if (AdcWizard_Run(device, parent) == -1) return device->lastResult != ADC_SUCCESS ? device->lastResult : ADC_ERROR;
  return ADC_SUCCESS;
}

AdcResult AdcDevice_SelectByPort(AdcDevice* device, HWND parent) {
  // One of the two transports is enough here; the port's address decides later which is used.
  if (DvqBinding_TransportAvailable(&device->dvq, DVQ_PROTOCOL_IP) != 1 &&
      DvqBinding_TransportAvailable(&device->dvq, DVQ_PROTOCOL_IPX) != 1) {
    return AdcDevice_Error(device, parent, ADC_IDS_NO_NETWORK, 0);
  }
  char address[ADC_PORT_ADDRESS_BYTES];
  const int kind = PortBinding_GetAddress(&device->port, device->portName, address);
  if (kind == 0) return ADC_ERROR;
  // The kind of address found serves as the protocol of the retrieve. Message id -1 keeps
  // AdcDevice_ReportResult silent when no printer answers, because the wizard follows.
  return AdcDevice_RunRetrieve(device, parent, address, kind, -1) ? ADC_SUCCESS : ADC_ERROR;
}

AdcResult AdcDevice_SelectByIpPort(AdcDevice* device, HWND parent) {
  if (DvqBinding_TransportAvailable(&device->dvq, DVQ_PROTOCOL_IP) != 1) {
    return AdcDevice_Error(device, parent, ADC_IDS_NO_IP, 0);
  }
  char address[ADC_PORT_ADDRESS_BYTES];
  // The port's own address goes first. If there is none, or its retrieve fails for whatever
  // reason, the try address gets its turn.
  if (PortBinding_GetIpAddress(&device->port, device->portName, address) != 0 &&
      AdcDevice_RunRetrieve(device, parent, address, DVQ_PROTOCOL_IP, -1)) {
    return ADC_SUCCESS;
  }
  if (local_HasThreeDots(device->ewsTryAddress) &&
      AdcDevice_RunRetrieve(device, parent, device->ewsTryAddress, DVQ_PROTOCOL_IP, -1)) {
    return ADC_SUCCESS;
  }
  return ADC_ERROR;
}

// AdcProgress_Run takes the progress over: it frees it or puts it in the device's chain, so it
// must not be touched afterwards.
bool AdcDevice_RunRetrieve(AdcDevice* device, HWND parent, const char* address, int protocol, int messageId) {
  AdcProgress* progress = AdcProgress_Create(device, ADC_IDD_RETRIEVING, address, protocol);
  if (progress == nullptr) {
    AdcDevice_Error(device, parent, ADC_IDS_NO_MEMORY, 0);
    return false;
  }
  // AdcProgress_Create has cleared the selection, so a handle found now was stored after that. The
  // worker's result alone does not prove that one was stored.
  return AdcProgress_Run(progress, parent, messageId) && local_IsSelected(device);
}

bool AdcDevice_RunSearch(AdcDevice* device, HWND parent, const char* address, int protocol, HWND list) {
  AdcProgress* progress = AdcProgress_Create(device, ADC_IDD_SEARCHING, address, protocol);
  if (progress == nullptr) {
    AdcDevice_Error(device, parent, ADC_IDS_NO_MEMORY, 0);
    return false;
  }
  // Must be set before the run, because the worker starts while the dialog initialises.
  progress->list = list;
  // Message id 0 makes a search without a result warn with the model name.
  return AdcProgress_Run(progress, parent, 0);
}
