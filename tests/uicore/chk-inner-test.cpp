// The settings check of the sheets over the module's static build, on the
// sample model with two more custom-size papers and a rule against A5 in
// landscape: the repairs each check makes, the message texts they give (from
// the resource module's strings), the margin stores the host decides, and
// the single margin checks of the paper pages.
#include <cstring>
#include <filesystem>
#include <optional>

#include "chk.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/margins.h"
#include "common/ui-state.h"
#include "sheet.h"
#include "ui.h"
#include "uicore-inner.h"

namespace {

// Setting ids as set() and get() take them. Settings used in one test only appear there as bare
// numbers, such as 263 in the scaled size test.
constexpr DDMID kPaper = 8;
constexpr DDMID kOrientation = 7;
constexpr DDMID kJobType = 334;
constexpr DDMID kSecureText = 5129;
constexpr DDMID kMarginsPerUser = 463;
// Size of the custom paper that kCustom1 names, in tenths of a millimetre: 1000 is shown as 100 in
// a message.
constexpr DDMID kSlot0Width = 5889;
constexpr DDMID kSlot0Length = 5909;
constexpr WORD kCustom1 = 262;

// The margins as the store keeps them: top, bottom, left, right.
struct Margins {
  // chk_CheckMargins and chk_CheckMarginSettings take their four margins in another order (left,
  // top, right, bottom), so a record of this type cannot be handed to them as it stands.
  LONG top, bottom, left, right;
  bool operator==(const Margins&) const = default;
};
// GoogleTest prints a value through this operator, so a failed comparison shows the four margins
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Margins& m) {
  return out << m.top << "," << m.bottom << "," << m.left << "," << m.right;
}
// What a reset writes on all four sides. 46 is the 4.6 that marginLine puts into the expected
// text.
const Margins kDefaultMargins{46, 46, 46, 46};

// What a check run gave.
struct CheckRun {
  int result = -1;
  // Kept apart from the texts, so that a test can tell a run without a message record from one
  // whose record holds no text.
  bool record = false;
  // Empty when the record's pointer is null, which differs from a message of no characters.
  std::optional<std::u16string> text0, text1;
};

