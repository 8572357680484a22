// Settings database lookups: the record directory, records by index and key,
// the item and options of a setting identifier, option matching, default
// values, option value records and pictures.
#include <cmath>
#include <cstring>

#include "common/units.h"
#include "ddd-internal.h"
#include "platform/platform.h"

namespace {

// Which record a setting identifier names.
struct ItemClass {
  int type;  // 0: the model name
  WORD key;
  bool keyFromValue;
};

ItemClass local_Classify(DDMID id) {
  if (id == 1 || id == 259) return {0, 0, false};
  if (id >= 274 && id <= 277) return {4, 274, false};
  if (id >= 278 && id <= 281) return {4, 278, false};
  if (id >= 282 && id <= 285) return {4, 282, false};
  if (id >= 0x1001 && id <= 0x110A) return {3, id, false};
  if (id == 0x8001) return {10, 0, true};
  if (id == 0x8002) return {5, 0, true};
  if (id == 0x8003) return {6, 0, true};
  if (id == 0x800B) return {19, 0, true};
  return {4, id, false};
}

WORD local_ValueKey(const void* value) {
  WORD key = 0;
  memcpy(&key, value, sizeof key);
  return key;
}

// The file that a directory entry's file byte names, seen from dirFile.
DddFile* local_Holder(DddFile* main, DddFile* linked, BYTE fileByte) {
  if (fileByte == DDD_FILE_MAIN) return main;
  if (fileByte == DDD_FILE_LINKED) return linked;
  return nullptr;
}

// The type-13/14 option of an item: looked up in the directory of the file
// that holds the item's body.
int local_OptionOfItem(int mode, DddFile* main, DddFile* linked, const DddItemRecord* item, DWORD n,
                       DddRecord** out) {
  if (n == 0) return DDD_ERR_BAD;
  if (n > item->options.size()) return DDD_ERR_NOT_FOUND;
  int optionType = item->type == 3 ? 13 : 14;
  DddFile* dir = item->file == DDD_FILE_LINKED && linked && linked->open ? linked : main;
  BYTE fileByte = 0;
  WORD key = 0;
  DWORD offset = 0;
  int s = ddd_FindEntry(dir, optionType, true, 0, item->options[n - 1], &fileByte, &key, &offset);
  if (s != DDD_OK) return s;
  return ddd_ParseEntry(mode, main, linked, fileByte, offset, optionType, out);
}

bool local_IsItem(const DddRecord* r) { return r && (r->type == 3 || r->type == 4); }

// Compares an option's value with a holder-like value by the option's type.
bool local_ValueEquals(const DddValue& v, const void* given) {
  if (v.count == 0 || !v.data || !given) return false;
  const BYTE* a = static_cast<const BYTE*>(v.data);
  switch (v.type) {
    case 1:
    case 4:
    case 5:
    case 10:
      return v.size >= 4 && memcmp(a, given, 4) == 0;
    case 2:
    case 3:
      return v.size >= 2 && memcmp(a, given, 2) == 0;
    case 8:
      return v.size >= 1 && a[0] == *static_cast<const BYTE*>(given);
    case 6: {
      const WCHAR* other = nullptr;
      memcpy(&other, given, sizeof other);
      if (!other) return false;
      // A text inside the settings buffers may sit at an odd offset: both
      // are read a character at a time.
      const BYTE* mine = v.owned.data();
      const BYTE* theirs = reinterpret_cast<const BYTE*>(other);
      for (size_t i = 0;; i += sizeof(WCHAR)) {
        WCHAR m = 0;
        WCHAR t = 0;
        if (i + sizeof m <= v.owned.size()) memcpy(&m, mine + i, sizeof m);
        memcpy(&t, theirs + i, sizeof t);
        if (m != t) return false;
        if (m == 0) return true;
      }
    }
    case 7: {
      if (v.size < 4) return false;
      float x, y;
      memcpy(&x, a, 4);
      memcpy(&y, given, 4);
      return !std::isunordered(x, y) && x == y;
    }
    default:
      return false;
  }
}

// An allocated copy of a value (a text for type 6): at least 8 bytes so that
// callers may read it as a holder.
void* local_CopyValue(const DddValue& v) {
  if (v.type == DDD_VT_WSTRING) {
    return ddd_CopyText(v.owned.empty() ? u"" : reinterpret_cast<const WCHAR*>(v.owned.data()));
  }
  size_t n = v.count ? static_cast<size_t>(v.size) * v.count : 0;
  BYTE* block = static_cast<BYTE*>(ddd_Alloc(n < 8 ? 8 : n));
  if (block && n && v.data) memcpy(block, v.data, n);
  return block;
}

}  // namespace

