// The common property-sheet library stand-in with the test module loaded
// by file name: its log, captions, nested callbacks, the synchronous
// SET_RESULT, the answers, and the failures that show no frame.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/compstui.h"
#include "propsheet-fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Drives the library's exported entry point directly and judges it from three sides: the LONG it
// answers, the DWORD it writes through the result pointer, and the log files that the library and
// the module leave under rootPath("log"). Tests that expect a frame go through Run, and those that
// expect none call common_ themselves.
class CompstuiTest : public SheetTest {
 protected:
  // The base fixture comes first, then both modules by bare file name. header_ keeps raw pointers
  // into name_ and out_, so neither may be resized or reassigned while a test still uses the
  // header.
  void SetUp() override {
    SheetTest::SetUp();
    library_ = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(library_, nullptr);
    module_ui_ = LoadLibraryW(u"sheetui.dll");
    ASSERT_NE(module_ui_, nullptr);
    common_ = test_Export<PFN_CommonPropertySheetUIW>(library_, "CommonPropertySheetUIW");
    document_ = test_Export<PFNPROPSHEETUI>(module_ui_, "DrvDocumentPropertySheets");
    device_ = test_Export<PFNPROPSHEETUI>(module_ui_, "DrvDevicePropertySheets");
    ASSERT_NE(common_, nullptr);
    ASSERT_NE(document_, nullptr);
    ASSERT_NE(device_, nullptr);
    header_.cbSize = sizeof header_;
    header_.pszPrinterName = name_.data();
    header_.fMode = DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT;
    header_.pdmOut = reinterpret_cast<PDEVMODEW>(out_.data());
    header_.cbOut = static_cast<DWORD>(out_.size());
  }
  // GoogleTest calls TearDown even when an ASSERT ended SetUp early, so either handle may still be
  // null here. The base fixture goes last, mirroring SetUp.
  void TearDown() override {
    if (module_ui_ != nullptr) FreeLibrary(module_ui_);
    if (library_ != nullptr) FreeLibrary(library_);
    SheetTest::TearDown();
  }
  // getline drops the line ends, and a final newline yields no empty last entry, so log.back() is
  // the last thing logged.
  static Lines ReadLines(const std::string& path) {
    Lines lines;
    std::istringstream in(test_ReadHostFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  Lines LibraryLog() { return ReadLines(rootPath("log/compstui.log")); }
  Lines ModuleLog() { return ReadLines(rootPath("log/sheetui.log")); }
  // Runs the library with inside in the sheet.
  LONG Run(PFNPROPSHEETUI callback, LPARAM lParam, DWORD* result, std::function<void(HWND)> inside) {
    // The script has to be in place before the call, because common_ comes back only once the
    // sheet has closed. inside must therefore close the frame, by OK or Cancel.
    BeginSheetScript(std::move(inside));
    const LONG answer = common_(owner_, callback, lParam, result);
    EndScript();
    return answer;
  }
  // Counts only the property sheets among the recorded modals, so 0 proves that no frame was
  // shown, whatever other modals ran.
  DWORD Sheets() {
    DWORD count = 0;
    for (DWORD i = 0; i < plat_ModalCount(); ++i) {
      PlatModalRecord record{};
      if (plat_ModalGet(i, &record) && record.kind == PLAT_MODAL_PROPSHEET) ++count;
    }
    return count;
  }

  HMODULE library_ = nullptr;
  HMODULE module_ui_ = nullptr;
  PFN_CommonPropertySheetUIW common_ = nullptr;
  PFNPROPSHEETUI document_ = nullptr;
  PFNPROPSHEETUI device_ = nullptr;
  HWND owner_ = nullptr;
  std::u16string name_ = u"Sheet Test";
  std::vector<BYTE> out_ = std::vector<BYTE>(1568, 0);
  DOCUMENTPROPERTYHEADER header_{};
};

// A host's top callback that nests the module's document sheet.
struct NestingHost {
  // Travels as the lParam of common_ and comes back to local_Host as info->lParamInit. It and the
  // title it points to must outlive the call.
  PFNPROPSHEETUI child = nullptr;
  LPARAM childInit = 0;
  LPWSTR title = nullptr;
  WORD flags = 0;
  bool failInit = false;
};

LONG CALLBACK local_Host(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* host = reinterpret_cast<NestingHost*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      if (host->failInit) return 0;
      // The library answers 0 when the child could not be added. Turning that into -1 makes the
      // host's own INIT fail, so a refused page deep in the child ends the whole call.
      return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(host->child), host->childInit) != 0
                 ? 1
                 : -1;
    // For this reason lParam points to the header to fill. Flags left at 0 ask for neither a
    // missing Apply button nor an appended "Properties".
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      header->pTitle = host->title;
      header->Flags = host->flags;
      return 1;
    }
    default:
      // SET_RESULT and DESTROY land here too. info->Result is left alone, which is why a nested
      // child's result does not show up in the caller's DWORD.
      return 1;
  }
}

