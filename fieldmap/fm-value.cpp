// Reading and writing one setting by DDMID: type and size checks, stored to
// exposed type, the special DDMIDs and the coupled fields.
#include <array>
#include <cstdint>
#include <cstring>

#include "fieldmap/edge-tables.h"
#include "fm-internal.h"
#include "fieldmap/read-plan.h"

namespace {

constexpr WORD kIdQualityAndYRes = kDmaIdQualityAndYRes;
constexpr WORD kIdFeedClass = 0x0127;
constexpr WORD kIdOrientation = 0x0007;
constexpr WORD kIdInvertedFlag = kDmaIdInvertedFlag;
constexpr WORD kIdEscapement1 = kDmaIdEscapement1;
constexpr WORD kIdEscapement2 = kDmaIdEscapement2;
constexpr WORD kIdMarginCode = kDmaIdMarginCode;
constexpr WORD kIdMarginEdge = 0x0145;
constexpr WORD kIdStaplePos = kDmaIdStaplePos;
constexpr WORD kIdStapleEdge = 0x0146;
constexpr WORD kIdPunchPos = kDmaIdPunchPos;
constexpr WORD kIdPunchEdge = 0x0158;

constexpr uintptr_t kOffPrintQuality = 90;
constexpr uintptr_t kOffYResolution = 96;
constexpr uintptr_t kOffEscapement1 = 596;
constexpr uintptr_t kOffOrientation1 = 600;
constexpr uintptr_t kOffOrientation2 = 828;
constexpr DWORD kLogFontBytes = sizeof(LOGFONTW);

// The byte-addressed DDMIDs: which byte of their DWORD they stand for.
// Returns the mask of that byte, or 0 for any other DDMID.
DWORD local_ByteFieldMask(WORD ddmid) {
  if (!dma_IsByteFieldId(ddmid)) return 0;
  static constexpr DWORD kMasks[3] = {0x000000FFu, 0x0000FF00u, 0x00FF0000u};
  return kMasks[(ddmid - 0x0188) % 3];
}

struct TransEdgeCandidate {
  WORD orientation;
  WORD group;
  WORD resultIndex;
};
// Candidates of the position indexes 1..8 (row 0 unused).
constexpr std::array<std::array<TransEdgeCandidate, 4>, 9> kTransCandidates = {{
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{1, 1, 1}, {1, 2, 3}, {2, 1, 3}, {2, 2, 1}}},
    {{{1, 1, 4}, {1, 2, 1}, {2, 1, 1}, {2, 2, 4}}},
    {{{1, 1, 2}, {1, 2, 4}, {2, 1, 4}, {2, 2, 2}}},
    {{{1, 1, 3}, {1, 2, 2}, {2, 1, 2}, {2, 2, 3}}},
    {{{1, 1, 6}, {1, 2, 5}, {2, 1, 5}, {2, 2, 6}}},
    {{{1, 1, 5}, {1, 2, 8}, {2, 1, 8}, {2, 2, 5}}},
    {{{1, 1, 7}, {1, 2, 6}, {2, 1, 6}, {2, 2, 7}}},
    {{{1, 1, 8}, {1, 2, 7}, {2, 1, 7}, {2, 2, 8}}},
}};

bool local_FeedClassInGroup(WORD feedClass, WORD group) {
  if (group == 1) return feedClass == 1 || feedClass == 4 || feedClass == 16;
  if (group == 2) return feedClass == 2 || feedClass == 8 || feedClass == 32;
  return false;
}

// The direct row of a plain number field with the flag, else null.
const DmaDirectRow* local_Plain(WORD ddmid, BYTE flag) {
  if (ddmid > kDmaLastId) return nullptr;
  const DmaDirectRow* d = &dma_DirectRows[dma_DirectIndex[ddmid]];
  return (d->plain & flag) ? d : nullptr;
}

// A number field exposed as a text or font and given as one: the general
// path's own case. Any other text or font type given to it is a bad type.
inline bool local_GivenAsExposedText(const DmaDirectRow& d, WORD type) {
  return (type == DDM_TYPE_WSTR || type == DDM_TYPE_LOGFONT) && type == d.field->exposedType;
}

