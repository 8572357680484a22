// Fax send data of the tests.
#include "fax-senddata.h"

namespace {

// Low byte first, whatever the byte order of the host.
void local_Put16(std::vector<BYTE>& out, size_t at, WORD value) {
  out[at] = static_cast<BYTE>(value);
  out[at + 1] = static_cast<BYTE>(value >> 8);
}

// Stores at most bytes / 2 characters and drops the rest: a 256-byte field takes 128. No
// terminator is written.
void local_PutText(std::vector<BYTE>& out, size_t at, size_t bytes, const std::u16string& text) {
  for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes; ++i) local_Put16(out, at + 2 * i, text[i]);
}

}  // namespace

std::vector<BYTE> test_SendData(const std::vector<TestRecipient>& recipients, const std::u16string& subject,
                                const std::u16string& message, const char16_t* tag) {
  // The zero fill supplies the terminators: two unused bytes follow each text field, so even a
  // full one ends. Two recipients give 1442 + 2 x 742 = 2926 bytes, the second entry starting at
  // 2184.
  std::vector<BYTE> out(1442 + 742 * recipients.size(), 0);
  local_PutText(out, 0, 14, tag);
  local_Put16(out, 16, static_cast<WORD>(recipients.size()));
  local_PutText(out, 18, 80, subject);
  local_PutText(out, 100, 1340, message);
  for (size_t i = 0; i < recipients.size(); ++i) {
    const size_t base = 1442 + 742 * i;
    const TestRecipient& r = recipients[i];
    local_Put16(out, base, r.addressKind);
    local_PutText(out, base + 2, 256, r.number);
    local_Put16(out, base + 260, r.lineKind);
    local_PutText(out, base + 262, 122, r.name);
    local_PutText(out, base + 386, 122, r.company);
  }
  return out;
}
