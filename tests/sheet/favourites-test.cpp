// The favourites of a sheet: the catalog's records, the save dialog, the
// save at close, and the export file with its import.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/values.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/usr.h"
#include "fav.h"
#include "page-entries.h"
#include "pngw.h"
#include "sheet-fixture.h"
#include "sht.h"
#include "peer-process.h"
#include "script-steps.h"
#include "ui-utils.h"

namespace {

constexpr LONG kPresets = 3;  // options of the preset item; the last is the own favourites' icon
// 3 + 23 = 26, the number that the message about a full catalog must name.
constexpr LONG kMaximum = kPresets + 23;

// Carries a callable through the plain data pointer of a script step. The step keeps the address,
// so the object has to live at one place until the step has run; the fixture's insides_ sees to
// that.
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
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
    // lines below would go on with a printer or session that was never opened.
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.printerName = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(kSheetPrinter));
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* pages[] = {&PageEntry35};
    state_.pageTable = ui_CreatePageTable(pages, 1);
    ASSERT_NE(state_.pageTable, nullptr);
    // This string is allocated for the state here and given back with ddd_FreeMemory in TearDown,
    // which also sets the field to null before the base class runs its own clean-up.
    ASSERT_EQ(ddd_GetNamedText(&session_->main, 0, &state_.driverString30), DDD_OK);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    // catalog_ is a borrowed pointer: the catalog belongs to state_ and goes with fav_FreeCatalog.
    // A new catalog has a maximum of 0, so the two limits are filled in by hand both here and in
    // buildCatalog.
    catalog_ = ui_GetFavoriteCatalog(&state_);
    catalog_->presetCount = kPresets;
    catalog_->maximum = kMaximum;
    // The records are emptied last, so that boxes() counts from zero for the test and a modal
    // recorded during set-up cannot disturb it.
    plat_MessageBoxClear();
    plat_ModalClear();
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a write failure armed or a script running.
    // Both are ended first, so that the clean-up below and the next test don't inherit them.
    plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
    if (plat_ScriptActive()) plat_ScriptEnd();
    fav_FreeCatalog(&state_);
    // The sheet was created over state_ and set_, so it is destroyed while the page table, the
    // string and the settings set it was given still exist; those are released after it.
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
    // Flag 1 marks an own favourite, where a preset is saved with 0. The order list is not touched
    // here, so a test that wants the favourite listed calls writeIndex next and then buildCatalog.
    const DWORD flag = 1;
    ASSERT_TRUE(usr_SaveFavorite(printer_, session_, n, reinterpret_cast<const BYTE*>(set_.devmode),
                                 reinterpret_cast<const WCHAR*>(name), u"", &flag));
  }
  void writeIndex(const std::vector<WORD>& numbers) {
    std::vector<WORD> list(numbers);
    // The call takes kMaximum WORDs whatever the test passed, so the rest is filled with 0, which
    // also ends the list for readers: {1, 2, 4} becomes three numbers and 23 zeros.
    list.resize(kMaximum, 0);
    ASSERT_TRUE(usr_SetFavoriteIndex(printer_, session_, list.data(), kMaximum));
  }
  // The catalog as the paper page builds it from the order list.
  void buildCatalog() {
    // The old catalog goes first and catalog_ is fetched again, because the pointer from before is
    // stale from here on. Call this after the order list is written, since the entries are made
    // from what is stored at that moment.
    fav_FreeCatalog(&state_);
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    catalog_ = ui_GetFavoriteCatalog(&state_);
    catalog_->presetCount = kPresets;
    catalog_->maximum = kMaximum;
    for (WORD n : index()) {
      WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
      WCHAR comment[FAV_COMMENT_CHARS] = {};
      DWORD flag = 0;
      // With null in place of the target devmode, name, comment and flag are all that is asked
      // for. A number in the order list without a stored favourite behind it fails the test here,
      // with the number in the message.
      ASSERT_TRUE(usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, n, nullptr, name,
                                   FAV_ENTRY_NAME_CHARS, comment, FAV_COMMENT_CHARS, &flag))
          << n;
      FavoriteEntry* entry = fav_CreateEntry(name, comment, static_cast<LONG>(flag), n);
      ASSERT_NE(entry, nullptr);
      // Despite the name of the call, lst_At counts from the entry pushed first. Pushing in list
      // order therefore keeps that order: {1, 2, 4} ends up at positions 0, 1 and 2.
      ASSERT_TRUE(lst_PushFront(catalog_->entries, n, 0, entry));
    }
  }
  // Reads the order from the store and not from catalog_, so a test can check that the two agree
  // after a save. A failed read gives an empty vector, the same as a list that begins with 0.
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
    // The vector holds pointers, so when it grows the Inside objects stay where they are and the
    // address given to an earlier step remains good. They are released with the fixture, after the
    // scripts that use them have ended.
    insides_.push_back(std::make_unique<Inside>(Inside{std::move(fn)}));
    ASSERT_TRUE(test_ScriptAction(kind, local_Inside, insides_.back().get()));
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
    // Dialogs can be among the modal records as well, so the kind is checked. The result covers
    // everything since the last plat_ModalClear, which is why tests that count boxes clear the
    // records between two runs.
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
    // The script has to be running before its step is added, and the step has to be there before
    // the dialog opens, because DialogBoxParamW returns only once the dialog has ended. While it
    // is open, fn may queue further answers. None may be left over at the end, so a message box
    // that was expected and never came fails the test. The tests expect 1 after a save and 2 after
    // Cancel.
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
    // The lambda captures copies of name and comment, because it runs later, inside the modal
    // loop, when the arguments of typeAndSave are gone.
    return [=](HWND dialog) {
      plat_SetText(GetDlgItem(dialog, 1698), reinterpret_cast<const WCHAR*>(name.c_str()));
      plat_SetText(GetDlgItem(dialog, 1700), reinterpret_cast<const WCHAR*>(comment.c_str()));
      plat_Click(GetDlgItem(dialog, 1092));
      // A refused save leaves the dialog open, and without the click on Cancel runSave would wait
      // for it without end. That the dialog has not ended is checked first, so a save that wrongly
      // succeeded is not hidden by the Cancel.
      if (thenCancel) {
        EXPECT_FALSE(plat_ModalEnded(dialog));
        plat_Click(GetDlgItem(dialog, 1091));
      }
    };
  }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  // Valid until the catalog is freed or made anew; tests that let fav_SaveOnClose take the catalog
  // ask state_ for it afterwards.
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
    // The numbers 1, 4 and 7 have gaps, so the checks below can tell an entry's position in the
    // list from its favourite number.
    ASSERT_TRUE(lst_PushFront(catalog->entries, static_cast<DWORD64>(row.number), 0, entry));
  }
  ASSERT_EQ(lst_GetCount(catalog->entries), 3);
  auto* oldest = static_cast<FavoriteEntry*>(lst_At(catalog->entries, 0));
  EXPECT_EQ(std::u16string(oldest->name), u"Standard");
  EXPECT_EQ(std::u16string(oldest->comment), u"first");
  auto* second = static_cast<FavoriteEntry*>(lst_At(catalog->entries, 1));
  // A null comment is taken and becomes an empty string, so code that reads an entry needs no null
  // check for it.
  EXPECT_EQ(std::u16string(second->comment), u"");
  EXPECT_EQ(second->flag, 1);
  EXPECT_EQ(second->number, 4);
  auto* cut = static_cast<FavoriteEntry*>(lst_At(catalog->entries, 2));
  // The name given has 41 characters and is cut to 35 without failing the create.
  EXPECT_EQ(std::u16string(cut->name).size(), 35u);

  // A second create replaces the first catalog (freeing its entries).
  ASSERT_TRUE(fav_CreateCatalog(&state));
  EXPECT_NE(ui_GetFavoriteCatalog(&state), nullptr);
  EXPECT_EQ(lst_GetCount(ui_GetFavoriteCatalog(&state)->entries), 0);
  fav_FreeCatalog(&state);
  EXPECT_EQ(ui_GetFavoriteCatalog(&state), nullptr);
  // Freeing again when no catalog is attached, and freeing a null entry, must both do nothing. The
  // fixture relies on the first: its TearDown frees the catalog even after a test in which the
  // catalog has already gone.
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
  // Setting 442 starts at 2 and the modified mark at 1, so that the zeros expected after the save
  // are not simply the values the test began with.
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 442, 2));
  catalog_->modified = 1;
  EXPECT_EQ(runSave([](HWND dialog) {
              plat_SetText(GetDlgItem(dialog, 1698), u"Draft");
              plat_SetText(GetDlgItem(dialog, 1700), u"two\r\nlines");
              // The name's list offers the own favourites.
              EXPECT_EQ(SendDlgItemMessageW(dialog, 1698, CB_GETCOUNT, 0, 0), 1);
#if TEST_SHEET_PICTURES
              plat_PaintTree(dialog);
              const std::string folder = test_PictureFolder("dialogs");
              std::filesystem::create_directories(folder);
              std::string why;
              EXPECT_TRUE(pngw_WriteWindow(dialog, folder + "/favourite-save-929.png", &why)) << why;
#endif
              plat_Click(GetDlgItem(dialog, 1092));
            }),
            1);
  // 1, 2 and 4 are taken, so the new favourite gets 3 and is put before the others. The store and
  // the catalog in memory are both checked, because the save has to change them alike.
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

