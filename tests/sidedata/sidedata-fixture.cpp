/*
 * Brings up the driver environment the side-data tests run in and supplies the helpers they build
 * inputs and compare outputs with. SetUp runs the base fixture first, then installs the files,
 * fixes the clock and starts the driver module before it opens the printer. File contents are
 * written through the platform's own calls but read back through the host path. The test_Put
 * functions write into a caller's vector, and the fax section is built from them.
 */
#include "sidedata-fixture.h"

#include <sstream>

#include "common/ndev.h"

void SideDataTest::SetUp() {
  DriverTest::SetUp();
  installDriverFiles({"models"});
  installDriverFile("sidedata/FILELIST.DDD", "FILELIST.DDD");
  // The third field is the weekday (4, Thursday), so the day is 12 and the time 08:30:00.
  SYSTEMTIME fixed = {2026, 3, 4, 12, 8, 30, 0, 0};
  plat_SetFixedTime(&fixed, 0);
  startDriverModule(0);
  // A fatal assertion leaves only the function it is in, so a failed step above must be checked
  // for here.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openPrinter(u"Orim Office", "ORIMC5.DDD"));
}

std::u16string SideDataTest::tempPath(const std::u16string& name) const {
  WCHAR folder[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, folder);
  return std::u16string(folder, n) + name;
}

std::string SideDataTest::hostPath(const std::u16string& path) {
  char host[4096];
  if (!plat_ToHostPath(path.c_str(), host, sizeof host)) return "";
  return host;
}

bool SideDataTest::makeFile(const std::u16string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty content skips the write; written stays 0 and still equals the size below.
  BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string SideDataTest::readFile(const std::u16string& path) {
  const std::string host = hostPath(path);
  return host.empty() ? std::string() : test_ReadHostFile(host);
}

Bytes test_NonDevPattern(BYTE seed) {
  Bytes block(NDEV_BLOCK_BYTES);
  // i * 7 alone repeats every 256 bytes; i >> 8 shifts each block, so with seed 1 byte 0 is 1 and
  // byte 256 is 2.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(seed + i * 7 + (i >> 8));
  return block;
}

void test_PutLe(Bytes* out, size_t at, size_t width, unsigned value) {
  if (out->size() < at + width) out->resize(at + width);
  for (size_t i = 0; i < width; ++i) (*out)[at + i] = static_cast<BYTE>(value >> (8 * i));
}

void test_PutTag(Bytes* out, size_t at, const char* tag) {
  for (size_t i = 0; i < 8; ++i) {
    unsigned c = 0;
    if (tag && tag[i]) {
      c = static_cast<unsigned char>(tag[i]);
    } else {
      // Once the NUL is met the tag is not read again, and the remaining units become 0.
      tag = nullptr;
    }
    test_PutLe(out, at + 2 * i, 2, c);
  }
}

Bytes test_FaxSection(unsigned count, BYTE seed) {
  Bytes fax(1442 + 742 * count);
  for (size_t i = 0; i < fax.size(); ++i) fax[i] = static_cast<BYTE>(seed + i * 3);
  // The tag and count go in after the pattern, over its first 18 bytes.
  test_PutTag(&fax, 0, "RFAX001");
  test_PutLe(&fax, 16, 2, count);
  return fax;
}

std::string test_DumpPrinterData(const char16_t* printer, const std::string& prefix) {
  DWORD needed = plat_SpoolerDumpPrinterData(printer, nullptr, 0);
  std::string text(needed, '\0');
  plat_SpoolerDumpPrinterData(printer, text.data(), needed);
  // The reported size includes the closing NUL, which is cut off here.
  text.resize(needed ? needed - 1 : 0);
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
  }
  return out;
}

std::string test_HexLower(const void* bytes, size_t n) { return test_HexDigits(bytes, n, false); }

std::string test_AsString(const Bytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string test_U8(const std::u16string& text) { return test_Ascii(text); }
