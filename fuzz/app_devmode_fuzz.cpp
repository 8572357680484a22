// Fuzz target of the devmode an application hands to CreateDC: each input
// is that devmode, in a heap buffer of exactly its size whose dmSize and
// dmDriverExtra are made to fit it, through DrvDocumentEvent(CREATEDCPRE)
// of an instrumented copy of the user-interface module, then CREATEDCPOST
// and DELETEDC. Once per run a machine root is made with the sample model
// and a printer whose default devmode is the model's defaults.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/defaults.h"
#include "common/session.h"
#include "docev.h"
#include "fuzz-machine.h"
#include "platform/platform.h"

DRV_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved);
DRV_EXPORT int APIENTRY DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                         PVOID out);

namespace {

constexpr char16_t kPrinter[] = u"Fuzz Orim";
constexpr size_t kFixedPart = 72;  // up to dmFields: the sizes must be there to be fitted
std::string g_root;
HANDLE g_printer = nullptr;

// The model's defaults as the printer's default devmode.
bool local_StoreDefaults() {
  DdmSession* session = ddm_OpenSession(g_printer);
  if (!session) return false;
  std::vector<BYTE> settings(PESC_SETTINGS_BYTES, 0);
  const bool built =
      ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(settings.data()), nullptr, kPrinter) != FALSE;
  ddm_CloseSession(session);
  DWORD needed = 0;
  GetPrinterW(g_printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!built || !GetPrinterW(g_printer, 2, buffer.data(), needed, &needed)) return false;
  PRINTER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  info.pDevMode = reinterpret_cast<DEVMODEW*>(settings.data());
  return SetPrinterW(g_printer, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

void local_Stop() {
  DllInitialize(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
  if (g_printer) ClosePrinter(g_printer);
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz_MakeMachineRoot("app-devmode-fuzz");
  CreateDirectoryW(u"c:\\drv", nullptr);
  for (const char16_t* name : {u"ORIMC5.DDD", u"ORIMC5L.DDD"}) {
    if (!fuzz_CopyFromProgram(name, (std::u16string(u"c:\\drv\\") + name).c_str(), {u"..\\models\\", u"models\\"}))
      abort();
  }
  if (!plat_SpoolerAddPrinter(kPrinter, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", u"c:\\drv\\ORIMC5.DDD"))
    abort();
  // The program is the module: its strings name the field map beside it.
  DllInitialize(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &g_printer, &defaults) || !local_StoreDefaults()) abort();
  atexit(local_Stop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kFixedPart || size > 0xFFFF) return 0;
  std::unique_ptr<BYTE[]> devmode(new BYTE[size]);
  std::memcpy(devmode.get(), data, size);
  // dmSize as given when it fits, the rest is dmDriverExtra.
  WORD dmSize = static_cast<WORD>(data[68] | (data[69] << 8));
  if (dmSize > size) dmSize = static_cast<WORD>(size);
  const WORD extra = static_cast<WORD>(size - dmSize);
  devmode[68] = static_cast<BYTE>(dmSize);
  devmode[69] = static_cast<BYTE>(dmSize >> 8);
  devmode[70] = static_cast<BYTE>(extra);
  devmode[71] = static_cast<BYTE>(extra >> 8);
  DOCEVENT_CREATEDCPRE pre{nullptr, kPrinter, reinterpret_cast<DEVMODEW*>(devmode.get()), FALSE};
  DEVMODEW* prepared = nullptr;
  const int result =
      DrvDocumentEvent(g_printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof prepared, &prepared);
  if (result != DOCUMENTEVENT_FAILURE) {
    DrvDocumentEvent(g_printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof prepared, &prepared, 0, nullptr);
    DrvDocumentEvent(g_printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  } else if (prepared) {
    abort();  // a failed preparation hands nothing out
  }
  return 0;
}
