// The outward DMA_* interface: DMAIDs converted to DDMIDs, ANSI text in the
// system code page, 60-byte LOGFONTA fonts, write-only password fields.
#include <array>
#include <cstring>
#include <vector>

#include "fieldmap/extid-tables.h"
#include "fieldmap/ksp.h"
#include "fm-dma-internal.h"
#include "platform/codepage.h"

namespace {

constexpr DmaIdRun CnvFnkID_WithEncripting[] = {{0x9001, 0x9003, 0x1427},
                                               {0x9004, 0x9004, 0x1437},
                                               {0x9005, 0x9005, 0x0742},
                                               {0x9006, 0x9007, 0x143D},
                                               {0x9008, 0x9008, 0x1441},
                                               {0, 0, 0}};

// The shared rows, then the password row, then the end row.
constexpr std::array<DmaIdRange, kDmaIdSharedRows + 2> SerchConvertFuncID_Tbl = [] {
  std::array<DmaIdRange, kDmaIdSharedRows + 2> rows{};
  for (size_t i = 0; i < kDmaIdSharedRows; ++i) rows[i] = kDmaIdSharedRanges[i];
  rows[kDmaIdSharedRows] = {CnvFnkID_WithEncripting, 0x9001, 0x9008};
  rows[kDmaIdSharedRows + 1] = {nullptr, 0, 0};
  return rows;
}();
static_assert(SerchConvertFuncID_Tbl.size() == 15);

constexpr WORD kFirstPasswordId = 0x9001;
constexpr DWORD BuffSize_EncryptedPasswordWithEncrypting[] = {13, 13, 13, 13, 21, 13, 13, 13};

constexpr WORD kIdAnsiText = 0x0149;
constexpr DWORD kAnsiTextBytes = 49;
constexpr DWORD kLogFontABytes = sizeof(LOGFONTA);

// The field of a DMAID: the conversion and the lookup of every export.
// Returns 1 with *ddmid and *info, or the DMA error code.
LONG local_Resolve(const DdmAccessRecord* record, WORD dmaid, WORD* ddmid, DmaFieldInfo* info) {
  *ddmid = dma_ConvertFuncID(dmaid);
  if (*ddmid == 0) return DMA_ERR_NO_ID;
  if (record == nullptr) return DMA_ERR_FAILED;
  if (dma_GetFieldInfo(*ddmid, record->devmode, record->printerData, info) != DMA_RC_OK)
    return DMA_ERR_FAILED;
  return DMA_SUCCESS;
}

// local_Resolve for the text and font exports: a field of another storage
// kind answers -2 (text), -3 (font) or the kind error.
LONG local_ResolveKind(const DdmAccessRecord* record, WORD dmaid, WORD kind, WORD* ddmid,
                       DmaFieldInfo* info) {
  const LONG rc = local_Resolve(record, dmaid, ddmid, info);
  if (rc != DMA_SUCCESS || info->storageType == kind) return rc;
  if (info->storageType == DDM_TYPE_WSTR) return DMA_ERR_STRING;
  if (info->storageType == DDM_TYPE_LOGFONT) return DMA_ERR_LOGFONT;
  return DMA_ERR_KIND;
}

// Stores wide text (chars before its NUL) in a text field through the write path.
LONG local_StoreWide(const DdmAccessRecord* record, WORD ddmid, const WCHAR* text, size_t chars) {
  const WCHAR* pointer = text;
  const DWORD bytes = static_cast<DWORD>(2 * chars + 2);
  if (dma_SetValue(ddmid, record->devmode, record->printerData, DDM_TYPE_WSTR, bytes, &pointer) !=
      DMA_RC_OK)
    return DMA_ERR_FAILED;
  return DMA_SUCCESS;
}

// A password as protected text: scrambled, then Base64, widened into the field.
LONG local_StorePassword(const DdmAccessRecord* record, WORD ddmid, const DmaFieldInfo& info,
                         const CHAR* text, size_t n) {
  if (n == 0) {
    const WCHAR empty[1] = {0};
    return local_StoreWide(record, ddmid, empty, 0);
  }
  const size_t encoded = 4 * ((n + 2) / 3);
  // The encoded form and its NUL must fit the field as they are.
  if (encoded + 1 > info.byteSize / 2) return DMA_ERR_TOO_LONG;
  std::array<BYTE, 64> scrambled{};
  std::array<CHAR, 96> b64{};
  std::array<WCHAR, 96> wide{};
  if (n > scrambled.size() || encoded + 1 > b64.size()) return DMA_ERR_TOO_LONG;
  DWORD outLength = 0;
  LONG rc = DMA_ERR_FAILED;
  if (KSPEncrypt(text, static_cast<INT>(n), scrambled.data(), &outLength, static_cast<INT>(n)) == 0 &&
      KSPBinToB64(scrambled.data(), static_cast<INT>(n), b64.data(), &outLength,
                  static_cast<INT>(encoded + 1)) == 0) {
    const size_t chars = dma_AnsiToWide(b64.data(), encoded + 1, wide.data(), wide.size());
    rc = local_StoreWide(record, ddmid, wide.data(), chars);
  }
  // Leave no copy of the scrambled password behind on the stack.
  std::memset(scrambled.data(), 0, scrambled.size());
  std::memset(b64.data(), 0, b64.size());
  std::memset(wide.data(), 0, sizeof wide);
  return rc;
}

size_t local_StrNLen(const CHAR* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

}  // namespace

namespace {

// Every DMAID's DDMID, worked out from the range table when the library is
// built: a listing probes all 65,535 DMAIDs, three exports each, so each
// conversion is one load with no guard in front of it. The rows are laid
// down last to first, so the first row whose range holds a DMAID decides,
// and a DMAID of a row that no run of it covers converts to nothing.
constexpr std::array<WORD, 0x10000> kDdmidOfDmaid = [] {
  std::array<WORD, 0x10000> all{};
  for (size_t row = SerchConvertFuncID_Tbl.size() - 1; row-- > 0;) {
    const DmaIdRange& range = SerchConvertFuncID_Tbl[row];
    for (DWORD id = range.first; id <= range.last; ++id) all[id] = 0;
    for (const DmaIdRun* run = range.runs; run->first != 0; ++run)
      for (DWORD id = run->first; id <= run->last; ++id) all[id] = static_cast<WORD>(run->ddmid + (id - run->first));
  }
  return all;
}();

}  // namespace

WORD dma_ConvertFuncID(WORD dmaid) { return kDdmidOfDmaid[dmaid]; }

DWORD dma_PasswordCapacity(WORD dmaid) {
  if (dmaid < kFirstPasswordId ||
      dmaid >= kFirstPasswordId + std::size(BuffSize_EncryptedPasswordWithEncrypting))
    return 0;
  return BuffSize_EncryptedPasswordWithEncrypting[dmaid - kFirstPasswordId];
}

size_t dma_WideToAnsi(const BYTE* wideBytes, size_t maxChars, CHAR* out, size_t outBytes) {
  if (out == nullptr || outBytes == 0) return 0;
  size_t used = 0;
  size_t i = 0;
  auto charAt = [&](size_t k) {
    return static_cast<WCHAR>(wideBytes[2 * k] | (wideBytes[2 * k + 1] << 8));
  };
  // One character at a time, so a cut never falls inside a double-byte one.
  while (wideBytes != nullptr && i < maxChars) {
    WCHAR unit[2] = {charAt(i), 0};
    if (unit[0] == 0) break;
    int units = 1;
    if (unit[0] >= 0xD800 && unit[0] <= 0xDBFF && i + 1 < maxChars) {
      unit[1] = charAt(i + 1);
      if (unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) units = 2;
    }
    CHAR bytes[8];
    const int n = WideCharToMultiByte(CP_ACP, 0, unit, units, bytes, sizeof bytes, nullptr, nullptr);
    if (n <= 0 || used + static_cast<size_t>(n) + 1 > outBytes) break;
    std::memcpy(out + used, bytes, static_cast<size_t>(n));
    used += static_cast<size_t>(n);
    i += static_cast<size_t>(units);
  }
  out[used] = 0;
  return used;
}

size_t dma_AnsiToWide(const CHAR* text, size_t inBytes, WCHAR* out, size_t outChars) {
  if (out == nullptr || outChars == 0) return 0;
  out[0] = 0;
  if (text == nullptr) return 0;
  const size_t n = local_StrNLen(text, inBytes);
  if (n == 0) return 0;
  // Never more characters than bytes: convert whole, then cut.
  std::array<WCHAR, 1024> wide{};
  const size_t take = n < wide.size() ? n : wide.size();
  const int made = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(take), wide.data(),
                                       static_cast<int>(wide.size()));
  size_t chars = made > 0 ? static_cast<size_t>(made) : 0;
  if (chars > outChars - 1) chars = outChars - 1;
  std::memcpy(out, wide.data(), chars * sizeof(WCHAR));
  out[chars] = 0;
  return chars;
}

