// Building and releasing option lists: the shape from the item ops or the
// settings database, one choice after the other from the same source, the
// icons of the database's option pictures, and the size texts of the paper
// settings.
#include <cstring>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/opt.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/text.h"
#include "common/trace.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

constexpr DDMID kIdStamp = 298;
// Characters of the first buffer the stamp names are read into.
constexpr DWORD kFirstStampChars = 512;
constexpr WORD kPaperCustomSize = 275;
// Custom papers that get a new text in one list.
constexpr int kMaxCustomTexts = 20;
// The tray paper settings with a size pair of their own: (6190 + i, 6205 + i).
constexpr DDMID kTrayPaperFirst = 6145;
constexpr DDMID kTrayPaperLast = 6150;
constexpr DDMID kTrayWidthFirst = 6190;
constexpr DDMID kTrayLengthFirst = 6205;

bool local_IsPaperItem(DDMID id) {
  return id == 8 || id == 262 || id == 1824 || (id >= 6145 && id <= 6154);
}

WCHAR* local_CopyText(const WCHAR* text) {
  if (!text) return nullptr;
  size_t n = plat_wcslen(text);
  WCHAR* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, n * sizeof(WCHAR));
  return copy;
}

void local_Free(void* block) {
  if (block) GlobalFree(block);
}

// A number value of the database, copied through a holder-sized buffer so
// that a short stored value is never read past its end.
void local_StoreNumber(DdmValue* holder, WORD type, const DddOptionValueRecord* option) {
  BYTE bytes[8] = {};
  if (option && option->value.count && option->value.data) {
    size_t n = static_cast<size_t>(option->value.size) * option->value.count;
    memcpy(bytes, option->value.data, n < sizeof bytes ? n : sizeof bytes);
  }
  val_Copy(type, holder, bytes);
}

// Reads a text setting; the text stays inside the buffers.
bool local_ReadText(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR** out) {
  WORD type = 0;
  DWORD size = 0;
  const WCHAR* text = nullptr;
  static_assert(sizeof text <= 8);
  BYTE value[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, value) != 0 || type != CMN_TYPE_WSTR) return false;
  memcpy(&text, value, sizeof text);
  if (!text) return false;
  *out = text;
  return true;
}

void local_FreeItems(OptionList* list) {
  if (!list->items) return;
  if (list->count > 0) {
    for (LONG i = 0; i < list->count; ++i) {
      OptionItem& item = list->items[i];
      local_Free(item.text);
      if (item.icon) DestroyIcon(item.icon);
      if (item.data) DeleteObject(reinterpret_cast<HGDIOBJ>(item.data));
      if (list->valueType == CMN_TYPE_WSTR && list->kind != OPT_KIND_RANGE_NOVALUE)
        local_Free(const_cast<WCHAR*>(item.value.text));
    }
  }
  local_Free(list->items);
  list->items = nullptr;
}

// First post-pass: custom papers show their name and size.
bool local_CustomPaperTexts(OptionList* list, HMODULE resources, DriverDevmode* devmode,
                            PrinterDataBuffer* printerData, const DWORD* unitSettings) {
  int done = 0;
  for (LONG i = 0; i < list->count && done < kMaxCustomTexts; ++i) {
    OptionItem& item = list->items[i];
    if (list->valueType == CMN_TYPE_WSTR) break;
    WORD code = static_cast<WORD>(val_GetUInt(list->valueType, &item.value));
    if (!cmn_IsCustomPaperCode(code)) continue;
    WORD slot = cmn_CustomPaperToIndex(code);
    CustomPaperEntry entry{};
    DWORD width = 0, length = 0;
    const WCHAR* name = nullptr;
    if (!fmap_GetNumber(static_cast<DDMID>(CMN_ID_CUSTOM_WIDTH + slot), devmode, printerData, &width) ||
        !fmap_GetNumber(static_cast<DDMID>(CMN_ID_CUSTOM_LENGTH + slot), devmode, printerData, &length) ||
        !local_ReadText(static_cast<DDMID>(CMN_ID_CUSTOM_NAME + slot), devmode, printerData, &name))
      return false;
    entry.paperCode = code;
    entry.width = static_cast<WORD>(width);
    entry.length = static_cast<WORD>(length);
    entry.name = name;
    WCHAR* text = ddm_FormatPaperSizeText(resources, devmode, printerData, &entry, unitSettings);
    if (!text) return false;
    local_Free(item.text);
    item.text = text;
    ++done;
  }
  return true;
}

