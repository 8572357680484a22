// The image queue's list and the clip records its nodes keep: order,
// removal from the ends only, pixel ownership and the serialised path bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "hba.h"
#include "imq.h"

namespace {

// A movable block has to be locked to get at its bytes. It is unlocked again before it is
// returned, so the caller owns a handle with lock count 0, which the lock count check in the pixel
// test relies on.
HGLOBAL local_Pixels(BYTE fill, SIZE_T size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
  for (SIZE_T i = 0; i < size; ++i) bytes[i] = fill;
  GlobalUnlock(memory);
  return memory;
}

// Collects the nodes from head to tail by following the links, so a test can compare the order as
// well as the number of nodes.
std::vector<ImageQueueNode*> local_Nodes(const ImageQueue* queue) {
  std::vector<ImageQueueNode*> nodes;
  ImageQueueNode* node = nullptr;
  // Both calls return 0 while they deliver a node; any other value ends the walk. Passing node as
  // input and output is fine because the input pointer is passed by value.
  for (int found = imq_GetEnd(queue, IMQ_HEAD, &node); found == 0; found = imq_GetNext(node, &node))
    nodes.push_back(node);
  return nodes;
}

// Gives each test a fresh queue and checks for leaks: the number of live global blocks must be
// back at its starting value once the queue is freed. A test must therefore free any block that
// the queue did not take over.
class ImageQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    // Counted before the list is created, so that the list's own block is part of the leak check.
    live_ = plat_GlobalLiveCount();
    queue_ = imq_CreateList();
    ASSERT_NE(queue_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(imq_FreeList(queue_), 0);
    EXPECT_EQ(plat_GlobalLiveCount(), live_);
  }
  DWORD live_ = 0;
  ImageQueue* queue_ = nullptr;
};

TEST_F(ImageQueueTest, NodesKeepTheirOrderAndOnlyTheEndsCanBeRemoved) {
  // A non-null start value, never dereferenced, which shows that the call on an empty queue really
  // writes null.
  ImageQueueNode* empty = reinterpret_cast<ImageQueueNode*>(1);
  // An empty queue answers 1, distinct from the -1 that the removal calls below give for a refused
  // request.
  EXPECT_EQ(imq_GetEnd(queue_, IMQ_HEAD, &empty), 1);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(imq_GetEnd(queue_, IMQ_TAIL, &empty), 1);

  ImageQueueNode* a = imq_Append(queue_);
  ImageQueueNode* b = imq_Append(queue_);
  ImageQueueNode* c = imq_Append(queue_);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(queue_->count, 3u);
  EXPECT_EQ(local_Nodes(queue_), (std::vector<ImageQueueNode*>{a, b, c}));
  ImageQueueNode* end = nullptr;
  EXPECT_EQ(imq_GetEnd(queue_, IMQ_TAIL, &end), 0);
  EXPECT_EQ(end, c);
  EXPECT_EQ(imq_GetNext(c, &end), 1);
  EXPECT_EQ(end, nullptr);

  // b is in the middle at this point and is refused. Once c and then a are gone it is head and
  // tail at once, and its removal must clear both pointers.
  EXPECT_EQ(imq_Remove(queue_, b, TRUE, TRUE), -1);
  EXPECT_EQ(imq_Remove(queue_, c, TRUE, TRUE), 0);
  EXPECT_EQ(local_Nodes(queue_), (std::vector<ImageQueueNode*>{a, b}));
  EXPECT_EQ(imq_Remove(queue_, a, TRUE, TRUE), 0);
  EXPECT_EQ(local_Nodes(queue_), (std::vector<ImageQueueNode*>{b}));
  EXPECT_EQ(queue_->count, 1u);
  EXPECT_EQ(imq_Remove(queue_, b, TRUE, TRUE), 0);
  EXPECT_EQ(queue_->count, 0u);
  EXPECT_EQ(queue_->head, nullptr);
  EXPECT_EQ(queue_->tail, nullptr);
  EXPECT_EQ(imq_Remove(queue_, nullptr, TRUE, TRUE), -1);
  EXPECT_EQ(imq_Remove(nullptr, a, TRUE, TRUE), -1);
}

