// prnhost: plays the system around the graphics module for one document.
//
//   prnhost install --root DIR [--trace] [--monitor]
//       prepares the machine root DIR: the driver folder c:\drv with the
//       deliverables (devquery with the SNMP core pmcnet and its settings,
//       devconfig with its settings and the port library portaddr with its
//       answers among them), the stand-ins and the sample model with every file
//       its driver-data table names that the build has, the driver (driver
//       file, data file, configuration file) and a printer "Orim Office" on
//       a file port registered with the spooler (a version-3 "Windows x64"
//       driver whose dependent files include c:\drv\fieldmap.tbl, the
//       table naming its field map, also copied into c:\drv\3\),
//       the Winlogon default user value, the common property-sheet library
//       compstui.dll in c:\windows\system32; --trace writes the trace switch;
//       --monitor registers the document-monitor stand-in (its HKLM key).
//   prnhost print --root DIR [--direct [--driver FILE]] SCRIPT
//       runs SCRIPT, one call per line, and prints each call's result.
//       Exits 0 when the script has run. By default the document goes
//       through a printer device context of the installed printer, as an
//       application prints: the lifecycle lines become CreateDCW, StartDocW,
//       StartPage, EndPage, EndDoc or AbortDoc, ResetDCW and DeleteDC (the
//       configuration module, uicore, hears each step and sends its private
//       escapes itself; the events and escapes are logged to
//       <root>/log/docevents.log), drawing lines call the graphics module's
//       entry points on the context's surface and escape lines go through
//       ExtEscape. --direct plays the graphics module alone: gfxcore (or
//       FILE, another graphics driver in the driver folder) is loaded by
//       file name and every line is its entry point's call.
//   prnhost sheet --root DIR [--printer NAME] --host app|prefs|device [--script FILE] [--png DIR]
//       opens the printer's property sheet (the installed printer by
//       default) headless: an application's print dialog (app), the
//       printers folder's Printing Preferences (prefs) or Printer
//       Properties (device); FILE's steps (tools/sheethost/sht.h tells
//       them; without it the sheet closes with OK) run inside it, DIR gets
//       one picture per page first. Prints the changed DDMIDs of the
//       devmode that came back and the stored values (printer data, the
//       user's registry). Exits 0 when the sheet closed as the script said,
//       1 when it did not, 2 for a wrong command line or script.
//
// Script lines (a lone # starts a comment; coordinates are device pixels; colours
// are #RRGGBB or a colour name):
//   devmode KEY=VALUE ...        public devmode overrides of the job's
//                                devmode (the model's defaults, 1,568
//                                bytes): orientation paper copies quality
//                                color duplex scale
//   setting ID=VALUE ...         numbered settings (ID and VALUE decimal,
//                                or "TEXT" without blanks for a text
//                                setting) written through the field map,
//                                each in its own type, into the job's
//                                devmode or the printer's data buffer;
//                                before enable
//   enable | surface | startdoc NAME | startpage | sendpage
//   enddoc [abort] | disablesurface | disable | reset
//                                (through a device context: enable makes
//                                it with its surface, disable deletes it,
//                                surface and disablesurface do nothing)
//   fill rect L T R B COLOUR                 DrvBitBlt, solid brush
//   fill triangle X Y X Y X Y HATCH COLOUR   DrvFillPath, hatch brush
//   fill ellipse L T R B COLOUR              DrvFillPath
//   stroke bezier X Y X Y X Y X Y WIDTH COLOUR   DrvStrokePath, wide, region clip
//   stroke dashed X Y X Y COLOUR             DrvStrokePath, cosmetic, styled
//   stretch24 W H L T R B                    DrvStretchBlt of a 24-bit bitmap
//   copy8 W H X Y                            DrvCopyBits of an 8-bit indexed bitmap
//   mask1 W H X Y ROP COLOUR                 DrvBitBlt of a 1-bit mask
//   text X Y STRING [COLOUR] [plain]         DrvTextOut in COLOUR (black) with opaque
//                                            and underline; plain: the glyphs alone
//   escape CODE [ITEM ...]                   DrvEscape; CODE decimal or 0x hex; the
//                                            input is made of the items in turn:
//                                            HEX-BYTES, zeros=N (N zero bytes),
//                                            last (the latest escape output),
//                                            printerdata (the printer's data
//                                            buffer, as the common library
//                                            fills it), settings (the job's
//                                            full 5,456-byte settings with
//                                            the setting lines applied);
//                                            out=N sets the output size (64);
//                                            no items: no input
//   escape4209 SUB ARG                       the query escape
//   escape4210 TOTAL OFFSET LENGTH SEQ       one chunk of a JPEG picture of TOTAL
//                                            bytes: LENGTH bytes at OFFSET, sequence SEQ
//   escape CODE ... headers                  appends the prepared job header block
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/ddd.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/pjl.h"
#include "common/text.h"
#include "common/session.h"
#include "platform/gdi-builders.h"
#include "platform/platform.h"
#include "prnhost-sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kPrinter = u"Orim Office";
constexpr const char16_t* kDriverFolder = u"c:\\drv\\";

std::u16string local_Widen(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

std::string local_ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// ------------------------------------------------------------------ install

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
    std::fprintf(stderr, "prnhost: cannot read the sample model's file list\n");
    return 1;
  }
  int result = 0;
  WCHAR* wide = nullptr;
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
      std::printf("not in this build: %s\n", name.c_str());
      continue;
    }
    std::error_code ec;
    fs::copy_file(from, drv / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "prnhost: cannot copy %s\n", name.c_str());
      result = 1;
      break;
    }
    std::printf("installed %s\n", name.c_str());
  }
  ddd_FreeMemory(wide);
  ddd_CloseFiles(&session->main, &session->linked);
  ddm_FreeSession(session);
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
  if (!plat_SpoolerSetDriverInfo(kPrinter, 3, PLAT_SPOOLER_ENVIRONMENT, files)) {
    std::fprintf(stderr, "prnhost: the spooler refused the driver's files (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("driver version 3 (Windows x64) with the table file c:\\drv\\fieldmap.tbl naming fieldmap64.dll\n");
  return 0;
}

// The model's default devmode (the defaults the settings database gives,
// with the field map the graphics module's strings name) as the printer's
// default devmode, as the driver's installation leaves it.
int local_StoreDefaultDevmode() {
  HMODULE module = LoadLibraryW(u"c:\\drv\\gfxcore.dll");
  if (!module) {
    std::fprintf(stderr, "prnhost: gfxcore.dll does not load (error %u)\n", GetLastError());
    return 1;
  }
  mod_InitPaths(module, nullptr);
  bool ok = false;
  std::vector<BYTE> settings(5456, 0);
  if (fmap_Load(mod_GetInstance())) {
    DdmSession* session = ddm_AllocSession();
    if (session && ddd_OpenFile(u"c:\\drv\\ORIMC5.DDD", &session->main, &session->linked) == DDD_OK) {
      ok = ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(settings.data()), nullptr, kPrinter) != FALSE;
      ddd_CloseFiles(&session->main, &session->linked);
    }
    if (session) ddm_FreeSession(session);
    fmap_Release();
  }
  mod_Shutdown();
  FreeLibrary(module);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (ok && OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &defaults)) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    ok = needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
    if (ok) {
      PRINTER_INFO_2W info;
      memcpy(&info, buffer.data(), sizeof info);
      info.pDevMode = reinterpret_cast<DEVMODEW*>(settings.data());
      ok = SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
    }
    ClosePrinter(printer);
  }
  if (!ok) {
    std::fprintf(stderr, "prnhost: cannot store the printer's default devmode\n");
    return 1;
  }
  std::printf("stored the model's default devmode as the printer's\n");
  return 0;
}