// Each test changes settings_ and printerData_ through set(), calls run() and then looks at three
// things: the message texts, the settings read back with get(), and the margin stores. The two
// buffers are repaired in place by the check, so a second run() in the same test starts from what
// the first one left.
class ChecksTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function. Without this test the rest
    // would go on with a printer that was never opened.
    if (HasFatalFailure()) return;
    // The base fixture's printer is given up before its model files are replaced; it is opened
    // again below on the copied model.
    closePrinter();
    for (const char* file : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
      std::error_code ec;
      std::filesystem::copy_file(test_ProgramFolder() + "/uicore-models/checks/" + file,
                                 rootPath(std::string("c/driver/") + file),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      ASSERT_FALSE(ec) << file;
    }
    ASSERT_TRUE(openPrinter(kInnerPrinter, "ORIMC5.DDD"));
    storeDefault(defaults());
    res_ = cmn_GetResourceModule();
    ASSERT_NE(res_, nullptr);
    settings_ = defaults();
    // The buffer must have its size before pd() is used on the next lines, since pd() is only a
    // view of these bytes.
    printerData_.assign(5312, 0);
    ASSERT_TRUE(dm_InitFromPrinterData(printer_, pd(), session_));
  }

  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData_.data()); }
  // The context holds pointers and no values. A test may take it once and still have later set()
  // calls seen through it, as long as settings_ and printerData_ are not assigned anew in between.
  ConstraintContext context() { return ConstraintContext{session_, dm(settings_), pd()}; }
  // The ASSERT leaves only this helper; the calling test is marked as failed but carries on with
  // its next line.
  void set(DDMID id, long value) { ASSERT_TRUE(test_SetTypedNumber(dm(settings_), pd(), id, value)) << id; }
  long get(DDMID id) {
    LONG value = 0;
    return dm_GetNumber(id, dm(settings_), pd(), &value) ? value : -99999;
  }
  std::u16string str(UINT id) {
    // Zeroed, so that an id without a string gives an empty text.
    WCHAR text[512] = {};
    LoadStringW(res_, id, text, 512);
    return text;
  }
  // String id with its "%1s" replaced by the lines.
  std::u16string changed(const std::u16string& lines, UINT id = CHK_STR_CHANGED) {
    std::u16string text = str(id);
    // The 3 is the length of "%1s". If the string lacks the mark, find() gives npos and replace()
    // throws, which fails the test instead of comparing a wrong text.
    text.replace(text.find(u"%1s"), 3, lines);
    return text;
  }
  // Flags choose the groups of checks, while marginCheck switches the margins on its own. Without
  // a page no host window can decide the margin store, and setting 463 does.
  CheckRun run(int flags = CHK_SETTINGS | CHK_DEVICE, int marginCheck = 1, HWND page = nullptr) {
    CheckMessages* messages = nullptr;
    const DWORD units[2] = {0, 0};
    CheckRun out;
    out.result = chk_RunChecks(res_, printer_, session_, dm(settings_), pd(), 1, flags, marginCheck,
                               CHK_STR_CHANGED, units, page, &messages);
    // Everything is copied out before chk_FreeMessages, which releases the texts and sets the
    // pointer to null.
    out.record = messages != nullptr;
    if (messages) {
      if (messages->text0) out.text0 = messages->text0;
      if (messages->text1) out.text1 = messages->text1;
    }
    // Also called when no record was made: a pointer to a null record counts as success, as the
    // last test of this file shows.
    chk_FreeMessages(&messages);
    return out;
  }
  // The custom paper of slot 0 at width x length, with stored per-user
  // margins in the store's order (top, bottom, left, right).
  void customPaper(long width, long length) {
    set(kSlot0Width, width);
    set(kSlot0Length, length);
  }
  void storeUserMargin(WORD paper, Margins m) {
    MarginRect stored{m.top, m.bottom, m.left, m.right};
    WCHAR* prefix = nullptr;
    // The prefix is part of the key under which a user's margins are kept. userMargin has to fetch
    // the same named text, or it would look for another record.
    ddd_GetNamedText(&session_->main, 0, &prefix);
    ASSERT_EQ(mrg_WriteUserMargin(printer_, session_, prefix, paper, &stored), MRG_OK);
    ddd_FreeMemory(prefix);
  }
  std::optional<Margins> userMargin(WORD paper) {
    WCHAR* prefix = nullptr;
    ddd_GetNamedText(&session_->main, 0, &prefix);
    MarginRect stored{};
    const int found = mrg_ReadUserMargin(printer_, session_, prefix, paper, &stored);
    ddd_FreeMemory(prefix);
    // No stored record is an answer of its own, unlike a record of four zeros.
    if (found != MRG_OK) return std::nullopt;
    return Margins{stored.m1, stored.m2, stored.m3, stored.m4};
  }
  std::optional<Margins> listMargin(WORD paper) {
    // The list is loaded anew from the printer on each call, so it shows what was really saved and
    // not a list a test still has in memory.
    PaperMarginList* list = mrg_LoadMarginArray(printer_);
    MarginRect stored{};
    const int found = mrg_FindMargin(list, paper, &stored);
    mrg_FreeMarginArray(list);
    if (found != MRG_OK) return std::nullopt;
    return Margins{stored.m1, stored.m2, stored.m3, stored.m4};
  }
  // The margin line of slot 0 at width x length after its reset.
  std::u16string marginLine(long width, long length) {
    const std::u16string unit = str(CHK_STR_MILLIMETRES);
    // Whole division: sizes have to be multiples of 10 here. For 1000 x 1200 the line names
    // "Custom Size 1" with 100 and 120, then the note and the new margin 4.6.
    std::u16string paper = u"Custom Size 1 (" + test_W(std::to_string(width / 10).c_str()) + str(CHK_STR_BY) +
                           test_W(std::to_string(length / 10).c_str()) + unit + u") " + str(CHK_STR_MARGIN_NOTE);
    return u"\n\t" + paper + u": 4.6 " + unit;
  }

  HMODULE res_ = nullptr;
  std::vector<BYTE> settings_, printerData_;
};

}  // namespace

