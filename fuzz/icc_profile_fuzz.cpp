// Fuzz target of the ICC profile readers: the input is written as a profile
// file, checked, and loaded into a colour transform; a built transform is
// applied to 256 pixels and freed. A failed load must leave no transform.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/clr.h"
#include "icc.h"
#include "platform/platform.h"

namespace {

constexpr const char* kProfile = "c:\\fuzz\\profile.icc";

bool local_WriteProfile(const uint8_t* data, size_t size) {
  HANDLE file = CreateFileA(kProfile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = size == 0 || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
  return ok && written == size;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/icc-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  CreateDirectoryW(u"c:\\fuzz", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (!local_WriteProfile(data, size)) abort();
  const int checked = clr_CheckIccProfile(kProfile);
  if (checked > 0 || checked < -7) abort();

  ColourTransform transform;
  icc_InitTransform(&transform);
  const int loaded = icc_LoadProfile(&transform, kProfile);
  if (loaded != 0) {
    if (transform.mode != ICC_MODE_NONE || transform.table != nullptr || loaded < -8 || loaded > -2) abort();
    return 0;
  }
  if (transform.mode == ICC_MODE_TABLE && transform.table == nullptr) abort();
  BYTE pixels[256 * 3];
  for (int i = 0; i < 256 * 3; ++i) pixels[i] = static_cast<BYTE>(i * 37 + (i / 3) * 11 + (size > 0 ? data[i % size] : 0));
  BYTE out[256 * 3];
  icc_ApplyTransform(&transform, pixels, out, 256);
  icc_FreeTransform(&transform);
  if (transform.mode != ICC_MODE_NONE || transform.table != nullptr) abort();
  return 0;
}