// ------------------------------------------------------------- directory

int ddd_FindEntry(DddFile* dirFile, int type, bool byKey, DWORD index, WORD key, BYTE* fileByte, WORD* foundKey,
                  DWORD* offset) {
  *fileByte = 0;
  *foundKey = 0;
  *offset = 0;
  if (!dirFile || !dirFile->open) return DDD_ERR_BAD;
  int slot = ddd_DirectorySlot(static_cast<uint16_t>(type));
  if (slot < 0) return DDD_ERR_NOT_FOUND;
  DWORD length = 0;
  dirFile->pos = DDD_TABLES_OFFSET;
  if (!ddd_ReadU32(dirFile, &length)) return DDD_ERR_BAD;
  uint64_t at = static_cast<uint64_t>(DDD_DIRECTORY_BASE) + length + DDD_DIRECTORY_HEAD_SIZE +
                static_cast<uint64_t>(slot) * DDD_DIRECTORY_ENTRY_SIZE + 3;
  if (at > dirFile->size) return DDD_ERR_BAD;
  dirFile->pos = static_cast<DWORD>(at);
  DWORD section = 0;
  if (!ddd_ReadU32(dirFile, &section)) return DDD_ERR_BAD;
  // A section outside the image is damage, not absence.
  if (static_cast<uint64_t>(section) + 6 > dirFile->size) return DDD_ERR_BAD;
  dirFile->pos = section + 4;
  WORD count = 0;
  if (!ddd_ReadU16(dirFile, &count)) return DDD_ERR_BAD;
  if (!byKey && (index == 0 || index > count)) return index == 0 ? DDD_ERR_BAD : DDD_ERR_NOT_FOUND;
  if (static_cast<uint64_t>(count) * DDD_RECORD_ENTRY_SIZE > ddd_Left(dirFile)) return DDD_ERR_BAD;
  for (DWORD i = 1; i <= count; ++i) {
    BYTE f = 0;
    WORD k = 0;
    DWORD o = 0;
    ddd_ReadU8(dirFile, &f);
    ddd_ReadU16(dirFile, &k);
    ddd_ReadU32(dirFile, &o);
    if ((byKey && k == key) || (!byKey && i == index)) {
      *fileByte = f;
      *foundKey = k;
      *offset = o;
      return DDD_OK;
    }
  }
  return DDD_ERR_NOT_FOUND;
}

int ddd_ParseEntry(int mode, DddFile* main, DddFile* linked, BYTE fileByte, DWORD offset, int type,
                   DddRecord** out) {
  *out = nullptr;
  DddFile* holder = local_Holder(main, linked, fileByte);
  if (!holder || !holder->open || offset >= holder->size) return DDD_ERR_BAD;
  holder->pos = offset;
  return ddd_ParseRecord(mode, holder, main, linked, type, out);
}

// ddd_GetTypeCount: directory entries of a type in file; 0 on failure.
DWORD ddd_GetTypeCount(DddFile* file, int type) {
  BYTE f = 0;
  WORD k = 0;
  DWORD o = 0;
  // Index 0xFFFFFFFF is never found but walks to the count.
  if (!file || !file->open || ddd_DirectorySlot(static_cast<uint16_t>(type)) < 0) return 0;
  if (ddd_FindEntry(file, type, false, 0xFFFFFFFFu, 0, &f, &k, &o) == DDD_ERR_BAD) return 0;
  WORD count = 0;
  file->pos -= 2;
  return ddd_ReadU16(file, &count) ? count : 0;
}

// ddd_GetNthRecord: the record of 1-based index in the main directory.
// Status 2 past the end, 1 for index 0.
int ddd_GetNthRecord(int mode, DddFile* main, DddFile* linked, int type, DWORD index, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  BYTE f = 0;
  WORD k = 0;
  DWORD o = 0;
  int s = ddd_FindEntry(main, type, false, index, 0, &f, &k, &o);
  if (s != DDD_OK) return s;
  return ddd_ParseEntry(mode, main, linked, f, o, type, out);
}

