// Stamps: texts printed over the page with their own font, position and
// appearance. Six built-in stamps come from the resource module; each user
// keeps up to 32 stamps under the per-user key:
//   Stamps          one REG_BINARY value of 308 bytes per stamp, named by it
//   Stamps\Others   "Stamp Version" (REG_SZ "0.01", 4 characters, no NUL)
// A first access seeds the user's key from the machine-wide stamps key, or
// with the six built-in stamps.
#pragma once

#include <cstddef>

#include "platform/gdi-types.h"
#include "platform/wintypes.h"

struct DdmSession;
struct tagTEXTMETRICW;

// A stamp as kept in memory; stp_RecordToBytes / stp_RecordFromBytes give
// its stored form (the same 308 bytes, little-endian).
struct StampRecord {
  WCHAR name[33];  // also the value name
  WCHAR text[65];
  DWORD value1;
  DWORD value2;
  DWORD value3;
  SHORT value4;
  SHORT value5;
  DWORD value6;
  LOGFONTW font;
};

constexpr DWORD STP_RECORD_BYTES = 308;
static_assert(sizeof(StampRecord) == STP_RECORD_BYTES);
static_assert(offsetof(StampRecord, text) == 66 && offsetof(StampRecord, value1) == 196 &&
              offsetof(StampRecord, value4) == 208 && offsetof(StampRecord, value6) == 212 &&
              offsetof(StampRecord, font) == 216);

constexpr DWORD STP_MAX_USER_STAMPS = 32;
constexpr int STP_BUILTIN_COUNT = 6;   // rows 1-6 of the built-in table
constexpr int STP_TABLE_ROWS = 7;      // row 0 is the fallback stamp
constexpr int STP_NAME_CHARS = 32;
constexpr int STP_TEXT_CHARS = 64;

// Result codes of the store.
constexpr int STP_OK = 1;
constexpr int STP_NAME_TAKEN = 2;      // adding: the name is used or built-in
constexpr int STP_BUILTIN_NAME = 3;
constexpr int STP_LIMIT = 4;           // 32 user stamps exist
constexpr int STP_NOT_FOUND = 6;       // compare: no stored stamp of the name
constexpr int STP_DIFFERENT = 7;       // compare: the stored stamp differs
constexpr int STP_NO_KEY = 8;          // the stamps key cannot be opened
constexpr int STP_ENUM_FAILED = 9;
constexpr int STP_WRITE_FAILED = 10;
constexpr int STP_DELETE_FAILED = 11;
constexpr int STP_BUFFER_SMALL = 12;
constexpr int STP_FAILED = 99;         // bad argument, no memory or not found

// stp_RecordToBytes / stp_RecordFromBytes: the stored 308 bytes of a stamp.
// The texts are terminated on the way in. Null arguments: nothing happens.
void stp_RecordToBytes(const StampRecord* record, BYTE out[STP_RECORD_BYTES]);
void stp_RecordFromBytes(const BYTE in[STP_RECORD_BYTES], StampRecord* record);

// stp_LoadBuiltinStamp: the stamp of built-in row 0-6, its texts and font
// from the resource module ("Undefined" for an empty or missing text).
// Returns 1, or 0 (record zeroed) for another row or a null record.
BOOL stp_LoadBuiltinStamp(StampRecord* record, int row);

// stp_LoadDefaultStampFont: the font a new stamp starts with. 1, 0 for null.
BOOL stp_LoadDefaultStampFont(LOGFONTW* font);

// stp_IsBuiltinStampName: name equals (exactly) one of the six built-in names.
BOOL stp_IsBuiltinStampName(const WCHAR* name);

// stp_GetMachineStampsPath: named text 0 of the settings database followed
// by "Stamps" (which 0) or "Stamps\Others" (which 1), a path under
// HKEY_LOCAL_MACHINE, into out (outChars with the NUL). 1, or 99.
int stp_GetMachineStampsPath(int which, DdmSession* session, WCHAR* out, DWORD outChars);

// stp_InitStampKey: makes the per-user "Stamps" and "Stamps\Others" keys,
// writes "Stamp Version" and the six built-in stamps. On success *key is
// the open "Stamps" key (RegCloseKey). 1, 10 (both keys deleted again), 99.
int stp_InitStampKey(HKEY* key, HANDLE printer, DdmSession* session);

// stp_OpenStampsKey: opens the per-user "Stamps" key, seeding it first
// when it does not exist (machine-wide copy, else stp_InitStampKey).
// 1 with *key, 8, or 99.
int stp_OpenStampsKey(HKEY* key, HANDLE printer, DdmSession* session);

// stp_CountStamps: the number of user stamps (REG_BINARY values) in *count.
// 1, 9, or the open's 8 / 99.
int stp_CountStamps(HANDLE printer, DWORD* count, DdmSession* session);

