// Saving the printer data without the user's fields, the user-mode driver
// value, the user record taken from and put into printer data, and the
// driver's file names.
#include <algorithm>
#include <cstring>
#include <span>

#include "common/devmode-save.h"
#include "common/spl.h"
#include "common/text.h"
#include "sidedata-fixture.h"

namespace {

// Size of the buffers built here and of the data expected back from the spooler. The last user
// item ends at 4394 + 34 = 4428, so every table entry fits.
constexpr size_t kPrinterDataBytes = 5312;

// One user item: where the record keeps it and where the printer data does.
struct Item {
  unsigned id;
  size_t recordAt;
  size_t dataAt;
  // In bytes, and for a text including its terminator: a width of 50 holds 24 characters and the
  // NUL.
  size_t width;
  bool text;
};
// Read into the record but never written back. The first two change places: bytes 4 and 2 of the
// data go to 2 and 4 of the record.
constexpr Item kHeader[] = {{0x200B, 2, 4, 2, false}, {0x200C, 4, 2, 2, false}, {0x1411, 6, 1188, 2, false}};
// Packed without gaps in the record, from 74 up to 394 + 34 = 428, while the places in the printer
// data are scattered.
constexpr Item kDocument[] = {
    {0x1409, 74, 1134, 50, true},   {0x140A, 124, 1098, 10, true}, {0x141A, 134, 1244, 2, false},
    {0x141B, 136, 1246, 258, true}, {0x1427, 394, 3052, 34, true},
};
// The one-byte items at 624 and 892 leave unused bytes behind them in the record, which the record
// test expects to be zero.
constexpr Item kPrinter[] = {
    {0x141E, 432, 1536, 66, true},  {0x141C, 498, 1508, 26, true},  {0x1429, 524, 3120, 34, true},
    {0x142F, 558, 3914, 66, true},  {0x142D, 624, 3846, 1, false},  {0x1431, 628, 3984, 4, false},
    {0x1433, 632, 3992, 4, false},  {0x1435, 636, 4000, 4, false},  {0x143A, 640, 4172, 2, false},
    {0x1436, 642, 4004, 66, true},  {0x1437, 708, 4070, 34, true},  {0x1438, 742, 4104, 66, true},
    {0x143C, 808, 4224, 50, true},  {0x143E, 858, 4308, 34, true},  {0x143F, 892, 4342, 1, false},
    {0x1440, 894, 4344, 50, true},  {0x1441, 944, 4394, 34, true},
};

using Items = std::span<const Item>;

// Writes plain ASCII as UTF-16, low byte first, with a terminator. It needs 2 x (length + 1) bytes
// and leaves the rest of the field alone, so callers clear the field first.
void local_PutText(Bytes* out, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) test_PutLe(out, at + 2 * i, 2, static_cast<unsigned char>(text[i]));
  test_PutLe(out, at + 2 * text.size(), 2, 0);
}

// A printer-data buffer with a background pattern and a value in every
// user item: text "<tag><id>" (fitting its width) or the number id & mask.
Bytes local_PrinterData(const std::string& tag) {
  Bytes data(kPrinterDataBytes);
  // The pattern runs from 0x41 to 0x57 and is never 0, so a byte wrongly cleared or overwritten
  // outside the items shows up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(0x41 + i % 23);
  test_PutLe(&data, 0, 2, 0x5002);
  test_PutLe(&data, 2, 2, 0x5002);
  test_PutLe(&data, 4, 2, 8546);
  test_PutLe(&data, 1188, 2, 115);
  for (Items table : {Items(kDocument), Items(kPrinter)}) {
    for (const Item& item : table) {
      // Clears the whole width first, since the tests compare whole fields, including what follows
      // a short text.
      std::memset(data.data() + item.dataAt, 0, item.width);
      if (item.text) {
        std::string text = tag + std::to_string(item.id);
        // Leaves room for the terminator. Item 0x140A is 10 bytes wide and holds 4 characters, so
        // the tag "u" with id 5130 is cut to "u513".
        text.resize(std::min(text.size(), item.width / 2 - 1));
        local_PutText(&data, item.dataAt, text);
      } else {
        test_PutLe(&data, item.dataAt, item.width, item.width == 1 ? (item.id & 0xFF) : item.id);
      }
    }
  }
  return data;
}

class DevmodeSaveTest : public SideDataTest {
 protected:
  // A view on the same bytes, not a copy, so changes made through it appear in the caller's
  // buffer.
  PrinterDataBuffer* asBuffer(Bytes& data) { return reinterpret_cast<PrinterDataBuffer*>(data.data()); }

