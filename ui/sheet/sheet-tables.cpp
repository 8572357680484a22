// The sheet's view of the static page tables: the PageTable built from the
// page list, the records of a page, the five common records, the page item
// lists and the accessors of records and values.
#include <cstring>

#include "common/opt.h"
#include "ctl-types.h"
#include "sheet.h"

namespace {

constexpr DWORD kKeepEnabled = UI_RECORD_KEEP_ENABLED;
constexpr ButtonParams kStoreClose{CTL_ACTION_STORE_CLOSE, nullptr};
constexpr ButtonParams kCancel{CTL_ACTION_CANCEL, nullptr};
constexpr ButtonParams kRestore{CTL_ACTION_RESTORE, nullptr};
constexpr ButtonParams kHelp{CTL_ACTION_HELP, nullptr};

bool local_SameIds(const ControlRecord* a, const ControlRecord* b) {
  LONG n = ctl_GetSettingCount(a);
  if (n != ctl_GetSettingCount(b)) return false;
  for (LONG i = 0; i < n; ++i) {
    if (ctl_GetSettingId(a, i) != ctl_GetSettingId(b, i)) return false;
  }
  return true;
}

}  // namespace

const ControlRecord CommonControlRecords[UI_COMMON_RECORDS] = {
    {1092, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kStoreClose, UI_NONE, UI_NONE, &kKeepEnabled},
    {1091, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kCancel, UI_NONE, UI_NONE, &kKeepEnabled},
    {IDCANCEL, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kCancel, UI_NONE, UI_NONE, &kKeepEnabled},
    {1090, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kRestore, UI_NONE, UI_NONE, nullptr},
    {1341, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kHelp, UI_NONE, UI_NONE, &kKeepEnabled},
};

// ------------------------------------------------------- static tables

// ui_GetPageControlList: the ControlList of a page index in the window's
// sheet; null above 48, below 0 or without a page table.
const ControlList* ui_GetPageControlList(HWND window, LONG pageIndex) {
  if (pageIndex < 0 || pageIndex >= UI_PAGE_SLOTS) return nullptr;
  PageTable* table = ui_GetPageControlLists(window);
  return table && table->lists ? table->lists[pageIndex] : nullptr;
}

// ui_GetPageControls: the page's records and their count (null and 0 when
// it has none). Returns 1 when the page has a ControlList.
BOOL ui_GetPageControls(HWND window, LONG pageIndex, const ControlRecord** records, LONG* count) {
  const ControlList* list = ui_GetPageControlList(window, pageIndex);
  if (records) *records = list ? list->records : nullptr;
  if (count) *count = list ? list->count : 0;
  return list != nullptr;
}

const ControlRecord* ui_GetPageControlArray(HWND window, LONG pageIndex) {
  const ControlList* list = ui_GetPageControlList(window, pageIndex);
  return list ? list->records : nullptr;
}

// ui_GetPageControlCount: -1 when the page has no ControlList.
LONG ui_GetPageControlCount(HWND window, LONG pageIndex) {
  const ControlList* list = ui_GetPageControlList(window, pageIndex);
  return list ? list->count : -1;
}

// ui_FindPageControl: the page's record of a control id, or null.
const ControlRecord* ui_FindPageControl(HWND window, LONG pageIndex, LONG controlId) {
  const ControlList* list = ui_GetPageControlList(window, pageIndex);
  if (!list || !list->records) return nullptr;
  for (LONG i = 0; i < list->count; ++i) {
    if (list->records[i].controlId == controlId) return &list->records[i];
  }
  return nullptr;
}

LONG ctl_GetControlId(const ControlRecord* record) { return record ? record->controlId : 0; }

// ctl_GetSettingCount: the number of DDMIDs; -1 for none (0 or -1 in the
// record) or a null record.
LONG ctl_GetSettingCount(const ControlRecord* record) {
  if (!record || record->idCount <= 0 || !record->ids) return -1;
  return record->idCount;
}

const void* ctl_GetExtraData(const ControlRecord* record) { return record ? record->extra : nullptr; }

