// Page handles and PropertySheetW: record sizes, the page callback, titles,
// templates by id and by bytes, pages that cannot be made, the answers.
#include <gtest/gtest.h>

#include <cstring>

#include "../../platform/resources/rsb-format.h"
#include "propsheet-fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The tests hand the address of a `pages_` element to each record and later find it again as the
// page's `lParam`. gtest builds a new fixture for every test, so `pages_` starts fresh, while the
// two globals below carry over and must be set by the tests that use them.
class PagesTest : public SheetTest {
 protected:
  TpgPage pages_[3];
};

// The page callback's calls, in order, as "ADDREF", "CREATE", "RELEASE".
std::vector<std::string> g_callbacks;
// What the callback answers to CREATE; zero refuses the page. It outlives a test, so a test that
// sets it to 0 has to put 1 back.
UINT g_createAnswer = 1;

// The message number indexes `names`, so the array's order must follow the values of the PSPCB
// constants (0, 1, 2). The digit after the name tells whether the record still carried its
// `lParam`: a creation with it intact logs "CREATE 1".
UINT CALLBACK local_PageCallback(HWND, UINT message, LPPROPSHEETPAGEW page) {
  const char* names[] = {"ADDREF", "RELEASE", "CREATE"};
  g_callbacks.push_back(std::string(message <= 2 ? names[message] : "?") + " " +
                        std::to_string(static_cast<int>(page->lParam != 0)));
  // Only the answer to CREATE is varied.
  return message == PSPCB_CREATE ? g_createAnswer : 1;
}

TEST_F(PagesTest, RecordSizesOfTheFourVersionsAreTaken) {
  struct Case {
    DWORD size;
    bool taken;
  };
  // With 8-byte pointers the record grew from 72 to 88, 96 and 104 bytes. The refused 80 and 100
  // lie between accepted sizes, and 112 lies above them, so a size must match exactly; being large
  // enough is not sufficient.
  const Case cases[] = {{72, true},  {88, true},  {96, true}, {104, true}, {0, false},
                        {71, false}, {80, false}, {100, false}, {112, false}};
  for (const Case& c : cases) {
    PROPSHEETPAGEW record = tpg_Record(module_, 1001, &pages_[0]);
    record.dwSize = c.size;
    // Clears the last error so that one left by an earlier case cannot satisfy the check below.
    SetLastError(0);
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
    EXPECT_EQ(page != nullptr, c.taken) << c.size;
    if (page != nullptr) {
      EXPECT_EQ(plat_HandleKind(page), PLAT_HK_PROPPAGE);
      // No sheet took this handle, so the test still owns it and has to destroy it.
      EXPECT_TRUE(DestroyPropertySheetPage(page));
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
  }
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
  EXPECT_FALSE(DestroyPropertySheetPage(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PagesTest, ArraysOfEveryRecordSizeAreWalkedByTheirSizes) {
  // Records of the four sizes side by side: each dwSize steps to the next.
  std::vector<PROPSHEETPAGEW> records;
  for (DWORD size : {PROPSHEETPAGEW_V1_SIZE, PROPSHEETPAGEW_V4_SIZE, PROPSHEETPAGEW_V2_SIZE}) {
    // `records.size()` is read before the push, so the first pass gives template 1001 with
    // `pages_[0]`, and the third gives 1003 with `pages_[2]`.
    records.push_back(tpg_Record(module_, 1001 + static_cast<DWORD>(records.size()), &pages_[records.size()]));
    records.back().dwSize = size;
  }
  PROPSHEETHEADERW header = Header(records);
  RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(plat_PropSheetPageCount(frame), 3);
    EXPECT_EQ(plat_PropSheetPageTemplate(frame, 2), 1003u);
    test_ChooseTab(frame, 2);
    // The `lParam` comes out right only if the walk found the start of the third record. After
    // sizes 72 and 104 that is byte 176, which no fixed stride over the array would reach.
    EXPECT_EQ(pages_[2].initParam, reinterpret_cast<LPARAM>(&pages_[2]));
    plat_Click(test_Button(frame, IDOK));
  });
  // A record of an unknown size refuses the whole header.
  records[1].dwSize = 100;
  header = Header(records);
  // The other two records are still valid, but the sheet is not opened with the pages that remain.
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PagesTest, HeaderErrorsAnswerMinusOne) {
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  // The header is rebuilt before each case, so every refusal has a single cause: a wrong size,
  // then no pages, then the modeless flag.
  PROPSHEETHEADERW header = Header({tpg_Record(module_, 1001, &pages_[0])});
  header.dwSize = 80;
  EXPECT_EQ(PropertySheetW(&header), -1);
  header = Header({tpg_Record(module_, 1001, &pages_[0])});
  header.nPages = 0;
  EXPECT_EQ(PropertySheetW(&header), -1);
  // Only the flag differs from a header that would run, so the -1 is the answer to a request for a
  // modeless sheet.
  header = Header({tpg_Record(module_, 1001, &pages_[0])}, PSH_MODELESS);
  EXPECT_EQ(PropertySheetW(&header), -1);
  // The first version of the header is taken.
  header = Header({tpg_Record(module_, 1001, &pages_[0])});
  header.dwSize = PROPSHEETHEADERW_V1_SIZE;
  EXPECT_EQ(RunSheet(header, [](HWND frame) { plat_Click(test_Button(frame, IDOK)); }), 1);
}

TEST_F(PagesTest, PageCallbackAndParentCount) {
  g_callbacks.clear();
  g_createAnswer = 1;
  UINT parentCount = 0;
  PROPSHEETPAGEW record = tpg_Record(module_, 1001, &pages_[0], PSP_USECALLBACK | PSP_USEREFPARENT);
  record.pfnCallback = local_PageCallback;
  record.pcRefParent = &parentCount;
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
  ASSERT_NE(page, nullptr);
  // ADDREF and the parent count belong to the creation of the handle, before any sheet exists.
  // CREATE follows when the page's window is made, and RELEASE when the handle ends, which also
  // takes the count back to 0.
  EXPECT_EQ(g_callbacks, (Lines{"ADDREF 1"}));
  EXPECT_EQ(parentCount, 1u);
  // The handle goes with the sheet it was given to.
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.hInstance = module_;
  header.nPages = 1;
  // Without PSH_PROPSHEETPAGE in the flags the header's page pointer is read as an array of
  // handles, not of records.
  header.phpage = &page;
  RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(g_callbacks, (Lines{"ADDREF 1", "CREATE 1"}));
    // The page's WM_INITDIALOG had the frame's copy, lParam included.
    ASSERT_NE(pages_[0].initRecord, nullptr);
    // A different address shows that the page was given a copy; the callback and `lParam` checks
    // show that its contents came along.
    EXPECT_NE(pages_[0].initRecord, &record);
    EXPECT_EQ(pages_[0].initParam, reinterpret_cast<LPARAM>(&pages_[0]));
    EXPECT_EQ(pages_[0].initRecord->pfnCallback, local_PageCallback);
    plat_Click(test_Button(frame, IDCANCEL));
  });
  EXPECT_EQ(g_callbacks, (Lines{"ADDREF 1", "CREATE 1", "RELEASE 1"}));
  EXPECT_EQ(parentCount, 0u);
  // The sheet has already destroyed the handle, so the test must not call DestroyPropertySheetPage
  // on it.
  EXPECT_EQ(plat_HandleKind(page), PLAT_HK_NONE);
}

