// Writes the seed inputs of the escape fuzz target into a folder: one valid
// call for every code of its table.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "escape_fuzz_input.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low 16 bits, low byte first. The buffer grows with zero bytes when the write would
// pass its end and never shrinks, so a caller may leave gaps, and passing the current size as the
// offset appends.
void local_Put16(Bytes& b, size_t at, unsigned v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void local_Put32(Bytes& b, size_t at, unsigned v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The valid input and output size of each code.
void local_Call(uint16_t code, Bytes* in, unsigned* out) {
  *out = 0;
  switch (code) {
    case 8: local_Put16(*in, 0, 0x5002); break;
    case 17: local_Put32(*in, 0, 3); *out = 4; break;
    case 20: *in = {1}; *out = 8; break;
    // The leading 8 is the length of the whole input: 4 bytes for itself and two 16-bit values.
    case 4209: local_Put32(*in, 0, 8); local_Put16(*in, 4, 3); local_Put16(*in, 6, 0x1104); *out = 18; break;
    case 4210: {
      // Header, description at 32, bitmap header at 64, 16 bytes of data.
      in->assign(120, 0);
      // The total is 64 + 40 + 16 = 120. The buffer already has that length, so the writes below
      // only overwrite zeros.
      local_Put32(*in, 0, 120);
      local_Put32(*in, 8, 32);
      local_Put32(*in, 12, 16);
      local_Put32(*in, 20, 16);
      local_Put16(*in, 32 + 16, 2);
      local_Put16(*in, 32 + 18, 2);
      // The data starts right behind the 40-byte bitmap header, at 64 + 40 = 104, and its 16 bytes
      // end at 120.
      local_Put32(*in, 32 + 20, 104);
      local_Put32(*in, 32 + 24, 64);
      local_Put32(*in, 32 + 28, 0x00CC0020);
      local_Put32(*in, 64, 40);
      local_Put32(*in, 68, 2);
      local_Put32(*in, 72, 2);
      local_Put16(*in, 78, 24);
      local_Put32(*in, 80, 4);
      break;
    }
    case 4211: local_Put16(*in, 0, 0x1201); break;
    case 4212: local_Put32(*in, 0, 8); local_Put16(*in, 4, 0x1304); local_Put16(*in, 6, 2); *out = 2; break;
    case 4216: local_Put32(*in, 0, 8); in->resize(12, 0x42); break;
    case 0x5001: *out = 44; break;
    case 0x5002: *out = 5456; break;
    case 0x5003: case 0x5008: local_Put32(*in, 0, 1); *out = 4; break;
    case 0x5004: local_Put32(*in, 0, 10); local_Put32(*in, 4, 20); break;
    case 0x5005: in->assign(5456, 0); local_Put16(*in, 68, 220); break;
    case 0x5006: *out = 768; break;
    case 0x5007: in->assign(768, 0); local_Put16(*in, 16, 'u'); local_Put16(*in, 144, 'h'); break;
    case 0x5009: case 0x500A: case 0x502A: *out = 4; break;
    case 0x500B: in->assign(5312, 0); break;
    // The size is read again on each pass, so the five values land at 0, 2, 4, 6 and 8.
    case 0x5010: for (unsigned v : {9u, 50u, 50u, 50u, 50u}) local_Put16(*in, in->size(), v); break;
    // Storing a zero still matters: it makes the input two bytes long instead of empty.
    case 0x5021: local_Put16(*in, 0, 0); break;
    case 0x5023: for (char c : std::string("Doc")) local_Put16(*in, in->size(), static_cast<unsigned>(c)); break;
    case 0x5024: local_Put32(*in, 0, 0); break;
    case 0x5025: {
      // Two headers in slots of 16 bytes.
      in->assign(20 + 2 * 24, 0);
      // Count 2 and slot size 16 put the headers at 20 and 20 + 16 = 36.
      local_Put32(*in, 0, 2);
      local_Put32(*in, 4, 16);
      local_Put32(*in, 20, 4);
      local_Put32(*in, 36, 4);
      break;
    }
    case 0x5028: *out = 12; break;
    case 0x5029: local_Put32(*in, 0, 1); local_Put32(*in, 4, 0); local_Put16(*in, 8, 0xFFFF); in->resize(12); break;
    case 0x502B: local_Put32(*in, 0, 1); break;
    case 0x502C: in->assign(2112, 0x2C); break;
    case 0x502D: case 0x502F: in->assign(16, 0x2D); break;
    case 0x502E: local_Put16(*in, 0, 0); *out = 4; break;
    case 0x5030: local_Put32(*in, 0, 1); local_Put32(*in, 4, 2); break;
    case 0x5100: local_Put16(*in, 0, 2); break;
    // Code 0x5020 ends here and keeps an empty input and no output.
    default: break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: escape_fuzz_seeds <folder>\n");
    return 2;
  }
  for (size_t i = 0; i < kEscapeFuzzCodeCount; ++i) {
    Bytes in;
    unsigned out = 0;
    local_Call(kEscapeFuzzCodes[i], &in, &out);
    // Byte 0 is the table index, not the code. Bytes 1-2 stay zero because the target reads them
    // as a code only when the index is past the table.
    Bytes seed = {static_cast<unsigned char>(i), 0, 0};
    // Writing at 3 extends the head to its full 7 bytes, so the escape's input must be appended
    // after this.
    local_Put32(seed, 3, out);
    seed.insert(seed.end(), in.begin(), in.end());
    char name[32];
    // The code is printed in hex, so 4209 gives code-1071.bin.
    std::snprintf(name, sizeof name, "code-%04x.bin", kEscapeFuzzCodes[i]);
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    if (!file) return 1;
  }
  // A code outside the table, given raw.
  Bytes raw = {0xFF, 0x00, 0x12, 0, 0, 0, 0, 1, 2, 3, 4};
  // 0xFF is past the 35 table entries, so bytes 0x00, 0x12 are read as code 0x1200, with output
  // size 0 and four input bytes.
  std::ofstream file(std::string(argv[1]) + "/raw-1200.bin", std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  return file ? 0 : 1;
}
