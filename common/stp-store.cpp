// The per-user stamps key: seeding, enumeration and the store operations.
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/units.h"
#include "common/usr.h"
#include "platform/platform.h"

// The user stamp names a session listed last, with the open stamps key they
// were read from and that key's last write then. They answer again while
// no store write of this process came since (the write count) and the key
// still has that last write (a write by another process moves it). Only a
// key whose last write had settled is kept, so that a write within the
// file system's time step of the one read cannot go unseen.
struct StpNameCache {
  HANDLE printer = nullptr;
  HKEY key = nullptr;
  ULONGLONG lastWrite = 0;
  unsigned long writes = 0;
  std::vector<std::u16string> names;
  ~StpNameCache() {
    if (key) RegCloseKey(key);
  }
};

void stp_FreeNameCache(StpNameCache* cache) { delete cache; }

namespace {

// Store writes of this process: each makes every kept name list stale.
std::atomic<unsigned long> g_stampWrites{0};

void local_Wrote() { g_stampWrites.fetch_add(1, std::memory_order_relaxed); }

// The session whose kept names one check of this thread has already seen
// agree with the key: until the check ends they are not looked at again
// (a store write of this process still makes them stale).
thread_local const DdmSession* t_settledFor = nullptr;
thread_local bool t_settled = false;

// The key's last write in FILETIME ticks, 0 when it cannot be read.
ULONGLONG local_LastWrite(HKEY key) {
  FILETIME written{};
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &written) != ERROR_SUCCESS)
    return 0;
  return (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
}

bool local_Settled(ULONGLONG lastWrite) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG present = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return lastWrite != 0 && present > lastWrite &&
         present - lastWrite >= static_cast<ULONGLONG>(CMN_STAMP_SETTLE_SECONDS) * 10000000ull;
}

constexpr const WCHAR* kVersionValue = u"Stamp Version";
// "0.01", written as its 4 characters without the NUL.
constexpr WCHAR kVersionText[4] = {u'0', u'.', u'0', u'1'};

// One user stamp found by the enumeration.
struct StampEntry {
  std::u16string name;
  DWORD type;
  DWORD size;
};

// Every value of the stamps key in order; false when the enumeration fails.
bool local_ListValues(HKEY key, std::vector<StampEntry>* out) {
  out->clear();
  std::vector<WCHAR> name(PLAT_REG_MAX_VALUE_NAME + 1);
  for (DWORD index = 0;; ++index) {
    DWORD nameChars = static_cast<DWORD>(name.size());
    DWORD type = 0, size = 0;
    LSTATUS rc = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) return true;
    if (rc != ERROR_SUCCESS) return false;
    out->push_back(StampEntry{std::u16string(name.data(), nameChars), type, size});
  }
}

DWORD local_CountStamps(const std::vector<StampEntry>& values) {
  DWORD n = 0;
  for (const StampEntry& v : values) n += v.type == REG_BINARY ? 1u : 0u;
  return n;
}

// The user stamp of that name among the values (registry names match
// without regard to case); null when there is none.
const StampEntry* local_FindStamp(const std::vector<StampEntry>& values, const WCHAR* name) {
  for (const StampEntry& v : values)
    if (v.type == REG_BINARY && lstrcmpiW(v.name.c_str(), name) == 0) return &v;
  return nullptr;
}

// Reads the stamp value of an entry; false unless it is 308 bytes.
bool local_ReadStamp(HKEY key, const StampEntry& entry, StampRecord* record) {
  if (entry.size != STP_RECORD_BYTES) return false;
  BYTE bytes[STP_RECORD_BYTES];
  DWORD size = sizeof bytes, type = 0;
  if (RegQueryValueExW(key, entry.name.c_str(), nullptr, &type, bytes, &size) != ERROR_SUCCESS ||
      size != STP_RECORD_BYTES)
    return false;
  stp_RecordFromBytes(bytes, record);
  return true;
}

