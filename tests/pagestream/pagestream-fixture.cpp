/*
 * Puts an output stream on a started spooler job, and on request a back-end session on that
 * stream. Sides are recorded into the stream's work file under rising numbers and read back either
 * as raw bytes or through pcr_Play. What the back end was asked to do is then read from its log
 * file, where a test takes a mark first and looks at the lines added since. SetUp leaves the
 * session and the page store unopened: startSession must run before openPage, while the store
 * opens itself with the first recorded side.
 */
#include "pagestream-fixture.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kPrinter = u"Velmora QRN";

}  // namespace

void PageStreamTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/drv"), ec);
  fs::create_directories(rootPath("log"), ec);
  // The error_code overload reports a failed copy through ec instead of throwing.
  fs::copy_file(test_ProgramFolder() + "/bandcodec.dll", rootPath("c/drv/bandcodec.dll"), ec);
  ASSERT_TRUE(plat_SpoolerAddPrinter(kPrinter, u"VT QRN Driver", u"LPT1:", u"c:\\drv\\gfxcore.dll", nullptr));
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr));
  DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job_, 0u);
  stream_ = ost_Create(nullptr);
  ASSERT_NE(stream_, nullptr);
  ASSERT_EQ(ost_Open(stream_, printer_, nullptr, u"doc", 0), 0);
}

void PageStreamTest::TearDown() {
  // TearDown also runs after a SetUp that stopped half-way, hence the null checks. The stream goes
  // last, since the store and the session both hang on it.
  if (stream_) {
    if (store_) ost_EndStore(stream_);
    hbif_EndSession(stream_);
    ost_Free(stream_);
  }
  if (printer_) {
    EndDocPrinter(printer_);
    ClosePrinter(printer_);
  }
  MachineTest::TearDown();
}

void PageStreamTest::startSession(const std::string& control) {
  if (!control.empty()) {
    // Written before the back end is loaded and initialised below; SetUp has already made the log
    // folder.
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), control));
  }
  OutputStream* stream = stream_;
  // The session's blocks are counted in the stream's own counter, so tests take their starting
  // value of liveAllocations after this method has run.
  DWORD* counter = &stream->liveAllocations;
  auto* block = static_cast<BackendJobBlock*>(CD_MALLOC(stream, counter, sizeof(BackendJobBlock)));
  ASSERT_NE(block, nullptr);
  // Attached before it is filled, so that when an ASSERT below returns early the block can still
  // be reached through the stream in TearDown.
  stream->backend = block;
  HbifSettingSource none{nullptr, nullptr};
  block->settings = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_SETTINGS_BYTES));
  hbif_FillSettingsRecord(block->settings, none, 0);
  block->printerInfo = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_PRINTER_INFO_BYTES));
  ASSERT_EQ(hbif_FillPrinterInfo(block->printerInfo, printer_, u"c:\\drv\\bandcodeI.dll"), 0);
  block->colour = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_COLOUR_BYTES));
  ASSERT_EQ(hbif_FillColourRecord(block->colour, none), 0);
  block->raster = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_RASTER_BYTES));
  ASSERT_EQ(hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp"), 0);
  block->debug = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_DEBUG_BYTES));
  ASSERT_EQ(hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32"), 0);
  // The page records start with their own sizes; the rest marks them apart.
  block->pageRecordA[0] = 48;
  for (int i = 4; i < 48; ++i) block->pageRecordA[i] = static_cast<BYTE>(i);
  block->pageRecordB[0] = 20;
  // From offset 4 on, record A holds 0x04 to 0x2F and record B 0xA4 to 0xB3, so a byte taken from
  // the wrong record can't pass for the right one.
  for (int i = 4; i < 20; ++i) block->pageRecordB[i] = static_cast<BYTE>(0xA0 + i);
  std::u16string path = u"c:\\drv\\bandcodec.dll";
  ASSERT_EQ(hbif_LoadBackendFromPath(stream, counter, path.data(), &block->functions), 0);
  BYTE resource[HBIF_RESOURCE_BYTES] = {};
  ASSERT_EQ(hbif_FillResourceRecord(resource, u"c:\\drv\\VTRES.DAT"), 0);
  block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings, block->colour,
                                                   block->debug, resource);
  ASSERT_NE(block->handle, nullptr);
}

void PageStreamTest::beginStore() {
  // recordSide and storeSide both call this, so later calls must do nothing. store_ is set only
  // after success, and TearDown relies on it to decide whether there is a store to end.
  if (store_) return;
  ASSERT_EQ(ost_BeginStore(stream_, 0, PST_ENTRY_BYTES, 4), 0);
  store_ = true;
}

