// Conflict check of one changed setting: the settings database's rules, the
// settings checked by built-in rules, ranges, the dispatch by check kind, the
// string-reset notice, the poster check, and applying resolving values.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/cst.h"
#include "common/ddd.h"
#include "common/devmode.h"
#include "common/module.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/text.h"
#include "common/ui-state.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

struct ChangedIds {
  WORD inlineBuffer[CST_CHANGED_INLINE] = {};
  WORD* list = inlineBuffer;
  WORD count = 0;
  ~ChangedIds() {
    if (list != inlineBuffer) cst_FreeIdList(CST_CHANGED_INLINE, inlineBuffer, &list, &count);
  }
  int add(WORD id) { return cst_AddId(id, CST_CHANGED_INLINE, &list, &count); }
};

// A result of the check's own, on the stack: its lists start inline and
// only a list that grows past them takes memory.
struct ResultHolder {
  ConflictResult record{};
  ConflictResult* r = &record;
  ResultHolder() {
    record.list7 = record.inline7;
    record.list8 = record.inline8;
    record.related = record.relatedInline;
  }
  // A copy of from, as copy makes it, without clearing the record first;
  // *ok is false without memory.
  ResultHolder(const ConflictResult* from, bool* ok) : record(*from) {
    record.list7 = record.inline7;
    record.list8 = record.inline8;
    record.related = record.relatedInline;
    if (listsInline(from)) {
      *ok = true;
      return;
    }
    std::memset(&record, 0, sizeof record);
    record.list7 = record.inline7;
    record.list8 = record.inline8;
    record.related = record.relatedInline;
    *ok = cst_CopyResult(r, from) != FALSE;
  }
  // Going with it: only a grown list is freed.
  ~ResultHolder() {
    if (record.list7 != record.inline7) GlobalFree(record.list7);
    if (record.list8 != record.inline8) GlobalFree(record.list8);
    if (record.related != record.relatedInline) GlobalFree(record.related);
  }
  ResultHolder(const ResultHolder&) = delete;
  ResultHolder& operator=(const ResultHolder&) = delete;
  // True when every list of from is in its inline buffer.
  static bool listsInline(const ConflictResult* from) {
    return from->count7 <= CST_RECORD_INLINE && from->count8 <= CST_RECORD_INLINE &&
           from->relatedCount <= CST_RELATED_INLINE && from->list7 == from->inline7 && from->list8 == from->inline8 &&
           from->related == from->relatedInline;
  }
  // Becomes a copy of from (a fresh holder): the record as it is when its
  // lists fit inline, else with lists of its own. false without memory.
  bool copy(const ConflictResult* from) {
    if (!listsInline(from)) return cst_CopyResult(r, from) != FALSE;
    record = *from;
    record.list7 = record.inline7;
    record.list8 = record.inline8;
    record.related = record.relatedInline;
    return true;
  }
};

// One check of the settings: the session's index found current and each
// setting read once (see cst_BeginCheck).
struct CheckScope {
  CstCheckScope outer;
  explicit CheckScope(const ConstraintContext* context) : outer(cst_BeginCheck(context, FALSE)) {}
  ~CheckScope() { cst_EndCheck(outer); }
  CheckScope(const CheckScope&) = delete;
  CheckScope& operator=(const CheckScope&) = delete;
};

bool local_InList(const WORD* zeroTerminated, WORD id) {
  if (!zeroTerminated) return false;
  for (; *zeroTerminated != 0; ++zeroTerminated) {
    if (*zeroTerminated == id) return true;
  }
  return false;
}

bool local_UserStringEmpty(const ConstraintContext* c, const ConstraintChange* ch, bool* empty) {
  CstSetting s{};
  if (cst_ReadChanged(c, ch, 297, &s) != 0) return false;
  const WCHAR* text = s.type == CMN_TYPE_WSTR ? s.value.text : nullptr;
  *empty = !text || text[0] == 0;
  return true;
}