// DMA_GetValue: reads a numeric setting by DMAID, zero-extended to 32 bits.
// value: out (null: -10). 1, or -1/-2/-7/-10.
[[gnu::noinline]] static LONG local_GetValue(const DdmAccessRecord* record, WORD dmaid, LONG* value) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_Resolve(record, dmaid, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (info.storageType == DDM_TYPE_WSTR) return DMA_ERR_STRING;
  if (info.storageType == DDM_TYPE_LOGFONT) return DMA_ERR_LOGFONT;
  if (value == nullptr) return DMA_ERR_FAILED;
  *value = 0;
  std::array<BYTE, 8> buffer{};
  WORD type = 0;
  DWORD size = 0;
  if (dma_GetValue(ddmid, record->devmode, record->printerData, &type, &size, buffer.data(),
                   nullptr) != DMA_RC_OK)
    return DMA_ERR_FAILED;
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(buffer[static_cast<size_t>(i)]) << (8 * i);
  *value = static_cast<LONG>(v);
  return DMA_SUCCESS;
}

// The export: a DMAID that converts to nothing answers before any frame is
// set up, as a listing probes all 65,535 of them (so the text and font
// exports below).
DRV_EXPORT LONG DMA_GetValue(const DdmAccessRecord* record, WORD dmaid, LONG* value) {
  if (kDdmidOfDmaid[dmaid] == 0) return DMA_ERR_NO_ID;
  return local_GetValue(record, dmaid, value);
}

