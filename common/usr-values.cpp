// Values of the per-user key: open, write, read and delete, the copy of a
// registry tree, and the little-endian field helpers of the stored records.
#include <cstring>
#include <vector>

#include "common/usr.h"
#include "platform/platform.h"

namespace {

// Longest value name the tree copy carries, in characters.
constexpr DWORD kCopyNameChars = 260;

// The per-user path of subkey without making a PRNID; 1 for no PRNID,
// -1 when the path cannot be built, 0 with path filled.
int local_ExistingPath(HANDLE printer, DdmSession* session, const WCHAR* subkey, WCHAR* path) {
  BYTE id[USR_PRNID_BYTES];
  if (!usr_GetPrnId(printer, id)) return USR_VALUE_NO_PRNID;
  WCHAR prefix[USR_KEY_PATH_CHARS];
  if (!usr_GetUserKeyPrefix(session, prefix, USR_KEY_PATH_CHARS)) return USR_VALUE_ERROR;
  if (!usr_BuildUserKeyPath(prefix, id, subkey, path, USR_KEY_PATH_CHARS)) return USR_VALUE_ERROR;
  return USR_VALUE_READ;
}

}  // namespace

// usr_GetLe: a little-endian field of width 1, 2 or 4 bytes.
// Outside the bytes (or another width): 0.
DWORD usr_GetLe(std::span<const std::byte> bytes, size_t offset, size_t width) {
  if (width == 0 || width > 4 || offset > bytes.size() || bytes.size() - offset < width) return 0;
  DWORD value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<DWORD>(bytes[offset + i]) << (8 * i);
  return value;
}

// usr_PutLe: writes a little-endian field of width 1, 2 or 4 bytes.
// Outside the bytes (or another width): nothing is written.
void usr_PutLe(std::span<std::byte> bytes, size_t offset, size_t width, DWORD value) {
  if (width == 0 || width > 4 || offset > bytes.size() || bytes.size() - offset < width) return;
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::byte>(value >> (8 * i));
}

// usr_OpenUserKey: opens (creating) the per-user key or a subkey of it.
// printer, session, key: required. 1 with *key, or 0 with *key null.
BOOL usr_OpenUserKey(HANDLE printer, DdmSession* session, const WCHAR* subkey, HKEY* key) {
  if (!key) return FALSE;
  *key = nullptr;
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!usr_GetUserKeyPath(printer, session, subkey, path, USR_KEY_PATH_CHARS)) return FALSE;
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  *key = opened;
  return TRUE;
}

// usr_DeleteUserKey: deletes the per-user key or a subkey of it.
// printer, session: required. 1, or 0.
BOOL usr_DeleteUserKey(HANDLE printer, DdmSession* session, const WCHAR* subkey) {
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!usr_GetUserKeyPath(printer, session, subkey, path, USR_KEY_PATH_CHARS)) return FALSE;
  return RegDeleteKeyW(HKEY_CURRENT_USER, path) == ERROR_SUCCESS ? TRUE : FALSE;
}

// usr_SetUserValue: writes one value of the per-user key or a subkey.
// data may be null only with size 0; name null is the default value. 1, or 0.
BOOL usr_SetUserValue(HANDLE printer, DdmSession* session, const void* data, DWORD size, DWORD type,
                      const WCHAR* subkey, const WCHAR* name) {
  if (!data && size) return FALSE;
  HKEY key = nullptr;
  if (!usr_OpenUserKey(printer, session, subkey, &key)) return FALSE;
  LSTATUS rc = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

// usr_GetUserValue: reads one value without creating anything.
// Results: 0 read, 1 no PRNID, -1 (see header), or a registry error.
int usr_GetUserValue(HANDLE printer, DdmSession* session, void* buffer, DWORD bufferSize, DWORD* type, DWORD* size,
                     const WCHAR* subkey, const WCHAR* name) {
  if (type) *type = 0;
  if (size) *size = 0;
  if (!printer || !session || (!buffer && bufferSize)) return USR_VALUE_ERROR;
  WCHAR path[USR_KEY_PATH_CHARS];
  int built = local_ExistingPath(printer, session, subkey, path);
  if (built != USR_VALUE_READ) return built;
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD storedType = 0, storedSize = 0;
  rc = RegQueryValueExW(key, name, nullptr, &storedType, nullptr, &storedSize);
  if (rc == ERROR_SUCCESS && storedSize > bufferSize) {
    RegCloseKey(key);
    return USR_VALUE_ERROR;
  }
  if (rc == ERROR_SUCCESS)
    rc = RegQueryValueExW(key, name, nullptr, &storedType, static_cast<BYTE*>(buffer), &storedSize);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return rc;
  if (type) *type = storedType;
  if (size) *size = storedSize;
  return USR_VALUE_READ;
}

// usr_HasUserSettings: a PRNID exists and the per-user key holds the record.
// printer, session: required; FALSE otherwise.
BOOL usr_HasUserSettings(HANDLE printer, DdmSession* session) {
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!printer || local_ExistingPath(printer, session, nullptr, path) != USR_VALUE_READ) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD size = 0;
  LSTATUS rc = RegQueryValueExW(key, USR_RECORD_VALUE, nullptr, nullptr, nullptr, &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

// usr_CopyRegistryTree: every value, then every subkey of source, into
// destination. destination, source: open keys. 1, or 0 on the first failure.
BOOL usr_CopyRegistryTree(HKEY destination, HKEY source) {
  if (!destination || !source) return FALSE;
  DWORD maxData = 0;
  if (RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxData,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return FALSE;
  std::vector<BYTE> data(maxData ? maxData : 1);
  for (DWORD index = 0;; ++index) {
    WCHAR name[kCopyNameChars + 1];
    DWORD nameChars = kCopyNameChars + 1;
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    LSTATUS rc = RegEnumValueW(source, index, name, &nameChars, nullptr, &type, data.data(), &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return FALSE;
    if (RegSetValueExW(destination, name, 0, type, data.data(), size) != ERROR_SUCCESS) return FALSE;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[PLAT_REG_MAX_KEY_NAME + 1];
    DWORD nameChars = PLAT_REG_MAX_KEY_NAME + 1;
    LSTATUS rc = RegEnumKeyExW(source, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return FALSE;
    HKEY from = nullptr, to = nullptr;
    if (RegOpenKeyExW(source, name, 0, KEY_READ, &from) != ERROR_SUCCESS) return FALSE;
    if (RegCreateKeyExW(destination, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) != ERROR_SUCCESS) {
      RegCloseKey(from);
      return FALSE;
    }
    BOOL copied = usr_CopyRegistryTree(to, from);
    RegCloseKey(from);
    RegCloseKey(to);
    if (!copied) return FALSE;
  }
  return TRUE;
}