bool local_PosterOn(const ConstraintContext* c, const ConstraintChange* ch, bool* on) {
  CstSetting s{};
  if (cst_ReadChanged(c, ch, 321, &s) != 0) return false;
  *on = val_GetInt(s.type, &s.value) == 1;
  return true;
}

bool local_Number(const ConstraintContext* c, const ConstraintChange* ch, DDMID id, LONG* out) {
  CstSetting s{};
  if (cst_ReadChanged(c, ch, id, &s) != 0) return false;
  *out = val_GetInt(s.type, &s.value);
  return true;
}

// Loads resource string id of the resource module into out (chars).
bool local_LoadString(UINT id, WCHAR* out, int chars) {
  out[0] = 0;
  HMODULE resources = cmn_GetResourceModule();
  if (!resources) return false;
  return LoadStringW(resources, id, out, chars) > 0;
}

// An allocated zero-terminated copy of ids.
WORD* local_AllocIds(const WORD* ids, WORD count, DDMID tail) {
  WORD* out = static_cast<WORD*>(GlobalAlloc(GPTR, (count + (tail ? 2 : 1)) * sizeof(WORD)));
  if (!out) return nullptr;
  std::copy(ids, ids + count, out);
  if (tail) out[count++] = tail;
  out[count] = 0;
  return out;
}

// The printable size of a paper for the poster check.
bool local_PrintableSize(const ConstraintContext* c, WORD code, LONG* w, LONG* l) {
  bool custom = cmn_IsCustomPaperCode(code);
  DddRecord* rec = nullptr;
  if (cst_BorrowKeyedItemRecord(c->session, 0x8001, code, &rec) != DDD_OK || !rec) return false;
  const auto* p = static_cast<const DddPaperRecord*>(rec);
  if (custom) {
    LONG cw = 0;
    LONG cl = 0;
    if (!cst_GetPaperSize(c, code, &cw, &cl)) return false;
    *w = std::clamp<LONG>(cw - p->marginLeftTop.first - p->marginRightBottom.first, p->image.first,
                          std::max<LONG>(p->image.first, p->maxImage.first));
    *l = std::clamp<LONG>(cl - p->marginLeftTop.second - p->marginRightBottom.second, p->image.second,
                          std::max<LONG>(p->image.second, p->maxImage.second));
  } else {
    *w = p->image.first;
    *l = p->image.second;
  }
  return true;
}

}  // namespace

// cst_AddRelatedIds: the built-in related DDMIDs of a setting.
// Returns 0 or a list error.
int cst_AddRelatedIds(DDMID id, ConflictResult* result) {
  if (!result) return 1;
  static constexpr WORD k272[] = {271, 270, 293, 1314, 0};
  static constexpr WORD kFinish[] = {271, 270, 293, 0};
  static constexpr WORD kEdge[] = {293, 270, 0};
  static constexpr WORD k296[] = {297, 0};
  static constexpr WORD k301[] = {300, 0};
  static constexpr WORD k303[] = {1288, 0};
  static constexpr WORD kStamp[] = {296, 297, 0};
  static constexpr WORD k1289[] = {270, 0};
  static constexpr WORD k5121[] = {5127, 0};
  const WORD* ids = nullptr;
  if (id == 272) ids = k272;
  else if ((id >= 274 && id <= 277) || (id >= 282 && id <= 285) || id == 1314) ids = kFinish;
  else if (id >= 278 && id <= 281) ids = kEdge;
  else if (id == 296) ids = k296;
  else if (id == 301) ids = k301;
  else if (id == 303) ids = k303;
  else if (id == 1286 || (id >= 36865 && id <= 36867)) ids = kStamp;
  else if (id == 1289) ids = k1289;
  else if (id == 5121) ids = k5121;
  if (!ids) return 0;
  for (; *ids != 0; ++ids) {
    int s = cst_AddId(*ids, CST_RELATED_INLINE, &result->related, &result->relatedCount);
    if (s != 0) return s;
  }
  return 0;
}

