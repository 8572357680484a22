// The user-interface module double: a printer's configuration module that
// answers DrvDocumentPropertySheets without a sheet and DrvDeviceCapabilities
// from a control file, and logs every call. Its own string 32766 names a
// field map, as the driver's module does.
//
// Control file <root>/log/uimodule.ctl, one setting a line:
//   shape stored      the printer's stored devmode (GetPrinterW level 2:
//                     the user's, else the global one) (default)
//   shape wide        a devmode of the version-2 shape: 220-byte public part
//   shape old         a devmode of the version-0 shape: its ANSI form has a
//                     148-byte public part (no panning fields)
//   extra N           private bytes of the fixed shapes (default 64)
//   version 0xNNNN    the word that starts their private part (default 0x5213)
//   personality NAME  one more entry of DC_PERSONALITY (in order)
//   fail sheets       DrvDocumentPropertySheets answers -1
// Log <root>/log/uimodule.log: "sheets mode=M cbOut=N in=0|1 out=0|1
// name=NAME rc=R" and "caps cap=C out=0|1 rc=R".
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct Control {
  std::string shape = "stored";
  DWORD extra = 64;
  WORD version = 0x5213;
  std::vector<std::string> personalities;
  bool failSheets = false;
};

std::string local_LogFolder() { return std::string(plat_GetMachineRoot()) + "/log"; }

Control local_ReadControl() {
  Control c;
  std::ifstream in(local_LogFolder() + "/uimodule.ctl");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, value;
    words >> key;
    std::getline(words >> std::ws, value);
    if (key == "shape") c.shape = value;
    else if (key == "extra") c.extra = static_cast<DWORD>(std::stoul(value, nullptr, 0));
    else if (key == "version") c.version = static_cast<WORD>(std::stoul(value, nullptr, 0));
    else if (key == "personality") c.personalities.push_back(value);
    else if (key == "fail" && value == "sheets") c.failSheets = true;
  }
  return c;
}

void local_Log(const std::string& line) {
  std::error_code ignored;
  std::filesystem::create_directories(local_LogFolder(), ignored);
  std::ofstream out(local_LogFolder() + "/uimodule.log", std::ios::app);
  out << line << "\n";
}

std::string local_Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// The printer's stored devmode through the spooler.
std::vector<BYTE> local_StoredDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  PRINTER_INFO_2W head;
  memcpy(&head, info.data(), sizeof head);
  if (!head.pDevMode) return {};
  const BYTE* dm = reinterpret_cast<const BYTE*>(head.pDevMode);
  WORD size = 0, extra = 0;
  memcpy(&size, dm + offsetof(DEVMODEW, dmSize), 2);
  memcpy(&extra, dm + offsetof(DEVMODEW, dmDriverExtra), 2);
  return std::vector<BYTE>(dm, dm + size + extra);
}

// A fixed devmode of the shape: public part, then the private part that
// starts with the version word and counts up.
std::vector<BYTE> local_FixedDevmode(const Control& c, const WCHAR* printerName) {
  const WORD publicBytes = c.shape == "old" ? 212 : 220;
  std::vector<BYTE> dm(publicBytes + c.extra, 0);
  for (size_t i = 0; i < 31 && printerName && printerName[i]; ++i) memcpy(&dm[2 * i], &printerName[i], 2);
  const WORD spec = 0x0400, extra = static_cast<WORD>(c.extra);
  memcpy(&dm[offsetof(DEVMODEW, dmSpecVersion)], &spec, 2);
  memcpy(&dm[offsetof(DEVMODEW, dmSize)], &publicBytes, 2);
  memcpy(&dm[offsetof(DEVMODEW, dmDriverExtra)], &extra, 2);
  const DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  memcpy(&dm[offsetof(DEVMODEW, dmFields)], &fields, 4);
  const SHORT orientation = 1, paper = 9, copies = 1;
  memcpy(&dm[offsetof(DEVMODEW, dmOrientation)], &orientation, 2);
  memcpy(&dm[offsetof(DEVMODEW, dmPaperSize)], &paper, 2);
  memcpy(&dm[offsetof(DEVMODEW, dmCopies)], &copies, 2);
  for (DWORD i = 0; i < c.extra; ++i) dm[publicBytes + i] = static_cast<BYTE>(i);
  if (c.extra >= 2) memcpy(&dm[publicBytes], &c.version, 2);
  return dm;
}

}  // namespace

DRV_EXPORT LONG DrvDocumentPropertySheets(void* sheetInfo, LPARAM lParam) {
  const Control c = local_ReadControl();
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  LONG rc = -1;
  if (!sheetInfo && header && header->cbSize >= sizeof(DOCUMENTPROPERTYHEADER) && !c.failSheets) {
    const std::vector<BYTE> devmode =
        c.shape == "stored" ? local_StoredDevmode(header->hPrinter) : local_FixedDevmode(c, header->pszPrinterName);
    if (!devmode.empty()) {
      if (header->fMode == 0 || !header->pdmOut) {
        rc = static_cast<LONG>(devmode.size());
      } else {
        std::vector<BYTE> out = devmode;
        // A given devmode of the same size is taken as it is.
        if ((header->fMode & DM_IN_BUFFER) && header->pdmIn) {
          const BYTE* in = reinterpret_cast<const BYTE*>(header->pdmIn);
          WORD size = 0, extra = 0;
          memcpy(&size, in + offsetof(DEVMODEW, dmSize), 2);
          memcpy(&extra, in + offsetof(DEVMODEW, dmDriverExtra), 2);
          if (static_cast<size_t>(size) + extra == out.size()) out.assign(in, in + out.size());
        }
        if ((header->fMode & DM_OUT_BUFFER) && header->cbOut >= out.size()) {
          memcpy(header->pdmOut, out.data(), out.size());
          rc = IDOK;
        }
      }
    }
  }
  std::ostringstream line;
  line << "sheets mode=" << (header ? header->fMode : 0) << " cbOut=" << (header ? header->cbOut : 0)
       << " in=" << (header && header->pdmIn ? 1 : 0) << " out=" << (header && header->pdmOut ? 1 : 0)
       << " name=" << (header ? local_Narrow(header->pszPrinterName) : std::string()) << " rc=" << rc;
  local_Log(line.str());
  return rc;
}

DRV_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                       PDEVMODEW devmode) {
  (void)printer;
  (void)deviceName;
  (void)devmode;
  const Control c = local_ReadControl();
  DWORD rc = 0xFFFFFFFFu;
  if (capability == DC_PERSONALITY) {
    rc = static_cast<DWORD>(c.personalities.size());
    for (size_t i = 0; output && i < c.personalities.size(); ++i) {
      WCHAR* slot = static_cast<WCHAR*>(output) + i * 32;
      memset(slot, 0, 32 * sizeof(WCHAR));
      for (size_t k = 0; k < c.personalities[i].size() && k < 32; ++k)
        slot[k] = static_cast<WCHAR>(static_cast<unsigned char>(c.personalities[i][k]));
    }
  }
  std::ostringstream line;
  line << "caps cap=" << capability << " out=" << (output ? 1 : 0) << " rc=" << static_cast<LONG>(rc);
  local_Log(line.str());
  return rc;
}
