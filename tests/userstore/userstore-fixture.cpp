#include "userstore-fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/usr.h"

namespace fs = std::filesystem;

const char16_t* const kUserPrefix = u"Software\\Orim\\Orim Printer Driver Data\\";
const char16_t* const kMachinePrefix = u"Software\\Orim\\Orim Printer Driver Data\\";

void UserStoreTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  const std::string models = test_ProgramFolder() + "/models";
  for (const auto& entry : fs::directory_iterator(models)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), rootPath("c/driver/" + entry.path().filename().string()), ec);
  }
  SYSTEMTIME fixed = {2026, 1, 5, 2, 3, 4, 5, 0};
  plat_SetFixedTime(&fixed, 0);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                     u"c:\\driver\\ORIMC5.DDD"));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer_, &defaults));
  session_ = ddm_OpenSession(printer_);
  ASSERT_NE(session_, nullptr);
}

void UserStoreTest::TearDown() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  MachineTest::TearDown();
}

std::u16string UserStoreTest::userKeyPath() const {
  BYTE id[USR_PRNID_BYTES];
  if (!usr_GetPrnId(printer_, id)) return u"";
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!usr_BuildUserKeyPath(kUserPrefix, id, nullptr, path, USR_KEY_PATH_CHARS)) return u"";
  return path;
}

std::string test_U8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string test_Hex(const void* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0xF];
  }
  return out;
}

namespace {

// Hex of the data, a run of 16 or more equal bytes written as "XX*count".
std::string local_RunHex(const BYTE* data, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && data[i + run] == data[i]) ++run;
    if (run >= 16) {
      out += test_Hex(data + i, 1) + "*" + std::to_string(run);
      if (i + run < n) out += " ";
      i += run;
    } else {
      out += test_Hex(data + i, 1);
      ++i;
      if (i < n && i + 16 <= n && std::all_of(data + i, data + i + 16, [&](BYTE b) { return b == data[i]; }))
        out += " ";
    }
  }
  return out;
}

void local_DumpKey(HKEY key, const std::u16string& relative, std::string* out) {
  *out += "key " + (relative.empty() ? std::string("\\") : test_U8(relative)) + "\n";
  for (DWORD i = 0;; ++i) {
    WCHAR name[512];
    DWORD chars = 512, type = 0, size = 0;
    if (RegEnumValueW(key, i, name, &chars, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(size ? size : 1);
    DWORD got = size;
    chars = 512;
    RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &got);
    char head[64];
    snprintf(head, sizeof head, " %u %u ", static_cast<unsigned>(type), static_cast<unsigned>(got));
    *out += "  " + test_U8(std::u16string(name, chars)) + head + local_RunHex(data.data(), got) + "\n";
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD chars = 256;
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    std::u16string child = relative.empty() ? std::u16string(name, chars) : relative + u"\\" + name;
    local_DumpKey(sub, child, out);
    RegCloseKey(sub);
  }
}

}  // namespace

std::string test_DumpRegistryTree(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(missing)\n";
  std::string out;
  local_DumpKey(key, u"", &out);
  RegCloseKey(key);
  return out;
}

std::string test_ReadDataFile(const std::string& name) {
  return test_ReadHostFile(std::string(DRV_USERSTORE_DATA) + "/" + name);
}
