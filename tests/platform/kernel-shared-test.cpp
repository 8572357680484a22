// Named objects, waits and atoms across processes: the test and test_xpeer
// on one machine root. Security descriptors as records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "machine-fixture.h"
#include "peer-process.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

class SharedObjects : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(test_PeerStart(&peer_, "test_xpeer", {}));
  }
  void TearDown() override {
    test_PeerKill(&peer_);
    MachineTest::TearDown();
  }
  // One command to the peer and its answer.
  std::string Ask(const std::string& command) {
    std::string answer;
    EXPECT_TRUE(test_PeerWriteLine(&peer_, command)) << command;
    EXPECT_TRUE(test_PeerReadLine(&peer_, &answer)) << command;
    return answer;
  }
  // The files of a name space folder ("Global" or "Session1").
  std::vector<std::string> Files(const std::string& space) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(rootPath("objects/" + space), ignored))
      names.push_back(entry.path().filename().string());
    return names;
  }

  PeerProcess peer_;
};

// The Everyone descriptor a program builds for its named objects.
struct EveryoneAttributes {
  SECURITY_DESCRIPTOR absolute{};
  alignas(4) BYTE acl[64] = {};
  PSID everyone = nullptr;
  std::vector<BYTE> relative;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  EveryoneAttributes() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    EXPECT_TRUE(AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPECT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(SetSecurityDescriptorGroup(&absolute, everyone, FALSE));
    EXPECT_TRUE(InitializeAcl(reinterpret_cast<PACL>(acl), sizeof acl, ACL_REVISION));
    EXPECT_TRUE(AddAccessAllowedAce(reinterpret_cast<PACL>(acl), ACL_REVISION, GENERIC_ALL, everyone));
    EXPECT_TRUE(SetSecurityDescriptorDacl(&absolute, TRUE, reinterpret_cast<PACL>(acl), FALSE));
    DWORD length = 0;
    EXPECT_FALSE(MakeSelfRelativeSD(&absolute, nullptr, &length));
    relative.resize(length);
    EXPECT_TRUE(MakeSelfRelativeSD(&absolute, relative.data(), &length));
    attributes.lpSecurityDescriptor = relative.data();
  }
  ~EveryoneAttributes() { FreeSid(everyone); }
};

