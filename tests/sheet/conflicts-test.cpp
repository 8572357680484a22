// A changed value against the constraints: the flags of a change, locked
// settings and the re-entry guard, unchanged values, the finishing
// positions that follow the orientation, the message of a change that
// cannot be made, and the default of the paper tray.
#include <filesystem>
#include <string>
#include <vector>

#include "common/cst.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/layout.h"
#include "common/merge.h"
#include "common/module.h"
#include "sheet-spy.h"

namespace {

constexpr const char16_t kSampleModel[] = u"Orim C5/500-PS Color";

class ConflictsTest : public SpySheetTest {
 protected:
  // Reads the session's current set, so it sees what a resolved change has just written.
  LONG number(DDMID id) { return numberOf(sheet_->current, id); }
  // Fills the 32-bit member of a zeroed value. Settings of 16 bits read the low half of it, which
  // holds the same number for the small values used here.
  static DdmValue holder(LONG v) {
    DdmValue value{};
    value.i32 = v;
    return value;
  }
  struct Box {
    std::u16string caption;
    std::u16string text;
    UINT style = 0;
  };
  // The tray default reset with switch 4360 off (0) and on (1), from a
  // tray of 7; the trays the reset leaves, in that order. A tray left at 7
  // leaves the settings byte-identical.
  void expectTrayDefaults(HWND dialog, LONG whenOff, LONG whenOn) {
    // Switch and tray are written anew in each round, so the second result can't be left over from
    // the first. With (4, 7), for example, the reset must turn 7 into 4 while the switch is off
    // and leave 7 while it is on.
    for (LONG switched : {0, 1}) {
      SCOPED_TRACE(switched);
      ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 4360, switched));
      ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 265, 7));
      // Taken after both writes, so the comparison below sees nothing but the effect of the reset.
      const std::vector<BYTE> before = bytesOf(sheet_->current);
      EXPECT_TRUE(
          ui_ResetSettingToDefault(dialog, session_, sheet_->current->devmode, 265, sheet_->current->printerData));
      const LONG tray = switched ? whenOn : whenOff;
      EXPECT_EQ(number(265), tray);
      if (tray == 7) {
        EXPECT_EQ(bytesOf(sheet_->current), before);
      }
    }
  }
  // Gives the message box with index i, or an empty Box if there was none, so a missing box fails
  // a comparison of its texts.
  static Box box(int i) {
    WCHAR caption[200] = {};
    WCHAR text[600] = {};
    Box b;
    if (plat_MessageBoxGet(i, caption, 200, text, 600, &b.style)) {
      b.caption = caption;
      b.text = text;
    }
    return b;
  }
};

// The sample model whose tray setting (265) has no default.
class NoTrayDefaultTest : public ConflictsTest {
 protected:
  // Puts the model's two data files in a folder of their own, then closes the printer opened
  // before and opens one on these files. The tests then run on a session whose database lacks the
  // default.
  void preparePrinter() override {
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/driver/notraydefault"), ec);
    installDriverFile("sheet-models/notraydefault/ORIMC5.DDD", "notraydefault/ORIMC5.DDD");
    installDriverFile("sheet-models/notraydefault/ORIMC5L.DDD", "notraydefault/ORIMC5L.DDD");
    closePrinter();
    ASSERT_TRUE(openPrinter(u"Orim No Tray Default", "notraydefault\\ORIMC5.DDD"));
  }
};

// Copies an id list that ends with 0. A null list gives an empty vector, so a change that reports
// nothing compares equal to {}.
std::vector<WORD> local_Ids(const WORD* ids) {
  std::vector<WORD> out;
  for (const WORD* p = ids; p && *p; ++p) out.push_back(*p);
  return out;
}

}  // namespace

