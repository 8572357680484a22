// Named items in their stores: one registry value per item under a
// per-user (or the fax senders' own) key, or all items packed back to back
// in the printer's data.
#include <cstdio>
#include <vector>

#include "tq-internal.h"

namespace {

constexpr DWORD kValueNameChars = 256;  // names up to 255 characters

bool local_ItemKind(DWORD kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 7; }
bool local_NamedByFieldMap(DWORD kind) { return kind == 2 || kind == 4; }

DWORD local_StructSize(DdmAccessRecord* record, DWORD kind) {
  return record->queryStructSize ? ddm_Proc<PFN_DMA_QueryStructSize>(record->queryStructSize)(kind) : 0;
}

// The list becomes count items of itemSize bytes (all present) taken from
// items, which it now owns.
void local_SetList(DdmTargetList* list, DWORD count, DWORD itemSize, BYTE* items, BYTE* flags) {
  local_DeleteDdmdataList(list);
  list->count = count;
  list->itemSize = itemSize;
  list->items = items;
  list->flags = flags;
  if (flags) memset(flags, DDM_ITEM_PRESENT, count);
}

// The value names of the values of one size, in enumeration order.
bool local_ValuesOfSize(HKEY key, DWORD size, std::vector<std::string>* names) {
  DWORD count = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return false;
  for (DWORD i = 0; i < count; ++i) {
    CHAR name[kValueNameChars] = {};
    DWORD chars = kValueNameChars, type = 0, bytes = 0;
    if (RegEnumValueA(key, i, name, &chars, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) continue;
    if (bytes == size) names->push_back(name);
  }
  return true;
}

}  // namespace

// local_InitializeTargetInfoFromHKCU: the items of a kind from the values
// of a key whose data size is the item size; a key that cannot be opened is
// an empty list.
int local_InitializeTargetInfoFromHKCU(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* subkey,
                                       DdmTargetList* list) {
  if (!local_ItemKind(kind) || !record->queryStructSize) return 0;
  const DWORD itemSize = local_StructSize(record, kind);
  if (itemSize == 0) return 0;
  HKEY key = local_OpenCurrentUserData(printer, subkey, false);
  if (!key) {
    local_SetList(list, 0, itemSize, nullptr, nullptr);
    return 1;
  }
  std::vector<std::string> names;
  int result = 0;
  if (local_ValuesOfSize(key, itemSize, &names)) {
    BYTE* items = names.empty() ? nullptr : static_cast<BYTE*>(ddm_Alloc(uint64_t{itemSize} * names.size()));
    BYTE* flags = names.empty() ? nullptr : static_cast<BYTE*>(ddm_Alloc(names.size()));
    if (names.empty() || (items && flags)) {
      DWORD loaded = 0;
      for (const std::string& name : names) {
        DWORD type = 0, bytes = itemSize;
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, items + static_cast<size_t>(loaded) * itemSize,
                             &bytes) == ERROR_SUCCESS &&
            bytes == itemSize)
          ++loaded;
      }
      local_SetList(list, loaded, itemSize, items, flags);
      result = 1;
    } else {
      ddm_Free(items);
      ddm_Free(flags);
    }
  }
  local_CloseCurrentUserData(&key);
  return result;
}

// local_InitializeTargetInfoFromHKLM: the items of a kind packed in one
// block of printer data; its size must be a multiple of the item size.
int local_InitializeTargetInfoFromHKLM(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* valueName,
                                       const CHAR* sizeName, DdmTargetList* list) {
  const DWORD itemSize = local_StructSize(record, kind);
  if (itemSize == 0) return 0;
  BYTE* block = nullptr;
  DWORD size = 0;
  if (!local_GetRegData(printer, false, record->driverVersion, valueName, sizeName, &block, &size)) {
    local_SetList(list, 0, itemSize, nullptr, nullptr);
    return 1;
  }
  if (size % itemSize != 0) {
    ddm_Free(block);
    return 0;
  }
  const DWORD count = size / itemSize;
  BYTE* flags = static_cast<BYTE*>(ddm_Alloc(count));
  if (!flags) {
    ddm_Free(block);
    return 0;
  }
  local_SetList(list, count, itemSize, block, flags);
  return 1;
}