// cst_HasBuiltInRule: 1 for the settings cst_CheckSpecialItem handles
// itself (those it does not answer 6 for), else 0.
BOOL cst_HasBuiltInRule(DDMID id) {
  switch (id) {
    case 293: case 321: case 1284: case 1333: case 5138: case 1286: case 36866: case 36865: case 36867:
      return TRUE;
    default:
      return FALSE;
  }
}

// cst_BuiltInRuleMayConflict: 1 for the built-in rules whose answer can be a
// conflict; 1284 always answers 6 and 1333 and 5138 always 0, whatever the
// settings.
BOOL cst_BuiltInRuleMayConflict(DDMID id) {
  return cst_HasBuiltInRule(id) && id != 1284 && id != 1333 && id != 5138;
}

// cst_CheckSpecialItem: the built-in rules. Returns 0 handled, 6 not
// special, 1 error, 2 out of memory.
int cst_CheckSpecialItem(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                         const ConflictResult* previous, ConflictResult* result, WORD** changedIds, WORD* count) {
  (void)previous;
  if (!context || !changed || !result) return 1;
  auto addIds = [&](std::initializer_list<WORD> ids) {
    if (!changedIds || !count || !*changedIds) return 0;
    for (WORD id : ids) {
      int s = cst_AddId(id, CST_CHANGED_INLINE, changedIds, count);
      if (s != 0) return s;
    }
    return 0;
  };
  const DDMID id = changed->id;
  int listError = 0;
  bool posterOn = false;
  bool empty = true;
  switch (id) {
    case 293: {
      if (!changed->value) {
        result->status = 0;
        break;
      }
      if (changed->type != CMN_TYPE_WORD) return 1;
      WORD v = 0;
      memcpy(&v, changed->value, sizeof v);
      WORD osClass = 0;
      result->status = (v == 3 && dm_IsOsClassOld(&osClass) == 0) ? 1 : 0;
      break;
    }
    case 321: {
      LONG v = 0;
      if (!local_Number(context, changed, 321, &v) || !local_UserStringEmpty(context, changed, &empty)) return 1;
      if (changed->value && v == 1 && !empty) {
        result->status = 3;
        listError = addIds({297});
      } else {
        result->status = 0;
      }
      break;
    }
    case 1284:
      result->status = 6;
      break;
    case 1333:
    case 5138:
      result->status = 0;
      break;
    case 1286:
    case 36866:
      if (!local_PosterOn(context, changed, &posterOn) || !local_UserStringEmpty(context, changed, &empty)) return 1;
      if (!changed->value && (posterOn || empty)) {
        result->status = 1;
        listError = addIds({296, 297});
      } else {
        result->status = 0;
      }
      break;
    case 36865: {
      if (!local_PosterOn(context, changed, &posterOn)) return 1;
      if (!changed->value && posterOn) {
        result->status = 1;
        listError = addIds({296});
        break;
      }
      DWORD stamps = 0;
      if (stp_CountStamps(printer, &stamps, context->session) != STP_OK) return 1;
      if (stamps >= STP_MAX_USER_STAMPS) {
        result->status = 8;
        listError = addIds({297});
      } else {
        result->status = 0;
      }
      break;
    }
    case 36867: {
      if (!local_PosterOn(context, changed, &posterOn)) return 1;
      CstSetting s{};
      if (cst_ReadChanged(context, changed, 297, &s) != 0) return 1;
      const WCHAR* name = s.type == CMN_TYPE_WSTR ? s.value.text : nullptr;
      empty = !name || name[0] == 0;
      bool bad = posterOn || empty || stp_IsStampNameUsed(printer, name, context->session) != 1;
      if (!changed->value && bad) {
        result->status = 1;
        listError = addIds({296, 297});
      } else {
        result->status = 0;
      }
      break;
    }
    case 298:
    case 301:
    case 303:
    case 5121:
    default:
      return 6;
  }
  if (listError != 0) return listError;
  return cst_AddRelatedIds(id, result);
}

