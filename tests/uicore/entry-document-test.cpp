// DrvDocumentProperties, DrvAdvancedDocumentProperties and
// DrvDocumentPropertySheets without a sheet, on the installed machine: the
// size query, the merge of an application's devmode into the printer's
// defaults, and what a prompt does when no sheet can be started.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "common/bytes.h"
#include "entry-fixture.h"
#include "host-print.h"
#include "platform/compstui.h"

namespace {

using DocumentPropertiesFn = PFN_DrvDocumentProperties;
using AdvancedPropertiesFn = PFN_DrvAdvancedDocumentProperties;
using DocumentSheetsFn = PFN_DrvDocumentPropertySheets;

constexpr DDMID kJobType = 334;        // locked by the test's configuration
constexpr DDMID kMarginsPerUser = 463;  // a private setting of its own
constexpr BYTE kUnwritten = 0xA5;
constexpr size_t kDmColorAt = offsetof(DEVMODEW, dmColor);

class DocumentEntryTest : public UiEntryTest {
 protected:
  void SetUp() override {
    UiEntryTest::SetUp();
    if (HasFatalFailure()) return;
    properties_ = entry<DocumentPropertiesFn>("DrvDocumentProperties");
    advanced_ = entry<AdvancedPropertiesFn>("DrvAdvancedDocumentProperties");
    sheets_ = entry<DocumentSheetsFn>("DrvDocumentPropertySheets");
    deviceSheets_ = entry<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
    printer_ = openPrinter(kSamplePrinter);
  }
  // DrvDocumentProperties into out (pre-filled with kUnwritten) from in.
  LONG properties(std::vector<BYTE>* out, std::vector<BYTE>* in, DWORD mode) {
    return properties_(nullptr, printer_, const_cast<LPWSTR>(kSamplePrinter),
                       out ? reinterpret_cast<DEVMODEW*>(out->data()) : nullptr,
                       in ? reinterpret_cast<DEVMODEW*>(in->data()) : nullptr, mode);
  }
  static std::vector<BYTE> blank() { return std::vector<BYTE>(5456, kUnwritten); }
  static void putWord(std::vector<BYTE>* bytes, size_t at, WORD value) {
    (*bytes)[at] = static_cast<BYTE>(value);
    (*bytes)[at + 1] = static_cast<BYTE>(value >> 8);
  }
  // A public-only devmode of 220 bytes: the default's public part.
  std::vector<BYTE> publicDevmode(WORD dmFields, short dmColor) {
    std::vector<BYTE> in = defaultDevmode();
    in.resize(220);
    putWord(&in, offsetof(DEVMODEW, dmSize), 220);
    putWord(&in, offsetof(DEVMODEW, dmDriverExtra), 0);
    in[offsetof(DEVMODEW, dmFields)] = static_cast<BYTE>(dmFields);
    in[offsetof(DEVMODEW, dmFields) + 1] = static_cast<BYTE>(dmFields >> 8);
    putWord(&in, kDmColorAt, static_cast<WORD>(dmColor));
    return in;
  }

  DocumentPropertiesFn properties_ = nullptr;
  AdvancedPropertiesFn advanced_ = nullptr;
  DocumentSheetsFn sheets_ = nullptr;
  PFN_DrvDevicePropertySheets deviceSheets_ = nullptr;
  HANDLE printer_ = nullptr;
};

}  // namespace

TEST_F(DocumentEntryTest, SizeQueriesOpenNothing) {
  std::vector<BYTE> out = blank();
  std::vector<BYTE> in = defaultDevmode();
  const DWORD modules = plat_LoaderModuleCount();
  EXPECT_EQ(properties(&out, &in, 0), 1568);
  EXPECT_EQ(properties(nullptr, &in, DM_COPY), 1568);
  EXPECT_EQ(properties(nullptr, nullptr, DM_COPY | DM_PROMPT), 1568);
  EXPECT_EQ(out, blank());
  EXPECT_EQ(advanced_(nullptr, printer_, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(plat_LoaderModuleCount(), modules);
  EXPECT_FALSE(std::filesystem::exists(rootPath("log/compstui.log")));

  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer_, nullptr, nullptr, nullptr, 0, 0};
  EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LPARAM>(&header)), 1568);
  EXPECT_EQ(header.cbOut, 1568u);
}

