// The graphics-state filter: the integer or float form each value takes,
// repeats dropped until the cache is reset, the pattern bookkeeping, and
// the writer state's creation. Commands are recorded into a real output
// file under the test's machine root and compared byte for byte.
#include <cstring>
#include <memory>
#include <string>

#include "hba.h"
#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"
#include "pcw.h"
#include "pws.h"
#include "wkf.h"

namespace {

// Big-endian helpers for the expected bytes.
std::string local_U16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
// The high half goes first, so 0x40200000 becomes the bytes 40 20 00 00, whatever the byte order
// of the host.
std::string local_U32(DWORD v) { return local_U16(v >> 16) + local_U16(v & 0xFFFF); }
// Copies the float's bit pattern into a DWORD without converting the value: 2.5f becomes
// 0x40200000, and 1.0625f becomes 0x3F880000.
std::string local_F(float f) {
  DWORD w = 0;
  std::memcpy(&w, &f, sizeof w);
  return local_U32(w);
}
std::string local_B(unsigned v) { return std::string(1, static_cast<char>(v)); }

// Each test starts with a fresh stream, context and writer state. Commands sent through state_ end
// up in the file at kPath, and taken() hands back what was added, so a test can check one step at
// a time.
class FilterTest : public MachineTest {
 protected:
  // The order matters: the base fixture sets up the machine under which kPath is opened, and the
  // context must hold the stream before pws_Create, because the new state takes its output from
  // the context.
  void SetUp() override {
    MachineTest::SetUp();
    stream_ = ost_Create(nullptr);
    ASSERT_NE(stream_, nullptr);
    ASSERT_EQ(ost_OpenOutputFile(stream_, kPath, nullptr, 1), 0);
    // Only the background parameters of the session block are used: the
    // stream records and never calls the back end.
    stream_->backend = &backend_;
    // This context is given no settings, so the state made from it has settingsVersion 0, as
    // CreationNeedsAValueAndAContext checks.
    context_ = std::make_unique<PdevContext>();
    context_->output = stream_;
    state_ = pws_Create(context_.get(), 1);
    ASSERT_NE(state_, nullptr);
  }
  // The state goes first because it still refers to the stream. The context and the stream then
  // drop their borrowed pointers before ost_Free: the context must not keep a freed stream, and
  // backend_ is a member of this fixture, not something the stream owns.
  void TearDown() override {
    pws_Destroy(state_);
    context_->output = nullptr;
    stream_->backend = nullptr;
    ost_Free(stream_);
    MachineTest::TearDown();
  }
  // The bytes recorded since the last call.
  std::string taken() {
    // Commands may still sit in the stream's buffer; without the flush the host file would lack
    // them and the comparison would see too few bytes.
    EXPECT_EQ(ost_Flush(stream_), 0);
    char host[1024];
    // The marker text matches no expected command bytes, so a path that cannot be mapped shows up
    // as a failed comparison.
    if (!plat_ToHostPath(kPath, host, sizeof host)) return "<no path>";
    const std::string all = test_ReadHostFile(host);
    // The file only grows during a test, so seen_ is a valid start; when nothing was added it
    // equals the size and the result is empty.
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }

  static constexpr const WCHAR* kPath = u"C:\\filter.bin";
  OutputStream* stream_ = nullptr;
  std::unique_ptr<PdevContext> context_;
  PdlWriterState* state_ = nullptr;
  BackendJobBlock backend_{};
  size_t seen_ = 0;
};

}  // namespace

