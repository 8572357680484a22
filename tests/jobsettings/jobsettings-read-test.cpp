// The job settings snapshot: the rules that refuse a devmode, the values of
// valid devmodes, the settings version and the feature tests.
#include <cstring>
#include <functional>
#include <vector>

#include "common/fmap.h"
#include "common/units.h"
#include "jobsettings-fixture.h"

namespace {

// Four 0xA5 fill bytes; a field that still equals this was not written before the read stopped.
constexpr DWORD kSentinel = 0xA5A5A5A5u;
// The cast makes this -23131, the value a SHORT field filled with 0xA5 bytes has when compared.
// Unsigned 16-bit fields need it cast back to WORD.
constexpr SHORT kSentinelShort = static_cast<SHORT>(0xA5A5);

struct Setting {
  DDMID id;
  long value;
};

// Feature words: bits 16, 18 and 26 in word 0, bits 38 and 46 in word 1.
constexpr DWORD kBit16 = 0x10000, kBit18 = 0x40000, kBit26 = 0x4000000;
// Word 1 starts at bit 32, so bit 38 is 1 << 6 = 0x40 and bit 46 is 1 << 14 = 0x4000.
constexpr DWORD kBit38 = 0x40, kBit46 = 0x4000;

// Calls doc_ReadJobSettings directly with a fixed version and feature words chosen by the case, so
// the results do not depend on the sample model's own features.
class JobSettingsReadTest : public JobSettingsTest {
 protected:
  bool apply(const std::vector<Setting>& settings) {
    for (const Setting& s : settings) {
      if (!set(s.id, s.value)) {
        // Names the option; the caller's ASSERT_TRUE would only report that the list failed.
        ADD_FAILURE() << "setting " << s.id << " not written";
        return false;
      }
    }
    return true;
  }
  // Without feature words the features tested in this file are off, so a case has to ask for the
  // bits it needs.
  int read(JobSettings* job, DWORD word0 = 0, DWORD word1 = 0) {
    const DWORD words[2] = {word0, word1};
    return doc_ReadJobSettings(job, 0x3000000, devmode(), printerData(), words);
  }
};

}  // namespace