// Follows one pixel block through attaching, locking and removal, then a second one that outlives
// its node.
TEST_F(ImageQueueTest, PixelsBelongToTheNodeUntilItIsRemoved) {
  ImageQueueNode* node = imq_Append(queue_);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(imq_LockPixels(node), nullptr);
  HGLOBAL pixels = local_Pixels(0x33, 12);
  HGLOBAL other = local_Pixels(0x44, 12);
  EXPECT_EQ(imq_SetPixels(node, pixels), 0);
  // Setting the same handle again is accepted, but a different one is refused while the node holds
  // pixels. The first block therefore stays attached, and the refused one remains the caller's.
  EXPECT_EQ(imq_SetPixels(node, pixels), 0);
  EXPECT_EQ(imq_SetPixels(node, other), -1);
  EXPECT_EQ(imq_GetPixelHandle(node), pixels);
  EXPECT_EQ(imq_GetPixelSize(node), 12u);
  BYTE* bytes = imq_LockPixels(node);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[11], 0x33);
  // A second lock returns the same address without locking again: the low byte of GlobalFlags is
  // the block's lock count, and it is still 1.
  EXPECT_EQ(imq_LockPixels(node), bytes);
  EXPECT_EQ(GlobalFlags(pixels) & 0xFF, 1u);
  // Removing a node with locked pixels unlocks and frees them.
  EXPECT_EQ(imq_Remove(queue_, node, TRUE, TRUE), 0);

  // Without freePixels the block stays the caller's.
  node = imq_Append(queue_);
  // Succeeds for the handle refused earlier, because this is a new node without pixels.
  ASSERT_EQ(imq_SetPixels(node, other), 0);
  EXPECT_EQ(imq_Remove(queue_, node, FALSE, TRUE), 0);
  EXPECT_EQ(GlobalSize(other), 12u);
  GlobalFree(other);
}

TEST_F(ImageQueueTest, AddImageKeepsDescriptorClipDestinationAndPixels) {
  ImageDescriptor descriptor{};
  descriptor.width = 2;
  descriptor.height = 2;
  descriptor.pixelFormat = 4;
  descriptor.imageBytes = 12;
  SavedClip clip{};
  clip.uniqueId = 77;
  clip.mode = 3;
  // POINTFIX coordinates are 28.4 fixed point, so 160 stands for 10 pixels.
  const std::array<POINTFIX, 3> points = {{{0, 0}, {160, 0}, {160, 160}}};
  const std::array<SubPathSource, 1> sub = {{{SPATH_BEGINSUBPATH | SPATH_CLOSEFIGURE, points.data(), 3}}};
  ASSERT_EQ(spath_Build(sub, &clip.path), 0);
  const RECTL destination = {10, 20, 30, 40};

  // On success the queue takes over the pixel block and the clip's path block. The test therefore
  // frees neither; TearDown shows that they go with the queue.
  EXPECT_EQ(imq_AddImage(queue_, &descriptor, &clip, &destination, local_Pixels(1, 12)), 0);
  HGLOBAL refused = local_Pixels(2, 12);
  // A null clip is refused, no node is left behind (the count stays 1), and the pixel handle is
  // not taken.
  EXPECT_EQ(imq_AddImage(queue_, &descriptor, nullptr, &destination, refused), -1);
  EXPECT_EQ(imq_AddImage(nullptr, &descriptor, &clip, &destination, nullptr), -1);
  EXPECT_EQ(queue_->count, 1u);
  ImageQueueNode* node = nullptr;
  ASSERT_EQ(imq_GetEnd(queue_, IMQ_HEAD, &node), 0);
  EXPECT_EQ(imq_GetDescriptor(node)->imageBytes, 12u);
  EXPECT_EQ(imq_GetDescriptor(node)->width, 2);
  const SavedClip* kept = imq_GetClip(node);
  EXPECT_EQ(kept->uniqueId, 77u);
  // The destination comes from the separate argument; the one in the caller's clip was left zero.
  EXPECT_EQ(kept->destination.right, 30);
  EXPECT_EQ(kept->destination.bottom, 40);
  // The same address, so the node holds the caller's path block itself and not a copy. Calling
  // spath_Free on clip.path as well would free it twice.
  EXPECT_EQ(kept->path.data, clip.path.data);
  EXPECT_EQ(imq_LockPixels(node)[0], 1);
  // The refused image's pixels are still the caller's.
  EXPECT_EQ(GlobalSize(refused), 12u);
  GlobalFree(refused);
}

