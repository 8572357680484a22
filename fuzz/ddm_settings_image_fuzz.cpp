// Fuzz target of the settings-image reader of the driver-data library: the
// input is applied as an image to a session over an in-memory entry table,
// once as it is and once with a header of the session's own printer (so
// that the items are read), and the resulting session is written as an
// image again, whose size query must name the bytes written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ddm-internal.h"
#include "fm-memory.h"

namespace {

constexpr const char* kDriver = "Orim C5 Driver";
constexpr WORD kVersion = 0x5213;

void local_Apply(const uint8_t* data, size_t size, bool ownHeader) {
  std::vector<BYTE> image(data, data + size);
  if (ownHeader && image.size() >= DDM_IMAGE_HEADER_BYTES) {
    ddm_Store16(image.data(), static_cast<WORD>(DDM_IMAGE_HEADER_BYTES));
    memset(image.data() + 2, 0, 262);
    memcpy(image.data() + 2, kDriver, strlen(kDriver));
    ddm_Store32(image.data() + 264, kVersion);
  }
  DdmAccessRecord* record = fakemem_NewRecord(kDriver, kVersion, 8, 4);
  DdmTQ2x_SetDDMSetting(record, static_cast<DWORD>(image.size()), image.empty() ? nullptr : image.data());
  DWORD needed = 0;
  if (DdmTQ2x_GetDDMSetting(record, &needed, nullptr) == DDM_ERR_MORE_DATA) {
    std::vector<BYTE> out(needed);
    DWORD capacity = needed;
    if (DdmTQ2x_GetDDMSetting(record, &capacity, out.data()) != DDM_OK) abort();
    if (ddm_Load32(out.data() + 276) != needed) abort();
  }
  local_DeleteDdmAccessHandle(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 20) return 0;
  local_Apply(data, size, false);
  local_Apply(data, size, true);
  return 0;
}
