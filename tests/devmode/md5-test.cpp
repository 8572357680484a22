// MD5 against the test suite of RFC 1321, in one piece and fed in pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/md5.h"

namespace {

struct SuiteCase {
  const char* message;
  const char* digest;
};

constexpr SuiteCase kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Gives two digits per byte and keeps a leading zero: the first byte of the digest of "a" is 0x0c
// and must give 0c, not c, or the rest would shift. cell holds the two digits and the closing
// zero.
std::string local_Hex(const BYTE (&digest)[MD5_DIGEST_BYTES]) {
  std::string hex;
  char cell[3];
  for (BYTE b : digest) {
    std::snprintf(cell, sizeof cell, "%02x", b);
    hex += cell;
  }
  return hex;
}

TEST(Md5, OneShotGivesTheSuiteDigests) {
  for (const SuiteCase& c : kSuite) {
    BYTE digest[MD5_DIGEST_BYTES] = {};
    md5_Digest(c.message, std::char_traits<char>::length(c.message), digest);
    EXPECT_EQ(local_Hex(digest), c.digest) << '"' << c.message << '"';
  }
}

// Pieces of 1, 7 and 63 bytes cross the 64-byte blocks at every position.
TEST(Md5, PiecesGiveTheSameDigests) {
  for (size_t piece : {size_t{1}, size_t{7}, size_t{63}}) {
    for (const SuiteCase& c : kSuite) {
      const std::string message = c.message;
      Md5Context context;
      md5_Init(&context);
      // The last piece is cut to what is left: 80 characters in pieces of 63 go in as 63 and 17,
      // and the second crosses byte 64. The empty message never enters the loop, so md5_Final
      // follows md5_Init directly.
      for (size_t at = 0; at < message.size(); at += piece) {
        md5_Update(&context, message.data() + at, std::min(piece, message.size() - at));
      }
      BYTE digest[MD5_DIGEST_BYTES] = {};
      md5_Final(&context, digest);
      EXPECT_EQ(local_Hex(digest), c.digest) << "piece " << piece << " \"" << c.message << '"';
    }
  }
}

// 55, 56 and 64 bytes are the lengths where the padding needs a second block.
TEST(Md5, PaddingEdgesMatchTheOneShotDigest) {
  // The padding adds one byte and an 8-byte length. So 55 + 9 = 64 just fills a block, 56 + 9 = 65
  // spills into another, and 64 fills a block before any padding is added.
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {64, "014842d480b571495a4a0363793f7367"},
  };
  for (const auto& c : cases) {
    const std::string message(c.length, 'a');
    BYTE digest[MD5_DIGEST_BYTES] = {};
    md5_Digest(message.data(), message.size(), digest);
    EXPECT_EQ(local_Hex(digest), c.digest) << c.length;
  }
}

TEST(Md5, NullArgumentsDoNothing) {
  // The first byte is the marker; it must stay 0xEE through the calls that do nothing. A null
  // message is refused with length 3 but counts as the empty message with length 0, which does
  // write a digest.
  BYTE digest[MD5_DIGEST_BYTES] = {0xEE};
  md5_Digest(nullptr, 3, digest);
  EXPECT_EQ(digest[0], 0xEE);
  md5_Init(nullptr);
  md5_Update(nullptr, "a", 1);
  md5_Final(nullptr, digest);
  EXPECT_EQ(digest[0], 0xEE);
  md5_Digest(nullptr, 0, digest);  // the empty message
  EXPECT_EQ(local_Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
