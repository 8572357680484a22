// Conflict messages: number and item texts, the lines, and the message
// boxes through the platform's recorder, with a resource module whose
// strings show their argument order.
#include <algorithm>
#include <cstring>

#include "common/module.h"
#include "common/ui-state.h"
#include "cst-fixture.h"

namespace {

using W = std::vector<WORD>;

// One message box as the platform recorded it. The members stay empty and the style 0 when there
// is no such box, so a comparison with real text fails instead of reading old data.
struct Box {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
};

// Fixture that gives a window a full sheet state: the window's DWLP_USER slot points at sheet_,
// which points at state_. Both are members of the fixture, so these raw pointers stay valid until
// TearDown destroys the window.
class MessagesTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("CSTRULES.DDD"));
    // The strings of this module begin with their own number and separate their arguments with
    // "|", so an expected text such as "706:Paper Size|A4" proves both which string was chosen and
    // the order of its arguments.
    ASSERT_TRUE(useModule(u"cst_argmod.dll"));
    window_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
    state_.measureSystem = UI_MEASURE_METRIC;
    sheet_.uiState = &state_;
    SetWindowLongPtrW(window_, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet_));
    plat_MessageBoxClear();
    // The expected texts rest on these values: 16 at 1 reads "Off", 270 at 1 "Gray", 295 at 1
    // "1-up", 8 at 9 "A4" and 262 at 267 "Same as Paper Size". A change here changes the lines
    // that later tests compare.
    for (auto [id, v] : {std::pair<DDMID, long>{16, 1}, {270, 1}, {295, 1}, {8, 9}, {320, 0}, {262, 267}})
      ASSERT_TRUE(setNumber(id, v));
  }
  void TearDown() override {
    DestroyWindow(window_);
    CstTest::TearDown();
  }
  // Boxes are counted from 0 since the last plat_MessageBoxClear, in the order they were shown.
  Box box(int i) {
    Box b;
    WCHAR caption[64] = {};
    WCHAR text[2048] = {};
    if (plat_MessageBoxGet(i, caption, 64, text, 2048, &b.style)) {
      b.caption = caption;
      b.text = text;
    }
    return b;
  }
  // Builds a result by hand, with l7 as its fired records. No check runs, so a test can pair a
  // status with records that a real check would not give together. The caller releases it with
  // cst_FreeResult.
  ConflictResult* result(WORD status, W l7, SHORT bits = 0) {
    ConflictResult* r = cst_AllocResult();
    r->status = status;
    r->involvedBits = bits;
    for (WORD i : l7) cst_AddId(i, CST_RECORD_INLINE, &r->list7, &r->count7);
    return r;
  }
  HWND window_ = nullptr;
  UiState state_{};
  SheetSession sheet_{};
};

// The lines for record 1's conditions. They show the stored values, not the ones the record asks
// for: its or-chain tests 295 for 2, yet the line reads "1-up" because 295 holds 1.
const char16_t kConditions[] = u"{706:Colour Mode|Gray}{706:Pages per Sheet|1-up}{706:Paper Size|A4}";
// The lines for record 1's actions show the values to be written: 270 becomes 2, "Colour", while
// the stored value still reads "Gray".
const char16_t kActions[] = u"{706:Colour Mode|Colour}{706:Paper Size|A4}";

}  // namespace

