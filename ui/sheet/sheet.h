// The property-sheet engine: the records every page of the document and
// device sheets runs on (the sheet's state, the per-window session with its
// settings sets, the per-message control context, the static page tables
// and the run-time states of controls and settings), and the engine's
// services over them.
//
// Every record is a zero-filled GlobalAlloc block freed by the free function
// named with it. Accessors tolerate a null record and answer 0, -1 or null
// as each comment says.
#pragma once

#include <cstddef>

#include "common/cst.h"
#include "common/ddm-types.h"
#include "common/opt.h"
#include "common/ui-state.h"
#include "common/values.h"
#include "platform/platform.h"
#include "sheet-host.h"

struct ControlRecord;
struct ControlContext;
struct PageMessageInfo;
struct ButtonParams;

// ---------------------------------------------------------------- records

// A node of a KeyedList; the list never frees the data.
struct KeyedListNode {
  DWORD64 key1;
  DWORD64 key2;
  KeyedListNode* next;
  void* data;
};

// A singly linked list with a count; new entries go to the head.
struct KeyedList {
  LONG count;
  KeyedListNode* head;
};

// A second key that matches any second key in a lookup.
constexpr DWORD64 LST_ANY_KEY = 0xFFFF;

// The current value of one setting as the controls hold it: the number, or
// for types 6 and 9 the pointer the settings read returned.
struct SettingValue {
  DDMID id;
  WORD type;
  DWORD size;
  DdmValue value;
};
static_assert(sizeof(void*) != 8 || sizeof(SettingValue) == 16);

// One complete copy of the settings a sheet edits.
struct SettingsSet {
  DriverDevmode* devmode;         // the full devmode with its settings block
  PrinterDataBuffer* printerData;  // 5,312 bytes
  WORD extraSize;
  void* extra;                    // the fax send list, or null
};

constexpr DWORD UI_PRINTERDATA_BYTES = 5312;

// The two state lists of a SheetSession.
struct ControlStateLists {
  KeyedList* controls;     // ControlState, keyed by (control id, page window)
  KeyedList* constraints;  // ConstraintState, keyed by (DDMID, 0xFFFF)
};

// A control handler: (context, message, wParam, lParam, record, the
// record's extra data) -> result.
using ControlHandler = LONG (*)(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRecord* record, const void* extra);

// A page callback: (page window, message, wParam, lParam, page index,
// info) -> what the page procedure answers.
using PageCallback = INT_PTR (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                                 PageMessageInfo* info);

// One dispatched page message.
struct ControlContext {
  LONG message;
  LONG actionResult;  // of the last button action, 1 accepted
  HWND window;
  HWND owner;
  LONG permission;
  LONG pageIndex;
  LONG outcome;       // 1: refresh the settings of refreshIds after the handler
  WORD* refreshIds;   // zero-terminated, owned by the context
  ControlHandler nextHandler;
  const ControlRecord* control;
  LONG mode;          // the running button action
  DdmSession* session;
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
  SHORT pageKind;
};

// Built on the stack for each page callback.
struct PageMessageInfo {
  ControlContext* context;
  const ControlRecord* records;
  LONG count;
  SHORT pageKind;
};

// Page kinds.
constexpr SHORT UI_KIND_PAGE = 1;       // a page of the common property sheet
constexpr SHORT UI_KIND_SUBSHEET = 3;   // a page of a sub-sheet
constexpr SHORT UI_KIND_SUBDIALOG = 4;  // a sub-dialog

// Page indexes 0-48; -4 marks a page without an index.
constexpr LONG UI_PAGE_SLOTS = 49;
constexpr LONG UI_NO_PAGE = -4;
// "none" in control ids and string ids.
constexpr LONG UI_NONE = -3;

struct ControlList;
struct PageDescriptor;

struct PageEntry {
  LONG pageIndex;
  const ControlList* controls;
  const PageDescriptor* descriptor;  // null for sub-dialogs and sub-sheet pages
};

struct PageDescriptor {
  DWORD templateId;
  DLGPROC procedure;
  LONG pageIndex;
  LONG titleId;      // -3: no resource title
  WORD titleItem;    // driver-data text item of the title when titleId is -3
  const PageEntry* const* subEntries;
  WORD subCount;
};

struct HelpPair {
  LONG controlId;  // 0 ends the pairs
  LONG helpId;
};

struct ControlList {
  const ControlRecord* records;
  LONG count;
  LONG helpId;
  const HelpPair* helpPairs;
  const LONG* readOnlyIds;  // ended by -3
  // The pending-reload flag of a page lives in the sheet's PageTable: these
  // tables are shared by every sheet of the process. Never written.
  LONG pendingReload;
  LONG templateOrIndex;  // dialog template (root pages) or page index
};

// Record flags.
constexpr DWORD UI_RECORD_KEEP_ENABLED = 0x0001;
constexpr DWORD UI_RECORD_NO_RESTORE = 0x0002;
constexpr DWORD UI_RECORD_LABEL_FOLLOWS = 0x0004;

// Check flags in the high half of a DDMID entry.
constexpr DWORD UI_CHECK_ON_ACTIVATE = 0x00010000;
constexpr DWORD UI_CHECK_ON_REFRESH = 0x00020000;

