// The registry list of work files and the cleanup of the files a job left
// behind: key names, the time stamp, which entries and files go, and files
// held open by another process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wkf-test-support.h"

namespace {

class ListTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    wkf_SetRegistryRoot(WKF_DEFAULT_ROOT);
  }
  void TearDown() override {
    wkf_SetRegistryRoot(WKF_DEFAULT_ROOT);
    MachineTest::TearDown();
  }
  static std::u16string defaultValue(const std::u16string& key) {
    WCHAR value[128] = {};
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS) {
      return u"<none>";
    }
    return value;
  }
  static void makeFile(const WCHAR* path, const std::string& bytes = "x") {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
  }
};

}  // namespace

TEST_F(ListTest, EntryNameAndTimeStampUnderTheDefaultRoot) {
  EXPECT_EQ(std::u16string(WKF_DEFAULT_ROOT), u"Software\\Velmora Tesk\\VT QRN Printer Driver\\");
  SYSTEMTIME fixed{2026, 12, 6, 19, 8, 5, 9, 0};
  plat_SetFixedTime(&fixed, 0);
  ASSERT_EQ(wkf_AddTempFileEntry(u"C:\\Temp\\VTP7.tmp"), 0);
  const std::u16string key = u"Software\\Velmora Tesk\\VT QRN Printer Driver\\TempFile\\C:/Temp/VTP7.tmp";
  EXPECT_EQ(defaultValue(key), u"[2026,12/19,08:05:09]");
  EXPECT_EQ(wkft_Subkeys(u"Software\\Velmora Tesk\\VT QRN Printer Driver\\TempFile"),
            std::vector<std::u16string>{u"C:/Temp/VTP7.tmp"});
  ASSERT_EQ(wkf_RemoveTempFileEntry(u"C:\\Temp\\VTP7.tmp"), 0);
  EXPECT_EQ(defaultValue(key), u"<none>");
  EXPECT_EQ(wkf_RemoveTempFileEntry(u"C:\\Temp\\VTP7.tmp"), -1);
  EXPECT_EQ(wkf_AddTempFileEntry(nullptr), -1);
}

TEST_F(ListTest, ARootFromTheModelMovesTheList) {
  EXPECT_EQ(wkf_SetRegistryRoot(nullptr), -1);
  ASSERT_EQ(wkf_SetRegistryRoot(u"Software\\Orim\\Orim Printer Driver Data\\"), 0);
  WorkFile work{};
  wkf_Reset(&work, FALSE, nullptr);
  ASSERT_EQ(wkf_Create(&work), 0);
  std::u16string entry(work.name);
  for (auto& c : entry) {
    if (c == u'\\') c = u'/';
  }
  EXPECT_EQ(wkft_Subkeys(u"Software\\Orim\\Orim Printer Driver Data\\TempFile"), std::vector<std::u16string>{entry});
  EXPECT_EQ(wkft_Subkeys(u"Software\\Velmora Tesk\\VT QRN Printer Driver\\TempFile"),
            std::vector<std::u16string>{u"<missing>"});
  ASSERT_EQ(wkf_Delete(&work), 0);
  EXPECT_TRUE(wkft_Subkeys(u"Software\\Orim\\Orim Printer Driver Data\\TempFile").empty());
}

TEST_F(ListTest, CleanupWithoutTheListKeyFails) { EXPECT_EQ(wkf_DeleteStaleFiles(), -1); }

