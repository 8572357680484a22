// Opening field-map sessions of the sample printer and of test drivers of
// other versions, environments and field-map routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/spl.h"
#include "ddm-fixture.h"
#include "ddm-seed.h"

namespace {

namespace fs = std::filesystem;

// Changes a printer's driver info, stored blocks or registry values, opens a session on it, and
// checks that the open gives a handle or null and what the session then holds. The local_ helpers
// write straight to the spooler, while image() reads the record back through the bridge itself.
// The spooler's printers, the user's registry keys and the text given to controlUiModule are state
// outside the session, so a test has to set them before it calls open. Handles that come back are
// closed before the next case of a loop.
class DdmOpenTest : public DdmTest {
 protected:
  // The record image of a session.
  DdmAccessRecord image(DDMHANDLE h) {
    // The null buffer makes the first call a size query; the second fills the record. These are
    // EXPECTs because gtest's ASSERT macros need a void function, so a failed call still returns
    // r, zeroed by its initializer.
    DWORD size = 0;
    EXPECT_EQ(ddm_.extractData(h, &size, nullptr), DDM_ERR_MORE_DATA);
    EXPECT_EQ(size, sizeof(DdmAccessRecord));
    DdmAccessRecord r{};
    EXPECT_EQ(ddm_.extractData(h, &size, &r), 1);
    return r;
  }
  void copyFieldMap(const std::string& folder) {
    // copy_file sets ec anew, so the check at the end sees only the copy. A folder that could not
    // be made shows up there too, as the copy then has no place to go.
    std::error_code ec;
    fs::create_directories(machinePath("c/drv/" + folder), ec);
    fs::copy_file(machinePath("c/drv/fieldmap64.dll"), machinePath("c/drv/" + folder + "/fieldmap64.dll"),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec);
  }
};

// The sample printer opens in both modes; its record names the printer and
// the driver, carries the version words, sizes and driver version, and the
// entry points of the field map loaded from c:\drv\3.
TEST_F(DdmOpenTest, TheSamplePrinterOpensWithItsRecord) {
  for (WORD mode : {DDM_MODE_ADMINISTRATOR, DDM_MODE_CURRENT_USER}) {
    SCOPED_TRACE(mode);
    DDMHANDLE h = open(kPrinterA, mode);
    ASSERT_NE(h, nullptr);
    const DdmAccessRecord r = image(h);
    EXPECT_STREQ(r.printerName, "Orim Office");
    EXPECT_STREQ(r.driverName, "Orim C5 Driver");
    EXPECT_EQ(r.devmodeVersion, sampleVersion());
    EXPECT_EQ(r.printerDataVersion, sampleVersion());
    EXPECT_EQ(r.libraryVersion, DDM_LIBRARY_VERSION);
    EXPECT_EQ(r.recordSize, sizeof(DdmAccessRecord));
    EXPECT_EQ(r.openMode, mode);
    EXPECT_EQ(r.driverVersion, 3u);
    EXPECT_EQ(r.devmodeSize, DMA_DEVMODE_BYTES);
    EXPECT_EQ(r.printerDataSize, DMA_PRINTERDATA_BYTES);
    // The block is a 24-byte header and the payload; a version-0 driver's header has only 16
    // bytes, see local_WriteOldNonDev.
    EXPECT_EQ(r.nDevSize, 24u + DMA_NONDEV_BYTES);
    EXPECT_EQ(r.tmbInfoSize, 30u);
    EXPECT_NE(r.fontTable, nullptr);
    EXPECT_EQ(r.spInfo, nullptr);
    // GetModuleHandleW finds only modules already loaded and loads none, so this has to run while
    // the session is open. A handle here shows that the open loaded the file from this very path.
    HMODULE fieldMap = GetModuleHandleW(u"c:\\drv\\3\\fieldmap64.dll");
    ASSERT_NE(fieldMap, nullptr);
    EXPECT_EQ(r.fieldMap, fieldMap);
    EXPECT_EQ(r.getValue, GetProcAddress(fieldMap, "DMA_GetValue"));
    EXPECT_EQ(r.setLogFontData, GetProcAddress(fieldMap, "DMA_SetLogFontData"));
    EXPECT_EQ(r.setUserSettingInfo, GetProcAddress(fieldMap, "DMA_SetUserSettingInfo"));
    // The system's field map has none of the optional entries.
    EXPECT_EQ(r.queryStructSize, nullptr);
    EXPECT_EQ(r.extractOneTimeEx, nullptr);
    EXPECT_NE(r.userSettings, nullptr);
    close(h);
  }
  EXPECT_EQ(open(kPrinterA, 2), nullptr);
  EXPECT_EQ(open("No Such Printer"), nullptr);
}

// A printer of the sample driver set up by one case of the opening rules.
struct OpenCase {
  const char* name;
  // Runs on a freshly added sample printer, before the open, and changes just what its case is
  // about.
  std::function<void(const char16_t* printer)> setup;
  bool opens;
  // Compared only when a session opens; the refused cases carry a 0 that nothing reads.
  DWORD driverVersion;
};

// The printer data of a printer replaced by size bytes (the sample's
// first, zero behind), in chunks of 768 bytes.
void local_WritePrinterData(const char16_t* printer, DWORD size, BYTE versionHigh) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &h, &defaults));
  std::vector<BYTE> first(768);
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"PrinterData1"), nullptr, first.data(), 768, &needed), ERROR_SUCCESS);
  // 0 keeps the byte the sample has. The 0x77 case changes this one byte and keeps the size, so
  // only the version word can make the open fail.
  if (versionHigh) first[3] = versionHigh;
  // Chunk i covers the bytes from (i - 1) * 768, and the names count from PrinterData1. 76032
  // bytes are 99 full chunks: at i = 100 the test 76032 < 76032 ends the loop. With 76033 bytes
  // the loop runs once more and PrinterData100 gets a single byte.
  for (DWORD i = 1; (i - 1) * 768 < size; ++i) {
    std::vector<BYTE> chunk(std::min<DWORD>(768, size - (i - 1) * 768), 0);
    if (i == 1) memcpy(chunk.data(), first.data(), std::min<size_t>(chunk.size(), first.size()));
    const std::u16string name = u"PrinterData" + test_W(std::to_string(i).c_str());
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(name.c_str()), REG_BINARY, chunk.data(),
                              static_cast<DWORD>(chunk.size())),
              ERROR_SUCCESS);
  }
  // The size value is the total in bytes, not the number of chunks: 76033, not 100.
  ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"PrinterDataSize"), REG_DWORD, reinterpret_cast<BYTE*>(&size), 4),
            ERROR_SUCCESS);
  ClosePrinter(h);
}

