// The user-paper dialog: sizes typed and shown in mm and inch.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "sheet-fixture.h"
#include "platform/spooler.h"
#include "upap-sizes.h"

namespace {

TEST(UserPaperSizes, TypedTextsInBothUnits) {
  struct Row {
    const char16_t* text;
    SHORT unit;
    LONG value;  // -1: refused
  };
  // Values are tenths of a millimetre or hundredths of an inch, so "210.5" is 2105 and "8.5" is
  // 850, the missing digit counting as 0. More decimals than the unit holds are refused, not
  // rounded, as are signs, blanks, commas and numbers too large. An empty text is 0, not a
  // refusal.
  const Row rows[] = {
      {u"210", UPAP_UNIT_MM, 2100},     {u"210.", UPAP_UNIT_MM, 2100},     {u"210.5", UPAP_UNIT_MM, 2105},
      {u"210.55", UPAP_UNIT_MM, -1},    {u".5", UPAP_UNIT_MM, 5},          {u"", UPAP_UNIT_MM, 0},
      {u"21a", UPAP_UNIT_MM, -1},       {u"2.1.0", UPAP_UNIT_MM, -1},      {u"-5", UPAP_UNIT_MM, -1},
      {u" 210", UPAP_UNIT_MM, -1},      {u"8.5", UPAP_UNIT_INCH, 850},     {u"8.50", UPAP_UNIT_INCH, 850},
      {u"8.05", UPAP_UNIT_INCH, 805},   {u"8.505", UPAP_UNIT_INCH, -1},    {u"11", UPAP_UNIT_INCH, 1100},
      {u"11.", UPAP_UNIT_INCH, 1100},   {u"8,5", UPAP_UNIT_INCH, -1},      {u"99999999999", UPAP_UNIT_MM, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(upap_ParseSize(reinterpret_cast<const WCHAR*>(r.text), r.unit), r.value)
        << std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)) << " unit " << r.unit;
  }
  // A null pointer is refused with -1, unlike the empty text, which reads as 0.
  EXPECT_EQ(upap_ParseSize(nullptr, UPAP_UNIT_MM), -1);
}

TEST(UserPaperSizes, ShownTextsReadBackAsTheirValues) {
  struct Row {
    LONG value;
    SHORT unit;
    const char16_t* text;
  };
  // Shown texts have a fixed number of decimals, one for millimetres and two for inches: 7 becomes
  // "0.7" and 805 becomes "8.05". A negative value shows as an empty text.
  const Row rows[] = {
      {2100, UPAP_UNIT_MM, u"210.0"}, {2105, UPAP_UNIT_MM, u"210.5"}, {7, UPAP_UNIT_MM, u"0.7"},
      {850, UPAP_UNIT_INCH, u"8.50"}, {805, UPAP_UNIT_INCH, u"8.05"}, {1169, UPAP_UNIT_INCH, u"11.69"},
      {-1, UPAP_UNIT_MM, u""},
  };
  for (const Row& r : rows) {
    WCHAR out[UPAP_SIZE_CHARS];
    upap_FormatSize(r.value, r.unit, out);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), r.text) << r.value;
    // The refused value cannot make the round trip: -1 is shown as an empty text, and that reads
    // back as 0.
    if (r.value >= 0) {
      EXPECT_EQ(upap_ParseSize(out, r.unit), r.value) << r.value;
    }
  }
}

}  // namespace

namespace {

TEST(UserPaperSizes, ListRowSizesInTheSheetsUnit) {
  struct Row {
    LONG tenthMm;
    SHORT unit;
    BOOL tenthsOnly;
    const char16_t* text;
  };
  // Input is in tenths of a millimetre for both units. 2100 / 2.54 = 826.8 rounds to 827 and shows
  // as " 8.27", but with tenthsOnly the last digit is cut, giving " 8.2" and not 8.3. Whole
  // millimetres are cut too, 90.5 to " 90". The leading blank keeps the numbers aligned.
  const Row rows[] = {
      {2100, UPAP_UNIT_MM, FALSE, u"210"},   {2970, UPAP_UNIT_MM, TRUE, u"297"},
      {905, UPAP_UNIT_MM, FALSE, u" 90"},    {2100, UPAP_UNIT_INCH, FALSE, u" 8.27"},
      {2100, UPAP_UNIT_INCH, TRUE, u" 8.2"}, {2970, UPAP_UNIT_INCH, FALSE, u"11.69"},
      {2159, UPAP_UNIT_INCH, FALSE, u" 8.50"},
  };
  for (const Row& r : rows) {
    WCHAR out[UPAP_SIZE_CHARS];
    upap_FormatListSize(r.tenthMm, r.unit, r.tenthsOnly, out);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), r.text) << r.tenthMm << " " << r.unit;
  }
}

}  // namespace

