// Chunked printer data: the size value plus numbered 768-byte chunks.
#include <cstdint>
#include <cstring>

#include "common/lock.h"
#include "common/spl.h"
#include "common/text.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// "stem" + decimal k, without leading zeros; k is at most 99.
void local_ChunkName(const WCHAR* stem, DWORD k, WCHAR* out, size_t capacity) {
  plat_snwprintf(out, capacity, u"%s%u", stem, k);
}

constexpr size_t kNameCapacity = 96;

// The chunks of size bytes, counted in 64 bits: a stored size near 4 GiB
// must not wrap to a count that passes the limit.
uint64_t local_ChunkCount(DWORD size) { return (uint64_t{size} + SPL_CHUNK_BYTES - 1) / SPL_CHUNK_BYTES; }

bool local_NamesUsable(const WCHAR* sizeName, const WCHAR* stem) {
  return sizeName && stem && plat_wcslen(stem) + 3 < kNameCapacity;
}

// The stored size value: true with *size when it reads as a 4-byte value.
bool local_ReadSize(HANDLE printer, const WCHAR* sizeName, DWORD* size) {
  DWORD value = 0, type = 0, needed = 0;
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(sizeName), &type, reinterpret_cast<LPBYTE>(&value),
                                 sizeof value, &needed);
  if (status != ERROR_SUCCESS || needed != sizeof value) return false;
  *size = value;
  return true;
}

const SplChunkNames* local_Kind(DWORD kind) {
  return kind < PrinterDataChunkTable.size() ? &PrinterDataChunkTable[kind] : nullptr;
}

// The printer's data lock over one whole write, read or deletion: a value
// takes K + 2 calls, and another process's calls between them would mix
// two values into one.
class ChunkLock {
 public:
  explicit ChunkLock(HANDLE printer) : lock_(cmn_LockPrinter(printer, CMN_LOCK_PRINTER_DATA, CMN_LOCK_WAIT_MS)) {}
  ~ChunkLock() { cmn_UnlockPrinter(lock_); }
  ChunkLock(const ChunkLock&) = delete;
  ChunkLock& operator=(const ChunkLock&) = delete;
  bool held() const { return lock_ != nullptr; }

 private:
  HANDLE lock_;
};

}  // namespace

// spl_SetChunkedDataNamed: writes data as sizeName + stem chunks.
// Returns 1, or 0 (bad arguments, K > 99, a failing spooler call).
BOOL spl_SetChunkedDataNamed(HANDLE printer, const void* data, DWORD size, const WCHAR* sizeName, const WCHAR* stem) {
  if (!printer || !data || !size || !local_NamesUsable(sizeName, stem)) return FALSE;
  if (local_ChunkCount(size) > SPL_MAX_CHUNKS) return FALSE;
  const DWORD chunks = static_cast<DWORD>(local_ChunkCount(size));
  // The size value goes first and comes back last, so a write that stops
  // half way leaves the data reading as missing. Writers and readers of the
  // printer's data take its lock for the whole sequence, since the layout
  // (kept as other versions of the driver read it) is many values.
  ChunkLock lock(printer);
  if (!lock.held()) return FALSE;
  DWORD status = DeletePrinterDataW(printer, const_cast<LPWSTR>(sizeName));
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  WCHAR name[kNameCapacity];
  for (DWORD k = 1; k <= chunks; ++k) {
    DWORD offset = (k - 1) * SPL_CHUNK_BYTES;
    DWORD part = k < chunks ? SPL_CHUNK_BYTES : size - offset;
    local_ChunkName(stem, k, name, kNameCapacity);
    if (SetPrinterDataW(printer, name, REG_BINARY, const_cast<LPBYTE>(bytes + offset), part) != ERROR_SUCCESS) {
      return FALSE;
    }
  }
  DWORD value = size;
  return SetPrinterDataW(printer, const_cast<LPWSTR>(sizeName), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                         sizeof value) == ERROR_SUCCESS;
}

