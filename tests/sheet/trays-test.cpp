// Tray rows of the paper-source lists and the tooltips of the printer
// picture and the page-layout preview, on a page of their own over the tray
// test model: the column widths, the drawn rows in the display list, the
// tools' rectangles and texts, and the records freed with the sheet.
#include <filesystem>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/values.h"
#include "img-pictures.h"
#include "mcl-trays.h"
#include "pngw.h"
#include "sheet-fixture.h"
#include "tip-tips.h"
#include "ui-utils.h"

namespace {

// Page number, shared by the page entry, the dialog parameters and ctx_Init. The three must agree,
// because the page procedure and the context built in open() both work on the page that kTrayEntry
// puts in the table.
constexpr LONG kTrayPage = 42;
constexpr DWORD kTrayTemplate = 39160;
constexpr const char16_t* kTrayPrinter = u"Orim Trays";

constexpr DWORD kIdsSource[] = {265};
constexpr DWORD kIdsDuplex[] = {16};
constexpr ListControlParams kDuplexPictures = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS | LIST_PICTURES, nullptr,
                                               {}, img_DuplexPicture};
// The settings the layout tips read, as a page lists them.
constexpr DWORD kIdsLayout[] = {7, 18, 320, 341, 448, 437, 1313, 332, 458, 297, 1296, 339, 1330};
// The count is derived from the array, 13 ids here, so an id added to kIdsLayout reaches the last
// control record without a second edit.
constexpr LONG kLayoutCount = sizeof kIdsLayout / sizeof kIdsLayout[0];
constexpr ListControlParams kTrayRows = {LIST_ROWS_OPTIONS, 0, 0, LIST_DRAW_CALLBACK, nullptr,
                                         {.draw = mcl_TrayListDraw}, nullptr};
constexpr ListControlParams kTrayCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_DRAW_CALLBACK | LIST_STATE_ICONS, nullptr,
                                          {.draw = mcl_TrayListDraw}, nullptr};
