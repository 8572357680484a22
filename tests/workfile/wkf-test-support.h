// Shared helpers of the page-store tests: host paths of system files,
// registry reads and the recorded message boxes.
#pragma once

#include <string>
#include <vector>

#include "machine-fixture.h"
#include "ost.h"
#include "wkf.h"

// A path that plat_ToHostPath cannot convert comes back as an empty string, so a caller that must
// tell this case apart tests for empty.
inline std::string wkft_HostPath(const WCHAR* path) {
  char host[1024];
  if (!plat_ToHostPath(path, host, sizeof host)) return {};
  return host;
}

inline std::string wkft_ReadFile(const WCHAR* path) { return test_ReadHostFile(wkft_HostPath(path)); }

inline bool wkft_Exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

inline std::string wkft_Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Byte i is (i * 5 + seed) mod 256, so seed 3 starts 3, 8, 13. As 5 is odd, the run repeats only
// after 256 bytes, which lets a shifted or swapped block show up in a comparison.
inline std::string wkft_Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 5 + seed) & 0xFF);
  return s;
}

struct WkftBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
};

inline std::vector<WkftBox> wkft_Boxes() {
  std::vector<WkftBox> boxes;
  for (int i = 0; i < plat_MessageBoxCount(); ++i) {
    WCHAR caption[128] = {};
    WCHAR text[1024] = {};
    WkftBox box;
    plat_MessageBoxGet(i, caption, 128, text, 1024, &box.style);
    box.caption = caption;
    box.text = text;
    boxes.push_back(box);
  }
  return boxes;
}

// The subkey names of an HKLM key, in order; a lone "<missing>" when the key is not there.
inline std::vector<std::u16string> wkft_Subkeys(const std::u16string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {u"<missing>"};
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[300];
    // RegEnumKeyExW reads this as the buffer size and overwrites it with the name's length, so it
    // has to be set again for each subkey.
    DWORD chars = 300;
    if (RegEnumKeyExW(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  RegCloseKey(k);
  return names;
}

// Nothing is put between the root and the name, so any separator has to come from the root itself.
inline std::u16string wkft_ListKey() { return std::u16string(wkf_GetRegistryRoot()) + u"TempFile"; }