TEST_F(ImageQueueTest, ClearEmptiesTheQueueButKeepsTheBandRecord) {
  queue_->band = ImageBandRecord{2, 24, 1000, 50, 1000, 50};
  // One clip serves all three images. Building a new path over the old pointer loses nothing,
  // because the queue took the previous block when the image was added.
  SavedClip clip{};
  ImageDescriptor descriptor{};
  for (BYTE i = 0; i < 3; ++i) {
    const std::array<POINTFIX, 2> points = {{{i, i}, {16, 16}}};
    const std::array<SubPathSource, 1> sub = {{{SPATH_BEGINSUBPATH, points.data(), 2}}};
    ASSERT_EQ(spath_Build(sub, &clip.path), 0);
    // A null destination is accepted, unlike a null clip.
    ASSERT_EQ(imq_AddImage(queue_, &descriptor, &clip, nullptr, local_Pixels(i, 3)), 0);
  }
  EXPECT_EQ(imq_Clear(queue_), 0);
  EXPECT_EQ(queue_->count, 0u);
  EXPECT_EQ(queue_->band.width, 1000u);
  // Just the list's own block is left: the nodes, the paths and the pixels of the three images are
  // gone.
  EXPECT_EQ(plat_GlobalLiveCount(), live_ + 1);
  EXPECT_EQ(imq_Clear(nullptr), -1);
  EXPECT_EQ(imq_FreeList(nullptr), 0);
  // The six values set above fit in 20 bytes, so they cannot all be four bytes wide.
  EXPECT_EQ(sizeof(ImageBandRecord), 20u);
}

// ------------------------------------------------------------ clip records

std::vector<BYTE> local_Block(const SerializedPath& path) {
  // Copies the bytes out so that two blocks are compared by content and not by address.
  return std::vector<BYTE>(path.data, path.data + path.size);
}

// Pins the layout byte by byte: one 12-byte record for each sub-path, then the points at 8 bytes
// each, little-endian. With two records the points start at 2 * 12 = 24, and the second sub-path's
// at 24 + 2 * 8 = 40.
TEST(SerializedPath, RecordsNameTheirPointsByOffsetFromTheBlockStart) {
  const std::array<POINTFIX, 2> first = {{{1, 2}, {-16, 0x12345}}};
  const std::array<POINTFIX, 1> second = {{{0x10, 0x20}}};
  const std::array<SubPathSource, 2> subs = {{
      {SPATH_BEGINSUBPATH, first.data(), 2},
      {SPATH_ENDSUBPATH | SPATH_CLOSEFIGURE | SPATH_BEZIERS, second.data(), 1},
  }};
  SerializedPath path{};
  ASSERT_EQ(spath_Build(subs, &path), 0);
  EXPECT_EQ(path.size, 8u * 3 + 12u * 2);
  EXPECT_EQ(path.count, 2u);
  const std::vector<BYTE> expected = {
      1, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0,        // flags, points, offset of the first point
      0x1A, 0, 0, 0, 1, 0, 0, 0, 40, 0, 0, 0,     //
      1, 0, 0, 0, 2, 0, 0, 0,                      // (1, 2)
      0xF0, 0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0, // (-16, 0x12345)
      0x10, 0, 0, 0, 0x20, 0, 0, 0,                // (0x10, 0x20)
  };
  EXPECT_EQ(local_Block(path), expected);

  SerializedPath copy{};
  ASSERT_EQ(spath_Copy(&path, &copy), 0);
  // A separate block with identical bytes: offsets count from the block start, so they hold at a
  // new address without adjustment. It also means that both blocks must be freed.
  EXPECT_NE(copy.data, path.data);
  EXPECT_EQ(local_Block(copy), expected);
  SerializedSubPath sub{};
  ASSERT_EQ(spath_GetSubPath(&copy, 1, &sub), 0);
  EXPECT_EQ(sub.flags, 0x1Au);
  EXPECT_EQ(sub.pointCount, 1u);
  POINTFIX point{};
  ASSERT_EQ(spath_GetPoint(&sub, 0, &point), 0);
  EXPECT_EQ(point.x, 0x10);
  EXPECT_EQ(point.y, 0x20);
  // Indices start at 0, so an index equal to the count is refused, for points here and for
  // sub-paths below.
  EXPECT_EQ(spath_GetPoint(&sub, 1, &point), -1);
  ASSERT_EQ(spath_GetSubPath(&copy, 0, &sub), 0);
  ASSERT_EQ(spath_GetPoint(&sub, 1, &point), 0);
  EXPECT_EQ(point.x, -16);
  EXPECT_EQ(spath_GetSubPath(&copy, 2, &sub), -1);
  spath_Free(&copy);
  spath_Free(&path);
  EXPECT_EQ(path.data, nullptr);
}