// Order matters: drawRow passes record 0 with the list box 1302, and the duplex picture test takes
// record 3 for combo box 1012. A record put in before them would pair a window with the wrong
// settings. The last record has no window and just lists the layout settings.
const ControlRecord kTrayRecords[] = {
    {1302, 1, kIdsSource, CTL_LISTBOX, nullptr, &kTrayRows, UI_NONE, UI_NONE, nullptr},
    {1303, 1, kIdsSource, CTL_COMBOBOX, nullptr, &kTrayCombo, UI_NONE, UI_NONE, nullptr},
    {1186, 0, nullptr, 0, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, nullptr},
    {1012, 1, kIdsDuplex, CTL_COMBOBOX, nullptr, &kDuplexPictures, UI_NONE, UI_NONE, nullptr},
    {UI_NONE, kLayoutCount, kIdsLayout, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
};
constexpr LONG kTrayRecordCount = sizeof kTrayRecords / sizeof kTrayRecords[0];
constexpr LONG kNoReadOnly[] = {UI_NONE};
constexpr HelpPair kNoHelp[] = {{0, 0}};
const ControlList kTrayList = {kTrayRecords, kTrayRecordCount, 0, kNoHelp, kNoReadOnly, 0, kTrayTemplate};
const PageEntry kTrayEntry = {kTrayPage, &kTrayList, nullptr};
const PageProcedureParams kTrayDialog = {kTrayPage, UI_KIND_SUBDIALOG, nullptr, 0};

// RECT has no comparison operator, so rectangles are compared as text, which also makes a failed
// check print both sets of edges.
std::string local_Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The hot spot of position item 0x1201 + i in the test model.
RECT local_Spot(int i, POINT origin) {
  // Each step of i moves the spot 4 right and 3 down, and its size stays 30 by 12. For i = 12 the
  // spot starts at 58, 56 from the origin and ends at 88, 68.
  const LONG left = 10 + i * 4;
  const LONG top = 20 + i * 3;
  return RECT{left + origin.x, top + origin.y, left + 30 + origin.x, top + 12 + origin.y};
}

// Holds one sheet session over the tray model and, once open() has run, one live page. Tests write
// settings through set() and setText(), call open(), then draw rows or query tools. The draw and
// tip calls need the page, so a test checks page_ after open(): an ASSERT inside a helper leaves
// the helper, not the test.
class TrayPageTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone. Without this check the
    // code below would go on with a printer that was not opened.
    if (HasFatalFailure()) return;
    installDriverFile("sheet-trays/TRAYTIPS.DDD", "TRAYTIPS.DDD");
    installDriverFile("sheet-trays/TRAYFAX.DDD", "TRAYFAX.DDD");
    // The printer opened by the base is given up for the tray model. The description files have to
    // be installed before openPrinter names one, and state_ copies printer_ and session_ after it,
    // so that it holds the new ones.
    closePrinter();
    ASSERT_TRUE(openPrinter(kTrayPrinter, "TRAYTIPS.DDD"));
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* pages[] = {&kTrayEntry};
    state_.pageTable = ui_CreatePageTable(pages, 1);
    ASSERT_NE(state_.pageTable, nullptr);
    ASSERT_TRUE(ses_InitSettingsSet(&set_));
    // The settings set is filled with the model's defaults before the sheet is made from it. A
    // test therefore states just the settings it cares about, and the rest, such as the feed of
    // tray 10, come from the model.
    ASSERT_TRUE(ddm_BuildDefaults(session_, set_.devmode, set_.printerData, kTrayPrinter));
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
  }
  // Undoes SetUp in reverse: the page and its tooltips go first, then the tip records held by
  // state_, then the sheet, and after it the page table and settings set it was made from. The
  // base comes last, as it owns the printer.
  void TearDown() override {
    close();
    // What the sheet's end frees: both tip records; the tooltip windows
    // go with the pages that own them.
    tip_FreePictureTips(&state_);
    tip_FreeControlTips(&state_);
    EXPECT_EQ(ui_GetPictureTips(&state_), nullptr);
    EXPECT_EQ(ui_GetControlTips(&state_), nullptr);
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    state_.pageTable = nullptr;
    ses_FreeSettingsSet(&set_);
    SheetTest::TearDown();
  }

  // No property sheet stands around the page, so nothing sends it PSN_SETACTIVE. The notification
  // is made by hand and given to the control handlers. Settings a test wants in the first display
  // must be written before this call.
  void open() {
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(kTrayTemplate), nullptr,
                               ui_PageProcedure<&kTrayDialog>, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    ctx_Init(&context_, page_, nullptr, kTrayPage, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
    NMHDR active{page_, 0, PSN_SETACTIVE};
    ui_CallControlHandlers(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active), kTrayRecords,
                           kTrayRecordCount, 0);
  }
  // Returns at once without a page, so TearDown can call it for a test that never opened one, and
  // a second call does nothing.
  void close() {
    if (!page_) return;
    if (context_.refreshIds) GlobalFree(context_.refreshIds);
    context_.refreshIds = nullptr;
    ui_ReleaseControlStates(&context_, kTrayRecords, kTrayRecordCount);
    for (SHORT kind : {UI_KIND_PAGE, UI_KIND_SUBDIALOG}) {
      HWND tooltip = ui_GetTooltipWindow(&state_, kind);
      // The handle is taken out of state_ before the window is destroyed, so that nothing run by
      // DestroyWindow can find a tooltip that is going away. Both kinds are cleared, since a test
      // may add a page tooltip beside the preview's own.
      ui_SetTooltipWindow(&state_, kind, nullptr);
      if (tooltip) DestroyWindow(tooltip);
    }
    DestroyWindow(page_);
    page_ = nullptr;
  }
  // Writes straight into the sheet's current settings and tells no control. Tips already made keep
  // their old text until an update or a page activation follows.
  void set(DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value)) << id;
  }
  void setText(DDMID id, const char16_t* text) {
    ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, id, text)) << id;
  }
  HWND item(LONG id) const { return GetDlgItem(page_, id); }
  // The paper text of a tray at the user size (275): its list's text of
  // the size (the custom size as the list shows it), joined with the feed.
  std::u16string userSizeText(DDMID paperId, const char16_t* feed) {
    const WCHAR* size = nullptr;
    EXPECT_TRUE(ui_GetCurrentOptionText(&context_, paperId, &size));
    WCHAR joined[256];
    mcl_JoinPaperText(MCL_PAPER_BRACKETED, size, feed, joined, 256);
    return joined;
  }

  // The display list of one row of the list box (its row by text).
  std::vector<PlatDrawItem> drawRow(const char16_t* text) {
    std::vector<PlatDrawItem> items;
    HWND list = item(1302);
    // The exact search is needed because "Tray 1" is also the beginning of "Tray 10". Start index
    // -1 searches the list from its first row.
    LRESULT row = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    EXPECT_GE(row, 0) << test_Ascii(text);
    // EXPECT_GE does not stop the function, and a row of -1 must not reach the draw call. The
    // caller gets an empty list, which its own checks then report.
    if (row < 0) return items;
    RECT client{};
    GetClientRect(list, &client);
    HDC dc = GetDC(list);
    // Drops what earlier painting recorded for the list box, so that the items read back belong to
    // this row alone.
    plat_DrawClear(list);
    // The row is drawn into a strip 15 pixels high at the top of the client area, whatever its
    // real place in the list. Vertical positions in the result therefore run from 0 to 15 for any
    // row.
    DRAWITEMSTRUCT draw{ODT_LISTBOX, 1302, static_cast<UINT>(row), ODA_DRAWENTIRE, 0, list, dc,
                        {0, 0, client.right, 15}, 0};
    ctl_ListBox(&context_, WM_DRAWITEM, 1302, reinterpret_cast<LPARAM>(&draw), &kTrayRecords[0], &kTrayRows);
    for (DWORD i = 0; i < plat_DrawCount(list); ++i) {
      PlatDrawItem d{};
      if (plat_DrawGet(list, i, &d)) items.push_back(d);
    }
    LONG nameWidth = 0;
    LONG mediaStart = 0;
    // The columns are computed again with the same device context, so that the same font measures
    // them, and must be done before the context is released. The results stay in nameWidth_ and
    // mediaStart_ until the next drawRow.
    EXPECT_TRUE(mcl_ComputeColumns(&context_, &kTrayRecords[0], page_, dc, LIST_KIND_LISTBOX, &nameWidth, &mediaStart,
                                   0));
    nameWidth_ = nameWidth;
    mediaStart_ = mediaStart;
    ReleaseDC(list, dc);
    return items;
  }
  // Keeps the drawing order, on which the tests rely: for a tray row the name is text 0, the paper
  // text 1 and the media text 2.
  static std::vector<std::u16string> textsOf(const std::vector<PlatDrawItem>& items) {
    std::vector<std::u16string> texts;
    for (const PlatDrawItem& d : items)
      if (d.kind == PLAT_DRAW_TEXT) texts.emplace_back(d.text);
    return texts;
  }
  static std::vector<DWORD> iconsOf(const std::vector<PlatDrawItem>& items) {
    std::vector<DWORD> icons;
    for (const PlatDrawItem& d : items)
      if (d.kind == PLAT_DRAW_ICON) icons.push_back(d.resourceId);
    return icons;
  }

  // A tool of a tooltip window: its rectangle and text.
  bool tool(HWND tooltip, UINT_PTR id, RECT* rect, std::u16string* text) {
    // TTM_GETTOOLINFOW copies the tool's text through lpszText, so the pointer must lead to real
    // room even when just the rectangle is wanted.
    WCHAR buffer[300] = {};
    TOOLINFOW info{};
    // The shorter structure size leaves out the last member, which the older common controls do
    // not know. They refuse a size larger than their own.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = page_;
    info.uId = id;
    info.lpszText = buffer;
    // An unknown tool id ends here with rect and text untouched, so callers assert the result
    // before they look at either.
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) return false;
    *rect = info.rect;
    // The pointer is set again because the first message may have replaced it in the structure. In
    // TTM_GETTEXTW the 300 is the buffer's room in characters and must match its declaration.
    info.lpszText = buffer;
    SendMessageW(tooltip, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&info));
    *text = buffer;
    return true;
  }
  POINT originOf(LONG id) {
    RECT r{};
    GetWindowRect(item(id), &r);
    // GetWindowRect answers in screen coordinates, while the tools' rectangles are relative to the
    // page. Mapping two points converts both corners of the rectangle in one call.
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&r), 2);
    return POINT{r.left, r.top};
  }

  // ses_Create is given the addresses of state_ and set_, so both have to outlive sheet_. TearDown
  // keeps to that by destroying the sheet before it frees the settings.
  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  HWND page_ = nullptr;
  ControlContext context_{};
  LONG nameWidth_ = 0;
  LONG mediaStart_ = 0;
};

}  // namespace

