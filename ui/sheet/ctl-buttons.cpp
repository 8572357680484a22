// Push buttons: the action dispatch, sub-dialogs and sub-sheets over a
// session of their own whose settings come back to the page, the file
// dialogs' loop and documents opened with the shell.
#include <cstring>
#include <vector>

#include "common/cst.h"
#include "common/ddd.h"
#include "common/module.h"
#include "common/session.h"
#include "ctl-buttons.h"
#include "dcf.h"
#include "sheet-help.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

// Turns a button press into the action its parameters name and carries the outcome back to the
// page. Sub-dialogs and sub-sheets run on a separate session created from the page's current
// settings; afterwards those settings are copied back, the session is destroyed and the page is
// activated again. File dialogs repeat until a name is accepted, the user cancels or an error
// occurs, and a chosen file can queue controls for refresh. Documents are opened through the
// shell. The context's mode holds the action number while the action runs and is cleared at the
// end.
constexpr int kCaptionChars = 128;
constexpr int kDocumentChars = 260;
constexpr int kDocumentTable = 29;

bool local_PageRecords(HWND window, const ControlContext* context, const ControlRecord** records, LONG* count) {
  *records = nullptr;
  *count = 0;
  // The outputs are already cleared at this point, so a failure here leaves a null pointer and a
  // zero count.
  if (!context || context->pageIndex == UI_NO_PAGE) return false;
  return ui_GetPageControls(window, context->pageIndex, records, count) && *records && *count > 0;
}

void local_FocusButton(HWND window, const ControlRecord* record) {
  HWND button = GetDlgItem(window, record->controlId);
  if (button) SetFocus(button);
}

// Builds the notification that ctl_OpenSubPage passes directly to the page's own handlers, so
// leaving and re-entering the page can be run without a property sheet sending it.
PSHNOTIFY local_Notify(HWND window, UINT code) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = window;
  notify.hdr.code = code;
  return notify;
}

// The pre-check of a sub-dialog: 1 open it, 0 end with 1 (a message was
// shown), -1 end with 0.
int local_PreCheck(ControlContext* context, UiState* state, const SubDialogTarget* target) {
  ConflictResult* result = cst_AllocResult();
  if (!result) return -1;
  // The target's id is wider than a setting id; only its low 16 bits are used.
  const DDMID id = static_cast<DDMID>(target->id & 0xFFFF);
  int answer = -1;
  // Only a result of 0 goes on to resolving the change; any other leaves the answer at -1, and the
  // sub-dialog does not open.
  if (cst_CheckItem(0, state->printer, context->session, context->devmode, context->printerData, nullptr, id, 0,
                    nullptr, result, nullptr, 0) == 0) {
    WORD* changed = nullptr;
    int resolved = ui_ResolveValueChange(context->window, state->printer, 0, context->session, context->devmode,
                                         context->printerData, id, 0, nullptr, &changed, result);
    if (changed) GlobalFree(changed);
    // Three outcomes: a shown message gives 0, a failure gives -1, and everything else lets the
    // dialog open.
    answer = resolved == UI_CHANGE_MESSAGE_SHOWN ? 0 : resolved == UI_CHANGE_FAILED ? -1 : 1;
  }
  cst_FreeResult(result);
  return answer;
}

// The settings of the sub-page's session into the page's session.
bool local_TakeBack(SheetSession* page, const SheetSession* sub) {
  if (!ses_CopySettingsSet(page->current, sub->current)) return false;
  // A sub-session without a valid parent set is no error; the page's parent set is then left as it
  // is.
  if (!ses_IsSettingsSetValid(sub->parent)) return true;
  // The page's parent set is allocated only when there is something to copy into it. It stays
  // attached to the page's session afterwards.
  if (!page->parent) {
    page->parent = static_cast<SettingsSet*>(GlobalAlloc(GPTR, sizeof(SettingsSet)));
    if (!page->parent) return false;
  }
  return ses_CopySettingsSet(page->parent, sub->parent) != FALSE;
}

