// The private settings blob in the printer's data (chunked) and in the
// per-user key (single values): names, sizes, round trips and failures.
#include <algorithm>
#include <cstring>

#include "common/migrate.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/usr.h"
#include "sidedata-fixture.h"

namespace {

// Saves and loads the private settings blob with a null path, so that the store type picks the
// place: chunked printer data or the per-user key. The load helper hands back copies of everything
// read, together with a block that was prefilled to show whether it was written. Other helpers
// build the stored bytes by hand, so a test can compare the store with an image made apart from
// the save code, or plant a damaged or older image and load it. Tests that look into the user key
// save first, because its path depends on the printer's identity.
class BlobStoreTest : public SideDataTest {
 protected:
  struct Loaded {
    BOOL result = FALSE;
    // The 0xEE fill tells three outcomes apart: bytes that were read, a block cleared to zero by a
    // failed load, and bytes the load never touched.
    Bytes block = Bytes(NDEV_BLOCK_BYTES, 0xEE);
    Bytes payload;
    Bytes fax;
    // Kept apart from the copy because an empty fax vector alone would not show whether the load
    // gave back a null pointer.
    bool faxNull = true;
  };

  BOOL save(int type, const Bytes& block, const Bytes& payload, const Bytes& fax) {
    // Empty vectors go in as a null pointer with length 0; a save refuses a pointer that comes
    // with length 0.
    return ndev_SaveSettings(printer_, session_, nullptr, type, fax.empty() ? nullptr : fax.data(),
                             static_cast<DWORD>(fax.size()), block.data(), payload.empty() ? nullptr : payload.data(),
                             static_cast<DWORD>(payload.size()));
  }

  Loaded load(int type) {
    Loaded out;
    BYTE* payload = nullptr;
    BYTE* fax = nullptr;
    DWORD length = 0;
    out.result = ndev_LoadSettings(printer_, session_, nullptr, type, &fax, out.block.data(), &payload, &length);
    if (payload) out.payload.assign(payload, payload + length);
    out.faxNull = fax == nullptr;
    // The load reports no length for the fax data, so it is worked out from the section itself.
    // Both copies are made before the buffers are freed.
    if (fax) out.fax.assign(fax, fax + ndev_GetFaxSectionBytes(fax));
    cmn_SafeGlobalFree(payload);
    cmn_SafeGlobalFree(fax);
    return out;
  }

  // A load sets the first WORD to 20789, which is 0x5135 and so 35 51 with the low byte first. The
  // block is taken by value, so the caller's pattern stays as it was saved.
  static Bytes expectedBlock(Bytes block) {
    block[0] = 0x35;
    block[1] = 0x51;
    return block;
  }

  // The NDEV001 section followed by extra bytes, as stored.
  static Bytes nonDevValue(const Bytes& block, const Bytes& extra) {
    Bytes value;
    test_PutTag(&value, 0, "NDEV001");
    test_PutLe(&value, 16, 4, 20789);
    // The size field is fixed at 3888, so the block passed in must have that length. With the 24
    // header bytes the section ends at 3912, where the extra bytes begin.
    test_PutLe(&value, 20, 4, 3888);
    value.insert(value.end(), block.begin(), block.end());
    value.insert(value.end(), extra.begin(), extra.end());
    return value;
  }

  static Bytes tmbValue(const Bytes& payload) {
    Bytes value;
    test_PutTag(&value, 0, "TMBINFO");
    // The payload length sits right behind the 16-byte tag, giving a header of 20 bytes; a payload
    // of 3 bytes makes a value of 23.
    test_PutLe(&value, 16, 4, static_cast<unsigned>(payload.size()));
    value.insert(value.end(), payload.begin(), payload.end());
    return value;
  }

