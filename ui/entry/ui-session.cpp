// The state of one open sheet: made when the sheet library asks the
// module to start a sheet, with the settings the sheet opens on, and freed
// when the sheet ends or could not be started.
#include "common/ddd.h"
#include "chk.h"
#include "common/session.h"
#include "fav.h"
#include "pvc-previews.h"
#include "sheet.h"
#include "tip-tips.h"
#include "tip-windows.h"
#include "ui.h"

namespace {

// The UiState's own records, in the reverse order of their making.
void local_FreeState(UiState* state) {
  if (!state) return;
  if (state->session) ddm_CloseSession(state->session);
  ddd_FreeMemory(state->printerName);
  if (state->pageHandles) GlobalFree(state->pageHandles);
  ddd_FreeMemory(state->driverString30);
  ui_FreePortName(state);
  chk_FreeMessages(&state->checkMessages);
  // A sheet that failed to start still owns its page table.
  if (state->pageTable) ui_FreePageTable(state->pageTable);
  pv_FreeBackgroundCache(state->pictures);
  pvc_FreeColourCache(state);
  tip_FreePictureTips(state);
  tip_FreeControlTips(state);
  ui_FreePageTitles(state);
  fav_FreeCatalog(state);
  GlobalFree(state);
}

}  // namespace

SheetSession* ui_CreateSession(HANDLE printer, const DEVMODEW* in) {
  UiSheetSettings settings{};
  if (!ui_LoadSheetSettings(printer, in, &settings)) return nullptr;
  auto* state = static_cast<UiState*>(GlobalAlloc(GPTR, sizeof(UiState)));
  SheetSession* session = nullptr;
  if (state) {
    state->printer = printer;
    // The job monitor is never present in this module.
    state->jobMonitor = 0;
    state->printerName = settings.printerName;
    state->driverString30 = settings.driverString30;
    settings.printerName = nullptr;
    settings.driverString30 = nullptr;
    const SettingsSet set{settings.devmode, settings.printerData, settings.extraSize, settings.extraData};
    if (ui_LoadPortName(state) && fav_CreateCatalog(state)) session = ses_Create(nullptr, state, &set, nullptr);
    if (!session) local_FreeState(state);
  }
  // The session holds copies of the settings.
  ui_FreeSheetSettings(&settings);
  return session;
}

void ui_DestroySession(SheetSession* session) {
  if (!session) return;
  local_FreeState(session->uiState);
  session->uiState = nullptr;
  ses_Destroy(&session);
}

UINT CALLBACK ui_PageCallback([[maybe_unused]] HWND window, [[maybe_unused]] UINT message,
                              [[maybe_unused]] PROPSHEETPAGEW* page) {
  return 1;
}
