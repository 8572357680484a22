// UTF-16 text services: the system's string functions (lstr*, Char*,
// CompareStringW), the C runtime's wide helpers the driver calls, and the
// system's printf family (wsprintfW and friends, where %ld is 32 bits).
//
// Every helper works on WCHAR (char16_t) text, never on wchar_t. Case rules
// are the system's simple one-to-one mappings for ASCII, Latin-1, Latin
// Extended-A, basic Greek and Cyrillic and the full-width Latin letters;
// every other character has no case.
#pragma once

#include <cstdarg>

#include "platform/kernel.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// The system's string functions. A null string counts as empty where the
// system tolerates it; copies into a null buffer return null.

// lstrlenW / lstrlenA: characters before the terminating NUL (null: 0).
PLATAPI int lstrlenW(LPCWSTR text);
PLATAPI int lstrlenA(LPCSTR text);

// lstrcpyW / lstrcpyA: copies source with its NUL into dest.
// Returns dest, or null when either is null.
PLATAPI LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR source);
PLATAPI LPSTR lstrcpyA(LPSTR dest, LPCSTR source);

// lstrcpynW / lstrcpynA: copies at most count-1 characters and always
// terminates (count 0: writes nothing). Returns dest, or null when either is null.
PLATAPI LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR source, int count);
PLATAPI LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int count);

// lstrcatW / lstrcatA: appends source to dest. Returns dest, or null when either is null.
PLATAPI LPWSTR lstrcatW(LPWSTR dest, LPCWSTR source);
PLATAPI LPSTR lstrcatA(LPSTR dest, LPCSTR source);

// lstrcmpW / lstrcmpiW: <0, 0, >0 as first sorts before, equal to or after
// second. Both sort letters without regard to case first (so "a" < "B");
// lstrcmpW then puts a lower-case letter before its upper case ("a" < "A"),
// lstrcmpiW calls them equal. A null string sorts before every other.
PLATAPI int lstrcmpW(LPCWSTR first, LPCWSTR second);
PLATAPI int lstrcmpiW(LPCWSTR first, LPCWSTR second);
// lstrcmpA / lstrcmpiA: the same on bytes (case of ASCII letters only).
PLATAPI int lstrcmpA(LPCSTR first, LPCSTR second);
PLATAPI int lstrcmpiA(LPCSTR first, LPCSTR second);

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define NORM_IGNORECASE 0x00000001u
#define NORM_IGNORENONSPACE 0x00000002u
#define NORM_IGNORESYMBOLS 0x00000004u
#define LINGUISTIC_IGNORECASE 0x00000010u
#define SORT_STRINGSORT 0x00001000u
#define NORM_IGNOREKANATYPE 0x00010000u
#define NORM_IGNOREWIDTH 0x00020000u
#ifndef LOCALE_INVARIANT
#define LOCALE_INVARIANT 0x007Fu
#endif

// CompareStringW: compares two texts as lstrcmpW (lstrcmpiW with
// NORM_IGNORECASE or LINGUISTIC_IGNORECASE; other flags and the locale are
// taken but do not change the order). count -1: up to the NUL.
// Returns CSTR_LESS_THAN / CSTR_EQUAL / CSTR_GREATER_THAN, or 0 with
// ERROR_INVALID_PARAMETER for a null text or a count below -1.
PLATAPI int CompareStringW(LCID locale, DWORD flags, LPCWSTR first, int firstCount, LPCWSTR second,
                           int secondCount);

// CharUpperW / CharLowerW: converts the text in place and returns it; a
// value below 0x10000 in place of a pointer is one character, converted and
// returned in the same way (null: null).
PLATAPI LPWSTR CharUpperW(LPWSTR text);
PLATAPI LPWSTR CharLowerW(LPWSTR text);
// CharUpperBuffW / CharLowerBuffW: converts count characters in place
// (NULs included). Returns count (0 for a null text).
PLATAPI DWORD CharUpperBuffW(LPWSTR text, DWORD count);
PLATAPI DWORD CharLowerBuffW(LPWSTR text, DWORD count);
// CharNextW: the next character (the same place at the NUL); CharPrevW: the
// one before current, never before start.
PLATAPI LPWSTR CharNextW(LPCWSTR current);
PLATAPI LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current);

// IsCharAlphaW / IsCharAlphaNumericW / IsCharUpperW / IsCharLowerW: the
// character's class by the case rules above (letters with a case, plus the
// Latin-1 letters without one); digits are ASCII digits.
PLATAPI BOOL IsCharAlphaW(WCHAR ch);
PLATAPI BOOL IsCharAlphaNumericW(WCHAR ch);
PLATAPI BOOL IsCharUpperW(WCHAR ch);
PLATAPI BOOL IsCharLowerW(WCHAR ch);

