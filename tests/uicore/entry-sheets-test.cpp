// The document and device sheets of the installed module, opened by the
// printers folder's hosts through the system's sheet library: what the
// library was asked, where a closed sheet's result goes, Cancel, a
// read-only device sheet and a sheet whose page the library refuses.
#include <algorithm>
#include <filesystem>

#include "common/fmap.h"
#include "common/values.h"
#include "entry-fixture.h"
#include "host-print.h"
#include "platform/compstui.h"
#include "script-steps.h"
#include "sht.h"

namespace {

constexpr size_t kDevmodeBytes = 1568;
constexpr DDMID kSideDataPath = 374;
constexpr DDMID kPerUserSettings = 439;

std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

class SheetEntryTest : public UiEntryTest {
 protected:
  ShtResult run(ShtHostKind host, const std::string& script, std::vector<BYTE> devmodeIn = {}) {
    return runSheet(host, script, std::move(devmodeIn));
  }
  // A text setting through this program's settings core.
  static std::u16string text(const std::vector<BYTE>& devmode, DDMID id) {
    std::vector<BYTE> full(devmode);
    full.resize(5456, 0);
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    if (fmap_GetValue(id, reinterpret_cast<DriverDevmode*>(full.data()), nullptr, &type, &size, &value) != 0 ||
        !value.text)
      return u"?";
    return value.text;
  }
  static std::vector<BYTE> fileBytes(const std::u16string& path) {
    std::vector<BYTE> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
  }
  static bool holds(const std::vector<BYTE>& bytes, std::u16string_view wide) {
    const auto* begin = reinterpret_cast<const BYTE*>(wide.data());
    return std::search(bytes.begin(), bytes.end(), begin, begin + wide.size() * 2) != bytes.end();
  }
  static bool anyLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  void refuseAdd(int n) const {
    writeMachineFile("log/compstui.ctl", "ADD_HPROPSHEETPAGE " + std::to_string(n) + " 0\n");
  }
};

TEST_F(SheetEntryTest, AnApplicationsSheetClosedWithOk) {
  removeLog("compstui.log");
  ShtResult first = run(SHT_HOST_APP, "ok\n", defaultDevmode());
  ASSERT_TRUE(first.opened);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.answer, 1);
  EXPECT_EQ(first.caption, u"Orim Office Properties");
  EXPECT_EQ(logLines("compstui.log"),
            (std::vector<std::string>{"CommonPropertySheetUIW", "cb0 INIT", "cb0 ADD_HPROPSHEETPAGE p1 -> p1",
                                      "cb0 ADD_HPROPSHEETPAGE p2 -> p2", "cb0 ADD_HPROPSHEETPAGE p3 -> p3",
                                      "cb0 ADD_HPROPSHEETPAGE p4 -> p4", "cb0 INIT -> 1", "cb0 GET_INFO_HEADER",
                                      "cb0 GET_INFO_HEADER -> 1", "cb0 SET_RESULT", "cb0 SET_RESULT -> 1",
                                      "cb0 SET_RESULT p1 1 -> 1",
                                      "sheet caption=\"Orim Office Properties\" pages=4 apply=no -> 1",
                                      "cb0 DESTROY", "cb0 DESTROY -> 1", "answer 1 result=1"}));
  // The application's devmode names the job's side-data file, a new one in
  // the temporary folder, and says the private settings are the user's.
  ASSERT_GE(first.devmodeOut.size(), kDevmodeBytes);
  EXPECT_EQ(number(first.devmodeOut, kPerUserSettings), 1);
  const std::u16string path = text(first.devmodeOut, kSideDataPath);
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  EXPECT_EQ(path.rfind(std::u16string(temp) + u"VTF", 0), 0u) << narrow(path);
  EXPECT_EQ(path.substr(path.size() - 4), u".tmp");
  const std::vector<BYTE> file = fileBytes(path);
  EXPECT_TRUE(holds(file, u"NDEV001"));
  EXPECT_TRUE(holds(file, u"TMBINFO"));
  const std::vector<std::string> user = sht_UserValues();
  EXPECT_TRUE(anyLine(user, "\\UserSettingInfo 3 ")) << testing::PrintToString(user);
  EXPECT_TRUE(anyLine(user, "\\TempFile\\RFaxInfo_1 ")) << testing::PrintToString(user);

  // The sheet opened again on that devmode keeps the file.
  std::vector<BYTE> again(first.devmodeOut.begin(), first.devmodeOut.begin() + kDevmodeBytes);
  ShtResult second = run(SHT_HOST_APP, "ok\n", again);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(text(second.devmodeOut, kSideDataPath), path);
}

