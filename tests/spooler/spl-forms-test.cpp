// The driver's view of the spooler's forms: numbers are paper codes, flags,
// names, and the match of a form to one of the sample model's papers.
#include <cstring>

#include "common/spl.h"
#include "common/text.h"
#include "spl-fixture.h"

namespace {

void local_AddForm(HANDLE printer, const char16_t* name, LONG cx, LONG cy) {
  FORM_INFO_1W form{};
  form.pName = const_cast<LPWSTR>(name);
  form.Size = {cx, cy};
  form.ImageableArea = {0, 0, cx, cy};
  // A failed assertion leaves only this helper, and the calling test runs on without the form.
  ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
}

std::u16string local_Name(HANDLE printer, DWORD n) {
  WCHAR* name = spl_GetFormNameByIndexEx(printer, n);
  // The name is copied before its block is freed, and a null name becomes a text that a comparison
  // can show.
  std::u16string out = name ? std::u16string(name) : std::u16string(u"(null)");
  cmn_SafeGlobalFree(name);
  return out;
}

}  // namespace

TEST_F(SplTest, FormNumbersArePaperCodes) {
  // Sizes are in thousandths of a millimetre, so this is 100 by 150 mm. The form takes the first
  // number after the built-in ones.
  local_AddForm(printer_, u"Custom Size 1", 100000, 150000);
  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0, count = 0;
  ASSERT_EQ(spl_EnumForms(printer_, &forms, &needed, &count), SPL_FORM_OK);
  EXPECT_EQ(count, PLAT_SPL_BUILTIN_FORMS + 1);
  EXPECT_EQ(GlobalSize(forms), needed);
  for (DWORD code : {1u, 9u, 11u, 70u}) {
    // Form numbers start at 1 and the array at 0, so paper code 9 is found at index 8.
    EXPECT_EQ(forms[code - 1].Flags, FORM_BUILTIN);
    EXPECT_EQ(spl_FormIndexToPaperIndex(code), code);
  }
  EXPECT_EQ(forms[DMPAPER_A4 - 1].Size.cx, 210000);
  cmn_SafeGlobalFree(forms);

  // Zero is the answer for a bad number or handle as well as for a user form, so it does not prove
  // that the form exists.
  EXPECT_EQ(spl_GetFormFlags(printer_, 0), 0u);
  EXPECT_EQ(spl_GetFormFlags(printer_, DMPAPER_A4), 1u);
  EXPECT_EQ(spl_GetFormFlags(printer_, PLAT_SPL_BUILTIN_FORMS + 1), 0u);  // the user form
  EXPECT_EQ(spl_GetFormFlags(printer_, PLAT_SPL_BUILTIN_FORMS + 2), 0u);  // past the count
  EXPECT_EQ(spl_GetFormFlags(nullptr, DMPAPER_A4), 0u);

  EXPECT_EQ(local_Name(printer_, DMPAPER_LETTER), u"Letter");
  EXPECT_EQ(local_Name(printer_, DMPAPER_A4), u"A4");
  EXPECT_EQ(local_Name(printer_, PLAT_SPL_BUILTIN_FORMS + 1), u"Custom Size 1");
  // The pointer starts out non-null, so the null check below shows that a failed call clears it.
  WCHAR* name = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(spl_GetFormName(printer_, PLAT_SPL_BUILTIN_FORMS + 2, &name), SPL_FORM_BEYOND);
  EXPECT_EQ(name, nullptr);
  // Number 0 and a missing output pointer share the no-memory status, unlike a number past the
  // last form.
  EXPECT_EQ(spl_GetFormName(printer_, 0, &name), SPL_FORM_NO_MEMORY);
  EXPECT_EQ(spl_GetFormName(printer_, 1, nullptr), SPL_FORM_NO_MEMORY);
  EXPECT_EQ(spl_GetFormName(nullptr, 1, &name), SPL_FORM_SPOOLER);
  EXPECT_EQ(spl_GetFormNameByIndexEx(printer_, 0), nullptr);
}

TEST_F(SplTest, DriverPapersOfTheSampleModel) {
  ASSERT_EQ(openModel("ORIMC5.DDD"), DDD_OK);
  struct Case {
    DWORD code;
    BOOL has;
  } cases[] = {{9, TRUE}, {1, TRUE}, {11, TRUE}, {262, TRUE}, {275, TRUE}, {5, FALSE}, {70, FALSE}, {0, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(spl_IsDriverPaper(&main_, &linked_, c.code), c.has) << c.code;
  EXPECT_FALSE(spl_IsDriverPaper(nullptr, nullptr, 9));
}

TEST_F(SplTest, FormsFindTheirDriverPaper) {
  // The order of these calls fixes the numbers the cases use: the forms become the built-in count
  // plus 1, 2 and 3, and plus 4 is past the end.
  local_AddForm(sample_, u"Custom Size 1", 100000, 150000);
  local_AddForm(sample_, u"Postcard (100 x 148 mm)", 100000, 148000);
  // This form exists but its name fits none of the model's papers, so the result is 0 and not the
  // status for a number past the end.
  local_AddForm(sample_, u"Unknown Card", 90000, 140000);
  struct Case {
    DWORD form;
    int result;
    DWORD code;
  } cases[] = {
      {DMPAPER_A4, 1, DMPAPER_A4},                                  // built-in, by number
      {DMPAPER_LETTER, 1, DMPAPER_LETTER},  {DMPAPER_LEGAL, 0, 0},  // the model has no Legal paper
      {PLAT_SPL_BUILTIN_FORMS + 1, 1, 262},                         // a user form by the paper's name
      {PLAT_SPL_BUILTIN_FORMS + 2, 1, 275},                         // the name comes from the resource text
      {PLAT_SPL_BUILTIN_FORMS + 3, 0, 0},   {PLAT_SPL_BUILTIN_FORMS + 4, SPL_FORM_BEYOND, 0},
      {0, SPL_FORM_NO_MEMORY, 0},
  };
  for (const Case& c : cases) {
    // The start value is no expected answer, so the cases without a match also prove that the code
    // is set to 0.
    DWORD code = 0xDEAD;
    EXPECT_EQ(spl_FindDriverPaperForForm(sample_, c.form, &code), c.result) << c.form;
    EXPECT_EQ(code, c.code) << c.form;
  }
  // A4 has a paper in this model, yet without a place for the code the answer is 0, the same as no
  // match.
  EXPECT_EQ(spl_FindDriverPaperForForm(sample_, DMPAPER_A4, nullptr), 0);
  // A printer whose data file cannot be opened.
  DWORD code = 0;
  // The handle itself is good and lists its forms in the tests above; the status here comes from
  // the data file, which the match needs even for a built-in form.
  EXPECT_EQ(spl_FindDriverPaperForForm(printer_, DMPAPER_A4, &code), SPL_FORM_SPOOLER);
}
