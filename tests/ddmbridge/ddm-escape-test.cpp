// The escape back end against a driver of another family (the recording
// test driver answering escape 4608 from its script), and the fallback of
// a printer of this family whose field map cannot be bound.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ddm-fixture.h"

namespace {

namespace fs = std::filesystem;

// Plays an application against a scripted driver: the fixture installs the recording driver under
// a second printer name and gives it a settings block, a devmode and item data, and each test then
// calls the exported functions and compares results with the requests the driver logged. Request
// types run 0 for a notice, 1 for a size query, 2 for a fetch and 3 for a send. Reading the log
// empties it, so a test drains it before the calls it wants to observe. The spooler takes the
// printer name as UTF-16, the library as narrow text.
constexpr const char16_t* kOther = u"Other Printer";
constexpr const char* kOtherA = "Other Printer";
// 220 bytes of DEVMODEW plus 100 private bytes. The ANSI form is 64 bytes shorter, 256 in all,
// because its two 32-character names take one byte per character instead of two.
constexpr DWORD kDevmodeBytes = 320;

// One directory entry of the settings block. The offset counts from the start of the data area
// behind the directory, not from the start of the block.
struct Row {
  WORD dmaid;
  WORD kind;
  DWORD size;
  DWORD offset;
};

// Layout, little-endian: row count, data size, then 12 bytes per row (id in 2, kind in 1, a zero
// byte, size in 4, offset in 4), then the zeroed data. Nothing checks the rows against dataSize,
// so the caller must keep them consistent. Four rows and 82 data bytes make 8 + 48 + 82 = 138
// bytes, with the data starting at byte 56.
std::vector<BYTE> local_Block(const std::vector<Row>& rows, DWORD dataSize) {
  std::vector<BYTE> b(8 + 12 * rows.size() + dataSize, 0);
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  put32(0, static_cast<DWORD>(rows.size()));
  put32(4, dataSize);
  for (size_t i = 0; i < rows.size(); ++i) {
    b[8 + 12 * i] = static_cast<BYTE>(rows[i].dmaid);
    b[9 + 12 * i] = static_cast<BYTE>(rows[i].dmaid >> 8);
    b[10 + 12 * i] = static_cast<BYTE>(rows[i].kind);
    put32(12 + 12 * i, rows[i].size);
    put32(16 + 12 * i, rows[i].offset);
  }
  return b;
}

// The slots lie end to end: 0 to 4, 4 to 20, 20 to 80 and 80 to 82, which is why the block is
// built with 82 data bytes. Tests reach single rows and slots by computed position, so a change in
// order or size here must be followed there.
const std::vector<Row> kRows = {{0x0101, 1, 4, 0}, {0x0203, 2, 16, 4}, {0x0130, 3, 60, 20}, {0x0102, 1, 2, 80}};

// A header as the library sends it: result -10, type, item, argument, length.
std::string local_Header(WORD type, WORD item, INT argument, DWORD length) {
  std::vector<BYTE> h(16, 0);
  // The result field leaves the library already holding the failure code -10. The 16 bytes become
  // 32 hex digits, which is why tests cut a log line to 32 characters when they compare the header
  // without its data.
  const DWORD result = static_cast<DWORD>(-10);
  memcpy(h.data(), &result, 4);
  memcpy(h.data() + 4, &type, 2);
  memcpy(h.data() + 6, &item, 2);
  memcpy(h.data() + 8, &argument, 4);
  memcpy(h.data() + 12, &length, 4);
  return test_HexOf(h);
}

// Holds the block and devmode the driver is scripted with, so that tests can derive expected
// traffic or damaged variants from the same bytes.
class DdmEscapeTest : public DdmTest {
 protected:
  void SetUp() override {
    DdmTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the setup would go on with a half-built machine.
    if (HasFatalFailure()) return;
    std::error_code ec;
    fs::copy_file(test_ProgramFolder() + "/recdriver.dll", machinePath("c/drv/recdriver.dll"), ec);
    ASSERT_FALSE(ec);
    ASSERT_TRUE(plat_SpoolerAddPrinter(kOther, u"Other Family Driver", u"FILE:", u"c:\\drv\\recdriver.dll", u""));
    // The file list is double-null terminated: the explicit \0 plus the literal's own terminator.
    ASSERT_TRUE(plat_SpoolerSetDriverInfo(kOther, 3, nullptr, u"c:\\drv\\other.ini\0"));
    block_ = local_Block(kRows, 82);
    // Byte 56 is the first data byte, the low byte of the value of 0x0101, which therefore reads
    // as 0x2A.
    block_[8 + 12 * 4] = 0x2A;
    devmode_.assign(kDevmodeBytes, 0);
    DEVMODEW head{};
    const char16_t name[] = u"Other Printer";
    memcpy(head.dmDeviceName, name, sizeof name);
    head.dmSize = sizeof head;
    head.dmDriverExtra = kDevmodeBytes - sizeof head;
    head.dmCopies = 2;
    memcpy(devmode_.data(), &head, sizeof head);
    // Each private byte carries the low byte of its own position, so data copied to a shifted
    // place shows up in the comparisons.
    for (DWORD i = sizeof head; i < kDevmodeBytes; ++i) devmode_[i] = static_cast<BYTE>(i);
    script("");
  }
  // The driver's script: its items, then the extra lines.
  void script(const std::string& extra) {
    // Four little-endian WORDs: 1, 2, 3 and 4.
    const BYTE margins[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    std::ostringstream text;
    // The extra lines go last because tests use them to override the standard ones, for example a
    // second "item 1" line with a damaged block. The file is rewritten whole, so script("") brings
    // the standard answers back, even for a session that is already open.
    text << "item 1 " << test_HexOf(block_) << "\n"
         << "item 2 " << test_HexOf(devmode_) << "\n"
         << "item 3 " << test_HexOf({'A', 'r', 'i', 'a', 'l', 0, 0}) << "\n"
         << "item 4 " << test_HexOf({9, 8, 7, 6, 5}) << "\n"
         << "item 5 " << test_HexOf({'S', '1', 0, 'S', '2', 0, 0}) << "\n"
         << "item 9 " << test_HexOf({'M', '1', 0, 0}) << "\n"
         << "item 11 " << test_HexOf(std::vector<BYTE>(margins, margins + 8)) << "\n"
         << extra;
    ASSERT_TRUE(test_WriteHostFile(machinePath("log/recdriver-ddm.ctl"), text.str()));
  }
  // The headers (and sent data) the driver saw since the last call.
  std::vector<std::string> requests() {
    std::vector<std::string> lines;
    std::istringstream in(test_ReadHostFile(machinePath("log/recdriver-ddm.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The error code overload keeps remove from throwing. Deleting the log is what limits the next
    // call to newer requests.
    std::error_code ec;
    fs::remove(machinePath("log/recdriver-ddm.log"), ec);
    return lines;
  }
  std::vector<BYTE> block_;
  std::vector<BYTE> devmode_;
};

// The open: notices 1000 and 1001, the sizes of items 2 and 1, item 1.
TEST_F(DdmEscapeTest, TheOpenSendsItsRequestsInOrder) {
  const DWORD blockBytes = static_cast<DWORD>(block_.size());
  struct Case {
    WORD mode;
    // The argument expected in notice 1000: 1 for an administrator session, 0 for a current-user
    // session.
    INT start;
  };
  for (const Case& c : {Case{DDM_MODE_ADMINISTRATOR, 1}, Case{DDM_MODE_CURRENT_USER, 0}}) {
    // Drops whatever was logged before this open, including the requests of the previous round.
    requests();
    DDMHANDLE h = open(kOtherA, c.mode);
    ASSERT_NE(h, nullptr);
    const std::vector<std::string> expected = {local_Header(0, 1000, c.start, 0), local_Header(0, 1001, 0, 0),
                                               local_Header(1, 2, 0, 0), local_Header(1, 1, 0, 0),
                                               local_Header(2, 1, 0, blockBytes)};
    EXPECT_EQ(requests(), expected);
    DWORD size = 0;
    ASSERT_EQ(ddm_.extractData(h, &size, nullptr), DDM_ERR_MORE_DATA);
    ASSERT_EQ(size, sizeof(DdmLumoHandle));
    DdmLumoHandle image{};
    ASSERT_EQ(ddm_.extractData(h, &size, &image), 1);
    EXPECT_EQ(image.tag, DDM_LUMO_TAG);
    EXPECT_STREQ(image.printerName, kOtherA);
    EXPECT_EQ(image.libraryVersion, DDM_LIBRARY_VERSION);
    EXPECT_NE(image.dc, nullptr);
    EXPECT_EQ(image.devmodeSize, kDevmodeBytes);
    // The margin values stay at 46 until a margin is selected.
    for (WORD v : image.values) EXPECT_EQ(v, 46);
    close(h);
  }
  // Only modes 0 and 1 would fit the cases above; mode 2 opens nothing.
  EXPECT_EQ(open(kOtherA, 2), nullptr);
}

// Values come from the session's copy of the block; saving sends it.
TEST_F(DdmEscapeTest, SettingsLiveInTheSessionsBlockUntilTheSave) {
  DDMHANDLE h = open(kOtherA);
  ASSERT_NE(h, nullptr);
  DWORD value = 0;
  ASSERT_EQ(ddm_.getValue(h, 546, &value), 1);
  EXPECT_EQ(value, 46u);
  ASSERT_EQ(ddm_.getValue(h, 0x0101, &value), 1);
  EXPECT_EQ(value, 0x2Au);
  // Six bytes, terminator included, go into the 16-byte slot of 0x0203; the 17 bytes on the next
  // call no longer fit.
  ASSERT_EQ(ddm_.setStringData(h, 0x0203, "hello", 6), 1);
  EXPECT_EQ(ddm_.setStringData(h, 0x0203, std::string(17, 'x').c_str(), 17), DDM_ERR_TOO_LONG);
  EXPECT_EQ(ddm_.getValue(h, 0x0999, &value), DDM_ERR_NO_FIELD);
  WORD ids[4];
  WORD count = 0;
  // The size goes in as bytes, 8 for four WORDs, while the count comes back in ids.
  DWORD size = sizeof ids;
  ASSERT_EQ(ddm_.getSupportIDList(h, 1, &size, &count, ids), 1);
  EXPECT_EQ(count, 4);
  requests();
  ASSERT_EQ(ddm_.saveData(h), 1);
  std::vector<BYTE> changed = block_;
  // Slot offset 4 in the data area is byte 8 + 48 + 4 = 60 of the block.
  memcpy(changed.data() + 8 + 12 * 4 + 4, "hello", 6);
  const DWORD bytes = static_cast<DWORD>(block_.size());
  EXPECT_EQ(requests(), (std::vector<std::string>{local_Header(3, 1, 0, bytes) + " data=" + test_HexOf(changed),
                                                   local_Header(0, 1002, 1, 0)}));
  // Both saves end with notice 1002; its argument is 1 for saveData and 0 for the user's save.
  ASSERT_EQ(ddm_.saveDataForUser(h), 1);
  EXPECT_EQ(requests().back(), local_Header(0, 1002, 0, 0));
  // The whole block out and back.
  size = 0;
  ASSERT_EQ(ddm_.getDDMSetting(h, &size, nullptr), DDM_ERR_MORE_DATA);
  std::vector<BYTE> image(size);
  ASSERT_EQ(ddm_.getDDMSetting(h, &size, image.data()), 1);
  EXPECT_EQ(image, changed);
  // Putting the original block back undoes the "hello", so the string read next is empty.
  EXPECT_EQ(ddm_.setDDMSetting(h, size, block_.data()), 1);
  ASSERT_EQ(ddm_.getStringData(h, 0x0203, reinterpret_cast<CHAR*>(image.data()), &size), 1);
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(ddm_.deleteAllData(h, DDM_KIND_FAX_ADDRESS), DDM_ERR_UNSUPPORTED);
}

TEST_F(DdmEscapeTest, DevmodesGoThroughTheDriver) {
  DDMHANDLE h = open(kOtherA);
  ASSERT_NE(h, nullptr);
  const DWORD bytes = static_cast<DWORD>(block_.size());
  requests();
  DWORD size = 0;
  ASSERT_EQ(ddm_.extractDevmode(h, &size, nullptr), DDM_ERR_MORE_DATA);
  ASSERT_EQ(size, kDevmodeBytes);
  std::vector<BYTE> wide(size);
  ASSERT_EQ(ddm_.extractDevmode(h, &size, reinterpret_cast<DEVMODEW*>(wide.data())), 1);
  EXPECT_EQ(wide, devmode_);
  std::vector<std::string> seen = requests();
  // Two requests for two calls: the size query was answered without asking the driver. The
  // extraction first sends the session's block, so that the driver builds the devmode from the
  // current settings, and then fetches the devmode.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].substr(0, 32), local_Header(3, 1, 0, bytes));
  EXPECT_EQ(seen[1], local_Header(2, 2, 0, kDevmodeBytes));
  // ANSI, and with the one-time flag the argument is 2.
  size = kDevmodeBytes - 64;
  std::vector<BYTE> ansi(size);
  ASSERT_EQ(ddm_.extractDevmodeEx(h, &size, ansi.data(), DDM_DEVMODE_ANSI, 0), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(ansi.data()), kOtherA);
  // The private bytes start at 156 in the ANSI form and at 220 in the wide one; the 100 bytes must
  // match.
  EXPECT_EQ(memcmp(ansi.data() + 156, devmode_.data() + 220, kDevmodeBytes - 220), 0);
  // The requested length stays at the wide 320 although the caller's buffer is 256 bytes; argument
  // 1 marks the ANSI form.
  EXPECT_EQ(requests().back(), local_Header(2, 2, 1, kDevmodeBytes));
  size = kDevmodeBytes;
  ASSERT_EQ(ddm_.extractDevmodeEx(h, &size, wide.data(), DDM_DEVMODE_ONE_TIME, 0), 1);
  EXPECT_EQ(requests().back(), local_Header(2, 2, 2, kDevmodeBytes));
  // Replacing sends the devmode and takes the driver's block back.
  std::vector<BYTE> changed = devmode_;
  // Byte 300 lies in the private part, so the public fields and the sizes they state stay valid.
  changed[300] ^= 0xFF;
  ASSERT_EQ(ddm_.replaceDevmode(h, kDevmodeBytes, reinterpret_cast<DEVMODEW*>(changed.data())), 1);
  seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], local_Header(3, 2, 0, kDevmodeBytes) + " data=" + test_HexOf(changed));
  EXPECT_EQ(seen[1], local_Header(2, 1, 0, bytes));
  ASSERT_EQ(ddm_.replaceDevmodeEx(h, kDevmodeBytes - 64, ansi.data(), DDM_DEVMODE_ANSI, 0), 1);
  EXPECT_EQ(requests()[0].substr(0, 32), local_Header(3, 2, 1, kDevmodeBytes));
  EXPECT_EQ(ddm_.replaceDevmode(h, kDevmodeBytes - 1, reinterpret_cast<DEVMODEW*>(changed.data())), DDM_ERR_SIZE);
  // The length passed is right this time, but dmDriverExtra turns from 100 into 101, so the
  // devmode describes 321 bytes and is refused.
  changed[offsetof(DEVMODEW, dmDriverExtra)] ^= 1;
  EXPECT_EQ(ddm_.replaceDevmode(h, kDevmodeBytes, reinterpret_cast<DEVMODEW*>(changed.data())), DDM_ERR_SIZE);
}

TEST_F(DdmEscapeTest, ItemsGoThroughTheDriver) {
  DDMHANDLE h = open(kOtherA);
  ASSERT_NE(h, nullptr);
  const DWORD bytes = static_cast<DWORD>(block_.size());
  requests();
  DWORD size = 0;
  ASSERT_EQ(ddm_.getSupportNameList(h, DDM_KIND_STAMP, &size, nullptr), DDM_ERR_MORE_DATA);
  // "S1", "S2" with their terminators and the closing null: 3 + 3 + 1.
  EXPECT_EQ(size, 7u);
  std::vector<char> names(size);
  ASSERT_EQ(ddm_.getSupportNameList(h, DDM_KIND_STAMP, &size, names.data()), 1);
  EXPECT_EQ(std::string(names.data(), 7), std::string("S1\0S2\0\0", 7));
  EXPECT_EQ(requests(), (std::vector<std::string>{local_Header(1, 5, 0, 0), local_Header(2, 5, 0, 7)}));
  size = 0;
  ASSERT_EQ(ddm_.getSupportNameList(h, DDM_KIND_PAPER_MARGIN, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(ddm_.getSupportNameList(h, DDM_KIND_FAX_SENDER, &size, names.data()), DDM_ERR_KIND);
  // A null buffer counts as a size query only when the size is 0; with 3 it is an error.
  size = 3;
  EXPECT_EQ(ddm_.getFontTable(h, &size, nullptr), DDM_ERR_FAILED);
  size = 7;
  ASSERT_EQ(ddm_.getFontTable(h, &size, names.data()), 1);
  EXPECT_STREQ(names.data(), "Arial");
  // TMB data: the size query, then the bytes; a null buffer with a size is -10.
  size = 0;
  ASSERT_EQ(ddm_.getTMBData(h, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(ddm_.getTMBData(h, &size, nullptr), DDM_ERR_FAILED);
  BYTE tmb[5] = {};
  ASSERT_EQ(ddm_.getTMBData(h, &size, tmb), 1);
  EXPECT_EQ(tmb[0], 9);
  const BYTE fresh[] = {1, 2};
  requests();
  ASSERT_EQ(ddm_.setTMBData(h, sizeof fresh, fresh), 1);
  EXPECT_EQ(requests(), (std::vector<std::string>{local_Header(3, 4, 0, 2) + " data=0102"}));
  // Selecting a stamp sends the block and the name, and takes the block back;
  // a margin's values land in the handle.
  ASSERT_EQ(ddm_.accessibleData(h, DDM_KIND_STAMP, "S2", 0), 1);
  std::vector<std::string> seen = requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 32), local_Header(3, 1, 0, bytes));
  EXPECT_EQ(seen[1], local_Header(3, 6, 1, 3) + " data=533200");
  EXPECT_EQ(seen[2], local_Header(2, 1, 0, bytes));
  ASSERT_EQ(ddm_.accessibleData(h, DDM_KIND_PAPER_MARGIN, "M1", 0), 1);
  DWORD value = 0;
  ASSERT_EQ(ddm_.getValue(h, 546, &value), 1);
  EXPECT_EQ(value, 3u);  // the third of the four, as the handle keeps them
  // Changes the fourth margin, so the apply below sends 1, 2, 3, 9: the values go first as item
  // 11, then the name under which they are kept as item 10.
  ASSERT_EQ(ddm_.setValue(h, 548, 9), 1);
  requests();
  ASSERT_EQ(ddm_.applyData(h, DDM_KIND_PAPER_MARGIN, "M2", 0), 1);
  EXPECT_EQ(requests(), (std::vector<std::string>{local_Header(3, 11, 0, 8) + " data=0100020003000900",
                                                   local_Header(3, 10, 2, 3) + " data=4d3200"}));
  ASSERT_EQ(ddm_.applyData(h, DDM_KIND_STAMP, "S3", 0), 1);
  EXPECT_EQ(requests().back(), local_Header(3, 6, 2, 3) + " data=533300");
  ASSERT_EQ(ddm_.deleteData(h, DDM_KIND_STAMP, "S1", 0), 1);
  ASSERT_EQ(ddm_.deleteData(h, DDM_KIND_PAPER_MARGIN, "M1", 0), 1);
  // Each deletion is a single request; neither sends the block nor fetches it again.
  EXPECT_EQ(requests(), (std::vector<std::string>{local_Header(3, 6, 4, 3) + " data=533100",
                                                   local_Header(3, 10, 4, 3) + " data=4d3100"}));
  EXPECT_EQ(ddm_.deleteData(h, 7, "X", 0), DDM_ERR_KIND);
  EXPECT_EQ(ddm_.accessibleData(h, DDM_KIND_STAMP, nullptr, 0), DDM_ERR_FAILED);
}

// A driver that keeps no TMB data answers -11.
TEST_F(DdmEscapeTest, AnEmptyTmbItemIsNoData) {
  // Item 4 still has its five bytes in the script, but its size query now answers 0.
  script("size 4 0\n");
  DDMHANDLE h = open(kOtherA);
  ASSERT_NE(h, nullptr);
  DWORD size = 0;
  EXPECT_EQ(ddm_.getTMBData(h, &size, nullptr), DDM_ERR_NO_DATA);
}

// Blocks that do not hold together, and drivers that refuse a step, make
// the open fail; a damaged block later leaves the session's as it was.
TEST_F(DdmEscapeTest, DamagedBlocksAndRefusalsAreFailures) {
  const std::string good = test_HexOf(block_);
  std::vector<BYTE> shortData = block_;
  shortData[4] = 81;  // data size one less than the block holds
  std::vector<BYTE> badKind = block_;
  // Byte 2 of the first directory entry is its kind; the valid rows use 1 to 3.
  badKind[8 + 2] = 4;
  std::vector<BYTE> pastEnd = block_;
  pastEnd[8 + 12 * 3 + 8] = 81;  // the last slot at 81 of 82 bytes, 2 long
  // The size lines change the length reported for item 1: 40 bytes cannot even hold the header and
  // four entries, which take 56. The fail lines name request type, item and result, and hit both
  // notices, the devmode's size query and the block's fetch. A result of 0 counts as a refusal
  // just like a negative one.
  const std::string cases[] = {
      "item 1 " + test_HexOf(shortData) + "\n",
      "item 1 " + test_HexOf(badKind) + "\n",
      "item 1 " + test_HexOf(pastEnd) + "\n",
      "size 1 40\n",
      "size 1 17000000\n",
      "fail 0 1000 -10\n",
      "fail 0 1001 0\n",
      "fail 1 2 -3\n",
      "fail 2 1 -10\n",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    script(c);
    EXPECT_EQ(open(kOtherA), nullptr);
  }
  script("");
  DDMHANDLE h = open(kOtherA);
  ASSERT_NE(h, nullptr);
  // Makes the session differ from the script, where the value is 0x2A. Reading 7 at the end thus
  // proves that nothing of the refused block was taken over.
  ASSERT_EQ(ddm_.setValue(h, 0x0101, 7), 1);
  script("item 1 " + test_HexOf(badKind) + "\n");
  // The devmode goes, but the block that comes back is refused.
  EXPECT_EQ(ddm_.replaceDevmode(h, kDevmodeBytes, reinterpret_cast<DEVMODEW*>(devmode_.data())), DDM_ERR_FAILED);
  DWORD value = 0;
  ASSERT_EQ(ddm_.getValue(h, 0x0101, &value), 1);
  EXPECT_EQ(value, 7u);
}

// The exclusive open refuses while another holds its lock; the shared lock
// is waited for 10 times 250 ms.
TEST_F(DdmEscapeTest, TheCreationLocks) {
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kOther, u"c:\\drv\\uimodule.dll"));
  controlUiModule("personality PostScript\n");
  INT result = 0;
  DDMHANDLE h = ddm_.initializeExSpecialOne(kOtherA, DDM_MODE_ADMINISTRATOR, &result);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(result, 1);
  // The session is closed before the test creates the mutex itself, so the refusal below comes
  // from the test's mutex and not from this session.
  EXPECT_EQ(ddm_.termination(h), 1);
  HANDLE exclusive = CreateMutexA(nullptr, TRUE, "Local\\Mutex for DDM IF");
  ASSERT_NE(exclusive, nullptr);
  EXPECT_EQ(ddm_.initializeExSpecialOne(kOtherA, DDM_MODE_ADMINISTRATOR, &result), nullptr);
  EXPECT_EQ(result, DDM_ERR_LOCKED);
  ReleaseMutex(exclusive);
  // A named mutex exists until its last handle is closed, so releasing it alone would leave the
  // name in place.
  CloseHandle(exclusive);
  HANDLE shared = CreateMutexA(nullptr, TRUE, "Local\\Mutex for UniDrv DDM IF");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(open(kOtherA), nullptr);
  ReleaseMutex(shared);
  CloseHandle(shared);
  h = open(kOtherA);
  EXPECT_NE(h, nullptr);
  // The exclusive open accepted the personality "PostScript" above; this longer name is refused as
  // unsupported, not as locked.
  controlUiModule("personality PostScript Level 3\n");
  EXPECT_EQ(ddm_.initializeExSpecialOne(kOtherA, DDM_MODE_ADMINISTRATOR, &result), nullptr);
  EXPECT_EQ(result, DDM_ERR_UNSUPPORTED);
}

// A printer of this family whose field map cannot be bound is tried through
// the escape; the graphics module answers escape 4608 with 0, so nothing opens.
TEST_F(DdmEscapeTest, ThisFamilysPrintersDoNotAnswerTheEscape) {
  ASSERT_TRUE(fs::exists(machinePath("c/drv/uicore.dll")));
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\uicore.dll"));
  // The table has an entry for another name only, so the lookup for this printer finds no field
  // map.
  ASSERT_TRUE(test_WriteHostFile(machinePath("c/drv/fieldmap.tbl"), "[DMAccessDLL]\r\nOther=fieldmap64.dll\r\n"));
  EXPECT_EQ(ddm_.initialize(kPrinterA), nullptr);
  const std::string events = test_ReadHostFile(machinePath("log/docevents.log"));
  // 0x1200 is 4608, and the 16 input bytes are one bare request header.
  EXPECT_NE(events.find("escape 0x1200 in=16 out=0 -> 0"), std::string::npos) << events;
}

}  // namespace
