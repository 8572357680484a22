// Settings database records: allocation, one parser and one free routine
// per record type, and the expansion of value-table references.
#include <cstring>

#include "ddd-internal.h"
#include "platform/platform.h"

namespace {

// One parse in progress: reads at the source file's position; the first
// failure sticks.
struct Parse {
  int mode;
  DddFile* src;
  DddFile* main;
  DddFile* linked;
  int status = DDD_OK;

  bool ok() const { return status == DDD_OK; }
  void fail(int s) {
    if (status == DDD_OK) status = s;
  }
  DWORD version() const { return src->formatVersion; }

  // The reads are inline: a record body is a few dozen of them. Each
  // fails, without moving, as ddd_ReadU8 and the others do.
  DWORD left() const {
    return src->open && src->image && src->pos <= src->size ? src->size - src->pos : 0;
  }
  const BYTE* take(DWORD n) {
    if (!ok()) return nullptr;
    if (left() < n) {
      fail(DDD_ERR_BAD);
      return nullptr;
    }
    const BYTE* at = src->image + src->pos;
    src->pos += n;
    return at;
  }
  BYTE u8() {
    const BYTE* b = take(1);
    return b ? b[0] : 0;
  }
  WORD u16() {
    const BYTE* b = take(2);
    return b ? static_cast<WORD>(b[0] | (b[1] << 8)) : 0;
  }
  SHORT s16() { return static_cast<SHORT>(u16()); }
  DWORD u32() {
    const BYTE* b = take(4);
    return b ? b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24) : 0;
  }
  void skip(DWORD n) { take(n); }
  void bytes(DWORD n, std::vector<BYTE>& out) {
    if (!ok()) return;
    if (left() < n) {
      fail(DDD_ERR_BAD);
      return;
    }
    out.assign(src->image + src->pos, src->image + src->pos + n);
    src->pos += n;
  }
  // The n bytes of an encoded string.
  void encoded(DWORD n, DddText& out) {
    if (!ok()) return;
    WCHAR* text = nullptr;
    DWORD size = 0;
    int s = ddd_ReadEncodedString(src, n, &text, &size);
    if (s != DDD_OK) {
      fail(s);
      return;
    }
    out.present = text != nullptr;
    out.text = text ? std::u16string(text) : std::u16string();
    ddd_FreeMemory(text);
  }
  void text(DddText& out) {
    WORD n = u16();
    encoded(n, out);
  }
  // A text stepped over without reading it.
  void skipText() {
    WORD n = u16();
    skip(n);
  }
  // A key list left in the image.
  void keyView(DddKeyList& out) {
    WORD n = listHead(2);
    out.at = ok() ? src->image + src->pos : nullptr;
    out.count = ok() ? n : 0;
    skip(static_cast<DWORD>(n) * 2);
  }
  // A list head: byte length (unused) and the element count, checked
  // against the bytes left for elements of at least `least` bytes.
  WORD listHead(DWORD least) {
    u32();
    WORD n = u16();
    if (ok() && static_cast<uint64_t>(n) * least > left()) fail(DDD_ERR_BAD);
    return ok() ? n : 0;
  }
  void keys(std::vector<WORD>& out) {
    WORD n = listHead(2);
    out.reserve(n);
    for (WORD i = 0; i < n && ok(); ++i) out.push_back(u16());
  }
  void skipList() {
    DWORD length = u32();
    skip(length);
  }
  void value(DddValue& v) {
    v.type = u8();
    WORD size = u16();
    v.size = 0;
    v.count = 0;
    v.data = nullptr;
    v.owned.clear();
    if (!ok() || size == 0) return;
    if (v.type == DDD_VT_FLAG || v.type == DDD_VT_LONG) {
      DWORD number = v.type == DDD_VT_FLAG ? (u8() != 0 ? 1u : 0u) : u32();
      v.owned.resize(4);
      memcpy(v.owned.data(), &number, 4);
      v.size = 4;
    } else if (v.type == DDD_VT_WSTRING) {
      DddText t;
      encoded(size, t);
      if (!ok()) return;
      size_t bytes = (t.text.size() + 1) * sizeof(WCHAR);
      v.owned.resize(bytes);
      memcpy(v.owned.data(), t.text.c_str(), bytes);
      v.size = static_cast<WORD>(bytes > 0xFFFF ? 0xFFFF : bytes);
    } else {
      if (left() < size) {
        fail(DDD_ERR_BAD);
        return;
      }
      v.data = src->image + src->pos;
      src->pos += size;
      v.size = size;
      v.count = 1;
      return;
    }
    v.data = v.owned.data();
    v.count = 1;
  }
  void attribute(DddAttribute& a) {
    a.id = s16();
    a.op = u8();
    a.ddmid = s16();
    value(a.value);
  }
  void conditions(std::vector<DddCondition>& out) {
    WORD n = listHead(9);
    out.resize(n);
    for (WORD i = 0; i < n && ok(); ++i) {
      attribute(out[i].attr);
      out[i].link = u8();
    }
  }
  void attributes(std::vector<DddAttribute>& out) {
    WORD n = listHead(8);
    out.resize(n);
    for (WORD i = 0; i < n && ok(); ++i) attribute(out[i]);
  }
  void pair(DddSizePair& p) {
    p.first = s16();
    p.second = s16();
  }
};

