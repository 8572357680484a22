// The sections of the private settings blob: writing them and parsing them
// back from bytes that may come from any file or store.
#include <cstring>

#include "common/ndev.h"
#include "common/text.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

// Versions from this one on belong to a later layout.
constexpr DWORD kVersionLimit = 20790;

void local_PutTag(std::span<std::byte> out, const WCHAR* tag) {
  for (size_t i = 0; i < NDEV_TAG_BYTES / 2; ++i) {
    WCHAR c = 0;
    if (tag != nullptr) {
      c = tag[i];
      if (c == 0) tag = nullptr;
    }
    usr_PutLe(out, 2 * i, 2, c);
  }
}

// The tag compared up to and including its NUL; bytes must hold the 16 bytes.
bool local_TagIs(std::span<const std::byte> bytes, const WCHAR* tag) {
  if (bytes.size() < NDEV_TAG_BYTES) return false;
  for (size_t i = 0; i < NDEV_TAG_BYTES / 2; ++i) {
    const WCHAR expected = tag[i];
    if (usr_GetLe(bytes, 2 * i, 2) != expected) return false;
    if (expected == 0) return true;
  }
  return false;
}

BYTE* local_Copy(std::span<const std::byte> bytes) {
  BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes.size()));
  if (copy != nullptr) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

}  // namespace

// ndev_PutNonDevSection: the NDEV001 section of a 3888-byte block.
// out: room for 3912 bytes. Returns bytes written, or 0.
size_t ndev_PutNonDevSection(std::span<std::byte> out, std::span<const std::byte> nonDev) {
  const size_t total = NDEV_SECTION_HEADER_BYTES + NDEV_BLOCK_BYTES;
  if (nonDev.size() != NDEV_BLOCK_BYTES || out.size() < total) return 0;
  local_PutTag(out, NDEV_TAG_NONDEV);
  usr_PutLe(out, NDEV_TAG_BYTES, 4, NDEV_VERSION);
  usr_PutLe(out, NDEV_TAG_BYTES + 4, 4, NDEV_BLOCK_BYTES);
  std::memcpy(out.data() + NDEV_SECTION_HEADER_BYTES, nonDev.data(), NDEV_BLOCK_BYTES);
  return total;
}

// ndev_PutTmbSection: the TMBINFO section of a payload.
// out: room for 20 + payload bytes. Returns bytes written, or 0.
size_t ndev_PutTmbSection(std::span<std::byte> out, std::span<const std::byte> payload) {
  if (out.size() < NDEV_TMB_HEADER_BYTES || out.size() - NDEV_TMB_HEADER_BYTES < payload.size() ||
      payload.size() > 0xFFFFFFFFu) {
    return 0;
  }
  local_PutTag(out, NDEV_TAG_TMB);
  usr_PutLe(out, NDEV_TAG_BYTES, 4, static_cast<DWORD>(payload.size()));
  if (!payload.empty()) std::memcpy(out.data() + NDEV_TMB_HEADER_BYTES, payload.data(), payload.size());
  return NDEV_TMB_HEADER_BYTES + payload.size();
}

// ndev_ReadNonDevSection: parses the NDEV001 section at the front of bytes.
// nonDev: 3888 bytes. Returns the section's bytes, or 0 (nonDev untouched).
size_t ndev_ReadNonDevSection(std::span<const std::byte> bytes, BYTE* nonDev) {
  // The header must be there before anything is subtracted from what remains.
  if (nonDev == nullptr || bytes.size() < NDEV_SECTION_HEADER_BYTES) return 0;
  if (!local_TagIs(bytes, NDEV_TAG_NONDEV)) return 0;
  const DWORD version = usr_GetLe(bytes, NDEV_TAG_BYTES, 4);
  const DWORD size = usr_GetLe(bytes, NDEV_TAG_BYTES + 4, 4);
  if (version >= kVersionLimit) return 0;
  if (size > bytes.size() - NDEV_SECTION_HEADER_BYTES || size > NDEV_BLOCK_BYTES) return 0;
  std::memcpy(nonDev, bytes.data() + NDEV_SECTION_HEADER_BYTES, size);
  usr_PutLe(std::span<std::byte>(reinterpret_cast<std::byte*>(nonDev), NDEV_BLOCK_BYTES), 0, 2, NDEV_VERSION);
  return NDEV_SECTION_HEADER_BYTES + size;
}

