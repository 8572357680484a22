// Named items, one-time data, ANSI devmodes and settings images of the
// sample printer with the full field-map double.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/text.h"
#include "ddm-fixture.h"
#include "ddm-seed.h"
#include "fm-items.h"

namespace {

namespace fs = std::filesystem;

class DdmItemsTest : public DdmTest {
 protected:
  void SetUp() override {
    DdmTest::SetUp();
    if (HasFatalFailure()) return;
    useFullFieldMap();
    h_ = open();
    ASSERT_NE(h_, nullptr);
  }
  std::string names(DDMHANDLE h, DWORD kind) {
    DWORD size = 0;
    EXPECT_EQ(ddm_.getSupportNameList(h, kind, &size, nullptr), DDM_ERR_MORE_DATA);
    std::vector<char> list(size);
    EXPECT_EQ(ddm_.getSupportNameList(h, kind, &size, list.data()), 1);
    return std::string(list.data(), list.size());
  }
  DWORD value(DDMHANDLE h, WORD id) {
    DWORD v = 0;
    EXPECT_EQ(ddm_.getValue(h, id, &v), 1) << id;
    return v;
  }
  std::string text(DDMHANDLE h, WORD id) {
    DWORD size = 0;
    EXPECT_EQ(ddm_.getStringData(h, id, nullptr, &size), DDM_ERR_MORE_DATA);
    std::vector<char> out(size);
    EXPECT_EQ(ddm_.getStringData(h, id, out.data(), &size), 1);
    return out.data();
  }
  std::vector<BYTE> devmode(DDMHANDLE h, DWORD flags) {
    DWORD size = 0;
    EXPECT_EQ(ddm_.extractDevmodeEx(h, &size, nullptr, flags, 0), DDM_ERR_MORE_DATA);
    std::vector<BYTE> out(size);
    EXPECT_EQ(ddm_.extractDevmodeEx(h, &size, out.data(), flags, 0), 1);
    return out;
  }
  // The one-time file a wide devmode names (its DMAID 374, at 930 of the devmode).
  static std::u16string oneTimeFile(const std::vector<BYTE>& wide) {
    std::u16string name(129, u'\0');
    memcpy(name.data(), wide.data() + 930, 258);
    return name.c_str();
  }
  DDMHANDLE h_ = nullptr;
};

// Stamps are selected, stored and deleted; a deleted stamp is skipped.
TEST_F(DdmItemsTest, StampsRoundTrip) {
  EXPECT_EQ(names(h_, DDM_KIND_STAMP), std::string("\0\0", 2));
  ASSERT_EQ(ddm_.setValue(h_, 0x0106, 11), 1);
  ASSERT_EQ(ddm_.setStringData(h_, 0x0203, "first", 5), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_STAMP, "Draft", 0), 1);
  ASSERT_EQ(ddm_.setValue(h_, 0x0106, 22), 1);
  ASSERT_EQ(ddm_.setStringData(h_, 0x0203, "second", 6), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_STAMP, "Copy", 0), 1);
  EXPECT_EQ(names(h_, DDM_KIND_STAMP), std::string("Draft\0Copy\0\0", 12));
  ASSERT_EQ(ddm_.accessibleData(h_, DDM_KIND_STAMP, "Draft", 0), 1);
  EXPECT_EQ(value(h_, 0x0106), 11u);
  EXPECT_EQ(text(h_, 0x0203), "first");
  // Storing under an existing name updates that item.
  ASSERT_EQ(ddm_.setValue(h_, 0x0106, 33), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_STAMP, "Draft", 0), 1);
  ASSERT_EQ(ddm_.accessibleData(h_, DDM_KIND_STAMP, "Copy", 0), 1);
  EXPECT_EQ(value(h_, 0x0106), 22u);
  ASSERT_EQ(ddm_.accessibleData(h_, DDM_KIND_STAMP, "Draft", 0), 1);
  EXPECT_EQ(value(h_, 0x0106), 33u);
  ASSERT_EQ(ddm_.deleteData(h_, DDM_KIND_STAMP, "Draft", 0), 1);
  EXPECT_EQ(names(h_, DDM_KIND_STAMP), std::string("Copy\0\0", 6));
  EXPECT_EQ(ddm_.accessibleData(h_, DDM_KIND_STAMP, "Draft", 0), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.applyData(h_, 9, "X", 0), DDM_ERR_KIND);
}

