// The manage-favourites dialog run modally over a sheet of the sample
// printer with the presets and own favourites in the registry: the enable
// rules, moves, delete, renaming, OK and Cancel, a failing write, imports
// that Cancel takes back, a favourite another process saves while the
// dialog is open, and the rows' icons; and a picture of the dialog with its
// summary tree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cstring>

#include "common/ddd.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/devmode.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/session.h"
#include "common/usr.h"
#include "fav-manage.h"
#include "favourite-support.h"
#include "page-entries.h"
#include "pngw.h"
#include "sheet-fixture.h"
#include "sht.h"
#include "ui-utils.h"
#include "peer-process.h"
#include "script-steps.h"

namespace {

// The catalog built by the fixture gets this as its preset count, and the icon test passes the
// same value to fav_RowIconOption, where rows with flag 1 are expected to take option 3. The
// stored order lists two presets, favourites 1 and 2, so don't read this number as a count of
// preset rows.
constexpr LONG kPresets = 3;
// 3 + 23 = 26, the length of the stored favourites list. writeIndex pads to it, and the test of
// the full list expects the warning to contain the digits 26, so a change here has to reach that
// text too.
constexpr LONG kMaximum = kPresets + 23;

// The script takes a plain function pointer and a data pointer, so a lambda with captures cannot
// be handed over directly. This struct gives the lambda an address that local_Inside can get back
// from the data pointer.
struct Inside {
  std::function<void(HWND)> fn;
};
void CALLBACK local_Inside(const PlatModalInfo* modal, void* data) { static_cast<Inside*>(data)->fn(modal->window); }

// LB_GETTEXT carries no buffer length, so a row's text has to fit in 64 characters with its
// terminator. If the row does not exist the buffer keeps its zeros and the result is an empty
// string.
std::u16string local_Text(HWND list, int row) {
  WCHAR text[64] = {};
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

// Should LB_GETCOUNT fail, it gives -1; the loop then does not run and the result is an empty
// vector, which fails the comparison in the calling test.
std::vector<std::u16string> local_Rows(HWND list) {
  std::vector<std::u16string> rows;
  const LONG count = static_cast<LONG>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (LONG i = 0; i < count; ++i) rows.push_back(local_Text(list, i));
  return rows;
}

// Each dialog test passes run() a function that works the controls and ends by closing the dialog.
// The control numbers, as the tests use them: 1707 the list, 1705 the name, 1702 the comment, 1759
// the summary tree, 1710 up, 1709 down, 1708 delete, 1715 import, 1716 export, 1092 OK and 1091
// Cancel. The registry is read back through index() and stored() to see what OK or Cancel left
// behind.
class ManageFavouritesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // An ASSERT in the base SetUp returns from that function alone, so the failure has to be asked
    // for here before its printer and session are used.
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.printerName = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(kSheetPrinter));
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    // The save dialog's page too, for another sheet's save.
    const PageEntry* pages[] = {&PageEntry36, &PageEntry35};
    state_.pageTable = ui_CreatePageTable(pages, 2);
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    // Favourites 1 and 2 the presets, 3 and 4 own ones; the order 1 2 3 4.
    WORD list[kMaximum + 1] = {};
    DWORD flag = 1;
    // The import puts the presets in the store under their numbers. It comes before writeIndex,
    // which replaces the whole list with the order the tests start from.
    ASSERT_TRUE(usr_ImportFavorites(printer_, session_, reinterpret_cast<const WCHAR*>(kSheetPrinter), list, &flag,
                                    kMaximum));
    storeOwn(3, u"Three", u"third");
    storeOwn(4, u"Four", u"fourth");
    // The order has to be in the registry before buildCatalog, which creates one entry for each
    // number it reads back from there.
    writeIndex({1, 2, 3, 4});
    buildCatalog();
    plat_ModalClear();
  }
  void TearDown() override {
    // Registry writes are made to work again first, so that a test that ended with the failure
    // switched on does not pass it on to the cleanup or to the next test.
    plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
    if (plat_ScriptActive()) plat_ScriptEnd();
    // The work devmode was allocated by buildCatalog and is reached through the catalog, so it is
    // freed before fav_FreeCatalog. catalog_ is still null if SetUp stopped before the catalog was
    // made.
    if (catalog_) dm_FreeDevmode(catalog_->workDevmode);
    fav_FreeCatalog(&state_);
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    plat_ModalClear();
    SheetTest::TearDown();
  }
  // Saves the fixture's default settings under number n with flag 1, the value that goes with an
  // own favourite. The order is not touched here; writeIndex lists the number. A failed ASSERT
  // leaves this helper, while the caller goes on unless it asks HasFatalFailure.
  void storeOwn(int n, const char16_t* name, const char16_t* comment) {
    const DWORD flag = 1;
    ASSERT_TRUE(usr_SaveFavorite(printer_, session_, n, reinterpret_cast<const BYTE*>(set_.devmode), name, comment,
                                 &flag));
  }
  // Fills the list up to kMaximum with zeros, the mark of an unused place: {1, 2, 3, 4} becomes 26
  // words, 22 of them 0. A longer list would be cut to 26 by the same resize.
  void writeIndex(const std::vector<WORD>& numbers) {
    std::vector<WORD> list(numbers);
    list.resize(kMaximum, 0);
    ASSERT_TRUE(usr_SetFavoriteIndex(printer_, session_, list.data(), kMaximum));
  }
  // Builds the catalog from the registry instead of from constants, so its names, comments and
  // flags are those the store gives back. The favourite's number is both the list key and a field
  // of the entry.
  void buildCatalog() {
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    catalog_ = ui_GetFavoriteCatalog(&state_);
    catalog_->presetCount = kPresets;
    catalog_->maximum = kMaximum;
    catalog_->workDevmode = dm_AllocDevmode(0);
    for (WORD n : index()) {
      WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
      WCHAR comment[FAV_COMMENT_CHARS] = {};
      DWORD flag = 0;
      ASSERT_TRUE(usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, n, nullptr, name,
                                   FAV_ENTRY_NAME_CHARS, comment, FAV_COMMENT_CHARS, &flag));
      FavoriteEntry* entry = fav_CreateEntry(name, comment, static_cast<LONG>(flag), n);
      ASSERT_NE(entry, nullptr);
      // Entries are pushed in the order of the index, and the first test expects the rows in that
      // order too: 1, 2, 3, 4 shows Standard, Eco, Three, Four.
      ASSERT_TRUE(lst_PushFront(catalog_->entries, n, 0, entry));
    }
  }
  // Reads the registry afresh on every call, so it can be used inside an open dialog to see that
  // nothing has been written yet. The tests compare it with lists that have no trailing zeros.
  std::vector<WORD> index() { return favTest_Index(printer_, session_, kMaximum); }
  // The marker text stands for a favourite that cannot be loaded, which makes a comparison with an
  // expected name fail with a readable message instead of matching an empty string.
  std::u16string stored(int n, bool comment = false) {
    WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
    WCHAR text[FAV_COMMENT_CHARS] = {};
    DWORD flag = 0;
    if (!usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, n, nullptr, name, FAV_ENTRY_NAME_CHARS,
                          text, FAV_COMMENT_CHARS, &flag))
      return u"<none>";
    return comment ? text : name;
  }
  // The action runs later, once the dialog is up, so the function has to outlive this call. It is
  // held through a unique_ptr because insides_ may move its elements as it grows, while the
  // address given to the script has to stay the same.
  void inside(DWORD kind, std::function<void(HWND)> fn) {
    insides_.push_back(std::make_unique<Inside>(Inside{std::move(fn)}));
    ASSERT_TRUE(test_ScriptAction(kind, local_Inside, insides_.back().get()));
  }
  static void answer(DWORD kind, INT_PTR value, const char16_t* text = nullptr) { favTest_Answer(kind, value, text); }
  static std::vector<std::u16string> boxes() { return favTest_Boxes(); }
  // The dialog run with fn inside, then the further steps; its answer.
  INT_PTR run(std::function<void(HWND)> fn, std::function<void()> more = nullptr) {
    plat_ScriptBegin();
    inside(PLAT_MODAL_DIALOG, std::move(fn));
    if (more) more();
    INT_PTR result = DialogBoxParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(FAV_MANAGE_TEMPLATE), nullptr,
                                     fav_ManageDialogProc, reinterpret_cast<LPARAM>(sheet_));
    // A step left over means that an expected box or file dialog did not come up, so this line is
    // what makes a missing question fail the test.
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    return result;
  }
  // A control that is not in the dialog reads as disabled, since IsWindowEnabled gives FALSE for a
  // null window. Checks for a disabled control therefore need a partner elsewhere that sees it
  // enabled.
  static bool enabled(HWND dialog, LONG id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  // Borrowed from state_ and released by fav_FreeCatalog; null until buildCatalog has run.
  FavoriteCatalog* catalog_ = nullptr;
  std::vector<std::unique_ptr<Inside>> insides_;
};

