// Work files: the registry root of the temporary-file list.
#include "doc.h"

namespace {

WCHAR local_root[MAX_PATH] = u"Software\\Velmora Tesk\\VT QRN Printer Driver\\";

}  // namespace

// wkf_SetRegistryRoot: replaces the registry root of the temporary-file
// list (cut at MAX_PATH - 1 characters). Returns 0, -1 for no root.
int wkf_SetRegistryRoot(const WCHAR* root) {
  if (!root) return -1;
  size_t n = 0;
  for (; n + 1 < MAX_PATH && root[n]; ++n) local_root[n] = root[n];
  local_root[n] = 0;
  return 0;
}
