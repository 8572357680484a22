// The driver configuration file: its section, keys, value words and value
// map, the order of its entries and the lookups over them.
#include <filesystem>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/values.h"
#include "sdb-fixture.h"

namespace fs = std::filesystem;

namespace {

class CfgTest : public SettingsDbTest {
 protected:
  void TearDown() override {
    cfg_FreeSpecialSettings(rules_);
    SettingsDbTest::TearDown();
  }
  // Writes the body as TEST.cfg and reads the section for the model from it. The rules of the
  // previous call are freed first, so a pointer into rules_ must not be kept across two reads.
  DependencyRules* read(const std::string& body, const char16_t* model) {
    test_WriteHostFile(driverHost("TEST.cfg"), body);
    cfg_FreeSpecialSettings(rules_);
    rules_ = cfg_ReadSpecialSettings(model, u"c:\\driver\\TEST.cfg");
    return rules_;
  }
  DependencyRules* rules_ = nullptr;
};

}  // namespace

TEST_F(CfgTest, SectionOfTheModelOrDefault) {
  WCHAR section[32];
  ASSERT_TRUE(cfg_SectionName(u"XY 12/A-3", section, 32));
  EXPECT_EQ(std::u16string(section), u"XY_12_A_3");
  // The section name has nine characters, so a buffer of nine has no room for the terminator and
  // the call fails.
  EXPECT_FALSE(cfg_SectionName(u"XY 12/A-3", section, 9));
  // The section of the model wins as a whole: the default section's duplex entry is not added, and
  // one entry remains.
  ASSERT_NE(read("[XY_12_A_3]\nduplex.enforced=1\n[default]\nduplex.default=2\n", u"XY 12/A-3"), nullptr);
  ASSERT_EQ(rules_->featureCount, 1);
  EXPECT_EQ(rules_->features[0].id, 16);
  EXPECT_EQ(rules_->features[0].value, 1);
  EXPECT_EQ(rules_->features[0].flags, DEP_FLAG_ENFORCED);
  // A section headed with the raw model name is not matched, because the lookup uses the name with
  // underscores. The default section answers instead, with value 2.
  ASSERT_NE(read("[XY 12/A-3]\nduplex.enforced=1\n[default]\nduplex.default=2\n", u"XY 12/A-3"), nullptr);
  ASSERT_EQ(rules_->featureCount, 1);
  EXPECT_EQ(rules_->features[0].value, 2);
  EXPECT_EQ(rules_->features[0].flags, DEP_FLAG_DEFAULT);
  // With neither section present the result is an empty rule set. Null is the answer for a file
  // that is missing, as the last check shows.
  ASSERT_NE(read("[other]\nduplex.enforced=1\n", u"XY 12/A-3"), nullptr);
  EXPECT_EQ(rules_->featureCount, 0);
  EXPECT_EQ(cfg_ReadSpecialSettings(u"XY", u"c:\\driver\\NONE.cfg"), nullptr);
}

TEST_F(CfgTest, ValueWordsAndDigits) {
  const struct {
    const char16_t* text;
    LONG value;
  } cases[] = {
      {u"on", 1},           {u"OFF", 0},          {u"True", 1},        {u"false", 0},     {u"Auto_Color", 0},
      {u"gray", 1},         {u"COLOR", 2},        {u"hide", 0},        {u"DimOut", 1},    {u"show", 2},
      {u"normal_print", 0}, {u"Secure_Print", 1}, {u"sample_print", 2}, {u"box_print", 3}, {u"delay_print", 4},
      {u"12abc", 12},       {u"abc", 0},          {u"", 0},            {u" 5", 0},        {u"007", 7},
  };
  // Words match in either case. Other texts give their leading digits: 12abc gives 12 and 007
  // gives 7, while a blank before the digit in " 5" already ends the number and gives 0.
  for (const auto& c : cases) EXPECT_EQ(cfg_ValueOfText(c.text), c.value);
  EXPECT_EQ(cfg_ValueOfText(nullptr), 0);
}

// The numbers of the file are not the stored values. Duplex 0, 1, 2 become 1, 2, 3, staple swaps 9
// and 10, and 292 turns 0 into 2 and 2 into 0. A number or DDMID without a mapping is reported as
// FALSE.
TEST_F(CfgTest, ValueMap) {
  const struct {
    DDMID id;
    LONG in;
    BOOL mapped;
    LONG out;
  } cases[] = {{16, 0, TRUE, 1}, {16, 1, TRUE, 2}, {16, 2, TRUE, 3}, {16, 3, FALSE, 0}, {320, 9, TRUE, 10},
               {320, 10, TRUE, 9}, {320, 11, FALSE, 0}, {292, 0, TRUE, 2}, {292, 2, TRUE, 0}, {270, 2, TRUE, 2},
               {341, 6, FALSE, 0}, {5165, 1, TRUE, 1}, {8, 1, FALSE, 0}};
  for (const auto& c : cases) {
    LONG out = -7;
    EXPECT_EQ(cfg_MapValue(c.id, c.in, &out), c.mapped) << c.id << ":" << c.in;
    // For an unmapped number the content of out is not checked, so callers should go by the result
    // alone.
    if (c.mapped) {
      EXPECT_EQ(out, c.out) << c.id << ":" << c.in;
    }
  }
}

