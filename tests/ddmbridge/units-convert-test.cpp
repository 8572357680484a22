// Devmode and text conversions of the driver-data library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ddm-internal.h"
#include "machine-fixture.h"

namespace {

// Checks how the driver-data library converts devmodes between the wide and the ANSI layout, and
// text between wide and multi-byte strings. The devmode tests start from a synthetic wide block
// made by local_WideDevmode, convert it to ANSI and mostly convert that result back, so a field
// lost or moved in either direction shows up as a byte difference. Sizes run through everything:
// the public part is 220 bytes wide and 156 bytes ANSI, and the private part follows it directly.
// Tests whose expected text depends on the system code page set that page first.
class DdmConvertTest : public MachineTest {};

// A wide devmode with every public field set to a value of its own and a
// private part of extra bytes.
std::vector<BYTE> local_WideDevmode(WORD extra) {
  std::vector<BYTE> dm(sizeof(DEVMODEW) + extra, 0);
  // The bytes run from 0x20 to 0x6F and then repeat, so no public byte starts as zero and a field
  // that was skipped or cleared can be told from one that was copied. The names, dmSize and
  // dmDriverExtra must be written after this loop, which would overwrite them.
  for (size_t i = 0; i < sizeof(DEVMODEW); ++i) dm[i] = static_cast<BYTE>(0x20 + i % 0x50);
  const std::u16string device = u"Device in the devmode";
  const std::u16string form = u"Caf\u00E9 Letter";
  // Clearing all 32 characters first leaves the name terminated and zero-padded, which the
  // whole-buffer comparison of the round trip relies on.
  memset(dm.data(), 0, 64);
  memcpy(dm.data(), device.data(), device.size() * 2);
  memset(dm.data() + offsetof(DEVMODEW, dmFormName), 0, 64);
  memcpy(dm.data() + offsetof(DEVMODEW, dmFormName), form.data(), form.size() * 2);
  ddm_Store16(dm.data() + offsetof(DEVMODEW, dmSize), sizeof(DEVMODEW));
  ddm_Store16(dm.data() + offsetof(DEVMODEW, dmDriverExtra), extra);
  // The private bytes follow a different pattern from the public ones, so a private part copied
  // from the wrong offset does not match.
  for (WORD i = 0; i < extra; ++i) dm[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i * 7 + 1);
  return dm;
}

TEST_F(DdmConvertTest, AnsiSizeOfAWideDevmode) {
  struct Case {
    DWORD wide;
    DWORD ansi;
  };
  // The two layouts differ by 64 bytes, because two 32-character names take one byte less per
  // character: 1568 - 64 = 1504. A size below the 220-byte public part gives 0, as 219 shows.
  for (const Case& c : {Case{1568, 1504}, Case{220, 156}, Case{219, 0}, Case{0, 0}, Case{5000, 4936}}) {
    EXPECT_EQ(DdmUtil_ConvertSizeDevmodeA(c.wide), c.ansi) << c.wide;
  }
}

// W -> A -> W keeps every public field but the device name (the given one),
// the form name (through the ANSI code page) and the panning fields (0),
// and the private part byte for byte.
TEST_F(DdmConvertTest, WideToAnsiAndBackKeepsTheFields) {
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  const std::vector<BYTE> wide = local_WideDevmode(1348);
  // The wide block has 220 + 1348 = 1568 bytes, so this buffer gets 156 + 1348 = 1504.
  std::vector<BYTE> ansi(DdmUtil_ConvertSizeDevmodeA(static_cast<DWORD>(wide.size())), 0xEE);
  ASSERT_EQ(DdmUtil_DevmodeWtoDevmodeA("Orim Office", reinterpret_cast<const DEVMODEW*>(wide.data()),
                                       static_cast<DWORD>(wide.size()), reinterpret_cast<DEVMODEA*>(ansi.data()),
                                       static_cast<DWORD>(ansi.size())),
            1);
  EXPECT_STREQ(reinterpret_cast<const char*>(ansi.data()), "Orim Office");
  EXPECT_STREQ(reinterpret_cast<const char*>(ansi.data() + offsetof(DEVMODEA, dmFormName)), "Caf\xE9 Letter");
  EXPECT_EQ(ddm_Load16(ansi.data() + offsetof(DEVMODEA, dmSize)), 156);
  // The source holds nonzero pattern bytes here, so the zero comes from the conversion.
  EXPECT_EQ(ddm_Load32(ansi.data() + offsetof(DEVMODEA, dmPanningWidth)), 0u);
  EXPECT_EQ(0, memcmp(ansi.data() + 156, wide.data() + 220, 1348));

  // The 0xEE fill makes any byte the conversion leaves unwritten fail the comparison at the end.
  std::vector<BYTE> back(wide.size(), 0xEE);
  ASSERT_EQ(DdmUtil_DevmodeAtoDevmodeW("Orim Office", reinterpret_cast<const DEVMODEA*>(ansi.data()),
                                       static_cast<DWORD>(ansi.size()), reinterpret_cast<DEVMODEW*>(back.data()),
                                       static_cast<DWORD>(back.size())),
            1);
  std::vector<BYTE> expected = wide;
  const std::u16string device = u"Orim Office";
  memset(expected.data(), 0, 64);
  memcpy(expected.data(), device.data(), device.size() * 2);
  // Eight bytes cover both panning fields, width and height.
  memset(expected.data() + offsetof(DEVMODEW, dmPanningWidth), 0, 8);
  EXPECT_EQ(back, expected);
}

// A device name of 40 characters becomes 31 characters in both forms.
TEST_F(DdmConvertTest, LongDeviceNamesAreCut) {
  const std::string name(40, 'N');
  const std::vector<BYTE> wide = local_WideDevmode(0);
  std::vector<BYTE> ansi(156, 0);
  ASSERT_EQ(DdmUtil_DevmodeWtoDevmodeA(name.c_str(), reinterpret_cast<const DEVMODEW*>(wide.data()), 220,
                                       reinterpret_cast<DEVMODEA*>(ansi.data()), 156),
            1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data())), std::string(31, 'N'));
  std::vector<BYTE> back(220, 0xEE);
  ASSERT_EQ(DdmUtil_DevmodeAtoDevmodeW(name.c_str(), reinterpret_cast<const DEVMODEA*>(ansi.data()), 156,
                                       reinterpret_cast<DEVMODEW*>(back.data()), 220),
            1);
  // Unit 31 has to be a written terminator, since the buffer was filled with 0xEE beforehand.
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(ddm_Load16(back.data() + 2 * i), i < 31 ? u'N' : 0) << i;
}