TEST_F(JobSettingsReadTest, FailingRulesKeepTheFieldsReadBefore) {
  // Together the cases pin the order in which the snapshot is read: version, colour mode, white
  // skip, duplex, pages per sheet, poster, booklet, binding, banner. Moving a step changes what is
  // filled when a later rule refuses the devmode.
  struct Case {
    const char* what;
    std::vector<Setting> settings;
    std::function<void(const JobSettings&)> before;  // filled before the failure
    std::function<void(const JobSettings&)> after;   // not reached
  } cases[] = {
      {"colour mode 4", {{270, 4}},
       [](const JobSettings& j) {
         // The version and the system's number are stored before the first setting that can be
         // refused.
         EXPECT_EQ(j.settingsVersion, 0x3000000u);
         EXPECT_EQ(j.osMajor, 10);
       },
       [](const JobSettings& j) { EXPECT_EQ(j.nearGray, kSentinel); }},
      {"white skip bits 2", {{270, 1}, {5126, 0x0203}},
       [](const JobSettings& j) {
         // Option 5126 holds two bytes: in 0x0203 the high byte 2 is the white skip and is
         // refused, as only 0 and 1 pass. The colour mode was stored before it.
         EXPECT_EQ(j.colourMode, 1u);
         EXPECT_EQ(j.collectPageColours, 0u);
       },
       [](const JobSettings& j) {
         EXPECT_EQ(j.whiteSkip, kSentinel);
         EXPECT_EQ(j.sidesPerSheet, kSentinelShort);
       }},
      {"dmDuplex 4", {{16, 4}, {5126, 0x100}},
       [](const JobSettings& j) { EXPECT_EQ(j.whiteSkip, 1u); },
       [](const JobSettings& j) { EXPECT_EQ(j.sidesPerSheet, kSentinelShort); }},
      {"pages per sheet 3", {{16, 3}, {295, 3}},
       [](const JobSettings& j) { EXPECT_EQ(j.sidesPerSheet, 2); },
       [](const JobSettings& j) {
         // This field is unsigned: its fill bytes compare as 42405, not as the -23131 of the SHORT
         // constant.
         EXPECT_EQ(j.pagesPerSheet, static_cast<WORD>(kSentinelShort));
         EXPECT_EQ(j.poster, kSentinel);
       }},
      {"poster of 5 x 5", {{321, 1}, {296, 0x505}},
       [](const JobSettings& j) {
         EXPECT_EQ(j.pagesPerSheet, 1);
         // The poster flag is stored before the size 0x505, 5 each way, is refused.
         EXPECT_EQ(j.poster, 1u);
       },
       [](const JobSettings& j) {
         EXPECT_EQ(j.booklet, kSentinel);
         // 0 and not the fill value: the guides are cleared before the size is checked.
         EXPECT_EQ(j.posterGuides, 0u);
       }},
      {"option 321 = 3", {{321, 3}},
       [](const JobSettings& j) {
         // Option 321 knows 1 for a poster and 2 for a booklet. By the time 3 is refused, the
         // poster fields have been cleared to 0.
         EXPECT_EQ(j.poster, 0u);
         EXPECT_EQ(j.posterColumns, 0);
       },
       [](const JobSettings& j) { EXPECT_EQ(j.booklet, kSentinel); }},
      {"binding 3", {{321, 2}, {446, 3}},
       [](const JobSettings& j) { EXPECT_EQ(j.booklet, 1u); },
       [](const JobSettings& j) {
         // Binding 3 is refused after the booklet flag is set, so the sheet count and stapling
         // that depend on it stay unwritten.
         EXPECT_EQ(j.sheetsPerSubBooklet, kSentinel);
         EXPECT_EQ(j.bookletStapling, kSentinel);
       }},
      {"banner 3", {{332, 3}, {339, 1}},
       [](const JobSettings& j) {
         // The overlay and paper fields come before the banner mode, the last rule in this table
         // that can refuse.
         EXPECT_EQ(j.formOverlay, 1u);
         EXPECT_EQ(j.perPagePaper, 1u);
       },
       [](const JobSettings& j) {
         EXPECT_EQ(j.bannerMode, kSentinel);
         EXPECT_EQ(j.insertOptions, kSentinel);
         // The copies are read after all of these rules, so a refused devmode gives no copy count.
         EXPECT_EQ(j.copies, kSentinelShort);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh context the bad value of an earlier case would stay in the devmode; colour
    // mode 4 alone would stop all the cases after it.
    renewContext();
    ASSERT_TRUE(apply(c.settings));
    JobSettings job;
    // Works only because the read does not clear the snapshot as a whole. It has to stay that way,
    // since the escape's values in the same structure must outlast a read.
    memset(&job, 0xA5, sizeof job);
    EXPECT_EQ(read(&job), -1);
    c.before(job);
    c.after(job);
  }
}

TEST_F(JobSettingsReadTest, ValidDevmodes) {
  // Each row starts from the model's defaults and adds its settings; word0 and word1 are the
  // feature words given to the read.
  struct Case {
    const char* what;
    std::vector<Setting> settings;
    DWORD word0, word1;
    std::function<void(const JobSettings&)> check;
  } cases[] = {
      {"driver collation", {{12, 2}, {18, 1}}, kBit16, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.copies, 2);
         EXPECT_EQ(j.collate, 1u);
         // Needs more than one copy, dmCollate and feature bit 16 together. Option 1344 switches
         // it off, but only along with 4123 or 4099; the rows below take away or add one condition
         // at a time.
         EXPECT_EQ(j.driverCollation, 1u);
         // Follows from driver collation: to repeat a set the pages have to be kept.
         EXPECT_EQ(j.storePages, 1u);
         EXPECT_EQ(j.specialOutput, 0u);
       }},
      {"one copy is not collated by the driver", {{12, 1}, {18, 1}}, kBit16, 0,
       [](const JobSettings& j) {
         // With one copy there is nothing to repeat, although dmCollate and the feature bit are
         // both on.
         EXPECT_EQ(j.driverCollation, 0u);
         EXPECT_EQ(j.storePages, 0u);
       }},
      {"no collation without feature bit 16", {{12, 3}, {18, 1}}, 0, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.driverCollation, 0u); }},
      {"no collation without dmCollate", {{12, 3}, {18, 0}}, kBit16, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.driverCollation, 0u);
         EXPECT_EQ(j.collate, 0u);
       }},
      {"1344 with 4123 and 4099 clear", {{12, 3}, {18, 1}, {1344, 1}}, kBit16, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.driverCollation, 1u); }},
      {"1344 with 4123", {{12, 3}, {18, 1}, {1344, 1}, {4123, 1}}, kBit16, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.driverCollation, 0u); }},
      {"1344 with 4099", {{12, 3}, {18, 1}, {1344, 1}, {4099, 1}}, kBit16, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.driverCollation, 0u); }},
      {"4123 without 1344", {{12, 3}, {18, 1}, {4123, 1}}, kBit16, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.driverCollation, 1u); }},
      {"duplex storing", {{16, 2}}, 0, kBit46,
       [](const JobSettings& j) {
         EXPECT_EQ(j.sidesPerSheet, 2);
         // Takes both a two-sided setting and feature bit 46; the next two rows remove one of them
         // each and get 0.
         EXPECT_EQ(j.duplexStoring, 1u);
         EXPECT_EQ(j.storePages, 1u);
       }},
      {"short-edge duplex without bit 46", {{16, 3}}, 0, 0,
       [](const JobSettings& j) {
         // dmDuplex 2 and 3 both mean two sides per sheet; the edge makes no difference here.
         EXPECT_EQ(j.sidesPerSheet, 2);
         EXPECT_EQ(j.duplexStoring, 0u);
         EXPECT_EQ(j.storePages, 0u);
       }},
      {"simplex with bit 46", {{16, 1}}, 0, kBit46,
       [](const JobSettings& j) {
         EXPECT_EQ(j.sidesPerSheet, 1);
         EXPECT_EQ(j.duplexStoring, 0u);
       }},
      {"reversed collation stores pages", {{1312, 1}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.reversedCollation, 1u);
         // Reversed collation is enough by itself to store pages, without copies or feature bits.
         EXPECT_EQ(j.storePages, 1u);
       }},
      {"booklet stapling", {{321, 2}, {446, 1}, {1328, 1}, {5158, 4}, {323, 9}}, kBit26, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.booklet, 1u);
         EXPECT_EQ(j.bookletBinding, 1u);
         // The 4 comes from option 5158; the 9 in option 323 is there to show that it is not used
         // for this binding.
         EXPECT_EQ(j.sheetsPerSubBooklet, 4u);
         // Needs a booklet with binding 1, option 1328 and feature bit 26. It also makes the
         // output special.
         EXPECT_EQ(j.bookletStapling, 1u);
         EXPECT_EQ(j.specialOutput, 1u);
         EXPECT_EQ(j.samePaper, 0u);
         EXPECT_EQ(j.perPagePaper, 0u);
       }},
      {"booklet binding 2 is not stapled", {{321, 2}, {446, 2}, {1328, 1}, {5158, 4}, {323, 9}}, kBit26, 0,
       [](const JobSettings& j) {
         // With binding 2 the count comes from option 323 instead, and neither 1328 nor bit 26
         // brings stapling.
         EXPECT_EQ(j.sheetsPerSubBooklet, 9u);
         EXPECT_EQ(j.bookletStapling, 0u);
         EXPECT_EQ(j.specialOutput, 0u);
       }},
      {"booklet stapling needs bit 26", {{321, 2}, {446, 1}, {1328, 1}}, 0, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.bookletStapling, 0u); }},
      {"poster 3 x 3", {{321, 1}, {296, 0x303}, {1285, 1}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.poster, 1u);
         EXPECT_EQ(j.booklet, 0u);
         // 0x303 carries one dimension in each byte, so both are 3.
         EXPECT_EQ(j.posterColumns, 3);
         EXPECT_EQ(j.posterRows, 3);
         EXPECT_EQ(j.posterGuides, 1u);
       }},
      {"banner from 404 with 1340", {{404, 1}, {1340, 1}, {407, 3}, {332, 2}, {333, 5}}, 0, kBit38,
       [](const JobSettings& j) {
         // With feature bit 38 and option 404 on, 404 takes the place of 332, and 1340 picks mode
         // 1 or 2. The 2 and 5 in options 332 and 333 must then be ignored in favour of tray 3
         // from 407.
         EXPECT_EQ(j.bannerMode, 1u);
         EXPECT_EQ(j.bannerTray, 3);
       }},
      {"banner from 404 without 1340", {{404, 1}, {1340, 0}, {407, 3}}, 0, kBit38,
       [](const JobSettings& j) {
         // The same source as above, but 1340 off gives mode 2.
         EXPECT_EQ(j.bannerMode, 2u);
         EXPECT_EQ(j.bannerTray, 3);
       }},
      {"banner from 332 without bit 38", {{404, 1}, {1340, 1}, {407, 3}, {332, 2}, {333, 5}}, 0, 0,
       [](const JobSettings& j) {
         // Without the feature bit the older pair counts, whatever 404 says: mode 2 from 332 and
         // tray 5 from 333.
         EXPECT_EQ(j.bannerMode, 2u);
         EXPECT_EQ(j.bannerTray, 5);
       }},
      {"banner from 332 without 404", {{332, 1}, {333, 6}}, 0, kBit38,
       [](const JobSettings& j) {
         // The bit alone is not enough either; with 404 off, 332 is taken over unchanged.
         EXPECT_EQ(j.bannerMode, 1u);
         EXPECT_EQ(j.bannerTray, 6);
       }},
      {"colour mode 0", {{270, 0}}, 0, 0, [](const JobSettings& j) { EXPECT_EQ(j.colourMode, 0u); }},
      {"colour mode 1", {{270, 1}}, 0, 0, [](const JobSettings& j) { EXPECT_EQ(j.colourMode, 1u); }},
      {"colour mode 2", {{270, 2}}, 0, 0, [](const JobSettings& j) { EXPECT_EQ(j.colourMode, 2u); }},
      {"colour mode 3 with near-gray detection", {{270, 3}, {1289, 1}}, 0, 0,
       [](const JobSettings& j) {
         // Mode 3 is not passed on: with near-gray detection (option 1289) it becomes mode 0 with
         // nearGray set, without it mode 2.
         EXPECT_EQ(j.colourMode, 0u);
         EXPECT_EQ(j.nearGray, 1u);
       }},
      {"colour mode 3 without", {{270, 3}, {1289, 0}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.colourMode, 2u);
         EXPECT_EQ(j.nearGray, 0u);
       }},
      {"collect colours", {{270, 0}, {4129, 1}, {5153, 1}, {5126, 0x0107}}, 0, 0,
       [](const JobSettings& j) {
         // Takes colour mode 0 and options 4129 and 5153 together. From 0x0107 the low byte gives
         // the limit 7 and the high byte the white skip 1.
         EXPECT_EQ(j.collectPageColours, 1u);
         EXPECT_EQ(j.colourLimit, 7);
         EXPECT_EQ(j.whiteSkip, 1u);
       }},
      {"no collecting for a fixed colour mode", {{270, 1}, {4129, 1}, {5153, 1}, {5126, 0x0007}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.collectPageColours, 0u);
         // The limit is stored as 7 in the devmode but is dropped when colours are not collected.
         EXPECT_EQ(j.colourLimit, 0);
         EXPECT_EQ(j.whiteSkip, 0u);
       }},
      {"no collecting without 5153", {{270, 0}, {4129, 1}, {5153, 0}, {5126, 0x0007}}, 0, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.collectPageColours, 0u); }},
      {"watermark unclipped", {{1288, 1}, {1286, 1}, {1287, 0}}, 0, 0,
       [](const JobSettings& j) {
         // Option 1288 chooses between the two flags, so just one of them is set once both
         // watermark texts are present.
         EXPECT_EQ(j.watermarkUnclipped, 1u);
         EXPECT_EQ(j.watermarkClipped, 0u);
         EXPECT_EQ(j.watermarkOption, 1u);
         EXPECT_EQ(j.watermarkMode, 0u);
       }},
      {"watermark clipped", {{1288, 0}, {1286, 0}, {1287, 1}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.watermarkUnclipped, 0u);
         EXPECT_EQ(j.watermarkClipped, 1u);
         EXPECT_EQ(j.watermarkOption, 0u);
         EXPECT_EQ(j.watermarkMode, 1u);
       }},
      {"insert values", {{1297, 1}, {1300, 1}, {352, 11}, {355, 44}, {351, 7}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.insertOptions, 1u);
         // Each value has its own switch: 1297 lets 352 into place 1 and 1300 lets 355 into place
         // 4. The 7 in option 351 has no switch on, so place 0 stays at -1, which marks an unused
         // value.
         const SHORT expected[6] = {-1, 11, -1, -1, 44, -1};
         for (int i = 0; i < 6; ++i) EXPECT_EQ(j.insertValues[i], expected[i]) << i;
       }},
      {"no insert values", {{351, 7}}, 0, 0,
       [](const JobSettings& j) {
         // A value without its switch neither turns the insert options on nor shows in the array.
         EXPECT_EQ(j.insertOptions, 0u);
         for (SHORT v : j.insertValues) EXPECT_EQ(v, -1);
       }},
      {"job type 2", {{334, 2}}, 0, 0, [](const JobSettings& j) { EXPECT_EQ(j.jobType, 2u); }},
      {"job type 4 is none", {{334, 4}}, 0, 0, [](const JobSettings& j) { EXPECT_EQ(j.jobType, 0u); }},
      {"slip sheet copy", {{1313, 1}, {441, 1}}, 0, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.option1313Kind, 2u); }},
      {"slip sheet empty", {{1313, 1}, {441, 0}}, 0, 0,
       [](const JobSettings& j) { EXPECT_EQ(j.option1313Kind, 1u); }},
      {"banner page", {{5149, 1}}, 0, 0,
       [](const JobSettings& j) {
         // An ordinary banner page does not count as special output.
         EXPECT_EQ(j.bannerPage, 1u);
         EXPECT_EQ(j.specialOutput, 0u);
       }},
      {"form registration has no banner page", {{5149, 1}, {336, 1}}, 0, 0,
       [](const JobSettings& j) {
         // Registering a form overrules option 5149, so the page is dropped even though it was
         // asked for.
         EXPECT_EQ(j.bannerPage, 0u);
         EXPECT_EQ(j.formRegistration, 1u);
         EXPECT_EQ(j.specialOutput, 1u);
       }},
      {"pages per sheet 4 drop the paper per page", {{295, 4}, {262, 267}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.pagesPerSheet, 4);
         // 267 in option 262 asks for the same paper, as the next case shows, but with 4 pages on
         // a sheet no single page can choose it, so both flags are 0.
         EXPECT_EQ(j.samePaper, 0u);
         EXPECT_EQ(j.perPagePaper, 0u);
       }},
      {"same paper", {{262, 267}}, 0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.samePaper, 1u);
         EXPECT_EQ(j.perPagePaper, 1u);
       }},
      {"attribute form, back cover and insert sheets", {{405, 1}, {406, 1}, {408, 2}, {409, 3}, {1834, 3}, {1853, 9}},
       kBit18, kBit38,
       [](const JobSettings& j) {
         EXPECT_EQ(j.monochromeCapable, 1u);
         EXPECT_EQ(j.backCover, 1u);
         EXPECT_EQ(j.insertSheets, 1u);
         EXPECT_EQ(j.backCoverTray, 2);
         EXPECT_EQ(j.insertSheetTray, 3);
         // Options 1834 to 1853 fill the places in order: 1853 - 1834 = 19 is the last one. Places
         // that were not set read as 0.
         EXPECT_EQ(j.insertSheetPages[0], 3);
         EXPECT_EQ(j.insertSheetPages[19], 9);
         EXPECT_EQ(j.insertSheetPages[1], 0);
       }},
      {"graphics modes, full page and escape margins", {{1293, 1}, {1294, 1}, {383, 1}, {387, 1}, {326, 5}, {344, 6}},
       0, 0,
       [](const JobSettings& j) {
         EXPECT_EQ(j.graphicsModeA, 1);
         EXPECT_EQ(j.graphicsModeB, 1);
         EXPECT_EQ(j.fullPage, 1u);
         EXPECT_EQ(j.escapeMargins, 1u);
         // Option 326 goes to place 0 and 344 to place 1; the different values 5 and 6 would show
         // an exchange.
         EXPECT_EQ(j.finishingCodes[0], 5);
         EXPECT_EQ(j.finishingCodes[1], 6);
         // No feature bits are given here, so this and the back cover stay off.
         EXPECT_EQ(j.monochromeCapable, 0u);
         EXPECT_EQ(j.backCover, 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renewContext();
    // Both texts have to be there for the watermark cases to switch anything on. They are written
    // in each round because renewContext() discards them.
    ASSERT_TRUE(setText(297, u"CONFIDENTIAL"));
    ASSERT_TRUE(setText(299, u"Arial"));
    ASSERT_TRUE(apply(c.settings));
    // Zeroed, not filled as in the failing cases, because the read keeps the escape's values it
    // finds and would act on leftover bytes.
    JobSettings job{};
    ASSERT_EQ(read(&job, c.word0, c.word1), 0);
    c.check(job);
  }
}

TEST_F(JobSettingsReadTest, WatermarkNeedsBothTexts) {
  ASSERT_TRUE(setText(297, u"CONFIDENTIAL"));
  // Just one of the two texts is empty. Options 1288 and 1286 are on, which gives an unclipped
  // watermark in ValidDevmodes, so the zeros below come from the text.
  ASSERT_TRUE(setText(299, u""));
  ASSERT_TRUE(set(1288, 1));
  ASSERT_TRUE(set(1286, 1));
  JobSettings job{};
  ASSERT_EQ(read(&job), 0);
  EXPECT_EQ(job.watermarkUnclipped, 0u);
  EXPECT_EQ(job.watermarkClipped, 0u);
  EXPECT_EQ(job.watermarkOption, 0u);
}

TEST_F(JobSettingsReadTest, EscapeEnabledOptionNeedsTheEscapeValue) {
  // The option alone has no effect; it waits for a value that the read does not set itself.
  ASSERT_TRUE(set(1339, 1));
  JobSettings job{};
  ASSERT_EQ(read(&job), 0);
  EXPECT_EQ(job.escapeEnabledOption, 0u);
  EXPECT_EQ(job.storePages, 0u);
  // The escape's value stays across reads and switches the option on.
  job.escapeValues[0] = 1;
  ASSERT_EQ(read(&job), 0);
  EXPECT_EQ(job.escapeEnabledOption, 1u);
  EXPECT_EQ(job.storePages, 1u);
  EXPECT_EQ(job.specialOutput, 1u);
  // The read must leave this alone, or the option would go off again at the next read.
  EXPECT_EQ(job.escapeValues[0], 1u);
}

TEST_F(JobSettingsReadTest, MissingArgumentsAndVersions) {
  const DWORD words[2] = {};
  JobSettings job{};
  EXPECT_EQ(doc_ReadJobSettings(nullptr, 0x3000000, devmode(), printerData(), words), -1);
  EXPECT_EQ(doc_ReadJobSettings(&job, 0x3000000, nullptr, printerData(), words), -1);
  EXPECT_EQ(doc_ReadJobSettings(&job, 0x3000000, devmode(), nullptr, words), -1);
  EXPECT_EQ(doc_ReadJobSettings(&job, 0x3000000, devmode(), printerData(), nullptr), -1);
  // Both ends of the accepted range, each missed by one: 0x3000000 and 0x3010000 are the lowest
  // and highest versions allowed.
  EXPECT_EQ(doc_ReadJobSettings(&job, 0x2FFFFFF, devmode(), printerData(), words), -1);
  EXPECT_EQ(doc_ReadJobSettings(&job, 0x3010001, devmode(), printerData(), words), -1);
  // The calls above were refused before anything was stored, so the snapshot is still zero.
  EXPECT_EQ(job.settingsVersion, 0u);
  EXPECT_EQ(doc_ReadJobSettings(&job, 0x3010000, devmode(), printerData(), words), 0);
  EXPECT_EQ(job.settingsVersion, 0x3010000u);
}

TEST_F(JobSettingsReadTest, SettingsVersionIsClamped) {
  // Values below 0x3000000 are raised to it and values above 0x3010000 lowered to it; 0x3000800
  // passes unchanged. The result therefore lies in the range doc_ReadJobSettings accepts.
  const struct {
    long stored;
    DWORD version;
  } cases[] = {{0, 0x3000000},          {0x1010903, 0x3000000}, {0x3000000, 0x3000000},
               {0x3000800, 0x3000800},  {0x3010000, 0x3010000}, {0x3010001, 0x3010000},
               {0x7FFFFFFF, 0x3010000}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set(8205, c.stored));
    EXPECT_EQ(doc_GetSettingsVersion(context_, devmode(), printerData()), c.version) << std::hex << c.stored;
  }
  // With an argument missing the answer is the lowest version, not an error code, so a caller
  // cannot tell the two apart.
  EXPECT_EQ(doc_GetSettingsVersion(nullptr, devmode(), printerData()), 0x3000000u);
  EXPECT_EQ(doc_GetSettingsVersion(context_, nullptr, printerData()), 0x3000000u);
  EXPECT_EQ(doc_GetSettingsVersion(context_, devmode(), nullptr), 0x3000000u);
}