// Opening the dialog is expected to select row 0 and fill the summary with no click at all.
// Choosing row 2 then has to bring Three's name and comment into the two fields, which shows that
// they follow the selection.
TEST_F(ManageFavouritesTest, TheRowsFollowTheCatalogAndTheSummaryShowsTheFirst) {
  run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1707);
    EXPECT_EQ(local_Rows(list), (std::vector<std::u16string>{u"Standard", u"Eco", u"Three", u"Four"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    HWND tree = GetDlgItem(dialog, 1759);
    EXPECT_GT(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 10);
    plat_ChooseIndex(list, 2, FALSE);
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, 1705, text, 64);
    EXPECT_EQ(std::u16string(text), u"Three");
    GetDlgItemTextW(dialog, 1702, text, 64);
    EXPECT_EQ(std::u16string(text), u"third");
#ifdef TEST_SHEET_PICTURES
    // Compiled in only with TEST_SHEET_PICTURES. The picture is taken while Three is chosen, after
    // a repaint of the dialog and its controls.
    const std::string folder = test_PictureFolder("dialogs");
    std::filesystem::create_directories(folder);
    plat_PaintTree(dialog);
    std::string why;
    EXPECT_TRUE(pngw_WriteWindow(dialog, folder + "/930.png", &why)) << why;
#endif
    plat_Click(GetDlgItem(dialog, 1091));
  });
}

