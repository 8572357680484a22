// The escape back end's sessions: they need a device context of the
// printer, which this platform does not make yet, so no session opens and
// every call that needs the driver answers -10.
#include "ddm-internal.h"

DdmLumoHandle* DdmLumo_InitializeEx(LPCSTR, WORD, BOOL, INT* result) {
  if (result) *result = DDM_ERR_FAILED;
  return nullptr;
}

DdmLumoHandle* DdmLumo_Initialize(LPCSTR printer, BOOL exclusive) {
  INT ignored = 0;
  return DdmLumo_InitializeEx(printer, DDM_MODE_ADMINISTRATOR, exclusive, &ignored);
}

INT DdmLumo_Termination(void*) { return DDM_ERR_FAILED; }
INT DdmLumo_SaveData(void*) { return DDM_ERR_FAILED; }
INT DdmLumo_SaveDataForUser(void*) { return DDM_ERR_FAILED; }
INT DdmLumo_ExtractDevmode(void*, DWORD*, DEVMODEW*) { return DDM_ERR_FAILED; }
INT DdmLumo_ExtractDevmodeEx(void*, DWORD*, void*, DWORD, DWORD) { return DDM_ERR_FAILED; }
INT DdmLumo_ReplaceDevmode(void*, DWORD, const DEVMODEW*) { return DDM_ERR_FAILED; }
INT DdmLumo_ReplaceDevmodeEx(void*, DWORD, const void*, DWORD, DWORD) { return DDM_ERR_FAILED; }
INT DdmLumo_GetTMBData(void*, DWORD*, void*) { return DDM_ERR_FAILED; }
INT DdmLumo_SetTMBData(void*, DWORD, const void*) { return DDM_ERR_FAILED; }
INT DdmLumo_GetFontTable(void*, DWORD*, CHAR*) { return DDM_ERR_FAILED; }
INT DdmLumo_SetFontTable(void*, DWORD, const CHAR*) { return DDM_ERR_FAILED; }
INT DdmLumo_GetSupportNameList(void*, DWORD, DWORD*, CHAR*) { return DDM_ERR_FAILED; }
INT DdmLumo_AccessibleData(void*, DWORD, const CHAR*, DWORD) { return DDM_ERR_FAILED; }
INT DdmLumo_ApplyData(void*, DWORD, const CHAR*, DWORD) { return DDM_ERR_FAILED; }
INT DdmLumo_DeleteData(void*, DWORD, const CHAR*, DWORD) { return DDM_ERR_FAILED; }
INT DdmLumo_DeleteAllData(void*, DWORD) { return DDM_ERR_UNSUPPORTED; }
