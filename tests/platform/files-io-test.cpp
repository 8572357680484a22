// Files: dispositions and their last-error codes, sharing between open
// handles, deletion while open, the no-follow open, reads, writes, the file
// pointer, attributes, search, temporary names and read-only mappings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

class FilesIo : public MachineTest {};

// Passing zero for flags means FILE_ATTRIBUTE_NORMAL. A caller that passes only a FILE_FLAG_ value
// gets just that, with no attribute added. A handle that comes back is the caller's to close.
HANDLE local_Open(const WCHAR* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(path, access, share, nullptr, disposition, flags ? flags : FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Makes a path printable in a failure message. Every UTF-16 unit from 0x80 up becomes one question
// mark, so a surrogate pair gives two. The text must be non-null and end in a zero.
std::string local_Narrow(const WCHAR* text) {
  std::string out;
  for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// Replacing a file, empty or not, leaves it empty, archive only (or with the
// attributes asked for), and moves its last-write time; a new file starts
// with the attributes asked for.
TEST_F(FilesIo, AReplacedFileIsEmptyWithTheNewAttributesAndANewWriteTime) {
  // A null before and an empty one are different cases: the first leaves no file, the second
  // plants a file of zero bytes. The attributes go in as the flags of the open, and expected is
  // what the name reports once the handle is closed.
  struct Case {
    const char* before;  // nullptr: no file
    DWORD disposition;
    DWORD attributes;
    DWORD expected;
  };
  // Planted files start hidden and system. The CREATE_ALWAYS rows expect these replaced by the
  // requested attributes plus archive, while the TRUNCATE_EXISTING rows expect them kept and the
  // argument ignored.
  const Case cases[] = {
      {"", CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
      {"old", CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
      {"", CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {"old", TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"", TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
      {nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE},
  };
  const WCHAR* path = u"c:\\replaced.bin";
  for (const Case& c : cases) {
    const std::string label = std::string(c.before ? c.before : "<none>") + " " + std::to_string(c.disposition);
    // The file of the row before would make CREATE_NEW fail and turn a row without a file into a
    // replacement. Removing a name that is not there is no error.
    std::filesystem::remove(rootPath("c/replaced.bin"));
    FILETIME old{};
    if (c.before) {
      ASSERT_TRUE(test_WriteHostFile(rootPath("c/replaced.bin"), c.before));
      ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
      // A write time well in the past, so that any new one is later.
      HANDLE file = local_Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      // The high half alone places the time in November 2014, as a FILETIME counts 100-nanosecond
      // steps from 1601.
      old.dwHighDateTime = 0x01D00000;
      ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
      // This handle shares nothing, so the open under test would meet a sharing violation if it
      // were still held.
      ASSERT_TRUE(CloseHandle(file));
    }
    HANDLE file = local_Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition, c.attributes);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << label;
    FILETIME written{};
    // Nothing is written through the handle, so a later time than the planted one can only come
    // from the open itself.
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_EQ(test_ReadHostFile(rootPath("c/replaced.bin")), "") << label;
    EXPECT_EQ(GetFileAttributesW(path), c.expected) << label;
    // Without a planted file there is no earlier time to compare with, and old is still zero.
    if (c.before) {
      EXPECT_GT(CompareFileTime(&written, &old), 0) << label;
    }
  }
}

// Takes each disposition with and without a file in place, then the refusals that come from the
// path or the arguments.
TEST_F(FilesIo, CreateDispositionTable) {
  // The content in after is compared only when a file should be there. In the two rows that
  // neither find nor make one, it is just a filler.
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    std::string after;  // file content afterwards
  };
  // CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS on success too, so the last error
  // tells a caller whether the file was there before. The handle alone does not.
  const Case cases[] = {
      {CREATE_NEW, false, true, NO_ERROR, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, NO_ERROR, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {OPEN_EXISTING, true, true, NO_ERROR, "old"},
      {OPEN_ALWAYS, false, true, NO_ERROR, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(rootPath("c/case.bin"));
    if (c.exists) test_WriteHostFile(rootPath("c/case.bin"), "old");
    // A marker no row expects: a successful open has to set the code to NO_ERROR itself, or 12345
    // would still be there.
    SetLastError(12345);
    HANDLE file = local_Open(u"c:\\case.bin", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " exists " << c.exists;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists " << c.exists;
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(file));
    }
    if (c.opens || c.exists) {
      EXPECT_EQ(test_ReadHostFile(rootPath("c/case.bin")), c.after);
    }
  }
  // A missing folder gives ERROR_PATH_NOT_FOUND whatever the disposition, as CREATE_ALWAYS makes
  // the file but not the folders above it.
  EXPECT_EQ(local_Open(u"c:\\no\\such\\x.bin", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(local_Open(u"c:\\no\\x.bin", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Truncating needs GENERIC_WRITE. No x.bin exists, yet the answer is not ERROR_FILE_NOT_FOUND,
  // so the arguments are judged before the name is looked up.
  EXPECT_EQ(local_Open(u"c:\\x.bin", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The dispositions run from 1 to 5, so 9 is none of them.
  EXPECT_EQ(local_Open(u"c:\\x.bin", GENERIC_READ, 0, 9), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The question mark is a wildcard and cannot be part of a file's name.
  EXPECT_EQ(local_Open(u"c:\\a?.bin", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(local_Open(u"c:\\", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "a folder is no file";
  // Handles that opened were closed in the loop, so a count above zero would mean that a refused
  // open kept one.
  EXPECT_EQ(plat_HandleCount(PLAT_HK_FILE), 0u);
}

// Sharing is checked both ways: the second open's access must be allowed by the first's share
// mode, and the first's access by the second's.
TEST_F(FilesIo, SharingModesBetweenHandles) {
  test_WriteHostFile(rootPath("c/job.spl"), "data");
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // Take W with SR, then R with SR. The first allows the reading, but the second does not allow
  // the writing already going on, so it is refused. With SRW as the second share mode it opens.
  static constexpr Case kCases[] = {
      {RW, 0, R, SRW, false},     // held by another job
      {R, 0, R, SRW, false},      {R, SR, R, SR, true},   {R, SR, R, SRW, true},  {R, SR, W, SRW, false},
      {W, SR, R, SRW, true},      {W, SR, R, SR, false},  // the second must share the first's writing
      {RW, SRW, RW, SRW, true},   {W, SW, W, SW, true},   {R, SR, RW, SRW, false},
      {0, 0, RW, 0, true},        // attribute-only opens take no part in sharing
  };
  for (const Case& c : kCases) {
    HANDLE first = local_Open(u"c:\\job.spl", c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The other spelling has to reach the same file, or the two handles would never be compared.
    HANDLE second = local_Open(u"c:\\JOB.SPL", c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
        << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
  }
  // A refused CREATE_ALWAYS leaves the held file whole.
  HANDLE held = local_Open(u"c:\\job.spl", GENERIC_READ, 0, OPEN_EXISTING);
  // The share check must come before the truncation, otherwise the refused call would already have
  // emptied the file.
  EXPECT_EQ(local_Open(u"c:\\job.spl", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(test_ReadHostFile(rootPath("c/job.spl")), "data");
  CloseHandle(held);
}

// Deleting and renaming both count as delete access, which each open handle has to share.
TEST_F(FilesIo, DeleteWhileOpenNeedsShareDelete) {
  test_WriteHostFile(rootPath("c/work.tmp"), "abc");
  HANDLE file = local_Open(u"c:\\work.tmp", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileW(u"c:\\work.tmp"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileExW(u"c:\\work.tmp", u"c:\\other.tmp", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(file);
  file = local_Open(u"c:\\work.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  // The handle shares deletion, so the call succeeds while it is open. The name is looked for only
  // after the close, since Windows may keep a deleted file until its last handle goes.
  EXPECT_TRUE(DeleteFileW(u"c:\\WORK.TMP"));
  CloseHandle(file);
  EXPECT_FALSE(std::filesystem::exists(rootPath("c/work.tmp")));
  EXPECT_FALSE(DeleteFileW(u"c:\\work.tmp"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(u"c:\\nofolder\\work.tmp"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // The flag ties the file's life to the handle: the host sees the file while it is open and no
  // longer sees it after CloseHandle, with no DeleteFileW call.
  file = local_Open(u"c:\\gone.tmp", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(std::filesystem::exists(rootPath("c/gone.tmp")));
  CloseHandle(file);
  EXPECT_FALSE(std::filesystem::exists(rootPath("c/gone.tmp")));
}

TEST_F(FilesIo, NoFollowOpenRefusesAPlantedLink) {
  test_WriteHostFile(rootPath("c/secret.txt"), "secret");
  std::filesystem::create_directories(rootPath("c/DEBUG_LOG"));
  std::filesystem::create_symlink(rootPath("c/secret.txt"), rootPath("c/DEBUG_LOG/trace.txt"));
  // OPEN_ALWAYS and CREATE_ALWAYS could also make a file, but the link already takes the name, so
  // they have to be refused like the others.
  for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    HANDLE file = local_Open(u"c:\\DEBUG_LOG\\trace.txt", GENERIC_WRITE, FILE_SHARE_READ, disposition,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << disposition;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
  }
  // Two of the dispositions would have emptied the target through the link, so intact text shows
  // that the refusal came before any change.
  EXPECT_EQ(test_ReadHostFile(rootPath("c/secret.txt")), "secret");
  // Asking by name describes the link itself and not the file it points to.
  EXPECT_TRUE(GetFileAttributesW(u"c:\\DEBUG_LOG\\trace.txt") & FILE_ATTRIBUTE_REPARSE_POINT);
  // Without the flag the link is followed, as the system follows one.
  HANDLE file = local_Open(u"c:\\DEBUG_LOG\\trace.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // A plain file opens with the flag.
  file = local_Open(u"c:\\secret.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// One handle carries its file pointer through the whole sequence, so the order of the steps
// matters.
TEST_F(FilesIo, ReadWriteSeekAndSize) {
  HANDLE file = local_Open(u"c:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(GetFileSize(file, nullptr), 10u);
  // Four back from the end of ten bytes is offset 6. The read of 16 then gets only the four bytes
  // left and stops at 10.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ(done, 0u) << "end of file reads nothing and succeeds";
  // From offset 10, going back 20 would land at -10, which is refused.
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
  // The file is cut at the pointer, so after the seek to 3 only "012" is left.
  ASSERT_TRUE(SetEndOfFile(file));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 3);
  OVERLAPPED at{};
  // The offset in the OVERLAPPED overrides the pointer, which stands at 3, the new end of file.
  // Two bytes from offset 1 are "12".
  at.Offset = 1;
  ASSERT_TRUE(ReadFile(file, buffer, 2, &done, &at));
  EXPECT_EQ(std::string(buffer, 2), "12");
  FILETIME written{};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  EXPECT_NE(written.dwHighDateTime, 0u);
  // The third field is the day of the week, which the conversion ignores. The stamp is 15 June
  // 2021, 08:30.
  SYSTEMTIME stamp{2021, 6, 0, 15, 8, 30, 0, 0};
  FILETIME stampTime{};
  ASSERT_TRUE(SystemTimeToFileTime(&stamp, &stampTime));
  // Set after the last write and truncation, so the exact comparison below also shows that closing
  // does not put a newer time in its place.
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &stampTime));
  CloseHandle(file);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"c:\\data.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &stampTime), 0);
  EXPECT_EQ(test_ReadHostFile(rootPath("c/data.bin")), "012");

  file = local_Open(u"c:\\data.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // The access asked for at the open decides this, not the file's attributes.
  EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(file);
  // The handle is already closed here, and its old value must be rejected.
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesIo, AttributesFoldersMoveCopy) {
  EXPECT_EQ(GetFileAttributesW(u"c:\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"c:\\none\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryW(u"c:\\Logs", nullptr));
  // Names differing only in case are the same folder, so this is a second creation.
  EXPECT_FALSE(CreateDirectoryW(u"c:\\LOGS", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(u"c:\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs"), FILE_ATTRIBUTE_DIRECTORY);
  test_WriteHostFile(rootPath("c/Logs/a.log"), "12345");
  // The file was made on the host and never given attributes here, and such a file reports
  // archive.
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs\\A.LOG"), FILE_ATTRIBUTE_ARCHIVE);
  // Read-only blocks both opening for writing and deleting, each with ERROR_ACCESS_DENIED rather
  // than a sharing error.
  ASSERT_TRUE(SetFileAttributesW(u"c:\\logs\\a.log", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs\\a.log"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(local_Open(u"c:\\logs\\a.log", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(u"c:\\logs\\a.log"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Lifts read-only so that the move and the delete below can work. An explicit NORMAL is then
  // reported as such and does not fall back to archive.
  ASSERT_TRUE(SetFileAttributesW(u"c:\\logs\\a.log", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"c:\\logs\\a.log"), FILE_ATTRIBUTE_NORMAL);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"c:\\logs\\a.log", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);

  // TRUE means fail if the target exists, so the same call works once and then fails.
  EXPECT_TRUE(CopyFileW(u"c:\\logs\\a.log", u"c:\\logs\\b.log", TRUE));
  EXPECT_FALSE(CopyFileW(u"c:\\logs\\a.log", u"c:\\logs\\b.log", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // For a target that exists, a move reports ERROR_ALREADY_EXISTS where the copy above reported
  // ERROR_FILE_EXISTS.
  EXPECT_FALSE(MoveFileExW(u"c:\\logs\\a.log", u"c:\\logs\\b.log", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The move takes a.log away, leaving b.log as the only file that keeps the folder from being
  // removed.
  EXPECT_TRUE(MoveFileExW(u"c:\\logs\\a.log", u"c:\\logs\\b.log", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(test_ReadHostFile(rootPath("c/Logs/b.log")), "12345");
  EXPECT_FALSE(RemoveDirectoryW(u"c:\\logs"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(DeleteFileW(u"c:\\logs\\b.log"));
  EXPECT_TRUE(RemoveDirectoryW(u"c:\\logs"));
}

TEST_F(FilesIo, FindFirstFileWildcards) {
  std::filesystem::create_directories(rootPath("c/fonts/Sub"));
  for (const char* name : {"Arial.TTF", "arialbd.ttf", "Cour.ttf", "readme", "a1.pfm", "ab.pfm"}) {
    test_WriteHostFile(rootPath(std::string("c/fonts/") + name), "x");
  }
  struct Case {
    const WCHAR* pattern;
    std::u16string names;  // in order, separated by '|'
  };
  // Names match without regard to case and come back in caseless order after the dot entries: a1,
  // ab, then Arial, as 1 comes before b and b before r. The pattern readme.* also matches a name
  // with no extension.
  const Case cases[] = {
      {u"c:\\fonts\\*.ttf", u"Arial.TTF|arialbd.ttf|Cour.ttf"},
      {u"c:\\FONTS\\ARIAL*", u"Arial.TTF|arialbd.ttf"},
      {u"c:\\fonts\\a?.pfm", u"a1.pfm|ab.pfm"},
      {u"c:\\fonts\\*", u".|..|a1.pfm|ab.pfm|Arial.TTF|arialbd.ttf|Cour.ttf|readme|Sub"},
      {u"c:\\fonts\\readme.*", u"readme"},
      {u"c:\\fonts\\COUR.TTF", u"Cour.ttf"},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(c.pattern, &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already delivered the first match, so the loop only adds the later ones.
    std::u16string names = data.cFileName;
    while (FindNextFileW(find, &data)) names += u"|" + std::u16string(data.cFileName);
    // Tells a search that ran out of names from one that broke off.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(names, c.names);
  }
  WIN32_FIND_DATAW data{};
  // Without a wildcard the pattern names the folder itself, not what is in it.
  HANDLE find = FindFirstFileW(u"c:\\fonts\\sub", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  // No match in a folder that exists is ERROR_FILE_NOT_FOUND, while a missing folder is
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(u"c:\\fonts\\*.xyz", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"c:\\nothere\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(plat_HandleCount(PLAT_HK_FIND), 0u);
}

TEST_F(FilesIo, TempFileNamesAreCreated) {
  WCHAR folder[MAX_PATH], name[MAX_PATH], second[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // A number of zero asks the call to pick an unused one and to create the file, which reserves
  // the name.
  UINT number = GetTempFileNameW(folder, u"DRVX", 0, name);
  ASSERT_NE(number, 0u);
  UINT other = GetTempFileNameW(folder, u"DRV", 0, second);
  ASSERT_NE(other, 0u);
  EXPECT_NE(std::u16string(name), std::u16string(second));
  std::u16string text = name;
  // The folder with its final backslash is eight characters long, so eleven reach to the end of a
  // three-letter prefix.
  EXPECT_EQ(text.substr(0, 11), u"c:\\temp\\DRV");
  EXPECT_EQ(text.substr(text.size() - 4), u".tmp");
  EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "the file is made";
  // A given number goes into the name in hexadecimal without padding, so 0x1F becomes 1F, and it
  // is also the return value.
  EXPECT_EQ(GetTempFileNameW(u"c:\\temp", u"ab", 0x1F, name), 0x1Fu);
  EXPECT_EQ(std::u16string(name), u"c:\\temp\\ab1F.tmp");
  EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "a given number makes no file";
  EXPECT_EQ(GetTempFileNameW(u"c:\\missing", u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // The short form is the long name unchanged, and the returned length leaves out the terminator.
  EXPECT_EQ(GetShortPathNameW(second, name, MAX_PATH), std::char_traits<char16_t>::length(second));
  EXPECT_EQ(std::u16string(name), std::u16string(second));
}

TEST_F(FilesIo, ReadOnlyMapping) {
  // The size passes 65536, the 64K step that view offsets must keep to, so a second view can start
  // inside the file. The Z marks its first byte.
  std::string bytes(70000, 'a');
  bytes[65536] = 'Z';
  test_WriteHostFile(rootPath("c/model.ddd"), bytes);
  HANDLE file = local_Open(u"c:\\model.ddd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Zero for both size halves takes the file's current size.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(CloseHandle(file)) << "the mapping outlives the file handle";
  // A length of zero maps everything from the offset to the end, here all 70000 bytes.
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 70000), bytes);
  auto* tail = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 10));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail[0], 'Z');
  // Offset 100 is not a multiple of 64K.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 100, 10), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
  // A view cannot ask for more than the PAGE_READONLY the mapping was made with.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_EQ(view[1], 'a') << "a view outlives its mapping";
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(UnmapViewOfFile(tail));
  // The address stopped being a view with the first call, so a second one has to fail.
  EXPECT_FALSE(UnmapViewOfFile(view));

  test_WriteHostFile(rootPath("c/empty.ddd"), "");
  file = local_Open(u"c:\\empty.ddd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // With no size given, an empty file would make a mapping of zero bytes, which is refused.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  CloseHandle(file);
}

TEST_F(FilesIo, AnsiTempNamesAndOpenFile) {
  char folder[MAX_PATH], name[MAX_PATH];
  // On success the length leaves out the terminator. With too small a buffer, as in the call with
  // 4, the answer is the size needed with the terminator, so 9 instead of 8.
  ASSERT_EQ(GetTempPathA(MAX_PATH, folder), 8u);
  EXPECT_STREQ(folder, "c:\\temp\\");
  EXPECT_EQ(GetTempPathA(4, folder), 9u);
  ASSERT_NE(GetTempFileNameA("c:\\temp\\", "ddm", 0, name), 0u);
  EXPECT_EQ(std::string(name).substr(0, 11), "c:\\temp\\ddm");

  OFSTRUCT info{};
  // The 1 only signals success. OF_EXIST leaves no file open, so there is nothing to close.
  EXPECT_EQ(OpenFile(name, &info, OF_EXIST), 1) << "the temporary file exists";
  EXPECT_EQ(std::string(info.szPathName), std::string(name));
  EXPECT_EQ(OpenFile("c:\\temp\\missing.dll", &info, OF_EXIST), HFILE_ERROR);
  // OpenFile reports its error in the structure, so the checks read it from there.
  EXPECT_EQ(info.nErrCode, ERROR_FILE_NOT_FOUND);
  HFILE opened = OpenFile(name, &info, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(opened, HFILE_ERROR);
  // An HFILE is a 32-bit integer and is widened to pointer size before it can serve as a HANDLE.
  HANDLE file = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(opened));
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "ok", 2, &written, nullptr));
  // The exclusive handle is still open, so even a reader is kept out.
  EXPECT_EQ(OpenFile(name, &info, OF_READ), HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(CloseHandle(file));
  // OF_DELETE needs the handle above closed first. Like OF_EXIST, it returns 1 and no handle.
  EXPECT_EQ(OpenFile(name, &info, OF_DELETE), 1);
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

// What a name leads to is looked at once it is open: a FIFO opens at once
// (no writer needed), and the handle and the attributes say what it is.
TEST_F(FilesIo, FifosAndDevicesAreNoFiles) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/file.txt"), "text"));
  ASSERT_EQ(mkfifo(rootPath("c/fifo").c_str(), 0600), 0);
  // The device flag is checked twice, once through the open handle and once by name. The z: rows
  // reach the host's own character devices.
  struct Case {
    const WCHAR* path;
    DWORD access;
    DWORD type;
    bool device;
  } const kCases[] = {
      {u"c:\\file.txt", GENERIC_READ, FILE_TYPE_DISK, false},
      {u"c:\\fifo", GENERIC_READ, FILE_TYPE_PIPE, true},
      {u"c:\\fifo", GENERIC_READ | GENERIC_WRITE, FILE_TYPE_PIPE, true},
      {u"z:\\dev\\null", GENERIC_READ, FILE_TYPE_CHAR, true},
      {u"z:\\dev\\zero", GENERIC_READ, FILE_TYPE_CHAR, true},
  };
  for (const Case& c : kCases) {
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so the work is
    // done under a time limit.
    const bool answered = test_RunsWithin(10, [&] {
      HANDLE file = local_Open(c.path, c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
      if (file == INVALID_HANDLE_VALUE) return false;
      BY_HANDLE_FILE_INFORMATION info{};
      const bool ok = GetFileType(file) == c.type && GetFileInformationByHandle(file, &info) &&
                      ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) == c.device;
      // A read of the FIFO answers at once too.
      char byte = 0;
      // The read's result is ignored, since with no writer there is nothing to get. What counts is
      // that the call returns, with at most one byte.
      DWORD got = 1;
      if (c.type == FILE_TYPE_PIPE) ReadFile(file, &byte, 1, &got, nullptr);
      CloseHandle(file);
      return ok && got <= 1;
    });
    EXPECT_TRUE(answered) << local_Narrow(c.path);
    const DWORD attributes = GetFileAttributesW(c.path);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << local_Narrow(c.path);
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_DEVICE) != 0, c.device) << local_Narrow(c.path);
  }
  // FILE_TYPE_UNKNOWN can also be a plain answer, so the last error is cleared first to show that
  // this call set it.
  SetLastError(0);
  EXPECT_EQ(GetFileType(nullptr), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Copying takes only a regular file.
  EXPECT_TRUE(test_RunsWithin(10, [] { return !CopyFileW(u"c:\\fifo", u"c:\\copy", FALSE); }));
}