struct ControlRecord {
  LONG controlId;   // -3: no window
  LONG idCount;     // 0 or -1: none
  const DWORD* ids;  // DDMID in the low half, check flags in the high half
  DWORD64 type;     // the control type in the low 16 bits
  ControlHandler handler;  // null: the type's default
  const void* extra;
  LONG labelId;         // -3 none
  LONG accessKeyTextId;  // -3 none
  const DWORD* flags;   // record flags, or null
};

// The five records every page and sub-dialog shares.
constexpr int UI_COMMON_RECORDS = 5;
extern const ControlRecord CommonControlRecords[UI_COMMON_RECORDS];

// The sheet's tables: one ControlList per page index, the option lists in
// use and the pending-reload flag of each page index.
struct PageTable {
  const ControlList** lists;  // 49 slots, null where the sheet has no page
  KeyedList* optionRefs;      // OptionListRef, keyed by (DDMID, 0xFFFF)
  LONG pendingReload[UI_PAGE_SLOTS];
};

struct OptionListRef {
  DDMID id;
  OptionList* list;
  LONG refCount;
};

// One DDMID of a control: its selected option (-1 none) and value.
struct ControlStateEntry {
  LONG selected;
  SettingValue value;
};

constexpr LONG UI_NO_SETTING = -6;

struct ControlState {
  LONG controlId;
  LONG currentIndex;  // -6: none chosen yet
  ControlStateEntry* entries;  // one per DDMID of the record
  LONG entryCount;
};

struct ConstraintState {
  DDMID id;
  LONG optionCount;
  ConflictResult* result;    // of the setting
  ConflictResult** options;  // one per option
};

// A page item of the page item lists 0-2.
struct PageItem {
  LONG controlId;
  void* data;
};

// One picture control's cached drawing.
struct PictureNode {
  LONG controlId;
  HDC dc;
  HBITMAP bitmap;
  LONG value1;
  LONG value2;
  PictureNode* next;
};

// Display states as the engine reads them.
constexpr SHORT UI_STATE_SHOWN = 0;
constexpr SHORT UI_STATE_DISABLED = 1;
constexpr SHORT UI_STATE_HIDDEN = 6;
constexpr SHORT UI_STATE_READONLY = 14;
constexpr SHORT UI_STATE_DISABLED_KEEP = 15;

// ------------------------------------------------------------ KeyedList

KeyedList* lst_Create(void);
BOOL lst_PushFront(KeyedList* list, DWORD64 key1, DWORD64 key2, void* data);
// lst_Find: the node of the keys (second key 0xFFFF matches any), with the
// node before it in *previous (null for the head; previous may be null).
KeyedListNode* lst_Find(KeyedList* list, DWORD64 key1, DWORD64 key2, KeyedListNode** previous);
void* lst_FindData(KeyedList* list, DWORD64 key1, DWORD64 key2);
BOOL lst_Remove(KeyedList* list, DWORD64 key1, DWORD64 key2);
// lst_Destroy: frees the nodes and the list, clears *list; 1 also for a null
// *list, 0 for a null pointer.
BOOL lst_Destroy(KeyedList** list);
// lst_First / lst_Next: walk from the newest entry; each returns the data
// and leaves the node in *cursor (null past the end).
void* lst_First(KeyedList* list, KeyedListNode** cursor);
void* lst_Next(KeyedListNode* cursor, KeyedListNode** next);
// Positions count from the oldest entry (0); i below the count.
void* lst_At(KeyedList* list, LONG i);
BOOL lst_RemoveAt(KeyedList* list, LONG i);
BOOL lst_InsertAt(KeyedList* list, LONG i, DWORD64 key1, DWORD64 key2, void* data);
LONG lst_GetCount(const KeyedList* list);

// ---------------------------------------------- SheetSession and sets

// ses_Create: a SheetSession with current and initial sets copied from
// current, a parent set when parent is valid, the three item lists and the
// two state lists. Null on any failure (nothing left behind).
SheetSession* ses_Create(HWND owner, UiState* state, const SettingsSet* current, const SettingsSet* parent);
// ses_Destroy: frees everything of the session and clears *session; 1, 0
// for a null pointer.
BOOL ses_Destroy(SheetSession** session);
// ses_InitSettingsSet: a set with a zero-filled full devmode and printer
// data; 1, or 0 (nothing held) without memory.
BOOL ses_InitSettingsSet(SettingsSet* set);
// ses_FreeSettingsSet: frees the contents of the set and clears it.
BOOL ses_FreeSettingsSet(SettingsSet* set);
// ses_CopySettingsSet: the devmode, the printer data and a fresh copy of the
// extra data; the target's buffers are made when missing. 0 for an invalid
// source or no memory.
BOOL ses_CopySettingsSet(SettingsSet* target, const SettingsSet* source);
BOOL ses_IsSettingsSetValid(const SettingsSet* set);
BOOL ses_FreeSettingsSets(SheetSession* session);
// ses_RestoreCurrentSet: the parent set (when it exists and flag is 0) or
// the initial set into the current set.
BOOL ses_RestoreCurrentSet(SheetSession* session, LONG flag);
BOOL ses_SaveParentSet(SheetSession* session);

// ------------------------------------------------------ window accessors

BOOL ui_GetPageSettings(HWND window, DriverDevmode** devmode, PrinterDataBuffer** printerData);
BOOL ui_GetOriginalSettings(HWND window, DriverDevmode** devmode, PrinterDataBuffer** printerData);
DdmSession* ui_GetDriverData(HWND window);