// Each process decides on a number from its own copy of the catalog, in which 3 is free for both.
// The test demands that the save settles the number against the store, so that neither favourite
// overwrites the other and neither order list loses an entry.
TEST_F(FavouritesTest, TwoProcessesSavingAtOnceKeepBothFavourites) {
  importPresets();
  writeIndex({1, 2});
  buildCatalog();
  // Each round two sheets of the same user, in two processes, save a new
  // favourite at the same moment from the same catalog.
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Each round starts from the same store: the list is back at the two presets and the
    // favourites the last round saved are deleted. The parent's catalog needs no reset, since a
    // child changes the copy it got from fork.
    writeIndex({1, 2});
    for (int n = 3; n <= 6; ++n) usr_DeleteFavorite(printer_, session_, n);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2] = {};
    const char16_t* names[2] = {u"Left", u"Right"};
    for (int i = 0; i < 2; ++i) {
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) {
        // A child closes its copy of the write end. If the parent gives up before writing, read
        // then comes back with 0 once the other write ends are closed, and the child leaves with 3
        // instead of waiting for ever.
        close(go[1]);
        char c = 0;
        if (read(go[0], &c, 1) != 1) _exit(3);
        const INT_PTR answer = runSave(typeAndSave(names[i], u"", false));
        // _exit skips the destructors and exit handlers the child inherited, so it doesn't tear
        // down the fixture the parent still uses. A failed check in the child can't reach the
        // parent's test result by itself and is passed on as exit code 1.
        _exit(answer == 1 && !HasFailure() ? 0 : 1);
      }
    }
    close(go[0]);
    // Both start together.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    for (pid_t child : children) EXPECT_EQ(test_ReapChild(child, 60000), 0);
    const std::vector<WORD> numbers = index();
    ASSERT_EQ(numbers.size(), 4u);
    // Either process may win, so the two new numbers are accepted in any order before 1 and 2, and
    // the names are sorted before they are compared. Losing one save would show as three numbers,
    // or as the same name twice.
    EXPECT_EQ(std::vector<WORD>(numbers.begin() + 2, numbers.end()), (std::vector<WORD>{1, 2}));
    std::vector<std::u16string> saved = {storedName(numbers[0]), storedName(numbers[1])};
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::u16string>{u"Left", u"Right"}));
    if (HasFailure()) break;
  }
}

TEST_F(FavouritesTest, ASameNameReplacesTheOwnFavouriteUnderTheSmallestFreeNumber) {
  importPresets();
  storeOwn(3, u"Three");
  storeOwn(5, u"Five");
  writeIndex({1, 2, 3, 5});
  buildCatalog();
  EXPECT_EQ(runSave(typeAndSave(u"Five", u"new", false)), 1);
  // The number of the favourite being replaced counts as free. With 1, 2, 3 and 5 stored, giving
  // up 5 leaves 4 as the smallest, so Five moves from 5 to 4 and 5 leaves the list.
  EXPECT_EQ(index(), (std::vector<WORD>{4, 1, 2, 3}));
  EXPECT_EQ(storedName(4), u"Five");
  const std::vector<std::pair<LONG, std::u16string>> expected = {{4, u"Five"}, {1, storedName(1)}, {2, storedName(2)},
                                                                 {3, u"Three"}};
  EXPECT_EQ(listed(), expected);
  // Replacing 3 gives the freed number itself back.
  EXPECT_EQ(runSave(typeAndSave(u"Three", u"", false)), 1);
  // Now 1 to 4 are stored. Giving up 3 makes 3 the smallest free number, so Three keeps it and
  // moves to the front, and the others keep their order behind it.
  EXPECT_EQ(index(), (std::vector<WORD>{3, 4, 1, 2}));
  ASSERT_EQ(listed().size(), 4u);
  EXPECT_EQ(listed()[0], std::make_pair(LONG{3}, std::u16string(u"Three")));
  EXPECT_EQ(listed()[3].first, 2);
}

