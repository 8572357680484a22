// The settings block of the escape back end: the check every block from a
// driver or a caller passes before the session keeps it, and the rows.
#include "ddm-internal.h"

// local_CheckSettingsBlock: see the header. The arithmetic is 64-bit, so no
// row count or slot can wrap around.
bool local_CheckSettingsBlock(const BYTE* block, uint64_t size) {
  if (!block || size < DDM_BLOCK_HEADER_BYTES) return false;
  const uint64_t rows = ddm_Load32(block);
  const uint64_t dataSize = ddm_Load32(block + 4);
  if (size != DDM_BLOCK_HEADER_BYTES + DDM_BLOCK_ROW_BYTES * rows + dataSize) return false;
  for (uint64_t i = 0; i < rows; ++i) {
    const BYTE* row = block + DDM_BLOCK_HEADER_BYTES + DDM_BLOCK_ROW_BYTES * i;
    const WORD kind = ddm_Load16(row + 2);
    if (kind < DDM_ROW_VALUE || kind > DDM_ROW_LOGFONT) return false;
    if (!ddm_Fits(dataSize, ddm_Load32(row + 8), ddm_Load32(row + 4))) return false;
  }
  return true;
}

DWORD local_SettingsBlockBytes(const BYTE* block) {
  return DDM_BLOCK_HEADER_BYTES + DDM_BLOCK_ROW_BYTES * ddm_Load32(block) + ddm_Load32(block + 4);
}
