// The bytes each writer records in mode 2, worked out from the command
// layouts, as the side reads back from the work file.
#include <cstring>
#include <functional>

#include "pagestream-fixture.h"

namespace {

// One case of the layout table: a label for failure messages, the call to make and the bytes it
// must leave in the work file.
struct GoldenRow {
  const char* name;
  // Returns the writer's result, which must be 0. Cases that need several calls return -1 as soon
  // as one of them fails.
  std::function<int(OutputStream*)> write;
  const char* bytes;  // hex, spaces free
};

// Bytes 4 to 7 are the block's own size, low byte first: 4 leading bytes + 4 size bytes + 2 data
// bytes = 10. The writers copy the block unchanged, so the size stays low byte first inside a
// command whose other numbers are high byte first.
const BYTE kFontBlock[10] = {0xDE, 0xAD, 0xBE, 0xEF, 0x0A, 0x00, 0x00, 0x00, 0x11, 0x22};
const BYTE kMaskRows[2] = {0xF0, 0x0F};
const BYTE kPixels[6] = {1, 2, 3, 4, 5, 6};
// The second dash has two different bytes, so a swapped byte order would show up as 3412.
const WORD kDashes[2] = {5, 0x1234};
const float kDashesF[1] = {2.0f};
const float kAxis[6] = {1, 0, 0, 1, 0, 0};
const float kArc[6] = {1, 2, 3, 4, 0.5f, -1};
// 70000 is 0x11170. Only the low 16 bits are recorded, which gives 1170.
const POINTL kBigPoint[1] = {{70000, 5}};
// Each unit is one sixteenth: 16 becomes 1.0 (3F800000) and -8 becomes -0.5 (BF000000).
const POINTL kFixPoint[1] = {{16, -8}};
// Three points make one segment, so the recorded count is 1 although six floats follow it. The x
// values 16, 32 and 48 become 1.0, 2.0 and 3.0, and the y of -16 becomes -1.0.
const POINTL kBezier[3] = {{16, 0}, {32, 0}, {48, -16}};
const BYTE kPalette[6] = {0xFF, 0, 0, 0, 0xFF, 0};

class PageWriterGoldenTest : public PageStreamTest {};

}  // namespace

