// The font substitution dialog's controls: the list of faces with their
// device fonts, the device-font choice and the dialog's buttons. The table
// is the printer's; the sheet's settings are not touched.
#include <string>

#include "common/session.h"
#include "common/spl.h"
#include "ctl-buttons.h"
#include "fsub.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "ui-utils.h"
#include "ui.h"

namespace {

// Each list row carries its FontSubstFace as item data, and a face's index is at the same time a
// position in the combo: entry 0 is the text for no substitute, entry i + 1 is device font i.
constexpr LONG kList = 1223;
constexpr LONG kCombo = 1268;
constexpr LONG kDefaults = 1309;
constexpr LONG kColumn = 1318;
constexpr UINT kStrNoSubstitute = 81;
constexpr INT kDefaultTabStop = 115;
constexpr int kTextChars = 128;

// Null without a state; otherwise whatever work the state holds at that moment, so the handlers
// check it before each use.
FontSubstWork* local_Work(HWND dialog) {
  UiState* state = ui_GetUiState(dialog);
  return state ? state->fontSubstWork : nullptr;
}

// A window without a state counts as one without permission.
bool local_MayChange(HWND dialog) {
  UiState* state = ui_GetUiState(dialog);
  return state && state->permission;
}

// fsub_MatchDeviceFonts: each face's device font from the table.
void fsub_MatchDeviceFonts(FontSubstWork* work) {
  if (!work) return;
  for (FontSubstFace* face = work->faces; face; face = face->next) {
    // Index 0 stays for a face the table has no entry for, and for one whose device font is not
    // among the printer's names.
    face->index = 0;
    const WCHAR* value = spl_FindMultiSzEntry(work->table, face->name);
    if (!value) continue;
    const std::u16string_view wanted(value);
    for (WORD i = 0; i < work->deviceCount; ++i) {
      // The names lie in one block at a fixed stride of FSUB_DEVICE_NAME_CHARS. The comparison is
      // exact, upper and lower case included.
      if (wanted == work->deviceNames + i * FSUB_DEVICE_NAME_CHARS) {
        // Shifted by one for the combo's entry 0: the device font at i = 2 gets index 3.
        face->index = static_cast<WORD>(i + 1);
        break;
      }
    }
  }
}

// Entries must stay in the order they are added, because face indexes are used as combo positions;
// a sorted combo would pair faces with wrong fonts. With null work only the entry for no
// substitute is there.
void fsub_FillDeviceFonts(HWND dialog, FontSubstWork* work) {
  HWND combo = GetDlgItem(dialog, kCombo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  WCHAR none[kTextChars] = {};
  LoadStringW(ui_GetResourceModule(), kStrNoSubstitute, none, kTextChars);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
  for (WORD i = 0; work && i < work->deviceCount; ++i) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(work->deviceNames + i * FSUB_DEVICE_NAME_CHARS));
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  fsub_MatchDeviceFonts(work);
}

std::u16string local_ComboText(HWND dialog, WORD index) {
  HWND combo = GetDlgItem(dialog, kCombo);
  const LRESULT chars = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (chars == CB_ERR) return u"";
  // CB_GETLBTEXTLEN does not count the terminator that CB_GETLBTEXT writes, so the buffer is one
  // character longer until the resize below.
  std::u16string text(static_cast<size_t>(chars) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(chars));
  return text;
}

// The tab moves the device font to the second column, at the stop fsub_FillList sets. The font's
// text is read from the combo, so the combo must be filled before a row is built.
std::u16string local_Row(HWND dialog, const FontSubstFace* face) {
  return std::u16string(face->name) + u'\t' + local_ComboText(dialog, face->index);
}

// The face belongs to the work's chain and is only borrowed here; the rows' pointers are good only
// as long as that work lives.
FontSubstFace* local_Face(HWND dialog, LONG row) {
  const LRESULT data = SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<FontSubstFace*>(data);
}

// LB_SETCURSEL and CB_SETCURSEL send no selection notifications, so calling this from the list's
// handler does not start the handlers again. A row without a face leaves the combo's choice as it
// was.
void fsub_SelectRow(HWND dialog, LONG row) {
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  const FontSubstFace* face = local_Face(dialog, row);
  if (face) SendDlgItemMessageW(dialog, kCombo, CB_SETCURSEL, face->index, 0);
  EnableWindow(GetDlgItem(dialog, kCombo), local_MayChange(dialog));
}

// The second column's place in dialog units, from the heading above it.
INT local_TabStop(HWND dialog) {
  RECT column{};
  if (!GetClientRect(GetDlgItem(dialog, kColumn), &column)) return kDefaultTabStop;
  // Mapping 1000 units instead of one keeps the fraction of the pixels per unit that integer maths
  // would lose.
  RECT thousand = {0, 0, 1000, 0};
  if (!MapDialogRect(dialog, &thousand) || thousand.right <= 0) return kDefaultTabStop;
  const LONG pixels = column.right - column.left + 4;
  // Half the divisor is added to round to the nearest unit. With 1000 units mapped to 2000 pixels
  // and a heading 197 pixels wide, pixels is 201 and the stop is (201000 + 1000) / 2000 = 101.
  const INT stop = static_cast<INT>((pixels * 1000 + thousand.right / 2) / thousand.right);
  return stop > 0 ? stop : kDefaultTabStop;
}

void fsub_FillList(HWND dialog, FontSubstWork* work) {
  HWND list = GetDlgItem(dialog, kList);
  const INT stop = local_TabStop(dialog);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  for (FontSubstFace* face = work ? work->faces : nullptr; face; face = face->next) {
    // The face is attached at the position the list answers, not at a counter, so the pairing
    // holds even if the list sorts its rows.
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(local_Row(dialog, face).c_str()));
    if (at != LB_ERR) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(face));
  }
  fsub_SelectRow(dialog, 0);
}