// Copies the two pairs of size-pair record `key` (main directory).
bool local_SizePairs(Parse& p, WORD key, DddSizePair* a, DddSizePair* b) {
  if (!p.ok()) return false;
  DddRecord* rec = nullptr;
  int s = ddd_GetRecordByKey(DDD_PARSE_FULL, p.main, p.linked, 17, key, 0, &rec);
  if (s != DDD_OK) {
    p.fail(s == DDD_ERR_NO_MEMORY ? s : DDD_ERR_NOT_FOUND);
    return false;
  }
  const DddSizeRecord* sizes = static_cast<const DddSizeRecord*>(rec);
  if (a) *a = sizes->a;
  if (b) *b = sizes->b;
  ddd_FreeRecord(&rec, 17);
  return true;
}

void local_Item(Parse& p, DddItemRecord* r) {
  p.text(r->text);
  r->valueType = p.u8();
  r->defaultOption = p.u16();
  r->sizeKey = p.u16();
  p.keys(r->options);
  p.keys(r->list2);
  p.keys(r->list3);
  r->iconKey = p.u16();
  if (p.version() >= DDD_GATE_1024) p.text(r->text2);
}

void local_Option(Parse& p, DddOptionRecord* r) {
  p.text(r->text);
  r->refType = p.u16();
  r->refKey = p.u16();
  if (p.mode == DDD_PARSE_FULL) {
    r->sizeKey = p.u16();
    p.keys(r->list1);
    p.keys(r->list2);
    r->hasLists = true;
  } else {
    p.skip(2);
    p.skipList();
    p.skipList();
  }
  p.value(r->value);
  r->iconKey = p.u16();
}

void local_Tray(Parse& p, DddTrayRecord* r) {
  p.text(r->text);
  r->sizeKey = p.u16();
  r->trayWord = p.u16();
  p.keys(r->papers);
  p.keys(r->feeds);
  if (p.version() >= DDD_GATE_512) r->trayByte = p.u8();
  if (p.version() >= DDD_GATE_1024) p.text(r->text2);
  local_SizePairs(p, r->sizeKey, &r->minSize, &r->maxSize);
}

void local_Constraint(Parse& p, DddConstraintRecord* r) {
  p.attribute(r->attr);
  r->word = p.u16();
  p.text(r->text);
  p.conditions(r->conditions);
  p.attributes(r->actions);
}

void local_Layer(Parse& p, DddLayerRecord* r) {
  p.conditions(r->conditions);
  r->x = p.s16();
  r->y = p.s16();
  r->pictureKey = p.u16();
}