// Patches single bytes of a sound block and restores them between cases, so that each refusal has
// one cause. The block has one record and two points: 12 + 16 = 28 bytes.
TEST(SerializedPath, UnsoundBlocksAreRefused) {
  const std::array<POINTFIX, 2> points = {{{1, 2}, {3, 4}}};
  const std::array<SubPathSource, 1> subs = {{{SPATH_BEGINSUBPATH, points.data(), 2}}};
  SerializedPath path{};
  ASSERT_EQ(spath_Build(subs, &path), 0);
  EXPECT_EQ(spath_Check(&path), 0);
  SerializedPath copy{};

  // Byte 8 is the low byte of the first point's offset. Two points from 20 would end at 36, past
  // the 28 bytes.
  path.data[8] = 20;  // first point past the end
  EXPECT_EQ(spath_Check(&path), -1);
  EXPECT_EQ(spath_Copy(&path, &copy), -1);
  SerializedSubPath sub{};
  EXPECT_EQ(spath_GetSubPath(&path, 0, &sub), -1);
  path.data[8] = 4;  // inside the records
  EXPECT_EQ(spath_Check(&path), -1);
  path.data[8] = 12;
  // Byte 4 is the low byte of the point count: 12 + 255 * 8 = 2052 bytes would be needed.
  path.data[4] = 0xFF;  // too many points
  EXPECT_EQ(spath_Check(&path), -1);
  EXPECT_EQ(spath_GetSubPath(&path, 0, &sub), -1);
  path.data[4] = 2;
  // Three records alone would take 36 bytes, more than the block has.
  path.count = 3;
  EXPECT_EQ(spath_Check(&path), -1);
  path.count = 1;
  EXPECT_EQ(spath_Check(&path), 0);

  const std::array<SubPathSource, 1> missing = {{{SPATH_BEGINSUBPATH, nullptr, 2}}};
  EXPECT_EQ(spath_Build(missing, &copy), -1);
  // No sub-paths is not an error: the build succeeds and leaves the data pointer null.
  EXPECT_EQ(spath_Build({}, &copy), 0);
  EXPECT_EQ(copy.data, nullptr);
  spath_Free(&path);
}

TEST(SavedClip, KeepsTheClipObjectsLeadingPart) {
  CLIPOBJ clip{};
  clip.iUniq = 9;
  clip.rclBounds = {1, 2, 3, 4};
  clip.iDComplexity = 3;
  clip.iFComplexity = 2;
  clip.iMode = 1;
  clip.fjOptions = 4;
  const RECTL destination = {5, 6, 7, 8};
  SavedClip saved{};
  // Copies the plain fields and takes the destination from its own argument. No path is built
  // here, so saved.path.data stays null.
  ASSERT_EQ(clip_SaveClipObject(&clip, &destination, &saved), 0);
  EXPECT_EQ(saved.uniqueId, 9u);
  EXPECT_EQ(saved.bounds.bottom, 4);
  EXPECT_EQ(saved.destination.left, 5);
  EXPECT_EQ(saved.dComplexity, 3);
  EXPECT_EQ(saved.fComplexity, 2);
  EXPECT_EQ(saved.mode, 1);
  EXPECT_EQ(saved.options, 4);
  EXPECT_EQ(saved.path.data, nullptr);
  EXPECT_EQ(clip_SaveClipObject(nullptr, &destination, &saved), -1);
  // Freeing accepts a record without a path, and a null pointer as well.
  clip_FreeSavedClip(&saved);
  clip_FreeSavedClip(nullptr);
}

}  // namespace
