// The class of the window that hosts a sheet, over the module's static
// build: by the system's version, the sheet's mode, the title of the window
// below the top-level one (the module's own text, the system's titles, the
// title in the system's print dialogs library and its language resource),
// the printer's name and, before XP, the module that owns the top window.
#include <filesystem>

#include "common/devmode.h"
#include "common/ui-state.h"
#include "uicore-inner.h"
#include "ui.h"

namespace {

namespace fs = std::filesystem;

// This text has to equal the title that the copied printui.dll yields. ThePrintLibrarysTitle
// compares the two directly, and the table uses it as a sheet's title.
constexpr const char16_t* kSystemTitle = u"Printing Defaults of the System";
// The counterpart from printui.dll.mui, expected once the user's language value is 0407, the name
// of the folder that file is copied to.
constexpr const char16_t* kLanguageTitle = u"Druckstandards des Systems";

// Picks the module instance the test windows are made with: None makes no window at all, Program
// uses the test executable, and Shell uses the SHELL32.dll loaded in SetUp.
enum class Owner { None, Program, Shell };

struct HostCase {
  const char* what;
  DWORD major, minor;
  // With version 10.0, mode 33 gives the application class even under a known title. With 5.0 the
  // same mode under a shell-owned window is expected to give the known-title class, so there the
  // owner decides.
  SHORT mode;
  Owner owner;
  const char16_t* title;
  const char16_t* printer;
  const char16_t* language;  // MultiUILanguageID, null: none
  SHORT expected;
};

class HostClassTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // checked here before its folders are used.
    if (HasFatalFailure()) return;
    const std::string hosts = test_ProgramFolder() + "/uicore-hosts/";
    std::error_code ec;
    // The result is not tested here because the next call overwrites ec; a folder that could not
    // be made shows up as a failed copy into it.
    fs::create_directories(rootPath("c/windows/system32"), ec);
    fs::create_directories(rootPath("c/windows/MUI/Fallback/0407"), ec);
    // Without copy options an existing target is an error, so the test's root must not hold these
    // files yet.
    fs::copy_file(hosts + "printui.dll", rootPath("c/windows/system32/printui.dll"), ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::copy_file(hosts + "printui.dll.mui", rootPath("c/windows/MUI/Fallback/0407/printui.dll.mui"), ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::copy_file(hosts + "SHELL32.dll", rootPath("c/windows/system32/SHELL32.dll"), ec);
    ASSERT_FALSE(ec) << ec.message();
    // Loaded only after the copy exists at that path. The handle doubles as the instance for
    // windows of Owner::Shell and stays loaded until those windows are gone.
    shell_ = LoadLibraryW(u"c:\\windows\\system32\\SHELL32.dll");
    ASSERT_NE(shell_, nullptr);
  }
  void TearDown() override {
    // Destroying a top-level window takes its frame and page with it. This comes before
    // FreeLibrary because the windows may carry that library's instance.
    for (HWND window : windows_) DestroyWindow(window);
    if (shell_) FreeLibrary(shell_);
    // The table's last rows leave version 5.0 set, so the version is put back and the cached
    // answer dropped before another test asks for it.
    plat_SetOsVersion(10, 0, 19045);
    dm_ResetVersionCacheForTests();
    UiInnerTest::TearDown();
  }
  // A page under a sheet frame titled title, under a top-level window of
  // the owner's module.
  HWND page(Owner owner, const char16_t* title) {
    // A null page is how the "no window" rows reach the function under test.
    if (owner == Owner::None) return nullptr;
    auto instance = owner == Owner::Shell ? reinterpret_cast<HINSTANCE>(shell_) : GetModuleHandleW(nullptr);
    HWND top = plat_CreateTestWindow(nullptr, nullptr, instance, nullptr);
    HWND frame = plat_CreateTestWindow(top, nullptr, instance, nullptr);
    HWND child = plat_CreateTestWindow(frame, nullptr, instance, nullptr);
    EXPECT_TRUE(SetWindowTextW(frame, title));
    // The tested title goes on the middle window. The top one gets a different text, so reading
    // the wrong level changes the class a row expects.
    EXPECT_TRUE(SetWindowTextW(top, u"Top-level title, never read"));
    // Only the top window is recorded; the frame and page are its children.
    windows_.push_back(top);
    return child;
  }
  static void setLanguage(const char16_t* language) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size counts bytes including the terminating null: "0407" takes (4 + 1) * 2 = 10. Null
    // deletes the value so that an earlier row's language does not carry over; the result is
    // ignored since the value may not exist.
    if (language)
      RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(language),
                     static_cast<DWORD>((std::char_traits<char16_t>::length(language) + 1) * 2));
    else
      RegDeleteValueW(key, u"MultiUILanguageID");
    RegCloseKey(key);
  }

  HMODULE shell_ = nullptr;
  std::vector<HWND> windows_;
};

