// The save dialog of the favourites: a name (the user's own favourites
// offered in its list) and a comment, stored as a new favourite of the
// user with the sheet's settings and paper margins.
#include <algorithm>
#include <string>
#include <vector>

#include "common/lock.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/usr.h"
#include "fav.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "ui-utils.h"
#include "platform/thread-value.h"

namespace {

constexpr LONG kNameCombo = 1698;
constexpr LONG kCommentEdit = 1700;
constexpr LONG kOkButton = 1092;
constexpr LONG kCancelButton = 1091;

constexpr UINT kStrTextLength = 425;
constexpr UINT kStrCatalogFull = 482;
constexpr UINT kStrNameField = 4712;
constexpr UINT kStrCommentField = 4713;
constexpr UINT kStrHeading = 4714;
constexpr UINT kStrNameInUse = 4717;

constexpr DDMID kPresetItem = 36888;
constexpr DDMID kChosenId = 442;

// Character classes: digits, letters and punctuation; comments also line
// breaks. No double-byte character, so that the export file carries them
// to any machine.
constexpr LONG kNameSingle[] = {9235, 9220, 9221, 0};
// Line breaks are what a comment may have beyond a name. These lists end with 0.
constexpr LONG kCommentSingle[] = {9231, 9235, 9220, 9221, 0};
constexpr LONG kNoDouble[] = {9233, 0};
// Used when a field is left or validated; the OK handler tests the name with kSaveCheck instead.
constexpr WORD kFieldCheck = 0x0202;
constexpr WORD kSaveCheck = 0x0102;

constexpr LONG kCancelMode = CTL_ACTION_CANCEL;

FavoriteCatalog* local_Catalog(const ControlContext* context) {
  return ui_GetFavoriteCatalog(ui_GetUiState(ctx_GetWindow(context)));
}

// The catalog's limits, read from the preset item when the paper page has
// not set them yet.
LONG local_Maximum(const ControlContext* context, FavoriteCatalog* catalog) {
  // A maximum above 0 is taken as already known. Otherwise it is worked out as the paper page does
  // it: presets plus the room for own favourites. If the item cannot be read the result stays 0 or
  // less, and the OK handler stops on that.
  if (catalog->maximum > 0) return catalog->maximum;
  WORD type = 0;
  WORD options = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (ddm_GetItemInfo(context->session, kPresetItem, &type, &options, &text, &item, &status)) {
    catalog->presetCount = options;
    catalog->maximum = options + FAV_OWN_EXTRA;
  }
  ddm_FreeItem(&item);
  return catalog->maximum;
}

int local_Warn(HWND window, const WCHAR* text) {
  UINT style = MB_OK | MB_ICONWARNING;
  if (ui_IsRtlResource()) style |= MB_RTLREADING | MB_RIGHT;
  return ui_MessageBox(window, UI_STR_CAPTION, nullptr, style, UI_NONE, text);
}

std::u16string local_String(UINT id) {
  WCHAR text[256] = {};
  if (LoadStringW(ui_GetResourceModule(), id, text, 256) <= 0) return {};
  return text;
}

std::u16string local_DialogText(HWND dialog, LONG id, int chars) {
  // The size includes the terminator, so a call with 32 returns at most 31 characters. The string
  // is then shortened to the text really read, and a missing control gives an empty one.
  std::u16string text(static_cast<size_t>(chars), u'\0');
  GetDlgItemTextW(dialog, id, text.data(), chars);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

FavoriteEntry* local_FindByName(FavoriteCatalog* catalog, const WCHAR* name) {
  KeyedListNode* cursor = nullptr;
  // The cursor ends the loop, not the data, so a node without an entry is passed over. lstrcmpW
  // minds upper and lower case: "Draft" and "draft" are two names.
  for (void* data = lst_First(catalog->entries, &cursor); cursor; data = lst_Next(cursor, &cursor)) {
    auto* entry = static_cast<FavoriteEntry*>(data);
    if (entry && lstrcmpW(entry->name, name) == 0) return entry;
  }
  return nullptr;
}

bool local_IsPresetName(FavoriteCatalog* catalog, const WCHAR* name) {
  const FavoriteEntry* entry = local_FindByName(catalog, name);
  // A name that is not in the catalog is no preset either, and an own favourite's name passes too,
  // as saving over it replaces it.
  return entry && entry->flag == 0;
}

// One box at a time: leaving a field while its warning shows is not
// checked again.
ThreadValue<bool> g_warning;

bool local_IsCommand(UINT message, WPARAM wParam, const ControlRecord* record, UINT code) {
  return message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == code;
}

void local_FocusCancelWhenCancelling(const ControlContext* context, UINT message, LPARAM lParam) {
  if (pg_IsNotify(message, lParam, PSN_KILLACTIVE) && ctx_GetMode(context) == kCancelMode)
    SetFocus(GetDlgItem(ctx_GetWindow(context), kCancelButton));
}

// The order list with number taken out: the later ones move up and a 0
// fills the end.
void local_TakeOut(WORD* numbers, LONG maximum, LONG number) {
  // Taking 2 out of {4, 2, 5, 0} gives {4, 5, 0, 0}. A number that is not in the list leaves it
  // unchanged.
  LONG at = 0;
  while (at < maximum && numbers[at] != number) ++at;
  if (at == maximum) return;
  for (LONG i = at; i + 1 < maximum; ++i) numbers[i] = numbers[i + 1];
  numbers[maximum - 1] = 0;
}

// Numbers run from 1 to the maximum, as 0 marks the end of the order list. With {3, 1, 0, 0} the
// result is 2; the result 0 means that no number is free.
LONG local_SmallestFree(const WORD* numbers, LONG maximum) {
  LONG used = 0;
  while (used < maximum && numbers[used] != 0) ++used;
  for (LONG n = 1; n <= maximum; ++n) {
    bool taken = false;
    for (LONG i = 0; i < used && !taken; ++i) taken = numbers[i] == n;
    if (!taken) return n;
  }
  return 0;
}

// Whether favourite n is one of the catalog's (a replaced one included).
bool local_WasListed(const WORD* numbers, LONG maximum, LONG n, FavoriteCatalog* catalog) {
  for (LONG i = 0; i < maximum && numbers[i] != 0; ++i)
    if (numbers[i] == n) return true;
  // The order list is not enough: fav_RemoveSameName has already taken a replaced favourite out of
  // it, while its entry stays in the catalog until the save has worked. Without this second look a
  // failed save would delete the favourite it was meant to replace.
  for (LONG i = 0; i < lst_GetCount(catalog->entries); ++i) {
    const auto* entry = static_cast<const FavoriteEntry*>(lst_At(catalog->entries, i));
    if (entry && entry->number == n) return true;
  }
  return false;
}

// The user's favourites lock of the printer while it lives: the free number
// and the order list are read and written under it, so sheets of other
// processes saving at the same time never take the same number.
class FavoritesLock {
 public:
  // Waiting for the lock can end without it, so held() has to be asked before the order list is
  // touched.
  explicit FavoritesLock(HANDLE printer) : lock_(cmn_LockPrinter(printer, CMN_LOCK_FAVORITES, CMN_LOCK_WAIT_MS)) {}
  ~FavoritesLock() { cmn_UnlockPrinter(lock_); }
  // A copy would release the same lock twice.
  FavoritesLock(const FavoritesLock&) = delete;
  FavoritesLock& operator=(const FavoritesLock&) = delete;
  bool held() const { return lock_ != nullptr; }

 private:
  HANDLE lock_;
};

}  // namespace

// A null text is checked as an empty one, and a text that cannot be converted is refused. The
// check runs on the converted bytes, with line breaks let through for a comment only.
BOOL fav_TextAllowed(const WCHAR* text, BOOL comment, WORD flags) {
  char* narrow = ui_WideToMultiByte(text ? text : u"");
  if (!narrow) return FALSE;
  BOOL allowed = ui_ValidateInputText(narrow, comment ? kCommentSingle : kNameSingle, kNoDouble, nullptr, nullptr,
                                      flags, 0);
  GlobalFree(narrow);
  return allowed;
}

int fav_WarnTextLength(HWND window, UINT fieldStringId, LONG maximum) {
  const std::u16string field = local_String(fieldStringId);
  WCHAR* text = nullptr;
  // The message gets the least length 1, the limit twice and half the limit: a limit of 30 gives
  // 1, 30, 30 and 15. A result of -1 means that no box was shown.
  if (!ui_LoadFormatString(nullptr, &text, 0, kStrTextLength, field.c_str(), 1, maximum, maximum, maximum / 2))
    return -1;
  int answer = local_Warn(window, text);
  GlobalFree(text);
  return answer;
}

int fav_WarnNameInUse(HWND window, UINT fieldStringId, const WCHAR* name) {
  const std::u16string field = local_String(fieldStringId);
  WCHAR* text = nullptr;
  if (!ui_LoadFormatString(nullptr, &text, 0, kStrNameInUse, field.c_str(), name ? name : u"")) return -1;
  int answer = local_Warn(window, text);
  GlobalFree(text);
  return answer;
}

int fav_WarnCatalogFull(HWND window, LONG maximum) {
  const std::u16string heading = local_String(kStrHeading);
  WCHAR* text = nullptr;
  int answer = -1;
  if (ui_LoadFormatString(nullptr, &text, 0, kStrCatalogFull, heading.c_str(), maximum)) {
    answer = local_Warn(window, text);
    GlobalFree(text);
  }
  // The focus goes to the name even when the message could not be built, since picking an existing
  // own name there is the way to save into a full catalog.
  SetFocus(GetDlgItem(window, kNameCombo));
  return answer;
}

// The result tells three cases apart: -1 for a name not in use (or a null argument), 0 for a
// preset, which must not be replaced, and otherwise the number of the own favourite. That number
// is taken out of the order list only; the catalog entry stays for fav_DropEntry. The catalog's
// maximum must be set and fit the array.
LONG fav_RemoveSameName(FavoriteCatalog* catalog, const WCHAR* name, WORD* numbers) {
  if (!catalog || !name || !numbers) return -1;
  const FavoriteEntry* entry = local_FindByName(catalog, name);
  if (!entry) return -1;
  if (entry->flag == 0) return 0;
  local_TakeOut(numbers, catalog->maximum, entry->number);
  return entry->number;
}

// The entry is found by its address, not by name or position, because a replacement has the same
// name and shifts the positions. It is freed here, so the caller's pointer is dead after TRUE.
BOOL fav_DropEntry(FavoriteCatalog* catalog, const FavoriteEntry* entry) {
  if (!catalog || !entry) return FALSE;
  for (LONG i = 0; i < lst_GetCount(catalog->entries); ++i) {
    if (lst_At(catalog->entries, i) != entry) continue;
    lst_RemoveAt(catalog->entries, i);
    fav_FreeEntry(const_cast<FavoriteEntry*>(entry));
    return TRUE;
  }
  return FALSE;
}

// The caller holds the favourites lock and passes an order list of the catalog's maximum length,
// from which a replaced number is already gone. The comment is taken from the catalog, the
// settings from the sheet's devmode.
BOOL fav_AddFavorite(ControlContext* context, HANDLE printer, FavoriteCatalog* catalog, const WCHAR* name,
                     WORD* numbers) {
  if (!context || !catalog || !name || !numbers || catalog->maximum <= 0) return FALSE;
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  const LONG maximum = catalog->maximum;
  const LONG n = local_SmallestFree(numbers, maximum);
  if (n == 0 || !state) return FALSE;
  std::vector<WORD> order(static_cast<size_t>(maximum), 0);
  // The new favourite goes first and the others move down by one: with a maximum of 4, {2, 1, 0,
  // 0} and the new number 3 become {3, 2, 1, 0}. The old last place is not carried over, so it
  // must be free.
  order[0] = static_cast<WORD>(n);
  for (LONG i = 1; i < maximum; ++i) order[static_cast<size_t>(i)] = numbers[i - 1];

  // Everything that can fail comes before the order list and the catalog
  // change, so a failure leaves both as they were.
  FavoriteEntry* entry = fav_CreateEntry(name, catalog->comment, 1, n);
  if (!entry) return FALSE;
  LONG ownMargins = 0;
  LONG perUser = 0;
  const DWORD flag = 1;
  bool stored = pg_ReadNumber(context, FAV_OWN_MARGINS_ID, &ownMargins) &&
                pg_ReadNumber(context, FAV_PER_USER_ID, &perUser) &&
                usr_SaveFavorite(printer, context->session, n, reinterpret_cast<const BYTE*>(context->devmode), name,
                                 catalog->comment, &flag);
  if (stored) {
    // The number may have belonged to a favourite that was just replaced, so its old margins are
    // removed when the sheet has none of its own to store.
    if (ownMargins == 1)
      stored = usr_SaveFavoriteMargins(printer, context->session, state->driverString30, n, (perUser & 0xFF) != 0);
    else
      usr_DeleteFavoriteMargins(printer, context->session, n);  // none stored is no failure
  }
  // The order list is written last: until then nothing refers to the new favourite, and a failed
  // step before it leaves the stored order as it was.
  if (!stored || !usr_SetFavoriteIndex(printer, context->session, order.data(), static_cast<DWORD>(maximum))) {
    // A number nobody used keeps nothing of the failed save.
    if (!local_WasListed(numbers, maximum, n, catalog)) usr_DeleteFavorite(printer, context->session, n);
    fav_FreeEntry(entry);
    return FALSE;
  }
  // The caller's list follows only after the stored one was written, so the two agree on success
  // and on failure.
  for (LONG i = 0; i < maximum; ++i) numbers[i] = order[static_cast<size_t>(i)];
  // An empty list has no position 0 to insert at.
  BOOL listed = lst_GetCount(catalog->entries) > 0
                    ? lst_InsertAt(catalog->entries, 0, static_cast<DWORD64>(n), 0, entry)
                    : lst_PushFront(catalog->entries, static_cast<DWORD64>(n), 0, entry);
  // The list did not take over the entry. The favourite itself is already stored at this point, so
  // this is not treated as a failed save.
  if (!listed) fav_FreeEntry(entry);
  catalog->modified = 0;
  // The new favourite heads the list, so the choice is row 0, and the sheet's settings are what it
  // holds, so nothing counts as changed.
  return pg_WriteNumber(context, kChosenId, 0);
}

// Name 1698: a combo with an edit whose list offers the user's own
// favourites.
LONG fav_NameComboHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  (void)extra;
  FavoriteCatalog* catalog = local_Catalog(context);
  HWND dialog = ctx_GetWindow(context);
  HWND combo = GetDlgItem(dialog, record->controlId);
  if (!catalog || !combo) return 0;
  if (message == WM_INITDIALOG) {
    KeyedListNode* cursor = nullptr;
    for (void* data = lst_First(catalog->entries, &cursor); cursor; data = lst_Next(cursor, &cursor)) {
      const auto* entry = static_cast<const FavoriteEntry*>(data);
      // Inserting at 0 puts each name above the ones before it, so the list shows the catalog's
      // order reversed. Presets are left out, as their names cannot be saved to.
      if (entry && entry->flag != 0) SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(entry->name));
    }
    SetWindowTextW(combo, catalog->name);
    return 1;
  }
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    // This limits characters; the limit in bytes is kept by the CBN_EDITUPDATE branch, as one
    // character can take more than one byte.
    SendMessageW(combo, CB_LIMITTEXT, FAV_NAME_CHARS - 1, 0);
    return 1;
  }
  local_FocusCancelWhenCancelling(context, message, lParam);
  const bool leaving = local_IsCommand(message, wParam, record, CBN_KILLFOCUS);
  if ((leaving && !g_warning.get()) || message == WM_UI_VALIDATE) {
    const std::u16string text = local_DialogText(dialog, record->controlId, FAV_NAME_CHARS);
    const bool preset = local_IsPresetName(catalog, text.c_str());
    if (!preset && fav_TextAllowed(text.c_str(), FALSE, kFieldCheck)) {
      // From here on the catalog holds the accepted name; the OK handler reads it there and not
      // from the control.
      lstrcpynW(catalog->name, text.c_str(), FAV_NAME_CHARS);
      return 0;
    }
    if (message == WM_UI_VALIDATE) {
      // Leaving the name for the comment shows the field's warning.
      SetFocus(GetDlgItem(dialog, kCommentEdit));
      // A result other than 0 makes the OK handler stop before anything is stored.
      return 1;
    }
    // Set before the box opens, as the box takes the focus and that can report the field as left
    // again. It is cleared only after the focus is back in the field.
    g_warning.get() = true;
    if (preset)
      fav_WarnNameInUse(dialog, kStrNameField, text.c_str());
    else
      fav_WarnTextLength(dialog, kStrNameField, FAV_NAME_BYTES);
    // Brings back the last accepted name, so the refused text does not stay in the field.
    SetWindowTextW(combo, catalog->name);
    SetFocus(combo);
    g_warning.get() = false;
    return 1;
  }
  if (local_IsCommand(message, wParam, record, CBN_EDITUPDATE)) {
    std::u16string text = local_DialogText(dialog, record->controlId, FAV_NAME_CHARS);
    // Typing is cut to the byte limit as it happens. Setting the text puts the caret at the start,
    // so it is moved to the end afterwards for typing to go on there.
    if (ui_GetMultiByteLength(text.c_str()) > FAV_NAME_BYTES) {
      ui_TruncateToBytes(FAV_NAME_BYTES, text.data());
      SetWindowTextW(combo, text.c_str());
      const LONG end = lstrlenW(text.c_str());
      SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
    }
    return 1;
  }
  return 0;
}

