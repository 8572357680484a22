// Named items of a field-map session in memory: the lists by kind, their
// names, adding an item through the field map, the fax addresses.
#include <string>

#include "tq-internal.h"

namespace {

// A list grown by one zero-filled item (flag present); the old arrays stay
// as they are until the caller keeps or drops the new ones.
struct GrownList {
  BYTE* flags = nullptr;
  BYTE* items = nullptr;
};

bool local_Grow(const DdmTargetList& list, GrownList* grown) {
  const uint64_t count = uint64_t{list.count} + 1;
  grown->flags = static_cast<BYTE*>(ddm_Alloc(count));
  grown->items = static_cast<BYTE*>(ddm_Alloc(count * list.itemSize));
  if (!grown->flags || !grown->items) {
    ddm_Free(grown->flags);
    ddm_Free(grown->items);
    return false;
  }
  if (list.count) {
    memcpy(grown->flags, list.flags, list.count);
    memcpy(grown->items, list.items, static_cast<size_t>(uint64_t{list.count} * list.itemSize));
  }
  grown->flags[list.count] = DDM_ITEM_PRESENT;
  return true;
}

}  // namespace

// The name of one item through the field map: a size query, then the name.
INT local_ItemName(DdmAccessRecord* record, DWORD kind, const BYTE* item, std::string* name) {
  auto getName = ddm_Proc<PFN_DMA_GetNameFromInfo>(record->getNameFromInfo);
  DWORD length = 0;
  if (getName(item, kind, &length, nullptr) != DDM_ERR_MORE_DATA || length == 0 || length > 0xFFFF)
    return DDM_ERR_FAILED;
  std::string text(length, '\0');
  if (getName(item, kind, &length, text.data()) != DDM_OK) return DDM_ERR_FAILED;
  text.resize(strnlen(text.c_str(), text.size()));
  *name = std::move(text);
  return DDM_OK;
}


DdmTargetList* local_ListOfKind(DdmAccessRecord* record, DWORD kind) {
  switch (kind) {
    case DDM_KIND_STAMP: return &record->stamps;
    case DDM_KIND_FAX_SENDER: return &record->faxSenders;
    case DDM_KIND_PAPER_MARGIN: return &record->paperMargins;
    case DDM_KIND_FAX_ADDRESS: return &record->faxAddresses;
    case DDM_KIND_FAX_SENDER2: return &record->faxSenders2;
    default: return nullptr;
  }
}

void local_DeleteDdmdataList(DdmTargetList* list) {
  ddm_Free(list->flags);
  ddm_Free(list->items);
  *list = DdmTargetList{};
}

// local_GetSupportNameList: see the header. Null buffer or a buffer smaller
// than the list: *size = the bytes needed, -5.
INT local_GetSupportNameList(DdmAccessRecord* record, DWORD kind, DWORD* size, CHAR* buffer, DWORD* count) {
  if (!record->getNameFromInfo) return DDM_ERR_UNSUPPORTED;
  if (!size) return DDM_ERR_FAILED;
  DdmTargetList* list = local_ListOfKind(record, kind);
  if (!list) return DDM_ERR_KIND;
  std::string names;
  DWORD live = 0;
  if (list->count && (!list->flags || !list->items || list->itemSize == 0)) return DDM_ERR_FAILED;
  for (DWORD i = 0; i < list->count; ++i) {
    if (!local_ItemLive(*list, i)) continue;
    std::string name;
    const INT rc = local_ItemName(record, kind, list->items + static_cast<size_t>(i) * list->itemSize, &name);
    if (rc != DDM_OK) return rc;
    names += name;
    names.push_back('\0');
    ++live;
  }
  if (live == 0) names.push_back('\0');
  names.push_back('\0');
  if (count) *count = live;
  if (!buffer || *size < names.size()) {
    *size = static_cast<DWORD>(names.size());
    return DDM_ERR_MORE_DATA;
  }
  memcpy(buffer, names.data(), names.size());
  *size = static_cast<DWORD>(names.size());
  return DDM_OK;
}

// local_ApplyData: stores the session's current values as the named item;
// an item the field map does not know yet is added at the end of its list.
// For kind 5 a name whose low 16 bits are 0 always adds a fax address.
INT local_ApplyData(DdmAccessRecord* record, DWORD kind, const CHAR* name) {
  if (!record->applyData || !record->queryStructSize) return DDM_ERR_UNSUPPORTED;
  if (kind == DDM_KIND_FAX_ADDRESS && !record->setFaxAddressNum) return DDM_ERR_UNSUPPORTED;
  auto apply = ddm_Proc<PFN_DMA_ApplyData>(record->applyData);
  const bool appendFax = kind == DDM_KIND_FAX_ADDRESS && (reinterpret_cast<uintptr_t>(name) & 0xFFFF) == 0;
  if (!appendFax) {
    const INT rc = apply(record, kind, 0, name);
    if (rc != DMA_ERR_NO_ITEM && rc != DMA_ERR_NO_ITEM_NAME) return rc;
  }
  DdmTargetList* list = local_ListOfKind(record, kind);
  if (!list) return DDM_ERR_KIND;
  if (list->itemSize == 0) {
    list->itemSize = ddm_Proc<PFN_DMA_QueryStructSize>(record->queryStructSize)(kind);
    if (list->itemSize == 0) return DDM_ERR_FAILED;
  }
  GrownList grown;
  if (!local_Grow(*list, &grown)) return DDM_ERR_FAILED;
  const DdmTargetList old = *list;
  list->flags = grown.flags;
  list->items = grown.items;
  list->count = old.count + 1;
  const INT rc = apply(record, kind, 1, name);
  if (rc == DDM_OK) {
    ddm_Free(old.flags);
    ddm_Free(old.items);
    if (kind == DDM_KIND_FAX_ADDRESS) ddm_Proc<PFN_DMA_SetFaxAddressNum>(record->setFaxAddressNum)(record, 1, 1);
  } else {
    ddm_Free(grown.flags);
    ddm_Free(grown.items);
    list->flags = old.flags;
    list->items = old.items;
    list->count = old.count;
  }
  return rc;
}