// Columns 0-3 with their three levels: sums 400, 270 and 180.
TEST(TrayColumns, WidthsFollowTheLevelsOfTheAvailableWidth) {
  // Stored column by column, three levels each: column 0 is 100, 80, 60 and column 2 is 40, 0, 0.
  // Level 0 sums to 100 + 120 + 40 + 140 = 400.
  const LONG levels[MCL_COLUMNS * MCL_LEVELS] = {100, 80, 60, 120, 90, 50, 40, 0, 0, 140, 100, 70};
  struct Case {
    LONG available;
    LONG widths[MCL_COLUMNS];
  };
  // The sums 400 and 270 are tried as they stand, since there the result must be the level itself.
  // At 300, column 0 gets 80 + 20 * 30 / 130 = 84.6, rounded to 85, and the four rounded widths
  // still add up to 300.
  const Case cases[] = {
      // Level 0 stretched: 100 * 500 / 400 ...
      {500, {125, 150, 50, 175}},
      {400, {100, 120, 40, 140}},
      // Between levels 0 and 1: w1 + (w0 - w1) * 30 / 130, rounded.
      {300, {85, 97, 9, 109}},
      // Between levels 1 and 2: w2 + (w1 - w2) * 20 / 90.
      {200, {64, 59, 0, 77}},
      {270, {80, 90, 0, 100}},
      // Below level 2: level 2 shrunk, w2 * 90 / 180.
      {90, {30, 25, 0, 35}},
  };
  for (const Case& c : cases) {
    LONG widths[MCL_COLUMNS] = {};
    ASSERT_TRUE(mcl_DistributeWidths(c.available, levels, MCL_COLUMNS, MCL_LEVELS, widths));
    for (int j = 0; j < MCL_COLUMNS; ++j) EXPECT_EQ(widths[j], c.widths[j]) << c.available << " column " << j;
  }
  LONG widths[MCL_COLUMNS] = {};
  // Missing levels are refused, but levels that are all zero are valid input and give zero widths.
  // The second call covers the case where the sum to divide by is 0.
  EXPECT_FALSE(mcl_DistributeWidths(100, nullptr, MCL_COLUMNS, MCL_LEVELS, widths));
  const LONG none[MCL_COLUMNS * MCL_LEVELS] = {};
  ASSERT_TRUE(mcl_DistributeWidths(100, none, MCL_COLUMNS, MCL_LEVELS, widths));
  EXPECT_EQ(widths[0], 0);
}

