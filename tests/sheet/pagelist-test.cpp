// The page lists of the document and device sheets: the roots with their
// variants and sub-entries, the page records made from them, the sheet's
// page table over them, and the sheets opened on the pages' templates.
#include <filesystem>
#include <string>
#include <vector>

#include "common/module.h"
#include "page-entries.h"
#include "sheet-fixture.h"
#include "sheet-host.h"
#include "sheet-spy.h"
#include "sht.h"

namespace {

// A sheet kind and the feature words of a UiState select the page entries, and the flattened entry
// list then feeds two consumers: the property page records and the page table. An entry without a
// descriptor stays in the list and can fill a table slot but yields no record, so the three counts
// differ. The first two tests call these steps directly and release the results themselves, the
// entry list last. The third leaves the building to the spy helpers and drives the open sheet with
// a script. stateFor may reopen the fixture's printer, so a state belongs to the printer opened
// last.
constexpr const char16_t* kColourPrinter = u"Orim Colour";

struct PageListCase {
  const char* what;
  LONG kind;
  bool colourModel;
  bool networkFeature;
  // Length of the flattened list, sub-entries included. It can exceed the number of slots: the
  // first case has 28 entries but fills 26 slots.
  LONG entries;
  // The template ids in record order, which is also the order of the sheet's tabs.
  std::vector<DWORD> templates;
  std::vector<LONG> slots;  // the page indexes the page table holds
};

class PageListTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here before the driver folder is used.
    if (HasFatalFailure()) return;
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/driver/colour"), ec);
    installDriverFile("sheet-models/colour/ORIMC5.DDD", "colour/ORIMC5.DDD");
    installDriverFile("sheet-models/colour/ORIMC5L.DDD", "colour/ORIMC5L.DDD");
  }

  // A UiState over the sample model, or its colour kind 2 variant.
  UiState stateFor(bool colourModel, bool networkFeature) {
    if (colourModel) {
      closePrinter();
      EXPECT_TRUE(openPrinter(kColourPrinter, "colour\\ORIMC5.DDD"));
    }
    UiState state{};
    // Taken only after the possible switch above, so that both belong to the printer this case
    // asks for.
    state.printer = printer_;
    state.session = session_;
    state.permission = 1;
    // The load has to come before the bit is forced below, since it fills the feature words from
    // the model.
    EXPECT_TRUE(ui_LoadFeatureBits(&state));
    // Bit 25 is 0x2000000. It is set or cleared explicitly, so a case does not depend on what the
    // model itself says.
    const DWORD network = 1u << 25;
    state.featureWords[0] = networkFeature ? (state.featureWords[0] | network) : (state.featureWords[0] & ~network);
    return state;
  }
};

}  // namespace