// Second post-pass: the custom-size choice of a tray paper shows its size.
bool local_CustomSizeText(OptionList* list, HMODULE resources, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData, const DWORD* unitSettings) {
  if (list->id < kTrayPaperFirst || list->id > kTrayPaperLast || list->valueType == CMN_TYPE_WSTR) return true;
  for (LONG i = 0; i < list->count; ++i) {
    OptionItem& item = list->items[i];
    if (val_GetUInt(list->valueType, &item.value) != kPaperCustomSize) continue;
    DDMID offset = static_cast<DDMID>(list->id - kTrayPaperFirst);
    DWORD width = 0, length = 0;
    if (!fmap_GetNumber(static_cast<DDMID>(kTrayWidthFirst + offset), devmode, printerData, &width) ||
        !fmap_GetNumber(static_cast<DDMID>(kTrayLengthFirst + offset), devmode, printerData, &length))
      return false;
    CustomPaperEntry entry{};
    entry.paperCode = kPaperCustomSize;
    entry.width = static_cast<WORD>(width);
    entry.length = static_cast<WORD>(length);
    entry.name = u"";
    WCHAR* text = ddm_FormatPaperSizeText(resources, devmode, printerData, &entry, unitSettings);
    if (!text) return false;
    local_Free(item.text);
    item.text = text;
    return true;
  }
  return true;
}

// The shape of a static list: its kind and count.
bool local_StaticShape(const StaticListInfo* info, OptionList* list) {
  switch (info->kind) {
    case OPT_KIND_BOOL: list->count = 2; break;
    case OPT_KIND_LIST: list->count = static_cast<LONG>(info->first); break;
    case OPT_KIND_SINGLE: list->count = 1; break;
    case OPT_KIND_RANGE:
    case OPT_KIND_RANGE_NOVALUE: list->count = 3; break;
    default: return false;
  }
  list->kind = info->kind;
  return true;
}

// Choice i of a static list into its item; texts load into a 256-character
// buffer.
bool local_StaticChoice(const StaticItemInfo* info, HMODULE resources, LONG i, OptionItem* item, WORD* type) {
  const StaticListInfo* l = info->list;
  *type = info->type;
  DWORD value = 0;
  bool hasValue = true;
  switch (l->kind) {
    case OPT_KIND_BOOL:
      value = i == 0 ? 1 : 0;
      break;
    case OPT_KIND_LIST: {
      if (!l->values || static_cast<DWORD>(i) >= l->first) return false;
      value = l->values[i];
      WCHAR text[256];
      if (resources && LoadStringW(resources, l->second + static_cast<UINT>(i), text, 256) > 0) {
        item->text = local_CopyText(text);
        if (!item->text) return false;
      }
      break;
    }
    case OPT_KIND_RANGE:
      value = i == 0 ? l->second : i == 1 ? l->first : info->value;
      break;
    case OPT_KIND_RANGE_NOVALUE:
      value = i == 0 ? l->second : l->first;
      hasValue = i < 2;
      break;
    default:
      return false;
  }
  if (hasValue && *type != CMN_TYPE_WSTR) val_Copy(*type, &item->value, &value);
  return true;
}

// Whether the item ops shape the list (else the settings database does).
bool local_OpsGiveShape(const ItemOps* ops) { return ops && (ops->flags & ITEM_FLAG_LIST_SHAPE); }

