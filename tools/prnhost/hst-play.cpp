// The print host's player: the driver's enable and function table, the
// job's devmode, the lifecycle calls in the engine's order, and the close
// of whatever a script leaves open.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/cfg.h"
#include "common/convert.h"
#include "common/ddd.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/session.h"
#include "common/text.h"
#include "hst.h"
#include "prnhost.h"

namespace {

constexpr size_t kDevmodeBytes = 1568;
constexpr size_t kSettingsBytes = 5456;  // the devmode with the full settings behind it
constexpr size_t kPrinterDataBytes = 5312;

// The public devmode fields a devmode line sets.
struct DevmodeKey {
  const char* name;
  SHORT DEVMODEW::*field;
  DWORD flag;
};

constexpr DevmodeKey kDevmodeKeys[] = {
    {"orientation", &DEVMODEW::dmOrientation, DM_ORIENTATION},
    {"paper", &DEVMODEW::dmPaperSize, DM_PAPERSIZE},
    {"length", &DEVMODEW::dmPaperLength, DM_PAPERLENGTH},
    {"width", &DEVMODEW::dmPaperWidth, DM_PAPERWIDTH},
    {"scale", &DEVMODEW::dmScale, DM_SCALE},
    {"copies", &DEVMODEW::dmCopies, DM_COPIES},
    {"quality", &DEVMODEW::dmPrintQuality, DM_PRINTQUALITY},
    {"color", &DEVMODEW::dmColor, DM_COLOR},
    {"duplex", &DEVMODEW::dmDuplex, DM_DUPLEX},
};

// KEY=VALUE with the key's text and the value's.
bool local_Pair(const std::string& word, std::string* key, std::string* value) {
  const size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  *key = word.substr(0, eq);
  *value = word.substr(eq + 1);
  return true;
}

DHPDEV local_EnablePdev(HostPlayer* player, HDEV device) {
  using Fn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR, HANDLE);
  auto enable = hst_Fn<Fn>(player, INDEX_DrvEnablePDEV);
  if (!enable) return nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  HSURF patterns[HS_DDI_MAX] = {};
  return enable(reinterpret_cast<DEVMODEW*>(player->devmode.data()), nullptr, HS_DDI_MAX, patterns, sizeof gdi,
                reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device, player->printerName.data(), player->printer);
}

void local_Complete(HostPlayer* player, DHPDEV pdev, HDEV device) {
  plat_EngSetDevicePdev(device, pdev);
  if (auto complete = hst_Fn<VOID (*)(DHPDEV, HDEV)>(player, INDEX_DrvCompletePDEV)) complete(pdev, device);
}

void local_DisablePdev(HostPlayer* player, DHPDEV pdev) {
  if (auto f = hst_Fn<VOID (*)(DHPDEV)>(player, INDEX_DrvDisablePDEV)) f(pdev);
}

void local_DropSurface(HostPlayer* player) {
  if (player->target) EngUnlockSurface(player->target);
  player->target = nullptr;
  player->surface = nullptr;
}

bool local_EnableSurface(HostPlayer* player) {
  auto f = hst_Fn<HSURF (*)(DHPDEV)>(player, INDEX_DrvEnableSurface);
  player->surface = f ? f(player->pdev) : nullptr;
  player->target = player->surface ? EngLockSurface(player->surface) : nullptr;
  return player->target != nullptr;
}

void local_DisableSurface(HostPlayer* player) {
  local_DropSurface(player);
  if (auto f = hst_Fn<VOID (*)(DHPDEV)>(player, INDEX_DrvDisableSurface)) f(player->pdev);
}

void local_EndJob(HostPlayer* player) {
  if (player->jobId) EndDocPrinter(player->printer);
  player->jobId = 0;
}

BOOL local_EndDoc(HostPlayer* player, FLONG flags) {
  auto f = hst_Fn<BOOL (*)(SURFOBJ*, FLONG)>(player, INDEX_DrvEndDoc);
  const BOOL ok = f ? f(player->target, flags) : FALSE;
  local_EndJob(player);
  return ok;
}