// The result is 1 for runs with and without repairs alike, so the missing record is what shows
// that nothing was changed.
TEST_F(ChecksTest, TheModelsDefaultsNeedNothing) {
  const CheckRun r = run();
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(r.record);
}

TEST_F(ChecksTest, RepairsAndTheirMessages) {
  struct Case {
    const char* what;
    // Written in the listed order, which matters where writing one setting changes another.
    std::vector<std::pair<DDMID, long>> settings;
    const char16_t* secureText;
    std::vector<std::pair<DDMID, long>> after;
    const char16_t* lines;  // of the settings message; null: none
  };
  // The edges 4, 0x0101 and 0x0202 in 325, 326 and 344 have to give the positions 2, 3 and 4 in
  // 267, 320 and 341, named in one message. The last two cases belong together: on paper 11 a
  // secure job without its text is reset when upright, but with orientation 2 the conflict leaves
  // even that job as it was, and no message is made.
  const Case cases[] = {
      {"secure job without its text", {{kJobType, 1}}, nullptr, {{kJobType, 0}}, u"\n\tJob Type: Normal Print"},
      {"sample job without its text", {{kJobType, 2}}, nullptr, {{kJobType, 0}}, u"\n\tJob Type: Normal Print"},
      {"secure job with its text", {{kJobType, 1}}, u"1234", {{kJobType, 1}}, nullptr},
      {"box job needs no text", {{kJobType, 3}}, nullptr, {{kJobType, 3}}, nullptr},
      // Writing a position writes its edge too: the edges alone are changed
      // here, as a devmode from elsewhere may hold them.
      {"derived positions",
       {{325, 4}, {326, 0x0101}, {344, 0x0202}},
       nullptr,
       {{267, 2}, {320, 3}, {341, 4}},
       u"\n\tBinding Position: Right\n\tStaple: Staple 3\n\tPunch: Punch 4"},
      {"a paper the model lacks", {{kPaper, 70}}, nullptr, {{kPaper, 1}}, u"\n\tPaper Size: Letter"},
      {"a sweep conflict: no message", {{kPaper, 11}, {kOrientation, 2}, {kJobType, 1}}, nullptr,
       {{kPaper, 11}, {kOrientation, 2}, {kJobType, 1}}, nullptr},
      {"the same paper upright", {{kPaper, 11}, {kJobType, 1}}, nullptr, {{kPaper, 11}, {kJobType, 0}},
       u"\n\tJob Type: Normal Print"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both buffers go back to their start for each case. A repair left over from the case before
    // would otherwise hide a missing one.
    settings_ = defaults();
    ASSERT_TRUE(dm_InitFromPrinterData(printer_, pd(), session_));
    for (const auto& [id, value] : c.settings) set(id, value);
    if (c.secureText) {
      ASSERT_TRUE(test_SetTypedText(dm(settings_), pd(), kSecureText, c.secureText));
    }
    const CheckRun r = run();
    EXPECT_EQ(r.result, 1);
    // A case without lines expects no record at all, not just an empty text.
    EXPECT_EQ(r.record, c.lines != nullptr);
    if (c.lines) {
      // Comparing the optional itself makes a missing text an ordinary failure; nothing is
      // dereferenced.
      EXPECT_EQ(r.text0, changed(c.lines));
    }
    EXPECT_FALSE(r.text1);
    // The message alone does not prove the repair, so the settings are read back as well.
    for (const auto& [id, value] : c.after) EXPECT_EQ(get(id), value) << id;
  }
}

TEST_F(ChecksTest, AForeignFormNamedLikeADriverPaperIsReplacedSilently) {
  // The forms have to be registered before their numbers mean anything: 119 and 120 are the first
  // two user forms.
  ASSERT_EQ(ui_RegisterForms(printer_, session_), 1);
  // The first user form is the postcard, the second the first custom size.
  for (const auto& [form, paper] : {std::pair{119L, 275L}, {120L, 262L}}) {
    settings_ = defaults();
    set(kPaper, form);
    // Only the settings group runs, with the margin check off, so a record could come from nothing
    // but the paper.
    const CheckRun r = run(CHK_SETTINGS, 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.record);
    // The paper number changes although no message is given, because the form and the driver paper
    // bear the same name. Compare form 200 below, where the user does get to know of the change.
    EXPECT_EQ(get(kPaper), paper);
  }
  // A form the spooler does not have: the model's default paper.
  settings_ = defaults();
  set(kPaper, 200);
  EXPECT_EQ(run(CHK_SETTINGS, 0).text0, changed(u"\n\tPaper Size: Letter"));
}

TEST_F(ChecksTest, CustomPaperMarginsThatFillTheWidthAreReset) {
  // The paper in use stays the model's default in this test; the margins of the custom slot are
  // checked all the same.
  customPaper(1000, 1200);
  // Left and right take 500 + 500 = 1000, the whole width. Margins that exactly fill the paper
  // already count as not fitting.
  storeUserMargin(kCustom1, Margins{10, 10, 500, 500});
  // Without a page the margins are checked only when they are kept per user.
  set(kMarginsPerUser, 0);
  CheckRun r = run();
  EXPECT_FALSE(r.record);
  // A check that is skipped must leave the stored margins alone, not only keep silent.
  EXPECT_EQ(userMargin(kCustom1), (Margins{10, 10, 500, 500}));
  // The margin check has its own switch.
  set(kMarginsPerUser, 1);
  EXPECT_FALSE(run(CHK_SETTINGS | CHK_DEVICE, 0).record);

  r = run();
  EXPECT_EQ(r.result, 1);
  // With no settings repaired, the margin line alone follows the usual heading in the first text.
  EXPECT_EQ(r.text0, changed(marginLine(1000, 1200)));
  EXPECT_FALSE(r.text1);
  EXPECT_EQ(userMargin(kCustom1), kDefaultMargins);
  EXPECT_EQ(get(kMarginsPerUser), 1);
  // The repair went to the user's store only; the printer's list has not gained an entry.
  EXPECT_EQ(listMargin(kCustom1), std::nullopt);
  // Now they fit.
  EXPECT_FALSE(run().record);
}

TEST_F(ChecksTest, MarginLinesFollowTheSettingsMessage) {
  customPaper(1000, 1200);
  // 600 + 700 = 1300 exceeds the length of 1200, while 10 + 10 fits the width: one failing axis is
  // enough for a reset.
  storeUserMargin(kCustom1, Margins{600, 700, 10, 10});  // top and bottom fill the length
  set(kMarginsPerUser, 1);
  set(kJobType, 1);
  const CheckRun r = run();
  // The margin line is appended to the settings text and does not go into the second one, which is
  // left for the scaled size message.
  EXPECT_EQ(r.text0, changed(u"\n\tJob Type: Normal Print") + marginLine(1000, 1200));
  EXPECT_FALSE(r.text1);
}

TEST_F(ChecksTest, TheHostOfThePageDecidesTheMarginStore) {
  customPaper(1000, 1200);
  UiState state{};
  state.printerName = const_cast<WCHAR*>(kInnerPrinter);
  state.sheetMode = UI_SHEET_USER_DEFAULT;
  SheetSession session{};
  session.uiState = &state;
  // The windows form a chain: page belongs to frame, frame to application. The check is handed
  // only the page, yet the title that decides the store is on the frame.
  HWND application = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
  HWND frame = plat_CreateTestWindow(nullptr, application, nullptr, nullptr);
  HWND page = plat_CreateTestWindow(frame, nullptr, nullptr, nullptr);
  ASSERT_TRUE(application && frame && page);
  // This pointer is the only link from the window to session and state, so it must be set before
  // the page is given to a check.
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));

  // The user's Printing Preferences: per user, even with 463 off.
  SetWindowTextW(frame, u"Orim Office Printing Preferences");
  storeUserMargin(kCustom1, Margins{10, 10, 500, 500});
  set(kMarginsPerUser, 0);
  CheckRun r = run(CHK_SETTINGS | CHK_DEVICE, 1, page);
  EXPECT_EQ(r.text0, changed(marginLine(1000, 1200)));
  EXPECT_EQ(userMargin(kCustom1), kDefaultMargins);
  // The check writes the store it chose back into the setting, which was 0 before the run.
  EXPECT_EQ(get(kMarginsPerUser), 1);

  // The printers folder's defaults: the printer's margin array.
  SetWindowTextW(frame, u"Orim Office Properties");
  // The list is a copy in memory: the wide margins reach the printer only through
  // mrg_SaveMarginArray, and the copy is freed afterwards.
  PaperMarginList* list = mrg_LoadMarginArray(printer_);
  const MarginRect wide{10, 10, 500, 500};
  ASSERT_EQ(mrg_SetMargin(list, kCustom1, &wide), MRG_OK);
  ASSERT_EQ(mrg_SaveMarginArray(printer_, list), MRG_OK);
  mrg_FreeMarginArray(list);
  // The first half has reset the user's margins to 46. They are made too wide again, so that their
  // staying at 500 proves that only the printer's array was repaired.
  storeUserMargin(kCustom1, Margins{10, 10, 500, 500});
  r = run(CHK_SETTINGS | CHK_DEVICE, 1, page);
  EXPECT_EQ(r.text0, changed(marginLine(1000, 1200)));
  EXPECT_EQ(listMargin(kCustom1), kDefaultMargins);
  EXPECT_EQ(userMargin(kCustom1), (Margins{10, 10, 500, 500}));
  // Still 1 from the first half, so the 0 has to come from this run.
  EXPECT_EQ(get(kMarginsPerUser), 0);
  DestroyWindow(application);
}

