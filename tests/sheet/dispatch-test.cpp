// The page message dispatch and the page lifecycle on synthetic pages: the
// slot table, the order in which a page's records get their messages, the
// values, selections and labels an activation leaves, the routing of
// control messages, row heights and read-only sheets.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/cfg.h"
#include "common/module.h"
#include "common/values.h"
#include "ctl-types.h"
#include "sheet-fixture.h"
#include "sheet-host.h"
#include "sheet-spy.h"

namespace {

using DispatchTest = SpySheetTest;

struct SlotCase {
  UINT message;
  UINT code;  // WM_NOTIFY only
  SHORT kind;
  // Where this is FALSE, the slot is expected as -1 and the callback as null. A slot can also be
  // found and have no default callback, as TCN_SELCHANGE has.
  BOOL found;
  LONG slot;
  PageCallback callback;
};

}  // namespace

TEST(MessageSlots, EachMessageHasItsSlotAndDefaultCallbackByKind) {
  const SlotCase cases[] = {
      {WM_COMMAND, 0, UI_KIND_PAGE, TRUE, 0, ui_RouteControlMessage},
      {WM_INITDIALOG, 0, UI_KIND_PAGE, TRUE, 1, ui_DefInitPage},
      {WM_INITDIALOG, 0, UI_KIND_SUBSHEET, TRUE, 1, ui_DefInitSubSheetPage},
      {WM_INITDIALOG, 0, UI_KIND_SUBDIALOG, TRUE, 1, ui_DefInitDialog},
      {WM_NOTIFY, PSN_SETACTIVE, UI_KIND_PAGE, TRUE, 2, ui_DefSetActive},
      {WM_NOTIFY, PSN_KILLACTIVE, UI_KIND_SUBSHEET, TRUE, 3, ui_DefKillActive},
      {WM_NOTIFY, PSN_RESET, UI_KIND_PAGE, TRUE, 4, ui_DefReset},
      {WM_NOTIFY, PSN_APPLY, UI_KIND_PAGE, TRUE, 5, ui_DefApply},
      {WM_NOTIFY, PSN_HELP, UI_KIND_SUBDIALOG, TRUE, 6, ui_DefHelp},
      {WM_NOTIFY, TCN_SELCHANGE, UI_KIND_PAGE, TRUE, 7, nullptr},
      {WM_NOTIFY, PSN_WIZNEXT, UI_KIND_PAGE, FALSE, -1, nullptr},
      {WM_VSCROLL, 0, UI_KIND_PAGE, TRUE, 8, ui_RouteControlMessage},
      {WM_CONTEXTMENU, 0, UI_KIND_PAGE, TRUE, 11, ui_DefHelp},
      {WM_MEASUREITEM, 0, UI_KIND_PAGE, TRUE, 12, ui_DefMeasureItem},
      {WM_ERASEBKGND, 0, UI_KIND_PAGE, TRUE, 14, ui_DefEraseBackground},
      {WM_PAINT, 0, UI_KIND_PAGE, TRUE, 18, ui_DefPaintMessages},
      {WM_MOUSEMOVE, 0, UI_KIND_PAGE, TRUE, 19, nullptr},
      {WM_DESTROY, 0, UI_KIND_PAGE, TRUE, 20, nullptr},
      {WM_UI_GETPAGEINDEX, 0, UI_KIND_PAGE, TRUE, 21, ui_DefGetPageIndex},
      {WM_UI_CONTROLMESSAGE, 0, UI_KIND_PAGE, TRUE, 23, ui_RouteControlMessage},
      {WM_UI_SHOWMESSAGES, 0, UI_KIND_PAGE, TRUE, 24, ui_DefShowMessages},
      {2525, 0, UI_KIND_PAGE, FALSE, -1, nullptr},
      {WM_UI_REFRESH, 0, UI_KIND_PAGE, FALSE, -1, nullptr},
      {WM_COMMAND, 0, 2, FALSE, -1, nullptr},  // kind 2 is never dispatched
  };
  for (const SlotCase& c : cases) {
    // WM_NOTIFY carries its code in the NMHDR behind lParam. The header is passed with the other
    // messages too and must not affect them.
    NMHDR header{nullptr, 0, c.code};
    // Both outputs start with wrong values, so a lookup that fails without writing null and -1 is
    // caught.
    PageCallback callback = ui_DefHelp;
    LONG slot = 99;
    EXPECT_EQ(ui_LookupMessageSlot(c.message, 0, reinterpret_cast<LPARAM>(&header), c.kind, &callback, &slot), c.found)
        << c.message << " " << static_cast<int>(c.code);
    EXPECT_EQ(slot, c.slot) << c.message;
    EXPECT_EQ(callback, c.callback) << c.message;
  }
  // The row behind the last slot row has message 0 and marks the end of the table.
  EXPECT_EQ(MessageSlotTable[UI_SLOT_ROWS].message, 0);
  // The three tables differ in slot 1 only; slot 25 is empty.
  for (int i = 0; i < UI_CALLBACK_SLOTS; ++i) {
    // Slot 1 is initialisation, where a page, a sub-sheet page and a sub-dialog each have their
    // own default.
    if (i == 1) continue;
    EXPECT_EQ(PageCallbackTables[0].slots[i], PageCallbackTables[1].slots[i]) << i;
    EXPECT_EQ(PageCallbackTables[0].slots[i], PageCallbackTables[2].slots[i]) << i;
  }
  EXPECT_EQ(PageCallbackTables[0].slots[25], nullptr);

  PageCallback selected = nullptr;
  // Slot 25 lies beyond the slots a page may fill, and the second call has nowhere to put the
  // result. Both are refused.
  EXPECT_FALSE(ui_SelectSlotCallback(ui_DefHelp, 25, &selected, 2));
  EXPECT_FALSE(ui_SelectSlotCallback(ui_DefHelp, 2, nullptr, 2));
  // The callback is for slot 3 and slot 2 is wanted. That is a valid entry that does not match, so
  // the answer is TRUE and selected stays null.
  EXPECT_TRUE(ui_SelectSlotCallback(ui_DefHelp, 3, &selected, 2));
  EXPECT_EQ(selected, nullptr);
  EXPECT_TRUE(ui_SelectSlotCallback(ui_DefHelp, 2, &selected, 2));
  EXPECT_EQ(selected, ui_DefHelp);
}