// All rows run on one state in table order, so the cache carries over from row to row.
// Neighbouring widths and miter limits must differ, or the second would be dropped as a repeat and
// its row would see no bytes.
TEST_F(FilterTest, FittingCases) {
  struct Case {
    const char* name;
    int (*send)(PdlWriterState*);
    std::string bytes;
  };
  // An upper-case second letter marks the integer form and a lower-case one the float form. A
  // width goes out as 16 bits when it is whole and at most 32767, a miter limit as one byte up to
  // 127. Points are in 28.4, so 16 is 1.0 and 17 is 1.0625, which needs the float form for both
  // coordinates.
  const Case cases[] = {
      {"width 2.0", [](PdlWriterState* s) { return pws_SetLineWidth(s, 2.0f); }, "AD" + local_U16(2)},
      {"width 2.5", [](PdlWriterState* s) { return pws_SetLineWidth(s, 2.5f); }, "Ad" + local_U32(0x40200000)},
      {"width 40000", [](PdlWriterState* s) { return pws_SetLineWidth(s, 40000.0f); }, "Ad" + local_U32(0x471C4000)},
      {"miter 127", [](PdlWriterState* s) { return pws_SetMiterLimit(s, 127.0f); }, "AG" + local_B(127)},
      {"miter 128", [](PdlWriterState* s) { return pws_SetMiterLimit(s, 128.0f); }, "Ag" + local_U32(0x43000000)},
      {"miter 2.5", [](PdlWriterState* s) { return pws_SetMiterLimit(s, 2.5f); }, "Ag" + local_U32(0x40200000)},
      {"move 16,32", [](PdlWriterState* s) { return pws_MovePoint(s, 16, 32); }, "BB" + local_U16(1) + local_U16(2)},
      {"move 17,32", [](PdlWriterState* s) { return pws_MovePoint(s, 17, 32); },
       "Bb" + local_U32(0x3F880000) + local_U32(0x40000000)},
      {"move -16,0", [](PdlWriterState* s) { return pws_MovePoint(s, -16, 0); },
       "BB" + local_U16(0xFFFF) + local_U16(0)},
      {"line at 524288",
       [](PdlWriterState* s) {
         // 524288 / 16 is 32768, one more than a signed 16-bit value holds, so the path falls back
         // to floats although the coordinate is whole.
         const POINTFIX p[1] = {{524288, 0}};
         return pws_AddLinePath(s, 1, p);
       },
       "Bp" + local_U16(1) + local_F(32768.0f) + local_F(0.0f)},
      {"line whole",
       [](PdlWriterState* s) {
         // Divided by 16 the points are (10, -2) and (32767, 1). -2 is written as 0xFFFE, and
         // 32767 is the largest coordinate the integer form takes.
         const POINTFIX p[2] = {{160, -32}, {524272, 16}};
         return pws_AddLinePath(s, 2, p);
       },
       "BP" + local_U16(2) + local_U16(10) + local_U16(0xFFFE) + local_U16(32767) + local_U16(1)},
      {"line one fraction",
       [](PdlWriterState* s) {
         // Only -8 / 16 = -0.5 is fractional, yet all four coordinates go out as floats: the form
         // is chosen once for the whole path.
         const POINTFIX p[2] = {{16, -8}, {32, 48}};
         return pws_AddLinePath(s, 2, p);
       },
       "Bp" + local_U16(2) + local_F(1.0f) + local_F(-0.5f) + local_F(2.0f) + local_F(3.0f)},
      {"line none", [](PdlWriterState* s) { return pws_AddLinePath(s, 0, nullptr); }, "BP" + local_U16(0)},
      {"clip 40000",
       [](PdlWriterState* s) {
         // A clip rectangle is in whole pixels, not 28.4, so 40000 is not divided; it is above
         // 32767 and turns all four edges into floats.
         const RECTL r{0, 5, 40000, 100};
         return pws_SetRectangleClip(s, &r);
       },
       "Ab" + local_F(0.0f) + local_F(5.0f) + local_F(40000.0f) + local_F(100.0f)},
      {"clip small",
       [](PdlWriterState* s) {
         // Both ends of the signed 16-bit range still fit the integer form; -32768 is written as
         // 0x8000.
         const RECTL r{-32768, 0, 32767, 10};
         return pws_SetRectangleClip(s, &r);
       },
       "AB" + local_U16(0x8000) + local_U16(0) + local_U16(32767) + local_U16(10)},
      {"rect fix whole",
       [](PdlWriterState* s) {
         const RECTFX r{16, 32, 48, 64};
         return pws_DrawRectangleFix(s, &r);
       },
       "CG" + local_U16(1) + local_U16(2) + local_U16(3) + local_U16(4)},
      {"rect fix fraction",
       [](PdlWriterState* s) {
         // The last edge is 72 / 16 = 4.5, so this rectangle takes the float form, while the row
         // before it, with 64 / 16 = 4, stays in integers.
         const RECTFX r{16, 32, 48, 72};
         return pws_DrawRectangleFix(s, &r);
       },
       "Cg" + local_F(1.0f) + local_F(2.0f) + local_F(3.0f) + local_F(4.5f)},
      {"rect pixels large",
       [](PdlWriterState* s) {
         // The pixel variant shares the two commands with the 28.4 variant but does not divide:
         // 32768 is just past the integer limit.
         const RECTL r{0, 0, 10, 32768};
         return pws_DrawRectangle(s, &r);
       },
       "Cg" + local_F(0.0f) + local_F(0.0f) + local_F(10.0f) + local_F(32768.0f)},
      {"rect pixels", [](PdlWriterState* s) {
         const RECTL r{1, 2, 3, 4};
         return pws_DrawRectangle(s, &r);
       },
       "CG" + local_U16(1) + local_U16(2) + local_U16(3) + local_U16(4)},
  };
  // Reading the stream after each command keeps the rows' bytes apart, and the name in the message
  // tells which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(c.send(state_), 0) << c.name;
    EXPECT_EQ(taken(), c.bytes) << c.name;
  }
}

// The state remembers the current point in whole pixels. An integer command records it, and a
// float command or drawing the path makes it invalid.
TEST_F(FilterTest, LastPointFollowsTheIntegerForms) {
  EXPECT_EQ(pws_MovePoint(state_, 32, 48), 0);
  EXPECT_EQ(state_->lastPointValid, 1u);
  EXPECT_EQ(state_->lastX, 2);
  EXPECT_EQ(state_->lastY, 3);
  // The end of the path is what counts: -320 / 16 = -20 and 64 / 16 = 4, which replace the 2 and 3
  // left by the move.
  const POINTFIX whole[2] = {{160, 16}, {-320, 64}};
  EXPECT_EQ(pws_AddLinePath(state_, 2, whole), 0);
  EXPECT_EQ(state_->lastX, -20);
  EXPECT_EQ(state_->lastY, 4);
  // An x of 1 is a sixteenth of a pixel, so the move takes the float form and there is no
  // whole-pixel point to remember. The integer path that follows makes the point valid again.
  EXPECT_EQ(pws_MovePoint(state_, 1, 0), 0);
  EXPECT_EQ(state_->lastPointValid, 0u);
  EXPECT_EQ(pws_AddLinePath(state_, 2, whole), 0);
  EXPECT_EQ(state_->lastPointValid, 1u);
  EXPECT_EQ(pws_DrawPath(state_), 0);
  EXPECT_EQ(state_->lastPointValid, 0u);
}

