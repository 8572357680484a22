// The device sheet's account and device options pages on the sample
// model, opened through the sheet driver: the user fields each account
// mode and authentication type shows, the logon name, the stored forms of
// the passwords, the read-only sheet, the tray settings of the chosen
// tray, the media name and restore defaults.
//
// Passwords are compared as booleans only: no decoded password appears in
// a test's output.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devconfig-answers.h"
#include "acct.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/session.h"
#include "common/module.h"
#include "common/text.h"
#include "common/units.h"
#include "dcf.h"
#include "page-entries.h"
#include "pages-device.h"
#include "pngw.h"
#include "sheet-fixture.h"
#include "sheet-spy.h"
#include "sht.h"
#include "ui.h"
#include "platform/spooler.h"
#include "platform/security.h"

namespace {

// Bits of featureWords[0]. The three share one word, so a test can join them with |, and stateWith
// clears the ones it was not given.
constexpr DWORD kLogonFeature = 0x1000000;
constexpr DWORD kVariantFeature = 0x2000000;
constexpr DWORD kEncodedFeature = 0x40000000;

// create_directories accepts a folder that is already there, so both picture tests can call this
// in either order.
std::string local_Folder() {
  const std::string folder = test_PictureFolder("sheets") + "/device";
  std::filesystem::create_directories(folder);
  return folder;
}

// The reads of a run, by control id: "<class> text=... enabled visible".
std::string local_Read(const ShtResult& result, int control) {
  // The colon is part of the key, so asking for control 106 cannot match "read 1061: ".
  const std::string key = "read " + std::to_string(control) + ": ";
  for (const std::string& line : result.reads) {
    const size_t at = line.find(key);
    // The first matching line wins. A script that reads one control twice must index result.reads
    // instead, as the tray and reading tests do.
    if (at != std::string::npos) return line.substr(at + key.size());
  }
  // This text holds none of the words the tests look for, so a control that was not read fails its
  // check and the message says why.
  return "(not read)";
}

// A plain substring search. "enabled" is not part of "disabled", so the two states cannot be
// mistaken for each other.
bool local_Has(const std::string& read, const char* what) { return read.find(what) != std::string::npos; }

class DevicePagesTest : public SheetTest {
 protected:
  // A UiState of the device sheet over the sample model with the feature
  // bits given set and the others of the three cleared.
  UiState stateWith(DWORD features, DWORD permission = 1) {
    UiState state{};
    state.printer = printer_;
    state.session = session_;
    state.permission = permission;
    state.sheetMode = UI_SHEET_DEVICE;
    // The load comes before the masking below, so the bits the test asks for are the last ones
    // written and the model's own values of the three do not count.
    EXPECT_TRUE(ui_LoadFeatureBits(&state));
    state.featureWords[0] &= ~(kLogonFeature | kVariantFeature | kEncodedFeature);
    state.featureWords[0] |= features;
    return state;
  }

  // The device sheet of the state run through the driver with the script;
  // prepare changes its settings first, check reads them at the end.
  template <typename Prepare, typename Check>
  void run(UiState& state, const std::string& script, Prepare prepare, Check check, ShtResult* result) {
    SpyPlainSheet sheet;
    // Builds the set the sheet opens with: the defaults first, then the test's changes on top, so
    // a setting that prepare leaves alone has its default value.
    const auto makeSet = [&] {
      SettingsSet set = defaultsSet();
      prepare(&set);
      return set;
    };
    spyOpenPlainSheet(UI_SHEET_KIND_DEVICE, &state, makeSet, u"Orim Sheet Properties", &sheet);
    // A failed ASSERT inside prepare or the open helper only returns from that helper. This check
    // is what stops the run here.
    if (HasFatalFailure()) return;
    ShtRequest request;
    request.host = SHT_HOST_PLAIN;
    request.plain = &sheet.header;
    std::string why;
    // EXPECT rather than ASSERT, because a return at this point would skip the close at the end of
    // the function.
    EXPECT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
    // Drops the host calls recorded while the sheet was opened, so that what is left belongs to
    // the scripted run.
    spyHostCalls().clear();
    EXPECT_TRUE(sht_Run(request, result));
    // Turns each step the driver could not carry out into a test failure with its own text, so one
    // run can report several.
    for (const std::string& failure : result->failures) ADD_FAILURE() << failure;
    // The session's current set is read after the script's last step but before the close, while
    // the session still exists.
    check(sheet.session->current);
    spyClosePlainSheet(&state, &sheet);
  }

  // ASSERT needs a function that returns void, and on failure it leaves just this helper. The
  // calling lambda goes on, and run notices the failure through HasFatalFailure.
  static void setNumber(SettingsSet* set, DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(set->devmode, set->printerData, id, value)) << id;
  }
  static void setText(SettingsSet* set, DDMID id, const char16_t* text) {
    ASSERT_TRUE(test_SetTypedText(set->devmode, set->printerData, id, text)) << id;
  }
  // A failed read gives "<unreadable>" instead of an empty text. Tests that expect a setting to be
  // empty therefore fail when it cannot be read at all.
  static std::u16string textOf(const SettingsSet* set, DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    // The type is checked before value.text is used, so a numeric setting is never followed as a
    // pointer.
    if (fmap_GetValue(id, set->devmode, set->printerData, &type, &size, &value) != 0 || type != CMN_TYPE_WSTR ||
        !value.text)
      return u"<unreadable>";
    return value.text;
  }
  // A protected setting holds the text: compared decoded, never shown.
  static bool holdsProtected(const SettingsSet* set, DDMID id, const char16_t* text) {
    const std::u16string stored = textOf(set, id);
    WCHAR* decoded = nullptr;
    // An empty setting is answered with false before any decoding, so a password that was not
    // stored does not pass as protected.
    if (stored.empty() || !cmn_EncodeDecodeString64(2, stored.c_str(), &decoded) || !decoded) return false;
    // Both halves are needed: the decoded text must be the password, and the stored text must
    // differ from it. A password kept in plain form fails the second half.
    const bool same = std::u16string(decoded) == text && stored != text;
    // The comparison is already done and its copy is gone, so the decoded buffer can be released
    // on this one path where it exists.
    cmn_SafeGlobalFree(decoded);
    return same;
  }
};

}  // namespace