TEST_F(DispatchTest, ProcedureAnswersZeroForMessagesWithoutSlotAndForOwnSlotsAbove24) {
  HWND page = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  NMHDR next{page, 0, PSN_WIZNEXT};
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&next)), 0);
  // One entry for a slot above 24, as a page's own callback table might hold it.
  const PageSlotCallback own[] = {{25, ui_DefGetPageIndex}};
  const PageProcedureParams badSlot{kSpyPageIndex, UI_KIND_SUBDIALOG, own, 1};
  LONG index = -1;
  // The message has a default callback in slot 21, yet the bad entry stops it: index keeps its -1.
  EXPECT_EQ(ui_RunPageProcedure(&badSlot, page, WM_UI_GETPAGEINDEX, 0, reinterpret_cast<LPARAM>(&index)), 0);
  EXPECT_EQ(index, -1);
  // Without the bad slot the page index is answered.
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, page, WM_UI_GETPAGEINDEX, 0, reinterpret_cast<LPARAM>(&index)), 0);
  EXPECT_EQ(index, kSpyPageIndex);
  EXPECT_EQ(ui_RunPageProcedure(nullptr, page, WM_UI_GETPAGEINDEX, 0, 0), 0);
  DestroyWindow(page);
}

TEST_F(DispatchTest, SubDialogInitialisesThenShowsItsValuesAtOnce) {
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui_GetSheetSession(dialog), sheet_);

  // Every record with a handler gets WM_INITDIALOG in array order, then the
  // activation made for the sub-dialog.
  std::vector<std::string> expected;
  // The initialisation of all four records comes before the first activation. Records without a
  // handler leave no line.
  for (LONG id : {1001L, 1002L, 1003L, -3L}) expected.push_back("INITDIALOG " + std::to_string(id));
  for (LONG id : {1001L, 1002L, 1003L, -3L}) expected.push_back("SETACTIVE " + std::to_string(id));
  EXPECT_EQ(spyLines(), expected);

  // Values, the chosen settings and selections.
  const ControlRecord* records = kSpyRecords;
  ASSERT_NE(ui_GetCurrentValue(dialog, &records[0]), nullptr);
  EXPECT_EQ(ui_GetCurrentValue(dialog, &records[0])->id, 14);
  const SettingValue* resolution = ui_GetCurrentValue(dialog, &records[0]);
  // Compared with the settings set and not with a fixed number, so the test holds for whatever
  // default the model has.
  EXPECT_EQ(val_GetInt(resolution->type, &resolution->value), numberOf(&set_, 14));
  SHORT shown = -1;
  EXPECT_TRUE(ui_GetSettingDisplayState(dialog, 16, &shown, nullptr));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(ui_GetCurrentSettingId(dialog, &records[1]), 16);
  EXPECT_EQ(ui_GetCurrentSelectedOption(dialog, &records[1]), 0);  // "Off"
  // This record offers several settings. Without a rule the first, index 0, is chosen, which is
  // 274.
  EXPECT_EQ(ui_GetCurrentSettingIndex(dialog, &records[3]), 0);
  EXPECT_EQ(ui_GetCurrentSettingId(dialog, &records[3]), 274);
  ASSERT_NE(ui_FindConstraintState(dialog, 16), nullptr);
  EXPECT_EQ(ui_FindConstraintState(dialog, 16)->optionCount, 3);

  // Labels: the list's name with suffix 466, none for the check box.
  EXPECT_EQ(windowText(GetDlgItem(dialog, 2001)), u"Resolution:");
  EXPECT_EQ(windowText(GetDlgItem(dialog, 2002)), u"2-Sided:");
  EXPECT_EQ(windowText(GetDlgItem(dialog, 2003)), u"Brightness");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2002)));
  closeSubDialog(dialog);
}