TEST_F(ManageFavouritesTest, EachFavouriteIconSitsInsideItsRow) {
  run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1707);
    const LONG count = static_cast<LONG>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    ASSERT_EQ(count, 4);
    // Clearing the record and then invalidating the list leaves the drawing of a single paint to
    // look at. Icons recorded by earlier paints would be counted again and break the check for one
    // icon per row.
    plat_DrawClear(list);
    InvalidateRect(list, nullptr, TRUE);
    ASSERT_TRUE(plat_PaintTree(dialog));
    std::vector<RECT> rows;
    for (LONG row = 0; row < count; ++row) {
      RECT r{};
      ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), LB_ERR);
      rows.push_back(r);
    }
    std::vector<int> iconsOfRow(rows.size(), 0);
    for (DWORD i = 0; i < plat_DrawCount(list); ++i) {
      PlatDrawItem d{};
      if (!plat_DrawGet(list, i, &d) || d.kind != PLAT_DRAW_ICON) continue;
      // The row the icon starts in holds it whole.
      size_t row = 0;
      while (row < rows.size() && !(d.rect.top >= rows[row].top && d.rect.top < rows[row].bottom)) ++row;
      // The search treats a row as running from its top up to but not including its bottom. With
      // rows 0 to 16 and 16 to 32, an icon starting at 16 counts for the second row. If no row
      // matches, the index equals rows.size() and this check reports it before it is used below.
      ASSERT_LT(row, rows.size()) << "an icon at " << d.rect.top << " outside every row";
      ++iconsOfRow[row];
      EXPECT_LE(d.rect.bottom, rows[row].bottom)
          << "row " << row << ": the icon runs " << d.rect.bottom - rows[row].bottom << " into the next row";
      // An icon squeezed to almost no height would pass the check against the row's bottom, so a
      // least height is asked for as well.
      EXPECT_GT(d.rect.bottom - d.rect.top, 6) << row;
    }
    for (size_t row = 0; row < rows.size(); ++row) EXPECT_EQ(iconsOfRow[row], 1) << "row " << row;
    plat_Click(GetDlgItem(dialog, 1091));
  });
}

TEST_F(ManageFavouritesTest, TheEnableRulesFollowTheRow) {
  // The first four fields are the arguments of fav_EnableManageControls, the rest what it should
  // enable. A row of -1 means no selection. Row 2 of 4 with maximum 4 allows editing and both
  // moves but no import, because the list is full. Row 0 of 4 with own 0 allows down and import
  // alone among the controls checked. A single row at position 0 is expected to have down enabled.
  struct Case {
    LONG own;
    LONG rows;
    LONG row;
    LONG maximum;
    bool edits;  // 1705, 1704, 1702, 1703, 1708, 1716
    bool up;
    bool down;
    bool import;
  };
  const Case cases[] = {
      {1, 4, -1, 26, false, false, false, true}, {0, 26, -1, 26, false, false, false, false},
      {1, 4, 0, 26, true, false, true, true},    {0, 4, 0, 26, false, false, true, true},
      {1, 4, 3, 26, true, true, false, true},    {1, 4, 2, 4, true, true, true, false},
      {1, 1, 0, 26, true, false, true, true},
  };
  run([&](HWND dialog) {
    for (const Case& c : cases) {
      // Called directly with made-up counts, so cases such as 26 rows can be tried while the real
      // list keeps its four.
      fav_EnableManageControls(dialog, c.own, c.rows, c.row, c.maximum);
      for (LONG id : {1705, 1704, 1702, 1703, 1708, 1716}) EXPECT_EQ(enabled(dialog, id), c.edits) << id << " " << c.row;
      EXPECT_EQ(enabled(dialog, 1710), c.up) << c.row;
      EXPECT_EQ(enabled(dialog, 1709), c.down) << c.row;
      EXPECT_EQ(enabled(dialog, 1715), c.import) << c.row;
    }
    fav_EnableManageControls(dialog, 1, 4, -1, 26);
    // The buffer starts with an x, so the check below passes only if reading the field really put
    // an empty string there.
    WCHAR text[8] = {u'x'};
    GetDlgItemTextW(dialog, 1705, text, 8);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 1759), TVM_GETCOUNT, 0, 0), 0);
    plat_Click(GetDlgItem(dialog, 1091));
  });
}