TEST(TrayColumns, PaperTextsJoinWithTheFeed) {
  WCHAR out[64];
  // The paper code chooses the part that is kept. Code 9 keeps the text before the bracket, "A4 ",
  // and code 275 the text inside it, "Postcard". The feed follows after one blank.
  ASSERT_TRUE(mcl_JoinPaperText(9, u"A4 (210 x 297 mm)", u"Long Edge", out, 64));
  EXPECT_EQ(std::u16string(out), u"A4 Long Edge");
  ASSERT_TRUE(mcl_JoinPaperText(275, u"User Size (Postcard)", u"Short Edge", out, 64));
  EXPECT_EQ(std::u16string(out), u"Postcard Short Edge");
  // Without a feed the blank after the size stays, giving "Any Size ". The row tests expect the
  // same trailing blank.
  ASSERT_TRUE(mcl_JoinPaperText(273, u"Any Size", nullptr, out, 64));
  EXPECT_EQ(std::u16string(out), u"Any Size ");
  // Room for 8 characters holds 7 and the terminator, so "Letter Long Edge" is cut to "Letter ".
  // Cutting counts as success, not as a failure.
  ASSERT_TRUE(mcl_JoinPaperText(9, u"Letter", u"Long Edge", out, 8));
  EXPECT_EQ(std::u16string(out), u"Letter ");
}

// The two trays get different paper sizes, so a row that took its details from the wrong tray
// would show the other size. This matters here because the name of one is the beginning of the
// other's.
TEST_F(TrayPageTest, TrayOneDrawsItsOwnDetailsAfterTrayTen) {
  set(6145, 275);  // tray 1: the user size
  set(6146, 9);    // tray 10: A4
  set(6160, 1);
  open();
  ASSERT_NE(page_, nullptr);
  std::vector<PlatDrawItem> items = drawRow(u"Tray 1");
  std::vector<std::u16string> texts = textsOf(items);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], u"Tray 1");
  EXPECT_EQ(texts[1], userSizeText(6145, u"Long Edge"));
  EXPECT_EQ(texts[2], u"Plain ");
  EXPECT_EQ(iconsOf(items), std::vector<DWORD>{MCL_ICON_FEED_LONG});
  // The detail columns begin where the name column ends.
  for (const PlatDrawItem& d : items) {
    if (d.kind == PLAT_DRAW_ICON) {
      EXPECT_EQ(d.rect.left, nameWidth_);
    }
    if (d.kind == PLAT_DRAW_TEXT && std::u16string(d.text) == u"Plain ") {
      EXPECT_EQ(d.rect.left, mediaStart_);
    }
  }
  items = drawRow(u"Tray 10");
  texts = textsOf(items);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], u"A4 Long Edge");
}

