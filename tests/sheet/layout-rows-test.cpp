// The rows of the page-layout preview: combinations of settings that reach
// every rule and digit, with the (bitmap, x, y) rows and result worked out
// by hand from the rules and the slice tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pvc-previews.h"

namespace {

// The part of a preview row that the tests compare. The defaulted comparison lets whole vectors be
// checked at once, including their length and order.
struct Row {
  DWORD bitmap;
  int x;
  int y;
  bool operator==(const Row&) const = default;
};

// GoogleTest uses this to print rows when a comparison fails. It finds the operator through the
// namespace of Row, so the two must stay together.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.bitmap << ", " << row.x << ", " << row.y << "}";
}

// The turn as reading computes it.
void turnOf(PreviewSettings* s) {
  // With 1, 4 or 16 pages the turn equals the orientation's own number; any other count exchanges
  // the two. Two pages in portrait give turn 2, four pages in portrait give turn 1. An invalid
  // count such as 3 also falls on the exchanged side.
  bool common = s->pagesPerSheet == 1 || s->pagesPerSheet == 4 || s->pagesPerSheet == 16;
  s->turn = s->orientation == 1 ? (common ? 1 : 2) : (common ? 2 : 1);
}

// What a case changes from the default settings, and the rows and result that must follow. The
// rows stand in the order in which they are collected.
struct Case {
  const char* what;
  std::function<void(PreviewSettings*)> set;
  BOOL kind2;
  std::vector<Row> rows;
  LONG result;
};

}  // namespace