// --------------------------------------------------- UiState accessors

BOOL ui_LoadFeatureBits(UiState* state);
BOOL ui_InitMeasureSystem(UiState* state);
BOOL ui_ResetUnit(UiState* state);
BOOL ui_SetUnit(UiState* state, SHORT unit);
SHORT ui_GetUnit(const UiState* state);
WCHAR* ui_GetHelpPathBuffer(UiState* state);
BOOL ui_LoadHelpFilePath(UiState* state);
const WCHAR* ui_GetHelpFilePath(const UiState* state);
BOOL ui_LoadPortName(UiState* state);
BOOL ui_FreePortName(UiState* state);
LONG ui_GetSheetStepDone(const UiState* state);
BOOL ui_SetSheetStepDone(UiState* state, LONG done);
LONG ui_GetActivePage(const UiState* state);
SHORT ui_GetPrevAccountMode(const UiState* state);
BOOL ui_SetPrevAccountMode(UiState* state, SHORT mode);
SHORT ui_GetSubDialogTitleItem(const UiState* state);
BOOL ui_SetSubDialogTitleItem(UiState* state, SHORT item);
// ui_AllocPageTitles: a null-terminated array of count slots (and the
// terminator); an earlier array is freed first.
BOOL ui_AllocPageTitles(UiState* state, LONG count);
BOOL ui_FreePageTitles(UiState* state);
// By page kind: 1, or any other kind (the tooltip of kinds 3 and 4).
HWND ui_GetTooltipWindow(const UiState* state, SHORT pageKind);
BOOL ui_SetTooltipWindow(UiState* state, SHORT pageKind, HWND tooltip);
WCHAR* ui_GetTextBuffer(UiState* state);
// ui_SetTextBuffer: takes the text only when its multibyte form is shorter
// than 128 bytes (the buffer is emptied otherwise). 1 when taken.
BOOL ui_SetTextBuffer(UiState* state, const WCHAR* text);
void* ui_GetPictureTips(const UiState* state);
BOOL ui_SetPictureTips(UiState* state, void* tips);
void* ui_GetControlTips(const UiState* state);
BOOL ui_SetControlTips(UiState* state, void* tips);
BOOL ui_SetFavoriteCatalog(UiState* state, FavoriteCatalog* catalog);
FavoriteCatalog* ui_GetFavoriteCatalog(const UiState* state);
FavoriteCatalog* ui_GetPageFavoriteCatalog(HWND window);
const DWORD* ui_GetFeatureWords(const UiState* state);

// ------------------------------------------------------- picture cache

PictureNode* pv_FindCachedPicture(HWND picture);
BOOL pv_AddCachedPicture(HWND picture, HDC dc, HBITMAP bitmap, LONG value1, LONG value2);
BOOL pv_RemoveCachedBitmap(UiState* state, LONG controlId);
BOOL pv_FreeBackgroundCache(PictureNode* first);

// --------------------------------------------------- ControlContext

// ctx_Init: clears the context and fills it; permission and driver data
// from the page's UiState, devmode and printer data from its current set
// (permission 0 without a UiState).
BOOL ctx_Init(ControlContext* context, HWND window, HWND owner, LONG pageIndex, LONG message, SHORT pageKind);
LONG ctx_GetMessage(const ControlContext* context);
BOOL ctx_SetMessage(ControlContext* context, LONG message);
BOOL ctx_SetActionResult(ControlContext* context, LONG result);
LONG ctx_GetActionResult(const ControlContext* context);
HWND ctx_GetWindow(const ControlContext* context);
HWND ctx_GetOwner(const ControlContext* context);
LONG ctx_HasPermission(const ControlContext* context);
LONG ctx_GetPageIndex(const ControlContext* context);
LONG ctx_GetOutcome(const ControlContext* context);
BOOL ctx_SetOutcomeCode(ControlContext* context, LONG code);
// ctx_SetOutcome: the outcome, the refresh-id list (a previous, different
// list is freed) and the control that caused it.
BOOL ctx_SetOutcome(ControlContext* context, LONG code, WORD* refreshIds, const ControlRecord* control);
WORD* ctx_GetRefreshIds(const ControlContext* context);
// ctx_SetRefreshIds: does not free the old list.
BOOL ctx_SetRefreshIds(ControlContext* context, WORD* refreshIds);
BOOL ctx_IsRefreshId(const ControlContext* context, DDMID id);
ControlHandler ctx_GetNextHandler(const ControlContext* context);
const ControlRecord* ctx_GetControl(const ControlContext* context);
LONG ctx_GetMode(const ControlContext* context);  // -1 for null
BOOL ctx_SetMode(ControlContext* context, LONG mode);
DdmSession* ctx_GetDriverData(const ControlContext* context);
PrinterDataBuffer* ctx_GetPrinterData(const ControlContext* context);
BOOL ctx_GetSettings(const ControlContext* context, DriverDevmode** devmode, PrinterDataBuffer** printerData);
BOOL ctx_GetSettingsSet(const ControlContext* context, SettingsSet* set);
SHORT ctx_GetPageKind(const ControlContext* context);
// ctx_GetSettingValue: the setting read from the context's settings.
BOOL ctx_GetSettingValue(const ControlContext* context, DDMID id, SettingValue* value);

// ------------------------------------------------------- static tables

