// Printer data: typed values per printer, kept in one sealed file beside the
// printer's record. Every change rewrites the whole file under the spooler's
// write lock and replaces it atomically, so each process reads the values of
// the last completed change. Values live under keys; the plain calls use the
// driver's own key "PrinterDriverData", kept as the empty key.
//
// <hex>.data: "PSD2", u32 count, per value the key and the name (each u32
// UTF-16 length and units), u32 type, u32 size and the bytes; then a u32
// FNV-1a checksum.
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "../core/store-files.h"
#include "platform/kernel.h"
#include "spooler-internal.h"

namespace {

constexpr char kMagic[4] = {'P', 'S', 'D', '2'};
constexpr char16_t kDriverKey[] = u"PrinterDriverData";

bool local_Store(const std::u16string& printer, const std::vector<SplValue>& values) {
  std::vector<std::byte> body;
  splint_PutU32(body, static_cast<uint32_t>(values.size()));
  for (const SplValue& v : values) {
    splint_PutText(body, v.key);
    splint_PutText(body, v.name);
    splint_PutU32(body, v.type);
    splint_PutU32(body, static_cast<uint32_t>(v.data.size()));
    const std::byte* bytes = reinterpret_cast<const std::byte*>(v.data.data());
    body.insert(body.end(), bytes, bytes + v.data.size());
  }
  return splint_WriteAtomic(splint_PrinterDataFile(printer), splint_Seal(kMagic, body));
}

// The printer of a handle, when the handle is live and the printer still installed.
DWORD local_Printer(HANDLE printer, SplPrinterRecord* record) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) return ERROR_INVALID_HANDLE;
  if (!splint_LoadPrinter(object->name, record)) return ERROR_INVALID_PRINTER_NAME;
  return ERROR_SUCCESS;
}

bool local_Is(const SplValue& v, const std::u16string& key, const std::u16string& name) {
  return splint_SameName(v.key, key) && splint_SameName(v.name, name);
}

const SplValue* local_Find(const std::vector<SplValue>& values, const std::u16string& key,
                           const std::u16string& name) {
  for (const SplValue& v : values) {
    if (local_Is(v, key, name)) return &v;
  }
  return nullptr;
}

// The stored form of a key: the driver's own key is the empty one.
std::u16string local_Key(LPCWSTR key) {
  std::u16string text = key ? key : u"";
  return splint_SameName(text, kDriverKey) ? std::u16string() : text;
}

DWORD local_SetValue(HANDLE printer, const std::u16string& key, LPCWSTR valueName, DWORD type, LPBYTE data,
                     DWORD size) {
  SplPrinterRecord record;
  DWORD status = local_Printer(printer, &record);
  if (status != ERROR_SUCCESS) return status;
  if (!valueName || !valueName[0] || (!data && size)) return ERROR_INVALID_PARAMETER;
  if (record.accessFlags & PLAT_SPL_DENY_DATA_WRITE) return ERROR_ACCESS_DENIED;
  if (splint_ShouldFail(PLAT_SPL_FAIL_WRITE)) return ERROR_WRITE_FAULT;
  const std::u16string name = valueName;
  SplWriteLock lock;
  std::vector<SplValue> values = splint_LoadData(record.name);
  std::vector<BYTE> bytes(data, data + size);
  bool replaced = false;
  for (SplValue& v : values) {
    if (local_Is(v, key, name)) {
      v.type = type;
      v.data = std::move(bytes);
      replaced = true;
      break;
    }
  }
  if (!replaced) values.push_back(SplValue{key, name, type, std::move(bytes)});
  return local_Store(record.name, values) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The first half of a read: the value of a live handle's printer, found in
// the data this process keeps (*values holds it alive). *needed is cleared
// once the printer is known.
DWORD local_FindValue(HANDLE printer, const std::u16string& key, LPCWSTR valueName, LPDWORD needed,
                      std::shared_ptr<const std::vector<SplValue>>* values, const SplValue** value) {
  // A read looks at the printer's record once and copies none of it: a
  // driver reads its chunked values many times in a row.
  SplPrinterHandle* object = splint_HandleOnly(printer);
  if (!object) return ERROR_INVALID_HANDLE;
  std::shared_ptr<const SplPrinterRecord> record = splint_RecordOf(object);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  if (!needed) return ERROR_INVALID_PARAMETER;
  *needed = 0;
  if (!valueName) return ERROR_INVALID_PARAMETER;
  if (splint_ShouldFail(PLAT_SPL_FAIL_READ)) return ERROR_READ_FAULT;
  *values = splint_DataOf(record->name);
  *value = local_Find(**values, key, valueName);
  return *value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD local_GetValue(HANDLE printer, const std::u16string& key, LPCWSTR valueName, LPDWORD type, LPBYTE data,
                     DWORD size, LPDWORD needed) {
  std::shared_ptr<const std::vector<SplValue>> values;
  const SplValue* v = nullptr;
  const DWORD status = local_FindValue(printer, key, valueName, needed, &values, &v);
  return status == ERROR_SUCCESS ? splint_CopyValue(*v, type, data, size, needed) : status;
}

// The index-th value of the driver key, in enumeration order; null past the last.
const SplValue* local_DriverValue(const std::vector<SplValue>& values, DWORD index) {
  for (const SplValue& v : values) {
    if (!v.key.empty()) continue;
    if (index-- == 0) return &v;
  }
  return nullptr;
}


// The values of a data file's bytes (none when its seal or body is damaged).
std::shared_ptr<const std::vector<SplValue>> local_Decode(const std::vector<std::byte>& file) {
  auto values = std::make_shared<std::vector<SplValue>>();
  std::span<const std::byte> body;
  if (!splint_Unseal(kMagic, file, &body)) return values;
  SplReader in{body};
  uint32_t count = in.u32();
  for (uint32_t i = 0; i < count && in.ok; ++i) {
    SplValue v;
    v.key = in.text();
    v.name = in.text();
    v.type = in.u32();
    v.data = in.blob(in.u32());
    if (in.ok) values->push_back(std::move(v));
  }
  if (!in.ok) values->clear();
  return values;
}

}  // namespace

std::shared_ptr<const std::vector<SplValue>> splint_DataOf(const std::u16string& printer) {
  static storefile::StampedCache<std::vector<SplValue>> cache;
  // The last bytes decoded of each data file: a file read again because it
  // changed only moments ago mostly holds the same bytes.
  struct Decoded {
    std::vector<std::byte> file;
    std::shared_ptr<const std::vector<SplValue>> values;
  };
  static std::mutex lastLock;
  static std::unordered_map<std::string, Decoded> last;
  return cache.Get(splint_PrinterDataFile(printer), [](const std::string& path, storefile::Stamp* stamp) {
    std::vector<std::byte> file;
    if (!storefile::ReadRegularStamped(path, &file, size_t{1} << 30, stamp))
      return std::make_shared<const std::vector<SplValue>>();
    {
      std::lock_guard<std::mutex> guard(lastLock);
      auto it = last.find(path);
      if (it != last.end() && it->second.file == file) return it->second.values;
    }
    std::shared_ptr<const std::vector<SplValue>> decoded = local_Decode(file);
    std::lock_guard<std::mutex> guard(lastLock);
    if (last.size() >= 256) last.clear();
    last[path] = Decoded{std::move(file), decoded};
    return decoded;
  });
}

std::vector<SplValue> splint_LoadData(const std::u16string& printer) { return *splint_DataOf(printer); }

DWORD splint_FindDriverValue(HANDLE printer, LPCWSTR valueName, std::shared_ptr<const std::vector<SplValue>>* values,
                             const SplValue** value) {
  DWORD needed = 0;
  return local_FindValue(printer, std::u16string(), valueName, &needed, values, value);
}

DWORD splint_CopyValue(const SplValue& v, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  if (type) *type = v.type;
  *needed = static_cast<DWORD>(v.data.size());
  if (size < v.data.size() || (!data && !v.data.empty())) return ERROR_MORE_DATA;
  if (!v.data.empty()) memcpy(data, v.data.data(), v.data.size());
  return ERROR_SUCCESS;
}

PLATAPI DWORD SetPrinterDataW(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size) {
  return local_SetValue(printer, std::u16string(), valueName, type, data, size);
}

PLATAPI DWORD GetPrinterDataW(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return local_GetValue(printer, std::u16string(), valueName, type, data, size, needed);
}

PLATAPI DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type, LPBYTE data,
                                DWORD size) {
  if (!keyName || !keyName[0]) return splint_HandleObject(printer) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
  return local_SetValue(printer, local_Key(keyName), valueName, type, data, size);
}

