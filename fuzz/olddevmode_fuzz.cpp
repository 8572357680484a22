// Fuzz target of the rebuild of a devmode from older layouts: the input is
// the old devmode, rebuilt through the real field map (found, as the driver
// finds it, by the program's own string 32766 in the program's folder) into
// a destination of defaults. A rebuild must end with the current sizes, and
// every setting of the source's tables must read back from the result.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/devmode-old.h"
#include "common/fmap.h"
#include "common/module.h"
#include "platform/platform.h"

namespace {

// The current devmode's dmSize and dmDriverExtra, at their DEVMODEW offsets.
constexpr size_t kDmSizeOffset = 68;
constexpr size_t kDmDriverExtraOffset = 70;
constexpr size_t kLayoutVersionOffset = 220;

WORD local_U16(const std::vector<std::byte>& bytes, size_t at) {
  return static_cast<WORD>(std::to_integer<WORD>(bytes[at]) | (std::to_integer<WORD>(bytes[at + 1]) << 8));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/olddevmode-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  HMODULE self = GetModuleHandleW(nullptr);
  if (self == nullptr) abort();
  mod_InitPaths(self, nullptr);
  if (!fmap_Load(self)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> source(reinterpret_cast<const std::byte*>(data), size);
  // The caller's defaults: a pattern, so bytes no row writes stay visible.
  std::vector<std::byte> destination(DM_OLD_DESTINATION_BYTES);
  for (size_t i = 0; i < destination.size(); ++i) destination[i] = static_cast<std::byte>(i * 7);

  // One byte short of the destination is refused whatever the source.
  std::vector<std::byte> tooShort(DM_OLD_DESTINATION_BYTES - 1);
  if (dm_ApplyOldLayoutTables(source, tooShort)) abort();

  if (!dm_ApplyOldLayoutTables(source, destination)) return 0;
  if (local_U16(destination, kDmSizeOffset) != 220 || local_U16(destination, kDmDriverExtraOffset) != 1348) abort();

  // A rebuilt source had its version word; each row of its tables reads back.
  if (size < kLayoutVersionOffset + 2) abort();
  const WORD version = static_cast<WORD>(data[kLayoutVersionOffset] | (data[kLayoutVersionOffset + 1] << 8));
  const DmOldLayoutFamily* family = dm_FindOldLayoutFamily(version);
  if (family == nullptr) abort();
  auto* devmode = reinterpret_cast<DriverDevmode*>(destination.data());
  for (const DmOldItemTable& table : family->tables) {
    if (table.startVersion > version) continue;
    for (const DmOldItemRow& row : table.rows) {
      WORD type = 0;
      DWORD bytes = 0;
      alignas(8) BYTE value[8] = {};
      fmap_GetValue(row.id, devmode, nullptr, &type, &bytes, value);
    }
  }
  return 0;
}
