// The devmode migration and conversion over the sample model: copies,
// defaults, the upgrade with its fix-ups, the step-up of the family-A and
// family-B old-layout fixtures, and the result codes of the conversion core.
#include <cstring>
#include <memory>

#include "common/convert.h"
#include "common/devmode-old.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/text.h"
#include "merge-fixture.h"

namespace {

// The source and defaults are full-size buffers, while out_ has just the 1568 bytes a conversion
// delivers. Tests therefore enlarge a copy of out_ to the full size before they read settings from
// it.
class Migrate : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    ASSERT_TRUE(open("ORIMC5.DDD"));
    source_ = defaultDevmode();
    defaults_ = defaultDevmode();
    out_.assign(CMN_DEVMODE_SIZE, std::byte{0});
  }

  // size is a local copy, so the size the core writes back is lost here; a test that checks it
  // calls the core itself. A larger size than the default would need a larger out_.
  int convert(Bytes& in, DWORD size = CMN_DEVMODE_SIZE) {
    return dm_ConvertDevModeCore(kPrinterName, session_, test_Dm(in), test_Dm(out_), &size, DM_CONVERT_MIGRATE);
  }
  // The 1568 bytes of the defaults for the printer.
  Bytes defaults1568() { return Bytes(defaults_.begin(), defaults_.begin() + CMN_DEVMODE_SIZE); }

  // An old-layout fixture made this model's: devmode version (dmSpecVersion), model name and an
  // older driver version.
  Bytes oldFixture(const std::string& name) {
    Bytes old = test_ReadDevmodeFixture(name);
    // An unreadable fixture file comes back empty and is reported here.
    EXPECT_GT(old.size(), 1568u);
    test_PutU16(old, 64, 0x401);
    // 0x2000 is 8192, below the current driver version 8546, so the devmode counts as older.
    test_PutU16(old, 222, 0x2000);
    // Fills all 32 characters of the name field, offsets 224 to 287. The model name has 20
    // characters, so positions 20 to 31 become 0 and nothing of the fixture's own name is left
    // behind it.
    for (size_t i = 0; i < 32; ++i) {
      const WCHAR c = i < sizeof kSampleModel / 2 - 1 ? kSampleModel[i] : 0;
      test_PutU16(old, 224 + 2 * i, c);
    }
    return old;
  }

  Bytes source_, defaults_, out_;
};

TEST_F(Migrate, SameVersionsAreCopied) {
  // 9 copies differ from the default of 1, so a result built from the defaults could not pass as a
  // copy.
  ASSERT_TRUE(setNumber(12, 9, source_));
  EXPECT_EQ(convert(source_), DM_CONVERT_COPIED);
  EXPECT_EQ(0, std::memcmp(out_.data(), source_.data(), CMN_DEVMODE_SIZE));
  // The migration step below the conversion core has result codes of its own, so it is checked
  // separately on the same input.
  EXPECT_EQ(dm_MigrateDevmode(test_Dm(source_), test_Dm(out_), kPrinterName, session_), DM_MIGRATE_COPIED);
}

