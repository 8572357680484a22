// File-system and machine helpers of the pages: folder chains, the folder
// test and the probe of the right to write the machine's registry.
#include <string>

#include "common/text.h"
#include "ui-utils.h"

// ui_CreateDirectoryPath: creates every folder level from the second
// backslash on, then the path itself. Returns the answer of the last
// CreateDirectoryW (0 for null or an empty path).
BOOL ui_CreateDirectoryPath(const WCHAR* path) {
  if (!path || !*path) return FALSE;
  std::u16string text(path);
  size_t first = text.find(u'\\');
  if (first != std::u16string::npos) {
    for (size_t at = text.find(u'\\', first + 1); at != std::u16string::npos; at = text.find(u'\\', at + 1)) {
      CreateDirectoryW(text.substr(0, at).c_str(), nullptr);
    }
  }
  return CreateDirectoryW(path, nullptr);
}

// ui_IsDirectory: 1 when the path names an existing folder. The folder's
// attributes are asked: changing the current folder would change it for
// the whole application.
BOOL ui_IsDirectory(const WCHAR* path) {
  if (!path || !*path) return FALSE;
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ui_CanWriteHklm: 1 when the REG_DWORD value "WriteCheck" (1) can be set
// directly in HKEY_LOCAL_MACHINE; the value is deleted again at once (a
// value an earlier probe left is overwritten and deleted too).
BOOL ui_CanWriteHklm(void) {
  const DWORD one = 1;
  if (RegSetValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                     sizeof one) != ERROR_SUCCESS)
    return FALSE;
  RegDeleteValueW(HKEY_LOCAL_MACHINE, u"WriteCheck");
  return TRUE;
}
