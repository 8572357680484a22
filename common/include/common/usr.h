// The printer's identity and the per-user store. Settings of one user on one
// printer (the user setting record, stamps, paper margins, favourites) live
// under HKEY_CURRENT_USER in a key named by the printer's PRNID, a 16-byte
// identifier kept once in the printer's data:
//   <named text 1 of the settings database><32 hex digits of the PRNID>[\<subkey>]
// The driver-data interface library builds the same path.
#pragma once

#include <cstddef>
#include <span>

#include "common/margins.h"
#include "fieldmap/fieldmap.h"
#include "platform/wintypes.h"

struct DdmSession;

constexpr DWORD USR_PRNID_BYTES = 16;
constexpr const WCHAR* USR_PRNID_VALUE = u"PRNID";
constexpr const WCHAR* USR_RECORD_VALUE = u"UserSettingInfo";
// Longest per-user key path the store builds, in characters with the NUL.
constexpr DWORD USR_KEY_PATH_CHARS = 512;
// Bytes of a user setting record (version 3) and of the older versions.
constexpr DWORD USR_RECORD_BYTES = USERSETTING_V3_BYTES;
constexpr DWORD USR_RECORD_V2_BYTES = USERSETTING_V2_BYTES;
constexpr DWORD USR_RECORD_V1_BYTES = USERSETTING_V1_BYTES;
// Bytes of a favourite's stored devmode.
constexpr DWORD USR_FAVORITE_DEVMODE_BYTES = 5456;
// Longest margin value name of a favourite, in characters.
constexpr DWORD USR_MARGIN_NAME_CHARS = 256;

// Parts of usr_SaveUserSettingInfo / usr_LoadUserSettingInfo.
constexpr int USR_PART_ALL = 0;
constexpr int USR_PART_KEEP_DOCUMENT = 1;  // save keeps the stored document items
constexpr int USR_PART_KEEP_PRINTER = 2;   // save keeps the stored printer items
constexpr int USR_PART_PRINTER_DATA = 3;   // the record in the printer's data

// Results of usr_GetUserValue besides registry errors.
constexpr int USR_VALUE_READ = 0;
constexpr int USR_VALUE_NO_PRNID = 1;
constexpr int USR_VALUE_ERROR = -1;

// Little-endian fields of stored records, bound-checked: a read outside the
// bytes gives 0, a write outside them is dropped.
DWORD usr_GetLe(std::span<const std::byte> bytes, size_t offset, size_t width);
void usr_PutLe(std::span<std::byte> bytes, size_t offset, size_t width, DWORD value);

// usr_CreatePrnId: a new identifier: MD5 over the current time (seconds
// since 1970 UTC as 8 little-endian bytes) followed by the UTF-16 bytes of
// the printer's name without its NUL. Returns 1, or 0 (null arguments, the
// name cannot be read).
BOOL usr_CreatePrnId(HANDLE printer, BYTE out[USR_PRNID_BYTES]);

// usr_GetPrnId: reads the printer's "PRNID" (16 bytes). 1, or 0 when it is
// missing or of another size (out untouched).
BOOL usr_GetPrnId(HANDLE printer, BYTE out[USR_PRNID_BYTES]);

// usr_SetPrnId: stores id as "PRNID" unless the printer has one already
// (then nothing is written). 1, or 0 when the write fails or for null input.
BOOL usr_SetPrnId(HANDLE printer, const BYTE id[USR_PRNID_BYTES]);

// usr_EnsurePrnId: the printer's identifier, created and stored first when
// it has none. 1 with out filled, or 0.
BOOL usr_EnsurePrnId(HANDLE printer, BYTE out[USR_PRNID_BYTES]);

// usr_BuildUserKeyPath: prefix + 32 upper-case hex digits (+ "\" + subkey)
// into out (outChars with the NUL). 1, or 0 for null prefix, id or out, or
// when the path does not fit (out then empty).
BOOL usr_BuildUserKeyPath(const WCHAR* prefix, const BYTE id[USR_PRNID_BYTES], const WCHAR* subkey, WCHAR* out,
                          DWORD outChars);

// usr_GetUserKeyPrefix: named text 1 of the session's settings database
// (the per-user path prefix) into out. 1, or 0 when it is missing or does
// not fit.
BOOL usr_GetUserKeyPrefix(DdmSession* session, WCHAR* out, DWORD outChars);

