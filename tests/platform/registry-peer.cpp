// The registry's second process: started by the registry tests on the same
// machine root (DRV_MACHINE_ROOT) to read what the test wrote and to write
// what the test then reads. Built only as the program test_regpeer.
//
//   test_regpeer get   HIVE PATH NAME        prints "<type>:<data>" (text as
//                                            UTF-8, DWORD in decimal, other data in hex)
//   test_regpeer set-sz HIVE PATH NAME TEXT  stores TEXT as REG_SZ with its NUL
//   test_regpeer set-dword HIVE PATH NAME N
//   test_regpeer set-many HIVE PATH PREFIX N stores DWORDs PREFIX0..PREFIX<N-1> (= i), one write each
//   test_regpeer set-until-killed HIVE PATH PREFIX  the same for i up to 100000, printing
//                                            "i" once PREFIX<i> is written, until it is killed
//   test_regpeer enum  HIVE PATH             prints "key:<name>" and "value:<name>" lines in order
// HIVE is HKLM, HKCU or HKU. Exit 0 on success, else the registry's error code.
#ifdef DRV_REGISTRY_PEER

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

std::u16string local_Wide(const char* utf8) {
  int need = plat_Utf8ToWide(utf8, -1, nullptr, 0);
  std::u16string out(static_cast<size_t>(need) + 1, u'\0');
  plat_Utf8ToWide(utf8, -1, out.data(), need + 1);
  out.resize(static_cast<size_t>(need));
  return out;
}

std::string local_Utf8(const WCHAR* text, int length) {
  int need = plat_WideToUtf8(text, length, nullptr, 0);
  std::string out(static_cast<size_t>(need) + 1, '\0');
  plat_WideToUtf8(text, length, out.data(), need + 1);
  out.resize(static_cast<size_t>(need));
  return out;
}

HKEY local_Hive(const char* name) {
  if (strcmp(name, "HKCU") == 0) return HKEY_CURRENT_USER;
  if (strcmp(name, "HKU") == 0) return HKEY_USERS;
  return HKEY_LOCAL_MACHINE;
}

int local_Get(HKEY hive, const std::u16string& path, const std::u16string& name) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return static_cast<int>(status);
  DWORD type = 0;
  DWORD size = 0;
  status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::string data(size, '\0');
  if (status == ERROR_SUCCESS) {
    status = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return static_cast<int>(status);
  printf("%u:", type);
  if (type == REG_SZ) {
    std::u16string text(size / 2, u'\0');
    memcpy(text.data(), data.data(), text.size() * 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    printf("%s", local_Utf8(text.data(), static_cast<int>(text.size())).c_str());
  } else if (type == REG_DWORD && size == 4) {
    DWORD value;
    memcpy(&value, data.data(), 4);
    printf("%u", value);
  } else {
    for (char byte : data) printf("%02x", static_cast<unsigned char>(byte));
  }
  return 0;
}

int local_Set(HKEY hive, const std::u16string& path, const std::u16string& name, DWORD type, const BYTE* data,
              DWORD size) {
  HKEY key = nullptr;
  LONG status = RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return static_cast<int>(status);
  status = RegSetValueExW(key, name.c_str(), 0, type, data, size);
  RegCloseKey(key);
  return static_cast<int>(status);
}

int local_Enum(HKEY hive, const std::u16string& path) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return static_cast<int>(status);
  WCHAR name[512];
  for (DWORD i = 0;; ++i) {
    DWORD chars = 512;
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    printf("key:%s\n", local_Utf8(name, static_cast<int>(chars)).c_str());
  }
  for (DWORD i = 0;; ++i) {
    DWORD chars = 512;
    if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    printf("value:%s\n", local_Utf8(name, static_cast<int>(chars)).c_str());
  }
  RegCloseKey(key);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::string command = argv[1];
  HKEY hive = local_Hive(argv[2]);
  std::u16string path = local_Wide(argv[3]);
  if (command == "enum") return local_Enum(hive, path);
  if (argc < 5) return 1;
  std::u16string name = local_Wide(argv[4]);
  if (command == "get") return local_Get(hive, path, name);
  if (command == "set-sz" && argc >= 6) {
    std::u16string text = local_Wide(argv[5]);
    return local_Set(hive, path, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  }
  if (command == "set-many" && argc >= 6) {
    int count = atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      std::u16string one = name + local_Wide(std::to_string(i).c_str());
      DWORD value = static_cast<DWORD>(i);
      int status = local_Set(hive, path, one, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
      if (status != 0) return status;
    }
    return 0;
  }
  if (command == "set-until-killed") {
    for (int i = 0; i < 100000; ++i) {
      std::u16string one = name + local_Wide(std::to_string(i).c_str());
      DWORD value = static_cast<DWORD>(i);
      int status = local_Set(hive, path, one, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
      if (status != 0) return status;
      if (printf("%d\n", i) < 0 || fflush(stdout) != 0) return 0;
    }
    return 0;
  }
  if (command == "set-dword" && argc >= 6) {
    DWORD value = static_cast<DWORD>(strtoul(argv[5], nullptr, 10));
    return local_Set(hive, path, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  }
  return 1;
}

#endif  // DRV_REGISTRY_PEER
