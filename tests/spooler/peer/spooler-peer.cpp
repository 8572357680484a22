// The second process of the spooler tests: opens the machine the test names
// through DRV_MACHINE_ROOT and prints what it finds of a printer (its data,
// one value read through GetPrinterDataW, or GetPrinterDataExW for a VALUE
// "key\name", the user forms, full access) and of one job (record and
// bytes), for the test to compare.
//
// spooler_peer PRINTER VALUE JOBID [WRITE]
// With WRITE it first stores REG_DWORD 0x5EE7 under that name and adds the
// user form "Peer Form", for the test to read back in its own process;
// WRITE "burst:P" instead stores the 40 values P0..P39 and prints nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::u16string local_Wide(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

std::string local_Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

std::string local_Hex(const BYTE* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string local_ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    fprintf(stderr, "usage: spooler_peer PRINTER VALUE JOBID [WRITE]\n");
    return 2;
  }
  std::u16string printer = local_Wide(argv[1]);
  std::u16string value = local_Wide(argv[2]);
  DWORD jobId = static_cast<DWORD>(strtoul(argv[3], nullptr, 10));

  if (argc == 5 && strncmp(argv[4], "burst:", 6) == 0) {
    HANDLE w = nullptr;
    if (!OpenPrinterW(printer.data(), &w, nullptr)) return 1;
    for (DWORD i = 0; i < 40; ++i) {
      std::u16string name = local_Wide(argv[4] + 6) + local_Wide(std::to_string(i).c_str());
      if (SetPrinterDataW(w, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&i), 4) != ERROR_SUCCESS) return 1;
    }
    ClosePrinter(w);
    return 0;
  }
  if (argc == 5) {
    HANDLE w = nullptr;
    if (!OpenPrinterW(printer.data(), &w, nullptr)) return 1;
    std::u16string name = local_Wide(argv[4]);
    DWORD v = 0x5EE7;
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(u"Peer Form");
    form.Size = {50000, 60000};
    form.ImageableArea = {0, 0, 50000, 60000};
    if (SetPrinterDataW(w, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4) != ERROR_SUCCESS ||
        !AddFormW(w, 1, reinterpret_cast<LPBYTE>(&form))) {
      return 1;
    }
    ClosePrinter(w);
  }
  DWORD size = plat_SpoolerDumpPrinterData(printer.c_str(), nullptr, 0);
  std::vector<char> dump(size ? size : 1);
  plat_SpoolerDumpPrinterData(printer.c_str(), dump.data(), size);
  printf("data:\n%s", dump.data());

  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.data(), &h, nullptr)) {
    printf("open: %u\n", GetLastError());
    return 1;
  }
  DWORD type = 0, needed = 0;
  const size_t slash = value.find(u'\\');
  const std::u16string key = slash == std::u16string::npos ? std::u16string() : value.substr(0, slash);
  const std::u16string name = slash == std::u16string::npos ? value : value.substr(slash + 1);
  auto read = [&](BYTE* data, DWORD size) {
    return key.empty() ? GetPrinterDataW(h, const_cast<LPWSTR>(name.c_str()), &type, data, size, &needed)
                       : GetPrinterDataExW(h, key.c_str(), name.c_str(), &type, data, size, &needed);
  };
  read(nullptr, 0);
  std::vector<BYTE> bytes(needed ? needed : 1);
  DWORD status = read(bytes.data(), needed);
  printf("value: %u %u %s\n", status, type, status == ERROR_SUCCESS ? local_Hex(bytes.data(), needed).c_str() : "");

  DWORD count = 0;
  EnumFormsW(h, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> forms(needed ? needed : 1);
  if (EnumFormsW(h, 1, forms.data(), needed, &needed, &count)) {
    printf("forms: %u\n", count);
    for (DWORD i = PLAT_SPL_BUILTIN_FORMS; i < count; ++i) {
      FORM_INFO_1W f;
      memcpy(&f, forms.data() + i * sizeof f, sizeof f);
      printf("form %s %u %d %d\n", local_Narrow(f.pName).c_str(), f.Flags, f.Size.cx, f.Size.cy);
    }
  }
  ClosePrinter(h);

  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(printer.data(), &h, &full)) {
    printf("full access: granted\n");
    ClosePrinter(h);
  } else {
    printf("full access: %u\n", GetLastError());
  }

  char path[1024];
  printf("last job: %u\n", plat_SpoolerGetLastJobId());
  if (plat_SpoolerGetJobFile(jobId, TRUE, path, sizeof path)) printf("record:\n%s", local_ReadFile(path).c_str());
  if (plat_SpoolerGetJobFile(jobId, FALSE, path, sizeof path)) {
    std::string job = local_ReadFile(path);
    printf("bytes: %s\n", local_Hex(reinterpret_cast<const BYTE*>(job.data()), job.size()).c_str());
  }
  return 0;
}