// A field map that the driver's strings name but that does not load is a
// damaged installation, not a test driver without one: kept for the
// messages of the setting lines.
void local_NoteFieldMapFault(HostPlayer* player, DWORD error) {
  WCHAR path[MAX_PATH] = {};
  if (!mod_GetInstance() || !mod_GetDirectory(path, sizeof path)) return;
  size_t length = 0;
  while (path[length]) ++length;
  const int n = LoadStringW(mod_GetInstance(), CMN_STR_FIELDMAP_FILE, path + length,
                            static_cast<int>(MAX_PATH - length));
  if (n <= 0) return;
  std::string name;
  for (size_t i = 0; path[i]; ++i) name.push_back(path[i] < 0x80 ? static_cast<char>(path[i]) : '?');
  player->fieldMapFault = name + " could not be loaded: " + hst_LoadError(error);
}

// Whether the spooler keeps a default devmode of the current user for the
// printer (what Printing Preferences stores), which level 2 hands out
// before the printer's own.
bool local_HasUserDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 9, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_9W)) return false;
  std::vector<BYTE> info(needed, 0);
  return GetPrinterW(printer, 9, info.data(), needed, &needed) &&
         reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode != nullptr;
}

// The printer's default devmode as an application without a devmode of its
// own prints with it: the devmode the spooler keeps for the printer, read
// as the driver reads it for such a context or for DocumentProperties
// without an input devmode (converted to this driver, the configuration
// file's enforced settings applied). The full settings behind it, which the
// spooler does not keep, and a printer without a default devmode get the
// model's defaults with the configuration file's, as the install step
// builds them; the printer's data is read with the same rules. The field
// map is the one the driver's own strings name, beside the driver. A driver
// without those strings (a test driver) gets the bare public part. *source
// says which devmode the job starts from.
bool local_DefaultDevmode(HostPlayer* player, const char** source) {
  *source = "a bare devmode: the driver keeps no settings of its own";
  player->devmode.assign(kDevmodeBytes, 0);
  player->printerData.assign(kPrinterDataBytes, 0);
  DEVMODEW bare{};
  bare.dmSpecVersion = DM_SPECVERSION;
  bare.dmSize = sizeof bare;
  memcpy(player->devmode.data(), &bare, sizeof bare);
  mod_InitPaths(player->driver.module ? player->driver.module : GetModuleHandleW(nullptr), nullptr);
  if (!fmap_Load(mod_GetInstance())) {
    const DWORD error = GetLastError();
    fmap_Release();  // a failed first load leaves its reference
    local_NoteFieldMapFault(player, error);
    return true;
  }
  DWORD needed = 0;
  GetPrinterDriverW(player->printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(std::max<size_t>(needed, sizeof(DRIVER_INFO_2W)), 0);
  DRIVER_INFO_2W driver{};
  if (GetPrinterDriverW(player->printer, nullptr, 2, info.data(), static_cast<DWORD>(info.size()), &needed))
    memcpy(&driver, info.data(), sizeof driver);
  std::vector<BYTE> withRules;
  const bool ok = hst_ModelDefaults(driver.pDataFile, player->printerName.c_str(), player->printer, &withRules,
                                    &player->printerData, true);
  if (ok) {
    std::vector<BYTE> settings = withRules;
    *source = "the model's defaults with the configuration file's (no default devmode of the printer to read)";
    if (DdmSession* session = ddm_OpenSession(player->printer)) {
      DWORD size = kDevmodeBytes;
      if (PRINTER_INFO_2W* stored =
              dm_ConvertForPrinter(player->printer, session, reinterpret_cast<DriverDevmode*>(settings.data()), &size,
                                   nullptr)) {
        cmn_SafeGlobalFree(stored);
        *source = local_HasUserDevmode(player->printer) ? "the user's default devmode"
                                                        : "the printer's default devmode";
      } else {
        settings = withRules;  // a failed conversion may have written part of it
      }
      ddm_CloseSession(session);
    }
    player->devmode.assign(settings.begin(), settings.begin() + kDevmodeBytes);
    player->settings = settings;
  }
  fmap_Release();
  return ok;
}

// Closes what is open in the engine's order, as the engine does when a
// device context goes away.
void local_CloseAll(HostPlayer* player) {
  if (!player->direct) {
    hst_CloseDc(player);
    player->state = HST_IN_IDLE;
    return;
  }
  if (player->state & (HST_IN_DOCUMENT | HST_IN_PAGE)) {
    hst_CallResult(player, "DrvEndDoc abort (the script left it open)", local_EndDoc(player, ED_ABORTDOC));
    player->state = HST_IN_SURFACE;
  }
  local_EndJob(player);
  if (player->state & HST_IN_SURFACE) {
    local_DisableSurface(player);
    hst_Result(player, "DrvDisableSurface (the script left it)", "1");
    player->state = HST_IN_CONTEXT;
  }
  if (player->state & HST_IN_CONTEXT) {
    local_DropSurface(player);
    local_DisablePdev(player, player->pdev);
    hst_Result(player, "DrvDisablePDEV (the script left it)", "1");
    player->pdev = nullptr;
  }
  if (player->device) plat_EngDeleteDevice(player->device);
  player->device = nullptr;
  player->state = HST_IN_IDLE;
}

// DrvEnableDriver and DrvQueryDriverInfo; the entry points the driver gives.
bool local_EnableDriver(HostPlayer* player) {
  HostDriver& driver = player->driver;
  if (driver.module) {
    driver.enableDriver = reinterpret_cast<BOOL (*)(ULONG, ULONG, DRVENABLEDATA*)>(
        reinterpret_cast<void*>(GetProcAddress(driver.module, "DrvEnableDriver")));
    driver.queryInfo = reinterpret_cast<BOOL (*)(DWORD, PVOID, DWORD, LPDWORD)>(
        reinterpret_cast<void*>(GetProcAddress(driver.module, "DrvQueryDriverInfo")));
    driver.disableDriver =
        reinterpret_cast<VOID (*)(VOID)>(reinterpret_cast<void*>(GetProcAddress(driver.module, "DrvDisableDriver")));
  }
  DRVENABLEDATA data{};
  if (!driver.enableDriver) {
    std::fprintf(stderr, "prnhost: the driver exports no DrvEnableDriver\n");
    return false;
  }
  if (!driver.enableDriver(DDI_DRIVER_VERSION_NT4, sizeof data, &data)) {
    std::fprintf(stderr, "prnhost: DrvEnableDriver failed\n");
    return false;
  }
  hst_Result(player, "DrvEnableDriver", "1");
  player->fn.clear();
  for (ULONG i = 0; i < data.c; ++i) player->fn[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  plat_EngRegisterDriver(data.pdrvfn, data.c);
  DWORD userMode = 0, needed = 0;
  hst_Result(player, "DrvQueryDriverInfo",
             hst_BoolResult(driver.queryInfo ? driver.queryInfo(DRVQUERY_USERMODE, &userMode, 4, &needed) : 0));
  return true;
}

}  // namespace

void hst_Result(HostPlayer* player, const std::string& what, const std::string& result) {
  ++player->step;
  if (player->out) std::fprintf(player->out, "%3d %-40s -> %s\n", player->step, what.c_str(), result.c_str());
}

std::string hst_BoolResult(BOOL value) { return value ? "1" : "0 (failed)"; }

void hst_CallResult(HostPlayer* player, const std::string& what, BOOL ok) {
  hst_Result(player, what, hst_BoolResult(ok));
  if (!ok) hst_CallFailed(player, what);
}

void hst_CallFailed(HostPlayer* player, const std::string& what) {
  ++player->failedCalls;
  const std::string name = player->script ? player->script->name : std::string("script");
  if (player->line > 0)
    std::fprintf(stderr, "%s:%d: %s failed\n", name.c_str(), player->line, what.c_str());
  else
    std::fprintf(stderr, "%s: %s failed\n", name.c_str(), what.c_str());
}

HostStep hst_Fault(HostPlayer* player, const HostLine& line, const std::string& what) {
  const std::string name = player->script ? player->script->name : std::string("script");
  std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line.number, what.c_str());
  return HST_FAULT;
}

