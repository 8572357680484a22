// The device configuration over the module's static build: the calls made
// to a recording devconfig, the values both sources give, the tray, paper
// and media matching, the tray conditions, and the launch of the printer's
// web page and local tool.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devconfig-answers.h"
#include "common/bytes.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/ui-state.h"
#include "common/units.h"
#include "ctl-buttons.h"
#include "dcf.h"
#include "platform/testing.h"
#include "sheet.h"
#include "uicore-inner.h"
#include "script-steps.h"

namespace {

// Pass these constants themselves to handleOf and usePrinter: both compare the pointer and not the
// characters.
constexpr const char16_t* kNetPrinter = u"Orim Net";
constexpr const char16_t* kUsbPrinter = u"Orim USB";
constexpr const char16_t* kNetPort = u"IP_10.231.0.2";
// 48 - 32 = 16, so the bit sits in the second feature word. Masking it out in usePrinter gives a
// model without a community name.
constexpr DWORD kCommunityBit = 1u << 16;  // feature bit 48 (word 1)

constexpr const char* kDeviceScript = kTestDeviceAnswers;

// Tests write the answers of the recording devconfig with script(), or the monitor's values with
// monitorValue(), then call the module and read the calls made from the log. The fixture holds one
// printer for each of the two sources and one page with its sheet, which usePrinter() builds anew.
class DcfInnerTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    if (HasFatalFailure()) return;
    // The module path stays bound after its first use, so one test would pass it on to the next.
    // The binding is cleared here and again in TearDown.
    dcf_ResetBindingForTests();
    std::filesystem::create_directories(rootPath("c/driver/devcfg"));
    installDriverFile("uicore-models/devcfg/ORIMC5.DDD", "devcfg/ORIMC5.DDD");
    installDriverFile("uicore-models/devcfg/ORIMC5L.DDD", "devcfg/ORIMC5L.DDD");
    // The order counts: handleOf expects the network printer at place 0 and the USB printer at
    // place 1.
    addPrinter(kNetPrinter, kNetPort, 0);
    addPrinter(kUsbPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    // A failed ASSERT inside addPrinter returns from that helper only. Going on would let handleOf
    // index a list that is too short.
    if (HasFatalFailure()) return;
    usePrinter(kNetPrinter);
  }
  void TearDown() override {
    // The page goes first, since its window and sheet refer to the state, the settings and the
    // printer handle that are released after it.
    closePage();
    for (HANDLE printer : printers_) ClosePrinter(printer);
    // Still null when SetUp stopped before usePrinter.
    if (devSession_) ddm_CloseSession(devSession_);
    dcf_ResetBindingForTests();
    UiInnerTest::TearDown();
  }

