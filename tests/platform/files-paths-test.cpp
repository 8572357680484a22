// Paths of the machine root: drive-letter paths to host paths with
// case-insensitive components, the way back, full paths, fixed folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

class FilesPaths : public MachineTest {};

// Folds a failure into the returned text, so one string comparison covers both outcomes: error 53
// comes back as "<fail 53>". The last error is read right after the failed call, before another
// call can change it.
std::string local_Host(const WCHAR* path) {
  char out[1024];
  if (!plat_ToHostPath(path, out, sizeof(out))) return "<fail " + std::to_string(GetLastError()) + ">";
  return out;
}

TEST_F(FilesPaths, SystemPathsMapCaseInsensitivelyIntoTheRoot) {
  std::filesystem::create_directories(rootPath("c/DEBUG_LOG/WIN2000"));
  std::filesystem::create_directories(rootPath("c/Program Files/Caf\xC3\xA9"));
  test_WriteHostFile(rootPath("c/DEBUG_LOG/WIN2000/Trace.TXT"), "x");
  struct Case {
    const WCHAR* path;
    std::string host;  // relative to the root
  };
  const Case cases[] = {
      {u"c:\\DEBUG_LOG\\WIN2000", "c/DEBUG_LOG/WIN2000"},
      {u"C:\\debug_log\\win2000\\trace.txt", "c/DEBUG_LOG/WIN2000/Trace.TXT"},
      {u"c:/Debug_Log/Win2000/", "c/DEBUG_LOG/WIN2000"},
      {u"c:\\debug_log\\.\\x\\..\\win2000\\New Folder\\Sub", "c/DEBUG_LOG/WIN2000/New Folder/Sub"},
      {u"c:\\PROGRAM FILES\\CAF\u00C9", "c/Program Files/Caf\xC3\xA9"},
      {u"c:\\..\\..\\debug_log", "c/DEBUG_LOG"},
      {u"\\\\?\\c:\\debug_log", "c/DEBUG_LOG"},
      {u"\\debug_log\\win2000", "c/DEBUG_LOG/WIN2000"},
      {u"debug_log", "c/DEBUG_LOG"},
      {u"c:", "c"},
      {u"d:\\data\\x.bin", "d/data/x.bin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_Host(c.path), rootPath(c.host)) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  }
  // Drive z: is the host's own root, and the case-insensitive search applies there too: BIN finds
  // bin.
  EXPECT_EQ(local_Host(u"z:\\usr\\BIN"), "/usr/bin");
  // 53 is ERROR_BAD_NETPATH and 3 is ERROR_PATH_NOT_FOUND: share names and the empty path have no
  // host counterpart.
  EXPECT_EQ(local_Host(u"\\\\server\\share\\x"), "<fail 53>");
  EXPECT_EQ(local_Host(u""), "<fail 3>");
  char tiny[4];
  // A result that does not fit is refused with an error, not cut short.
  EXPECT_FALSE(plat_ToHostPath(u"c:\\debug_log", tiny, sizeof(tiny)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(FilesPaths, HostPathsMapBack) {
  struct Case {
    std::string host;
    std::u16string path;
  };
  // Paths under the root's c and d folders go back to those drives. Others, even the registry
  // folder inside the root, are reached through z:. The x in "d/x/../y" need not exist.
  const Case cases[] = {
      {rootPath("c/DEBUG_LOG/WIN2000"), u"c:\\DEBUG_LOG\\WIN2000"},
      {rootPath("c"), u"c:\\"},
      {rootPath("d/x/../y"), u"d:\\y"},
      {"/work/main/build/bin/x.dll", u"z:\\work\\main\\build\\bin\\x.dll"},
      {rootPath("registry/HKLM"), u"z:" + test_W(rootPath("registry/HKLM").c_str())},
      {"/", u"z:\\"},
  };
  for (const Case& c : cases) {
    WCHAR out[512];
    ASSERT_TRUE(plat_FromHostPath(c.host.c_str(), out, 512)) << c.host;
    std::u16string expected = c.path;
    // The registry expectation is built from a host path and still has forward slashes, which must
    // become backslashes before the comparison.
    for (auto& ch : expected) {
      if (ch == u'/') ch = u'\\';
    }
    EXPECT_EQ(std::u16string(out), expected) << c.host;
  }
  WCHAR small[4];
  EXPECT_FALSE(plat_FromHostPath(rootPath("c/DEBUG_LOG").c_str(), small, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A relative host path belongs to no drive, so it is refused.
  EXPECT_FALSE(plat_FromHostPath("relative/x", small, 4));
}

TEST_F(FilesPaths, CurrentDirectoryAndFullPaths) {
  WCHAR out[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, out), 3u);
  EXPECT_EQ(std::u16string(out), u"c:\\");
  ASSERT_TRUE(CreateDirectoryW(u"c:\\Work", nullptr));
  EXPECT_FALSE(SetCurrentDirectoryW(u"c:\\missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The folder was created as Work, yet the current directory reports WORK: the caller's spelling
  // is kept and the drive letter becomes lower case.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\WORK"));
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, out), 7u);
  EXPECT_EQ(std::u16string(out), u"c:\\WORK");
  EXPECT_EQ(GetCurrentDirectoryW(3, out), 8u) << "a short buffer asks for the size with the NUL";
  struct Case {
    const WCHAR* path;
    const WCHAR* full;
    const WCHAR* file;
  };
  // Full paths are worked out from text, as none of these files exist. A trailing backslash stays
  // and leaves no file part, so the pointer must come back null.
  const Case cases[] = {
      {u"a.ini", u"c:\\WORK\\a.ini", u"a.ini"},
      {u"..\\b\\c.txt", u"c:\\b\\c.txt", u"c.txt"},
      {u"\\x\\y", u"c:\\x\\y", u"y"},
      {u"d:/q/./r", u"d:\\q\\r", u"r"},
      {u"sub\\", u"c:\\WORK\\sub\\", nullptr},
  };
  for (const Case& c : cases) {
    LPWSTR filePart = nullptr;
    DWORD length = GetFullPathNameW(c.path, MAX_PATH, out, &filePart);
    EXPECT_EQ(std::u16string(out), c.full);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(c.full));
    if (c.file) {
      ASSERT_NE(filePart, nullptr);
      EXPECT_EQ(std::u16string(filePart), c.file);
    } else {
      EXPECT_EQ(filePart, nullptr);
    }
  }
  // The current directory c:\WORK is matched to the folder on disk, so the host path says Work.
  EXPECT_EQ(local_Host(u"x.txt"), rootPath("c/Work/x.txt"));
}

TEST_F(FilesPaths, FixedFoldersAndEnvironment) {
  WCHAR out[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryW(out, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(out), u"c:\\windows\\system32");
  EXPECT_TRUE(std::filesystem::is_directory(rootPath("c/windows/system32")));
  // c:\windows has 10 characters. A buffer of 5 is too small, so the answer is 11, the size needed
  // with the NUL.
  EXPECT_EQ(GetWindowsDirectoryW(out, 5), 11u);
  EXPECT_EQ(GetTempPathW(MAX_PATH, out), 8u);
  EXPECT_EQ(std::u16string(out), u"c:\\temp\\");
  EXPECT_TRUE(std::filesystem::is_directory(rootPath("c/temp")));

  EXPECT_EQ(GetEnvironmentVariableW(u"windir", out, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(out), u"c:\\windows");
  // The variable holds c:\temp without the trailing backslash that GetTempPathW adds: 7 characters
  // plus the NUL make 8.
  EXPECT_EQ(GetEnvironmentVariableW(u"TeMp", out, 3), 8u);
  EXPECT_EQ(GetEnvironmentVariableW(u"NO_SUCH_VAR", out, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  plat_SetUserName(u"bob");
  // An unknown name stays in place with its percent signs. The count includes the NUL: 12 for the
  // profile folder, 1 for the backslash, 9 for %unknown%, 10 for c:\windows, 2 for \x and 1 make
  // 35.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%USERPROFILE%\\%unknown%%SystemRoot%\\x", out, MAX_PATH), 35u);
  EXPECT_EQ(std::u16string(out), u"c:\\Users\\bob\\%unknown%c:\\windows\\x");
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%TEMP%", out, 4), 8u);
  ASSERT_TRUE(SetEnvironmentVariableW(u"DRV_X", u"1"));
  EXPECT_EQ(GetEnvironmentVariableW(u"drv_x", out, MAX_PATH), 1u);
  // A null value deletes the variable.
  ASSERT_TRUE(SetEnvironmentVariableW(u"DRV_X", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"DRV_X", out, MAX_PATH), 0u);
}

}  // namespace
