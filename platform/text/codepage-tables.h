// Private to platform/text: the conversion tables of the byte code pages and
// the UTF-8 coder shared by the code-page functions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace cptab {

constexpr uint16_t kNoChar = 0xFFFF;  // never the decoding of a byte sequence here

// One byte code page, its tables built on first use.
struct CodePage {
  UINT number;
  uint8_t maxCharSize;      // 1 or 2
  uint8_t leadRanges[4];    // first/last pairs, 0 ends
  WCHAR unicodeDefault;     // what a broken or unknown sequence decodes to
  bool ready;               // tables built
  std::vector<uint16_t> single;  // byte -> UTF-16 (kNoChar: none); 256 entries
  std::vector<uint16_t> dual;    // lead << 8 | trail -> UTF-16 (kNoChar: none); DBCS only
  std::vector<uint16_t> encode;  // UTF-16 -> bytes: 0 none (but for U+0000), < 0x100 one byte, else lead << 8 | trail
};

// The code page with this number (not CP_ACP etc.), tables ready; null when
// unknown or its tables cannot be built on this machine.
const CodePage* Find(UINT number);

// Whether byte leads a double-byte character of the page.
inline bool IsLead(const CodePage& page, uint8_t byte) {
  for (int i = 0; i < 4 && page.leadRanges[i] != 0; i += 2) {
    if (byte >= page.leadRanges[i] && byte <= page.leadRanges[i + 1]) return true;
  }
  return false;
}

// Decodes one UTF-8 character at in[0..len): *cp gets the code point or -1
// for a broken sequence; returns the bytes taken (the maximal broken part).
size_t Utf8Decode(const uint8_t* in, size_t len, int32_t* cp);
// Encodes a code point (<= 0x10FFFF, no surrogate) to out[4]; returns bytes.
size_t Utf8Encode(uint32_t cp, uint8_t out[4]);

}  // namespace cptab