// local_DeleteDataTargetInfoForHKCU: removes from the key what the next
// save replaces: the values of the items marked deleted (kinds 2 and 4),
// or every value (kinds 3 and 7, rewritten in full).
int local_DeleteDataTargetInfoForHKCU(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* subkey,
                                      DdmTargetList* list) {
  if (!record->getNameFromInfo) return 0;
  if (list->count == 0) return 1;
  HKEY key = local_OpenCurrentUserData(printer, subkey, true);
  if (!key) return 0;
  int result = 1;
  if (local_NamedByFieldMap(kind)) {
    for (DWORD i = 0; i < list->count && result; ++i) {
      if (list->flags[i] != DDM_ITEM_DELETED) continue;
      std::string name;
      if (local_ItemName(record, kind, list->items + static_cast<size_t>(i) * list->itemSize, &name) != DDM_OK) {
        result = 0;
        break;
      }
      const LSTATUS status = RegDeleteValueA(key, name.c_str());
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) result = 0;
    }
  } else {
    DWORD count = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
      result = 0;
    for (DWORD i = count; result && i > 0; --i) {
      CHAR name[kValueNameChars] = {};
      DWORD chars = kValueNameChars;
      if (RegEnumValueA(key, i - 1, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
          RegDeleteValueA(key, name) != ERROR_SUCCESS)
        result = 0;
    }
  }
  local_CloseCurrentUserData(&key);
  return result;
}

// local_SaveDataTargetInfoForHKCU: every live item as a REG_BINARY value,
// named by the field map (kinds 2 and 4) or "QRN_FAX_SENDER1", "2", ...
int local_SaveDataTargetInfoForHKCU(DdmAccessRecord* record, HANDLE printer, DWORD kind, const CHAR* subkey,
                                    DdmTargetList* list) {
  if (!local_ItemKind(kind) || !record->getNameFromInfo) return 0;
  if (list->count == 0) return 1;
  HKEY key = local_OpenCurrentUserData(printer, subkey, true);
  if (!key) return 0;
  int result = 1;
  DWORD number = 0;
  for (DWORD i = 0; i < list->count && result; ++i) {
    if (!local_ItemLive(*list, i)) continue;
    const BYTE* item = list->items + static_cast<size_t>(i) * list->itemSize;
    std::string name;
    if (local_NamedByFieldMap(kind)) {
      if (local_ItemName(record, kind, item, &name) != DDM_OK) result = 0;
    } else {
      char numbered[32];
      snprintf(numbered, sizeof numbered, "%s%lu", "QRN_FAX_SENDER", static_cast<unsigned long>(++number));
      name = numbered;
    }
    if (result && RegSetValueExA(key, name.c_str(), 0, REG_BINARY, item, list->itemSize) != ERROR_SUCCESS) result = 0;
  }
  local_CloseCurrentUserData(&key);
  return result;
}

// local_SaveDataTargetInfoForHKLM: the live items packed into one block of
// printer data.
int local_SaveDataTargetInfoForHKLM(DdmAccessRecord* record, HANDLE printer, DdmTargetList* list,
                                    const CHAR* valueName, const CHAR* sizeName) {
  if (list->count == 0) return 1;
  std::vector<BYTE> packed;
  for (DWORD i = 0; i < list->count; ++i) {
    if (!local_ItemLive(*list, i)) continue;
    const BYTE* item = list->items + static_cast<size_t>(i) * list->itemSize;
    packed.insert(packed.end(), item, item + list->itemSize);
  }
  return local_SetRegData(printer, false, record->driverVersion, packed.data(), static_cast<DWORD>(packed.size()),
                          valueName, sizeName)
             ? 1
             : 0;
}
