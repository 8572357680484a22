// The picture controls: the table of rules by control id, the handler that
// installs the replacement window procedure and refreshes the pictures, and
// the procedure that paints them and captures the page background.
#include "common/devmode.h"
#include "pv-pictures.h"
#include "pvc-previews.h"
#include "ui-utils.h"

namespace {

// Any background value other than 0 and the pattern paints the button face.
constexpr COLORREF kFace = 0xFFFFFFFF;

// pv_FindPictureRule takes the first row with the id, so each id needs a single row. A row without
// a builder is never painted by pv_PaintPicture. Where a background of 0 is painted, the cached
// capture is copied, and the button face stands in when there is none.
constexpr PictureRule kRules[] = {
    {PV_CONTROL_PICTURE_1, pv_BuildControlPicture, 1, 1, 0, 0, 1},
    {PV_CONTROL_PICTURE_2, pv_BuildControlPicture, 1, 1, 0, 0, 1},
    {PV_CONTROL_PICTURE_3, pv_BuildControlPicture, 1, 1, 0, 0, 1},
    {PV_LAYOUT_MAIN, pvl_BuildPagePreview, 1, 1, PV_PATTERN_BACKGROUND, 1, 0},
    {PV_LAYOUT_2, pvl_BuildPagePreview, 1, 1, PV_PATTERN_BACKGROUND, 1, 0},
    {PV_LAYOUT_3, pvl_BuildPagePreview, 1, 1, PV_PATTERN_BACKGROUND, 1, 0},
    {PV_LAYOUT_4, pvl_BuildPagePreview, 1, 1, PV_PATTERN_BACKGROUND, 1, 0},
    {PV_LAYOUT_5, pvl_BuildPagePreview, 1, 1, PV_PATTERN_BACKGROUND, 1, 0},
    {PV_MODEL_DOCUMENT, pv_BuildModelPicture, 1, 1, 0, 1, 1},
    {PV_MODEL_OPTIONS, pv_BuildModelPicture, 1, 1, 0, 1, 1},
    {PV_BASE_PICTURE, pv_BuildBasePicture, 1, 1, kFace, 0, 0},
    {PV_COLOUR_ADJUST, pvc_BuildColourAdjust, 0, 0, 0, 1, 0},
    {PV_COLOUR_MODE, pvc_BuildColourMode, 0, 0, 0, 1, 0},
    {PV_FINISHING, pvc_BuildFinishing, 1, 1, PV_PATTERN_BACKGROUND, 1, 0},
    {PV_STATE_ICON_1, nullptr, 0, 0, 0, 1, 0},
    {PV_STATE_ICON_2, nullptr, 0, 0, 0, 1, 0},
    {PV_STATE_ICON_3, nullptr, 0, 0, 0, 1, 0},
    {PV_STATE_ICON_4, nullptr, 0, 0, 0, 1, 0},
    {PV_BLANK, nullptr, 0, 0, 0, 1, 0},
};

bool local_IsStateIcon(LONG id) {
  return id == PV_STATE_ICON_1 || id == PV_STATE_ICON_2 || id == PV_STATE_ICON_3 || id == PV_STATE_ICON_4;
}

bool local_IsModel(LONG id) { return id == PV_MODEL_DOCUMENT || id == PV_MODEL_OPTIONS; }

// Null without a page state; pv_PictureWndProc tests the state first, so its calls get past that
// case.
WNDPROC local_SavedProc(HWND page) {
  UiState* state = ui_GetUiState(page);
  return state ? reinterpret_cast<WNDPROC>(state->savedPictureProc) : nullptr;
}

// The replacement procedure takes a control for the first time.
void local_Install(HWND page, LONG id) {
  HWND control = GetDlgItem(page, id);
  UiState* state = ui_GetUiState(page);
  if (!control || !state) return;
  auto own = reinterpret_cast<LONG_PTR>(pv_PictureWndProc);
  // A second installation must stop here: the procedure read back would be pv_PictureWndProc
  // itself, and saving it would make every forwarded message call itself again.
  if (GetWindowLongPtrW(control, GWLP_WNDPROC) == own) return;
  LONG_PTR before = SetWindowLongPtrW(control, GWLP_WNDPROC, own);
  // One slot serves all picture controls sharing this state, and the first one fills it. They must
  // therefore have had the same window procedure before.
  if (!state->savedPictureProc) state->savedPictureProc = reinterpret_cast<void*>(before);
  state->pictureProc = reinterpret_cast<void*>(own);
}

LONG local_Notify(HWND page, LONG id, UINT code) {
  switch (code) {
    case PSN_SETACTIVE:
      if (id == PV_COLOUR_ADJUST) pvc_LoadColourCache(page);
      if (local_IsStateIcon(id)) pv_SetStateIcon(page, id);
      if (id == PV_LAYOUT_MAIN) pv_InvalidatePicture(page, id);
      if (local_IsModel(id)) {
        // value1 has to be set before the call below, which tests it to choose between a plain
        // repaint and one that also erases the page under the control.
        if (PictureNode* node = pv_FindCachedPicture(GetDlgItem(page, id))) node->value1 = 1;
        pv_InvalidatePicture(page, id);
      }
      break;
    case PSN_KILLACTIVE:
    case PSN_APPLY:
    case PSN_RESET:
      if (id == PV_COLOUR_ADJUST) pvc_ReleaseColourCache(page);
      break;
    default:
      break;
  }
  return 0;
}

// The erase of a control that keeps its page background: the old capture
// goes and the content under the control is captured anew.
void local_Recapture(HWND control, LONG id) {
  LONG request = 0;
  if (local_IsModel(id)) {
    PictureNode* node = pv_FindCachedPicture(control);
    // value2 is read here because the entry is removed next. It is 1 after the erasing path of
    // pv_InvalidatePicture, which gives request 0; an entry with value2 still 0 gives request 1.
    request = node && node->value2 == 0 ? 1 : 0;
  }
  // Removal comes first, since pv_CaptureBackground returns at once when the control still has an
  // entry and would keep the old pixels.
  pv_RemoveCachedBitmap(ui_GetUiState(GetParent(control)), id);
  pv_CaptureBackground(control, request, 0);
}

}  // namespace