const ControlList* ui_GetPageControlList(HWND window, LONG pageIndex);
BOOL ui_GetPageControls(HWND window, LONG pageIndex, const ControlRecord** records, LONG* count);
const ControlRecord* ui_GetPageControlArray(HWND window, LONG pageIndex);
LONG ui_GetPageControlCount(HWND window, LONG pageIndex);  // -1 when none
const ControlRecord* ui_FindPageControl(HWND window, LONG pageIndex, LONG controlId);
LONG ctl_GetControlId(const ControlRecord* record);
LONG ctl_GetSettingCount(const ControlRecord* record);  // -1 for none
const void* ctl_GetExtraData(const ControlRecord* record);
const DWORD* ctl_GetSettingEntry(const ControlRecord* record, LONG i);
DDMID ctl_GetSettingId(const ControlRecord* record, LONG i);
BOOL ctl_FindSettingIndex(const ControlRecord* record, DDMID id, LONG* index);
const ControlRecord* ctl_GetRecordAt(const ControlRecord* records, LONG i);
const void* ui_GetSubDescriptorAt(const void* descriptors, LONG i);
const ControlRecord* ui_FindControlByType(const ControlContext* context, HWND window, const ControlRecord* record,
                                          DWORD64 type);

// ----------------------------------------------------------- page table

PageTable* ui_CreatePageTable(const PageEntry* const* pages, LONG count);
BOOL ui_FreePageTable(PageTable* table);
PageTable* ui_GetPageControlLists(HWND window);
KeyedList* ui_GetOptionListRefs(HWND window);
// The pending-reload flag of a page index in the window's sheet.
LONG ui_GetPendingReload(HWND window, LONG pageIndex);
BOOL ui_SetPendingReload(HWND window, LONG pageIndex, LONG flag);

// ------------------------------------------------------- SettingValue

BOOL ui_ReadValueFields(const SettingValue* value, DDMID* id, WORD* type, DWORD* size, const void** data);
DDMID ui_GetValueId(const SettingValue* value);
WORD ui_GetValueType(const SettingValue* value);
const void* ui_GetValueData(const SettingValue* value);

// ----------------------------------------------------------- page items

KeyedList* ui_GetPageItemList(LONG list, HWND window);
void* ui_FindPageItemData(LONG list, HWND window, LONG controlId, HWND keyWindow);
// ui_AddPageItemData: 0 added, 2 present, -1 null data or failure.
LONG ui_AddPageItemData(LONG list, HWND window, LONG controlId, HWND keyWindow, void* data);
BOOL ui_RemovePageItemData(LONG list, HWND window, LONG controlId, HWND keyWindow);

// ======================================================================
// Control values, option lists, display and constraint states, refresh.

// Rule flags of the driver configuration file for a DDMID.
constexpr WORD UI_RULE_LOCKED = 0x0002;
constexpr WORD UI_RULE_HIDE = 0x0004;
constexpr WORD UI_RULE_DIMOUT = 0x0008;
constexpr WORD UI_RULE_SHOW = 0x0010;

// DDMIDs from here on name controls without a stored setting.
constexpr DDMID UI_FIRST_UNSTORED_ID = 0x9000;

// Evaluation modes of ui_EvaluateConstraints.
constexpr LONG UI_EVAL_ACTIVATE = 1;
constexpr LONG UI_EVAL_REFRESH = 2;
// Modes of ui_UpdateLabels.
constexpr LONG UI_LABELS_ACTIVATE = 0;
constexpr LONG UI_LABELS_REFRESH = 1;

// ----------------------------------------------------------- option lists

// ui_AcquireOptionList: one more reference on the sheet's list of the DDMID
// (built with opt_CreateList on first use). Returns 0 with *list; -1 without
// a SheetSession or UiState, an out pointer or memory; -2 when the driver
// data has no list for the DDMID.
LONG ui_AcquireOptionList(HWND window, HMODULE resources, DdmSession* session, DDMID id, WORD extraCount,
                          const WCHAR* const* extraTexts, OptionList** list);
// ui_RenewOptionList: the sheet's list of the DDMID made again over the
// current settings in place of the one in use, whose references stay on the
// new one (a DDMID without a list gets one reference, as acquired). Results
// as ui_AcquireOptionList; on a failure the list in use stays.
LONG ui_RenewOptionList(HWND window, HMODULE resources, DdmSession* session, DDMID id, OptionList** list);
// ui_ReleaseOptionList: one reference less; the last frees the list.
// Returns 1, 0 without a SheetSession or a list of the DDMID.
BOOL ui_ReleaseOptionList(HWND window, DDMID id);
OptionList* ui_GetOptionList(const ControlContext* context, DDMID id);
OptionList* ui_FindSheetOptionList(HWND window, DDMID id);
OptionList* ui_GetControlOptionList(HWND window, const ControlRecord* record, LONG i);
OptionList* ui_GetCurrentOptionList(HWND window, const ControlRecord* record);
OptionItem* ui_GetControlOptionItems(HWND window, const ControlRecord* record, LONG i);
// ui_FindOptionIndex: the first option equal to the value, or -1 (also for
// a text against number options and a number against text options).
LONG ui_FindOptionIndex(const OptionList* list, const void* value, WORD type);
// ui_GetCurrentOptionItem: the option of the DDMID's current value in the
// context's settings (the list is acquired when the sheet has none; it
// then stays until the page table goes). 1 with *item, else 0.
BOOL ui_GetCurrentOptionItem(const ControlContext* context, DDMID id, OptionItem** item);
BOOL ui_GetCurrentOptionText(const ControlContext* context, DDMID id, const WCHAR** text);

