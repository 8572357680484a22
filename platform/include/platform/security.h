// Security identifiers and the process token: what the driver asks of them
// is whether the user belongs to BUILTIN\Administrators (S-1-5-32-544).
//
// The process token lists a fixed set of groups (Everyone, LOCAL,
// BUILTIN\Users, INTERACTIVE, Authenticated Users, This Organization) and,
// depending on the administrator setting, BUILTIN\Administrators as an
// enabled group, as a deny-only group (a filtered token of an administrator
// who has not elevated), or not at all. A token is a snapshot: it keeps the
// setting it was opened under.
//
// The setting starts from DRV_ADMIN (machine.h): "0" absent, "deny" deny-only,
// anything else enabled. plat_SetAdministratorMembership sets any of the
// three. plat_SetAdministrator(TRUE/FALSE) sets enabled or absent, with one
// exception: FALSE right after a deny-only setting cannot be told from that
// setting and keeps it (set PLAT_ADMIN_ABSENT to be sure).
#pragma once

#include "platform/wintypes.h"

typedef void* PSID;
typedef DWORD ACCESS_MASK;
typedef HANDLE* PHANDLE;
typedef DWORD* PDWORD;
typedef BOOL* PBOOL;

typedef struct _SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;

#define SECURITY_NULL_SID_AUTHORITY {{0, 0, 0, 0, 0, 0}}
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}
#define SECURITY_LOCAL_SID_AUTHORITY {{0, 0, 0, 0, 0, 2}}
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}

#define SECURITY_WORLD_RID 0x00000000u
#define SECURITY_LOCAL_RID 0x00000000u
#define SECURITY_INTERACTIVE_RID 0x00000004u
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000Bu
#define SECURITY_THIS_ORGANIZATION_RID 0x0000000Fu
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020u
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220u
#define DOMAIN_ALIAS_RID_USERS 0x00000221u

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15

// Group attributes.
#define SE_GROUP_MANDATORY 0x00000001u
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002u
#define SE_GROUP_ENABLED 0x00000004u
#define SE_GROUP_OWNER 0x00000008u
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010u
#define SE_GROUP_INTEGRITY 0x00000020u
#define SE_GROUP_INTEGRITY_ENABLED 0x00000040u
#define SE_GROUP_LOGON_ID 0xC0000000u
#define SE_GROUP_RESOURCE 0x20000000u

// Token access rights.
#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_QUERY_SOURCE 0x0010u
#define TOKEN_ADJUST_PRIVILEGES 0x0020u
#define TOKEN_ADJUST_GROUPS 0x0040u
#define TOKEN_ADJUST_DEFAULT 0x0080u
#define TOKEN_ADJUST_SESSIONID 0x0100u
#define TOKEN_READ 0x00020008u
#define TOKEN_ALL_ACCESS 0x000F01FFu

#ifndef ERROR_NO_TOKEN
#define ERROR_NO_TOKEN 1008L
#endif
#ifndef ERROR_NO_IMPERSONATION_TOKEN
#define ERROR_NO_IMPERSONATION_TOKEN 1309L
#endif
#ifndef ERROR_INVALID_SID
#define ERROR_INVALID_SID 1337L
#endif

typedef enum _TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenGroups = 2,
  TokenPrivileges = 3,
  TokenOwner = 4,
  TokenPrimaryGroup = 5,
  TokenDefaultDacl = 6,
  TokenSource = 7,
  TokenType = 8,
  TokenImpersonationLevel = 9,
  TokenStatistics = 10,
  TokenElevationType = 18,
  TokenLinkedToken = 19,
  TokenElevation = 20,
} TOKEN_INFORMATION_CLASS, *PTOKEN_INFORMATION_CLASS;

typedef struct _SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
} SID_AND_ATTRIBUTES, *PSID_AND_ATTRIBUTES;

typedef struct _TOKEN_GROUPS {
  DWORD GroupCount;
  SID_AND_ATTRIBUTES Groups[1];
} TOKEN_GROUPS, *PTOKEN_GROUPS;

typedef struct _TOKEN_ELEVATION {
  DWORD TokenIsElevated;
} TOKEN_ELEVATION, *PTOKEN_ELEVATION;

// The three administrator settings.
#define PLAT_ADMIN_ABSENT 0
#define PLAT_ADMIN_ENABLED 1
#define PLAT_ADMIN_DENY_ONLY 2

// plat_SetAdministratorMembership: how the process token lists
// BUILTIN\Administrators from now on (PLAT_ADMIN_*); IsUserAnAdmin and
// plat_IsAdministrator answer TRUE only for PLAT_ADMIN_ENABLED.
// Returns TRUE, or FALSE with ERROR_INVALID_PARAMETER for another kind.
PLATAPI BOOL plat_SetAdministratorMembership(int kind);
// plat_GetAdministratorMembership: the current setting (PLAT_ADMIN_*).
PLATAPI int plat_GetAdministratorMembership(void);

// OpenProcessToken: a handle to the token of process (only the current
// process, GetCurrentProcess(), is known). Close it with CloseHandle.
// FALSE with ERROR_INVALID_PARAMETER (null out-handle) or
// ERROR_INVALID_HANDLE (another process).
PLATAPI BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);

// GetTokenInformation: TokenGroups (TOKEN_GROUPS followed by the SIDs it
// points at, in the same buffer) or TokenElevation. *returnLength (required)
// gets the size the answer takes; a smaller buffer fails with
// ERROR_INSUFFICIENT_BUFFER. Other failures: ERROR_INVALID_HANDLE,
// ERROR_ACCESS_DENIED (opened without TOKEN_QUERY), ERROR_INVALID_PARAMETER
// (another class, null returnLength, null buffer with a length).
PLATAPI BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                                 PDWORD returnLength);

// AllocateAndInitializeSid: a new SID of count (0-8) sub-authorities; free
// it with FreeSid. FALSE with ERROR_INVALID_PARAMETER (null authority or
// out-pointer), ERROR_INVALID_SID (count above 8) or ERROR_NOT_ENOUGH_MEMORY.
PLATAPI BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD sub0, DWORD sub1,
                                      DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                                      PSID* sid);
// FreeSid: frees a SID of AllocateAndInitializeSid; returns null.
PLATAPI PVOID FreeSid(PSID sid);

// IsValidSid: revision 1 and at most 15 sub-authorities (null: FALSE).
PLATAPI BOOL IsValidSid(PSID sid);
// GetLengthSid: 8 + 4 x sub-authorities of a valid SID (0 otherwise).
PLATAPI DWORD GetLengthSid(PSID sid);
// EqualSid: TRUE when both SIDs are valid and byte-equal; FALSE otherwise
// (ERROR_SUCCESS when both are valid, ERROR_INVALID_SID when one is not).
PLATAPI BOOL EqualSid(PSID sid1, PSID sid2);

// CheckTokenMembership: *isMember is TRUE when the token lists sid as an
// enabled group (a deny-only group does not count). token null: the token of
// the process. A handle of OpenProcessToken is a primary token, which the
// real service refuses: FALSE with ERROR_NO_IMPERSONATION_TOKEN. Other
// failures: ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER (null isMember),
// ERROR_INVALID_SID.
PLATAPI BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember);