// Goes through the selection in the list instead of calling the enable function, so it also covers
// that the dialog passes on the flag of the chosen row. The own favourite in row 3 shows that the
// same four controls can be enabled.
TEST_F(ManageFavouritesTest, PresetsCannotBeDeletedRenamedOrExported) {
  run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1707);
    for (int row : {0, 1}) {
      plat_ChooseIndex(list, row, FALSE);
      for (LONG id : {1708, 1705, 1702, 1716}) EXPECT_FALSE(enabled(dialog, id)) << row << " " << id;
    }
    plat_ChooseIndex(list, 3, FALSE);
    for (LONG id : {1708, 1705, 1702, 1716}) EXPECT_TRUE(enabled(dialog, id)) << id;
    plat_Click(GetDlgItem(dialog, 1091));
  });
}

TEST_F(ManageFavouritesTest, MovesAtTheEndsDoNothingAndOkWritesTheOrder) {
  // The paper page has chosen favourite 3 (position 2).
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 442, 2));
  const INT_PTR result = run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1707);
    plat_ChooseIndex(list, 0, FALSE);
    // The up button is disabled on the first row and a click on a disabled button sends nothing.
    // Sending WM_COMMAND straight to the dialog reaches the handler, which has to refuse the move
    // by itself. The down button on the last row is tried the same way.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1710, BN_CLICKED), 0);
    EXPECT_EQ(local_Rows(list), (std::vector<std::u16string>{u"Standard", u"Eco", u"Three", u"Four"}));
    plat_ChooseIndex(list, 3, FALSE);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1709, BN_CLICKED), 0);
    EXPECT_EQ(local_Rows(list), (std::vector<std::u16string>{u"Standard", u"Eco", u"Three", u"Four"}));
    // Three to the top.
    plat_ChooseIndex(list, 2, FALSE);
    // Two moves take Three from row 2 to row 1 and then to row 0. The selection goes with it,
    // which is why the second click moves the same favourite and the up button ends up disabled.
    plat_Click(GetDlgItem(dialog, 1710));
    plat_Click(GetDlgItem(dialog, 1710));
    EXPECT_EQ(local_Rows(list), (std::vector<std::u16string>{u"Three", u"Standard", u"Eco", u"Four"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(enabled(dialog, 1710));
    plat_Click(GetDlgItem(dialog, 1092));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(index(), (std::vector<WORD>{3, 1, 2, 4}));
  // The chosen favourite stays chosen at its new row; the catalog follows.
  EXPECT_EQ(numberOf(sheet_->current, 442), 0);
  ASSERT_EQ(lst_GetCount(catalog_->entries), 4);
  EXPECT_EQ(static_cast<const FavoriteEntry*>(lst_At(catalog_->entries, 0))->number, 3);
  EXPECT_EQ(static_cast<const FavoriteEntry*>(lst_At(catalog_->entries, 3))->number, 4);
}

TEST_F(ManageFavouritesTest, DeleteAsksAndThenSelectsTheFirstFavourite) {
  run(
      [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1707);
        plat_ChooseIndex(list, 3, FALSE);
        plat_Click(GetDlgItem(dialog, 1708));
        EXPECT_EQ(local_Rows(list), (std::vector<std::u16string>{u"Standard", u"Eco", u"Three"}));
        // After a delete the selection goes to row 0, not to the neighbour of the deleted row, and
        // the name field has to show that row's favourite.
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, 1705, text, 64);
        EXPECT_EQ(std::u16string(text), u"Standard");
        plat_Click(GetDlgItem(dialog, 1092));
      },
      [&] { answer(PLAT_MODAL_MESSAGEBOX, IDOK); });
  EXPECT_EQ(index(), (std::vector<WORD>{1, 2, 3}));
  ASSERT_EQ(boxes().size(), 1u);
  WCHAR* expected = nullptr;
  WCHAR heading[128] = {};
  LoadStringW(cmn_GetResourceModule(), 4714, heading, 128);
  // The expected question is built from string 484 with string 4714 put in, so the test holds when
  // the wording in the resources changes. The buffer comes from the function and is released with
  // GlobalFree.
  ASSERT_TRUE(ui_LoadFormatString(nullptr, &expected, 0, 484, heading));
  EXPECT_EQ(boxes()[0], std::u16string(expected));
  GlobalFree(expected);
}