TEST_F(ChecksTest, ScaledSizeMessages) {
  set(321, 1);
  set(1281, 1);
  set(296, 0x0202);
  set(263, 300);  // four pages of the paper at 300 %: too large
  CheckRun r = run();
  const std::u16string large = str(CHK_STR_POSTER_LARGE);
  // Only the part before the mark and the line break after it are compared; the sizes that follow
  // are not worked out here.
  const std::u16string largeHead = large.substr(0, large.find(u"%1s")) + u"\n\t";
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(r.text0);
  EXPECT_EQ(r.text0->substr(0, largeHead.size()), largeHead);
  EXPECT_FALSE(r.text1);
  // Behind a settings message it is the second text.
  set(kJobType, 1);
  r = run();
  EXPECT_EQ(r.text0, changed(u"\n\tJob Type: Normal Print"));
  ASSERT_TRUE(r.text1);
  EXPECT_EQ(r.text1->substr(0, largeHead.size()), largeHead);
  // Without the device flag, nothing of it.
  EXPECT_FALSE(run(CHK_SETTINGS).text1);
  // Too small.
  set(263, 50);
  const std::u16string small = str(CHK_STR_POSTER_SMALL);
  // The device group runs alone, so its text comes first in the record and not second.
  r = run(CHK_DEVICE);
  ASSERT_TRUE(r.text0);
  EXPECT_EQ(r.text0->substr(0, small.find(u"%1s")), small.substr(0, small.find(u"%1s")));
}