TEST_F(MessagesTest, NumbersAndItemTexts) {
  struct Row {
    BOOL integer;
    LONG divisor;
    WORD type;
    LONG value;
    const char16_t* text;
  };
  // The value is split by the divisor and the remainder padded to the divisor's digits: 1205 by
  // 100 is 12 and 5, giving "12.05". With integer set the fraction is dropped, so 1234 gives "12".
  // The type decides the sign: -1 as type 5 reads 4294967295, while type 4 keeps the minus of
  // -1205.
  const Row rows[] = {
      {FALSE, 100, 4, 1234, u"12.34"}, {FALSE, 100, 4, 1205, u"12.05"}, {FALSE, 100, 4, -1205, u"-12.05"},
      {TRUE, 100, 4, 1234, u"12"},     {FALSE, 10, 2, 2540, u"254.0"},  {FALSE, 1, 2, -7, u"-7"},
      {FALSE, 1, 3, 65535, u"65535"},  {FALSE, 1, 5, -1, u"4294967295"}, {FALSE, 1000, 4, 5, u"0.005"},
      {FALSE, 100, 5, 1205, u"12.05"},
  };
  for (const Row& r : rows) {
    WCHAR out[32] = {};
    DdmValue h{};
    h.i32 = r.value;
    ASSERT_TRUE(cst_FormatNumber(r.integer, out, r.divisor, r.type, &h)) << r.value;
    EXPECT_EQ(std::u16string(out), r.text) << r.value;
  }
  WCHAR out[32] = {};
  DdmValue h{};
  h.i32 = 1;
  // Types 6 and 7 are refused whatever the divisor here, so a caller has to look at the return
  // value before it uses the buffer.
  EXPECT_FALSE(cst_FormatNumber(FALSE, out, 1, 7, &h));
  EXPECT_FALSE(cst_FormatNumber(FALSE, out, 10, 6, &h));
  h.i32 = 1205;
  // The plain form writes the remainder without padding: 1205 by 100 gives "12.5" where
  // cst_FormatNumber gives "12.05".
  ASSERT_TRUE(cst_FormatPlainNumber(FALSE, out, 100, 4, &h));
  EXPECT_EQ(std::u16string(out), u"12.5");

  ConstraintContext c = context();
  HMODULE resources = cmn_GetResourceModule();
  WCHAR text[CST_TEXT_CHARS] = {};
  Holder shift(2540);
  ASSERT_TRUE(cst_FormatItemText(FALSE, resources, &c, text, 268, shift.p(), nullptr));
  EXPECT_EQ(std::u16string(text), u"254.0");
  Holder two(2);
  ASSERT_TRUE(cst_FormatItemText(FALSE, resources, &c, text, 16, two.p(), nullptr));
  EXPECT_EQ(std::u16string(text), u"Long Edge");
  // Without a value the text is the setting's own name; with the value 2 the same id gave the
  // option's name, "Long Edge".
  ASSERT_TRUE(cst_FormatItemText(FALSE, resources, &c, text, 16, nullptr, nullptr));
  EXPECT_EQ(std::u16string(text), u"2-Sided");
  // A 511-character item text is cut at 127 characters.
  ASSERT_TRUE(cst_FormatItemText(FALSE, resources, &c, text, 345, nullptr, nullptr));
  EXPECT_EQ(std::u16string(text).size(), 127u);
  EXPECT_EQ(text[0], u'L');
  // Trays with their limits; a custom paper with its name and size.
  Holder tray(7);
  ASSERT_TRUE(cst_FormatItemText(TRUE, resources, &c, text, 265, tray.p(), nullptr));
  EXPECT_EQ(std::u16string(text), u"Tray 1[704:148|297|210|432]");
  Holder custom(262);
  // The custom paper 262 takes its size from 5889 and 5909 in tenths of a millimetre, so 2100 by
  // 2970 reads 210|297, and its name from 5929.
  ASSERT_TRUE(setNumber(5889, 2100));
  ASSERT_TRUE(setNumber(5909, 2970));
  ASSERT_TRUE(setText(5929, u"Mine"));
  ASSERT_TRUE(cst_FormatItemText(FALSE, resources, &c, text, 8, custom.p(), nullptr));
  EXPECT_EQ(std::u16string(text), u"Mine 703:210|297");
  // The first number switches to inches, the second to a single decimal. 2100 / 254 is 8.268 and
  // shows as 8.27. With one decimal the text is 8.2 and, for 11.69, 11.6: the last digit is
  // dropped, not rounded.
  const DWORD inches[2] = {1, 0};
  ASSERT_TRUE(cst_FormatCustomSize(resources, &c, 262, text, inches));
  EXPECT_EQ(std::u16string(text), u"9247:8.27|11.69");
  const DWORD tenths[2] = {1, 1};
  ASSERT_TRUE(cst_FormatCustomSize(resources, &c, 262, text, tenths));
  EXPECT_EQ(std::u16string(text), u"9247:8.2|11.6");
  // Paper 9 is a standard size, so there is no custom size to write. The buffer is emptied as
  // well, so the text of the call before does not remain in it.
  EXPECT_FALSE(cst_FormatCustomSize(resources, &c, 9, text, nullptr));
  EXPECT_EQ(text[0], 0);
  EXPECT_FALSE(cst_FormatTrayLimits(resources, session_, 5, 264, text));
}