// The printers folder's sheet of the printer's defaults: the Printing
// Preferences window keeps them for the user, another window of the
// folder in the printer's data (opened with full access: without it the
// result is refused after the devmode went out).
TEST_F(SheetEntryTest, ThePrintersFoldersDefaults) {
  const std::string script = "ok\n";
  ShtResult preferences = run(SHT_HOST_PREFS, script);
  EXPECT_TRUE(preferences.ok);
  EXPECT_EQ(number(preferences.devmodeOut, kPerUserSettings), 1);
  const std::vector<std::string> user = sht_UserValues();
  for (const char* name : {"\\N_Dev", "\\TMBInfo", "\\UserSettingInfo "})
    EXPECT_TRUE(anyLine(user, name)) << name << testing::PrintToString(user);

  auto values = [](const std::string& dump, const std::string& name) {
    std::string kept;
    size_t at = 0;
    while ((at = dump.find("\n" + name, at)) != std::string::npos) {
      const size_t end = dump.find('\n', at + 1);
      kept += dump.substr(at, end - at);
      at = end;
    }
    return kept;
  };
  const std::string before = printerData();
  ShtRequest request;
  request.host = SHT_HOST_PREFS;
  request.printer = kSamplePrinter;
  request.texts.prefsSuffix = u" Defaults";
  std::string why;
  ASSERT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
  ShtResult defaults;
  EXPECT_TRUE(sht_Run(request, &defaults)) << testing::PrintToString(defaults.failures);
  EXPECT_TRUE(defaults.ok);
  EXPECT_EQ(number(defaults.devmodeOut, kPerUserSettings), 0);
  const std::string after = printerData();
  for (const char* name : {"N_Dev1 ", "TMBInfo1 ", "UserSettingInfo"})
    EXPECT_NE(after.find(name), std::string::npos) << name << after;
  // Only the device sheet writes the printer's own data.
  EXPECT_EQ(values(after, "PrinterData"), values(before, "PrinterData"));

  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, PLAT_SPL_DENY_FULL_ACCESS));
  removeLog("compstui.log");
  ShtResult denied;
  EXPECT_TRUE(sht_Run(request, &denied)) << testing::PrintToString(denied.failures);
  EXPECT_TRUE(anyLine(logLines("compstui.log"), "cb1 SET_RESULT -> -1"));
  ASSERT_GE(denied.devmodeOut.size(), kDevmodeBytes);
  EXPECT_NE(std::count(denied.devmodeOut.begin(), denied.devmodeOut.begin() + kDevmodeBytes, 0),
            static_cast<std::ptrdiff_t>(kDevmodeBytes));
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, 0));
}

TEST_F(SheetEntryTest, CancelStoresNothing) {
  const std::vector<std::string> before = sht_UserValues();
  const std::string data = printerData();
  ShtResult result = run(SHT_HOST_APP, "cancel\n", defaultDevmode());
  ASSERT_TRUE(result.opened);
  EXPECT_FALSE(result.ok);
  // DrvDocumentProperties answers 2 for a cancelled sheet.
  EXPECT_EQ(result.answer, 2);
  // The paper page's first use makes the favourites of the presets; nothing
  // else of the sheet is kept.
  std::vector<std::string> after;
  bool presets = false;
  for (const std::string& value : sht_UserValues()) {
    if (value.find("\\Favorite\\") == std::string::npos) {
      after.push_back(value);
    } else if (value.find("\\Favorite\\UserIndex ") != std::string::npos) {
      presets = true;
    }
  }
  EXPECT_TRUE(presets);
  EXPECT_EQ(after, before);
  EXPECT_EQ(printerData(), data);
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((std::u16string(temp) + u"VTF*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << narrow(found.cFileName);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(SheetEntryTest, TheDeviceSheetStoresThePrintersData) {
  HANDLE printer = openPrinter(kSamplePrinter);
  BYTE flag = 0xFF;
  DWORD type = 0, needed = 0;
  EXPECT_NE(GetPrinterDataExW(printer, u"DsDriver", u"printDuplexSupported", &type, &flag, 1, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  ShtResult result = run(SHT_HOST_DEVICE, "ok\n");
  ASSERT_TRUE(result.opened);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.caption, u"Orim Office Properties");
  for (const char16_t* name : {u"printDuplexSupported", u"printStaplingSupported"}) {
    flag = 0xFF;
    ASSERT_EQ(GetPrinterDataExW(printer, u"DsDriver", name, &type, &flag, 1, &needed),
              static_cast<DWORD>(ERROR_SUCCESS))
        << narrow(name);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(needed, 1u);
    EXPECT_LE(flag, 1);
  }
  const std::vector<std::string> names = valueNames();
  for (const char* name : {"SPLUserModePrinterDriver", "PrinterData1", "PrinterDataSize"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// PrinterProperties shows the device sheet, read-only for a user who may
// not write the printer's data, and answers TRUE once it was shown.
TEST_F(SheetEntryTest, PrinterPropertiesShowsTheDeviceSheet) {
  auto printerProperties = entry<PFN_PrinterProperties>("PrinterProperties");
  HANDLE printer = openPrinter(kSamplePrinter);
  for (DWORD access : {DWORD{0}, DWORD{PLAT_SPL_DENY_DATA_WRITE}}) {
    SCOPED_TRACE(access);
    ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, access));
    removeLog("compstui.log");
    plat_ScriptBegin();
    ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_PROPSHEET, 0));
    EXPECT_TRUE(printerProperties(nullptr, printer));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    EXPECT_TRUE(anyLine(logLines("compstui.log"), " pages=2 apply=no -> 0")) << access;
  }
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, 0));
  // A page the library refuses fails the start: nothing is shown.
  refuseAdd(2);
  removeLog("compstui.log");
  EXPECT_FALSE(printerProperties(nullptr, printer));
  EXPECT_TRUE(anyLine(logLines("compstui.log"), "cb0 ADD_HPROPSHEETPAGE 0 -> 0"));
}