// A record as it is stored: through its bytes, so every text is cut to its
// field and terminated.
StampRecord local_Terminated(const StampRecord& record, BYTE (&bytes)[STP_RECORD_BYTES]) {
  stp_RecordToBytes(&record, bytes);
  StampRecord terminated;
  stp_RecordFromBytes(bytes, &terminated);
  return terminated;
}

LSTATUS local_WriteStamp(HKEY key, const StampRecord& record) {
  BYTE bytes[STP_RECORD_BYTES];
  const StampRecord terminated = local_Terminated(record, bytes);
  local_Wrote();
  return RegSetValueExW(key, terminated.name, 0, REG_BINARY, bytes, sizeof bytes);
}

// The built-in row (1-6) of a name, 0 when it is no built-in name.
int local_BuiltinRow(const WCHAR* name) {
  for (int row = 1; row <= STP_BUILTIN_COUNT; ++row) {
    StampRecord builtin;
    stp_LoadBuiltinStamp(&builtin, row);
    if (plat_wcscmp(builtin.name, name) == 0) return row;
  }
  return 0;
}

bool local_HasName(const WCHAR* name) { return name && name[0]; }

// Texts compared up to their NUL, numbers as they are.
bool local_SameStamp(const StampRecord& a, const StampRecord& b) {
  const LOGFONTW& f = a.font;
  const LOGFONTW& g = b.font;
  return plat_wcscmp(a.name, b.name) == 0 && plat_wcscmp(a.text, b.text) == 0 && a.value1 == b.value1 &&
         a.value2 == b.value2 && a.value3 == b.value3 && a.value4 == b.value4 && a.value5 == b.value5 &&
         a.value6 == b.value6 && f.lfHeight == g.lfHeight && f.lfWidth == g.lfWidth &&
         f.lfEscapement == g.lfEscapement && f.lfOrientation == g.lfOrientation && f.lfWeight == g.lfWeight &&
         f.lfItalic == g.lfItalic && f.lfUnderline == g.lfUnderline && f.lfStrikeOut == g.lfStrikeOut &&
         f.lfCharSet == g.lfCharSet && f.lfOutPrecision == g.lfOutPrecision &&
         f.lfClipPrecision == g.lfClipPrecision && f.lfQuality == g.lfQuality &&
         f.lfPitchAndFamily == g.lfPitchAndFamily && plat_wcscmp(f.lfFaceName, g.lfFaceName) == 0;
}

// A multi-string of names; the bytes it takes with its final empty string.
DWORD local_MultiBytes(const std::vector<std::u16string>& names) {
  DWORD bytes = 2;
  for (const auto& n : names) bytes += static_cast<DWORD>((n.size() + 1) * 2);
  return bytes;
}

void local_WriteMulti(const std::vector<std::u16string>& names, WCHAR* out) {
  for (const auto& n : names) {
    memcpy(out, n.c_str(), (n.size() + 1) * sizeof(WCHAR));
    out += n.size() + 1;
  }
  *out = 0;
}

// The open stamps key of a store call (closed when it goes).
struct StampsKey {
  HKEY key = nullptr;
  int rc = STP_FAILED;
  StampsKey(HANDLE printer, DdmSession* session) { rc = stp_OpenStampsKey(&key, printer, session); }
  ~StampsKey() {
    if (key) RegCloseKey(key);
  }
  StampsKey(const StampsKey&) = delete;
  StampsKey& operator=(const StampsKey&) = delete;
};

}  // namespace

// stp_GetMachineStampsPath: named text 0 + "Stamps" (+ "\Others").
// which 0 or 1; session, out required. 1, or 99.
int stp_GetMachineStampsPath(int which, DdmSession* session, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return STP_FAILED;
  out[0] = 0;
  if (!session || (which != 0 && which != 1)) return STP_FAILED;
  WCHAR* text = nullptr;
  if (ddd_GetNamedText(&session->main, 0, &text) != DDD_OK || !text) {
    ddd_FreeMemory(text);
    return STP_FAILED;
  }
  std::u16string path = std::u16string(text) + (which == 0 ? u"Stamps" : u"Stamps\\Others");
  ddd_FreeMemory(text);
  if (path.size() >= outChars) return STP_FAILED;
  memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return STP_OK;
}

