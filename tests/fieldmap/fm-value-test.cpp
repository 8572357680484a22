// Reading and writing settings by DDMID: lookup results, type and size
// checks, the special DDMIDs, coupled fields and the edge translations.
#include "fm-test-support.h"

namespace {

using FmValue = FieldMapTest;

// Each name is looked up in the loaded module and has to come back null. The list is fixed, so a
// further internal name that becomes exported goes unnoticed until it is added here.
TEST_F(FmValue, ExportsOnlyTheTenEntryPoints) {
  for (const char* hidden : {"dma_GetInfo", "dma_GetDataSize", "dma_GetBitFlagValue",
                             "global_wcsnlen", "dma_CheckTypeAndSize", "KSPEncrypt",
                             "KSPBinToB64", "KSPB64ToBin", "VersionUpCurrentUserSettingInfo",
                             "TransEdge_TranslatePosToEdge", "TransEdge_TranslateMarginToEdge",
                             "aId_FuncTbl"}) {
    EXPECT_EQ(GetProcAddress(fm_.module, hidden), nullptr) << hidden;
  }
}

// Three answers are told apart: 1 for an id in no range, 16 for an id inside a range that has no
// field, and 0 for a field. The neighbours 0x0019 and 0x001A, or 0x0746 and 0x0747, pin the last
// id of a range and the first one behind it.
TEST_F(FmValue, LookupResultsOutsideAndInsideRanges) {
  struct Case {
    WORD ddmid;
    WORD rc;
  };
  const Case cases[] = {
      {0x0000, 1},  {0x001A, 1},  {0x0100, 1},  {0x0200, 1},  {0x0747, 1},  {0x1300, 1},
      {0x8001, 1},  {0x9030, 1},  {0xFFFF, 1},  {0x0121, 16}, {0x0122, 16}, {0x0151, 16},
      {0x015B, 16}, {0x017A, 16}, {0x019F, 16}, {0x01B2, 16}, {0x1402, 16}, {0x1404, 16},
      {0x1408, 16}, {0x140D, 16}, {0x1413, 16}, {0x1414, 16}, {0x141F, 16}, {0x144F, 16},
      {0x1450, 16}, {0x2001, 16}, {0x2008, 16}, {0x1041, 16}, {0x0001, 0},  {0x0019, 0},
      {0x01D1, 0},  {0x0560, 0},  {0x0746, 0},  {0x110A, 0},  {0x1220, 0},  {0x2014, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.ddmid).rc, c.rc) << std::hex << c.ddmid;
}

// The two flags say which of the buffers the call gets. Ids such as 0x0701 live in the block
// behind the devmode, so they need the devmode pointer and not the printer data.
TEST_F(FmValue, NullBufferOfTheFieldsArea) {
  struct Case {
    WORD ddmid;
    bool devmode;
    bool printerData;
    WORD rc;
  };
  const Case cases[] = {
      {0x1001, true, false, 16}, {0x1001, false, true, 0},  {0x1401, false, true, 0},
      {0x2014, true, false, 16}, {0x0001, false, true, 16}, {0x0001, true, false, 0},
      {0x0701, false, true, 16}, {0x0701, true, false, 0},  {0x0501, false, true, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(c.ddmid, c.devmode, c.printerData).rc, c.rc) << std::hex << c.ddmid;
  // Each of the three reads leaves out one of type, size and value. The write passes type 3 and
  // size 2, which are right for 0x0002, so its null data pointer is what brings the 16.
  WORD type = 0;
  DWORD size = 0;
  std::array<BYTE, 8> value{};
  EXPECT_EQ(fm_.dmaGetValue(0x0002, devmode_.data(), nullptr, nullptr, &size, value.data(), nullptr), 16);
  EXPECT_EQ(fm_.dmaGetValue(0x0002, devmode_.data(), nullptr, &type, nullptr, value.data(), nullptr), 16);
  EXPECT_EQ(fm_.dmaGetValue(0x0002, devmode_.data(), nullptr, &type, &size, nullptr, nullptr), 16);
  EXPECT_EQ(fm_.dmaSetValue(0x0002, devmode_.data(), nullptr, 3, 2, nullptr), 16);
}

// Area 0 is the devmode, 1 the block behind it and 2 the printer data. Type and size describe what
// the caller receives, not how the field is stored: 0x0108 occupies one byte but reports type 3
// with 2 bytes, and the flag 0x0510 is one bit of a word but reports type 8 with 1 byte.
TEST_F(FmValue, AreasAndTypesReported) {
  struct Case {
    WORD ddmid;
    WORD area;
    WORD type;
    DWORD size;
  };
  const Case cases[] = {
      {0x0002, 0, 3, 2}, {0x0007, 0, 2, 2}, {0x0108, 0, 3, 2}, {0x0134, 0, 8, 1},
      {0x0132, 0, 10, 4}, {0x0504, 0, 5, 4}, {0x0510, 0, 8, 1}, {0x052A, 0, 3, 2},
      {0x0501, 0, 1, 4}, {0x0721, 1, 4, 4}, {0x1430, 2, 1, 4}, {0x1101, 2, 8, 1},
      {0x0130, 0, 9, 92},
  };
  for (const Case& c : cases) {
    const FmRead r = read(c.ddmid);
    EXPECT_EQ(r.rc, 0) << std::hex << c.ddmid;
    EXPECT_EQ(r.area, c.area) << std::hex << c.ddmid;
    EXPECT_EQ(r.type, c.type) << std::hex << c.ddmid;
    EXPECT_EQ(r.size, c.size) << std::hex << c.ddmid;
  }
}

// For these types the value buffer receives a pointer-sized offset from the start of the area, not
// the text itself. The size is the true length of the stored text with its NUL, here (8 + 1) * 2 =
// 18, and not the capacity of the field.
TEST_F(FmValue, TextAndFontValuesAreOffsetsOfTheBuildsWordSize) {
  putWide(devmode_, 102, u"A4 Plain");
  std::array<BYTE, 16> value;
  value.fill(0xCC);
  WORD type = 0;
  DWORD size = 0;
  // Starts at 9, which is no area, so the 0 expected below must have been written by the call.
  WORD area = 9;
  ASSERT_EQ(fm_.dmaGetValue(0x0013, devmode_.data(), nullptr, &type, &size, value.data(), &area), 0);
  EXPECT_EQ(type, 6);
  EXPECT_EQ(size, 18u);  // 8 characters and the NUL
  EXPECT_EQ(area, 0);
  uintptr_t offset = 0;
  std::memcpy(&offset, value.data(), sizeof offset);
  EXPECT_EQ(offset, 102u);
  // Nothing past the pointer-sized value is touched.
  for (size_t i = sizeof(void*); i < value.size(); ++i) EXPECT_EQ(value[i], 0xCC) << i;

  value.fill(0xCC);
  // The fill is renewed first, so the guard bytes are tested for this call on its own.
  ASSERT_EQ(fm_.dmaGetValue(0x0706, devmode_.data(), nullptr, &type, &size, value.data(), &area), 0);
  std::memcpy(&offset, value.data(), sizeof offset);
  EXPECT_EQ(offset, 346u);  // inside the block behind the devmode
  EXPECT_EQ(area, 1);
  EXPECT_EQ(size, 2u);  // empty text
  for (size_t i = sizeof(void*); i < value.size(); ++i) EXPECT_EQ(value[i], 0xCC) << i;
}

// 0x000E is a view of two 16-bit fields: 0x00C8 = 200 goes to offset 90, which 0x0014 reads, and
// 0x0258 = 600 goes to offset 96, which 0x0015 reads.
TEST_F(FmValue, QualityAndResolutionTogether) {
  ASSERT_EQ(write(0x000E, 5, 4, 0x00C80258), 0);
  EXPECT_EQ(read(0x0014).value, 200u);
  EXPECT_EQ(read(0x0015).value, 600u);
  EXPECT_EQ(le(devmode_, 90, 2), 200u);
  EXPECT_EQ(le(devmode_, 96, 2), 600u);
  EXPECT_EQ(read(0x000E).value, 0x00C80258u);
  // Both halves are signed: -1 in the resolution borrows from the quality.
  putLe(devmode_, 96, 2, 0xFFFF);
  // 200 * 65536 - 1 = 0x00C80000 - 1 = 0x00C7FFFF. Joining the two halves with a plain OR would
  // give 0x00C8FFFF instead.
  EXPECT_EQ(read(0x000E).value, 0x00C7FFFFu);
  EXPECT_EQ(write(0x000E, 5, 2, 1), 8);
}

// The combined value is quality * 65536 + resolution as a 32-bit pattern,
// also at the ends of both signed halves, where the sum leaves 32 bits.
TEST_F(FmValue, QualityAndResolutionAtTheEndsOfTheirRanges) {
  // Only the low end leaves the 32-bit range: -32768 * 65536 - 32768 is below the smallest int32,
  // and its low 32 bits are 0x7FFF8000. The sum is formed in 64 bits so that the expected value
  // itself cannot overflow.
  const int16_t ends[] = {-32768, -32767, -1, 0, 1, 32767};
  for (int16_t quality : ends) {
    for (int16_t yres : ends) {
      putLe(devmode_, 90, 2, static_cast<uint16_t>(quality));
      putLe(devmode_, 96, 2, static_cast<uint16_t>(yres));
      const int64_t sum = int64_t{quality} * 65536 + yres;
      const auto expected = static_cast<uint32_t>(sum & 0xFFFFFFFF);
      const FmRead r = read(0x000E);
      EXPECT_EQ(r.rc, 0) << quality << " " << yres;
      EXPECT_EQ(r.value, expected) << quality << " " << yres;
    }
  }
}

// The field is stored as one byte (type 8) and shown as a WORD (type 3). A write by either type is
// taken, and only the low byte of the value is kept, so 0x1234 stores 0x34 and reads back as
// 0x0034.
TEST_F(FmValue, ByteFieldExposedAsWord) {
  devmode_[301] = 0x77;
  ASSERT_EQ(write(0x0108, 3, 2, 0x1234), 0);
  EXPECT_EQ(devmode_[300], 0x34);
  EXPECT_EQ(devmode_[301], 0x77);  // the neighbour stays
  const FmRead r = read(0x0108);
  EXPECT_EQ(r.type, 3);
  EXPECT_EQ(r.size, 2u);
  EXPECT_EQ(r.value, 0x34u);
  EXPECT_EQ(write(0x0108, 8, 1, 0x56), 0);
  EXPECT_EQ(devmode_[300], 0x56);
  struct Bad {
    WORD type;
    DWORD size;
    WORD rc;
  };
  // The type is judged before the size. A type that is neither the stored nor the exposed one
  // gives 2 even with a size that suits it, as 5/4 does, while an accepted type with the wrong
  // size gives 8.
  for (const Bad& b : {Bad{3, 4, 8}, Bad{8, 2, 8}, Bad{5, 4, 2}, Bad{7, 0, 2}, Bad{11, 2, 2}}) {
    EXPECT_EQ(write(0x0108, b.type, b.size, 1), b.rc) << b.type << "/" << b.size;
  }
  EXPECT_EQ(devmode_[300], 0x56);
}

// The value is not sign-extended: -1 comes back as 0xFFFF with size 2, so a caller has to cast it
// to a 16-bit signed type to see the sign.
TEST_F(FmValue, SignedShortReadsZeroExtended) {
  ASSERT_EQ(write(0x0008, 2, 2, 0xFFFF), 0);
  const FmRead r = read(0x0008);
  EXPECT_EQ(r.value, 0xFFFFu);
  EXPECT_EQ(r.size, 2u);
}

// Each run of 32 ids shares one 32-bit word, the first id on bit 0 and the last on bit 31: 0x0520
// - 0x0501 = 31 gives 0x80000000. 0x0545 steps out of this order and uses bit 16.
TEST_F(FmValue, BitFlagsAndTheInvertedFlag) {
  struct Case {
    WORD ddmid;
    size_t wordAt;  // in its area's buffer
    bool printerData;
    DWORD mask;
  };
  const Case cases[] = {
      {0x0501, 288, false, 0x00000001}, {0x0520, 288, false, 0x80000000},
      {0x0521, 292, false, 0x00000001}, {0x0540, 292, false, 0x80000000},
      {0x0541, 1516, false, 0x00000001}, {0x0545, 1516, false, 0x00010000},
      {0x0560, 1516, false, 0x80000000}, {0x1001, 8, true, 0x00000001},
      {0x1020, 8, true, 0x80000000},    {0x1021, 4444, true, 0x00000001},
      {0x1040, 4444, true, 0x80000000}, {0x1201, 2988, true, 0x00000001},
      {0x1220, 2988, true, 0x80000000},
  };
  for (const Case& c : cases) {
    std::vector<BYTE>& buffer = c.printerData ? printerData_ : devmode_;
    // With the word cleared, comparing all 32 bits afterwards also shows a write that touched a
    // neighbouring flag.
    putLe(buffer, c.wordAt, 4, 0);
    // Any size goes for a flag written by its own type; the low byte decides.
    EXPECT_EQ(write(c.ddmid, 1, 1, 2), 0) << std::hex << c.ddmid;
    EXPECT_EQ(le(buffer, c.wordAt, 4), c.mask) << std::hex << c.ddmid;
    EXPECT_EQ(read(c.ddmid).value, 1u) << std::hex << c.ddmid;
    // 0x100 is not zero but its low byte is, so the flag is cleared. The odd size 77 shows that
    // the size is ignored on this path.
    EXPECT_EQ(write(c.ddmid, 1, 77, 0x100), 0) << std::hex << c.ddmid;
    EXPECT_EQ(le(buffer, c.wordAt, 4), 0u) << std::hex << c.ddmid;
    EXPECT_EQ(read(c.ddmid).value, 0u) << std::hex << c.ddmid;
  }
  // 0x0545 shares its bit with 0x0551; bit 4 of the word has no DDMID.
  ASSERT_EQ(write(0x0545, 1, 4, 1), 0);
  EXPECT_EQ(read(0x0551).value, 1u);
  EXPECT_EQ(read(0x0545).value, 1u);
  // By counting, 0x0545 would sit on bit 4 (0x0545 - 0x0541). Setting just that bit must leave it
  // reading 0.
  putLe(devmode_, 1516, 4, 0x10);
  EXPECT_EQ(read(0x0545).value, 0u);

  // 0x0504 reads 1 while its bit is clear.
  putLe(devmode_, 288, 4, 0x00000008);
  // The flag is bit 3 of its word, mask 8, and is turned round in both directions: a set bit reads
  // 0, and writing 1 clears the bit.
  EXPECT_EQ(read(0x0504).value, 0u);
  ASSERT_EQ(write(0x0504, 5, 4, 1), 0);
  EXPECT_EQ(le(devmode_, 288, 4), 0u);
  EXPECT_EQ(read(0x0504).value, 1u);
  // Here bit 0 of the value decides, so 2 counts as 0. The plain flags above took 2 as set because
  // they look at the whole low byte.
  ASSERT_EQ(write(0x0504, 5, 4, 2), 0);  // bit 0 clear: the bit is set
  EXPECT_EQ(le(devmode_, 288, 4), 8u);
  EXPECT_EQ(write(0x0504, 5, 2, 1), 8);  // by its exposed type the size counts

  // A flag exposed as BYTE.
  const FmRead r = read(0x0510);
  // The exposed type fixes the reported size and the size a write must pass, although the flag is
  // still one bit of a 32-bit word.
  EXPECT_EQ(r.type, 8);
  EXPECT_EQ(r.size, 1u);
  EXPECT_EQ(write(0x0510, 8, 1, 1), 0);
  EXPECT_EQ(write(0x0510, 8, 4, 1), 8);
  EXPECT_EQ(read(0x0510).value, 1u);
}

// 0x1430 reports type 1 like the flags but lies outside the flag ids, so all 32 bits are kept and
// the size must be exactly 4.
TEST_F(FmValue, WholeFlagWordsAreNotBits) {
  ASSERT_EQ(write(0x1430, 1, 4, 0xA5A5F00F), 0);
  EXPECT_EQ(le(printerData_, 3980, 4), 0xA5A5F00Fu);
  EXPECT_EQ(read(0x1430).value, 0xA5A5F00Fu);
  EXPECT_EQ(write(0x1430, 1, 2, 1), 8);
}

// Three ids share one 32-bit word, one for each of its low three bytes. 0x018D is 5 past 0x0188,
// so it is byte 2 of the second word, at offset 360.
TEST_F(FmValue, ByteAddressedWords) {
  struct Case {
    WORD ddmid;
    size_t at;
    DWORD mask;
  };
  const Case cases[] = {
      {0x0188, 356, 0x0000FF}, {0x0189, 356, 0x00FF00}, {0x018A, 356, 0xFF0000},
      {0x018B, 360, 0x0000FF}, {0x018D, 360, 0xFF0000}, {0x018F, 364, 0x00FF00},
      {0x0190, 364, 0xFF0000}, {0x0191, 368, 0x0000FF}, {0x0193, 368, 0xFF0000},
  };
  for (const Case& c : cases) {
    putLe(devmode_, c.at, 4, 0x00123456);
    EXPECT_EQ(read(c.ddmid).value, 0x00123456u & c.mask) << std::hex << c.ddmid;
    // Only this byte of the word changes.
    ASSERT_EQ(write(c.ddmid, 5, 4, 0xFFFFFFFF), 0);
    // For 0x0189 this is 0x0012FF56. The top byte stays 0 although 0xFF was written there too,
    // since none of the three ids covers it.
    EXPECT_EQ(le(devmode_, c.at, 4), (0x00123456u & ~c.mask) | c.mask) << std::hex << c.ddmid;
  }
  putLe(devmode_, 356, 4, 0x00123456);
  // The byte is read and written at its place in the word, never shifted down: 0x34 comes back as
  // 0x3400, and 0xAB must be passed as 0xAB00.
  EXPECT_EQ(read(0x0189).value, 0x3400u);
  ASSERT_EQ(write(0x0189, 5, 4, 0xAB00), 0);
  EXPECT_EQ(le(devmode_, 356, 4), 0x0012AB56u);
}

// 0x0001 holds 64 bytes, which is 32 characters with the NUL, so 31 is the longest text. The size
// argument is the caller's buffer in bytes, and it limits the text as well as the capacity does.
TEST_F(FmValue, TextChecks) {
  const std::u16string full(32, u'x');
  const std::u16string fits(31, u'y');
  EXPECT_EQ(writeText(0x0001, full, 64), 4);
  EXPECT_EQ(writeText(0x0001, fits, 64), 0);
  EXPECT_EQ(wideAt(devmode_, 0, 32), fits);
  EXPECT_EQ(read(0x0001).size, 64u);
  EXPECT_EQ(writeText(0x0001, u"ab", 66), 4);  // size above the capacity
  // 6 bytes hold three characters, while the four letters and their NUL need 10, the size that
  // succeeds next.
  EXPECT_EQ(writeText(0x0001, u"abcd", 6), 4);  // text longer than the size given
  EXPECT_EQ(writeText(0x0001, u"abcd", 10), 0);
  EXPECT_EQ(wideAt(devmode_, 0, 32), u"abcd");
  // The new text fills bytes 0 to 9, so byte 10 still belongs to the longer text written before.
  EXPECT_EQ(devmode_[10], 'y');  // bytes behind the NUL are not written
  // Text is handed over as the address of a pointer. The outer pointer is valid here and the inner
  // one is null, which is answered with 16 as well.
  const WCHAR* none = nullptr;
  EXPECT_EQ(fm_.dmaSetValue(0x0001, devmode_.data(), nullptr, 6, 64, &none), 16);
  EXPECT_EQ(writeText(0x0001, u"ab", 64) , 0);
  EXPECT_EQ(writeText(0x0002, u"ab", 64), 2);  // a WORD field

  // A stored text without a terminator inside its field has no true size.
  putWide(devmode_, 0, full, false);
  EXPECT_EQ(read(0x0001).rc, 4);
}

// The whole font and its members are names for the same bytes from offset 588: lfWeight is 16
// bytes in and lfFaceName 28, so the face name is found at 616. Like text, the font is passed as
// the address of a pointer.
TEST_F(FmValue, LogFontField) {
  LOGFONTW font{};
  font.lfHeight = -12;
  font.lfWeight = 700;
  std::memcpy(font.lfFaceName, u"Courier", 16);
  const LOGFONTW* pointer = &font;
  EXPECT_EQ(fm_.dmaSetValue(0x0130, devmode_.data(), nullptr, 9, 92, &pointer), 0);
  EXPECT_EQ(std::memcmp(devmode_.data() + 588, &font, 92), 0);
  EXPECT_EQ(static_cast<LONG>(read(0x0132).value), -12);
  EXPECT_EQ(read(0x0133).value, 700u);
  EXPECT_EQ(wideAt(devmode_, 616, 32), u"Courier");
  const FmRead r = read(0x0130);
  EXPECT_EQ(r.size, 92u);
  EXPECT_EQ(r.value, 588u);
  // Neither a larger nor a smaller size than 92 is accepted, and the answer is 4 as for text, not
  // the 8 of the fixed-size types.
  EXPECT_EQ(fm_.dmaSetValue(0x0130, devmode_.data(), nullptr, 9, 93, &pointer), 4);
  EXPECT_EQ(fm_.dmaSetValue(0x0130, devmode_.data(), nullptr, 9, 60, &pointer), 4);
  const LOGFONTW* none = nullptr;
  EXPECT_EQ(fm_.dmaSetValue(0x0130, devmode_.data(), nullptr, 9, 92, &none), 16);
}

// 0x0137 stands for two neighbouring LONGs at once and writes both. 0x0136 and 0x0135 name one of
// them each.
TEST_F(FmValue, EscapementSecondNames) {
  ASSERT_EQ(write(0x0137, 10, 4, 450), 0);
  EXPECT_EQ(le(devmode_, 596, 4), 450u);
  EXPECT_EQ(le(devmode_, 600, 4), 450u);
  EXPECT_EQ(read(0x0136).value, 450u);
  EXPECT_EQ(read(0x0137).value, 450u);
  ASSERT_EQ(write(0x0136, 10, 4, 900), 0);
  // After 0x0136 alone changed, the two LONGs hold 900 and 450. 0x0137 has no single value to give
  // then, so its read fails.
  EXPECT_EQ(read(0x0137).rc, 16);
  EXPECT_EQ(read(0x0135).value, 450u);

  ASSERT_EQ(write(0x016C, 10, 4, 1800), 0);
  EXPECT_EQ(le(devmode_, 824, 4), 1800u);
  EXPECT_EQ(le(devmode_, 828, 4), 1800u);
}

TEST_F(FmValue, MarginCodeDrivesItsEdge) {
  // Indexed by margin code, giving the edge byte at offset 686. The filler 0xEE is no edge, so an
  // edge left unwritten shows up.
  const WORD edges[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
  for (WORD code = 0; code < 9; ++code) {
    putLe(devmode_, 686, 1, 0xEE);
    ASSERT_EQ(write(0x010B, 3, 2, code), 0) << code;
    EXPECT_EQ(devmode_[686], edges[code]) << code;
  }
  putLe(devmode_, 686, 1, 0xEE);
  // Code 9 has no edge. The margin is stored before it is translated, so an answer of 16 does not
  // mean that the buffer is unchanged.
  EXPECT_EQ(write(0x010B, 3, 2, 9), 16);
  EXPECT_EQ(devmode_[308], 9);   // the margin code itself stays written
  EXPECT_EQ(devmode_[686], 0xEE);
}

// One position write and its outcome. The position is stored as a single byte, the edge as a
// 16-bit word at a separate offset.
struct EdgeCase {
  WORD ddmid;        // 0x0140 staple or 0x0155 punch
  WORD orientation;
  WORD feedClass;
  WORD position;
  WORD rc;
  WORD edge;         // expected when rc is 0
};

// The same position gives different edges depending on orientation and feed class: staple position
// 3 in orientation 1 is 0x0101 for class 1 and 0x0303 for class 2. An orientation, class or
// position without an entry gives 16.
TEST_F(FmValue, PositionsDriveTheirEdges) {
  const EdgeCase cases[] = {
      {0x0140, 1, 1, 0, 0, 0x0000},   {0x0140, 2, 2, 9, 0, 0x0606},   {0x0140, 1, 1, 10, 0, 0x0707},
      {0x0140, 1, 1, 3, 0, 0x0101},   {0x0140, 1, 2, 3, 0, 0x0303},   {0x0140, 2, 16, 3, 0, 0x0303},
      {0x0140, 2, 32, 3, 0, 0x0101},  {0x0140, 1, 4, 5, 0, 0x0404},   {0x0140, 1, 8, 5, 0, 0x0101},
      {0x0140, 1, 1, 7, 0, 0x0202},   {0x0140, 2, 1, 7, 0, 0x0404},   {0x0140, 1, 4, 1, 0, 0x0303},
      {0x0140, 1, 2, 1, 0, 0x0202},   {0x0140, 1, 1, 4, 0, 0x0104},   {0x0140, 1, 2, 4, 0, 0x0103},
      {0x0140, 1, 16, 2, 0, 0x0103},  {0x0140, 2, 4, 2, 0, 0x0203},   {0x0140, 1, 1, 6, 0, 0x0204},
      {0x0140, 1, 32, 6, 0, 0x0104},  {0x0140, 2, 8, 8, 0, 0x0203},   {0x0140, 2, 1, 8, 0, 0x0204},
      {0x0140, 1, 3, 1, 16, 0},       {0x0140, 3, 1, 1, 16, 0},       {0x0140, 1, 1, 11, 16, 0},
      {0x0155, 1, 1, 0, 0, 0x0000},   {0x0155, 1, 1, 2, 0, 0x0101},   {0x0155, 2, 1, 2, 0, 0x0303},
      {0x0155, 1, 4, 1, 0, 0x0303},   {0x0155, 2, 2, 4, 0, 0x0202},   {0x0155, 1, 1, 5, 0, 0x0606},
      {0x0155, 1, 1, 6, 16, 0},       {0x0155, 1, 1, 10, 16, 0},      {0x0155, 0, 1, 3, 16, 0},
  };
  for (const EdgeCase& c : cases) {
    const size_t posAt = c.ddmid == 0x0140 ? 680 : 790;
    const size_t edgeAt = c.ddmid == 0x0140 ? 688 : 794;
    // Orientation and feed class must be in the devmode before the position is written, because
    // that write works out the edge from them. All cases share one buffer, so a failed setup would
    // test the values of the case before.
    ASSERT_EQ(write(0x0007, 2, 2, c.orientation), 0);
    ASSERT_EQ(write(0x0127, 3, 2, c.feedClass), 0);
    // The marker 0xBEEF is not an edge in the table, so a refused case can prove that the edge
    // word was left alone.
    putLe(devmode_, edgeAt, 2, 0xBEEF);
    EXPECT_EQ(write(c.ddmid, 3, 2, c.position), c.rc)
        << std::hex << c.ddmid << " o" << c.orientation << " f" << c.feedClass << " p" << c.position;
    EXPECT_EQ(devmode_[posAt], c.position);  // the position is stored either way
    EXPECT_EQ(le(devmode_, edgeAt, 2), c.rc == 0 ? c.edge : 0xBEEFu)
        << std::hex << c.ddmid << " o" << c.orientation << " f" << c.feedClass << " p" << c.position;
  }
}

// A matching width is not enough: 0x0132 refuses type 4 with size 4 although its own type 10 is
// also 4 bytes wide. Types 0 and 7 are refused with 2 before their size matters.
TEST_F(FmValue, WriteTypeChecksForEveryFixedType) {
  struct Case {
    WORD ddmid;
    WORD type;
    DWORD size;
    WORD rc;
  };
  const Case cases[] = {
      {0x0002, 3, 2, 0}, {0x0002, 3, 1, 8}, {0x0002, 2, 2, 2}, {0x0007, 2, 2, 0},
      {0x0007, 2, 4, 8}, {0x0006, 5, 4, 0}, {0x0006, 5, 2, 8}, {0x0132, 10, 4, 0},
      {0x0132, 4, 4, 2}, {0x0721, 4, 4, 0}, {0x0721, 4, 8, 8}, {0x0134, 8, 1, 0},
      {0x0134, 8, 0, 8}, {0x0134, 3, 2, 2}, {0x0001, 7, 0, 2}, {0x0001, 0, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write(c.ddmid, c.type, c.size, 0), c.rc) << std::hex << c.ddmid << " t" << c.type;
}

}  // namespace