TEST_F(MessagesTest, LinesSkipHiddenItemsAndRepeats) {
  ConstraintContext c = context();
  HMODULE resources = cmn_GetResourceModule();
  WCHAR* text = nullptr;
  // 266's text begins with "!"; 346 and 8205 are never listed; repeats once.
  const WORD ids[] = {266, 295, 346, 8205, 295, 16, 0};
  // Here -1 sets no limit on the ids and -3 asks for the bare lines without a string around them.
  // The list ends at its 0.
  ASSERT_TRUE(cst_FormatValueMessage(&text, resources, &c, ids, -1, -3, nullptr));
  EXPECT_EQ(std::u16string(text), u"{706:Pages per Sheet|1-up}{706:2-Sided|Off}");
  GlobalFree(text);
  // The limit of 2 counts ids read, not lines shown: 266 and 295 use it up although 266 is hidden,
  // so the line for 16 is missing.
  ASSERT_TRUE(cst_FormatValueMessage(&text, resources, &c, ids, 2, 712, nullptr));
  EXPECT_EQ(std::u16string(text), u"712:{706:Pages per Sheet|1-up}");
  GlobalFree(text);
  const WORD hidden[] = {266, 0};
  // When no line is left the call fails and sets the pointer to null, so it no longer holds the
  // text freed above and there is nothing to free.
  EXPECT_FALSE(cst_FormatValueMessage(&text, resources, &c, hidden, -1, 712, nullptr));
  EXPECT_EQ(text, nullptr);
  WCHAR line[CST_TEXT_CHARS] = {};
  // A null value stands for the stored one here, so the text reads "1-up"; cst_FormatItemText
  // gives just the name in that case.
  ASSERT_TRUE(cst_FormatChangeText(line, resources, &c, 295, nullptr));
  EXPECT_EQ(std::u16string(line), u"707:Pages per Sheet|1-up");
  // Actions on 346 are not listed: record 26 writes 346 and 295.
  ConflictResult* r = result(3, {26});
  Holder grid(0x0202);
  ConstraintChange changed{296, CMN_TYPE_WORD, grid.p()};
  ASSERT_TRUE(setText(297, u"Draft"));
  // The two marks show where each list ends: <n1> follows the conditions, which are empty here,
  // and <n2> follows the actions.
  ASSERT_TRUE(cst_FormatConflictText(&text, TRUE, resources, &c, &changed, u"<n1>", u"<n2>", r, nullptr));
  // Record 26 is of kind 4: its conditions are not listed.
  EXPECT_EQ(std::u16string(text), u"705:Poster Pages|2 x 2|<n1>|{706:Pages per Sheet|1-up}<n2>");
  GlobalFree(text);
  cst_FreeResult(r);
}

TEST_F(MessagesTest, ConflictDialogsByStatus) {
  ConstraintContext c = context();
  Holder two(2);
  ConstraintChange changed{16, CMN_TYPE_SHORT, two.p()};
  const std::u16string question = u"705:2-Sided|Long Edge|" + std::u16string(kConditions) + u"|" + kActions;
  const std::u16string warning = u"701:2-Sided|Long Edge|" + std::u16string(kConditions);
  struct Row {
    WORD status;
    W l7;
    int answer;  // scripted; 0: none
    int result;
    std::u16string text;  // empty: no box
    UINT style;
  };
  const UINT ask = MB_ICONINFORMATION | MB_OKCANCEL;
  const UINT warn = MB_ICONEXCLAMATION | MB_OK;
  // The return value depends on status, records and answer together. Cancel gives 3 for status 3
  // but 10 for status 8, and status 7 gives 10 from a box with just an OK button. Status 5 asks
  // with record 30 but shows nothing with record 1. A return of 9 can mean a confirmed question or
  // that no box was needed, so it does not tell whether the user saw anything.
  const Row rows[] = {
      {2, {1}, IDOK, 3, warning, warn},
      {3, {1}, IDOK, 9, question, ask},
      {3, {1}, IDCANCEL, 3, question, ask},
      {8, {1}, IDOK, 9, question, ask},
      {8, {1}, IDCANCEL, 10, question, ask},
      {5, {30}, IDOK, 9, u"709:2-Sided|Long Edge|No Staple|{706:Staple|Staple}", ask},
      {5, {30}, IDCANCEL, 3, u"709:2-Sided|Long Edge|No Staple|{706:Staple|Staple}", ask},
      {5, {1}, IDOK, 3, u"", 0},
      {7, {1}, IDOK, 10, u"710:2-Sided|" + std::u16string(kConditions), warn},
      {10, {}, IDOK, 3, u"708:2-Sided|Long Edge", warn},
      {11, {}, IDOK, 3, u"708:2-Sided|Long Edge", warn},
      {12, {}, IDOK, 3, u"4733:2-Sided|Long Edge", warn},
      {13, {}, IDOK, 3, u"4733:2-Sided|Long Edge", warn},
      {0, {}, IDOK, 9, u"", 0},
      {4, {}, IDOK, 9, u"", 0},
      {9, {}, IDOK, 9, u"", 0},
      {6, {}, IDOK, 1, u"", 0},
      {14, {}, IDOK, 1, u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "status " << row.status << " answer " << row.answer);
    plat_MessageBoxClear();
    plat_MessageBoxScript(&row.answer, 1);
    ConflictResult* r = result(row.status, row.l7);
    EXPECT_EQ(cst_ShowConflictDialogs(window_, &c, &changed, nullptr, nullptr, r), row.result);
    // Freed before the checks on the box, because a failing ASSERT leaves the test at once and
    // would skip a later release.
    cst_FreeResult(r);
    if (row.text.empty()) {
      EXPECT_EQ(plat_MessageBoxCount(), 0);
      continue;
    }
    ASSERT_EQ(plat_MessageBoxCount(), 1);
    Box b = box(0);
    EXPECT_EQ(b.caption, u"Caption");
    EXPECT_EQ(b.text, row.text);
    EXPECT_EQ(b.style, row.style);
  }
}

