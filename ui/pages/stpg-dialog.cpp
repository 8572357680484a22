// The stamp add and edit dialog (pages 18 and 19, template 525): it edits
// the stamp settings directly and stores the stamp when it closes with OK.
// The add dialog keeps the name it started with, so that a name nobody
// typed follows the stamp's text.
#include <cstring>

#include "common/fmap.h"
#include "common/opt.h"
#include "common/values.h"
#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "label-texts.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "stamp-pages.h"
#include "stamp-preview.h"
#include "ui-utils.h"

namespace {

constexpr UINT kStrAddTitle = 423;
constexpr UINT kStrLimit = 427;
// A format string: stpd_OkHandler inserts the stamp's name into it before asking whether to
// replace the stamp.
constexpr UINT kStrReplace = 428;
// Used for each save failure other than STP_LIMIT, which has its own text.
constexpr UINT kStrNotSaved = 9990;
constexpr int kTitleChars = 128;

// The focus goes back to this edit whenever the stamp is refused, since another name is what can
// resolve the refusal.
constexpr LONG kNameEdit = 1369;
// stpd_TextHandler compares the focus with this id, so that a click on the defaults button does
// not change the name on the way.
constexpr LONG kDefaultsButton = 1406;
constexpr LONG kSampleControls[2] = {1435, 1436};
// These have no records of their own. stpd_PositionHandler gives them the state of the position
// group.
constexpr LONG kPositionCompanions[] = {1385, 1367, 1386, 1387, 1365};
// This choice takes its colour from the custom colour setting. The choices 1 to 7 are looked up
// with val_MapKey.
constexpr LONG kChoiceCustom = 8;
constexpr DDMID kAngleId = 311;

// Both dialogs share all records and handlers, so the page index is what tells them apart.
bool local_IsAdd(const ControlContext* context) { return ctx_GetPageIndex(context) == STPG_ADD_INDEX; }

// A text setting of the context into out (chars with the NUL); false when
// it cannot be read.
bool local_ReadText(const ControlContext* context, DDMID id, WCHAR* out, size_t chars) {
  // The buffer is emptied first, so after a failed read the caller holds an empty string and not
  // stale characters. A null text counts as a successful read of an empty string.
  out[0] = 0;
  SettingValue value{};
  if (!ctx_GetSettingValue(context, id, &value) || value.type != CMN_TYPE_WSTR) return false;
  lstrcpynW(out, value.value.text ? value.value.text : u"", static_cast<int>(chars));
  return true;
}

// A longer name is cut to STP_NAME_CHARS. The size 66 is the whole buffer in bytes, (32 + 1)
// characters of 2 bytes each, so it has to change with STP_NAME_CHARS. A text value is handed over
// as the address of the pointer, not as the pointer itself.
bool local_WriteName(const ControlContext* context, const WCHAR* name) {
  WCHAR stored[STP_NAME_CHARS + 1] = {};
  lstrcpynW(stored, name, STP_NAME_CHARS + 1);
  const WCHAR* text = stored;
  return fmap_SetValue(STPG_ID_NAME, context->devmode, context->printerData, CMN_TYPE_WSTR, 66, &text) == 0;
}

// The DDMIDs appended to the refresh list, with the outcome 1.
void local_Refresh(ControlContext* context, const ControlRecord* record, const WORD* ids, LONG n) {
  // If the ids cannot be appended the outcome stays as it was and this call requests no refresh.
  if (ctx_AppendRefreshIds(context, ids, n)) ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
}

// The face of 305 resolved again when its option list does not hold it.
void local_CheckFace(ControlContext* context) {
  WCHAR face[LF_FACESIZE] = {};
  if (!local_ReadText(context, STPG_ID_FACE, face, LF_FACESIZE)) return;
  // The whole name has to match, including upper and lower case, whereas the print-options dialog
  // accepts a beginning. Without an option list the face is resolved again too.
  if (const OptionList* list = ui_GetOptionList(context, STPG_ID_FACE)) {
    for (LONG i = 0; list->items && i < list->count; ++i)
      if (list->items[i].text && lstrcmpW(list->items[i].text, face) == 0) return;
  }
  WORD* ids = nullptr;
  LONG count = 0;
  // The ids are received only to be freed. This runs during initialisation, where no refresh is
  // requested.
  ui_UpdateFontAttributes(context, &ids, &count, context->devmode, context->printerData, 1);
  if (ids) GlobalFree(ids);
}

// The stamp's name and text are typed in. The settings database gives
// every setting a list of choices; for these two the sheet's list becomes
// the range of a typed text (0 to 32 and 0 to 64 characters), with its
// constraint state made again for the range's three entries.
void local_MakeTextRange(HWND dialog, DDMID id, SHORT longest) {
  auto* ref = static_cast<OptionListRef*>(lst_FindData(ui_GetOptionListRefs(dialog), id, LST_ANY_KEY));
  SheetSession* sheet = ui_GetSheetSession(dialog);
  // A list that is already a typed range is left alone, so opening the dialog again on the same
  // sheet does not convert it twice. Without constraint states nothing is changed either.
  if (!ref || !ref->list || ref->list->kind == OPT_KIND_RANGE_NOVALUE || !sheet || !sheet->states) return;
  constexpr LONG kEntries = 3;
  // Both blocks are allocated before the list is touched, so running out of memory leaves the old
  // choices complete. GPTR fills the entries with zeros, which the range below relies on.
  auto* items = static_cast<OptionItem*>(GlobalAlloc(GPTR, kEntries * sizeof(OptionItem)));
  auto* old = static_cast<OptionList*>(GlobalAlloc(GPTR, sizeof(OptionList)));
  if (!items || !old) {
    if (items) GlobalFree(items);
    if (old) GlobalFree(old);
    return;
  }
  OptionList* list = ref->list;
  *old = *list;
  old->name = nullptr;  // the name stays with the list
  // The copy takes the old contents with it, so opt_FreeList releases them and the copy. The list
  // structure itself survives, which it must, because ref->list still points to it.
  opt_FreeList(old);
  // Entry 0 keeps its zero as the shortest length and entry 1 gets the longest, 32 for the name or
  // 64 for the text.
  items[1].value.i16 = longest;
  list->items = items;
  list->count = kEntries;
  list->kind = OPT_KIND_RANGE_NOVALUE;
  list->valueType = CMN_TYPE_WSTR;
  // The old state was made for the former number of entries. It is freed before a state for three
  // entries is created under the same id.
  ui_FreeConstraintState(id, sheet->states->constraints);
  ui_CreateConstraintState(dialog, id, kEntries);
}

void local_Initialise(ControlContext* context) {
  HWND dialog = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(dialog);
  // Without a devmode there are no settings to edit, so none of the steps below can run.
  if (!state || !context->devmode) return;
  // Both dialogs need this, so it comes before the part that only the add dialog runs.
  local_MakeTextRange(dialog, STPG_ID_NAME, STP_NAME_CHARS);
  local_MakeTextRange(dialog, STPG_ID_TEXT, STP_TEXT_CHARS);
  // The angle's choices are its smallest and largest value and a third.
  OptionList* angle = ui_FindSheetOptionList(dialog, kAngleId);
  // The test for OPT_KIND_LIST keeps a second opening from changing the list again. A list that
  // does not have exactly three entries keeps its kind.
  if (angle && angle->count == 3 && angle->kind == OPT_KIND_LIST) angle->kind = OPT_KIND_RANGE;
  if (local_IsAdd(context)) {
    WCHAR title[kTitleChars] = {};
    if (LoadStringW(ui_GetResourceModule(), kStrAddTitle, title, kTitleChars) > 0) SetWindowTextW(dialog, title);
    // A null name asks for the default stamp. The edit dialog skips this and goes on with the
    // settings as they stand.
    stpg_LoadStamp(nullptr, dialog, STPG_LOAD_BUILTIN, ctx_GetDriverData(context), context->devmode,
                   context->printerData);
    // The kept name lives in the UiState and can be left over from an earlier add dialog, so it is
    // released before it is replaced.
    if (state->stampAddName) GlobalFree(state->stampAddName);
    state->stampAddName = static_cast<WCHAR*>(GlobalAlloc(GPTR, (STP_NAME_CHARS + 1) * sizeof(WCHAR)));
    // Read after stpg_LoadStamp, so this is the name the default stamp brought along. If the
    // allocation failed the pointer stays null, and stpd_TextHandler then never changes the name.
    if (state->stampAddName) local_ReadText(context, STPG_ID_NAME, state->stampAddName, STP_NAME_CHARS + 1);
  }
  // Comes last so that it also checks the face of the stamp just loaded.
  local_CheckFace(context);
}

}  // namespace

