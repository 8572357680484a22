// The devmode the driver hands to the system when a device context is made
// or reset: the printer's default devmode with the application's merged in,
// as a plain 1,568-byte copy or with the paper-margin block behind it.
#include <cstring>

#include "common/bytes.h"
#include "common/convert.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/margins.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "docev.h"

namespace {

constexpr DDMID kColourMode = 270;
constexpr DDMID kColourFollowsGray = 345;
constexpr DDMID kMarginBlockWanted = 387;
constexpr DDMID kMarginsPerUser = 463;
constexpr DDMID kPaperSize = 8;
constexpr DDMID kColour = 15;
constexpr LONG kGray = 1;
constexpr WORD kMonochrome = 1;
constexpr WORD kMinimumColourDmSize = 212;

// A devmode handed to the system, of bytes bytes; null without memory.
DEVMODEW* local_HandOut(const DriverDevmode* merged, DWORD bytes) {
  auto* out = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
  if (!out) return nullptr;
  std::memcpy(out, merged, DM_EXCHANGE_BYTES);
  return reinterpret_cast<DEVMODEW*>(out);
}

}  // namespace

// docev_PrepareDevmode: the devmode for the system. printer: the job's
// handle; appDevmode: may be null; out: receives the devmode (GlobalAlloc,
// freed at the POST event) or null. Returns 1, or -1 with *out null.
int docev_PrepareDevmode(HANDLE printer, const DEVMODEW* appDevmode, DEVMODEW** out) {
  if (!out) return DOCEV_FAIL;
  *out = nullptr;
  // The merge's configuration rules may write settings behind the first
  // 1,568 bytes: it works in the full form.
  DriverDevmode* merged = dm_AllocDevmode(DM_KIND_FULL);
  auto* printerData = static_cast<PrinterDataBuffer*>(GlobalAlloc(GPTR, PESC_OPTION_BLOCK_BYTES));
  DdmSession* session = merged && printerData ? ddm_OpenSession(printer) : nullptr;
  int result = DOCEV_FAIL;
  if (session) {
    result = docev_MergeDevmode(printer, session, appDevmode, merged, printerData);
    if (result == DOCEV_OK) result = docev_AppendMarginBlock(printer, session, merged, printerData, out);
    ddm_CloseSession(session);
  }
  dm_FreeDevmode(merged);
  if (printerData) GlobalFree(printerData);
  return result;
}

// docev_MergeDevmode: default devmode and printer data of the printer with
// the application's devmode merged. Returns 1, or -1.
int docev_MergeDevmode(HANDLE printer, DdmSession* session, const DEVMODEW* appDevmode, DriverDevmode* merged,
                       PrinterDataBuffer* printerData) {
  if (!session || !merged || !printerData) return DOCEV_FAIL;
  DWORD size = DM_EXCHANGE_BYTES;
  PRINTER_INFO_2W* info = dm_ConvertForPrinter(printer, session, merged, &size, nullptr);
  if (!info) return DOCEV_FAIL;
  cmn_SafeGlobalFree(info);
  if (!dm_InitFromPrinterData(printer, printerData, session)) return DOCEV_FAIL;
  if (!appDevmode) return DOCEV_OK;
  if (!ddm_MergeDevmode(session, merged, reinterpret_cast<const DriverDevmode*>(appDevmode), printerData, printer,
                        2))
    return DOCEV_FAIL;
  return docev_ApplyMonochromeRequest(appDevmode, merged, printerData) ? DOCEV_OK : DOCEV_FAIL;
}

// docev_ApplyMonochromeRequest: on Windows 8 and later an application's
// devmode of at least 212 bytes with DM_COLOR and dmColor monochrome turns
// the colour mode to gray (and dmColor too with setting 345). Returns 1,
// or 0 when a write failed.
int docev_ApplyMonochromeRequest(const DEVMODEW* appDevmode, DriverDevmode* merged, PrinterDataBuffer* printerData) {
  if (!appDevmode || !merged || !dm_IsWin8OrLater()) return 1;
  LONG mode = 0;
  if (docev_ReadNumber(merged, printerData, kColourMode, &mode) && mode == kGray) return 1;
  // The fields read lie inside the 212 bytes the size promises.
  if (appDevmode->dmSize < kMinimumColourDmSize) return 1;
  if (!(appDevmode->dmFields & DM_COLOR) || appDevmode->dmColor != kMonochrome) return 1;
  if (!docev_WriteNumber(merged, printerData, kColourMode, kGray)) return 0;
  LONG follows = 0;
  if (docev_ReadNumber(merged, printerData, kColourFollowsGray, &follows) && follows == 1 &&
      !docev_WriteNumber(merged, printerData, kColour, kMonochrome))
    return 0;
  return 1;
}