TEST_F(MessagesTest, NoSheetStateShowsNothing) {
  ConstraintContext c = context();
  Holder two(2);
  ConstraintChange changed{16, CMN_TYPE_SHORT, two.p()};
  ConflictResult* r = result(3, {1});
  // This window is never given a sheet in DWLP_USER, so the message functions find no state and
  // return 1 before showing anything.
  HWND bare = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"other");
  EXPECT_EQ(cst_ShowConflictDialogs(bare, &c, &changed, nullptr, nullptr, r), 1);
  EXPECT_EQ(cst_ShowInfoMessage(bare, &c, &changed, r), 1);
  EXPECT_EQ(cst_ShowRangeMessage(bare, &c, &changed), 1);
  EXPECT_EQ(cst_ShowWarningMessage(bare, &c, 1, TRUE, 16, nullptr, 2, 1, 3), 1);
  const WORD ids[] = {295, 0};
  EXPECT_EQ(cst_ConfirmRestore(bare, session_, dm(), pd(), ids, -1), 1);
  // An unreadable measurement system counts as no sheet state too.
  state_.measureSystem = 9;
  // This time the window has its sheet, and the measurement system alone stops the box. The value
  // needs no reset, since googletest builds a new fixture for each test.
  EXPECT_EQ(cst_ShowConflictDialogs(window_, &c, &changed, nullptr, nullptr, r), 1);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  cst_FreeResult(r);
  DestroyWindow(bare);
}