// A private part that does not fit either buffer fails and writes nothing
// behind the buffers (the sanitizer build checks the bounds).
TEST_F(DdmConvertTest, PrivatePartsMustFitBothBuffers) {
  std::vector<BYTE> wide = local_WideDevmode(100);
  std::vector<BYTE> ansi(156 + 100, 0);
  struct Case {
    DWORD sourceSize;
    DWORD targetSize;
  };
  // The exact fit is 220 + 100 = 320 source bytes and 156 + 100 = 256 target bytes. The first two
  // cases miss it by one byte on one side; the last two do not even hold the public part.
  for (const Case& c : {Case{319, 256}, Case{320, 255}, Case{219, 256}, Case{320, 155}}) {
    EXPECT_EQ(DdmUtil_DevmodeWtoDevmodeA("P", reinterpret_cast<const DEVMODEW*>(wide.data()), c.sourceSize,
                                         reinterpret_cast<DEVMODEA*>(ansi.data()), c.targetSize),
              0)
        << c.sourceSize << " " << c.targetSize;
  }
  // The exact fit succeeds, and it gives the reverse cases below a valid ANSI devmode, so that
  // only their sizes can make them fail.
  ASSERT_EQ(DdmUtil_DevmodeWtoDevmodeA("P", reinterpret_cast<const DEVMODEW*>(wide.data()), 320,
                                       reinterpret_cast<DEVMODEA*>(ansi.data()), 256),
            1);
  std::vector<BYTE> back(320, 0);
  for (const Case& c : {Case{255, 320}, Case{256, 319}, Case{155, 320}, Case{256, 219}}) {
    EXPECT_EQ(DdmUtil_DevmodeAtoDevmodeW("P", reinterpret_cast<const DEVMODEA*>(ansi.data()), c.sourceSize,
                                         reinterpret_cast<DEVMODEW*>(back.data()), c.targetSize),
              0)
        << c.sourceSize << " " << c.targetSize;
  }
  // The sizes are the ones that fit, so the null pointer alone decides the result.
  EXPECT_EQ(DdmUtil_DevmodeWtoDevmodeA("P", nullptr, 320, reinterpret_cast<DEVMODEA*>(ansi.data()), 256), 0);
  EXPECT_EQ(DdmUtil_DevmodeAtoDevmodeW("P", reinterpret_cast<const DEVMODEA*>(ansi.data()), 256, nullptr, 320), 0);
}