TEST_F(ListTest, CleanupDeletesOnlyItsOwnFilesThatNoJobHolds) {
  ASSERT_TRUE(CreateDirectoryW(u"c:\\data", nullptr));
  WCHAR temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);  // makes c:\temp
  ASSERT_GT(GetWindowsDirectoryW(temp, MAX_PATH), 0u);
  ASSERT_TRUE(CreateDirectoryW(u"c:\\temp\\sub", nullptr));

  // A work file another job of this process holds open.
  WorkFile held{};
  wkf_Reset(&held, FALSE, nullptr);
  ASSERT_EQ(wkf_Create(&held), 0);

  const struct {
    const char16_t* path;
    bool make;       // the file exists
    bool readOnly;   // opens, but cannot be deleted
    bool deleted;    // expected: file gone
    bool listed;     // expected: entry kept
  } cases[] = {
      {u"c:\\temp\\VTP1A2B.tmp", true, false, true, false},    // a deletable work file
      {u"c:\\temp\\VTP9.tmp", false, false, false, false},     // missing file
      {u"C:\\TEMP\\vtpff.TMP", true, false, true, false},      // any case
      {u"c:\\vtqrn.tmp", true, false, true, false},            // the last-resort name
      {u"c:\\windows\\VTP3.tmp", true, false, true, false},    // the Windows folder
      {u"c:\\data\\important.txt", true, false, false, false}, // planted: not our name
      {u"c:\\data\\VTP5.tmp", true, false, false, false},      // our name, other folder
      {u"c:\\temp\\sub\\VTP6.tmp", true, false, false, false}, // not directly inside
      {u"c:\\temp\\..\\data\\VTP7.tmp", true, false, false, false},
      {u"c:\\temp\\VTPXYZ.tmp", true, false, false, false},    // not hex digits
      {u"c:\\temp\\VTP8.tmp", true, true, false, true},        // cannot be deleted: kept
  };
  for (const auto& c : cases) {
    if (c.make) {
      makeFile(c.path);
      if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesW(c.path, FILE_ATTRIBUTE_READONLY));
      }
    }
    ASSERT_EQ(wkf_AddTempFileEntry(c.path), 0);
  }
  ASSERT_EQ(wkf_DeleteStaleFiles(), 0);

  std::vector<std::u16string> left = wkft_Subkeys(wkft_ListKey());
  for (const auto& c : cases) {
    std::u16string entry(c.path);
    for (auto& ch : entry) {
      if (ch == u'\\') ch = u'/';
    }
    bool listed = std::find(left.begin(), left.end(), entry) != left.end();
    std::string label(entry.begin(), entry.end());
    EXPECT_EQ(listed, c.listed) << label;
    if (c.make) {
      EXPECT_EQ(!wkft_Exists(c.path), c.deleted) << label;
    }
  }
  // The held work file keeps its file; its entry is dropped.
  EXPECT_TRUE(wkft_Exists(held.name));
  EXPECT_EQ(left.size(), 1u);
  EXPECT_EQ(wkf_Write(&held, "still mine", 10), 10);
  wkf_Delete(&held);
  SetFileAttributesW(u"c:\\temp\\VTP8.tmp", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ListTest, CleanupOfDeletableFilesEmptiesTheList) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 4; ++i) {
    WorkFile work{};
    wkf_Reset(&work, FALSE, nullptr);
    ASSERT_EQ(wkf_Create(&work), 0);
    names.emplace_back(work.name);
    // A crashed job: the handle goes, the file and its entry stay.
    CloseHandle(work.file);
  }
  ASSERT_EQ(wkft_Subkeys(wkft_ListKey()).size(), 4u);
  ASSERT_EQ(wkf_DeleteStaleFiles(), 0);
  EXPECT_TRUE(wkft_Subkeys(wkft_ListKey()).empty());
  for (const auto& n : names) EXPECT_FALSE(wkft_Exists(n.c_str()));
}

TEST_F(ListTest, OpeningTheStreamCleansUp) {
  WorkFile work{};
  wkf_Reset(&work, FALSE, nullptr);
  ASSERT_EQ(wkf_Create(&work), 0);
  std::u16string name = work.name;
  CloseHandle(work.file);
  OutputStream* stream = ost_Create(nullptr);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(wkft_Exists(name.c_str()));  // creating does not clean
  EXPECT_EQ(ost_Open(stream, reinterpret_cast<HANDLE>(1), nullptr, nullptr, 0), 0);
  EXPECT_FALSE(wkft_Exists(name.c_str()));
  EXPECT_TRUE(wkft_Subkeys(wkft_ListKey()).empty());
  ost_Detach(stream, 0);
  ost_Free(stream);
}

TEST_F(ListTest, AFileHeldByAnotherProcessIsKept) {
  WorkFile work{};
  wkf_Reset(&work, FALSE, nullptr);
  ASSERT_EQ(wkf_Create(&work), 0);
  std::u16string name = work.name;
  ASSERT_TRUE(CloseHandle(work.file));
  ASSERT_EQ(wkft_Subkeys(wkft_ListKey()).size(), 1u);

  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another job: holds the work file open without sharing until told to stop.
    HANDLE f = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    char c = f != INVALID_HANDLE_VALUE && WriteFile(f, "held", 4, &put, nullptr) ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(release[0], &c, 1) < 0) _exit(3);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // This process cannot open it either, nor delete it.
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(name.c_str()));
  // Creating it anew is refused before anything is truncated.
  EXPECT_EQ(spf_CreateFile(name.c_str(), 1), INVALID_HANDLE_VALUE);
  EXPECT_EQ(wkft_ReadFile(name.c_str()), "held");
  EXPECT_EQ(wkf_DeleteStaleFiles(), 0);
  EXPECT_TRUE(wkft_Exists(name.c_str()));
  EXPECT_TRUE(wkft_Subkeys(wkft_ListKey()).empty());
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Once the other job is gone the file can be removed.
  EXPECT_TRUE(DeleteFileW(name.c_str()));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}
