// The devquery binding: devquery loaded on first use by the path its name
// gives, each entry point bound by name on its first call, and the last
// result of the calls that answer an int.
#include <iterator>

#include "adc-local.h"
#include "platform/thread-value.h"

namespace {

// One entry point: its name, what it answers when it cannot be bound, and
// whether its answer becomes the last result.
struct DvqEntryInfo {
  // Equals the row's index, which is checked at compile time; the same value indexes kDvqEntries
  // and a binding's slots.
  DvqEntry entry;
  const char* name;
  // Converted to the call's own answer type, int or SHORT. The rows of DVQUnInit and
  // DVQFindClearFilter do not use it, as those calls go round local_Call.
  int unbound;
  // When false, the call leaves the previous last result in place.
  bool records;
};

// A new DvqEntry needs its row at the matching position. DVQCommandString answers an int but is
// not recorded, so a failure there shows only in its return value.
constexpr DvqEntryInfo kDvqEntries[] = {
    {DVQ_E_INIT, "DVQInit", -1, true},
    {DVQ_E_UNINIT, "DVQUnInit", 0, false},
    {DVQ_E_COMMANDSTRING, "DVQCommandString", -1, false},
    {DVQ_E_FINDDEVICESNMP, "DVQFindDeviceSNMP", -1, true},
    {DVQ_E_FINDADDFILTER, "DVQFindAddFilter", -1, true},
    {DVQ_E_FINDCLEARFILTER, "DVQFindClearFilter", 0, false},
    {DVQ_E_GETDEVICENEXT, "DVQGetDeviceNext", 0, false},
    {DVQ_E_INITDEVICE, "DVQInitDevice", -1, true},
    {DVQ_E_ISSUPPORTEDOID, "DVQIsSupportedOID", 1, false},  // 0 while devquery is not loaded
    {DVQ_E_REFRESHOPTIONS, "DVQRefreshOptions", -1, true},
    {DVQ_E_GETBOOLEAN, "DVQGetOptionValueBoolean", -1, true},
    {DVQ_E_GETINTEGER, "DVQGetOptionValueInteger", -1, true},
    {DVQ_E_GETUINTEGER, "DVQGetOptionValueUInteger", -1, true},
    {DVQ_E_GETSTRING, "DVQGetOptionValueString", -1, true},
    {DVQ_E_TRANSPORTAVAILABLE, "DVQTransportAvailable", 0, false},
    {DVQ_E_GETNUMBEROFINPUTTRAYINFO, "DVQGetNumberOfInputTrayInfo", -1, true},
    {DVQ_E_GETINPUTTRAYINFO, "DVQGetInputTrayInfo", -1, true},
};

// Evaluated by the compiler for the assertion below. Two swapped rows would look up one function's
// name and call it with another's signature.
constexpr bool local_TableInOrder() {
  for (size_t i = 0; i < std::size(kDvqEntries); ++i)
    if (kDvqEntries[i].entry != static_cast<DvqEntry>(i)) return false;
  return true;
}
static_assert(std::size(kDvqEntries) == DVQ_E_COUNT && local_TableInOrder(), "one row per entry, in entry order");

// Incremented before use, so the first binding gets 1 and the initial serial 0 of t_last does not
// match it.
LONG g_serials = 0;

// The serial tells which binding the value belongs to; a value alone could be taken for another
// binding's result.
struct LastResult {
  LONG serial;
  int value;
};
// Holds a single pair for all bindings, not one for each: a recorded call on a second binding
// replaces the first one's result.
ThreadValue<LastResult> t_last(LastResult{0, 0});

void local_Record(const DvqBinding* binding, int value) { t_last.get() = {binding->serial, value}; }

// The entry point as Fn: devquery loaded and the name bound; null when either fails.
template <typename Fn>
Fn local_Bound(DvqBinding* binding, DvqEntry entry) {
  if (!DvqBinding_Load(binding)) return nullptr;
  // Exchanging null for null changes nothing; it serves as an atomic read of the slot.
  PVOID proc = InterlockedCompareExchangePointer(&binding->slots[entry], nullptr, nullptr);
  if (proc == nullptr) {
    // Two threads may look the name up at the same time. Both get the same address from the same
    // module, so the second store changes nothing and no lock is needed. A failed lookup is not
    // kept and is tried again on the next call.
    proc = reinterpret_cast<PVOID>(GetProcAddress(binding->module, kDvqEntries[entry].name));
    if (proc == nullptr) return nullptr;
    InterlockedExchangePointer(&binding->slots[entry], proc);
  }
  // Nothing checks this cast: Fn must be the true signature and calling convention of the entry.
  return reinterpret_cast<Fn>(proc);
}

// One call of an entry point with an answer, recorded as the table says.
template <typename R, typename Fn, typename... Args>
R local_Call(DvqBinding* binding, DvqEntry entry, Args... args) {
  const DvqEntryInfo& info = kDvqEntries[entry];
  Fn fn = local_Bound<Fn>(binding, entry);
  // When the entry is not bound, the arguments are not touched, so output parameters keep what the
  // caller put there. DVQInit, for example, then answers -1 and, as its row records, -1 also
  // becomes the last result.
  const R answer = fn != nullptr ? fn(args...) : static_cast<R>(info.unbound);
  if (info.records) local_Record(binding, answer);
  return answer;
}

}  // namespace

