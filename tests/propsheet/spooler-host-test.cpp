// The spooler's calls into a printer's configuration module: document
// properties with and without the sheet, the advanced sheet, the printer's
// properties, device capabilities, and the missing module or export.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/compstui.h"
#include "propsheet-fixture.h"

namespace {

using Lines = std::vector<std::string>;

class SpoolerHostTest : public InstalledSheetTest {
 protected:
  void SetUp() override {
    InstalledSheetTest::SetUp();
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    InstalledSheetTest::TearDown();
  }
  LONG Properties(DWORD mode, std::vector<BYTE>* out, const std::vector<BYTE>* in = nullptr) {
    std::u16string name = kPrinter;
    return DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<PDEVMODEW>(out->data()),
                               in != nullptr ? reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in->data())) : nullptr,
                               mode);
  }
  static WORD Field(const std::vector<BYTE>& devmode, size_t offset) {
    WORD value = 0;
    memcpy(&value, devmode.data() + offset, sizeof value);
    return value;
  }
  HANDLE printer_ = nullptr;
};

TEST_F(SpoolerHostTest, WithoutPromptTheModuleAnswersAlone) {
  std::vector<BYTE> out(1568, 0);
  std::u16string name = kPrinter;
  const DWORD before = plat_LoaderModuleCount();
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 1568);
  const DWORD loaded = plat_LoaderModuleCount();
  EXPECT_GT(loaded, before);
  EXPECT_EQ(Properties(DM_OUT_BUFFER, &out), 1);
  // The module stays loaded between calls: the next call loads nothing.
  EXPECT_EQ(plat_LoaderModuleCount(), loaded);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data())), u"Sheet Test");
  // The first call asks the size, the second has it as cbOut.
  EXPECT_EQ(LogLines("sheetui.log"), (Lines{"DrvDocumentPropertySheets null fMode=0x00 cbOut=0 -> 1568",
                                            "DrvDocumentPropertySheets null fMode=0x00 cbOut=0 -> 1568",
                                            "DrvDocumentPropertySheets null fMode=0x02 cbOut=1568 -> 1"}));
  // No sheet was shown and the library was never asked.
  EXPECT_TRUE(LogLines("compstui.log").empty());
  // A printer opened by name for the call.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0), 1568);
}

// The module the spooler keeps for the driver goes at a machine reset, and
// at the next call once the driver names another file or its file changes.
TEST_F(SpoolerHostTest, TheModuleIsKeptUntilTheDriverChanges) {
  std::u16string name = kPrinter;
  const DWORD before = plat_LoaderModuleCount();
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\sheetui.dll"), nullptr);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 1568);
  HMODULE kept = GetModuleHandleW(u"c:\\drv\\sheetui.dll");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(plat_LoaderModuleRefs(kept), 1u) << "only the spooler holds it";
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 1568);
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\sheetui.dll"), kept);
  EXPECT_EQ(plat_LoaderModuleRefs(kept), 1u);

  // A reset frees it and everything it loaded.
  plat_ResetMachineFacts();
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\sheetui.dll"), nullptr);
  EXPECT_EQ(plat_LoaderModuleCount(), before);

  // The driver entry names another file: the old module goes at the next call.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 1568);
  std::error_code ec;
  std::filesystem::copy_file(rootPath("c/drv/sheetui.dll"), rootPath("c/drv/sheetui2.dll"), ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\sheetui2.dll"));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 1568);
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\sheetui.dll"), nullptr);
  EXPECT_NE(GetModuleHandleW(u"c:\\drv\\sheetui2.dll"), nullptr);

  // Its file is replaced: the next call runs what the file holds now (here
  // no module at all, so the call fails and nothing stays loaded), and the
  // file put back loads again.
  std::filesystem::rename(rootPath("c/drv/sheetui2.dll"), rootPath("c/drv/sheetui2.old"), ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/sheetui2.dll"), "not a module"));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\sheetui2.dll"), nullptr);
  EXPECT_EQ(plat_LoaderModuleCount(), before);
  std::filesystem::rename(rootPath("c/drv/sheetui2.old"), rootPath("c/drv/sheetui2.dll"), ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0), 1568);
  EXPECT_NE(GetModuleHandleW(u"c:\\drv\\sheetui2.dll"), nullptr);
}

