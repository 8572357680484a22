// The document settings without a sheet: DrvDocumentProperties and
// DrvAdvancedDocumentProperties, and the merge of an application's devmode
// into the printer's defaults that they and the system's
// DocumentProperties call use when no prompt is asked for.
#include <cstring>
#include <vector>

#include "common/devmode.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/session.h"
#include "common/trace.h"
#include "ui.h"

namespace {

constexpr DDMID kSpecVersion = 2;
constexpr DDMID kDmSize = 4;
constexpr DDMID kDriverExtra = 5;
constexpr DDMID kDmFields = 6;
constexpr DDMID kDmColor = 15;
constexpr DWORD kAdvancedMode = DM_COPY | DM_PROMPT | DM_ADVANCED;

}  // namespace

BOOL ui_CopyDmColor(const DriverDevmode* source, DriverDevmode* target, PrinterDataBuffer* printerData) {
  if (!source || !target) return 0;
  auto* from = const_cast<DriverDevmode*>(source);
  LONG fields = 0;
  if (!dm_GetNumber(kDmFields, from, printerData, &fields) || !(static_cast<DWORD>(fields) & DM_COLOR)) return 1;
  LONG colour = 0;
  if (!dm_GetNumber(kDmColor, from, printerData, &colour)) return 0;
  return dm_SetNumber(kDmColor, target, printerData, colour);
}

LONG ui_MergeDocumentNoUi(DOCUMENTPROPERTYHEADER* header) {
  if (!header) return UI_SHEET_FAILED;
  header->cbOut = DM_EXCHANGE_BYTES;
  if (header->fMode == 0 || !header->pdmOut) return static_cast<LONG>(DM_EXCHANGE_BYTES);
  if (!(header->fMode & (DM_UPDATE | DM_COPY))) return 1;
  UiSession session(ddm_OpenSession(header->hPrinter));
  if (!session.session) return UI_SHEET_FAILED;
  // The merge's configuration rules may write settings behind the first
  // 1,568 bytes: it works in the full form, and so does the caller's copy.
  UiSettings settings;
  DriverDevmode* in = header->pdmIn ? dm_AllocDevmode(DM_KIND_FULL) : nullptr;
  const struct Free {
    DriverDevmode* devmode;
    ~Free() { dm_FreeDevmode(devmode); }
  } freeIn{in};
  if (!settings.ok() || (header->pdmIn && !in)) return UI_SHEET_FAILED;
  if (in)
    dm_CopyOutsideDevmode(reinterpret_cast<const DriverDevmode*>(header->pdmIn),
                          std::span(reinterpret_cast<std::byte*>(in), DM_FULL_BYTES));
  // Without the printer's defaults there is nothing sound to hand out.
  if (!ui_BuildPrinterSettings(header->hPrinter, session.session, &settings)) return UI_SHEET_FAILED;
  if (in && !(header->fMode & DM_USER_DEFAULT) &&
      ddm_ValidateItem(session.session, kDmSize, in, settings.printerData, DM_MERGE_MODEL)) {
    if (!ddm_MergeDevmode(session.session, settings.devmode, in, settings.printerData, header->hPrinter,
                          DM_MERGE_MODEL))
      return UI_SHEET_FAILED;
    if (dm_IsWin8OrLater() && !ui_CopyDmColor(in, settings.devmode, settings.printerData)) return UI_SHEET_FAILED;
  }
  LONG driverExtra = -1;
  const bool publicOnly = in && ddm_ValidateItem(session.session, kSpecVersion, in, settings.printerData, DM_MERGE_MODEL) &&
                          ddm_ValidateItem(session.session, kDmSize, in, settings.printerData, DM_MERGE_MODEL) &&
                          dm_GetNumber(kDriverExtra, in, settings.printerData, &driverExtra) && driverExtra == 0;
  const DWORD length = publicOnly ? DM_PUBLIC_BYTES : DM_EXCHANGE_BYTES;
  std::memcpy(header->pdmOut, settings.devmode, length);
  if (publicOnly) header->pdmOut->dmDriverExtra = 0;
  return 1;
}

LONG ui_DocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = input;
  header.pdmOut = output;
  header.fMode = mode;
  if (!(mode & DM_PROMPT)) return ui_MergeDocumentNoUi(&header);
  DWORD result = 0;
  const LONG shown = ui_CallCommonPropertySheet(window, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                                                &result);
  return shown < 0 ? shown : static_cast<LONG>(result);
}

// DrvDocumentProperties: the document settings of the printer. window: the
// owner of a sheet; printer: the printer; deviceName: its name; output: the
// devmode to fill (null: only its size is asked); input: the application's
// devmode or null; mode: DM_* bits (0: only the size). Returns 1568 for a
// size query, 1 when the settings were taken (or the sheet closed with
// OK), 2 when a sheet was cancelled, -1 on a failure.
DRV_EXPORT LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                            DEVMODEW* input, DWORD mode) {
  trc_In(u"DrvDocumentProperties");
  LONG result = static_cast<LONG>(DM_EXCHANGE_BYTES);
  if (mode != 0 && output) {
    const LONG r = ui_DocumentProperties(window, printer, deviceName, output, input, mode);
    result = r > 0 ? 1 : r == 0 ? 2 : r;
  }
  trc_Out(u"DrvDocumentProperties RetValue = %ld", result);
  return result;
}

// DrvAdvancedDocumentProperties: the advanced document sheet over the
// application's devmode. output: the devmode to fill, or null (only the
// size is asked). Returns 1 when the settings were taken or only the size
// asked, 0 otherwise; the trace shows the inner answer.
DRV_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                                    DEVMODEW* output, DEVMODEW* input) {
  trc_In(u"DrvAdvancedDocumentProperties");
  const LONG inner = output ? ui_DocumentProperties(window, printer, deviceName, output, input, kAdvancedMode)
                            : static_cast<LONG>(DM_EXCHANGE_BYTES);
  trc_Out(u"DrvAdvancedDocumentProperties RetValue = %ld", inner);
  return inner > 0 ? 1 : 0;
}
