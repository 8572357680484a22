// The outward DMA_* interface: DMAID conversion, numbers, ANSI text in the
// system code page (1252, 932 and the other double-byte pages), fonts and write-only password fields.
#include "fm-test-support.h"

#include "fieldmap/ksp.h"

namespace {

using FmDma = FieldMapTest;

TEST_F(FmDma, DmaidsConvertToTheirDdmids) {
  struct Pair {
    WORD dmaid;
    WORD ddmid;
  };
  const Pair pairs[] = {
      {0x0001, 0x0001}, {0x0019, 0x0019}, {0x0101, 0x0101}, {0x0120, 0x0120}, {0x0121, 0x0728},
      {0x0122, 0x0729}, {0x0123, 0x0123}, {0x012F, 0x012F}, {0x0150, 0x0150}, {0x0151, 0x0725},
      {0x0152, 0x0152}, {0x015B, 0x0727}, {0x015F, 0x015F}, {0x0179, 0x0179}, {0x017A, 0x0726},
      {0x018E, 0x018E}, {0x019E, 0x019E}, {0x019F, 0x072A}, {0x01B2, 0x073D}, {0x01B3, 0x01B3},
      {0x1001, 0x01C0}, {0x1008, 0x01C7}, {0x1009, 0x01CA}, {0x1010, 0x01D1}, {0x01C1, 0x0501},
      {0x01CE, 0x050E}, {0x01CF, 0x1021}, {0x01D0, 0x0510}, {0x01F3, 0x0533}, {0x01F4, 0x0537},
      {0x0200, 0x0543}, {0x03C1, 0x0544}, {0x03C5, 0x0546}, {0x03C8, 0x054B}, {0x03CA, 0x0545},
      {0x0201, 0x0701}, {0x0202, 0x0702}, {0x0203, 0x0703}, {0x0224, 0x0724}, {0x0225, 0x073F},
      {0x0228, 0x0742}, {0x0229, 0x0745}, {0x022A, 0x0746}, {0x0301, 0x1001}, {0x0320, 0x1020},
      {0x0321, 0x1101}, {0x032A, 0x110A}, {0x0381, 0x1201}, {0x03A0, 0x1220}, {0x0401, 0x1401},
      {0x0402, 0x0535}, {0x0403, 0x1403}, {0x0404, 0x0534}, {0x0407, 0x1407}, {0x0408, 0x0536},
      {0x040C, 0x140C}, {0x040D, 0x01C8}, {0x0412, 0x1412}, {0x0413, 0x0743}, {0x0414, 0x0744},
      {0x041E, 0x141E}, {0x041F, 0x01C9}, {0x0420, 0x1420}, {0x044E, 0x144E}, {0x0501, 0x2009},
      {0x0511, 0x200A}, {0x0512, 0x200B}, {0x051B, 0x200C}, {0x051E, 0x200F}, {0x051F, 0x1701},
      {0x0528, 0x170A}, {0x0529, 0x1715}, {0x0533, 0x1729}, {0x053C, 0x1732}, {0x053D, 0x1801},
      {0x0587, 0x184B}, {0x0588, 0x1901}, {0x0591, 0x190A}, {0x0592, 0x2010}, {0x0595, 0x2013},
      {0x0596, 0x170B}, {0x059F, 0x1714}, {0x0600, 0x171F}, {0x0609, 0x1728}, {0x060A, 0x1733},
      {0x0613, 0x173C}, {0x0614, 0x2014},
  };
  for (const Pair& p : pairs) {
    const FmRead before = read(p.ddmid);
    ASSERT_EQ(before.rc, 0) << std::hex << p.ddmid;
    if (before.type == 6) {
      ASSERT_EQ(fm_.setString(&record_, p.dmaid, "Q", 1), DMA_SUCCESS) << std::hex << p.dmaid;
      const FmRead after = read(p.ddmid);
      const std::vector<BYTE>& base = after.area == 2 ? printerData_ : devmode_;
      const size_t at = static_cast<size_t>(after.value) + (after.area == 1 ? kNonDev : 0);
      if (p.ddmid == 0x0149) {
        EXPECT_EQ(base[at], 'Q');
      } else {
        EXPECT_EQ(wideAt(base, at, 4), u"Q") << std::hex << p.dmaid;
      }
    } else {
      ASSERT_EQ(fm_.setValue(&record_, p.dmaid, 1), DMA_SUCCESS) << std::hex << p.dmaid;
      EXPECT_EQ(read(p.ddmid).value, 1u) << std::hex << p.dmaid;
      LONG v = -5;
      EXPECT_EQ(fm_.getValue(&record_, p.dmaid, &v), DMA_SUCCESS);
      EXPECT_EQ(v, 1) << std::hex << p.dmaid;
    }
  }
}

TEST_F(FmDma, DmaidsWithoutAPair) {
  for (WORD dmaid : {0x0000, 0x001A, 0x0100, 0x01C0, 0x022B, 0x0380, 0x03C2, 0x03C9, 0x0502,
                     0x0510, 0x0513, 0x05A0, 0x05FF, 0x0615, 0x1011, 0x9000, 0x9009, 0xFFFF}) {
    LONG v = 0;
    DWORD len = 0;
    EXPECT_EQ(fm_.getValue(&record_, dmaid, &v), DMA_ERR_NO_ID) << std::hex << dmaid;
    EXPECT_EQ(fm_.setValue(&record_, dmaid, 0), DMA_ERR_NO_ID) << std::hex << dmaid;
    EXPECT_EQ(fm_.getString(&record_, dmaid, nullptr, &len), DMA_ERR_NO_ID) << std::hex << dmaid;
    EXPECT_EQ(fm_.setString(&record_, dmaid, "", 0), DMA_ERR_NO_ID) << std::hex << dmaid;
  }
  // A DMAID of the devmode without a devmode fails the lookup.
  DdmAccessRecord noDevmode = record_;
  noDevmode.devmode = nullptr;
  LONG v = 0;
  EXPECT_EQ(fm_.getValue(&noDevmode, 0x0002, &v), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.setValue(&noDevmode, 0x0202, 1), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.getValue(&noDevmode, 0x0301, &v), DMA_SUCCESS);
}

TEST_F(FmDma, NumbersAndTheirErrors) {
  LONG v = 0;
  ASSERT_EQ(fm_.dmaSetValue(0x0008, devmode_.data(), nullptr, 2, 2, std::array<BYTE, 2>{0xFF, 0xFF}.data()), 0);
  EXPECT_EQ(fm_.getValue(&record_, 0x0008, &v), DMA_SUCCESS);
  EXPECT_EQ(v, 0x0000FFFF);
  EXPECT_EQ(fm_.getValue(&record_, 0x0001, &v), DMA_ERR_STRING);
  EXPECT_EQ(fm_.getValue(&record_, 0x0130, &v), DMA_ERR_LOGFONT);
  EXPECT_EQ(fm_.getValue(&record_, 0x0002, nullptr), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.getValue(nullptr, 0x0002, &v), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.setValue(&record_, 0x0001, 1), DMA_ERR_STRING);
  EXPECT_EQ(fm_.setValue(&record_, 0x0165, 1), DMA_ERR_LOGFONT);

  // Low bytes of the value are stored.
  ASSERT_EQ(fm_.setValue(&record_, 0x0202, 0x12345678), DMA_SUCCESS);
  EXPECT_EQ(le(devmode_, kNonDev + 2, 4), 0x5678u);
  // Coupled fields follow; a failed coupled step is a failure.
  ASSERT_EQ(fm_.setValue(&record_, 0x010B, 7), DMA_SUCCESS);
  EXPECT_EQ(devmode_[686], 4);
  EXPECT_EQ(fm_.setValue(&record_, 0x010B, 9), DMA_ERR_FAILED);

  // Without the area's buffer nothing can be read.
  DdmAccessRecord noPrinterData = record_;
  noPrinterData.printerData = nullptr;
  EXPECT_EQ(fm_.getValue(&noPrinterData, 0x0301, &v), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.getValue(&noPrinterData, 0x0002, &v), DMA_SUCCESS);
}

TEST_F(FmDma, StringSizeQueryAndShortBuffers) {
  struct Case {
    WORD dmaid;
    DWORD capacity;
  };
  for (const Case& c : {Case{0x0203, 129}, Case{0x0001, 32}, Case{0x0149, 49}, Case{0x0228, 29},
                        Case{0x9001, 13}, Case{0x9004, 13}, Case{0x9005, 21}, Case{0x9008, 13},
                        Case{0x0427, 17}}) {
    DWORD length = 0;
    EXPECT_EQ(fm_.getString(&record_, c.dmaid, nullptr, &length), DMA_ERR_MORE_DATA) << std::hex << c.dmaid;
    EXPECT_EQ(length, c.capacity) << std::hex << c.dmaid;
  }
  std::array<CHAR, 300> buffer{};
  DWORD length = 128;
  EXPECT_EQ(fm_.getString(&record_, 0x0203, buffer.data(), &length), DMA_ERR_MORE_DATA);
  EXPECT_EQ(length, 128u);
  length = 5;
  EXPECT_EQ(fm_.getString(&record_, 0x0203, nullptr, &length), DMA_ERR_FAILED);
  length = 300;
  EXPECT_EQ(fm_.getString(&record_, 0x9001, buffer.data(), &length), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.getString(&record_, 0x0130, buffer.data(), &length), DMA_ERR_LOGFONT);
  EXPECT_EQ(fm_.getString(&record_, 0x0002, buffer.data(), &length), DMA_ERR_KIND);
  EXPECT_EQ(fm_.getString(&record_, 0x0203, buffer.data(), nullptr), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.setString(&record_, 0x0130, "a", 1), DMA_ERR_LOGFONT);
  EXPECT_EQ(fm_.setString(&record_, 0x0002, "a", 1), DMA_ERR_KIND);
  EXPECT_EQ(fm_.setString(&record_, 0x0203, nullptr, 1), DMA_ERR_FAILED);
}

TEST_F(FmDma, AnsiTextIn1252) {
  ASSERT_EQ(fm_.setString(&record_, 0x0203, "Caf\xE9 \x80", 6), DMA_SUCCESS);
  EXPECT_EQ(wideAt(devmode_, kNonDev + 4, 129), u"Caf\u00E9 \u20AC");
  std::array<CHAR, 200> buffer;
  buffer.fill('#');
  DWORD length = 129;
  ASSERT_EQ(fm_.getString(&record_, 0x0203, buffer.data(), &length), DMA_SUCCESS);
  EXPECT_STREQ(buffer.data(), "Caf\xE9 \x80");
  // Zeros up to the capacity, nothing behind it.
  EXPECT_EQ(buffer[128], 0);
  EXPECT_EQ(buffer[129], '#');

  // Longer than the field: refused. As long as the field: cut, terminated.
  const std::string tooLong(130, 'z');
  EXPECT_EQ(fm_.setString(&record_, 0x0203, tooLong.c_str(), 130), DMA_ERR_TOO_LONG);
  const std::string exact(129, 'k');
  ASSERT_EQ(fm_.setString(&record_, 0x0203, exact.c_str(), 129), DMA_SUCCESS);
  EXPECT_EQ(wideAt(devmode_, kNonDev + 4, 129), std::u16string(128, u'k'));
  // Only length bytes of the caller's text are read.
  ASSERT_EQ(fm_.setString(&record_, 0x0203, "abcdef", 3), DMA_SUCCESS);
  EXPECT_EQ(wideAt(devmode_, kNonDev + 4, 129), u"abc");

  // A field filled to the last character without a terminator.
  putWide(devmode_, kNonDev + 1044, u"vwxyz", false);
  buffer.fill('#');
  length = 5;
  ASSERT_EQ(fm_.getString(&record_, 0x020D, buffer.data(), &length), DMA_SUCCESS);
  EXPECT_STREQ(buffer.data(), "vwxy");
  EXPECT_EQ(buffer[5], '#');
}

TEST_F(FmDma, AnsiTextIn932KeepsATerminatorAndWholeCharacters) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // U+65E5 U+672C U+8A9E U+5B57: four double-byte characters in a 5-character field.
  putWide(devmode_, kNonDev + 1044, u"\u65E5\u672C\u8A9E\u5B57");
  std::array<CHAR, 16> buffer;
  buffer.fill('#');
  DWORD length = 5;
  ASSERT_EQ(fm_.getString(&record_, 0x020D, buffer.data(), &length), DMA_SUCCESS);
  const char expected[] = "\x93\xFA\x96\x7B";  // two characters fit beside the NUL
  EXPECT_EQ(std::memcmp(buffer.data(), expected, 5), 0);
  EXPECT_EQ(buffer[5], '#');

