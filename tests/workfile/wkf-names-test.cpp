// Where new work files are made, and which listed paths count as ours.
#include <string>

#include "wkf-test-support.h"

namespace {

using NamesTest = MachineTest;

// Gives the path up to its last backslash, without it: c:\temp\VTP1.tmp gives c:\temp.
std::u16string local_Folder(const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); }

// With no backslash, rfind gives npos, which wraps to 0 when 1 is added, so the whole path comes
// back.
std::u16string local_Leaf(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }

// Stricter on case than wkf_IsOwnTempName, which also takes vtpab.TMP, but looser on length, as it
// sets no upper limit on the digits. The least size of 8 is the prefix, one digit and the
// extension.
bool local_IsTempLeaf(const std::u16string& leaf) {
  if (leaf.size() < 8 || leaf.substr(0, 3) != u"VTP" || leaf.substr(leaf.size() - 4) != u".tmp") return false;
  // Adding 4 to i keeps the extension out: VTP1A.tmp has 9 characters, so only places 3 and 4 are
  // checked.
  for (size_t i = 3; i + 4 < leaf.size(); ++i) {
    WCHAR c = leaf[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

}  // namespace

TEST_F(NamesTest, FallsThroughTheFourFoldersToTheLastResortName) {
  ASSERT_TRUE(CreateDirectoryW(u"c:\\work", nullptr));
  // The current folder must differ from the other three, or falling through to it could not be
  // told apart.
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\work"));
  // Each case expects the first folder that does not fail, in the order temporary, Windows,
  // system, current. The last case fails all but the first, which must make no difference.
  const struct {
    DWORD failing;
    const char16_t* folder;
  } cases[] = {
      {0, u"c:\\temp"},
      {PLAT_FOLDER_TEMP, u"c:\\windows"},
      {PLAT_FOLDER_TEMP | PLAT_FOLDER_WINDOWS, u"c:\\windows\\system32"},
      {PLAT_FOLDER_TEMP | PLAT_FOLDER_WINDOWS | PLAT_FOLDER_SYSTEM, u"c:\\work"},
      {PLAT_FOLDER_WINDOWS | PLAT_FOLDER_SYSTEM | PLAT_FOLDER_CURRENT, u"c:\\temp"},
  };
  for (const auto& c : cases) {
    plat_FailFolderGetters(c.failing);
    WCHAR name[MAX_PATH] = {};
    ASSERT_EQ(spf_MakeTempFileName(name), 1);
    std::u16string made = name;
    std::string label(made.begin(), made.end());
    EXPECT_EQ(local_Folder(made), c.folder) << label;
    EXPECT_TRUE(local_IsTempLeaf(local_Leaf(made))) << label;
    EXPECT_TRUE(wkft_Exists(name)) << label;  // the name's file is made empty
    EXPECT_EQ(wkft_ReadFile(name), "") << label;
    // The maker and the check have to agree, since the cleanup deletes only files whose names pass
    // this check. The case in c:\work shows that the current folder counts too.
    EXPECT_TRUE(wkf_IsOwnTempName(name)) << label;
  }
  plat_FailFolderGetters(PLAT_FOLDER_TEMP | PLAT_FOLDER_WINDOWS | PLAT_FOLDER_SYSTEM | PLAT_FOLDER_CURRENT);
  WCHAR name[MAX_PATH] = {};
  ASSERT_EQ(spf_MakeTempFileName(name), 1);
  EXPECT_EQ(std::u16string(name), u"c:\\vtqrn.tmp");
  EXPECT_EQ(spf_MakeTempFileName(nullptr), 0);

  // A work file still works under the last-resort name.
  WorkFile work{};
  wkf_Reset(&work, FALSE, nullptr);
  ASSERT_EQ(wkf_Create(&work), 0);
  EXPECT_EQ(std::u16string(work.name), u"c:\\vtqrn.tmp");
  EXPECT_EQ(wkf_Write(&work, "abc", 3), 3);
  EXPECT_EQ(wkf_Delete(&work), 0);
  plat_FailFolderGetters(0);
}

TEST_F(NamesTest, AFolderThatCannotHoldTheFileIsPassedOver) {
  // The temporary folder is a file: its name can be had, but no file made in it.
  WCHAR windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/temp"), "not a folder"));
  WCHAR name[MAX_PATH] = {};
  ASSERT_EQ(spf_MakeTempFileName(name), 1);
  EXPECT_EQ(local_Folder(name), u"c:\\windows");
}

TEST_F(NamesTest, OwnNamesOnly) {
  WCHAR windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  // The current folder is one whose files count as ours, so it is set to a folder already in the
  // list; c:\other then stays outside.
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\windows"));
  // One to four hex digits are taken, in either case, and only directly inside a known folder.
  // Dotted paths are refused as written, even c:\temp\.\VTP1.tmp, which leads back to the
  // temporary folder.
  const struct {
    const char16_t* path;
    bool own;
  } cases[] = {
      {u"c:\\temp\\VTP1.tmp", true},
      {u"c:\\temp\\VTPFFFF.tmp", true},
      {u"C:\\TEMP\\vtpab.TMP", true},
      {u"c:\\windows\\VTP2.tmp", true},
      {u"c:\\windows\\system32\\VTP3.tmp", true},
      {u"C:\\VTQRN.TMP", true},
      {u"c:\\temp\\VTP.tmp", false},
      {u"c:\\temp\\VTP12345.tmp", false},
      {u"c:\\temp\\VTPG.tmp", false},
      {u"c:\\temp\\VTP1.tmp.exe", false},
      {u"c:\\temp\\XYZ1.tmp", false},
      {u"c:\\temp\\sub\\VTP1.tmp", false},
      {u"c:\\temp\\..\\VTP1.tmp", false},
      {u"c:\\temp\\.\\VTP1.tmp", false},
      {u"c:\\other\\VTP1.tmp", false},
      {u"VTP1.tmp", false},
      {u"", false},
      {u"c:\\users\\me\\documents\\thesis.doc", false},
  };
  for (const auto& c : cases) {
    std::u16string p = c.path;
    // Comparing with FALSE turns the result into a bool, so that any nonzero value counts as true.
    EXPECT_EQ(wkf_IsOwnTempName(c.path) != FALSE, c.own) << std::string(p.begin(), p.end());
  }
  EXPECT_FALSE(wkf_IsOwnTempName(nullptr));
}

TEST_F(NamesTest, ScriptedFolderFailuresEndWithTheMachineFacts) {
  WCHAR buffer[MAX_PATH];
  plat_FailFolderGetters(PLAT_FOLDER_SYSTEM | PLAT_FOLDER_CURRENT);
  // Cleared first, so the error read below can only come from the failing call.
  SetLastError(0);
  EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 0u);
  EXPECT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_GT(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
  // Resetting the machine facts also lifts the scripted failures, so both getters that failed
  // above work again.
  plat_ResetMachineFacts();
  EXPECT_GT(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
  EXPECT_GT(GetCurrentDirectoryW(MAX_PATH, buffer), 0u);
}
