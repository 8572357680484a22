// The printers folder's hosts and the sheet driver on an installed machine
// with the test module: scripts, expectations, read-backs and pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "fieldmap/fieldmap.h"
#include "propsheet-fixture.h"
#include "sht.h"

namespace {

using Lines = std::vector<std::string>;

// Scripts run inside the test process here, so a test can compare the ShtResult and the devmodes
// field by field. Line numbers in failures and reads count the script's lines from 1.
class SheetDriverTest : public InstalledSheetTest {
 protected:
  // Runs a script on the host; the parse must succeed.
  bool Run(ShtHostKind host, const std::string& script, ShtResult* result) {
    ShtRequest request;
    request.host = host;
    request.printer = kPrinter;
    std::string why;
    // A failed parse is recorded but does not stop the function: the ASSERT macros return without
    // a value, which a function returning bool cannot do.
    EXPECT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
    return sht_Run(request, result);
  }
  static std::string Failures(const ShtResult& result) {
    std::string text;
    for (const std::string& f : result.failures) text += f + "\n";
    return text;
  }
};

TEST_F(SheetDriverTest, ScriptsThatCannotBeRead) {
  struct Case {
    const char* script;
    const char* why;
  };
  const Case cases[] = {
      {"click", "line 1: click takes 1 arguments"},
      {"ok\nclick x", "line 2: click: \"x\" is not a number"},
      {"jump 3", "line 1: unknown step \"jump\""},
      {"type \"open", "line 1: a text without its closing quote"},
      {"expect dialog 1501 {\nok", "line 1: the \"{\" is never closed"},
      {"}", "line 1: a \"}\" without its \"{\""},
      {"click 1 {", "line 1: only an expect takes steps in braces"},
      {"expect message answer", "line 1: expect message [caption \"C\"] [text \"T\"] answer ok|cancel|yes|no|N"},
      {"expect dialog 1501", "line 1: expect dialog needs an answer or steps in braces"},
      {"expect printer", "line 1: unknown expect \"printer\""},
      {"expect open answer", "line 1: expect open answer VALUE | expect open cancel"},
  };
  for (const Case& c : cases) {
    std::vector<ShtStep> steps;
    std::string why;
    EXPECT_FALSE(sht_ParseScript(c.script, &steps, &why)) << c.script;
    // The whole text is compared, line number included. An unclosed "{" is reported at the line
    // that opened it, not at the end of the script where it is noticed.
    EXPECT_EQ(why, c.why) << c.script;
  }
  std::vector<ShtStep> steps;
  std::string why;
  ASSERT_TRUE(sht_ParseScript("# a comment\n  tab \"Paper\"  # and one behind\nexpect dialog 1501 {\n  settext 1511 "
                              "\"a \\\"b\\\"\"\n  ok\n}\n",
                              &steps, &why))
      << why;
  ASSERT_EQ(steps.size(), 2u);
  // The flag keeps "Paper" in quotes apart from the same text as a bare word.
  EXPECT_TRUE(steps[0].quoted[0]);
  EXPECT_EQ(steps[1].line, 3);
  ASSERT_EQ(steps[1].inner.size(), 2u);
  EXPECT_EQ(steps[1].inner[0].args[1], "a \"b\"");
  // A colour is a word, a "#" before anything else a comment.
  ASSERT_TRUE(sht_ParseScript("expect colour answer #102030 #0A0B0C0D and more\n", &steps, &why)) << why;
  // The words "colour", "answer" and "#102030" make three. "#0A0B0C0D" has eight digits instead of
  // six, so the comment starts there. The vector still held the tab step, so this also shows that
  // a parse replaces the old steps.
  ASSERT_EQ(steps[0].args.size(), 3u);
  EXPECT_EQ(steps[0].args[2], "#102030");
}

TEST_F(SheetDriverTest, PrintingPreferencesTakesTheEditAndTheCombo) {
  ShtResult result;
  const bool ran = Run(SHT_HOST_PREFS, "settext 1101 \"5\"\nchoose 1102 \"Landscape\"\nread 1101\npage\nok\n", &result);
  ASSERT_TRUE(ran) << Failures(result);
  EXPECT_TRUE(result.opened);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.answer, CPSUI_OK);
  EXPECT_EQ(result.caption, u"Sheet Test Printing Preferences");
  EXPECT_EQ(result.ownerTitle, u"Printers");
  // Both read and page add one line each to reads, in script order and marked with their own line.
  EXPECT_EQ(result.reads, (Lines{"line 3: read 1101: Edit text=\"5\" enabled visible",
                                 "line 4: page 0 \"Layout\" template 1001"}));
  EXPECT_EQ(sht_ValueText(sht_DevmodeValue(result.devmodeOut, 12)), "5");
  EXPECT_EQ(sht_ValueText(sht_DevmodeValue(result.devmodeOut, 7)), "2");
  EXPECT_EQ(sht_ValueText(sht_DevmodeValue(result.devmodeOut, 1)), "\"Sheet Test\"");
  // Setting 1, the printer's name, is present in the output but not listed here, because it is the
  // same in both devmodes.
  EXPECT_EQ(sht_ChangedIds(result.devmodeIn, result.devmodeOut), (std::vector<WORD>{7, 12}));
  // The host nested the driver's sheet with the user-default mode and Apply.
  const Lines library = sht_LibraryLog();
  EXPECT_NE(std::find(library.begin(), library.end(), "cb1 SET_RESULT p1 1 -> 1"), library.end());
  EXPECT_NE(std::find(library.begin(), library.end(),
                      "sheet caption=\"Sheet Test Printing Preferences\" pages=3 apply=yes -> 1"),
            library.end());
}