int local_Install(const std::string& root, bool trace, bool monitor) {
  std::error_code ec;
  fs::remove_all(root, ec);
  if (!plat_SetMachineRoot(root.c_str())) {
    std::fprintf(stderr, "prnhost: cannot make the machine root %s\n", root.c_str());
    return 2;
  }
  const fs::path drv = fs::path(plat_GetMachineRoot()) / "c" / "drv";
  fs::create_directories(drv, ec);
  const fs::path bin = local_ProgramFolder();
  // Deliverables and stand-ins that exist in this build.
  for (const char* file : {"gfxcore.dll", "fieldmap64.dll", "fieldmap32.dll", "texbank.rsb", "uicore.dll",
                           "colorbridge.dll", "jobowner.dll", "bandcodec.dll", "joblens.dll", "devquery.dll",
                           "pmcnet.dll", "pmcnet.ini", "devconfig.dll", "devconfig.ini", "portaddr.dll",
                           "portlib.ini", "ddmbridge.dll"}) {
    if (fs::exists(bin / file)) {
      fs::copy_file(bin / file, drv / file, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "prnhost: cannot copy %s\n", file);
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
      std::fprintf(stderr, "prnhost: cannot copy compstui.dll\n");
      return 1;
    }
    std::printf("installed compstui.dll in c:\\windows\\system32\n");
  }
  if (!fs::exists(drv / "gfxcore.dll")) {
    std::fprintf(stderr, "prnhost: gfxcore.dll is not built\n");
    return 1;
  }
  // The sample model and its companion files, compiled by the build.
  const fs::path models = bin / "models";
  if (!fs::exists(models / "ORIMC5.DDD")) {
    std::fprintf(stderr, "prnhost: the sample model is not built\n");
    return 1;
  }
  for (const auto& entry : fs::directory_iterator(models)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "prnkit-on.cfg" || name == "prnkit-off.cfg") continue;
    fs::copy_file(entry.path(), drv / name, fs::copy_options::overwrite_existing, ec);
  }
  std::printf("installed the sample model ORIMC5.DDD\n");
  if (local_InstallModelFiles(bin, drv) != 0) return 1;
  if (!plat_SpoolerAddPrinter(kPrinter, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                              u"c:\\drv\\ORIMC5.DDD")) {
    std::fprintf(stderr, "prnhost: the spooler refused the printer (error %u)\n", GetLastError());
    return 1;
  }
  // The user-interface module is the driver's configuration module.
  if (!plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\uicore.dll")) {
    std::fprintf(stderr, "prnhost: the spooler refused the configuration file (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("added printer Orim Office (driver c:\\drv\\gfxcore.dll, data file c:\\drv\\ORIMC5.DDD, "
              "configuration file c:\\drv\\uicore.dll, port FILE:)\n");
  if (local_InstallDriverTable(drv) != 0) return 1;
  if (local_StoreDefaultDevmode() != 0) return 1;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "prnhost: cannot write the Winlogon key\n");
    return 1;
  }
  const char16_t user[] = u"PrintUser";
  RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(user), sizeof user);
  RegCloseKey(key);
  if (monitor && local_RegisterMonitor() != 0) return 1;
  std::printf("wrote the Winlogon default user\n");
  if (trace) {
    std::ofstream cfg(drv / "prnkit.cfg", std::ios::binary);
    cfg << "[DEFAULT]\r\nLog=0x3\r\n";
    std::printf("trace switch on\n");
  }
  return 0;
}

// -------------------------------------------------------------------- print

struct Host {
  HMODULE module = nullptr;
  std::map<ULONG, PFN> fn;
  HANDLE printer = nullptr;
  HDEV device = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* target = nullptr;
  std::vector<BYTE> devmode;      // the job's 1,568-byte devmode
  std::vector<BYTE> settings;     // the job's full settings behind it (5,456 bytes)
  std::vector<BYTE> printerData;  // the printer's 5,312-byte data buffer
  int step = 0;
  std::vector<BYTE> lastOutput;  // the latest output an escape was given
  DWORD jobId = 0;               // the spooler job of the document
  std::u16string documentName;   // the name the document started with
  std::vector<DWORD> jobs;       // every job the host started
  bool direct = true;            // false: through a printer device context
  HDC dc = nullptr;              // the device context of the document
};

// One prepared job header for the document, as the user-interface module
// builds it for escape 0x5025; empty when it cannot be built.
std::vector<BYTE> local_HeaderBlock(const Host& host) {
  std::vector<BYTE> out;
  if (!fmap_Load(mod_GetInstance())) return out;
  DdmSession* session = ddm_OpenSession(host.printer);
  if (!session) {
    fmap_Release();
    return out;
  }
  // The full settings the context gave through escape 0x5002, else the job
  // devmode in a buffer of the full settings' size.
  constexpr size_t kSettingsBytes = 5456;
  std::vector<BYTE> devmode(kSettingsBytes, 0);
  if (host.lastOutput.size() == kSettingsBytes) devmode = host.lastOutput;
  else std::copy_n(host.devmode.begin(), std::min(host.devmode.size(), kSettingsBytes), devmode.begin());
  std::vector<BYTE> printerData(host.printerData);
  PjlJobContext job{};
  job.devmode = reinterpret_cast<DriverDevmode*>(devmode.data());
  job.printerData = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  job.documentName = host.documentName.c_str();
  job.printer = host.printer;
  job.ownerLines = 1;
  DWORD size = 0;
  int result = 0;
  BYTE* block = pjl_BuildHeaderBlock(&session->main, &session->linked, &job, 1, nullptr, &size, &result);
  if (!block) std::fprintf(stderr, "prnhost: the job header block could not be built (%d)\n", result);
  if (block) {
    out.assign(block, block + size);
    cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
  }
  ddm_CloseSession(session);
  fmap_Release();
  return out;
}

template <typename F>
F local_Fn(Host& host, ULONG index) {
  auto it = host.fn.find(index);
  return it == host.fn.end() ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(it->second));
}

void local_Result(Host& host, const std::string& what, long long value) {
  std::printf("%3d %-40s -> %lld\n", ++host.step, what.c_str(), value);
}

ULONG local_Colour(const std::string& text) {
  ULONG colour = 0;
  if (!plat_EngParseColor(text.c_str(), &colour)) colour = 0;
  return colour;
}

