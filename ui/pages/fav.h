// The favourites of one open sheet: the catalog that lives with the sheet's
// state, and what the sheet leaves behind of them when it closes.
#pragma once

#include "sheet.h"

constexpr int FAV_NAME_CHARS = 33;
constexpr int FAV_COMMENT_CHARS = 257;
constexpr int FAV_ENTRY_NAME_CHARS = 36;
// Favourites beyond the presets a user may keep.
constexpr LONG FAV_OWN_EXTRA = 23;

// One favourite of the catalog; its data in the catalog's list.
struct FavoriteEntry {
  WCHAR name[FAV_ENTRY_NAME_CHARS];
  WCHAR* comment;  // GlobalAlloc copy
  LONG flag;       // 0 for a favourite made from a preset
  LONG number;     // n of the favourite's registry key
};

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
// fav_CreateEntry: a new entry with copies of name (cut to 35 characters)
// and comment (null: empty). Null without memory. fav_FreeEntry frees it
// with its comment (nothing for null).
FavoriteEntry* fav_CreateEntry(const WCHAR* name, const WCHAR* comment, LONG flag, LONG number);
void fav_FreeEntry(FavoriteEntry* entry);
// fav_FreeCatalog: frees every entry with its comment, the list and
// the state's catalog (nothing for none), and detaches it.
void fav_FreeCatalog(UiState* state);
// fav_SaveOnClose: what the closing sheet keeps of its settings (devmode,
// save: the sheet's settings were applied), then the catalog is freed.
// Returns 1.
BOOL fav_SaveOnClose(UiState* state, DriverDevmode* devmode, BOOL save);
