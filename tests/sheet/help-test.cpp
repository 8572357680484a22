// Context help of the synthetic page: the driver's help file from the
// spooler, the HTML Help viewer stand-in (its log) and the WinHelp record,
// the control found under the pointer, the sticky failure of a missing
// viewer and the bounded wait for the help worker.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sheet-help.h"
#include "sheet-host.h"
#include "sheet-spy.h"

namespace {

namespace fs = std::filesystem;

// The default value of this key under HKEY_CLASSES_ROOT holds the path of the viewer's in-process
// server. Only the test that writes a value there uses it; the others leave the search to the
// system folder.
constexpr char kViewerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";

// Loading the viewer leaves a state that outlives one call, including a remembered failure. So the
// binding is reset both before and after each test, and no test depends on which one ran first.
class HelpTest : public SubDialogTest {
 protected:
  void SetUp() override {
    SubDialogTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be asked
    // for here before the steps that build on it.
    if (HasFatalFailure()) return;
    ui_ResetHelpBinding();
    plat_ModalClear();
  }
  void TearDown() override {
    // One test shortens the waits. Setting the scale back here, not in that test, also covers a
    // test that ended early on a failed ASSERT.
    plat_SetWaitScale(100);
    ui_ResetHelpBinding();
    SubDialogTest::TearDown();
  }
  // The path goes the whole way round: written to the spooler, loaded into state_ and read back. A
  // wrong help file therefore fails here and not later as missing help.
  void useHelpFile(const char16_t* path) {
    ASSERT_TRUE(plat_SpoolerSetHelpFile(kSheetPrinter, path));
    ASSERT_TRUE(ui_LoadHelpFilePath(&state_));
    ASSERT_EQ(std::u16string(ui_GetHelpFilePath(&state_)), path);
  }
  void installViewer() {
    // The copy overwrites this error code, so only its outcome counts. A system folder that could
    // not be created shows up as a failed copy.
    std::error_code ec;
    fs::create_directories(rootPath("c/windows/system32"), ec);
    fs::copy_file(test_ProgramFolder() + "/viewer/hhctrl.ocx", rootPath("c/windows/system32/hhctrl.ocx"),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  // A log that does not exist reads as no lines, so a viewer that never ran and an empty log look
  // the same to the callers.
  std::vector<std::string> viewerLog() {
    std::vector<std::string> lines;
    std::ifstream in(rootPath("log/hhctrl.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Sends the message in the form each kind has: a property sheet notification, a HELPINFO, or a
  // control with a screen point. A controlId of 0 gives a null control and is used only with
  // WM_NOTIFY, which does not look at it.
  LONG help(UINT message, LONG controlId) {
    HWND control = controlId ? GetDlgItem(dialog_, controlId) : nullptr;
    if (message == WM_NOTIFY) {
      PSHNOTIFY notify{{dialog_, 0, PSN_HELP}, 0};
      return ui_ShowHelp(dialog_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify), kSpyPageIndex);
    }
    if (message == WM_HELP) {
      // The mouse position stays 0, 0, so the control is given by its id and handle and not by a
      // point.
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, controlId, control, 0, {0, 0}};
      return ui_ShowHelp(dialog_, WM_HELP, 0, reinterpret_cast<LPARAM>(&info), kSpyPageIndex);
    }
    RECT box{};
    GetWindowRect(control, &box);
    // The point is the middle of the control in screen coordinates: edges at 10 and 110 give 60.
    // The search under the pointer has to find the control from there.
    LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    return ui_ShowHelp(dialog_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), at, kSpyPageIndex);
  }
  // The digits come in lower case without a prefix, as the log lines are expected to have them:
  // 7000 becomes 1b58.
  static std::string hex(ULONG_PTR v) {
    char text[32];
    snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return text;
  }
};

}  // namespace

TEST_F(HelpTest, EachMessageReachesTheViewerOfTheFilesExtension) {
  installViewer();
  struct Case {
    const char16_t* file;
    UINT message;
    LONG control;
    std::string viewer;   // the viewer's line ("" none)
    UINT winHelpCommand;  // 0: no WinHelp record
    ULONG_PTR winHelpData;
  };
  const std::string chm = "path=c:\\driver\\ORIMC5.chm";
  // The record is compared with the low 32 bits of the table's address, so the pointer is cut the
  // same way here.
  const auto pairs = reinterpret_cast<ULONG_PTR>(kSpyList.helpPairs) & 0xFFFFFFFFu;
  // With .chm the test expects one id: 7000 for the page, 7001 and 7002 for the controls. With
  // .hlp a control's message carries the whole pair table and only the page sends its id. The
  // extension is compared with its case, so .CHM opens nothing.
  const Case cases[] = {
      {u"c:\\driver\\ORIMC5.chm", WM_NOTIFY, 0, "owner=0 " + chm + " command=15 data=" + hex(7000), 0, 0},
      {u"c:\\driver\\ORIMC5.chm", WM_HELP, 1001, "owner=0 " + chm + " command=15 data=" + hex(7001), 0, 0},
      {u"c:\\driver\\ORIMC5.chm", WM_CONTEXTMENU, 1002, "owner=0 " + chm + " command=15 data=" + hex(7002), 0, 0},
      {u"c:\\driver\\ORIMC5.chm", WM_HELP, 1012, "", 0, 0},  // no pair
      {u"c:\\driver\\ORIMC5.CHM", WM_NOTIFY, 0, "", 0, 0},
      {u"c:\\driver\\ORIMC5.hlp", WM_NOTIFY, 0, "", HELP_CONTEXT, 7000},
      {u"c:\\driver\\ORIMC5.hlp", WM_HELP, 1001, "", HELP_WM_HELP, pairs},
      {u"c:\\driver\\ORIMC5.hlp", WM_CONTEXTMENU, 1002, "", HELP_CONTEXTMENU, pairs},
      {u"c:\\driver\\ORIMC5.txt", WM_NOTIFY, 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.file) + " " + std::to_string(c.message) + " " + std::to_string(c.control));
    useHelpFile(c.file);
    std::error_code ec;
    // Each case must see only its own viewer line. The error code takes the case where there is no
    // log to remove.
    fs::remove(rootPath("log/hhctrl.log"), ec);
    plat_ModalClear();
    // The answer is 1 even where no help opens, so only the log and the modal record tell the
    // cases apart.
    EXPECT_EQ(help(c.message, c.control), 1);
    std::vector<std::string> log = viewerLog();
    if (c.viewer.empty()) {
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.viewer});
    }
    if (!c.winHelpCommand) {
      EXPECT_EQ(plat_ModalCount(), 0u);
      continue;
    }
    ASSERT_EQ(plat_ModalCount(), 1u);
    PlatModalRecord record{};
    ASSERT_TRUE(plat_ModalGet(0, &record));
    EXPECT_EQ(record.kind, static_cast<DWORD>(PLAT_MODAL_WINHELP));
    EXPECT_EQ(std::u16string(record.caption), c.file);
    EXPECT_EQ(record.style, c.winHelpCommand);
    EXPECT_EQ(record.templateId, c.winHelpData);
    // The page's own help belongs to the dialog; help on a control belongs to that control's
    // window.
    HWND owner = c.message == WM_NOTIFY ? dialog_ : GetDlgItem(dialog_, c.control);
    EXPECT_EQ(record.owner, owner);
  }
  // Zero after all the cases shows that each COM initialisation counted on the way was undone
  // again.
  EXPECT_EQ(plat_ComInitCount(), 0);
}