TEST_F(DispatchTest, ControlMessagesReachExactlyTheirRecord) {
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  // Drops the lines recorded while the dialog was opened.
  spyClear();
  // An answer no default gives, so 7 coming back shows that the record's own answer is passed on.
  setAnswer(WM_COMMAND, 0, 7);
  const WPARAM clicked = MAKEWPARAM(1002, LBN_SELCHANGE);
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_COMMAND, clicked,
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1002))),
            7);
  EXPECT_EQ(spyLines(), std::vector<std::string>{"COMMAND 1002"});

  // The common OK record is found and its button type stores and closes
  // (0): validation, deactivation and apply reach every record. An unknown
  // id and a record of the page without any handler answer 1 and 0.
  spyClear();
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_COMMAND, MAKEWPARAM(1092, BN_CLICKED), 0), 0);
  std::vector<std::string> stored;
  // Each step goes through all four records before the next step starts, which makes twelve lines:
  // four validations, then four deactivations, then four applies.
  for (const char* step : {"VALIDATE", "KILLACTIVE", "APPLY"}) {
    for (const char* id : {" 1001", " 1002", " 1003", " -3"}) stored.push_back(std::string(step) + id);
  }
  EXPECT_EQ(spyLines(), stored);
  spyClear();
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_COMMAND, MAKEWPARAM(4711, BN_CLICKED), 0), 1);
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_COMMAND, MAKEWPARAM(1012, LBN_SELCHANGE), 0), 0);
  EXPECT_TRUE(spyLines().empty());

  // Key messages go by the list's window; without a handler the list's own
  // action (-1) is kept.
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1012))),
            -1);
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1092))),
            -1);
  // The same key message now has an answer, and the list's window in lParam leads it to record
  // 1002 alone.
  setAnswer(WM_VKEYTOITEM, 0, 2);
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1002))),
            2);
  EXPECT_EQ(spyLines(), std::vector<std::string>{"VKEYTOITEM 1002"});

  // Painting reaches every record in order; the answer is the last
  // different one.
  spyClear();
  setAnswer(WM_PAINT, 0, 5);
  EXPECT_EQ(ui_RunPageProcedure(&kSpySubDialog, dialog, WM_PAINT, 0, 0), 5);
  EXPECT_EQ(spyLines(), (std::vector<std::string>{"PAINT 1001", "PAINT 1002", "PAINT 1003", "PAINT -3"}));
  closeSubDialog(dialog);
}