TEST_F(ManageFavouritesTest, OkWritesNamesAndCommentsAndCancelLeavesTheRegistry) {
  // The new texts are typed first, and the row is looked at after the focus has moved to the list:
  // leaving the name field is the point at which the row is expected to take the name. Both runs
  // use the same steps, so their different results come from Cancel and OK alone.
  auto rename = [](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1707);
    plat_ChooseIndex(list, 3, FALSE);
    plat_SetText(GetDlgItem(dialog, 1705), u"Renamed");
    plat_SetText(GetDlgItem(dialog, 1702), u"new comment");
    SetFocus(list);
    EXPECT_EQ(local_Text(list, 3), u"Renamed");
  };
  run([&](HWND dialog) {
    rename(dialog);
    plat_Click(GetDlgItem(dialog, 1091));
  });
  EXPECT_EQ(stored(4), u"Four");
  EXPECT_EQ(stored(4, true), u"fourth");
  EXPECT_EQ(index(), (std::vector<WORD>{1, 2, 3, 4}));

  run([&](HWND dialog) {
    rename(dialog);
    plat_Click(GetDlgItem(dialog, 1092));
  });
  EXPECT_EQ(stored(4), u"Renamed");
  EXPECT_EQ(stored(4, true), u"new comment");
  EXPECT_EQ(stored(3), u"Three");
  // The catalog has to carry the new name as well as the registry, since it is what the sheet
  // holds after the dialog has closed.
  EXPECT_EQ(std::u16string(static_cast<const FavoriteEntry*>(lst_At(catalog_->entries, 3))->name), u"Renamed");
}

TEST_F(ManageFavouritesTest, ANameInUseIsRefusedAndTheRowKeepsItsName) {
  run(
      [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1707);
        plat_ChooseIndex(list, 3, FALSE);
        plat_SetText(GetDlgItem(dialog, 1705), u"Three");
        SetFocus(list);
        // The refusal has three visible parts: the row still says Four, the field is set back to
        // Four, and the focus returns to the field although SetFocus had just moved it to the
        // list.
        EXPECT_EQ(local_Text(list, 3), u"Four");
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, 1705, text, 64);
        EXPECT_EQ(std::u16string(text), u"Four");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1705));
        plat_Click(GetDlgItem(dialog, 1091));
      },
      [&] { answer(PLAT_MODAL_MESSAGEBOX, IDOK); });
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(u"Three"), std::u16string::npos);
}

TEST_F(ManageFavouritesTest, AFailingWriteKeepsTheDialogOpen) {
  run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1707);
    plat_ChooseIndex(list, 3, FALSE);
    plat_Click(GetDlgItem(dialog, 1710));
    // The failure is switched on after the move and off again before Cancel, so it hits the
    // writing done by OK and nothing else. The dialog has to stay open, and the stored order is
    // compared at the end to see that no part of the move was kept.
    plat_RegistryFail(PLAT_REG_FAIL_WRITE, 1);
    plat_Click(GetDlgItem(dialog, 1092));
    EXPECT_FALSE(plat_ModalEnded(dialog));
    plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
    plat_Click(GetDlgItem(dialog, 1091));
  });
  EXPECT_EQ(index(), (std::vector<WORD>{1, 2, 3, 4}));
}

