// Paper resolution against the spooler's forms: custom slots, the size,
// number and name methods with their preferences, fixing a devmode's paper
// selection and deriving the form name from the paper code.
#include <cstring>

#include "common/paper-resolve.h"
#include "common/text.h"
#include "settings-fixture.h"

namespace {

constexpr WORD kFirstUserForm = PLAT_SPL_BUILTIN_FORMS + 1;
constexpr DWORD kBySize = PAPER_BY_SIZE;

class PaperTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
  }
  // Adds a user form of the size in millimetres.
  void addForm(const char16_t* name, LONG widthMm, LONG lengthMm) {
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(name);
    form.Size = {widthMm * 1000, lengthMm * 1000};
    form.ImageableArea = {0, 0, widthMm * 1000, lengthMm * 1000};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  }
  struct Resolved {
    BOOL ok;
    WORD code, width, length;
    std::u16string name;  // "(none)" without a name
  };
  Resolved resolve(WORD code, WORD width, WORD length, const char16_t* name, DWORD flags) {
    PaperTarget target{code, width, length, const_cast<WCHAR*>(name)};
    PaperTarget result{1, 1, 1, nullptr};
    Resolved r{};
    r.ok = ddm_ResolvePaper(session_, dm(), pd(), printer_, &target, &result, flags);
    r.code = result.code;
    r.width = result.width;
    r.length = result.length;
    r.name = result.name ? std::u16string(result.name) : u"(none)";
    ddm_FreePaperTarget(&result);
    return r;
  }
};

}  // namespace

TEST_F(PaperTest, CustomSlots) {
  const struct {
    WORD code;
    int slot;  // -1: none
  } rows[] = {{262, 0}, {264, 2}, {266, 4}, {287, 5}, {301, 19}, {286, -1}, {302, -1}, {267, -1}, {9, -1}};
  for (const auto& r : rows) {
    DdmValue v{};
    v.u16 = r.code;
    DDMID w = 0, l = 0, n = 0;
    WCHAR name[PAPER_SLOT_NAME_CHARS] = {};
    BOOL found = ddm_FindCustomPaperSlot(&v, CMN_TYPE_WORD, &w, &l, &n, name);
    ASSERT_EQ(found, r.slot >= 0) << r.code;
    if (!found) continue;
    EXPECT_EQ(w, 5889 + r.slot);
    EXPECT_EQ(l, 5909 + r.slot);
    EXPECT_EQ(n, 5929 + r.slot);
    WCHAR full[CMN_USER_PAPER_NAME_CHARS] = {};
    cmn_MakeUserPaperName(r.slot, full);
    EXPECT_EQ(std::u16string(name), std::u16string(full).substr(0, 14)) << r.code;
  }
  // The slot's paper as the settings hold it.
  ASSERT_TRUE(setNumber(5891, 1111));
  ASSERT_TRUE(setNumber(5911, 2222));
  DdmValue v{};
  v.u16 = 264;
  CustomPaperEntry entry{};
  WCHAR name[PAPER_SLOT_NAME_CHARS] = {};
  ASSERT_EQ(ddm_GetCustomPaper(dm(), pd(), &v, CMN_TYPE_WORD, &entry, name), 1);
  EXPECT_EQ(entry.paperCode, 264);
  EXPECT_EQ(entry.width, 1111);
  EXPECT_EQ(entry.length, 2222);
  EXPECT_EQ(std::u16string(entry.name), u"Custom Size 3");
  v.u16 = 263;
  EXPECT_EQ(ddm_GetCustomPaper(dm(), nullptr, &v, CMN_TYPE_WORD, &entry, name), 0);  // slots live in printer data
  v.u16 = 9;
  EXPECT_EQ(ddm_GetCustomPaper(dm(), pd(), &v, CMN_TYPE_WORD, &entry, name), 0);
}

