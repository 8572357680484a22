// The picture cache of a sheet: one memory device context with its bitmap
// per picture control, found by the control's dialog id.
#include "sheet.h"

namespace {

void local_DeleteObjects(PictureNode* node) {
  if (node->dc) DeleteDC(static_cast<HDC>(node->dc));
  if (node->bitmap) DeleteObject(node->bitmap);
}

}  // namespace

// pv_FindCachedPicture: the node of a picture window (its dialog id) in the
// UiState of its parent page; null when none.
PictureNode* pv_FindCachedPicture(HWND picture) {
  if (!picture) return nullptr;
  UiState* state = ui_GetUiState(GetParent(picture));
  LONG id = GetDlgCtrlID(picture);
  if (!state || id == 0) return nullptr;
  for (PictureNode* node = state->pictures; node; node = node->next) {
    if (node->controlId == id) return node;
  }
  return nullptr;
}

// pv_AddCachedPicture: appends a node that owns dc and bitmap. Returns 1; 0
// when the window has no parent page, no dialog id, or without memory.
BOOL pv_AddCachedPicture(HWND picture, HDC dc, HBITMAP bitmap, LONG value1, LONG value2) {
  if (!picture) return FALSE;
  UiState* state = ui_GetUiState(GetParent(picture));
  LONG id = GetDlgCtrlID(picture);
  if (!state || id == 0) return FALSE;
  auto* node = static_cast<PictureNode*>(GlobalAlloc(GPTR, sizeof(PictureNode)));
  if (!node) return FALSE;
  *node = {id, dc, bitmap, value1, value2, nullptr};
  PictureNode** tail = &state->pictures;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return TRUE;
}

// pv_RemoveCachedBitmap: unlinks the node of the control id and deletes its
// device context and bitmap. Returns 1 when one was removed.
BOOL pv_RemoveCachedBitmap(UiState* state, LONG controlId) {
  if (!state) return FALSE;
  for (PictureNode** link = &state->pictures; *link; link = &(*link)->next) {
    PictureNode* node = *link;
    if (node->controlId != controlId) continue;
    *link = node->next;
    local_DeleteObjects(node);
    GlobalFree(node);
    return TRUE;
  }
  return FALSE;
}

// pv_FreeBackgroundCache: frees the chain from first, deleting every node's
// device context and bitmap. Returns 1.
BOOL pv_FreeBackgroundCache(PictureNode* first) {
  while (first) {
    PictureNode* next = first->next;
    local_DeleteObjects(first);
    GlobalFree(first);
    first = next;
  }
  return TRUE;
}
