// The colour-mode picture and the finishing preview: a bitmap picked from
// a table by four colour settings, and up to eight rows picked by paper,
// orientation and finishing.
#include <array>
#include <cstddef>

#include "pvc-previews.h"

namespace {

// Picks the bitmaps of two previews from fixed tables. For the colour-mode picture, four settings
// lead through key tables to a single bitmap number. For the finishing preview, pvc_FinishingState
// reduces nine settings to small digits and packs them into five indexes, pvc_CollectFinishingRows
// looks these up in eight slices, and pvc_BuildFinishing appends a layer for each row found. The
// slices are computed at compile time and checked by a static_assert, so their packing must stay
// in step with pvc_FinishingState.
struct KeyBitmap {
  LONG key;
  UINT bitmap;
};
template <size_t N>
using Keys = std::array<KeyBitmap, N>;

constexpr Keys<8> kMono = {
    {{1, 903}, {257, 901}, {513, 901}, {769, 902}, {8, 902}, {264, 903}, {776, 902}, {1025, 901}}};
constexpr Keys<3> kPlain = {{{1, 895}, {3, 914}, {4, 916}}};
constexpr Keys<3> kPlainMode2 = {{{1, 896}, {3, 915}, {4, 917}}};
constexpr Keys<7> kGroup1 = {{{0, 900}, {1, 909}, {2, 926}, {4, 940}, {6, 947}, {8, 925}, {9, 1015}}};
constexpr Keys<7> kGroup8 = {{{0, 898}, {1, 908}, {2, 919}, {4, 939}, {6, 946}, {8, 918}, {9, 1014}}};
constexpr Keys<5> kGroup257 = {{{0, 897}, {2, 924}, {4, 938}, {6, 945}, {9, 1013}}};
constexpr Keys<6> kGroup1032 = {{{0, 899}, {1, 910}, {2, 948}, {4, 941}, {6, 933}, {8, 920}}};
constexpr Keys<6> kMode2Group1 = {{{0, 906}, {1, 912}, {2, 936}, {4, 943}, {6, 931}, {8, 922}}};
constexpr Keys<6> kMode2Group8 = {{{0, 905}, {1, 911}, {2, 935}, {4, 942}, {6, 932}, {8, 921}}};
constexpr Keys<6> kMode2Group1032 = {{{0, 907}, {1, 913}, {2, 937}, {4, 944}, {6, 930}, {8, 923}}};

// 0 means the key is not in the table, so no table may use 0 as a bitmap number.
template <size_t N>
UINT local_Find(const Keys<N>& keys, LONG key) {
  for (const KeyBitmap& k : keys) {
    if (k.key == key) return k.bitmap;
  }
  return 0;
}

bool local_Number(PictureWork* work, DDMID id, LONG* out) {
  return pv_ReadNumber(work->devmode, work->printerData, id, out);
}

// ---------------------------------------------------------- the F slices

template <size_t N>
using Slice = std::array<PreviewLayerRow, N>;


// The sheet: a = (S1 2 + S3) 2 + S4; the class and orientation place it.
constexpr Slice<8> local_F0() {
  Slice<8> slice{};
  for (int a = 0; a < 8; ++a) {
    int cls = (a >> 1) & 1;
    int turned = a & 1;
    // Eight rows share six bitmaps: a = 6 and 7 reuse 7587 and 7588 of a = 4 and 5. Only the place
    // differs, as a = 4 lands at (32, 31) and a = 6 at (28, 25).
    slice[a] = pvl_Row(a < 6 ? 7583 + a : 7581 + a, 32 - 4 * cls + 6 * turned, 31 - 6 * cls - 6 * turned);
  }
  return slice;
}

// b = ((((S1 4 + S2) 2 + S3) 2 + S5) 2 + S6) 4 + S7.
struct BParts {
  int s7, s6, s5, s3, s2, s1;
};
// Undoes the packing of b from the lowest digit up. For b = 181, binary 10110101, it gives S7 1,
// S6 1, S5 0, S3 1, S2 1 and S1 1.
constexpr BParts local_B(int b) {
  return {b & 3, (b >> 2) & 1, (b >> 3) & 1, (b >> 4) & 1, (b >> 5) & 3, (b >> 7) & 1};
}

// The page content of each paper group and shape.
constexpr Slice<256> local_F1() {
  Slice<256> slice{};
  for (int b = 0; b < 256; ++b) {
    BParts p = local_B(b);
    // The bitmap repeats every 64 rows, so the upper bit of S2 shows only in the offset: b = 0
    // gives 7589 at (80, 44) and b = 64 the same bitmap at (80, 48). S1 changes nothing here.
    slice[b] = pvl_Row(7589 + (b % 64), 80 - 6 * p.s3 + 4 * p.s5, 44 - 5 * p.s6 + 2 * p.s2);
  }
  return slice;
}

constexpr Slice<8> local_F2() {
  Slice<8> slice{};
  for (int a = 0; a < 8; ++a) slice[a] = pvl_Row(7653 + a, 40 + 3 * (a & 1), 36 + 4 * ((a >> 1) & 1));
  return slice;
}

// The binding margin, only with a binding edge (S7 1-3).
constexpr Slice<256> local_F3() {
  Slice<256> slice{};
  for (int b = 0; b < 256; ++b) {
    BParts p = local_B(b);
    // The row stays zero-filled, and local_AddRow takes a zero bitmap as nothing to draw.
    if (p.s7 == 0) continue;
    int edge = p.s7 - 1;
    // Nine groups of three edges use bitmaps 7661 to 7687 and repeat every 36 rows. For b = 38, S7
    // is 2, so edge is 1, and 38 >> 2 = 9 wraps to group 0: bitmap 7662 at (64, 30).
    slice[b] = pvl_Row(7661 + ((b >> 2) % 9) * 3 + edge, 34 + 30 * (edge == 1) + 2 * p.s5, 30 + 24 * (edge == 2));
  }
  return slice;
}

constexpr Slice<256> local_F4() {
  Slice<256> slice{};
  for (int b = 0; b < 256; ++b) {
    BParts p = local_B(b);
    // S1, S2 and S3 choose among the 16 bitmaps 7689 to 7704; S5 and S6 only move the piece, and
    // S7 has no effect.
    slice[b] = pvl_Row(7689 + (b >> 4), 35 + 3 * p.s5, 53 - 4 * p.s6);
  }
  return slice;
}

constexpr Slice<1> kF5 = {{pvl_Row(7705, 52, 39)}};

// Staples: d = (S3 2 + S4) 3 + S8, none for S8 0.
constexpr Slice<12> local_F6() {
  Slice<12> slice{};
  for (int d = 0; d < 12; ++d) {
    int s8 = d % 3;
    int shape = d / 3;
    if (s8 == 0) continue;
    // For d = 5, shape is 1 and S8 is 2, which gives bitmap 7508 at (54, 28).
    slice[d] = pvl_Row(7505 + shape * 2 + (s8 - 1), 29 + 5 * (shape & 1) + 20 * (s8 - 1), 28 + 4 * (shape >> 1));
  }
  return slice;
}

// Punch holes: e = (S3 2 + S4) 4 + S9, none for S9 0.
constexpr Slice<16> local_F7() {
  Slice<16> slice{};
  for (int e = 0; e < 16; ++e) {
    int s9 = e % 4;
    int shape = e / 4;
    if (s9 == 0) continue;
    // Twelve filled rows share eleven bitmaps, 7518 to 7528: e = 15 wraps round to 7518, the
    // bitmap of e = 1, but at (46, 50) instead of (30, 53).
    slice[e] = pvl_Row(7518 + (shape * 3 + s9 - 1) % 11, 30 + 4 * (shape & 1) + 6 * (s9 - 1), 53 - 3 * (shape >> 1));
  }
  return slice;
}

constexpr Slice<8> kF0 = local_F0();
constexpr Slice<256> kF1 = local_F1();
constexpr Slice<8> kF2 = local_F2();
constexpr Slice<256> kF3 = local_F3();
constexpr Slice<256> kF4 = local_F4();
constexpr Slice<12> kF6 = local_F6();
constexpr Slice<16> kF7 = local_F7();

constexpr PreviewSliceRef kSlices[PVC_SLICES] = {
    {kF0.data(), kF0.size()}, {kF1.data(), kF1.size()}, {kF2.data(), kF2.size()}, {kF3.data(), kF3.size()},
    {kF4.data(), kF4.size()}, {kF5.data(), kF5.size()}, {kF6.data(), kF6.size()}, {kF7.data(), kF7.size()},
};
constexpr size_t kSliceRows[PVC_SLICES] = {8, 256, 8, 256, 256, 1, 12, 16};

// Stops the build when a table formula drifts: it compares the row counts, the bitmap range and
// the first filled rows of several slices with known values.
constexpr bool local_SlicesHold() {
  for (int i = 0; i < PVC_SLICES; ++i) {
    if (kSlices[i].count != kSliceRows[i]) return false;
  }
  // F6 and F7 are left out because their bitmaps start at 7505 and 7518, below this range. Zero
  // passes as an empty row.
  for (const PreviewSliceRef& slice : {kSlices[0], kSlices[1], kSlices[2], kSlices[3], kSlices[4], kSlices[5]}) {
    for (size_t i = 0; i < slice.count; ++i) {
      DWORD n = slice.rows[i].bitmap;
      if (n != 0 && (n < 7583 || n > 7705)) return false;
    }
  }
  return kF0[0].bitmap == 7583 && kF0[0].x == 32 && kF0[0].y == 31 && kF1[0].bitmap == 7589 && kF1[0].x == 80 &&
         kF1[0].y == 44 && kF4[0].bitmap == 7689 && kF4[0].x == 35 && kF4[0].y == 53 && kF6[1].bitmap == 7505 &&
         kF6[1].x == 29 && kF6[1].y == 28 && kF7[1].bitmap == 7518 && kF7[1].x == 30 && kF7[1].y == 53;
}
static_assert(local_SlicesHold(), "a finishing slice differs from its size, range or examples");

void local_AddRow(int slice, LONG index, PreviewRows* out) {
  if (index == PVC_NONE) return;
  LONG count = 0;
  const PreviewLayerRow* rows = pvc_GetFinishingSlice(slice, &count);
  // An index outside the slice or an empty row adds nothing and is not an error; rows beyond
  // PVL_MAX_ROWS are dropped as well.
  if (!rows || index < 0 || index >= count || rows[index].bitmap == 0) return;
  if (out->count < PVL_MAX_ROWS) out->rows[out->count++] = rows[index];
}

}  // namespace

