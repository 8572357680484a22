// Plain accessors of the sheet's records: the settings of a page window,
// the fields of the UiState and of the per-message ControlContext.
#include <cstring>

#include "common/fmap.h"
#include "common/session.h"
#include "common/text.h"
#include "sheet.h"

namespace {

BOOL local_SetSettings(const SettingsSet* set, DriverDevmode** devmode, PrinterDataBuffer** printerData) {
  if (devmode) *devmode = set ? set->devmode : nullptr;
  if (printerData) *printerData = set ? set->printerData : nullptr;
  return set && set->devmode && set->printerData;
}

}  // namespace

// ------------------------------------------------------ window accessors

// ui_GetPageSettings: the current set of the window's SheetSession.
// Returns 1 with both outs, 0 (outs null) without a valid set.
BOOL ui_GetPageSettings(HWND window, DriverDevmode** devmode, PrinterDataBuffer** printerData) {
  SheetSession* session = ui_GetSheetSession(window);
  return local_SetSettings(session ? session->current : nullptr, devmode, printerData);
}

// ui_GetOriginalSettings: the initial set of the window's SheetSession.
BOOL ui_GetOriginalSettings(HWND window, DriverDevmode** devmode, PrinterDataBuffer** printerData) {
  SheetSession* session = ui_GetSheetSession(window);
  return local_SetSettings(session ? session->initial : nullptr, devmode, printerData);
}

// ui_GetDriverData: the DdmSession of the window's sheet, or null.
DdmSession* ui_GetDriverData(HWND window) {
  UiState* state = ui_GetUiState(window);
  return state ? state->session : nullptr;
}

// ---------------------------------------------------- UiState accessors

// ui_LoadFeatureBits: the two feature words of the sheet's driver data.
// Returns 1, 0 without a state or an open driver data.
BOOL ui_LoadFeatureBits(UiState* state) {
  if (!state || !state->session) return FALSE;
  return cmn_GetFeatureBits(&state->session->main, state->featureWords);
}

// ui_InitMeasureSystem: the user locale's measurement system when driver
// feature 0x800000 is set, else metric. Returns 1, 0 for null or an
// unreadable locale (the system then stays metric).
BOOL ui_InitMeasureSystem(UiState* state) {
  if (!state) return FALSE;
  state->measureSystem = UI_MEASURE_METRIC;
  if (!ui_HasFeature(state, 0x800000)) return TRUE;
  WCHAR text[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8) <= 0) return FALSE;
  state->measureSystem = cmn_WideToInt(text) == 1 ? UI_MEASURE_US : UI_MEASURE_METRIC;
  return TRUE;
}

// ui_ResetUnit: the length unit follows the measurement system again.
BOOL ui_ResetUnit(UiState* state) {
  if (!state) return FALSE;
  state->lengthUnit = state->measureSystem;
  return TRUE;
}

// ui_SetUnit: 0 millimetres, 1 inches.
BOOL ui_SetUnit(UiState* state, SHORT unit) {
  if (!state) return FALSE;
  state->lengthUnit = unit;
  return TRUE;
}

// ui_GetUnit: the length unit shown (0 for null).
SHORT ui_GetUnit(const UiState* state) { return state ? state->lengthUnit : 0; }

// ui_GetHelpPathBuffer: the 260-character help file path of the state.
WCHAR* ui_GetHelpPathBuffer(UiState* state) { return state ? state->helpPath : nullptr; }

// ui_GetHelpFilePath: the help file path (empty until loaded), null for null.
const WCHAR* ui_GetHelpFilePath(const UiState* state) { return state ? state->helpPath : nullptr; }

