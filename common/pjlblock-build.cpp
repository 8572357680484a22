// The block of prepared job headers that the user-interface module hands to
// the graphics module: a head of five words, one slot of s bytes per header
// (its u32 length, then the header), the booklet patch table and the
// second-side patch table.
#include <cstring>
#include <span>

#include "common/pjl.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

void local_PutU32(std::span<BYTE> block, uint64_t at, DWORD value) {
  if (at + 4 > block.size()) return;
  for (int i = 0; i < 4; ++i) block[at + i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace

// pjl_BuildHeaderBlock: the prepared headers of a job in one block.
// ranges: one fax range per header, or null to keep the context's. Returns
// the block (cmn_SafeGlobalFree) with *size, or null with *result set.
BYTE* pjl_BuildHeaderBlock(DddFile* main, DddFile* linked, PjlJobContext* context, DWORD count,
                           const PjlFaxRange* ranges, DWORD* size, int* result) {
  if (size) *size = 0;
  if (result) *result = PJL_ERR_BUFFER;
  if (!context || !size || count == 0) return nullptr;
  int s = pjl_GetHeaderSize(main, linked);
  if (s < 0) {
    if (result) *result = s;
    return nullptr;
  }
  uint64_t slot = static_cast<uint64_t>(s);
  uint64_t total = pesc_HeaderBlockBytes(count, slot);
  if (slot < 4 || total > 0x7FFFFFFF) return nullptr;
  auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(total)));
  if (!block) {
    if (result) *result = PJL_ERR_MEMORY;
    return nullptr;
  }
  std::span<BYTE> bytes(block, static_cast<size_t>(total));
  uint64_t booklet = pesc_HeaderBookletTable(count, slot);
  uint64_t side2 = booklet + 4ull * count;
  local_PutU32(bytes, PESC_HEADER_COUNT, count);
  local_PutU32(bytes, PESC_HEADER_SLOT_SIZE, static_cast<DWORD>(s));
  local_PutU32(bytes, PESC_HEADER_FIRST_SLOT, PESC_HEADER_HEAD_BYTES);
  local_PutU32(bytes, PESC_HEADER_BOOKLET_TABLE, static_cast<DWORD>(booklet));
  local_PutU32(bytes, PESC_HEADER_SIDE2_TABLE, static_cast<DWORD>(side2));
  const PjlFaxRange* kept = context->fax;
  for (DWORD i = 0; i < count; ++i) {
    if (ranges) context->fax = &ranges[i];
    uint64_t at = pesc_HeaderSlot(i, slot);
    int n = pjl_BuildJobHeader(main, linked, context, block + at + 4, static_cast<DWORD>(slot - 4));
    if (n < 0) {
      context->fax = kept;
      cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
      if (result) *result = n;
      return nullptr;
    }
    local_PutU32(bytes, at, static_cast<DWORD>(n));
    local_PutU32(bytes, booklet + 4ull * i, context->bookletOffset);
    local_PutU32(bytes, side2 + 4ull * i, context->side2Offset);
  }
  context->fax = kept;
  *size = static_cast<DWORD>(total);
  if (result) *result = 0;
  return block;
}
