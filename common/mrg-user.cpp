// Per-user paper margins: values under the per-user "Paper Margin" key,
// seeded on first use from the machine-wide key, and the lookup order over
// the per-user value, the printer's array and the built-in default.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/margins.h"
#include "common/spl.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

void local_PaperName(WORD paperCode, WCHAR out[8]) {
  char text[8];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(paperCode));
  size_t i = 0;
  for (; text[i]; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

// Copies HKEY_LOCAL_MACHINE\<prefix>Paper Margin into key when it exists.
void local_SeedFromMachine(HKEY key, const WCHAR* machinePrefix) {
  if (!machinePrefix) return;
  std::u16string path = std::u16string(machinePrefix) + MRG_USER_SUBKEY;
  HKEY machine = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &machine) != ERROR_SUCCESS) return;
  usr_CopyRegistryTree(key, machine);
  RegCloseKey(machine);
}

}  // namespace

// mrg_OpenUserMarginKey: opens (making and seeding) the per-user margins key.
// Returns 1 with *key (RegCloseKey), or -100, -4, -1 (see header).
int mrg_OpenUserMarginKey(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, HKEY* key, WCHAR** path) {
  if (path) *path = nullptr;
  if (!key) return MRG_ERR_FAILED;
  *key = nullptr;
  WCHAR full[USR_KEY_PATH_CHARS];
  if (!usr_GetMarginKeyPath(printer, session, full, USR_KEY_PATH_CHARS)) return MRG_ERR_FAILED;
  if (path) {
    size_t n = 0;
    while (full[n]) ++n;
    *path = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (!*path) return MRG_ERR_NO_MEMORY;
    memcpy(*path, full, (n + 1) * sizeof(WCHAR));
  }
  HKEY opened = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, full, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, &disposition) !=
      ERROR_SUCCESS) {
    if (path) {
      GlobalFree(*path);
      *path = nullptr;
    }
    return MRG_ERR_NO_KEY;
  }
  if (disposition == REG_CREATED_NEW_KEY) local_SeedFromMachine(opened, machinePrefix);
  *key = opened;
  return MRG_OK;
}

// mrg_ReadUserMargin: the stored rectangle of the paper's per-user value.
// Returns 1, -2 missing, or the open's error.
int mrg_ReadUserMargin(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                       MarginRect* out) {
  if (!out) return MRG_ERR_FAILED;
  HKEY key = nullptr;
  int rc = mrg_OpenUserMarginKey(printer, session, machinePrefix, &key, nullptr);
  if (rc != MRG_OK) return rc;
  WCHAR name[8];
  local_PaperName(paperCode, name);
  BYTE bytes[MRG_USER_VALUE_BYTES];
  DWORD size = sizeof bytes, type = 0;
  LSTATUS read = RegQueryValueExW(key, name, nullptr, &type, bytes, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || size != MRG_USER_VALUE_BYTES) return MRG_ERR_MISSING;
  std::span<const std::byte> s(reinterpret_cast<const std::byte*>(bytes), sizeof bytes);
  *out = MarginRect{static_cast<LONG>(usr_GetLe(s, 4, 4)), static_cast<LONG>(usr_GetLe(s, 8, 4)),
                    static_cast<LONG>(usr_GetLe(s, 12, 4)), static_cast<LONG>(usr_GetLe(s, 16, 4))};
  return MRG_OK;
}

// mrg_WriteUserMargin: the paper's per-user value (paper code, rectangle).
// Returns 1, or -3.
int mrg_WriteUserMargin(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                        const MarginRect* margin) {
  if (!margin) return MRG_ERR_WRITE;
  HKEY key = nullptr;
  if (mrg_OpenUserMarginKey(printer, session, machinePrefix, &key, nullptr) != MRG_OK) return MRG_ERR_WRITE;
  BYTE bytes[MRG_USER_VALUE_BYTES];
  std::span<std::byte> s(reinterpret_cast<std::byte*>(bytes), sizeof bytes);
  usr_PutLe(s, 0, 4, paperCode);
  usr_PutLe(s, 4, 4, static_cast<DWORD>(margin->m1));
  usr_PutLe(s, 8, 4, static_cast<DWORD>(margin->m2));
  usr_PutLe(s, 12, 4, static_cast<DWORD>(margin->m3));
  usr_PutLe(s, 16, 4, static_cast<DWORD>(margin->m4));
  WCHAR name[8];
  local_PaperName(paperCode, name);
  LSTATUS rc = RegSetValueExW(key, name, 0, REG_BINARY, bytes, sizeof bytes);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? MRG_OK : MRG_ERR_WRITE;
}

// mrg_GetUserMarginAs: mrg_ReadUserMargin in the caller's order.
// Returns 1, -2 missing, -5 bad kind, or the open's error.
int mrg_GetUserMarginAs(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                        MarginRect* caller, int kind) {
  MarginRect probe{};
  if (!caller || mrg_ConvertMargin(MRG_FROM_STORED, kind, &probe, &probe) != MRG_OK) return MRG_ERR_ARGUMENT;
  MarginRect stored{};
  int rc = mrg_ReadUserMargin(printer, session, machinePrefix, paperCode, &stored);
  if (rc != MRG_OK) return rc;
  return mrg_ConvertMargin(MRG_FROM_STORED, kind, &stored, caller);
}

// mrg_PutUserMargin: mrg_WriteUserMargin from the caller's order.
// Returns 1, -3 not written, or -5 for a bad kind or null rectangle.
int mrg_PutUserMargin(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                      const MarginRect* caller, int kind) {
  if (!caller) return MRG_ERR_ARGUMENT;
  MarginRect stored{}, from = *caller;
  if (mrg_ConvertMargin(MRG_TO_STORED, kind, &stored, &from) != MRG_OK) return MRG_ERR_ARGUMENT;
  return mrg_WriteUserMargin(printer, session, machinePrefix, paperCode, &stored);
}

// mrg_ResetMargins: empties the per-user margins or drops the printer's array.
// Returns 1, the open's error, or -100.
int mrg_ResetMargins(HANDLE printer, DdmSession* session, BOOL perUser, const WCHAR* machinePrefix) {
  (void)machinePrefix;  // a reset never seeds from the machine-wide key
  if (!perUser) return spl_DeleteChunkedData(printer, SPL_KIND_PAPERMARGINS) ? MRG_OK : MRG_ERR_FAILED;
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!usr_GetMarginKeyPath(printer, session, path, USR_KEY_PATH_CHARS)) return MRG_ERR_FAILED;
  LSTATUS rc = RegDeleteTreeW(HKEY_CURRENT_USER, path);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return MRG_ERR_FAILED;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return MRG_ERR_NO_KEY;
  RegCloseKey(key);
  return MRG_OK;
}

// mrg_GetMargin: per-user value, then the list, then the default.
// Returns 1, or -5 for a bad kind or null out.
int mrg_GetMargin(HANDLE printer, DdmSession* session, WORD paperCode, MarginRect* caller,
                  const WCHAR* machinePrefix, const PaperMarginList* list, BOOL usePerUser, int kind) {
  if (!caller || mrg_GetDefaultMarginAs(caller, kind) != MRG_OK) return MRG_ERR_ARGUMENT;
  MarginRect found{};
  if (usePerUser && mrg_GetUserMarginAs(printer, session, machinePrefix, paperCode, &found, kind) == MRG_OK) {
    *caller = found;
    return MRG_OK;
  }
  if (list && mrg_GetListMargin(list, paperCode, &found, kind) == MRG_OK) *caller = found;
  return MRG_OK;
}
