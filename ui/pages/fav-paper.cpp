// The favourites list of the paper page (combo 1013): its entries built
// from the user's order list (the presets the first time), the list filled
// with the chosen favourite, a chosen favourite applied to the sheet with
// its margins and paper checks, and its rows drawn with their icons; and
// the save (1355) and manage (1356) buttons that hand the choice to their
// dialogs.
#include <cstring>
#include <string>
#include <vector>

#include "chk.h"
#include "common/cfg.h"
#include "common/ddd.h"
#include "common/defaults.h"
#include "common/devmode.h"
#include "common/items.h"
#include "common/fmap.h"
#include "common/margins.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/session.h"
#include "common/usr.h"
#include "common/values.h"
#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "fav-manage.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "stamp-pages.h"
#include "tip-windows.h"
#include "ui-utils.h"
#include "ui.h"

namespace {

constexpr DDMID kDeviceName = 1;
constexpr DDMID kOrientation = 7;
constexpr DDMID kChosen = 442;
constexpr DDMID kPerUserMargins = 463;
constexpr DDMID kPresetItem = 36888;
// A refresh caused by this control is treated apart in local_Fill: with an action result of 1 it
// selects favourite 1 and leaves the modified flag clear.
constexpr LONG kRestoreButton = 1090;
constexpr UINT kTipFlags = 17;
constexpr UINT kStrHeading = 4714;
constexpr UINT kStrModified = 4715;
constexpr UINT kStrOwnChecked = 4718;
constexpr UINT kStrPresetChecked = 4719;
// The limit covers the whole drawn text of a row, the changed mark included, and counts bytes
// rather than characters.
constexpr LONG kShownBytes = 32;
constexpr int kMarginTable = 30;
constexpr int kStringChars = 256;

// Stands in for the record's own list parameters when local_Draw finds none in its extra.
constexpr ListControlParams kRowParams = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};

FavoriteCatalog* local_Catalog(const ControlContext* context) {
  return ui_GetFavoriteCatalog(ui_GetUiState(ctx_GetWindow(context)));
}

HWND local_Combo(const ControlContext* context, const ControlRecord* record) {
  return GetDlgItem(ctx_GetWindow(context), record->controlId);
}

std::u16string local_String(UINT id) {
  WCHAR text[kStringChars] = {};
  if (LoadStringW(ui_GetResourceModule(), id, text, kStringChars) <= 0) return {};
  return text;
}

// The buffer is cleared first, so a null comment leaves an empty one and a cut comment keeps its
// terminator. The source must not be the catalog's own buffer, which is wiped before the copy.
void local_CopyComment(FavoriteCatalog* catalog, const WCHAR* comment) {
  memset(catalog->comment, 0, sizeof catalog->comment);
  if (!comment) return;
  const size_t chars = std::char_traits<char16_t>::length(comment);
  memcpy(catalog->comment, comment, (chars < FAV_COMMENT_CHARS - 1 ? chars : FAV_COMMENT_CHARS - 1) * sizeof(WCHAR));
}

// The comment of the entry as the combo's tip.
void local_ShowComment(ControlContext* context, HWND combo, FavoriteCatalog* catalog, const FavoriteEntry* entry) {
  // The copy is made even while there is no tooltip, because fav_FavoritesCombo later registers
  // the tool with this same buffer. An entry of null shows an empty comment.
  local_CopyComment(catalog, entry ? entry->comment : nullptr);
  if (catalog->comboTooltip)
    tip_UpdateTool(ctx_GetWindow(context), catalog->comboTooltip, reinterpret_cast<UINT_PTR>(combo), kTipFlags,
                   catalog->comment);
}