// The printer's defaults as the merge builds them: converted, with the
// configuration file's enforced settings (gray colour, and here a secure
// job locked as well).
TEST_F(DocumentEntryTest, AnOwnDevmodeRoundTrips) {
  ASSERT_TRUE(test_LockSecureJob(root()));
  std::vector<BYTE> defaults = blank();
  ASSERT_EQ(properties(&defaults, nullptr, DM_COPY), 1);
  EXPECT_EQ(number(defaults, kJobType), 1) << "enforced";
  // Merged once, the scale field follows its flag; from then on the
  // devmode comes back as it went in.
  std::vector<BYTE> in(defaults.begin(), defaults.begin() + 1568);
  std::vector<BYTE> out = blank();
  ASSERT_EQ(properties(&out, &in, DM_COPY), 1);
  in.assign(out.begin(), out.begin() + 1568);
  out = blank();
  ASSERT_EQ(properties(&out, &in, DM_COPY), 1);
  EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
  EXPECT_EQ(out[1568], kUnwritten) << "only the exchanged form is written";

  // A setting of the private part comes through; an enforced one does not.
  in = devmodeWith({{kMarginsPerUser, 1}, {kJobType, 4}});
  out = blank();
  ASSERT_EQ(properties(&out, &in, DM_UPDATE), 1);
  EXPECT_EQ(number(out, kMarginsPerUser), 1);
  EXPECT_EQ(number(out, kJobType), 1);

  // A mode without DM_UPDATE or DM_COPY writes nothing.
  out = blank();
  EXPECT_EQ(properties(&out, &in, DM_MODIFY), 1);
  EXPECT_EQ(out, blank());
}

TEST_F(DocumentEntryTest, ThePrintersDefaultsWhenTheInputIsIgnored) {
  std::vector<BYTE> defaults = blank();
  ASSERT_EQ(properties(&defaults, nullptr, DM_COPY), 1);
  std::vector<BYTE> in = devmodeWith({{kMarginsPerUser, 1}});
  struct Case {
    const char* what;
    DWORD mode;
    bool withInput;
    WORD dmSize;  // 0: as built
  } cases[] = {
      {"user default", DM_COPY | DM_USER_DEFAULT, true, 0},
      {"unknown dmSize", DM_COPY, true, 300},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    std::vector<BYTE> source = in;
    if (row.dmSize) {
      putWord(&source, offsetof(DEVMODEW, dmSize), row.dmSize);
      source.resize(row.dmSize + 1348u, 0);
    }
    std::vector<BYTE> out = blank();
    ASSERT_EQ(properties(&out, row.withInput ? &source : nullptr, row.mode), 1);
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.begin() + 1568, out.begin()));
  }
}

TEST_F(DocumentEntryTest, APublicDevmodeGivesAPublicDevmode) {
  std::vector<BYTE> in = publicDevmode(0, 0);
  std::vector<BYTE> out = blank();
  ASSERT_EQ(properties(&out, &in, DM_COPY), 1);
  EXPECT_EQ(cmn_GetLE16(out, offsetof(DEVMODEW, dmSize)), 220);
  EXPECT_EQ(cmn_GetLE16(out, offsetof(DEVMODEW, dmDriverExtra)), 0);
  EXPECT_EQ(out[220], kUnwritten) << "nothing behind the public part";
  // The public fields are the merge's: the defaults merged with themselves.
  std::vector<BYTE> defaults = blank();
  ASSERT_EQ(properties(&defaults, nullptr, DM_COPY), 1);
  std::vector<BYTE> merged = blank();
  ASSERT_EQ(properties(&merged, &defaults, DM_COPY), 1);
  EXPECT_TRUE(std::equal(merged.begin() + 72, merged.begin() + 220, out.begin() + 72));
}

// A devmode of this driver claiming a longer private part than its own, in
// a block of exactly the bytes it claims, as the printer's devmode (taken
// through the conversion) or as the application's (merged into it): the
// devmode handed out describes the 1,568 bytes written.
TEST_F(DocumentEntryTest, TheDevmodeHandedOutDescribesTheBytesWritten) {
  const std::vector<BYTE> own = defaultDevmode();
  ASSERT_EQ(own.size(), 1568u);
  const auto claiming = [&](WORD extra) {
    std::vector<BYTE> block(220u + extra, 0x3C);
    std::copy(own.begin(), own.end(), block.begin());
    putWord(&block, offsetof(DEVMODEW, dmDriverExtra), extra);
    return block;
  };
  for (bool printers : {true, false}) {
    for (WORD extra : {WORD{1348}, WORD{1349}, WORD{2000}, WORD{5348}}) {
      SCOPED_TRACE(testing::Message() << (printers ? "printer's" : "application's") << " devmode, " << extra);
      std::vector<BYTE> in = claiming(extra);
      if (printers) setDefaultDevmode(kSamplePrinter, in);
      std::vector<BYTE> out = blank();
      ASSERT_EQ(properties(&out, printers ? nullptr : &in, DM_COPY), 1);
      EXPECT_EQ(cmn_GetLE16(out, offsetof(DEVMODEW, dmSize)), 220);
      EXPECT_EQ(cmn_GetLE16(out, offsetof(DEVMODEW, dmDriverExtra)), 1348);
      EXPECT_EQ(out[1568], kUnwritten);
      if (printers) setDefaultDevmode(kSamplePrinter, own);
    }
  }
}