TEST_F(ChecksTest, MarginsOfOneAxisByOrientation) {
  const ConstraintContext c = context();
  struct Case {
    // One axis is a pair of these: index 0 adds left and right, index 1 adds top and bottom. The
    // sum has to stay below the paper's side, so 499 + 500 = 999 fits a width of 1000 and 500 +
    // 500 does not.
    LONG margins[4];  // left, top, right, bottom
    CstPaperSize size;
    // Orientation 2 swaps the sides the pairs are measured against: 600 + 599 = 1199 across fits
    // the 1200, and top and bottom then have only 1000.
    long orientation;
    int index;
    int expected;
  };
  const Case cases[] = {
      {{10, 600, 10, 700}, {1000, 1200}, 1, 0, CHK_FITS},
      {{10, 600, 10, 700}, {1000, 1200}, 1, 1, CHK_DOES_NOT_FIT},
      {{10, 600, 10, 700}, {1000, 1200}, 2, 0, CHK_FITS},
      {{10, 500, 10, 499}, {1000, 1200}, 2, 1, CHK_FITS},
      {{10, 500, 10, 500}, {1000, 1200}, 2, 1, CHK_DOES_NOT_FIT},
      {{500, 0, 500, 0}, {1000, 1200}, 1, 0, CHK_DOES_NOT_FIT},
      {{499, 0, 500, 0}, {1000, 1200}, 1, 0, CHK_FITS},
      {{600, 0, 599, 0}, {1000, 1200}, 2, 0, CHK_FITS},
      {{600, 0, 600, 0}, {1000, 1200}, 2, 0, CHK_DOES_NOT_FIT},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.margins[0] << "," << k.margins[1] << "," << k.margins[2] << ","
                                    << k.margins[3] << " orientation " << k.orientation << " index " << k.index);
    set(kOrientation, k.orientation);
    EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, k.index, k.margins, &k.size, nullptr, FALSE, FALSE),
              k.expected);
  }
  set(kOrientation, 1);
  // There are two axes only; index 2 is refused although the margins and size are valid.
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 2, cases[0].margins, &cases[0].size, nullptr, FALSE, FALSE),
            CHK_FAILED);
  // Nothing is passed in and both flags are off, so there is nothing to test. With the last flag
  // set, the calls below take stored values instead, and the flag before it chooses the user's
  // store or the printer's list.
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 0, nullptr, nullptr, nullptr, FALSE, FALSE), CHK_FAILED);
  // Stored margins are top, bottom, left, right: an asymmetric record is
  // tested on the axis of each pair.
  customPaper(1000, 1200);
  // Top and bottom make 1300 against a length of 1200, left and right 20 against 1000. Reading the
  // record in the wrong order would swap the two answers below.
  storeUserMargin(kCustom1, Margins{600, 700, 10, 10});
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 0, nullptr, nullptr, nullptr, TRUE, TRUE), CHK_FITS);
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 1, nullptr, nullptr, nullptr, TRUE, TRUE), CHK_DOES_NOT_FIT);
  // Now the other axis fails: 600 + 400 is the full width, while 10 + 10 leaves the length free.
  storeUserMargin(kCustom1, Margins{10, 10, 600, 400});
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 0, nullptr, nullptr, nullptr, TRUE, TRUE), CHK_DOES_NOT_FIT);
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 1, nullptr, nullptr, nullptr, TRUE, TRUE), CHK_FITS);
  // Not per user: the printer's list, else the defaults.
  EXPECT_EQ(chk_CheckMargins(printer_, &c, kCustom1, 0, nullptr, nullptr, nullptr, FALSE, TRUE), CHK_FITS);
}

