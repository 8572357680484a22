// Favourites in the per-user store: a favourite's devmode, name, comment
// and flag, the index list, and its paper margins.
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/fmap.h"
#include "common/session.h"
#include "common/values.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxFavorite = 99;
constexpr DDMID kColorId = 15;       // dmColor
constexpr DDMID kColorModeId = 345;  // colour mode of the job
constexpr DDMID kPaperId = 8;        // paper size: its options are the model's papers
constexpr const WCHAR* kFavoriteKey = u"Favorite";
constexpr const WCHAR* kIndexValue = u"UserIndex";
constexpr const WCHAR* kCountValue = u"Num";

// "Favorite\UserSel%02d" (+ "\PaperMargin"); false for n outside 0-99.
bool local_FavoriteKey(int n, bool margins, WCHAR* out, size_t outChars) {
  if (n < 0 || n > kMaxFavorite || outChars < 40) return false;
  char text[40];
  snprintf(text, sizeof text, "Favorite\\UserSel%02d%s", n, margins ? "\\PaperMargin" : "");
  size_t i = 0;
  for (; text[i]; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
  return true;
}

// The paper code as a value name ("%u").
void local_PaperName(DWORD paperCode, WCHAR out[12]) {
  char text[12];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(paperCode));
  size_t i = 0;
  for (; text[i]; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

// A number setting of the devmode (types of 1, 2 or 4 bytes); false when
// it cannot be read.
bool local_ReadNumber(DriverDevmode* devmode, DDMID id, DWORD* value, WORD* type, DWORD* size) {
  BYTE raw[8] = {};
  if (fmap_GetValue(id, devmode, nullptr, type, size, raw) != 0) return false;
  if (*size != 1 && *size != 2 && *size != 4) return false;
  *value = static_cast<DWORD>(usr_GetLe(std::as_bytes(std::span<const BYTE>(raw)), 0, *size));
  return true;
}

void local_StoredToBytes(const MarginRect& m, BYTE out[MRG_RECT_BYTES]) {
  std::span<std::byte> s(reinterpret_cast<std::byte*>(out), MRG_RECT_BYTES);
  usr_PutLe(s, 0, 4, static_cast<DWORD>(m.m1));
  usr_PutLe(s, 4, 4, static_cast<DWORD>(m.m2));
  usr_PutLe(s, 8, 4, static_cast<DWORD>(m.m3));
  usr_PutLe(s, 12, 4, static_cast<DWORD>(m.m4));
}

MarginRect local_BytesToStored(const BYTE in[MRG_RECT_BYTES]) {
  std::span<const std::byte> s(reinterpret_cast<const std::byte*>(in), MRG_RECT_BYTES);
  return MarginRect{static_cast<LONG>(usr_GetLe(s, 0, 4)), static_cast<LONG>(usr_GetLe(s, 4, 4)),
                    static_cast<LONG>(usr_GetLe(s, 8, 4)), static_cast<LONG>(usr_GetLe(s, 12, 4))};
}

bool local_FromStored(const BYTE bytes[MRG_RECT_BYTES], int kind, MarginRect* caller) {
  MarginRect stored = local_BytesToStored(bytes);
  return mrg_ConvertMargin(MRG_FROM_STORED, kind, &stored, caller) == MRG_OK;
}

BOOL local_SetFavoriteValue(HANDLE printer, DdmSession* session, int n, const WCHAR* name, DWORD type,
                            const void* data, DWORD size) {
  WCHAR subkey[40];
  if (!local_FavoriteKey(n, false, subkey, 40)) return FALSE;
  return usr_SetUserValue(printer, session, data, size, type, subkey, name);
}

DWORD local_TextBytes(const WCHAR* text) {
  DWORD n = 0;
  while (text[n]) ++n;
  return (n + 1) * sizeof(WCHAR);
}

}  // namespace

// usr_SaveFavorite: writes the given parts of favourite n.
// Null parts are skipped. 1, or 0 at the first failure or for n outside 0-99.
BOOL usr_SaveFavorite(HANDLE printer, DdmSession* session, int n, const BYTE* devmode, const WCHAR* name,
                      const WCHAR* comment, const DWORD* flag) {
  if (n < 0 || n > kMaxFavorite) return FALSE;
  if (devmode) {
    std::vector<BYTE> copy(devmode, devmode + USR_FAVORITE_DEVMODE_BYTES);
    DriverDevmode* dm = reinterpret_cast<DriverDevmode*>(copy.data());
    DWORD mode = 0, color = 0, size = 0;
    WORD type = 0;
    if (local_ReadNumber(dm, kColorModeId, &mode, &type, &size) && mode == 1 &&
        local_ReadNumber(dm, kColorId, &color, &type, &size)) {
      BYTE one[4] = {1, 0, 0, 0};
      fmap_SetValue(kColorId, dm, nullptr, type, size, one);
    }
    if (!local_SetFavoriteValue(printer, session, n, u"DEVMODE", REG_BINARY, copy.data(),
                                USR_FAVORITE_DEVMODE_BYTES))
      return FALSE;
  }
  if (name && !local_SetFavoriteValue(printer, session, n, u"Name", REG_SZ, name, local_TextBytes(name)))
    return FALSE;
  if (comment &&
      !local_SetFavoriteValue(printer, session, n, u"Comment", REG_SZ, comment, local_TextBytes(comment)))
    return FALSE;
  if (flag && !local_SetFavoriteValue(printer, session, n, u"Flag", REG_DWORD, flag, sizeof(DWORD))) return FALSE;
  return TRUE;
}

// usr_SetFavoriteIndex: writes "UserIndex" (count WORDs, little-endian).
// list may be null only with count 0. 1, or 0.
BOOL usr_SetFavoriteIndex(HANDLE printer, DdmSession* session, const WORD* list, DWORD count) {
  if (!list && count) return FALSE;
  std::vector<std::byte> bytes(static_cast<size_t>(count) * 2);
  for (DWORD i = 0; i < count; ++i) usr_PutLe(bytes, 2u * i, 2, list[i]);
  return usr_SetUserValue(printer, session, bytes.data(), static_cast<DWORD>(bytes.size()), REG_BINARY, kFavoriteKey,
                          kIndexValue);
}

// usr_GetFavoriteIndex: reads "UserIndex" into buffer (capacity WORDs).
// 1 with *count (may be null) WORDs read, or 0 (missing, too big, no PRNID).
BOOL usr_GetFavoriteIndex(HANDLE printer, DdmSession* session, WORD* buffer, DWORD capacity, DWORD* count) {
  if (count) *count = 0;
  if (!buffer) return FALSE;
  std::vector<std::byte> bytes(static_cast<size_t>(capacity) * 2);
  DWORD size = 0;
  if (usr_GetUserValue(printer, session, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &size, kFavoriteKey,
                       kIndexValue) != USR_VALUE_READ)
    return FALSE;
  for (DWORD i = 0; i < size / 2; ++i) buffer[i] = static_cast<WORD>(usr_GetLe(bytes, 2u * i, 2));
  if (count) *count = size / 2;
  return TRUE;
}

// usr_OpenFavoriteMarginKey: opens or creates favourite n's margin key.
// 1 with *key, or 0.
BOOL usr_OpenFavoriteMarginKey(HANDLE printer, DdmSession* session, int n, HKEY* key) {
  if (key) *key = nullptr;
  WCHAR subkey[40];
  if (!key || !local_FavoriteKey(n, true, subkey, 40)) return FALSE;
  return usr_OpenUserKey(printer, session, subkey, key);
}

// usr_SetFavoriteMargin: one paper's margin of favourite n, stored order.
// caller: the rectangle in the caller's order (kind). 1, or 0.
BOOL usr_SetFavoriteMargin(HANDLE printer, DdmSession* session, int n, WORD paperCode, const MarginRect* caller,
                           int kind) {
  if (!caller) return FALSE;
  MarginRect stored{}, from = *caller;
  if (mrg_ConvertMargin(MRG_TO_STORED, kind, &stored, &from) != MRG_OK) return FALSE;
  WCHAR subkey[40], name[12];
  if (!local_FavoriteKey(n, true, subkey, 40)) return FALSE;
  local_PaperName(paperCode, name);
  BYTE bytes[MRG_RECT_BYTES];
  local_StoredToBytes(stored, bytes);
  return usr_SetUserValue(printer, session, bytes, MRG_RECT_BYTES, REG_BINARY, subkey, name);
}

// usr_SetFavoriteMarginCount: writes "Num" of favourite n. 1, or 0.
// n: favourite 0-99; count: the number of margin values.
BOOL usr_SetFavoriteMarginCount(HANDLE printer, DdmSession* session, int n, DWORD count) {
  WCHAR subkey[40];
  if (!local_FavoriteKey(n, true, subkey, 40)) return FALSE;
  return usr_SetUserValue(printer, session, &count, sizeof count, REG_DWORD, subkey, kCountValue);
}

// usr_GetFavoriteMarginCount: "Num" of favourite n; 0 when unreadable.
// n: favourite 0-99 (another: 0).
DWORD usr_GetFavoriteMarginCount(HANDLE printer, DdmSession* session, int n) {
  WCHAR subkey[40];
  if (!local_FavoriteKey(n, true, subkey, 40)) return 0;
  DWORD count = 0, type = 0, size = 0;
  if (usr_GetUserValue(printer, session, &count, sizeof count, &type, &size, subkey, kCountValue) != USR_VALUE_READ ||
      type != REG_DWORD || size != sizeof count)
    return 0;
  return count;
}

// usr_DeleteFavoriteMargins: deletes favourite n's margin key. 1, or 0.
// n: favourite 0-99 (another: 0).
BOOL usr_DeleteFavoriteMargins(HANDLE printer, DdmSession* session, int n) {
  WCHAR subkey[40];
  if (!local_FavoriteKey(n, true, subkey, 40)) return FALSE;
  return usr_DeleteUserKey(printer, session, subkey);
}

// usr_DeleteFavorite: favourite n's margin key, then its own key.
BOOL usr_DeleteFavorite(HANDLE printer, DdmSession* session, int n) {
  WCHAR margins[40], subkey[40];
  if (!local_FavoriteKey(n, true, margins, 40) || !local_FavoriteKey(n, false, subkey, 40)) return FALSE;
  if (!usr_FavoriteStored(printer, session, n)) return TRUE;
  usr_DeleteUserKey(printer, session, margins);  // a favourite without margins has none
  return usr_DeleteUserKey(printer, session, subkey);
}

// usr_FavoriteStored: opens favourite n's key without creating it.
BOOL usr_FavoriteStored(HANDLE printer, DdmSession* session, int n) {
  WCHAR subkey[40], path[USR_KEY_PATH_CHARS];
  if (!local_FavoriteKey(n, false, subkey, 40) ||
      !usr_GetUserKeyPath(printer, session, subkey, path, USR_KEY_PATH_CHARS))
    return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  RegCloseKey(key);
  return TRUE;
}

// usr_SaveFavoriteMargins: the papers whose margin is not the default,
// into favourite n's margin key, and their count. 1, or 0.
BOOL usr_SaveFavoriteMargins(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, int n,
                             BOOL usePerUser) {
  if (!printer || !session || n < 0 || n > kMaxFavorite) return FALSE;
  usr_DeleteFavoriteMargins(printer, session, n);  // a missing key is no failure
  PaperMarginList* list = mrg_LoadMarginArray(printer);
  MarginRect standard{};
  mrg_GetDefaultMargin(&standard);
  DWORD written = 0;
  BOOL ok = TRUE;
  for (DWORD option = 1; ok; ++option) {
    WCHAR* text = nullptr;
    void* value = nullptr;
    WORD type = 0;
    if (ddd_GetOptionValue(&session->main, &session->linked, kPaperId, option, &text, &value, &type) != DDD_OK) break;
    DWORD paper = val_GetUInt(type, value);
    ddd_FreeMemory(text);
    ddd_FreeMemory(value);
    MarginRect current{};
    mrg_GetMargin(printer, session, static_cast<WORD>(paper), &current, machinePrefix, list, usePerUser,
                  MRG_KIND_SWAP_LAST);
    MarginRect stored{};
    mrg_ConvertMargin(MRG_TO_STORED, MRG_KIND_SWAP_LAST, &stored, &current);
    if (memcmp(&stored, &standard, sizeof stored) == 0) continue;
    ok = usr_SetFavoriteMargin(printer, session, n, static_cast<WORD>(paper), &current, MRG_KIND_SWAP_LAST);
    if (ok) ++written;
  }
  mrg_FreeMarginArray(list);
  return ok && usr_SetFavoriteMarginCount(printer, session, n, written);
}

// usr_ReadMarginValue: value number index of a margin key, converted.
// key, name, caller: required. False for a non-margin value or past the end.
bool usr_ReadMarginValue(HKEY key, DWORD index, int kind, WCHAR* name, MarginRect* caller) {
  if (!key || !name || !caller) return false;
  DWORD nameChars = USR_MARGIN_NAME_CHARS + 1;
  DWORD type = 0;
  BYTE bytes[MRG_RECT_BYTES];
  DWORD size = sizeof bytes;
  if (RegEnumValueW(key, index, name, &nameChars, nullptr, &type, bytes, &size) != ERROR_SUCCESS) return false;
  if (size != MRG_RECT_BYTES) return false;
  return local_FromStored(bytes, kind, caller);
}

// usr_QueryMarginValue: the margin value of that name, converted.
// key, name, caller: required. False when missing or not 16 bytes.
bool usr_QueryMarginValue(HKEY key, const WCHAR* name, int kind, MarginRect* caller) {
  if (!key || !name || !caller) return false;
  BYTE bytes[MRG_RECT_BYTES];
  DWORD size = sizeof bytes, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS || size != MRG_RECT_BYTES)
    return false;
  return local_FromStored(bytes, kind, caller);
}