// Algorithm 1: the entries of the user's order list, the presets made the
// first time.
void local_BuildEntries(ControlContext* context) {
  FavoriteCatalog* catalog = local_Catalog(context);
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  DdmSession* session = ctx_GetDriverData(context);
  if (!catalog || !state || !session) return;
  catalog->modified = 0;
  // A page made again starts its list afresh.
  while (lst_GetCount(catalog->entries) > 0) {
    // The list holds bare pointers, so the entry is freed with its own call before its node goes.
    // Combo rows keep the same pointers as item data, which is why the combo has to be filled
    // again after a rebuild.
    fav_FreeEntry(static_cast<FavoriteEntry*>(lst_At(catalog->entries, 0)));
    lst_RemoveAt(catalog->entries, 0);
  }
  WORD type = 0;
  WORD count = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  // Just the option count of the preset item is wanted here, so the record is released at once. On
  // failure the list stays empty and the limits keep their earlier values.
  if (!ddm_GetItemInfo(session, kPresetItem, &type, &count, &text, &item, &status)) return;
  ddm_FreeItem(&item);
  catalog->presetCount = count;
  // The maximum is the presets plus the room for own favourites. It is also the length of the
  // order list, so the vector below and every index read or written with it must use the same
  // figure.
  catalog->maximum = count + FAV_OWN_EXTRA;
  std::vector<WORD> numbers(static_cast<size_t>(catalog->maximum), 0);
  DWORD read = 0;
  // A failed read is taken as a user without an order list. The buffer is zeroed again because the
  // failed call may have left something in it.
  if (!usr_GetFavoriteIndex(state->printer, session, numbers.data(), static_cast<DWORD>(numbers.size()), &read)) {
    std::fill(numbers.begin(), numbers.end(), 0);
    std::u16string name;
    WORD nameType = 0;
    DWORD size = 0;
    // The value travels through eight raw bytes and is then copied into a DdmValue, so that type
    // must fit in them. The text is copied into a string of its own for the import; without a
    // device name the import runs with an empty one.
    BYTE holder[8] = {};
    if (fmap_GetValue(kDeviceName, context->devmode, context->printerData, &nameType, &size, holder) == 0) {
      DdmValue value{};
      memcpy(&value, holder, sizeof value);
      if (value.text) name = value.text;
    }
    DWORD flag = 0;
    if (!usr_ImportFavorites(state->printer, session, name.c_str(), numbers.data(), &flag,
                             static_cast<DWORD>(numbers.size()))) {
      // A failed import may have filled part of the list; zeroing it makes the loop below stop at
      // its first element, so the page starts with no favourites.
      std::fill(numbers.begin(), numbers.end(), 0);
    }
    // An earlier choice was a position in a list that no longer applies, so it goes back to the
    // first row, whether or not the import worked.
    pg_WriteNumber(context, kChosen, 0);
  }
  for (WORD number : numbers) {
    // Zero ends the order list: {3, 1, 2, 0, 0} names three favourites. This is why favourite
    // numbers start at 1.
    if (number == 0) break;
    WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
    WCHAR comment[FAV_COMMENT_CHARS] = {};
    DWORD flag = 0;
    // The devmode argument is null because only the name, the comment and the flag are needed for
    // a row; local_Apply loads the settings later. A favourite that cannot be read is skipped and
    // the rest still get their rows, so a row index need not equal the position in the order list.
    if (!usr_LoadFavorite(state->printer, session, context->devmode, context->printerData, number, nullptr, name,
                          FAV_ENTRY_NAME_CHARS, comment, FAV_COMMENT_CHARS, &flag))
      continue;
    FavoriteEntry* entry = fav_CreateEntry(name, comment, static_cast<LONG>(flag), number);
    if (!entry) break;
    if (!lst_PushFront(catalog->entries, 0, 0, entry)) {
      // The list did not take the entry, so it still belongs to this function. Building stops here
      // with the entries listed so far.
      fav_FreeEntry(entry);
      break;
    }
  }
}

// Step e: favourite number 1 chosen with the modified flag given. false
// when there is none.
bool local_ChooseFirst(ControlContext* context, HWND combo, FavoriteCatalog* catalog, LONG modified) {
  // Looks for the favourite by its number, not by position, as the user may have moved it. The
  // index found serves as combo row and as stored choice alike: if number 1 is the fourth entry, 3
  // is written.
  const LONG count = lst_GetCount(catalog->entries);
  for (LONG i = 0; i < count; ++i) {
    const auto* entry = static_cast<const FavoriteEntry*>(lst_At(catalog->entries, i));
    if (!entry || entry->number != 1) continue;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    pg_WriteNumber(context, kChosen, i);
    catalog->modified = modified;
    local_ShowComment(context, combo, catalog, entry);
    return true;
  }
  return false;
}

