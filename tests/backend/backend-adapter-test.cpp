// Each adapter gives the back-end call of its table row: the stand-in's log
// shows the entry point and its decoded arguments. Integer and fixed-point
// operands arrive as floats, colours as their bytes, blocks by length and
// CRC; refused operands reach no entry point.
#include <cstring>
#include <functional>

#include "backend-fixture.h"

namespace {

using BackendAdapterTest = BackendTest;

// One table row: a call to run, the answer it must return and the exact log lines it must leave.
// An empty lines list means that the call must leave no log entry. The expected texts are built
// when the table is initialised, while the calls run later, one by one, in the loop.
struct AdapterRow {
  const char* name;
  // The lambdas capture the test's locals by reference, so the descriptors and arrays they use
  // have to outlive the table.
  std::function<int()> call;
  int result;
  std::vector<std::string> lines;
};

// The values differ from each other so that a swapped or dropped operand shows in the logged list.
constexpr float kSix[6] = {1, 2, 3, 4, 5, 6};
constexpr float kFive[5] = {1, 2, 3, 4, 5};
constexpr float kUnit[6] = {1, 0, 0, 1, 0, 0};

}  // namespace

// All rows run in table order on one session, so the order matters: job start and header come
// first, the page is started just before SetAxis, and the trailer and EndJob close the table.
// State carries over between rows, so moving a row can change what a later one logs.
TEST_F(BackendAdapterTest, EachAdapterRowGivesItsCall) {
  DWORD job = 0;
  HANDLE printer = openJob(&job);
  ASSERT_NE(printer, nullptr);
  openSession(printer);
  // A failed ASSERT inside openSession returns only from that helper. This check stops the test
  // before it uses a half-built session.
  ASSERT_FALSE(HasFatalFailure());
  OutputStream* s = &stream_;

  const WORD dashes[2] = {4, 8};
  const float dashesF[1] = {2.25f};
  // Four bytes serve as two rows of a 9-pixel mask: 9 bits round up to 2 bytes a row, and 2 rows
  // make 4.
  const BYTE maskRows[4] = {0xFF, 0x80, 0x55, 0x00};
  const BYTE pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // 70000 does not fit in 16 bits. The expected log shows 70000 - 65536 = 4464, so integer path
  // points are cut to their low 16 bits, while -1 keeps its sign.
  const LONG linePoints[4] = {70000, 5, -1, 2};
  const float linePointsF[2] = {0.5f, 1};
  // Fixed-point operands with four fraction bits: each is divided by 16, so 16, -8, 32, 48, 0, 8
  // are logged as 1, -0.5, 2, 3, 0, 0.5.
  const LONG bezierFix[6] = {16, -8, 32, 48, 0, 8};
  const float polyline[4] = {1, 2, 3, 4};
  // Bytes 4 to 7 hold a little-endian 12, the size of the whole block, and the expected log entry
  // covers all 12 bytes, including the four in front of that length.
  const BYTE fontBlock[12] = {9, 9, 9, 9, 12, 0, 0, 0, 0xA, 0xB, 0xC, 0xD};
  // Two little-endian 32-bit numbers precede the text: 13 for the whole record and 5 for the text
  // alone. The back end is expected to get just the 5 bytes from offset 8.
  const BYTE header[13] = {13, 0, 0, 0, 5, 0, 0, 0, 'H', 'E', 'L', 'L', 'O'};
  // Same layout as the header: 8 bytes of lengths plus 3 of text make 11.
  const BYTE trailer[11] = {11, 0, 0, 0, 3, 0, 0, 0, 'E', 'O', 'J'};
  const BYTE imageMask[1] = {0xC0};
  const BYTE imageRgb[6] = {10, 20, 30, 40, 50, 60};
  const BYTE palette[6] = {0, 0, 0, 255, 255, 255};
  const BYTE indexed[1] = {0x40};

  // The 3 is expected in the log as polarity=1, so the field is not passed on unchanged. The final
  // 4 is the byte count of maskRows.
  ImageMaskDescriptor mask{1, 2, 9, 2, 3, {1, 0, 0, 1, 0, 0}, 4};
  ImageDescriptor rgb{};
  rgb.x = 5;
  rgb.y = 6;
  std::memcpy(rgb.transform, kUnit, sizeof kUnit);
  rgb.width = 2;
  rgb.height = 1;
  // The kinds count from 1 here but are logged from 0: maskKind 2 gives mask=1 and maskKind 1
  // gives mask=0. sourceKind follows the same pattern.
  rgb.maskKind = 2;
  rgb.maskBytes = 1;
  rgb.sourceKind = 2;
  rgb.pixelFormat = 4;
  rgb.paletteEntryBits = 8;  // not an indexed format: not sent
  rgb.formatByte = 1;
  rgb.bitsPerComponent = 8;
  rgb.dataKind = 1;
  // Two pixels of three bytes each.
  rgb.imageBytes = 6;
  // The copy keeps the position, transform, size and source kind of the RGB image, so only the
  // fields that make it an unmasked, indexed image are set below.
  ImageDescriptor pal = rgb;
  pal.maskKind = 1;
  pal.maskBytes = 1;  // no mask part: not sent
  // With this format the palette fields do reach the back end: the row expects entrybits=8, where
  // the RGB row set the same 8 and expects 0.
  pal.pixelFormat = 11;
  pal.paletteEntryBits = 8;
  pal.paletteEntries = 2;
  pal.paletteBytes = 6;
  pal.palette = palette;
  pal.bitsPerComponent = 1;
  pal.imageBytes = 1;

  // The expected text is computed from the session's own colour record, so it needs openSession to
  // have run. It is taken once, before any row, and serves both the page start and the
  // SetColorParameter row. A record altered in between would therefore no longer match.
  const std::string colourText = [&] {
    const BYTE* c = stream_.backend->colour;
    // Puts a 32-bit number together from four bytes, lowest byte first.
    auto u32 = [&](size_t at) { return std::to_string(c[at] | c[at + 1] << 8 | c[at + 2] << 16 | c[at + 3] << 24); };
    char crc[16];
    snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(backend_Crc(c, HBIF_COLOUR_BYTES)));
    return "colour={type=" + std::to_string(c[54] | c[55] << 8) + " sel=" + u32(56) + "," + u32(60) + "," + u32(64) +
           " crc=" + crc + "}";
  }();
  // An absent block is written as length 0 and the CRC of no bytes, which gives "0:00000000".
  const std::string none = backend_Block(nullptr, 0);

  // Several rows pin down a conversion. Colour kind 4 splits 0x123456 from the high byte down into
  // 18,52,86; kind 3 keeps the low byte, so 0xABCD80 gives 128; kind 5 is refused with -1. The
  // hatch value 0x2A is split into high=2 and low=10. A solid line type drops its offset and
  // dashes. SetBackground makes no call of its own: its colour 0x010203 and mode 2 reappear as
  // bg=4:1,2,3 and bgmode=2 in the SetMaskPattern row, which must therefore come after it.
  const AdapterRow rows[] = {
      {"StartJob", [&] { return hba_StartJob(s, 0x80, 1, 2); }, 0,
       {"HB_StartJob mode=2 -> 0", "HB_SetRasterSmoothingMode a=1 b=2 -> 0"}},
      {"SendJobHeader", [&] { return hba_SendJobHeaderOrTrailer(s, header, sizeof header, TRUE); }, 0,
       {"HB_SendJobHeader data=" + backend_Block(header + 8, 5) + " -> 0"}},
      {"SetPatternResolution", [&] { return hba_SetPatternResolution(s, 600); }, 0,
       {"HB_SetPatternResolution resolution=600 -> 0"}},
      {"SetAxis", [&] { return hba_SetAxis(s, kUnit); }, 0, {"HB_SetAxis m=1,0,0,1,0,0 -> 0"}},
      {"SetRectangleClip", [&] { return hba_SetRectangleClip(s, 10, -20, 300, 400); }, 0,
       {"HB_SetRectangleClip kind=1 lt=10,-20 rb=300,400 -> 0"}},
      {"ClipPath", [&] { return hba_ClipPath(s); }, 0, {"HB_ClipPath kind=2 -> 0"}},
      {"InitClip", [&] { return hba_InitClip(s); }, 0, {"HB_InitClip -> 0"}},
      {"SetLineWidth", [&] { return hba_SetLineWidth(s, 7); }, 0, {"HB_SetLineWidth width=7 -> 0"}},
      {"SetLineWidthF", [&] { return hba_SetLineWidthF(s, 2.5f); }, 0, {"HB_SetLineWidth width=2.5 -> 0"}},
      {"SetLineCap", [&] { return hba_SetLineCap(s, 2); }, 0, {"HB_SetLineCap cap=2 -> 0"}},
      {"SetLineJoin", [&] { return hba_SetLineJoin(s, 1); }, 0, {"HB_SetLineJoin join=1 -> 0"}},
      {"AdjustStroke", [&] { return hba_AdjustStroke(s, 1); }, 0, {"HB_AdjustStroke adjust=1 -> 0"}},
      {"SetFillMode", [&] { return hba_SetFillMode(s, 2); }, 0, {"HB_SetFillMode mode=2 -> 0"}},
      {"SetDrawMode", [&] { return hba_SetDrawMode(s, 3); }, 0, {"HB_SetDrawMode mode=3 -> 0"}},
      {"SetMiterLimit", [&] { return hba_SetMiterLimit(s, 10); }, 0, {"HB_SetMiterLimit limit=10 -> 0"}},
      {"SetMiterLimitF", [&] { return hba_SetMiterLimitF(s, 1.5f); }, 0, {"HB_SetMiterLimit limit=1.5 -> 0"}},
      {"SetLineType dashed", [&] { return hba_SetLineType(s, 6, 3, 2, dashes); }, 0,
       {"HB_SetLineType type=6 offset=3 n=2 dashes=4,8 -> 0"}},
      {"SetLineType solid", [&] { return hba_SetLineType(s, 1, 3, 2, dashes); }, 0,
       {"HB_SetLineType type=1 offset=0 n=0 dashes= -> 0"}},
      {"SetLineTypeF", [&] { return hba_SetLineTypeF(s, 6, 0.5f, 1, dashesF); }, 0,
       {"HB_SetLineType type=6 offset=0.5 n=1 dashes=2.25 -> 0"}},
      {"SetRopMode", [&] { return hba_SetRopMode(s, 1, 0xCC0020); }, 0,
       {"HB_SetRopMode selector=1 rop=13369376 -> 0"}},
      {"SetSolidColor RGB", [&] { return hba_SetSolidColor(s, 1, 4, 0x123456); }, 0,
       {"HB_SetSolidColor target=1 colour=4:18,52,86 -> 0"}},
      {"SetSolidColor gray", [&] { return hba_SetSolidColor(s, 2, 3, 0xABCD80); }, 0,
       {"HB_SetSolidColor target=2 colour=3:128 -> 0"}},
      {"SetSolidColor other kind", [&] { return hba_SetSolidColor(s, 1, 5, 0x123456); }, -1, {}},
      {"SetHatchPattern", [&] { return hba_SetHatchPattern(s, 5, 6, 1, 4, 0xFF0000, 0x2A, 1, 3, 0x40); }, 0,
       {"HB_SetHatchPattern origin=5,6 target=1 high=2 fg=4:255,0,0 bg=3:64 bgmode=1 low=10 -> 0"}},
      {"SetBackground", [&] { return hba_SetBackground(s, 1, 4, 2, 0x010203); }, 0, {}},
      {"SetMaskPattern", [&] { return hba_SetMaskPattern(s, 0, 7, 1, 3, 0x11, 9, 2, maskRows); }, 0,
       {"HB_SetMaskPattern origin=0,7 target=1 one=1 fg=3:17 bg=4:1,2,3 bgmode=2 width=9 height=2 rows=" +
        backend_Block(maskRows, 4) + " -> 0"}},
      {"SetRasterPattern", [&] { return hba_SetRasterPattern(s, 1, 2, 1, 4, 8, 2, 2, 1, 12, pixels); }, 0,
       {"HB_SetRasterPattern origin=1,2 target=1 kind=4 bits=8 width=2 height=2 one=1 pixels=" +
        backend_Block(pixels, 12) + " -> 0"}},
      {"SetGraphicsMode", [&] { return hba_SetGraphicsMode(s, 1, 0); }, 0, {"HB_SetGraphicsMode b=1 a=0 -> 0"}},
      {"InitPath", [&] { return hba_InitPath(s); }, 0, {"HB_InitPath -> 0"}},
      {"MovePoint", [&] { return hba_MovePoint(s, 1.5f, -3); }, 0, {"HB_MovePoint x=1.5 y=-3 -> 0"}},
      {"AddLinePath", [&] { return hba_AddLinePath(s, 2, linePoints); }, 0,
       {"HB_AddLinePath n=2 xy=4464,5,-1,2 -> 0"}},
      {"AddLinePathF", [&] { return hba_AddLinePathF(s, 1, linePointsF); }, 0, {"HB_AddLinePath n=1 xy=0.5,1 -> 0"}},
      {"AddBezierPathFix", [&] { return hba_AddBezierPathFix(s, 1, bezierFix); }, 0,
       {"HB_AddBezierPath n=1 v=1,-0.5,2,3,0,0.5 -> 0"}},
      {"AddBezierPathFix none", [&] { return hba_AddBezierPathFix(s, 0, bezierFix); }, 0, {}},
      {"AddBezierPath", [&] { return hba_AddBezierPath(s, 1, kSix); }, 0, {"HB_AddBezierPath n=1 v=1,2,3,4,5,6 -> 0"}},
      {"AddRectanglePath", [&] { return hba_AddRectanglePath(s, 3, 4); }, 0, {"HB_AddRectanglePath a=3 b=4 -> 0"}},
      {"AddEllipseArcPath", [&] { return hba_AddEllipseArcPath(s, kSix); }, 0,
       {"HB_AddEllipseArcPath v=1,2,3,4,5,6 -> 0"}},
      {"AddEllipseChordPath", [&] { return hba_AddEllipseChordPath(s, kSix); }, 0,
       {"HB_AddEllipseChordPath v=1,2,3,4,5,6 -> 0"}},
      {"AddEllipsePiePath", [&] { return hba_AddEllipsePiePath(s, kSix); }, 0,
       {"HB_AddEllipsePiePath v=1,2,3,4,5,6 -> 0"}},
      {"AddRoundRectanglePath", [&] { return hba_AddRoundRectanglePath(s, kSix); }, 0,
       {"HB_AddRoundRectanglePath v=1,2,3,4,5,6 -> 0"}},
      {"ClosePath", [&] { return hba_ClosePath(s); }, 0, {"HB_ClosePath -> 0"}},
      {"DrawPath", [&] { return hba_DrawPath(s); }, 0, {"HB_DrawPath -> 0"}},
      {"DrawLine", [&] { return hba_DrawLine(s, 1, polyline); }, 0, {"HB_DrawLine n=1 v=1,2,3,4 -> 0"}},
      {"DrawRectangle", [&] { return hba_DrawRectangle(s, 1, 2, 3, 4); }, 0,
       {"HB_DrawRectangle x1=1 y1=2 x2=3 y2=4 one=1 -> 0"}},
      {"DrawCircleArc", [&] { return hba_DrawCircleArc(s, kFive); }, 0, {"HB_DrawCircleArc v=1,2,3,4,5 -> 0"}},
      {"DrawCirclePie", [&] { return hba_DrawCirclePie(s, kFive); }, 0, {"HB_DrawCirclePie v=1,2,3,4,5 -> 0"}},
      {"DrawEllipseArc", [&] { return hba_DrawEllipseArc(s, kSix); }, 0, {"HB_DrawEllipseArc v=1,2,3,4,5,6 -> 0"}},
      {"DrawEllipseChord", [&] { return hba_DrawEllipseChord(s, kSix); }, 0,
       {"HB_DrawEllipseChord v=1,2,3,4,5,6 -> 0"}},
      {"DrawEllipsePie", [&] { return hba_DrawEllipsePie(s, kSix); }, 0, {"HB_DrawEllipsePie v=1,2,3,4,5,6 -> 0"}},
      {"DrawRoundRectangle", [&] { return hba_DrawRoundRectangle(s, kSix); }, 0,
       {"HB_DrawRoundRectangle v=1,2,3,4,5,6 -> 0"}},
      {"DrawBezier", [&] { return hba_DrawBezier(s, 1, 0.5f, 1.5f, kSix); }, 0,
       {"HB_DrawBezier n=1 x=0.5 y=1.5 v=1,2,3,4,5,6 -> 0"}},
      {"DrawImageMask", [&] { return hba_DrawImageMask(s, &mask, maskRows); }, 0,
       {"HB_DrawImageMask x=1 y=2 m=1,0,0,1,0,0 width=9 height=2 polarity=1 rows=" + backend_Block(maskRows, 4) +
        " -> 0"}},
      {"DrawImage RGB with mask", [&] { return hba_DrawImage(s, &rgb, imageMask, imageRgb); }, 0,
       {"HB_DrawImage x=5 y=6 m=1,0,0,1,0,0 width=2 height=1 mask=1 reserved=0 source=1 format=4 entrybits=0 "
        "entries=0 palette=" + none + " a=1 bits=8 c=1 maskrows=" + backend_Block(imageMask, 1) +
        " imagerows=" + backend_Block(imageRgb, 6) + " zero=0 -> 0"}},
      {"DrawImage indexed", [&] { return hba_DrawImage(s, &pal, nullptr, indexed); }, 0,
       {"HB_DrawImage x=5 y=6 m=1,0,0,1,0,0 width=2 height=1 mask=0 reserved=0 source=1 format=11 entrybits=8 "
        "entries=2 palette=" + backend_Block(palette, 6) + " a=1 bits=1 c=1 maskrows=" + none +
        " imagerows=" + backend_Block(indexed, 1) + " zero=0 -> 0"}},
      {"DrawDataFont", [&] { return hba_DrawDataFont(s, 1, 2, 7, fontBlock); }, 0,
       {"HB_DrawDataFont x=1 y=2 value=7 block=" + backend_Block(fontBlock, 12) + " -> 0"}},
      {"SetColorParameter", [&] { return hba_SetColorParameter(s, nullptr); }, 0,
       {"HB_SetColorParameter " + colourText + " -> 0"}},
      {"EndPage", [&] { return hba_EndPage(s); }, 0, {"HB_EndPage zero=0 -> 0"}},
      {"ShowPage", [&] { return hba_ShowPage(s); }, 0, {"HB_ShowPage -> 0"}},
      {"SendJobTrailer", [&] { return hba_SendJobHeaderOrTrailer(s, trailer, sizeof trailer, FALSE); }, 0,
       {"HB_SendJobTrailer data=" + backend_Block(trailer + 8, 3) + " -> 0"}},
      {"EndJob", [&] { return hba_EndJob(s); }, 0, {"HB_EndJob -> 0"}},
  };
  // Taken after the session's own blocks exist, so the comparison after the loop covers only what
  // the page start and the rows allocate.
  const DWORD live = stream_.liveAllocations;
  bool pageStarted = false;
  for (const AdapterRow& row : rows) {
    // The drawing rows run inside a page.
    if (!pageStarted && std::strcmp(row.name, "SetAxis") == 0) {
      // Starting the page here, between two rows, keeps job start, header and pattern resolution
      // outside the page.
      ASSERT_EQ(hba_StartPage(s), 0);
      // Reading the log now also empties it, so the lines of the page start are not charged to the
      // SetAxis row.
      const std::vector<std::string> start = newLines();
      // A page start makes two calls, the page itself and then the colour record. The size is
      // asserted because both elements are indexed below.
      ASSERT_EQ(start.size(), 2u);
      // rfind with position 0 is a test for a prefix. The CRC that follows is left out of the
      // comparison.
      EXPECT_EQ(start[0].rfind("HB_StartPage B={colour=0 w=0 h=0 crc=", 0), 0u) << start[0];
      // The second page record must carry the session's printer handle, logged as a decimal
      // number.
      EXPECT_NE(start[0].find(" P={handle=" + std::to_string(reinterpret_cast<ULONG_PTR>(printer)) + " crc="),
                std::string::npos)
          << start[0];
      EXPECT_EQ(start[1], "HB_SetColorParameter " + colourText + " -> 0");
      pageStarted = true;
    }
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row name
    // tells which one failed.
    EXPECT_EQ(row.call(), row.result) << row.name;
    // Must follow the call. newLines takes everything logged since its last use, so an unexpected
    // extra line fails the row that caused it and does not spill into the next.
    EXPECT_EQ(newLines(), row.lines) << row.name;
  }
  EXPECT_EQ(stream_.liveAllocations, live) << "every temporary block was given back";
  // The page's trace reached the job.
  const std::string bytes = jobBytes(job);
  // The trace starts directly after HELLO, which shows that the 8 length bytes of the header
  // record were not written to the job.
  EXPECT_EQ(bytes.rfind("HELLOHBP BEGIN ", 0), 0u);
  EXPECT_NE(bytes.find("HBP SHOW\n"), std::string::npos);
  // The trailer text has to be the last thing in the job, so the EndJob row that follows it may
  // add no bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "EOJ");
}