// The same thirteen settings are sent four times: into a fresh cache, as pure repeats, after a
// full reset, and after a reset that spares the pattern resolution.
TEST_F(FilterTest, RepeatsDroppedUntilTheCacheIsReset) {
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  const BYTE red[3] = {0x12, 0x34, 0x56};
  const auto sendAll = [&] {
    EXPECT_EQ(pws_SetTransform(state_, identity), 0);
    EXPECT_EQ(pws_SetLineWidth(state_, 3.0f), 0);
    EXPECT_EQ(pws_SetMiterLimit(state_, 10.0f), 0);
    EXPECT_EQ(pws_SetLineCap(state_, 0), 0);
    EXPECT_EQ(pws_SetLineJoin(state_, 2), 0);
    EXPECT_EQ(pws_AdjustStroke(state_, 1), 0);
    EXPECT_EQ(pws_SetFillMode(state_, 0), 0);
    EXPECT_EQ(pws_SetDrawMode(state_, 1), 0);
    EXPECT_EQ(pws_SetRopMode(state_, 1, 13), 0);
    EXPECT_EQ(pws_SetLineType(state_, 1, 0.0f, 0, nullptr), 0);
    EXPECT_EQ(pws_SetSolidColor(state_, 1, 4, red, 0), 0);
    EXPECT_EQ(pws_SetGraphicsMode(state_, 1, 1), 0);
    EXPECT_EQ(pws_SetPatternResolution(state_, 1, 600), 0);
  };
  std::string first;
  for (float v : identity) first += local_F(v);
  // The colour bytes and "FF" are separate literals on purpose: joined in one literal, the letters
  // F would be read as more digits of the \x56 escape.
  first = "Aa" + first + "AD" + local_U16(3) + "AG" + local_B(10) + "AE" + local_B(0) + "AF" + local_B(2) + "AI" +
          local_B(1) + "AK" + local_B(1) + "AL" + local_B(1) + local_U32(13) + "AH" + local_B(1) + "AM" + local_B(1) +
          local_B(4) + "\x12\x34\x56" + "FF" + local_B(5) + "FA" + local_B(1) + local_U16(600);
  // Fill mode 0 is the reset value: nothing goes out for it.
  sendAll();
  EXPECT_EQ(taken(), first);
  sendAll();
  EXPECT_EQ(taken(), "");
  // The reset only makes the cache forget; it must write nothing itself, since the next taken()
  // expects exactly the bytes of the first round.
  EXPECT_EQ(pws_ResetCache(state_), 0);
  sendAll();
  // The pattern resolution was cleared with the pattern state (reset word 2 is 1).
  EXPECT_EQ(taken(), first);

  // With reset word 2 at 0 the pattern resolution survives a reset.
  EXPECT_EQ(pws_SetResetMode(state_, 1, 0), 0);
  EXPECT_EQ(pws_ResetCache(state_), 0);
  sendAll();
  // The missing tail is the pattern resolution command: two letters, one mode byte and a 16-bit
  // resolution, 2 + 1 + 2 = 5 bytes.
  EXPECT_EQ(taken(), first.substr(0, first.size() - 5));
}

// Four equal calls give three commands. The first fills the cache, the next two go out because the
// cache is off, and the last is dropped because the value is still known once the cache is on
// again. pws_EnableCache returns the previous setting, hence 1 and then 0.
TEST_F(FilterTest, CacheSwitchedOffSendsEverything) {
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(pws_EnableCache(state_, 0), 1u);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(pws_EnableCache(state_, 1), 0u);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(taken(), "AE" + local_B(2) + "AE" + local_B(2) + "AE" + local_B(2));
}