  void addPrinter(const char16_t* name, const char16_t* port, DWORD attributes) {
    ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", port, u"c:\\driver\\prnui.dll",
                                       u"c:\\driver\\devcfg\\ORIMC5.DDD"));
    // Full access, because changing the attributes and writing printer data need more than the
    // right to print.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults));
    // Kept at once, so that TearDown closes the handle even if one of the checks below fails.
    printers_.push_back(printer);
    DWORD needed = 0;
    // Asks for the size only; this call is expected to fail and to fill in needed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    PRINTER_INFO_2W info;
    // The structure is copied, but its string pointers still lead into buffer, which therefore has
    // to live until SetPrinterW is done.
    memcpy(&info, buffer.data(), sizeof info);
    // Replaces all attributes of the new printer, so 0 also clears what the spooler may have set
    // by itself.
    info.Attributes = attributes;
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
  }
  // Any pointer but kNetPrinter gives the second printer. Printers added by a test have to be
  // taken from printers_ directly.
  HANDLE handleOf(const char16_t* name) { return name == kNetPrinter ? printers_[0] : printers_[1]; }

  // A page of a sheet for the printer, with the model's defaults as its
  // settings and its feature words.
  void usePrinter(const char16_t* name, DWORD featureWord1Mask = ~0u) {
    // The old sheet and settings are released before state_ and set_ are filled anew, since the
    // old sheet was created on both.
    closePage();
    // Opened once and kept for the whole test. It comes from the network printer, as SetUp picks
    // that one first, and serves the USB printer too because both use the same model file.
    if (!devSession_) devSession_ = ddm_OpenSession(handleOf(name));
    ASSERT_NE(devSession_, nullptr);
    state_ = UiState{};
    state_.printer = handleOf(name);
    state_.session = devSession_;
    state_.permission = 1;
    state_.portName = const_cast<WCHAR*>(name == kNetPrinter ? kNetPort : u"USB001");
    cmn_GetFeatureBits(&devSession_->main, state_.featureWords);
    // The mask can only take features away; the default of all ones leaves the model's words as
    // they are.
    state_.featureWords[1] &= featureWord1Mask;
    ASSERT_TRUE(ses_InitSettingsSet(&set_));
    ASSERT_TRUE(ddm_BuildDefaults(devSession_, set_.devmode, set_.printerData, name));
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    page_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
    // The module gets from a page to its sheet through this pointer, so a page without it could
    // not be used in the calls below.
    SetWindowLongPtrW(page_, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet_));
  }
  void closePage() {
    // Also runs before anything was made, at the first usePrinter, and again in TearDown; the
    // window pointer is cleared so that it is not destroyed twice.
    if (page_) DestroyWindow(page_);
    page_ = nullptr;
    ses_Destroy(&sheet_);
    ses_FreeSettingsSet(&set_);
  }

  std::string logPath() { return rootPath("log/devconfig-fake.log"); }
  void script(const std::string& text) {
    std::filesystem::create_directories(rootPath("log"));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // module is called.
    std::ofstream(rootPath("log/devconfig-fake.ctl"), std::ios::out | std::ios::trunc) << text;
    // Every script starts a new log. A script of no text thus also serves to forget the calls made
    // so far.
    std::filesystem::remove(logPath());
  }
  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    // A log that does not exist gives an empty list, which is how a test sees that devconfig was
    // not called. Check for that before using back().
    std::ifstream in(logPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  DcfOpenArgs args() {
    DcfOpenArgs out;
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(dcf_BuildOpenArgs(devSession_, state_.portName, u"Orim C5/500-PS Color", &out));
    return out;
  }
  // The language monitor's values of the USB printer.
  void monitorValue(const char16_t* name, const void* data, DWORD size) {
    // Stored as binary printer data. The size is part of what the module checks, so callers pass
    // the exact size of the value's type.
    ASSERT_EQ(SetPrinterDataW(handleOf(kUsbPrinter), const_cast<LPWSTR>(name), REG_BINARY,
                              static_cast<BYTE*>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // "LM_InputTray" of trays {number, class, variant, media, -, feed, cross, direction}.
  static std::vector<BYTE> trayList(const std::vector<std::array<DWORD, 8>>& trays, DWORD count) {
    // Four bytes for the count, then 32 for each tray. Field f of tray t lies at 4 + 32t + 4f:
    // field 5 of the second tray starts at 4 + 32 + 20 = 56.
    std::vector<BYTE> bytes(4 + 32 * trays.size());
    // The count is given apart from the trays, so that a test can announce more trays than the
    // list holds.
    cmn_StoreLE32(bytes.data(), count);
    for (size_t t = 0; t < trays.size(); ++t)
      for (size_t f = 0; f < 8; ++f) cmn_StoreLE32(&bytes[4 + 32 * t + 4 * f], trays[t][f]);
    return bytes;
  }

  std::vector<HANDLE> printers_;
  DdmSession* devSession_ = nullptr;
  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace

// The full list of calls is compared, so both the order and the absence of others count. The
// language and the mode come first, then the community name or the address to try, and the
// selection last, when all attributes are in place.
TEST_F(DcfInnerTest, TheSessionSetsItsAttributesInOrder) {
  struct Case {
    const char* what;
    WORD mode;
    const char* tryAddress;
    DWORD featureMask;
    std::vector<std::string> expected;
  } cases[] = {
      {"port, community", DCF_MODE_PORT, nullptr, ~0u,
       {"OpenDevice \"portaddr.dll\" \"devquery.dll\" -> device", "SetAttribute _VTZADC_LangId 1033 -> 0",
        "SetAttribute _VTZADC_Mode 1 -> 0", "SetAttribute _VTZADC_CommunityName \"public\" -> 0",
        "SelectDevice window \"IP_10.231.0.2\" \"Orim C5/500-PS Color\" "
        "\"1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3\" -> 0"}},
      {"address, no community", DCF_MODE_ADDRESS, "10.231.0.5", ~kCommunityBit,
       {"OpenDevice \"portaddr.dll\" \"devquery.dll\" -> device", "SetAttribute _VTZADC_LangId 1033 -> 0",
        "SetAttribute _VTZADC_Mode 2 -> 0", "SetAttribute _VTZADC_EWSTryAddress \"10.231.0.5\" -> 0",
        "SelectDevice window \"IP_10.231.0.2\" \"Orim C5/500-PS Color\" "
        "\"1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3\" -> 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds a new page for each case, so that the masked feature word belongs to that case only.
    usePrinter(kNetPrinter, c.featureMask);
    ASSERT_TRUE(test_SetTypedText(set_.devmode, set_.printerData, DCF_COMMUNITY, u"public"));
    // The text went into set_ after the sheet was created, so it has to be copied into the
    // settings the sheet works on. The second case stores the community name too; only the missing
    // feature keeps it out of the calls.
    ses_CopySettingsSet(sheet_->current, &set_);
    script("");
    const DcfOpenArgs open = args();
    AdcDevice* device = dcf_OpenSession(page_, &open, c.mode, c.tryAddress);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(calls(), c.expected);
    // The caller owns the open device. It is closed after the log was compared, so that no closing
    // line shows up in the expected calls.
    EXPECT_EQ(dcf_CallCloseDevice(device), 0);
  }
}

TEST_F(DcfInnerTest, ARefusedAttributeOrSelectionClosesTheDevice) {
  // One refusal at each kind of step: two attributes and the selection. In each case the device
  // was already open.
  for (const char* line : {"refuse _VTZADC_LangId\n", "refuse _VTZADC_Mode\n", "select 4\n"}) {
    SCOPED_TRACE(line);
    script(line);
    const DcfOpenArgs open = args();
    EXPECT_EQ(dcf_OpenSession(page_, &open, DCF_MODE_PORT, nullptr), nullptr);
    const std::vector<std::string> log = calls();
    // back() on an empty list would be undefined, hence the ASSERT.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "CloseDevice -> 0");
  }
  // The open itself fails here. There is no device to close, and the log has to end with that
  // single call.
  script("open 0\n");
  const DcfOpenArgs open = args();
  EXPECT_EQ(dcf_OpenSession(page_, &open, DCF_MODE_PORT, nullptr), nullptr);
  EXPECT_EQ(calls(), std::vector<std::string>{"OpenDevice \"portaddr.dll\" \"devquery.dll\" -> null"});
}

TEST_F(DcfInnerTest, TheModulePathOfTheFirstUseStays) {
  // The first call binds the path. Giving the same one again is accepted, another one or null is
  // refused.
  EXPECT_TRUE(dcf_SetModulePath("c:\\drv\\devconfig.dll"));
  EXPECT_TRUE(dcf_SetModulePath("c:\\drv\\devconfig.dll"));
  EXPECT_FALSE(dcf_SetModulePath("c:\\other\\devconfig.dll"));
  EXPECT_FALSE(dcf_SetModulePath(nullptr));
  // devconfig is not there: the open answers null, the other calls 1.
  EXPECT_EQ(dcf_CallOpenDevice("portaddr.dll", "devquery.dll"), nullptr);
  LONG value = 0;
  EXPECT_EQ(dcf_CallGetValueInteger(nullptr, "NumberOfInputTray", 0, &value), 1);
  // With the first path still bound any other would be refused anyway, and the length would not be
  // what is tested.
  dcf_ResetBindingForTests();
  // One character more than the 260 of MAX_PATH.
  EXPECT_FALSE(dcf_SetModulePath(std::string(261, 'a').c_str()));
}

TEST_F(DcfInnerTest, TheDevconfigSourceFillsTheResult) {
  script(kDeviceScript);
  // The sheet's own paper sizes, handed in beside those of the model, in tenths of a millimetre.
  const std::vector<DcfPaperSize> papers = {{257, 1000, 1480}};
  DeviceConfigResult* result = nullptr;
  ASSERT_TRUE(dcf_GetAutoConfiguration(page_, devSession_, kNetPort, u"Orim C5/500-PS Color",
                                       static_cast<WORD>(papers.size()), papers.data(), &result));
  // The result belongs to the caller, who gives it back with dcf_FreeAutoConfiguration below.
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(test_SettingText(result->networkAddress), "10.231.0.2");
  EXPECT_EQ(result->networkAddress->id, DCF_NETWORK_ADDRESS);
  EXPECT_EQ(test_SettingText(result->community), "public");
  // Target 3: the duplex module, the tray type of index 2, the firmware
  // level 1.2.7 (above 1.2.0: the second pair).
  EXPECT_EQ(test_SettingEntries(result->options, result->optionCount),
            (std::vector<std::string>{"4103=1", "5135=3", "4100=2"}));
  // The others: memory, the printer's name, the ROM version without its
  // text, the finisher 20 -> 2.
  EXPECT_EQ(test_SettingEntries(result->others, result->otherCount),
            (std::vector<std::string>{"4098=512", "8210=\"office-printer\"", "8211=\"(dropped)\"", "5134=2"}));
  // Six entries per device tray. Tray 1 (key 1): A4 portrait, stationery;
  // tray 2 (key 269): 120 x 200 mm custom within its range, direction 2,
  // the second user paper with its name; tray 7 matches no driver tray.
  ASSERT_EQ(result->trayCount, 18);
  // Only filled entries are listed: five for the first tray, six for the second with its media
  // name, none for the third, so 11 of the 18. The ids of the second tray are one higher than
  // those of the first, as 6145 and 6146.
  EXPECT_EQ(test_SettingEntries(result->trays, result->trayCount),
            (std::vector<std::string>{"6145=9", "6190=2100", "6205=2970", "6160=1", "6175=3", "6146=275", "6191=1200",
                                      "6206=2000", "6161=2", "6176=14", "6402=\"Thin Card\""}));
  // Frees the result once; a null pointer is refused with FALSE.
  EXPECT_TRUE(dcf_FreeAutoConfiguration(result));
  EXPECT_FALSE(dcf_FreeAutoConfiguration(nullptr));
  // The device was closed.
  EXPECT_EQ(calls().back(), "CloseDevice -> 0");
}

TEST_F(DcfInnerTest, AFailedReadingGivesNothing) {
  // Each pass takes one answer out of an otherwise complete script, from the address up to a
  // single tray's media. One missing reading is enough to give up the whole result.
  for (const char* drop : {"text _VTZADC_NetworkAddress", "int NumberOfInputTray", "text InputTrayMediaType 1",
                           "text _VTZADC_CommunityName"}) {
    SCOPED_TRACE(drop);
    std::string text = kDeviceScript;
    const size_t at = text.find(drop);
    // Without this a renamed line in the script would go unnoticed and the pass would test
    // nothing.
    ASSERT_NE(at, std::string::npos);
    // Removes the line from its start through its line break, so the next line stays whole.
    text.erase(at, text.find('\n', at) + 1 - at);
    script(text);
    // Starts as a pointer that is not null and must not be used, to prove that the failing call
    // clears it.
    DeviceConfigResult* result = reinterpret_cast<DeviceConfigResult*>(1);
    EXPECT_FALSE(dcf_GetAutoConfiguration(page_, devSession_, kNetPort, u"Orim", 0, nullptr, &result));
    EXPECT_EQ(result, nullptr);
    // The device is closed on the failing way as well.
    EXPECT_EQ(calls().back(), "CloseDevice -> 0");
  }
}

TEST_F(DcfInnerTest, TheLanguageMonitorSourceFillsTheResult) {
  usePrinter(kUsbPrinter);
  // Two bytes for this value and four for the numbers below: the variables have the types the
  // monitor's values are stored in.
  const WORD duplex = 1;
  monitorValue(u"LM_DuplexModule", &duplex, 2);
  const LONG memory = 256;
  monitorValue(u"LM_MemorySizeInMByte", &memory, 4);
  // 256 characters of two bytes are the 512 bytes a text has to have, whatever its length. The
  // whole array is stored, not just the name.
  WCHAR name[256] = {};
  memcpy(name, u"usb-printer", sizeof u"usb-printer");
  monitorValue(u"LM_SysName", name, sizeof name);
  // A text of another size than 512 bytes is not read.
  monitorValue(u"LM_PrinterRomVersion", name, 510);
  const LONG finisher = 10;
  monitorValue(u"LM_FinisherType", &finisher, 4);
  // The first tray has feed 2970 and cross 2100, A4 in tenths of a millimetre. Times 100 these are
  // the units devconfig gives, so both sources can share the paper matching. The second tray, 2000
  // by 1200, is no driver paper and becomes the custom size 275.
  const std::vector<BYTE> list = trayList({{1, 3, 1, 24, 0, 2970, 2100, 1}, {2, 4, 0, 13, 0, 2000, 1200, 3}}, 2);
  monitorValue(u"LM_InputTray", list.data(), static_cast<DWORD>(list.size()));
  script("");
  DeviceConfigResult* result = nullptr;
  ASSERT_TRUE(dcf_GetAutoConfiguration(page_, devSession_, u"USB001", u"Orim", 0, nullptr, &result));
  // This source has no network address to give; the missing setting does not make the reading
  // fail.
  EXPECT_EQ(result->networkAddress, nullptr);
  EXPECT_EQ(test_SettingText(result->community), "");
  // The firmware level reads 1 from the language monitor; InputTrayType of
  // index 2 is not a value the monitor keeps.
  EXPECT_EQ(test_SettingEntries(result->options, result->optionCount), (std::vector<std::string>{"4103=1", "4100=1"}));
  // No entry 8211: the ROM version above was stored with 510 bytes. Finisher 10 is read as 1.
  EXPECT_EQ(test_SettingEntries(result->others, result->otherCount),
            (std::vector<std::string>{"4098=256", "8210=\"usb-printer\"", "5134=1"}));
  // Sizes x 100; media 24 is "fineQuality(reverse)" (no driver media: 28),
  // media 13 "customPaper1" without a user name.
  EXPECT_EQ(test_SettingEntries(result->trays, result->trayCount),
            (std::vector<std::string>{"6145=9", "6190=2100", "6205=2970", "6160=1", "6175=28", "6146=275", "6191=1200",
                                      "6206=2000", "6161=1", "6176=13"}));
  dcf_FreeAutoConfiguration(result);
  // devconfig was never asked.
  EXPECT_TRUE(calls().empty());
}

TEST_F(DcfInnerTest, LanguageMonitorTrayValues) {
  const HANDLE printer = handleOf(kUsbPrinter);
  const auto read = [&](const char* name, WORD index) {
    // Set to a value no tray has; a refused reading gives -99, so the two kinds of failure can be
    // told apart.
    LONG value = -1;
    return dcf_GetDeviceValue(DCF_KIND_INT, &printer, nullptr, name, index, &value) ? value : -99;
  };
  const std::vector<BYTE> three =
      trayList({{1, 3, 1, 0, 0, 1, 2, 3}, {2, 3, 0, 0, 0, 4, 5, 6}, {3, 4, 0, 0, 0, 7, 8, 9}}, 3);
  monitorValue(u"LM_InputTray", three.data(), static_cast<DWORD>(three.size()));
  EXPECT_EQ(read("NumberOfInputTray", 0), 3);
  // The level depends on class and variant together: class 3 with variant 1 gives 4, class 3 with
  // variant 0 gives 3, and class 4 gives 5.
  EXPECT_EQ(read("InputTrayMaxCapacityLevel", 0), 4);
  EXPECT_EQ(read("InputTrayMaxCapacityLevel", 1), 3);
  EXPECT_EQ(read("InputTrayMaxCapacityLevel", 2), 5);
  // Three trays have the indexes 0 to 2. The next one is refused and not read from behind the
  // list.
  EXPECT_EQ(read("InputTrayMaxCapacityLevel", 3), -99);
  EXPECT_EQ(read("InTrayEx1", 0), 1);
  EXPECT_EQ(read("InTrayEx2", 0), 0);
  // The cross size of the third tray, the 8 in {3, 4, 0, 0, 0, 7, 8, 9}.
  EXPECT_EQ(read("InputTrayMediaDimXFeedDirChosen", 2), 8);
  EXPECT_EQ(read("InputTrayMediaDirection", 3), -99);
  WCHAR text[DCF_TEXT_CHARS] = {};
  // Media number 0 is a valid text and not a failed reading.
  ASSERT_TRUE(dcf_GetDeviceValue(DCF_KIND_TEXT, &printer, nullptr, "InputTrayMediaType", 0, text));
  EXPECT_EQ(std::u16string(text), u"Anything");
  // A damaged list is not used: a count of all ones, a count whose size
  // overflows 32 bits, a size other than announced.
  for (DWORD count : {0xFFFFFFFFu, 0x08000001u, 4u}) {
    SCOPED_TRACE(count);
    // A new copy each time, so that the count is the only damage.
    std::vector<BYTE> bad = three;
    cmn_StoreLE32(bad.data(), count);
    monitorValue(u"LM_InputTray", bad.data(), static_cast<DWORD>(bad.size()));
    EXPECT_EQ(read("NumberOfInputTray", 0), -99);
    EXPECT_EQ(read("InTrayEx1", 0), -99);
  }
}

TEST_F(DcfInnerTest, TheSourceIsTheLanguageMonitorOnlyForABidirectionalUsbPort) {
  EXPECT_FALSE(dcf_UsesLanguageMonitor(handleOf(kNetPrinter)));
  EXPECT_TRUE(dcf_UsesLanguageMonitor(handleOf(kUsbPrinter)));
  addPrinter(u"Plain USB", u"USB002", 0);
  // The port's name need not begin with "USB" for the monitor to be used; the first of these two
  // shows that such a name alone is not enough either.
  addPrinter(u"Vendor USB", u"ORIMUSB1", PRINTER_ATTRIBUTE_ENABLE_BIDI);
  // Places 2 and 3, behind the two printers SetUp added.
  EXPECT_FALSE(dcf_UsesLanguageMonitor(printers_[2]));
  EXPECT_TRUE(dcf_UsesLanguageMonitor(printers_[3]));
}

TEST(DcfMatching, TrayPapers) {
  const std::vector<DcfPaperSize> driver = {{9, 2100, 2970}, {1, 2159, 2794}};
  const std::vector<DcfPaperSize> table = {{300, 1000, 1000}, {301, 2970, 2100}};
  const DddSizePair customMin{1000, 1480}, customMax{2970, 4320};
  struct Case {
    // In thousandths of a millimetre, 100 times the unit of the tables: 297000 is the 2970 of A4.
    LONG feed, cross;
    std::vector<WORD> tray;
    // The order of the tries shows in the cases: a driver paper the tray lists, then the size
    // table, then the custom size 275, and 273 when nothing fits. With 212000 the size 2120 x 2970
    // lies between 1000 x 1480 and 2970 x 4320; a feed of 5000 exceeds the 4320. An unknown feed
    // of -1 also ends at 273.
    WORD expected;
  } cases[] = {
      {297000, 210000, {9}, 9},             // exact, either orientation
      {210000, 297000, {9, 1}, 9},
      {297000, 210000, {1}, 301},           // the tray does not list A4: the size table
      {297000, 210900, {9}, 301},           // 900 off: the size table
      {297000, 212000, {9}, 275},           // within the custom range
      {500000, 212000, {9}, 273},           // beyond it
      {-1, 210000, {9}, 273},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.feed << " x " << c.cross);
    EXPECT_EQ(dcf_MatchTrayPaper(c.feed, c.cross, c.tray, driver, static_cast<WORD>(table.size()), table.data(),
                                 customMin, customMax),
              c.expected);
  }
}

TEST(DcfMatching, TrayMedia) {
  const std::vector<DcfMedia> media = {{3, u"stationery"}, {13, u"customPaper1"}, {14, u"customPaper2"}};
  struct Case {
    const char16_t* device;
    // 28 stands for no driver media. A name in brackets is taken from a custom paper, but makes
    // "stationery" unknown.
    WORD code;
    const char16_t* user;
  } cases[] = {
      {u"stationery", 3, u""},          {u"customPaper1", 13, u""},         {u"customPaper2(Card)", 14, u"Card"},
      {u"stationery(Card)", 28, u""},   {u"customPaper3", 28, u""},         {u"", 28, u""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, to show that the name is emptied when the device's text has none, also
    // when no media matches.
    std::u16string user = u"left over";
    EXPECT_EQ(dcf_MatchTrayMedia(c.device, media, &user), c.code) << test_Utf8(c.device);
    EXPECT_EQ(user, c.user);
  }
  // The codes do not run on with the names: customPaper1 is 13, yet customPaper5 is 21 and not 17.
  EXPECT_EQ(std::u16string(dcf_MediaName(21)), u"customPaper5");
  EXPECT_EQ(std::u16string(dcf_MediaName(31)), u"Anything");
}

TEST(DcfConditions, OperatorsLinksAndTypes) {
  const auto option = [](DDMID id, WORD type, LONG number) {
    SettingValue v{};
    v.id = id;
    v.type = type;
    // Copies the number by its type, so that the union member belonging to that type is the one
    // filled.
    val_Copy(type, &v.value, &number);
    return v;
  };
  SettingValue text{};
  text.id = 30;
  text.type = CMN_TYPE_WSTR;
  text.value.text = u"abc";
  const std::vector<SettingValue> options = {option(10, CMN_TYPE_WORD, 5), option(11, CMN_TYPE_FLAGS, 1),
                                             option(12, CMN_TYPE_SHORT, -3), text};
  // Builds "option id, operator, number" with the option on the left: operator 3 with 4 reads 5 >
  // 4 for option 10. Type 2 compares signed, so option 12 with its -3 is below 0; read unsigned it
  // would be 65533 and fail.
  const auto cond = [&](BYTE op, SHORT id, BYTE type, LONG number, BYTE link) {
    DddCondition c{};
    c.attr.op = op;
    c.attr.ddmid = id;
    c.attr.value.type = type;
    c.attr.value.owned.resize(4);
    memcpy(c.attr.value.owned.data(), &number, 4);
    c.attr.value.data = c.attr.value.owned.data();
    c.attr.value.size = 4;
    c.attr.value.count = 1;
    c.link = link;
    return c;
  };
  DddCondition textCond = cond(1, 30, CMN_TYPE_WSTR, 0, 3);
  const std::u16string abc = u"abc";
  // Eight bytes: three characters and the terminator.
  textCond.attr.value.owned.assign(reinterpret_cast<const BYTE*>(abc.c_str()),
                                   reinterpret_cast<const BYTE*>(abc.c_str()) + 8);
  // Assigning may have moved the bytes, so the pointer set by cond() is renewed.
  textCond.attr.value.data = textCond.attr.value.owned.data();
  struct Case {
    const char* what;
    // Link 1 joins conditions that must all hold, link 2 a chain in which one is enough, and link
    // 3 ends a group. In the last case 5 = 6 fails in a group of its own, but the group after it
    // holds and decides.
    std::vector<DddCondition> conditions;
    // -1 when a condition cannot be evaluated, 0 when the last group fails, otherwise how many of
    // its conditions held: the four comparisons joined by link 1 give 4.
    int expected;
  } cases[] = {
      {"= holds", {cond(1, 10, 3, 5, 3)}, 1},
      {"!= fails", {cond(2, 10, 3, 5, 3)}, 0},
      {"> >= < <=", {cond(3, 10, 3, 4, 1), cond(4, 10, 3, 5, 1), cond(5, 10, 3, 6, 1), cond(6, 10, 3, 5, 3)}, 4},
      {"7 reads as =", {cond(7, 10, 3, 5, 3)}, 1},
      {"signed 16-bit", {cond(5, 12, 2, 0, 3)}, 1},
      {"flag =", {cond(1, 11, 1, 1, 3)}, 1},
      {"flag > cannot compare", {cond(3, 11, 1, 0, 3)}, -1},
      {"unknown operator", {cond(9, 10, 3, 5, 3)}, -1},
      {"no such option", {cond(1, 99, 3, 5, 3)}, -1},
      {"text equality", {textCond}, 1},
      {"a chain needs one", {cond(1, 10, 3, 1, 2), cond(1, 10, 3, 5, 3)}, 1},
      {"a chain of none", {cond(1, 10, 3, 1, 2), cond(1, 10, 3, 2, 3)}, 0},
      {"a false one fails its group", {cond(1, 10, 3, 5, 1), cond(1, 10, 3, 6, 1), cond(1, 10, 3, 5, 3)}, 0},
      {"the last group answers", {cond(1, 10, 3, 6, 3), cond(1, 10, 3, 5, 1), cond(2, 10, 3, 6, 4)}, 2},
  };
  for (const Case& c : cases) {
    // The copies' values point at their own bytes.
    std::vector<DddCondition> conditions = c.conditions;
    // A copied condition would otherwise still point at the bytes of the one it was copied from,
    // and those were temporaries of the table above.
    for (DddCondition& condition : conditions) condition.attr.value.data = condition.attr.value.owned.data();
    EXPECT_EQ(dcf_EvalConditions(conditions, options), c.expected) << c.what;
  }
}

TEST_F(DcfInnerTest, TheWebPageOpensAtTheAddressDevconfigFinds) {
  // Written straight into the sheet's current settings, from where the address to try first is
  // taken.
  ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, DCF_NETWORK_ADDRESS,
                                u"10.231.0.9"));
  struct Case {
    const char* address;
    // ShellExecute reports success with values above 32, so 32 is the highest answer that still
    // means failure.
    INT_PTR shellAnswer;  // 0: none scripted
    BOOL expected;
  } cases[] = {{"10.231.0.2", 0, TRUE}, {"10.231.0.2", 32, FALSE}, {"10.231.0.256", 0, FALSE}, {"printer.local", 0, FALSE}};
  // The page's web-page button (3831) answers 0 when the page opened, 1
  // otherwise, after the push button's own steps.
  const ControlRecord button = {3831, 0, nullptr, CTL_PUSHBUTTON, ctl_WebPageButton, nullptr, UI_NONE, UI_NONE, nullptr};
  // Every address is used twice, by direct call and through the button, whose answer is the
  // reverse: 0 for success.
  for (const Case& c : cases)
  for (bool viaButton : {false, true}) {
    SCOPED_TRACE(std::string(c.address) + (viaButton ? " through the button" : ""));
    script(std::string("text _VTZADC_NetworkAddress 0 ") + c.address + "\n");
    // Drops the records of the pass before, as the count below has to be that of this pass alone.
    plat_ModalClear();
    plat_ScriptBegin();
    if (c.shellAnswer) {
      test_ScriptAnswer(PLAT_MODAL_SHELLEXECUTE, c.shellAnswer);
    }
    ControlContext context{};
    ctx_Init(&context, page_, nullptr, 6, WM_COMMAND, UI_KIND_PAGE);
    if (viaButton) {
      EXPECT_EQ(button.handler(&context, WM_COMMAND, MAKEWPARAM(3831, BN_CLICKED), 0, &button, nullptr),
                c.expected ? 0 : 1);
    } else {
      EXPECT_EQ(dcf_OpenWebPage(&context), c.expected);
    }
    plat_ScriptEnd();
    const bool started = std::string(c.address) == "10.231.0.2";
    ASSERT_EQ(plat_ModalCount(), started ? 1u : 0u);
    if (started) {
      PlatModalRecord record{};
      ASSERT_TRUE(plat_ModalGet(0, &record));
      EXPECT_EQ(record.kind, static_cast<DWORD>(PLAT_MODAL_SHELLEXECUTE));
      EXPECT_EQ(std::u16string(record.caption), u"open");
      EXPECT_EQ(std::u16string(record.text), u"http://10.231.0.2/");
      EXPECT_EQ(record.style, static_cast<UINT>(SW_SHOW));
    }
    // Mode 2 with the stored address to try first.
    const std::vector<std::string> log = calls();
    EXPECT_NE(std::find(log.begin(), log.end(), "SetAttribute _VTZADC_EWSTryAddress \"10.231.0.9\" -> 0"), log.end());
    // Holds for refused addresses too: the device is closed whatever becomes of the page.
    EXPECT_EQ(log.back(), "CloseDevice -> 0");
  }
}

TEST_F(DcfInnerTest, TheLocalToolStartsForARegisteredModel) {
  usePrinter(kUsbPrinter);
  // Process starts are only written to the log from here on; no program is run.
  plat_SetProcessRecordOnly(TRUE);
  struct RecordOnly {
    // The destructor switches this off again even when an ASSERT leaves the test early, so later
    // tests are not affected.
    ~RecordOnly() { plat_SetProcessRecordOnly(FALSE); }
  } recordOnly;
  const auto processLog = [&] {
    std::ifstream in(rootPath("log/process.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  ControlContext context{};
  ctx_Init(&context, page_, nullptr, 6, WM_COMMAND, UI_KIND_PAGE);
  // Not registered: no tool, and the web page is tried (devconfig answers no address).
  script("");
  // Neither the tool's path nor the model is in the registry yet.
  EXPECT_FALSE(dcf_LaunchLocalTool(handleOf(kUsbPrinter), devSession_));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orim\\Printer Tool", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            static_cast<LSTATUS>(ERROR_SUCCESS));
  // The space in the path is wanted: the command line checked below has to put the program in
  // quotes.
  const std::u16string tool = u"c:\\tools\\orim tool.exe";
  // The size of a REG_SZ value counts bytes and includes the terminator, hence one more character
  // and two bytes each.
  ASSERT_EQ(RegSetValueExW(key, u"ToolPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(tool.c_str()),
                           static_cast<DWORD>((tool.size() + 1) * 2)),
            static_cast<LSTATUS>(ERROR_SUCCESS));
  RegCloseKey(key);
  // The model is registered by the mere existence of this key; no value is set in it. The slash is
  // part of the name, as only backslashes separate registry keys.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orim\\Printer Tool\\Models\\Orim C5/500-PS Color", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            static_cast<LSTATUS>(ERROR_SUCCESS));
  RegCloseKey(key);
  // Gives the registered path a file to point at.
  std::filesystem::create_directories(rootPath("c/tools"));
  std::ofstream(rootPath("c/tools/orim tool.exe")) << "tool";
  // The script is still empty, so devconfig has no address to give and success can only come from
  // the tool, which is tried before the web page.
  EXPECT_TRUE(dcf_OpenWebPage(&context));
  EXPECT_NE(processLog().find("CreateProcessW program=c:\\tools\\orim tool.exe line=\"c:\\tools\\orim tool.exe\" "
                              "/L:Orim USB -> recorded"),
            std::string::npos)
      << processLog();
  // A quote in the printer's name starts nothing.
  addPrinter(u"Orim \"USB\"", u"USB003", PRINTER_ATTRIBUTE_ENABLE_BIDI);
  // The whole log is compared, so an attempt of any form would show.
  const std::string before = processLog();
  EXPECT_FALSE(dcf_LaunchLocalTool(printers_.back(), devSession_));
  EXPECT_EQ(processLog(), before);
}