// Comment 1700.
LONG fav_CommentEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra) {
  (void)extra;
  FavoriteCatalog* catalog = local_Catalog(context);
  HWND dialog = ctx_GetWindow(context);
  HWND edit = GetDlgItem(dialog, record->controlId);
  if (!catalog || !edit) return 0;
  if (message == WM_INITDIALOG) {
    SetWindowTextW(edit, catalog->comment);
    return 1;
  }
  if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    // A limit in characters only; EN_UPDATE below sees to the bytes.
    SendMessageW(edit, EM_LIMITTEXT, FAV_COMMENT_BYTES, 0);
    return 1;
  }
  local_FocusCancelWhenCancelling(context, message, lParam);
  if (local_IsCommand(message, wParam, record, EN_KILLFOCUS) && !g_warning.get()) {
    const std::u16string text = local_DialogText(dialog, record->controlId, FAV_COMMENT_CHARS - 1);
    if (fav_TextAllowed(text.c_str(), TRUE, kFieldCheck)) {
      // The catalog takes the accepted comment, and fav_AddFavorite stores it from there. A
      // refused one is replaced in the field by the last accepted text after the warning.
      lstrcpynW(catalog->comment, text.c_str(), FAV_COMMENT_CHARS);
      return 1;
    }
    g_warning.get() = true;
    fav_WarnTextLength(dialog, kStrCommentField, FAV_COMMENT_BYTES);
    SetWindowTextW(edit, catalog->comment);
    SetFocus(edit);
    g_warning.get() = false;
    return 1;
  }
  if (local_IsCommand(message, wParam, record, EN_UPDATE)) {
    const std::u16string text = local_DialogText(dialog, record->controlId, FAV_COMMENT_CHARS);
    // A comment that has grown too long loses its last edit as a whole instead of being cut: a
    // pasted block that does not fit disappears completely.
    if (ui_GetMultiByteLength(text.c_str()) > FAV_COMMENT_BYTES && SendMessageW(edit, EM_CANUNDO, 0, 0))
      SendMessageW(edit, EM_UNDO, 0, 0);
    // Emptied after every update, so that an undo can take back no more than the one edit that
    // went over the limit.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
  }
  return 0;
}

