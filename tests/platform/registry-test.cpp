// The registry on real files under a fresh machine root: values survive
// into a second process (both ways), keys with subkeys refuse deletion, the
// size probe and ERROR_MORE_DATA, creation order, case-insensitive names,
// every value type, damaged files, a killed writer and per-user keys.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "machine-fixture.h"

// Drives the registry calls in this process and, where a second process matters, in a spawned
// test_regpeer whose standard output comes back through a pipe. RunPeer chains StartPeer and
// WaitPeer; tests that need both processes alive at once call the two halves themselves. Create,
// SetText and SetDword build up state and report trouble as non-fatal expectations, while
// SubkeyNames and ValueNames read it back in enumeration order. Several tests also go beneath the
// calls and compare, damage or plant files in the key folders under registry/. Keys a test opens
// have to be closed before it ends, because TearDown counts the handles still open.
extern char** environ;

namespace {

class Registry : public MachineTest {
 protected:
  // The count is read before the base teardown, so it shows what the test body left behind. An
  // ASSERT that returns early with a key still open is therefore reported here as a second
  // failure; look at the first one.
  void TearDown() override {
    EXPECT_EQ(plat_HandleCount(PLAT_HK_REGKEY), 0u) << "a key was left open";
    MachineTest::TearDown();
  }
};

// Starts test_regpeer with args, its output into *pipeOut; returns its pid (0 on failure).
pid_t StartPeer(const std::vector<std::string>& args, int* pipeOut) {
  // argv holds pointers into program and copies, so both must stay alive and unchanged until
  // posix_spawn has returned.
  std::string program = test_ProgramFolder() + "/test_regpeer";
  std::vector<char*> argv;
  argv.push_back(program.data());
  // args is const but argv needs writable char pointers, hence the copy. The vector is complete
  // before the first pointer is taken, so no reallocation can move the strings afterwards.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: the pipe's write end becomes its standard output,
  // then its copy of the read end is closed, which leaves this process as the one holder of the
  // reading side.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  // The fixture put DRV_MACHINE_ROOT into the environment the peer inherits.
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // This process must give up its own write end. While it stayed open, the read loop in WaitPeer
  // would never reach end of file, even after the peer had exited.
  close(pipeFds[1]);
  *pipeOut = pipeFds[0];
  // When the spawn fails the read end has still been handed out. WaitPeer then reads end of file
  // at once, because no writer is left, closes it and returns -1 for pid 0.
  return spawned == 0 ? pid : 0;
}

// Collects a started peer's output into *out; returns its exit code (-1: it failed to run).
int WaitPeer(pid_t pid, int pipeIn, std::string* out) {
  // Output is drained to end of file before waitpid. In the other order, a peer that filled the
  // pipe would block in its write while this process waited for its exit, and neither would move.
  out->clear();
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeIn, buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
  close(pipeIn);
  // A pid of 0 must not reach waitpid, where it means any child in the caller's process group.
  if (pid == 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal gives -1. A normal exit carries just the low eight bits of the code, so
  // small errors such as ERROR_FILE_NOT_FOUND (2) arrive unchanged, while ERROR_KEY_DELETED (1018)
  // would arrive as 250.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs test_regpeer with args; returns its exit code, its output in *out.
int RunPeer(const std::vector<std::string>& args, std::string* out) {
  int pipeIn = -1;
  pid_t pid = StartPeer(args, &pipeIn);
  return WaitPeer(pid, pipeIn, out);
}

// Makes or opens the key with full access and hands the caller a handle to close. Missing keys
// along the path are made too. A failure is recorded but does not stop the test. Pass disposition
// to learn whether the key was new or already there.
HKEY Create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS);
  return key;
}

// The size is in bytes and counts the terminating NUL: "Printer" is (7 + 1) * 2 = 16. A null name
// sets the key's default value.
void SetText(HKEY key, const char16_t* name, const char16_t* text) {
  EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
}

void SetDword(HKEY key, const char16_t* name, DWORD value) {
  EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
}

// Walks the indexes from 0 until ERROR_NO_MORE_ITEMS, so the result keeps the registry's own
// order. The 300-character buffer leaves room for the longest key name that BadPathsAndHandles
// creates, 255 characters and a NUL.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[300];
  for (DWORD i = 0;; ++i) {
    // chars goes in as the buffer's capacity and comes back as the name's length without its NUL.
    // It has to be set again each round, or a short name would shrink the room offered to the next
    // one.
    DWORD chars = 300;
    LONG status = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(status, ERROR_SUCCESS);
    // Leaving the loop on an unexpected error matters: a status that came back for each index
    // would otherwise keep it running.
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

// Works like SubkeyNames, for values. The type and data pointers are null, so a value's size
// cannot make the call fail here.
std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[300];
  for (DWORD i = 0;; ++i) {
    DWORD chars = 300;
    LONG status = RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(status, ERROR_SUCCESS);
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

// One value to be read through the peer. path and name must be plain ASCII, because the test
// narrows them one character at a time.
struct PeerRead {
  const char* hive;
  const char16_t* path;
  const char16_t* name;
  const char* expected;  // the peer's output
};

// The number before the colon is the type: 1 is REG_SZ, 3 is REG_BINARY and 4 is REG_DWORD. Text
// is compared as UTF-8, so the single character U+20AC written by the test is expected as three
// bytes. These rows must be kept in step with the values the test stores.
const PeerRead kPeerReads[] = {
    {"HKLM", u"SOFTWARE\\Vendor\\Driver", u"Model", "1:Colour Laser \xE2\x82\xAC"},
    {"HKLM", u"SOFTWARE\\Vendor\\Driver", u"Trays", "4:5"},
    {"HKLM", u"SOFTWARE\\Vendor\\Driver", u"Blob", "3:00ff10"},
    {"HKCU", u"Software\\Vendor\\Settings", u"Copies", "4:3"},
};

TEST_F(Registry, ValuesSurviveIntoASecondProcess) {
  HKEY driver = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor\\Driver");
  SetText(driver, u"Model", u"Colour Laser \u20AC");
  SetDword(driver, u"Trays", 5);
  const BYTE blob[] = {0x00, 0xFF, 0x10};
  EXPECT_EQ(RegSetValueExW(driver, u"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  RegCloseKey(driver);
  HKEY settings = Create(HKEY_CURRENT_USER, u"Software\\Vendor\\Settings");
  SetDword(settings, u"Copies", 3);
  RegCloseKey(settings);

  for (const PeerRead& c : kPeerReads) {
    // Each UTF-16 unit is cut down to one char, which is right for ASCII alone.
    std::string path(c.path, c.path + lstrlenW(c.path));
    std::string name(c.name, c.name + lstrlenW(c.name));
    std::string out;
    EXPECT_EQ(RunPeer({"get", c.hive, path, name}, &out), 0) << name;
    EXPECT_EQ(out, c.expected);
  }
  std::string out;
  // The peer's exit code is the registry's error, so a missing value can be told apart from a peer
  // that failed to run (-1).
  EXPECT_EQ(RunPeer({"get", "HKLM", "SOFTWARE\\Vendor\\Driver", "Missing"}, &out), ERROR_FILE_NOT_FOUND);
  // Listing Vendor shows its direct subkey and nothing of the values inside Driver.
  EXPECT_EQ(RunPeer({"enum", "HKLM", "SOFTWARE\\Vendor"}, &out), 0);
  EXPECT_EQ(out, "key:Driver\n");
}

TEST_F(Registry, ValuesWrittenByASecondProcessAreSeenAtOnce) {
  HKEY shared = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared");
  std::string out;
  ASSERT_EQ(RunPeer({"set-sz", "HKLM", "SOFTWARE\\Shared", "Owner", "peer \xC3\xA9"}, &out), 0);
  ASSERT_EQ(RunPeer({"set-dword", "HKLM", "SOFTWARE\\Shared\\Sub", "Level", "42"}, &out), 0);

  // The open handle sees the other process's value without reopening.
  WCHAR text[32];
  DWORD size = sizeof text;
  DWORD type = 0;
  // The peer stored the value as "Owner"; asking for "owner" also checks that value names match
  // without case.
  ASSERT_EQ(RegQueryValueExW(shared, u"owner", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 14u);  // six characters and the NUL
  EXPECT_EQ(std::u16string(text), u"peer \u00E9");
  EXPECT_EQ(SubkeyNames(shared), std::vector<std::u16string>{u"Sub"});
  DWORD level = 0;
  // size still holds 14 from the text query, so it is set back to the four bytes that level can
  // take.
  size = 4;
  EXPECT_EQ(RegGetValueW(shared, u"Sub", u"Level", RRF_RT_REG_DWORD, nullptr, &level, &size), ERROR_SUCCESS);
  EXPECT_EQ(level, 42u);
  RegCloseKey(shared);
}

// A key's values share one values.dat, so a process that rewrote the file from a stale copy would
// drop what the other had just added. Both sides write 40 values with different prefixes into the
// same key to provoke that.
TEST_F(Registry, TwoProcessesWritingOneKeyLoseNothing) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Busy");
  int pipeIn = -1;
  // StartPeer is used instead of RunPeer so that the peer is not waited for and its writes can
  // overlap the loop below.
  pid_t pid = StartPeer({"set-many", "HKLM", "SOFTWARE\\Busy", "peer", "40"}, &pipeIn);
  ASSERT_NE(pid, 0);
  for (int i = 0; i < 40; ++i) {
    std::u16string name = u"test" + test_W(std::to_string(i).c_str());
    SetDword(key, name.c_str(), static_cast<DWORD>(i));
  }
  std::string out;
  ASSERT_EQ(WaitPeer(pid, pipeIn, &out), 0);
  // Whatever the interleaving, every write of both processes is there.
  std::vector<std::u16string> names = ValueNames(key);
  EXPECT_EQ(names.size(), 80u);
  for (const char* prefix : {"peer", "test"}) {
    for (int i = 0; i < 40; ++i) {
      std::u16string name = test_W((prefix + std::to_string(i)).c_str());
      // 999 lies outside the written range of 0 to 39, so a query that succeeded without filling
      // the buffer would still be noticed.
      DWORD value = 999;
      DWORD size = 4;
      EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                ERROR_SUCCESS);
      EXPECT_EQ(value, static_cast<DWORD>(i));
    }
  }
  RegCloseKey(key);
}

TEST_F(Registry, LeftoversOfAnInterruptedWriteDoNoHarm) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Crash");
  SetDword(key, u"Committed", 11);
  RegCloseKey(key);
  // Key folders are named in upper case whatever spelling the key was given, so "Crash" is found
  // under CRASH.
  const std::string folder = rootPath("registry/HKLM/SOFTWARE/CRASH");
  // A writer that died before its rename, one that died while deleting a
  // key, and one that died between making a key and listing it.
  ASSERT_TRUE(test_WriteHostFile(folder + "/values.dat.tmp.999.1", "PRV1\x05half"));
  ASSERT_TRUE(test_WriteHostFile(folder + "/deleted.999.2/values.dat", "x"));
  std::filesystem::create_directories(folder + "/ORPHAN");

  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Crash", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Committed", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 11u);
  // The folder has no entry in the subkey list, so the key appears under its folder name. The
  // planted deleted.999.2 folder must not show up as a subkey.
  EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"ORPHAN"});
  SetDword(key, u"After", 12);
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"Committed", u"After"}));
  // Creating the orphan lists it under the name given now.
  RegCloseKey(Create(key, u"Orphan"));
  EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"Orphan"});
  RegCloseKey(key);
}