  // One byte short for the next character: it is left out, not split.
  putWide(devmode_, kNonDev + 1044, u"a\u65E5\u672C");
  buffer.fill('#');
  ASSERT_EQ(fm_.getString(&record_, 0x020D, buffer.data(), &length), DMA_SUCCESS);
  EXPECT_EQ(std::memcmp(buffer.data(), "a\x93\xFA\0", 4), 0);
  EXPECT_EQ(buffer[5], '#');

  // And back: double-byte ANSI text into a wide field.
  ASSERT_EQ(fm_.setString(&record_, 0x0203, "\x93\xFA\x96\x7B" "A", 5), DMA_SUCCESS);
  EXPECT_EQ(wideAt(devmode_, kNonDev + 4, 129), u"\u65E5\u672CA");
}

// The other double-byte pages at a 5-byte text's end: whole characters
// only, a character the page lacks as "?", and back into a wide field a
// lead byte cut at the text's end or followed by no valid trail byte never
// takes a byte past the caller's length.
TEST_F(FmDma, AnsiTextAtTheFieldsEndInEveryDoubleBytePage) {
  struct Case {
    UINT page;
    const char16_t* wide;  // into the 5-character field 0x020D
    const char* ansi;      // what comes back, at most 4 bytes and the NUL
    const char* set;       // 4 bytes into 0x0203 ...
    const char16_t* stored;  // ... and the wide text they give
  };
  const Case cases[] = {
      // U+4E2D U+6587: D6D0 CEC4 in 936, A4A4 A4E5 in 950; U+D55C U+AD6D: C7D1 B1B9 in 949.
      {936, u"\u4E2D\u6587\u5B57", "\xD6\xD0\xCE\xC4", "\xD6\xD0" "A\xD6", u"\u4E2DA?"},
      {936, u"a\u4E2D\u6587", "a\xD6\xD0", "A\xD6\xD0" "B", u"A\u4E2DB"},
      {936, u"\u0E01\u4E2D", "?\xD6\xD0", "\xD6\x20" "AB", u"? AB"},
      {949, u"\uD55C\uAD6D\uD55C", "\xC7\xD1\xB1\xB9", "\xC7\xD1" "A\xC7", u"\uD55CA?"},
      {949, u"a\uD55C\uAD6D", "a\xC7\xD1", "A\xC7\xD1" "B", u"A\uD55CB"},
      {950, u"\u4E2D\u6587\u5B57", "\xA4\xA4\xA4\xE5", "\xA4\xA4" "A\xA4", u"\u4E2DA?"},
      {950, u"a\u4E2D\u6587", "a\xA4\xA4", "A\xA4\xA4" "B", u"A\u4E2DB"},
      {1252, u"\u4E2D\u00E9abc", "?\xE9" "ab", "\xE9" "ABC", u"\u00E9ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page);
    ASSERT_TRUE(plat_SetAnsiCodePage(c.page));
    putWide(devmode_, kNonDev + 1044, c.wide);
    std::array<CHAR, 16> buffer;
    buffer.fill('#');
    DWORD length = 5;
    ASSERT_EQ(fm_.getString(&record_, 0x020D, buffer.data(), &length), DMA_SUCCESS);
    const size_t n = std::strlen(c.ansi);
    EXPECT_EQ(std::string(buffer.data(), n), std::string(c.ansi));
    for (size_t i = n; i < 5; ++i) EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[5], '#');

    // The text's bytes sit at the end of a larger buffer, so a read past
    // the length would be an overrun.
    std::vector<char> text(c.set, c.set + 4);
    ASSERT_EQ(fm_.setString(&record_, 0x0203, text.data(), 4), DMA_SUCCESS);
    EXPECT_EQ(wideAt(devmode_, kNonDev + 4, 129), std::u16string(c.stored));
  }
}

