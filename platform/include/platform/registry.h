// The registry: hives of keys holding typed values, kept under the machine
// root so that every process of the machine sees the same values, each
// write atomic. Key and value names match without regard to case and keep
// the case they were created with; keys and values enumerate in the order
// they were created.
//
// HKEY_CURRENT_USER is the key HKEY_USERS\S-1-5-21-1000-<user name> of the
// current user name (GetUserNameW; plat_SetUserName changes it), so per-user
// data follows the user (a '\' in the user name becomes '_'). HKEY_CLASSES_ROOT
// is HKEY_LOCAL_MACHINE\SOFTWARE\Classes, HKEY_CURRENT_CONFIG is
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Hardware Profiles\Current.
// Volatile keys are kept like the others.
//
// Writes into HKEY_LOCAL_MACHINE (and so HKEY_CLASSES_ROOT) - setting or
// deleting a value, making or deleting a key - answer ERROR_ACCESS_DENIED
// unless the administrator membership (security.h) is enabled, the default.
//
// Every function returns an error code (ERROR_SUCCESS on success) and does
// not touch the last-error value, as the real registry functions.
#pragma once

#include "platform/kernel.h"
#include "platform/wintypes.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

// The predefined keys: values with the top bit set, as the real system's
// (sign-extended on 64 bits; the zero-extended form is taken as well). They
// never collide with opened keys, which are small handle-table indices.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)((LONG)0x80000004))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// Key options and dispositions.
#define REG_OPTION_RESERVED 0x00000000u
#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_OPTION_CREATE_LINK 0x00000002u
#define REG_OPTION_BACKUP_RESTORE 0x00000004u
#define REG_OPTION_OPEN_LINK 0x00000008u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// Key access rights. A key opened without a right refuses the calls that
// need it with ERROR_ACCESS_DENIED: query and enumerate values
// (KEY_QUERY_VALUE), set and delete values (KEY_SET_VALUE), create subkeys
// (KEY_CREATE_SUB_KEY), enumerate subkeys (KEY_ENUMERATE_SUB_KEYS).
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_WOW64_RES 0x0300u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE 0x00020019u
#define KEY_ALL_ACCESS 0x000F003Fu

// RegGetValueW flags: the types asked for, and what to do.
#define RRF_RT_REG_NONE 0x00000001u
#define RRF_RT_REG_SZ 0x00000002u
#define RRF_RT_REG_EXPAND_SZ 0x00000004u
#define RRF_RT_REG_BINARY 0x00000008u
#define RRF_RT_REG_DWORD 0x00000010u
#define RRF_RT_REG_MULTI_SZ 0x00000020u
#define RRF_RT_REG_QWORD 0x00000040u
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFFu
#define RRF_NOEXPAND 0x10000000u
#define RRF_ZEROONFAILURE 0x20000000u

#ifndef ERROR_UNSUPPORTED_TYPE
#define ERROR_UNSUPPORTED_TYPE 1630L
#endif

// Longest key name (one path component) and value name, in characters.
#define PLAT_REG_MAX_KEY_NAME 255
#define PLAT_REG_MAX_VALUE_NAME 16383

// RegCreateKeyExW: opens subKey of key, creating it and any missing keys on
// its path (components separated by '\'; null or "": key itself, a new handle).
// *disposition (may be null): REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
// Errors: ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER (null result, a name
// over 255 characters), ERROR_BAD_PATHNAME (an empty component, a leading '\'),
// ERROR_ACCESS_DENIED (key lacks KEY_CREATE_SUB_KEY), ERROR_KEY_DELETED, ERROR_CANTWRITE.
PLATAPI LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                LPDWORD disposition);
PLATAPI LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                LPDWORD disposition);
// RegCreateKeyW: RegCreateKeyExW with all access rights.
PLATAPI LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);

// RegOpenKeyExW: opens subKey of key (null or "": key itself; a predefined
// key gives itself back). ERROR_FILE_NOT_FOUND for a missing key; the
// other errors as RegCreateKeyExW. *result is null on failure.
PLATAPI LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
PLATAPI LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// RegOpenKeyW: RegOpenKeyExW with all access rights.
PLATAPI LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);