// A version-0 driver keeps an N_Dev block with a 16-byte header.
void local_WriteOldNonDev(const char16_t* printer) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &h, &defaults));
  // The last four bytes of the 16-byte header, at offset 12, hold the payload length. They must
  // match the bytes that follow, since an N_Dev block that claims more than it holds fails the
  // open.
  std::vector<BYTE> block(16 + DMA_NONDEV_BYTES, 0);
  const DWORD payload = DMA_NONDEV_BYTES;
  memcpy(block.data() + 12, &payload, 4);
  ASSERT_TRUE(spl_SetChunkedDataNamed(h, block.data(), static_cast<DWORD>(block.size()), u"N_DevSize", u"N_Dev"));
  ClosePrinter(h);
}

// Each case gets a printer of its own, changes it through setup and opens it once. Refused cases
// stay close to one that opens, so that the rule they name is what decides.
TEST_F(DdmOpenTest, OpeningRules) {
  const OpenCase cases[] = {
    {"version 3, Windows x64, table file", [](const char16_t*) {}, true, 3},
    {"version 2 through string 32766",
     [this](const char16_t* p) {
       // The field map is looked for in a folder named after the driver version, as c:\drv\3 is
       // for the sample, so version 2 needs a copy in c:\drv\2.
       copyFieldMap("2");
       // The written \0 and the literal's own terminator together give the two nulls that end a
       // list of file names.
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 2, u"Windows NT x86", u"c:\\drv\\ORIMC5.DDD\0"));
     },
     true, 2},
    {"version 3 of another environment through string 32766",
     [](const char16_t* p) {
       // The same file list is refused further down for Windows x64; without a table file, string
       // 32766 serves only the other environment.
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 3, u"Windows NT x86", u"c:\\drv\\ORIMC5.DDD\0"));
     },
     true, 3},
    {"version 0 from its table file",
     [this](const char16_t* p) {
       // Replaces the "shape stored" the loop has just set; the next case gets that one back.
       controlUiModule("shape old\nextra 64\nversion " + std::to_string(sampleVersion()) + "\n");
       // The table file comes second in the list, without a folder and with its extension in mixed
       // case, and still has to be found.
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 0, u"Windows 4.0", u"ORIMC5.DDD\0FIELDMAP.Tbl\0"));
       local_WriteOldNonDev(p);
     },
     true, 0},
    {"version 0x400 counts as 0",
     [this](const char16_t* p) {
       controlUiModule("shape old\nextra 64\nversion " + std::to_string(sampleVersion()) + "\n");
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 0x400, u"Windows 4.0", u"fieldmap.tbl\0"));
       local_WriteOldNonDev(p);
     },
     true, 0},
    {"version 1", [](const char16_t* p) {
       // Versions 1 and 4 do name a table file, so the version is what refuses them.
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 1, nullptr, u"c:\\drv\\fieldmap.tbl\0"));
     }, false, 0},
    {"version 4", [](const char16_t* p) {
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 4, nullptr, u"c:\\drv\\fieldmap.tbl\0"));
     }, false, 0},
    {"Windows x64 without a table file", [](const char16_t* p) {
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 3, nullptr, u"c:\\drv\\ORIMC5.DDD\0"));
     }, false, 0},
    {"a table file without the driver's key", [this](const char16_t* p) {
       // The key is the driver name with underscores for its spaces: "Orim C5 Driver" is looked up
       // as Orim_C5_Driver, which this section does not have.
       ASSERT_TRUE(test_WriteHostFile(machinePath("c/drv/other.tbl"), "[DMAccessDLL]\r\nOther_Driver=fieldmap64.dll\r\n"));
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 3, nullptr, u"c:\\drv\\other.tbl\0"));
     }, false, 0},
    {"a field-map name with a folder", [this](const char16_t* p) {
       // The key is the right one here, so the lookup succeeds and it is the folder in the value
       // that stops the open.
       ASSERT_TRUE(test_WriteHostFile(machinePath("c/drv/up.tbl"), "[DMAccessDLL]\r\nOrim_C5_Driver=..\\fieldmap64.dll\r\n"));
       ASSERT_TRUE(plat_SpoolerSetDriverInfo(p, 3, nullptr, u"c:\\drv\\up.tbl\0"));
     }, false, 0},
    {"printer data of another version word",
     [](const char16_t* p) { local_WritePrinterData(p, DMA_PRINTERDATA_BYTES, 0x77); }, false, 0},
    {"printer data of 99 chunks", [](const char16_t* p) { local_WritePrinterData(p, 76032, 0); }, true, 3},
    {"printer data of 100 chunks", [](const char16_t* p) { local_WritePrinterData(p, 76033, 0); }, false, 0},
    {"no printer data", [](const char16_t* p) {
       PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
       HANDLE h = nullptr;
       ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(p), &h, &defaults));
       // Only the size value is deleted. The chunks stay in place, yet without their size they
       // count as no data.
       DeletePrinterDataW(h, const_cast<LPWSTR>(u"PrinterDataSize"));
       ClosePrinter(h);
     }, false, 0},
    {"no N_Dev block", [](const char16_t* p) {
       PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
       HANDLE h = nullptr;
       ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(p), &h, &defaults));
       // As with the printer data, the missing size is enough. Unlike a missing TMB block, a
       // missing N_Dev block fails the open.
       DeletePrinterDataW(h, const_cast<LPWSTR>(u"N_DevSize"));
       ClosePrinter(h);
     }, false, 0},
};
  int n = 0;
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before every setup, because the version-0 cases change it and a later case must not
    // inherit their shape.
    controlUiModule("shape stored\n");
    // A new name for each case keeps the driver info and data written by one from reaching the
    // next.
    const std::string name = "Rule Printer " + std::to_string(++n);
    const std::u16string wide = test_W(name.c_str());
    addSamplePrinter(wide.c_str());
    c.setup(wide.c_str());
    // An ASSERT that fails inside setup or a helper leaves only that function, so the test has to
    // stop itself here.
    if (HasFatalFailure()) return;
    DDMHANDLE h = open(name.c_str());
    EXPECT_EQ(h != nullptr, c.opens);
    if (!h) continue;
    EXPECT_EQ(image(h).driverVersion, c.driverVersion);
    close(h);
  }
}

