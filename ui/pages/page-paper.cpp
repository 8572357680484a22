// The paper page (page 1, template 520), its paper-options dialog (page 16,
// template 529) and the paper-feed list of sub-entry 15: the records of
// their controls and the handlers of the paper page's own behaviour (zoom,
// copies, paper lists, job-kind details, the extra restore steps) and of
// the paper-options groups.
#include <cstring>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/values.h"
#include "ctl-lists.h"
#include "ctl-summary.h"
#include "ctl-types.h"
#include "ctl-buttons.h"
#include "ctl-edits.h"
#include "fav.h"
#include "fav-manage.h"
#include "img-pictures.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pv-pictures.h"
#include "tip-tips.h"
#include "ui-utils.h"

// The settings every paper-related page watches, in one list.
const DWORD PaperPageLevelIds[UI_PAGE_LEVEL_ID_COUNT] = {
    8,   262, 294, 7,   18,   16,  270,  1313, 295,  264,  321,  296,  1285, 297,  322,  446,  320,  341,  342,  343,
    327, 328, 437, 441, 5154, 445, 1328, 332,  458,  339,  1330, 448,  449,  450,  1296, 1297, 1298, 1299, 1300, 1301};

namespace {

// ------------------------------------------------------------- parameters

constexpr NumberFormat kWhole = {0, 0};
constexpr NumberFormat kWholeScaled = {0, 1};
constexpr EditParams kZoomEdit = {0x0021, 3, nullptr, &kWhole, 0};
// This block is constant and shared, so local_CopiesEdit leaves it alone: it hands the default a
// copy whose maxLength comes from the range of the sheet at hand.
constexpr EditParams kCopiesEdit = {0x0021, 3, nullptr, &kWhole, 0};
constexpr EditParams kRepeatEdit = {0x0021, 2, nullptr, &kWhole, 0};
constexpr EditParams kShiftEdit = {0x0421, 3, nullptr, &kWholeScaled, 0};

constexpr ListControlParams kCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
// The five picture combos below differ from kCombo in this extra flag and in the function that
// supplies their pictures; the flag and the function go together.
constexpr WORD kPictureFlags = LIST_STATE_ICONS | LIST_PICTURES;
constexpr ListControlParams kPagesPerSheetCombo = {LIST_ROWS_OPTIONS, 0, 0, kPictureFlags, nullptr, {},
                                                   img_PagesPerSheetPicture};
constexpr ListControlParams kPageOrderCombo = {LIST_ROWS_OPTIONS, 0, 0, kPictureFlags, nullptr, {},
                                               img_PageOrderPicture};
constexpr ListControlParams kDuplexCombo = {LIST_ROWS_OPTIONS, 0, 0, kPictureFlags, nullptr, {}, img_DuplexPicture};
constexpr ListControlParams kColourModeCombo = {LIST_ROWS_OPTIONS, 0, 0, kPictureFlags, nullptr, {},
                                                img_ColorModePicture};
constexpr ListControlParams kPosterCombo = {LIST_ROWS_OPTIONS, 0, 0, kPictureFlags, nullptr, {},
                                            img_PosterSizePicture};

constexpr StaticParams kStateOnly = {CTL_STATIC_STATE_ONLY, UI_NONE};

constexpr LONG kOrientationButtons[] = {3836, 3837};
// The count is written by hand and must match the array above. Each button of a group has its own
// record, and all records of one group name the same setting and this same parameter block.
constexpr RadioGroupParams kOrientationGroup = {2, kOrientationButtons};
constexpr LONG kBookletButtons[] = {1513, 1514, 1515};
constexpr RadioGroupParams kBookletGroup = {3, kBookletButtons};
constexpr LONG kBindingButtons[] = {1496, 1497};
constexpr RadioGroupParams kBindingGroup = {2, kBindingButtons};
constexpr LONG kFoldButtons[] = {1507, 1517, 1518};
constexpr RadioGroupParams kFoldGroup = {3, kFoldButtons};
constexpr LONG kUnitButtons[] = {1752, 1753};
constexpr RadioGroupParams kUnitGroup = {2, kUnitButtons};

constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};
// The dialogs open after the constraints of their button's setting are
// checked.
constexpr SubDialogTarget kOptionsTarget = {&PaperOptionsDialog, 1, 36891};
constexpr LONG kPaperSizeCaption = 1816;
constexpr SubSheetTarget kPaperSizeTarget = {PaperSizeSheetEntries, 3, UI_NONE, 0, 0, kPaperSizeCaption, 0};
// One target for each job kind from 1 to 4, so the index is the kind less one: kind 1 opens
// JobKindDialogs[0]. Kind 0 has no target; kJobKindRecords makes up the shift.
constexpr SubDialogTarget kJobKindTargets[4] = {
    {&JobKindDialogs[0], 1, 36896}, {&JobKindDialogs[1], 1, 36896},
    {&JobKindDialogs[2], 1, 36896}, {&JobKindDialogs[3], 1, 36896}};