TEST_F(PaperTest, CustomFormNames) {
  DdmValue v{};
  v.text = u"Envelope";
  ASSERT_EQ(ddm_SetValueChecked(5930, dm(), pd(), -1, CMN_TYPE_WSTR, &v), 1);  // slot 1's current name
  const struct {
    const char16_t* name;
    int mode;
    BOOL custom;
  } rows[] = {{u"Custom Size 1", 2, 1}, {u"Custom Size 17 wide", 2, 1}, {u"Custom", 2, 0}, {u"Envelope C5", 2, 0},
              {u"Envelope C5", 1, 1}, {u"Custom Size 2", 1, 0}, {u"Custom Size 3", 1, 1}, {u"A4", 1, 0},
              {u"Custom Size 1", 3, 0}, {u"Custom Size 1", 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(ddm_IsCustomFormName(dm(), pd(), r.name, r.mode), r.custom) << test_U8(r.name) << " mode " << r.mode;
  }
  EXPECT_EQ(ddm_IsCustomFormName(dm(), nullptr, u"Custom Size 1", 1), 0);  // names unreadable
  EXPECT_EQ(ddm_IsCustomFormName(dm(), pd(), nullptr, 2), 0);
}

TEST_F(PaperTest, BySize) {
  addForm(u"Postcard", 100, 148);
  const struct {
    WORD code, width, length;
    DWORD flags;
    WORD outCode, outWidth, outLength;
    const char16_t* outName;
  } rows[] = {
      {256, 2100, 2970, kBySize, 9, 2100, 2970, u"A4"},                 // built-in A4
      {256, 2970, 2100, kBySize, 9, 2100, 2970, u"A4"},                 // landscape against portrait
      {256, 2105, 2975, PAPER_BY_SIZE_ALT, 9, 2100, 2970, u"A4"},       // within 1 mm
      {256, 2112, 2970, kBySize, 256, 2112, 2970, u"(none)"},           // 1.2 mm off
      {256, 1000, 1480, kBySize, kFirstUserForm, 1000, 1480, u"Postcard"},  // the user form, not Japanese Postcard
      {256, 1234, 2345, kBySize, 256, 1234, 2345, u"(none)"},           // no form
      {256, 2100, 2970, PAPER_BY_NUMBER, 9, 2100, 2970, u"A4"},         // a user size is resolved by size only
  };
  for (const auto& r : rows) {
    Resolved got = resolve(r.code, r.width, r.length, nullptr, r.flags);
    EXPECT_EQ(got.ok, 1) << r.width << "x" << r.length;
    EXPECT_EQ(got.code, r.outCode) << r.width << "x" << r.length;
    EXPECT_EQ(got.width, r.outWidth) << r.width << "x" << r.length;
    EXPECT_EQ(got.length, r.outLength) << r.width << "x" << r.length;
    EXPECT_EQ(got.name, r.outName) << r.width << "x" << r.length;
  }
  // Without any method nothing is tried.
  for (DWORD flags : {0u, 1u, 0x20u}) EXPECT_EQ(resolve(256, 2100, 2970, nullptr, flags).ok, 0) << flags;
  EXPECT_EQ(ddm_ResolvePaper(session_, dm(), pd(), printer_, nullptr, nullptr, kBySize), 0);
}

TEST_F(PaperTest, SizePreferences) {
  // Two driver-named forms of one size: the asked number, then the asked
  // name, then the first; a custom slot's name is never taken by name.
  const struct {
    const char16_t* forms[2];
    WORD code;
    const char16_t* name;
    DWORD flags;
    int outForm;  // index into forms
  } rows[] = {
      {{u"Custom Size 1", u"Postcard"}, kFirstUserForm + 1, nullptr, kBySize | PAPER_BY_NUMBER, 1},  // (a)
      {{u"Custom Size 1", u"Postcard"}, kFirstUserForm + 1, nullptr, kBySize, 0},  // number not asked for
      {{u"Custom Size 1", u"Postcard"}, 0, u"Postcard", kBySize | PAPER_BY_NAME, 1},  // (b)
      {{u"Custom Size 1", u"Postcard"}, 0, u"Postcard", kBySize, 0},                  // name not asked for
      {{u"Custom Size 1", u"Postcard"}, 0, nullptr, kBySize | PAPER_BY_NAME, 0},      // (c) the first
      {{u"Postcard", u"Custom Size 1"}, 0, u"Custom Size 1", kBySize | PAPER_BY_NAME, 0},  // never by a slot's name
      {{u"Postcard", u"Custom Size 1"}, kFirstUserForm + 1, nullptr, kBySize | PAPER_BY_NUMBER, 1},
  };
  for (const auto& r : rows) {
    for (const char16_t* f : r.forms) DeleteFormW(printer_, const_cast<LPWSTR>(f));
    for (const char16_t* f : r.forms) addForm(f, 123, 234);
    Resolved got = resolve(r.code, 1230, 2340, r.name, r.flags);
    SCOPED_TRACE(testing::Message() << r.code << " " << (r.name ? test_U8(r.name) : "-") << " flags " << r.flags);
    EXPECT_EQ(got.ok, 1);
    EXPECT_EQ(got.code, kFirstUserForm + r.outForm);
    EXPECT_EQ(got.name, r.forms[r.outForm]);
    EXPECT_EQ(got.width, 1230);
  }
}

TEST_F(PaperTest, ByNumberAndName) {
  addForm(u"My A5", 148, 210);  // the driver's A5 by size
  addForm(u"Odd", 50, 50);      // no driver paper of its size
  const struct {
    WORD code;
    const char16_t* name;
    DWORD flags;
    BOOL ok;
    WORD outCode, outWidth, outLength;
    const char16_t* outName;
  } rows[] = {
      {9, nullptr, PAPER_BY_NUMBER, 1, 9, 2100, 2970, u"A4"},
      {43, nullptr, PAPER_BY_NUMBER, 1, 43, 1000, 1480, u"Japanese Postcard"},  // built-in: as it is
      {0, u"Letter", PAPER_BY_NAME, 1, 1, 2159, 2794, u"Letter"},
      {kFirstUserForm, nullptr, PAPER_BY_NUMBER, 1, 11, 1480, 2100, u"A5"},
      {0, u"My A5", PAPER_BY_NAME, 1, 11, 1480, 2100, u"A5"},
      {kFirstUserForm + 1, nullptr, PAPER_BY_NUMBER, 1, 256, 500, 500, u"(none)"},
      {999, nullptr, PAPER_BY_NUMBER, 0, 0, 0, 0, u"(none)"},
      {0, u"letter", PAPER_BY_NAME, 0, 0, 0, 0, u"(none)"},  // names compare exactly
      {999, u"A4", PAPER_BY_NUMBER | PAPER_BY_NAME, 1, 9, 2100, 2970, u"A4"},  // number fails, name holds
  };
  for (const auto& r : rows) {
    Resolved got = resolve(r.code, 0, 0, r.name, r.flags);
    SCOPED_TRACE(testing::Message() << r.code << " " << (r.name ? test_U8(r.name) : "-"));
    EXPECT_EQ(got.ok, r.ok);
    EXPECT_EQ(got.code, r.outCode);
    EXPECT_EQ(got.width, r.outWidth);
    EXPECT_EQ(got.length, r.outLength);
    EXPECT_EQ(got.name, r.outName);
  }
}

TEST_F(PaperTest, FixPaperSelectionWritesTheFields) {
  const struct {
    WORD code, width, length;
    long flag1331;
    WORD outCode;
    const char16_t* outName;
    DWORD fieldsSet, fieldsClear;
  } rows[] = {
      {256, 2100, 2970, 0, 9, u"A4", 0x10002, 0xC},
      {256, 2100, 2970, 1, 9, u"A4", 0x1000E, 0},
      {256, 1234, 2345, 0, 256, nullptr, 0xE, 0x10000},
  };
  for (const auto& r : rows) {
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
    ASSERT_TRUE(setNumber(8, r.code));
    ASSERT_TRUE(setNumber(10, r.width));
    ASSERT_TRUE(setNumber(9, r.length));
    ASSERT_TRUE(setNumber(1331, r.flag1331));
    ASSERT_TRUE(setNumber(6, static_cast<long>(number(6) & ~0x1000Eu) | 0x10002));
    std::u16string before = text(19);
    std::vector<BYTE> target(DDM_FULL_DEVMODE_BYTES, 0);
    memcpy(target.data(), devmode_.data(), target.size());
    auto* t = reinterpret_cast<DriverDevmode*>(target.data());
    ASSERT_TRUE(setNumber(6, 0x1, t));  // the target's own fields are kept
    ASSERT_EQ(ddm_FixPaperSelection(session_, t, dm(), pd(), printer_, kBySize), 1);
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.length << " 1331=" << r.flag1331);
    EXPECT_EQ(number(8, t), r.outCode);
    EXPECT_EQ(number(10, t), r.outCode == 9 ? 2100 : r.width);
    EXPECT_EQ(number(9, t), r.outCode == 9 ? 2970 : r.length);
    EXPECT_EQ(text(19, t), r.outName ? std::u16string(r.outName) : before);
    DWORD fields = static_cast<DWORD>(number(6, t));
    EXPECT_EQ(fields & r.fieldsSet, r.fieldsSet) << std::hex << fields;
    EXPECT_EQ(fields & r.fieldsClear, 0u) << std::hex << fields;
    EXPECT_EQ(fields & 0x1, 0x1u);
    // The source is left alone when a target is given.
    EXPECT_EQ(number(8), r.code);
  }
}