TEST(ConflictFlags, TheTableGivesEachChangeItsFlags) {
  int rows = 0;
  while (ConflictFlagTable[rows].id != 0) ++rows;
  // The row with id 0 ends the table and is not counted.
  EXPECT_EQ(rows, UI_CONFLICT_FLAG_ROWS);
  struct Case {
    DDMID id;
    BOOL withValue;
    WORD flags;
  };
  // The flags are bits joined together: 0x0084 is 0x0080 with 0x0004. Some ids change with the
  // second argument, as 7 does from 0x0084 to 0x0001, while 14 gives 0x0004 both ways.
  const Case cases[] = {
      {7, TRUE, 0x0084},   {7, FALSE, 0x0001}, {295, TRUE, 0x0084}, {296, TRUE, 0x0044},    {296, FALSE, 0x0024},
      {321, TRUE, 0x0064}, {11, TRUE, 0x000C}, {263, TRUE, 0x0008}, {0x9001, TRUE, 0x0010}, {8, TRUE, 0x0044},
      {283, TRUE, 0x0008}, {14, TRUE, 0x0004}, {14, FALSE, 0x0004}, {286, TRUE, 0x0004},
  };
  for (const Case& c : cases) EXPECT_EQ(ui_GetChangeFlags(c.id, c.withValue), c.flags) << c.id << " " << c.withValue;
}

