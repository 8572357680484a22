// The per-user list of fax temporary files: registration without
// duplicates and the cleanup of stale entries and their files.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fax.h"
#include "pjl-fixture.h"

namespace {

// Checks the per-user registry list that ties each fax temporary file to the window and instance
// owning it. The tests register paths, or lay down raw 544-byte records with writeEntry, then run
// the fax_ functions and look at the value names, the record bytes and the files that remain. The
// key name comes from fax_GetTempFileKey, and the list under fax_LegacyTempFileKey is cleaned in
// the same pass.
class TempFileTest : public PjlTest {
 protected:
  // Names of the RFaxInfo_ values of a key, in creation order.
  std::vector<std::u16string> values(const WCHAR* keyName) {
    std::vector<std::u16string> out;
    HKEY key = nullptr;
    // A key that cannot be opened gives an empty list, so callers cannot tell a missing key from
    // one without values.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
      WCHAR name[64];
      // Set again on each pass, because RegEnumValueW replaces the capacity with the length of the
      // name it found.
      DWORD chars = 64;
      if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // Names are not filtered by prefix, so the cleanup test also sees its value "Unrelated"
      // here.
      out.push_back(name);
    }
    RegCloseKey(key);
    return out;
  }
  // A file of the machine aged by the given seconds (last write time).
  void makeFile(const char16_t* path, LONGLONG ageSeconds) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULONGLONG t = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts units of 100 ns, 10,000,000 to the second: six days are 518,400 s, or
    // 5,184,000,000,000 units.
    t -= static_cast<ULONGLONG>(ageSeconds) * 10000000ull;
    FILETIME then{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &then));
    CloseHandle(f);
  }
  bool exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
  // Builds the record by hand: the path as little-endian UTF-16 from offset 0, the window at 528
  // and the instance at 536. The zeroed buffer supplies the terminator, so a path may have at most
  // 263 characters before it would run into the window field.
  void writeEntry(const WCHAR* keyName, const char16_t* valueName, const char16_t* path, HWND w, HINSTANCE h) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    BYTE value[544] = {};
    for (size_t i = 0; path[i]; ++i) {
      value[2 * i] = static_cast<BYTE>(path[i]);
      value[2 * i + 1] = static_cast<BYTE>(path[i] >> 8);
    }
    // Widened to 64 bits so that both handles fill eight bytes whatever the pointer size.
    uint64_t wv = reinterpret_cast<uintptr_t>(w), hv = reinterpret_cast<uintptr_t>(h);
    for (int i = 0; i < 8; ++i) {
      value[528 + i] = static_cast<BYTE>(wv >> (8 * i));
      value[536 + i] = static_cast<BYTE>(hv >> (8 * i));
    }
    ASSERT_EQ(RegSetValueExW(key, valueName, 0, REG_BINARY, value, sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(TempFileTest, KeyFollowsTextThirtyThree) {
  EXPECT_EQ(std::u16string(fax_GetTempFileKey()), u"Software\\Orim\\Orim Printer Driver Data\\TempFile");
  EXPECT_EQ(std::u16string(fax_LegacyTempFileKey()),
            u"Software\\Velmora Tesk\\VT QRN Printer Driver\\RelayFax\\TempFile");
  ASSERT_TRUE(open("PJLA.DDD"));
  fax_SetTempFileKey(mainFile());
  EXPECT_EQ(std::u16string(fax_GetTempFileKey()), u"Software\\Orim\\Orim Printer Driver Data\\TempFile");
}

TEST_F(TempFileTest, RegistrationTakesTheFirstFreeNameOnce) {
  auto instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x4000));
  HWND window = plat_CreateTestWindow(nullptr, nullptr, instance, u"FaxOwner");
  ASSERT_NE(window, nullptr);
  const WCHAR* key = fax_GetTempFileKey();
  EXPECT_TRUE(fax_RegisterTempFile(u"c:\\temp\\a.tmp", window, instance));
  // The same path in other case, with the same owner, succeeds without adding a second value.
  EXPECT_TRUE(fax_RegisterTempFile(u"C:\\TEMP\\A.TMP", window, instance));
  EXPECT_EQ(values(key), (std::vector<std::u16string>{u"RFaxInfo_1"}));
  EXPECT_TRUE(fax_RegisterTempFile(u"c:\\temp\\b.tmp", window, instance));
  // The instance is part of an entry's identity: a.tmp with a null instance gets its own value,
  // RFaxInfo_3.
  EXPECT_TRUE(fax_RegisterTempFile(u"c:\\temp\\a.tmp", window, nullptr));
  EXPECT_EQ(values(key), (std::vector<std::u16string>{u"RFaxInfo_1", u"RFaxInfo_2", u"RFaxInfo_3"}));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  // Frees the lowest number, so the next registration has to fill the gap instead of taking
  // RFaxInfo_4.
  RegDeleteValueW(k, u"RFaxInfo_1");
  BYTE value[600];
  DWORD size = sizeof value, type = 0;
  EXPECT_TRUE(fax_RegisterTempFile(u"c:\\temp\\c.tmp", window, instance));
  ASSERT_EQ(RegQueryValueExW(k, u"RFaxInfo_1", nullptr, &type, value, &size), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 544u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value)), u"c:\\temp\\c.tmp");
  uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = (w << 8) | value[528 + i];
  EXPECT_EQ(w, reinterpret_cast<uintptr_t>(window));
}

