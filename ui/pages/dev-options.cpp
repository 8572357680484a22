// The device options page (template 503): the printer's trays with three
// settings of the chosen tray, the user name of a user media type, and the
// reading of the installed options, trays and network values from the
// printer itself with the status text of that reading.
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/stp.h"
#include "ctl-lists.h"
#include "dcf.h"
#include "mcl-trays.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pages-device.h"
#include "pv-pictures.h"
#include "ui-utils.h"

namespace {

// Identifies this page in the paper list rebuild, the procedure parameters, both descriptors and
// the page entry. It is separate from the template number 503.
constexpr LONG kPageIndex = 6;
constexpr DDMID kTrayId = 8208;
constexpr DDMID kStatusId = 8209;
constexpr DDMID kModelNameId = 259;
constexpr DDMID kRestoreTestId = 4360;
constexpr DDMID kSourceId = 265;
// The ids from here to kLastTrayPaper are walked as one unbroken range of fifteen after a reading,
// so the two bounds must agree with the entries of kIdsPaper.
constexpr DDMID kFirstTrayPaper = 6145;
constexpr DDMID kLastTrayPaper = 6159;
constexpr WORD kCustomPaper = 275;
constexpr LONG kPaperCombo = 1743;
constexpr LONG kFeedCombo = 1744;
constexpr LONG kMediaCombo = 1741;
constexpr LONG kMediaNameEdit = 1752;
constexpr LONG kMediaNameLabel = 1748;
constexpr LONG kStatusEdit = 1750;

// Both events call for the combos and the name edit to be bound again: the page coming to the
// front, and a refresh after some value changed.
bool local_IsShowMessage(UINT message, LPARAM lParam) {
  return pg_IsNotify(message, lParam, PSN_SETACTIVE) || message == WM_UI_REFRESH;
}

// An empty text in a setting (type 6, 2 bytes).
BOOL local_ClearText(const ControlContext* context, DDMID id) {
  // The size of 2 bytes is the terminating UTF-16 null alone. The caller can test the result, as
  // dev_ConfigStatusHandler does before it reloads its edit.
  DdmValue empty{};
  empty.text = u"";
  return ddm_SetValueChecked(id, context->devmode, context->printerData, 2, CMN_TYPE_WSTR, &empty);
}

// The column of a tray row a combo shows: paper, feed, media.
LONG local_TrayColumn(LONG controlId) {
  // The result indexes the id array filled by stp_GetStampPosition in dev_TrayPropertyHandler. For
  // any other control, -1 makes that handler leave the current binding alone.
  switch (controlId) {
    case kPaperCombo: return 0;
    case kFeedCombo: return 1;
    case kMediaCombo: return 2;
    default: return -1;
  }
}

// Option 275 of the tray's paper list is offered only while it is current.
void local_MarkCustomPaper(HWND page, const ControlRecord* record) {
  // The list and the value belong to the setting the combo is bound to at this moment, so the
  // binding to the chosen tray must be done before this call.
  OptionList* list = ui_GetCurrentOptionList(page, record);
  const SettingValue* current = ui_GetCurrentValue(page, record);
  if (!list || !current) return;
  // Little-endian holders: the low bytes carry the code for every width.
  DdmValue custom{};
  custom.i32 = kCustomPaper;
  const LONG option = ui_FindOptionIndex(list, &custom, current->type);
  // A list without the option has nothing to mark.
  if (option < 0) return;
  const bool isCurrent = val_GetInt(current->type, &current->value) == kCustomPaper;
  // The state is set in both directions on each show, so an option disabled under one tray becomes
  // selectable again under a tray that uses it.
  ui_SetOptionDisplayState(page, ui_GetCurrentSettingId(page, record), option,
                           isCurrent ? UI_STATE_SHOWN : UI_STATE_DISABLED);
}

}  // namespace

