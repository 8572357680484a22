// The manage-favourites dialog (page 36, template 930): the favourites in
// their stored order with the summary of the chosen one, moved, deleted,
// renamed and commented in the dialog's rows until OK writes them; the
// import and export buttons over the favourite file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/session.h"
#include "common/usr.h"
#include "common/values.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "fav-manage.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "sum.h"
#include "ui-utils.h"

namespace {

constexpr LONG kList = 1707;
constexpr LONG kUp = 1710;
constexpr LONG kDown = 1709;
constexpr LONG kDelete = 1708;
constexpr LONG kName = 1705;
constexpr LONG kNameLabel = 1704;
constexpr LONG kComment = 1702;
constexpr LONG kCommentLabel = 1703;
constexpr LONG kImport = 1715;
constexpr LONG kExport = 1716;
constexpr LONG kOk = 1092;
constexpr LONG kCancel = 1091;

constexpr UINT kStrHeading = 4714;
constexpr UINT kStrNameInUse = 4717;
constexpr UINT kStrLength = 425;
constexpr UINT kStrDelete = 484;
constexpr UINT kStrNameField = 4712;
constexpr UINT kStrCommentField = 4713;
constexpr DDMID kPresetItem = 36888;
constexpr DDMID kChosen = 442;
constexpr DDMID kFileName = 375;
constexpr DDMID kFolderItem = 36886;
// local_WriteText takes its size in bytes with the terminator: 66 bytes are 33 units, so at most
// 32 characters of the name are proposed as the file name.
constexpr LONG kFileNameBytes = 66;
// In units with the terminator: 129 leaves 128 characters, the same bound as pathMax in
// local_FileRecord. fav_ExportHandler doubles it to get bytes.
constexpr LONG kPathChars = 129;
constexpr LONG kCancelMode = 2;
constexpr int kStringChars = 256;
constexpr WCHAR kNotInFileNames[] = u"\\/:,;*?\"<>|";

// Stands in for the draw parameters when a record's extra is null, as it is for the list in
// kManageRecords.
constexpr ListControlParams kRowParams = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};

// Null when the window has no catalog; the callers test for that before they use it.
FavoriteCatalog* local_Catalog(const ControlContext* context) {
  return ui_GetFavoriteCatalog(ui_GetUiState(ctx_GetWindow(context)));
}

HWND local_ListOf(const ControlContext* context) { return GetDlgItem(ctx_GetWindow(context), kList); }

// On an error the list box answers LB_ERR, which is -1, so a loop from 0 up to this count does not
// run.
LONG local_Count(HWND list) { return static_cast<LONG>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

LONG local_Current(HWND list) { return static_cast<LONG>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

// Text longer than 255 characters is cut to fit the buffer and its terminator; a missing string
// gives an empty one.
std::u16string local_String(UINT id) {
  WCHAR text[kStringChars] = {};
  if (LoadStringW(ui_GetResourceModule(), id, text, kStringChars) <= 0) return {};
  return text;
}

UINT local_Style(UINT style) { return ui_IsRtlResource() ? style | MB_RTLREADING | MB_RIGHT : style; }

// A formatted resource text in a box with caption 265: its answer, -1
// without the text.
template <typename... Args>
int local_Box(HWND window, UINT style, UINT id, Args... args) {
  // ui_LoadFormatString allocates the text, so it is freed here once the box has closed.
  WCHAR* text = nullptr;
  if (!ui_LoadFormatString(nullptr, &text, 0, id, args...) || !text) return -1;
  const int answer = ui_MessageBox(window, UI_STR_CAPTION, nullptr, local_Style(style), UI_NONE, text);
  GlobalFree(text);
  return answer;
}

int local_WarnNameInUse(HWND window, const WCHAR* name) {
  const std::u16string heading = local_String(kStrHeading);
  return local_Box(window, MB_OK | MB_ICONWARNING, kStrNameInUse, heading.c_str(), name);
}

// The caller owns the copy and frees it with GlobalFree. GPTR zeroes the block, which supplies the
// terminator. Null text gives an empty string, so a null result means only that the allocation
// failed.
WCHAR* local_Copy(const WCHAR* text) {
  const size_t chars = text ? std::char_traits<char16_t>::length(text) : 0;
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (chars + 1) * sizeof(WCHAR)));
  if (copy && chars) memcpy(copy, text, chars * sizeof(WCHAR));
  return copy;
}

// The row other than skip whose text is text, -1 for none.
LONG local_RowNamed(HWND list, const WCHAR* text, LONG skip) {
  const LONG count = local_Count(list);
  for (LONG row = 0; row < count; ++row) {
    WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
    // A row without an entry is passed over. The comparison below is by code unit, so names that
    // differ only in case count as different.
    if (row == skip || !fav_GetListItem(list, row, name, nullptr)) continue;
    if (std::u16string_view(name) == std::u16string_view(text)) return row;
  }
  return -1;
}

// Finds a favourite by its number, which stays the same when the row is moved or renamed. The
// answer is -1 when no row holds it, and that value passed to LB_SETCURSEL clears the selection.
LONG local_RowOfNumber(HWND list, LONG number) {
  const LONG count = local_Count(list);
  for (LONG row = 0; row < count; ++row) {
    FavoriteListEntry* entry = nullptr;
    if (fav_GetListItem(list, row, nullptr, &entry) && entry->number == number) return row;
  }
  return -1;
}

