// The adjustment matrix over long runs of pixels gives, byte for byte, what
// one pixel at a time through 64-bit sums gives: for the matrices of every
// adjustment set on a grid, for hand-made matrices near and past the 32-bit
// bound, for every byte value in every channel, in place, between separate
// buffers, between overlapping ones, and for runs that end inside a group;
// and so for each kernel this CPU has, with and without streaming stores,
// from every kind of start and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/clr.h"

namespace {

BYTE local_Clamp(int64_t v) { return v < 1 ? 0 : v > 255 ? 255 : static_cast<BYTE>(v); }

// One pixel at a time, written out from the matrix's definition.
void local_Reference(const ColourMatrix& m, const BYTE* src, BYTE* dst, size_t count) {
  for (size_t p = 0; p < count; ++p) {
    const BYTE* in = src + 3 * p;
    const int64_t b = in[0] * 257, g = in[1] * 257, r = in[2] * 257;
    int64_t c[9];
    for (int i = 0; i < 9; ++i) c[i] = m.words[i] >> 2;
    const int64_t red = ((c[0] * r + c[1] * g + c[2] * b) >> 22) + (static_cast<int64_t>(m.words[9]) >> 16);
    const int64_t green = ((c[3] * r + c[4] * g + c[5] * b) >> 22) + (static_cast<int64_t>(m.words[10]) >> 16);
    const int64_t blue = ((c[6] * r + c[7] * g + c[8] * b) >> 22) + (static_cast<int64_t>(m.words[11]) >> 16);
    BYTE* out = dst + 3 * p;
    out[0] = local_Clamp(blue);
    out[1] = local_Clamp(green);
    out[2] = local_Clamp(red);
  }
}

// Every byte value in each channel, with the other two channels varied.
std::vector<BYTE> local_Pixels(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<BYTE> pixels(count * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(random());
  for (size_t v = 0; v < 256 && v < count; ++v) {
    pixels[3 * v + v % 3] = static_cast<BYTE>(v);
    pixels[3 * ((v + 256) % count) + (v + 1) % 3] = static_cast<BYTE>(v);
  }
  return pixels;
}

void local_ExpectSame(const ColourMatrix& m, const char* what) {
  const size_t count = 1000;
  const std::vector<BYTE> src = local_Pixels(count, 7);
  std::vector<BYTE> expected(src.size());
  local_Reference(m, src.data(), expected.data(), count);
  std::vector<BYTE> apart(src.size(), 0xEE);
  clr_ApplyAdjustMatrix(&m, src.data(), apart.data(), count);
  EXPECT_EQ(apart, expected) << what << " (separate buffers)";
  std::vector<BYTE> same = src;
  clr_ApplyAdjustMatrix(&m, same.data(), same.data(), count);
  EXPECT_EQ(same, expected) << what << " (in place)";
  // Runs that end inside a group, and runs starting at odd addresses.
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 63u, 80u, 100u, 999u}) {
    std::vector<BYTE> out(src.size() + 3, 0x5A);
    clr_ApplyAdjustMatrix(&m, src.data() + 3, out.data() + 1, n);
    std::vector<BYTE> want(src.size() + 3, 0x5A);
    local_Reference(m, src.data() + 3, want.data() + 1, n);
    EXPECT_EQ(out, want) << what << " count " << n;
  }
}

}  // namespace

TEST(ColourMatrixGroups, EveryAdjustmentSetOnAGrid) {
  for (int brightness = -100; brightness <= 100; brightness += 25) {
    for (int saturation = -100; saturation <= 100; saturation += 25) {
      for (int contrast = -100; contrast <= 100; contrast += 25) {
        ColourMatrix m{};
        ASSERT_EQ(clr_BuildAdjustMatrix(&m, static_cast<SHORT>(brightness), static_cast<SHORT>(saturation),
                                        static_cast<SHORT>(contrast)),
                  0);
        const std::string what =
            std::to_string(brightness) + "/" + std::to_string(saturation) + "/" + std::to_string(contrast);
        local_ExpectSame(m, what.c_str());
      }
    }
  }
}

