// The spooler stand-in's own behaviour: printer data, printer information,
// access settings, forms, jobs and the test hooks.
#include <cstring>
#include <filesystem>

#include "spooler-fixture.h"

namespace {

// Null becomes a visible text, so a missing string fails a comparison instead of crashing and
// stays distinct from an empty one.
std::u16string local_At(const WCHAR* p) { return p ? std::u16string(p) : std::u16string(u"(null)"); }

// Whether a pointer taken from an answer lies inside its buffer.
bool local_Inside(const std::vector<BYTE>& buffer, const void* p) {
  const BYTE* b = static_cast<const BYTE*>(p);
  // The end is exclusive, and just the start of the pointed-to data is checked, not its length.
  return b >= buffer.data() && b < buffer.data() + buffer.size();
}

}  // namespace

// --------------------------------------------------------------- printer data

TEST_F(SpoolerTest, ValuesOfEveryTypeRoundTrip) {
  const DWORD dword = 0x12345678;
  const std::vector<BYTE> binary = {0, 1, 2, 0xFF, 0};
  const char16_t sz[] = u"Tray 2";
  // Nine characters with the implicit NUL, so 18 bytes are stored and must come back.
  const char16_t multi[] = u"A\0x\0B\0y\0";  // with the final empty string
  struct Case {
    const char16_t* name;
    DWORD type;
    const void* data;
    DWORD size;
  } cases[] = {
      {u"Number", REG_DWORD, &dword, sizeof dword},
      {u"Blob", REG_BINARY, binary.data(), static_cast<DWORD>(binary.size())},
      {u"Text", REG_SZ, sz, sizeof sz},
      {u"Pairs", REG_MULTI_SZ, multi, sizeof multi},
      {u"Empty", REG_BINARY, nullptr, 0},
  };
  // The values are written before the first is read back, so a write that disturbed an earlier
  // value would show. The "Empty" row passes null data, which is accepted because its size is 0.
  for (const Case& c : cases) {
    EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(c.name), c.type, (LPBYTE)c.data, c.size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  for (const Case& c : cases) {
    DWORD status = 0, type = 0;
    std::vector<BYTE> got = value(c.name, &status, &type);
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(got.size(), c.size);
    // The empty value has a null data pointer, which memcmp must not be given.
    if (c.size) {
      EXPECT_EQ(memcmp(got.data(), c.data, c.size), 0);
    }
  }
}

TEST_F(SpoolerTest, SizeProbeMissingValueAndCaseInsensitiveNames) {
  BYTE data[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"FontSubTableSize"), REG_BINARY, data, 6), 0u);
  DWORD needed = 0, type = 0;
  // Filled with nines, so a partial copy into the short buffer would be seen.
  BYTE small[5] = {9, 9, 9, 9, 9};
  // Five bytes of room for a six-byte value, asked for under another case: the value is found, its
  // size is told and the call fails.
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"fontsubtablesize"), &type, small, 5, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 6u);
  EXPECT_EQ(small[0], 9);  // nothing copied on a probe
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Missing"), &type, small, 5, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing value resets needed, which still held 6 from the call before.
  EXPECT_EQ(needed, 0u);
  // A write under another case replaces the value and keeps its first name.
  BYTE other[2] = {7, 8};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"FONTSUBTABLESIZE"), REG_BINARY, other, 2), 0u);
  EXPECT_EQ(dump(), "FontSubTableSize REG_BINARY 2 0708\n");
  EXPECT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"fontSubTableSize")), 0u);
  // The first deletion worked under a different case, so nothing is left for the exact name.
  EXPECT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"FontSubTableSize")),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(dump(), "");
}

