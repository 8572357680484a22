// The favourites controls of the paper page. Until the favourites list
// works the list does nothing and the buttons only open their dialogs.
#include "page-entries.h"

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

namespace {

LONG local_Default(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  ControlHandler next = ctx_GetNextHandler(context);
  return next ? next(context, message, wParam, lParam, record, extra) : 0;
}

}  // namespace

// fav_SaveFavoriteButton: the push-button default.
LONG fav_SaveFavoriteButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra) {
  return local_Default(context, message, wParam, lParam, record, extra);
}

// fav_ManageFavoritesButton: the push-button default.
LONG fav_ManageFavoritesButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRecord* record, const void* extra) {
  return local_Default(context, message, wParam, lParam, record, extra);
}