// A button reaches its dialog through a chain of pointers: record, button parameters, target, page
// descriptor. Each link therefore has to be an object that lives as long as the program, and a
// target must be defined before the parameters that point to it.
constexpr ButtonParams kOptionsDialog = {CTL_ACTION_SUBDIALOG, &kOptionsTarget};
// The favourites' save dialog.
constexpr SubDialogTarget kSaveFavouriteDialog = {&FavoriteSaveDialog, 0, 0};
constexpr ButtonParams kSaveFavourite = {CTL_ACTION_SUBDIALOG, &kSaveFavouriteDialog};
// The favourites' manage dialog.
constexpr SubDialogTarget kManageFavouriteDialog = {&FavoriteManageDialog, 0, 0};
constexpr ButtonParams kFavourites = {CTL_ACTION_SUBDIALOG, &kManageFavouriteDialog};
constexpr ButtonParams kPaperSizeSheet = {CTL_ACTION_SUBSHEET, &kPaperSizeTarget};
constexpr ButtonParams kJobKindDialogs[4] = {{CTL_ACTION_SUBDIALOG, &kJobKindTargets[0]},
                                             {CTL_ACTION_SUBDIALOG, &kJobKindTargets[1]},
                                             {CTL_ACTION_SUBDIALOG, &kJobKindTargets[2]},
                                             {CTL_ACTION_SUBDIALOG, &kJobKindTargets[3]}};

// Records hold a pointer to their flags, not the flags themselves, so each value in use needs a
// named object of static lifetime.
constexpr DWORD kFlagsKeep = UI_RECORD_KEEP_ENABLED;
constexpr DWORD kFlagsLabel = UI_RECORD_LABEL_FOLLOWS;

// A record takes its settings as a count and a pointer. A control with a single setting therefore
// needs an array of one, while the page-level records pass PaperPageLevelIds through the same two
// fields.
constexpr DWORD kId7[] = {7};
constexpr DWORD kId8[] = {8};
constexpr DWORD kId12[] = {12};
constexpr DWORD kId16[] = {16};
constexpr DWORD kId262[] = {262};
constexpr DWORD kId263[] = {263};
constexpr DWORD kId264[] = {264};
constexpr DWORD kId270[] = {270};
constexpr DWORD kId294[] = {294};
constexpr DWORD kId295[] = {295};
constexpr DWORD kId296[] = {296};
constexpr DWORD kId321[] = {321};
constexpr DWORD kId322[] = {322};
constexpr DWORD kId323[] = {323};
constexpr DWORD kId324[] = {324};
constexpr DWORD kId334[] = {334};
constexpr DWORD kId437[] = {437};
constexpr DWORD kId446[] = {446};
constexpr DWORD kId1281[] = {1281};
constexpr DWORD kId1285[] = {1285};
constexpr DWORD kId1291[] = {1291};
constexpr DWORD kId1292[] = {1292};
constexpr DWORD kId1328[] = {1328};
constexpr DWORD kId1330[] = {1330};
constexpr DWORD kId1337[] = {1337};
constexpr DWORD kId36880[] = {36880};
constexpr DWORD kId36890[] = {36890};
constexpr DWORD kId36891[] = {36891};
constexpr DWORD kId36896[] = {36896};
constexpr DWORD kId36897[] = {36897};

constexpr DDMID kJobKindId = 334;
// The check box bound to DDMID 1281, the manual-zoom switch. local_ZoomEdit has to know it,
// because moving from the edit to this box must not bring up the range message.
constexpr LONG kManualZoomBox = 1184;
constexpr DWORD kPostJobKindFeature = 0x10000000;

// ---------------------------------------------------------------- helpers



// local_RefreshHolds: a WM_UI_REFRESH whose refresh-id list holds the DDMID.


LONG local_DigitCount(LONG value) {
  // Counting starts at one so that 0 has one digit. Each division by ten adds another: 999 goes to
  // 99 and 9, which gives 3. A minus sign is not counted.
  LONG digits = 1;
  for (LONG rest = value < 0 ? -value : value; rest >= 10; rest /= 10) ++digits;
  return digits;
}

// ------------------------------------------------------- zoom edit 1010

