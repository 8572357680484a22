// The favourites of a sheet: the catalog's records, the save dialog, the
// save at close, and the export file with its import.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/usr.h"
#include "fav.h"
#include "page-entries.h"
#include "sheet-fixture.h"
#include "sht.h"

namespace {

constexpr LONG kPresets = 3;  // options of the preset item; the last is the own favourites' icon
constexpr LONG kMaximum = kPresets + 23;

struct Inside {
  std::function<void(HWND)> fn;
};
void CALLBACK local_Inside(const PlatModalInfo* modal, void* data) { static_cast<Inside*>(data)->fn(modal->window); }

// A sheet's state with its catalog over the sample printer, and the
// favourites store of the test's user.
class FavouritesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.printerName = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(kSheetPrinter));
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* pages[] = {&PageEntry35};
    state_.pageTable = ui_CreatePageTable(pages, 1);
    ASSERT_NE(state_.pageTable, nullptr);
    ASSERT_EQ(ddd_GetNamedText(&session_->main, 0, &state_.driverString30), DDD_OK);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    catalog_ = ui_GetFavoriteCatalog(&state_);
    catalog_->presetCount = kPresets;
    catalog_->maximum = kMaximum;
    plat_MessageBoxClear();
    plat_ModalClear();
  }
  void TearDown() override {
    plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
    if (plat_ScriptActive()) plat_ScriptEnd();
    fav_FreeCatalog(&state_);
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ddd_FreeMemory(state_.driverString30);
    state_.driverString30 = nullptr;
    ses_FreeSettingsSet(&set_);
    plat_MessageBoxClear();
    SheetTest::TearDown();
  }

  // The presets as favourites 1 and 2, as the paper page makes them.
  void importPresets() {
    WORD list[kMaximum + 1] = {};
    DWORD flag = 1;
    ASSERT_TRUE(usr_ImportFavorites(printer_, session_, reinterpret_cast<const WCHAR*>(kSheetPrinter), list, &flag,
                                    kMaximum));
  }
  // An own favourite n of the sheet's settings.
  void storeOwn(int n, const char16_t* name) {
    const DWORD flag = 1;
    ASSERT_TRUE(usr_SaveFavorite(printer_, session_, n, reinterpret_cast<const BYTE*>(set_.devmode),
                                 reinterpret_cast<const WCHAR*>(name), u"", &flag));
  }
  void writeIndex(const std::vector<WORD>& numbers) {
    std::vector<WORD> list(numbers);
    list.resize(kMaximum, 0);
    ASSERT_TRUE(usr_SetFavoriteIndex(printer_, session_, list.data(), kMaximum));
  }
  // The catalog as the paper page builds it from the order list.
  void buildCatalog() {
    fav_FreeCatalog(&state_);
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    catalog_ = ui_GetFavoriteCatalog(&state_);
    catalog_->presetCount = kPresets;
    catalog_->maximum = kMaximum;
    for (WORD n : index()) {
      WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
      WCHAR comment[FAV_COMMENT_CHARS] = {};
      DWORD flag = 0;
      ASSERT_TRUE(usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, n, nullptr, name,
                                   FAV_ENTRY_NAME_CHARS, comment, FAV_COMMENT_CHARS, &flag))
          << n;
      FavoriteEntry* entry = fav_CreateEntry(name, comment, static_cast<LONG>(flag), n);
      ASSERT_NE(entry, nullptr);
      ASSERT_TRUE(lst_PushFront(catalog_->entries, n, 0, entry));
    }
  }
  std::vector<WORD> index() {
    std::vector<WORD> list(kMaximum + 1, 0);
    DWORD read = 0;
    if (!usr_GetFavoriteIndex(printer_, session_, list.data(), kMaximum, &read)) return {};
    std::vector<WORD> numbers;
    for (WORD n : list) {
      if (n == 0) break;
      numbers.push_back(n);
    }
    return numbers;
  }
  // The catalog's (number, name) pairs by position.
  std::vector<std::pair<LONG, std::u16string>> listed() {
    std::vector<std::pair<LONG, std::u16string>> rows;
    for (LONG i = 0; i < lst_GetCount(catalog_->entries); ++i) {
      const auto* entry = static_cast<const FavoriteEntry*>(lst_At(catalog_->entries, i));
      rows.emplace_back(entry->number, entry->name);
    }
    return rows;
  }
  std::u16string storedName(int n) {
    WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
    DWORD flag = 0;
    if (!usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, n, nullptr, name, FAV_ENTRY_NAME_CHARS,
                          nullptr, 0, &flag))
      return u"<none>";
    return name;
  }

  // Script steps: something done inside the next modal, or its answer.
  void inside(DWORD kind, std::function<void(HWND)> fn) {
    insides_.push_back(std::make_unique<Inside>(Inside{std::move(fn)}));
    PlatModalStep s{};
    s.kind = kind;
    s.action = PLAT_STEP_ACTION;
    s.callback = local_Inside;
    s.data = insides_.back().get();
    ASSERT_TRUE(plat_ScriptAdd(&s));
  }
  void answer(DWORD kind, INT_PTR value, const char16_t* text = nullptr) {
    PlatModalStep s{};
    s.kind = kind;
    s.action = PLAT_STEP_ANSWER;
    s.answer = value;
    s.answerText = text;
    ASSERT_TRUE(plat_ScriptAdd(&s));
  }
  static PlatModalRecord modal(DWORD i) {
    PlatModalRecord r{};
    plat_ModalGet(i, &r);
    return r;
  }
  // The texts of the message boxes shown so far.
  static std::vector<std::u16string> boxes() {
    std::vector<std::u16string> texts;
    for (DWORD i = 0; i < plat_ModalCount(); ++i) {
      PlatModalRecord r = modal(i);
      if (r.kind == PLAT_MODAL_MESSAGEBOX) texts.emplace_back(r.text ? r.text : u"");
    }
    return texts;
  }
  static std::u16string loaded(UINT id) {
    WCHAR text[512] = {};
    LoadStringW(cmn_GetResourceModule(), id, text, 512);
    return text;
  }
  long stored(DDMID id) { return numberOf(sheet_->current, id); }

  // The save dialog run modally over the sheet with the script's steps;
  // its answer.
  INT_PTR runSave(std::function<void(HWND)> fn) {
    plat_ScriptBegin();
    inside(PLAT_MODAL_DIALOG, std::move(fn));
    INT_PTR answer = DialogBoxParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(FAV_SAVE_TEMPLATE), nullptr,
                                     fav_SaveDialogProc, reinterpret_cast<LPARAM>(sheet_));
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    return answer;
  }
  // Inside the dialog: the name and comment typed, then OK (and Cancel
  // when the dialog is to stay open).
  static std::function<void(HWND)> typeAndSave(std::u16string name, std::u16string comment, bool thenCancel) {
    return [=](HWND dialog) {
      plat_SetText(GetDlgItem(dialog, 1698), reinterpret_cast<const WCHAR*>(name.c_str()));
      plat_SetText(GetDlgItem(dialog, 1700), reinterpret_cast<const WCHAR*>(comment.c_str()));
      plat_Click(GetDlgItem(dialog, 1092));
      if (thenCancel) {
        EXPECT_FALSE(plat_ModalEnded(dialog));
        plat_Click(GetDlgItem(dialog, 1091));
      }
    };
  }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  FavoriteCatalog* catalog_ = nullptr;
  std::vector<std::unique_ptr<Inside>> insides_;
};

