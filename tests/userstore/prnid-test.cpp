// The printer identity and the per-user key: the MD5 it is made with, a
// fixed identity under a fixed clock, the key path, and the value helpers
// that must not create anything.
#include <cstring>

#include "common/md5.h"
#include "common/usr.h"
#include "userstore-fixture.h"

namespace {

// Checks how a printer's 16-byte identity is made, stored and turned into a per-user registry
// path, and how values under that path are read, written, deleted and copied. The fixture tests
// share printer_ and session_ from UserStoreTest, and several rely on starting with no stored
// identity. A write such as usr_SetUserValue stores one on the way, while a read reports that it
// is absent and leaves the user's registry as it was. The MD5 test needs no fixture, since it
// hashes constant text.
class PrnIdTest : public UserStoreTest {};

// The PRNID of "Orim Office" at 2026-01-02 03:04:05 UTC: MD5 over the
// seconds since 1970 (1767323045, 8 bytes little-endian) and the UTF-16 name.
constexpr const char* kFixedPrnId = "F56E2B615689FFAB5E8F5F4C355C971F";

}  // namespace

// The 62-character input fits one 64-byte block, but its padding byte and 8-byte length do not, so
// it needs a second block. The 80-digit input fills one block and leaves 16 bytes for the next.
TEST(Md5Test, Rfc1321Suite) {
  const std::pair<const char*, const char*> suite[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& [text, digest] : suite) {
    BYTE out[MD5_DIGEST_BYTES];
    md5_Digest(text, strlen(text), out);
    EXPECT_EQ(test_Hex(out, sizeof out), digest) << text;
  }
}

TEST_F(PrnIdTest, FixedClockAndNameGiveFixedIdAndPath) {
  BYTE id[USR_PRNID_BYTES];
  ASSERT_TRUE(usr_CreatePrnId(printer_, id));
  EXPECT_EQ(test_Hex(id, sizeof id), kFixedPrnId);
  // Creating does not store; ensuring does.
  EXPECT_FALSE(usr_GetPrnId(printer_, id));
  // A separate buffer keeps the earlier result from passing for the stored one. The clock stands
  // still, so the identity made here must equal the one made above.
  BYTE stored[USR_PRNID_BYTES];
  ASSERT_TRUE(usr_EnsurePrnId(printer_, stored));
  EXPECT_EQ(test_Hex(stored, sizeof stored), kFixedPrnId);
  DWORD type = 0, needed = 0;
  // Twice the expected size, so needed shows the true length of the value and not the limit of the
  // buffer.
  BYTE raw[32];
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"PRNID"), &type, raw, sizeof raw, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(needed, 16u);

  WCHAR path[USR_KEY_PATH_CHARS];
  ASSERT_TRUE(usr_GetUserKeyPath(printer_, session_, u"Stamps", path, USR_KEY_PATH_CHARS));
  EXPECT_EQ(test_U8(path), "Software\\Orim\\Orim Printer Driver Data\\" + std::string(kFixedPrnId) + "\\Stamps");
  // The last argument picks the key: 1 gives the Others subkey, and 2 is refused further down.
  ASSERT_TRUE(usr_GetStampsKeyPath(printer_, session_, path, USR_KEY_PATH_CHARS, 1));
  EXPECT_EQ(test_U8(path), "Software\\Orim\\Orim Printer Driver Data\\" + std::string(kFixedPrnId) +
                               "\\Stamps\\Others");
  ASSERT_TRUE(usr_GetMarginKeyPath(printer_, session_, path, USR_KEY_PATH_CHARS));
  EXPECT_EQ(test_U8(path), "Software\\Orim\\Orim Printer Driver Data\\" + std::string(kFixedPrnId) +
                               "\\Paper Margin");
  EXPECT_FALSE(usr_GetStampsKeyPath(printer_, session_, path, USR_KEY_PATH_CHARS, 2));
}

// Each identity byte becomes two upper-case hex digits in memory order, with the leading zero
// kept: byte 10 gives 0A. A null subkey ends the path after the digits, without a trailing
// backslash.
TEST_F(PrnIdTest, KeyPathDigits) {
  BYTE id[USR_PRNID_BYTES];
  for (int i = 0; i < 16; ++i) id[i] = static_cast<BYTE>(i);
  WCHAR path[USR_KEY_PATH_CHARS];
  ASSERT_TRUE(usr_BuildUserKeyPath(u"P\\", id, nullptr, path, USR_KEY_PATH_CHARS));
  EXPECT_EQ(test_U8(path), "P\\000102030405060708090A0B0C0D0E0F");
  ASSERT_TRUE(usr_BuildUserKeyPath(u"P\\", id, u"Favorite\\UserSel03", path, USR_KEY_PATH_CHARS));
  EXPECT_EQ(test_U8(path), "P\\000102030405060708090A0B0C0D0E0F\\Favorite\\UserSel03");
  // 2 + 32 characters and the NUL need 35.
  EXPECT_FALSE(usr_BuildUserKeyPath(u"P\\", id, nullptr, path, 34));
  // The buffer still held the longer path from the call before, so a NUL here proves that a failed
  // build empties it.
  EXPECT_EQ(path[0], 0);
  EXPECT_TRUE(usr_BuildUserKeyPath(u"P\\", id, nullptr, path, 35));
  EXPECT_FALSE(usr_BuildUserKeyPath(nullptr, id, nullptr, path, USR_KEY_PATH_CHARS));
}