// RegCloseKey: closes an opened key (a predefined key: nothing to do).
// ERROR_INVALID_HANDLE for anything else.
PLATAPI LSTATUS RegCloseKey(HKEY key);

// RegQueryValueExW: type and data of a value (name null or "": the key's
// default value). data null: *dataSize gets the size (ERROR_SUCCESS);
// data too small: ERROR_MORE_DATA with the size needed in *dataSize.
// ERROR_FILE_NOT_FOUND for a missing value; ERROR_INVALID_PARAMETER for a
// non-null reserved or data without dataSize. String data comes back exactly
// as it was stored (with its NUL when it was stored with it).
PLATAPI LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize);
// RegQueryValueExA: the same with string data in the ANSI code page.
PLATAPI LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize);

// RegSetValueExW: stores size bytes of data as the value (created or
// replaced; a new value goes last in the order). The write is atomic and
// seen by every process when the call returns.
// ERROR_INVALID_PARAMETER for null data with a size or a name over 16383 characters.
PLATAPI LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// RegSetValueExA: the same with string data in the ANSI code page (stored wide).
PLATAPI LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

// RegDeleteValueW: removes a value; ERROR_FILE_NOT_FOUND when there is none.
PLATAPI LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);

PLATAPI LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);

// RegDeleteKeyW: removes subKey of key with its values ("": key itself).
// ERROR_ACCESS_DENIED while it has subkeys, ERROR_FILE_NOT_FOUND when
// missing, ERROR_INVALID_PARAMETER for a null subKey. Handles still open on
// it answer ERROR_KEY_DELETED afterwards.
PLATAPI LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// RegDeleteTreeW: removes subKey (null: everything below key, key itself
// stays) with all its subkeys and values.
PLATAPI LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// RegEnumKeyExW: the name of subkey number index (creation order).
// *nameChars: in the buffer's size with the NUL, out the name's length
// without it. ERROR_MORE_DATA when the name does not fit, ERROR_NO_MORE_ITEMS
// past the last. The class is always empty; the time is the key's last write.
PLATAPI LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                              LPWSTR keyClass, LPDWORD classChars, PFILETIME lastWrite);
// RegEnumKeyW: RegEnumKeyExW with a buffer of nameChars characters.
PLATAPI LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameChars);

// RegEnumValueW: name, type and data of value number index (creation
// order); size rules as RegEnumKeyExW for the name and RegQueryValueExW for
// the data. ERROR_NO_MORE_ITEMS past the last.
PLATAPI LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                              LPDWORD type, LPBYTE data, LPDWORD dataSize);

// RegEnumValueA: the same with an ANSI name (*nameChars in bytes) and text
// data in the ANSI code page.
PLATAPI LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved,
                              LPDWORD type, LPBYTE data, LPDWORD dataSize);

// RegQueryInfoKeyW: counts and longest lengths of the key's subkeys (in
// characters without NUL), values (names in characters, data in bytes) and
// its last write time. Every pointer may be null; the class is empty.
PLATAPI LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved,
                                 LPDWORD subKeys, LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values,
                                 LPDWORD maxValueNameChars, LPDWORD maxValueBytes, LPDWORD securityBytes,
                                 PFILETIME lastWrite);

// RegQueryInfoKeyA: the same; the class is empty.
PLATAPI LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classChars, LPDWORD reserved, LPDWORD subKeys,
                                 LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values,
                                 LPDWORD maxValueNameChars, LPDWORD maxValueBytes, LPDWORD securityBytes,
                                 PFILETIME lastWrite);

// RegGetValueW: a value of key\subKey (subKey may be null) whose type is one
// of flags' RRF_RT_* (ERROR_UNSUPPORTED_TYPE otherwise). String data always
// comes back terminated (the size counts the NUL added to text stored
// without one). REG_EXPAND_SZ is returned unexpanded; asking for it alone
// (not within RRF_RT_ANY) needs RRF_NOEXPAND (ERROR_INVALID_PARAMETER otherwise). RRF_ZEROONFAILURE
// clears the buffer on failure. Size rules as RegQueryValueExW.
PLATAPI LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data,
                             LPDWORD dataSize);

// RegFlushKey: every write is on disk when it returns already: ERROR_SUCCESS.
PLATAPI LSTATUS RegFlushKey(HKEY key);