// The dialog's own steps: initialisation, and the sample fonts of the bold
// and italic boxes while it is active.
LONG stpd_DialogHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)record;
  (void)extra;
  HWND dialog = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(dialog);
  if (!state) return 0;
  // Initialisation comes before the sample fonts, since it can replace the font settings.
  if (message == WM_INITDIALOG) local_Initialise(context);
  ui_SampleFontsFollowPage(dialog, message, lParam, kSampleControls);
  return 0;
}

// The text edit: in the add dialog a name nobody typed follows the text.
LONG stpd_TextHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  // A refresh that does not concern the text stops here, before the default handler.
  if (message == WM_UI_REFRESH && !pg_RefreshHolds(context, message, lParam, STPG_ID_TEXT)) return 0;
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The edit stores the text as it is typed, so leaving it reports no
  // change of its own: the kept name decides whether the name follows.
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId || HIWORD(wParam) != EN_KILLFOCUS) return result;
  HWND dialog = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(dialog);
  // Three cases leave the name alone: no state, no kept name, and a focus that moved to the
  // defaults button. The last matters because stpd_DefaultsHandler reads the name and puts it
  // back, so it must find the name from before the click.
  if (!state || !state->stampAddName || GetDlgCtrlID(GetFocus()) == kDefaultsButton) return result;
  WCHAR name[STP_NAME_CHARS + 1];
  WCHAR text[STP_TEXT_CHARS + 1];
  // The name counts as untyped while it still equals the kept one. stampAddName is not updated
  // here: with a kept name "A" and the text "Draft" the name becomes "Draft", and a later text
  // "Final" finds "Draft" instead of "A" and leaves it.
  if (!local_ReadText(context, STPG_ID_NAME, name, std::size(name)) || lstrcmpW(name, state->stampAddName) != 0 ||
      !local_ReadText(context, STPG_ID_TEXT, text, std::size(text)))
    return result;
  // The converted text itself is not used. The conversion only tests whether the text can be
  // expressed in the ANSI code page, and a failure leaves the name unchanged.
  char* ansi = ui_WideToMultiByte(text);
  if (!ansi) return result;
  GlobalFree(ansi);
  // At most 32 bytes in the ANSI code page, never half a double-byte character.
  lstrcpynW(name, text, STP_NAME_CHARS + 1);
  // The copy above limits characters, this call limits bytes. Twenty double-byte characters pass
  // the copy but take 40 bytes, so 16 of them remain.
  ui_TruncateToBytes(STP_NAME_CHARS, name);
  if (!local_WriteName(context, name)) return result;
  constexpr WORD kIds[] = {STPG_ID_NAME};
  local_Refresh(context, record, kIds, 1);
  return result;
}