POINTFIX local_Fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

DHPDEV local_EnablePdev(Host& host, HDEV device) {
  using Fn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR, HANDLE);
  auto enable = local_Fn<Fn>(host, INDEX_DrvEnablePDEV);
  if (!enable) return nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  HSURF patterns[HS_DDI_MAX] = {};
  return enable(reinterpret_cast<DEVMODEW*>(host.devmode.data()), nullptr, HS_DDI_MAX, patterns, sizeof gdi,
                reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device, const_cast<LPWSTR>(kPrinter), host.printer);
}

void local_Complete(Host& host, DHPDEV pdev, HDEV device) {
  plat_EngSetDevicePdev(device, pdev);
  if (auto complete = local_Fn<VOID (*)(DHPDEV, HDEV)>(host, INDEX_DrvCompletePDEV)) complete(pdev, device);
}

// The model's default devmode for the printer, built by the common library
// from the settings database (the data file) the printer names. The field
// map is the one the driver's own strings name, beside the driver. A driver
// without those strings (a test driver) gets the bare public part.
bool local_DefaultDevmode(Host& host) {
  host.devmode.assign(1568, 0);
  host.printerData.assign(5312, 0);
  DEVMODEW bare{};
  bare.dmSpecVersion = DM_SPECVERSION;
  bare.dmSize = sizeof bare;
  memcpy(host.devmode.data(), &bare, sizeof bare);
  mod_InitPaths(host.module, nullptr);
  if (!fmap_Load(mod_GetInstance())) return true;
  bool ok = false;
  DWORD needed = 0;
  GetPrinterDriverW(host.printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed > sizeof(DRIVER_INFO_2W) ? needed : sizeof(DRIVER_INFO_2W), 0);
  DRIVER_INFO_2W driver{};
  if (GetPrinterDriverW(host.printer, nullptr, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) {
    memcpy(&driver, info.data(), sizeof driver);
  }
  DdmSession* session = driver.pDataFile ? ddm_AllocSession() : nullptr;
  if (session && ddd_OpenFile(driver.pDataFile, &session->main, &session->linked) == DDD_OK) {
    std::vector<BYTE> settings(5456, 0);  // with room for the full settings
    ok = ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(settings.data()), nullptr, kPrinter) != FALSE;
    if (ok) {
      host.devmode.assign(settings.begin(), settings.begin() + 1568);
      host.settings = settings;
    }
    std::vector<BYTE> data(5312, 0);
    if (ok && dm_InitFromPrinterData(host.printer, reinterpret_cast<PrinterDataBuffer*>(data.data()), session)) {
      host.printerData = data;
    }
    ddd_CloseFiles(&session->main, &session->linked);
  }
  if (session) ddm_FreeSession(session);
  fmap_Release();
  return ok;
}

// A devmode line: public fields of the job's devmode.
bool local_DevmodeLine(Host& host, std::istringstream& in) {
  DEVMODEW dm{};
  memcpy(&dm, host.devmode.data(), sizeof dm);
  for (std::string item; in >> item;) {
    size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = item.substr(0, eq);
    const SHORT v = static_cast<SHORT>(std::stoi(item.substr(eq + 1)));
    if (key == "orientation") { dm.dmOrientation = v; dm.dmFields |= DM_ORIENTATION; }
    else if (key == "paper") { dm.dmPaperSize = v; dm.dmFields |= DM_PAPERSIZE; }
    else if (key == "copies") { dm.dmCopies = v; dm.dmFields |= DM_COPIES; }
    else if (key == "quality") { dm.dmPrintQuality = v; dm.dmFields |= DM_PRINTQUALITY; }
    else if (key == "color") { dm.dmColor = v; dm.dmFields |= DM_COLOR; }
    else if (key == "duplex") { dm.dmDuplex = v; dm.dmFields |= DM_DUPLEX; }
    else if (key == "scale") { dm.dmScale = v; dm.dmFields |= DM_SCALE; }
    else return false;
  }
  memcpy(host.devmode.data(), &dm, sizeof dm);
  return true;
}

// A setting line: numbered settings through the field map. The field map
// tells each setting's type; the value is written in that type. The devmode
// is written in a buffer with room for the full settings, and its first
// 1,568 bytes are kept. Nothing is kept when one item fails.
bool local_SettingLine(Host& host, std::istringstream& in) {
  if (host.pdev) return false;  // the context reads its settings at enable
  struct Item {
    DDMID id;
    long value;
    bool isText;
    std::u16string text;
  };
  std::vector<Item> items;
  for (std::string item; in >> item;) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    size_t used = 0;
    const unsigned long id = std::stoul(item.substr(0, eq), &used, 10);
    if (used != eq || id > 0xFFFF) return false;
    const std::string text = item.substr(eq + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
      items.push_back({static_cast<DDMID>(id), 0, true, local_Widen(text.substr(1, text.size() - 2))});
      continue;
    }
    const long value = std::stol(text, &used, 10);
    if (used != text.size()) return false;
    items.push_back({static_cast<DDMID>(id), value, false, {}});
  }
  if (items.empty()) return false;
  // A driver whose devmode carries none of its own settings, or without the
  // field map (a test driver), keeps its settings.
  const WORD driverExtra = static_cast<WORD>(host.devmode[70] | host.devmode[71] << 8);
  if (driverExtra == 0 || !fmap_Load(mod_GetInstance())) {
    std::printf("setting lines skipped: the driver keeps no settings of its own\n");
    return true;
  }
  std::vector<BYTE> settings(host.settings);
  settings.resize(5456, 0);
  memcpy(settings.data(), host.devmode.data(), host.devmode.size());
  std::vector<BYTE> data = host.printerData;
  auto* dm = reinterpret_cast<DriverDevmode*>(settings.data());
  auto* pd = reinterpret_cast<PrinterDataBuffer*>(data.data());
  bool ok = true;
  for (const Item& item : items) {
    const DDMID id = item.id;
    WORD type = 0;
    DWORD size = 8;
    BYTE current[8] = {};
    const WORD read = fmap_GetValue(id, dm, pd, &type, &size, current);
    // A number goes to a number setting, a text to a text setting; a font
    // setting is refused.
    const bool number = type == CMN_TYPE_FLAGS || type == CMN_TYPE_SHORT || type == CMN_TYPE_WORD ||
                        type == CMN_TYPE_INT || type == CMN_TYPE_DWORD || type == CMN_TYPE_BYTE ||
                        type == CMN_TYPE_LONG;
    if (read != 0 || (item.isText ? type != CMN_TYPE_WSTR : !number)) {
      ok = false;
      break;
    }
    const WORD written = item.isText ? fmap_SetTyped(dm, pd, id, static_cast<int>(type), item.text.c_str())
                                     : fmap_SetTyped(dm, pd, id, static_cast<int>(type), static_cast<int>(item.value));
    std::printf("setting %u (type %u) = %ld -> %u\n", static_cast<unsigned>(id), static_cast<unsigned>(type),
                item.value, static_cast<unsigned>(written));
    if (written != 0) {
      ok = false;
      break;
    }
  }
  fmap_Release();
  if (!ok) return false;
  memcpy(host.devmode.data(), settings.data(), host.devmode.size());
  host.settings = settings;
  host.printerData = data;
  return true;
}

