// The tree view control: items under items, expanded or not, one
// selection, the first visible item.
#include <algorithm>
#include <memory>
#include <vector>

#include "../user/ctl-private.h"
#include "platform/comctl.h"
#include "platform/gdi-draw.h"

namespace {

// Keeps items as nodes linked by plain pointers under a hidden root, while one flat list owns
// them. Handles given to callers are node addresses, and local_Node looks them up in that list
// before they are used. Rows are not stored either: local_VisibleList rebuilds their order, and
// painting, clicks, scrolling and item rectangles count rows from the first visible one. Messages
// enter through local_ProcWithBar, which runs local_Proc and then fits the scroll bar to the rows.
// Selection and mouse toggles notify the parent before and after the change, and it can refuse
// them.
struct Node {
  Node* parent = nullptr;
  std::vector<Node*> children;
  std::u16string text;
  bool callbackText = false;
  UINT state = 0;
  int image = 0;
  int selectedImage = 0;
  int childrenFlag = 0;
  LPARAM lParam = 0;
};

// The root stands outside nodes, so it is not counted and no handle finds it; its null parent is
// what ends the upward walks. selected and firstVisible only borrow nodes, and local_Delete clears
// them before the node is freed. A null firstVisible means the first top-level item.
struct Tree {
  HFONT font = nullptr;
  Node root;
  std::vector<std::unique_ptr<Node>> nodes;  // every live node
  Node* selected = nullptr;
  Node* firstVisible = nullptr;
  int indent = 19;
};

HTREEITEM local_Handle(Node* node) { return reinterpret_cast<HTREEITEM>(node); }

// The handle is compared and never followed, so one that matches no live node gives null without
// reading freed memory. The search takes time in proportion to the number of nodes.
Node* local_Node(Tree* tree, HTREEITEM item) {
  for (const auto& node : tree->nodes)
    if (local_Handle(node.get()) == item) return node.get();
  return nullptr;
}

// The node must not be the root, which has no parent.
std::vector<Node*>& local_Siblings(Node* node) { return node->parent->children; }

bool local_Expanded(const Node* node) { return (node->state & TVIS_EXPANDED) != 0; }

// The visible items in order: roots and the children of expanded items.
void local_Visible(Node* from, std::vector<Node*>* out) {
  // Each child comes before its own children, so the order is that of the rows from top to bottom.
  // The starting node itself is not added, which keeps the hidden root out.
  for (Node* child : from->children) {
    out->push_back(child);
    if (local_Expanded(child)) local_Visible(child, out);
  }
}

// The list is a snapshot whose indexes are row numbers. It must be built again after nodes are
// added, removed, expanded or collapsed.
std::vector<Node*> local_VisibleList(Tree* tree) {
  std::vector<Node*> out;
  local_Visible(&tree->root, &out);
  return out;
}

int local_Depth(const Node* node) {
  int depth = 0;
  // The walk stops at the hidden root without counting it, so a top-level item has depth 0 and its
  // child has depth 1.
  for (const Node* at = node->parent; at != nullptr && at->parent != nullptr; at = at->parent) ++depth;
  return depth;
}

void local_Describe(const Node* node, TVITEMW* item) {
  *item = TVITEMW{};
  // A null node leaves the structure zeroed, which is how a notification shows that nothing was or
  // will be selected.
  if (node == nullptr) return;
  item->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item->hItem = local_Handle(const_cast<Node*>(node));
  item->state = node->state;
  item->lParam = node->lParam;
}

void local_SetFields(Node* node, const TVITEMW& item) {
  if ((item.mask & TVIF_TEXT) != 0) {
    // The callback marker is not a string address, so it must be recognised before usr_Copy is
    // given the pointer. Such an item keeps an empty text.
    node->callbackText = item.pszText == LPSTR_TEXTCALLBACKW;
    node->text = node->callbackText ? std::u16string() : usr_Copy(item.pszText);
  }
  // Bits outside stateMask are kept, so a caller can set one flag without knowing the rest.
  if ((item.mask & TVIF_STATE) != 0) node->state = (node->state & ~item.stateMask) | (item.state & item.stateMask);
  if ((item.mask & TVIF_IMAGE) != 0) node->image = item.iImage;
  if ((item.mask & TVIF_SELECTEDIMAGE) != 0) node->selectedImage = item.iSelectedImage;
  if ((item.mask & TVIF_CHILDREN) != 0) node->childrenFlag = item.cChildren;
  if ((item.mask & TVIF_PARAM) != 0) node->lParam = item.lParam;
}

LRESULT local_Insert(HWND window, Tree* tree, const TVINSERTSTRUCTW* insert) {
  if (insert == nullptr) return 0;
  // Both TVI_ROOT and null mean the top level. Another handle that matches no node makes the
  // insertion fail with 0.
  Node* parent = insert->hParent == TVI_ROOT || insert->hParent == nullptr ? &tree->root : local_Node(tree, insert->hParent);
  if (parent == nullptr) return 0;
  auto owned = std::make_unique<Node>();
  Node* node = owned.get();
  node->parent = parent;
  // The fields are set before a place is chosen, because TVI_SORT compares the new node's text.
  local_SetFields(node, insert->item);
  std::vector<Node*>& siblings = parent->children;
  // The end is the starting choice and remains so for TVI_LAST and null.
  auto at = siblings.end();
  if (insert->hInsertAfter == TVI_FIRST) {
    at = siblings.begin();
  } else if (insert->hInsertAfter == TVI_SORT) {
    // The binary search expects siblings that are already in order. A text equal to existing ones
    // goes after them.
    at = std::upper_bound(siblings.begin(), siblings.end(), node,
                          [](const Node* a, const Node* b) { return ctl_Compare(a->text, b->text) < 0; });
  } else if (insert->hInsertAfter != TVI_LAST && insert->hInsertAfter != nullptr) {
    // Only this parent's children are searched, so a handle from another branch puts the node at
    // the end.
    auto found = std::find(siblings.begin(), siblings.end(), local_Node(tree, insert->hInsertAfter));
    at = found != siblings.end() ? found + 1 : siblings.end();
  }
  siblings.insert(at, node);
  // The list takes ownership here. The node's address stays the same when the unique_ptr moves, so
  // the pointers and the handle remain good.
  tree->nodes.push_back(std::move(owned));
  if (tree->firstVisible == nullptr) tree->firstVisible = node;
  InvalidateRect(window, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(local_Handle(node));
}

// Children go first, from the last one back, so a node's parent is still alive when its own
// notification is sent. The caller repaints.
void local_Delete(HWND window, Tree* tree, Node* node) {
  while (!node->children.empty()) local_Delete(window, tree, node->children.back());
  NMTREEVIEWW gone{};
  local_Describe(node, &gone.itemOld);
  // The parent is told while the node still exists and is linked. The description holds lParam, so
  // the parent can release what it attached to the item.
  ctl_SendNotify(window, TVN_DELETEITEMW, &gone.hdr);
  // The borrowed pointers are cleared before the node is freed, or later messages would follow
  // them into freed memory.
  if (tree->selected == node) tree->selected = nullptr;
  if (tree->firstVisible == node) tree->firstVisible = nullptr;
  std::vector<Node*>& siblings = local_Siblings(node);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
  // This frees the node, so it must come after the steps that still read its parent.
  tree->nodes.erase(std::remove_if(tree->nodes.begin(), tree->nodes.end(),
                                   [node](const std::unique_ptr<Node>& n) { return n.get() == node; }),
                    tree->nodes.end());
}

// Selects a node, or nothing when node is null. False means the parent refused; choosing the
// present selection again succeeds without notifications.
bool local_Select(HWND window, Tree* tree, Node* node, UINT action) {
  if (node == tree->selected) return true;
  NMTREEVIEWW change{};
  change.action = action;
  local_Describe(tree->selected, &change.itemOld);
  local_Describe(node, &change.itemNew);
  // Nothing has changed yet, so a refusal needs no undoing.
  if (ctl_SendNotify(window, TVN_SELCHANGINGW, &change.hdr) != 0) return false;
  if (tree->selected != nullptr) tree->selected->state &= ~static_cast<UINT>(TVIS_SELECTED);
  tree->selected = node;
  if (node != nullptr) {
    node->state |= TVIS_SELECTED;
    // The selection is shown: its parents open.
    for (Node* at = node->parent; at != nullptr && at->parent != nullptr; at = at->parent) at->state |= TVIS_EXPANDED;
  }
  // The new item is described again because its state has gained TVIS_SELECTED since the first
  // notification.
  local_Describe(node, &change.itemNew);
  ctl_SendNotify(window, TVN_SELCHANGEDW, &change.hdr);
  InvalidateRect(window, nullptr, TRUE);
  return true;
}

// Relations that concern the whole tree are answered first, as they need no starting node. The
// rest give null when node is null.
Node* local_Next(Tree* tree, Node* node, UINT relation) {
  switch (relation) {
    case TVGN_ROOT:
      return tree->root.children.empty() ? nullptr : tree->root.children.front();
    case TVGN_CARET:
      return tree->selected;
    case TVGN_FIRSTVISIBLE:
      return tree->firstVisible != nullptr ? tree->firstVisible
                                           : (tree->root.children.empty() ? nullptr : tree->root.children.front());
    case TVGN_LASTVISIBLE: {
      const std::vector<Node*> visible = local_VisibleList(tree);
      return visible.empty() ? nullptr : visible.back();
    }
    default:
      break;
  }
  if (node == nullptr) return nullptr;
  switch (relation) {
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      std::vector<Node*>& siblings = local_Siblings(node);
      // A node is in its parent's list, so this search finds it and the neighbours can be taken by
      // stepping once.
      auto at = std::find(siblings.begin(), siblings.end(), node);
      if (relation == TVGN_NEXT) return at + 1 < siblings.end() ? *(at + 1) : nullptr;
      return at != siblings.begin() ? *(at - 1) : nullptr;
    }
    case TVGN_PARENT:
      // The hidden root must not reach a caller, so a top-level item has no parent.
      return node->parent != &tree->root ? node->parent : nullptr;
    case TVGN_CHILD:
      return node->children.empty() ? nullptr : node->children.front();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const std::vector<Node*> visible = local_VisibleList(tree);
      auto at = std::find(visible.begin(), visible.end(), node);
      // A node inside a collapsed branch has no row, and so no visible neighbour.
      if (at == visible.end()) return nullptr;
      if (relation == TVGN_NEXTVISIBLE) return at + 1 < visible.end() ? *(at + 1) : nullptr;
      return at != visible.begin() ? *(at - 1) : nullptr;
    }
    default:
      return nullptr;
  }
}

