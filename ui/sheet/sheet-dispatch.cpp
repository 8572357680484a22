// The page message dispatch: every page procedure maps its messages to one
// of 25 slots, takes the default callback of the slot for its page kind (or
// its own), and lets the engine run it with a ControlContext of the page.
// The callbacks call the control handlers of the page's records.
#include "common/module.h"
#include "ctl-types.h"
#include "sheet-host.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

constexpr LONG kLastSlot = 24;

// PSN_* codes as the slot table's signed 16-bit notification column.
constexpr SHORT local_Code(UINT code) { return static_cast<SHORT>(static_cast<LONG>(code)); }

constexpr PageCallbackTable local_Table(PageCallback init) {
  PageCallbackTable table{};
  table.slots[0] = ui_RouteControlMessage;
  table.slots[1] = init;
  table.slots[2] = ui_DefSetActive;
  table.slots[3] = ui_DefKillActive;
  table.slots[4] = ui_DefReset;
  table.slots[5] = ui_DefApply;
  table.slots[6] = ui_DefHelp;
  table.slots[8] = ui_RouteControlMessage;
  table.slots[9] = ui_RouteControlMessage;
  table.slots[10] = ui_DefHelp;
  table.slots[11] = ui_DefHelp;
  table.slots[12] = ui_DefMeasureItem;
  table.slots[13] = ui_RouteControlMessage;
  table.slots[14] = ui_DefEraseBackground;
  table.slots[15] = ui_RouteControlMessage;
  table.slots[16] = ui_DefPaintMessages;
  table.slots[17] = ui_DefPaintMessages;
  table.slots[18] = ui_DefPaintMessages;
  table.slots[21] = ui_DefGetPageIndex;
  table.slots[22] = ui_RouteControlMessage;
  table.slots[23] = ui_RouteControlMessage;
  table.slots[24] = ui_DefShowMessages;
  return table;
}

const PageCallbackTable* local_TableOf(SHORT pageKind) {
  switch (pageKind) {
    case UI_KIND_PAGE: return &PageCallbackTables[0];
    case UI_KIND_SUBSHEET: return &PageCallbackTables[1];
    case UI_KIND_SUBDIALOG: return &PageCallbackTables[2];
    default: return nullptr;
  }
}

// The record a routed message names: by control id among the page's records
// and then the common ones, or (key and scroll messages) by the window of
// each of the page's records.
const ControlRecord* local_FindRecord(HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                                      const PageMessageInfo* info) {
  const bool byWindow = message == WM_VKEYTOITEM || message == WM_HSCROLL || message == WM_VSCROLL;
  if (byWindow) {
    HWND control = reinterpret_cast<HWND>(lParam);
    for (LONG i = 0; info->records && i < info->count; ++i) {
      const ControlRecord* r = &info->records[i];
      if (r->controlId != UI_NONE && control && GetDlgItem(page, r->controlId) == control) return r;
    }
    return nullptr;
  }
  LONG id = message == WM_COMMAND ? LOWORD(wParam) : static_cast<LONG>(wParam);
  for (LONG i = 0; info->records && i < info->count; ++i) {
    if (info->records[i].controlId == id) return &info->records[i];
  }
  for (const ControlRecord& r : CommonControlRecords) {
    if (r.controlId == id) return &r;
  }
  return nullptr;
}

}  // namespace

const MessageSlotRow MessageSlotTable[UI_SLOT_ROWS + 1] = {
    {WM_COMMAND, 0, 0},
    {WM_INITDIALOG, 0, 1},
    {WM_NOTIFY, local_Code(PSN_SETACTIVE), 2},
    {WM_NOTIFY, local_Code(PSN_KILLACTIVE), 3},
    {WM_NOTIFY, local_Code(PSN_RESET), 4},
    {WM_NOTIFY, local_Code(PSN_APPLY), 5},
    {WM_NOTIFY, local_Code(PSN_HELP), 6},
    {WM_NOTIFY, local_Code(TCN_SELCHANGE), 7},
    {WM_VSCROLL, 0, 8},
    {WM_HSCROLL, 0, 9},
    {WM_HELP, 0, 10},
    {WM_CONTEXTMENU, 0, 11},
    {WM_MEASUREITEM, 0, 12},
    {WM_DRAWITEM, 0, 13},
    {WM_ERASEBKGND, 0, 14},
    {WM_VKEYTOITEM, 0, 15},
    {WM_QUERYNEWPALETTE, 0, 16},
    {WM_PALETTECHANGED, 0, 17},
    {WM_PAINT, 0, 18},
    {WM_MOUSEMOVE, 0, 19},
    {WM_DESTROY, 0, 20},
    {static_cast<WORD>(WM_UI_GETPAGEINDEX), 0, 21},
    {static_cast<WORD>(WM_UI_GETCONTROLDATA), 0, 22},
    {static_cast<WORD>(WM_UI_CONTROLMESSAGE), 0, 23},
    {static_cast<WORD>(WM_UI_SHOWMESSAGES), 0, 24},
    {0, 0, 0},
};

const PageCallbackTable PageCallbackTables[3] = {
    local_Table(ui_DefInitPage),
    local_Table(ui_DefInitSubSheetPage),
    local_Table(ui_DefInitDialog),
};