TEST_F(SheetDriverTest, ApplyInPreferencesAndNoApplyInTheDriversOwnSheet) {
  ShtResult result;
  // Apply followed by cancel still answers CPSUI_CANCEL: what was applied does not turn the answer
  // into OK.
  ASSERT_TRUE(Run(SHT_HOST_PREFS, "tab 1\nclick 1202\napply\ncancel\n", &result)) << Failures(result);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.answer, CPSUI_CANCEL);
  const Lines frame = sht_FrameLog();
  EXPECT_NE(std::find(frame.begin(), frame.end(), "1 APPLY 0 0"), frame.end());
  // Checking the last entry shows that nothing is logged after page 1 has had its RESET.
  EXPECT_EQ(frame.back(), "1 RESET 0 0");
  // The application's sheet comes from the driver's own header: no Apply.
  EXPECT_FALSE(Run(SHT_HOST_APP, "settext 1101 \"2\"\napply\nok\n", &result));
  EXPECT_EQ(result.failures, (Lines{"line 2: apply: there is no Apply button"}));
  EXPECT_FALSE(result.ok);
  // The application's window owns the sheet; OK gives the devmode back.
  ASSERT_TRUE(Run(SHT_HOST_APP, "settext 1101 \"3\"\nok\n", &result)) << Failures(result);
  EXPECT_EQ(result.answer, IDOK);
  EXPECT_EQ(result.ownerTitle, u"Document - WordPad");
  EXPECT_EQ(result.caption, u"Sheet Test Properties");
  EXPECT_EQ(sht_ValueText(sht_DevmodeValue(result.devmodeOut, 12)), "3");
}

TEST_F(SheetDriverTest, PrinterPropertiesWithoutPermission) {
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kPrinter, PLAT_SPL_DENY_DATA_WRITE));
  ShtResult result;
  // The denied write does not fail the run: the sheet closes with OK, and the refusal shows in the
  // module's own log.
  ASSERT_TRUE(Run(SHT_HOST_DEVICE, "click 1401\nok\n", &result)) << Failures(result);
  EXPECT_EQ(result.caption, u"Sheet Test Properties");
  Lines module = LogLines("sheetui.log");
  EXPECT_NE(std::find(module.begin(), module.end(), "device store permission=no"), module.end());
  // An access value of 0 takes the denial away again, so the same click on 1401 now reaches the
  // printer data.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kPrinter, 0));
  ASSERT_TRUE(Run(SHT_HOST_DEVICE, "click 1401\nsettext 1402 \"Main\"\nok\n", &result)) << Failures(result);
  const Lines data = sht_PrinterData(kPrinter);
  EXPECT_NE(std::find(data.begin(), data.end(), "SheetUiDuplex REG_DWORD 4 01000000"), data.end());
}

