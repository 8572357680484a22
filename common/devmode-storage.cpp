// The devmode buffers, read-only file views and file deletion.
#include <cstring>

#include "common/devmode.h"
#include "common/units.h"
#include "platform/platform.h"

// dm_AllocDevmode: a zero-filled GlobalAlloc block of the kind's size.
// kind: 1 exchange form, other full form. Returns the block, null without memory.
DriverDevmode* dm_AllocDevmode(int kind) {
  return static_cast<DriverDevmode*>(GlobalAlloc(GPTR, dm_GetDevmodeSize(kind)));
}

// dm_FreeDevmode: frees a block of dm_AllocDevmode.
// devmode: null is ignored.
void dm_FreeDevmode(DriverDevmode* devmode) {
  if (devmode != nullptr) GlobalFree(devmode);
}

// dm_GetDevmodeSize: the bytes of a devmode of the kind.
// Returns 1568 for kind 1, 5456 otherwise.
DWORD dm_GetDevmodeSize(int kind) {
  return kind == DM_KIND_EXCHANGE ? DM_EXCHANGE_BYTES : DM_FULL_BYTES;
}

// dm_CopyDevmode: copies the kind's size.
// destination, source: not null (else 0). Returns 1.
BOOL dm_CopyDevmode(DriverDevmode* destination, const DriverDevmode* source, int kind) {
  if (destination == nullptr || source == nullptr) return FALSE;
  std::memmove(destination, source, dm_GetDevmodeSize(kind));
  return TRUE;
}

// dm_ClearDevmode: zeroes the kind's size.
// devmode: not null (else 0). Returns 1.
BOOL dm_ClearDevmode(DriverDevmode* devmode, int kind) {
  if (devmode == nullptr) return FALSE;
  std::memset(devmode, 0, dm_GetDevmodeSize(kind));
  return TRUE;
}

// dm_MapFileReadOnly: maps a whole file for reading and closes its handles.
// path, view: not null (else 0); viewAgain, size: may be null. Returns 1 or 0.
BOOL dm_MapFileReadOnly(const WCHAR* path, const void** view, const void** viewAgain, DWORD* size) {
  if (view != nullptr) *view = nullptr;
  if (viewAgain != nullptr) *viewAgain = nullptr;
  if (path == nullptr || view == nullptr) return FALSE;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  if (!cmn_IsPlainFile(file)) {
    CloseHandle(file);
    return FALSE;
  }
  if (size != nullptr) *size = GetFileSize(file, nullptr);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  void* mapped = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  // The view keeps the file's bytes; neither handle is needed any more.
  if (mapping != nullptr) CloseHandle(mapping);
  CloseHandle(file);
  if (mapped == nullptr) return FALSE;
  *view = mapped;
  if (viewAgain != nullptr) *viewAgain = mapped;
  return TRUE;
}

// dm_DeleteFile: deletes a file.
// path: not null (else 0). Returns DeleteFileW's answer.
BOOL dm_DeleteFile(const WCHAR* path) {
  if (path == nullptr) return FALSE;
  return DeleteFileW(path) ? TRUE : FALSE;
}

// dm_NoOpHook: does nothing.
// No arguments. Returns 0.
int dm_NoOpHook(void) {
  return 0;
}
