// The protected-text coder: scrambler, Base64 encoder and decoder results.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "fieldmap/ksp.h"

namespace {

// Pins down the exact result codes and output counts of three calls: the scrambler KSPEncrypt, the
// encoder KSPBinToB64 and the decoder KSPB64ToBin. In these checks a null pointer answers -1, a
// zero or negative length or capacity -2, an output buffer that is too small -3, and success 0.
// The first tests take each call alone, and the last chains them: scramble, encode, decode,
// scramble again. The count comes back through a separate DWORD, which the tests often preset to
// 99 so that a call leaving it untouched is noticed.
std::string local_B64(const std::string& bytes) {
  std::array<CHAR, 128> out{};
  DWORD n = 0;
  if (KSPBinToB64(bytes.data(), static_cast<INT>(bytes.size()), out.data(), &n, 128) != 0) return "!";
  // The encoder writes no NUL, so the string must be built from the returned count.
  return std::string(out.data(), n);
}

struct DecodeCase {
  const char* text;
  INT length;
  const char* bytes;
  DWORD produced;
};

TEST(FmKsp, EncodesStandardBase64) {
  EXPECT_EQ(local_B64("abc"), "YWJj");
  EXPECT_EQ(local_B64("ab"), "YWI=");
  EXPECT_EQ(local_B64("a"), "YQ==");
  // The explicit length 4 is needed because the data holds a zero byte; built from a plain
  // literal, the string would end after FF FE.
  EXPECT_EQ(local_B64(std::string("\xFF\xFE\x00\x01", 4)), "//4AAQ==");
  EXPECT_EQ(local_B64("Many hands make light work."), "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu");
}

TEST(FmKsp, EncoderLimits) {
  const std::string thirteen(13, 'x');
  std::array<CHAR, 32> out;
  out.fill('#');
  DWORD n = 99;
  // 13 bytes make five groups of three, the last one partial, so 20 characters. A capacity of 20
  // is still refused: the encoder wants one spare byte, although it leaves that byte untouched.
  EXPECT_EQ(KSPBinToB64(thirteen.data(), 13, out.data(), &n, 20), -3);
  EXPECT_EQ(KSPBinToB64(thirteen.data(), 13, out.data(), &n, 21), 0);
  EXPECT_EQ(n, 20u);
  EXPECT_EQ(out[20], '#');  // no NUL written
  EXPECT_EQ(KSPBinToB64(nullptr, 3, out.data(), &n, 21), -1);
  EXPECT_EQ(KSPBinToB64(thirteen.data(), 3, nullptr, &n, 21), -1);
  EXPECT_EQ(KSPBinToB64(thirteen.data(), 3, out.data(), nullptr, 21), -1);
  EXPECT_EQ(KSPBinToB64(thirteen.data(), 0, out.data(), &n, 21), -2);
  EXPECT_EQ(KSPBinToB64(thirteen.data(), -1, out.data(), &n, 21), -2);
  EXPECT_EQ(KSPBinToB64(thirteen.data(), 3, out.data(), &n, 0), -2);
}

TEST(FmKsp, ScramblerLimitsAndInverse) {
  const char input[] = "hello";
  std::array<BYTE, 8> out{};
  DWORD n = 99;
  EXPECT_EQ(KSPEncrypt(input, 5, out.data(), &n, 4), -3);
  // The count is set on failure too. Capacity 4 reports 4 and capacity 2 reports 0, in line with
  // counting only whole four-byte groups.
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(KSPEncrypt(input, 3, out.data(), &n, 2), -3);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(KSPEncrypt(input, 0, out.data(), &n, 8), -2);
  EXPECT_EQ(KSPEncrypt(input, 5, out.data(), &n, -4), -2);
  EXPECT_EQ(KSPEncrypt(nullptr, 5, out.data(), &n, 8), -1);
  EXPECT_EQ(KSPEncrypt(input, 5, nullptr, &n, 8), -1);
  EXPECT_EQ(KSPEncrypt(input, 5, out.data(), nullptr, 8), -1);
  ASSERT_EQ(KSPEncrypt(input, 5, out.data(), &n, 8), 0);
  EXPECT_EQ(n, 5u);
  std::array<BYTE, 8> back{};
  // The scrambler is its own inverse, so a second pass over its output restores the input; there
  // is no separate decrypt call.
  ASSERT_EQ(KSPEncrypt(out.data(), 5, back.data(), &n, 8), 0);
  EXPECT_TRUE(std::memcmp(back.data(), input, 5) == 0);
  // The key repeats every four bytes.
  const BYTE zeros[8] = {};
  std::array<BYTE, 8> key{};
  ASSERT_EQ(KSPEncrypt(zeros, 8, key.data(), &n, 8), 0);
  EXPECT_TRUE(std::memcmp(key.data(), key.data() + 4, 4) == 0);
}

TEST(FmKsp, DecoderResults) {
  // White space is skipped, while a NUL ends the text early. Without padding the last symbol
  // yields nothing extra: "YWI" gives one byte where "YWI=" gives two, and a lone "Y" succeeds
  // with none.
  const DecodeCase cases[] = {
      {"YWJj", 4, "abc", 3},      {"YW Jj", 5, "abc", 3},  {" \t\nYWJj", 7, "abc", 3},
      {"YWI=", 4, "ab", 2},       {"YQ==", 4, "a", 1},     {"YWJjZA==", 8, "abcd", 4},
      {"YW\0Jj", 5, "a", 1},      {"YWJjYWJj", 4, "abc", 3},  // the length bounds the input
      {"YWI", 3, "a", 1},         {"Y", 1, "", 0},
  };
  for (const DecodeCase& c : cases) {
    std::array<BYTE, 16> out{};
    DWORD n = 99;
    ASSERT_EQ(KSPB64ToBin(c.text, c.length, out.data(), &n, 16), 0) << c.text;
    EXPECT_EQ(n, c.produced) << c.text;
    EXPECT_TRUE(std::memcmp(out.data(), c.bytes, c.produced) == 0) << c.text;
  }
}

TEST(FmKsp, DecoderTakesAnyByteAndChecksOnlySizes) {
  // Bytes outside the alphabet, 128 and above included, decode as 255.
  const char odd[] = "\xC3\xA9\x80\xFF";
  std::array<BYTE, 8> out{};
  DWORD n = 0;
  ASSERT_EQ(KSPB64ToBin(odd, 4, out.data(), &n, 3), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(out[0], 0xFF);
  ASSERT_EQ(KSPB64ToBin("!!!!", 4, out.data(), &n, 3), 0);
  EXPECT_EQ(n, 3u);

  EXPECT_EQ(KSPB64ToBin("YWJj", 4, out.data(), &n, 2), -3);
  // Capacity is checked against the text length rounded up to groups of four: 5 characters count
  // as two groups, so 6 bytes. Unlike the encoder, the decoder needs no spare byte.
  EXPECT_EQ(KSPB64ToBin("YWJjY", 5, out.data(), &n, 5), -3);  // needs 6
  EXPECT_EQ(KSPB64ToBin("YWJjY", 5, out.data(), &n, 6), 0);
  EXPECT_EQ(KSPB64ToBin("YWJj", 0, out.data(), &n, 3), -2);
  EXPECT_EQ(KSPB64ToBin("YWJj", -4, out.data(), &n, 3), -2);
  EXPECT_EQ(KSPB64ToBin("YWJj", 4, out.data(), &n, 0), -2);
  EXPECT_EQ(KSPB64ToBin(nullptr, 4, out.data(), &n, 3), -1);
  EXPECT_EQ(KSPB64ToBin("YWJj", 4, nullptr, &n, 3), -1);
  EXPECT_EQ(KSPB64ToBin("YWJj", 4, out.data(), nullptr, 3), -1);
}

TEST(FmKsp, ProtectedTextRoundTrip) {
  // Lengths 1 to 40 cover every remainder by 3, which sets the padding, and by 4, the key's
  // period.
  for (INT length = 1; length <= 40; ++length) {
    std::array<BYTE, 40> plain{};
    for (INT i = 0; i < length; ++i) plain[static_cast<size_t>(i)] = static_cast<BYTE>(i * 37 + length);
    std::array<BYTE, 40> scrambled{};
    std::array<CHAR, 64> text{};
    // 40 bytes encode to 56 characters, for which the decoder wants room for 42 bytes, so a
    // 40-byte buffer would be refused.
    std::array<BYTE, 48> decoded{};
    std::array<BYTE, 48> restored{};
    DWORD n = 0;
    ASSERT_EQ(KSPEncrypt(plain.data(), length, scrambled.data(), &n, 40), 0);
    ASSERT_EQ(KSPBinToB64(scrambled.data(), length, text.data(), &n, 64), 0);
    // The text length is saved here because the next call overwrites n with the decoded count.
    const INT textLength = static_cast<INT>(n);
    ASSERT_EQ(KSPB64ToBin(text.data(), textLength, decoded.data(), &n, 48), 0);
    ASSERT_EQ(n, static_cast<DWORD>(length));
    ASSERT_EQ(KSPEncrypt(decoded.data(), length, restored.data(), &n, 48), 0);
    EXPECT_TRUE(std::memcmp(restored.data(), plain.data(), static_cast<size_t>(length)) == 0) << length;
  }
}

}  // namespace