// OK 1092: the favourite stored, then the dialog closed.
LONG fav_SaveOkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  if (message != WM_COMMAND) return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND dialog = ctx_GetWindow(context);
  FavoriteCatalog* catalog = local_Catalog(context);
  UiState* state = ui_GetUiState(dialog);
  const ControlRecord* records = nullptr;
  LONG count = 0;
  if (!catalog || !state || !ui_GetPageControls(dialog, ctx_GetPageIndex(context), &records, &count)) return 0;
  // The fields are checked before anything is stored, and one refusal keeps the dialog open.
  if (ui_CallControlHandlers(context, WM_UI_VALIDATE, 0, 0, records, count, 0) != 0) return 0;
  // The field's check does not stand in for this one: the name may still be empty, and the flags
  // differ.
  if (!catalog->name[0] || !fav_TextAllowed(catalog->name, FALSE, kSaveCheck)) {
    fav_WarnTextLength(dialog, kStrNameField, FAV_NAME_BYTES);
    SetFocus(GetDlgItem(dialog, kNameCombo));
    return 1;
  }
  const LONG maximum = local_Maximum(context, catalog);
  if (maximum <= 0) return 0;
  // Looked up before the save, because afterwards the catalog holds a new entry of the same name
  // and a search could find that one. The pointer stays good, as adding does not free old entries.
  const FavoriteEntry* old = local_FindByName(catalog, catalog->name);
  LONG replaced = -1;
  bool full = false;
  {
    // The stored order list as it is now, not as the sheet found it.
    FavoritesLock lock(state->printer);
    if (!lock.held()) return 0;
    // One place more than is read, so a full list is still followed by a 0.
    std::vector<WORD> numbers(static_cast<size_t>(maximum) + 1, 0);
    DWORD read = 0;
    // No order list yet: no favourite is taken.
    if (!usr_GetFavoriteIndex(state->printer, context->session, numbers.data(), static_cast<DWORD>(maximum), &read))
      std::fill(numbers.begin(), numbers.end(), 0);
    replaced = fav_RemoveSameName(catalog, catalog->name, numbers.data());
    // The name belongs to a preset: nothing is stored and the dialog stays open.
    if (replaced == 0) return 1;
    LONG stored = 0;
    while (stored < maximum && numbers[static_cast<size_t>(stored)] != 0) ++stored;
    // Two counts are compared because another process may have saved since the page built its
    // catalog. The stored list has already lost the replaced number, so only the catalog's count
    // is lowered. With a maximum of 12, a replacement among 12 entries gives 11 and 11 and goes
    // ahead; a new name with 12 stored is refused.
    full = std::max(lst_GetCount(catalog->entries) - (replaced > 0 ? 1 : 0), stored) >= maximum;
    if (!full && !fav_AddFavorite(context, state->printer, catalog, catalog->name, numbers.data())) return 0;
  }
  // The warning waits for no lock.
  if (full) {
    fav_WarnCatalogFull(dialog, maximum);
    return 1;
  }
  // The old entry goes only after its replacement is stored, so a failed save leaves it in the
  // catalog.
  if (replaced > 0) fav_DropEntry(catalog, old);
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

