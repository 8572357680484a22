// What the field map's own files share: the lookup, the type and size check,
// the edge translations and the little-endian field helpers. Not exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fieldmap/fieldmap.h"
#include "fm-tables.h"

// Everything dma_GetInfo reports about one field.
struct DmaFieldInfo {
  WORD storageType = 0;
  WORD exposedType = 0;   // 0: none
  DWORD dataSize = 0;     // data size of the storage type
  DWORD byteSize = 0;     // capacity of a text or font field, else 0
  BYTE* address = nullptr;  // null when the area's buffer is null
  uintptr_t offset = 0;   // inside the area
  WORD area = 0;
};

// dma_GetInfo: finds a DDMID's field and its address in the given buffers.
// Any out pointer may be null. 0 found; 1 in no range; 16 no row, null buffer
// or bad storage type.
WORD dma_GetInfo(WORD ddmid, WORD* storageType, WORD* exposedType, DWORD* dataSize,
                 DWORD* byteSize, void* devmode, void* printerData, BYTE** address,
                 uintptr_t* offset, WORD* area);
// The same lookup into one record.
WORD dma_GetFieldInfo(WORD ddmid, void* devmode, void* printerData, DmaFieldInfo* info);

// dma_GetDataSize: data size of a type code (the DDMID is not used).
// 1 with *size; 0 for 7, a code outside 1..10 or a null size.
int dma_GetDataSize(WORD ddmid, WORD type, DWORD* size);

// dma_GetBitFlagValue: the mask of a bit-flag DDMID. 1 with *mask, 0 when none.
int dma_GetBitFlagValue(WORD ddmid, DWORD* mask);

// global_wcsnlen: WCHARs before the first NUL, at most limit (null: 0).
size_t global_wcsnlen(const WCHAR* text, size_t limit);

// dma_CheckTypeAndSize: the write check of one field against the caller's
// type, size and value (value points at the number, or at the text/font pointer).
WORD dma_CheckTypeAndSize(WORD ddmid, const DmaFieldInfo& info, WORD type, DWORD size,
                          const void* value);

// dma_GetValueGeneral / dma_SetValueGeneral: dma_GetValue and dma_SetValue
// through the field's info and checks, without the direct rows: the same
// results for every DDMID (the exported ones take the direct rows first).
WORD dma_GetValueGeneral(WORD ddmid, void* devmode, void* printerData, WORD* type, DWORD* size,
                         void* value, WORD* area);
WORD dma_SetValueGeneral(WORD ddmid, void* devmode, void* printerData, WORD type, DWORD size,
                         const void* value);

// Edge translations of the finishing fields. 0 success, 1 failure.
struct TransEdgePosRecord {
  WORD orientation;
  WORD feedClass;
  WORD position;
};
int TransEdge_TranslateMarginToEdge(WORD marginCode, WORD* edge);
int TransEdge_TranslatePosToEdge(WORD ddmid, const TransEdgePosRecord* record, WORD* edge);

// Little-endian field access through a bound-checked span.
inline DWORD fm_ReadLe(std::span<const std::byte> field, size_t width) {
  DWORD v = 0;
  for (size_t i = 0; i < width && i < field.size() && i < 4; ++i)
    v |= static_cast<DWORD>(std::to_integer<BYTE>(field[i])) << (8 * i);
  return v;
}
inline void fm_WriteLe(std::span<std::byte> field, size_t width, DWORD v) {
  for (size_t i = 0; i < width && i < field.size() && i < 4; ++i)
    field[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}
inline std::span<std::byte> fm_Field(BYTE* address, size_t width) {
  return {reinterpret_cast<std::byte*>(address), width};
}