// Form names go through the system code page; double-byte text is never cut
// inside a character.
TEST_F(DdmConvertTest, FormNamesFollowTheAnsiCodePage) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  std::vector<BYTE> wide = local_WideDevmode(0);
  // Only 31 of the 32 units are filled; the cleared last one stays as the terminator.
  std::u16string form(31, u'\u65E5');  // 62 bytes in code page 932
  memset(wide.data() + offsetof(DEVMODEW, dmFormName), 0, 64);
  memcpy(wide.data() + offsetof(DEVMODEW, dmFormName), form.data(), form.size() * 2);
  std::vector<BYTE> ansi(156, 0);
  ASSERT_EQ(DdmUtil_DevmodeWtoDevmodeA("P", reinterpret_cast<const DEVMODEW*>(wide.data()), 220,
                                       reinterpret_cast<DEVMODEA*>(ansi.data()), 156),
            1);
  const char* name = reinterpret_cast<const char*>(ansi.data() + offsetof(DEVMODEA, dmFormName));
  // The 32-byte field has room for 31 bytes and a terminator. A 16th character would need bytes 31
  // and 32, so the text ends at 30 rather than keeping a lone lead byte.
  EXPECT_EQ(strlen(name), 30u);  // 15 whole characters
  EXPECT_EQ(static_cast<BYTE>(name[0]), 0x93);
  EXPECT_EQ(static_cast<BYTE>(name[1]), 0xFA);
}

TEST_F(DdmConvertTest, TextConversionsAllocateTheirResult) {
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  WCHAR* wide = nullptr;
  // The starting value 99 shows that the call stores the length, which counts characters without
  // the terminator.
  DWORD length = 99;
  ASSERT_EQ(DdmUtil_MultiByteToWideChar("Caf\xE9", &wide, &length, 0), 1);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::u16string(wide), u"Caf\u00E9");
  CHAR* ansi = nullptr;
  ASSERT_EQ(DdmUtil_WideCharToMultiByte(wide, &ansi, &length, 0), 1);
  EXPECT_EQ(length, 4u);
  EXPECT_STREQ(ansi, "Caf\xE9");
  // The caller owns both results and releases them with GlobalFree, which returns null on success.
  // The wide text must live until here because it is the input of the second conversion.
  EXPECT_EQ(GlobalFree(wide), nullptr);
  EXPECT_EQ(GlobalFree(ansi), nullptr);
  EXPECT_EQ(DdmUtil_MultiByteToWideChar(nullptr, &wide, &length, 0), 0);
  EXPECT_EQ(DdmUtil_WideCharToMultiByte(u"x", nullptr, &length, 0), 0);
}

TEST_F(DdmConvertTest, CodePagesTheSystemDoesNotKnowBecomeTheAnsiOne) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  EXPECT_EQ(local_getValidCodePage(0), 932u);
  // A known page is kept even though it differs from the system's 932; only 0 and the unknown
  // 12345 are replaced.
  EXPECT_EQ(local_getValidCodePage(1252), 1252u);
  EXPECT_EQ(local_getValidCodePage(12345), 932u);
}

}  // namespace
