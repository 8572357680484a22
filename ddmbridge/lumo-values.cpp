// Settings of an escape session: single values from the session's copy of
// the driver's settings block (and the four margin values kept in the
// handle), the handle image and the whole block.
#include "ddm-internal.h"

namespace {

// The handle slot of DMAIDs 545-548, -1 for any other DMAID.
int local_HandleSlot(WORD dmaid) {
  switch (dmaid) {
    case 545: return 0;
    case 547: return 1;
    case 546: return 2;
    case 548: return 3;
    default: return -1;
  }
}

// The answer for a field of another kind than asked: named by the field's kind.
INT local_KindError(WORD fieldKind) {
  return fieldKind == DDM_ROW_STRING ? DDM_ERR_STRING : fieldKind == DDM_ROW_LOGFONT ? DDM_ERR_LOGFONT : DDM_ERR_VALUE;
}

// The answer for a margin value of the handle asked as a string or a font:
// named by the kind asked.
INT local_HandleKindError(WORD askedKind) {
  return askedKind == DDM_ROW_STRING ? DDM_ERR_STRING : DDM_ERR_LOGFONT;
}

// The slot of dmaid asked as kind: 1 with its place in the data area, or
// the kind error, or -1 when no row has the DMAID.
INT local_FindSlot(const DdmLumoHandle* h, WORD dmaid, WORD kind, BYTE** slot, DWORD* slotSize) {
  const BYTE* block = h->block;
  const DWORD rows = ddm_Load32(block) & 0xFFFF;
  BYTE* data = h->block + DDM_BLOCK_HEADER_BYTES + DDM_BLOCK_ROW_BYTES * static_cast<size_t>(ddm_Load32(block));
  INT other = DDM_ERR_NO_FIELD;
  for (DWORD i = 0; i < rows; ++i) {
    const BYTE* row = block + DDM_BLOCK_HEADER_BYTES + DDM_BLOCK_ROW_BYTES * i;
    if (ddm_Load16(row) != dmaid) continue;
    const WORD rowKind = ddm_Load16(row + 2);
    if (rowKind == kind) {
      *slotSize = ddm_Load32(row + 4);
      *slot = data + ddm_Load32(row + 8);
      return DDM_OK;
    }
    if (other == DDM_ERR_NO_FIELD) other = local_KindError(rowKind);
  }
  return other;
}

// getData: a field's bytes by the size-query rules.
INT local_GetData(void* handle, WORD dmaid, WORD kind, void* buffer, DWORD* size) {
  auto* h = static_cast<DdmLumoHandle*>(handle);
  if (!h || !h->block) return DDM_ERR_FAILED;
  const int handleSlot = local_HandleSlot(dmaid);
  if (handleSlot >= 0) {
    if (kind != DDM_ROW_VALUE) return local_HandleKindError(kind);
    if (!buffer) return DDM_ERR_FAILED;
    const DWORD value = h->values[handleSlot];
    memcpy(buffer, &value, sizeof value);
    return DDM_OK;
  }
  BYTE* slot = nullptr;
  DWORD slotSize = 0;
  const INT rc = local_FindSlot(h, dmaid, kind, &slot, &slotSize);
  return rc == DDM_OK ? ddm_Deliver(slot, slotSize, buffer, size) : rc;
}

// setData: a field's new bytes, the rest of its slot zero.
INT local_SetData(void* handle, WORD dmaid, WORD kind, const void* data, DWORD length) {
  auto* h = static_cast<DdmLumoHandle*>(handle);
  if (!h || !h->block) return DDM_ERR_FAILED;
  const int handleSlot = local_HandleSlot(dmaid);
  if (handleSlot >= 0) {
    if (kind != DDM_ROW_VALUE) return local_HandleKindError(kind);
    if (!data) return DDM_ERR_FAILED;
    DWORD value = 0;
    memcpy(&value, data, sizeof value);
    h->values[handleSlot] = static_cast<WORD>(value);
    return DDM_OK;
  }
  BYTE* slot = nullptr;
  DWORD slotSize = 0;
  const INT rc = local_FindSlot(h, dmaid, kind, &slot, &slotSize);
  if (rc != DDM_OK) return rc;
  if (!data) return DDM_ERR_FAILED;
  if (length > slotSize) return DDM_ERR_TOO_LONG;
  memset(slot, 0, slotSize);
  memcpy(slot, data, length);
  return DDM_OK;
}

}  // namespace

INT DdmLumo_GetValue(void* handle, WORD dmaid, DWORD* value) {
  DWORD size = sizeof(DWORD);
  DWORD got = 0;
  const INT rc = local_GetData(handle, dmaid, DDM_ROW_VALUE, value ? &got : nullptr, &size);
  if (rc == DDM_OK) *value = got;
  return rc;
}

