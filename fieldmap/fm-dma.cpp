// The outward DMA_* interface: DMAIDs converted to DDMIDs, ANSI text in the
// system code page, 60-byte LOGFONTA fonts, write-only password fields.
#include <array>
#include <cstring>

#include "fieldmap/ksp.h"
#include "fm-dma-internal.h"
#include "platform/codepage.h"

namespace {

// Consecutive DMAIDs first..last map to consecutive DDMIDs from ddmid.
struct DmaIdRun {
  WORD first;
  WORD last;
  WORD ddmid;
};
struct DmaIdRange {
  const DmaIdRun* runs;  // ends with a run whose first is 0
  WORD first;
  WORD last;
};

constexpr DmaIdRun CnvFnkID_DM_Public[] = {{0x0001, 0x0019, 0x0001}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_Private1[] = {
    {0x0101, 0x0120, 0x0101}, {0x0121, 0x0122, 0x0728}, {0x0123, 0x012F, 0x0123}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_Private2[] = {
    {0x0130, 0x0150, 0x0130}, {0x0151, 0x0151, 0x0725}, {0x0152, 0x015A, 0x0152},
    {0x015B, 0x015B, 0x0727}, {0x015C, 0x015F, 0x015C}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_Private3[] = {
    {0x0160, 0x0179, 0x0160}, {0x017A, 0x017A, 0x0726}, {0x017B, 0x018F, 0x017B}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_Private4[] = {
    {0x0190, 0x019E, 0x0190}, {0x019F, 0x01B2, 0x072A}, {0x01B3, 0x01BF, 0x01B3}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_Private5[] = {
    {0x1001, 0x1008, 0x01C0}, {0x1009, 0x1010, 0x01CA}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_BitFlag1[] = {{0x01C1, 0x01CE, 0x0501},
                                            {0x01CF, 0x01CF, 0x1021},
                                            {0x01D0, 0x01F3, 0x0510},
                                            {0x01F4, 0x0200, 0x0537},
                                            {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_DM_BitFlag2[] = {{0x03C1, 0x03C1, 0x0544},
                                            {0x03C5, 0x03C5, 0x0546},
                                            {0x03C8, 0x03C8, 0x054B},
                                            {0x03CA, 0x03CA, 0x0545},
                                            {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_NonDev[] = {
    {0x0201, 0x0224, 0x0701}, {0x0225, 0x0228, 0x073F}, {0x0229, 0x022A, 0x0745}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_PD_Option[] = {
    {0x0301, 0x0320, 0x1001}, {0x0321, 0x032A, 0x1101}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_PD_BitFlag[] = {{0x0381, 0x03A0, 0x1201}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_PD_Init[] = {
    {0x0401, 0x0401, 0x1401}, {0x0402, 0x0402, 0x0535}, {0x0403, 0x0403, 0x1403},
    {0x0404, 0x0404, 0x0534}, {0x0405, 0x0407, 0x1405}, {0x0408, 0x0408, 0x0536},
    {0x0409, 0x040C, 0x1409}, {0x040D, 0x040D, 0x01C8}, {0x040E, 0x0412, 0x140E},
    {0x0413, 0x0414, 0x0743}, {0x0415, 0x041E, 0x1415}, {0x041F, 0x041F, 0x01C9},
    {0x0420, 0x044E, 0x1420}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_PD_Other[] = {
    {0x0501, 0x0501, 0x2009}, {0x0511, 0x0512, 0x200A}, {0x051B, 0x051E, 0x200C},
    {0x051F, 0x0528, 0x1701}, {0x0529, 0x0532, 0x1715}, {0x0533, 0x053C, 0x1729},
    {0x053D, 0x0587, 0x1801}, {0x0588, 0x0591, 0x1901}, {0x0592, 0x0595, 0x2010},
    {0x0596, 0x059F, 0x170B}, {0x0600, 0x0609, 0x171F}, {0x060A, 0x0613, 0x1733},
    {0x0614, 0x0614, 0x2014}, {0, 0, 0}};
constexpr DmaIdRun CnvFnkID_WithEncripting[] = {{0x9001, 0x9003, 0x1427},
                                               {0x9004, 0x9004, 0x1437},
                                               {0x9005, 0x9005, 0x0742},
                                               {0x9006, 0x9007, 0x143D},
                                               {0x9008, 0x9008, 0x1441},
                                               {0, 0, 0}};

constexpr DmaIdRange SerchConvertFuncID_Tbl[] = {
    {CnvFnkID_DM_Public, 0x0001, 0x0019},     {CnvFnkID_DM_Private1, 0x0101, 0x012F},
    {CnvFnkID_DM_Private2, 0x0130, 0x015F},   {CnvFnkID_DM_Private3, 0x0160, 0x018F},
    {CnvFnkID_DM_Private4, 0x0190, 0x01BF},   {CnvFnkID_DM_Private5, 0x1001, 0x1010},
    {CnvFnkID_DM_BitFlag1, 0x01C1, 0x0200},   {CnvFnkID_DM_BitFlag2, 0x03C1, 0x03CA},
    {CnvFnkID_NonDev, 0x0201, 0x022A},        {CnvFnkID_PD_Option, 0x0301, 0x032A},
    {CnvFnkID_PD_BitFlag, 0x0381, 0x03A0},    {CnvFnkID_PD_Init, 0x0401, 0x044E},
    {CnvFnkID_PD_Other, 0x0501, 0x0614},      {CnvFnkID_WithEncripting, 0x9001, 0x9008},
    {nullptr, 0, 0},
};
static_assert(std::size(SerchConvertFuncID_Tbl) == 15);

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

WORD dma_ConvertFuncID(WORD dmaid) {
  for (const DmaIdRange* range = SerchConvertFuncID_Tbl; range->runs != nullptr; ++range) {
    if (dmaid < range->first || dmaid > range->last) continue;
    for (const DmaIdRun* run = range->runs; run->first != 0; ++run) {
      if (dmaid >= run->first && dmaid <= run->last)
        return static_cast<WORD>(run->ddmid + (dmaid - run->first));
    }
    return 0;
  }
  return 0;
}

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
DRV_EXPORT LONG DMA_GetValue(const DdmAccessRecord* record, WORD dmaid, LONG* value) {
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
DRV_EXPORT LONG DMA_GetStringData(const DdmAccessRecord* record, WORD dmaid, CHAR* buffer,
                                  DWORD* length) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_Resolve(record, dmaid, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (info.storageType == DDM_TYPE_LOGFONT) return DMA_ERR_LOGFONT;
  if (info.storageType != DDM_TYPE_WSTR) return DMA_ERR_KIND;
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

// DMA_SetStringData: stores ANSI text (at most length bytes, up to its NUL)
// in a text setting; passwords as protected text. 1, or -1/-3/-6/-7/-10.
DRV_EXPORT LONG DMA_SetStringData(const DdmAccessRecord* record, WORD dmaid, const CHAR* text,
                                  DWORD length) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_Resolve(record, dmaid, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (info.storageType == DDM_TYPE_LOGFONT) return DMA_ERR_LOGFONT;
  if (info.storageType != DDM_TYPE_WSTR) return DMA_ERR_KIND;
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
DRV_EXPORT LONG DMA_GetLogFontData(const DdmAccessRecord* record, WORD dmaid, LOGFONTA* buffer,
                                   DWORD* size) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_Resolve(record, dmaid, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (info.storageType == DDM_TYPE_WSTR) return DMA_ERR_STRING;
  if (info.storageType != DDM_TYPE_LOGFONT) return DMA_ERR_KIND;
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

// DMA_SetLogFontData: sets a font setting from a LOGFONTA of size bytes
// (at most 60; missing tail bytes count as 0). 1, or -1/-2/-3/-6/-10.
DRV_EXPORT LONG DMA_SetLogFontData(const DdmAccessRecord* record, WORD dmaid, const LOGFONTA* font,
                                   DWORD size) {
  WORD ddmid = 0;
  DmaFieldInfo info;
  const LONG rc = local_Resolve(record, dmaid, &ddmid, &info);
  if (rc != DMA_SUCCESS) return rc;
  if (info.storageType == DDM_TYPE_WSTR) return DMA_ERR_STRING;
  if (info.storageType != DDM_TYPE_LOGFONT) return DMA_ERR_KIND;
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
