// The default callbacks of the page lifecycle: dialog initialisation,
// activation, deactivation, apply and reset with their sheet-level steps,
// and the small defaults (row heights, queued messages, page index,
// painting, help, read-only pages).
#include <string>
#include <string_view>

#include "chk.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/module.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/spl.h"
#include "ctl-types.h"
#include "sheet-help.h"
#include "sheet-host.h"
#include "sheet.h"
#include "tip-windows.h"
#include "ui-utils.h"

namespace {

constexpr LONG kTipWidth = 256;
constexpr int kCaptionChars = 128;

bool local_IsNotify(UINT message, LPARAM lParam, UINT code) {
  return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == code;
}

// A notification copied from the caller (a PSHNOTIFY) with its code forced.
PSHNOTIFY local_Notification(HWND window, LPARAM lParam, UINT code) {
  PSHNOTIFY notify{};
  if (lParam) notify = *reinterpret_cast<const PSHNOTIFY*>(lParam);
  if (!lParam) notify.hdr.hwndFrom = GetParent(window);
  notify.hdr.code = code;
  return notify;
}

// The sub-dialog title item's text, line feeds removed, as the window text.
void local_SetTitleFromItem(HWND window, UiState* state) {
  if (!state || state->subDialogTitleItem == 0) return;
  WORD type = 0;
  WORD options = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (ddm_GetItemInfo(state->session, static_cast<DDMID>(state->subDialogTitleItem), &type, &options, &text, &item,
                      &status) &&
      text) {
    std::u16string title;
    for (const WCHAR* p = text; *p; ++p) {
      if (*p != u'\n') title.push_back(*p);
    }
    SetWindowTextW(window, title.c_str());
  }
  ddm_FreeItem(&item);
  state->subDialogTitleItem = 0;
}

// After a rebuild the paper is the driver's paper of its form number.
void local_FixPaperForm(UiState* state, ControlContext* context) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  if (fmap_GetValue(8, context->devmode, context->printerData, &type, &size, holder) != 0) return;
  DWORD form = static_cast<DWORD>(val_GetInt(CMN_TYPE_SHORT, holder));
  DWORD paper = 0;
  if (spl_FindDriverPaperForForm(state->printer, form, &paper) == 1)
    fmap_SetTyped(context->devmode, context->printerData, 8, type, static_cast<int>(paper));
}

// The apply-time fix-ups, each only after the one before succeeded.
void local_SyncForApply(UiState* state, ControlContext* context) {
  DriverDevmode* dm = context->devmode;
  PrinterDataBuffer* pd = context->printerData;
  (void)(ddm_SyncFormName(context->session, state->printer, dm, pd) && ddm_SyncTrueTypeOption(dm, pd, 292) &&
         ddm_SyncGroupMask(dm, pd) && ddm_SyncDefaultSource(dm, pd) && ddm_SyncIcmMethod(dm, pd) &&
         ddm_SyncColorField(dm, pd) && ddm_SyncScaleField(dm) && ddm_SyncPaperDimFields(dm));
}

}  // namespace

// ui_ReportSheetResult: CPSUI_OK through the host callback for the first
// page handle. 0 without a host or page handles.
BOOL ui_ReportSheetResult(UiState* state) {
  if (!state || !state->hostCallback || !state->pageHandles || !state->pageHandles[0]) return FALSE;
  auto callback = reinterpret_cast<PFNCOMPROPSHEET>(state->hostCallback);
  callback(state->hostHandle, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(state->pageHandles[0]), CPSUI_OK);
  return TRUE;
}