INT DdmLumo_SetValue(void* handle, WORD dmaid, DWORD value) {
  return local_SetData(handle, dmaid, DDM_ROW_VALUE, &value, sizeof value);
}

INT DdmLumo_GetStringData(void* handle, WORD dmaid, CHAR* buffer, DWORD* size) {
  return local_GetData(handle, dmaid, DDM_ROW_STRING, buffer, size);
}

INT DdmLumo_SetStringData(void* handle, WORD dmaid, const CHAR* text, DWORD size) {
  return local_SetData(handle, dmaid, DDM_ROW_STRING, text, size);
}

INT DdmLumo_GetLogFontData(void* handle, WORD dmaid, LOGFONTA* buffer, DWORD* size) {
  return local_GetData(handle, dmaid, DDM_ROW_LOGFONT, buffer, size);
}

INT DdmLumo_SetLogFontData(void* handle, WORD dmaid, const LOGFONTA* font, DWORD size) {
  return local_SetData(handle, dmaid, DDM_ROW_LOGFONT, font, size);
}

// DdmLumo_ExtractData: the handle's image (size query as usual).
INT DdmLumo_ExtractData(void* handle, DWORD* size, void* buffer) {
  return handle ? ddm_Deliver(handle, sizeof(DdmLumoHandle), buffer, size) : DDM_ERR_FAILED;
}

// DdmLumo_ReplaceData: an image of this very session; only the four margin
// values may differ from the live handle (-9 otherwise, nothing changed).
INT DdmLumo_ReplaceData(void* handle, DWORD size, const void* image) {
  auto* h = static_cast<DdmLumoHandle*>(handle);
  if (!h) return DDM_ERR_FAILED;
  if (size != sizeof(DdmLumoHandle)) return DDM_ERR_SIZE;
  if (!image) return DDM_ERR_FAILED;
  DdmLumoHandle given;
  memcpy(&given, image, sizeof given);
  const bool same = given.tag == DDM_LUMO_TAG && given.tag == h->tag && given.reserved == h->reserved &&
                    memcmp(given.printerName, h->printerName, sizeof given.printerName) == 0 &&
                    given.libraryVersion == h->libraryVersion && given.dc == h->dc &&
                    given.devmodeSize == h->devmodeSize && given.block == h->block;
  if (!same) return DDM_ERR_MISMATCH;
  memcpy(h->values, given.values, sizeof h->values);
  return DDM_OK;
}

// DdmLumo_GetDDMSetting: the session's settings block. A buffer smaller
// than the block is -10, as the driver family's interface has it.
INT DdmLumo_GetDDMSetting(void* handle, DWORD* size, void* buffer) {
  auto* h = static_cast<DdmLumoHandle*>(handle);
  if (!h || !h->block || !size) return DDM_ERR_FAILED;
  const DWORD bytes = local_SettingsBlockBytes(h->block);
  if (!buffer) {
    if (*size != 0) return DDM_ERR_FAILED;
    *size = bytes;
    return DDM_ERR_MORE_DATA;
  }
  if (*size < bytes) return DDM_ERR_FAILED;
  memcpy(buffer, h->block, bytes);
  return DDM_OK;
}

// DdmLumo_SetDDMSetting: a block of the current block's size that passes
// the block check replaces it; -10 otherwise, the block staying as it was.
INT DdmLumo_SetDDMSetting(void* handle, DWORD size, const void* image) {
  auto* h = static_cast<DdmLumoHandle*>(handle);
  if (!h || !h->block || !image) return DDM_ERR_FAILED;
  if (size != local_SettingsBlockBytes(h->block)) return DDM_ERR_FAILED;
  if (!local_CheckSettingsBlock(static_cast<const BYTE*>(image), size)) return DDM_ERR_FAILED;
  memcpy(h->block, image, size);
  return DDM_OK;
}

// DdmLumo_GetSupportIDList: the DMAIDs of the block's rows in row order.
INT DdmLumo_GetSupportIDList(void* handle, DWORD kind, DWORD* size, WORD* count, WORD* buffer) {
  auto* h = static_cast<DdmLumoHandle*>(handle);
  if (!h || !h->block || !size || !count) return DDM_ERR_FAILED;
  if (kind != DDM_KIND_SETTINGS) return DDM_ERR_KIND;
  const DWORD rows = ddm_Load32(h->block) & 0xFFFF;
  if (!buffer || *size < rows * 2) {
    *size = rows * 2;
    return DDM_ERR_MORE_DATA;
  }
  for (DWORD i = 0; i < rows; ++i) {
    const WORD id = ddm_Load16(h->block + DDM_BLOCK_HEADER_BYTES + DDM_BLOCK_ROW_BYTES * i);
    memcpy(buffer + i, &id, sizeof id);
  }
  *count = static_cast<WORD>(rows);
  return DDM_OK;
}
