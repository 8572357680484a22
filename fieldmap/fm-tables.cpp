// The field map's static tables: the place of every DDMID in the DriverDevmode,
// the NonDevBlock and the PrinterDataBuffer, and the bits of the flag DDMIDs.
//
// These places are a stored format (devmodes and printer data outlive any one
// build), so every row is spelled out, one row per DDMID, and the checks at the
// end of this file hold the tables to their counts and their areas at compile
// time.
#include "fm-tables.h"

#include <cstddef>
#include <iterator>

// A row: {DDMID, storage type, exposed type (0: none), reserved, offset, bytes},
// bytes being the capacity of a text or LOGFONTW field and 0 otherwise.

// The public DEVMODEW. 0x000E is dmPrintQuality (90) and dmYResolution (96)
// handled as one DWORD at 90; 0x0014 and 0x0015 name the two halves alone.
constexpr DmaFieldRow DevmodeTblPublic[] = {
    {0x0001, DDM_TYPE_WSTR, 0, 0, 0, 64},
    {0x0002, DDM_TYPE_WORD, 0, 0, 64, 0},
    {0x0003, DDM_TYPE_WORD, 0, 0, 66, 0},
    {0x0004, DDM_TYPE_WORD, 0, 0, 68, 0},
    {0x0005, DDM_TYPE_WORD, 0, 0, 70, 0},
    {0x0006, DDM_TYPE_DWORD, 0, 0, 72, 0},
    {0x0007, DDM_TYPE_SHORT, 0, 0, 76, 0},
    {0x0008, DDM_TYPE_SHORT, 0, 0, 78, 0},
    {0x0009, DDM_TYPE_SHORT, 0, 0, 80, 0},
    {0x000A, DDM_TYPE_SHORT, 0, 0, 82, 0},
    {0x000B, DDM_TYPE_SHORT, 0, 0, 84, 0},
    {0x000C, DDM_TYPE_SHORT, 0, 0, 86, 0},
    {0x000D, DDM_TYPE_SHORT, 0, 0, 88, 0},
    {0x000E, DDM_TYPE_DWORD, 0, 0, 90, 0},
    {0x000F, DDM_TYPE_SHORT, 0, 0, 92, 0},
    {0x0010, DDM_TYPE_SHORT, 0, 0, 94, 0},
    {0x0011, DDM_TYPE_SHORT, 0, 0, 98, 0},
    {0x0012, DDM_TYPE_SHORT, 0, 0, 100, 0},
    {0x0013, DDM_TYPE_WSTR, 0, 0, 102, 64},
    {0x0014, DDM_TYPE_SHORT, 0, 0, 90, 0},
    {0x0015, DDM_TYPE_SHORT, 0, 0, 96, 0},
    {0x0016, DDM_TYPE_DWORD, 0, 0, 188, 0},
    {0x0017, DDM_TYPE_DWORD, 0, 0, 192, 0},
    {0x0018, DDM_TYPE_DWORD, 0, 0, 196, 0},
    {0x0019, DDM_TYPE_DWORD, 0, 0, 200, 0},
    {},
};

// The private part behind the DEVMODEW. 0x0129 and 0x012A name one string.
constexpr DmaFieldRow DevmodeTblPrivate1[] = {
    // 0x0101-0x0102: from 220, step 2
    {0x0101, DDM_TYPE_WORD, 0, 0, 220, 0},
    {0x0102, DDM_TYPE_WORD, 0, 0, 222, 0},
    {0x0103, DDM_TYPE_WSTR, 0, 0, 224, 64},
    // 0x0104-0x0105: from 288, step 4
    {0x0104, DDM_TYPE_DWORD, 0, 0, 288, 0},
    {0x0105, DDM_TYPE_DWORD, 0, 0, 292, 0},
    // 0x0106-0x0107: from 296, step 2
    {0x0106, DDM_TYPE_WORD, 0, 0, 296, 0},
    {0x0107, DDM_TYPE_WORD, 0, 0, 298, 0},
    {0x0108, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 300, 0},
    // 0x0109-0x010A: from 302, step 2
    {0x0109, DDM_TYPE_WORD, 0, 0, 302, 0},
    {0x010A, DDM_TYPE_WORD, 0, 0, 304, 0},
    {0x010B, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 308, 0},
    // 0x010C-0x010D: from 310, step 2
    {0x010C, DDM_TYPE_WORD, 0, 0, 310, 0},
    {0x010D, DDM_TYPE_WORD, 0, 0, 312, 0},
    {0x010E, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 316, 0},
    {0x010F, DDM_TYPE_WORD, 0, 0, 318, 0},
    {0x0110, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 321, 0},
    {0x0111, DDM_TYPE_DWORD, 0, 0, 324, 0},
    // 0x0112-0x011D: from 328, step 2
    {0x0112, DDM_TYPE_SHORT, 0, 0, 328, 0},
    {0x0113, DDM_TYPE_SHORT, 0, 0, 330, 0},
    {0x0114, DDM_TYPE_SHORT, 0, 0, 332, 0},
    {0x0115, DDM_TYPE_SHORT, 0, 0, 334, 0},
    {0x0116, DDM_TYPE_SHORT, 0, 0, 336, 0},
    {0x0117, DDM_TYPE_SHORT, 0, 0, 338, 0},
    {0x0118, DDM_TYPE_SHORT, 0, 0, 340, 0},
    {0x0119, DDM_TYPE_SHORT, 0, 0, 342, 0},
    {0x011A, DDM_TYPE_SHORT, 0, 0, 344, 0},
    {0x011B, DDM_TYPE_SHORT, 0, 0, 346, 0},
    {0x011C, DDM_TYPE_SHORT, 0, 0, 348, 0},
    {0x011D, DDM_TYPE_SHORT, 0, 0, 350, 0},
    // 0x011E-0x0120: from 372, step 1
    {0x011E, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 372, 0},
    {0x011F, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 373, 0},
    {0x0120, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 374, 0},
    // 0x0123-0x0127: from 375, step 1
    {0x0123, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 375, 0},
    {0x0124, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 376, 0},
    {0x0125, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 377, 0},
    {0x0126, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 378, 0},
    {0x0127, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 379, 0},
    {0x0128, DDM_TYPE_WORD, 0, 0, 380, 0},
    {0x0129, DDM_TYPE_WSTR, 0, 0, 382, 66},
    {0x012A, DDM_TYPE_WSTR, 0, 0, 382, 66},
    {0x012B, DDM_TYPE_WSTR, 0, 0, 448, 130},
    {0x012C, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 578, 0},
    {0x012D, DDM_TYPE_DWORD, 0, 0, 580, 0},
    {0x012E, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 584, 0},
    {0x012F, DDM_TYPE_WORD, 0, 0, 586, 0},
    {},
};

// 0x0130 is the first LOGFONTW, the rows after it its members one by one;
// 0x0137 is a second name of its lfEscapement. 0x0149 holds ANSI bytes
// though it is kept as text.
constexpr DmaFieldRow DevmodeTblPrivate2[] = {
    {0x0130, DDM_TYPE_LOGFONT, 0, 0, 588, 92},
    {0x0131, DDM_TYPE_WSTR, 0, 0, 616, 64},
    // 0x0132-0x0133: from 588, step 16
    {0x0132, DDM_TYPE_LONG, 0, 0, 588, 0},
    {0x0133, DDM_TYPE_LONG, 0, 0, 604, 0},
    {0x0134, DDM_TYPE_BYTE, 0, 0, 608, 0},
    // 0x0135-0x0136: from 596, step 4
    {0x0135, DDM_TYPE_LONG, 0, 0, 596, 0},
    {0x0136, DDM_TYPE_LONG, 0, 0, 600, 0},
    {0x0137, DDM_TYPE_LONG, 0, 0, 596, 0},
    // 0x0138-0x013E: from 609, step 1
    {0x0138, DDM_TYPE_BYTE, 0, 0, 609, 0},
    {0x0139, DDM_TYPE_BYTE, 0, 0, 610, 0},
    {0x013A, DDM_TYPE_BYTE, 0, 0, 611, 0},
    {0x013B, DDM_TYPE_BYTE, 0, 0, 612, 0},
    {0x013C, DDM_TYPE_BYTE, 0, 0, 613, 0},
    {0x013D, DDM_TYPE_BYTE, 0, 0, 614, 0},
    {0x013E, DDM_TYPE_BYTE, 0, 0, 615, 0},
    {0x013F, DDM_TYPE_LONG, 0, 0, 592, 0},
    // 0x0140-0x0143: from 680, step 1
    {0x0140, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 680, 0},
    {0x0141, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 681, 0},
    {0x0142, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 682, 0},
    {0x0143, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 683, 0},
    {0x0144, DDM_TYPE_WORD, 0, 0, 684, 0},
    {0x0145, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 686, 0},
    // 0x0146-0x0147: from 688, step 2
    {0x0146, DDM_TYPE_WORD, 0, 0, 688, 0},
    {0x0147, DDM_TYPE_WORD, 0, 0, 690, 0},
    {0x0148, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 692, 0},
    {0x0149, DDM_TYPE_WSTR, 0, 0, 693, 49},
    // 0x014A-0x014C: from 742, step 1
    {0x014A, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 742, 0},
    {0x014B, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 743, 0},
    {0x014C, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 744, 0},
    {0x014D, DDM_TYPE_WORD, 0, 0, 746, 0},
    // 0x014E-0x0150: from 748, step 1
    {0x014E, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 748, 0},
    {0x014F, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 749, 0},
    {0x0150, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 750, 0},
    {0x0152, DDM_TYPE_WSTR, 0, 0, 752, 18},
    {0x0153, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 770, 0},
    {0x0154, DDM_TYPE_WSTR, 0, 0, 772, 18},
    // 0x0155-0x0157: from 790, step 1
    {0x0155, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 790, 0},
    {0x0156, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 791, 0},
    {0x0157, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 792, 0},
    {0x0158, DDM_TYPE_WORD, 0, 0, 794, 0},
    {0x0159, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 796, 0},
    {0x015A, DDM_TYPE_BYTE, 0, 0, 797, 0},
    // 0x015C-0x015F: from 798, step 2
    {0x015C, DDM_TYPE_WORD, 0, 0, 798, 0},
    {0x015D, DDM_TYPE_WORD, 0, 0, 800, 0},
    {0x015E, DDM_TYPE_WORD, 0, 0, 802, 0},
    {0x015F, DDM_TYPE_WORD, 0, 0, 804, 0},
    {},
};