TEST_F(Migrate, OtherModelsAndNewerDriversGiveDefaults) {
  struct Case {
    const char* what;
    DDMID id;
    long number;
    const char16_t* text;
  };
  // The numbers sit next to the accepted ones: driver 8547 against 8546, layout 20788 against
  // 20789, private size 1347 against 1348. One step off is enough to lose the input's settings.
  const Case cases[] = {
      {"model", 259, 0, u"Another Printer"},
      {"newer driver", 258, 8547, nullptr},
      {"other layout, same driver", 257, 20788, nullptr},
      {"dmSpecVersion", 2, 0x400, nullptr},
      {"dmSize", 4, 212, nullptr},
      {"no private part", 5, 68, nullptr},
      {"private part cut short, same driver", 5, 100, nullptr},
      {"private part one byte short, same driver", 5, 1347, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh devmode for each case keeps one case's wrong field from deciding the next.
    Bytes in = defaultDevmode();
    ASSERT_TRUE(setNumber(12, 9, in));
    if (c.text) {
      ASSERT_TRUE(setText(c.id, c.text, in));
    } else {
      ASSERT_TRUE(setNumber(c.id, c.number, in));
    }
    EXPECT_EQ(convert(in), DM_CONVERT_DEFAULTS);
    EXPECT_EQ(out_, defaults1568());
  }
}

TEST_F(Migrate, NoPrivatePartWithAnOlderDriverGivesDefaults) {
  ASSERT_TRUE(setNumber(258, 0x2000, source_));
  ASSERT_TRUE(setNumber(257, 0x4005, source_));
  // 220 public bytes and 68 private ones end at 288, just behind the model name. The older
  // versions set above would otherwise lead to an upgrade, but there are no settings to bring
  // over.
  ASSERT_TRUE(setNumber(5, 68, source_));
  EXPECT_EQ(convert(source_), DM_CONVERT_DEFAULTS);
  EXPECT_EQ(out_, defaults1568());
}

TEST_F(Migrate, OlderDriverIsUpgradedWithItsFixUps) {
  Bytes printerData = defaultPrinterData();
  {
    // The empty devmode is passed on as null, so these writes can go only to the printer data.
    Bytes none;
    ASSERT_TRUE(setNumber(0x1613, 1, none, &printerData));
    ASSERT_TRUE(setNumber(0x1611, 1, none, &printerData));
  }
  // The conversion is given no printer data by its caller, so the changed buffer has to be stored
  // on the printer before convert runs.
  ASSERT_TRUE(spl_SetChunkedData(printer_, printerData.data(), DDM_PRINTERDATA_BYTES, SPL_KIND_PRINTERDATA));
  ASSERT_TRUE(setNumber(258, 8000, source_));
  // 0x5004 is the last layout that gets the fix-up of 454 and 455; the end of this test repeats
  // the conversion with 0x5005.
  ASSERT_TRUE(setNumber(257, 0x5004, source_));
  ASSERT_TRUE(setNumber(12, 9, source_));
  // Of the four flags 1308, 1311, 1306 and 1309, only 1308 and 1309 are on. That gives 1 in item
  // 454 and 2 in item 455, and with all four on both become 1 + 2 = 3.
  ASSERT_TRUE(setNumber(1308, 1, source_));
  ASSERT_TRUE(setNumber(1311, 0, source_));
  ASSERT_TRUE(setNumber(1306, 0, source_));
  ASSERT_TRUE(setNumber(1309, 1, source_));
  // These three start at 0 so that the fix-ups can be seen: 350 must return to its default, and
  // 0x1C8 and 0x534 must become 1.
  ASSERT_TRUE(setNumber(350, 0, source_));
  ASSERT_TRUE(setNumber(0x1C8, 0, source_));
  ASSERT_TRUE(setNumber(0x534, 0, source_));
  EXPECT_EQ(convert(source_), DM_CONVERTED);
  Bytes out = out_;
  out.resize(DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(number(12, out), 9);
  EXPECT_EQ(number(258, out), 8546);
  EXPECT_EQ(number(257, out), 20789);
  EXPECT_EQ(number(454, out), 1);
  EXPECT_EQ(number(455, out), 2);
  EXPECT_EQ(number(350, out), number(350, defaults_));
  EXPECT_EQ(number(0x1C8, out), 1);
  EXPECT_EQ(number(0x534, out), 1);
  // Both pairs at 1 give 3; a layout after 0x5004 keeps its bytes.
  ASSERT_TRUE(setNumber(1311, 1, source_));
  ASSERT_TRUE(setNumber(1306, 1, source_));
  EXPECT_EQ(convert(source_), DM_CONVERTED);
  // convert writes to out_, so the enlarged copy has to be taken anew after each call, or the old
  // result would be checked again.
  out.assign(out_.begin(), out_.end());
  out.resize(DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(number(454, out), 3);
  EXPECT_EQ(number(455, out), 3);
  ASSERT_TRUE(setNumber(257, 0x5005, source_));
  // 454 is set to 0 although the flags would give 3, so a 0 afterwards shows that the stored byte
  // was left alone.
  ASSERT_TRUE(setNumber(454, 0, source_));
  EXPECT_EQ(convert(source_), DM_CONVERTED);
  out.assign(out_.begin(), out_.end());
  out.resize(DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(number(454, out), 0);
}

TEST_F(Migrate, OldLayoutFixturesStepUpEndToEnd) {
  struct Case {
    const char* fixture;
    WORD version;
    DDMID sample;  // a setting the tables bring over unchanged
  };
  const Case cases[] = {{"layout-4005.hex", 0x4005, 0x0106}, {"layout-5002.hex", 0x5002, 0x0106}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Bytes old = oldFixture(c.fixture);
    // The rows alone, for comparison.
    Bytes rebuilt(DM_OLD_DESTINATION_BYTES);
    ASSERT_TRUE(ddm_BuildDefaults(session_, test_Dm(rebuilt), nullptr, kPrinterName));
    ASSERT_TRUE(dm_ApplyOldLayoutTables(old, rebuilt));
    // Removes a stored block first, so that the load further down can succeed only with what this
    // conversion wrote.
    ASSERT_TRUE(spl_DeleteChunkedDataNamed(printer_, NDEV_VALUE_NONDEV_SIZE, NDEV_VALUE_NONDEV));
    EXPECT_EQ(convert(old), DM_CONVERTED);
    Bytes out = out_;
    out.resize(DDM_FULL_DEVMODE_BYTES);
    EXPECT_EQ(number(c.sample, out), number(c.sample, rebuilt));
    EXPECT_EQ(number(258, out), 8546);
    EXPECT_EQ(number(257, out), 20789);
    // The sizes are those of the current layout, 220 + 1348 = 1568, and no longer those of the old
    // fixture.
    EXPECT_EQ(number(4, out), 220);
    EXPECT_EQ(number(5, out), 1348);
    // The rebuilt NonDevBlock is the printer's private blob now.
    BYTE nonDev[NDEV_BLOCK_BYTES] = {};
    EXPECT_TRUE(ndev_LoadSettings(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, nullptr, nonDev, nullptr,
                                  nullptr));
    if (c.version == 0x4005) {
      EXPECT_EQ(number(3, out), 0x4005);  // the second list: the old layout
      // Byte 1348 of the old layout acts as a switch: a nonzero value becomes 2 and zero stays 0.
      EXPECT_EQ(number(446, out), std::to_integer<BYTE>(old[1348]) != 0 ? 2 : 0);
      EXPECT_EQ(number(1324, out), number(1324, defaults_));
    }
  }
}

TEST_F(Migrate, OldResolutionCodeDecidesTheStepUp) {
  struct Case {
    WORD code;
    int result;
    long resolution;  // 348 afterwards, -1: not looked at
  };
  // Old codes 1 and 8 have a counterpart, 150 and 200. Code 4 has none here, and then the whole
  // devmode falls back to the defaults, not the resolution alone.
  const Case cases[] = {{1, DM_CONVERTED, 150}, {8, DM_CONVERTED, 200}, {4, DM_CONVERT_DEFAULTS, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bytes old = oldFixture("layout-4005.hex");
    // Offset 220 holds the layout version, directly before the driver version at 222 that
    // oldFixture sets.
    test_PutU16(old, 220, 0x3001);
    test_PutU16(old, 344, c.code);
    // 44 and 45 lie on the two sides of a rounding step: the results are whole tens, 40 and 50.
    test_PutU16(old, 324, 44);
    test_PutU16(old, 326, 45);
    EXPECT_EQ(convert(old), c.result);
    if (c.resolution < 0) {
      EXPECT_EQ(out_, defaults1568());
      continue;
    }
    Bytes out = out_;
    out.resize(DDM_FULL_DEVMODE_BYTES);
    EXPECT_EQ(number(348, out), c.resolution);
    EXPECT_EQ(number(268, out), 40);
    EXPECT_EQ(number(269, out), 50);
  }
}

// An application's devmode of only its 220 public bytes: no private part,
// so the defaults; nothing past the 220 bytes is read (address sanitizer).
TEST_F(Migrate, ApplicationDevmodeConvertsToDefaults) {
  auto app = std::make_unique<std::byte[]>(220);
  std::memcpy(app.get(), source_.data(), 220);
  Bytes header(220);
  std::memcpy(header.data(), source_.data(), 220);
  // Offset 70 is dmDriverExtra; 0 declares that nothing follows the public part.
  test_PutU16(header, 70, 0);
  std::memcpy(app.get(), header.data(), 220);
  DWORD size = CMN_DEVMODE_SIZE;
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, reinterpret_cast<const DriverDevmode*>(app.get()),
                                  test_Dm(out_), &size, DM_CONVERT_MIGRATE),
            DM_CONVERT_DEFAULTS);
  EXPECT_EQ(out_, defaults1568());
  EXPECT_FALSE(dm_QueryPrintCheck(reinterpret_cast<const DriverDevmode*>(app.get())));
}

TEST_F(Migrate, ConversionResultCodes) {
  // 1000 is below the 1568 bytes needed. The call must write the needed size back and set the last
  // error, which is cleared first so that an earlier error cannot pass for it.
  DWORD size = 1000;
  SetLastError(0);
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, test_Dm(source_), test_Dm(out_), &size, 1),
            DM_CONVERT_TOO_SMALL);
  EXPECT_EQ(size, CMN_DEVMODE_SIZE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The call before replaced size with 1568, so it has to be made too small again.
  size = 1000;
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, nullptr, test_Dm(out_), &size, 4), DM_CONVERT_TOO_SMALL);
  SetLastError(0);
  // Without a size pointer there is nowhere to report the needed size, hence a different result
  // and error code.
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, test_Dm(source_), test_Dm(out_), nullptr, 1),
            DM_CONVERT_BAD_PARAMETER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // From here the size is large enough, so the failures come from the other arguments: session,
  // input, output, operation and printer name.
  size = 4000;
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, nullptr, test_Dm(source_), test_Dm(out_), &size, 1),
            DM_CONVERT_FAILED);
  // Operation 1 needs an input devmode, whereas operation 4 works without one, as the last call
  // shows.
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, nullptr, test_Dm(out_), &size, 1), DM_CONVERT_FAILED);
  // The size is set to the bytes needed even though the calls just made have failed.
  EXPECT_EQ(size, CMN_DEVMODE_SIZE);
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, test_Dm(source_), nullptr, &size, 1), DM_CONVERT_FAILED);
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, test_Dm(source_), test_Dm(out_), &size, 2),
            DM_CONVERT_FAILED);
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, nullptr, nullptr, &size, 4), DM_CONVERT_FAILED);
  EXPECT_EQ(dm_ConvertDevModeCore(u"No Such Printer", session_, nullptr, test_Dm(out_), &size, 4),
            DM_CONVERT_FAILED);
  // The driver default: the defaults with the form name of their paper.
  EXPECT_EQ(dm_ConvertDevModeCore(kPrinterName, session_, nullptr, test_Dm(out_), &size, 4), DM_CONVERT_DEFAULTS);
  Bytes out = out_;
  out.resize(DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(number(8, out), number(8, defaults_));
  EXPECT_EQ(text(19, out), text(19, defaults_));
}

