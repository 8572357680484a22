// File checks of the common code: the age of a file against the system
// clock, and whether an open handle is on a plain file.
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