// Algorithm 2: the combo filled, the chosen favourite selected and the
// modified flag found.
void local_Fill(ControlContext* context, const ControlRecord* record, bool refresh) {
  FavoriteCatalog* catalog = local_Catalog(context);
  HWND combo = local_Combo(context, record);
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  if (!catalog || !combo || !state) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // Only a refresh has a control behind it; when the page is activated the cause is null, and the
  // comparison further down decides about the modified flag alone.
  const ControlRecord* cause = refresh ? ctx_GetControl(context) : nullptr;
  // A refresh set off by another control means that a setting was changed by hand. The list itself
  // is exempt, because local_Apply refreshes the page in its own name, and so is the restore
  // button, which is handled next.
  if (cause && cause->controlId != record->controlId && cause->controlId != kRestoreButton) catalog->modified = 1;
  const LONG count = lst_GetCount(catalog->entries);
  // Restored defaults show favourite 1 unchanged, whatever they hold.
  const bool restored = cause && cause->controlId == kRestoreButton && ctx_GetActionResult(context) == 1;
  if (restored && !local_ChooseFirst(context, combo, catalog, 0)) return;
  LONG chosen = 0;
  // The stored choice may be older than the list. With 4 entries 0 to 3 are valid; a stored 4 or
  // -1 falls back to favourite 1. That fallback also clears the modified flag, so the comparison
  // below runs and finds out whether the sheet really matches it.
  if (!pg_ReadNumber(context, kChosen, &chosen) || chosen < 0 || chosen >= count) {
    if (!local_ChooseFirst(context, combo, catalog, 0)) return;
    pg_ReadNumber(context, kChosen, &chosen);
  }
  // Skipped when the flag is already set, since the answer is known, and after a restore, where
  // favourite 1 has to show as unchanged.
  if (!catalog->modified && !restored) {
    const auto* entry = static_cast<const FavoriteEntry*>(lst_At(catalog->entries, chosen));
    DriverDevmode* loaded = dm_AllocDevmode(0);
    // A favourite holds the devmode's first part; the rest is the sheet's.
    if (loaded) memcpy(loaded, context->devmode, dm_GetDevmodeSize(0));
    bool same = entry && loaded &&
                usr_LoadFavorite(state->printer, ctx_GetDriverData(context), context->devmode, context->printerData,
                                 entry->number, loaded, nullptr, 0, nullptr, 0, nullptr);
    // Choosing a favourite applies the administrator's locks (one stored
    // before them holds the old values): it is compared as choosing gives it.
    const DdmSession* session = ctx_GetDriverData(context);
    if (same && session && session->rules) {
      // The rules may write to the printer data as well, so they work on a copy. A mere comparison
      // must leave the sheet's data as it is.
      std::vector<BYTE> data(DDM_PRINTERDATA_BYTES);
      memcpy(data.data(), context->printerData, data.size());
      dep_ApplyRules(session->rules, loaded, reinterpret_cast<PrinterDataBuffer*>(data.data()), 1);
    }
    // A favourite that could not be loaded counts as different, so the sheet is shown as changed
    // rather than as matching something unread.
    if (!same || !fmap_CompareSettings(nullptr, loaded, context->devmode, context->printerData)) catalog->modified = 1;
    dm_FreeDevmode(loaded);
  }
  for (LONG i = 0; i < count; ++i) {
    // Row i of the combo must be entry i of the list, because local_Apply stores a row as the
    // choice and this function uses that number as a list index. The item data is a borrowed
    // pointer; the catalog keeps the entry.
    auto* entry = static_cast<FavoriteEntry*>(lst_At(catalog->entries, i));
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->name));
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
  }
  // The selection has to wait until the rows are there. It also covers a choice made by
  // local_ChooseFirst above, when the combo was still empty.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  local_ShowComment(context, combo, catalog, static_cast<const FavoriteEntry*>(lst_At(catalog->entries, chosen)));
}