// ddd_GetRecordByKey: n 0: the record with the key; n >= 1 (items of type 3
// and 4): the item's n-th option. Status 2 not found or past the count.
int ddd_GetRecordByKey(int mode, DddFile* main, DddFile* linked, int type, WORD key, DWORD n, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (n != 0 && type != 3 && type != 4) return DDD_ERR_BAD;
  BYTE f = 0;
  WORD k = 0;
  DWORD o = 0;
  int s = ddd_FindEntry(main, type, true, 0, key, &f, &k, &o);
  if (s != DDD_OK) return s;
  DddRecord* rec = nullptr;
  s = ddd_ParseEntry(n == 0 ? mode : DDD_PARSE_SHORT, main, linked, f, o, type, &rec);
  if (s != DDD_OK || n == 0) {
    *out = rec;
    return s;
  }
  s = local_OptionOfItem(mode, main, linked, static_cast<DddItemRecord*>(rec), n, out);
  ddd_FreeRecord(&rec, type);
  return s;
}

// ddd_GetOptionText: the text of option n of an item (n 0: the item's).
// Status 2 when the text is empty.
int ddd_GetOptionText(DddFile* main, DddFile* linked, int itemType, WORD key, DWORD n, WCHAR** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (itemType != 3 && itemType != 4) return DDD_ERR_BAD;
  DddRecord* rec = nullptr;
  int s = ddd_GetRecordByKey(DDD_PARSE_SHORT, main, linked, itemType, key, n, &rec);
  if (s != DDD_OK) return s;
  const WCHAR* text = nullptr;
  ddd_GetRecordText(rec, &text);
  if (!text || !text[0]) {
    s = DDD_ERR_NOT_FOUND;
  } else {
    *out = ddd_CopyText(text);
    if (!*out) s = DDD_ERR_NO_MEMORY;
  }
  ddd_FreeRecord(&rec, -1);
  return s;
}

// ddd_GetSubRecord: the record an option refers to, and its type.
int ddd_GetSubRecord(int mode, DddFile* main, DddFile* linked, const DddRecord* option, DddRecord** out,
                     int* type) {
  if (out) *out = nullptr;
  if (type) *type = 0;
  if (!out || !option || (option->type != 13 && option->type != 14)) return DDD_ERR_BAD;
  const DddOptionRecord* o = static_cast<const DddOptionRecord*>(option);
  int s = ddd_GetRecordByKey(mode, main, linked, o->refType, o->refKey, 0, out);
  if (s == DDD_OK && type) *type = o->refType;
  return s;
}

// ddd_MatchOptionByValue: the first option of the item whose value equals
// value (laid out like a DdmValue holder). Status 2 when none.
int ddd_MatchOptionByValue(int mode, DddFile* main, DddFile* linked, const DddRecord* item, const void* value,
                           DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!local_IsItem(item) || !value) return DDD_ERR_BAD;
  const DddItemRecord* it = static_cast<const DddItemRecord*>(item);
  // The holder is read by the type of the item's first option; an option of
  // another type (a damaged database) is never compared with it, and an item
  // whose first option does not read matches nothing.
  int itemType = -1;
  for (DWORD n = 1; n <= it->options.size(); ++n) {
    DddRecord* option = nullptr;
    int s = local_OptionOfItem(mode, main, linked, it, n, &option);
    if (s == DDD_ERR_NO_MEMORY) return s;
    if (s != DDD_OK) {
      if (n == 1) return DDD_ERR_NOT_FOUND;
      continue;
    }
    const DddValue& v = static_cast<DddOptionRecord*>(option)->value;
    if (n == 1) itemType = v.type;
    if (v.type == itemType && local_ValueEquals(v, value)) {
      *out = option;
      return DDD_OK;
    }
    ddd_FreeRecord(&option, -1);
  }
  return DDD_ERR_NOT_FOUND;
}

