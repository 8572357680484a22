// Escape 4210: the chunk sequence of a picture, and the checks of a chunk's
// buffer that run before it is counted.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "doc-sides.h"
#include "pl.h"
#include "escape-fixture.h"

namespace {

// The defaults describe a whole picture in one chunk: length equals total, offset and id are 0.
// Sending an untouched Picture therefore opens a sequence and closes it in the same call.
struct Picture {
  uint32_t total = 100;  // total data length
  uint32_t offset = 0;   // of this chunk
  uint32_t length = 100;
  uint32_t id = 0;
  uint32_t rotation = 0;
  uint32_t compression = 4;
  uint32_t bits = 24;
  uint32_t colours = 0;
  uint32_t rop = 0x00CC0020;
  bool clip = false;
  uint32_t width = 3, height = 2;
};

// Header at 0, description at 32, bitmap header at 64 (with a palette for
// 8-bit PNG), an optional clip, then the chunk's bytes.
Bytes chunk(const Picture& p) {
  // The malformed-buffer test and draw() patch fields by these fixed positions, such as 32 + 12 or
  // 64 + 4, so moving a record here means changing them as well.
  const uint32_t description = 32;
  const uint32_t info = 64;
  // A palette entry takes 4 bytes, and a colour count outside 1 to 255 stands for 256 entries.
  // With 16 colours the palette is 64 bytes, with 0 it is 1024.
  uint32_t palette = p.compression == 5 && p.bits == 8 ? 4 * (p.colours >= 1 && p.colours <= 255 ? p.colours : 256) : 0;
  const uint32_t clip = info + 40 + palette;
  // For an 8-bit PNG of 16 colours with a clip, the clip lands at 64 + 40 + 64 = 168 and the data
  // at 176.
  const uint32_t data = clip + (p.clip ? 8 : 0);
  // Made at its full size at once: growing a 32-byte buffer trips a false
  // array-bounds warning of GCC 12 at -O3.
  Bytes b(data + p.length, 0x5A);
  // Zeroing all that precedes the data leaves the fields not written below at 0, among them
  // description + 8 and + 10, the destination size that draw() fills in. The data keeps its 0x5A
  // bytes.
  std::fill(b.begin(), b.begin() + data, 0);
  put32(b, 0, static_cast<uint32_t>(b.size()));
  put32(b, 8, description);
  put32(b, 12, p.total);
  put32(b, 16, p.offset);
  put32(b, 20, p.length);
  put16(b, 24, p.id);
  put16(b, 26, p.rotation);
  // An offset of 0 says that the chunk has no clip.
  put32(b, 28, p.clip ? clip : 0);
  // These two values come back as x=10 and y=20 in the logged image command.
  put16(b, description + 4, 10);
  put16(b, description + 6, 20);
  put16(b, description + 16, p.width);
  put16(b, description + 18, p.height);
  put32(b, description + 20, data);
  put32(b, description + 24, info);
  put32(b, description + 28, p.rop);
  put32(b, info, 40);
  put32(b, info + 4, p.width);
  put32(b, info + 8, p.height);
  put16(b, info + 12, 1);
  put16(b, info + 14, p.bits);
  put32(b, info + 16, p.compression);
  put32(b, info + 32, p.colours);
  if (p.clip) {
    // Left, top, right, bottom. The clip test expects them in the log as lt=1,2 and rb=30,40.
    put16(b, clip, 1);
    put16(b, clip + 2, 2);
    put16(b, clip + 4, 30);
    put16(b, clip + 6, 40);
  }
  return b;
}

}  // namespace

// Brings a test to the point where a picture is accepted: a settings version of 0x3000000, a
// started document and page with its body, and the protocol enabled. With the version at 0x2000000
// the same chunk is answered with 0.
class EscapePassThroughTest : public EscapeTest {
 protected:
  void SetUp() override {
    EscapeTest::SetUp();
    ctx()->escape.settingsVersion = 0x3000000;
    startDocument();
    ASSERT_TRUE(pdev_StartPage(&surface_));
    ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
    enableProtocol();
  }
  ULONG send(const Picture& p) { return esc(PESC_IMAGE_PASSTHROUGH, chunk(p)); }
  // Gives a reference, so each use after a send() reads the current state. Tests that have to
  // change the state write through ctx()->escape instead.
  const EscapeState& state() { return ctx()->escape; }
};