// How a configuration rule shows its setting: hidden, dimmed and shown as
// the administrator says; a locked setting takes no change, so where the
// file says nothing of its display it is grey (state 15: still the setting
// its control shows); a rule that neither locks nor dims leaves the
// constraints' state.
TEST_F(ConflictsTest, AConfigurationRuleGivesItsSettingsDisplayState) {
  struct Case {
    const char* lines;
    SHORT state;
  };
  const Case cases[] = {
      {"duplex.enforced=1\n", UI_STATE_DISABLED_KEEP},
      {"duplex.enforced=1\nduplex.display=show\n", UI_STATE_SHOWN},
      {"duplex.enforced=1\nduplex.display=dimout\n", UI_STATE_DISABLED},
      {"duplex.enforced=1\nduplex.display=hide\n", UI_STATE_HIDDEN},
      {"duplex.default=1\nduplex.display=dimout\n", UI_STATE_DISABLED},
      {"duplex.default=1\nduplex.display=show\n", UI_STATE_SHOWN},
      {"duplex.default=1\n", UI_STATE_SHOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // Each case replaces the whole file, and the dialog is opened only after the rules are loaded,
    // so no case sees the rule of the one before.
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/driver/rules.cfg"), std::string("[default]\n") + c.lines));
    ASSERT_TRUE(useRules(kSampleModel, "rules.cfg"));
    HWND dialog = openSubDialog();
    ASSERT_NE(dialog, nullptr);
    // Starts at -1 so that a call which leaves the state unwritten is noticed.
    SHORT state = -1;
    // Setting 16 is the one the duplex lines of the file rule.
    EXPECT_TRUE(ui_GetSettingDisplayState(dialog, 16, &state, nullptr));
    EXPECT_EQ(state, c.state);
    closeSubDialog(dialog);
  }
}

TEST_F(ConflictsTest, LockedSettingsAndChecksFromInsideACheckAreRefused) {
  ASSERT_TRUE(useRules(kSampleModel, "ORIMC5.cfg"));
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, kSpyPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
  // The count of 0 further down then covers just the refused change.
  plat_MessageBoxClear();
  // 16 is enforced by the configuration file.
  const SettingValue* duplex = ui_GetCurrentValue(dialog, &kSpyRecords[1]);
  ASSERT_NE(duplex, nullptr);
  // Picks a value that surely differs from the current one: 2 if it is 1, otherwise 1. The same
  // value would be answered with 3, unchanged, before the lock could show.
  DdmValue other = holder(duplex->value.u16 == 1 ? 2 : 1);
  // An impossible pointer, so the null expected below proves that the check itself clears the
  // output even when it refuses.
  WORD* changed = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(ui_CheckValueChange(&context, &kSpyRecords[1], duplex, nullptr, &other, &changed), 2);
  EXPECT_EQ(changed, nullptr);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  // A refusal has to leave the guard at 0, or each later check would be taken for a nested one.
  EXPECT_EQ(state_.valueCheckGuard, 0);

  // A check that starts while another one runs.
  const SettingValue* resolution = ui_GetCurrentValue(dialog, &kSpyRecords[0]);
  DdmValue high = holder(78644400);
  // Set by hand to look like a check in progress. The nested check gives the same 2 as a locked
  // setting and must leave the guard at 1, because it belongs to the outer check.
  state_.valueCheckGuard = 1;
  EXPECT_EQ(ui_CheckValueChange(&context, &kSpyRecords[0], resolution, nullptr, &high, &changed), 2);
  EXPECT_EQ(state_.valueCheckGuard, 1);
  // Without this the calls below could be turned away by the guard instead of by their missing
  // arguments.
  state_.valueCheckGuard = 0;

  // Missing arguments.
  EXPECT_EQ(ui_CheckValueChange(nullptr, &kSpyRecords[0], resolution, nullptr, &high, &changed), -1);
  EXPECT_EQ(ui_CheckValueChange(&context, &kSpyRecords[0], resolution, nullptr, nullptr, &changed), -1);
  closeSubDialog(dialog);
}

TEST_F(ConflictsTest, UnchangedValuesGiveThreeExceptForTheAlwaysResolvedSettings) {
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, kSpyPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
  const SettingValue* resolution = ui_GetCurrentValue(dialog, &kSpyRecords[0]);
  WORD* changed = nullptr;
  // Old and new value are the same object here, which the check reports as 3 without a change.
  EXPECT_EQ(ui_CheckValueChange(&context, &kSpyRecords[0], resolution, nullptr, &resolution->value, &changed), 3);
  SettingValue scale{263, 0, 0, {}};
  ASSERT_TRUE(ctx_GetSettingValue(&context, 263, &scale));
  // For 263 this outer check still gives 3; the difference shows only in ui_ResolveValueChange
  // below.
  EXPECT_EQ(ui_CheckValueChange(&context, &kSpyRecords[0], &scale, nullptr, &scale.value, &changed), 3);

  // The stored value again: 3, but 263 goes on through the conflict handling.
  ConflictResult* result = cst_AllocResult();
  // Read back from the current set, so that the value offered is exactly the stored one.
  DdmValue stored = holder(number(14));
  EXPECT_EQ(ui_ResolveValueChange(dialog, printer_, 0, session_, sheet_->current->devmode, sheet_->current->printerData,
                                  14, resolution->type, &stored, &changed, result),
            3);
  EXPECT_EQ(changed, nullptr);
  int code = ui_ResolveValueChange(dialog, printer_, 0, session_, sheet_->current->devmode,
                                   sheet_->current->printerData, 263, scale.type, &scale.value, &changed, result);
  EXPECT_NE(code, 3);
  // Whether the change is applied depends on the conflict handling, so the list is looked at only
  // then. It names 263 alone, and the caller has to free it.
  if (code == UI_CHANGE_APPLIED) {
    EXPECT_EQ(local_Ids(changed), std::vector<WORD>{263});
    GlobalFree(changed);
  }
  // A missing devmode is reported as 1, not as an unchanged value.
  EXPECT_EQ(ui_ResolveValueChange(dialog, printer_, 0, session_, nullptr, sheet_->current->printerData, 14,
                                  resolution->type, &stored, &changed, result),
            1);
  cst_FreeResult(result);
  closeSubDialog(dialog);
}

TEST_F(ConflictsTest, TurningThePageRewritesTheFinishingPositions) {
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  // Starts from orientation 1, so that the change to 2 below is a real one and not answered as
  // unchanged.
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 7, 1));
  // The positions the edge tables give for landscape with the stored edges.
  LayBindingRecord record{2, static_cast<WORD>(number(295)), 0, static_cast<WORD>(number(325))};
  // The three expected positions are worked out before the change, with orientation 2 already in
  // the record, so they don't depend on what the resolver writes.
  WORD binding = 0;
  WORD staple = 0;
  WORD punch = 0;
  ASSERT_EQ(lay_TranslateBindingEdge(&record, &binding), 0);
  // The same record serves all three lookups; just the edge is exchanged, from 295 for the binding
  // to 326 for the staple and 344 for the punch.
  record.edge = static_cast<WORD>(number(326));
  ASSERT_EQ(lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, &staple), 0);
  record.edge = static_cast<WORD>(number(344));
  ASSERT_EQ(lay_TranslateEdgeToPos(LAY_ID_PUNCH, &record, &punch), 0);

  ConflictResult* result = cst_AllocResult();
  DdmValue landscape = holder(2);
  WORD* changed = nullptr;
  WORD type = 0;
  DWORD size = 0;
  BYTE unused[8] = {};
  // Called only for the type that ui_ResolveValueChange needs; the value itself is dropped.
  ASSERT_EQ(fmap_GetValue(7, sheet_->current->devmode, sheet_->current->printerData, &type, &size, unused), 0);
  EXPECT_EQ(ui_ResolveValueChange(dialog, printer_, 0, session_, sheet_->current->devmode, sheet_->current->printerData,
                                  7, type, &landscape, &changed, result),
            UI_CHANGE_APPLIED);
  ASSERT_NE(changed, nullptr);
  std::vector<WORD> ids = local_Ids(changed);
  ASSERT_FALSE(ids.empty());
  // The list starts with the setting that was changed; the ids of its follow-ups come after it.
  EXPECT_EQ(ids[0], 7);
  GlobalFree(changed);
  EXPECT_EQ(number(7), 2);
  EXPECT_EQ(number(267), binding);
  EXPECT_EQ(number(320), staple);
  EXPECT_EQ(number(341), punch);
  cst_FreeResult(result);

  // Other settings have no positions to follow.
  ConstraintContext settings{session_, sheet_->current->devmode, sheet_->current->printerData};
  // Setting 14 with no value at all: the call returns 1 before a value would be needed.
  ConstraintChange item{14, 5, nullptr};
  EXPECT_EQ(ui_SyncBindingPositions(&settings, &item), 1);
  closeSubDialog(dialog);
}