// Covers both ways of having no session: a null stream and a zeroed stream whose backend pointer
// is null. Each adapter tried must answer -1. That includes SetBackground, which answers 0 without
// a call when there is a session, so its -1 here comes from the session check.
TEST_F(BackendAdapterTest, NoSessionMeansNoCall) {
  OutputStream bare{};
  const float m[6] = {1, 0, 0, 1, 0, 0};
  EXPECT_EQ(hba_SetAxis(nullptr, m), -1);
  EXPECT_EQ(hba_SetAxis(&bare, m), -1);
  EXPECT_EQ(hba_StartPage(&bare), -1);
  EXPECT_EQ(hba_AddImageRows(&bare, m, 4), -1);
  EXPECT_EQ(hba_SetBackground(&bare, 1, 4, 1, 0), -1);
  EXPECT_EQ(newLines(), std::vector<std::string>{});
}

// The pixel byte count has to fit in 16 bits. 65536 is the first value that does not, and it must
// be refused instead of wrapping to 0.
TEST_F(BackendAdapterTest, RasterPatternAboveSixteenBitsIsRefused) {
  DWORD job = 0;
  HANDLE printer = openJob(&job);
  ASSERT_NE(printer, nullptr);
  openSession(printer);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(hba_StartJob(&stream_, 0, 0, 0), 0);
  ASSERT_EQ(hba_StartPage(&stream_), 0);
  // Discards the lines of the job and page start so that the comparisons below see the pattern
  // calls alone.
  newLines();
  std::vector<BYTE> pixels(65536, 0x5A);
  // 128 * 128 * 4 = 65536 bytes, one more than 16 bits can hold.
  EXPECT_EQ(hba_SetRasterPattern(&stream_, 0, 0, 1, 4, 8, 128, 128, 1, 65536, pixels.data()), -1);
  EXPECT_EQ(newLines(), std::vector<std::string>{});
  // The largest count that fits is passed whole.
  EXPECT_EQ(hba_SetRasterPattern(&stream_, 0, 0, 1, 4, 8, 255, 257, 1, 65535, pixels.data()), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_SetRasterPattern origin=0,0 target=1 kind=4 bits=8 width=255 "
                                                 "height=257 one=1 pixels=" +
                                                 backend_Block(pixels.data(), 65535) + " -> 0"});
}

