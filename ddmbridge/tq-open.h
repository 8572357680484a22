// Private to the opening of a field-map session: what the driver
// information tells, and the binding of the field map.
#pragma once

#include <string>

#include "tq-internal.h"

struct DdmDriverInfo {
  DWORD version = 0;        // 0, 2 or 3
  std::string configFile;   // the configuration module
  std::string environment;
  std::string tableFile;    // the driver's table file, empty when none
};

bool local_GetPrnterDriverInfo(HANDLE printer, DdmAccessRecord* record, DdmDriverInfo* driver);
bool local_IsTblFileName(const CHAR* file);
HMODULE local_LoadDdmAccessDLL(const DdmDriverInfo& driver, const CHAR* driverName);
bool local_GetDdmAccessProc(DdmAccessRecord* record);