// The save writes stamps and margins per user, the senders as
// QRN_FAX_SENDER1..n; a stamp marked deleted leaves the store; a reopened
// session has them back.
TEST_F(DdmItemsTest, ItemsReachTheirStoresAtTheSave) {
  const char16_t* userKey = DDMTEST_USER_KEY;
  for (const char* name : {"One", "Two", "Three"}) ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_STAMP, name, 0), 1);
  for (const char* name : {"Alice", "Bob"}) {
    ASSERT_EQ(ddm_.setStringData(h_, 0x0205, name, static_cast<DWORD>(strlen(name))), 1);
    ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_SENDER, name, 0), 1);
  }
  ASSERT_EQ(ddm_.setValue(h_, 0x0107, 12), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_PAPER_MARGIN, "Narrow", 0), 1);
  ASSERT_EQ(ddm_.saveData(h_), 1);
  const std::string stored = test_DumpUserKeys((std::u16string(userKey) + u"\\Stamps").c_str());
  EXPECT_NE(stored.find("\nOne REG_BINARY 564 "), std::string::npos) << stored;
  EXPECT_NE(stored.find("\nThree REG_BINARY 564 "), std::string::npos) << stored;
  const std::string senders = test_DumpUserKeys(u"Software\\Velmora Tesk\\VT QRN Printer Driver\\RelayFax\\SenderInfo");
  EXPECT_NE(senders.find("\nQRN_FAX_SENDER1 REG_BINARY 560 "), std::string::npos) << senders;
  EXPECT_NE(senders.find("\nQRN_FAX_SENDER2 REG_BINARY 560 "), std::string::npos) << senders;
  // A version-3 administrator session keeps the margins in the printer's data.
  EXPECT_NE(test_DumpPrinterData(kPrinter).find("PaperMarginArraySize REG_DWORD 4 28000000"), std::string::npos);

  ASSERT_EQ(ddm_.deleteData(h_, DDM_KIND_STAMP, "Two", 0), 1);
  ASSERT_EQ(ddm_.deleteData(h_, DDM_KIND_FAX_SENDER, "Alice", 0), 1);
  ASSERT_EQ(ddm_.saveData(h_), 1);
  const std::string after = test_DumpUserKeys((std::u16string(userKey) + u"\\Stamps").c_str());
  EXPECT_EQ(after.find("\nTwo "), std::string::npos) << after;
  EXPECT_NE(after.find("\nThree "), std::string::npos) << after;
  const std::string sendersAfter =
      test_DumpUserKeys(u"Software\\Velmora Tesk\\VT QRN Printer Driver\\RelayFax\\SenderInfo");
  EXPECT_NE(sendersAfter.find("\nQRN_FAX_SENDER1 "), std::string::npos) << sendersAfter;
  EXPECT_EQ(sendersAfter.find("\nQRN_FAX_SENDER2 "), std::string::npos) << sendersAfter;

  DDMHANDLE again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(names(again, DDM_KIND_STAMP), std::string("One\0Three\0\0", 11));
  EXPECT_EQ(names(again, DDM_KIND_FAX_SENDER), std::string("Bob\0\0", 5));
  EXPECT_EQ(names(again, DDM_KIND_PAPER_MARGIN), std::string("Narrow\0\0", 8));
  ASSERT_EQ(ddm_.accessibleData(again, DDM_KIND_PAPER_MARGIN, "Narrow", 0), 1);
  EXPECT_EQ(value(again, 0x0107), 12u);
}

// Fax addresses are added without names and all deleted at once.
TEST_F(DdmItemsTest, FaxAddressesAreAddedAndDeletedAllAtOnce) {
  ASSERT_EQ(ddm_.setStringData(h_, 0x0207, "0123", 4), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_ADDRESS, nullptr, 0), 1);
  ASSERT_EQ(ddm_.setStringData(h_, 0x0207, "4567", 4), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_ADDRESS, nullptr, 0), 1);
  ASSERT_EQ(ddm_.accessibleData(h_, DDM_KIND_FAX_ADDRESS, reinterpret_cast<const char*>(uintptr_t{1}), 0), 1);
  EXPECT_EQ(text(h_, 0x0207), "0123");
  ASSERT_EQ(ddm_.saveData(h_), 1);
  DDMHANDLE again = open();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(ddm_.accessibleData(again, DDM_KIND_FAX_ADDRESS, reinterpret_cast<const char*>(uintptr_t{2}), 0), 1);
  EXPECT_EQ(text(again, 0x0207), "4567");
  ASSERT_EQ(ddm_.deleteAllData(again, DDM_KIND_FAX_ADDRESS), 1);
  EXPECT_EQ(ddm_.accessibleData(again, DDM_KIND_FAX_ADDRESS, reinterpret_cast<const char*>(uintptr_t{1}), 0),
            DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.deleteAllData(again, DDM_KIND_STAMP), DDM_ERR_KIND);
}