void local_Paper(Parse& p, DddPaperRecord* r) {
  p.text(r->text);
  r->paperByte = p.u8();
  r->sizeKey = p.u16();
  r->imageKey = p.u16();
  r->marginKey = p.u16();
  r->word1 = p.u16();
  r->word2 = p.u16();
  if (p.version() >= DDD_GATE_512) {
    r->paperByte2 = p.u8();
    r->fourthKey = p.u16();
  }
  if (p.version() >= DDD_GATE_1280) r->flags = p.u16();
  local_SizePairs(p, r->sizeKey, &r->size, &r->maxSize);
  local_SizePairs(p, r->imageKey, &r->image, &r->maxImage);
  local_SizePairs(p, r->marginKey, &r->marginLeftTop, &r->marginRightBottom);
  if (r->fourthKey != 0) local_SizePairs(p, r->fourthKey, &r->fourthA, &r->fourthB);
}

void local_Names(Parse& p, std::vector<DddText>& out) {
  WORD n = p.u16();
  if (p.ok() && static_cast<DWORD>(n) * 2 > ddd_Left(p.src)) p.fail(DDD_ERR_BAD);
  if (!p.ok()) return;
  std::vector<WORD> lengths(n);
  for (WORD i = 0; i < n && p.ok(); ++i) lengths[i] = p.u16();
  out.resize(n);
  for (WORD i = 0; i < n && p.ok(); ++i) p.encoded(lengths[i], out[i]);
}

void local_Font(Parse& p, DddFontRecord* r) {
  p.text(r->text);
  p.text(r->text2);
  local_Names(p, r->names1);
  local_Names(p, r->names2);
  WORD m = p.u16();
  p.skip(m);
  r->metricsSize = p.u32();
  if (p.mode == DDD_PARSE_FULL) p.bytes(r->metricsSize, r->metrics);
  else p.skip(r->metricsSize);
  r->flags = p.u16();
  if (p.version() >= DDD_GATE_1024) {
    WORD n = p.u16();
    if (p.ok() && static_cast<DWORD>(n) * 3 > ddd_Left(p.src)) p.fail(DDD_ERR_BAD);
    if (p.ok()) r->values.resize(n);
    for (WORD i = 0; i < n && p.ok(); ++i) p.value(r->values[i]);
  }
}

void local_Picture(Parse& p, DddPictureRecord* r) {
  r->kind = p.u8();
  r->dim1 = p.s16();
  r->dim2 = p.s16();
  WORD h = p.u16();
  p.skip(h);
  if (p.mode != DDD_PARSE_FULL || !p.ok()) return;
  if (r->kind != 1 && r->kind != 2) {
    p.fail(DDD_ERR_BAD);
    return;
  }
  DWORD z = p.u32();
  if (p.ok() && z < 14) p.fail(DDD_ERR_BAD);
  p.skip(14);
  if (p.ok()) p.bytes(z - 14, r->bitmap);
}

void local_Pjl(Parse& p, DddPjlRecord* r) {
  r->command = p.u16();
  p.conditions(r->conditions);
  p.text(r->text);
  p.text(r->text2);
  if (p.version() >= DDD_GATE_1280) r->flags = p.u16();
}

void local_Data(Parse& p, DddDataRecord* r) {
  p.conditions(r->conditions);
  r->byte1 = p.u8();
  r->byte2 = p.u8();
  WORD n = p.u16();
  p.bytes(n, r->data);
}

void local_Sizes(Parse& p, DddSizeRecord* r) {
  p.pair(r->a);
  p.pair(r->b);
}

void local_Icon(Parse& p, DddIconRecord* r) {
  WORD n = p.u16();
  p.bytes(n, r->data);
}

void local_Media(Parse& p, DddMediaRecord* r) {
  if (p.version() < DDD_GATE_512) {
    p.fail(DDD_ERR_BAD);
    return;
  }
  p.text(r->text);
  r->flag = p.u8();
  if (p.version() >= DDD_GATE_1024) p.text(r->text2);
}