// Copies 1, 2 or 4 bytes (the sizes of the number types).
inline void local_CopySmall(void* to, const void* from, DWORD n) {
  switch (n) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    default: std::memcpy(to, from, 4); break;
  }
}

// The field's address in its area, null when the area's buffer is null.
BYTE* local_Address(const DmaDirectRow& d, void* devmode, void* printerData) {
  BYTE* base = nullptr;
  switch (d.area) {
    case DMA_AREA_DEVMODE: base = static_cast<BYTE*>(devmode); break;
    case DMA_AREA_NONDEV: base = devmode != nullptr ? static_cast<BYTE*>(devmode) + kDmaDevmodeSize : nullptr; break;
    case DMA_AREA_PRINTERDATA: base = static_cast<BYTE*>(printerData); break;
    default: break;
  }
  return base != nullptr ? base + d.field->offset : nullptr;
}

// Reads the pointer that a type-6/9 value buffer holds.
const void* local_ValuePointer(const void* value) {
  const void* p = nullptr;
  std::memcpy(&p, value, sizeof p);
  return p;
}

// Reads a numeric value of the DDMID through dma_GetValue as a WORD.
WORD local_ReadWordValue(WORD ddmid, void* devmode, void* printerData, WORD* out) {
  WORD type = 0;
  DWORD size = 0;
  std::array<BYTE, 8> buffer{};
  const WORD rc = dma_GetValue(ddmid, devmode, printerData, &type, &size, buffer.data(), nullptr);
  if (rc != DMA_RC_OK) return rc;
  *out = static_cast<WORD>(buffer[0] | (buffer[1] << 8));
  return DMA_RC_OK;
}

// Coupled writes after the field itself was written.
WORD local_WriteCoupled(WORD ddmid, void* devmode, void* printerData, const DmaFieldInfo& info) {
  BYTE* dm = static_cast<BYTE*>(devmode);
  switch (ddmid) {
    case kIdEscapement1:
    case kIdEscapement2: {
      const DWORD v = fm_ReadLe(fm_Field(info.address, 4), 4);
      fm_WriteLe(fm_Field(dm + (ddmid == kIdEscapement1 ? kOffOrientation1 : kOffOrientation2), 4),
                 4, v);
      return DMA_RC_OK;
    }
    case kIdMarginCode: {
      WORD edge = 0;
      const WORD code = info.address[0];
      if (TransEdge_TranslateMarginToEdge(code, &edge) != 0) return DMA_RC_NOT_FOUND;
      return dma_SetValue(kIdMarginEdge, devmode, printerData, DDM_TYPE_WORD, 2, &edge);
    }
    case kIdStaplePos:
    case kIdPunchPos: {
      TransEdgePosRecord record{};
      if (local_ReadWordValue(kIdFeedClass, devmode, printerData, &record.feedClass) != DMA_RC_OK)
        return DMA_RC_NOT_FOUND;
      const WORD rc = local_ReadWordValue(kIdOrientation, devmode, printerData, &record.orientation);
      if (rc != DMA_RC_OK) return rc;
      record.position = info.address[0];
      WORD edge = 0;
      if (TransEdge_TranslatePosToEdge(ddmid, &record, &edge) != 0) return DMA_RC_NOT_FOUND;
      return dma_SetValue(ddmid == kIdStaplePos ? kIdStapleEdge : kIdPunchEdge, devmode,
                          printerData, DDM_TYPE_WORD, 2, &edge);
    }
    default:
      return DMA_RC_OK;
  }
}

// The WCHARs of a text field before its terminator, capacityChars when it
// has none. Read as bytes (the field may lie on an odd offset), four WCHARs
// a step: a step whose word has no zero 16-bit lane is passed over whole
// (the test never misses a zero lane, and the bytes after a hit go one by one).
size_t local_TextChars(const BYTE* field, size_t capacityChars) {
  constexpr uint64_t kLow = 0x0001000100010001ull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  size_t chars = 0;
  for (; chars + 4 <= capacityChars; chars += 4) {
    uint64_t word = 0;
    std::memcpy(&word, field + 2 * chars, sizeof word);
    if (((word - kLow) & ~word & kHigh) != 0) break;
  }
  while (chars < capacityChars && (field[2 * chars] | field[2 * chars + 1]) != 0) ++chars;
  return chars;
}

}  // namespace

