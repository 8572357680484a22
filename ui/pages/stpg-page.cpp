// The stamp page (page 17, template 524): the stamp settings copied from and
// to the stamp store, the reconciliation of a stamp that came with the
// settings, the font table the stamp's face lists are built from while the
// page is active, and the handlers of the stamp list and its buttons.
#include <cstring>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "stamp-pages.h"
#include "stamp-preview.h"
#include "ui-utils.h"

// The array bound and the initialisers have to agree: 26 ids stand here, and a larger
// STPG_REFRESH_COUNT would silently fill the rest with id 0, which stpg_RefreshAll would then
// append like a real one. The order is kept as written, and 300 stands in it twice.
const WORD StampRefreshIds[STPG_REFRESH_COUNT] = {297, 299, 301, 1855, 1287, 302, 303, 1288, 300, 304, 300, 305, 306,
                                                  307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319};

namespace {

constexpr UINT kStrDiffers = 429;
constexpr UINT kStrAdded = 430;
constexpr UINT kStrNoRoom = 431;
constexpr UINT kStrDelete = 484;

constexpr LONG kStampList = 1361;
constexpr LONG kAddButton = 1358;
constexpr LONG kEditButton = 1359;
constexpr LONG kDeleteButton = 1360;
constexpr LONG kHiddenButton = 1547;

// How each stamp setting is read and written, in the order the settings
// are written; where its value lies in a StampRecord.
enum class StampField { Name, Text, Colour, Light, Frame, Position, Repeat, Choice, Font };
// One row per setting drives both directions: local_WriteStamp passes type and size to
// fmap_SetValue, while stpg_StampFromSettings uses just the id and the field and checks the type
// it gets back.
struct StampSetting {
  DDMID id;
  WORD type;
  DWORD size;
  StampField field;
};
// Sizes are in bytes. The name's 66 bytes are 33 two-byte characters and the text's 130 are 65,
// terminator included; 92 is the size of a LOGFONTW. A new row needs a StampField with a case in
// both number helpers below, or it reads as 0 and is dropped on the way back.
constexpr StampSetting kStampSettings[] = {
    {STPG_ID_NAME, CMN_TYPE_WSTR, 66, StampField::Name},
    {STPG_ID_TEXT, CMN_TYPE_WSTR, 130, StampField::Text},
    {STPG_ID_COLOUR, CMN_TYPE_DWORD, 4, StampField::Colour},
    {STPG_ID_LIGHT, CMN_TYPE_FLAGS, 4, StampField::Light},
    {STPG_ID_FRAME, CMN_TYPE_WORD, 2, StampField::Frame},
    {STPG_ID_POSITION, CMN_TYPE_WORD, 2, StampField::Position},
    {STPG_ID_REPEAT, CMN_TYPE_FLAGS, 4, StampField::Repeat},
    {STPG_ID_COLOUR_CHOICE, CMN_TYPE_WORD, 2, StampField::Choice},
    {STPG_ID_FONT, CMN_TYPE_LOGFONT, 92, StampField::Font},
};
static_assert(std::size(kStampSettings) == 9);

// The number a record holds for a numeric setting.
DWORD local_RecordNumber(const StampRecord& record, StampField field) {
  // Name, Text and Font have no number and fall to the default; callers sort those out before they
  // come here.
  switch (field) {
    case StampField::Colour: return record.value1;
    case StampField::Choice: return record.value2 & 0xFFFF;
    case StampField::Light: return record.value3;
    // Going through WORD stops sign extension: a stored -1 is returned as 65535 and not as
    // 0xFFFFFFFF. local_SetRecordNumber turns 65535 back into -1, so the value survives the round
    // trip.
    case StampField::Frame: return static_cast<WORD>(record.value4);
    case StampField::Position: return static_cast<WORD>(record.value5);
    case StampField::Repeat: return record.value6;
    default: return 0;
  }
}

void local_SetRecordNumber(StampRecord* record, StampField field, DWORD value) {
  switch (field) {
    case StampField::Colour: record->value1 = value; break;
    // The choice is a 16-bit setting: the upper half stays clear.
    case StampField::Choice: record->value2 = value & 0xFFFF; break;
    case StampField::Light: record->value3 = value; break;
    // Only the low 16 bits are kept, read as signed: 65535 is stored as -1, the inverse of the
    // WORD cast in local_RecordNumber.
    case StampField::Frame: record->value4 = static_cast<SHORT>(value); break;
    case StampField::Position: record->value5 = static_cast<SHORT>(value); break;
    case StampField::Repeat: record->value6 = value; break;
    default: break;
  }
}

// Copies at most chars - 1 characters and ends the result with a zero. With chars 4 and "ABCDE"
// the loop stops at n = 3, giving "ABC". A null text gives an empty string; chars must be at least
// 1, because the terminator is written in any case.
void local_CopyText(WCHAR* out, size_t chars, const WCHAR* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < chars; ++n) out[n] = text[n];
  out[n] = 0;
}