// ui_LoadPortName: the port of the sheet's printer (PRINTER_INFO_2), once.
// Returns 1 when a name is held, 0 when it cannot be read.
BOOL ui_LoadPortName(UiState* state) {
  if (!state) return FALSE;
  if (state->portName) return TRUE;
  DWORD needed = 0;
  GetPrinterW(state->printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return FALSE;
  auto* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
  if (!buffer) return FALSE;
  BOOL ok = FALSE;
  if (GetPrinterW(state->printer, 2, buffer, needed, &needed)) {
    PRINTER_INFO_2W info;
    memcpy(&info, buffer, sizeof info);
    const WCHAR* port = info.pPortName ? info.pPortName : u"";
    size_t chars = cmn_WideLengthMax(port, 0x7FFFFFFF) + 1;
    state->portName = static_cast<WCHAR*>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
    if (state->portName) {
      memcpy(state->portName, port, chars * sizeof(WCHAR));
      ok = TRUE;
    }
  }
  GlobalFree(buffer);
  return ok;
}

// ui_FreePortName: frees the held port name.
BOOL ui_FreePortName(UiState* state) {
  if (!state) return FALSE;
  if (state->portName) GlobalFree(state->portName);
  state->portName = nullptr;
  return TRUE;
}

LONG ui_GetSheetStepDone(const UiState* state) { return state ? state->sheetStepDone : 0; }

BOOL ui_SetSheetStepDone(UiState* state, LONG done) {
  if (!state) return FALSE;
  state->sheetStepDone = done;
  return TRUE;
}

LONG ui_GetActivePage(const UiState* state) { return state ? state->activePage : 0; }

SHORT ui_GetPrevAccountMode(const UiState* state) { return state ? state->prevAccountMode : 0; }

BOOL ui_SetPrevAccountMode(UiState* state, SHORT mode) {
  if (!state) return FALSE;
  state->prevAccountMode = mode;
  return TRUE;
}

SHORT ui_GetSubDialogTitleItem(const UiState* state) { return state ? state->subDialogTitleItem : 0; }

BOOL ui_SetSubDialogTitleItem(UiState* state, SHORT item) {
  if (!state) return FALSE;
  state->subDialogTitleItem = item;
  return TRUE;
}

// ui_AllocPageTitles: count empty slots and the terminating null.
BOOL ui_AllocPageTitles(UiState* state, LONG count) {
  if (!state || count < 0) return FALSE;
  ui_FreePageTitles(state);
  state->pageTitles = static_cast<WCHAR**>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(count) + 1) * sizeof(WCHAR*)));
  return state->pageTitles != nullptr;
}

// ui_FreePageTitles: frees every title and the array.
BOOL ui_FreePageTitles(UiState* state) {
  if (!state) return FALSE;
  if (state->pageTitles) {
    for (WCHAR** title = state->pageTitles; *title; ++title) GlobalFree(*title);
    GlobalFree(state->pageTitles);
  }
  state->pageTitles = nullptr;
  return TRUE;
}

HWND ui_GetTooltipWindow(const UiState* state, SHORT pageKind) {
  if (!state) return nullptr;
  return pageKind == UI_KIND_PAGE ? state->tooltipKind1 : state->tooltipKind34;
}

BOOL ui_SetTooltipWindow(UiState* state, SHORT pageKind, HWND tooltip) {
  if (!state) return FALSE;
  (pageKind == UI_KIND_PAGE ? state->tooltipKind1 : state->tooltipKind34) = tooltip;
  return TRUE;
}

WCHAR* ui_GetTextBuffer(UiState* state) { return state ? state->textBuffer : nullptr; }

// ui_SetTextBuffer: the text (null: empty) when its ANSI form is shorter
// than 128 bytes; otherwise the buffer is emptied. Returns 1 when taken.
BOOL ui_SetTextBuffer(UiState* state, const WCHAR* text) {
  if (!state) return FALSE;
  state->textBuffer[0] = 0;
  if (!text) return TRUE;
  int bytes = cmn_WideToMultiByteCount(0, text, nullptr, 0);  // with the terminator
  if (bytes <= 0 || bytes - 1 >= UI_TEXT_BUFFER_CHARS) return FALSE;
  int chars = cmn_WideLengthMax(text, UI_TEXT_BUFFER_CHARS - 1);
  memcpy(state->textBuffer, text, static_cast<size_t>(chars) * sizeof(WCHAR));
  state->textBuffer[chars] = 0;
  return TRUE;
}

void* ui_GetPictureTips(const UiState* state) { return state ? state->pictureTips : nullptr; }

BOOL ui_SetPictureTips(UiState* state, void* tips) {
  if (!state) return FALSE;
  state->pictureTips = tips;
  return TRUE;
}

void* ui_GetControlTips(const UiState* state) { return state ? state->controlTips : nullptr; }

BOOL ui_SetControlTips(UiState* state, void* tips) {
  if (!state) return FALSE;
  state->controlTips = tips;
  return TRUE;
}

BOOL ui_SetFavoriteCatalog(UiState* state, FavoriteCatalog* catalog) {
  if (!state) return FALSE;
  state->favorites = catalog;
  return TRUE;
}

FavoriteCatalog* ui_GetFavoriteCatalog(const UiState* state) { return state ? state->favorites : nullptr; }

FavoriteCatalog* ui_GetPageFavoriteCatalog(HWND window) { return ui_GetFavoriteCatalog(ui_GetUiState(window)); }

const DWORD* ui_GetFeatureWords(const UiState* state) { return state ? state->featureWords : nullptr; }

// -------------------------------------------------------- ControlContext

// ctx_Init: the context of one message of a page window. Returns 1, 0 for
// a null context.
BOOL ctx_Init(ControlContext* context, HWND window, HWND owner, LONG pageIndex, LONG message, SHORT pageKind) {
  if (!context) return FALSE;
  *context = {};
  context->window = window;
  context->owner = owner;
  context->pageIndex = pageIndex;
  context->message = message;
  context->pageKind = pageKind;
  if (UiState* state = ui_GetUiState(window)) {
    context->permission = static_cast<LONG>(state->permission);
    context->session = state->session;
  }
  ui_GetPageSettings(window, &context->devmode, &context->printerData);
  return TRUE;
}