TEST_F(FavouritesTest, APresetsNameAndAFullCatalogAreRefused) {
  importPresets();
  buildCatalog();
  const std::u16string preset = storedName(1);
  // A picture of everything the user has stored. Comparing it whole also finds a half-written
  // favourite that the order list doesn't mention.
  const std::vector<std::string> before = sht_UserValues();
  // A preset's name: 4717 on leaving the name, and on OK; nothing stored.
  EXPECT_EQ(runSave([&](HWND dialog) {
              // The answer is queued before the actions that can open the box, because the box is
              // modal and those calls don't return until it is answered. With one answer and one
              // box expected, the same refusal must not be shown twice.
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
  // The fillers exist in the catalog in memory alone, so the store still has to equal the earlier
  // picture. The records are cleared because the box of the first run would otherwise be counted
  // with this one.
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

// No presets are imported here, so number 1 is free too and the first save takes it; 1 and 2 are
// not kept back for presets.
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
    // The number picks which write fails, so the passes stop the save at different depths: nothing
    // of favourite 4 written yet, or much of it already there. The picture of the store must be
    // the same after each of them.
    SCOPED_TRACE(failing);
    EXPECT_EQ(runSave([&](HWND dialog) {
                plat_SetText(GetDlgItem(dialog, 1698), u"Five");
                plat_SetText(GetDlgItem(dialog, 1700), u"again");
                // The failure is armed just for the click on OK and switched off before Cancel, so
                // the typing before and the closing after are not part of what is tested.
                plat_RegistryFail(PLAT_REG_FAIL_WRITE, failing);
                plat_Click(GetDlgItem(dialog, 1092));
                plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
                EXPECT_FALSE(plat_ModalEnded(dialog));
                plat_Click(GetDlgItem(dialog, 1091));
              }),
              2);
    // What was written for 4 has to be taken back and 5 must still be there, so the old favourite
    // may not be given up before the new one is complete. No box is expected; the dialog staying
    // open is the one sign.
    EXPECT_EQ(sht_UserValues(), before);
    EXPECT_EQ(listed(), listedBefore);
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(FavouritesTest, UnderCodePage932NamesAreCutAtACharacterAndRefuseDoubleBytes) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  importPresets();
  buildCatalog();
  // 31 single bytes and a double-byte character: 33 bytes, cut before it.
  const std::u16string longName = std::u16string(31, u'a') + u"\u65E5";
  std::u16string shown;
  std::u16string comment;
  EXPECT_EQ(runSave([&](HWND dialog) {
              plat_SetText(GetDlgItem(dialog, 1698), reinterpret_cast<const WCHAR*>(longName.c_str()));
              WCHAR text[64] = {};
              GetDlgItemTextW(dialog, 1698, text, 64);
              shown = text;
              // A name with a double-byte character is refused on leaving it.
              answer(PLAT_MODAL_MESSAGEBOX, IDOK);
              // Two double-byte characters fit the field but are not allowed in a name. Writing to
              // the comment is what leaves the name field, so the box comes during the next call,
              // and the refused name is cleared.
              plat_SetText(GetDlgItem(dialog, 1698), u"\u65E5\u672C");
              plat_SetText(GetDlgItem(dialog, 1700), u"");
              GetDlgItemTextW(dialog, 1698, text, 64);
              EXPECT_EQ(std::u16string(text), u"");
              // A comment that reaches 256 bytes takes the last edit back.
              plat_SetText(GetDlgItem(dialog, 1700), reinterpret_cast<const WCHAR*>(std::u16string(254, u'c').c_str()));
              // The caret goes to the end and the character is typed, not set, so that it is an
              // edit of its own. 254 single bytes and one double-byte character make 256, and
              // taking back that edit leaves the 254.
              SendDlgItemMessageW(dialog, 1700, EM_SETSEL, 254, 254);
              plat_Type(u"\u65E5");
              WCHAR long_[300] = {};
              GetDlgItemTextW(dialog, 1700, long_, 300);
              comment = long_;
              plat_Click(GetDlgItem(dialog, 1091));
            }),
            2);
  EXPECT_EQ(shown, std::u16string(31, u'a'));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(loaded(4712)), std::u16string::npos);
  EXPECT_EQ(comment, std::u16string(254, u'c'));
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
}

// ------------------------------------------------------------- close

TEST_F(FavouritesTest, AnAppliedSheetLeavesItsSettingsAsFavouriteTwo) {
  importPresets();
  const std::vector<std::string> before = sht_UserValues();
  // Not applied: nothing is stored, and the catalog goes.
  fav_SaveOnClose(&state_, set_.devmode, FALSE);
  EXPECT_EQ(ui_GetFavoriteCatalog(&state_), nullptr);
  EXPECT_EQ(sht_UserValues(), before);

  // Applied, with margins of its own: the devmode and the margins of the
  // papers whose margin is not the default.
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 387, 1));
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 330, 2));
  // The call above took the catalog, so the applied close gets a new one.
  ASSERT_TRUE(fav_CreateCatalog(&state_));
  fav_SaveOnClose(&state_, set_.devmode, TRUE);
  EXPECT_EQ(ui_GetFavoriteCatalog(&state_), nullptr);
  DriverDevmode* second = dm_AllocDevmode(DM_KIND_FULL);
  ASSERT_TRUE(usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, 2, second, nullptr, 0, nullptr, 0,
                               nullptr));
  // The values are compared as numbers through the type each setting reports. 387 and 330 were
  // changed above, so they show that the sheet's settings were stored and not those of the preset
  // that was favourite 2 before.
  for (DDMID id : {387, 330, 8, 7}) {
    WORD type = 0;
    DWORD size = 0;
    BYTE a[8] = {};
    BYTE b[8] = {};
    ASSERT_EQ(fmap_GetValue(id, second, set_.printerData, &type, &size, a), 0);
    ASSERT_EQ(fmap_GetValue(id, set_.devmode, set_.printerData, &type, &size, b), 0);
    EXPECT_EQ(val_GetInt(type, a), val_GetInt(type, b)) << id;
  }
  dm_FreeDevmode(second);
  HKEY key = nullptr;
  EXPECT_TRUE(usr_OpenFavoriteMarginKey(printer_, session_, 2, &key));
  if (key) RegCloseKey(key);
  // That the key can be opened doesn't prove that anything is in it, so the stored count is looked
  // for as well.
  bool counted = false;
  for (const std::string& line : sht_UserValues())
    counted = counted || line.find("UserSel02\\PaperMargin\\Num") != std::string::npos;
  EXPECT_TRUE(counted);

  // Without margins of its own, favourite 2's go.
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 387, 0));
  // This close runs without a catalog in the state and still has to store. With 387 back at 0 the
  // margins left by the previous save must be removed, or favourite 2 would keep margins its
  // settings no longer ask for.
  fav_SaveOnClose(&state_, set_.devmode, TRUE);
  for (const std::string& line : sht_UserValues()) EXPECT_EQ(line.find("UserSel02\\PaperMargin"), std::string::npos);
}

