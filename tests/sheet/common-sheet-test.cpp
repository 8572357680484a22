// The synthetic pages in a sheet of the common property-sheet library, as
// the module's sheet entry points open theirs: a top callback that makes
// the sheet's UiState and session at INIT, builds the page records from
// the page entries, makes their pages and adds them to the library's
// sheet, and gives the engine the library's callback and handles; it
// takes the result the engine reports and frees everything at DESTROY.
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/module.h"
#include "sheet-host.h"
#include "sheet-spy.h"
#include "sht.h"

namespace {

// The second page's index, which its spy lines carry as a suffix: it reports "APPLY 1001@41" where
// the first page reports plain "APPLY 1001".
constexpr LONG kSecondPage = 41;
// Has to stay an object with static storage, because its address is a template argument of
// ui_PageProcedure.
const PageProcedureParams kSecondProc = {kSecondPage, UI_KIND_PAGE, nullptr, 0};
const PageDescriptor kFirstDescriptor = {kSpyPageTemplate, ui_PageProcedure<&kSpyPage>, kSpyPageIndex, UI_NONE, 0,
                                         nullptr, 0};
const PageDescriptor kSecondDescriptor = {kSpyPageTemplate, ui_PageProcedure<&kSecondProc>, kSecondPage, UI_NONE,
                                          0, nullptr, 0};
const PageEntry kFirstEntry = {kSpyPageIndex, &kSpyList, &kFirstDescriptor};
const PageEntry kSecondEntry = {kSecondPage, &kSpyList, &kSecondDescriptor};
// The order here is the order in which the pages are added, so "tab 1" in a script means the entry
// with index 41.
const PageEntry* const kEntries[] = {&kFirstEntry, &kSecondEntry};
// Must equal the length of kEntries; it also sizes the handle array that local_Init fills.
constexpr LONG kEntryCount = 2;

// What the callback works with and what it saw.
struct CommonSheet {
  HANDLE printer = nullptr;
  DdmSession* session = nullptr;
  const SettingsSet* defaults = nullptr;
  UiState state{};
  SheetSession* sheet = nullptr;
  PROPSHEETPAGEW* records = nullptr;
  // The UiState points at this array before it is filled, so the handles stored during INIT become
  // visible to the state without a further assignment.
  HANDLE handles[kEntryCount] = {};
  std::vector<LRESULT> results;   // the SET_RESULT calls
  std::vector<BYTE> closedWith;   // the current set at DESTROY
  int destroyed = 0;
};

// Releases what local_Init made, after a failed INIT or at DESTROY. The session goes first,
// because it was created over the state whose titles and page table are freed after it. Printer,
// DDM session and defaults are borrowed from the fixture and stay open.
void local_Free(CommonSheet* sheet) {
  if (sheet->sheet) ses_Destroy(&sheet->sheet);
  if (sheet->records) GlobalFree(sheet->records);
  sheet->records = nullptr;
  ui_FreePageTitles(&sheet->state);
  if (sheet->state.pageTable) ui_FreePageTable(sheet->state.pageTable);
  sheet->state.pageTable = nullptr;
}

// Returns 1 with all pages added, or -1 after freeing whatever was already made.
LONG local_Init(CommonSheet* sheet, PROPSHEETUI_INFO* info) {
  UiState& state = sheet->state;
  state.printer = sheet->printer;
  state.session = sheet->session;
  state.permission = 1;
  state.sheetMode = UI_SHEET_DOCUMENT;
  state.hostCallback = reinterpret_cast<void*>(info->pfnComPropSheet);
  state.hostHandle = info->hComPropSheet;
  state.pageHandles = sheet->handles;
  state.pageTable = ui_CreatePageTable(kEntries, kEntryCount);
  // Each step runs only if the one before succeeded, so any failure ends as null records and one
  // check below covers them all.
  sheet->sheet = state.pageTable ? ses_Create(nullptr, &state, sheet->defaults, nullptr) : nullptr;
  LONG count = 0;
  sheet->records = sheet->sheet ? ui_BuildPropSheetPages(kEntries, &state, kEntryCount, &count) : nullptr;
  // A different count would leave handles unset or write past the array of two.
  if (!sheet->records || count != kEntryCount) {
    local_Free(sheet);
    return -1;
  }
  for (LONG i = 0; i < count; ++i) {
    PROPSHEETPAGEW* record = ui_PropSheetPageAt(sheet->records, i);
    record->hInstance = cmn_GetResourceModule();
    // Both pages get the same session, so a change on one is seen by the other.
    record->lParam = reinterpret_cast<LPARAM>(sheet->sheet);
    HPROPSHEETPAGE page = CreatePropertySheetPageW(record);
    // The library answers with its own handle for the page, or zero when it refuses. A page that
    // could not be created is mapped to zero too, so both cases share one exit.
    LONG_PTR added = page ? info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                  reinterpret_cast<LPARAM>(page), 0)
                          : 0;
    if (!added) {
      // A refused handle stays ours; the accepted ones go with the call.
      if (page) DestroyPropertySheetPage(page);
      local_Free(sheet);
      return -1;
    }
    sheet->handles[i] = reinterpret_cast<HANDLE>(added);
  }
  // Only stored for the library to hand back; local_Callback itself finds its data through
  // lParamInit, which is set before INIT.
  info->UserData = reinterpret_cast<ULONG_PTR>(sheet);
  return 1;
}