bool hst_ModelDefaults(const WCHAR* dataFile, const char16_t* printerName, HANDLE printer, std::vector<BYTE>* settings,
                       std::vector<BYTE>* printerData, bool withConfiguration) {
  bool ok = false;
  DdmSession* session = dataFile ? ddm_AllocSession() : nullptr;
  const int opened = session ? ddd_OpenFile(dataFile, &session->main, &session->linked) : DDD_ERR_NOT_FOUND;
  if (opened == DDD_OK) {
    // The administrator's configuration file beside the driver gives its
    // defaults as in the driver's own sessions.
    size_t n = 0;
    while (dataFile[n]) ++n;
    if (withConfiguration && n < MAX_PATH) {
      memcpy(session->dataFile, dataFile, (n + 1) * sizeof(WCHAR));
      SHORT status = 0;
      WCHAR* model = ddm_GetModelName(session, &status);
      WCHAR* cfgPath = cfg_GetConfigPath(session);
      if (model && cfgPath) session->rules = cfg_ReadSpecialSettingsOnce(model, cfgPath, &session->rulesRead);
      ddd_FreeMemory(model);
      ddd_FreeMemory(cfgPath);
    }
    settings->assign(kSettingsBytes, 0);
    ok = ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(settings->data()), nullptr, printerName) != FALSE;
    std::vector<BYTE> data(kPrinterDataBytes, 0);
    if (ok && printer && printerData &&
        dm_InitFromPrinterData(printer, reinterpret_cast<PrinterDataBuffer*>(data.data()), session))
      *printerData = data;
    ddd_CloseFiles(&session->main, &session->linked);
    if (!ok) std::fprintf(stderr, "prnhost: the model's defaults cannot be built from its settings database\n");
  } else {
    std::string path;
    for (const WCHAR* p = dataFile; p && *p; ++p) path.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    // The reader answers a file that is not there as one it cannot read.
    const bool missing = opened == DDD_ERR_NOT_FOUND ||
                         (opened == DDD_ERR_BAD && dataFile && GetFileAttributesW(dataFile) == INVALID_FILE_ATTRIBUTES);
    const char* what = missing ? "the file is missing"
                       : opened == DDD_ERR_VERSION ? "a version the reader does not know"
                       : opened == DDD_ERR_NO_MEMORY ? "out of memory"
                                                     : "the file is damaged";
    std::fprintf(stderr, "prnhost: the model %s cannot be read: %s (reader result %d)\n",
                 path.empty() ? "(none named)" : path.c_str(), what, opened);
  }
  if (session) ddm_FreeSession(session);
  return ok;
}

