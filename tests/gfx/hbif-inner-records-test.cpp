// The back end's initialisation records, byte by byte, their arithmetic,
// the back end's file-name rules and the binding of the stand-in by name.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hbif.h"
#include "machine-fixture.h"

namespace {

namespace fs = std::filesystem;

using HbifInnerTest = MachineTest;
using Settings = std::map<DDMID, LONG>;

// An id that is not in the map reads as 0, so the case tables list just the options that matter to
// them. The owner pointer must be the Settings map that local_Source put there.
LONG local_Get(void* owner, DDMID id) {
  const auto& settings = *static_cast<const Settings*>(owner);
  auto it = settings.find(id);
  return it == settings.end() ? 0 : it->second;
}

// The source borrows the map, which must outlive each fill call that reads through it. The
// const_cast merely fits the untyped owner pointer; local_Get turns it back into a const map.
HbifSettingSource local_Source(const Settings& settings) {
  return HbifSettingSource{local_Get, const_cast<Settings*>(&settings)};
}

// Reads little-endian, so the bytes 08 00 00 01 give 0x1000008. The top byte is widened before its
// shift because a promoted int would run into the sign bit for values from 0x80 up. The caller
// must keep at + 3 inside the vector.
DWORD local_U32(const std::vector<BYTE>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}
WORD local_U16(const std::vector<BYTE>& b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }

// Each entry holds the text first and the caption second. It is a global because the observer is a
// plain function with no argument to carry a target.
std::vector<std::pair<std::u16string, std::u16string>> g_sinkTexts;
void local_Observe(const WCHAR* text, const WCHAR* caption) { g_sinkTexts.emplace_back(text, caption); }

// The old texts are dropped before the observer goes in, and the destructor takes it out even when
// an ASSERT leaves the test early, so later tests do not report into this list.
struct SinkWatch {
  SinkWatch() {
    g_sinkTexts.clear();
    hbif_SetErrorObserverForTests(local_Observe);
  }
  ~SinkWatch() { hbif_SetErrorObserverForTests(nullptr); }
};

}  // namespace