// The font face: its attributes follow a new face.
LONG stpd_FaceHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  if (message == WM_UI_REFRESH && !pg_RefreshHolds(context, message, lParam, STPG_ID_FACE)) return 0;
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The default handler reports a new face with the outcome 1. Without it the attributes already
  // fit.
  if (message != WM_COMMAND || ctx_GetOutcome(context) != 1) return result;
  WORD* ids = nullptr;
  LONG count = 0;
  ui_UpdateFontAttributes(context, &ids, &count, context->devmode, context->printerData, 1);
  if (ids && count > 0) local_Refresh(context, record, ids, count);
  // Released after local_Refresh has read the ids, and also when there was nothing to refresh.
  if (ids) GlobalFree(ids);
  return result;
}

// The colour choice: the preset or custom colour into 301.
LONG stpd_ColourChoiceHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The choice setting holds the new value only once the default handler has reported a change, so
  // it is read after this test.
  if (message != WM_COMMAND || ctx_GetOutcome(context) != 1) return result;
  LONG choice = 0;
  if (!pg_ReadNumber(context, STPG_ID_COLOUR_CHOICE, &choice)) return result;
  COLORREF colour = 0;
  // Choice 8 copies the custom colour, and choice 3, for example, goes through val_MapKey.
  if (choice == kChoiceCustom) {
    LONG custom = 0;
    if (!pg_ReadNumber(context, STPG_ID_CUSTOM_COLOUR, &custom)) return result;
    colour = static_cast<COLORREF>(custom);
  } else if (choice < 1 || choice > 7 || !val_MapKey(choice, &colour, -1)) {
    // A choice such as 0 or 9, or one without a mapping, leaves the stamp colour as it was.
    return result;
  }
  DdmValue holder{};
  holder.u32 = colour;
  // The size of 4 bytes matches the u32 member filled above. When the write fails no refresh
  // follows, so the controls keep showing the stored colour.
  if (fmap_SetValue(STPG_ID_COLOUR, context->devmode, context->printerData, CMN_TYPE_DWORD, 4, &holder) != 0)
    return result;
  // The refresh is needed because the handler wrote to the settings directly. It reaches the
  // record of 301, and the preview repaints on it.
  constexpr WORD kIds[] = {STPG_ID_COLOUR};
  local_Refresh(context, record, kIds, 1);
  return result;
}