// ------------------------------------------------------ export and import

namespace {

// Stands in for the manage dialog's procedure and does one thing: it keeps the sheet in DWLP_USER.
// fav_ImportFile and the import callback are handed no sheet by the tests, just the window or a
// context made from it.
INT_PTR CALLBACK local_HoldSession(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    return TRUE;
  }
  return FALSE;
}

std::string local_FileText(const std::u16string& path) {
  HANDLE file = CreateFileW(reinterpret_cast<const WCHAR*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

// CREATE_ALWAYS drops the old content, so a shorter file leaves no tail of a longer one. The file
// is opened without sharing and must be closed before an import can read it.
[[maybe_unused]] void local_WriteFile(const std::u16string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(reinterpret_cast<const WCHAR*>(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
  CloseHandle(file);
}

std::string local_Narrow(const std::u16string& text) { return test_Utf8(text); }

}  // namespace

// Runs export and import without the manage dialog itself. A window is made from the save template
// and given the three controls those calls work with: name, comment and the list of favourites.
// Each test fills the controls by hand, as the real dialog would have them.
class FavouriteFileTest : public FavouritesTest {
 protected:
  void SetUp() override {
    FavouritesTest::SetUp();
    if (HasFatalFailure()) return;
    importPresets();
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(FAV_SAVE_TEMPLATE), nullptr,
                                 local_HoldSession, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(dialog_, nullptr);
    const struct {
      const char16_t* kind;
      LONG id;
    } controls[] = {{u"Edit", FAV_MANAGE_NAME}, {u"Edit", FAV_MANAGE_COMMENT}, {u"ListBox", FAV_MANAGE_LIST}};
    for (const auto& c : controls)
      ASSERT_NE(CreateWindowExW(0, reinterpret_cast<const WCHAR*>(c.kind), u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12,
                                dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr),
                nullptr);
    favourite_ = dm_AllocDevmode(DM_KIND_FULL);
    ASSERT_NE(favourite_, nullptr);
    path_ = u"c:\\favourites\\mine.ini";
    CreateDirectoryW(u"c:\\favourites", nullptr);
  }
  void TearDown() override {
    // The rows hold the only pointers to their entries, so they are freed while the list box still
    // exists. dialog_ may be null when SetUp stopped early.
    clearRows();
    if (dialog_) DestroyWindow(dialog_);
    dm_FreeDevmode(favourite_);
    FavouritesTest::TearDown();
  }

  // Favourite 1's settings in favourite_, for a favourite to be made of.
  // The manage dialog's import of the file at path, as its Import button
  // runs it: the number of favourites added.
  LONG importFile(const std::u16string& path) {
    ControlContext context{};
    ctx_Init(&context, dialog_, nullptr, 36, WM_COMMAND, UI_KIND_SUBDIALOG);
    return fav_ImportCallback(&context, reinterpret_cast<const WCHAR*>(path.c_str()), 0, 0);
  }
  void startFromFirst() {
    ASSERT_TRUE(usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, 1, favourite_, nullptr, 0,
                                 nullptr, 0, nullptr));
  }
  void setNumber(DDMID id, long value) { ASSERT_TRUE(test_SetTypedNumber(favourite_, set_.printerData, id, value)) << id; }
  void setText(DDMID id, const char16_t* text) {
    ASSERT_TRUE(test_SetTypedText(favourite_, set_.printerData, id, text)) << id;
  }
  // -99999 stands for a value that could not be read, so a failed read doesn't pass for a real 0.
  long numberIn(DriverDevmode* devmode, DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    if (fmap_GetValue(id, devmode, set_.printerData, &type, &size, holder) != 0) return -99999;
    return val_GetInt(type, holder);
  }
  std::u16string textIn(DriverDevmode* devmode, DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue holder{};
    if (fmap_GetValue(id, devmode, set_.printerData, &type, &size, &holder) != 0 || type != 6 || !holder.text)
      return u"<none>";
    return holder.text;
  }
  // Stores favourite_, where storeOwn stores the sheet's settings, so the changes to favourite_
  // have to be made before this call. The order list is left alone here too.
  void storeFavourite(int n, const char16_t* name, const char16_t* comment) {
    const DWORD flag = 1;
    ASSERT_TRUE(usr_SaveFavorite(printer_, session_, n, reinterpret_cast<const BYTE*>(favourite_),
                                 reinterpret_cast<const WCHAR*>(name), reinterpret_cast<const WCHAR*>(comment), &flag));
  }
  void loadFavourite(int n, DriverDevmode* into) {
    ASSERT_TRUE(usr_LoadFavorite(printer_, session_, set_.devmode, set_.printerData, n, into, nullptr, 0, nullptr, 0,
                                 nullptr));
  }
  // The manage dialog's rows for the favourites.
  void addRow(LONG n, const char16_t* name) {
    // Entry and comment are two blocks from GlobalAlloc, both zeroed, so the one-character comment
    // is an empty string. The row takes the entry as its item data and clearRows frees both
    // blocks. The list box has no sort style, so rows stay in the order added and an imported one
    // comes last.
    auto* entry = static_cast<FavoriteListEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteListEntry)));
    entry->comment = static_cast<WCHAR*>(GlobalAlloc(GPTR, sizeof(WCHAR)));
    lstrcpynW(entry->name, reinterpret_cast<const WCHAR*>(name), FAV_ENTRY_NAME_CHARS);
    entry->flag = 1;
    entry->number = n;
    HWND list = GetDlgItem(dialog_, FAV_MANAGE_LIST);
    LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry));
  }
  LRESULT rows() { return SendDlgItemMessageW(dialog_, FAV_MANAGE_LIST, LB_GETCOUNT, 0, 0); }
  const FavoriteListEntry* row(LRESULT i) {
    return reinterpret_cast<const FavoriteListEntry*>(SendDlgItemMessageW(dialog_, FAV_MANAGE_LIST, LB_GETITEMDATA, i, 0));
  }
  void clearRows() {
    if (!dialog_) return;
    for (LRESULT i = 0; i < rows(); ++i) {
      auto* entry = const_cast<FavoriteListEntry*>(row(i));
      // A row without data gives null and a failed query gives LB_ERR; neither may be freed. The
      // rows are removed after the loop, so a second call finds nothing left to free.
      if (!entry || reinterpret_cast<LRESULT>(entry) == LB_ERR) continue;
      GlobalFree(entry->comment);
      GlobalFree(entry);
    }
    SendDlgItemMessageW(dialog_, FAV_MANAGE_LIST, LB_RESETCONTENT, 0, 0);
  }
  // Call this before an export: the name and comment the tests expect in the file are the ones
  // shown in the dialog.
  void show(const char16_t* name, const char16_t* comment) {
    SetDlgItemTextW(dialog_, FAV_MANAGE_NAME, reinterpret_cast<const WCHAR*>(name));
    SetDlgItemTextW(dialog_, FAV_MANAGE_COMMENT, reinterpret_cast<const WCHAR*>(comment));
  }
  // Favourite 5, "Mine": a text, a number and own margins (A4) apart from
  // favourite 1.
  void makeMine(long orientation) {
    startFromFirst();
    setText(338, u"Report");
    // Takes whichever of 1 and 2 favourite 1 doesn't have, so setting 330 always counts as a
    // difference and appears in the export.
    setNumber(330, numberIn(favourite_, 330) == 1 ? 2 : 1);
    setNumber(387, 1);
    setNumber(7, orientation);
    // The binding position follows the orientation as the sheet sets it
    // (the left edge: 1 upright, 3 in landscape), so the import's checks
    // find nothing to correct.
    setNumber(267, orientation == 1 ? 1 : 3);
    storeFavourite(5, u"Mine", u"first\r\nsecond");
    const MarginRect margin{10, 20, 30, 40};  // top, bottom, right, left
    // The margin belongs to paper 9 in this one orientation, and the count of 1 has to be stored
    // with it. In the file it becomes 9=L40,R30,T10,B20, which names the sides in another order
    // than the struct.
    ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, 5, 9, &margin, static_cast<int>(orientation)));
    ASSERT_TRUE(usr_SetFavoriteMarginCount(printer_, session_, 5, 1));
  }
  // Builds the expected head of a file from the settings, the session and the user's language, so
  // the tests don't depend on one driver version or locale. It ends before the name line.
  std::string header(DriverDevmode* devmode) {
    std::string text = "[Header]\r\nModel Name=" + local_Narrow(textIn(devmode, 259)) + "\r\n";
    text += "DRVVersion=" + std::to_string(numberIn(devmode, 258)) + "\r\n";
    text += "DDMVersion=" + std::to_string(numberIn(devmode, 257)) + "\r\n";
    text += "DDDVersion=" + std::to_string(session_->main.packedVersion) + "\r\n";
    text += "FavoriteFileVersion=100\r\nLang=" + std::to_string(GetUserDefaultLangID()) + "\r\n";
    return text;
  }

  HWND dialog_ = nullptr;
  DriverDevmode* favourite_ = nullptr;
  std::u16string path_;
};

