// What the built-in controls share: fonts, colours from the parent, the
// item lists of list boxes and combo boxes, the plain look, and the user
// actions the input driver plays (a person's choice in a list or combo,
// a scroll bar's arrows).
#pragma once

#include <string>
#include <vector>

#include "../gdidc/gdidc-private.h"
#include "platform/user-controls.h"
#include "user-private.h"

// The font a control draws with: the one of WM_SETFONT, else DEFAULT_GUI_FONT.
HFONT ctl_FontOr(HFONT font);

// The brush and colours a control's parent gives for WM_CTLCOLOR* (the
// default handling's when the parent gives none). Selects nothing.
HBRUSH ctl_ParentBrush(HWND control, HDC dc, UINT message);

// Draws text in rect with the control's font and the DT_* format; grey
// when disabled, transparent background.
void ctl_DrawText(HWND control, HDC dc, HFONT font, std::u16string_view text, RECT rect, UINT format, bool disabled);

// The cell height of a font, its average character width (the base unit
// of tab stops) and the width of a run of text in it.
LONG ctl_FontHeight(HFONT font);
LONG ctl_FontAdvance(HFONT font);
LONG ctl_TextWidth(HFONT font, std::u16string_view text);

// A raised or sunken 3-D frame (DrawEdge's look).
void ctl_Edge(HDC dc, RECT rect, bool sunken);

// The solid arrow of a button (combo box, scroll bar, up-down) centred in
// rect, in the button text's colour (grey when disabled).
enum CtlArrow { CTL_ARROW_UP, CTL_ARROW_DOWN, CTL_ARROW_LEFT, CTL_ARROW_RIGHT };
void ctl_Arrow(HDC dc, RECT rect, CtlArrow direction, bool disabled);

// Case-insensitive comparisons of item texts, as the real lists sort.
int ctl_Compare(std::u16string_view a, std::u16string_view b);
bool ctl_StartsWith(std::u16string_view text, std::u16string_view prefix);

// The items of a list box or of a combo box's list.
struct CtlItem {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;  // multiple-selection lists
};

struct CtlItems {
  std::vector<CtlItem> items;
  bool sorted = false;
  bool hasStrings = true;  // owner-drawn lists without strings keep lParam as data
  // Adds or inserts (index -1: the end; sorted lists place by text).
  // Returns the index, or err for an index past the end.
  LRESULT Add(LPARAM value, LRESULT err);
  LRESULT Insert(WPARAM index, LPARAM value, LRESULT err);
  // A case-insensitive prefix (or exact) search from after start, wrapping.
  LRESULT Find(WPARAM start, LPCWSTR text, bool exact, LRESULT err) const;
  LRESULT Text(WPARAM index, LPWSTR buffer, LRESULT err) const;
  LRESULT TextLength(WPARAM index, LRESULT err) const;
  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(WPARAM index) const { return static_cast<size_t>(index) < items.size(); }
};

// The user actions of the input driver (platform/testing), on the
// control's thread. Each returns false when the control is of another kind.
// A combo box: the list opens (CBN_DROPDOWN), row index is chosen
// (CBN_SELCHANGE, CBN_SELENDOK) and the list closes (CBN_CLOSEUP); index
// -1 dismisses the open list (CBN_SELENDCANCEL, CBN_CLOSEUP).
bool ctl_ComboChoose(HWND combo, int index);
// A list box: row index is chosen with the mouse (LBN_SELCHANGE), and
// double-clicked (LBN_DBLCLK) when asked.
bool ctl_ListChoose(HWND list, int index, bool doubleClick);
// A scroll bar control: the user's action code (SB_LINEUP, ...,
// SB_THUMBTRACK with the position) then SB_ENDSCROLL.
bool ctl_ScrollAction(HWND bar, int code, int position);
// An up-down: a click on its up (or down) arrow and letting go.
bool ctl_UpDownClick(HWND updown, bool up);
// A trackbar: the thumb dragged to position (TB_THUMBTRACK for each
// position passed, TB_THUMBPOSITION, TB_ENDTRACK).
bool ctl_TrackbarDrag(HWND trackbar, int position);
// A tab control: a click on tab index (TCN_SELCHANGING, TCN_SELCHANGE).
bool ctl_TabChoose(HWND tabs, int index);

// WM_NOTIFY to a control's parent: header filled in (from, id, code).
LRESULT ctl_SendNotify(HWND control, UINT code, NMHDR* header);

// Whether a window is of the built-in class name.
bool ctl_IsClass(HWND window, std::u16string_view name);

// Whether a window is a control that takes the focus when clicked.
bool ctl_TakesFocus(HWND window);