// Halves round up: 10/4 is 2.5 and gives 3, 11/2 is 5.5 and gives 6, while 10/3 gives 3.
// 9000*600/254 is 21259.84 and gives 21260. A zero divisor yields 0 instead of a division fault.
TEST(HbifArithmetic, MulDivRoundAndFloat) {
  const struct {
    LONG a, b, c, result;
  } cases[] = {{9000, 600, 254, 21260}, {3048, 600, 254, 7200}, {10, 1, 4, 3}, {10, 1, 3, 3},
               {11, 1, 2, 6},           {7, 0, 5, 0},           {7, 3, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(hbif_MulDivRound(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
  }
  LONG whole = 0;
  float exact = 0;
  // One call delivers both forms: the whole number is rounded to 21260 while the float keeps the
  // fraction, about 21259.84.
  hbif_MulDivFloat(9000, 600, 254, &whole, &exact);
  EXPECT_EQ(whole, 21260);
  EXPECT_FLOAT_EQ(exact, 5400000.0f / 254.0f);
}

// For a single set bit the level is the bit's position within its byte minus 3. 0x400 is bit 10,
// position 2 in its byte, so the level is -1. Position 7 gives 0, as do an empty value and one
// with two bits set, such as 0x3.
TEST(HbifArithmetic, AdjustLevelByBit) {
  const struct {
    DWORD value;
    signed char level;
  } cases[] = {{0x1, -3},     {0x8, 0},       {0x40, 3},     {0x400, -1}, {0x80000000u, 0}, {0x100, -3},
               {0x4000, 3},   {0x10000, -3},  {0x400000, 3}, {0x80, 0},   {0x800000, 0},    {0x3, 0},
               {0, 0}};
  for (const auto& c : cases) {
    // The cast makes the comparison signed, so a result byte of 0xFD counts as -3.
    EXPECT_EQ(static_cast<signed char>(hbif_AdjustLevel(c.value)), c.level) << std::hex << c.value;
  }
}

// Words 24 and 40 depend on whether option 0x52D is nonzero, not on its size: 1 and 7 both give 9
// and 5. Word 57 takes the paired value, with 0 replaced by 64, while 1 stays 1.
TEST(HbifRecords, SettingsRecordWords) {
  const struct {
    LONG option52D;
    DWORD paired;
    DWORD word24, word40, word57;
  } cases[] = {{1, 0, 9, 5, 64}, {0, 0, 0, 0, 64}, {7, 300, 9, 5, 300}, {0, 1, 0, 0, 1}};
  for (const auto& c : cases) {
    Settings settings{{0x52D, c.option52D}};
    std::vector<BYTE> record(HBIF_SETTINGS_BYTES);
    hbif_FillSettingsRecord(record.data(), local_Source(settings), c.paired);
    // The record is 59 words of 4 bytes, which is the 236 that word 0 states. Words not set below
    // are expected to be 0, so a stray write anywhere in the record shows up.
    std::vector<DWORD> expected(59, 0);
    const DWORD head[24] = {236, 0, 0, 1, 1, 1, 3, 4, 1, 1, 8, 0, 1, 1, 0, 0, 8, 0x1000008, 3, 3, 0, 1, 9, 0};
    for (int i = 0; i < 24; ++i) expected[i] = head[i];
    expected[24] = c.word24;
    expected[40] = c.word40;
    expected[56] = 2;
    expected[57] = c.word57;
    for (size_t i = 0; i < 59; ++i) EXPECT_EQ(local_U32(record, 4 * i), expected[i]) << "word " << i;
  }
}

// The three flags are read at bytes 4, 8 and 12, the type at 54 and the three selectors at 56, 60
// and 64. A nonzero 0x10E goes with type 4. Except in the empty case, the third selector is the
// first plus 0x101, for example 0x1717 and 0x1818.
TEST(HbifRecords, ColourRecordFlagsTypeAndSelectors) {
  // Some options count only beside others. With 0x125 at 2, option 0x186 picks the selector: 2, 4,
  // 6 and 9 give 0x0D0D, 0x0F0F, 0x1111 and 0x1313, and the unmatched 5 gives 0x0B0B. With 0x54B
  // set, 0x125 no longer moves the selector, yet 7 still changes the flags to 0x1C00.
  const struct {
    Settings settings;
    DWORD flags[3];
    WORD type;
    DWORD selectors[3];
  } cases[] = {
      {{}, {0x1C00, 0x1C00, 0x1C00}, 3, {0x1F1F, 0x1F1F, 0x1F1F}},
      {{{0x111, 7}, {0x51D, 1}, {0x51A, 1}, {0x125, 1}}, {0xC03, 0xC03, 0xC01}, 3, {0x1717, 0x1717, 0x1818}},
      {{{0x522, 1}, {0x111, 5}, {0x51D, 1}, {0x125, 3}, {23, 2}}, {0xC03, 0xC00, 0xC01}, 3, {0x1919, 0x1919, 0x1A1A}},
      {{{0x522, 1}, {0x111, 2}, {0x125, 3}, {23, 3}}, {0xC00, 0xC01, 0xC00}, 3, {0x1B1B, 0x1B1B, 0x1C1C}},
      {{{0x125, 3}}, {0xC00, 0xC00, 0xC00}, 3, {0x1D1D, 0x1D1D, 0x1E1E}},
      {{{0x125, 2}, {0x186, 2}}, {0xC00, 0xC00, 0xC00}, 3, {0x0D0D, 0x0D0D, 0x0E0E}},
      {{{0x125, 2}, {0x186, 4}}, {0xC00, 0xC00, 0xC00}, 3, {0x0F0F, 0x0F0F, 0x1010}},
      {{{0x125, 2}, {0x186, 6}}, {0xC00, 0xC00, 0xC00}, 3, {0x1111, 0x1111, 0x1212}},
      {{{0x125, 2}, {0x186, 9}}, {0xC00, 0xC00, 0xC00}, 3, {0x1313, 0x1313, 0x1414}},
      {{{0x125, 2}, {0x186, 5}}, {0xC00, 0xC00, 0xC00}, 3, {0x0B0B, 0x0B0B, 0x0C0C}},
      {{{0x125, 1}, {0x54B, 1}}, {0xC00, 0xC00, 0xC00}, 3, {0x2323, 0x2323, 0x2424}},
      {{{0x125, 7}, {0x54B, 1}}, {0x1C00, 0x1C00, 0x1C00}, 3, {0x2323, 0x2323, 0x2424}},
      {{{0x10E, 1}, {0x54B, 1}}, {0xC00, 0xC00, 0xC00}, 4, {0x2525, 0x2525, 0x2626}},
      {{{0x10E, 1}, {0x125, 1}}, {0xC00, 0xC00, 0xC00}, 4, {0x2121, 0x2121, 0x2222}},
      {{{0x11E, 1}, {0x11F, 1}, {0x120, 3}, {0x125, 1}}, {0xC01, 0xC01, 0xC01}, 3, {0x1717, 0x1717, 0x1818}},
  };
  // The cases carry no names, so this index identifies a failing one, counted from 0.
  int n = 0;
  for (const auto& c : cases) {
    std::vector<BYTE> record(HBIF_COLOUR_BYTES);
    ASSERT_EQ(hbif_FillColourRecord(record.data(), local_Source(c.settings)), 0) << "case " << n;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(local_U32(record, 4 + 4 * i), c.flags[i]) << "case " << n << " flag " << i;
      EXPECT_EQ(local_U32(record, 56 + 4 * i), c.selectors[i]) << "case " << n << " selector " << i;
    }
    EXPECT_EQ(local_U16(record, 52), 1) << "case " << n;
    EXPECT_EQ(local_U16(record, 54), c.type) << "case " << n;
    ++n;
  }
}

// 0x11E is the switch, and 0x11F and 0x120 are indexes into value lists, not the values
// themselves: index 1 is stored as 6500 and index 3 as 22. The pair is repeated three times from
// byte 16, 8 bytes apart.
TEST(HbifRecords, ColourRecordWhitePointAndGamma) {
  Settings settings{{0x11E, 1}, {0x11F, 1}, {0x120, 3}};
  std::vector<BYTE> record(HBIF_COLOUR_BYTES);
  ASSERT_EQ(hbif_FillColourRecord(record.data(), local_Source(settings)), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(local_U32(record, 16 + 8 * i), 6500u);
    EXPECT_EQ(local_U32(record, 20 + 8 * i), 22u);
  }
  // Without the option the values stay 0.
  Settings off{{0x11F, 1}, {0x120, 3}};
  std::vector<BYTE> plain(HBIF_COLOUR_BYTES);
  ASSERT_EQ(hbif_FillColourRecord(plain.data(), local_Source(off)), 0);
  EXPECT_EQ(local_U32(plain, 16), 0u);
  EXPECT_EQ(local_U32(plain, 20), 0u);

  // Each pair has one index outside its list and 0 for the other, so both ends of both ranges are
  // tried separately. A bad index fails the whole fill with -1 instead of being clamped.
  const std::pair<LONG, LONG> bad[] = {{12, 0}, {-1, 0}, {0, 20}, {0, -1}};
  for (auto [white, gamma] : bad) {
    Settings s{{0x11E, 1}, {0x11F, white}, {0x120, gamma}};
    std::vector<BYTE> r(HBIF_COLOUR_BYTES);
    EXPECT_EQ(hbif_FillColourRecord(r.data(), local_Source(s)), -1) << white << "/" << gamma;
  }
  EXPECT_EQ(hbif_FillColourRecord(nullptr, local_Source(settings)), -1);
}

// Two options share the twelve bytes from 68, seen as three groups of four. 0x528 puts 128 in each
// byte and 0x526 puts 77 in the first byte of each group. With both set the 77 wins, giving 77,
// 128, 128, 128.
TEST(HbifRecords, ColourRecordLevelsAndBlocks) {
  const struct {
    Settings settings;
    BYTE levels[12];
  } cases[] = {
      {{{0x528, 1}, {0x526, 1}}, {77, 128, 128, 128, 77, 128, 128, 128, 77, 128, 128, 128}},
      {{{0x528, 1}}, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}},
      {{{0x526, 1}}, {77, 0, 0, 0, 77, 0, 0, 0, 77, 0, 0, 0}},
      {{}, {0}},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> record(HBIF_COLOUR_BYTES);
    ASSERT_EQ(hbif_FillColourRecord(record.data(), local_Source(c.settings)), 0);
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 68, record.begin() + 80),
              std::vector<BYTE>(std::begin(c.levels), std::end(c.levels)));
  }

  // Each value has one bit set, so each turns into a level by the rule tested in AdjustLevelByBit.
  // 0x200000 is bit 21, position 5 in its byte, and becomes 2; 0x20000 is bit 17, position 1, and
  // becomes -2, stored as 0xFE.
  Settings adjust{{0x191, 0x1},     {0x192, 0x8},     {0x193, 0x40},  {0x18E, 0x400},     {0x18F, 0x100},
                  {0x190, 0x80000000}, {0x18B, 0x4000}, {0x18C, 0x10000}, {0x18D, 0x200000}, {0x188, 0x400000},
                  {0x189, 0x20000}, {0x18A, 0x2}};
  std::vector<BYTE> record(HBIF_COLOUR_BYTES);
  ASSERT_EQ(hbif_FillColourRecord(record.data(), local_Source(adjust)), 0);
  // Ids fill the block in groups of three, each closed by a zero byte, and the groups run
  // downwards: 0x191 to 0x193, 0x18E to 0x190, 0x18B to 0x18D, then 0x188 to 0x18A.
  const std::vector<BYTE> block = {0xFD, 0x00, 0x03, 0x00, 0xFF, 0xFD, 0x00, 0x00,
                                   0x03, 0xFD, 0x02, 0x00, 0x03, 0xFE, 0xFE, 0x00};
  // The same 16 bytes are stored at 80, 96 and 112, so the last copy ends at 128.
  for (size_t copy = 0; copy < 3; ++copy) {
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 80 + 16 * copy, record.begin() + 96 + 16 * copy), block)
        << "copy " << copy;
  }
  // Nothing beyond the last block is written.
  for (size_t i = 128; i < HBIF_COLOUR_BYTES; ++i) ASSERT_EQ(record[i], 0) << i;
}