// The columns a row's text is indented by: its depth, one more when the
// roots have lines and buttons too.
int local_Level(HWND window, const Node* node) {
  const DWORD style = usr_Style(window);
  // TVS_LINESATROOT counts only together with lines or buttons. A child of a top-level item then
  // moves from level 1 to level 2.
  const bool rootMarks = (style & TVS_LINESATROOT) != 0 && (style & (TVS_HASLINES | TVS_HASBUTTONS)) != 0;
  return local_Depth(node) + (rootMarks ? 1 : 0);
}

// A nonzero childrenFlag lets the parent show a button before it has inserted any children.
bool local_HasChildren(const Node* node) { return !node->children.empty() || node->childrenFlag != 0; }

// The plus or minus box of a row with children, centred in the column
// before its text; empty when the row has none.
RECT local_Button(HWND window, const Tree* tree, const Node* node, LONG y, LONG height) {
  if ((usr_Style(window) & TVS_HASBUTTONS) == 0 || !local_HasChildren(node)) return RECT{};
  const int level = local_Level(window, node);
  // Level 0 has no column before its text, so there is no place for a box.
  if (level == 0) return RECT{};
  // At level 1 with an indent of 19 the text column starts at 21 and the box is centred at 2 + 19
  // - 9 = 12. local_Lines uses the same sum, so the lines meet the box.
  const LONG cx = 2 + level * tree->indent - tree->indent / 2;
  const LONG cy = y + height / 2;
  // The right and bottom edges are exclusive, so the box is 9 pixels square with one pixel in its
  // exact centre.
  return RECT{cx - 4, cy - 4, cx + 5, cy + 5};
}

