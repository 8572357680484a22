// The field map's read plans: how dma_GetValue answers a setting straight
// from its field, for a caller that reads many settings itself.
#pragma once

#include "fieldmap/fieldmap.h"

// How dma_GetValue answers a number, bit-flag, masked-byte, text or font
// setting straight from its field: the field's area and
// offset do not change while the field map is loaded, so the caller may keep
// the plan and read the buffers it is given itself.
//   DMA_READ_NUMBER: readBytes little-endian bytes, written to the value as
//                    writeBytes bytes (widened with zeros)
//   DMA_READ_FLAG:   the value's first byte 1 when (4-byte word & mask) != 0
//                    (0 with inverted), the rest of max(exposedSize, 4) zero
//   DMA_READ_MASKED: the 4-byte word & mask, after exposedSize zero bytes
//   DMA_READ_TEXT:   the field's offset; size 2 * chars + 2 for the WCHARs
//                    before the first zero WCHAR of its capacity bytes, none
//                    there: DMA_RC_TOO_LONG
//   DMA_READ_FONT:   the field's offset; size the LOGFONTW's
// Type answered: exposedType; size: exposedSize but for texts and fonts; a
// null buffer of the area: DMA_RC_NOT_FOUND, as dma_GetValue.
constexpr WORD DMA_READ_NONE = 0;  // ask dma_GetValue
constexpr WORD DMA_READ_NUMBER = 1;
constexpr WORD DMA_READ_FLAG = 2;
constexpr WORD DMA_READ_MASKED = 3;
constexpr WORD DMA_READ_TEXT = 4;
constexpr WORD DMA_READ_FONT = 5;
struct DmaReadPlan {
  WORD kind;
  WORD area;  // 0 devmode, 1 the block behind it, 2 printer data
  DWORD offset;
  DWORD mask;
  BYTE readBytes;
  BYTE writeBytes;
  BYTE exposedType;
  BYTE exposedSize;
  BYTE inverted;
  DWORD capacity;  // text: the field's bytes
};
// dma_GetReadPlan: the plan of one DDMID (kind DMA_READ_NONE for every other
// setting). Null plan: 16; otherwise 0.
DRV_EXPORT WORD dma_GetReadPlan(WORD ddmid, DmaReadPlan* plan);
typedef WORD (*PFN_dma_GetReadPlan)(WORD, DmaReadPlan*);
