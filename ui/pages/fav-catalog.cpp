// The favourites catalog of a sheet. The catalog starts empty; the paper
// page fills it when it shows the list.
#include "chk.h"
#include "common/merge.h"
#include "common/usr.h"
#include "fav.h"

namespace {

constexpr int kLastUsed = 2;

// A null text gives an allocated empty string, so a null result means only that memory ran out,
// and fav_CreateEntry can test it that way. GPTR clears the block, which supplies the NUL when
// nothing is copied.
WCHAR* local_CopyText(const WCHAR* text) {
  const int chars = text ? lstrlenW(text) : 0;
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
  if (copy && chars) lstrcpynW(copy, text, chars + 1);
  return copy;
}

}  // namespace

// The entry owns its copy of the comment, while the name sits in a fixed array and is cut to
// FAV_ENTRY_NAME_CHARS - 1 characters. Release it with fav_FreeEntry, which frees both blocks.
FavoriteEntry* fav_CreateEntry(const WCHAR* name, const WCHAR* comment, LONG flag, LONG number) {
  auto* entry = static_cast<FavoriteEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteEntry)));
  if (!entry) return nullptr;
  entry->comment = local_CopyText(comment);
  if (!entry->comment) {
    GlobalFree(entry);
    return nullptr;
  }
  if (name) lstrcpynW(entry->name, name, FAV_ENTRY_NAME_CHARS);
  entry->flag = flag;
  entry->number = number;
  return entry;
}

void fav_FreeEntry(FavoriteEntry* entry) {
  if (!entry) return;
  if (entry->comment) GlobalFree(entry->comment);
  GlobalFree(entry);
}

BOOL fav_CreateCatalog(UiState* state) {
  if (!state) return FALSE;
  // The old catalog goes before its pointer is replaced, so a failed allocation below leaves the
  // state without a catalog.
  fav_FreeCatalog(state);
  auto* catalog = static_cast<FavoriteCatalog*>(GlobalAlloc(GPTR, sizeof(FavoriteCatalog)));
  if (!catalog) return FALSE;
  catalog->entries = lst_Create();
  if (!catalog->entries) {
    GlobalFree(catalog);
    return FALSE;
  }
  return ui_SetFavoriteCatalog(state, catalog);
}

void fav_FreeCatalog(UiState* state) {
  FavoriteCatalog* catalog = ui_GetFavoriteCatalog(state);
  if (!catalog) return;
  KeyedListNode* cursor = nullptr;
  // The cursor ends the walk, not the data: a node with null data does not cut it short, and
  // fav_FreeEntry accepts null.
  for (void* data = lst_First(catalog->entries, &cursor); cursor; data = lst_Next(cursor, &cursor))
    fav_FreeEntry(static_cast<FavoriteEntry*>(data));
  lst_Destroy(&catalog->entries);
  GlobalFree(catalog);
  ui_SetFavoriteCatalog(state, nullptr);
}

// The settings of an applied sheet become favourite 2, the last used.
BOOL fav_SaveOnClose(UiState* state, DriverDevmode* devmode, BOOL save) {
  LONG ownMargins = 0;
  LONG perUser = 0;
  LONG orientation = 0;
  if (save && state && devmode && state->session && dm_GetNumber(FAV_OWN_MARGINS_ID, devmode, nullptr, &ownMargins) &&
      dm_GetNumber(FAV_PER_USER_ID, devmode, nullptr, &perUser) &&
      dm_GetNumber(FAV_ORIENTATION_ID, devmode, nullptr, &orientation)) {
    ConstraintContext settings{state->session, devmode, nullptr};
    // The check runs before the save, so the stored bytes are the devmode as the check leaves it.
    chk_CheckPaperSize(state->printer, &settings);
    if (usr_SaveFavorite(state->printer, state->session, kLastUsed, reinterpret_cast<const BYTE*>(devmode), nullptr,
                         nullptr, nullptr)) {
      // Without own margins, those still stored under the number from an earlier save are deleted.
      // Only the low byte of perUser counts: 0x0100 reads as false.
      if (ownMargins == 1)
        usr_SaveFavoriteMargins(state->printer, state->session, state->driverString30, kLastUsed,
                                (perUser & 0xFF) != 0);
      else
        usr_DeleteFavoriteMargins(state->printer, state->session, kLastUsed);
    }
  }
  fav_FreeCatalog(state);
  return TRUE;
}
