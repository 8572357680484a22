// Security descriptors from their text form, as far as the driver writes
// them: "O:sid", "G:sid" and "D:" followed by access-allowed entries
// "(A;;rights;;;sid)", in any order, each at most once. A sid is a two-letter
// alias (WD Everyone, BA BUILTIN\Administrators, BU BUILTIN\Users, SY Local
// System, AU Authenticated Users, IU Interactive) or "S-1-<authority>-<sub>..."
// with up to 8 sub-authorities; rights are GA, GR, GW, GX (any together) or a
// number "0x..." or decimal. A "D:" without entries is an empty list (no one
// may use the object).
#pragma once

#include "platform/security.h"

#define SDDL_REVISION_1 1

// ConvertStringSecurityDescriptorToSecurityDescriptorW: a self-relative
// descriptor of text in one LocalAlloc block (free it with LocalFree);
// *size (may be null) gets its length. FALSE with ERROR_INVALID_PARAMETER
// (null text or out-pointer, text outside the form above; *descriptor
// is then null), ERROR_UNKNOWN_REVISION (revision other than SDDL_REVISION_1) or
// ERROR_NOT_ENOUGH_MEMORY.
PLATAPI BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                  PSECURITY_DESCRIPTOR* descriptor, ULONG* size);
