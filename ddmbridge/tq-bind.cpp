// Binding the driver's own build of the field map: its file name from the
// driver's table file or the configuration module's string 32766, loaded
// from the driver's version folder, and its entry points by name.
#include <string>
#include <vector>

#include "tq-open.h"

namespace {

constexpr const CHAR* kTableSection = "DMAccessDLL";
constexpr const CHAR* kNotFound = "NotFound";
constexpr const CHAR* kEnvironmentX64 = "Windows x64";
constexpr UINT kFieldMapStringId = 32766;

// local_strupr / local_strrchr: the ANSI helpers of the table-file test.
void local_strupr(std::string* text) {
  for (char& c : *text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

size_t local_strrchr(const std::string& text, char c) { return text.rfind(c); }

// A field-map name must be a plain file name of the driver folder: a name
// that reached elsewhere (a folder, a drive, "..") would load any library.
bool local_IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The printer-driver folder of this machine and environment.
bool local_DriverDirectory(std::string* folder) {
  DWORD needed = 0;
  GetPrinterDriverDirectoryA(nullptr, nullptr, 1, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<CHAR> text(needed + 1, 0);
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(text.data()), needed, &needed))
    return false;
  *folder = text.data();
  return true;
}

// local_Get_DmaDllNameFromTblFile: the field map the table file names for
// the driver (blanks of its name as '_'); false for "NotFound".
bool local_Get_DmaDllNameFromTblFile(const std::string& tableFile, const CHAR* driverName, std::string* name) {
  std::string key = driverName;
  for (char& c : key)
    if (c == ' ') c = '_';
  CHAR text[MAX_PATH] = {};
  GetPrivateProfileStringA(kTableSection, key.c_str(), kNotFound, text, MAX_PATH, tableFile.c_str());
  if (strcmp(text, kNotFound) == 0 || text[0] == 0) return false;
  *name = text;
  return true;
}

// The field map the configuration module's string 32766 names.
bool local_NameFromConfigModule(const std::string& configFile, std::string* name) {
  HMODULE module = LoadLibraryExA(configFile.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return false;
  CHAR text[MAX_PATH] = {};
  const int n = LoadStringA(module, kFieldMapStringId, text, MAX_PATH);
  FreeLibrary(module);
  if (n <= 0) return false;
  *name = text;
  return true;
}

template <typename Slot>
bool local_Bind(HMODULE module, const CHAR* name, Slot* slot) {
  *slot = GetProcAddress(module, name);
  return *slot != nullptr;
}

}  // namespace

// local_IsTblFileName: whether the text after a file's last '.' is "TBL" in any case.
bool local_IsTblFileName(const CHAR* file) {
  std::string text = file;
  local_strupr(&text);
  const size_t dot = local_strrchr(text, '.');
  return dot != std::string::npos && text.compare(dot + 1, std::string::npos, "TBL") == 0;
}

// local_LoadDdmAccessDLL: the field map's module, or null. The name has
// room for a whole path's characters, so "fieldmap64.dll" and
// "fieldmap32.dll" fit.
HMODULE local_LoadDdmAccessDLL(const DdmDriverInfo& driver, const CHAR* driverName) {
  std::string name;
  const bool fromTable = driver.version == 0 || lstrcmpiA(driver.environment.c_str(), kEnvironmentX64) == 0;
  const bool named = fromTable ? local_Get_DmaDllNameFromTblFile(driver.tableFile, driverName, &name)
                               : local_NameFromConfigModule(driver.configFile, &name);
  if (!named || !local_IsPlainFileName(name)) return nullptr;
  std::string path;
  if (!local_DriverDirectory(&path)) return nullptr;
  path += driver.version == 2 ? "\\2\\" : driver.version == 3 ? "\\3\\" : "\\";
  path += name;
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// local_GetDdmAccessProc: the entry points in their order of look-up. The
// six value, text and font entries are required; the user-record pair
// comes together or not at all; the rest are optional.
bool local_GetDdmAccessProc(DdmAccessRecord* r) {
  const HMODULE m = r->fieldMap;
  if (!local_Bind(m, "DMA_GetValue", &r->getValue) || !local_Bind(m, "DMA_SetValue", &r->setValue) ||
      !local_Bind(m, "DMA_GetStringData", &r->getStringData) || !local_Bind(m, "DMA_SetStringData", &r->setStringData) ||
      !local_Bind(m, "DMA_GetLogFontData", &r->getLogFontData) ||
      !local_Bind(m, "DMA_SetLogFontData", &r->setLogFontData))
    return false;
  if (local_Bind(m, "DMA_GetUserSettingInfo", &r->getUserSettingInfo)) {
    if (!local_Bind(m, "DMA_SetUserSettingInfo", &r->setUserSettingInfo)) return false;
  } else {
    r->setUserSettingInfo = nullptr;
  }
  local_Bind(m, "DMA_ReplaceDocProp", &r->replaceDocProp);
  local_Bind(m, "DMA_ExtractDocProp", &r->extractDocProp);
  local_Bind(m, "DMA_ExtractDocPropEx", &r->extractDocPropEx);
  local_Bind(m, "DMA_ExtractOneTime", &r->extractOneTime);
  local_Bind(m, "DMA_ExtractOneTimeEx", &r->extractOneTimeEx);
  local_Bind(m, "DMA_QueryStructSize", &r->queryStructSize);
  local_Bind(m, "DMA_GetNameFromInfo", &r->getNameFromInfo);
  local_Bind(m, "DMA_AccessibleData", &r->accessibleData);
  local_Bind(m, "DMA_ApplyData", &r->applyData);
  local_Bind(m, "DMA_DeleteData", &r->deleteData);
  local_Bind(m, "DMA_SetFaxAddressNum", &r->setFaxAddressNum);
  local_Bind(m, "DMA_GetFaxAddressNum", &r->getFaxAddressNum);
  local_Bind(m, "DMA_EnumDMAID_ByTargetInfo", &r->enumDmaIdByTargetInfo);
  local_Bind(m, "DMA_GetStringData_StrLength", &r->getStringDataStrLength);
  local_Bind(m, "DMA_SetStringData_StrLength", &r->setStringDataStrLength);
  return true;
}

// local_GetPrnterDriverInfo: the driver's name (into the record), version,
// environment, configuration module and table file. Versions 0, 2 and 3
// only (0x400 counts as 0); the dependent-file list must exist.
bool local_GetPrnterDriverInfo(HANDLE printer, DdmAccessRecord* record, DdmDriverInfo* driver) {
  DWORD needed = 0;
  GetPrinterDriverA(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed < sizeof(DRIVER_INFO_3A) || !GetPrinterDriverA(printer, nullptr, 3, info.data(), needed, &needed))
    return false;
  DRIVER_INFO_3A d;
  memcpy(&d, info.data(), sizeof d);
  needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> printerInfo(needed);
  if (needed < sizeof(PRINTER_INFO_2A) || !GetPrinterA(printer, 2, printerInfo.data(), needed, &needed)) return false;
  PRINTER_INFO_2A p;
  memcpy(&p, printerInfo.data(), sizeof p);

  const DWORD version = d.cVersion == 0x400 ? 0 : d.cVersion;
  if (version != 0 && version != 2 && version != 3) return false;
  if (!d.pDependentFiles || !p.pDriverName) return false;
  driver->version = version;
  driver->configFile = d.pConfigFile ? d.pConfigFile : "";
  driver->environment = d.pEnvironment ? d.pEnvironment : "";
  ddm_CopyAnsi(record->driverName, p.pDriverName, sizeof record->driverName);
  driver->tableFile.clear();
  if (version == 0) {
    if (!local_DriverDirectory(&driver->tableFile)) return false;
    driver->tableFile += "\\";
  }
  for (const CHAR* at = d.pDependentFiles; *at; at += strlen(at) + 1) {
    if (local_IsTblFileName(at)) {
      driver->tableFile += at;
      break;
    }
  }
  return true;
}
