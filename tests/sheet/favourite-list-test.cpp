// The favourites list of the paper page over the sample printer: the
// presets made on first use, the chosen row, a dropped and cancelled list,
// an applied favourite with its margins, restore defaults, and the changed
// mark of the selection field; a picture of the page with the mark.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/margins.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/usr.h"
#include "common/values.h"
#include "fav.h"
#include "favourite-support.h"
#include "page-entries.h"
#include "pngw.h"
#include "sheet-spy.h"
#include "ui-utils.h"
#include "ui.h"

namespace {

constexpr LONG kCombo = 1013;
// This is 26: the maximum the catalogue must report, and the length of the order arrays passed to
// the usr_ calls.
constexpr LONG kMaximum = 3 + 23;

// The page sits in a plain Static frame, not in a real property sheet, so nothing else would send
// it PSN_SETACTIVE. The notification names the parent as its sender, as a sheet's would.
void local_Activate(HWND page) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = GetParent(page);
  notify.hdr.code = PSN_SETACTIVE;
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// CB_GETLBTEXT takes no buffer length, so a row in these tests must stay below 64 characters
// including its terminator.
std::vector<std::u16string> local_Rows(HWND combo) {
  std::vector<std::u16string> rows;
  const LONG count = static_cast<LONG>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (LONG i = 0; i < count; ++i) {
    WCHAR text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

// A test first writes its settings and favourites, then calls open(), and only then acts on the
// combo: the page makes its rows, corrects the chosen row and sets the changed mark while it
// opens. Values written with set() after that reach the sheet without the page being told.
class FavouriteListTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &PageEntry1; }
  // A fatal failure in the base set-up does not stop this method by itself, so it is checked
  // before the catalogue is made. The catalogue must exist before open(), as the page works on it.
  void SetUp() override {
    SpySheetTest::SetUp();
    if (HasFatalFailure()) return;
    state_.printerName = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(kSheetPrinter));
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    plat_ModalClear();
  }
  // The order matters: control states are released while the page window still exists, the tooltip
  // is taken out of the state before it is destroyed, and the catalogue is freed only after the
  // windows that use it are gone. Each window is checked for null because a test may fail before
  // open() makes it.
  void TearDown() override {
    if (plat_ScriptActive()) plat_ScriptEnd();
    if (page_) {
      ControlContext context{};
      ctx_Init(&context, page_, nullptr, 1, WM_DESTROY, UI_KIND_PAGE);
      ui_ReleaseControlStates(&context, PageEntry1.controls->records, PageEntry1.controls->count);
      DestroyWindow(page_);
    }
    if (frame_) DestroyWindow(frame_);
    HWND tooltip = ui_GetTooltipWindow(&state_, UI_KIND_PAGE);
    ui_SetTooltipWindow(&state_, UI_KIND_PAGE, nullptr);
    if (tooltip) DestroyWindow(tooltip);
    fav_FreeCatalog(&state_);
    plat_ModalClear();
    SpySheetTest::TearDown();
  }
  // The page in a sheet frame of the title; with an owner the frame is a
  // window the owner's top-level window owns, as a host program's sheet.
  void open(const char16_t* title = u"Document Properties", HWND owner = nullptr) {
    frame_ = CreateWindowExW(0, u"Static", title, (owner ? WS_POPUP : WS_OVERLAPPED) | WS_VISIBLE | WS_CLIPCHILDREN,
                             0, 0, 640, 520, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    // CreateDialogParamW bypasses the property sheet, so the page record that a sheet would pass
    // to the dialog procedure is filled here, with the sheet under test in its lParam.
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(sheet_);
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(PageEntry1.descriptor->templateId), frame_,
                               PageEntry1.descriptor->procedure, reinterpret_cast<LPARAM>(&record_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    local_Activate(page_);
    combo_ = GetDlgItem(page_, kCombo);
    ASSERT_NE(combo_, nullptr);
  }
  void command(UINT code) {
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(kCombo, code), reinterpret_cast<LPARAM>(combo_));
  }
  // CB_SETCURSEL sends no notification to the parent, so the CBN_SELCHANGE that a user's choice
  // would cause is sent by hand. The row counts from zero in the stored order, not by favourite
  // number.
  void choose(int row) {
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    command(CBN_SELCHANGE);
  }
  void set(DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value));
  }
  long current(DDMID id) { return numberOf(sheet_->current, id); }
  std::vector<WORD> index() { return favTest_Index(printer_, session_, kMaximum); }
  // Own favourite 3 of the defaults with the settings, first in the
  // order before the presets.
  void storeThree(const std::vector<std::pair<DDMID, long>>& settings) {
    // The import comes before the save because the order written at the end names favourites 1 and
    // 2 beside the new one.
    WORD list[kMaximum + 1] = {};
    DWORD flag = 1;
    ASSERT_TRUE(usr_ImportFavorites(printer_, session_, reinterpret_cast<const WCHAR*>(kSheetPrinter), list, &flag,
                                    kMaximum));
    // Favourite 3 starts from the defaults, so it differs from them just in the settings given.
    // The set is only needed until the save and is freed after it.
    SettingsSet own = defaultsSet();
    for (const auto& [id, value] : settings) ASSERT_TRUE(test_SetTypedNumber(own.devmode, own.printerData, id, value));
    const DWORD mine = 1;
    ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 3, reinterpret_cast<const BYTE*>(own.devmode), u"Three",
                                 u"third", &mine));
    ses_FreeSettingsSet(&own);
    // The call takes a full array, so the three numbers are padded with zeros to 26 entries. Row 0
    // is then Three, row 1 Standard and row 2 Eco, which is why a stored choice of 1 means
    // Standard in the tests below.
    std::vector<WORD> order = {3, 1, 2};
    order.resize(kMaximum, 0);
    ASSERT_TRUE(usr_SetFavoriteIndex(printer_, session_, order.data(), kMaximum));
  }
  // Favourite 3 with 2-sided printing (16 = 2) and a margin of its own for
  // A4.
  void storeOwnThree() {
    storeThree({{16, 2}});
    // The 120 in the first field is what the tests look for later to tell that this margin has
    // reached a store. The margin and the count of margins are stored by separate calls.
    const MarginRect a4 = {120, 46, 46, 46};
    ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, 3, 9, &a4, 1));
    ASSERT_TRUE(usr_SetFavoriteMarginCount(printer_, session_, 3, 1));
  }
  // The texts the combo drew when painted.
  std::vector<std::u16string> drawnTexts() {
    // Earlier drawing is cleared first, so the result holds just what this one paint produced. The
    // combo is invalidated because a paint would otherwise have no reason to draw it again.
    plat_DrawClear(combo_);
    InvalidateRect(combo_, nullptr, TRUE);
    plat_PaintTree(page_);
    std::vector<std::u16string> texts;
    for (DWORD i = 0; i < plat_DrawCount(combo_); ++i) {
      PlatDrawItem item{};
      if (plat_DrawGet(combo_, i, &item) && item.kind == PLAT_DRAW_TEXT) texts.emplace_back(item.text);
    }
    return texts;
  }
  std::u16string string(UINT id) {
    WCHAR text[128] = {};
    LoadStringW(cmn_GetResourceModule(), id, text, 128);
    return text;
  }

  PROPSHEETPAGEW record_{};
  // These are null until open() sets them. A test that destroys the windows itself must set them
  // back to null, or TearDown would destroy them a second time.
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
  HWND combo_ = nullptr;
};

