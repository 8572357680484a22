// Closing a field-map session: everything the record owns is released.
#include <initializer_list>

#include "ddm-internal.h"

// local_DeleteDdmAccessHandle: releases the field map, frees every buffer
// and list, deletes the one-time data file and frees the record.
void local_DeleteDdmAccessHandle(DdmAccessRecord* record) {
  if (!record) return;
  if (record->fieldMap) FreeLibrary(record->fieldMap);
  ddm_Free(record->devmode);
  ddm_Free(record->printerData);
  ddm_Free(record->nDev);
  ddm_Free(record->tmbInfo);
  ddm_Free(record->spInfo);
  ddm_Free(record->faxHeader);
  ddm_Free(record->fontTable);
  ddm_Free(record->userSettings);
  for (DdmTargetList* list : {&record->faxAddresses, &record->paperMargins, &record->stamps, &record->faxSenders,
                              &record->faxSenders2})
    local_DeleteDdmdataList(list);
  if (record->oneTimeFile) {
    DeleteFileA(record->oneTimeFile);
    ddm_Free(record->oneTimeFile);
  }
  ddm_Free(record);
}

// DdmTQ2x_Termination: closes the session; 1, or -10 for a null record.
INT DdmTQ2x_Termination(void* handle) {
  if (!handle) return DDM_ERR_FAILED;
  local_DeleteDdmAccessHandle(static_cast<DdmAccessRecord*>(handle));
  return DDM_OK;
}