// Step b: the favourite's stored margins into the store of the sheet's
// host. false when a step failed.
bool local_ApplyMargins(ControlContext* context, UiState* state, LONG number) {
  DdmSession* session = ctx_GetDriverData(context);
  const DWORD count = usr_GetFavoriteMarginCount(state->printer, session, static_cast<int>(number));
  // A favourite without margins is no failure: the margins in use and the per-user setting both
  // stay as they are.
  if (count == 0) return true;
  LONG kind = 0;
  if (!pg_ReadNumber(context, kOrientation, &kind)) return false;
  WCHAR* prefix = nullptr;
  if (ddd_ReadTableString(&session->main, kMarginTable, 0, &prefix) != DDD_OK) {
    ddd_FreeMemory(prefix);
    return false;
  }
  HKEY key = nullptr;
  const SHORT host = ui_IsPrintingPreferencesHost(ctx_GetWindow(context), state->printerName, state->sheetMode);
  // Hosts 2 to 4 write to the user's own margins, any other host to the printer's margin array.
  // Host 3, for example, loads no array, so a null list is an error only in the other case.
  const bool perUser = host >= 2 && host <= 4;
  PaperMarginList* list = perUser ? nullptr : mrg_LoadMarginArray(state->printer);
  bool ok = (perUser || list) && usr_OpenFavoriteMarginKey(state->printer, session, static_cast<int>(number), &key);
  for (DWORD i = 0; ok && i < count; ++i) {
    WCHAR name[USR_MARGIN_NAME_CHARS + 1] = {};
    MarginRect margin{};
    // Each stored value is named after its paper in decimal digits, and the orientation read above
    // picks the kind of margin taken from it.
    ok = usr_ReadMarginValue(key, i, static_cast<int>(kind), name, &margin);
    char ascii[USR_MARGIN_NAME_CHARS + 1] = {};
    for (DWORD c = 0; ok && c < USR_MARGIN_NAME_CHARS && name[c]; ++c)
      ascii[c] = name[c] < 0x80 ? static_cast<char>(name[c]) : '?';
    LONG paper = 0;
    // The paper has to fit a WORD and must not be 0: "257" is accepted, while "0" and "70000" end
    // the loop with a failure.
    ok = ok && ui_ParseDecimalA(ascii, &paper) && paper > 0 && paper <= 0xFFFF;
    if (!ok) break;
    // The two stores differ in when they change: a user margin is put in place at once, one paper
    // at a time, while the printer's array is changed in memory and written after the loop, and
    // only if every paper went through.
    ok = perUser ? mrg_PutUserMargin(state->printer, session, prefix, static_cast<WORD>(paper), &margin,
                                     static_cast<int>(kind)) == MRG_OK
                 : mrg_PutMargin(list, static_cast<WORD>(paper), &margin, static_cast<int>(kind)) == MRG_OK;
  }
  if (key) RegCloseKey(key);
  if (ok && list) ok = mrg_SaveMarginArray(state->printer, list) == MRG_OK;
  if (list) mrg_FreeMarginArray(list);
  ddd_FreeMemory(prefix);
  // Records which of the two stores now holds the margins, so it is written only after that store
  // was filled.
  return ok && pg_WriteNumber(context, kPerUserMargins, perUser ? 1 : 0);
}

