// Stamps: the built-in table and its record bytes, the first-access
// seeding, the store's result codes, the position table, the administrator
// test and the TrueType face list.
#include <cstring>

#include "common/module.h"
#include "common/stp.h"
#include "common/usr.h"
#include "platform/gdi-engine.h"
#include "userstore-fixture.h"

namespace {

// Checks the stamps kept for each user: the built-in table, the byte form of a record, the first
// access that fills the store, and the result codes for saving, finding, comparing, deleting and
// listing. Most tests go through printer_ and session_, and the first store call fills the user's
// key from the machine-wide stamps if there are some, else from the built-in rows. Tests that
// plant registry data depend on that order: machine-wide stamps go in before the first access,
// foreign user values after it. The position table, administrator and font list tests do not touch
// the store.
class StampsTest : public UserStoreTest {
 protected:
  // Starts from built-in row 0 so that the font and the other fields hold usable values. Both
  // texts are cleared first: the copies bring no NUL, and leftover characters would make two equal
  // stamps differ. The strings must be shorter than their fields.
  StampRecord makeStamp(const char16_t* name, const char16_t* text) {
    StampRecord record;
    stp_LoadBuiltinStamp(&record, 0);
    memset(record.name, 0, sizeof record.name);
    memset(record.text, 0, sizeof record.text);
    memcpy(record.name, name, std::char_traits<char16_t>::length(name) * 2);
    memcpy(record.text, text, std::char_traits<char16_t>::length(text) * 2);
    return record;
  }
  // Reads the list as NUL-ended names closed by an empty one. Each step skips the name and its
  // NUL, so "Draft" moves the pointer by 6. The size goes in as bytes, 4096 for 2048 characters,
  // and the reported count is checked against the names found.
  std::vector<std::u16string> names() {
    DWORD count = 0, size = 4096;
    std::vector<WCHAR> buffer(2048);
    EXPECT_EQ(stp_ListStampNames(printer_, buffer.data(), &count, &size, session_), STP_OK);
    std::vector<std::u16string> out;
    for (const WCHAR* p = buffer.data(); *p; p += out.back().size() + 1) out.emplace_back(p);
    EXPECT_EQ(out.size(), count);
    return out;
  }
};

// The order counts, because the tests compare whole lists. It follows the built-in rows from 1 and
// is not alphabetical.
const std::vector<std::u16string> kBuiltinNames = {u"Confidential", u"Draft",      u"Copy",
                                                   u"Urgent",       u"Top Secret", u"Original"};

// The stored bytes of built-in row 1, put together field by field.
std::vector<BYTE> local_Row1Bytes() {
  // Starting from zeros supplies the high byte of each character, the NULs and every field not set
  // below.
  std::vector<BYTE> b(STP_RECORD_BYTES, 0);
  auto text = [&](size_t at, const char* s) {
    for (size_t i = 0; s[i]; ++i) b[at + 2 * i] = static_cast<BYTE>(s[i]);
  };
  // Writes the lowest byte first: 13311 is 0x33FF and is stored as FF 33 00 00.
  auto u32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  text(0, "Confidential");
  text(66, "CONFIDENTIAL");
  u32(196, 13311);
  u32(200, 1);
  u32(204, 1);
  b[208] = 2;  // value 4
  b[210] = 0x02;
  b[211] = 0x02;  // value 5 = 514
  u32(212, 0);
  u32(216, 72);    // lfHeight: string 5150
  u32(220, 0);     // lfWidth
  // In tenths of a degree, so 450 slants the text by 45 degrees.
  u32(224, 450);   // lfEscapement: string 5160
  u32(228, 450);   // lfOrientation: string 5161
  u32(232, 0);     // lfWeight of row 1
  // The five 4-byte font fields from 216 end at 236, where the single-byte ones start. The
  // character set is the fourth of these and the quality the seventh; the face name follows at
  // 244.
  b[236 + 3] = 1;  // lfCharSet: string 1790
  b[236 + 6] = 2;  // lfQuality
  text(244, "Arial");
  return b;
}

}  // namespace

