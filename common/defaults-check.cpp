// The defaults check: every item's current value against the constraint
// engine, so that a sheet restoring its defaults can reset what conflicts.
// An item that keeps conflicting after two rounds of resets is recorded in
// the error list and no longer stops the check.
#include <cstring>
#include <new>
#include <vector>

#include "common/cst.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/opt.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

WORD local_SlotId(const BYTE* list, int slot) {
  WORD id = 0;
  memcpy(&id, list + slot * DDM_ERROR_SLOT_BYTES, sizeof id);
  return id;
}

void local_SetSlot(BYTE* list, int slot, WORD id, DWORD flag) {
  memcpy(list + slot * DDM_ERROR_SLOT_BYTES, &id, sizeof id);
  memcpy(list + slot * DDM_ERROR_SLOT_BYTES + 4, &flag, sizeof flag);
}

int local_FindSlot(const BYTE* list, WORD id) {
  for (int i = 0; i < DDM_ERROR_SLOTS; ++i) {
    if (local_SlotId(list, i) == id) return i;
  }
  return -1;
}

// What one setting of the defaults check comes to: 1 go on, 2 a conflict
// that stops the check, -1 a failure.
int local_CheckOne(HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                   PrinterDataBuffer* printerData, WORD** conflictList, BYTE* errorList, DDMID* lastDDMID,
                   DDMID id, const WORD* knownKind) {
  WORD kind = 0;
  if (knownKind) {
    kind = *knownKind;
  } else if (id == 298) {
    // Its list follows the stored stamps: only its shape is wanted.
    if (opt_GetStampShape(printer, session, resources, 0, &kind) != 1) return 1;
  } else {
    WCHAR* stampNames = nullptr;
    OptionList* list = opt_AllocList(printer, session, id, resources, 0, devmode, printerData, nullptr, &stampNames);
    if (stampNames) cmn_SafeGlobalFree(stampNames);
    if (!list) return 1;
    kind = opt_GetKind(list);
    opt_FreeList(list);
  }
  // Read as the check reads it (once in the check).
  const ConstraintContext context{session, devmode, printerData};
  CstSetting setting{};
  if (cst_ReadSetting(&context, id, &setting) != 0 || kind == OPT_KIND_NONE) return -1;
  if (kind == OPT_KIND_RANGE || kind == OPT_KIND_RANGE_NOVALUE) return 1;
  alignas(8) BYTE raw[8] = {};
  memcpy(raw, &setting.value, sizeof raw);
  // Only the status of the check is looked at.
  WORD status = 0;
  if (cst_CheckItemStatus(printer, &context, id, setting.type, raw, &status, conflictList) != 0) return -1;
  if (status == 0) {
    if (*conflictList) cmn_SafeGlobalFree(*conflictList);
    *conflictList = nullptr;
    return 1;
  }
  int slot = local_FindSlot(errorList, id);
  if (slot >= 0) {
    local_SetSlot(errorList, slot, id, 1);
    cmn_SafeGlobalFree(*conflictList);
    *conflictList = nullptr;
    return 1;
  }
  if (id == *lastDDMID) {
    slot = local_FindSlot(errorList, 0);
    if (slot < 0) return -1;
    local_SetSlot(errorList, slot, id, 1);
  }
  *lastDDMID = id;
  return 2;
}

}  // namespace

// The defaults check over a session's model, worked out once: the settings
// whose check can come to anything but "go on", in the order of the item
// groups. A setting without constraint records or a built-in rule that can
// conflict, whose list shape and field-map read do not change with the
// settings, always goes on (or always fails) and is not looked at again.
constexpr BYTE DDM_STEP_READ = 1;   // only its read can fail (a text field)
constexpr BYTE DDM_STEP_FAIL = 2;   // fails, always
constexpr BYTE DDM_STEP_CHECK = 3;  // checked, with the list kind known
constexpr BYTE DDM_STEP_FULL = 4;   // checked from its list on (the stamps)
// The stamp choice without rules: with a list it only reads, so the stamps
// are looked at only when the read fails.
constexpr BYTE DDM_STEP_STAMPS = 5;

struct DdmCheckStep {
  DDMID id;
  BYTE action;
  WORD kind;
};

struct DdmCheckPlan {
  HMODULE resources = nullptr;
  std::vector<DdmCheckStep> steps;
};

void ddm_FreeCheckPlan(DdmCheckPlan* plan) { delete plan; }