// Carries a face's changed index into the work's table and its row. The caller sets face->index
// first; nothing reaches the printer before OK.
void fsub_UpdateRow(HWND dialog, LONG row) {
  FontSubstWork* work = local_Work(dialog);
  FontSubstFace* face = local_Face(dialog, row);
  if (!work || !face) return;
  const std::u16string device = local_ComboText(dialog, face->index);
  // For index 0 a null value is passed instead of the combo's text, which is only a label and must
  // not enter the table as a font name. The old table is freed only once the new one exists.
  if (WCHAR* table = spl_ReplaceMultiSzEntry(work->table, face->name, face->index == 0 ? nullptr : device.c_str())) {
    GlobalFree(work->table);
    work->table = table;
  }
  HWND list = GetDlgItem(dialog, kList);
  // A list box cannot change a row's text in place, so the row is deleted and inserted again at
  // the same position. That loses its item data and the selection, which are both set again below.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(local_Row(dialog, face).c_str()));
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(face));
  fsub_SelectRow(dialog, row);
}

LONG local_CurrentRow(HWND dialog) {
  const LRESULT row = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
  return row == LB_ERR ? -1 : static_cast<LONG>(row);
}

// ------------------------------------------------------------- handlers

LONG fsub_ListHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                      const void*) {
  HWND dialog = ctx_GetWindow(context);
  if (message != WM_COMMAND) return 1;
  const LONG row = local_CurrentRow(dialog);
  if (row < 0) return 1;
  if (HIWORD(wParam) == LBN_SELCHANGE) {
    fsub_SelectRow(dialog, row);
  } else if (HIWORD(wParam) == LBN_DBLCLK) {
    FontSubstWork* work = local_Work(dialog);
    FontSubstFace* face = local_Face(dialog, row);
    // The list can be clicked even while the combo is disabled, so a double-click needs its own
    // permission check.
    if (!work || !face || !local_MayChange(dialog)) return 1;
    // Steps to the next device font and from the last one back to no substitute: with three fonts
    // the index runs 0, 1, 2, 3, 0. With none it stays 0.
    face->index = face->index >= work->deviceCount ? 0 : static_cast<WORD>(face->index + 1);
    fsub_UpdateRow(dialog, row);
  }
  return 1;
}

LONG fsub_ComboHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                       const void*) {
  HWND dialog = ctx_GetWindow(context);
  if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE) return 1;
  const LONG row = local_CurrentRow(dialog);
  FontSubstFace* face = row < 0 ? nullptr : local_Face(dialog, row);
  const LRESULT chosen = SendDlgItemMessageW(dialog, kCombo, CB_GETCURSEL, 0, 0);
  if (!face || chosen == CB_ERR) return 1;
  // The combo position is the face's index as it stands. Permission is not asked here because
  // fsub_SelectRow enables the combo only with it.
  face->index = static_cast<WORD>(chosen);
  fsub_UpdateRow(dialog, row);
  return 1;
}

LONG fsub_DefaultsHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                          const void*) {
  HWND dialog = ctx_GetWindow(context);
  FontSubstWork* work = local_Work(dialog);
  DdmSession* session = ctx_GetDriverData(context);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !work || !session) return 1;
  SetFocus(GetDlgItem(dialog, kDefaults));
  // The default table is built from the session's main and linked driver data and replaces only
  // the work's copy. When none can be built, the current table stays.
  if (WCHAR* table = spl_BuildFontSubList(&session->main, &session->linked)) {
    if (work->table) GlobalFree(work->table);
    work->table = table;
  }
  // The combo's entries have not changed, so matching the faces again is enough, but it must come
  // before the rows are built from their indexes.
  fsub_MatchDeviceFonts(work);
  fsub_FillList(dialog, work);
  return 1;
}

// The table stored on the printer opened again with full access.
bool local_StoreTable(HWND dialog, const FontSubstWork* work) {
  UiPrinter printer;
  // The checks run in order, so the printer is opened only when there is a table, and its handle
  // is used only after the opening succeeded.
  return work->table && pg_OpenPrinterFull(dialog, &printer) && spl_SetFontSubTable(printer.handle, 0, work->table);
}