void local_ValueTable(Parse& p, DddValueTableRecord* r) {
  r->word = p.s16();
  r->valueType = p.u8();
  r->stride = p.s16();
  p.skip(4);
  r->count = p.u16();
  if (!p.ok()) return;
  if (r->count != 0 && r->stride <= 0) {
    p.fail(DDD_ERR_BAD);
    return;
  }
  DWORD total = static_cast<DWORD>(r->count) * static_cast<DWORD>(r->stride > 0 ? r->stride : 0);
  if (ddd_Left(p.src) < total) {
    p.fail(DDD_ERR_BAD);
    return;
  }
  r->values = p.src->image + p.src->pos;
  p.src->pos += total;
}

void local_Preset(Parse& p, DddPresetRecord* r) {
  p.text(r->text);
  WORD n = p.listHead(5);
  r->entries.resize(n);
  for (WORD i = 0; i < n && p.ok(); ++i) {
    r->entries[i].id = p.u16();
    p.value(r->entries[i].value);
  }
}

void local_Installed(Parse& p, DddInstalledRecord* r) {
  r->word1 = p.s16();
  r->word2 = p.s16();
  r->valueType = p.u8();
  r->valueSize = p.s16();
  if (r->valueType == DDD_VT_FLAG) r->valueSize = 4;
  r->optionByte = p.u8();
  r->flags = p.s16();
  r->word3 = p.s16();
  WORD n = p.listHead(2);
  r->attrNames.resize(n);
  for (WORD i = 0; i < n && p.ok(); ++i) p.text(r->attrNames[i]);
  n = p.listHead(3);
  r->values.resize(n);
  for (WORD i = 0; i < n && p.ok(); ++i) p.value(r->values[i]);
}

void local_TrayCond(Parse& p, DddTrayCondRecord* r) {
  p.conditions(r->conditions);
  WORD n = p.listHead(6);
  r->triples.resize(n);
  for (WORD i = 0; i < n && p.ok(); ++i) {
    r->triples[i].a = p.s16();
    r->triples[i].b = p.s16();
    r->triples[i].c = p.s16();
  }
}

// The views: the same fields in the same order as local_Item and
// local_Option read them, texts stepped over and lists left in the image.
void local_ItemView(Parse& p, DddItemView* v) {
  p.skipText();
  v->valueType = p.u8();
  v->defaultOption = p.u16();
  v->sizeKey = p.u16();
  p.keyView(v->options);
  p.keyView(v->list2);
  p.keyView(v->list3);
  v->iconKey = p.u16();
  if (p.version() >= DDD_GATE_1024) p.skipText();
}

void local_OptionView(Parse& p, DddOptionView* v) {
  p.skipText();
  v->refType = p.u16();
  v->refKey = p.u16();
  if (p.mode == DDD_PARSE_FULL) {
    v->sizeKey = p.u16();
    p.keyView(v->list1);
    p.keyView(v->list2);
  } else {
    p.skip(2);
    p.skipList();
    p.skipList();
  }
  v->valueAt = p.src->pos;
  v->valueType = p.u8();
  WORD size = p.u16();
  v->valueSize = size;
  v->payload = p.ok() ? p.src->image + p.src->pos : nullptr;
  // The payload's length as the value reading takes it.
  if (size != 0) {
    if (v->valueType == DDD_VT_FLAG) p.skip(1);
    else if (v->valueType == DDD_VT_LONG) p.skip(4);
    else p.skip(size);
  }
  v->iconKey = p.u16();
}

template <typename T>
DddRecord* local_New() {
  return new (std::nothrow) T();
}

template <typename T>
void local_Delete(DddRecord* r) {
  delete static_cast<T*>(r);
}

// The handler table: allocation, parser and release of each type.
struct TypeOps {
  int type;
  DddRecord* (*alloc)();
  void (*parse)(Parse&, DddRecord*);
  void (*release)(DddRecord*);
};

#define DDD_OPS(t, T, fn) \
  {t, local_New<T>, [](Parse& p, DddRecord* r) { fn(p, static_cast<T*>(r)); }, local_Delete<T>}
#define DDD_MEMORY_OPS(t, T) {t, local_New<T>, nullptr, local_Delete<T>}