// docev_AppendMarginBlock: nothing (setting 387 unreadable or no driver
// paper for the form), a plain copy (387 off), or the copy with dmDriverExtra
// + 10 and the margin block {dmPaperSize, left, right, top, bottom}.
// Always 1; *out stays null when nothing is handed out or without memory.
int docev_AppendMarginBlock(HANDLE printer, DdmSession* session, DriverDevmode* merged,
                            PrinterDataBuffer* printerData, DEVMODEW** out) {
  *out = nullptr;
  LONG wanted = 0;
  if (!docev_ReadNumber(merged, printerData, kMarginBlockWanted, &wanted)) return DOCEV_OK;
  if (wanted == 0) {
    *out = local_HandOut(merged, DM_EXCHANGE_BYTES);
    return DOCEV_OK;
  }
  LONG paper = 0;
  if (!docev_ReadNumber(merged, printerData, kPaperSize, &paper)) return DOCEV_OK;
  DWORD driverPaper = 0;
  if (spl_FindDriverPaperForForm(printer, static_cast<DWORD>(paper), &driverPaper) != 1) return DOCEV_OK;
  LONG perUser = 0;
  docev_ReadNumber(merged, printerData, kMarginsPerUser, &perUser);
  WORD margins[4];
  docev_GetPaperMargins(printer, session, static_cast<WORD>(driverPaper), perUser != 0, margins);
  DEVMODEW* handed = local_HandOut(merged, DM_EXCHANGE_BYTES + DOCEV_MARGIN_BLOCK_BYTES);
  if (!handed) return DOCEV_OK;
  handed->dmDriverExtra = static_cast<WORD>(handed->dmDriverExtra + DOCEV_MARGIN_BLOCK_BYTES);
  BYTE* block = reinterpret_cast<BYTE*>(handed) + DM_EXCHANGE_BYTES;
  cmn_StoreLE16(block, static_cast<WORD>(handed->dmPaperSize));
  for (int i = 0; i < 4; ++i) cmn_StoreLE16(block + 2 + 2 * i, margins[i]);
  *out = handed;
  return DOCEV_OK;
}

// docev_GetPaperMargins: the stored margins m1..m4 (top, bottom, left,
// right) of the paper from the per-user store, the printer's list or the
// default, given as (m3, m4, m1, m2): left, right, top, bottom. out: preset
// to 46 each. Returns 0, or -1 when not even the default can be had.
int docev_GetPaperMargins(HANDLE printer, DdmSession* session, WORD paperCode, BOOL perUser, WORD out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = DOCEV_DEFAULT_MARGIN;
  MarginRect stored{};
  bool found = false;
  if (perUser) {
    WCHAR* prefix = nullptr;
    if (session && ddd_GetNamedText(&session->main, 0, &prefix) != DDD_OK) prefix = nullptr;
    found = mrg_ReadUserMargin(printer, session, prefix, paperCode, &stored) == MRG_OK;
    ddd_FreeMemory(prefix);
  }
  if (!found) {
    PaperMarginList* list = mrg_LoadMarginArray(printer);
    if (list) {
      found = mrg_FindMargin(list, paperCode, &stored) == MRG_OK;
      mrg_FreeMarginArray(list);
    }
  }
  if (!found && mrg_GetDefaultMargin(&stored) != MRG_OK) return DOCEV_FAIL;
  MarginRect given{};
  if (mrg_ConvertMargin(MRG_FROM_STORED, MRG_KIND_SWAP_PAIRS, &stored, &given) != MRG_OK) return DOCEV_FAIL;
  out[0] = static_cast<WORD>(given.m1);
  out[1] = static_cast<WORD>(given.m2);
  out[2] = static_cast<WORD>(given.m3);
  out[3] = static_cast<WORD>(given.m4);
  return 0;
}