using BitBltFn = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                          POINTL*, ROP4);
using FillPathFn = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using StrokePathFn = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using StretchFn = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                           RECTL*, POINTL*, ULONG);
using CopyBitsFn = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using TextOutFn = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);
using EscapeFn = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

// One drawing, text or escape line. Returns false for an unknown line.
bool local_Draw(Host& host, const std::string& verb, std::istringstream& in) {
  const XFORML identity{1, 0, 0, 1, 0, 0};
  POINTL origin{0, 0};
  if (verb == "fill") {
    std::string shape;
    in >> shape;
    if (shape == "rect") {
      LONG l, t, r, b;
      std::string colour;
      in >> l >> t >> r >> b >> colour;
      BRUSHOBJ* brush = plat_BuildSolidBrush(local_Colour(colour));
      CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
      RECTL rect{l, t, r, b};
      auto f = local_Fn<BitBltFn>(host, INDEX_DrvBitBlt);
      BOOL ok = f ? f(host.target, nullptr, nullptr, clip, nullptr, &rect, nullptr, nullptr, brush, &origin, 0xF0F0)
                  : FALSE;
      local_Result(host, "DrvBitBlt solid fill", ok);
      plat_FreeClip(clip);
      plat_FreeBrush(brush);
      return true;
    }
    if (shape == "triangle") {
      LONG x0, y0, x1, y1, x2, y2;
      ULONG hatch;
      std::string colour;
      in >> x0 >> y0 >> x1 >> y1 >> x2 >> y2 >> hatch >> colour;
      POINTFIX pts[3] = {local_Fix(x0, y0), local_Fix(x1, y1), local_Fix(x2, y2)};
      PATHOBJ* path = plat_BuildPolygonPath(pts, 3, TRUE);
      BRUSHOBJ* brush = plat_BuildHatchBrush(hatch, local_Colour(colour), plat_EngColor(255, 255, 255), host.target);
      CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
      auto f = local_Fn<FillPathFn>(host, INDEX_DrvFillPath);
      BOOL ok = f ? f(host.target, path, clip, brush, &origin, 0x0D0D, FP_ALTERNATEMODE) : FALSE;
      local_Result(host, "DrvFillPath hatch triangle", ok);
      plat_FreeClip(clip);
      plat_FreeBrush(brush);
      plat_FreePath(path);
      return true;
    }
    if (shape == "ellipse") {
      LONG l, t, r, b;
      std::string colour;
      in >> l >> t >> r >> b >> colour;
      RECTFX bounds{l * 16, t * 16, r * 16, b * 16};
      PATHOBJ* path = plat_BuildEllipsePath(&bounds);
      BRUSHOBJ* brush = plat_BuildSolidBrush(local_Colour(colour));
      CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
      auto f = local_Fn<FillPathFn>(host, INDEX_DrvFillPath);
      BOOL ok = f ? f(host.target, path, clip, brush, &origin, 0x0D0D, FP_WINDINGMODE) : FALSE;
      local_Result(host, "DrvFillPath ellipse", ok);
      plat_FreeClip(clip);
      plat_FreeBrush(brush);
      plat_FreePath(path);
      return true;
    }
    return false;
  }
  if (verb == "stroke") {
    std::string shape;
    in >> shape;
    auto f = local_Fn<StrokePathFn>(host, INDEX_DrvStrokePath);
    if (shape == "bezier") {
      LONG v[8];
      float width;
      std::string colour;
      for (LONG& x : v) in >> x;
      in >> width >> colour;
      POINTFIX start = local_Fix(v[0], v[1]);
      POINTFIX curve[3] = {local_Fix(v[2], v[3]), local_Fix(v[4], v[5]), local_Fix(v[6], v[7])};
      PlatPathRecord records[2] = {{PD_BEGINSUBPATH, 1, &start}, {PD_BEZIERS | PD_ENDSUBPATH, 3, curve}};
      PATHOBJ* path = plat_BuildPath(records, 2, 0);
      POINTFIX region[4] = {local_Fix(v[0], v[1] - 200), local_Fix(v[6], v[1] - 200), local_Fix(v[6], v[7] + 200),
                            local_Fix(v[0], v[7] + 200)};
      PATHOBJ* regionPath = plat_BuildPolygonPath(region, 4, TRUE);
      CLIPOBJ* clip = plat_BuildRegionClip(regionPath);
      XFORMOBJ* xform = plat_BuildXform(&identity);
      FLOAT_LONG w;
      w.e = width;
      FLOAT_LONG state;
      state.l = 0;
      LINEATTRS* line = plat_BuildLineAttrs(LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, w, 10.0f, nullptr, 0, state);
      BRUSHOBJ* brush = plat_BuildSolidBrush(local_Colour(colour));
      BOOL ok = f ? f(host.target, path, clip, xform, brush, &origin, line, 0x0D0D) : FALSE;
      local_Result(host, "DrvStrokePath wide Bezier, region clip", ok);
      plat_FreeBrush(brush);
      plat_FreeLineAttrs(line);
      plat_FreeXform(xform);
      plat_FreeClip(clip);
      plat_FreePath(regionPath);
      plat_FreePath(path);
      return true;
    }
    if (shape == "dashed") {
      LONG x0, y0, x1, y1;
      std::string colour;
      in >> x0 >> y0 >> x1 >> y1 >> colour;
      POINTFIX pts[2] = {local_Fix(x0, y0), local_Fix(x1, y1)};
      PATHOBJ* path = plat_BuildPolygonPath(pts, 2, FALSE);
      FLOAT_LONG style[2];
      style[0].l = 3;
      style[1].l = 1;
      FLOAT_LONG w, state;
      w.l = 1;
      state.l = 0;
      LINEATTRS* line = plat_BuildLineAttrs(LA_STYLED, JOIN_ROUND, ENDCAP_ROUND, w, 0.0f, style, 2, state);
      BRUSHOBJ* brush = plat_BuildSolidBrush(local_Colour(colour));
      CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
      BOOL ok = f ? f(host.target, path, clip, nullptr, brush, &origin, line, 0x0D0D) : FALSE;
      local_Result(host, "DrvStrokePath dashed cosmetic", ok);
      plat_FreeClip(clip);
      plat_FreeBrush(brush);
      plat_FreeLineAttrs(line);
      plat_FreePath(path);
      return true;
    }
    return false;
  }
  if (verb == "stretch24") {
    LONG w, h, l, t, r, b;
    in >> w >> h >> l >> t >> r >> b;
    SURFOBJ* source = plat_BuildBitmap(BMF_24BPP, w, h, 0, 0);
    for (LONG y = 0; source && y < h; ++y) {
      BYTE* row = plat_BitmapRow(source, y);
      for (LONG x = 0; x < w; ++x) {
        row[3 * x] = static_cast<BYTE>(x * 16);
        row[3 * x + 1] = static_cast<BYTE>(y * 16);
        row[3 * x + 2] = 0x80;
      }
    }
    XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_IDENTITY, nullptr, 0);
    CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
    RECTL dest{l, t, r, b}, src{0, 0, w, h};
    auto f = local_Fn<StretchFn>(host, INDEX_DrvStretchBlt);
    BOOL ok = f ? f(host.target, source, nullptr, clip, xlate, nullptr, nullptr, &dest, &src, nullptr, 3) : FALSE;
    local_Result(host, "DrvStretchBlt 24-bit", ok);
    plat_FreeClip(clip);
    plat_FreeXlate(xlate);
    plat_FreeBitmap(source);
    return true;
  }
  if (verb == "copy8") {
    LONG w, h, x, y;
    in >> w >> h >> x >> y;
    SURFOBJ* source = plat_BuildBitmap(BMF_8BPP, w, h, PLAT_BITMAP_TOPDOWN, 0);
    for (LONG row = 0; source && row < h; ++row) {
      BYTE* bytes = plat_BitmapRow(source, row);
      for (LONG i = 0; i < w; ++i) bytes[i] = static_cast<BYTE>((i + row) & 3);
    }
    const ULONG table[4] = {plat_EngColor(0, 0, 0), plat_EngColor(255, 0, 0), plat_EngColor(0, 255, 0),
                            plat_EngColor(0, 0, 255)};
    XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table, 4);
    CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
    RECTL dest{x, y, x + w, y + h};
    POINTL src{0, 0};
    auto f = local_Fn<CopyBitsFn>(host, INDEX_DrvCopyBits);
    BOOL ok = f ? f(host.target, source, clip, xlate, &dest, &src) : FALSE;
    local_Result(host, "DrvCopyBits 8-bit indexed", ok);
    plat_FreeClip(clip);
    plat_FreeXlate(xlate);
    plat_FreeBitmap(source);
    return true;
  }
  if (verb == "mask1") {
    LONG w, h, x, y;
    std::string ropText, colour;
    in >> w >> h >> x >> y >> ropText >> colour;
    SURFOBJ* source = plat_BuildBitmap(BMF_1BPP, w, h, PLAT_BITMAP_TOPDOWN, 0);
    for (LONG row = 0; source && row < h; ++row) {
      BYTE* bytes = plat_BitmapRow(source, row);
      for (LONG i = 0; i < (w + 7) / 8; ++i) bytes[i] = (row & 1) ? 0xAA : 0x55;
    }
    const ULONG table[2] = {plat_EngColor(0, 0, 0), plat_EngColor(255, 255, 255)};
    XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table, 2);
    BRUSHOBJ* brush = plat_BuildSolidBrush(local_Colour(colour));
    CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
    RECTL dest{x, y, x + w, y + h};
    POINTL src{0, 0};
    const ROP4 rop = static_cast<ROP4>(std::stoul(ropText, nullptr, 0));
    auto f = local_Fn<BitBltFn>(host, INDEX_DrvBitBlt);
    BOOL ok = f ? f(host.target, source, nullptr, clip, xlate, &dest, &src, nullptr, brush, &origin, rop) : FALSE;
    local_Result(host, "DrvBitBlt 1-bit mask", ok);
    plat_FreeClip(clip);
    plat_FreeBrush(brush);
    plat_FreeXlate(xlate);
    plat_FreeBitmap(source);
    return true;
  }
  if (verb == "text") {
    LONG x, y;
    std::string word, colour = "black";
    in >> x >> y >> word;
    bool plain = false;
    for (std::string option; in >> option;) {
      if (option == "plain") plain = true;
      else colour = option;
    }
    std::u16string text = local_Widen(word);
    std::vector<HGLYPH> glyphs;
    std::vector<POINTL> positions;
    for (size_t i = 0; i < text.size(); ++i) {
      glyphs.push_back(text[i]);
      positions.push_back(POINTL{x + static_cast<LONG>(i) * 30, y});
    }
    PlatFontSpec spec{};
    spec.iUniq = 1;
    spec.flFontType = FO_TYPE_TRUETYPE;
    spec.xform = XFORML{0.02f, 0, 0, 0.02f, 0, 0};
    spec.familyName = u"Arial";
    FONTOBJ* font = plat_BuildFont(&spec);
    PlatStringSpec str{};
    str.count = static_cast<ULONG>(glyphs.size());
    str.glyphs = glyphs.data();
    str.positions = positions.data();
    str.text = text.c_str();
    str.flAccel = SO_HORIZONTAL;
    str.background = RECTL{x, y - 40, x + 30 * static_cast<LONG>(text.size()), y + 10};
    str.pieceSize = 2;
    STROBJ* string = plat_BuildString(&str);
    RECTL opaque = str.background;
    RECTL extra[2] = {{x, y + 4, x + 30 * static_cast<LONG>(text.size()), y + 6}, {0, 0, 0, 0}};
    BRUSHOBJ* fore = plat_BuildSolidBrush(local_Colour(colour));
    BRUSHOBJ* back = plat_BuildSolidBrush(plat_EngColor(255, 255, 0));
    CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
    // The engine asks how the font's glyphs are wanted before it draws them.
    auto mode = local_Fn<ULONG (*)(DHPDEV, FONTOBJ*)>(host, INDEX_DrvGetGlyphMode);
    local_Result(host, "DrvGetGlyphMode", mode ? static_cast<long long>(mode(host.pdev, font)) : 0);
    auto f = local_Fn<TextOutFn>(host, INDEX_DrvTextOut);
    BOOL ok = f ? f(host.target, string, font, clip, plain ? nullptr : extra, plain ? nullptr : &opaque, fore, back,
                    &origin, 0x0D0D)
                : FALSE;
    local_Result(host, "DrvTextOut \"" + word + "\"", ok);
    plat_FreeClip(clip);
    plat_FreeBrush(back);
    plat_FreeBrush(fore);
    plat_FreeString(string);
    plat_FreeFont(font);
    return true;
  }
  if (verb == "escape" || verb == "escape4209" || verb == "escape4210") {
    std::vector<BYTE> input;
    ULONG code = 0, outputSize = 64;
    if (verb == "escape4209") {
      code = 4209;
      unsigned sub = 0, arg = 0;
      in >> sub >> arg;
      input.resize(8, 0);
      const DWORD size = 8;
      const WORD s = static_cast<WORD>(sub), a = static_cast<WORD>(arg);
      memcpy(input.data(), &size, 4);
      memcpy(input.data() + 4, &s, 2);
      memcpy(input.data() + 6, &a, 2);
    } else if (verb == "escape4210") {
      code = 4210;
      // One chunk of a JPEG picture: TOTAL bytes in all, this chunk at
      // OFFSET with LENGTH bytes, sequence id SEQ. The buffer: the chunk
      // header (32 bytes), the picture description (32), its bitmap header
      // (40), then the chunk's bytes.
      DWORD total = 0, offset = 0, length = 0, sequence = 0;
      in >> total >> offset >> length >> sequence;
      constexpr DWORD kDescription = 32, kBitmapInfo = 64, kData = 104;
      input.assign(kData + length, 0);
      auto put32 = [&input](size_t at, DWORD v) { memcpy(input.data() + at, &v, 4); };
      auto put16 = [&input](size_t at, WORD v) { memcpy(input.data() + at, &v, 2); };
      put32(0, static_cast<DWORD>(input.size()));
      put32(8, kDescription);
      put32(12, total);
      put32(16, offset);
      put32(20, length);
      put16(24, static_cast<WORD>(sequence));
      put16(26, 0);   // rotation
      put32(28, 0);   // no clip of its own
      put16(kDescription + 4, 300);  // destination x, y
      put16(kDescription + 6, 2000);
      put16(kDescription + 16, 64);  // image width, height
      put16(kDescription + 18, 48);
      put32(kDescription + 20, kData);
      put32(kDescription + 24, kBitmapInfo);
      put32(kDescription + 28, 0x00CC0020);
      put32(kBitmapInfo, 40);
      put32(kBitmapInfo + 4, 64);
      put32(kBitmapInfo + 8, 48);
      put16(kBitmapInfo + 12, 1);
      put16(kBitmapInfo + 14, 24);
      put32(kBitmapInfo + 16, 4);  // JPEG
      for (DWORD i = 0; i < length; ++i) input[kData + i] = static_cast<BYTE>(offset + i);
      if (offset == 0 && length >= 2) {
        input[kData] = 0xFF;
        input[kData + 1] = 0xD8;
      }
    } else {
      std::string word;
      in >> word;
      code = static_cast<ULONG>(std::stoul(word, nullptr, 0));
      while (in >> word) {
        if (word.rfind("out=", 0) == 0) {
          outputSize = static_cast<ULONG>(std::stoul(word.substr(4), nullptr, 0));
        } else if (word.rfind("zeros=", 0) == 0) {
          input.resize(input.size() + std::stoul(word.substr(6), nullptr, 0), 0);
        } else if (word == "last") {
          input.insert(input.end(), host.lastOutput.begin(), host.lastOutput.end());
        } else if (word == "printerdata") {
          input.insert(input.end(), host.printerData.begin(), host.printerData.end());
        } else if (word == "settings") {
          // The devmode lines changed the public part in the devmode only.
          std::vector<BYTE> full(host.settings);
          full.resize(5456, 0);
          std::copy(host.devmode.begin(), host.devmode.end(), full.begin());
          input.insert(input.end(), full.begin(), full.end());
        } else if (word == "headers") {
          // The prepared job header the user-interface module sends: one
          // header for this document, written by the common header writer.
          std::vector<BYTE> block = local_HeaderBlock(host);
          input.insert(input.end(), block.begin(), block.end());
        } else {
          for (size_t i = 0; i + 1 < word.size(); i += 2) {
            input.push_back(static_cast<BYTE>(std::stoul(word.substr(i, 2), nullptr, 16)));
          }
        }
      }
    }
    std::vector<BYTE> output(outputSize, 0);
    if (!host.direct) {
      const int result = host.dc ? ExtEscape(host.dc, static_cast<int>(code), static_cast<int>(input.size()),
                                             reinterpret_cast<LPCSTR>(input.empty() ? nullptr : input.data()),
                                             static_cast<int>(output.size()),
                                             reinterpret_cast<LPSTR>(output.empty() ? nullptr : output.data()))
                                 : 0;
      if (!output.empty()) host.lastOutput = output;
      local_Result(host, "ExtEscape " + std::to_string(code), result);
      return true;
    }
    auto f = local_Fn<EscapeFn>(host, INDEX_DrvEscape);
    ULONG result = f ? f(host.target, code, static_cast<ULONG>(input.size()),
                         input.empty() ? nullptr : input.data(), static_cast<ULONG>(output.size()),
                         output.empty() ? nullptr : output.data())
                     : 0xFFFFFFFFu;
    if (!output.empty()) host.lastOutput = output;
    local_Result(host, "DrvEscape " + std::to_string(code), static_cast<LONG>(result));
    return true;
  }
  return false;
}

