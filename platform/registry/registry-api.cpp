// The registry functions over the key folders of registry-store.cpp.
// Opened keys live in the handle table (PLAT_HK_REGKEY) and name their key
// by its folder, so a key deleted meanwhile (by any process) answers
// ERROR_KEY_DELETED.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "registry-store.h"

namespace {

// Calls left before the one that fails on purpose, per kind; 0 is disarmed.
std::mutex g_failLock;
DWORD g_failIn[3] = {0, 0, 0};

void local_ResetFailures() {
  std::lock_guard<std::mutex> guard(g_failLock);
  g_failIn[PLAT_REG_FAIL_WRITE] = 0;
  g_failIn[PLAT_REG_FAIL_DELETE] = 0;
}

// local_ShouldFail: counts one call of the kind; true for the armed one.
bool local_ShouldFail(DWORD kind) {
  std::lock_guard<std::mutex> guard(g_failLock);
  if (g_failIn[kind] == 0) return false;
  // The count is lowered first and compared after: armed with 3, two calls take it to 2 and 1 and
  // pass, the third takes it to 0 and fails. From then on the kind is disarmed.
  return --g_failIn[kind] == 0;
}

// What an HKEY from the handle table stands for. access is fixed when the key is opened, and later
// requests are compared with it. folder is only a path, so whether the key still exists has to be
// asked of the store.
struct RegKey {
  std::string folder;
  REGSAM access;
};

void local_DestroyKey(void* object) { delete static_cast<RegKey*>(object); }

constexpr REGSAM kAllAccess = KEY_ALL_ACCESS;

// Keeps the caller's last-error value: registry calls report by their result only.
struct LastErrorKeeper {
  DWORD saved = GetLastError();
  ~LastErrorKeeper() { SetLastError(saved); }
};

// Turns the requested rights into the bits stored in RegKey. The mask keeps bits 0 to 5 and 16 to
// 20, so generic bits vanish and are replaced by the registry rights they imply: 0x80000000 alone
// becomes KEY_READ. Other bits, such as the 32/64-bit view flags 0x100 and 0x200, are dropped.
REGSAM local_MapAccess(REGSAM access) {
  REGSAM mapped = access & 0x001F003Fu;
  if (access & 0x80000000u) mapped |= KEY_READ;     // GENERIC_READ
  if (access & 0x40000000u) mapped |= KEY_WRITE;    // GENERIC_WRITE
  if (access & 0x20000000u) mapped |= KEY_EXECUTE;  // GENERIC_EXECUTE
  if (access & 0x12000000u) mapped |= kAllAccess;   // GENERIC_ALL, MAXIMUM_ALLOWED
  return mapped;
}

// The low number of a predefined key (0x80000000..), or 0 for another value.
uint32_t local_PredefinedIndex(HKEY key) {
  uint64_t value = static_cast<uint64_t>(reinterpret_cast<ULONG_PTR>(key));
  uint32_t low = static_cast<uint32_t>(value);
  uint32_t high = static_cast<uint32_t>(value >> 32);
  // Predefined keys may arrive zero-extended or sign-extended to 64 bits: 0x80000002 and
  // 0xFFFFFFFF80000002 both give 0x80000002. 0 is free to mean "not predefined" because the
  // accepted range starts at 0x80000000.
  if ((high != 0 && high != 0xFFFFFFFFu) || low < 0x80000000u || low > 0x80000005u) return 0;
  return low;
}

// Folder of a key path below base, made (with its listing) where missing.
LONG local_Ensure(std::string base, const std::vector<std::u16string>& parts, std::string* folder) {
  std::string path = base;
  for (const std::u16string& part : parts) path += "/" + regstore::FolderName(part);
  // When the whole path is there the write lock is not taken at all. Otherwise each part is opened
  // or made in turn, base moving down one level each time.
  if (regstore::KeyExists(path)) {
    *folder = path;
    return ERROR_SUCCESS;
  }
  regstore::WriteLock lock;
  for (const std::u16string& part : parts) {
    bool created = false;
    LONG status = regstore::OpenChild(base, part, true, &base, &created);
    if (status != ERROR_SUCCESS) return status;
  }
  *folder = base;
  return ERROR_SUCCESS;
}

std::u16string local_UserKeyName() {
  WCHAR name[300];
  DWORD size = 300;
  std::u16string user = u"user";
  if (GetUserNameW(name, &size) && name[0]) user.assign(name);
  // One key name, whatever the user name holds.
  for (char16_t& ch : user) {
    if (ch == u'\\') ch = u'_';
  }
  // The prefix is 14 characters long, so cutting the name to the limit less 14 keeps the whole key
  // name within PLAT_REG_MAX_KEY_NAME.
  if (user.size() > PLAT_REG_MAX_KEY_NAME - 14) user.resize(PLAT_REG_MAX_KEY_NAME - 14);
  return u"S-1-5-21-1000-" + user;
}

// HKLM and HKU have hive folders; the other predefined keys are places inside them: the user's key
// in HKU, the classes and the current hardware profile in HKLM. A write through either name thus
// lands in the same folder. Those inner places are made when missing. 0x80000004 passes
// local_PredefinedIndex but has no folder and gives ERROR_INVALID_HANDLE.
LONG local_PredefinedFolder(uint32_t index, std::string* folder) {
  switch (index) {
    case 0x80000002u:
    case 0x80000003u: {
      std::string hive = regstore::HiveFolder(index == 0x80000002u ? "HKLM" : "HKU");
      if (hive.empty()) return ERROR_CANTOPEN;
      *folder = hive;
      return ERROR_SUCCESS;
    }
    case 0x80000001u: {
      const std::u16string user = local_UserKeyName();
      // The user's folder, when it is there, stands for its hive's too: one
      // look at the disk for every call on the current user's keys.
      std::string known = std::string(plat_GetMachineRoot()) + "/registry/HKU/" + regstore::FolderName(user);
      if (regstore::KeyExists(known)) {
        *folder = std::move(known);
        return ERROR_SUCCESS;
      }
      std::string hive = regstore::HiveFolder("HKU");
      if (hive.empty()) return ERROR_CANTOPEN;
      return local_Ensure(hive, {user}, folder);
    }
    case 0x80000000u:
    case 0x80000005u: {
      std::string hive = regstore::HiveFolder("HKLM");
      if (hive.empty()) return ERROR_CANTOPEN;
      if (index == 0x80000000u) return local_Ensure(hive, {u"SOFTWARE", u"Classes"}, folder);
      return local_Ensure(hive, {u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}, folder);
    }
    default:
      return ERROR_INVALID_HANDLE;
  }
}

// The folder of an open or predefined key that allows need; *predefined
// says which kind it was.
LONG local_Resolve(HKEY key, REGSAM need, std::string* folder, bool* predefined = nullptr,
                   REGSAM* granted = nullptr) {
  // A predefined key counts as opened with full access, so need is not looked at here; writes to
  // the machine's keys are held back separately by local_MachineWriteRefused.
  if (uint32_t index = local_PredefinedIndex(key)) {
    if (predefined) *predefined = true;
    if (granted) *granted = kAllAccess;
    return local_PredefinedFolder(index, folder);
  }
  if (predefined) *predefined = false;
  LastErrorKeeper keeper;
  auto* object = static_cast<RegKey*>(plat_HandleGet(reinterpret_cast<HANDLE>(key), PLAT_HK_REGKEY));
  if (!object) return ERROR_INVALID_HANDLE;
  // Rights are compared before the disk is looked at, so a handle lacking them gives
  // ERROR_ACCESS_DENIED even when its key is deleted. With need 0 the test passes for every live
  // key handle.
  if ((object->access & need) != need) return ERROR_ACCESS_DENIED;
  if (!regstore::KeyExists(object->folder)) return ERROR_KEY_DELETED;
  *folder = object->folder;
  if (granted) *granted = object->access;
  return ERROR_SUCCESS;
}

// The values of an open or predefined key that allows need. A values file
// seen in the key's folder shows the key is there; only without one is the
// folder looked at (ERROR_KEY_DELETED when it is gone).
LONG local_ResolveValues(HKEY key, REGSAM need, std::shared_ptr<const std::vector<regstore::Value>>* values) {
  std::string folder;
  if (uint32_t index = local_PredefinedIndex(key)) {
    LONG status = local_PredefinedFolder(index, &folder);
    if (status != ERROR_SUCCESS) return status;
    *values = regstore::LoadValues(folder);
    return ERROR_SUCCESS;
  }
  {
    LastErrorKeeper keeper;
    auto* object = static_cast<RegKey*>(plat_HandleGet(reinterpret_cast<HANDLE>(key), PLAT_HK_REGKEY));
    if (!object) return ERROR_INVALID_HANDLE;
    if ((object->access & need) != need) return ERROR_ACCESS_DENIED;
    folder = object->folder;
  }
  bool fileSeen = false;
  *values = regstore::LoadValues(folder, &fileSeen);
  if (!fileSeen && !regstore::KeyExists(folder)) return ERROR_KEY_DELETED;
  return ERROR_SUCCESS;
}

// Whether a write into folder is refused: the machine's keys (HKLM, HKCR
// beneath it) take writes only from an enabled administrator.
bool local_MachineWriteRefused(const std::string& folder) {
  if (plat_GetAdministratorMembership() == PLAT_ADMIN_ENABLED) return false;
  std::string hive = regstore::HiveFolder("HKLM");
  if (hive.empty() || folder.compare(0, hive.size(), hive) != 0) return false;
  // The character after the prefix must be a separator, or the path must end there: with the hive
  // at /r/HKLM, /r/HKLM/SOFTWARE is refused but a sibling /r/HKLMX is not.
  return folder.size() == hive.size() || folder[hive.size()] == '/';
}

// Splits a key path at '\'; null or "" is no part.
LONG local_SplitPath(LPCWSTR path, std::vector<std::u16string>* parts) {
  parts->clear();
  if (!path || !*path) return ERROR_SUCCESS;
  if (*path == u'\\') return ERROR_BAD_PATHNAME;
  std::u16string part;
  for (const WCHAR* p = path;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (part.empty()) {
        if (*p == 0) break;  // a trailing '\'
        return ERROR_BAD_PATHNAME;
      }
      if (part.size() > PLAT_REG_MAX_KEY_NAME) return ERROR_INVALID_PARAMETER;
      parts->push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
  return ERROR_SUCCESS;
}

std::string local_Join(std::string folder, const std::vector<std::u16string>& parts, size_t count) {
  for (size_t i = 0; i < count; ++i) folder += "/" + regstore::FolderName(parts[i]);
  return folder;
}

LONG local_NewHandle(const std::string& folder, REGSAM access, PHKEY result) {
  LastErrorKeeper keeper;
  auto* object = new RegKey{folder, access};
  HANDLE handle = plat_HandleAlloc(PLAT_HK_REGKEY, object, local_DestroyKey);
  if (!handle) {
    delete object;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *result = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

const regstore::Value* local_FindValue(const std::vector<regstore::Value>& values, const std::u16string& name) {
  for (const regstore::Value& value : values) {
    if (regstore::SameName(value.name, name)) return &value;
  }
  return nullptr;
}

// A null name and an empty one both mean the key's unnamed default value.
std::u16string local_Name(LPCWSTR name) { return name ? std::u16string(name) : std::u16string(); }

// The data rules of the query functions: a size probe with null data, or
// ERROR_MORE_DATA with the size needed.
LONG local_CopyData(const std::vector<BYTE>& data, LPBYTE out, LPDWORD size) {
  DWORD needed = static_cast<DWORD>(data.size());
  // Without size there is nowhere to check or report a length, so a data buffer is refused; asking
  // for neither succeeds and merely tells that the value exists.
  if (!size) return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  if (!out) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  // The caller's buffer stays untouched when it is too small: with 10 bytes stored and *size 4,
  // *size becomes 10 and nothing is copied.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed) std::memcpy(out, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG local_CopyName(const std::u16string& name, LPWSTR out, LPDWORD chars) {
  if (!out || !chars) return ERROR_INVALID_PARAMETER;
  // The buffer needs room for the terminator but the count handed back leaves it out: "Run" needs
  // *chars of at least 4 and gets 3. Unlike in local_CopyData, a buffer too small leaves *chars as
  // it was.
  if (name.size() + 1 > *chars) return ERROR_MORE_DATA;
  std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
  out[name.size()] = 0;
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

void local_PutTime(PFILETIME out, uint64_t ticks) {
  if (!out) return;
  out->dwLowDateTime = static_cast<DWORD>(ticks);
  out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

bool local_IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::u16string local_FromAnsi(const char* text, size_t bytes) {
  std::u16string out;
  if (!text || bytes == 0) return out;
  LastErrorKeeper keeper;
  // The first call asks for the length, the second fills the text. The byte count is explicit, so
  // no terminator is looked for or added; one inside the counted bytes is converted like any other
  // character.
  int need = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes), nullptr, 0);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes), out.data(), need);
  return out;
}

std::string local_ToAnsi(const WCHAR* text, size_t chars) {
  std::string out;
  if (!text || chars == 0) return out;
  LastErrorKeeper keeper;
  int need = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), nullptr, 0, nullptr, nullptr);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), out.data(), need, nullptr, nullptr);
  return out;
}