// Tray 1 and the manual feed hold the same paper with opposite feeds, so the icon is the one
// detail that has to differ. Icon and paper text are then compared by position.
TEST_F(TrayPageTest, TheFeedIconsFitTheirRowBeforeThePaperText) {
  set(6145, 9);  // tray 1: A4, long edge first
  set(6160, 1);
  set(6148, 9);  // manual feed: A4, short edge first
  set(6163, 2);
  open();
  ASSERT_NE(page_, nullptr);
  struct Case {
    const char16_t* row;
    DWORD icon;
  };
  for (const Case& c : {Case{u"Tray 1", MCL_ICON_FEED_LONG}, Case{u"Manual Feed", MCL_ICON_FEED_SHORT}}) {
    SCOPED_TRACE(test_Ascii(c.row));
    const std::vector<PlatDrawItem> items = drawRow(c.row);
    const PlatDrawItem* icon = nullptr;
    const PlatDrawItem* paper = nullptr;
    int texts = 0;
    for (const PlatDrawItem& d : items) {
      if (d.kind == PLAT_DRAW_ICON) icon = &d;
      // The counter moves for texts alone, because the kind is tested first. The second text is
      // the paper text, as the name is drawn before it. Both pointers lead into items, which must
      // stay unchanged while they are used.
      if (d.kind == PLAT_DRAW_TEXT && ++texts == 2) paper = &d;
    }
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(icon->resourceId, c.icon);
    // Inside the row's 15 pixels, and clear of the paper text beside it.
    EXPECT_GE(icon->rect.top, 0);
    EXPECT_LE(icon->rect.bottom, 15);
    // A lower bound on the height: an icon squeezed to almost nothing would pass the two checks
    // above it.
    EXPECT_GT(icon->rect.bottom - icon->rect.top, 6);
    EXPECT_LE(icon->rect.right, paper->rect.left);
  }
}

TEST_F(TrayPageTest, SizesWithoutFeedOrWithBracketsAndUserMediaNames) {
  set(6145, 273);
  set(6148, 275);
  set(6163, 2);
  set(6175, 13);
  // A name given by the user is drawn whole, brackets included. The text of an option is cut at
  // its bracket instead, which is why "User Type 2 " below ends in a blank.
  setText(6401, u"My Card (glossy)");
  set(6178, 14);  // no user name for 14: the option text, cut
  open();
  ASSERT_NE(page_, nullptr);
  std::vector<PlatDrawItem> items = drawRow(u"Tray 1");
  EXPECT_EQ(textsOf(items), (std::vector<std::u16string>{u"Tray 1", u"Any Size ", u"My Card (glossy)"}));
  EXPECT_TRUE(iconsOf(items).empty());
  items = drawRow(u"Manual Feed");
  EXPECT_EQ(textsOf(items),
            (std::vector<std::u16string>{u"Manual Feed", userSizeText(6148, u"Short Edge"), u"User Type 2 "}));
  EXPECT_EQ(iconsOf(items), std::vector<DWORD>{MCL_ICON_FEED_SHORT});
  // An option that is no tray shows its name alone.
  items = drawRow(u"Envelope Feeder");
  EXPECT_EQ(textsOf(items), std::vector<std::u16string>{u"Envelope Feeder"});
}

TEST_F(TrayPageTest, ALongNameEndsInTheEllipsisWithinItsColumn) {
  open();
  ASSERT_NE(page_, nullptr);
  // Longer than the widest name column the list gives, in any of its fonts.
  const std::u16string name = u"Tray 2 with a name far too long for its column, as long as a sentence of the manual";
  std::vector<PlatDrawItem> items = drawRow(name.c_str());
  ASSERT_FALSE(items.empty());
  bool seen = false;
  for (const PlatDrawItem& d : items) {
    if (d.kind != PLAT_DRAW_TEXT) continue;
    std::u16string text = d.text;
    // The length is tested first because size() - 3 would wrap round for a shorter text and make
    // substr throw. Texts without the three dots are other columns and are skipped.
    if (text.size() < 3 || text.substr(text.size() - 3) != u"...") continue;
    seen = true;
    EXPECT_LT(text.size(), name.size());
    // What stands before the dots has to be the unchanged beginning of the name, so the cut takes
    // characters from the end alone.
    EXPECT_EQ(name.substr(0, text.size() - 3), text.substr(0, text.size() - 3));
    EXPECT_LE(d.rect.right, nameWidth_);
  }
  EXPECT_TRUE(seen);
  // With no room at all the ellipsis alone is drawn.
  HWND list = item(1302);
  HDC dc = GetDC(list);
  plat_DrawClear(list);
  ASSERT_TRUE(mcl_DrawTextEllipsis(dc, cmn_GetResourceModule(), 10, 0, 12, u"Tray"));
  PlatDrawItem d{};
  ASSERT_TRUE(plat_DrawGet(list, 0, &d));
  EXPECT_EQ(std::u16string(d.text), u"...");
  ReleaseDC(list, dc);
}