// The custom colour button: the dialog's values checked, then the colour
// dialog over the custom colour.
LONG stpd_ColourButtonHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId || HIWORD(wParam) != BN_CLICKED) return result;
  HWND dialog = ctx_GetWindow(context);
  const ControlRecord* records = nullptr;
  LONG count = 0;
  if (!ui_GetPageControls(dialog, ctx_GetPageIndex(context), &records, &count)) return result;
  // Every control of the page validates its value before the modal dialog opens, so pending input
  // is settled first.
  const LONG refused = ui_CallControlHandlers(context, WM_UI_VALIDATE, 0, 0, records, count, 0);
  // Validation may itself have changed settings. Those changes are shown at once and the outcome
  // code is set back to 0, so that they are not taken for the result of this click. This happens
  // before the refusal is tested, so they appear even when a control refused.
  if (ctx_GetOutcome(context) == 1) {
    ui_RefreshPage(context, ctx_GetRefreshIds(context));
    ctx_SetOutcomeCode(context, 0);
  }
  if (refused != 0) return result;
  LONG custom = 0;
  if (!pg_ReadNumber(context, STPG_ID_CUSTOM_COLOUR, &custom)) return result;
  COLORREF customs[16];
  // The first custom box offers the current custom colour and the other 15 start white. The array
  // is local, so boxes the user fills are not kept. Only the chosen colour survives.
  customs[0] = static_cast<COLORREF>(custom);
  for (int i = 1; i < 16; ++i) customs[i] = RGB(255, 255, 255);
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = dialog;
  choose.rgbResult = static_cast<COLORREF>(custom);
  choose.lpCustColors = customs;
  // CC_RGBINIT makes the dialog start from rgbResult, and CC_FULLOPEN opens it with the custom
  // colour part visible.
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Zero means cancelled or failed, and both leave the settings untouched.
  if (!ChooseColorW(&choose)) return result;
  DdmValue holder{};
  holder.u32 = choose.rgbResult;
  // The colour goes into both settings: into the custom one so that choice 8 finds it later, and
  // into the stamp colour so that it takes effect now. If the second write fails the first
  // remains, and no refresh is requested.
  if (fmap_SetValue(STPG_ID_CUSTOM_COLOUR, context->devmode, context->printerData, CMN_TYPE_DWORD, 4, &holder) != 0 ||
      fmap_SetValue(STPG_ID_COLOUR, context->devmode, context->printerData, CMN_TYPE_DWORD, 4, &holder) != 0)
    return result;
  constexpr WORD kIds[] = {STPG_ID_COLOUR};
  local_Refresh(context, record, kIds, 1);
  return result;
}

// The first position box: its companions follow the position's state.
LONG stpd_PositionHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // Companions change only on a refresh. Without permission they are not touched at all.
  if (!ctl_IsRefreshMessage(message, lParam) || !ctx_HasPermission(context)) return result;
  HWND dialog = ctx_GetWindow(context);
  SHORT state = UI_STATE_SHOWN;
  if (!ctl_ShowControlById(dialog, record, &state)) return result;
  // This handler sits on the first of the nine position boxes only, so the companions are not set
  // again for each of the others.
  for (LONG id : kPositionCompanions) pg_ShowById(dialog, id, state);
  return result;
}