// Stored fax data whose header counts more addresses than the N_Dev block
// holds gives no fax data at the next open.
TEST_F(DdmItemsTest, FaxCountsBeyondTheBlockGiveNoFaxData) {
  ASSERT_EQ(ddm_.setStringData(h_, 0x0207, "0123", 4), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_ADDRESS, nullptr, 0), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_ADDRESS, nullptr, 0), 1);
  ASSERT_EQ(ddm_.saveData(h_), 1);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &defaults));
  DWORD size = 0;
  void* stored = nullptr;
  ASSERT_TRUE(spl_GetChunkedDataNamed(printer, &size, u"N_DevSize", u"N_Dev", &stored, FALSE));
  std::vector<BYTE> block(static_cast<BYTE*>(stored), static_cast<BYTE*>(stored) + size);
  GlobalFree(stored);
  const size_t fax = 24 + DMA_NONDEV_BYTES;
  ASSERT_EQ(block.size(), fax + FAKE_FAX_HEADER_BYTES + 2 * FAKE_FAX_ADDRESS_BYTES);
  for (WORD count : {WORD{2}, WORD{3}}) {
    SCOPED_TRACE(count);
    memcpy(block.data() + fax + FAKE_FAX_COUNT_OFFSET, &count, sizeof count);
    ASSERT_TRUE(
        spl_SetChunkedDataNamed(printer, block.data(), static_cast<DWORD>(block.size()), u"N_DevSize", u"N_Dev"));
    DDMHANDLE again = open();
    ASSERT_NE(again, nullptr);
    const INT expected = count == 2 ? 1 : DDM_ERR_FAILED;
    EXPECT_EQ(ddm_.accessibleData(again, DDM_KIND_FAX_ADDRESS, reinterpret_cast<const char*>(uintptr_t{2}), 0),
              expected);
    close(again);
  }
  ClosePrinter(printer);
}

// The one-time file is made once, named by the handed-out devmode only,
// holds the session's private settings as the driver's side data, and is
// deleted when the session closes.
TEST_F(DdmItemsTest, OneTimeDataGoesThroughItsFile) {
  const std::string before = text(h_, 374);
  const std::vector<BYTE> wide = devmode(h_, DDM_DEVMODE_ONE_TIME);
  const std::u16string file = oneTimeFile(wide);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(ndev_IsSideDataPathAccepted(file.c_str())) << test_Utf8(file);
  const std::u16string leaf = file.substr(file.rfind(u'\\') + 1);
  EXPECT_EQ(leaf.substr(0, 3), u"ddm");
  EXPECT_EQ(text(h_, 374), before);
  BYTE* bytes = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(ndev_ReadSideDataFile(file.c_str(), &bytes, &size));
  std::vector<BYTE> nonDev(NDEV_BLOCK_BYTES);
  BYTE* payload = nullptr;
  DWORD length = 0;
  EXPECT_TRUE(ndev_ParseSideData(std::span<const std::byte>(reinterpret_cast<std::byte*>(bytes), size), nullptr,
                                 nonDev.data(), &payload, &length));
  EXPECT_EQ(length, 10u);
  cmn_SafeGlobalFree(payload);
  cmn_SafeGlobalFree(bytes);
  // The same file again.
  EXPECT_EQ(oneTimeFile(devmode(h_, DDM_DEVMODE_ONE_TIME)), file);
  // Without the flag the devmode names what the session's does.
  const std::vector<BYTE> plain = devmode(h_, 0);
  EXPECT_EQ(test_Utf8(oneTimeFile(plain)), before);

  char host[1024];
  ASSERT_TRUE(plat_ToHostPath(file.c_str(), host, sizeof host));
  EXPECT_TRUE(fs::exists(host));
  close(h_);
  EXPECT_FALSE(fs::exists(host));
}