// ddd_GetItemRecord: the record of a setting identifier (the table of the
// classification above); with a value, for items the option holding it.
int ddd_GetItemRecord(int mode, DddFile* main, DddFile* linked, DDMID id, const void* value, DddRecord** out,
                      int* type, WCHAR** name) {
  if (out) *out = nullptr;
  if (type) *type = 0;
  if (name) *name = nullptr;
  if (!out || !main || !main->open) return DDD_ERR_BAD;
  ItemClass c = local_Classify(id);
  if (c.type == 0) {
    if (!name) return DDD_ERR_BAD;
    DddHeaderRecord* h = nullptr;
    DWORD pos = main->pos;
    int s = ddd_ReadHeader(main, &h);
    main->pos = pos;
    if (s != DDD_OK) return s;
    *name = ddd_CopyText(h->modelName);
    DddRecord* r = h;
    ddd_FreeRecord(&r, 1);
    if (type) *type = 1;
    return *name ? DDD_OK : DDD_ERR_NO_MEMORY;
  }
  if (c.keyFromValue) {
    if (!value) return DDD_ERR_BAD;
    c.key = local_ValueKey(value);
  }
  DddRecord* rec = nullptr;
  int s = ddd_GetRecordByKey(mode, main, linked, c.type, c.key, 0, &rec);
  if (s != DDD_OK) return s;
  if ((c.type == 3 || c.type == 4) && value) {
    DddRecord* option = nullptr;
    s = ddd_MatchOptionByValue(mode, main, linked, rec, value, &option);
    ddd_FreeRecord(&rec, -1);
    if (s != DDD_OK) return s;
    rec = option;
  }
  *out = rec;
  if (type) *type = rec->type;
  return DDD_OK;
}

// ddd_GetOptionRecord: the n-th option of a setting (items), or the n-th
// record of the type for papers and trays. Status 2 for other settings.
int ddd_GetOptionRecord(int mode, DddFile* main, DddFile* linked, DDMID id, DWORD n, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  ItemClass c = local_Classify(id);
  if (c.type == 3 || c.type == 4) return ddd_GetRecordByKey(mode, main, linked, c.type, c.key, n, out);
  if (c.type == 5 || c.type == 6 || c.type == 10) return ddd_GetNthRecord(mode, main, linked, c.type, n, out);
  return DDD_ERR_NOT_FOUND;
}

// ddd_GetItemOption: the item's default option (useDefault) or its n-th.
int ddd_GetItemOption(int mode, BOOL useDefault, DddFile* main, DddFile* linked, const DddRecord* item, DWORD n,
                      DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!local_IsItem(item)) return DDD_ERR_BAD;
  const DddItemRecord* it = static_cast<const DddItemRecord*>(item);
  return local_OptionOfItem(mode, main, linked, it, useDefault ? it->defaultOption : n, out);
}

// ddd_GetDefaultValue: the default option's value of an item setting with
// the country adjustments. Status 1 for other settings or a bad default
// index, 2 for key 0 or a missing item.
int ddd_GetDefaultValue(DddFile* main, DddFile* linked, DDMID id, void** value, WORD* valueType) {
  if (value) *value = nullptr;
  if (valueType) *valueType = 0;
  if (!value || !valueType) return DDD_ERR_BAD;
  ItemClass c = local_Classify(id);
  if (c.type != 3 && c.type != 4) return DDD_ERR_BAD;
  if (c.key == 0) return DDD_ERR_NOT_FOUND;
  DddRecord* item = nullptr;
  int s = ddd_GetRecordByKey(DDD_PARSE_SHORT, main, linked, c.type, c.key, 0, &item);
  if (s != DDD_OK) return s;
  const DddItemRecord* it = static_cast<const DddItemRecord*>(item);
  DddRecord* option = nullptr;
  if (it->defaultOption == 0 || it->defaultOption > it->options.size()) {
    s = DDD_ERR_BAD;
  } else {
    s = local_OptionOfItem(DDD_PARSE_SHORT, main, linked, it, it->defaultOption, &option);
  }
  ddd_FreeRecord(&item, -1);
  if (s != DDD_OK) return s;
  const DddValue& v = static_cast<DddOptionRecord*>(option)->value;
  BYTE* copy = static_cast<BYTE*>(local_CopyValue(v));
  WORD type = v.type;
  ddd_FreeRecord(&option, -1);
  if (!copy) return DDD_ERR_NO_MEMORY;
  if (type != DDD_VT_WSTRING) {
    DWORD words[2] = {0, 0};
    cmn_GetFeatureBits(main, words);
    if ((id == 8 || id == 1824) && (words[0] & (1u << 22)) && cmn_GetMeasureDefault(TRUE) == 1) {
      WORD letter = 1;
      memcpy(copy, &letter, 2);
    }
    if (id == 4356 && cmn_TestFeatureBit(words, CMN_FEATURE_BIT(32)) && cmn_GetCountryDefault1() != 254) {
      copy[0] = static_cast<BYTE>(cmn_GetCountryDefault1());
    }
    if (id == 4358 && cmn_TestFeatureBit(words, CMN_FEATURE_BIT(33)) && cmn_GetCountryDefault2() != 254) {
      copy[0] = static_cast<BYTE>(cmn_GetCountryDefault2());
    }
  }
  *value = copy;
  *valueType = type;
  return DDD_OK;
}

