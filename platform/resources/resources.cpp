// Resource functions over a module's parsed container.
#include "platform/resources.h"

#include "../loader/loader-private.h"

#include <algorithm>
#include <cstring>

namespace {

// The container kind of a resource type; 0 for a type it does not hold.
uint16_t local_KindOf(LPCWSTR type) {
  if (!IS_INTRESOURCE(type)) return 0;
  switch (LOWORD(type)) {
    case 6: return RSB_KIND_STRING;
    case 2: return RSB_KIND_BITMAP;
    case 3: return RSB_KIND_ICON;
    case 5: return RSB_KIND_DIALOG;
    case 10: return RSB_KIND_DATA;
    default: return 0;
  }
}

// A resource number from MAKEINTRESOURCE(id) or "#id"; false otherwise.
bool local_NumberOf(LPCWSTR name, uint16_t* id) {
  if (name == nullptr) return false;
  if (IS_INTRESOURCE(name)) {
    *id = LOWORD(name);
    return true;
  }
  if (name[0] != u'#' || name[1] == 0) return false;
  uint32_t value = 0;
  for (const WCHAR* p = name + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    value = value * 10 + static_cast<uint32_t>(*p - u'0');
    if (value > 0xFFFF) return false;
  }
  *id = static_cast<uint16_t>(value);
  return true;
}

// The string id of module, as code units in the container.
bool local_String(HINSTANCE module, UINT id, std::span<const std::byte>* units) {
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  if (image == nullptr || id > 0xFFFF) {
    SetLastError(image == nullptr ? error : ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const RsbEntry* entry = rsb_Find(*image, RSB_KIND_STRING, static_cast<uint16_t>(id));
  if (entry == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  *units = rsb_Payload(*image, *entry);
  return true;
}

// The entry an HRSRC names, checked to belong to module's directory.
const RsbEntry* local_Entry(HMODULE module, HRSRC resource, const RsbImage** imageOut) {
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  if (image == nullptr || resource == nullptr || image->entries.empty()) return nullptr;
  const RsbEntry* first = image->entries.data();
  const RsbEntry* last = first + image->entries.size();
  const RsbEntry* entry = static_cast<const RsbEntry*>(resource);
  if (std::less<const RsbEntry*>()(entry, first) || !std::less<const RsbEntry*>()(entry, last))
    return nullptr;
  // Only the start of a directory element is a handle.
  if ((reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(first)) % sizeof(RsbEntry) != 0)
    return nullptr;
  *imageOut = image;
  return entry;
}

}  // namespace

PLATAPI int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int cch) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cch > 0) buffer[0] = 0;
  std::span<const std::byte> units;
  if (!local_String(module, id, &units)) return 0;
  const int length = static_cast<int>(units.size() / 2);
  if (cch == 0) {
    // The caller asked for the string in place.
    const WCHAR* inPlace = reinterpret_cast<const WCHAR*>(units.data());
    std::memcpy(buffer, &inPlace, sizeof(inPlace));
    return length;
  }
  if (cch < 0) return 0;
  const int count = std::min(length, cch - 1);
  for (int i = 0; i < count; ++i) {
    uint16_t unit = 0;
    rsb_ReadU16(units, static_cast<size_t>(i) * 2, &unit);
    buffer[i] = static_cast<WCHAR>(unit);
  }
  buffer[count] = 0;
  return count;
}

PLATAPI int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int cch) {
  if (buffer == nullptr || cch <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  std::span<const std::byte> units;
  if (!local_String(module, id, &units)) return 0;
  const int count = std::min(static_cast<int>(units.size() / 2), cch - 1);
  for (int i = 0; i < count; ++i) {
    uint16_t unit = 0;
    rsb_ReadU16(units, static_cast<size_t>(i) * 2, &unit);
    buffer[i] = unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  buffer[count] = 0;
  return count;
}

PLATAPI HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) {
  const uint16_t kind = local_KindOf(type);
  if (kind == 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  uint16_t id = 0;
  if (!local_NumberOf(name, &id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  if (image == nullptr) {
    SetLastError(error);
    return nullptr;
  }
  const RsbEntry* entry = rsb_Find(*image, kind, id);
  if (entry == nullptr) {
    bool anyOfKind = std::any_of(image->entries.begin(), image->entries.end(),
                                 [kind](const RsbEntry& e) { return e.kind == kind; });
    SetLastError(anyOfKind ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return const_cast<RsbEntry*>(entry);
}

PLATAPI HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return FindResourceExW(module, type, name, 0);
}

PLATAPI HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const RsbImage* image = nullptr;
  const RsbEntry* entry = local_Entry(module, resource, &image);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<std::byte*>(image->bytes.data() + entry->offset);
}

PLATAPI LPVOID LockResource(HGLOBAL data) { return data; }

PLATAPI DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const RsbImage* image = nullptr;
  const RsbEntry* entry = local_Entry(module, resource, &image);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return entry->size;
}

PLATAPI BOOL FreeResource(HGLOBAL) { return FALSE; }