namespace {

using UserPaperEntries = SheetTest;

// Opens the printer with full access, which adding, changing and deleting forms requires, and
// closes it at the end of the scope. A constructor cannot use ASSERT, so h stays null on failure
// and the tests check it.
struct PrinterHandle {
  HANDLE h = nullptr;
  explicit PrinterHandle(const char16_t* name) {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, &all));
  }
  ~PrinterHandle() {
    if (h) ClosePrinter(h);
  }
};

std::u16string local_SlotName(int slot) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  EXPECT_TRUE(cmn_MakeUserPaperName(slot, name));
  return reinterpret_cast<const char16_t*>(name);
}

TEST_F(UserPaperEntries, SlotsTakeTheirFormsSizesOrA4) {
  PrinterHandle printer(kSheetPrinter);
  ASSERT_NE(printer.h, nullptr);
  // Slot 0 has a form of 150 x 250 mm; slot 1 has none.
  std::u16string first = local_SlotName(0);
  FORM_INFO_1W form{};
  form.pName = const_cast<LPWSTR>(first.c_str());
  // The spooler counts in thousandths of a millimetre and the entries in tenths, a factor of 100.
  // The 150000 here is the width of 1500 checked below.
  form.Size = {150000, 250000};
  form.ImageableArea = {0, 0, 150000, 250000};
  // Adding fails when the form is already there, for example from another test on the same
  // printer. Its size is then overwritten, so slot 0 has the wanted form either way.
  if (!AddFormW(printer.h, 1, reinterpret_cast<LPBYTE>(&form))) {
    ASSERT_TRUE(SetFormW(printer.h, form.pName, 1, reinterpret_cast<LPBYTE>(&form)));
  }
  std::u16string second = local_SlotName(1);
  DeleteFormW(printer.h, const_cast<LPWSTR>(second.c_str()));

  WORD codes[UPAP_SLOTS];
  // The codes are 262 to 266 for the first five slots and go on from 287 at slot 5. No two are
  // alike, so an entry in the wrong place shows by its code.
  for (int i = 0; i < UPAP_SLOTS; ++i) codes[i] = static_cast<WORD>(i < 5 ? 262 + i : 282 + i);
  const UserPaperLimits limits{900, 1270, 3050, 4570};
  UserPaperEntry* chain = upap_BuildEntries(printer.h, codes, limits);
  ASSERT_NE(chain, nullptr);
  int count = 0;
  for (const UserPaperEntry* e = chain; e; e = e->next, ++count) {
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e->formName)), local_SlotName(count));
    EXPECT_EQ(e->paperCode, codes[count]);
    EXPECT_EQ(e->paperName[0], 0);
    EXPECT_EQ(e->minWidth, 900);
    EXPECT_EQ(e->maxLength, 4570);
  }
  EXPECT_EQ(count, UPAP_SLOTS);
  EXPECT_EQ(chain->width, 1500);
  EXPECT_EQ(chain->length, 2500);
  EXPECT_EQ(chain->next->width, UPAP_DEFAULT_WIDTH);
  EXPECT_EQ(chain->next->length, UPAP_DEFAULT_LENGTH);
  upap_FreeList(chain);
  upap_FreeList(nullptr);

  // Memory running out at any allocation of the chain leaves nothing
  // behind (the sanitizer build checks the leak).
  const DWORD live = plat_GlobalLiveCount();
  for (DWORD n : {1u, 2u, 3u, 31u, 60u}) {
    // Makes the nth allocation fail, early and late in the chain. A build that cannot finish must
    // return null instead of a shorter chain. The failure is switched off again before the next
    // count is tried.
    plat_FailGlobalAlloc(n);
    EXPECT_EQ(upap_BuildEntries(printer.h, codes, limits), nullptr) << n;
    plat_FailGlobalAlloc(0);
    EXPECT_EQ(plat_GlobalLiveCount(), live) << n;
  }
}

}  // namespace

