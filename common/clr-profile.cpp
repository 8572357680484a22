// The ICC profile check: the 128-byte header and the tag count of a file
// tell whether it is an RGB display or scanner profile. Profile names may
// come from a job's devmode, so device and namespace paths are refused
// before anything is opened.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/clr.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

constexpr size_t kClassOffset = 12;
constexpr size_t kColourSpaceOffset = 16;
constexpr size_t kConnectionOffset = 20;
constexpr size_t kSignatureOffset = 36;

bool local_HasTag(std::span<const std::byte> bytes, size_t offset, std::string_view tag) {
  if (offset + 4 > bytes.size() || tag.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (bytes[offset + i] != static_cast<std::byte>(tag[i])) return false;
  }
  return true;
}

bool local_IsSlash(char c) {
  return c == '\\' || c == '/';
}

// Reads up to bytes.size() bytes; the count read, or -1 on a read failure.
long local_ReadUpTo(HANDLE file, std::span<std::byte> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<long>(done);
}

}  // namespace

BOOL clr_IsProfilePathAllowed(LPCSTR path) {
  if (path == nullptr || path[0] == '\0') return FALSE;
  const std::string_view text(path);
  // "\\.\" names a device and "\\?\" bypasses path parsing; neither is a profile file.
  if (text.size() >= 4 && local_IsSlash(text[0]) && local_IsSlash(text[1]) && (text[2] == '.' || text[2] == '?') &&
      local_IsSlash(text[3])) {
    return FALSE;
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return FALSE;
  }
  return TRUE;
}

int clr_CheckIccProfile(LPCSTR path) {
  if (path == nullptr || path[0] == '\0') return CLR_ICC_NO_PATH;
  if (!clr_IsProfilePathAllowed(path)) return CLR_ICC_CANNOT_OPEN;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return CLR_ICC_CANNOT_OPEN;
  // The name may have changed since the path was checked: the handle decides.
  if (!cmn_IsPlainFile(file)) {
    CloseHandle(file);
    return CLR_ICC_CANNOT_OPEN;
  }

  std::array<std::byte, CLR_ICC_HEADER_BYTES> header{};
  const long got = local_ReadUpTo(file, header);
  int result = CLR_ICC_OK;
  if (got < static_cast<long>(header.size())) {
    result = CLR_ICC_SHORT;
  } else if (!local_HasTag(header, kSignatureOffset, "acsp")) {
    result = CLR_ICC_NOT_PROFILE;
  } else if (!local_HasTag(header, kColourSpaceOffset, "RGB ")) {
    result = CLR_ICC_WRONG_KIND;
  } else if (!local_HasTag(header, kConnectionOffset, "XYZ ") && !local_HasTag(header, kConnectionOffset, "Lab ")) {
    result = CLR_ICC_WRONG_PCS;
  } else if (!local_HasTag(header, kClassOffset, "mntr") && !local_HasTag(header, kClassOffset, "scnr")) {
    result = CLR_ICC_WRONG_KIND;
  }
  const BOOL closed = CloseHandle(file);
  if (result == CLR_ICC_OK && !closed) return CLR_ICC_CANNOT_CLOSE;
  return result;
}