// cst_CheckItemRules: the settings database's records of the changed item.
// Returns 0, 1, 2, or 6 when nothing applies.
int cst_CheckItemRules(int mode, HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                       const WORD* restrictIds, const ConflictResult* previous, ConflictResult* result,
                       WORD** changedIds, WORD* count, int noValue) {
  if (!context || !context->session || !changed || !result) return 1;
  if (restrictIds) {
    bool hit = local_InList(restrictIds, changed->id);
    for (WORD i = 0; previous && !hit && i < previous->relatedCount; ++i)
      hit = local_InList(restrictIds, previous->related[i]);
    if (!hit) return 6;
  }
  const void* lookup = (changed->value && noValue != 1) ? changed->value : nullptr;
  // Lent by the session. The model name (DDMIDs 1 and 259) has no rules.
  DddRecord* rec = nullptr;
  int s = cst_BorrowItemRecord(context->session, changed->id, lookup, &rec);
  if (s == DDD_ERR_NO_MEMORY) return 2;  // not the same as a setting without rules
  if (s != DDD_OK || !rec) return 6;
  int answer = 0;
  if (rec->type == 3 || rec->type == 4 || rec->type == 13 || rec->type == 14) {
    // An empty list comes to 0 without a call (with the database open).
    const bool item = rec->type == 3 || rec->type == 4;
    const std::vector<WORD>& first = item ? static_cast<const DddItemRecord*>(rec)->list2
                                          : static_cast<const DddOptionRecord*>(rec)->list1;
    const std::vector<WORD>& second = item ? static_cast<const DddItemRecord*>(rec)->list3
                                           : static_cast<const DddOptionRecord*>(rec)->list2;
    const bool open = context->session->main.open;
    if (!open || !first.empty())
      answer = cst_CheckConstraints(mode, 1, 0, printer, context, changed, result, rec, nullptr, nullptr, changedIds,
                                    count);
    if (answer == 0 && (!open || !second.empty()))
      answer = cst_CheckConstraints(mode, 1, 1, printer, context, changed, result, rec, nullptr, nullptr,
                                    changedIds, count);
  }
  return answer;
}

// cst_CheckItem: checks a changed setting into result.
// Returns 0, 1 bad arguments or error, 2 out of memory.
int cst_CheckItem(int mode, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData, const WORD* restrictIds, DDMID id, WORD type, const void* value,
                  ConflictResult* result, WORD** changedIds, int noValue) {
  if (changedIds) *changedIds = nullptr;
  if (!session || !devmode || !printerData || !result) return 1;
  ConstraintContext context{session, devmode, printerData};
  CheckScope scope(&context);
  ConstraintChange changed{id, type, value};
  if (mode == 1 && value) {
    bool copied = false;
    ResultHolder current(result, &copied);
    if (!copied) return 2;
    int s = cst_CheckItem(1, printer, session, devmode, printerData, restrictIds, id, type, nullptr, current.r,
                          nullptr, noValue);
    WORD st = current.r->status;
    if (s == 0 && (st == 1 || st == 6 || st == 7 || st == 8)) {
      if (!cst_CopyResult(result, current.r)) return 2;
      result->status = 0;
      return 0;
    }
  }
  bool copied = false;
  ResultHolder saved(result, &copied);
  if (!copied) return 2;
  cst_ResetResult(result);
  if (!printer) return 1;
  // A failure leaves the result as it came (inline lists copy without memory).
  auto fail = [&](int code) {
    cst_CopyResult(result, saved.r);
    return code;
  };
  ChangedIds ids;
  int special = cst_CheckSpecialItem(printer, &context, &changed, saved.r, result, &ids.list, &ids.count);
  if (special != 0 && special != 6) return fail(special);
  int rules =
      cst_CheckItemRules(mode, printer, &context, &changed, restrictIds, saved.r, result, &ids.list, &ids.count,
                         noValue);
  if (rules != 0 && rules != 6) return fail(rules);
  if (rules == 6 && special == 6) {
    if (!cst_CopyResult(result, saved.r)) return 2;
  }
  if (ids.count == 0 || !changedIds) return 0;
  // The list ends with the changed DDMID itself, even when a chain named it.
  WORD* end = std::remove(ids.list, ids.list + ids.count, id);
  WORD* out = local_AllocIds(ids.list, static_cast<WORD>(end - ids.list), id);
  if (!out) return fail(2);
  *changedIds = out;
  return 0;
}