const TypeOps kOps[] = {
    DDD_MEMORY_OPS(1, DddHeaderRecord),
    DDD_OPS(3, DddItemRecord, local_Item),
    DDD_OPS(4, DddItemRecord, local_Item),
    DDD_OPS(5, DddTrayRecord, local_Tray),
    DDD_OPS(6, DddTrayRecord, local_Tray),
    DDD_OPS(7, DddConstraintRecord, local_Constraint),
    DDD_OPS(8, DddConstraintRecord, local_Constraint),
    DDD_OPS(9, DddLayerRecord, local_Layer),
    DDD_OPS(10, DddPaperRecord, local_Paper),
    DDD_OPS(11, DddFontRecord, local_Font),
    DDD_OPS(12, DddPictureRecord, local_Picture),
    DDD_OPS(13, DddOptionRecord, local_Option),
    DDD_OPS(14, DddOptionRecord, local_Option),
    DDD_OPS(15, DddPjlRecord, local_Pjl),
    DDD_OPS(16, DddDataRecord, local_Data),
    DDD_OPS(17, DddSizeRecord, local_Sizes),
    DDD_OPS(18, DddIconRecord, local_Icon),
    DDD_OPS(19, DddMediaRecord, local_Media),
    DDD_OPS(20, DddValueTableRecord, local_ValueTable),
    DDD_OPS(21, DddPresetRecord, local_Preset),
    DDD_OPS(22, DddInstalledRecord, local_Installed),
    DDD_OPS(23, DddTrayCondRecord, local_TrayCond),
    DDD_MEMORY_OPS(DDD_KIND_BLOB, DddBlobRecord),
    DDD_MEMORY_OPS(DDD_KIND_OPTION_VALUE, DddOptionValueRecord),
};

const TypeOps* local_Ops(int type) {
  for (const TypeOps& ops : kOps) {
    if (ops.type == type) return &ops;
  }
  return nullptr;
}

}  // namespace

DWORD ddd_RecordVersion(const DddRecord* record) {
  if (!record || !record->source) return 0;
  const DddFile* main = record->source->main ? record->source->main : record->source;
  return main->formatVersion;
}

// ddd_AllocRecord: a zero-filled record of a type with key 0.
// file: the file it comes from (may be null); type: a record kind.
// Returns the record, or null for an unknown type or without memory.
DddRecord* ddd_AllocRecord(DddFile* file, int type) {
  const TypeOps* ops = local_Ops(type);
  if (!ops) return nullptr;
  DddRecord* r = ops->alloc();
  if (!r) return nullptr;
  r->key = 0;
  r->type = static_cast<WORD>(type);
  r->file = file ? file->kind : 0;
  r->source = file;
  return r;
}

// ddd_ParseRecord: parses the record body at source's position.
// mode: full or short; source: the file holding the body; main, linked: the
// pair for size-pair lookups; out: the record. Status 0, 1, 2 or 4.
int ddd_ParseRecord(int mode, DddFile* source, DddFile* main, DddFile* linked, int type, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  const TypeOps* ops = local_Ops(type);
  if (!source || !source->open || !ops || !ops->parse) return DDD_ERR_BAD;
  DddRecord* r = ddd_AllocRecord(source, type);
  if (!r) return DDD_ERR_NO_MEMORY;
  Parse p{mode, source, main, linked};
  p.skip(4);
  r->key = p.u16();
  if (p.ok()) ops->parse(p, r);
  if (!p.ok()) {
    ddd_FreeRecord(&r, type);
    return p.status;
  }
  *out = r;
  return DDD_OK;
}

// ddd_ViewItem / ddd_ViewOption: the fields of an item (types 3, 4) or
// option (13, 14) body at offset of source, read as ddd_ParseRecord reads
// them (option lists by mode) but for the texts, which are stepped over.
// Status 0 or 1 as the parse would give.
int ddd_ViewItem(DddFile* source, DWORD offset, DddItemView* out) {
  *out = DddItemView{};
  if (!source || !source->open || offset >= source->size) return DDD_ERR_BAD;
  source->pos = offset;
  Parse p{DDD_PARSE_SHORT, source, nullptr, nullptr};
  p.skip(4);
  out->key = p.u16();
  if (p.ok()) local_ItemView(p, out);
  return p.status;
}

