// The print host's install step: a machine root with the driver folder
// c:\drv (deliverables with devquery and the SNMP core, devconfig and the
// port library with their settings, stand-ins, the sample model and every
// file its driver-data table names), the common property-sheet library in
// c:\windows\system32, the driver and a printer in the spooler with the
// model's default devmode, initialised by its configuration module as the
// spooler does (DrvPrinterEvent PRINTER_EVENT_INITIALIZE), the Winlogon
// default user, and on request the trace switch and the document monitor's
// key. The driver is a version-3 "Windows x64" driver whose dependent files
// include c:\drv\fieldmap.tbl, the table naming its field map, which is also
// copied into c:\drv\3\.
//
// The root folder is emptied first, so the step touches only a folder that
// is new, empty, or one it made itself (it holds the marker file).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "hst.h"
#include "prnhost.h"

namespace fs = std::filesystem;

namespace {

// The marker file of a machine root made by prnhost install.
constexpr const char* kMarker = ".prnhost-machine";

bool local_HasMarker(const fs::path& root) {
  std::error_code ec;
  return fs::symlink_status(root / kMarker, ec).type() == fs::file_type::regular;
}

// Makes root an empty folder with the marker in it; false with a message
// when the folder is not one prnhost may empty.
bool local_FreshRoot(const fs::path& root) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(root, ec);
  if (status.type() == fs::file_type::not_found) {
    fs::create_directories(root, ec);
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot make the folder %s: %s\n", root.c_str(), ec.message().c_str());
      return false;
    }
  } else if (status.type() != fs::file_type::directory) {
    std::fprintf(stderr, "prnhost: %s exists and is not a folder (a link is not followed)\n", root.c_str());
    return false;
  } else if (!fs::is_empty(root, ec)) {
    if (!local_HasMarker(root)) {
      std::fprintf(stderr,
                   "prnhost: %s is not empty and is no machine root made by prnhost install; "
                   "give a new or empty folder\n",
                   root.c_str());
      return false;
    }
    // A machine root of ours: everything in it goes (links are removed, not followed).
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
    if (ec || !fs::is_empty(root, ec)) {
      std::fprintf(stderr, "prnhost: cannot empty the machine root %s\n", root.c_str());
      return false;
    }
  }
  std::ofstream marker(root / kMarker, std::ios::binary);
  marker << "made by prnhost install: prnhost empties this folder when it installs again\n";
  if (!marker) {
    std::fprintf(stderr, "prnhost: cannot write into %s\n", root.c_str());
    return false;
  }
  return true;
}

// The document monitor's HKLM key: its default value names a file that
// exists, "QjmApi" the library's file name in the driver folder.
int local_RegisterMonitor() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tesk\\Cordalink\\Client\\JobLens", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "prnhost: cannot write the document monitor's key\n");
    return 1;
  }
  const char path[] = "c:\\drv\\joblens.dll";
  const char library[] = "joblens.dll";
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
  RegSetValueExA(key, "QjmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library), sizeof library);
  RegCloseKey(key);
  std::printf("registered the document monitor joblens.dll\n");
  return 0;
}

// Every file the model's driver-data table (table 35) names that this
// build made (in the program folder or beside the models), so that the
// driver finds on the machine what the model tells it to load.
int local_InstallModelFiles(const fs::path& bin, const fs::path& drv) {
  DdmSession* session = ddm_AllocSession();
  if (!session || ddd_OpenFile(u"c:\\drv\\ORIMC5.DDD", &session->main, &session->linked) != DDD_OK) {
    if (session) ddm_FreeSession(session);
    std::fprintf(stderr, "prnhost: cannot read the file list of the sample model c:\\drv\\ORIMC5.DDD\n");
    return 1;
  }
  int result = 0;
  WCHAR* wide = nullptr;
  std::string absent;  // the names no part of this build makes
  for (DWORD n = 0; ddd_ReadTableString(&session->main, 35, n, &wide) == DDD_OK; ++n) {
    std::string name;
    for (const WCHAR* c = wide; c && *c; ++c) name.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    ddd_FreeMemory(wide);
    wide = nullptr;
    // Only a plain file name of the driver folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:?") != std::string::npos) continue;
    if (fs::exists(drv / name)) continue;
    fs::path from;
    for (const fs::path& folder : {bin, bin / "models"})
      if (from.empty() && fs::is_regular_file(folder / name)) from = folder / name;
    if (from.empty()) {
      absent += (absent.empty() ? "" : ", ") + name;
      continue;
    }
    std::error_code ec;
    fs::copy_file(from, drv / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot copy %s: %s\n", name.c_str(), ec.message().c_str());
      result = 1;
      break;
    }
    std::printf("installed %s\n", name.c_str());
  }
  ddd_FreeMemory(wide);
  ddd_CloseFiles(&session->main, &session->linked);
  ddm_FreeSession(session);
  // The sample's list names files that no part of this build makes (one on
  // purpose, for the tests of a missing file); the driver does without them.
  if (!absent.empty()) std::printf("not installed, as no part of this build makes them: %s\n", absent.c_str());
  return result;
}

