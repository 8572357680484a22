// The layer-row tables of the page-layout preview, one slice per rule.
// Most slices number their bitmaps up by one per row with offsets constant
// over runs of rows; the two-sided marks, staples and punch holes place
// each row by the edge and turn its index names.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "pvl-preview.h"

namespace {

template <size_t N>
using Slice = std::array<PreviewLayerRow, N>;

struct Run {
  size_t end;  // rows up to here (exclusive)
  BYTE x;
  BYTE y;
};
struct At {
  BYTE x;
  BYTE y;
};


// Bitmaps first, first + 1, ... with the offsets of their run.
template <size_t N>
constexpr Slice<N> local_Runs(DWORD first, std::initializer_list<Run> runs) {
  Slice<N> slice{};
  for (size_t i = 0; i < N; ++i) {
    for (const Run& run : runs) {
      if (i < run.end) {
        slice[i] = pvl_Row(first + static_cast<DWORD>(i), run.x, run.y);
        break;
      }
    }
  }
  return slice;
}

// Bitmaps first, first + 1, ... each with its own offset.
template <size_t N>
constexpr Slice<N> local_Each(DWORD first, std::initializer_list<At> offsets) {
  Slice<N> slice{};
  size_t i = 0;
  for (const At& at : offsets) {
    slice[i] = pvl_Row(first + static_cast<DWORD>(i), at.x, at.y);
    ++i;
  }
  return slice;
}

// Rows from row `from` on numbered from first at one offset; rows before
// it empty.
template <size_t N>
constexpr Slice<N> local_After(size_t from, DWORD first, BYTE x, BYTE y) {
  Slice<N> slice{};
  for (size_t i = from; i < N; ++i) slice[i] = pvl_Row(first + static_cast<DWORD>(i - from), x, y);
  return slice;
}

// Pages of two to thirty-two per sheet, without the colour mode 1: index
// ((s * 2 + O) * 2 + R) * 2 + K. The colour mark lies on the first page:
// at the top left corner of the sheet's top left page, in the second form
// (K) at that page's foot, as the single page's marks lie. Two, eight and
// thirty-two pages turn the sheet; the pages on an upright sheet start at
// (104, 24) and stand 84 high, on a turned one at (96, 36) and 60 high, in
// a grid with more pages along the sheet's long side.
constexpr Slice<40> local_A2Others() {
  Slice<40> slice{};
  for (size_t i = 0; i < 40; ++i) {
    int k = i & 1;
    int o = (i >> 2) & 1;
    int s = static_cast<int>(i >> 3);
    int pages = 2 << s;
    bool keeps = pages == 4 || pages == 16;
    bool upright = keeps ? o == 0 : o == 1;
    int shortSide = 1;
    int longSide = pages;
    while (longSide > 2 * shortSide) {
      longSide /= 2;
      shortSide *= 2;
    }
    int rows = upright ? longSide : shortSide;
    int x = upright ? 104 : 96;
    int top = upright ? 24 : 36;
    int height = upright ? 84 : 60;
    int y = k ? top + (height - 2) / rows - 5 : top;
    slice[i] = pvl_Row(7130 + static_cast<DWORD>(i), x, y);
  }
  return slice;
}

// The two-sided marks: the edge (p: 0 long edge, 1 short edge), the
// orientation and the finishing bit place them.
constexpr At local_MarkAt(int p, int o, int f) {
  constexpr At kAt[2][2][2] = {{{{140, 7}, {140, 20}}, {{160, 7}, {160, 20}}},
                               {{{87, 88}, {100, 88}}, {{87, 104}, {100, 104}}}};
  return kAt[p][o][f];
}
constexpr At local_ColourMarkAt(int p, int o, int f) {
  constexpr At kAt[2][2][2] = {{{{145, 16}, {145, 29}}, {{165, 16}, {165, 29}}},
                               {{{92, 97}, {105, 97}}, {{92, 113}, {105, 113}}}};
  return kAt[p][o][f];
}

// A4: half p of each slice numbered on from the previous half, pages per
// sheet 1 first: 7202-7209 (1, p 0), 7210-7289 (others, p 0), 7290-7297
// (1, p 1), 7298-7377 (others, p 1). Index bits from the low end: K, R
// (others only), F, O, then the start.
template <size_t N>
constexpr Slice<N> local_A4(bool single) {
  Slice<N> slice{};
  for (size_t i = 0; i < N; ++i) {
    int shift = single ? 0 : 1;
    int f = (i >> (1 + shift)) & 1;
    int o = (i >> (2 + shift)) & 1;
    size_t half = N / 2;
    int p = i >= half ? 1 : 0;
    DWORD base = single ? (p ? 7290 : 7202) : (p ? 7298 : 7210);
    At at = local_MarkAt(p, o, f);
    slice[i] = pvl_Row(base + static_cast<DWORD>(i - p * half), at.x, at.y);
  }
  return slice;
}

// A5: the colour marks, empty where a turned sheet's finishing bit and
// content bit disagree; pages per sheet 1 numbered 7378-7389, the others
// from 7390, both halves of the others sharing their numbers.
template <size_t N>
constexpr Slice<N> local_A5(bool single) {
  Slice<N> slice{};
  size_t half = N / 2;
  DWORD next = single ? 7378 : 7390;
  DWORD firstHalf[80] = {};
  for (size_t i = 0; i < N; ++i) {
    int shift = single ? 0 : 1;
    int k = i & 1;
    int f = (i >> (1 + shift)) & 1;
    int o = (i >> (2 + shift)) & 1;
    int p = i >= half ? 1 : 0;
    if (o == 1 && f != k) continue;
    DWORD number = 0;
    if (single || p == 0) {
      number = next++;
      if (!single) firstHalf[i] = number;
    } else {
      number = firstHalf[i - half];
    }
    At at = local_ColourMarkAt(p, o, f);
    slice[i] = pvl_Row(number, at.x, at.y);
  }
  return slice;
}

// A8: punch holes, row 2 (3 v + s) + t; the second half (v 2, 3) mirrors
// the first to the other edges, as far in from the pages' right edge
// (the upright sheet's at 163, the turned one's at 179) as the first half
// lies from their left.
constexpr Slice<24> local_A8() {
  Slice<24> slice{};
  for (size_t i = 0; i < 24; ++i) {
    size_t r = i % 12;
    int t = r & 1;
    int s = static_cast<int>((r / 2) % 3);
    int v = static_cast<int>(r / 6);
    int x = 98 - 8 * t;
    int y = 50 + 12 * v + 4 * s + 6 * t;
    int mirrored = t ? 179 : 163;
    slice[i] = pvl_Row(7517 + static_cast<DWORD>(r), i < 12 ? x : mirrored, y);
  }
  return slice;
}

constexpr Slice<2> kA0 = local_Each<2>(7000, {{95, 15}, {87, 27}});
constexpr Slice<4> kA1Single = local_Runs<4>(7002, {{2, 104, 24}, {4, 96, 36}});
constexpr Slice<16> kA1Two = local_Runs<16>(7006, {{8, 96, 36}, {16, 104, 24}});
constexpr Slice<96> kA1Four = local_Runs<96>(7022, {{16, 104, 24}, {48, 96, 36}, {80, 104, 24}, {96, 96, 36}});
constexpr Slice<8> kA1ThirtyTwo = local_Runs<8>(7118, {{4, 96, 36}, {8, 104, 24}});
constexpr Slice<4> kA2Single = local_Each<4>(7126, {{104, 24}, {104, 101}, {96, 36}, {96, 89}});
constexpr Slice<40> kA2Others = local_A2Others();
constexpr Slice<32> kA3 = local_Runs<32>(7170, {{16, 96, 36}, {32, 104, 24}});
constexpr Slice<16> kA4Single = local_A4<16>(true);
constexpr Slice<160> kA4Others = local_A4<160>(false);
constexpr Slice<16> kA5Single = local_A5<16>(true);
constexpr Slice<160> kA5Others = local_A5<160>(false);
constexpr Slice<8> kA6 =
    local_Each<8>(7495, {{156, 7}, {95, 7}, {79, 88}, {79, 27}, {87, 104}, {87, 15}, {176, 19}, {87, 19}});
// Staples: row 2 v + t for the staple position v and the turn t, each in
// the sheet's margin on the edge it staples (the upright sheet's margins
// lie 95-103 and 164-172 across and 15-23 and 108-116 down, the turned
// one's 87-95, 180-188, 27-35 and 96-104). The pieces of the corner on the
// right (7505, 7506) and of one staple along a side (7513, 7514) hold their
// staple 11 in from their left, those along the foot (7515, 7516) 5 down.
constexpr Slice<18> kA7 = {{
    pvl_Row(7503, 97, 35),  pvl_Row(7504, 89, 43),  pvl_Row(7505, 154, 35), pvl_Row(7506, 170, 43),
    pvl_Row(7507, 98, 60),  pvl_Row(7508, 90, 62),  pvl_Row(7509, 120, 18), pvl_Row(7510, 122, 30),
    pvl_Row(7511, 97, 50),  pvl_Row(7512, 89, 58),  pvl_Row(7513, 155, 56), pvl_Row(7514, 171, 58),
    pvl_Row(7515, 126, 106), pvl_Row(7516, 128, 94), pvl_Row(7513, 87, 84),  pvl_Row(7514, 79, 76),
    pvl_Row(7515, 133, 30), pvl_Row(7516, 133, 42),
}};
constexpr Slice<24> kA8 = local_A8();
constexpr Slice<4> kB0 = local_Each<4>(7529, {{135, 42}, {79, 42}, {114, 64}, {114, 3}});
constexpr Slice<4> kB1 = local_Each<4>(7533, {{133, 65}, {132, 65}, {137, 82}, {137, 56}});
constexpr Slice<4> kB2 = local_Each<4>(7537, {{100, 13}, {114, 13}, {85, 29}, {85, 38}});
constexpr Slice<8> kB3 = {{
    {}, pvl_Row(7541, 104, 22), {}, pvl_Row(7542, 139, 22), {}, pvl_Row(7543, 90, 34), {},
    pvl_Row(7544, 94, 64),
}};
constexpr Slice<8> kB4 =
    local_Each<8>(7545, {{104, 22}, {104, 56}, {139, 22}, {139, 56}, {104, 34}, {93, 56}, {94, 64}, {105, 86}});
constexpr Slice<4> kB5 = local_Each<4>(7533, {{98, 36}, {167, 36}, {108, 27}, {108, 91}});
constexpr Slice<24> kC0 = local_Runs<24>(7553, {{6, 93, 14}, {12, 86, 28}, {18, 93, 14}, {24, 86, 28}});
constexpr Slice<6> kC1 = local_Runs<6>(7577, {{3, 94, 15}, {6, 87, 29}});
constexpr Slice<8> kD0 = local_Runs<8>(7706, {{8, 2, 0}});
constexpr Slice<2> kD1 = local_Runs<2>(7714, {{2, 2, 32}});
constexpr Slice<18> kD2 = local_After<18>(1, 7723, 2, 64);
constexpr Slice<8> kD3 = local_After<8>(1, 7716, 2, 96);
constexpr Slice<2> kD4 = local_Runs<2>(7740, {{2, 36, 0}});
constexpr Slice<8> kD5 = local_Runs<8>(7742, {{8, 36, 32}});


// The slice sizes every rule's index is bounded by.
constexpr size_t kSliceRows[PVL_SLICES] = {2,  4,   16, 96,  8, 4, 40, 32, 16, 160, 16, 160, 8, 18, 24,
                                           4,  4,   4,  8,   8, 4, 24, 6,  8,  2,   18, 8,   2, 8};

constexpr PreviewSliceRef kSlices[PVL_SLICES] = {
    {kA0.data(), kA0.size()},         {kA1Single.data(), kA1Single.size()},
    {kA1Two.data(), kA1Two.size()},   {kA1Four.data(), kA1Four.size()},
    {kA1ThirtyTwo.data(), kA1ThirtyTwo.size()}, {kA2Single.data(), kA2Single.size()},
    {kA2Others.data(), kA2Others.size()}, {kA3.data(), kA3.size()},
    {kA4Single.data(), kA4Single.size()}, {kA4Others.data(), kA4Others.size()},
    {kA5Single.data(), kA5Single.size()}, {kA5Others.data(), kA5Others.size()},
    {kA6.data(), kA6.size()},         {kA7.data(), kA7.size()},
    {kA8.data(), kA8.size()},         {kB0.data(), kB0.size()},
    {kB1.data(), kB1.size()},         {kB2.data(), kB2.size()},
    {kB3.data(), kB3.size()},         {kB4.data(), kB4.size()},
    {kB5.data(), kB5.size()},         {kC0.data(), kC0.size()},
    {kC1.data(), kC1.size()},         {kD0.data(), kD0.size()},
    {kD1.data(), kD1.size()},         {kD2.data(), kD2.size()},
    {kD3.data(), kD3.size()},         {kD4.data(), kD4.size()},
    {kD5.data(), kD5.size()},
};

constexpr bool local_SizesHold() {
  for (int i = 0; i < PVL_SLICES; ++i) {
    if (kSlices[i].count != kSliceRows[i]) return false;
  }
  return true;
}
static_assert(local_SizesHold(), "a slice differs from its size");

// The two-sided marks stay inside their range and the examples hold.
constexpr bool local_MarksHold() {
  for (const Slice<160>* slice : {&kA4Others, &kA5Others}) {
    for (const PreviewLayerRow& row : *slice) {
      if (row.bitmap != 0 && (row.bitmap < 7202 || row.bitmap > 7494)) return false;
    }
  }
  return kA4Single[0].bitmap == 7202 && kA4Single[0].x == 140 && kA4Single[0].y == 7 &&
         kA4Single[8].bitmap == 7290 && kA4Single[8].x == 87 && kA4Single[8].y == 88 &&
         kA5Single[0].bitmap == 7378 && kA5Single[0].x == 145 && kA5Single[0].y == 16 &&
         kA5Single[5].bitmap == 0 && kA5Single[6].bitmap == 0 && kA8[0].bitmap == 7517 && kA8[0].x == 98 &&
         kA8[0].y == 50 && kA8[12].bitmap == 7517 && kA8[12].x == 163 && kA8[12].y == 50;
}
static_assert(local_MarksHold(), "a two-sided, staple or punch row is out of place");

}  // namespace

const PreviewLayerRow* pvl_GetSlice(int slice, LONG* count) {
  return pvl_SliceOf(kSlices, PVL_SLICES, slice, count);
}