// A stored block whose header names more payload than the block holds.
void local_WriteDamagedBlock(const char16_t* printer, const char16_t* sizeName, const char16_t* stem,
                             DWORD headerBytes) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &h, &defaults));
  // Ten payload bytes follow the header while its last four bytes claim 11, one too many. For
  // N_Dev that is a block of 34 bytes with the length at offset 20, for TMB one of 30 bytes with
  // the length at 16.
  std::vector<BYTE> block(headerBytes + 10, 0x11);
  const DWORD claimed = 11;
  memcpy(block.data() + headerBytes - 4, &claimed, 4);
  ASSERT_TRUE(spl_SetChunkedDataNamed(h, block.data(), static_cast<DWORD>(block.size()), sizeName, stem));
  ClosePrinter(h);
}

// Damaged stored blocks: a bad N_Dev block fails the open, a bad TMB block
// counts as missing. A stored devmode shorter than the driver reports is
// copied as far as it goes, the rest zero.
TEST_F(DdmOpenTest, DamagedAndShortStoredData) {
  local_WriteDamagedBlock(kPrinter, u"N_DevSize", u"N_Dev", 24);
  EXPECT_EQ(open(), nullptr);
  // Seeding again brings back a good N_Dev block; with the damaged one the open would fail before
  // the TMB block could be judged.
  seedPrinter(kPrinter);
  local_WriteDamagedBlock(kPrinter, u"TMBInfoSize", u"TMBInfo", 20);
  DDMHANDLE h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(image(h).tmbInfo, nullptr);
  DWORD size = 0;
  // A missing block is told even to a size query, which otherwise answers DDM_ERR_MORE_DATA.
  EXPECT_EQ(ddm_.getTMBData(h, &size, nullptr), DDM_ERR_FAILED);
  close(h);

  const std::vector<BYTE> stored = storedDevmode(kPrinter, 8);
  ASSERT_EQ(stored.size(), DMA_DEVMODE_BYTES);
  // The driver now reports a devmode of 2220 bytes, the 220 of DEVMODEW and 2000 extra, while the
  // stored one keeps its DMA_DEVMODE_BYTES.
  controlUiModule("shape wide\nextra 2000\nversion " + std::to_string(sampleVersion()) + "\n");
  h = open();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(ddm_.extractDevmode(h, &size, nullptr), DDM_ERR_MORE_DATA);
  ASSERT_EQ(size, 2220u);
  // Filled with 0xEE so that a tail the call left unwritten cannot pass for the zeros expected
  // behind the stored bytes.
  std::vector<BYTE> devmode(size, 0xEE);
  ASSERT_EQ(ddm_.extractDevmode(h, &size, reinterpret_cast<DEVMODEW*>(devmode.data())), 1);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), devmode.begin()));
  EXPECT_TRUE(std::all_of(devmode.begin() + DMA_DEVMODE_BYTES, devmode.end(), [](BYTE b) { return b == 0; }));
}