namespace {

// One pass of cst_CheckItem over a fresh result: the built-in rule, then
// the records. Returns 0 (both not applicable leave the result empty) or
// the failing pass's code.
int local_StatusPass(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                     ConflictResult* result, ChangedIds* ids) {
  if (!printer) return 1;
  // Without a restriction no earlier result is looked at.
  int special = cst_CheckSpecialItem(printer, context, changed, nullptr, result, &ids->list, &ids->count);
  if (special != 0 && special != 6) return special;
  int rules = cst_CheckItemRules(1, printer, context, changed, nullptr, nullptr, result, &ids->list, &ids->count, 0);
  if (rules != 0 && rules != 6) return rules;
  if (rules == 6 && special == 6) cst_ResetResult(result);
  return 0;
}

}  // namespace

// cst_CheckItemStatus: see the header.
int cst_CheckItemStatus(HANDLE printer, const ConstraintContext* context, DDMID id, WORD type, const void* value,
                        WORD* status, WORD** changedIds) {
  if (changedIds) *changedIds = nullptr;
  if (!status) return 1;
  *status = 0;
  if (!context || !context->session || !context->devmode || !context->printerData) return 1;
  CheckScope scope(context);
  if (value) {
    // The setting without its value first: a conflict there that its own
    // value cannot mend lets it go on.
    ResultHolder current;
    ChangedIds ignored;
    const ConstraintChange bare{id, type, nullptr};
    const int s = local_StatusPass(printer, context, &bare, current.r, &ignored);
    const WORD st = current.r->status;
    if (s == 0 && (st == 1 || st == 6 || st == 7 || st == 8)) return 0;
  }
  ResultHolder checked;
  ChangedIds ids;
  const ConstraintChange changed{id, type, value};
  const int s = local_StatusPass(printer, context, &changed, checked.r, &ids);
  if (s != 0) return s;
  *status = checked.r->status;
  // Of a setting that goes on the caller keeps no list.
  if (ids.count == 0 || !changedIds || *status == 0) return 0;
  WORD* end = std::remove(ids.list, ids.list + ids.count, id);
  WORD* out = local_AllocIds(ids.list, static_cast<WORD>(end - ids.list), id);
  if (!out) return 2;
  *changedIds = out;
  return 0;
}