TEST_F(SharedObjects, MutexExistsWhileAnyProcessHoldsIt) {
  EXPECT_EQ(Ask("mutex DrvMutex"), "created");
  HANDLE mine = CreateMutexW(nullptr, FALSE, u"DrvMutex");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the peer's mutex";
  EXPECT_TRUE(CloseHandle(mine));
  // The peer's handle keeps it; Local\ is the same name space.
  HANDLE again = CreateMutexW(nullptr, FALSE, u"Local\\DrvMutex");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  // A holder that dies lets go of it.
  test_PeerKill(&peer_);
  HANDLE after = CreateMutexW(nullptr, FALSE, u"DrvMutex");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "a new mutex once the holder died";
  // Within the process a mutex still waits, owns and releases.
  EXPECT_EQ(WaitForSingleObject(after, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(after));
  CloseHandle(after);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"DrvMutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The file a dead holder left is taken over by the next create and cut to
// the new object's head, whatever it held past it.
TEST_F(SharedObjects, AFileADeadHolderLeftIsTakenOverWhole) {
  const std::vector<std::string> before = Files("Global");
  EXPECT_EQ(Ask("mutex Global\\DrvLeftBehind"), "created");
  std::string file;
  for (const std::string& name : Files("Global"))
    if (std::find(before.begin(), before.end(), name) == before.end()) file = rootPath("objects/Global/" + name);
  ASSERT_FALSE(file.empty());
  test_PeerKill(&peer_);
  const std::string head = test_ReadHostFile(file);
  ASSERT_GE(head.size(), 20u);
  {
    std::ofstream tail(file, std::ios::binary | std::ios::app);
    tail << std::string(300, 'x');
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\DrvLeftBehind");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(test_ReadHostFile(file), head);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  // The file may stay for the next maker, but with no holder it is no object.
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Global\\DrvLeftBehind"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SharedObjects, MutexIsOwnedByOneProcessAtATime) {
  EXPECT_EQ(Ask("mutex DrvOwned"), "created");
  HANDLE mine = CreateMutexW(nullptr, FALSE, u"DrvOwned");
  ASSERT_NE(mine, nullptr);
  // The peer owns it: this process waits until the peer releases.
  EXPECT_EQ(Ask("wait DrvOwned 0"), "wait 0");
  EXPECT_EQ(WaitForSingleObject(mine, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Ask("release DrvOwned"), "done");
  EXPECT_EQ(WaitForSingleObject(mine, 5000), WAIT_OBJECT_0);
  // Now this process owns it (recursively) and the peer waits in vain.
  EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
  EXPECT_EQ(Ask("wait DrvOwned 50"), "wait 258");
  EXPECT_EQ(Ask("release DrvOwned"), "error 288") << "the peer does not own it";
  EXPECT_TRUE(ReleaseMutex(mine));
  EXPECT_EQ(Ask("wait DrvOwned 50"), "wait 258") << "still owned once";
  EXPECT_TRUE(ReleaseMutex(mine));
  EXPECT_EQ(Ask("wait DrvOwned 5000"), "wait 0");
  // A peer that ends while it owns the mutex leaves it abandoned, not held.
  test_PeerKill(&peer_);
  EXPECT_EQ(WaitForSingleObject(mine, 5000), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(mine));
  EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0) << "released, not abandoned, this time";
  EXPECT_TRUE(ReleaseMutex(mine));
  CloseHandle(mine);
}

TEST_F(SharedObjects, NameSpacesAndKindsAreKeptApart) {
  EXPECT_EQ(Ask("mutex Global\\DrvSpace"), "created");
  // A session name and a global one of the same text are two objects.
  HANDLE local = CreateMutexW(nullptr, FALSE, u"DrvSpace");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // An event cannot take a mutex's name, in any process.
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Global\\DrvSpace"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(Ask("event DrvSpace 1 0"), "error 6");
  CloseHandle(local);
  // Another session does not see this one's names.
  plat_SetSessionId(2);
  HANDLE other = CreateMutexW(nullptr, FALSE, u"DrvSpace");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  HANDLE global = CreateMutexW(nullptr, FALSE, u"Global\\DrvSpace");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "Global\\ is the machine's";
  CloseHandle(other);
  CloseHandle(global);
  plat_SetSessionId(0);
}

TEST_F(SharedObjects, NamesStayInsideTheirFolder) {
  struct Case {
    const char16_t* name;
    DWORD error;  // 0: made
  };
  static constexpr Case kCases[] = {
      {u"..", 0},
      {u"../../escape", 0},
      {u"a/b", 0},
      {u"Global\\..", 0},
      {u"Global\\%2e%2e", 0},
      {u"Global\\sub\\name", ERROR_PATH_NOT_FOUND},
      {u"Local\\sub\\name", ERROR_PATH_NOT_FOUND},
      {u"plain\\name", ERROR_PATH_NOT_FOUND},
      {u"Global\\", ERROR_INVALID_PARAMETER},
  };
  std::vector<HANDLE> made;
  for (const Case& c : kCases) {
    SetLastError(0xDEAD);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, c.name);
    if (c.error == 0) {
      EXPECT_NE(event, nullptr);
      made.push_back(event);
    } else {
      EXPECT_EQ(event, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // Every made object is one plain file directly in its name space's folder.
  size_t files = 0;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(rootPath("objects"), ignored)) {
    if (!entry.is_regular_file() || entry.path().filename() == ".lock") continue;
    const std::string folder = entry.path().parent_path().filename().string();
    EXPECT_TRUE(folder == "Global" || folder == "Session1") << entry.path();
    if (entry.path().extension() == ".obj") ++files;
  }
  EXPECT_EQ(files, made.size());
  EXPECT_FALSE(fs::exists(rootPath("escape.obj")));
  EXPECT_FALSE(fs::exists(rootPath("objects/escape.obj")));
  for (HANDLE h : made) CloseHandle(h);
  // A long name is cut and hashed, and still one object.
  const std::u16string longName(600, u'n');
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, longName.c_str());
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, longName.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(first);
  CloseHandle(second);
}

TEST_F(SharedObjects, EventOfOnePeerWakesTheOtherAtItsIndex) {
  EXPECT_EQ(Ask("event Global\\DrvJob:1 1 0"), "created");
  EXPECT_EQ(Ask("event Global\\DrvJob:2 0 0"), "created");
  HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE first = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Global\\DrvJob:1");
  HANDLE second = CreateEventW(nullptr, TRUE, TRUE, u"Global\\DrvJob:2");  // opened: its state and mode stay
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE all[3] = {local, first, second};
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);
  // The peer sets the second event while the test waits.
  EXPECT_TRUE(test_PeerWriteLine(&peer_, "sleep 100"));
  EXPECT_TRUE(test_PeerWriteLine(&peer_, "set Global\\DrvJob:2"));
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 10000), WAIT_OBJECT_0 + 2);
  std::string line;
  EXPECT_TRUE(test_PeerReadLine(&peer_, &line));
  EXPECT_TRUE(test_PeerReadLine(&peer_, &line));
  EXPECT_EQ(line, "done");
  // Automatic reset, as the peer made it: the wait took it.
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
  // Both named events set: the lowest index wins, and only it is taken.
  EXPECT_EQ(Ask("set Global\\DrvJob:1"), "done");
  EXPECT_EQ(Ask("set Global\\DrvJob:2"), "done");
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1) << "manual reset stays set";
  EXPECT_EQ(Ask("reset Global\\DrvJob:1"), "done");
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(Ask("wait Global\\DrvJob:2 0"), "wait 258") << "taken by the test's wait";
  // An event of this process set by another thread wakes the mixed wait too.
  SetEvent(local);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 10000), WAIT_OBJECT_0);
  // The test sets; the peer's wait sees it.
  EXPECT_TRUE(SetEvent(second));
  EXPECT_EQ(Ask("wait Global\\DrvJob:2 5000"), "wait 0");
  // All of them: each must be set.
  SetEvent(local);
  SetEvent(first);
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 50), WAIT_TIMEOUT);
  SetEvent(second);
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(local, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
  for (HANDLE h : all) CloseHandle(h);
  // The event goes with the last handle of every process.
  EXPECT_EQ(Ask("close Global\\DrvJob:1"), "closed");
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Global\\DrvJob:1"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SharedObjects, WaitWithoutTimeOutEndsWhenAnotherProcessSets) {
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE job = CreateEventW(nullptr, TRUE, FALSE, u"Global\\DLJOB:0015");
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(Ask("open-event Global\\DLJOB:0015"), "opened");
  EXPECT_EQ(Ask("open-event Global\\DLJOB:15"), "error 2") << "the text names the event, not the number";
  EXPECT_TRUE(test_PeerWriteLine(&peer_, "sleep 200"));
  EXPECT_TRUE(test_PeerWriteLine(&peer_, "set Global\\DLJOB:0015"));
  HANDLE both[2] = {quit, job};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  CloseHandle(quit);
  CloseHandle(job);
}