// The driver as the driver-data library finds it: a 64-bit ("Windows x64")
// version-3 driver whose dependent files include the table file that names
// its field map under the driver name with blanks as '_', and the field map
// in the version-3 folder c:\drv\3\ as well.
int local_InstallDriverTable(const fs::path& drv) {
  {
    std::ofstream table(drv / "fieldmap.tbl", std::ios::binary);
    table << "[DMAccessDLL]\r\nOrim_C5_Driver=fieldmap64.dll\r\n";
    if (!table) {
      std::fprintf(stderr, "prnhost: cannot write fieldmap.tbl\n");
      return 1;
    }
  }
  std::error_code ec;
  if (fs::exists(drv / "fieldmap64.dll")) {
    fs::create_directories(drv / "3", ec);
    fs::copy_file(drv / "fieldmap64.dll", drv / "3" / "fieldmap64.dll", fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot copy fieldmap64.dll into c:\\drv\\3\n");
      return 1;
    }
  }
  const char16_t files[] = u"c:\\drv\\fieldmap.tbl\0c:\\drv\\fieldmap64.dll\0c:\\drv\\texbank.rsb\0"
                           u"c:\\drv\\ORIMC5.DDD\0";
  if (!plat_SpoolerSetDriverInfo(kPrnPrinter, 3, PLAT_SPOOLER_ENVIRONMENT, files)) {
    std::fprintf(stderr, "prnhost: the spooler refused the driver's files (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("driver version 3 (Windows x64) with the table file c:\\drv\\fieldmap.tbl naming fieldmap64.dll\n");
  return 0;
}

// The model's default devmode (the defaults the settings database and the
// configuration file give, with the field map the graphics module's
// strings name) as the printer's default devmode, as the driver's
// installation leaves it.
int local_StoreDefaultDevmode() {
  HMODULE module = LoadLibraryW(u"c:\\drv\\gfxcore.dll");
  if (!module) {
    std::fprintf(stderr, "prnhost: c:\\drv\\gfxcore.dll does not load: %s\n", hst_LoadError(GetLastError()).c_str());
    return 1;
  }
  mod_InitPaths(module, nullptr);
  std::vector<BYTE> settings;
  bool ok = false;
  if (!fmap_Load(mod_GetInstance())) {
    std::fprintf(stderr, "prnhost: the field map gfxcore.dll names does not load\n");
  } else {
    // The configuration file's defaults too: the printer's default devmode
    // is what a fresh sheet opens on and what the Standard favourite holds.
    ok = hst_ModelDefaults(u"c:\\drv\\ORIMC5.DDD", kPrnPrinter, nullptr, &settings, nullptr, true);
    fmap_Release();
  }
  mod_Shutdown();
  FreeLibrary(module);
  if (!ok) return 1;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrnPrinter), &printer, &defaults)) {
    std::fprintf(stderr, "prnhost: the printer does not open (error %u)\n", GetLastError());
    return 1;
  }
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
  ok = needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
  if (ok) {
    PRINTER_INFO_2W info;
    memcpy(&info, buffer.data(), sizeof info);
    info.pDevMode = reinterpret_cast<DEVMODEW*>(settings.data());
    ok = SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
  }
  const DWORD error = ok ? 0 : GetLastError();
  ClosePrinter(printer);
  if (!ok) {
    std::fprintf(stderr, "prnhost: the spooler does not keep the printer's default devmode (error %u)\n", error);
    return 1;
  }
  std::printf("stored the model's default devmode as the printer's\n");
  return 0;
}