namespace {

// Reads whose outcome follows the buffers' contents: a text, which must be
// terminated inside its field, and 0x137, which must agree with its twin.
bool local_ReadFollowsContents(DDMID id, WORD type) { return type == CMN_TYPE_WSTR || id == 0x137; }

DdmCheckPlan* local_MakePlan(HMODULE resources, DdmSession* session) {
  DdmCheckPlan* plan = new (std::nothrow) DdmCheckPlan();
  if (!plan) return nullptr;
  plan->resources = resources;
  // Cleared buffers: a read that does not follow the contents answers as it
  // would over any settings, one that does reads an empty text.
  std::vector<BYTE> devmodeBytes(DDM_FULL_DEVMODE_BYTES, 0);
  std::vector<BYTE> printerDataBytes(DDM_PRINTERDATA_BYTES, 0);
  auto* devmode = reinterpret_cast<DriverDevmode*>(devmodeBytes.data());
  auto* printerData = reinterpret_cast<PrinterDataBuffer*>(printerDataBytes.data());
  for (int g = 0; g < ITEM_GROUP_COUNT; ++g) {
    const ItemDescriptor* items = nullptr;
    WORD count = 0;
    if (!ddm_GetItemGroup(static_cast<DWORD>(g), &items, &count, nullptr)) continue;
    for (WORD i = 0; i < count; ++i) {
      const DDMID id = items[i].id;
      WORD kind = 0;
      const int shape = opt_GetShape(session, id, resources, 0, &kind);
      if (shape < 0) {
        const bool rules = cst_HasBuiltInRule(id) || ddm_ItemHasRules(session, id);
        plan->steps.push_back({id, rules ? DDM_STEP_FULL : DDM_STEP_STAMPS, 0});
        continue;
      }
      if (shape == 0) continue;  // no list: the setting is passed over
      WORD type = 0;
      DWORD size = 0;
      alignas(8) BYTE raw[8] = {};
      if (fmap_GetValue(id, devmode, printerData, &type, &size, raw) != 0 || kind == OPT_KIND_NONE) {
        plan->steps.push_back({id, DDM_STEP_FAIL, kind});
        return plan;  // nothing behind a failure is reached
      }
      const bool range = kind == OPT_KIND_RANGE || kind == OPT_KIND_RANGE_NOVALUE;
      // A built-in rule that never conflicts, without records, lets its
      // setting go on whatever its value.
      if (!range && (cst_BuiltInRuleMayConflict(id) || ddm_ItemHasRules(session, id))) {
        plan->steps.push_back({id, DDM_STEP_CHECK, kind});
      } else if (local_ReadFollowsContents(id, type)) {
        plan->steps.push_back({id, DDM_STEP_READ, kind});
      }
    }
  }
  return plan;
}

}  // namespace

// ddm_AllocDefaultErrorList: 100 zero slots of 8 bytes; null without memory.
BYTE* ddm_AllocDefaultErrorList(void) {
  return static_cast<BYTE*>(GlobalAlloc(GPTR, DDM_ERROR_SLOTS * DDM_ERROR_SLOT_BYTES));
}

// ddm_CheckDefaults: see the header. window is not read.
int ddm_CheckDefaults(HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                      PrinterDataBuffer* printerData, WORD** conflictList, HWND window, BYTE* errorList,
                      DDMID* lastDDMID) {
  (void)window;
  if (conflictList) *conflictList = nullptr;
  if (!session || !devmode || !printerData || !conflictList || !errorList || !lastDDMID) return -1;
  for (int i = 0; i < DDM_ERROR_SLOTS; ++i) local_SetSlot(errorList, i, local_SlotId(errorList, i), 0);
  // The stamp names are looked up against the store once in this check.
  struct NameCheck {
    StpNameCheck outer;
    explicit NameCheck(const DdmSession* s) : outer(stp_BeginNameCheck(s)) {}
    ~NameCheck() { stp_EndNameCheck(outer); }
  } nameCheck(session);
  // Nothing writes the settings while they are checked: each is read once;
  // of each setting's result only its status is looked at.
  const ConstraintContext context{session, devmode, printerData};
  struct CheckScope {
    CstCheckScope outer;
    explicit CheckScope(const ConstraintContext* c) : outer(cst_BeginCheck(c, TRUE)) {}
    ~CheckScope() { cst_EndCheck(outer); }
  } checkScope(&context);
  int answer = 1;
  if (!printer) {
    // Without a printer every check fails: the settings are walked as they
    // come, to the first one that is checked.
    for (int g = 0; g < ITEM_GROUP_COUNT && answer == 1; ++g) {
      const ItemDescriptor* items = nullptr;
      WORD count = 0;
      if (!ddm_GetItemGroup(static_cast<DWORD>(g), &items, &count, nullptr)) continue;
      for (WORD i = 0; i < count && answer == 1; ++i)
        answer = local_CheckOne(resources, printer, session, devmode, printerData, conflictList, errorList,
                                lastDDMID, items[i].id, nullptr);
    }
  } else {
    if (session->checkPlan && session->checkPlan->resources != resources) {
      ddm_FreeCheckPlan(session->checkPlan);
      session->checkPlan = nullptr;
    }
    if (!session->checkPlan) session->checkPlan = local_MakePlan(resources, session);
    if (!session->checkPlan) return -1;
    for (const DdmCheckStep& step : session->checkPlan->steps) {
      if (step.action == DDM_STEP_FAIL) {
        answer = -1;
      } else if (step.action == DDM_STEP_READ || step.action == DDM_STEP_STAMPS) {
        WORD type = 0;
        DWORD size = 0;
        alignas(8) BYTE raw[8] = {};
        if (fmap_GetValue(step.id, devmode, printerData, &type, &size, raw) != 0) {
          WORD kind = 0;
          answer = step.action == DDM_STEP_READ || opt_GetStampShape(printer, session, resources, 0, &kind) == 1
                       ? -1
                       : 1;
        }
      } else {
        answer = local_CheckOne(resources, printer, session, devmode, printerData, conflictList, errorList,
                                lastDDMID, step.id, step.action == DDM_STEP_CHECK ? &step.kind : nullptr);
      }
      if (answer != 1) break;
    }
  }
  if (answer != 2 && *conflictList) {
    cmn_SafeGlobalFree(*conflictList);
    *conflictList = nullptr;
  }
  return answer;
}