TEST_F(FavouriteFileTest, AnExportHoldsTheHeaderTheCommentTheDifferencesAndTheMargins) {
  DriverDevmode* first = dm_AllocDevmode(DM_KIND_FULL);
  loadFavourite(1, first);
  DriverDevmode* mine = dm_AllocDevmode(DM_KIND_FULL);
  for (long orientation : {1L, 2L}) {
    SCOPED_TRACE(orientation);
    makeMine(orientation);
    show(u"Mine", u"first\r\nsecond");
    ASSERT_TRUE(fav_ExportFile(dialog_, session_, 5, reinterpret_cast<const WCHAR*>(path_.c_str())));
    loadFavourite(5, mine);
    // The settings by their groups: the binding position 267 when the
    // orientation moved it, 330, 338, 387, then the orientation 7 when
    // favourite 1 has the other.
    EXPECT_EQ(numberIn(mine, 267), orientation == 1 ? 1 : 3);
    const std::string binding = numberIn(first, 267) != numberIn(mine, 267)
                                    ? "[267]\r\nData=" + std::to_string(numberIn(mine, 267)) + "\r\n"
                                    : "";
    // Size counts characters with the line breaks and the closing zero: "first", a break and
    // "second" are 5 + 2 + 6 + 1 = 14, and "Report" is 6 + 1 = 7. Num is the number of String
    // lines. The empty comment further down still has Size=1 and one line.
    std::string expected = header(mine) + "Sel Name=Mine\r\n" +
                           "[Sel Comment]\r\nSize=14\r\nString1=first\r\nString2=second\r\nNum=2\r\n" + binding +
                           "[330]\r\nData=" + std::to_string(numberIn(mine, 330)) + "\r\n" +
                           "[338]\r\nSize=7\r\nString1=Report\r\nNum=1\r\n" + "[387]\r\nData=1\r\n";
    if (numberIn(first, 7) != orientation) expected += "[7]\r\nData=" + std::to_string(orientation) + "\r\n";
    expected += "[Paper Margin]\r\n9=L40,R30,T10,B20\r\n";
    EXPECT_EQ(local_FileText(path_), expected);
  }
  dm_FreeDevmode(mine);

  // Favourite 1 differs in nothing.
  show(u"Standard", u"");
  ASSERT_TRUE(fav_ExportFile(dialog_, session_, 1, reinterpret_cast<const WCHAR*>(path_.c_str())));
  EXPECT_EQ(local_FileText(path_),
            header(first) + "Sel Name=Standard\r\n[Sel Comment]\r\nSize=1\r\nString1=\r\nNum=1\r\n");
  dm_FreeDevmode(first);
}