bool hst_StartPlayer(HostPlayer* player, const char16_t* printerName) {
  player->printerName = printerName;
  if (player->direct && !local_EnableDriver(player)) return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &player->printer, &defaults)) {
    std::fprintf(stderr, "prnhost: the printer is not installed (error %u)\n", GetLastError());
    hst_StopPlayer(player);
    return false;
  }
  const char* source = nullptr;
  if (!local_DefaultDevmode(player, &source)) {
    std::fprintf(stderr, "prnhost: cannot build the default devmode of the printer\n");
    hst_StopPlayer(player);
    return false;
  }
  DEVMODEW job{};
  memcpy(&job, player->devmode.data(), sizeof job);
  if (player->out) {
    if (job.dmDriverExtra != 0)
      std::fprintf(player->out, "job devmode: %s (%u bytes, and %u bytes of the driver's own settings)\n", source,
                   static_cast<unsigned>(job.dmSize), static_cast<unsigned>(job.dmDriverExtra));
    else
      std::fprintf(player->out, "job devmode: %s (%u bytes)\n", source, static_cast<unsigned>(job.dmSize));
  }
  return true;
}

void hst_StopPlayer(HostPlayer* player) {
  local_CloseAll(player);
  if (player->printer) ClosePrinter(player->printer);
  player->printer = nullptr;
  player->fn.clear();
  if (!player->direct) return;
  if (player->driver.disableDriver) player->driver.disableDriver();
  hst_Result(player, "DrvDisableDriver", "1");
  plat_EngRegisterDriver(nullptr, 0);
}