// Step c: the paper checks of the applied settings (the paper, the rules
// and the secure job; the custom papers' margins are the margin page's).
// false stops the apply.
bool local_RunChecks(ControlContext* context, UiState* state, FavoriteCatalog* catalog, LONG number,
                     const WCHAR* name, DWORD flag) {
  DWORD units[2] = {};
  // Null tells the checks that the state has no unit settings.
  const DWORD* unitSettings = ui_GetUnitSettings(state, units) ? units : nullptr;
  CheckMessages* messages = nullptr;
  if (!chk_RunChecks(cmn_GetResourceModule(), state->printer, ctx_GetDriverData(context), context->devmode,
                     context->printerData, 1, CHK_SETTINGS, 0, UI_NONE, unitSettings, ctx_GetWindow(context),
                     &messages))
    return false;
  // No messages means nothing to ask the user, so the apply goes on with the modified flag
  // untouched.
  if (!messages) return true;
  int status = 0;
  const WCHAR* message = chk_GetMessage(messages, 0, &status);
  const std::u16string heading = local_String(kStrHeading);
  WCHAR* text = nullptr;
  // Stays false unless a box was shown and answered, so a missing message, a string that cannot be
  // built or a box that fails stops the apply.
  bool go = false;
  // Room for the check message, the name twice and the string's own text.
  const int chars = (message ? lstrlenW(message) : 0) + 2 * FAV_ENTRY_NAME_CHARS + kStringChars * 2;
  const UINT rtl = ui_IsRtlResource() ? MB_RTLREADING | MB_RIGHT : 0;
  // An own favourite can be brought in line with the checks: OK stores the sheet's present devmode
  // back under its number, Cancel leaves the stored one alone and shows the sheet as changed.
  // Either way the apply goes on, unless that save fails.
  if (flag != 0) {
    if (message && ui_LoadFormatString(nullptr, &text, chars, kStrOwnChecked, heading.c_str(), name, message, name)) {
      const int answer =
          ui_MessageBox(ctx_GetWindow(context), UI_STR_CAPTION, nullptr, MB_OKCANCEL | MB_ICONINFORMATION | rtl,
                        UI_NONE, text);
      if (answer == IDOK) {
        go = usr_SaveFavorite(state->printer, ctx_GetDriverData(context), static_cast<int>(number),
                              reinterpret_cast<const BYTE*>(context->devmode), nullptr, nullptr, nullptr) != FALSE;
      } else if (answer == IDCANCEL) {
        catalog->modified = 1;
        go = true;
      }
    }
  } else if (message && ui_LoadFormatString(nullptr, &text, chars, kStrPresetChecked, heading.c_str(), name, message)) {
    // A preset is not rewritten, so there is nothing to choose: after OK the sheet simply counts
    // as changed against it.
    if (ui_MessageBox(ctx_GetWindow(context), UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING | rtl, UI_NONE, text) ==
        IDOK) {
      catalog->modified = 1;
      go = true;
    }
  }
  if (text) GlobalFree(text);
  chk_FreeMessages(&messages);
  return go;
}

// Algorithm 3: the chosen favourite applied to the sheet's settings.
LONG local_Apply(ControlContext* context, const ControlRecord* record) {
  FavoriteCatalog* catalog = local_Catalog(context);
  UiState* state = ui_GetUiState(ctx_GetWindow(context));
  HWND combo = local_Combo(context, record);
  if (!catalog || !state || !combo || !context->devmode) return 0;
  // Cleared at the start because a successful apply matches the favourite; the checks or a stop
  // further down set it again.
  catalog->modified = 0;
  const LONG row = static_cast<LONG>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (row < 0) return 0;
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  const auto* entry = data != CB_ERR ? reinterpret_cast<const FavoriteEntry*>(data) : nullptr;
  if (!entry) return 0;
  const LONG number = entry->number;
  DriverDevmode* loaded = dm_AllocDevmode(0);
  if (!loaded) return 0;
  // Loading works on a copy that starts as the sheet's settings. The sheet itself is not touched
  // until the favourite is loaded and the device name put back, so a failure up to there changes
  // none of its settings.
  memcpy(loaded, context->devmode, dm_GetDevmodeSize(0));
  WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
  WCHAR comment[FAV_COMMENT_CHARS] = {};
  DWORD flag = 0;
  bool ok = usr_LoadFavorite(state->printer, ctx_GetDriverData(context), context->devmode, context->printerData,
                             number, loaded, name, FAV_ENTRY_NAME_CHARS, comment, FAV_COMMENT_CHARS, &flag) != FALSE;
  if (ok) {
    // The device name stays the sheet's.
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    ok = fmap_GetValue(kDeviceName, context->devmode, context->printerData, &type, &size, holder) == 0;
    DdmValue device{};
    memcpy(&device, holder, sizeof device);
    // The text gets storage of its own, which must live until the value is set; a missing name
    // becomes an empty string.
    std::u16string kept = device.text ? device.text : u"";
    device.text = kept.c_str();
    ok = ok && ddm_SetValueChecked(kDeviceName, loaded, context->printerData, static_cast<LONG>(size), type, &device);
  }
  // The devmode of the current version: what a favourite holds. The
  // choice stays the sheet's until the apply has gone through.
  LONG chosen = 0;
  // Has to be read before the copy below, which overwrites the devmode. Going from row 2 to row 5,
  // the 2 is saved here and put back after the copy; the 5 is written only once the margins and
  // checks have passed.
  ok = ok && pg_ReadNumber(context, kChosen, &chosen);
  if (ok) memcpy(context->devmode, loaded, CMN_DEVMODE_SIZE);
  dm_FreeDevmode(loaded);
  if (!ok) return 0;
  // A favourite stored before the administrator locked a setting still holds
  // the old value: the lock wins, as in every devmode the driver takes over.
  const DdmSession* session = ctx_GetDriverData(context);
  if (session && session->rules) dep_ApplyRules(session->rules, context->devmode, context->printerData, 1);
  pg_WriteNumber(context, kChosen, chosen);
  // From here the sheet holds the favourite's settings: a stop leaves them
  // shown as changed.
  if (!local_ApplyMargins(context, state, number) || !local_RunChecks(context, state, catalog, number, name, flag) ||
      !pg_WriteNumber(context, kChosen, row)) {
    catalog->modified = 1;
    return 0;
  }
  // Runs once the new settings are final, and before the page refresh that shows them.
  stpg_ReconcileStamp(ctx_GetWindow(context));
  // A temporary entry that carries nothing but the comment just loaded, since local_ShowComment
  // reads no other member and copies the text.
  FavoriteEntry shown{};
  shown.comment = comment;
  local_ShowComment(context, combo, catalog, &shown);
  // The refresh comes from the list itself: it does not mark the list.
  ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
  ui_RefreshPage(context, nullptr);
  ctx_SetOutcomeCode(context, 0);
  return 1;
}