// -------------------------------------------------------- control states

// ui_CreateControlState: 0 created, 2 present, -1 failure or no DDMIDs.
LONG ui_CreateControlState(HWND window, const ControlRecord* record, KeyedList* list);
ControlState* ui_FindControlState(HWND window, const ControlRecord* record);
BOOL ui_FreeControlState(HWND window, LONG controlId, KeyedList* list);
// ui_GetCurrentSettingIndex: 0 for one DDMID, else the state's index (-6
// none chosen); -1 without a record or state.
LONG ui_GetCurrentSettingIndex(HWND window, const ControlRecord* record);
BOOL ui_SetCurrentSettingIndex(HWND window, const ControlRecord* record, LONG i);
DDMID ui_GetCurrentSettingId(HWND window, const ControlRecord* record);
LONG ui_GetSelectedOption(HWND window, const ControlRecord* record, LONG i);
LONG ui_GetCurrentSelectedOption(HWND window, const ControlRecord* record);
BOOL ui_SetSelectedOption(HWND window, const ControlRecord* record, LONG i, LONG option);
SettingValue* ui_GetControlValue(const ControlContext* context, const ControlRecord* record, LONG i);
SettingValue* ui_GetCurrentValue(HWND window, const ControlRecord* record);
// ui_SyncSettingIndex: the record shows the DDMID the control of controlId
// on the page shows, when it lists it. 1 when it does.
BOOL ui_SyncSettingIndex(HWND window, const ControlContext* context, const ControlRecord* record, LONG pageIndex,
                         LONG controlId);
// ui_GetControlRange: 1 with the range, 0 when it cannot be given. A combo
// box of a DDMID without a fixed range answers 1 and leaves the outs.
BOOL ui_GetControlRange(const ControlContext* context, const ControlRecord* record, LONG* minimum, LONG* maximum);

// ----------------------------------------------------- constraint states

LONG ui_CreateConstraintState(HWND window, DDMID id, LONG optionCount);
ConstraintState* ui_FindConstraintState(HWND window, DDMID id);
ConflictResult* ui_GetOptionConflict(HWND window, DDMID id, LONG i);
BOOL ui_DeleteConstraintState(DDMID id, KeyedList* list, ConstraintState* state);
BOOL ui_FreeConstraintState(DDMID id, KeyedList* list);
// ui_GetSettingDisplayState: the configuration rule (hide 6, dim out 1,
// show 0; no reason), else the state word and reason of the setting's
// ConflictResult. 1 with *state, 0 when neither exists. reason may be null.
BOOL ui_GetSettingDisplayState(HWND window, DDMID id, SHORT* state, LONG* reason);
BOOL ui_SetSettingDisplayState(HWND window, DDMID id, SHORT state);
BOOL ui_GetOptionDisplayState(HWND window, DDMID id, LONG option, SHORT* state, LONG* reason);
BOOL ui_SetOptionDisplayState(HWND window, DDMID id, LONG option, SHORT state);
BOOL ui_GetControlDisplayState(HWND window, const ControlRecord* record, SHORT* state, LONG* reason);
BOOL ui_GetControlConflictIds(HWND window, const ControlRecord* record, const WORD** ids, WORD* count);
// ui_GetRuleFlags: the configuration file's rule flags of a DDMID for the
// window's sheet (0 without a rule).
WORD ui_GetRuleFlags(HWND window, DDMID id);

// ----------------------------------------------------- page-wide steps

BOOL ui_CreateControlStates(HWND window, ControlContext* context, SheetSession* session, const ControlRecord* records,
                            LONG count);
BOOL ui_ReleaseControlStates(ControlContext* context, const ControlRecord* records, LONG count);
BOOL ui_LoadControlValues(ControlContext* context, const ControlRecord* records, LONG count);
BOOL ui_LoadControlValue(ControlContext* context, const ControlRecord* record);
BOOL ui_SyncControlStates(ControlContext* context, const ControlRecord* records, LONG count);
BOOL ui_EvaluateConstraints(ControlContext* context, const ControlRecord* records, LONG count, LONG mode,
                            const WORD* refreshIds);
BOOL ui_EvaluateSettingConstraints(ControlContext* context, const ControlRecord* record, LONG i, LONG mode,
                                   const WORD* refreshIds);
BOOL ui_UpdateLabels(ControlContext* context, const ControlRecord* records, LONG count, LONG mode);
BOOL ui_SetLabelDisplayState(HWND label, const ControlRecord* record, LONG permission, SHORT state);
// ui_FollowLabelStates: each shown label of the records is enabled exactly
// when one of the shown controls it names is (a label without a shown
// control is left alone); the last step of the label update and of the
// read-only step.
BOOL ui_FollowLabelStates(HWND window, const ControlRecord* records, LONG count);
BOOL ui_RefreshPage(ControlContext* context, const WORD* refreshIds);

// ======================================================================
// Page message dispatch and the page lifecycle.