int hst_Play(HostPlayer* player, const HostScript& script) {
  player->script = &script;
  player->failedCalls = 0;
  player->pagesSent = 0;
  HostStep step = HST_GO;
  for (const HostLine& line : script.lines) {
    player->line = line.number;
    // The reader checked the order; a stop below keeps it.
    if (!(hst_From(*line.verb, player->direct) & player->state)) {
      step = hst_Fault(player, line, hst_OrderFault(*line.verb, player->state, player->direct));
      break;
    }
    const int failedBefore = player->failedCalls;
    step = hst_Run(*line.verb, player->direct)(player, line);
    if (step == HST_GO && player->failedCalls == failedBefore && std::string_view(line.verb->name) == "sendpage")
      ++player->pagesSent;
    if (step != HST_GO) {
      if (step == HST_STOPPED)
        std::fprintf(stderr, "%s:%d: the engine makes no further calls on this context\n", script.name.c_str(),
                     line.number);
      break;
    }
    if (const unsigned to = hst_To(*line.verb, player->direct)) player->state = to;
  }
  player->line = 0;
  local_CloseAll(player);
  player->script = nullptr;
  // A job whose call failed is not done, though the engine went on with it.
  if (step == HST_GO && player->failedCalls != 0) step = HST_STOPPED;
  return static_cast<int>(step);
}

// ---------------------------------------------------------------------------
// Settings before the context.

bool hst_ReadDevmodeItems(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why) {
  for (const std::string& word : words) {
    std::string key, value;
    const DevmodeKey* found = nullptr;
    if (local_Pair(word, &key, &value))
      for (const DevmodeKey& k : kDevmodeKeys)
        if (key == k.name) found = &k;
    if (!found) {
      *why = "\"" + word + "\" is not KEY=VALUE with a known KEY";
      return false;
    }
    HostItem item;
    item.kind = static_cast<int>(found - kDevmodeKeys);
    if (!hst_ParseNumber(value, -32768, 32767, false, &item.value)) {
      *why = "the value of " + key + " must be a number in -32768..32767, not \"" + value + "\"";
      return false;
    }
    items->push_back(item);
  }
  if (items->empty()) *why = "no KEY=VALUE";
  return !items->empty();
}

HostStep hst_PlayDevmode(HostPlayer* player, const HostLine& line) {
  DEVMODEW dm{};
  memcpy(&dm, player->devmode.data(), sizeof dm);
  for (const HostItem& item : line.items) {
    const DevmodeKey& key = kDevmodeKeys[item.kind];
    dm.*key.field = static_cast<SHORT>(item.value);
    dm.dmFields |= key.flag;
  }
  memcpy(player->devmode.data(), &dm, sizeof dm);
  return HST_GO;
}

// The item kinds of a setting line.
enum { SETTING_NUMBER, SETTING_TEXT };

