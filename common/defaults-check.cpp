// The defaults check: every item's current value against the constraint
// engine, so that a sheet restoring its defaults can reset what conflicts.
// An item that keeps conflicting after two rounds of resets is recorded in
// the error list and no longer stops the check.
#include <cstring>

#include "common/cst.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/opt.h"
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
  ConflictResult* result = cst_AllocResult();
  if (!result) return -1;
  int answer = 1;
  for (int g = 0; g < ITEM_GROUP_COUNT && answer == 1; ++g) {
    const ItemDescriptor* items = nullptr;
    WORD count = 0;
    if (!ddm_GetItemGroup(static_cast<DWORD>(g), &items, &count, nullptr)) continue;
    for (WORD i = 0; i < count && answer == 1; ++i) {
      const DDMID id = items[i].id;
      WCHAR* stampNames = nullptr;
      OptionList* list = opt_AllocList(printer, session, id, resources, 0, devmode, printerData, nullptr,
                                       &stampNames);
      if (stampNames) cmn_SafeGlobalFree(stampNames);
      if (!list) continue;
      WORD kind = opt_GetKind(list);
      opt_FreeList(list);
      WORD type = 0;
      DWORD size = 0;
      alignas(8) BYTE raw[8] = {};
      if (fmap_GetValue(id, devmode, printerData, &type, &size, raw) != 0 || kind == OPT_KIND_NONE) {
        answer = -1;
        break;
      }
      if (kind == OPT_KIND_RANGE || kind == OPT_KIND_RANGE_NOVALUE) continue;
      cst_ResetResult(result);
      if (cst_CheckItem(1, printer, session, devmode, printerData, nullptr, id, type, raw, result, conflictList,
                        0) != 0) {
        answer = -1;
        break;
      }
      if (result->status == 0) {
        cmn_SafeGlobalFree(*conflictList);
        *conflictList = nullptr;
        continue;
      }
      int slot = local_FindSlot(errorList, id);
      if (slot >= 0) {
        local_SetSlot(errorList, slot, id, 1);
        cmn_SafeGlobalFree(*conflictList);
        *conflictList = nullptr;
        continue;
      }
      if (id == *lastDDMID) {
        slot = local_FindSlot(errorList, 0);
        if (slot < 0) {
          answer = -1;
          break;
        }
        local_SetSlot(errorList, slot, id, 1);
      }
      *lastDDMID = id;
      answer = 2;
    }
  }
  cst_FreeResult(result);
  if (answer != 2 && *conflictList) {
    cmn_SafeGlobalFree(*conflictList);
    *conflictList = nullptr;
  }
  return answer;
}