// ui_LookupMessageSlot: see the header. A WM_NOTIFY matches only the row of
// its notification code; lParam must then be its NMHDR.
BOOL ui_LookupMessageSlot(UINT message, WPARAM wParam, LPARAM lParam, SHORT pageKind, PageCallback* callback,
                          LONG* slot) {
  (void)wParam;
  if (slot) *slot = -1;
  if (callback) *callback = nullptr;
  const MessageSlotRow* found = nullptr;
  for (const MessageSlotRow* row = MessageSlotTable; row->message != 0; ++row) {
    if (row->message != message) continue;
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || local_Code(header->code) != row->notification) continue;
    }
    found = row;
    break;
  }
  const PageCallbackTable* table = local_TableOf(pageKind);
  if (!found || !table) return FALSE;
  if (callback) *callback = table->slots[found->slot];
  if (slot) *slot = found->slot;
  return TRUE;
}

// ui_SelectSlotCallback: see the header.
BOOL ui_SelectSlotCallback(PageCallback callback, LONG callbackSlot, PageCallback* selected, LONG slot) {
  if (!selected || callbackSlot < 0 || slot < 0 || callbackSlot > kLastSlot || slot > kLastSlot) return FALSE;
  if (callbackSlot == slot) *selected = callback;
  return TRUE;
}

// ui_DispatchPageMessage: see the header. The owner is the frame for a page
// of the sheet, else the owner of the page's SheetSession (none before the
// dialog is initialised).
INT_PTR ui_DispatchPageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               SHORT pageKind, PageCallback callback) {
  if (!callback) return 0;
  const ControlRecord* records = nullptr;
  LONG count = 0;
  ui_GetPageControls(window, pageIndex, &records, &count);
  HWND owner = nullptr;
  if (pageKind == UI_KIND_PAGE) {
    owner = GetParent(window);
  } else if (SheetSession* session = ui_GetSheetSession(window)) {
    owner = session->owner;
  }
  auto* context = static_cast<ControlContext*>(GlobalAlloc(GPTR, sizeof(ControlContext)));
  if (!context) return 0;
  ctx_Init(context, window, owner, pageIndex, static_cast<LONG>(message), pageKind);
  PageMessageInfo info{context, records, count, pageKind};
  INT_PTR result = callback(window, message, wParam, lParam, pageIndex, &info);
  if (context->refreshIds) GlobalFree(context->refreshIds);
  GlobalFree(context);
  return result;
}

// ui_CallControlHandlers: see the header. A record without an own handler
// and without a type handler is skipped.
LONG ui_CallControlHandlers(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* records, LONG count, LONG defaultResult) {
  if (!context) return defaultResult;
  LONG remembered = defaultResult;
  for (LONG i = 0; records && i < count; ++i) {
    const ControlRecord* record = &records[i];
    context->nextHandler = ctl_GetTypeHandler(record->type);
    ControlHandler handler = record->handler ? record->handler : context->nextHandler;
    if (!handler) continue;
    context->message = static_cast<LONG>(message);
    LONG result = handler(context, message, wParam, lParam, record, record->extra);
    if (result == defaultResult) continue;
    if (message == WM_UI_VALIDATE) {
      context->nextHandler = nullptr;
      return result;
    }
    remembered = result;
  }
  context->nextHandler = nullptr;
  return remembered;
}

// ui_RouteControlMessage: the one record a control message names gets it.
// 1 for another message or no such record (-1, the list's own action, for
// WM_VKEYTOITEM); the handler's result, or 0 (-1 for WM_VKEYTOITEM) for a
// record without a handler. A handler's outcome 1 refreshes the page.
INT_PTR ui_RouteControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               PageMessageInfo* info) {
  (void)pageIndex;
  switch (message) {
    case WM_COMMAND: case WM_DRAWITEM: case WM_MEASUREITEM: case WM_VKEYTOITEM:
    case WM_HSCROLL: case WM_VSCROLL: case WM_UI_GETCONTROLDATA: case WM_UI_CONTROLMESSAGE:
      break;
    default:
      return 1;
  }
  if (!info || !info->context) return 1;
  const INT_PTR none = message == WM_VKEYTOITEM ? -1 : 1;
  const ControlRecord* record = local_FindRecord(window, message, wParam, lParam, info);
  if (!record) return none;
  ControlContext* context = info->context;
  context->nextHandler = ctl_GetTypeHandler(record->type);
  ControlHandler handler = record->handler ? record->handler : context->nextHandler;
  INT_PTR result = message == WM_VKEYTOITEM ? -1 : 0;
  if (handler) {
    context->message = static_cast<LONG>(message);
    result = handler(context, message, wParam, lParam, record, record->extra);
  }
  if (context->outcome == 1) {
    ui_RefreshPage(context, context->refreshIds);
    if (context->refreshIds) GlobalFree(context->refreshIds);
    context->refreshIds = nullptr;
    context->outcome = 0;
  }
  context->nextHandler = nullptr;
  return result;
}

// ui_RunPageProcedure: the page procedure contract with its page
// index, kind and own slot callbacks. 0 for a message without a slot, for
// an own callback whose slot is out of range, and without parameters.
INT_PTR ui_RunPageProcedure(const PageProcedureParams* params, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!params) return 0;
  PageCallback callback = nullptr;
  LONG slot = -1;
  if (!ui_LookupMessageSlot(message, wParam, lParam, params->pageKind, &callback, &slot)) return 0;
  for (LONG i = 0; params->own && i < params->ownCount; ++i) {
    if (!ui_SelectSlotCallback(params->own[i].callback, params->own[i].slot, &callback, slot)) return 0;
  }
  return ui_DispatchPageMessage(window, message, wParam, lParam, params->pageIndex, params->pageKind, callback);
}
