// The allocation pair of every session buffer.
#include "ddm-internal.h"

namespace {
// No single buffer of a session is larger: printer data holds at most
// 99 chunks, and a driver's items are capped far below this.
constexpr uint64_t kLargestBlock = 256u * 1024u * 1024u;
}  // namespace

void* ddm_Alloc(uint64_t bytes) {
  if (bytes == 0 || bytes > kLargestBlock) return nullptr;
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
}

void ddm_Free(void* block) {
  if (block) GlobalFree(block);
}

DWORD ddm_BufferBytes(const void* block) {
  return block ? static_cast<DWORD>(GlobalSize(const_cast<void*>(block))) : 0;
}

BYTE* ddm_Duplicate(const void* bytes, DWORD size) {
  if (!bytes || size == 0) return nullptr;
  BYTE* copy = static_cast<BYTE*>(ddm_Alloc(size));
  if (copy) memcpy(copy, bytes, size);
  return copy;
}

INT ddm_Deliver(const void* bytes, DWORD count, void* buffer, DWORD* size) {
  if (!size) return DDM_ERR_FAILED;
  if (!buffer) {
    if (*size != 0) return DDM_ERR_FAILED;
    *size = count;
    return DDM_ERR_MORE_DATA;
  }
  if (*size < count) return DDM_ERR_MORE_DATA;
  memcpy(buffer, bytes, count);
  return DDM_OK;
}
