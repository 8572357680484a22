// Settings database lookups: the record directory, records by index and key,
// the item and options of a setting identifier, option matching, default
// values, option value records and pictures.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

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

// The body of a record by key in dirFile's directory: the file holding it
// and its offset, refused as ddd_ParseEntry refuses it.
int local_Locate(DddFile* dirFile, DddFile* main, DddFile* linked, int type, WORD key, DddFile** holder,
                 DWORD* offset) {
  *holder = nullptr;
  *offset = 0;
  BYTE fileByte = 0;
  WORD found = 0;
  DWORD at = 0;
  int s = ddd_FindEntry(dirFile, type, true, 0, key, &fileByte, &found, &at);
  if (s != DDD_OK) return s;
  DddFile* h = local_Holder(main, linked, fileByte);
  if (!h || !h->open || at >= h->size) return DDD_ERR_BAD;
  *holder = h;
  *offset = at;
  return DDD_OK;
}

// The options of an item are looked up in the directory of the file that
// holds the item's body.
DddFile* local_OptionDirectory(DddFile* main, DddFile* linked, WORD itemFile) {
  return itemFile == DDD_FILE_LINKED && linked && linked->open ? linked : main;
}

int local_OptionType(int itemType) { return itemType == 3 ? 13 : 14; }

// The type-13/14 option of an item with the given option key.
int local_OptionByKey(int mode, DddFile* main, DddFile* linked, int itemType, WORD itemFile, WORD key,
                      DddRecord** out) {
  DddFile* holder = nullptr;
  DWORD offset = 0;
  const int optionType = local_OptionType(itemType);
  int s = local_Locate(local_OptionDirectory(main, linked, itemFile), main, linked, optionType, key, &holder, &offset);
  if (s != DDD_OK) return s;
  holder->pos = offset;
  return ddd_ParseRecord(mode, holder, main, linked, optionType, out);
}

int local_OptionOfItem(int mode, DddFile* main, DddFile* linked, const DddItemRecord* item, DWORD n,
                       DddRecord** out) {
  if (n == 0) return DDD_ERR_BAD;
  if (n > item->options.size()) return DDD_ERR_NOT_FOUND;
  return local_OptionByKey(mode, main, linked, item->type, item->file, item->options[n - 1], out);
}

// The item of a setting as a view, and the file that holds it.
int local_ItemView(DddFile* main, DddFile* linked, int type, WORD key, DddItemView* item, DddFile** holder) {
  DWORD offset = 0;
  int s = local_Locate(main, main, linked, type, key, holder, &offset);
  if (s != DDD_OK) return s;
  return ddd_ViewItem(*holder, offset, item);
}

bool local_IsItem(const DddRecord* r) { return r && (r->type == 3 || r->type == 4); }

// Compares an option's value (type, size and bytes as a parse holds them)
// with a holder-like value by the option's type.
bool local_ValueEquals(BYTE type, WORD size, const void* data, const void* given, const std::vector<BYTE>& text);

bool local_ValueEquals(const DddValue& v, const void* given) {
  if (v.count == 0) return false;
  return local_ValueEquals(v.type, v.size, v.data, given, v.owned);
}

