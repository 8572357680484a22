// The favourites of a sheet: the catalog's records, the save dialog, the
// save at close, and the export file with its import.
#include <cstring>
#include <string>
#include <vector>

#include "fav.h"
#include "sheet-fixture.h"

namespace {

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
