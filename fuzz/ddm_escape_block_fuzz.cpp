// Fuzz target of the escape back end's settings-block check: a block that
// a driver or a caller hands over is kept only when it passes, and then
// every row of it is read and written through the value functions, which
// must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ddm-internal.h"

namespace {

void local_Exercise(DdmLumoHandle* h) {
  DWORD size = 0;
  WORD count = 0;
  if (DdmLumo_GetSupportIDList(h, 1, &size, &count, nullptr) != DDM_ERR_MORE_DATA) abort();
  std::vector<WORD> ids(size / 2 + 1);
  if (DdmLumo_GetSupportIDList(h, 1, &size, &count, ids.data()) != DDM_OK) abort();
  for (WORD i = 0; i < count; ++i) {
    DWORD value = 0;
    DdmLumo_GetValue(h, ids[i], &value);
    DdmLumo_SetValue(h, ids[i], value + 1);
    DWORD need = 0;
    if (DdmLumo_GetStringData(h, ids[i], nullptr, &need) == DDM_ERR_MORE_DATA) {
      std::vector<CHAR> text(need + 1);
      DdmLumo_GetStringData(h, ids[i], text.data(), &need);
      DdmLumo_SetStringData(h, ids[i], "fuzz", 5);
    }
    LOGFONTA font{};
    DWORD fontSize = sizeof font;
    if (DdmLumo_GetLogFontData(h, ids[i], &font, &fontSize) == DDM_OK) DdmLumo_SetLogFontData(h, ids[i], &font, sizeof font);
  }
  DWORD bytes = 0;
  if (DdmLumo_GetDDMSetting(h, &bytes, nullptr) != DDM_ERR_MORE_DATA) abort();
  std::vector<BYTE> copy(bytes);
  if (DdmLumo_GetDDMSetting(h, &bytes, copy.data()) != DDM_OK) abort();
  if (DdmLumo_SetDDMSetting(h, bytes, copy.data()) != DDM_OK) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 20) return 0;
  std::vector<BYTE> block(data, data + size);
  if (!local_CheckSettingsBlock(block.empty() ? nullptr : block.data(), block.size())) return 0;
  DdmLumoHandle handle{};
  handle.tag = DDM_LUMO_TAG;
  handle.block = ddm_Duplicate(block.data(), static_cast<DWORD>(block.size()));
  if (!handle.block) abort();
  local_Exercise(&handle);
  if (!local_CheckSettingsBlock(handle.block, local_SettingsBlockBytes(handle.block))) abort();
  ddm_Free(handle.block);
  return 0;
}