// ddd_GetItemText: an allocated copy of the text of the record that
// ddd_GetItemRecord finds (the model name for 1 and 259).
int ddd_GetItemText(DddFile* main, DddFile* linked, DDMID id, const void* value, WCHAR** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  DddRecord* rec = nullptr;
  WCHAR* name = nullptr;
  int s = ddd_GetItemRecord(DDD_PARSE_SHORT, main, linked, id, value, &rec, nullptr, &name);
  if (s != DDD_OK) return s;
  if (name) {
    *out = name;
    return DDD_OK;
  }
  const WCHAR* text = nullptr;
  s = ddd_GetRecordText(rec, &text);
  if (s == DDD_OK) {
    *out = ddd_CopyText(text ? text : u"");
    if (!*out) s = DDD_ERR_NO_MEMORY;
  }
  ddd_FreeRecord(&rec, -1);
  return s;
}

// ddd_GetRecordPicture: a data blob (kind 522) copied from the icon data
// record that an item or option names. Status 2 for icon key 0.
int ddd_GetRecordPicture(DddFile* main, DddFile* linked, const DddRecord* record, DddBlobRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!record) return DDD_ERR_BAD;
  WORD icon = 0;
  if (local_IsItem(record)) icon = static_cast<const DddItemRecord*>(record)->iconKey;
  else if (record->type == 13 || record->type == 14) icon = static_cast<const DddOptionRecord*>(record)->iconKey;
  else return DDD_ERR_BAD;
  if (icon == 0) return DDD_ERR_NOT_FOUND;
  DddRecord* rec = nullptr;
  int s = ddd_GetRecordByKey(DDD_PARSE_FULL, main, linked, 18, icon, 0, &rec);
  if (s != DDD_OK) return s;
  DddBlobRecord* blob = static_cast<DddBlobRecord*>(ddd_AllocRecord(main, DDD_KIND_BLOB));
  if (!blob) {
    ddd_FreeRecord(&rec, 18);
    return DDD_ERR_NO_MEMORY;
  }
  blob->key = icon;
  blob->bytes = static_cast<DddIconRecord*>(rec)->data;
  blob->length = static_cast<WORD>(blob->bytes.size());
  ddd_FreeRecord(&rec, 18);
  *out = blob;
  return DDD_OK;
}

// ddd_BuildOptionValue: the value record (kind 523) of option n of a
// setting, or of the item itself for n 0.
int ddd_BuildOptionValue(DddFile* main, DddFile* linked, DDMID id, DWORD n, DddOptionValueRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  DddRecord* rec = nullptr;
  WCHAR* name = nullptr;
  int s = n == 0 ? ddd_GetItemRecord(DDD_PARSE_FULL, main, linked, id, nullptr, &rec, nullptr, &name)
                 : ddd_GetOptionRecord(DDD_PARSE_FULL, main, linked, id, n, &rec);
  if (s != DDD_OK) return s;
  if (name) {
    ddd_FreeMemory(name);
    return DDD_ERR_BAD;
  }
  DddOptionValueRecord* v = static_cast<DddOptionValueRecord*>(ddd_AllocRecord(main, DDD_KIND_OPTION_VALUE));
  if (!v) {
    ddd_FreeRecord(&rec, -1);
    return DDD_ERR_NO_MEMORY;
  }
  v->key = rec->key;
  const WCHAR* text = nullptr;
  ddd_GetRecordText(rec, &text);
  v->text.present = text != nullptr;
  v->text.text = text ? std::u16string(text) : std::u16string();
  if (rec->type == 13 || rec->type == 14) {
    const DddValue& ov = static_cast<DddOptionRecord*>(rec)->value;
    v->value.type = ov.type;
    v->value.size = ov.size;
    v->value.count = ov.count;
    v->value.owned = ov.owned;
    v->value.data = ov.owned.empty() ? ov.data : v->value.owned.data();
    v->valueType = ov.type;
  } else if (rec->type == 5 || rec->type == 6 || rec->type == 10) {
    WORD key = rec->key;
    v->value.type = 3;
    v->value.size = 2;
    v->value.count = 1;
    v->value.owned.resize(2);
    memcpy(v->value.owned.data(), &key, 2);
    v->value.data = v->value.owned.data();
    v->valueType = 3;
  }
  if (local_IsItem(rec) || rec->type == 13 || rec->type == 14) {
    DddBlobRecord* icon = nullptr;
    int is = ddd_GetRecordPicture(main, linked, rec, &icon);
    if (is == DDD_OK) v->icon = icon;
    else if (is == DDD_ERR_NO_MEMORY) s = is;
  }
  ddd_FreeRecord(&rec, -1);
  if (s != DDD_OK) {
    DddRecord* r = v;
    ddd_FreeRecord(&r, -1);
    return s;
  }
  *out = v;
  return DDD_OK;
}