  // Gives an empty string while the printer has no identity, so a test must save to the user store
  // before it calls this.
  std::u16string userKey() const {
    BYTE id[USR_PRNID_BYTES];
    if (!usr_GetPrnId(printer_, id)) return u"";
    WCHAR path[USR_KEY_PATH_CHARS];
    if (!usr_BuildUserKeyPath(u"Software\\Orim\\Orim Printer Driver Data\\", id, nullptr, path, USR_KEY_PATH_CHARS))
      return u"";
    return path;
  }

  // Asks for the size first and then for the data. A missing value gives an empty result; any
  // registry type is accepted and reported through type, so that the test can check it.
  static Bytes regValue(const std::u16string& key, const char16_t* name, DWORD* type) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, type, nullptr, &size) != ERROR_SUCCESS)
      return {};
    Bytes data(size);
    RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, type, data.data(), &size);
    return data;
  }
};

// Chunk lines of the dump: names, types and sizes of every stored value.
std::string local_ChunkLines(const std::string& stem, const Bytes& value) {
  std::string out;
  // Rounds up, and the last chunk takes the rest: 7580 bytes give 10 chunks, nine of 768 and one
  // of 668. Chunk names count from 1, and an empty value gives no lines.
  const size_t chunks = (value.size() + 767) / 768;
  for (size_t k = 1; k <= chunks; ++k) {
    const size_t at = (k - 1) * 768;
    const size_t n = k < chunks ? 768 : value.size() - at;
    out += stem + std::to_string(k) + " REG_BINARY " + std::to_string(n) + " " + test_HexLower(value.data() + at, n) +
           "\n";
  }
  return out;
}

TEST_F(BlobStoreTest, PrinterDataIsChunkedUnderItsNames) {
  const Bytes block = test_NonDevPattern(0x21);
  // With its 20-byte header this payload becomes 1020 bytes, so TMBInfo needs two chunks as well,
  // of 768 and 252 bytes.
  Bytes payload(1000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<BYTE>(i * 13);
  const Bytes fax = test_FaxSection(3, 0x30);
  ASSERT_TRUE(save(NDEV_STORE_PRINTER_DATA, block, payload, fax));

  const Bytes nonDev = nonDevValue(block, fax);
  ASSERT_EQ(nonDev.size(), 3912u + 1442 + 3 * 742);  // 7580 bytes: 10 chunks, the last of 668
  const Bytes tmb = tmbValue(payload);
  const unsigned nonDevSize = static_cast<unsigned>(nonDev.size());
  const unsigned tmbSize = static_cast<unsigned>(tmb.size());
  // Order of the dump: the size values were written last.
  std::string expected = local_ChunkLines("N_Dev", nonDev);
  // The size is dumped as its bytes in memory: 7580 is 0x1D9C and reads 9c1d0000 on a
  // little-endian machine.
  expected += "N_DevSize REG_DWORD 4 " + test_HexLower(&nonDevSize, 4) + "\n";
  expected += local_ChunkLines("TMBInfo", tmb);
  expected += "TMBInfoSize REG_DWORD 4 " + test_HexLower(&tmbSize, 4) + "\n";
  std::string actual = test_DumpPrinterData(u"Orim Office", "N_Dev") + test_DumpPrinterData(u"Orim Office", "TMB");
  EXPECT_EQ(actual, expected);
  EXPECT_NE(actual.find("N_Dev10 REG_BINARY 668 "), std::string::npos);

  const Loaded loaded = load(NDEV_STORE_PRINTER_DATA);
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.block, expectedBlock(block));
  EXPECT_EQ(loaded.payload, payload);
  EXPECT_EQ(loaded.fax, fax);
}