// A callback that adds two pages of its own and then fails its INIT.
TpgPage g_lostPages[2];
LONG CALLBACK local_FailingInit(PPROPSHEETUI_INFO info, LPARAM) {
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  auto module = reinterpret_cast<HMODULE>(info->lParamInit);
  for (int i = 0; i < 2; ++i) {
    // The record refers to g_lostPages, which has static storage and so outlives this callback; a
    // local page would be gone while the library still holds the handle.
    PROPSHEETPAGEW record = tpg_Record(module, 1001 + i, &g_lostPages[i]);
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                          reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&record)), 0);
  }
  // A function the library does not have answers 0.
  if (info->pfnComPropSheet(info->hComPropSheet, 1234, 0, 0) != 0) return 1;
  // Reached only if the unknown function answered 0. Any other answer returns 1 above, INIT
  // succeeds, and the test waiting for -1 fails.
  return 0;
}

TEST_F(CompstuiTest, LogOfADocumentSheetClosedWithOk) {
  // 77 is a value no path here produces, so a result that was written, even with 0, can be told
  // from one left untouched.
  DWORD result = 77;
  const LONG answer = Run(document_, reinterpret_cast<LPARAM>(&header_), &result, [&](HWND frame) {
    WCHAR caption[64];
    GetWindowTextW(frame, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"Sheet Test Properties");
    // The module's own header asks for no Apply.
    EXPECT_EQ(GetDlgItem(frame, PSH_APPLY_ID), nullptr);
    EXPECT_EQ(plat_PropSheetPageCount(frame), 3);
    plat_Click(GetDlgItem(frame, IDOK));
  });
  EXPECT_EQ(answer, CPSUI_OK);
  EXPECT_EQ(result, 1u);
  // The callback's own lines nest inside the function's: the module calls SET_RESULT for p1, cb0
  // is asked and answers 1, and only then is the function logged with its answer. DESTROY follows
  // the sheet's closing line.
  EXPECT_EQ(LibraryLog(), (Lines{"CommonPropertySheetUIW", "cb0 INIT", "cb0 ADD_HPROPSHEETPAGE p1 -> p1",
                                 "cb0 ADD_HPROPSHEETPAGE p2 -> p2", "cb0 ADD_HPROPSHEETPAGE p3 -> p3", "cb0 INIT -> 1",
                                 "cb0 GET_INFO_HEADER", "cb0 GET_INFO_HEADER -> 1", "cb0 SET_RESULT",
                                 "cb0 SET_RESULT -> 1", "cb0 SET_RESULT p1 1 -> 1",
                                 "sheet caption=\"Sheet Test Properties\" pages=3 apply=no -> 1", "cb0 DESTROY",
                                 "cb0 DESTROY -> 1", "answer 1 result=1"}));
  // The devmode went out: it names the printer.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out_.data())), u"Sheet Test");
}

TEST_F(CompstuiTest, CancelAnswersTwoAndLeavesTheResultZero) {
  DWORD result = 77;
  EXPECT_EQ(Run(document_, reinterpret_cast<LPARAM>(&header_), &result,
                [](HWND frame) { plat_Click(GetDlgItem(frame, IDCANCEL)); }),
            CPSUI_CANCEL);
  EXPECT_EQ(result, 0u);
  const Lines log = LibraryLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cb0 SET_RESULT -> 1"), 0);
  EXPECT_EQ(log.back(), "answer 2 result=0");
}

TEST_F(CompstuiTest, NullTitleGivesPropertiesAlone) {
  // The zeroed header carries a null printer name, so the caption is an empty title plus the
  // suffix, and the leading space stays.
  DEVICEPROPERTYHEADER device{};
  device.cbSize = sizeof device;
  DWORD result = 0;
  std::u16string seen;
  Run(device_, reinterpret_cast<LPARAM>(&device), &result, [&](HWND frame) {
    WCHAR caption[64];
    GetWindowTextW(frame, caption, 64);
    seen = caption;
    plat_Click(GetDlgItem(frame, IDCANCEL));
  });
  EXPECT_EQ(seen, u" Properties");
}