// The current row's favourite in the tree and the edits, and the enable
// rules for it.
void local_ShowRow(ControlContext* context) {
  HWND window = ctx_GetWindow(context);
  HWND list = local_ListOf(context);
  FavoriteCatalog* catalog = local_Catalog(context);
  const LONG maximum = catalog ? catalog->maximum : 0;
  FavoriteListEntry* entry = nullptr;
  // Row -1 asks for the current row. With none selected, the row argument of -1 makes
  // fav_EnableManageControls empty the edits and the tree and leave only the import button to be
  // decided by the count.
  if (!fav_GetListItem(list, -1, nullptr, &entry)) {
    fav_EnableManageControls(window, 0, local_Count(list), -1, maximum);
    return;
  }
  sum_ShowFavorite(context, window, ctx_GetDriverData(context), entry->devmode, entry->number, FAV_MANAGE_TREE);
  SetDlgItemTextW(window, kName, entry->name);
  SetDlgItemTextW(window, kComment, entry->comment ? entry->comment : u"");
  // A flag other than 0 marks a favourite that may be edited, deleted and exported; a preset has 0
  // and is only shown and moved.
  fav_EnableManageControls(window, entry->flag != 0, local_Count(list), local_Current(list), maximum);
}

void local_Enable(HWND window, LONG id, bool enabled) {
  HWND control = GetDlgItem(window, id);
  if (control) EnableWindow(control, enabled ? TRUE : FALSE);
}

void local_Focus(HWND window, LONG id) {
  HWND control = GetDlgItem(window, id);
  if (control) SetFocus(control);
}

bool local_IsCommand(UINT message, WPARAM wParam, const ControlRecord* record, UINT code) {
  return message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == code;
}

// Text longer than limit multibyte bytes (reaching it when reach) takes
// back the last edit.
void local_UndoPast(HWND edit, LONG limit, bool reach) {
  if (!edit) return;
  const int chars = GetWindowTextLengthW(edit);
  std::u16string text(static_cast<size_t>(chars) + 1, u'\0');
  GetWindowTextW(edit, text.data(), chars + 1);
  const LONG bytes = ui_GetMultiByteLength(text.c_str());
  // Both callers let a text of exactly their constant's length stand: the name edit passes
  // FAV_NAME_BYTES and tests for more, the comment edit passes FAV_COMMENT_BYTES + 1 and tests for
  // reaching it.
  if ((reach ? bytes >= limit : bytes > limit) && SendMessageW(edit, EM_CANUNDO, 0, 0))
    SendMessageW(edit, EM_UNDO, 0, 0);
  // Emptying the buffer after each check makes the accepted text the new starting point, so a
  // later undo from here takes back only the edit made since.
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

// Frees the entries but leaves the rows in the list. Setting the item data to 0 makes
// fav_GetListItem refuse the row from then on, so a second call, such as the one at WM_DESTROY
// after OK or Cancel, frees nothing twice.
void local_FreeRows(HWND list) {
  const LONG count = local_Count(list);
  for (LONG row = 0; row < count; ++row) {
    FavoriteListEntry* entry = nullptr;
    if (!fav_GetListItem(list, row, nullptr, &entry)) continue;
    fav_FreeListItem(entry);
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), 0);
  }
}

// The favourites this run of the dialog imported and no row lists (all of
// them when it is cancelled) taken out of the store again; the catalog
// forgets its imports.
void local_DropImports(ControlContext* context, const std::vector<FavoriteListEntry*>& rows) {
  FavoriteCatalog* catalog = local_Catalog(context);
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  if (!catalog) return;
  // With imports 5 and 6 and a row for 5 only, 6 is deleted from the store and 5 stays. An empty
  // rows vector matches nothing, so each import goes.
  for (LONG i = 0; state && i < catalog->importedCount; ++i) {
    const LONG n = catalog->imported[i];
    bool listed = false;
    for (const FavoriteListEntry* row : rows) listed = listed || row->number == n;
    if (!listed) usr_DeleteFavorite(state->printer, ctx_GetDriverData(context), static_cast<int>(n));
  }
  // The zero count makes a later call do nothing. Without it, the call at WM_DESTROY, which passes
  // no rows, would delete the imports that OK has just kept.
  catalog->importedCount = 0;
}

// The order to store: the rows' numbers, then those of the stored order
// list that the catalog did not hold (favourites another sheet saved while
// the dialog was open) in their stored order. A number the catalog held and
// no row holds was deleted here and stays out. False (order empty) on bad
// arguments, false with order filled when the two do not fit in maximum.
bool local_MergedOrder(ControlContext* context, const std::vector<FavoriteListEntry*>& rows, LONG maximum,
                       std::vector<WORD>* order) {
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  FavoriteCatalog* catalog = local_Catalog(context);
  if (!state || !catalog || maximum <= 0 || static_cast<LONG>(rows.size()) > maximum) return false;
  // The list is filled to its full length with zeros, and a 0 marks the end of the numbers in use
  // when it is read back.
  order->assign(static_cast<size_t>(maximum), 0);
  size_t used = 0;
  for (const FavoriteListEntry* row : rows) (*order)[used++] = static_cast<WORD>(row->number);
  std::vector<WORD> stored(static_cast<size_t>(maximum) + 1, 0);
  DWORD read = 0;
  // No order list yet: nobody else has stored one.
  if (!usr_GetFavoriteIndex(state->printer, ctx_GetDriverData(context), stored.data(), static_cast<DWORD>(maximum),
                            &read))
    return true;
  // With maximum 5, rows 1, 4, 3, a stored order of 1, 3, 4, 7, 9 and a catalog that held 1, 3, 4,
  // 9, the result is 1, 4, 3, 7, 0: 7 is new from elsewhere and is appended, 9 was deleted in this
  // dialog and is skipped.
  for (LONG i = 0; i < maximum && stored[static_cast<size_t>(i)] != 0; ++i) {
    const WORD n = stored[static_cast<size_t>(i)];
    // The search covers the numbers appended so far as well as the rows, so a number that stands
    // twice in the stored list is added once.
    bool known = std::find(order->begin(), order->begin() + static_cast<std::ptrdiff_t>(used), n) !=
                 order->begin() + static_cast<std::ptrdiff_t>(used);
    for (LONG k = 0; !known && k < lst_GetCount(catalog->entries); ++k)
      known = static_cast<const FavoriteEntry*>(lst_At(catalog->entries, k))->number == n;
    if (known) continue;
    // One more number is to be kept but there is no room for it. The order is already filled here,
    // which is how local_SaveAllEntries tells this case from bad arguments.
    if (used >= static_cast<size_t>(maximum)) return false;
    (*order)[used++] = n;
  }
  return true;
}