void local_DropSurface(Host& host) {
  if (host.target) EngUnlockSurface(host.target);
  host.target = nullptr;
  host.surface = nullptr;
}

// The device context's surface and device context for the drawing lines,
// and the graphics module's entry points the engine registered.
void local_TakeDcState(Host& host) {
  PlatPrinterDcInfo info{};
  if (!host.dc || !plat_GdiPrinterDcInfo(host.dc, &info)) info = PlatPrinterDcInfo{};
  host.pdev = info.pdev;
  host.device = info.device;
  host.surface = info.surface;
  host.target = info.target;
  host.fn.clear();
  for (ULONG index = 0; index < INDEX_LAST; ++index)
    if (PFN pfn = plat_EngDriverFunction(index)) host.fn[index] = pfn;
}

// One lifecycle line through the printer device context. Returns false for
// an unknown line.
bool local_DcLifecycle(Host& host, const std::string& verb, std::istringstream& in) {
  if (verb == "enable") {
    host.dc = CreateDCW(nullptr, kPrinter, nullptr, host.devmode.data());
    local_TakeDcState(host);
    local_Result(host, "CreateDCW", host.dc ? 1 : 0);
    return true;
  }
  if (verb == "surface" || verb == "disablesurface") return true;
  if (verb == "startdoc") {
    std::string name;
    std::getline(in >> std::ws, name);
    std::u16string wide = local_Widen(name);
    host.documentName = wide;
    DOCINFOW info{sizeof(DOCINFOW), wide.c_str(), nullptr, nullptr, 0};
    const int job = host.dc ? StartDocW(host.dc, &info) : SP_ERROR;
    if (job > 0) host.jobs.push_back(static_cast<DWORD>(job));
    local_Result(host, "StartDocW", job);
    return true;
  }
  if (verb == "startpage" || verb == "sendpage") {
    const int result = !host.dc ? 0 : verb == "startpage" ? StartPage(host.dc) : EndPage(host.dc);
    local_Result(host, verb == "startpage" ? "StartPage" : "EndPage", result);
    return true;
  }
  if (verb == "enddoc") {
    std::string mode;
    in >> mode;
    const bool abort = mode == "abort";
    const int result = !host.dc ? SP_ERROR : abort ? AbortDoc(host.dc) : EndDoc(host.dc);
    local_Result(host, abort ? "AbortDoc" : "EndDoc", result);
    return true;
  }
  if (verb == "reset") {
    const HDC dc = host.dc ? ResetDCW(host.dc, reinterpret_cast<const DEVMODEW*>(host.devmode.data())) : nullptr;
    local_TakeDcState(host);
    local_Result(host, "ResetDCW", dc ? 1 : 0);
    return true;
  }
  if (verb == "disable") {
    const BOOL deleted = host.dc ? DeleteDC(host.dc) : FALSE;
    host.dc = nullptr;
    local_TakeDcState(host);
    local_Result(host, "DeleteDC", deleted);
    return true;
  }
  return false;
}

