// The defaults engine over the sample model and two small broken models:
// every item's written default read back through the field map, the stamps,
// the default dmFields of the four system classes, checked writes and resets.
#include <cstring>

#include "common/cfg.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/stp.h"
#include "common/text.h"
#include "common/units.h"
#include "settings-fixture.h"

namespace {

constexpr char16_t kSampleModel[] = u"Orim C5/500-PS Color";

class DefaultsTest : public SettingsTest {
 protected:
  // The settings database's default of a number setting (0 without one).
  long databaseNumber(DDMID id) {
    DdmValue value{};
    WORD type = 0;
    SHORT status = 0;
    return ddm_GetItemValue(session_, id, &value, &type, &status) ? val_GetInt(type, &value) : 0;
  }
};

// What a defaults run should have written for an item whose default the
// item ops give, worked out from the item table; false for the others.
struct Expected {
  bool isText = false;
  long number = 0;
  std::u16string text;
};

std::u16string local_SlotName(int slot) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  cmn_MakeUserPaperName(slot, name);
  std::u16string s(name);
  return s.substr(0, 14);  // the slot names' 30-byte buffer
}

bool local_OwnExpected(DDMID id, const std::u16string& printerName, bool letter, long color, Expected* e) {
  LOGFONTW font{};
  stp_LoadDefaultStampFont(&font);
  auto num = [&](long v) {
    e->number = v;
    return true;
  };
  auto txt = [&](std::u16string t) {
    e->isText = true;
    e->text = std::move(t);
    return true;
  };
  switch (id) {
    case 1: return txt(printerName.substr(0, 31));
    case 2: return num(0x401);
    case 3: case 257: case 1793: case 8204: return num(20789);
    case 4: return num(220);
    case 5: return num(1348);
    case 6: return num(0x781FF13);  // class 0x202, extended fields on
    case 9: return num(letter ? 2794 : 2970);
    case 10: return num(letter ? 2159 : 2100);
    case 12: return num(1);
    case 15: return num(color);
    case 19: return txt(letter ? u"Letter" : u"A4");
    case 22: return num(1);
    case 258: case 8203: return num(8546);
    case 259: return txt(kSampleModel);
    case 298: case 305: return txt(u"");
    case 358: return txt(font.lfFaceName);
    case 8202: return num(5312);
    default: break;
  }
  if (id >= 5889 && id <= 5908) return num(2100);  // paper code 9
  if (id >= 5909 && id <= 5928) return num(2970);
  if (id >= 5929 && id <= 5948) return txt(local_SlotName(id - 5929));
  return false;
}

}  // namespace

