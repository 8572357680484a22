// A devquery double for devconfig's tests: every entry point goes on to the
// real devquery.dll of its own folder, unless the control file
// <root>/log/dvqdouble.ctl has a line "<entry> <answer>", which makes that
// entry answer <answer> without calling on. A line "hold <entry>" makes
// the entry wait first until the fake SNMP core's release file
// log/pmcnet-fake.go exists (at most 60 s), so a test can hold a worker
// until its dialog is up. The partial build
// (DVQDOUBLE_PARTIAL) lacks DVQIsSupportedOID and DVQGetInputTrayInfo.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dvq_api.h"
#include "platform/platform.h"

namespace {

// Set at attach and freed at detach. The attach fails when it stays null, so the entries can rely
// on it.
HMODULE g_real = nullptr;

// The scripted answer of entry, if the control file has one.
bool local_Scripted(const char* entry, int* answer) {
  // Opened anew on each call, so a test can change the script between two calls. Without the file
  // no line is read and the call goes on to the real entry.
  std::ifstream in(std::string(plat_GetMachineRoot()) + "/log/dvqdouble.ctl");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    int value = 0;
    if (!(words >> name)) continue;
    std::string held;
    // A hold for another entry falls through to the comparison below, where the name "hold"
    // matches no entry.
    if (name == "hold" && words >> held && held == entry) {
      const std::string go = std::string(plat_GetMachineRoot()) + "/log/pmcnet-fake.go";
      // Returns at once if the release file is already there; after 6000 rounds of 10 ms the entry
      // goes on without it.
      for (int i = 0; i < 6000 && !std::filesystem::exists(go); ++i) Sleep(10);
      // Reading goes on after a hold, so "hold DVQInit" followed by "DVQInit -1" waits and then
      // answers -1. In the opposite order the answer returns first and nothing waits.
      continue;
    }
    // The first line with a readable number wins; a name without one is passed over.
    if (name == entry && words >> value) {
      *answer = value;
      return true;
    }
  }
  return false;
}

// Looks the entry up by name on each call and gives null when devquery does not export it, so
// callers test the result before calling.
template <typename Fn>
Fn local_Real(const char* entry) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_real, entry)));
}

// R and Fn are named by the caller, Args are deduced. A scripted answer is cast to R and returned
// without touching the output arguments, so a scripted 0 reports success while the caller's
// buffers keep their contents. An entry the real devquery lacks answers -1.
template <typename R, typename Fn, typename... Args>
R local_Forward(const char* entry, Args... args) {
  int answer = 0;
  if (local_Scripted(entry, &answer)) return static_cast<R>(answer);
  Fn real = local_Real<Fn>(entry);
  return real != nullptr ? real(args...) : static_cast<R>(-1);
}

}  // namespace

// Returning FALSE makes loading the double fail when the real devquery cannot be loaded. The null
// test at detach covers the case where that attach never got a module.
DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_real = LoadLibraryW(u"devquery.dll");
    return g_real != nullptr;
  }
  if (reason == DLL_PROCESS_DETACH && g_real != nullptr) FreeLibrary(g_real);
  return TRUE;
}