// List 1739: each activation chooses the first tray neither disabled nor
// hidden.
LONG dev_TraySelectHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra) {
  // The default handling comes first, and its result remains the answer for other messages and
  // when no tray could be chosen.
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (!pg_IsNotify(message, lParam, PSN_SETACTIVE)) return result;
  HWND page = ctx_GetWindow(context);
  // Row 0 is the fallback selection if the search below finds no usable tray. LB_SETCURSEL sends
  // no selection notification to the parent, so this does not count as a user's choice.
  SendDlgItemMessageW(page, record->controlId, LB_SETCURSEL, 0, 0);
  OptionList* list = ui_GetCurrentOptionList(page, record);
  const LONG count = opt_GetCount(list);
  for (LONG i = 0; i < count; ++i) {
    SHORT state = 0;
    // A row whose state cannot be read is passed over as well. With the states disabled, hidden
    // and shown for rows 0, 1 and 2, the code of row 2 is written.
    if (!ui_GetOptionDisplayState(page, kTrayId, i, &state, nullptr) || state == UI_STATE_DISABLED ||
        state == UI_STATE_HIDDEN)
      continue;
    if (!list->items) break;
    const WORD code = static_cast<WORD>(val_GetInt(list->valueType, &list->items[i].value));
    // The code goes into setting 8208, from which the three combos learn the chosen tray. A failed
    // write ends the search instead of trying the next row.
    if (fmap_SetValue(kTrayId, context->devmode, context->printerData, CMN_TYPE_WORD, 2, &code) != 0) break;
    // The row was only set to 0 above, so the control is loaded again from the value just written.
    // The answer is 0 if that succeeds and 1 if not.
    return ui_LoadControlValue(context, record) ? 0 : 1;
  }
  return result;
}

// Combos 1743, 1744 and 1741: the chosen tray's setting.
LONG dev_TrayPropertyHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRecord* record, const void* extra) {
  // One combo serves fifteen settings, one of which is current at a time. On a show message the
  // tray number from 8208 yields that tray's setting ids, the control's column picks one, and its
  // place in the record's id table becomes the current index. For example, if the paper combo gets
  // id 6147, it is bound to the third entry of kIdsPaper.
  HWND page = ctx_GetWindow(context);
  if (local_IsShowMessage(message, lParam) && page) {
    LONG tray = 0;
    WORD ids[4] = {};
    WORD fifth = 0;
    LONG index = 0;
    const LONG column = local_TrayColumn(record->controlId);
    // Each test guards the next: no column, no readable tray, an unknown tray, an id of 0 or an id
    // outside the record's table all leave the former binding in place.
    if (column >= 0 && pg_ReadNumber(context, kTrayId, &tray) &&
        stp_GetStampPosition(static_cast<WORD>(tray), ids, &fifth) && ids[column] != 0 &&
        ctl_FindSettingIndex(record, ids[column], &index))
      ui_SetCurrentSettingIndex(page, record, index);
    // Must follow the binding, because it reads the current setting's list and value.
    if (record->controlId == kPaperCombo) local_MarkCustomPaper(page, record);
  }
  // Runs last so that the default handling meets the setting of the chosen tray as the current
  // one.
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// Edit 1752: the user name of the chosen tray's media type.
LONG dev_MediaNameHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  // The edit follows the media combo: the media code chosen there decides which name setting is
  // bound, and the combo's display state decides whether the edit and its label are visible.
  // Outside a show message media stays null, so only the default handling runs.
  HWND page = ctx_GetWindow(context);
  const bool show = local_IsShowMessage(message, lParam) && page;
  bool found = false;
  const ControlRecord* media = show ? ui_FindPageControl(page, ctx_GetPageIndex(context), kMediaCombo) : nullptr;
  if (media) {
    const SettingValue* value = ui_GetCurrentValue(page, media);
    DDMID nameId = ACC_NO_FIELD_ID;
    found = value && fld_GetMediaNameId(static_cast<WORD>(val_GetInt(value->type, &value->value)), &nameId);
    LONG index = 0;
    // A media type without a user name binds the edit to the ACC_NO_FIELD_ID entry, if the record
    // has one, so that the edit does not stay on the name of the media chosen before.
    if (ctl_FindSettingIndex(record, found ? nameId : ACC_NO_FIELD_ID, &index))
      ui_SetCurrentSettingIndex(page, record, index);
  }
  // The default handling stands between the two halves: after the binding, which it works with,
  // and before the window states, which are set here last.
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND edit = show ? GetDlgItem(page, kMediaNameEdit) : nullptr;
  HWND label = show ? GetDlgItem(page, kMediaNameLabel) : nullptr;
  SHORT state = 0;
  if (edit && label && media && ui_GetControlDisplayState(page, media, &state, nullptr)) {
    if (state == UI_STATE_HIDDEN) {
      ctl_ShowControl(edit, UI_STATE_HIDDEN);
      ctl_ShowControl(label, UI_STATE_HIDDEN);
    } else {
      // Shown explicitly, since an earlier pass may have hidden both windows. They are enabled
      // only for a media type that has a name setting.
      ShowWindow(edit, SW_SHOW);
      ShowWindow(label, SW_SHOW);
      EnableWindow(edit, found);
      EnableWindow(label, found);
      if (!found) SetWindowTextW(edit, u"");
    }
  }
  return result;
}

