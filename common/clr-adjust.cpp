// Colour adjustment: brightness, saturation and contrast as a 16.16 colour
// matrix over the luminance weights 0.3, 0.59, 0.11 (diagonal terms use the
// complements 0.7, 0.41, 0.89 as written, not 1 - w), and the gray
// gain-and-offset pair; both applied in integers.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/clr.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define CLR_HAVE_SHUFFLE_KERNEL 1
#include <immintrin.h>
#endif

namespace {

constexpr double kWeightRed = 0.3;
constexpr double kWeightGreen = 0.59;
constexpr double kWeightBlue = 0.11;

SHORT local_Clamp(SHORT value) {
  return std::clamp(value, CLR_ADJUST_MIN, CLR_ADJUST_MAX);
}

// Truncated toward zero, as the fixed-point words are defined.
LONG local_Fixed(double value) {
  return static_cast<LONG>(value * 65536.0);
}

double local_ContrastFactor(SHORT contrast) {
  return 1.0 + 0.003 * contrast;
}

BYTE local_ClampByte(int64_t value) {
  if (value < 1) return 0;
  if (value > 255) return 255;
  return static_cast<BYTE>(value);
}

// The integer part of a 16.16 value (its upper 16 bits, so -76.5 gives -77).
int64_t local_IntegerPart(LONG fixed) {
  return static_cast<int64_t>(fixed) >> 16;
}

}  // namespace

int clr_BuildAdjustMatrix(ColourMatrix* out, SHORT brightness, SHORT saturation, SHORT contrast) {
  if (out == nullptr) return -1;
  brightness = local_Clamp(brightness);
  saturation = local_Clamp(saturation);
  contrast = local_Clamp(contrast);
  const double s = saturation >= 0 ? 1.0 + saturation / 100.0 : 1.0 + saturation / 200.0;
  const double k = local_ContrastFactor(contrast);
  const double offset = 0.5 * brightness + 255.0 * (1.0 - k);
  const double d = k - s;
  const double rows[9] = {
      0.7 * s + kWeightRed * k, kWeightGreen * d, kWeightBlue * d,
      kWeightRed * d, 0.41 * s + kWeightGreen * k, kWeightBlue * d,
      kWeightRed * d, kWeightGreen * d, 0.89 * s + kWeightBlue * k,
  };
  for (size_t i = 0; i < 9; ++i) out->words[i] = local_Fixed(rows[i]);
  const LONG fixedOffset = local_Fixed(offset);
  for (size_t i = CLR_OFFSET; i < CLR_MATRIX_WORDS; ++i) out->words[i] = fixedOffset;
  return 0;
}