TEST_F(SpoolerTest, EnumerationKeepsTheOrderOfFirstWrites) {
  DWORD v = 1;
  for (const char16_t* name : {u"Zeta", u"Alpha", u"Mid"}) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, (LPBYTE)&v, 4), 0u);
    ++v;
  }
  // Rewriting Zeta keeps its first place, while deleting and writing Alpha moves it to the end:
  // Zeta, Alpha, Mid becomes Zeta, Mid, Alpha.
  v = 99;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Zeta"), REG_DWORD, (LPBYTE)&v, 4), 0u);
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Alpha")), 0u);
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Alpha"), REG_DWORD, (LPBYTE)&v, 4), 0u);
  const char16_t* expect[] = {u"Zeta", u"Mid", u"Alpha"};
  for (DWORD i = 0; i < 3; ++i) {
    WCHAR name[32];
    BYTE data[4];
    DWORD nameNeeded = 0, dataNeeded = 0, type = 0;
    // The name size is given and returned in bytes, not characters. For "Zeta" it is (4 + 1) * 2 =
    // 10.
    ASSERT_EQ(EnumPrinterDataW(printer_, i, name, sizeof name, &nameNeeded, &type, data, sizeof data, &dataNeeded), 0u);
    EXPECT_EQ(std::u16string(name), expect[i]);
    EXPECT_EQ(nameNeeded, (std::u16string(expect[i]).size() + 1) * 2);
    EXPECT_EQ(dataNeeded, 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  }
  // Room for two characters cannot hold "Zeta", so the call fails but still reports the 10 bytes
  // needed.
  WCHAR name[2];
  BYTE data[4];
  DWORD nameNeeded = 0, dataNeeded = 0, type = 0;
  EXPECT_EQ(EnumPrinterDataW(printer_, 0, name, sizeof name, &nameNeeded, &type, data, sizeof data, &dataNeeded),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(nameNeeded, 10u);
  // The name buffer is still too small here, yet the answer is the end of the list: an index past
  // the last value is reported before lack of room.
  EXPECT_EQ(EnumPrinterDataW(printer_, 3, name, sizeof name, &nameNeeded, &type, data, sizeof data, &dataNeeded),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(SpoolerTest, BadArgumentsGetTheirErrors) {
  DWORD needed = 0;
  BYTE b = 0;
  // A number that was not obtained from OpenPrinterW.
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FF0));
  EXPECT_EQ(SetPrinterDataW(bogus, const_cast<LPWSTR>(u"X"), REG_BINARY, &b, 1),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetPrinterDataW(bogus, const_cast<LPWSTR>(u"X"), nullptr, &b, 1, &needed),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetPrinterDataW(printer_, nullptr, REG_BINARY, &b, 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An empty name is refused in the same way as a null one.
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u""), REG_BINARY, &b, 1),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Null data is an error when the size is not 0; with size 0 it stores an empty value.
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"X"), REG_BINARY, nullptr, 1),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The size pointer is required, whereas the type pointer may be null. No value "X" exists, so
  // the argument is checked before the lookup.
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"X"), nullptr, &b, 1, nullptr),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerTest, DamagedDataFileReadsAsNoData) {
  DWORD v = 5;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"A"), REG_DWORD, (LPBYTE)&v, 4), 0u);
  std::string folder = rootPath("spool/printers");
  // The one data file of the machine.
  std::string dataFile;
  // The file is found by its extension, so the test need not know its name. It relies on one
  // printer having data, since a later match would replace an earlier one.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".data") dataFile = entry.path().string();
  }
  ASSERT_FALSE(dataFile.empty());
  std::string bytes = test_ReadHostFile(dataFile);
  // One bit is flipped and the length stays the same, so a check of the size alone would not
  // notice the damage.
  bytes[bytes.size() - 6] ^= 0x40;  // inside the value, caught by the checksum
  ASSERT_TRUE(test_WriteHostFile(dataFile, bytes));
  DWORD status = 0;
  value(u"A", &status);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A file cut to nine bytes must also be answered as no data, without an error of its own.
  ASSERT_TRUE(test_WriteHostFile(dataFile, bytes.substr(0, 9)));
  value(u"A", &status);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// ---------------------------------------------------------- failure hooks

TEST_F(SpoolerTest, TheNthWriteOrReadFailsOnce) {
  BYTE b = 1;
  // The count is of writes from now on: "One" passes, "Two" fails, and "Three" passes because the
  // hook fires once.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 2);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"One"), REG_BINARY, &b, 1), 0u);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Two"), REG_BINARY, &b, 1),
            static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Three"), REG_BINARY, &b, 1), 0u);
  // The failed write has left no trace, not even an empty value.
  EXPECT_EQ(dump(), "One REG_BINARY 1 01\nThree REG_BINARY 1 01\n");

  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_READ, 1);
  DWORD status = 0;
  value(u"One", &status);  // the probe is the failing read
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_READ_FAULT));
  // The hook is used up by the failed probe, so the same read now succeeds.
  EXPECT_EQ(value(u"One", &status), std::vector<BYTE>{1});

  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 1);
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 0);  // disarmed
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Four"), REG_BINARY, &b, 1), 0u);
}