TEST_F(FmDma, AnsiByteField) {
  ASSERT_EQ(fm_.setString(&record_, 0x0149, "plain bytes", 11), DMA_SUCCESS);
  EXPECT_EQ(std::memcmp(devmode_.data() + 693, "plain bytes", 11), 0);
  EXPECT_EQ(devmode_[693 + 11], 0);
  const std::string fifty(50, 'q');
  EXPECT_EQ(fm_.setString(&record_, 0x0149, fifty.c_str(), 50), DMA_ERR_TOO_LONG);
  std::array<CHAR, 64> buffer;
  buffer.fill('#');
  DWORD length = 49;
  ASSERT_EQ(fm_.getString(&record_, 0x0149, buffer.data(), &length), DMA_SUCCESS);
  EXPECT_STREQ(buffer.data(), "plain bytes");
  // 49 bytes without a NUL still come back terminated within the buffer.
  std::memset(devmode_.data() + 693, 'r', 49);
  buffer.fill('#');
  ASSERT_EQ(fm_.getString(&record_, 0x0149, buffer.data(), &length), DMA_SUCCESS);
  EXPECT_EQ(std::strlen(buffer.data()), 48u);
  EXPECT_EQ(buffer[49], '#');
}

// Decodes a stored password field (wide Base64 text) back to its bytes.
std::string local_DecodeStored(const std::u16string& stored) {
  std::string b64;
  for (char16_t c : stored) b64.push_back(static_cast<char>(c));
  std::array<BYTE, 64> bytes{};
  std::array<BYTE, 64> plain{};
  DWORD n = 0;
  DWORD m = 0;
  if (b64.empty()) return {};
  if (KSPB64ToBin(b64.c_str(), static_cast<INT>(b64.size()), bytes.data(), &n, 64) != 0) return "?";
  if (KSPEncrypt(bytes.data(), static_cast<INT>(n), plain.data(), &m, 64) != 0) return "?";
  return std::string(reinterpret_cast<const char*>(plain.data()), m);
}

