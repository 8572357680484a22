// Pieces of the job header and trailer: the trailer's exact bytes, the two
// patches over their placeholders and the checks on an application's
// prepared header block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jh.h"

namespace {

std::string local_Bytes(const BYTE* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(JobTrailerTest, PlainTrailerAndItsParts) {
  BYTE buffer[64] = {};
  // Nine bytes: ESC and the eight characters %-12345X.
  EXPECT_EQ(jh_GetUelSize(), 9u);
  EXPECT_EQ(jh_WriteUel(buffer), 9u);
  EXPECT_EQ(local_Bytes(buffer, 9), "\x1b%-12345X");
  // The trailer repeats those nine bytes and adds six more, ending in a line feed: 9 + 6 = 15.
  EXPECT_EQ(jh_GetTrailerSize(), 15u);
  EXPECT_EQ(jh_WriteTrailer(buffer), 15u);
  const BYTE expected[] = {0x1B, 0x25, 0x2D, 0x31, 0x32, 0x33, 0x34, 0x35, 0x58, 0x40, 0x45, 0x4F, 0x4A, 0x4F, 0x0A};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
  EXPECT_EQ(jh_GetTrailerEndSize(), 9u);
  EXPECT_EQ(jh_WriteTrailerEnd(buffer), 9u);
  EXPECT_EQ(local_Bytes(buffer, 9), "@PJL EOJ\n");
}

TEST(JobHeaderPatchTest, BookletTotalKeepsTheRestOfThePlaceholder) {
  std::string header = "@PJL JOB\n" + std::string(20, ' ') + "\n@PJL SET X=1\n";
  std::vector<BYTE> bytes(header.begin(), header.end());
  // The text overwrites blanks in place from offset 9, just past the first line. "@BKTP=12" has 8
  // characters, so 12 of the 20 blanks stay and the lines behind do not move.
  ASSERT_EQ(jh_PatchBookletTotal(nullptr, nullptr, 12, 9, bytes.data(), static_cast<DWORD>(bytes.size()), FALSE), 1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "@PJL JOB\n@BKTP=12" + std::string(12, ' ') + "\n@PJL SET X=1\n");

  std::string attribute = "@PJL JOB\n" + std::string(38, ' ') + "\n";
  std::vector<BYTE> form(attribute.begin(), attribute.end());
  // TRUE wraps the total in a whole SET line of 26 characters, hence the wider placeholder: 38 -
  // 26 leaves 12 blanks.
  ASSERT_EQ(jh_PatchBookletTotal(nullptr, nullptr, 7, 9, form.data(), static_cast<DWORD>(form.size()), TRUE), 1);
  EXPECT_EQ(std::string(form.begin(), form.end()),
            "@PJL JOB\n@PJL SET JOBATTR=\"@BKTP=7\"" + std::string(12, ' ') + "\n");

  // Offset 0: nothing; a text that would pass the header's end: refused.
  std::vector<BYTE> untouched = bytes;
  EXPECT_EQ(jh_PatchBookletTotal(nullptr, nullptr, 3, 0, untouched.data(), static_cast<DWORD>(untouched.size()), FALSE), 1);
  EXPECT_EQ(untouched, bytes);
  // The header has 43 bytes, so the offset is 39 and the 7 characters of "@BKTP=3" would end at
  // 46.
  EXPECT_EQ(jh_PatchBookletTotal(nullptr, nullptr, 3, static_cast<DWORD>(bytes.size()) - 4, bytes.data(),
                                 static_cast<DWORD>(bytes.size()), FALSE),
            0);
}

TEST(JobHeaderPatchTest, SecondSideStartReplacesTheLine) {
  std::string line = "@PJL SET KLOSIDE2START=    0\n";
  std::vector<BYTE> bytes(line.begin(), line.end());
  ASSERT_EQ(jh_PatchSecondSideStart(nullptr, nullptr, 4, 0, bytes.data(), static_cast<DWORD>(bytes.size())), 1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), line);  // offset 0: untouched
  // Offset 0 means no patch, so a byte in front gives the line an offset that counts.
  std::string padded = "x" + line;
  std::vector<BYTE> header(padded.begin(), padded.end());
  ASSERT_EQ(jh_PatchSecondSideStart(nullptr, nullptr, 4, 1, header.data(), static_cast<DWORD>(header.size())), 1);
  EXPECT_EQ(std::string(header.begin(), header.end()), "x@PJL SET KLOSIDE2START=    4\n");
  // The number is right-aligned in five columns. 65535 fills them, so the line keeps its length
  // and can be patched again at the same offset.
  ASSERT_EQ(jh_PatchSecondSideStart(nullptr, nullptr, 0xFFFF, 1, header.data(), static_cast<DWORD>(header.size())), 1);
  EXPECT_EQ(std::string(header.begin(), header.end()), "x@PJL SET KLOSIDE2START=65535\n");
}

// A prepared block of n headers of slot size s, each header h bytes long
// with both patch offsets at 4 (0 when told).
std::vector<BYTE> local_Block(DWORD n, DWORD s, DWORD h, DWORD bookletAt = 4, DWORD sideAt = 4) {
  // Layout: five DWORDs (count, slot size, offsets of the slots, the booklet table and the
  // second-side table), then n slots, then the two tables of n DWORDs. For n = 2 and s = 100 the
  // tables start at 220 and 228 and the block has 236 bytes.
  std::vector<BYTE> b(20 + n * (s + 8), 0);
  // Writes a DWORD low byte first, whatever its alignment; a slot size of 3 puts a table at an odd
  // offset.
  auto put = [&b](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put(0, n);
  put(4, s);
  put(8, 20);
  put(12, 20 + n * s);
  put(16, 20 + n * s + 4 * n);
  for (DWORD c = 0; c < n; ++c) {
    put(20 + c * s, h);
    // The blanks must go in before the tables: with s = 100 and h = 97 they run one byte past the
    // slot, and the table entry written next covers that byte again.
    std::memset(b.data() + 20 + c * s + 4, ' ', h);
    put(20 + n * s + 4 * c, bookletAt);
    put(20 + n * s + 4 * n + 4 * c, sideAt);
  }
  return b;
}

TEST(JobHeaderBlockTest, ChecksEveryOffsetAndLength) {
  std::vector<BYTE> good = local_Block(2, 100, 60);
  EXPECT_EQ(jh_CheckHeaderBlock(good.data(), static_cast<DWORD>(good.size()), 0, FALSE), 1);
  EXPECT_EQ(jh_CheckHeaderBlock(good.data(), static_cast<DWORD>(good.size()), 1, TRUE), 1);
  EXPECT_EQ(jh_CheckHeaderBlock(good.data(), static_cast<DWORD>(good.size()), JH_ALL_COPIES, TRUE), 1);

  struct Case {
    const char* name;
    std::vector<BYTE> block;
    DWORD size;  // 0: the block's own size
    DWORD copy;
    BOOL attribute;
  };
  std::vector<BYTE> shortSize = good;
  std::vector<BYTE> badOffset = good;
  // Turns the booklet table's offset from 220 into 221.
  badOffset[12] ^= 1;
  std::vector<BYTE> wrapped = good;
  // The count becomes 0x80000002. In 32 bits, count * 108 + 20 still comes to 236, the block's
  // real size, and the table offsets match too, so sums in 32 bits alone cannot reveal it.
  wrapped[3] = 0x80;  // a header count that wraps 32-bit arithmetic
  // The numbers behind the later cases: a length word and 97 bytes make 101 in a slot of 100; a
  // booklet SET line takes at least 26 bytes, and 20 + 26 passes 40; the second-side line takes
  // 29, and 5 + 29 passes 30.
  const Case cases[] = {
      {"kept size one short", good, static_cast<DWORD>(good.size()) - 1, 0, FALSE},
      {"booklet table offset moved", badOffset, 0, 0, FALSE},
      {"header count wrapping", wrapped, 0, 0, FALSE},
      {"copy beyond the count", good, 0, 2, FALSE},
      {"header filling its whole slot", local_Block(1, 100, 97), 0, 0, FALSE},
      {"booklet patch passing the header", local_Block(1, 100, 40, 20, 4), 0, 0, TRUE},
      {"second-side patch passing the header", local_Block(1, 100, 30, 4, 5), 0, 0, FALSE},
      {"slot smaller than the length word", local_Block(1, 3, 0, 0, 0), 0, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD size = c.size ? c.size : static_cast<DWORD>(c.block.size());
    EXPECT_EQ(jh_CheckHeaderBlock(c.block.data(), size, c.copy, c.attribute), 0);
  }
  // The plain booklet text is shorter: the same offsets fit.
  std::vector<BYTE> plain = local_Block(1, 100, 40, 20, 4);
  EXPECT_EQ(jh_CheckHeaderBlock(plain.data(), static_cast<DWORD>(plain.size()), 0, FALSE), 1);
  EXPECT_EQ(jh_CheckHeaderBlock(nullptr, 0, 0, FALSE), 0);
}

// Arguments are first page, last page and the separate-cover flag. Without a cover, pages round up
// to whole sheets of four, with two sides per sheet: 9 pages take 3 sheets, so 6 sides.
TEST(BookletSidesTest, SidesOfAPageRange) {
  EXPECT_EQ(doc_BookletSides(0, 4, 0), 4);   // 5 pages
  EXPECT_EQ(doc_BookletSides(0, 7, 0), 4);   // 8 pages
  EXPECT_EQ(doc_BookletSides(0, 8, 0), 6);
  EXPECT_EQ(doc_BookletSides(0, 4, 1), 3);   // separate cover: ((4 + 6) / 4) * 2 - 1
  EXPECT_EQ(doc_BookletSides(0, 6, 1), 5);
  EXPECT_EQ(doc_BookletSides(2, 4, 1), 2);   // first != 0: no cover rule
}

}  // namespace