PLATAPI DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data,
                                DWORD size, LPDWORD needed) {
  if (!keyName || !keyName[0]) return splint_HandleObject(printer) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
  return local_GetValue(printer, local_Key(keyName), valueName, type, data, size, needed);
}

PLATAPI DWORD DeletePrinterDataW(HANDLE printer, LPWSTR valueName) {
  SplPrinterRecord record;
  DWORD status = local_Printer(printer, &record);
  if (status != ERROR_SUCCESS) return status;
  if (!valueName) return ERROR_INVALID_PARAMETER;
  if (record.accessFlags & PLAT_SPL_DENY_DATA_WRITE) return ERROR_ACCESS_DENIED;
  if (splint_ShouldFail(PLAT_SPL_FAIL_DELETE)) return ERROR_WRITE_FAULT;
  const std::u16string name = valueName;
  SplWriteLock lock;
  std::vector<SplValue> values = splint_LoadData(record.name);
  for (size_t i = 0; i < values.size(); ++i) {
    if (local_Is(values[i], std::u16string(), name)) {
      values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
      return local_Store(record.name, values) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

PLATAPI DWORD EnumPrinterDataW(HANDLE printer, DWORD index, LPWSTR valueName, DWORD nameBytes, LPDWORD nameNeeded,
                               LPDWORD type, LPBYTE data, DWORD dataBytes, LPDWORD dataNeeded) {
  SplPrinterRecord record;
  DWORD status = local_Printer(printer, &record);
  if (status != ERROR_SUCCESS) return status;
  if (!nameNeeded || !dataNeeded) return ERROR_INVALID_PARAMETER;
  *nameNeeded = 0;
  *dataNeeded = 0;
  std::shared_ptr<const std::vector<SplValue>> values = splint_DataOf(record.name);
  const SplValue* found = local_DriverValue(*values, index);
  if (!found) return ERROR_NO_MORE_ITEMS;
  const SplValue& v = *found;
  *nameNeeded = splint_StringBytes(v.name);
  *dataNeeded = static_cast<DWORD>(v.data.size());
  if (type) *type = v.type;
  if (!valueName || nameBytes < *nameNeeded || (!data && !v.data.empty()) || dataBytes < v.data.size()) {
    return ERROR_MORE_DATA;
  }
  memcpy(valueName, v.name.c_str(), *nameNeeded);
  if (!v.data.empty()) memcpy(data, v.data.data(), v.data.size());
  return ERROR_SUCCESS;
}
