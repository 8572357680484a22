// The item tables of the older devmode layouts: where each setting stood in
// the devmodes of earlier drivers. Rows are applied in table order; a table
// applies to every layout from its start version on, within its family.
#include <iterator>

#include "common/devmode-old.h"

namespace {

// A row is valid when its type is one the field map writes and only texts
// and fonts carry a byte size (a font is always a whole LOGFONTW).
constexpr bool local_RowsValid(std::span<const DmOldItemRow> rows) {
  // Runs at compile time through the static_asserts, so a bad row stops the build. It looks at one
  // row at a time and does not compare offsets, because several ids may read the same bytes, as
  // 0x0188 to 0x018A do at 392.
  for (const DmOldItemRow& row : rows) {
    // Id 0 is refused, which also catches a row left as {}.
    if (row.id == 0) return false;
    switch (row.type) {
      // These types take no byte size, so a nonzero last column here means the row was mistyped.
      case 1: case 2: case 3: case 4: case 5: case 8: case 10:
        if (row.size != 0) return false;
        break;
      case 6:
        // The size counts bytes, not characters, and need not be even: 0x0149 has 49. The longest
        // text in these tables has 522 bytes, so DM_OLD_MAX_ROW_BYTES cannot go below that.
        if (row.size == 0 || row.size > DM_OLD_MAX_ROW_BYTES) return false;
        break;
      case 9:
        // A LOGFONTW is 92 bytes: five LONGs (20), eight single bytes (8) and a face name of 32
        // WCHARs (64).
        if (row.size != 92) return false;
        break;
      // Types outside the two lists, 7 among them, are refused; a new type has to be added to this
      // switch before a row can use it.
      default:
        return false;
    }
  }
  return true;
}

// From 0x0100 (100 rows).
constexpr DmOldItemRow kFamilyA_0100[] = {
    {0x0001, 6, 0, 64}, {0x0002, 3, 64, 0}, {0x0003, 3, 66, 0}, {0x0004, 3, 68, 0},
    {0x0005, 3, 70, 0}, {0x0006, 5, 72, 0}, {0x0007, 2, 76, 0}, {0x0008, 2, 78, 0},
    {0x0009, 2, 80, 0}, {0x000A, 2, 82, 0}, {0x000B, 2, 84, 0}, {0x000C, 2, 86, 0},
    {0x000D, 2, 88, 0}, {0x000E, 5, 90, 0}, {0x000F, 2, 92, 0}, {0x0010, 2, 94, 0},
    {0x0011, 2, 98, 0}, {0x0012, 2, 100, 0}, {0x0013, 6, 102, 64}, {0x0014, 2, 90, 0},
    {0x0015, 2, 96, 0}, {0x0016, 5, 188, 0}, {0x0017, 5, 192, 0}, {0x0018, 5, 196, 0},
    {0x0019, 5, 200, 0}, {0x0101, 3, 220, 0}, {0x0102, 3, 222, 0}, {0x0103, 6, 224, 64},
    {0x052B, 1, 288, 0}, {0x0106, 3, 292, 0}, {0x0501, 1, 296, 0}, {0x0107, 3, 300, 0},
    {0x0502, 1, 304, 0}, {0x0108, 3, 308, 0}, {0x0109, 3, 310, 0}, {0x010A, 3, 312, 0},
    {0x0184, 3, 320, 0}, {0x010B, 3, 322, 0}, {0x010C, 3, 324, 0}, {0x010D, 3, 326, 0},
    {0x0503, 1, 328, 0}, {0x0521, 1, 336, 0}, {0x0185, 3, 340, 0}, {0x010E, 3, 342, 0},
    {0x010F, 3, 344, 0}, {0x0186, 3, 346, 0}, {0x0522, 1, 348, 0}, {0x0110, 3, 352, 0},
    {0x0111, 5, 356, 0}, {0x0112, 2, 360, 0}, {0x0113, 2, 362, 0}, {0x0114, 2, 364, 0},
    {0x0115, 2, 366, 0}, {0x0116, 2, 368, 0}, {0x0117, 2, 370, 0}, {0x0118, 2, 372, 0},
    {0x0119, 2, 374, 0}, {0x011A, 2, 376, 0}, {0x011B, 2, 378, 0}, {0x011C, 2, 380, 0},
    {0x011D, 2, 382, 0}, {0x0523, 1, 384, 0}, {0x0187, 3, 388, 0}, {0x0188, 5, 392, 0},
    {0x0189, 5, 392, 0}, {0x018A, 5, 392, 0}, {0x018B, 5, 396, 0}, {0x018C, 5, 396, 0},
    {0x018D, 5, 396, 0}, {0x018E, 5, 400, 0}, {0x018F, 5, 400, 0}, {0x0190, 5, 400, 0},
    {0x0191, 5, 404, 0}, {0x0192, 5, 404, 0}, {0x0193, 5, 404, 0}, {0x011E, 3, 408, 0},
    {0x011F, 3, 410, 0}, {0x0120, 3, 412, 0}, {0x0728, 6, 414, 258}, {0x0517, 1, 672, 0},
    {0x0729, 6, 676, 258}, {0x0518, 1, 936, 0}, {0x0519, 1, 940, 0}, {0x051A, 1, 944, 0},
    {0x051B, 1, 948, 0}, {0x051C, 1, 952, 0}, {0x051D, 1, 956, 0}, {0x051E, 1, 960, 0},
    {0x051F, 1, 964, 0}, {0x0123, 3, 968, 0}, {0x0524, 1, 972, 0}, {0x0525, 1, 976, 0},
    {0x0526, 1, 980, 0}, {0x0527, 1, 984, 0}, {0x0528, 1, 988, 0}, {0x052C, 1, 992, 0},
    {0x0124, 3, 996, 0}, {0x0125, 3, 998, 0}, {0x0126, 3, 1000, 0}, {0x0529, 1, 1004, 0},
};
// Some of these offsets are repeated as plain numbers in the conversions of devmode-old-steps.cpp,
// for instance 324 (0x010C), 326 (0x010D), 344 (0x010F) and 346 (0x0186), so a change here must be
// made there too. Those conversions run after the tables and overwrite what the rows wrote: 0x010C
// read as 254 ends up as 250 for layouts up to 0x3002.
static_assert(std::size(kFamilyA_0100) == 100);
static_assert(local_RowsValid(kFamilyA_0100));

// From 0x2000 (16 rows).
constexpr DmOldItemRow kFamilyA_2000[] = {
    {0x0504, 5, 1008, 0}, {0x0127, 3, 1012, 0}, {0x0128, 3, 1014, 0}, {0x0505, 1, 1016, 0},
    {0x0129, 6, 1020, 66}, {0x012A, 6, 1020, 66}, {0x0506, 1, 1088, 0}, {0x012B, 6, 1092, 130},
    {0x012C, 3, 1222, 0}, {0x012D, 5, 1224, 0}, {0x0507, 1, 1228, 0}, {0x012E, 3, 1232, 0},
    {0x012F, 3, 1234, 0}, {0x0130, 9, 1236, 92}, {0x0508, 1, 1328, 0}, {0x0509, 1, 1332, 0},
};
// Layout 0x0100 ends before this table, so local_FamilyA derives 0x0127 from the old word at 308
// instead: 5 there gives 4. For layout 0x2000 itself, a 0 at 1014 (0x0128) is replaced by 514.
static_assert(std::size(kFamilyA_2000) == 16);
static_assert(local_RowsValid(kFamilyA_2000));

// From 0x3000 (17 rows).
constexpr DmOldItemRow kFamilyA_3000[] = {
    {0x0140, 3, 1340, 0}, {0x0141, 3, 1342, 0}, {0x0142, 3, 1344, 0}, {0x050A, 1, 1348, 0},
    {0x0143, 3, 1352, 0}, {0x050B, 1, 1356, 0}, {0x050C, 1, 1360, 0}, {0x0144, 3, 1364, 0},
    {0x0145, 3, 1366, 0}, {0x0146, 3, 1368, 0}, {0x0147, 3, 1370, 0}, {0x0148, 3, 1372, 0},
    {0x0149, 6, 1374, 49}, {0x014A, 3, 1424, 0}, {0x050D, 1, 1428, 0}, {0x050E, 1, 1432, 0},
    {0x1021, 1, 1436, 0},
};
// Two rows are adjusted after they are applied. 0x0144 at 1364 is rounded to a multiple of 10 for
// layouts 0x3000 to 0x3002, so 255 becomes 260. 0x0143 at 1352 is capped, so 25 becomes 20.
static_assert(std::size(kFamilyA_3000) == 17);
static_assert(local_RowsValid(kFamilyA_3000));

// From 0x3002 (16 rows).
constexpr DmOldItemRow kFamilyA_3002[] = {
    {0x052A, 3, 1444, 0}, {0x014B, 3, 1446, 0}, {0x014C, 3, 1448, 0}, {0x014D, 3, 1450, 0},
    {0x014E, 3, 1452, 0}, {0x014F, 3, 1454, 0}, {0x0150, 3, 1482, 0}, {0x0725, 6, 1484, 256},
    {0x0152, 6, 1740, 18}, {0x0153, 3, 1758, 0}, {0x0154, 6, 1760, 18}, {0x0155, 3, 1784, 0},
    {0x0156, 3, 1786, 0}, {0x0157, 3, 1788, 0}, {0x0158, 3, 1790, 0}, {0x0159, 3, 1792, 0},
};
// The offsets are places in the old structure and may leave gaps: 0x0154 ends at 1778 and the next
// row starts at 1784. For layout 0x3002 the value of 0x014B does not last, as local_FamilyA sets
// it to 0 or 1 from the word at 316, which has no row of its own.
static_assert(std::size(kFamilyA_3002) == 16);
static_assert(local_RowsValid(kFamilyA_3002));

// From 0x4000 (3 rows).
constexpr DmOldItemRow kFamilyA_4000[] = {
    {0x015A, 8, 1800, 0}, {0x0727, 6, 1802, 50}, {0x015C, 3, 1852, 0},
};
// Layouts up to 0x3002 have no row for 0x015C. The conversions fill it from the code at 344, where
// 1 gives 150 and 8 gives 200; another code makes the step-up fail.
static_assert(std::size(kFamilyA_4000) == 3);
static_assert(local_RowsValid(kFamilyA_4000));

// From 0x4001 (1 rows).
constexpr DmOldItemRow kFamilyA_4001[] = {
    {0x015D, 3, 1860, 0},
};
// The single row has its own table because its start version differs: merged into the 0x4000
// table, it would also be applied to layout 0x4000.
static_assert(std::size(kFamilyA_4001) == 1);
static_assert(local_RowsValid(kFamilyA_4001));

// From 0x4002 (2 rows).
constexpr DmOldItemRow kFamilyA_4002[] = {
    {0x0516, 8, 1868, 0}, {0x015E, 3, 1870, 0},
};
// 0x0516 can still be put back to its default after this row is applied: local_FamilyA does so for
// any family A layout when the settings database's header class is 0x10.
static_assert(std::size(kFamilyA_4002) == 2);
static_assert(local_RowsValid(kFamilyA_4002));

// From 0x4003 (31 rows).
constexpr DmOldItemRow kFamilyA_4003[] = {
    {0x0194, 3, 1992, 0}, {0x0195, 3, 1994, 0}, {0x0196, 3, 1996, 0}, {0x0197, 3, 1998, 0},
    {0x0198, 3, 2000, 0}, {0x0199, 3, 2002, 0}, {0x019A, 3, 2004, 0}, {0x019B, 3, 2006, 0},
    {0x019C, 3, 2008, 0}, {0x019D, 3, 2010, 0}, {0x019E, 3, 2012, 0}, {0x072A, 3, 2014, 0},
    {0x072B, 3, 2016, 0}, {0x072C, 3, 2018, 0}, {0x072D, 3, 2020, 0}, {0x072E, 3, 2022, 0},
    {0x072F, 3, 2024, 0}, {0x0730, 3, 2026, 0}, {0x0731, 3, 2028, 0}, {0x0732, 3, 2030, 0},
    {0x0733, 3, 2032, 0}, {0x0734, 3, 2034, 0}, {0x0735, 3, 2036, 0}, {0x0736, 3, 2038, 0},
    {0x0737, 3, 2040, 0}, {0x0738, 3, 2042, 0}, {0x0739, 3, 2044, 0}, {0x073A, 3, 2046, 0},
    {0x073B, 3, 2048, 0}, {0x073C, 3, 2050, 0}, {0x073D, 3, 2052, 0},
};
// These offsets (1992 to 2052) lie beyond the first rows of the 0x4004 table, which begin at 1876.
// Tables are therefore ordered by start version, not by offset.
static_assert(std::size(kFamilyA_4003) == 31);
static_assert(local_RowsValid(kFamilyA_4003));

// From 0x4004 (63 rows).
constexpr DmOldItemRow kFamilyA_4004[] = {
    {0x0510, 8, 1876, 0}, {0x0511, 8, 1877, 0}, {0x0512, 8, 1878, 0}, {0x0513, 8, 1879, 0},
    {0x0514, 8, 1880, 0}, {0x0515, 8, 1881, 0}, {0x015F, 3, 1882, 0}, {0x0160, 3, 1884, 0},
    {0x0161, 3, 1886, 0}, {0x0162, 3, 1888, 0}, {0x0163, 3, 1890, 0}, {0x0164, 3, 1892, 0},
    {0x0165, 9, 1896, 92}, {0x0175, 5, 1988, 0}, {0x0702, 3, 2060, 0}, {0x0703, 6, 2062, 258},
    {0x0704, 3, 2320, 0}, {0x0705, 6, 2322, 82}, {0x0706, 6, 2404, 166}, {0x0707, 6, 2570, 522},
    {0x0708, 3, 3092, 0}, {0x0709, 3, 3094, 0}, {0x070A, 3, 3096, 0}, {0x070B, 3, 3098, 0},
    {0x0178, 3, 3100, 0}, {0x0179, 3, 3102, 0}, {0x0726, 6, 3104, 258}, {0x070C, 3, 3362, 0},
    {0x070D, 6, 3364, 10}, {0x017B, 3, 3374, 0}, {0x070E, 6, 3376, 58}, {0x070F, 3, 3434, 0},
    {0x0710, 3, 3436, 0}, {0x0711, 3, 3438, 0}, {0x0712, 3, 3440, 0}, {0x0713, 3, 3442, 0},
    {0x0714, 3, 3444, 0}, {0x0715, 6, 3446, 10}, {0x0716, 3, 3456, 0}, {0x0717, 3, 3458, 0},
    {0x0718, 6, 3460, 120}, {0x0719, 6, 3580, 42}, {0x071A, 6, 3622, 42}, {0x071B, 6, 3664, 82},
    {0x071C, 6, 3746, 82}, {0x071D, 6, 3828, 418}, {0x071E, 6, 4246, 62}, {0x071F, 6, 4308, 62},
    {0x0176, 6, 4370, 258}, {0x0177, 6, 4628, 258}, {0x017C, 3, 4886, 0}, {0x017D, 3, 4888, 0},
    {0x017E, 3, 4890, 0}, {0x017F, 3, 4892, 0}, {0x0720, 3, 4894, 0}, {0x0721, 4, 4896, 0},
    {0x0722, 4, 4900, 0}, {0x0723, 4, 4904, 0}, {0x0724, 4, 4908, 0}, {0x0180, 3, 4912, 0},
    {0x0181, 3, 4914, 0}, {0x0182, 3, 4916, 0}, {0x0183, 3, 4918, 0},
};
// A text row's offset plus its size shows whether it runs into the next one: 0x0707 starts at 2570
// with 522 bytes and ends at 3092, exactly where 0x0708 begins.
static_assert(std::size(kFamilyA_4004) == 63);
static_assert(local_RowsValid(kFamilyA_4004));

// From 0x4005 (2 rows).
constexpr DmOldItemRow kFamilyA_4005[] = {
    {0x01B3, 6, 4924, 10}, {0x01B4, 6, 4934, 10},
};
// The last text ends at 4934 + 10 = 4944, the furthest byte that a family A row reaches.
static_assert(std::size(kFamilyA_4005) == 2);
static_assert(local_RowsValid(kFamilyA_4005));

// From 0x4006: no rows.
constexpr std::span<const DmOldItemRow> kFamilyA_4006{};
// An empty span stands in for the array, since standard C++ has no arrays of length zero.
static_assert(kFamilyA_4006.empty());

// From 0x4007: no rows.
constexpr std::span<const DmOldItemRow> kFamilyA_4007{};
// Without new rows this version still differs from 0x4006: the conversions reset 0x052C to its
// default up to 0x4006, while a 0x4007 devmode keeps the value read from 992.
static_assert(kFamilyA_4007.empty());

// From 0x5000 (182 rows).
constexpr DmOldItemRow kFamilyB_5000[] = {
    {0x0001, 6, 0, 64}, {0x0002, 3, 64, 0}, {0x0003, 3, 66, 0}, {0x0004, 3, 68, 0},
    {0x0005, 3, 70, 0}, {0x0006, 5, 72, 0}, {0x0007, 2, 76, 0}, {0x0008, 2, 78, 0},
    {0x0009, 2, 80, 0}, {0x000A, 2, 82, 0}, {0x000B, 2, 84, 0}, {0x000C, 2, 86, 0},
    {0x000D, 2, 88, 0}, {0x000E, 5, 90, 0}, {0x000F, 2, 92, 0}, {0x0010, 2, 94, 0},
    {0x0011, 2, 98, 0}, {0x0012, 2, 100, 0}, {0x0013, 6, 102, 64}, {0x0014, 2, 90, 0},
    {0x0015, 2, 96, 0}, {0x0016, 5, 188, 0}, {0x0017, 5, 192, 0}, {0x0018, 5, 196, 0},
    {0x0019, 5, 200, 0}, {0x0101, 3, 220, 0}, {0x0102, 3, 222, 0}, {0x0103, 6, 224, 64},
    {0x0104, 5, 288, 0}, {0x0105, 5, 292, 0}, {0x0106, 3, 296, 0}, {0x0107, 3, 298, 0},
    {0x0108, 3, 300, 0}, {0x0109, 3, 302, 0}, {0x010A, 3, 304, 0}, {0x010B, 3, 308, 0},
    {0x010C, 3, 310, 0}, {0x010D, 3, 312, 0}, {0x010E, 3, 316, 0}, {0x010F, 3, 318, 0},
    {0x0110, 3, 321, 0}, {0x0111, 5, 324, 0}, {0x0112, 2, 328, 0}, {0x0113, 2, 330, 0},
    {0x0114, 2, 332, 0}, {0x0115, 2, 334, 0}, {0x0116, 2, 336, 0}, {0x0117, 2, 338, 0},
    {0x0118, 2, 340, 0}, {0x0119, 2, 342, 0}, {0x011A, 2, 344, 0}, {0x011B, 2, 346, 0},
    {0x011C, 2, 348, 0}, {0x011D, 2, 350, 0}, {0x011E, 3, 372, 0}, {0x011F, 3, 373, 0},
    {0x0120, 3, 374, 0}, {0x0728, 6, 376, 258}, {0x0729, 6, 634, 258}, {0x0123, 3, 892, 0},
    {0x0124, 3, 893, 0}, {0x0125, 3, 894, 0}, {0x0126, 3, 895, 0}, {0x0127, 3, 896, 0},
    {0x0128, 3, 898, 0}, {0x0129, 6, 900, 66}, {0x012A, 6, 900, 66}, {0x012B, 6, 966, 130},
    {0x012C, 3, 1096, 0}, {0x012D, 5, 1100, 0}, {0x012E, 3, 1104, 0}, {0x012F, 3, 1106, 0},
    {0x0130, 9, 1108, 92}, {0x0140, 3, 1200, 0}, {0x0141, 3, 1201, 0}, {0x0142, 3, 1202, 0},
    {0x0143, 3, 1203, 0}, {0x0144, 3, 1204, 0}, {0x0145, 3, 1206, 0}, {0x0146, 3, 1208, 0},
    {0x0147, 3, 1210, 0}, {0x0148, 3, 1212, 0}, {0x0149, 6, 1213, 49}, {0x014A, 3, 1262, 0},
    {0x014B, 3, 1263, 0}, {0x014C, 3, 1264, 0}, {0x014D, 3, 1266, 0}, {0x014E, 3, 1268, 0},
    {0x014F, 3, 1269, 0}, {0x0150, 3, 1270, 0}, {0x0725, 6, 1272, 256}, {0x0152, 6, 1528, 18},
    {0x0153, 3, 1546, 0}, {0x0154, 6, 1548, 18}, {0x0155, 3, 1566, 0}, {0x0156, 3, 1567, 0},
    {0x0157, 3, 1568, 0}, {0x0158, 3, 1570, 0}, {0x0159, 3, 1572, 0}, {0x015A, 8, 1573, 0},
    {0x0727, 6, 1574, 50}, {0x015C, 3, 1624, 0}, {0x015D, 3, 1626, 0}, {0x015E, 3, 1628, 0},
    {0x015F, 3, 1630, 0}, {0x0160, 3, 1632, 0}, {0x0161, 3, 1634, 0}, {0x0162, 3, 1636, 0},
    {0x0163, 3, 1638, 0}, {0x0164, 3, 1640, 0}, {0x0165, 9, 1644, 92}, {0x0175, 5, 1736, 0},
    {0x0176, 6, 1798, 258}, {0x0177, 6, 2056, 258}, {0x0178, 3, 2314, 0}, {0x0179, 3, 2315, 0},
    {0x0726, 6, 2316, 258}, {0x017B, 3, 2574, 0}, {0x017C, 3, 2576, 0}, {0x017D, 3, 2578, 0},
    {0x017E, 3, 2579, 0}, {0x017F, 3, 2580, 0}, {0x0180, 3, 2582, 0}, {0x0181, 3, 2584, 0},
    {0x0182, 3, 2586, 0}, {0x0183, 3, 2587, 0}, {0x0184, 3, 306, 0}, {0x0185, 3, 314, 0},
    {0x0186, 3, 320, 0}, {0x0187, 3, 352, 0}, {0x0188, 5, 356, 0}, {0x0189, 5, 356, 0},
    {0x018A, 5, 356, 0}, {0x018B, 5, 360, 0}, {0x018C, 5, 360, 0}, {0x018D, 5, 360, 0},
    {0x018E, 5, 364, 0}, {0x018F, 5, 364, 0}, {0x0190, 5, 364, 0}, {0x0191, 5, 368, 0},
    {0x0192, 5, 368, 0}, {0x0193, 5, 368, 0}, {0x0194, 3, 1740, 0}, {0x0195, 3, 1741, 0},
    {0x0196, 3, 1742, 0}, {0x0197, 3, 1744, 0}, {0x0198, 3, 1746, 0}, {0x0199, 3, 1748, 0},
    {0x019A, 3, 1750, 0}, {0x019B, 3, 1754, 0}, {0x019C, 3, 1752, 0}, {0x019D, 3, 1753, 0},
    {0x019E, 3, 1756, 0}, {0x072A, 3, 1758, 0}, {0x072B, 3, 1760, 0}, {0x072C, 3, 1762, 0},
    {0x072D, 3, 1764, 0}, {0x072E, 3, 1766, 0}, {0x072F, 3, 1768, 0}, {0x0730, 3, 1770, 0},
    {0x0731, 3, 1772, 0}, {0x0732, 3, 1774, 0}, {0x0733, 3, 1776, 0}, {0x0734, 3, 1778, 0},
    {0x0735, 3, 1780, 0}, {0x0736, 3, 1782, 0}, {0x0737, 3, 1784, 0}, {0x0738, 3, 1786, 0},
    {0x0739, 3, 1788, 0}, {0x073A, 3, 1790, 0}, {0x073B, 3, 1792, 0}, {0x073C, 3, 1794, 0},
    {0x073D, 3, 1796, 0}, {0x01B3, 6, 2588, 10}, {0x01B4, 6, 2598, 10}, {0x01B5, 8, 2608, 0},
    {0x01B6, 8, 2609, 0}, {0x01B7, 8, 2610, 0}, {0x01B8, 8, 2611, 0}, {0x01B9, 8, 2612, 0},
    {0x01BA, 8, 2613, 0}, {0x01BB, 8, 2614, 0},
};
// Family B does not build on the family A tables, so this one lists the common settings again. The
// offsets agree up to 0x0103 at 224 and then part: 0x0106 is at 292 in family A and at 296 here.
static_assert(std::size(kFamilyB_5000) == 182);
// The rows follow neither id nor offset strictly: 0x0184 at 306 comes after 0x0183 at 2587. The
// offsets 288, 304 and 1203 are also read directly by local_BothFamilies and must change together
// with it.
static_assert(local_RowsValid(kFamilyB_5000));

// From 0x5001: no rows.
constexpr std::span<const DmOldItemRow> kFamilyB_5001{};
// The version matters to the conversions even without rows: setting 3 is overwritten with the
// layout version up to 0x5000, but not for 0x5001.
static_assert(kFamilyB_5001.empty());

// From 0x5002 (7 rows).
constexpr DmOldItemRow kFamilyB_5002[] = {
    {0x01BC, 8, 2620, 0}, {0x01BD, 8, 2621, 0}, {0x01BE, 8, 2622, 0}, {0x01BF, 8, 2623, 0},
    {0x01C0, 8, 2624, 0}, {0x01C1, 8, 2625, 0}, {0x01C2, 8, 2626, 0},
};
// Older layouts of both families have no rows for 0x01BC and 0x01BE, so local_BothFamilies derives
// them. Old media code 5 becomes 6 in 0x01BC, a code without a mapping leaves the default, and
// 0x01BE becomes 0 or 2.
static_assert(std::size(kFamilyB_5002) == 7);
static_assert(local_RowsValid(kFamilyB_5002));

// A table takes effect through its entry here. Layout 0x3001 has no entry of its own and uses
// those for 0x0100, 0x2000 and 0x3000; settings that first appear in later tables keep the
// defaults dm_StepUpOldDevmode put in, unless a conversion sets them.
constexpr DmOldItemTable kFamilyATables[] = {
    {0x0100, kFamilyA_0100},
    {0x2000, kFamilyA_2000},
    {0x3000, kFamilyA_3000},
    {0x3002, kFamilyA_3002},
    {0x4000, kFamilyA_4000},
    {0x4001, kFamilyA_4001},
    {0x4002, kFamilyA_4002},
    {0x4003, kFamilyA_4003},
    {0x4004, kFamilyA_4004},
    {0x4005, kFamilyA_4005},
    {0x4006, kFamilyA_4006},
    {0x4007, kFamilyA_4007},
};
// The count makes a forgotten or doubled entry stop the build; raise it together with the list.
static_assert(std::size(kFamilyATables) == 12);

constexpr DmOldItemTable kFamilyBTables[] = {
    {0x5000, kFamilyB_5000},
    {0x5001, kFamilyB_5001},
    {0x5002, kFamilyB_5002},
};
static_assert(std::size(kFamilyBTables) == 3);

// A family's tables start inside its range, in rising order.
constexpr bool local_TablesOrdered(const DmOldLayoutFamily& family) {
  // Starting from 0 means that a start version of 0 is refused as well.
  WORD previous = 0;
  for (const DmOldItemTable& table : family.tables) {
    if (table.startVersion < family.firstVersion || table.startVersion > family.lastVersion) return false;
    // Equal versions fail too, so two tables cannot share a start version. With 0x3002 placed
    // before 0x3000, the check fails at 0x3000.
    if (table.startVersion <= previous) return false;
    previous = table.startVersion;
  }
  // Without a table at the family's first version, the lowest layouts would be accepted but have
  // no rows. front() needs at least one table in the family.
  return family.tables.front().startVersion == family.firstVersion;
}

constexpr DmOldLayoutFamily kFamilies[] = {
    {DM_OLD_FAMILY_A_FIRST, DM_OLD_FAMILY_A_LAST, kFamilyATables},
    {DM_OLD_FAMILY_B_FIRST, DM_OLD_FAMILY_B_LAST, kFamilyBTables},
};
static_assert(local_TablesOrdered(kFamilies[0]) && local_TablesOrdered(kFamilies[1]));
// The ranges must not overlap; that is why a version matches one family at most in
// dm_FindOldLayoutFamily.
static_assert(kFamilies[0].lastVersion < kFamilies[1].firstVersion);

}  // namespace

// dm_FindOldLayoutFamily: the family of item tables for a layout version.
// version: DDMID 257 of the old devmode. Returns the last family whose
// range holds it, or null for a version that no family covers.
const DmOldLayoutFamily* dm_FindOldLayoutFamily(WORD version) {
  // Stays null when no range matches. Otherwise it points into the constant kFamilies array, so
  // the result lasts as long as the program and must not be freed.
  const DmOldLayoutFamily* found = nullptr;
  for (const DmOldLayoutFamily& family : kFamilies) {
    // Both ends are inclusive, and the version need not be the start of a table: 0x3001 lies
    // between two start versions and still finds family A.
    if (family.firstVersion <= version && version <= family.lastVersion) found = &family;
  }
  return found;
}