// cst_CheckValueRange: the changed value against its range.
// Returns 9, 11 (mode out 2, message filled), 3 no value, 1 error.
int cst_CheckValueRange(const ConstraintContext* context, const ConstraintChange* changed, ConflictResult* result,
                        int* modeOut, RangeMessage* message) {
  (void)result;
  if (!context || !context->session || !changed) return 1;
  if (!changed->value) return 3;
  const LONG v = val_GetInt(changed->type, changed->value);
  if (message && (message->flags & CST_RANGE_BUILTIN)) {
    LONG low = 0;
    LONG high = 0;
    LONG divisor = 1;
    bool shift = false;
    if (changed->id == 306) { low = 7; high = 600; }
    else if (changed->id == 359) { low = 5; high = 24; }
    else if (changed->id == 385) { low = 50; high = 240; divisor = 10; }
    else if (changed->id >= 309 && changed->id <= 311) { low = -900; high = 900; divisor = 10; shift = true; }
    else return 1;
    if (v >= low && v <= high) return 9;
    local_LoadString(shift ? CST_STR_SHIFT_VALUE : CST_STR_VALUE_ENTERED, message->text, CST_RANGE_TEXT_CHARS);
    if (shift) {
      message->minimum = -900;
      message->maximum = 900;
      message->divisor = 10;
    } else {
      message->minimum = low / divisor;
      message->maximum = high / divisor;
      message->divisor = 1;
    }
    message->integer = 1;
    message->valueType = static_cast<SHORT>(changed->type);
    if (modeOut) *modeOut = 2;
    return 11;
  }
  if (changed->id == 263) {
    LONG poster = 0;
    CstSetting s{};
    if (cst_ReadSetting(context, 1281, &s) != 0) return 1;
    poster = val_GetInt(s.type, &s.value);
    if (poster == 0) return 9;
  }
  WORD itemType = 0;
  WORD optionCount = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(context->session, changed->id, &itemType, &optionCount, &text, &item, &status)) return 1;
  LONG limits[2] = {};
  for (DWORD n = 1; n <= 2; ++n) {
    DddRecord* option = nullptr;
    if (ddd_GetItemOption(DDD_PARSE_SHORT, FALSE, &context->session->main, &context->session->linked, item, n,
                          &option) != DDD_OK ||
        !option) {
      ddm_FreeItem(&item);
      return 1;
    }
    const DddValue& ov = static_cast<const DddOptionRecord*>(option)->value;
    limits[n - 1] = ov.data ? val_GetInt(ov.type, ov.data) : 0;
    ddm_FreeRecord(&option);
  }
  ddm_FreeItem(&item);
  if (v >= limits[0] && v <= limits[1]) return 9;
  if (!message) return 11;
  message->text[0] = 0;
  LONG low = limits[0];
  LONG high = limits[1];
  if (message->flags & (CST_RANGE_SCALED | CST_RANGE_UNITS)) {
    LONG divisor = 1;
    for (LONG i = 0; i < message->decimals && i < 4; ++i) divisor *= 10;
    message->divisor = static_cast<SHORT>(divisor);
    message->integer = message->decimals > 0 ? 0 : 1;
    if (message->flags & CST_RANGE_SCALED) {
      LONG a = low;
      LONG b = high;
      SHORT a16 = static_cast<SHORT>(low);
      SHORT b16 = static_cast<SHORT>(high);
      const void* pa = (changed->id >= 392 && changed->id <= 403) ? static_cast<const void*>(&low) : &a16;
      const void* pb = (changed->id >= 392 && changed->id <= 403) ? static_cast<const void*>(&high) : &b16;
      ui_ConvertScaledValue(2, changed->id, changed->type, pa, &a);
      ui_ConvertScaledValue(2, changed->id, changed->type, pb, &b);
      low = a;
      high = b;
    }
    if ((message->flags & CST_RANGE_UNITS) && message->unit == 1) {
      low = ui_ToHundredthInch(low, changed->id);
      high = ui_ToHundredthInch(high, changed->id);
    }
  } else {
    message->divisor = 1;
    message->integer = 1;
  }
  message->minimum = low;
  message->maximum = high;
  message->valueType = 4;
  if (modeOut) *modeOut = 2;
  return 11;
}

// cst_CheckStampLimit: the stamp count check of kind 16.
// modeOut: 3 at the limit. Returns 9, 3, 11 or 1.
int cst_CheckStampLimit(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                        ConflictResult* result, int* modeOut) {
  (void)result;
  if (!context || !changed) return 1;
  if (changed->id == 272) return 9;
  if (changed->id != 36865 || !printer) return 1;
  DWORD stamps = 0;
  if (stp_CountStamps(printer, &stamps, context->session) != STP_OK) return 1;
  if (stamps < STP_MAX_USER_STAMPS) return 3;
  if (modeOut) *modeOut = 3;
  return 11;
}

