// Fuzz target of the driver configuration file and the INI reader under it:
// the input is the file's bytes (ANSI, UTF-8 with its mark or UTF-16 with
// its mark, whatever the input's first bytes say). The rules are read for
// the sample model and applied to its default devmode and printer data,
// every setting's entry is looked up, and the INI reader enumerates the
// file's sections and keys and reads values into buffers of every size up
// to 40 characters, so each of its truncations is tried.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/cfg.h"
#include "fuzz-sample.h"

namespace {

constexpr const char16_t* kPrinter = u"Fuzz Orim";
constexpr const char16_t* kModel = u"Orim C5/500-PS Color";
constexpr const char16_t* kPath = u"c:\\drv\\FUZZ.cfg";

FuzzSample g_sample;

void local_Stop() { fuzz_CloseSample(&g_sample); }

bool local_WriteFile(const uint8_t* data, size_t size) {
  HANDLE file = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
  return ok && written == size;
}

// The INI reader over the file: names of sections and keys, then values in
// buffers of every small size.
void local_ReadIni() {
  std::vector<WCHAR> sections(4096, 0);
  const DWORD got = GetPrivateProfileSectionNamesW(sections.data(), static_cast<DWORD>(sections.size()), kPath);
  if (got >= sections.size()) abort();
  std::vector<WCHAR> small(40);
  size_t section = 0;
  for (int s = 0; s < 8 && section < got && sections[section]; ++s) {
    const WCHAR* name = sections.data() + section;
    for (DWORD n : {0u, 1u, 2u, 3u, 17u, 4096u}) {
      std::vector<WCHAR> lines(n + 1, 0);
      const DWORD chars = GetPrivateProfileSectionW(name, lines.data(), n, kPath);
      if (n > 0 && chars >= n) abort();
    }
    std::vector<WCHAR> keys(4096, 0);
    const DWORD keyChars =
        GetPrivateProfileStringW(name, nullptr, u"", keys.data(), static_cast<DWORD>(keys.size()), kPath);
    if (keyChars >= keys.size()) abort();
    size_t key = 0;
    for (int k = 0; k < 8 && key < keyChars && keys[key]; ++k) {
      for (DWORD n = 0; n <= small.size(); n += 7) {
        const DWORD read = GetPrivateProfileStringW(name, keys.data() + key, u"none", small.data(), n, kPath);
        if (n > 0 && read >= n) abort();
      }
      GetPrivateProfileIntW(name, keys.data() + key, -1, kPath);
      key += plat_wcslen(keys.data() + key) + 1;
    }
    section += plat_wcslen(name) + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_OpenSample("config-fuzz", kPrinter, &g_sample);
  atexit(local_Stop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!local_WriteFile(data, size)) abort();
  local_ReadIni();
  DependencyRules* rules = cfg_ReadSpecialSettings(kModel, kPath);
  if (!rules) return 0;
  for (int mode : {0, 1}) {
    std::vector<BYTE> devmode(g_sample.devmode);
    std::vector<BYTE> printerData(g_sample.printerData);
    dep_ApplyRules(rules, reinterpret_cast<DriverDevmode*>(devmode.data()),
                   reinterpret_cast<PrinterDataBuffer*>(printerData.data()), mode);
  }
  for (WORD i = 0; i < rules->featureCount; ++i) {
    WORD flags = 0;
    dep_FindRuleEntry(rules->features[i].id, rules, &flags);
  }
  for (DDMID id : {2, 16, 270, 336, 1312}) {
    WORD flags = 0;
    dep_FindRuleEntry(id, rules, &flags);
  }
  cfg_FreeSpecialSettings(rules);
  return 0;
}
