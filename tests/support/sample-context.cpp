#include "sample-context.h"

#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "machine-fixture.h"
#include "qjm.h"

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

bool test_InstallJobLens(const char* library, bool clientExists) {
  if (!CreateDirectoryW(u"c:\\joblens", nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (clientExists) {
    HANDLE client = CreateFileW(u"c:\\joblens\\client.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (client == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL wrote = WriteFile(client, "x", 1, &written, nullptr);
    CloseHandle(client);
    if (!wrote) return false;
  }
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, QJM_INSTALL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const char path[] = "c:\\joblens\\client.exe";
  bool ok = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path) == ERROR_SUCCESS &&
            RegSetValueExA(key, "QjmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library),
                           static_cast<DWORD>(std::strlen(library) + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