LONG CALLBACK local_Callback(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* sheet = reinterpret_cast<CommonSheet*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return local_Init(sheet, info);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      header->Flags = 0;
      header->pTitle = const_cast<LPWSTR>(u"Synthetic");
      header->hInst = cmn_GetResourceModule();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      // Kept for the tests and also passed up through info->Result, from where the library takes
      // the result of the sheet.
      sheet->results.push_back(set->Result);
      info->Result = static_cast<ULONG_PTR>(set->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      ++sheet->destroyed;
      // The settings are copied before local_Free, which destroys the session that holds them. The
      // session is null when INIT failed, and then there is nothing to copy.
      if (sheet->sheet) {
        const auto* devmode = reinterpret_cast<const BYTE*>(sheet->sheet->current->devmode);
        const auto* printerData = reinterpret_cast<const BYTE*>(sheet->sheet->current->printerData);
        // Devmode first, then printer data, in fixed lengths, so that the bytes compare directly
        // with bytesOf(&set_).
        sheet->closedWith.assign(devmode, devmode + DDM_FULL_DEVMODE_BYTES);
        sheet->closedWith.insert(sheet->closedWith.end(), printerData, printerData + UI_PRINTERDATA_BYTES);
      }
      local_Free(sheet);
      return 1;
    default:
      return -1;
  }
}

class CommonSheetTest : public SpySheetTest {
 protected:
  // Runs the sheet with the steps through the library; true when it went
  // as scripted.
  bool runSheet(const std::string& steps, ShtResult* result) {
    common_.printer = printer_;
    common_.session = session_;
    common_.defaults = &set_;
    ShtRequest request;
    request.host = SHT_HOST_COMMON;
    request.common = local_Callback;
    // Comes back to local_Callback as info->lParamInit.
    request.commonInit = reinterpret_cast<LPARAM>(&common_);
    std::string why;
    // EXPECT and not ASSERT, since an ASSERT can't return from a function that gives a bool.
    EXPECT_TRUE(sht_ParseScript(steps, &request.steps, &why)) << why;
    bool ran = sht_Run(request, result);
    for (const std::string& failure : result->failures) ADD_FAILURE() << failure;
    return ran;
  }
  std::vector<std::string> applies() {
    std::vector<std::string> kept;
    for (const std::string& line : spyLines()) {
      // rfind with position 0 tests for a prefix without searching the rest of the line.
      if (line.rfind("APPLY", 0) == 0) kept.push_back(line);
    }
    return kept;
  }

  CommonSheet common_;
};

}  // namespace

TEST_F(CommonSheetTest, OkReportsOnceThroughTheLibraryForTheFirstPage) {
  ShtResult result;
  // A property sheet makes a page's dialog when it is first shown; the visit to the second tab is
  // what lets both pages take part in the apply.
  EXPECT_TRUE(runSheet("tab 1\nok\n", &result));
  EXPECT_EQ(result.answer, CPSUI_OK);
  ASSERT_EQ(common_.results.size(), 1u) << "one SET_RESULT, routed to the callback that added the page";
  EXPECT_EQ(common_.results[0], CPSUI_OK);
  EXPECT_EQ(common_.destroyed, 1);
  EXPECT_EQ(applies(), (std::vector<std::string>{"APPLY 1001", "APPLY 1002", "APPLY 1003", "APPLY -3", "APPLY 1001@41",
                                                  "APPLY 1002@41", "APPLY 1003@41", "APPLY -3@41"}));
  EXPECT_EQ(result.caption, u"Synthetic");
}

TEST_F(CommonSheetTest, CancelReportsNothingAndKeepsTheSettings) {
  ShtResult result;
  EXPECT_TRUE(runSheet("cancel\n", &result));
  EXPECT_EQ(result.answer, CPSUI_CANCEL);
  EXPECT_TRUE(common_.results.empty());
  EXPECT_EQ(common_.destroyed, 1);
  // The session worked on its own copy, which must still match the defaults byte for byte when the
  // sheet is cancelled.
  EXPECT_EQ(common_.closedWith, bytesOf(&set_));
  EXPECT_TRUE(applies().empty());
}