TEST_F(FilterTest, DashArraysAreAlwaysWritten) {
  const float dashes[2] = {40.0f, 10.0f};
  // The layout is the type byte, a 16-bit offset, a count byte and then the lengths. The same
  // string serves for the float and the LONG entry points, which must write equal bytes for equal
  // values.
  const std::string whole = "AH" + local_B(6) + local_U16(0) + local_B(2) + local_U16(40) + local_U16(10);
  EXPECT_EQ(pws_SetLineType(state_, 6, 0.0f, 2, dashes), 0);
  EXPECT_EQ(pws_SetLineType(state_, 6, 0.0f, 2, dashes), 0);
  EXPECT_EQ(taken(), whole + whole);
  // A solid line after a dash array goes out even if it was the type before.
  EXPECT_EQ(pws_SetLineType(state_, 1, 0.0f, 0, nullptr), 0);
  EXPECT_EQ(pws_SetLineType(state_, 6, 0.0f, 2, dashes), 0);
  EXPECT_EQ(pws_SetLineType(state_, 1, 0.0f, 0, nullptr), 0);
  // The solid line appears twice: the dash array in between replaced the line type, so the second
  // one is a change and not a repeat.
  EXPECT_EQ(taken(), "AH" + local_B(1) + whole + "AH" + local_B(1));

  // One fractional length is enough: the offset 1.0 and the length 1.0 go out as floats too,
  // because the command has one form for all its values.
  const float fractional[2] = {2.5f, 1.0f};
  EXPECT_EQ(pws_SetLineType(state_, 6, 1.0f, 2, fractional), 0);
  EXPECT_EQ(taken(), "Ah" + local_B(6) + local_F(1.0f) + local_B(2) + local_F(2.5f) + local_F(1.0f));
  const float big[1] = {40000.0f};
  EXPECT_EQ(pws_SetLineType(state_, 6, 0.0f, 1, big), 0);
  EXPECT_EQ(taken(), "Ah" + local_B(6) + local_F(0.0f) + local_B(1) + local_F(40000.0f));

  // The integer form turns the values into floats first.
  const LONG ints[2] = {40, 10};
  EXPECT_EQ(pws_SetLineTypeInt(state_, 6, 0, 2, ints), 0);
  EXPECT_EQ(pws_SetLineTypeInt(state_, 2, 0, 0, nullptr), 0);
  EXPECT_EQ(pws_SetLineTypeInt(state_, 2, 0, 0, nullptr), 0);
  // The LONG variant follows the same caching: the dash array is written again, while type 2, sent
  // twice without lengths, goes out once.
  EXPECT_EQ(taken(), whole + "AH" + local_B(2));
  // More than 255 lengths cannot be written.
  EXPECT_EQ(pws_SetLineType(state_, 6, 0.0f, 256, dashes), -1);
  // The refusal comes before the command letters, so the stream holds no partial command. The
  // array has just two elements, so 256 lengths must not be read from it either.
  EXPECT_EQ(taken(), "");
}

// Solid colours, raster, hatch and mask patterns replace one another on the device, so setting one
// must make the cache forget the others. The test shows it by sending an earlier value again and
// expecting its bytes once more.
TEST_F(FilterTest, PatternsAndSolidColour) {
  const BYTE gray[1] = {0x80};
  const BYTE blue[3] = {0, 0, 0xFF};
  const BYTE pixels[4] = {1, 2, 3, 4};
  const std::string solid = "AM" + local_B(2) + local_B(3) + local_B(0x80);
  // After the 16-bit origin come the five small arguments in call order, with two of them widened
  // to 16 bits, then a 32-bit byte count and the pixels themselves.
  const std::string raster = "AP" + local_U16(0) + local_U16(0) + local_B(2) + local_B(4) + local_B(8) + local_U16(1) +
                             local_U16(1) + local_B(1) + local_U32(4) + "\x01\x02\x03\x04";
  const auto setRaster = [&] { return pws_SetRasterPattern(state_, 0, 0, 2, 4, 8, 1, 1, 1, 4, pixels); };
  // This writes nothing: the first taken() below expects the solid colour and the raster pattern
  // alone.
  EXPECT_EQ(pws_SetColorParameter(state_, 2, 4, 0, blue), 0);

  EXPECT_EQ(pws_SetSolidColor(state_, 2, 3, gray, 0), 0);
  EXPECT_EQ(setRaster(), 0);
  EXPECT_EQ(setRaster(), 0);  // same pattern: dropped
  EXPECT_EQ(taken(), solid + raster);
  // The raster pattern forgot the solid colour; the solid colour change
  // drops the cached raster pattern.
  EXPECT_EQ(pws_SetSolidColor(state_, 2, 3, gray, 0), 0);
  EXPECT_EQ(setRaster(), 0);
  EXPECT_EQ(taken(), solid + raster);

  // A repeated solid colour is no change and keeps the raster pattern.
  EXPECT_EQ(pws_SetSolidColor(state_, 2, 3, gray, 0), 0);
  EXPECT_EQ(pws_SetSolidColor(state_, 2, 3, gray, 0), 0);
  // The raster pattern sent before had made the cache forget the gray, so the first call goes out,
  // and the second is dropped as its repeat.
  EXPECT_EQ(taken(), solid);

  // Hatch and mask patterns forget the solid colour and drop the raster pattern.
  EXPECT_EQ(setRaster(), 0);
  EXPECT_EQ(pws_SetSolidColor(state_, 2, 3, gray, 0), 0);
  // Throws away the bytes of the preparation. The gray is now the cached colour, so without the
  // hatch pattern in between, the next request for it would be dropped.
  taken();
  EXPECT_EQ(pws_SetHatchPattern(state_, 0, 0, 2, 4, blue, 0x12), 0);
  EXPECT_EQ(pws_SetSolidColor(state_, 2, 3, gray, 0), 0);
  std::string out = taken();
  EXPECT_EQ(out.substr(0, 2), "AN");
  // The gray at the very end proves that the hatch pattern cleared the cached colour. Only the end
  // is compared, so the test does not depend on the hatch command's own length.
  EXPECT_EQ(out.substr(out.size() - solid.size()), solid);
  EXPECT_EQ(setRaster(), 0);
  const BYTE rows[8] = {};
  EXPECT_EQ(pws_SetMaskPattern(state_, 0, 0, 2, 4, blue, 8, 8, rows), 0);
  EXPECT_EQ(setRaster(), 0);
  out = taken();
  EXPECT_EQ(out.substr(0, raster.size()), raster);
  EXPECT_EQ(out.substr(raster.size(), 2), "AO");
  // The same raster pattern stands before and after the mask command; the second copy would be
  // missing if the mask had left the raster pattern in the cache.
  EXPECT_EQ(out.substr(out.size() - raster.size()), raster);
}

