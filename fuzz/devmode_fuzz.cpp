// Fuzz target of an application's devmode in the settings core: the input,
// of any size from 0 to 6,000 bytes, is the devmode an application hands
// over. It is merged into the printer's full defaults (both merge modes),
// converted by the spooler's conversion, migrated to the current layout and,
// as an old layout, stepped up. The devmode lives in a heap block of exactly
// its bytes (the 72 bytes up to dmDriverExtra at the least), with dmSize and
// dmDriverExtra first brought within them as the system checks a devmode
// before any driver sees it: every read past the block is the driver's own.
//
// With DRV_FUZZ_WRITE_SEEDS=FOLDER it writes its seeds (the model's default
// devmode cut at the public part, at the devmode and at the full settings,
// and with the sizes it claims changed) and exits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/convert.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/session.h"
#include "fuzz-machine.h"
#include "platform/platform.h"

namespace {

constexpr size_t kMaxBytes = 6000;
constexpr size_t kHeaderBytes = 72;  // through dmSize (68) and dmDriverExtra (70)
constexpr size_t kDevmodeBytes = 1568;
constexpr size_t kFullBytes = 5456;
constexpr size_t kPrinterDataBytes = 5312;
constexpr const char16_t* kPrinter = u"Fuzz Orim";

std::string g_root;
HANDLE g_printer = nullptr;
DdmSession* g_session = nullptr;
std::vector<BYTE> g_defaults(kFullBytes, 0);
std::vector<BYTE> g_printerData(kPrinterDataBytes, 0);

void local_Stop() {
  if (g_session) ddm_CloseSession(g_session);
  if (g_printer) ClosePrinter(g_printer);
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

void local_WriteSeed(const std::string& folder, const std::string& name, std::vector<BYTE> bytes, WORD size,
                     WORD extra) {
  if (bytes.size() >= kHeaderBytes) {
    cmn_PutLE16(bytes, 68, size);
    cmn_PutLE16(bytes, 70, extra);
  }
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) abort();
}

void local_WriteSeeds(const std::string& folder) {
  const std::vector<BYTE> full(g_defaults);
  const WORD size = cmn_GetLE16(full, 68), extra = cmn_GetLE16(full, 70);
  const auto cut = [&](size_t n) { return std::vector<BYTE>(full.begin(), full.begin() + n); };
  local_WriteSeed(folder, "default-devmode.bin", cut(kDevmodeBytes), size, extra);
  local_WriteSeed(folder, "default-full.bin", full, size, extra);
  local_WriteSeed(folder, "public-only.bin", cut(size), size, 0);
  local_WriteSeed(folder, "claims-more.bin", cut(kDevmodeBytes), size, static_cast<WORD>(extra + 4000));
  local_WriteSeed(folder, "older-size.bin", cut(156 + extra), 156, extra);
  local_WriteSeed(folder, "header-only.bin", cut(kHeaderBytes), size, extra);
}

// dmSize and dmDriverExtra within the block, as the system makes sure.
void local_FitSizes(std::vector<BYTE>& block) {
  const size_t n = block.size();
  size_t size = cmn_GetLE16(block, 68), extra = cmn_GetLE16(block, 70);
  if (size > n) size = n;
  if (size + extra > n) extra = n - size;
  cmn_PutLE16(block, 68, static_cast<WORD>(size));
  cmn_PutLE16(block, 70, static_cast<WORD>(extra));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz_MakeMachineRoot("devmode-fuzz");
  CreateDirectoryW(u"c:\\drv", nullptr);
  for (const char16_t* name : {u"ORIMC5.DDD", u"ORIMC5L.DDD"}) {
    const std::u16string to = std::u16string(u"c:\\drv\\") + name;
    if (!fuzz_CopyFromProgram(name, to.c_str(), {u"..\\models\\", u"models\\"})) abort();
  }
  HMODULE self = GetModuleHandleW(nullptr);
  mod_InitPaths(self, nullptr);
  if (!fmap_Load(self)) abort();
  if (!plat_SpoolerAddPrinter(kPrinter, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", u"c:\\drv\\ORIMC5.DDD"))
    abort();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &g_printer, &defaults)) abort();
  g_session = ddm_OpenSession(g_printer);
  if (!g_session) abort();
  if (!ddm_BuildDefaults(g_session, reinterpret_cast<DriverDevmode*>(g_defaults.data()), nullptr, kPrinter)) abort();
  if (!dm_InitFromPrinterData(g_printer, reinterpret_cast<PrinterDataBuffer*>(g_printerData.data()), g_session))
    abort();
  atexit(local_Stop);
  if (const char* seeds = getenv("DRV_FUZZ_WRITE_SEEDS")) {
    local_WriteSeeds(seeds);
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) return 0;
  std::vector<BYTE> block(size < kHeaderBytes ? kHeaderBytes : size, 0);
  if (size) memcpy(block.data(), data, size);
  local_FitSizes(block);
  const auto* source = reinterpret_cast<const DriverDevmode*>(block.data());

  for (WORD operation : {DM_MERGE_MODEL, DM_MERGE_PLAUSIBLE}) {
    std::vector<BYTE> target(g_defaults);
    std::vector<BYTE> printerData(g_printerData);
    ddm_MergeDevmode(g_session, reinterpret_cast<DriverDevmode*>(target.data()), source,
                     reinterpret_cast<PrinterDataBuffer*>(printerData.data()), g_printer, operation);
  }

  std::vector<BYTE> converted(kDevmodeBytes, 0);
  DWORD convertedSize = kDevmodeBytes;
  const int conversion = dm_ConvertDevModeCore(kPrinter, g_session, source,
                                               reinterpret_cast<DriverDevmode*>(converted.data()), &convertedSize,
                                               DM_CONVERT_MIGRATE);
  if ((conversion == DM_CONVERTED || conversion == DM_CONVERT_COPIED || conversion == DM_CONVERT_DEFAULTS) &&
      convertedSize != kDevmodeBytes)
    abort();

  std::vector<BYTE> migrated(kDevmodeBytes, 0);
  dm_MigrateDevmode(source, reinterpret_cast<DriverDevmode*>(migrated.data()), kPrinter, g_session);

  std::vector<std::byte> stepped(kFullBytes);
  dm_StepUpOldDevmode(g_session, nullptr, kPrinter, std::as_bytes(std::span<const BYTE>(block)), stepped);
  return 0;
}
