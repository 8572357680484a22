// The printer's identity (PRNID) and the per-user key paths built from it.
#include <cstring>
#include <vector>

#include "common/ddd.h"
#include "common/md5.h"
#include "common/session.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kUnixEpochSeconds = 11644473600ull;
constexpr ULONGLONG kTicksPerSecond = 10000000ull;

// The printer's name from PRINTER_INFO_1W; empty when it cannot be read.
std::u16string local_PrinterName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 1, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_1W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 1, buffer.data(), needed, &needed)) return {};
  PRINTER_INFO_1W info;
  memcpy(&info, buffer.data(), sizeof info);
  return info.pName ? std::u16string(info.pName) : std::u16string();
}

}  // namespace

// usr_CreatePrnId: a new identifier from the clock and the printer's name.
// printer: an open printer; out: 16 bytes. 1, or 0 (out untouched).
BOOL usr_CreatePrnId(HANDLE printer, BYTE out[USR_PRNID_BYTES]) {
  if (!printer || !out) return FALSE;
  std::u16string name = local_PrinterName(printer);
  if (name.empty()) return FALSE;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  ULONGLONG seconds = ticks / kTicksPerSecond - kUnixEpochSeconds;
  BYTE time[8];
  for (int i = 0; i < 8; ++i) time[i] = static_cast<BYTE>(seconds >> (8 * i));
  std::vector<BYTE> nameBytes(name.size() * 2);
  for (size_t i = 0; i < name.size(); ++i) {
    nameBytes[2 * i] = static_cast<BYTE>(name[i]);
    nameBytes[2 * i + 1] = static_cast<BYTE>(name[i] >> 8);
  }
  Md5Context context;
  md5_Init(&context);
  md5_Update(&context, time, sizeof time);
  md5_Update(&context, nameBytes.data(), nameBytes.size());
  md5_Final(&context, out);
  return TRUE;
}

// usr_GetPrnId: the stored identifier.
// printer: an open printer; out: 16 bytes. 1, or 0 when missing.
BOOL usr_GetPrnId(HANDLE printer, BYTE out[USR_PRNID_BYTES]) {
  if (!printer || !out) return FALSE;
  BYTE id[USR_PRNID_BYTES];
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(USR_PRNID_VALUE), &type, id, sizeof id, &needed);
  if (rc != ERROR_SUCCESS || needed != USR_PRNID_BYTES) return FALSE;
  memcpy(out, id, sizeof id);
  return TRUE;
}

// usr_SetPrnId: stores the identifier once; an existing one is kept.
// printer, id: required. 1 stored or kept, 0 when the write fails.
BOOL usr_SetPrnId(HANDLE printer, const BYTE id[USR_PRNID_BYTES]) {
  if (!printer || !id) return FALSE;
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(USR_PRNID_VALUE), &type, nullptr, 0, &needed) == ERROR_MORE_DATA)
    return TRUE;
  BYTE copy[USR_PRNID_BYTES];
  memcpy(copy, id, sizeof copy);
  return SetPrinterDataW(printer, const_cast<LPWSTR>(USR_PRNID_VALUE), REG_BINARY, copy, sizeof copy) ==
                 ERROR_SUCCESS
             ? TRUE
             : FALSE;
}

// usr_EnsurePrnId: the identifier, made and stored when missing.
// printer, out: required. 1, or 0.
BOOL usr_EnsurePrnId(HANDLE printer, BYTE out[USR_PRNID_BYTES]) {
  if (usr_GetPrnId(printer, out)) return TRUE;
  BYTE fresh[USR_PRNID_BYTES];
  if (!usr_CreatePrnId(printer, fresh) || !usr_SetPrnId(printer, fresh)) return FALSE;
  // Read back: the stored identifier is the one every later call uses.
  return usr_GetPrnId(printer, out);
}

// usr_BuildUserKeyPath: prefix + hex digits of id (+ "\" + subkey).
// All but subkey required. 1, or 0 when it does not fit.
BOOL usr_BuildUserKeyPath(const WCHAR* prefix, const BYTE id[USR_PRNID_BYTES], const WCHAR* subkey, WCHAR* out,
                          DWORD outChars) {
  if (!out || outChars == 0) return FALSE;
  out[0] = 0;
  if (!prefix || !id) return FALSE;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string path(prefix);
  for (DWORD i = 0; i < USR_PRNID_BYTES; ++i) {
    path.push_back(kHex[id[i] >> 4]);
    path.push_back(kHex[id[i] & 0xF]);
  }
  if (subkey && *subkey) {
    path.push_back(u'\\');
    path.append(subkey);
  }
  if (path.size() >= outChars) return FALSE;
  memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

// usr_GetUserKeyPrefix: named text 1 of the settings database.
// session, out: required. 1, or 0 when missing, empty or too long.
BOOL usr_GetUserKeyPrefix(DdmSession* session, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return FALSE;
  out[0] = 0;
  if (!session) return FALSE;
  WCHAR* text = nullptr;
  if (ddd_GetNamedText(&session->main, 1, &text) != DDD_OK || !text) {
    ddd_FreeMemory(text);
    return FALSE;
  }
  size_t n = 0;
  while (text[n]) ++n;
  BOOL fits = n > 0 && n < outChars;
  if (fits) memcpy(out, text, (n + 1) * sizeof(WCHAR));
  ddd_FreeMemory(text);
  return fits;
}

// usr_GetUserKeyPath: the per-user path of subkey, with the PRNID ensured.
// printer, session, out: required; subkey may be null. 1, or 0.
BOOL usr_GetUserKeyPath(HANDLE printer, DdmSession* session, const WCHAR* subkey, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return FALSE;
  out[0] = 0;
  WCHAR prefix[USR_KEY_PATH_CHARS];
  BYTE id[USR_PRNID_BYTES];
  if (!usr_GetUserKeyPrefix(session, prefix, USR_KEY_PATH_CHARS)) return FALSE;
  if (!usr_EnsurePrnId(printer, id)) return FALSE;
  return usr_BuildUserKeyPath(prefix, id, subkey, out, outChars);
}

// usr_GetStampsKeyPath: the per-user stamps path (which 0) or its
// "Others" key (which 1). 1, or 0.
BOOL usr_GetStampsKeyPath(HANDLE printer, DdmSession* session, WCHAR* out, DWORD outChars, int which) {
  if (which != 0 && which != 1) {
    if (out && outChars) out[0] = 0;
    return FALSE;
  }
  return usr_GetUserKeyPath(printer, session, which == 0 ? u"Stamps" : u"Stamps\\Others", out, outChars);
}

// usr_GetMarginKeyPath: the per-user "Paper Margin" path. 1, or 0.
// printer, session, out: required.
BOOL usr_GetMarginKeyPath(HANDLE printer, DdmSession* session, WCHAR* out, DWORD outChars) {
  return usr_GetUserKeyPath(printer, session, MRG_USER_SUBKEY, out, outChars);
}