// ------------------------------------------------------------- tables

TEST(DevicePageTables, PagesHoldTheirRecordsHelpAndDescriptors) {
  // One row for each page entry: its index, the number of control records, the help id, and the
  // template id or index its control table names.
  struct Case {
    const PageEntry* entry;
    LONG index;
    LONG records;
    LONG helpId;
    LONG templateOrIndex;
  } const cases[] = {
      {&PageEntry5, 5, 6, 9999, 501},
      {&PageEntry46, 46, 5, 9999, 3580},
      {&PageEntry47, 47, 14, 42570, 47},
      {&PageEntry6, 6, 12, 9999, 503},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.entry->pageIndex, c.index);
    // ASSERT, since the lines below follow this pointer.
    ASSERT_NE(c.entry->controls, nullptr);
    EXPECT_EQ(c.entry->controls->count, c.records) << c.index;
    EXPECT_EQ(c.entry->controls->helpId, c.helpId) << c.index;
    EXPECT_EQ(c.entry->controls->templateOrIndex, c.templateOrIndex) << c.index;
  }
  // Both descriptors of template 503 name the same procedure.
  EXPECT_EQ(PageEntry6.descriptor->titleId, 4623);
  // The two descriptors differ in the title, UI_NONE here against 4623 in PageEntry6, while the
  // template and the procedure are shared.
  EXPECT_EQ(DeviceOptionsPage.titleId, UI_NONE);
  EXPECT_EQ(DeviceOptionsPage.templateId, 503u);
  EXPECT_EQ(PageEntry6.descriptor->procedure, DeviceOptionsPage.procedure);
  // Entry 47 has no descriptor, and its control table holds its own index 47 where the other three
  // hold a template id. Its controls belong to the details dialog, whose template 3520 comes from
  // AccountDetailsDialog.
  EXPECT_EQ(PageEntry47.descriptor, nullptr);
  EXPECT_EQ(AccountDetailsDialog.templateId, 3520u);
  const LONG subs46[] = {23, 24, 47};
  // The count is asserted first because the loop below indexes subEntries up to 3. The order 23,
  // 24, 47 is checked as well as the members.
  ASSERT_EQ(PageEntry46.descriptor->subCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PageEntry46.descriptor->subEntries[i]->pageIndex, subs46[i]);
  ASSERT_EQ(PageEntry5.descriptor->subCount, 2);
  // Every DDMID entry of the pages carries check flags 3.
  for (const PageEntry* entry : {&PageEntry5, &PageEntry46, &PageEntry47, &PageEntry6}) {
    // The flags sit above the low 16 bits of an id: 0x00031407 would be setting 5127 with flags 3.
    // A record with idCount 0 has nothing to check and passes.
    for (LONG i = 0; i < entry->controls->count; ++i) {
      const ControlRecord& r = entry->controls->records[i];
      for (LONG k = 0; k < r.idCount; ++k)
        EXPECT_EQ(r.ids[k] >> 16, 3u) << entry->pageIndex << " " << r.controlId;
    }
  }
  // The user fields take the print-time dialog's character classes.
  const ControlRecord* user = &PageEntry5.controls->records[2];
  // extra is an untyped pointer, and the cast holds only for records that carry EditParams.
  // Indexes 2 here and 6 below are positions in the record arrays, so a record inserted ahead of
  // them makes the test look at the wrong one.
  const auto* params = static_cast<const EditParams*>(user->extra);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->maxLength, 31u);
  EXPECT_EQ(params->rules->singleRanges[2], 9221);
  EXPECT_EQ(params->rules->doubleRanges[0], 9222);
  const auto* code = static_cast<const EditParams*>(PageEntry47.controls->records[6].extra);
  EXPECT_EQ(code->flags, 0x2602);
  EXPECT_EQ(code->rules->singleRanges[0], 9219);
  EXPECT_EQ(code->rules->doubleRanges[0], 9233);
}

TEST(DevicePageTables, ModeFieldsPairBothModes) {
  // The three arrays run in parallel: entry i gives a control and its setting in mode 0 and in
  // mode 1. Control 3531, for example, stands for 5179 in mode 0 and 5180 in mode 1.
  const LONG controls[] = {3521, 3524, 1061, 3523, 3531, 3532, 3525, 3526, 3527};
  const WORD mode0[] = {5164, 5164, 5127, 5166, 5179, 5181, 5168, 5170, 5172};
  const WORD mode1[] = {5165, 5165, 5178, 5167, 5180, 5182, 5169, 5171, 5173};
  for (size_t i = 0; i < std::size(controls); ++i) {
    int found = 0;
    // The whole table is scanned for each control, so the rows may stand in any order, and a
    // missing or surplus row shows in the count.
    for (const ModeFieldRow& row : ModeFieldTable) {
      if (row.controlId != controls[i]) continue;
      ++found;
      EXPECT_EQ(row.id, row.mode == 0 ? mode0[i] : mode1[i]) << controls[i];
    }
    EXPECT_EQ(found, 2) << controls[i];
  }
}