// One lifecycle line. Returns false for an unknown line.
bool local_Lifecycle(Host& host, const std::string& verb, std::istringstream& in) {
  if (!host.direct) return local_DcLifecycle(host, verb, in);
  if (verb == "enable") {
    host.device = plat_EngCreateDevice();
    host.pdev = local_EnablePdev(host, host.device);
    local_Result(host, "DrvEnablePDEV", host.pdev ? 1 : 0);
    if (host.pdev) {
      local_Complete(host, host.pdev, host.device);
      local_Result(host, "DrvCompletePDEV", 1);
    }
    return true;
  }
  if (verb == "surface") {
    auto f = local_Fn<HSURF (*)(DHPDEV)>(host, INDEX_DrvEnableSurface);
    host.surface = f && host.pdev ? f(host.pdev) : nullptr;
    host.target = host.surface ? EngLockSurface(host.surface) : nullptr;
    local_Result(host, "DrvEnableSurface", host.surface ? 1 : 0);
    return true;
  }
  if (verb == "startdoc") {
    std::string name;
    std::getline(in >> std::ws, name);
    std::u16string wide = local_Widen(name);
    host.documentName = wide;
    // As the spooler does: the job exists before the driver starts its document.
    DOC_INFO_1W info{wide.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    host.jobId = StartDocPrinterW(host.printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (host.jobId) host.jobs.push_back(host.jobId);
    auto f = local_Fn<BOOL (*)(SURFOBJ*, LPWSTR, DWORD)>(host, INDEX_DrvStartDoc);
    local_Result(host, "DrvStartDoc", f ? f(host.target, wide.data(), host.jobId) : 0);
    return true;
  }
  if (verb == "startpage" || verb == "sendpage") {
    auto f = local_Fn<BOOL (*)(SURFOBJ*)>(host, verb == "startpage" ? INDEX_DrvStartPage : INDEX_DrvSendPage);
    local_Result(host, verb == "startpage" ? "DrvStartPage" : "DrvSendPage", f ? f(host.target) : 0);
    return true;
  }
  if (verb == "enddoc") {
    std::string mode;
    in >> mode;
    auto f = local_Fn<BOOL (*)(SURFOBJ*, FLONG)>(host, INDEX_DrvEndDoc);
    const FLONG flags = mode == "abort" ? ED_ABORTDOC : 0;
    local_Result(host, flags ? "DrvEndDoc abort" : "DrvEndDoc", f ? f(host.target, flags) : 0);
    if (host.jobId) EndDocPrinter(host.printer);
    host.jobId = 0;
    return true;
  }
  if (verb == "disablesurface") {
    local_DropSurface(host);
    if (auto f = local_Fn<VOID (*)(DHPDEV)>(host, INDEX_DrvDisableSurface)) f(host.pdev);
    local_Result(host, "DrvDisableSurface", 1);
    return true;
  }
  if (verb == "disable") {
    if (auto f = local_Fn<VOID (*)(DHPDEV)>(host, INDEX_DrvDisablePDEV)) f(host.pdev);
    local_Result(host, "DrvDisablePDEV", 1);
    host.pdev = nullptr;
    if (host.device) plat_EngDeleteDevice(host.device);
    host.device = nullptr;
    return true;
  }
  if (verb == "reset") {
    // A new context takes the job over; the old one is then disabled.
    HDEV device = plat_EngCreateDevice();
    DHPDEV next = local_EnablePdev(host, device);
    local_Result(host, "DrvEnablePDEV (reset)", next ? 1 : 0);
    if (!next) {
      plat_EngDeleteDevice(device);
      return true;
    }
    local_Complete(host, next, device);
    auto reset = local_Fn<BOOL (*)(DHPDEV, DHPDEV)>(host, INDEX_DrvResetPDEV);
    local_Result(host, "DrvResetPDEV", reset ? reset(host.pdev, next) : 0);
    local_DropSurface(host);
    if (auto f = local_Fn<VOID (*)(DHPDEV)>(host, INDEX_DrvDisableSurface)) f(host.pdev);
    if (auto f = local_Fn<VOID (*)(DHPDEV)>(host, INDEX_DrvDisablePDEV)) f(host.pdev);
    plat_EngDeleteDevice(host.device);
    host.pdev = next;
    host.device = device;
    auto surface = local_Fn<HSURF (*)(DHPDEV)>(host, INDEX_DrvEnableSurface);
    host.surface = surface ? surface(host.pdev) : nullptr;
    host.target = host.surface ? EngLockSurface(host.surface) : nullptr;
    local_Result(host, "DrvEnableSurface (reset)", host.surface ? 1 : 0);
    return true;
  }
  return false;
}

// Each job's bytes go to <root>/out/job-<id>.prn with the back end's call
// log beside it (job-<id>.log).
void local_KeepJobFiles(const Host& host) {
  const fs::path out = fs::path(plat_GetMachineRoot()) / "out";
  const fs::path log = fs::path(plat_GetMachineRoot()) / "log" / "bandcodec.log";
  std::error_code ec;
  fs::create_directories(out, ec);
  for (DWORD id : host.jobs) {
    char path[1024] = {};
    if (!plat_SpoolerGetJobFile(id, FALSE, path, sizeof path)) continue;
    const fs::path job = out / ("job-" + std::to_string(id) + ".prn");
    fs::copy_file(path, job, fs::copy_options::overwrite_existing, ec);
    if (fs::exists(log)) fs::copy_file(log, out / ("job-" + std::to_string(id) + ".log"),
                                       fs::copy_options::overwrite_existing, ec);
    std::printf("job file: %s\n", job.string().c_str());
  }
}

// Plays the script's lines; the count of lines it could not read.
int local_PlayScript(Host& host, std::ifstream& file, const std::string& script) {
  int bad = 0, lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    ++lineNumber;
    // A comment is a '#' standing alone: "#RRGGBB" colours stay.
    for (size_t i = 0; i < line.size(); ++i) {
      const bool before = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
      const bool after = i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t';
      if (line[i] == '#' && before && after) {
        line.erase(i);
        break;
      }
    }
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb)) continue;
    bool known = false;
    try {
      if (verb == "devmode") {
        known = local_DevmodeLine(host, in);
      } else if (verb == "setting") {
        known = local_SettingLine(host, in);
      } else {
        known = local_Lifecycle(host, verb, in) || local_Draw(host, verb, in);
      }
    } catch (const std::exception&) {
      known = false;
    }
    if (!known) {
      std::fprintf(stderr, "prnhost: %s:%d: cannot read \"%s\"\n", script.c_str(), lineNumber, line.c_str());
      ++bad;
    }
  }
  return bad;
}