// The names, comments and order of the rows into the registry, under the
// favourites lock so that a favourite another sheet stores meanwhile keeps
// its place in the order list. 1 when stored, 0 on a failure, -1 when the
// order list would not hold both the rows and the other sheets' favourites.
int local_SaveAllEntries(ControlContext* context, const std::vector<FavoriteListEntry*>& rows, LONG maximum) {
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  DdmSession* session = ctx_GetDriverData(context);
  if (!state || maximum <= 0 || static_cast<LONG>(rows.size()) > maximum) return 0;
  // Held until the function returns, so the stored order read by local_MergedOrder cannot be
  // changed by another holder of the lock before the merged one is written.
  FavoritesLock lock(state->printer);
  if (!lock.held()) return 0;
  std::vector<WORD> numbers;
  if (!local_MergedOrder(context, rows, maximum, &numbers)) return numbers.empty() ? 0 : -1;
  for (const FavoriteListEntry* row : rows) {
    if (!usr_SaveFavorite(state->printer, session, static_cast<int>(row->number), nullptr, row->name,
                          row->comment ? row->comment : u"", nullptr))
      return 0;
  }
  // The order goes last, after each row's name and comment has been stored; a failure above leaves
  // the stored order as it was.
  return usr_SetFavoriteIndex(state->printer, session, numbers.data(), static_cast<DWORD>(maximum)) ? 1 : 0;
}

// The catalog's entries made afresh from the rows, in row order.
bool local_RebuildCatalog(FavoriteCatalog* catalog, const std::vector<FavoriteListEntry*>& rows) {
  // The new list is built completely before the old one is touched, so a failed allocation leaves
  // the catalog with its former entries.
  KeyedList* fresh = lst_Create();
  if (!fresh) return false;
  for (FavoriteListEntry* row : rows) {
    FavoriteEntry* entry = fav_CreateEntry(row->name, row->comment, row->flag, row->number);
    // Pushing each row to the front puts the last row first in the list, the direction
    // local_FillManageList expects when it walks the entries and inserts each one at the top.
    if (!entry || !lst_PushFront(fresh, 0, 0, entry)) {
      fav_FreeEntry(entry);
      KeyedListNode* cursor = nullptr;
      // The loop tests the cursor and not the data, and it steps to the next node after freeing
      // only the entry; the nodes themselves go with lst_Destroy.
      for (void* data = lst_First(fresh, &cursor); cursor; data = lst_Next(cursor, &cursor))
        fav_FreeEntry(static_cast<FavoriteEntry*>(data));
      lst_Destroy(&fresh);
      return false;
    }
  }
  KeyedListNode* cursor = nullptr;
  for (void* data = lst_First(catalog->entries, &cursor); cursor; data = lst_Next(cursor, &cursor))
    fav_FreeEntry(static_cast<FavoriteEntry*>(data));
  lst_Destroy(&catalog->entries);
  catalog->entries = fresh;
  return true;
}

void local_FillManageList(ControlContext* context) {
  HWND list = local_ListOf(context);
  FavoriteCatalog* catalog = local_Catalog(context);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  if (!catalog) return;
  // From the newest entry, each row at the top: the rows follow the
  // catalog's order.
  KeyedListNode* cursor = nullptr;
  // Rows 1, 2, 3 pushed in that order are met as 3, 2, 1, and inserting each at row 0 gives 1, 2,
  // 3 again.
  for (void* data = lst_First(catalog->entries, &cursor); cursor; data = lst_Next(cursor, &cursor)) {
    const auto* from = static_cast<const FavoriteEntry*>(data);
    // Each row gets its own copy of the name and comment. Edits change only that copy, so the
    // catalog still holds the old values if the dialog is cancelled.
    FavoriteListEntry* entry = fav_NewListItem(from->name, from->comment, from->flag, from->number);
    if (!entry) break;
    // The row did not take the entry, so it still belongs to this function and is freed here.
    if (fav_PutListItem(list, 0, entry->name, entry) < 0) {
      fav_FreeListItem(entry);
      break;
    }
  }
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(catalog->firstShown), 0);
}

void local_DrawListItem(ControlContext* context, const ControlRecord* record, const DRAWITEMSTRUCT* item) {
  // An item number of -1 is what Windows sends for an empty list box; there is no entry to draw
  // then.
  if (!item || static_cast<LONG>(item->itemID) == -1) return;
  // A change of focus alone draws nothing; only a full redraw or a change of selection does.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  const auto* entry = reinterpret_cast<const FavoriteListEntry*>(item->itemData);
  FavoriteCatalog* catalog = local_Catalog(context);
  // The entry is null once local_FreeRows has run, and a paint that arrives between that and the
  // closing of the window ends here.
  if (!entry || !catalog) return;
  HICON icon = nullptr;
  HPALETTE palette = nullptr;
  fav_RowIcon(ctx_GetDriverData(context), catalog->presetCount, entry->flag, entry->number, &icon, &palette);
  ctl_DrawListRow(context, item, record, record->extra ? static_cast<const ListControlParams*>(record->extra)
                                                       : &kRowParams,
                  LIST_KIND_LISTBOX, entry->name, reinterpret_cast<ULONG_PTR>(icon), nullptr);
  // fav_RowIcon makes the icon and palette anew for each draw and hands them over, so they are
  // released once the row is painted; otherwise each repaint would use up GDI and user objects.
  if (icon) DestroyIcon(icon);
  if (palette) DeleteObject(palette);
}