TEST_F(FavouriteListTest, FirstUseMakesThePresetsAndChoosesTheFirst) {
  set(442, 5);
  // The empty index before open() proves that opening the page is what makes the presets. The
  // stored choice of 5 lies past both rows and must come back as 0.
  ASSERT_TRUE(index().empty());
  open();
  // A failed ASSERT inside open() leaves only that helper, so the test has to ask for the failure
  // and stop itself, or it would go on with null windows.
  if (HasFatalFailure()) return;
  EXPECT_EQ(index(), (std::vector<WORD>{1, 2}));
  EXPECT_EQ(local_Rows(combo_), (std::vector<std::u16string>{u"Standard", u"Eco"}));
  EXPECT_EQ(current(442), 0);
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 0);
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(&state_);
  // The catalogue counts three presets although the list shows two rows, so the row count cannot
  // be taken from this field.
  EXPECT_EQ(catalog->presetCount, 3);
  EXPECT_EQ(catalog->maximum, kMaximum);
}

TEST_F(FavouriteListTest, AChoicePastTheEntriesSelectsFavouriteOne) {
  storeOwnThree();
  set(442, 7);
  open();
  if (HasFatalFailure()) return;
  EXPECT_EQ(local_Rows(combo_), (std::vector<std::u16string>{u"Three", u"Standard", u"Eco"}));
  // Row 7 does not exist among three rows. The fallback goes to favourite number 1, not to the
  // first row: with the order 3, 1, 2 that is row 1.
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(current(442), 1);
}