TEST_F(FilterTest, HatchAndMaskOrigins) {
  const BYTE blue[3] = {0, 0, 0xFF};
  // The foreground part shared by both commands: the mode byte, the colour kind and its three
  // components.
  const std::string fg = local_B(2) + local_B(4) + local_B(0) + local_B(0) + local_B(0xFF);
  // The background comes from the colour parameter: transparent (mode 2), gray 0x40.
  const BYTE bg[1] = {0x40};
  EXPECT_EQ(pws_SetColorParameter(state_, 2, 3, 1, bg), 0);
  EXPECT_EQ(pws_SetColorParameter(state_, 2, 3, 1, bg), 0);
  EXPECT_EQ(taken(), "");  // the colour parameter writes nothing
  const std::string back = local_B(2) + local_B(3) + local_B(0x40);
  // -6 is written as 0xFFFA in two's complement. The background set above closes the command,
  // although it is not an argument of this call.
  EXPECT_EQ(pws_SetHatchPattern(state_, 5, -6, 2, 4, blue, 0x21), 0);
  EXPECT_EQ(taken(), "AN" + local_U16(5) + local_U16(0xFFFA) + fg + local_B(0x21) + back);
  // 32768 is one past the signed 16-bit range, so both origin coordinates become floats; the rest
  // of the command keeps its layout.
  EXPECT_EQ(pws_SetHatchPattern(state_, 32768, 0, 2, 4, blue, 0x21), 0);
  EXPECT_EQ(taken(), "An" + local_F(32768.0f) + local_F(0.0f) + fg + local_B(0x21) + back);
  const BYTE rows[2] = {0xAA, 0x55};
  // The mask is 3 pixels wide and 2 high. At one bit a pixel each row takes one whole byte, which
  // gives the two bytes 0xAA and 0x55.
  EXPECT_EQ(pws_SetMaskPattern(state_, 1, 2, 2, 4, blue, 3, 2, rows), 0);
  EXPECT_EQ(taken(), "AO" + local_U16(1) + local_U16(2) + fg + local_B(1) + local_U16(3) + local_U16(2) + "\xAA\x55" +
                         back);
  // The lower bound counts as well: -40000 is below -32768, so this origin needs the float form.
  EXPECT_EQ(pws_SetMaskPattern(state_, 0, -40000, 2, 4, blue, 3, 2, rows), 0);
  EXPECT_EQ(taken(), "Ao" + local_F(0.0f) + local_F(-40000.0f) + fg + local_B(1) + local_U16(3) + local_U16(2) +
                         "\xAA\x55" + back);
}

// A dot pattern has no command of its own: it goes out as an 8 by 8 mask pattern at origin 0,0
// with a fixed bitmap. The DWORD 0x123456 is split into the components 12, 34 and 56 and serves as
// both foreground and background.
TEST_F(FilterTest, DotPattern) {
  EXPECT_EQ(pws_SetDotPattern(state_, 2, 0x123456), 0);
  const std::string colour = local_B(4) + "\x12\x34\x56";
  EXPECT_EQ(taken(), "AO" + local_U16(0) + local_U16(0) + local_B(2) + colour + local_B(1) + local_U16(8) +
                         local_U16(8) + "\xBB\xBB\xEE\xEE\xBB\xBB\xEE\xEE" + local_B(2) + colour);
}