bool hst_ReadSettingItems(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why) {
  for (const std::string& word : words) {
    std::string key, value;
    HostItem item;
    const bool paired = local_Pair(word, &key, &value) && hst_ParseNumber(key, 0, 0xFFFF, false, &item.key);
    if (paired && value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      item.kind = SETTING_TEXT;
      for (unsigned char c : value.substr(1, value.size() - 2)) {
        // A text is one word of printable ASCII, at most 255 characters.
        if (c < 0x21 || c > 0x7E || c == '"' || value.size() > 257) {
          *why = "\"" + word + "\" is not ID=\"TEXT\" (one word of printable characters, at most 255)";
          return false;
        }
      }
      item.text = value.substr(1, value.size() - 2);
    } else if (!paired || !hst_ParseNumber(value, -2147483647LL - 1, 2147483647LL, false, &item.value)) {
      *why = "\"" + word + "\" is not ID=VALUE (ID 0..65535, VALUE a 32-bit number or \"TEXT\")";
      return false;
    }
    items->push_back(item);
  }
  if (items->empty()) *why = "no ID=VALUE";
  return !items->empty();
}

namespace {

// The number a field-map read left in value, in the setting's own type.
long long local_TypedNumber(WORD type, const BYTE* value) {
  const uint32_t low = static_cast<uint32_t>(value[0] | value[1] << 8 | value[2] << 16) | uint32_t{value[3]} << 24;
  switch (type) {
    case CMN_TYPE_BYTE: return value[0];
    case CMN_TYPE_SHORT: return static_cast<int16_t>(low & 0xFFFF);
    case CMN_TYPE_WORD: return low & 0xFFFF;
    case CMN_TYPE_INT:
    case CMN_TYPE_LONG: return static_cast<int32_t>(low);
    default: return low;
  }
}

}  // namespace

// Numbered settings through the field map. The field map tells each
// setting's type; the value is written in that type. The devmode is written
// in a buffer with room for the full settings, and its first 1,568 bytes are
// kept. Nothing is kept when one item fails.
HostStep hst_PlaySetting(HostPlayer* player, const HostLine& line) {
  // A driver whose devmode carries none of its own settings, or without the
  // field map (a test driver), keeps its settings.
  const WORD driverExtra = static_cast<WORD>(player->devmode[70] | player->devmode[71] << 8);
  if (!player->fieldMapFault.empty()) {
    if (player->out)
      std::fprintf(player->out, "setting lines skipped: the field map %s\n", player->fieldMapFault.c_str());
    return HST_GO;
  }
  if (driverExtra == 0 || !fmap_Load(mod_GetInstance())) {
    if (player->out) std::fprintf(player->out, "setting lines skipped: the driver keeps no settings of its own\n");
    return HST_GO;
  }
  std::vector<BYTE> settings(player->settings);
  settings.resize(kSettingsBytes, 0);
  memcpy(settings.data(), player->devmode.data(), player->devmode.size());
  std::vector<BYTE> data = player->printerData;
  auto* dm = reinterpret_cast<DriverDevmode*>(settings.data());
  auto* pd = reinterpret_cast<PrinterDataBuffer*>(data.data());
  std::string fault;
  for (const HostItem& item : line.items) {
    const DDMID id = static_cast<DDMID>(item.key);
    WORD type = 0;
    DWORD size = 8;
    BYTE current[8] = {};
    const WORD read = fmap_GetValue(id, dm, pd, &type, &size, current);
    if (read != 0) {
      fault = "setting " + std::to_string(item.key) + " does not exist (field map result " + std::to_string(read) + ")";
      break;
    }
    // A number goes to a number setting, a text to a text setting; a font
    // setting is refused.
    const bool number = type == CMN_TYPE_FLAGS || type == CMN_TYPE_SHORT || type == CMN_TYPE_WORD ||
                        type == CMN_TYPE_INT || type == CMN_TYPE_DWORD || type == CMN_TYPE_BYTE ||
                        type == CMN_TYPE_LONG;
    const bool text = item.kind == SETTING_TEXT;
    if (text ? type != CMN_TYPE_WSTR : !number) {
      fault = "setting " + std::to_string(item.key) + " is of type " + std::to_string(type) + ", not a " +
              (text ? "text" : "number");
      break;
    }
    std::u16string wide;
    for (unsigned char c : item.text) wide.push_back(static_cast<char16_t>(c));
    const WORD written = text ? fmap_SetTyped(dm, pd, id, static_cast<int>(type), wide.c_str())
                              : fmap_SetTyped(dm, pd, id, static_cast<int>(type), static_cast<int>(item.value));
    if (written == 0 && player->out) {
      if (text)
        std::fprintf(player->out, "setting %u = \"%s\"\n", static_cast<unsigned>(id), item.text.c_str());
      else
        std::fprintf(player->out, "setting %u = %lld (was %lld)\n", static_cast<unsigned>(id), item.value,
                     local_TypedNumber(type, current));
    }
    if (written != 0) {
      fault = "setting " + std::to_string(item.key) + " refuses " + std::to_string(item.value) +
              " (field map result " + std::to_string(written) + ")";
      break;
    }
  }
  fmap_Release();
  if (!fault.empty()) return hst_Fault(player, line, fault);
  memcpy(player->devmode.data(), settings.data(), player->devmode.size());
  player->settings = settings;
  player->printerData = data;
  return HST_GO;
}

