// Another program's mistakes with a field-map session of the sample
// printer: null pointers, short buffers, wrong sizes, texts at and past
// their fields' limits, unknown printers, two sessions on two threads.
// Each call answers its error code and leaves the session usable.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ddm-fixture.h"

namespace {

class DdmFaultsTest : public DdmSessionTest {
 protected:
  // The session still reads and writes a value after the faults.
  void expectUsable(DDMHANDLE h) {
    DWORD value = 0;
    EXPECT_EQ(ddm_.setValue(h, 0x0102, 5), 1);
    EXPECT_EQ(ddm_.getValue(h, 0x0102, &value), 1);
    EXPECT_EQ(value, 5u);
  }
};

struct Case {
  const char* what;
  INT rc;
  INT expected;
};

void local_Expect(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.rc, c.expected) << c.what;
}

}  // namespace

// Null pointers and size queries in every export that takes a buffer.
TEST_F(DdmFaultsTest, NullPointersAndShortBuffers) {
  DWORD size = 0;
  WORD count = 0;
  BYTE small[4] = {};
  DWORD smallSize = sizeof small;
  std::vector<Case> cases = {
      {"value: null out", ddm_.getValue(h_, 0x0102, nullptr), DDM_ERR_FAILED},
      {"string: null size", ddm_.getStringData(h_, 0x0203, reinterpret_cast<CHAR*>(small), nullptr), DDM_ERR_FAILED},
      {"string: null text", ddm_.setStringData(h_, 0x0203, nullptr, 4), DDM_ERR_FAILED},
      {"font: null size", ddm_.getLogFontData(h_, 0x0130, nullptr, nullptr), DDM_ERR_FAILED},
      {"font: null font", ddm_.setLogFontData(h_, 0x0130, nullptr, sizeof(LOGFONTA)), DDM_ERR_FAILED},
      {"devmode: null size", ddm_.extractDevmode(h_, nullptr, nullptr), DDM_ERR_FAILED},
      {"devmode: null buffer, size", (size = 8, ddm_.extractDevmode(h_, &size, nullptr)), DDM_ERR_FAILED},
      {"devmode: short", (smallSize = sizeof small, ddm_.extractDevmode(h_, &smallSize, reinterpret_cast<DEVMODEW*>(small))),
       DDM_ERR_MORE_DATA},
      {"devmode: replace null", ddm_.replaceDevmode(h_, 0, nullptr), DDM_ERR_FAILED},
      {"image: null size", ddm_.extractData(h_, nullptr, nullptr), DDM_ERR_FAILED},
      {"image: short", (smallSize = sizeof small, ddm_.extractData(h_, &smallSize, small)), DDM_ERR_MORE_DATA},
      {"image: replace null", ddm_.replaceData(h_, sizeof(DdmAccessRecord), nullptr), DDM_ERR_FAILED},
      {"image: replace short", ddm_.replaceData(h_, 4, small), DDM_ERR_SIZE},
      {"tmb: null size", ddm_.getTMBData(h_, nullptr, nullptr), DDM_ERR_FAILED},
      {"tmb: short", (smallSize = 4, ddm_.getTMBData(h_, &smallSize, small)), DDM_ERR_MORE_DATA},
      {"tmb: set null", ddm_.setTMBData(h_, 4, nullptr), DDM_ERR_FAILED},
      {"tmb: set empty", ddm_.setTMBData(h_, 0, small), DDM_ERR_FAILED},
      {"fonts: null size", ddm_.getFontTable(h_, nullptr, nullptr), DDM_ERR_FAILED},
      {"fonts: short", (smallSize = 1, ddm_.getFontTable(h_, &smallSize, reinterpret_cast<CHAR*>(small))),
       DDM_ERR_MORE_DATA},
      {"fonts: set null", ddm_.setFontTable(h_, 4, nullptr), DDM_ERR_FAILED},
      {"ids: null size", ddm_.getSupportIDList(h_, 1, nullptr, &count, nullptr), DDM_ERR_FAILED},
      {"ids: null count", ddm_.getSupportIDList(h_, 1, &size, nullptr, nullptr), DDM_ERR_FAILED},
      {"ids: kind", ddm_.getSupportIDList(h_, 2, &size, &count, nullptr), DDM_ERR_KIND},
      {"ids: short", (smallSize = 2, ddm_.getSupportIDList(h_, 1, &smallSize, &count, reinterpret_cast<WORD*>(small))),
       DDM_ERR_MORE_DATA},
      {"names: null size", ddm_.getSupportNameList(h_, 5, nullptr, nullptr), DDM_ERR_FAILED},
      {"names: kind", ddm_.getSupportNameList(h_, 9, &size, nullptr), DDM_ERR_KIND},
      {"names: short", (smallSize = 1, ddm_.getSupportNameList(h_, 5, &smallSize, reinterpret_cast<CHAR*>(small))),
       DDM_ERR_MORE_DATA},
      {"items: null name", ddm_.accessibleData(h_, 2, nullptr, 0), DDM_ERR_UNSUPPORTED},
      {"items: delete all kind", ddm_.deleteAllData(h_, 2), DDM_ERR_KIND},
      {"settings image: null size", ddm_.getDDMSetting(h_, nullptr, nullptr), DDM_ERR_UNSUPPORTED},
      {"image: set null", ddm_.setDDMSetting(h_, 280, nullptr), DDM_ERR_FAILED},
      {"onetime: null size", ddm_.extractDevmodeEx(h_, nullptr, nullptr, 2, 0), DDM_ERR_UNSUPPORTED},
      {"onetime: replace null", ddm_.replaceDevmodeEx(h_, 0, nullptr, 0, 0), DDM_ERR_UNSUPPORTED},
  };
  local_Expect(cases);
  // A size query answers the needed size each time.
  size = 0;
  EXPECT_EQ(ddm_.getFontTable(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_GE(size, 2u);
  size = 0;
  EXPECT_EQ(ddm_.getSupportNameList(h_, 5, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, 2u);
  expectUsable(h_);
}

// Texts, fonts and devmodes at and past their limits.
TEST_F(DdmFaultsTest, TextsAndSizesAtAndPastTheirLimits) {
  DWORD capacity = 0;
  ASSERT_EQ(ddm_.getStringData(h_, 0x0203, nullptr, &capacity), DDM_ERR_MORE_DATA);
  ASSERT_GT(capacity, 1u);
  // The field holds capacity - 1 characters and its terminator: a text
  // of capacity characters is cut to them, one more is too long.
  const std::string fits(capacity, 'a');
  const std::string over(capacity + 1, 'b');
  // A text without its terminator within the given size is the size's bytes.
  std::vector<CHAR> unterminated(capacity - 1, 'c');
  std::vector<Case> cases = {
      {"text at the capacity", ddm_.setStringData(h_, 0x0203, fits.c_str(), static_cast<DWORD>(fits.size())), 1},
      {"text one past", ddm_.setStringData(h_, 0x0203, over.c_str(), static_cast<DWORD>(over.size())),
       DDM_ERR_TOO_LONG},
      {"unterminated text", ddm_.setStringData(h_, 0x0203, unterminated.data(), static_cast<DWORD>(unterminated.size())),
       1},
  };
  local_Expect(cases);
  std::vector<CHAR> back(capacity + 8, 'x');
  DWORD size = capacity;
  ASSERT_EQ(ddm_.getStringData(h_, 0x0203, back.data(), &size), 1);
  EXPECT_EQ(std::string(back.data()), std::string(capacity - 1, 'c'));
  EXPECT_EQ(back[capacity], 'x');
  // A buffer one byte short of the text is refused with the needed size.
  size = capacity - 1;
  EXPECT_EQ(ddm_.getStringData(h_, 0x0203, back.data(), &size), DDM_ERR_MORE_DATA);
  // A font whose face name fills its 32 bytes without a terminator.
  LOGFONTA font{};
  memset(font.lfFaceName, 'F', sizeof font.lfFaceName);
  const INT fontRc = ddm_.setLogFontData(h_, 0x0130, &font, sizeof font);
  EXPECT_TRUE(fontRc == 1 || fontRc == DDM_ERR_TOO_LONG) << fontRc;
  LOGFONTA fontBack{};
  size = sizeof fontBack;
  ASSERT_EQ(ddm_.getLogFontData(h_, 0x0130, &fontBack, &size), 1);
  EXPECT_LT(strnlen(fontBack.lfFaceName, sizeof fontBack.lfFaceName), sizeof fontBack.lfFaceName);
  // A font longer than a LOGFONTA is refused; a shorter one is taken.
  EXPECT_EQ(ddm_.setLogFontData(h_, 0x0130, &font, sizeof font + 1), DDM_ERR_TOO_LONG);
  size = 10;
  EXPECT_EQ(ddm_.getLogFontData(h_, 0x0130, &fontBack, &size), DDM_ERR_MORE_DATA);
  // Devmodes one byte short and one byte long.
  size = 0;
  ASSERT_EQ(ddm_.extractDevmode(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  std::vector<BYTE> devmode(size + 1);
  ASSERT_EQ(ddm_.extractDevmode(h_, &size, reinterpret_cast<DEVMODEW*>(devmode.data())), 1);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  EXPECT_EQ(ddm_.replaceDevmode(h_, size - 1, dm), DDM_ERR_SIZE);
  EXPECT_EQ(ddm_.replaceDevmode(h_, size + 1, dm), DDM_ERR_SIZE);
  EXPECT_EQ(ddm_.replaceDevmode(h_, size, dm), 1);
  // A font table whose last string runs past the given size.
  const char table[] = "Arial\0Courier";
  EXPECT_EQ(ddm_.setFontTable(h_, 8, table), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.setFontTable(h_, 0, table), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.setFontTable(h_, sizeof table + 1, "Arial\0Courier\0"), 1);
  // A settings image of every short length is refused, never read past.
  DWORD imageSize = 0;
  const INT imageRc = ddm_.getDDMSetting(h_, &imageSize, nullptr);
  EXPECT_TRUE(imageRc == DDM_ERR_UNSUPPORTED || imageRc == DDM_ERR_MORE_DATA) << imageRc;
  std::vector<BYTE> junk(280, 0);
  for (DWORD n : {0u, 1u, 2u, 279u}) {
    std::vector<BYTE> cut(junk.begin(), junk.begin() + n);
    EXPECT_NE(ddm_.setDDMSetting(h_, n, cut.empty() ? junk.data() : cut.data()), 1) << n;
  }
  // Record images of the wrong sizes.
  std::vector<BYTE> record(sizeof(DdmAccessRecord) + 1);
  DWORD recordSize = sizeof(DdmAccessRecord) + 1;
  ASSERT_EQ(ddm_.extractData(h_, &recordSize, record.data()), 1);
  EXPECT_EQ(ddm_.replaceData(h_, sizeof(DdmAccessRecord) - 1, record.data()), DDM_ERR_SIZE);
  EXPECT_EQ(ddm_.replaceData(h_, sizeof(DdmAccessRecord) + 1, record.data()), DDM_ERR_SIZE);
  expectUsable(h_);
}

// Printer names that name no printer, that are too long or empty, and
// open modes the back end does not know.
TEST_F(DdmFaultsTest, PrintersThatDoNotOpen) {
  const std::string longName(300, 'P');
  const std::string at259(259, 'Q');
  struct Open {
    const char* what;
    const char* name;
    WORD mode;
  };
  for (const Open& o : {Open{"unknown", "No Such Printer", 0}, Open{"empty", "", 0}, Open{"long", longName.c_str(), 0},
                        Open{"259 characters", at259.c_str(), 1}, Open{"null", nullptr, 0},
                        Open{"mode 2", kPrinterA, 2}}) {
    EXPECT_EQ(ddm_.initializeEx(o.name, o.mode), nullptr) << o.what;
  }
  EXPECT_EQ(ddm_.initialize(nullptr), nullptr);
  EXPECT_EQ(ddm_.initialize("No Such Printer"), nullptr);
  INT result = 0;
  EXPECT_EQ(ddm_.initializeExSpecialOne(nullptr, 0, &result), nullptr);
  EXPECT_EQ(result, DDM_ERR_UNSUPPORTED);
  EXPECT_EQ(ddm_.initializeExSpecialOne(kPrinterA, 0, nullptr), nullptr);
  expectUsable(h_);
}

// Two sessions of one printer, each on a thread of its own, keep their
// own values and save at the same time; each closes on its own thread.
TEST_F(DdmFaultsTest, TwoSessionsOnTwoThreads) {
  int results[2][4] = {};
  auto run = [this, &results](int index) {
    DDMHANDLE h = ddm_.initializeEx(kPrinterA, DDM_MODE_CURRENT_USER);
    if (!h) return;
    int ok = 1;
    for (int round = 0; round < 200 && ok; ++round) {
      DWORD value = 0;
      ok = ddm_.setValue(h, 0x0102, static_cast<DWORD>(index * 1000 + round)) == 1 &&
           ddm_.getValue(h, 0x0102, &value) == 1 && value == static_cast<DWORD>(index * 1000 + round);
    }
    DWORD size = 0;
    results[index][0] = ok;
    results[index][1] = ddm_.extractDevmode(h, &size, nullptr);
    results[index][3] = ddm_.saveDataForUser(h);
    results[index][2] = ddm_.termination(h);
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(results[i][0], 1) << i;
    EXPECT_EQ(results[i][1], DDM_ERR_MORE_DATA) << i;
    EXPECT_EQ(results[i][2], 1) << i;
    EXPECT_EQ(results[i][3], 1) << i;
  }
  // The store holds one session's last value whole.
  DDMHANDLE fresh = open(kPrinterA, DDM_MODE_CURRENT_USER);
  ASSERT_NE(fresh, nullptr);
  DWORD value = 0;
  ASSERT_EQ(ddm_.getValue(fresh, 0x0102, &value), 1);
  EXPECT_TRUE(value == 199 || value == 1199) << value;
  expectUsable(h_);
}