LONG ctx_GetMessage(const ControlContext* context) { return context ? context->message : 0; }

BOOL ctx_SetMessage(ControlContext* context, LONG message) {
  if (!context) return FALSE;
  context->message = message;
  return TRUE;
}

BOOL ctx_SetActionResult(ControlContext* context, LONG result) {
  if (!context) return FALSE;
  context->actionResult = result;
  return TRUE;
}

LONG ctx_GetActionResult(const ControlContext* context) { return context ? context->actionResult : 0; }

HWND ctx_GetWindow(const ControlContext* context) { return context ? context->window : nullptr; }

HWND ctx_GetOwner(const ControlContext* context) { return context ? context->owner : nullptr; }

LONG ctx_HasPermission(const ControlContext* context) { return context ? context->permission : 0; }

LONG ctx_GetPageIndex(const ControlContext* context) { return context ? context->pageIndex : 0; }

LONG ctx_GetOutcome(const ControlContext* context) { return context ? context->outcome : 0; }

BOOL ctx_SetOutcomeCode(ControlContext* context, LONG code) {
  if (!context) return FALSE;
  context->outcome = code;
  return TRUE;
}

// ctx_SetOutcome: outcome, refresh list and causing control; a previous
// list other than the new one is freed.
BOOL ctx_SetOutcome(ControlContext* context, LONG code, WORD* refreshIds, const ControlRecord* control) {
  if (!context) return FALSE;
  if (context->refreshIds && context->refreshIds != refreshIds) GlobalFree(context->refreshIds);
  context->outcome = code;
  context->refreshIds = refreshIds;
  context->control = control;
  return TRUE;
}

WORD* ctx_GetRefreshIds(const ControlContext* context) { return context ? context->refreshIds : nullptr; }

BOOL ctx_SetRefreshIds(ControlContext* context, WORD* refreshIds) {
  if (!context) return FALSE;
  context->refreshIds = refreshIds;
  return TRUE;
}

// ctx_IsRefreshId: 1 when the zero-terminated refresh list names the DDMID.
BOOL ctx_IsRefreshId(const ControlContext* context, DDMID id) {
  if (!context || !context->refreshIds || id == 0) return FALSE;
  for (const WORD* p = context->refreshIds; *p; ++p) {
    if (*p == id) return TRUE;
  }
  return FALSE;
}

ControlHandler ctx_GetNextHandler(const ControlContext* context) { return context ? context->nextHandler : nullptr; }

const ControlRecord* ctx_GetControl(const ControlContext* context) { return context ? context->control : nullptr; }

LONG ctx_GetMode(const ControlContext* context) { return context ? context->mode : -1; }

BOOL ctx_SetMode(ControlContext* context, LONG mode) {
  if (!context) return FALSE;
  context->mode = mode;
  return TRUE;
}

DdmSession* ctx_GetDriverData(const ControlContext* context) { return context ? context->session : nullptr; }

PrinterDataBuffer* ctx_GetPrinterData(const ControlContext* context) {
  return context ? context->printerData : nullptr;
}

// ctx_GetSettings: the devmode and printer data of the context; 1 when both
// are present.
BOOL ctx_GetSettings(const ControlContext* context, DriverDevmode** devmode, PrinterDataBuffer** printerData) {
  if (devmode) *devmode = context ? context->devmode : nullptr;
  if (printerData) *printerData = context ? context->printerData : nullptr;
  return context && context->devmode && context->printerData;
}

// ctx_GetSettingsSet: the page's current set (devmode, printer data and
// extra data) as a view; nothing is copied. 1 when valid.
BOOL ctx_GetSettingsSet(const ControlContext* context, SettingsSet* set) {
  if (!set) return FALSE;
  *set = {};
  if (!context) return FALSE;
  SheetSession* session = ui_GetSheetSession(context->window);
  if (session && session->current) *set = *session->current;
  set->devmode = context->devmode;
  set->printerData = context->printerData;
  return ses_IsSettingsSetValid(set);
}

SHORT ctx_GetPageKind(const ControlContext* context) { return context ? context->pageKind : 0; }

// ctx_GetSettingValue: the setting read through the field map from the
// context's settings into value. Returns 1 on success.
BOOL ctx_GetSettingValue(const ControlContext* context, DDMID id, SettingValue* value) {
  if (!context || !value || !context->devmode) return FALSE;
  SettingValue read{};
  read.id = id;
  BYTE holder[8] = {};
  if (fmap_GetValue(id, context->devmode, context->printerData, &read.type, &read.size, holder) != 0) return FALSE;
  memcpy(&read.value, holder, sizeof read.value);
  *value = read;
  return TRUE;
}