// cst_DispatchConflictCode: what the pages show for a check kind.
// checkKind: the pages' word; modeOut starts at 1.
int cst_DispatchConflictCode(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                             ConflictResult* result, int checkKind, int* modeOut, RangeMessage* message) {
  if (modeOut) *modeOut = 1;
  switch (checkKind) {
    case 1:
      return 3;
    case 8:
      return cst_CheckValueRange(context, changed, result, modeOut, message);
    case 12: {
      int r = cst_CheckValueRange(context, changed, result, modeOut, message);
      if (r != 9) return r;
      if (modeOut) *modeOut = 1;
      return 11;
    }
    case 4:
    case 36:
    case 132:
      return 11;
    case 16:
      return cst_CheckStampLimit(printer, context, changed, result, modeOut);
    case 68:
    case 100:
      if (modeOut) *modeOut = 4;
      return 11;
    default:
      return 1;
  }
}

// cst_FreeNotice: frees a notice (null ignored).
// notice: from cst_CheckStringReset; texts and items go with it.
void cst_FreeNotice(CstNotice* notice) {
  if (!notice) return;
  if (notice->text1) GlobalFree(notice->text1);
  if (notice->text2) GlobalFree(notice->text2);
  if (notice->items) GlobalFree(notice->items);
  GlobalFree(notice);
}

// cst_CheckStringReset: the notice of a change that clears the user string.
// Returns 0 (notice or null), 1 error or not applicable, 2 out of memory.
int cst_CheckStringReset(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                         CstNotice** notice) {
  (void)printer;
  if (notice) *notice = nullptr;
  if (!context || !changed || !notice) return 1;
  if (changed->id != 296 && changed->id != 321) return 1;
  if (changed->id == 321) {
    LONG v = 0;
    if (!local_Number(context, changed, 321, &v)) return 1;
    if (v != 1) return 0;
  }
  CstSetting s{};
  if (cst_ReadSetting(context, 297, &s) != 0) return 1;
  const WCHAR* user = s.type == CMN_TYPE_WSTR ? s.value.text : nullptr;
  if (!user || user[0] == 0) return 0;
  static const DdmValue kEmptyText{.text = u""};
  WCHAR label[CST_TEXT_CHARS] = {};
  WCHAR none[CST_TEXT_CHARS] = {};
  local_LoadString(CST_STR_STAMP_TEXT, label, CST_TEXT_CHARS);
  local_LoadString(CST_STR_NO_STAMP, none, CST_TEXT_CHARS);
  constexpr int kChars = 1024;
  auto* n = static_cast<CstNotice*>(GlobalAlloc(GPTR, sizeof(CstNotice)));
  if (!n) return 2;
  n->text1 = static_cast<WCHAR*>(GlobalAlloc(GPTR, kChars * sizeof(WCHAR)));
  n->text2 = static_cast<WCHAR*>(GlobalAlloc(GPTR, kChars * sizeof(WCHAR)));
  n->items = static_cast<CstItemValue*>(GlobalAlloc(GPTR, 2 * sizeof(CstItemValue)));
  if (!n->text1 || !n->text2 || !n->items) {
    cst_FreeNotice(n);
    return 2;
  }
  cmn_FormatPositionalV(n->text1, kChars, u"\n\t%s : %s", label, user);
  cmn_FormatPositionalV(n->text2, kChars, u"\n\t%s : %s", label, none);
  n->count = 2;
  n->items[0] = CstItemValue{297, CMN_TYPE_WSTR, &kEmptyText};
  n->items[1] = CstItemValue{299, CMN_TYPE_WSTR, &kEmptyText};
  *notice = n;
  return 0;
}

