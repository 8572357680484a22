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

// ---------------------------------------------------------------------------
// Security descriptors and access lists, as records. A descriptor decides
// one thing here: a named object whose DACL lets Everyone have GENERIC_ALL
// (or whose DACL is null) gets a file every user may open; any other
// descriptor, and none, keeps it the user's own.

typedef PVOID PSECURITY_DESCRIPTOR;
typedef WORD SECURITY_DESCRIPTOR_CONTROL;

#define SECURITY_DESCRIPTOR_REVISION 1
#define ACL_REVISION 2
#define ACL_REVISION_DS 4
#define ACCESS_ALLOWED_ACE_TYPE 0x00
#define ACCESS_DENIED_ACE_TYPE 0x01

#define SE_OWNER_DEFAULTED 0x0001u
#define SE_GROUP_DEFAULTED 0x0002u
#define SE_DACL_PRESENT 0x0004u
#define SE_DACL_DEFAULTED 0x0008u
#define SE_SACL_PRESENT 0x0010u
#define SE_SACL_DEFAULTED 0x0020u
#define SE_SELF_RELATIVE 0x8000u

#ifndef ERROR_UNKNOWN_REVISION
#define ERROR_UNKNOWN_REVISION 1305L
#endif
#ifndef ERROR_INVALID_ACL
#define ERROR_INVALID_ACL 1336L
#endif
#ifndef ERROR_INVALID_SECURITY_DESCR
#define ERROR_INVALID_SECURITY_DESCR 1338L
#endif
#ifndef ERROR_ALLOTTED_SPACE_EXCEEDED
#define ERROR_ALLOTTED_SPACE_EXCEEDED 1344L
#endif
#ifndef ERROR_BAD_DESCRIPTOR_FORMAT
#define ERROR_BAD_DESCRIPTOR_FORMAT 1361L
#endif

typedef struct _ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;  // the whole list with its entries, in bytes
  WORD AceCount;
  WORD Sbz2;
} ACL, *PACL;

typedef struct _ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;
} ACE_HEADER, *PACE_HEADER;

typedef struct _ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;  // the SID begins here and runs to AceSize
} ACCESS_ALLOWED_ACE, *PACCESS_ALLOWED_ACE;

// The absolute form: the parts are pointers.
typedef struct _SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;

// The self-relative form: the parts are offsets from its start (0: none).
typedef struct _SECURITY_DESCRIPTOR_RELATIVE {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  DWORD Owner;
  DWORD Group;
  DWORD Sacl;
  DWORD Dacl;
} SECURITY_DESCRIPTOR_RELATIVE, *PISECURITY_DESCRIPTOR_RELATIVE;

#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

static_assert(sizeof(ACL) == 8 && sizeof(ACCESS_ALLOWED_ACE) == 12 && sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);
static_assert(sizeof(void*) != 8 || sizeof(SECURITY_DESCRIPTOR) == 40);

// InitializeSecurityDescriptor: an empty absolute descriptor (no owner,
// group or lists). FALSE with ERROR_INVALID_PARAMETER (null) or
// ERROR_UNKNOWN_REVISION (revision other than 1).
PLATAPI BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
// SetSecurityDescriptorOwner / SetSecurityDescriptorGroup: the owner or
// group (may be null) of an absolute descriptor; the SID is pointed at, not
// copied. FALSE with ERROR_INVALID_SECURITY_DESCR for a null, self-relative
// or unknown descriptor.
PLATAPI BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted);
PLATAPI BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted);
// SetSecurityDescriptorDacl: the discretionary list (present FALSE: none;
// present with a null list: everyone may do anything). Errors as above.
PLATAPI BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted);
// IsValidSecurityDescriptor: revision 1 (null: FALSE).
PLATAPI BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor);
// GetSecurityDescriptorLength: bytes of the descriptor with what it holds
// (self-relative: its whole length; absolute: what MakeSelfRelativeSD needs).
// 0 for a null or unknown descriptor.
PLATAPI DWORD GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR descriptor);
// MakeSelfRelativeSD: copies an absolute descriptor into one block: the
// record, then owner, group, SACL and DACL, each at a 4-byte boundary.
// *length in: the buffer's size; a short one fails with
// ERROR_INSUFFICIENT_BUFFER and *length = what it needs. Other failures:
// ERROR_INVALID_PARAMETER (null length), ERROR_BAD_DESCRIPTOR_FORMAT (the
// source is self-relative), ERROR_INVALID_SECURITY_DESCR.
PLATAPI BOOL MakeSelfRelativeSD(PSECURITY_DESCRIPTOR absolute, PSECURITY_DESCRIPTOR selfRelative, LPDWORD length);

// InitializeAcl: an empty list of length bytes (at least 8, a multiple of
// 4, at most 65532). FALSE with ERROR_INVALID_PARAMETER (null, revision not
// 2 to 4, bad length) or ERROR_INSUFFICIENT_BUFFER (length below 8).
PLATAPI BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision);
// AddAccessAllowedAce: appends an entry granting mask to sid. FALSE with
// ERROR_INVALID_ACL (null or damaged list), ERROR_INVALID_SID,
// ERROR_REVISION_MISMATCH (revision below the list's) or
// ERROR_ALLOTTED_SPACE_EXCEEDED (the entry does not fit).
#ifndef ERROR_REVISION_MISMATCH
#define ERROR_REVISION_MISMATCH 1306L
#endif
PLATAPI BOOL AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid);