// ddd_GetOptionValue: allocated copies of option n's text and value and its
// value type.
int ddd_GetOptionValue(DddFile* main, DddFile* linked, DDMID id, DWORD n, WCHAR** text, void** value,
                       WORD* valueType) {
  if (text) *text = nullptr;
  if (value) *value = nullptr;
  if (valueType) *valueType = 0;
  if (!text || !value || !valueType) return DDD_ERR_BAD;
  DddOptionValueRecord* v = nullptr;
  int s = ddd_BuildOptionValue(main, linked, id, n, &v);
  if (s != DDD_OK) return s;
  *text = ddd_CopyText(v->text.present ? v->text.get() : u"");
  *value = local_CopyValue(v->value);
  *valueType = v->valueType;
  DddRecord* r = v;
  ddd_FreeRecord(&r, -1);
  if (!*text || !*value) {
    ddd_FreeMemory(*text);
    ddd_FreeMemory(*value);
    *text = nullptr;
    *value = nullptr;
    *valueType = 0;
    return DDD_ERR_NO_MEMORY;
  }
  return DDD_OK;
}

// ddd_GetLayerPicture: offsets and bitmap of the picture a layer names.
int ddd_GetLayerPicture(DddFile* main, DddFile* linked, const DddRecord* layer, SHORT* x, SHORT* y,
                        std::vector<BYTE>* bitmap) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (bitmap) bitmap->clear();
  if (!layer || layer->type != 9 || !bitmap) return DDD_ERR_BAD;
  const DddLayerRecord* l = static_cast<const DddLayerRecord*>(layer);
  DddRecord* rec = nullptr;
  int s = ddd_GetRecordByKey(DDD_PARSE_FULL, main, linked, 12, l->pictureKey, 0, &rec);
  if (s != DDD_OK) return s;
  *bitmap = static_cast<DddPictureRecord*>(rec)->bitmap;
  if (x) *x = l->x;
  if (y) *y = l->y;
  ddd_FreeRecord(&rec, 12);
  return DDD_OK;
}

// ddd_GetBasePicture: the bitmap of the picture named by header table 1.
int ddd_GetBasePicture(DddFile* main, DddFile* linked, std::vector<BYTE>* bitmap, SHORT* dim1, SHORT* dim2) {
  if (dim1) *dim1 = 0;
  if (dim2) *dim2 = 0;
  if (bitmap) bitmap->clear();
  if (!bitmap || !main || !main->open) return DDD_ERR_BAD;
  WORD key = static_cast<WORD>(ddd_GetTableValue(main, 1, 2, 0));
  DddRecord* rec = nullptr;
  int s = ddd_GetRecordByKey(DDD_PARSE_FULL, main, linked, 12, key, 0, &rec);
  if (s != DDD_OK) return s;
  const DddPictureRecord* p = static_cast<const DddPictureRecord*>(rec);
  *bitmap = p->bitmap;
  if (dim1) *dim1 = p->dim1;
  if (dim2) *dim2 = p->dim2;
  ddd_FreeRecord(&rec, 12);
  return DDD_OK;
}

// ddd_CheckOptionMask: 0 when id is 0x1001-0x1020 and its bit in header
// table 12 is set; 1 otherwise.
int ddd_CheckOptionMask(DddFile* main, DddFile* linked, DDMID id) {
  (void)linked;
  if (id < 0x1001 || id > 0x1020 || !main || !main->open) return 1;
  BYTE bytes[4] = {};
  if (ddd_ReadTable(main, 12, 4, 0, bytes) != 0) return 1;
  DWORD mask = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
  return (mask >> (id - 0x1001)) & 1 ? 0 : 1;
}
