// The command reader over sides stored in a real work file: the commands
// no writer produces, padding, malformed and cut streams, unsupported
// commands, chunk boundaries and record headers.
#include <string>
#include <utility>
#include <vector>

#include "pagestream-fixture.h"

namespace {

// Big-endian IEEE singles: 3F800000 is 1.0 and 40C00000 is 6.0, so the six operands show in the
// log as 1 to 6 and a swapped pair would be seen.
constexpr const char* kSix = "3F800000 40000000 40400000 40800000 40A00000 40C00000";
constexpr const char* kFive = "3F800000 40000000 40400000 40800000 40A00000";

// One command with its operands, and the log lines it alone must cause.
struct ReaderVector {
  const char* name;
  std::string bytes;  // hex
  std::vector<std::string> calls;
};

// The observers below are lambdas without captures, so what they see is gathered in globals, which
// SetUp clears for each test.
std::vector<std::pair<std::u16string, std::u16string>> g_texts;
std::vector<SHORT> g_runs;

class PageCodeReaderTest : public PageStreamTest {
 protected:
  void SetUp() override {
    PageStreamTest::SetUp();
    g_texts.clear();
    g_runs.clear();
    hbif_SetErrorObserverForTests([](const WCHAR* text, const WCHAR* caption) { g_texts.emplace_back(text, caption); });
    pcw_SetDiscardObserverForTests([](DWORD length, const void* data) {
      const SHORT* runs = static_cast<const SHORT*>(data);
      // The length is in bytes: 12 bytes are six SHORT values, or two runs of x1, y and x2.
      for (DWORD i = 0; i < length / sizeof(SHORT); ++i) g_runs.push_back(runs[i]);
    });
  }
  void TearDown() override {
    // Removed before the base class ends the session, so that nothing reported from then on, or in
    // a later test, ends up in these globals.
    hbif_SetErrorObserverForTests(nullptr);
    pcw_SetDiscardObserverForTests(nullptr);
    PageStreamTest::TearDown();
  }
  void begin() {
    startSession();
    // An ASSERT that fails in startSession returns only from there; without this check openPage
    // would run on a session that isn't set up. The tests repeat the check after begin() for the
    // same reason.
    if (HasFatalFailure()) return;
    openPage();
  }
  // Stores the bytes as one side and plays it; the calls it made.
  int play(const std::string& hexBytes, std::vector<std::string>* calls, DWORD chunk = PCR_CHUNK_BYTES) {
    const WORD side = storeSide(unhex(hexBytes));
    // The mark is taken after the side is stored, so calls holds just what playing it logged.
    const size_t mark = logMark();
    const int result = playSide(side, chunk);
    if (calls) *calls = logSince(mark);
    return result;
  }
};

}  // namespace

