// Field accessors of parsed settings-database records. Each refuses a record
// of another type with status 1; list entries are 1-based (status 2 past
// the end). Gated answers follow the format version of the record's file.
#include "ddd-internal.h"

namespace {

bool local_Is(const DddRecord* r, int a, int b = -1, int c = -1, int d = -1) {
  return r && (r->type == a || r->type == b || r->type == c || r->type == d);
}

template <typename T>
int local_Entry(const std::vector<T>& list, DWORD i, const T** out) {
  if (i == 0 || i > list.size()) return DDD_ERR_NOT_FOUND;
  *out = &list[i - 1];
  return DDD_OK;
}

int local_Pair(const DddSizePair& pair, DddSizePair* out) {
  if (!out) return DDD_ERR_BAD;
  *out = pair;
  return DDD_OK;
}

}  // namespace

// ddd_GetRecordText: the text of an item, option, tray, paper or font.
// text: out, null for an empty text. Status 0 or 1.
int ddd_GetRecordText(const DddRecord* r, const WCHAR** text) {
  if (!text) return DDD_ERR_BAD;
  *text = nullptr;
  if (!r) return DDD_ERR_BAD;
  switch (r->type) {
    case 3:
    case 4: *text = static_cast<const DddItemRecord*>(r)->text.get(); return DDD_OK;
    case 5:
    case 6: *text = static_cast<const DddTrayRecord*>(r)->text.get(); return DDD_OK;
    case 10: *text = static_cast<const DddPaperRecord*>(r)->text.get(); return DDD_OK;
    case 11: *text = static_cast<const DddFontRecord*>(r)->text.get(); return DDD_OK;
    case 13:
    case 14: *text = static_cast<const DddOptionRecord*>(r)->text.get(); return DDD_OK;
    default: return DDD_ERR_BAD;
  }
}

// ddd_GetTrayMinSizeField / ddd_GetTrayMaxSizeField: a tray's custom-size bounds.
int ddd_GetTrayMinSizeField(const DddRecord* r, DddSizePair* out) {
  if (!local_Is(r, 5, 6)) return DDD_ERR_BAD;
  return local_Pair(static_cast<const DddTrayRecord*>(r)->minSize, out);
}
int ddd_GetTrayMaxSizeField(const DddRecord* r, DddSizePair* out) {
  if (!local_Is(r, 5, 6)) return DDD_ERR_BAD;
  return local_Pair(static_cast<const DddTrayRecord*>(r)->maxSize, out);
}

// ddd_GetTrayPaperEntry / ddd_GetTrayPaperFeed: paper code and feed code i.
int ddd_GetTrayPaperEntry(const DddRecord* r, DWORD i, WORD* out) {
  if (out) *out = 0;
  if (!out || !local_Is(r, 5, 6)) return DDD_ERR_BAD;
  const WORD* e = nullptr;
  int s = local_Entry(static_cast<const DddTrayRecord*>(r)->papers, i, &e);
  if (s == DDD_OK) *out = *e;
  return s;
}
int ddd_GetTrayPaperFeed(const DddRecord* r, DWORD i, WORD* out) {
  if (out) *out = 0;
  if (!out || !local_Is(r, 5, 6)) return DDD_ERR_BAD;
  const WORD* e = nullptr;
  int s = local_Entry(static_cast<const DddTrayRecord*>(r)->feeds, i, &e);
  if (s == DDD_OK) *out = *e;
  return s;
}

// Paper sizes: the size (or minimum custom size), the maximum custom size,
// the margins, the printable size and its maximum.
int ddd_GetPaperSizeField(const DddRecord* r, DddSizePair* out) {
  if (!local_Is(r, 10)) return DDD_ERR_BAD;
  return local_Pair(static_cast<const DddPaperRecord*>(r)->size, out);
}
int ddd_GetPaperMaxSizeField(const DddRecord* r, DddSizePair* out) {
  if (!local_Is(r, 10)) return DDD_ERR_BAD;
  return local_Pair(static_cast<const DddPaperRecord*>(r)->maxSize, out);
}
int ddd_GetPaperMarginFields(const DddRecord* r, DddSizePair* leftTop, DddSizePair* rightBottom) {
  if (!local_Is(r, 10) || !leftTop || !rightBottom) return DDD_ERR_BAD;
  const DddPaperRecord* p = static_cast<const DddPaperRecord*>(r);
  *leftTop = p->marginLeftTop;
  *rightBottom = p->marginRightBottom;
  return DDD_OK;
}
int ddd_GetPaperImageSizeField(const DddRecord* r, DddSizePair* out) {
  if (!local_Is(r, 10)) return DDD_ERR_BAD;
  return local_Pair(static_cast<const DddPaperRecord*>(r)->image, out);
}
int ddd_GetPaperMaxImageSizeField(const DddRecord* r, DddSizePair* out) {
  if (!local_Is(r, 10)) return DDD_ERR_BAD;
  return local_Pair(static_cast<const DddPaperRecord*>(r)->maxImage, out);
}

// ddd_GetRecordFlags: paper (from 1280), font (from 256), PJL command (from
// 1280) and installed-option flags (from 4096). Status 1 below the gate.
int ddd_GetRecordFlags(const DddRecord* r, WORD* out) {
  if (out) *out = 0;
  if (!out || !r) return DDD_ERR_BAD;
  DWORD v = ddd_RecordVersion(r);
  switch (r->type) {
    case 10:
      if (v < DDD_GATE_1280) return DDD_ERR_BAD;
      *out = static_cast<const DddPaperRecord*>(r)->flags;
      return DDD_OK;
    case 11:
      if (v < DDD_GATE_256) return DDD_ERR_BAD;
      *out = static_cast<const DddFontRecord*>(r)->flags;
      return DDD_OK;
    case 15:
      if (v < DDD_GATE_1280) return DDD_ERR_BAD;
      *out = static_cast<const DddPjlRecord*>(r)->flags;
      return DDD_OK;
    case 22:
      if (v < DDD_GATE_4096) return DDD_ERR_BAD;
      *out = static_cast<WORD>(static_cast<const DddInstalledRecord*>(r)->flags);
      return DDD_OK;
    default: return DDD_ERR_BAD;
  }
}

