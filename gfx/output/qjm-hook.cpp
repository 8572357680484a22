// Binding of the JobLens document-monitor library: found through its HKLM
// key, loaded by name once per open session, its entries looked up by name.
#include <cstring>

#include "common/bytes.h"
#include "qjm.h"

namespace {

QjmFunctionTable g_table;

// The loader's progress texts go to a sink that keeps nothing.
void local_Progress(const char* /*text*/) {}

void local_ClearEntries() {
  HMODULE keep = nullptr;
  LONG count = g_table.useCount;
  std::memset(&g_table, 0, sizeof g_table);
  g_table.module = keep;
  g_table.useCount = count;
}

// Windows 9x answers 2, NT 3; any other platform is not supported (0).
int local_CheckSystem() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return 0;
  if (info.dwPlatformId == 1) return 2;
  if (info.dwPlatformId == 2) return 3;
  return 0;
}

// The installed library's file name into name (128 bytes), or false.
bool local_FindInstalled(char* name, DWORD nameSize) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, QJM_INSTALL_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char path[261] = {};
  DWORD size = 260;
  DWORD type = 0;
  bool ok = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS;
  if (ok) {
    OFSTRUCT info{};
    ok = path[0] && OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
  }
  if (ok) {
    size = nameSize - 1;
    std::memset(name, 0, nameSize);
    ok = RegQueryValueExA(key, "QjmApi", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
         name[0];
  }
  RegCloseKey(key);
  return ok;
}

