// The engine's button actions on the synthetic sub-dialog: OK with a
// refusing validation or deactivation, OK that stores, Cancel that puts the
// settings back, and restoring the page's defaults.
#include <string>
#include <vector>

#include "ctl-types.h"
#include "sheet-spy.h"

namespace {

class ActionsTest : public SubDialogTest {
 protected:
  // Reads the dialog's own style bit, because IsWindowVisible would also depend on the parent
  // windows. An ended dialog is recognized by being hidden.
  bool shown() const { return (GetWindowLongW(dialog_, GWL_STYLE) & WS_VISIBLE) != 0; }
  // Keeps the spy's lines that begin with prefix, in their order. A prefix may name a whole step
  // such as "APPLY" or one control's step such as "RESTORE 1001".
  std::vector<std::string> only(const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : spyLines()) {
      if (line.rfind(prefix, 0) == 0) kept.push_back(line);
    }
    return kept;
  }
};

// The list ends at the first 0, and a null list gives an empty vector.
std::vector<WORD> local_Ids(const WORD* ids) {
  std::vector<WORD> out;
  for (const WORD* p = ids; p && *p; ++p) out.push_back(*p);
  return out;
}

}  // namespace

TEST_F(ActionsTest, OkKeepsTheDialogOpenWhenAControlRefuses) {
  struct Case {
    UINT message;
    UINT code;
  };
  // OK can be refused in two ways, by the validation message or by the PSN_KILLACTIVE
  // notification. In both cases nothing may be applied and the control states must survive, as the
  // dialog goes on using them.
  for (const Case& c : {Case{WM_UI_VALIDATE, 0}, Case{WM_NOTIFY, PSN_KILLACTIVE}}) {
    SCOPED_TRACE(c.message);
    spyClear();
    setAnswer(c.message, c.code, 1);
    EXPECT_EQ(ui_ActionStoreAndClose(dialog_, &context_, 0, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(only("APPLY").empty());
    EXPECT_NE(ui_FindControlState(dialog_, &kSpyRecords[0]), nullptr);
  }
  // A refused validation stops at its control and shows the values again.
  spyClear();
  setAnswer(WM_UI_VALIDATE, 0, 1);
  ui_ActionStoreAndClose(dialog_, &context_, 0, 0, nullptr, nullptr);
  // Only the first control is asked, because its refusal ends the round, yet all four are
  // refreshed.
  EXPECT_EQ(only("VALIDATE"), std::vector<std::string>{"VALIDATE 1001"});
  EXPECT_EQ(only("REFRESH").size(), 4u);
}

TEST_F(ActionsTest, OkAppliesAndEndsTheDialog) {
  EXPECT_EQ(ui_ActionStoreAndClose(dialog_, &context_, 0, 0, nullptr, nullptr), 1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(only("VALIDATE").size(), 4u);
  EXPECT_EQ(only("KILLACTIVE").size(), 4u);
  // Compared as a whole list, so the order in which the controls store their values counts too.
  EXPECT_EQ(only("APPLY"), (std::vector<std::string>{"APPLY 1001", "APPLY 1002", "APPLY 1003", "APPLY -3"}));
  EXPECT_EQ(ui_FindControlState(dialog_, &kSpyRecords[0]), nullptr);
  EXPECT_EQ(ui_GetPendingReload(dialog_, kSpyPageIndex), 1);
}

TEST_F(ActionsTest, CancelPutsTheSettingsBack) {
  const std::vector<BYTE> initial = bytesOf(sheet_->initial);
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 7, 2));
  // Makes sure the edit changed something; without it the comparison after Cancel would prove
  // nothing.
  ASSERT_NE(bytesOf(sheet_->current), initial);
  EXPECT_EQ(ui_ActionCancel(dialog_, &context_, 0, 0, nullptr, nullptr), 1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(bytesOf(sheet_->current), initial);
  // The controls drop their edits before the reset and again with it.
  EXPECT_EQ(only("RESTORE 1001").size(), 2u);
  EXPECT_EQ(only("RESET").size(), 4u);
  EXPECT_EQ(ui_FindControlState(dialog_, &kSpyRecords[0]), nullptr);
}

TEST_F(ActionsTest, RestoreDefaultsResetsThePagesSettingsAndRefreshesThem) {
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 14, 78644400));
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 7, 2));
  plat_MessageBoxClear();
  const ControlRecord* button = &CommonControlRecords[3];
  // The button is picked by its position in the table, so this stops the test if the records are
  // reordered.
  ASSERT_EQ(button->controlId, 1090);
  EXPECT_EQ(ui_ActionRestoreDefaults(&context_, button), 1);
  EXPECT_EQ(ctx_GetActionResult(&context_), 1);
  // Only settings of this page change here, so the sheet does not ask; the test with the custom
  // paper below covers the question.
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  EXPECT_EQ(numberOf(sheet_->current, 14), numberOf(sheet_->initial, 14));
  EXPECT_EQ(numberOf(sheet_->current, 7), numberOf(sheet_->initial, 7));
  // The windowless record takes no part.
  EXPECT_EQ(ctx_GetOutcome(&context_), 1);
  EXPECT_EQ(ctx_GetControl(&context_), button);
  // The list holds all six settings of the page, not just the two edited above, and the direct
  // call below collects the same number.
  EXPECT_EQ(local_Ids(ctx_GetRefreshIds(&context_)), (std::vector<WORD>{14, 16, 7, 274, 278, 282}));

  WORD ids[8] = {};
  EXPECT_EQ(ui_CollectPageDefaults(&context_, sheet_->current->devmode, sheet_->current->printerData, FALSE, ids), 6);
  EXPECT_EQ(ui_ActionRestoreDefaults(nullptr, button), 0);
}