// stp_InitStampKey: seeds the per-user stamps with the built-in ones.
// key: out (the open "Stamps" key on success). 1, 10, or 99.
int stp_InitStampKey(HKEY* key, HANDLE printer, DdmSession* session) {
  if (!key) return STP_FAILED;
  *key = nullptr;
  WCHAR stampsPath[USR_KEY_PATH_CHARS], othersPath[USR_KEY_PATH_CHARS];
  if (!usr_GetStampsKeyPath(printer, session, stampsPath, USR_KEY_PATH_CHARS, 0) ||
      !usr_GetStampsKeyPath(printer, session, othersPath, USR_KEY_PATH_CHARS, 1))
    return STP_FAILED;
  HKEY stamps = nullptr, others = nullptr;
  local_Wrote();
  bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, stampsPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &stamps,
                            nullptr) == ERROR_SUCCESS &&
            RegCreateKeyExW(HKEY_CURRENT_USER, othersPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &others,
                            nullptr) == ERROR_SUCCESS;
  ok = ok && RegSetValueExW(others, kVersionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersionText),
                            sizeof kVersionText) == ERROR_SUCCESS;
  for (int row = 1; ok && row <= STP_BUILTIN_COUNT; ++row) {
    StampRecord record;
    stp_LoadBuiltinStamp(&record, row);
    ok = local_WriteStamp(stamps, record) == ERROR_SUCCESS;
  }
  if (others) RegCloseKey(others);
  if (!ok) {
    if (stamps) RegCloseKey(stamps);
    RegDeleteKeyW(HKEY_CURRENT_USER, othersPath);
    RegDeleteKeyW(HKEY_CURRENT_USER, stampsPath);
    return STP_WRITE_FAILED;
  }
  *key = stamps;
  return STP_OK;
}

// stp_OpenStampsKey: the per-user stamps key, seeded on first access.
// key: out. 1, 8, or 99.
int stp_OpenStampsKey(HKEY* key, HANDLE printer, DdmSession* session) {
  if (!key) return STP_FAILED;
  *key = nullptr;
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!usr_GetStampsKeyPath(printer, session, path, USR_KEY_PATH_CHARS, 0)) return STP_FAILED;
  HKEY opened = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &opened);
  if (rc == ERROR_SUCCESS) {
    *key = opened;
    return STP_OK;
  }
  if (rc != ERROR_FILE_NOT_FOUND) return STP_NO_KEY;
  WCHAR machinePath[USR_KEY_PATH_CHARS];
  HKEY machine = nullptr;
  if (stp_GetMachineStampsPath(0, session, machinePath, USR_KEY_PATH_CHARS) == STP_OK &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, machinePath, 0, KEY_READ, &machine) == ERROR_SUCCESS) {
    local_Wrote();
    bool copied = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                                  nullptr) == ERROR_SUCCESS &&
                  usr_CopyRegistryTree(opened, machine);
    RegCloseKey(machine);
    if (!copied) {
      if (opened) RegCloseKey(opened);
      RegDeleteTreeW(HKEY_CURRENT_USER, path);
      return STP_NO_KEY;
    }
    *key = opened;
    return STP_OK;
  }
  return stp_InitStampKey(key, printer, session) == STP_OK ? STP_OK : STP_NO_KEY;
}

// stp_CountStamps: user stamps in *count. 1, 8, 9, or 99.
// printer, session: the user's printer; count: out.
int stp_CountStamps(HANDLE printer, DWORD* count, DdmSession* session) {
  if (!count) return STP_FAILED;
  *count = 0;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) return stamps.rc;
  std::vector<StampEntry> values;
  if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
  *count = local_CountStamps(values);
  return STP_OK;
}