// stp_ListBuiltinStampNames: the six built-in names as a multi-string
// (ended by an empty string). *byteSize: in the buffer's size, out the size
// needed (null buffer: only the size, 1). 1, or 12 when it does not fit
// (also for null count or byteSize).
int stp_ListBuiltinStampNames(WCHAR* buffer, DWORD* count, DWORD* byteSize);

// stp_ListStampNames: the user stamp names (at most 32) as a multi-string.
// *byteSize as above and always the size needed; a buffer that is null or
// too small answers 12. Without the stamps key the built-in list is given.
// 1, 9, 12.
int stp_ListStampNames(HANDLE printer, WCHAR* buffer, DWORD* count, DWORD* byteSize, DdmSession* session);

// stp_BeginNameCheck / stp_EndNameCheck: one check of a session's settings
// on this thread, in which stp_ListStampNames looks at the key's last write
// once: names it kept and found current answer again until the check ends
// (a store write of this process still makes them stale). End with what
// Begin returned; checks nest.
struct StpNameCheck {
  const DdmSession* session;
  bool settled;
};
StpNameCheck stp_BeginNameCheck(const DdmSession* session);
void stp_EndNameCheck(StpNameCheck outer);

// stp_GetStamp: the stamp of a name. No name: the fallback row 0 (1).
// builtinOnly: the built-in stamp of the name, else row 0 (1). Otherwise a
// user stamp (1), none of that name 99, an enumeration error 9; when the key
// cannot be opened a built-in name still answers its stamp (1), any other 8.
int stp_GetStamp(HANDLE printer, const WCHAR* name, StampRecord* record, BOOL builtinOnly, DdmSession* session);

// stp_IsStampNameUsed: 1 used, 3 built-in, 8, 9, 99 not used.
int stp_IsStampNameUsed(HANDLE printer, const WCHAR* name, DdmSession* session);

// stp_DeleteStamp: deletes the user stamp. 1, 3 built-in, 8, 11, 99 not found.
int stp_DeleteStamp(HANDLE printer, const WCHAR* name, DdmSession* session);

// stp_CanAddStamp: whether a stamp of a new name may be added.
// 1, 2 built-in or existing name, 4 limit reached, 8, 9, 99 no name.
int stp_CanAddStamp(HANDLE printer, const WCHAR* name, DdmSession* session);

// stp_SaveStamp: writes the record under its name; an existing name is
// replaced, a new one refused with 4 when 32 user stamps exist.
// 1, 4, 8, 9, 10, 99 (null record or empty name).
int stp_SaveStamp(HANDLE printer, const StampRecord* record, DdmSession* session);

// stp_CompareStamp: the record against the stored stamp of its name (name,
// text, appearance values, font). 1 equal, 6 not found, 7 different, 8, 9, 99.
int stp_CompareStamp(HANDLE printer, const StampRecord* record, DdmSession* session);

// stp_GetStampPosition: the five DDMIDs of position code: ids[0..3] the
// first four, *fifth the fifth. 1, or 0 for an unknown code or null out.
BOOL stp_GetStampPosition(WORD positionCode, WORD ids[4], WORD* fifth);
// stp_GetPositionFields: the fourth and fifth DDMID of the row whose first
// DDMID is given. 1, or 0.
BOOL stp_GetPositionFields(WORD firstId, WORD* fourth, WORD* fifth);

// stp_IsUserAdmin: the process token lists BUILTIN\Administrators
// (S-1-5-32-544) as an enabled group. A deny-only entry (a filtered token of
// an administrator who has not elevated) does not count.
bool stp_IsUserAdmin(void);

// The TrueType face list of the stamp dialog: the full name of every
// TrueType face, each once, in enumeration order.
struct StpFontName {
  StpFontName* next;
  WCHAR* name;  // allocated
};
struct StpFontList {
  StpFontName* head;
  DWORD count;       // names in the list
  DWORD totalBytes;  // their bytes with the NULs
  HDC dc;            // the context the enumeration runs on
  BOOL failed;       // an allocation failed; the enumeration stopped
};

// stp_EnumFontFamilyProc: family pass callback (data: the StpFontList*).
// For a TrueType family enumerates its faces with stp_EnumFontFaceProc.
// Returns 0 to stop after an allocation failure, else 1.
int CALLBACK stp_EnumFontFamilyProc(const LOGFONTW* font, const tagTEXTMETRICW* metrics, DWORD fontType,
                                    LPARAM data);
// stp_EnumFontFaceProc: face pass callback: adds the TrueType face's full
// name once (exact comparison). 0 after an allocation failure, else 1.
int CALLBACK stp_EnumFontFaceProc(const LOGFONTW* font, const tagTEXTMETRICW* metrics, DWORD fontType,
                                  LPARAM data);
// stp_BuildFontList: runs both passes on dc into list (cleared first).
// 1, or 0 (null list, allocation failure: the names so far stay).
BOOL stp_BuildFontList(HDC dc, StpFontList* list);
// stp_FreeFontList: frees the names and clears the list (null ignored).
void stp_FreeFontList(StpFontList* list);