TEST_F(ChecksTest, OneEditedMarginOrSize) {
  customPaper(1000, 1200);
  const ConstraintContext c = context();
  const LONG margins[4] = {100, 100, 100, 100};
  struct Case {
    long orientation;
    // For a margin: 0 to 3 are left, top, right and bottom, and 4 sets all four at once. For a
    // size: 0 is the width and 1 the length. Other values fail.
    int index;
    LONG value;
    BOOL sizeEdit;
    int expected;
  };
  // Left 899 with the other side's 100 gives 999 and fits a width of 1000; 900 does not. With
  // index 4 the value counts twice against the shorter side, so 499 is the limit in both
  // orientations. A size edit is measured against the default margins, 46 + 46 = 92, and not
  // against the 100s passed in: 93 fits, 92 does not.
  const Case cases[] = {
      {1, 0, 899, FALSE, CHK_FITS},          {1, 0, 900, FALSE, CHK_DOES_NOT_FIT},
      {1, 2, 900, FALSE, CHK_DOES_NOT_FIT},  {1, 1, 1099, FALSE, CHK_FITS},
      {1, 1, 1100, FALSE, CHK_DOES_NOT_FIT}, {1, 3, 1100, FALSE, CHK_DOES_NOT_FIT},
      {1, 4, 499, FALSE, CHK_FITS},          {1, 4, 500, FALSE, CHK_DOES_NOT_FIT},
      {2, 0, 1099, FALSE, CHK_FITS},         {2, 0, 1100, FALSE, CHK_DOES_NOT_FIT},
      {2, 4, 499, FALSE, CHK_FITS},          {2, 4, 500, FALSE, CHK_DOES_NOT_FIT},
      {1, 0, 93, TRUE, CHK_FITS},            {1, 0, 92, TRUE, CHK_DOES_NOT_FIT},
      {1, 1, 92, TRUE, CHK_DOES_NOT_FIT},    {2, 1, 93, TRUE, CHK_FITS},
      {1, 5, 10, FALSE, CHK_FAILED},         {1, 2, 10, TRUE, CHK_FAILED},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << k.orientation << " index " << k.index << " value "
                                    << k.value << (k.sizeEdit ? " size" : ""));
    set(kOrientation, k.orientation);
    EXPECT_EQ(chk_CheckMarginSettings(printer_, &c, margins, kCustom1, k.index, k.value, k.sizeEdit), k.expected);
  }

  // A page's edit asks with its message context, on its sheet's printer.
  UiState state{};
  // chk_CheckMarginValue takes no printer argument; it has to find this one by way of the page's
  // session.
  state.printer = printer_;
  SheetSession session{};
  session.uiState = &state;
  HWND page = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&session));
  ControlContext control{};
  control.window = page;
  control.session = c.session;
  control.devmode = c.devmode;
  control.printerData = c.printerData;
  // The same table again: the way through a page must give the same answers as the direct call.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "page: orientation " << k.orientation << " index " << k.index << " value "
                                    << k.value << (k.sizeEdit ? " size" : ""));
    set(kOrientation, k.orientation);
    EXPECT_EQ(chk_CheckMarginValue(&control, margins, kCustom1, k.index, k.value, k.sizeEdit), k.expected);
  }
  // The value 10 would fit (10 + 100), so the failure comes from the missing window, without which
  // no printer can be reached.
  control.window = nullptr;
  EXPECT_EQ(chk_CheckMarginValue(&control, margins, kCustom1, 0, 10, FALSE), CHK_FAILED);
  EXPECT_EQ(chk_CheckMarginValue(nullptr, margins, kCustom1, 0, 10, FALSE), CHK_FAILED);
  DestroyWindow(page);
}