// A picture of 250 bytes goes out as 100 + 100 + 50. The first chunk carries id 0 and is answered
// with the new id, and the later ones must carry that id and an offset equal to the bytes received
// so far.
TEST_F(EscapePassThroughTest, ChunksInOrderReturnTheSequenceId) {
  Picture p;
  p.total = 250;
  p.length = 100;
  EXPECT_EQ(send(p), 1u);
  EXPECT_EQ(state().currentSequenceId, 1u);
  EXPECT_EQ(state().sequenceReceived, 100u);
  p.id = 1;
  p.offset = 100;
  EXPECT_EQ(send(p), 1u);
  p.offset = 200;
  p.length = 50;
  EXPECT_EQ(send(p), 1u);
  EXPECT_EQ(state().currentSequenceId, 0u);  // closed
  EXPECT_EQ(state().sequenceTotal, 0u);
  // The next picture gets the next id; a single-chunk picture closes at once.
  Picture q;
  EXPECT_EQ(send(q), 2u);
  EXPECT_EQ(state().currentSequenceId, 0u);
  // The last id survives the closing of a sequence, which is what lets the next picture count on
  // from it.
  EXPECT_EQ(state().lastSequenceId, 2u);
}

// After 8 of 30 bytes the next offset must be 8. Offset 10 is refused without touching the count,
// so the sender can repeat the chunk at the right offset and reach 16.
TEST_F(EscapePassThroughTest, AnOffsetGapIsRefusedAndTheSequenceStaysOpen) {
  Picture p;
  p.total = 30;
  p.length = 8;
  ASSERT_EQ(send(p), 1u);
  p.id = 1;
  p.offset = 10;
  EXPECT_EQ(send(p), neg(-4));
  EXPECT_EQ(state().currentSequenceId, 1u);
  EXPECT_EQ(state().sequenceReceived, 8u);
  p.offset = 8;
  EXPECT_EQ(send(p), 1u);
  EXPECT_EQ(state().sequenceReceived, 16u);
}

// Unlike a wrong offset, a wrong id ends the sequence. The id it had is used up all the same, so
// the picture that starts afterwards gets 2.
TEST_F(EscapePassThroughTest, AWrongIdDropsTheSequence) {
  Picture p;
  p.total = 30;
  p.length = 8;
  ASSERT_EQ(send(p), 1u);
  p.id = 2;
  p.offset = 8;
  EXPECT_EQ(send(p), neg(-4));
  EXPECT_EQ(state().currentSequenceId, 0u);
  // With no sequence open a chunk must start one: id 0 at offset 0.
  p.id = 1;
  // Id 1 was right a moment ago, but its sequence is gone, and this chunk still has offset 8.
  EXPECT_EQ(send(p), neg(-4));
  p.id = 0;
  p.offset = 0;
  EXPECT_EQ(send(p), 2u);
}

// The id after 0x3FFF is 1 and not 0, because 0 in a chunk asks for a new sequence and 0 in the
// state means that none is open.
TEST_F(EscapePassThroughTest, TheLastIdIsFollowedByOne) {
  ctx()->escape.lastSequenceId = 0x3FFE;
  Picture p;
  EXPECT_EQ(send(p), 0x3FFFu);
  EXPECT_EQ(send(p), 1u);
}

// The second chunk has the right id and offset, but its bytes would exceed the announced total.
// This closes the sequence, whereas an offset gap leaves it open.
TEST_F(EscapePassThroughTest, AnOverrunIsRefusedAndClosesTheSequence) {
  Picture p;
  p.total = 20;
  p.length = 12;
  ASSERT_EQ(send(p), 1u);
  p.id = 1;
  p.offset = 12;
  EXPECT_EQ(send(p), neg(-4));  // 24 > 20
  EXPECT_EQ(state().currentSequenceId, 0u);
  EXPECT_EQ(state().sequenceReceived, 0u);
  Picture q;
  EXPECT_EQ(send(q), 2u);
}