// The host's limit on the size of a file this process writes, for as long
// as it lives: a write past it fails part-way, as on a full disk.
struct LocalFileSizeLimit {
  rlimit before{};
  void (*handler)(int) = SIG_DFL;
  bool set = false;
  explicit LocalFileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &before) != 0) return;
    // By default the signal for passing the limit ends the process. Ignored, it lets the write
    // fail with an error, which is the case the test needs.
    handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    // Lowering the soft limit alone keeps the hard one, so the destructor can raise it again
    // without special rights.
    limit.rlim_cur = bytes;
    set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~LocalFileSizeLimit() {
    // The limit is lifted before the signal gets its old handler back, so no write can meet the
    // low limit with the default action in force.
    if (set) setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);
  }
};

TEST_F(FavouriteFileTest, AnExportThatCannotWriteItsFileLeavesNoPartOfIt) {
  makeMine(1);
  show(u"Mine", u"first\r\nsecond");
  const WCHAR* path = reinterpret_cast<const WCHAR*>(path_.c_str());
  ASSERT_TRUE(fav_ExportFile(dialog_, session_, 5, path));
  // The complete file serves twice: its length gives the sizes at which a write is made to fail,
  // and its text is what the last export has to equal.
  const std::string whole = local_FileText(path_);
  ASSERT_NE(whole.find("[Paper Margin]"), std::string::npos);
  ASSERT_TRUE(DeleteFileW(path));

  // What stands at the path and may not be written over stays as it was.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> check;
  };
  const std::string locked = "[Header]\r\nModel Name=Kept\r\n";
  const Case cases[] = {
      {"a folder of that name", [&] { ASSERT_TRUE(CreateDirectoryW(path, nullptr)); },
       [&] {
         EXPECT_TRUE(ui_IsDirectory(path));
         // Each check also removes what its make step put at the path, so the next case finds the
         // path free. The read-only mark has to come off first, since DeleteFileW refuses such a
         // file.
         EXPECT_TRUE(RemoveDirectoryW(path));
       }},
      {"a read-only file",
       [&] {
         local_WriteFile(path_, locked);
         ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
       },
       [&] {
         EXPECT_EQ(local_FileText(path_), locked);
         EXPECT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL));
         EXPECT_TRUE(DeleteFileW(path));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_FALSE(fav_ExportFile(dialog_, session_, 5, path));
    c.check();
  }

  // A folder that is not there: no file, and none made.
  const WCHAR* nowhere = u"c:\\favourites\\missing\\mine.ini";
  EXPECT_FALSE(fav_ExportFile(dialog_, session_, 5, nowhere));
  EXPECT_EQ(GetFileAttributesW(u"c:\\favourites\\missing"), INVALID_FILE_ATTRIBUTES);

  // A write that fails part-way (the disk full within the header, or in
  // the last margin line) takes the part away; with room the same export
  // is whole.
  const size_t rooms[] = {header(set_.devmode).size(), whole.size() - 5};
  ASSERT_LT(rooms[0], whole.size());
  for (size_t room : rooms) {
    SCOPED_TRACE(room);
    {
      LocalFileSizeLimit limit(room);
      ASSERT_TRUE(limit.set);
      EXPECT_FALSE(fav_ExportFile(dialog_, session_, 5, path));
    }
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
  }
  {
    // A limit equal to the file's length must be enough, which also shows that the failures above
    // came from the room and not from the settings or the path.
    LocalFileSizeLimit limit(whole.size());
    ASSERT_TRUE(limit.set);
    EXPECT_TRUE(fav_ExportFile(dialog_, session_, 5, path));
  }
  EXPECT_EQ(local_FileText(path_), whole);
}

TEST_F(FavouriteFileTest, PathsAndSecretsNeverLeaveAndAreNeverTaken) {
  startFromFirst();
  // 374, 375, 1832, 1833 name files; 436 and 1858 are codes.
  const DDMID carriedNot[] = {374, 375, 1832, 1833, 436, 1858};
  for (DDMID id : carriedNot) setText(id, u"c:\\x");
  setText(338, u"Kept");
  storeFavourite(6, u"Paths", u"");
  show(u"Paths", u"");
  ASSERT_TRUE(fav_ExportFile(dialog_, session_, 6, reinterpret_cast<const WCHAR*>(path_.c_str())));
  const std::string file = local_FileText(path_);
  // Looking for the text c:\x as well finds a value that was written under some other section.
  // Section [338] must be there, so a file that is simply empty doesn't pass.
  for (const char* section : {"[374]", "[375]", "[289]", "[290]", "[436]", "[552]", "c:\\x"})
    EXPECT_EQ(file.find(section), std::string::npos) << section;
  EXPECT_NE(file.find("[338]"), std::string::npos);

  // The same sections in a file are skipped, as are a font (357) and all
  // after the margins; the rest is applied.
  std::string crafted = file;
  for (const char* section : {"[374]", "[375]", "[289]", "[290]", "[436]", "[552]"})
    crafted += std::string(section) + "\r\nSize=5\r\nString1=c:\\y\r\nNum=1\r\n";
  // The last [330] is well formed and has the value 9, so if it is not taken, its place after the
  // margins is the reason. Favourite 6 itself has favourite 1's value there.
  crafted += "[357]\r\nData=5\r\n[Paper Margin]\r\n[330]\r\nData=9\r\n";
  local_WriteFile(path_, crafted);
  addRow(1, u"Standard");
  addRow(2, u"Eco");
  addRow(6, u"Paths");
  DriverDevmode* imported = dm_AllocDevmode(DM_KIND_FULL);
  WCHAR name[FAV_NAME_CHARS] = {};
  WCHAR comment[FAV_COMMENT_CHARS] = {};
  LONG n = 0;
  ASSERT_TRUE(fav_ImportFile(dialog_, reinterpret_cast<const WCHAR*>(path_.c_str()), imported, name, comment, &n));
  // The rows hold 1, 2 and 6, so the import picks 3. It goes by the numbers in the list and not by
  // how many there are.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::u16string(name), u"Paths");
  DriverDevmode* first = dm_AllocDevmode(DM_KIND_FULL);
  loadFavourite(1, first);
  EXPECT_EQ(textIn(imported, 338), u"Kept");
  // An import starts from favourite 1, so settings it skips keep that favourite's values: neither
  // c:\x from the exported favourite nor c:\y from the file may show up.
  for (DDMID id : carriedNot) EXPECT_EQ(textIn(imported, id), textIn(first, id)) << id;
  EXPECT_EQ(numberIn(imported, 330), numberIn(first, 330));
  dm_FreeDevmode(first);
  dm_FreeDevmode(imported);
}