TEST_F(PageListTest, SheetsTakeTheirRootsVariantsAndSubEntries) {
  // The variants show as swapped ids. The feature replaces template 501 by 3580, and slot 5 by 46
  // with its sub-entry 47, so 4 entries become 5. The colour model replaces 537 by 505 and adds
  // slots 11, 26 and 27, so 28 entries become 31.
  const PageListCase cases[] = {
      {"document, colour class 2",
       UI_SHEET_KIND_DOCUMENT,
       false,
       false,
       28,
       {520, 521, 537, 504},
       {1, 2, 3, 4, 8, 10, 13, 14, 15, 16, 20, 21, 22, 28, 29, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 48}},
      {"device", UI_SHEET_KIND_DEVICE, false, false, 4, {501, 503}, {5, 6, 23, 24}},
      {"device, feature 0x2000000", UI_SHEET_KIND_DEVICE, false, true, 5, {3580, 503}, {6, 23, 24, 46, 47}},
      {"another kind", 3, false, false, 0, {}, {}},
      {"document", UI_SHEET_KIND_DOCUMENT, true, false, 31, {520, 521, 505, 504}, {1,  2,  3,  4,  8,  10, 11, 13,
                                                                                   14, 15, 16, 20, 21, 22, 26, 27,
                                                                                   28, 29, 35, 36, 37, 38, 39, 40,
                                                                                   41, 42, 43, 44, 48}},
  };
  for (const PageListCase& c : cases) {
    SCOPED_TRACE(c.what);
    UiState state = stateFor(c.colourModel, c.networkFeature);
    // Starting at -1 shows that the count is really written, even for the unknown kind, whose list
    // is empty but not null.
    LONG count = -1;
    const PageEntry** pages = ui_AllocPageList(c.kind, &state, &count);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(count, c.entries);
    ASSERT_TRUE(ui_BuildPageList(c.kind, &state, pages));
    for (LONG i = 0; i < count; ++i) EXPECT_NE(pages[i], nullptr) << i;

    LONG records = -1;
    PROPSHEETPAGEW* built = ui_BuildPropSheetPages(pages, &state, count, &records);
    ASSERT_NE(built, nullptr);
    std::vector<DWORD> templates;
    for (LONG i = 0; i < records; ++i) {
      PROPSHEETPAGEW* page = ui_PropSheetPageAt(built, i);
      EXPECT_EQ(page->dwSize, 96u);
      // The device options page takes its title from string 4623.
      const bool titled = reinterpret_cast<ULONG_PTR>(page->pszTemplate) == 503;
      EXPECT_EQ(page->dwFlags, titled ? static_cast<DWORD>(PSP_HASHELP | PSP_USETITLE) : PSP_HASHELP);
      if (titled) {
        EXPECT_EQ(page->pszTitle, MAKEINTRESOURCEW(4623));
      }
      EXPECT_NE(page->pfnDlgProc, nullptr);
      templates.push_back(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(page->pszTemplate)));
    }
    EXPECT_EQ(templates, c.templates);
    // The title array exists even when there are no records, and element 0 must be readable then
    // too. A title given as a string id stays a resource id in the record and leaves no text here.
    ASSERT_NE(state.pageTitles, nullptr);
    EXPECT_EQ(state.pageTitles[0], nullptr);

    PageTable* table = ui_CreatePageTable(pages, count);
    ASSERT_NE(table, nullptr);
    std::vector<LONG> slots;
    for (LONG i = 0; i < UI_PAGE_SLOTS; ++i) {
      // The table is indexed by page index, not by list position; a null list means the sheet
      // lacks that page.
      if (table->lists[i]) slots.push_back(i);
    }
    EXPECT_EQ(slots, c.slots);
    // A root's list names its template, a sub-entry's its page index.
    if (c.kind == UI_SHEET_KIND_DEVICE && c.networkFeature) {
      EXPECT_EQ(table->lists[46]->templateOrIndex, 3580);
      EXPECT_EQ(table->lists[47]->templateOrIndex, 47);
      EXPECT_EQ(table->lists[46]->helpId, 9999);
    }
    ui_FreePageTable(table);
    GlobalFree(built);
    ui_FreePageTitles(&state);
    GlobalFree(pages);
  }
}

