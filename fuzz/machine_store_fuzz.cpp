// Fuzz target of the registry's and the spooler's store files in the
// machine root. Once per run a machine is made with keys and values of
// every type in both hives, a printer with its data, user forms and a
// finished job; its store files (every file under registry/ and spool/ but
// the write locks) are then numbered in name order. An input is a list of
// records
//   u8 file     which store file (modulo their count)
//   u16 length  little-endian, then that many bytes (cut at the input's end)
// each replacing that file's bytes; then the registry and the spooler are
// read (keys and values walked with every size probe, the printer, its data,
// driver, forms) and written once each. The files are put back before the
// next input.
//
// With DRV_FUZZ_WRITE_SEEDS=FOLDER it writes its seeds (each file as it is
// made, and all of them at once) and exits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz-machine.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kPrinter = u"Fuzz Store";

struct StoreFile {
  std::string path;
  std::string bytes;  // as made
};

std::string g_root;
std::vector<StoreFile> g_files;

void local_Stop() {
  std::error_code ignored;
  if (!g_root.empty()) fs::remove_all(g_root, ignored);
}

std::string local_Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void local_Put(const std::string& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void local_MakeMachine() {
  HKEY key = nullptr;
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    if (RegCreateKeyExW(hive, u"SOFTWARE\\Fuzz\\Child\\Grandchild", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      abort();
    RegCloseKey(key);
    if (RegCreateKeyExW(hive, u"SOFTWARE\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      abort();
    const DWORD number = 7;
    const char16_t text[] = u"text value";
    const char16_t multi[] = u"one\0two\0";
    const BYTE blob[] = {0, 1, 2, 3, 0xFF};
    RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegSetValueExW(key, u"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
    RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
  }
  if (!plat_SpoolerAddPrinter(kPrinter, u"Fuzz Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", u"c:\\drv\\FUZZ.DDD"))
    abort();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &defaults)) abort();
  const DWORD size = 1234;
  BYTE chunk[64];
  for (size_t i = 0; i < sizeof chunk; ++i) chunk[i] = static_cast<BYTE>(i * 3);
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"PrinterDataSize"), REG_DWORD, (LPBYTE)&size, 4);
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"PrinterData1"), REG_BINARY, chunk, sizeof chunk);
  FORM_INFO_1W form{0, const_cast<LPWSTR>(u"Fuzz Form"), {100000, 200000}, {0, 0, 100000, 200000}};
  AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Fuzz job"), nullptr, const_cast<LPWSTR>(u"RAW")};
  if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc))) {
    DWORD written = 0;
    WritePrinter(printer, chunk, sizeof chunk, &written);
    EndDocPrinter(printer);
  }
  ClosePrinter(printer);
}

// Walks a key: its info, values (with a size probe and a short buffer each)
// and subkeys, at most depth deep.
void local_WalkKey(HKEY key, int depth) {
  DWORD subKeys = 0, values = 0, longestName = 0, longestData = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &longestName, &longestData,
                   nullptr, nullptr);
  WCHAR name[300];
  std::vector<BYTE> data(1 << 16);
  for (DWORD i = 0; i < 32; ++i) {
    DWORD chars = 300, type = 0, bytes = static_cast<DWORD>(data.size());
    const LSTATUS status = RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &bytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;
    DWORD probe = 0;
    RegQueryValueExW(key, name, nullptr, &type, nullptr, &probe);
    BYTE small[3];
    DWORD smallBytes = sizeof small;
    RegQueryValueExW(key, name, nullptr, &type, small, &smallBytes);
    bytes = static_cast<DWORD>(data.size());
    RegGetValueW(key, nullptr, name, RRF_RT_ANY, &type, data.data(), &bytes);
  }
  for (DWORD i = 0; depth > 0 && i < 16; ++i) {
    DWORD chars = 300;
    const LSTATUS status = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
      local_WalkKey(child, depth - 1);
      RegCloseKey(child);
    }
  }
}

void local_ReadAndWrite() {
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, u"SOFTWARE", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
    local_WalkKey(key, 3);
    RegCloseKey(key);
    if (RegCreateKeyExW(hive, u"SOFTWARE\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      const DWORD value = 1;
      RegSetValueExW(key, u"Written", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
      RegCloseKey(key);
    }
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &defaults)) return;
  std::vector<BYTE> buffer(1 << 16);
  DWORD needed = 0;
  for (DWORD level : {1u, 2u}) {
    GetPrinterW(printer, level, nullptr, 0, &needed);
    if (needed <= buffer.size()) GetPrinterW(printer, level, buffer.data(), needed, &needed);
    GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
    if (needed <= buffer.size()) GetPrinterDriverW(printer, nullptr, level, buffer.data(), needed, &needed);
  }
  WCHAR name[300];
  for (DWORD i = 0; i < 64; ++i) {
    DWORD nameNeeded = 0, type = 0, dataNeeded = 0;
    const DWORD status = EnumPrinterDataW(printer, i, name, sizeof name, &nameNeeded, &type, buffer.data(),
                                          static_cast<DWORD>(buffer.size()), &dataNeeded);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_SUCCESS) GetPrinterDataW(printer, name, &type, buffer.data(), 2, &dataNeeded);
  }
  DWORD returned = 0;
  EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
  if (needed <= buffer.size()) EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned);
  GetFormW(printer, const_cast<LPWSTR>(u"Fuzz Form"), 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
  const DWORD value = 2;
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"Written"), REG_DWORD, (LPBYTE)&value, 4);
  ClosePrinter(printer);
}

void local_WriteSeeds(const std::string& folder) {
  std::string all;
  for (size_t i = 0; i < g_files.size(); ++i) {
    const std::string& bytes = g_files[i].bytes;
    if (bytes.size() > 0xFFFF) continue;
    std::string one = {static_cast<char>(i), static_cast<char>(bytes.size()), static_cast<char>(bytes.size() >> 8)};
    one += bytes;
    all += one;
    fuzz_WriteFile(folder + "/file-" + std::to_string(i) + ".bin", one.data(), one.size());
  }
  fuzz_WriteFile(folder + "/all-files.bin", all.data(), all.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz_MakeMachineRoot("store-fuzz");
  local_MakeMachine();
  std::vector<std::string> paths;
  for (const char* top : {"registry", "spool"}) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(g_root + "/" + top, ec)) {
      if (!entry.is_regular_file() || entry.path().filename() == "write.lock") continue;
      paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) g_files.push_back({path, local_Read(path)});
  if (g_files.empty()) abort();
  atexit(local_Stop);
  fuzz_WriteSeedsIfAsked(local_WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const StoreFile& file : g_files) local_Put(file.path, file.bytes.data(), file.bytes.size());
  size_t at = 0;
  for (int records = 0; at + 3 <= size && records < 32; ++records) {
    const StoreFile& file = g_files[data[at] % g_files.size()];
    size_t length = static_cast<size_t>(data[at + 1] | data[at + 2] << 8);
    at += 3;
    if (length > size - at) length = size - at;
    local_Put(file.path, data + at, length);
    at += length;
  }
  local_ReadAndWrite();
  return 0;
}