TEST_F(ManageFavouritesTest, AnExportKeepsTheSheetsFileNameAlsoWhenCancelled) {
  DdmValue fax{};
  fax.text = u"c:\\fax\\cover.tif";
  ASSERT_TRUE(ddm_SetValueChecked(375, sheet_->current->devmode, sheet_->current->printerData, -1, CMN_TYPE_WSTR,
                                  &fax));
  // The value arrives as raw bytes and is copied into a DdmValue to read the text pointer from it.
  // holder has to be at least as large as DdmValue, since the copy takes sizeof read bytes. A null
  // pointer is read as an empty string.
  auto fileName = [&] {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    EXPECT_EQ(fmap_GetValue(375, sheet_->current->devmode, sheet_->current->printerData, &type, &size, holder), 0);
    DdmValue read{};
    memcpy(&read, holder, sizeof read);
    return std::u16string(read.text ? read.text : u"");
  };
  auto exportFour = [&](HWND dialog) {
    plat_ChooseIndex(GetDlgItem(dialog, 1707), 3, FALSE);
    plat_Click(GetDlgItem(dialog, 1716));
    // OK keeps what the dialog left in the settings (Cancel would bring
    // back the sheet's own).
    plat_Click(GetDlgItem(dialog, 1092));
  };
  run(exportFour, [&] { answer(PLAT_MODAL_SAVEFILE, IDCANCEL); });
  EXPECT_EQ(fileName(), u"c:\\fax\\cover.tif");
  // The folder of the model's favourites is made for the dialog.
  EXPECT_TRUE(ui_IsDirectory(u"c:\\favourites"));

  run(exportFour, [&] { answer(PLAT_MODAL_SAVEFILE, IDOK, u"c:\\favourites\\Four.fav"); });
  EXPECT_EQ(fileName(), u"c:\\fax\\cover.tif");
  HANDLE file = CreateFileW(u"c:\\favourites\\Four.fav", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

TEST_F(ManageFavouritesTest, AnExportThatFailsSaysSoNamingTheFile) {
  const char16_t* path = u"c:\\favourites\\Four.fav";
  auto exportFour = [&](HWND dialog) {
    plat_ChooseIndex(GetDlgItem(dialog, 1707), 3, FALSE);
    plat_Click(GetDlgItem(dialog, 1716));
    plat_Click(GetDlgItem(dialog, 1091));
  };
  // A folder where the file should go: the export fails and says so.
  ASSERT_TRUE(ui_CreateDirectoryPath(path));
  run(exportFour, [&] {
    answer(PLAT_MODAL_SAVEFILE, IDOK, path);
    answer(PLAT_MODAL_MESSAGEBOX, IDOK);
  });
  std::vector<PlatModalRecord> shown;
  // The record also lists other kinds of modal windows, so message boxes are picked out by kind.
  // Whole records are kept because the caption is compared as well as the text.
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord record{};
    if (plat_ModalGet(i, &record) && record.kind == PLAT_MODAL_MESSAGEBOX) shown.push_back(record);
  }
  ASSERT_EQ(shown.size(), 1u);
  const PlatModalRecord& box = shown[0];
  EXPECT_EQ(std::u16string(box.caption ? box.caption : u""), u"Orim Printer Driver");
  EXPECT_EQ(std::u16string(box.text ? box.text : u""),
            std::u16string(u"The favourite could not be exported to the file\n") + path +
                u"\n\nNo file was left there. Check that the folder can be written and that no folder or read-only "
                u"file has that name.");
  EXPECT_TRUE(ui_IsDirectory(path));

  // Once the folder is gone the same export writes the file, without a word.
  ASSERT_TRUE(RemoveDirectoryW(path));
  // Without this the box from the failed export would still be in the record and boxes() could not
  // be empty below.
  plat_ModalClear();
  run(exportFour, [&] { answer(PLAT_MODAL_SAVEFILE, IDOK, path); });
  EXPECT_TRUE(boxes().empty());
  EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
}

// The manage dialog's file of favourite 4 ("Four"), written by its export,
// with a secure job without its user text added, which the checks after
// an import correct (their question comes up).
std::u16string local_ExportFour(const std::function<INT_PTR(std::function<void(HWND)>, std::function<void()>)>& run) {
  const std::u16string path = u"c:\\favourites\\Four.fav";
  run(
      [&](HWND dialog) {
        plat_ChooseIndex(GetDlgItem(dialog, 1707), 3, FALSE);
        plat_Click(GetDlgItem(dialog, 1716));
        plat_Click(GetDlgItem(dialog, 1091));
      },
      [&] { favTest_Answer(PLAT_MODAL_SAVEFILE, IDOK, path.c_str()); });
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::string text(static_cast<size_t>(GetFileSize(file, nullptr)), '\0');
  DWORD done = 0;
  EXPECT_TRUE(ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr));
  const size_t margins = text.find("[Paper Margin]");
  // The 15 added bytes form a section of their own in front of the margins, or at the end of the
  // file if it has no margin section.
  text.insert(margins == std::string::npos ? text.size() : margins, "[334]\r\nData=1\r\n");
  // Reading left the file position at the end, so it goes back to the start for the rewrite. The
  // text has only grown, so the new contents cover the old ones fully and the file needs no
  // truncating.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  EXPECT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr));
  CloseHandle(file);
  return path;
}