TEST_F(BlobStoreTest, PerUserKeyHoldsSingleValues) {
  const Bytes block = test_NonDevPattern(0x52);
  const Bytes payload = {9, 8, 7};
  ASSERT_TRUE(save(NDEV_STORE_USER, block, payload, {}));
  const std::u16string key = userKey();
  ASSERT_FALSE(key.empty());
  DWORD type = 0;
  EXPECT_EQ(regValue(key, u"N_Dev", &type), nonDevValue(block, {}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(regValue(key, u"N_DevSize", &type), (Bytes{0x48, 0x0F, 0, 0}));  // 3912
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(regValue(key, u"TMBInfo", &type), tmbValue(payload));
  // 20 header bytes and 3 of payload.
  EXPECT_EQ(regValue(key, u"TMBInfoSize", &type), (Bytes{23, 0, 0, 0}));
  // Nothing went to the printer's data besides the identity.
  EXPECT_EQ(test_DumpPrinterData(u"Orim Office", "N_Dev"), "");

  const Loaded loaded = load(NDEV_STORE_USER);
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.block, expectedBlock(block));
  EXPECT_EQ(loaded.payload, payload);
  EXPECT_TRUE(loaded.faxNull);

  // With fax data the value grows; a second save replaces the first.
  const Bytes fax = test_FaxSection(1, 4);
  // N_Dev grows from 3912 to 6096 bytes, by 1442 and one record of 742. The empty payload must
  // also replace the earlier 9, 8, 7, which the reload checks.
  ASSERT_TRUE(save(NDEV_STORE_USER, block, {}, fax));
  const Loaded again = load(NDEV_STORE_USER);
  ASSERT_TRUE(again.result);
  EXPECT_TRUE(again.payload.empty());
  EXPECT_EQ(again.fax, fax);
}

TEST_F(BlobStoreTest, PerUserLoadWithoutIdentityCreatesNothing) {
  const Loaded loaded = load(NDEV_STORE_USER);
  EXPECT_FALSE(loaded.result);
  // The block goes in filled with 0xEE, so zeros here show that the failed load cleared it.
  EXPECT_EQ(loaded.block, Bytes(NDEV_BLOCK_BYTES, 0));
  BYTE id[USR_PRNID_BYTES];
  // Loading must not give the printer an identity as a side effect.
  EXPECT_FALSE(usr_GetPrnId(printer_, id));
}

TEST_F(BlobStoreTest, OtherStoreTypesWithoutPathAreRefused) {
  const Bytes block = test_NonDevPattern(1);
  for (int type : {0, 1, 4, -1}) {
    EXPECT_FALSE(save(type, block, {1}, {})) << type;
    EXPECT_FALSE(load(type).result) << type;
  }
  EXPECT_EQ(test_DumpPrinterData(u"Orim Office", "N_Dev"), "");
  EXPECT_EQ(test_DumpPrinterData(u"Orim Office", "TMB"), "");
}

// A write that stops after some chunks leaves the blob unreadable, never a
// mix of the old and the new bytes; a complete rewrite reads back exactly.
TEST_F(BlobStoreTest, InterruptedWriteLeavesTheBlobUnreadable) {
  const Bytes oldBlock = test_NonDevPattern(0x10);
  const Bytes newBlock = test_NonDevPattern(0x99);
  ASSERT_TRUE(save(NDEV_STORE_PRINTER_DATA, oldBlock, {1, 2}, {}));
  // The new block alone takes six chunks, five of 768 bytes and one of 72. Only the first round
  // starts from a readable blob; the later ones check that a further partial write does not make
  // it readable again.
  for (DWORD n : {1u, 3u, 6u}) {
    plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, n);
    EXPECT_FALSE(save(NDEV_STORE_PRINTER_DATA, newBlock, {3, 4}, {})) << n;
    // Zero switches the failure off, so that the next round and the complete save below start
    // without it.
    plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 0);
    const Loaded loaded = load(NDEV_STORE_PRINTER_DATA);
    EXPECT_FALSE(loaded.result) << n;
    EXPECT_EQ(loaded.block, Bytes(NDEV_BLOCK_BYTES, 0)) << n;
  }
  ASSERT_TRUE(save(NDEV_STORE_PRINTER_DATA, newBlock, {3, 4}, {}));
  const Loaded loaded = load(NDEV_STORE_PRINTER_DATA);
  ASSERT_TRUE(loaded.result);
  EXPECT_EQ(loaded.block, expectedBlock(newBlock));
  EXPECT_EQ(loaded.payload, (Bytes{3, 4}));
}