// An ANSI name argument as wide text, null staying null.
struct AnsiName {
  explicit AnsiName(LPCSTR name) : present(name != nullptr), text(name ? local_FromAnsi(name, strlen(name)) : u"") {}
  LPCWSTR get() const { return present ? text.c_str() : nullptr; }
  bool present;
  std::u16string text;
};

// The data of a text value in the ANSI code page, as the ANSI calls hand it out.
void local_TextDataToAnsi(regstore::Value* value) {
  if (!local_IsText(value->type)) return;
  // An odd last byte is no whole UTF-16 unit and is dropped by the division: 7 bytes give 3 units.
  std::u16string text(value->data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), value->data.data(), text.size() * 2);
  std::string ansi = local_ToAnsi(text.data(), text.size());
  value->data.assign(ansi.begin(), ansi.end());
}

// Looks in a shared snapshot and hands out a copy, so callers such as RegGetValueW may change the
// data without altering what other readers of the snapshot see.
LONG local_ReadValue(HKEY key, LPCWSTR name, regstore::Value* out) {
  std::shared_ptr<const std::vector<regstore::Value>> values;
  LONG status = local_ResolveValues(key, KEY_QUERY_VALUE, &values);
  if (status != ERROR_SUCCESS) return status;
  const regstore::Value* value = local_FindValue(*values, local_Name(name));
  if (!value) return ERROR_FILE_NOT_FOUND;
  *out = *value;
  return ERROR_SUCCESS;
}

}  // namespace