TEST_F(PaperTest, FixPaperSelectionFailures) {
  // A failed resolution with a target changes nothing and succeeds.
  ASSERT_TRUE(setNumber(8, 999));
  std::vector<BYTE> target(devmode_);
  auto* t = reinterpret_cast<DriverDevmode*>(target.data());
  EXPECT_EQ(ddm_FixPaperSelection(session_, t, dm(), pd(), printer_, PAPER_BY_NUMBER), 1);
  EXPECT_EQ(target, devmode_);
  // Without a target the printer's default devmode decides; this printer has
  // none to give.
  EXPECT_EQ(ddm_FixPaperSelection(session_, nullptr, dm(), pd(), printer_, PAPER_BY_NUMBER), 0);
  EXPECT_EQ(ddm_FixPaperSelection(session_, t, nullptr, pd(), printer_, PAPER_BY_NUMBER), 0);
}

TEST_F(PaperTest, SyncFormNameBranches) {
  addForm(u"Postcard", 100, 148);
  addForm(u"Custom Size 3", 200, 300);
  // A custom slot's code: the slot's default name, then by name.
  ASSERT_TRUE(setNumber(8, 264));
  EXPECT_EQ(ddm_SyncFormName(session_, printer_, dm(), pd()), 1);
  EXPECT_EQ(number(8), 256);  // the form is no driver paper and no driver paper has its size
  EXPECT_EQ(number(10), 2000);
  EXPECT_EQ(number(9), 3000);
  EXPECT_EQ(text(19), u"Custom Size 3");
  EXPECT_EQ(number(6) & 0x1000E, 0xE);  // DM_FORMNAME cleared, the sizes added
  // A built-in form's number: by number.
  ASSERT_TRUE(setNumber(8, 9));
  EXPECT_EQ(ddm_SyncFormName(session_, printer_, dm(), pd()), 1);
  EXPECT_EQ(number(8), 9);
  EXPECT_EQ(text(19), u"A4");
  EXPECT_EQ(number(10), 2100);
  // A driver paper without a built-in form: its name, then by name.
  ASSERT_TRUE(setNumber(8, 275));
  EXPECT_EQ(ddm_SyncFormName(session_, printer_, dm(), pd()), 1);
  EXPECT_EQ(text(19), u"Postcard");
  EXPECT_EQ(number(8), kFirstUserForm);
  EXPECT_EQ(number(10), 1000);
  // A code that is neither a form nor a driver paper.
  ASSERT_TRUE(setNumber(8, 400));
  EXPECT_EQ(ddm_SyncFormName(session_, printer_, dm(), pd()), 0);
}