TEST_F(SheetDriverTest, ExpectedModalsWithAnswersAndSteps) {
  ShtResult result;
  // Each expect follows the click that opens its modal, and steps in braces act on that modal. The
  // path is escaped twice: four backslashes in this source are two in the script, which the parser
  // reads as one.
  const char* script =
      "tab 2\n"
      "click 1303\n"
      "expect message caption \"Warning\" text \"settings\" answer cancel\n"
      "read 1301\n"
      "click 1302\n"
      "expect dialog 1501 {\n"
      "  settext 1511 \"abc\"\n"
      "  ok\n"
      "}\n"
      "click 1304\n"
      "expect open answer \"c:\\\\in\\\\file.txt\"\n"
      "read 1301\n"
      "ok\n";
  ASSERT_TRUE(Run(SHT_HOST_APP, script, &result)) << Failures(result);
  // Control 1301 shows what each modal led to: "declined" after the message box was cancelled,
  // then the path chosen in the file dialog.
  EXPECT_EQ(result.reads, (Lines{"line 4: read 1301: Edit text=\"declined\" enabled visible",
                                 "line 12: read 1301: Edit text=\"c:\\in\\file.txt\" enabled visible"}));
  const Lines module = LogLines("sheetui.log");
  // The 2 in "warning answer 2" is IDCANCEL, from the script's "answer cancel".
  for (const char* line : {"warning answer 2", "details OK \"abc\"", "details answer 1", "browse \"c:\\in\\file.txt\""})
    EXPECT_NE(std::find(module.begin(), module.end(), line), module.end()) << line;
}

TEST_F(SheetDriverTest, AMessageBoxExpectedButNotShownFails) {
  ShtResult result;
  EXPECT_FALSE(Run(SHT_HOST_APP, "tab 2\nexpect message caption \"Warning\" answer ok\nok\n", &result));
  ASSERT_FALSE(result.failures.empty());
  EXPECT_EQ(result.failures[0], "line 2: expect: the expected message box caption \"Warning\" was not shown");
  EXPECT_FALSE(result.ok);
  // One expected after the sheet closed is found missing too; a step
  // after the close cannot run.
  EXPECT_FALSE(Run(SHT_HOST_APP, "ok\nexpect message answer ok\n", &result));
  // Comparing the whole list also shows that sht_Run starts result afresh: the failures of the run
  // before are gone.
  EXPECT_EQ(result.failures, (Lines{"line 2: expect: the expected message box was not shown"}));
  EXPECT_FALSE(Run(SHT_HOST_APP, "ok\nread 1101\n", &result));
  EXPECT_EQ(result.failures, (Lines{"line 2: the sheet closed before this step"}));
  // A modal nobody expected fails the run and is cancelled.
  EXPECT_FALSE(Run(SHT_HOST_APP, "tab 2\nclick 1303\nok\n", &result));
  ASSERT_FALSE(result.failures.empty());
  // This failure begins with "modal:" and has no line number, since no step of the script belongs
  // to the open box. It quotes the caption and text to tell which box it was.
  EXPECT_EQ(result.failures[0], "modal: a message box \"Warning\": Check the settings is still open when the script's "
                                "steps are used up");
}

TEST_F(SheetDriverTest, StepsThatFailAndSheetsLeftOpen) {
  ShtResult result;
  EXPECT_FALSE(Run(SHT_HOST_APP, "click 4242\nok\n", &result));
  EXPECT_EQ(result.failures, (Lines{"line 1: click: no control 4242 on the current page or the frame"}));
  EXPECT_FALSE(Run(SHT_HOST_APP, "settext 1101 \"2\"\n", &result));
  EXPECT_EQ(result.failures, (Lines{"line 1: the sheet is still open after its steps"}));
  EXPECT_FALSE(Run(SHT_HOST_APP, "tab 7\n", &result));
  // Pages count from 0, so the sheet's three pages are 0 to 2.
  EXPECT_EQ(result.failures, (Lines{"line 1: tab: no page 7 (the sheet has 3)"}));
  // A plain sheet of the tests' own pages, and an unknown printer.
  TpgPage page;
  // page, header and the fixture's record bytes are all used while the sheet runs, so they have to
  // outlive sht_Run. Another Header call before it would replace the records.
  PROPSHEETHEADERW header = Header({tpg_Record(module_, 1002, &page)});
  ShtRequest request;
  request.host = SHT_HOST_PLAIN;
  request.plain = &header;
  std::string why;
  ASSERT_TRUE(sht_ParseScript("click 1202\nread 1202\nok", &request.steps, &why));
  ASSERT_TRUE(sht_Run(request, &result)) << Failures(result);
  EXPECT_EQ(result.answer, 1);
  EXPECT_EQ(result.reads, (Lines{"line 2: read 1202: Button text=\"&Collate\" enabled visible check=1"}));
  request.host = SHT_HOST_APP;
  request.printer = u"Nobody";
  EXPECT_FALSE(sht_Run(request, &result));
  // The cause comes first and its consequence second. No line number is given, because no step was
  // reached.
  EXPECT_EQ(result.failures, (Lines{"no printer \"Nobody\" is installed", "the sheet was not shown"}));
}