TEST_F(SpoolerHostTest, WithPromptTheSheetAnswersOkOrCancel) {
  std::vector<BYTE> in(1568, 0), out(1568, 0);
  ASSERT_EQ(Properties(DM_OUT_BUFFER, &in), 1);
  in[86] = 4;  // dmCopies
  BeginSheetScript([](HWND frame) {
    HWND page = plat_PropSheetPageWindow(frame, 0);
    EXPECT_EQ(GetDlgItemInt(page, 1101, nullptr, FALSE), 4u);
    plat_SetText(GetDlgItem(page, 1101), u"7");
    plat_ChooseIndex(GetDlgItem(page, 1102), 1, FALSE);
    plat_Click(GetDlgItem(frame, IDOK));
  });
  EXPECT_EQ(Properties(DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, &out, &in), IDOK);
  EndScript();
  EXPECT_EQ(Field(out, 86), 7);  // dmCopies
  EXPECT_EQ(Field(out, 76), 2);  // dmOrientation
  const Lines library = LogLines("compstui.log");
  ASSERT_FALSE(library.empty());
  EXPECT_EQ(library.back(), "answer 1 result=1");
  EXPECT_EQ(std::count(library.begin(), library.end(), "sheet caption=\"Sheet Test Properties\" pages=3 apply=no -> 1"),
            1);
  BeginSheetScript([](HWND frame) { plat_Click(GetDlgItem(frame, IDCANCEL)); });
  std::vector<BYTE> untouched(1568, 0);
  EXPECT_EQ(Properties(DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, &untouched, &in), IDCANCEL);
  EndScript();
  EXPECT_EQ(untouched, std::vector<BYTE>(1568, 0));
}

TEST_F(SpoolerHostTest, TheModuleFindsTheLibraryInTheSystemFolder) {
  // The module's own DrvDocumentProperties loads compstui.dll by bare name
  // from c:\drv, where only the system folder has it.
  HMODULE module = LoadLibraryW(u"c:\\drv\\sheetui.dll");
  ASSERT_NE(module, nullptr);
  auto properties = test_Export<PFN_DrvDocumentProperties>(module, "DrvDocumentProperties");
  ASSERT_NE(properties, nullptr);
  std::vector<BYTE> out(1568, 0);
  std::u16string name = kPrinter;
  BeginSheetScript([](HWND frame) { plat_Click(GetDlgItem(frame, IDOK)); });
  EXPECT_EQ(properties(nullptr, printer_, name.data(), reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                       DM_OUT_BUFFER | DM_PROMPT),
            1);
  EndScript();
  FreeLibrary(module);
  EXPECT_EQ(LogLines("compstui.log").back(), "answer 1 result=1");
}

TEST_F(SpoolerHostTest, AdvancedAndPrinterProperties) {
  std::vector<BYTE> out(1568, 0);
  std::u16string name = kPrinter;
  BeginSheetScript([](HWND frame) { plat_Click(GetDlgItem(frame, IDOK)); });
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<PDEVMODEW>(out.data()),
                                        nullptr),
            1);
  EndScript();
  Lines module = LogLines("sheetui.log");
  EXPECT_EQ(module.back(), "DrvAdvancedDocumentProperties -> 1");
  // The device sheet: editable, then read-only when data writes are refused.
  for (bool refused : {false, true}) {
    ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kPrinter, refused ? PLAT_SPL_DENY_DATA_WRITE : 0));
    std::u16string caption;
    BeginSheetScript([&](HWND frame) {
      WCHAR text[64];
      GetWindowTextW(frame, text, 64);
      caption = text;
      HWND page = plat_PropSheetPageWindow(frame, 0);
      plat_Click(GetDlgItem(page, 1401));
      plat_Click(GetDlgItem(frame, IDOK));
    });
    EXPECT_TRUE(PrinterPropertiesW(nullptr, printer_));
    EndScript();
    // The module's header names no printer.
    EXPECT_EQ(caption, u" Properties");
    module = LogLines("sheetui.log");
    EXPECT_NE(std::find(module.begin(), module.end(),
                        std::string("device store permission=") + (refused ? "no" : "yes")),
              module.end());
  }
  char dump[4096];
  plat_SpoolerDumpPrinterData(kPrinter, dump, sizeof dump);
  EXPECT_NE(std::string(dump).find("SheetUiDuplex REG_DWORD 4 01000000"), std::string::npos) << dump;
}

TEST_F(SpoolerHostTest, DeviceCapabilities) {
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"FILE:", 18, nullptr, nullptr), 99);
  WORD papers[3] = {};
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"FILE:", 2, reinterpret_cast<LPWSTR>(papers), nullptr), 3);
  EXPECT_EQ(papers[1], 1);
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"FILE:", 31, nullptr, nullptr), -1);
  EXPECT_EQ(LogLines("sheetui.log").back(), "DrvDeviceCapabilities Sheet Test 31 -> -1");
  EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", u"FILE:", 18, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerHostTest, MissingModuleOrExportAnswersMinusOne) {
  // A module without the exports, and a file that is not there.
  for (const char16_t* config : {u"c:\\drv\\fieldmap64.dll", u"c:\\drv\\nothere.dll"}) {
    ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, config));
    std::vector<BYTE> out(1568, 0);
    std::u16string name = kPrinter;
    SetLastError(0);
    EXPECT_EQ(Properties(DM_OUT_BUFFER | DM_IN_PROMPT, &out), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<PDEVMODEW>(out.data()),
                                          nullptr),
              -1);
    EXPECT_FALSE(PrinterPropertiesW(nullptr, printer_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"FILE:", 18, nullptr, nullptr), -1);
  }
  std::u16string nobody = u"Nobody";
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, nobody.data(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(PrinterPropertiesW(nullptr, reinterpret_cast<HANDLE>(4)));
}

}  // namespace
