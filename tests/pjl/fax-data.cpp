/*
 * Lays out fax send data in one zero-filled vector: a 1442-byte head with tag and count, then 742
 * bytes per destination, its fields written at fixed offsets.
 */
#include "fax-data.h"

namespace {

void local_U16(std::vector<BYTE>& b, size_t at, WORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

// Cuts at the field's size without keeping room for a terminator: 18 bytes take nine characters.
// Shorter text ends in the zeros already there.
void local_Text(std::vector<BYTE>& b, size_t at, size_t bytes, const std::u16string& text) {
  for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes; ++i) local_U16(b, at + 2 * i, text[i]);
}

}  // namespace

std::vector<BYTE> test_FaxData(const std::vector<TestFaxDestination>& destinations, const char16_t* tag, int count) {
  std::vector<BYTE> b(1442 + 742 * destinations.size(), 0);
  local_Text(b, 0, 16, tag);
  // A negative count stands for the real number of destinations; another value, such as 2 for one
  // destination, makes data that contradicts itself.
  local_U16(b, 16, static_cast<WORD>(count < 0 ? destinations.size() : static_cast<size_t>(count)));
  for (size_t i = 0; i < destinations.size(); ++i) {
    const TestFaxDestination& d = destinations[i];
    size_t at = 1442 + 742 * i;
    local_U16(b, at + 0, d.addressKind);
    local_Text(b, at + 2, 258, d.number);
    local_U16(b, at + 260, d.lineKind);
    local_Text(b, at + 262, 124, d.name);
    local_Text(b, at + 386, 124, d.company);
    local_U16(b, at + 510, d.option);
    local_U16(b, at + 512, d.extensionKind);
    local_U16(b, at + 514, d.value1);
    local_Text(b, at + 516, 18, d.text1);
    local_U16(b, at + 534, d.value2);
    local_U16(b, at + 536, d.flag2);
    local_Text(b, at + 538, 120, d.numberList);
    local_Text(b, at + 658, 42, d.text3);
    local_Text(b, at + 700, 42, d.text4);
  }
  return b;
}
