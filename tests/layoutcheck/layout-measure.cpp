// The layout check of one template; see the header.
#include "layout-measure.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "../../platform/resources/rsb-format.h"
#include "ctl-lists.h"
#include "platform/testing-input.h"
#include "sheet.h"

namespace {

// The box of a check box or radio button and the gap before its text, as
// the platform's button draws them.
constexpr LONG kMarkBox = 13;
constexpr LONG kMarkGap = 4;
// A push button's text keeps clear of its edge and focus frame; a group
// box's title starts 8 in and stops 8 before the right edge.
constexpr LONG kPushInset = 3;
constexpr LONG kGroupInset = 8;

struct Placed {
  const RsbDialogControl* control;
  HWND window;
  RECT rect;     // in the dialog's client area as its template lays it out (x from the right when mirrored)
  bool visible;  // the window has WS_VISIBLE
  bool group;    // a group box or a frame round other controls
  bool combo;
  bool upDown;
};

std::u16string local_Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

bool local_Is(const RsbDialogControl& control, const char16_t* name) {
  return local_Lower(control.className) == local_Lower(name);
}

std::string local_Rect(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

bool local_Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool local_Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

INT_PTR CALLBACK local_Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The template with the dialog made a hidden pop-up: a page is a child of
// the sheet's frame, which the check has not got.
std::vector<std::byte> local_Hidden(std::span<const std::byte> bytes) {
  std::vector<std::byte> copy(bytes.begin(), bytes.end());
  uint32_t mark = 0;
  const size_t at = rsb_ReadU32(bytes, 0, &mark) && mark == kRsbDialogMark ? 8 : 0;
  uint32_t style = 0;
  if (!rsb_ReadU32(bytes, at, &style)) return copy;
  style = (style & ~static_cast<uint32_t>(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<std::byte>((style >> (8 * i)) & 0xFF);
  return copy;
}

void local_Add(const LayTemplate& dialog, std::vector<LayFault>* faults, LayFaultKind kind, LONG first, LONG second,
               const std::string& measure) {
  faults->push_back({kind, dialog.module, dialog.id, dialog.language, first, second, measure});
}

// The extent DrawTextW gives text in the control's font: single-line, or
// wrapped at width.
SIZE local_Extent(HDC dc, HFONT font, const std::u16string& text, UINT flags, LONG width) {
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
  SelectObject(dc, old);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

std::u16string local_Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  text.resize(static_cast<size_t>(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
  return text;
}

void local_CheckText(const LayTemplate& dialog, HDC dc, const Placed& p, std::vector<LayFault>* faults) {
  const RsbDialogControl& c = *p.control;
  const std::u16string text = local_Text(p.window);
  if (text.empty()) return;
  const LONG width = p.rect.right - p.rect.left;
  const LONG height = p.rect.bottom - p.rect.top;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(p.window, WM_GETFONT, 0, 0));
  UINT prefix = 0;
  LONG room = width;
  bool wrap = false;
  const char* what = nullptr;
  if (local_Is(c, u"Static")) {
    const DWORD type = c.style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
      return;
    if ((c.style & SS_NOPREFIX) != 0) prefix = DT_NOPREFIX;
    wrap = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && (c.style & SS_CENTERIMAGE) == 0;
    what = "static";
  } else if (local_Is(c, u"Button")) {
    const DWORD type = c.style & BS_TYPEMASK;
    wrap = (c.style & BS_MULTILINE) != 0;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      room = width - 2 * kPushInset;
      what = "push button";
    } else if (type == BS_GROUPBOX) {
      room = width - 2 * kGroupInset;
      wrap = false;
      what = "group box title";
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
               type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      room = width - kMarkBox - kMarkGap;
      what = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ? "radio button" : "check box";
    } else {
      return;
    }
  } else {
    return;
  }
  std::ostringstream out;
  if (wrap) {
    const SIZE extent = local_Extent(dc, font, text, DT_WORDBREAK | prefix, std::max<LONG>(room, 1));
    if (extent.cx <= room && extent.cy <= height) return;
    out << what << " text wrapped at " << room << " is " << extent.cx << " x " << extent.cy << ", its control "
        << room << " x " << height;
  } else {
    const SIZE extent = local_Extent(dc, font, text, DT_SINGLELINE | prefix, 0);
    if (extent.cx <= room && extent.cy <= height) return;
    out << what << " text is " << extent.cx << " x " << extent.cy << ", room " << room << " x " << height;
  }
  std::string title;
  for (char16_t ch : text.substr(0, 60)) title += ch < 0x80 ? static_cast<char>(ch) : '?';
  if (text.size() > 60) title += "...";
  out << " \"" << title << "\"";
  local_Add(dialog, faults, LAY_TEXT, c.id, -1, out.str());
}

// The record of control id in the page's control list, or null.
const ControlRecord* local_Record(const ControlList* list, LONG id) {
  if (list == nullptr) return nullptr;
  for (LONG i = 0; i < list->count; ++i)
    if (list->records[i].controlId == id) return &list->records[i];
  return nullptr;
}

// The rows of a closed drop-down list, each at the combo's font against
// the room its closed field gives the text. The platform's combo draws the
// field from 2 in to 1 before its drop button (the width of a vertical
// scroll bar), the text at the field's left; the sheet's owner-drawn lists
// start it after the row's icon and option picture (ctl_ListTextLeft). A
// list its owner draws another way, or with an edit part, is left out.
void local_CheckComboRows(const LayTemplate& dialog, HDC dc, const Placed& p, std::vector<LayFault>* faults) {
  const RsbDialogControl& c = *p.control;
  if (!p.combo || !p.visible || (c.style & 3) != CBS_DROPDOWNLIST) return;
  LONG textLeft = 0;
  if ((c.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0) {
    const ControlRecord* record = local_Record(dialog.controls, c.id);
    if (record == nullptr || (record->type & 0xFFFF) != CTL_COMBOBOX || record->extra == nullptr) return;
    const auto* params = static_cast<const ListControlParams*>(record->extra);
    if (params->rowMode != LIST_ROWS_OPTIONS || (params->flags & (LIST_DRAW_CALLBACK | LIST_EDITABLE)) != 0) return;
    textLeft = ctl_ListTextLeft(dc, params);
  }
  RECT client{};
  GetClientRect(p.window, &client);
  const LONG fieldLeft = client.left + 2;
  const LONG fieldRight = client.right - GetSystemMetrics(SM_CXVSCROLL) - 1;
  const LONG room = fieldRight - fieldLeft - textLeft;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(p.window, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  const LRESULT count = SendMessageW(p.window, CB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    const LRESULT length = SendMessageW(p.window, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length <= 0) continue;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max<LRESULT>(
        SendMessageW(p.window, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data())), 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (extent.cx <= room) continue;
    std::ostringstream out;
    out << "option text is " << extent.cx << " wide, the closed combo's room " << room << " (field " << fieldLeft
        << " to " << fieldRight << ", text from " << fieldLeft + textLeft << ") \"";
    for (char16_t ch : text) out << (ch < 0x80 ? static_cast<char>(ch) : '?');
    out << "\"";
    local_Add(dialog, faults, LAY_TEXT, c.id, -1, out.str());
  }
  SelectObject(dc, old);
}

// The pictures the owner draws in the closed field of a shown owner-drawn
// combo: each row is made the selection in turn (CB_SETCURSEL tells nobody)
// and the field painted; every icon drawn must lie inside the field's
// frame. The selection is put back.
void local_CheckComboPictures(const LayTemplate& dialog, const Placed& p, std::vector<LayFault>* faults) {
  const RsbDialogControl& c = *p.control;
  if (!p.combo || !p.visible || (c.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0) return;
  RECT client{};
  GetClientRect(p.window, &client);
  const LONG field = static_cast<LONG>(SendMessageW(p.window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
  const RECT face{client.left + 1, client.top + 1, client.right - 1, std::min(client.bottom, client.top + field) - 1};
  const LRESULT current = SendMessageW(p.window, CB_GETCURSEL, 0, 0);
  const LRESULT count = SendMessageW(p.window, CB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    SendMessageW(p.window, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    plat_DrawClear(p.window);
    plat_PaintTree(p.window);
    for (DWORD i = 0; i < plat_DrawCount(p.window); ++i) {
      PlatDrawItem item{};
      if (!plat_DrawGet(p.window, i, &item) || item.kind != PLAT_DRAW_ICON || local_Inside(item.rect, face)) continue;
      std::ostringstream out;
      out << "row " << row << "'s picture " << item.resourceId << " drawn at " << local_Rect(item.rect)
          << ", the closed field's face " << local_Rect(face);
      local_Add(dialog, faults, LAY_PICTURE, c.id, -1, out.str());
    }
  }
  SendMessageW(p.window, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
  plat_PaintTree(p.window);
}

// An allowed pair: a group box and a control inside it, a combo's dropped
// list (its closed field is what counts), an up-down and its buddy (the
// control before it).
bool local_Allowed(const std::vector<Placed>& placed, size_t i, size_t j) {
  const Placed& a = placed[i];
  const Placed& b = placed[j];
  if (a.group && local_Inside(b.rect, a.rect)) return true;
  if (b.group && local_Inside(a.rect, b.rect)) return true;
  if (b.upDown && j == i + 1) return true;
  if (a.upDown && i == j + 1) return true;
  return false;
}

const Placed* local_ById(const std::vector<Placed>& placed, LONG id) {
  for (const Placed& p : placed)
    if (p.control->id == static_cast<uint16_t>(id)) return &p;
  return nullptr;
}

// The labels of the page's control list: on the control's row (its middle
// inside the control's height) and left of it, or above it within a row,
// starting over the control.
void local_CheckLabels(const LayTemplate& dialog, const std::vector<Placed>& placed, LONG rowHeight,
                       std::vector<LayFault>* faults) {
  const ControlList* list = dialog.controls;
  for (LONG i = 0; i < list->count; ++i) {
    const ControlRecord& record = list->records[i];
    if (record.controlId <= 0 || record.labelId <= 0 || record.labelId == record.controlId) continue;
    const Placed* control = local_ById(placed, record.controlId);
    if (control == nullptr) continue;
    const Placed* label = local_ById(placed, record.labelId);
    if (label == nullptr) {
      local_Add(dialog, faults, LAY_LABEL, record.controlId, record.labelId, "the label is not in the template");
      continue;
    }
    const RECT& c = control->rect;
    const RECT& l = label->rect;
    const LONG middle = (l.top + l.bottom) / 2;
    const bool onRow = middle >= c.top && middle <= c.bottom && l.right <= c.left;
    const bool above = l.bottom <= c.top && c.top - l.bottom <= rowHeight && l.left >= c.left - rowHeight / 2 &&
                       l.left < c.right;
    if (onRow || above) continue;
    local_Add(dialog, faults, LAY_LABEL, record.controlId, record.labelId,
              "control " + local_Rect(c) + ", its label " + local_Rect(l));
  }
}

// A list or tree whose height is no whole number of its rows shows its
// last visible row cut, however many rows it holds now. An owner-drawn
// list's rows are as high as its owner says, which only a dialog its
// program made (running) has asked; a tree's rows are measured on its
// first shown item.
void local_CheckRows(const LayTemplate& dialog, const Placed& p, bool running, std::vector<LayFault>* faults) {
  if (!p.visible) return;
  const bool tree = local_Is(*p.control, u"SysTreeView32");
  if (!tree && !local_Is(*p.control, u"ListBox")) return;
  LONG row = 0;
  if (tree) {
    auto first = reinterpret_cast<HTREEITEM>(SendMessageW(p.window, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    // The item goes in the rectangle's first bytes, as the message takes it.
    RECT item{};
    memcpy(&item, &first, sizeof first);
    if (first != nullptr && SendMessageW(p.window, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&item)))
      row = item.bottom - item.top;
  } else {
    const LONG style = GetWindowLongW(p.window, GWL_STYLE);
    if ((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0 && !running) return;
    row = static_cast<LONG>(SendMessageW(p.window, LB_GETITEMHEIGHT, 0, 0));
  }
  RECT client{};
  GetClientRect(p.window, &client);
  const LONG height = client.bottom - client.top;
  if (row <= 0 || height % row == 0) return;
  local_Add(dialog, faults, LAY_LIST_ROWS, p.control->id, -1,
            "rows of " + std::to_string(row) + " in a " + (tree ? "tree " : "list ") + std::to_string(height) +
                " high: " + std::to_string(height / row) + " whole and " + std::to_string(height % row) +
                " of the next");
}

// The labels of the page's control list as they show: a shown label is
// grey exactly when every shown control it names is grey (a person reads a
// black label as a setting to change); on a running dialog, with its texts
// set, a shown label of a shown control has a text.
void local_CheckLabelStates(const LayTemplate& dialog, const std::vector<Placed>& placed, bool running,
                            std::vector<LayFault>* faults) {
  const ControlList* list = dialog.controls;
  std::vector<LONG> done;
  for (LONG i = 0; i < list->count; ++i) {
    const ControlRecord& first = list->records[i];
    if (first.controlId <= 0 || first.labelId <= 0 || first.labelId == first.controlId) continue;
    if (std::find(done.begin(), done.end(), first.labelId) != done.end()) continue;
    done.push_back(first.labelId);
    const Placed* label = local_ById(placed, first.labelId);
    if (label == nullptr || !label->visible) continue;
    bool anyShown = false;
    bool anyEnabled = false;
    LONG named = -1;
    for (LONG j = i; j < list->count; ++j) {
      const ControlRecord& record = list->records[j];
      if (record.labelId != first.labelId || record.controlId == record.labelId) continue;
      const Placed* control = local_ById(placed, record.controlId);
      if (control == nullptr || !control->visible) continue;
      if (named < 0) named = record.controlId;
      anyShown = true;
      anyEnabled = anyEnabled || IsWindowEnabled(control->window) != FALSE;
    }
    if (!anyShown) continue;
    const bool labelEnabled = IsWindowEnabled(label->window) != FALSE;
    if (labelEnabled != anyEnabled)
      local_Add(dialog, faults, LAY_STATE, named, first.labelId,
                std::string("the label is ") + (labelEnabled ? "enabled" : "grey") + ", its control " +
                    (anyEnabled ? "enabled" : "grey"));
    if (running && local_Text(label->window).empty())
      local_Add(dialog, faults, LAY_EMPTY, named, first.labelId, "the shown label of a shown control has no text");
  }
}

// The controls of a built dialog, in template order, measured.
void local_Check(const LayTemplate& dialog, HWND window, const RsbDialog& decoded, bool running,
                 std::vector<LayFault>* faults) {
  RECT client{0, 0, decoded.cx, decoded.cy};
  MapDialogRect(window, &client);
  RECT row{0, 0, 0, 14};
  MapDialogRect(window, &row);

  // Each child is the template's first control of its id not taken yet (a
  // program may have destroyed some); shown is what the window is now.
  std::vector<Placed> placed;
  std::vector<bool> taken(decoded.controls.size(), false);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    size_t index = 0;
    while (index < decoded.controls.size() && (taken[index] || decoded.controls[index].id != static_cast<uint16_t>(id)))
      ++index;
    if (index == decoded.controls.size()) continue;
    taken[index] = true;
    const RsbDialogControl& control = decoded.controls[index];
    Placed p{&control, child, {}, (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0, false,
             local_Is(control, u"ComboBox"), local_Is(control, u"msctls_updown32")};
    // A group box, or a frame drawn round related controls.
    const DWORD staticType = control.style & SS_TYPEMASK;
    p.group = (local_Is(control, u"Button") && (control.style & BS_TYPEMASK) == BS_GROUPBOX) ||
              (local_Is(control, u"Static") && (staticType == SS_BLACKFRAME || staticType == SS_GRAYFRAME ||
                                                staticType == SS_WHITEFRAME || staticType == SS_ETCHEDFRAME));
    RECT screen{};
    GetWindowRect(child, &screen);
    POINT corners[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
    MapWindowPoints(nullptr, window, corners, 2);
    p.rect = RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                  std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    if (p.combo) {
      // The closed field: the selection's height and the frame around it.
      const LONG field = static_cast<LONG>(SendMessageW(child, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
      p.rect.bottom = std::min(p.rect.bottom, p.rect.top + field);
    }
    placed.push_back(p);
  }

  for (const Placed& p : placed) {
    if (!local_Inside(p.rect, client))
      local_Add(dialog, faults, LAY_OUTSIDE, p.control->id, -1,
                "control " + local_Rect(p.rect) + ", dialog " + local_Rect(client));
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    if (!placed[i].visible) continue;
    for (size_t j = i + 1; j < placed.size(); ++j) {
      if (!placed[j].visible || !local_Intersect(placed[i].rect, placed[j].rect)) continue;
      if (local_Allowed(placed, i, j)) continue;
      local_Add(dialog, faults, LAY_OVERLAP, placed[i].control->id, placed[j].control->id,
                local_Rect(placed[i].rect) + " and " + local_Rect(placed[j].rect));
    }
  }
  HDC dc = GetDC(window);
  for (const Placed& p : placed) {
    local_CheckText(dialog, dc, p, faults);
    local_CheckComboRows(dialog, dc, p, faults);
    local_CheckRows(dialog, p, running, faults);
  }
  ReleaseDC(window, dc);
  for (const Placed& p : placed) local_CheckComboPictures(dialog, p, faults);
  if (dialog.controls != nullptr) local_CheckLabels(dialog, placed, row.bottom, faults);
  if (dialog.controls != nullptr) local_CheckLabelStates(dialog, placed, running, faults);
}

}  // namespace

bool lay_TemplateSize(std::span<const std::byte> bytes, int* cx, int* cy) {
  RsbDialog decoded;
  if (!rsb_DecodeDialog(bytes, &decoded)) return false;
  *cx = decoded.cx;
  *cy = decoded.cy;
  return true;
}

void lay_CheckTemplate(const LayTemplate& dialog, std::vector<LayFault>* faults, const LayFont* fonts) {
  RsbDialog decoded;
  if (!rsb_DecodeDialog(dialog.bytes, &decoded)) {
    local_Add(dialog, faults, LAY_NOT_BUILT, -1, -1, "the bytes are no dialog template");
    return;
  }
  const std::vector<std::byte> hidden = local_Hidden(dialog.bytes);
  HWND window = CreateDialogIndirectParamW(dialog.instance, hidden.data(), nullptr, local_Quiet, 0);
  if (window == nullptr) {
    local_Add(dialog, faults, LAY_NOT_BUILT, -1, -1, "the dialog manager refused it, error " +
                                                         std::to_string(GetLastError()));
    return;
  }
  std::vector<HFONT> made;
  for (const LayFont* f = fonts; f != nullptr && f->controlId != 0; ++f) {
    HWND control = GetDlgItem(window, f->controlId);
    if (control == nullptr) continue;
    LOGFONTW logical{};
    HDC screen = GetDC(nullptr);
    logical.lfHeight = -MulDiv(f->points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    logical.lfWeight = f->weight;
    const std::u16string face = f->face;
    std::copy(face.begin(), face.begin() + std::min<size_t>(face.size(), LF_FACESIZE - 1), logical.lfFaceName);
    HFONT font = CreateFontIndirectW(&logical);
    made.push_back(font);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  local_Check(dialog, window, decoded, false, faults);
  DestroyWindow(window);
  for (HFONT font : made) DeleteObject(font);
}

void lay_CheckDialog(const LayTemplate& dialog, HWND window, std::vector<LayFault>* faults) {
  RsbDialog decoded;
  if (!rsb_DecodeDialog(dialog.bytes, &decoded)) {
    local_Add(dialog, faults, LAY_NOT_BUILT, -1, -1, "the bytes are no dialog template");
    return;
  }
  local_Check(dialog, window, decoded, true, faults);
}

std::string lay_Describe(const LayFault& fault) {
  static const char* const kWhat[] = {"", "outside its dialog", "overlap", "text too long", "label misplaced",
                                      "page size", "not built", "picture past its control", "list row cut",
                                      "label and control in contrary states", "empty label"};
  std::ostringstream out;
  out << fault.module << " dialog " << fault.templateId;
  if (fault.language != 0) out << " (language " << fault.language << ")";
  out << ": " << kWhat[fault.kind];
  if (fault.first >= 0) out << ", control " << fault.first;
  const bool label = fault.kind == LAY_LABEL || fault.kind == LAY_STATE || fault.kind == LAY_EMPTY;
  if (fault.second >= 0) out << (label ? ", label " : " and ") << fault.second;
  out << ": " << fault.measure;
  return out.str();
}