// usr_GetUserKeyPath: ensures the PRNID and builds the path of subkey (null:
// the per-user key itself). 1, or 0.
BOOL usr_GetUserKeyPath(HANDLE printer, DdmSession* session, const WCHAR* subkey, WCHAR* out, DWORD outChars);

// usr_OpenUserKey: ensures the PRNID and opens the per-user key or its
// subkey (null: the key itself), creating it when absent. 1 with *key set
// (RegCloseKey), or 0 with *key null.
BOOL usr_OpenUserKey(HANDLE printer, DdmSession* session, const WCHAR* subkey, HKEY* key);

// usr_DeleteUserKey: ensures the PRNID and deletes the per-user key or its
// subkey (a key that has subkeys is not deleted). 1, or 0.
BOOL usr_DeleteUserKey(HANDLE printer, DdmSession* session, const WCHAR* subkey);

// usr_SetUserValue: ensures the PRNID, opens or creates the key and writes
// the value (size bytes of data, registry type). 1, or 0.
BOOL usr_SetUserValue(HANDLE printer, DdmSession* session, const void* data, DWORD size, DWORD type,
                      const WCHAR* subkey, const WCHAR* name);

// usr_GetUserValue: reads a value of the per-user key or its subkey into
// buffer (bufferSize bytes) without creating a PRNID; *type (may be null)
// and *size (may be null) receive the stored type and byte size.
// Returns 0 read, 1 when the printer has no PRNID, -1 for null arguments, a
// path that cannot be built or a value larger than the buffer (nothing
// copied), or the registry's error (ERROR_FILE_NOT_FOUND for a missing key
// or value).
int usr_GetUserValue(HANDLE printer, DdmSession* session, void* buffer, DWORD bufferSize, DWORD* type, DWORD* size,
                     const WCHAR* subkey, const WCHAR* name);

// usr_HasUserSettings: the printer has a PRNID and the per-user key holds
// "UserSettingInfo". Nothing is created.
BOOL usr_HasUserSettings(HANDLE printer, DdmSession* session);

// usr_GetStampsKeyPath: path of "Stamps" (which 0) or "Stamps\Others"
// (which 1); usr_GetMarginKeyPath: path of "Paper Margin". Both ensure the
// PRNID. 1, or 0 (another which, no path).
BOOL usr_GetStampsKeyPath(HANDLE printer, DdmSession* session, WCHAR* out, DWORD outChars, int which);
BOOL usr_GetMarginKeyPath(HANDLE printer, DdmSession* session, WCHAR* out, DWORD outChars);

// usr_CopyRegistryTree: copies every value of source (any type) into
// destination, then every subkey recursively (created in destination).
// 1, or 0 when a query, a write or an allocation fails.
BOOL usr_CopyRegistryTree(HKEY destination, HKEY source);

// usr_GetDefaultUserSettings: fills the items of a 980-byte user setting
// record with their defaults: texts 0x141E and 0x1436 get string 5052 of the
// resource module (at most 32 characters, empty without it), the other
// texts are emptied, 0x141A, 0x142D, 0x143A, 0x143F 0, the flag words 0x1431,
// 0x1433, 0x1435 1. The version, header items, model name and part lengths
// stay as they are. printer is not used. 1, or 0 for a null record.
BOOL usr_GetDefaultUserSettings(HANDLE printer, BYTE* record);

// usr_UpgradeUserSettingInfo: brings a stored record (storedBytes long) of
// version 1, 2 or 3 into record (980 bytes): version 3 copies 980 bytes,
// version 2 556, version 1 moves its six items to their version-3 places.
// 1, or 0 for another version, a stored record shorter than its version's
// size, or null arguments (record untouched).
BOOL usr_UpgradeUserSettingInfo(const BYTE* stored, DWORD storedBytes, BYTE* record);

// usr_SaveUserSettingInfo: stores a 980-byte record. Part 3: chunked in the
// printer's data. Parts 1 and 2 first read the stored "UserSettingInfo" and
// keep its document items (part 1: bytes from 74 for the record's length
// word at 72) or printer items (part 2: bytes from 432 for the word at 428);
// part 0 writes the record as it is. 1, or 0.
BOOL usr_SaveUserSettingInfo(HANDLE printer, DdmSession* session, const BYTE* record, int part);