// The zoom value brought in line with the manual-zoom switch before the
// edit shows it; false when that failed.
bool local_SyncZoom(ControlContext* context, UINT message, LPARAM lParam, const ControlRecord* record) {
  HWND page = ctx_GetWindow(context);
  LONG manual = 0;
  SHORT state = 0;
  // The switch decides everything that follows, so a failed read ends the refresh here;
  // local_ZoomEdit then returns without running the default.
  if (!pg_ReadNumber(context, 1281, &manual)) return false;
  ctl_ShowControlById(page, record, &state);
  SettingValue* shown = ui_GetControlValue(context, record, 0);
  if (manual != 0) {
    // Only a refresh that names the switch itself puts the zoom back to 100. Any other refresh in
    // manual mode leaves the value as it is; without this test a change of some other setting
    // would overwrite what the user typed.
    if (!pg_RefreshHolds(context, message, lParam, 1281)) return true;
    SetFocus(GetDlgItem(page, record->controlId));
    if (!shown) return false;
    // A shown value without a type yet is treated as a SHORT, which is also the member the 100 is
    // stored in.
    WORD type = shown->type ? shown->type : CMN_TYPE_SHORT;
    DdmValue hundred{};
    hundred.i16 = 100;
    DriverDevmode* devmode = nullptr;
    PrinterDataBuffer* printerData = nullptr;
    ctx_GetSettings(context, &devmode, &printerData);
    // The setting is written first and the shown value follows only on success, so a refused write
    // does not leave the edit showing 100 over a different setting.
    if (fmap_SetValue(ctl_GetSettingId(record, 0), devmode, printerData, type, 2, &hundred) != 0) return false;
    val_Copy(type, &shown->value, &hundred);
    return true;
  }
  // From here on the switch is off and the zoom is the computed scale percentage. A control that
  // is neither shown nor read-only needs no value, and that counts as success, so the default
  // still runs.
  if (state != UI_STATE_SHOWN && state != UI_STATE_READONLY) return true;
  LONG percent = 0;
  if (!shown || !ui_GetScalePercent(context, &percent)) return false;
  DdmValue fitted{};
  // The percentage goes into the member that fits the type of the shown value: 16 bits for SHORT
  // and WORD, 32 bits for the rest.
  if (shown->type == CMN_TYPE_SHORT || shown->type == CMN_TYPE_WORD)
    fitted.i16 = static_cast<SHORT>(percent);
  else
    fitted.i32 = percent;
  WORD* changed = nullptr;
  // Only -1 counts as a refusal. The buffer the check may hand back is not used here, but it
  // belongs to this function and is freed before the result is looked at, so the failing path does
  // not leak it.
  LONG checked = ui_CheckValueChange(context, record, shown, nullptr, &fitted, &changed);
  if (changed) GlobalFree(changed);
  if (checked == -1) return false;
  shown->value = fitted;
  return true;
}

// The range message of the zoom for the value the edit's setting holds.
LONG local_CheckZoomRange(ControlContext* context, const ControlRecord* record) {
  HWND page = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(page);
  // The message can take the focus from the page and so bring another EN_KILLFOCUS into
  // local_ZoomEdit. The flag in the page's UI state makes that nested call return 0 at once
  // instead of raising a second message.
  if (!state || state->zoomRangeCheck) return 0;
  const DDMID id = ui_GetCurrentSettingId(page, record);
  SettingValue value{};
  // A value that cannot be read is the only case that returns 1, which local_ZoomEdit passes on as
  // its own result. A value out of range still returns 0 after its message.
  if (!ctx_GetSettingValue(context, id, &value)) return 1;
  ConstraintContext settings = {ctx_GetDriverData(context), nullptr, nullptr};
  ctx_GetSettings(context, &settings.devmode, &settings.printerData);
  ConstraintChange change = {id, value.type, &value.value};
  // The flag is raised only around the call. All early returns lie before this line, so none of
  // them can leave it set and silence later checks.
  state->zoomRangeCheck = 1;
  cst_ShowRangeMessage(page, &settings, &change);
  state->zoomRangeCheck = 0;
  return 0;
}

// A refresh first brings the value into line with the manual-zoom switch, then the default shows
// it. Leaving the edit or the page works the other way round: the default takes in the typed text
// first, and the range is checked afterwards on the value the setting then holds.
LONG local_ZoomEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  // When the value cannot be synchronised the default is skipped, so the edit keeps its present
  // text.
  if (ctl_IsRefreshMessage(message, lParam) && !local_SyncZoom(context, message, lParam, record)) return 0;
  HWND page = ctx_GetWindow(context);
  HWND edit = GetDlgItem(page, record->controlId);
  const bool leaving = message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == EN_KILLFOCUS;
  // The focus has moved on already; the control it went to is taken before
  // the default, whose refusal of the typed value brings it back.
  const int to = leaving ? GetDlgCtrlID(GetFocus()) : 0;
  // This too is read before the default, which may move the focus. On PSN_KILLACTIVE the range is
  // checked only if the user was still in the zoom edit; otherwise leaving the edit has already
  // dealt with it.
  const bool focused = edit && GetFocus() == edit;
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  bool check = false;
  if (pg_IsNotify(message, lParam, PSN_KILLACTIVE)) {
    check = focused;
  } else if (leaving) {
    // Only another control of the page counts, and only while the edit
    // stays left.
    check = to > 0 && to != kManualZoomBox && GetFocus() != edit;
  }
  // A move to the copies edit gives to = 1011 and is checked; a move to the manual-zoom box gives
  // 1184 and is not. When another program takes the focus, GetFocus returns null, to becomes 0 and
  // no message appears. Unless the check returns 1, the default's result stands.
  if (check && local_CheckZoomRange(context, record) == 1) return 1;
  return result;
}

// ----------------------------------------------------- copies edit 1011

LONG local_CopiesEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  const auto* params = static_cast<const EditParams*>(extra);
  // Without a UI state there is nowhere to keep the limit, and without parameters nothing to copy,
  // so the default runs with what the record supplied.
  if (!state || !params) return pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The range is asked for each time the page becomes active. A maximum of 999 allows 3
  // characters, one of 9999 allows 4. If the range cannot be had, the length found earlier stays
  // in force.
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    LONG minimum = 0;
    LONG maximum = 0;
    if (ui_GetControlRange(context, record, &minimum, &maximum))
      state->copiesMaxLength = static_cast<DWORD>(local_DigitCount(maximum));
  }
  // This sheet's limit in a copy of the constant parameters.
  EditParams own = *params;
  // Zero means that no length has been worked out yet; the maxLength of the constant parameters
  // then applies.
  if (state->copiesMaxLength) own.maxLength = state->copiesMaxLength;
  // The copy lives on the stack and ends with this call, so the default must not keep the pointer
  // for a later message.
  return pg_CallDefault(context, message, wParam, lParam, record, &own);
}