namespace {

// The user paper slots as devconfig's size table.
std::vector<DcfPaperSize> local_UserPapers(PrinterDataBuffer* printerData) {
  LONG count = 0;
  std::vector<DcfPaperSize> papers;
  // Called without printer data, the function reports the number of slots in its first argument.
  if (!fld_GetUserPaperEntry(&count, nullptr, nullptr, nullptr, nullptr, nullptr) || count <= 0) return papers;
  for (LONG slot = 1; slot <= count; ++slot) {
    // Slots count from 1. The call takes the address of its index, so it gets a copy and the loop
    // counter stays untouched.
    LONG index = slot;
    WORD code = 0;
    LONG width = 0;
    LONG length = 0;
    // An unreadable slot is skipped, so the table can be shorter than count; callers must use its
    // own size.
    if (!fld_GetUserPaperEntry(&index, printerData, &code, &width, &length, nullptr)) continue;
    papers.push_back({code, static_cast<WORD>(width), static_cast<WORD>(length)});
  }
  return papers;
}

// A null array stores nothing whatever its count, and entries with id 0 are passed over. Results
// are not collected, so a refused value does not stop those after it.
void local_StoreValues(ControlContext* context, const SettingValue* values, WORD count) {
  for (WORD i = 0; values && i < count; ++i) {
    if (values[i].id == 0) continue;
    ddm_SetValueChecked(values[i].id, context->devmode, context->printerData, static_cast<LONG>(values[i].size),
                        values[i].type, &values[i].value);
  }
}

// The installed options of the first list go through the value check, so
// that their conflicts are shown.
void local_CheckOptions(ControlContext* context, const ControlRecord* record, const DeviceConfigResult* result) {
  for (WORD i = 0; result->options && i < result->optionCount; ++i) {
    const SettingValue& entry = result->options[i];
    if (entry.id == 0) continue;
    SettingValue current{};
    // The check compares a new value with the present one, so an option that has no readable
    // present value is left out.
    if (!ctx_GetSettingValue(context, entry.id, &current)) continue;
    WORD* changed = nullptr;
    if (ui_CheckValueChange(context, record, &current, nullptr, &entry.value, &changed) == 1 && changed) {
      // The id list ends with 0: for 4609, 4613, 0 the count n is 2.
      LONG n = 0;
      while (changed[n]) ++n;
      ctx_AppendRefreshIds(context, changed, n);
    }
    // The list belongs to this function once returned and is released whatever the check answered,
    // but only after its ids have been appended.
    if (changed) GlobalFree(changed);
  }
}

}  // namespace