TEST_F(Migrate, PrinterDefaultDevmodeIsConverted) {
  Bytes old = defaultDevmode();
  ASSERT_TRUE(setNumber(12, 5, old));
  PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer_, 2));
  ASSERT_NE(info, nullptr);
  // The info block only points into old, so the vector must live until SetPrinterW has returned;
  // freeing info does not free it.
  info->pDevMode = reinterpret_cast<LPDEVMODEW>(old.data());
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(info), 0));
  cmn_SafeGlobalFree(info);
  DWORD size = CMN_DEVMODE_SIZE;
  LONG converted = 0;
  PRINTER_INFO_2W* result = dm_ConvertForPrinter(printer_, session_, test_Dm(out_), &size, &converted);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(converted, 1);
  // The returned block refers to the caller's buffer, so out_ must outlive it, while the block
  // itself is the caller's to free.
  EXPECT_EQ(reinterpret_cast<std::byte*>(result->pDevMode), out_.data());
  Bytes out = out_;
  out.resize(DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(number(12, out), 5);
  cmn_SafeGlobalFree(result);
}

TEST_F(Migrate, PrintCheck) {
  EXPECT_TRUE(dm_QueryPrintCheck(test_Dm(source_)));
  struct Case {
    DDMID id;
    long value;
  };
  // Each case changes one field of a devmode that passes. Driver 8545 is only one version behind
  // and could be upgraded by a conversion, but the print check still refuses it.
  const Case cases[] = {{2, 0x400}, {4, 100}, {5, 1000}, {258, 8545}};
  for (const Case& c : cases) {
    Bytes in = defaultDevmode();
    ASSERT_TRUE(setNumber(c.id, c.value, in));
    EXPECT_FALSE(dm_QueryPrintCheck(test_Dm(in))) << c.id;
  }
  EXPECT_FALSE(dm_QueryPrintCheck(nullptr));
}

}  // namespace
