// The devmode buffers, read-only file views and file deletion, on the
// machine's files.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/devmode.h"
#include "devmode-fixture.h"

namespace {

using DevmodeStorage = DevmodeTest;

// Among the kinds tried, 1 alone has the short size; 0, 2, -1 and 0x7FFF all fall to 5456 bytes,
// so an unknown kind is not an error.
TEST_F(DevmodeStorage, KindsHaveTheirSizes) {
  const struct {
    int kind;
    DWORD bytes;
  } cases[] = {{1, 1568}, {0, 5456}, {2, 5456}, {-1, 5456}, {0x7FFF, 5456}};
  for (const auto& c : cases) {
    EXPECT_EQ(dm_GetDevmodeSize(c.kind), c.bytes) << c.kind;
    DriverDevmode* devmode = dm_AllocDevmode(c.kind);
    ASSERT_NE(devmode, nullptr);
    // GlobalSize takes the devmode pointer itself as the handle, so the block must be a global one
    // of exactly the kind's size.
    EXPECT_EQ(GlobalSize(devmode), c.bytes);
    std::vector<BYTE> zero(c.bytes, 0);
    EXPECT_EQ(std::memcmp(devmode, zero.data(), c.bytes), 0);
    dm_FreeDevmode(devmode);
  }
  // Freeing null has no result to compare; the test passes if the call returns.
  dm_FreeDevmode(nullptr);
}

TEST_F(DevmodeStorage, CopyAndClearTouchTheKindsBytesOnly) {
  for (int kind : {1, 0}) {
    const DWORD bytes = dm_GetDevmodeSize(kind);
    // Sixteen spare bytes keep target[bytes] inside the vector for the full kind too. The pattern
    // i * 7 + 1 differs from the 0xEE filling at that spot: for kind 1 the source byte is 1568 * 7
    // + 1 = 10977, cut to 225, so a copy one byte too long shows.
    std::vector<BYTE> source(DM_FULL_BYTES + 16);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>(i * 7 + 1);
    std::vector<BYTE> target(DM_FULL_BYTES + 16, 0xEE);
    auto* from = reinterpret_cast<const DriverDevmode*>(source.data());
    auto* to = reinterpret_cast<DriverDevmode*>(target.data());
    ASSERT_TRUE(dm_CopyDevmode(to, from, kind));
    EXPECT_EQ(std::memcmp(target.data(), source.data(), bytes), 0) << kind;
    EXPECT_EQ(target[bytes], 0xEE) << kind;
    ASSERT_TRUE(dm_ClearDevmode(to, kind));
    for (DWORD i = 0; i < bytes; ++i) ASSERT_EQ(target[i], 0) << kind << " at " << i;
    EXPECT_EQ(target[bytes], 0xEE) << kind;
    EXPECT_FALSE(dm_CopyDevmode(nullptr, from, kind));
    EXPECT_FALSE(dm_CopyDevmode(to, nullptr, kind));
    EXPECT_FALSE(dm_ClearDevmode(nullptr, kind));
  }
}

TEST_F(DevmodeStorage, MapsAWholeFileForReading) {
  static constexpr char kHead[] = "settings\0side data\x01\x02\xFF";
  // The zero inside the literal belongs to the data, so the length is sizeof less the closing
  // zero: 21 bytes, and 70021 with the filling.
  const std::string bytes = std::string(kHead, sizeof kHead - 1) + std::string(70000, 'x');
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/work/data.bin"), bytes));
  const void* view = nullptr;
  const void* again = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(dm_MapFileReadOnly(u"c:\\work\\data.bin", &view, &again, &size));
  ASSERT_NE(view, nullptr);
  // Both out pointers get the same address, a single view, so one unmap below releases it.
  EXPECT_EQ(again, view);
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(std::memcmp(view, bytes.data(), bytes.size()), 0);
  // Both handles are closed: another open may deny every sharing.
  HANDLE exclusive = CreateFileW(u"c:\\work\\data.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
  if (exclusive != INVALID_HANDLE_VALUE) CloseHandle(exclusive);
  EXPECT_TRUE(UnmapViewOfFile(view));

  // Size and the second view are optional.
  ASSERT_TRUE(dm_MapFileReadOnly(u"c:\\work\\data.bin", &view, nullptr, nullptr));
  EXPECT_EQ(std::memcmp(view, bytes.data(), 16), 0);
  EXPECT_TRUE(UnmapViewOfFile(view));
}

TEST_F(DevmodeStorage, AFileThatCannotBeMappedGivesNoView) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/work/empty.bin"), ""));
  const struct {
    const WCHAR* path;
  } cases[] = {{u"c:\\work\\missing.bin"}, {u"c:\\work\\empty.bin"}, {u"c:\\work"}};
  for (const auto& c : cases) {
    // The pointers start at a non-null address, so the null found afterwards was written by the
    // failing call.
    const void* view = &c;
    const void* again = &c;
    EXPECT_FALSE(dm_MapFileReadOnly(c.path, &view, &again, nullptr));
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(again, nullptr);
  }
  // A null path still clears the view.
  const void* view = &cases;
  EXPECT_FALSE(dm_MapFileReadOnly(nullptr, &view, nullptr, nullptr));
  EXPECT_EQ(view, nullptr);
  EXPECT_FALSE(dm_MapFileReadOnly(u"c:\\work\\empty.bin", nullptr, nullptr, nullptr));
}

TEST_F(DevmodeStorage, DeletesAFile) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/work/job.tmp"), "job"));
  EXPECT_TRUE(dm_DeleteFile(u"c:\\work\\job.tmp"));
  // The missing attributes show that the first call really removed the file; the second then fails
  // with the system's own error left for GetLastError.
  EXPECT_EQ(GetFileAttributesW(u"c:\\work\\job.tmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(dm_DeleteFile(u"c:\\work\\job.tmp"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(dm_DeleteFile(nullptr));
}

TEST_F(DevmodeStorage, TheNoOpHookAnswersZero) {
  EXPECT_EQ(dm_NoOpHook(), 0);
}

}  // namespace
