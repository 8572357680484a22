// The settings engine's item table: every setting the engine knows, grouped
// by the storage area it lives in, and the item operations that give a
// setting's default, check its value and shape its option list when the
// settings database cannot.
//
// A descriptor without ops leaves everything to the settings database.
#pragma once

#include "common/ddm-types.h"
#include "common/values.h"

struct DdmSession;
struct OptionList;

// Storage kinds of an item group.
constexpr WORD ITEM_KIND_DEVMODE = 0;      // public and private devmode
constexpr WORD ITEM_KIND_NONDEV = 1;       // NonDevBlock
constexpr WORD ITEM_KIND_PRINTERDATA = 2;  // PrinterDataBuffer

// Number of item groups, and the group id of the terminating rows.
constexpr int ITEM_GROUP_COUNT = 12;
constexpr DWORD ITEM_GROUP_END = 12;

// Flags of ItemOps and StaticItemInfo.
constexpr BYTE ITEM_FLAG_DEFAULT = 1;     // the default comes from the ops
constexpr BYTE ITEM_FLAG_VALIDATE = 2;    // operation 2 goes to the callback
constexpr BYTE ITEM_FLAG_LIST_SHAPE = 4;  // option-list shape from the ops
constexpr BYTE ITEM_FLAG_OPTIONS = 8;     // option texts and values from the ops
constexpr BYTE ITEM_FLAG_PLAUSIBLE = 16;  // the callback answers operation 16

// Operations of an item callback.
constexpr WORD ITEM_OP_DEFAULT = 1;
constexpr WORD ITEM_OP_VALIDATE = 2;  // valid for this model
constexpr WORD ITEM_OP_LIST_SHAPE = 4;
constexpr WORD ITEM_OP_OPTION = 8;
constexpr WORD ITEM_OP_PLAUSIBLE = 16;  // plausible public devmode value

// Operation 1: the default. An allocated text (type 6) or LOGFONTW (type 9)
// goes to the caller, who frees it with ddm_FreeItemDefault.
struct ItemDefaultParams {
  PrinterDataBuffer* printerData;  // may be null
  const WCHAR* printerName;        // may be null
  WORD* type;
  DdmValue* value;
  DWORD* size;
};

// Operations 2 and 16: is the value valid / plausible.
struct ItemCheckParams {
  const DdmValue* value;
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
};

// Operation 4: the callback sets the list's kind and count.
struct ItemListShapeParams {
  HMODULE resources;
  OptionList* list;
  WORD countHint;  // supplied by the caller
  void* record;    // supplied by the caller
};

// Operation 8: option index's text and value.
struct ItemOptionParams {
  HMODULE resources;
  WCHAR** text;
  DdmValue** value;
  WORD type;
  LONG index;
  void* texts;   // the caller's text table
  void* record;  // the caller's record
};

// An item callback: 1 success or valid, 0 failure or invalid.
using ItemCallback = BOOL (*)(DdmSession* session, WORD operation, DDMID id, void* params);

// List data of a static list; list kind 2: first = option count, second =
// first resource string of the option texts, values = the option values.
struct StaticListInfo {
  WORD kind;
  DWORD first;
  DWORD second;
  const DWORD* values;
};

struct StaticItemInfo {
  BYTE flags;   // ITEM_FLAG_DEFAULT, _LIST_SHAPE, _OPTIONS
  WORD type;    // value type code
  LONG length;  // -1: size by type; characters for a text
  DWORD value;         // the number
  const WCHAR* text;   // the text of a type-6 value
  const StaticListInfo* list;
};

struct ItemOps {
  const StaticItemInfo* info;  // or null
  ItemCallback callback;       // or null
  BYTE flags;
};

struct ItemDescriptor {
  DDMID id;
  const ItemOps* ops;  // null: the settings database answers
};

struct ItemGroupRow {
  DWORD groupId;
  const ItemDescriptor* items;
  WORD count;
  WORD kind;
};

struct ItemRangeRow {
  DWORD groupId;
  WORD first;
  WORD last;
};

// The 12 groups in their fixed order, then the terminating row (id 12).
extern const ItemGroupRow ItemGroupTable[ITEM_GROUP_COUNT + 1];
extern const ItemRangeRow ItemRangeTable[ITEM_GROUP_COUNT + 1];

// ddm_GetItemGroup: the descriptors, count and storage kind of a group id.
// Any out may be null. Returns 1, or 0 with the terminating row's outputs
// (no array, count 0, kind 0) for an unknown group.
BOOL ddm_GetItemGroup(DWORD groupId, const ItemDescriptor** items, WORD* count, WORD* kind);

// ddm_FindItemDescriptor: the descriptor of a DDMID, searched in the group
// whose range holds it. Returns null for an id in no range or not in its group.
const ItemDescriptor* ddm_FindItemDescriptor(DDMID id);

// ddm_GetItemDefault: a setting's default (ops, else the settings database),
// replaced by the configuration file's default rule when there is one.
// status: 0 success, 1 error, 2 no default in the database. Returns 1 or 0.
BOOL ddm_GetItemDefault(DdmSession* session, PrinterDataBuffer* printerData, const WCHAR* printerName,
                        const ItemDescriptor* descriptor, DdmValue* value, WORD* type, DWORD* size, SHORT* status);

// ddm_GetDefaultById: the default of a DDMID, without printer data or name.
// Returns 1 with a default, 2 when the database has none, -1 for a DDMID
// without descriptor or a failed query.
int ddm_GetDefaultById(DdmSession* session, DDMID id, WORD* type, DWORD* size, DdmValue* value);

// ddm_FreeItemDefault / ddm_FreeDefault: release a default's text or font.
// Return 1; ddm_FreeDefault 0 for a DDMID without descriptor.
BOOL ddm_FreeItemDefault(const ItemDescriptor* descriptor, DdmValue* value, WORD type);
BOOL ddm_FreeDefault(DDMID id, DdmValue* value, WORD type);

// ddm_ValidateItem: checks a setting's current value by operation 2 (model)
// or 16 (plausible). Returns 1 valid, 0 invalid, unreadable or no descriptor.
BOOL ddm_ValidateItem(DdmSession* session, DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                      WORD operation);

// ddm_GetGroupKind: the storage kind of the group at table position i (0-11).
// Returns 1, or 0 (kind 0) for i above 11 or a null out.
BOOL ddm_GetGroupKind(int i, WORD* kind);

// ddm_GetGroupItemId: DDMID j of the group at table position i; 0 past the
// group's end and for i above 11.
DDMID ddm_GetGroupItemId(int i, int j);

// fmap_CompareSettings: whether two devmodes hold the same settings (kind-2
// groups, the skip list and type-9 items aside). reserved is unused.
// Returns 1 equal, 0 different or a failed read.
BOOL fmap_CompareSettings(void* reserved, DriverDevmode* a, DriverDevmode* b, PrinterDataBuffer* printerData);

// itm_ItemCallback: the callback of every ops row that has one; dispatches
// by operation and DDMID. Returns 1 success or valid, 0 otherwise.
BOOL itm_ItemCallback(DdmSession* session, WORD operation, DDMID id, void* params);

// opt_ItemListCallback: operations 4 and 8 of the items whose option lists
// the ops give (12, 298, 305, 358); the option lists define it.
// Returns 1 or 0.
BOOL opt_ItemListCallback(DdmSession* session, WORD operation, DDMID id, void* params);