// Sends the whole record to the settings row by row and stops at the first one fmap_SetValue
// refuses. Rows before that one have already been handed over and are not taken back, so false can
// mean a partly written stamp.
bool local_WriteStamp(const StampRecord& record, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  for (const StampSetting& s : kStampSettings) {
    WORD result = 0;
    if (s.field == StampField::Name || s.field == StampField::Text) {
      const WCHAR* text = s.field == StampField::Name ? record.name : record.text;
      // Strings and fonts are passed as the address of a pointer, not as the pointer itself. This
      // matches the reading side, where DdmValue carries them as the pointers holder.text and
      // holder.font.
      result = fmap_SetValue(s.id, devmode, printerData, s.type, s.size, &text);
    } else if (s.field == StampField::Font) {
      const LOGFONTW* font = &record.font;
      result = fmap_SetValue(s.id, devmode, printerData, s.type, s.size, &font);
    } else {
      const DWORD number = local_RecordNumber(record, s.field);
      DdmValue holder{};
      // The member written has to match the size given to fmap_SetValue: the 2-byte settings
      // (frame, position, choice) go through u16, the 4-byte ones through u32.
      if (s.size == 2) {
        holder.u16 = static_cast<WORD>(number);
      } else {
        holder.u32 = number;
      }
      result = fmap_SetValue(s.id, devmode, printerData, s.type, s.size, &holder);
    }
    if (result != 0) return false;
  }
  return true;
}

// Yields null both for a null window and for a window without a UiState, so stpg_LoadStamp can be
// called without a page; the stamp store then gets a null printer.
HANDLE local_Printer(HWND window) {
  UiState* state = window ? ui_GetUiState(window) : nullptr;
  return state ? state->printer : nullptr;
}

// The stamp name of the settings into name (33 characters); false when it
// cannot be read.
bool local_ReadName(DriverDevmode* devmode, PrinterDataBuffer* printerData, WCHAR name[STP_NAME_CHARS + 1]) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  // Emptied first, so that the caller has a terminated string even when the read fails. An empty
  // name that was read properly still returns true; local_StampList relies on that difference.
  name[0] = 0;
  if (fmap_GetValue(STPG_ID_NAME, devmode, printerData, &type, &size, &holder) != 0 || type != CMN_TYPE_WSTR)
    return false;
  local_CopyText(name, STP_NAME_CHARS + 1, holder.text);
  return true;
}

}  // namespace

// stpg_LoadStamp: see the header.
LONG stpg_LoadStamp(const WCHAR* name, HWND window, LONG mode, DdmSession* session, DriverDevmode* devmode,
                    PrinterDataBuffer* printerData) {
  StampRecord record;
  // Zeroing covers fields and string tails that the store does not fill, so no stack contents can
  // reach the settings.
  std::memset(&record, 0, sizeof record);
  // An empty name counts as no name from here on: the user mode refuses it with -3, while the
  // built-in mode hands the null on to stp_GetStamp.
  if (name && !name[0]) name = nullptr;
  switch (mode) {
    case STPG_LOAD_CLEAR:
      // A cleared stamp is not all zeros. Built-in stamp 0 supplies colour, frame, position, font
      // and the rest, and only its name and text are emptied. The name argument plays no part in
      // this mode.
      if (!stp_LoadBuiltinStamp(&record, 0)) return -3;
      record.name[0] = 0;
      record.text[0] = 0;
      break;
    case STPG_LOAD_USER:
      if (!name || stp_GetStamp(local_Printer(window), name, &record, FALSE, session) != STP_OK) return -3;
      break;
    case STPG_LOAD_BUILTIN:
      if (stp_GetStamp(local_Printer(window), name, &record, TRUE, session) != STP_OK) return -3;
      break;
    default:
      return -1;
  }
  // Nothing has been written before this point, so -3 and the -1 of an unknown mode leave the
  // settings as they were. The -1 returned here may follow a partial write.
  return local_WriteStamp(record, devmode, printerData) ? 0 : -1;
}