// Stored values written by someone else are checked like a file.
TEST_F(BlobStoreTest, StoredSectionsAreChecked) {
  const Bytes block = test_NonDevPattern(7);
  const Bytes tmb = tmbValue({5});
  struct Case {
    const char* what;
    Bytes nonDev;
    Bytes tmb;
  };
  Bytes newer = nonDevValue(block, {});
  test_PutLe(&newer, 16, 4, 20790);
  Bytes offByOne = nonDevValue(block, test_FaxSection(2, 1));
  // Two fax records need 1442 + 2 * 742 = 2926 bytes; one is taken away while the count still says
  // two.
  offByOne.pop_back();
  const Bytes plain = nonDevValue(block, {});
  Bytes shortTmb = tmb;
  shortTmb.pop_back();
  // Each case damages one of the two values and pairs it with a good one, so the named defect is
  // what fails the load. The last two differ in where they end: 20 bytes hold a whole header that
  // promises one payload byte, 19 do not even hold the header.
  const Case cases[] = {
      {"version 20790", newer, tmb},
      {"fax count off by one", offByOne, tmb},
      {"header only", Bytes(plain.begin(), plain.begin() + 24), tmb},
      {"payload cut", plain, shortTmb},
      {"tmb header cut", plain, Bytes(tmb.begin(), tmb.begin() + 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing through the chunk functions keeps the size values in step with the data, so the load
    // gets as far as checking the sections.
    ASSERT_TRUE(spl_SetChunkedDataNamed(printer_, c.nonDev.data(), static_cast<DWORD>(c.nonDev.size()), u"N_DevSize",
                                        u"N_Dev"));
    ASSERT_TRUE(
        spl_SetChunkedDataNamed(printer_, c.tmb.data(), static_cast<DWORD>(c.tmb.size()), u"TMBInfoSize", u"TMBInfo"));
    const Loaded loaded = load(NDEV_STORE_PRINTER_DATA);
    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.block, Bytes(NDEV_BLOCK_BYTES, 0));
  }
  // A missing TMBInfo fails the load too.
  ASSERT_TRUE(spl_SetChunkedDataNamed(printer_, plain.data(), 3912, u"N_DevSize", u"N_Dev"));
  // N_Dev is whole again at this point, which leaves the absent TMBInfo as the only reason to
  // fail.
  ASSERT_TRUE(spl_DeleteChunkedDataNamed(printer_, u"TMBInfoSize", u"TMBInfo"));
  EXPECT_FALSE(load(NDEV_STORE_PRINTER_DATA).result);
}

// An older, shorter NDEV001 section written by an earlier driver: the
// block is completed by the defaults, and what follows the section is read
// from its own end.
TEST_F(BlobStoreTest, OlderStoredSectionIsCompletedByTheDefaults) {
  Bytes defaults(NDEV_BLOCK_BYTES, 0);
  ASSERT_TRUE(ndev_GetDefaultNonDevData(printer_, defaults.data()));
  // If the defaults ended in 0xEE too, a tail the load never filled would pass for a completed
  // one.
  ASSERT_NE(Bytes(defaults.begin() + 3000, defaults.end()), Bytes(NDEV_BLOCK_BYTES - 3000, 0xEE));
  const Bytes fax = test_FaxSection(2, 0x40);
  Bytes older;
  test_PutTag(&older, 0, "NDEV001");
  test_PutLe(&older, 16, 4, 20000);
  test_PutLe(&older, 20, 4, 3000);
  // Only the 3000 bytes behind the header get 0x22. The fax section then starts at 3024, so a
  // reader that assumed the current block size would look for it at 3912 and miss it.
  older.resize(24 + 3000, 0x22);
  older.insert(older.end(), fax.begin(), fax.end());
  const Bytes tmb = tmbValue({6, 5});
  Bytes expected = defaults;
  std::fill(expected.begin(), expected.begin() + 3000, BYTE{0x22});
  expected[0] = 0x35;
  expected[1] = 0x51;

  ASSERT_TRUE(
      spl_SetChunkedDataNamed(printer_, older.data(), static_cast<DWORD>(older.size()), u"N_DevSize", u"N_Dev"));
  ASSERT_TRUE(spl_SetChunkedDataNamed(printer_, tmb.data(), static_cast<DWORD>(tmb.size()), u"TMBInfoSize",
                                      u"TMBInfo"));
  const Loaded fromPrinter = load(NDEV_STORE_PRINTER_DATA);
  ASSERT_TRUE(fromPrinter.result);
  EXPECT_EQ(fromPrinter.block, expected);
  EXPECT_EQ(fromPrinter.payload, (Bytes{6, 5}));
  EXPECT_EQ(fromPrinter.fax, fax);

  // The same values in the per-user key.
  ASSERT_TRUE(save(NDEV_STORE_USER, test_NonDevPattern(1), {1}, {}));
  // The save above sets up the identity and the key that this open relies on; its four values are
  // then overwritten.
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, userKey().c_str(), 0, KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
  // The size values must equal the lengths of the data, here 24 + 3000 + 2926 = 5950 and 22, or
  // the load would fail for that reason instead.
  const DWORD olderSize = static_cast<DWORD>(older.size());
  const DWORD tmbSize = static_cast<DWORD>(tmb.size());
  EXPECT_EQ(RegSetValueExW(opened, u"N_Dev", 0, REG_BINARY, older.data(), olderSize), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(opened, u"N_DevSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&olderSize), 4),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(opened, u"TMBInfo", 0, REG_BINARY, tmb.data(), tmbSize), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(opened, u"TMBInfoSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tmbSize), 4),
            ERROR_SUCCESS);
  RegCloseKey(opened);
  const Loaded fromUser = load(NDEV_STORE_USER);
  ASSERT_TRUE(fromUser.result);
  EXPECT_EQ(fromUser.block, expected);
  EXPECT_EQ(fromUser.payload, (Bytes{6, 5}));
  EXPECT_EQ(fromUser.fax, fax);

  // A later layout stays refused, with the block cleared.
  test_PutLe(&older, 16, 4, 20790);
  ASSERT_TRUE(
      spl_SetChunkedDataNamed(printer_, older.data(), static_cast<DWORD>(older.size()), u"N_DevSize", u"N_Dev"));
  // The good TMBInfo from before is still stored, so the version alone decides.
  const Loaded newer = load(NDEV_STORE_PRINTER_DATA);
  EXPECT_FALSE(newer.result);
  EXPECT_EQ(newer.block, Bytes(NDEV_BLOCK_BYTES, 0));
}

TEST_F(BlobStoreTest, PerUserSizeMustMatchTheValue) {
  const Bytes block = test_NonDevPattern(3);
  ASSERT_TRUE(save(NDEV_STORE_USER, block, {1}, {}));
  const std::u16string key = userKey();
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
  // The stored value has 3912 bytes; sizes one below and one above are both tried, so neither a
  // shorter nor a longer claim is accepted.
  const DWORD wrong = 3911;
  ASSERT_EQ(RegSetValueExW(opened, u"N_DevSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wrong), 4),
            ERROR_SUCCESS);
  EXPECT_FALSE(load(NDEV_STORE_USER).result);
  const DWORD bigger = 3913;
  ASSERT_EQ(RegSetValueExW(opened, u"N_DevSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bigger), 4),
            ERROR_SUCCESS);
  EXPECT_FALSE(load(NDEV_STORE_USER).result);
  // N_Dev itself is still there and whole, but without its size value it does not count as stored.
  ASSERT_EQ(RegDeleteValueW(opened, u"N_DevSize"), ERROR_SUCCESS);
  EXPECT_FALSE(load(NDEV_STORE_USER).result);
  RegCloseKey(opened);
}

}  // namespace