TEST_F(DispatchTest, RowHeightsAreScaledByTheScreenResolution) {
  // Expected heights at 96 dpi and at 144 dpi, one and a half times as much: 15 becomes 22.5 and
  // is rounded up to 23, 26 becomes 39.
  struct Case {
    UINT dpi;
    UINT list;
    UINT picture;
  };
  for (const Case& c : {Case{96, 15, 26}, Case{144, 23, 39}}) {
    // Set before the dialog is opened, because the rows are measured while its lists are created.
    plat_SetDisplay(c.dpi, 32, 1024, 768);
    HWND dialog = openSubDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1002, LB_GETITEMHEIGHT, 0, 0), static_cast<LRESULT>(c.list)) << c.dpi;
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1012, LB_GETITEMHEIGHT, 0, 0), static_cast<LRESULT>(c.picture)) << c.dpi;
    // No record saw the measuring.
    for (const std::string& line : spyLines()) EXPECT_EQ(line.find("MEASUREITEM"), std::string::npos) << line;
    closeSubDialog(dialog);
  }
  // The display setting outlives the dialog, so the 96 dpi of the first case is put back for later
  // tests.
  plat_SetDisplay(96, 32, 1024, 768);
}

TEST_F(DispatchTest, ReadOnlySheetsDisableControlsButKeepFlaggedOnes) {
  // Has to be set before the dialog is opened, since activation decides which controls are
  // enabled.
  state_.permission = 0;
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1001)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1002)));
  // Read-only disables the list but does not hide it.
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, 1002), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1090)));  // restore defaults: no record flags
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1092)));   // bit 0
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1091)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1003)));  // its own bit 0
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1012)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1341)));  // the read-only list
  // Labels without record flags are shown disabled; bit 0 leaves them.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2001)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2003)));
  closeSubDialog(dialog);
}

TEST_F(DispatchTest, AControlOfThreeSettingsShowsTheFirstOneNoRuleHides) {
  // Configuration rules of the test's own: 274 hidden, then 278 too.
  DependencyFeature features[] = {{274, 0, DEP_FLAG_HIDE}, {278, 0, DEP_FLAG_HIDE}};
  // Points at the local array above. The loop changes featureCount to decide how many of its
  // entries count.
  DependencyRules rules{1, 0, features, nullptr};
  // Puts the session's own rules back on every way out, including a failed ASSERT. Otherwise the
  // session would keep a pointer to a local variable when the fixture is torn down.
  struct Swap {
    DdmSession* session;
    DependencyRules* kept;
    ~Swap() { session->rules = kept; }
  } swap{session_, session_->rules};
  session_->rules = &rules;
  const ControlRecord* marks = &kSpyRecords[3];
  struct Case {
    WORD hidden;
    LONG index;
    DDMID shown;
  };
  // With one rule 274 is hidden and the control moves on to 278, index 1. With two rules 278 is
  // hidden as well and 282, index 2, is shown.
  for (const Case& c : {Case{1, 1, 278}, Case{2, 2, 282}}) {
    SCOPED_TRACE(c.hidden);
    rules.featureCount = c.hidden;
    HWND dialog = openSubDialog();
    ASSERT_NE(dialog, nullptr);
    SHORT state = -1;
    EXPECT_TRUE(ui_GetSettingDisplayState(dialog, 274, &state, nullptr));
    EXPECT_EQ(state, UI_STATE_HIDDEN);
    EXPECT_EQ(ui_GetCurrentSettingIndex(dialog, marks), c.index);
    EXPECT_EQ(ui_GetCurrentSettingId(dialog, marks), c.shown);
    const SettingValue* value = ui_GetCurrentValue(dialog, marks);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->id, c.shown);
    // The control's own state follows the setting it ended up with, so it is 0 and visible
    // although its first setting is hidden.
    EXPECT_TRUE(ui_GetControlDisplayState(dialog, marks, &state, nullptr));
    EXPECT_EQ(state, 0);
    EXPECT_NE(GetWindowLongW(GetDlgItem(dialog, marks->controlId), GWL_STYLE) & WS_VISIBLE, 0);
    closeSubDialog(dialog);
  }
}