TEST_F(FilterTest, JobAndPageCommands) {
  // The first three numbers share one byte: 2 << 6 | 1 << 4 | 3 is 0x93. The last two follow as
  // 16-bit values.
  EXPECT_EQ(pws_StartJob(state_, 2, 1, 3, 2, 0), 0);
  EXPECT_EQ(taken(), "EA" + local_B(0x93) + local_U16(2) + local_U16(0));
  EXPECT_EQ(pws_ShowPage(state_, 0x8009), 0);
  EXPECT_EQ(pws_EndPage(state_, 0x8011), 0);
  EXPECT_EQ(pws_EndJob(state_), 0);
  EXPECT_EQ(pws_InitClip(state_), 0);
  EXPECT_EQ(pws_ClipPath(state_), 0);
  EXPECT_EQ(pws_InitPath(state_), 0);
  EXPECT_EQ(pws_ClosePath(state_), 0);
  EXPECT_EQ(pws_DrawPath(state_), 0);
  // Eight calls give eight two-letter commands without operands, so the values passed to
  // pws_ShowPage and pws_EndPage do not reach the stream.
  EXPECT_EQ(taken(), "FBEDEBARACBABCBD");
  const float arc[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(pws_DrawEllipseArc(state_, arc), 0);
  std::string expected = "Cc";
  for (float v : arc) expected += local_F(v);
  EXPECT_EQ(taken(), expected);
  // Bezier points in 28.4 go out divided by 16.
  const POINTFIX bezier[3] = {{16, 32}, {48, 64}, {8, -8}};
  // The count is in curves, not points: 1 stands for three points, which is six floats. Reading
  // the array takes three times the count.
  EXPECT_EQ(pws_AddBezierPath(state_, 1, bezier), 0);
  EXPECT_EQ(taken(), "Bu" + local_U16(1) + local_F(1) + local_F(2) + local_F(3) + local_F(4) + local_F(0.5f) +
                         local_F(-0.5f));
  // The job header's first 8 bytes (the two counts) stay out of the stream.
  const BYTE header[11] = {11, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  // Of the 11 bytes given, the 3 after the two counts are written as they are, with no command
  // letters around them.
  EXPECT_EQ(pws_SendJobHeaderOrTrailer(state_, 1, header, sizeof header), 0);
  EXPECT_EQ(taken(), "abc");
}

TEST_F(FilterTest, CommentGoesToTheDataSinkOnly) {
  // The observer is passed as a lambda without captures, so it can reach this string only because
  // it is static. A static outlives the test, hence the clear() before use.
  static std::string seen;
  seen.clear();
  pcw_SetDiscardObserverForTests([](DWORD length, const void* data) {
    seen.append(static_cast<const char*>(data), length);
  });
  const std::string piece(255, 'c');
  // 255 bytes is the longest piece accepted; the 256-byte one below is refused and must not reach
  // the observer.
  EXPECT_EQ(pws_SendComment(state_, 255, reinterpret_cast<const BYTE*>(piece.data())), 0);
  EXPECT_EQ(pws_SendComment(state_, 3, reinterpret_cast<const BYTE*>("end")), 0);
  const std::string tooLong(256, 'x');
  EXPECT_EQ(pws_SendComment(state_, 256, reinterpret_cast<const BYTE*>(tooLong.data())), -1);
  // The observer is process-wide, so it is removed before the checks and later tests do not append
  // to this string.
  pcw_SetDiscardObserverForTests(nullptr);
  EXPECT_EQ(seen, piece + "end");
  EXPECT_EQ(taken(), "");
  EXPECT_EQ(pws_HookQuery(state_, 1, nullptr), 0);
  EXPECT_EQ(pws_HookNotify(state_, 2, nullptr), 0);
}

TEST_F(FilterTest, TransformAndRopGetters) {
  const float m[6] = {2, 0, 0, 2, 10, 20};
  // Set by hand to see which calls clear it: recording and reading a transform leave it at 1,
  // while sending a new transform, pws_EnableCache and pws_ResetCache set it to 0.
  state_->transformMark = 1;
  EXPECT_EQ(pws_RecordTransform(state_, m), 0);
  EXPECT_EQ(taken(), "");  // recorded only
  float out[6] = {};
  EXPECT_EQ(pws_GetTransform(state_, out), 0);
  EXPECT_EQ(std::memcmp(out, m, sizeof m), 0);
  EXPECT_EQ(state_->transformMark, 1u);
  // The recorded transform is the cached one: sending it again writes nothing.
  EXPECT_EQ(pws_SetTransform(state_, m), 0);
  EXPECT_EQ(taken(), "");
  const float n[6] = {1, 0, 0, 1, 0, 0};
  EXPECT_EQ(pws_SetTransform(state_, n), 0);
  EXPECT_EQ(taken().substr(0, 2), "Aa");
  EXPECT_EQ(state_->transformMark, 0u);
  state_->transformMark = 1;
  // The cache is already on here, so the mark is cleared by the call itself and not by a change of
  // the setting.
  pws_EnableCache(state_, 1);
  EXPECT_EQ(state_->transformMark, 0u);
  state_->transformMark = 1;
  pws_ResetCache(state_);
  EXPECT_EQ(state_->transformMark, 0u);

  EXPECT_EQ(pws_SetRopMode(state_, 1, 0xCC), 0);
  BYTE selector = 0;
  DWORD value = 0;
  EXPECT_EQ(pws_GetRopMode(state_, &selector, &value), 0);
  EXPECT_EQ(selector, 1);
  EXPECT_EQ(value, 0xCCu);
}

// A setter must update the cache after its write has succeeded. If it did so before, a failed
// value would count as sent, and the next attempt would be dropped as a repeat. Line types without
// a dash array are the exception shown at the end.
TEST_F(FilterTest, FailedWriterLeavesTheCacheUnchanged) {
  // A colour of an unknown kind fails the writer after the kind byte.
  const BYTE colour[3] = {1, 2, 3};
  EXPECT_EQ(pws_SetSolidColor(state_, 1, 4, colour, 0), 0);
  EXPECT_EQ(pws_SetSolidColor(state_, 1, 5, colour, 0), -1);
  // The failed command's letters, mode and kind stay in the stream: a failure does not take back
  // bytes already written.
  EXPECT_EQ(taken(), "AM" + local_B(1) + local_B(4) + "\x01\x02\x03" + "AM" + local_B(1) + local_B(5));
  EXPECT_TRUE(pcache_IsSameSolidColor(state_->cache, 1, 4, 0x010203));

  // Work-file mode without a work file: every write that reaches the file fails.
  ASSERT_EQ(ost_SetMode(stream_, OST_MODE_WORKFILE), 0);
  const std::string fill(OST_BUFFER_BYTES, 'f');
  // With the buffer full, the next command has to push it out to the work file, and there is none,
  // so the command fails. The buffer is filled again before each command for that reason.
  // ASSERT_EQ leaves only the lambda here, not the test.
  const auto fillBuffer = [&] { ASSERT_EQ(ost_Write(stream_, OST_BUFFER_BYTES, fill.data()), 2048); };
  fillBuffer();
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), -1);
  EXPECT_FALSE(pcache_IsSameLineWidth(state_->cache, 2.0f));
  fillBuffer();
  EXPECT_EQ(pws_SetLineCap(state_, 1), -1);
  EXPECT_FALSE(pcache_IsSameLineCap(state_->cache, 1));
  fillBuffer();
  const float m[6] = {1, 0, 0, 1, 0, 0};
  EXPECT_EQ(pws_SetTransform(state_, m), -1);
  EXPECT_FALSE(pcache_IsSameTransform(state_->cache, m));
  fillBuffer();
  EXPECT_EQ(pws_SetSolidColor(state_, 1, 3, colour, 0), -1);
  // The colour from the start of the test is still the cached one; packed, its bytes 1, 2, 3 are
  // 0x010203.
  EXPECT_TRUE(pcache_IsSameSolidColor(state_->cache, 1, 4, 0x010203));
  // A line type other than a dash array is taken even on failure.
  fillBuffer();
  EXPECT_EQ(pws_SetLineType(state_, 1, 0.0f, 0, nullptr), -1);
  EXPECT_TRUE(pcache_IsSameLineType(state_->cache, 1));
}