TEST_F(ActionsTest, FilterKeepsUnwatchedIdsAndWatchedOnesThatDiffer) {
  SettingsSet other{};
  ASSERT_TRUE(ses_CopySettingsSet(&other, sheet_->current));
  ASSERT_TRUE(test_SetTypedNumber(other.devmode, other.printerData, 7, 2));
  // The ids 14 and 274 are not watched and stay. Of the watched ones, 7 differs between the sets
  // and stays, while 16 is equal and is dropped. The count goes from 4 to 3, without the closing
  // 0.
  WORD ids[] = {14, 7, 16, 274, 0};
  LONG count = 4;
  const WORD watched[] = {7, 16, 0};
  ASSERT_TRUE(ui_FilterChangedIds(ids, &count, watched, sheet_->current, &other));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(local_Ids(ids), (std::vector<WORD>{14, 7, 274}));
  ses_FreeSettingsSet(&other);
  EXPECT_FALSE(ui_FilterChangedIds(ids, &count, watched, sheet_->current, nullptr));
}

TEST_F(ActionsTest, RestoreDefaultsAsksBeforeChangingSettingsOfOtherPages) {
  // A custom paper below its minimum: the model's defaults check resets it
  // too, which the sheet asks about first.
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 8, 262));
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 5889, 500));
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 7, 2));
  // Taken after the three edits, so a refused question is compared with the edited settings, not
  // the initial ones.
  const std::vector<BYTE> before = bytesOf(sheet_->current);
  const ControlRecord* button = &CommonControlRecords[3];
  struct Case {
    int answer;
    LONG result;
    bool changed;
  };
  // IDCANCEL has to come first: it leaves the edits in place for the IDOK case, which would
  // otherwise start from settings already reset.
  for (const Case& c : {Case{IDCANCEL, 2, false}, Case{IDOK, 1, true}}) {
    SCOPED_TRACE(c.answer);
    plat_MessageBoxClear();
    plat_MessageBoxScript(&c.answer, 1);
    EXPECT_EQ(ui_ActionRestoreDefaults(&context_, button), 1);
    // The action returns 1 for both answers; only the stored result tells them apart, 2 for a
    // cancelled restore and 1 for a finished one.
    EXPECT_EQ(ctx_GetActionResult(&context_), c.result);
    EXPECT_EQ(plat_MessageBoxCount(), 1);
    if (c.changed) {
      EXPECT_NE(bytesOf(sheet_->current), before);
      EXPECT_EQ(numberOf(sheet_->current, 7), numberOf(sheet_->initial, 7));
      EXPECT_NE(numberOf(sheet_->current, 8), 262);
    } else {
      EXPECT_EQ(bytesOf(sheet_->current), before);
    }
  }
  plat_MessageBoxClear();
}