// ui_InitPageDialog: the SheetSession enters the window, the records of the
// page are given out and their states made, then the handlers get the
// message. 0 without a session, records or states.
LONG ui_InitPageDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SheetSession* session,
                       LONG pageIndex, ControlContext* context, const ControlRecord** records, LONG* count,
                       SHORT pageKind) {
  if (records) *records = nullptr;
  if (count) *count = 0;
  if (!session || !context) return 0;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
  UiState* state = session->uiState;
  local_SetTitleFromItem(window, state);
  const ControlRecord* pageRecords = nullptr;
  LONG n = 0;
  ui_GetPageControls(window, pageIndex, &pageRecords, &n);
  if (records) *records = pageRecords;
  if (count) *count = n;
  ctx_Init(context, window, session->owner, pageIndex, static_cast<LONG>(message), pageKind);
  if (state && !ui_GetTooltipWindow(state, pageKind)) ui_SetTooltipWindow(state, pageKind, tip_CreateWindow(window, kTipWidth));
  if (!pageRecords || n <= 0) return 0;
  if (!ui_CreateControlStates(window, context, session, pageRecords, n)) return 0;
  return ui_CallControlHandlers(context, WM_INITDIALOG, wParam, lParam, pageRecords, n, 0);
}

// ui_DefInitPage: a page of the sheet; its PROPSHEETPAGEW's lParam is the
// SheetSession, whose owner becomes the frame when it has none.
INT_PTR ui_DefInitPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  if (message != WM_INITDIALOG || !info) return 1;
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* session = page ? reinterpret_cast<SheetSession*>(page->lParam) : nullptr;
  if (session && !session->owner) session->owner = GetParent(window);
  LONG result = ui_InitPageDialog(window, message, wParam, lParam, session, pageIndex, info->context, &info->records,
                                  &info->count, info->pageKind);
  ui_SetPendingReload(window, pageIndex, 0);
  return result;
}

// ui_DefInitSubSheetPage: a page of a sub-sheet, without filling the owner.
INT_PTR ui_DefInitSubSheetPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               PageMessageInfo* info) {
  if (message != WM_INITDIALOG || !info) return 1;
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* session = page ? reinterpret_cast<SheetSession*>(page->lParam) : nullptr;
  LONG result = ui_InitPageDialog(window, message, wParam, lParam, session, pageIndex, info->context, &info->records,
                                  &info->count, info->pageKind);
  ui_SetPendingReload(window, pageIndex, 0);
  return result;
}

// ui_DefInitDialog: a sub-dialog (lParam: its SheetSession); it shows its
// values at once, as an activation would.
INT_PTR ui_DefInitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                         PageMessageInfo* info) {
  if (message != WM_INITDIALOG || !info) return 1;
  auto* session = reinterpret_cast<SheetSession*>(lParam);
  ui_InitPageDialog(window, message, wParam, lParam, session, pageIndex, info->context, &info->records, &info->count,
                    info->pageKind);
  ui_SetPendingReload(window, pageIndex, 0);
  PSHNOTIFY notify = local_Notification(window, 0, PSN_SETACTIVE);
  return ui_OnSetActive(info->context, window, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&notify), info->records,
                        info->count);
}

// ui_OnSetActive: the values of the page are loaded, evaluated and shown.
// Returns 0 (also when a step fails: the page then shows what it had).
LONG ui_OnSetActive(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    const ControlRecord* records, LONG count) {
  SheetSession* session = ui_GetSheetSession(window);
  UiState* state = session ? session->uiState : nullptr;
  if (!context || !context->session || !cmn_GetResourceModule() || !state || !context->devmode ||
      !context->printerData || context->pageIndex == UI_NO_PAGE)
    return 0;
  state->activePage = context->pageIndex;
  if (wParam != UI_REACTIVATE) ui_ResetUnit(state);
  bool rebuilt = false;
  if (ui_GetPendingReload(window, context->pageIndex) == 1) {
    if (!ui_CreateControlStates(window, context, session, records, count)) return 0;
    rebuilt = true;
  }
  ui_SetPendingReload(window, context->pageIndex, 0);
  state->sheetStepDone = 0;
  if (rebuilt) local_FixPaperForm(state, context);
  if (!ui_LoadControlValues(context, records, count) || !ui_SyncControlStates(context, records, count) ||
      !ui_EvaluateConstraints(context, records, count, UI_EVAL_ACTIVATE, nullptr) ||
      !ui_SyncControlStates(context, records, count))
    return 0;
  ui_CallControlHandlers(context, message, wParam, lParam, records, count, 0);
  ui_UpdateLabels(context, records, count, UI_LABELS_ACTIVATE);
  if (!state->permission) {
    PageMessageInfo info{context, records, count, context->pageKind};
    ui_MakePageReadOnly(window, context->pageIndex, &info);
  }
  return 0;
}

