// The private settings of a sheet with the job's fax data: the settings
// block behind the devmode and the fax section that the sheet keeps as its
// extra data, loaded from and saved to the side-data file or a store.
#include <cstring>

#include "common/devmode.h"
#include "common/ndev.h"
#include "common/text.h"
#include "ui.h"

namespace {

// The extra data's size is a 16-bit count.
constexpr DWORD kLargestExtra = 0xFFFF;

BYTE* local_NonDev(const DriverDevmode* devmode) {
  return reinterpret_cast<BYTE*>(const_cast<DriverDevmode*>(devmode)) + DM_EXCHANGE_BYTES;
}

}  // namespace

int fax_LoadSendList(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType, DriverDevmode* devmode,
                     WORD* extraSize, BYTE** extraData) {
  if (extraSize) *extraSize = 0;
  if (extraData) *extraData = nullptr;
  if (!devmode || !extraSize || !extraData) return 0;
  BYTE* fax = nullptr;
  if (!ndev_LoadSettings(printer, session, path, storeType, &fax, local_NonDev(devmode), nullptr, nullptr)) return 0;
  const DWORD bytes = fax ? ndev_GetFaxSectionBytes(fax) : 0;
  if (bytes > kLargestExtra) {
    // Kept with a cut size it would be a different, damaged section.
    cmn_SafeGlobalFree(fax);
    return 0;
  }
  *extraSize = static_cast<WORD>(bytes);
  *extraData = fax;
  return 1;
}

int fax_SaveSendList(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType,
                     const DriverDevmode* devmode, WORD extraSize, const BYTE* extraData) {
  if (!devmode || (extraSize && !extraData)) return 0;
  return ndev_SaveSettings(printer, session, path, storeType, extraSize ? extraData : nullptr, extraSize,
                           local_NonDev(devmode), nullptr, 0)
             ? 1
             : 0;
}