// The bytes of a values file holding one DWORD value, worked out from the
// layout: magic, count, name length and UTF-16LE name, type, size, data,
// then the FNV-1a checksum of everything before it.
std::string OneDwordValuesFile(const std::string& name, uint32_t value) {
  // The name must be ASCII, since each character is written with a zero high byte. For "Level" the
  // file takes 4 (magic) + 4 (count) + 4 (name length) + 10 (name) + 4 (type) + 4 (size) + 4
  // (data) + 4 (checksum) = 38 bytes.
  std::string bytes = "PRV1";
  // Writes the low byte first whatever the host's byte order: 7 becomes 07 00 00 00.
  auto put = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(1);
  // The length counts UTF-16 units, not bytes: 5 for "Level", although the name fills ten bytes.
  put(static_cast<uint32_t>(name.size()));
  for (char c : name) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  put(REG_DWORD);
  put(4);
  put(value);
  // FNV-1a takes the XOR first and the multiplication second, and relies on unsigned arithmetic
  // wrapping at 32 bits. The cast to unsigned char keeps a byte of 0x80 or more from being
  // sign-extended into the upper bits. The loop ends before the hash is appended, so the checksum
  // does not cover itself.
  uint32_t hash = 2166136261u;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  put(hash);
  return bytes;
}