// Each command is two letters followed by its fields without padding, numbers high byte first.
// Every row is recorded into a side of its own, so a wrong row cannot shift the bytes of the next
// one.
TEST_F(PageWriterGoldenTest, EveryWriterRecordsItsLayout) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<GoldenRow> rows = {
      {"Aa", [](OutputStream* s) { return pcw_SetAxis(s, kAxis); },
       "4161 3F800000 00000000 00000000 3F800000 00000000 00000000"},
      {"AB", [](OutputStream* s) { return pcw_SetRectangleClip(s, 1, 2, 70000, -1); }, "4142 0001 0002 1170 FFFF"},
      {"Ab", [](OutputStream* s) { return pcw_SetRectangleClipF(s, 0.5f, 1, 2, -2); },
       "4162 3F000000 3F800000 40000000 C0000000"},
      {"AC", [](OutputStream* s) { return pcw_ClipPath(s); }, "4143"},
      {"AD", [](OutputStream* s) { return pcw_SetLineWidth(s, 2); }, "4144 0002"},
      {"Ad", [](OutputStream* s) { return pcw_SetLineWidthF(s, 2.5f); }, "4164 40200000"},
      {"AE", [](OutputStream* s) { return pcw_SetLineCap(s, 1); }, "4145 01"},
      {"AF", [](OutputStream* s) { return pcw_SetLineJoin(s, 2); }, "4146 02"},
      {"AG", [](OutputStream* s) { return pcw_SetMiterLimit(s, 10); }, "4147 0A"},
      {"Ag", [](OutputStream* s) { return pcw_SetMiterLimitF(s, 1.0f); }, "4167 3F800000"},
      {"AH other type", [](OutputStream* s) { return pcw_SetLineType(s, 1, 9, 2, kDashes); }, "4148 01"},
      {"AH dashes", [](OutputStream* s) { return pcw_SetLineType(s, 6, 3, 2, kDashes); },
       "4148 06 0003 02 0005 1234"},
      {"Ah other type", [](OutputStream* s) { return pcw_SetLineTypeF(s, 2, 1, 1, kDashesF); }, "4168 02"},
      {"Ah dashes", [](OutputStream* s) { return pcw_SetLineTypeF(s, 6, 0.5f, 1, kDashesF); },
       "4168 06 3F000000 01 40000000"},
      {"AI", [](OutputStream* s) { return pcw_AdjustStroke(s, 1); }, "4149 01"},
      {"AJ", [](OutputStream* s) { return pcw_SetFillMode(s, 0); }, "414A 00"},
      {"AK", [](OutputStream* s) { return pcw_SetDrawMode(s, 3); }, "414B 03"},
      {"AL", [](OutputStream* s) { return pcw_SetRopMode(s, 2, 0x00CC0020); }, "414C 02 00CC0020"},
      {"AM gray", [](OutputStream* s) { return pcw_SetSolidColor(s, 1, 3, 0x80); }, "414D 01 03 80"},
      {"AM rgb", [](OutputStream* s) { return pcw_SetSolidColor(s, 1, 4, 0x123456); }, "414D 01 04 123456"},
      {"AN",
       [](OutputStream* s) {
         // The background colour is kept in the stream and written as the tail of the pattern
         // command. Its flag of 1 is recorded as 02, then kind 04 and the three bytes AABBCC. Each
         // pattern row sets it first, so no row depends on what an earlier one left behind.
         pcw_SetColorParameter(s, 0, 4, 1, 0xAABBCC);
         return pcw_SetHatchPattern(s, 10, -2, 1, 3, 0x55, 0x23);
       },
       "414E 000A FFFE 01 03 55 23 02 04 AABBCC"},
      {"An",
       [](OutputStream* s) {
         // A flag of 0 is recorded as 01, and kind 3 takes a single colour byte, so the tail
         // shrinks to 01 03 44.
         pcw_SetColorParameter(s, 0, 3, 0, 0x44);
         return pcw_SetHatchPatternF(s, 1.0f, -0.5f, 2, 4, 0x010203, 0x11);
       },
       "416E 3F800000 BF000000 02 04 010203 11 01 03 44"},
      {"AO after the colour parameter",
       [](OutputStream* s) {
         // The tail comes after the mask rows, not next to the foreground colour: F00F is the 8x2
         // mask at one byte a row, and 01 03 77 follows it.
         pcw_SetColorParameter(s, 0, 3, 0, 0x77);
         return pcw_SetMaskPattern(s, 0, 0, 1, 4, 0x010203, 8, 2, kMaskRows);
       },
       "414F 0000 0000 01 04 010203 01 0008 0002 F00F 01 03 77"},
      {"Ao",
       [](OutputStream* s) {
         // Three pixels still occupy a whole byte in each row, so the 3x2 mask takes two bytes.
         pcw_SetColorParameter(s, 0, 4, 1, 0x102030);
         return pcw_SetMaskPatternF(s, 2.0f, 1.0f, 1, 3, 0x99, 3, 2, kMaskRows);
       },
       "416F 40000000 3F800000 01 03 99 01 0003 0002 F00F 02 04 102030"},
      {"AP", [](OutputStream* s) { return pcw_SetRasterPattern(s, 1, 2, 1, 4, 8, 2, 1, 1, 6, kPixels); },
       "4150 0001 0002 01 04 08 0002 0001 01 00000006 010203040506"},
      {"AR", [](OutputStream* s) { return pcw_InitClip(s); }, "4152"},
      {"BA", [](OutputStream* s) { return pcw_InitPath(s); }, "4241"},
      {"BB", [](OutputStream* s) { return pcw_MovePoint(s, 70000, 5); }, "4242 1170 0005"},
      {"Bb", [](OutputStream* s) { return pcw_MovePointF(s, 1.0625f, 2.0f); }, "4262 3F880000 40000000"},
      {"BC", [](OutputStream* s) { return pcw_ClosePath(s); }, "4243"},
      {"BD", [](OutputStream* s) { return pcw_DrawPath(s); }, "4244"},
      {"BP no points", [](OutputStream* s) { return pcw_AddLinePath(s, 0, nullptr); }, "4250 0000"},
      {"BP low 16 bits", [](OutputStream* s) { return pcw_AddLinePath(s, 1, kBigPoint); }, "4250 0001 1170 0005"},
      {"BP relative", [](OutputStream* s) { return pcw_AddLinePathRelative(s, 1, kBigPoint); },
       "4250 0001 1170 0005"},
      {"Bp 28.4", [](OutputStream* s) { return pcw_AddLinePathF(s, 1, kFixPoint); }, "4270 0001 3F800000 BF000000"},
      {"Bu", [](OutputStream* s) { return pcw_AddBezierPath(s, 1, kBezier); },
       "4275 0001 3F800000 00000000 40000000 00000000 40400000 BF800000"},
      {"Bu no segments", [](OutputStream* s) { return pcw_AddBezierPath(s, 0, nullptr); }, "4275 0000"},
      {"Cc", [](OutputStream* s) { return pcw_DrawEllipseArc(s, kArc); },
       "4363 3F800000 40000000 40400000 40800000 3F000000 BF800000"},
      {"CG", [](OutputStream* s) { return pcw_DrawRectangle(s, 1, 2, 3, -4); }, "4347 0001 0002 0003 FFFC"},
      {"Cg", [](OutputStream* s) { return pcw_DrawRectangleF(s, 0.5f, 1, 2, 4); },
       "4367 3F000000 3F800000 40000000 40800000"},
      {"Cp with rows",
       [](OutputStream* s) {
         // The command head ends with the four-byte count 00000002, and the rows follow it with no
         // header of their own. The count must therefore agree with the bytes passed to the row
         // writer: 8 pixels by 2 rows is 2 bytes.
         ImageMaskDescriptor m{};
         m.x = 1;
         m.y = 2;
         m.width = 8;
         m.height = 2;
         m.polarity = 1;
         m.transform[0] = 1;
         m.transform[3] = 1;
         m.byteCount = 2;
         // Stops here on failure, so that the table reports the failing result instead of that of
         // the row writer.
         if (pcw_DrawImageMask(s, &m) != 0) return -1;
         return pcw_WriteImageRows(s, kMaskRows, 2);
       },
       "4370 3F800000 40000000 0008 0002 01 3F800000 00000000 00000000 3F800000 00000000 00000000 00000002 F00F"},
      {"Cq rgb with mask",
       [](OutputStream* s) {
         // Mask kind 2 adds a mask byte count to the head, and the image byte count comes last.
         // The data then follows in that order: C0 marks both pixels of the 2x1 mask, and 2 pixels
         // of 3 bytes make the 6 image bytes.
         ImageDescriptor d{};
         d.x = 1;
         d.y = 2;
         d.transform[0] = 1;
         d.transform[3] = 1;
         d.width = 2;
         d.height = 1;
         d.maskKind = 2;
         d.maskBytes = 1;
         d.sourceKind = 2;
         d.pixelFormat = 4;
         d.formatByte = 1;
         d.bitsPerComponent = 8;
         d.dataKind = 1;
         d.imageBytes = 6;
         if (pcw_DrawImage(s, &d) != 0) return -1;
         // The mask has to be sent before the pixels, since the recorded bytes hold nothing that
         // separates the two.
         if (pcw_WriteImageRows(s, "\xC0", 1) != 0) return -1;
         return pcw_WriteImageRows(s, kPixels, 6);
       },
       "4371 3F800000 40000000 3F800000 00000000 00000000 3F800000 00000000 00000000 0002 0001 "
       "02 00 00000001 02 04 01 08 01 00000006 C0 010203040506"},
      {"Cq palette, pattern part by the caller",
       [](OutputStream* s) {
         // Mask kind 1 has no mask byte count, so the source kind follows it directly. The palette
         // is stored inside the head: 2 entries of 3 bytes give the size 0006 and then the six
         // colour bytes.
         ImageDescriptor d{};
         d.width = 2;
         d.height = 1;
         d.maskKind = 1;
         d.sourceKind = 2;
         d.pixelFormat = 11;
         d.paletteEntryBits = 8;
         d.paletteEntries = 2;
         d.paletteBytes = 6;
         d.palette = kPalette;
         d.formatByte = 0;
         d.bitsPerComponent = 1;
         d.dataKind = 1;
         d.imageBytes = 1;
         if (pcw_DrawImage(s, &d) != 0) return -1;
         // With format byte 0 the image writer leaves this part out. It has to be written after
         // the head and before the pixels, or the fields would land in the wrong place.
         if (pcw_WritePatternPart(s, &d) != 0) return -1;
         return pcw_WriteImageRows(s, "\x80", 1);
       },
       "4371 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0002 0001 01 02 "
       "0B 08 0002 0006 FF0000 00FF00 00 01 01 00000001 80"},
      {"Cq without a source",
       [](OutputStream* s) {
         // Source kind 1 ends the command right after the two kind bytes. Neither the format byte
         // nor any size is recorded, and no rows follow.
         ImageDescriptor d{};
         d.width = 1;
         d.height = 1;
         d.maskKind = 1;
         d.sourceKind = 1;
         d.formatByte = 1;
         return pcw_DrawImage(s, &d);
       },
       "4371 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 0001 0001 01 01"},
      {"DE", [](OutputStream* s) { return pcw_DrawDataFont(s, 1.0f, 2.0f, 7, kFontBlock); },
       "4445 3F800000 40000000 00000007 DEADBEEF 0A000000 1122"},
      {"DE at a 16-bit point", [](OutputStream* s) { return pcw_DrawDataFontAt(s, 3, -1, kFontBlock); },
       "4445 40400000 BF800000 00000000 DEADBEEF 0A000000 1122"},
      {"DE at a float point", [](OutputStream* s) { return pcw_DrawDataFontF(s, 0.5f, 0, kFontBlock); },
       "4445 3F000000 00000000 00000000 DEADBEEF 0A000000 1122"},
      {"EA", [](OutputStream* s) { return pcw_StartJob(s, 0x40, 1, 2); }, "4541 40 0001 0002"},
      {"EB", [](OutputStream* s) { return pcw_EndJob(s); }, "4542"},
      {"ED", [](OutputStream* s) { return pcw_EndPage(s); }, "4544"},
      {"FA", [](OutputStream* s) { return pcw_SetPatternResolution(s, 1, 600); }, "4641 01 0258"},
      {"FB", [](OutputStream* s) { return pcw_ShowPage(s); }, "4642"},
      {"FF a", [](OutputStream* s) { return pcw_SetGraphicsMode(s, 1, 0); }, "4646 01"},
      {"FF b", [](OutputStream* s) { return pcw_SetGraphicsMode(s, 0, 1); }, "4646 04"},
      {"FF both", [](OutputStream* s) { return pcw_SetGraphicsMode(s, 7, 9); }, "4646 05"},
      {"job header as raw bytes",
       [](OutputStream* s) {
         // The block starts with two sizes, low byte first: 11 for all of it and 3 for the data,
         // so 8 + 3 = 11. Only the three data bytes are recorded, with no command letters in front
         // of them.
         const BYTE counted[11] = {11, 0, 0, 0, 3, 0, 0, 0, 'P', 'J', 'L'};
         return pcw_SendJobHeaderOrTrailer(s, counted, sizeof counted, TRUE);
       },
       "504A4C"},
  };
  const size_t before = logMark();
  for (const GoldenRow& row : rows) {
    // Starts at a value no writer should return, so a row whose writer did not run cannot pass.
    int result = 1;
    const std::string bytes = recordSide([&] { result = row.write(stream_); });
    EXPECT_EQ(result, 0) << row.name;
    // Decoding and encoding the expected text again removes the differences in spacing.
    EXPECT_EQ(hex(bytes), hex(unhex(row.bytes))) << row.name;
  }
  // Recording alone never reaches the back end.
  EXPECT_TRUE(logSince(before).empty());
}