// Option 0x516 at 1 lowers the raster fields from 600 to 200, and 2 leaves them at 600. For the
// class, option 16 at 3 gives 3, and at 2 it gives 3 or 2 depending on 0x141. At 1 or absent it
// gives 1, whatever 0x141 says.
TEST(HbifRecords, RasterFormatFieldsAndColourClass) {
  const struct {
    Settings settings;
    WORD raster;
    WORD colourClass;
  } cases[] = {
      {{{20, 300}, {21, 400}, {0x516, 1}, {16, 2}, {0x141, 2}}, 200, 3},
      {{{20, 300}, {21, 400}, {16, 3}}, 600, 3},
      {{{20, 300}, {21, 400}, {16, 2}, {0x141, 1}}, 600, 2},
      {{{20, 300}, {21, 400}, {16, 1}, {0x141, 2}}, 600, 1},
      {{{20, 300}, {21, 400}, {0x516, 2}}, 600, 1},
  };
  const std::u16string name = u"C:\\Temp\\VTP1A.tmp";
  const std::string ansi = "C:\\Temp\\VTP1A.tmp";
  for (const auto& c : cases) {
    std::vector<BYTE> record(HBIF_RASTER_BYTES);
    ASSERT_EQ(hbif_FillRasterFormat(record.data(), local_Source(c.settings), name.c_str()), 0);
    EXPECT_EQ(local_U32(record, 0), 296u);
    for (size_t i = 4; i < 16; ++i) EXPECT_EQ(record[i], 0) << i;
    // The 300 and 400 come from options 20 and 21. The last two are 3048*600/254 = 7200 and
    // 9000*600/254 = 21260; they stay at the 600 scale even in the case whose raster is 200.
    const WORD expected[8] = {600, 600, 300, 400, c.raster, c.raster, 7200, 21260};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(local_U16(record, 16 + 2 * i), expected[i]) << "field " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 32)), ansi);
    // The name field runs from 32 to 292, and its unused tail must be zero, which also supplies
    // the terminator.
    for (size_t i = 32 + ansi.size(); i < 292; ++i) EXPECT_EQ(record[i], 0) << i;
    EXPECT_EQ(local_U16(record, 292), c.colourClass);
    EXPECT_EQ(local_U16(record, 294), 0);
  }
  std::vector<BYTE> record(HBIF_RASTER_BYTES);
  // 260 characters fill the name field completely and leave no room for the terminator, so the
  // fill is refused rather than cut short.
  const std::u16string longName(260, u'a');
  Settings none;
  EXPECT_EQ(hbif_FillRasterFormat(record.data(), local_Source(none), longName.c_str()), -1);
}

