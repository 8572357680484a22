// Names looked up without regard to case through the folder listings the
// platform keeps: once a folder has settled (past the file system's clock
// tick of its last change, so the kept listing is used), a file another
// process creates, renames or removes there is seen at the next look-up,
// and the attributes and times of a file are the host's.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "machine-fixture.h"
#include "peer-process.h"

namespace {

class FolderListing : public MachineTest {};

void local_LetFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

bool local_Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST_F(FolderListing, ChangesOfAnotherProcessAreSeenAtTheNextLookUp) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/Data/Present.txt"), "here"));
  local_LetFilesSettle();
  // Twice each: the second look-up answers from the kept listing.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(local_Exists(u"c:\\DATA\\present.TXT"));
    EXPECT_FALSE(local_Exists(u"c:\\data\\LATER.TXT"));
  }
  const std::string folder = rootPath("c/Data");
  struct Step {
    const char* what;
    std::string from, to;  // to empty: remove from; from empty: create to
    const char16_t* seen;
    const char16_t* gone;
  };
  const Step kSteps[] = {
      {"created", "", folder + "/Later.txt", u"c:\\data\\LATER.TXT", nullptr},
      {"renamed", folder + "/Later.txt", folder + "/Moved.TXT", u"c:\\DATA\\moved.txt", u"c:\\data\\later.txt"},
      {"removed", folder + "/Moved.TXT", "", nullptr, u"c:\\data\\MOVED.txt"},
  };
  for (const Step& step : kSteps) {
    ASSERT_EQ(test_InOtherProcess([&step] {
                if (step.from.empty()) return test_WriteHostFile(step.to, "new") ? 0 : 1;
                if (step.to.empty()) return unlink(step.from.c_str()) == 0 ? 0 : 1;
                return rename(step.from.c_str(), step.to.c_str()) == 0 ? 0 : 1;
              }),
              0)
        << step.what;
    if (step.seen) {
      EXPECT_TRUE(local_Exists(step.seen)) << step.what;
    }
    if (step.gone) {
      EXPECT_FALSE(local_Exists(step.gone)) << step.what;
    }
    EXPECT_TRUE(local_Exists(u"c:\\data\\PRESENT.txt")) << step.what;
    local_LetFilesSettle();
  }
}

TEST_F(FolderListing, AttributesAndTimesAreTheHostsOwn) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/Info/Plain.bin"), std::string(1234, 'x')));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/Info/Locked.bin"), "ro"));
  ASSERT_EQ(chmod(rootPath("c/Info/Locked.bin").c_str(), 0444), 0);
  ASSERT_EQ(symlink(rootPath("c/Info/Plain.bin").c_str(), rootPath("c/Info/Link.bin").c_str()), 0);
  ASSERT_EQ(symlink(rootPath("c/Info/Nowhere").c_str(), rootPath("c/Info/Dangling.bin").c_str()), 0);
  struct stat host {};
  ASSERT_EQ(stat(rootPath("c/Info/Plain.bin").c_str(), &host), 0);
  const ULONGLONG hostWrite = (static_cast<ULONGLONG>(host.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                              static_cast<ULONGLONG>(host.st_mtim.tv_nsec) / 100u;
  struct Case {
    const char16_t* path;
    DWORD attributes;
    DWORD size;
    bool hostTimes;  // the write time is Plain.bin's
  };
  const Case kCases[] = {
      {u"c:\\info\\plain.BIN", FILE_ATTRIBUTE_ARCHIVE, 1234, true},
      {u"c:\\INFO\\locked.bin", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 2, false},
      {u"c:\\Info\\Link.bin", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, 1234, true},
      {u"c:\\info", FILE_ATTRIBUTE_DIRECTORY, 0, false},
  };
  for (const Case& c : kCases) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(c.path, GetFileExInfoStandard, &data)) << c.attributes;
    EXPECT_EQ(data.dwFileAttributes, c.attributes);
    EXPECT_EQ(data.nFileSizeLow, c.size);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    const ULONGLONG write = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                            data.ftLastWriteTime.dwLowDateTime;
    if (c.hostTimes) {
      EXPECT_EQ(write, hostWrite);
    }
    EXPECT_NE(write, 0u);
  }
  // A link to nothing is still an entry, of no time and not a file.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"c:\\info\\DANGLING.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE, static_cast<DWORD>(FILE_ATTRIBUTE_DEVICE));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime | data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(GetFileAttributesExW(u"c:\\info\\missing.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