// A key's first values file and first subkey list go straight under their
// names, whole, with no scratch file beside them; a first file cut short
// (a writer killed in the middle of it) is the empty key it was, and the
// next write replaces it whole.
TEST_F(Registry, AKeysFirstFilesAreWrittenWholeUnderTheirNames) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fresh");
  SetDword(key, u"Level", 7);
  RegCloseKey(Create(key, u"Kid"));
  const std::string folder = rootPath("registry/HKLM/SOFTWARE/FRESH");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  // directory_iterator promises no order, so the names are sorted before comparing. Upper case
  // sorts ahead of lower case, which puts the key folder KID first.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"KID", "subkeys.dat", "values.dat"}));
  // Comparing byte for byte pins the file layout. A change of format has to be made in
  // OneDwordValuesFile as well.
  EXPECT_EQ(test_ReadHostFile(folder + "/values.dat"), OneDwordValuesFile("Level", 7));
  std::string out;
  EXPECT_EQ(RunPeer({"get", "HKLM", "SOFTWARE\\Fresh", "Level"}, &out), 0);
  EXPECT_EQ(out, "4:7");
  EXPECT_EQ(RunPeer({"enum", "HKLM", "SOFTWARE\\Fresh"}, &out), 0);
  EXPECT_EQ(out, "key:Kid\nvalue:Level\n");
  RegCloseKey(key);

  HKEY cut = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Cut");
  const std::string cutFile = rootPath("registry/HKLM/SOFTWARE/CUT/values.dat");
  const std::string whole = OneDwordValuesFile("Level", 7);
  // Dropping 5 of the 38 bytes removes the whole checksum and the last byte of the data. The
  // handle was opened before the file was planted, so the next two calls also show that an open
  // key takes notice of the file as it now is.
  ASSERT_TRUE(test_WriteHostFile(cutFile, whole.substr(0, whole.size() - 5)));
  EXPECT_TRUE(ValueNames(cut).empty());
  SetDword(cut, u"Level", 7);
  EXPECT_EQ(test_ReadHostFile(cutFile), whole);
  RegCloseKey(cut);
}

// A writer killed at any moment loses no value whose write had returned,
// and the key still reads. What such a writer leaves behind (a temporary
// file, a half-removed key) is swept at the key's next write, and only when
// its process is gone.
TEST_F(Registry, AKilledWriterLosesNothingCommittedAndItsLeftoversAreSwept) {
  int pipeIn = -1;
  pid_t pid = StartPeer({"set-until-killed", "HKLM", "SOFTWARE\\Killed", "v"}, &pipeIn);
  ASSERT_NE(pid, 0);
  // Wait for some committed writes (bounded), then kill it mid-stream.
  std::string out;
  char buffer[256];
  // Stops at 50 complete lines, at end of file or after 10000 reads, whichever comes first. A
  // single read may return several lines or part of one, which is why newlines are counted rather
  // than reads.
  for (int reads = 0; reads < 10000 && std::count(out.begin(), out.end(), '\n') < 50; ++reads) {
    const ssize_t n = read(pipeIn, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  // The peer has not been waited for yet, so its pid cannot have been given to another process.
  // The kill succeeds even if the peer has already ended.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  std::string rest;
  // Picks up the lines still in the pipe when the peer died; they count as committed too, because
  // the peer prints a number after its write has returned. WaitPeer clears its output string,
  // hence the separate rest. Its result is ignored, since death by a signal is expected.
  WaitPeer(pid, pipeIn, &rest);
  out += rest;
  std::vector<int> committed;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) committed.push_back(std::stoi(line));
  ASSERT_GE(committed.size(), 50u);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Killed", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // The last value may have been stored without its number being printed, so the check goes from
  // the printed numbers to the key and does not demand that the key holds nothing more.
  for (int i : committed) {
    const std::u16string name = u"v" + test_W(std::to_string(i).c_str());
    DWORD value = 999;
    DWORD size = 4;
    ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS)
        << i;
    EXPECT_EQ(value, static_cast<DWORD>(i));
  }

  // Leftovers of the killed writer, and a temporary file of a process that
  // still runs (the system's first process).
  const std::string folder = rootPath("registry/HKLM/SOFTWARE/KILLED");
  // WaitPeer has reaped the peer, so this pid no longer names a process. The pid within a
  // leftover's name is what separates these three from the one planted for process 1.
  const std::string dead = std::to_string(pid);
  ASSERT_TRUE(test_WriteHostFile(folder + "/values.dat.tmp." + dead + ".7", "PRV1half"));
  ASSERT_TRUE(test_WriteHostFile(folder + "/subkeys.dat.tmp." + dead + ".8", "PRK1half"));
  ASSERT_TRUE(test_WriteHostFile(folder + "/deleted." + dead + ".9/values.dat", "x"));
  ASSERT_TRUE(test_WriteHostFile(folder + "/values.dat.tmp.1.3", "running"));
  // This single value write has to sweep all three kinds of leftover, the subkey list's temporary
  // file included. The key has no subkeys, so no subkeys.dat is expected below either.
  SetDword(key, u"After", 1);
  RegCloseKey(key);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"values.dat", "values.dat.tmp.1.3"}));
}