// ------------------------------------------------ paper combos 1006, 1008

LONG local_PaperCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  // Both paper combos use this handler, DDMID 8 for 1006 and 262 for 1008, so the setting is taken
  // from the record. The list has to be renewed before the default sees the activation, or the
  // combo would be filled from the old one.
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    HWND page = ctx_GetWindow(context);
    const DDMID id = ui_GetCurrentSettingId(page, record);
    // Made anew, not only referenced again: the page's own control state
    // holds the list too, so a release alone would never free it.
    OptionList* list = nullptr;
    // A list that cannot be renewed ends the activation for this control: the default does not run
    // and the combo is not filled again.
    if (ui_RenewOptionList(page, ui_GetResourceModule(), ctx_GetDriverData(context), id, &list) != 0) return 0;
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// ----------------------------------------------------- page order 1007

LONG local_PageOrderCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  // The states of the options are checked before the default handles the refresh, so that it works
  // with the states that fit the settings as they are now.
  if (message == WM_UI_REFRESH) ctl_CheckOptionStates(context, record);
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// --------------------------------------------------- job-kind details 3833

// One record per value of the job kind; value 0 opens nothing.
const ControlRecord kJobKindRecords[5] = {
    {3833, 1, kId36896, CTL_PUSHBUTTON, nullptr, nullptr, 3833, 9109, &kFlagsKeep},
    {3833, 1, kId36896, CTL_PUSHBUTTON, nullptr, &kJobKindDialogs[0], 3833, 9109, &kFlagsKeep},
    {3833, 1, kId36896, CTL_PUSHBUTTON, nullptr, &kJobKindDialogs[1], 3833, 9109, &kFlagsKeep},
    {3833, 1, kId36896, CTL_PUSHBUTTON, nullptr, &kJobKindDialogs[2], 3833, 9109, &kFlagsKeep},
    {3833, 1, kId36896, CTL_PUSHBUTTON, nullptr, &kJobKindDialogs[3], 3833, 9109, &kFlagsKeep},
};

// The button's dialog depends on the current job kind, but a record can name just one. A click is
// therefore given to the default with a substitute record from kJobKindRecords; other messages
// keep the button's own record.
LONG local_JobKindButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  HWND page = ctx_GetWindow(context);
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId) {
    LONG kind = 0;
    if (!pg_ReadNumber(context, kJobKindId, &kind)) return 0;
    // The kind is used as an index into a table of five, so anything outside 0 to 4 is dropped.
    // Kind 2, for example, picks record 2, which leads to kJobKindDialogs[1] and so to
    // JobKindDialogs[1].
    if (kind < 0 || kind > 4) return 0;
    const ControlRecord* alternative = &kJobKindRecords[kind];
    return pg_CallDefault(context, message, wParam, lParam, alternative, alternative->extra);
  }
  // With the feature bit set, choosing another job kind opens its dialog without a click. The
  // click is posted, not sent, so the refresh in progress ends first; it then arrives in the
  // branch above, which reads the new kind.
  if (pg_RefreshHolds(context, message, lParam, kJobKindId) &&
      ui_HasFeature(ui_GetUiState(page), kPostJobKindFeature)) {
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(record->controlId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, record->controlId)));
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// ------------------------------------------------- restore defaults 1090

bool local_ReadDefault(const ControlContext* context, DDMID id, WORD* type, DdmValue* value) {
  DWORD size = 0;
  // Only a return of 1 counts as a default found. The size is an output the call asks for and is
  // not needed here.
  return ddm_GetDefaultById(ctx_GetDriverData(context), id, type, &size, value) == 1;
}

// The first byte of a value: of its text, or of its number.
BYTE local_FirstByte(WORD type, const DdmValue& value) {
  // Text gives the low byte of its first character, and a null text gives 0, the same as an empty
  // one. A number gives its lowest byte, so a 16-bit 0x0102 gives 0x02.
  if (type == CMN_TYPE_WSTR) return value.text ? static_cast<BYTE>(value.text[0] & 0xFF) : 0;
  return value.u8;
}