// Button 1749: the printer's configuration read and applied.
LONG dev_GetInformationHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRecord* record, const void* extra) {
  const LONG answer = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId || HIWORD(wParam) != BN_CLICKED) return answer;
  HWND page = ctx_GetWindow(context);
  // Emptied before the reading, so the text of an earlier one does not stay visible if any step
  // below gives up.
  SetDlgItemTextW(page, kStatusEdit, u"");
  UiState* state = ui_GetUiState(page);
  SettingValue model{};
  // The model name is passed on as a text pointer, so the value must be of the string type.
  if (!state || !ctx_GetSettingValue(context, kModelNameId, &model) || model.type != CMN_TYPE_WSTR) return answer;
  // Held in a local variable because the call below receives a pointer into it; an empty table
  // goes as count 0 with a null pointer.
  const std::vector<DcfPaperSize> papers = local_UserPapers(context->printerData);
  DeviceConfigResult* result = nullptr;
  if (!dcf_GetAutoConfiguration(page, ctx_GetDriverData(context), state->portName, model.value.text,
                                static_cast<WORD>(papers.size()), papers.empty() ? nullptr : papers.data(), &result) ||
      !result)
    return answer;
  const SettingValue* status = result->networkAddress;
  if (status) {
    // The entry carries its own id, type and size. Without one, the stored status is emptied so
    // that it does not keep an earlier reading.
    ddm_SetValueChecked(status->id, context->devmode, context->printerData, static_cast<LONG>(status->size),
                        status->type, &status->value);
  } else {
    local_ClearText(context, kStatusId);
  }
  // The option check collects the ids to refresh, which are used further down, before the tray and
  // remaining values are stored.
  local_CheckOptions(context, record, result);
  local_StoreValues(context, result->trays, result->trayCount);
  local_StoreValues(context, result->others, result->otherCount);
  // The text still lies inside result, which is why result is released only at the end.
  SetDlgItemTextW(page, kStatusEdit, status && status->type == CMN_TYPE_WSTR && status->value.text
                                         ? status->value.text : u"");
  for (DDMID id = kFirstTrayPaper; id <= kLastTrayPaper; ++id) ui_RebuildOptionList(page, kPageIndex, id);
  ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
  // With no ids collected, a list holding only the end mark is passed in place of null, so the
  // page is refreshed either way.
  WORD none[] = {0};
  ui_RefreshPage(context, ctx_GetRefreshIds(context) ? ctx_GetRefreshIds(context) : none);
  // The outcome was set to 1 for the refresh and returns to 0 once that is done.
  ctx_SetOutcomeCode(context, 0);
  dcf_FreeAutoConfiguration(result);
  return answer;
}

// Button 1090: after the page's defaults, a printer without the test
// setting 4360 takes paper source 4.
LONG dev_RestoreDefaultsHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRecord* record, const void* extra) {
  if (message != WM_COMMAND) return 0;
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  // Only a default action that ended with 1 is followed by the source change, which is written to
  // the settings ctx_GetSettings hands out.
  if (ctx_GetActionResult(context) != 1 || !ctx_GetSettings(context, &devmode, &printerData)) return result;
  LONG test = 0;
  if (!pg_ReadNumber(context, kRestoreTestId, &test)) return 0;
  // Only the low byte counts: 0x0100 is treated as 0 and sets the source, while 0x0001 leaves it
  // alone.
  if ((test & 0xFF) == 0) {
    DdmValue four{};
    four.u16 = 4;
    if (!ddm_SetValueChecked(kSourceId, devmode, printerData, 2, CMN_TYPE_WORD, &four)) return 0;
  }
  return result;
}