// The script through a printer device context of the installed printer.
int local_PrintThroughDc(Host& host, std::ifstream& file, const std::string& script) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &host.printer, &defaults)) {
    std::fprintf(stderr, "prnhost: the printer is not installed\n");
    FreeLibrary(host.module);
    return 1;
  }
  if (!local_DefaultDevmode(host)) {
    std::fprintf(stderr, "prnhost: cannot build the default devmode of the printer\n");
    return 1;
  }
  const DWORD firstJob = plat_SpoolerGetLastJobId() + 1;
  const int bad = local_PlayScript(host, file, script);
  if (host.dc) local_Result(host, "DeleteDC", DeleteDC(host.dc));
  host.dc = nullptr;
  ClosePrinter(host.printer);
  FreeLibrary(host.module);
  // Every job of the document: a fax makes one for each recipient.
  host.jobs.clear();
  for (DWORD id = firstJob; id <= plat_SpoolerGetLastJobId(); ++id) host.jobs.push_back(id);
  std::printf("engine log: %s\n", plat_EngLogPath());
  std::printf("document events: %s/log/docevents.log\n", plat_GetMachineRoot());
  local_KeepJobFiles(host);
  return bad == 0 ? 0 : 1;
}

int local_Print(const std::string& root, const std::string& script, const std::string& driver, bool direct) {
  std::ifstream file(script);
  if (!file) {
    std::fprintf(stderr, "prnhost: cannot read the script %s\n", script.c_str());
    return 2;
  }
  // The driver is a bare file name inside the driver folder.
  if (driver.empty() || driver.find_first_of("/\\:") != std::string::npos) {
    std::fprintf(stderr, "prnhost: the driver must be a file name in the driver folder\n");
    return 2;
  }
  if (!fs::exists(fs::path(root) / "c" / "drv" / driver) || !plat_SetMachineRoot(root.c_str())) {
    std::fprintf(stderr, "prnhost: %s is no installed machine root (run prnhost install)\n", root.c_str());
    return 2;
  }
  Host host;
  host.direct = direct;
  // Through a device context the module serves only for its strings, which
  // name the field map the script's settings are written with.
  const std::u16string path = std::u16string(kDriverFolder) + local_Widen(driver);
  host.module = LoadLibraryW(path.c_str());
  if (!host.module) {
    std::fprintf(stderr, "prnhost: %s does not load (error %u)\n", driver.c_str(), GetLastError());
    return 1;
  }
  if (!direct) return local_PrintThroughDc(host, file, script);
  auto enableDriver =
      reinterpret_cast<BOOL (*)(ULONG, ULONG, DRVENABLEDATA*)>(reinterpret_cast<void*>(GetProcAddress(host.module, "DrvEnableDriver")));
  auto queryInfo = reinterpret_cast<BOOL (*)(DWORD, PVOID, DWORD, LPDWORD)>(
      reinterpret_cast<void*>(GetProcAddress(host.module, "DrvQueryDriverInfo")));
  auto disableDriver = reinterpret_cast<VOID (*)(VOID)>(reinterpret_cast<void*>(GetProcAddress(host.module, "DrvDisableDriver")));
  DRVENABLEDATA data{};
  if (!enableDriver || !enableDriver(DDI_DRIVER_VERSION_NT4, sizeof data, &data)) {
    std::fprintf(stderr, "prnhost: DrvEnableDriver failed\n");
    FreeLibrary(host.module);
    return 1;
  }
  local_Result(host, "DrvEnableDriver", 1);
  for (ULONG i = 0; i < data.c; ++i) host.fn[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  plat_EngRegisterDriver(data.pdrvfn, data.c);
  DWORD userMode = 0, needed = 0;
  local_Result(host, "DrvQueryDriverInfo", queryInfo ? queryInfo(DRVQUERY_USERMODE, &userMode, 4, &needed) : 0);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &host.printer, &defaults)) {
    std::fprintf(stderr, "prnhost: the printer is not installed\n");
    return 1;
  }
  if (!local_DefaultDevmode(host)) {
    std::fprintf(stderr, "prnhost: cannot build the default devmode of the printer\n");
    return 1;
  }
  DEVMODEW job{};
  memcpy(&job, host.devmode.data(), sizeof job);
  std::printf("job devmode: %u + %u bytes\n", static_cast<unsigned>(job.dmSize), static_cast<unsigned>(job.dmDriverExtra));
  const int bad = local_PlayScript(host, file, script);
  local_DropSurface(host);
  if (host.pdev) {
    if (auto f = local_Fn<VOID (*)(DHPDEV)>(host, INDEX_DrvDisablePDEV)) f(host.pdev);
  }
  if (host.device) plat_EngDeleteDevice(host.device);
  ClosePrinter(host.printer);
  if (disableDriver) disableDriver();
  local_Result(host, "DrvDisableDriver", 1);
  plat_EngRegisterDriver(nullptr, 0);
  FreeLibrary(host.module);
  std::printf("engine log: %s\n", plat_EngLogPath());
  local_KeepJobFiles(host);
  return bad == 0 ? 0 : 1;
}

}  // namespace