TEST_F(MessagesTest, OtherBoxes) {
  ConstraintContext c = context();
  // Range message with the message's own text.
  RangeMessage m{};
  const char16_t entered[] = u"Entered";
  memcpy(m.text, entered, sizeof entered);
  // The divisor 10 turns the limits 50 and 240 into 5.0 and 24.0, and the message's text takes the
  // place of the setting's name. The next call has divisor 1 and the integer flag, so its limits
  // read 1 and 4.
  EXPECT_EQ(cst_ShowWarningMessage(window_, &c, 10, FALSE, 385, &m, 3, 50, 240), 0);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_EQ(box(0).text, u"700:Entered|5.0|24.0");
  EXPECT_EQ(box(0).style, MB_ICONEXCLAMATION | MB_OK);
  // Without a text: the setting's text.
  EXPECT_EQ(cst_ShowWarningMessage(window_, &c, 1, TRUE, 295, nullptr, 3, 1, 4), 0);
  EXPECT_EQ(box(1).text, u"700:Pages per Sheet|1|4");
  // Poster check 14: id message of kind 0.
  for (auto [id, v] : {std::pair<DDMID, long>{296, 0x0202}, {321, 1}, {1281, 1}, {263, 100}})
    ASSERT_TRUE(setNumber(id, v));
  Holder scale(100);
  ConstraintChange poster{263, CMN_TYPE_WORD, scale.p()};
  plat_MessageBoxClear();
  // Scale 100 gets string 716 and scale 250 string 715, the strings of kinds 0 and 1 in
  // IdMessageOfAKind. The return value is 9 for both.
  EXPECT_EQ(cst_ShowRangeMessage(window_, &c, &poster), 9);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_EQ(box(0).text,
            u"716:Scale|100|{706:Paper Size|A4}{706:Output Size|Same as Paper Size}{706:Poster Pages|2 x 2}");
  EXPECT_EQ(box(0).style, MB_ICONINFORMATION | MB_OK);
  Holder big(250);
  // The change holds just a pointer to the value, so the holder has to live until the last call
  // that uses it.
  poster.value = big.p();
  EXPECT_EQ(cst_ShowRangeMessage(window_, &c, &poster), 9);
  EXPECT_EQ(box(1).text.substr(0, 18), u"715:Scale|250|{706");
  ASSERT_TRUE(setNumber(321, 0));
  // With 321 at 0 the check no longer applies: the result is still 9, but the count stays at the
  // two boxes shown before.
  EXPECT_EQ(cst_ShowRangeMessage(window_, &c, &poster), 9);
  EXPECT_EQ(plat_MessageBoxCount(), 2);
  // Applied values: only records of kind 9 count.
  plat_MessageBoxClear();
  ConflictResult* applied = result(9, {4, 1});
  // Record 4 supplies the one line. Record 1 would have added Colour Mode and Paper Size, so their
  // absence shows that it was passed over.
  EXPECT_EQ(cst_ShowInfoMessage(window_, &c, &poster, applied), 4);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_EQ(box(0).text, u"711:{706:Pages per Sheet|1-up}");
  cst_FreeResult(applied);
  ConflictResult* none = result(9, {1});
  EXPECT_EQ(cst_ShowInfoMessage(window_, &c, &poster, none), 4);
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  cst_FreeResult(none);
  // Restore: OK 0, Cancel 8, nothing to list 0, missing arguments 1.
  plat_MessageBoxClear();
  const WORD ids[] = {295, 266, 0};
  int cancel = IDCANCEL;
  // One answer is scripted, so it serves the first box; the second call runs without a script and
  // returns the OK result, 0.
  plat_MessageBoxScript(&cancel, 1);
  EXPECT_EQ(cst_ConfirmRestore(window_, session_, dm(), pd(), ids, -1), 8);
  EXPECT_EQ(cst_ConfirmRestore(window_, session_, dm(), pd(), ids, -1), 0);
  ASSERT_EQ(plat_MessageBoxCount(), 2);
  EXPECT_EQ(box(0).text, u"712:{706:Pages per Sheet|1-up}");
  EXPECT_EQ(box(0).style, MB_ICONINFORMATION | MB_OKCANCEL);
  const WORD hidden[] = {266, 0};
  // With nothing to list the restore counts as confirmed, without a box: 0 is returned and the
  // count stays at 2.
  EXPECT_EQ(cst_ConfirmRestore(window_, session_, dm(), pd(), hidden, -1), 0);
  EXPECT_EQ(plat_MessageBoxCount(), 2);
  EXPECT_EQ(cst_ConfirmRestore(window_, session_, nullptr, pd(), ids, -1), 1);
}

TEST_F(MessagesTest, RightToLeftModule) {
  EXPECT_FALSE(cst_IsRightToLeft());
  ASSERT_TRUE(useModule(u"cst_rtlmod.dll"));
  EXPECT_TRUE(cst_IsRightToLeft());
  ConstraintContext c = context();
  Holder two(2);
  ConstraintChange changed{16, CMN_TYPE_SHORT, two.p()};
  ConflictResult* r = result(2, {1});
  EXPECT_EQ(cst_ShowConflictDialogs(window_, &c, &changed, nullptr, nullptr, r), 3);
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  Box b = box(0);
  EXPECT_EQ(b.caption, u"Orim Printer Driver");
  // A right-to-left module adds the two reading-order flags to the usual warning style; the return
  // value 3 is the same as for the other module.
  EXPECT_EQ(b.style, MB_ICONEXCLAMATION | MB_OK | MB_RTLREADING | MB_RIGHT);
  EXPECT_EQ(b.text.substr(0, 23), u"2-Sided cannot be set t");
  cst_FreeResult(r);
  ASSERT_TRUE(useModule(u"cst_argmod.dll"));
  // The direction follows the module in use now, so switching back must change the answer again.
  EXPECT_FALSE(cst_IsRightToLeft());
}