int ddd_ViewOption(int mode, DddFile* source, DWORD offset, DddOptionView* out) {
  *out = DddOptionView{};
  if (!source || !source->open || offset >= source->size) return DDD_ERR_BAD;
  source->pos = offset;
  out->source = source;
  Parse p{mode, source, nullptr, nullptr};
  p.skip(4);
  out->key = p.u16();
  if (p.ok()) local_OptionView(p, out);
  return p.status;
}

// ddd_ViewValue: the option's typed value as a parse holds it (owned
// numbers of types 1 and 10 and texts; other payloads in the image).
int ddd_ViewValue(const DddOptionView& option, DddValue* out) {
  if (!option.source || !out) return DDD_ERR_BAD;
  option.source->pos = option.valueAt;
  Parse p{DDD_PARSE_SHORT, option.source, nullptr, nullptr};
  p.value(*out);
  return p.status;
}

// ddd_FreeRecord: frees the record in *slot with everything it owns.
// type: the type it must have (-1: its own). Returns 0 and clears the slot,
// or 1 for an empty slot or another type (nothing freed).
int ddd_FreeRecord(DddRecord** slot, int type) {
  if (!slot || !*slot) return 1;
  DddRecord* r = *slot;
  if (type != -1 && r->type != type) return 1;
  const TypeOps* ops = local_Ops(r->type);
  if (r->type == DDD_KIND_OPTION_VALUE) {
    DddRecord* icon = static_cast<DddOptionValueRecord*>(r)->icon;
    ddd_FreeRecord(&icon, DDD_KIND_BLOB);
  }
  if (ops) ops->release(r);
  else delete r;
  *slot = nullptr;
  return 0;
}

// ddd_ExpandValueTable: replaces a type-128 value by the values of its table.
// file: the file holding the value. Returns 0 (also when there is nothing to
// expand), or the reader status of the table lookup.
int ddd_ExpandValueTable(DddFile* file, DddValue* value) {
  if (!file || !value) return DDD_ERR_BAD;
  if (value->type != DDD_VT_TABLE) return DDD_OK;
  if (value->count == 0 || value->size < 2 || !value->data) return DDD_ERR_BAD;
  const BYTE* d = static_cast<const BYTE*>(value->data);
  WORD index = static_cast<WORD>(d[0] | (d[1] << 8));
  BYTE fileByte = 0;
  WORD key = 0;
  DWORD offset = 0;
  int s = ddd_FindEntry(file, 20, false, index, 0, &fileByte, &key, &offset);
  if (s != DDD_OK) return s;
  DddFile* main = ddd_MainOf(file);
  DddRecord* rec = nullptr;
  s = ddd_ParseEntry(DDD_PARSE_FULL, main, main->linked, fileByte, offset, 20, &rec);
  if (s != DDD_OK) return s;
  const DddValueTableRecord* t = static_cast<const DddValueTableRecord*>(rec);
  value->type = t->valueType;
  value->count = t->count;
  if (t->valueType == DDD_VT_FLAG || t->valueType == DDD_VT_LONG) {
    std::vector<BYTE> owned(static_cast<size_t>(t->count) * 4);
    for (WORD i = 0; i < t->count; ++i) {
      const BYTE* e = t->values + static_cast<size_t>(i) * static_cast<size_t>(t->stride);
      DWORD v = 0;
      if (t->valueType == DDD_VT_FLAG) {
        v = e[0] != 0 ? 1 : 0;
      } else {
        BYTE four[4] = {};
        memcpy(four, e, t->stride < 4 ? static_cast<size_t>(t->stride) : 4);
        v = four[0] | (four[1] << 8) | (four[2] << 16) | (static_cast<DWORD>(four[3]) << 24);
      }
      memcpy(owned.data() + i * 4, &v, 4);
    }
    value->owned = std::move(owned);
    value->data = value->owned.data();
    value->size = 4;
  } else {
    value->owned.clear();
    value->data = t->values;
    value->size = static_cast<WORD>(t->stride);
  }
  ddd_FreeRecord(&rec, 20);
  return DDD_OK;
}
