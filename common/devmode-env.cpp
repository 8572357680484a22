// Environment questions: the driver's directory and the operating system's
// version class.
#include <atomic>
#include <cstring>

#include "common/devmode.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

constexpr DWORD kPlatform9x = 1;
constexpr DWORD kPlatformNt = 2;

// Kept answers of the version tests: -1 not asked yet, else 0 or 1.
std::atomic<int> g_isXpOrLater{-1};
std::atomic<int> g_isWin8OrLater{-1};

WCHAR local_Upper(WCHAR c) {
  return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

// The index of the first ".DLL" (any case) in the text, or -1.
ptrdiff_t local_FindDll(const WCHAR* text) {
  static constexpr WCHAR kDll[] = u".DLL";
  for (ptrdiff_t i = 0; text[i] != 0; ++i) {
    size_t k = 0;
    while (k < 4 && text[i + k] != 0 && local_Upper(text[i + k]) == kDll[k]) ++k;
    if (k == 4) return i;
  }
  return -1;
}

// The driver path of DRIVER_INFO_2W, sized by a first call; allocated.
WCHAR* local_CopyDriverPath(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed < sizeof(DRIVER_INFO_2W)) {
    return nullptr;
  }
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
  if (buffer == nullptr) return nullptr;
  WCHAR* copy = nullptr;
  DWORD again = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, buffer, needed, &again)) {
    DRIVER_INFO_2W info;
    std::memcpy(&info, buffer, sizeof info);
    if (info.pDriverPath != nullptr) {
      size_t n = 0;
      while (info.pDriverPath[n] != 0) ++n;
      copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
      if (copy != nullptr) std::memcpy(copy, info.pDriverPath, n * sizeof(WCHAR));
    }
  }
  GlobalFree(buffer);
  return copy;
}

// VerifyVersionInfoW for major.minor or later.
int local_IsVersionOrLater(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.dwMajorVersion = major;
  wanted.dwMinorVersion = minor;
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, mask) ? 1 : 0;
}

BOOL local_Kept(std::atomic<int>& kept, DWORD major, DWORD minor) {
  int answer = kept.load(std::memory_order_relaxed);
  if (answer < 0) {
    answer = local_IsVersionOrLater(major, minor);
    kept.store(answer, std::memory_order_relaxed);
  }
  return answer;
}

}  // namespace

// dm_GetDriverDirectory: the driver path cut after the last "\" in front of
// its first ".DLL". printer: a printer handle. Returns allocated text or null.
WCHAR* dm_GetDriverDirectory(HANDLE printer) {
  WCHAR* path = local_CopyDriverPath(printer);
  if (path == nullptr) return nullptr;
  const ptrdiff_t dll = local_FindDll(path);
  ptrdiff_t slash = dll - 1;
  while (slash >= 0 && path[slash] != u'\\') --slash;
  if (dll < 0 || slash < 0) {
    cmn_SafeGlobalFree(path);
    return nullptr;
  }
  // The path is its own buffer: ending it after the "\" leaves the directory.
  path[slash + 1] = 0;
  return path;
}

// dm_GetOsClass: the version class of the running system into *out.
// out: not null. Returns 1, or 0xFFFF when the version cannot be read.
WORD dm_GetOsClass(WORD* out) {
  if (out == nullptr) return DM_OSCLASS_UNREADABLE;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return DM_OSCLASS_UNREADABLE;
  WORD osClass = 0;
  if (info.dwPlatformId == kPlatform9x) {
    if (info.dwMajorVersion == 4 && info.dwMinorVersion == 0) {
      osClass = DM_OSCLASS_9X_40;
    } else if (info.dwMajorVersion > 4 || (info.dwMajorVersion == 4 && info.dwMinorVersion > 0)) {
      osClass = DM_OSCLASS_9X_LATER;
    } else {
      osClass = DM_OSCLASS_9X_OLDER;
    }
  } else if (info.dwPlatformId == kPlatformNt) {
    if (info.dwMajorVersion == 4) {
      osClass = DM_OSCLASS_NT_4;
    } else if (info.dwMajorVersion < 5) {
      osClass = DM_OSCLASS_NT_OLDER;
    } else {
      osClass = DM_OSCLASS_NT_5;
    }
  }
  *out = osClass;
  return 1;
}

// dm_IsOsClassOld: 0 for the old classes, 1 (and 512 in *out) otherwise.
// out: may be null. Returns 0, 1 or 0xFFFF when the class cannot be read.
WORD dm_IsOsClassOld(WORD* out) {
  WORD osClass = 0;
  if (dm_GetOsClass(&osClass) != 1) return DM_OSCLASS_UNREADABLE;
  if (osClass >= 0x100 && osClass <= 0x2FF && (osClass & 0xFF) < 2) {
    if (out != nullptr) *out = osClass;
    return 0;
  }
  if (out != nullptr) *out = 512;
  return 1;
}

// dm_IsWinXPOrLater: version 5.1 or later, asked once.
// No arguments. Returns 1 or 0.
BOOL dm_IsWinXPOrLater(void) {
  return local_Kept(g_isXpOrLater, 5, 1);
}

// dm_IsWin8OrLater: version 6.2 or later, asked once.
// No arguments. Returns 1 or 0.
BOOL dm_IsWin8OrLater(void) {
  return local_Kept(g_isWin8OrLater, 6, 2);
}

// dm_ResetVersionCacheForTests: both answers are asked again next time.
// No arguments, no result.
void dm_ResetVersionCacheForTests(void) {
  g_isXpOrLater.store(-1, std::memory_order_relaxed);
  g_isWin8OrLater.store(-1, std::memory_order_relaxed);
}