bool local_ValueEquals(BYTE type, WORD size, const void* data, const void* given, const std::vector<BYTE>& text) {
  if (!data || !given) return false;
  const BYTE* a = static_cast<const BYTE*>(data);
  const DddValue v{type, size, 1, data, {}};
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
      const BYTE* mine = text.data();
      const BYTE* theirs = reinterpret_cast<const BYTE*>(other);
      for (size_t i = 0;; i += sizeof(WCHAR)) {
        WCHAR m = 0;
        WCHAR t = 0;
        if (i + sizeof m <= text.size()) memcpy(&m, mine + i, sizeof m);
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

// Whether an option view's value equals a holder-like value, as the parsed
// option's would: numbers straight from the image, texts read first.
int local_ViewEquals(const DddOptionView& option, const void* given, bool* equal) {
  *equal = false;
  if (option.valueSize == 0) return DDD_OK;
  if (option.valueType == DDD_VT_WSTRING) {
    DddValue v;
    int s = ddd_ViewValue(option, &v);
    if (s == DDD_OK) *equal = local_ValueEquals(v, given);
    return s;
  }
  DWORD number = 0;
  const void* data = option.payload;
  WORD size = option.valueSize;
  if (option.valueType == DDD_VT_FLAG || option.valueType == DDD_VT_LONG) {
    const BYTE* p = option.payload;
    number = option.valueType == DDD_VT_FLAG
                 ? (p[0] != 0 ? 1u : 0u)
                 : p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
    data = &number;
    size = 4;
  }
  *equal = local_ValueEquals(option.valueType, size, data, given, {});
  return DDD_OK;
}

// The first option, in the order keyAt gives them, whose value equals the
// holder-like value: the value type of the first option decides, and an
// item whose first option does not read matches nothing. The options are
// read in mode; the match is left where it lies (its file and offset).
template <typename KeyAt>
int local_MatchOptionAt(int mode, DddFile* main, DddFile* linked, int itemType, WORD itemFile, DWORD count,
                        KeyAt keyAt, const void* value, DddFile** holder, DWORD* offset, int* firstTypeOut = nullptr) {
  const int optionType = local_OptionType(itemType);
  DddFile* dir = local_OptionDirectory(main, linked, itemFile);
  int firstType = -1;
  if (firstTypeOut) *firstTypeOut = -1;
  for (DWORD n = 1; n <= count; ++n) {
    DddOptionView option;
    int s = local_Locate(dir, main, linked, optionType, keyAt(n - 1), holder, offset);
    if (s == DDD_OK) s = ddd_ViewOption(mode, *holder, *offset, &option);
    if (s == DDD_ERR_NO_MEMORY) return s;
    if (s != DDD_OK) {
      if (n == 1) return DDD_ERR_NOT_FOUND;
      continue;
    }
    if (n == 1) firstType = option.valueType;
    if (n == 1 && firstTypeOut) *firstTypeOut = firstType;
    if (option.valueType != firstType) continue;
    bool equal = false;
    s = local_ViewEquals(option, value, &equal);
    if (s == DDD_ERR_NO_MEMORY) return s;
    if (s == DDD_OK && equal) return DDD_OK;
  }
  return DDD_ERR_NOT_FOUND;
}

// The same, the matching option parsed in mode.
template <typename KeyAt>
int local_MatchOption(int mode, DddFile* main, DddFile* linked, int itemType, WORD itemFile, DWORD count,
                      KeyAt keyAt, const void* value, DddRecord** out) {
  DddFile* holder = nullptr;
  DWORD offset = 0;
  int s = local_MatchOptionAt(mode, main, linked, itemType, itemFile, count, keyAt, value, &holder, &offset);
  if (s != DDD_OK) return s;
  holder->pos = offset;
  return ddd_ParseRecord(mode, holder, main, linked, local_OptionType(itemType), out);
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

int ddd_ParseEntry(int mode, DddFile* main, DddFile* linked, BYTE fileByte, DWORD offset, int type,
                   DddRecord** out) {
  *out = nullptr;
  DddFile* holder = local_Holder(main, linked, fileByte);
  if (!holder || !holder->open || offset >= holder->size) return DDD_ERR_BAD;
  holder->pos = offset;
  return ddd_ParseRecord(mode, holder, main, linked, type, out);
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
  if (n == 0) {
    BYTE f = 0;
    WORD k = 0;
    DWORD o = 0;
    int s = ddd_FindEntry(main, type, true, 0, key, &f, &k, &o);
    if (s != DDD_OK) return s;
    return ddd_ParseEntry(mode, main, linked, f, o, type, out);
  }
  DddItemView item;
  DddFile* holder = nullptr;
  int s = local_ItemView(main, linked, type, key, &item, &holder);
  if (s != DDD_OK) return s;
  if (n > item.options.count) return DDD_ERR_NOT_FOUND;
  return local_OptionByKey(mode, main, linked, type, holder->kind, item.options.get(static_cast<WORD>(n - 1)), out);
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
  return local_MatchOption(mode, main, linked, it->type, it->file, static_cast<DWORD>(it->options.size()),
                           [it](DWORD i) { return it->options[i]; }, value, out);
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
  int s = DDD_OK;
  if ((c.type == 3 || c.type == 4) && value) {
    // The option holding the value; the item itself is only looked at.
    DddItemView item;
    DddFile* holder = nullptr;
    s = local_ItemView(main, linked, c.type, c.key, &item, &holder);
    if (s == DDD_OK)
      s = local_MatchOption(mode, main, linked, c.type, holder->kind, item.options.count,
                            [&item](DWORD i) { return item.options.get(static_cast<WORD>(i)); }, value, &rec);
  } else {
    s = ddd_GetRecordByKey(mode, main, linked, c.type, c.key, 0, &rec);
  }
  if (s != DDD_OK) return s;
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

namespace {

// The default option of the item body at offset of itemFile.
int local_DefaultOptionAt(DddFile* main, DddFile* linked, DddFile* itemFile, DWORD offset, int itemType,
                          DddOptionView* option) {
  DddItemView item;
  int s = ddd_ViewItem(itemFile, offset, &item);
  if (s != DDD_OK) return s;
  if (item.defaultOption == 0 || item.defaultOption > item.options.count) return DDD_ERR_BAD;
  DddFile* holder = nullptr;
  DWORD at = 0;
  s = local_Locate(local_OptionDirectory(main, linked, itemFile->kind), main, linked, local_OptionType(itemType),
                   item.options.get(static_cast<WORD>(item.defaultOption - 1)), &holder, &at);
  if (s == DDD_OK) s = ddd_ViewOption(DDD_PARSE_SHORT, holder, at, option);
  return s;
}

// The default option's value of the item body at offset of itemFile.
int local_DefaultAt(DddFile* main, DddFile* linked, DddFile* itemFile, DWORD offset, int itemType, DddValue* v) {
  DddOptionView option;
  int s = local_DefaultOptionAt(main, linked, itemFile, offset, itemType, &option);
  if (s == DDD_OK) s = ddd_ViewValue(option, v);
  return s;
}

// The country adjustments of a number default (copy: at least 8 bytes).
void local_AdjustDefault(DDMID id, const DWORD words[2], BYTE* copy) {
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

constexpr size_t kDefaultBytes = 8;

}  // namespace

// The item defaults of one open read in one pass (ddd_ReadDefaults): per
// item type, each key's first directory entry gives its answer; a text (its
// decoding depends on the code page and the resource libraries) or a value
// longer than 8 bytes is looked up as before.
struct DddDefaults {
  struct Answer {
    int status = DDD_ERR_BAD;
    bool lookUp = false;
    WORD type = 0;
    BYTE bytes[kDefaultBytes] = {};
    DddFile* holder = nullptr;  // a text: where its value stands
    DWORD valueAt = 0;
  };
  using Page = std::array<DWORD, 256>;  // answer number + 1 by the key's low byte
  struct Keys {
    bool read = false;  // false: the type's directory did not read
    std::array<std::unique_ptr<Page>, 256> pages;
  };
  std::vector<Answer> answers;
  Keys keys[2];  // types 3 and 4
  DWORD features[2] = {0, 0};

  const Answer* find(int type, WORD key, int* status) const {
    const Keys& k = keys[type == 3 ? 0 : 1];
    if (!k.read) return nullptr;
    const Page* page = k.pages[key >> 8].get();
    const DWORD n = page ? (*page)[key & 0xFF] : 0;
    *status = DDD_ERR_NOT_FOUND;
    return n ? &answers[n - 1] : nullptr;
  }
};

void ddd_FreeDefaults(DddDefaults* defaults) { delete defaults; }

// ddd_ReadDefaults: reads the default of every item (types 3 and 4) of an
// open main file in one pass over its directory in file order, kept for
// the open. Status 0, 1 for a file that is not open, 4 without memory.
int ddd_ReadDefaults(DddFile* main, DddFile* linked) {
  if (!main || !main->open || main->main || !main->index || !main->cache) return DDD_ERR_BAD;
  if (main->cache->defaults) return DDD_OK;
  std::unique_ptr<DddDefaults> d(new (std::nothrow) DddDefaults());
  if (!d) return DDD_ERR_NO_MEMORY;
  try {
    cmn_GetFeatureBits(main, d->features);
    const DWORD pos = main->pos;
    for (int itemType : {3, 4}) {
      const int slot = ddd_DirectorySlot(static_cast<uint16_t>(itemType));
      const DddTypeIndex& t = main->index->types[static_cast<size_t>(slot)];
      DddDefaults::Keys& keys = d->keys[itemType == 3 ? 0 : 1];
      // A directory that does not read answers each lookup as before.
      if (slot < 0 || t.state != DDD_INDEX_OK) continue;
      keys.read = true;
      for (const DddDirEntry& e : t.entries) {
        std::unique_ptr<DddDefaults::Page>& page = keys.pages[e.key >> 8];
        if (!page) page = std::make_unique<DddDefaults::Page>();
        DWORD& number = (*page)[e.key & 0xFF];
        if (number != 0) continue;  // the first entry of a key wins
        DddDefaults::Answer a;
        DddFile* holder = local_Holder(main, linked, e.file);
        DddOptionView option;
        DddValue v;
        if (!holder || !holder->open || e.offset >= holder->size) a.status = DDD_ERR_BAD;
        else a.status = local_DefaultOptionAt(main, linked, holder, e.offset, itemType, &option);
        // A text is decoded only when it is asked for.
        if (a.status == DDD_OK && option.valueType == DDD_VT_WSTRING) {
          a.lookUp = true;
          a.holder = option.source;
          a.valueAt = option.valueAt;
        } else if (a.status == DDD_OK) {
          a.status = ddd_ViewValue(option, &v);
        }
        if (a.status == DDD_OK && !a.lookUp) {
          const size_t n = v.count ? static_cast<size_t>(v.size) * v.count : 0;
          a.type = v.type;
          a.lookUp = n > kDefaultBytes;
          if (!a.lookUp && n && v.data) memcpy(a.bytes, v.data, n);
        }
        d->answers.push_back(a);
        number = static_cast<DWORD>(d->answers.size());
      }
    }
    main->pos = pos;
  } catch (const std::bad_alloc&) {
    return DDD_ERR_NO_MEMORY;
  }
  main->cache->defaults = d.release();
  return DDD_OK;
}

namespace {

// The answer kept by ddd_ReadDefaults for an item setting: true with the
// status (and for 0 the adjusted first 8 bytes and type) when it gives one.
// A text's answer gives where its value stands (*textAt) and false.
bool local_KeptDefault(DddFile* main, const ItemClass& c, DDMID id, BYTE* number, WORD* type, int* status,
                       DddOptionView* textAt = nullptr) {
  const DddDefaults* kept = main && main->open && !main->main && main->cache ? main->cache->defaults : nullptr;
  if (!kept) return false;
  const DddDefaults::Answer* a = kept->find(c.type, c.key, status);
  if (!a) return *status == DDD_ERR_NOT_FOUND;
  *status = a->status;
  if (a->status != DDD_OK) return true;
  if (a->lookUp) {
    if (textAt && a->holder) {
      textAt->source = a->holder;
      textAt->valueAt = a->valueAt;
    }
    return false;
  }
  memcpy(number, a->bytes, kDefaultBytes);
  local_AdjustDefault(id, kept->features, number);
  *type = a->type;
  return true;
}

}  // namespace

// ddd_GetDefault: the default option's value of an item setting with the
// country adjustments: a text allocated in *text (type 6), any other value's
// first 8 bytes in number. Status 1 for other settings or a bad default
// index, 2 for key 0 or a missing item.
int ddd_GetDefault(DddFile* main, DddFile* linked, DDMID id, BYTE number[8], WCHAR** text, WORD* valueType) {
  if (text) *text = nullptr;
  if (valueType) *valueType = 0;
  if (!number || !text || !valueType) return DDD_ERR_BAD;
  memset(number, 0, kDefaultBytes);
  ItemClass c = local_Classify(id);
  if (c.type != 3 && c.type != 4) return DDD_ERR_BAD;
  if (c.key == 0) return DDD_ERR_NOT_FOUND;
  int s = DDD_OK;
  DddOptionView textAt;
  if (local_KeptDefault(main, c, id, number, valueType, &s, &textAt)) return s;
  DddValue v;
  if (textAt.source) {
    // A kept text default is decoded straight into the caller's copy.
    DddFile* src = textAt.source;
    src->pos = textAt.valueAt;
    BYTE type = 0;
    WORD size = 0;
    if (!ddd_ReadU8(src, &type) || !ddd_ReadU16(src, &size)) return DDD_ERR_BAD;
    WCHAR* decoded = nullptr;
    DWORD bytes = 0;
    if (size != 0) {
      s = ddd_ReadEncodedString(src, size, &decoded, &bytes);
      if (s != DDD_OK) return s;
    }
    *text = decoded ? decoded : ddd_CopyText(u"");
    if (!*text) return DDD_ERR_NO_MEMORY;
    *valueType = DDD_VT_WSTRING;
    return DDD_OK;
  } else {
    // Read from the item's and the default option's bytes, texts unread.
    DddFile* itemFile = nullptr;
    DWORD offset = 0;
    s = local_Locate(main, main, linked, c.type, c.key, &itemFile, &offset);
    if (s == DDD_OK) s = local_DefaultAt(main, linked, itemFile, offset, c.type, &v);
  }
  if (s != DDD_OK) return s;
  if (v.type == DDD_VT_WSTRING) {
    *text = static_cast<WCHAR*>(local_CopyValue(v));
    if (!*text) return DDD_ERR_NO_MEMORY;
  } else {
    const size_t n = v.count ? static_cast<size_t>(v.size) * v.count : 0;
    if (n && v.data) memcpy(number, v.data, n < kDefaultBytes ? n : kDefaultBytes);
    DWORD words[2] = {0, 0};
    cmn_GetFeatureBits(main, words);
    local_AdjustDefault(id, words, number);
  }
  *valueType = v.type;
  return DDD_OK;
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
  BYTE number[kDefaultBytes] = {};
  WORD type = 0;
  int s = DDD_OK;
  if (local_KeptDefault(main, c, id, number, &type, &s)) {
    if (s != DDD_OK) return s;
    BYTE* copy = static_cast<BYTE*>(ddd_Alloc(kDefaultBytes));
    if (!copy) return DDD_ERR_NO_MEMORY;
    memcpy(copy, number, kDefaultBytes);
    *value = copy;
    *valueType = type;
    return DDD_OK;
  }
  // Read from the item's and the default option's bytes, texts unread.
  DddFile* itemFile = nullptr;
  DWORD offset = 0;
  s = local_Locate(main, main, linked, c.type, c.key, &itemFile, &offset);
  DddValue v;
  if (s == DDD_OK) s = local_DefaultAt(main, linked, itemFile, offset, c.type, &v);
  if (s != DDD_OK) return s;
  BYTE* copy = static_cast<BYTE*>(local_CopyValue(v));
  if (!copy) return DDD_ERR_NO_MEMORY;
  if (v.type != DDD_VT_WSTRING) {
    DWORD words[2] = {0, 0};
    cmn_GetFeatureBits(main, words);
    local_AdjustDefault(id, words, copy);
  }
  *value = copy;
  *valueType = v.type;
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

// ddd_LocateItemRecord: where the record that ddd_GetItemRecord would parse
// lies (its file, offset and type), found the same way; status 1 for the
// model name, which is no record.
// The option matches by value of one open (ddd_LocateItemRecord): per
// parse mode and setting, the first option's value type (which decides
// the bytes compared), and per those bytes what the walk found.
struct DddMatches {
  struct Found {
    int status;
    DddFile* holder;
    DWORD offset;
  };
  std::unordered_map<uint64_t, int> firstTypes;
  std::unordered_map<uint64_t, Found> found;
};

void ddd_FreeMatches(DddMatches* matches) { delete matches; }

namespace {

DddMatches* local_Matches(DddFile* main) {
  if (!main || !main->open || main->main || !main->cache) return nullptr;
  if (!main->cache->matches) main->cache->matches = new (std::nothrow) DddMatches();
  return main->cache->matches;
}

// The bytes of a holder that a match on options whose first value type is
// firstType compares (as local_ValueEquals reads them); -1 for a text, whose
// holder points elsewhere, and which is never kept.
int local_MatchWidth(int firstType) {
  switch (firstType) {
    case 1:
    case 4:
    case 5:
    case 7:
    case 10: return 4;
    case 2:
    case 3: return 2;
    case 8: return 1;
    case DDD_VT_WSTRING: return -1;
    default: return 0;  // no option reads, or a type nothing equals
  }
}

uint64_t local_MatchKey(uint64_t itemKey, const void* value, int width) {
  DWORD bits = 0;
  memcpy(&bits, value, static_cast<size_t>(width));
  // itemKey has 17 bits (mode and a 16-bit DDMID), width 3.
  return (itemKey << 35) | (static_cast<uint64_t>(width) << 32) | bits;
}

}  // namespace

int ddd_LocateItemRecord(int mode, DddFile* main, DddFile* linked, DDMID id, const void* value, DddFile** holder,
                         DWORD* offset, int* type) {
  *holder = nullptr;
  *offset = 0;
  *type = 0;
  if (!main || !main->open) return DDD_ERR_BAD;
  ItemClass c = local_Classify(id);
  if (c.type == 0) return DDD_ERR_BAD;
  if (c.keyFromValue) {
    if (!value) return DDD_ERR_BAD;
    c.key = local_ValueKey(value);
  }
  if ((c.type == 3 || c.type == 4) && value) {
    // A match of a number is kept for the open: the same bytes find the
    // same option (or none) while the image stays.
    DddMatches* kept = local_Matches(main);
    const uint64_t itemKey = (static_cast<uint64_t>(mode != 0) << 16) | id;
    if (kept) {
      auto first = kept->firstTypes.find(itemKey);
      const int width = first != kept->firstTypes.end() ? local_MatchWidth(first->second) : -1;
      auto found = width >= 0 ? kept->found.find(local_MatchKey(itemKey, value, width)) : kept->found.end();
      if (found != kept->found.end()) {
        *holder = found->second.holder;
        *offset = found->second.offset;
        if (found->second.status == DDD_OK) *type = local_OptionType(c.type);
        return found->second.status;
      }
    }
    DddItemView item;
    DddFile* itemFile = nullptr;
    int s = local_ItemView(main, linked, c.type, c.key, &item, &itemFile);
    if (s != DDD_OK) return s;
    int firstType = -1;
    s = local_MatchOptionAt(mode, main, linked, c.type, itemFile->kind, item.options.count,
                            [&item](DWORD i) { return item.options.get(static_cast<WORD>(i)); }, value, holder,
                            offset, &firstType);
    const int width = local_MatchWidth(firstType);
    if (kept && width >= 0 && (s == DDD_OK || s == DDD_ERR_NOT_FOUND)) {
      try {
        kept->firstTypes[itemKey] = firstType;
        kept->found[local_MatchKey(itemKey, value, width)] =
            DddMatches::Found{s, s == DDD_OK ? *holder : nullptr, s == DDD_OK ? *offset : 0};
      } catch (const std::bad_alloc&) {
        // Not kept: found again next time.
      }
    }
    if (s == DDD_OK) *type = local_OptionType(c.type);
    return s;
  }
  int s = local_Locate(main, main, linked, c.type, c.key, holder, offset);
  if (s == DDD_OK) *type = c.type;
  return s;
}

// ddd_ItemRules: whether the item record of a setting or one of its options
// lists constraint records: 1 yes (also when one of them cannot be read), 0
// no, -1 when the setting has no item record that reads.
int ddd_ItemRules(DddFile* main, DddFile* linked, DDMID id) {
  DddFile* holder = nullptr;
  DWORD offset = 0;
  int type = 0;
  if (ddd_LocateItemRecord(DDD_PARSE_FULL, main, linked, id, nullptr, &holder, &offset, &type) != DDD_OK ||
      (type != 3 && type != 4))
    return -1;
  DddItemView item;
  if (ddd_ViewItem(holder, offset, &item) != DDD_OK) return -1;
  if (item.list2.count || item.list3.count) return 1;
  DddFile* dir = local_OptionDirectory(main, linked, holder->kind);
  for (WORD n = 0; n < item.options.count; ++n) {
    DddFile* at = nullptr;
    DWORD body = 0;
    DddOptionView option;
    if (local_Locate(dir, main, linked, local_OptionType(type), item.options.get(n), &at, &body) != DDD_OK ||
        ddd_ViewOption(DDD_PARSE_FULL, at, body, &option) != DDD_OK)
      return 1;
    if (option.list1.count || option.list2.count) return 1;
  }
  return 0;
}

// ddd_GetOptionCount: the options of a setting's item record (types 3 and
// 4), read from its bytes without its texts. Status as a full parse of the
// item gives; 1 for a record of another type.
int ddd_GetOptionCount(DddFile* main, DddFile* linked, DDMID id, WORD* count) {
  if (!count) return DDD_ERR_BAD;
  *count = 0;
  DddFile* holder = nullptr;
  DWORD offset = 0;
  int type = 0;
  int s = ddd_LocateItemRecord(DDD_PARSE_FULL, main, linked, id, nullptr, &holder, &offset, &type);
  if (s != DDD_OK) return s;
  if (type != 3 && type != 4) return DDD_ERR_BAD;
  DddItemView item;
  s = ddd_ViewItem(holder, offset, &item);
  if (s == DDD_OK) *count = item.options.count;
  return s;
}