// A page of a plain sheet that opens a sub-sheet and a colour dialog.
struct NestedModals {
  HMODULE module = nullptr;
  // Neither answer expected by the test is -5, so a value left at -5 shows that the sub-sheet was
  // never run.
  INT_PTR subAnswer = -5;
  COLORREF colour = 0;
  BOOL chosen = FALSE;
};

// Both branches open a modal from within the page's message handler and return when it has closed.
// That is why the records and dialog structures can live on the stack, and why the outer sheet's
// next step finds the answers already stored.
void local_NestedCommand(TpgPage* page, HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* nested = static_cast<NestedModals*>(page->context);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return;
  if (LOWORD(wParam) == 1302) {
    TpgPage inner;
    PROPSHEETPAGEW record = tpg_Record(nested->module, 1002, &inner);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    // The page's window is the parent, so the sub-sheet is nested within the outer sheet.
    header.hwndParent = window;
    header.pszCaption = u"Sub";
    header.nPages = 1;
    header.ppsp = &record;
    nested->subAnswer = PropertySheetW(&header);
  } else if (LOWORD(wParam) == 1304) {
    // ChooseColorW requires an array of 16 custom colours, even where none of them matters.
    COLORREF custom[16] = {};
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpCustColors = custom;
    nested->chosen = ChooseColorW(&dialog);
    // The colour is copied whether or not the dialog was confirmed, so it has meaning only
    // together with chosen.
    nested->colour = dialog.rgbResult;
  }
}