INT_PTR ui_DefSetActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info) {
  (void)pageIndex;
  if (!info || !local_IsNotify(message, lParam, PSN_SETACTIVE)) return 1;
  return ui_OnSetActive(info->context, window, message, wParam, lParam, info->records, info->count);
}

// ui_OnKillActive: the handlers may refuse (1) to let the page go; the page
// then shows its values again.
LONG ui_OnKillActive(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* records, LONG count) {
  if (!context || context->pageIndex == UI_NO_PAGE) return 0;
  LONG result = ui_CallControlHandlers(context, message, wParam, lParam, records, count, 0);
  if (result == 1) {
    PSHNOTIFY notify = local_Notification(window, lParam, PSN_SETACTIVE);
    ui_OnSetActive(context, window, WM_NOTIFY, UI_REACTIVATE, reinterpret_cast<LPARAM>(&notify), records, count);
  }
  return result;
}

INT_PTR ui_DefKillActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                         PageMessageInfo* info) {
  (void)pageIndex;
  if (!info || !local_IsNotify(message, lParam, PSN_KILLACTIVE)) return 1;
  LONG result = ui_OnKillActive(info->context, window, message, wParam, lParam, info->records, info->count);
  SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
  return result;
}

// ui_OnApply: the first page of an apply runs the sheet-level step; every
// page lets its handlers store and then releases its states. A page whose
// handler refuses keeps its states (and the sheet-level step runs again at
// the next apply).
LONG ui_OnApply(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                const ControlRecord* records, LONG count, SHORT pageKind) {
  (void)message;
  SheetSession* session = ui_GetSheetSession(window);
  UiState* state = session ? session->uiState : nullptr;
  if (!context || !state) return 0;
  if (pageKind != UI_KIND_PAGE) ui_SetTooltipWindow(state, UI_KIND_SUBDIALOG, nullptr);
  PSHNOTIFY notify = local_Notification(window, lParam, PSN_APPLY);
  if (!state->sheetStepDone) {
    if (pageKind == UI_KIND_PAGE) {
      SettingValue accountCheck{};
      if (!ctx_GetSettingValue(context, 1339, &accountCheck)) return 0;
      if (context->session) local_SyncForApply(state, context);
      state->sheetApplied = 1;
      ui_ReportSheetResult(state);
      if (notify.lParam == 0) {
        if (!ses_SaveParentSet(session)) return 0;
        state->sheetApplied = 1;
      }
    } else if (context->owner) {
      SendMessageW(GetParent(context->owner), PSM_CHANGED, reinterpret_cast<WPARAM>(context->owner), 0);
    }
    state->sheetStepDone = 1;
  }
  if (context->pageIndex == UI_NO_PAGE) return 0;
  LONG result = ui_CallControlHandlers(context, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&notify), records, count, 0);
  if (result != 0) {
    // The page stays open on its states; the next apply runs the
    // sheet-level step again.
    state->sheetStepDone = 0;
    return result;
  }
  ui_ReleaseControlStates(context, records, count);
  ui_SetPendingReload(window, context->pageIndex, 1);
  return result;
}

INT_PTR ui_DefApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  (void)pageIndex;
  if (!info || !local_IsNotify(message, lParam, PSN_APPLY)) return 1;
  LONG result = ui_OnApply(info->context, window, message, wParam, lParam, info->records, info->count, info->pageKind);
  SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
  return result;
}