// The restores that go with the page's defaults. 1 when a read failed.
LONG local_ExtraResets(ControlContext* context) {
  // Three independent rules run in turn on the settings as the page's restore left them. A failed
  // read stops the sequence with 1, and resets made before it are not undone.
  DdmSession* session = ctx_GetDriverData(context);
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ctx_GetSettings(context, &devmode, &printerData);
  SettingValue current{};
  WORD type = 0;
  DdmValue preset{};
  if (!ctx_GetSettingValue(context, 271, &current) || !local_ReadDefault(context, 271, &type, &preset)) return 1;
  // Setting 350 follows 271: it goes back to its own default only when 271 stands at its default.
  // The two values are compared as integers because their types may differ.
  if (val_GetInt(current.type, &current.value) == val_GetInt(type, &preset))
    ddm_ResetToDefault(session, devmode, 350, printerData);
  LONG colour = 0;
  LONG fold = 0;
  if (!pg_ReadNumber(context, 270, &colour) || !pg_ReadNumber(context, 345, &fold)) return 1;
  // Fold value 1 is kept only while setting 270 is 1. With any other value there, 345 is reset and
  // 15 along with it.
  if (colour != 1 && fold == 1) {
    ddm_ResetToDefault(session, devmode, 345, printerData);
    ddm_ResetToDefault(session, devmode, 15, printerData);
  }
  if (!ctx_GetSettingValue(context, 438, &current) || !local_ReadDefault(context, 438, &type, &preset)) return 1;
  // Setting 438 is reset only if it differs from its default in the first byte; a difference
  // further on does not count.
  if (local_FirstByte(current.type, current.value) != local_FirstByte(type, preset))
    ddm_ResetToDefault(session, devmode, 438, printerData);
  // The caller tests for 1 alone, so this value just has to be different from the failure result.
  return -2;
}

// The default has to run first, because the extra resets judge the restored values. They follow
// only a click on this button whose action result is 1; after any other outcome the settings are
// left alone.
LONG local_RestoreButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId || ctx_GetActionResult(context) != 1) return result;
  return local_ExtraResets(context) == 1 ? 1 : result;
}

// ------------------------------------------ paper options, page level

struct GroupControl {
  LONG controlId;
  // The group number serves directly as a bit: 1 stands for the first group, 2 for the second, 3
  // for both. A control shows when group and mask have a bit in common.
  LONG mask;
};
// The title 1519 appears in both groups, the other six controls only in the second. Group 0 shares
// no bit with any mask, so it hides them all. A control added to a group belongs in this table,
// which both handlers below read.
constexpr GroupControl kOptionGroups[] = {{1519, 3}, {1498, 2}, {1504, 2}, {1531, 2}, {1508, 2}, {1503, 2}, {1777, 2}};
// These are string resource ids for LoadStringW, indexed by group less one. The 438 here has
// nothing to do with the setting 438 that local_ExtraResets reads.
constexpr UINT kGroupTitles[2] = {438, 439};
constexpr int kGroupTitleChars = 64;
constexpr UINT kRepeatText = 1814;

// The group the booklet kind (DDMID 321) shows: 1 or 2, 0 for any other
// kind; false when the kind cannot be read.
bool local_ReadGroup(const ControlContext* context, LONG* group) {
  LONG value = 0;
  if (!pg_ReadNumber(context, 321, &value)) return false;
  *group = value == 1 ? 1 : value == 2 ? 2 : 0;
  return true;
}

// The repeat text of the second group: n pages and 4 x n sheets, n from
// DDMID 5158.
void local_ShowRepeatText(ControlContext* context, HWND page) {
  LONG pages = 0;
  if (!pg_ReadNumber(context, 5158, &pages)) return;
  // Only the low 16 bits are the page count. A value of 3 puts 3 and 12 into the text, and a value
  // of 0x00010003 gives the same.
  const LONG n = pages & 0xFFFF;
  WCHAR* text = nullptr;
  // The loaded text is allocated for the caller, so it is freed once the control has its copy. If
  // loading fails, the control keeps the text it had.
  if (ui_LoadFormatString(nullptr, &text, 0, kRepeatText, n, 4 * n)) {
    SetDlgItemTextW(page, 1777, text);
    GlobalFree(text);
  }
}

// 1503 and 1777 belong to the second group and show settings of their own.
// Their type defaults apply those settings' display state after the
// page-level rule has run, so outside the group the rule's hiding is made
// to stand again; inside it the display state has its say. 1777 is a
// file-name text of DDMID 1328, whose default sets the option's text; in
// the second group the repeat text is what it shows.
LONG local_GroupMember(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (!ctl_IsRefreshMessage(message, lParam)) return result;
  LONG group = 0;
  if (!local_ReadGroup(context, &group)) return result;
  HWND page = ctx_GetWindow(context);
  LONG mask = 0;
  // The mask comes from the shared table, so this handler and local_OptionGroups cannot disagree.
  // An id missing from the table would keep mask 0 and be hidden in every group.
  for (const GroupControl& control : kOptionGroups)
    if (control.controlId == record->controlId) mask = control.mask;
  // Both controls carry mask 2: group 1 gives 1 & 2 = 0 and hides them, group 2 gives 2 and leaves
  // their visibility to the default.
  if ((group & mask) == 0) {
    pg_ShowControl(page, record->controlId, FALSE);
  } else if (record->controlId == 1777) {
    local_ShowRepeatText(context, page);
  }
  return result;
}