constexpr const char16_t* kOffice = u"Orim Office";
// A printer whose own name contains a known title, so finding that title once in the window text
// proves nothing about the window.
constexpr const char16_t* kPrefsPrinter = u"Printing Preferences Lab";

// The language rows differ by one step: 0407 replaces the system title with the German one, so the
// English text falls to the shell class. "de-DE" is not a number and the library's own title still
// counts, while 0409 has no resource and leaves no title to match.
const HostCase kHostCases[] = {
    {"no window", 10, 0, 17, Owner::None, u"", kOffice, nullptr, UI_HOST_APPLICATION},
    {"an application's sheet", 10, 0, 33, Owner::Program, u"Orim Office Printing Preferences", kOffice, nullptr,
     UI_HOST_APPLICATION},
    {"a system title, user default", 10, 0, 17, Owner::Program, u"Orim Office Printing Preferences", kOffice,
     nullptr, UI_HOST_KNOWN_TITLE},
    {"a system title, device sheet", 10, 0, 18, Owner::Program, u"Orim Office Printing Preferences", kOffice,
     nullptr, UI_HOST_KNOWN_TITLE},
    {"another language's title", 10, 0, 17, Owner::Program, u"Orim Office - Druckeinstellungen", kOffice, nullptr,
     UI_HOST_KNOWN_TITLE},
    {"the module's own title", 10, 0, 17, Owner::Program, u"Orim Office Printing Settings", kOffice, nullptr,
     UI_HOST_OWN_TITLE},
    {"another shell window", 10, 0, 17, Owner::Program, u"Orim Office Properties", kOffice, nullptr, UI_HOST_SHELL},
    {"the print library's title", 10, 0, 17, Owner::Program, kSystemTitle, kOffice, nullptr, UI_HOST_SYSTEM_TITLE},
    {"its language resource", 10, 0, 17, Owner::Program, kLanguageTitle, kOffice, u"0407", UI_HOST_SYSTEM_TITLE},
    {"the system's text is not the language's", 10, 0, 17, Owner::Program, kSystemTitle, kOffice, u"0407",
     UI_HOST_SHELL},
    {"a language that is no number", 10, 0, 17, Owner::Program, kSystemTitle, kOffice, u"de-DE",
     UI_HOST_SYSTEM_TITLE},
    {"a language without its resource", 10, 0, 17, Owner::Program, kSystemTitle, kOffice, u"0409", UI_HOST_SHELL},
    {"the printer's name holds the title once", 10, 0, 17, Owner::Program, u"Printing Preferences Lab",
     kPrefsPrinter, nullptr, UI_HOST_SHELL},
    {"and twice", 10, 0, 17, Owner::Program, u"Printing Preferences Lab Printing Preferences", kPrefsPrinter,
     nullptr, UI_HOST_KNOWN_TITLE},
    {"before XP: the shell's window", 5, 0, 33, Owner::Shell, u"Orim Office Printing Preferences", kOffice, nullptr,
     UI_HOST_KNOWN_TITLE},
    {"before XP: the shell's other window", 5, 0, 33, Owner::Shell, u"Orim Office Properties", kOffice, nullptr,
     UI_HOST_SHELL},
    {"before XP: another module's window", 5, 0, 17, Owner::Program, u"Orim Office Printing Preferences", kOffice,
     nullptr, UI_HOST_APPLICATION},
    {"before XP: no window", 5, 0, 17, Owner::None, u"", kOffice, nullptr, UI_HOST_APPLICATION},
};

}  // namespace