// stpg_StampFromSettings: see the header.
BOOL stpg_StampFromSettings(HWND window, DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                            StampRecord* record) {
  (void)window;
  (void)session;
  if (!record) return FALSE;
  // The record is cleared before the first read and filled row by row, so after FALSE it may hold
  // some of the settings and zeros for the others. Callers should use it only after TRUE.
  std::memset(record, 0, sizeof *record);
  for (const StampSetting& s : kStampSettings) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue holder{};
    if (fmap_GetValue(s.id, devmode, printerData, &type, &size, &holder) != 0) return FALSE;
    switch (s.field) {
      case StampField::Name:
      case StampField::Text:
        if (type != CMN_TYPE_WSTR) return FALSE;
        if (s.field == StampField::Name) {
          local_CopyText(record->name, std::size(record->name), holder.text);
        } else {
          local_CopyText(record->text, std::size(record->text), holder.text);
        }
        break;
      case StampField::Font:
        // The font is copied by value, so the record does not depend on the pointer in holder
        // afterwards.
        if (type != CMN_TYPE_LOGFONT || !holder.font) return FALSE;
        std::memcpy(&record->font, holder.font, sizeof record->font);
        break;
      default:
        // Numeric rows accept whatever type the setting reports except a string or a font;
        // val_GetUInt converts by that reported type, not by the one in kStampSettings.
        if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) return FALSE;
        local_SetRecordNumber(record, s.field, val_GetUInt(type, &holder));
        break;
    }
  }
  return TRUE;
}

// stpg_RefreshAll: see the header.
BOOL stpg_RefreshAll(ControlContext* context) {
  return ctx_AppendRefreshIds(context, StampRefreshIds, STPG_REFRESH_COUNT);
}

// stpg_RebuildList: see the header.
BOOL stpg_RebuildList(HWND window, ControlContext* context, const ControlRecord* record) {
  // The list is rebuilt before the refresh is asked for, so that the controls of the two ids are
  // redrawn from the new entries. Ids already gathered in the context are kept, and the outcome is
  // set to 1 with the combined list. A failure at any step returns FALSE without setting it.
  if (!ui_RebuildOptionList(window, STPG_PAGE_INDEX, STPG_ID_CHOICE)) return FALSE;
  constexpr WORD kIds[] = {STPG_ID_NAME, STPG_ID_CHOICE};
  if (!ctx_AppendRefreshIds(context, kIds, 2)) return FALSE;
  return ctx_SetOutcome(context, 1, ctx_GetRefreshIds(context), record);
}