// The command is two letters and three session records copied whole: 2 + 48 + 540 + 20 = 610
// bytes. The records start at offsets 2, 50 and 590.
TEST_F(PageWriterGoldenTest, PageStartRecordsTheSessionRecords) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  const std::string bytes = recordSide([&] { EXPECT_EQ(pcw_StartPage(stream_), 0); });
  // Must stop the test on a short side, because substr throws when its start lies past the end of
  // the string.
  ASSERT_EQ(bytes.size(), 2u + 48 + 540 + 20);
  EXPECT_EQ(bytes.substr(0, 2), "Ec");
  const BackendJobBlock* block = stream_->backend;
  EXPECT_EQ(bytes.substr(2, 48), std::string(reinterpret_cast<const char*>(block->pageRecordA), 48));
  // This copy includes the printer handle of the moment of recording, which playback has to
  // replace.
  EXPECT_EQ(bytes.substr(50, 540), std::string(reinterpret_cast<const char*>(block->printerInfo), 540));
  EXPECT_EQ(bytes.substr(590, 20), std::string(reinterpret_cast<const char*>(block->pageRecordB), 20));
}

// The colour kind is written before it is checked, so a failed command leaves its first bytes in
// the side. Callers cannot treat -1 as a sign that nothing was recorded.
TEST_F(PageWriterGoldenTest, InvalidColourKindFailsAfterTheKindByte) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(hex(recordSide([&] { EXPECT_EQ(pcw_SetSolidColor(stream_, 1, 5, 0x123456), -1); })), "41 4D 01 05");
  // The background's kind fails the hatch command at its end.
  pcw_SetColorParameter(stream_, 0, 2, 0, 0);
  // The foreground, kind 3, is valid and is recorded in full. The failure comes only with the
  // background tail, after its flag 01 and kind 02.
  EXPECT_EQ(hex(recordSide([&] { EXPECT_EQ(pcw_SetHatchPattern(stream_, 0, 0, 1, 3, 0x10, 1), -1); })),
            "41 4E 00 00 00 00 01 03 10 01 01 02");
}

