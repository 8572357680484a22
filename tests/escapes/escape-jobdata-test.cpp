// Copies, technology, the prepared job headers of 0x5025, the caller
// blocks, the tray information and the document name.
#include <cstring>
#include <string>

#include "doc-sides.h"
#include "escape-fixture.h"
#include "hbif.h"
#include "jh.h"
#include "ost.h"

namespace {

// A block of n headers in slots of s bytes; header i holds length bytes
// 'a' + i, and its patch offsets are booklet[i] and side[i].
Bytes headerBlock(uint32_t n, uint32_t s, uint32_t length, const std::vector<uint32_t>& booklet = {},
                  const std::vector<uint32_t>& side = {}) {
  // The block is five DWORDs (count, slot size, three table offsets), n slots, then n booklet
  // offsets and n side offsets. The three offsets hold junk so that a test can see them rebuilt.
  // With n = 2 and s = 40 the slots start at 20 and 60, the tables at 100 and 108, and the size is
  // 20 + 2 * 48 = 116.
  Bytes b = dwords({n, s, 0xAAAA, 0xBBBB, 0xCCCC});
  b.resize(20 + static_cast<size_t>(n) * (s + 8));
  for (uint32_t i = 0; i < n; ++i) {
    put32(b, 20 + i * s, length);
    for (uint32_t k = 0; k < length; ++k) b[24 + i * s + k] = static_cast<BYTE>('a' + i);
    put32(b, 20 + n * s + 4 * i, i < booklet.size() ? booklet[i] : 0);
    put32(b, 20 + n * s + 4 * n + 4 * i, i < side.size() ? side[i] : 0);
  }
  return b;
}

// Returns a copy, so a result can still be compared after a later escape replaces the kept block;
// empty means nothing is kept.
Bytes keptBlock(PdevContext* c) {
  if (!c->jobAttributes) return {};
  return Bytes(c->jobAttributes->bytes, c->jobAttributes->bytes + c->jobAttributes->size);
}

}  // namespace

TEST_F(EscapeTest, CopyCountClampsToTheDatabaseMaximum) {
  struct Case {
    uint32_t requested, copies;
  };
  // The sample model allows 999.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{150, 150}, Case{999, 999}, Case{1000, 999}, Case{0xFFFFFFFF, 999}}) {
    Bytes out(4);
    EXPECT_EQ(esc(ESC_SETCOPYCOUNT, dwords({c.requested}), out), 1u);
    EXPECT_EQ(get32(out, 0), c.copies) << c.requested;
    EXPECT_EQ(ctx()->copies, c.copies);
  }
  EXPECT_EQ(esc(ESC_SETCOPYCOUNT, dwords({5})), 1u);  // no output
  EXPECT_EQ(ctx()->copies, 5u);
  // Three bytes cannot hold the DWORD answer. The count staying at 5 shows that a refused call
  // does not store its request first.
  Bytes small(3);
  EXPECT_EQ(esc(ESC_SETCOPYCOUNT, dwords({9}), small), kFail);
  EXPECT_EQ(ctx()->copies, 5u);
}

TEST_F(EscapeTest, CopyCountOnModelsWithMaximum99AndWithout) {
  // SetUp() has already opened the sample model, so it is closed before each variant is opened;
  // TearDown() closes the last one.
  close();
  open("copies99");
  Bytes out(4);
  EXPECT_EQ(esc(ESC_SETCOPYCOUNT, dwords({150}), out), 1u);
  EXPECT_EQ(get32(out, 0), 99u);
  EXPECT_EQ(esc(ESC_SETCOPYCOUNT, dwords({0}), out), 1u);
  EXPECT_EQ(get32(out, 0), 1u);
  close();
  open("copies0");
  // Here the request is ignored: 150 leaves the earlier count as it was, except that a count of 0
  // becomes 1.
  const DWORD before = ctx()->copies;
  EXPECT_EQ(esc(ESC_SETCOPYCOUNT, dwords({150}), out), 1u);
  EXPECT_EQ(ctx()->copies, before == 0 ? 1u : before);
  EXPECT_EQ(get32(out, 0), ctx()->copies);
}