// The application's dmColor is taken after the merge from Windows 8 on,
// and only when its dmFields names it.
TEST_F(DocumentEntryTest, TheApplicationsColourFromWindows8) {
  std::vector<BYTE> defaults = blank();
  ASSERT_EQ(properties(&defaults, nullptr, DM_COPY), 1);
  const WORD defaultColour = cmn_GetLE16(defaults, kDmColorAt);
  const short other = defaultColour == 1 ? 2 : 1;
  struct Case {
    DWORD major, minor;
    WORD fields;
    WORD expected;
  } cases[] = {
      {6, 2, DM_COLOR, static_cast<WORD>(other)},
      {6, 2, 0, defaultColour},
      {6, 1, DM_COLOR, defaultColour},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.major << "." << row.minor << " fields " << row.fields);
    plat_SetOsVersion(row.major, row.minor, 9200);
    // The module keeps its first version answer: each row loads it anew.
    FreeLibrary(settingsModule_);
    settingsModule_ = LoadLibraryW(u"c:\\drv\\uicore.dll");
    ASSERT_NE(settingsModule_, nullptr);
    properties_ = entry<DocumentPropertiesFn>("DrvDocumentProperties");
    std::vector<BYTE> in = publicDevmode(row.fields, other);
    std::vector<BYTE> out = blank();
    ASSERT_EQ(properties(&out, &in, DM_COPY), 1);
    EXPECT_EQ(cmn_GetLE16(out, kDmColorAt), row.expected);
  }
}

// Asked for a prompt, the document settings go through the system's sheet
// library; when the sheet cannot start (the library refuses its first
// page) it answers -1 and leaves the output alone, and so does a machine
// without the library.
TEST_F(DocumentEntryTest, APromptGoesThroughTheSheetLibrary) {
  std::vector<BYTE> in = defaultDevmode();
  std::vector<BYTE> out = blank();
  writeMachineFile("log/compstui.ctl", "ADD_HPROPSHEETPAGE 1 0\n");
  plat_ActCtxCallClear();
  EXPECT_EQ(properties(&out, &in, DM_COPY | DM_PROMPT), -1);
  // The library is loaded with the module's activation context active.
  bool activated = false;
  for (DWORD i = 0; i < plat_ActCtxCallCount(); ++i) {
    PlatActCtxCall call{};
    activated |= plat_ActCtxCallGet(i, &call) && call.call == PLAT_ACTCTX_ACTIVATE && call.result;
  }
  EXPECT_TRUE(activated);
  EXPECT_EQ(advanced_(nullptr, printer_, const_cast<LPWSTR>(kSamplePrinter),
                      reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in.data())),
            0);
  EXPECT_EQ(out, blank());
  const std::vector<std::string> log = logLines("compstui.log");
  EXPECT_GE(log.size(), 2u);

  ASSERT_TRUE(DeleteFileW(u"c:\\windows\\system32\\compstui.dll"));
  removeLog("compstui.log");
  EXPECT_EQ(properties(&out, &in, DM_COPY | DM_PROMPT), -1);
  EXPECT_TRUE(logLines("compstui.log").empty());
  EXPECT_EQ(out, blank());
}

TEST_F(DocumentEntryTest, TheSheetHeaderNamesThePrinter) {
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer_, const_cast<LPWSTR>(kSamplePrinter), nullptr, nullptr,
                                0, DM_PROMPT};
  PROPSHEETUI_INFO info{sizeof info, 0x100, 0, PROPSHEETUI_REASON_GET_INFO_HEADER, nullptr, nullptr,
                        reinterpret_cast<LPARAM>(&header), 0, 0};
  PROPSHEETUI_INFO_HEADER sheet{};
  sheet.cbSize = sizeof sheet;
  ASSERT_EQ(sheets_(&info, reinterpret_cast<LPARAM>(&sheet)), 1);
  EXPECT_EQ(sheet.Flags, PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW);
  EXPECT_EQ(std::u16string(sheet.pTitle), kSamplePrinter);
  EXPECT_NE(sheet.hInst, nullptr);
  EXPECT_EQ(sheet.IconID, 64082u);

  // No sheet was made: no result to store, nothing else to do.
  SETRESULT_INFO set{sizeof set, 0, nullptr, CPSUI_OK};
  info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  EXPECT_EQ(sheets_(&info, reinterpret_cast<LPARAM>(&set)), -1);
  info.Reason = 7;
  EXPECT_EQ(sheets_(&info, 0), -1);

  // The device sheet's header names the printer the same way.
  DEVICEPROPERTYHEADER device{sizeof device, 0, printer_, const_cast<LPWSTR>(kSamplePrinter)};
  info = PROPSHEETUI_INFO{sizeof info, 0x100, 0, PROPSHEETUI_REASON_GET_INFO_HEADER, nullptr, nullptr,
                          reinterpret_cast<LPARAM>(&device), 0, 0};
  sheet = PROPSHEETUI_INFO_HEADER{};
  ASSERT_EQ(deviceSheets_(&info, reinterpret_cast<LPARAM>(&sheet)), 1);
  EXPECT_EQ(std::u16string(sheet.pTitle), kSamplePrinter);
  EXPECT_EQ(sheet.IconID, 64082u);
  info.lParamInit = 0;
  EXPECT_EQ(deviceSheets_(&info, reinterpret_cast<LPARAM>(&sheet)), -1);
  EXPECT_EQ(deviceSheets_(nullptr, reinterpret_cast<LPARAM>(&device)), -1);
}