// stpg_ReconcileStamp: see the header.
LONG stpg_ReconcileStamp(HWND page) {
  // Compares the stamp in the settings with the store and brings the two into line, asking the
  // user where they differ. 1 means the page can go on, which includes settings that cannot be
  // read and a stamp without a name; 0 means that state or session is missing, or that a message
  // box, a save or a load failed.
  UiState* state = ui_GetUiState(page);
  DdmSession* session = ui_GetDriverData(page);
  if (!state || !session) return 0;
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  if (!ui_GetPageSettings(page, &devmode, &printerData)) return 1;
  StampRecord record;
  if (!stpg_StampFromSettings(page, session, devmode, printerData, &record) || !record.name[0]) return 1;
  switch (stp_CompareStamp(state->printer, &record, session)) {
    case STP_OK:
      return 1;
    case STP_NOT_FOUND: {
      // Asked before the message, because the answer picks its text: the stamp was added, or there
      // is no room for it.
      const bool room = stp_CanAddStamp(state->printer, record.name, session) == STP_OK;
      // A box that could not be shown ends the work here, before store or settings are touched.
      if (ui_MessageBox(page, UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, room ? kStrAdded : kStrNoRoom,
                        nullptr) == -1)
        return 0;
      // Without room the stamp cannot stay in the settings either, as they would name one the
      // store lacks; they are cleared instead.
      if (!room) return stpg_LoadStamp(nullptr, page, STPG_LOAD_CLEAR, session, devmode, printerData) == 0 ? 1 : 0;
      if (stp_SaveStamp(state->printer, &record, session) != STP_OK) return 0;
      // The store holds the stamp now; a page without the list (the
      // favourites of another page) has nothing to rebuild.
      ui_RebuildOptionList(page, STPG_PAGE_INDEX, STPG_ID_CHOICE);
      return 1;
    }
    case STP_DIFFERENT: {
      const int answer = ui_MessageBox(page, UI_STR_CAPTION, nullptr, MB_OKCANCEL | MB_ICONWARNING, kStrDiffers, nullptr);
      if (answer == -1) return 0;
      // OK lets the settings win and saves their stamp to the store. Any other answer lets the
      // store win: its stamp of the same name is loaded over the settings.
      if (answer == IDOK) return stp_SaveStamp(state->printer, &record, session) == STP_OK ? 1 : 0;
      return stpg_LoadStamp(record.name, page, STPG_LOAD_USER, session, devmode, printerData) == 0 ? 1 : 0;
    }
    default:
      return 1;
  }
}

namespace {

// ------------------------------------------------------------ font table

void local_FreeFontTable(UiState* state) {
  // Pointer and count are reset together, so a second call finds null and frees nothing. Build and
  // release both come through here.
  if (state->fontTable) GlobalFree(state->fontTable);
  state->fontTable = nullptr;
  state->fontCount = 0;
}

// A leading @ marks the vertical variant of a face in Windows; such names are left out of both
// lists.
bool local_Vertical(const WCHAR* face) { return face && face[0] == u'@'; }

// The font table of the TrueType faces and the face lists of 305 and 358
// over them and the device fonts.
void local_BuildFontTable(HWND page, UiState* state, DdmSession* session) {
  // Any earlier table goes first, so activating the page again does not leak it, and a missing
  // font list leaves an empty table rather than an old one.
  local_FreeFontTable(state);
  FontList* fonts = ui_GetFontList(session);
  if (!fonts) return;
  std::vector<const LOGFONTW*> trueType;
  std::vector<const WCHAR*> names;
  for (FontNode* node = fonts->head; node; node = node->next) {
    if (!node->face || !node->font || local_Vertical(node->face)) continue;
    // The two vectors grow in step here, so names[k] is the face of trueType[k]. Device names are
    // appended only afterwards, which keeps that pairing: with 10 TrueType faces, entries 0 to 9
    // have a LOGFONTW and entry 10 is the first device font.
    trueType.push_back(node->font);
    names.push_back(node->face);
  }
  // Fixed before device names are added: each of those is compared with the TrueType faces only,
  // and dropped when one of them has the same name.
  const size_t taken = names.size();
  for (LONG i = 0; fonts->deviceNames && i < fonts->deviceCount; ++i) {
    // Device names lie in one block of equal slots, UI_DEVICE_FONT_CHARS characters each; name i
    // starts at i times that width, whatever its length. An empty slot is skipped.
    const WCHAR* name = fonts->deviceNames + static_cast<size_t>(i) * UI_DEVICE_FONT_CHARS;
    if (!name[0] || local_Vertical(name)) continue;
    bool known = false;
    for (size_t k = 0; k < taken && !known; ++k) known = lstrcmpW(names[k], name) == 0;
    if (!known) names.push_back(name);
  }
  if (!trueType.empty()) {
    auto* table = static_cast<LOGFONTW*>(GlobalAlloc(GPTR, trueType.size() * sizeof(LOGFONTW)));
    if (table) {
      // The fonts are copied because trueType points into the font list, which is freed at the end
      // of this function while the table stays until the page lets go of it.
      for (size_t i = 0; i < trueType.size(); ++i) std::memcpy(&table[i], trueType[i], sizeof(LOGFONTW));
      state->fontTable = table;
      state->fontCount = static_cast<LONG>(trueType.size());
    }
  }
  HMODULE resources = ui_GetResourceModule();
  const WORD count = static_cast<WORD>(names.size());
  OptionList* list = nullptr;
  bool built = ui_AcquireOptionList(page, resources, session, STPG_ID_FACE, count, names.data(), &list) == 0;
  // The call stands before the && so that the second list is acquired even when the first one
  // failed; the other way round, short-circuiting would skip it.
  built = ui_AcquireOptionList(page, resources, session, STPG_ID_OPTIONS_FACE, count, names.data(), &list) == 0 &&
          built;
  if (!built) local_FreeFontTable(state);
  // Must come last: names and trueType both hold pointers into this list, and the option lists are
  // built from names.
  ui_FreeFontList(fonts);
}

void local_ReleaseFontTable(HWND page, UiState* state) {
  SheetSession* sheet = ui_GetSheetSession(page);
  // Sheet or states may be missing; the option lists and the table are then still released, and
  // only the constraint states are passed over.
  KeyedList* constraints = sheet && sheet->states ? sheet->states->constraints : nullptr;
  // The same two ids that local_BuildFontTable acquires. An id added there has to be added here as
  // well.
  for (DDMID id : {STPG_ID_FACE, STPG_ID_OPTIONS_FACE}) {
    ui_ReleaseOptionList(page, id);
    if (constraints) ui_FreeConstraintState(id, constraints);
  }
  local_FreeFontTable(state);
}

// ------------------------------------------------------ page callbacks

INT_PTR local_Init(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  // The default initialisation runs first and its result is what the page returns; the outcome of
  // the reconciliation is ignored, so the page opens even if that fails.
  const INT_PTR result = ui_DefInitPage(window, message, wParam, lParam, pageIndex, info);
  pg_ShowById(window, kHiddenButton, UI_STATE_HIDDEN);
  stpg_ReconcileStamp(window);
  return result;
}

INT_PTR local_SetActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info) {
  UiState* state = ui_GetUiState(window);
  // The table and face lists are built before the default activation, so they exist when it runs.
  // An activation marked UI_REACTIVATE keeps the ones already there.
  if (state && pg_IsNotify(message, lParam, PSN_SETACTIVE) && wParam != UI_REACTIVATE)
    local_BuildFontTable(window, state, ui_GetDriverData(window));
  return ui_DefSetActive(window, message, wParam, lParam, pageIndex, info);
}