TEST_F(ConflictsTest, AChangeThatCannotBeMadeIsToldInTheDriversWords) {
  // The same conflict is told once from a left-to-right and once from a right-to-left module,
  // since the module decides the texts as well as the style of the box.
  for (const char16_t* module : {u"sheet-ltrmod.rsb", u"sheet-rtlmod.rsb"}) {
    SCOPED_TRACE(test_Ascii(module));
    useModule(module);
    HWND dialog = openSubDialog();
    ASSERT_NE(dialog, nullptr);
    plat_MessageBoxClear();
    ConstraintContext settings{session_, sheet_->current->devmode, sheet_->current->printerData};
    DdmValue two = holder(2);
    ConstraintChange item{16, 3, &two};
    ConflictResult* result = cst_AllocResult();
    // Kind 3 shows the message and gives 10. The box is answered without a script here.
    EXPECT_EQ(ui_ShowConflict(dialog, printer_, &settings, &item, result, 3, nullptr, nullptr), 10);
    ASSERT_EQ(plat_MessageBoxCount(), 1);
    Box b = box(0);
    WCHAR text[128] = {};
    WCHAR caption[128] = {};
    // The expected texts come from the module now in use, so the comparison holds for both of
    // them.
    LoadStringW(cmn_GetResourceModule(), 427, text, 128);
    LoadStringW(cmn_GetResourceModule(), 265, caption, 128);
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.caption, caption);
    const bool rtl = std::u16string(module) == u"sheet-rtlmod.rsb";
    // An exact comparison: the left-to-right box must have no reading flags, and its OK button
    // adds nothing because MB_OK is 0.
    EXPECT_EQ(b.style, MB_ICONWARNING | (rtl ? MB_RTLREADING | MB_RIGHT : 0u));
    // Kinds without a dialog, and a kind 2 without its record.
    EXPECT_EQ(ui_ShowConflict(dialog, printer_, &settings, &item, result, 7, nullptr, nullptr), 3);
    EXPECT_EQ(ui_ShowConflict(dialog, printer_, &settings, &item, result, 2, nullptr, nullptr), 1);
    // Still the box from the first call; neither of the two calls above has shown another.
    EXPECT_EQ(plat_MessageBoxCount(), 1);
    cst_FreeResult(result);
    closeSubDialog(dialog);
  }
}