namespace {

// One pixel through the matrix in 64-bit sums: a saturated, high-contrast
// row passes 2^31 on bright pixels.
inline void local_MatrixPixel(const int64_t c[9], const int64_t offset[3], const BYTE* in, BYTE* out) {
  const int64_t b = in[0] * 257;
  const int64_t g = in[1] * 257;
  const int64_t r = in[2] * 257;
  const int64_t red = ((c[0] * r + c[1] * g + c[2] * b) >> 22) + offset[0];
  const int64_t green = ((c[3] * r + c[4] * g + c[5] * b) >> 22) + offset[1];
  const int64_t blue = ((c[6] * r + c[7] * g + c[8] * b) >> 22) + offset[2];
  out[0] = local_ClampByte(blue);
  out[1] = local_ClampByte(green);
  out[2] = local_ClampByte(red);
}

// Whether every row's coefficients keep the sums inside 32 bits: with
// |c0| + |c1| + |c2| <= 32767 each coefficient is a 16-bit value and
// 257 × (c0 r + c1 g + c2 b) over bytes stays below 2^31, so the same floor
// comes out of 32-bit lanes as out of the 64-bit sums.
bool local_RowsFit16(const int64_t c[9]) {
  for (size_t row = 0; row < 3; ++row) {
    int64_t sum = 0;
    for (size_t i = 0; i < 3; ++i) sum += c[row * 3 + i] < 0 ? -c[row * 3 + i] : c[row * 3 + i];
    if (sum > 32767) return false;
  }
  return true;
}

#ifdef CLR_HAVE_SHUFFLE_KERNEL

// Sixteen pixels (48 bytes) at a time, in four blocks of four pixels. Byte
// shuffles build the words (r × 257, g × 257) and (b × 257, 0) of each pixel
// straight from the interleaved bytes (a byte next to itself is the byte ×
// 257), so the sums come out as 257 × (c0 r + c1 g + c2 b) with no multiply
// after them. pmaddwd takes signed words, so each word is biased by -32768
// and the row's second coefficient of the blue pair, -(c0 + c1 + c2) against
// a word of -32768, adds the bias back. The offset is added in saturating
// 16-bit lanes: the sums shifted are within ±512 and the offset a 16-bit
// value, so the clamp to 0..255 comes out the same. After packing, each
// output row is one plane of 16 pixels; shuffles join the planes. Exact: see
// local_RowsFit16 (which also keeps c0 + c1 + c2 a 16-bit value).
struct PairMasks {
  alignas(32) signed char rg[4][32];  // [block][lane]: r, r, g, g a pixel
  alignas(32) signed char b[4][32];   // [block][lane]: b, b, 0, 0 a pixel
  int at[4][2];                       // [block][lane]: the byte each lane's 16 are loaded from
};

// The masks for groups of 16 pixels in each of `lanes` 128-bit lanes: block
// k of lane L is pixels 16 L + 4 k .. + 3.
constexpr PairMasks local_MakePairMasks(int lanes) {
  PairMasks m{};
  const int bytes = 48 * lanes;
  for (int block = 0; block < 4; ++block) {
    for (int lane = 0; lane < lanes; ++lane) {
      const int first = 48 * lane + 12 * block;
      // The last block loads its 16 bytes from inside the group, not past it.
      const int at = first + 16 > bytes ? bytes - 16 : first;
      m.at[block][lane] = at;
      for (int i = 0; i < 4; ++i) {
        const int pixel = first - at + 3 * i;
        signed char* rg = m.rg[block] + 16 * lane + 4 * i;
        signed char* b = m.b[block] + 16 * lane + 4 * i;
        rg[0] = rg[1] = static_cast<signed char>(pixel + 2);
        rg[2] = rg[3] = static_cast<signed char>(pixel + 1);
        b[0] = b[1] = static_cast<signed char>(pixel);
        b[2] = b[3] = -128;
      }
    }
  }
  return m;
}

constexpr PairMasks kPairs16 = local_MakePairMasks(1);
constexpr PairMasks kPairs32 = local_MakePairMasks(2);

// The coefficient pairs of one output row: (c0, c1) against (r, g) and
// (c2, -(c0 + c1 + c2)) against (b, the bias).
struct RowPairs {
  int rg;
  int b;
};

RowPairs local_RowPairs(const int64_t c[9], int row) {
  const uint32_t cr = static_cast<uint16_t>(static_cast<int16_t>(c[row * 3]));
  const uint32_t cg = static_cast<uint16_t>(static_cast<int16_t>(c[row * 3 + 1]));
  const uint32_t cb = static_cast<uint16_t>(static_cast<int16_t>(c[row * 3 + 2]));
  const uint32_t back = static_cast<uint16_t>(static_cast<int16_t>(-(c[row * 3] + c[row * 3 + 1] + c[row * 3 + 2])));
  return {static_cast<int>(cr | (cg << 16)), static_cast<int>(cb | (back << 16))};
}

// Where each byte of the three 16-byte output blocks comes from in the planes.
struct JoinMasks {
  alignas(16) signed char join[3][3][16];  // [output block][plane][byte]
};

constexpr JoinMasks local_MakeJoinMasks() {
  JoinMasks m{};
  for (int block = 0; block < 3; ++block) {
    for (int plane = 0; plane < 3; ++plane) {
      for (int i = 0; i < 16; ++i) {
        const int at = 16 * block + i;
        m.join[block][plane][i] = static_cast<signed char>(at % 3 == plane ? at / 3 : -128);
      }
    }
  }
  return m;
}

constexpr JoinMasks kMasks = local_MakeJoinMasks();

// Streaming stores need a 16-byte aligned destination (the caller's part).
template <bool kStream>
__attribute__((target("ssse3"))) inline void local_Store(BYTE* out, __m128i bytes) {
  if constexpr (kStream) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out), bytes);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }
}

