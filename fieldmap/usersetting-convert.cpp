// Version conversion of the per-user settings record. Also compiled into the
// common library: only the record layout of fieldmap.h may be used here.
#include "fieldmap/usersetting-convert.h"

#include <cstring>
#include <span>

namespace {

using V3 = UserSettingInfoRecord;
using V1 = UserSettingInfoRecordV1;

// Where the six items of a version-1 record lie: {old offset, bytes, new offset}.
struct V1Part {
  DWORD from;
  DWORD bytes;
  DWORD to;
};
constexpr V1Part kV1Parts[] = {
    {offsetof(V1, text141E), sizeof(V1::text141E), offsetof(V3, prn141E)},
    {offsetof(V1, text141C), sizeof(V1::text141C), offsetof(V3, prn141C)},
    {offsetof(V1, text1409), sizeof(V1::text1409), offsetof(V3, doc1409)},
    {offsetof(V1, text140A), sizeof(V1::text140A), offsetof(V3, doc140A)},
    {offsetof(V1, word141A), sizeof(V1::word141A), offsetof(V3, doc141A)},
    {offsetof(V1, text141B), sizeof(V1::text141B), offsetof(V3, doc141B)},
};

constexpr bool local_V1PartsFit() {
  for (const V1Part& p : kV1Parts)
    if (p.from + p.bytes > USERSETTING_V1_BYTES || p.to + p.bytes > USERSETTING_V3_BYTES) return false;
  return true;
}
static_assert(local_V1PartsFit());
static_assert(kV1Parts[0].from == 72 && kV1Parts[0].bytes == 66 && kV1Parts[0].to == 432);
static_assert(kV1Parts[5].from == 226 && kV1Parts[5].bytes == 258 && kV1Parts[5].to == 136);
static_assert(USERSETTING_V2_BYTES <= USERSETTING_V3_BYTES);

}  // namespace

// UserSettingRecordBytes: bytes of a record of the given version.
// version: 1, 2 or 3. 484, 556 or 980; 0 for another version.
DWORD UserSettingRecordBytes(WORD version) {
  switch (version) {
    case 3:
      return USERSETTING_V3_BYTES;
    case 2:
      return USERSETTING_V2_BYTES;
    case 1:
      return USERSETTING_V1_BYTES;
    default:
      return 0;
  }
}

// VersionUpCurrentUserSettingInfo: a stored record of version 1-3 into newRecord.
// stored: storedBytes bytes; newRecord: 980 bytes. 1, or 0 (newRecord untouched).
BOOL VersionUpCurrentUserSettingInfo(const void* stored, DWORD storedBytes, void* newRecord) {
  if (stored == nullptr || newRecord == nullptr || storedBytes < sizeof(WORD)) return FALSE;
  const std::span<const std::byte> from(static_cast<const std::byte*>(stored), storedBytes);
  const std::span<std::byte> to(static_cast<std::byte*>(newRecord), USERSETTING_V3_BYTES);
  const WORD version = static_cast<WORD>(std::to_integer<WORD>(from[0]) | std::to_integer<WORD>(from[1]) << 8);
  const DWORD needed = UserSettingRecordBytes(version);
  if (needed == 0 || from.size() < needed) return FALSE;
  if (version == 1) {
    // Only the parts move; the version word of the new record stays as it is.
    for (const V1Part& part : kV1Parts) {
      const std::span<const std::byte> src = from.subspan(part.from, part.bytes);
      std::memcpy(to.subspan(part.to, part.bytes).data(), src.data(), src.size());
    }
  } else {
    // Version 2 is the leading part of version 3.
    std::memcpy(to.data(), from.data(), needed);
  }
  return TRUE;
}
