// Constraint rule evaluation: comparisons, conditions and their chains, the
// paper checks, the records of one item, and their actions.
#include <cstring>
#include <vector>

#include "common/cst.h"
#include "common/ddd.h"
#include "common/fmap.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

bool local_IsEqualityOp(int op) { return op == 0 || op == 1 || op == 7 || op == 8 || (op >= 10 && op <= 12); }

// Numbers of a type as a 64-bit value (signed or unsigned by type).
long long local_Number(WORD type, const void* p) {
  const BYTE* b = static_cast<const BYTE*>(p);
  switch (type) {
    case 2: {
      SHORT v;
      memcpy(&v, b, 2);
      return v;
    }
    case 3: {
      WORD v;
      memcpy(&v, b, 2);
      return v;
    }
    case 4:
    case 10: {
      LONG v;
      memcpy(&v, b, 4);
      return v;
    }
    case 1:
    case 5: {
      DWORD v;
      memcpy(&v, b, 4);
      return v;
    }
    case 8:
      return b[0];
    default:
      return 0;
  }
}

bool local_StringEqual(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// A condition's value count and the address of value i.
const void* local_TermValue(const DddValue& v, DWORD i) {
  if (!v.data || i >= v.count) return nullptr;
  if (v.type == DDD_VT_WSTRING) return v.data;
  return static_cast<const BYTE*>(v.data) + static_cast<size_t>(i) * v.size;
}

DddFile* local_Main(const ConstraintContext* c) { return &c->session->main; }

bool local_Usable(const ConstraintContext* c) { return c && c->session && c->session->main.open; }

WORD local_Word(const CstSetting& s) { return static_cast<WORD>(val_GetUInt(s.type, &s.value)); }

// Reads one paper-context value into *out; sets bit when read. Settings the
// field map does not place count as 0.
bool local_ReadContextValue(const ConstraintContext* c, const ConstraintChange* ch, DDMID id, DWORD* out, WORD* bits,
                            WORD bit) {
  CstSetting s{};
  WORD rc = cst_ReadChanged(c, ch, id, &s);
  if (rc == 1) {
    *out = 0;
    return true;
  }
  if (rc != 0) return false;
  *out = val_GetUInt(s.type, &s.value);
  *bits = static_cast<WORD>(*bits | bit);
  return true;
}

// Whether a paper size lies inside a tray's limits (turned: width against
// the length limits).
bool local_Inside(LONG w, LONG l, const DddSizePair& mn, const DddSizePair& mx, bool turned) {
  if (turned) std::swap(w, l);
  return w >= mn.first && w <= mx.first && l >= mn.second && l <= mx.second;
}

// The paper of code in the tray: 1 inside the limits, 0 outside or a tray
// without custom sizes, -1 failure.
int local_PaperFits(const ConstraintContext* c, WORD paper, int trayType, WORD tray) {
  LONG w = 0;
  LONG l = 0;
  if (!cst_GetPaperSize(c, paper, &w, &l)) return cmn_IsCustomPaperCode(paper) ? -1 : 1;  // no paper: nothing to hold
  DddSizePair mn{};
  DddSizePair mx{};
  int t = cst_GetTrayLimits(c->session, trayType, tray, &mn, &mx);
  if (t < 0) return -1;
  if (t == 0) return 0;
  return local_Inside(w, l, mn, mx, false) ? 1 : 0;
}

bool local_ModeSkips(int mode, WORD flags) {
  if (mode == 1) return (flags & (CST_FLAG_NOT_MODE1 | CST_FLAG_ONLY_MODE3)) != 0;
  if (mode == 2) return (flags & (CST_FLAG_NOT_MODE2 | CST_FLAG_ONLY_MODE3)) != 0;
  if (mode == 3) return (flags & CST_FLAG_ONLY_MODE3) == 0;
  return false;
}

// The size-pair key of an item or option record.
WORD local_SizeKey(const DddRecord* r) {
  if (!r) return 0;
  if (r->type == 3 || r->type == 4) return static_cast<const DddItemRecord*>(r)->sizeKey;
  if (r->type == 13 || r->type == 14) return static_cast<const DddOptionRecord*>(r)->sizeKey;
  return 0;
}

bool local_OptionValueEquals(const DddRecord* r, const DddValue& v) {
  if (!r || (r->type != 13 && r->type != 14)) return false;
  const DddValue& o = static_cast<const DddOptionRecord*>(r)->value;
  if (o.count == 0 || v.count == 0 || !o.data || !v.data || o.type != v.type) return false;
  if (o.type == DDD_VT_WSTRING)
    return local_StringEqual(static_cast<const WCHAR*>(o.data), static_cast<const WCHAR*>(v.data));
  return o.size == v.size && memcmp(o.data, v.data, o.size) == 0;
}

// A holder-layout copy of a term value (the reader keeps texts inline).
DdmValue local_Holder(const DddValue& v, const void* p) {
  DdmValue h{};
  if (v.type == DDD_VT_WSTRING) {
    h.text = static_cast<const WCHAR*>(p);
  } else if (p) {
    memcpy(&h.u32, p, v.size < 4 ? v.size : 4);
  }
  return h;
}

}  // namespace

// ------------------------------------------------------------ helpers