PLATAPI LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                LPDWORD disposition) {
  (void)reserved;
  (void)keyClass;
  (void)options;
  (void)security;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::u16string> parts;
  LONG status = local_SplitPath(subKey, &parts);
  if (status != ERROR_SUCCESS) return status;
  std::string base;
  REGSAM granted = 0;
  // No right is asked for here, so that a handle without KEY_CREATE_SUB_KEY can still open an
  // existing key; granted decides further down whether a missing one may be made.
  status = local_Resolve(key, 0, &base, nullptr, &granted);
  if (status != ERROR_SUCCESS) return status;

  std::string target = base;
  bool created = false;
  if (!parts.empty()) {
    // Always through the lock: a key made by an interrupted writer gets listed here.
    bool mayCreate = (granted & KEY_CREATE_SUB_KEY) != 0;
    const bool exists = regstore::KeyExists(local_Join(base, parts, parts.size()));
    if (!mayCreate && !exists) return ERROR_ACCESS_DENIED;
    if (!exists && local_MachineWriteRefused(base)) return ERROR_ACCESS_DENIED;
    regstore::WriteLock lock;
    // Another process may have deleted the key between local_Resolve and the taking of the lock,
    // so it is looked at again.
    if (!regstore::KeyExists(base)) return ERROR_KEY_DELETED;
    for (const std::u16string& part : parts) {
      status = regstore::OpenChild(target, part, mayCreate, &target, &created);
      if (status != ERROR_SUCCESS) return status;
    }
  }
  // With no parts, target is still base, so the caller gets a second handle on the same key with
  // an access of its own. A predefined key gets a real handle too, unlike in RegOpenKeyExW.
  status = local_NewHandle(target, local_MapAccess(access), result);
  if (status == ERROR_SUCCESS && disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return status;
}

PLATAPI LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                LPDWORD disposition) {
  (void)keyClass;
  AnsiName name(subKey);
  return RegCreateKeyExW(key, name.get(), reserved, nullptr, options, access, security, result, disposition);
}