// The dotted lines of a row: across to its text, and up and down along
// its column (down only while a sibling follows).
void local_Lines(HDC dc, HWND window, const Tree* tree, const Node* node, LONG y, LONG height) {
  const int level = local_Level(window, node);
  if ((usr_Style(window) & TVS_HASLINES) == 0 || level == 0) return;
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const LONG cx = 2 + level * tree->indent - tree->indent / 2;
  const LONG cy = y + height / 2;
  const LONG textX = 2 + level * tree->indent;
  // Steps of 2 leave every other pixel blank, which makes the line dotted.
  for (LONG x = cx; x < textX; x += 2) SetPixel(dc, x, cy, grey);
  const std::vector<Node*>& siblings = node->parent->children;
  const bool last = !siblings.empty() && siblings.back() == node;
  // Only the first top-level item starts its line at mid-row, as there is nothing above it to
  // join.
  const bool first = node->parent->parent == nullptr && !siblings.empty() && siblings.front() == node;
  // A row at y 18 with height 18 draws from 18 to 36, or stops at its middle, 27, when no sibling
  // follows.
  for (LONG at = first ? cy : y; at < (last ? cy : y + height); at += 2) SetPixel(dc, cx, at, grey);
  // An ancestor's line runs on through the row down to its next sibling.
  for (const Node* up = node->parent; up->parent != nullptr; up = up->parent) {
    const int upLevel = local_Level(window, up);
    // An ancestor that is the last of its siblings has nothing below to connect to, so its column
    // stays empty here.
    if (upLevel == 0 || up->parent->children.back() == up) continue;
    const LONG ux = 2 + upLevel * tree->indent - tree->indent / 2;
    for (LONG at = y; at < y + height; at += 2) SetPixel(dc, ux, at, grey);
  }
}