TEST(ColourMatrixGroups, MatricesAtAndPastTheBound) {
  // Rows whose coefficients (words / 4) add up to 32767, 32768 and far more,
  // negative terms, odd words (the low two bits dropped), large offsets.
  const LONG rows[][3] = {{32767 * 4, 0, 0},        {32768 * 4, 0, 0},        {-32767 * 4, 0, 0},
                          {16384 * 4, 16383 * 4, 0}, {16384 * 4, 16384 * 4, 0}, {20000 * 4, -12767 * 4, 0},
                          {131071, 3, -5},           {-1, -2, -3},              {0x40000000, 0x40000000, -0x7FFFFFFF},
                          {98304, 98304, 98304}};
  const LONG offsets[] = {0, 0x10000, -0x10000, 0x7FFF0000, -0x7FFFFFFF - 1, 0x12345, 255 << 16, -(300 << 16)};
  int n = 0;
  for (const auto& red : rows) {
    for (const auto& other : rows) {
      for (LONG offset : offsets) {
        ColourMatrix m{};
        for (int i = 0; i < 3; ++i) {
          m.words[i] = red[i];
          m.words[3 + i] = other[(i + 1) % 3];
          m.words[6 + i] = other[i];
        }
        m.words[9] = offset;
        m.words[10] = offset / 2;
        m.words[11] = -(offset / 3);
        local_ExpectSame(m, ("matrix " + std::to_string(n++)).c_str());
      }
    }
  }
}

TEST(ColourMatrixGroups, OverlappingBuffersGoPixelByPixel) {
  ColourMatrix m{};
  ASSERT_EQ(clr_BuildAdjustMatrix(&m, 30, -40, 60), 0);
  const size_t count = 200;
  for (ptrdiff_t shift : {-6, -3, -1, 1, 3, 6, 48}) {
    std::vector<BYTE> buffer = local_Pixels(count + 40, 3);
    std::vector<BYTE> expected = buffer;
    const size_t from = 60;
    local_Reference(m, expected.data() + from, expected.data() + from + shift, count);
    clr_ApplyAdjustMatrix(&m, buffer.data() + from, buffer.data() + from + shift, count);
    EXPECT_EQ(buffer, expected) << "shift " << shift;
  }
}

namespace {

struct KernelCase {
  int kernel;
  const char* name;
};

const KernelCase kKernels[] = {{CLR_KERNEL_PIXELS, "pixels"},
                               {CLR_KERNEL_16, "16"},
                               {CLR_KERNEL_32, "32"},
                               {CLR_KERNEL_64, "64"}};
const int kStreaming[] = {CLR_STREAM_NEVER, CLR_STREAM_LARGE, CLR_STREAM_ALWAYS};

// A 64-byte aligned place inside a buffer with guard bytes on both sides.
BYTE* local_Aligned(std::vector<BYTE>& buffer) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(buffer.data()) + 64;
  return reinterpret_cast<BYTE*>(at - at % 64);
}

}  // namespace

