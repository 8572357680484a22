// The favourites catalog of a sheet. The catalog starts empty; the paper
// page fills it when it shows the list.
#include "fav.h"

BOOL fav_CreateCatalog(UiState* state) {
  if (!state) return FALSE;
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
  lst_Destroy(&catalog->entries);
  GlobalFree(catalog);
  ui_SetFavoriteCatalog(state, nullptr);
}

BOOL fav_SaveOnClose(UiState* state, [[maybe_unused]] DriverDevmode* devmode, [[maybe_unused]] BOOL save) {
  fav_FreeCatalog(state);
  return TRUE;
}