// Without permission or work nothing is stored and the dialog just closes.
LONG fsub_OkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                    const void*) {
  HWND dialog = ctx_GetWindow(context);
  FontSubstWork* work = local_Work(dialog);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !record) return 1;
  // A table that cannot be stored keeps the dialog with its work and Cancel.
  if (work && local_MayChange(dialog) && !local_StoreTable(dialog, work)) {
    ui_MessageBox(dialog, UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, UI_STR_NOT_SAVED, nullptr);
    return 0;
  }
  // The window's destruction runs fsub_FreeWork again through fsub_DestroyDialog, so that function
  // must accept a state whose work is already gone.
  fsub_FreeWork(ui_GetUiState(dialog));
  EndDialog(dialog, record->controlId);
  return 1;
}

// Dropping the work is all it takes to undo the edits, since they were made only in its table and
// faces.
LONG fsub_CancelHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                        const void*) {
  HWND dialog = ctx_GetWindow(context);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !record) return 1;
  fsub_FreeWork(ui_GetUiState(dialog));
  EndDialog(dialog, record->controlId);
  return 1;
}

// ------------------------------------------------------------- callbacks

INT_PTR fsub_InitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info) {
  auto* session = reinterpret_cast<SheetSession*>(lParam);
  SetWindowLongPtrW(window, DWLP_USER, lParam);
  UiState* state = session ? session->uiState : nullptr;
  // This is also the check for a missing state: fsub_CreateWork has to answer 0 for null, as the
  // lines below use the state unchecked.
  if (!fsub_CreateWork(state)) return 0;
  // The combo comes first: filling it also matches the faces, and the list's rows need both its
  // texts and their indexes.
  fsub_FillDeviceFonts(window, state->fontSubstWork);
  fsub_FillList(window, state->fontSubstWork);
  return ui_DefInitDialog(window, message, wParam, lParam, pageIndex, info);
}

INT_PTR fsub_CommandCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                             PageMessageInfo* info) {
  // IDCANCEL is what Esc and the close box send; it has no record in kRecords23, where the Cancel
  // button is 1308, so its work is freed here before the message is routed on.
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) fsub_FreeWork(ui_GetUiState(window));
  return ui_RouteControlMessage(window, message, wParam, lParam, pageIndex, info);
}

// A dialog that goes without OK or Cancel lets its work go too.
INT_PTR fsub_DestroyDialog(HWND window, UINT, WPARAM, LPARAM, LONG, PageMessageInfo*) {
  fsub_FreeWork(ui_GetUiState(window));
  return 0;
}

constexpr DWORD kFlags1[] = {UI_RECORD_KEEP_ENABLED};

constexpr ControlRecord kRecords23[] = {
    {kList, 0, nullptr, CTL_LISTBOX, fsub_ListHandler, nullptr, UI_NONE, 9046, kFlags1},
    {kCombo, 0, nullptr, CTL_COMBOBOX, fsub_ComboHandler, nullptr, UI_NONE, 9047, nullptr},
    {1307, 0, nullptr, CTL_PUSHBUTTON, fsub_OkHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1308, 0, nullptr, CTL_PUSHBUTTON, fsub_CancelHandler, nullptr, UI_NONE, UI_NONE, kFlags1},
    {kDefaults, 0, nullptr, CTL_PUSHBUTTON, fsub_DefaultsHandler, nullptr, UI_NONE, UI_NONE, nullptr},
};
// Pairs of control id and help id, ended by the pair of zeros.
constexpr HelpPair kHelp23[] = {{1267, 4100}, {1223, 4100}, {1318, 4105}, {1319, 4108}, {1303, 4110},
                                {1268, 4110}, {1307, 4120}, {1308, 4130}, {1309, 4140}, {1341, 7777},
                                {0, 0}};
constexpr ControlList kList23 = {kRecords23, static_cast<LONG>(std::size(kRecords23)), 4150, kHelp23, nullptr, 0,
                                 23};

// The records' own handlers answer 1 for a message they do not serve, so
// the paint slot's broadcast would answer WM_PAINT for the dialog and its
// body would never be erased: the dialog paints itself.
INT_PTR local_PaintItself(HWND, UINT, WPARAM, LPARAM, LONG, PageMessageInfo*) { return 0; }

constexpr PageSlotCallback kOwn23[] = {
    {1, fsub_InitDialog}, {0, fsub_CommandCallback}, {20, fsub_DestroyDialog}, {18, local_PaintItself}};
// The last number is the count of kOwn23 and must change with it. The 23 is the page index that
// the control list, the descriptor and the page entry repeat.
constexpr PageProcedureParams kProcedure23 = {23, UI_KIND_SUBDIALOG, kOwn23, 4};

}  // namespace

INT_PTR CALLBACK fsub_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kProcedure23, window, message, wParam, lParam);
}

const PageDescriptor FontSubstDialog = {513, fsub_DialogProc, 23, UI_NONE, 0, nullptr, 0};
const PageEntry PageEntry23 = {23, &kList23, nullptr};

namespace {
constexpr SubDialogTarget kFontSubstTarget = {&FontSubstDialog, 0, 0};
}  // namespace

// A button given these parameters opens the dialog as a sub-dialog, through the target's pointer
// to FontSubstDialog.
const ButtonParams FontSubstButton = {CTL_ACTION_SUBDIALOG, &kFontSubstTarget};