PLATAPI LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kAllAccess, nullptr, result, nullptr);
}

PLATAPI LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  (void)options;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::u16string> parts;
  LONG status = local_SplitPath(subKey, &parts);
  if (status != ERROR_SUCCESS) return status;
  // A key below the current user's, when it is there, shows the user's
  // folder is too: one look at the disk.
  if (!parts.empty() && local_PredefinedIndex(key) == 0x80000001u) {
    std::string known = local_Join(std::string(plat_GetMachineRoot()) + "/registry/HKU/" +
                                       regstore::FolderName(local_UserKeyName()),
                                   parts, parts.size());
    // When this look misses, the code goes on to local_Resolve, which makes the user's folder if
    // that is missing, and only then reports that the key was not found.
    if (regstore::KeyExists(known)) return local_NewHandle(known, local_MapAccess(access), result);
  }
  std::string base;
  bool predefined = false;
  status = local_Resolve(key, 0, &base, &predefined);
  if (status != ERROR_SUCCESS) return status;
  // Opening a predefined key without a subkey takes no entry in the handle table: the same value
  // comes back, access has no effect, and RegCloseKey accepts it without freeing anything.
  if (parts.empty() && predefined) {
    *result = key;
    return ERROR_SUCCESS;
  }
  std::string target = local_Join(base, parts, parts.size());
  if (!regstore::KeyExists(target)) return ERROR_FILE_NOT_FOUND;
  return local_NewHandle(target, local_MapAccess(access), result);
}