TEST_F(PageCodeReaderTest, CommandsNoWriterProduces) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  // std::string copies, because a literal and a const char* can't be joined with +.
  const std::string six = kSix, five = kFive;
  // Each vector starts with the two opcode characters: 4256 is 'B', 'V', and the SHORTs 0001 and
  // FFFE after it are 1 and -2. In the DrawLine vectors a count n is followed by n + 1 points: two
  // values for n=0, four for n=1. Where the list of calls is empty, the command must read its
  // operands and return 0 without a line in the log.
  const std::vector<ReaderVector> vectors = {
      {"BV", "4256 0001 FFFE", {"HB_AddRectanglePath a=1 b=-2 -> 0"}},
      {"Bv", "4276 3F800000 C0000000", {"HB_AddRectanglePath a=1 b=-2 -> 0"}},
      {"Br", "4272" + six, {"HB_AddEllipseArcPath v=1,2,3,4,5,6 -> 0"}},
      {"Bs", "4273" + six, {"HB_AddEllipseChordPath v=1,2,3,4,5,6 -> 0"}},
      {"Bo", "426F" + six, {"HB_AddEllipsePiePath v=1,2,3,4,5,6 -> 0"}},
      {"Bw", "4277" + six, {"HB_AddRoundRectanglePath v=1,2,3,4,5,6 -> 0"}},
      {"CA", "4341 0001 0001 0002 0003 FFFC", {"HB_DrawLine n=1 v=1,2,3,-4 -> 0"}},
      {"Ca", "4361 0000 3F800000 40000000", {"HB_DrawLine n=0 v=1,2 -> 0"}},
      {"Cb", "4362" + five, {"HB_DrawCircleArc v=1,2,3,4,5 -> 0"}},
      {"Cd", "4364" + six, {"HB_DrawEllipseChord v=1,2,3,4,5,6 -> 0"}},
      {"Ce", "4365" + five, {"HB_DrawCirclePie v=1,2,3,4,5 -> 0"}},
      {"Cf", "4366 0001 3F800000 40000000" + six, {"HB_DrawBezier n=1 x=1 y=2 v=1,2,3,4,5,6 -> 0"}},
      {"Ch", "4368" + six, {"HB_DrawRoundRectangle v=1,2,3,4,5,6 -> 0"}},
      {"Cj", "436A" + six, {"HB_DrawEllipsePie v=1,2,3,4,5,6 -> 0"}},
      {"C,", "432C 0002 03 05 04 41 00 02", {}},
      {"DA", "4441 " + std::string(56, '1') + " 02 AABB 01 02", {}},
      {"DC", "4443 3F800000 40000000 07 0001 01020304 0002 AABB 01 0002 0003 0004 112233 0005 " +
                 std::string(32, '0'),
       {}},
      {"DD", "4444 3F800000 40000000 07 0000 0000 01 0002 0003 0003 80 0005 " + std::string(32, '0'), {}},
      {"DH", "4448 00000009 00000006 AABB", {}},
      {"DI", "4449 0001 0002 00000003", {}},
      {"Cq without a source", "4371" + std::string(64, '0') + "0001 0001 02 00 00000001 01", {}},
  };
  // Taken with the session already open; coming back to it after each play means that whatever a
  // command allocated was released.
  const DWORD start = stream_->liveAllocations;
  for (const ReaderVector& v : vectors) {
    std::vector<std::string> calls;
    // A command after it shows the operands were consumed exactly.
    EXPECT_EQ(play(v.bytes + " 4152", &calls), 0) << v.name;
    std::vector<std::string> expected = v.calls;
    // 4152 is 'A', 'R', which logs HB_InitClip. Had the command before it read a byte too few or
    // too many, this line would be missing or the result would differ.
    expected.push_back("HB_InitClip -> 0");
    EXPECT_EQ(calls, expected) << v.name;
    EXPECT_EQ(stream_->liveAllocations, start) << v.name;
  }
  // C,: first run x1 3, y 5, x2 7; then x1 3 - 1, y 5 + 0, x2 7 - 1 + 2.
  EXPECT_EQ(g_runs, (std::vector<SHORT>{3, 5, 7, 2, 5, 8}));
  // DC set the background colour value and the value count; DD did not.
  EXPECT_EQ(stream_->backend->backgroundColour, 0x112233u);
  // DD runs after DC with 0000 where DC has 0001, so a DD that stored its count would leave 0
  // here.
  EXPECT_EQ(stream_->backend->lastValueCount, 1u);
  EXPECT_TRUE(g_texts.empty());
}

TEST_F(PageCodeReaderTest, StreamShapes) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  struct Shape {
    const char* name;
    const char* bytes;
    int result;
    size_t calls;
  };
  // The last number is how many calls are made before the stream ends or breaks: "4152 5A" makes
  // one and then returns -3. 47 is 'G', just past the last group. "4141" fails because 'A' is a
  // valid second byte for B, C, D, E and F but not for A. A stream that stops after a lone opcode
  // byte ends normally with 0, whereas one that stops inside the operands gives -3.
  const Shape shapes[] = {
      {"padding", "0000 4152", 0, 1},
      {"empty", "", 0, 0},
      {"invalid first byte", "4752", -3, 0},
      {"invalid first byte later", "4152 5A", -3, 1},
      {"invalid second byte", "415A", -3, 0},
      {"second byte of another group", "4141", -3, 0},
      {"zero second byte", "4100", -3, 0},
      {"operands cut", "4145", -3, 0},
      {"u32 cut", "414C 02 00CC", -3, 0},
      {"block cut", "4370 3F800000 40000000 0008 0002 01", -3, 0},
      {"lone opcode byte", "4152 41", 0, 1},
      {"exact end", "4152 4152", 0, 2},
      {"bad colour kind", "414D 01 05 00", -3, 0},
      {"font block too small", "4445 3F800000 40000000 00000000 01020304 04000000", -3, 0},
  };
  const DWORD start = stream_->liveAllocations;
  for (const Shape& shape : shapes) {
    std::vector<std::string> calls;
    EXPECT_EQ(play(shape.bytes, &calls), shape.result) << shape.name;
    EXPECT_EQ(calls.size(), shape.calls) << shape.name;
    // The cut and malformed streams must release their memory too, not just the ones that play to
    // the end.
    EXPECT_EQ(stream_->liveAllocations, start) << shape.name;
  }
}