// PrinterProperties probes the right to write the printer's data; a
// device sheet that cannot start (its first page refused) gives FALSE.
TEST_F(DocumentEntryTest, PrinterPropertiesProbesTheRightToWrite) {
  auto printerProperties = entry<PFN_PrinterProperties>("PrinterProperties");
  writeMachineFile("log/compstui.ctl", "ADD_HPROPSHEETPAGE 1 0\n");
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, PLAT_SPL_DENY_DATA_WRITE));
  EXPECT_FALSE(printerProperties(nullptr, printer_));
  EXPECT_EQ(printerData().find("Permission"), std::string::npos);
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, 0));
  EXPECT_FALSE(printerProperties(nullptr, printer_));
  DWORD type = 0, value = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Permission"), &type, reinterpret_cast<BYTE*>(&value),
                            sizeof value, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(logLines("compstui.log").empty());
  ASSERT_TRUE(DeleteFileW(u"c:\\windows\\system32\\compstui.dll"));
  EXPECT_FALSE(printerProperties(nullptr, printer_));
}

class DocumentTraceTest : public DocumentEntryTest {
 protected:
  void SetUp() override {
    traceOn_ = true;
    DocumentEntryTest::SetUp();
  }
};

TEST_F(DocumentTraceTest, EachEntryPointsExitLine) {
  // The sheets do not start: the library refuses their first pages.
  writeMachineFile("log/compstui.ctl", "ADD_HPROPSHEETPAGE 1 0\n");
  clearTrace();
  std::vector<BYTE> in = defaultDevmode();
  std::vector<BYTE> out = blank();
  properties(&out, &in, 0);
  properties(&out, &in, DM_COPY);
  properties(&out, &in, DM_COPY | DM_PROMPT);
  advanced_(nullptr, printer_, nullptr, nullptr, nullptr);
  advanced_(nullptr, printer_, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in.data()));
  sheets_(nullptr, 0);
  deviceSheets_(nullptr, 0);
  entry<PFN_PrinterProperties>("PrinterProperties")(nullptr, printer_);
  EXPECT_EQ(trace(),
            "IN <<DrvDocumentProperties\nOUT>>DrvDocumentProperties RetValue = 1568\n\n"
            "IN <<DrvDocumentProperties\nOUT>>DrvDocumentProperties RetValue = 1\n\n"
            "IN <<DrvDocumentProperties\n"
            "IN <<DrvDocumentPropertySheets\nOUT>>DrvDocumentPropertySheets RetValue = -1, fMode = 6\n\n"
            "OUT>>DrvDocumentProperties RetValue = -1\n\n"
            "IN <<DrvAdvancedDocumentProperties\nOUT>>DrvAdvancedDocumentProperties RetValue = 1568\n\n"
            "IN <<DrvAdvancedDocumentProperties\n"
            "IN <<DrvDocumentPropertySheets\nOUT>>DrvDocumentPropertySheets RetValue = -1, fMode = 22\n\n"
            "OUT>>DrvAdvancedDocumentProperties RetValue = -1\n\n"
            "IN <<DrvDocumentPropertySheets\nOUT>>DrvDocumentPropertySheets RetValue = -1, fMode = -1\n\n"
            "IN <<DrvDevicePropertySheets\nOUT>>DrvDevicePropertySheets RetValue = -1\n\n"
            "IN <<PrinterProperties\n"
            "IN <<DrvDevicePropertySheets\nOUT>>DrvDevicePropertySheets RetValue = -1\n\n"
            "OUT>>PrinterProperties RetValue = 0\n\n");
}