// stp_ListBuiltinStampNames: the six built-in names as a multi-string.
// 1, or 12 (see header).
int stp_ListBuiltinStampNames(WCHAR* buffer, DWORD* count, DWORD* byteSize) {
  if (!count || !byteSize) return STP_BUFFER_SMALL;
  std::vector<std::u16string> names;
  for (int row = 1; row <= STP_BUILTIN_COUNT; ++row) {
    StampRecord record;
    stp_LoadBuiltinStamp(&record, row);
    names.emplace_back(record.name);
  }
  DWORD needed = local_MultiBytes(names);
  *count = static_cast<DWORD>(names.size());
  if (!buffer) {
    *byteSize = needed;
    return STP_OK;
  }
  if (*byteSize < needed) {
    *byteSize = needed;
    return STP_BUFFER_SMALL;
  }
  *byteSize = needed;
  local_WriteMulti(names, buffer);
  return STP_OK;
}

// stp_ListStampNames: the user stamp names as a multi-string.
// 1, 9, or 12 (*byteSize then holds the size needed).
int stp_ListStampNames(HANDLE printer, WCHAR* buffer, DWORD* count, DWORD* byteSize, DdmSession* session) {
  if (!count || !byteSize) return STP_BUFFER_SMALL;
  *count = 0;
  StpNameCache* kept = session ? session->stampNames : nullptr;
  const unsigned long writes = g_stampWrites.load(std::memory_order_relaxed);
  const bool inCheck = session && session == t_settledFor;
  if (kept && !(kept->key && kept->printer == printer && kept->writes == writes &&
                ((inCheck && t_settled) || local_LastWrite(kept->key) == kept->lastWrite))) {
    stp_FreeNameCache(kept);
    kept = session->stampNames = nullptr;
  }
  std::vector<std::u16string> read;
  if (!kept) {
    StampsKey stamps(printer, session);
    if (stamps.rc != STP_OK) return stp_ListBuiltinStampNames(buffer, count, byteSize);
    // The last write is taken before the values: a write between the two
    // shows at the next list.
    const ULONGLONG lastWrite = local_LastWrite(stamps.key);
    std::vector<StampEntry> values;
    if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
    for (const StampEntry& v : values)
      if (v.type == REG_BINARY && read.size() < STP_MAX_USER_STAMPS) read.push_back(v.name);
    if (session && local_Settled(lastWrite)) {
      kept = new (std::nothrow) StpNameCache();
      if (kept) {
        kept->printer = printer;
        kept->key = stamps.key;
        stamps.key = nullptr;
        kept->lastWrite = lastWrite;
        kept->writes = writes;
        kept->names = read;
        session->stampNames = kept;
      }
    }
  }
  if (inCheck && kept) t_settled = true;
  const std::vector<std::u16string>& names = kept ? kept->names : read;
  DWORD needed = local_MultiBytes(names);
  DWORD room = *byteSize;
  *byteSize = needed;
  *count = static_cast<DWORD>(names.size());
  if (!buffer || room < needed) return STP_BUFFER_SMALL;
  local_WriteMulti(names, buffer);
  return STP_OK;
}

// stp_BeginNameCheck / stp_EndNameCheck: see the header.
StpNameCheck stp_BeginNameCheck(const DdmSession* session) {
  StpNameCheck outer{t_settledFor, t_settled};
  t_settledFor = session;
  t_settled = false;
  return outer;
}

void stp_EndNameCheck(StpNameCheck outer) {
  t_settledFor = outer.session;
  t_settled = outer.settled;
}

// stp_GetStamp: a stamp by name (see header). 1, 8, 9, or 99.
// record: out; name null or empty: the fallback stamp.
int stp_GetStamp(HANDLE printer, const WCHAR* name, StampRecord* record, BOOL builtinOnly, DdmSession* session) {
  if (!record) return STP_FAILED;
  if (!local_HasName(name)) return stp_LoadBuiltinStamp(record, 0) ? STP_OK : STP_FAILED;
  int row = local_BuiltinRow(name);
  if (builtinOnly) return stp_LoadBuiltinStamp(record, row) ? STP_OK : STP_FAILED;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) {
    if (row) return stp_LoadBuiltinStamp(record, row) ? STP_OK : STP_FAILED;
    return STP_NO_KEY;
  }
  std::vector<StampEntry> values;
  if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
  const StampEntry* found = local_FindStamp(values, name);
  if (!found || !local_ReadStamp(stamps.key, *found, record)) return STP_FAILED;
  return STP_OK;
}

