/*
 * Puts a printer into a known stored state by calling the driver library's own save functions, and
 * reads one private text back through its own loader. Both functions open the printer first, then
 * a settings session on that handle, and leave closing to SeedPrinter. Seeding builds default
 * buffers in memory, then stores the devmode, the printer data, the N_Dev block with its TMB
 * payload, the PRNID and the font table, in that order. It returns at the first refusal and does
 * not undo the steps before it.
 */
#include "ddm-seed.h"

#include <cstring>
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/ndev.h"
#include "common/session.h"
#include "common/spl.h"

const BYTE ddmtest_PrnId[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

namespace {

// The destructor closes the session before the printer handle it was opened on, on the early
// returns too.
struct SeedPrinter {
  HANDLE handle = nullptr;
  DdmSession* session = nullptr;
  ~SeedPrinter() {
    if (session) ddm_CloseSession(session);
    if (handle) ClosePrinter(handle);
  }
};

}  // namespace

std::string ddmtest_SeedPrinter(const char16_t* name, DWORD tmbBytes, WORD* version) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  SeedPrinter p;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &p.handle, &defaults)) return "the printer does not open";
  p.session = ddm_OpenSession(p.handle);
  if (!p.session) return "no settings session";
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES, 0), printerData(DDM_PRINTERDATA_BYTES, 0);
  if (ddm_BuildDefaults(p.session, reinterpret_cast<DriverDevmode*>(devmode.data()),
                        reinterpret_cast<PrinterDataBuffer*>(printerData.data()), name) != 1)
    return "no defaults";
  DEVMODEW head;
  memcpy(&head, devmode.data(), sizeof head);
  // The private block is addressed at DMA_DEVMODE_BYTES below, so the public and driver parts must
  // add up to exactly that.
  if (head.dmSize + head.dmDriverExtra != DMA_DEVMODE_BYTES) return "a devmode of another size";
  *version = static_cast<WORD>(devmode[220] | devmode[221] << 8);
  PRINTER_INFO_2W info{};
  info.pDevMode = reinterpret_cast<LPDEVMODEW>(devmode.data());
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  if (!SetPrinterW(p.handle, 2, reinterpret_cast<LPBYTE>(&info), 0)) return "the devmode is refused";
  if (!spl_SetChunkedData(p.handle, printerData.data(), static_cast<DWORD>(printerData.size()), SPL_KIND_PRINTERDATA))
    return "the printer data is refused";
  std::vector<BYTE> tmb(tmbBytes);
  // The bytes count up from 0xA0, so ten of them end at 0xA9; the cast wraps, and byte index 96 is
  // 0x00 again.
  for (DWORD i = 0; i < tmbBytes; ++i) tmb[i] = static_cast<BYTE>(0xA0 + i);
  if (!ndev_SaveSettings(p.handle, p.session, nullptr, NDEV_STORE_PRINTER_DATA, nullptr, 0,
                         devmode.data() + DMA_DEVMODE_BYTES, tmbBytes ? tmb.data() : nullptr, tmbBytes))
    return "the N_Dev block is refused";
  if (SetPrinterDataW(p.handle, const_cast<LPWSTR>(u"PRNID"), REG_BINARY, const_cast<BYTE*>(ddmtest_PrnId),
                      sizeof ddmtest_PrnId) != ERROR_SUCCESS)
    return "the PRNID is refused";
  if (!spl_InitFontSubTable(p.handle, 0, &p.session->main, &p.session->linked)) return "no font table";
  return {};
}

std::u16string ddmtest_StoredPrivateText(const char16_t* name, int storeType, WORD ddmid) {
  SeedPrinter p;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &p.handle, nullptr)) return u"(none)";
  p.session = ddm_OpenSession(p.handle);
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES, 0);
  if (!p.session || !ndev_LoadSettings(p.handle, p.session, nullptr, storeType, nullptr,
                                       devmode.data() + DMA_DEVMODE_BYTES, nullptr, nullptr))
    return u"(none)";
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (fmap_GetValue(ddmid, reinterpret_cast<DriverDevmode*>(devmode.data()), nullptr, &type, &size, &value) != 0 ||
      value.text == nullptr)
    return u"(none)";
  // The return builds a string of its own before the local devmode buffer and the session go away.
  return value.text;
}
