// The paper-source page (template 521) with its sub-dialogs 509, 3460 and
// 3490, and the pages its sub-entry list brings into the page table that
// no control opens. The page swaps two groups of controls by the paper
// source, and the buttons of two sub-dialogs first offer to switch the
// paper source to the one the sub-dialog belongs to.
#include "common/convert.h"
#include "ctl-lists.h"
#include "ctl-buttons.h"
#include "ctl-summary.h"
#include "mcl-trays.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pages-doc.h"
#include "pv-pictures.h"
#include "tip-tips.h"
#include "ui-utils.h"

namespace {

// The combo record, the effective-value test and the switch offer all work on this setting.
// kIds265 repeats the number for the record table, so the two must change together.
constexpr DDMID kSourceId = 265;
constexpr LONG kSourceCombo = 1016;
// Compared with the effective value of kSourceId, not with a row or option index of the combo.
constexpr LONG kSwapValue = 4;
// Shown for source 4, hidden otherwise; then the other way round.
constexpr LONG kGroupOfFour[] = {3467, 3497, 3465};
// 3465 and 3499 are also picture records in kRecords2, bound to settings 438 and 1350. The swap
// only changes which of them is visible, while both records stay in the table.
constexpr LONG kGroupOfOthers[] = {3494, 3498, 3499};

constexpr UINT kStrOfferTray4 = 5189;
constexpr UINT kStrOfferTray7 = 5190;

// The parameter is a reference to an array of exactly three ids, so a group that gains or loses a
// control stops compiling until this signature and the other group match it.
void local_ShowGroup(HWND page, const LONG (&ids)[3], bool shown) {
  for (LONG id : ids) pg_ShowById(page, id, shown ? UI_STATE_SHOWN : UI_STATE_HIDDEN);
}

}  // namespace

// Paper-source combo 1016: the two groups follow the effective source.
LONG ps_SourceCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  // The option states are checked before the default handler sees the refresh. Other messages skip
  // this step but still go through the regrouping below.
  if (message == WM_UI_REFRESH) ctl_CheckOptionStates(context, record);
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  HWND page = ctx_GetWindow(context);
  // Without a window, page settings or a devmode the groups keep their present visibility, and the
  // message still reaches the default handler.
  if (page && ui_GetPageSettings(page, &devmode, &printerData) && devmode) {
    // The effective value is read from the settings, not from the combo's selection. With 4,
    // controls 3494, 3498 and 3499 are hidden and 3467, 3497 and 3465 shown; with 7, or any other
    // value, it is the other way round.
    bool four = dm_GetEffectiveValue(devmode, printerData, kSourceId) == kSwapValue;
    // Hide first, so the shown group never overlaps the hidden one.
    local_ShowGroup(page, four ? kGroupOfOthers : kGroupOfFour, false);
    local_ShowGroup(page, four ? kGroupOfFour : kGroupOfOthers, true);
  }
  // The message is never consumed here: the default handler gets it unchanged and its result is
  // the one returned.
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

