// File checks of the common code: the age of a file against the system
// clock, whether an open handle is on a plain file, and the stamps that say
// whether a file is still the one a cache read.
#include "common/units.h"
#include "platform/platform.h"

namespace {

ULONGLONG local_Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

// cmn_IsFileOlderThan: whether the file was last written long enough ago.
// path: the file; seconds: the age asked. Returns 1 when it exists and its
// last write lies at least seconds before the present time, else 0.
BOOL cmn_IsFileOlderThan(const WCHAR* path, DWORD seconds) {
  if (path == nullptr) return FALSE;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return FALSE;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULONGLONG written = local_Ticks(data.ftLastWriteTime);
  ULONGLONG present = local_Ticks(now);
  if (written >= present) return FALSE;
  return present - written >= static_cast<ULONGLONG>(seconds) * 10000000ull;
}

BOOL cmn_IsPlainFile(HANDLE file) {
  if (file == nullptr || file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK) return FALSE;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return FALSE;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// cmn_GetFileStamp: the file's existence, size and times, and whether it
// had settled (see the header). Returns 1, or 0 for null arguments.
BOOL cmn_GetFileStamp(const WCHAR* path, CmnFileStamp* stamp) {
  if (path == nullptr || stamp == nullptr) return FALSE;
  *stamp = CmnFileStamp{};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return TRUE;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  stamp->exists = TRUE;
  stamp->size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp->written = local_Ticks(data.ftLastWriteTime);
  stamp->created = local_Ticks(data.ftCreationTime);
  const ULONGLONG present = local_Ticks(now);
  const ULONGLONG settle = static_cast<ULONGLONG>(CMN_STAMP_SETTLE_SECONDS) * 10000000ull;
  // A clock behind the file's times (a fixed test clock) never settles it.
  stamp->settled = present > stamp->written && present > stamp->created && present - stamp->written >= settle &&
                   present - stamp->created >= settle;
  return TRUE;
}

// cmn_SameFileStamp: same existence, and for a file the same size and times.
BOOL cmn_SameFileStamp(const CmnFileStamp& a, const CmnFileStamp& b) {
  if (a.exists != b.exists) return FALSE;
  if (!a.exists) return TRUE;
  return a.size == b.size && a.written == b.written && a.created == b.created;
}