TEST_F(DefaultsTest, EveryItemOfTheSampleReadsBackItsDefault) {
  ASSERT_TRUE(open(u"Orim Office Printer With A Long Name 1234", "ORIMC5.DDD"));
  ASSERT_TRUE(useRules(kSampleModel, "ORIMC5.cfg"));
  const std::u16string printerName = u"Orim Office Printer With A Long Name 1234";
  ASSERT_EQ(printerName.size(), 41u);
  // dmColor follows the database's default of 345.
  DdmValue v345{};
  WORD t345 = 0;
  SHORT status = 0;
  ASSERT_TRUE(ddm_GetItemValue(session_, 345, &v345, &t345, &status));
  long color = val_GetInt(t345, &v345) == 1 ? 1 : 2;

  EXPECT_EQ(ddm_BuildDefaults(session_, dm(), pd(), printerName.c_str()), 1);
  int checked = 0;
  for (int i = 0; i < ITEM_GROUP_COUNT; ++i) {
    for (int j = 0;; ++j) {
      DDMID id = ddm_GetGroupItemId(i, j);
      if (id == 0) break;
      SCOPED_TRACE(testing::Message() << "DDMID " << id);
      WORD type = 0;
      DdmValue got{};
      ASSERT_TRUE(read(id, &type, &got));
      Expected e;
      const ItemDescriptor* d = ddm_FindItemDescriptor(id);
      ASSERT_NE(d, nullptr);
      if (id == 357) {
        // The font's size, weight and slant are settings of their own
        // (359 to 361), whose database defaults are written after it.
        LOGFONTW font{};
        stp_LoadDefaultStampFont(&font);
        font.lfHeight = static_cast<LONG>(databaseNumber(359));
        font.lfWeight = static_cast<LONG>(databaseNumber(360));
        font.lfItalic = static_cast<BYTE>(databaseNumber(361));
        ASSERT_EQ(type, CMN_TYPE_LOGFONT);
        EXPECT_EQ(memcmp(got.font, &font, sizeof font), 0);
      } else if (local_OwnExpected(id, printerName, true, color, &e)) {
        if (e.isText) {
          ASSERT_EQ(type, CMN_TYPE_WSTR);
          EXPECT_EQ(std::u16string(got.text), e.text);
        } else {
          EXPECT_EQ(val_GetInt(type, &got), e.number);
        }
      } else {
        // The database's default, then the configuration file's rule.
        DdmValue db{};
        WORD dbType = 0;
        SHORT s = 0;
        if (!ddm_GetItemValue(session_, id, &db, &dbType, &s)) {
          // No default: nothing was written (the field map may still derive
          // the field from others).
          EXPECT_EQ(s, DDM_STATUS_NOT_FOUND);
          continue;
        } else if (dbType == CMN_TYPE_WSTR) {
          EXPECT_EQ(std::u16string(got.text), std::u16string(db.text));
          ddm_FreeItemValue(&db, dbType);
        } else {
          dep_ApplyDefaultRule(id, session_->rules, &db, dbType);
          EXPECT_EQ(val_GetInt(type, &got), val_GetInt(dbType, &db));
        }
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  // The stamps, and a rule of the configuration file (staple 9 is stored as 10).
  EXPECT_EQ(number(4), 220);
  EXPECT_EQ(number(5), 1348);
  EXPECT_EQ(number(2), 0x401);
  EXPECT_EQ(number(257), 20789);
  EXPECT_EQ(number(258), 8546);
  EXPECT_EQ(number(8202), 5312);
  EXPECT_EQ(number(320), 10);
}

TEST_F(DefaultsTest, PaperDefaultsFollowTheCountry) {
  const struct {
    DWORD country, measure;
    long length, width;
    const char16_t* form;
  } cases[] = {{1, 1, 2794, 2159, u"Letter"}, {49, 0, 2970, 2100, u"A4"}};
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
  for (const auto& c : cases) {
    plat_SetLocale(c.country, c.measure, 0x409);
    cmn_ResetLocaleDefaults();
    ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
    EXPECT_EQ(number(9), c.length) << c.country;
    EXPECT_EQ(number(10), c.width) << c.country;
    EXPECT_EQ(text(19), c.form) << c.country;
    // The custom slots start at the size of paper code 9 whatever the country.
    EXPECT_EQ(number(5889), 2100);
    EXPECT_EQ(number(5928), 2970);
  }
}

TEST_F(DefaultsTest, DevmodeWithoutPrinterDataLeavesThePrinterDataGroups) {
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
  std::vector<BYTE> stale(DDM_FULL_DEVMODE_BYTES, 0xA5);
  memcpy(dm(), stale.data(), stale.size());
  ASSERT_EQ(ddm_BuildDefaults(session_, dm(), nullptr, u"Orim"), 1);
  EXPECT_EQ(number(3), 20789);
  EXPECT_EQ(number(1793), 20789);  // the NonDevBlock group
  EXPECT_EQ(text(1), u"Orim");
  // Only the printer data was not given: its buffer is still all zero and a
  // printer-data setting reads back as nothing was written.
  EXPECT_EQ(number(8202), 0);
  // And a printer-data buffer alone leaves a devmode alone.
  std::vector<BYTE> before(devmode_);
  ASSERT_EQ(ddm_BuildDefaults(session_, nullptr, pd(), u"Orim"), 1);
  EXPECT_EQ(before, devmode_);
  EXPECT_EQ(number(8202), 5312);
  EXPECT_EQ(number(8204), 20789);
}

TEST_F(DefaultsTest, ABrokenDefaultIsSkippedAndTheRestIsFilled) {
  ASSERT_TRUE(open(u"Plain", "NOCOLOR.DDD"));
  memset(dm(), 0x5A, DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Plain"), 1);
  EXPECT_EQ(number(15), 0);  // no 345: no dmColor default
  EXPECT_EQ(number(9), 0);   // no papers
  EXPECT_EQ(text(19), u"");
  EXPECT_EQ(number(16), 2);  // the database's default (option 2)
  EXPECT_EQ(number(12), 1);
  EXPECT_EQ(text(259), u"Test No Colour");
  EXPECT_EQ(number(8202), 5312);
  EXPECT_EQ(text(5929), local_SlotName(0));
}

TEST_F(DefaultsTest, ADefaultThatCannotBeWrittenFailsTheRun) {
  ASSERT_TRUE(open(u"Plain", "BADWRITE.DDD"));
  EXPECT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Plain"), 0);
  // Every other item was still written.
  EXPECT_EQ(number(7), 0);
  EXPECT_EQ(number(4), 220);
  EXPECT_EQ(number(8202), 5312);
  EXPECT_EQ(text(259), u"Test Bad Write");
}

TEST_F(DefaultsTest, DefaultFieldsOfTheFourClasses) {
  constexpr DWORD kBase = 0xFF13;        // the rows every class has
  constexpr DWORD kForm = 0x10000;       // DM_FORMNAME
  constexpr DWORD kExtended = 0x7800000;  // ICM method and intent, media, dither
  const struct {
    WORD osClass;
    WORD oldAnswer;
    int extendedByte;
    DWORD mask;
  } cases[] = {
      {0x101, 0, 1, kBase},          {0x101, 0, 0, kBase},
      {0x102, 1, 1, kBase | kExtended}, {0x102, 1, 0, kBase},
      {0x201, 0, 1, kBase | kForm},  {0x201, 0, 0, kBase | kForm},
      {0x202, 1, 1, kBase | kForm | kExtended}, {0x202, 1, 0, kBase | kForm},
      {0x202, 1, 0xFFFF, kBase | kForm}, {0x202, 1, -1, kBase | kForm},
  };
  for (const auto& c : cases) {
    for (int mode : {1, 2}) {
      DWORD mask = 0xDEAD;
      EXPECT_EQ(ddm_DefaultFieldsFor(c.osClass, c.oldAnswer, c.extendedByte, mode, &mask), 1);
      EXPECT_EQ(mask, c.mask) << std::hex << c.osClass << " byte " << c.extendedByte << " mode " << mode;
    }
  }
  DWORD mask = 0xDEAD;
  EXPECT_EQ(ddm_DefaultFieldsFor(0x200, 0, 1, 1, &mask), 0);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(ddm_DefaultFieldsFor(0x100, 0, 1, 1, &mask), 0);
}

TEST_F(DefaultsTest, DefaultFieldsOfTheRunningSystem) {
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));  // table 7 byte 1
  const struct {
    DWORD major, minor;
    BOOL ok;
    DWORD mask;
  } cases[] = {{10, 0, 1, 0x781FF13}, {5, 1, 1, 0x781FF13}, {4, 0, 1, 0x1FF13}, {3, 51, 0, 0}};
  for (const auto& c : cases) {
    plat_SetOsVersion(c.major, c.minor, 1000);
    DWORD mask = 0xDEAD;
    EXPECT_EQ(ddm_GetDefaultFields(session_, &mask, 1), c.ok) << c.major;
    EXPECT_EQ(mask, c.mask) << c.major;
  }
  plat_SetOsVersion(4, 0, 1381);
  ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
  EXPECT_EQ(number(6), 0x1FF13);
}

TEST_F(DefaultsTest, DefaultFieldsWithoutExtendedByte) {
  ASSERT_TRUE(open(u"Plain", "BADWRITE.DDD"));  // table 7 byte 0
  DWORD mask = 0;
  EXPECT_EQ(ddm_GetDefaultFields(session_, &mask, 1), 1);
  EXPECT_EQ(mask, 0x1FF13u);
}

TEST_F(DefaultsTest, CheckedWritesAndResets) {
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
  ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
  // A text with size -1 is written with its terminator.
  DdmValue v{};
  v.text = u"Job 7";
  EXPECT_EQ(ddm_SetValueChecked(297, dm(), pd(), -1, CMN_TYPE_WSTR, &v), 1);
  EXPECT_EQ(text(297), u"Job 7");
  EXPECT_EQ(ddm_SetValueChecked(297, dm(), pd(), -1, CMN_TYPE_WSTR, nullptr), 0);
  DdmValue bad{};
  bad.u16 = 3;
  EXPECT_EQ(ddm_SetValueChecked(7, dm(), pd(), -1, CMN_TYPE_DWORD, &bad), 0);  // a SHORT field
  // A reset writes the default back; a setting without one is left alone.
  ASSERT_TRUE(setNumber(12, 9));
  EXPECT_EQ(ddm_ResetToDefault(session_, dm(), 12, pd()), 1);
  EXPECT_EQ(number(12), 1);
  ASSERT_TRUE(setNumber(4098, 77));
  std::vector<BYTE> before(printerData_);
  EXPECT_EQ(ddm_ResetToDefault(session_, dm(), 4098, pd()), 1);
  EXPECT_EQ(before, printerData_);
  EXPECT_EQ(ddm_ResetToDefault(session_, dm(), 8213, pd()), 1);  // no such item
  EXPECT_EQ(ddm_QueryColorKind(session_), 1);
  EXPECT_EQ(ddm_QueryColorKind(nullptr), 0xFFFF);
}

TEST_F(DefaultsTest, WithoutSessionTheOwnDefaultsStillFill) {
  // The static and computed defaults need no database; the database's items
  // are skipped.
  EXPECT_EQ(ddm_BuildDefaults(nullptr, dm(), pd(), u"Alone"), 1);
  EXPECT_EQ(text(1), u"Alone");
  EXPECT_EQ(number(4), 220);
  EXPECT_EQ(number(12), 1);
  EXPECT_EQ(number(8202), 5312);
  EXPECT_EQ(number(6), 0x1FF13);  // no extended-fields byte without a database
  EXPECT_EQ(number(8), 0);
  EXPECT_EQ(ddm_BuildDefaults(nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ddm_QueryColorKind(nullptr), 0xFFFF);
}