// A removed key is gone for this process and the next at once; a key made
// again under its name comes last, spelled as given then; and a key whose
// subkeys come and go (the work-file list) keeps a list of the live ones only.
TEST_F(Registry, ARemovedKeyIsGoneEverywhereAndAMadeOneComesLast) {
  HKEY root = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Churn");
  for (const char16_t* name : {u"First", u"Second", u"Third"}) RegCloseKey(Create(root, name));
  // Deleting by a different spelling removes the key listed as "Second".
  EXPECT_EQ(RegDeleteKeyW(root, u"second"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(root), (std::vector<std::u16string>{u"First", u"Third"}));
  std::string out;
  EXPECT_EQ(RunPeer({"enum", "HKLM", "SOFTWARE\\Churn"}, &out), 0);
  EXPECT_EQ(out, "key:First\nkey:Third\n");
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(root, u"Second", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

  DWORD disposition = 0;
  RegCloseKey(Create(root, u"SECOND", &disposition));
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  EXPECT_EQ(SubkeyNames(root), (std::vector<std::u16string>{u"First", u"Third", u"SECOND"}));

  const std::string list = rootPath("registry/HKLM/SOFTWARE/CHURN/subkeys.dat");
  // Measured once the list holds its three live names, to give the churn below a baseline.
  const uintmax_t before = std::filesystem::file_size(list);
  for (int i = 0; i < 40; ++i) {
    // A slash is an ordinary character in a key name, so this is one key directly under root. Each
    // name has at least 16 characters; forty of them left in the list would far exceed the 64
    // bytes of growth allowed below.
    const std::u16string name = u"c:/temp/VTP" + test_W(std::to_string(i).c_str()) + u".tmp";
    RegCloseKey(Create(root, name.c_str()));
    ASSERT_EQ(RegDeleteKeyW(root, name.c_str()), ERROR_SUCCESS) << i;
  }
  EXPECT_EQ(SubkeyNames(root), (std::vector<std::u16string>{u"First", u"Third", u"SECOND"}));
  // At most the last removed name is still listed.
  EXPECT_LE(std::filesystem::file_size(list), before + 64);
  RegCloseKey(root);
}

// A key made again under the last name its list holds (a work file's entry,
// made and removed by every job) leaves the list file as it is, spelling and
// order included, and the leftovers of killed writers in the parent are
// swept all the same; made again under another spelling, the list is written.
TEST_F(Registry, AKeyMadeAgainUnderItsListsLastNameLeavesTheList) {
  HKEY root = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Again");
  RegCloseKey(Create(root, u"Kept"));
  RegCloseKey(Create(root, u"c:/temp/VTP1.tmp"));
  ASSERT_EQ(RegDeleteKeyW(root, u"c:/temp/VTP1.tmp"), ERROR_SUCCESS);

  const std::string folder = rootPath("registry/HKLM/SOFTWARE/AGAIN");
  // Provides the pid of a process that is certainly gone. _exit ends the child without running the
  // test program's exit handlers or flushing its copied output buffers.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // The child must be reaped before its pid is used, because an unreaped child still counts as an
  // existing process.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  ASSERT_TRUE(test_WriteHostFile(folder + "/deleted." + dead + ".5/values.dat", "x"));
  ASSERT_TRUE(test_WriteHostFile(folder + "/subkeys.dat.tmp." + dead + ".6", "PRK1half"));
  const std::string list = folder + "/subkeys.dat";
  const std::string bytes = test_ReadHostFile(list);
  // The inode is kept as well as the bytes: a list rewritten with the same content and renamed
  // into place would pass the byte comparison but have a new inode.
  struct stat before {};
  ASSERT_EQ(stat(list.c_str(), &before), 0);

  DWORD disposition = 0;
  HKEY entry = Create(root, u"c:/temp/VTP1.tmp", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // The null name writes the entry's default value, which must leave the parent's list untouched.
  SetText(entry, nullptr, u"[2026,12/25,07:40:00]");
  RegCloseKey(entry);
  EXPECT_EQ(SubkeyNames(root), (std::vector<std::u16string>{u"Kept", u"c:/temp/VTP1.tmp"}));
  std::string out;
  EXPECT_EQ(RunPeer({"enum", "HKLM", "SOFTWARE\\Again"}, &out), 0);
  EXPECT_EQ(out, "key:Kept\nkey:c:/temp/VTP1.tmp\n");
  struct stat after {};
  ASSERT_EQ(stat(list.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(test_ReadHostFile(list), bytes);
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(folder)) left.push_back(item.path().filename());
  std::sort(left.begin(), left.end());
  // Folder names are upper-cased, and the colon, slashes and dot become a percent sign with four
  // hex digits: ':' is %003A, '/' is %002F and '.' is %002E. Both planted leftovers are gone,
  // although the list itself was not written.
  EXPECT_EQ(left, (std::vector<std::string>{"C%003A%002FTEMP%002FVTP1%002ETMP", "KEPT", "subkeys.dat"}));

  ASSERT_EQ(RegDeleteKeyW(root, u"c:/temp/VTP1.tmp"), ERROR_SUCCESS);
  // The same key under another spelling: the name still matches, but the list has to change so
  // that it shows the new form.
  RegCloseKey(Create(root, u"C:/TEMP/vtp1.tmp"));
  EXPECT_EQ(SubkeyNames(root), (std::vector<std::u16string>{u"Kept", u"C:/TEMP/vtp1.tmp"}));
  out.clear();
  EXPECT_EQ(RunPeer({"enum", "HKLM", "SOFTWARE\\Again"}, &out), 0);
  EXPECT_EQ(out, "key:Kept\nkey:C:/TEMP/vtp1.tmp\n");
  EXPECT_NE(test_ReadHostFile(list), bytes);
  RegCloseKey(root);
}

TEST_F(Registry, DeletingAKeyWithSubkeysFails) {
  HKEY child = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent\\Child");
  RegCloseKey(child);
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  SetDword(parent, u"Kept", 1);

  // The refusal must leave the parent whole, which the query of "Kept" through the open handle
  // confirms.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent"), ERROR_ACCESS_DENIED);
  DWORD kept = 0;
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExW(parent, u"Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&kept), &size), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKeyW(parent, u"child"), ERROR_SUCCESS);
  // The key went with the call above, so the other spelling finds nothing.
  EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent"), ERROR_SUCCESS);
  // The handle still open on it now names a deleted key.
  EXPECT_EQ(RegQueryValueExW(parent, u"Kept", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExW(parent, u"Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kept), 4), ERROR_KEY_DELETED);
  RegCloseKey(parent);
  // Starts as a non-null marker to prove that a failed open sets the result handle to null instead
  // of leaving it alone.
  HKEY gone = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);

  // Create makes Tree, A and B in one call. RegDeleteTreeW then succeeds on a nested key, where
  // RegDeleteKeyW refused one above.
  HKEY tree = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\A\\B");
  RegCloseKey(tree);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree", 0, KEY_READ, &tree), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, SizeProbeAndMoreData) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Sizes");
  SetText(key, u"Name", u"Printer");  // 16 bytes with its NUL
  // One query of the 16-byte value: whether a buffer is passed, the size given, and the status and
  // size expected back. Without a buffer the given size is ignored (99 still yields 16); with one,
  // 15 is a byte short and 16 is an exact fit.
  struct Case {
    bool withData;
    DWORD given;
    LONG status;
    DWORD size;
  };
  constexpr Case kCases[] = {
      {false, 0, ERROR_SUCCESS, 16},
      {false, 99, ERROR_SUCCESS, 16},
      {true, 15, ERROR_MORE_DATA, 16},
      {true, 0, ERROR_MORE_DATA, 16},
      {true, 16, ERROR_SUCCESS, 16},
      {true, 64, ERROR_SUCCESS, 16},
  };
  for (const Case& c : kCases) {
    BYTE buffer[64];
    // The fill pattern exposes a write past the end of the value: byte 16, the first after the 16
    // stored, must still be 0xEE.
    memset(buffer, 0xEE, sizeof buffer);
    DWORD size = c.given;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, c.withData ? buffer : nullptr, &size), c.status);
    EXPECT_EQ(size, c.size);
    // The type is expected on ERROR_MORE_DATA too, not just on success.
    EXPECT_EQ(type, REG_SZ);
    if (c.status == ERROR_SUCCESS && c.withData) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(buffer)), u"Printer");
      EXPECT_EQ(buffer[16], 0xEE);
    }
  }
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE byte;
  // A data buffer without a size pointer is refused, as its capacity would be unknown. The
  // reserved argument below must be null even when it points to zero.
  EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Name", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);

  // The same rules in enumeration, for the name and for the data.
  WCHAR name[4];
  DWORD chars = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  WCHAR longName[8];
  chars = 8;
  BYTE small[4];
  size = sizeof small;
  // Here the name fits and the data does not. The call still fails as a whole, and size comes back
  // as the 16 bytes needed.
  EXPECT_EQ(RegEnumValueW(key, 0, longName, &chars, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16u);
  RegCloseKey(key);
}

TEST_F(Registry, EnumerationFollowsCreationOrder) {
  HKEY root = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
  // The names are deliberately out of alphabetical order, with and without regard to case, so a
  // sorted listing would fail the test.
  for (const char16_t* name : {u"Zeta", u"alpha", u"Mid", u"beta"}) RegCloseKey(Create(root, name));
  for (const char16_t* name : {u"z", u"A", u"m"}) SetDword(root, name, 1);
  SetDword(root, u"a", 2);  // replacing keeps the place and the first spelling
  EXPECT_EQ(RegDeleteValueW(root, u"M"), ERROR_SUCCESS);
  // Added after "m" was removed, so it belongs at the end: z, A, n.
  SetDword(root, u"n", 3);
  EXPECT_EQ(RegDeleteValueW(root, u"nothing"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(SubkeyNames(root), (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid", u"beta"}));
  EXPECT_EQ(ValueNames(root), (std::vector<std::u16string>{u"z", u"A", u"n"}));
  WCHAR name[8];
  DWORD chars = 4;  // "alpha" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyExW(root, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  chars = 8;
  // Four subkeys use the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(root, 4, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  FILETIME written{};
  EXPECT_EQ(RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                             &maxData, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  // The longest lengths are in characters without the NUL: 5 for "alpha", and 1 for the value
  // names. The longest data is in bytes, 4 for a DWORD.
  EXPECT_EQ(maxSubKey, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 1u);
  EXPECT_EQ(maxData, 4u);
  // A FILETIME counts 100-nanosecond steps from 1601, so one unit of the high half is about 429.5
  // seconds. 0x01000000 units come to roughly 228 years, a time around 1829; a zero or unset time
  // fails.
  EXPECT_GT(written.dwHighDateTime, 0x01000000u);  // after 1601 by centuries

  // A peer sees the same order.
  std::string out;
  EXPECT_EQ(RunPeer({"enum", "HKLM", "SOFTWARE\\Order"}, &out), 0);
  EXPECT_EQ(out, "key:Zeta\nkey:alpha\nkey:Mid\nkey:beta\nvalue:z\nvalue:A\nvalue:n\n");
  RegCloseKey(root);
}

// A path to create and another spelling that must reach the same key.
struct NameCase {
  const char16_t* created;
  const char16_t* opened;
};

// Covers Latin, Greek and Cyrillic letters that differ in case, and Katakana, which has no case.
// The odd name holds characters with a special meaning in file names, and a literal "%41" that
// must not be mistaken for an encoded "A".
const NameCase kNameCases[] = {
    {u"Software\\MyPrinter", u"SOFTWARE\\myprinter"},
    {u"\u00C4rger\\\u0394\u03B5\u03BB\u03C4\u03B1", u"\u00E4RGER\\\u03B4\u0395\u039B\u03A4\u0391"},
    {u"\u0416\u0443\u043A", u"\u0436\u0423\u041A"},
    {u"odd/name:*?.. %41", u"ODD/NAME:*?.. %41"},
    {u"\u30D7\u30EA\u30F3\u30BF", u"\u30D7\u30EA\u30F3\u30BF"},
};

TEST_F(Registry, NamesMatchWithoutCaseAndKeepTheirSpelling) {
  for (const NameCase& c : kNameCases) {
    HKEY created = Create(HKEY_LOCAL_MACHINE, c.created);
    SetDword(created, u"PrinterData", 7);
    RegCloseKey(created);
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, c.opened, 0, KEY_READ, &opened), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(opened, u"PRINTERDATA", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(opened);
    DWORD disposition = 0;
    // Creating through the second spelling must open the existing key. The name stored first
    // therefore stays, which the listings below rely on.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, c.opened, &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  }
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software), std::vector<std::u16string>{u"MyPrinter"});
  RegCloseKey(software);
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
  // Opening a predefined key without a path gives back the same predefined handle, so root needs
  // no close.
  EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
  // Index 3 follows from the table: the first component of each row makes one key under the hive,
  // in row order, and the odd name is the fourth.
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE)[3], u"odd/name:*?.. %41");
  DWORD disposition = 0;
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"New", &disposition));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
}

TEST_F(Registry, BadPathsAndHandles) {
  HKEY key = nullptr;
  // One character over the limit; 255 is accepted further down.
  std::u16string tooLong(256, u'k');
  struct Case {
    std::u16string path;
    LONG status;
  };
  const Case kCases[] = {
      {u"\\SOFTWARE", ERROR_BAD_PATHNAME},
      {u"SOFTWARE\\\\Vendor", ERROR_BAD_PATHNAME},
      {tooLong, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              c.status);
    EXPECT_EQ(key, nullptr);
  }
  std::u16string longest(255, u'k');
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, longest.c_str()));
  // The single name also shows that the refused paths left nothing behind: "SOFTWARE\\\\Vendor"
  // did not create SOFTWARE before it failed.
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE), std::vector<std::u16string>{longest});
  // One backslash at the end of a path is accepted, unlike a leading or doubled one.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Trailing\\"));

  HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7FFC));
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(bogus, u"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // The marker shows that a failing registry call leaves the thread's last error untouched.
  SetLastError(1234);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetLastError(), 1234u);  // the registry reports by its result only

  // The zero-extended form of a predefined key is the same key.
  HKEY zeroExtended = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));
  EXPECT_EQ(RegOpenKeyExW(zeroExtended, longest.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, AccessRightsOfOpenedKeys) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked"));
  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked", 0, KEY_READ, &reader), ERROR_SUCCESS);
  DWORD value = 1;
  EXPECT_EQ(RegSetValueExW(reader, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
  // The value "v" does not exist, since the write above was refused. Access denied instead of file
  // not found shows that the rights are checked before the name is looked up.
  EXPECT_EQ(RegDeleteValueW(reader, u"v"), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExW(reader, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(reader);
  HKEY writer = nullptr;
  // KEY_SET_VALUE alone allows the write but not the query below, not even a size probe without a
  // buffer.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(writer, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExW(writer, u"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(writer);
}

struct TypeCase {
  DWORD type;
  std::vector<BYTE> data;
};

// The size is in bytes and is the caller's to get right. Stopping short of a literal's NUL is how
// the unterminated text case is made.
std::vector<BYTE> Bytes(const void* data, size_t size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

TEST_F(Registry, EveryTypeRoundTrips) {
  const ULONGLONG qword = 0x0102030405060708ull;
  const DWORD dword = 0xDEADBEEFu;
  // The literal's own terminator follows the written one, giving the double NUL that ends a
  // REG_MULTI_SZ: 4 + 4 + 1 = 9 units, or 18 bytes by sizeof.
  const char16_t multi[] = u"one\0two\0";
  // Text sizes are bytes: u"text" with its NUL is 5 * 2 = 10, while u"no nul" at 12 is six
  // characters without one. Type 99 has no predefined meaning here and must come back unchanged,
  // as must the empty REG_NONE.
  const TypeCase kCases[] = {
      {REG_NONE, {}},
      {REG_SZ, Bytes(u"text", 10)},
      {REG_SZ, Bytes(u"no nul", 12)},  // stored as given
      {REG_EXPAND_SZ, Bytes(u"%TEMP%\\x", 18)},
      {REG_BINARY, {0x00, 0x00, 0xFF, 0x7F, 0x80}},
      {REG_DWORD, Bytes(&dword, 4)},
      {REG_MULTI_SZ, Bytes(multi, sizeof multi)},
      {REG_QWORD, Bytes(&qword, 8)},
      {99, {1, 2, 3}},
  };
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Types");
  int index = 0;
  for (const TypeCase& c : kCases) {
    // Names run va, vb, vc and so on by row. The read loop restarts index at 0 and must build them
    // in the same way.
    std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + index++));
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, c.type, c.data.empty() ? nullptr : c.data.data(),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
  // Read back through a new handle, from the files.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Types", 0, KEY_READ, &key), ERROR_SUCCESS);
  index = 0;
  for (const TypeCase& c : kCases) {
    std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + index++));
    BYTE buffer[64];
    DWORD size = sizeof buffer;
    // A value that matches no row, so that REG_NONE, which is 0, has to be really written by the
    // call.
    DWORD type = 12345;
    ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), c.data);
  }
  // The default value has the empty name.
  EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The previous handle was opened with KEY_READ and could not write, so the key is opened again
  // with full access.
  key = Create(HKEY_CURRENT_USER, u"Software\\Types");
  EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_SUCCESS);
  DWORD read = 0;
  DWORD size = 4;
  // Written with a null name and read with an empty one: both mean the default value.
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, dword);
  RegCloseKey(key);
}