namespace {

// The offer of buttons 1006 and 1008 before their sub-dialog opens.
void local_OfferSource(ControlContext* context, LONG value, UINT stringId) {
  // Each early return below only drops the offer. The caller goes on to the push-button default
  // whether the source was switched, refused or never offered.
  OptionList* list = ui_GetOptionList(context, kSourceId);
  HWND page = ctx_GetWindow(context);
  if (!list || list->count <= 0 || !page) return;
  LONG found = -1;
  // Translates the setting's value into an index in the option list, since the display-state query
  // and the row count below work by index. The loop ends at the first match, so a duplicate value
  // further down is ignored.
  for (LONG i = 0; i < list->count && found < 0; ++i)
    if (val_GetInt(list->valueType, &list->items[i].value) == value) found = i;
  // The list has no option with this value, so there is nothing to switch to and no question is
  // asked.
  if (found < 0) return;
  SHORT state = 0;
  // Only a state that was read and is not "shown" stops the offer. If the query fails, the option
  // counts as available, in line with the row count below, which treats a failed query as a
  // visible row.
  if (ui_GetOptionDisplayState(page, kSourceId, found, &state, nullptr) && state != UI_STATE_SHOWN) return;
  LONG current = 0;
  // No question when the current value can't be read or the source is already the wanted one.
  if (!pg_ReadNumber(context, kSourceId, &current) || current == value) return;
  // An option may have no text; the format call then still receives a valid string pointer.
  const WCHAR* option = list->items[found].text ? list->items[found].text : u"";
  WCHAR* text = nullptr;
  // The setting's name goes in first and the option's text twice, so the string resource must keep
  // its inserts in that order. On success the text buffer belongs to this function; on failure it
  // returns with nothing to release.
  if (!ui_LoadFormatString(nullptr, &text, 0, stringId, pg_SettingName(context, kSourceId), option, option)) return;
  int answer = pg_ShowBox(context, MB_YESNO | MB_ICONINFORMATION, text);
  // Freed before the answer is examined, so that both the yes path and the no path release the
  // buffer.
  GlobalFree(text);
  // The write is tried only after a yes. If it fails, the function leaves before touching the
  // combo, which therefore keeps showing the stored value.
  if (answer != IDYES || !pg_WriteNumber(context, kSourceId, value)) return;
  // The combo leaves out hidden options, so an option index is not a row number. Starting at -1
  // and adding one for each option up to and including the found one that isn't hidden gives the
  // zero-based row: with found = 3 and only option 1 hidden, options 0, 2 and 3 count and row ends
  // at 2.
  LONG row = -1;
  for (LONG i = 0; i <= found; ++i) {
    SHORT shown = 0;
    // Only the hidden state removes a row; an option in another state, or one whose state can't be
    // read, still takes up a row. The states are queried after the write, so they reflect the new
    // source.
    if (!ui_GetOptionDisplayState(page, kSourceId, i, &shown, nullptr) || shown != UI_STATE_HIDDEN) ++row;
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE to the page, so this only moves the display. The setting
  // itself must already have been written above.
  SendDlgItemMessageW(page, kSourceCombo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

}  // namespace

// Buttons 1006 and 1008: the switch offer, then the push-button default.
LONG ps_SourceOfferButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  // Reacts only to a click on the record's own button; other messages and notifications go
  // straight to the default. The offer runs before that call, so an accepted switch is stored by
  // the time the default handles the click.
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == BN_CLICKED) {
    // Each button pairs its source value with its own question: 1006 offers value 4, 1008 offers
    // value 7. The value is looked up in the option list, so it must be the option's value and not
    // its position.
    if (record->controlId == 1006) local_OfferSource(context, 4, kStrOfferTray4);
    if (record->controlId == 1008) local_OfferSource(context, 7, kStrOfferTray7);
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

namespace {

// A record holds a pointer to its flags, not the flags themselves, so the words need static
// storage. Many records share this one, and a change here reaches all of them.
constexpr DWORD kFlags1[] = {UI_RECORD_KEEP_ENABLED};
constexpr DWORD kFlags4[] = {UI_RECORD_LABEL_FOLLOWS};

// The draw-callback flag and the .draw member belong together: this is the one list setup here
// that hands drawing to mcl_TrayListDraw. Combos 1016, 1210 and 1560 share it.
constexpr ListControlParams kTrayCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS | LIST_DRAW_CALLBACK, nullptr,
                                          {.draw = mcl_TrayListDraw}, nullptr};
constexpr ListControlParams kStateCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
constexpr ListControlParams kPlainCombo = {LIST_ROWS_OPTIONS, 0, 0, 0, nullptr, {}, nullptr};
constexpr PictureParams kOwnPicture = {1, 0, 0};
constexpr StaticParams kStateOnly = {CTL_STATIC_STATE_ONLY, UI_NONE};
constexpr StaticParams kOptionText = {CTL_STATIC_OPTION_TEXT, UI_NONE};
constexpr StaticParams kRowNote = {CTL_STATIC_RESOURCE_TEXT, UI_NONE};
constexpr StaticParams kNumberNote = {CTL_STATIC_RESOURCE_TEXT, 1813};
constexpr LONG kFeedButtons[] = {1780, 1781};
// Both radio records, 1780 and 1781, point to this one group and to the same setting, which is how
// they act as alternatives. The 2 is written by hand and must follow the size of the button array.
constexpr RadioGroupParams kFeedGroup = {2, kFeedButtons};
constexpr LONG kBinButtons[] = {1773, 1774};
constexpr RadioGroupParams kBinGroup = {2, kBinButtons};
constexpr LONG kZeroMarginButtons[] = {3435, 3436};
constexpr RadioGroupParams kZeroMarginGroup = {2, kZeroMarginButtons};

// The sub-dialogs of the page's buttons, each opened after the constraints
// of its button's setting are checked.
const SubDialogTarget kTrayFourTarget = {&SourceDialogs[1], 1, 36898};
// The subscript selects from SourceDialogs, defined near the end: 0 is template 509, 1 is 3460 and
// 2 is 3490. Reordering that array would make the buttons open different dialogs. The last number
// is the same setting id that the button's record carries.
const SubDialogTarget kTraySevenTarget = {&SourceDialogs[2], 1, 36899};
const SubDialogTarget kFeedTarget = {&SourceDialogs[0], 1, 36882};
constexpr ButtonParams kTrayFourDialog = {CTL_ACTION_SUBDIALOG, &kTrayFourTarget};
constexpr ButtonParams kTraySevenDialog = {CTL_ACTION_SUBDIALOG, &kTraySevenTarget};
constexpr ButtonParams kFeedDialog = {CTL_ACTION_SUBDIALOG, &kFeedTarget};

// One-element id arrays, because a record refers to its settings by count and pointer. The count
// in each record is typed by hand and must not exceed the array it points to.
constexpr DWORD kIds265[] = {265};
constexpr DWORD kIds36898[] = {36898};
constexpr DWORD kIds36899[] = {36899};
constexpr DWORD kIds36882[] = {36882};
constexpr DWORD kIds18[] = {18};
constexpr DWORD kIds388[] = {388};
constexpr DWORD kIds453[] = {453};
constexpr DWORD kIds438[] = {438};
constexpr DWORD kIds1350[] = {1350};
constexpr DWORD kIds36878[] = {36878};
constexpr DWORD kIds36897[] = {36897};
constexpr DWORD kIds1313[] = {1313};
constexpr DWORD kIds441[] = {441};
constexpr DWORD kIds389[] = {389};

// A record without a control: it ties the page-level setting ids to the page as a whole, with no
// control type, handler or parameters. Lists 2, 10, 20 and 21 include it.
constexpr ControlRecord kPageLevel = {UI_NONE, UI_PAGE_LEVEL_ID_COUNT, PaperPageLevelIds, CTL_NONE, nullptr, nullptr,
                                      UI_NONE, UI_NONE, nullptr};
constexpr ControlRecord kSummaryText = {3838, 0, nullptr, CTL_STATIC, ctl_SummaryText, &kStateOnly, UI_NONE, UI_NONE, nullptr};

// A null handler leaves a control to the default of its type. Buttons 1006 and 1008 go through the
// switch offer, while 1001 opens its sub-dialog without one. The records for 3464, 3462, 3465,
// 3499 and 3492 recur unchanged in kRecords40 and kRecords41, so a change to one usually belongs
// in its twin too.
constexpr ControlRecord kRecords2[] = {
    {kSourceCombo, 1, kIds265, CTL_COMBOBOX, ps_SourceCombo, &kTrayCombo, 1182, 9096, nullptr},
    {1006, 1, kIds36898, CTL_PUSHBUTTON, ps_SourceOfferButton, &kTrayFourDialog, 1006, 9097, kFlags4},
    {1008, 1, kIds36899, CTL_PUSHBUTTON, ps_SourceOfferButton, &kTraySevenDialog, 1008, 9098, kFlags1},
    {1001, 1, kIds36882, CTL_PUSHBUTTON, nullptr, &kFeedDialog, 1001, 9100, kFlags1},
    {1031, 1, kIds18, CTL_CHECKBOX, nullptr, nullptr, 1031, 9103, nullptr},
    {3464, 1, kIds388, CTL_COMBOBOX, nullptr, &kStateCombo, 3463, 9082, nullptr},
    {3492, 1, kIds453, CTL_COMBOBOX, nullptr, &kStateCombo, 3491, 9141, nullptr},
    {3462, 1, kIds438, CTL_COMBOBOX, nullptr, &kStateCombo, 3461, 9083, nullptr},
    {3465, 1, kIds438, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, kFlags1},
    {3982, 1, kIds1350, CTL_COMBOBOX, nullptr, &kStateCombo, 3980, 9083, nullptr},
    {3499, 1, kIds1350, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, kFlags1},
    {1190, 1, kIds36878, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1187, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, kFlags1},
    {1186, 0, nullptr, CTL_NONE, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, kFlags1},
    kPageLevel,
    {3831, 1, kIds36897, CTL_PUSHBUTTON, ctl_WebPageButton, nullptr, UI_NONE, UI_NONE, kFlags1},
    kSummaryText,
};

// The list carries no count for this table, so the closing {0, 0} pair marks its end and new pairs
// must go before it. Several controls may share a topic, as 1182 and 1016 do with 1140, and a
// control needs no record to have a pair.
constexpr HelpPair kHelp2[] = {
    {1186, 1000},  {1187, 1010},  {1182, 1140},  {1016, 1140},  {1006, 11060}, {1008, 11070}, {1004, 11000},
    {1001, 1160},  {1191, 11020}, {1014, 11020}, {1181, 1120},  {1015, 1120},  {1031, 1130},  {1184, 1185},
    {1018, 1185},  {1185, 1197},  {1019, 1197},  {1763, 11030}, {1764, 11040}, {1003, 1175},  {3831, 10110},
    {1090, 1190},  {3800, 11080}, {3838, 10130}, {1189, 11090}, {1020, 11090}, {1765, 11100}, {1766, 11110},
    {1767, 11120}, {1768, 11130}, {3491, 96010}, {3492, 96010}, {3980, 96020}, {3982, 96020}, {3493, 97020},
    {3494, 97020}, {3498, 97020}, {3463, 96010}, {3464, 96010}, {3461, 96020}, {3462, 96020}, {3465, 96020},
    {3499, 96020}, {3466, 96040}, {3467, 96040}, {3497, 96040}, {0, 0}};

// Setting 1313 is bound twice: checkbox 1211 edits it, and the file-name control 1619 depends on
// it as well. Setting 388, here on combo 2711, is the same one that combo 3464 edits on page 2.
constexpr ControlRecord kRecords10[] = {
    {1211, 1, kIds1313, CTL_CHECKBOX, nullptr, nullptr, 1211, 9084, nullptr},
    {1213, 1, kIds441, CTL_COMBOBOX, nullptr, &kStateCombo, 1214, 9085, nullptr},
    {1210, 1, kIds389, CTL_COMBOBOX, nullptr, &kTrayCombo, 1209, 9086, nullptr},
    {1212, 0, nullptr, CTL_NONE, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, kFlags1},
    kPageLevel,
    {2711, 1, kIds388, CTL_COMBOBOX, nullptr, &kStateCombo, 2710, 9087, nullptr},
    {1619, 1, kIds1313, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, kFlags1},
    kSummaryText,
};
constexpr HelpPair kHelp10[] = {{1212, 1560}, {1211, 1500},  {1209, 1510},  {1210, 1510},  {1092, 1520},
                                {1091, 1530}, {1090, 1540},  {1341, 7777},  {1213, 15010}, {1214, 15010},
                                {2711, 15020}, {2710, 15020}, {1617, 15030}, {3838, 10130}, {0, 0}};

// These controls have the same ids and settings as on page 2, so both dialogs work on the same
// values, 388, 438 and 1350.
constexpr ControlRecord kRecords40[] = {
    {3464, 1, kIds388, CTL_COMBOBOX, nullptr, &kStateCombo, 3463, 9082, nullptr},
    {3462, 1, kIds438, CTL_COMBOBOX, nullptr, &kStateCombo, 3461, 9083, nullptr},
    {3465, 1, kIds438, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, kFlags1},
    {3499, 1, kIds1350, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, kFlags1},
};
constexpr HelpPair kHelp40[] = {{3463, 96010}, {3464, 96010}, {3461, 96020}, {3462, 96030}, {3465, 96020},
                                {3499, 96020}, {3466, 96040}, {3467, 96040}, {1092, 1520},  {1091, 1530},
                                {1090, 1540},  {1341, 7777},  {0, 0}};

constexpr ControlRecord kRecords41[] = {
    {3492, 1, kIds453, CTL_COMBOBOX, nullptr, &kStateCombo, 3491, 9141, nullptr},
};
// Topics belong to the page, not to the control: 3492 leads to 97010 here but to 96010 in kHelp2.
// The tables can't be merged or exchanged.
constexpr HelpPair kHelp41[] = {{3491, 97010}, {3492, 97010}, {3980, 97040}, {3982, 97040}, {3493, 97020},
                                {3494, 97020}, {1092, 1520},  {1091, 1530},  {1090, 1540},  {1341, 7777},
                                {0, 0}};

// The pages that no control opens: their records on the type defaults.
constexpr DWORD kIds343[] = {343};
constexpr DWORD kIds8[] = {8};
constexpr DWORD kIds7[] = {7};
constexpr DWORD kIds327[] = {327};
constexpr DWORD kIds328[] = {328};
constexpr DWORD kIds437[] = {437};
constexpr DWORD kIds342[] = {342};
constexpr DWORD kIds445[] = {445};
constexpr DWORD kIds1329[] = {1329};
// Radio buttons 1780 and 1781 both name setting 445 and share kFeedGroup. Either record alone
// would leave the group with a button that has no record.
constexpr ControlRecord kRecords20[] = {
    {1531, 1, kIds343, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1529, 1, kIds8, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1007, 1, kIds7, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1530, 1, kIds327, CTL_STATIC, nullptr, &kOptionText, UI_NONE, UI_NONE, nullptr},
    {1009, 1, kIds328, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1524, 0, nullptr, CTL_STATIC, nullptr, &kRowNote, UI_NONE, UI_NONE, nullptr},
    {1527, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    kPageLevel,
    {1779, 1, kIds437, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1532, 1, kIds342, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1780, 1, kIds445, CTL_RADIO, nullptr, &kFeedGroup, UI_NONE, UI_NONE, nullptr},
    {1781, 1, kIds445, CTL_RADIO, nullptr, &kFeedGroup, UI_NONE, UI_NONE, nullptr},
    {1533, 1, kIds1329, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
};
// Ends with UI_NONE in place of a count. Neither control has a record in kRecords20, so this list
// is their only mention on the page.
constexpr LONG kReadOnly20[] = {1522, 1523, UI_NONE};

constexpr DWORD kIds332[] = {332};
constexpr DWORD kIds333[] = {333};
// Setting 332 serves two controls: combo 1558 changes it and the file-name control 1572 follows
// it.
constexpr ControlRecord kRecords21[] = {
    {1558, 1, kIds332, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1560, 1, kIds333, CTL_COMBOBOX, nullptr, &kTrayCombo, UI_NONE, UI_NONE, nullptr},
    {1562, 1, kIds388, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr},
    {1556, 0, nullptr, CTL_NONE, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, nullptr},
    kPageLevel,
    {1572, 1, kIds332, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    kSummaryText,
};

constexpr DWORD kIds404[] = {404};
constexpr DWORD kIds405[] = {405};
constexpr DWORD kIds406[] = {406};
constexpr DWORD kIds407[] = {407};
constexpr DWORD kIds408[] = {408};
constexpr DWORD kIds409[] = {409};
constexpr DWORD kIds410[] = {410};
constexpr DWORD kIds414[] = {414};
constexpr DWORD kIds412[] = {412};
constexpr DWORD kIds411[] = {411};
constexpr DWORD kIds447[] = {447};
constexpr DWORD kIds413[] = {413};
constexpr DWORD kIds1340[] = {1340};
// Twenty consecutive ids, 1834 to 1853, behind the single edit control 1632. The records in
// kRecords37 and kRecords48 both state the count as 20, so adding or removing an id means changing
// both.
constexpr DWORD kIdsNumberList[] = {1834, 1835, 1836, 1837, 1838, 1839, 1840, 1841, 1842, 1843,
                                    1844, 1845, 1846, 1847, 1848, 1849, 1850, 1851, 1852, 1853};
// Expands to a whole braced record with one setting and the plain list setup, so the id array
// passed in must have at least one element. Both macros are undefined again after the last table
// that could use them.
#define PS_COMBO(id, ids) {id, 1, ids, CTL_COMBOBOX, nullptr, &kPlainCombo, UI_NONE, UI_NONE, nullptr}
#define PS_CHECK(id, ids) {id, 1, ids, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr}
// Combos 1623 and 1626 each have a companion picture, 1569 and 1570, bound to the same setting,
// 410 and 411. Changing the setting of a combo means changing it for its picture too.
constexpr ControlRecord kRecords37[] = {
    PS_CHECK(1620, kIds404), PS_CHECK(1621, kIds405), PS_CHECK(1622, kIds406),
    PS_COMBO(1628, kIds407), PS_COMBO(1629, kIds408), PS_COMBO(1630, kIds409),
    {1632, 20, kIdsNumberList, CTL_EDIT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    PS_COMBO(1623, kIds410), PS_COMBO(1624, kIds414), PS_COMBO(1625, kIds412),
    PS_COMBO(1626, kIds411), PS_COMBO(1627, kIds447), PS_COMBO(1631, kIds413),
    {1569, 1, kIds410, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, nullptr},
    {1570, 1, kIds411, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, nullptr},
    {1643, 0, nullptr, CTL_STATIC, nullptr, &kNumberNote, UI_NONE, UI_NONE, nullptr},
};
// A variant of page 37: the same control ids keep the same settings, the combos for 410 to 414 and
// the two pictures are left out, and checkbox 3671 on setting 1340 is added.
constexpr ControlRecord kRecords48[] = {
    PS_CHECK(1620, kIds404), PS_CHECK(1621, kIds405), PS_CHECK(1622, kIds406),
    PS_COMBO(1628, kIds407), PS_COMBO(1629, kIds408), PS_COMBO(1630, kIds409),
    {1632, 20, kIdsNumberList, CTL_EDIT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    PS_COMBO(1627, kIds447),
    PS_CHECK(3671, kIds1340),
    {1643, 0, nullptr, CTL_STATIC, nullptr, &kNumberNote, UI_NONE, UI_NONE, nullptr},
};

constexpr DWORD kIds448[] = {448};
constexpr DWORD kIds449And450[] = {449, 450};
constexpr DWORD kIds449[] = {449};
// The radio pair 1773 and 1774 and control 1772 depend on two settings at once, 449 and 450, so
// their count is 2. Control 1770 depends on 449 alone.
constexpr ControlRecord kRecords38[] = {
    PS_COMBO(1768, kIds448),
    {1772, 2, kIds449And450, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1773, 2, kIds449And450, CTL_RADIO, nullptr, &kBinGroup, UI_NONE, UI_NONE, nullptr},
    {1774, 2, kIds449And450, CTL_RADIO, nullptr, &kBinGroup, UI_NONE, UI_NONE, nullptr},
    {1771, 1, kIds448, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1770, 1, kIds449, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1766, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
};

constexpr DWORD kIds383[] = {383};
constexpr ControlRecord kRecords39[] = {
    {3431, 1, kIds383, CTL_PICTURE, nullptr, &kOwnPicture, UI_NONE, UI_NONE, nullptr},
    {3435, 1, kIds383, CTL_RADIO, nullptr, &kZeroMarginGroup, UI_NONE, UI_NONE, nullptr},
    {3436, 1, kIds383, CTL_RADIO, nullptr, &kZeroMarginGroup, UI_NONE, UI_NONE, nullptr},
};
#undef PS_COMBO
#undef PS_CHECK

// The last field is the template id for this root page, 521, but the page index in the lists of
// the sub-entries below. Record counts come from the arrays, so a new record needs no change here.
constexpr ControlList kList2 = {kRecords2, pg_RecordCount(kRecords2), 9999, kHelp2, nullptr, 0, 521};
constexpr ControlList kList10 = {kRecords10, pg_RecordCount(kRecords10), 1550, kHelp10, nullptr, 0, 10};
constexpr ControlList kList40 = {kRecords40, pg_RecordCount(kRecords40), 96050, kHelp40, nullptr, 0, 40};
constexpr ControlList kList41 = {kRecords41, pg_RecordCount(kRecords41), 97030, kHelp41, nullptr, 0, 41};
// Has no help pairs, and is the one list here that passes a read-only table.
constexpr ControlList kList20 = {kRecords20, pg_RecordCount(kRecords20), 1990, nullptr, kReadOnly20, 0, 20};
constexpr ControlList kList21 = {kRecords21, pg_RecordCount(kRecords21), 91030, nullptr, nullptr, 0, 21};
constexpr ControlList kList37 = {kRecords37, pg_RecordCount(kRecords37), 1295, nullptr, nullptr, 0, 37};
constexpr ControlList kList48 = {kRecords48, pg_RecordCount(kRecords48), 0, nullptr, nullptr, 0, 48};
constexpr ControlList kList38 = {kRecords38, pg_RecordCount(kRecords38), 94070, nullptr, nullptr, 0, 38};
constexpr ControlList kList39 = {kRecords39, pg_RecordCount(kRecords39), 95050, nullptr, nullptr, 0, 39};

}  // namespace

// The first number is the page index and must match the page's list and entry. Each object's
// address is a template argument of ui_PageProcedure, giving every page a procedure of its own, so
// these must be objects with static storage. Only the root page uses the page kind and brings
// picture callbacks.
const PageProcedureParams SourceProcedure2 = {2, UI_KIND_PAGE, PictureTipCallbacks, 2};
const PageProcedureParams SourceProcedure10 = {10, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure40 = {40, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure41 = {41, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure20 = {20, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure21 = {21, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure37 = {37, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure48 = {48, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams SourceProcedure38 = {38, UI_KIND_SUBDIALOG, nullptr, 0};

// The position in this array is what the sub-dialog targets above rely on. In each row the
// procedure's parameters and the index that follows must name the same page, as with 10 and 10 for
// template 509.
const PageDescriptor SourceDialogs[3] = {
    {509, ui_PageProcedure<&SourceProcedure10>, 10, UI_NONE, 0, nullptr, 0},
    {3460, ui_PageProcedure<&SourceProcedure40>, 40, UI_NONE, 0, nullptr, 0},
    {3490, ui_PageProcedure<&SourceProcedure41>, 41, UI_NONE, 0, nullptr, 0},
};

namespace {
// Both the sub-dialogs that buttons open, 10, 40 and 41, and pages that no control opens are
// listed here. The array uses the entries before their definitions below, which works because they
// are already declared.
const PageEntry* const kSubs2[] = {&PageEntry10, &PageEntry20, &PageEntry21, &PageEntry37, &PageEntry38, &PageEntry14,
                                   &PageEntry29, &PageEntry28, &PageEntry39, &PageEntry41, &PageEntry40, &PageEntry48};
// The 12 is the length of kSubs2, written by hand: a larger number would read past the array, a
// smaller one would drop the last entries.
constexpr PageDescriptor kPage2 = {521, ui_PageProcedure<&SourceProcedure2>, 2, UI_NONE, 0, kSubs2, 12};
}  // namespace

// The only entry here with a descriptor, as page 2 is the root; the sub-entries leave it null. The
// index comes first and must equal the one in the page's list or procedure parameters.
const PageEntry PageEntry2 = {2, &kList2, &kPage2};
const PageEntry PageEntry10 = {10, &kList10, nullptr};
const PageEntry PageEntry40 = {40, &kList40, nullptr};
const PageEntry PageEntry41 = {41, &kList41, nullptr};
const PageEntry PageEntry20 = {20, &kList20, nullptr};
const PageEntry PageEntry21 = {21, &kList21, nullptr};
const PageEntry PageEntry37 = {37, &kList37, nullptr};
const PageEntry PageEntry48 = {48, &kList48, nullptr};
const PageEntry PageEntry38 = {38, &kList38, nullptr};
const PageEntry PageEntry39 = {39, &kList39, nullptr};
