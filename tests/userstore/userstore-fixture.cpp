/*
 * Prepares the machine and printer that each store test starts from, and turns registry trees into
 * text that a test can compare as one string. The dump opens the root key, then walks it depth
 * first, writing a key's values before its subkeys and shortening long runs of equal bytes. The
 * remaining helpers pass text, hex and file reading on to the shared test functions.
 */
#include "userstore-fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/usr.h"

const char16_t* const kUserPrefix = u"Software\\Orim\\Orim Printer Driver Data\\";
const char16_t* const kMachinePrefix = u"Software\\Orim\\Orim Printer Driver Data\\";

void UserStoreTest::SetUp() {
  DriverTest::SetUp();
  installDriverFiles({"models"});
  // The third field is the day of the week, so 1, 5, 2 reads as January, Friday, the 2nd.
  SYSTEMTIME fixed = {2026, 1, 5, 2, 3, 4, 5, 0};
  plat_SetFixedTime(&fixed, 0);
  // These tests need no field map.
  startDriverModule(0, false);
  ASSERT_TRUE(openPrinter(u"Orim Office", "ORIMC5.DDD"));
}

std::u16string UserStoreTest::userKeyPath() const {
  BYTE id[USR_PRNID_BYTES];
  // Without a printer id there is no path to build, so a failure of either step gives the empty
  // string.
  if (!usr_GetPrnId(printer_, id)) return u"";
  WCHAR path[USR_KEY_PATH_CHARS];
  if (!usr_BuildUserKeyPath(kUserPrefix, id, nullptr, path, USR_KEY_PATH_CHARS)) return u"";
  return path;
}

std::string test_U8(const std::u16string& text) { return test_Utf8(text); }

std::string test_Hex(const void* bytes, size_t n) { return test_HexDigits(bytes, n, true); }

namespace {

// Hex of the data, a run of 16 or more equal bytes written as "XX*count".
std::string local_RunHex(const BYTE* data, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && data[i + run] == data[i]) ++run;
    // Shorter runs are written byte by byte. AB followed by twenty zero bytes gives "AB 00*20",
    // while fifteen zeros stay plain hex.
    if (run >= 16) {
      out += test_Hex(data + i, 1) + "*" + std::to_string(run);
      if (i + run < n) out += " ";
      i += run;
    } else {
      out += test_Hex(data + i, 1);
      ++i;
      // Looks ahead for a run that starts at the next byte, to put the blank before it; the branch
      // above writes the blank after a run.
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
    // Keeps at least one byte, so that data() is a real buffer even for an empty value.
    std::vector<BYTE> data(size ? size : 1);
    DWORD got = size;
    // The first call overwrote chars with the name's length, so the full capacity is restored
    // before the name is read again.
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
    // A subkey that cannot be opened is left out of the dump without a line.
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    std::u16string child = relative.empty() ? std::u16string(name, chars) : relative + u"\\" + name;
    local_DumpKey(sub, child, out);
    RegCloseKey(sub);
  }
}

}  // namespace

std::string test_DumpRegistryTree(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  // Any failure to open the root, not just an absent key, gives this text.
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(missing)\n";
  std::string out;
  local_DumpKey(key, u"", &out);
  RegCloseKey(key);
  return out;
}

std::string test_ReadDataFile(const std::string& name) {
  return test_ReadHostFile(std::string(DRV_USERSTORE_DATA) + "/" + name);
}