TEST_F(SheetDriverTest, SubSheetsAndColourDialogs) {
  NestedModals nested;
  nested.module = module_;
  TpgPage page;
  page.context = &nested;
  page.onMessage = local_NestedCommand;
  page.changedOnEdit = false;
  PROPSHEETHEADERW header = Header({tpg_Record(module_, 1003, &page)});
  ShtRequest request;
  request.host = SHT_HOST_PLAIN;
  request.plain = &header;
  std::string why;
  // The 1202 in the braces is looked up in the sub-sheet, whose page is template 1002. The outer
  // page, template 1003, supplies 1302 and 1304.
  ASSERT_TRUE(sht_ParseScript("click 1302\n"
                              "expect sheet \"Sub\" {\n"
                              "  click 1202\n"
                              "  read 1202\n"
                              "  ok\n"
                              "}\n"
                              "click 1304\n"
                              "expect colour answer #102030\n"
                              "ok\n",
                              &request.steps, &why))
      << why;
  ShtResult result;
  ASSERT_TRUE(sht_Run(request, &result)) << Failures(result);
  EXPECT_EQ(nested.subAnswer, 1);
  EXPECT_TRUE(nested.chosen);
  // The script writes red, green, blue, while a COLORREF keeps red in its lowest byte: #102030
  // becomes 0x00302010.
  EXPECT_EQ(nested.colour, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(result.reads, (Lines{"line 4: read 1202: Button text=\"&Collate\" enabled visible check=1"}));
  // A sub-sheet answered at once.
  ASSERT_TRUE(sht_ParseScript("click 1302\nexpect sheet answer 0\nok\n", &request.steps, &why)) << why;
  // request.plain still points at this variable, so assigning to it is enough for the second run
  // to use the new records.
  header = Header({tpg_Record(module_, 1003, &page)});
  ASSERT_TRUE(sht_Run(request, &result)) << Failures(result);
  EXPECT_EQ(nested.subAnswer, 0);
}

TEST_F(SheetDriverTest, PicturesOfEveryPage) {
  const std::string dir = rootPath("pictures");
  ShtResult result;
  // Page 1 is made current first, so that the page step after png can tell whether taking the
  // pictures moved the sheet elsewhere.
  ASSERT_TRUE(Run(SHT_HOST_PREFS, "tab 1\npng \"" + dir + "\"\npage\nok\n", &result)) << Failures(result);
  EXPECT_EQ(result.pictures, (Lines{dir + "/1001-Layout.png", dir + "/1002-Paper.png", dir + "/1003-Extra.png"}));
  // The size check catches files that were created but hold next to nothing; the picture's content
  // is not compared.
  for (const std::string& file : result.pictures) EXPECT_GT(std::filesystem::file_size(file), 100u) << file;
  // The page that was current is current again.
  EXPECT_EQ(result.reads, (Lines{"line 3: page 1 \"Paper\" template 1002"}));
}

TEST_F(SheetDriverTest, QuotedTextsKeepBackslashesBeforeOtherCharacters) {
  struct Case {
    const char* text;  // as the script has it, inside the quotes
    const char* read;
  };
  // Within quotes a backslash is special before another backslash or a quote, and stands for
  // itself elsewhere. Each pair of backslashes in these literals is a single one in the script.
  const Case cases[] = {
      {"z:\\out\\file.txt", "z:\\out\\file.txt"},         // a path as one writes it
      {"z:\\\\out\\\\file.txt", "z:\\out\\file.txt"},  // the same with doubled backslashes
      {"say \\\"hi\\\"", "say \"hi\""},
      {"c:\\new\\table\\\\", "c:\\new\\table\\"},     // \n, \t are no escapes; a last one doubled
      {"a\\\\\\b", "a\\\\b"},                          // \\ then \b
  };
  // A single last backslash stands before the closing quote, which it makes a quote.
  std::vector<ShtStep> unclosed;
  std::string refused;
  EXPECT_FALSE(sht_ParseScript("ok\ntype \"c:\\new\\\"\n", &unclosed, &refused));
  EXPECT_EQ(refused, "line 2: a text without its closing quote");
  for (const Case& c : cases) {
    std::vector<ShtStep> steps;
    std::string why;
    ASSERT_TRUE(sht_ParseScript(std::string("type \"") + c.text + "\"\n", &steps, &why)) << c.text << ": " << why;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].args[0], c.read) << c.text;
  }
  // The path reaches the file dialog's answer as written.
  ShtResult result;
  // With single backslashes the script's \t and \i must survive both the parser and the dialog; as
  // an escape, \t would turn the path into one with a tab.
  ASSERT_TRUE(Run(SHT_HOST_APP, "tab 2\nclick 1304\nexpect open answer \"z:\\tmp\\in\\file.txt\"\nread 1301\nok\n",
                  &result))
      << Failures(result);
  EXPECT_EQ(result.reads, (Lines{"line 4: read 1301: Edit text=\"z:\\tmp\\in\\file.txt\" enabled visible"}));
}

TEST_F(SheetDriverTest, UserValuesAndTheSideDataFile) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Sheet", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD value = 5;
  RegSetValueExW(key, u"Copies", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  const Lines user = sht_UserValues();
  // After the name come the type, the size and the bytes: REG_DWORD is 4, a DWORD has 4 bytes, and
  // the value 5 is stored lowest byte first.
  EXPECT_NE(std::find(user.begin(), user.end(), "Software\\Sheet\\Copies 4 4 05000000"), user.end());
  // A devmode naming a side-data file through setting 374.
  HMODULE fieldmap = LoadLibraryW(u"fieldmap64.dll");
  ASSERT_NE(fieldmap, nullptr);
  auto set = test_Export<PFN_dma_SetValue>(fieldmap, "dma_SetValue");
  std::vector<BYTE> devmode(5456, 0);
  const char16_t* name = u"c:\\temp\\VTF1.tmp";
  // The setter is given the address of the pointer to the name, not the name itself, and returns 0
  // on success.
  ASSERT_EQ(set(374, devmode.data(), nullptr, 6, 34, &name), 0);
  // The setting already names the file, but it does not exist yet, so the result is empty. Once
  // c/temp/VTF1.tmp is written under the root, the same devmode gives its bytes.
  EXPECT_TRUE(sht_SideDataFile(devmode).empty());
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/temp/VTF1.tmp"), "side"));
  EXPECT_EQ(sht_SideDataFile(devmode), (std::vector<BYTE>{'s', 'i', 'd', 'e'}));
  EXPECT_EQ(sht_ValueText(sht_DevmodeValue(devmode, 374)), "\"c:\\temp\\VTF1.tmp\"");
  FreeLibrary(fieldmap);
}

}  // namespace