PLATAPI LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  AnsiName name(subKey);
  return RegOpenKeyExW(key, name.get(), options, access, result);
}

PLATAPI LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return RegOpenKeyExW(key, subKey, 0, kAllAccess, result);
}

PLATAPI LSTATUS RegCloseKey(HKEY key) {
  if (local_PredefinedIndex(key)) return ERROR_SUCCESS;
  LastErrorKeeper keeper;
  return plat_HandleFree(reinterpret_cast<HANDLE>(key), PLAT_HK_REGKEY) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

PLATAPI LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  regstore::Value value;
  LONG status = local_ReadValue(key, name, &value);
  if (status != ERROR_SUCCESS) return status;
  // The type is set before the data is copied, so a size probe and ERROR_MORE_DATA deliver it too.
  if (type) *type = value.type;
  return local_CopyData(value.data, data, dataSize);
}

PLATAPI LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  AnsiName wideName(name);
  regstore::Value value;
  LONG status = local_ReadValue(key, wideName.get(), &value);
  if (status != ERROR_SUCCESS) return status;
  if (type) *type = value.type;
  // Converted before the copy, so that the size compared and reported is that of the ANSI bytes:
  // "ab" with its terminator is 6 bytes as stored and 3 here.
  local_TextDataToAnsi(&value);
  return local_CopyData(value.data, data, dataSize);
}

// n says which coming call of the kind fails: 1 is the next one, 0 disarms. Writes are counted in
// RegSetValueExW; deletes share one count over RegDeleteValueW, RegDeleteKeyW and RegDeleteTreeW.
// A kind other than these two is ignored.
PLATAPI void plat_RegistryFail(DWORD kind, DWORD n) {
  if (kind != PLAT_REG_FAIL_WRITE && kind != PLAT_REG_FAIL_DELETE) return;
  plat_AddResetHook(local_ResetFailures);
  std::lock_guard<std::mutex> guard(g_failLock);
  g_failIn[kind] = n;
}

PLATAPI LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  (void)reserved;
  // Counted before the arguments are looked at, so a call that would be refused anyway also uses
  // up one count.
  if (local_ShouldFail(PLAT_REG_FAIL_WRITE)) return ERROR_WRITE_FAULT;
  if ((!data && size > 0) || plat_wcslen(name) > PLAT_REG_MAX_VALUE_NAME) return ERROR_INVALID_PARAMETER;
  std::string folder;
  LONG status = local_Resolve(key, KEY_SET_VALUE, &folder);
  if (status != ERROR_SUCCESS) return status;
  if (local_MachineWriteRefused(folder)) return ERROR_ACCESS_DENIED;
  regstore::Value fresh;
  fresh.name = local_Name(name);
  fresh.type = type;
  if (size) fresh.data.assign(data, data + size);

  regstore::WriteLock lock;
  if (!regstore::KeyExists(folder)) return ERROR_KEY_DELETED;
  // The whole list is written back, so reading, changing and writing must happen under one lock;
  // otherwise a value set in between by another writer would be lost.
  std::vector<regstore::Value> values = regstore::ReadValues(folder);
  bool replaced = false;
  for (regstore::Value& value : values) {
    if (regstore::SameName(value.name, fresh.name)) {
      value.type = fresh.type;
      // The entry keeps its place and its stored name; only type and data change. fresh.data is
      // moved from here, so replaced must stop the push_back below.
      value.data = std::move(fresh.data);
      replaced = true;
      break;
    }
  }
  if (!replaced) values.push_back(std::move(fresh));
  return regstore::WriteValues(folder, values);
}