TEST_F(EscapeTest, TechnologyNeedsAnInputAndMoreThanFourBytes) {
  Bytes out(8, 0xEE);
  EXPECT_EQ(esc(ESC_GETTECHNOLOGY, Bytes{1}, out), 1u);
  EXPECT_EQ(out, (Bytes{'R', 'S', 'T', 'L', 0, 0xEE, 0xEE, 0xEE}));
  Bytes five(5, 0xEE);
  EXPECT_EQ(esc(ESC_GETTECHNOLOGY, Bytes{1}, five), 1u);
  EXPECT_EQ(five, (Bytes{'R', 'S', 'T', 'L', 0}));
  // Four bytes would hold the letters but not the terminating zero. The refusal is 0 with a last
  // error, not kFail, and the buffer stays untouched.
  Bytes four(4, 0xEE);
  SetLastError(0);
  EXPECT_EQ(esc(ESC_GETTECHNOLOGY, Bytes{1}, four), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(four, Bytes(4, 0xEE));
  Bytes none;
  EXPECT_EQ(esc(ESC_GETTECHNOLOGY, Bytes{1}, none), 0u);
  EXPECT_EQ(esc(ESC_GETTECHNOLOGY, {}, out), 0u);
}

TEST_F(EscapeTest, TwoHeaderBlockIsKeptWithItsOffsetsRebuilt) {
  startDocument();
  const uint32_t s = 40;
  // A length of 36 is the most a 40-byte slot can hold after its 4-byte length word, so this is
  // also the upper edge of a valid length.
  Bytes block = headerBlock(2, s, 36, {4, 0}, {0, 2});
  Bytes sent = block;
  sent.resize(block.size() + 7, 0x99);  // more than the block: the rest is not kept
  ASSERT_EQ(esc(0x5025, sent), 1u);
  Bytes kept = keptBlock(ctx());
  ASSERT_EQ(kept.size(), block.size());
  EXPECT_EQ(get32(kept, 8), 20u);
  EXPECT_EQ(get32(kept, 12), 20u + 2 * s);
  EXPECT_EQ(get32(kept, 16), 20u + 2 * s + 8);
  // Apart from the three rebuilt offsets the kept copy must equal the input byte for byte, patch
  // tables included.
  Bytes expected = block;
  put32(expected, 8, 20);
  put32(expected, 12, 20 + 2 * s);
  put32(expected, 16, 20 + 2 * s + 8);
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(jh_CheckHeaderBlock(kept.data(), static_cast<DWORD>(kept.size()), JH_ALL_COPIES, FALSE), 1);

  // Refused blocks keep the copy that is there.
  struct Bad {
    const char* what;
    Bytes bytes;
  };
  // 0x20000000 * 0x18 is 0x300000000, whose low 32 bits are 0, so a 32-bit product would make
  // these 64 bytes look long enough.
  Bytes wrapping = dwords({0x20000000, 0x18, 0, 0, 0}, 64);
  // 0xFFFFFFF9 + 8 wraps to 1; times 0xFFFFFFFF, plus 20, the total then wraps to 19, again below
  // the 64 bytes given.
  Bytes wrapping2 = dwords({0xFFFFFFFF, 0xFFFFFFF9, 0, 0, 0}, 64);
  Bytes shortBlock = block;
  shortBlock.pop_back();
  // The patch rows use offsets that start inside the 36-byte header, 25 and 10, and are still
  // refused, while 4 and 2 passed above. The check therefore covers where the patch ends and not
  // just where it starts.
  const Bad bad[] = {
      {"count times slot wraps 32 bits", wrapping},
      {"slot + 8 wraps 32 bits", wrapping2},
      {"a slot length above s - 4", headerBlock(2, s, s - 3)},
      {"booklet patch outside the header", headerBlock(2, s, 36, {0, 25})},
      {"second-side patch outside the header", headerBlock(2, s, 36, {}, {10})},
      {"slot smaller than its length word", headerBlock(2, 3, 0)},
      {"no headers", headerBlock(0, s, 0)},
      {"shorter than its counts say", shortBlock},
      {"below 20 bytes", Bytes(19)},
  };
  for (const Bad& b : bad) {
    EXPECT_EQ(esc(0x5025, b.bytes), kFail) << b.what;
    EXPECT_EQ(keptBlock(ctx()), expected) << b.what;
  }
  // A new good block replaces the copy.
  Bytes other = headerBlock(1, 8, 4);
  ASSERT_EQ(esc(0x5025, other), 1u);
  // One 8-byte slot and its two 4-byte patch offsets follow the 20-byte start, 36 bytes in all.
  EXPECT_EQ(keptBlock(ctx()).size(), 20u + 16u);
}

TEST_F(EscapeTest, CallerBlocksStoreOverwriteReadBackAndDrop) {
  // In 0x502E the input word selects the answer: 0 gives the stored size, 1 the bytes. The output
  // must have exactly the size of that answer, so 5 bytes for a block of 6 and 8 bytes for the
  // size are both refused.
  Bytes size(4);
  EXPECT_EQ(esc(0x502E, words({0}), size), 1u);
  EXPECT_EQ(get32(size, 0), 0u);

  Bytes data = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(esc(0x502D, data), 1u);
  EXPECT_EQ(esc(0x502E, words({0}), size), 1u);
  EXPECT_EQ(get32(size, 0), 6u);
  Bytes back(6);
  EXPECT_EQ(esc(0x502E, words({1}), back), 1u);
  EXPECT_EQ(back, data);
  Bytes wrong(5);
  EXPECT_EQ(esc(0x502E, words({1}), wrong), kFail);
  EXPECT_EQ(esc(0x502E, words({2}), size), kFail);
  EXPECT_EQ(esc(0x502E, words({0})), kFail);  // no output
  Bytes eight(8);
  EXPECT_EQ(esc(0x502E, words({0}), eight), kFail);

  // 4216 writes the same block: {n, n bytes}.
  enableProtocol();
  const void* before = ctx()->callerBlock;
  Bytes same = dwords({6});
  for (BYTE b : {9, 8, 7, 6, 5, 4}) same.push_back(b);
  ASSERT_EQ(esc(4216, same), 1u);
  EXPECT_EQ(ctx()->callerBlock, before);  // the same size is overwritten in place
  EXPECT_EQ(esc(0x502E, words({1}), back), 1u);
  EXPECT_EQ(back, (Bytes{9, 8, 7, 6, 5, 4}));

  // Four count bytes and ten data bytes make 14, so index 13 is the last data byte and comes back
  // as ten[9].
  Bytes longer = dwords({10}, 14);
  longer[13] = 0x42;
  ASSERT_EQ(esc(4216, longer), 1u);
  Bytes ten(10);
  EXPECT_EQ(esc(0x502E, words({1}), ten), 1u);
  EXPECT_EQ(ten[9], 0x42);

  // Counts 1 to 3 drop the stored block and still answer kFail. The block is stored anew in each
  // round so that there is something to drop.
  for (uint32_t n : {1u, 2u, 3u}) {
    ASSERT_EQ(esc(0x502D, data), 1u);
    EXPECT_EQ(esc(4216, dwords({n, 0})), kFail) << n;
    EXPECT_EQ(ctx()->callerBlock, nullptr);
    EXPECT_EQ(esc(0x502E, words({0}), size), 1u);
    EXPECT_EQ(get32(size, 0), 0u);
  }
  // 65532 data bytes plus the 4-byte count fill 65536 bytes exactly; one more is refused with -4.
  Bytes largest = dwords({65532}, 65536);
  EXPECT_EQ(esc(4216, largest), 1u);
  EXPECT_EQ(ctx()->callerBlockSize, 65532u);
  Bytes tooLarge = dwords({65533}, 65537);
  EXPECT_EQ(esc(4216, tooLarge), neg(-4));
  // A count of 100 needs 104 bytes of input, so 103 is one short.
  Bytes shortInput = dwords({100}, 103);
  EXPECT_EQ(esc(4216, shortInput), neg(-4));
  EXPECT_EQ(esc(4216, Bytes{1, 0}), neg(-4));
  EXPECT_EQ(esc(4216, {}), kFail);
  EXPECT_EQ(ctx()->callerBlockSize, 65532u);  // refusals keep the block
}

TEST_F(EscapeTest, ExtraBufferBlockAndValuePair) {
  // The second, longer buffer must be held whole: index 99 lies far beyond the three bytes stored
  // first.
  ASSERT_EQ(esc(0x502F, Bytes{1, 2, 3}), 1u);
  ASSERT_NE(ctx()->extraBuffer, nullptr);
  ASSERT_EQ(esc(0x502F, Bytes(100, 7)), 1u);
  EXPECT_EQ(static_cast<BYTE*>(ctx()->extraBuffer)[99], 7);
  Bytes block(2112, 0x31);
  ASSERT_EQ(esc(0x502C, block), 1u);
  EXPECT_EQ(std::memcmp(ctx()->callerBlock502C, block.data(), block.size()), 0);
  startDocument();
  ASSERT_EQ(esc(0x5030, dwords({0x11223344, 5})), 1u);
  EXPECT_EQ(ctx()->job.escapeValues[0], 0x11223344u);
  EXPECT_EQ(ctx()->job.escapeValues[1], 5u);
}

TEST_F(EscapeTest, TrayInformationAndDocumentName) {
  startDocument();
  // The first word ends up last: 9 goes to index 4, and the four words after it move down to 0 to
  // 3.
  ASSERT_EQ(esc(0x5010, words({9, 50, 60, 70, 80})), 1u);
  const SHORT* e = ctx()->page.escapePaperValues;
  EXPECT_EQ(e[0], 50);
  EXPECT_EQ(e[1], 60);
  EXPECT_EQ(e[2], 70);
  EXPECT_EQ(e[3], 80);
  EXPECT_EQ(e[4], 9);

  // Copying stops at the zero, so the X after it never reaches the name.
  ASSERT_EQ(esc(0x5023, words({'R', 'e', 'p', 'o', 'r', 't', 0, 'X'})), 1u);
  EXPECT_EQ(std::u16string_view(ctx()->job.documentName), u"Report");
  // Five bytes carry two characters; no terminator needed.
  ASSERT_EQ(esc(0x5023, Bytes{'A', 0, 'B', 0, 'C'}), 1u);
  EXPECT_EQ(std::u16string_view(ctx()->job.documentName), u"AB");
  // 700 bytes are 350 characters without a terminator, of which 260 are kept.
  Bytes longName(700, 0);
  for (size_t i = 0; i < 350; ++i) longName[2 * i] = 'n';
  ASSERT_EQ(esc(0x5023, longName), 1u);
  EXPECT_EQ(std::u16string_view(ctx()->job.documentName).size(), 260u);
}

TEST_F(EscapeTest, DocumentEventsAndTheStartedQuery) {
  Bytes out(4);
  // Without the document-event flag: 1 once a document is open.
  EXPECT_EQ(esc(0x502A, {}, out), kFail);
  EXPECT_EQ(get32(out, 0), 0u);
  // With the flag set the answer is turned round: 1 before the document is open and 0 once it is.
  ASSERT_EQ(esc(0x5020, {}), 1u);
  EXPECT_EQ(ctx()->documentEventFlag, 1u);
  EXPECT_EQ(esc(0x502A, {}, out), 1u);
  EXPECT_EQ(get32(out, 0), 1u);
  startDocument();
  EXPECT_EQ(esc(0x502A, {}, out), 1u);
  EXPECT_EQ(get32(out, 0), 0u);
  // Clearing the flag by hand brings back the plain reading on the same open document.
  ctx()->documentEventFlag = 0;
  EXPECT_EQ(esc(0x502A, {}, out), 1u);
  EXPECT_EQ(get32(out, 0), 1u);
}

TEST_F(EscapeTest, PageNumberIsTheSideIndex) {
  startDocument();
  // The index is set directly, so the answer is shown to come from this field without six sides
  // being printed.
  ctx()->pageState.sideIndex = 6;
  Bytes out(4);
  EXPECT_EQ(esc(0x500A, {}, out), 1u);
  EXPECT_EQ(get32(out, 0), 6u);
}

TEST_F(EscapeTest, TheJobHeaderTakesTheKeptCopyAndPatchesIt) {
  startDocument();
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  // Two headers of 40 bytes in slots of 48; the second has a booklet
  // placeholder at byte 6.
  const std::string first = "@PJL SET COPIES=1\r\n" + std::string(21, ' ');
  std::string second = "@PJL  " + std::string(34, '.');
  Bytes block = headerBlock(2, 48, 40, {0, 6}, {0, 0});
  // The texts replace the letters headerBlock() filled in. They start at 24 and 72, just past each
  // slot's length word, and both are exactly 40 characters long, as the block declares.
  for (size_t i = 0; i < 40; ++i) {
    block[24 + i] = static_cast<BYTE>(first[i]);
    block[24 + 48 + i] = static_cast<BYTE>(second[i]);
  }
  ASSERT_EQ(esc(0x5025, block), 1u);
  ctx()->job.bookletStapling = 1;
  ctx()->job.monochromeCapable = 0;  // the plain form of the patch
  // The last argument picks the header: 1 takes the second, whose booklet offset is 6.
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 1), 0);
  const BYTE* sent = ctx()->output->backend->jobHeader;
  ASSERT_NE(sent, nullptr);
  // Eight bytes precede the text, and the DWORD at offset 4 is the text length.
  Bytes counted(sent, sent + 8);
  ASSERT_EQ(get32(counted, 4), 40u);
  const std::string text(reinterpret_cast<const char*>(sent) + 8, 40);
  EXPECT_EQ(text.substr(0, 6), "@PJL  ");
  EXPECT_EQ(text.substr(6, 6), "@BKTP=") << text;
  // With stapling off and patch offsets of 0, the first header must go out unchanged.
  ctx()->job.bookletStapling = 0;
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  sent = ctx()->output->backend->jobHeader;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent) + 8, 40), first);
}