TEST_F(SpoolerTest, DumpNamesTypesSizesAndHex) {
  DWORD v = 0x14C0;
  const char16_t text[] = u"ab";
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"), REG_DWORD, (LPBYTE)&v, 4), 0u);
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Name"), REG_SZ, (LPBYTE)text, sizeof text), 0u);
  // The bytes are dumped in storage order: 0x14C0 as a DWORD is c0 14 00 00, and "ab" takes six
  // bytes with its wide NUL.
  EXPECT_EQ(dump(), "PrinterDataSize REG_DWORD 4 c0140000\nName REG_SZ 6 610062000000\n");
  EXPECT_EQ(plat_SpoolerDumpPrinterData(u"Nobody", nullptr, 0), 0u);
  char cut[8];
  // The dump has 37 + 27 = 64 characters, and the returned size counts the NUL as well. It is the
  // full size even though the buffer holds just seven characters and a NUL.
  EXPECT_EQ(plat_SpoolerDumpPrinterData(kPrinter, cut, sizeof cut), 65u);
  EXPECT_STREQ(cut, "Printer");
}

// ------------------------------------------------------- access settings

TEST_F(SpoolerTest, AccessDeniedPrinterRefusesFullAccessAndDataWrites) {
  addPrinter(u"Locked");
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Locked", PLAT_SPL_DENY_FULL_ACCESS));
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  // Starts as a non-null value so that the check below proves that a failed open sets it to null.
  HANDLE h = reinterpret_cast<HANDLE>(1);
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Locked"), &h, &all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(h, nullptr);
  // The administer right alone is refused too, not just the full set of rights.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Locked"), &h, &admin));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE use = open(u"Locked", PRINTER_ACCESS_USE);
  EXPECT_NE(use, nullptr);
  // The setting belongs to one printer; the fixture's own still opens with full access.
  EXPECT_NE(open(kPrinter, PRINTER_ALL_ACCESS), nullptr);

  // The new setting replaces the old one, so full access is granted again and data writes are
  // refused instead.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Locked", PLAT_SPL_DENY_DATA_WRITE));
  EXPECT_NE(open(u"Locked", PRINTER_ALL_ACCESS), nullptr);
  BYTE b = 1;
  // The handle was opened before the setting was changed, so the check is made at each write and
  // not when the printer is opened.
  EXPECT_EQ(SetPrinterDataW(use, const_cast<LPWSTR>(u"X"), REG_BINARY, &b, 1), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The value does not exist, yet the answer is a denial: access is checked before the name is
  // looked up.
  EXPECT_EQ(DeletePrinterDataW(use, const_cast<LPWSTR>(u"X")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(dump(u"Locked"), "");
  EXPECT_FALSE(plat_SpoolerSetPrinterAccess(u"Nobody", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// ------------------------------------------------------ printer information

TEST_F(SpoolerTest, PrinterInformationLevelOneIsSizedFirst) {
  DWORD needed = 0;
  // Cleared so that the error read below must come from the call under test.
  SetLastError(0);
  EXPECT_FALSE(GetPrinterW(printer_, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const std::u16string description = u"Orim Office,Orim C5 Driver,";
  // The structure, then the strings with their NULs: description (27 + 1) * 2 = 56 bytes, printer
  // name 24, and 2 for the empty comment.
  DWORD expect = sizeof(PRINTER_INFO_1W) + (description.size() + 1) * 2 + (11 + 1) * 2 + 2;
  EXPECT_EQ(needed, expect);
  std::vector<BYTE> buffer(needed);
  // One byte short is already refused, so the size told is exact. The failed call has to leave
  // needed at the full size, since the next call passes it on.
  EXPECT_FALSE(GetPrinterW(printer_, 1, buffer.data(), needed - 1, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetPrinterW(printer_, 1, buffer.data(), needed, &needed));
  PRINTER_INFO_1W info;
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(info.Flags, PRINTER_ENUM_ICON8);
  EXPECT_EQ(local_At(info.pDescription), description);
  EXPECT_EQ(local_At(info.pName), kPrinter);
  // An empty comment is a pointer to a NUL inside the buffer; a null pointer would read as
  // "(null)" and fail here.
  EXPECT_EQ(local_At(info.pComment), u"");
  for (const void* p : {(const void*)info.pDescription, (const void*)info.pName, (const void*)info.pComment}) {
    EXPECT_TRUE(local_Inside(buffer, p));
  }
  EXPECT_FALSE(GetPrinterW(printer_, 3, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerTest, LevelFiveNamesThePort) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer_, 5, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 5, buffer.data(), needed, &needed));
  PRINTER_INFO_5W info;
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(local_At(info.pPrinterName), kPrinter);
  EXPECT_FALSE(local_At(info.pPortName).empty());
  EXPECT_TRUE(local_Inside(buffer, info.pPortName));
  // Level 5 is the one level in these tests that carries the two timeouts, in milliseconds.
  EXPECT_EQ(info.DeviceNotSelectedTimeout, 15000u);
  EXPECT_EQ(info.TransmissionRetryTimeout, 45000u);
}

TEST_F(SpoolerTest, LevelTwoCarriesTheDefaultDevmodeSetWithAdministerRights) {
  DEVMODEW dm{};
  const char16_t device[] = u"Orim Office";
  // The size of the array includes the NUL: 12 characters, 24 bytes.
  memcpy(dm.dmDeviceName, device, sizeof device);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof dm;
  dm.dmDriverExtra = 12;
  dm.dmPaperSize = DMPAPER_A4;
  // The private part is 12 bytes of A5, left standing behind the public part that is copied over
  // the front.
  std::vector<BYTE> full(sizeof dm + 12, 0xA5);
  memcpy(full.data(), &dm, sizeof dm);
  PRINTER_INFO_2W set{};
  set.pDevMode = reinterpret_cast<LPDEVMODEW>(full.data());
  set.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT;
  SetLastError(0);
  // The fixture's handle lacks the administer right. The same structure succeeds below on another
  // handle, so the refusal is not about its contents.
  EXPECT_FALSE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&set), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE admin = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  ASSERT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&set), 0));

  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  PRINTER_INFO_2W info;
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(info.pServerName, nullptr);
  EXPECT_EQ(local_At(info.pPrinterName), kPrinter);
  EXPECT_EQ(local_At(info.pPortName), u"LPT1:");
  EXPECT_EQ(local_At(info.pDriverName), u"Orim C5 Driver");
  EXPECT_EQ(local_At(info.pDatatype), u"RAW");
  EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
  ASSERT_NE(info.pDevMode, nullptr);
  EXPECT_TRUE(local_Inside(buffer, info.pDevMode));
  // The devmode has DWORD members, so it must start at a multiple of 4 whatever is placed before
  // it.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info.pDevMode) % 4, 0u);
  // Compares the public and the private part, 220 + 12 = 232 bytes.
  EXPECT_EQ(memcmp(info.pDevMode, full.data(), full.size()), 0);
  // Strings live behind the devmode, inside the buffer.
  EXPECT_TRUE(local_Inside(buffer, info.pParameters));
  // The name must start at or after the end of the private part, so the two cannot overlap.
  EXPECT_GE(reinterpret_cast<const BYTE*>(info.pPrinterName),
            reinterpret_cast<const BYTE*>(info.pDevMode) + full.size());
}

TEST_F(SpoolerTest, PrinterWithoutDevmodeAnswersNone) {
  DWORD needed = 0;
  // The result is not checked; the call is made for the size it leaves in needed.
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  PRINTER_INFO_2W info;
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(info.pDevMode, nullptr);
  EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_LOCAL);
}

// ------------------------------------------------------------------- forms

TEST_F(SpoolerTest, BuiltInFormsAreNumberedByPaperCode) {
  DWORD needed = 0, count = 0;
  SetLastError(0);
  EXPECT_FALSE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, PLAT_SPL_BUILTIN_FORMS);
  // A sample of the built-in forms, with sizes in thousandths of a millimetre: A4 is 210 by 297
  // mm, so 210000 by 297000.
  struct Expect {
    DWORD code;
    const char16_t* name;
    LONG cx, cy;
  } rows[] = {
      {DMPAPER_LETTER, u"Letter", 215900, 279400},
      {DMPAPER_LEGAL, u"Legal", 215900, 355600},
      {DMPAPER_A3, u"A3", 297000, 420000},
      {DMPAPER_A4, u"A4", 210000, 297000},
      {DMPAPER_A5, u"A5", 148000, 210000},
      {DMPAPER_B4, u"B4 (JIS)", 257000, 364000},
      {DMPAPER_B5, u"B5 (JIS)", 182000, 257000},
      {20, u"Envelope #10", 104775, 241300},
      {27, u"Envelope DL", 110000, 220000},
      {43, u"Japanese Postcard", 100000, 148000},
      {70, u"A6", 105000, 148000},
      {77, u"A4 Rotated", 297000, 210000},
      {118, u"PRC Envelope #10 Rotated", 458000, 324000},
  };
  for (const Expect& e : rows) {
    FORM_INFO_1W f;
    // Paper codes start at 1 and the array at 0. A4 has code 9 and is therefore entry 8.
    memcpy(&f, buffer.data() + (e.code - 1) * sizeof f, sizeof f);
    EXPECT_EQ(f.Flags, FORM_BUILTIN) << e.code;
    EXPECT_EQ(local_At(f.pName), e.name) << e.code;
    EXPECT_EQ(f.Size.cx, e.cx) << e.code;
    EXPECT_EQ(f.Size.cy, e.cy) << e.code;
    EXPECT_EQ(f.ImageableArea.left, 0);
    EXPECT_EQ(f.ImageableArea.right, e.cx);
    EXPECT_EQ(f.ImageableArea.bottom, e.cy);
    EXPECT_TRUE(local_Inside(buffer, f.pName));
  }
}

TEST_F(SpoolerTest, UserFormsFollowTheBuiltInOnes) {
  FORM_INFO_1W add{};
  add.pName = const_cast<LPWSTR>(u"Custom Size 1");
  add.Size = {120000, 240000};
  add.ImageableArea = {0, 0, 120000, 240000};
  add.Flags = FORM_BUILTIN;  // ignored
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&add)));
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&add)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // Form names are compared without regard to case, and built-in forms count as taken names too.
  add.pName = const_cast<LPWSTR>(u"a4");
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&add)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  add.pName = const_cast<LPWSTR>(u"Zero");
  add.Size = {0, 10};
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&add)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));
  // The size still has its zero width, yet the error is about the name: the name is checked first.
  add.pName = const_cast<LPWSTR>(u"");
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&add)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));

  DWORD needed = 0, count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, PLAT_SPL_BUILTIN_FORMS + 1);
  FORM_INFO_1W last;
  // User forms come after the built-in ones, so the first of them is at the index equal to the
  // built-in count.
  memcpy(&last, buffer.data() + PLAT_SPL_BUILTIN_FORMS * sizeof last, sizeof last);
  // The form was added with FORM_BUILTIN and comes back as a user form.
  EXPECT_EQ(last.Flags, FORM_USER);
  EXPECT_EQ(local_At(last.pName), u"Custom Size 1");
  EXPECT_EQ(last.Size.cx, 120000);

  needed = 0;
  EXPECT_FALSE(GetFormW(printer_, const_cast<LPWSTR>(u"custom size 1"), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The structure and one string: "Custom Size 1" has 13 characters, so with its NUL it takes 28
  // bytes.
  EXPECT_EQ(needed, sizeof(FORM_INFO_1W) + 28u);
  std::vector<BYTE> one(needed);
  ASSERT_TRUE(GetFormW(printer_, const_cast<LPWSTR>(u"custom size 1"), 1, one.data(), needed, &needed));
  FORM_INFO_1W got;
  memcpy(&got, one.data(), sizeof got);
  EXPECT_EQ(got.Size.cy, 240000);
  EXPECT_FALSE(GetFormW(printer_, const_cast<LPWSTR>(u"Nothing"), 1, one.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));

  // A built-in form exists but cannot be deleted, which is a different error from that of an
  // unknown name.
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"A4")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Custom Size 1")));
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Custom Size 1")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(SpoolerTest, SetFormReplacesAUserFormOnAnAdministerHandle) {
  FORM_INFO_1W add{};
  add.pName = const_cast<LPWSTR>(u"Slot One");
  add.Size = {100000, 200000};
  add.ImageableArea = {0, 0, 100000, 200000};
  HANDLE admin = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  ASSERT_TRUE(AddFormW(admin, 1, reinterpret_cast<LPBYTE>(&add)));
  // Empties the record of SetFormW calls, so that the indexes used at the end of the test count
  // from the first case below.
  plat_SpoolerClearFormSets();

  FORM_INFO_1W set{};
  // The form is chosen by the name argument; the name in the structure has no effect, as the read
  // further down shows.
  set.pName = const_cast<LPWSTR>(u"ignored");
  set.Size = {150000, 250000};
  set.ImageableArea = {1000, 2000, 149000, 248000};
  struct Case {
    HANDLE printer;
    const char16_t* name;
    DWORD level;
    DWORD error;  // 0: succeeds
  };
  const Case cases[] = {
      {printer_, u"Slot One", 1, ERROR_ACCESS_DENIED},  // a handle for use only
      {admin, u"Nothing", 1, ERROR_INVALID_FORM_NAME},
      {admin, u"A4", 1, ERROR_INVALID_PARAMETER},
      {admin, u"Slot One", 2, ERROR_INVALID_LEVEL},
      {admin, u"slot one", 1, 0},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    BOOL ok = SetFormW(c.printer, const_cast<LPWSTR>(c.name), c.level, reinterpret_cast<LPBYTE>(&set));
    // The number identifies the row on failure: level 2 with ERROR_INVALID_LEVEL (124) prints 324.
    EXPECT_EQ(ok, c.error == 0 ? TRUE : FALSE) << (c.level * 100 + c.error);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error) << (c.level * 100 + c.error);
    }
  }
  FORM_INFO_1W tooBig = set;
  // The right edge passes the width of 150000, and an area that reaches outside the form is
  // refused.
  tooBig.ImageableArea.right = 151000;
  EXPECT_FALSE(SetFormW(admin, const_cast<LPWSTR>(u"Slot One"), 1, reinterpret_cast<LPBYTE>(&tooBig)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));

  DWORD needed = 0;
  GetFormW(admin, const_cast<LPWSTR>(u"Slot One"), 1, nullptr, 0, &needed);
  std::vector<BYTE> one(needed);
  ASSERT_TRUE(GetFormW(admin, const_cast<LPWSTR>(u"Slot One"), 1, one.data(), needed, &needed));
  FORM_INFO_1W got;
  memcpy(&got, one.data(), sizeof got);
  // The form keeps the spelling it was added with, neither that of the last call nor that of the
  // structure.
  EXPECT_EQ(local_At(got.pName), u"Slot One");
  EXPECT_EQ(got.Flags, FORM_USER);
  EXPECT_EQ(got.Size.cx, 150000);
  EXPECT_EQ(got.Size.cy, 250000);
  EXPECT_EQ(got.ImageableArea.left, 1000);
  EXPECT_EQ(got.ImageableArea.bottom, 248000);

  PLAT_SPL_FORMSET sets[8];
  // Refused calls are recorded as well: five cases and the oversized area make six entries, in
  // call order.
  ASSERT_EQ(plat_SpoolerGetFormSets(sets, 8), std::size(cases) + 1);
  // The record holds the name as the caller passed it, not the stored spelling.
  EXPECT_EQ(local_At(reinterpret_cast<LPWSTR>(sets[4].name)), u"slot one");
  EXPECT_TRUE(sets[4].result);
  EXPECT_EQ(sets[4].size.cy, 250000);
  EXPECT_EQ(sets[4].area.top, 2000);
  EXPECT_FALSE(sets[0].result);
  EXPECT_EQ(sets[0].error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(sets[5].error, static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));
  plat_SpoolerClearFormSets();
  EXPECT_EQ(plat_SpoolerGetFormSets(nullptr, 0), 0u);
}

