// The spooler form helpers of the graphics module against the spooler
// stand-in's forms: geometry in 0.1 mm by name and by index, built-in
// forms found by exact name, and copies of a form's record.
#include <cstring>
#include <string>

#include "machine-fixture.h"
#include "pdev.h"
#include "sample-context.h"

namespace {

// Checks the spl_ form helpers directly, on a sample printer that SetUp opens and gives one user
// form besides the built-in ones. Geometry comes back as six SHORTs in tenths of a millimetre,
// while copied records keep the spooler's micrometres and belong to the caller, who releases them
// with GlobalFree. The status codes keep a form that does not exist apart from an argument that
// cannot be used. The last test pins record sizes for both pointer widths.
class GfxInnerFormsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = test_OpenSamplePrinter();
    ASSERT_NE(printer_, nullptr);
    // A user form whose micrometres round to whole tenths both ways.
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(u"Custom Size 1");
    form.Size = {100049, 149950};
    // The right and bottom edges also round in opposite directions: 99051 becomes 991 and 148949
    // becomes 1489.
    form.ImageableArea = {1049, 2050, 99051, 148949};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    MachineTest::TearDown();
  }
  HANDLE printer_ = nullptr;
};

std::u16string local_Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

TEST_F(GfxInnerFormsTest, GeometryByNameAndByIndex) {
  struct Case {
    const char* what;
    const WCHAR* name;
    // The index counts from 1, so 0 finds nothing when the name is null.
    DWORD index;
    int result;
    SHORT geometry[6];
  } cases[] = {
      {"A4 by name", u"A4", 0, SPL_GEO_OK, {2100, 2970, 0, 0, 2100, 2970}},
      {"A4 by index", nullptr, 9, SPL_GEO_OK, {2100, 2970, 0, 0, 2100, 2970}},
      {"Letter by index", nullptr, 1, SPL_GEO_OK, {2159, 2794, 0, 0, 2159, 2794}},
      // (v + 50) / 100: 100049 -> 1000, 149950 -> 1500, 1049 -> 10, 2050 -> 21.
      {"user form", u"Custom Size 1", 0, SPL_GEO_OK, {1000, 1500, 10, 21, 991, 1489}},
      {"unknown name", u"Nowhere", 0, SPL_GEO_NOT_FOUND, {}},
      {"index 0", nullptr, 0, SPL_GEO_NOT_FOUND, {}},
      {"index beyond the forms", nullptr, 100000, SPL_GEO_NOT_FOUND, {}},
  };
  for (const Case& c : cases) {
    // No expected value is -7, so a value the helper left unwritten shows up as a mismatch.
    SHORT out[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_EQ(spl_GetFormGeometry(printer_, c.name, c.index, out), c.result) << c.what;
    if (c.result == SPL_GEO_OK) {
      for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], c.geometry[i]) << c.what << " value " << i;
    }
  }
  SHORT out[6] = {};
  EXPECT_EQ(spl_GetFormGeometry(nullptr, u"A4", 0, out), SPL_GEO_BAD);
  EXPECT_EQ(spl_GetFormGeometry(printer_, u"A4", 0, nullptr), SPL_GEO_BAD);
}

TEST_F(GfxInnerFormsTest, BuiltinFormsAreFoundByExactName) {
  // The result is the same index the geometry lookup takes, and 0 stands for no match.
  EXPECT_EQ(spl_FindBuiltinFormByName(printer_, u"A4"), 9u);
  EXPECT_EQ(spl_FindBuiltinFormByName(printer_, u"Letter"), 1u);
  EXPECT_EQ(spl_FindBuiltinFormByName(printer_, u"a4"), 0u);  // case counts
  EXPECT_EQ(spl_FindBuiltinFormByName(printer_, u"Custom Size 1"), 0u);  // not built in
  EXPECT_EQ(spl_FindBuiltinFormByName(printer_, u"Nowhere"), 0u);
  // A null printer also gives plain 0 here, with no separate error value.
  EXPECT_EQ(spl_FindBuiltinFormByName(nullptr, u"A4"), 0u);
}

TEST_F(GfxInnerFormsTest, CopiesOfAFormRecord) {
  BYTE* block = nullptr;
  ASSERT_EQ(spl_GetFormByIndex(printer_, 9, &block), SPL_GEO_OK);
  ASSERT_NE(block, nullptr);
  FORM_INFO_1W info{};
  // Only the record is copied; info.pName still points into the block, so the block must outlive
  // the name checks.
  memcpy(&info, block, sizeof info);
  // The name follows the record inside the same block.
  EXPECT_EQ(reinterpret_cast<BYTE*>(info.pName), block + sizeof(FORM_INFO_1W));
  EXPECT_EQ(local_Text(info.pName), u"A4");
  EXPECT_EQ(info.Size.cx, 210000);
  EXPECT_NE(info.Flags & FORM_BUILTIN, 0u);
  GlobalFree(block);
  // A non-null start value proves that a failed lookup stores null.
  block = reinterpret_cast<BYTE*>(1);
  EXPECT_EQ(spl_GetFormByIndex(printer_, 0, &block), SPL_GEO_NOT_FOUND);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(spl_GetFormByIndex(nullptr, 9, &block), SPL_GEO_BAD);

  FORM_INFO_1W* form = nullptr;
  ASSERT_EQ(spl_GetForm(printer_, u"Custom Size 1", &form), SPL_GEO_OK);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(local_Text(form->pName), u"Custom Size 1");
  EXPECT_EQ(form->Size.cy, 149950);
  EXPECT_EQ(form->Flags & FORM_BUILTIN, 0u);
  GlobalFree(form);
  // The variable still holds the freed address, so the null check below shows that the call
  // overwrote it.
  EXPECT_EQ(spl_GetForm(printer_, u"Nowhere", &form), SPL_GEO_NOT_FOUND);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(spl_GetForm(printer_, nullptr, &form), SPL_GEO_BAD);
}

TEST_F(GfxInnerFormsTest, RecordSizesOfThisBuild) {
  // Our own records on this word size; the engine record keeps 304 bytes.
  EXPECT_EQ(sizeof(FormGeometry), sizeof(void*) == 8 ? 144u : 136u);
  EXPECT_EQ(sizeof(DRVENABLEDATA), sizeof(void*) == 8 ? 16u : 12u);
  // With 8-byte pointers: flags 4, padding 4, name 8, size 8, area 16, together 40. With 4-byte
  // pointers the padding goes and the name shrinks, giving 32.
  EXPECT_EQ(sizeof(FORM_INFO_1W), sizeof(void*) == 8 ? 40u : 32u);
  EXPECT_EQ(sizeof(GDIINFO), 304u);
  // No padding may follow the tail tag, because it has to be the record's last four bytes.
  EXPECT_EQ(offsetof(PdevContext, tailTag) + 4, sizeof(PdevContext));
}