// Bad calls return -1 before anything is written, which the empty taken() near the end confirms.
// pws_EnableCache is different: it returns the previous setting as an unsigned value, so a null
// state gives 0.
TEST_F(FilterTest, BadArguments) {
  EXPECT_EQ(pws_SetLineWidth(nullptr, 1.0f), -1);
  EXPECT_EQ(pws_SetTransform(state_, nullptr), -1);
  // A null array is refused because the count is 2; with a count of 0 it is accepted, as the "line
  // none" row of FittingCases shows.
  EXPECT_EQ(pws_AddLinePath(state_, 2, nullptr), -1);
  // The count is written in 16 bits, so 65536 cannot be expressed.
  EXPECT_EQ(pws_AddLinePath(state_, 65536, nullptr), -1);
  EXPECT_EQ(pws_SetRectangleClip(state_, nullptr), -1);
  EXPECT_EQ(pws_SetSolidColor(state_, 1, 4, nullptr, 0), -1);
  EXPECT_EQ(pws_SetRasterPattern(state_, 0, 0, 1, 4, 8, 1, 1, 1, 3, nullptr), -1);
  EXPECT_EQ(pws_DrawImage(state_, nullptr), -1);
  EXPECT_EQ(pws_ResetCache(nullptr), -1);
  EXPECT_EQ(pws_EnableCache(nullptr, 1), 0u);
  EXPECT_EQ(taken(), "");
  pws_Destroy(nullptr);
}

// The packed form is the one the cache compares. A gray is repeated in all three components, 0x80
// giving 0x808080; kinds 1 and 4 read three bytes with the first on top; a null colour packs to 0.
TEST_F(FilterTest, PackedColour) {
  const BYTE gray[1] = {0x80};
  const BYTE rgb[3] = {0x12, 0x34, 0x56};
  EXPECT_EQ(pws_PackColor(3, gray), 0x808080u);
  EXPECT_EQ(pws_PackColor(4, rgb), 0x123456u);
  EXPECT_EQ(pws_PackColor(1, rgb), 0x123456u);
  EXPECT_EQ(pws_PackColor(4, nullptr), 0u);
}

TEST_F(FilterTest, CreationNeedsAValueAndAContext) {
  EXPECT_EQ(pws_Create(context_.get(), 0), nullptr);
  EXPECT_EQ(pws_Create(nullptr, 1), nullptr);
  // Both reset words start at 1, which is why a plain pws_ResetCache also forgets the pattern
  // resolution until pws_SetResetMode changes the second one.
  EXPECT_EQ(state_->resetWord1, 1u);
  EXPECT_EQ(state_->resetWord2, 1u);
  EXPECT_EQ(state_->cacheOn, 1u);
  EXPECT_NE(state_->cache, nullptr);
  EXPECT_EQ(state_->output, stream_);
  EXPECT_EQ(state_->creationValue, 1u);
  EXPECT_EQ(state_->settingsVersion, 0u);  // no settings: the oldest
}

TEST_F(FilterTest, OsClassFollowsTheVersion) {
  // Versions below 5 are class 1, 5.0 alone is class 2, and 5.1 and later are class 3, so the
  // minor number matters only within major version 5.
  const struct {
    DWORD major, minor, osClass;
  } cases[] = {{3, 51, 1}, {4, 0, 1}, {4, 90, 1}, {5, 0, 2}, {5, 1, 3}, {6, 0, 3}, {10, 0, 3}};
  for (const auto& c : cases) {
    // The version is set before each creation, because the class is stored in the state that
    // pws_Create returns.
    plat_SetOsVersion(c.major, c.minor, 1000);
    PdlWriterState* s = pws_Create(context_.get(), 7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->osClass, c.osClass) << c.major << "." << c.minor;
    pws_Destroy(s);
  }
}

