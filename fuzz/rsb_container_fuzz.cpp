// Fuzz target of the resource-container reader (versions 1 and 2): the
// input is checked by the reader itself (built into this program from the
// platform's source, so it is covered), every entry it accepts is looked up
// again by its language and its payload walked (dialog templates decoded
// and encoded again); then the same bytes are written as a data module and
// loaded through the loader, whose answer must agree with the reader's, and
// every resource is walked through the public functions: by its language,
// without one, and strings by their blocks of 16.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "rsb-format.h"

namespace {

constexpr const WCHAR* kModulePath = u"c:\\fuzz\\fuzz.rsb";

// Resource types of the container's kinds, by kind.
constexpr WORD kTypeOfKind[] = {0, 6, 2, 3, 5, 10};

void local_Write(const uint8_t* data, size_t size) {
  HANDLE h = CreateFileW(kModulePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) abort();
  DWORD written = 0;
  if (size) WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(h);
}

// Every payload lies inside the bytes; each entry is found by its
// language, and the lookup without one gives the lowest language of its
// (kind, id); a dialog that decodes encodes to its bytes.
void local_WalkImage(const RsbImage& image) {
  for (const RsbEntry& e : image.entries) {
    if (rsb_FindLanguage(image, e.kind, e.id, e.language) != &e) abort();
    const RsbEntry* lowest = rsb_Find(image, e.kind, e.id);
    if (lowest == nullptr || lowest->language > e.language) abort();
    if (image.version == kRsbVersion1 && e.language != 0) abort();
    const std::span<const std::byte> payload = rsb_Payload(image, e);
    if (payload.size() != e.size) abort();
    if (!payload.empty()) {
      volatile std::byte first = payload.front();
      volatile std::byte last = payload.back();
      (void)first;
      (void)last;
    }
    if (e.kind == RSB_KIND_DIALOG) {
      RsbDialog dialog;
      if (rsb_DecodeDialog(payload, &dialog)) {
        const std::vector<std::byte> again = rsb_EncodeDialog(dialog);
        if (again.size() != payload.size() || !std::equal(again.begin(), again.end(), payload.begin())) abort();
      }
    }
  }
}

// "#n", the name of resource number n as text.
std::u16string local_Name(uint16_t id) {
  const std::string digits = std::to_string(id);
  std::u16string name = u"#";
  name.append(digits.begin(), digits.end());
  return name;
}

// Whether (kind, id) has an entry of size bytes (units: of units UTF-16
// code units) in some language.
bool local_SomeLanguageHasSize(const RsbImage& image, uint16_t kind, uint16_t id, size_t size) {
  for (const RsbEntry& e : image.entries)
    if (e.kind == kind && e.id == id && e.size == size) return true;
  return false;
}
bool local_SomeLanguageHasUnits(const RsbImage& image, uint16_t id, size_t units) {
  for (const RsbEntry& e : image.entries)
    if (e.kind == RSB_KIND_STRING && e.id == id && e.size / 2 == units) return true;
  return false;
}

// A string block as the public functions give it: 16 counted strings that
// fill it exactly; string at (the id's place in the block) checked against
// its entry when the block's language is known.
void local_WalkBlock(HMODULE module, HRSRC found, const RsbImage& image, const RsbEntry* exact) {
  const DWORD size = SizeofResource(module, found);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (bytes == nullptr) abort();
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    if (at + 2 > size) abort();
    const size_t count = bytes[at] | (bytes[at + 1] << 8);
    at += 2;
    if (at + 2 * count > size) abort();
    if (exact != nullptr && i == exact->id % 16) {
      const std::span<const std::byte> units = rsb_Payload(image, *exact);
      if (count != std::min<size_t>(units.size() / 2, 0xFFFF) || std::memcmp(bytes + at, units.data(), 2 * count) != 0)
        abort();
    }
    at += 2 * count;
  }
  if (at != size) abort();
}