TEST(LayoutRows, CombinationsGiveTheirRows) {
  // The sheet for turn 1. The cases with turn 2 start with bitmap 7001 at 87, 27 instead.
  const Row a0 = {7000, 95, 15};
  // The first two icons of the column on the left, 32 apart. They appear in most cases because the
  // D rules run for each family.
  const Row d0 = {7706, 2, 0};
  const Row d1 = {7714, 2, 32};
  const Case cases[] = {
      {"one page, portrait, nothing else", [](PreviewSettings*) {}, FALSE,
       {a0, {7002, 104, 24}, {7126, 104, 24}, d0, d1}, 0},
      {"four pages, landscape, long-edge turned, staples",
       [](PreviewSettings* s) {
         s->pagesPerSheet = 4;
         s->orientation = 2;
         s->pageOrder = 4;
         s->rotation = 1;
         s->value437 = 1;
         s->duplex = 3;
         s->staple = 5;
       },
       FALSE,
       {{7001, 87, 27},
        {7044, 96, 36},
        // A2 (others): the colour mark on the turned sheet's first page.
        {7144, 96, 36},
        {7328, 100, 104},
        {7502, 87, 19},
        {7512, 89, 58},
        {7711, 2, 0},
        d1},
       0},
      {"two pages, colour mode 1: no A2 and no A5",
       [](PreviewSettings* s) {
         s->pagesPerSheet = 2;
         s->pageOrder = 2;
         s->duplex = 2;
         // The next case leaves the colour mode at its default and gains 7130 and 7390, the A2 and
         // A5 rows that are missing here.
         s->colourMode = 1;
       },
       FALSE,
       // turn 2; A1 (2): O 0, N 1, R 0, K 0 = 4; A4 (others): p 0, group 0,
       // O 0, F 0, R 0, K 0 = 0; A6: start 1, F 0 = 2.
       {{7001, 87, 27}, {7010, 96, 36}, {7210, 140, 7}, {7497, 79, 88}, d0, d1}, 0},
      {"two pages, two-sided with colour marks",
       [](PreviewSettings* s) {
         s->pagesPerSheet = 2;
         s->pageOrder = 1;
         s->duplex = 2;
       },
       FALSE,
       // A2 (others): group 0, O 0, R 0, K 0 = 0, on the turned sheet's
       // first page; A5 (others) row 0.
       {{7001, 87, 27}, {7006, 96, 36}, {7130, 96, 36}, {7210, 140, 7}, {7390, 145, 16}, {7497, 79, 88}, d0, d1},
       0},
      {"thirty-two pages: A3 too",
       [](PreviewSettings* s) {
         s->pagesPerSheet = 32;
         s->pageOrder = 6;
         s->value437 = 3;
       },
       FALSE,
       // turn 2; A1 (32): O 0, R 0, K 1 = 1; A2: group 4 -> 33; A3: O 0,
       // N 3, R 0, K 1 = 13. The colour mark at the foot of the first of
       // four rows of pages 60 high from y 36: 36 + 58 / 4 - 5.
       {{7001, 87, 27}, {7119, 96, 36}, {7163, 96, 45}, {7183, 96, 36}, {7709, 2, 0}, d1}, 0},
      {"staple 10 and punch 3 with 445: staple, holes mirrored, edge icon",
       [](PreviewSettings* s) {
         s->staple = 10;
         s->punch = 3;
         // This value moves the holes to the other side: x is 163, as in row 12 of slice PVL_A8,
         // and not 98 as in its row 0.
         s->value445 = 1;
       },
       FALSE,
       {a0, {7002, 104, 24}, {7126, 104, 24}, {7503, 97, 35}, {7519, 163, 54}, d0, d1, {7740, 36, 0}}, 0},
      {"icon column: collate, banner, 448 and overlay text",
       [](PreviewSettings* s) {
         // The text is static because the rows are collected after this function has returned, and
         // it must still exist then.
         static const WCHAR kText[] = u"x";
         // The icons go down the left column at y 0, 32, 64 and 96, all at x 2; the last one
         // stands in a second column at x 36.
         s->collate = 1;
         s->flag1313 = 1;
         s->banner = 1;
         s->value448 = 2;
         s->value449 = 1;
         s->flag1296 = 1;
         s->text297 = kText;
         s->value339 = 1;
       },
       FALSE,
       {a0, {7002, 104, 24}, {7126, 104, 24}, d0, {7715, 2, 32}, {7730, 2, 64}, {7722, 2, 96}, {7745, 36, 32}}, 0},
      {"table-23 kind 2 drops D1, D2 and D5",
       [](PreviewSettings* s) {
         // The same four settings as in the case before, but with kind2 set: of the icons only d0
         // is left. The overlay text is not set here, so its D3 icon is not expected either.
         s->collate = 1;
         s->flag1313 = 1;
         s->banner = 1;
         s->value448 = 2;
       },
       TRUE, {a0, {7002, 104, 24}, {7126, 104, 24}, d0}, 0},
      {"poster family, colour mode 1: C0 first half",
       [](PreviewSettings* s) {
         // The poster family takes its picture from the C rules, so no sheet or page row from the
         // A rules appears.
         s->family = 1;
         s->posterSize = 771;
         s->colourMode = 1;
         s->flag1285 = 1;
       },
       FALSE, {{7555, 93, 14}, {7578, 94, 15}, d0, d1}, 0},
      {"poster family, colour", [](PreviewSettings* s) {
         s->family = 1;
         s->posterSize = 1028;
       },
       FALSE, {{7569, 93, 14}, d0, d1}, 0},
      {"poster size outside the three fails C0 and C1",
       [](PreviewSettings* s) {
         s->family = 1;
         // A failing rule sets the result to 1 but does not stop the collection: both D icons are
         // still there.
         s->posterSize = 600;
         s->flag1285 = 1;
       },
       FALSE, {d0, d1}, 1},
      {"booklet family, every rule",
       [](PreviewSettings* s) {
         s->family = 2;
         s->orientation = 2;
         s->value322 = 1;
         s->value446 = 1;
         s->flag1328 = 1;
         // Bitmap 7536 is expected twice, at two different places, so the position matters as much
         // as the number.
         s->value437 = 3;
       },
       FALSE,
       {{7532, 114, 3},
        {7536, 137, 56},
        {7540, 85, 38},
        {7544, 94, 64},
        {7552, 105, 86},
        {7536, 108, 91},
        {7713, 2, 0},
        d1},
       0},
      {"booklet family, colour mode 1 drops B4, even B3 row empty",
       [](PreviewSettings* s) {
         s->family = 2;
         // Row 0 of slice PVL_B3 has bitmap 0. Such a row adds nothing to the list, which leaves a
         // single booklet row.
         s->colourMode = 1;
       },
       FALSE, {{7537, 100, 13}, d0, d1}, 0},
      {"an unknown family adds nothing", [](PreviewSettings* s) { s->family = 5; }, FALSE, {d0, d1}, 3},
      {"an invalid pages per sheet fails A1 and A2 only",
       [](PreviewSettings* s) { s->pagesPerSheet = 3; }, FALSE, {{7001, 87, 27}, d0, d1}, 1},
      {"an invalid 437 fails A1, A2 and D0; the D result wins",
       [](PreviewSettings* s) { s->value437 = 7; }, FALSE, {a0, d1}, 1},
      {"an invalid rotation fails only the rules with R",
       [](PreviewSettings* s) {
         s->pagesPerSheet = 2;
         s->pageOrder = 1;
         // Rotation 4 is out of range. The sheet and the icons do not depend on it and stay; the
         // rows for the pages drop out and the result becomes 1.
         s->rotation = 4;
       },
       FALSE, {{7001, 87, 27}, d0, d1}, 1},
      {"a reading failure stands when every rule holds", [](PreviewSettings*) {}, FALSE,
       {a0, {7002, 104, 24}, {7126, 104, 24}, d0, d1}, 3},
  };
  for (const Case& c : cases) {
    PreviewSettings s = pvl_DefaultSettings();
    c.set(&s);
    // The turn is derived from the page count and the orientation, so it must be computed after
    // the case has changed them.
    turnOf(&s);
    PreviewRows rows{};
    // The case is recognised by the start of its name: renaming it would pass 0 and break its
    // expected result of 3. All other cases start from a successful reading.
    LONG readResult = std::string(c.what).starts_with("a reading failure") ? 3 : 0;
    EXPECT_EQ(pvl_CollectRows(&s, c.kind2, readResult, &rows), c.result) << c.what;
    std::vector<Row> got;
    for (LONG i = 0; i < rows.count; ++i) {
      got.push_back({rows.rows[i].bitmap, rows.rows[i].x, rows.rows[i].y});
      // These two fields are the same in every row, whichever rule added it.
      EXPECT_EQ(rows.rows[i].source, 1) << c.what;
      EXPECT_EQ(rows.rows[i].zero, 0) << c.what;
    }
    EXPECT_EQ(got, c.rows) << c.what;
  }
}