// DMA_SetValue: writes a numeric setting by DMAID with its storage type.
// value: the low bytes are stored. 1, or -1/-2/-7/-10.
DRV_EXPORT LONG DMA_SetValue(const DdmAccessRecord* record, WORD dmaid, DWORD value) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_Resolve(record, dmaid, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (info.storageType == DDM_TYPE_WSTR) return DMA_ERR_STRING;
  if (info.storageType == DDM_TYPE_LOGFONT) return DMA_ERR_LOGFONT;
  std::array<BYTE, 4> bytes{};
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
  if (dma_SetValue(ddmid, record->devmode, record->printerData, info.storageType, info.dataSize,
                   bytes.data()) != DMA_RC_OK)
    return DMA_ERR_FAILED;
  return DMA_SUCCESS;
}

// DMA_GetStringData: a text setting as ANSI text; null buffer with *length 0
// asks for the capacity (-5). 1, or -1/-3/-5/-7/-10 (passwords: -10).
[[gnu::noinline]] static LONG local_GetStringData(const DdmAccessRecord* record, WORD dmaid, CHAR* buffer, DWORD* length) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_ResolveKind(record, dmaid, DDM_TYPE_WSTR, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (length == nullptr) return DMA_ERR_FAILED;
  const DWORD password = dma_PasswordCapacity(dmaid);
  const DWORD capacity = password != 0 ? password
                         : ddmid == kIdAnsiText ? kAnsiTextBytes
                                                : info.byteSize / 2;
  if (buffer == nullptr && *length == 0) {
    *length = capacity;
    return DMA_ERR_MORE_DATA;
  }
  if (password != 0 || buffer == nullptr) return DMA_ERR_FAILED;
  if (*length < capacity) return DMA_ERR_MORE_DATA;
  if (ddmid == kIdAnsiText) {
    std::memcpy(buffer, info.address, kAnsiTextBytes);
    // The bytes come back as stored, but always with a terminator.
    if (std::memchr(buffer, 0, kAnsiTextBytes) == nullptr) {
      buffer[*length > kAnsiTextBytes ? kAnsiTextBytes : kAnsiTextBytes - 1] = 0;
    }
    return DMA_SUCCESS;
  }
  // The whole field is converted: what follows the text comes back as zeros.
  const size_t used = dma_WideToAnsi(info.address, info.byteSize / 2, buffer, capacity);
  std::memset(buffer + used, 0, capacity - used);
  return DMA_SUCCESS;
}

DRV_EXPORT LONG DMA_GetStringData(const DdmAccessRecord* record, WORD dmaid, CHAR* buffer,
                                  DWORD* length) {
  if (kDdmidOfDmaid[dmaid] == 0) return DMA_ERR_NO_ID;
  return local_GetStringData(record, dmaid, buffer, length);
}