// ctl_GetSettingEntry: DDMID entry i (DDMID and check flags); null outside.
const DWORD* ctl_GetSettingEntry(const ControlRecord* record, LONG i) {
  if (i < 0 || i >= ctl_GetSettingCount(record)) return nullptr;
  return &record->ids[i];
}

// ctl_GetSettingId: the DDMID of entry i; 0 outside.
DDMID ctl_GetSettingId(const ControlRecord* record, LONG i) {
  const DWORD* entry = ctl_GetSettingEntry(record, i);
  return entry ? static_cast<DDMID>(*entry & 0xFFFF) : 0;
}

// ctl_FindSettingIndex: 1 with the entry of the DDMID in *index; 0 with
// *index 0 when the record does not list it.
BOOL ctl_FindSettingIndex(const ControlRecord* record, DDMID id, LONG* index) {
  if (index) *index = 0;
  LONG n = ctl_GetSettingCount(record);
  for (LONG i = 0; i < n; ++i) {
    if (ctl_GetSettingId(record, i) == id) {
      if (index) *index = i;
      return TRUE;
    }
  }
  return FALSE;
}

const ControlRecord* ctl_GetRecordAt(const ControlRecord* records, LONG i) {
  return records && i >= 0 ? &records[i] : nullptr;
}

// ui_GetSubDescriptorAt: entry i of an array of 32-byte sub-dialog
// descriptors.
const void* ui_GetSubDescriptorAt(const void* descriptors, LONG i) {
  if (!descriptors || i < 0) return nullptr;
  return static_cast<const BYTE*>(descriptors) + static_cast<size_t>(i) * 32;
}

// ui_FindControlByType: the record of the context's page with the same
// DDMIDs as record and the given type; null when none.
const ControlRecord* ui_FindControlByType(const ControlContext* context, HWND window, const ControlRecord* record,
                                          DWORD64 type) {
  if (!context || !record) return nullptr;
  const ControlRecord* records = nullptr;
  LONG count = 0;
  if (!ui_GetPageControls(window, context->pageIndex, &records, &count) || !records) return nullptr;
  for (LONG i = 0; i < count; ++i) {
    const ControlRecord* r = &records[i];
    if ((r->type & 0xFFFF) == (type & 0xFFFF) && local_SameIds(r, record)) return r;
  }
  return nullptr;
}

// ------------------------------------------------------------ page table

// ui_CreatePageTable: for each page index the ControlList of the first
// entry of the page list with that index, and an empty option-list list.
// Null on failure.
PageTable* ui_CreatePageTable(const PageEntry* const* pages, LONG count) {
  auto* table = static_cast<PageTable*>(GlobalAlloc(GPTR, sizeof(PageTable)));
  if (!table) return nullptr;
  table->lists = static_cast<const ControlList**>(GlobalAlloc(GPTR, UI_PAGE_SLOTS * sizeof(ControlList*)));
  table->optionRefs = table->lists ? lst_Create() : nullptr;
  if (!table->lists || !table->optionRefs) {
    if (table->lists) GlobalFree(table->lists);
    GlobalFree(table);
    return nullptr;
  }
  for (LONG i = 0; pages && i < count; ++i) {
    const PageEntry* entry = pages[i];
    if (!entry || entry->pageIndex < 0 || entry->pageIndex >= UI_PAGE_SLOTS) continue;
    if (!table->lists[entry->pageIndex]) table->lists[entry->pageIndex] = entry->controls;
  }
  return table;
}

// ui_FreePageTable: frees the slots, every option list still referenced
// with its reference record, the list and the table. 1, 0 for null.
BOOL ui_FreePageTable(PageTable* table) {
  if (!table) return FALSE;
  if (table->lists) GlobalFree(table->lists);
  KeyedListNode* cursor = nullptr;
  for (void* data = lst_First(table->optionRefs, &cursor); cursor; data = lst_Next(cursor, &cursor)) {
    auto* ref = static_cast<OptionListRef*>(data);
    opt_FreeList(ref->list);
    GlobalFree(ref);
  }
  lst_Destroy(&table->optionRefs);
  GlobalFree(table);
  return TRUE;
}

