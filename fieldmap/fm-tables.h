// The field map's static tables: where every DDMID lives.
//
// Shared by the lookup and value code of this library only; nothing here is
// exported. The tables are constant data defined in fm-tables.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

typedef WORD DDMID;

// Buffers a field can live in.
enum DmaArea : WORD {
  DMA_AREA_DEVMODE = 0,      // DriverDevmode, 1568 bytes
  DMA_AREA_NONDEV = 1,       // NonDevBlock behind the DriverDevmode, 3888 bytes
  DMA_AREA_PRINTERDATA = 2,  // PrinterDataBuffer, 5312 bytes
};

constexpr uint32_t kDmaDevmodeSize = 1568;
constexpr uint32_t kDmaNonDevSize = 3888;
constexpr uint32_t kDmaPrinterDataSize = 5312;

// Storage and exposed type codes.
enum DdmValueType : WORD {
  DDM_TYPE_FLAGS = 1,    // 32-bit flag word
  DDM_TYPE_SHORT = 2,
  DDM_TYPE_WORD = 3,
  DDM_TYPE_INT = 4,      // 32-bit signed
  DDM_TYPE_DWORD = 5,
  DDM_TYPE_WSTR = 6,     // NUL-terminated WCHAR text; travels as pointer/offset
  DDM_TYPE_INVALID = 7,
  DDM_TYPE_BYTE = 8,
  DDM_TYPE_LOGFONT = 9,  // LOGFONTW (92 bytes); travels as pointer/offset
  DDM_TYPE_LONG = 10,
};

// One row of a field table; a table ends with a row whose ddmid is 0.
// The offset is pointer-sized, as the 32-bit and 64-bit builds differ there.
struct DmaFieldRow {
  WORD ddmid;
  WORD storageType;
  WORD exposedType;  // 0: the same as the storage type
  WORD reserved;
  uintptr_t offset;  // inside the field's area
  DWORD byteSize;    // capacity of a type-6 or type-9 field; 0 otherwise
};

// One row of the range table; it ends with an all-zero row.
struct DmaRangeRow {
  WORD area;
  WORD firstId;
  WORD lastId;  // inclusive
  WORD reserved;
  const DmaFieldRow* table;
};

// One row of a bit-flag mask table; ends with a ddmid of 0.
struct DmaMaskRow {
  WORD ddmid;
  WORD reserved;
  DWORD mask;
};

// Rows of a field table before its end row; usable at compile time.
constexpr std::size_t dma_CountRows(const DmaFieldRow* table) {
  std::size_t rows = 0;
  while (table[rows].ddmid != 0) ++rows;
  return rows;
}

extern const DmaRangeRow aId_FuncTbl[];

extern const DmaFieldRow DevmodeTblPublic[];
extern const DmaFieldRow DevmodeTblPrivate1[];
extern const DmaFieldRow DevmodeTblPrivate2[];
extern const DmaFieldRow DevmodeTblPrivate3[];
extern const DmaFieldRow DevmodeTblPrivate4[];
extern const DmaFieldRow DevmodeTblPrivate5[];
extern const DmaFieldRow DevmodeTblBitFlag[];
extern const DmaFieldRow NonDevDatTbl[];
extern const DmaFieldRow PrtDataTblOption[];
extern const DmaFieldRow PrtDataTblBitFlag[];
extern const DmaFieldRow PrtDataTblInit[];
extern const DmaFieldRow PrtDataTblOther[];
extern const DmaFieldRow PrtDataTblUpgrade[];

extern const DmaMaskRow DevmodeBitFlagTbl[];
extern const DmaMaskRow OptionTbl[];
extern const DmaMaskRow PrinterDataBitFlagTbl[];
