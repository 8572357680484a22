// MD5 message digest: four rounds of sixteen steps over 64-byte blocks,
// little-endian words throughout.
#include "common/md5.h"

#include <array>
#include <cstring>

namespace {

// Shift amounts by round and step within a group of four.
constexpr std::array<DWORD, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// The sine table: floor(abs(sin(i + 1)) * 2^32).
constexpr std::array<DWORD, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

DWORD local_RotateLeft(DWORD x, DWORD n) {
  return (x << n) | (x >> (32 - n));
}

void local_Transform(DWORD state[4], const BYTE block[64]) {
  DWORD m[16];
  for (int i = 0; i < 16; ++i) {
    m[i] = static_cast<DWORD>(block[4 * i]) | (static_cast<DWORD>(block[4 * i + 1]) << 8) |
           (static_cast<DWORD>(block[4 * i + 2]) << 16) | (static_cast<DWORD>(block[4 * i + 3]) << 24);
  }
  DWORD a = state[0], b = state[1], c = state[2], d = state[3];
  for (DWORD i = 0; i < 64; ++i) {
    DWORD f;
    DWORD g;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    const DWORD next = b + local_RotateLeft(a + f + kSine[i] + m[g], kShift[(i / 16) * 4 + i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

// md5_Init: starts a digest with the standard initial state.
// context: null does nothing.
void md5_Init(Md5Context* context) {
  if (context == nullptr) return;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->byteCount = 0;
  std::memset(context->block, 0, sizeof context->block);
}

// md5_Update: feeds bytes, digesting every block that fills.
// context or data null (with a length): nothing happens.
void md5_Update(Md5Context* context, const void* data, size_t length) {
  if (context == nullptr || (data == nullptr && length != 0)) return;
  const BYTE* in = static_cast<const BYTE*>(data);
  size_t pending = static_cast<size_t>(context->byteCount % 64);
  context->byteCount += length;
  while (length > 0) {
    const size_t take = (64 - pending < length) ? 64 - pending : length;
    std::memcpy(context->block + pending, in, take);
    pending += take;
    in += take;
    length -= take;
    if (pending == 64) {
      local_Transform(context->state, context->block);
      pending = 0;
    }
  }
}

// md5_Final: pads with 0x80, zeros and the bit length, writes the digest.
// Null context or out: nothing happens.
void md5_Final(Md5Context* context, BYTE out[MD5_DIGEST_BYTES]) {
  if (context == nullptr || out == nullptr) return;
  const ULONGLONG bits = context->byteCount * 8;
  const size_t pending = static_cast<size_t>(context->byteCount % 64);
  static constexpr BYTE kPadding[64] = {0x80};
  md5_Update(context, kPadding, (pending < 56) ? 56 - pending : 120 - pending);
  BYTE length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<BYTE>(bits >> (8 * i));
  md5_Update(context, length, sizeof length);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<BYTE>(context->state[i] >> (8 * k));
  }
  std::memset(context, 0, sizeof *context);
}

// md5_Digest: the digest of one buffer.
// data null with a length, or out null: nothing happens.
void md5_Digest(const void* data, size_t length, BYTE out[MD5_DIGEST_BYTES]) {
  if (out == nullptr || (data == nullptr && length != 0)) return;
  Md5Context context;
  md5_Init(&context);
  md5_Update(&context, data, length);
  md5_Final(&context, out);
}