void local_Paint(HWND window, Tree* tree) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const std::vector<Node*> visible = local_VisibleList(tree);
  auto first = std::find(visible.begin(), visible.end(), local_Next(tree, nullptr, TVGN_FIRSTVISIBLE));
  // Row height is the font height plus 2. WM_LBUTTONDOWN, TVM_GETITEMRECT and the scroll bar
  // repeat this sum, so a change here must reach them too.
  const LONG height = ctl_FontHeight(tree->font) + 2;
  LONG y = 0;
  HGDIOBJ old = SelectObject(dc, ctl_FontOr(tree->font));
  SetBkMode(dc, TRANSPARENT);
  for (auto it = first; it != visible.end() && y < client.bottom; ++it, y += height) {
    const Node* node = *it;
    const LONG x = 2 + local_Level(window, node) * tree->indent;
    const bool selected = node == tree->selected;
    // Lines are drawn before the box, whose fill then hides the part that runs behind it.
    local_Lines(dc, window, tree, node, y, height);
    if (RECT box = local_Button(window, tree, node, y, height); !IsRectEmpty(&box)) {
      FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
      FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
      const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
      const LONG cx = box.left + 4, cy = box.top + 4;
      for (LONG d = -2; d <= 2; ++d) {
        SetPixel(dc, cx + d, cy, ink);
        // The horizontal stroke alone makes the minus of an open row; a closed one gets the
        // vertical stroke as well, making a plus.
        if (!local_Expanded(node)) SetPixel(dc, cx, cy + d, ink);
      }
    }
    SIZE extent{};
    GetTextExtentPoint32W(dc, node->text.c_str(), static_cast<int>(node->text.size()), &extent);
    if (selected) {
      RECT mark{x, y, x + extent.cx + 2, y + height};
      FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOutW(dc, x + 1, y + 1, node->text.c_str(), static_cast<int>(node->text.size()));
  }
  // The earlier font goes back into the device context before EndPaint gives it up.
  SelectObject(dc, old);
  if ((usr_Style(window) & WS_BORDER) != 0 || (usr_ExStyle(window) & WS_EX_CLIENTEDGE) != 0)
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(window, &paint);
}