// The entry kHoldWorkers names: a worker calling it stops here before the real devquery has done
// anything for it.
DRV_EXPORT int DVQInit(DVQHandle** h) { return local_Forward<int, DVQINIT>("DVQInit", h); }
// Returns nothing, so there is no answer to script; it bypasses local_Forward, and control lines,
// holds included, have no effect on it.
DRV_EXPORT void DVQUnInit(DVQHandle* h) {
  if (auto real = local_Real<DVQUNINIT>("DVQUnInit")) real(h);
}
DRV_EXPORT int DVQCommandString(DVQHandle* h, const char* command, const char* value) {
  return local_Forward<int, DVQCOMMANDSTRING>("DVQCommandString", h, command, value);
}
DRV_EXPORT int DVQFindDeviceSNMP(DVQHandle* h, const char* address, DWORD protocol, DWORD timeout, DWORD retries,
                                 int* count) {
  return local_Forward<int, DVQFINDDEVICESNMP>("DVQFindDeviceSNMP", h, address, protocol, timeout, retries, count);
}
DRV_EXPORT int DVQFindAddFilter(DVQHandle* h, const char* prefix) {
  return local_Forward<int, DVQFINDADDFILTER>("DVQFindAddFilter", h, prefix);
}
// Goes straight to the real entry like DVQUnInit, whatever the control file says.
DRV_EXPORT void DVQFindClearFilter(DVQHandle* h) {
  if (auto real = local_Real<DVQFINDCLEARFILTER>("DVQFindClearFilter")) real(h);
}
// A scripted answer leaves address, model, flag and oid unfilled, so a script that reports a found
// device gives the caller no data for it.
DRV_EXPORT SHORT DVQGetDeviceNext(DVQHandle* h, char* address, char* model, BYTE* flag, char* oid) {
  return local_Forward<SHORT, DVQGETDEVICENEXT>("DVQGetDeviceNext", h, address, model, flag, oid);
}
DRV_EXPORT int DVQInitDevice(DVQHandle* h, const char* address, DWORD protocol, DWORD timeout, DWORD retries) {
  return local_Forward<int, DVQINITDEVICE>("DVQInitDevice", h, address, protocol, timeout, retries);
}
#ifndef DVQDOUBLE_PARTIAL
// In the partial build this entry and DVQGetInputTrayInfo are not exported at all, so a lookup by
// name finds nothing, which differs from an entry that answers an error.
DRV_EXPORT SHORT DVQIsSupportedOID(DVQHandle* h, const char* prefix) {
  return local_Forward<SHORT, DVQISSUPPORTEDOID>("DVQIsSupportedOID", h, prefix);
}
DRV_EXPORT int DVQGetInputTrayInfo(DVQHandle* h, int index, void* record) {
  return local_Forward<int, DVQGETINFO>("DVQGetInputTrayInfo", h, index, record);
}
#endif
DRV_EXPORT int DVQRefreshOptions(DVQHandle* h) { return local_Forward<int, DVQREFRESHOPTIONS>("DVQRefreshOptions", h); }
DRV_EXPORT int DVQGetOptionValueBoolean(DVQHandle* h, const char* key, WORD index, WORD* value) {
  return local_Forward<int, DVQGETOPTIONVALUEBOOLEAN>("DVQGetOptionValueBoolean", h, key, index, value);
}
DRV_EXPORT int DVQGetOptionValueInteger(DVQHandle* h, const char* key, WORD index, LONG* value) {
  return local_Forward<int, DVQGETOPTIONVALUEINTEGER>("DVQGetOptionValueInteger", h, key, index, value);
}
DRV_EXPORT int DVQGetOptionValueUInteger(DVQHandle* h, const char* key, WORD index, ULONG* value) {
  return local_Forward<int, DVQGETOPTIONVALUEUINTEGER>("DVQGetOptionValueUInteger", h, key, index, value);
}
DRV_EXPORT int DVQGetOptionValueString(DVQHandle* h, const char* key, WORD index, char* value) {
  return local_Forward<int, DVQGETOPTIONVALUESTRING>("DVQGetOptionValueString", h, key, index, value);
}
// Takes no device handle, so a scripted answer applies to every transport asked about.
DRV_EXPORT SHORT DVQTransportAvailable(DWORD transport) {
  return local_Forward<SHORT, DVQTRANSPORTAVAILABLE>("DVQTransportAvailable", transport);
}
DRV_EXPORT int DVQGetNumberOfInputTrayInfo(DVQHandle* h, int* count) {
  return local_Forward<int, DVQGETNUMBEROF>("DVQGetNumberOfInputTrayInfo", h, count);
}