// The largest chunk is 65280 bytes, and one byte more is refused before an id is given out, so the
// accepted chunk still gets id 1. The total of 70000 keeps the sequence open after it, which lets
// the count be read.
TEST_F(EscapePassThroughTest, AnOversizeChunkIsRefusedAndNotCounted) {
  Picture p;
  p.total = 70000;
  p.length = 65281;
  EXPECT_EQ(send(p), neg(-4));
  EXPECT_EQ(state().currentSequenceId, 0u);
  EXPECT_EQ(state().lastSequenceId, 0u);
  p.length = 65280;
  EXPECT_EQ(send(p), 1u);
  EXPECT_EQ(state().sequenceReceived, 65280u);
}

TEST_F(EscapePassThroughTest, NotAnsweredBeforeEnablingWithSetting1333OrForOtherRops) {
  Picture p;
  // After this query the picture is answered with 0 although SetUp had enabled the protocol, hence
  // the second enableProtocol() below.
  ASSERT_EQ(esc(PESC_QUERY, words({8, 0, 2, 0})), 1u);
  EXPECT_EQ(send(p), 0u);
  enableProtocol();
  ASSERT_TRUE(set(1333, 1));
  EXPECT_EQ(send(p), 0u);
  ASSERT_TRUE(set(1333, 0));
  p.rop = 0x00EE0086;
  EXPECT_EQ(send(p), 0u);
  p.rop = 0x00CC0020;
  ctx()->escape.settingsVersion = 0x2000000;
  EXPECT_EQ(send(p), 0u);
  ctx()->escape.settingsVersion = 0x3000000;
  // The unanswered sends above used up no id, so once every condition is restored the first
  // picture gets 1.
  EXPECT_EQ(state().lastSequenceId, 0u);
  EXPECT_EQ(send(p), 1u);
}