  // Reads the chunks back from the spooler. The size goes in as capacity and comes out as the
  // length found. A failed read gives an empty buffer, which the tests take as missing data.
  Bytes storedPrinterData() {
    Bytes stored(kPrinterDataBytes);
    void* holder = stored.data();
    DWORD size = kPrinterDataBytes;
    if (!spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE)) return {};
    stored.resize(size);
    return stored;
  }

  // Returns the registry type and the raw bytes in one string, so that a wrong type or an extra
  // terminator fails the comparison as well.
  std::string userModeValue() {
    DWORD type = 0, needed = 0;
    BYTE data[256] = {};
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type, data, sizeof data,
                        &needed) != ERROR_SUCCESS)
      return "(missing)";
    return std::to_string(type) + " " + test_HexLower(data, needed);
  }
};

TEST_F(DevmodeSaveTest, UserModeDriverValueIsTextKindTwoWithoutItsNul) {
  // Opened for use only: the value is written through a handle of its own.
  HANDLE user = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &user, &defaults));
  EXPECT_TRUE(dm_SetUserModeDriverData(user));
  ClosePrinter(user);
  // "ORIMC5.HLP", 10 characters, REG_SZ.
  EXPECT_EQ(userModeValue(), "1 " + test_HexLower(u"ORIMC5.HLP", 20));
  EXPECT_FALSE(dm_SetUserModeDriverData(nullptr));
}

TEST_F(DevmodeSaveTest, UserModeDriverValueNeedsFullAccess) {
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Orim Office", PLAT_SPL_DENY_FULL_ACCESS));
  EXPECT_FALSE(dm_SetUserModeDriverData(printer_));
  EXPECT_EQ(userModeValue(), "(missing)");
}

TEST_F(DevmodeSaveTest, ReadUserFieldsBuildsTheRecordFromThePrinterData) {
  Bytes data = local_PrinterData("u");
  // The filler shows that the function clears the gaps itself: the expected record starts from
  // zeros, so any CC left over fails.
  Bytes record(980, 0xCC);
  ASSERT_TRUE(dm_ReadUserSettingFields(printer_, session_, asBuffer(data), record.data()));
  Bytes expected(980, 0);
  test_PutLe(&expected, 0, 2, 3);
  // These two numbers match the size of the part behind them: 354 bytes from 74 to 428, and 548
  // bytes from 430 to 978, where the last printer item ends.
  test_PutLe(&expected, 72, 2, 354);
  test_PutLe(&expected, 428, 2, 548);
  local_PutText(&expected, 8, "Orim C5/500-PS Color");
  for (Items table : {Items(kHeader), Items(kDocument), Items(kPrinter)}) {
    for (const Item& item : table) std::memcpy(expected.data() + item.recordAt, data.data() + item.dataAt, item.width);
  }
  EXPECT_EQ(test_HexLower(record.data(), 980), test_HexLower(expected.data(), 980));
  EXPECT_FALSE(dm_ReadUserSettingFields(printer_, nullptr, asBuffer(data), record.data()));
  EXPECT_FALSE(dm_ReadUserSettingFields(printer_, session_, nullptr, record.data()));
}

TEST_F(DevmodeSaveTest, WriteUserFieldsByPart) {
  Bytes source = local_PrinterData("new");
  Bytes record(980);
  ASSERT_TRUE(dm_ReadUserSettingFields(printer_, session_, asBuffer(source), record.data()));
  struct Case {
    int part;
    bool document;
    bool printer;
  };
  // Part 0 writes both groups and 1 the printer items only. Both 2 and 3 write the document items
  // only.
  for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}, Case{3, true, false}}) {
    SCOPED_TRACE(c.part);
    // The number items are equal in both buffers, as they come from the ids, so it is the text
    // items that show whether a group was written.
    Bytes target = local_PrinterData("o");
    Bytes expected = target;
    if (c.document)
      for (const Item& item : kDocument)
        std::memcpy(expected.data() + item.dataAt, source.data() + item.dataAt, item.width);
    if (c.printer)
      for (const Item& item : kPrinter)
        std::memcpy(expected.data() + item.dataAt, source.data() + item.dataAt, item.width);
    // The header items are never written.
    test_PutLe(&record, 2, 2, 0x1234);
    // The changed record value would land at byte 4 of the target if header items were written;
    // the comparison expects the old value there.
    ASSERT_TRUE(dm_WriteUserSettingFields(printer_, session_, asBuffer(target), record.data(), c.part));
    EXPECT_EQ(target, expected);
  }
  Bytes target = local_PrinterData("o");
  EXPECT_FALSE(dm_WriteUserSettingFields(printer_, session_, asBuffer(target), record.data(), 4));
  EXPECT_FALSE(dm_WriteUserSettingFields(printer_, session_, asBuffer(target), nullptr, 0));
  // A refused call must not have written a part of the fields before it failed.
  EXPECT_EQ(target, local_PrinterData("o"));
}