// Each record starts with its own size and holds a converted path in a 260-byte field. The debug
// record is 4 + 260 + 4 = 268 bytes, the resource record 4 + 260 = 264.
TEST(HbifRecords, PathRecords) {
  std::vector<BYTE> debug(HBIF_DEBUG_BYTES);
  ASSERT_EQ(hbif_FillDebugRecord(debug.data(), u"c:\\windows\\system32"), 0);
  EXPECT_EQ(local_U32(debug, 0), 268u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(debug.data() + 4)),
            "c:\\windows\\system32\\Spool\\Drivers\\w32x86\\3\\VTDBG.tmp");
  for (size_t i = 264; i < 268; ++i) EXPECT_EQ(debug[i], 0);
  std::vector<BYTE> tooLong(HBIF_DEBUG_BYTES);
  // The fill appends 33 characters of folder and file name, so 230 becomes 263 and no longer fits,
  // although the argument alone would.
  EXPECT_EQ(hbif_FillDebugRecord(tooLong.data(), std::u16string(230, u'd').c_str()), -1);
  EXPECT_EQ(hbif_FillDebugRecord(tooLong.data(), nullptr), -1);

  std::vector<BYTE> resource(HBIF_RESOURCE_BYTES);
  ASSERT_EQ(hbif_FillResourceRecord(resource.data(), u"c:\\drv\\VTRES.DAT"), 0);
  EXPECT_EQ(local_U32(resource, 0), 264u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource.data() + 4)), "c:\\drv\\VTRES.DAT");

  // 259 bytes fit, 260 do not.
  std::vector<BYTE> info(HBIF_PRINTER_INFO_BYTES);
  const std::u16string fits(259, u'p');
  // The handle is stored as 32 bits at byte 4, ahead of the name at byte 8.
  ASSERT_EQ(hbif_FillPrinterInfo(info.data(), reinterpret_cast<HANDLE>(0x12345678), fits.c_str()), 0);
  EXPECT_EQ(local_U32(info, 0), 540u);
  EXPECT_EQ(local_U32(info, 4), 0x12345678u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + 8)), std::string(259, 'p'));
  for (size_t i = 8 + 259; i < 540; ++i) EXPECT_EQ(info[i], 0) << i;
  std::vector<BYTE> refused(HBIF_PRINTER_INFO_BYTES);
  EXPECT_EQ(hbif_FillPrinterInfo(refused.data(), nullptr, std::u16string(260, u'p').c_str()), -1);
  EXPECT_EQ(hbif_FillResourceRecord(refused.data(), std::u16string(260, u'r').c_str()), -1);
}