// Mode 1 looks only at value271. The other modes go by value293 unless it is 2, when value271
// chooses a table and value390 the entry: mode 0 with 293 = 2, 271 = 264 and 390 = 4 gives 940.
// Modes 0 and 3 share their tables, and 0 is returned when nothing matches.
UINT pvc_ColourModeBitmap(LONG mode, LONG value271, LONG value390, LONG value293) {
  if (mode < 0 || mode > 3) return 0;
  if (mode == 1) return local_Find(kMono, value271);
  bool two = mode == 2;
  if (value293 != 2) return two ? local_Find(kPlainMode2, value293) : local_Find(kPlain, value293);
  if (!two) {
    if (value271 == 1 || value271 == 264) return local_Find(kGroup1, value390);
    if (value271 == 8 || value271 == 769 || value271 == 776) return local_Find(kGroup8, value390);
    if (value271 == 257 || value271 == 513) return local_Find(kGroup257, value390);
    if (value271 == 1032) return local_Find(kGroup1032, value390);
    return 0;
  }
  // The grouping differs from the one above: 257 joins 1 here, while 264, 513 and 776 have no
  // picture in mode 2.
  if (value271 == 1 || value271 == 257) return local_Find(kMode2Group1, value390);
  if (value271 == 8 || value271 == 769) return local_Find(kMode2Group8, value390);
  if (value271 == 1032) return local_Find(kMode2Group1032, value390);
  return 0;
}