// Prepares the binding without loading anything, and must come before every other use of it. The
// overload that takes a handle is a different thing: it calls DVQInit.
void DvqBinding_Init(DvqBinding* binding, const char* name) {
  adc_LibraryPath(name, binding->path);
  binding->module = nullptr;
  for (PVOID volatile& slot : binding->slots) slot = nullptr;
  // A fresh serial also keeps a binding set up again in the same memory from inheriting the old
  // one's last result.
  binding->serial = InterlockedIncrement(&g_serials);
  InitializeCriticalSection(&binding->loadLock);
}

// The lock lets one thread load while others wait, so the module is loaded once and matches the
// one FreeLibrary in DvqBinding_Release. A failed load leaves module null and the next call tries
// again; an empty path is never tried.
bool DvqBinding_Load(DvqBinding* binding) {
  EnterCriticalSection(&binding->loadLock);
  if (binding->module == nullptr && binding->path[0] != 0) {
    // With a full path this flag makes the search for the library's own dependencies start in its
    // folder instead of the program's.
    binding->module = LoadLibraryExA(binding->path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (binding->module != nullptr) {
      for (PVOID volatile& slot : binding->slots) InterlockedExchangePointer(&slot, nullptr);
    }
  }
  const bool loaded = binding->module != nullptr;
  LeaveCriticalSection(&binding->loadLock);
  return loaded;
}

// Empties the slots before the module goes, so none keeps an address in unloaded code. loadLock is
// deleted even if nothing was loaded; the binding then needs DvqBinding_Init before any further
// use, and no other thread may still be in a call.
void DvqBinding_Release(DvqBinding* binding) {
  EnterCriticalSection(&binding->loadLock);
  if (binding->module != nullptr) {
    for (PVOID volatile& slot : binding->slots) InterlockedExchangePointer(&slot, nullptr);
    FreeLibrary(binding->module);
    binding->module = nullptr;
  }
  LeaveCriticalSection(&binding->loadLock);
  DeleteCriticalSection(&binding->loadLock);
}

// Answers 0 also when nothing was recorded or the latest recorded call was on another binding. If
// serial 1 records -1 and serial 2 then records 5, this gives 0 for the first and 5 for the
// second.
int DvqBinding_LastResult(const DvqBinding* binding) {
  return t_last.get().serial == binding->serial ? t_last.get().value : 0;
}

int DvqBinding_Init(DvqBinding* b, DVQHandle** handle) { return local_Call<int, DVQINIT>(b, DVQ_E_INIT, handle); }

// Does nothing when devquery or the entry is missing. It still tries to load devquery if that has
// not happened yet.
void DvqBinding_UnInit(DvqBinding* b, DVQHandle* handle) {
  if (auto fn = local_Bound<DVQUNINIT>(b, DVQ_E_UNINIT)) fn(handle);
}

int DvqBinding_CommandString(DvqBinding* b, DVQHandle* handle, const char* command, const char* value) {
  return local_Call<int, DVQCOMMANDSTRING>(b, DVQ_E_COMMANDSTRING, handle, command, value);
}

int DvqBinding_FindDeviceSNMP(DvqBinding* b, DVQHandle* handle, const char* address, DWORD protocol, DWORD timeout,
                              DWORD retries, int* count) {
  return local_Call<int, DVQFINDDEVICESNMP>(b, DVQ_E_FINDDEVICESNMP, handle, address, protocol, timeout, retries,
                                            count);
}

int DvqBinding_FindAddFilter(DvqBinding* b, DVQHandle* handle, const char* filter) {
  return local_Call<int, DVQFINDADDFILTER>(b, DVQ_E_FINDADDFILTER, handle, filter);
}

void DvqBinding_FindClearFilter(DvqBinding* b, DVQHandle* handle) {
  if (auto fn = local_Bound<DVQFINDCLEARFILTER>(b, DVQ_E_FINDCLEARFILTER)) fn(handle);
}

// An entry that cannot be bound answers 0 and, like any answer of this call, is not recorded.
SHORT DvqBinding_GetDeviceNext(DvqBinding* b, DVQHandle* handle, char* address, char* model, BYTE* flag,
                               char* sysObjectId) {
  return local_Call<SHORT, DVQGETDEVICENEXT>(b, DVQ_E_GETDEVICENEXT, handle, address, model, flag, sysObjectId);
}

int DvqBinding_InitDevice(DvqBinding* b, DVQHandle* handle, const char* address, DWORD protocol, DWORD timeout,
                          DWORD retries) {
  return local_Call<int, DVQINITDEVICE>(b, DVQ_E_INITDEVICE, handle, address, protocol, timeout, retries);
}

// The check in front separates two failures that local_Call would treat alike: without devquery
// the answer is 0, while a loaded devquery that lacks this entry gives the table's 1, so the OID
// counts as supported.
SHORT DvqBinding_IsSupportedOID(DvqBinding* b, DVQHandle* handle, const char* oid) {
  if (!DvqBinding_Load(b)) return 0;
  return local_Call<SHORT, DVQISSUPPORTEDOID>(b, DVQ_E_ISSUPPORTEDOID, handle, oid);
}

int DvqBinding_RefreshOptions(DvqBinding* b, DVQHandle* handle) {
  return local_Call<int, DVQREFRESHOPTIONS>(b, DVQ_E_REFRESHOPTIONS, handle);
}

int DvqBinding_GetBoolean(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, WORD* value) {
  return local_Call<int, DVQGETOPTIONVALUEBOOLEAN>(b, DVQ_E_GETBOOLEAN, handle, key, index, value);
}

int DvqBinding_GetInteger(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, LONG* value) {
  return local_Call<int, DVQGETOPTIONVALUEINTEGER>(b, DVQ_E_GETINTEGER, handle, key, index, value);
}

int DvqBinding_GetUInteger(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, ULONG* value) {
  return local_Call<int, DVQGETOPTIONVALUEUINTEGER>(b, DVQ_E_GETUINTEGER, handle, key, index, value);
}

int DvqBinding_GetString(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, char* value) {
  return local_Call<int, DVQGETOPTIONVALUESTRING>(b, DVQ_E_GETSTRING, handle, key, index, value);
}

SHORT DvqBinding_TransportAvailable(DvqBinding* b, DWORD transport) {
  return local_Call<SHORT, DVQTRANSPORTAVAILABLE>(b, DVQ_E_TRANSPORTAVAILABLE, transport);
}

int DvqBinding_GetNumberOfInputTrayInfo(DvqBinding* b, DVQHandle* handle, int* count) {
  return local_Call<int, DVQGETNUMBEROF>(b, DVQ_E_GETNUMBEROFINPUTTRAYINFO, handle, count);
}

// The record is passed on as an untyped pointer; its size and layout are a matter between the
// caller and devquery.
int DvqBinding_GetInputTrayInfo(DvqBinding* b, DVQHandle* handle, int index, void* record) {
  return local_Call<int, DVQGETINFO>(b, DVQ_E_GETINPUTTRAYINFO, handle, index, record);
}
