// Owner-drawn list boxes and combo boxes on a page of their own, opened as a
// sub-dialog of the sample model's sheet: the rows the options and settings
// give, the states that hide options, selection by text or by row, icons,
// choices by mouse and keyboard with the settings they store, row drawing,
// and the combo box's visible rows by system version.
#include <string>
#include <vector>

#include "common/devmode.h"
#include "common/module.h"
#include "common/values.h"
#include "ctl-lists.h"
#include "sheet-spy.h"

namespace {

constexpr LONG kListPageIndex = 41;
constexpr DWORD kListTemplate = 39130;

constexpr DWORD kIdsDuplex[] = {16};
constexpr DWORD kIdsOrientation[] = {7};
// The position in this array is the setting index used by the tests of 1103: 4101 is row 0, 4103
// row 1 and 4356 row 2, as long as none is hidden.
constexpr DWORD kIdsMarks[] = {4101, 4103, 4356};

// Three ways to fill a list: the first two give one row for each option of a single setting, with
// and without state icons; kMarkRows gives one row for each setting, with its name, its value and
// a check mark.
constexpr ListControlParams kStateRows = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
constexpr ListControlParams kPlainRows = {LIST_ROWS_OPTIONS, 0, 0, 0, nullptr, {}, nullptr};
constexpr ListControlParams kMarkRows = {LIST_ROWS_SETTINGS, LIST_TEXT_NAME | LIST_TEXT_VALUE, 190,
                                         LIST_CHECK_MARKS | LIST_DOUBLE_CLICK_STEPS, nullptr, {}, nullptr};

// 1101 and 1102 show the same setting, 16, so a choice made in one can be checked in the other
// after the page refreshes.
const ControlRecord kListRecords[] = {
    {1101, 1, kIdsDuplex, CTL_LISTBOX, nullptr, &kStateRows, UI_NONE, UI_NONE, nullptr},
    {1102, 1, kIdsDuplex, CTL_LISTBOX, nullptr, &kPlainRows, UI_NONE, UI_NONE, nullptr},
    {1103, 3, kIdsMarks, CTL_LISTBOX, nullptr, &kMarkRows, UI_NONE, UI_NONE, nullptr},
    {1104, 1, kIdsOrientation, CTL_COMBOBOX, nullptr, &kStateRows, UI_NONE, UI_NONE, nullptr},
};
// Computed from the array, so a record added above is counted in the control list and in the
// release in close().
constexpr LONG kListRecordCount = sizeof kListRecords / sizeof kListRecords[0];
const ControlList kListList = {kListRecords, kListRecordCount, 0, nullptr, nullptr, 0, kListTemplate};
const PageEntry kListEntry = {kListPageIndex, &kListList, nullptr};
const PageProcedureParams kListDialog = {kListPageIndex, UI_KIND_SUBDIALOG, nullptr, 0};

// Cuts at the last CR only: "A\rB\rC" becomes "A\rB", and a text without CR stays whole. Null
// gives an empty string.
std::u16string local_Cut(const WCHAR* text) {
  std::u16string s = text ? text : u"";
  size_t cr = s.rfind(u'\r');
  return cr == std::u16string::npos ? s : s.substr(0, cr);
}

// Each test calls open() to create the dialog and a context for it, then either sends messages
// through the page procedure or calls a list handler directly with context_. The rows found in the
// controls are compared with expectedRows(), which works them out from the option lists.
class ListControlTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &kListEntry; }
  // The dialog goes first, because it works on the session of the base fixture. The system version
  // is set back and its cached value dropped afterwards, or a version faked by one test would
  // reach the next.
  void TearDown() override {
    close();
    plat_SetOsVersion(10, 0, 19045);
    dm_ResetVersionCacheForTests();
    SpySheetTest::TearDown();
  }

  void open() {
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(kListTemplate), nullptr,
                                 ui_PageProcedure<&kListDialog>, reinterpret_cast<LPARAM>(sheet_));
    // A failed ASSERT only leaves open(), not the test that called it, which is why the tests
    // check dialog_ again.
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    // A context for direct handler calls. It stays the same for the whole test, so an outcome set
    // by one call can be read from it afterwards.
    ctx_Init(&context_, dialog_, nullptr, kListPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
  }
  // Can be called repeatedly: without a dialog it does nothing, and it clears dialog_ at the end.
  // Tests may therefore close early although TearDown closes again.
  void close() {
    if (!dialog_) return;
    // The list of ids to refresh that a handler left in the context is freed here, since these
    // direct calls do not pass through the page procedure.
    if (context_.refreshIds) GlobalFree(context_.refreshIds);
    context_.refreshIds = nullptr;
    // The states are released through the context, which refers to the dialog, so this has to come
    // before the window is destroyed.
    ui_ReleaseControlStates(&context_, kListRecords, kListRecordCount);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }

  HWND item(LONG id) const { return GetDlgItem(dialog_, id); }
  // Gives null for an id that is not in the table.
  const ControlRecord* record(LONG id) const {
    for (const ControlRecord& r : kListRecords)
      if (r.controlId == id) return &r;
    return nullptr;
  }

  // The rows of a list box (kind 0) or combo box (kind 1).
  std::vector<std::u16string> rows(LONG id, LONG kind = LIST_KIND_LISTBOX) const {
    std::vector<std::u16string> out;
    UINT count = kind ? CB_GETCOUNT : LB_GETCOUNT;
    // A failed count is -1, so the loop does not run and the result is empty.
    LRESULT n = SendMessageW(item(id), count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR text[300] = {};
      SendMessageW(item(id), kind ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }
  // The rows the options of a DDMID should give: texts cut at the last CR,
  // without options in state 1 or 6.
  std::vector<std::u16string> expectedRows(DDMID id) const {
    std::vector<std::u16string> out;
    OptionList* list = ui_FindSheetOptionList(dialog_, id);
    if (!list) return out;
    for (LONG i = 0; i < list->count; ++i) {
      SHORT state = 0;
      if (!list->items[i].text) continue;
      // The state counts only if the lookup succeeds; an option for which it fails stays in the
      // list. With four options in states 0, 1, 6 and 3, the first and the last remain.
      if (ui_GetOptionDisplayState(dialog_, id, i, &state, nullptr) && (state == 1 || state == 6)) continue;
      out.push_back(local_Cut(list->items[i].text));
    }
    return out;
  }
  // Reads the sheet's current set and not the control, so it shows whether a choice was really
  // stored.
  long stored(DDMID id) { return numberOf(sheet_->current, id); }

  HWND dialog_ = nullptr;
  ControlContext context_{};
};

}  // namespace