// The shape the item ops give: static, or from their callback.
bool local_OpsShape(DdmSession* session, const ItemDescriptor* d, HMODULE resources, WORD countHint, WCHAR* names,
                    OptionList* list) {
  const ItemOps* ops = d->ops;
  if (ops->info && (ops->info->flags & ITEM_FLAG_LIST_SHAPE) && ops->info->list)
    return local_StaticShape(ops->info->list, list);
  if (!ops->callback) return false;
  ItemListShapeParams params{resources, list, countHint, names};
  return ops->callback(session, ITEM_OP_LIST_SHAPE, d->id, &params) != 0;
}

// Fills every choice of a shaped list. Returns false on any failure.
bool local_FillChoices(OptionList* list, const ItemDescriptor* descriptor, DdmSession* session, HMODULE resources,
                       const WCHAR* const* callerTexts, const WCHAR* stampNames) {
  const ItemOps* ops = descriptor->ops;
  const bool fromOps = ops && (ops->flags & ITEM_FLAG_OPTIONS);
  for (LONG i = 0; i < list->count; ++i) {
    OptionItem& item = list->items[i];
    WORD type = 0;
    const WCHAR* text = nullptr;
    const WCHAR* stringValue = nullptr;
    DdmValue number{};
    bool hasNumber = false;
    DddOptionValueRecord* option = nullptr;
    const DddBlobRecord* picture = nullptr;

    if (fromOps && ops->info && (ops->info->flags & ITEM_FLAG_OPTIONS) && ops->info->list) {
      if (!local_StaticChoice(ops->info, resources, i, &item, &type)) return false;
    } else if (fromOps) {
      if (!ops->callback) return false;
      WCHAR* answerText = nullptr;
      DdmValue* answerValue = nullptr;
      ItemOptionParams params{resources, &answerText, &answerValue, 0, i, const_cast<WCHAR**>(callerTexts),
                              const_cast<WCHAR*>(stampNames)};
      if (!ops->callback(session, ITEM_OP_OPTION, list->id, &params)) return false;
      type = params.type;
      text = answerText;
      if (answerValue) {
        if (type == CMN_TYPE_WSTR) {
          stringValue = answerValue->text;
        } else {
          number = *answerValue;
          hasNumber = true;
        }
      }
    } else {
      SHORT status = 0;
      if (!ddm_GetOption(session, list->id, static_cast<DWORD>(i + 1), &option, &status)) return false;
      const void* value = nullptr;
      const DddBlobRecord* icon = nullptr;
      ddm_GetOptionParts(option, &value, &text, &type, &icon);
      picture = icon;
      if (type == CMN_TYPE_WSTR) {
        stringValue = static_cast<const WCHAR*>(value);
      } else if (value) {
        local_StoreNumber(&number, type, option);
        hasNumber = true;
      }
    }

    // Every choice of a list holds the same type, so that the type decides
    // what is freed; a database that mixes them gives no list. The third
    // entry of a range carries no value (a text's default text).
    const bool valueless = list->kind == OPT_KIND_RANGE_NOVALUE && i == 2;
    if (i > 0 && type != list->valueType && !valueless) {
      ddm_FreeRecord(&option);
      return false;
    }
    bool ok = true;
    if (valueless) {
      stringValue = nullptr;
      hasNumber = false;
      type = list->valueType;
    }
    if (text && !item.text) {
      item.text = local_CopyText(text);
      ok = item.text != nullptr;
    }
    list->valueType = type;
    if (ok && type == CMN_TYPE_WSTR && list->kind != OPT_KIND_RANGE_NOVALUE) {
      item.value.text = local_CopyText(stringValue ? stringValue : u"");
      ok = item.value.text != nullptr;
    } else if (ok && hasNumber) {
      if (option) item.value = number;
      else val_Copy(type, &item.value, &number);
    }
    if (ok && picture) {
      HICON icon = nullptr;
      HPALETTE palette = nullptr;
      ok = opt_IconFromDib(resources, picture, &icon, &palette) != 0;
      item.icon = icon;
      item.data = reinterpret_cast<ULONG_PTR>(palette);
    }
    ddm_FreeRecord(&option);
    if (!ok) return false;
  }
  return true;
}