// The spooler tells the configuration module of a new printer: uicore gives
// it its identifier, its stored settings and the model's forms.
int local_InitializePrinter() {
  HMODULE module = LoadLibraryW(u"c:\\drv\\uicore.dll");
  if (!module) {
    std::fprintf(stderr, "prnhost: uicore.dll does not load (error %u)\n", GetLastError());
    return 1;
  }
  auto event = reinterpret_cast<PFN_DrvPrinterEvent>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "DrvPrinterEvent")));
  const BOOL done = event && event(const_cast<LPWSTR>(kPrnPrinter), PRINTER_EVENT_INITIALIZE, 0, 0);
  FreeLibrary(module);
  if (!done) {
    std::fprintf(stderr, "prnhost: uicore.dll has no printer event\n");
    return 1;
  }
  std::printf("initialised the printer (DrvPrinterEvent PRINTER_EVENT_INITIALIZE)\n");
  return 0;
}

// The sample's help file, named for the printer's driver as an installed
// driver names its own, and the system's HTML Help viewer in the system
// folder, where the driver's bare-name load finds it.
int local_InstallHelp(const fs::path& bin, const fs::path& drv) {
  if (!fs::exists(drv / "orimc5.chm")) {
    std::fprintf(stderr, "prnhost: the sample's help file orimc5.chm is not built\n");
    return 1;
  }
  if (!plat_SpoolerSetHelpFile(kPrnPrinter, u"c:\\drv\\orimc5.chm")) {
    std::fprintf(stderr, "prnhost: the spooler refused the help file (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("help file c:\\drv\\orimc5.chm\n");
  const fs::path viewer = bin / "viewer" / "hhctrl.ocx";
  if (!fs::exists(viewer)) return 0;
  std::error_code ec;
  const fs::path system = fs::path(plat_GetMachineRoot()) / "c" / "windows" / "system32";
  fs::create_directories(system, ec);
  fs::copy_file(viewer, system / "hhctrl.ocx", fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "prnhost: cannot copy hhctrl.ocx: %s\n", ec.message().c_str());
    return 1;
  }
  std::printf("installed hhctrl.ocx in c:\\windows\\system32\n");
  return 0;
}

}  // namespace

bool prn_OpenRoot(const std::string& root) {
  if (!local_HasMarker(root)) {
    std::fprintf(stderr, "prnhost: %s is no machine root made by prnhost install (run prnhost install --root %s)\n",
                 root.c_str(), root.c_str());
    return false;
  }
  if (!plat_SetMachineRoot(root.c_str())) {
    std::fprintf(stderr, "prnhost: cannot use the machine root %s\n", root.c_str());
    return false;
  }
  return true;
}