namespace {

// Read by the default button handling, which the OK handler calls last, once the favourite is
// stored.
constexpr ButtonParams kStoreClose = {CTL_ACTION_STORE_CLOSE, nullptr};

constexpr ControlRecord kSaveRecords[] = {
    {kNameCombo, 0, nullptr, CTL_COMBOBOX, fav_NameComboHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kCommentEdit, 0, nullptr, CTL_EDIT, fav_CommentEditHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kOkButton, 0, nullptr, CTL_PUSHBUTTON, fav_SaveOkHandler, &kStoreClose, UI_NONE, UI_NONE, nullptr},
};
constexpr HelpPair kSaveHelp[] = {{1698, 92010}, {1699, 92010}, {1700, 92020}, {1701, 92020}, {1092, 1520},
                                  {1091, 1530},  {1090, 1540},  {1341, 7777},  {0, 0}};
// The 3 is the number of records above and has to change with them; a smaller figure would leave
// the last control without its handler.
constexpr ControlList kSaveList = {kSaveRecords, 3, 92030, kSaveHelp, nullptr, 0, 35};
// The page index 35 appears here, in the control list, in the dialog descriptor and in the page
// entry, and has to be the same in all four.
constexpr PageProcedureParams kSaveProcedure = {35, UI_KIND_SUBDIALOG, nullptr, 0};

}  // namespace

INT_PTR CALLBACK fav_SaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kSaveProcedure, window, message, wParam, lParam);
}

const PageDescriptor FavoriteSaveDialog = {FAV_SAVE_TEMPLATE, fav_SaveDialogProc, 35, UI_NONE, 0, nullptr, 0};
const PageEntry PageEntry35 = {35, &kSaveList, nullptr};
