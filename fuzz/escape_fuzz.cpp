// Fuzz target of the escape receiver. Once per run it makes a machine root
// with the sample model and the back-end stand-in (quiet), enables a device
// context and starts a document; each input is then one escape call (see
// escape_fuzz_input.h) with heap buffers of exactly the sizes it names, so
// that any access past them is reported.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/fmap.h"
#include "common/module.h"
#include "esc.h"
#include "escape_fuzz_input.h"
#include "fuzz-machine.h"
#include "gfx-bodies.h"
#include "platform/platform.h"

namespace {

std::string g_root;
HANDLE g_printer = nullptr;
HDEV g_device = nullptr;
DHPDEV g_pdev = nullptr;
SURFOBJ g_surface{};

bool local_Copy(const char16_t* name, const char16_t* to) {
  return fuzz_CopyFromProgram(name, to, {u"..\\", u"..\\models\\", u"", u"models\\"});
}

void local_Stop() {
  if (g_pdev) {
    pdev_EndDoc(&g_surface, 0);
    esc_FreeKeptBlocks(reinterpret_cast<PdevContext*>(g_pdev));
    pdev_DisablePdev(g_pdev);
    g_pdev = nullptr;
  }
  if (g_device) plat_EngDeleteDevice(g_device);
  if (g_printer) ClosePrinter(g_printer);
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz_MakeMachineRoot("escape-fuzz");
  CreateDirectoryW(u"c:\\drv", nullptr);
  if (!local_Copy(u"bandcodec.dll", u"c:\\drv\\bandcodec.dll") ||
      !local_Copy(u"ORIMC5.DDD", u"c:\\drv\\ORIMC5.DDD") || !local_Copy(u"ORIMC5L.DDD", u"c:\\drv\\ORIMC5L.DDD"))
    abort();
  fuzz_QuietBandCodec();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  if (!plat_SpoolerAddPrinter(u"Fuzz Orim", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                              u"c:\\drv\\ORIMC5.DDD"))
    abort();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(u"Fuzz Orim"), &g_printer, &defaults)) abort();
  InitializeCriticalSection(gfx_DriverDataLock());
  g_device = plat_EngCreateDevice();
  GDIINFO gdi{};
  DEVINFO dev{};
  g_pdev = pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                           g_device, nullptr, g_printer);
  if (!g_pdev) abort();
  g_surface.dhpdev = g_pdev;
  if (!pdev_StartDoc(&g_surface, const_cast<LPWSTR>(u"fuzz"), 1)) abort();
  atexit(local_Stop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kEscapeFuzzHeadBytes) return 0;
  const uint16_t raw = static_cast<uint16_t>(data[1] | (data[2] << 8));
  const ULONG code = data[0] < kEscapeFuzzCodeCount ? kEscapeFuzzCodes[data[0]] : raw;
  uint32_t outSize = 0;
  std::memcpy(&outSize, data + 3, sizeof outSize);
  outSize %= kEscapeFuzzOutputLimit + 1;
  const size_t inSize = size - kEscapeFuzzHeadBytes;
  std::unique_ptr<uint8_t[]> in(inSize ? new uint8_t[inSize] : nullptr);
  if (inSize) std::memcpy(in.get(), data + kEscapeFuzzHeadBytes, inSize);
  std::unique_ptr<uint8_t[]> out(outSize ? new uint8_t[outSize] : nullptr);
  esc_Escape(&g_surface, code, static_cast<ULONG>(inSize), in.get(), outSize, out.get());
  // The settings and printer data an input replaced stay as the field map
  // left them; the context itself must stay valid.
  if (!pdev_IsValid(reinterpret_cast<PdevContext*>(g_pdev))) abort();
  return 0;
}
