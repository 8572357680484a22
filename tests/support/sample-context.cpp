#include "sample-context.h"

#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "machine-fixture.h"

void test_ResetGfxModule() {
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  trc_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
}

HANDLE test_AddSamplePrinter(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root + "/c/drv", ec);
  for (const auto& entry : std::filesystem::directory_iterator(test_ProgramFolder() + "/models", ec)) {
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), root + "/c/drv/" + entry.path().filename().string(), ec);
  }
  if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                              u"c:\\drv\\ORIMC5.DDD"))
    return nullptr;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer, &defaults)) return nullptr;
  return printer;
}

PdevContext* test_EnableSampleContext(HANDLE printer, HDEV device) {
  GDIINFO gdi{};
  DEVINFO dev{};
  return reinterpret_cast<PdevContext*>(pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                        reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device,
                                                        nullptr, printer));
}
