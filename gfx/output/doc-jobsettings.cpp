// The settings version of the job and of the escape protocol.
#include "common/fmap.h"
#include "doc.h"

namespace {

constexpr DWORD kVersionLow = 0x3000000;
constexpr DWORD kVersionHigh = 0x3010000;

}  // namespace

// doc_GetSettingsVersion: option 8205 clamped to 0x3000000..0x3010000.
// Missing arguments give 0x3000000.
DWORD doc_GetSettingsVersion(PdevContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!context || !devmode || !printerData) return kVersionLow;
  DWORD v = static_cast<DWORD>(fmap_GetTyped(devmode, printerData, 8205, CMN_TYPE_DWORD));
  if (v < kVersionLow) return kVersionLow;
  return v > kVersionHigh ? kVersionHigh : v;
}

// doc_GetEscapeSettingsVersion: version when it lies in 0x3000000..0x3010000
// and option 1332 is non-zero; else 0x3000000.
DWORD doc_GetEscapeSettingsVersion(DWORD version, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (version < kVersionLow || version > kVersionHigh || !devmode) return kVersionLow;
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  if (fmap_GetValue(1332, devmode, printerData, &type, &size, value) != 0) return kVersionLow;
  bool set = false;
  for (DWORD i = 0; i < size && i < sizeof value; ++i) set = set || value[i] != 0;
  return set ? version : kVersionLow;
}