// -------------------------------------------------------------------- jobs

// The submission time a job record keeps for a clock fixed at 2024-05-06
// 07:08:09 UTC (the 100-ns ticks since 1601 of that time).
std::string local_FixSubmissionTime() {
  // The day of the week is left at 0 because SystemTimeToFileTime ignores it.
  const SYSTEMTIME at{2024, 5, 0, 6, 7, 8, 9, 0};
  plat_SetFixedTime(&at, 0);
  FILETIME ticks;
  SystemTimeToFileTime(&at, &ticks);
  // The cast widens the high half before the shift; in 32 bits it could not be shifted by 32.
  return std::to_string(static_cast<unsigned long long>(ticks.dwHighDateTime) << 32 | ticks.dwLowDateTime);
}

TEST_F(SpoolerTest, JobBytesAndRecordLandInTheJobFiles) {
  // The clock must be fixed before the job starts, since the record keeps the time of submission.
  const std::string submitted = local_FixSubmissionTime();
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Quarterly report"), nullptr, nullptr};
  DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_EQ(id, 1u);
  // A handle carries one document at a time, so a second start fails until the first is ended.
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  DWORD written = 0;
  ASSERT_TRUE(StartPagePrinter(printer_));
  // The length is given by hand: the escape byte and the eight characters after it make 9.
  ASSERT_TRUE(WritePrinter(printer_, (LPVOID) "\x1b%-12345X", 9, &written));
  EXPECT_EQ(written, 9u);
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(WritePrinter(printer_, (LPVOID) "page2", 5, &written));
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(plat_SpoolerGetLastJobId(), 1u);

  char path[512];
  ASSERT_TRUE(plat_SpoolerGetJobFile(id, FALSE, path, sizeof path));
  // The bytes of both pages follow each other with nothing put between them, 9 + 5 = 14, the count
  // in the record below.
  EXPECT_EQ(test_ReadHostFile(path), std::string("\x1b%-12345Xpage2"));
  ASSERT_TRUE(plat_SpoolerGetJobFile(id, TRUE, path, sizeof path));
  EXPECT_EQ(test_ReadHostFile(path),
            "id=1\ndocument=Quarterly report\nuser=user\nprinter=Orim Office\ndatatype=RAW\nstate=done\n"
            "pages=2\nbytes=14\nprinterSerial=1\npaused=0\nsubmitted=" +
                submitted + "\n");
  // Four bytes cannot hold the path, and the call fails rather than cutting it.
  EXPECT_FALSE(plat_SpoolerGetJobFile(id, FALSE, path, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SpoolerTest, JobCallsWithoutADocumentFail) {
  // Starts at 7 so that the check below proves that a failed write sets it to 0.
  DWORD written = 7;
  EXPECT_FALSE(WritePrinter(printer_, (LPVOID) "x", 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(StartPagePrinter(printer_));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  // The document is null as well, but the level is checked first and decides the error.
  EXPECT_EQ(StartDocPrinterW(printer_, 2, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // None of the failed calls has used up a job number.
  EXPECT_EQ(plat_SpoolerGetLastJobId(), 0u);
}

TEST_F(SpoolerTest, AbortedJobLosesItsBytesAndIdsKeepCounting) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Draft"), nullptr, nullptr};
  DWORD first = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  DWORD written = 0;
  // A write is accepted without StartPagePrinter; the started document is enough.
  ASSERT_TRUE(WritePrinter(printer_, (LPVOID) "abc", 3, &written));
  ASSERT_TRUE(AbortPrinter(printer_));
  char path[512];
  // The path of an aborted job can still be asked for, although the byte file it names is gone.
  // The record file stays and tells the state.
  ASSERT_TRUE(plat_SpoolerGetJobFile(first, FALSE, path, sizeof path));
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(plat_SpoolerGetJobFile(first, TRUE, path, sizeof path));
  EXPECT_NE(test_ReadHostFile(path).find("state=aborted\n"), std::string::npos);
  HANDLE other = open(kPrinter);
  DWORD second = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc));
  // The aborted job's number is not given out again, and the count runs across handles.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(plat_SpoolerGetLastJobId(), second);
  EXPECT_TRUE(EndDocPrinter(other));
}

TEST_F(SpoolerTest, ARemovedPrinterTakesItsDataAlong) {
  BYTE b = 3;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Kept"), REG_BINARY, &b, 1), 0u);
  HANDLE second = open(kPrinter);
  DWORD status = 0;
  EXPECT_EQ(value(u"Kept", &status), std::vector<BYTE>{3});  // every handle sees the same data
  ASSERT_TRUE(plat_SpoolerDeletePrinter(kPrinter));
  // The handle is still known but its printer is gone, so the error names the printer and not the
  // handle.
  EXPECT_EQ(GetPrinterDataW(second, const_cast<LPWSTR>(u"Kept"), nullptr, &b, 1, &status),
            static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  addPrinter(kPrinter);
  // A printer added again under the same name starts empty; it does not pick up the old values.
  EXPECT_EQ(dump(), "");
  // Armed before the write on purpose: the hook counts deletions, so the SetPrinterDataW in
  // between passes.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_DELETE, 1);
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Kept"), REG_BINARY, &b, 1), 0u);
  EXPECT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Kept")), static_cast<DWORD>(ERROR_WRITE_FAULT));
  // The failed deletion has left the value in place, so a second attempt finds and removes it.
  EXPECT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Kept")), 0u);
}