int prn_Install(const std::string& root, bool trace, bool monitor, const std::string& variant) {
  // A variant folder that cannot be read is a wrong command line: found
  // out before the root is emptied, so a machine installed before stays.
  if (!variant.empty()) {
    std::error_code ec;
    fs::directory_iterator probe(variant, ec);
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot read the variant folder %s: %s\n", variant.c_str(), ec.message().c_str());
      return 2;
    }
  }
  if (!local_FreshRoot(root)) return 2;
  if (!plat_SetMachineRoot(root.c_str())) {
    std::fprintf(stderr, "prnhost: cannot make the machine root %s\n", root.c_str());
    return 1;
  }
  std::error_code ec;
  const fs::path drv = fs::path(plat_GetMachineRoot()) / "c" / "drv";
  fs::create_directories(drv, ec);
  const fs::path bin = prn_ProgramFolder();
  // Deliverables and stand-ins that exist in this build.
  for (const char* file : {"gfxcore.dll", "fieldmap64.dll", "fieldmap32.dll", "texbank.rsb", "uicore.dll",
                           "colorbridge.dll", "jobowner.dll", "bandcodec.dll", "joblens.dll", "devquery.dll",
                           "pmcnet.dll", "pmcnet.ini", "devconfig.dll", "devconfig.ini", "portaddr.dll",
                           "portlib.ini", "ddmbridge.dll"}) {
    if (fs::exists(bin / file)) {
      fs::copy_file(bin / file, drv / file, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "prnhost: cannot copy %s: %s\n", file, ec.message().c_str());
        return 1;
      }
      std::printf("installed %s\n", file);
    }
  }
  // The system's common property-sheet library, where the loader's
  // bare-name lookup finds it after the caller's own folder.
  if (fs::exists(bin / "compstui.dll")) {
    const fs::path system = fs::path(plat_GetMachineRoot()) / "c" / "windows" / "system32";
    fs::create_directories(system, ec);
    fs::copy_file(bin / "compstui.dll", system / "compstui.dll", fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot copy compstui.dll: %s\n", ec.message().c_str());
      return 1;
    }
    std::printf("installed compstui.dll in c:\\windows\\system32\n");
  }
  if (!fs::exists(drv / "gfxcore.dll")) {
    std::fprintf(stderr, "prnhost: gfxcore.dll is not built (not in %s)\n", bin.c_str());
    return 1;
  }
  // The sample model and its companion files, compiled by the build.
  const fs::path models = bin / "models";
  if (!fs::exists(models / "ORIMC5.DDD")) {
    std::fprintf(stderr, "prnhost: the sample model %s is not built\n", (models / "ORIMC5.DDD").c_str());
    return 1;
  }
  for (const auto& entry : fs::directory_iterator(models)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "prnkit-on.cfg" || name == "prnkit-off.cfg") continue;
    fs::copy_file(entry.path(), drv / name, fs::copy_options::overwrite_existing, ec);
  }
  std::printf("installed the sample model ORIMC5.DDD\n");
  if (!variant.empty()) {
    // A variant of the model replaces the sample's files of the same names.
    for (const auto& entry : fs::directory_iterator(variant, ec)) {
      if (!entry.is_regular_file()) continue;
      fs::copy_file(entry.path(), drv / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "prnhost: cannot copy %s: %s\n", entry.path().c_str(), ec.message().c_str());
        return 1;
      }
      std::printf("installed %s of the variant\n", entry.path().filename().c_str());
    }
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot read the variant folder %s: %s\n", variant.c_str(), ec.message().c_str());
      return 1;
    }
  }
  if (local_InstallModelFiles(bin, drv) != 0) return 1;
  if (!plat_SpoolerAddPrinter(kPrnPrinter, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                              u"c:\\drv\\ORIMC5.DDD")) {
    std::fprintf(stderr, "prnhost: the spooler refused the printer (error %u)\n", GetLastError());
    return 1;
  }
  // The user-interface module is the driver's configuration module.
  if (!plat_SpoolerSetConfigFile(kPrnPrinter, u"c:\\drv\\uicore.dll")) {
    std::fprintf(stderr, "prnhost: the spooler refused the configuration file (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("added printer Orim Office (driver c:\\drv\\gfxcore.dll, data file c:\\drv\\ORIMC5.DDD, "
              "configuration file c:\\drv\\uicore.dll, port FILE:)\n");
  if (local_InstallDriverTable(drv) != 0) return 1;
  if (local_InstallHelp(bin, drv) != 0) return 1;
  if (local_StoreDefaultDevmode() != 0) return 1;
  if (fs::exists(drv / "uicore.dll") && local_InitializePrinter() != 0) return 1;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "prnhost: cannot write the Winlogon key\n");
    return 1;
  }
  const char16_t user[] = u"PrintUser";
  RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(user), sizeof user);
  RegCloseKey(key);
  // The installing user's own hive, as on a machine the user is logged on
  // to: without it the first job after the install makes it, a flushed
  // registry write the jobs after it do not have.
  HKEY hive = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &hive) == ERROR_SUCCESS) RegCloseKey(hive);
  if (monitor && local_RegisterMonitor() != 0) return 1;
  std::printf("wrote the Winlogon default user\n");
  if (trace) {
    std::ofstream cfg(drv / "prnkit.cfg", std::ios::binary);
    cfg << "[DEFAULT]\r\nLog=0x3\r\n";
    std::printf("trace switch on\n");
  }
  return 0;
}
