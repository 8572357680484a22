// The machine's facts as settings: where the machine root lies, the clock,
// the user, the computer, the OS version, the locale, the ANSI code page.
// The real system answers these from the machine; here a test fixes them.
//
// Each setting starts from an environment variable when one is set, so a
// helper process started by a test sees the same machine:
//   DRV_MACHINE_ROOT   folder of the machine root (default: $TMPDIR/drv-machine)
//   DRV_USER_NAME      user name (default "user")
//   DRV_COMPUTER_NAME  computer name (default "PRINTHOST")
//   DRV_ACP            ANSI code page (default 1252)
//   DRV_FIXED_TIME     "YYYY-MM-DD hh:mm:ss[.mmm]" local time the clock stands at
//   DRV_FIXED_TICKS    milliseconds GetTickCount stands at (decimal)
//   DRV_TIME_BIAS      minutes the fixed local time is ahead of UTC (default 0)
//   DRV_OS_VERSION     "major.minor.build" (default 10.0.19045)
//   DRV_OS_PLATFORM    platform id GetVersionExW answers (default 2, NT)
//   DRV_ADMIN          "0" for a user who is no administrator
//   DRV_SESSION_ID     the logon session (default 1): "Local\" names,
//                      atoms and windows are shared by its processes
#pragma once

#include "platform/wintypes.h"

// plat_SetMachineRoot: makes folder (UTF-8, created when missing) the machine
// root of this process and clears cached state that lives under the root.
// Returns TRUE, or FALSE when the folder cannot be made.
PLATAPI BOOL plat_SetMachineRoot(const char* folder);

// plat_GetMachineRoot: the machine root folder (UTF-8, no trailing slash).
PLATAPI const char* plat_GetMachineRoot(void);

// plat_ResetMachineFacts: every setting below back to its default.
PLATAPI void plat_ResetMachineFacts(void);

// plat_SetTickCount: stops GetTickCount at *ticks (a null pointer lets it
// run again).
PLATAPI void plat_SetTickCount(const DWORD* ticks);
// plat_SetFixedTime: stops the clock at the given local time (a null pointer
// lets it run again). The UTC time is the local time less the bias in minutes.
struct _SYSTEMTIME;
PLATAPI void plat_SetFixedTime(const struct _SYSTEMTIME* localTime, LONG biasMinutes);

PLATAPI void plat_SetUserName(const WCHAR* name);      // null: the default
PLATAPI void plat_SetComputerName(const WCHAR* name);  // null: the default

// plat_SetOsVersion: what GetVersionExW answers (default 10.0 build 19045, NT).
PLATAPI void plat_SetOsVersion(DWORD major, DWORD minor, DWORD build);

#ifndef VER_PLATFORM_WIN32_WINDOWS
#define VER_PLATFORM_WIN32_WINDOWS 1u
#endif

// plat_SetOsPlatform: the platform id GetVersionExW answers:
// VER_PLATFORM_WIN32_WINDOWS (1, the 9x family) or VER_PLATFORM_WIN32_NT (2,
// the default). Other ids are answered as given.
PLATAPI void plat_SetOsPlatform(DWORD platformId);

// plat_SetLocale: the user's LOCALE_ICOUNTRY number (default 1) and
// measurement system (LOCALE_IMEASURE: 0 metric, 1 U.S.; default 1),
// and the user's language id (default 0x0409).
PLATAPI void plat_SetLocale(DWORD countryCode, DWORD measure, LANGID language);

// plat_SetDateOrder: what LOCALE_IDATE answers: 0 (M/D/Y), 1 (D/M/Y), 2
// (Y/M/D) or any other number as given; PLAT_DATE_ORDER_OF_LANGUAGE (the
// default) follows the language of plat_SetLocale; PLAT_DATE_ORDER_UNREADABLE
// makes GetLocaleInfoW fail for it (ERROR_INVALID_FLAGS).
#define PLAT_DATE_ORDER_OF_LANGUAGE 0xFFFFFFFFu
#define PLAT_DATE_ORDER_UNREADABLE 0xFFFFFFFEu
PLATAPI void plat_SetDateOrder(DWORD order);

// plat_SetComputerNameFails: GetComputerNameW fails (ERROR_ACCESS_DENIED)
// while set (default FALSE).
PLATAPI void plat_SetComputerNameFails(BOOL fails);

// plat_SetAdministrator: whether the user counts as an administrator (default TRUE).
PLATAPI void plat_SetAdministrator(BOOL isAdmin);
PLATAPI BOOL plat_IsAdministrator(void);

// plat_SetAnsiCodePage: the ANSI code page (1252 default, or 932, 936, 949, 950).
// Returns FALSE for a code page the layer does not know.
PLATAPI BOOL plat_SetAnsiCodePage(UINT codePage);

// plat_AddResetHook: hook is called by plat_ResetMachineFacts and
// plat_SetMachineRoot, so a piece that caches machine state (the registry,
// the code page, the environment) returns to its defaults. Null: ignored;
// a hook added twice is called once.
typedef void (*PlatResetHook)(void);
PLATAPI void plat_AddResetHook(PlatResetHook hook);

// plat_SetSessionId: the logon session of this process (1 to 65535; 0
// lets DRV_SESSION_ID decide again, as a machine reset does). Named objects
// without "Global\", global atoms and the windows FindWindowW sees are
// those of the session.
PLATAPI void plat_SetSessionId(DWORD session);
// plat_GetSessionId: the session in force (default 1).
PLATAPI DWORD plat_GetSessionId(void);