// The first choice of a database item holds a number.
bool local_FirstChoiceIsNumber(DdmSession* session, DDMID id) {
  DddOptionValueRecord* option = nullptr;
  SHORT status = 0;
  if (!ddm_GetOption(session, id, 1, &option, &status)) return false;
  const void* value = nullptr;
  const WCHAR* text = nullptr;
  WORD type = 0;
  const DddBlobRecord* icon = nullptr;
  ddm_GetOptionParts(option, &value, &text, &type, &icon);
  ddm_FreeRecord(&option);
  return type != CMN_TYPE_WSTR && type != 0;
}

// A number setting of the database whose three choices are its lowest
// value, its highest value and, as its default, a value between them holds
// a range, as the database's range check reads such an item; any other
// number setting is a list of choices.
bool local_ChoicesFormRange(DdmSession* session, const OptionList* list) {
  if (list->kind != OPT_KIND_LIST || list->count != 3 || !list->items || local_IsPaperItem(list->id)) return false;
  const WORD type = list->valueType;
  if (type != CMN_TYPE_SHORT && type != CMN_TYPE_WORD && type != CMN_TYPE_INT && type != CMN_TYPE_DWORD &&
      type != CMN_TYPE_BYTE && type != CMN_TYPE_LONG)
    return false;
  WORD itemType = 0, count = 0;
  const WCHAR* name = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(session, list->id, &itemType, &count, &name, &item, &status)) return false;
  const WORD defaultOption = item ? static_cast<const DddItemRecord*>(item)->defaultOption : 0;
  ddm_FreeItem(&item);
  if (defaultOption != 3) return false;
  const LONG lowest = val_GetInt(type, &list->items[0].value);
  const LONG highest = val_GetInt(type, &list->items[1].value);
  const LONG fallback = val_GetInt(type, &list->items[2].value);
  return lowest < highest && lowest <= fallback && fallback <= highest;
}

}  // namespace

// opt_AllocList: a shaped list without choices; descriptor and stampNames
// outs may be null. Returns the list, or null (outs null) on any failure.
OptionList* opt_AllocList(HANDLE printer, DdmSession* session, DDMID id, HMODULE resources, WORD countHint,
                          DriverDevmode* devmode, PrinterDataBuffer* printerData,
                          const ItemDescriptor** descriptor, WCHAR** stampNames) {
  (void)devmode;
  (void)printerData;
  if (descriptor) *descriptor = nullptr;
  if (stampNames) *stampNames = nullptr;
  OptionList* list = static_cast<OptionList*>(GlobalAlloc(GPTR, sizeof(OptionList)));
  if (!list) return nullptr;
  list->id = id;
  list->count = -1;
  const ItemDescriptor* found = ddm_FindItemDescriptor(id);
  WCHAR* names = nullptr;
  bool ok = found != nullptr;

  if (ok && id == kIdStamp) {
    // One walk of the stamps in the usual case: a first buffer that holds
    // a few names; a longer list is asked for again at its size.
    WCHAR first[kFirstStampChars];
    DWORD count = 0, bytes = sizeof first;
    int rc = stp_ListStampNames(printer, first, &count, &bytes, session);
    if (rc == STP_OK && bytes > 0 && bytes <= sizeof first) {
      names = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes + sizeof(WCHAR)));
      ok = names != nullptr;
      if (ok) memcpy(names, first, bytes);
    } else {
      count = 0;
      bytes = 0;
      rc = stp_ListStampNames(printer, nullptr, &count, &bytes, session);
      ok = (rc == STP_OK || rc == STP_BUFFER_SMALL) && bytes > 0;
      if (ok) {
        names = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes + sizeof(WCHAR)));
        ok = names && stp_ListStampNames(printer, names, &count, &bytes, session) == STP_OK;
      }
    }
  }

  if (ok) {
    const ItemOps* ops = found->ops;
    if (local_OpsGiveShape(ops)) {
      ok = local_OpsShape(session, found, resources, countHint, names, list);
    } else {
      WORD type = 0, count = 0;
      const WCHAR* name = nullptr;
      DddRecord* item = nullptr;
      SHORT status = 0;
      ok = ddm_GetItemInfo(session, id, &type, &count, &name, &item, &status) != 0;
      if (ok) {
        list->kind = OPT_KIND_LIST;
        list->valueType = type;
        list->count = count;
        if (name) {
          list->name = local_CopyText(name);
          ok = list->name != nullptr;
        }
      }
      ddm_FreeItem(&item);
    }
  }

  if (!ok) {
    local_Free(names);
    opt_FreeList(list);
    return nullptr;
  }
  if (descriptor) *descriptor = found;
  if (stampNames) *stampNames = names;
  else local_Free(names);
  return list;
}