// Checks the choice of the setting behind the user ID and password fields. The account mode picks
// between pairs such as 5160 and 5161, the type and the feature bits decide whether there is a
// field at all, and the encoded bit moves the password to another setting.
TEST(DevicePageTables, UserFieldChoiceByModeTypeAndFeatures) {
  struct Case {
    const UserFieldRow* table;
    LONG mode;
    LONG type;
    DWORD features;
    DDMID id;
    // TRUE is expected in the password rows that have the encoded feature and a field to show. No
    // user ID row expects it.
    BOOL encode;
    // The authentication type setting of the mode, 5127 for mode 0 and 5178 for mode 1. It is 0 in
    // the rows that end with id 36914, where the type has no field.
    WORD conditionId;
  } const cases[] = {
      {UserIdFieldTable, 0, 0, 0, 36914, FALSE, 0},
      {UserIdFieldTable, 0, 0, kLogonFeature, 36887, FALSE, 5127},
      {UserIdFieldTable, 1, 0, kLogonFeature, 36887, FALSE, 5178},
      {UserIdFieldTable, 0, 7, 0, 5121, FALSE, 5127},
      {UserIdFieldTable, 1, 7, kEncodedFeature, 5150, FALSE, 5178},
      {UserIdFieldTable, 1, 4, kLogonFeature, 36914, FALSE, 0},
      {PasswordFieldTable, 0, 0, 0, 36914, FALSE, 0},
      {PasswordFieldTable, 0, 0, kLogonFeature, 5152, FALSE, 5127},
      {PasswordFieldTable, 1, 0, kLogonFeature | kEncodedFeature, 5161, TRUE, 5178},
      {PasswordFieldTable, 0, 7, kEncodedFeature, 5160, TRUE, 5127},
      {PasswordFieldTable, 1, 7, 0, 5148, FALSE, 5178},
      {PasswordFieldTable, 1, 7, kEncodedFeature, 5161, TRUE, 5178},
      {PasswordFieldTable, 0, 6, kEncodedFeature, 36914, FALSE, 0},
  };
  for (const Case& c : cases) {
    // Neither printer nor session is set: the choice has to work from the feature word, mode and
    // type alone.
    UiState state{};
    state.featureWords[0] = c.features;
    ShowCondition condition{};
    DDMID id = 0;
    // Starts as neither TRUE nor FALSE, so an output that is never written fails the comparison.
    BOOL encode = 2;
    ASSERT_TRUE(acc_SelectUserFieldId(&state, c.type, c.mode, c.table, 1299, &condition, &id, &encode));
    const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.type) + "/" + std::to_string(c.features);
    EXPECT_EQ(id, c.id) << what;
    EXPECT_EQ(encode, c.encode) << what;
    // The condition ties the field to control 1061 showing the type asked for. For mode 1 and type
    // 7 it compares setting 5178 with 7, and the label id passed in, 1299, comes back unchanged.
    EXPECT_EQ(condition.controlId, 1061) << what;
    EXPECT_EQ(condition.id, c.conditionId) << what;
    EXPECT_EQ(condition.compare, 1) << what;
    EXPECT_EQ(condition.value, c.type) << what;
    EXPECT_EQ(condition.labelId, 1299) << what;
  }
}

// ------------------------------------------------------------ accounts

TEST_F(DevicePagesTest, TheVariantPageFollowsItsFeature) {
  // The same two controls must exist on both forms of the account page, so one script serves with
  // and without the variant bit.
  for (DWORD features : {0u, kVariantFeature}) {
    UiState state = stateWith(features);
    ShtResult result;
    run(state, "read 3474\nread 1064\nok\n", [](SettingsSet*) {}, [](const SettingsSet*) {}, &result);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(local_Has(local_Read(result, 3474), "visible")) << local_Read(result, 3474);
    // Control 1064 has no record and stays hidden on both forms.
    EXPECT_TRUE(local_Has(local_Read(result, 1064), "hidden")) << local_Read(result, 1064);
  }
}