// This is the page-level rule, called through the first record of kOptionRecords, which has no
// control of its own. It shows or hides a whole group at once and returns 0 on every path.
LONG local_OptionGroups(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)record;
  (void)extra;
  // The group depends on DDMID 321 alone, so only the activation of the page and a refresh that
  // names 321 need any work.
  if (!pg_IsNotify(message, lParam, PSN_SETACTIVE) && !pg_RefreshHolds(context, message, lParam, 321)) return 0;
  HWND page = ctx_GetWindow(context);
  LONG group = 0;
  if (!local_ReadGroup(context, &group)) return 0;
  for (const GroupControl& control : kOptionGroups) pg_ShowControl(page, control.controlId, (group & control.mask) != 0);
  // Group 0 has no title, and the test also keeps the index group - 1 from going below zero. If
  // the string cannot be loaded, the old title stays.
  if (group != 0) {
    WCHAR title[kGroupTitleChars] = {};
    if (LoadStringW(ui_GetResourceModule(), kGroupTitles[group - 1], title, kGroupTitleChars) > 0)
      SetDlgItemTextW(page, 1519, title);
  }
  if (group == 2) local_ShowRepeatText(context, page);
  return 0;
}

// ------------------------------------------------------------- records

// The bitmaps of the three control pictures.
constexpr DWORD kPicture5135 = 5135;
constexpr DWORD kPicture5136 = 5136;
constexpr DWORD kPicture5137 = 5137;