TEST_F(CfgTest, SampleFileInReverseOrder) {
  // The sample's own file, with every feature key in its three forms.
  std::string body = test_ReadHostFile(driverHost("ORIMC5.cfg"));
  ASSERT_FALSE(body.empty());
  ASSERT_NE(read(body, u"Orim C5/500-PS Color"), nullptr);
  ASSERT_EQ(rules_->featureCount, 12);
  // Read in table order Special1 ... popup_user; stored the other way round.
  EXPECT_EQ(rules_->features[0].id, 5165);
  EXPECT_EQ(rules_->features[0].flags, DEP_FLAG_ENFORCED);  // "unknown" adds no display flag
  EXPECT_EQ(rules_->features[11].id, 5153);
  EXPECT_EQ(rules_->features[11].flags, DEP_FLAG_ENFORCED | DEP_FLAG_SHOW);
  // The flags are written as bits here: 2 | 16 is enforced with show, and 2 | 8 is enforced with
  // dimout.
  const struct {
    DDMID id;
    LONG value;
    WORD flags;
  } expect[] = {
      {5153, 1, 2 | 16}, {270, 1, 2 | 8}, {334, 0, 1 | 4}, {16, 1, 2 | 8}, {332, 2, 1 | 16}, {320, 9, 1 | 16},
      {341, 11, 2 | 4},  {1335, 1, 1},    {292, 0, 2},     {5163, 1, 1},  {5164, 0, 1},      {5165, 0, 2},
  };
  for (size_t i = 0; i < 12; ++i) {
    // The table above is in read order and the stored list runs backwards, so row 0 is compared
    // with features[11] and row 11 with features[0].
    const DependencyFeature& f = rules_->features[11 - i];
    EXPECT_EQ(f.id, expect[i].id) << i;
    EXPECT_EQ(f.value, expect[i].value) << i;
    EXPECT_EQ(f.flags, expect[i].flags) << i;
  }
  ASSERT_EQ(rules_->plainCount, 4);
  EXPECT_EQ(rules_->plains[0].key, 999);
  // A plain key that is switched off still takes an entry: key 2 is stored with value 0.
  EXPECT_EQ(rules_->plains[1].key, 2);
  EXPECT_EQ(rules_->plains[1].value, 0);
  EXPECT_EQ(rules_->plains[3].key, 0);
  EXPECT_EQ(rules_->plains[3].value, 1);
}

TEST_F(CfgTest, LookupsSearchPlainItemsFirst) {
  ASSERT_NE(read("[M]\nColorMode.default=color\nMONOCOLOR_PRINT=on\nstaple.default=9\npunch.enforced=11\n"
                 "duplex.display=dimout\nJobType.enforced=box_print\nSECURE_PRINT=off\n",
                 u"M"),
            nullptr);
  WORD flags = 0;
  ASSERT_TRUE(dep_FindRuleEntry(270, rules_, &flags));
  EXPECT_EQ(flags, DEP_FLAG_ENFORCED | DEP_FLAG_DIMOUT);  // from MONOCOLOR_PRINT, not ColorMode
  DdmValue value{};
  // The last argument is the wanted value type and decides which member is filled: 5 gives u32, 8
  // gives u8 and 3 gives u16. The 1 comes from MONOCOLOR_PRINT; ColorMode's own word, color,
  // stands for 2.
  ASSERT_TRUE(dep_ApplyDefaultRule(270, rules_, &value, 5));
  EXPECT_EQ(value.u32, 1u);
  ASSERT_TRUE(dep_ApplyDefaultRule(4129, rules_, &value, 8));
  EXPECT_EQ(value.u8, 0);
  ASSERT_TRUE(dep_ApplyDefaultRule(320, rules_, &value, 3));
  EXPECT_EQ(value.u16, 10);  // 9 maps to 10
  EXPECT_FALSE(dep_ApplyDefaultRule(341, rules_, &value, 3));  // 11 is not in the map
  EXPECT_FALSE(dep_ApplyDefaultRule(320, rules_, &value, 6));  // texts are never given
  // A display key alone greys the control and gives no value.
  ASSERT_TRUE(dep_FindRuleEntry(16, rules_, &flags));
  EXPECT_EQ(flags, DEP_FLAG_DIMOUT);
  EXPECT_FALSE(dep_ApplyDefaultRule(16, rules_, &value, 3));
  // SECURE_PRINT is off: JobType's own entry answers.
  ASSERT_TRUE(dep_FindRuleEntry(334, rules_, &flags));
  EXPECT_EQ(flags, DEP_FLAG_ENFORCED);
  ASSERT_TRUE(dep_ApplyDefaultRule(334, rules_, &value, 3));
  // box_print is the word for 3, and 3 is stored for this DDMID without change.
  EXPECT_EQ(value.u16, 3);
  EXPECT_FALSE(dep_FindRuleEntry(8, rules_, &flags));
  // flags still held the enforced bit from the lookup of 334, so the 0 shows that a failed lookup
  // clears it.
  EXPECT_EQ(flags, 0);
  EXPECT_FALSE(dep_FindRuleEntry(8, nullptr, &flags));
  EXPECT_FALSE(dep_ApplyRules(nullptr, nullptr, nullptr, 0));
  EXPECT_TRUE(cfg_FreeSpecialSettings(nullptr));
}

