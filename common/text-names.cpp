// The logon user's name and the default names of custom paper slots.
#include <algorithm>
#include <iterator>

#include "common/module.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

constexpr WCHAR kWinlogonKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\";
constexpr WCHAR kDefaultUserValue[] = u"DefaultUserName";
constexpr WCHAR kUnknownUser[] = u"UnknownUser";
constexpr WCHAR kSystemUser[] = u"System";
// "User defined", the base of a slot name when the resource module lacks it.
constexpr WCHAR kUserPaperBase[] = u"\u30E6\u30FC\u30B6\u30FC\u5B9A\u7FA9";
constexpr UINT kUserPaperBaseString = 16;
constexpr int kUserPaperBaseChars = 32;  // 31 characters and the terminator

bool local_IsBlank(WCHAR c) { return c == 0x0020 || c == 0x3000; }

bool local_IsSystem(const WCHAR* name) {
  for (int i = 0;; ++i) {
    WCHAR a = name[i];
    WCHAR b = kSystemUser[i];
    if (a >= u'a' && a <= u'z') a = static_cast<WCHAR>(a - u'a' + u'A');
    if (b >= u'a' && b <= u'z') b = static_cast<WCHAR>(b - u'a' + u'A');
    if (a != b) return false;
    if (a == 0) return true;
  }
}

}  // namespace

// cmn_ReadDefaultUserName: the machine's default user name (the Winlogon
// value) into buffer (chars characters). Returns 1, or 0 when the value is
// missing, not a text or too long for the buffer.
BOOL cmn_ReadDefaultUserName(WCHAR* buffer, DWORD chars) {
  if (buffer == nullptr || chars == 0) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0;
  DWORD bytes = chars * sizeof(WCHAR);
  LONG status = RegQueryValueExW(key, kDefaultUserValue, nullptr, &type,
                                 reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // A stored text may lack its terminator.
  DWORD n = bytes / sizeof(WCHAR);
  if (n >= chars && (n == 0 || buffer[chars - 1] != 0)) return false;
  buffer[n < chars ? n : chars - 1] = 0;
  return true;
}

namespace {

void local_CopyBounded(WCHAR* out, DWORD chars, const WCHAR* text) {
  DWORD i = 0;
  for (; i + 1 < chars && text[i] != 0; ++i) out[i] = text[i];
  out[i] = 0;
}

}  // namespace

// cmn_GetLogonUserName: the logon user's name in buffer.
// size: the buffer's characters. Returns the name past its leading blanks,
// or null with "UnknownUser" in the buffer (as far as it fits).
const WCHAR* cmn_GetLogonUserName(WCHAR* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr || *size == 0) return nullptr;
  DWORD chars = *size;
  DWORD got = chars;
  bool found = GetUserNameW(buffer, &got) != 0;
  if (found && local_IsSystem(buffer)) found = false;
  if (!found) found = cmn_ReadDefaultUserName(buffer, chars) != 0;
  if (found) {
    const WCHAR* name = buffer;
    while (local_IsBlank(*name)) ++name;
    if (*name != 0) return name;
  }
  local_CopyBounded(buffer, chars, kUnknownUser);
  return nullptr;
}

// cmn_MakeUserPaperName: the default name of a custom paper slot.
// slot: 0-19; out: CMN_USER_PAPER_NAME_CHARS characters. Returns 1, or 0.
BOOL cmn_MakeUserPaperName(int slot, WCHAR* out) {
  if (out == nullptr || slot < 0 || slot >= 20) return FALSE;
  WCHAR base[kUserPaperBaseChars] = {};
  HMODULE resources = cmn_GetResourceModule();
  if (resources == nullptr ||
      LoadStringW(resources, kUserPaperBaseString, base, kUserPaperBaseChars) <= 0) {
    std::copy(std::begin(kUserPaperBase), std::end(kUserPaperBase), base);
  }
  int n = cmn_WideLengthMax(base, kUserPaperBaseChars - 1);
  while (n > 0 && base[n - 1] >= u'0' && base[n - 1] <= u'9') --n;
  base[n] = 0;
  cmn_FormatPositionalV(out, CMN_USER_PAPER_NAME_CHARS, u"%s%d", base, slot + 1);
  return TRUE;
}