TEST_F(BackendAdapterTest, FailingAnswersPassThrough) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), "HB_StartPage 1 -1\nHB_SetLineCap * 5\n"
                                                                 "HB_SendJobHeader 1 7\nHB_StartJob 1 3\n"));
  DWORD job = 0;
  HANDLE printer = openJob(&job);
  ASSERT_NE(printer, nullptr);
  openSession(printer);
  ASSERT_FALSE(HasFatalFailure());
  // A failed job start sets no smoothing mode.
  EXPECT_EQ(hba_StartJob(&stream_, 0x40, 1, 1), 3);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_StartJob mode=1 -> 3 injected"});
  // Only -1 fails a header.
  const BYTE header[9] = {9, 0, 0, 0, 1, 0, 0, 0, 'h'};
  // The injected answer is 7, yet the adapter reports 0. Header answers are thus mapped, unlike
  // those of the job start.
  EXPECT_EQ(hba_SendJobHeaderOrTrailer(&stream_, header, sizeof header, TRUE), 0);
  newLines();
  // A failed page start sends no colour record.
  EXPECT_EQ(hba_StartPage(&stream_), -1);
  const std::vector<std::string> failed = newLines();
  // A successful page start leaves two lines; here the colour record must be missing.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find(" -> -1 injected"), std::string::npos) << failed[0];
  // The 5 comes back unaltered, so a caller can see answers other than 0 and -1.
  EXPECT_EQ(hba_SetLineCap(&stream_, 1), 5);
}