// Edit 1750: a change of a device option or tray setting empties the
// status of the last reading.
LONG dev_ConfigStatusHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRecord* record, const void* extra) {
  if (message == WM_UI_REFRESH) {
    const WORD* ids = ctx_GetRefreshIds(context);
    // The stored text is emptied first and the edit then reloaded from it, so the two agree. If
    // clearing fails, the edit is not reloaded here.
    if (fld_IsPrinterDataId(ids) && local_ClearText(context, kStatusId)) ui_LoadControlValue(context, record);
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

namespace {

// These flags are combined with the setting id in one DWORD. The ids used here all fit in the low
// 16 bits.
constexpr DWORD kChecked = UI_CHECK_ON_ACTIVATE | UI_CHECK_ON_REFRESH;
#define DEV_ID(n) ((n) | kChecked)
constexpr DWORD kIdsTray[] = {DEV_ID(8208)};
constexpr DWORD kIdsPaper[] = {DEV_ID(6145), DEV_ID(6146), DEV_ID(6147), DEV_ID(6148), DEV_ID(6149),
                               DEV_ID(6150), DEV_ID(6151), DEV_ID(6152), DEV_ID(6153), DEV_ID(6154),
                               DEV_ID(6155), DEV_ID(6156), DEV_ID(6157), DEV_ID(6158), DEV_ID(6159)};
// Paper, feed and media ids form three adjoining runs of fifteen: 6145 to 6159, 6160 to 6174 and
// 6175 to 6189.
constexpr DWORD kIdsFeed[] = {DEV_ID(6160), DEV_ID(6161), DEV_ID(6162), DEV_ID(6163), DEV_ID(6164),
                              DEV_ID(6165), DEV_ID(6166), DEV_ID(6167), DEV_ID(6168), DEV_ID(6169),
                              DEV_ID(6170), DEV_ID(6171), DEV_ID(6172), DEV_ID(6173), DEV_ID(6174)};
constexpr DWORD kIdsMedia[] = {DEV_ID(6175), DEV_ID(6176), DEV_ID(6177), DEV_ID(6178), DEV_ID(6179),
                               DEV_ID(6180), DEV_ID(6181), DEV_ID(6182), DEV_ID(6183), DEV_ID(6184),
                               DEV_ID(6185), DEV_ID(6186), DEV_ID(6187), DEV_ID(6188), DEV_ID(6189)};
// A name id delivered by fld_GetMediaNameId can be bound only if it is listed here.
constexpr DWORD kIdsMediaName[] = {DEV_ID(36914), DEV_ID(6401), DEV_ID(6402), DEV_ID(6403), DEV_ID(6404),
                                   DEV_ID(6405)};
constexpr DWORD kIdsInfo[] = {DEV_ID(36895)};
constexpr DWORD kIdsStatus[] = {DEV_ID(8209)};
constexpr DWORD kIdsHidden[] = {DEV_ID(8210)};
constexpr DWORD kIdsOptions[] = {DEV_ID(4609), DEV_ID(4610), DEV_ID(4611), DEV_ID(4612), DEV_ID(4621),
                                 DEV_ID(4622), DEV_ID(4614), DEV_ID(4615), DEV_ID(4616), DEV_ID(4617),
                                 DEV_ID(4618), DEV_ID(4619), DEV_ID(4613)};
#undef DEV_ID

// Takes the array by reference, so the count follows the table when ids are added, and passing a
// plain pointer does not compile.
template <size_t N>
constexpr LONG local_Count(const DWORD (&)[N]) {
  return static_cast<LONG>(N);
}

constexpr ListControlParams kTrayRows = {LIST_ROWS_OPTIONS, 0, 0, LIST_DRAW_CALLBACK | LIST_STATE_ICONS, nullptr,
                                         {.draw = mcl_TrayListDraw}, nullptr};
constexpr ListControlParams kCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
constexpr EditParams kNameEdit = {EDIT_TEXT | EDIT_CUT_DECIMALS, 32, nullptr, nullptr, 0xFF};
constexpr EditParams kStatusText = {EDIT_TEXT | EDIT_CUT_DECIMALS, 255, nullptr, nullptr, 0};
constexpr ButtonParams kNoAction = {0, nullptr};
// Gives the default handling its restore action, on which dev_RestoreDefaultsHandler builds;
// kNoAction leaves the work of button 1749 to its handler.
constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};

// Ties each control to its setting ids, handler and parameters. Handlers recognise their control
// by the id in the record, which lets one function serve the three combos. Records with UI_NONE or
// without a handler still bring their setting ids to the page.
constexpr ControlRecord kRecords6[] = {
    {1310, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1739, local_Count(kIdsTray), kIdsTray, CTL_LISTBOX, dev_TraySelectHandler, &kTrayRows, 1740, 9089, nullptr},
    {1743, local_Count(kIdsPaper), kIdsPaper, CTL_COMBOBOX, dev_TrayPropertyHandler, &kCombo, 1745, 9090, nullptr},
    {1744, local_Count(kIdsFeed), kIdsFeed, CTL_COMBOBOX, dev_TrayPropertyHandler, &kCombo, 1746, 9091, nullptr},
    {1741, local_Count(kIdsMedia), kIdsMedia, CTL_COMBOBOX, dev_TrayPropertyHandler, &kCombo, 1747, 9092, nullptr},
    {1752, local_Count(kIdsMediaName), kIdsMediaName, CTL_EDIT, dev_MediaNameHandler, &kNameEdit, UI_NONE, UI_NONE,
     nullptr},
    {1749, local_Count(kIdsInfo), kIdsInfo, CTL_PUSHBUTTON, dev_GetInformationHandler, &kNoAction, UI_NONE, UI_NONE,
     nullptr},
    {1738, local_Count(kIdsInfo), kIdsInfo, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1750, local_Count(kIdsStatus), kIdsStatus, CTL_EDIT, dev_ConfigStatusHandler, &kStatusText, 1751, UI_NONE,
     nullptr},
    {1090, 0, nullptr, CTL_PUSHBUTTON, dev_RestoreDefaultsHandler, &kRestore, UI_NONE, UI_NONE, nullptr},
    {UI_NONE, local_Count(kIdsHidden), kIdsHidden, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1189, local_Count(kIdsOptions), kIdsOptions, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
};

constexpr LONG kReadOnly6[] = {1748, UI_NONE};
// A control and its label share a topic, as 1743 and 1745 do with 50030. The pair of zeros ends
// the table.
constexpr HelpPair kHelp6[] = {{1050, 5000},  {1046, 5000},  {3740, 50080}, {3741, 50080}, {3742, 50080},
                               {1310, 5010},  {1330, 5010},  {1740, 50010}, {1739, 50010}, {1749, 50020},
                               {1745, 50030}, {1743, 50030}, {1746, 50040}, {1744, 50040}, {1747, 50050},
                               {1741, 50050}, {1748, 50060}, {1752, 50060}, {1751, 50070}, {1750, 50070},
                               {1090, 1540},  {0, 0}};

constexpr ControlList kList6 = {kRecords6, static_cast<LONG>(std::size(kRecords6)), 9999, kHelp6, kReadOnly6, 0,
                                503};
constexpr PageProcedureParams kProc6 = {kPageIndex, UI_KIND_PAGE, nullptr, 0};
constexpr LONG kTitle = 4623;
// Differs from DeviceOptionsPage below only in the title: this one carries 4623, the other
// UI_NONE.
constexpr PageDescriptor kPage6 = {503, dev_OptionsPageProc, kPageIndex, kTitle, 0, nullptr, 0};

}  // namespace

// Holds no logic of its own; kProc6 tells the shared procedure which page the messages belong to.
INT_PTR CALLBACK dev_OptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kProc6, window, message, wParam, lParam);
}

const PageDescriptor DeviceOptionsPage = {503, dev_OptionsPageProc, kPageIndex, UI_NONE, 0, nullptr, 0};
// Joins the control list and the descriptor under the page index. It stores addresses, so both
// must be objects of static lifetime, as they are here.
const PageEntry PageEntry6 = {kPageIndex, &kList6, &kPage6};
