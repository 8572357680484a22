// Item defaults and validation: the ops of a descriptor first, the settings
// database otherwise, and the configuration file's default rule last.
#include <cstring>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/session.h"
#include "platform/platform.h"

namespace {

void local_Status(SHORT* status, SHORT value) {
  if (status) *status = value;
}

bool local_OwnDefault(const ItemDescriptor* descriptor) {
  return descriptor && descriptor->ops && (descriptor->ops->flags & ITEM_FLAG_DEFAULT);
}

// The static default of ops that carry one; a text is copied.
BOOL local_StaticDefault(const StaticItemInfo* info, DdmValue* value, WORD* type, DWORD* size) {
  if (info->type == CMN_TYPE_WSTR) {
    DWORD chars = info->length > 0 ? static_cast<DWORD>(info->length) : 0;
    auto* text = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (chars + 1) * sizeof(WCHAR)));
    if (!text) return FALSE;
    if (info->text) {
      for (DWORD i = 0; i < chars && info->text[i]; ++i) text[i] = info->text[i];
    }
    value->text = text;
    *type = CMN_TYPE_WSTR;
    *size = chars * 2 + 2;
    return TRUE;
  }
  DWORD number = info->value;
  if (!val_Copy(info->type, value, &number)) return FALSE;
  *type = info->type;
  *size = val_GetSize(value, info->type, static_cast<DWORD>(-1));
  return TRUE;
}

}  // namespace

// ddm_GetItemDefault: a setting's default with the configuration rule applied.
// printerData, printerName: for callbacks, may be null. Returns 1 or 0.
BOOL ddm_GetItemDefault(DdmSession* session, PrinterDataBuffer* printerData, const WCHAR* printerName,
                        const ItemDescriptor* descriptor, DdmValue* value, WORD* type, DWORD* size, SHORT* status) {
  local_Status(status, DDM_STATUS_ERROR);
  if (!descriptor || !value || !type || !size) return FALSE;
  *value = DdmValue{};
  *type = 0;
  *size = 0;
  if (local_OwnDefault(descriptor)) {
    const ItemOps* ops = descriptor->ops;
    if (ops->info && (ops->info->flags & ITEM_FLAG_DEFAULT)) {
      if (!local_StaticDefault(ops->info, value, type, size)) return FALSE;
    } else if (ops->callback) {
      ItemDefaultParams params{printerData, printerName, type, value, size};
      if (!ops->callback(session, ITEM_OP_DEFAULT, descriptor->id, &params)) return FALSE;
    } else {
      return FALSE;
    }
  } else {
    SHORT s = DDM_STATUS_ERROR;
    if (!ddm_GetItemValue(session, descriptor->id, value, type, &s)) {
      local_Status(status, s == DDM_STATUS_NOT_FOUND ? DDM_STATUS_NOT_FOUND : DDM_STATUS_ERROR);
      return FALSE;
    }
    *size = val_GetSize(value, *type, static_cast<DWORD>(-1));
  }
  // The administrator's default has the last word; it never replaces a text.
  if (session && session->rules) dep_ApplyDefaultRule(descriptor->id, session->rules, value, *type);
  local_Status(status, DDM_STATUS_OK);
  return TRUE;
}

// ddm_GetDefaultById: the default of a DDMID.
// Returns 1, 2 without a database default, -1 without descriptor or on error.
int ddm_GetDefaultById(DdmSession* session, DDMID id, WORD* type, DWORD* size, DdmValue* value) {
  const ItemDescriptor* descriptor = ddm_FindItemDescriptor(id);
  if (!descriptor) return -1;
  SHORT status = DDM_STATUS_ERROR;
  if (ddm_GetItemDefault(session, nullptr, nullptr, descriptor, value, type, size, &status)) return 1;
  return status == DDM_STATUS_NOT_FOUND ? 2 : -1;
}

// ddm_FreeItemDefault: frees the text or font a default holds.
// Returns 1.
BOOL ddm_FreeItemDefault(const ItemDescriptor* descriptor, DdmValue* value, WORD type) {
  if (!value) return TRUE;
  if (local_OwnDefault(descriptor)) {
    if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) {
      if (value->font) GlobalFree(const_cast<void*>(value->font));
      value->font = nullptr;
    }
    return TRUE;
  }
  ddm_FreeItemValue(value, type);
  if (type == CMN_TYPE_WSTR) value->text = nullptr;
  return TRUE;
}

// ddm_FreeDefault: ddm_FreeItemDefault by DDMID.
// Returns 1, or 0 for a DDMID without descriptor.
BOOL ddm_FreeDefault(DDMID id, DdmValue* value, WORD type) {
  const ItemDescriptor* descriptor = ddm_FindItemDescriptor(id);
  if (!descriptor) return FALSE;
  return ddm_FreeItemDefault(descriptor, value, type);
}

// ddm_ValidateItem: checks the current value of a setting.
// operation: 2 (model) or 16 (plausible). Returns 1 valid, else 0.
BOOL ddm_ValidateItem(DdmSession* session, DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                      WORD operation) {
  const ItemDescriptor* descriptor = ddm_FindItemDescriptor(id);
  if (!descriptor) return FALSE;
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, raw) != 0) return FALSE;
  DdmValue value{};
  memcpy(&value, raw, sizeof value < sizeof raw ? sizeof value : sizeof raw);
  const ItemOps* ops = descriptor->ops;
  if (ops && ops->callback && !(operation == ITEM_OP_VALIDATE && !(ops->flags & ITEM_FLAG_VALIDATE))) {
    ItemCheckParams params{&value, devmode, printerData};
    return ops->callback(session, operation, id, &params) ? TRUE : FALSE;
  }
  return ddm_HasItem(session, id, &value);
}
