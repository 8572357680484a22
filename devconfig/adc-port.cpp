// The port-library binding: the library loaded when the device object is
// made, its two address calls bound by name, and every call into it (and
// its release) under one critical section of the process, which the first
// binding creates and the last one deletes.
#include <mutex>

#include "adc-local.h"

namespace {

// Creation and deletion of the section run under this guard with the
// count, so two first (or last) users never both create (or delete) it.
std::mutex g_portGuard;
LONG g_portUsers = 0;
CRITICAL_SECTION g_portSection;

bool local_Load(PortBinding* binding) {
  if (binding->module == nullptr && binding->path[0] != 0) {
    binding->module = LoadLibraryExA(binding->path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    binding->getAddress = nullptr;
    binding->getIpAddress = nullptr;
  }
  return binding->module != nullptr;
}

// The port library's answer as an address kind: 0 → 1, 1 → 2, 2 → 4, 3 → 3.
int local_AddressKind(int answer) {
  switch (answer) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    default: return 0;
  }
}

int local_Call(PortBinding* binding, ADCPORTCALL PortBinding::*slot, const char* entry, const char* port,
               char* address) {
  address[0] = 0;
  if (!local_Load(binding)) return 0;
  if (binding->*slot == nullptr) {
    binding->*slot = reinterpret_cast<ADCPORTCALL>(reinterpret_cast<void*>(GetProcAddress(binding->module, entry)));
    if (binding->*slot == nullptr) return 0;
  }
  EnterCriticalSection(&g_portSection);
  const int answer = (binding->*slot)(port, address);
  LeaveCriticalSection(&g_portSection);
  address[ADC_PORT_ADDRESS_BYTES - 1] = 0;
  const int kind = local_AddressKind(answer);
  if (kind == 0) address[0] = 0;
  return kind;
}

}  // namespace

void PortBinding_Create(PortBinding* binding, const char* name) {
  {
    std::lock_guard<std::mutex> hold(g_portGuard);
    if (InterlockedIncrement(&g_portUsers) == 1) InitializeCriticalSection(&g_portSection);
  }
  adc_LibraryPath(name, binding->path);
  binding->module = nullptr;
  local_Load(binding);
}

int PortBinding_GetAddress(PortBinding* binding, const char* port, char* address) {
  return local_Call(binding, &PortBinding::getAddress, "GetAddressFromPort", port, address);
}

int PortBinding_GetIpAddress(PortBinding* binding, const char* port, char* address) {
  return local_Call(binding, &PortBinding::getIpAddress, "GetIPAddressFromPort", port, address);
}

void PortBinding_Release(PortBinding* binding) {
  if (binding->module != nullptr) {
    EnterCriticalSection(&g_portSection);
    binding->wait =
        reinterpret_cast<ADCPORTWAIT>(reinterpret_cast<void*>(GetProcAddress(binding->module, "WaitForRunningThreads")));
    if (binding->wait != nullptr) binding->wait();
    binding->getAddress = nullptr;
    binding->getIpAddress = nullptr;
    binding->wait = nullptr;
    LeaveCriticalSection(&g_portSection);
    FreeLibrary(binding->module);
    binding->module = nullptr;
  }
  std::lock_guard<std::mutex> hold(g_portGuard);
  if (InterlockedDecrement(&g_portUsers) == 0) DeleteCriticalSection(&g_portSection);
}
