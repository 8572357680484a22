// The stores of a field-map session as the driver keeps them: values in
// the printer's data (large ones as a size value and numbered 768-byte
// chunks) and the per-user registry key named after the printer's PRNID.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tq-internal.h"

namespace {

constexpr DWORD kChunkBytes = 768;
constexpr DWORD kMaxChunks = 99;
constexpr DWORD kPrnIdBytes = 16;
constexpr int kTries = 10;
constexpr DWORD kTryPauseMs = 10;
constexpr const char* kUserKeyPrefix = "Software\\Orim\\Orim Printer Driver Data\\";

// local_itoa: the decimal digits of n, no leading zeros.
std::string local_itoa(DWORD n) { return std::to_string(n); }

// The chunks of size bytes, counted in 64 bits: a stored size near 4 GiB
// must not wrap to a count that passes the bound.
uint64_t local_ChunkCount(DWORD size) { return (uint64_t{size} + kChunkBytes - 1) / kChunkBytes; }

// A REG_DWORD value of the printer's data; false unless it is 4 bytes.
bool local_ReadPrinterDword(HANDLE printer, const CHAR* name, DWORD* value) {
  BYTE bytes[4] = {};
  DWORD needed = 0, type = 0;
  if (GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS ||
      needed != sizeof bytes)
    return false;
  *value = ddm_Load32(bytes);
  return true;
}

// The printer's own key's default value: its attributes, when it has none.
void local_regSetAttribute(HANDLE printer, HKEY key) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) return;
  DWORD attributes = 0, needed = 0;
  bool known = false;
  for (DWORD level : {4u, 5u}) {
    if (known) break;
    if (GetPrinterW(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) continue;
    BYTE* info = static_cast<BYTE*>(ddm_Alloc(needed));
    if (!info) continue;
    if (GetPrinterW(printer, level, info, needed, &needed)) {
      PRINTER_INFO_5W five;
      memcpy(&five, info, sizeof five);
      // Both levels end their names with the attributes; level 5 has two names.
      attributes = five.Attributes;
      known = true;
    }
    ddm_Free(info);
  }
  if (!known) return;
  BYTE bytes[4];
  ddm_Store32(bytes, attributes);
  RegSetValueExA(key, nullptr, 0, REG_BINARY, bytes, sizeof bytes);
}

}  // namespace

// local_ChunkedSizeFits: whether size bytes fit the 99 chunks of a value.
bool local_ChunkedSizeFits(DWORD size) { return local_ChunkCount(size) <= kMaxChunks; }

// local_GetPrinterDriverData: size bytes of the chunked value name into
// target. Each chunk must be exactly its part; more than 99 chunks fail.
bool local_GetPrinterDriverData(HANDLE printer, BYTE* target, const CHAR* name, DWORD size) {
  if (size == 0) return true;
  if (!local_ChunkedSizeFits(size) || !target) return false;
  const auto chunks = static_cast<DWORD>(local_ChunkCount(size));
  for (DWORD i = 1; i <= chunks; ++i) {
    const DWORD offset = (i - 1) * kChunkBytes;
    const DWORD part = i < chunks ? kChunkBytes : size - offset;
    std::string chunk = std::string(name) + local_itoa(i);
    DWORD needed = 0, type = 0;
    if (GetPrinterDataA(printer, chunk.data(), &type, target + offset, part, &needed) != ERROR_SUCCESS ||
        needed != part)
      return false;
  }
  return true;
}

// local_SetPrinterDriverData: the chunks of size bytes (REG_BINARY); size 0
// writes nothing, more than 99 chunks fail.
bool local_SetPrinterDriverData(HANDLE printer, const BYTE* data, const CHAR* name, DWORD size) {
  if (size == 0) return true;
  if (!local_ChunkedSizeFits(size) || !data) return false;
  const auto chunks = static_cast<DWORD>(local_ChunkCount(size));
  for (DWORD i = 1; i <= chunks; ++i) {
    const DWORD offset = (i - 1) * kChunkBytes;
    const DWORD part = i < chunks ? kChunkBytes : size - offset;
    std::string chunk = std::string(name) + local_itoa(i);
    if (SetPrinterDataA(printer, chunk.data(), REG_BINARY, const_cast<BYTE*>(data + offset), part) != ERROR_SUCCESS)
      return false;
  }
  return true;
}