// ------------------------------------------------------------- catalog

TEST(FavoriteCatalogRecords, CreateAttachesAnEmptyCatalogAndFreeTakesEntriesWithIt) {
  EXPECT_FALSE(fav_CreateCatalog(nullptr));
  UiState state{};
  ASSERT_TRUE(fav_CreateCatalog(&state));
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(&state);
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(lst_GetCount(catalog->entries), 0);
  EXPECT_EQ(catalog->workDevmode, nullptr);
  EXPECT_EQ(catalog->maximum, 0);

  struct Row {
    const char16_t* name;
    const char16_t* comment;
    LONG flag;
    LONG number;
  } const rows[] = {{u"Standard", u"first", 0, 1}, {u"Mine", nullptr, 1, 4},
                    {u"A name longer than thirty-five characters", u"two\r\nlines", 1, 7}};
  for (const Row& row : rows) {
    FavoriteEntry* entry = fav_CreateEntry(reinterpret_cast<const WCHAR*>(row.name),
                                           reinterpret_cast<const WCHAR*>(row.comment), row.flag, row.number);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(lst_PushFront(catalog->entries, static_cast<DWORD64>(row.number), 0, entry));
  }
  ASSERT_EQ(lst_GetCount(catalog->entries), 3);
  auto* oldest = static_cast<FavoriteEntry*>(lst_At(catalog->entries, 0));
  EXPECT_EQ(std::u16string(oldest->name), u"Standard");
  EXPECT_EQ(std::u16string(oldest->comment), u"first");
  auto* second = static_cast<FavoriteEntry*>(lst_At(catalog->entries, 1));
  EXPECT_EQ(std::u16string(second->comment), u"");
  EXPECT_EQ(second->flag, 1);
  EXPECT_EQ(second->number, 4);
  auto* cut = static_cast<FavoriteEntry*>(lst_At(catalog->entries, 2));
  EXPECT_EQ(std::u16string(cut->name).size(), 35u);

  // A second create replaces the first catalog (freeing its entries).
  ASSERT_TRUE(fav_CreateCatalog(&state));
  EXPECT_NE(ui_GetFavoriteCatalog(&state), nullptr);
  EXPECT_EQ(lst_GetCount(ui_GetFavoriteCatalog(&state)->entries), 0);
  fav_FreeCatalog(&state);
  EXPECT_EQ(ui_GetFavoriteCatalog(&state), nullptr);
  fav_FreeCatalog(&state);
  fav_FreeEntry(nullptr);
}

}  // namespace