// ---------------------------------------------------------------------------
// The lifecycle.

HostStep hst_PlayEnable(HostPlayer* player, const HostLine&) {
  player->device = plat_EngCreateDevice();
  player->pdev = local_EnablePdev(player, player->device);
  hst_Result(player, "DrvEnablePDEV", player->pdev ? "1" : "0 (no context)");
  if (!player->pdev) {
    plat_EngDeleteDevice(player->device);
    player->device = nullptr;
    return HST_STOPPED;
  }
  local_Complete(player, player->pdev, player->device);
  hst_Result(player, "DrvCompletePDEV", "1");
  return HST_GO;
}

HostStep hst_PlaySurface(HostPlayer* player, const HostLine&) {
  const bool ok = local_EnableSurface(player);
  hst_Result(player, "DrvEnableSurface", ok ? "1" : "0 (no surface)");
  return ok ? HST_GO : HST_STOPPED;
}

HostStep hst_PlayStartDoc(HostPlayer* player, const HostLine& line) {
  const std::string& name = line.values[0].text;
  std::u16string wide;
  for (unsigned char c : name) wide.push_back(static_cast<char16_t>(c));
  player->documentName = wide;
  // As the spooler does: the job exists before the driver starts its
  // document. After a reset the document goes on in the same job.
  if (!player->jobId) {
    DOC_INFO_1W info{wide.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    player->jobId = StartDocPrinterW(player->printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!player->jobId) {
      std::fprintf(stderr, "prnhost: the spooler refused the job (error %u)\n", GetLastError());
      return HST_STOPPED;
    }
    player->jobs.push_back(player->jobId);
  }
  auto f = hst_Fn<BOOL (*)(SURFOBJ*, LPWSTR, DWORD)>(player, INDEX_DrvStartDoc);
  const BOOL ok = f ? f(player->target, wide.data(), player->jobId) : FALSE;
  hst_Result(player, "DrvStartDoc", hst_BoolResult(ok));
  return ok ? HST_GO : HST_STOPPED;
}

namespace {

// DrvStartPage or DrvSendPage. After a failed one the application gives
// the document up: the close aborts it.
HostStep local_PageCall(HostPlayer* player, ULONG index, const char* name) {
  auto f = hst_Fn<BOOL (*)(SURFOBJ*)>(player, index);
  const BOOL ok = f ? f(player->target) : FALSE;
  hst_Result(player, name, hst_BoolResult(ok));
  if (!ok) player->state = HST_IN_DOCUMENT;
  return ok ? HST_GO : HST_STOPPED;
}

}  // namespace

HostStep hst_PlayStartPage(HostPlayer* player, const HostLine&) {
  return local_PageCall(player, INDEX_DrvStartPage, "DrvStartPage");
}

HostStep hst_PlaySendPage(HostPlayer* player, const HostLine&) {
  return local_PageCall(player, INDEX_DrvSendPage, "DrvSendPage");
}

HostStep hst_PlayEndDoc(HostPlayer* player, const HostLine&) {
  hst_CallResult(player, "DrvEndDoc", local_EndDoc(player, 0));
  return HST_GO;
}

HostStep hst_PlayEndDocAbort(HostPlayer* player, const HostLine&) {
  hst_CallResult(player, "DrvEndDoc abort", local_EndDoc(player, ED_ABORTDOC));
  return HST_GO;
}

HostStep hst_PlayDisableSurface(HostPlayer* player, const HostLine&) {
  local_DisableSurface(player);
  hst_Result(player, "DrvDisableSurface", "1");
  return HST_GO;
}

HostStep hst_PlayDisable(HostPlayer* player, const HostLine&) {
  local_DisablePdev(player, player->pdev);
  hst_Result(player, "DrvDisablePDEV", "1");
  player->pdev = nullptr;
  if (player->device) plat_EngDeleteDevice(player->device);
  player->device = nullptr;
  return HST_GO;
}

// A new context takes the job over; the old one is then disabled. When the
// new context cannot be made or refuses the old one's state, the engine keeps
// the old context and the application's reset fails.
HostStep hst_PlayReset(HostPlayer* player, const HostLine&) {
  HDEV device = plat_EngCreateDevice();
  DHPDEV next = local_EnablePdev(player, device);
  hst_Result(player, "DrvEnablePDEV (reset)", next ? "1" : "0 (no context)");
  if (!next) {
    plat_EngDeleteDevice(device);
    return HST_STOPPED;
  }
  local_Complete(player, next, device);
  auto reset = hst_Fn<BOOL (*)(DHPDEV, DHPDEV)>(player, INDEX_DrvResetPDEV);
  const BOOL taken = reset ? reset(player->pdev, next) : FALSE;
  hst_Result(player, "DrvResetPDEV", hst_BoolResult(taken));
  if (!taken) {
    local_DisablePdev(player, next);
    plat_EngDeleteDevice(device);
    return HST_STOPPED;
  }
  local_DisableSurface(player);
  local_DisablePdev(player, player->pdev);
  plat_EngDeleteDevice(player->device);
  player->pdev = next;
  player->device = device;
  player->state = HST_IN_CONTEXT;
  const bool ok = local_EnableSurface(player);
  hst_Result(player, "DrvEnableSurface (reset)", ok ? "1" : "0 (no surface)");
  return ok ? HST_GO : HST_STOPPED;
}

// ---------------------------------------------------------------------------
// Clips of the drawing lines that follow.

HostStep hst_PlayClipNone(HostPlayer* player, const HostLine&) {
  player->clip = HST_CLIP_OWN;
  return HST_GO;
}

HostStep hst_PlayClipRect(HostPlayer* player, const HostLine& line) {
  player->clip = HST_CLIP_RECT;
  player->clipRect = RECTL{static_cast<LONG>(line.values[0].number), static_cast<LONG>(line.values[1].number),
                           static_cast<LONG>(line.values[2].number), static_cast<LONG>(line.values[3].number)};
  return HST_GO;
}

HostStep hst_PlayClipRegion(HostPlayer* player, const HostLine& line) {
  player->clip = HST_CLIP_REGION;
  for (int i = 0; i < 3; ++i)
    player->clipRegion[i] = POINTFIX{static_cast<FIX>(line.values[2 * i].number * 16),
                                     static_cast<FIX>(line.values[2 * i + 1].number * 16)};
  return HST_GO;
}

std::string hst_LoadError(DWORD error) {
  switch (error) {
    case ERROR_MOD_NOT_FOUND: return "it, or a library it needs, is missing";
    case ERROR_BAD_FORMAT: return "it is not a library";
    case ERROR_DLL_INIT_FAILED: return "its start-up routine refused";
    default: return "loader error " + std::to_string(error);
  }
}