TEST_F(StampsTest, BuiltinRowAsStoredBytes) {
  StampRecord record;
  ASSERT_TRUE(stp_LoadBuiltinStamp(&record, 1));
  BYTE bytes[STP_RECORD_BYTES];
  stp_RecordToBytes(&record, bytes);
  EXPECT_EQ(test_Hex(bytes, sizeof bytes), test_Hex(local_Row1Bytes().data(), STP_RECORD_BYTES));
  StampRecord back;
  stp_RecordFromBytes(bytes, &back);
  // Compares the whole structure, and back was not initialised, so the conversion has to set every
  // byte of it, including those behind the end of each text.
  EXPECT_EQ(0, memcmp(&back, &record, sizeof back));

  // Rows with weight 700 and the other faces.
  ASSERT_TRUE(stp_LoadBuiltinStamp(&record, 3));
  EXPECT_EQ(test_U8(record.name), "Copy");
  EXPECT_EQ(record.font.lfWeight, 700);
  EXPECT_EQ(test_U8(record.font.lfFaceName), "Times New Roman");
  EXPECT_EQ(record.font.lfHeight, 64);
  EXPECT_EQ(record.value5, 769);
  ASSERT_TRUE(stp_LoadBuiltinStamp(&record, 0));
  EXPECT_EQ(test_U8(record.name), "Stamp");
  EXPECT_EQ(test_U8(record.text), "STAMP");
  // Rows 0 to 6 exist. Row 0 is the "Stamp" template and does not appear among the built-in names.
  EXPECT_FALSE(stp_LoadBuiltinStamp(&record, 7));

  LOGFONTW font;
  ASSERT_TRUE(stp_LoadDefaultStampFont(&font));
  EXPECT_EQ(font.lfHeight, 48);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(font.lfEscapement, 0);
  EXPECT_EQ(font.lfCharSet, 1);
  EXPECT_EQ(test_U8(font.lfFaceName), "Arial");
}

// With the module shut down and reset, loading a row still succeeds. Callers get the text
// "Undefined" and a height of 0, so a TRUE result does not prove that the strings were found.
TEST_F(StampsTest, NoResourceModuleGivesUndefined) {
  mod_Shutdown();
  mod_ResetForTests();
  StampRecord record;
  ASSERT_TRUE(stp_LoadBuiltinStamp(&record, 2));
  EXPECT_EQ(test_U8(record.name), "Undefined");
  EXPECT_EQ(test_U8(record.text), "Undefined");
  EXPECT_EQ(test_U8(record.font.lfFaceName), "Undefined");
  EXPECT_EQ(record.font.lfHeight, 0);
}

TEST_F(StampsTest, FirstAccessSeedsTheBuiltinStamps) {
  // Proves that the fixture leaves the key absent, so whatever is found later was put there by the
  // count call.
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, kUserPrefix), "(missing)\n");
  DWORD count = 0;
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(names(), kBuiltinNames);
  // The bytes spell "0.01" in UTF-16. The length is 8, four characters, so the value is stored
  // without a closing NUL.
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Stamps\\Others"),
            "key \\\n  Stamp Version 1 8 30002E0030003100\n");
  StampRecord record;
  ASSERT_EQ(stp_GetStamp(printer_, u"Confidential", &record, FALSE, session_), STP_OK);
  BYTE bytes[STP_RECORD_BYTES];
  stp_RecordToBytes(&record, bytes);
  EXPECT_EQ(test_Hex(bytes, sizeof bytes), test_Hex(local_Row1Bytes().data(), STP_RECORD_BYTES));
}