// ui_OnReset: the first page of a reset restores the settings (from the
// Apply button's copy when there is one); every page lets its controls drop
// their edits and releases its states. Returns the handlers' result.
LONG ui_OnReset(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                const ControlRecord* records, LONG count, SHORT pageKind) {
  (void)message;
  SheetSession* session = ui_GetSheetSession(window);
  UiState* state = session ? session->uiState : nullptr;
  if (!context || !state) return 0;
  ui_SetTooltipWindow(state, pageKind, nullptr);
  if (!state->sheetStepDone) {
    ses_RestoreCurrentSet(session, 0);
    state->sheetStepDone = 1;
    if (pageKind == UI_KIND_PAGE && state->sheetApplied) ui_ReportSheetResult(state);
  }
  if (context->pageIndex == UI_NO_PAGE) return 0;
  ui_CallControlHandlers(context, WM_UI_RESTORE, 0, 0, records, count, 0);
  PSHNOTIFY notify = local_Notification(window, lParam, PSN_RESET);
  LONG result = ui_CallControlHandlers(context, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&notify), records, count, 0);
  ui_ReleaseControlStates(context, records, count);
  ui_SetPendingReload(window, context->pageIndex, 1);
  return result;
}

INT_PTR ui_DefReset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  (void)pageIndex;
  if (!info || !local_IsNotify(message, lParam, PSN_RESET)) return 1;
  ui_OnReset(info->context, window, message, wParam, lParam, info->records, info->count, info->pageKind);
  return 1;
}

// ui_DefMeasureItem: the row height of the owner-drawn list wParam names.
INT_PTR ui_DefMeasureItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                          PageMessageInfo* info) {
  (void)pageIndex;
  (void)info;
  if (message != WM_MEASUREITEM || !lParam) return 1;
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  measure->itemHeight = static_cast<UINT>(ctl_GetListItemHeight(window, static_cast<LONG>(wParam)));
  return 0;
}

// ui_DefEraseBackground: the first erase of a page posts the queued check
// messages to it. Always 0: the background is erased as usual.
INT_PTR ui_DefEraseBackground(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                              PageMessageInfo* info) {
  (void)wParam;
  (void)lParam;
  (void)pageIndex;
  (void)info;
  if (message != WM_ERASEBKGND) return 1;
  UiState* state = ui_GetUiState(window);
  if (!state || state->messagesHandled) return 0;
  state->messagesHandled = 1;
  LONG status = 1;
  if (chk_GetMessage(state->checkMessages, 0, &status) && status == 0)
    PostMessageW(window, WM_UI_SHOWMESSAGES, 0, 0);
  return 0;
}

// ui_DefShowMessages: the queued messages in warning boxes of the page,
// then the queue is freed. 1 when shown; 0 without queue, UiState,
// resource module or caption.
INT_PTR ui_DefShowMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info) {
  (void)wParam;
  (void)lParam;
  (void)pageIndex;
  (void)info;
  if (message != WM_UI_SHOWMESSAGES) return 1;
  UiState* state = ui_GetUiState(window);
  HMODULE resources = cmn_GetResourceModule();
  WCHAR caption[kCaptionChars] = {};
  if (!state || !state->checkMessages || !resources ||
      LoadStringW(resources, UI_STR_CAPTION, caption, kCaptionChars) <= 0)
    return 0;
  UINT style = MB_ICONWARNING | (ui_IsRtlResource() ? MB_RTLREADING | MB_RIGHT : 0);
  for (LONG i = 0; i < 2; ++i) {
    const WCHAR* text = chk_GetMessage(state->checkMessages, i, nullptr);
    if (text) MessageBoxW(window, text, caption, style);
  }
  chk_FreeMessages(&state->checkMessages);
  state->messagesHandled = 0;
  return 1;
}

// ui_DefGetPageIndex: the page index into the LONG lParam points to.
INT_PTR ui_DefGetPageIndex(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info) {
  (void)window;
  (void)wParam;
  (void)info;
  if (message != WM_UI_GETPAGEINDEX) return 1;
  if (lParam) *reinterpret_cast<LONG*>(lParam) = pageIndex;
  return 0;
}

