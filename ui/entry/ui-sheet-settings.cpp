// The settings a sheet opens on: the printer's defaults converted to this
// driver with the caller's devmode merged, the printer's data with the
// sizes of the user paper slots, the private settings from the job's
// side-data file or the store the devmode names, and the user record the
// printer's defaults keep.
#include <cstring>
#include <vector>

#include "common/convert.h"
#include "common/ddd.h"
#include "common/devmode-save.h"
#include "common/devmode.h"
#include "common/fax.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/usr.h"
#include "common/values.h"
#include "ui.h"

namespace {

constexpr DDMID kDmSize = 4;
constexpr DDMID kSideDataPath = 374;
constexpr DDMID kPerUserSettings = 439;
// Slot n keeps its width at 5889 + n and its length at 5909 + n, so slot 3 uses 5892 and 5912.
// With 20 slots the widths end at 5908, just below the first length; a larger kUserSlots would
// make the two ranges overlap.
constexpr DDMID kSlotWidth = 5889;
constexpr DDMID kSlotLength = 5909;
constexpr DDMID kJobMonitorSwitch = 8201;
constexpr int kUserSlots = 20;
constexpr LONG kDefaultSlotWidth = 2100;
constexpr LONG kDefaultSlotLength = 2970;
constexpr WORD kTypeNumber = 1;

// The size of slot's form in 0.1 mm, or A4 when the spooler has none.
void local_SlotSize(const UiFormList& forms, int slot, LONG* width, LONG* length) {
  *width = kDefaultSlotWidth;
  *length = kDefaultSlotLength;
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  if (!cmn_MakeUserPaperName(slot, name)) return;
  const FORM_INFO_1W* form = ui_FindListedForm(&forms, name);
  // The spooler gives form sizes in thousandths of a millimetre. Adding 50 before dividing by 100
  // rounds to the nearest tenth: 215900 becomes 2159 and 279450 becomes 2795.
  if (!form) return;
  *width = (form->Size.cx + 50) / 100;
  *length = (form->Size.cy + 50) / 100;
}

bool local_WriteSlotSizes(HANDLE printer, PrinterDataBuffer* printerData) {
  UiFormList forms;
  ui_ReadFormList(printer, &forms);
  bool written = true;
  for (int slot = 0; written && slot < kUserSlots; ++slot) {
    LONG width = 0, length = 0;
    local_SlotSize(forms, slot, &width, &length);
    // No devmode is passed, so the sizes go to the printer's data alone. The first failed write
    // ends the loop, and the form list is still freed.
    written = dm_SetNumber(static_cast<DDMID>(kSlotWidth + slot), nullptr, printerData, width) &&
              dm_SetNumber(static_cast<DDMID>(kSlotLength + slot), nullptr, printerData, length);
  }
  ui_FreeFormList(&forms);
  return written;
}

// The caller's devmode merged when its dmSize is one the model knows.
bool local_MergeInput(HANDLE printer, DdmSession* session, const DEVMODEW* in, UiSheetSettings* out) {
  if (!in) return true;
  DriverDevmode* copy = dm_AllocDevmode(DM_KIND_FULL);
  if (!copy) return false;
  dm_CopyOutsideDevmode(reinterpret_cast<const DriverDevmode*>(in),
                        std::span(reinterpret_cast<std::byte*>(copy), DM_FULL_BYTES));
  bool merged = true;
  // An input that fails this check is ignored and the printer's defaults stand; merged is still
  // true, so the sheet opens. Only a failed allocation or a failed merge stops the load.
  if (ddm_ValidateItem(session, kDmSize, copy, out->printerData, DM_MERGE_MODEL))
    merged = ddm_MergeDevmode(session, out->devmode, copy, out->printerData, printer, DM_MERGE_MODEL) != FALSE;
  dm_FreeDevmode(copy);
  return merged;
}

// The private settings: from the side-data file 374 names, else from the
// store 439 names (374 then cleared), else the defaults.
void local_LoadPrivateSettings(HANDLE printer, DdmSession* session, UiSheetSettings* out) {
  LONG perUser = 0;
  dm_GetNumber(kPerUserSettings, out->devmode, out->printerData, &perUser);
  // Only the value 1 selects the user's store; perUser starts at 0, which means the printer's
  // data.
  const int store = perUser == 1 ? NDEV_STORE_USER : NDEV_STORE_PRINTER_DATA;
  // The clean-up runs before the path is tried, so a listed file that it removes can no longer be
  // loaded and the store is used instead.
  ui_CleanupTempFiles();
  WCHAR path[UI_SIDE_DATA_PATH_CHARS + 1] = {};
  if (ui_GetSideDataPath(out->devmode, out->printerData, path)) {
    if (fax_LoadSendList(printer, session, path, 0, out->devmode, &out->extraSize, &out->extraData)) return;
    fmap_SetTyped(out->devmode, out->printerData, kSideDataPath, CMN_TYPE_WSTR, static_cast<const WCHAR*>(u""));
  }
  if (fax_LoadSendList(printer, session, nullptr, store, out->devmode, &out->extraSize, &out->extraData)) return;
  // The defaults are written from DM_EXCHANGE_BYTES onwards, behind the part of the devmode that
  // ui_StoreDocumentResult copies to the application.
  ndev_GetDefaultNonDevDataFor(session, reinterpret_cast<BYTE*>(out->devmode) + DM_EXCHANGE_BYTES);
}

int local_Load(HANDLE printer, DdmSession* session, const DEVMODEW* in, UiSheetSettings* out) {
  DWORD size = DM_EXCHANGE_BYTES;
  PRINTER_INFO_2W* info = dm_ConvertForPrinter(printer, session, out->devmode, &size, nullptr);
  const BOOL haveData = dm_InitFromPrinterData(printer, out->printerData, session);
  if (info && info->pPrinterName) out->printerName = ddd_CopyText(info->pPrinterName);
  cmn_SafeGlobalFree(info);
  if (!info && !haveData) return 0;
  if (!local_MergeInput(printer, session, in, out)) return 0;
  ui_RegisterForms(printer, session);
  if (!local_WriteSlotSizes(printer, out->printerData)) return 0;
  WORD type = 0;
  DWORD bytes = 0;
  DdmValue value{};
  // The switch is on only for a default that is found, is a number and is not zero; a failed
  // lookup counts as off and does not stop the load.
  out->jobMonitorSwitch = ddm_GetDefaultById(session, kJobMonitorSwitch, &type, &bytes, &value) == 1 &&
                                  type == kTypeNumber && value.u32 != 0
                              ? TRUE
                              : FALSE;
  if (ddd_GetNamedText(&session->main, 0, &out->driverString30) != DDD_OK || !out->driverString30) return 0;
  // Must come before the private settings are loaded, because their clean-up of temporary files
  // asks for this key.
  fax_SetTempFileKey(&session->main);
  local_LoadPrivateSettings(printer, session, out);
  // Read afresh, since the loading of the private settings was handed the same devmode and printer
  // data.
  LONG perUser = 0;
  dm_GetNumber(kPerUserSettings, out->devmode, out->printerData, &perUser);
  // Mirrors local_StoreOf, which writes 0 when the record goes to the printer's data and 1
  // otherwise. A record that cannot be loaded is skipped without failing the sheet.
  if (perUser != 1) {
    std::vector<BYTE> record(USR_RECORD_BYTES, 0);
    if (usr_LoadUserSettingInfo(printer, session, record.data(), USR_PART_PRINTER_DATA))
      dm_WriteUserSettingFields(printer, session, out->printerData, record.data(), USR_PART_PRINTER_DATA);
  }
  return 1;
}

}  // namespace