TEST_F(Registry, GetValueChecksTypesAndTerminatesText) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Get");
  // Six bytes are "abc" without its NUL. RegGetValueW has to add the terminator, both in the size
  // it reports, (3 + 1) * 2 = 8, and in the text it returns.
  EXPECT_EQ(RegSetValueExW(key, u"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abc"), 6), ERROR_SUCCESS);
  SetDword(key, u"num", 9);
  RegCloseKey(key);
  WCHAR text[8];
  DWORD size = 0;
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Get", u"bare", RRF_RT_REG_SZ, nullptr, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);  // the NUL it was stored without is counted
  size = sizeof text;
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Get", u"bare", RRF_RT_REG_SZ, nullptr, text, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"abc");
  DWORD num = 0;
  size = 4;
  // The type filter allows text alone, so the DWORD is refused although the buffer would hold it.
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Get", u"num", RRF_RT_REG_SZ, nullptr, &num, &size),
            ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Get", u"num", RRF_RT_DWORD, nullptr, &num, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(num, 9u);
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\None", u"num", RRF_RT_ANY, nullptr, &num, &size),
            ERROR_FILE_NOT_FOUND);
}

// A label for the failure message and the whole content that replaces the values file.
struct Damage {
  const char* what;
  std::string bytes;
};

TEST_F(Registry, ADamagedValuesFileIsAnEmptyKey) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Damaged");
  SetDword(key, u"First", 1);
  SetText(key, u"Second", u"two");
  RegCloseKey(key);
  const std::string file = rootPath("registry/HKLM/SOFTWARE/DAMAGED/values.dat");
  const std::string good = test_ReadHostFile(file);
  ASSERT_GT(good.size(), 20u);
  std::string flipped = good;
  // Flips one bit in the middle of the file, so the length stays right and the checksum no longer
  // matches.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  std::string hugeCount = good;
  // The count sits in bytes 4 to 7, low byte first. For the two stored values this turns 02 00 00
  // 00 into FF 00 00 7F, which is 0x7F0000FF; a reader that followed it would run far past the end
  // of the file.
  hugeCount[4] = '\xFF';
  hugeCount[7] = '\x7F';
  const Damage kDamages[] = {
      {"garbage", "this is not a values file at all"},
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 7)},
      {"one byte flipped", flipped},
      {"count past the end", hugeCount},
      {"trailing bytes", good + "xx"},
  };
  for (const Damage& d : kDamages) {
    // Replaces the file that the previous round's write of "Fresh" left, so the cases do not
    // depend on each other.
    ASSERT_TRUE(test_WriteHostFile(file, d.bytes));
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Damaged", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS) << d.what;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"First", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND) << d.what;
    EXPECT_TRUE(ValueNames(key).empty()) << d.what;
    // The key takes new values again.
    SetDword(key, u"Fresh", 5);
    // "Fresh" alone is expected: nothing of the damaged content is carried into the new file.
    EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"Fresh"}) << d.what;
    RegCloseKey(key);
  }
  // A damaged subkey list still shows the subkeys that exist.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Damaged\\Kid"));
  ASSERT_TRUE(test_WriteHostFile(rootPath("registry/HKLM/SOFTWARE/DAMAGED/subkeys.dat"), "junk"));
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Damaged", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The spelling "Kid" was kept in the list that is now junk, so the subkey appears under its
  // folder name, in upper case.
  EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"KID"});
  RegCloseKey(key);
}