// local_DeleteAllData: every fax address goes (kind 5 only).
INT local_DeleteAllData(DdmAccessRecord* record, DWORD kind) {
  if (kind != DDM_KIND_FAX_ADDRESS) return DDM_ERR_KIND;
  if (!record->setFaxAddressNum) return DDM_ERR_UNSUPPORTED;
  const DWORD itemSize = record->faxAddresses.itemSize;
  local_DeleteDdmdataList(&record->faxAddresses);
  record->faxAddresses.itemSize = itemSize;
  return ddm_Proc<PFN_DMA_SetFaxAddressNum>(record->setFaxAddressNum)(record, 0, 0) == DDM_OK ? DDM_OK
                                                                                               : DDM_ERR_FAILED;
}

// local_InitializeFaxInfo: the fax header and its addresses from fax data
// (the header, then count items). Fails, changing nothing, without the
// field map's size and count entries, for a size of 0, or when the header
// or the addresses it counts do not fit the data.
INT local_InitializeFaxInfo(DdmAccessRecord* record, const BYTE* fax, DWORD size) {
  if (!record->queryStructSize || !record->getFaxAddressNum || !fax) return 0;
  auto structSize = ddm_Proc<PFN_DMA_QueryStructSize>(record->queryStructSize);
  const DWORD headerSize = structSize(DDM_KIND_FAX_HEADER);
  const DWORD itemSize = structSize(DDM_KIND_FAX_ADDRESS);
  if (headerSize == 0 || itemSize == 0 || size < headerSize) return 0;
  BYTE* header = ddm_Duplicate(fax, headerSize);
  if (!header) return 0;
  WORD count = 0;
  if (ddm_Proc<PFN_DMA_GetFaxAddressNum>(record->getFaxAddressNum)(header, &count) != DDM_OK) count = 0;
  const uint64_t itemBytes = uint64_t{count} * itemSize;
  if (!ddm_Fits(size, headerSize, itemBytes)) {
    ddm_Free(header);
    return 0;
  }
  DdmTargetList list{count, itemSize, nullptr, nullptr};
  if (count) {
    list.flags = static_cast<BYTE*>(ddm_Alloc(count));
    list.items = ddm_Duplicate(fax + headerSize, static_cast<DWORD>(itemBytes));
    if (!list.flags || !list.items) {
      ddm_Free(header);
      local_DeleteDdmdataList(&list);
      return 0;
    }
    memset(list.flags, DDM_ITEM_PRESENT, count);
  }
  ddm_Free(record->faxHeader);
  local_DeleteDdmdataList(&record->faxAddresses);
  record->faxHeader = header;
  record->faxAddresses = list;
  return 1;
}

// local_ExtractFaxInfo: the fax header followed by the live addresses.
bool local_ExtractFaxInfo(DdmAccessRecord* record, BYTE** data, DWORD* size) {
  *data = nullptr;
  *size = 0;
  if (!record->faxHeader || !record->getFaxAddressNum || !record->queryStructSize) return true;
  WORD count = 0;
  if (ddm_Proc<PFN_DMA_GetFaxAddressNum>(record->getFaxAddressNum)(record->faxHeader, &count) != DDM_OK) return true;
  const DWORD headerSize = ddm_Proc<PFN_DMA_QueryStructSize>(record->queryStructSize)(DDM_KIND_FAX_HEADER);
  if (headerSize == 0 || headerSize > ddm_BufferBytes(record->faxHeader)) return true;
  const DdmTargetList& list = record->faxAddresses;
  DWORD live = 0;
  for (DWORD i = 0; list.flags && i < list.count; ++i) live += local_ItemLive(list, i) ? 1 : 0;
  const uint64_t total = headerSize + uint64_t{live} * list.itemSize;
  BYTE* out = static_cast<BYTE*>(ddm_Alloc(total));
  if (!out) return false;
  memcpy(out, record->faxHeader, headerSize);
  BYTE* at = out + headerSize;
  for (DWORD i = 0; list.flags && i < list.count; ++i) {
    if (!local_ItemLive(list, i)) continue;
    memcpy(at, list.items + static_cast<size_t>(i) * list.itemSize, list.itemSize);
    at += list.itemSize;
  }
  *data = out;
  *size = static_cast<DWORD>(total);
  return true;
}
