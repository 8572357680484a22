// The favourites of one open sheet: the catalog that lives with the sheet's
// state, and what the sheet leaves behind of them when it closes.
#pragma once

#include "sheet.h"

constexpr int FAV_NAME_CHARS = 33;
constexpr int FAV_COMMENT_CHARS = 257;

struct FavoriteCatalog {
  DriverDevmode* workDevmode;  // only while the manage dialog runs
  KeyedList* entries;          // FavoriteEntry, in the order of the user's index
  WCHAR name[FAV_NAME_CHARS];
  WCHAR comment[FAV_COMMENT_CHARS];
  LONG firstShown;
  LONG modified;
  HWND comboTooltip;
  LONG presetCount;
  LONG maximum;
  LONG ignoreNextSelection;
  LONG cancelled;
  LONG dropped;
};

// fav_CreateCatalog: an empty catalog attached to the state. Returns 1, or
// 0 without a state or memory.
BOOL fav_CreateCatalog(UiState* state);
// fav_FreeCatalog: frees the state's catalog (nothing for none) and
// detaches it.
void fav_FreeCatalog(UiState* state);
// fav_SaveOnClose: what the closing sheet keeps of its settings (devmode,
// save: the sheet's settings were applied), then the catalog is freed.
// Returns 1.
BOOL fav_SaveOnClose(UiState* state, DriverDevmode* devmode, BOOL save);