int TransEdge_TranslateMarginToEdge(WORD marginCode, WORD* edge) {
  static constexpr WORD kEdgeOfMargin[9] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
  if (edge == nullptr || marginCode >= std::size(kEdgeOfMargin)) return 1;
  *edge = kEdgeOfMargin[marginCode];
  return 0;
}

int TransEdge_TranslatePosToEdge(WORD ddmid, const TransEdgePosRecord* record, WORD* edge) {
  if (record == nullptr || edge == nullptr) return 1;
  WORD EdgeTableRow::*column;
  if (ddmid == kIdStaplePos) {
    column = &EdgeTableRow::staple;
  } else if (ddmid == kIdPunchPos) {
    column = &EdgeTableRow::punch;
  } else {
    return 1;
  }
  size_t index = 0;
  while (index < wTblTransPos.size() && wTblTransPos[index].*column != record->position) ++index;
  if (index == wTblTransPos.size()) return 1;
  if (index == 0 || index >= 9) {
    *edge = wTblTransEdge[index].*column;
    return 0;
  }
  for (const TransEdgeCandidate& c : kTransCandidates[index]) {
    if (c.orientation == record->orientation && local_FeedClassInGroup(record->feedClass, c.group)) {
      *edge = wTblTransEdge[c.resultIndex].*column;
      return 0;
    }
  }
  return 1;
}

WORD dma_CheckTypeAndSize(WORD ddmid, const DmaFieldInfo& info, WORD type, DWORD size,
                          const void* value) {
  // Flags written by their own type take any size: only the low byte counts.
  if (dma_IsBitFlagId(ddmid) && info.exposedType == 0) size = 4;
  DWORD dataSize = 0;
  if (type == info.storageType) {
    dataSize = info.dataSize;
  } else if (info.exposedType != 0 && type == info.exposedType) {
    if (!dma_GetDataSize(ddmid, info.exposedType, &dataSize)) return DMA_RC_NOT_FOUND;
  } else {
    return DMA_RC_BAD_TYPE;
  }
  if (type == DDM_TYPE_WSTR) {
    const WCHAR* text = static_cast<const WCHAR*>(local_ValuePointer(value));
    if (text == nullptr) return DMA_RC_NOT_FOUND;
    if (info.exposedType != 0) return DMA_RC_OK;
    if (size > info.byteSize) return DMA_RC_TOO_LONG;
    // Counted within the caller's buffer (never longer than the field here).
    const size_t chars = global_wcsnlen(text, size / 2);
    const size_t bytes = 2 * chars + 2;
    if (bytes > info.byteSize || bytes > size) return DMA_RC_TOO_LONG;
    return DMA_RC_OK;
  }
  if (type == DDM_TYPE_LOGFONT) {
    if (local_ValuePointer(value) == nullptr) return DMA_RC_NOT_FOUND;
    if (info.exposedType != 0) return DMA_RC_OK;
    // A shorter buffer than a whole LOGFONTW cannot be copied from safely.
    if (size != kLogFontBytes) return DMA_RC_TOO_LONG;
    return DMA_RC_OK;
  }
  if (size != dataSize) return DMA_RC_BAD_SIZE;
  return DMA_RC_OK;
}