TEST_F(CfgTest, EveryReadRereadsTheTraceSwitch) {
  fs::copy_file(driverHost("prnkit-off.cfg"), driverHost("prnkit.cfg"));
  ASSERT_NE(read("[M]\n", u"M"), nullptr);
  EXPECT_EQ(trc_GetMask(), 0u);
  // prnkit.cfg is already there from the first copy, and without overwrite_existing the copy would
  // fail and the old switch would stay.
  fs::copy_file(driverHost("prnkit-on.cfg"), driverHost("prnkit.cfg"), fs::copy_options::overwrite_existing);
  ASSERT_NE(read("[M]\n", u"M"), nullptr);
  EXPECT_EQ(trc_GetMask(), 3u);
  // Also when the configuration file itself is missing.
  fs::copy_file(driverHost("prnkit-off.cfg"), driverHost("prnkit.cfg"), fs::copy_options::overwrite_existing);
  EXPECT_EQ(cfg_ReadSpecialSettings(u"M", u"c:\\driver\\NONE.cfg"), nullptr);
  EXPECT_EQ(trc_GetMask(), 0u);
}

namespace {

// Applying rules writes through the real field map, loaded from c:\driver\.
class CfgApplyTest : public CfgTest {
 protected:
  // Puts the test module and the field map library into the driver folder and loads the module
  // from there. The module state left by the base fixture is dropped before mod_InitPaths takes
  // its paths from the newly loaded module.
  void SetUp() override {
    CfgTest::SetUp();
    for (const char* file : {"cmn_testmod.dll", "fieldmap64.dll"}) {
      std::error_code ec;
      // A failed copy is not reported here. If the module cannot be loaded, module_ stays null and
      // the test stops at its first check.
      fs::copy_file(test_ProgramFolder() + "/" + file, driverHost(file), fs::copy_options::overwrite_existing, ec);
    }
    module_ = LoadLibraryW(u"c:\\driver\\cmn_testmod.dll");
    mod_Shutdown();
    mod_ResetForTests();
    mod_InitPaths(module_, nullptr);
    devmode_.assign(1568 + 3888, 0);
    printer_.assign(5312, 0);
  }
  // The field map was loaded through module_, so it is reset before that module is freed, and the
  // base fixture is torn down last.
  void TearDown() override {
    fmap_ResetForTests();
    if (module_) FreeLibrary(module_);
    CfgTest::TearDown();
  }
  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode_.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printer_.data()); }
  LONG get(DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE value[8] = {};
    if (fmap_GetValue(id, dm(), pd(), &type, &size, value) != 0) return -999;
    return val_GetInt(type, value);
  }
  // Reads the setting first to learn its type and size, then converts the number to that type and
  // writes it back with both. A failed ASSERT leaves this helper but not the calling test.
  void set(DDMID id, LONG v) {
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE value[8] = {};
    ASSERT_EQ(fmap_GetValue(id, dm(), pd(), &type, &size, value), 0);
    DdmValue holder{};
    ASSERT_TRUE(val_Copy(type, &holder, &v));
    ASSERT_EQ(fmap_SetValue(id, dm(), pd(), type, size, &holder), 0);
  }
  HMODULE module_ = nullptr;
  std::vector<BYTE> devmode_, printer_;
};

}  // namespace

TEST_F(CfgApplyTest, ModesZeroAndOne) {
  ASSERT_NE(module_, nullptr);
  ASSERT_TRUE(fmap_Load(module_));
  ASSERT_NE(read("[M]\nduplex.enforced=1\nstaple.default=9\npunch.default=11\nColorMode.display=dimout\n"
                 "MONOCOLOR_PRINT=on\n",
                 u"M"),
            nullptr);
  const struct {
    int mode;
    LONG duplex, staple, punch, color;
  } cases[] = {{1, 2, 0, 0, 1}, {0, 2, 10, 0, 1}};
  // The settings are put back before each mode, so the second pass sees nothing of the first.
  // Color starts at 2, which makes the enforced 1 a visible change, and the display key of
  // ColorMode adds no value of its own.
  for (const auto& c : cases) {
    set(16, 0);
    set(320, 0);
    set(341, 0);
    set(270, 2);
    ASSERT_TRUE(dep_ApplyRules(rules_, dm(), pd(), c.mode));
    EXPECT_EQ(get(16), c.duplex) << c.mode;    // 1 maps to 2
    EXPECT_EQ(get(320), c.staple) << c.mode;   // a default: mode 0 only; 9 maps to 10
    EXPECT_EQ(get(341), c.punch) << c.mode;    // 11 is not in the map
    EXPECT_EQ(get(270), c.color) << c.mode;    // MONOCOLOR_PRINT enforces gray
  }
}