// A "?" followed by S or s becomes "zd", which keeps the length, so the rewrite can work in place.
// The first character and the last three are out of range, and the last mark in range decides:
// A?S?S.DLL changes at its second mark only. Before another letter the mark stays and the result
// says so.
TEST(HbifNames, BackendAndCompanionRules) {
  const struct {
    const char16_t* in;
    const char16_t* out;
    int result;
  } backend[] = {
      {u"VT?S.DLL", u"VTzd.DLL", HBIF_NAME_REWRITTEN},
      {u"lib?s.so", u"libzd.so", HBIF_NAME_REWRITTEN},
      {u"c:\\drv\\VT?S.DLL", u"c:\\drv\\VTzd.DLL", HBIF_NAME_REWRITTEN},
      {u"VT?X.DLL", u"VT?X.DLL", HBIF_NAME_OTHER_LETTER},
      {u"?SABC.DLL", u"?SABC.DLL", HBIF_NAME_NO_MARK},   // first character: outside the range
      {u"VTAB.?SL", u"VTAB.?SL", HBIF_NAME_NO_MARK},     // within the last three
      {u"bandcodec.dll", u"bandcodec.dll", HBIF_NAME_NO_MARK},
      {u"A?S?S.DLL", u"A?Szd.DLL", HBIF_NAME_REWRITTEN}, // the last one in range
      {u"ab", u"ab", HBIF_NAME_NO_MARK},
  };
  for (const auto& c : backend) {
    std::u16string text = c.in;
    EXPECT_EQ(hbif_RewriteBackendName(text.data()), c.result);
    EXPECT_EQ(text, std::u16string(c.out));
  }
  EXPECT_EQ(hbif_RewriteBackendName(nullptr), HBIF_NAME_NO_MARK);

  const struct {
    const char16_t* in;
    const char16_t* out;
  } companion[] = {{u"VT?S.DLL", u"VTIS.DLL"}, {u"A?B?C", u"A?BIC"}, {u"?AB", u"?AB"}, {u"plain.dll", u"plain.dll"}};
  for (const auto& c : companion) {
    std::u16string text = c.in;
    hbif_RewriteCompanionName(text.data());
    EXPECT_EQ(text, std::u16string(c.out));
  }
}

