// The pending image of direct printing: rows arriving in pieces make one
// back-end call after the last announced byte; a surplus drops the image
// without a call, and nothing is copied past the announced size.
#include <cstring>
#include <numeric>

#include "backend-fixture.h"
#include "doc.h"

namespace {

// Starts each test inside an open page with an empty log, and remembers the allocation count at
// that point so that leftovers of a pending image can be detected.
class BackendPendingTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    DWORD job = 0;
    HANDLE printer = openJob(&job);
    ASSERT_NE(printer, nullptr);
    openSession(printer);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(hba_StartJob(&stream_, 0, 0, 0), 0);
    ASSERT_EQ(hba_StartPage(&stream_), 0);
    newLines();
    // Taken last, after the job and page start, so that only allocations made for images count as
    // a difference.
    baseline_ = stream_.liveAllocations;
  }
  // An RGB image of 4 x 3 pixels with a mask: 3 mask bytes and 36 image bytes.
  static ImageDescriptor image() {
    ImageDescriptor d{};
    d.x = 10;
    d.y = 20;
    const float m[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(d.transform, m, sizeof m);
    d.width = 4;
    d.height = 3;
    d.maskKind = 2;
    // Four pixels at one bit need 1 byte a row, and 3 rows make 3 bytes. The image itself takes 4
    // * 3 * 3 = 36, so 39 bytes are announced in all.
    d.maskBytes = 3;
    d.sourceKind = 2;
    d.pixelFormat = 4;
    d.formatByte = 1;
    d.bitsPerComponent = 8;
    d.dataKind = 1;
    d.imageBytes = 36;
    return d;
  }
  // True when no image is pending: the kind is reset, both buffers are gone and the allocation
  // count is back at the baseline. The count also catches a block whose pointer was cleared
  // without being freed.
  bool idle() const {
    const BackendJobBlock* b = stream_.backend;
    return b->pendingKind == HBA_PENDING_NONE && !b->pendingDescriptor && !b->pendingData &&
           stream_.liveAllocations == baseline_;
  }
  DWORD baseline_ = 0;
};

}  // namespace

TEST_F(BackendPendingTest, ThreePiecesMakeOneImageAfterTheThird) {
  std::vector<BYTE> data(39);
  // The bytes run from 1 to 39, all different, so a piece stored at the wrong offset changes a
  // CRC.
  std::iota(data.begin(), data.end(), BYTE{1});
  // The caller's palette and descriptor may go away once the image is begun.
  BYTE palette[6] = {0, 0, 0, 9, 9, 9};
  ImageDescriptor d = image();
  d.pixelFormat = 11;
  d.paletteEntryBits = 8;
  d.paletteEntries = 2;
  d.paletteBytes = 6;
  d.palette = palette;
  ASSERT_EQ(hba_BeginImage(&stream_, &d), 0);
  // Overwrites the caller's palette after the image is begun. The log must still show the old
  // bytes, which proves that hba_BeginImage made its own copy.
  std::memset(palette, 0xEE, sizeof palette);
  d = ImageDescriptor{};
  EXPECT_EQ(stream_.backend->pendingKind, HBA_PENDING_IMAGE);
  // Mask and image bytes are counted together: 3 + 36.
  EXPECT_EQ(stream_.backend->pendingExpected, 39u);

  EXPECT_EQ(hba_AddImageRows(&stream_, data.data(), 3), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{});
  // After the 3 mask bytes this makes 23 of 39, so still no call may appear. The last 16 complete
  // the image and trigger it.
  EXPECT_EQ(hba_AddImageRows(&stream_, data.data() + 3, 20), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{});
  EXPECT_EQ(hba_AddImageRows(&stream_, data.data() + 23, 16), 0);
  const BYTE kept[6] = {0, 0, 0, 9, 9, 9};
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_DrawImage x=10 y=20 m=1,0,0,1,0,0 width=4 height=3 mask=1 "
                                                 "reserved=0 source=1 format=11 entrybits=8 entries=2 palette=" +
                                                 backend_Block(kept, 6) + " a=1 bits=8 c=1 maskrows=" +
                                                 backend_Block(data.data(), 3) + " imagerows=" +
                                                 backend_Block(data.data() + 3, 36) + " zero=0 -> 0"});
  EXPECT_TRUE(idle());
  // Nothing is pending any more.
  EXPECT_EQ(hba_AddImageRows(&stream_, data.data(), 1), -1);
}