TEST_F(DevicePagesTest, TheLogonNameShowsReadOnlyOrAsUnknownUser) {
  // The first name is shown as it is. The second has a letter outside ASCII, and the field shows
  // "UnknownUser" in its place.
  struct Case {
    const char16_t* logon;
    const char* shown;
  } const cases[] = {{u"tester", "text=\"tester\""}, {u"J\u00fcrgen", "text=\"UnknownUser\""}};
  for (const Case& c : cases) {
    // The name is set before the sheet is opened. It is kept outside the sheet and so outlives
    // each run, which is why the loop is followed by a call with nullptr.
    plat_SetUserName(c.logon);
    UiState state = stateWith(kLogonFeature);
    ShtResult result;
    run(state, "read 1343\nread 1347\nok\n",
        [](SettingsSet* set) {
          // 5163 holds the account mode and 5127 the authentication type of mode 0. Together with
          // the logon bit this is the table case that gives the user field 36887 and the password
          // field 5152.
          setNumber(set, 5163, 0);
          setNumber(set, 5127, 0);
        },
        [](const SettingsSet*) {}, &result);
    const std::string user = local_Read(result, 1343);
    EXPECT_TRUE(local_Has(user, c.shown)) << user;
    EXPECT_TRUE(local_Has(user, "visible")) << user;
    // Type 0 with the logon name shows the mode's plain password field.
    EXPECT_TRUE(local_Has(local_Read(result, 1347), "visible"));
  }
  plat_SetUserName(nullptr);
  // Without the logon feature type 0 shows neither field.
  UiState state = stateWith(0);
  // The settings below are the same as in the loop, so the missing logon bit is what hides both
  // fields.
  ShtResult result;
  run(state, "read 1343\nread 1347\nok\n",
      [](SettingsSet* set) {
        setNumber(set, 5163, 0);
        setNumber(set, 5127, 0);
      },
      [](const SettingsSet*) {}, &result);
  EXPECT_TRUE(local_Has(local_Read(result, 1343), "hidden")) << local_Read(result, 1343);
  EXPECT_TRUE(local_Has(local_Read(result, 1347), "hidden")) << local_Read(result, 1347);
}

TEST_F(DevicePagesTest, EachSheetStoresPasswordsInItsOwnForm) {
  // The first sheet keeps the password protected, the second, without the
  // feature, in plain form.
  UiState first = stateWith(kEncodedFeature);
  ShtResult result;
  // The flags start as false, so a run that stops before its check fails the test.
  bool protectedKept = false;
  bool plainUntouched = false;
  run(first, "click 1347\nsettext 1347 \"abc123\"\nleave\nread 1347\nok\n",
      [](SettingsSet* set) {
        // Mode 1 with type 7 has a password field with or without the encoded bit: 5161 with it,
        // 5148 without it.
        setNumber(set, 5163, 1);
        setNumber(set, 5178, 7);
      },
      [&](const SettingsSet* set) {
        // The password must arrive in the protected setting, and the plain one must stay empty so
        // that no readable copy is left beside it.
        protectedKept = holdsProtected(set, 5161, u"abc123");
        plainUntouched = textOf(set, 5148).empty();
      },
      &result);
  EXPECT_TRUE(protectedKept);
  EXPECT_TRUE(plainUntouched);
  // The second state is made after the first sheet has run. A password form remembered outside the
  // UiState would carry over and show up here.
  UiState second = stateWith(0);
  bool plainKept = false;
  bool fits = false;
  run(second, "settext 1347 \"xyz789\"\nleave\nok\n",
      [](SettingsSet* set) {
        setNumber(set, 5163, 1);
        setNumber(set, 5178, 7);
      },
      [&](const SettingsSet* set) {
        // The same mode and type now lead to 5148, where the text is kept as typed.
        const std::u16string stored = textOf(set, 5148);
        plainKept = stored == u"xyz789";
        fits = stored.size() <= 12;
      },
      &result);
  EXPECT_TRUE(plainKept);
  EXPECT_TRUE(fits);
  // The flag belongs to each state: the second sheet must not have gained it, and the first must
  // still have it after the second has run.
  EXPECT_EQ(second.passwordEditFlags & EDIT_ENCODED, 0);
  EXPECT_NE(first.passwordEditFlags & EDIT_ENCODED, 0);
}