// The point writers convert into temporary blocks. The count of live allocations must return to
// its start after success and after a refused call.
TEST_F(PageWriterGoldenTest, TemporaryBlocksAreGivenBack) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  const DWORD start = stream_->liveAllocations;
  recordSide([&] {
    EXPECT_EQ(pcw_AddLinePath(stream_, 1, kBigPoint), 0);
    EXPECT_EQ(pcw_AddLinePathF(stream_, 1, kFixPoint), 0);
    EXPECT_EQ(pcw_AddBezierPath(stream_, 1, kBezier), 0);
    // 0x10000 is one more than the two-byte count can hold. The array has a single point, so the
    // call must be refused before the points are read.
    EXPECT_EQ(pcw_AddLinePath(stream_, 0x10000, kBigPoint), -1);
  });
  EXPECT_EQ(stream_->liveAllocations, start);
}

// A closed stream, like a null one, makes the writers return 0 without doing anything, so callers
// need no test of their own.
TEST_F(PageWriterGoldenTest, ClosedStreamDoesNothing) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(ost_SetMode(stream_, OST_MODE_CLOSED), 0);
  const size_t before = logMark();
  EXPECT_EQ(pcw_SetLineCap(stream_, 1), 0);
  EXPECT_EQ(pcw_StartPage(stream_), 0);
  // Kind 9 is not valid, yet the result is 0: the mode is examined before the arguments.
  EXPECT_EQ(pcw_SetSolidColor(stream_, 1, 9, 0), 0);
  EXPECT_EQ(stream_->buffered, 0u);
  EXPECT_TRUE(logSince(before).empty());
  EXPECT_EQ(pcw_SetLineCap(nullptr, 1), 0);
}

TEST_F(PageWriterGoldenTest, DiscardedDataReachesOnlyTheObserver) {
  // Static, so that the observer lambda can reach it without a capture and still convert to a
  // plain function pointer.
  static std::string seen;
  seen.clear();
  pcw_SetDiscardObserverForTests([](DWORD length, const void* data) {
    seen.assign(static_cast<const char*>(data), length);
  });
  EXPECT_EQ(pcw_DiscardData(stream_, 5, "hello"), 0);
  // Removed before the checks, so later tests do not write into this string.
  pcw_SetDiscardObserverForTests(nullptr);
  EXPECT_EQ(seen, "hello");
  EXPECT_EQ(stream_->buffered, 0u);
}