TEST(ControlTypes, ListsAndCombosHaveTheirDefaultHandlers) {
  EXPECT_EQ(ctl_GetTypeHandler(CTL_LISTBOX), ctl_ListBox);
  EXPECT_EQ(ctl_GetTypeHandler(CTL_COMBOBOX), ctl_ComboBox);
  // A bit above the low word does not change which handler is found.
  EXPECT_EQ(ctl_GetTypeHandler(0x10000 | CTL_COMBOBOX), ctl_ComboBox);
  // This type has no default handler, so the lookup gives null.
  EXPECT_EQ(ctl_GetTypeHandler(CTL_OWN), nullptr);
  // A record without params is left alone.
  ControlContext context{};
  // The context is all zero and has no window, so the handler has to return before it uses either.
  // For WM_VKEYTOITEM the answer is -1, which tells the list box to do its default action; a 0
  // would select row 0.
  const ControlRecord bare{1101, 1, kIdsDuplex, CTL_LISTBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr};
  EXPECT_EQ(ctl_ListBox(&context, WM_UI_REFRESH, 0, 0, &bare, nullptr), 0);
  EXPECT_EQ(ctl_ListBox(&context, WM_VKEYTOITEM, VK_DOWN, 0, &bare, nullptr), -1);
}

TEST_F(ListControlTest, ActivationListsTheOptionsAndSelectsTheCurrentOne) {
  open();
  ASSERT_NE(dialog_, nullptr);
  std::vector<std::u16string> expected = expectedRows(16);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(rows(1101), expected);
  // This is an index into the option list, not a row number. The two can differ when options are
  // hidden or the list is sorted, so the selection is compared by text.
  const LONG selected = ui_GetCurrentSelectedOption(dialog_, record(1101));
  ASSERT_GE(selected, 0);
  OptionList* list = ui_FindSheetOptionList(dialog_, 16);
  const std::u16string current = local_Cut(list->items[selected].text);
  WCHAR text[300] = {};
  SendMessageW(item(1101), LB_GETTEXT, SendMessageW(item(1101), LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), current);
  // The sorted list holds the same rows in its order and selects by text.
  std::vector<std::u16string> sorted = rows(1102);
  // Only the number of rows is compared, because sorting may put them in another order than the
  // options.
  EXPECT_EQ(sorted.size(), expected.size());
  SendMessageW(item(1102), LB_GETTEXT, SendMessageW(item(1102), LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), current);
  // The combo box of 7.
  EXPECT_EQ(rows(1104, LIST_KIND_COMBOBOX), expectedRows(7));
  EXPECT_GE(SendMessageW(item(1104), CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ListControlTest, OptionStatesHideRowsAndChooseIcons) {
  open();
  ASSERT_NE(dialog_, nullptr);
  OptionList* list = ui_FindSheetOptionList(dialog_, 16);
  ASSERT_NE(list, nullptr);
  // The selected option and two others are needed: one to disable and one to hide.
  ASSERT_GE(list->count, 3);
  const LONG selected = ui_GetCurrentSelectedOption(dialog_, record(1101));
  // Two options other than the selected one: one disabled, one hidden; the
  // selected one carries the attention state, a fourth (if any) state 3.
  std::vector<LONG> others;
  for (LONG i = 0; i < list->count; ++i)
    if (i != selected) others.push_back(i);
  ASSERT_TRUE(ui_SetOptionDisplayState(dialog_, 16, others[0], UI_STATE_DISABLED));
  ASSERT_TRUE(ui_SetOptionDisplayState(dialog_, 16, selected, 2));
  if (others.size() > 2) {
    ASSERT_TRUE(ui_SetOptionDisplayState(dialog_, 16, others[2], 3));
  }
  ASSERT_TRUE(ui_SetOptionDisplayState(dialog_, 16, others[1], UI_STATE_HIDDEN));
  // Changing the states does not touch the control here; the restore message makes the handler
  // fill the list again from them.
  EXPECT_EQ(ctl_ListBox(&context_, WM_UI_RESTORE, 0, 0, record(1101), &kStateRows), 0);
  std::vector<std::u16string> shown = rows(1101);
  EXPECT_EQ(shown, expectedRows(16));
  // Both the disabled and the hidden option lose their row: of four options, two rows are left.
  EXPECT_EQ(shown.size(), static_cast<size_t>(list->count - 2));
  for (const std::u16string& row : shown) {
    EXPECT_NE(row, local_Cut(list->items[others[0]].text));
    EXPECT_NE(row, local_Cut(list->items[others[1]].text));
  }
  // Icons of the states, from the page's loaded icons.
  HICON attention = ctl_GetListIcon(&context_, LIST_ICON_ATTENTION);
  HICON note = ctl_GetListIcon(&context_, LIST_ICON_NOTE);
  ASSERT_NE(attention, nullptr);
  ASSERT_NE(note, nullptr);
  LRESULT selectedRow = SendMessageW(item(1101), LB_GETCURSEL, 0, 0);
  ASSERT_GE(selectedRow, 0);
  // The icon handle is kept as the item data of the row, so state 2 can be checked without drawing
  // anything.
  EXPECT_EQ(SendMessageW(item(1101), LB_GETITEMDATA, selectedRow, 0), reinterpret_cast<LRESULT>(attention));
  if (others.size() > 2) {
    // A start of -1 searches the list from the top. The row is looked up by text since the missing
    // options shift the row numbers.
    LRESULT noteRow = SendMessageW(item(1101), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(local_Cut(list->items[others[2]].text).c_str()));
    EXPECT_EQ(SendMessageW(item(1101), LB_GETITEMDATA, noteRow, 0), reinterpret_cast<LRESULT>(note));
  }
  // A disabled list shows no selection; a combo box keeps its own.
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, 16, UI_STATE_DISABLED));
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, 7, UI_STATE_DISABLED));
  ctl_ListBox(&context_, WM_UI_RESTORE, 0, 0, record(1101), &kStateRows);
  ctl_ComboBox(&context_, WM_UI_RESTORE, 0, 0, record(1104), &kStateRows);
  EXPECT_EQ(SendMessageW(item(1101), LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_FALSE(IsWindowEnabled(item(1101)));
  EXPECT_GE(SendMessageW(item(1104), CB_GETCURSEL, 0, 0), 0);
  // The icons go with the page's deactivation.
  NMHDR kill{dialog_, 0, PSN_KILLACTIVE};
  EXPECT_EQ(ctl_ListBox(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), record(1101), &kStateRows), 0);
  EXPECT_EQ(ctl_GetListIcon(&context_, LIST_ICON_ATTENTION), nullptr);
}