PLATAPI LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  // Checked here and not left to RegSetValueExW: local_FromAnsi turns null into empty text, and
  // the call would then go on to store an empty value.
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  AnsiName wideName(name);
  if (!local_IsText(type) || size == 0) return RegSetValueExW(key, wideName.get(), reserved, type, data, size);
  std::u16string text = local_FromAnsi(reinterpret_cast<const char*>(data), size);
  return RegSetValueExW(key, wideName.get(), reserved, type, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

PLATAPI LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) {
  if (local_ShouldFail(PLAT_REG_FAIL_DELETE)) return ERROR_WRITE_FAULT;
  std::string folder;
  LONG status = local_Resolve(key, KEY_SET_VALUE, &folder);
  if (status != ERROR_SUCCESS) return status;
  if (local_MachineWriteRefused(folder)) return ERROR_ACCESS_DENIED;
  std::u16string wanted = local_Name(name);
  regstore::WriteLock lock;
  if (!regstore::KeyExists(folder)) return ERROR_KEY_DELETED;
  std::vector<regstore::Value> values = regstore::ReadValues(folder);
  for (size_t i = 0; i < values.size(); ++i) {
    if (regstore::SameName(values[i].name, wanted)) {
      values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
      return regstore::WriteValues(folder, values);
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

PLATAPI LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) {
  AnsiName wideName(name);
  return RegDeleteValueW(key, wideName.get());
}

namespace {

// The folder of key\subKey and of its parent, for the delete functions.
LONG local_DeleteTarget(HKEY key, LPCWSTR subKey, std::string* parent, std::string* target) {
  std::vector<std::u16string> parts;
  LONG status = local_SplitPath(subKey, &parts);
  if (status != ERROR_SUCCESS) return status;
  std::string base;
  bool predefined = false;
  status = local_Resolve(key, 0, &base, &predefined);
  if (status != ERROR_SUCCESS) return status;
  if (local_MachineWriteRefused(base)) return ERROR_ACCESS_DENIED;
  // No subkey means the opened key itself. Its parent comes from cutting the path at the last '/':
  // /r/HKLM/A/B gives /r/HKLM/A.
  if (parts.empty()) {
    if (predefined) return ERROR_ACCESS_DENIED;  // a hive root is never deleted
    *target = base;
    *parent = base.substr(0, base.rfind('/'));
    return ERROR_SUCCESS;
  }
  *parent = local_Join(base, parts, parts.size() - 1);
  *target = local_Join(base, parts, parts.size());
  return regstore::KeyExists(*target) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace

PLATAPI LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (local_ShouldFail(PLAT_REG_FAIL_DELETE)) return ERROR_WRITE_FAULT;
  // Null is refused, but an empty string goes on: local_DeleteTarget takes it as no parts, and the
  // opened key itself is deleted.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::string parent;
  std::string target;
  LONG status = local_DeleteTarget(key, subKey, &parent, &target);
  if (status != ERROR_SUCCESS) return status;
  regstore::WriteLock lock;
  return regstore::RemoveKey(parent, target, false);
}

PLATAPI LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  if (local_ShouldFail(PLAT_REG_FAIL_DELETE)) return ERROR_WRITE_FAULT;
  // With a subkey, that key is removed along with what lies below it. Without one, the opened key
  // itself stays and only its subkeys and values go.
  if (subKey && *subKey) {
    std::string parent;
    std::string target;
    LONG status = local_DeleteTarget(key, subKey, &parent, &target);
    if (status != ERROR_SUCCESS) return status;
    regstore::WriteLock lock;
    return regstore::RemoveKey(parent, target, true);
  }
  std::string folder;
  LONG status = local_Resolve(key, 0, &folder);
  if (status != ERROR_SUCCESS) return status;
  regstore::WriteLock lock;
  for (const std::u16string& name : regstore::ListSubkeys(folder)) {
    status = regstore::RemoveKey(folder, folder + "/" + regstore::FolderName(name), true);
    // A subkey that was listed but is already gone counts as removed. Another failure stops the
    // loop, with the earlier subkeys gone and the key's own values still in place.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
  }
  return regstore::WriteValues(folder, {});
}

PLATAPI LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                              LPWSTR keyClass, LPDWORD classChars, PFILETIME lastWrite) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  std::string folder;
  LONG status = local_Resolve(key, KEY_ENUMERATE_SUB_KEYS, &folder);
  if (status != ERROR_SUCCESS) return status;
  // Each call asks for the list anew, so index refers to the subkeys as they are now. A caller
  // that deletes keys while counting up can miss one; taking index 0 each time, or counting down,
  // avoids that.
  std::shared_ptr<const std::vector<std::u16string>> listed = regstore::LoadSubkeys(folder);
  const std::vector<std::u16string>& names = *listed;
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  status = local_CopyName(names[index], name, nameChars);
  if (status != ERROR_SUCCESS) return status;
  // RegCreateKeyExW ignores the class, so there is none to report. The text is emptied before the
  // count is set to 0, because the test reads the count.
  if (keyClass && classChars && *classChars > 0) keyClass[0] = 0;
  if (classChars) *classChars = 0;
  local_PutTime(lastWrite, regstore::LastWrite(folder + "/" + regstore::FolderName(names[index])));
  return ERROR_SUCCESS;
}