std::string PageStreamTest::recordSide(const std::function<void()>& body) {
  beginStore();
  // The number is used up even if recording fails. After the call the side is nextSide_ - 1, which
  // is how a test plays it again.
  const WORD side = nextSide_++;
  EXPECT_EQ(ost_BeginSideRecord(stream_, side), 0);
  body();
  EXPECT_EQ(ost_EndSideRecord(stream_), 0);
  EXPECT_EQ(ost_BeginSideRead(stream_, side), 0);
  std::string out;
  char buffer[4096];
  for (;;) {
    int n = ost_ReadSideData(stream_, sizeof buffer, buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  RecordHeader header{};
  // OST_SIDE_END shows that the bytes returned are the whole side; a record header written by body
  // would fail here.
  EXPECT_EQ(ost_ReadRecordHeader(stream_, &header), OST_SIDE_END);
  return out;
}

WORD PageStreamTest::storeSide(const std::string& bytes, bool withRecord, const std::string& after) {
  beginStore();
  const WORD side = nextSide_++;
  EXPECT_EQ(ost_BeginSideRecord(stream_, side), 0);
  if (!bytes.empty()) {
    EXPECT_EQ(ost_Write(stream_, static_cast<DWORD>(bytes.size()), bytes.data()), static_cast<int>(bytes.size()));
  }
  // The bytes in after are written only behind a record; without withRecord they are ignored.
  if (withRecord) {
    const BYTE body[24] = {1, 2, 3};
    EXPECT_EQ(ost_WriteRecord(stream_, OST_RECORD_TRANSFORM, sizeof body, body), 0);
    if (!after.empty()) {
      EXPECT_EQ(ost_Write(stream_, static_cast<DWORD>(after.size()), after.data()), static_cast<int>(after.size()));
    }
  }
  EXPECT_EQ(ost_EndSideRecord(stream_), 0);
  return side;
}

int PageStreamTest::playSide(WORD side, DWORD chunk, bool stay) {
  // -100 keeps a side that couldn't be opened apart from the results pcr_Play gives in the tests:
  // 0, -1, -3 and -4.
  if (ost_BeginSideRead(stream_, side) != 0) return -100;
  std::vector<BYTE> buffer(chunk);
  const int result = pcr_Play(stream_, chunk, buffer.data());
  if (!stay) finishSide();
  return result;
}

void PageStreamTest::finishSide() {
  std::vector<char> buffer(4096);
  // Each round reads the data up to the next record header, then the header and its body. The
  // bound ends the loop even if the end of the side is never reported.
  for (int guard = 0; guard < 100000; ++guard) {
    while (ost_ReadSideData(stream_, static_cast<DWORD>(buffer.size()), buffer.data()) > 0) {
    }
    RecordHeader header{};
    const int read = ost_ReadRecordHeader(stream_, &header);
    // The end of the side and a failed read both stop here.
    if (read != 0) return;
    if (header.length && ost_ReadRecordBody(stream_, header.length, buffer.data()) != 0) return;
  }
}

std::vector<std::string> PageStreamTest::logLines() const {
  std::ifstream in(rootPath("log/bandcodec.log"));
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // Cuts through the first space, so "12 HB_InitClip -> 0" becomes "HB_InitClip -> 0"; a line
    // without a space is kept whole. With no log file the result is empty.
    size_t space = line.find(' ');
    out.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return out;
}

std::vector<std::string> PageStreamTest::logSince(size_t mark) const {
  std::vector<std::string> all = logLines();
  // A mark is a line count: mark 3 with five lines gives the last two, and a mark at or past the
  // end gives none.
  if (mark >= all.size()) return {};
  return std::vector<std::string>(all.begin() + static_cast<long>(mark), all.end());
}

std::vector<std::string> PageStreamTest::callsSince(size_t mark) const {
  std::vector<std::string> out;
  for (const std::string& line : logSince(mark))
    if (line.rfind("WARN ", 0) != 0) out.push_back(line);
  return out;
}

void PageStreamTest::openPage() {
  ASSERT_EQ(hba_StartJob(stream_, 0x40, 0, 0), 0);
  ASSERT_EQ(hba_StartPage(stream_), 0);
}

std::string PageStreamTest::hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string PageStreamTest::unhex(const std::string& text) {
  std::string out;
  int nibble = -1;
  for (char c : text) {
    // Anything but a hex digit is skipped, so test data can be spaced freely. Digits pair up
    // across the gaps: "4 1" gives the byte 0x41, while a last digit without a partner is dropped.
    if (!isxdigit(static_cast<unsigned char>(c))) continue;
    int v = isdigit(static_cast<unsigned char>(c)) ? c - '0' : (toupper(c) - 'A' + 10);
    if (nibble < 0) {
      nibble = v;
    } else {
      out += static_cast<char>(nibble * 16 + v);
      nibble = -1;
    }
  }
  return out;
}