TEST_F(TrayPageTest, PictureTipsShowEachInstalledTray) {
  open();
  ASSERT_NE(page_, nullptr);
  HWND tooltip = tip_CreateWindow(page_, 0);
  ASSERT_NE(tooltip, nullptr);
  ui_SetTooltipWindow(&state_, UI_KIND_PAGE, tooltip);
  // The page tooltip has to be stored in state_ before the tools are added, and the records must
  // exist by then too. The second call has to succeed without making new records.
  ASSERT_TRUE(tip_CreatePictureTips(page_));
  ASSERT_TRUE(tip_CreatePictureTips(page_));  // made once
  auto* tips = static_cast<PictureTips*>(ui_GetPictureTips(&state_));
  ASSERT_NE(tips, nullptr);
  // Tray records of keys 1, 3, 272, 271, 257 and 4.
  EXPECT_EQ(tips->trayMask, 0x0001u | 0x0002u | 0x2000u | 0x1000u | 0x0008u | 0x0800u);
  ASSERT_TRUE(tip_AddPictureTools(page_));
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 6);

  for (DDMID id : {0x1201, 0x1202, 0x1204, 0x120D, 0x1205}) set(id, 1);
  set(0x120E, 0);  // tray 271 not installed
  set(6145, 9);    // tray 1: A4, feed code 3
  set(6160, 2);
  set(6148, 9);    // manual feed: A4, feed code 2
  set(6163, 1);
  set(6147, 9);    // tray 272: A4, feed code 1
  set(6162, 1);
  ctx_Init(&context_, page_, nullptr, kTrayPage, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
  ASSERT_TRUE(tip_UpdatePictureTips(&context_, page_));
  // The spots are given relative to the picture, but the tools belong to the page, so the
  // picture's place on the page is added to every expected rectangle.
  const POINT origin = originOf(TIP_PICTURE_CONTROL);
  struct Expect {
    UINT_PTR key;
    int spot;  // -1: empty rectangle
    const char16_t* text;
  };
  // Feed code 2 without feature 0x80000000 expects direction 2: direction
  // 1 shows the size alone; code 1 expects direction 1.
  const Expect feature_off[] = {
      {1, 0, u"A4 (210 x 297 mm) Short Edge"}, {3, 1, u"A4 (210 x 297 mm)"}, {257, -1, u""},
      {272, 12, u"A4 (210 x 297 mm) Long Edge"}, {271, -1, u""},         {4, 4, u"Envelope Feeder"},
  };
  for (const Expect& e : feature_off) {
    RECT rect{};
    std::u16string text;
    ASSERT_TRUE(tool(tooltip, e.key, &rect, &text)) << e.key;
    // A tray without a spot keeps its tool but gets an empty rectangle, so the tool count stays at
    // six and no mouse position can hit it.
    const RECT expected = e.spot < 0 ? RECT{} : local_Spot(e.spot, origin);
    EXPECT_EQ(local_Rect(rect), local_Rect(expected)) << e.key;
    EXPECT_EQ(text, e.text) << e.key;
  }
  // With the feature the expectations turn; feed code 0 (the user size of
  // the manual feed) takes size and direction as they are.
  state_.featureWords[0] |= 0x80000000;
  ASSERT_TRUE(tip_UpdatePictureTips(&context_, page_));
  RECT rect{};
  std::u16string text;
  ASSERT_TRUE(tool(tooltip, 3, &rect, &text));
  EXPECT_EQ(text, u"A4 (210 x 297 mm) Long Edge");
  ASSERT_TRUE(tool(tooltip, 272, &rect, &text));
  EXPECT_EQ(text, u"A4 (210 x 297 mm)");
  set(6148, 275);
  ASSERT_TRUE(tip_UpdatePictureTips(&context_, page_));
  ASSERT_TRUE(tool(tooltip, 3, &rect, &text));
  const WCHAR* size = nullptr;
  ASSERT_TRUE(ui_GetCurrentOptionText(&context_, 6148, &size));
  // Tips use the whole option text of the size, brackets included, where the list rows cut it. The
  // direction is still 1 from above, hence "Long Edge".
  EXPECT_EQ(text, std::u16string(size) + u" Long Edge");
}