// The engine's private page messages.
constexpr UINT WM_UI_REFRESH = 2524;         // lParam: the refresh-id list
constexpr UINT WM_UI_VALIDATE = 2526;
constexpr UINT WM_UI_RESTORE = 2527;
constexpr UINT WM_UI_SHOWMESSAGES = 2528;
constexpr UINT WM_UI_GETPAGEINDEX = 2529;    // lParam: LONG* that receives it
constexpr UINT WM_UI_GETCONTROLDATA = 2530;  // wParam: the control id
constexpr UINT WM_UI_CONTROLMESSAGE = 2531;  // wParam: the control id

// wParam of the activation that follows a refused deactivation.
constexpr WPARAM UI_REACTIVATE = static_cast<WPARAM>(-201);

// One row of the MessageSlotTable; a row with message 0 ends it.
struct MessageSlotRow {
  WORD message;
  SHORT notification;  // rows of WM_NOTIFY only
  WORD slot;
};
constexpr int UI_SLOT_ROWS = 25;
constexpr int UI_CALLBACK_SLOTS = 26;
extern const MessageSlotRow MessageSlotTable[UI_SLOT_ROWS + 1];

struct PageCallbackTable {
  PageCallback slots[UI_CALLBACK_SLOTS];
};
// The tables of page kinds 1, 3 and 4.
extern const PageCallbackTable PageCallbackTables[3];

// ui_LookupMessageSlot: the slot of a message for a page kind and its
// default callback (possibly none). Returns 1 when it has a slot (*slot -1
// until a row matched).
BOOL ui_LookupMessageSlot(UINT message, WPARAM wParam, LPARAM lParam, SHORT pageKind, PageCallback* callback,
                          LONG* slot);
// ui_SelectSlotCallback: *selected := callback when its slot is the one
// dispatched. 0 when either slot is above 24 or selected is null, else 1.
BOOL ui_SelectSlotCallback(PageCallback callback, LONG callbackSlot, PageCallback* selected, LONG slot);
// ui_DispatchPageMessage: runs callback with a ControlContext of the page.
// Returns its result; 0 without a callback or without memory.
INT_PTR ui_DispatchPageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               SHORT pageKind, PageCallback callback);
// ui_CallControlHandlers: each record's handler (own, else its type's) in
// order. WM_UI_VALIDATE: the first result other than defaultResult is
// returned; otherwise the last such result, or defaultResult.
LONG ui_CallControlHandlers(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* records, LONG count, LONG defaultResult);
LONG ui_InitPageDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SheetSession* session,
                       LONG pageIndex, ControlContext* context, const ControlRecord** records, LONG* count,
                       SHORT pageKind);

// Default callbacks (page-callback signature; 1 for a message they do not
// serve).
INT_PTR ui_RouteControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               PageMessageInfo* info);
INT_PTR ui_DefInitPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info);
INT_PTR ui_DefInitSubSheetPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                               PageMessageInfo* info);
INT_PTR ui_DefInitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                         PageMessageInfo* info);
INT_PTR ui_DefSetActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info);
INT_PTR ui_DefKillActive(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                         PageMessageInfo* info);
INT_PTR ui_DefReset(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info);
INT_PTR ui_DefApply(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info);
INT_PTR ui_DefHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex, PageMessageInfo* info);
INT_PTR ui_DefMeasureItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                          PageMessageInfo* info);
INT_PTR ui_DefEraseBackground(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                              PageMessageInfo* info);
INT_PTR ui_DefPaintMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                            PageMessageInfo* info);
INT_PTR ui_DefGetPageIndex(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info);
INT_PTR ui_DefShowMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info);

// The processing steps of the callbacks. lParam is the notification.
LONG ui_OnSetActive(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    const ControlRecord* records, LONG count);
LONG ui_OnKillActive(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* records, LONG count);
LONG ui_OnApply(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                const ControlRecord* records, LONG count, SHORT pageKind);
LONG ui_OnReset(ControlContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                const ControlRecord* records, LONG count, SHORT pageKind);
BOOL ui_MakePageReadOnly(HWND window, LONG pageIndex, PageMessageInfo* info);
// ui_ReportSheetResult: CPSUI_OK to the sheet's host for its first page.
BOOL ui_ReportSheetResult(UiState* state);

// A page procedure's parameters: its page index and kind and the slots it
// handles itself. ui_RunPageProcedure follows the page procedure contract
// with them; UI_PAGE_PROCEDURE makes a dialog procedure of one.
struct PageSlotCallback {
  LONG slot;
  PageCallback callback;
};
struct PageProcedureParams {
  LONG pageIndex;
  SHORT pageKind;
  const PageSlotCallback* own;
  LONG ownCount;
};
INT_PTR ui_RunPageProcedure(const PageProcedureParams* params, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

template <const PageProcedureParams* Params>
INT_PTR CALLBACK ui_PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(Params, window, message, wParam, lParam);
}

// ======================================================================
// Page lists of the document and device sheets.

// Sheet kinds of the page lists.
constexpr LONG UI_SHEET_KIND_DEVICE = 1;
constexpr LONG UI_SHEET_KIND_DOCUMENT = 2;

// The root pages of each sheet, in order; each brings its sub-entries.
constexpr int UI_DOCUMENT_ROOTS = 4;
constexpr int UI_DEVICE_ROOTS = 2;
extern const PageEntry* const DocumentRootPages[UI_DOCUMENT_ROOTS];
extern const PageEntry* const DeviceRootPages[UI_DEVICE_ROOTS];