TEST_F(FmDma, PasswordsAreStoredProtectedAndNeverReadBack) {
  struct Case {
    WORD dmaid;
    std::vector<BYTE>* buffer;
    size_t at;
    size_t length;
    LONG rc;
  };
  const Case cases[] = {
      {0x9001, &printerData_, 3052, 12, DMA_SUCCESS},
      {0x9001, &printerData_, 3052, 13, DMA_ERR_TOO_LONG},  // 20 characters do not fit 17
      {0x9001, &printerData_, 3052, 14, DMA_ERR_TOO_LONG},
      {0x9004, &printerData_, 4070, 1, DMA_SUCCESS},
      {0x9005, &devmode_, kNonDev + 3732, 20, DMA_SUCCESS},  // 28 characters fit 29
      {0x9005, &devmode_, kNonDev + 3732, 21, DMA_SUCCESS},
      {0x9005, &devmode_, kNonDev + 3732, 22, DMA_ERR_TOO_LONG},
      {0x9008, &printerData_, 4394, 7, DMA_SUCCESS},
  };
  const std::string secret = "S3cr\xE9t-pass-word-xyz!";
  for (const Case& c : cases) {
    putWide(*c.buffer, c.at, u"old");
    const std::string text = secret.substr(0, c.length);
    ASSERT_EQ(fm_.setString(&record_, c.dmaid, text.c_str(), static_cast<DWORD>(c.length)), c.rc)
        << std::hex << c.dmaid << " " << std::dec << c.length;
    const std::u16string stored = wideAt(*c.buffer, c.at, 40);
    if (c.rc != DMA_SUCCESS) {
      EXPECT_EQ(stored, u"old");
      continue;
    }
    EXPECT_EQ(stored.size(), 4 * ((c.length + 2) / 3));
    const std::string decoded = local_DecodeStored(stored);
    EXPECT_TRUE(decoded.size() == text.size() && std::memcmp(decoded.data(), text.data(), text.size()) == 0)
        << "stored form does not decode to the password";
    std::array<CHAR, 64> out{};
    DWORD length = 64;
    EXPECT_EQ(fm_.getString(&record_, c.dmaid, out.data(), &length), DMA_ERR_FAILED);
  }
  // Empty text stores an empty string.
  putWide(printerData_, 3052, u"old");
  ASSERT_EQ(fm_.setString(&record_, 0x9002, "", 0), DMA_SUCCESS);  // 0x1428 at 3086
  ASSERT_EQ(fm_.setString(&record_, 0x9001, "", 5), DMA_SUCCESS);
  EXPECT_EQ(wideAt(printerData_, 3052, 20), u"");

  // The ordinary DMAID of the same field hands out the stored form as it is.
  ASSERT_EQ(fm_.setString(&record_, 0x9001, "abc", 3), DMA_SUCCESS);
  std::array<BYTE, 3> scrambled{};
  DWORD n = 0;
  ASSERT_EQ(KSPEncrypt("abc", 3, scrambled.data(), &n, 3), 0);
  std::array<CHAR, 8> expected{};
  ASSERT_EQ(KSPBinToB64(scrambled.data(), 3, expected.data(), &n, 8), 0);
  std::array<CHAR, 32> out{};
  DWORD length = 17;
  ASSERT_EQ(fm_.getString(&record_, 0x0427, out.data(), &length), DMA_SUCCESS);
  EXPECT_TRUE(std::memcmp(out.data(), expected.data(), 5) == 0);
}