TEST_F(HostClassTest, ByVersionModeAndWindow) {
  for (const HostCase& row : kHostCases) {
    SCOPED_TRACE(row.what);
    plat_SetOsVersion(row.major, row.minor, 2600);
    // Must follow plat_SetOsVersion, otherwise a row could be judged by the version cached for the
    // row before it.
    dm_ResetVersionCacheForTests();
    setLanguage(row.language);
    // Each row gets new windows, which stay alive until TearDown.
    EXPECT_EQ(ui_IsPrintingPreferencesHost(page(row.owner, row.title), row.printer, row.mode), row.expected);
  }
}

TEST_F(HostClassTest, ThePrintLibrarysTitle) {
  WCHAR title[261] = {};
  setLanguage(nullptr);
  ASSERT_EQ(ui_LoadPrintUiTitle(title, 261), 1);
  EXPECT_EQ(std::u16string(title), kSystemTitle);
  setLanguage(u"0407");
  ASSERT_EQ(ui_LoadPrintUiTitle(title, 261), 1);
  EXPECT_EQ(std::u16string(title), kLanguageTitle);
  // A numeric language without a resource file is expected to fail rather than fall back to the
  // library's own text.
  setLanguage(u"0409");
  EXPECT_EQ(ui_LoadPrintUiTitle(title, 261), 0);
  EXPECT_EQ(ui_LoadPrintUiTitle(nullptr, 261), 0);
}

TEST_F(HostClassTest, TitlesAndTheirTest) {
  // The checks below address titles by index, so inserting or reordering entries breaks them even
  // if the texts stay the same.
  EXPECT_EQ(PrintingPreferencesTitles.size(), 30u);
  EXPECT_EQ(std::u16string(PrintingPreferencesTitles[1]), u"Printing Preferences");
  EXPECT_EQ(PrintingPreferencesTitles[25][0], 0x200F);
  EXPECT_EQ(PrintingPreferencesTitles[25][1], 0x200F);
  // Together with the two lines above, this pins exactly two leading right-to-left marks on that
  // title.
  EXPECT_NE(PrintingPreferencesTitles[25][2], 0x200F);
  EXPECT_EQ(std::u16string(PrintingPreferencesTitles[29]), u"\u041D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0438 \u0434\u0440\u0443\u043A\u0443");
  // The pattern must occur in the title more often than the printer's name accounts for: one
  // occurrence in each gives FALSE, two against one gives TRUE. A null printer accounts for none,
  // and an empty pattern or null title gives FALSE.
  struct Case {
    const char16_t* title;
    const char16_t* pattern;
    const char16_t* printer;
    BOOL expected;
  } cases[] = {
      {u"A Printing Preferences", u"Printing Preferences", u"A", TRUE},
      {u"A Printing Preference", u"Printing Preferences", u"A", FALSE},
      {u"Printing Preferences", u"Printing Preferences", u"Printing Preferences", FALSE},
      {u"Printing PreferencesPrinting Preferences", u"Printing Preferences", u"Printing Preferences", TRUE},
      {u"Printing Preferences", u"Printing Preferences", nullptr, TRUE},
      {u"Printing Preferences", u"", u"A", FALSE},
      {nullptr, u"Printing Preferences", u"A", FALSE},
  };
  for (const Case& row : cases)
    EXPECT_EQ(ui_TitleContains(row.title, row.pattern, row.printer), row.expected)
        << test_Ascii(row.title ? row.title : u"(null)") << " / " << test_Ascii(row.printer ? row.printer : u"(null)");
}