// Algorithm 4: a row with its favourite's icon, and the changed mark in
// the selection field.
void local_Draw(ControlContext* context, const ControlRecord* record, const DRAWITEMSTRUCT* item) {
  FavoriteCatalog* catalog = local_Catalog(context);
  // Windows asks for item -1 when a list has no items, and there is no favourite to draw then.
  if (!catalog || !item || static_cast<LONG>(item->itemID) == -1) return;
  // A change of focus alone draws nothing.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  const auto* entry = reinterpret_cast<const FavoriteEntry*>(item->itemData);
  if (!entry) return;
  HICON icon = nullptr;
  HPALETTE palette = nullptr;
  // Icon and palette are null beforehand and may stay so; the row is then drawn without an icon.
  // Both belong to this function and are destroyed after the drawing has used them.
  fav_RowIcon(ctx_GetDriverData(context), catalog->presetCount, entry->flag, entry->number, &icon, &palette);
  std::u16string text;
  // The mark goes in front of the name in the closed field and not in the rows of the opened list,
  // as it speaks of the sheet and not of the stored favourite.
  if ((item->itemState & ODS_COMBOBOXEDIT) && catalog->modified) text = local_String(kStrModified);
  text += entry->name;
  // Cut after the mark was added, so both share the 32 bytes: a mark of 10 bytes leaves 22 for the
  // name. The cut is made in place, so the text is passed on by c_str() and not by its size.
  ui_TruncateToBytes(kShownBytes, text.data());
  const auto* params = record->extra ? static_cast<const ListControlParams*>(record->extra) : &kRowParams;
  ctl_DrawListRow(context, item, record, params, LIST_KIND_COMBOBOX, text.c_str(),
                  reinterpret_cast<ULONG_PTR>(icon), nullptr);
  if (icon) DestroyIcon(icon);
  if (palette) DeleteObject(palette);
}

}  // namespace