TEST_F(FavouriteListTest, ADroppedAndCancelledListAppliesNothing) {
  storeOwnThree();
  open();
  if (HasFatalFailure()) return;
  const long before = current(16);
  command(CBN_DROPDOWN);
  // This moves the selection to Three as browsing the open list would. The cancel that follows
  // must make the page ignore the CBN_SELCHANGE arriving after the close, or duplex would become
  // 2.
  SendMessageW(combo_, CB_SETCURSEL, 0, 0);
  command(CBN_SELENDCANCEL);
  command(CBN_CLOSEUP);
  command(CBN_SELCHANGE);
  EXPECT_EQ(current(16), before);
  // The next real choice applies.
  choose(0);
  // The cancel must hold for one selection only; if it stayed in force, this choice would be
  // swallowed too.
  EXPECT_EQ(current(16), 2);
  EXPECT_EQ(current(442), 0);
}

TEST_F(FavouriteListTest, AnApplyTakesTheSettingsKeepsTheDeviceNameAndStoresTheMargins) {
  storeOwnThree();
  open();
  if (HasFatalFailure()) return;
  // The name is written to the open sheet and is not part of the stored favourite, so finding it
  // again after the choice shows that applying kept it.
  DdmValue name{};
  name.text = u"My Device";
  ASSERT_TRUE(ddm_SetValueChecked(1, sheet_->current->devmode, sheet_->current->printerData, -1, CMN_TYPE_WSTR,
                                  &name));
  set(463, 1);
  choose(0);
  EXPECT_EQ(current(16), 2);
  WORD type = 0;
  DWORD size = 0;
  // For a text the value is a pointer, handed back as raw bytes. It is copied into a DdmValue with
  // memcpy, which avoids reading the byte array through another type.
  BYTE holder[8] = {};
  ASSERT_EQ(fmap_GetValue(1, sheet_->current->devmode, sheet_->current->printerData, &type, &size, holder), 0);
  DdmValue read{};
  memcpy(&read, holder, sizeof read);
  EXPECT_EQ(std::u16string(read.text), u"My Device");
  // A page outside the Printing Preferences keeps the margins with the
  // printer.
  EXPECT_EQ(current(463), 0);
  // The list is read afresh from the printer, so the check sees what was really stored and not a
  // copy held by the page. It must be freed after use.
  PaperMarginList* list = mrg_LoadMarginArray(printer_);
  ASSERT_NE(list, nullptr);
  MarginRect stored{};
  EXPECT_EQ(mrg_GetListMargin(list, 9, &stored, 1), MRG_OK);
  EXPECT_EQ(stored.m1, 120);
  mrg_FreeMarginArray(list);
  EXPECT_EQ(std::u16string(ui_GetFavoriteCatalog(&state_)->comment), u"third");
  EXPECT_FALSE(ui_GetFavoriteCatalog(&state_)->modified);
}

// --------------------------------------------- margins by the sheet's host