// ---------------------------------------------------------- save dialog

TEST_F(FavouritesTest, ASaveTakesTheSmallestFreeNumberFirstInTheOrder) {
  importPresets();
  storeOwn(4, u"Four");
  writeIndex({1, 2, 4});
  buildCatalog();
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 442, 2));
  catalog_->modified = 1;
  EXPECT_EQ(runSave(typeAndSave(u"Draft", u"two\r\nlines", false)), 1);
  EXPECT_EQ(index(), (std::vector<WORD>{3, 1, 2, 4}));
  EXPECT_EQ(storedName(3), u"Draft");
  EXPECT_EQ(stored(442), 0);
  EXPECT_EQ(catalog_->modified, 0);
  ASSERT_EQ(listed().size(), 4u);
  EXPECT_EQ(listed()[0], std::make_pair(LONG{3}, std::u16string(u"Draft")));
  const auto* entry = static_cast<const FavoriteEntry*>(lst_At(catalog_->entries, 0));
  EXPECT_EQ(std::u16string(entry->comment), u"two\r\nlines");
  EXPECT_EQ(entry->flag, 1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FavouritesTest, ASameNameReplacesTheOwnFavouriteUnderTheSmallestFreeNumber) {
  importPresets();
  storeOwn(3, u"Three");
  storeOwn(5, u"Five");
  writeIndex({1, 2, 3, 5});
  buildCatalog();
  EXPECT_EQ(runSave(typeAndSave(u"Five", u"new", false)), 1);
  EXPECT_EQ(index(), (std::vector<WORD>{4, 1, 2, 3}));
  EXPECT_EQ(storedName(4), u"Five");
  const std::vector<std::pair<LONG, std::u16string>> expected = {{4, u"Five"}, {1, storedName(1)}, {2, storedName(2)},
                                                                 {3, u"Three"}};
  EXPECT_EQ(listed(), expected);
  // Replacing 3 gives the freed number itself back.
  EXPECT_EQ(runSave(typeAndSave(u"Three", u"", false)), 1);
  EXPECT_EQ(index(), (std::vector<WORD>{3, 4, 1, 2}));
  ASSERT_EQ(listed().size(), 4u);
  EXPECT_EQ(listed()[0], std::make_pair(LONG{3}, std::u16string(u"Three")));
  EXPECT_EQ(listed()[3].first, 2);
}