// The administrator's session of a version-3 driver takes the global
// devmode; the user's session the user's own, through the driver.
TEST_F(DdmOpenTest, AdministratorSessionsTakeTheGlobalDevmode) {
  std::vector<BYTE> mine = storedDevmode(kPrinter, 8);
  ASSERT_EQ(mine.size(), DMA_DEVMODE_BYTES);
  DEVMODEW head;
  memcpy(&head, mine.data(), sizeof head);
  const SHORT globalCopies = head.dmCopies;
  // Any difference would do; it lets the copies tell the two devmodes apart. With 1 copy stored
  // globally the user's devmode has 7.
  head.dmCopies = static_cast<SHORT>(globalCopies + 6);
  memcpy(mine.data(), &head, sizeof head);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  // The structure holds only a pointer, so mine must live until SetPrinterW returns. Level 9 is
  // the per-user devmode; the global one, level 8, keeps globalCopies.
  PRINTER_INFO_9W info{reinterpret_cast<LPDEVMODEW>(mine.data())};
  ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0));
  ClosePrinter(printer);
  struct Case {
    WORD mode;
    SHORT copies;
  };
  for (const Case& c : {Case{DDM_MODE_ADMINISTRATOR, globalCopies}, Case{DDM_MODE_CURRENT_USER, head.dmCopies}}) {
    DDMHANDLE h = open(kPrinterA, c.mode);
    ASSERT_NE(h, nullptr);
    DWORD size = 0;
    ASSERT_EQ(ddm_.extractDevmode(h, &size, nullptr), DDM_ERR_MORE_DATA);
    std::vector<BYTE> devmode(size);
    ASSERT_EQ(ddm_.extractDevmode(h, &size, reinterpret_cast<DEVMODEW*>(devmode.data())), 1);
    DEVMODEW got;
    memcpy(&got, devmode.data(), sizeof got);
    EXPECT_EQ(got.dmCopies, c.copies) << c.mode;
    close(h);
  }
}