TEST_F(FavouriteListTest, ThePreferencesHostsStoreTheMarginsPerUser) {
  // A user-default sheet in a frame whose title gives the host class; the
  // Printing Preferences hosts keep the favourite's margins per user.
  struct Case {
    const char16_t* title;
    SHORT hostClass;
    bool perUser;
  } const cases[] = {
      {u"Orim Sheet Printing Settings", UI_HOST_OWN_TITLE, true},
      {u"Orim Sheet Printing Preferences", UI_HOST_KNOWN_TITLE, true},
      {u"Orim Sheet Properties", UI_HOST_SHELL, false},
  };
  // The favourite is stored once for all cases. The resets in the loop empty the margin stores but
  // leave the favourite's own margin, so each choice can store it again.
  storeOwnThree();
  WCHAR* prefix = nullptr;
  ASSERT_EQ(ddd_ReadTableString(&session_->main, 30, 0, &prefix), DDD_OK);
  // The prefix may be null, which counts as an empty text. It is copied before the table string is
  // freed, as the loop needs it for each reset and read.
  const std::u16string machinePrefix = prefix ? prefix : u"";
  ddd_FreeMemory(prefix);
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.title));
    // Both stores start without the favourite's margin.
    ASSERT_EQ(mrg_ResetMargins(printer_, session_, TRUE, machinePrefix.c_str()), MRG_OK);
    ASSERT_EQ(mrg_ResetMargins(printer_, session_, FALSE, machinePrefix.c_str()), MRG_OK);
    state_.sheetMode = UI_SHEET_USER_DEFAULT;
    // This window plays the host program that owns the sheet's frame. It has to outlive the frame
    // and is therefore destroyed last in the pass.
    HWND top = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
    open(c.title, top);
    if (HasFatalFailure()) return;
    // Setting 463 is next given the opposite of the expected result, so that the check after the
    // choice can only pass if applying the favourite wrote it.
    EXPECT_EQ(ui_IsPrintingPreferencesHost(page_, state_.printerName, state_.sheetMode), c.hostClass);
    set(463, c.perUser ? 0 : 1);
    choose(0);
    EXPECT_EQ(current(16), 2);
    EXPECT_EQ(current(463), c.perUser ? 1 : 0);
    MarginRect user{};
    const int read = mrg_GetUserMarginAs(printer_, session_, machinePrefix.c_str(), 9, &user, 1);
    PaperMarginList* list = mrg_LoadMarginArray(printer_);
    ASSERT_NE(list, nullptr);
    MarginRect printer{};
    const int held = mrg_GetListMargin(list, 9, &printer, 1);
    mrg_FreeMarginArray(list);
    if (c.perUser) {
      ASSERT_EQ(read, 1);
      EXPECT_EQ(user.m1, 120);
      // The printer's store may hold no A4 margin or one of its own; it must just not hold the
      // favourite's 120.
      EXPECT_TRUE(held != MRG_OK || printer.m1 != 120);
    } else {
      EXPECT_NE(read == 1 && user.m1 == 120, true);
      ASSERT_EQ(held, MRG_OK);
      EXPECT_EQ(printer.m1, 120);
    }
    // TearDown cleans up one page only, so each pass repeats its steps here: states released, page
    // destroyed, then the frame, with both handles set to null for the next open().
    ControlContext context{};
    ctx_Init(&context, page_, nullptr, 1, WM_DESTROY, UI_KIND_PAGE);
    ui_ReleaseControlStates(&context, PageEntry1.controls->records, PageEntry1.controls->count);
    DestroyWindow(page_);
    page_ = nullptr;
    DestroyWindow(frame_);
    frame_ = nullptr;
    DestroyWindow(top);
  }
}

TEST_F(FavouriteListTest, TheDefaultsOpenOnStandardUnmarked) {
  storeOwnThree();
  set(442, 1);  // Standard
  open();
  if (HasFatalFailure()) return;
  // The first preset is the model's defaults, which a fresh sheet holds.
  EXPECT_FALSE(ui_GetFavoriteCatalog(&state_)->modified);
  const std::vector<std::u16string> texts = drawnTexts();
  // The search compares whole texts, so a marked name does not count as the plain one. Both
  // directions are checked: the plain name must be drawn, and the mark followed by the name must
  // not be.
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"Standard"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), string(4715) + u"Standard"), texts.end());
}

// A lock set after the favourites were stored: choosing Standard gives its
// settings with the lock applied, so a sheet that holds exactly those opens
// on Standard unmarked; without the lock the same settings are a change.
TEST_F(FavouriteListTest, AFavouriteStoredBeforeALockIsComparedWithTheLockApplied) {
  storeOwnThree();
  set(442, 1);  // Standard
  set(16, 2);   // Long Edge, which Standard does not hold
  // The lock file is written and the rules loaded before open(), because the mark is decided while
  // the page opens.
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/driver/lock.cfg"), "[default]\nduplex.enforced=1\n"));
  ASSERT_TRUE(useRules(u"Orim C5/500-PS Color", "lock.cfg"));
  open();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(ui_GetFavoriteCatalog(&state_)->modified);
  const std::vector<std::u16string> texts = drawnTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), string(4715) + u"Standard"), texts.end());
}