TEST_F(StampsTest, MachineWideStampsAreCopied) {
  WCHAR path[USR_KEY_PATH_CHARS];
  ASSERT_EQ(stp_GetMachineStampsPath(1, session_, path, USR_KEY_PATH_CHARS), STP_OK);
  EXPECT_EQ(test_U8(path), "Software\\Orim\\Orim Printer Driver Data\\Stamps\\Others");
  // A buffer of its own keeps path intact for the key creation below, whatever the refused call
  // does to its output.
  WCHAR unused[USR_KEY_PATH_CHARS];
  EXPECT_EQ(stp_GetMachineStampsPath(2, session_, unused, USR_KEY_PATH_CHARS), STP_FAILED);
  HKEY others = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &others, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(others, u"Stamp Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"0.01"), 8);
  RegCloseKey(others);
  ASSERT_EQ(stp_GetMachineStampsPath(0, session_, path, USR_KEY_PATH_CHARS), STP_OK);
  HKEY stamps = nullptr;
  // Opening is enough here, since creating the Others subkey above also created its parent.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &stamps), ERROR_SUCCESS);
  StampRecord company = makeStamp(u"Company", u"ORIM INTERNAL");
  BYTE bytes[STP_RECORD_BYTES];
  stp_RecordToBytes(&company, bytes);
  RegSetValueExW(stamps, u"Company", 0, REG_BINARY, bytes, sizeof bytes);
  RegCloseKey(stamps);

  // This is the user's first access. The machine-wide stamps take the place of the built-in ones
  // and are not added to them, so one name is left and not seven.
  EXPECT_EQ(names(), std::vector<std::u16string>{u"Company"});
  // At this point path names the Stamps key itself, so the comparison takes in the Others subkey
  // and its version value too.
  EXPECT_EQ(test_DumpRegistryTree(HKEY_CURRENT_USER, userKeyPath() + u"\\Stamps"),
            test_DumpRegistryTree(HKEY_LOCAL_MACHINE, path));
  EXPECT_EQ(stp_CompareStamp(printer_, &company, session_), STP_OK);
}

// Fills the store to its limit, then checks that each call tells a full store, a name in use, a
// built-in name and a missing stamp apart.
TEST_F(StampsTest, StoreResultCodes) {
  // Up to 32 user stamps: the six seeded and 26 more.
  for (int i = 0; i < 26; ++i) {
    std::u16string name = u"User " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    StampRecord record = makeStamp(name.c_str(), u"TEXT");
    ASSERT_EQ(stp_CanAddStamp(printer_, name.c_str(), session_), STP_OK) << i;
    ASSERT_EQ(stp_SaveStamp(printer_, &record, session_), STP_OK) << i;
  }
  DWORD count = 0;
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  EXPECT_EQ(count, 32u);
  StampRecord extra = makeStamp(u"Thirty-third", u"NO ROOM");
  EXPECT_EQ(stp_CanAddStamp(printer_, u"Thirty-third", session_), STP_LIMIT);
  EXPECT_EQ(stp_SaveStamp(printer_, &extra, session_), STP_LIMIT);
  // The store is full, yet a name it already holds can still be saved: that replaces the stamp and
  // needs no room. For the same reason the name check answers before the limit does.
  StampRecord again = makeStamp(u"User C", u"NEW TEXT");
  EXPECT_EQ(stp_CanAddStamp(printer_, u"User C", session_), STP_NAME_TAKEN);
  EXPECT_EQ(stp_SaveStamp(printer_, &again, session_), STP_OK);
  EXPECT_EQ(stp_CompareStamp(printer_, &again, session_), STP_OK);
  StampRecord changed = again;
  changed.value6 = 1;
  EXPECT_EQ(stp_CompareStamp(printer_, &changed, session_), STP_DIFFERENT);
  EXPECT_EQ(stp_CompareStamp(printer_, &extra, session_), STP_NOT_FOUND);

  EXPECT_EQ(stp_CanAddStamp(printer_, u"Draft", session_), STP_NAME_TAKEN);
  // STP_OK means the name is in use and STP_FAILED that it is free. A built-in name has its own
  // code here, while stp_CanAddStamp reports it simply as taken.
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"Draft", session_), STP_BUILTIN_NAME);
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"User C", session_), STP_OK);
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"Nobody", session_), STP_FAILED);
  // Built-in stamps cannot be deleted, even though seeding stored them like the others.
  EXPECT_EQ(stp_DeleteStamp(printer_, u"Draft", session_), STP_BUILTIN_NAME);
  EXPECT_EQ(stp_DeleteStamp(printer_, u"User C", session_), STP_OK);
  EXPECT_EQ(stp_DeleteStamp(printer_, u"User C", session_), STP_FAILED);
  // The deletion brought the count from 32 to 31, so the name refused above now fits.
  EXPECT_EQ(stp_CanAddStamp(printer_, u"Thirty-third", session_), STP_OK);
  EXPECT_TRUE(stp_IsBuiltinStampName(u"Top Secret"));
  // The comparison is case-sensitive.
  EXPECT_FALSE(stp_IsBuiltinStampName(u"top secret"));
  EXPECT_FALSE(stp_IsBuiltinStampName(nullptr));
}