// opt_GetShape: whether opt_AllocList makes a list for id and of which
// kind, found without making it. The stamp choice (298) follows the stamps
// stored for the printer and is not answered here.
// Returns 1 with *kind, 0 when no list would be made, -1 for 298.
int opt_GetShape(DdmSession* session, DDMID id, HMODULE resources, WORD countHint, WORD* kind) {
  if (kind) *kind = OPT_KIND_NONE;
  if (id == kIdStamp) return -1;
  const ItemDescriptor* found = ddm_FindItemDescriptor(id);
  if (!found || !kind) return 0;
  if (local_OpsGiveShape(found->ops)) {
    OptionList list{};
    list.id = id;
    list.count = -1;
    if (!local_OpsShape(session, found, resources, countHint, nullptr, &list)) return 0;
    *kind = list.kind;
    return 1;
  }
  if (!ddm_HasItemRecord(session, id)) return 0;
  *kind = OPT_KIND_LIST;
  return 1;
}

// opt_GetStampShape: see the header. The names are listed into a buffer of
// the stack as opt_AllocList's first buffer; a longer list takes
// opt_AllocList's own way.
int opt_GetStampShape(HANDLE printer, DdmSession* session, HMODULE resources, WORD countHint, WORD* kind) {
  if (kind) *kind = OPT_KIND_NONE;
  const ItemDescriptor* found = ddm_FindItemDescriptor(kIdStamp);
  if (!found || !kind) return 0;
  WCHAR first[kFirstStampChars + 1];
  DWORD count = 0, bytes = kFirstStampChars * sizeof(WCHAR);
  const int rc = stp_ListStampNames(printer, first, &count, &bytes, session);
  if (rc != STP_OK || bytes == 0 || bytes > kFirstStampChars * sizeof(WCHAR) || !local_OpsGiveShape(found->ops)) {
    OptionList* list = opt_AllocList(printer, session, kIdStamp, resources, countHint, nullptr, nullptr, nullptr,
                                     nullptr);
    if (!list) return 0;
    *kind = opt_GetKind(list);
    opt_FreeList(list);
    return 1;
  }
  first[bytes / sizeof(WCHAR)] = 0;
  OptionList list{};
  list.id = kIdStamp;
  list.count = -1;
  if (!local_OpsShape(session, found, resources, countHint, first, &list)) return 0;
  *kind = list.kind;
  return 1;
}