LONG pvc_BuildColourMode(PictureWork* work) {
  LONG mode = 0;
  LONG value271 = 0;
  LONG value390 = 0;
  LONG value293 = 0;
  if (!local_Number(work, 270, &mode) || !local_Number(work, 271, &value271) || !local_Number(work, 390, &value390) ||
      !local_Number(work, 293, &value293)) {
    return PV_BAD_SETTING;
  }
  UINT bitmap = pvc_ColourModeBitmap(mode, value271, value390, value293);
  if (bitmap == 0) return PV_NO_OBJECT;
  return pv_AddResourceLayer(work, bitmap, 0, 0);
}

FinishingState pvc_FinishingState(const FinishingInputs* in) {
  FinishingState st{};
  LONG* s = st.s;
  s[1] = in->value1329 != 0 ? 1 : 0;
  struct Paper {
    LONG size, group, cls;
  };
  static constexpr Paper kPapers[] = {{1, 2, 0},  {3, 2, 1},  {8, 0, 1},   {9, 0, 0},
                                      {12, 1, 1}, {13, 1, 0}, {257, 3, 1}, {258, 3, 0}};
  // A paper size missing from the table keeps these defaults. The missing group voids index b, and
  // with it F1, F3 and F4, while a, d and e are still formed with class 1.
  s[2] = PVC_NONE;
  s[3] = 1;
  for (const Paper& p : kPapers) {
    if (p.size == in->paperSize) {
      s[2] = p.group;
      s[3] = p.cls;
    }
  }
  // The class decides which digit orientation and value328 feed: in class 1 orientation sets S6
  // and value328 sets S5, in class 0 it is the other way round. S4 is 1 for orientation 1 in class
  // 1, but for any other orientation in class 0.
  if (s[3] == 1) {
    s[4] = in->orientation == 1 ? 1 : 0;
    s[6] = in->orientation == 1 ? 0 : 1;
    s[5] = in->value328 != 1 ? 1 : 0;
  } else {
    s[4] = in->orientation != 1 ? 1 : 0;
    s[5] = s[4];
    s[6] = in->value328 != 1 ? 1 : 0;
  }
  s[7] = in->value437 >= 1 && in->value437 <= 3 ? in->value437 : 0;
  s[8] = in->value342 == 1 || in->value342 == 2 ? in->value342 : 0;
  s[9] = 0;
  if (in->value343 != 0) {
    if (in->value5154 == 1) s[9] = 2;
    if (in->value5154 == 0 && in->value445 == 0) s[9] = 1;
    if (in->value5154 == 0 && in->value445 == 1) s[9] = 3;
  }
  st.a = (s[1] * 2 + s[3]) * 2 + s[4];
  // Each multiplier is the number of values of the digit added next, matching local_B. Paper 8,
  // orientation 2, 1329 = 1, 328 = 1 and 437 = 2 give S1 1, S2 0, S3 1, S5 0, S6 1 and S7 2, so b
  // = 150, and a = 6.
  st.b = s[2] == PVC_NONE ? PVC_NONE : ((((s[1] * 4 + s[2]) * 2 + s[3]) * 2 + s[5]) * 2 + s[6]) * 4 + s[7];
  st.c = s[1] == 1 && s[3] == 1 && s[6] == 1 ? 0 : PVC_NONE;
  st.d = (s[3] * 2 + s[4]) * 3 + s[8];
  st.e = (s[3] * 2 + s[4]) * 4 + s[9];
  return st;
}