// dma_GetValue: reads one setting by DDMID into the caller's value buffer.
// Null type/size/value: 16; otherwise the lookup's result or 0/4/16.
// Every field kind but the special DDMIDs is read through its direct row;
// what it answers is what dma_GetValueGeneral answers.
DRV_EXPORT WORD dma_GetValue(WORD ddmid, void* devmode, void* printerData, WORD* type,
                             DWORD* size, void* value, WORD* area) {
  if (type == nullptr || size == nullptr || value == nullptr) return DMA_RC_NOT_FOUND;
  if (ddmid > kDmaLastId) return dma_GetValueGeneral(ddmid, devmode, printerData, type, size, value, area);
  const DmaDirectRow* d = &dma_DirectRows[dma_DirectIndex[ddmid]];
  constexpr BYTE kDirectGet = kDmaPlainGet | kDmaPlainFlagGet | kDmaPlainByteGet | kDmaPlainText | kDmaPlainFont;
  if ((d->plain & kDirectGet) == 0) return dma_GetValueGeneral(ddmid, devmode, printerData, type, size, value, area);
  if (area != nullptr) *area = d->area;
  BYTE* address = local_Address(*d, devmode, printerData);
  if (address == nullptr) return DMA_RC_NOT_FOUND;
  if (d->plain & kDmaPlainGet) {
    // A plain number field: its bytes, widened to the exposed type with zeros.
    DWORD bytes = 0;
    local_CopySmall(&bytes, address, d->dataSize);
    local_CopySmall(value, &bytes, d->exposedSize > d->dataSize ? d->exposedSize : d->dataSize);
  } else if (d->plain & kDmaPlainFlagGet) {
    // A bit flag: 0 or 1 in the first byte of a zeroed 4-byte word.
    const bool set = (fm_ReadLe(fm_Field(address, 4), 4) & d->mask) != 0;
    std::array<BYTE, 4> out{};
    out[0] = (ddmid == kIdInvertedFlag) ? !set : set;
    std::memset(value, 0, d->exposedSize);
    std::memcpy(value, out.data(), out.size());
  } else if (d->plain & kDmaPlainByteGet) {
    // A byte of a masked word: that byte in place, the others zero.
    std::array<BYTE, 4> out{};
    fm_WriteLe(std::as_writable_bytes(std::span(out)), 4,
               fm_ReadLe(fm_Field(address, 4), 4) & local_ByteFieldMask(ddmid));
    std::memset(value, 0, d->exposedSize);
    std::memcpy(value, out.data(), out.size());
  } else {
    // A text or a font: its offset in the area; a text must end inside its field.
    DWORD reportSize = kLogFontBytes;
    if (d->plain & kDmaPlainText) {
      const size_t capacityChars = d->field->byteSize / 2;
      const size_t chars = local_TextChars(address, capacityChars);
      if (chars == capacityChars) return DMA_RC_TOO_LONG;
      reportSize = static_cast<DWORD>(2 * chars + 2);
    }
    const uintptr_t offset = d->field->offset;
    std::memcpy(value, &offset, sizeof offset);
    *type = d->exposedType;
    *size = reportSize;
    return DMA_RC_OK;
  }
  *type = d->exposedType;
  *size = d->exposedSize;
  return DMA_RC_OK;
}

// dma_GetReadPlan: see the header. The plan is the direct row's, so a read
// through it answers what dma_GetValue answers.
DRV_EXPORT WORD dma_GetReadPlan(WORD ddmid, DmaReadPlan* plan) {
  if (plan == nullptr) return DMA_RC_NOT_FOUND;
  *plan = DmaReadPlan{};
  if (ddmid > kDmaLastId) return DMA_RC_OK;
  const DmaDirectRow& d = dma_DirectRows[dma_DirectIndex[ddmid]];
  if (d.field == nullptr) return DMA_RC_OK;
  // The widths local_CopySmall copies.
  auto width = [](DWORD n) { return static_cast<BYTE>(n == 1 || n == 2 ? n : 4); };
  if (d.plain & kDmaPlainGet) {
    plan->kind = DMA_READ_NUMBER;
    plan->readBytes = width(d.dataSize);
    plan->writeBytes = width(d.exposedSize > d.dataSize ? d.exposedSize : d.dataSize);
  } else if (d.plain & kDmaPlainFlagGet) {
    plan->kind = DMA_READ_FLAG;
    plan->mask = d.mask;
    plan->inverted = ddmid == kIdInvertedFlag;
  } else if (d.plain & kDmaPlainByteGet) {
    plan->kind = DMA_READ_MASKED;
    plan->mask = local_ByteFieldMask(ddmid);
  } else if (d.plain & kDmaPlainText) {
    plan->kind = DMA_READ_TEXT;
    plan->capacity = d.field->byteSize;
  } else if (d.plain & kDmaPlainFont) {
    plan->kind = DMA_READ_FONT;
  } else {
    return DMA_RC_OK;
  }
  plan->area = d.area;
  plan->offset = d.field->offset;
  plan->exposedType = d.exposedType;
  plan->exposedSize = d.exposedSize;
  return DMA_RC_OK;
}

