// The per-user settings record: built from and written back to the
// PrinterDataBuffer (older versions are converted by usersetting-convert.cpp).
#include <array>
#include <cstring>

#include "fieldmap/usersetting-convert.h"
#include "fm-dma-internal.h"

namespace {

// One item of the record: a PrinterDataBuffer field at an offset of the record.
struct UserSettingItem {
  WORD ddmid;
  WORD type;
  DWORD offset;
  DWORD bytes;
};

constexpr UserSettingItem CurUser_HeaderDataTable[] = {
    {0x200B, DDM_TYPE_WORD, 2, 2},
    {0x200C, DDM_TYPE_WORD, 4, 2},
    {0x1411, DDM_TYPE_WORD, 6, 2},
    {0, 0, 0, 0},
};
constexpr UserSettingItem CurUser_DocDataTable[] = {
    {0x1409, DDM_TYPE_WSTR, 74, 50},   {0x140A, DDM_TYPE_WSTR, 124, 10},
    {0x141A, DDM_TYPE_WORD, 134, 2},   {0x141B, DDM_TYPE_WSTR, 136, 258},
    {0x1427, DDM_TYPE_WSTR, 394, 34},  {0, 0, 0, 0},
};
constexpr UserSettingItem CurUser_PrnDataTable[] = {
    {0x141E, DDM_TYPE_WSTR, 432, 66},  {0x141C, DDM_TYPE_WSTR, 498, 26},
    {0x1429, DDM_TYPE_WSTR, 524, 34},  {0x142F, DDM_TYPE_WSTR, 558, 66},
    {0x142D, DDM_TYPE_BYTE, 624, 1},   {0x1431, DDM_TYPE_FLAGS, 628, 4},
    {0x1433, DDM_TYPE_FLAGS, 632, 4},  {0x1435, DDM_TYPE_FLAGS, 636, 4},
    {0x143A, DDM_TYPE_WORD, 640, 2},   {0x1436, DDM_TYPE_WSTR, 642, 66},
    {0x1437, DDM_TYPE_WSTR, 708, 34},  {0x1438, DDM_TYPE_WSTR, 742, 66},
    {0x143C, DDM_TYPE_WSTR, 808, 50},  {0x143E, DDM_TYPE_WSTR, 858, 34},
    {0x143F, DDM_TYPE_BYTE, 892, 1},   {0x1440, DDM_TYPE_WSTR, 894, 50},
    {0x1441, DDM_TYPE_WSTR, 944, 34},  {0, 0, 0, 0},
};

constexpr bool local_ItemsFit(const UserSettingItem* items) {
  for (; items->ddmid != 0; ++items)
    if (items->offset + items->bytes > USERSETTING_V3_BYTES) return false;
  return true;
}
static_assert(std::size(CurUser_HeaderDataTable) == 4);
static_assert(std::size(CurUser_DocDataTable) == 6);
static_assert(std::size(CurUser_PrnDataTable) == 18);
static_assert(local_ItemsFit(CurUser_HeaderDataTable) && local_ItemsFit(CurUser_DocDataTable) &&
              local_ItemsFit(CurUser_PrnDataTable));

constexpr DWORD kModelNameOffset = 8;
constexpr size_t kModelNameChars = 32;
constexpr size_t kWorkChars = 260;

using RecordBytes = std::array<std::byte, USERSETTING_V3_BYTES>;

// Reads each item of a table into the record; false on the first failed read.
bool local_ReadItems(const UserSettingItem* items, void* printerData, std::span<std::byte> out) {
  for (; items->ddmid != 0; ++items) {
    WORD type = 0;
    DWORD size = 0;
    std::array<BYTE, 8> value{};
    if (dma_GetValue(items->ddmid, nullptr, printerData, &type, &size, value.data(), nullptr) !=
        DMA_RC_OK)
      return false;
    std::span<std::byte> dest = out.subspan(items->offset, items->bytes);
    if (items->type == DDM_TYPE_WSTR) {
      uintptr_t offset = 0;
      std::memcpy(&offset, value.data(), sizeof offset);
      const DWORD n = size < items->bytes ? size : items->bytes;
      std::memcpy(dest.data(), static_cast<const BYTE*>(printerData) + offset, n);
    } else {
      std::memcpy(dest.data(), value.data(), items->bytes);
    }
  }
  return true;
}

// Writes each item of a table from the record; false on the first failed write.
bool local_WriteItems(const UserSettingItem* items, void* printerData,
                      std::span<const std::byte> in) {
  for (; items->ddmid != 0; ++items) {
    std::span<const std::byte> src = in.subspan(items->offset, items->bytes);
    WORD rc;
    if (items->type == DDM_TYPE_WSTR) {
      std::array<WCHAR, kWorkChars> work{};
      std::memcpy(work.data(), src.data(), items->bytes);
      const WCHAR* pointer = work.data();
      rc = dma_SetValue(items->ddmid, nullptr, printerData, items->type, items->bytes, &pointer);
    } else {
      rc = dma_SetValue(items->ddmid, nullptr, printerData, items->type, items->bytes, src.data());
    }
    if (rc != DMA_RC_OK) return false;
  }
  return true;
}

}  // namespace