TEST_F(JobSettingsReadTest, VersionAtLeastOnTheRawValue) {
  // Here the stored number counts without the clamp. Clamped, 0x1010901 would become 0x3000000 and
  // pass all three tests.
  const struct {
    long stored;
    int atLeast[3];  // 0x1010902, 0x1010903, 0x1020000
  } cases[] = {{0x1010901, {0, 0, 0}},
               {0x1010902, {1, 0, 0}},
               {0x1010903, {1, 1, 0}},
               {0x1020000, {1, 1, 1}},
               {0x3000000, {1, 1, 1}},
               {static_cast<long>(0x80000000u), {1, 1, 1}}};  // unsigned: not below
  const DWORD versions[3] = {0x1010902, 0x1010903, 0x1020000};
  for (const auto& c : cases) {
    ASSERT_TRUE(set(8205, c.stored));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(doc_IsVersionAtLeast(context_, versions[i]), c.atLeast[i]) << std::hex << c.stored << " " << versions[i];
    }
  }
  // Without a context the answer is no, the same as for an old version.
  EXPECT_EQ(doc_IsVersionAtLeast(nullptr, 0x1010902), 0);
}

TEST_F(JobSettingsReadTest, FeatureTestsOfTheModel) {
  // The sample model: word 0 = 0x4667001C, word 1 = 0x0001800F.
  const struct {
    DWORD selector;
    DWORD flag;
  } cases[] = {{0x10, 1},
               {0x1, 0},
               {0x3, 0},
               {0x40001, 1},
               {CMN_FEATURE_BIT(4), 1},
               {CMN_FEATURE_BIT(5), 0},
               {CMN_FEATURE_BIT(32), 1},
               {CMN_FEATURE_BIT(36), 0},
               {CMN_FEATURE_BIT(47), 1},
               {CMN_FEATURE_BIT(64), 0}};
  for (const auto& c : cases) {
    // 7 is neither answer, so both a 0 and a 1 have to be written by the call.
    DWORD flag = 7;
    // A feature that is off is still a successful test: the result is 0 and the answer is in flag.
    // Only a null argument gives -1.
    EXPECT_EQ(doc_TestFeature(context_, c.selector, &flag), 0);
    EXPECT_EQ(flag, c.flag) << std::hex << c.selector;
  }
  DWORD flag = 0;
  EXPECT_EQ(doc_TestFeature(context_, 0x10, nullptr), -1);
  EXPECT_EQ(doc_TestFeature(nullptr, 0x10, &flag), -1);
}