TEST_F(ListControlTest, SettingRowsShowNameAndValueWithCheckMarks) {
  open();
  ASSERT_NE(dialog_, nullptr);
  std::vector<std::u16string> shown = rows(1103);
  ASSERT_EQ(shown.size(), 3u);
  // No setting is hidden yet, so row i belongs to setting i of the record.
  for (LONG i = 0; i < 3; ++i) {
    OptionList* list = ui_GetControlOptionList(dialog_, record(1103), i);
    ASSERT_NE(list, nullptr);
    LONG option = ui_GetSelectedOption(dialog_, record(1103), i);
    ASSERT_GE(option, 0);
    std::u16string name = list->name ? list->name : u"";
    EXPECT_EQ(shown[i], name + u"\t" + local_Cut(list->items[option].text)) << i;
    // A stored value of 0 gives the unchecked icon, any other value the checked one.
    LONG icon = val_GetInt(list->valueType, &list->items[option].value) == 0 ? LIST_ICON_UNCHECKED : LIST_ICON_CHECKED;
    EXPECT_EQ(SendMessageW(item(1103), LB_GETITEMDATA, i, 0),
              reinterpret_cast<LRESULT>(ctl_GetListIcon(&context_, icon)))
        << i;
  }
  // Every setting hidden: the single row of string 391.
  for (DWORD id : kIdsMarks) ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, static_cast<DDMID>(id), UI_STATE_HIDDEN));
  ctl_ListBox(&context_, WM_UI_RESTORE, 0, 0, record(1103), &kMarkRows);
  WCHAR none[64] = {};
  LoadStringW(cmn_GetResourceModule(), LIST_STR_NO_SETTING, none, 64);
  EXPECT_EQ(rows(1103), std::vector<std::u16string>{none});
  // A fixed setting shows the text of state 15.
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, 4103, UI_STATE_DISABLED_KEEP));
  ctl_ListBox(&context_, WM_UI_RESTORE, 0, 0, record(1103), &kMarkRows);
  WCHAR fixed[32] = {};
  LoadStringW(cmn_GetResourceModule(), LIST_STR_FIXED_STATE, fixed, 32);
  OptionList* list = ui_GetControlOptionList(dialog_, record(1103), 1);
  std::u16string name = list && list->name ? list->name : u"";
  EXPECT_EQ(rows(1103), std::vector<std::u16string>{name + u"\t" + fixed});
}