TEST(LayoutRows, SlicesHoldTheGivenRows) {
  struct Probe {
    int slice;
    LONG row;
    Row expected;
  };
  // The probes take first rows, last rows and rows where a slice changes its position. The {0, 0,
  // 0} entries are rows that exist in the table but draw nothing.
  const Probe probes[] = {
      {PVL_A1_4, 0, {7022, 104, 24}},  {PVL_A1_4, 16, {7038, 96, 36}},  {PVL_A1_4, 79, {7101, 104, 24}},
      {PVL_A1_4, 95, {7117, 96, 36}},  {PVL_A3, 31, {7201, 104, 24}},   {PVL_A4_1, 0, {7202, 140, 7}},
      {PVL_A4_1, 8, {7290, 87, 88}},   {PVL_A5_1, 0, {7378, 145, 16}},  {PVL_A5_1, 5, {0, 0, 0}},
      {PVL_A5_1, 6, {0, 0, 0}},        {PVL_A7, 0, {7503, 97, 35}},     {PVL_A7, 1, {7504, 89, 43}},
      {PVL_A7, 17, {7516, 133, 42}},   {PVL_A8, 0, {7517, 98, 50}},     {PVL_A8, 12, {7517, 163, 50}},
      {PVL_B3, 0, {0, 0, 0}},          {PVL_C0, 23, {7576, 86, 28}},    {PVL_D2, 0, {0, 0, 0}},
      {PVL_D2, 17, {7739, 2, 64}},     {PVL_D3, 7, {7722, 2, 96}},      {PVL_D5, 7, {7749, 36, 32}},
  };
  for (const Probe& p : probes) {
    LONG count = 0;
    const PreviewLayerRow* rows = pvl_GetSlice(p.slice, &count);
    // Both checks must end the test: the line that follows reads through the pointer at this row.
    ASSERT_NE(rows, nullptr);
    ASSERT_LT(p.row, count);
    // The extra brackets are needed, because the macro would otherwise split the braces at their
    // commas into several arguments.
    EXPECT_EQ((Row{rows[p.row].bitmap, rows[p.row].x, rows[p.row].y}), p.expected) << p.slice << " " << p.row;
  }
  LONG count = -1;
  // PVL_SLICES is the number of slices and so the first invalid index. The call returns null and
  // also sets the count to 0, so a loop over it does nothing.
  EXPECT_EQ(pvl_GetSlice(PVL_SLICES, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(ColourModePicture, BitmapsFollowTheTable) {
  struct Case {
    LONG mode, v271, v390, v293;
    UINT bitmap;
  };
  // With v293 at 1, 3 or 4 a bitmap comes back even though v271 is 0. With v293 at 2 the pair of
  // v271 and v390 decides: in mode 0, 1032 gives 933 with 6 but nothing with 9. Modes 4 and -1
  // give 0 even with v293 at 1, where mode 0 has its 895.
  const Case cases[] = {
      {1, 1025, 0, 0, 901}, {1, 2, 0, 0, 0},      {1, 264, 4, 2, 903},  {0, 0, 0, 1, 895},   {3, 0, 0, 4, 916},
      {2, 0, 0, 3, 915},    {0, 0, 0, 5, 0},      {0, 264, 9, 2, 1015}, {3, 776, 8, 2, 918}, {0, 513, 1, 2, 0},
      {0, 257, 9, 2, 1013}, {0, 1032, 6, 2, 933}, {0, 1032, 9, 2, 0},   {2, 257, 8, 2, 922}, {2, 769, 2, 2, 935},
      {2, 1032, 6, 2, 930}, {2, 776, 0, 2, 0},    {4, 1, 0, 1, 0},      {-1, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pvc_ColourModeBitmap(c.mode, c.v271, c.v390, c.v293), c.bitmap)
        << c.mode << " " << c.v271 << " " << c.v390 << " " << c.v293;
  }
}

// The expected states and indexes are worked out here a second time from the inputs, and the rows
// are then read from the slices with them. A change to a rule in the preview therefore has to be
// made here as well.
TEST(FinishingPreview, StatesIndexesAndRows) {
  struct Case {
    const char* what;
    FinishingInputs in;
  };
  // orientation, 328, paper, 342, 343, 437, 1329, 5154, 445
  const Case cases[] = {
      {"A4 portrait", {1, 1, 9, 0, 0, 0, 0, 0, 0}},
      {"A4 landscape, staple, punch", {2, 0, 9, 1, 1, 2, 1, 0, 1}},
      {"A3 portrait: no F5", {1, 1, 8, 2, 1, 3, 1, 1, 0}},
      {"A3 landscape with 1329: F5", {2, 1, 8, 0, 1, 1, 1, 0, 0}},
      {"Letter landscape", {2, 0, 1, 1, 0, 0, 0, 0, 0}},
      {"B4 portrait", {1, 0, 12, 2, 1, 0, 0, 2, 0}},
      {"a paper outside the eight", {1, 1, 70, 1, 1, 1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    const FinishingInputs& in = c.in;
    FinishingState st = pvc_FinishingState(&in);
    // The states as the settings give them.
    LONG group = PVC_NONE;
    // A paper that is not in the list keeps class 1 but has no group, which later switches off the
    // slices that use b.
    LONG cls = 1;
    // Each entry is paper size, group, class. The sizes come in pairs that share a group and
    // differ in class, such as 8 and 9 in group 0.
    const LONG papers[][3] = {{1, 2, 0},  {3, 2, 1},  {8, 0, 1},   {9, 0, 0},
                              {12, 1, 1}, {13, 1, 0}, {257, 3, 1}, {258, 3, 0}};
    for (const auto& p : papers) {
      if (p[0] == in.paperSize) {
        group = p[1];
        cls = p[2];
      }
    }
    LONG s1 = in.value1329 != 0;
    // The class turns the meaning of the orientation round: portrait gives 0 for A4 in class 0 but
    // 1 for A3 in class 1.
    LONG s4 = cls == 1 ? in.orientation == 1 : in.orientation != 1;
    // The next two states exchange their sources with the class. Class 1 takes s5 from setting 328
    // and s6 from the orientation; class 0 does the reverse.
    LONG s5 = cls == 1 ? in.value328 != 1 : in.orientation != 1;
    LONG s6 = cls == 1 ? in.orientation != 1 : in.value328 != 1;
    // Values outside the valid range count as 0, so they cannot push an index past its slice.
    LONG s7 = in.value437 >= 1 && in.value437 <= 3 ? in.value437 : 0;
    LONG s8 = in.value342 == 1 || in.value342 == 2 ? in.value342 : 0;
    // This stays 0 when 343 is off, and also when 5154 is neither 0 nor 1, as in the B4 case with
    // its 2. Setting 445 matters only when 5154 is 0.
    LONG s9 = 0;
    if (in.value343 != 0 && in.value5154 == 1) s9 = 2;
    if (in.value343 != 0 && in.value5154 == 0) s9 = in.value445 == 0 ? 1 : (in.value445 == 1 ? 3 : 0);
    EXPECT_EQ(st.s[2], group) << c.what;
    EXPECT_EQ(st.s[3], cls) << c.what;
    EXPECT_EQ(st.s[9], s9) << c.what;
    // The states are packed like digits of different bases, giving 0 to 7. A3 landscape with 1329
    // set has s1 1, class 1 and s4 0: (1 * 2 + 1) * 2 + 0 = 6.
    LONG a = (s1 * 2 + cls) * 2 + s4;
    // The range is 0 to 255. The A4 landscape case has s1 1, group 0, class 0, s5 1, s6 1 and s7
    // 2, which builds up as 4, 8, 17, 35 and finally 35 * 4 + 2 = 142.
    LONG b = group == PVC_NONE ? PVC_NONE : ((((s1 * 4 + group) * 2 + cls) * 2 + s5) * 2 + s6) * 4 + s7;
    // There is either row 0 or nothing. It needs 1329, class 1 and landscape, which is why A3
    // portrait has no F5.
    LONG cIndex = s1 == 1 && cls == 1 && s6 == 1 ? 0 : PVC_NONE;
    // Three values of s8 for each pair of class and s4, so 0 to 11. A4 landscape with 342 at 1
    // gives (0 * 2 + 1) * 3 + 1 = 4.
    LONG d = (cls * 2 + s4) * 3 + s8;
    // Four values of s9 instead of three, so 0 to 15. The same A4 landscape case has s9 3 and
    // gives 1 * 4 + 3 = 7.
    LONG e = (cls * 2 + s4) * 4 + s9;
    EXPECT_EQ(st.a, a) << c.what;
    EXPECT_EQ(st.b, b) << c.what;
    EXPECT_EQ(st.c, cIndex) << c.what;
    EXPECT_EQ(st.d, d) << c.what;
    EXPECT_EQ(st.e, e) << c.what;
    std::vector<Row> expected;
    // This is also the order in which the rows must come out. F0 and F2 share index a, while F1,
    // F3 and F4 share b, so a paper without a group loses those three together.
    const std::pair<int, LONG> order[] = {{PVC_F0, a}, {PVC_F1, b}, {PVC_F2, a}, {PVC_F3, b},
                                          {PVC_F4, b}, {PVC_F5, cIndex}, {PVC_F6, d}, {PVC_F7, e}};
    for (const auto& [slice, index] : order) {
      if (index == PVC_NONE) continue;
      LONG count = 0;
      const PreviewLayerRow* rows = pvc_GetFinishingSlice(slice, &count);
      // An index outside the slice has to end the test before the row is read.
      ASSERT_LT(index, count) << c.what;
      // A row with bitmap 0 is a valid entry that draws nothing, so it is left out of the expected
      // list.
      if (rows[index].bitmap) expected.push_back({rows[index].bitmap, rows[index].x, rows[index].y});
    }
    PreviewRows rows{};
    ASSERT_EQ(pvc_CollectFinishingRows(&in, &rows), 0);
    std::vector<Row> got;
    for (LONG i = 0; i < rows.count; ++i) got.push_back({rows.rows[i].bitmap, rows.rows[i].x, rows.rows[i].y});
    EXPECT_EQ(got, expected) << c.what;
    if (group == PVC_NONE) {
      EXPECT_EQ(got.front(), (Row{rows.rows[0].bitmap, rows.rows[0].x, rows.rows[0].y})) << "F0 still draws";
    }
  }
  // The given rows.
  LONG count = 0;
  EXPECT_EQ(pvc_GetFinishingSlice(PVC_F0, &count)[0].bitmap, 7583u);
  EXPECT_EQ(pvc_GetFinishingSlice(PVC_F5, &count)[0].bitmap, 7705u);
  // The count belongs to the F5 call just above: one row, which fits an index that is either 0 or
  // none. The next call overwrites it, so the check has to stand here.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(pvc_GetFinishingSlice(PVC_F6, &count)[1].bitmap, 7505u);
  EXPECT_EQ(pvc_GetFinishingSlice(PVC_F7, &count)[1].bitmap, 7518u);
}