INT_PTR local_KillActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                         PageMessageInfo* info) {
  const INT_PTR result = ui_DefKillActive(window, message, wParam, lParam, pageIndex, info);
  UiState* state = ui_GetUiState(window);
  // Released after the default, and only when it returned 0; with another result the page keeps
  // its fonts and lists.
  if (state && result == 0) local_ReleaseFontTable(window, state);
  return result;
}

INT_PTR local_Apply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  const INT_PTR result = ui_DefApply(window, message, wParam, lParam, pageIndex, info);
  UiState* state = ui_GetUiState(window);
  if (state && result == 0) local_ReleaseFontTable(window, state);
  return result;
}

INT_PTR local_Reset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info) {
  const INT_PTR result = ui_DefReset(window, message, wParam, lParam, pageIndex, info);
  // Unlike apply and deactivation, a reset releases whatever the default returned.
  if (UiState* state = ui_GetUiState(window)) local_ReleaseFontTable(window, state);
  return result;
}

// ------------------------------------------------------------ handlers

bool local_Clicked(UINT message, WPARAM wParam, const ControlRecord* record) {
  // The notification code must be checked along with the id, since a control sends its other
  // notifications through WM_COMMAND too.
  return message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == BN_CLICKED;
}

LONG local_StampList(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra) {
  HWND page = ctx_GetWindow(context);
  // A double click stands for the edit button. The click is posted, not sent, so the dialog opens
  // only after this handler has returned, and a missing or disabled button makes the double click
  // do nothing. The list's default is not run for it.
  if (message == WM_COMMAND && LOWORD(wParam) == record->controlId && HIWORD(wParam) == LBN_DBLCLK) {
    HWND edit = GetDlgItem(page, kEditButton);
    if (edit && IsWindowEnabled(edit))
      PostMessageW(page, WM_COMMAND, MAKEWPARAM(kEditButton, BN_CLICKED), reinterpret_cast<LPARAM>(edit));
    return 0;
  }
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // The default handles the selection first. Only an outcome of 1 after a command or a key press
  // leads to loading a stamp; other messages pass through with the default's result.
  if ((message != WM_COMMAND && message != WM_VKEYTOITEM) || ctx_GetOutcome(context) != 1) return result;
  WCHAR name[STP_NAME_CHARS + 1];
  if (!local_ReadName(context->devmode, context->printerData, name)) return result;
  // The settings now carry the chosen name but still the other values of the previous stamp.
  // Loading fills in the rest from the store; an empty name clears the stamp instead.
  stpg_LoadStamp(name[0] ? name : nullptr, page, name[0] ? STPG_LOAD_USER : STPG_LOAD_CLEAR, ctx_GetDriverData(context),
                 context->devmode, context->printerData);
  // The load may change each of the nine settings, so all the ids are refreshed and not just the
  // list.
  stpg_RefreshAll(context);
  return result;
}