TEST_F(PageCodeReaderTest, AnnouncedBlockLongerThanTheSideIsCut) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  const DWORD start = stream_->liveAllocations;
  // A mask claiming 4 GB of rows with 2 present; an image claiming more.
  std::vector<std::string> calls;
  // Only the two bytes F00F follow the announced length of FFFFFFFF. The reader has to come back
  // with -3, without a call to the back end and without keeping memory.
  EXPECT_EQ(play("4370 00000000 00000000 0008 0002 01" + std::string(48, '0') + "FFFFFFFF F00F", &calls), -3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(play("4371" + std::string(64, '0') + "0001 0001 02 00 FFFFFFF0 02 04 01 08 01 00000100 00", &calls), -3);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(stream_->liveAllocations, start);
}

TEST_F(PageCodeReaderTest, UnsupportedCommandsFailWithTheirTexts) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  // The opcodes with the text each must report. 4230 is 'B', '0', which fails like the rest but
  // without a text.
  const std::pair<const char*, const char16_t*> rows[] = {
      {"4151", u"BC Command"}, {"4661", u"PR Command"}, {"4321", u"LR Command"}, {"4462", u"EF Command"},
      {"444C", u"HL Command"}, {"444D", u"HS Command"}, {"4446", u"FE Command"}, {"4230", nullptr},
  };
  for (const auto& [bytes, text] : rows) {
    // SetUp clears the texts once per test, so each row has to start empty for the count of one to
    // hold.
    g_texts.clear();
    std::vector<std::string> calls;
    EXPECT_EQ(play(std::string(bytes) + " 4152", &calls), -4) << bytes;
    // -4 ends the play: the 4152 behind the unsupported command must not reach the back end.
    EXPECT_TRUE(calls.empty()) << bytes;
    if (text) {
      ASSERT_EQ(g_texts.size(), 1u) << bytes;
      EXPECT_EQ(g_texts[0].first, text);
      EXPECT_EQ(g_texts[0].second, u"Store Data Error");
    } else {
      EXPECT_TRUE(g_texts.empty()) << bytes;
    }
  }
}

TEST_F(PageCodeReaderTest, FailedOperationIsMinusFour) {
  // The control line makes the second HB_InitClip return -1. begin() starts a session without a
  // control file, so this test opens its own.
  startSession("HB_InitClip 2 -1\n");
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  const DWORD start = stream_->liveAllocations;
  std::vector<std::string> calls;
  EXPECT_EQ(play("4152 4152 4152", &calls), -4);
  // Three commands were stored but only two are logged, since play stops at the one that failed.
  EXPECT_EQ(calls, (std::vector<std::string>{"HB_InitClip -> 0", "HB_InitClip -> -1 injected"}));
  // A raster pattern over 65,535 bytes cannot reach the back end.
  std::string big = "4150 0000 0000 01 04 08 0100 0100 01 00011170 " + std::string(2 * 70000, 'A');
  // 00011170 is 70,000 and that many bytes do follow, so the stream is well formed and the result
  // is -4 rather than the -3 of a cut one.
  EXPECT_EQ(play(big, &calls), -4);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(stream_->liveAllocations, start);
}