// DMA_GetUserSettingInfo: builds a version-3 user record from the printer
// data. Null userRecord with *size 0: *size = 980, -5. 1, or -5/-10.
DRV_EXPORT LONG DMA_GetUserSettingInfo(const DdmAccessRecord* record, void* userRecord,
                                       DWORD* size) {
  if (size == nullptr) return DMA_ERR_FAILED;
  if (userRecord == nullptr) {
    if (*size != 0) return DMA_ERR_FAILED;
    *size = USERSETTING_V3_BYTES;
    return DMA_ERR_MORE_DATA;
  }
  if (*size < USERSETTING_V3_BYTES) return DMA_ERR_MORE_DATA;
  if (record == nullptr) return DMA_ERR_FAILED;
  std::span<std::byte> out(static_cast<std::byte*>(userRecord), USERSETTING_V3_BYTES);
  std::memset(out.data(), 0, out.size());
  fm_WriteLe(out, 2, USERSETTING_VERSION);

  std::array<WCHAR, kModelNameChars> model{};
  const size_t chars = dma_AnsiToWide(record->driverName, sizeof record->driverName, model.data(),
                                      model.size());
  std::memcpy(out.data() + kModelNameOffset, model.data(), (chars + 1) * sizeof(WCHAR));

  for (const UserSettingItem* table :
       {CurUser_HeaderDataTable, CurUser_DocDataTable, CurUser_PrnDataTable}) {
    if (!local_ReadItems(table, record->printerData, out)) return DMA_ERR_FAILED;
  }
  return DMA_SUCCESS;
}

// DMA_SetUserSettingInfo: writes the document and printer items of a version
// 1, 2 or 3 user record into the printer data. A size of 0 means "as long as
// its version's layout"; a non-zero size shorter than that layout is refused,
// so a short record is never read past its end. 1 or -10.
DRV_EXPORT LONG DMA_SetUserSettingInfo(const DdmAccessRecord* record, const void* userRecord,
                                       DWORD size) {
  if (record == nullptr || userRecord == nullptr) return DMA_ERR_FAILED;
  if (size != 0 && size < 2) return DMA_ERR_FAILED;
  const BYTE* head = static_cast<const BYTE*>(userRecord);
  const DWORD recordBytes = UserSettingRecordBytes(static_cast<WORD>(head[0] | (head[1] << 8)));
  if (size != 0 && size < recordBytes) return DMA_ERR_FAILED;
  RecordBytes current{};
  if (!VersionUpCurrentUserSettingInfo(userRecord, recordBytes, current.data())) return DMA_ERR_FAILED;
  for (const UserSettingItem* table : {CurUser_DocDataTable, CurUser_PrnDataTable}) {
    if (!local_WriteItems(table, record->printerData, current)) return DMA_ERR_FAILED;
  }
  return DMA_SUCCESS;
}
