// The favourites controls of the paper page. Until the favourites list
// works the list does nothing and the buttons only open their dialogs.
#include "page-entries.h"
#include "page-helpers.h"

// fav_FavoritesCombo: answers 0.
LONG fav_FavoritesCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  (void)context;
  (void)message;
  (void)wParam;
  (void)lParam;
  (void)record;
  (void)extra;
  return 0;
}

// fav_SaveFavoriteButton: the push-button default.
LONG fav_SaveFavoriteButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra) {
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// fav_ManageFavoritesButton: the push-button default.
LONG fav_ManageFavoritesButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRecord* record, const void* extra) {
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}