// ui_SelectPageVariant: the entry that stands for a root in this sheet:
// page 3 of a colour class 2 printer the template-537 page, page 5 with
// feature 0x2000000 page 46; the root itself otherwise (null for null).
const PageEntry* ui_SelectPageVariant(const PageEntry* root, const UiState* state);
// ui_AllocPageList: a zero-filled list with room for the sheet kind's roots
// (their variants) and their sub-entries, that number in *count. Another
// kind gives an empty allocation and 0. Null without memory.
const PageEntry** ui_AllocPageList(LONG sheetKind, const UiState* state, LONG* count);
// ui_BuildPageList: fills a list of ui_AllocPageList: each root (variant)
// followed by its sub-entries. 1, 0 for a null list.
BOOL ui_BuildPageList(LONG sheetKind, const UiState* state, const PageEntry** pages);
// ui_FlattenPageEntries: a new list of each of the n entries followed by
// its sub-entries (one level), its length in *count. Null without memory.
const PageEntry** ui_FlattenPageEntries(const PageEntry* const* entries, LONG n, LONG* count);
// ui_CollectPageDescriptors: the descriptors of the entries that have one,
// in order, their number in *count. Null without memory.
const PageDescriptor** ui_CollectPageDescriptors(const PageEntry* const* pages, LONG length, LONG* count);
// ui_BuildPropSheetPages: one page record of UI_PROPSHEETPAGE_SIZE (96)
// bytes per entry with a descriptor, back to back (ui_PropSheetPageAt
// steps through them): PSP_HASHELP, the template as an integer resource,
// the descriptor's procedure and its title (a string id, or a driver-data
// item's text kept in the UiState's page titles). *count the number of
// records; null on failure (nothing held).
PROPSHEETPAGEW* ui_BuildPropSheetPages(const PageEntry* const* pages, UiState* state, LONG length, LONG* count);
// ui_PropSheetPageAt: record i of ui_BuildPropSheetPages' array.
PROPSHEETPAGEW* ui_PropSheetPageAt(PROPSHEETPAGEW* pages, LONG i);

// ======================================================================
// The check of a changed value against the constraints, and the conflict
// display.

// Flag bits of a change (ConflictFlagTable).
constexpr WORD UI_CHANGE_NEEDS_EDIT = 0x0008;     // the message takes the edit field's format
constexpr WORD UI_CHANGE_STRING_RESET = 0x0020;   // emptied strings are announced first
constexpr WORD UI_CHANGE_BINDING = 0x0080;        // the finishing positions follow
constexpr WORD UI_CHANGE_UNLISTED = 0x0004;

struct ConflictFlagRow {
  DDMID id;  // 0 ends the table
  WORD flags;
  WORD flagsWithValue;
};
constexpr int UI_CONFLICT_FLAG_ROWS = 54;
extern const ConflictFlagRow ConflictFlagTable[UI_CONFLICT_FLAG_ROWS + 1];

// ui_GetChangeFlags: the flags of a change of the DDMID (with or without a
// new value).
WORD ui_GetChangeFlags(DDMID id, BOOL withValue);

// Results of ui_ResolveValueChange.
constexpr int UI_CHANGE_APPLIED = 4;
constexpr int UI_CHANGE_NOTHING = 3;
constexpr int UI_CHANGE_MESSAGE_SHOWN = 10;
constexpr int UI_CHANGE_NO_NOTICE = 11;
constexpr int UI_CHANGE_FAILED = 1;

// ui_CheckValueChange: a control's new value (holder layout) of the setting
// in value. 1 accepted (*changed: the changed DDMIDs, zero-terminated and
// allocated, for ctx_SetOutcome), 2 not taken (locked, declined, a check
// already running), 3 equal to the current value, -1 failure. unused is
// not read.
LONG ui_CheckValueChange(ControlContext* context, const ControlRecord* record, const SettingValue* value,
                         const void* unused, const void* newValue, WORD** changed);
// ui_ResolveValueChange: the engine's proposal for the change carried out:
// 4 applied (*changed as above), 3 nothing to do, 10 a message was shown,
// 11 the notice could not be prepared, 1 failure; other answers of the
// dialogs pass (2 reported as 1). newValue null: the setting's current
// value.
int ui_ResolveValueChange(HWND window, HANDLE printer, LONG matchMode, DdmSession* session, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData, DDMID id, WORD type, const void* newValue, WORD** changed,
                          ConflictResult* result);
// ui_ShowConflict: the dialog of kind 1-4 for the change; the code it gives.
int ui_ShowConflict(HWND window, HANDLE printer, const ConstraintContext* settings, const ConstraintChange* item,
                    const ConflictResult* result, int dialogKind, const RangeMessage* message,
                    const CstNotice* notice);
// ui_FindEditControlFor: the format of the active page's first edit field
// that shows the DDMID (match mode 0: the one it shows now; else any of its
// DDMIDs): *decimals, and *flags 2 for a length in the sheet's unit plus 1
// for a scaled number; *flags 4 when there is none. Returns 1.
BOOL ui_FindEditControlFor(HWND window, LONG matchMode, DDMID id, LONG* decimals, WORD* flags);
// ui_ApplyConflictItems: the item's new value and the follow-up values of
// the result written, their DDMIDs added to the list (inline capacity 5).
// 4 applied, 3 nothing to write, 1 failure, or an error of the engine.
int ui_ApplyConflictItems(const ConstraintContext* settings, const ConstraintChange* item, LONG count,
                          const CstItemValue* items, WORD** changed, WORD* changedCount, const ConflictResult* result);