// The three byte planes put back together as 48 bytes.
template <bool kStream>
__attribute__((target("ssse3"))) void local_Join(__m128i blue, __m128i green, __m128i red, BYTE* out) {
  const __m128i* join = reinterpret_cast<const __m128i*>(kMasks.join);
  for (int block = 0; block < 3; ++block) {
    const __m128i* m = join + block * 3;
    const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, _mm_load_si128(m)),
                                                    _mm_shuffle_epi8(green, _mm_load_si128(m + 1))),
                                       _mm_shuffle_epi8(red, _mm_load_si128(m + 2)));
    local_Store<kStream>(out + 16 * block, bytes);
  }
}

// The whole 16-pixel groups of count; returns how many pixels it did.
template <bool kStream>
__attribute__((target("ssse3"))) size_t local_MatrixGroups(const int64_t c[9], const int64_t offset[3],
                                                            const BYTE* src, BYTE* dst, size_t count) {
  const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80008000u));
  __m128i kRg[3], kB[3], off[3];
  for (int row = 0; row < 3; ++row) {
    const RowPairs pairs = local_RowPairs(c, row);
    kRg[row] = _mm_set1_epi32(pairs.rg);
    kB[row] = _mm_set1_epi32(pairs.b);
    off[row] = _mm_set1_epi16(static_cast<short>(offset[row]));
  }
  size_t done = 0;
  for (; done + 16 <= count; done += 16) {
    const BYTE* at = src + 3 * done;
    __m128i sums[3][4];
    for (int block = 0; block < 4; ++block) {
      const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kPairs16.at[block][0]));
      const __m128i rg = _mm_xor_si128(
          _mm_shuffle_epi8(in, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairs16.rg[block]))), bias);
      const __m128i b = _mm_xor_si128(
          _mm_shuffle_epi8(in, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairs16.b[block]))), bias);
      for (int row = 0; row < 3; ++row) {
        const __m128i s = _mm_add_epi32(_mm_madd_epi16(rg, kRg[row]), _mm_madd_epi16(b, kB[row]));
        sums[row][block] = _mm_srai_epi32(s, 22);
      }
    }
    __m128i planes[3];
    for (int row = 0; row < 3; ++row) {
      const __m128i low = _mm_adds_epi16(_mm_packs_epi32(sums[row][0], sums[row][1]), off[row]);
      const __m128i high = _mm_adds_epi16(_mm_packs_epi32(sums[row][2], sums[row][3]), off[row]);
      planes[row] = _mm_packus_epi16(low, high);
    }
    local_Join<kStream>(planes[2], planes[1], planes[0], dst + 3 * done);
  }
  return done;
}

// A mask of 16 bytes in both 128-bit lanes.
__attribute__((target("avx2"))) inline __m256i local_Mask32(const signed char* mask) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
}

// The three byte planes of two groups put back together as 96 bytes.
template <bool kStream>
__attribute__((target("avx2"))) inline void local_Join32(__m256i blue, __m256i green, __m256i red, BYTE* out) {
  for (int block = 0; block < 3; ++block) {
    const __m256i bytes =
        _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(blue, local_Mask32(kMasks.join[block][0])),
                                        _mm256_shuffle_epi8(green, local_Mask32(kMasks.join[block][1]))),
                        _mm256_shuffle_epi8(red, local_Mask32(kMasks.join[block][2])));
    local_Store<kStream>(out + 16 * block, _mm256_castsi256_si128(bytes));
    local_Store<kStream>(out + 48 + 16 * block, _mm256_extracti128_si256(bytes, 1));
  }
}