TEST_F(SheetEntryTest, ARefusedPageFailsTheStartAndLeavesNothing) {
  const DWORD windows = plat_WindowCount();
  for (int refused : {1, 3}) {
    SCOPED_TRACE(refused);
    refuseAdd(refused);
    removeLog("compstui.log");
    std::vector<BYTE> in = defaultDevmode();
    std::vector<BYTE> out(5456, 0xA5);
    auto properties = entry<PFN_DrvDocumentProperties>("DrvDocumentProperties");
    EXPECT_EQ(properties(nullptr, openPrinter(kSamplePrinter), const_cast<LPWSTR>(kSamplePrinter),
                         reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in.data()),
                         DM_COPY | DM_PROMPT),
              -1);
    EXPECT_EQ(out, std::vector<BYTE>(5456, 0xA5));
    const std::vector<std::string> log = logLines("compstui.log");
    EXPECT_TRUE(anyLine(log, "cb0 INIT -> -1"));
    EXPECT_FALSE(anyLine(log, "DESTROY"));
    EXPECT_EQ(log.back(), "answer -1");
    EXPECT_EQ(plat_WindowCount(), windows);
  }
}

}  // namespace

namespace {

// The print host's sheet command opens the sample printer's sheets, which
// are this module's.
TEST_F(SheetEntryTest, ThePrintHostOpensTheModulesSheets) {
  const std::string steps = root() + "-steps.txt";
  const std::string output = root() + "-out.txt";
  ASSERT_TRUE(test_WriteHostFile(steps, "ok\n"));
  struct Case {
    const char* host;
    const char* opened;
    const char* changed;
  };
  const Case cases[] = {
      {"app", "sheet \"Orim Office Properties\" owned by \"Document - WordPad\": OK (answer 1)\n", "  439 = 1 (was 0)\n"},
      {"prefs", "sheet \"Orim Office Printing Preferences\" owned by \"Printers\": OK (answer 1)\n", "  439 = 1 (was 0)\n"},
      {"device", "sheet \"Orim Office Properties\" owned by \"Printers\": OK (answer 1)\n",
       "changed DDMIDs: none (no devmode came back)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(test_RunHost("sheet --root " + root() + " --host " + c.host + " --script " + steps, output), 0);
    const std::string printed = test_ReadHostFile(output);
    EXPECT_NE(printed.find(c.opened), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.changed), std::string::npos) << printed;
    EXPECT_NE(printed.find("the sheet closed as the script said\n"), std::string::npos) << printed;
  }
  // With the job kind locked to a secure job the sheet opens with the
  // settings check's message: a script answers it with its first step, and
  // one without that step fails on it.
  ASSERT_TRUE(test_LockSecureJob(root()));
  ASSERT_TRUE(test_WriteHostFile(
      steps, "expect message caption \"Orim Printer Driver\" text \"Job Type: Normal Print\" answer ok\nok\n"));
  EXPECT_EQ(test_RunHost("sheet --root " + root() + " --host app --script " + steps, output), 0)
      << test_ReadHostFile(output);
  ASSERT_TRUE(test_WriteHostFile(steps, "ok\n"));
  EXPECT_EQ(test_RunHost("sheet --root " + root() + " --host app --script " + steps, output), 1);
  EXPECT_NE(test_ReadHostFile(output).find("modal: unexpected message box \"Orim Printer Driver\""),
            std::string::npos);
  // Without a script the host answers it, as a person closes it, and says so.
  EXPECT_EQ(test_RunHost("sheet --root " + root() + " --host app", output), 0);
  EXPECT_NE(test_ReadHostFile(output).find("message box \"Orim Printer Driver\": The following settings were "
                                           "changed:  Job Type: Normal Print (answer 1)\n"),
            std::string::npos)
      << test_ReadHostFile(output);
  std::error_code ignored;
  std::filesystem::remove(steps, ignored);
  std::filesystem::remove(output, ignored);
}

// The paper page's "Read-only" note (3835, the page's read-only list) is
// hidden on a sheet whose settings may be changed; a sheet opened without
// permission shows it, disabled, with the page's settings disabled too, and
// so are the texts of the paper-options dialog.
struct PaperPageSeen {
  DWORD templateId = 0;
  bool noteShown = false;
  bool noteEnabled = false;
  bool paperEnabled = false;
  bool orientationEnabled = false;
  bool landscapeTaken = false;  // a click on Landscape checked it
  // The paper-options dialog its button opens: the page-layout group box
  // (1512, which no record names), the binding radios' label (a static
  // without an id) and a labelled setting's label (1475), each enabled.
  bool optionsShown = false;
  bool groupEnabled = false;
  bool bindingLabelEnabled = false;
  bool posterLabelEnabled = false;
};

void CALLBACK local_SeePaperOptions(const PlatModalInfo* modal, void* data) {
  auto* seen = static_cast<PaperPageSeen*>(data);
  seen->optionsShown = true;
  seen->groupEnabled = IsWindowEnabled(GetDlgItem(modal->window, 1512));
  seen->posterLabelEnabled = IsWindowEnabled(GetDlgItem(modal->window, 1475));
  for (HWND child = GetWindow(modal->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR text[40] = {};
    GetWindowTextW(child, text, 40);
    if (std::u16string(text) == u"Booklet binding:") seen->bindingLabelEnabled = IsWindowEnabled(child);
  }
  EndDialog(modal->window, IDCANCEL);
}

void CALLBACK local_SeePaperPage(const PlatModalInfo* modal, void* data) {
  auto* seen = static_cast<PaperPageSeen*>(data);
  SendMessageW(modal->window, PSM_SETCURSEL, 0, 0);
  plat_Pump();
  seen->templateId = plat_PropSheetPageTemplate(modal->window, 0);
  HWND page = plat_PropSheetPageWindow(modal->window, 0);
  HWND note = GetDlgItem(page, 3835);
  HWND paper = GetDlgItem(page, 1006);
  seen->noteShown = note != nullptr && (GetWindowLongW(note, GWL_STYLE) & WS_VISIBLE) != 0;
  seen->noteEnabled = note != nullptr && IsWindowEnabled(note);
  seen->paperEnabled = paper != nullptr && IsWindowEnabled(paper);
  HWND portrait = GetDlgItem(page, 3836);
  HWND landscape = GetDlgItem(page, 3837);
  seen->orientationEnabled = portrait != nullptr && IsWindowEnabled(portrait) && IsWindowEnabled(landscape);
  if (landscape != nullptr && IsDlgButtonChecked(page, 3837) == BST_UNCHECKED) {
    plat_Click(landscape);
    seen->landscapeTaken = IsDlgButtonChecked(page, 3837) == BST_CHECKED;
  }
  plat_Click(GetDlgItem(page, 1352));
  EXPECT_TRUE(test_ScriptAnswer(PLAT_MODAL_PROPSHEET, IDCANCEL));
}

TEST_F(SheetEntryTest, TheReadOnlyNoteAndDisabledControlsShowOnlyOnAReadOnlyDocumentSheet) {
  WCHAR name[] = u"Orim Office";
  const LONG size = DocumentPropertiesW(nullptr, nullptr, name, nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "editable");
    PaperPageSeen seen;
    plat_ScriptBegin();
    ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_MESSAGEBOX, IDOK, 0, PLAT_STEP_WHILE_MATCHING));
    ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_PROPSHEET, local_SeePaperPage, &seen));
    ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, local_SeePaperOptions, &seen, 529));
    std::vector<BYTE> out(static_cast<size_t>(size));
    const DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (readOnly ? DM_NOPERMISSION : 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name, reinterpret_cast<PDEVMODEW>(out.data()), nullptr, mode),
              IDCANCEL);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    EXPECT_EQ(seen.templateId, 520u);
    EXPECT_EQ(seen.noteShown, readOnly);
    EXPECT_EQ(seen.noteEnabled, !readOnly);
    EXPECT_EQ(seen.paperEnabled, !readOnly);
    // The orientation's radio buttons take no click on a read-only sheet.
    EXPECT_EQ(seen.orientationEnabled, !readOnly);
    EXPECT_EQ(seen.landscapeTaken, !readOnly);
    // Every text of the paper-options dialog is grey on a read-only sheet,
    // those no record names too.
    EXPECT_TRUE(seen.optionsShown);
    EXPECT_EQ(seen.groupEnabled, !readOnly);
    EXPECT_EQ(seen.bindingLabelEnabled, !readOnly);
    EXPECT_EQ(seen.posterLabelEnabled, !readOnly);
  }
}

}  // namespace