// DMA_SetStringData: stores ANSI text (at most length bytes, up to its NUL)
// in a text setting; passwords as protected text. 1, or -1/-3/-6/-7/-10.
DRV_EXPORT LONG DMA_SetStringData(const DdmAccessRecord* record, WORD dmaid, const CHAR* text,
                                  DWORD length) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_ResolveKind(record, dmaid, DDM_TYPE_WSTR, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (text == nullptr) return DMA_ERR_FAILED;
  const DWORD password = dma_PasswordCapacity(dmaid);
  if (password != 0) {
    if (length > password) return DMA_ERR_TOO_LONG;
    return local_StorePassword(record, ddmid, info, text, local_StrNLen(text, length));
  }
  if (ddmid == kIdAnsiText) {
    if (length > kAnsiTextBytes) return DMA_ERR_TOO_LONG;
    const size_t n = local_StrNLen(text, length);
    std::memset(info.address, 0, kAnsiTextBytes);
    std::memcpy(info.address, text, n);
    return DMA_SUCCESS;
  }
  const size_t fieldChars = info.byteSize / 2;
  if (length > fieldChars) return DMA_ERR_TOO_LONG;
  std::array<WCHAR, 300> wide{};
  const size_t chars = dma_AnsiToWide(text, length, wide.data(),
                                      fieldChars < wide.size() ? fieldChars : wide.size());
  return local_StoreWide(record, ddmid, wide.data(), chars);
}

// DMA_GetLogFontData: a font setting as a 60-byte LOGFONTA; null buffer with
// *size 0 asks for the size (60, -5). 1, or -1/-2/-3/-5/-10.
[[gnu::noinline]] static LONG local_GetLogFontData(const DdmAccessRecord* record, WORD dmaid, LOGFONTA* buffer, DWORD* size) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_ResolveKind(record, dmaid, DDM_TYPE_LOGFONT, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (size == nullptr) return DMA_ERR_FAILED;
  if (buffer == nullptr) {
    if (*size != 0) return DMA_ERR_FAILED;
    *size = kLogFontABytes;
    return DMA_ERR_MORE_DATA;
  }
  if (*size < kLogFontABytes) return DMA_ERR_MORE_DATA;
  LOGFONTA font{};
  const std::span<const std::byte> field(reinterpret_cast<const std::byte*>(info.address),
                                         sizeof(LOGFONTW));
  font.lfHeight = static_cast<LONG>(fm_ReadLe(field.subspan(0), 4));
  font.lfWidth = static_cast<LONG>(fm_ReadLe(field.subspan(4), 4));
  font.lfEscapement = static_cast<LONG>(fm_ReadLe(field.subspan(8), 4));
  font.lfOrientation = static_cast<LONG>(fm_ReadLe(field.subspan(12), 4));
  font.lfWeight = static_cast<LONG>(fm_ReadLe(field.subspan(16), 4));
  std::memcpy(&font.lfItalic, info.address + offsetof(LOGFONTW, lfItalic), 8);
  dma_WideToAnsi(info.address + offsetof(LOGFONTW, lfFaceName), LF_FACESIZE, font.lfFaceName,
                 LF_FACESIZE);
  std::memcpy(buffer, &font, sizeof font);
  return DMA_SUCCESS;
}

DRV_EXPORT LONG DMA_GetLogFontData(const DdmAccessRecord* record, WORD dmaid, LOGFONTA* buffer,
                                   DWORD* size) {
  if (kDdmidOfDmaid[dmaid] == 0) return DMA_ERR_NO_ID;
  return local_GetLogFontData(record, dmaid, buffer, size);
}

// DMA_SetLogFontData: sets a font setting from a LOGFONTA of size bytes
// (at most 60; missing tail bytes count as 0). 1, or -1/-2/-3/-6/-10.
DRV_EXPORT LONG DMA_SetLogFontData(const DdmAccessRecord* record, WORD dmaid, const LOGFONTA* font,
                                   DWORD size) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_ResolveKind(record, dmaid, DDM_TYPE_LOGFONT, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (font == nullptr) return DMA_ERR_FAILED;
  if (size > kLogFontABytes) return DMA_ERR_TOO_LONG;
  // Only the bytes the caller vouched for are read.
  LOGFONTA in{};
  std::memcpy(&in, font, size);
  LOGFONTW wide{};
  auto low16 = [](LONG v) { return static_cast<LONG>(static_cast<SHORT>(v & 0xFFFF)); };
  wide.lfHeight = low16(in.lfHeight);
  wide.lfWidth = low16(in.lfWidth);
  wide.lfEscapement = low16(in.lfEscapement);
  wide.lfOrientation = low16(in.lfOrientation);
  wide.lfWeight = low16(in.lfWeight);
  std::memcpy(&wide.lfItalic, &in.lfItalic, 8);
  dma_AnsiToWide(in.lfFaceName, LF_FACESIZE, wide.lfFaceName, LF_FACESIZE);
  const LOGFONTW* pointer = &wide;
  if (dma_SetValue(ddmid, record->devmode, record->printerData, DDM_TYPE_LOGFONT, sizeof wide,
                   &pointer) != DMA_RC_OK)
    return DMA_ERR_FAILED;
  return DMA_SUCCESS;
}