TEST_F(PagesTest, PagesThatCannotBeMadeKeepTheirTab) {
  g_callbacks.clear();
  g_createAnswer = 0;
  // Two ways to fail: this page has a good template but its callback answers 0, while the next one
  // names a template the module lacks.
  PROPSHEETPAGEW refused = tpg_Record(module_, 1002, &pages_[1], PSP_USECALLBACK);
  refused.pfnCallback = local_PageCallback;
  PROPSHEETPAGEW missing = tpg_Record(module_, 4242, &pages_[2], PSP_USETITLE);
  missing.pszTitle = u"Missing";
  PROPSHEETHEADERW header = Header({tpg_Record(module_, 1001, &pages_[0]), refused, missing});
  const INT_PTR answer = RunSheet(header, [&](HWND frame) {
    TakeLog();
    ASSERT_TRUE(test_ChooseTab(frame, 1));
    // No window and no notifications, but the tab is current and empty.
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    EXPECT_EQ(plat_PropSheetPageWindow(frame, 1), nullptr);
    // The page that was left keeps its window and is only hidden, which is why it can still be
    // applied on OK.
    EXPECT_FALSE(IsWindowVisible(plat_PropSheetPageWindow(frame, 0)));
    ASSERT_TRUE(test_ChooseTab(frame, 2));
    // The page being left has no window to ask, so not even a KILLACTIVE is logged.
    EXPECT_EQ(TakeLog(), Lines{});
    WCHAR title[32];
    plat_PropSheetPageTitle(frame, 2, title, 32);
    EXPECT_EQ(std::u16string(title), u"Missing");
    plat_Click(test_Button(frame, IDOK));
  });
  EXPECT_EQ(answer, 1);
  // OK sends no KILLACTIVE because the current page has no window, and APPLY reaches only the page
  // that was made.
  EXPECT_EQ(TakeLog(), (Lines{"0 APPLY 1 0"}));
  g_createAnswer = 1;
  // When no page at all can be made the sheet answers -1.
  PROPSHEETPAGEW second = missing;
  second.pszTemplate = MAKEINTRESOURCEW(4243);
  header = Header({missing, second});
  // Called directly and not through `RunSheet`, since no frame appears in which a step could run.
  EXPECT_EQ(PropertySheetW(&header), -1);
}