// Records that contradict each other or reach outside the buffer give -5, while an unknown kind of
// stream or an input shorter than the 32-byte header gives kFail. Neither may change the sequence
// state.
TEST_F(EscapePassThroughTest, MalformedBuffersAreRefusedBeforeTheyCount) {
  struct Bad {
    const char* what;
    Bytes bytes;
    ULONG result;
  };
  Picture good;
  good.total = 200;
  good.length = 100;
  // Copies the good picture before changing it, so the cases stay independent. chunk() then lays
  // out a buffer that fits the changed picture; the cases that need a contradiction patch the
  // finished bytes instead.
  auto with = [&](auto change) {
    Picture p = good;
    change(p);
    return chunk(p);
  };
  Bytes field12 = chunk(good);
  put16(field12, 32 + 12, 1);
  Bytes field14 = chunk(good);
  put16(field14, 32 + 14, 1);
  Bytes widthDiffers = chunk(good);
  put32(widthDiffers, 64 + 4, 4);
  Bytes heightDiffers = chunk(good);
  put32(heightDiffers, 64 + 8, 1);
  Bytes noDescription = chunk(good);
  put32(noDescription, 8, 0);
  Bytes descriptionOutside = chunk(good);
  // One byte short: the buffer has 104 + 100 = 204 bytes, so a 32-byte description at 173 would
  // end at 205.
  put32(descriptionOutside, 8, static_cast<uint32_t>(descriptionOutside.size()) - 31);
  Bytes infoOutside = chunk(good);
  // The same by one byte for the 40-byte bitmap header: 204 - 39 = 165, and 165 + 40 = 205.
  put32(infoOutside, 32 + 24, static_cast<uint32_t>(infoOutside.size()) - 39);
  Bytes noData = chunk(good);
  put32(noData, 32 + 20, 0);
  Bytes dataBeyond = chunk(good);
  dataBeyond.pop_back();
  // The word has to match the shortened buffer of 203 bytes, so that the data's end at 204 is the
  // one thing wrong.
  put32(dataBeyond, 0, static_cast<uint32_t>(dataBeyond.size()));
  Bytes totalWordTooLarge = chunk(good);
  totalWordTooLarge.pop_back();  // the word still names the longer buffer
  Bytes totalWordSmall = chunk(good);
  // Here the buffer is complete, but its word says 203 while the data ends at 204.
  put32(totalWordSmall, 0, static_cast<uint32_t>(totalWordSmall.size()) - 1);
  Bytes clipOutside = with([](Picture& p) { p.clip = true; });
  // With the clip the buffer has 212 bytes. The 8-byte clip moved to 205 would end at 213.
  put32(clipOutside, 28, static_cast<uint32_t>(clipOutside.size()) - 7);
  Bytes shortPalette = with([](Picture& p) {
    p.compression = 5;
    p.bits = 8;
    p.colours = 16;
  });
  // The buffer was laid out for 16 entries and has 268 bytes, while 200 entries of 4 bytes
  // starting at 104 would reach 904.
  put32(shortPalette, 64 + 32, 200);  // 200 entries do not fit before the data's end
  put32(shortPalette, 32 + 20, 64 + 40 + 64);
  const Bad bad[] = {
      {"field 12", field12, neg(-5)},
      {"field 14", field14, neg(-5)},
      {"width differs", widthDiffers, neg(-5)},
      {"height differs", heightDiffers, neg(-5)},
      {"rotation 45", with([](Picture& p) { p.rotation = 45; }), neg(-5)},
      {"no description", noDescription, neg(-5)},
      {"description outside", descriptionOutside, neg(-5)},
      {"bitmap header outside", infoOutside, neg(-5)},
      {"no data", noData, neg(-5)},
      {"data beyond the buffer", dataBeyond, neg(-5)},
      {"total word above the input", totalWordTooLarge, neg(-5)},
      {"total word below the records", totalWordSmall, neg(-5)},
      {"clip outside", clipOutside, neg(-5)},
      {"palette outside", shortPalette, neg(-5)},
      {"compression 0", with([](Picture& p) { p.compression = 0; }), kFail},
      {"compression 6", with([](Picture& p) { p.compression = 6; }), kFail},
      {"PNG of 16 bits", with([](Picture& p) {
         p.compression = 5;
         p.bits = 16;
       }),
       kFail},
      {"below 32 bytes", Bytes(31), kFail},
      {"no input", Bytes(), kFail},
  };
  // Checking both ids after every case shows at once which one was counted by mistake, and it
  // guarantees that the accepted pictures below start at id 1.
  for (const Bad& b : bad) {
    EXPECT_EQ(esc(PESC_IMAGE_PASSTHROUGH, b.bytes), b.result) << b.what;
    EXPECT_EQ(state().lastSequenceId, 0u) << b.what;
    EXPECT_EQ(state().currentSequenceId, 0u) << b.what;
  }
  // Each kind of stream and every rotation is taken.
  WORD expected = 0;
  // Four rotations of four streams give ids 1 to 16, each picture being a single chunk. The clip
  // is present at 90 degrees alone, so both layouts of the buffer are accepted here.
  for (uint32_t rotation : {0u, 90u, 180u, 270u}) {
    for (auto [compression, bits, colours] : {std::tuple{4u, 24u, 0u}, {5u, 24u, 0u}, {5u, 8u, 0u}, {5u, 8u, 16u}}) {
      Picture p;
      p.rotation = rotation;
      p.compression = compression;
      p.bits = bits;
      p.colours = colours;
      p.clip = rotation == 90;
      EXPECT_EQ(send(p), ++expected) << rotation << " " << compression << " " << bits << " " << colours;
    }
  }
}

namespace {

// Drops the first word of each log line and keeps the rest if it begins with the wanted call.
// Lines without a blank are skipped.
std::vector<std::string> logLines(const std::string& log, const std::string& name) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string rest = line.substr(space + 1);
    // The name must be the whole rest or be followed by a blank, so a longer call name that merely
    // starts the same way does not match.
    if (rest == name || rest.rfind(name + " ", 0) == 0) out.push_back(rest);
  }
  return out;
}

}  // namespace