// A setting's text saved before the export borrows it.
bool local_ReadText(const ControlContext* context, DDMID id, std::u16string* text) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  // Zero is the success value of fmap_GetValue, and a setting of another type than text counts as
  // a failure because its bytes are not a pointer to read.
  if (fmap_GetValue(id, context->devmode, context->printerData, &type, &size, holder) != 0 || type != CMN_TYPE_WSTR)
    return false;
  DdmValue value{};
  memcpy(&value, holder, sizeof value);
  *text = value.text ? value.text : u"";
  return true;
}

bool local_WriteText(const ControlContext* context, DDMID id, const std::u16string& text, LONG bytes) {
  // bytes counts the terminator and must be at least 2, since one unit is held back below. The
  // string starts out zeroed, so a text cut to the remaining units still ends with a 0.
  std::u16string stored(static_cast<size_t>(bytes / 2), u'\0');
  text.copy(stored.data(), text.size() < stored.size() - 1 ? text.size() : stored.size() - 1);
  DdmValue value{};
  // The value only borrows the buffer, which lives until ddm_SetValueChecked has returned.
  value.text = stored.c_str();
  return ddm_SetValueChecked(id, context->devmode, context->printerData, bytes, CMN_TYPE_WSTR, &value) != FALSE;
}

// The folder of exported favourites, made when it is missing.
void local_MakeFolder(const ControlContext* context) {
  DdmValue value{};
  WORD type = 0;
  SHORT status = 0;
  if (!ddm_GetItemValue(ctx_GetDriverData(context), kFolderItem, &value, &type, &status)) return;
  if (type == CMN_TYPE_WSTR && value.text && value.text[0]) {
    // The stored folder may contain path variables, so it is expanded before it is created. The
    // expanded text is a separate allocation and is freed even when the expansion reports failure.
    WCHAR* expanded = nullptr;
    if (ui_ExpandPathVariables(value.text, &expanded) && expanded) ui_CreateDirectoryPath(expanded);
    if (expanded) GlobalFree(expanded);
  }
  // Released last because value.text is read above; when ddm_GetItemValue fails, the early return
  // skips this.
  ddm_FreeItemValue(&value, type);
}

// ----------------------------------------------------------- records

constexpr ButtonParams kStoreClose = {CTL_ACTION_STORE_CLOSE, nullptr};
constexpr ButtonParams kCancelParams = {CTL_ACTION_CANCEL, nullptr};

// Builds the record for both file dialogs. pathId is the setting that gives the proposed name and
// receives the path. Import passes 0 and so has neither, nor the path length check; export passes
// kFileName and gets all three. Both start in the folder of kFolderItem.
FileDialogRecord local_FileRecord(LONG titleId, DDMID pathId, FileCheckCallback check) {
  FileDialogRecord file{};
  file.filterNameId = 4707;
  file.filterPatternId = 4708;
  file.filterIndex = 1;
  file.nameMax = 128;
  file.dirMax = 128;
  file.pathMax = 128;
  file.tooLongMessageId = 4711;
  file.refusedMessageId = 0;
  file.initialNameId = pathId;
  file.initialDirId = UI_NONE;
  file.initialDirItem = kFolderItem;
  file.titleId = titleId;
  file.flags = -1;
  file.extensionId = UI_NONE;
  file.check = check;
  file.pathId = pathId;
  file.checkFlags = pathId ? FILE_CHECK_PATH_LENGTH : 0;
  return file;
}

// The import does its work through the check callback, while the export has none and writes its
// file in fav_ExportHandler after the dialog has returned.
const FileDialogRecord kImportFile = local_FileRecord(4709, 0, fav_ImportCallback);
const FileDialogRecord kExportFile = local_FileRecord(4710, kFileName, nullptr);
const ButtonParams kImportParams = {CTL_ACTION_OPEN_FILE, &kImportFile};
const ButtonParams kExportParams = {CTL_ACTION_SAVE_FILE, &kExportFile};
constexpr DWORD kCancelFlags = 1;

// One record for each control that reacts to messages; the two labels have none and are only
// enabled and disabled. The OK handler sends WM_UI_VALIDATE through this whole table, so each
// handler here must answer 0 to it unless it means to stop the storing.
const ControlRecord kManageRecords[] = {
    {kList, 0, nullptr, CTL_LISTBOX, fav_ManageListHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kUp, 0, nullptr, CTL_PUSHBUTTON, fav_MoveUpHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kDown, 0, nullptr, CTL_PUSHBUTTON, fav_MoveDownHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kDelete, 0, nullptr, CTL_PUSHBUTTON, fav_DeleteHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kName, 0, nullptr, CTL_EDIT, fav_NameEditHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kComment, 0, nullptr, CTL_EDIT, fav_ManageCommentHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kImport, 0, nullptr, CTL_PUSHBUTTON, fav_ImportButtonHandler, &kImportParams, UI_NONE, UI_NONE, nullptr},
    {kExport, 0, nullptr, CTL_PUSHBUTTON, fav_ExportHandler, &kExportParams, UI_NONE, UI_NONE, nullptr},
    {kOk, 0, nullptr, CTL_PUSHBUTTON, fav_ManageOkHandler, &kStoreClose, UI_NONE, UI_NONE, nullptr},
    {kCancel, 0, nullptr, CTL_PUSHBUTTON, fav_CancelHandler, &kCancelParams, UI_NONE, UI_NONE, &kCancelFlags},
};

