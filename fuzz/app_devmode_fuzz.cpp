// Fuzz target of the devmode an application hands to the user-interface
// module: each input is that devmode, in a heap buffer of exactly its size
// whose dmSize and dmDriverExtra are made to fit it, through an
// instrumented copy of the module: DrvDocumentEvent(CREATEDCPRE) as
// CreateDC calls it, then CREATEDCPOST and DELETEDC; DrvDocumentProperties
// (DM_COPY) as the system's DocumentProperties merges it; DrvConvertDevMode
// as the spooler converts it; DevQueryPrintEx as the spooler asks whether
// it prints. Once per run a machine root is made with the sample model and
// a printer whose default devmode is the model's defaults.
//
// With DRV_FUZZ_WRITE_SEEDS=FOLDER it writes its seeds (the sample model's
// devmodes as an application would hand them over: the defaults,
// landscape, monochrome requests, a public part alone, one with a margin
// block behind it) and exits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "docev.h"
#include "fuzz-sample.h"

DRV_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved);
DRV_EXPORT int APIENTRY DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                         PVOID out);
DRV_EXPORT LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                            DEVMODEW* input, DWORD mode);
DRV_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
DRV_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info);

namespace {

constexpr char16_t kPrinter[] = u"Fuzz Orim";
constexpr size_t kFixedPart = 72;  // up to dmFields: the sizes must be there to be fitted
constexpr size_t kDevmodeBytes = 1568;
constexpr size_t kPublicBytes = sizeof(DEVMODEW);
FuzzSample g_sample;

// The model's defaults as the printer's default devmode.
bool local_StoreDefaults() {
  DWORD needed = 0;
  GetPrinterW(g_sample.printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(g_sample.printer, 2, buffer.data(), needed, &needed))
    return false;
  PRINTER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  info.pDevMode = reinterpret_cast<DEVMODEW*>(g_sample.devmode.data());
  return SetPrinterW(g_sample.printer, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

// The default devmode with its public part changed.
std::vector<BYTE> local_WithPublic(const DEVMODEW& pub, size_t bytes) {
  std::vector<BYTE> out(g_sample.devmode.begin(), g_sample.devmode.begin() + kDevmodeBytes);
  std::memcpy(out.data(), &pub, sizeof pub);
  out.resize(bytes, 0);
  return out;
}

void local_WriteSeed(const std::string& folder, const char* name, const std::vector<BYTE>& bytes) {
  fuzz_WriteFile(folder + "/" + name, bytes.data(), bytes.size());
}

void local_WriteSeeds(const std::string& folder) {
  DEVMODEW pub;
  std::memcpy(&pub, g_sample.devmode.data(), sizeof pub);
  local_WriteSeed(folder, "defaults.bin", local_WithPublic(pub, kDevmodeBytes));
  DEVMODEW landscape = pub;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  landscape.dmFields = DM_ORIENTATION;
  local_WriteSeed(folder, "landscape.bin", local_WithPublic(landscape, kDevmodeBytes));
  DEVMODEW gray = pub;
  gray.dmFields = DM_COLOR;
  gray.dmColor = DMCOLOR_MONOCHROME;
  local_WriteSeed(folder, "monochrome.bin", local_WithPublic(gray, kDevmodeBytes));
  gray.dmSize = 212;
  gray.dmDriverExtra = 0;
  local_WriteSeed(folder, "monochrome-212.bin", local_WithPublic(gray, 212));
  DEVMODEW bare = pub;
  bare.dmDriverExtra = 0;
  local_WriteSeed(folder, "public-part.bin", local_WithPublic(bare, kPublicBytes));
  // A margin block behind the settings: the paper and four margins.
  DEVMODEW block = pub;
  block.dmDriverExtra = static_cast<WORD>(block.dmDriverExtra + 10);
  std::vector<BYTE> withBlock = local_WithPublic(block, kDevmodeBytes + 10);
  cmn_PutLE16(withBlock, kDevmodeBytes, static_cast<WORD>(pub.dmPaperSize));
  for (int i = 0; i < 4; ++i) cmn_PutLE16(withBlock, kDevmodeBytes + 2 + 2 * i, 46);
  local_WriteSeed(folder, "margin-block.bin", withBlock);
}

void local_Stop() {
  DllInitialize(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
  fuzz_CloseSample(&g_sample);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_OpenSample("app-devmode-fuzz", kPrinter, &g_sample);
  // The program is the module: its strings name the field map beside it.
  DllInitialize(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
  if (!local_StoreDefaults()) abort();
  atexit(local_Stop);
  fuzz_WriteSeedsIfAsked(local_WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kFixedPart || size > 0xFFFF) return 0;
  std::unique_ptr<BYTE[]> devmode(new BYTE[size]);
  std::memcpy(devmode.get(), data, size);
  const std::span<BYTE> bytes(devmode.get(), size);
  // dmSize as given when it fits, the rest is dmDriverExtra.
  WORD dmSize = cmn_GetLE16(bytes, 68);
  if (dmSize > size) dmSize = static_cast<WORD>(size);
  cmn_PutLE16(bytes, 68, dmSize);
  cmn_PutLE16(bytes, 70, static_cast<WORD>(size - dmSize));
  DOCEVENT_CREATEDCPRE pre{nullptr, kPrinter, reinterpret_cast<DEVMODEW*>(devmode.get()), FALSE};
  DEVMODEW* prepared = nullptr;
  const int result = DrvDocumentEvent(g_sample.printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre,
                                      sizeof prepared, &prepared);
  if (result != DOCUMENTEVENT_FAILURE) {
    DrvDocumentEvent(g_sample.printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof prepared, &prepared, 0, nullptr);
    DrvDocumentEvent(g_sample.printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  } else if (prepared) {
    abort();  // a failed preparation hands nothing out
  }
  auto* in = reinterpret_cast<DEVMODEW*>(devmode.get());
  std::vector<BYTE> merged(1568);
  const LONG taken = DrvDocumentProperties(nullptr, g_sample.printer, const_cast<LPWSTR>(kPrinter),
                                           reinterpret_cast<DEVMODEW*>(merged.data()), in, DM_COPY);
  if (taken != 1 && taken != -1) abort();
  std::vector<BYTE> converted(1568);
  LONG convertedSize = static_cast<LONG>(converted.size());
  DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), in, reinterpret_cast<DEVMODEW*>(converted.data()), &convertedSize,
                    CDM_CONVERT);
  if (convertedSize != 1568) abort();  // the buffer's size is the one needed
  WCHAR reason[10];
  DEVQUERYPRINT_INFO query{sizeof query, 1, g_sample.printer, in, reason, 10, 0};
  if (!DevQueryPrintEx(&query) && (query.cchNeeded != 27 || reason[9] != 0)) abort();
  return 0;
}