TEST_F(StampsTest, ReadingAndListing) {
  StampRecord record;
  EXPECT_EQ(stp_GetStamp(printer_, u"Nobody", &record, FALSE, session_), STP_FAILED);
  // The flag asks for row 0 in place of a stamp that is not found. A null name gives row 0 even
  // without the flag, and a stamp that exists is returned whatever the flag says.
  ASSERT_EQ(stp_GetStamp(printer_, u"Nobody", &record, TRUE, session_), STP_OK);
  EXPECT_EQ(test_U8(record.name), "Stamp");
  ASSERT_EQ(stp_GetStamp(printer_, nullptr, &record, FALSE, session_), STP_OK);
  EXPECT_EQ(test_U8(record.name), "Stamp");
  ASSERT_EQ(stp_GetStamp(printer_, u"Urgent", &record, TRUE, session_), STP_OK);
  EXPECT_EQ(test_U8(record.text), "URGENT");

  // A zero-size buffer reports the size needed.
  DWORD count = 0, size = 0;
  WCHAR one[1];
  EXPECT_EQ(stp_ListStampNames(printer_, one, &count, &size, session_), STP_BUFFER_SMALL);
  // Each name takes its characters and a NUL, two bytes each, and the list ends with one more NUL.
  // The six names have 45 characters, so 45 + 6 + 1 = 52 characters or 104 bytes.
  DWORD expected = 2;
  for (const auto& n : kBuiltinNames) expected += static_cast<DWORD>((n.size() + 1) * 2);
  EXPECT_EQ(size, expected);
  size = 0;
  // A null buffer is a plain size query and succeeds. The call above had a buffer of size 0 and
  // got STP_BUFFER_SMALL, though both report the same size.
  EXPECT_EQ(stp_ListBuiltinStampNames(nullptr, &count, &size), STP_OK);
  EXPECT_EQ(size, expected);
  EXPECT_EQ(count, 6u);
  std::vector<WCHAR> buffer(expected / 2);
  // One byte short must fail; the exact size must pass.
  size = expected - 1;
  EXPECT_EQ(stp_ListBuiltinStampNames(buffer.data(), &count, &size), STP_BUFFER_SMALL);
  size = expected;
  EXPECT_EQ(stp_ListBuiltinStampNames(buffer.data(), &count, &size), STP_OK);
  // The last two characters are the NUL of "Original" and the one that closes the list.
  EXPECT_EQ(buffer[expected / 2 - 1], 0);
  EXPECT_EQ(buffer[expected / 2 - 2], 0);
}

TEST_F(StampsTest, WithoutAKeyOnlyBuiltinNamesAnswer) {
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Locked", u"Orim C5 Driver", nullptr, nullptr, u"c:\\driver\\ORIMC5.DDD"));
  // A printer that refuses data writes gets no identity, and without one there is no user key to
  // open.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Locked", PLAT_SPL_DENY_DATA_WRITE));
  HANDLE locked = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Locked"), &locked, nullptr));
  StampRecord record;
  EXPECT_EQ(stp_GetStamp(locked, u"Copy", &record, FALSE, session_), STP_OK);
  EXPECT_EQ(test_U8(record.text), "COPY");
  // STP_NO_KEY says that the store could not be reached, unlike STP_FAILED for a name that is
  // missing from a store that opened.
  EXPECT_EQ(stp_GetStamp(locked, u"Company", &record, FALSE, session_), STP_NO_KEY);
  StampRecord company = makeStamp(u"Company", u"X");
  EXPECT_EQ(stp_SaveStamp(locked, &company, session_), STP_NO_KEY);
  // The names fall back to the built-in list.
  DWORD count = 0, size = 1024;
  std::vector<WCHAR> buffer(512);
  EXPECT_EQ(stp_ListStampNames(locked, buffer.data(), &count, &size, session_), STP_OK);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(test_U8(buffer.data()), "Confidential");
  ClosePrinter(locked);
}

// In the rows checked, the five ids lie 15 apart: 0x1802, 0x1811, 0x1820, 0x182F, 0x183E. The
// reverse lookup takes the first id, so 0x1804 gives 0x1804 + 45 = 0x1831 and 0x1804 + 60 =
// 0x1840. Unknown positions and ids are refused.
TEST(StampPositionTest, Table) {
  WORD ids[4] = {};
  WORD fifth = 0;
  ASSERT_TRUE(stp_GetStampPosition(269, ids, &fifth));
  EXPECT_EQ(ids[0], 0x1802);
  EXPECT_EQ(ids[1], 0x1811);
  EXPECT_EQ(ids[2], 0x1820);
  EXPECT_EQ(ids[3], 0x182F);
  EXPECT_EQ(fifth, 0x183E);
  ASSERT_TRUE(stp_GetStampPosition(271, ids, &fifth));
  EXPECT_EQ(ids[0], 0x1806);
  EXPECT_EQ(fifth, 0x1842);
  EXPECT_FALSE(stp_GetStampPosition(2, ids, &fifth));
  WORD fourth = 0;
  ASSERT_TRUE(stp_GetPositionFields(0x1804, &fourth, &fifth));
  EXPECT_EQ(fourth, 0x1831);
  EXPECT_EQ(fifth, 0x1840);
  EXPECT_FALSE(stp_GetPositionFields(0x1810, &fourth, &fifth));
}