// 32 pixels (96 bytes) at a time in 256-bit registers: the blocks of two
// 16-pixel groups side by side, one group in each 128-bit lane, so the
// lane-wise shuffles and packs keep the order.
template <bool kStream>
__attribute__((target("avx2"))) size_t local_MatrixGroups32(const int64_t c[9], const int64_t offset[3],
                                                             const BYTE* src, BYTE* dst, size_t count) {
  const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80008000u));
  __m256i kRg[3], kB[3], off[3];
  for (int row = 0; row < 3; ++row) {
    const RowPairs pairs = local_RowPairs(c, row);
    kRg[row] = _mm256_set1_epi32(pairs.rg);
    kB[row] = _mm256_set1_epi32(pairs.b);
    off[row] = _mm256_set1_epi16(static_cast<short>(offset[row]));
  }
  __m256i rgAt[4], bAt[4];
  for (int k = 0; k < 4; ++k) {
    rgAt[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPairs32.rg[k]));
    bAt[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPairs32.b[k]));
  }
  size_t done = 0;
  for (; done + 32 <= count; done += 32) {
    const BYTE* at = src + 3 * done;
    __m256i sums[3][4];
    for (int block = 0; block < 4; ++block) {
      const __m256i in = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kPairs32.at[block][0]))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kPairs32.at[block][1])), 1);
      const __m256i rg = _mm256_xor_si256(_mm256_shuffle_epi8(in, rgAt[block]), bias);
      const __m256i b = _mm256_xor_si256(_mm256_shuffle_epi8(in, bAt[block]), bias);
      for (int row = 0; row < 3; ++row) {
        const __m256i s = _mm256_add_epi32(_mm256_madd_epi16(rg, kRg[row]), _mm256_madd_epi16(b, kB[row]));
        sums[row][block] = _mm256_srai_epi32(s, 22);
      }
    }
    __m256i planes[3];
    for (int row = 0; row < 3; ++row) {
      const __m256i low = _mm256_adds_epi16(_mm256_packs_epi32(sums[row][0], sums[row][1]), off[row]);
      const __m256i high = _mm256_adds_epi16(_mm256_packs_epi32(sums[row][2], sums[row][3]), off[row]);
      planes[row] = _mm256_packus_epi16(low, high);
    }
    local_Join32<kStream>(planes[2], planes[1], planes[0], dst + 3 * done);
  }
  return done;
}

// Sixty-four pixels (192 bytes) at a time in 512-bit registers, the same
// sums as local_MatrixGroups in four blocks of 16 pixels; byte permutes
// across two registers build the word pairs and join the planes.
struct WideTables {
  alignas(64) unsigned char rg[4][64];    // [block of 16]: r, r, g, g a pixel
  alignas(64) unsigned char b[4][64];     // [block of 16]: b, b, (zeroed), (zeroed)
  alignas(64) unsigned char join[3][64];  // [output register]: blue/green byte, or red byte
  uint64_t red[3];                        // [output register]: the red bytes
};

// The place of pixel p (0..63) in a plane after packing: packs and packus
// work within 128-bit lanes, so lane L holds pixels 16 j + 4 L .. + 3 of each
// block j in turn.
constexpr int local_PackedPlace(int p) {
  return 16 * ((p % 16) / 4) + 4 * (p / 16) + p % 4;
}

constexpr WideTables local_MakeWideTables() {
  WideTables t{};
  for (int block = 0; block < 4; ++block) {
    // Blocks 0 and 1 come from the first two registers, 2 and 3 from the last two.
    const int base = block < 2 ? 0 : 64;
    for (int i = 0; i < 16; ++i) {
      const int at = 48 * block + 3 * i - base;
      for (int k = 0; k < 2; ++k) {
        t.rg[block][4 * i + k] = static_cast<unsigned char>(at + 2);
        t.rg[block][4 * i + 2 + k] = static_cast<unsigned char>(at + 1);
        t.b[block][4 * i + k] = static_cast<unsigned char>(at);
      }
    }
  }
  for (int reg = 0; reg < 3; ++reg) {
    for (int q = 0; q < 64; ++q) {
      const int n = 64 * reg + q;
      const int place = local_PackedPlace(n / 3);
      t.join[reg][q] = static_cast<unsigned char>(n % 3 == 1 ? place + 64 : place);
      if (n % 3 == 2) t.red[reg] |= uint64_t{1} << q;
    }
  }
  return t;
}

constexpr WideTables kWide = local_MakeWideTables();

#define CLR_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