TEST_F(FavouriteFileTest, AnExportedFavouriteComesBackEqualInPortraitAndLandscape) {
  DriverDevmode* mine = dm_AllocDevmode(DM_KIND_FULL);
  DriverDevmode* back = dm_AllocDevmode(DM_KIND_FULL);
  for (long orientation : {1L, 2L}) {
    SCOPED_TRACE(orientation);
    clearRows();
    makeMine(orientation);
    show(u"Mine", u"first\r\nsecond");
    ASSERT_TRUE(fav_ExportFile(dialog_, session_, 5, reinterpret_cast<const WCHAR*>(path_.c_str())));
    addRow(1, u"Standard");
    addRow(2, u"Eco");
    addRow(5, u"Mine");
    plat_ScriptBegin();
    // The corrected settings, should the checks change any, are taken.
    const LONG added = importFile(path_);
    plat_ScriptEnd();
    ASSERT_EQ(added, 1);
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(std::u16string(row(3)->name), u"Mine");
    EXPECT_EQ(std::u16string(row(3)->comment), u"first\r\nsecond");
    // The rows have 1, 2 and 5, so the imported favourite becomes 3 although it carries the name
    // of 5; 5 stays as it was and is used for the comparison below.
    EXPECT_EQ(row(3)->number, 3);
    EXPECT_EQ(row(3)->flag, 1);
    loadFavourite(5, mine);
    loadFavourite(3, back);
    for (DDMID id : {330, 338, 387, 7}) EXPECT_EQ(numberIn(back, id) , numberIn(mine, id)) << id;
    EXPECT_EQ(textIn(back, 338), u"Report");
    EXPECT_EQ(storedName(3), u"Mine");
    HKEY key = nullptr;
    ASSERT_TRUE(usr_OpenFavoriteMarginKey(printer_, session_, 3, &key));
    MarginRect margin{};
    EXPECT_TRUE(usr_QueryMarginValue(key, u"9", static_cast<int>(orientation), &margin));
    RegCloseKey(key);
    // m1 to m4 are top, bottom, right and left. Four different values make sure that a mix-up
    // between the file's L, R, T, B order and the struct's would be seen.
    EXPECT_EQ(margin.m1, 10);
    EXPECT_EQ(margin.m2, 20);
    EXPECT_EQ(margin.m3, 30);
    EXPECT_EQ(margin.m4, 40);
    EXPECT_EQ(usr_GetFavoriteMarginCount(printer_, session_, 3), 1u);
    // What the manage dialog's Cancel does with it.
    EXPECT_TRUE(usr_DeleteFavorite(printer_, session_, 3));
    EXPECT_FALSE(usr_FavoriteStored(printer_, session_, 3));
    // An import is noted in the catalog until the dialog closes. Clearing the note and deleting
    // favourite 3 gives the second orientation the same start, with 3 free again.
    catalog_->importedCount = 0;
  }
  dm_FreeDevmode(back);
  dm_FreeDevmode(mine);
}

TEST_F(FavouriteFileTest, AFileWithoutAnOrientationTakesFavouriteOnesAndARefusalStoresNothing) {
  // Favourite 1 (the first preset) with orientation -2, which no margin
  // conversion knows: margins in a file without its own orientation cannot
  // be taken, and the import is refused.
  loadFavourite(1, favourite_);
  setNumber(7, -2);
  const DWORD preset = 0;
  ASSERT_TRUE(usr_SaveFavorite(printer_, session_, 1, reinterpret_cast<const BYTE*>(favourite_), u"Standard", u"",
                               &preset));
  // The settings are read back to make sure that the store really kept -2; were it corrected on
  // the way, the rest would test nothing.
  loadFavourite(1, favourite_);
  ASSERT_EQ(numberIn(favourite_, 7), -2);
  makeMine(1);
  show(u"Mine", u"first");
  ASSERT_TRUE(fav_ExportFile(dialog_, session_, 5, reinterpret_cast<const WCHAR*>(path_.c_str())));
  std::string file = local_FileText(path_);
  // The file has this section because favourite 5 has orientation 1 and favourite 1 has -2. Once
  // it is cut out, the import falls back on -2 and the margin line can't be converted.
  const size_t orientation = file.find("[7]\r\nData=1\r\n");
  ASSERT_NE(orientation, std::string::npos);
  file.erase(orientation, std::strlen("[7]\r\nData=1\r\n"));
  ASSERT_NE(file.find("[Paper Margin]"), std::string::npos);
  local_WriteFile(path_, file);
  addRow(1, u"Standard");
  addRow(2, u"Eco");
  addRow(5, u"Mine");
  const std::vector<std::string> before = sht_UserValues();
  plat_ModalClear();
  plat_ScriptBegin();
  answer(PLAT_MODAL_MESSAGEBOX, IDOK);
  EXPECT_EQ(importFile(path_), 0);
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  EXPECT_EQ(rows(), 3);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(path_), std::u16string::npos) << test_Ascii(boxes()[0]);
  // The refusal comes at the margins, when the other settings have already been read, so the whole
  // store is compared to show that none of them stayed behind.
  EXPECT_EQ(sht_UserValues(), before);
  EXPECT_FALSE(usr_FavoriteStored(printer_, session_, 3));
}