TEST_F(HelpTest, ATransparentControlIsFoundByTheSecondSearch) {
  useHelpFile(u"c:\\driver\\ORIMC5.hlp");
  HWND edit = GetDlgItem(dialog_, 1001);
  // The new bit is added to the styles already set, so the control differs only in being
  // transparent. The .hlp file makes the result visible as a WinHelp record without any viewer
  // installed.
  SetWindowLongW(edit, GWL_EXSTYLE, GetWindowLongW(edit, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  EXPECT_EQ(help(WM_CONTEXTMENU, 1001), 1);
  ASSERT_EQ(plat_ModalCount(), 1u);
  PlatModalRecord record{};
  ASSERT_TRUE(plat_ModalGet(0, &record));
  EXPECT_EQ(record.style, static_cast<UINT>(HELP_CONTEXTMENU));
}

TEST_F(HelpTest, TheViewerComesFromTheClassKeyOrTheSystemAndAFailureSticks) {
  useHelpFile(u"c:\\driver\\ORIMC5.chm");
  // No viewer anywhere: nothing, and nothing after the viewer arrives.
  EXPECT_EQ(help(WM_NOTIFY, 0), 1);
  installViewer();
  EXPECT_EQ(help(WM_NOTIFY, 0), 1);
  // The first call found no viewer and that result is kept. Installing one changes nothing until
  // ui_ResetHelpBinding, which is why the other tests install it before their first call.
  EXPECT_TRUE(viewerLog().empty());

  // The class key naming a missing file: the system's viewer.
  ui_ResetHelpBinding();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, kViewerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char missing[] = "c:\\nowhere\\hhctrl.ocx";
  // The size of a REG_SZ value includes its terminator, which sizeof of the array counts.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing), sizeof missing),
            ERROR_SUCCESS);
  EXPECT_EQ(help(WM_NOTIFY, 0), 1);
  EXPECT_EQ(viewerLog().size(), 1u);

  // The class key naming the viewer itself.
  ui_ResetHelpBinding();
  const char viewer[] = "c:\\windows\\system32\\hhctrl.ocx";
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(viewer), sizeof viewer),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The direct call tells success by a value other than 0. The log was not removed since the
  // fallback above, so its count goes from 1 to 2.
  EXPECT_NE(ui_RunHelpThread(nullptr, u"c:\\driver\\ORIMC5.chm", UI_HH_HELP_CONTEXT, 5), 0);
  EXPECT_EQ(viewerLog().size(), 2u);
}

TEST_F(HelpTest, AViewerThatTakesTooLongGivesZeroAndItsWorkerFinishesAlone) {
  installViewer();
  std::error_code ec;
  // Opening the control file does not create its folder, and a stream that fails to open reports
  // nothing by itself.
  fs::create_directories(rootPath("log"), ec);
  // The temporary stream closes at the end of the statement, so the command is on disk before the
  // viewer starts.
  std::ofstream(rootPath("log/hhctrl.ctl")) << "block 1500\n";
  plat_SetWaitScale(1);  // the wait of 10 s lasts 100 ms
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ui_RunHelpThread(nullptr, u"c:\\driver\\ORIMC5.chm", UI_HH_HELP_CONTEXT, 9), 0);
  // The limit lies between the shortened wait of 100 ms and the viewer's block of 1500 ms. Staying
  // below it proves that the call did not wait for the viewer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
  EXPECT_TRUE(viewerLog().empty());
  // The worker ends after the viewer answered.
  for (int i = 0; i < 50 && viewerLog().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(viewerLog().size(), 1u);
  // The log line comes before the worker has released COM, so the count is polled on its own for
  // up to 1 s. This also keeps the worker from running on into TearDown.
  for (int i = 0; i < 20 && plat_ComInitCount() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(plat_ComInitCount(), 0);
}
