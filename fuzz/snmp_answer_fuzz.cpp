// libFuzzer target: SNMP answers as they come off the wire, through the
// message decoder and every value reader. A message that decodes must read
// without fault, and when it encodes again its bytes must decode to the
// same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "pmc-ber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::as_bytes(std::span<const uint8_t>(data, size));
  BerMessage message;
  if (ber_Decode(bytes, &message) != NPmcResult::eSuccess) return 0;
  for (const BerVarBind& bind : message.vars) {
    std::string text;
    if (ber_ValueText(bind.value, &text) == NPmcResult::eSuccess && text.size() > kBerMaxText) abort();
    LONG number = 0;
    ber_ValueInteger(bind.value, &number);
    ber_DescribeValue(bind.value);
    ber_OidText(bind.oid);
  }
  std::vector<std::byte> again;
  if (!ber_Encode(message, &again)) return 0;
  BerMessage back;
  if (ber_Decode(again, &back) != NPmcResult::eSuccess || back.vars.size() != message.vars.size() ||
      back.requestId != message.requestId || back.community != message.community) {
    abort();
  }
  for (size_t i = 0; i < back.vars.size(); ++i) {
    if (ber_CompareOid(back.vars[i].oid, message.vars[i].oid) != 0 ||
        ber_DescribeValue(back.vars[i].value) != ber_DescribeValue(message.vars[i].value)) {
      abort();
    }
  }
  return 0;
}