// local_SetChunkedData: the size value goes first and comes back last, as
// the driver writes it: until the last chunk is there the value reads as
// missing, never as a mix of two versions.
bool local_SetChunkedData(HANDLE printer, const BYTE* data, DWORD size, const CHAR* valueName, const CHAR* sizeName) {
  if (!local_ChunkedSizeFits(size)) return false;
  const PrinterDataLock lock(printer);
  if (!lock.held()) return false;
  const DWORD status = DeletePrinterDataW(printer, ddm_Wide(sizeName).data());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  if (!local_SetPrinterDriverData(printer, data, valueName, size)) return false;
  BYTE bytes[4];
  ddm_Store32(bytes, size);
  return SetPrinterDataA(printer, const_cast<LPSTR>(sizeName), REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
}

// local_MakeRegKeyForCurrentUserData: the per-user key path of the printer.
bool local_MakeRegKeyForCurrentUserData(HANDLE printer, std::string* path) {
  BYTE id[kPrnIdBytes] = {};
  DWORD needed = 0, type = 0;
  char prnid[] = "PRNID";
  if (GetPrinterDataA(printer, prnid, &type, id, sizeof id, &needed) != ERROR_SUCCESS || needed != sizeof id)
    return false;
  *path = kUserKeyPrefix;
  static const char digits[] = "0123456789ABCDEF";
  for (BYTE b : id) {
    path->push_back(digits[b >> 4]);
    path->push_back(digits[b & 15]);
  }
  return true;
}

// local_OpenCurrentUserData: see the header.
HKEY local_OpenCurrentUserData(HANDLE printer, const CHAR* subkey, bool create) {
  std::string path;
  if (printer && !local_MakeRegKeyForCurrentUserData(printer, &path)) return nullptr;
  if (subkey) path += subkey;
  HKEY key = nullptr;
  for (int i = 0; i < kTries; ++i) {
    const LSTATUS status =
        create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key, nullptr)
               : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) break;
    key = nullptr;
    Sleep(kTryPauseMs);
  }
  if (key && create && printer && !subkey) local_regSetAttribute(printer, key);
  return key;
}

void local_CloseCurrentUserData(HKEY* key) {
  if (*key) RegCloseKey(*key);
  *key = nullptr;
}

// local_ReadWholeValue: a registry value in a new block; *present tells
// whether the key has it at all.
bool local_ReadWholeValue(HKEY key, const CHAR* name, BYTE** data, DWORD* size, bool* present) {
  *data = nullptr;
  *size = 0;
  DWORD type = 0, bytes = 0;
  *present = RegQueryValueExA(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS;
  if (!*present || bytes == 0) return false;
  BYTE* buffer = static_cast<BYTE*>(ddm_Alloc(bytes));
  if (!buffer) return false;
  DWORD got = bytes;
  if (RegQueryValueExA(key, name, nullptr, &type, buffer, &got) != ERROR_SUCCESS || got != bytes) {
    ddm_Free(buffer);
    return false;
  }
  *data = buffer;
  *size = bytes;
  return true;
}

// local_GetRegData: a block from the per-user key (driver version 3 with
// the per-user flag, when the key has it) or from the printer's chunked
// data. A new block and its size; false when missing or unreadable.
bool local_GetRegData(HANDLE printer, bool perUser, DWORD driverVersion, const CHAR* valueName, const CHAR* sizeName,
                      BYTE** data, DWORD* size) {
  *data = nullptr;
  *size = 0;
  if (driverVersion == 3 && perUser) {
    HKEY key = local_OpenCurrentUserData(printer, nullptr, false);
    if (key) {
      bool present = false;
      const bool read = local_ReadWholeValue(key, valueName, data, size, &present);
      local_CloseCurrentUserData(&key);
      // A value that is there but cannot be read fails: no fallback.
      if (present) return read;
    }
  }
  const PrinterDataLock lock(printer);
  if (!lock.held()) return false;
  DWORD total = 0;
  if (!local_ReadPrinterDword(printer, sizeName, &total) || total == 0 || !local_ChunkedSizeFits(total))
    return false;
  BYTE* buffer = static_cast<BYTE*>(ddm_Alloc(total));
  if (!buffer) return false;
  if (!local_GetPrinterDriverData(printer, buffer, valueName, total)) {
    ddm_Free(buffer);
    return false;
  }
  *data = buffer;
  *size = total;
  return true;
}

// local_SetRegData: a block to the per-user key (driver version 3 with the
// per-user flag) or as chunked printer data.
bool local_SetRegData(HANDLE printer, bool perUser, DWORD driverVersion, const BYTE* data, DWORD size,
                      const CHAR* valueName, const CHAR* sizeName) {
  if (driverVersion == 3 && perUser) {
    HKEY key = local_OpenCurrentUserData(printer, nullptr, true);
    if (!key) return false;
    BYTE bytes[4];
    ddm_Store32(bytes, size);
    const bool ok = RegSetValueExA(key, valueName, 0, REG_BINARY, data, size) == ERROR_SUCCESS &&
                    RegSetValueExA(key, sizeName, 0, REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
    local_CloseCurrentUserData(&key);
    return ok;
  }
  return local_SetChunkedData(printer, data, size, valueName, sizeName);
}

std::u16string ddm_Wide(const CHAR* text) {
  WCHAR* wide = nullptr;
  if (!DdmUtil_MultiByteToWideChar(text, &wide, nullptr, 0)) return {};
  std::u16string out(wide);
  ddm_Free(wide);
  return out;
}