TEST_F(TrayPageTest, SummaryTipsFillTheGridOfThePreview) {
  set(7, 1);
  set(18, 1);
  set(320, 9);
  set(341, 5);
  set(448, 0);
  open();
  ASSERT_NE(page_, nullptr);
  // The preview's own handler made the tools at its creation.
  HWND tooltip = ui_GetTooltipWindow(&state_, UI_KIND_SUBDIALOG);
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), TIP_ENTRIES);
  ASSERT_TRUE(tip_UpdateControlTips(&context_, 1186));
  const POINT origin = originOf(1186);
  WCHAR separator[8] = {};
  WCHAR lineBreak[8] = {};
  // The separator and the line break come from the module's own strings, so the expected texts
  // follow the resources rather than a copy of them.
  LoadStringW(cmn_GetResourceModule(), TIP_STR_SEPARATOR, separator, 8);
  LoadStringW(cmn_GetResourceModule(), TIP_STR_LINE_BREAK, lineBreak, 8);
  const std::u16string sep = separator;
  const std::u16string br = lineBreak;
  const std::u16string expected[TIP_ENTRIES] = {
      u"Orientation" + sep + u"Portrait",
      u"Collate" + sep + u"On",
      u"",
      u"",
      u"Staple" + sep + u"Top Left" + br + u"Punch" + sep + u"Two Holes",
      u"",
  };
  for (LONG j = 0; j < TIP_ENTRIES; ++j) {
    RECT rect{};
    std::u16string text;
    ASSERT_TRUE(tool(tooltip, TIP_FIRST_TOOL + j, &rect, &text)) << j;
    EXPECT_EQ(text, expected[j]) << j;
    RECT cell{};
    if (!expected[j].empty()) {
      // The grid fills downwards, four cells to a column. Entry 5 has column 5 / 4 = 1 and row 5 %
      // 4 = 1, so its cell starts 36 right and 32 down from the preview's corner. An entry without
      // text keeps the empty cell.
      const LONG left = origin.x + (j / 4) * 34 + 2;
      const LONG top = origin.y + (j % 4) * 32;
      cell = RECT{left, top, left + 32, top + 32};
    }
    EXPECT_EQ(local_Rect(rect), local_Rect(cell)) << j;
  }
  RECT rect{};
  std::u16string text;
  set(448, 1);
  ASSERT_TRUE(tip_UpdateControlTips(&context_, 1186));
  ASSERT_TRUE(tool(tooltip, TIP_FIRST_TOOL + 5, &rect, &text));
  EXPECT_EQ(text, u"Toner Save" + sep + u"Light");
  EXPECT_EQ(rect.right - rect.left, 32);
  // A value without an option of its own: the entry cannot be made, the
  // update fails and leaves that tip empty; the others keep theirs.
  set(448, 7);
  EXPECT_FALSE(tip_UpdateControlTips(&context_, 1186));
  ASSERT_TRUE(tool(tooltip, TIP_FIRST_TOOL + 5, &rect, &text));
  EXPECT_EQ(text, u"");
  EXPECT_EQ(local_Rect(rect), local_Rect(RECT{}));
  ASSERT_TRUE(tool(tooltip, TIP_FIRST_TOOL, &rect, &text));
  EXPECT_EQ(text, expected[0]);
  // Activation and refresh reach the tools through the preview's handler.
  set(448, 0);
  set(7, 2);
  NMHDR active{page_, 0, PSN_SETACTIVE};
  // No update function is called directly here. The new orientation can reach the tip just through
  // the handler in the preview's record, so this covers the route the page itself uses.
  ui_CallControlHandlers(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active), kTrayRecords, kTrayRecordCount,
                         0);
  ASSERT_TRUE(tool(tooltip, TIP_FIRST_TOOL, &rect, &text));
  EXPECT_EQ(text, u"Orientation" + sep + u"Landscape");
  // A record without a window answers 0 at once.
  const ControlRecord bare{UI_NONE, 0, nullptr, 0, tip_SummaryPicture, nullptr, UI_NONE, UI_NONE, nullptr};
  EXPECT_EQ(tip_SummaryPicture(&context_, WM_UI_REFRESH, 0, 0, &bare, nullptr), 0);
}