// The counter moves only for real blocks: a request of 0 bytes returns null and is not counted,
// and freeing null takes nothing off. New blocks arrive zeroed.
TEST(HbifAllocator, CountsLiveBlocks) {
  DWORD counter = 0;
  EXPECT_EQ(CD_MALLOC(nullptr, &counter, 0), nullptr);
  EXPECT_EQ(counter, 0u);
  auto* a = static_cast<BYTE*>(CD_MALLOC(nullptr, &counter, 64));
  auto* b = static_cast<BYTE*>(CD_MALLOC(nullptr, &counter, 16));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(counter, 2u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(a[i], 0);
  CD_FREE(nullptr, &counter, a);
  CD_FREE(nullptr, &counter, nullptr);
  EXPECT_EQ(counter, 1u);
  CD_FREE(nullptr, &counter, b);
  EXPECT_EQ(counter, 0u);
}

// The two libraries are copied under the names the loader will ask for: VT?S.DLL is rewritten to
// VTzd.DLL, while VTns.DLL has no mark and is used as it stands.
TEST_F(HbifInnerTest, BindsTheStandInByName) {
  std::error_code ec;
  fs::create_directories(rootPath("c/drv"), ec);
  const std::string bin = test_ProgramFolder();
  ASSERT_TRUE(fs::copy_file(bin + "/bandcodec.dll", rootPath("c/drv/VTzd.DLL"), ec)) << ec.message();
  ASSERT_TRUE(fs::copy_file(bin + "/bandcodec-nosmoothing.dll", rootPath("c/drv/VTns.DLL"), ec)) << ec.message();

  SinkWatch watch;
  DWORD counter = 0;
  HbFunctionTable* table = nullptr;
  std::u16string path = u"c:\\drv\\VT?S.DLL";
  ASSERT_EQ(hbif_LoadBackendFromPath(nullptr, &counter, path.data(), &table), 0);
  ASSERT_NE(table, nullptr);
  // One block stays live after a successful load and is given back by hbif_UnbindBackend.
  EXPECT_EQ(counter, 1u);
  const void* const* slots = reinterpret_cast<const void* const*>(table);
  // The bound is inclusive because the table holds the module handle besides its HB_ENTRY_COUNT
  // entry pointers.
  for (int i = 0; i <= HB_ENTRY_COUNT; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
  // Filled slots alone would not show a shifted table, so one entry is compared with the address
  // looked up by its own name.
  EXPECT_EQ(reinterpret_cast<const void*>(table->pHB_SetRasterSmoothingMode),
            reinterpret_cast<const void*>(GetProcAddress(table->module, "HB_SetRasterSmoothingMode")));
  hbif_UnbindBackend(nullptr, &counter, table);
  EXPECT_EQ(counter, 0u);
  EXPECT_TRUE(g_sinkTexts.empty());

  // A build without one entry point.
  std::u16string partial = u"c:\\drv\\VTns.DLL";
  EXPECT_EQ(hbif_LoadBackendFromPath(nullptr, &counter, partial.data(), &table), -1);
  // The pointer still held the unbound table from above, so this shows that a failed load clears
  // it.
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(counter, 0u);
  ASSERT_EQ(g_sinkTexts.size(), 1u);
  EXPECT_EQ(g_sinkTexts[0], std::make_pair(std::u16string(u"bandcodec.DLL Load Error!"),
                                           std::u16string(u"GetProcAddress Error")));

  // A missing file: the load text with the path; a "?" before another letter warns first.
  g_sinkTexts.clear();
  std::u16string missing = u"c:\\drv\\VT?X.DLL";
  EXPECT_EQ(hbif_LoadBackendFromPath(nullptr, &counter, missing.data(), &table), -1);
  EXPECT_EQ(counter, 0u);
  ASSERT_EQ(g_sinkTexts.size(), 2u);
  EXPECT_EQ(g_sinkTexts[0], std::make_pair(std::u16string(u"bandcodec.DLL Name missing Error!"),
                                           std::u16string(u"ddd_GetDLLName Error")));
  EXPECT_EQ(g_sinkTexts[1].second, u"LoadLibrary Error");
  // Just the start and the end of the text are compared; what stands between the parentheses is
  // left open.
  EXPECT_EQ(g_sinkTexts[1].first.rfind(u"bandcodec.DLL Load Error!(", 0), 0u);
  EXPECT_NE(g_sinkTexts[1].first.find(u")\nc:\\drv\\VT?X.DLL"), std::u16string::npos);

  // No name at all.
  g_sinkTexts.clear();
  EXPECT_EQ(hbif_LoadBackendFromPath(nullptr, &counter, nullptr, &table), -1);
  ASSERT_EQ(g_sinkTexts.size(), 1u);
  EXPECT_EQ(g_sinkTexts[0], std::make_pair(std::u16string(u"bandcodec.DLL Load Error!"),
                                           std::u16string(u"ddd_GetDLLName Error")));
}