// 0x0165 is the second LOGFONTW and its members follow; 0x016C is a second
// name of its lfEscapement. 0x0184-0x0187 fill gaps of the first private rows;
// 0x0188 and on each address one byte of the DWORD at their offset.
constexpr DmaFieldRow DevmodeTblPrivate3[] = {
    // 0x0160-0x0164: from 806, step 2
    {0x0160, DDM_TYPE_WORD, 0, 0, 806, 0},
    {0x0161, DDM_TYPE_WORD, 0, 0, 808, 0},
    {0x0162, DDM_TYPE_WORD, 0, 0, 810, 0},
    {0x0163, DDM_TYPE_WORD, 0, 0, 812, 0},
    {0x0164, DDM_TYPE_WORD, 0, 0, 814, 0},
    {0x0165, DDM_TYPE_LOGFONT, 0, 0, 816, 92},
    {0x0166, DDM_TYPE_WSTR, 0, 0, 844, 64},
    // 0x0167-0x0168: from 816, step 16
    {0x0167, DDM_TYPE_LONG, 0, 0, 816, 0},
    {0x0168, DDM_TYPE_LONG, 0, 0, 832, 0},
    {0x0169, DDM_TYPE_BYTE, 0, 0, 836, 0},
    // 0x016A-0x016B: from 824, step 4
    {0x016A, DDM_TYPE_LONG, 0, 0, 824, 0},
    {0x016B, DDM_TYPE_LONG, 0, 0, 828, 0},
    {0x016C, DDM_TYPE_LONG, 0, 0, 824, 0},
    // 0x016D-0x0173: from 837, step 1
    {0x016D, DDM_TYPE_BYTE, 0, 0, 837, 0},
    {0x016E, DDM_TYPE_BYTE, 0, 0, 838, 0},
    {0x016F, DDM_TYPE_BYTE, 0, 0, 839, 0},
    {0x0170, DDM_TYPE_BYTE, 0, 0, 840, 0},
    {0x0171, DDM_TYPE_BYTE, 0, 0, 841, 0},
    {0x0172, DDM_TYPE_BYTE, 0, 0, 842, 0},
    {0x0173, DDM_TYPE_BYTE, 0, 0, 843, 0},
    {0x0174, DDM_TYPE_LONG, 0, 0, 820, 0},
    {0x0175, DDM_TYPE_DWORD, 0, 0, 908, 0},
    // 0x0176-0x0177: from 930, step 258
    {0x0176, DDM_TYPE_WSTR, 0, 0, 930, 258},
    {0x0177, DDM_TYPE_WSTR, 0, 0, 1188, 258},
    // 0x0178-0x0179: from 1446, step 1
    {0x0178, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1446, 0},
    {0x0179, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1447, 0},
    {0x017B, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1448, 0},
    {0x017C, DDM_TYPE_WORD, 0, 0, 1450, 0},
    // 0x017D-0x017F: from 1452, step 1
    {0x017D, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1452, 0},
    {0x017E, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1453, 0},
    {0x017F, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1454, 0},
    // 0x0180-0x0181: from 1456, step 2
    {0x0180, DDM_TYPE_WORD, 0, 0, 1456, 0},
    {0x0181, DDM_TYPE_WORD, 0, 0, 1458, 0},
    // 0x0182-0x0183: from 1460, step 1
    {0x0182, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1460, 0},
    {0x0183, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1461, 0},
    // 0x0184-0x0185: from 306, step 8
    {0x0184, DDM_TYPE_WORD, 0, 0, 306, 0},
    {0x0185, DDM_TYPE_WORD, 0, 0, 314, 0},
    // 0x0186-0x0187: from 320, step 32
    {0x0186, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 320, 0},
    {0x0187, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 352, 0},
    {0x0188, DDM_TYPE_DWORD, 0, 0, 356, 0},
    {0x0189, DDM_TYPE_DWORD, 0, 0, 356, 0},
    {0x018A, DDM_TYPE_DWORD, 0, 0, 356, 0},
    {0x018B, DDM_TYPE_DWORD, 0, 0, 360, 0},
    {0x018C, DDM_TYPE_DWORD, 0, 0, 360, 0},
    {0x018D, DDM_TYPE_DWORD, 0, 0, 360, 0},
    {0x018E, DDM_TYPE_DWORD, 0, 0, 364, 0},
    {0x018F, DDM_TYPE_DWORD, 0, 0, 364, 0},
    {},
};

// 0x0190-0x0193 end the byte-addressed DWORDs at 364 and 368.
constexpr DmaFieldRow DevmodeTblPrivate4[] = {
    {0x0190, DDM_TYPE_DWORD, 0, 0, 364, 0},
    {0x0191, DDM_TYPE_DWORD, 0, 0, 368, 0},
    {0x0192, DDM_TYPE_DWORD, 0, 0, 368, 0},
    {0x0193, DDM_TYPE_DWORD, 0, 0, 368, 0},
    // 0x0194-0x0196: from 912, step 1
    {0x0194, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 912, 0},
    {0x0195, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 913, 0},
    {0x0196, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 914, 0},
    // 0x0197-0x019A: from 916, step 2
    {0x0197, DDM_TYPE_WORD, 0, 0, 916, 0},
    {0x0198, DDM_TYPE_WORD, 0, 0, 918, 0},
    {0x0199, DDM_TYPE_WORD, 0, 0, 920, 0},
    {0x019A, DDM_TYPE_WORD, 0, 0, 922, 0},
    {0x019B, DDM_TYPE_WORD, 0, 0, 926, 0},
    // 0x019C-0x019D: from 924, step 1
    {0x019C, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 924, 0},
    {0x019D, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 925, 0},
    {0x019E, DDM_TYPE_WORD, 0, 0, 928, 0},
    // 0x01B3-0x01B4: from 1462, step 10
    {0x01B3, DDM_TYPE_WSTR, 0, 0, 1462, 10},
    {0x01B4, DDM_TYPE_WSTR, 0, 0, 1472, 10},
    // 0x01B5-0x01BF: from 1482, step 1
    {0x01B5, DDM_TYPE_BYTE, 0, 0, 1482, 0},
    {0x01B6, DDM_TYPE_BYTE, 0, 0, 1483, 0},
    {0x01B7, DDM_TYPE_BYTE, 0, 0, 1484, 0},
    {0x01B8, DDM_TYPE_BYTE, 0, 0, 1485, 0},
    {0x01B9, DDM_TYPE_BYTE, 0, 0, 1486, 0},
    {0x01BA, DDM_TYPE_BYTE, 0, 0, 1487, 0},
    {0x01BB, DDM_TYPE_BYTE, 0, 0, 1488, 0},
    {0x01BC, DDM_TYPE_BYTE, 0, 0, 1489, 0},
    {0x01BD, DDM_TYPE_BYTE, 0, 0, 1490, 0},
    {0x01BE, DDM_TYPE_BYTE, 0, 0, 1491, 0},
    {0x01BF, DDM_TYPE_BYTE, 0, 0, 1492, 0},
    {},
};

// Holds 0x01C0-0x01D1 without a gap, 18 rows in DDMID order. The offsets are not in order (0x01C7
// is at 1507, 0x01C8 at 1504), so the place of a row in the table follows from its DDMID and never
// from its offset.
constexpr DmaFieldRow DevmodeTblPrivate5[] = {
    // 0x01C0-0x01C2: from 1493, step 1
    {0x01C0, DDM_TYPE_BYTE, 0, 0, 1493, 0},
    {0x01C1, DDM_TYPE_BYTE, 0, 0, 1494, 0},
    {0x01C2, DDM_TYPE_BYTE, 0, 0, 1495, 0},
    // 0x01C3-0x01C4: from 1500, step 1
    {0x01C3, DDM_TYPE_BYTE, 0, 0, 1500, 0},
    {0x01C4, DDM_TYPE_BYTE, 0, 0, 1501, 0},
    {0x01C5, DDM_TYPE_WORD, 0, 0, 1502, 0},
    // 0x01C6-0x01C7: from 1506, step 1
    {0x01C6, DDM_TYPE_BYTE, 0, 0, 1506, 0},
    {0x01C7, DDM_TYPE_BYTE, 0, 0, 1507, 0},
    {0x01C8, DDM_TYPE_BYTE, DDM_TYPE_WORD, 0, 1504, 0},
    // 0x01C9-0x01CA: from 1505, step 3
    {0x01C9, DDM_TYPE_BYTE, 0, 0, 1505, 0},
    {0x01CA, DDM_TYPE_BYTE, 0, 0, 1508, 0},
    {0x01CB, DDM_TYPE_BYTE, 0, 0, 1509, 0},
    // 0x01CC-0x01CD: from 1510, step 2
    {0x01CC, DDM_TYPE_SHORT, 0, 0, 1510, 0},
    {0x01CD, DDM_TYPE_SHORT, 0, 0, 1512, 0},
    {0x01CE, DDM_TYPE_DWORD, 0, 0, 1516, 0},
    // 0x01CF-0x01D1: from 1524, step 8
    {0x01CF, DDM_TYPE_BYTE, 0, 0, 1524, 0},
    {0x01D0, DDM_TYPE_BYTE, 0, 0, 1532, 0},
    {0x01D1, DDM_TYPE_BYTE, 0, 0, 1540, 0},
    {},
};