// This is the counterpart of the test before: same choice and same duplex value, but no rules
// loaded. It shows that the lock, and not a comparison that overlooks duplex, kept the list
// unmarked there.
TEST_F(FavouriteListTest, WithoutTheLockTheSameSettingsAreMarked) {
  storeOwnThree();
  set(442, 1);
  set(16, 2);
  open();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ui_GetFavoriteCatalog(&state_)->modified);
}

TEST_F(FavouriteListTest, ChangedSettingsShowTheMarkAndRestoreDefaultsClearsIt) {
  storeOwnThree();
  set(442, 1);  // Standard
  // Three copies are not the first preset's settings; favourite 3 holds
  // the defaults with its own duplex.
  set(12, 3);
  open();
  if (HasFatalFailure()) return;
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(&state_);
  EXPECT_TRUE(catalog->modified);
  // Choosing Three replaces the three copies with the favourite's own settings, so the sheet
  // matches its choice again and the mark goes. Changing duplex from 2 to 3 afterwards must bring
  // it back.
  choose(0);
  EXPECT_FALSE(catalog->modified);
  // Another control's change marks the list.
  set(16, 3);
  ControlContext context{};
  // set() writes past the controls, so the refresh that a real change would start is run by hand,
  // with the record of control 1012 as its source.
  ASSERT_TRUE(ctx_Init(&context, page_, frame_, 1, WM_UI_REFRESH, UI_KIND_PAGE));
  const ControlRecord* records = PageEntry1.controls->records;
  const ControlRecord* duplex = nullptr;
  for (LONG i = 0; i < PageEntry1.controls->count; ++i)
    if (records[i].controlId == 1012) duplex = &records[i];
  ASSERT_NE(duplex, nullptr);
  // The list of changed settings ends with a zero.
  WORD ids[] = {16, 0};
  ctx_SetOutcome(&context, 1, nullptr, duplex);
  EXPECT_TRUE(ui_RefreshPage(&context, ids));
  // The context may hold an allocated list of ids after the refresh, and the test that made the
  // context has to free it.
  if (context.refreshIds) GlobalFree(context.refreshIds);
  EXPECT_TRUE(catalog->modified);
  // The mark stands in front of the name in the drawn text.
  const std::u16string marked = string(4715) + u"Three";
  const std::vector<std::u16string> texts = drawnTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), marked), texts.end());
#ifdef TEST_SHEET_PICTURES
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  plat_PaintTree(frame_);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(page_, folder + "/520-favourites.png", &why)) << why;
#endif
  // Restore defaults: favourite 1 unmarked.
  plat_Click(GetDlgItem(page_, 1090));
  EXPECT_FALSE(catalog->modified);
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(current(442), 1);
}

TEST_F(FavouriteListTest, ALongNameIsCutToThirtyTwoBytesWhenDrawn) {
  storeOwnThree();
  const DWORD mine = 1;
  // The name has 34 characters. The first 32 end with the space after "five", so the trailing "ch"
  // is lost when it is drawn.
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 3, nullptr, u"A favourite name of thirty-five ch", nullptr,
                               &mine));
  set(442, 0);
  open();
  if (HasFatalFailure()) return;
  // The mark is switched off by hand, since it would stand before the name and the drawn text
  // would no longer equal the expected one.
  ui_GetFavoriteCatalog(&state_)->modified = 0;
  const std::vector<std::u16string> texts = drawnTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"A favourite name of thirty-five "), texts.end());
}