// Defaults: the built-in stamp of the name (edit) or the default stamp
// (add), keeping the name.
LONG stpd_DefaultsHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra) {
  // A click on the button is handled completely below and never reaches the default handler.
  // Everything else does.
  if (message != WM_COMMAND || LOWORD(wParam) != record->controlId || HIWORD(wParam) != BN_CLICKED)
    return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND dialog = ctx_GetWindow(context);
  // Taking the focus makes an edit that still has it send EN_KILLFOCUS now, before the name is
  // read. stpd_TextHandler sees the focus on this button and leaves the name alone.
  SetFocus(GetDlgItem(dialog, record->controlId));
  WCHAR name[STP_NAME_CHARS + 1];
  // The name has to be saved before the load, which overwrites it. If it cannot be read nothing is
  // loaded.
  if (!local_ReadText(context, STPG_ID_NAME, name, std::size(name))) return 0;
  if (stpg_LoadStamp(local_IsAdd(context) ? nullptr : name, dialog, STPG_LOAD_BUILTIN, ctx_GetDriverData(context),
                     context->devmode, context->printerData) != 0)
    return 0;
  // Puts the user's name back over the one the built-in stamp brought. It must follow the load and
  // precede the refresh, so that the edit shows the kept name.
  local_WriteName(context, name);
  stpg_RefreshAll(context);
  ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
  return 0;
}

namespace {

// The stamp of the settings stored: 0 stored (or the dialog closes as if it
// was), 1 kept open with the focus on the name.
LONG local_Store(ControlContext* context, HANDLE printer) {
  HWND dialog = ctx_GetWindow(context);
  StampRecord stamp;
  // If no stamp can be built from the settings, nothing is saved and no message appears.
  if (!stpg_StampFromSettings(dialog, ctx_GetDriverData(context), context->devmode, context->printerData, &stamp))
    return 0;
  const int saved = stp_SaveStamp(printer, &stamp, ctx_GetDriverData(context));
  if (saved == STP_OK) return 0;
  // Only a full store gets the limit text. The box comes before SetFocus, so the user lands in the
  // name edit after closing it.
  ui_MessageBox(dialog, UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, saved == STP_LIMIT ? kStrLimit : kStrNotSaved,
                nullptr);
  SetFocus(GetDlgItem(dialog, kNameEdit));
  return 1;
}

// The edit dialog's stamp keeps its name: the name the dialog opened with.
bool local_NameUnchanged(const ControlContext* context, const WCHAR* name) {
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  // The comparison needs the original settings, because the dialog writes each change straight
  // into the current ones and the old name is no longer there. If they cannot be read the answer
  // is false, so the user is asked before a stamp is replaced.
  if (!ui_GetOriginalSettings(ctx_GetWindow(context), &devmode, &printerData) || !devmode) return false;
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(STPG_ID_NAME, devmode, printerData, &type, &size, &holder) != 0 || type != CMN_TYPE_WSTR)
    return false;
  // Upper and lower case matter here: "Draft" changed to "draft" counts as a new name.
  return lstrcmpW(holder.text ? holder.text : u"", name) == 0;
}

}  // namespace

// OK: before the dialog closes the stamp goes into the store; a refusal
// keeps the dialog open.
LONG stpd_OkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  // Storing happens only in the validation that precedes closing with the store action. All other
  // messages and modes take the default path.
  if (message != WM_UI_VALIDATE || ctx_GetMode(context) != CTL_ACTION_STORE_CLOSE)
    return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND dialog = ctx_GetWindow(context);
  UiState* state = ui_GetUiState(dialog);
  WCHAR name[STP_NAME_CHARS + 1];
  if (!state || !local_ReadText(context, STPG_ID_NAME, name, std::size(name))) return 0;
  // In each branch 0 lets the dialog close and 1 keeps it open. The check covers the name and the
  // room in the store before anything is written.
  switch (stp_CanAddStamp(state->printer, name, ctx_GetDriverData(context))) {
    case STP_OK:
      return local_Store(context, state->printer);
    case STP_NAME_TAKEN: {
      // In the edit dialog the name is normally taken by the very stamp being edited, so an
      // unchanged name is stored without a question. The add dialog always asks.
      if (!local_IsAdd(context) && local_NameUnchanged(context, name)) return local_Store(context, state->printer);
      WCHAR* text = nullptr;
      // Without the question's text the user cannot be asked, so the dialog closes and the
      // existing stamp is not replaced.
      if (!ui_LoadFormatString(nullptr, &text, 0, kStrReplace, name)) return 0;
      const int answer = pg_ShowBox(context, MB_OKCANCEL | MB_ICONWARNING, text);
      GlobalFree(text);
      if (answer == IDOK) return local_Store(context, state->printer);
      // The value -1 means no answer was obtained and is treated like the missing text. Any other
      // answer than OK keeps the dialog open for a new name.
      if (answer == -1) return 0;
      SetFocus(GetDlgItem(dialog, kNameEdit));
      return 1;
    }
    case STP_LIMIT:
      if (ui_MessageBox(dialog, UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, kStrLimit, nullptr) == -1) return 0;
      SetFocus(GetDlgItem(dialog, kNameEdit));
      return 1;
    default:
      // Any other result closes the dialog without storing and without a message.
      return 0;
  }
}

