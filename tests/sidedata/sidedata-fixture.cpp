#include "sidedata-fixture.h"

#include <filesystem>
#include <sstream>

#include "common/fmap.h"
#include "common/module.h"
#include "common/ndev.h"

namespace fs = std::filesystem;

void SideDataTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  const std::string models = test_ProgramFolder() + "/models";
  for (const auto& entry : fs::directory_iterator(models)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), rootPath("c/driver/" + entry.path().filename().string()), ec);
  }
  fs::copy_file(test_ProgramFolder() + "/sidedata/FILELIST.DDD", rootPath("c/driver/FILELIST.DDD"), ec);
  SYSTEMTIME fixed = {2026, 3, 4, 12, 8, 30, 0, 0};
  plat_SetFixedTime(&fixed, 0);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                     u"c:\\driver\\ORIMC5.DDD"));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer_, &defaults));
  session_ = ddm_OpenSession(printer_);
  ASSERT_NE(session_, nullptr);
}

void SideDataTest::TearDown() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  MachineTest::TearDown();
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
      tag = nullptr;
    }
    test_PutLe(out, at + 2 * i, 2, c);
  }
}

Bytes test_FaxSection(unsigned count, BYTE seed) {
  Bytes fax(1442 + 742 * count);
  for (size_t i = 0; i < fax.size(); ++i) fax[i] = static_cast<BYTE>(seed + i * 3);
  test_PutTag(&fax, 0, "RFAX001");
  test_PutLe(&fax, 16, 2, count);
  return fax;
}

std::string test_DumpPrinterData(const char16_t* printer, const std::string& prefix) {
  DWORD needed = plat_SpoolerDumpPrinterData(printer, nullptr, 0);
  std::string text(needed, '\0');
  plat_SpoolerDumpPrinterData(printer, text.data(), needed);
  text.resize(needed ? needed - 1 : 0);
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
  }
  return out;
}

std::string test_HexLower(const void* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0xF];
  }
  return out;
}

std::string test_AsString(const Bytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string test_U8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}