TEST_F(PagesTest, StartPageIsMadeFirst) {
  PROPSHEETHEADERW header =
      Header({tpg_Record(module_, 1001, &pages_[0]), tpg_Record(module_, 1002, &pages_[1])}, 0, 1);
  RunSheet(header, [&](HWND frame) {
    // The first page is absent from the log: it is made only when it is chosen, not when the sheet
    // opens.
    EXPECT_EQ(TakeLog(), (Lines{"1 INIT", "1 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    EXPECT_EQ(SendMessageW(GetDlgItem(frame, PSH_TABCONTROL_ID), TCM_GETCURSEL, 0, 0), 1);
    plat_Click(test_Button(frame, IDCANCEL));
  });
  // Drops the lines of the cancel above, so that the next sheet's log starts empty.
  TakeLog();
  // A start page that cannot be made gives way to the next one.
  PROPSHEETPAGEW missing = tpg_Record(module_, 4242, &pages_[2]);
  header = Header({tpg_Record(module_, 1001, &pages_[0]), missing, tpg_Record(module_, 1002, &pages_[1])}, 0, 1);
  RunSheet(header, [&](HWND frame) {
    // The number in the log is the page's place in the sheet, not in `pages_`: this page uses
    // `pages_[1]` but stands at index 2, after the missing one.
    EXPECT_EQ(TakeLog(), (Lines{"2 INIT", "2 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 2);
    plat_Click(test_Button(frame, IDCANCEL));
  });
  // By title.
  header = Header({tpg_Record(module_, 1001, &pages_[0]), tpg_Record(module_, 1002, &pages_[1])},
                  PSH_USEPSTARTPAGE);
  // "Paper" is the caption of template 1002, so a page without a title of its own can be found by
  // its template's caption.
  header.pStartPage = u"Paper";
  RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    plat_Click(test_Button(frame, IDCANCEL));
  });
}

TEST_F(PagesTest, TitlesAndCaptions) {
  PROPSHEETPAGEW byText = tpg_Record(module_, 1001, &pages_[0], PSP_USETITLE);
  byText.pszTitle = u"By text";
  PROPSHEETPAGEW byId = tpg_Record(module_, 1002, &pages_[1], PSP_USETITLE);
  byId.pszTitle = MAKEINTRESOURCEW(200);
  PROPSHEETHEADERW header = Header({byText, byId, tpg_Record(module_, 1003, &pages_[2])}, PSH_PROPTITLE);
  header.pszCaption = MAKEINTRESOURCEW(201);
  RunSheet(header, [&](HWND frame) {
    // One title from each source: a text pointer, a string id, and the caption of the template
    // when the record sets no title.
    const char16_t* expected[] = {u"By text", u"Layout from a string", u"Extra"};
    HWND tab = GetDlgItem(frame, PSH_TABCONTROL_ID);
    for (int i = 0; i < 3; ++i) {
      WCHAR text[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      // The control copies the text into this buffer, and `cchTextMax` has to state its room in
      // characters, not bytes.
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::u16string(text), expected[i]) << i;
    }
    WCHAR caption[64];
    GetWindowTextW(frame, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"Test Sheet Properties");
    plat_Click(test_Button(frame, IDCANCEL));
  });
  // The modal's record carries the caption.
  PlatModalRecord record{};
  // Records are kept in order of opening, so the newest is at count - 1, and it can still be read
  // after the sheet has closed.
  ASSERT_TRUE(plat_ModalGet(plat_ModalCount() - 1, &record));
  EXPECT_EQ(record.kind, static_cast<DWORD>(PLAT_MODAL_PROPSHEET));
  EXPECT_EQ(std::u16string(record.caption), u"Test Sheet Properties");
}

TEST_F(PagesTest, TemplateByBytes) {
  // The bytes of template 1002, handed in by pointer.
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1002), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
  // The copy must live until `RunSheet` returns, because the record holds only a pointer to it.
  std::vector<BYTE> copy(bytes, bytes + SizeofResource(module_, found));
  PROPSHEETPAGEW record = tpg_Record(module_, 0, &pages_[0], PSP_DLGINDIRECT);
  record.pResource = copy.data();
  PROPSHEETHEADERW header = Header({record});
  RunSheet(header, [&](HWND frame) {
    HWND page = plat_PropSheetPageWindow(frame, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(GetDlgItem(page, 1201), nullptr);
    // A template given by bytes has no id, so the answer is 0, though its controls and caption are
    // those of 1002.
    EXPECT_EQ(plat_PropSheetPageTemplate(frame, 0), 0u);
    WCHAR title[32];
    plat_PropSheetPageTitle(frame, 0, title, 32);
    EXPECT_EQ(std::u16string(title), u"Paper");
    plat_Click(test_Button(frame, IDOK));
  });
}

// The bytes of one of the test module's templates.
std::vector<std::byte> local_TemplateBytes(HMODULE module, WORD id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  // An empty vector stands for a template that was not found; callers assert on the decoding that
  // follows.
  if (found == nullptr) return {};
  const auto* bytes = static_cast<const std::byte*>(LockResource(LoadResource(module, found)));
  return bytes == nullptr ? std::vector<std::byte>{} : std::vector<std::byte>(bytes, bytes + SizeofResource(module, found));
}

// A page's size and title are read without its controls: for every cut of
// a template and every byte of it made 0xFF, that read answers as the whole
// read does (exactly sized, and as a prefix of longer bytes), with the same
// fields when both take it.
TEST_F(PagesTest, AHeaderReadTakesAndRefusesWhatTheWholeReadDoes) {
  RsbDialog plain;
  ASSERT_TRUE(rsb_DecodeDialog(local_TemplateBytes(module_, 1002), &plain));
  ASSERT_FALSE(plain.controls.empty());
  // The same dialog in the extended format, with values set in the fields that only this format
  // has, so that a header read which skipped one would differ in `same`.
  RsbDialog extended = plain;
  extended.extended = true;
  extended.helpId = 77;
  extended.weight = FW_BOLD;
  extended.italic = 1;
  extended.charset = 2;
  for (size_t i = 0; i < extended.controls.size(); ++i) extended.controls[i].helpId = static_cast<uint32_t>(i + 1);
  auto same = [](const RsbDialog& a, const RsbDialog& b) {
    return a.extended == b.extended && a.helpId == b.helpId && a.style == b.style && a.exStyle == b.exStyle &&
           a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy && a.pointSize == b.pointSize &&
           a.weight == b.weight && a.italic == b.italic && a.charset == b.charset && a.faceName == b.faceName &&
           a.caption == b.caption;
  };
  for (const RsbDialog* dialog : {&plain, &extended}) {
    SCOPED_TRACE(dialog->extended ? "extended" : "plain");
    const std::vector<std::byte> whole = rsb_EncodeDialog(*dialog);
    // For n bytes there are 2n + 2 variants, and a failure prints the index. With n = 100, 0 to
    // 100 are the cuts, 101 to 200 have byte v - 101 set to 0xFF, and 201 is the longer one; 150
    // is therefore byte 49.
    std::vector<std::vector<std::byte>> variants;
    for (size_t cut = 0; cut <= whole.size(); ++cut) variants.emplace_back(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
    for (size_t at = 0; at < whole.size(); ++at) {
      variants.push_back(whole);
      variants.back()[at] = std::byte{0xFF};
    }
    variants.push_back(whole);
    variants.back().push_back(std::byte{0});  // one byte more than the template
    size_t refused = 0;
    for (size_t v = 0; v < variants.size(); ++v) {
      const std::span<const std::byte> bytes(variants[v]);
      RsbDialog full, header, prefix, headerPrefix;
      size_t used = 0;
      const bool fullRead = rsb_DecodeDialog(bytes, &full);
      // `true` demands that the bytes end where the template does, matching the full decode;
      // `false` below allows bytes after it, matching the prefix decode.
      ASSERT_EQ(rsb_DecodeDialogHeader(bytes, true, &header), fullRead) << v;
      const bool prefixRead = rsb_DecodeDialogPrefix(bytes, &prefix, &used);
      ASSERT_EQ(rsb_DecodeDialogHeader(bytes, false, &headerPrefix), prefixRead) << v;
      if (fullRead) {
        EXPECT_TRUE(same(full, header) && header.controls.empty()) << v;
      }
      if (prefixRead) {
        EXPECT_TRUE(same(prefix, headerPrefix) && headerPrefix.controls.empty()) << v;
      }
      refused += fullRead ? 0 : 1;
    }
    // Every cut but the whole and the longer bytes are refused, and more.
    EXPECT_GT(refused, whole.size());
  }
}

// A page whose template is cut inside its controls is refused before the
// sheet opens as when it is made: no title from it, no size given to the
// frame (its own claims a large one), and no window when it is chosen.
TEST_F(PagesTest, APageWithACutTemplateGivesNoTitleSizeOrWindow) {
  RsbDialog page;
  ASSERT_TRUE(rsb_DecodeDialog(local_TemplateBytes(module_, 1001), &page));
  ASSERT_FALSE(page.caption.empty());
  // Far larger than the intact page, so a frame that believed the damaged template would show it
  // in its measured size.
  page.cx = 900;
  page.cy = 700;
  std::vector<std::byte> cut = rsb_EncodeDialog(page);
  cut.resize(cut.size() - 3);  // inside the last control's styles
  RsbItem item;
  item.kind = RSB_KIND_DIALOG;
  item.id = 1001;
  item.payload = cut;
  const std::vector<std::byte> container = rsb_Build({item});
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/res/cut-page.rsb"),
                                 std::string(reinterpret_cast<const char*>(container.data()), container.size())));
  HMODULE damaged = LoadLibraryExW(u"c:\\res\\cut-page.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(damaged, nullptr);
  // Measures the frame while the sheet is open, since its window is gone once `RunSheet` returns.
  auto frameSize = [&](const std::vector<PROPSHEETPAGEW>& records, bool withCut) {
    SIZE size{};
    PROPSHEETHEADERW header = Header(records);
    RunSheet(header, [&](HWND frame) {
      RECT rect{};
      GetWindowRect(frame, &rect);
      size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
      if (withCut) {
        // Filled with a mark beforehand, so an empty title proves that the call wrote one.
        WCHAR title[32] = {u'?', 0};
        plat_PropSheetPageTitle(frame, 1, title, 32);
        EXPECT_EQ(std::u16string(title), u"");
        ASSERT_TRUE(test_ChooseTab(frame, 1));
        EXPECT_EQ(plat_PropSheetPageWindow(frame, 1), nullptr);
      }
      plat_Click(test_Button(frame, IDCANCEL));
    });
    return size;
  };
  const SIZE alone = frameSize({tpg_Record(module_, 1001, &pages_[0])}, false);
  const SIZE withCut = frameSize({tpg_Record(module_, 1001, &pages_[0]), tpg_Record(damaged, 1001, &pages_[1])}, true);
  EXPECT_GT(alone.cx, 0);
  EXPECT_EQ(withCut.cx, alone.cx);
  EXPECT_EQ(withCut.cy, alone.cy);
  TakeLog();
  // Freed only after both sheets have closed, because the second page's record names this module
  // as the source of its template.
  EXPECT_TRUE(FreeLibrary(damaged));
}

TEST_F(PagesTest, PagesInAContextOfTheirOwn) {
  // The call log is global; clearing it leaves only this test's calls for the exact comparison at
  // the end.
  plat_ActCtxCallClear();
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.lpSource = u"c:\\drv\\uicore.dll";
  HANDLE handle = CreateActCtxW(&context);
  // CreateActCtxW reports failure with INVALID_HANDLE_VALUE, so a check for null would miss it.
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  PROPSHEETPAGEW record = tpg_Record(module_, 1001, &pages_[0], PSP_USEFUSIONCONTEXT);
  record.hActCtx = handle;
  PROPSHEETHEADERW header = Header({record});
  RunSheet(header, [](HWND frame) { plat_Click(test_Button(frame, IDOK)); });
  ReleaseActCtx(handle);
  std::vector<DWORD> calls;
  for (DWORD i = 0; i < plat_ActCtxCallCount(); ++i) {
    PlatActCtxCall call{};
    plat_ActCtxCallGet(i, &call);
    calls.push_back(call.call);
    EXPECT_TRUE(call.result) << i;
  }
  // The exact list shows a single activation, paired with its deactivation before the test's own
  // release. The first and last entries come from the test, the two between them from the sheet.
  EXPECT_EQ(calls, (std::vector<DWORD>{PLAT_ACTCTX_CREATE, PLAT_ACTCTX_ACTIVATE, PLAT_ACTCTX_DEACTIVATE,
                                       PLAT_ACTCTX_RELEASE}));
}

}  // namespace