// stp_IsStampNameUsed: 1 used, 3 built-in, 8, 9, 99 not used.
// name: the stamp name (null or empty: 99).
int stp_IsStampNameUsed(HANDLE printer, const WCHAR* name, DdmSession* session) {
  if (!local_HasName(name)) return STP_FAILED;
  if (local_BuiltinRow(name)) return STP_BUILTIN_NAME;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) return STP_NO_KEY;
  std::vector<StampEntry> values;
  if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
  return local_FindStamp(values, name) ? STP_OK : STP_FAILED;
}

// stp_DeleteStamp: removes a user stamp. 1, 3, 8, 11, or 99.
// name: the user stamp (null or empty: 99).
int stp_DeleteStamp(HANDLE printer, const WCHAR* name, DdmSession* session) {
  if (!local_HasName(name)) return STP_FAILED;
  if (local_BuiltinRow(name)) return STP_BUILTIN_NAME;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) return STP_NO_KEY;
  local_Wrote();
  LSTATUS rc = RegDeleteValueW(stamps.key, name);
  if (rc == ERROR_FILE_NOT_FOUND) return STP_FAILED;
  return rc == ERROR_SUCCESS ? STP_OK : STP_DELETE_FAILED;
}

// stp_CanAddStamp: 1, 2, 4, 8, 9, or 99 (no name).
// name: the new stamp's name.
int stp_CanAddStamp(HANDLE printer, const WCHAR* name, DdmSession* session) {
  if (!local_HasName(name)) return STP_FAILED;
  if (local_BuiltinRow(name)) return STP_NAME_TAKEN;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) return STP_NO_KEY;
  std::vector<StampEntry> values;
  if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
  if (local_FindStamp(values, name)) return STP_NAME_TAKEN;
  return local_CountStamps(values) >= STP_MAX_USER_STAMPS ? STP_LIMIT : STP_OK;
}

// stp_SaveStamp: writes a stamp (see header). 1, 4, 8, 9, 10, or 99.
// record: the stamp, its name terminated on the way in.
int stp_SaveStamp(HANDLE printer, const StampRecord* record, DdmSession* session) {
  if (!record || !record->name[0]) return STP_FAILED;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) return STP_NO_KEY;
  std::vector<StampEntry> values;
  if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
  BYTE bytes[STP_RECORD_BYTES];
  const StampRecord terminated = local_Terminated(*record, bytes);
  if (!local_FindStamp(values, terminated.name) && local_CountStamps(values) >= STP_MAX_USER_STAMPS) return STP_LIMIT;
  return local_WriteStamp(stamps.key, terminated) == ERROR_SUCCESS ? STP_OK : STP_WRITE_FAILED;
}

// stp_CompareStamp: 1 equal, 6 not found, 7 different, 8, 9, or 99.
// record: the stamp to compare with the stored one of its name.
int stp_CompareStamp(HANDLE printer, const StampRecord* record, DdmSession* session) {
  if (!record) return STP_FAILED;
  StampsKey stamps(printer, session);
  if (stamps.rc != STP_OK) return STP_NO_KEY;
  std::vector<StampEntry> values;
  if (!local_ListValues(stamps.key, &values)) return STP_ENUM_FAILED;
  BYTE bytes[STP_RECORD_BYTES];
  const StampRecord terminated = local_Terminated(*record, bytes);
  const StampEntry* found = local_FindStamp(values, terminated.name);
  StampRecord stored;
  if (!found || !local_ReadStamp(stamps.key, *found, &stored)) return STP_NOT_FOUND;
  return local_SameStamp(terminated, stored) ? STP_OK : STP_DIFFERENT;
}