TEST_F(ListControlTest, SpaceInvertsACheckMarkAndArrowsOnlyMoveTheCurrentSetting) {
  open();
  ASSERT_NE(dialog_, nullptr);
  const long before = stored(4103);
  // Down from the first row: the second setting becomes current, no value
  // changes.
  SendMessageW(item(1103), LB_SETCURSEL, 0, 0);
  ui_SetCurrentSettingIndex(dialog_, record(1103), 0);
  // The answer -2 tells the list box that the key has been dealt with and that it should do
  // nothing more itself.
  EXPECT_EQ(ctl_ListBox(&context_, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0), reinterpret_cast<LPARAM>(item(1103)),
                        record(1103), &kMarkRows),
            -2);
  EXPECT_EQ(ui_GetCurrentSettingIndex(dialog_, record(1103)), 1);
  EXPECT_EQ(stored(4103), before);
  // Keys outside space..down take the default action; a row past the end
  // is handled without a change.
  EXPECT_EQ(ctl_ListBox(&context_, WM_VKEYTOITEM, MAKEWPARAM(VK_TAB, 0), 0, record(1103), &kMarkRows), -1);
  // Row 2 is the last of three, so Down would lead to row 3, which does not exist.
  SendMessageW(item(1103), LB_SETCURSEL, 2, 0);
  EXPECT_EQ(ctl_ListBox(&context_, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0), 0, record(1103), &kMarkRows), -2);
  // Space on the second row inverts 4103 in the sheet's settings.
  SendMessageW(item(1103), LB_SETCURSEL, 1, 0);
  EXPECT_EQ(ctl_ListBox(&context_, WM_VKEYTOITEM, MAKEWPARAM(VK_SPACE, 0), 0, record(1103), &kMarkRows), -2);
  // A value of 0 becomes 1, and any other value becomes 0.
  EXPECT_EQ(stored(4103), before == 0 ? 1 : 0);
  // The change is announced in the context's outcome; moving with the arrows left the stored value
  // alone.
  EXPECT_EQ(ctx_GetOutcome(&context_), 1);
  // A combo box answers -2 at once.
  EXPECT_EQ(ctl_ComboBox(&context_, WM_VKEYTOITEM, MAKEWPARAM(VK_SPACE, 0), 0, record(1104), &kStateRows), -2);
}