TEST_F(ConflictsTest, TheTrayDefaultIsFourWhileItsSwitchIsOff) {
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  WORD type = 0;
  DWORD size = 0;
  DdmValue modelDefault{};
  // The call gives 1 when the model's database has a default for the tray and 2 when it has none,
  // as in NoTrayDefaultTest.
  ASSERT_EQ(ddm_GetDefaultById(session_, 265, &type, &size, &modelDefault), 1);
  const LONG expected = val_GetInt(type, &modelDefault);
  // With a model default of 4 the two switch positions would give the same tray and the test would
  // prove nothing.
  ASSERT_NE(expected, 4);
  expectTrayDefaults(dialog, 4, expected);
  // Without a sheet state nothing is done.
  HWND bare = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"bare");
  // The window was not opened over a session, so the reset has no state to work with and returns
  // FALSE.
  EXPECT_FALSE(ui_ResetSettingToDefault(bare, session_, sheet_->current->devmode, 265, sheet_->current->printerData));
  DestroyWindow(bare);
  closeSubDialog(dialog);
}

TEST_F(ConflictsTest, RangeSettingsThatNoEditFieldShowsHaveOnlyTheBuiltInRanges) {
  // 274, 278 and 282 are checked against their ranges; on the synthetic page
  // a check box shows them, so the range check knows no range of theirs and
  // the change is refused with nothing written.
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, kSpyPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
  state_.activePage = kSpyPageIndex;
  plat_MessageBoxClear();
  const std::vector<BYTE> before = bytesOf(sheet_->current);
  const ConstraintContext settings{session_, sheet_->current->devmode, sheet_->current->printerData};
  // One record stands for several settings here; the index picks which of the three is read.
  for (LONG i = 0; i < 3; ++i) {
    const SettingValue* value = ui_GetControlValue(&context, &kSpyRecords[3], i);
    ASSERT_NE(value, nullptr);
    SCOPED_TRACE(value->id);
    EXPECT_EQ(ui_GetChangeFlags(value->id, TRUE), UI_CHANGE_NEEDS_EDIT);
    DdmValue other{};
    // Turns the value round, 1 to 0 or 0 to 1, so it is a change and not an unchanged value.
    other.u8 = value->value.u8 ? 0 : 1;
    WORD* changed = reinterpret_cast<WORD*>(1);
    // The change fails with -1 rather than 2, the code of a locked setting or a nested check, and
    // the output is cleared all the same.
    EXPECT_EQ(ui_CheckValueChange(&context, &kSpyRecords[3], value, nullptr, &other, &changed), -1);
    EXPECT_EQ(changed, nullptr);
    // The database's range holds the value; the built-in ranges, which the
    // check uses without an edit field, know no such setting.
    const ConstraintChange item{value->id, value->type, &other};
    LONG decimals = -1;
    RangeMessage message{};
    // Called before the range check because it puts the range source into message.flags, which
    // cst_CheckValueRange then reads.
    EXPECT_TRUE(ui_FindEditControlFor(dialog, 0, value->id, &decimals, &message.flags));
    EXPECT_EQ(message.flags, CST_RANGE_BUILTIN);
    int mode = 0;
    EXPECT_EQ(cst_CheckValueRange(&settings, &item, nullptr, &mode, &message), 1);
    // With the flag cleared the same value is measured against the database and gives 9, in range,
    // where the built-in ranges gave 1.
    message.flags = 0;
    EXPECT_EQ(cst_CheckValueRange(&settings, &item, nullptr, &mode, &message), 9);
  }
  // Compared after all three settings, so a write by any of the refused checks would show.
  EXPECT_EQ(bytesOf(sheet_->current), before);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  closeSubDialog(dialog);
}