// spl_GetChunkedDataNamed: reads sizeName + stem chunks (see spl_GetChunkedData).
BOOL spl_GetChunkedDataNamed(HANDLE printer, DWORD* size, const WCHAR* sizeName, const WCHAR* stem, void** holder,
                             BOOL useCallerBuffer) {
  if (!printer || !size || !holder || !local_NamesUsable(sizeName, stem)) return FALSE;
  if (useCallerBuffer && !*holder) return FALSE;
  ChunkLock lock(printer);
  if (!lock.held()) return FALSE;
  DWORD total = 0;
  if (!local_ReadSize(printer, sizeName, &total) || total == 0) return FALSE;
  // The stored size is outside input: bound it before anything is allocated.
  if (local_ChunkCount(total) > SPL_MAX_CHUNKS) return FALSE;
  const DWORD chunks = static_cast<DWORD>(local_ChunkCount(total));
  if (useCallerBuffer && total > *size) return FALSE;
  BYTE* buffer = useCallerBuffer ? static_cast<BYTE*>(*holder) : static_cast<BYTE*>(GlobalAlloc(GPTR, total));
  if (!buffer) return FALSE;
  WCHAR name[kNameCapacity];
  for (DWORD k = 1; k <= chunks; ++k) {
    DWORD offset = (k - 1) * SPL_CHUNK_BYTES;
    DWORD part = k < chunks ? SPL_CHUNK_BYTES : total - offset;
    local_ChunkName(stem, k, name, kNameCapacity);
    DWORD needed = 0;
    // A chunk of another size belongs to other data: the whole read fails.
    DWORD status = GetPrinterDataW(printer, name, nullptr, buffer + offset, part, &needed);
    if (status != ERROR_SUCCESS || needed != part) {
      if (!useCallerBuffer) GlobalFree(buffer);
      return FALSE;
    }
  }
  *holder = buffer;
  *size = total;
  return TRUE;
}

// spl_DeleteChunkedDataNamed: removes sizeName + stem chunks (see spl_DeleteChunkedData).
BOOL spl_DeleteChunkedDataNamed(HANDLE printer, const WCHAR* sizeName, const WCHAR* stem) {
  if (!printer || !local_NamesUsable(sizeName, stem)) return FALSE;
  ChunkLock lock(printer);
  if (!lock.held()) return FALSE;
  DWORD total = 0;
  if (!local_ReadSize(printer, sizeName, &total)) return TRUE;
  if (total == 0 || local_ChunkCount(total) > SPL_MAX_CHUNKS) return FALSE;
  const DWORD chunks = static_cast<DWORD>(local_ChunkCount(total));
  WCHAR name[kNameCapacity];
  for (DWORD k = 1; k <= chunks; ++k) {
    local_ChunkName(stem, k, name, kNameCapacity);
    if (DeletePrinterDataW(printer, name) != ERROR_SUCCESS) return FALSE;
  }
  return DeletePrinterDataW(printer, const_cast<LPWSTR>(sizeName)) == ERROR_SUCCESS;
}

// spl_SetChunkedData: writes data as kind 0-4; 1 or 0.
BOOL spl_SetChunkedData(HANDLE printer, const void* data, DWORD size, DWORD kind) {
  const SplChunkNames* names = local_Kind(kind);
  return names ? spl_SetChunkedDataNamed(printer, data, size, names->sizeName, names->stem) : FALSE;
}

// spl_GetChunkedData: reads kind 0-4; 1 or 0.
BOOL spl_GetChunkedData(HANDLE printer, DWORD* size, DWORD kind, DWORD /*reserved*/, void** holder,
                        BOOL useCallerBuffer) {
  const SplChunkNames* names = local_Kind(kind);
  return names ? spl_GetChunkedDataNamed(printer, size, names->sizeName, names->stem, holder, useCallerBuffer) : FALSE;
}

// spl_DeleteChunkedData: removes kind 0-4; 1 or 0.
BOOL spl_DeleteChunkedData(HANDLE printer, DWORD kind) {
  const SplChunkNames* names = local_Kind(kind);
  return names ? spl_DeleteChunkedDataNamed(printer, names->sizeName, names->stem) : FALSE;
}
