// Resource functions over a module's parsed container: lookups by language
// (with the lookup without a language), string blocks, strings.
#include "platform/resources.h"

#include "../loader/loader-private.h"
#include "resources-private.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstring>

namespace {

// The container kind of a resource type; 0 for a type it does not hold.
uint16_t local_KindOf(LPCWSTR type) {
  // A type given as a string is refused before LOWORD, which would otherwise cut a pointer down to
  // an unrelated number.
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
  // Null also passes IS_INTRESOURCE and would come out as number 0, so it has to be refused first.
  if (name == nullptr) return false;
  if (IS_INTRESOURCE(name)) {
    *id = LOWORD(name);
    return true;
  }
  // A name that is neither a number nor "#" with at least one character after it is refused; there
  // is no lookup by textual name.
  if (name[0] != u'#' || name[1] == 0) return false;
  uint32_t value = 0;
  for (const WCHAR* p = name + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    value = value * 10 + static_cast<uint32_t>(*p - u'0');
    // Checking after each digit keeps value at 65535 or less before the next multiplication, so
    // the 32-bit sum cannot wrap however long the text is. "#65535" passes, "#65536" fails at its
    // last digit.
    if (value > 0xFFFF) return false;
  }
  *id = static_cast<uint16_t>(value);
  return true;
}

// The languages the lookup without a language tries, in order (the lowest
// language present comes after them).
std::vector<uint16_t> local_FallbackOrder() {
  const LANGID user = GetUserDefaultUILanguage();
  // The mask keeps the primary language and drops the sublanguage: 0x0407 gives 0x07. After these
  // come neutral (0) and US English (1033).
  return {static_cast<uint16_t>(user), static_cast<uint16_t>(user & 0x3FF), 0, 1033};
}

// The language chosen for a resource whose languages are given: the exact
// one asked for, or (language 0) the fallback order. False when none fits.
bool local_ChooseLanguage(const std::vector<uint16_t>& present, uint16_t language, uint16_t* chosen) {
  if (present.empty()) return false;
  if (language != 0) {
    // An explicit language gets no fallback: when it is absent the lookup fails, even if other
    // languages are present.
    if (std::find(present.begin(), present.end(), language) == present.end()) return false;
    *chosen = language;
    return true;
  }
  for (uint16_t candidate : local_FallbackOrder()) {
    if (std::find(present.begin(), present.end(), candidate) != present.end()) {
      *chosen = candidate;
      return true;
    }
  }
  *chosen = *std::min_element(present.begin(), present.end());
  return true;
}

// The entry of (kind, id) in language (0: the lookup without a language).
const RsbEntry* local_Lookup(const RsbImage& image, uint16_t kind, uint16_t id, uint16_t language) {
  const RsbEntry* first = rsb_Find(image, kind, id);
  if (first == nullptr) return nullptr;
  std::vector<uint16_t> present;
  // The directory is sorted by kind, id, then language, so the languages of one resource are
  // neighbours, and the walk can stop at the first entry that differs.
  for (const RsbEntry* e = first; e != image.entries.data() + image.entries.size() && e->kind == kind && e->id == id; ++e)
    present.push_back(e->language);
  uint16_t chosen = 0;
  if (!local_ChooseLanguage(present, language, &chosen)) return nullptr;
  return rsb_FindLanguage(image, kind, id, chosen);
}

// The string block of (block, language), built from the strings and kept
// with the image; null when the block holds no string in that language
// (language 0: the lookup without a language over the block's languages).
const RsbStringBlock* local_Block(const RsbImage& image, uint16_t block, uint16_t language) {
  // Block numbers start at 1 and cover 16 string ids: block 7 holds ids 96 to 111. Block 4096 ends
  // at id 65535, the last a 16-bit id can reach, so the cast in the loop below loses nothing.
  if (block == 0 || block > 4096) return nullptr;
  const uint32_t firstId = (uint32_t{block} - 1) * 16;
  std::vector<uint16_t> present;
  for (const RsbEntry& e : image.entries) {
    if (e.kind == RSB_KIND_STRING && e.id >= firstId && e.id < firstId + 16 &&
        std::find(present.begin(), present.end(), e.language) == present.end())
      present.push_back(e.language);
  }
  uint16_t chosen = 0;
  // The language is chosen once for the whole block. A string that exists only in another language
  // is therefore empty in this block, although local_String, which chooses for each string, can
  // still find it.
  if (!local_ChooseLanguage(present, language, &chosen)) return nullptr;
  // The lock spans both the search and the append, so threads asking for the same block at once
  // share one copy and get the same handle.
  std::lock_guard<std::mutex> guard(image.blocks->lock);
  for (const RsbStringBlock& kept : image.blocks->blocks) {
    if (kept.block == block && kept.language == chosen) return &kept;
  }
  RsbStringBlock made;
  made.block = block;
  made.language = chosen;
  for (uint32_t i = 0; i < 16; ++i) {
    const RsbEntry* e = rsb_FindLanguage(image, RSB_KIND_STRING, static_cast<uint16_t>(firstId + i), chosen);
    const std::span<const std::byte> units = e != nullptr ? rsb_Payload(image, *e) : std::span<const std::byte>();
    const size_t count = std::min<size_t>(units.size() / 2, 0xFFFF);
    // A missing string still writes its length of 0, because a reader finds string n by stepping
    // over the n before it. A block holding just "Hi" takes 16 length words and 2 units, 36 bytes.
    rsb_PutU16(made.bytes, static_cast<uint16_t>(count));
    made.bytes.insert(made.bytes.end(), units.begin(), units.begin() + static_cast<ptrdiff_t>(count * 2));
  }
  made.entry.kind = RSB_KIND_STRING;
  // Here id is the block number, not a string id. The text lives in made.bytes and not in the
  // image, so rsb_Payload must not be used on this entry.
  made.entry.id = block;
  made.entry.language = chosen;
  made.entry.size = static_cast<uint32_t>(made.bytes.size());
  image.blocks->blocks.push_back(std::move(made));
  // The address of the block's entry becomes the caller's HRSRC and is used after the lock is
  // released, so kept blocks must neither move nor be removed while the image is in use.
  return &image.blocks->blocks.back();
}

// The string id of module (the lookup without a language), as code units.
bool local_String(HINSTANCE module, UINT id, std::span<const std::byte>* units) {
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  // The range test comes before the cast to 16 bits; otherwise id 65636 would quietly return
  // string 100.
  if (image == nullptr || id > 0xFFFF) {
    SetLastError(image == nullptr ? error : ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const RsbEntry* entry = local_Lookup(*image, RSB_KIND_STRING, static_cast<uint16_t>(id), 0);
  if (entry == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  *units = rsb_Payload(*image, *entry);
  return true;
}

// What an HRSRC names: an entry of module's directory or a kept string block.
struct Found {
  const RsbImage* image = nullptr;
  const RsbEntry* entry = nullptr;
  const RsbStringBlock* block = nullptr;
};

// Turns a handle back into its element by comparing addresses, without reading through the handle,
// so a foreign pointer just gives false. On success exactly one of entry and block is set. The
// last error is left to the callers.
bool local_Resolve(HMODULE module, HRSRC resource, Found* out) {
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  if (image == nullptr || resource == nullptr) return false;
  out->image = image;
  if (!image->entries.empty()) {
    const RsbEntry* first = image->entries.data();
    const RsbEntry* last = first + image->entries.size();
    const RsbEntry* entry = static_cast<const RsbEntry*>(resource);
    // std::less gives a defined order even for pointers that do not belong to the array, which the
    // plain operators do not promise.
    if (!std::less<const RsbEntry*>()(entry, first) && std::less<const RsbEntry*>()(entry, last)) {
      // Only the start of a directory element is a handle.
      if ((reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(first)) % sizeof(RsbEntry) != 0)
        return false;
      out->entry = entry;
      return true;
    }
  }
  std::lock_guard<std::mutex> guard(image->blocks->lock);
  for (const RsbStringBlock& block : image->blocks->blocks) {
    if (static_cast<const void*>(&block.entry) == resource) {
      out->block = &block;
      return true;
    }
  }
  return false;
}

}  // namespace

PLATAPI int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int cch) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // An empty string is stored up front, so a failed lookup leaves the buffer terminated.
  if (cch > 0) buffer[0] = 0;
  std::span<const std::byte> units;
  if (!local_String(module, id, &units)) return 0;
  const int length = static_cast<int>(units.size() / 2);
  if (cch == 0) {
    // The caller asked for the string in place.
    const WCHAR* inPlace = reinterpret_cast<const WCHAR*>(units.data());
    // With cch 0 the buffer is the caller's pointer variable. It receives the address of the text
    // inside the image, which has no terminator of its own; the returned length marks its end.
    std::memcpy(buffer, &inPlace, sizeof(inPlace));
    return length;
  }
  if (cch < 0) return 0;
  // One place is kept for the terminator: a 10-unit string with cch 5 copies 4 units and returns
  // 4.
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
    // Conversion goes unit by unit, with no code page: anything outside ASCII turns into '?', and
    // a surrogate pair into two.
    buffer[i] = unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  buffer[count] = 0;
  return count;
}

PLATAPI HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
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
  // Used only on failure, to tell a module without any resource of this kind from one that merely
  // lacks this name or language.
  const bool anyOfKind = std::any_of(image->entries.begin(), image->entries.end(),
                                     [kind](const RsbEntry& e) { return e.kind == kind; });
  if (kind == RSB_KIND_STRING) {
    // For strings the name is a block number, not the id that LoadString takes.
    const RsbStringBlock* block = local_Block(*image, id, language);
    if (block == nullptr) {
      SetLastError(anyOfKind ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
      return nullptr;
    }
    return const_cast<RsbEntry*>(&block->entry);
  }
  const RsbEntry* entry = local_Lookup(*image, kind, id, language);
  if (entry == nullptr) {
    SetLastError(anyOfKind ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return const_cast<RsbEntry*>(entry);
}

PLATAPI HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // The two functions take type and name in opposite order, hence the swap. Language 0 asks for
  // the fallback order.
  return FindResourceExW(module, type, name, 0);
}

PLATAPI HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  Found found;
  if (!local_Resolve(module, resource, &found)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (found.block != nullptr) return const_cast<std::byte*>(found.block->bytes.data());
  // The result points straight into the container's bytes. Nothing is allocated, so it is usable
  // only as long as the image's bytes are.
  return const_cast<std::byte*>(found.image->bytes.data() + found.entry->offset);
}

// LoadResource already returns the address of the data, so there is nothing to convert.
PLATAPI LPVOID LockResource(HGLOBAL data) { return data; }

PLATAPI DWORD SizeofResource(HMODULE module, HRSRC resource) {
  Found found;
  if (!local_Resolve(module, resource, &found)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return found.block != nullptr ? static_cast<DWORD>(found.block->bytes.size()) : found.entry->size;
}

// Nothing was allocated by LoadResource, so nothing is released; FALSE is the documented success
// value.
PLATAPI BOOL FreeResource(HGLOBAL) { return FALSE; }

bool res_IdentifyDialog(HMODULE module, const void* bytes, uint16_t* id, uint16_t* language) {
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  if (image == nullptr || bytes == nullptr) return false;
  for (const RsbEntry& entry : image->entries) {
    // Compares the address, not the contents, so a copied template is not recognised here;
    // res_DialogLanguage handles copies.
    if (entry.kind == RSB_KIND_DIALOG && image->bytes.data() + entry.offset == bytes) {
      *id = entry.id;
      *language = entry.language;
      return true;
    }
  }
  return false;
}

bool res_DialogLanguage(HMODULE module, const void* bytes, size_t size, uint16_t* language) {
  DWORD error = 0;
  const RsbImage* image = ldr_ModuleResources(module, &error);
  if (image == nullptr || bytes == nullptr || size == 0) return false;
  bool found = false;
  for (const RsbEntry& entry : image->entries) {
    if (entry.kind != RSB_KIND_DIALOG || entry.size != size ||
        std::memcmp(image->bytes.data() + entry.offset, bytes, size) != 0)
      continue;
    // Identical templates under several ids are fine while their languages agree. On a conflict
    // *language already holds the first match, so callers must ignore it when the result is false.
    if (found && *language != entry.language) return false;
    *language = entry.language;
    found = true;
  }
  return found;
}