// The public functions answer each entry as the reader holds it.
void local_WalkModule(HMODULE module, const RsbImage& image) {
  for (const RsbEntry& e : image.entries) {
    const WORD type = kTypeOfKind[e.kind];
    if (e.kind == RSB_KIND_STRING) {
      // Strings are found by their block: id / 16 + 1.
      const uint16_t block = static_cast<uint16_t>(e.id / 16 + 1);
      const std::u16string blockName = local_Name(block);
      HRSRC exact = FindResourceExW(module, RT_STRING, blockName.c_str(), e.language);
      if (exact == nullptr) abort();
      local_WalkBlock(module, exact, image, e.language != 0 ? &e : nullptr);
      HRSRC any = FindResourceW(module, MAKEINTRESOURCEW(block), RT_STRING);
      if (any == nullptr || FindResourceExW(module, RT_STRING, blockName.c_str(), 0) != any) abort();
      local_WalkBlock(module, any, image, nullptr);
      // LoadStringW takes the lookup without a language: some language's string.
      WCHAR buffer[16];
      const int n = LoadStringW(module, e.id, buffer, 16);
      if (n > 15) abort();
      LPWSTR direct = nullptr;
      const int units = LoadStringW(module, e.id, reinterpret_cast<LPWSTR>(&direct), 0);
      if (units < 0 || !local_SomeLanguageHasUnits(image, e.id, static_cast<size_t>(units))) abort();
      if (n > units) abort();
      char ansi[8];
      LoadStringA(module, e.id, ansi, 8);
      ULONG size = 0;
      EngFindResource(module, e.id, type, &size);
      continue;
    }
    // Number 0 can be asked for by its text only: MAKEINTRESOURCE(0) is null.
    const std::u16string name = local_Name(e.id);
    if (e.language != 0) {
      HRSRC exact = FindResourceExW(module, MAKEINTRESOURCEW(type), name.c_str(), e.language);
      if (exact == nullptr || SizeofResource(module, exact) != e.size) abort();
      HGLOBAL loaded = LoadResource(module, exact);
      if (loaded == nullptr) abort();
      const BYTE* bytes = static_cast<const BYTE*>(LockResource(loaded));
      if (e.size && (bytes == nullptr || std::memcmp(bytes, rsb_Payload(image, e).data(), e.size) != 0)) abort();
    }
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(type));
    if (found == nullptr) abort();
    if (e.id != 0 && FindResourceW(module, MAKEINTRESOURCEW(e.id), MAKEINTRESOURCEW(type)) != found) abort();
    if (FindResourceExW(module, MAKEINTRESOURCEW(type), name.c_str(), 0) != found) abort();
    if (!local_SomeLanguageHasSize(image, e.kind, e.id, SizeofResource(module, found))) abort();
    if (LockResource(LoadResource(module, found)) == nullptr) abort();
    ULONG size = 0;
    EngFindResource(module, e.id, type, &size);
  }
  // Names the container does not hold, and a foreign handle.
  FindResourceW(module, MAKEINTRESOURCEW(0xFFFF), RT_RCDATA);
  FindResourceW(module, u"#4097", RT_STRING);
  FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), 0x7FFF);
  WCHAR buffer[4];
  LoadStringW(module, 0xFFFF, buffer, 4);
  SizeofResource(module, reinterpret_cast<HRSRC>(static_cast<uintptr_t>(0x10)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/rsb-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  CreateDirectoryW(u"c:\\fuzz", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  RsbImage image;
  const bool sound = rsb_Parse(bytes, &image);
  if (!sound && !image.entries.empty()) abort();
  if (sound) local_WalkImage(image);

  // The loader takes a file as a container by its magic, and anything else
  // as a shared library for the host's linker: only containers go there.
  if (size < 4 || std::memcmp(data, "PRSB", 4) != 0) return 0;
  local_Write(data, size);
  HMODULE module = LoadLibraryExW(kModulePath, nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
  if ((module != nullptr) != sound) abort();
  if (module == nullptr) return 0;
  local_WalkModule(module, image);
  if (!FreeLibrary(module)) abort();
  return 0;
}