// Returns 1 with out owning its buffers, which the caller releases with ui_FreeSheetSettings, or 0
// with out empty. The session opened here serves the load only and is closed on both outcomes.
int ui_LoadSheetSettings(HANDLE printer, const DEVMODEW* in, UiSheetSettings* out) {
  if (!out) return 0;
  *out = UiSheetSettings{};
  if (!printer) return 0;
  DdmSession* session = ddm_OpenSession(printer);
  if (!session) return 0;
  out->devmode = dm_AllocDevmode(DM_KIND_FULL);
  out->printerData = static_cast<PrinterDataBuffer*>(GlobalAlloc(GPTR, SPL_PRINTERDATA_BUFFER_BYTES));
  const int loaded = out->devmode && out->printerData ? local_Load(printer, session, in, out) : 0;
  ddm_CloseSession(session);
  if (!loaded) ui_FreeSheetSettings(out);
  return loaded;
}

// Accepts partly filled settings, as a failed load leaves them, and empties the record so that a
// second call finds no old pointers. A caller that takes over a text must null its field first, as
// ui_CreateSession does with printerName and driverString30, or the text is freed here too.
void ui_FreeSheetSettings(UiSheetSettings* settings) {
  if (!settings) return;
  dm_FreeDevmode(settings->devmode);
  if (settings->printerData) GlobalFree(settings->printerData);
  cmn_SafeGlobalFree(settings->extraData);
  ddd_FreeMemory(settings->printerName);
  ddd_FreeMemory(settings->driverString30);
  *settings = UiSheetSettings{};
}