TEST_F(Registry, CurrentUserFollowsTheUserName) {
  plat_SetUserName(u"alice");
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Prefs");
  SetDword(key, u"Theme", 1);
  RegCloseKey(key);
  plat_SetUserName(u"bob");
  // HKEY_CURRENT_USER now leads to another user's keys, yet the first user's stay reachable
  // through HKEY_USERS.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Prefs", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, u"S-1-5-21-1000-alice\\Software\\Prefs", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  plat_SetUserName(u"ALICE");  // user names match without case, as keys do
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Prefs", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The second user is listed although nothing was stored under that name, and the later "ALICE"
  // neither adds a key nor changes the first spelling.
  EXPECT_EQ(SubkeyNames(HKEY_USERS), (std::vector<std::u16string>{u"S-1-5-21-1000-alice", u"S-1-5-21-1000-bob"}));
}

TEST_F(Registry, AnsiForms) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ansi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // In the Windows-1252 code page 0xE9 is U+00E9. The array is five bytes with its NUL and is
  // stored as five UTF-16 units, hence the 10 bytes that the wide query reports.
  const char text[] = "Caf\xE9";
  EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  WCHAR wide[8];
  DWORD size = sizeof wide;
  EXPECT_EQ(RegQueryValueExW(key, u"name", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::u16string(wide), u"Caf\u00E9");
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\ansi", 0, KEY_READ, &key), ERROR_SUCCESS);
  char back[8];
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  // The ANSI probe reports the size after conversion, five bytes, not the ten stored.
  EXPECT_EQ(size, 5u);
  size = sizeof back;
  EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
  EXPECT_STREQ(back, text);
  RegCloseKey(key);
}

