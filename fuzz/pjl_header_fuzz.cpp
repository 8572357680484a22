// Fuzz target of the job header writer: the input is split into a devmode
// (5456 bytes), a printer-data buffer (5312 bytes) and a document name (the
// rest, UTF-16), and the header of the sample model is sized and built into
// a heap buffer of exactly the bound. The job-owner stand-in runs quietly.
//
// With DRV_FUZZ_WRITE_SEEDS=FOLDER it writes its seeds (the sample model's
// default devmode and printer data with the settings of real jobs: owner
// lines, accounts, N-up, booklets, and document names of every kind) and
// exits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/module.h"
#include "common/pjl.h"
#include "fuzz-sample.h"
#include "platform/platform.h"

namespace {

constexpr size_t kDevmodeBytes = 5456;
constexpr size_t kPrinterDataBytes = 5312;

DddFile g_main{};
DddFile g_linked{};

void local_Write(const char16_t* path, const std::string& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

// The settings of one seed job and its document name.
struct SeedJob {
  const char* file;
  std::vector<std::pair<DDMID, long>> numbers;
  std::vector<std::pair<DDMID, const char16_t*>> texts;
  std::u16string documentName;
};

void local_WriteSeeds(const std::string& folder) {
  FuzzSample sample;
  fuzz_OpenSample("pjl-fuzz-seeds", u"Fuzz Orim", &sample);
  const SeedJob jobs[] = {
      {"default.bin", {}, {}, u"Report.txt"},
      {"no-name.bin", {}, {}, u""},
      {"name-with-return.bin", {}, {}, u"Quarterly\rfigures"},
      {"long-name.bin", {}, {}, std::u16string(700, u'W')},
      {"wide-name.bin", {}, {}, u"Bericht \u00fcber \u20ac \u65e5\u672c"},
      {"nup.bin", {{295, 4}}, {}, u"Slides.ppt"},
      {"owner-text.bin", {{5127, 1}, {295, 2}}, {{5121, u"alice"}}, u"Letter.doc"},
      {"account.bin", {{5163, 1}, {5178, 4}, {321, 1}, {265, 3}}, {{5150, u"bob"}}, u"Invoice.pdf"},
      {"user-host.bin", {{5127, 3}, {321, 2}, {265, 4}, {388, 3}}, {}, u"Plan.xls"},
      {"account-popup.bin", {{5127, 0}, {5164, 1}, {5183, 1}}, {}, u"Memo"},
      {"no-owner.bin", {{5127, 2}}, {}, u"Draft"},
  };
  for (const SeedJob& job : jobs) {
    std::vector<BYTE> devmode(sample.devmode), printerData(sample.printerData);
    auto* dm = reinterpret_cast<DriverDevmode*>(devmode.data());
    auto* pd = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
    for (const auto& [id, value] : job.numbers) {
      if (!dm_SetNumber(id, dm, pd, value)) abort();
    }
    for (const auto& [id, text] : job.texts) {
      if (fmap_SetTyped(dm, pd, id, CMN_TYPE_WSTR, text) != 0) abort();
    }
    std::vector<BYTE> input(devmode);
    input.insert(input.end(), printerData.begin(), printerData.end());
    for (char16_t c : job.documentName) {
      input.push_back(static_cast<BYTE>(c & 0xFF));
      input.push_back(static_cast<BYTE>(c >> 8));
    }
    fuzz_WriteFile(folder + "/" + job.file, input.data(), input.size());
  }
  fuzz_CloseSample(&sample);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_WriteSeedsIfAsked(local_WriteSeeds);
  fuzz_MakeMachineRoot("pjl-fuzz");
  // The fuzz programs live in bin/fuzz, the models in bin/models.
  CreateDirectoryW(u"c:\\fuzz", nullptr);
  CreateDirectoryW(u"c:\\jobowner", nullptr);
  bool copied = false;
  for (const char16_t* folder : {u"..\\models\\", u"models\\"}) {
    std::u16string models = fuzz_ProgramFolder() + folder;
    if (CopyFileW((models + u"ORIMC5.DDD").c_str(), u"c:\\fuzz\\ORIMC5.DDD", FALSE) &&
        CopyFileW((models + u"ORIMC5L.DDD").c_str(), u"c:\\fuzz\\ORIMC5L.DDD", FALSE)) {
      copied = true;
      break;
    }
  }
  if (!copied) abort();
  local_Write(u"c:\\jobowner\\control.txt", "quiet\n");
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  fmap_Load(GetModuleHandleW(nullptr));
  if (ddd_OpenFile(u"c:\\fuzz\\ORIMC5.DDD", &g_main, &g_linked) != DDD_OK) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> devmode(kDevmodeBytes, 0);
  std::vector<BYTE> printerData(kPrinterDataBytes, 0);
  size_t at = 0;
  size_t n = size < kDevmodeBytes ? size : kDevmodeBytes;
  memcpy(devmode.data(), data, n);
  at += n;
  n = size - at < kPrinterDataBytes ? size - at : kPrinterDataBytes;
  if (n) memcpy(printerData.data(), data + at, n);
  at += n;
  std::u16string name;
  for (; at + 1 < size; at += 2) name.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));

  PjlJobContext context{};
  context.devmode = reinterpret_cast<DriverDevmode*>(devmode.data());
  context.printerData = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  context.documentName = name.c_str();
  context.ownerLines = 1;
  context.side2Start = static_cast<WORD>(size);
  int s = pjl_GetHeaderSize(&g_main, &g_linked);
  if (s <= 0) abort();
  // Exactly the bound: any write past it is an overrun for the sanitizer.
  BYTE* out = static_cast<BYTE*>(malloc(static_cast<size_t>(s)));
  int written = pjl_BuildJobHeader(&g_main, &g_linked, &context, out, static_cast<DWORD>(s));
  if (written > s) abort();
  free(out);
  return 0;
}