TEST_F(PageCodeReaderTest, VariableLengthValues) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  // Bit 0x80 asks for another byte, 0x40 in the first byte is the sign and its low six bits start
  // the value; each further byte adds seven bits. So 45 is -5, and 81 05 is 1 * 128 + 5 = 133.
  const WORD side = storeSide(unhex("45 81 05 C1 00 00 3F 82 80 00 81"));
  ASSERT_EQ(ost_BeginSideRead(stream_, side), 0);
  // Read below through a reader of its own.
  BYTE buffer[4];
  PageCodeReader reader{};
  reader.chunk = buffer;
  // With position equal to count the chunk counts as used up, so the first read has to fetch data.
  // Chunks of four bytes split the side into 45 81 05 C1, 00 00 3F 82 and 80 00 81, which puts C1
  // 00 and 82 80 00 across a boundary.
  reader.count = reader.position = reader.chunkSize = sizeof buffer;
  reader.stream = stream_;
  SHORT v = 0;
  // The return value is the number of bytes the value took, or -1 when the data ends inside it.
  EXPECT_EQ(pcr_ReadVint(&reader, &v), 1);
  EXPECT_EQ(v, -5);
  EXPECT_EQ(pcr_ReadVint(&reader, &v), 2);
  EXPECT_EQ(v, 133);
  // 0xC1 0x00: negative, magnitude 1 * 128 + 0.
  EXPECT_EQ(pcr_ReadVint(&reader, &v), 2);
  EXPECT_EQ(v, -128);
  EXPECT_EQ(pcr_ReadVint(&reader, &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(pcr_ReadVint(&reader, &v), 1);
  // 3F is the largest value that fits one byte: all six value bits set, sign and continuation
  // clear.
  EXPECT_EQ(v, 63);
  // 2 * 128 * 128 + 0 + 0 = 32768, kept to 16 bits.
  EXPECT_EQ(pcr_ReadVint(&reader, &v), 3);
  EXPECT_EQ(v, -32768);
  // Cut after a byte that asks for more.
  EXPECT_EQ(pcr_ReadVint(&reader, &v), -1);
  EXPECT_EQ(reader.error, PCR_END_OF_DATA);
}

TEST_F(PageCodeReaderTest, RunListEndingInsideIsTheEndOfTheData) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> calls;
  // Three runs are announced but only the first is complete: 01 02 03 gives x1 1, y 2 and x2 1 + 3
  // = 4. The 04 that starts the second run is dropped, the finished run is still handed on, and
  // the result is 0, not the -3 of other operands that are cut.
  EXPECT_EQ(play("4152 432C 0003 01 02 03 04", &calls), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"HB_InitClip -> 0"}));
  EXPECT_EQ(g_runs, (std::vector<SHORT>{1, 2, 4}));
}

TEST_F(PageCodeReaderTest, ValueAcrossAChunkBoundary) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  // The rop's four bytes are bytes 1,022 to 1,025 of the side.
  std::vector<std::string> calls;
  EXPECT_EQ(play(std::string(2 * 1019, '0') + "414C 02 00CC0020 4152", &calls), 0);
  // 00CC0020 is 13369376, so a byte lost or repeated where the value is split would change the
  // number in the log. The 1,019 zero bytes in front are padding and log nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"HB_SetRopMode selector=2 rop=13369376 -> 0", "HB_InitClip -> 0"}));
}

TEST_F(PageCodeReaderTest, LargeBlockReadStraightIntoPlace) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  std::string rows(5000, '\0');
  // Steps of 13 go through all 256 byte values before they repeat, so rows shifted or joined
  // wrongly at a chunk edge differ from the source.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 13 + 1);
  ImageMaskDescriptor mask{};
  mask.x = 1;
  mask.y = 2;
  mask.width = 80;
  // 80 pixels at one bit each are 10 bytes a row, and 500 rows make the 5,000 bytes of byteCount.
  mask.height = 500;
  mask.polarity = 0;
  mask.transform[0] = 1;
  mask.transform[3] = 1;
  mask.byteCount = 5000;
  // The same mask drawn directly gives the expected call.
  size_t mark = logMark();
  ASSERT_EQ(pcw_DrawImageMask(stream_, &mask), 0);
  ASSERT_EQ(pcw_WriteImageRows(stream_, rows.data(), 5000), 0);
  const std::vector<std::string> direct = logSince(mark);
  ASSERT_EQ(direct.size(), 1u);
  // The returned bytes aren't needed here; the call is made to leave the side in the store for the
  // loop below.
  recordSide([&] {
    EXPECT_EQ(pcw_DrawImageMask(stream_, &mask), 0);
    EXPECT_EQ(pcw_WriteImageRows(stream_, rows.data(), 5000), 0);
  });
  const DWORD start = stream_->liveAllocations;
  // Chunks of 3 bytes are shorter than a four-byte operand, so even the fields before the rows are
  // split. Both sizes must give the same call as the direct drawing.
  for (DWORD chunk : {PCR_CHUNK_BYTES, 3u}) {
    mark = logMark();
    EXPECT_EQ(playSide(static_cast<WORD>(nextSide_ - 1), chunk), 0);
    EXPECT_EQ(logSince(mark), direct);
    EXPECT_EQ(stream_->liveAllocations, start);
  }
}