namespace {

constexpr BYTE kAllEvents = 0xFF;
constexpr NumberFormat kTenths = {0, 1};
constexpr EditParams kNameParams = {EDIT_TEXT | EDIT_CUT_DECIMALS, STP_NAME_CHARS, nullptr, nullptr, kAllEvents};
constexpr EditParams kTextParams = {EDIT_TEXT | EDIT_CUT_DECIMALS, STP_TEXT_CHARS, nullptr, nullptr, kAllEvents};
constexpr EditParams kAngleParams = {EDIT_NUMBER | EDIT_SIGNED, 4, nullptr, &kTenths, kAllEvents};
constexpr SliderParams kAngleSlider = {10, 0, 1};
constexpr ListControlParams kCombo = {LIST_ROWS_OPTIONS, 0, 0, 0, nullptr, {}, nullptr};
constexpr ListControlParams kColourCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_SWATCHES, nullptr, {}, nullptr};
// The 3 in kFrameGroup and the 9 in kPositionGroup repeat the lengths of these arrays, and each id
// also needs its own radio record below.
constexpr LONG kFrameBoxes[] = {1398, 1373, 1392};
constexpr RadioGroupParams kFrameGroup = {3, kFrameBoxes};
constexpr LONG kPositionBoxes[] = {1437, 1438, 1439, 1440, 1441, 1442, 1443, 1444, 1445};
constexpr RadioGroupParams kPositionGroup = {9, kPositionBoxes};
constexpr ButtonParams kStoreClose = {CTL_ACTION_STORE_CLOSE, nullptr};
// The OK button and the preview point to this value from their records, so it has to be an object
// with an address.
constexpr DWORD kKeep = UI_RECORD_KEEP_ENABLED;

// Plain ids, without the check flags that the print-options dialog combines with its own.
constexpr DWORD kId297[] = {297};
constexpr DWORD kId299[] = {299};
constexpr DWORD kId305[] = {305};
constexpr DWORD kId306[] = {306};
constexpr DWORD kId307[] = {307};
constexpr DWORD kId308[] = {308};
constexpr DWORD kId1288[] = {1288};
constexpr DWORD kId1287[] = {1287};
constexpr DWORD kId300[] = {300};
constexpr DWORD kId301[] = {301};
constexpr DWORD kId302[] = {302};
constexpr DWORD kId303[] = {303};
constexpr DWORD kId311[] = {311};