TEST_F(FilterTest, RecordedIntoAWorkFileSide) {
  // The same commands in work-file mode land in the stored side.
  ASSERT_EQ(ost_Flush(stream_), 0);
  // The calls form brackets: the store is opened first, a side is recorded and closed, and only
  // then can it be read; ost_EndStore comes last, after the data has been copied out.
  ASSERT_EQ(ost_BeginStore(stream_, 1, PST_ENTRY_BYTES, 4), 0);
  ASSERT_EQ(ost_BeginSideRecord(stream_, 1), 0);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), 0);
  EXPECT_EQ(pws_MovePoint(state_, 17, 32), 0);
  ASSERT_EQ(ost_EndSideRecord(stream_), 0);
  ASSERT_EQ(ost_BeginSideRead(stream_, 1), 0);
  char buffer[32] = {};
  // The buffer is larger than the 14 bytes expected (4 for the width, 10 for the move), so surplus
  // bytes would show in the count.
  const int n = ost_ReadSideData(stream_, sizeof buffer, buffer);
  const std::string expected = "AD" + local_U16(2) + "Bb" + local_F(1.0625f) + local_F(2.0f);
  ASSERT_EQ(n, static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(buffer, n), expected);
  EXPECT_EQ(ost_EndStore(stream_), 0);
}

TEST_F(FilterTest, ImageCommands) {
  ImageDescriptor image{};
  image.x = 1.0f;
  image.y = 2.0f;
  const float m[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) image.transform[i] = m[i];
  image.width = 2;
  image.height = 2;
  image.maskKind = 1;
  image.sourceKind = 2;
  image.pixelFormat = 10;
  image.paletteEntryBits = 8;
  image.paletteEntries = 2;
  image.paletteBytes = 2;
  const BYTE palette[2] = {0x00, 0xFF};
  image.palette = palette;
  image.formatByte = 1;
  image.bitsPerComponent = 8;
  image.dataKind = 1;
  image.imageBytes = 4;
  // The head holds position, transform, size, mask kind and source kind. The source kind is its
  // last byte, which the case without a source relies on.
  std::string head = "Cq" + local_F(1.0f) + local_F(2.0f);
  for (float v : m) head += local_F(v);
  head += local_U16(2) + local_U16(2) + local_B(1) + local_B(2);
  // This part describes the source: pixel format, palette sizes, the two palette bytes, the three
  // format bytes and the 32-bit image size of 2 x 2 x 1 = 4 bytes.
  const std::string pattern = local_B(10) + local_B(8) + local_U16(2) + local_U16(2) + local_B(0) + local_B(0xFF) +
                              local_B(1) + local_B(8) + local_B(1) + local_U32(4);
  const BYTE rows[4] = {1, 0, 0, 1};
  EXPECT_EQ(pws_DrawImage(state_, &image), 0);
  EXPECT_EQ(pws_WriteImageRows(state_, rows, 4), 0);
  // Built byte by byte because a string literal would end at its first zero byte.
  const std::string rowBytes = local_B(1) + local_B(0) + local_B(0) + local_B(1);
  EXPECT_EQ(taken(), head + pattern + rowBytes);

  // When the writer leaves the pattern part to its caller, the filter writes
  // it straight after the command.
  image.formatByte = 2;
  EXPECT_EQ(pws_DrawImage(state_, &image), 0);
  std::string later = pattern;
  // The format byte is seventh from the end: itself, the bits per component, the data kind and
  // four bytes of image size.
  later[later.size() - 7] = 2;
  EXPECT_EQ(taken(), head + later);
  image.formatByte = 1;

  // Without a source the command ends at the source kind.
  image.sourceKind = 1;
  EXPECT_EQ(pws_DrawImage(state_, &image), 0);
  std::string noSource = head;
  noSource.back() = 1;
  EXPECT_EQ(taken(), noSource);

  ImageMaskDescriptor mask{};
  mask.x = 3.0f;
  mask.y = 4.0f;
  mask.width = 8;
  mask.height = 1;
  mask.polarity = 1;
  for (int i = 0; i < 6; ++i) mask.transform[i] = m[i];
  mask.byteCount = 1;
  // 8 by 1 pixels at one bit each make the single byte in byteCount. Unlike in the image command,
  // the transform comes after the size and the polarity.
  EXPECT_EQ(pws_DrawImageMask(state_, &mask), 0);
  std::string maskBytes = "Cp" + local_F(3.0f) + local_F(4.0f) + local_U16(8) + local_U16(1) + local_B(1);
  for (float v : m) maskBytes += local_F(v);
  EXPECT_EQ(taken(), maskBytes + local_U32(1));

  // A device-font block at a float position with the value 0.
  const BYTE block[10] = {1, 2, 3, 4, 10, 0, 0, 0, 0xAB, 0xCD};
  // No length is passed: the little-endian DWORD at byte 4 of the block is 10, its full size, and
  // all 10 bytes follow the position and the value.
  EXPECT_EQ(pws_DrawDataFont(state_, 5.0f, 6.0f, block), 0);
  EXPECT_EQ(taken(), "DE" + local_F(5.0f) + local_F(6.0f) + local_U32(0) +
                         std::string(reinterpret_cast<const char*>(block), sizeof block));
}