TEST_F(DevicePagesTest, AReadOnlySheetKeepsModeOneEditable) {
  // Mode 1 shows the logon name and the plain password editable; restore
  // resets the mode-1 authentication type but not mode 0's.
  struct Case {
    // Account mode of the run, followed by the word expected for controls 1061, 1343 and 1347 and
    // the word expected for the restore button 1090.
    LONG mode;
    const char* fields;
    const char* restore;
  } const cases[] = {{0, "disabled", "disabled"}, {1, "enabled", "enabled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Permission 0 makes the sheet read-only. The logon bit is given so that type 0 has fields to
    // show.
    UiState state = stateWith(kLogonFeature, 0);
    ShtResult result;
    // Only mode 1 clicks restore, because the button is disabled in mode 0.
    const std::string script = c.mode == 1 ? "read 1061\nread 1343\nread 1347\nread 1090\nclick 1090\nok\n"
                                           : "read 1061\nread 1343\nread 1347\nread 1090\nok\n";
    // -1 is none of the values expected below, so a check that never ran is noticed.
    long mode1Type = -1;
    long mode0Type = -1;
    std::u16string other;
    bool userReset = false;
    run(state, script,
        [&](SettingsSet* set) {
          setNumber(set, 5163, c.mode);
          setNumber(set, 5127, 0);
          setNumber(set, 5178, 0);
          // Two different names, one for each mode's user ID, show which of them the restore
          // emptied.
          setText(set, 5121, u"user0");
          setText(set, 5150, u"user1");
        },
        [&](const SettingsSet* set) {
          userReset = textOf(set, 5150).empty();
          mode1Type = numberOf(set, 5178);
          mode0Type = numberOf(set, 5127);
          other = textOf(set, 5121);
        },
        &result);
    for (int id : {1061, 1343, 1347}) EXPECT_TRUE(local_Has(local_Read(result, id), c.fields)) << local_Read(result, id);
    EXPECT_TRUE(local_Has(local_Read(result, 1090), c.restore)) << local_Read(result, 1090);
    // Restore takes 5178 from 0 to 7 in mode 1. The run starts it at 0 so that the change can be
    // seen; in mode 0 nothing is clicked and it stays 0.
    EXPECT_EQ(mode1Type, c.mode == 1 ? 7 : 0);
    EXPECT_EQ(mode0Type, 0);
    EXPECT_EQ(other, u"user0");
    EXPECT_EQ(userReset, c.mode == 1);
  }
}

TEST_F(DevicePagesTest, TheDetailsDialogAsksForAMissingUserId) {
  // Accounting on without the print-time dialog: an empty user ID keeps the
  // dialog open with message 5191; the account code follows the number.
  UiState state = stateWith(kVariantFeature);
  ShtResult result;
  // The steps in braces run inside dialog 3520. 3532 is read before and after 3531 gets a number,
  // 3534 is the OK that is answered by a message, the read of 3521 works only if the dialog is
  // still there, and 1091 then leaves it.
  const std::string script =
      "tab 0\nclick 3581\nexpect dialog 3520 {\n  read 3532\n  settext 3531 \"12345\"\n  read 3532\n"
      "  click 3534\n  expect message answer ok\n  read 3521\n  click 1091\n}\nok\n";
  run(state, script,
      [](SettingsSet* set) {
        // Mode 1 throughout, so the mode-1 partners are set: 5165 at 0 keeps the print-time dialog
        // off, 5150 is the empty user ID that makes OK refuse, and 5180 is the number that starts
        // empty.
        setNumber(set, 5163, 1);
        setNumber(set, 5165, 0);
        setNumber(set, 5178, 7);
        setText(set, 5150, u"");
        setText(set, 5180, u"");
      },
      [](const SettingsSet*) {}, &result);
  // The reads are taken by position because 3532 is read twice. ASSERT guards the indexing below.
  ASSERT_GE(result.reads.size(), 3u);
  EXPECT_TRUE(local_Has(result.reads[0], "disabled")) << result.reads[0];
  EXPECT_TRUE(local_Has(result.reads[1], "enabled")) << result.reads[1];
  // The dialog was still open after the refused OK.
  EXPECT_TRUE(local_Has(result.reads[2], "Button")) << result.reads[2];
}

// -------------------------------------------------------- device options

TEST_F(DevicePagesTest, ActivationChoosesTheFirstTrayAndItsSettings) {
  UiState state = stateWith(0);
  ShtResult result;
  long tray = -1;
  run(state, "tab 1\nread 1739\nread 1743\nread 1744\nread 1741\nok\n",
      [](SettingsSet* set) {
        // Starts with a source that activation has to replace: 272 becomes 1, the first tray.
        setNumber(set, 8208, 272);
        // The feeds of trays 1 and 3 are given different values, so the text shown tells which
        // tray's setting the page read.
        setNumber(set, 6160, 2);
        setNumber(set, 6162, 1);
      },
      [&](const SettingsSet* set) { tray = numberOf(set, 8208); },
      &result);
  EXPECT_EQ(tray, 1);
  EXPECT_TRUE(local_Has(local_Read(result, 1739), "selection=0 count=6")) << local_Read(result, 1739);
  EXPECT_TRUE(local_Has(local_Read(result, 1743), "text=\"A4\"")) << local_Read(result, 1743);
  // Tray 1's feed (6160), not tray 3's (6162).
  EXPECT_TRUE(local_Has(local_Read(result, 1744), "text=\"Short Edge\"")) << local_Read(result, 1744);
  EXPECT_TRUE(local_Has(local_Read(result, 1741), "text=\"Plain\"")) << local_Read(result, 1741);
}

TEST_F(DevicePagesTest, TheTraySettingsLabelsNameTheChosenTray) {
  // Each row of the tray list chosen: the paper, feed and media labels
  // beside it name that tray (the manual feed, fourth in the list, is not
  // "tray 4", and tray 4 is not "tray 5").
  struct Row {
    // Position in the tray list, counted from 0. From row 4 on it equals the tray number, because
    // the manual feed takes row 3.
    int row;
    const char* paper;
    const char* feed;
    // Written out in full, as the manual feed has its access key mark in another place here than
    // in its paper and feed labels.
    const char* media;
  } const rows[] = {
      {0, "Tray 1 &Paper:", "Tray 1 &Feed:", "Tray 1 &Media:"}, {1, "Tray 2 &Paper:", "Tray 2 &Feed:", "Tray 2 &Media:"},
      {2, "Tray 3 &Paper:", "Tray 3 &Feed:", "Tray 3 &Media:"}, {3, "Manual &Paper:", "Manual &Feed:", "&Manual Media:"},
      {4, "Tray 4 &Paper:", "Tray 4 &Feed:", "Tray 4 &Media:"}, {5, "Tray 5 &Paper:", "Tray 5 &Feed:", "Tray 5 &Media:"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    UiState state = stateWith(0);
    ShtResult result;
    // Each row gets a sheet of its own, which ends with cancel, so a choice cannot carry over to
    // the next row.
    run(state, "tab 1\nchoose 1739 " + std::to_string(r.row) + "\nread 1745\nread 1746\nread 1747\ncancel\n",
        [](SettingsSet*) {}, [](const SettingsSet*) {}, &result);
    // Checks the three labels in one pass, pairing each control with its text. The quotes added
    // around the text make the match cover the whole label.
    for (const auto& [control, text] : {std::pair{1745, r.paper}, std::pair{1746, r.feed}, std::pair{1747, r.media}}) {
      const std::string read = local_Read(result, control);
      EXPECT_TRUE(local_Has(read, ("text=\"" + std::string(text) + "\"").c_str())) << control << ": " << read;
    }
  }
}

TEST_F(DevicePagesTest, TheMediaNameFollowsTheMediaType) {
  struct Case {
    // Media types 13 and 17 have a name the user can edit, 1 and 2 do not.
    long media;
    const char* edit;
  } const cases[] = {{13, "enabled"}, {17, "enabled"}, {1, "disabled"}, {2, "disabled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    UiState state = stateWith(0);
    ShtResult result;
    run(state, "tab 1\nread 1752\nread 1748\nok\n",
        [&](SettingsSet* set) {
          setNumber(set, 6175, c.media);
          // Both names are stored in each run, so the empty edit at types 1 and 2 is not just a
          // missing name.
          setText(set, 6401, u"Own1");
          setText(set, 6405, u"Own5");
        },
        [](const SettingsSet*) {}, &result);
    const std::string edit = local_Read(result, 1752);
    EXPECT_TRUE(local_Has(edit, c.edit)) << edit;
    // The names run in step with the types: 13 goes with 6401, and 17, four further on, with 6405.
    const char* text = c.media == 13 ? "text=\"Own1\"" : c.media == 17 ? "text=\"Own5\"" : "text=\"\"";
    EXPECT_TRUE(local_Has(edit, text)) << edit;
    EXPECT_TRUE(local_Has(local_Read(result, 1748), c.edit)) << local_Read(result, 1748);
  }
}

TEST_F(DevicePagesTest, ATrayChangeEmptiesTheStatusAndRestoreSetsTheSource) {
  UiState state = stateWith(0);
  ShtResult result;
  std::u16string status;
  long feed = -1;
  // The script picks the second entry of the feed list, index 1, and that entry stores the value 2
  // in 6160. The status is read before and after the choice.
  run(state, "tab 1\nread 1750\nchoose 1744 1\nread 1750\nok\n",
      [](SettingsSet* set) { setText(set, 8209, u"Read at noon"); },
      [&](const SettingsSet* set) {
        status = textOf(set, 8209);
        feed = numberOf(set, 6160);
      },
      &result);
  // 1750 is read twice, so the two reads are told apart by position.
  ASSERT_EQ(result.reads.size(), 2u);
  EXPECT_TRUE(local_Has(result.reads[0], "text=\"Read at noon\"")) << result.reads[0];
  EXPECT_TRUE(local_Has(result.reads[1], "text=\"\"")) << result.reads[1];
  EXPECT_EQ(feed, 2);
  EXPECT_EQ(status, u"");
  // The value of 4360 decides whether restore touches the source. At 0 the source 265 goes from 1
  // to 4, at 1 it keeps the 1 it was given.
  for (long test : {0L, 1L}) {
    SCOPED_TRACE(test);
    long source = -1;
    UiState again = stateWith(0);
    run(again, "tab 1\nclick 1090\nok\n",
        [&](SettingsSet* set) {
          setNumber(set, 4360, test);
          setNumber(set, 265, 1);
        },
        [&](const SettingsSet* set) { source = numberOf(set, 265); }, &result);
    EXPECT_EQ(source, test == 0 ? 4 : 1);
  }
}

TEST_F(DevicePagesTest, AFailedReadingChangesNothing) {
  // A language-monitor printer without the answers the installed options
  // need: nothing reaches devconfig, the status of the last reading is
  // emptied and every device setting stays.
  closePrinter();
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim USB", u"Orim C5 Driver", u"USB001", u"c:\\driver\\prnui.dll",
                                     u"c:\\driver\\ORIMC5.DDD"));
  // Full access is asked for because SetPrinterW below needs administer rights on the handle.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim USB"), &printer_, &defaults));
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail. It is made for the size it puts in
  // needed.
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  PRINTER_INFO_2W info;
  // Copies just the fixed part. The string pointers in info still point into buffer, so buffer has
  // to live until SetPrinterW has returned.
  std::memcpy(&info, buffer.data(), sizeof info);
  info.Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0));
  // Opened once the printer's attributes are final. stateWith copies printer_ and session_, so it
  // has to come after this.
  session_ = ddm_OpenSession(printer_);
  ASSERT_NE(session_, nullptr);
  UiState state = stateWith(0);
  // Loads the port name into the state. It is paired with ui_FreePortName after the run.
  ASSERT_TRUE(ui_LoadPortName(&state));
  ShtResult result;
  std::u16string status;
  long paper = -1;
  long option = -1;
  run(state, "tab 1\nread 1750\nclick 1749\nread 1750\nok\n",
      [](SettingsSet* set) {
        setText(set, 8209, u"Earlier reading");
        setNumber(set, 4609, 1);
      },
      [&](const SettingsSet* set) {
        status = textOf(set, 8209);
        paper = numberOf(set, 6145);
        option = numberOf(set, 4609);
      },
      &result);
  ui_FreePortName(&state);
  ASSERT_EQ(result.reads.size(), 2u);
  EXPECT_TRUE(local_Has(result.reads[0], "text=\"Earlier reading\"")) << result.reads[0];
  EXPECT_TRUE(local_Has(result.reads[1], "text=\"\"")) << result.reads[1];
  EXPECT_EQ(status, u"");
  // The test does not set 6145, so 9 is the value of the default set and shows that the reading
  // left the paper alone.
  EXPECT_EQ(paper, 9);
  EXPECT_EQ(option, 1);
}