// dma_GetValueGeneral: the read through the field's info, for every DDMID.
WORD dma_GetValueGeneral(WORD ddmid, void* devmode, void* printerData, WORD* type, DWORD* size,
                         void* value, WORD* area) {
  if (type == nullptr || size == nullptr || value == nullptr) return DMA_RC_NOT_FOUND;
  DmaFieldInfo info;
  const WORD rc = dma_GetFieldInfo(ddmid, devmode, printerData, &info);
  if (area != nullptr && rc != DMA_RC_NO_RANGE) *area = info.area;
  if (rc != DMA_RC_OK) return rc;

  const WORD exposed = info.exposedType != 0 ? info.exposedType : info.storageType;
  DWORD exposedSize = 0;
  if (!dma_GetDataSize(ddmid, exposed, &exposedSize)) return DMA_RC_NOT_FOUND;
  BYTE* dm = static_cast<BYTE*>(devmode);

  std::array<BYTE, 8> out{};
  DWORD copyBytes = info.dataSize;
  DWORD reportSize = exposedSize;
  const DWORD byteMask = local_ByteFieldMask(ddmid);
  DWORD flagMask = 0;
  if (ddmid == kIdEscapement1 &&
      fm_ReadLe(fm_Field(dm + kOffEscapement1, 4), 4) != fm_ReadLe(fm_Field(dm + kOffOrientation1, 4), 4)) {
    return DMA_RC_NOT_FOUND;
  }
  if (ddmid == kIdQualityAndYRes) {
    const auto quality = static_cast<SHORT>(fm_ReadLe(fm_Field(dm + kOffPrintQuality, 2), 2));
    const auto yres = static_cast<SHORT>(fm_ReadLe(fm_Field(dm + kOffYResolution, 2), 2));
    // quality * 65536 + yres taken modulo 2^32: unsigned arithmetic gives
    // the same pattern without overflowing for quality -32768 and yres < 0.
    const DWORD v = static_cast<DWORD>(static_cast<int32_t>(quality)) * 65536u +
                    static_cast<DWORD>(static_cast<int32_t>(yres));
    fm_WriteLe(std::as_writable_bytes(std::span(out)), 4, v);
    copyBytes = 4;
  } else if (byteMask != 0) {
    fm_WriteLe(std::as_writable_bytes(std::span(out)), 4,
               fm_ReadLe(fm_Field(info.address, 4), 4) & byteMask);
    copyBytes = 4;
  } else if (dma_IsBitFlagId(ddmid)) {
    if (!dma_GetBitFlagValue(ddmid, &flagMask)) return DMA_RC_NOT_FOUND;
    const bool set = (fm_ReadLe(fm_Field(info.address, 4), 4) & flagMask) != 0;
    out[0] = (ddmid == kIdInvertedFlag) ? !set : set;
    copyBytes = 4;
  } else if (info.storageType == DDM_TYPE_WSTR || info.storageType == DDM_TYPE_LOGFONT) {
    std::memcpy(out.data(), &info.offset, sizeof info.offset);
    copyBytes = sizeof info.offset;
    if (info.storageType == DDM_TYPE_LOGFONT) {
      reportSize = kLogFontBytes;
    } else {
      const size_t capacityChars = info.byteSize / 2;
      const size_t chars = local_TextChars(info.address, capacityChars);
      // Without a terminator inside the field no size would be true.
      if (chars == capacityChars) return DMA_RC_TOO_LONG;
      reportSize = static_cast<DWORD>(2 * chars + 2);
    }
  } else {
    std::memcpy(out.data(), info.address, info.dataSize);
  }
  std::memset(value, 0, exposedSize);
  std::memcpy(value, out.data(), copyBytes);
  *type = exposed;
  *size = reportSize;
  return DMA_RC_OK;
}