// Action 10: the document named by the target's string, or the driver
// data's header string for -3, opened by the shell.
void local_OpenDocument(HWND window, ControlContext* context, const ButtonParams* params) {
  const auto* id = static_cast<const LONG*>(params->target);
  if (!id) return;
  WCHAR file[kDocumentChars] = {};
  // UI_NONE takes the name from the driver data, a positive id takes it from the string resources.
  // Any other value leaves the name empty, and nothing is opened.
  if (*id == UI_NONE) {
    if (!context->session) return;
    WCHAR* text = nullptr;
    if (ddd_ReadTableString(&context->session->main, kDocumentTable, 0, &text) == DDD_OK && text) {
      ui_AppendText(file, text, kDocumentChars);
    }
    ddd_FreeMemory(text);
  } else if (*id > 0) {
    HMODULE resources = cmn_GetResourceModule();
    // A failed load resets the name, so the test below skips the shell call.
    if (!resources || LoadStringW(resources, static_cast<UINT>(*id), file, kDocumentChars) <= 0) file[0] = 0;
  }
  if (file[0]) ShellExecuteW(window, u"open", file, u"", u"", SW_SHOW);
}

}  // namespace

// ctl_PushButton: see ctl-types.h.
LONG ctl_PushButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  // Refresh messages only update how the button looks and return at once, so they can never start
  // an action.
  if (ctl_IsRefreshMessage(message, lParam)) {
    ctl_ShowButtonState(context, message, wParam, lParam, record, extra);
    return 0;
  }
  if (message == WM_COMMAND) {
    ctl_ButtonActions(context, message, wParam, lParam, record, static_cast<const ButtonParams*>(extra));
  }
  return 0;
}

// ctl_ButtonActions: see the header.
LONG ctl_ButtonActions(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const ButtonParams* params) {
  (void)message;
  (void)wParam;
  // A button without parameters has nothing to do and answers 0, while a missing record or context
  // answers 1.
  if (!params) return 0;
  if (!record || !context) return 1;
  HWND window = context->window;
  // Every case below leaves the switch with break, not return, so that the mode is cleared again
  // at the end. A new case has to do the same.
  ctx_SetMode(context, params->action);
  switch (params->action) {
    case CTL_ACTION_STORE_CLOSE:
    case CTL_ACTION_CANCEL:
    case CTL_ACTION_RESTORE: {
      if (params->action == CTL_ACTION_STORE_CLOSE) {
        ui_ActionStoreAndClose(window, context, wParam, lParam, record, params);
      } else if (params->action == CTL_ACTION_CANCEL) {
        ui_ActionCancel(window, context, wParam, lParam, record, params);
      } else {
        ui_ActionRestoreDefaults(context, record);
      }
      local_FocusButton(window, record);
      break;
    }
    case CTL_ACTION_SUBDIALOG:
    case CTL_ACTION_SUBSHEET:
      // The result is not looked at: the focus returns to the button whether or not the sub-page
      // opened.
      ctl_OpenSubPage(window, context, record, params);
      local_FocusButton(window, record);
      break;
    case CTL_ACTION_HELP: {
      // Help is requested with a hand-built PSN_HELP notification, the same one a property sheet
      // sends for its Help button.
      NMHDR help{window, 0, PSN_HELP};
      ui_ShowHelp(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help), context->pageIndex);
      break;
    }
    case CTL_ACTION_OPEN_FILE:
    case CTL_ACTION_SAVE_FILE: {
      const ControlRecord* records = nullptr;
      LONG count = 0;
      // Fetched before the dialog is shown, because the first record is needed for the outcome and
      // a page without records ends the action here.
      if (!local_PageRecords(window, context, &records, &count)) break;
      LONG result = ctl_RunFileDialog(window, context, record, params);
      // Stored for a cancel (2) and a failure (-1) as well; only 1 goes on to the refresh.
      ctx_SetActionResult(context, result);
      if (result != 1) break;
      const auto* file = static_cast<const FileDialogRecord*>(params->target);
      WORD ids[2] = {};
      LONG n = 0;
      // Zero marks an unused place in the list, so only real ids are collected.
      for (DDMID id : file->refreshIds) {
        if (id != 0) ids[n++] = id;
      }
      // With no ids collected the append is skipped but the outcome is still set; a failed append
      // leaves it unset.
      if (n > 0 && !ctx_AppendRefreshIds(context, ids, n)) break;
      ctx_SetOutcome(context, 1, context->refreshIds, &records[0]);
      break;
    }
    case CTL_ACTION_SHELL:
      local_OpenDocument(window, context, params);
      break;
    default:
      break;
  }
  ctx_SetMode(context, 0);
  return 0;
}