// --------------------------------------------- Get Information by devconfig

namespace {

constexpr const char* kDeviceAnswers = kTestDeviceAnswers;

class DeviceInformationTest : public DevicePagesTest {
 protected:
  // Replaces the base fixture's printer and session by ones for a network printer whose model file
  // lies in the devcfg folder. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    DevicePagesTest::SetUp();
    if (HasFatalFailure()) return;
    // The binding is reset here and again in TearDown, so that one test does not go on with what
    // another has bound.
    dcf_ResetBindingForTests();
    const std::string folder = rootPath("c/driver/devcfg");
    std::filesystem::create_directories(folder);
    for (const char* file : {"/ORIMC5.DDD", "/ORIMC5L.DDD"})
      installDriverFile(std::string("sheet-models/devcfg") + file, std::string("devcfg") + file);
    // The base class has already opened a printer and a session. They are closed before both
    // members are overwritten.
    closePrinter();
    ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Net", u"Orim C5 Driver", u"IP_10.231.0.2", u"c:\\driver\\prnui.dll",
                                       u"c:\\driver\\devcfg\\ORIMC5.DDD"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Net"), &printer_, &defaults));
    session_ = ddm_OpenSession(printer_);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped half way, so it relies on nothing SetUp may have left
    // undone.
    dcf_ResetBindingForTests();
    DevicePagesTest::TearDown();
  }
  // Writes the answers the fake devconfig is to give and removes its old log, so calls()
  // afterwards sees the calls of this case alone.
  void answer(const std::string& text) {
    std::filesystem::create_directories(rootPath("log"));
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the sheet is opened.
    std::ofstream(rootPath("log/devconfig-fake.ctl"), std::ios::out | std::ios::trunc) << text;
    std::filesystem::remove(rootPath("log/devconfig-fake.log"));
  }
  // The lines of the fake's log, in the order written. A log that does not exist gives an empty
  // list, which the test rejects before it looks at the last line.
  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    std::ifstream in(rootPath("log/devconfig-fake.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace

TEST_F(DeviceInformationTest, AReadingAsksAboutAConflictAndStoresTheListsAndTheSlotsPaperCode) {
  // Installing option 1 (the duplex module) while option 2 is installed
  // conflicts: the question's OK takes it and removes option 2, Cancel keeps
  // both as they were.
  struct Case {
    const char* answer;
    // Installed options expected at the end. The run starts with option 1 at 0 and option 2 at 1,
    // so "ok" swaps them and "cancel" gives the starting values back.
    long option1, option2;
  } const cases[] = {{"ok", 1, 0}, {"cancel", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    answer(kDeviceAnswers);
    UiState state = stateWith(0);
    ASSERT_TRUE(ui_LoadPortName(&state));
    ShtResult result;
    std::u16string status;
    std::u16string media;
    long paper2 = -1, feed2 = -1, mediaType2 = -1, paper1 = -1, finisher = -1, option = -1, option2 = -1;
    // The answer of the case is put into the step that expects the message, so both runs use the
    // same script up to that word.
    run(
        state,
        std::string("tab 1\nread 1750\nclick 1749\nexpect message text \"Option 1 "
                    "cannot be set to Option 1 Installed\" answer ") +
            c.answer + "\nread 1750\nok\n",
        [](SettingsSet* set) {
          setText(set, 8209, u"Earlier reading");
          // User slot 2 has the size of device tray 2.
          setNumber(set, 5890, 1200);
          setNumber(set, 5910, 2000);
          setNumber(set, 4609, 0);
          // Starts at 0, so the 2 expected at the end can only come from the reading.
          setNumber(set, 5134, 0);
          setNumber(set, 4610, 1);
        },
        [&](const SettingsSet* set) {
          status = textOf(set, 8209);
          media = textOf(set, 6402);
          paper1 = numberOf(set, 6145);
          paper2 = numberOf(set, 6146);
          feed2 = numberOf(set, 6161);
          mediaType2 = numberOf(set, 6176);
          finisher = numberOf(set, 5134);
          option = numberOf(set, 4609);
          option2 = numberOf(set, 4610);
        },
        &result);
    ui_FreePortName(&state);
    ASSERT_EQ(result.reads.size(), 2u);
    EXPECT_TRUE(local_Has(result.reads[0], "text=\"Earlier reading\"")) << result.reads[0];
    // The status is now the port name without its IP_ prefix.
    EXPECT_TRUE(local_Has(result.reads[1], "text=\"10.231.0.2\"")) << result.reads[1];
    EXPECT_EQ(status, u"10.231.0.2");
    // The trays: A4 in tray 1, slot 2's own paper code in tray 2.
    EXPECT_EQ(paper1, 9);
    // The index counts from 0, so 1 stands for the second slot, whose size was set in 5890 and
    // 5910.
    EXPECT_EQ(paper2, cmn_IndexToCustomPaper(1));  // slot 2 of 1-20
    EXPECT_EQ(feed2, 2);
    // Type 14 is the second of the named media, so its name is looked for in 6402, as 13 goes with
    // 6401.
    EXPECT_EQ(mediaType2, 14);
    EXPECT_EQ(media, u"Thin Card");
    // The others (finisher 20 read as 2) and the page's installed options
    // as the conflict's answer left them.
    EXPECT_EQ(finisher, 2);
    EXPECT_EQ(option, c.option1);
    EXPECT_EQ(option2, c.option2);
    const std::vector<std::string> log = calls();
    ASSERT_FALSE(log.empty());
    // The last call has to be the close in both cases, whether the question was taken or
    // cancelled.
    EXPECT_EQ(log.back(), "CloseDevice -> 0");
  }
}

// ------------------------------------------- the user paper sizes button

TEST_F(DevicePagesTest, TheUserPaperButtonOpensItsDialogWhoseOkStoresTheName) {
  // Forms and membership are set up once for both cases; the form sets are what each case starts
  // anew.
  ASSERT_EQ(ui_RegisterForms(printer_, session_), 1);
  ASSERT_TRUE(plat_SetAdministratorMembership(PLAT_ADMIN_ENABLED));
  struct Case {
    const char* button;  // the dialog's OK or Cancel
    bool stored;
  } const cases[] = {{"1306", true}, {"1305", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Without this the Cancel case would still find the 20 form sets stored by the OK case.
    plat_SpoolerClearFormSets();
    UiState state = stateWith(0);
    ShtResult result;
    std::u16string name;
    // Row 2 is the third of the 20 sizes, and its name is kept in 5931.
    run(state,
        std::string("tab 0\nclick 1065\nexpect dialog 514 {\n  read 1286\n  choose 1286 2\n"
                    "  settext 1204 \"Drafts\"\n  click ") +
            c.button + "\n}\nok\n",
        [](SettingsSet*) {}, [&](const SettingsSet* set) { name = textOf(set, 5931); }, &result);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(local_Has(local_Read(result, 1286), "count=20")) << local_Read(result, 1286);
    if (c.stored) {
      EXPECT_EQ(name, u"Drafts");
      // There is room for one more than the 20 expected, so a surplus set is not hidden by a full
      // array.
      PLAT_SPL_FORMSET sets[21];
      EXPECT_EQ(plat_SpoolerGetFormSets(sets, 21), 20u);
    } else {
      EXPECT_NE(name, u"Drafts");
      PLAT_SPL_FORMSET sets[21];
      EXPECT_EQ(plat_SpoolerGetFormSets(sets, 21), 0u);
    }
  }
}

// --------------------------------------------------------------- pictures

TEST_F(DevicePagesTest, EveryPageDrawsAPicture) {
  const std::string folder = local_Folder();
  // Each run has two pages and so gives two pictures. The three templates looked for below are
  // reached only by the two runs together.
  for (DWORD features : {0u, kVariantFeature}) {
    UiState state = stateWith(features | kLogonFeature);
    ShtResult result;
    run(state, "png \"" + folder + "\"\nok\n", [](SettingsSet*) {}, [](const SettingsSet*) {}, &result);
    EXPECT_EQ(result.pictures.size(), 2u);
  }
  for (const char* name : {"501-", "3580-", "503-"}) {
    bool found = false;
    // Picture names start with the template id and a dash. rfind with position 0 matches at the
    // start of the name only.
    for (const auto& file : std::filesystem::directory_iterator(folder))
      found = found || file.path().filename().string().rfind(name, 0) == 0;
    EXPECT_TRUE(found) << name;
  }
}

// Builds by hand what the driver would otherwise provide: page list, page table, settings and
// session, and then the dialog itself, so that it can be drawn without opening the sheet.
TEST_F(DevicePagesTest, TheDetailsDialogDrawsAPicture) {
  UiState state = stateWith(kVariantFeature | kLogonFeature);
  LONG count = 0;
  const PageEntry** pages = ui_AllocPageList(UI_SHEET_KIND_DEVICE, &state, &count);
  ASSERT_TRUE(ui_BuildPageList(UI_SHEET_KIND_DEVICE, &state, pages));
  // The page table has to be in the state before the session is created on that state.
  state.pageTable = ui_CreatePageTable(pages, count);
  SettingsSet set = defaultsSet();
  SheetSession* session = ses_Create(nullptr, &state, &set, nullptr);
  ASSERT_NE(session, nullptr);
  // The session travels as the dialog's init parameter, from which acc_DetailsDialogProc gets it
  // in WM_INITDIALOG.
  HWND dialog = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(3520), nullptr, acc_DetailsDialogProc,
                                   reinterpret_cast<LPARAM>(session));
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  // No message loop runs in this test, so the dialog and its controls are painted by a direct call
  // before the picture is written.
  plat_PaintTree(dialog);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(dialog, local_Folder() + "/3520-Account Details.png", &why)) << why;
  // A context for WM_DESTROY, made by hand so that the control states can be released while the
  // window still exists.
  ControlContext context{};
  ctx_Init(&context, dialog, nullptr, 47, WM_DESTROY, UI_KIND_SUBDIALOG);
  ui_ReleaseControlStates(&context, PageEntry47.controls->records, PageEntry47.controls->count);
  if (context.refreshIds) GlobalFree(context.refreshIds);
  DestroyWindow(dialog);
  // The session was created on the state and the set, so it goes first. The page table, the
  // settings and the page list follow.
  ses_Destroy(&session);
  ui_FreePageTable(state.pageTable);
  ses_FreeSettingsSet(&set);
  GlobalFree(pages);
}