constexpr const char* kUsage =
    "usage: prnhost install --root DIR [--trace] [--monitor]\n"
    "       prnhost print --root DIR [--direct [--driver FILE]] SCRIPT\n"
    "       prnhost sheet --root DIR [--printer NAME] --host app|prefs|device [--script FILE] [--png DIR]\n";

int local_Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "prnhost: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return local_Usage("");
  const std::string command = argv[1];
  std::string root, script, driver = "gfxcore.dll";
  bool trace = false;
  bool direct = false;
  bool monitor = false;
  PrnSheetOptions sheet;
  for (int i = 2; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--root") == 0 && valued) {
      root = argv[++i];
    } else if (std::strcmp(argv[i], "--driver") == 0 && valued) {
      driver = argv[++i];
    } else if (std::strcmp(argv[i], "--trace") == 0) {
      trace = true;
    } else if (std::strcmp(argv[i], "--monitor") == 0) {
      monitor = true;
    } else if (std::strcmp(argv[i], "--direct") == 0) {
      direct = true;
    } else if (command == "sheet" && std::strcmp(argv[i], "--printer") == 0 && valued) {
      sheet.printer = argv[++i];
    } else if (command == "sheet" && std::strcmp(argv[i], "--host") == 0 && valued) {
      sheet.host = argv[++i];
    } else if (command == "sheet" && std::strcmp(argv[i], "--script") == 0 && valued) {
      sheet.script = argv[++i];
    } else if (command == "sheet" && std::strcmp(argv[i], "--png") == 0 && valued) {
      sheet.png = argv[++i];
    } else if (command == "sheet" || argv[i][0] == '-') {
      return local_Usage(std::string("cannot use \"") + argv[i] + "\"");
    } else {
      script = argv[i];
    }
  }
  if (root.empty()) return local_Usage("--root DIR is required");
  root = fs::absolute(root).string();
  if (command == "install") return local_Install(root, trace, monitor);
  if (command == "print" && !script.empty()) return local_Print(root, script, driver, direct);
  if (command == "sheet") return prn_Sheet(root, sheet);
  return local_Usage("unknown command or arguments");
}
