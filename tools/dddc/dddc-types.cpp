// The value types of the terms: every typed value that names a DDMID (a
// constraint's trigger, condition or action, a condition of any record)
// must be of a type the field map takes for that DDMID, its storage type or
// its exposed type. The field map is loaded by name from the compiler's own
// folder, as the driver's modules load it.
#include <cstdio>
#include <cstring>

#include "dddc.h"
#include "fieldmap/fieldmap.h"
#include "platform/platform.h"

namespace {

struct FieldMap {
  bool tried = false;
  PFN_dma_GetValue get = nullptr;
  PFN_dma_SetValue set = nullptr;
};

FieldMap& local_FieldMap() {
  static FieldMap map;
  if (!map.tried) {
    map.tried = true;
    HMODULE module = LoadLibraryW(u"fieldmap64.dll");
    if (module) {
      map.get = fieldmap_ProcAs<PFN_dma_GetValue>(GetProcAddress(module, "dma_GetValue"));
      map.set = fieldmap_ProcAs<PFN_dma_SetValue>(GetProcAddress(module, "dma_SetValue"));
    }
    if (!map.get || !map.set) {
      map.get = nullptr;
      map.set = nullptr;
      std::fprintf(stderr, "dddc: warning: fieldmap64.dll cannot be loaded: value types are not checked\n");
    }
  }
  return map;
}

DWORD local_DataSize(uint8_t type) {
  switch (type) {
    case 1: case 4: case 5: case 10: return 4;
    case 2: case 3: return 2;
    case 8: return 1;
    default: return 0;
  }
}

}  // namespace

int dddc_CheckValueType(uint16_t ddmid, uint8_t type, uint16_t* expected) {
  *expected = 0;
  FieldMap& map = local_FieldMap();
  if (!map.set) return DDDC_TYPE_UNCHECKED;
  std::vector<BYTE> devmode(DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES, 0);
  std::vector<BYTE> printerData(DMA_PRINTERDATA_BYTES, 0);
  WORD stored = 0;
  DWORD size = 0;
  BYTE value[16] = {};
  // A DDMID the field map does not place is read as "no setting": nothing
  // to check it against.
  if (map.get(ddmid, devmode.data(), printerData.data(), &stored, &size, value, nullptr) != DMA_RC_OK)
    return DDDC_TYPE_UNCHECKED;
  *expected = stored;
  static const WCHAR kText[] = u"";
  const WCHAR* text = kText;
  const void* given = value;
  DWORD givenSize = local_DataSize(type);
  if (type == DDD_VT_WSTRING) {
    given = &text;
    givenSize = sizeof kText;
  } else if (givenSize == 0) {
    return type == stored ? DDDC_TYPE_OK : DDDC_TYPE_MISMATCH;
  }
  memset(value, 0, sizeof value);
  WORD rc = map.set(ddmid, devmode.data(), printerData.data(), type, givenSize, given);
  return (rc & DMA_RC_BAD_TYPE) ? DDDC_TYPE_MISMATCH : DDDC_TYPE_OK;
}