// The user-interface module takes the session's private settings from the
// one-time file at the start of a document: the settings it hands the
// graphics driver (escape 0x5005) carry a text set only in the session.
TEST_F(DdmItemsTest, TheDriverReadsTheOneTimeFileAtTheStartOfADocument) {
  // DMAID 0x0203 is DDMID 0x0703, a text of the NonDevBlock.
  constexpr WORD kPrivateText = 0x0203;
  constexpr DDMID kPrivateTextDdmid = 0x0703;
  ASSERT_EQ(ddm_.setStringData(h_, kPrivateText, "from ddm", 8), 1);
  const std::vector<BYTE> wide = devmode(h_, DDM_DEVMODE_ONE_TIME);
  ASSERT_FALSE(oneTimeFile(wide).empty());
  if (!fs::exists(machinePath("c/drv/uicore.dll"))) GTEST_SKIP() << "no user-interface module in this build";
  // A printer of the same driver whose graphics driver records escapes and
  // whose configuration module is the driver's own.
  constexpr const char16_t* kRecorder = u"Orim Recorder";
  std::error_code ec;
  fs::copy_file(test_ProgramFolder() + "/recdriver.dll", machinePath("c/drv/recdriver.dll"),
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(plat_SpoolerAddPrinter(kRecorder, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\recdriver.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kRecorder, u"c:\\drv\\uicore.dll"));
  seedPrinter(kRecorder);
  fs::remove(machinePath("log/recdriver-escapes.log"), ec);
  // The job starts the model's manual-duplex guide; only its start is
  // recorded, so no guide outlives the test.
  plat_SetProcessRecordOnly(TRUE);
  struct RecordOnly {
    ~RecordOnly() { plat_SetProcessRecordOnly(FALSE); }
  } recordOnly;

  HDC dc = CreateDCW(nullptr, kRecorder, nullptr, reinterpret_cast<const DEVMODEW*>(wide.data()));
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"One-time", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &doc), 0);
  StartPage(dc);
  EndPage(dc);
  EndDoc(dc);
  EXPECT_TRUE(DeleteDC(dc));

  // The first settings sent: "0x5005 in=N out=M -> R HEX".
  std::istringstream log(test_ReadHostFile(machinePath("log/recdriver-escapes.log")));
  std::vector<BYTE> settings;
  for (std::string line; std::getline(log, line) && settings.empty();) {
    std::istringstream words(line);
    std::string code, in, out, arrow, result, hex;
    words >> code >> in >> out >> arrow >> result >> hex;
    if (code != "0x5005" || hex == "-") continue;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      settings.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  ASSERT_GE(settings.size(), size_t{DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES});
  WORD type = 0;
  DWORD size = 0;
  DdmValue text{};
  ASSERT_EQ(fmap_GetValue(kPrivateTextDdmid, reinterpret_cast<DriverDevmode*>(settings.data()), nullptr, &type, &size,
                          &text),
            0);
  ASSERT_NE(text.text, nullptr);
  EXPECT_EQ(std::u16string(text.text), u"from ddm");
}

// The call pattern follows the layout version (DMAID 3): six values below
// 0x5200, the block with SPInfo from it on; the one-time call with the fax data.
TEST_F(DdmItemsTest, TheExtractionFollowsTheLayoutVersion) {
  ASSERT_LT(value(h_, 3), 0x5200u);
  clearFieldMapLog();
  devmode(h_, DDM_DEVMODE_ONE_TIME);
  std::string log = fieldMapLog();
  // The fax header without addresses is fax data too.
  EXPECT_NE(log.find("DMA_ExtractDocProp nDev=3912 tmb=30 fax=1442 sp=0 rc=1\n"
                     "DMA_ExtractOneTime nDev=0 tmb=0 fax=1442 sp=0 rc=1\n"),
            std::string::npos)
      << log;
  ASSERT_EQ(ddm_.setValue(h_, 3, 0x5200), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_ADDRESS, nullptr, 0), 1);
  clearFieldMapLog();
  devmode(h_, DDM_DEVMODE_ONE_TIME);
  log = fieldMapLog();
  EXPECT_NE(log.find("DMA_ExtractDocPropEx nDev=3912 tmb=30 fax=2184 sp=0 rc=1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DMA_ExtractOneTimeEx nDev=0 tmb=0 fax=2184 sp=0 rc=1\n"), std::string::npos) << log;
}

