// Protected text: scrambler and Base64 coder. Kept free of the rest of the
// field map, since the common library compiles this file too.
#include "fieldmap/ksp.h"

#include <array>
#include <cstdint>

#ifndef DRV_KSPKEY_BYTES
#error "DRV_KSPKEY_BYTES (the four key bytes, e.g. 0x4B,0x53,0x50,0x31) must be defined by the build"
#endif

namespace {

// The one key every module shares; its bytes come only from the build setting.
constexpr std::array<BYTE, 4> kKspKey = {DRV_KSPKEY_BYTES};
static_assert(kKspKey.size() == 4);

constexpr char kB64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(sizeof(kB64Chars) == 65);

// Reverse of the alphabet for the 7-bit characters; everything else is 255.
constexpr std::array<BYTE, 128> local_MakeB64Reverse() {
  std::array<BYTE, 128> table{};
  for (auto& entry : table) entry = 255;
  for (BYTE i = 0; i < 64; ++i) table[static_cast<BYTE>(kB64Chars[i])] = i;
  return table;
}
constexpr std::array<BYTE, 128> kB64Reverse = local_MakeB64Reverse();
static_assert(kB64Reverse['A'] == 0 && kB64Reverse['/'] == 63 && kB64Reverse['='] == 255);

BYTE local_B64Value(BYTE c) { return c < 128 ? kB64Reverse[c] : BYTE{255}; }

bool local_IsB64Space(BYTE c) { return (c >= 9 && c <= 13) || c == 32; }

}  // namespace

// KSPEncrypt: scrambles (or unscrambles) bytes with the shared 4-byte key.
// input/length, output/capacity; *outLength = bytes written. 0, -1, -2, -3.
INT KSPEncrypt(const void* input, INT length, void* output, DWORD* outLength, INT capacity) {
  if (input == nullptr || output == nullptr || outLength == nullptr) return -1;
  if (length <= 0 || capacity <= 0) return -2;
  const BYTE* in = static_cast<const BYTE*>(input);
  BYTE* out = static_cast<BYTE*>(output);
  *outLength = 0;
  INT done = 0;
  // Whole groups of four first, then the remainder; each group is checked
  // against the capacity before any of its bytes is written.
  while (length - done >= 4) {
    if (capacity - done < 4) return -3;
    for (int k = 0; k < 4; ++k) out[done + k] = in[done + k] ^ kKspKey[static_cast<size_t>(k)];
    done += 4;
    *outLength = static_cast<DWORD>(done);
  }
  const INT rest = length - done;
  if (rest > 0) {
    if (capacity - done < rest) return -3;
    for (INT k = 0; k < rest; ++k) out[done + k] = in[done + k] ^ kKspKey[static_cast<size_t>(k)];
    done += rest;
    *outLength = static_cast<DWORD>(done);
  }
  return 0;
}

// KSPBinToB64: Base64 of length bytes into output (no NUL written).
// Needs capacity >= 4*ceil(length/3)+1; *outLength = characters. 0, -1, -2, -3.
INT KSPBinToB64(const void* input, INT length, CHAR* output, DWORD* outLength, INT capacity) {
  if (input == nullptr || output == nullptr || outLength == nullptr) return -1;
  if (length <= 0 || capacity <= 0) return -2;
  const int64_t encoded = 4 * ((static_cast<int64_t>(length) + 2) / 3);
  if (static_cast<int64_t>(capacity) < encoded + 1) return -3;
  const BYTE* in = static_cast<const BYTE*>(input);
  int64_t o = 0;
  for (INT i = 0; i < length; i += 3) {
    const INT left = length - i;
    const uint32_t b0 = in[i];
    const uint32_t b1 = left > 1 ? in[i + 1] : 0u;
    const uint32_t b2 = left > 2 ? in[i + 2] : 0u;
    const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
    output[o++] = kB64Chars[(group >> 18) & 63];
    output[o++] = kB64Chars[(group >> 12) & 63];
    output[o++] = left > 1 ? kB64Chars[(group >> 6) & 63] : '=';
    output[o++] = left > 2 ? kB64Chars[group & 63] : '=';
  }
  *outLength = static_cast<DWORD>(o);
  return 0;
}

// KSPB64ToBin: decodes Base64 text (at most length bytes are read).
// Needs capacity >= 3*ceil(length/4); *outLength = bytes made. 0, -1, -2, -3.
INT KSPB64ToBin(const CHAR* input, INT length, void* output, DWORD* outLength, INT capacity) {
  if (input == nullptr || output == nullptr || outLength == nullptr) return -1;
  if (length <= 0 || capacity <= 0) return -2;
  if (static_cast<int64_t>(capacity) < 3 * ((static_cast<int64_t>(length) + 3) / 4)) return -3;
  const BYTE* in = reinterpret_cast<const BYTE*>(input);
  BYTE* out = static_cast<BYTE*>(output);
  INT pos = 0;
  int64_t made = 0;
  // The next significant character, or -1 at a NUL or at the end of the
  // counted input (reading never passes length bytes).
  auto next = [&]() -> int {
    while (pos < length && local_IsB64Space(in[pos])) ++pos;
    if (pos >= length || in[pos] == 0) return -1;
    return in[pos++];
  };
  auto put = [&](uint32_t byte) {
    if (made < capacity) out[made++] = static_cast<BYTE>(byte);
  };
  for (;;) {
    const int c1 = next();
    if (c1 < 0) break;
    const int c2 = next();
    if (c2 < 0) break;
    const uint32_t v1 = local_B64Value(static_cast<BYTE>(c1));
    const uint32_t v2 = local_B64Value(static_cast<BYTE>(c2));
    put((v1 << 2) | (v2 >> 4));
    const int c3 = next();
    if (c3 < 0 || c3 == '=') break;
    const int c4 = next();
    if (c4 < 0) break;
    const uint32_t v3 = local_B64Value(static_cast<BYTE>(c3));
    put((v2 << 4) | (v3 >> 2));
    if (c4 == '=') break;
    const uint32_t v4 = local_B64Value(static_cast<BYTE>(c4));
    put((v3 << 6) | v4);
  }
  *outLength = static_cast<DWORD>(made);
  return 0;
}
