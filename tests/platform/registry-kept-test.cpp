// The registry a process keeps in memory: once a key's files have settled
// (no longer within the file system's clock tick of their last change, so
// this process's copy is used without reading them), what another process
// writes is still seen at the next call, and an enumeration during another
// process's writes sees each value whole, from one state of the key.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine-fixture.h"
#include "peer-process.h"

namespace {

class RegistryKept : public MachineTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(plat_HandleCount(PLAT_HK_REGKEY), 0u) << "a key was left open";
    MachineTest::TearDown();
  }
};

// Past the tick within which a file's stamp could repeat: copies read from
// now on are kept.
void local_LetFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

HKEY local_Create(const char16_t* path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

LONG local_SetDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

DWORD local_Dword(HKEY key, const char16_t* name, LONG* status = nullptr) {
  DWORD value = 0;
  DWORD size = 4;
  LONG result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  if (status) *status = result;
  return result == ERROR_SUCCESS ? value : 0xFFFFFFFFu;
}

std::vector<std::u16string> local_Subkeys(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[300];
  for (DWORD i = 0;; ++i) {
    DWORD chars = 300;
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

std::vector<std::u16string> local_ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[300];
  for (DWORD i = 0;; ++i) {
    DWORD chars = 300;
    if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

}  // namespace

TEST_F(RegistryKept, AnotherProcessesWritesAreSeenAtTheNextCall) {
  HKEY key = local_Create(u"SOFTWARE\\Kept");
  ASSERT_EQ(local_SetDword(key, u"Level", 1), ERROR_SUCCESS);
  RegCloseKey(local_Create(u"SOFTWARE\\Kept\\First"));
  local_LetFilesSettle();
  // Read twice: the second answer comes from the kept copy.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(local_Dword(key, u"Level"), 1u);
    EXPECT_EQ(local_Subkeys(key), std::vector<std::u16string>{u"First"});
    EXPECT_EQ(local_ValueNames(key), std::vector<std::u16string>{u"Level"});
  }

  struct Change {
    const char* what;
    int (*write)();
    DWORD level;
    std::vector<std::u16string> values, subkeys;
  };
  const Change kChanges[] = {
      {"a changed value",
       [] {
         HKEY other = local_Create(u"SOFTWARE\\Kept");
         LONG status = local_SetDword(other, u"Level", 2);
         RegCloseKey(other);
         return static_cast<int>(status);
       },
       2, {u"Level"}, {u"First"}},
      {"a new value",
       [] {
         HKEY other = local_Create(u"SOFTWARE\\Kept");
         LONG status = local_SetDword(other, u"Added", 7);
         RegCloseKey(other);
         return static_cast<int>(status);
       },
       2, {u"Level", u"Added"}, {u"First"}},
      {"a new subkey",
       [] {
         HKEY other = local_Create(u"SOFTWARE\\Kept\\Second");
         RegCloseKey(other);
         return other ? 0 : 1;
       },
       2, {u"Level", u"Added"}, {u"First", u"Second"}},
      {"a removed subkey and value",
       [] {
         LONG a = RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept\\First");
         HKEY other = local_Create(u"SOFTWARE\\Kept");
         LONG b = RegDeleteValueW(other, u"Added");
         RegCloseKey(other);
         return a == ERROR_SUCCESS && b == ERROR_SUCCESS ? 0 : 1;
       },
       2, {u"Level"}, {u"Second"}},
  };
  for (const Change& c : kChanges) {
    ASSERT_EQ(test_InOtherProcess(c.write), 0) << c.what;
    EXPECT_EQ(local_Dword(key, u"Level"), c.level) << c.what;
    EXPECT_EQ(local_ValueNames(key), c.values) << c.what;
    EXPECT_EQ(local_Subkeys(key), c.subkeys) << c.what;
    DWORD subkeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, c.subkeys.size()) << c.what;
    EXPECT_EQ(values, c.values.size()) << c.what;
    // Settled again before the next change, so the next one meets a kept copy.
    local_LetFilesSettle();
    EXPECT_EQ(local_Dword(key, u"Level"), c.level) << c.what;
  }

  // A key removed by the other process answers so at once.
  ASSERT_EQ(test_InOtherProcess([] { return static_cast<int>(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept")); }),
            0);
  LONG status = ERROR_SUCCESS;
  local_Dword(key, u"Level", &status);
  EXPECT_EQ(status, ERROR_KEY_DELETED);
  RegCloseKey(key);
}

TEST_F(RegistryKept, AnEnumerationDuringAnotherProcessesWritesSeesWholeStates) {
  // Each write of the other process sets all of Value0..Value7's bytes to one
  // generation g and, on odd generations, adds Odd (removed on even ones).
  constexpr int kValues = 8;
  constexpr int kGenerations = 60;
  constexpr DWORD kBytes = 3000;
  HKEY key = local_Create(u"SOFTWARE\\Busy");
  const std::vector<BYTE> first(kBytes, 0);
  for (int i = 0; i < kValues; ++i) {
    std::u16string name = u"Value" + test_W(std::to_string(i).c_str());
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, first.data(), kBytes), ERROR_SUCCESS);
  }
  local_LetFilesSettle();
  ASSERT_EQ(local_ValueNames(key).size(), static_cast<size_t>(kValues));

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(ready[0]);
    HKEY other = local_Create(u"SOFTWARE\\Busy");
    (void)!write(ready[1], "x", 1);
    for (int g = 1; g <= kGenerations; ++g) {
      const std::vector<BYTE> bytes(kBytes, static_cast<BYTE>(g));
      for (int i = 0; i < kValues; ++i) {
        std::u16string name = u"Value" + test_W(std::to_string(i).c_str());
        if (RegSetValueExW(other, name.c_str(), 0, REG_BINARY, bytes.data(), kBytes) != ERROR_SUCCESS) _exit(1);
      }
      if (g % 2) local_SetDword(other, u"Odd", static_cast<DWORD>(g));
      else RegDeleteValueW(other, u"Odd");
    }
    RegCloseKey(other);
    _exit(0);
  }
  ASSERT_GT(writer, 0);
  close(ready[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  close(ready[0]);

  int rounds = 0;
  int status = 0;
  std::vector<BYTE> data(kBytes);
  while (waitpid(writer, &status, WNOHANG) == 0 && rounds < 5000) {
    ++rounds;
    WCHAR name[64];
    for (DWORD i = 0;; ++i) {
      DWORD chars = 64;
      DWORD type = 0;
      DWORD size = kBytes;
      LONG result = RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &size);
      if (result == ERROR_NO_MORE_ITEMS) break;
      ASSERT_EQ(result, ERROR_SUCCESS) << "index " << i;
      const std::u16string seen(name, chars);
      if (seen == u"Odd") {
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        continue;
      }
      ASSERT_EQ(size, kBytes) << "index " << i;
      // One value's bytes always come from one write.
      for (DWORD b = 1; b < size; ++b) ASSERT_EQ(data[b], data[0]) << "index " << i << " byte " << b;
    }
  }
  if (rounds >= 5000) waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(rounds, 0);

  // Once the writer has finished, the key is its last state.
  local_LetFilesSettle();
  std::vector<std::u16string> names = local_ValueNames(key);
  EXPECT_EQ(names.size(), static_cast<size_t>(kValues));
  DWORD type = 0;
  DWORD size = kBytes;
  ASSERT_EQ(RegQueryValueExW(key, u"Value7", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(data[0], static_cast<BYTE>(kGenerations));
  RegCloseKey(key);
}