// One bit each of the flag words at 288 (0x0104), 292 (0x0105) and 1516
// (0x01CE); the offset is the word's and the bit comes from DevmodeBitFlagTbl.
constexpr DmaFieldRow DevmodeTblBitFlag[] = {
    // Bits of the word at 288.
    {0x0501, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0502, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0503, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0504, DDM_TYPE_FLAGS, DDM_TYPE_DWORD, 0, 288, 0},
    {0x0505, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0506, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0507, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0508, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0509, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x050A, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x050B, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x050C, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x050D, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x050E, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x050F, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0510, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0511, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0512, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0513, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0514, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0515, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0516, DDM_TYPE_FLAGS, DDM_TYPE_BYTE, 0, 288, 0},
    {0x0517, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0518, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0519, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x051A, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x051B, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x051C, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x051D, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x051E, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x051F, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    {0x0520, DDM_TYPE_FLAGS, 0, 0, 288, 0},
    // Bits of the word at 292.
    {0x0521, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0522, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0523, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0524, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0525, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0526, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0527, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0528, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0529, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x052A, DDM_TYPE_FLAGS, DDM_TYPE_WORD, 0, 292, 0},
    {0x052B, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x052C, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x052D, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x052E, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x052F, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0530, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0531, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0532, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0533, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0534, DDM_TYPE_FLAGS, DDM_TYPE_WORD, 0, 292, 0},
    {0x0535, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0536, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0537, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0538, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0539, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x053A, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x053B, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x053C, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x053D, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x053E, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x053F, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    {0x0540, DDM_TYPE_FLAGS, 0, 0, 292, 0},
    // Bits of the word at 1516.
    {0x0541, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0542, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0543, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0544, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0545, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0546, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0547, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0548, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0549, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x054A, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x054B, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x054C, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x054D, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x054E, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x054F, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0550, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0551, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0552, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0553, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0554, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0555, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0556, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0557, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0558, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0559, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x055A, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x055B, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x055C, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x055D, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x055E, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x055F, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {0x0560, DDM_TYPE_FLAGS, 0, 0, 1516, 0},
    {},
};

// The NonDevBlock kept behind the DriverDevmode; offsets count from its start.
constexpr DmaFieldRow NonDevDatTbl[] = {
    // 0x0701-0x0702: from 0, step 2
    {0x0701, DDM_TYPE_WORD, 0, 0, 0, 0},
    {0x0702, DDM_TYPE_WORD, 0, 0, 2, 0},
    {0x0703, DDM_TYPE_WSTR, 0, 0, 4, 258},
    {0x0704, DDM_TYPE_WORD, 0, 0, 262, 0},
    {0x0705, DDM_TYPE_WSTR, 0, 0, 264, 82},
    {0x0706, DDM_TYPE_WSTR, 0, 0, 346, 166},
    {0x0707, DDM_TYPE_WSTR, 0, 0, 512, 522},
    // 0x0708-0x070C: from 1034, step 2
    {0x0708, DDM_TYPE_WORD, 0, 0, 1034, 0},
    {0x0709, DDM_TYPE_WORD, 0, 0, 1036, 0},
    {0x070A, DDM_TYPE_WORD, 0, 0, 1038, 0},
    {0x070B, DDM_TYPE_WORD, 0, 0, 1040, 0},
    {0x070C, DDM_TYPE_WORD, 0, 0, 1042, 0},
    {0x070D, DDM_TYPE_WSTR, 0, 0, 1044, 10},
    {0x070E, DDM_TYPE_WSTR, 0, 0, 1054, 58},
    // 0x070F-0x0714: from 1112, step 2
    {0x070F, DDM_TYPE_WORD, 0, 0, 1112, 0},
    {0x0710, DDM_TYPE_WORD, 0, 0, 1114, 0},
    {0x0711, DDM_TYPE_WORD, 0, 0, 1116, 0},
    {0x0712, DDM_TYPE_WORD, 0, 0, 1118, 0},
    {0x0713, DDM_TYPE_WORD, 0, 0, 1120, 0},
    {0x0714, DDM_TYPE_WORD, 0, 0, 1122, 0},
    {0x0715, DDM_TYPE_WSTR, 0, 0, 1124, 10},
    // 0x0716-0x0717: from 1134, step 2
    {0x0716, DDM_TYPE_WORD, 0, 0, 1134, 0},
    {0x0717, DDM_TYPE_WORD, 0, 0, 1136, 0},
    {0x0718, DDM_TYPE_WSTR, 0, 0, 1138, 120},
    // 0x0719-0x071A: from 1258, step 42
    {0x0719, DDM_TYPE_WSTR, 0, 0, 1258, 42},
    {0x071A, DDM_TYPE_WSTR, 0, 0, 1300, 42},
    // 0x071B-0x071C: from 1342, step 82
    {0x071B, DDM_TYPE_WSTR, 0, 0, 1342, 82},
    {0x071C, DDM_TYPE_WSTR, 0, 0, 1424, 82},
    {0x071D, DDM_TYPE_WSTR, 0, 0, 1506, 418},
    // 0x071E-0x071F: from 1924, step 62
    {0x071E, DDM_TYPE_WSTR, 0, 0, 1924, 62},
    {0x071F, DDM_TYPE_WSTR, 0, 0, 1986, 62},
    {0x0720, DDM_TYPE_WORD, 0, 0, 2048, 0},
    // 0x0721-0x0724: from 2052, step 4
    {0x0721, DDM_TYPE_INT, 0, 0, 2052, 0},
    {0x0722, DDM_TYPE_INT, 0, 0, 2056, 0},
    {0x0723, DDM_TYPE_INT, 0, 0, 2060, 0},
    {0x0724, DDM_TYPE_INT, 0, 0, 2064, 0},
    {0x0725, DDM_TYPE_WSTR, 0, 0, 2072, 256},
    {0x0726, DDM_TYPE_WSTR, 0, 0, 2328, 258},
    {0x0727, DDM_TYPE_WSTR, 0, 0, 2586, 50},
    // 0x0728-0x0729: from 2636, step 258
    {0x0728, DDM_TYPE_WSTR, 0, 0, 2636, 258},
    {0x0729, DDM_TYPE_WSTR, 0, 0, 2894, 258},
    // 0x072A-0x073D: from 3152, step 2
    {0x072A, DDM_TYPE_WORD, 0, 0, 3152, 0},
    {0x072B, DDM_TYPE_WORD, 0, 0, 3154, 0},
    {0x072C, DDM_TYPE_WORD, 0, 0, 3156, 0},
    {0x072D, DDM_TYPE_WORD, 0, 0, 3158, 0},
    {0x072E, DDM_TYPE_WORD, 0, 0, 3160, 0},
    {0x072F, DDM_TYPE_WORD, 0, 0, 3162, 0},
    {0x0730, DDM_TYPE_WORD, 0, 0, 3164, 0},
    {0x0731, DDM_TYPE_WORD, 0, 0, 3166, 0},
    {0x0732, DDM_TYPE_WORD, 0, 0, 3168, 0},
    {0x0733, DDM_TYPE_WORD, 0, 0, 3170, 0},
    {0x0734, DDM_TYPE_WORD, 0, 0, 3172, 0},
    {0x0735, DDM_TYPE_WORD, 0, 0, 3174, 0},
    {0x0736, DDM_TYPE_WORD, 0, 0, 3176, 0},
    {0x0737, DDM_TYPE_WORD, 0, 0, 3178, 0},
    {0x0738, DDM_TYPE_WORD, 0, 0, 3180, 0},
    {0x0739, DDM_TYPE_WORD, 0, 0, 3182, 0},
    {0x073A, DDM_TYPE_WORD, 0, 0, 3184, 0},
    {0x073B, DDM_TYPE_WORD, 0, 0, 3186, 0},
    {0x073C, DDM_TYPE_WORD, 0, 0, 3188, 0},
    {0x073D, DDM_TYPE_WORD, 0, 0, 3190, 0},
    {0x073E, DDM_TYPE_WSTR, 0, 0, 3196, 2},
    {0x073F, DDM_TYPE_DWORD, 0, 0, 3200, 0},
    {0x0740, DDM_TYPE_WORD, 0, 0, 3204, 0},
    {0x0741, DDM_TYPE_WSTR, 0, 0, 3206, 522},
    {0x0742, DDM_TYPE_WSTR, 0, 0, 3732, 58},
    // 0x0743-0x0744: from 3790, step 2
    {0x0743, DDM_TYPE_WORD, 0, 0, 3790, 0},
    {0x0744, DDM_TYPE_WORD, 0, 0, 3792, 0},
    // 0x0745-0x0746: from 3800, step 8
    {0x0745, DDM_TYPE_BYTE, 0, 0, 3800, 0},
    {0x0746, DDM_TYPE_BYTE, 0, 0, 3808, 0},
    {},
};

// Printer-data option bits (words at 8 and 4444, bits in OptionTbl) and bytes.
constexpr DmaFieldRow PrtDataTblOption[] = {
    // Bits of the word at 8.
    {0x1001, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1002, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1003, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1004, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1005, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1006, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1007, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1008, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1009, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x100A, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x100B, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x100C, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x100D, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x100E, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x100F, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1010, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1011, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1012, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1013, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1014, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1015, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1016, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1017, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1018, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1019, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x101A, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x101B, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x101C, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x101D, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x101E, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x101F, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    {0x1020, DDM_TYPE_FLAGS, 0, 0, 8, 0},
    // Bits of the word at 4444.
    {0x1021, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1022, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1023, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1024, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1025, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1026, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1027, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1028, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1029, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x102A, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x102B, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x102C, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x102D, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x102E, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x102F, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1030, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1031, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1032, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1033, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1034, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1035, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1036, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1037, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1038, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1039, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x103A, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x103B, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x103C, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x103D, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x103E, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x103F, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    {0x1040, DDM_TYPE_FLAGS, 0, 0, 4444, 0},
    // 0x1101-0x1103: from 3048, step 1
    {0x1101, DDM_TYPE_BYTE, 0, 0, 3048, 0},
    {0x1102, DDM_TYPE_BYTE, 0, 0, 3049, 0},
    {0x1103, DDM_TYPE_BYTE, 0, 0, 3050, 0},
    // 0x1104-0x1106: from 4428, step 1
    {0x1104, DDM_TYPE_BYTE, 0, 0, 4428, 0},
    {0x1105, DDM_TYPE_BYTE, 0, 0, 4429, 0},
    {0x1106, DDM_TYPE_BYTE, 0, 0, 4430, 0},
    // 0x1107-0x1108: from 4436, step 12
    {0x1107, DDM_TYPE_BYTE, 0, 0, 4436, 0},
    {0x1108, DDM_TYPE_BYTE, 0, 0, 4448, 0},
    // 0x1109-0x110A: from 4449, step 11
    {0x1109, DDM_TYPE_BYTE, 0, 0, 4449, 0},
    {0x110A, DDM_TYPE_BYTE, 0, 0, 4460, 0},
    {},
};

// Bits of the word at 2988; the bits come from PrinterDataBitFlagTbl.
constexpr DmaFieldRow PrtDataTblBitFlag[] = {
    // Bits of the word at 2988.
    {0x1201, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1202, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1203, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1204, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1205, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1206, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1207, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1208, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1209, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x120A, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x120B, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x120C, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x120D, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x120E, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x120F, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1210, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1211, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1212, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1213, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1214, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1215, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1216, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1217, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1218, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1219, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x121A, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x121B, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x121C, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x121D, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x121E, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x121F, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {0x1220, DDM_TYPE_FLAGS, 0, 0, 2988, 0},
    {},
};

// Printer-data settings. 0x1430-0x1435 and 0x1442 are whole flag words.
constexpr DmaFieldRow PrtDataTblInit[] = {
    {0x1401, DDM_TYPE_WSTR, 0, 0, 18, 66},
    {0x1403, DDM_TYPE_WORD, 0, 0, 884, 0},
    // 0x1405-0x1406: from 888, step 2
    {0x1405, DDM_TYPE_WORD, 0, 0, 888, 0},
    {0x1406, DDM_TYPE_WORD, 0, 0, 890, 0},
    {0x1407, DDM_TYPE_WORD, 0, 0, 16, 0},
    {0x1409, DDM_TYPE_WSTR, 0, 0, 1134, 50},
    {0x140A, DDM_TYPE_WSTR, 0, 0, 1098, 10},
    // 0x140B-0x140C: from 1108, step 2
    {0x140B, DDM_TYPE_WORD, 0, 0, 1108, 0},
    {0x140C, DDM_TYPE_WORD, 0, 0, 1110, 0},
    // 0x140E-0x140F: from 1120, step 2
    {0x140E, DDM_TYPE_WORD, 0, 0, 1120, 0},
    {0x140F, DDM_TYPE_WORD, 0, 0, 1122, 0},
    // 0x1410-0x1411: from 1132, step 56
    {0x1410, DDM_TYPE_WORD, 0, 0, 1132, 0},
    {0x1411, DDM_TYPE_WORD, 0, 0, 1188, 0},
    {0x1412, DDM_TYPE_BYTE, 0, 0, 1196, 0},
    {0x1415, DDM_TYPE_WSTR, 0, 0, 1208, 12},
    {0x1416, DDM_TYPE_WORD, 0, 0, 1220, 0},
    {0x1417, DDM_TYPE_WSTR, 0, 0, 1222, 12},
    // 0x1418-0x1419: from 1234, step 2
    {0x1418, DDM_TYPE_WORD, 0, 0, 1234, 0},
    {0x1419, DDM_TYPE_WORD, 0, 0, 1236, 0},
    {0x141A, DDM_TYPE_WORD, 0, 0, 1244, 0},
    {0x141B, DDM_TYPE_WSTR, 0, 0, 1246, 258},
    {0x141C, DDM_TYPE_WSTR, 0, 0, 1508, 26},
    {0x141D, DDM_TYPE_BYTE, 0, 0, 1534, 0},
    {0x141E, DDM_TYPE_WSTR, 0, 0, 1536, 66},
    {0x1420, DDM_TYPE_WSTR, 0, 0, 2992, 26},
    // 0x1421-0x1422: from 3024, step 8
    {0x1421, DDM_TYPE_BYTE, 0, 0, 3024, 0},
    {0x1422, DDM_TYPE_BYTE, 0, 0, 3032, 0},
    // 0x1423-0x1426: from 3034, step 2
    {0x1423, DDM_TYPE_WORD, 0, 0, 3034, 0},
    {0x1424, DDM_TYPE_WORD, 0, 0, 3036, 0},
    {0x1425, DDM_TYPE_WORD, 0, 0, 3038, 0},
    {0x1426, DDM_TYPE_WORD, 0, 0, 3040, 0},
    // 0x1427-0x1429: from 3052, step 34
    {0x1427, DDM_TYPE_WSTR, 0, 0, 3052, 34},
    {0x1428, DDM_TYPE_WSTR, 0, 0, 3086, 34},
    {0x1429, DDM_TYPE_WSTR, 0, 0, 3120, 34},
    // 0x142A-0x142B: from 3836, step 8
    {0x142A, DDM_TYPE_BYTE, 0, 0, 3836, 0},
    {0x142B, DDM_TYPE_BYTE, 0, 0, 3844, 0},
    // 0x142C-0x142D: from 3845, step 1
    {0x142C, DDM_TYPE_BYTE, 0, 0, 3845, 0},
    {0x142D, DDM_TYPE_BYTE, 0, 0, 3846, 0},
    // 0x142E-0x142F: from 3848, step 66
    {0x142E, DDM_TYPE_WSTR, 0, 0, 3848, 66},
    {0x142F, DDM_TYPE_WSTR, 0, 0, 3914, 66},
    // 0x1430-0x1435: from 3980, step 4
    {0x1430, DDM_TYPE_FLAGS, 0, 0, 3980, 0},
    {0x1431, DDM_TYPE_FLAGS, 0, 0, 3984, 0},
    {0x1432, DDM_TYPE_FLAGS, 0, 0, 3988, 0},
    {0x1433, DDM_TYPE_FLAGS, 0, 0, 3992, 0},
    {0x1434, DDM_TYPE_FLAGS, 0, 0, 3996, 0},
    {0x1435, DDM_TYPE_FLAGS, 0, 0, 4000, 0},
    {0x1436, DDM_TYPE_WSTR, 0, 0, 4004, 66},
    {0x1437, DDM_TYPE_WSTR, 0, 0, 4070, 34},
    {0x1438, DDM_TYPE_WSTR, 0, 0, 4104, 66},
    {0x1439, DDM_TYPE_BYTE, 0, 0, 4170, 0},
    {0x143A, DDM_TYPE_WORD, 0, 0, 4172, 0},
    // 0x143B-0x143C: from 4174, step 50
    {0x143B, DDM_TYPE_WSTR, 0, 0, 4174, 50},
    {0x143C, DDM_TYPE_WSTR, 0, 0, 4224, 50},
    // 0x143D-0x143E: from 4274, step 34
    {0x143D, DDM_TYPE_WSTR, 0, 0, 4274, 34},
    {0x143E, DDM_TYPE_WSTR, 0, 0, 4308, 34},
    {0x143F, DDM_TYPE_BYTE, 0, 0, 4342, 0},
    {0x1440, DDM_TYPE_WSTR, 0, 0, 4344, 50},
    {0x1441, DDM_TYPE_WSTR, 0, 0, 4394, 34},
    {0x1442, DDM_TYPE_FLAGS, 0, 0, 4452, 0},
    // 0x1443-0x144E: from 4462, step 2
    {0x1443, DDM_TYPE_WORD, 0, 0, 4462, 0},
    {0x1444, DDM_TYPE_WORD, 0, 0, 4464, 0},
    {0x1445, DDM_TYPE_WORD, 0, 0, 4466, 0},
    {0x1446, DDM_TYPE_WORD, 0, 0, 4468, 0},
    {0x1447, DDM_TYPE_WORD, 0, 0, 4470, 0},
    {0x1448, DDM_TYPE_WORD, 0, 0, 4472, 0},
    {0x1449, DDM_TYPE_WORD, 0, 0, 4474, 0},
    {0x144A, DDM_TYPE_WORD, 0, 0, 4476, 0},
    {0x144B, DDM_TYPE_WORD, 0, 0, 4478, 0},
    {0x144C, DDM_TYPE_WORD, 0, 0, 4480, 0},
    {0x144D, DDM_TYPE_WORD, 0, 0, 4482, 0},
    {0x144E, DDM_TYPE_WORD, 0, 0, 4484, 0},
    {},
};

// Not in ascending order, and kept so: the lookup scans a table whole.
// 0x1801-0x184B are 15 records of 5 WORDs from 1608; 0x1701-0x173C are
// 20 records {WORD, WORD, 64-byte text} of 68 bytes, 10 from 1758 and 10
// from 3156.
constexpr DmaFieldRow PrtDataTblOther[] = {
    // 0x1601-0x160A: from 896, step 2
    {0x1601, DDM_TYPE_WORD, 0, 0, 896, 0},
    {0x1602, DDM_TYPE_WORD, 0, 0, 898, 0},
    {0x1603, DDM_TYPE_WORD, 0, 0, 900, 0},
    {0x1604, DDM_TYPE_WORD, 0, 0, 902, 0},
    {0x1605, DDM_TYPE_WORD, 0, 0, 904, 0},
    {0x1606, DDM_TYPE_WORD, 0, 0, 906, 0},
    {0x1607, DDM_TYPE_WORD, 0, 0, 908, 0},
    {0x1608, DDM_TYPE_WORD, 0, 0, 910, 0},
    {0x1609, DDM_TYPE_WORD, 0, 0, 912, 0},
    {0x160A, DDM_TYPE_WORD, 0, 0, 914, 0},
    // 0x160B-0x160F: from 916, step 30
    {0x160B, DDM_TYPE_WSTR, 0, 0, 916, 30},
    {0x160C, DDM_TYPE_WSTR, 0, 0, 946, 30},
    {0x160D, DDM_TYPE_WSTR, 0, 0, 976, 30},
    {0x160E, DDM_TYPE_WSTR, 0, 0, 1006, 30},
    {0x160F, DDM_TYPE_WSTR, 0, 0, 1036, 30},
    {0x1610, DDM_TYPE_FLAGS, 0, 0, 880, 0},
    {0x1611, DDM_TYPE_WORD, 0, 0, 886, 0},
    {0x1612, DDM_TYPE_FLAGS, 0, 0, 1072, 0},
    {0x1613, DDM_TYPE_WORD, 0, 0, 1112, 0},
    {0x1614, DDM_TYPE_BYTE, 0, 0, 1602, 0},
    // 0x1615-0x1616: from 1204, step 2
    {0x1615, DDM_TYPE_WORD, 0, 0, 1204, 0},
    {0x1616, DDM_TYPE_WORD, 0, 0, 1206, 0},
    {0x2009, DDM_TYPE_FLAGS, 0, 0, 892, 0},
    // 0x200A-0x200B: from 0, step 4
    {0x200A, DDM_TYPE_WORD, 0, 0, 0, 0},
    {0x200B, DDM_TYPE_WORD, 0, 0, 4, 0},
    {0x200C, DDM_TYPE_WORD, 0, 0, 2, 0},
    {0x200D, DDM_TYPE_DWORD, 0, 0, 1124, 0},
    {0x200E, DDM_TYPE_FLAGS, 0, 0, 12, 0},
    {0x200F, DDM_TYPE_DWORD, 0, 0, 1504, 0},
    // 0x1801-0x180F: from 1608, step 10
    {0x1801, DDM_TYPE_WORD, 0, 0, 1608, 0},
    {0x1802, DDM_TYPE_WORD, 0, 0, 1618, 0},
    {0x1803, DDM_TYPE_WORD, 0, 0, 1628, 0},
    {0x1804, DDM_TYPE_WORD, 0, 0, 1638, 0},
    {0x1805, DDM_TYPE_WORD, 0, 0, 1648, 0},
    {0x1806, DDM_TYPE_WORD, 0, 0, 1658, 0},
    {0x1807, DDM_TYPE_WORD, 0, 0, 1668, 0},
    {0x1808, DDM_TYPE_WORD, 0, 0, 1678, 0},
    {0x1809, DDM_TYPE_WORD, 0, 0, 1688, 0},
    {0x180A, DDM_TYPE_WORD, 0, 0, 1698, 0},
    {0x180B, DDM_TYPE_WORD, 0, 0, 1708, 0},
    {0x180C, DDM_TYPE_WORD, 0, 0, 1718, 0},
    {0x180D, DDM_TYPE_WORD, 0, 0, 1728, 0},
    {0x180E, DDM_TYPE_WORD, 0, 0, 1738, 0},
    {0x180F, DDM_TYPE_WORD, 0, 0, 1748, 0},
    // 0x1810-0x181E: from 1610, step 10
    {0x1810, DDM_TYPE_WORD, 0, 0, 1610, 0},
    {0x1811, DDM_TYPE_WORD, 0, 0, 1620, 0},
    {0x1812, DDM_TYPE_WORD, 0, 0, 1630, 0},
    {0x1813, DDM_TYPE_WORD, 0, 0, 1640, 0},
    {0x1814, DDM_TYPE_WORD, 0, 0, 1650, 0},
    {0x1815, DDM_TYPE_WORD, 0, 0, 1660, 0},
    {0x1816, DDM_TYPE_WORD, 0, 0, 1670, 0},
    {0x1817, DDM_TYPE_WORD, 0, 0, 1680, 0},
    {0x1818, DDM_TYPE_WORD, 0, 0, 1690, 0},
    {0x1819, DDM_TYPE_WORD, 0, 0, 1700, 0},
    {0x181A, DDM_TYPE_WORD, 0, 0, 1710, 0},
    {0x181B, DDM_TYPE_WORD, 0, 0, 1720, 0},
    {0x181C, DDM_TYPE_WORD, 0, 0, 1730, 0},
    {0x181D, DDM_TYPE_WORD, 0, 0, 1740, 0},
    {0x181E, DDM_TYPE_WORD, 0, 0, 1750, 0},
    // 0x181F-0x182D: from 1612, step 10
    {0x181F, DDM_TYPE_WORD, 0, 0, 1612, 0},
    {0x1820, DDM_TYPE_WORD, 0, 0, 1622, 0},
    {0x1821, DDM_TYPE_WORD, 0, 0, 1632, 0},
    {0x1822, DDM_TYPE_WORD, 0, 0, 1642, 0},
    {0x1823, DDM_TYPE_WORD, 0, 0, 1652, 0},
    {0x1824, DDM_TYPE_WORD, 0, 0, 1662, 0},
    {0x1825, DDM_TYPE_WORD, 0, 0, 1672, 0},
    {0x1826, DDM_TYPE_WORD, 0, 0, 1682, 0},
    {0x1827, DDM_TYPE_WORD, 0, 0, 1692, 0},
    {0x1828, DDM_TYPE_WORD, 0, 0, 1702, 0},
    {0x1829, DDM_TYPE_WORD, 0, 0, 1712, 0},
    {0x182A, DDM_TYPE_WORD, 0, 0, 1722, 0},
    {0x182B, DDM_TYPE_WORD, 0, 0, 1732, 0},
    {0x182C, DDM_TYPE_WORD, 0, 0, 1742, 0},
    {0x182D, DDM_TYPE_WORD, 0, 0, 1752, 0},
    // 0x182E-0x183C: from 1614, step 10
    {0x182E, DDM_TYPE_WORD, 0, 0, 1614, 0},
    {0x182F, DDM_TYPE_WORD, 0, 0, 1624, 0},
    {0x1830, DDM_TYPE_WORD, 0, 0, 1634, 0},
    {0x1831, DDM_TYPE_WORD, 0, 0, 1644, 0},
    {0x1832, DDM_TYPE_WORD, 0, 0, 1654, 0},
    {0x1833, DDM_TYPE_WORD, 0, 0, 1664, 0},
    {0x1834, DDM_TYPE_WORD, 0, 0, 1674, 0},
    {0x1835, DDM_TYPE_WORD, 0, 0, 1684, 0},
    {0x1836, DDM_TYPE_WORD, 0, 0, 1694, 0},
    {0x1837, DDM_TYPE_WORD, 0, 0, 1704, 0},
    {0x1838, DDM_TYPE_WORD, 0, 0, 1714, 0},
    {0x1839, DDM_TYPE_WORD, 0, 0, 1724, 0},
    {0x183A, DDM_TYPE_WORD, 0, 0, 1734, 0},
    {0x183B, DDM_TYPE_WORD, 0, 0, 1744, 0},
    {0x183C, DDM_TYPE_WORD, 0, 0, 1754, 0},
    // 0x183D-0x184B: from 1616, step 10
    {0x183D, DDM_TYPE_WORD, 0, 0, 1616, 0},
    {0x183E, DDM_TYPE_WORD, 0, 0, 1626, 0},
    {0x183F, DDM_TYPE_WORD, 0, 0, 1636, 0},
    {0x1840, DDM_TYPE_WORD, 0, 0, 1646, 0},
    {0x1841, DDM_TYPE_WORD, 0, 0, 1656, 0},
    {0x1842, DDM_TYPE_WORD, 0, 0, 1666, 0},
    {0x1843, DDM_TYPE_WORD, 0, 0, 1676, 0},
    {0x1844, DDM_TYPE_WORD, 0, 0, 1686, 0},
    {0x1845, DDM_TYPE_WORD, 0, 0, 1696, 0},
    {0x1846, DDM_TYPE_WORD, 0, 0, 1706, 0},
    {0x1847, DDM_TYPE_WORD, 0, 0, 1716, 0},
    {0x1848, DDM_TYPE_WORD, 0, 0, 1726, 0},
    {0x1849, DDM_TYPE_WORD, 0, 0, 1736, 0},
    {0x184A, DDM_TYPE_WORD, 0, 0, 1746, 0},
    {0x184B, DDM_TYPE_WORD, 0, 0, 1756, 0},
    // 0x1901-0x190A: from 2484, step 50
    {0x1901, DDM_TYPE_WSTR, 0, 0, 2484, 50},
    {0x1902, DDM_TYPE_WSTR, 0, 0, 2534, 50},
    {0x1903, DDM_TYPE_WSTR, 0, 0, 2584, 50},
    {0x1904, DDM_TYPE_WSTR, 0, 0, 2634, 50},
    {0x1905, DDM_TYPE_WSTR, 0, 0, 2684, 50},
    {0x1906, DDM_TYPE_WSTR, 0, 0, 2734, 50},
    {0x1907, DDM_TYPE_WSTR, 0, 0, 2784, 50},
    {0x1908, DDM_TYPE_WSTR, 0, 0, 2834, 50},
    {0x1909, DDM_TYPE_WSTR, 0, 0, 2884, 50},
    {0x190A, DDM_TYPE_WSTR, 0, 0, 2934, 50},
    // 0x1701-0x170A: from 1758, step 68
    {0x1701, DDM_TYPE_WORD, 0, 0, 1758, 0},
    {0x1702, DDM_TYPE_WORD, 0, 0, 1826, 0},
    {0x1703, DDM_TYPE_WORD, 0, 0, 1894, 0},
    {0x1704, DDM_TYPE_WORD, 0, 0, 1962, 0},
    {0x1705, DDM_TYPE_WORD, 0, 0, 2030, 0},
    {0x1706, DDM_TYPE_WORD, 0, 0, 2098, 0},
    {0x1707, DDM_TYPE_WORD, 0, 0, 2166, 0},
    {0x1708, DDM_TYPE_WORD, 0, 0, 2234, 0},
    {0x1709, DDM_TYPE_WORD, 0, 0, 2302, 0},
    {0x170A, DDM_TYPE_WORD, 0, 0, 2370, 0},
    // 0x170B-0x1714: from 3156, step 68
    {0x170B, DDM_TYPE_WORD, 0, 0, 3156, 0},
    {0x170C, DDM_TYPE_WORD, 0, 0, 3224, 0},
    {0x170D, DDM_TYPE_WORD, 0, 0, 3292, 0},
    {0x170E, DDM_TYPE_WORD, 0, 0, 3360, 0},
    {0x170F, DDM_TYPE_WORD, 0, 0, 3428, 0},
    {0x1710, DDM_TYPE_WORD, 0, 0, 3496, 0},
    {0x1711, DDM_TYPE_WORD, 0, 0, 3564, 0},
    {0x1712, DDM_TYPE_WORD, 0, 0, 3632, 0},
    {0x1713, DDM_TYPE_WORD, 0, 0, 3700, 0},
    {0x1714, DDM_TYPE_WORD, 0, 0, 3768, 0},
    // 0x1715-0x171E: from 1760, step 68
    {0x1715, DDM_TYPE_WORD, 0, 0, 1760, 0},
    {0x1716, DDM_TYPE_WORD, 0, 0, 1828, 0},
    {0x1717, DDM_TYPE_WORD, 0, 0, 1896, 0},
    {0x1718, DDM_TYPE_WORD, 0, 0, 1964, 0},
    {0x1719, DDM_TYPE_WORD, 0, 0, 2032, 0},
    {0x171A, DDM_TYPE_WORD, 0, 0, 2100, 0},
    {0x171B, DDM_TYPE_WORD, 0, 0, 2168, 0},
    {0x171C, DDM_TYPE_WORD, 0, 0, 2236, 0},
    {0x171D, DDM_TYPE_WORD, 0, 0, 2304, 0},
    {0x171E, DDM_TYPE_WORD, 0, 0, 2372, 0},
    // 0x171F-0x1728: from 3158, step 68
    {0x171F, DDM_TYPE_WORD, 0, 0, 3158, 0},
    {0x1720, DDM_TYPE_WORD, 0, 0, 3226, 0},
    {0x1721, DDM_TYPE_WORD, 0, 0, 3294, 0},
    {0x1722, DDM_TYPE_WORD, 0, 0, 3362, 0},
    {0x1723, DDM_TYPE_WORD, 0, 0, 3430, 0},
    {0x1724, DDM_TYPE_WORD, 0, 0, 3498, 0},
    {0x1725, DDM_TYPE_WORD, 0, 0, 3566, 0},
    {0x1726, DDM_TYPE_WORD, 0, 0, 3634, 0},
    {0x1727, DDM_TYPE_WORD, 0, 0, 3702, 0},
    {0x1728, DDM_TYPE_WORD, 0, 0, 3770, 0},
    // 0x1729-0x1732: from 1762, step 68
    {0x1729, DDM_TYPE_WSTR, 0, 0, 1762, 64},
    {0x172A, DDM_TYPE_WSTR, 0, 0, 1830, 64},
    {0x172B, DDM_TYPE_WSTR, 0, 0, 1898, 64},
    {0x172C, DDM_TYPE_WSTR, 0, 0, 1966, 64},
    {0x172D, DDM_TYPE_WSTR, 0, 0, 2034, 64},
    {0x172E, DDM_TYPE_WSTR, 0, 0, 2102, 64},
    {0x172F, DDM_TYPE_WSTR, 0, 0, 2170, 64},
    {0x1730, DDM_TYPE_WSTR, 0, 0, 2238, 64},
    {0x1731, DDM_TYPE_WSTR, 0, 0, 2306, 64},
    {0x1732, DDM_TYPE_WSTR, 0, 0, 2374, 64},
    // 0x1733-0x173C: from 3160, step 68
    {0x1733, DDM_TYPE_WSTR, 0, 0, 3160, 64},
    {0x1734, DDM_TYPE_WSTR, 0, 0, 3228, 64},
    {0x1735, DDM_TYPE_WSTR, 0, 0, 3296, 64},
    {0x1736, DDM_TYPE_WSTR, 0, 0, 3364, 64},
    {0x1737, DDM_TYPE_WSTR, 0, 0, 3432, 64},
    {0x1738, DDM_TYPE_WSTR, 0, 0, 3500, 64},
    {0x1739, DDM_TYPE_WSTR, 0, 0, 3568, 64},
    {0x173A, DDM_TYPE_WSTR, 0, 0, 3636, 64},
    {0x173B, DDM_TYPE_WSTR, 0, 0, 3704, 64},
    {0x173C, DDM_TYPE_WSTR, 0, 0, 3772, 64},
    {0x2010, DDM_TYPE_WORD, 0, 0, 2438, 0},
    {0x2011, DDM_TYPE_WSTR, 0, 0, 2440, 44},
    {0x2012, DDM_TYPE_WORD, 0, 0, 2984, 0},
    {0x2013, DDM_TYPE_BYTE, 0, 0, 3154, 0},
    {0x2014, DDM_TYPE_WSTR, 0, 0, 4492, 66},
    {},
};

// Named by no range row.
constexpr DmaFieldRow PrtDataTblUpgrade[] = {
    {},
};

// Each row is the bit of one flag DDMID; the first row carrying a DDMID holds.
constexpr DmaMaskRow DevmodeBitFlagTbl[] = {
    // 0x0501-0x0520: the word at devmode offset 288
    {0x0501, 0, 0x00000001},
    {0x0502, 0, 0x00000002},
    {0x0503, 0, 0x00000004},
    {0x0504, 0, 0x00000008},
    {0x0505, 0, 0x00000010},
    {0x0506, 0, 0x00000020},
    {0x0507, 0, 0x00000040},
    {0x0508, 0, 0x00000080},
    {0x0509, 0, 0x00000100},
    {0x050A, 0, 0x00000200},
    {0x050B, 0, 0x00000400},
    {0x050C, 0, 0x00000800},
    {0x050D, 0, 0x00001000},
    {0x050E, 0, 0x00002000},
    {0x050F, 0, 0x00004000},
    {0x0510, 0, 0x00008000},
    {0x0511, 0, 0x00010000},
    {0x0512, 0, 0x00020000},
    {0x0513, 0, 0x00040000},
    {0x0514, 0, 0x00080000},
    {0x0515, 0, 0x00100000},
    {0x0516, 0, 0x00200000},
    {0x0517, 0, 0x00400000},
    {0x0518, 0, 0x00800000},
    {0x0519, 0, 0x01000000},
    {0x051A, 0, 0x02000000},
    {0x051B, 0, 0x04000000},
    {0x051C, 0, 0x08000000},
    {0x051D, 0, 0x10000000},
    {0x051E, 0, 0x20000000},
    {0x051F, 0, 0x40000000},
    {0x0520, 0, 0x80000000},
    // 0x0521-0x0540: the word at devmode offset 292
    {0x0521, 0, 0x00000001},
    {0x0522, 0, 0x00000002},
    {0x0523, 0, 0x00000004},
    {0x0524, 0, 0x00000008},
    {0x0525, 0, 0x00000010},
    {0x0526, 0, 0x00000020},
    {0x0527, 0, 0x00000040},
    {0x0528, 0, 0x00000080},
    {0x0529, 0, 0x00000100},
    {0x052A, 0, 0x00000200},
    {0x052B, 0, 0x00000400},
    {0x052C, 0, 0x00000800},
    {0x052D, 0, 0x00001000},
    {0x052E, 0, 0x00002000},
    {0x052F, 0, 0x00004000},
    {0x0530, 0, 0x00008000},
    {0x0531, 0, 0x00010000},
    {0x0532, 0, 0x00020000},
    {0x0533, 0, 0x00040000},
    {0x0534, 0, 0x00080000},
    {0x0535, 0, 0x00100000},
    {0x0536, 0, 0x00200000},
    {0x0537, 0, 0x00400000},
    {0x0538, 0, 0x00800000},
    {0x0539, 0, 0x01000000},
    {0x053A, 0, 0x02000000},
    {0x053B, 0, 0x04000000},
    {0x053C, 0, 0x08000000},
    {0x053D, 0, 0x10000000},
    {0x053E, 0, 0x20000000},
    {0x053F, 0, 0x40000000},
    {0x0540, 0, 0x80000000},
    // 0x0541-0x0560: the word at 1516; 0x0545 shares the bit of 0x0551
    {0x0541, 0, 0x00000001},
    {0x0542, 0, 0x00000002},
    {0x0543, 0, 0x00000004},
    {0x0544, 0, 0x00000008},
    {0x0545, 0, 0x00010000},
    {0x0546, 0, 0x00000020},
    {0x0547, 0, 0x00000040},
    {0x0548, 0, 0x00000080},
    {0x0549, 0, 0x00000100},
    {0x054A, 0, 0x00000200},
    {0x054B, 0, 0x00000400},
    {0x054C, 0, 0x00000800},
    {0x054D, 0, 0x00001000},
    {0x054E, 0, 0x00002000},
    {0x054F, 0, 0x00004000},
    {0x0550, 0, 0x00008000},
    {0x0551, 0, 0x00010000},
    {0x0552, 0, 0x00020000},
    {0x0553, 0, 0x00040000},
    {0x0554, 0, 0x00080000},
    {0x0555, 0, 0x00100000},
    {0x0556, 0, 0x00200000},
    {0x0557, 0, 0x00400000},
    {0x0558, 0, 0x00800000},
    {0x0559, 0, 0x01000000},
    {0x055A, 0, 0x02000000},
    {0x055B, 0, 0x04000000},
    {0x055C, 0, 0x08000000},
    {0x055D, 0, 0x10000000},
    {0x055E, 0, 0x20000000},
    {0x055F, 0, 0x40000000},
    {0x0560, 0, 0x80000000},
    {},
};

// The masks for the flag rows of PrtDataTblOption. Both halves run from 0x00000001 to 0x80000000,
// so a mask alone does not tell its word: 0x1001 and 0x1021 both have 0x00000001, and only the
// offset in the field row, 8 or 4444, tells them apart. The rows must stay in ascending DDMID
// order.
constexpr DmaMaskRow OptionTbl[] = {
    // 0x1001-0x1020: the word at printer-data offset 8
    {0x1001, 0, 0x00000001},
    {0x1002, 0, 0x00000002},
    {0x1003, 0, 0x00000004},
    {0x1004, 0, 0x00000008},
    {0x1005, 0, 0x00000010},
    {0x1006, 0, 0x00000020},
    {0x1007, 0, 0x00000040},
    {0x1008, 0, 0x00000080},
    {0x1009, 0, 0x00000100},
    {0x100A, 0, 0x00000200},
    {0x100B, 0, 0x00000400},
    {0x100C, 0, 0x00000800},
    {0x100D, 0, 0x00001000},
    {0x100E, 0, 0x00002000},
    {0x100F, 0, 0x00004000},
    {0x1010, 0, 0x00008000},
    {0x1011, 0, 0x00010000},
    {0x1012, 0, 0x00020000},
    {0x1013, 0, 0x00040000},
    {0x1014, 0, 0x00080000},
    {0x1015, 0, 0x00100000},
    {0x1016, 0, 0x00200000},
    {0x1017, 0, 0x00400000},
    {0x1018, 0, 0x00800000},
    {0x1019, 0, 0x01000000},
    {0x101A, 0, 0x02000000},
    {0x101B, 0, 0x04000000},
    {0x101C, 0, 0x08000000},
    {0x101D, 0, 0x10000000},
    {0x101E, 0, 0x20000000},
    {0x101F, 0, 0x40000000},
    {0x1020, 0, 0x80000000},
    // 0x1021-0x1040: the word at printer-data offset 4444
    {0x1021, 0, 0x00000001},
    {0x1022, 0, 0x00000002},
    {0x1023, 0, 0x00000004},
    {0x1024, 0, 0x00000008},
    {0x1025, 0, 0x00000010},
    {0x1026, 0, 0x00000020},
    {0x1027, 0, 0x00000040},
    {0x1028, 0, 0x00000080},
    {0x1029, 0, 0x00000100},
    {0x102A, 0, 0x00000200},
    {0x102B, 0, 0x00000400},
    {0x102C, 0, 0x00000800},
    {0x102D, 0, 0x00001000},
    {0x102E, 0, 0x00002000},
    {0x102F, 0, 0x00004000},
    {0x1030, 0, 0x00008000},
    {0x1031, 0, 0x00010000},
    {0x1032, 0, 0x00020000},
    {0x1033, 0, 0x00040000},
    {0x1034, 0, 0x00080000},
    {0x1035, 0, 0x00100000},
    {0x1036, 0, 0x00200000},
    {0x1037, 0, 0x00400000},
    {0x1038, 0, 0x00800000},
    {0x1039, 0, 0x01000000},
    {0x103A, 0, 0x02000000},
    {0x103B, 0, 0x04000000},
    {0x103C, 0, 0x08000000},
    {0x103D, 0, 0x10000000},
    {0x103E, 0, 0x20000000},
    {0x103F, 0, 0x40000000},
    {0x1040, 0, 0x80000000},
    {},
};

// The masks for PrtDataTblBitFlag, one row for each of its 32 flags. The bit number is the DDMID
// minus 0x1201: 0x1210 is bit 15, so 0x00008000. A flag row without its mask row here fails
// local_FlagsHold.
constexpr DmaMaskRow PrinterDataBitFlagTbl[] = {
    // 0x1201-0x1220: the word at printer-data offset 2988
    {0x1201, 0, 0x00000001},
    {0x1202, 0, 0x00000002},
    {0x1203, 0, 0x00000004},
    {0x1204, 0, 0x00000008},
    {0x1205, 0, 0x00000010},
    {0x1206, 0, 0x00000020},
    {0x1207, 0, 0x00000040},
    {0x1208, 0, 0x00000080},
    {0x1209, 0, 0x00000100},
    {0x120A, 0, 0x00000200},
    {0x120B, 0, 0x00000400},
    {0x120C, 0, 0x00000800},
    {0x120D, 0, 0x00001000},
    {0x120E, 0, 0x00002000},
    {0x120F, 0, 0x00004000},
    {0x1210, 0, 0x00008000},
    {0x1211, 0, 0x00010000},
    {0x1212, 0, 0x00020000},
    {0x1213, 0, 0x00040000},
    {0x1214, 0, 0x00080000},
    {0x1215, 0, 0x00100000},
    {0x1216, 0, 0x00200000},
    {0x1217, 0, 0x00400000},
    {0x1218, 0, 0x00800000},
    {0x1219, 0, 0x01000000},
    {0x121A, 0, 0x02000000},
    {0x121B, 0, 0x04000000},
    {0x121C, 0, 0x08000000},
    {0x121D, 0, 0x10000000},
    {0x121E, 0, 0x20000000},
    {0x121F, 0, 0x40000000},
    {0x1220, 0, 0x80000000},
    {},
};

// The range table; the first row whose DDMIDs contain the one looked up wins,
// and the public row stands last.
constexpr DmaRangeRow aId_FuncTbl[] = {
    {DMA_AREA_DEVMODE, 0x0101, 0x012F, 0, DevmodeTblPrivate1},
    {DMA_AREA_DEVMODE, 0x0130, 0x015F, 0, DevmodeTblPrivate2},
    {DMA_AREA_DEVMODE, 0x0160, 0x018F, 0, DevmodeTblPrivate3},
    {DMA_AREA_DEVMODE, 0x0190, 0x01BF, 0, DevmodeTblPrivate4},
    {DMA_AREA_DEVMODE, 0x01C0, 0x01D1, 0, DevmodeTblPrivate5},
    {DMA_AREA_DEVMODE, 0x0501, 0x0560, 0, DevmodeTblBitFlag},
    {DMA_AREA_NONDEV, 0x0701, 0x0746, 0, NonDevDatTbl},
    {DMA_AREA_PRINTERDATA, 0x1001, 0x110A, 0, PrtDataTblOption},
    {DMA_AREA_PRINTERDATA, 0x1201, 0x1220, 0, PrtDataTblBitFlag},
    {DMA_AREA_PRINTERDATA, 0x1401, 0x1450, 0, PrtDataTblInit},
    {DMA_AREA_PRINTERDATA, 0x1601, 0x2014, 0, PrtDataTblOther},
    {DMA_AREA_DEVMODE, 0x0001, 0x0019, 0, DevmodeTblPublic},
    {},
};

// ---------------------------------------------------------------------------
// Compile-time checks of the tables above.

namespace {

// Data size of a fixed-size type; 0 for text, LOGFONTW and invalid codes.
constexpr DWORD local_FixedSize(WORD type) {
  // The sizes must agree with kTypeDataSize in fm-lookup.cpp for the number types. Text and
  // LOGFONTW differ on purpose: there they have the size of a pointer, here they fall to 0. Were
  // they given a size here, local_Plain would take a number exposed as text for a plain number.
  switch (type) {
    case DDM_TYPE_FLAGS: case DDM_TYPE_INT: case DDM_TYPE_DWORD: case DDM_TYPE_LONG:
      return 4;
    case DDM_TYPE_SHORT: case DDM_TYPE_WORD:
      return 2;
    case DDM_TYPE_BYTE:
      return 1;
    default:
      return 0;
  }
}

// For these two the type code says nothing about the stored bytes; the capacity comes from
// byteSize of the row.
constexpr bool local_IsSized(WORD type) {
  return type == DDM_TYPE_WSTR || type == DDM_TYPE_LOGFONT;
}

// Code 0 is no type and gives false, so an exposed type of 0, meaning none, has to be let through
// before this is asked, as local_FieldsFit does.
constexpr bool local_IsType(WORD type) {
  return local_FixedSize(type) != 0 || local_IsSized(type);
}

// Gives the size of the buffer part that an area code stands for. An unknown code gives 0, and
// local_FieldsFit then fails on the first row, because even a one-byte field at offset 0 does not
// fit into 0 bytes.
constexpr uint32_t local_AreaSize(WORD area) {
  switch (area) {
    case DMA_AREA_DEVMODE: return kDmaDevmodeSize;
    case DMA_AREA_NONDEV: return kDmaNonDevSize;
    case DMA_AREA_PRINTERDATA: return kDmaPrinterDataSize;
    default: return 0;
  }
}

// The table has exactly one end row, its last, and it is all zero.
template <std::size_t N>
constexpr bool local_EndsOnce(const DmaFieldRow (&table)[N]) {
  const DmaFieldRow& end = table[N - 1];
  // The ddmid of the end row is not in this test; the row count at the end of the function covers
  // it.
  if (end.storageType != 0 || end.exposedType != 0 || end.reserved != 0 || end.offset != 0 ||
      end.byteSize != 0) {
    return false;
  }
  // A 0 DDMID in the middle of a table would stop the count short of N - 1, and the rows behind it
  // would be out of reach of each walk. For DevmodeTblPublic N is 26 and the count 25.
  return dma_CountRows(table) == N - 1;
}

// Every field has valid types, its size in bytes, and lies inside its area.
constexpr bool local_FieldsFit(const DmaFieldRow* table, WORD area) {
  // The area comes from the range row that names the table, since the offsets count from the start
  // of that area and the rows themselves do not say which one it is.
  const uint32_t areaSize = local_AreaSize(area);
  for (const DmaFieldRow* row = table; row->ddmid != 0; ++row) {
    // A storage type is required, so code 0 fails here, while the exposed type tested next may be
    // 0.
    if (!local_IsType(row->storageType) || row->reserved != 0) return false;
    if (row->exposedType != 0 && !local_IsType(row->exposedType)) return false;
    // Holds the capacity for a text or font; for a number it is replaced below by the size of its
    // type, so the last test can treat both alike.
    DWORD size = row->byteSize;
    if (local_IsSized(row->storageType)) {
      // A text of capacity 0 would have no room even for its terminating NUL. The smallest one in
      // the tables is 0x073E with 2 bytes, one WCHAR.
      if (size == 0) return false;
      // 92 is the size of LOGFONTW: five LONGs, eight BYTEs and 32 WCHARs, 20 + 8 + 64. The rows
      // of the single members build on the same layout: the font 0x0130 starts at 588, and its
      // face name 0x0131 at 588 + 28 = 616.
      if (row->storageType == DDM_TYPE_LOGFONT && size != 92) return false;
    } else {
      // dma_GetInfo hands byteSize out as it stands, and its contract is 0 for a field that is
      // neither text nor font.
      if (size != 0) return false;
      size = local_FixedSize(row->storageType);
    }
    // The offset is tested first and the size against the rest, so no sum can wrap. The furthest
    // printer-data field is 0x2014, 66 bytes from 4492, which needs an area of at least 4558
    // bytes. Shared bytes and alignment are not tested, because the tables have both cases: 0x0129
    // and 0x012A share offset 382, and 0x000E is a DWORD at 90.
    if (row->offset > areaSize || size > areaSize - row->offset) return false;
  }
  return true;
}

// Keeps each row inside the range that names its table. A row outside would be lost silently: a
// walk enters the table only for DDMIDs of the range, and local_BuildDirect passes over a row
// whose index entry is not the slot of the range.
constexpr bool local_WithinIds(const DmaFieldRow* table, WORD first, WORD last) {
  for (const DmaFieldRow* row = table; row->ddmid != 0; ++row) {
    if (row->ddmid < first || row->ddmid > last) return false;
  }
  return true;
}

// The order is strict, so two equal neighbours fail just as a falling pair does. An empty table
// and a table of one row pass.
constexpr bool local_Ascending(const DmaFieldRow* table) {
  // The row itself is tested before the one behind it, so row[1] is read only while row is not the
  // end row. On the last field row, row[1] is the end row and stops the loop.
  for (const DmaFieldRow* row = table; row->ddmid != 0 && row[1].ddmid != 0; ++row) {
    if (row[1].ddmid <= row->ddmid) return false;
  }
  return true;
}

// Needed for PrtDataTblOther, whose order proves nothing about duplicates; for the other tables
// the strict order already rules them out. Each pair is compared once, which for 179 rows is 179 *
// 178 / 2 = 15931 comparisons, all at compile time.
constexpr bool local_Unique(const DmaFieldRow* table) {
  for (const DmaFieldRow* a = table; a->ddmid != 0; ++a) {
    for (const DmaFieldRow* b = a + 1; b->ddmid != 0; ++b) {
      if (a->ddmid == b->ddmid) return false;
    }
  }
  return true;
}

// Field-table rows of each range row, in the range table's order.
constexpr std::size_t kRangeRowCounts[] = {45, 46, 47, 28, 18, 96, 70, 74, 32, 71, 179, 25};

// Checks the range table as a whole and each field table through it. local_BuildDirect relies on
// what is proved here: right row counts, rows inside their ranges, no DDMID named twice in a table
// and no two ranges that overlap.
constexpr bool local_RangeTableHolds() {
  constexpr std::size_t rows = std::size(kRangeRowCounts);
  // 12 counts and the end row make 13. A range added to aId_FuncTbl without a number in
  // kRangeRowCounts fails here.
  if (std::size(aId_FuncTbl) != rows + 1) return false;
  const DmaRangeRow& end = aId_FuncTbl[rows];
  if (end.area != 0 || end.firstId != 0 || end.lastId != 0 || end.table != nullptr) return false;
  for (std::size_t i = 0; i < rows; ++i) {
    const DmaRangeRow& r = aId_FuncTbl[i];
    // DDMID 0 is the end mark of the tables and the number that dma_GetBitFlagValue turns down, so
    // no range may start there. A range with first above last would contain nothing.
    if (r.table == nullptr || r.reserved != 0 || r.firstId == 0 || r.firstId > r.lastId) {
      return false;
    }
    // The counts are written by hand, so adding or dropping a field row means changing its number
    // too. They also set the length of the direct rows, where a wrong number would leave slots
    // unfilled or give too few.
    if (dma_CountRows(r.table) != kRangeRowCounts[i]) return false;
    if (!local_FieldsFit(r.table, r.area)) return false;
    if (!local_WithinIds(r.table, r.firstId, r.lastId)) return false;
    if (!local_Unique(r.table)) return false;
    // Looks only at the ranges before this one, so each pair is compared once.
    for (std::size_t j = 0; j < i; ++j) {
      const DmaRangeRow& o = aId_FuncTbl[j];
      // Two ranges with both ends included overlap when each starts no later than the other ends.
      // 0x0101-0x012F and 0x0130-0x015F do not, as 0x0130 <= 0x012F is false. Since none overlap,
      // a DDMID has at most one range, and the order of the range rows does not change what a
      // lookup finds.
      if (r.firstId <= o.lastId && o.firstId <= r.lastId) return false;  // overlap
    }
  }
  return true;
}

// Takes the array by reference so that N is known and the end row can be looked at directly,
// without a walk that has to find it first.
template <std::size_t N>
constexpr bool local_MasksHold(const DmaMaskRow (&table)[N]) {
  if (table[N - 1].ddmid != 0 || table[N - 1].mask != 0) return false;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const DmaMaskRow& m = table[i];
    // A 0 DDMID before the end would hide the rows behind it from local_Mask, local_FirstMask and
    // dma_GetBitFlagValue, which stop at the first one they meet.
    if (m.ddmid == 0 || m.reserved != 0) return false;
    // Subtracting 1 clears the lowest set bit and sets those below it, so the AND is 0 for a
    // single bit: 0x00008000 & 0x00007FFF is 0, but 0x00000003 & 0x00000002 is 2 and fails. Mask 0
    // needs a test of its own, since 0 & 0xFFFFFFFF is 0 as well.
    if (m.mask == 0 || (m.mask & (m.mask - 1)) != 0) return false;  // one bit
    // Strict order also means that a DDMID has one mask row in a table, so taking the first match
    // is never a choice between two masks.
    if (i > 0 && m.ddmid <= table[i - 1].ddmid) return false;
  }
  return true;
}

// A result of 0 stands for no row. It cannot be mistaken for a mask, because local_MasksHold lets
// no row have mask 0.
constexpr DWORD local_Mask(const DmaMaskRow* table, WORD ddmid) {
  for (; table->ddmid != 0; ++table) {
    if (table->ddmid == ddmid) return table->mask;
  }
  return 0;
}

// Every flag row sits on its flag word and has one mask; no two flags of a
// word share a bit but 0x0545 and 0x0551.
constexpr bool local_FlagsHold(const DmaFieldRow* table, const DmaMaskRow* masks, WORD first,
                               WORD last, uintptr_t word) {
  // The bits already taken in this one word. It starts at 0 for each call, because the next word
  // uses the same masks again: 0x0501 and 0x0521 both have 0x00000001.
  DWORD seen = 0;
  for (const DmaFieldRow* row = table; row->ddmid != 0; ++row) {
    // A table may hold more than the word asked about: DevmodeTblBitFlag has the flags of three
    // words, and PrtDataTblOption has two words and ten single bytes. Rows outside first..last are
    // left to another call or are no flags at all.
    if (row->ddmid < first || row->ddmid > last) continue;
    // The field row gives the address of the whole word and the mask picks the bit in it, so a
    // flag with another offset would read and change a bit of a different word.
    if (row->storageType != DDM_TYPE_FLAGS || row->offset != word) return false;
    const DWORD mask = local_Mask(masks, row->ddmid);
    if (mask == 0) return false;
    // The exemption depends on the order of the rows. 0x0545 comes first and puts 0x00010000 into
    // seen; 0x0551 then finds the bit taken and is let through. The other way round, 0x0545 would
    // fail. Both DDMIDs name the same stored bit, so they cannot hold different states.
    if ((seen & mask) != 0 && row->ddmid != 0x0551) return false;
    seen |= mask;
  }
  return true;
}

}  // namespace

// The direct index further down is built on the facts this proves. If it fails together with later
// checks, it is the one to look at first.
static_assert(local_RangeTableHolds());
// The walks over a field table get a pointer and no length, so a missing end row would send them
// past the array. The tables are named one by one because the range table keeps only pointers,
// from which N cannot be had; a new field table has to be added to this list by hand.
static_assert(local_EndsOnce(DevmodeTblPublic) && local_EndsOnce(DevmodeTblPrivate1) &&
              local_EndsOnce(DevmodeTblPrivate2) && local_EndsOnce(DevmodeTblPrivate3) &&
              local_EndsOnce(DevmodeTblPrivate4) && local_EndsOnce(DevmodeTblPrivate5) &&
              local_EndsOnce(DevmodeTblBitFlag) && local_EndsOnce(NonDevDatTbl) &&
              local_EndsOnce(PrtDataTblOption) && local_EndsOnce(PrtDataTblBitFlag) &&
              local_EndsOnce(PrtDataTblInit) && local_EndsOnce(PrtDataTblOther) &&
              local_EndsOnce(PrtDataTblUpgrade));
// An empty table still needs its end row: here N is 1 and the count 0.
static_assert(dma_CountRows(PrtDataTblUpgrade) == 0);

// Every table is in ascending DDMID order but PrtDataTblOther.
static_assert(local_Ascending(DevmodeTblPublic) && local_Ascending(DevmodeTblPrivate1) &&
              local_Ascending(DevmodeTblPrivate2) && local_Ascending(DevmodeTblPrivate3) &&
              local_Ascending(DevmodeTblPrivate4) && local_Ascending(DevmodeTblPrivate5) &&
              local_Ascending(DevmodeTblBitFlag) && local_Ascending(NonDevDatTbl) &&
              local_Ascending(PrtDataTblOption) && local_Ascending(PrtDataTblBitFlag) &&
              local_Ascending(PrtDataTblInit));
// Holds the exception in place: the order first drops where 0x200F is followed by 0x1801. Sorting
// the table would fail this line, and the table would then belong in the list above.
static_assert(!local_Ascending(PrtDataTblOther));

// 97 is three words of 32 flags and the end row; the sizes 65 and 33 below are two words and one
// word in the same way. The number is fixed here because local_MasksHold accepts a table of any
// length.
static_assert(local_MasksHold(DevmodeBitFlagTbl) && std::size(DevmodeBitFlagTbl) == 97);
static_assert(local_MasksHold(OptionTbl) && std::size(OptionTbl) == 65);
static_assert(local_MasksHold(PrinterDataBitFlagTbl) && std::size(PrinterDataBitFlagTbl) == 33);
// Fixes the shared bit for both DDMIDs, so neither mask can change without notice while
// local_FlagsHold still makes its exception. For the other flags of this word the bit number is
// the DDMID minus 0x0541: 0x0546 is bit 5, 0x00000020.
static_assert(local_Mask(DevmodeBitFlagTbl, 0x0545) == 0x00010000);
static_assert(local_Mask(DevmodeBitFlagTbl, 0x0551) == 0x00010000);

// One call for each flag word, with its 32 DDMIDs and its offset. The offset is stated a second
// time here, apart from the field rows, so moving a flag word takes a change in both places, and
// data stored with the old place would no longer be read correctly.
static_assert(local_FlagsHold(DevmodeTblBitFlag, DevmodeBitFlagTbl, 0x0501, 0x0520, 288));
static_assert(local_FlagsHold(DevmodeTblBitFlag, DevmodeBitFlagTbl, 0x0521, 0x0540, 292));
static_assert(local_FlagsHold(DevmodeTblBitFlag, DevmodeBitFlagTbl, 0x0541, 0x0560, 1516));
// The span stops at 0x1020 because 0x1021 starts again at the lowest bit, in the word at 4444. One
// call over both spans would fail on the offset of the second half.
static_assert(local_FlagsHold(PrtDataTblOption, OptionTbl, 0x1001, 0x1020, 8));
static_assert(local_FlagsHold(PrtDataTblOption, OptionTbl, 0x1021, 0x1040, 4444));
// This span is the whole table, so here no row is passed over.
static_assert(local_FlagsHold(PrtDataTblBitFlag, PrinterDataBitFlagTbl, 0x1201, 0x1220, 2988));

// ---------------------------------------------------------------------------
// The direct index: one slot per range (its DDMIDs without a row), then one
// per field row; a DDMID's slot is that of the first row naming it.

namespace {

// Taken from the counts and not from aId_FuncTbl, whose size takes in the end row.
// local_RangeTableHolds ties the two together, so this is 12.
constexpr std::size_t kRangeCount = std::size(kRangeRowCounts);
// Adds the counts up to 731. As no DDMID is named twice, each of these rows gets a slot of its own
// in the direct rows.
constexpr std::size_t local_FieldRows() {
  std::size_t n = 0;
  for (std::size_t rows : kRangeRowCounts) n += rows;
  return n;
}
// Slot 0 for no range, slots 1 to 12 for the ranges and 13 to 743 for the field rows, 744 in all.
// The highest number fits the WORD entries of the index with room to spare.
constexpr std::size_t kDirectSlots = 1 + kRangeCount + local_FieldRows();

// Keeps the two arrays in one value because they are built together: a slot number in index has a
// meaning only with the rows of the same build.
struct DmaDirect {
  // One entry for each DDMID from 0 to 0x2014, 8213 WORDs or 16426 bytes. For that price a lookup
  // is one read here instead of a walk of the range table and then of a field table.
  std::array<WORD, kDmaLastId + 1> index;
  std::array<DmaDirectRow, kDirectSlots> rows;
};

// The mask of the first bit-flag table that names the DDMID.
constexpr bool local_FirstMask(WORD ddmid, DWORD* mask) {
  // The same tables in the same order as kMaskTables in fm-lookup.cpp, so dma_GetBitFlagValue
  // answers alike from a direct row and from its own scan. The three arrays differ in length and
  // enter the list as pointers, which is why the inner loop depends on the end row.
  for (const DmaMaskRow* table : {DevmodeBitFlagTbl, OptionTbl, PrinterDataBitFlagTbl}) {
    for (const DmaMaskRow* row = table; row->ddmid != 0; ++row) {
      if (row->ddmid == ddmid) {
        *mask = row->mask;
        return true;
      }
    }
  }
  // Leaves *mask as it was, so the caller has to give it a value beforehand, as local_BuildDirect
  // does with 0.
  return false;
}

// The plain flags and sizes of a field row.
constexpr void local_Plain(const DmaFieldRow* row, DmaDirectRow* d) {
  // Marks in plain which direct reads and writes a DDMID allows; a return before that leaves plain
  // at 0 and the DDMID to dma_GetValueGeneral and dma_SetValueGeneral. The order of the cases
  // counts: texts and fonts, bit flags, byte fields, the ids with rules of their own, and ordinary
  // numbers last. Each case returns, so a later one may assume the earlier ones do not apply.
  const WORD id = row->ddmid;
  if (local_IsSized(row->storageType)) {
    // Texts and fonts travel as an offset or a pointer.
    const bool special = dma_IsBitFlagId(id) || dma_IsByteFieldId(id) || id == kDmaIdQualityAndYRes ||
                         id == kDmaIdEscapement1 || id == kDmaIdEscapement2 || id == kDmaIdMarginCode ||
                         id == kDmaIdStaplePos || id == kDmaIdPunchPos;
    // A text or font with an exposed type of its own, or with one of the ids that need special
    // handling, keeps its sizes at 0 and gets no plain bit.
    if (row->exposedType != 0 || special) return;
    // The size of the pointer, 8 in a 64-bit build and 4 in a 32-bit one, and not the capacity.
    // The capacity stays in byteSize of the field row; with up to 522 bytes it would not fit into
    // a BYTE.
    d->dataSize = static_cast<BYTE>(sizeof(void*));
    d->exposedType = static_cast<BYTE>(row->storageType);
    d->exposedSize = static_cast<BYTE>(sizeof(void*));
    // A text gets one bit and a font another, while numbers further down have separate bits for
    // reading and writing.
    d->plain |= row->storageType == DDM_TYPE_WSTR ? kDmaPlainText : kDmaPlainFont;
    return;
  }
  const DWORD size = local_FixedSize(row->storageType);
  // Without an exposed type the caller sees the storage type. 0x0108 is stored as a BYTE and shown
  // as a WORD, so its sizes are 1 and 2; the flag 0x0510 is stored in a 4-byte word and shown as a
  // BYTE, so they are 4 and 1.
  const WORD exposed = row->exposedType != 0 ? row->exposedType : row->storageType;
  const DWORD exposedSize = local_FixedSize(exposed);
  // local_FieldsFit would accept a number that names text or a font as its exposed type. Its
  // exposed size is 0 here, and it is left to the general path.
  if (size == 0 || exposedSize == 0) return;
  // Has to come before the byte fields: a DDMID may be both, and then it gets the direct read of a
  // flag but no direct write. Tested the other way round, it would get both byte bits.
  if (dma_IsBitFlagId(id)) {
    // Reads hasMask from the row, so the caller must have filled that in before. Without a mask
    // there is no bit to pick, and the row stays with the general path.
    if (d->hasMask == 0) return;
    d->dataSize = static_cast<BYTE>(size);
    d->exposedType = static_cast<BYTE>(exposed);
    d->exposedSize = static_cast<BYTE>(exposedSize);
    // A flag that is a masked byte too is written as the byte, by the general path.
    d->plain = static_cast<BYTE>(d->plain | kDmaPlainFlagGet | (dma_IsByteFieldId(id) ? 0 : kDmaPlainFlagSet));
    return;
  }
  // Bit flags have returned above, so what is left here is a byte field only, and it gets both
  // directions. The data size is still that of the storage type: for a DWORD row such as 0x0188 it
  // is 4, not the one byte the DDMID stands for.
  if (dma_IsByteFieldId(id)) {
    d->dataSize = static_cast<BYTE>(size);
    d->exposedType = static_cast<BYTE>(exposed);
    d->exposedSize = static_cast<BYTE>(exposedSize);
    d->plain |= kDmaPlainByteSet | kDmaPlainByteGet;
    return;
  }
  // Returns before any size is set, so this id goes through the general path both ways. By the
  // public table its two parts are at 90 and 96, apart from each other; a plain copy of 4 bytes
  // from 90 would take in 92, which belongs to 0x000F.
  if (id == kDmaIdQualityAndYRes) return;
  // From here on the sizes are filled in even for an id that ends up without a plain bit, so a
  // size other than 0 does not mean that a direct path is open. Only plain says that.
  d->dataSize = static_cast<BYTE>(size);
  d->exposedType = static_cast<BYTE>(exposed);
  d->exposedSize = static_cast<BYTE>(exposedSize);
  // kDmaIdEscapement1 is the one id at this point that gets no direct read. As it is among the
  // coupled ids too, it leaves with plain at 0.
  if (id != kDmaIdEscapement1) d->plain |= kDmaPlainGet;
  // A write to one of these ids is left to dma_SetValueGeneral; a read stays direct, except for
  // kDmaIdEscapement1. The same five ids stand in special at the top of the function, so a further
  // coupled id has to be entered in both places.
  const bool coupled = id == kDmaIdEscapement1 || id == kDmaIdEscapement2 || id == kDmaIdMarginCode ||
                       id == kDmaIdStaplePos || id == kDmaIdPunchPos;
  if (!coupled) d->plain |= kDmaPlainSet;
}

// Fills index and rows in one pass over the ranges. A range first claims all its DDMIDs with its
// own slot, then each field row moves its DDMID to a slot of its own; what still points at the
// range slot afterwards is a gap. In 0x0101-0x012F all start at slot 1, then 0x0101 moves to 13
// and 0x0102 to 14, while 0x0121 and 0x0122 stay at 1.
constexpr DmaDirect local_BuildDirect() {
  // The braces zero both arrays. That gives a DDMID outside the ranges its 0, and rows[0] a null
  // field and area 0, without any code for them below.
  DmaDirect d{};
  // 13, the first slot behind slot 0 and the range slots 1 to 12. It runs on from range to range
  // and is not reset: the rows of 0x0101-0x012F take 13 to 57, and 0x0130 gets 58.
  std::size_t slot = 1 + kRangeCount;
  for (std::size_t r = 0; r < kRangeCount; ++r) {
    const DmaRangeRow& range = aId_FuncTbl[r];
    // One more than the place in the range table, as 0 is kept for no range.
    const WORD own = static_cast<WORD>(1 + r);
    // The area is kept although there is no field, so dma_GetInfo can report it for a gap before
    // it returns DMA_RC_NOT_FOUND.
    d.rows[own] = DmaDirectRow{nullptr, 0, range.area, 0, 0, 0, 0, 0};
    // A counter wider than WORD cannot wrap, even if a range ended at 0xFFFF. The loop overwrites
    // what it finds, so with overlapping ranges the later one would win, against the rule that the
    // first holds; local_RangeTableHolds rules such ranges out.
    for (unsigned id = range.firstId; id <= range.lastId; ++id) d.index[id] = own;
    for (const DmaFieldRow* row = range.table; row->ddmid != 0; ++row) {
      // The range slot doubles as the mark for a DDMID not taken yet. Once a row has put its own
      // slot in, a second row with that DDMID sees a different number and takes no slot, so the
      // first one holds.
      if (d.index[row->ddmid] != own) continue;  // an earlier row names it
      DWORD mask = 0;
      // Asked for each row whatever its type. The result is kept as hasMask beside the mask, so a
      // DDMID in no mask table can be told by that flag alone.
      const bool hasMask = local_FirstMask(row->ddmid, &mask);
      // The row keeps a pointer into the field table, so offset, types and capacity are read from
      // the one place where they are written down. The four zeros are the sizes, the exposed type
      // and the plain bits, which local_Plain fills in.
      d.rows[slot] = DmaDirectRow{row, mask, range.area, static_cast<BYTE>(hasMask ? 1 : 0), 0, 0, 0, 0};
      // Comes after the row is filled, as local_Plain looks at hasMask and adds its bits to the
      // plain value it finds.
      local_Plain(row, &d.rows[slot]);
      // The slot moves on only here, after both uses above, and only for a row that was taken.
      // After the last row it is 13 + 731 = 744, the length of the array. A row beyond the counted
      // ones would write past the end, which in a constant expression is a compile error.
      d.index[row->ddmid] = static_cast<WORD>(slot++);
    }
  }
  return d;
}

// As a constexpr object this is computed by the compiler, so the index is finished data with no
// set-up at load time and no order of initialisation to watch. The row pointers stay valid,
// because the field tables have static storage.
constexpr DmaDirect kDirect = local_BuildDirect();

// No range reaches past the index.
constexpr bool local_IndexCoversRanges() {
  // The range table and kDmaLastId are written down separately. A DDMID beyond kDmaLastId would
  // have no entry, and the lookups turn it down before they read the index.
  for (std::size_t r = 0; r < kRangeCount; ++r) {
    if (aId_FuncTbl[r].lastId > kDmaLastId) return false;
  }
  return true;
}

// Every DDMID of the index finds through it what a walk of the range and
// field tables finds.
constexpr bool local_DirectMatchesWalk() {
  // Looks each DDMID up the slow way and compares. It starts at 0, which no range holds, and
  // includes the gaps. In 0x1601-0x2014 alone 2401 DDMIDs have no row and walk 179 rows each,
  // about 430000 steps. Compilers limit the steps of a constant evaluation, so a much wider range
  // or longer table can run into that limit.
  for (unsigned id = 0; id <= kDmaLastId; ++id) {
    const DmaRangeRow* range = nullptr;
    std::size_t r = 0;
    for (; r < kRangeCount; ++r) {
      // Both ends of a range belong to it, and the search stops at the first range that fits.
      if (aId_FuncTbl[r].firstId <= id && id <= aId_FuncTbl[r].lastId) {
        range = &aId_FuncTbl[r];
        break;
      }
    }
    // Takes the slot the way dma_GetInfo does. The loop keeps id within the index, so the 0 of the
    // second branch is not used here.
    const WORD slot = id <= kDmaLastId ? kDirect.index[id] : 0;
    // Outside all ranges, as with 0x001A between the public and the private DDMIDs, the entry must
    // be 0, or dma_GetInfo would not return DMA_RC_NO_RANGE.
    if (!range) {
      if (slot != 0) return false;
      continue;
    }
    // Inside a range the slot may not be 0 even when no field has the DDMID, because a gap and a
    // DDMID without a range give different results.
    if (slot == 0 || kDirect.rows[slot].area != range->area) return false;
    // Goes from the start of the table to its end row. It cannot stop early at a higher DDMID, as
    // PrtDataTblOther is not sorted.
    const DmaFieldRow* field = range->table;
    while (field->ddmid != 0 && field->ddmid != id) ++field;
    // Compares addresses and not contents: 0x0129 and 0x012A name the same bytes, yet each must
    // lead to its own row. For a gap such as 0x0151 the walk ends on the end row, and the slot
    // must have a null field. Masks, sizes and plain bits are not part of this comparison.
    if (kDirect.rows[slot].field != (field->ddmid != 0 ? field : nullptr)) return false;
  }
  return true;
}

}  // namespace

// 10 is the place of the PrtDataTblOther row, which reaches the highest DDMID, 0x2014, though the
// public row stands behind it. Adding or moving a range row before it changes this number, and a
// range beyond 0x2014 needs a higher kDmaLastId.
static_assert(aId_FuncTbl[10].lastId == kDmaLastId && local_IndexCoversRanges());
// Allows dma_GetInfo to work from the index alone, without walking aId_FuncTbl at run time.
static_assert(local_DirectMatchesWalk());

// A constexpr variable at this level is private to its file unless it was declared extern before.
// fm-lookup.cpp uses this name, so the include of fm-tables.h has to stay above it. The length is
// part of the type and must match kDmaLastId on both sides.
constexpr std::array<WORD, kDmaLastId + 1> dma_DirectIndex = kDirect.index;
namespace {
// Keeps the length of the rows inside this file: kDirectSlots changes with each added field row,
// and users see only the pointer below.
constexpr std::array<DmaDirectRow, kDirectSlots> kDirectRows = kDirect.rows;
}  // namespace
// Carries no length, so a slot must come from dma_DirectIndex, whose entries are all below
// kDirectSlots. Slot 0 may be read like the others: dma_GetBitFlagValue does so for a DDMID
// outside the ranges and relies on the null field it finds there.
constexpr const DmaDirectRow* dma_DirectRows = kDirectRows.data();