// A person's expand or collapse: TVN_ITEMEXPANDING (a nonzero answer
// keeps the row as it is), the change, TVN_ITEMEXPANDED.
void local_Toggle(HWND window, Tree* tree, Node* node, UINT action) {
  NMTREEVIEWW change{};
  change.action = action;
  local_Describe(node, &change.itemNew);
  if (ctl_SendNotify(window, TVN_ITEMEXPANDINGW, &change.hdr) != 0) return;
  // TVIS_EXPANDEDONCE is not removed on collapse, so it records that the row has been open at some
  // time.
  if (action == TVE_EXPAND) node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else node->state &= ~static_cast<UINT>(TVIS_EXPANDED);
  // A collapsed row takes the selection from a row it hides.
  for (Node* at = tree->selected; action == TVE_COLLAPSE && at != nullptr; at = at->parent)
    if (at->parent == node) {
      // local_Select opens the parents of the node but not the node itself, so the collapse
      // stands. The parent can refuse this change, and the selection then stays on the hidden row.
      local_Select(window, tree, node, TVC_BYMOUSE);
      break;
    }
  local_Describe(node, &change.itemNew);
  ctl_SendNotify(window, TVN_ITEMEXPANDEDW, &change.hdr);
  InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tree = usr_ControlState<Tree>(window, message);
  if (tree == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
      const std::vector<Node*> visible = local_VisibleList(tree);
      const int top = message == WM_VSCROLL ? usr_ScrollTarget(window, SB_VERT, wParam)
                                            : usr_WheelTarget(window, SB_VERT, wParam);
      // A row number outside the list is ignored. The view remembers the node and not the number,
      // so rows added above it do not shift what is shown at the top.
      if (top >= 0 && top < static_cast<int>(visible.size()) && visible[static_cast<size_t>(top)] != tree->firstVisible) {
        tree->firstVisible = visible[static_cast<size_t>(top)];
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    }
    case WM_SETFONT:
      tree->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(tree->font);
    case WM_GETDLGCODE:
      // Arrow keys and typed characters are claimed, so a dialog leaves them to the control.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEMW:
      return local_Insert(window, tree, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      // Either handle empties the whole tree, with a notification for each item.
      if (item == TVI_ROOT || item == nullptr) {
        while (!tree->root.children.empty()) local_Delete(window, tree, tree->root.children.back());
        tree->selected = tree->firstVisible = nullptr;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
      }
      Node* node = local_Node(tree, item);
      if (node == nullptr) return FALSE;
      local_Delete(window, tree, node);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case TVM_EXPAND: {
      Node* node = local_Node(tree, reinterpret_cast<HTREEITEM>(lParam));
      if (node == nullptr) return FALSE;
      // The action sits in the low two bits and the mask drops extra flags. Unlike local_Toggle,
      // this path sends no notifications and leaves the selection where it is.
      const UINT action = static_cast<UINT>(wParam) & 3;
      const bool open = action == TVE_EXPAND || (action == TVE_TOGGLE && !local_Expanded(node));
      if (open) node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
      else node->state &= ~static_cast<UINT>(TVIS_EXPANDED);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(tree->nodes.size());
    case TVM_GETNEXTITEM: {
      // An unknown or null handle becomes null here, which still works for relations such as
      // TVGN_ROOT and TVGN_CARET.
      Node* from = local_Node(tree, reinterpret_cast<HTREEITEM>(lParam));
      return reinterpret_cast<LRESULT>(local_Handle(local_Next(tree, from, static_cast<UINT>(wParam))));
    }
    case TVM_SELECTITEM: {
      Node* node = lParam == 0 ? nullptr : local_Node(tree, reinterpret_cast<HTREEITEM>(lParam));
      // A null handle is a valid request to clear the selection, so it is kept apart from a handle
      // that matches nothing.
      if (lParam != 0 && node == nullptr) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET:
          return local_Select(window, tree, node, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_FIRSTVISIBLE:
          if (node == nullptr) return FALSE;
          // The parents are opened so that the node is among the visible rows; the top row is
          // looked up in that list.
          for (Node* at = node->parent; at != nullptr && at->parent != nullptr; at = at->parent) at->state |= TVIS_EXPANDED;
          tree->firstVisible = node;
          InvalidateRect(window, nullptr, TRUE);
          return TRUE;
        case TVGN_DROPHILITE:
          return TRUE;
        default:
          return FALSE;
      }
    }
    case TVM_ENSUREVISIBLE: {
      Node* node = local_Node(tree, reinterpret_cast<HTREEITEM>(lParam));
      if (node == nullptr) return FALSE;
      for (Node* at = node->parent; at != nullptr && at->parent != nullptr; at = at->parent) at->state |= TVIS_EXPANDED;
      return TRUE;
    }
    case TVM_GETITEMW:
    case TVM_GETITEMSTATE: {
      if (message == TVM_GETITEMSTATE) {
        // This message passes the handle in wParam and the wanted bits in lParam, with no
        // structure. An unknown handle answers 0.
        Node* node = local_Node(tree, reinterpret_cast<HTREEITEM>(wParam));
        return node != nullptr ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
      }
      auto* item = reinterpret_cast<TVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      Node* node = local_Node(tree, item->hItem);
      if (node == nullptr) return FALSE;
      if ((item->mask & TVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
        usr_CopyOut(node->text, item->pszText, item->cchTextMax);
      }
      // An empty stateMask asks for all the bits.
      if ((item->mask & TVIF_STATE) != 0) item->state = node->state & (item->stateMask != 0 ? item->stateMask : ~0u);
      if ((item->mask & TVIF_IMAGE) != 0) item->iImage = node->image;
      if ((item->mask & TVIF_SELECTEDIMAGE) != 0) item->iSelectedImage = node->selectedImage;
      // Real children override the stored flag; it counts only while the item has none.
      if ((item->mask & TVIF_CHILDREN) != 0) item->cChildren = node->children.empty() ? node->childrenFlag : 1;
      if ((item->mask & TVIF_PARAM) != 0) item->lParam = node->lParam;
      return TRUE;
    }
    case TVM_SETITEMW: {
      auto* item = reinterpret_cast<const TVITEMW*>(lParam);
      Node* node = item != nullptr ? local_Node(tree, item->hItem) : nullptr;
      if (node == nullptr) return FALSE;
      local_SetFields(node, *item);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return FALSE;
      // The caller puts the item handle at the start of the rectangle's memory, so it has to be
      // read before the result is written there.
      Node* node = local_Node(tree, *reinterpret_cast<HTREEITEM*>(lParam));
      if (node == nullptr) return FALSE;
      const std::vector<Node*> visible = local_VisibleList(tree);
      auto at = std::find(visible.begin(), visible.end(), node);
      auto first = std::find(visible.begin(), visible.end(), local_Next(tree, nullptr, TVGN_FIRSTVISIBLE));
      // Rows above the top one have no rectangle. Rows below the bottom of the window still get
      // one.
      if (at == visible.end() || at < first) return FALSE;
      const LONG height = ctl_FontHeight(tree->font) + 2;
      // With rows 18 pixels high, the second row after the top one starts at 2 * 18 = 36.
      const LONG y = static_cast<LONG>(at - first) * height;
      // A nonzero wParam asks for the part from the text column onward; zero gives the full row.
      const LONG x = wParam != 0 ? 2 + local_Level(window, node) * tree->indent : 0;
      *rect = RECT{x, y, usr_ClientSize(window).cx, y + height};
      return TRUE;
    }
    case TVM_GETVISIBLECOUNT:
      return usr_ClientSize(window).cy / (ctl_FontHeight(tree->font) + 2);
    case TVM_GETINDENT:
      return tree->indent;
    case TVM_SETINDENT:
      tree->indent = static_cast<int>(wParam);
      return 0;
    case TVM_SETIMAGELIST:
    case TVM_GETIMAGELIST:
      return 0;
    case TVM_SORTCHILDREN: {
      Node* node = lParam == 0 ? &tree->root : local_Node(tree, reinterpret_cast<HTREEITEM>(lParam));
      if (node == nullptr) return FALSE;
      // Only direct children are put in order, and items with equal texts keep their relative
      // places.
      std::stable_sort(node->children.begin(), node->children.end(),
                       [](const Node* a, const Node* b) { return ctl_Compare(a->text, b->text) < 0; });
      return TRUE;
    }
    case WM_KEYDOWN: {
      Node* from = tree->selected;
      Node* next = nullptr;
      // With nothing selected, the down key starts at the first top-level item.
      if (wParam == VK_DOWN) next = from != nullptr ? local_Next(tree, from, TVGN_NEXTVISIBLE) : local_Next(tree, nullptr, TVGN_ROOT);
      if (wParam == VK_UP && from != nullptr) next = local_Next(tree, from, TVGN_PREVIOUSVISIBLE);
      if ((wParam == VK_RIGHT || wParam == VK_LEFT) && from != nullptr) {
        if (wParam == VK_RIGHT) from->state |= TVIS_EXPANDED;
        else from->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        InvalidateRect(window, nullptr, TRUE);
      }
      if (next != nullptr) local_Select(window, tree, next, TVC_BYKEYBOARD);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      const LONG height = ctl_FontHeight(tree->font) + 2;
      const std::vector<Node*> visible = local_VisibleList(tree);
      auto first = std::find(visible.begin(), visible.end(), local_Next(tree, nullptr, TVGN_FIRSTVISIBLE));
      const LONG y = GET_Y_LPARAM(lParam);
      // A click above the client area or below the last row selects nothing. Dividing gives the
      // row: y 40 with rows of 18 is row 2, counted from the top one.
      if (y < 0 || first == visible.end() || y / height >= visible.end() - first) return 0;
      Node* node = *(first + y / height);
      const RECT box = local_Button(window, tree, node, (y / height) * height, height);
      // The button's whole column toggles the row, as the real control's does.
      const RECT column{box.left - 3, (y / height) * height, box.right + 3, (y / height + 1) * height};
      // The box must be tested for emptiness first: widening an empty one gives a column from -3
      // to 3, which would catch clicks at the left edge of rows without a button.
      if (!IsRectEmpty(&box) && PtInRect(&column, POINT{GET_X_LPARAM(lParam), y})) {
        local_Toggle(window, tree, node, local_Expanded(node) ? TVE_COLLAPSE : TVE_EXPAND);
        return 0;
      }
      local_Select(window, tree, node, TVC_BYMOUSE);
      return 0;
    }
    // The nodes are deleted one by one while the window still exists, so the parent gets its
    // TVN_DELETEITEM for each.
    case WM_DESTROY:
      while (!tree->root.children.empty()) local_Delete(window, tree, tree->root.children.back());
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      local_Paint(window, tree);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The bar follows the shown rows after every message: unless
// TVS_NOSCROLL, the tree takes WS_VSCROLL while its rows overflow and
// drops it when they fit, as the real control does.
LRESULT CALLBACK local_ProcWithBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer is kept and returned unchanged, whatever the bar work below does.
  const LRESULT result = local_Proc(window, message, wParam, lParam);
  if (message == WM_NCDESTROY || message == WM_NCCREATE || (usr_Style(window) & TVS_NOSCROLL) != 0) return result;
  if (auto* tree = usr_StateOf<Tree>(window)) {
    const std::vector<Node*> visible = local_VisibleList(tree);
    const auto first = std::find(visible.begin(), visible.end(), local_Next(tree, nullptr, TVGN_FIRSTVISIBLE));
    const int top = first != visible.end() ? static_cast<int>(first - visible.begin()) : 0;
    // This is the number of whole rows that fit. A vertical bar takes width and not height, so
    // adding or removing it does not change the count.
    const int rows = static_cast<int>(usr_ClientSize(window).cy) / (ctl_FontHeight(tree->font) + 2);
    const bool overflow = static_cast<int>(visible.size()) > rows;
    // The style goes on before the bar is set and comes off after it, so usr_SetRowsBar runs only
    // while the window has WS_VSCROLL.
    if (overflow) usr_SetStyleBits(window, WS_VSCROLL, 0);
    if ((usr_Style(window) & WS_VSCROLL) != 0)
      usr_SetRowsBar(window, SB_VERT, static_cast<int>(visible.size()), rows, top, false);
    if (!overflow) usr_SetStyleBits(window, 0, WS_VSCROLL);
  }
  return result;
}

// The class is registered with the wrapper, not with local_Proc, so the bar is updated for
// messages from every source. The constant exists for the side effect of its initialiser.
[[maybe_unused]] const bool g_registered =
    usr_AddBuiltinClass(UsrBuiltinClass{WC_TREEVIEWW, local_ProcWithBar, CS_DBLCLKS, 0});

}  // namespace