PLATAPI LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameChars) {
  return RegEnumKeyExW(key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
}

PLATAPI LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                              LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<const std::vector<regstore::Value>> values;
  LONG status = local_ResolveValues(key, KEY_QUERY_VALUE, &values);
  if (status != ERROR_SUCCESS) return status;
  if (index >= values->size()) return ERROR_NO_MORE_ITEMS;
  const regstore::Value& value = (*values)[index];
  // The name is delivered first, so when only the data buffer is too small the caller gets
  // ERROR_MORE_DATA with name and type already filled in.
  status = local_CopyName(value.name, name, nameChars);
  if (status != ERROR_SUCCESS) return status;
  if (type) *type = value.type;
  return local_CopyData(value.data, data, dataSize);
}

PLATAPI LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved,
                              LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved || (data && !dataSize) || !nameChars) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<const std::vector<regstore::Value>> values;
  LONG status = local_ResolveValues(key, KEY_QUERY_VALUE, &values);
  if (status != ERROR_SUCCESS) return status;
  if (index >= values->size()) return ERROR_NO_MORE_ITEMS;
  regstore::Value value = (*values)[index];
  const std::string ansiName = local_ToAnsi(value.name.data(), value.name.size());
  // The room given must exceed the length without terminator: "Path" has 4 bytes and needs 5.
  if (!name || *nameChars <= ansiName.size()) {
    *nameChars = static_cast<DWORD>(ansiName.size());
    return ERROR_MORE_DATA;
  }
  memcpy(name, ansiName.c_str(), ansiName.size() + 1);
  *nameChars = static_cast<DWORD>(ansiName.size());
  if (type) *type = value.type;
  local_TextDataToAnsi(&value);
  return local_CopyData(value.data, data, dataSize);
}

PLATAPI LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classChars, LPDWORD reserved, LPDWORD subKeys,
                                 LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values,
                                 LPDWORD maxValueNameChars, LPDWORD maxValueBytes, LPDWORD securityBytes,
                                 PFILETIME lastWrite) {
  // Done here because the wide call is given no class buffer, and done before it because that call
  // sets *classChars to 0.
  if (keyClass && classChars && *classChars > 0) keyClass[0] = 0;
  // Names are counted in UTF-16 units: an ANSI name is never longer in
  // characters, and a double-byte one is counted once per unit as well.
  return RegQueryInfoKeyW(key, nullptr, classChars, reserved, subKeys, maxSubKeyChars, maxClassChars, values,
                          maxValueNameChars, maxValueBytes, securityBytes, lastWrite);
}

PLATAPI LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved,
                                 LPDWORD subKeys, LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values,
                                 LPDWORD maxValueNameChars, LPDWORD maxValueBytes, LPDWORD securityBytes,
                                 PFILETIME lastWrite) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  std::string folder;
  LONG status = local_Resolve(key, KEY_QUERY_VALUE, &folder);
  if (status != ERROR_SUCCESS) return status;
  // Two snapshots are taken one after the other without a lock, so the subkey and value figures
  // may belong to slightly different moments.
  std::shared_ptr<const std::vector<std::u16string>> listed = regstore::LoadSubkeys(folder);
  std::shared_ptr<const std::vector<regstore::Value>> loaded = regstore::LoadValues(folder);
  const std::vector<std::u16string>& names = *listed;
  const std::vector<regstore::Value>& stored = *loaded;
  DWORD longestKey = 0;
  // Name lengths are in UTF-16 units without a terminator, so a caller must add 1 when sizing a
  // buffer for the enumeration calls. Data lengths are in bytes.
  for (const std::u16string& name : names) longestKey = std::max<DWORD>(longestKey, static_cast<DWORD>(name.size()));
  DWORD longestName = 0;
  DWORD longestData = 0;
  for (const regstore::Value& value : stored) {
    longestName = std::max<DWORD>(longestName, static_cast<DWORD>(value.name.size()));
    longestData = std::max<DWORD>(longestData, static_cast<DWORD>(value.data.size()));
  }
  if (keyClass && classChars && *classChars > 0) keyClass[0] = 0;
  if (classChars) *classChars = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(names.size());
  if (maxSubKeyChars) *maxSubKeyChars = longestKey;
  if (maxClassChars) *maxClassChars = 0;
  if (values) *values = static_cast<DWORD>(stored.size());
  if (maxValueNameChars) *maxValueNameChars = longestName;
  if (maxValueBytes) *maxValueBytes = longestData;
  if (securityBytes) *securityBytes = 0;
  local_PutTime(lastWrite, regstore::LastWrite(folder));
  return ERROR_SUCCESS;
}