// Per-user items load only from the values of their item size.
TEST_F(DdmOpenTest, PerUserValuesOfOtherSizesAreSkipped) {
  // Has to come before the open, which takes the field map's entry points into the session's
  // record.
  useFullFieldMap();
  HKEY key = nullptr;
  const std::u16string stamps = std::u16string(DDMTEST_USER_KEY) + u"\\Stamps";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, stamps.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // 564 bytes, the first 32 of them the item's name.
  const DWORD itemSize = 32 + 4 + 4 + 524;
  struct Value {
    const char* name;
    DWORD size;
  };
  // Values of 10, 565 and 0 bytes stand among the two of 564, so the count of 2 also shows that a
  // skipped value neither ends the list nor leaves a gap in it.
  for (const Value& v : {Value{"First", itemSize}, Value{"Short", 10}, Value{"Second", itemSize}, Value{"Long", itemSize + 1},
                         Value{"Empty", 0}}) {
    std::vector<BYTE> data(v.size, 0);
    // At most 31 characters go into the zeroed 32-byte name, so it stays terminated. The size test
    // keeps the copy out of the 10-byte and the empty buffer.
    if (v.size >= 32) strncpy(reinterpret_cast<char*>(data.data()), v.name, 31);
    ASSERT_EQ(RegSetValueExA(key, v.name, 0, REG_BINARY, data.data(), v.size), ERROR_SUCCESS);
  }
  RegCloseKey(key);
  DDMHANDLE h = open();
  ASSERT_NE(h, nullptr);
  const DdmAccessRecord r = image(h);
  EXPECT_EQ(r.stamps.count, 2u);
  EXPECT_EQ(r.stamps.itemSize, itemSize);
  DWORD size = 0;
  ASSERT_EQ(ddm_.getSupportNameList(h, DDM_KIND_STAMP, &size, nullptr), DDM_ERR_MORE_DATA);
  std::vector<char> names(size);
  ASSERT_EQ(ddm_.getSupportNameList(h, DDM_KIND_STAMP, &size, names.data()), 1);
  // Each name ends with a null and one more ends the list: 6 + 7 + 1 = 14 bytes. The length is
  // given because a string made from the literal alone would stop after "First".
  EXPECT_EQ(std::string(names.data(), names.size()), std::string("First\0Second\0\0", 14));
}

// The exclusive escape session is only for a version-3 driver whose first
// personality is exactly "PostScript"; this driver family answers no
// escape, so even then no session opens (-10).
TEST_F(DdmOpenTest, TheExclusiveOpenNeedsAPostScriptDriver) {
  struct Case {
    const char* control;
    DWORD version;
    INT result;
  };
  // The two codes tell how far a call came: DDM_ERR_FAILED means the driver was accepted and the
  // escape went unanswered, DDM_ERR_UNSUPPORTED that the driver was turned down. A longer name
  // that begins with PostScript, or PostScript in second place, is turned down.
  const Case cases[] = {
      {"personality PostScript\npersonality PCL XL\n", 3, DDM_ERR_FAILED},
      {"personality PostScript Level 3\n", 3, DDM_ERR_UNSUPPORTED},
      {"personality PCL XL\npersonality PostScript\n", 3, DDM_ERR_UNSUPPORTED},
      {"", 3, DDM_ERR_UNSUPPORTED},
      {"personality PostScript\n", 2, DDM_ERR_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    controlUiModule(c.control);
    ASSERT_TRUE(plat_SpoolerSetDriverInfo(kPrinter, c.version, nullptr, u"c:\\drv\\fieldmap.tbl\0"));
    // A value that no case expects, so a call that leaves result unwritten fails the comparison.
    INT result = 99;
    EXPECT_EQ(ddm_.initializeExSpecialOne(kPrinterA, DDM_MODE_ADMINISTRATOR, &result), nullptr);
    EXPECT_EQ(result, c.result);
  }
  // The result pointer may be null; the caller then learns only that no session opened.
  EXPECT_EQ(ddm_.initializeExSpecialOne(kPrinterA, DDM_MODE_ADMINISTRATOR, nullptr), nullptr);
  INT result = 0;
  // A name of 300 characters is refused with a code of its own in result, which starts at 0 here
  // so that the write shows.
  const std::string longName(300, 'P');
  EXPECT_EQ(ddm_.initializeExSpecialOne(longName.c_str(), DDM_MODE_ADMINISTRATOR, &result), nullptr);
  EXPECT_EQ(result, DDM_ERR_UNSUPPORTED);
  // A printer that cannot be opened by the field map's back end opens in no
  // back end: the escape one needs a device context of it.
  EXPECT_EQ(ddm_.initialize("No Such Printer"), nullptr);
}

}  // namespace