namespace {

TEST_F(UserPaperEntries, SavedSizesSetEverySlotsForm) {
  PrinterHandle printer(kSheetPrinter);
  ASSERT_NE(printer.h, nullptr);
  std::u16string names[UPAP_SLOTS];
  for (int i = 0; i < UPAP_SLOTS; ++i) {
    names[i] = local_SlotName(i);
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(names[i].c_str());
    form.Size = {100000, 100000};
    form.ImageableArea = {0, 0, 100000, 100000};
    AddFormW(printer.h, 1, reinterpret_cast<LPBYTE>(&form));  // kept when the slot has its form
  }
  UserPaperEntry* chain = upap_BuildEntries(printer.h, nullptr, UserPaperLimits{900, 1270, 3050, 4570});
  ASSERT_NE(chain, nullptr);
  int slot = 0;
  for (UserPaperEntry* e = chain; e; e = e->next, ++slot) {
    // Every slot gets its own size, so a size saved to the wrong form is noticed. Slot 3 has width
    // 1003, which must arrive at the spooler as 100300.
    e->width = static_cast<WORD>(1000 + slot);
    e->length = static_cast<WORD>(2000 + slot);
  }
  // The record is emptied after the forms have been prepared, so that it holds the calls of
  // upap_SetForms and nothing earlier.
  plat_SpoolerClearFormSets();
  ASSERT_TRUE(upap_SetForms(printer.h, chain));
  // One place more than there are slots: a call too many would raise the count instead of being
  // cut off unseen.
  PLAT_SPL_FORMSET sets[UPAP_SLOTS + 1];
  ASSERT_EQ(plat_SpoolerGetFormSets(sets, UPAP_SLOTS + 1), static_cast<DWORD>(UPAP_SLOTS));
  for (int i = 0; i < UPAP_SLOTS; ++i) {
    // The name is compared up to 31 characters, the part that the record keeps.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(sets[i].name)), names[i].substr(0, 31)) << i;
    EXPECT_TRUE(sets[i].result) << i;
    EXPECT_EQ(sets[i].size.cx, (1000 + i) * 100) << i;
    EXPECT_EQ(sets[i].size.cy, (2000 + i) * 100) << i;
    EXPECT_EQ(sets[i].area.left, 0) << i;
    EXPECT_EQ(sets[i].area.right, (1000 + i) * 100) << i;
    EXPECT_EQ(sets[i].area.bottom, (2000 + i) * 100) << i;
  }

  // A handle for use only: the first refusal stops the saving.
  HANDLE use = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSheetPrinter), &use, nullptr));
  plat_SpoolerClearFormSets();
  EXPECT_FALSE(upap_SetForms(use, chain));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The refused call is recorded as well, so a count of 1 means that the remaining slots were not
  // tried.
  EXPECT_EQ(plat_SpoolerGetFormSets(nullptr, 0), 1u);
  ClosePrinter(use);
  upap_FreeList(chain);
}

}  // namespace

namespace {

TEST_F(UserPaperEntries, RangesInTheDialogsUnitAndDefaults) {
  PrinterHandle printer(kSheetPrinter);
  ASSERT_NE(printer.h, nullptr);
  UserPaperEntry* chain = upap_BuildEntries(printer.h, nullptr, UserPaperLimits{900, 1270, 3050, 4570});
  ASSERT_NE(chain, nullptr);
  struct Row {
    SHORT unit;
    BOOL roundTenths;
    UserPaperLimits want;
  };
  // 900 -> 354, 1270 -> 500, 3050 -> 1201, 4570 -> 1799 hundredths of an inch.
  const Row rows[] = {
      {UPAP_UNIT_MM, TRUE, {900, 1270, 3050, 4570}},
      {UPAP_UNIT_INCH, FALSE, {354, 500, 1201, 1799}},
      {UPAP_UNIT_INCH, TRUE, {350, 500, 1200, 1800}},
  };
  // Millimetre limits come back unchanged even with rounding asked for. In inches the rounding
  // goes to the nearest ten hundredths, up or down: 354 becomes 350 and 1799 becomes 1800.
  for (const Row& r : rows) {
    UserPaperLimits got = upap_GetRanges(chain, r.unit, r.roundTenths);
    EXPECT_EQ(got.minWidth, r.want.minWidth) << r.unit << r.roundTenths;
    EXPECT_EQ(got.minLength, r.want.minLength) << r.unit << r.roundTenths;
    EXPECT_EQ(got.maxWidth, r.want.maxWidth) << r.unit << r.roundTenths;
    EXPECT_EQ(got.maxLength, r.want.maxLength) << r.unit << r.roundTenths;
  }

  // Defaults: names always, sizes only for a user who may write the registry.
  for (LONG mayWrite : {0, 1}) {
    for (UserPaperEntry* e = chain; e; e = e->next) {
      // Sizes and names that differ from the defaults are written first, in both rounds, so that a
      // value left alone can be told from one that was reset.
      e->width = 1111;
      e->length = 2222;
      e->paperName[0] = u'X';
      e->paperName[1] = 0;
    }
    // The flag, the unit and the dialog's state are set on the first entry alone, yet the reset
    // has to follow them for the whole chain.
    chain->mayWriteRegistry = mayWrite;
    chain->messageShown = 1;
    chain->widthSpinPos = 3;
    chain->unit = UPAP_UNIT_MM;
    upap_ResetEntries(chain, UPAP_UNIT_INCH);
    EXPECT_EQ(chain->unit, UPAP_UNIT_INCH);
    EXPECT_EQ(chain->messageShown, 0);
    EXPECT_EQ(chain->widthSpinPos, 0);
    int slot = 0;
    for (const UserPaperEntry* e = chain; e; e = e->next, ++slot) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e->paperName)), local_SlotName(slot));
      // The default sizes are the same although the reset asks for inches: entries stay in tenths
      // of a millimetre, and the unit affects the display.
      EXPECT_EQ(e->width, mayWrite ? UPAP_DEFAULT_WIDTH : 1111) << slot;
      EXPECT_EQ(e->length, mayWrite ? UPAP_DEFAULT_LENGTH : 2222) << slot;
    }
  }
  upap_FreeList(chain);
}

}  // namespace