// ctl_OpenSubPage: see the header.
LONG ctl_OpenSubPage(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params) {
  const ControlRecord* records = nullptr;
  LONG count = 0;
  SheetSession* page = ui_GetSheetSession(window);
  UiState* state = page ? page->uiState : nullptr;
  // The record lookup comes first because it also rejects a null context, which the code below
  // uses freely.
  if (!local_PageRecords(window, context, &records, &count) || !params || !params->target || !state) return 0;
  const bool dialog = params->action == CTL_ACTION_SUBDIALOG;
  const PageDescriptor* descriptor = nullptr;
  if (dialog) {
    const auto* target = static_cast<const SubDialogTarget*>(params->target);
    if (target->preCheck == 1) {
      int check = local_PreCheck(context, state, target);
      // A message already shown (0) counts as handled and returns 1; a failed check (-1) returns
      // 0.
      if (check <= 0) return check == 0 ? 1 : 0;
    }
    descriptor = target->descriptor;
  } else {
    const auto* target = static_cast<const SubSheetTarget*>(params->target);
    // For a sub-sheet, the first page stands for the whole: its template id must be set, and its
    // title item is the one used below.
    if (target->subEntries && target->count > 0 && target->subEntries[0])
      descriptor = target->subEntries[0]->descriptor;
  }
  if (!descriptor || descriptor->templateId == 0) return 0;

  // The page lets go first: what its controls store on leaving (a typed
  // number, say) is then in the settings the sub-page starts from, and
  // the copy back does not undo it.
  PSHNOTIFY kill = local_Notify(window, PSN_KILLACTIVE);
  // An answer of 1 means the page refuses to let go. The sub-page is then not opened, and no
  // session has been created yet.
  if (ui_OnKillActive(context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), records, count) == 1) return 1;
  SheetSession* sub = ses_Create(window, state, page->current, nullptr);
  if (!sub) return 0;
  if (descriptor->titleItem != 0) ui_SetSubDialogTitleItem(state, static_cast<SHORT>(descriptor->titleItem));
  INT_PTR answer = 0;
  // The sub-session travels as the creation parameter. Both calls are modal, so it stays alive
  // until the window has closed.
  if (dialog) {
    answer = DialogBoxParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(descriptor->templateId), window,
                             descriptor->procedure, reinterpret_cast<LPARAM>(sub));
  } else {
    answer = ctl_RunSubSheet(window, context, record, params, sub);
  }
  ui_SetSheetStepDone(state, 0);
  // Runs for every answer, including a cancel or -1; the answer only decides the return value at
  // the end.
  if (!local_TakeBack(page, sub)) {
    ses_Destroy(&sub);
    return 0;
  }
  ses_Destroy(&sub);
  // Counterpart of the PSN_KILLACTIVE above. It comes after the copy back, so the page is
  // activated with the settings the sub-page left.
  PSHNOTIFY active = local_Notify(window, PSN_SETACTIVE);
  ui_OnSetActive(context, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active), records, count);
  return answer == -1 ? 0 : 1;
}