// The first identity wins. The second set reports success but changes nothing, so success does not
// mean that the caller's bytes are the ones in force; only reading back tells.
TEST_F(PrnIdTest, SetKeepsAnExistingId) {
  BYTE first[USR_PRNID_BYTES], second[USR_PRNID_BYTES], read[USR_PRNID_BYTES];
  memset(first, 0x11, sizeof first);
  memset(second, 0x22, sizeof second);
  EXPECT_TRUE(usr_SetPrnId(printer_, first));
  EXPECT_TRUE(usr_SetPrnId(printer_, second));
  ASSERT_TRUE(usr_GetPrnId(printer_, read));
  EXPECT_EQ(0, memcmp(read, first, sizeof read));
  // A printer that refuses data writes cannot get an identity.
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Locked", u"Orim C5 Driver", nullptr, nullptr, u"c:\\driver\\ORIMC5.DDD"));
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Locked", PLAT_SPL_DENY_DATA_WRITE));
  HANDLE locked = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Locked"), &locked, nullptr));
  EXPECT_FALSE(usr_SetPrnId(locked, second));
  EXPECT_FALSE(usr_EnsurePrnId(locked, read));
  // A non-null start value makes the check below meaningful: a failed open must itself set the key
  // to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_FALSE(usr_OpenUserKey(locked, session_, nullptr, &key));
  EXPECT_EQ(key, nullptr);
  ClosePrinter(locked);
}

// The whole user hive is dumped before and after, so a key or value created by a mere read would
// show up as a difference.
TEST_F(PrnIdTest, ReadingWithoutIdCreatesNothing) {
  const std::string before = test_DumpRegistryTree(HKEY_CURRENT_USER, u"");
  BYTE buffer[64];
  // Both start at 7 so that the zeros checked below must come from the call, even though it fails.
  DWORD type = 7, size = 7;
  EXPECT_EQ(usr_GetUserValue(printer_, session_, buffer, sizeof buffer, &type, &size, nullptr, u"UserSettingInfo"),
            USR_VALUE_NO_PRNID);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(usr_HasUserSettings(printer_, session_));
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, u""), before);
  BYTE id[USR_PRNID_BYTES];
  EXPECT_FALSE(usr_GetPrnId(printer_, id));
}

TEST_F(PrnIdTest, ValueHelpers) {
  const BYTE data[] = {1, 2, 3, 4, 5};
  // No identity is stored yet, so this one call has to create the identity, the user key and the
  // Sub subkey before it can write the value.
  ASSERT_TRUE(usr_SetUserValue(printer_, session_, data, sizeof data, REG_BINARY, u"Sub", u"Five"));
  BYTE buffer[8] = {};
  DWORD type = 0, size = 0;
  EXPECT_EQ(usr_GetUserValue(printer_, session_, buffer, sizeof buffer, &type, &size, u"Sub", u"Five"),
            USR_VALUE_READ);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(0, memcmp(buffer, data, 5));
  // A value larger than the buffer is not copied.
  BYTE small[4] = {9, 9, 9, 9};
  // Five bytes do not fit in four. The caller gets an error and its buffer keeps the 9s, not a
  // truncated value.
  EXPECT_EQ(usr_GetUserValue(printer_, session_, small, sizeof small, nullptr, nullptr, u"Sub", u"Five"),
            USR_VALUE_ERROR);
  EXPECT_EQ(small[0], 9);
  // A missing value and a missing subkey give the same Windows error code, which differs from
  // USR_VALUE_NO_PRNID, the answer when the printer has no identity.
  EXPECT_EQ(usr_GetUserValue(printer_, session_, buffer, sizeof buffer, nullptr, nullptr, u"Sub", u"None"),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(usr_GetUserValue(printer_, session_, buffer, sizeof buffer, nullptr, nullptr, u"Absent", u"Five"),
            ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(usr_DeleteUserKey(printer_, session_, u"Sub"));
  // The key is gone after the first call, so deleting it twice is reported as a failure.
  EXPECT_FALSE(usr_DeleteUserKey(printer_, session_, u"Sub"));
  // A null buffer with a non-zero size is refused as an error.
  EXPECT_EQ(usr_GetUserValue(printer_, session_, nullptr, 4, nullptr, nullptr, nullptr, u"x"), USR_VALUE_ERROR);
}

// Copies a small tree between two hives and compares the dumps of both. The values differ in type
// and size so that names, types and lengths all have to survive.
TEST_F(PrnIdTest, CopyRegistryTree) {
  HKEY source = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Src", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &source,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD number = 0x01020304;
  RegSetValueExW(source, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  RegSetValueExW(source, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"ab"), 6);
  // 5000 bytes, far more than the other values, so a small fixed buffer would not be enough for
  // the copy.
  std::vector<BYTE> big(5000, 0xA5);
  RegSetValueExW(source, u"Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
  HKEY deep = nullptr;
  // Creating One\Two also creates One, which holds no value of its own. The copy must go down
  // through it to reach the value in Two.
  RegCreateKeyExW(source, u"One\\Two", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deep, nullptr);
  RegSetValueExW(deep, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"d"), 4);
  RegCloseKey(deep);
  HKEY destination = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Dst", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &destination, nullptr),
            ERROR_SUCCESS);
  EXPECT_TRUE(usr_CopyRegistryTree(destination, source));
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, u"Software\\Dst"),
            test_DumpRegistryTree(HKEY_LOCAL_MACHINE, u"Software\\Src"));
  EXPECT_FALSE(usr_CopyRegistryTree(nullptr, source));
  RegCloseKey(source);
  RegCloseKey(destination);
}