// opt_CreateList: the complete option list of a setting (unitSettings may
// be null). Returns the list, or null with nothing left allocated.
OptionList* opt_CreateList(HANDLE printer, DdmSession* session, DDMID id, HMODULE resources, WORD countHint,
                           const WCHAR* const* callerTexts, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                           const DWORD* unitSettings) {
  const ItemDescriptor* descriptor = nullptr;
  WCHAR* names = nullptr;
  OptionList* list =
      opt_AllocList(printer, session, id, resources, countHint, devmode, printerData, &descriptor, &names);
  if (!list) return nullptr;
  bool ok = list->count > 0;
  if (ok) {
    list->items = static_cast<OptionItem*>(GlobalAlloc(GPTR, sizeof(OptionItem) * static_cast<size_t>(list->count)));
    ok = list->items != nullptr;
  }
  // A text setting whose first choice is a number holds its shortest and
  // longest length, then its default text: a range, not a list of texts.
  if (ok && list->valueType == CMN_TYPE_WSTR && list->kind == OPT_KIND_LIST && list->count == 3 &&
      local_FirstChoiceIsNumber(session, id))
    list->kind = OPT_KIND_RANGE_NOVALUE;
  ok = ok && local_FillChoices(list, descriptor, session, resources, callerTexts, names);
  if (ok && local_ChoicesFormRange(session, list)) list->kind = OPT_KIND_RANGE;
  if (ok && local_IsPaperItem(id)) {
    ok = local_CustomPaperTexts(list, resources, devmode, printerData, unitSettings) &&
         local_CustomSizeText(list, resources, devmode, printerData, unitSettings);
  }
  local_Free(names);
  if (!ok) {
    trc_Print(u"opt_CreateList: no list for DDMID %u", static_cast<unsigned>(id));
    opt_FreeList(list);
    return nullptr;
  }
  return list;
}

// opt_FreeList: releases a list with its name, texts, icons, palettes and
// string values. Returns 1, 0 for a null list.
BOOL opt_FreeList(OptionList* list) {
  if (!list) return FALSE;
  local_Free(list->name);
  local_FreeItems(list);
  GlobalFree(list);
  return TRUE;
}

// opt_GetName: the list's name.
// Returns null for a null list or a list the database did not name.
const WCHAR* opt_GetName(const OptionList* list) { return list ? list->name : nullptr; }

// opt_GetKind: the list kind.
// Returns 0 for a null list.
WORD opt_GetKind(const OptionList* list) { return list ? list->kind : 0; }

// opt_SetKind: replaces the list kind.
// Returns 1, 0 for a null list.
BOOL opt_SetKind(OptionList* list, WORD kind) {
  if (!list) return FALSE;
  list->kind = kind;
  return TRUE;
}

// opt_GetCount: the number of choices.
// Returns -1 for a null or unfilled list.
LONG opt_GetCount(const OptionList* list) { return list ? list->count : -1; }

// opt_GetItem: choice i of the list.
// Returns null for a missing list or items, an unfilled list or i out of range.
OptionItem* opt_GetItem(const OptionList* list, LONG i) {
  if (!list || !list->items || list->count == -1 || i < 0 || i >= list->count) return nullptr;
  return &list->items[i];
}

// opt_GetItemPtr: the same as opt_GetItem.
// Returns null under the same conditions.
OptionItem* opt_GetItemPtr(const OptionList* list, LONG i) { return opt_GetItem(list, i); }

// opt_GetItemText: the text of choice i.
// Returns null as opt_GetItem does, or for a choice without text.
const WCHAR* opt_GetItemText(const OptionList* list, LONG i) {
  const OptionItem* item = opt_GetItem(list, i);
  return item ? item->text : nullptr;
}

// opt_GetItemIcon: the icon of choice i.
// Returns null as opt_GetItem does, or for a choice without picture.
HICON opt_GetItemIcon(const OptionList* list, LONG i) {
  const OptionItem* item = opt_GetItem(list, i);
  return item ? item->icon : nullptr;
}

// opt_GetItemData: the data word of choice i (its palette or 0).
// Returns 0 as opt_GetItem gives null.
ULONG_PTR opt_GetItemData(const OptionList* list, LONG i) {
  const OptionItem* item = opt_GetItem(list, i);
  return item ? item->data : 0;
}

// opt_FindByName: the first choice whose text begins with name.
// Returns null when none does or for a null list or name.
OptionItem* opt_FindByName(const OptionList* list, const WCHAR* name) {
  if (!name || !list || !list->items || list->count <= 0) return nullptr;
  size_t n = plat_wcslen(name);
  for (LONG i = 0; i < list->count; ++i) {
    const WCHAR* text = list->items[i].text;
    if (text && plat_wcsncmp(text, name, n) == 0) return &list->items[i];
  }
  return nullptr;
}