// ui_SyncBindingPositions: 267, 320 and 341 from the orientation (7) and
// feed class (295) with the item's new value. 0, 1 on failure (or for
// another DDMID).
int ui_SyncBindingPositions(const ConstraintContext* settings, const ConstraintChange* item);
// ui_ResetSettingToDefault: the setting's default through the conflict
// handling. 1 done or no default, 0 failure.
BOOL ui_ResetSettingToDefault(HWND window, DdmSession* session, DriverDevmode* devmode, DDMID id,
                              PrinterDataBuffer* printerData);

// ======================================================================
// Button actions of the engine and the helpers controls share.

// ui_ActionStoreAndClose: OK of a sub-dialog: its controls validate; then
// deactivation and apply, and the dialog ends with 1. A refusal (of a
// validation or of the deactivation) keeps it open. Returns 1, 0 without
// the page's records.
LONG ui_ActionStoreAndClose(HWND window, ControlContext* context, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* records, const ButtonParams* params);
// ui_ActionCancel: Cancel of a sub-dialog: its controls drop their edits,
// the settings are restored and the dialog ends with 2. Returns 1.
LONG ui_ActionCancel(HWND window, ControlContext* context, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* records, const ButtonParams* params);
// ui_ActionRestoreDefaults: the page's settings and the defaults the
// checks ask for, after the person confirmed the latter. 1 done, 0
// failure; the context's action result 1 restored, 2 declined, 0 failure.
LONG ui_ActionRestoreDefaults(ControlContext* context, const ControlRecord* record);
// ui_CollectPageDefaults: the DDMIDs of the page's records that take part
// in restore-defaults (a window, record flag bit 1 clear, some DDMID),
// into ids when given (room for all), reset when reset is set and listed
// then only when the reset answered non-zero. The number listed.
LONG ui_CollectPageDefaults(ControlContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                            BOOL reset, WORD* ids);
// ui_RestorePageDefaults: ui_CollectPageDefaults with the reset into a new
// zero-terminated list. 1 with *ids and *count; 0 (nothing held) on failure.
BOOL ui_RestorePageDefaults(ControlContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                            LONG* count, WORD** ids);
// ui_FilterChangedIds: keeps the ids not in watched and the watched ones
// whose values differ between the two sets. 1, 0 on a failed read.
BOOL ui_FilterChangedIds(WORD* ids, LONG* count, const WORD* watched, const SettingsSet* a, const SettingsSet* b);

// ui_ExpandPathVariables: %SYSTEM%, %ICM% and %DRIVER% expanded (the text
// ends with the variable); a text without '%' copied. 1 with an allocated
// *out, 0 for another variable name.
BOOL ui_ExpandPathVariables(const WCHAR* text, WCHAR** out);
// ui_FormatRange: "(minimum - maximum unit)" of string 730 into out
// (UI_RANGE_CHARS) with the decimals and the unit (0 mm, 1 inch). 1, 0
// when it cannot be made.
constexpr int UI_RANGE_CHARS = 128;
BOOL ui_FormatRange(HMODULE resources, LONG minimum, LONG maximum, WORD decimals, SHORT unit, WCHAR* out);
// ui_SetDpiFromMode: the resolution that follows the print mode after a
// change of the DDMID (feature 0x80000 only). 1, 0 on a failed read or
// write.
BOOL ui_SetDpiFromMode(ControlContext* context, DDMID id);
// ui_StripOptionText: the text without its last parenthesised part and
// the blank before it, into out (chars, cut there).
BOOL ui_StripOptionText(const WCHAR* text, WCHAR* out, LONG chars);

// --------------------------------------------------------------- fonts

constexpr int UI_DEVICE_FONT_CHARS = 32;

struct FontNode {
  FontNode* next;
  WCHAR* face;     // allocated
  LOGFONTW* font;  // allocated copy, width 0
};

// The screen's TrueType families and the driver data's device fonts.
struct FontList {
  LONG count;
  FontNode* head;
  WCHAR* deviceNames;  // deviceCount names, UI_DEVICE_FONT_CHARS apart
  LONG deviceCount;
};

// ui_GetFontList: the font list of the screen and the driver data; null
// when a device-font record cannot be read or without memory.
FontList* ui_GetFontList(DdmSession* session);
void ui_FreeFontList(FontList* list);
// ui_FindFontByFace: the LOGFONTW of the UiState's font table with the
// face (*status 0), else null with *status 2 (bad arguments), 10 (no
// table) or 11 (not found).
const LOGFONTW* ui_FindFontByFace(const UiState* state, const WCHAR* face, LONG* status);
// ui_MapDeviceFontName: the screen face that stands for a device font into
// out (LF_FACESIZE): the substitute when given, else strings 733/734/735.
BOOL ui_MapDeviceFontName(HMODULE resources, WCHAR* out, const WCHAR* deviceName, const WCHAR* substitute);
// ui_ResolveFontSetting: the face of the DDMID as the font table has it:
// kind 1 a face of the table, 3 a device font's substitute (with its
// character set and pitch), 2 an unknown face shown as string 735, 4 when
// only string 735's face is found; null and kind 0 otherwise.
const LOGFONTW* ui_ResolveFontSetting(HWND window, const UiState* state, DDMID id, LONG* kind, BYTE* charSet,
                                      BYTE* pitch);