// cst_CheckScaledSize: the poster check. Returns 0, 13, 14 or 1.
// changed may be null; involvedIds may be null.
int cst_CheckScaledSize(const ConstraintContext* context, const ConstraintChange* changed, WORD** involvedIds) {
  if (involvedIds) *involvedIds = nullptr;
  if (!context || !context->session) return 1;
  LONG grid = 0;
  LONG poster = 0;
  LONG enabled = 0;
  if (!local_Number(context, changed, 296, &grid) || !local_Number(context, changed, 321, &poster) ||
      !local_Number(context, changed, 1281, &enabled)) {
    return 1;
  }
  if (poster != 1 || enabled == 0) return 0;
  long long x = ((grid >> 8) & 0xFF) * 100LL;
  long long y = (grid & 0xFF) * 100LL;
  LONG p = 0;
  LONG o = 0;
  LONG scale = 0;
  if (!local_Number(context, changed, 8, &p) || !local_Number(context, changed, 262, &o) ||
      !local_Number(context, changed, 263, &scale)) {
    return 1;
  }
  if (o == 267) o = p;
  LONG wP = 0, lP = 0, wO = 0, lO = 0;
  if (!local_PrintableSize(context, static_cast<WORD>(p), &wP, &lP) ||
      !local_PrintableSize(context, static_cast<WORD>(o), &wO, &lO)) {
    return 1;
  }
  long long dx = wO * x - static_cast<long long>(wP) * scale;
  long long dy = lO * y - static_cast<long long>(lP) * scale;
  int answer = 0;
  if (dx >= wO * 100LL && dy >= lO * 100LL) {
    answer = 14;
  } else if (dx < 0 || dy < 0) {
    answer = 13;
  }
  if (answer != 0 && involvedIds) {
    static constexpr WORD kIds[] = {8, 262, 296, 1281, 263};
    std::vector<WORD> ids;
    for (WORD id : kIds) {
      if (!changed || id != changed->id) ids.push_back(id);
    }
    *involvedIds = local_AllocIds(ids.data(), static_cast<WORD>(ids.size()), 0);
    if (!*involvedIds) return 1;
  }
  return answer;
}

// cst_CheckResetIds: each DDMID's current value against all records.
// Returns 0, 1 (a kind-1 conflict) or 2.
int cst_CheckResetIds(HANDLE printer, const ConstraintContext* context, const WORD* ids, int n) {
  if (!context || (n > 0 && !ids)) return 2;
  ResultHolder r;
  if (!r.r) return 2;
  for (int i = 0; i < n; ++i) {
    // Inside one check the settings stay as they are: each setting's own
    // check comes to the same each time a chain names it.
    int answer = 0;
    if (!cst_KeptResetAnswer(context, printer, ids[i], &answer)) {
      int s = cst_CheckItem(0, printer, context->session, context->devmode, context->printerData, nullptr, ids[i],
                            0, nullptr, r.r, nullptr, 0);
      answer = s != 0 ? 2 : r.r->status == 1 ? 1 : 0;
      cst_ResetResult(r.r);
      cst_KeepResetAnswer(context, printer, ids[i], answer);
    }
    if (answer != 0) return answer;
  }
  return 0;
}

// cst_EvalRuleList: applies the listed records' actions.
// Returns 4 some had actions, 3 none, 1 error.
int cst_EvalRuleList(int isType7, const ConstraintContext* context, WORD** changedIds, WORD* count, int n,
                     const WORD* recordIndexes) {
  if (!context || !context->session || (n > 0 && !recordIndexes)) return 1;
  CheckScope scope(context);
  int answer = 3;
  for (int i = 0; i < n; ++i) {
    DddConstraintRecord* rec = nullptr;
    if (cst_BorrowRecord(context->session, isType7 ? 7 : 8, recordIndexes[i], &rec) != DDD_OK) return 1;
    int s = cst_ApplyActions(context, rec, changedIds, count);
    if (s == 1 || s == 2) return 1;
    if (s == 4) answer = 4;
  }
  return answer;
}

// cst_ApplyItemValues: writes the items and collects their DDMIDs.
// Returns 4, 3, or 1 (also after the first write without a list).
int cst_ApplyItemValues(const ConstraintContext* context, WORD** changedIds, WORD* count, int n,
                        const CstItemValue* items) {
  if (!context || (n > 0 && !items)) return 1;
  if (n <= 0) return 3;
  for (int i = 0; i < n; ++i) {
    if (cst_SetItemValue(context, &items[i]) != 0) return 1;
    if (!changedIds || !count || !*changedIds) return 1;
    if (cst_AddId(items[i].id, CST_CHANGED_INLINE, changedIds, count) != 0) return 1;
  }
  return 4;
}