template <bool kStream>
CLR_WIDE_TARGET size_t local_MatrixGroups64(const int64_t c[9], const int64_t offset[3], const BYTE* src, BYTE* dst,
                                            size_t count) {
  const __m512i bias = _mm512_set1_epi32(static_cast<int>(0x80008000u));
  constexpr __mmask64 kBlueWords = 0x3333333333333333ull;
  __m512i kRg[3], kB[3], off[3];
  for (int row = 0; row < 3; ++row) {
    const RowPairs pairs = local_RowPairs(c, row);
    kRg[row] = _mm512_set1_epi32(pairs.rg);
    kB[row] = _mm512_set1_epi32(pairs.b);
    off[row] = _mm512_set1_epi16(static_cast<short>(offset[row]));
  }
  __m512i rgAt[4], bAt[4], joinAt[3];
  for (int k = 0; k < 4; ++k) {
    rgAt[k] = _mm512_load_si512(kWide.rg[k]);
    bAt[k] = _mm512_load_si512(kWide.b[k]);
  }
  for (int k = 0; k < 3; ++k) joinAt[k] = _mm512_load_si512(kWide.join[k]);
  size_t done = 0;
  for (; done + 64 <= count; done += 64) {
    const BYTE* at = src + 3 * done;
    const __m512i in[3] = {_mm512_loadu_si512(at), _mm512_loadu_si512(at + 64), _mm512_loadu_si512(at + 128)};
    __m512i sums[3][4];
    for (int block = 0; block < 4; ++block) {
      const __m512i low = in[block / 2], high = in[block / 2 + 1];
      const __m512i rg = _mm512_xor_si512(_mm512_permutex2var_epi8(low, rgAt[block], high), bias);
      const __m512i b = _mm512_xor_si512(_mm512_maskz_permutex2var_epi8(kBlueWords, low, bAt[block], high), bias);
      for (int row = 0; row < 3; ++row) {
        const __m512i s = _mm512_add_epi32(_mm512_madd_epi16(rg, kRg[row]), _mm512_madd_epi16(b, kB[row]));
        // All lanes, in the zero-masked form: GCC 12 warns of the plain
        // one's undefined pass-through.
        sums[row][block] = _mm512_maskz_srai_epi32(static_cast<__mmask16>(0xFFFF), s, 22);
      }
    }
    __m512i planes[3];
    for (int row = 0; row < 3; ++row) {
      const __m512i low = _mm512_adds_epi16(_mm512_packs_epi32(sums[row][0], sums[row][1]), off[row]);
      const __m512i high = _mm512_adds_epi16(_mm512_packs_epi32(sums[row][2], sums[row][3]), off[row]);
      planes[row] = _mm512_packus_epi16(low, high);
    }
    BYTE* out = dst + 3 * done;
    for (int reg = 0; reg < 3; ++reg) {
      const __m512i blueGreen = _mm512_permutex2var_epi8(planes[2], joinAt[reg], planes[1]);
      const __m512i bytes = _mm512_mask_permutexvar_epi8(blueGreen, kWide.red[reg], joinAt[reg], planes[0]);
      if constexpr (kStream) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 64 * reg), bytes);
      } else {
        _mm512_storeu_si512(out + 64 * reg, bytes);
      }
    }
  }
  return done;
}

// A 32-bit build does not take SSE as given outside the kernels.
__attribute__((target("sse2"))) void local_Fence() { _mm_sfence(); }

// 0: pixel by pixel only, 1: groups of 16, 2: groups of 32 as well, 3: groups of 64 as well.
int local_GroupWidth() {
  static const int width = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") ? 3
                           : __builtin_cpu_supports("avx2")                                            ? 2
                           : __builtin_cpu_supports("ssse3")                                           ? 1
                                                                                                       : 0;
  return width;
}

#else

int local_GroupWidth() { return 0; }

#endif

// Output this large is written around the caches (streaming stores): it
// would push out more than it could keep there, and the stores need not
// read each destination line first.
constexpr size_t kStreamBytes = size_t{4} << 20;