TEST_F(PageCodeReaderTest, PlayStopsAtEachRecordHeader) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  const WORD side = storeSide(unhex("4152"), true, unhex("4241"));
  size_t mark = logMark();
  // stay leaves the cursor at the record header; otherwise finishSide would read the record and
  // the bytes behind it before the test could.
  EXPECT_EQ(playSide(side, PCR_CHUNK_BYTES, true), 0);
  EXPECT_EQ(logSince(mark), (std::vector<std::string>{"HB_InitClip -> 0"}));
  RecordHeader header{};
  ASSERT_EQ(ost_ReadRecordHeader(stream_, &header), 0);
  EXPECT_EQ(header.type, OST_RECORD_TRANSFORM);
  BYTE body[24];
  ASSERT_EQ(ost_ReadRecordBody(stream_, header.length, body), 0);
  mark = logMark();
  std::vector<BYTE> buffer(PCR_CHUNK_BYTES);
  // Play goes on from the cursor, so the record's header and body have to be read first. 4241 is
  // 'B', 'A', which logs HB_InitPath.
  EXPECT_EQ(pcr_Play(stream_, PCR_CHUNK_BYTES, buffer.data()), 0);
  EXPECT_EQ(logSince(mark), (std::vector<std::string>{"HB_InitPath -> 0"}));
  EXPECT_EQ(ost_ReadRecordHeader(stream_, &header), OST_SIDE_END);

  // A side that starts with its record has nothing to play before it.
  const WORD first = storeSide("", true, unhex("4152"));
  mark = logMark();
  // Zero bytes before a record is an ordinary end of the stretch, with result 0 and no calls.
  EXPECT_EQ(playSide(first, PCR_CHUNK_BYTES), 0);
  EXPECT_TRUE(logSince(mark).empty());
}

TEST_F(PageCodeReaderTest, FailedReadIsMinusOne) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  const WORD side = storeSide(unhex("4152 4152"));
  ASSERT_EQ(ost_BeginSideRead(stream_, side), 0);
  // Disabled only after the side was opened, so the failure comes from the read inside pcr_Play.
  // -1 sets it apart from a malformed stream (-3) and a failed command (-4).
  ASSERT_EQ(wkf_Disable(&stream_->workFile), 0);
  std::vector<BYTE> buffer(PCR_CHUNK_BYTES);
  EXPECT_EQ(pcr_Play(stream_, PCR_CHUNK_BYTES, buffer.data()), -1);
  EXPECT_EQ(pcr_Play(nullptr, PCR_CHUNK_BYTES, buffer.data()), -1);
}

TEST_F(PageCodeReaderTest, MaskPatternCarriesItsOwnBackground) {
  begin();
  ASSERT_FALSE(HasFatalFailure());
  static const BYTE rows[2] = {0xF0, 0x0F};
  // The background in force while recording; it must travel in the stream with the pattern.
  pcw_SetColorParameter(stream_, 0, 4, 1, 0x102030);
  const std::string bytes = recordSide([&] { EXPECT_EQ(pcw_SetMaskPattern(stream_, 1, 2, 1, 3, 0x40, 8, 2, rows), 0); });
  // The stored tail is mode 2, kind 4 and the three bytes of 0x102030, the values checked again
  // after playback.
  ASSERT_EQ(hex(bytes.substr(bytes.size() - 5)), "02 04 10 20 30");
  // The session's background has moved on since.
  pcw_SetColorParameter(stream_, 0, 3, 0, 0x99);
  const size_t mark = logMark();
  EXPECT_EQ(playSide(static_cast<WORD>(nextSide_ - 1), PCR_CHUNK_BYTES), 0);
  const std::vector<std::string> calls = logSince(mark);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("bg=4:16,32,48 bgmode=2"), std::string::npos) << calls[0];
  // Playing the side also replaces the session's own background: kind 3 and 0x99, set just before,
  // must be gone.
  EXPECT_EQ(stream_->backend->backgroundKind, 4);
  EXPECT_EQ(stream_->backend->backgroundMode, 2);
  EXPECT_EQ(stream_->backend->backgroundColour, 0x102030u);
}