// Several rows may share a setting: the zoom edit 1010 and the statics 1177 and 1185 all name 263,
// the copies edit and its spin both name 12. A row with a local handler still reaches the default
// of its type, since each of those handlers calls pg_CallDefault itself.
const ControlRecord kPaperRecords[] = {
    {UI_NONE, 0, nullptr, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1184, 1, kId1281, CTL_CHECKBOX, nullptr, nullptr, 1184, 9110, nullptr},
    {1010, 1, kId263, CTL_EDIT, local_ZoomEdit, &kZoomEdit, UI_NONE, UI_NONE, nullptr},
    {1177, 1, kId263, CTL_STATIC, nullptr, &kStateOnly, 1177, 9111, nullptr},
    {1185, 1, kId263, CTL_STATIC, nullptr, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1011, 1, kId12, CTL_EDIT, local_CopiesEdit, &kCopiesEdit, 1327, 9112, nullptr},
    {1029, 1, kId12, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1006, 1, kId8, CTL_COMBOBOX, local_PaperCombo, &kCombo, 1174, 9113, nullptr},
    {3836, 1, kId7, CTL_RADIO, nullptr, &kOrientationGroup, UI_NONE, UI_NONE, nullptr},
    {3837, 1, kId7, CTL_RADIO, nullptr, &kOrientationGroup, UI_NONE, UI_NONE, nullptr},
    {1008, 1, kId262, CTL_COMBOBOX, local_PaperCombo, &kCombo, 1175, 9114, nullptr},
    {1351, 1, kId295, CTL_COMBOBOX, nullptr, &kPagesPerSheetCombo, 1350, 9115, nullptr},
    {1007, 1, kId264, CTL_COMBOBOX, local_PageOrderCombo, &kPageOrderCombo, 1176, 9116, nullptr},
    {3834, 1, kId1337, CTL_CHECKBOX, nullptr, nullptr, 3834, 9282, nullptr},
    {1012, 1, kId16, CTL_COMBOBOX, nullptr, &kDuplexCombo, 1179, 9118, nullptr},
    {1352, 1, kId36891, CTL_PUSHBUTTON, nullptr, &kOptionsDialog, 1352, 9120, &kFlagsKeep},
    {1187, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, &kFlagsKeep},
    {1186, 0, nullptr, CTL_NONE, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, &kFlagsKeep},
    {UI_NONE, UI_PAGE_LEVEL_ID_COUNT, PaperPageLevelIds, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1615, 1, kId270, CTL_COMBOBOX, nullptr, &kColourModeCombo, 1616, 9121, nullptr},
    {1013, 0, nullptr, CTL_COMBOBOX, fav_FavoritesCombo, nullptr, UI_NONE, UI_NONE, nullptr},
    {1355, 0, nullptr, CTL_PUSHBUTTON, fav_SaveFavoriteButton, &kSaveFavourite, UI_NONE, UI_NONE, nullptr},
    {1356, 0, nullptr, CTL_PUSHBUTTON, fav_ManageFavoritesButton, &kFavourites, UI_NONE, UI_NONE, &kFlagsKeep},
    {1105, 0, nullptr, CTL_NONE, pv_PictureControlHandler, &kPicture5135, UI_NONE, UI_NONE, nullptr},
    {1761, 0, nullptr, CTL_NONE, pv_PictureControlHandler, &kPicture5136, UI_NONE, UI_NONE, nullptr},
    {1762, 0, nullptr, CTL_NONE, pv_PictureControlHandler, &kPicture5137, UI_NONE, UI_NONE, nullptr},
    {1699, 1, kId334, CTL_COMBOBOX, nullptr, &kCombo, 1698, 9123, nullptr},
    {1354, 1, kId36880, CTL_PUSHBUTTON, nullptr, &kPaperSizeSheet, 1354, 9124, &kFlagsKeep},
    // The web-page button runs the push-button default until it has its own.
    {3831, 1, kId36897, CTL_PUSHBUTTON, ctl_WebPageButton, nullptr, UI_NONE, UI_NONE, &kFlagsKeep},
    {3838, 0, nullptr, CTL_STATIC, ctl_SummaryText, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {3833, 1, kId36896, CTL_PUSHBUTTON, local_JobKindButton, kJobKindRecords, 3833, 9125, &kFlagsLabel},
    {1090, 0, nullptr, CTL_PUSHBUTTON, local_RestoreButton, &kRestore, UI_NONE, UI_NONE, nullptr},
};

// Control ids on the left, help ids on the right. A label, its edit and its spin share one help
// text, as 1327, 1011 and 1029 do with 1020. The table is passed as a bare pointer, and the pair
// of zeros marks its end.
constexpr HelpPair kPaperHelp[] = {
    {1186, 1000},   {1187, 1010},  {1327, 1020},  {1011, 1020},  {1029, 1020},  {1174, 1030},  {1006, 1030},
    {1175, 1040},   {1008, 1040},  {1184, 1050},  {1177, 1060},  {1010, 1065},  {1185, 1065},  {1179, 1100},
    {1012, 1100},   {1350, 1080},  {1351, 1080},  {1176, 1195},  {1007, 1195},  {1352, 1095},  {1698, 10090},
    {1699, 10090},  {3833, 10100}, {3831, 10110}, {1354, 10120}, {1615, 10020}, {1616, 10020}, {1090, 1190},
    {1013, 10050},  {1716, 10050}, {1355, 10060}, {1356, 10070}, {3835, 10140}, {3836, 10150}, {3837, 10160},
    {3838, 10130},  {3834, 10170}, {0, 0}};
// The list is closed by UI_NONE and must keep it as its last entry.
constexpr LONG kPaperReadOnly[] = {3835, UI_NONE};

// The first row carries the group rule for the whole page. Of the controls in kOptionGroups, only
// 1777 and 1503 need local_GroupMember, because they also have a setting whose display state could
// show them again.
const ControlRecord kOptionRecords[] = {
    {UI_NONE, 0, nullptr, CTL_NONE, local_OptionGroups, nullptr, UI_NONE, UI_NONE, nullptr},
    {1476, 1, kId296, CTL_COMBOBOX, nullptr, &kPosterCombo, 1475, 9126, nullptr},
    {1477, 1, kId1285, CTL_CHECKBOX, nullptr, nullptr, 1477, 9127, nullptr},
    {1513, 1, kId321, CTL_RADIO, nullptr, &kBookletGroup, UI_NONE, UI_NONE, nullptr},
    {1514, 1, kId321, CTL_RADIO, nullptr, &kBookletGroup, UI_NONE, UI_NONE, nullptr},
    {1515, 1, kId321, CTL_RADIO, nullptr, &kBookletGroup, UI_NONE, UI_NONE, nullptr},
    {1496, 1, kId322, CTL_RADIO, nullptr, &kBindingGroup, UI_NONE, UI_NONE, nullptr},
    {1497, 1, kId322, CTL_RADIO, nullptr, &kBindingGroup, UI_NONE, UI_NONE, nullptr},
    {1520, 1, kId446, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1507, 1, kId446, CTL_RADIO, nullptr, &kFoldGroup, UI_NONE, UI_NONE, nullptr},
    {1517, 1, kId446, CTL_RADIO, nullptr, &kFoldGroup, UI_NONE, UI_NONE, nullptr},
    {1518, 1, kId446, CTL_RADIO, nullptr, &kFoldGroup, UI_NONE, UI_NONE, nullptr},
    {2980, 1, kId1328, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1521, 1, kId1328, CTL_CHECKBOX, nullptr, nullptr, 1521, UI_NONE, nullptr},
    {1777, 1, kId1328, CTL_FILENAME, local_GroupMember, nullptr, UI_NONE, UI_NONE, nullptr},
    {1765, 1, kId1328, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1501, 1, kId323, CTL_EDIT, nullptr, &kRepeatEdit, 1500, 9129, nullptr},
    {1502, 1, kId323, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1503, 1, kId323, CTL_STATIC, local_GroupMember, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1505, 1, kId1291, CTL_CHECKBOX, nullptr, nullptr, 1505, 9130, nullptr},
    {1533, 1, kId324, CTL_STATIC, ctl_UnitLabel, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1506, 1, kId1292, CTL_CHECKBOX, nullptr, nullptr, 1506, 9131, nullptr},
    {1511, 1, kId324, CTL_STATIC, ctl_RangeLabel, &kStateOnly, UI_NONE, 9132, nullptr},
    {1509, 1, kId324, CTL_EDIT, nullptr, &kShiftEdit, UI_NONE, UI_NONE, nullptr},
    {1510, 1, kId324, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1534, 0, nullptr, CTL_NONE, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, &kFlagsKeep},
    {UI_NONE, UI_PAGE_LEVEL_ID_COUNT, PaperPageLevelIds, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1531, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1508, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1751, 1, kId36890, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1752, 1, kId36890, CTL_DEFAULT, ctl_UnitRadioHandler, &kUnitGroup, UI_NONE, 9207, nullptr},
    {1753, 1, kId36890, CTL_DEFAULT, ctl_UnitRadioHandler, &kUnitGroup, UI_NONE, 9208, nullptr},
    {2982, 1, kId437, CTL_COMBOBOX, nullptr, &kCombo, 2981, 9133, nullptr},
    {2984, 1, kId294, CTL_COMBOBOX, nullptr, &kCombo, 2983, 9134, nullptr},
    {2986, 1, kId1330, CTL_COMBOBOX, nullptr, &kCombo, 2985, UI_NONE, nullptr},
    {3838, 0, nullptr, CTL_STATIC, ctl_SummaryText, &kStateOnly, UI_NONE, UI_NONE, nullptr},
};

constexpr HelpPair kOptionHelp[] = {
    {1534, 1700},  {1475, 1710},  {1476, 1710},  {1477, 1720},  {1092, 1520},  {1091, 1530},  {1090, 1540},
    {1341, 7777},  {1513, 1740},  {1514, 1750},  {1515, 1760},  {1519, 1770},  {1496, 1800},  {1497, 1810},
    {1500, 1830},  {1501, 1830},  {1502, 1830},  {1503, 1830},  {1505, 1840},  {1506, 1850},  {1509, 1860},
    {1510, 1860},  {1533, 1860},  {1512, 1650},  {1531, 1870},  {1511, 1860},  {1508, 1870},  {1751, 18010},
    {1752, 18020}, {1753, 18030}, {1520, 18040}, {1507, 18050}, {1517, 18060}, {1518, 18070}, {1521, 18080},
    {1765, 18090}, {2981, 18100}, {2982, 18100}, {2983, 18110}, {2984, 18110}, {2985, 18120}, {2986, 18120},
    {3838, 10130}, {0, 0}};
// The group title 1519 has no record; its text and visibility come from local_OptionGroups.
constexpr LONG kOptionReadOnly[] = {1519, UI_NONE};

// The combos here name the settings 294 and 437, which the paper-options dialog offers too in 2984
// and 2982. Both tables also watch the common page-level list, which contains these ids.
const ControlRecord kFeedRecords[] = {
    {1757, 1, kId294, CTL_COMBOBOX, nullptr, &kCombo, 1756, 9094, nullptr},
    {1340, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {UI_NONE, UI_PAGE_LEVEL_ID_COUNT, PaperPageLevelIds, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1754, 1, kId437, CTL_COMBOBOX, nullptr, &kCombo, 1755, 9093, nullptr},
    {1343, 1, kId1330, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1776, 1, kId1330, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, 9095, nullptr},
    {1335, 1, kId437, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
};
constexpr LONG kFeedReadOnly[] = {1335, 1339, UI_NONE};

// The record count is computed from the table, so a new row needs no change here.
const ControlList kPaperList = {kPaperRecords, pg_RecordCount(kPaperRecords), 9999, kPaperHelp, kPaperReadOnly, 0, 520};
const ControlList kOptionList = {kOptionRecords, pg_RecordCount(kOptionRecords), 1730, kOptionHelp, kOptionReadOnly, 0,
                                 16};
const ControlList kFeedList = {kFeedRecords, pg_RecordCount(kFeedRecords), 1430, nullptr, kFeedReadOnly, 0, 15};

// The first page lays the sheet out right to left for such a resource
// module, then makes its picture tooltips.
INT_PTR local_PaperInit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info) {
  if (message == WM_INITDIALOG && ui_IsRtlResource()) ui_MirrorTabControls(window);
  return pg_InitPictureTips(window, message, wParam, lParam, pageIndex, info);
}

// The number of callbacks is given by hand in the next line and has to grow with this array.
constexpr PageSlotCallback kPaperOwn[] = {{1, local_PaperInit}, {2, pg_ActivatePictureTips}};
constexpr PageProcedureParams kPaperProcedure = {1, UI_KIND_PAGE, kPaperOwn, 2};
const PageEntry* const kPaperSubs[] = {&PageEntry15, &PageEntry16, &PageEntry28, &PageEntry29, &PageEntry35,
                                       &PageEntry36, &PageEntry22, &PageEntry42, &PageEntry44, &PageEntry43};
// The procedure is a template instance bound to the address of kPaperProcedure, so this page gets
// a dialog procedure of its own with its parameters built in. The last number must match the
// length of kPaperSubs, now ten.
const PageDescriptor kPaperPage = {520, ui_PageProcedure<&kPaperProcedure>, 1, UI_NONE, 0, kPaperSubs, 10};

}  // namespace

// These two counts are fixed on purpose apart from pg_RecordCount: a row lost or added by accident
// stops the build. An intended change to a table has to be made here as well.
static_assert(sizeof kPaperRecords / sizeof kPaperRecords[0] == 32);
static_assert(sizeof kOptionRecords / sizeof kOptionRecords[0] == 36);

// The paper-options dialog: the engine's defaults.
constexpr PageProcedureParams kPaperOptionsProcedure = {16, UI_KIND_SUBDIALOG, nullptr, 0};
const PageDescriptor PaperOptionsDialog = {529, ui_PageProcedure<&kPaperOptionsProcedure>, 16, UI_NONE, 0, nullptr, 0};

const PageEntry PageEntry1 = {1, &kPaperList, &kPaperPage};
// Entries 16 and 15 bring only their control lists and no page descriptor. The dialog of 16 is
// reached through kOptionsTarget, and both entries hang below the paper page in kPaperSubs.
const PageEntry PageEntry16 = {16, &kOptionList, nullptr};
const PageEntry PageEntry15 = {15, &kFeedList, nullptr};
