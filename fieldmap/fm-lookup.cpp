// Field lookup: DDMID -> direct index -> field row -> address in its area.
#include "fm-internal.h"

namespace {

// Data sizes of the type codes 0..10; 0 marks an invalid code.
constexpr DWORD kTypeDataSize[] = {
    0,                  // 0
    4,                  // 1 flag word
    2,                  // 2 SHORT
    2,                  // 3 WORD
    4,                  // 4 32-bit signed
    4,                  // 5 DWORD
    sizeof(void*),      // 6 text, travels as pointer or offset
    0,                  // 7 invalid
    1,                  // 8 BYTE
    sizeof(void*),      // 9 LOGFONTW, travels as pointer or offset
    4,                  // 10 LONG
};
// Ties the table to the codes 0..10, since dma_GetDataSize indexes it with the raw code.
static_assert(std::size(kTypeDataSize) == 11);

// Same order as in local_FirstMask of fm-tables.cpp, so a scan here gives the mask the direct rows
// were built with.
const DmaMaskRow* const kMaskTables[] = {DevmodeBitFlagTbl, OptionTbl, PrinterDataBitFlagTbl};

}  // namespace

int dma_GetDataSize(WORD /*ddmid*/, WORD type, DWORD* size) {
  if (size == nullptr || type >= std::size(kTypeDataSize) || kTypeDataSize[type] == 0) return 0;
  *size = kTypeDataSize[type];
  return 1;
}

int dma_GetBitFlagValue(WORD ddmid, DWORD* mask) {
  // DDMID 0 is the end mark of the mask tables.
  if (mask == nullptr || ddmid == 0) return 0;
  // A DDMID with a field row carries its mask in the direct index.
  if (ddmid <= kDmaLastId) {
    const DmaDirectRow& d = dma_DirectRows[dma_DirectIndex[ddmid]];
    if (d.field != nullptr) {
      // A whole flag word such as 0x1430 has no mask row; it ends here with *mask untouched.
      if (d.hasMask == 0) return 0;
      *mask = d.mask;
      return 1;
    }
  }
  // Reached by a DDMID without a field row, be it a gap in a range or outside them all.
  for (const DmaMaskRow* table : kMaskTables) {
    for (const DmaMaskRow* row = table; row->ddmid != 0; ++row) {
      if (row->ddmid == ddmid) {
        *mask = row->mask;
        return 1;
      }
    }
  }
  return 0;
}

size_t global_wcsnlen(const WCHAR* text, size_t limit) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

WORD dma_GetInfo(WORD ddmid, WORD* storageType, WORD* exposedType, DWORD* dataSize,
                 DWORD* byteSize, void* devmode, void* printerData, BYTE** address,
                 uintptr_t* offset, WORD* area) {
  const WORD slot = ddmid <= kDmaLastId ? dma_DirectIndex[ddmid] : 0;
  // Slot 0 means no range; DDMIDs past the index are sent there too.
  if (slot == 0) return DMA_RC_NO_RANGE;
  const DmaDirectRow& direct = dma_DirectRows[slot];
  // Set before the field is known: 0x0121 lies in a range but has no row, so its area is reported
  // along with 16.
  if (area != nullptr) *area = direct.area;
  const DmaFieldRow* field = direct.field;
  if (field == nullptr) return DMA_RC_NOT_FOUND;
  // These are set before the buffer is looked at, so with a null buffer the caller still gets
  // types, offset and capacity, but no data size.
  if (storageType != nullptr) *storageType = field->storageType;
  if (exposedType != nullptr) *exposedType = field->exposedType;
  if (offset != nullptr) *offset = field->offset;
  if (byteSize != nullptr) *byteSize = field->byteSize;

  BYTE* base = nullptr;
  switch (direct.area) {
    case DMA_AREA_DEVMODE:
      base = static_cast<BYTE*>(devmode);
      break;
    case DMA_AREA_NONDEV:
      // The NonDevBlock starts right behind the DriverDevmode: 0x0703, offset 4, is at devmode +
      // kDmaDevmodeSize + 4. Null is tested first, as null plus a size would pass for an address.
      base = devmode != nullptr ? static_cast<BYTE*>(devmode) + kDmaDevmodeSize : nullptr;
      break;
    case DMA_AREA_PRINTERDATA:
      base = static_cast<BYTE*>(printerData);
      break;
    default:
      break;
  }
  if (address != nullptr) *address = base != nullptr ? base + field->offset : nullptr;
  if (base == nullptr) return DMA_RC_NOT_FOUND;

  DWORD size = 0;
  if (!dma_GetDataSize(ddmid, field->storageType, &size)) return DMA_RC_NOT_FOUND;
  if (dataSize != nullptr) *dataSize = size;
  return DMA_RC_OK;
}

WORD dma_GetFieldInfo(WORD ddmid, void* devmode, void* printerData, DmaFieldInfo* info) {
  return dma_GetInfo(ddmid, &info->storageType, &info->exposedType, &info->dataSize,
                     &info->byteSize, devmode, printerData, &info->address, &info->offset,
                     &info->area);
}