// Control and help number in pairs, closed by the pair of zeros. Several controls may share a
// number: the name edit 1705 and its label 1704 both lead to 93050.
constexpr HelpPair kManageHelp[] = {{1707, 93010}, {1706, 93010}, {1710, 93020}, {1709, 93030}, {1708, 93040},
                                    {1705, 93050}, {1704, 93050}, {1702, 93060}, {1703, 93060}, {1715, 93070},
                                    {1716, 93080}, {1759, 93090}, {1713, 93090}, {1711, 93110}, {1092, 1520},
                                    {1091, 1530},  {1090, 1540},  {1341, 7777},  {0, 0}};

const ControlList kManageList = {kManageRecords, static_cast<LONG>(sizeof kManageRecords / sizeof kManageRecords[0]),
                                 93100, kManageHelp, nullptr, 0, 36};
constexpr PageProcedureParams kManageProcedure = {36, UI_KIND_SUBDIALOG, nullptr, 0};

}  // namespace

const PageEntry PageEntry36 = {36, &kManageList, nullptr};
const PageDescriptor FavoriteManageDialog = {FAV_MANAGE_TEMPLATE, fav_ManageDialogProc, 36, UI_NONE, 0, nullptr, 0};

// Hands each message on with the parameters of page 36; the work of the dialog is done by the
// handlers in kManageRecords.
INT_PTR CALLBACK fav_ManageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kManageProcedure, window, message, wParam, lParam);
}

// ---------------------------------------------------------------- rows

BOOL fav_GetListItem(HWND list, LONG row, WCHAR* text, FavoriteListEntry** entry) {
  // Both results are cleared first, so a caller that ignores a FALSE answer reads an empty name or
  // a null entry and not leftovers.
  if (entry) *entry = nullptr;
  if (text) text[0] = 0;
  if (!list) return FALSE;
  // With no selection the current row is itself -1, and the range check below turns that into
  // FALSE.
  if (row == -1) row = local_Current(list);
  if (row < 0 || row >= local_Count(list)) return FALSE;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  // Item data of 0 is a row whose entry was freed by local_FreeRows; it counts as no row at all.
  if (data == 0 || data == LB_ERR) return FALSE;
  auto* found = reinterpret_cast<FavoriteListEntry*>(data);
  // Copies the whole name array, so text must have room for FAV_ENTRY_NAME_CHARS units however
  // short the name is.
  if (text) memcpy(text, found->name, sizeof found->name);
  // The row keeps ownership: the pointer holds until the entry is freed, and a caller may free it
  // only after taking the row out of the list.
  if (entry) *entry = found;
  return TRUE;
}

// Adds a row and ties the entry to it. A negative row leaves the place to LB_ADDSTRING, any other
// is the index to insert at. On -1 the entry still belongs to the caller.
LONG fav_PutListItem(HWND list, LONG row, const WCHAR* text, FavoriteListEntry* entry) {
  if (!list || !text) return -1;
  const LRESULT at = row < 0 ? SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))
                             : SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(row),
                                            reinterpret_cast<LPARAM>(text));
  if (at < 0) return -1;
  if (SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry)) == LB_ERR) {
    // A row must not stay without its entry, so the string just added is removed again.
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    return -1;
  }
  return static_cast<LONG>(at);
}

// The result is freed with fav_FreeListItem. A null comment becomes an empty string, so each new
// entry has a comment to free; a null name leaves the zeroed array as an empty name.
FavoriteListEntry* fav_NewListItem(const WCHAR* name, const WCHAR* comment, LONG flag, LONG number) {
  auto* entry = static_cast<FavoriteListEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteListEntry)));
  if (!entry) return nullptr;
  entry->comment = local_Copy(comment);
  if (!entry->comment) {
    GlobalFree(entry);
    return nullptr;
  }
  if (name) {
    const size_t chars = std::char_traits<char16_t>::length(name);
    // A longer name is cut to FAV_ENTRY_NAME_CHARS - 1 units, and the zeroed block provides the
    // terminator.
    memcpy(entry->name, name, (chars < FAV_ENTRY_NAME_CHARS - 1 ? chars : FAV_ENTRY_NAME_CHARS - 1) * sizeof(WCHAR));
  }
  entry->flag = flag;
  entry->number = number;
  return entry;
}

void fav_FreeListItem(FavoriteListEntry* entry) {
  if (!entry) return;
  if (entry->comment) GlobalFree(entry->comment);
  GlobalFree(entry);
}

// The user's favourites share one icon, the one of the option numbered presetCount, while a preset
// uses the option of its own number. With presetCount 7, flag 1 and number 12 give 7; flag 0 and
// number 3 give 3.
LONG fav_RowIconOption(LONG presetCount, LONG flag, LONG number) { return flag != 0 ? presetCount : number; }

// On success the caller owns the icon and palette and must release both, as local_DrawListItem
// does. Both are null when it returns early, so the caller can test them without looking at the
// answer.
BOOL fav_RowIcon(DdmSession* session, LONG presetCount, LONG flag, LONG number, HICON* icon, HPALETTE* palette) {
  if (icon) *icon = nullptr;
  if (palette) *palette = nullptr;
  const LONG option = fav_RowIconOption(presetCount, flag, number);
  if (!session || !icon || option <= 0) return FALSE;
  DddOptionValueRecord* record = nullptr;
  SHORT status = 0;
  if (!ddm_GetOption(session, kPresetItem, static_cast<DWORD>(option), &record, &status)) return FALSE;
  const void* value = nullptr;
  const WCHAR* text = nullptr;
  WORD type = 0;
  const DddBlobRecord* picture = nullptr;
  BOOL made = ddm_GetOptionParts(record, &value, &text, &type, &picture) && picture &&
              opt_IconFromDib(cmn_GetResourceModule(), picture, icon, palette);
  // The picture was taken from this record, so the record is released only after the icon has been
  // made.
  ddm_FreeRecord(&record);
  return made;
}