// Add and edit: the dialog opens with the button's default; the name the
// add dialog kept goes with it.
LONG local_AddEditButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (!local_Clicked(message, wParam, record)) return result;
  HWND page = ctx_GetWindow(context);
  // Freed only after the default, which is what opens the dialog. Setting the pointer to null
  // keeps a later click from freeing the same block again.
  if (UiState* state = ui_GetUiState(page)) {
    if (state->stampAddName) GlobalFree(state->stampAddName);
    state->stampAddName = nullptr;
  }
  // Done after every click, with no look at how the dialog ended, so the list shows what the store
  // holds in either case.
  stpg_RebuildList(page, context, record);
  return result;
}

LONG local_DeleteButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  const LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (!local_Clicked(message, wParam, record)) return result;
  HWND page = ctx_GetWindow(context);
  HANDLE printer = local_Printer(page);
  DdmSession* session = ctx_GetDriverData(context);
  WCHAR name[STP_NAME_CHARS + 1];
  if (!local_ReadName(context->devmode, context->printerData, name)) return result;
  // Only a name the store knows can be deleted; for any other, an empty selection included if the
  // store rejects it, no question is asked.
  if (stp_IsStampNameUsed(printer, name, session) != STP_OK) return result;
  WCHAR* text = nullptr;
  if (!ui_LoadFormatString(nullptr, &text, 0, kStrDelete, name)) return result;
  const int answer = pg_ShowBox(context, MB_OKCANCEL | MB_ICONWARNING, text);
  // The text was allocated by ui_LoadFormatString and is freed before the answer is tested, so
  // both ways out are covered.
  GlobalFree(text);
  if (answer != IDOK || stp_DeleteStamp(printer, name, session) != STP_OK) return result;
  // The settings still name the deleted stamp. Left that way, stpg_ReconcileStamp would not find
  // it in the store the next time the page opens and would add it again.
  stpg_LoadStamp(nullptr, page, STPG_LOAD_CLEAR, session, context->devmode, context->printerData);
  stpg_RebuildList(page, context, record);
  SetFocus(GetDlgItem(page, kStampList));
  return result;
}

// The options button: the dialog's settings are not on this page, so
// nothing is refreshed after it; the button default opens it.
LONG local_OptionsButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// ------------------------------------------------------------- records

constexpr DWORD kKeep = UI_RECORD_KEEP_ENABLED;

constexpr ListControlParams kStampListParams = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};

// The last number of the add and edit targets, 0x9001 and 0x9002, is also the id their buttons
// carry in kStampRecords; change the two together.
constexpr SubDialogTarget kAddTarget = {&StampAddDialog, 1, 0x9001};
constexpr SubDialogTarget kEditTarget = {&StampEditDialog, 1, 0x9002};
constexpr SubDialogTarget kOptionsTarget = {&StampOptionsDialog, 0, 0};
constexpr ButtonParams kAddAction = {CTL_ACTION_SUBDIALOG, &kAddTarget};
constexpr ButtonParams kEditAction = {CTL_ACTION_SUBDIALOG, &kEditTarget};
constexpr ButtonParams kOptionsAction = {CTL_ACTION_SUBDIALOG, &kOptionsTarget};