namespace {

std::string fieldOf(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "<none>";
  size_t start = at + key.size() + 2;
  // For the last field find() gives npos; the length is then still larger than the line, and
  // substr() stops at its end.
  return line.substr(start, line.find(' ', start) - start);
}

// Takes what stands before the colon, so "768:..." gives "768". Text without a colon comes back
// whole.
std::string countOf(const std::string& block) { return block.substr(0, block.find(':')); }

class EscapePassThroughBytesTest : public EscapePassThroughTest {
 protected:
  // Sends the picture in two chunks (4 bytes, then the rest), ends the
  // document and gives the back end's log.
  std::string draw(Picture p, uint32_t destWidth = 0, uint32_t destHeight = 0) {
    const uint32_t total = p.total;
    // The picture's total must be above 4. At exactly 4 the first chunk would close the sequence
    // and leave no id for the second, and below that the remaining length would wrap around.
    p.length = 4;
    Bytes first = chunk(p);
    // Set in the first chunk alone; the second is built with zeros here. The image still comes out
    // scaled, so the first chunk's description is the one that counts.
    put16(first, 32 + 8, destWidth);
    put16(first, 32 + 10, destHeight);
    EXPECT_EQ(esc(PESC_IMAGE_PASSTHROUGH, first), 1u);
    // Must be read between the two chunks, since the id goes back to 0 when the second one
    // completes the picture.
    p.id = ctx()->escape.currentSequenceId;
    p.offset = 4;
    p.length = total - 4;
    EXPECT_EQ(send(p), ctx()->escape.lastSequenceId);
    EXPECT_EQ(ctx()->escape.currentSequenceId, 0u);
    EXPECT_TRUE(pdev_SendPage(&surface_));
    EXPECT_TRUE(endDocument());
    return test_ReadHostFile(rootPath("log/bandcodec.log"));
  }
};

// The first numbers shape the picture that is sent. The strings are the values expected in the
// log, kept as text because fieldOf() returns text.
struct Stream {
  const char* what;
  uint32_t compression, bits, colours;
  const char* format;
  const char* entryBits;
  const char* entries;
  const char* paletteBytes;
  const char* dataKind;
};

// The logged palette has 3 bytes per entry, so 256 entries give 768 and 16 give 48, although the
// chunk carries 4 bytes for each. A colour count of 0 shows up as 256 entries.
constexpr Stream kStreams[] = {
    {"JPEG", 4, 24, 0, "5", "0", "0", "0", "4"},
    {"24-bit PNG", 5, 24, 0, "4", "0", "0", "0", "8"},
    {"8-bit PNG, no colour count", 5, 8, 0, "11", "8", "256", "768", "8"},
    {"8-bit PNG, 16 colours", 5, 8, 16, "11", "8", "16", "48", "8"},
};

struct Turn {
  uint32_t rotation;
  const char* unscaled;
  const char* scaled;  // destination 6 x 4 for a 3 x 2 picture
};

// Scaling multiplies the first four numbers by picture size over destination size, 3 / 6 and 2 /
// 4, both 0.5. The last two stay in picture units: at 180 degrees they are 3,2 in both columns.
constexpr Turn kTurns[] = {
    {0, "1,0,0,1,0,0", "0.5,0,0,0.5,0,0"},
    {90, "0,-1,1,0,0,2", "0,-0.5,0.5,0,0,2"},
    {180, "-1,0,0,-1,3,2", "-0.5,0,0,-0.5,3,2"},
    {270, "0,1,-1,0,3,0", "0,0.5,-0.5,0,3,0"},
};

}  // namespace