// -------------------------------------------------------- enable rules

void fav_EnableManageControls(HWND window, LONG own, LONG count, LONG row, LONG maximum) {
  constexpr LONG kOwnOnly[] = {kName, kNameLabel, kComment, kCommentLabel, kDelete, kExport};
  // Set before the test of the row, because importing needs room in the list but no selection.
  // With maximum 20, a count of 19 enables it and 20 disables it.
  local_Enable(window, kImport, count < maximum);
  if (row < 0) {
    SetDlgItemTextW(window, kName, u"");
    SetDlgItemTextW(window, kComment, u"");
    for (LONG id : kOwnOnly) local_Enable(window, id, false);
    local_Enable(window, kUp, false);
    local_Enable(window, kDown, false);
    HWND tree = GetDlgItem(window, FAV_MANAGE_TREE);
    // Deleting TVI_ROOT removes all items of the tree, so no summary of a former favourite is
    // left.
    if (tree) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    return;
  }
  for (LONG id : kOwnOnly) local_Enable(window, id, own != 0);
  // Moving does not depend on own: a preset can change its place although its name and comment are
  // locked. In a list of four, row 0 disables Up and row 3 disables Down.
  local_Enable(window, kUp, row != 0);
  local_Enable(window, kDown, row == 0 || row != count - 1);
}

// Moves the current row by step and keeps it selected, so repeated clicks carry the same favourite
// along. Returns the new row, or -1 when there is no selection or the move would leave the list.
LONG fav_MoveListItem(HWND list, LONG step) {
  const LONG row = local_Current(list);
  const LONG target = row + step;
  if (row < 0 || target < 0 || target >= local_Count(list)) return -1;
  WCHAR text[FAV_ENTRY_NAME_CHARS] = {};
  FavoriteListEntry* entry = nullptr;
  if (!fav_GetListItem(list, row, text, &entry)) return -1;
  // Only the string goes; the entry is still held here and is tied to the new row. The target
  // needs no correction for the removed row: with A, B, C, D, moving B from 1 to 2 leaves A, C, D,
  // and inserting at 2 gives A, C, B, D.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  if (fav_PutListItem(list, target, text, entry) < 0) {
    // Put back where it was; the row keeps its entry.
    fav_PutListItem(list, row, text, entry);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    return -1;
  }
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
  return target;
}

// ------------------------------------------------------------ handlers

LONG fav_ManageListHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra) {
  (void)extra;
  // The handlers below rely on rows made from the catalog; without one this message is reported as
  // handled and nothing is listed.
  if (!local_Catalog(context)) return 1;
  if (message == WM_INITDIALOG) {
    // Starts the count for this run, so that closing without OK takes out only what was imported
    // since the dialog opened.
    local_Catalog(context)->importedCount = 0;
    local_FillManageList(context);
  } else if (message == WM_DRAWITEM) {
    local_DrawListItem(context, record, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  } else if (pg_IsNotify(message, lParam, PSN_SETACTIVE) || local_IsCommand(message, wParam, record, LBN_SELCHANGE)) {
    // Shows the first selection when the page becomes active and each later one the user makes.
    // Selections set by LB_SETCURSEL send no LBN_SELCHANGE, so the code that sets one calls
    // local_ShowRow itself where the display must change.
    local_ShowRow(context);
  } else if (message == WM_DESTROY) {
    // Closed without OK: the imports go again.
    local_DropImports(context, {});
    // The child windows still exist while their parent handles WM_DESTROY, so the rows can be read
    // here. After OK or Cancel the imports are already forgotten and the item data is 0, and both
    // calls find nothing to do.
    local_FreeRows(local_ListOf(context));
  }
  return 0;
}

LONG local_Move(ControlContext* context, UINT message, WPARAM wParam, const ControlRecord* record, LONG step) {
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId) return 0;
  HWND window = ctx_GetWindow(context);
  HWND list = local_ListOf(context);
  const LONG target = fav_MoveListItem(list, step);
  // Nothing was moved, but the click is still reported as handled.
  if (target < 0) return 1;
  if (target == 0) {
    local_Focus(window, kDown);
    local_Enable(window, kUp, false);
  } else if (target == local_Count(list) - 1) {
    local_Focus(window, kUp);
    // The tree and the edits need no refresh after a move, since the same favourite stays
    // selected; only the move buttons depend on the row.
    local_Enable(window, kDown, false);
  } else {
    local_Enable(window, kUp, true);
    local_Enable(window, kDown, true);
  }
  return 1;
}

LONG fav_MoveUpHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  (void)lParam;
  (void)extra;
  return local_Move(context, message, wParam, record, -1);
}

LONG fav_MoveDownHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  (void)lParam;
  (void)extra;
  return local_Move(context, message, wParam, record, 1);
}