// Records take a pointer to their ids, so even a single id needs an array of its own.
constexpr DWORD kId298[] = {298};
constexpr DWORD kId299[] = {299};
constexpr DWORD kId1286[] = {1286};
constexpr DWORD kId9001[] = {0x9001};
constexpr DWORD kId9002[] = {0x9002};
constexpr DWORD kId9003[] = {0x9003};

// The second column is the length of the id array in the third: 1 with an array, 0 with null. The
// record without a control (UI_NONE, CTL_NONE) brings id 299 into the page. The two add and edit
// buttons share one handler and differ only in their action.
const ControlRecord kStampRecords[] = {
    {kStampList, 1, kId298, CTL_LISTBOX, local_StampList, &kStampListParams, 1363, UI_NONE, nullptr},
    {kAddButton, 1, kId9001, CTL_PUSHBUTTON, local_AddEditButton, &kAddAction, UI_NONE, UI_NONE, nullptr},
    {kEditButton, 1, kId9002, CTL_PUSHBUTTON, local_AddEditButton, &kEditAction, UI_NONE, UI_NONE, nullptr},
    {kDeleteButton, 1, kId9003, CTL_PUSHBUTTON, local_DeleteButton, nullptr, UI_NONE, UI_NONE, nullptr},
    {1362, 1, kId1286, CTL_CHECKBOX, nullptr, nullptr, 1362, 9143, nullptr},
    {UI_NONE, 1, kId299, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1451, 0, nullptr, CTL_NONE, stpv_ControlHandler, nullptr, UI_NONE, UI_NONE, &kKeep},
    {1091, 0, nullptr, CTL_PUSHBUTTON, local_OptionsButton, &kOptionsAction, UI_NONE, UI_NONE, &kKeep},
    {kHiddenButton, 0, nullptr, CTL_PUSHBUTTON, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
};
static_assert(std::size(kStampRecords) == 9);

// Pairs of control and help id, several controls sharing one topic. The table is handed on without
// a count, so the {0, 0} pair has to stay last.
constexpr HelpPair kStampHelp[] = {
    {1363, 7000},  {1451, 7010},  {1361, 7020},  {1358, 7030},  {1359, 7040},  {1360, 7050},  {1362, 7060},
    {1537, 70000}, {1538, 70010}, {1539, 70010}, {1541, 70020}, {1542, 70020}, {1544, 70030}, {1545, 70040},
    {1546, 70040}, {1540, 70050}, {1543, 70060}, {1364, 70070}, {1091, 70080}, {1090, 1540},  {1547, 70100},
    {0, 0}};
// Ended by UI_NONE, since no length goes with it.
constexpr LONG kStampReadOnly[] = {1363, 1364, UI_NONE};

const ControlList kStampList17 = {kStampRecords, static_cast<LONG>(std::size(kStampRecords)), 9999, kStampHelp,
                                  kStampReadOnly, 0, 524};

constexpr PageSlotCallback kStampSlots[] = {
    {1, local_Init}, {2, local_SetActive}, {3, local_KillActive}, {4, local_Reset}, {5, local_Apply}};
// The final 5 is the number of entries in kStampSlots and is not derived from it; adding a slot
// means raising it too.
constexpr PageProcedureParams kStampProcedure = {STPG_PAGE_INDEX, UI_KIND_PAGE, kStampSlots, 5};

const PageEntry* const kStampSubs[] = {&PageEntry18, &PageEntry19, &PageEntry25};
constexpr WORD kTitleItem = 0x901E;
// 524 here and in kStampList17 is the same dialog template, and the 3 counts the entries of
// kStampSubs; both are kept in step by hand.
const PageDescriptor kStampPage = {524, stpg_PageProc, STPG_PAGE_INDEX, UI_NONE, kTitleItem, kStampSubs, 3};

}  // namespace

// stpg_PageProc: the page's own callbacks of slots 1-5 around the engine's.
INT_PTR CALLBACK stpg_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kStampProcedure, window, message, wParam, lParam);
}

// Joins the control records and the page description under the page index, which is also the one
// kStampProcedure and the list rebuilds use.
const PageEntry PageEntry17 = {STPG_PAGE_INDEX, &kStampList17, &kStampPage};
