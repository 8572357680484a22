// Set-up shared by the fuzz programs over the sample model: its settings
// database in c:\drv, the program itself as the driver module with the
// field map its own strings name, a printer on the model with its session,
// and the model's defaults.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/session.h"
#include "fuzz-machine.h"
#include "platform/platform.h"

struct FuzzSample {
  std::string root;
  HANDLE printer = nullptr;
  DdmSession* session = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(5456, 0);      // the full default settings
  std::vector<BYTE> printerData = std::vector<BYTE>(5312, 0);  // the printer's default data
};

// fuzz_OpenSample: a machine root of its own (named after the program),
// the sample printer name on it, its session and defaults. Aborts when a
// step fails.
inline void fuzz_OpenSample(const char* program, const char16_t* name, FuzzSample* sample) {
  sample->root = fuzz_MakeMachineRoot(program);
  CreateDirectoryW(u"c:\\drv", nullptr);
  for (const char16_t* file : {u"ORIMC5.DDD", u"ORIMC5L.DDD"}) {
    const std::u16string to = std::u16string(u"c:\\drv\\") + file;
    if (!fuzz_CopyFromProgram(file, to.c_str(), {u"..\\models\\", u"models\\"})) abort();
  }
  HMODULE self = GetModuleHandleW(nullptr);
  mod_InitPaths(self, nullptr);
  // Held for the whole run: the instrumented field map stays mapped.
  if (!fmap_Load(self)) abort();
  if (!plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", u"c:\\drv\\ORIMC5.DDD"))
    abort();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &sample->printer, &defaults)) abort();
  sample->session = ddm_OpenSession(sample->printer);
  if (!sample->session) abort();
  if (!ddm_BuildDefaults(sample->session, reinterpret_cast<DriverDevmode*>(sample->devmode.data()), nullptr, name))
    abort();
  if (!dm_InitFromPrinterData(sample->printer, reinterpret_cast<PrinterDataBuffer*>(sample->printerData.data()),
                              sample->session))
    abort();
}

// fuzz_CloseSample: closes the session and the printer and removes the root.
inline void fuzz_CloseSample(FuzzSample* sample) {
  if (sample->session) ddm_CloseSession(sample->session);
  if (sample->printer) ClosePrinter(sample->printer);
  sample->session = nullptr;
  sample->printer = nullptr;
  std::error_code ignored;
  if (!sample->root.empty()) std::filesystem::remove_all(sample->root, ignored);
}