TEST_F(FavouritesTest, APresetsNameAndAFullCatalogAreRefused) {
  importPresets();
  buildCatalog();
  const std::u16string preset = storedName(1);
  const std::vector<std::string> before = sht_UserValues();
  // A preset's name: 4717 on leaving the name, and on OK; nothing stored.
  EXPECT_EQ(runSave([&](HWND dialog) {
              answer(PLAT_MODAL_MESSAGEBOX, IDOK);
              plat_SetText(GetDlgItem(dialog, 1698), reinterpret_cast<const WCHAR*>(preset.c_str()));
              plat_Click(GetDlgItem(dialog, 1092));
              EXPECT_FALSE(plat_ModalEnded(dialog));
              plat_Click(GetDlgItem(dialog, 1091));
            }),
            2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(preset), std::u16string::npos) << test_Ascii(boxes()[0]);
  EXPECT_NE(boxes()[0].find(loaded(4712)), std::u16string::npos);
  EXPECT_EQ(sht_UserValues(), before);

  // A full catalog: 482 with the maximum.
  for (LONG n = lst_GetCount(catalog_->entries); n < kMaximum; ++n)
    ASSERT_TRUE(lst_PushFront(catalog_->entries, 0, 0, fav_CreateEntry(u"filler", u"", 1, 90)));
  plat_ModalClear();
  EXPECT_EQ(runSave([&](HWND dialog) {
              answer(PLAT_MODAL_MESSAGEBOX, IDOK);
              typeAndSave(u"Another", u"", true)(dialog);
            }),
            2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(u"26"), std::u16string::npos) << test_Ascii(boxes()[0]);
  EXPECT_NE(boxes()[0].find(loaded(4714)), std::u16string::npos);
  EXPECT_EQ(sht_UserValues(), before);
}

TEST_F(FavouritesTest, WithAnEmptyCatalogTheSavedFavouriteIsListed) {
  EXPECT_EQ(runSave(typeAndSave(u"Alone", u"", false)), 1);
  EXPECT_EQ(index(), (std::vector<WORD>{1}));
  EXPECT_EQ(listed(), (std::vector<std::pair<LONG, std::u16string>>{{1, u"Alone"}}));
}

TEST_F(FavouritesTest, AFailedRegistryWriteChangesNothingAndKeepsTheDialog) {
  importPresets();
  storeOwn(3, u"Three");
  storeOwn(5, u"Five");
  writeIndex({1, 2, 3, 5});
  buildCatalog();
  const std::vector<std::string> before = sht_UserValues();
  const auto listedBefore = listed();
  // Replacing 5 stores favourite 4: its settings, name, comment, flag, the
  // margins' count or the order list fails.
  for (DWORD failing : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(failing);
    EXPECT_EQ(runSave([&](HWND dialog) {
                plat_SetText(GetDlgItem(dialog, 1698), u"Five");
                plat_SetText(GetDlgItem(dialog, 1700), u"again");
                plat_RegistryFail(PLAT_REG_FAIL_WRITE, failing);
                plat_Click(GetDlgItem(dialog, 1092));
                plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
                EXPECT_FALSE(plat_ModalEnded(dialog));
                plat_Click(GetDlgItem(dialog, 1091));
              }),
              2);
    EXPECT_EQ(sht_UserValues(), before);
    EXPECT_EQ(listed(), listedBefore);
    EXPECT_TRUE(boxes().empty());
  }
}