TEST_F(ManageFavouritesTest, ImportsAfterADeleteAreTakenBackByCancelAndKeptByOk) {
  // Favourite 4 keeps margins of its own.
  const MarginRect margin{10, 20, 30, 40};
  ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, 4, 9, &margin, 1));
  ASSERT_TRUE(usr_SetFavoriteMarginCount(printer_, session_, 4, 1));
  auto runner = [this](std::function<void(HWND)> fn, std::function<void()> more) {
    return run(std::move(fn), std::move(more));
  };
  const std::u16string path = local_ExportFour(runner);
  // Taken after the export, so that whatever the export itself left in the store is part of the
  // starting point. The check that it is not empty keeps the later comparisons from passing on two
  // empty lists.
  const std::vector<std::string> before = sht_UserValues();
  ASSERT_FALSE(before.empty());
  // Delete Four, import it back (its check question answered either way),
  // then Cancel: the store is as it was, byte for byte.
  auto deleteAndImport = [&](HWND dialog, size_t rowsAfter) {
    HWND list = GetDlgItem(dialog, 1707);
    plat_ChooseIndex(list, 3, FALSE);
    plat_Click(GetDlgItem(dialog, 1708));
    plat_Click(GetDlgItem(dialog, 1715));
    EXPECT_EQ(local_Rows(list).size(), rowsAfter);
  };
  for (INT_PTR question : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(question);
    plat_ModalClear();
    run([&](HWND dialog) {
          deleteAndImport(dialog, question == IDOK ? 4u : 3u);
          plat_Click(GetDlgItem(dialog, 1091));
        },
        [&] {
          answer(PLAT_MODAL_MESSAGEBOX, IDOK);
          answer(PLAT_MODAL_OPENFILE, IDOK, path.c_str());
          answer(PLAT_MODAL_MESSAGEBOX, question);
          // A refused file leaves the file dialog open for another choice.
          if (question == IDCANCEL) answer(PLAT_MODAL_OPENFILE, IDCANCEL);
        });
    EXPECT_EQ(sht_UserValues(), before);
    EXPECT_EQ(index(), (std::vector<WORD>{1, 2, 3, 4}));
    EXPECT_EQ(stored(4), u"Four");
    EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 4), 1u);
  }

  // A file the import refuses changes nothing either.
  const std::u16string broken = u"c:\\favourites\\Broken.fav";
  HANDLE file = CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const char text[] = "[Header]\r\nModel Name=Other\r\n";
  DWORD done = 0;
  // The size leaves out the terminating zero, which is not part of the file's text.
  WriteFile(file, text, sizeof text - 1, &done, nullptr);
  CloseHandle(file);
  plat_ModalClear();
  run([&](HWND dialog) {
        plat_Click(GetDlgItem(dialog, 1715));
        EXPECT_EQ(local_Rows(GetDlgItem(dialog, 1707)).size(), 4u);
        // Closed with OK, not Cancel, so an unchanged store shows that the refused import itself
        // added nothing, not that Cancel removed it.
        plat_Click(GetDlgItem(dialog, 1092));
      },
      [&] {
        answer(PLAT_MODAL_OPENFILE, IDOK, broken.c_str());
        answer(PLAT_MODAL_MESSAGEBOX, IDOK);
        answer(PLAT_MODAL_OPENFILE, IDCANCEL);
      });
  EXPECT_EQ(sht_UserValues(), before);

  // OK keeps the import under a number the store did not use; favourite
  // 4's stored settings stay, unlisted, as those of any deleted favourite.
  plat_ModalClear();
  run([&](HWND dialog) {
        deleteAndImport(dialog, 4u);
        plat_Click(GetDlgItem(dialog, 1092));
      },
      [&] {
        answer(PLAT_MODAL_MESSAGEBOX, IDOK);
        answer(PLAT_MODAL_OPENFILE, IDOK, path.c_str());
        answer(PLAT_MODAL_MESSAGEBOX, IDOK);
      });
  // Number 4 still has stored settings although it is no longer listed, so the import takes 5, the
  // next one without any.
  EXPECT_EQ(index(), (std::vector<WORD>{1, 2, 3, 5}));
  EXPECT_EQ(stored(5), u"Four");
  EXPECT_EQ(stored(4), u"Four");
  EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 4), 1u);
}

