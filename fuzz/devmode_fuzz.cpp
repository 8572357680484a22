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
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/convert.h"
#include "common/merge.h"
#include "fuzz-sample.h"

namespace {

constexpr size_t kMaxBytes = 6000;
constexpr size_t kHeaderBytes = 72;  // through dmSize (68) and dmDriverExtra (70)
constexpr size_t kDevmodeBytes = 1568;
constexpr size_t kFullBytes = 5456;
constexpr const char16_t* kPrinter = u"Fuzz Orim";

FuzzSample g_sample;

void local_Stop() { fuzz_CloseSample(&g_sample); }

void local_WriteSeed(const std::string& folder, const std::string& name, std::vector<BYTE> bytes, WORD size,
                     WORD extra) {
  if (bytes.size() >= kHeaderBytes) {
    cmn_PutLE16(bytes, 68, size);
    cmn_PutLE16(bytes, 70, extra);
  }
  fuzz_WriteFile(folder + "/" + name, bytes.data(), bytes.size());
}

void local_WriteSeeds(const std::string& folder) {
  const std::vector<BYTE> full(g_sample.devmode);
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

// A devmode the driver hands out describes exactly the 1568 bytes written.
void local_CheckOwnSizes(const std::vector<BYTE>& devmode) {
  if (cmn_GetLE16(devmode, 68) != 220 || cmn_GetLE16(devmode, 70) != 1348) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_OpenSample("devmode-fuzz", kPrinter, &g_sample);
  atexit(local_Stop);
  fuzz_WriteSeedsIfAsked(local_WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) return 0;
  std::vector<BYTE> block(size < kHeaderBytes ? kHeaderBytes : size, 0);
  if (size) memcpy(block.data(), data, size);
  local_FitSizes(block);
  const auto* source = reinterpret_cast<const DriverDevmode*>(block.data());

  for (WORD operation : {DM_MERGE_MODEL, DM_MERGE_PLAUSIBLE}) {
    std::vector<BYTE> target(g_sample.devmode);
    std::vector<BYTE> printerData(g_sample.printerData);
    if (ddm_MergeDevmode(g_sample.session, reinterpret_cast<DriverDevmode*>(target.data()), source,
                         reinterpret_cast<PrinterDataBuffer*>(printerData.data()), g_sample.printer, operation))
      local_CheckOwnSizes(target);
  }

  std::vector<BYTE> converted(kDevmodeBytes, 0);
  DWORD convertedSize = kDevmodeBytes;
  const int conversion = dm_ConvertDevModeCore(kPrinter, g_sample.session, source,
                                               reinterpret_cast<DriverDevmode*>(converted.data()), &convertedSize,
                                               DM_CONVERT_MIGRATE);
  if ((conversion == DM_CONVERTED || conversion == DM_CONVERT_COPIED || conversion == DM_CONVERT_DEFAULTS) &&
      convertedSize != kDevmodeBytes)
    abort();
  if (conversion == DM_CONVERTED || conversion == DM_CONVERT_COPIED || conversion == DM_CONVERT_DEFAULTS)
    local_CheckOwnSizes(converted);

  std::vector<BYTE> migrated(kDevmodeBytes, 0);
  if (dm_MigrateDevmode(source, reinterpret_cast<DriverDevmode*>(migrated.data()), kPrinter, g_sample.session) !=
      DM_MIGRATE_FAILED)
    local_CheckOwnSizes(migrated);

  std::vector<std::byte> stepped(kFullBytes);
  dm_StepUpOldDevmode(g_sample.session, nullptr, kPrinter, std::as_bytes(std::span<const BYTE>(block)), stepped);
  return 0;
}