TEST_F(ChecksTest, TheMessageRecord) {
  // The zeroed memory leaves text1 null, which the query for index 1 relies on. The test hands the
  // record and its text over to chk_FreeMessages.
  CheckMessages* record = static_cast<CheckMessages*>(GlobalAlloc(GPTR, sizeof(CheckMessages)));
  record->text0 = static_cast<WCHAR*>(GlobalAlloc(GPTR, 8));
  // Three characters and the terminator, two bytes each.
  std::memcpy(record->text0, u"abc", 8);
  // A value the function does not give, to show that the status is written on success too.
  int status = 7;
  EXPECT_EQ(std::u16string(chk_GetMessage(record, 0, &status)), u"abc");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(chk_GetMessage(record, 1, &status), nullptr);
  EXPECT_EQ(status, 0);
  // Only an index outside the two texts sets the status to 1; an empty place and a null record
  // both read as null with status 0.
  EXPECT_EQ(chk_GetMessage(record, 2, &status), nullptr);
  EXPECT_EQ(status, 1);
  status = 7;
  EXPECT_EQ(chk_GetMessage(nullptr, 0, &status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(chk_FreeMessages(&record));
  EXPECT_EQ(record, nullptr);
  // The first call has set the pointer to null, so freeing twice does no harm. Only a missing
  // pointer to the record is refused.
  EXPECT_TRUE(chk_FreeMessages(&record));
  EXPECT_FALSE(chk_FreeMessages(nullptr));
}