TEST_F(FavouriteFileTest, MalformedFilesGiveTheirMessageAndNoRow) {
  makeMine(1);
  show(u"Mine", u"first");
  ASSERT_TRUE(fav_ExportFile(dialog_, session_, 5, reinterpret_cast<const WCHAR*>(path_.c_str())));
  const std::string good = local_FileText(path_);
  // Changes the first place where the text is found, so each case spoils one thing in a file that
  // is otherwise good. A text that is not there fails the check, since the unchanged file would be
  // imported without complaint.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  std::string manySections = good.substr(0, good.find("[Paper Margin]"));
  // Adds sections 10000 to 10299 and leaves out the margins, so the list of section names is far
  // longer than in a real export.
  for (int i = 0; i < 300; ++i) manySections += "[" + std::to_string(10000 + i) + "]\r\nData=1\r\n";
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"another model", replaced("Model Name=Orim", "Model Name=Other")},
      {"no driver version", replaced("DRVVersion=", "DRVVersionX=")},
      {"a driver version past a word", replaced("DRVVersion=", "DRVVersion=99999")},
      {"no name", replaced("Sel Name=Mine", "Name=Mine")},
      {"no comment", replaced("[Sel Comment]", "[Other Comment]")},
      {"an unknown setting", replaced("[330]", "[64999]")},
      {"a setting id that is no number", replaced("[330]", "[33x]")},
      {"a number past its setting", replaced("[387]\r\nData=1", "[387]\r\nData=70000")},
      {"a number that is no number", replaced("[387]\r\nData=1", "[387]\r\nData=one")},
      {"a text past its setting", replaced("String1=Report", "String1=" + std::string(250, 'x'))},
      {"a huge size", replaced("Size=7", "Size=99999999")},
      {"a huge line count", replaced("String1=Report\r\nNum=1", "String1=Report\r\nNum=2000000000")},
      {"a margin without its bottom", replaced("9=L40,R30,T10,B20", "9=L40,R30,T10")},
      {"a margin that is no number", replaced("9=L40,R30,T10,B20", "9=L40,R3x,T10,B20")},
      {"a paper that is no number", replaced("9=L40,R30,T10,B20", "A4=L40,R30,T10,B20")},
      {"a cut section list", manySections},
  };
  // Added once for all cases: a refused import leaves the rows alone, so three are expected every
  // time.
  addRow(1, u"Standard");
  addRow(2, u"Eco");
  addRow(5, u"Mine");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    local_WriteFile(path_, c.file);
    plat_ModalClear();
    plat_ScriptBegin();
    answer(PLAT_MODAL_MESSAGEBOX, IDOK);
    EXPECT_EQ(importFile(path_), 0);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    EXPECT_EQ(rows(), 3);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(path_), std::u16string::npos) << test_Ascii(boxes()[0]);
  }
  // A long path is shown whole.
  const std::u16string longPath = u"c:\\favourites\\" + std::u16string(220, u'n') + u".ini";
  plat_ModalClear();
  plat_ScriptBegin();
  answer(PLAT_MODAL_MESSAGEBOX, IDOK);
  EXPECT_EQ(importFile(longPath), 0);
  plat_ScriptEnd();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(longPath), std::u16string::npos);
}

TEST(FavouriteFileParts, MarginPartsAndNumbers) {
  const struct {
    const char16_t* text;
    char16_t letter;
    BOOL ok;
    // A part is found by its letter wherever it stands, and a minus sign is accepted. A missing
    // letter, no digits, a letter after the digits and a number beyond a LONG (99999999999 against
    // 2147483647) are refused.
    LONG value;
  } cases[] = {{u"L40,R30,T10,B20", u'L', TRUE, 40}, {u"L40,R30,T10,B20", u'B', TRUE, 20},
               {u"L-5,R30", u'L', TRUE, -5},         {u"L40,R30", u'T', FALSE, 0},
               {u"L,R30", u'L', FALSE, 0},           {u"L4x,R30", u'L', FALSE, 0},
               {u"L99999999999,R1", u'L', FALSE, 0}};
  for (const auto& c : cases) {
    LONG value = 0;
    EXPECT_EQ(fav_ParseMarginPart(reinterpret_cast<const WCHAR*>(c.text), c.letter, &value), c.ok)
        << test_Ascii(c.text);
    // After a refusal the value is not looked at, so callers may not rely on what it holds then.
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(FavouriteFileTest, CheckMessagesOfAnImportAskWhetherToKeepTheCorrection) {
  makeMine(1);
  show(u"Mine", u"first");
  ASSERT_TRUE(fav_ExportFile(dialog_, session_, 5, reinterpret_cast<const WCHAR*>(path_.c_str())));
  // A secure job without its user text: the checks make it a normal job.
  std::string file = local_FileText(path_);
  // The section has to go before the margins, because an import ignores whatever follows them.
  file.insert(file.find("[Paper Margin]"), "[334]\r\nData=1\r\n");
  local_WriteFile(path_, file);
  addRow(1, u"Standard");
  addRow(2, u"Eco");
  addRow(5, u"Mine");
  DriverDevmode* back = dm_AllocDevmode(DM_KIND_FULL);
  // Cancel comes first on purpose: it must leave nothing behind, so the same file can be imported
  // again with OK and again get number 3.
  for (INT_PTR choice : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(choice);
    plat_ModalClear();
    plat_ScriptBegin();
    answer(PLAT_MODAL_MESSAGEBOX, choice);
    const LONG added = importFile(path_);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(loaded(4714)), std::u16string::npos) << test_Ascii(boxes()[0]);
    EXPECT_NE(boxes()[0].find(u"Mine"), std::u16string::npos);
    if (choice == IDCANCEL) {
      // Refused: nothing of the file stays stored.
      EXPECT_EQ(added, 0);
      EXPECT_EQ(rows(), 3);
      EXPECT_FALSE(usr_FavoriteStored(printer_, session_, 3));
      EXPECT_EQ(catalog_->importedCount, 0);
    } else {
      loadFavourite(3, back);
      EXPECT_EQ(added, 1);
      EXPECT_EQ(rows(), 4);
      EXPECT_EQ(numberIn(back, 334), 0);
      // The accepted import is stored at once and its number noted in the catalog, which lets a
      // later Cancel of the manage dialog find it. What is stored is the corrected value, 0 for
      // setting 334, and not the 1 from the file.
      ASSERT_EQ(catalog_->importedCount, 1);
      EXPECT_EQ(catalog_->imported[0], 3);
    }
  }
  dm_FreeDevmode(back);
}