// fav_FavoritesCombo: combo 1013; never the type's default.
LONG fav_FavoritesCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  (void)extra;
  FavoriteCatalog* catalog = local_Catalog(context);
  if (!catalog || !record) return 0;
  if (message == WM_INITDIALOG) {
    local_BuildEntries(context);
  } else if (pg_IsNotify(message, lParam, PSN_SETACTIVE)) {
    // The tool is added once, and its window remembered in the catalog. If that fails, the next
    // activation tries again.
    if (!catalog->comboTooltip) {
      HWND tooltip = ui_GetTooltipWindow(ui_GetUiState(ctx_GetWindow(context)), UI_KIND_PAGE);
      HWND combo = local_Combo(context, record);
      if (tooltip && combo &&
          tip_AddTool(ctx_GetWindow(context), tooltip, reinterpret_cast<UINT_PTR>(combo), kTipFlags, catalog->comment))
        catalog->comboTooltip = tooltip;
    }
    // Flags left from a list that was open when the page was last left must not swallow the next
    // real choice.
    catalog->dropped = 0;
    catalog->cancelled = 0;
    catalog->ignoreNextSelection = 0;
    local_Fill(context, record, false);
  } else if (message == WM_UI_REFRESH) {
    local_Fill(context, record, true);
  } else if (message == WM_COMMAND && LOWORD(wParam) == record->controlId) {
    switch (HIWORD(wParam)) {
      case CBN_SELCHANGE:
        // One selection change is skipped after an opened list was cancelled. Opening sets
        // dropped, cancelling sets cancelled, closing turns the two into ignoreNextSelection, and
        // the change that follows clears it without applying anything.
        if (!catalog->ignoreNextSelection) local_Apply(context, record);
        catalog->ignoreNextSelection = 0;
        break;
      case CBN_SELENDCANCEL:
        catalog->cancelled = 1;
        break;
      case CBN_CLOSEUP:
        // A cancel without an opened list does not count; both flags are needed, and both are
        // cleared for the next round.
        if (catalog->dropped && catalog->cancelled) catalog->ignoreNextSelection = 1;
        catalog->dropped = 0;
        catalog->cancelled = 0;
        break;
      case CBN_DROPDOWN:
        catalog->dropped = 1;
        catalog->cancelled = 0;
        catalog->ignoreNextSelection = 0;
        break;
      default:
        break;
    }
  } else if (message == WM_DRAWITEM) {
    local_Draw(context, record, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  }
  return 0;
}

namespace {

const FavoriteEntry* local_CurrentEntry(const ControlContext* context) {
  HWND combo = GetDlgItem(ctx_GetWindow(context), 1013);
  const LRESULT row = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  // Covers a missing combo as well as one without a selection, as both give CB_ERR, which is
  // negative. The entry returned still belongs to the catalog.
  if (row < 0) return nullptr;
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  return data != CB_ERR ? reinterpret_cast<const FavoriteEntry*>(data) : nullptr;
}

}  // namespace

// fav_SaveFavoriteButton: 1355 hands the chosen favourite's name (an own
// one's only) and comment to the save dialog.
LONG fav_SaveFavoriteButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra) {
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId) {
    FavoriteCatalog* catalog = local_Catalog(context);
    const FavoriteEntry* entry = local_CurrentEntry(context);
    // Without a chosen favourite the default handling is not reached, so the click has no effect.
    if (!catalog || !entry) return 0;
    memset(catalog->name, 0, sizeof catalog->name);
    // A preset leaves the name empty, because the save dialog refuses a name that belongs to a
    // preset.
    if (entry->flag != 0) {
      const size_t chars = std::char_traits<char16_t>::length(entry->name);
      memcpy(catalog->name, entry->name, (chars < FAV_NAME_CHARS - 1 ? chars : FAV_NAME_CHARS - 1) * sizeof(WCHAR));
    }
    local_CopyComment(catalog, entry->comment);
  }
  // Name and comment must be in the catalog before this call, since the save dialog fills its
  // fields from there.
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// fav_ManageFavoritesButton: 1356 runs the manage dialog over a work
// devmode of its own, starting at the chosen favourite (the first when
// the settings were changed).
LONG fav_ManageFavoritesButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRecord* record, const void* extra) {
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId)
    return pg_CallDefault(context, message, wParam, lParam, record, extra);
  FavoriteCatalog* catalog = local_Catalog(context);
  if (!catalog) return 0;
  HWND combo = GetDlgItem(ctx_GetWindow(context), 1013);
  const LRESULT row = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (row < 0) return 0;
  // Lives as long as the dialog: made before the default handling runs it, freed and set to null
  // after it returns, so no later code finds a stale pointer.
  catalog->workDevmode = dm_AllocDevmode(0);
  if (!catalog->workDevmode) return 0;
  // Changed settings match no row, so the dialog starts at row 0; otherwise at the row chosen on
  // the page.
  catalog->firstShown = catalog->modified ? 0 : static_cast<LONG>(row);
  const LONG answer = pg_CallDefault(context, message, wParam, lParam, record, extra);
  dm_FreeDevmode(catalog->workDevmode);
  catalog->workDevmode = nullptr;
  return answer;
}