LONG fav_DeleteHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  (void)lParam;
  (void)extra;
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId) return 0;
  HWND window = ctx_GetWindow(context);
  HWND list = local_ListOf(context);
  const LONG row = local_Current(list);
  FavoriteListEntry* entry = nullptr;
  if (!fav_GetListItem(list, row, nullptr, &entry)) return 0;
  // A preset cannot be deleted; the button is turned off and the row stays.
  if (entry->flag == 0) {
    local_Enable(window, kDelete, false);
    return 1;
  }
  const std::u16string heading = local_String(kStrHeading);
  // Anything but OK keeps the row, including the -1 that local_Box gives when the text could not
  // be loaded.
  if (local_Box(window, MB_OKCANCEL | MB_ICONINFORMATION, kStrDelete, heading.c_str()) != IDOK) return 0;
  // The row goes before its entry is freed, so the list never holds a pointer to freed memory. The
  // store is not touched here: the favourite leaves the stored order at OK, and Cancel keeps it.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  fav_FreeListItem(entry);
  // The selection goes to favourite number 1, wherever it now stands. If no row holds it, the
  // selection is cleared and local_ShowRow empties the display.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(local_RowOfNumber(list, 1)), 0);
  // Focus leaves the delete button first, because local_ShowRow may disable it.
  SetFocus(list);
  local_ShowRow(context);
  return 1;
}

LONG fav_NameEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  (void)extra;
  HWND window = ctx_GetWindow(context);
  HWND edit = GetDlgItem(window, record->controlId);
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    // EM_LIMITTEXT counts characters while the EN_UPDATE branch counts multibyte bytes. A name of
    // characters that take two bytes each passes the first limit and is caught by the second.
    SendMessageW(edit, EM_LIMITTEXT, FAV_NAME_BYTES, 0);
    return 1;
  }
  if (pg_IsNotify(message, lParam, PSN_KILLACTIVE)) {
    // Putting the focus on Cancel makes the test further down skip the name check, so a wrong name
    // does not hold up a cancelled dialog.
    if (ctx_GetMode(context) == kCancelMode) local_Focus(window, kCancel);
    return 0;
  }
  if (local_IsCommand(message, wParam, record, EN_UPDATE)) {
    local_UndoPast(edit, FAV_NAME_BYTES, false);
    return 1;
  }
  // The check has two entrances: leaving the edit, where a fault is shown in a box, and
  // WM_UI_VALIDATE from the OK handler, where the answer 1 stops the storing and 0 lets it go on.
  const bool validating = message == WM_UI_VALIDATE;
  if (!validating && !local_IsCommand(message, wParam, record, EN_KILLFOCUS)) return 0;
  if (GetFocus() == GetDlgItem(window, kCancel)) return 0;
  HWND list = local_ListOf(context);
  const LONG row = local_Current(list);
  FavoriteListEntry* entry = nullptr;
  if (!fav_GetListItem(list, row, nullptr, &entry)) return 0;
  WCHAR text[FAV_NAME_CHARS] = {};
  GetWindowTextW(edit, text, FAV_NAME_CHARS);
  const bool allowed = fav_TextAllowed(text, FALSE, 0x0102) != FALSE;
  // The current row is left out of the search, otherwise an unchanged name would be found in use
  // by itself.
  const bool taken = local_RowNamed(list, text, row) >= 0;
  if (!allowed || taken) {
    if (validating) {
      // No box is shown in this pass. If the edit still has the focus, as when Enter triggers OK,
      // moving it away sends EN_KILLFOCUS, and that pass shows the warning and restores the name.
      local_Focus(window, kComment);
      return 1;
    }
    if (taken) {
      local_WarnNameInUse(window, text);
    } else {
      const std::u16string field = local_String(kStrNameField);
      local_Box(window, MB_OK | MB_ICONWARNING, kStrLength, field.c_str(), 1, 32, 32, 16);
    }
    // The last accepted name is still in the entry, since the entry is changed only after both
    // checks have passed.
    SetWindowTextW(edit, entry->name);
    SetFocus(edit);
    return 1;
  }
  if (std::u16string_view(text) == std::u16string_view(entry->name)) return validating ? 0 : 1;
  // A list box has no message to change the text of a row, so the row is removed and inserted
  // again at the same index with the same entry, and then selected again because the removal
  // dropped the selection.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  memset(entry->name, 0, sizeof entry->name);
  // Copies the whole buffer, so FAV_NAME_CHARS must not exceed the size of the entry's name array.
  memcpy(entry->name, text, sizeof text);
  fav_PutListItem(list, row, entry->name, entry);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  return validating ? 0 : 1;
}

LONG fav_ManageCommentHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra) {
  (void)extra;
  HWND window = ctx_GetWindow(context);
  HWND edit = GetDlgItem(window, record->controlId);
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    SendMessageW(edit, EM_LIMITTEXT, FAV_COMMENT_BYTES, 0);
    return 1;
  }
  if (pg_IsNotify(message, lParam, PSN_KILLACTIVE)) {
    if (ctx_GetMode(context) == kCancelMode) local_Focus(window, kCancel);
    return 0;
  }
  if (local_IsCommand(message, wParam, record, EN_UPDATE)) {
    local_UndoPast(edit, FAV_COMMENT_BYTES + 1, true);
    return 1;
  }
  // Unlike the name, the comment does not take part in WM_UI_VALIDATE; it reaches the entry only
  // when the edit loses the focus.
  if (!local_IsCommand(message, wParam, record, EN_KILLFOCUS)) return 0;
  FavoriteListEntry* entry = nullptr;
  if (!fav_GetListItem(local_ListOf(context), -1, nullptr, &entry)) return 1;
  WCHAR text[FAV_COMMENT_CHARS - 1] = {};
  GetWindowTextW(edit, text, FAV_COMMENT_CHARS - 1);
  if (!fav_TextAllowed(text, TRUE, 0x0202)) {
    const std::u16string field = local_String(kStrCommentField);
    local_Box(window, MB_OK | MB_ICONWARNING, kStrLength, field.c_str(), 0, 255, 255, 127);
    SetWindowTextW(edit, entry->comment ? entry->comment : u"");
    SetFocus(edit);
    return 1;
  }
  // The new copy is made before the old comment is freed, so a failed allocation leaves the entry
  // with its former comment.
  WCHAR* copy = local_Copy(text);
  if (!copy) return 1;
  if (entry->comment) GlobalFree(entry->comment);
  entry->comment = copy;
  return 1;
}