TEST_F(FmDma, LogFontAsLogFontA) {
  LOGFONTA font{};
  DWORD size = 0;
  EXPECT_EQ(fm_.getFont(&record_, 0x0130, nullptr, &size), DMA_ERR_MORE_DATA);
  EXPECT_EQ(size, 60u);
  size = 5;
  EXPECT_EQ(fm_.getFont(&record_, 0x0130, nullptr, &size), DMA_ERR_FAILED);
  size = 59;
  EXPECT_EQ(fm_.getFont(&record_, 0x0130, &font, &size), DMA_ERR_MORE_DATA);
  EXPECT_EQ(fm_.getFont(&record_, 0x0131, &font, &size), DMA_ERR_STRING);
  EXPECT_EQ(fm_.getFont(&record_, 0x0132, &font, &size), DMA_ERR_KIND);
  EXPECT_EQ(fm_.getFont(&record_, 0x01C0, &font, &size), DMA_ERR_NO_ID);
  EXPECT_EQ(fm_.setFont(&record_, 0x0131, &font, 60), DMA_ERR_STRING);
  EXPECT_EQ(fm_.setFont(&record_, 0x0132, &font, 60), DMA_ERR_KIND);
  EXPECT_EQ(fm_.setFont(&record_, 0x0130, nullptr, 60), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.setFont(&record_, 0x0130, &font, 61), DMA_ERR_TOO_LONG);

  font.lfHeight = 70000;     // taken as 16 bits: 4464
  font.lfWidth = 0x1FFFF;    // -1
  font.lfEscapement = -900;
  font.lfOrientation = 900;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfCharSet = 128;
  font.lfPitchAndFamily = 0x31;
  std::memcpy(font.lfFaceName, "Caf\xE9 Sans", 10);
  ASSERT_EQ(fm_.setFont(&record_, 0x0165, &font, 60), DMA_SUCCESS);
  EXPECT_EQ(static_cast<LONG>(le(devmode_, 816, 4)), 4464);
  EXPECT_EQ(static_cast<LONG>(le(devmode_, 820, 4)), -1);
  EXPECT_EQ(static_cast<LONG>(le(devmode_, 824, 4)), -900);
  EXPECT_EQ(static_cast<LONG>(le(devmode_, 828, 4)), 900);
  EXPECT_EQ(le(devmode_, 832, 4), 700u);
  EXPECT_EQ(devmode_[836], 1);
  EXPECT_EQ(devmode_[839], 128);
  EXPECT_EQ(devmode_[843], 0x31);
  EXPECT_EQ(wideAt(devmode_, 844, 32), u"Caf\u00E9 Sans");

  LOGFONTA back{};
  size = 60;
  ASSERT_EQ(fm_.getFont(&record_, 0x0165, &back, &size), DMA_SUCCESS);
  EXPECT_EQ(back.lfHeight, 4464);
  EXPECT_EQ(back.lfWidth, -1);
  EXPECT_EQ(back.lfEscapement, -900);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(std::memcmp(&back.lfItalic, &font.lfItalic, 8), 0);
  EXPECT_STREQ(back.lfFaceName, "Caf\xE9 Sans");

  // A shorter record is accepted; what it lacks counts as zero.
  ASSERT_EQ(fm_.setFont(&record_, 0x0165, &font, 8), DMA_SUCCESS);
  EXPECT_EQ(static_cast<LONG>(le(devmode_, 820, 4)), -1);
  EXPECT_EQ(le(devmode_, 832, 4), 0u);
  EXPECT_EQ(wideAt(devmode_, 844, 32), u"");
}

TEST_F(FmDma, LogFontFaceNameIn932) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // 32 double-byte characters fill the wide face name with no terminator.
  putWide(devmode_, 616, std::u16string(32, u'\u65E5'), false);
  LOGFONTA font;
  std::memset(&font, '#', sizeof font);
  DWORD size = 60;
  ASSERT_EQ(fm_.getFont(&record_, 0x0130, &font, &size), DMA_SUCCESS);
  EXPECT_EQ(std::strlen(font.lfFaceName), 30u);  // 15 whole characters and the NUL
  EXPECT_EQ(std::memcmp(font.lfFaceName, "\x93\xFA\x93\xFA", 4), 0);

  std::memcpy(font.lfFaceName, "\x93\xFA\x96\x7B", 5);
  ASSERT_EQ(fm_.setFont(&record_, 0x0130, &font, 60), DMA_SUCCESS);
  EXPECT_EQ(wideAt(devmode_, 616, 32), u"\u65E5\u672C");
}

}  // namespace