// Enumeration, key information and deletion by ANSI name.
TEST_F(Registry, AnsiEnumerationAndDeletion) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ansi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE four[4] = {1, 2, 3, 4};
  const char text[] = "t\xE9xt";
  ASSERT_EQ(RegSetValueExA(key, "Caf\xE9", 0, REG_BINARY, four, sizeof four), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Second", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  DWORD values = 0, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName,
                             &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(longestName, 6u);
  // Data sizes are those of the stored wide form even through the ANSI call: "t\xE9xt" with its
  // NUL is 5 * 2 = 10 bytes, more than the four binary ones.
  EXPECT_EQ(longestData, 10u);
  char name[8];
  DWORD nameChars = sizeof name, type = 0, size = 0;
  BYTE data[16];
  ASSERT_EQ(RegEnumValueA(key, 0, name, &nameChars, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Caf\xE9");
  EXPECT_EQ(nameChars, 4u);
  EXPECT_EQ(size, 4u);
  // "Second" needs seven places with its NUL, so six is one short.
  nameChars = 6;
  EXPECT_EQ(RegEnumValueA(key, 1, name, &nameChars, nullptr, &type, data, &size), ERROR_MORE_DATA);
  nameChars = sizeof name;
  // size is both input and output, so the buffer's full capacity is set again after the failed
  // call.
  size = sizeof data;
  ASSERT_EQ(RegEnumValueA(key, 1, name, &nameChars, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Second");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), text);
  nameChars = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 2, name, &nameChars, nullptr, &type, data, &size), ERROR_NO_MORE_ITEMS);
  // 0xC9 is the capital of 0xE9, so this matches "Caf\xE9" without case. Repeating the call shows
  // that the value has really gone.
  EXPECT_EQ(RegDeleteValueA(key, "caf\xC9"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "caf\xC9"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 1u);
  RegCloseKey(key);
}

}  // namespace

// plat_RegistryFail(kind, n) makes the n-th later call of that kind fail and then lets calls
// through again. Writes and deletes are armed separately, and the failed call must leave the
// stored state as it was.
TEST_F(Registry, TheArmedWriteOrDeleteFailsAndChangesNothing) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Switch");
  SetDword(key, u"Before", 1);
  // The third write from now fails; the two before it and the one after land.
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 3);
  const DWORD value = 7;
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  EXPECT_EQ(RegSetValueExW(key, u"One", 0, REG_DWORD, bytes, 4), ERROR_SUCCESS);
  // The ANSI form counts as a write like the wide one, which makes the overwrite of "Before" the
  // third.
  EXPECT_EQ(RegSetValueExA(key, "Two", 0, REG_DWORD, bytes, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"Before", 0, REG_DWORD, bytes, 4), ERROR_WRITE_FAULT);
  EXPECT_EQ(RegSetValueExW(key, u"Four", 0, REG_DWORD, bytes, 4), ERROR_SUCCESS);
  DWORD read = 0;
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Before", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  // The old value is still there, not the 7 that the failed write carried.
  EXPECT_EQ(read, 1u);

  // Deletes of values, keys and trees count together.
  HKEY child = Create(HKEY_CURRENT_USER, u"Software\\Switch\\Child");
  RegCloseKey(child);
  plat_RegistryFail(PLAT_REG_FAIL_DELETE, 2);
  EXPECT_EQ(RegDeleteValueW(key, u"One"), ERROR_SUCCESS);
  // The value deletion was the first, so this is the second and fails. The child must still open
  // afterwards, and the third deletion goes through.
  EXPECT_EQ(RegDeleteTreeW(key, u"Child"), ERROR_WRITE_FAULT);
  EXPECT_EQ(RegOpenKeyExW(key, u"Child", 0, KEY_READ, &child), ERROR_SUCCESS);
  RegCloseKey(child);
  EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_SUCCESS);

  // Disarmed by 0 and by a machine reset.
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 1);
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
  // If the switch were still armed, this first write would be the one to fail. The deletion after
  // plat_ResetMachineFacts checks the same for the reset.
  EXPECT_EQ(RegSetValueExW(key, u"Five", 0, REG_DWORD, bytes, 4), ERROR_SUCCESS);
  plat_RegistryFail(PLAT_REG_FAIL_DELETE, 1);
  plat_ResetMachineFacts();
  EXPECT_EQ(RegDeleteValueW(key, u"Five"), ERROR_SUCCESS);
  RegCloseKey(key);
}