// The stored printer data carries the default user fields, cleared over
// their whole width; the caller's buffer keeps the user's fields.
TEST_F(DevmodeSaveTest, SaveStoresDefaultUserFieldsAndKeepsTheCallersOwn) {
  Bytes data = local_PrinterData("alice-secret-");
  const Bytes original = data;
  ASSERT_TRUE(dm_SaveSettings(printer_, asBuffer(data), session_, true));
  EXPECT_EQ(data, original);

  Bytes expected = original;
  for (Items table : {Items(kDocument), Items(kPrinter)}) {
    // Starting from the original keeps the header items and the background in the expected data;
    // only the user items are cleared before the defaults go in.
    for (const Item& item : table) std::memset(expected.data() + item.dataAt, 0, item.width);
  }
  local_PutText(&expected, 1536, "Guest");  // 0x141E, string 5052
  local_PutText(&expected, 4004, "Guest");  // 0x1436
  for (size_t at : {3984u, 3992u, 4000u}) test_PutLe(&expected, at, 4, 1);  // 0x1431, 0x1433, 0x1435
  const Bytes stored = storedPrinterData();
  ASSERT_EQ(stored.size(), kPrinterDataBytes);
  EXPECT_EQ(test_HexLower(stored.data(), stored.size()), test_HexLower(expected.data(), expected.size()));
  // Looks for the name in UTF-16. The explicit length of 9 is needed because the literal contains
  // NUL bytes and would otherwise end after its first letter.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), stored.size()).find("a\0l\0i\0c\0e", 0, 9),
            std::string::npos);
  EXPECT_EQ(userModeValue(), "1 " + test_HexLower(u"ORIMC5.HLP", 20));
}

TEST_F(DevmodeSaveTest, SaveWithoutPrinterDataWritesOnlyTheUserModeValue) {
  Bytes data = local_PrinterData("u");
  // FALSE does not mean that nothing happened: the user-mode value is written all the same.
  EXPECT_FALSE(dm_SaveSettings(printer_, asBuffer(data), session_, false));
  EXPECT_EQ(userModeValue(), "1 " + test_HexLower(u"ORIMC5.HLP", 20));
  EXPECT_TRUE(storedPrinterData().empty());
  EXPECT_FALSE(dm_SaveSettings(printer_, nullptr, session_, true));
  EXPECT_FALSE(dm_SaveSettings(nullptr, asBuffer(data), session_, true));
}

TEST_F(DevmodeSaveTest, FailedStoreKeepsTheCallersBufferAndReadsAsMissing) {
  Bytes data = local_PrinterData("bob");
  const Bytes original = data;
  // A complete save comes first, so that the failing one has older data in the spooler to
  // overwrite.
  ASSERT_TRUE(dm_SaveSettings(printer_, asBuffer(data), session_, true));
  // The user-mode value is the first write, the chunks follow it.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 4);
  EXPECT_FALSE(dm_SaveSettings(printer_, asBuffer(data), session_, true));
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 0);
  EXPECT_EQ(data, original);
  // After a save that broke off, a reader gets nothing rather than a mixture of new and old
  // chunks.
  EXPECT_TRUE(storedPrinterData().empty());
}

TEST_F(DevmodeSaveTest, DllNamesComeFromTheFileList) {
  // The number selects an entry of the driver's file list, and the result is its full path in the
  // driver folder. The caller owns the text and frees it with cmn_SafeGlobalFree.
  WCHAR* name = ddd_GetDLLName(printer_, 1);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"c:\\driver\\orimcolor.dll");
  cmn_SafeGlobalFree(name);
  name = ddd_GetDLLName(printer_, 14);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"c:\\driver\\duplexaid.exe");
  cmn_SafeGlobalFree(name);
  // A number without an entry and a null printer both give null, so the result must be tested
  // before use.
  EXPECT_EQ(ddd_GetDLLName(printer_, 15), nullptr);
  EXPECT_EQ(ddd_GetDLLName(nullptr, 1), nullptr);
}

TEST_F(DevmodeSaveTest, DllNamesThatLeaveTheDriverFolderAreRefused) {
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"File List", u"File List Driver", u"LPT2:", u"c:\\driver\\FLUI.DLL",
                                     u"c:\\driver\\FILELIST.DDD"));
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"File List"), &printer, &defaults));
  // "..", "sub\evil.dll", "c:evil.dll", "up/evil.dll", "." and "".
  for (DWORD n = 1; n <= 6; ++n) EXPECT_EQ(ddd_GetDLLName(printer, n), nullptr) << n;
  // The plain entries on either side of the refused ones still resolve. This shows that the list
  // was read and that a refusal concerns one entry, not the whole list.
  for (DWORD n : {0u, 7u}) {
    WCHAR* name = ddd_GetDLLName(printer, n);
    ASSERT_NE(name, nullptr) << n;
    EXPECT_EQ(std::u16string(name), n == 0 ? u"c:\\driver\\flist.rsb" : u"c:\\driver\\plain.dll");
    cmn_SafeGlobalFree(name);
  }
  ClosePrinter(printer);
}

}  // namespace