// Loads the library once more and looks its entries up. A missing required
// entry releases it and clears every pointer (codes 6 and -996).
int local_Bind(const char* name) {
  HMODULE module = LoadLibraryA(name);
  if (!module) return 6;
  g_table.module = module;
  int index = 0;
  bool failed = false;
#define QJM_LOOKUP(entry)                                                                  \
  if (!failed) {                                                                           \
    g_table.p##entry = reinterpret_cast<decltype(&entry)>(                                 \
        reinterpret_cast<void (*)(void)>(GetProcAddress(module, #entry)));                 \
    if (!g_table.p##entry && index < QJM_REQUIRED_ENTRIES) failed = true;                  \
  }                                                                                        \
  ++index;
  QJM_FOR_EACH_ENTRY(QJM_LOOKUP)
#undef QJM_LOOKUP
  if (failed) {
    FreeLibrary(module);
    local_ClearEntries();
    if (g_table.useCount == 0) g_table.module = nullptr;
    else g_table.module = module;  // still held by the open sessions
    return -996;
  }
  g_table.hasDataEx = g_table.pQjmSetQjmDataEx != nullptr;
  return 0;
}

bool local_Bound() { return g_table.module != nullptr && g_table.pQjmInitializeJobLens != nullptr; }

}  // namespace

// qjm_GetTable: the process-wide table of the library's entries.
// Never null.
const QjmFunctionTable* qjm_GetTable(void) { return &g_table; }

// InitializeJobLens: opens a monitor session when the library is installed.
// value goes to the library; returns its session handle, or 0.
QJM_HANDLE InitializeJobLens(int32_t value) {
  local_Progress("\nQjmLoad Entered InitializeJobLens() ");
  if (local_CheckSystem() == 0) return 0;
  local_Progress("\nQjmLoad Correct OS Version ");
  char name[129];
  if (!local_FindInstalled(name, sizeof name)) return 0;
  local_Progress("\nQjmLoad JobLens Correctly Installed ");
  if (local_Bind(name) != 0) return 0;
  local_Progress("\nQjmLoad Loaded QjmApi Properly ");
  ++g_table.useCount;
  QJM_HANDLE handle = g_table.pQjmInitializeJobLens(value);
  if (handle == 0) {
    // Nobody uninitialises a session that never opened: give the load back.
    HMODULE module = g_table.module;
    if (--g_table.useCount == 0) {
      local_ClearEntries();
      g_table.module = nullptr;
    }
    FreeLibrary(module);
  }
  local_Progress("\nQjmLoad Leaving InitializeJobLens() ");
  return handle;
}

// qjm_Uninitialize: closes a session and releases the library once.
// Returns the library's answer, 0 without binding.
int32_t qjm_Uninitialize(QJM_HANDLE handle) {
  if (!local_Bound() || g_table.useCount <= 0) return 0;
  int32_t answer = g_table.pQjmUnInitializeJobLens(handle);
  HMODULE module = g_table.module;
  if (--g_table.useCount == 0) {
    local_ClearEntries();
    g_table.module = nullptr;
  }
  FreeLibrary(module);
  return answer;
}

// qjm_Exec: runs the monitor for the session.
// Returns the library's answer, 0 without binding.
int32_t qjm_Exec(QJM_HANDLE handle) { return local_Bound() ? g_table.pQjmExecJobLens(handle) : 0; }

// qjm_CreateJobId: a job identifier into buffer (64 bytes).
// Returns the library's answer, 0 without binding.
int32_t qjm_CreateJobId(QJM_HANDLE handle, char* buffer) {
  return local_Bound() ? g_table.pQjmCreateJobId(handle, buffer) : 0;
}

// qjm_CreateClientId: a client identifier into buffer (64 bytes).
// Returns the library's answer, 0 without binding.
int32_t qjm_CreateClientId(QJM_HANDLE handle, char* buffer) {
  return local_Bound() ? g_table.pQjmCreateClientId(handle, buffer) : 0;
}

namespace {



// A field copied with its width, as strncpy would (the target is zeroed).
void local_CopyField(BYTE* to, const BYTE* from, size_t width) {
  std::memcpy(to, from, strnlen(reinterpret_cast<const char*>(from), width));
}

// The record in the layout of a library without the extended entry.
void local_ConvertJobData(const JobLensJobRecord* record, BYTE* out, DWORD count) {
  const BYTE* r = record->bytes;
  cmn_StoreLE32(out, count);
  cmn_StoreLE32(out + 4, cmn_LoadLE32(r + 8) == 3 ? 2 : 0);
  cmn_StoreLE32(out + 8, cmn_LoadLE32(r + 12));
  local_CopyField(out + 12, r + 16, 260);
  local_CopyField(out + 272, r + 276, 256);
  cmn_StoreLE32(out + 528, QJM_DATA_HEADER_BYTES);
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* d = r + QJM_HEADER_BYTES + i * QJM_DESTINATION_BYTES;
    BYTE* e = out + QJM_DATA_HEADER_BYTES + i * QJM_DATA_ENTRY_BYTES;
    cmn_StoreLE32(e, QJM_DATA_ENTRY_BYTES);
    cmn_StoreLE32(e + 4, cmn_LoadLE32(d + 4) == 6 ? 1 : 0);
    cmn_StoreLE32(e + 8, cmn_LoadLE32(d + 8));
    local_CopyField(e + 12, d + 12, 260);
    local_CopyField(e + 272, d + 272, 64);
    local_CopyField(e + 336, d + 336, 260);
    local_CopyField(e + 596, d + 596, 32);
    local_CopyField(e + 628, d + 628, 32);
  }
}

}  // namespace

// qjm_SetJobData: hands the job record to the library, converted when it
// lacks the extended entry. Returns the library's answer, 0 without binding.
int32_t qjm_SetJobData(QJM_HANDLE handle, const JobLensJobRecord* record) {
  if (!local_Bound() || !record) return 0;
  if (g_table.hasDataEx) return g_table.pQjmSetQjmDataEx(handle, record->bytes);
  // The record this module builds has one destination.
  constexpr DWORD count = 1;
  DWORD size = QJM_DATA_HEADER_BYTES + QJM_DATA_ENTRY_BYTES * count;
  auto* data = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (!data) return 0;
  local_ConvertJobData(record, data, count);
  int32_t answer = g_table.pQjmSetQjmData(handle, data);
  GlobalFree(data);
  return answer;
}
