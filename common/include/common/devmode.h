// The devmode's storage and the environment questions around it: the two
// devmode forms and their buffers, the driver's directory, read-only file
// views, and the operating system's version class.
#pragma once

#include "common/ddm-types.h"

// Devmode kinds: kind 1 is the form exchanged with the spooler and
// applications (DEVMODEW of 220 bytes and 1348 private bytes); every other
// kind is the full form, followed by the 3888-byte NonDevBlock.
constexpr int DM_KIND_EXCHANGE = 1;
constexpr int DM_KIND_FULL = 0;
constexpr DWORD DM_EXCHANGE_BYTES = 1568;
constexpr DWORD DM_FULL_BYTES = 5456;

// dm_AllocDevmode: a zero-filled devmode of the kind's size.
// Returns a GlobalAlloc block (free with dm_FreeDevmode), null without memory.
DriverDevmode* dm_AllocDevmode(int kind);

// dm_FreeDevmode: frees a devmode of dm_AllocDevmode (null is ignored).
void dm_FreeDevmode(DriverDevmode* devmode);

// dm_GetDevmodeSize: the bytes of a devmode of the kind.
// Returns 1568 for kind 1, 5456 for any other kind.
DWORD dm_GetDevmodeSize(int kind);

// dm_CopyDevmode: copies the kind's size from source to destination.
// Returns 1, or 0 (nothing copied) when either is null.
BOOL dm_CopyDevmode(DriverDevmode* destination, const DriverDevmode* source, int kind);

// dm_ClearDevmode: zeroes the kind's size of the devmode.
// Returns 1, or 0 for a null devmode.
BOOL dm_ClearDevmode(DriverDevmode* devmode, int kind);

// dm_GetDriverDirectory: the directory of the printer's driver: its driver
// path (GetPrinterDriverW level 2) up to and including the last "\" in front
// of the first ".DLL" (any case). printer: a printer handle. Returns an
// allocated text (cmn_SafeGlobalFree), or null when the driver cannot be read
// or its path has no ".DLL" with a "\" before it.
WCHAR* dm_GetDriverDirectory(HANDLE printer);

// dm_MapFileReadOnly: a read-only view of a whole file. The file is opened
// for reading (others may read too), its size reported to *size when size is
// not null, and mapped; the file and mapping handles are closed at once, the
// view stays until UnmapViewOfFile. path, view: not null; viewAgain: may be
// null, else receives the view too. Returns 1, or 0 with the views null.
BOOL dm_MapFileReadOnly(const WCHAR* path, const void** view, const void** viewAgain, DWORD* size);

// dm_DeleteFile: deletes a file (DeleteFileW). Returns 1, or 0 (null path,
// the delete failed; the last error says why).
BOOL dm_DeleteFile(const WCHAR* path);

// dm_NoOpHook: a hook that does nothing. Returns 0.
int dm_NoOpHook(void);

// Operating-system classes of dm_GetOsClass.
constexpr WORD DM_OSCLASS_9X_OLDER = 0x100;   // 9x family before 4.0
constexpr WORD DM_OSCLASS_9X_40 = 0x101;      // 9x family 4.0
constexpr WORD DM_OSCLASS_9X_LATER = 0x102;   // 9x family after 4.0
constexpr WORD DM_OSCLASS_NT_OLDER = 0x200;   // NT before 4
constexpr WORD DM_OSCLASS_NT_4 = 0x201;       // NT 4
constexpr WORD DM_OSCLASS_NT_5 = 0x202;       // NT 5 and later
constexpr WORD DM_OSCLASS_UNREADABLE = 0xFFFF;

// dm_GetOsClass: the class of the running system (GetVersionExW) in *out:
// the constants above, 0 for another platform. Returns 1, or 0xFFFF (out
// untouched) when the version cannot be read or out is null.
WORD dm_GetOsClass(WORD* out);

// dm_IsOsClassOld: whether the system is new enough for the settings that
// need it. Despite the name, the answer is 0 for the old classes (0x100-0x2FF
// with a low byte below 2: 9x up to 4.0, NT up to 4), with the class left in
// *out; 1 for every other class, with 512 written to *out; 0xFFFF when the
// class cannot be read. out may be null (nothing is written).
WORD dm_IsOsClassOld(WORD* out);

// dm_IsWinXPOrLater: 1 on version 5.1 or later (VerifyVersionInfoW), else 0.
// The first answer is kept for the life of the process.
BOOL dm_IsWinXPOrLater(void);

// dm_IsWin8OrLater: 1 on version 6.2 or later, else 0; kept like the above.
BOOL dm_IsWin8OrLater(void);

// dm_ResetVersionCacheForTests: forgets both kept answers (tests only).
void dm_ResetVersionCacheForTests(void);
