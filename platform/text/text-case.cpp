// Simple one-to-one case mappings: ASCII, Latin-1, Latin Extended-A, basic
// Greek and Cyrillic, full-width Latin. Dotted and dotless i keep their
// case (no pairing with ASCII i), as in the system's ordinal tables.
#include "text-case.h"

namespace textcase {

// Maps single UTF-16 units between cases by range tests instead of tables. Upper and Lower each
// find the block a unit belongs to and apply that block's rule: a fixed offset, or a step of one
// where upper and lower case alternate. Units without a pair come back unchanged, and surrogates
// are among them. Fold in the header chains the two, so a change to a pair here must be made in
// both functions or comparisons shift.
WCHAR Upper(WCHAR ch) {
  unsigned c = ch;
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? WCHAR(c - 0x20) : ch;
  if (c < 0x100) {
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return WCHAR(c - 0x20);
    if (c == 0xFF) return WCHAR(0x178);
    return ch;
  }
  if (c < 0x180) {
    if (c == 0x131) return ch;
    if (c <= 0x137) return (c & 1) ? WCHAR(c - 1) : ch;
    // Parity flips in this run: the upper case is odd, so 0x13A goes to 0x139.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? ch : WCHAR(c - 1);
    if (c >= 0x14A && c <= 0x177) return (c & 1) ? WCHAR(c - 1) : ch;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? ch : WCHAR(c - 1);
    return ch;
  }
  if (c >= 0x386 && c <= 0x3CE) {
    // Final sigma 0x3C2 shares the capital 0x3A3 with 0x3C3; the plain offset would give the
    // unassigned 0x3A2.
    if (c >= 0x3B1 && c <= 0x3CB) return c == 0x3C2 ? WCHAR(0x3A3) : WCHAR(c - 0x20);
    if (c == 0x3AC) return WCHAR(0x386);
    if (c >= 0x3AD && c <= 0x3AF) return WCHAR(c - 0x25);
    if (c == 0x3CC) return WCHAR(0x38C);
    // Just 0x3CD and 0x3CE remain, giving 0x38E and 0x38F.
    if (c >= 0x3CD) return WCHAR(c - 0x3F);
    return ch;
  }
  if (c >= 0x400 && c <= 0x52F) {
    if (c >= 0x430 && c <= 0x44F) return WCHAR(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return WCHAR(c - 0x50);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0)) {
      return (c & 1) ? WCHAR(c - 1) : ch;
    }
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? ch : WCHAR(c - 1);
    if (c == 0x4CF) return WCHAR(0x4C0);
    return ch;
  }
  if (c >= 0xFF41 && c <= 0xFF5A) return WCHAR(c - 0x20);
  return ch;
}

// Undoes Upper for paired letters. Final sigma is left alone here, which is why Fold goes through
// Upper first.
WCHAR Lower(WCHAR ch) {
  unsigned c = ch;
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? WCHAR(c + 0x20) : ch;
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? WCHAR(c + 0x20) : ch;
  if (c < 0x180) {
    if (c == 0x130) return ch;
    if (c <= 0x137) return (c & 1) ? ch : WCHAR(c + 1);
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? WCHAR(c + 1) : ch;
    if (c >= 0x14A && c <= 0x177) return (c & 1) ? ch : WCHAR(c + 1);
    // The capital of 0xFF lies outside Latin-1, so this pair crosses blocks.
    if (c == 0x178) return WCHAR(0xFF);
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? WCHAR(c + 1) : ch;
    return ch;
  }
  if (c >= 0x386 && c <= 0x3AB) {
    if (c >= 0x391 && c != 0x3A2) return WCHAR(c + 0x20);
    if (c == 0x386) return WCHAR(0x3AC);
    if (c >= 0x388 && c <= 0x38A) return WCHAR(c + 0x25);
    if (c == 0x38C) return WCHAR(0x3CC);
    if (c == 0x38E || c == 0x38F) return WCHAR(c + 0x3F);
    return ch;
  }
  if (c >= 0x400 && c <= 0x52F) {
    if (c >= 0x410 && c <= 0x42F) return WCHAR(c + 0x20);
    if (c <= 0x40F) return WCHAR(c + 0x50);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0)) {
      return (c & 1) ? ch : WCHAR(c + 1);
    }
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? WCHAR(c + 1) : ch;
    if (c == 0x4C0) return WCHAR(0x4CF);
    return ch;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return WCHAR(c + 0x20);
  return ch;
}

}  // namespace textcase