TEST_F(SharedObjects, DescriptorDecidesWhoMayOpen) {
  EveryoneAttributes everyone;
  HANDLE shared = CreateEventW(&everyone.attributes, TRUE, FALSE, u"Global\\DrvEveryone");
  HANDLE own = CreateEventW(nullptr, TRUE, FALSE, u"Global\\DrvOwn");
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(own, nullptr);
  struct stat info;
  ASSERT_EQ(stat(rootPath("objects/Global/DrvEveryone.obj").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u);
  ASSERT_EQ(stat(rootPath("objects/Global/DrvOwn.obj").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(rootPath("objects/Global").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 01777, 01777u) << "every user makes objects there";
  CloseHandle(shared);
  CloseHandle(own);
}

// A name made and closed again and again finds its kept file holding its
// head already and writes nothing; a make of another kind, state or access
// writes the file anew.
TEST_F(SharedObjects, AKeptFileThatHoldsTheHeadIsLeftAsItIs) {
  const std::string file = rootPath("objects/Global/DrvRemade.obj");
  auto stampOf = [&file](struct stat* info) { return stat(file.c_str(), info) == 0; };
  auto sameTime = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  EveryoneAttributes everyone;
  HANDLE first = CreateEventW(&everyone.attributes, TRUE, FALSE, u"Global\\DrvRemade");
  ASSERT_NE(first, nullptr);
  CloseHandle(first);
  struct stat made {}, again {};
  ASSERT_TRUE(stampOf(&made));
  const std::string head = test_ReadHostFile(file);
  for (int i = 0; i < 3; ++i) {
    // Past the file system's clock tick, so a write would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    HANDLE event = CreateEventW(&everyone.attributes, TRUE, FALSE, u"Global\\DrvRemade");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "a new object each time";
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(event);
  }
  ASSERT_TRUE(stampOf(&again));
  EXPECT_EQ(test_ReadHostFile(file), head);
  EXPECT_EQ(again.st_ino, made.st_ino);
  EXPECT_TRUE(sameTime(again.st_mtim, made.st_mtim)) << "nothing written";
  EXPECT_TRUE(sameTime(again.st_ctim, made.st_ctim)) << "nor its access changed";
  // A make of another state and access, then of another kind.
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, u"Global\\DrvRemade");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(WaitForSingleObject(set, 0), WAIT_OBJECT_0) << "made set";
  ASSERT_TRUE(stampOf(&again));
  EXPECT_EQ(again.st_mode & 0777, 0600u);
  EXPECT_NE(test_ReadHostFile(file), head);
  CloseHandle(set);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\DrvRemade");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "a mutex now, free";
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(SecurityDescriptors, RecordsAndSelfRelativeLayout) {
  EveryoneAttributes everyone;
  const std::vector<BYTE>& r = everyone.relative;
  // Head (20), the group SID (12), the list as large as it was made (64,
  // one entry of 8 + 12 in it).
  ASSERT_EQ(r.size(), 20u + 12u + 64u);
  SECURITY_DESCRIPTOR_RELATIVE head;
  std::memcpy(&head, r.data(), sizeof head);
  EXPECT_EQ(head.Revision, SECURITY_DESCRIPTOR_REVISION);
  EXPECT_EQ(head.Control, SE_SELF_RELATIVE | SE_DACL_PRESENT);
  EXPECT_EQ(head.Owner, 0u);
  EXPECT_EQ(head.Group, 20u);
  EXPECT_EQ(head.Sacl, 0u);
  EXPECT_EQ(head.Dacl, 32u);
  static constexpr BYTE kWorld[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r.data() + 20, kWorld, 12), 0);
  static constexpr BYTE kAcl[28] = {ACL_REVISION, 0, 64, 0, 1, 0, 0, 0,               // ACL
                                    ACCESS_ALLOWED_ACE_TYPE, 0, 20, 0, 0, 0, 0, 0x10,  // entry, GENERIC_ALL
                                    1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};               // Everyone
  EXPECT_EQ(std::memcmp(r.data() + 32, kAcl, 28), 0);
  EXPECT_EQ(GetSecurityDescriptorLength(const_cast<BYTE*>(r.data())), r.size());
  EXPECT_EQ(GetSecurityDescriptorLength(&everyone.absolute), r.size());

  // Refusals.
  DWORD length = 4;
  EXPECT_FALSE(MakeSelfRelativeSD(&everyone.absolute, everyone.relative.data(), &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, r.size());
  length = 1000;
  std::vector<BYTE> again(length);
  EXPECT_FALSE(MakeSelfRelativeSD(everyone.relative.data(), again.data(), &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DESCRIPTOR_FORMAT));
  EXPECT_FALSE(SetSecurityDescriptorGroup(everyone.relative.data(), nullptr, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  SECURITY_DESCRIPTOR bad;
  EXPECT_FALSE(InitializeSecurityDescriptor(&bad, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  alignas(4) BYTE small[16];
  EXPECT_FALSE(InitializeAcl(reinterpret_cast<PACL>(small), 4, ACL_REVISION));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(small), sizeof small, ACL_REVISION));
  EXPECT_FALSE(AddAccessAllowedAce(reinterpret_cast<PACL>(small), ACL_REVISION, GENERIC_ALL, everyone.everyone));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));
  EXPECT_FALSE(AddAccessAllowedAce(reinterpret_cast<PACL>(small), ACL_REVISION, GENERIC_ALL, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
}

TEST_F(SharedObjects, AtomsAreTheSessionsAndOutliveTheirMaker) {
  const std::string added = Ask("atom-add /ID:15%20/PNAME:Printer");
  ASSERT_EQ(added.rfind("atom ", 0), 0u);
  const ATOM atom = static_cast<ATOM>(std::stoul(added.substr(5)));
  EXPECT_GE(atom, MAXINTATOM);
  // The peer ends; its atom stays for the test to read and delete.
  test_PeerCloseInput(&peer_);
  EXPECT_EQ(test_PeerWait(&peer_), 0);
  WCHAR text[512] = {};
  EXPECT_EQ(GlobalGetAtomNameW(atom, text, 512), 21u);
  EXPECT_EQ(std::u16string(text), u"/ID:15 /PNAME:Printer");
  EXPECT_EQ(GlobalFindAtomW(u"/id:15 /pname:PRINTER"), atom) << "without regard to case";
  EXPECT_EQ(GlobalAddAtomW(u"/ID:15 /PNAME:PRINTER"), atom);
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"/ID:15 /PNAME:Printer"), 0) << "counted twice, deleted twice";
  EXPECT_EQ(GlobalGetAtomNameW(atom, text, 512), 0u);
  // 255 characters travel; 256 do not.
  const std::u16string longest(255, u'x');
  const std::u16string tooLong(256, u'x');
  ATOM kept = GlobalAddAtomW(longest.c_str());
  EXPECT_NE(kept, 0);
  EXPECT_EQ(GlobalAddAtomW(tooLong.c_str()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(test_PeerStart(&peer_, "test_xpeer", {}));
  EXPECT_EQ(Ask("atom-find " + std::string(255, 'X')), "atom " + std::to_string(kept));
  EXPECT_EQ(Ask("atom-delete " + std::to_string(kept)), "deleted 0");
  EXPECT_EQ(GlobalFindAtomW(longest.c_str()), 0);
  // Another session has atoms of its own.
  ATOM mine = GlobalAddAtomW(u"SessionAtom");
  plat_SetSessionId(3);
  EXPECT_EQ(GlobalFindAtomW(u"SessionAtom"), 0);
  plat_SetSessionId(0);
  EXPECT_EQ(GlobalDeleteAtom(mine), 0);
}

}  // namespace