const PictureRule* pv_FindPictureRule(LONG controlId) {
  for (const PictureRule& rule : kRules) {
    if (rule.controlId == controlId) return &rule;
  }
  return nullptr;
}

LONG pv_PictureControlHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra) {
  (void)extra;
  HWND page = ctx_GetWindow(context);
  LONG id = ctl_GetControlId(record);
  const PictureRule* rule = pv_FindPictureRule(id);
  if (!page || !rule) return 0;
  switch (message) {
    case WM_INITDIALOG:
      local_Install(page, id);
      break;
    case WM_NOTIFY:
      if (lParam) local_Notify(page, id, reinterpret_cast<const NMHDR*>(lParam)->code);
      break;
    case WM_QUERYNEWPALETTE:
      InvalidateRect(GetDlgItem(page, id), nullptr, FALSE);
      break;
    case WM_PALETTECHANGED: {
      HWND control = GetDlgItem(page, id);
      // The window that caused the palette change is skipped: its repaint realises the palette
      // again, which could send this message round without end.
      if (reinterpret_cast<HWND>(wParam) != control) InvalidateRect(control, nullptr, FALSE);
      break;
    }
    case WM_UI_REFRESH:
      if (rule->refreshed) pv_InvalidatePicture(page, id);
      if (local_IsStateIcon(id)) pv_SetStateIcon(page, id);
      break;
    default:
      break;
  }
  return 0;
}

// Clearing value1 makes the erasing path run once for each time it is set. The other path asks for
// no erase, so it does not itself cause a new capture.
LONG pv_InvalidatePicture(HWND page, LONG controlId) {
  HWND control = page ? GetDlgItem(page, controlId) : nullptr;
  if (!control) return PV_NO_OBJECT;
  PictureNode* node = dm_IsWinXPOrLater() ? pv_FindCachedPicture(control) : nullptr;
  if (node && node->value1) {
    node->value1 = 0;
    node->value2 = 1;
    RECT area{};
    GetWindowRect(control, &area);
    // Both corners are mapped in one call so that a mirrored page still gets an ordered rectangle.
    // With the page's client origin at screen (100, 150), a control at (300, 200)-(400, 260)
    // becomes (200, 50)-(300, 110).
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(page, &area, TRUE);
    InvalidateRect(control, nullptr, TRUE);
    return PV_OK;
  }
  InvalidateRect(control, nullptr, FALSE);
  return PV_OK;
}

LONG pv_PaintPicture(HWND control) {
  HWND page = GetParent(control);
  LONG id = GetDlgCtrlID(control);
  const PictureRule* rule = pv_FindPictureRule(id);
  if (!rule || !rule->build) return PV_BAD_ARGUMENTS;
  // The zeroed fields matter: pv_AppendLayer allocates the list when layers is null, and the first
  // 8-bit picture with 256 colours creates the palette when that is null.
  PictureWork work{};
  work.page = page;
  work.control = control;
  work.controlId = id;
  work.module = ui_GetResourceModule();
  ui_GetPageSettings(page, &work.devmode, &work.printerData);
  LONG result = rule->build(&work);
  if (result == PV_OK) {
    // This context covers the whole client area, not just the part BeginPaint reports, so the
    // complete picture is drawn each time.
    HDC dc = GetDC(control);
    RECT client{};
    GetClientRect(control, &client);
    result = dc ? pv_DrawBuffered(work.module, control, dc, &client, work.layers, work.palette, rule->layered,
                                  rule->background, rule->backgroundColour)
                : PV_NO_OBJECT;
    if (dc) ReleaseDC(control, dc);
  }
  // Reached after a failed build too, as a builder may have added layers before it failed.
  // pv_DrawBuffered has put the old palette back by now, so this one is no longer selected.
  if (work.palette) DeleteObject(work.palette);
  pv_FreeLayers(work.layers);
  return result;
}

LRESULT CALLBACK pv_PictureWndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND page = GetParent(control);
  LONG id = GetDlgCtrlID(control);
  if (!page || !ui_GetResourceModule() || id == 0 || !ui_GetUiState(page)) return 0;
  // A state icon is the static control's own drawing of its icon.
  if (local_IsStateIcon(id)) return CallWindowProcW(local_SavedProc(page), control, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint sends a pending WM_ERASEBKGND before it returns, so the background is captured
      // before the picture is drawn over it. It also validates the update region; without that,
      // WM_PAINT would keep coming, even for a control without a builder.
      BeginPaint(control, &paint);
      pv_PaintPicture(control);
      EndPaint(control, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      const PictureRule* rule = pv_FindPictureRule(id);
      if (rule && rule->capture) local_Recapture(control, id);
      // Nonzero tells Windows that the erase is done, so the static control's own procedure never
      // fills the area; pv_PaintPicture supplies the background instead.
      return 1;
    }
    case WM_DESTROY:
      // A page closed while active gets no deactivation: its copy of the
      // colour sample goes with the control.
      if (id == PV_COLOUR_ADJUST) pvc_ReleaseColourCache(page);
      return CallWindowProcW(local_SavedProc(page), control, message, wParam, lParam);
    default:
      return CallWindowProcW(local_SavedProc(page), control, message, wParam, lParam);
  }
}