// Each pair adds up to 40, one byte more than announced. The surplus comes after a partial piece,
// after an empty one, and when a single byte was still due.
TEST_F(BackendPendingTest, SurplusDropsTheImageWithoutACall) {
  std::vector<BYTE> data(64, 0x33);
  const ImageDescriptor d = image();
  const struct {
    DWORD first, second;
  } cases[] = {{30, 10}, {0, 40}, {38, 2}};
  for (const auto& c : cases) {
    ASSERT_EQ(hba_BeginImage(&stream_, &d), 0);
    ASSERT_EQ(hba_AddImageRows(&stream_, data.data(), c.first), 0);
    EXPECT_EQ(hba_AddImageRows(&stream_, data.data(), c.second), -1) << c.first << "+" << c.second;
    EXPECT_EQ(newLines(), std::vector<std::string>{});
    // The image has to be gone entirely, since the next case begins a new one on the same session.
    EXPECT_TRUE(idle()) << c.first << "+" << c.second;
  }
}

TEST_F(BackendPendingTest, MaskRowsInPiecesAndImagesWithoutRows) {
  std::vector<BYTE> rows = {0xF0, 0x0F, 0xAA, 0x55};
  // 16 pixels are 2 bytes a row, so 2 rows announce 4 bytes.
  ImageMaskDescriptor mask{1.5f, 2, 16, 2, 0, {2, 0, 0, 2, 0, 0}, 4};
  ASSERT_EQ(hba_BeginImageMask(&stream_, &mask), 0);
  EXPECT_EQ(stream_.backend->pendingKind, HBA_PENDING_MASK);
  EXPECT_EQ(hba_AddImageRows(&stream_, rows.data(), 2), 0);
  // An empty piece with a null pointer is accepted in the middle of an image and neither completes
  // nor drops it.
  EXPECT_EQ(hba_AddImageRows(&stream_, nullptr, 0), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{});
  EXPECT_EQ(hba_AddImageRows(&stream_, rows.data() + 2, 2), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_DrawImageMask x=1.5 y=2 m=2,0,0,2,0,0 width=16 height=2 "
                                                 "polarity=0 rows=" +
                                                 backend_Block(rows.data(), 4) + " -> 0"});
  EXPECT_TRUE(idle());

  // Without announced rows the call is made at once.
  ImageMaskDescriptor empty{0, 0, 0, 0, 1, {1, 0, 0, 1, 0, 0}, 0};
  EXPECT_EQ(hba_BeginImageMask(&stream_, &empty), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_DrawImageMask x=0 y=0 m=1,0,0,1,0,0 width=0 height=0 "
                                                 "polarity=1 rows=0:00000000 -> 0"});
  ImageDescriptor noSource = image();
  // With both kinds set to 1 there is no mask and no source. The descriptor still holds 3 and 36
  // as byte counts, but they are not waited for, and the source fields are logged as 0.
  noSource.maskKind = 1;
  noSource.sourceKind = 1;
  EXPECT_EQ(hba_BeginImage(&stream_, &noSource), 0);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_DrawImage x=10 y=20 m=1,0,0,1,0,0 width=4 height=3 mask=0 "
                                                 "reserved=0 source=0 format=0 entrybits=0 entries=0 "
                                                 "palette=0:00000000 a=0 bits=0 c=0 maskrows=0:00000000 "
                                                 "imagerows=0:00000000 zero=0 -> 0"});
  EXPECT_TRUE(idle());

  // A palette size without bytes is refused.
  ImageDescriptor broken = image();
  broken.pixelFormat = 8;
  // image() leaves the palette pointer null, so these 3 bytes have nothing behind them. The idle
  // check below shows that the refusal leaves nothing allocated.
  broken.paletteBytes = 3;
  EXPECT_EQ(hba_BeginImage(&stream_, &broken), -1);
  EXPECT_EQ(hba_BeginImage(&stream_, nullptr), -1);
  EXPECT_TRUE(idle());
}

TEST_F(BackendPendingTest, ANewImageOrTheSessionEndDropsAPendingOne) {
  const ImageDescriptor d = image();
  std::vector<BYTE> data(39, 7);
  ASSERT_EQ(hba_BeginImage(&stream_, &d), 0);
  ASSERT_EQ(hba_AddImageRows(&stream_, data.data(), 10), 0);
  // Begun again: the first one is gone, the second one takes all 39 bytes.
  ASSERT_EQ(hba_BeginImage(&stream_, &d), 0);
  EXPECT_EQ(stream_.backend->pendingReceived, 0u);
  EXPECT_EQ(hba_AddImageRows(&stream_, data.data(), 39), 0);
  EXPECT_EQ(newLines().size(), 1u);
  EXPECT_TRUE(idle());

  ASSERT_EQ(hba_BeginImage(&stream_, &d), 0);
  ASSERT_EQ(hba_AddImageRows(&stream_, data.data(), 5), 0);
  // Ends the session with 5 of 39 bytes received. The count must drop to 0, not just to the
  // baseline, because the session's own blocks are released together with the pending copies.
  EXPECT_EQ(hbif_EndSession(&stream_), 0);
  EXPECT_EQ(stream_.liveAllocations, 0u);
}