// dma_SetValue: writes one setting by DDMID, then its coupled fields.
// Null value: 16; otherwise the lookup's, the check's or the coupled write's result.
// Every field kind but the special and coupled DDMIDs is written through its
// direct row; what it does is what dma_SetValueGeneral does.
DRV_EXPORT WORD dma_SetValue(WORD ddmid, void* devmode, void* printerData, WORD type,
                             DWORD size, const void* value) {
  if (value == nullptr) return DMA_RC_NOT_FOUND;
  // A text or a font field: the checks of dma_CheckTypeAndSize, then the
  // text up to its terminator (which fits, as checked) or the whole font.
  if (const DmaDirectRow* d = local_Plain(ddmid, kDmaPlainText | kDmaPlainFont)) {
    BYTE* address = local_Address(*d, devmode, printerData);
    if (address == nullptr) return DMA_RC_NOT_FOUND;
    if (type != d->exposedType) return DMA_RC_BAD_TYPE;
    const void* from = local_ValuePointer(value);
    if (from == nullptr) return DMA_RC_NOT_FOUND;
    if (type == DDM_TYPE_LOGFONT) {
      if (size != kLogFontBytes) return DMA_RC_TOO_LONG;
      std::memcpy(address, from, kLogFontBytes);
      return DMA_RC_OK;
    }
    const DWORD byteSize = d->field->byteSize;
    if (size > byteSize) return DMA_RC_TOO_LONG;
    const size_t chars = global_wcsnlen(static_cast<const WCHAR*>(from), size / 2);
    const size_t bytes = 2 * chars + 2;
    if (bytes > byteSize || bytes > size) return DMA_RC_TOO_LONG;
    std::memcpy(address, from, 2 * chars);
    address[2 * chars] = 0;
    address[2 * chars + 1] = 0;
    return DMA_RC_OK;
  }
  // A plain number field given as a number: the checks of
  // dma_CheckTypeAndSize, then the storage type's width of the caller's
  // bytes (a narrower caller type is widened with zeros).
  if (const DmaDirectRow* d = local_Plain(ddmid, kDmaPlainSet); d != nullptr && !local_GivenAsExposedText(*d, type)) {
    BYTE* address = local_Address(*d, devmode, printerData);
    if (address == nullptr) return DMA_RC_NOT_FOUND;
    DWORD dataSize = 0;
    if (type == d->field->storageType) {
      dataSize = d->dataSize;
    } else if (d->field->exposedType != 0 && type == d->field->exposedType) {
      dataSize = d->exposedSize;
    } else {
      return DMA_RC_BAD_TYPE;
    }
    if (size != dataSize) return DMA_RC_BAD_SIZE;
    DWORD bytes = 0;
    local_CopySmall(&bytes, value, dataSize);
    local_CopySmall(address, &bytes, d->dataSize);
    return DMA_RC_OK;
  }
  // A bit flag or a byte of a masked word given as a number: the same
  // checks, then the bits written into the field's 4-byte word.
  if (const DmaDirectRow* d = local_Plain(ddmid, kDmaPlainFlagSet | kDmaPlainByteSet);
      d != nullptr && !local_GivenAsExposedText(*d, type)) {
    BYTE* address = local_Address(*d, devmode, printerData);
    if (address == nullptr) return DMA_RC_NOT_FOUND;
    const bool flag = (d->plain & kDmaPlainFlagSet) != 0;
    DWORD dataSize = 0;
    if (type == d->field->storageType) {
      dataSize = d->dataSize;
    } else if (d->field->exposedType != 0 && type == d->field->exposedType) {
      dataSize = d->exposedSize;
    } else {
      return DMA_RC_BAD_TYPE;
    }
    // Flags written by their own type take any size: only the low byte counts.
    if ((flag && d->field->exposedType == 0 ? 4 : size) != dataSize) return DMA_RC_BAD_SIZE;
    const BYTE* in = static_cast<const BYTE*>(value);
    const DWORD old = fm_ReadLe(fm_Field(address, 4), 4);
    DWORD word = 0;
    if (flag) {
      const bool set = ddmid == kIdInvertedFlag ? (in[0] & 1) == 0 : in[0] != 0;
      word = set ? (old | d->mask) : (old & ~d->mask);
    } else {
      DWORD given = 0;
      local_CopySmall(&given, value, dataSize);
      const DWORD mask = local_ByteFieldMask(ddmid);
      word = (old & ~mask) | (given & mask);
    }
    fm_WriteLe(fm_Field(address, 4), 4, word);
    return DMA_RC_OK;
  }
  return dma_SetValueGeneral(ddmid, devmode, printerData, type, size, value);
}