// ui_DefPaintMessages: the handlers paint and realise their palettes.
INT_PTR ui_DefPaintMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                            PageMessageInfo* info) {
  (void)window;
  (void)pageIndex;
  if (!info || (message != WM_PAINT && message != WM_QUERYNEWPALETTE && message != WM_PALETTECHANGED)) return 1;
  return ui_CallControlHandlers(info->context, message, wParam, lParam, info->records, info->count, 0);
}

// ui_DefHelp: the sheet's Help button, F1 and the right mouse button.
INT_PTR ui_DefHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  (void)info;
  if (!local_IsNotify(message, lParam, PSN_HELP) && message != WM_HELP && message != WM_CONTEXTMENU) return 1;
  return ui_ShowHelp(window, message, wParam, lParam, pageIndex);
}

namespace {

// A static text or a group box title: words about the controls around it.
bool local_IsText(HWND control) {
  WCHAR name[16] = {};
  GetClassNameW(control, name, 16);
  const std::u16string_view kind(name);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  if (kind == u"Static") {
    const DWORD type = style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
  }
  return kind == u"Button" && (style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The texts of a read-only page that no record names, as control or as
// label (a group box, a label of several controls, a label without an id),
// are disabled like the controls they speak of, so the page's words are all
// grey.
void local_DisableUnnamedTexts(HWND window, PageMessageInfo* info) {
  auto named = [info](LONG id) {
    for (const ControlRecord& record : CommonControlRecords)
      if (record.controlId == id || record.labelId == id) return true;
    for (LONG i = 0; info && info->records && i < info->count; ++i)
      if (info->records[i].controlId == id || info->records[i].labelId == id) return true;
    return false;
  };
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowEnabled(child) || !local_IsText(child)) continue;
    // A text without an id (0xFFFF in its template) is named by nobody.
    const LONG id = GetDlgCtrlID(child);
    const bool idless = id == -1 || id == 0xFFFF || id == UI_NONE;
    if (!idless && named(id)) continue;
    EnableWindow(child, FALSE);
  }
}

}  // namespace

// ui_MakePageReadOnly: the controls of a sheet without permission: the
// common records first, then the page's; record flag bit 0 keeps a control
// enabled; the read-only list is shown disabled; the texts no record names
// are disabled too; then each label follows its controls.
BOOL ui_MakePageReadOnly(HWND window, LONG pageIndex, PageMessageInfo* info) {
  if (!window) return FALSE;
  auto apply = [window](const ControlRecord& record) {
    if (record.controlId == UI_NONE) return;
    HWND control = GetDlgItem(window, record.controlId);
    if (!control) return;
    if (record.flags) {
      if (*record.flags & UI_RECORD_KEEP_ENABLED) EnableWindow(control, TRUE);
      return;
    }
    if (!IsWindowEnabled(control)) return;
    SHORT state = 0;
    if (ui_GetControlDisplayState(window, &record, &state, nullptr) && state == UI_STATE_HIDDEN) {
      EnableWindow(control, FALSE);
      ShowWindow(control, SW_HIDE);
    } else {
      ShowWindow(control, SW_SHOW);
      EnableWindow(control, FALSE);
    }
  };
  for (const ControlRecord& record : CommonControlRecords) apply(record);
  for (LONG i = 0; info && info->records && i < info->count; ++i) apply(info->records[i]);
  const ControlList* list = ui_GetPageControlList(window, pageIndex);
  for (const LONG* id = list ? list->readOnlyIds : nullptr; id && *id != UI_NONE; ++id) {
    HWND control = GetDlgItem(window, *id);
    if (!control || !IsWindowEnabled(control)) continue;
    ShowWindow(control, SW_SHOW);
    EnableWindow(control, FALSE);
  }
  local_DisableUnnamedTexts(window, info);
  return info ? ui_FollowLabelStates(window, info->records, info->count) : TRUE;
}