TEST_F(ListControlTest, ChoosingARowStoresItsOptionThroughThePage) {
  open();
  ASSERT_NE(dialog_, nullptr);
  OptionList* list = ui_FindSheetOptionList(dialog_, 16);
  ASSERT_NE(list, nullptr);
  const LONG selected = ui_GetCurrentSelectedOption(dialog_, record(1102));
  // Another option, chosen in the unsorted list by the person.
  LONG target = -1;
  // Stops at the first option with a text that is not the current one, so the choice always
  // changes the setting.
  for (LONG i = 0; i < list->count && target < 0; ++i)
    if (i != selected && list->items[i].text) target = i;
  ASSERT_GE(target, 0);
  // Finds the row by its text, as an option index need not be a row number. An option without a
  // row fails the next check.
  LRESULT row = SendMessageW(item(1101), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(local_Cut(list->items[target].text).c_str()));
  ASSERT_GE(row, 0);
  SendMessageW(item(1101), LB_SETCURSEL, row, 0);
  // Selecting a row from code raises no LBN_SELCHANGE, so it is passed on by hand. It goes to the
  // page procedure and not to ctl_ListBox, because storing the value and refreshing the other list
  // are both under test.
  ui_RunPageProcedure(&kListDialog, dialog_, WM_COMMAND, MAKEWPARAM(1101, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(item(1101)));
  EXPECT_EQ(stored(16), val_GetInt(list->valueType, &list->items[target].value));
  // The sorted list follows after the refresh.
  WCHAR text[300] = {};
  SendMessageW(item(1102), LB_GETTEXT, SendMessageW(item(1102), LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), local_Cut(list->items[target].text));
}

TEST_F(ListControlTest, DoubleClickStepsToTheNextOfferedOption) {
  open();
  ASSERT_NE(dialog_, nullptr);
  // In row mode 2 the double click steps the row's setting: 4101 of two
  // options goes to the other one.
  const long before = stored(4101);
  SendMessageW(item(1103), LB_SETCURSEL, 0, 0);
  // The 2 in the high word is the notification code LBN_DBLCLK. The handler steps the setting of
  // the selected row, here row 0 and so 4101.
  EXPECT_EQ(ctl_ListBox(&context_, WM_COMMAND, MAKEWPARAM(1103, 2), reinterpret_cast<LPARAM>(item(1103)),
                        record(1103), &kMarkRows),
            0);
  EXPECT_NE(stored(4101), before);
  // Without flag 1 nothing steps.
  const long duplex = stored(16);
  // kStateRows has no LIST_DOUBLE_CLICK_STEPS, so the same double click leaves setting 16 as it
  // was.
  EXPECT_EQ(ctl_OnListDoubleClick(&context_, record(1101), &kStateRows, LIST_KIND_LISTBOX), 0);
  EXPECT_EQ(stored(16), duplex);
}

TEST_F(ListControlTest, RowsAreDrawnInTheColoursOfTheirState) {
  open();
  ASSERT_NE(dialog_, nullptr);
  struct Case {
    UINT state;
    int background;
    int text;
  };
  // Pairs each item state with the system colours expected for it. A disabled row keeps the normal
  // window background and only its text turns grey.
  const Case cases[] = {
      {0, COLOR_WINDOW, COLOR_WINDOWTEXT},
      {ODS_SELECTED, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
      {ODS_DISABLED, COLOR_WINDOW, COLOR_GRAYTEXT},
  };
  HWND list = item(1101);
  HDC dc = GetDC(list);
  for (const Case& c : cases) {
    // The draw log belongs to the window and keeps growing, so it is emptied before each case to
    // leave out the drawing of the case before.
    plat_DrawClear(list);
    DRAWITEMSTRUCT draw{ODT_LISTBOX, 1101, 0, ODA_DRAWENTIRE, c.state, list, dc, {0, 0, 100, 15}, 0};
    ctl_ListBox(&context_, WM_DRAWITEM, 1101, reinterpret_cast<LPARAM>(&draw), record(1101), &kStateRows);
    bool filled = false;
    bool texted = false;
    for (DWORD i = 0; i < plat_DrawCount(list); ++i) {
      PlatDrawItem d{};
      ASSERT_TRUE(plat_DrawGet(list, i, &d));
      // One fill in the background colour is enough, since other fills may be logged too; every
      // text drawn, however, must have the right colour and position.
      if (d.kind == PLAT_DRAW_FILL && d.colour == GetSysColor(c.background)) filled = true;
      if (d.kind == PLAT_DRAW_TEXT) {
        texted = true;
        EXPECT_EQ(d.colour, GetSysColor(c.text)) << c.state;
        // Rows with state icons start their text at 20, which is 16 pixels further right than the
        // 4 of plain rows checked below.
        EXPECT_EQ(d.rect.left, 20) << c.state;
        WCHAR row[300] = {};
        SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
        EXPECT_EQ(std::u16string(d.text), std::u16string(row));
      }
    }
    EXPECT_TRUE(filled) << c.state;
    EXPECT_TRUE(texted) << c.state;
  }
  // Plain rows start their text at 4 pixels.
  plat_DrawClear(list);
  // The item is a row of 1102, but the device context is that of 1101, so the drawing is logged
  // for that window and read from there.
  DRAWITEMSTRUCT draw{ODT_LISTBOX, 1102, 0, ODA_DRAWENTIRE, 0, item(1102), dc, {0, 0, 100, 15}, 0};
  ctl_ListBox(&context_, WM_DRAWITEM, 1102, reinterpret_cast<LPARAM>(&draw), record(1102), &kPlainRows);
  bool texted = false;
  for (DWORD i = 0; i < plat_DrawCount(list); ++i) {
    PlatDrawItem d{};
    plat_DrawGet(list, i, &d);
    if (d.kind == PLAT_DRAW_TEXT) {
      texted = true;
      EXPECT_EQ(d.rect.left, 4);
    }
  }
  EXPECT_TRUE(texted);
  // Focus-only actions draw nothing.
  plat_DrawClear(list);
  // ODA_FOCUS alone means that only the focus has changed, and the handler adds nothing to the log
  // for it.
  DRAWITEMSTRUCT focus{ODT_LISTBOX, 1101, 0, ODA_FOCUS, 0, list, dc, {0, 0, 100, 15}, 0};
  EXPECT_EQ(ctl_ListBox(&context_, WM_DRAWITEM, 1101, reinterpret_cast<LPARAM>(&focus), record(1101), &kStateRows),
            0);
  EXPECT_EQ(plat_DrawCount(list), 0u);
  ReleaseDC(list, dc);
}

TEST_F(ListControlTest, ComboBoxShowsSevenRowsFromXpOn) {
  struct Case {
    DWORD major;
    DWORD minor;
    LRESULT visible;  // 0: left as the system has it
  };
  // Windows 5.0 lies just below the limit and must not get 7 visible rows; 5.1 is the first
  // version that does, and 10.0 shows that later ones do as well.
  for (const Case& c : {Case{5, 0, 0}, Case{5, 1, 7}, Case{10, 0, 7}}) {
    plat_SetOsVersion(c.major, c.minor, 2600);
    // The version is cached, so the old value has to be dropped after the new one is set and
    // before the dialog opens.
    dm_ResetVersionCacheForTests();
    open();
    ASSERT_NE(dialog_, nullptr);
    LRESULT visible = SendMessageW(item(1104), CB_GETMINVISIBLE, 0, 0);
    if (c.visible) {
      EXPECT_EQ(visible, c.visible) << c.major << "." << c.minor;
    } else {
      EXPECT_NE(visible, 7) << c.major << "." << c.minor;
    }
    // Each round needs a new dialog, because the visible rows are read from a combo box opened
    // under that round's version.
    close();
  }
}
