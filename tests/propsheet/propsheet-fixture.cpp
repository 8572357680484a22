/*
 * Runs property sheets from inside their own modal loop and checks that each test gives back the
 * windows, GDI objects and page handles it took. SetUp records the live counts before it loads the
 * resource module, and TearDown compares them after freeing it. A test builds a header with
 * Header, passes it to RunSheet, and its function is called with the frame once the sheet is up.
 * The header points into storage of the fixture, so one header is usable at a time.
 * InstalledSheetTest adds an installed machine with the driver files and a printer on top of this.
 */
#include "propsheet-fixture.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "host-print.h"
#include "sht.h"
#include "script-steps.h"

namespace {

// data is the address of a std::function, not a copy, so the function must stay in place until the
// modal has run.
void CALLBACK local_Inside(const PlatModalInfo* modal, void* data) {
  (*static_cast<const std::function<void(HWND)>*>(data))(modal->window);
}

}  // namespace

void SheetTest::SetUp() {
  MachineTest::SetUp();
  windowsBefore_ = plat_WindowCount();
  gdiBefore_ = plat_GdiLiveCount(PLAT_GDI_ALL);
  pagesBefore_ = plat_HandleCount(PLAT_HK_PROPPAGE);
  module_ = LoadLibraryExW(u"sheetui.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module_, nullptr) << GetLastError();
  // logSeen_ starts at 0 in each test, so an emptied log makes the first TakeLog return this
  // test's lines alone.
  plat_PropSheetLogClear();
}

void SheetTest::TearDown() {
  // TearDown also runs when the load in SetUp failed, hence the null check. Freeing comes before
  // the counts are compared.
  if (module_ != nullptr) FreeLibrary(module_);
  EXPECT_EQ(plat_WindowCount(), windowsBefore_);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), gdiBefore_);
  EXPECT_EQ(plat_HandleCount(PLAT_HK_PROPPAGE), pagesBefore_);
  MachineTest::TearDown();
}

void SheetTest::BeginSheetScript(std::function<void(HWND frame)> inside) {
  // The script step holds the address of inside_, so the function is moved into the member first
  // and outlives this call. A second call replaces it.
  inside_ = std::move(inside);
  plat_ScriptBegin();
  test_ScriptAction(PLAT_MODAL_PROPSHEET, local_Inside, &inside_);
}

INT_PTR SheetTest::RunSheet(const PROPSHEETHEADERW& header, const std::function<void(HWND frame)>& inside) {
  BeginSheetScript(inside);
  const INT_PTR answer = PropertySheetW(&header);
  EndScript();
  return answer;
}

PROPSHEETHEADERW SheetTest::Header(const std::vector<PROPSHEETPAGEW>& pages, DWORD flags, UINT start) {
  // Emptying the storage invalidates ppsp in a header returned earlier; build the next header
  // after the sheet of the last one has ended.
  records_.clear();
  for (const PROPSHEETPAGEW& page : pages) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&page);
    // The copy takes dwSize bytes, not sizeof page, so the next record begins exactly where the
    // size field says it does.
    records_.insert(records_.end(), bytes, bytes + page.dwSize);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | flags;
  header.hInstance = module_;
  header.pszCaption = u"Test Sheet";
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = start;
  // The address is taken after the last insert, since a growing vector may move its bytes.
  header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEW>(records_.data());
  return header;
}

std::vector<std::string> SheetTest::TakeLog() {
  const std::vector<std::string> all = sht_FrameLog();
  // If the log was cleared in between it can be shorter than logSeen_. With 10 lines seen and 4
  // present, min gives 4 and the result is empty instead of starting past the end.
  std::vector<std::string> lines(all.begin() + std::min<size_t>(logSeen_, all.size()), all.end());
  logSeen_ = static_cast<DWORD>(all.size());
  return lines;
}

HWND test_OwnerWindow(LPCWSTR title) {
  // Registered again after a machine reset; a second registration fails harmlessly.
  WNDCLASSW cls{};
  cls.lpfnWndProc = DefWindowProcW;
  cls.lpszClassName = u"TestOwner";
  RegisterClassW(&cls);
  return CreateWindowExW(0, u"TestOwner", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

HWND test_Button(HWND frame, int id) { return GetDlgItem(frame, id); }

bool test_ChooseTab(HWND frame, int index) {
  HWND tab = GetDlgItem(frame, PSH_TABCONTROL_ID);
  return tab != nullptr && plat_ChooseIndex(tab, index, FALSE);
}

void InstalledSheetTest::SetUp() {
  SheetTest::SetUp();
  // The install empties the root, so its output goes beside it.
  const std::string output = root() + "-install.txt";
  ASSERT_EQ(test_RunHost("install --root " + root(), output), 0) << test_ReadHostFile(output);
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  // The install made the root afresh: the machine's state is read again.
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  std::error_code ec;
  for (const char* file : {"sheetui.dll", "sheetui.rsb"}) {
    std::filesystem::copy_file(test_ProgramFolder() + "/" + file, rootPath(std::string("c/drv/") + file),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << file;
  }
  ASSERT_TRUE(std::filesystem::exists(rootPath("c/windows/system32/compstui.dll")));
  // The driver and configuration paths are those of the emulated machine: c:\drv here is c/drv
  // under the root, where the loop above copied the module.
  ASSERT_TRUE(plat_SpoolerAddPrinter(kPrinter, u"Sheet Test Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\sheetui.dll"));
}

std::vector<std::string> InstalledSheetTest::LogLines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(test_ReadHostFile(rootPath("log/" + name)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