// ndev_ReadTmbSection: parses the TMBINFO section at the front of bytes.
// payload, length: required. Returns the section's bytes, or 0.
size_t ndev_ReadTmbSection(std::span<const std::byte> bytes, BYTE** payload, DWORD* length) {
  if (payload == nullptr || length == nullptr) return 0;
  *payload = nullptr;
  *length = 0;
  if (bytes.size() < NDEV_TMB_HEADER_BYTES || !local_TagIs(bytes, NDEV_TAG_TMB)) return 0;
  const DWORD size = usr_GetLe(bytes, NDEV_TAG_BYTES, 4);
  if (size > bytes.size() - NDEV_TMB_HEADER_BYTES) return 0;
  if (size > 0) {
    BYTE* copy = local_Copy(bytes.subspan(NDEV_TMB_HEADER_BYTES, size));
    if (copy == nullptr) return 0;
    *payload = copy;
  }
  *length = size;
  return NDEV_TMB_HEADER_BYTES + size;
}

// ndev_ReadFaxSection: copies bytes when they are exactly one RFAX001 section.
// copy: required. Returns 1, or 0 with *copy null.
BOOL ndev_ReadFaxSection(std::span<const std::byte> bytes, BYTE** copy) {
  if (copy == nullptr) return FALSE;
  *copy = nullptr;
  if (bytes.size() < NDEV_FAX_HEADER_BYTES || !local_TagIs(bytes, NDEV_TAG_FAX)) return FALSE;
  const DWORD count = usr_GetLe(bytes, NDEV_FAX_COUNT_OFFSET, 2);
  if (bytes.size() != NDEV_FAX_HEADER_BYTES + static_cast<size_t>(NDEV_FAX_ENTRY_BYTES) * count) return FALSE;
  *copy = local_Copy(bytes);
  return *copy != nullptr;
}

// ndev_GetFaxSectionBytes: the bytes a fax section's header announces.
// faxSection: at least its 1442-byte header (null: 0).
DWORD ndev_GetFaxSectionBytes(const BYTE* faxSection) {
  if (faxSection == nullptr) return 0;
  const auto header = std::span<const std::byte>(reinterpret_cast<const std::byte*>(faxSection),
                                                 NDEV_FAX_HEADER_BYTES);
  return NDEV_FAX_HEADER_BYTES + NDEV_FAX_ENTRY_BYTES * usr_GetLe(header, NDEV_FAX_COUNT_OFFSET, 2);
}

// ndev_ParseSideData: NDEV001, TMBINFO and the optional RFAX001 of an image.
// nonDev: required; payload and length both or neither. Returns 1, or 0.
BOOL ndev_ParseSideData(std::span<const std::byte> bytes, BYTE** faxData, BYTE* nonDev, BYTE** payload,
                        DWORD* length) {
  if (faxData != nullptr) *faxData = nullptr;
  if (payload != nullptr) *payload = nullptr;
  if (length != nullptr) *length = 0;
  if (nonDev == nullptr || (payload != nullptr && length == nullptr)) return FALSE;
  BYTE* tmb = nullptr;
  DWORD tmbLength = 0;
  BYTE* fax = nullptr;
  bool ok = false;
  const size_t nonDevBytes = ndev_ReadNonDevSection(bytes, nonDev);
  if (nonDevBytes != 0) {
    std::span<const std::byte> rest = bytes.subspan(nonDevBytes);
    const size_t tmbBytes = ndev_ReadTmbSection(rest, &tmb, &tmbLength);
    if (tmbBytes != 0) {
      rest = rest.subspan(tmbBytes);
      ok = faxData == nullptr || rest.empty() || ndev_ReadFaxSection(rest, &fax);
    }
  }
  if (!ok) {
    cmn_SafeGlobalFree(tmb);
    std::memset(nonDev, 0, NDEV_BLOCK_BYTES);
    return FALSE;
  }
  if (faxData != nullptr) *faxData = fax;
  if (length != nullptr) *length = tmbLength;
  if (payload != nullptr) {
    *payload = tmb;
  } else {
    cmn_SafeGlobalFree(tmb);
  }
  return TRUE;
}