TEST_F(ManageFavouritesTest, OkKeepsAFavouriteAnotherProcessSavedWhileTheDialogWasOpen) {
  // Another sheet of the same user, in a process of its own, saves "Other"
  // from the same catalog once told to.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child closes its copy of the writing end; otherwise its read would wait for ever if the
    // parent closed the pipe without writing. With it closed, the read gives 0 and the child ends
    // with 3.
    close(go[1]);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(3);
    if (ddd_GetNamedText(&session_->main, 0, &state_.driverString30) != DDD_OK) _exit(4);
    plat_ScriptBegin();
    inside(PLAT_MODAL_DIALOG, [](HWND dialog) {
      plat_SetText(GetDlgItem(dialog, 1698), u"Other");
      plat_Click(GetDlgItem(dialog, 1092));
    });
    const INT_PTR answer = DialogBoxParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(FAV_SAVE_TEMPLATE), nullptr,
                                           fav_SaveDialogProc, reinterpret_cast<LPARAM>(sheet_));
    // _exit ends the child here, so it does not run on into the parent's half of the test, the
    // fixture's cleanup or the test report. Its own failed checks reach the parent through the
    // exit code.
    _exit(answer == 1 && !HasFailure() ? 0 : 1);
  }
  close(go[0]);
  const INT_PTR result = run(
      [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1707);
        // Four deleted, Three to the top.
        plat_ChooseIndex(list, 3, FALSE);
        plat_Click(GetDlgItem(dialog, 1708));
        plat_ChooseIndex(list, 2, FALSE);
        plat_Click(GetDlgItem(dialog, 1710));
        plat_Click(GetDlgItem(dialog, 1710));
        EXPECT_EQ(local_Rows(list), (std::vector<std::u16string>{u"Three", u"Standard", u"Eco"}));
        // The other sheet saves and ends while the dialog is open.
        EXPECT_EQ(write(go[1], "g", 1), 1);
        close(go[1]);
        // Waiting for the child at this point puts its save before the OK below. The index read
        // next still holds 4 and the old order, with 5 in front, because the dialog's delete and
        // moves have not been written yet.
        EXPECT_EQ(test_ReapChild(child, 60000), 0);
        EXPECT_EQ(index(), (std::vector<WORD>{5, 1, 2, 3, 4}));
        plat_Click(GetDlgItem(dialog, 1092));
      },
      [&] { answer(PLAT_MODAL_MESSAGEBOX, IDOK); });
  EXPECT_EQ(result, 1);
  // The dialog's rows in its order, the deleted one out, the other sheet's
  // favourite after them.
  EXPECT_EQ(index(), (std::vector<WORD>{3, 1, 2, 5}));
  EXPECT_EQ(stored(5), u"Other");
  EXPECT_EQ(stored(3), u"Three");
  // The stored list: the maximum's numbers, the unused ones 0.
  std::vector<WORD> raw(kMaximum + 1, 0xFFFF);
  DWORD read = 0;
  ASSERT_TRUE(usr_GetFavoriteIndex(printer_, session_, raw.data(), kMaximum, &read));
  std::vector<WORD> expected(kMaximum, 0);
  expected[0] = 3;
  expected[1] = 1;
  expected[2] = 2;
  expected[3] = 5;
  EXPECT_EQ(std::vector<WORD>(raw.begin(), raw.begin() + kMaximum), expected);
}

TEST_F(ManageFavouritesTest, OkWarnsAndStaysWhenTheOthersFavouritesLeaveNoRoomForTheRows) {
  const INT_PTR result = run(
      [&](HWND dialog) {
        // Meanwhile the stored list filled with others' favourites, and
        // lost Four: the rows and the others' favourites are one too many.
        std::vector<WORD> full = {1, 2, 3};
        // Adds 5 to 27, which makes 3 + 23 = 26 numbers. The dialog still has rows 1, 2, 3 and 4,
        // so with the 23 others the merged list would need 27 places. The numbers are only listed;
        // no settings are saved for them.
        for (WORD n = 5; full.size() < static_cast<size_t>(kMaximum); ++n) full.push_back(n);
        writeIndex(full);
        plat_Click(GetDlgItem(dialog, 1092));
        EXPECT_FALSE(plat_ModalEnded(dialog));
        EXPECT_EQ(index(), full);
        plat_Click(GetDlgItem(dialog, 1091));
      },
      [&] { answer(PLAT_MODAL_MESSAGEBOX, IDOK); });
  EXPECT_EQ(result, 2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(u"26"), std::u16string::npos) << test_Ascii(boxes()[0]);
  EXPECT_EQ(index().size(), static_cast<size_t>(kMaximum));
}

TEST_F(ManageFavouritesTest, EachPresetRowShowsItsOwnOptionsIcon) {
  // A preset's row takes the option of its number (favourite 1 the first
  // preset), an own favourite's the last option, the own favourites' icon.
  struct Case {
    LONG flag;
    LONG number;
    LONG option;
  };
  // With flag 0 the option is the number itself, 1 or 2. With flag 1 the number does not count: 3
  // and 7 both give option 3.
  for (const Case& c : {Case{0, 1, 1}, Case{0, 2, 2}, Case{1, 3, 3}, Case{1, 7, 3}}) {
    EXPECT_EQ(fav_RowIconOption(kPresets, c.flag, c.number), c.option) << c.number;
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    // The icon and palette belong to the caller, who destroys them below. The palette pointer may
    // be null, as the last call of this test shows.
    EXPECT_TRUE(fav_RowIcon(session_, kPresets, c.flag, c.number, &icon, &palette)) << c.number;
    if (icon) DestroyIcon(icon);
    if (palette) DeleteObject(palette);
  }
  // A number past the options has no icon.
  HICON none = nullptr;
  EXPECT_FALSE(fav_RowIcon(session_, kPresets, 0, 9, &none, nullptr));
  EXPECT_EQ(none, nullptr);
}

}  // namespace