TEST_F(MessagesTest, IdMessageOfAKind) {
  ConstraintContext c = context();
  const WORD ids[] = {295, 266, 0};
  Holder scale(100);
  ConstraintChange changed{263, CMN_TYPE_WORD, scale.p()};
  struct Row {
    int kind;
    const ConstraintChange* changed;
    BOOL made;
    std::u16string text;
  };
  // Kinds 0 and 1 put the changed setting and its value before the lines, so kind 1 fails without
  // a change. Kinds 18, 19 and 0x23 take just the id list, the last two sharing string 713. Kind 4
  // has no message here even with a change.
  const Row rows[] = {
      {0, &changed, TRUE, u"716:Scale|100|{706:Pages per Sheet|1-up}"},
      {1, &changed, TRUE, u"715:Scale|100|{706:Pages per Sheet|1-up}"},
      {18, nullptr, TRUE, u"714:{706:Pages per Sheet|1-up}"},
      {19, nullptr, TRUE, u"713:{706:Pages per Sheet|1-up}"},
      {0x23, nullptr, TRUE, u"713:{706:Pages per Sheet|1-up}"},
      {1, nullptr, FALSE, u""},
      {4, &changed, FALSE, u""},
  };
  for (const Row& row : rows) {
    WCHAR out[CST_CONFLICT_MESSAGE_CHARS];
    // The mark shows that a failed call empties the buffer: had it been left alone, the text would
    // still begin with "x".
    out[0] = u'x';
    EXPECT_EQ(cst_FormatConflictMessage(out, row.kind, cmn_GetResourceModule(), &c, ids, row.changed, nullptr),
              row.made)
        << row.kind;
    EXPECT_EQ(std::u16string(out), row.text) << row.kind;
  }
  // An id list without a line to show gives no message.
  const WORD hidden[] = {266, 0};
  WCHAR out[CST_CONFLICT_MESSAGE_CHARS];
  EXPECT_FALSE(cst_FormatConflictMessage(out, 18, cmn_GetResourceModule(), &c, hidden, nullptr, nullptr));
  EXPECT_EQ(out[0], 0);
  EXPECT_FALSE(cst_FormatConflictMessage(out, 18, cmn_GetResourceModule(), nullptr, ids, nullptr, nullptr));
}

TEST_F(MessagesTest, IdMessageIsCutToItsBuffer) {
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
  ConstraintContext c = context();
  // Settings of the sample with a line each, the longest first, until
  // their lines pass 512 characters (at most 20 ids are listed).
  std::vector<std::pair<size_t, WORD>> shown;
  for (WORD id = 1; id < 0x600; ++id) {
    const WORD one[] = {id, 0};
    WCHAR* line = nullptr;
    // A failed call leaves the pointer null, so skipping the id here leaks nothing.
    if (!cst_FormatValueMessage(&line, cmn_GetResourceModule(), &c, one, -1, -3, nullptr)) continue;
    shown.emplace_back(std::u16string(line).size(), id);
    GlobalFree(line);
  }
  // Sorting through reverse iterators puts the longest line first, so the 20 ids taken below give
  // as much text as the sample allows.
  std::sort(shown.rbegin(), shown.rend());
  std::vector<WORD> ids;
  for (size_t i = 0; i < shown.size() && ids.size() < 20; ++i) ids.push_back(shown[i].second);
  ids.push_back(0);
  WCHAR* lines = nullptr;
  // This function allocates its text to fit, so it supplies the uncut lines. The message should be
  // these behind the "714:" of kind 18.
  ASSERT_TRUE(cst_FormatValueMessage(&lines, cmn_GetResourceModule(), &c, ids.data(), -1, -3, nullptr));
  const std::u16string expected = u"714:" + std::u16string(lines);
  GlobalFree(lines);
  // If the whole message fitted into the buffer, the comparison below would pass without any cut
  // being tested.
  ASSERT_GT(expected.size(), static_cast<size_t>(CST_CONFLICT_MESSAGE_CHARS)) << test_U8(expected);
  // Eight extra characters filled with "#" lie behind the size the function works with, so a write
  // past the end shows up without leaving the vector.
  std::vector<WCHAR> out(CST_CONFLICT_MESSAGE_CHARS + 8, u'#');
  ASSERT_TRUE(cst_FormatConflictMessage(out.data(), 18, cmn_GetResourceModule(), &c, ids.data(), nullptr, nullptr));
  // One place is kept for the terminating 0, so CST_CONFLICT_MESSAGE_CHARS - 1 characters of text
  // remain.
  EXPECT_EQ(std::u16string(out.data()), expected.substr(0, CST_CONFLICT_MESSAGE_CHARS - 1));
  // Nothing is written behind the buffer.
  EXPECT_EQ(out[CST_CONFLICT_MESSAGE_CHARS], u'#');
}
