/*
 * Gives the band codec tests a loaded module, two started print jobs and a full set of input
 * records. The record builders return zeroed byte blocks and write fields at fixed offsets, low
 * byte first, so the layout does not depend on compiler padding. SetUp opens the printers first,
 * because the printer records carry their handles, and then binds the entries and builds the
 * records. A test may change a record before initialize() passes all six to the module. The
 * results are read back from the spooler job and from the log file.
 */
#include "bandcodec-fixture.h"

#include <cstring>

// Returns how many entries were found. A missing one stays null in the table, so callers compare
// the count with HB_ENTRY_COUNT before they call anything.
int test_BindEntries(HMODULE module, HbEntries* hb) {
  int found = 0;
// The same word serves as member and export name, so the two cannot drift apart. The step through
// a plain function pointer avoids a compiler warning about casting between unlike function types.
#define HB_TEST_BIND(name)                                                                                      \
  hb->name = reinterpret_cast<decltype(hb->name)>(reinterpret_cast<void (*)()>(GetProcAddress(module, #name))); \
  found += hb->name != nullptr;
  HB_FOR_EACH_ENTRY(HB_TEST_BIND)
#undef HB_TEST_BIND
  return found;
}

// The common reflected CRC-32, one bit at a time. Subtracting the low bit from zero gives a mask
// of all ones or all zeros, so the polynomial is applied without a branch. Empty input gives 0.
uint32_t test_Crc(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string test_CrcHex(const Bytes& bytes) {
  char text[16];
  snprintf(text, sizeof text, "%08x", static_cast<unsigned>(test_Crc(bytes.data(), bytes.size())));
  return text;
}

// Writes through at(), so an offset beyond the record throws instead of damaging memory. 600 is
// 0x258 and is stored as 58 02.
void test_Put16(Bytes& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

void test_Put32(Bytes& b, size_t at, uint32_t v) {
  test_Put16(b, at, static_cast<uint16_t>(v));
  test_Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Writes no closing zero; the text ends properly only because the records start out zeroed and are
// longer than it.
void test_PutText(Bytes& b, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) b.at(at + i) = static_cast<uint8_t>(text[i]);
}

Bytes test_RasterRecord() {
  Bytes r(296, 0);
  test_Put32(r, 0, 296);
  test_Put16(r, 16, 600);
  test_Put16(r, 18, 600);
  test_Put16(r, 20, 1);
  test_Put16(r, 22, 2);
  test_Put16(r, 24, 600);
  test_Put16(r, 26, 600);
  test_Put16(r, 28, 7200);
  test_Put16(r, 30, 21260);
  test_PutText(r, 32, "C:\\Temp\\VTP1A.tmp");
  test_Put16(r, 292, 2);
  return r;
}

Bytes test_PrinterRecord(uint32_t handle) {
  Bytes r(540, 0);
  test_Put32(r, 0, 540);
  test_Put32(r, 4, handle);
  test_PutText(r, 8, "C:\\driver\\bandcodec.dll");
  return r;
}

// 59 words in 236 bytes. The table fills words 0 to 24, words 40, 56 and 57 are set singly, and
// the rest stay zero.
Bytes test_SettingsRecord() {
  Bytes r(236, 0);
  const uint32_t words[] = {236, 0, 0, 1, 1, 1, 3, 4, 1, 1, 8, 0, 1, 1, 0, 0, 8, 0x1000008, 3, 3, 0, 1, 9, 0, 9};
  for (size_t i = 0; i < std::size(words); ++i) test_Put32(r, 4 * i, words[i]);
  test_Put32(r, 4 * 40, 5);
  test_Put32(r, 4 * 56, 2);
  test_Put32(r, 4 * 57, 64);
  return r;
}

// Unlike the other records, this one does not begin with its length; its first word stays zero.
Bytes test_ColourRecord() {
  Bytes r(14380, 0);
  for (size_t at : {4u, 8u, 12u}) test_Put32(r, at, 0xC00);
  test_Put16(r, 52, 1);
  test_Put16(r, 54, 3);
  test_Put32(r, 56, 0x1717);
  test_Put32(r, 60, 0x1717);
  test_Put32(r, 64, 0x1818);
  for (size_t at = 68; at < 80; ++at) r[at] = 128;
  return r;
}

Bytes test_DebugRecord() {
  Bytes r(268, 0);
  test_Put32(r, 0, 268);
  test_PutText(r, 4, "C:\\Windows\\System32\\Spool\\Drivers\\w32x86\\3\\VTDBG.tmp");
  return r;
}

Bytes test_ResourceRecord() {
  Bytes r(264, 0);
  test_Put32(r, 0, 264);
  test_PutText(r, 4, "C:\\driver\\bandinit.dat");
  return r;
}

Bytes test_PageA(uint16_t paper, uint16_t tray, uint16_t media, uint16_t duplex) {
  Bytes r(48, 0);
  test_Put32(r, 0, 48);
  test_Put16(r, 6, paper);
  test_Put16(r, 26, tray);
  test_Put16(r, 28, media);
  test_Put16(r, 34, duplex);
  return r;
}

Bytes test_PageB(uint16_t colour, uint16_t w, uint16_t h) {
  Bytes r(20, 0);
  test_Put32(r, 0, 20);
  test_Put16(r, 4, colour);
  test_Put16(r, 6, w);
  test_Put16(r, 8, h);
  test_Put16(r, 10, 1);
  return r;
}

// The first length includes the 8-byte header and the second does not: three bytes of text give
// 11, then 3.
Bytes test_Counted(const std::string& bytes) {
  Bytes r(8 + bytes.size(), 0);
  test_Put32(r, 0, static_cast<uint32_t>(bytes.size() + 8));
  test_Put32(r, 4, static_cast<uint32_t>(bytes.size()));
  test_PutText(r, 8, bytes);
  return r;
}

// Opens the same printer twice and starts a job on each handle, so the output of two sessions can
// be told apart.
void BandcodecTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", nullptr));
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &a_, nullptr));
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &b_, nullptr));
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Report"), nullptr, const_cast<LPWSTR>(u"RAW")};
  jobA_ = StartDocPrinterW(a_, 1, reinterpret_cast<LPBYTE>(&info));
  jobB_ = StartDocPrinterW(b_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_TRUE(jobA_ && jobB_);
  module_ = LoadLibraryW(u"bandcodec.dll");
  ASSERT_NE(module_, nullptr);
  ASSERT_EQ(test_BindEntries(module_, &hb_), HB_ENTRY_COUNT);
  raster_ = test_RasterRecord();
  printerA_ = test_PrinterRecord(low(a_));
  printerB_ = test_PrinterRecord(low(b_));
  settings_ = test_SettingsRecord();
  colour_ = test_ColourRecord();
  debug_ = test_DebugRecord();
  resource_ = test_ResourceRecord();
}

// The session is finalised while the module is still loaded, because the entry's code lies in it.
// The null checks cover a SetUp that stopped early.
void BandcodecTest::TearDown() {
  if (session_ && hb_.HB_Finalize) hb_.HB_Finalize(session_);
  if (module_) FreeLibrary(module_);
  if (a_) ClosePrinter(a_);
  if (b_) ClosePrinter(b_);
  MachineTest::TearDown();
}

// Remembers the handle so that TearDown can finalise a session the test leaves open.
HB_HANDLE BandcodecTest::initialize() {
  session_ = hb_.HB_Initialize(raster_.data(), printerA_.data(), settings_.data(), colour_.data(), debug_.data(),
                               resource_.data());
  return session_;
}

// Asks for the size with a null buffer first, then fetches that many bytes.
std::string BandcodecTest::jobBytes(DWORD job) {
  DWORD size = plat_SpoolerGetJobBytes(job, nullptr, 0);
  std::string out(size, '\0');
  plat_SpoolerGetJobBytes(job, reinterpret_cast<BYTE*>(out.data()), size);
  return out;
}

// A last line without a newline is kept, and a closing newline adds no empty line.
std::vector<std::string> BandcodecTest::logLines() const {
  std::string text = test_ReadHostFile(rootPath("log/bandcodec.log"));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

void BandcodecTest::control(const std::string& text) const {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), text));
}