PageTable* ui_GetPageControlLists(HWND window) {
  UiState* state = ui_GetUiState(window);
  return state ? state->pageTable : nullptr;
}

KeyedList* ui_GetOptionListRefs(HWND window) {
  PageTable* table = ui_GetPageControlLists(window);
  return table ? table->optionRefs : nullptr;
}

// ui_GetPendingReload: 1 when the page index's states are to be rebuilt at
// its next activation; 0 otherwise or without a table.
LONG ui_GetPendingReload(HWND window, LONG pageIndex) {
  PageTable* table = ui_GetPageControlLists(window);
  if (!table || pageIndex < 0 || pageIndex >= UI_PAGE_SLOTS) return 0;
  return table->pendingReload[pageIndex];
}

BOOL ui_SetPendingReload(HWND window, LONG pageIndex, LONG flag) {
  PageTable* table = ui_GetPageControlLists(window);
  if (!table || pageIndex < 0 || pageIndex >= UI_PAGE_SLOTS) return FALSE;
  table->pendingReload[pageIndex] = flag;
  return TRUE;
}

// --------------------------------------------------------- SettingValue

// ui_ReadValueFields: the fields of a value; each out may be null.
BOOL ui_ReadValueFields(const SettingValue* value, DDMID* id, WORD* type, DWORD* size, const void** data) {
  if (!value) return FALSE;
  if (id) *id = value->id;
  if (type) *type = value->type;
  if (size) *size = value->size;
  if (data) *data = &value->value;
  return TRUE;
}

DDMID ui_GetValueId(const SettingValue* value) { return value ? value->id : 0; }

WORD ui_GetValueType(const SettingValue* value) { return value ? value->type : 0; }

// ui_GetValueData: the address of the value's holder (the number, or the
// pointer of a text or font).
const void* ui_GetValueData(const SettingValue* value) { return value ? &value->value : nullptr; }

// ------------------------------------------------------------ page items

// ui_GetPageItemList: item list 0-2 of the window's SheetSession.
KeyedList* ui_GetPageItemList(LONG list, HWND window) {
  if (list < 0 || list > 2) return nullptr;
  SheetSession* session = ui_GetSheetSession(window);
  return session ? session->itemLists[list] : nullptr;
}

// ui_FindPageItemData: the data of the item (control id, key window).
void* ui_FindPageItemData(LONG list, HWND window, LONG controlId, HWND keyWindow) {
  auto* item = static_cast<PageItem*>(lst_FindData(ui_GetPageItemList(list, window), static_cast<DWORD64>(controlId),
                                                   reinterpret_cast<DWORD64>(keyWindow)));
  return item ? item->data : nullptr;
}

// ui_AddPageItemData: 0 added, 2 an item of these keys exists, -1 for null
// data or a failure.
LONG ui_AddPageItemData(LONG list, HWND window, LONG controlId, HWND keyWindow, void* data) {
  KeyedList* items = ui_GetPageItemList(list, window);
  if (!items || !data) return -1;
  auto key1 = static_cast<DWORD64>(controlId);
  auto key2 = reinterpret_cast<DWORD64>(keyWindow);
  if (lst_Find(items, key1, key2, nullptr)) return 2;
  auto* item = static_cast<PageItem*>(GlobalAlloc(GPTR, sizeof(PageItem)));
  if (!item) return -1;
  item->controlId = controlId;
  item->data = data;
  if (!lst_PushFront(items, key1, key2, item)) {
    GlobalFree(item);
    return -1;
  }
  return 0;
}

// ui_RemovePageItemData: frees the item and its node (not the data).
BOOL ui_RemovePageItemData(LONG list, HWND window, LONG controlId, HWND keyWindow) {
  KeyedList* items = ui_GetPageItemList(list, window);
  auto key1 = static_cast<DWORD64>(controlId);
  auto key2 = reinterpret_cast<DWORD64>(keyWindow);
  auto* item = static_cast<PageItem*>(lst_FindData(items, key1, key2));
  if (!item) return FALSE;
  lst_Remove(items, key1, key2);
  GlobalFree(item);
  return TRUE;
}