// A devmode that names a one-time file brings its private settings back.
TEST_F(DdmItemsTest, ReplacingTakesTheOneTimeDataBack) {
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_FAX_ADDRESS, nullptr, 0), 1);
  const std::vector<BYTE> wide = devmode(h_, DDM_DEVMODE_ONE_TIME);
  const BYTE other[] = {0x55, 0x66};
  ASSERT_EQ(ddm_.setTMBData(h_, sizeof other, other), 1);
  ASSERT_EQ(ddm_.deleteAllData(h_, DDM_KIND_FAX_ADDRESS), 1);
  clearFieldMapLog();
  ASSERT_EQ(ddm_.replaceDevmodeEx(h_, static_cast<DWORD>(wide.size()), wide.data(), 0, 0), 1);
  EXPECT_NE(fieldMapLog().find("DMA_ReplaceDocProp size rc=-5\nDMA_ReplaceDocProp fetch rc=1\n"), std::string::npos)
      << fieldMapLog();
  DWORD size = 0;
  ASSERT_EQ(ddm_.getTMBData(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(ddm_.accessibleData(h_, DDM_KIND_FAX_ADDRESS, reinterpret_cast<const char*>(uintptr_t{1}), 0), 1);
}

// W -> A -> W keeps the public fields but the names and panning fields and
// the private part byte for byte; a forged ANSI devmode is refused.
TEST_F(DdmItemsTest, AnsiDevmodesRoundTrip) {
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  const std::vector<BYTE> wide = devmode(h_, 0);
  std::vector<BYTE> ansi = devmode(h_, DDM_DEVMODE_ANSI);
  ASSERT_EQ(ansi.size(), DMA_DEVMODE_BYTES - 64);
  EXPECT_STREQ(reinterpret_cast<const char*>(ansi.data()), "Orim Office");
  EXPECT_EQ(memcmp(ansi.data() + 156, wide.data() + 220, DMA_DEVMODE_BYTES - 220), 0);
  ansi[156 + 100] ^= 0x5A;
  ASSERT_EQ(ddm_.replaceDevmodeEx(h_, static_cast<DWORD>(ansi.size()), ansi.data(), DDM_DEVMODE_ANSI, 0), 1);
  std::vector<BYTE> expected = wide;
  expected[220 + 100] ^= 0x5A;
  memset(expected.data() + offsetof(DEVMODEW, dmPanningWidth), 0, 8);
  EXPECT_EQ(devmode(h_, 0), expected);
  // dmDriverExtra claiming more than the buffer holds.
  std::vector<BYTE> forged = ansi;
  forged[offsetof(DEVMODEA, dmDriverExtra)] = 0xFF;
  forged[offsetof(DEVMODEA, dmDriverExtra) + 1] = 0x7F;
  EXPECT_EQ(ddm_.replaceDevmodeEx(h_, static_cast<DWORD>(forged.size()), forged.data(), DDM_DEVMODE_ANSI, 0),
            DDM_ERR_SIZE);
  EXPECT_EQ(ddm_.replaceDevmodeEx(h_, static_cast<DWORD>(ansi.size() + 1), ansi.data(), DDM_DEVMODE_ANSI, 0),
            DDM_ERR_SIZE);
}

// A settings image: its size query names the bytes written, it applies to
// a second session, and an image of another printer model is refused.
TEST_F(DdmItemsTest, SettingsImagesTravelBetweenSessions) {
  ASSERT_EQ(ddm_.setValue(h_, 0x0102, 5), 1);
  ASSERT_EQ(ddm_.setStringData(h_, 0x0203, "stamped", 7), 1);
  ASSERT_EQ(ddm_.applyData(h_, DDM_KIND_STAMP, "Mine", 0), 1);
  ASSERT_EQ(ddm_.setValue(h_, 0x0104, 0x12345), 1);
  DWORD size = 0;
  ASSERT_EQ(ddm_.getDDMSetting(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  std::vector<BYTE> image(size + 16, 0xEE);
  DWORD capacity = static_cast<DWORD>(image.size());
  ASSERT_EQ(ddm_.getDDMSetting(h_, &capacity, image.data()), 1);
  EXPECT_EQ(image[size], 0xEE);
  EXPECT_EQ(image[276] | image[277] << 8 | image[278] << 16 | image[279] << 24, static_cast<int>(size));
  image.resize(size);

  addSamplePrinter(u"Second Office");
  DDMHANDLE second = open("Second Office");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(ddm_.setDDMSetting(second, size, image.data()), 1);
  EXPECT_EQ(value(second, 0x0104), 0x12345u);
  EXPECT_EQ(names(second, DDM_KIND_STAMP), std::string("Mine\0\0", 6));
  ASSERT_EQ(ddm_.accessibleData(second, DDM_KIND_STAMP, "Mine", 0), 1);
  EXPECT_EQ(text(second, 0x0203), "stamped");

  std::vector<BYTE> foreign = image;
  foreign[2] = 'X';
  EXPECT_EQ(ddm_.setDDMSetting(second, size, foreign.data()), DDM_ERR_FOREIGN);
  EXPECT_EQ(ddm_.setDDMSetting(second, 200, image.data()), DDM_ERR_FAILED);
}

}  // namespace