// Each row is drawn twice by sending the page its own WM_DRAWITEM, once as a dropped row and once
// as the closed field, so the list never has to be opened. The recorded icon must lie within the
// rectangle that was passed.
TEST_F(FavouriteListTest, EachFavouriteIconSitsInsideItsClosedAndDroppedRow) {
  storeOwnThree();
  open();
  if (HasFatalFailure()) return;
  const LONG count = static_cast<LONG>(SendMessageW(combo_, CB_GETCOUNT, 0, 0));
  ASSERT_EQ(count, 3);  // the two presets and the own favourite
  const LONG rowHeight = static_cast<LONG>(SendMessageW(combo_, CB_GETITEMHEIGHT, 0, 0));
  // An item index of -1 asks for the height of the closed selection field, which may differ from
  // that of the rows.
  const LONG fieldHeight = static_cast<LONG>(SendMessageW(combo_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  ASSERT_GT(rowHeight, 0);
  ASSERT_GT(fieldHeight, 0);
  RECT client{};
  GetClientRect(combo_, &client);
  struct Case {
    const char* where;
    UINT state;
  };
  std::vector<DWORD> sides;
  for (const Case& c : {Case{"dropped row", 0}, Case{"closed field", ODS_COMBOBOXEDIT}}) {
    for (LONG row = 0; row < count; ++row) {
      SCOPED_TRACE(std::string(c.where) + " " + std::to_string(row));
      // A dropped row at its place in the list; the field inside the frame.
      const LONG height = c.state ? fieldHeight : rowHeight;
      // Rows are stacked by their height, so row 2 starts at twice rowHeight, while the closed
      // field starts 3 pixels down inside the frame whichever row it shows.
      const LONG top = c.state ? 3 : row * rowHeight;
      const RECT rect{3, top, client.right - 3, top + height};
      HDC dc = GetDC(combo_);
      plat_DrawClear(combo_);
      DRAWITEMSTRUCT draw{ODT_COMBOBOX,
                          static_cast<UINT>(kCombo),
                          static_cast<UINT>(row),
                          ODA_DRAWENTIRE,
                          c.state,
                          combo_,
                          dc,
                          rect,
                          static_cast<ULONG_PTR>(SendMessageW(combo_, CB_GETITEMDATA, static_cast<WPARAM>(row), 0))};
      SendMessageW(page_, WM_DRAWITEM, static_cast<WPARAM>(kCombo), reinterpret_cast<LPARAM>(&draw));
      ReleaseDC(combo_, dc);
      int icons = 0;
      for (DWORD i = 0; i < plat_DrawCount(combo_); ++i) {
        PlatDrawItem d{};
        if (!plat_DrawGet(combo_, i, &d) || d.kind != PLAT_DRAW_ICON) continue;
        ++icons;
        EXPECT_GE(d.rect.top, rect.top);
        EXPECT_LE(d.rect.bottom, rect.bottom) << "the icon runs " << d.rect.bottom - rect.bottom << " into the next row";
        EXPECT_GE(d.rect.left, rect.left);
        // The lower limit keeps an icon shrunk to almost nothing from passing the checks on its
        // edges.
        EXPECT_GT(d.rect.bottom - d.rect.top, 6);
        sides.push_back(static_cast<DWORD>(d.rect.bottom - d.rect.top));
      }
      EXPECT_EQ(icons, 1);
    }
  }
  // One icon for each of the three rows in both places makes six.
  EXPECT_EQ(sides.size(), static_cast<size_t>(2 * count));
}

// The paper page on a model whose Eco preset is a secure job without its
// user text.
class FavouriteChecksTest : public FavouriteListTest {
 protected:
  // The model files must be in place before the printer is opened on them, and the printer already
  // open is closed first.
  void preparePrinter() override {
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/driver/favchecks"), ec);
    installDriverFile("sheet-models/favchecks/ORIMC5.DDD", "favchecks/ORIMC5.DDD");
    installDriverFile("sheet-models/favchecks/ORIMC5L.DDD", "favchecks/ORIMC5L.DDD");
    closePrinter();
    ASSERT_TRUE(openPrinter(kSheetPrinter, "favchecks\\ORIMC5.DDD"));
  }
  static void answer(INT_PTR value) { favTest_Answer(PLAT_MODAL_MESSAGEBOX, value); }
  static std::vector<std::u16string> boxes() { return favTest_Boxes(); }
  // Own favourite 3 a secure job without its text.
  void storeFailingOwn() { storeThree({{334, 1}}); }
  // The favourite is read into a scratch set, so the open sheet is not touched. A favourite that
  // cannot be loaded gives -1, which differs from both states of the job setting, 0 and 1.
  long storedJob(int n) {
    SettingsSet read = defaultsSet();
    long paper = -1;
    if (usr_LoadFavorite(printer_, session_, read.devmode, read.printerData, n, read.devmode, nullptr, 0, nullptr, 0,
                         nullptr))
      paper = numberOf(&read, 334);
    ses_FreeSettingsSet(&read);
    return paper;
  }
  // The start of a check text: the part before its check message.
  std::u16string lead(UINT id) {
    // A text without %3s is returned whole, since find then gives npos and substr runs to the end.
    const std::u16string text = string(id);
    return text.substr(0, text.find(u"%3s"));
  }
};

TEST_F(FavouriteChecksTest, AFailingPresetWarnsAndShowsTheMark) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_EQ(local_Rows(combo_), (std::vector<std::u16string>{u"Standard", u"Eco"}));
  plat_ScriptBegin();
  answer(IDOK);
  choose(1);
  // Nothing left in the script means that the box was really shown and took the answer.
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  ASSERT_EQ(boxes().size(), 1u);
  std::u16string expected = lead(4719);
  const std::u16string heading = string(4714);
  // Each placeholder is three characters long, hence the 3. Only the start of the box text is
  // compared, because the check's own message follows it.
  expected.replace(expected.find(u"%1s"), 3, heading);
  expected.replace(expected.find(u"%2s"), 3, u"Eco");
  EXPECT_EQ(boxes()[0].substr(0, expected.size()), expected);
  // The correction turned the secure job off, so the sheet no longer equals the preset it has
  // chosen, and the mark stays on.
  EXPECT_TRUE(ui_GetFavoriteCatalog(&state_)->modified);
  EXPECT_EQ(current(442), 1);
  EXPECT_EQ(current(334), 0);
}

TEST_F(FavouriteChecksTest, AFailingOwnFavouriteOffersToStoreTheCorrectedSettings) {
  storeFailingOwn();
  set(442, 1);
  open();
  if (HasFatalFailure()) return;
  // Cancel: applied, shown as changed, the favourite as it was.
  plat_ScriptBegin();
  answer(IDCANCEL);
  choose(0);
  plat_ScriptEnd();
  ASSERT_EQ(boxes().size(), 1u);
  std::u16string expected = lead(4718);
  expected.replace(expected.find(u"%1s"), 3, string(4714));
  expected.replace(expected.find(u"%2s"), 3, u"Three");
  EXPECT_EQ(boxes()[0].substr(0, expected.size()), expected);
  EXPECT_TRUE(ui_GetFavoriteCatalog(&state_)->modified);
  EXPECT_EQ(current(442), 0);
  EXPECT_EQ(storedJob(3), 1);
  // OK: the corrected settings go back into the favourite.
  plat_ModalClear();
  plat_ScriptBegin();
  answer(IDOK);
  choose(0);
  plat_ScriptEnd();
  // The count is one again because plat_ModalClear dropped the box of the cancelled try.
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FALSE(ui_GetFavoriteCatalog(&state_)->modified);
  // A failed load would give -1 and pass this check as well; the comparison with the sheet's value
  // on the next line rules that out.
  EXPECT_NE(storedJob(3), 1);
  EXPECT_EQ(storedJob(3), current(334));
}

TEST_F(FavouriteChecksTest, AFailureAfterTheCopyShowsTheMark) {
  storeFailingOwn();
  set(442, 1);
  open();
  if (HasFatalFailure()) return;
  // The corrected settings cannot be stored: the sheet keeps the
  // favourite's settings, the old choice and shows them as changed.
  plat_ScriptBegin();
  answer(IDOK);
  // Registry writes fail only during the choice. The favourite had to be stored before it, and the
  // failure is lifted before the stored job is read back.
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 1);
  choose(0);
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
  plat_ScriptEnd();
  EXPECT_EQ(boxes().size(), 1u);
  // Here the choice stays on row 1, unlike after Cancel, where it moves to row 0 although the
  // favourite is not rewritten either.
  EXPECT_EQ(current(442), 1);
  EXPECT_TRUE(ui_GetFavoriteCatalog(&state_)->modified);
  EXPECT_EQ(storedJob(3), 1);
}

}  // namespace
