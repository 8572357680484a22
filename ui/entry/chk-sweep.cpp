// The rule sweep of the settings check: the settings that most rules are
// about, each against the model's rules, and the positions that follow from
// the binding edge.
#include <array>
#include <vector>

#include "chk.h"
#include "common/ddd.h"
#include "common/fmap.h"
#include "common/layout.h"
#include "common/merge.h"
#include "common/session.h"
#include "common/values.h"

namespace {

constexpr DDMID kOrientation = 7;
constexpr DDMID kFeedClass = 295;
constexpr DDMID kBindingEdge = 325;
constexpr DDMID kBindingPosition = 267;
constexpr DDMID kStapleEdge = 326;
constexpr DDMID kPunchEdge = 344;
constexpr LONG kPortrait = 1;
constexpr LONG kLandscape = 2;

struct LocalRange {
  DDMID first;
  DDMID last;
};
// The option ranges of the printer data and the document's own settings,
// then the public fields most rules name.
constexpr std::array<LocalRange, 11> kSweep = {{
    {0x1001, 0x110A}, {0x1401, 0x1450}, {8, 8}, {16, 16}, {13, 13}, {7, 7}, {12, 12},
    {0x106, 0x106}, {0x109, 0x109}, {14, 14}, {18, 18},
}};

struct LocalRecord {
  DddRecord* record = nullptr;
  ~LocalRecord() {
    if (record) ddd_FreeRecord(&record, -1);
  }
};

// A found record, or the reader's status.
int local_ItemRecord(const ConstraintContext* context, DDMID id, const void* value, LocalRecord* out) {
  int type = 0;
  WCHAR* name = nullptr;
  const int status = ddd_GetItemRecord(DDD_PARSE_FULL, &context->session->main, &context->session->linked, id, value,
                                       &out->record, &type, &name);
  ddd_FreeMemory(name);
  return out->record ? status : (status == DDD_OK ? DDD_ERR_NOT_FOUND : status);
}

// One run of the rules: the type-7 records, then the type-8 ones, collected
// into a fresh result. True when no rule fired and nothing failed.
bool local_RulesHold(HANDLE printer, const ConstraintContext* context, const ConstraintChange* change,
                     const DddRecord* record) {
  ConflictResult* result = cst_AllocResult();
  if (!result) return false;
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  WORD* ids = inlineIds;
  WORD count = 0;
  int answer = cst_CheckConstraints(2, 1, 0, printer, context, change, result, record, nullptr, nullptr, &ids, &count);
  if (answer == 0)
    answer = cst_CheckConstraints(2, 1, 1, printer, context, change, result, record, nullptr, nullptr, &ids, &count);
  const bool holds = answer == 0 && result->status == 0;
  cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count);
  cst_FreeResult(result);
  return holds;
}

// One setting of the sweep. Returns 0, or 1 to stop the sweep.
int local_CheckSetting(HANDLE printer, const ConstraintContext* context, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (fmap_GetValue(id, context->devmode, context->printerData, &type, &size, &value) != 0) return 0;
  // A text has no options whose rules it could break.
  if (type == CMN_TYPE_WSTR) return 0;
  LocalRecord item;
  const int itemStatus = local_ItemRecord(context, id, nullptr, &item);
  if (itemStatus == DDD_ERR_NOT_FOUND) return 0;  // the model has no such setting
  if (itemStatus != DDD_OK) return CHK_ERROR;
  LocalRecord option;
  if (local_ItemRecord(context, id, &value, &option) != DDD_OK) return CHK_ERROR;
  // The orientation is checked as a change from the other one.
  const LONG current = val_GetInt(type, &value);
  const bool turned = id == kOrientation;
  if (turned && !dm_SetNumber(kOrientation, context->devmode, context->printerData,
                              current == kPortrait ? kLandscape : kPortrait))
    return CHK_ERROR;
  const ConstraintChange withValue{id, type, &value};
  const ConstraintChange alone{id, type, nullptr};
  bool holds = local_RulesHold(printer, context, &withValue, option.record) &&
               local_RulesHold(printer, context, &alone, item.record);
  if (turned && !dm_SetNumber(kOrientation, context->devmode, context->printerData, current)) holds = false;
  return holds ? 0 : CHK_ERROR;
}

// Writes position into id when it differs, and lists it.
int local_Repair(const ConstraintContext* context, DDMID id, WORD position, WORD** changed, WORD* count) {
  LONG stored = 0;
  if (!dm_GetNumber(id, context->devmode, context->printerData, &stored)) return CHK_ERROR;
  if (stored == position) return 0;
  if (!dm_SetNumber(id, context->devmode, context->printerData, position)) return CHK_ERROR;
  return cst_AddId(id, CST_CHANGED_INLINE, changed, count) == 0 ? 0 : CHK_ERROR;
}

int local_DerivedPositions(const ConstraintContext* context, WORD** changed, WORD* count) {
  LONG orientation = 0, feed = 0, binding = 0, staple = 0, punch = 0;
  if (!dm_GetNumber(kOrientation, context->devmode, context->printerData, &orientation) ||
      !dm_GetNumber(kFeedClass, context->devmode, context->printerData, &feed) ||
      !dm_GetNumber(kBindingEdge, context->devmode, context->printerData, &binding) ||
      !dm_GetNumber(kStapleEdge, context->devmode, context->printerData, &staple) ||
      !dm_GetNumber(kPunchEdge, context->devmode, context->printerData, &punch))
    return CHK_ERROR;
  LayBindingRecord record{static_cast<WORD>(orientation), static_cast<WORD>(feed), 0, static_cast<WORD>(binding)};
  WORD position = 0;
  // An edge the tables do not know is left as it is.
  if (lay_TranslateBindingEdge(&record, &position) == 0 &&
      local_Repair(context, kBindingPosition, position, changed, count) != 0)
    return CHK_ERROR;
  record.edge = static_cast<WORD>(staple);
  if (lay_TranslateEdgeToPos(LAY_ID_STAPLE, &record, &position) == 0 &&
      local_Repair(context, LAY_ID_STAPLE, position, changed, count) != 0)
    return CHK_ERROR;
  record.edge = static_cast<WORD>(punch);
  if (lay_TranslateEdgeToPos(LAY_ID_PUNCH, &record, &position) == 0 &&
      local_Repair(context, LAY_ID_PUNCH, position, changed, count) != 0)
    return CHK_ERROR;
  return 0;
}

}  // namespace

int chk_SweepConstraints(HANDLE printer, const ConstraintContext* context, WORD** changed, WORD* count) {
  if (!context || !context->session || !context->devmode || !context->printerData) return CHK_ERROR;
  for (const LocalRange& range : kSweep) {
    for (DWORD id = range.first; id <= range.last; ++id) {
      if (local_CheckSetting(printer, context, static_cast<DDMID>(id)) != 0) return CHK_ERROR;
    }
  }
  return local_DerivedPositions(context, changed, count);
}