// The host is cb0 and the nested document callback cb1, so the log tells which of them each reason
// went to.
TEST_F(CompstuiTest, SetResultReachesTheChildInsideTheApply) {
  NestingHost host;
  host.child = document_;
  host.childInit = reinterpret_cast<LPARAM>(&header_);
  std::u16string title = u"Sheet Test Printing Preferences";
  host.title = title.data();
  DWORD result = 77;
  const LONG answer = Run(local_Host, reinterpret_cast<LPARAM>(&host), &result, [&](HWND frame) {
    WCHAR caption[64];
    GetWindowTextW(frame, caption, 64);
    EXPECT_EQ(std::u16string(caption), title);
    // The host's header keeps Apply.
    EXPECT_NE(GetDlgItem(frame, PSH_APPLY_ID), nullptr);
    plat_Click(GetDlgItem(frame, IDOK));
  });
  EXPECT_EQ(answer, CPSUI_OK);
  // The host's own Result was never set.
  EXPECT_EQ(result, 0u);
  const Lines library = LibraryLog();
  EXPECT_EQ(std::count(library.begin(), library.end(), "cb1 SET_RESULT p1 1 -> 1"), 1);
  EXPECT_EQ(std::count(library.begin(), library.end(), "cb0 SET_RESULT"), 0);
  // DESTROY goes to the child first.
  auto child = std::find(library.begin(), library.end(), "cb1 DESTROY");
  auto top = std::find(library.begin(), library.end(), "cb0 DESTROY");
  // find gives end() for a missing line. A missing child fails this comparison, and the check
  // below catches a missing top, which would otherwise pass.
  EXPECT_LT(child, top);
  EXPECT_NE(top, library.end());
  // The child's SET_RESULT ran while the first page's PSN_APPLY was open.
  const Lines module = ModuleLog();
  auto begin = std::find(module.begin(), module.end(), "page 1001 APPLY 1 begin");
  auto delivered = std::find(module.begin(), module.end(), "SET_RESULT 1");
  auto end = std::find(module.begin(), module.end(), "page 1001 APPLY end -> 0");
  // Once this line is known to exist, the two strict comparisons also prove that begin and
  // delivered were found.
  ASSERT_NE(end, module.end());
  EXPECT_LT(begin, delivered);
  EXPECT_LT(delivered, end);
}

TEST_F(CompstuiTest, FailingAdditionAndFailingInitShowNoFrame) {
  const DWORD windows = plat_WindowCount();
  const DWORD pages = plat_HandleCount(PLAT_HK_PROPPAGE);
  // The control file makes the library refuse a page addition. It stays in force for the nested
  // case too, until it is emptied further down.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/compstui.ctl"), "ADD_HPROPSHEETPAGE 2 0\n"));
  DWORD result = 77;
  EXPECT_EQ(common_(nullptr, document_, reinterpret_cast<LPARAM>(&header_), &result), -1);
  EXPECT_EQ(result, 77u);
  EXPECT_EQ(Sheets(), 0u);
  // Back at the count taken before the call, so a page created before the refusal was not leaked.
  EXPECT_EQ(plat_HandleCount(PLAT_HK_PROPPAGE), pages);
  EXPECT_EQ(plat_WindowCount(), windows);
  Lines log = LibraryLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cb0 ADD_HPROPSHEETPAGE 0 -> 0"), 1);
  // A callback whose INIT failed gets no DESTROY; compare the sheet without pages below, where
  // INIT succeeds and DESTROY does come.
  EXPECT_EQ(std::count(log.begin(), log.end(), "cb0 DESTROY"), 0);
  EXPECT_EQ(log.back(), "answer -1");
  // A nested child whose page is refused fails its host's INIT too.
  NestingHost host;
  host.child = document_;
  host.childInit = reinterpret_cast<LPARAM>(&header_);
  EXPECT_EQ(common_(nullptr, local_Host, reinterpret_cast<LPARAM>(&host), &result), -1);
  log = LibraryLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cb0 ADD_PFNPROPSHEETUIW cb1 -> 0"), 1);
  EXPECT_EQ(plat_HandleCount(PLAT_HK_PROPPAGE), pages);
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/compstui.ctl"), ""));
  // An INIT that fails after adding pages: the library destroys them.
  EXPECT_EQ(common_(nullptr, local_FailingInit, reinterpret_cast<LPARAM>(module_), &result), -1);
  EXPECT_EQ(result, 77u);
  EXPECT_EQ(plat_HandleCount(PLAT_HK_PROPPAGE), pages);
  log = LibraryLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cb0 function 1234 -> 0"), 1);
  // A host whose INIT fails at once.
  host.failInit = true;
  EXPECT_EQ(common_(nullptr, local_Host, reinterpret_cast<LPARAM>(&host), &result), -1);
  EXPECT_EQ(common_(nullptr, nullptr, 0, &result), -1);
  EXPECT_EQ(Sheets(), 0u);
  EXPECT_EQ(plat_WindowCount(), windows);
}

TEST_F(CompstuiTest, NoPageAnswersMinusOneAfterDestroy) {
  NestingHost host;  // a host with no child adds nothing
  host.child = nullptr;
  DWORD result = 77;
  // Succeeds for every reason but adds no page. The 5 still reaches the caller although the answer
  // is -1, unlike a failed INIT, which leaves result at 77.
  auto noPages = [](PPROPSHEETUI_INFO info, LPARAM) -> LONG {
    info->Result = 5;
    return 1;
  };
  EXPECT_EQ(common_(nullptr, noPages, 0, &result), -1);
  EXPECT_EQ(result, 5u);
  const Lines log = LibraryLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cb0 DESTROY -> 1"), 1);
  EXPECT_EQ(Sheets(), 0u);
}

}  // namespace