// ddd_GetFontMetrics: the metrics block of a font parsed in full.
int ddd_GetFontMetrics(const DddRecord* r, const BYTE** data, DWORD* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!data || !size || !local_Is(r, 11)) return DDD_ERR_BAD;
  const DddFontRecord* f = static_cast<const DddFontRecord*>(r);
  *data = f->metrics.empty() ? nullptr : f->metrics.data();
  *size = static_cast<DWORD>(f->metrics.size());
  return DDD_OK;
}

// ddd_GetFontNameEntry: name i of the font's first name list.
int ddd_GetFontNameEntry(const DddRecord* r, DWORD i, const WCHAR** out) {
  if (out) *out = nullptr;
  if (!out || !local_Is(r, 11)) return DDD_ERR_BAD;
  const DddText* t = nullptr;
  int s = local_Entry(static_cast<const DddFontRecord*>(r)->names1, i, &t);
  if (s == DDD_OK) *out = t->get();
  return s;
}

namespace {

const std::vector<DddValue>* local_ValueList(const DddRecord* r) {
  if (local_Is(r, 11)) return &static_cast<const DddFontRecord*>(r)->values;
  if (local_Is(r, 22)) return &static_cast<const DddInstalledRecord*>(r)->values;
  return nullptr;
}

}  // namespace

// ddd_GetValueListCount / ddd_GetValueListEntry: the value list of a font
// or installed option; an entry's type, size and value (text for type 6).
int ddd_GetValueListCount(const DddRecord* r, DWORD* out) {
  if (out) *out = 0;
  const std::vector<DddValue>* list = local_ValueList(r);
  if (!out || !list) return DDD_ERR_BAD;
  *out = static_cast<DWORD>(list->size());
  return DDD_OK;
}
int ddd_GetValueListEntry(const DddRecord* r, DWORD i, WORD* type, DWORD* size, const void** value) {
  if (type) *type = 0;
  if (size) *size = 0;
  if (value) *value = nullptr;
  const std::vector<DddValue>* list = local_ValueList(r);
  if (!list || !type || !size || !value) return DDD_ERR_BAD;
  const DddValue* v = nullptr;
  int s = local_Entry(*list, i, &v);
  if (s != DDD_OK) return s;
  *type = v->type;
  *size = v->size;
  *value = v->data;
  return DDD_OK;
}

// ddd_GetPjlCommandText / ddd_GetPjlSecondText: the texts of a PJL record.
int ddd_GetPjlCommandText(const DddRecord* r, const WCHAR** out) {
  if (out) *out = nullptr;
  if (!out || !local_Is(r, 15)) return DDD_ERR_BAD;
  *out = static_cast<const DddPjlRecord*>(r)->text.get();
  return DDD_OK;
}
int ddd_GetPjlSecondText(const DddRecord* r, const WCHAR** out) {
  if (out) *out = nullptr;
  if (!out || !local_Is(r, 15)) return DDD_ERR_BAD;
  *out = static_cast<const DddPjlRecord*>(r)->text2.get();
  return DDD_OK;
}

// ddd_GetMediaFlag: the media flag (from format version 512).
int ddd_GetMediaFlag(const DddRecord* r, BYTE* out) {
  if (out) *out = 0;
  if (!out || !local_Is(r, 19) || ddd_RecordVersion(r) < DDD_GATE_512) return DDD_ERR_BAD;
  *out = static_cast<const DddMediaRecord*>(r)->flag;
  return DDD_OK;
}

// ddd_GetPresetCount / ddd_GetPresetEntry: a preset's id-value pairs (from
// format version 768).
int ddd_GetPresetCount(const DddRecord* r, DWORD* out) {
  if (out) *out = 0;
  if (!out || !local_Is(r, 21) || ddd_RecordVersion(r) < DDD_GATE_768) return DDD_ERR_BAD;
  *out = static_cast<DWORD>(static_cast<const DddPresetRecord*>(r)->entries.size());
  return DDD_OK;
}
int ddd_GetPresetEntry(const DddRecord* r, DWORD i, WORD* id, WORD* type, DWORD* size, const void** value) {
  if (id) *id = 0;
  if (type) *type = 0;
  if (size) *size = 0;
  if (value) *value = nullptr;
  if (!id || !type || !size || !value || !local_Is(r, 21) || ddd_RecordVersion(r) < DDD_GATE_768) {
    return DDD_ERR_BAD;
  }
  const DddPresetEntry* e = nullptr;
  int s = local_Entry(static_cast<const DddPresetRecord*>(r)->entries, i, &e);
  if (s != DDD_OK) return s;
  *id = e->id;
  *type = e->value.type;
  *size = e->value.size;
  *value = e->value.data;
  return DDD_OK;
}

// ddd_GetOptionAttrName: attribute name i of an installed option.
int ddd_GetOptionAttrName(const DddRecord* r, DWORD i, const WCHAR** out) {
  if (out) *out = nullptr;
  if (!out || !local_Is(r, 22)) return DDD_ERR_BAD;
  const DddText* t = nullptr;
  int s = local_Entry(static_cast<const DddInstalledRecord*>(r)->attrNames, i, &t);
  if (s == DDD_OK) *out = t->get();
  return s;
}