// dma_SetValueGeneral: the write through the field's info, for every DDMID.
WORD dma_SetValueGeneral(WORD ddmid, void* devmode, void* printerData, WORD type, DWORD size,
                         const void* value) {
  if (value == nullptr) return DMA_RC_NOT_FOUND;
  DmaFieldInfo info;
  WORD rc = dma_GetFieldInfo(ddmid, devmode, printerData, &info);
  if (rc != DMA_RC_OK) return rc;
  rc = dma_CheckTypeAndSize(ddmid, info, type, size, value);
  if (rc != DMA_RC_OK) return rc;

  BYTE* dm = static_cast<BYTE*>(devmode);
  const BYTE* in = static_cast<const BYTE*>(value);
  // The caller's number, as many bytes as its type has (checked above).
  DWORD givenSize = 0;
  if (!dma_GetDataSize(ddmid, type, &givenSize)) return DMA_RC_NOT_FOUND;
  auto givenNumber = [&]() {
    DWORD v = 0;
    for (DWORD i = 0; i < givenSize && i < 4; ++i) v |= static_cast<DWORD>(in[i]) << (8 * i);
    return v;
  };

  const DWORD byteMask = local_ByteFieldMask(ddmid);
  if (ddmid == kIdQualityAndYRes) {
    const DWORD v = givenNumber();
    fm_WriteLe(fm_Field(dm + kOffPrintQuality, 2), 2, v >> 16);
    fm_WriteLe(fm_Field(dm + kOffYResolution, 2), 2, v & 0xFFFF);
  } else if (byteMask != 0) {
    const DWORD old = fm_ReadLe(fm_Field(info.address, 4), 4);
    fm_WriteLe(fm_Field(info.address, 4), 4, (old & ~byteMask) | (givenNumber() & byteMask));
  } else if (dma_IsBitFlagId(ddmid)) {
    DWORD mask = 0;
    if (!dma_GetBitFlagValue(ddmid, &mask)) return DMA_RC_NOT_FOUND;
    bool set = in[0] != 0;
    if (ddmid == kIdInvertedFlag) set = (in[0] & 1) == 0;
    const DWORD old = fm_ReadLe(fm_Field(info.address, 4), 4);
    fm_WriteLe(fm_Field(info.address, 4), 4, set ? (old | mask) : (old & ~mask));
  } else if (type == DDM_TYPE_WSTR) {
    const BYTE* text = static_cast<const BYTE*>(local_ValuePointer(value));
    const WCHAR* wide = static_cast<const WCHAR*>(local_ValuePointer(value));
    const size_t chars = global_wcsnlen(wide, (size < info.byteSize ? size : info.byteSize) / 2);
    const size_t fieldChars = info.byteSize / 2;
    const size_t keep = chars < fieldChars ? chars : (fieldChars > 0 ? fieldChars - 1 : 0);
    std::memcpy(info.address, text, 2 * keep);
    if (2 * keep + 2 <= info.byteSize) {
      info.address[2 * keep] = 0;
      info.address[2 * keep + 1] = 0;
    }
  } else if (type == DDM_TYPE_LOGFONT) {
    std::memcpy(info.address, local_ValuePointer(value), kLogFontBytes);
  } else {
    // The storage type's width; a wider caller type gives its low bytes.
    const DWORD n = info.dataSize;
    for (DWORD i = 0; i < n; ++i) info.address[i] = i < givenSize ? in[i] : 0;
  }
  return local_WriteCoupled(ddmid, devmode, printerData, info);
}