#define STPD_POSITION(id) {id, 1, kId303, CTL_RADIO, nullptr, &kPositionGroup, UI_NONE, UI_NONE, nullptr}
#define STPD_FRAME(id) {id, 1, kId302, CTL_RADIO, nullptr, &kFrameGroup, UI_NONE, UI_NONE, nullptr}
// Several records may share one setting: slider, spin control and edit all work on 311, the three
// frame boxes on 302 and the nine positions on 303. Only the first position box has a handler, for
// the sake of the companions.
const ControlRecord kDialogRecords[] = {
    {UI_NONE, 0, nullptr, CTL_NONE, stpd_DialogHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kNameEdit, 1, kId297, CTL_EDIT, nullptr, &kNameParams, 1370, 9032, nullptr},
    {1388, 1, kId299, CTL_EDIT, stpd_TextHandler, &kTextParams, 1389, 9033, nullptr},
    {1371, 1, kId305, CTL_COMBOBOX, stpd_FaceHandler, &kCombo, 1393, UI_NONE, nullptr},
    {1390, 1, kId306, CTL_COMBOBOX, nullptr, &kCombo, 1394, 9034, nullptr},
    {1435, 1, kId307, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1436, 1, kId308, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1405, 1, kId1288, CTL_CHECKBOX, nullptr, nullptr, 1405, 9035, nullptr},
    {1368, 1, kId1287, CTL_CHECKBOX, nullptr, nullptr, 1368, 9036, nullptr},
    {1372, 1, kId300, CTL_COMBOBOX, stpd_ColourChoiceHandler, &kColourCombo, 1447, 9037, nullptr},
    {1424, 1, kId301, CTL_PUSHBUTTON, stpd_ColourButtonHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    STPD_FRAME(1398),
    STPD_FRAME(1373),
    STPD_FRAME(1392),
    {1383, 1, kId311, CTL_SLIDER, nullptr, &kAngleSlider, UI_NONE, UI_NONE, nullptr},
    {1399, 1, kId311, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1397, 1, kId311, CTL_EDIT, nullptr, &kAngleParams, UI_NONE, UI_NONE, nullptr},
    {1437, 1, kId303, CTL_RADIO, stpd_PositionHandler, &kPositionGroup, UI_NONE, UI_NONE, nullptr},
    STPD_POSITION(1438),
    STPD_POSITION(1439),
    STPD_POSITION(1440),
    STPD_POSITION(1441),
    STPD_POSITION(1442),
    STPD_POSITION(1443),
    STPD_POSITION(1444),
    STPD_POSITION(1445),
    {1408, 0, nullptr, CTL_PUSHBUTTON, stpd_OkHandler, &kStoreClose, UI_NONE, UI_NONE, &kKeep},
    {kDefaultsButton, 0, nullptr, CTL_PUSHBUTTON, stpd_DefaultsHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1453, 0, nullptr, CTL_NONE, stpv_ControlHandler, nullptr, UI_NONE, UI_NONE, &kKeep},
};
#undef STPD_POSITION
#undef STPD_FRAME

// The pair {0, 0} ends the table.
constexpr HelpPair kDialogHelp[] = {
    {1453, 7100}, {1365, 7105}, {1385, 7105}, {1386, 7105}, {1387, 7105}, {1367, 7105}, {1437, 7105},
    {1438, 7105}, {1439, 7105}, {1440, 7105}, {1441, 7105}, {1442, 7105}, {1443, 7105}, {1444, 7105},
    {1445, 7105}, {1405, 7115}, {1370, 7120}, {1369, 7120}, {1389, 7125}, {1388, 7125}, {1374, 7130},
    {1393, 7135}, {1371, 7135}, {1394, 7140}, {1390, 7140}, {1435, 7145}, {1436, 7150}, {1447, 7260},
    {1372, 7260}, {1424, 7195}, {1368, 7200}, {1426, 7205}, {1398, 7210}, {1392, 7215}, {1373, 7220},
    {1395, 7225}, {1384, 7225}, {1383, 7225}, {1396, 7225}, {1454, 7225}, {1397, 7225}, {1399, 7225},
    {1400, 7225}, {1401, 7225}, {1402, 7225}, {1403, 7225}, {1404, 7225}, {1408, 1520}, {1091, 1530},
    {1406, 1580}, {1341, 7777}, {0, 0}};
// Ends with UI_NONE. The last five ids before it repeat kPositionCompanions.
constexpr LONG kDialogReadOnly[] = {1374, 1400, 1401, 1402, 1403, 1404, 1385, 1367, 1386, 1387, 1365, UI_NONE};

constexpr LONG kDialogCount = static_cast<LONG>(std::size(kDialogRecords));
// The two lists differ only in the page index, the value local_IsAdd tests, so a change to the
// records affects adding and editing alike.
const ControlList kAddList = {kDialogRecords, kDialogCount, 7250, kDialogHelp, kDialogReadOnly, 0, STPG_ADD_INDEX};
const ControlList kEditList = {kDialogRecords, kDialogCount, 7250, kDialogHelp, kDialogReadOnly, 0, STPG_EDIT_INDEX};

constexpr PageProcedureParams kAddProcedure = {STPG_ADD_INDEX, UI_KIND_SUBDIALOG, nullptr, 0};
constexpr PageProcedureParams kEditProcedure = {STPG_EDIT_INDEX, UI_KIND_SUBDIALOG, nullptr, 0};

}  // namespace

// Both descriptors use template 525. What separates them is the procedure instance, the page index
// and the title string.
const PageDescriptor StampAddDialog = {525, ui_PageProcedure<&kAddProcedure>, STPG_ADD_INDEX, 423, 0, nullptr, 0};
const PageDescriptor StampEditDialog = {525, ui_PageProcedure<&kEditProcedure>, STPG_EDIT_INDEX, 424, 0, nullptr, 0};

const PageEntry PageEntry18 = {STPG_ADD_INDEX, &kAddList, nullptr};
const PageEntry PageEntry19 = {STPG_EDIT_INDEX, &kEditList, nullptr};