const PreviewLayerRow* pvc_GetFinishingSlice(int slice, LONG* count) {
  return pvl_SliceOf(kSlices, PVC_SLICES, slice, count);
}

LONG pvc_CollectFinishingRows(const FinishingInputs* inputs, PreviewRows* out) {
  if (!inputs || !out) return PV_BAD_ARGUMENTS;
  *out = {};
  FinishingState st = pvc_FinishingState(inputs);
  // The order of these calls becomes the order of the layers, beginning with the sheet. F0 and F2
  // share index a; F1, F3 and F4 share b.
  local_AddRow(PVC_F0, st.a, out);
  local_AddRow(PVC_F1, st.b, out);
  local_AddRow(PVC_F2, st.a, out);
  local_AddRow(PVC_F3, st.b, out);
  local_AddRow(PVC_F4, st.b, out);
  local_AddRow(PVC_F5, st.c, out);
  local_AddRow(PVC_F6, st.d, out);
  local_AddRow(PVC_F7, st.e, out);
  return PV_OK;
}

LONG pvc_BuildFinishing(PictureWork* work) {
  FinishingInputs in{};
  const struct {
    DDMID id;
    LONG* field;
  } reads[] = {{7, &in.orientation}, {328, &in.value328},   {8, &in.paperSize},     {342, &in.value342},
               {343, &in.value343},  {437, &in.value437},   {1329, &in.value1329}, {5154, &in.value5154},
               {445, &in.value445}};
  for (const auto& r : reads) {
    if (!local_Number(work, r.id, r.field)) return PV_BAD_SETTING;
  }
  PreviewRows rows{};
  pvc_CollectFinishingRows(&in, &rows);
  LONG result = PV_OK;
  for (LONG i = 0; i < rows.count; ++i) {
    // A row that fails does not stop the rest from being appended, but the result becomes
    // PV_NO_PICTURE whatever the cause.
    if (pv_AddResourceLayer(work, rows.rows[i].bitmap, rows.rows[i].x, rows.rows[i].y) != PV_OK) result = PV_NO_PICTURE;
  }
  return result;
}