// cst_ReadSetting: reads a setting through the field map, once in a check.
// context: the buffers; out: type, size and value. Returns the field map's result.
WORD cst_ReadSetting(const ConstraintContext* context, DDMID id, CstSetting* out) {
  if (!context || !out) return FMAP_ERR_UNAVAILABLE;
  return cst_KeptRead(context, id, out);
}

// cst_ReadSettingNow: the same, asked of the field map each time.
WORD cst_ReadSettingNow(const ConstraintContext* context, DDMID id, CstSetting* out) {
  if (!context || !out) return FMAP_ERR_UNAVAILABLE;
  *out = CstSetting{};
  alignas(8) BYTE raw[8] = {};
  WORD rc = fmap_GetValue(id, context->devmode, context->printerData, &out->type, &out->size, raw);
  if (rc == 0) memcpy(&out->value, raw, sizeof out->value);
  return rc;
}

// cst_ReadChanged: the changed value for its own DDMID, else the setting.
// changed may be null. Returns 0 or the read's result.
WORD cst_ReadChanged(const ConstraintContext* context, const ConstraintChange* changed, DDMID id, CstSetting* out) {
  if (changed && changed->id == id && changed->value) {
    *out = CstSetting{};
    out->type = changed->type;
    if (changed->type == CMN_TYPE_WSTR || changed->type == CMN_TYPE_LOGFONT) {
      memcpy(&out->value, changed->value, sizeof(void*));
    } else {
      val_Copy(changed->type, &out->value, changed->value);
    }
    return 0;
  }
  return cst_ReadSetting(context, id, out);
}

// cst_ComparePointer: the text itself for type 6, else the holder.
// holder: a value in holder layout (null gives null).
const void* cst_ComparePointer(WORD type, const void* holder) {
  if (!holder) return nullptr;
  if (type == CMN_TYPE_WSTR) {
    const WCHAR* text = nullptr;
    memcpy(&text, holder, sizeof text);
    return text;
  }
  return holder;
}

// cst_GetTrayLimits: 1 with the limits, 0 no custom sizes, -1 no record.
// trayType 5 input, 6 output; key: the tray's option value.
int cst_GetTrayLimits(DdmSession* session, int trayType, WORD key, DddSizePair* minimum, DddSizePair* maximum) {
  if (!session || (trayType != 5 && trayType != 6)) return -1;
  DddRecord* rec = nullptr;
  DDMID id = trayType == 5 ? 0x8002 : 0x8003;
  if (cst_BorrowKeyedItemRecord(session, id, key, &rec) != DDD_OK || !rec) return -1;
  const auto* tray = static_cast<const DddTrayRecord*>(rec);
  DddSizePair mn = tray->minSize;
  DddSizePair mx = tray->maxSize;
  if (minimum) *minimum = mn;
  if (maximum) *maximum = mx;
  return (mx.first > 0 && mx.second > 0) ? 1 : 0;
}

// cst_GetPaperSize: a custom code's slot size, else the paper record's.
// width, length out in 0.1 mm. Returns 1, or 0 (no record, unreadable slot).
BOOL cst_GetPaperSize(const ConstraintContext* context, WORD paperCode, LONG* width, LONG* length) {
  if (!local_Usable(context) || !width || !length) return FALSE;
  if (cmn_IsCustomPaperCode(paperCode)) {
    // The slot's size as ddm_GetCustomPaper reads it (its name must read
    // too), each setting read once in a check; the slot's default name (a
    // resource text formatted at each call) is not made.
    // Read from the settings alone, it is the same throughout a check.
    if (cst_KeptCustomPaperSize(context, paperCode, width, length)) return TRUE;
    DDMID w = 0, l = 0, n = 0;
    if (!ddm_FindCustomPaperSlot(&paperCode, CMN_TYPE_WORD, &w, &l, &n, nullptr)) return FALSE;
    CstSetting sw{}, sl{}, sn{};
    if (cst_ReadSetting(context, w, &sw) != 0 || cst_ReadSetting(context, l, &sl) != 0 ||
        cst_ReadSetting(context, n, &sn) != 0)
      return FALSE;
    *width = static_cast<WORD>(val_GetUInt(sw.type, &sw.value));
    *length = static_cast<WORD>(val_GetUInt(sl.type, &sl.value));
    cst_KeepCustomPaperSize(context, paperCode, *width, *length);
    return TRUE;
  }
  DddRecord* rec = nullptr;
  if (cst_BorrowKeyedItemRecord(context->session, 0x8001, paperCode, &rec) != DDD_OK || !rec) return FALSE;
  const auto* paper = static_cast<const DddPaperRecord*>(rec);
  *width = paper->size.first;
  *length = paper->size.second;
  return TRUE;
}

// cst_CheckPaperSize: the paper's width and length as two words.
// context, out: required. Returns 1, or 0 with out cleared.
BOOL cst_CheckPaperSize(const ConstraintContext* context, WORD paperCode, CstPaperSize* out) {
  if (!out) return FALSE;
  *out = CstPaperSize{};
  LONG width = 0;
  LONG length = 0;
  if (!cst_GetPaperSize(context, paperCode, &width, &length)) return FALSE;
  out->width = static_cast<WORD>(width);
  out->length = static_cast<WORD>(length);
  return TRUE;
}