TEST_F(PageListTest, TitlesComeFromAStringIdOrADriverDataItem) {
  const PageDescriptor byItem{39100, ui_PageProcedure<&kSpyPage>, 40, UI_NONE, 7, nullptr, 0};
  // Both a string id and an item are given here: the string id wins, so no text is loaded for this
  // record.
  const PageDescriptor byString{39100, ui_PageProcedure<&kSpyPage>, 41, 265, 7, nullptr, 0};
  const PageDescriptor caption{39100, ui_PageProcedure<&kSpyPage>, 42, UI_NONE, 0, nullptr, 0};
  // An item without text counts as no title: the record gets no PSP_USETITLE and the template's
  // own caption stands.
  const PageDescriptor noText{39100, ui_PageProcedure<&kSpyPage>, 43, UI_NONE, 4711, nullptr, 0};
  const PageEntry sub{44, &kSpyList, nullptr};
  const PageEntry* const subs[] = {&sub};
  const PageDescriptor withSub{39100, ui_PageProcedure<&kSpyPage>, 45, UI_NONE, 0, subs, 1};
  const PageEntry entries[] = {{40, &kSpyList, &byItem},
                               {41, &kSpyList, &byString},
                               {42, &kSpyList, &caption},
                               {43, &kSpyList, &noText},
                               {45, &kSpyList, &withSub}};
  const PageEntry* const roots[] = {&entries[0], &entries[1], &entries[2], &entries[3], &entries[4]};
  LONG count = 0;
  const PageEntry** pages = ui_FlattenPageEntries(roots, 5, &count);
  ASSERT_NE(pages, nullptr);
  // Five roots and one sub-entry, which comes after its root.
  ASSERT_EQ(count, 6);
  EXPECT_EQ(pages[4], &entries[4]);
  EXPECT_EQ(pages[5], &sub);

  UiState state = stateFor(false, false);
  LONG records = 0;
  PROPSHEETPAGEW* built = ui_BuildPropSheetPages(pages, &state, count, &records);
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(records, 5);
  PROPSHEETPAGEW* item = ui_PropSheetPageAt(built, 0);
  EXPECT_EQ(item->dwFlags, PSP_HASHELP | PSP_USETITLE);
  ASSERT_NE(state.pageTitles[0], nullptr);
  // The record points at the text the state holds, not at a copy, so the titles must outlive the
  // records.
  EXPECT_EQ(item->pszTitle, state.pageTitles[0]);
  EXPECT_EQ(std::u16string(item->pszTitle), u"Orientation");
  PROPSHEETPAGEW* string = ui_PropSheetPageAt(built, 1);
  EXPECT_EQ(string->dwFlags, PSP_HASHELP | PSP_USETITLE);
  EXPECT_EQ(string->pszTitle, MAKEINTRESOURCEW(265));
  EXPECT_EQ(ui_PropSheetPageAt(built, 2)->dwFlags, PSP_HASHELP);
  EXPECT_EQ(ui_PropSheetPageAt(built, 3)->dwFlags, PSP_HASHELP);  // the item has no text
  EXPECT_EQ(state.pageTitles[1], nullptr);

  LONG descriptors = 0;
  const PageDescriptor** collected = ui_CollectPageDescriptors(pages, count, &descriptors);
  ASSERT_NE(collected, nullptr);
  EXPECT_EQ(descriptors, 5);
  EXPECT_EQ(collected[4], &withSub);
  GlobalFree(collected);
  GlobalFree(built);
  ui_FreePageTitles(&state);
  GlobalFree(pages);
  EXPECT_EQ(ui_SelectPageVariant(nullptr, &state), nullptr);
  EXPECT_FALSE(ui_BuildPageList(UI_SHEET_KIND_DOCUMENT, &state, nullptr));
}

TEST_F(PageListTest, SheetsOpenOnThePlaceholderPagesAndOkReportsOnce) {
  for (LONG kind : {UI_SHEET_KIND_DOCUMENT, UI_SHEET_KIND_DEVICE}) {
    SCOPED_TRACE(kind);
    // The device sheet runs with the feature set, so its first page is the variant with template
    // 3580.
    UiState state = stateFor(false, kind == UI_SHEET_KIND_DEVICE);
    SpyPlainSheet sheet;
    spyOpenPlainSheet(kind, &state, [this] { return defaultsSet(); }, u"Sheet", &sheet);
    if (HasFatalFailure()) return;
    SheetSession* session = sheet.session;
    const LONG records = sheet.records;

    // Cleared after opening, so that the logs hold only what the script causes.
    spyHostCalls().clear();
    plat_PropSheetLogClear();
    ShtRequest request;
    request.host = SHT_HOST_PLAIN;
    request.plain = &sheet.header;
    std::string why;
    // The first page is shown on opening and the script visits the rest: three more of the
    // document's four, one more of the device's two. A property sheet creates a page when it is
    // first shown, hence one INIT line per record below.
    ASSERT_TRUE(sht_ParseScript(kind == UI_SHEET_KIND_DOCUMENT ? "tab 1\ntab 2\ntab 3\nok\n" : "tab 1\nok\n",
                                &request.steps, &why))
        << why;
    ShtResult result;
    EXPECT_TRUE(sht_Run(request, &result));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(session->owner != nullptr, true);
    std::vector<std::string> inits;
    for (const std::string& line : sht_FrameLog()) {
      if (line.find("INIT") != std::string::npos) inits.push_back(line);
    }
    EXPECT_EQ(inits.size(), static_cast<size_t>(records));
    // OK reaches several pages, yet the host must be given the result just once.
    ASSERT_EQ(spyHostCalls().size(), 1u);
    EXPECT_EQ(spyHostCalls()[0].function, static_cast<UINT>(CPSFUNC_SET_RESULT));
    EXPECT_EQ(spyHostCalls()[0].page, 0x4711);
    EXPECT_EQ(spyHostCalls()[0].result, CPSUI_OK);
    EXPECT_EQ(state.sheetApplied, 1u);

    spyClosePlainSheet(&state, &sheet);
  }
}