TEST_F(ConflictsTest, AcceptingAConflictWritesItsFollowUpsAndDecliningLeavesEverything) {
  // 321 turned on while a user string is set: the question names the
  // string's reset; OK writes 321 and clears the string.
  ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, 297, u"Draft"));
  // Off at the start, so that turning it on is a change.
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 321, 0));
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  WORD type = 0;
  DWORD size = 0;
  BYTE unused[8] = {};
  ASSERT_EQ(fmap_GetValue(321, sheet_->current->devmode, sheet_->current->printerData, &type, &size, unused), 0);
  const std::vector<BYTE> before = bytesOf(sheet_->current);
  struct Case {
    int answer;
    int code;
    std::vector<WORD> changed;
  };
  // Cancel has to come first: both rounds share the settings and the copy in before, and OK
  // changes them.
  const Case cases[] = {{IDCANCEL, UI_CHANGE_NOTHING, {}}, {IDOK, UI_CHANGE_APPLIED, {321, 297, 299}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    plat_MessageBoxClear();
    // The answer must be queued before the resolver runs, because the question is asked and
    // answered inside that call.
    plat_MessageBoxScript(&c.answer, 1);
    DdmValue on = holder(1);
    ConflictResult* result = cst_AllocResult();
    // The check by itself first: it succeeds with 0 and reports the conflict through status 3,
    // which is the case that leads to a question.
    ASSERT_EQ(cst_CheckItem(0, printer_, session_, sheet_->current->devmode, sheet_->current->printerData, nullptr, 321,
                            type, &on, result, nullptr, 2),
              0);
    EXPECT_EQ(result->status, 3);
    WORD* changed = nullptr;
    EXPECT_EQ(ui_ResolveValueChange(dialog, printer_, 0, session_, sheet_->current->devmode,
                                    sheet_->current->printerData, 321, type, &on, &changed, result),
              c.code);
    cst_FreeResult(result);
    EXPECT_EQ(plat_MessageBoxCount(), 1);
    EXPECT_EQ(box(0).style, MB_ICONINFORMATION | MB_OKCANCEL);
    // On OK the changed setting stands first and its follow-ups after it, 321 before 297 and 299.
    // On Cancel the list is null, which reads as empty.
    EXPECT_EQ(local_Ids(changed), c.changed);
    if (changed) GlobalFree(changed);
    if (c.code == UI_CHANGE_APPLIED) {
      EXPECT_EQ(number(321), 1);
      WORD textType = 0;
      DdmValue text{};
      ASSERT_EQ(fmap_GetValue(297, sheet_->current->devmode, sheet_->current->printerData, &textType, &size, &text), 0);
      // A cleared string may come back as a null pointer or as an empty text; both count as reset.
      EXPECT_TRUE(!text.text || text.text[0] == 0);
    } else {
      EXPECT_EQ(bytesOf(sheet_->current), before);
    }
  }
  plat_MessageBoxClear();
  closeSubDialog(dialog);
}

TEST_F(NoTrayDefaultTest, WithoutAModelDefaultTheTrayIsFourWhileItsSwitchIsOffElseUntouched) {
  HWND dialog = openSubDialog();
  ASSERT_NE(dialog, nullptr);
  WORD type = 0;
  DWORD size = 0;
  DdmValue modelDefault{};
  ASSERT_EQ(ddm_GetDefaultById(session_, 265, &type, &size, &modelDefault), 2);
  // With the switch off the tray still becomes 4. With it on there is no default to write, so the
  // 7 stays and the helper compares the whole set byte for byte.
  expectTrayDefaults(dialog, 4, 7);
  closeSubDialog(dialog);
}