// Works on the session without opening a page. The same entry is used for both models on purpose:
// the second call must clear the text that the first one left in it.
TEST_F(TrayPageTest, CollateEntryStaysEmptyForAFaxModel) {
  PreviewSettings settings = pvl_DefaultSettings();
  settings.collate = 1;
  TipEntry entry{};
  ASSERT_TRUE(tip_CollateText(session_, &settings, &entry));
  EXPECT_EQ(entry.valid, 1);
  EXPECT_NE(entry.text[0], 0);
  DdmSession* fax = ddm_OpenSession(printer_);
  ASSERT_NE(fax, nullptr);
  // The fax form of the model opened by its own printer.
  closePrinter();
  ddm_CloseSession(fax);
  ASSERT_TRUE(openPrinter(u"Orim Tray Fax", "TRAYFAX.DDD"));
  // The call succeeds although there is nothing to show. An entry that does not apply is marked by
  // valid = 0 and an empty text, not by a failure.
  ASSERT_TRUE(tip_CollateText(session_, &settings, &entry));
  EXPECT_EQ(entry.valid, 0);
  EXPECT_EQ(entry.text[0], 0);
  // state_ still names the session of the first model. TearDown hands state_ to the tip and sheet
  // clean-up, so it has to name the session that is open now.
  state_.session = session_;
}

TEST_F(TrayPageTest, PictureOfThePage) {
  set(6145, 9);
  set(6146, 275);
  set(6148, 273);
  set(6175, 13);
  setText(6401, u"My Card (glossy)");
  set(320, 9);
  set(341, 5);
  open();
  ASSERT_NE(page_, nullptr);
  SendMessageW(item(1302), LB_SETCURSEL, 1, 0);
  ASSERT_TRUE(plat_PaintTree(page_));
  const std::string folder = test_PictureFolder("sheets");
  std::error_code ignored;
  // With the error code passed in, a folder that cannot be made does not throw. The failure shows
  // up at the writing of the picture, which reports its reason in why.
  std::filesystem::create_directories(folder, ignored);
  std::string why;
  const std::string path = folder + "/tray-page.png";
  EXPECT_TRUE(pngw_WriteWindow(page_, path, &why)) << why;
  // Checks that a picture was written and has content. Its pixels are not compared with anything.
  EXPECT_FALSE(test_ReadHostFile(path).empty());
}

TEST_F(TrayPageTest, PictureListRowsDrawTheirOptionPictures) {
  set(7, 2);
  set(321, 1);
  set(295, 4);
  open();
  ASSERT_NE(page_, nullptr);
  HWND combo = item(1012);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  const ControlRecord* record = &kTrayRecords[3];
  // Landscape with 4 pages per sheet: the second column; with 2 pages
  // per sheet the columns swap.
  struct Case {
    long pages;
    DWORD icons[3];
  };
  for (const Case& c : {Case{4, {2405, 2406, 2407}}, Case{2, {2354, 2355, 2356}}}) {
    set(295, c.pages);
    // The context is set up again after the pages per sheet have changed, so both cases start from
    // a fresh one and the second cannot draw with anything kept from the first.
    ctx_Init(&context_, page_, nullptr, kTrayPage, WM_DRAWITEM, UI_KIND_SUBDIALOG);
    for (UINT row = 0; row < 3; ++row) {
      HDC dc = GetDC(combo);
      plat_DrawClear(combo);
      DRAWITEMSTRUCT draw{ODT_COMBOBOX, 1012, row, ODA_DRAWENTIRE, 0, combo, dc, {0, 0, 200, 26}, 0};
      ctl_ComboBox(&context_, WM_DRAWITEM, 1012, reinterpret_cast<LPARAM>(&draw), record, &kDuplexPictures);
      std::vector<DWORD> icons;
      LONG textLeft = -1;
      for (DWORD i = 0; i < plat_DrawCount(combo); ++i) {
        PlatDrawItem d{};
        plat_DrawGet(combo, i, &d);
        // The combo box may also draw state icons. The smallest picture expected here is 2354, so
        // lower ids are left out and exactly one picture per row remains.
        if (d.kind == PLAT_DRAW_ICON && d.resourceId >= 2354) icons.push_back(d.resourceId);
        if (d.kind == PLAT_DRAW_TEXT) textLeft = d.rect.left;
      }
      ReleaseDC(combo, dc);
      EXPECT_EQ(icons, std::vector<DWORD>{c.icons[row]}) << c.pages << " row " << row;
      // The text starts at 47 in every row and for both sets of pictures. The initial -1 makes a
      // row without text fail here.
      EXPECT_EQ(textLeft, 20 + 27) << row;
    }
  }
}