LONG fav_ImportButtonHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRecord* record, const void* extra) {
  // The default action comes first: it runs the file dialog with kImportFile and through it
  // fav_ImportCallback. The rest applies only when that action ended with result 1.
  const LONG answer = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId || ctx_GetActionResult(context) != 1)
    return answer;
  HWND window = ctx_GetWindow(context);
  HWND list = local_ListOf(context);
  // The last row is taken as the imported one and compared with the others. An import whose name
  // is free ends at the next test without a message.
  const LONG last = local_Count(list) - 1;
  WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
  if (last < 0 || !fav_GetListItem(list, last, name, nullptr) || local_RowNamed(list, name, last) < 0) return answer;
  local_WarnNameInUse(window, name);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(last), 0);
  local_ShowRow(context);
  // The user is put straight into the name edit of the new row; fav_NameEditHandler then refuses
  // to let the focus go while the name is still in use, except to Cancel.
  local_Focus(window, kName);
  return answer;
}

LONG fav_ExportHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId)
    return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND window = ctx_GetWindow(context);
  WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
  FavoriteListEntry* entry = nullptr;
  if (!fav_GetListItem(local_ListOf(context), -1, name, &entry)) return 0;
  // The sheet's own file name (a fax attachment, say) comes back on every
  // way out.
  std::u16string kept;
  if (!local_ReadText(context, kFileName, &kept)) return 0;
  // Works on the local copy of the name, so the row and its entry keep the characters that a file
  // name cannot have.
  ui_RemoveChars(name, kNotInFileNames);
  if (!local_WriteText(context, kFileName, name, kFileNameBytes)) return 0;
  // Made before the dialog opens, because that dialog starts in this folder.
  local_MakeFolder(context);
  // The default action runs the save dialog, which proposes the name just written and leaves the
  // chosen path in the same setting, where it is read back below.
  const LONG answer = pg_CallDefault(context, message, wParam, lParam, record, extra);
  std::u16string path;
  bool ok = local_ReadText(context, kFileName, &path);
  // The file is written only when the dialog ended with result 1. A failed export shows a warning
  // but does not change the answer.
  if (ok && ctx_GetActionResult(context) == 1 &&
      !fav_ExportFile(window, ctx_GetDriverData(context), entry->number, path.c_str()))
    fav_WarnExportFailed(window, path.c_str());
  // The write stands before && ok so that it runs even when reading the path failed; the other way
  // round, the sheet's own file name would be lost.
  ok = local_WriteText(context, kFileName, kept, kPathChars * 2) && ok;
  return ok ? answer : 0;
}

LONG fav_ManageOkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId)
    return pg_CallDefault(context, message, wParam, lParam, record, extra);
  FavoriteCatalog* catalog = local_Catalog(context);
  if (!catalog) return 0;
  // Gives the edited name a last check before anything is stored; any answer other than 0 keeps
  // the dialog open.
  if (ui_CallControlHandlers(context, WM_UI_VALIDATE, 0, 0, kManageRecords,
                             static_cast<LONG>(sizeof kManageRecords / sizeof kManageRecords[0]), 0) != 0)
    return 0;
  HWND list = local_ListOf(context);
  std::vector<FavoriteListEntry*> rows;
  for (LONG row = 0; row < local_Count(list); ++row) {
    FavoriteListEntry* entry = nullptr;
    if (!fav_GetListItem(list, row, nullptr, &entry)) return 0;
    // The vector only borrows the entries; the list owns them until local_FreeRows, so they must
    // outlive the saving, the dropping of imports and the rebuilding below.
    rows.push_back(entry);
  }
  // The paper page's choice follows its favourite to its new row.
  LONG chosen = 0;
  if (!pg_ReadNumber(context, kChosen, &chosen)) return 0;
  // chosen is an index into the old order, so the entry must be looked up before the catalog is
  // rebuilt. If index 2 is favourite 7 and its row is now 0, then 0 is written.
  const auto* old = static_cast<const FavoriteEntry*>(lst_At(catalog->entries, chosen));
  LONG row = old ? local_RowOfNumber(list, old->number) : -1;
  // A chosen favourite that was deleted is replaced by number 1, and by the first row if that is
  // gone too.
  if (row < 0) row = local_RowOfNumber(list, 1);
  if (row < 0) row = 0;
  if (!pg_WriteNumber(context, kChosen, row)) return 0;
  const int saved = local_SaveAllEntries(context, rows, catalog->maximum);
  // The merged order is too long; the user gets the message and the focus in the list, and the
  // dialog stays open so that rows can be deleted.
  if (saved < 0) {
    fav_WarnCatalogFull(ctx_GetWindow(context), catalog->maximum);
    SetFocus(list);
  }
  if (saved <= 0) return 0;
  // Runs only after a successful save, and takes out the imports whose rows were deleted again
  // before OK.
  local_DropImports(context, rows);
  if (!local_RebuildCatalog(catalog, rows)) return 0;
  const LONG answer = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // Last, because the steps above read the entries through rows. It also leaves nothing for the
  // WM_DESTROY branch of fav_ManageListHandler to free.
  local_FreeRows(list);
  return answer;
}

LONG fav_CancelHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId) {
    // Done before the default action closes the dialog. Names, comments and order need no undoing,
    // since they were changed only in the rows; the imports are what already stands in the store.
    local_DropImports(context, {});
    local_FreeRows(local_ListOf(context));
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}