TEST_F(EscapePassThroughBytesTest, EveryStreamAndRotationGivesItsImageCommand) {
  for (const Stream& s : kStreams) {
    for (const Turn& t : kTurns) {
      for (bool scaled : {false, true}) {
        // The framework has already run SetUp() once, and each round needs a session of its own:
        // draw() expects the first id to be 1, and the log should hold a single image.
        close();
        SetUp();
        Picture p;
        p.total = 10;
        p.compression = s.compression;
        p.bits = s.bits;
        p.colours = s.colours;
        p.rotation = t.rotation;
        const std::string log = draw(p, scaled ? 6 : 0, scaled ? 4 : 0);
        const auto images = logLines(log, "HB_DrawImage");
        ASSERT_EQ(images.size(), 1u) << s.what << " " << t.rotation << "\n" << log;
        const std::string& line = images[0];
        const std::string label = std::string(s.what) + " rotation " + std::to_string(t.rotation) +
                                  (scaled ? " scaled" : "");
        EXPECT_EQ(fieldOf(line, "x"), "10") << label;
        EXPECT_EQ(fieldOf(line, "y"), "20") << label;
        EXPECT_EQ(fieldOf(line, "m"), scaled ? t.scaled : t.unscaled) << label;
        EXPECT_EQ(fieldOf(line, "width"), "3") << label;
        EXPECT_EQ(fieldOf(line, "height"), "2") << label;
        EXPECT_EQ(fieldOf(line, "mask"), "0") << label;
        EXPECT_EQ(fieldOf(line, "source"), "1") << label;
        EXPECT_EQ(fieldOf(line, "format"), s.format) << label;
        EXPECT_EQ(fieldOf(line, "entrybits"), s.entryBits) << label;
        EXPECT_EQ(fieldOf(line, "entries"), s.entries) << label;
        EXPECT_EQ(countOf(fieldOf(line, "palette")), s.paletteBytes) << label;
        EXPECT_EQ(fieldOf(line, "a"), "1") << label;
        EXPECT_EQ(fieldOf(line, "bits"), "8") << label;
        EXPECT_EQ(fieldOf(line, "c"), s.dataKind) << label;
        // The 4 and 6 bytes of the two chunks arrive as one run of 10.
        EXPECT_EQ(countOf(fieldOf(line, "imagerows")), "10") << label;
      }
    }
  }
}

// Both chunks carry the clip, yet it is logged once, so the second chunk's copy had no effect.
TEST_F(EscapePassThroughBytesTest, TheFirstChunkSetsTheClipAndRopLaterChunksOnlyData) {
  Picture p;
  p.total = 10;
  p.clip = true;
  const std::string log = draw(p);
  const auto clips = logLines(log, "HB_SetRectangleClip");
  ASSERT_EQ(clips.size(), 1u) << log;
  EXPECT_EQ(fieldOf(clips[0], "lt"), "1,2");
  EXPECT_EQ(fieldOf(clips[0], "rb"), "30,40");
  const auto rops = logLines(log, "HB_SetRopMode");
  ASSERT_FALSE(rops.empty());
  EXPECT_EQ(fieldOf(rops.back(), "selector"), "2");
  // 204 is 0xCC, the byte in bits 16 to 23 of the rop 0x00CC0020.
  EXPECT_EQ(fieldOf(rops.back(), "rop"), "204");
  EXPECT_EQ(logLines(log, "HB_DrawImage").size(), 1u);
}

TEST_F(EscapePassThroughBytesTest, WithoutAClipThePageRectangleIsClippedAfterAReset) {
  Picture p;
  p.total = 10;
  const std::string log = draw(p);
  const auto calls = logLines(log, "HB_InitClip");
  EXPECT_FALSE(calls.empty());
  const auto clips = logLines(log, "HB_SetRectangleClip");
  ASSERT_EQ(clips.size(), 1u) << log;
  EXPECT_EQ(fieldOf(clips[0], "lt"), "0,0");
  LayoutRecord layout{};
  ASSERT_EQ(pl_GetLayoutParams(&layout, &ctx()->page), 0);
  // The right and bottom edges are expected one unit beyond the sheet size as converted to LONG.
  EXPECT_EQ(fieldOf(clips[0], "rb"), std::to_string(static_cast<LONG>(layout.sheetWidth) + 1) + "," +
                                         std::to_string(static_cast<LONG>(layout.sheetHeight) + 1));
}