TEST_F(TempFileTest, CleanupKeepsYoungAndOwnedEntries) {
  std::filesystem::create_directories(rootPath("c/temp"));
  auto instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x4000));
  HWND live = plat_CreateTestWindow(nullptr, nullptr, instance, u"FaxOwner");
  HWND closed = plat_CreateTestWindow(nullptr, nullptr, instance, u"FaxOwner");
  // The destroyed window's handle value stays in use below as an owner that no longer exists.
  ASSERT_TRUE(DestroyWindow(closed));
  const LONGLONG day = 86400;
  // Six and eight days lie on either side of the age limit; the test pins it no closer than that.
  makeFile(u"c:\\temp\\young.tmp", 6 * day);
  makeFile(u"c:\\temp\\old.tmp", 8 * day);
  makeFile(u"c:\\temp\\owned.tmp", 8 * day);
  makeFile(u"c:\\temp\\other.tmp", 8 * day);
  makeFile(u"c:\\temp\\legacy.tmp", 8 * day);
  const WCHAR* key = fax_GetTempFileKey();
  writeEntry(key, u"RFaxInfo_1", u"c:\\temp\\young.tmp", closed, instance);
  writeEntry(key, u"RFaxInfo_2", u"c:\\temp\\old.tmp", closed, instance);
  writeEntry(key, u"RFaxInfo_3", u"c:\\temp\\owned.tmp", live, instance);
  // The window is alive but was created with another instance, so it does not protect this old
  // file.
  writeEntry(key, u"RFaxInfo_4", u"c:\\temp\\other.tmp", live, nullptr);
  // No such file was made, and the entry goes although its owner is alive.
  writeEntry(key, u"RFaxInfo_5", u"c:\\temp\\gone.tmp", live, instance);
  // Names old.tmp as well, yet stays in the list because its name lacks the RFaxInfo_ prefix.
  writeEntry(key, u"Unrelated", u"c:\\temp\\old.tmp", closed, instance);
  writeEntry(fax_LegacyTempFileKey(), u"RFaxInfo_1", u"c:\\temp\\legacy.tmp", closed, instance);
  fax_CleanupTempFiles();
  EXPECT_EQ(values(key), (std::vector<std::u16string>{u"RFaxInfo_1", u"RFaxInfo_3", u"Unrelated"}));
  EXPECT_TRUE(values(fax_LegacyTempFileKey()).empty());
  EXPECT_TRUE(exists(u"c:\\temp\\young.tmp"));
  EXPECT_FALSE(exists(u"c:\\temp\\old.tmp"));
  EXPECT_TRUE(exists(u"c:\\temp\\owned.tmp"));
  EXPECT_FALSE(exists(u"c:\\temp\\other.tmp"));
  EXPECT_FALSE(exists(u"c:\\temp\\legacy.tmp"));
}

TEST_F(TempFileTest, DocumentPropertiesRegistersTheTopLevelWindow) {
  auto instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5000));
  HWND top = plat_CreateTestWindow(nullptr, nullptr, instance, u"Frame");
  HWND child = plat_CreateTestWindow(top, nullptr, instance, u"Child");
  ASSERT_NE(child, nullptr);
  // Only the child is passed; the record must hold its top-level parent.
  fax_OnDocumentProperties(child, u"c:\\temp\\d.tmp");
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, fax_GetTempFileKey(), 0, KEY_READ, &k), ERROR_SUCCESS);
  BYTE value[544];
  DWORD size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(k, u"RFaxInfo_1", nullptr, nullptr, value, &size), ERROR_SUCCESS);
  RegCloseKey(k);
  uint64_t w = 0, h = 0;
  for (int i = 7; i >= 0; --i) {
    w = (w << 8) | value[528 + i];
    h = (h << 8) | value[536 + i];
  }
  EXPECT_EQ(w, reinterpret_cast<uintptr_t>(top));
  EXPECT_EQ(h, 0x5000u);
}

}  // namespace
