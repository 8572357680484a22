// Fuzz target of the fax send data: the input follows the "RFAX001" tag
// (its first two bytes are the destination count), is loaded as given send
// data, and the attribute line of every destination is built in both forms,
// with and without attribute form, and as a length query.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/fax.h"
#include "common/module.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/fax-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  mod_InitPaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7771)), u"c:\\fuzz\\prnui.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs would stop at the tag: it is given, the rest is fuzzed.
  std::vector<BYTE> input(FAX_COUNT_OFFSET + size, 0);
  for (size_t i = 0; FAX_TAG[i]; ++i) input[2 * i] = static_cast<BYTE>(FAX_TAG[i]);
  if (size) memcpy(input.data() + FAX_COUNT_OFFSET, data, size);
  DWORD count = 0;
  DWORD loaded = 0;
  BYTE* sendData = fax_LoadSendData(nullptr, static_cast<DWORD>(input.size()), input.data(), &count, &loaded);
  if (!sendData) return 0;
  FaxSenderSettings sender{};
  sender.prefix[0] = u'0';
  for (DWORD i = 0; i < count && i < 256; ++i) {
    FaxDestination d;
    if (!fax_GetDestination(sendData, loaded, i, &d)) abort();
    sender.flag = (i & 1) != 0;
    for (int form : {FAX_FORM_1, FAX_FORM_2}) {
      for (BOOL attribute : {FALSE, TRUE}) {
        char line[FAX_LINE_MAX];
        int length = 0;
        if (fax_BuildAttributeLine(form, &d, &sender, 512, attribute, line, &length) &&
            (length < 0 || length >= FAX_LINE_MAX))
          abort();
        fax_BuildAttributeLine(form, &d, &sender, 512, attribute, nullptr, &length);
      }
    }
  }
  fax_FreeBuffer(sendData);
  return 0;
}
