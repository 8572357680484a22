// Fuzz target of the resource-container reader: the input is checked by the
// reader itself (built into this program from the platform's source, so it
// is covered), every entry it accepts is looked up again and its payload
// walked (dialog templates decoded and encoded again); then the same bytes
// are written as a data module and loaded through the loader, whose answer
// must agree with the reader's, and every resource is walked through the
// public functions.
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

// Every payload lies inside the bytes; a dialog that decodes encodes to its bytes.
void local_WalkImage(const RsbImage& image) {
  for (const RsbEntry& e : image.entries) {
    if (rsb_Find(image, e.kind, e.id) != &e) abort();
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

// The public functions answer each entry as the reader holds it.
void local_WalkModule(HMODULE module, const RsbImage& image) {
  for (const RsbEntry& e : image.entries) {
    const WORD type = kTypeOfKind[e.kind];
    // Number 0 can be asked for by its text only: MAKEINTRESOURCE(0) is null.
    const std::string digits = std::to_string(e.id);
    std::u16string name = u"#";
    name.append(digits.begin(), digits.end());
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(type));
    if (found == nullptr) abort();
    if (e.id != 0 && FindResourceW(module, MAKEINTRESOURCEW(e.id), MAKEINTRESOURCEW(type)) != found) abort();
    if (SizeofResource(module, found) != e.size) abort();
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) abort();
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(loaded));
    if (e.size && (bytes == nullptr || std::memcmp(bytes, rsb_Payload(image, e).data(), e.size) != 0)) abort();
    if (FindResourceExW(module, MAKEINTRESOURCEW(type), name.c_str(), 0) != found) abort();
    if (e.kind == RSB_KIND_STRING) {
      WCHAR buffer[16];
      const int n = LoadStringW(module, e.id, buffer, 16);
      const int units = static_cast<int>(e.size / 2);
      if (n > 15 || n > units) abort();
      LPWSTR direct = nullptr;
      if (LoadStringW(module, e.id, reinterpret_cast<LPWSTR>(&direct), 0) != units) abort();
      char ansi[8];
      LoadStringA(module, e.id, ansi, 8);
    }
    ULONG size = 0;
    EngFindResource(module, e.id, type, &size);
  }
  // Names the container does not hold, and a foreign handle.
  FindResourceW(module, MAKEINTRESOURCEW(0xFFFF), RT_RCDATA);
  FindResourceW(module, u"#65535", RT_STRING);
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