void local_ApplyMatrix(const ColourMatrix* matrix, const BYTE* src, BYTE* dst, size_t count, int width,
                       int streaming) {
  if (src == nullptr || dst == nullptr) return;
  if (matrix == nullptr) {
    if (src != dst) std::memmove(dst, src, count * 3);
    return;
  }
  int64_t c[9];
  for (size_t i = 0; i < 9; ++i) c[i] = matrix->words[i] >> 2;
  const int64_t offset[3] = {local_IntegerPart(matrix->words[CLR_OFFSET]),
                             local_IntegerPart(matrix->words[CLR_OFFSET + 1]),
                             local_IntegerPart(matrix->words[CLR_OFFSET + 2])};
  size_t p = 0;
#ifdef CLR_HAVE_SHUFFLE_KERNEL
  // Groups read a whole group before writing it: the same buffer, or two
  // that do not overlap. Other overlaps go pixel by pixel, as before.
  const bool apart = src == dst || src + 3 * count <= dst || dst + 3 * count <= src;
  if (apart && count >= 16 && width >= 1 && local_RowsFit16(c)) {
    // In place, each destination line is in the cache already.
    const bool stream = src != dst && (streaming == CLR_STREAM_ALWAYS ||
                                       (streaming == CLR_STREAM_LARGE && count * 3 >= kStreamBytes));
    if (stream) {
      // Pixels one by one up to a 64-byte boundary of the destination.
      for (; p < count && (reinterpret_cast<uintptr_t>(dst + 3 * p) & 63) != 0; ++p)
        local_MatrixPixel(c, offset, src + 3 * p, dst + 3 * p);
    }
    if (width >= 3) {
      p += stream ? local_MatrixGroups64<true>(c, offset, src + 3 * p, dst + 3 * p, count - p)
                  : local_MatrixGroups64<false>(c, offset, src + 3 * p, dst + 3 * p, count - p);
    }
    if (width >= 2) {
      p += stream ? local_MatrixGroups32<true>(c, offset, src + 3 * p, dst + 3 * p, count - p)
                  : local_MatrixGroups32<false>(c, offset, src + 3 * p, dst + 3 * p, count - p);
    }
    p += stream ? local_MatrixGroups<true>(c, offset, src + 3 * p, dst + 3 * p, count - p)
                : local_MatrixGroups<false>(c, offset, src + 3 * p, dst + 3 * p, count - p);
    // The streamed lines are visible to every reader before the call returns.
    if (stream) local_Fence();
  }
#else
  (void)width;
  (void)streaming;
#endif
  for (; p < count; ++p) local_MatrixPixel(c, offset, src + 3 * p, dst + 3 * p);
}

}  // namespace

void clr_ApplyAdjustMatrix(const ColourMatrix* matrix, const BYTE* src, BYTE* dst, size_t count) {
  local_ApplyMatrix(matrix, src, dst, count, local_GroupWidth(), CLR_STREAM_LARGE);
}

int clr_ApplyAdjustMatrixWith(const ColourMatrix* matrix, const BYTE* src, BYTE* dst, size_t count, int kernel,
                              int streaming) {
  if (kernel < CLR_KERNEL_PIXELS || kernel > local_GroupWidth()) return -1;
  if (streaming < CLR_STREAM_NEVER || streaming > CLR_STREAM_ALWAYS) return -1;
  local_ApplyMatrix(matrix, src, dst, count, kernel, streaming);
  return 0;
}

int clr_BuildGrayAdjust(GrayAdjust* out, SHORT brightness, SHORT contrast) {
  if (out == nullptr) return -1;
  brightness = local_Clamp(brightness);
  contrast = local_Clamp(contrast);
  const double g = local_ContrastFactor(contrast);
  out->gain = local_Fixed(g);
  out->offset = local_Fixed(255.0 * (1.0 - g) + 0.5 * brightness);
  return 0;
}

void clr_ApplyGrayAdjust(const GrayAdjust* adjust, const BYTE* src, BYTE* dst, size_t count) {
  if (src == nullptr || dst == nullptr) return;
  if (adjust == nullptr) {
    if (src != dst) std::memmove(dst, src, count);
    return;
  }
  const int64_t gain = adjust->gain >> 2;
  const int64_t offset = local_IntegerPart(adjust->offset);
  for (size_t i = 0; i < count; ++i) {
    const int64_t v = src[i];
    dst[i] = local_ClampByte(offset + ((v * 257 * gain) >> 22));
  }
}