// ctl_RunSubSheet: see the header.
LONG ctl_RunSubSheet(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params,
                     SheetSession* session) {
  (void)record;
  const auto* target = params ? static_cast<const SubSheetTarget*>(params->target) : nullptr;
  HMODULE resources = cmn_GetResourceModule();
  if (!target || !session || !resources || !target->subEntries || target->count == 0) return -1;
  WCHAR caption[kCaptionChars] = {};
  // The title item's text is preferred; the string resource is a fallback for when the caption is
  // still empty. Without either, the sheet is not opened.
  if (target->titleItem != 0 && context && context->session) {
    WORD type = 0;
    WORD options = 0;
    const WCHAR* text = nullptr;
    DddRecord* item = nullptr;
    SHORT status = 0;
    if (ddm_GetItemInfo(context->session, target->titleItem, &type, &options, &text, &item, &status) && text)
      ui_AppendText(caption, text, kCaptionChars);
    ddm_FreeItem(&item);
  }
  if (!caption[0] && target->titleId != UI_NONE && target->titleId > 0 &&
      LoadStringW(resources, static_cast<UINT>(target->titleId), caption, kCaptionChars) <= 0)
    caption[0] = 0;
  if (!caption[0]) return -1;

  // The pages lie one after another at a fixed stride. PropertySheetW moves from page to page by
  // dwSize, so the stride, the copied length and dwSize must be the same constant.
  std::vector<BYTE> pages(static_cast<size_t>(target->count) * UI_PROPSHEETPAGE_SIZE);
  UINT start = 0;
  for (WORD i = 0; i < target->count; ++i) {
    const PageEntry* entry = target->subEntries[i];
    const PageDescriptor* descriptor = entry ? entry->descriptor : nullptr;
    // One unusable entry fails the whole sheet, before anything is shown.
    if (!descriptor || descriptor->templateId == 0) return -1;
    PROPSHEETPAGEW page{};
    page.dwSize = UI_PROPSHEETPAGE_SIZE;
    page.dwFlags = PSP_HASHELP;
    page.hInstance = resources;
    page.pszTemplate = MAKEINTRESOURCEW(descriptor->templateId);
    page.pfnDlgProc = descriptor->procedure;
    // All pages share the one session, so a change made on one page is there for the others.
    page.lParam = reinterpret_cast<LPARAM>(session);
    memcpy(pages.data() + static_cast<size_t>(i) * UI_PROPSHEETPAGE_SIZE, &page, UI_PROPSHEETPAGE_SIZE);
    // If no template matches, the sheet starts on page 0; if several match, the last one wins.
    if (target->startTemplate != UI_NONE && descriptor->templateId == static_cast<DWORD>(target->startTemplate))
      start = i;
  }
  PROPSHEETHEADERW header{};
  header.dwSize = PROPSHEETHEADERW_V1_SIZE;
  // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page structures instead of handles,
  // and PSH_NOAPPLYNOW removes the Apply button.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = window;
  header.hInstance = resources;
  header.pszCaption = caption;
  header.nPages = target->count;
  header.nStartPage = start;
  header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEW>(pages.data());
  // Modal without PSH_MODELESS, so the local caption and page array outlive the sheet.
  INT_PTR answer = PropertySheetW(&header);
  // A cancel (0) becomes 2, to keep it apart from confirmation (1) and failure (-1). Results other
  // than 0 and 1 count as failure.
  return answer == 1 ? 1 : answer == 0 ? 2 : -1;
}

// ctl_RunFileDialog: see the header. A refused name shows the dialog again.
LONG ctl_RunFileDialog(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params) {
  if (!params || !params->target) return -1;
  for (;;) {
    // Prepared anew on each round and freed on every way out of it, so a repeated dialog takes
    // nothing over from the refused one.
    FileDialogBuffer buffer{};
    if (!ui_PrepareFileDialog(window, context, record, params, &buffer)) {
      ui_FreeFileDialog(&buffer);
      return -1;
    }
    BOOL chosen = params->action == CTL_ACTION_SAVE_FILE ? GetSaveFileNameW(&buffer.dialog)
                                                           : GetOpenFileNameW(&buffer.dialog);
    if (!chosen) {
      ui_FreeFileDialog(&buffer);
      // The dialog functions return FALSE for a cancel and for an error alike; an extended error
      // of 0 means the user cancelled.
      return CommDlgExtendedError() != 0 ? -1 : 2;
    }
    LONG checked = ui_CheckFileDialogResult(window, context, record, params, &buffer);
    ui_FreeFileDialog(&buffer);
    // 1 asks for another round. 0 accepts the file and is answered with 1; anything else is a
    // failure.
    if (checked == 1) continue;
    return checked == 0 ? 1 : -1;
  }
}

// ctl_WebPageButton: see the header.
LONG ctl_WebPageButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  // The ordinary button handling runs first for every message, refreshes included. For WM_COMMAND
  // its result is then replaced by that of opening the page: 0 when it opened, 1 when not.
  const LONG result = ctl_PushButton(context, message, wParam, lParam, record, extra);
  if (message != WM_COMMAND) return result;
  return dcf_OpenWebPage(context) ? 0 : 1;
}