// usr_LoadUserSettingInfo: fills record (980 bytes) with the defaults and
// brings the stored record over them: part 3 and printers without PRNID read
// the printer's data, other parts "UserSettingInfo". A stored record of an
// unknown version leaves the defaults. 1 when a stored record was read, 0
// when none could be read (record holds the defaults) or for null input.
BOOL usr_LoadUserSettingInfo(HANDLE printer, DdmSession* session, BYTE* record, int part);

// usr_SaveFavorite: writes the given parts of favourite n (0-99) under
// "Favorite\UserSel%02d": the 5456-byte devmode as "DEVMODE" (its dmColor
// set to 1 first when DDMID 345 is 1; the caller's copy is not changed),
// "Name", "Comment" and "Flag". Null parts are not written. 1, or 0.
BOOL usr_SaveFavorite(HANDLE printer, DdmSession* session, int n, const BYTE* devmode, const WCHAR* name,
                      const WCHAR* comment, const DWORD* flag);

// usr_SetFavoriteIndex: writes "UserIndex" (count WORDs) under "Favorite".
// usr_GetFavoriteIndex: reads it into buffer (capacity WORDs), *count (may be
// null) the WORDs read. Both 1, or 0.
BOOL usr_SetFavoriteIndex(HANDLE printer, DdmSession* session, const WORD* list, DWORD count);
BOOL usr_GetFavoriteIndex(HANDLE printer, DdmSession* session, WORD* buffer, DWORD capacity, DWORD* count);

// usr_OpenFavoriteMarginKey: opens or creates "Favorite\UserSel%02d\PaperMargin".
// 1 with *key set, or 0.
BOOL usr_OpenFavoriteMarginKey(HANDLE printer, DdmSession* session, int n, HKEY* key);
// usr_SetFavoriteMargin: writes the paper's 16-byte value "%u" of favourite
// n, converted from the caller's order (kind) to the stored one. 1, or 0.
BOOL usr_SetFavoriteMargin(HANDLE printer, DdmSession* session, int n, WORD paperCode, const MarginRect* caller,
                           int kind);
// usr_SetFavoriteMarginCount: writes "Num". 1, or 0.
BOOL usr_SetFavoriteMarginCount(HANDLE printer, DdmSession* session, int n, DWORD count);
// usr_GetFavoriteMarginCount: "Num" of favourite n; 0 when it cannot be read.
DWORD usr_GetFavoriteMarginCount(HANDLE printer, DdmSession* session, int n);
// usr_DeleteFavoriteMargins: deletes the favourite's margin key. 1, or 0.
BOOL usr_DeleteFavoriteMargins(HANDLE printer, DdmSession* session, int n);
// usr_DeleteFavorite: deletes favourite n's key with its margin key. 1 when
// nothing of it is left (none stored is no failure), 0 otherwise.
BOOL usr_DeleteFavorite(HANDLE printer, DdmSession* session, int n);
// usr_FavoriteStored: whether favourite n (0-99) has a key in the store;
// nothing is created.
BOOL usr_FavoriteStored(HANDLE printer, DdmSession* session, int n);

// usr_SaveFavoriteMargins: deletes favourite n's margin key, then for each
// paper of the settings database (the options of DDMID 8) whose current
// margin (mrg_GetMargin with the per-user values when usePerUser and the
// printer's array) differs from the built-in default writes its stored
// rectangle, and finally "Num" with the number written. machinePrefix seeds
// the per-user margins as mrg_OpenUserMarginKey does. 1, or 0.
BOOL usr_SaveFavoriteMargins(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, int n,
                             BOOL usePerUser);

// usr_ReadMarginValue: value number index of a favourite's margin key: its
// name (name holds USR_MARGIN_NAME_CHARS + 1 characters) and its 16-byte
// rectangle in the caller's order (kind). False for other values (such as
// "Num"), past the last value, or a bad kind.
bool usr_ReadMarginValue(HKEY key, DWORD index, int kind, WCHAR* name, MarginRect* caller);
// usr_QueryMarginValue: the 16-byte value of that name in the caller's order.
bool usr_QueryMarginValue(HKEY key, const WCHAR* name, int kind, MarginRect* caller);