// cst_FetchRecord: a constraint record by its 1-based index.
// type 7 or 8. Returns the reader's status with *out set on 0.
int cst_FetchRecord(DdmSession* session, int type, WORD index, DddConstraintRecord** out) {
  *out = nullptr;
  if (!session) return DDD_ERR_BAD;
  DddRecord* rec = nullptr;
  int s = ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, type, index, &rec);
  if (s != DDD_OK) return s;
  if (!rec || (rec->type != 7 && rec->type != 8)) {
    ddm_FreeRecord(&rec);
    return DDD_ERR_BAD;
  }
  *out = static_cast<DddConstraintRecord*>(rec);
  return DDD_OK;
}

// --------------------------------------------------------- comparison

// cst_CompareValues: operator op on the rule's value R and the current V.
// Returns 9, 10, 11, 6, 7 or 8.
int cst_CompareValues(int op, WORD ruleType, const void* ruleValue, WORD currentType, const void* currentValue) {
  if (!ruleValue || !currentValue) return CST_NULL_VALUE;
  if (ruleType != currentType) return CST_TYPE_DIFFERS;
  switch (ruleType) {
    case 1:
    case 6: {
      if (!local_IsEqualityOp(op) && op != 2) return CST_NOT_ALLOWED;
      bool equal = ruleType == 6 ? local_StringEqual(static_cast<const WCHAR*>(ruleValue),
                                                     static_cast<const WCHAR*>(currentValue))
                                 : local_Number(1, ruleValue) == local_Number(1, currentValue);
      return (op == 2 ? !equal : equal) ? CST_TRUE : CST_FALSE;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 10: {
      long long r = local_Number(ruleType, ruleValue);
      long long v = local_Number(ruleType, currentValue);
      bool t;
      if (local_IsEqualityOp(op)) {
        t = v == r;
      } else {
        switch (op) {
          case 2: t = v != r; break;
          case 3: t = r > v; break;
          case 4: t = r >= v; break;
          case 5: t = r < v; break;
          case 6: t = r <= v; break;
          default: return CST_NOT_ALLOWED;
        }
      }
      return t ? CST_TRUE : CST_FALSE;
    }
    default:
      return CST_NOT_COMPARABLE;
  }
}

// cst_CompareItemValue: setting term.ddmid == the term's first value.
// Returns the comparison, 1 when the setting cannot be read.
int cst_CompareItemValue(const ConstraintContext* context, const ConstraintTerm* term) {
  if (!context || !term) return 1;
  CstSetting s{};
  if (cst_ReadSetting(context, static_cast<WORD>(term->ddmid), &s) != 0) return 1;
  return cst_CompareValues(1, term->value.type, local_TermValue(term->value, 0), s.type,
                           cst_ComparePointer(s.type, &s.value));
}

namespace {
BOOL local_ReadPaperContext(const ConstraintContext* context, const ConstraintChange* changed, PaperContext* out);
}  // namespace

// cst_ReadPaperContext: the values of the paper checks and their read bits.
// changed may be null. Returns 1, or 0 for a failed read or no session.
BOOL cst_ReadPaperContext(const ConstraintContext* context, const ConstraintChange* changed, PaperContext* out) {
  if (!out) return FALSE;
  *out = PaperContext{};
  if (!local_Usable(context)) return FALSE;
  // Read from the settings alone (no changed value of its own settings), it
  // is the same throughout a check.
  static constexpr DDMID kRead[] = {262, 8, 265, 13, 389, 1313, 333, 332, 266, 410, 411};
  bool plain = !changed || !changed->value;
  if (!plain) {
    plain = true;
    for (DDMID id : kRead) plain = plain && changed->id != id;
  }
  BOOL kept = FALSE;
  if (plain && cst_KeptPaperContext(context, out, &kept)) return kept;
  const BOOL read = local_ReadPaperContext(context, changed, out);
  if (plain) cst_KeepPaperContext(context, *out, read);
  return read;
}

namespace {

BOOL local_ReadPaperContext(const ConstraintContext* context, const ConstraintChange* changed, PaperContext* out) {
  WORD bits = 0;
  DWORD v = 0;
  if (!local_ReadContextValue(context, changed, 262, &v, &bits, 2)) return FALSE;
  if (v == 267) {
    bits = 0;
    if (!local_ReadContextValue(context, changed, 8, &v, &bits, 1)) return FALSE;
  }
  out->paper = static_cast<WORD>(v);
  WORD trayBits = 0;
  if (!local_ReadContextValue(context, changed, 265, &v, &trayBits, 8)) return FALSE;
  if (!cst_HasFeature(context->session, 0x10) && v == 258) {
    trayBits = 0;
    if (!local_ReadContextValue(context, changed, 13, &v, &trayBits, 4)) return FALSE;
  }
  out->tray = static_cast<WORD>(v);
  bits = static_cast<WORD>(bits | trayBits);
  WORD none = 0;
  if (!local_ReadContextValue(context, changed, 389, &v, &bits, 0x10)) return FALSE;
  out->tray389 = static_cast<WORD>(v);
  if (!local_ReadContextValue(context, changed, 1313, &out->value1313, &none, 0)) return FALSE;
  if (!local_ReadContextValue(context, changed, 333, &v, &bits, 0x800)) return FALSE;
  out->tray333 = static_cast<WORD>(v);
  if (!local_ReadContextValue(context, changed, 332, &v, &none, 0)) return FALSE;
  out->value332 = static_cast<WORD>(v);
  if (!local_ReadContextValue(context, changed, 266, &v, &bits, 0x20)) return FALSE;
  out->outTray = static_cast<WORD>(v);
  if (!local_ReadContextValue(context, changed, 410, &v, &bits, 0x40)) return FALSE;
  out->paper410 = static_cast<WORD>(v);
  if (!local_ReadContextValue(context, changed, 411, &v, &bits, 0x80)) return FALSE;
  out->paper411 = static_cast<WORD>(v);
  out->readBits = bits;
  return TRUE;
}

}  // namespace

// ------------------------------------------------------------ paper checks

// cst_CheckPaperRange: paper checks 1-3 and 5-9. Returns 1 fires, 0 not,
// 2 failed read.
int cst_CheckPaperRange(int mode, const ConstraintContext* context, const ConstraintChange* changed,
                        const DddConstraintRecord* record, WORD* bitsOut) {
  if (bitsOut) *bitsOut = 0;
  if (!record) return 2;
  if (local_ModeSkips(mode, record->word)) return 0;
  PaperContext pc{};
  if (!cst_ReadPaperContext(context, changed, &pc)) return 2;
  int check = (record->word & CST_FLAG_PAPER_MASK) >> 10;
  WORD paper = pc.paper;
  int trayType = 5;
  WORD tray = 0;
  WORD mask = 0;
  switch (check) {
    case 1: tray = pc.tray; mask = 0x0F; break;
    case 2:
      if (pc.value1313 == 0) return 0;
      tray = pc.tray389; mask = 0x13; break;
    case 3: trayType = 6; tray = pc.outTray; mask = 0x23; break;
    case 5: paper = pc.paper410; tray = 4; mask = 0x40; break;
    case 6: paper = pc.paper411; tray = 264; mask = 0x80; break;
    case 7: paper = pc.paper411; trayType = 6; tray = pc.outTray; mask = 0xA0; break;
    case 8: paper = pc.paper410; trayType = 6; tray = pc.outTray; mask = 0x60; break;
    case 9:
      if (pc.value332 == 0) return 0;
      tray = pc.tray333; mask = 0x803; break;
    default: return 0;
  }
  int fits = local_PaperFits(context, paper, trayType, tray);
  if (fits < 0) return 2;
  if (fits == 1) return 0;
  WORD bits = static_cast<WORD>(pc.readBits & mask);
  if (check == 5 || check == 6) {
    static constexpr DDMID kTrayIds[3] = {407, 408, 409};
    static constexpr WORD kTrayBits[3] = {0x100, 0x200, 0x400};
    for (int i = 0; i < 3; ++i) {
      CstSetting s{};
      WORD rc = cst_ReadChanged(context, changed, kTrayIds[i], &s);
      if (rc == 1) continue;
      if (rc != 0) return 2;
      if (local_Word(s) == tray) bits = static_cast<WORD>(bits | kTrayBits[i]);
    }
  }
  if (bitsOut) *bitsOut = bits;
  return 1;
}

// cst_CheckPaperLimits: paper check 4: a custom paper outside its record's
// custom-size range fires. Returns 1, 0, or 2 for a failed read.
int cst_CheckPaperLimits(const ConstraintContext* context, const ConstraintChange* changed, WORD* bitsOut) {
  if (bitsOut) *bitsOut = 0;
  PaperContext pc{};
  if (!cst_ReadPaperContext(context, changed, &pc)) return 2;
  if (!cmn_IsCustomPaperCode(pc.paper)) return 0;
  LONG w = 0;
  LONG l = 0;
  if (!cst_GetPaperSize(context, pc.paper, &w, &l)) return 2;
  DddRecord* rec = nullptr;
  if (cst_BorrowKeyedItemRecord(context->session, 0x8001, pc.paper, &rec) != DDD_OK || !rec) return 0;
  const auto* paper = static_cast<const DddPaperRecord*>(rec);
  bool inside = local_Inside(w, l, paper->size, paper->maxSize, false);
  return inside ? 0 : 1;
}

// cst_CheckPaperInTray: operators 7, 8, 10, 11, 12. Returns 9, 10 or 1.
// op: the condition's operator. Only custom papers count.
int cst_CheckPaperInTray(const ConstraintContext* context, const ConstraintChange* changed, int op, WORD* bitsOut) {
  if (bitsOut) *bitsOut = 0;
  PaperContext pc{};
  if (!cst_ReadPaperContext(context, changed, &pc)) return 1;
  if (!cmn_IsCustomPaperCode(pc.paper)) return CST_FALSE;
  LONG w = 0;
  LONG l = 0;
  if (!cst_GetPaperSize(context, pc.paper, &w, &l)) return 1;
  WORD tray = op == 8 ? pc.tray389 : pc.tray;
  DddSizePair mn{};
  DddSizePair mx{};
  int t = cst_GetTrayLimits(context->session, 5, tray, &mn, &mx);
  if (t < 0) return 1;
  bool outside = true;
  if (t == 1) {
    switch (op) {
      case 11: outside = !local_Inside(w, l, mn, mx, true); break;
      case 12: outside = !local_Inside(w, l, mn, mx, false) && !local_Inside(w, l, mn, mx, true); break;
      default: outside = !local_Inside(w, l, mn, mx, false); break;
    }
  }
  if (!outside) return CST_FALSE;
  if (bitsOut) *bitsOut = static_cast<WORD>(pc.readBits & (op == 8 ? 0x13 : 0x0F));
  return CST_TRUE;
}

// cst_CheckCustomPaperInSizePair: operator 9: a custom output paper outside
// the size-pair record's range. Returns 9 (bits 2), 10 or 1.
int cst_CheckCustomPaperInSizePair(const ConstraintContext* context, const ConstraintChange* changed, WORD sizeKey,
                                   WORD* bitsOut) {
  if (bitsOut) *bitsOut = 0;
  PaperContext pc{};
  if (!cst_ReadPaperContext(context, changed, &pc)) return 1;
  if (!cmn_IsCustomPaperCode(pc.paper)) return CST_FALSE;
  LONG w = 0;
  LONG l = 0;
  if (!cst_GetPaperSize(context, pc.paper, &w, &l)) return 1;
  DddRecord* rec = nullptr;
  if (cst_BorrowKeyedRecord(context->session, 17, sizeKey, &rec) != DDD_OK || !rec) return 1;
  const auto* pair = static_cast<const DddSizeRecord*>(rec);
  bool inside = local_Inside(w, l, pair->a, pair->b, false);
  if (inside) return CST_FALSE;
  if (bitsOut) *bitsOut = 2;
  return CST_TRUE;
}

// ------------------------------------------------------------ conditions

// cst_EvalCondition: one condition. Returns 1 true, 0 false, 2 error.
// changed, itemRecord may be null; bitsOut receives the paper bits.
int cst_EvalCondition(const ConstraintContext* context, const ConstraintChange* changed,
                      const ConstraintCondition* condition, const DddRecord* itemRecord, WORD* bitsOut) {
  if (bitsOut) *bitsOut = 0;
  if (!local_Usable(context) || !condition) return 2;
  const DddAttribute& a = condition->attr;
  DDMID id = static_cast<WORD>(a.ddmid);
  if (a.op == 9) {
    WORD key = 0;
    bool own = changed && changed->id == id && itemRecord &&
               (((itemRecord->type == 3 || itemRecord->type == 4) && a.value.count == 0) ||
                local_OptionValueEquals(itemRecord, a.value));
    if (own) {
      key = local_SizeKey(itemRecord);
    } else {
      DdmValue holder = local_Holder(a.value, local_TermValue(a.value, 0));
      DddRecord* rec = nullptr;
      // The model name (DDMIDs 1 and 259) is no record: false, as without one.
      int s = cst_BorrowItemRecord(context->session, id, a.value.count ? &holder : nullptr, &rec);
      if (s != DDD_OK || !rec) return 0;
      key = local_SizeKey(rec);
    }
    if (key == 0) return 0;
    WORD bits = 0;
    int r = cst_CheckCustomPaperInSizePair(context, changed, key, &bits);
    if (r == CST_TRUE) {
      if (bitsOut) *bitsOut = bits;
      return 1;
    }
    return r == CST_FALSE ? 0 : 2;
  }
  CstSetting s{};
  WORD rc = cst_ReadSetting(context, id, &s);
  if (rc == 1) return 0;
  if (rc != 0) return 2;
  // A value table is expanded into a copy: the record's own term stays as read.
  DddValue expanded;
  const DddValue* term = &a.value;
  if (a.value.type == DDD_VT_TABLE) {
    expanded = a.value;
    if (ddd_ExpandValueTable(local_Main(context), &expanded) != DDD_OK) return 2;
    term = &expanded;
  }
  const DddValue& values = *term;
  if (values.count == 0 || !values.data) return 2;
  const void* current = cst_ComparePointer(s.type, &s.value);
  bool result = a.op == 2;
  for (DWORD i = 0; i < values.count; ++i) {
    int r = cst_CompareValues(a.op, values.type, local_TermValue(values, i), s.type, current);
    if (r != CST_TRUE && r != CST_FALSE) return 2;
    if (a.op == 2) {
      if (r == CST_FALSE) {
        result = false;
        break;
      }
    } else if (r == CST_TRUE) {
      result = true;
      break;
    }
  }
  if (result && (a.op == 7 || a.op == 8 || (a.op >= 10 && a.op <= 12))) {
    WORD bits = 0;
    int r = cst_CheckPaperInTray(context, changed, a.op, &bits);
    if (r == CST_TRUE) {
      if (bitsOut) *bitsOut = bits;
      return 1;
    }
    return r == CST_FALSE ? 0 : 2;
  }
  return result ? 1 : 0;
}

namespace {

// A term that shares the values of another (a narrowed view of a trigger
// whose values stay where the record keeps them).
DddAttribute local_TermView(const DddAttribute& a) {
  DddAttribute t;
  t.id = a.id;
  t.op = a.op;
  t.ddmid = a.ddmid;
  t.value.type = a.value.type;
  t.value.size = a.value.size;
  t.value.count = a.value.count;
  t.value.data = a.value.data;
  return t;
}

// The chains of a record whose trigger is the given term (the record's
// own, or one of its values).
int local_EvalConditions(int mode, int recordKind, HANDLE printer, const ConstraintContext* context,
                         const ConstraintChange* changed, const DddRecord* itemRecord,
                         const DddConstraintRecord* record, const DddAttribute& triggerTerm, WORD** idList,
                         WORD* idCount, WORD* bitsOut) {
  if (bitsOut) *bitsOut = 0;
  if (!record) return 2;
  if (local_ModeSkips(mode, record->word)) return 0;
  bool wantIds = idList && idCount;
  if (recordKind == 1) {
    ConstraintCondition trigger{local_TermView(triggerTerm), 0};
    WORD bits = 0;
    int r = cst_EvalCondition(context, nullptr, &trigger, itemRecord, &bits);
    if (r == 2) return 2;
    if (wantIds && cst_AddId(static_cast<WORD>(triggerTerm.ddmid), CST_CHANGED_INLINE, idList, idCount) != 0)
      return 2;
    return r == 0 ? 1 : 0;
  }
  const std::vector<DddCondition>& c = record->conditions;
  const size_t n = c.size();
  // The DDMIDs of the chain being walked; chains are short.
  struct ChainIds {
    WORD inlineIds[16];
    std::vector<WORD> more;
    size_t count = 0;
    void push_back(WORD id) {
      if (count == 16) more.assign(inlineIds, inlineIds + 16);
      if (count < 16) {
        inlineIds[count] = id;
      } else {
        more.push_back(id);
      }
      ++count;
    }
    void clear() {
      count = 0;
      more.clear();
    }
    const WORD* data() const { return count > 16 ? more.data() : inlineIds; }
    size_t size() const { return count; }
  } local;
  WORD bits = 0;
  WORD firedBits = 0;
  bool fired = false;
  size_t i = 0;
  auto endsChain = [&](size_t k) { return c[k].link == CST_LINK_END || c[k].link == CST_LINK_END2; };
  while (i < n) {
    WORD b = 0;
    int r = cst_EvalCondition(context, changed, &c[i], itemRecord, &b);
    if (r == 2) return 2;
    if (r == 1) {
      bits = static_cast<WORD>(bits | b);
      local.push_back(static_cast<WORD>(c[i].attr.ddmid));
      size_t j = i;
      while (c[j].link == CST_LINK_OR && j + 1 < n) ++j;  // the rest of the or-run
      i = j + 1;
      if (!endsChain(j)) continue;
      bool dismissed = false;
      if (mode == 1 || mode == 3) {
        int s = cst_CheckResetIds(printer, context, local.data(), static_cast<int>(local.size()));
        if (s == 2) return 2;
        dismissed = s == 1;
      }
      if (!dismissed) {
        fired = true;
        firedBits = static_cast<WORD>(firedBits | bits);
        if (!wantIds) break;
        if (cst_AddIds(CST_CHANGED_INLINE, idList, idCount, local.data(), static_cast<int>(local.size())) != 0)
          return 2;
      }
      bits = 0;
      local.clear();
    } else if (c[i].link == CST_LINK_OR) {
      ++i;
    } else {
      // Skip to the end of the chain; without a later end the walk goes on.
      size_t k = i;
      while (k < n && !endsChain(k)) ++k;
      i = k < n ? k + 1 : i + 1;
      bits = 0;
      local.clear();
    }
  }
  if (bitsOut) *bitsOut = firedBits;
  return fired ? 1 : 0;
}

// cst_EvalRecord with the given trigger term. known: the changed setting's
// value as the caller read it for this record (null: a failed read), or
// nullptr with readIt set to read it here.
int local_EvalRecord(int mode, int collect, int recordKind, HANDLE printer, const ConstraintContext* context,
                     const ConstraintChange* changed, const DddConstraintRecord* record, const DddAttribute& t,
                     ConflictResult* result, const DddRecord* itemRecord, WORD** idList, WORD* idCount,
                     WORD* bitsOut, bool readIt, const CstSetting* known) {
  if (bitsOut) *bitsOut = 0;
  if (!record || !changed) return 2;
  if (collect && result && cst_CollectRelatedIds(recordKind, result, record) == 2) return 2;
  if (record->conditions.empty()) return 3;
  if (t.value.count > 0) {
    if (changed->id != static_cast<WORD>(t.ddmid)) return 2;
    CstSetting read{};
    if (readIt) {
      if (cst_ReadChanged(context, changed, changed->id, &read) != 0) return 2;
      known = &read;
    } else if (!known) {
      return 2;
    }
    const CstSetting& s = *known;
    bool any = false;
    for (DWORD i = 0; i < t.value.count; ++i) {
      int r = cst_CompareValues(t.op, t.value.type, local_TermValue(t.value, i), s.type,
                                cst_ComparePointer(s.type, &s.value));
      if (r == CST_TRUE) {
        any = true;
        break;
      }
      if (r != CST_FALSE) return 2;
    }
    if (!any) return 0;
  }
  return local_EvalConditions(mode, recordKind, printer, context, changed, itemRecord, record, t, idList, idCount,
                              bitsOut);
}

}  // namespace

// cst_EvalConditions: the record's chains. Returns 1 fired, 0 not, 2 error.
// recordKind 0 type 7, 1 type 8; idList may be null.
int cst_EvalConditions(int mode, int recordKind, HANDLE printer, const ConstraintContext* context,
                       const ConstraintChange* changed, const DddRecord* itemRecord,
                       const DddConstraintRecord* record, WORD** idList, WORD* idCount, WORD* bitsOut) {
  if (!record) {
    if (bitsOut) *bitsOut = 0;
    return 2;
  }
  return local_EvalConditions(mode, recordKind, printer, context, changed, itemRecord, record, record->attr, idList,
                              idCount, bitsOut);
}

// cst_CollectRelatedIds: the DDMIDs a record involves into the related list.
// recordKind 0 type 7, 1 type 8. Returns 0, or 1 / 2 from the list.
int cst_CollectRelatedIds(int recordKind, ConflictResult* result, const DddConstraintRecord* record) {
  if (!result || !record) return 1;
  // One bit for each DDMID listed so far (by its low six bits): a DDMID
  // whose bit is clear is not listed and goes to the end of the list
  // without a search while the list has room inline.
  unsigned long long listed = 0;
  for (WORD i = 0; result->related && i < result->relatedCount; ++i) listed |= 1ull << (result->related[i] & 63);
  auto add = [&](WORD id) {
    const unsigned long long bit = 1ull << (id & 63);
    if (result->related == result->relatedInline) {
      // Inline, a DDMID is looked for only when its bit is set, and goes
      // to the end while there is room (cst_AddId's answer without a call).
      if (listed & bit) {
        for (WORD i = 0; i < result->relatedCount; ++i) {
          if (result->related[i] == id) return 0;
        }
      }
      listed |= bit;
      if (result->relatedCount < CST_RELATED_INLINE) {
        result->related[result->relatedCount++] = id;
        return 0;
      }
    }
    return cst_AddId(id, CST_RELATED_INLINE, &result->related, &result->relatedCount);
  };
  if (recordKind == 1) return add(static_cast<WORD>(record->attr.ddmid));
  for (const DddCondition& c : record->conditions) {
    int s = add(static_cast<WORD>(c.attr.ddmid));
    if (s != 0) return s;
  }
  static constexpr WORD kByCheck[10][5] = {
      {0},          {262, 8, 265, 13, 0}, {262, 8, 389, 0}, {262, 8, 266, 0}, {0},
      {410, 0},     {411, 0},             {411, 266, 0},    {410, 266, 0},    {262, 8, 333, 0},
  };
  int check = (record->word & CST_FLAG_PAPER_MASK) >> 10;
  if (check >= 10) return 0;
  for (const WORD* p = kByCheck[check]; *p != 0; ++p) {
    int s = add(*p);
    if (s != 0) return s;
  }
  return 0;
}

// cst_EvalRecord: trigger and chains. Returns 3, 1, 0 or 2.
// collect: add the record's related ids to result.
int cst_EvalRecord(int mode, int collect, int recordKind, HANDLE printer, const ConstraintContext* context,
                   const ConstraintChange* changed, DddConstraintRecord* record, ConflictResult* result,
                   const DddRecord* itemRecord, WORD** idList, WORD* idCount, WORD* bitsOut) {
  if (!record) {
    if (bitsOut) *bitsOut = 0;
    return 2;
  }
  return local_EvalRecord(mode, collect, recordKind, printer, context, changed, record, record->attr, result,
                          itemRecord, idList, idCount, bitsOut, true, nullptr);
}

// cst_CheckConstraints: the item's records of one kind. Returns 0, 1, 2.
// collect: record into result, else apply actions.
int cst_CheckConstraints(int mode, int collect, int recordKind, HANDLE printer, const ConstraintContext* context,
                         const ConstraintChange* changed, ConflictResult* result, const DddRecord* itemRecord,
                         WORD** changedIds, WORD* changedCount, WORD** idList, WORD* idCount) {
  if (!local_Usable(context) || !changed || !itemRecord || (collect && !result)) return 1;
  const std::vector<WORD>* list = nullptr;
  if (itemRecord->type == 3 || itemRecord->type == 4) {
    const auto* item = static_cast<const DddItemRecord*>(itemRecord);
    list = recordKind == 0 ? &item->list2 : &item->list3;
  } else if (itemRecord->type == 13 || itemRecord->type == 14) {
    const auto* option = static_cast<const DddOptionRecord*>(itemRecord);
    list = recordKind == 0 ? &option->list1 : &option->list2;
  } else {
    return 1;
  }
  if (list->empty()) return 0;
  CstSetting current{};
  bool haveCurrent = cst_ReadChanged(context, changed, changed->id, &current) == 0;
  // Nothing is written while records are only collected, and a changed
  // value stays what it is: the value read here serves every record.
  const bool currentHolds = collect || changed->value;
  // A check that wants only the kind of conflict lists neither the records
  // nor the DDMIDs they involve.
  const bool statusOnly = collect && cst_CheckWantsStatusOnly(context);
  const int related = collect && !statusOnly;
  for (WORD index : *list) {
    // Lent by the session: the trigger's value table is expanded in place
    // once, the values tried below are put back before the next record.
    DddConstraintRecord* rec = nullptr;
    if (cst_BorrowRecord(context->session, recordKind == 0 ? 7 : 8, index, &rec) != DDD_OK) return 1;
    DddValue& tv = rec->attr.value;
    if (tv.type == DDD_VT_TABLE && ddd_ExpandValueTable(&context->session->main, &tv) != DDD_OK) continue;
    const DWORD savedCount = tv.count;
    // The values tried: of several 16-bit values under operator 1 only the
    // one equal to the changed value (none: the record is skipped), else
    // each in turn.
    DWORD first = 0;
    DWORD end = savedCount > 1 ? savedCount : 1;
    if (savedCount > 1 && tv.size == 2 && rec->attr.op == 1) {
      end = 0;
      for (DWORD i = 0; i < savedCount && haveCurrent; ++i) {
        if (cst_CompareValues(1, tv.type, local_TermValue(tv, i), current.type,
                              cst_ComparePointer(current.type, &current.value)) == CST_TRUE) {
          first = i;
          end = i + 1;
          break;
        }
      }
    }
    int status = 0;
    for (DWORD i = first; i < end; ++i) {
      // The value tried, as a term of its own: the lent record stays as it is.
      DddAttribute trigger = local_TermView(rec->attr);
      if (savedCount > 1) {
        trigger.value.data = local_TermValue(tv, i);
        trigger.value.count = 1;
      }
      WORD bits = 0;
      int r = local_EvalRecord(mode, related, recordKind, printer, context, changed, rec, trigger, result, itemRecord,
                               idList, idCount, &bits, !currentHolds, haveCurrent ? &current : nullptr);
      if (r != 1 && r != 3) continue;
      int check = (rec->word & CST_FLAG_PAPER_MASK) >> 10;
      if (check != 0) {
        WORD paperBits = 0;
        int p = check == 4 ? cst_CheckPaperLimits(context, changed, &paperBits)
                           : cst_CheckPaperRange(mode, context, changed, rec, &paperBits);
        if (p == 2) {
          status = 1;
          break;
        }
        if (p != 1) continue;
        bits = static_cast<WORD>(bits | paperBits);
      }
      if (collect) {
        int s = statusOnly        ? 0
                : recordKind == 0 ? cst_AddId(index, CST_RECORD_INLINE, &result->list7, &result->count7)
                                  : cst_AddId(index, CST_RECORD_INLINE, &result->list8, &result->count8);
        if (s != 0) {
          status = 2;
          break;
        }
        result->status = cst_SetStatus(result->status, static_cast<WORD>(rec->word & CST_FLAG_KIND_MASK));
        result->involvedBits = static_cast<SHORT>(result->involvedBits | bits);
      } else if (cst_ApplyActions(context, rec, changedIds, changedCount) == 1) {
        status = 1;
      }
      break;
    }
    if (status != 0) return status;
  }
  return 0;
}

// ------------------------------------------------------------------ actions

// cst_SetItemValue: writes one value. Returns 0 written, 1 otherwise.
// item: {DDMID, type, value in holder layout}.
int cst_SetItemValue(const ConstraintContext* context, const CstItemValue* item) {
  if (!context || !item || !item->value) return 1;
  DWORD size = 0;
  switch (item->type) {
    case 1:
    case 4:
    case 5:
    case 10: size = 4; break;
    case 2:
    case 3: size = 2; break;
    case 8: size = 1; break;
    case 6: {
      const WCHAR* text = nullptr;
      memcpy(&text, item->value, sizeof text);
      if (!text) return 1;
      DWORD n = 0;
      while (text[n] != 0) ++n;
      size = (n + 1) * 2;
      break;
    }
    default: return 1;
  }
  const WORD rc = fmap_SetValue(item->id, context->devmode, context->printerData, item->type, size, item->value);
  cst_ForgetReads();
  return rc == 0 ? 0 : 1;
}

// cst_ApplyActions: writes the record's actions. Returns 3, 4 or 1 (2 when
// the changed-id list cannot grow).
int cst_ApplyActions(const ConstraintContext* context, const DddConstraintRecord* record, WORD** changedIds,
                     WORD* changedCount) {
  if (!local_Usable(context) || !record) return 1;
  if (record->actions.empty()) return 3;
  for (const DddAttribute& a : record->actions) {
    DDMID id = static_cast<WORD>(a.ddmid);
    if (a.value.count == 0 || !a.value.data) return 1;
    DdmValue holder = local_Holder(a.value, a.value.data);
    DdmValue fallback{};
    WORD fallbackType = 0;
    BOOL owned = FALSE;
    if (a.value.size == 2 && (holder.u16 == 0x8000 || holder.u16 == 0x8001)) {
      DDMID from = holder.u16 == 0x8000 ? id : 8;
      if (!cst_GetItemDefault(context->session, from, &fallback, &fallbackType, &owned)) return 1;
      holder = DdmValue{};
      if (a.value.type == CMN_TYPE_WSTR) {
        holder.text = fallback.text;
      } else {
        holder.u32 = fallback.u32;
      }
    }
    CstItemValue item{id, a.value.type, &holder};
    int w = cst_SetItemValue(context, &item);
    if (owned) ddm_FreeItemValue(&fallback, fallbackType);
    if (w != 0) return 1;
    if (changedIds && changedCount && *changedIds && cst_AddId(id, CST_CHANGED_INLINE, changedIds, changedCount) != 0)
      return 2;
  }
  return 4;
}