// ---------------------------------------------------------------------------
// The C runtime's wide helpers, on WCHAR. Null strings are not accepted
// where the runtime does not accept them; each one notes its null default.

// plat_towupper / plat_towlower: the character's other case (itself when none).
PLATAPI WCHAR plat_towupper(WCHAR ch);
PLATAPI WCHAR plat_towlower(WCHAR ch);

// plat_wcslen: characters before the NUL (null: 0). plat_wcsnlen: at most max.
PLATAPI size_t plat_wcslen(const WCHAR* text);
PLATAPI size_t plat_wcsnlen(const WCHAR* text, size_t max);

// plat_wcscpy / plat_wcscat: copy / append with the NUL; return dest.
PLATAPI WCHAR* plat_wcscpy(WCHAR* dest, const WCHAR* source);
PLATAPI WCHAR* plat_wcscat(WCHAR* dest, const WCHAR* source);
// plat_wcsncpy: the runtime's wcsncpy: copies at most count characters and
// pads the rest of count with NULs; dest is NOT terminated when source has
// count characters or more. Returns dest.
PLATAPI WCHAR* plat_wcsncpy(WCHAR* dest, const WCHAR* source, size_t count);

// plat_wcscmp / plat_wcsncmp: code-unit order, <0, 0, >0 (null sorts first).
PLATAPI int plat_wcscmp(const WCHAR* first, const WCHAR* second);
PLATAPI int plat_wcsncmp(const WCHAR* first, const WCHAR* second, size_t count);
// plat_wcsicmp / plat_wcsnicmp: the same on characters folded to lower case,
// as the runtime's _wcsicmp ("_" sorts before "a"). _wcsicmp/_wcsnicmp are
// the runtime's names for them.
PLATAPI int plat_wcsicmp(const WCHAR* first, const WCHAR* second);
PLATAPI int plat_wcsnicmp(const WCHAR* first, const WCHAR* second, size_t count);
PLATAPI int _wcsicmp(const WCHAR* first, const WCHAR* second);
PLATAPI int _wcsnicmp(const WCHAR* first, const WCHAR* second, size_t count);

// plat_wcschr / plat_wcsrchr: first / last place of ch in text (the NUL
// itself when ch is 0); null when absent or text is null.
PLATAPI WCHAR* plat_wcschr(const WCHAR* text, WCHAR ch);
PLATAPI WCHAR* plat_wcsrchr(const WCHAR* text, WCHAR ch);
// plat_wcsstr: first place of part in text (text itself for an empty part);
// null when absent or either is null.
PLATAPI WCHAR* plat_wcsstr(const WCHAR* text, const WCHAR* part);

// _wtoi / _wtol: leading blanks, an optional sign and decimal digits, up to
// the first other character; 0 when there is no digit (null: 0). The value
// wraps as the runtime's does on overflow (32 bits).
PLATAPI int _wtoi(const WCHAR* text);
PLATAPI LONG _wtol(const WCHAR* text);
// plat_wcstoul: the runtime's wcstoul: blanks, sign, base 2..36 (0: from the
// prefix "0x" / "0"); ULONG_MAX (0xFFFFFFFF) on overflow. *end (when not null)
// is set past the digits, or to text when there are none.
PLATAPI ULONG plat_wcstoul(const WCHAR* text, WCHAR** end, int base);
// plat_wcstol: the same, signed (LONG range, clamped on overflow).
PLATAPI LONG plat_wcstol(const WCHAR* text, WCHAR** end, int base);

// ---------------------------------------------------------------------------
// The system's printf family. Conversions: d i u x X c s p and %%; flags
// - 0 # ; a width (or *); a precision (.n or .*); size prefixes h (16 bits),
// l (32 bits, also in the 64-bit build), ll and I64 (64 bits). Integers are
// read from the arguments as int (ll/I64: 64 bits), so a DWORD or a LONG
// argument works. In the W forms %s and %ls are wide, %hs and %S narrow
// (taken in the ANSI code page); %c and %lc wide, %hc and %C narrow. The A
// forms swap these. A null string prints "(null)". An unknown conversion
// prints its letter.

// wsprintfW / wvsprintfW: formats into buffer, at most 1023 characters and
// the NUL (the system's 1024-character limit). Returns the characters
// written without the NUL (0 and nothing written for a null buffer or format).
PLATAPI int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
PLATAPI int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
// wsprintfA / wvsprintfA: the same on bytes (1024-byte limit).
PLATAPI int wsprintfA(LPSTR buffer, LPCSTR format, ...);
PLATAPI int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);

// plat_snwprintf / plat_vsnwprintf: formats into buffer of count WCHARs,
// never past it, always terminated (when count > 0). Returns the characters
// written without the NUL, or -1 when the text (with its NUL) did not fit.
PLATAPI int plat_snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
PLATAPI int plat_vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