TEST(ColourMatrixGroups, EveryKernelAndStreamingGivesTheSameBytes) {
  std::vector<ColourMatrix> matrices;
  const SHORT sets[][3] = {{10, 20, 10}, {-100, 100, 100}, {100, -100, -100}, {0, 0, 0}, {37, -63, 88}};
  for (const auto& set : sets) {
    ColourMatrix m{};
    ASSERT_EQ(clr_BuildAdjustMatrix(&m, set[0], set[1], set[2]), 0);
    matrices.push_back(m);
  }
  // At the 16-bit bound (32767 a row, the sum of the row negative), and past it.
  ColourMatrix edge{{32767 * 4, 0, 0, -16384 * 4, -16383 * 4, 0, 4, -8, 32760 * 4, 0x7FFF0000, -0x7FFFFFFF - 1,
                     5 << 16}};
  ColourMatrix past{{32768 * 4, 0, 0, 0, 65536, 0, 0, 0, 65536, 0, 0, 0}};
  matrices.push_back(edge);
  matrices.push_back(past);

  const size_t most = 700;
  const std::vector<BYTE> pixels = local_Pixels(most + 40, 11);
  int kernelsRun = 0;
  for (const KernelCase& k : kKernels) {
    BYTE probe[3] = {};
    if (clr_ApplyAdjustMatrixWith(&matrices[0], probe, probe, 1, k.kernel, CLR_STREAM_NEVER) != 0) continue;
    ++kernelsRun;
    for (int streaming : kStreaming) {
      for (size_t mi = 0; mi < matrices.size(); ++mi) {
        const ColourMatrix& m = matrices[mi];
        for (size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 129u, 191u, 700u}) {
          for (size_t dstShift : {0u, 1u, 3u, 16u, 17u, 63u}) {
            for (size_t srcShift : {0u, 5u}) {
              const std::string what = std::string("kernel ") + k.name + " streaming " + std::to_string(streaming) +
                                       " matrix " + std::to_string(mi) + " count " + std::to_string(count) +
                                       " dst+" + std::to_string(dstShift) + " src+" + std::to_string(srcShift);
              const BYTE* src = pixels.data() + srcShift;
              std::vector<BYTE> out(most * 3 + 192, 0x5A);
              std::vector<BYTE> want = out;
              ASSERT_EQ(clr_ApplyAdjustMatrixWith(&m, src, local_Aligned(out) + dstShift, count, k.kernel, streaming),
                        0);
              local_Reference(m, src, local_Aligned(want) + dstShift, count);
              ASSERT_EQ(out, want) << what;
              // In place, from the same unaligned start.
              std::vector<BYTE> same(most * 3 + 192, 0x5A);
              std::vector<BYTE> sameWant = same;
              std::copy(src, src + 3 * count, local_Aligned(same) + dstShift);
              std::copy(src, src + 3 * count, local_Aligned(sameWant) + dstShift);
              BYTE* at = local_Aligned(same) + dstShift;
              ASSERT_EQ(clr_ApplyAdjustMatrixWith(&m, at, at, count, k.kernel, streaming), 0);
              BYTE* wantAt = local_Aligned(sameWant) + dstShift;
              local_Reference(m, wantAt, wantAt, count);
              ASSERT_EQ(same, sameWant) << what << " (in place)";
            }
          }
        }
      }
    }
  }
  // The pixel-by-pixel kernel is there on every CPU.
  EXPECT_GE(kernelsRun, 1);
  BYTE probe[3] = {1, 2, 3};
  EXPECT_EQ(clr_ApplyAdjustMatrixWith(&matrices[0], probe, probe, 1, CLR_KERNEL_64 + 1, CLR_STREAM_NEVER), -1);
  EXPECT_EQ(clr_ApplyAdjustMatrixWith(&matrices[0], probe, probe, 1, CLR_KERNEL_PIXELS, CLR_STREAM_ALWAYS + 1), -1);
  EXPECT_EQ(probe[0], 1);
}

TEST(ColourMatrixGroups, LargeOutputsStreamedGiveTheSameBytes) {
  // Past the size where the default call streams its stores.
  ColourMatrix m{};
  ASSERT_EQ(clr_BuildAdjustMatrix(&m, -20, 45, 30), 0);
  const size_t count = (size_t{5} << 20) / 3 + 37;
  const std::vector<BYTE> src = local_Pixels(count, 5);
  std::vector<BYTE> want(src.size() + 1);
  local_Reference(m, src.data(), want.data() + 1, count);
  std::vector<BYTE> out(src.size() + 1);
  clr_ApplyAdjustMatrix(&m, src.data(), out.data() + 1, count);
  EXPECT_TRUE(out == want) << "default call";
  for (const KernelCase& k : kKernels) {
    std::fill(out.begin(), out.end(), 0);
    if (clr_ApplyAdjustMatrixWith(&m, src.data(), out.data() + 1, count, k.kernel, CLR_STREAM_LARGE) != 0) continue;
    EXPECT_TRUE(out == want) << "kernel " << k.name;
  }
}
