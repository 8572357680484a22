// The full path of one of the driver's files named by the settings database.
#include <cstring>

#include "common/ddd.h"
#include "common/devmode-save.h"
#include "common/devmode.h"
#include "common/session.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

// A name that stays in the driver's directory.
bool local_IsPlainName(const WCHAR* name) {
  if (name == nullptr || name[0] == 0) return false;
  if ((name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0)) return false;
  for (const WCHAR* c = name; *c != 0; ++c) {
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  }
  return true;
}

size_t local_Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

// ddd_GetDLLName: driver directory + file-list element n of the database.
// printer: an open printer. Returns an allocated text, or null.
WCHAR* ddd_GetDLLName(HANDLE printer, DWORD n) {
  if (printer == nullptr) return nullptr;
  DdmSession* session = ddm_OpenSession(printer);
  if (session == nullptr) return nullptr;
  WCHAR* name = nullptr;
  const int status = ddd_ReadTableString(&session->main, 35, n, &name);
  ddm_CloseSession(session);
  if (status != DDD_OK || !local_IsPlainName(name)) {
    ddd_FreeMemory(name);
    return nullptr;
  }
  WCHAR* directory = dm_GetDriverDirectory(printer);
  WCHAR* path = nullptr;
  if (directory != nullptr) {
    const size_t dirChars = local_Length(directory);
    const size_t nameChars = local_Length(name);
    path = static_cast<WCHAR*>(GlobalAlloc(GPTR, (dirChars + nameChars + 1) * sizeof(WCHAR)));
    if (path != nullptr) {
      std::memcpy(path, directory, dirChars * sizeof(WCHAR));
      std::memcpy(path + dirChars, name, nameChars * sizeof(WCHAR));
    }
  }
  cmn_SafeGlobalFree(directory);
  ddd_FreeMemory(name);
  return path;
}