PLATAPI LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data,
                             LPDWORD dataSize) {
  // For failures found before local_CopyData runs: *dataSize is still the caller's buffer size
  // then, so clearing that many bytes stays inside the buffer.
  auto fail = [&](LONG status) {
    if ((flags & RRF_ZEROONFAILURE) && data && dataSize) std::memset(data, 0, *dataSize);
    return status;
  };
  // Refuses a request that names no type at all, and one that names REG_EXPAND_SZ without
  // RRF_NOEXPAND. RRF_RT_ANY contains the REG_EXPAND_SZ bit as well but is let through.
  if ((data && !dataSize) || (flags & RRF_RT_ANY) == 0 ||
      ((flags & RRF_RT_ANY) != RRF_RT_ANY && (flags & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND))) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  HKEY source = key;
  HKEY opened = nullptr;
  if (subKey && *subKey) {
    LONG status = RegOpenKeyExW(key, subKey, 0, KEY_QUERY_VALUE, &opened);
    if (status != ERROR_SUCCESS) return fail(status);
    source = opened;
  }
  regstore::Value found;
  LONG status = local_ReadValue(source, value, &found);
  // Closed before the status is looked at, so a failed read does not leak the handle; found is a
  // copy and does not depend on it.
  if (opened) RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return fail(status);

  // Indexed by the value's type number: REG_DWORD is 4 and finds RRF_RT_REG_DWORD. A zero marks a
  // type with no flag of its own, which matches no request, as do types of 12 and up.
  static constexpr DWORD kTypeFlags[] = {RRF_RT_REG_NONE,   RRF_RT_REG_SZ,    RRF_RT_REG_EXPAND_SZ, RRF_RT_REG_BINARY,
                                         RRF_RT_REG_DWORD,  0,                0,                    RRF_RT_REG_MULTI_SZ,
                                         0,                 0,                0,                    RRF_RT_REG_QWORD};
  DWORD typeFlag = found.type < 12 ? kTypeFlags[found.type] : 0;
  if ((flags & typeFlag) == 0) return fail(ERROR_UNSUPPORTED_TYPE);
  // Binary data asked for as a DWORD or QWORD must have that size.
  DWORD asked = flags & RRF_RT_ANY;
  // RRF_RT_DWORD and RRF_RT_QWORD include the binary flag, so REG_BINARY gets past the type test
  // and its size decides: 3 bytes asked for as RRF_RT_DWORD are refused.
  if (found.type == REG_BINARY && ((asked == RRF_RT_DWORD && found.data.size() != 4) ||
                                   (asked == RRF_RT_QWORD && found.data.size() != 8))) {
    return fail(ERROR_UNSUPPORTED_TYPE);
  }
  // Stored text may lack its terminator or end in half a unit, but the caller is to get terminated
  // text. The bytes 41 00 42 are first padded to 41 00 42 00 and then get 00 00, 6 bytes in all;
  // empty data becomes a lone terminator. This comes before the copy so that the size reported
  // includes the added bytes.
  if (local_IsText(found.type)) {
    if (found.data.size() % 2) found.data.push_back(0);
    size_t units = found.data.size() / 2;
    bool terminated = units > 0 && found.data[found.data.size() - 1] == 0 && found.data[found.data.size() - 2] == 0;
    if (!terminated) {
      found.data.push_back(0);
      found.data.push_back(0);
    }
  }
  if (type) *type = found.type;
  // local_CopyData overwrites *dataSize with the size needed, so the caller's own size is kept for
  // the clearing below. With a 4-byte buffer and 10 bytes of data, 4 bytes are cleared; using the
  // new *dataSize would write past the buffer.
  DWORD given = dataSize ? *dataSize : 0;
  status = local_CopyData(found.data, static_cast<LPBYTE>(data), dataSize);
  if (status == ERROR_MORE_DATA && (flags & RRF_ZEROONFAILURE) && data) std::memset(data, 0, given);
  return status;
}

// Writes no values itself: the answer is that of local_Resolve with no rights asked for, so a
// wrong handle or a deleted key is still reported.
PLATAPI LSTATUS RegFlushKey(HKEY key) {
  std::string folder;
  return local_Resolve(key, 0, &folder);
}