TEST_F(StampsTest, AdministratorOnlyWhenEnabled) {
  // A deny-only group is present in the token but grants nothing, so finding the group is not
  // enough to answer yes.
  const std::pair<int, bool> cases[] = {
      {PLAT_ADMIN_ENABLED, true}, {PLAT_ADMIN_DENY_ONLY, false}, {PLAT_ADMIN_ABSENT, false}};
  for (const auto& [kind, admin] : cases) {
    ASSERT_TRUE(plat_SetAdministratorMembership(kind));
    EXPECT_EQ(stp_IsUserAdmin(), admin) << kind;
  }
}

TEST_F(StampsTest, TrueTypeFaceList) {
  // The two Vector faces are not TrueType and the second plain Alpha is a repeat, so three of the
  // six remain. The list holds the second name of each entry, which keeps Alpha and Alpha Bold
  // apart.
  const PlatFontFace faces[] = {
      {u"Alpha", u"Alpha", TRUE},         {u"Vector", u"Vector", FALSE},  {u"Alpha", u"Alpha Bold", TRUE},
      {u"Alpha", u"Alpha", TRUE},         {u"Beta", u"Beta Italic", TRUE}, {u"Vector", u"Vector Bold", FALSE},
  };
  ASSERT_TRUE(plat_SetFontList(faces, static_cast<DWORD>(std::size(faces))));
  HDC dc = GetDC(nullptr);
  StpFontList list{};
  ASSERT_TRUE(stp_BuildFontList(dc, &list));
  std::vector<std::string> names;
  for (const StpFontName* n = list.head; n; n = n->next) names.push_back(test_U8(n->name));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Alpha Bold", "Beta Italic"}));
  EXPECT_EQ(list.count, 3u);
  // Characters with their NUL, two bytes each: 6 + 11 + 12 = 29, which makes 58 bytes.
  EXPECT_EQ(list.totalBytes, (6u + 11u + 12u) * 2u);
  stp_FreeFontList(&list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  ReleaseDC(nullptr, dc);
}

// The session handle stays the same throughout; only the user name changes. The other user gets a
// freshly seeded set of six and does not see "Mine".
TEST_F(StampsTest, EachUserHasOwnStamps) {
  StampRecord mine = makeStamp(u"Mine", u"MINE");
  ASSERT_EQ(stp_SaveStamp(printer_, &mine, session_), STP_OK);
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"Mine", session_), STP_OK);
  plat_SetUserName(u"other");
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"Mine", session_), STP_FAILED);
  DWORD count = 0;
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  EXPECT_EQ(count, 6u);
  plat_SetUserName(nullptr);
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  // Six built-in stamps and "Mine". The save was this user's first access, and it did not keep the
  // built-in ones from being seeded.
  EXPECT_EQ(count, 7u);
}

TEST_F(StampsTest, ForeignValuesInTheStampsKey) {
  // Counting first seeds the store, so the key exists when it is opened below.
  DWORD count = 0;
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (userKeyPath() + u"\\Stamps").c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Note", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"hi"), 6);
  // Binary like a stamp but shorter than a record. It is counted and listed, yet reading it fails
  // and comparing reports it as not found, so a listed name is no promise that the stamp can be
  // loaded.
  const BYTE shortStamp[100] = {'S', 0};
  RegSetValueExW(key, u"Short", 0, REG_BINARY, shortStamp, sizeof shortStamp);
  RegCloseKey(key);
  ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  EXPECT_EQ(count, 7u);  // the text value is no stamp
  StampRecord record;
  EXPECT_EQ(stp_GetStamp(printer_, u"Note", &record, FALSE, session_), STP_FAILED);
  EXPECT_EQ(stp_GetStamp(printer_, u"Short", &record, FALSE, session_), STP_FAILED);
  StampRecord probe = makeStamp(u"Short", u"X");
  EXPECT_EQ(stp_CompareStamp(printer_, &probe, session_), STP_NOT_FOUND);
  std::vector<std::u16string> listed = names();
  EXPECT_EQ(listed.size(), 7u);
  EXPECT_EQ(listed.back(), u"Short");
}
