// The field map's static tables: where every DDMID lives.
//
// Shared by the lookup and value code of this library only; nothing here is
// exported. The tables are constant data defined in fm-tables.cpp.
#pragma once

#include <array>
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

// DDMIDs the value code treats apart: read or written with more than their
// own field, or checked against another one.
constexpr WORD kDmaIdQualityAndYRes = 0x000E;
constexpr WORD kDmaIdEscapement1 = 0x0137;
constexpr WORD kDmaIdEscapement2 = 0x016C;
constexpr WORD kDmaIdMarginCode = 0x010B;
constexpr WORD kDmaIdStaplePos = 0x0140;
constexpr WORD kDmaIdPunchPos = 0x0155;

// True for the DDMIDs that stand for one bit of a flag word.
constexpr bool dma_IsBitFlagId(WORD ddmid) {
  return (ddmid >= 0x0501 && ddmid <= 0x0560) || (ddmid >= 0x1001 && ddmid <= 0x1040) ||
         (ddmid >= 0x1201 && ddmid <= 0x1220);
}

// True for the DDMIDs that address one byte of the DWORD at their offset.
constexpr bool dma_IsByteFieldId(WORD ddmid) { return ddmid >= 0x0188 && ddmid <= 0x0193; }

// Flags of a direct row: a number field read (or written) as nothing but
// its own bytes, without a special DDMID, flag bit or coupled write.
constexpr BYTE kDmaPlainGet = 1;
constexpr BYTE kDmaPlainSet = 2;
// A bit flag with its mask, read as 0 or 1 (kDmaIdInvertedFlag the other
// way round) without the general path.
constexpr BYTE kDmaPlainFlagGet = 4;
// A bit flag (as above) or a byte of a masked word (DDMIDs 0x188 to 0x193)
// written from a number without the general path: neither has a coupled
// write.
constexpr BYTE kDmaPlainFlagSet = 8;
constexpr BYTE kDmaPlainByteSet = 16;
// A byte of a masked word read as that byte in a zeroed DWORD.
constexpr BYTE kDmaPlainByteGet = 32;
// A text (type 6) or font (type 9) field without an exposed type: read as
// its offset, written from the caller's pointer, without the general path.
constexpr BYTE kDmaPlainText = 64;
constexpr BYTE kDmaPlainFont = 128;
constexpr WORD kDmaIdInvertedFlag = 0x0504;

// The direct index over the range table, built at compile time: every DDMID
// up to the last one a range holds maps to a slot of dma_DirectRows (slot 0:
// in no range). A range's own slot has no field row (its DDMIDs without
// one); a field's slot carries its row, its area and its bit-flag mask.
constexpr WORD kDmaLastId = 0x2014;
struct DmaDirectRow {
  const DmaFieldRow* field;  // null: in the range, no row
  DWORD mask;                // the bit-flag mask, when hasMask
  WORD area;
  BYTE hasMask;
  BYTE plain;        // kDmaPlain* flags
  BYTE dataSize;     // of the storage type (plain, text and font rows)
  BYTE exposedType;  // the type a read reports (the same rows)
  BYTE exposedSize;  // its data size
};
extern const std::array<WORD, kDmaLastId + 1> dma_DirectIndex;
extern const DmaDirectRow* const dma_DirectRows;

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
