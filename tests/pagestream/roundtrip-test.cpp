// A page written straight to the back end and the same page recorded into
// the work file and played back give the same back-end calls.
#include <cstring>
#include <string>
#include <vector>

#include "pagestream-fixture.h"

namespace {

// A page that uses every writer that produces a command.
void local_ScriptedPage(OutputStream* s) {
  static const float axis[6] = {1, 0, 0, 1, 10, 20};
  static const float arc[6] = {1, 2, 3, 4, 0.5f, -1};
  static const WORD dashes[3] = {4, 2, 1};
  static const float dashesF[2] = {1.5f, 0.25f};
  // Rows are padded to whole bytes: the 16x2 masks need 2 bytes a row, and the 12x2 pattern also
  // rounds up to 2, so these four bytes serve both widths.
  static const BYTE maskRows[4] = {0xF0, 0x0F, 0xAA, 0x55};
  static const BYTE pixels[6] = {1, 2, 3, 4, 5, 6};
  // The 70000 does not fit the 16-bit coordinate of the point commands. Its low 16 bits are 70000
  // - 65536 = 4464, and the direct call must reduce it just as the recorded bytes do.
  static const POINTL points[3] = {{70000, 5}, {-3, 4}, {0, 0}};
  // Fixed-point values with four fraction bits: 16 is 1.0, -8 is -0.5, -1 is -0.0625 and 33 is
  // 2.0625, so the replayed floats must carry sixteenths exactly.
  static const POINTL fixed[2] = {{16, -8}, {-1, 33}};
  static const POINTL bezier[6] = {{16, 0}, {32, 0}, {48, -16}, {1, 2}, {3, 4}, {5, 6}};
  // Bytes 4 to 7 hold the size of the whole block, low byte first. Here it is 12 and must match
  // the array, because the font writers take no length argument.
  static const BYTE font[12] = {1, 2, 3, 4, 12, 0, 0, 0, 9, 8, 7, 6};
  static const BYTE palette[6] = {0xFF, 0, 0, 0, 0, 0xFF};
  EXPECT_EQ(pcw_StartJob(s, 0x80, 3, 4), 0);
  EXPECT_EQ(pcw_SetPatternResolution(s, 1, 600), 0);
  EXPECT_EQ(pcw_StartPage(s), 0);
  EXPECT_EQ(pcw_SetAxis(s, axis), 0);
  EXPECT_EQ(pcw_InitClip(s), 0);
  EXPECT_EQ(pcw_SetRectangleClip(s, 1, 2, 70000, -1), 0);
  EXPECT_EQ(pcw_SetRectangleClipF(s, 0.5f, -1.75f, 40000.5f, 3), 0);
  // 65538 is too wide for the two-byte width field, so this checks that both paths reduce it
  // alike.
  EXPECT_EQ(pcw_SetLineWidth(s, 65535 + 3), 0);
  EXPECT_EQ(pcw_SetLineWidthF(s, 2.5f), 0);
  EXPECT_EQ(pcw_SetLineCap(s, 1), 0);
  EXPECT_EQ(pcw_SetLineJoin(s, 2), 0);
  EXPECT_EQ(pcw_SetMiterLimit(s, 10), 0);
  EXPECT_EQ(pcw_SetMiterLimitF(s, 128.5f), 0);
  EXPECT_EQ(pcw_SetLineType(s, 6, 7, 3, dashes), 0);
  // Only type 6 is followed by an offset and dashes, so other types can pass a count of zero and a
  // null pointer.
  EXPECT_EQ(pcw_SetLineType(s, 2, 0, 0, nullptr), 0);
  EXPECT_EQ(pcw_SetLineTypeF(s, 6, 0.5f, 2, dashesF), 0);
  EXPECT_EQ(pcw_SetLineTypeF(s, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(pcw_AdjustStroke(s, 1), 0);
  EXPECT_EQ(pcw_SetFillMode(s, 1), 0);
  EXPECT_EQ(pcw_SetDrawMode(s, 2), 0);
  EXPECT_EQ(pcw_SetRopMode(s, 2, 0x00CC0020), 0);
  EXPECT_EQ(pcw_SetSolidColor(s, 1, 3, 0x80), 0);
  EXPECT_EQ(pcw_SetSolidColor(s, 2, 4, 0x123456), 0);
  // This produces no command of its own. The stream keeps the value, and the hatch and mask
  // patterns that follow append it to their own commands.
  EXPECT_EQ(pcw_SetColorParameter(s, 0, 4, 1, 0xAABBCC), 0);
  EXPECT_EQ(pcw_SetHatchPattern(s, 10, -2, 1, 3, 0x55, 0x23), 0);
  EXPECT_EQ(pcw_SetHatchPatternF(s, 1.9f, -2.9f, 1, 4, 0x010203, 0x45), 0);
  // Changes the kept colour from three bytes to one, so the mask patterns below end in a different
  // tail from the hatches above.
  EXPECT_EQ(pcw_SetColorParameter(s, 0, 3, 0, 0x77), 0);
  EXPECT_EQ(pcw_SetMaskPattern(s, 0, 3, 1, 4, 0x010203, 16, 2, maskRows), 0);
  EXPECT_EQ(pcw_SetMaskPatternF(s, 5.5f, -0.5f, 1, 3, 0x99, 12, 2, maskRows), 0);
  EXPECT_EQ(pcw_SetRasterPattern(s, 1, 2, 1, 4, 8, 2, 1, 1, 6, pixels), 0);
  EXPECT_EQ(pcw_SetGraphicsMode(s, 1, 0), 0);
  EXPECT_EQ(pcw_SetGraphicsMode(s, 1, 1), 0);
  EXPECT_EQ(pcw_ClipPath(s), 0);
  EXPECT_EQ(pcw_InitPath(s), 0);
  EXPECT_EQ(pcw_MovePoint(s, 70000, 5), 0);
  EXPECT_EQ(pcw_MovePointF(s, 1.0625f, 2), 0);
  EXPECT_EQ(pcw_AddLinePath(s, 3, points), 0);
  EXPECT_EQ(pcw_AddLinePath(s, 0, nullptr), 0);
  EXPECT_EQ(pcw_AddLinePathRelative(s, 2, points), 0);
  EXPECT_EQ(pcw_AddLinePathF(s, 2, fixed), 0);
  EXPECT_EQ(pcw_AddBezierPath(s, 2, bezier), 0);
  EXPECT_EQ(pcw_AddBezierPath(s, 0, nullptr), 0);
  EXPECT_EQ(pcw_ClosePath(s), 0);
  EXPECT_EQ(pcw_DrawPath(s), 0);
  EXPECT_EQ(pcw_DrawEllipseArc(s, arc), 0);
  EXPECT_EQ(pcw_DrawRectangle(s, 1, 2, 70000, -4), 0);
  EXPECT_EQ(pcw_DrawRectangleF(s, 0.5f, 1, 2, 4), 0);
  ImageMaskDescriptor mask{};
  mask.x = 3;
  mask.y = 4;
  mask.width = 16;
  mask.height = 2;
  mask.polarity = 1;
  mask.transform[0] = 2;
  mask.transform[3] = 2;
  mask.byteCount = 4;
  EXPECT_EQ(pcw_DrawImageMask(s, &mask), 0);
  // The four mask bytes arrive as 1 + 3, so a split that ignores the two-byte rows must still give
  // one complete image.
  EXPECT_EQ(pcw_WriteImageRows(s, maskRows, 1), 0);
  EXPECT_EQ(pcw_WriteImageRows(s, maskRows + 1, 3), 0);
  ImageDescriptor image{};
  image.x = 10;
  image.y = 20;
  image.transform[0] = 1;
  image.transform[3] = -1;
  image.width = 2;
  image.height = 1;
  image.maskKind = 2;
  // The data after this command is the mask first and then the pixels: 1 + 6 = 7 bytes, sent below
  // as 1, 2 and 4.
  image.maskBytes = 1;
  image.sourceKind = 2;
  image.pixelFormat = 4;
  image.formatByte = 1;
  image.bitsPerComponent = 8;
  image.dataKind = 1;
  image.imageBytes = 6;
  EXPECT_EQ(pcw_DrawImage(s, &image), 0);
  EXPECT_EQ(pcw_WriteImageRows(s, "\xC0", 1), 0);
  EXPECT_EQ(pcw_WriteImageRows(s, pixels, 2), 0);
  EXPECT_EQ(pcw_WriteImageRows(s, pixels + 2, 4), 0);
  ImageDescriptor indexed{};
  indexed.width = 8;
  indexed.height = 1;
  indexed.maskKind = 1;
  indexed.sourceKind = 2;
  indexed.pixelFormat = 11;
  indexed.paletteEntryBits = 8;
  indexed.paletteEntries = 2;
  indexed.paletteBytes = 6;
  indexed.palette = palette;
  indexed.formatByte = 0;
  indexed.bitsPerComponent = 1;
  indexed.dataKind = 1;
  // Eight pixels of one bit each fill one byte.
  indexed.imageBytes = 1;
  // A format byte other than 1: the caller writes the pattern part itself.
  EXPECT_EQ(pcw_DrawImage(s, &indexed), 0);
  EXPECT_EQ(pcw_WritePatternPart(s, &indexed), 0);
  EXPECT_EQ(pcw_WriteImageRows(s, "\x81", 1), 0);
  EXPECT_EQ(pcw_DrawDataFont(s, 1.5f, 2, 7, font), 0);
  EXPECT_EQ(pcw_DrawDataFontAt(s, 3, -1, font), 0);
  EXPECT_EQ(pcw_DrawDataFontF(s, 0.25f, 8, font), 0);
  EXPECT_EQ(pcw_EndPage(s), 0);
  EXPECT_EQ(pcw_ShowPage(s), 0);
  EXPECT_EQ(pcw_EndJob(s), 0);
}

class PageRoundTripTest : public PageStreamTest {};

}  // namespace

// Runs the same script twice, once straight to the back end and once through the work file, and
// compares the two logs line by line.
TEST_F(PageRoundTripTest, RecordedPagePlaysAsWrittenDirectly) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  // The direct run needs printer mode, since in work-file mode the writers would log no back-end
  // calls to compare with.
  ASSERT_EQ(stream_->mode, OST_MODE_PRINTER);
  size_t mark = logMark();
  local_ScriptedPage(stream_);
  const std::vector<std::string> direct = logSince(mark);
  // Keeps the comparison from passing on two nearly empty logs.
  ASSERT_GT(direct.size(), 50u);

  mark = logMark();
  // While the side is recorded the writers must stay away from the back end, so the log may not
  // grow until the side is played.
  recordSide([&] { local_ScriptedPage(stream_); });
  EXPECT_TRUE(logSince(mark).empty());
  ASSERT_EQ(stream_->mode, OST_MODE_PRINTER);

  // Taken after recording, so each playback has to return to this count by itself.
  const DWORD start = stream_->liveAllocations;
  // Chunks of 7 and 1 bytes cut commands, and even single numbers, across reads. The player has to
  // carry the unfinished part over and still produce the same calls.
  for (DWORD chunk : {PCR_CHUNK_BYTES, 7u, 1u}) {
    mark = logMark();
    EXPECT_EQ(playSide(0, chunk), 0) << chunk;
    const std::vector<std::string> replayed = logSince(mark);
    EXPECT_EQ(replayed.size(), direct.size()) << chunk;
    // The size check above does not stop the test, so the loop is bounded by both lists.
    for (size_t i = 0; i < replayed.size() && i < direct.size(); ++i) EXPECT_EQ(replayed[i], direct[i]) << chunk;
    EXPECT_EQ(stream_->liveAllocations, start) << chunk;
  }
}

// A recorded page start carries a copy of the printer record, with the handle at offset 4. Replay
// must put the handle of the open printer in its place, because the recorded one may belong to a
// finished job.
TEST_F(PageRoundTripTest, ReplayedPageStartUsesTheCurrentPrinter) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  BYTE* info = stream_->backend->printerInfo;
  BYTE saved[4];
  std::memcpy(saved, info + 4, 4);
  // Recorded while another job's handle was in the record.
  const BYTE stale[4] = {0x78, 0x56, 0x34, 0x12};
  // Stored low byte first, these bytes read as 0x12345678, which is 305419896 in the decimal form
  // the log uses.
  std::memcpy(info + 4, stale, 4);
  recordSide([&] {
    EXPECT_EQ(pcw_StartJob(stream_, 0x40, 0, 0), 0);
    EXPECT_EQ(pcw_StartPage(stream_), 0);
  });
  // Put back before playback, so that the stale handle survives only in the recorded bytes.
  std::memcpy(info + 4, saved, 4);
  const size_t mark = logMark();
  EXPECT_EQ(playSide(0, PCR_CHUNK_BYTES), 0);
  const std::vector<std::string> lines = callsSince(mark);
  // Job start and smoothing mode, then the page start and its colour record.
  ASSERT_EQ(lines.size(), 4u);
  const std::string handle = "handle=" + std::to_string(reinterpret_cast<uintptr_t>(stream_->printer));
  EXPECT_EQ(lines[2].rfind("HB_StartPage ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(handle), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].find("handle=305419896"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].rfind("HB_SetColorParameter ", 0), 0u) << lines[3];
}

// In printer-and-file mode a replayed command goes to the back end and is also copied to the
// output file.
TEST_F(PageRoundTripTest, PrinterAndFileReplayCopiesTheCommands) {
  startSession();
  ASSERT_FALSE(HasFatalFailure());
  openPage();
  // Padding between the commands stays out of the copy.
  const std::string side = unhex("4145 01 0000 4152 00 4242 0001 0002");
  const WORD n = storeSide(side);
  constexpr const WCHAR* kFormFile = u"c:\\forms\\copy.kfd";
  CreateDirectoryW(u"c:\\forms", nullptr);
  // Adding the file to an open printer stream switches it to printer-and-file mode, so this has to
  // come before playback.
  ASSERT_EQ(ost_AddOutputFile(stream_, kFormFile), 0);
  const size_t mark = logMark();
  // With 4-byte chunks the last command is split: 42 42 00 01 ends the third chunk and 00 02
  // arrives in the fourth.
  EXPECT_EQ(playSide(n, 4), 0);
  // The file is closed before it is read back, as commands can still be waiting in the stream's
  // buffer.
  EXPECT_EQ(ost_CloseOutputFile(stream_), 0);
  EXPECT_EQ(logSince(mark), (std::vector<std::string>{"HB_SetLineCap cap=1 -> 0", "HB_InitClip -> 0",
                                                      "HB_MovePoint x=1 y=2 -> 0"}));
  char host[1024];
  ASSERT_TRUE(plat_ToHostPath(kFormFile, host, sizeof host));
  // Of the 14 bytes played, the three padding zeros are dropped and 11 remain.
  EXPECT_EQ(hex(test_ReadHostFile(host)), "41 45 01 41 52 42 42 00 01 00 02");
}
