// Security identifiers and the process token. The token's group list is
// built from the administrator setting when the token is opened; a token
// handle keeps that snapshot until it is closed.
#include "platform/security.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/machine.h"

namespace {

constexpr DWORD kSidHeadBytes = 8;
constexpr BYTE kMaxAllocSubAuthorities = 8;
// Attributes of an ordinary group of a logged-on user, and of the
// administrators group in an elevated token.
constexpr DWORD kGroupEnabled = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
constexpr DWORD kAdminEnabled = kGroupEnabled | SE_GROUP_OWNER;

struct SidSpec {
  BYTE authority;  // last byte of the identifier authority
  BYTE count;
  DWORD sub[2];
};

// The token's groups other than BUILTIN\Administrators, in token order.
constexpr SidSpec kEveryone = {1, 1, {SECURITY_WORLD_RID, 0}};
constexpr SidSpec kLocal = {2, 1, {SECURITY_LOCAL_RID, 0}};
constexpr SidSpec kAdmins = {5, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}};
constexpr SidSpec kUsers = {5, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}};
constexpr SidSpec kInteractive = {5, 1, {SECURITY_INTERACTIVE_RID, 0}};
constexpr SidSpec kAuthenticated = {5, 1, {SECURITY_AUTHENTICATED_USER_RID, 0}};
constexpr SidSpec kOrganization = {5, 1, {SECURITY_THIS_ORGANIZATION_RID, 0}};

struct TokenGroup {
  std::vector<BYTE> sid;
  DWORD attributes;
};

struct Token {
  DWORD access;
  int adminKind;
  std::vector<TokenGroup> groups;
};

struct SecurityState {
  std::mutex lock;
  int kind = -1;  // -1: follow plat_IsAdministrator
  std::set<const Token*> tokens;
};

SecurityState& local_State() {
  static SecurityState* state = new SecurityState;  // handles may outlive static destructors
  return *state;
}

std::vector<BYTE> local_MakeSid(const SidSpec& spec) {
  std::vector<BYTE> sid(kSidHeadBytes + 4u * spec.count, 0);
  sid[0] = SID_REVISION;
  sid[1] = spec.count;
  sid[7] = spec.authority;
  for (BYTE i = 0; i < spec.count; ++i) {
    DWORD v = spec.sub[i];
    for (int b = 0; b < 4; ++b) sid[kSidHeadBytes + 4u * i + b] = static_cast<BYTE>(v >> (8 * b));
  }
  return sid;
}

// The setting as the token sees it. An explicit three-valued setting holds
// while plat_SetAdministrator has not been called against it since.
int local_EffectiveKind() {
  BOOL admin = plat_IsAdministrator();
  SecurityState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.kind >= 0 && (state.kind == PLAT_ADMIN_ENABLED) == (admin != FALSE)) return state.kind;
  state.kind = -1;  // overridden by plat_SetAdministrator: follow it from now on
  return admin ? PLAT_ADMIN_ENABLED : PLAT_ADMIN_ABSENT;
}

void local_FillGroups(Token* token) {
  auto add = [token](const SidSpec& spec, DWORD attributes) {
    token->groups.push_back(TokenGroup{local_MakeSid(spec), attributes});
  };
  add(kEveryone, kGroupEnabled);
  add(kLocal, kGroupEnabled);
  if (token->adminKind == PLAT_ADMIN_ENABLED) add(kAdmins, kAdminEnabled);
  if (token->adminKind == PLAT_ADMIN_DENY_ONLY) add(kAdmins, SE_GROUP_USE_FOR_DENY_ONLY);
  add(kUsers, kGroupEnabled);
  add(kInteractive, kGroupEnabled);
  add(kAuthenticated, kGroupEnabled);
  add(kOrganization, kGroupEnabled);
}

Token* local_NewToken(DWORD access) {
  Token* token = new Token{access, local_EffectiveKind(), {}};
  local_FillGroups(token);
  return token;
}

void local_DestroyToken(void* object) {
  Token* token = static_cast<Token*>(object);
  {
    SecurityState& state = local_State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.tokens.erase(token);
  }
  delete token;
}

// The token of a handle, or null when the handle names no token.
Token* local_TokenOf(HANDLE handle) {
  void* object = plat_HandleGet(handle, PLAT_HK_OTHER);
  if (!object) return nullptr;
  SecurityState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  Token* token = static_cast<Token*>(object);
  return state.tokens.count(token) ? token : nullptr;
}

// Sub-authority count of a valid SID, or -1.
int local_SidCount(const void* sid) {
  if (!sid) return -1;
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES) return -1;
  return bytes[1];
}

size_t local_Align(size_t n, size_t to) { return (n + to - 1) / to * to; }

BOOL local_WriteGroups(const Token& token, LPVOID info, DWORD length, PDWORD returnLength) {
  size_t head = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * token.groups.size();
  size_t needed = local_Align(head, 4);
  for (const TokenGroup& group : token.groups) needed += local_Align(group.sid.size(), 4);
  *returnLength = static_cast<DWORD>(needed);
  if (!info || length < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  BYTE* out = static_cast<BYTE*>(info);
  memset(out, 0, needed);
  DWORD count = static_cast<DWORD>(token.groups.size());
  memcpy(out, &count, sizeof count);
  size_t sidAt = local_Align(head, 4);
  for (size_t i = 0; i < token.groups.size(); ++i) {
    const TokenGroup& group = token.groups[i];
    memcpy(out + sidAt, group.sid.data(), group.sid.size());
    SID_AND_ATTRIBUTES entry{out + sidAt, group.attributes};
    memcpy(out + offsetof(TOKEN_GROUPS, Groups) + i * sizeof entry, &entry, sizeof entry);
    sidAt += local_Align(group.sid.size(), 4);
  }
  return TRUE;
}

BOOL local_WriteElevation(const Token& token, LPVOID info, DWORD length, PDWORD returnLength) {
  *returnLength = sizeof(TOKEN_ELEVATION);
  if (!info || length < sizeof(TOKEN_ELEVATION)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  TOKEN_ELEVATION answer{token.adminKind == PLAT_ADMIN_ENABLED ? 1u : 0u};
  memcpy(info, &answer, sizeof answer);
  return TRUE;
}

// DRV_ADMIN "deny" starts the deny-only setting; the machine facts read the
// other values themselves.
void local_ResetSetting() {
  const char* env = getenv("DRV_ADMIN");
  bool deny = env && strcmp(env, "deny") == 0;
  {
    SecurityState& state = local_State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.kind = deny ? PLAT_ADMIN_DENY_ONLY : -1;
  }
  if (deny) plat_SetAdministrator(FALSE);
}

struct SecurityInit {
  SecurityInit() {
    plat_AddResetHook(local_ResetSetting);
    local_ResetSetting();
  }
};
const SecurityInit kSecurityInit;

}  // namespace

// plat_SetAdministratorMembership: the three-valued administrator setting.
// kind: PLAT_ADMIN_ABSENT, _ENABLED or _DENY_ONLY; TRUE, or FALSE for another.
PLATAPI BOOL plat_SetAdministratorMembership(int kind) {
  if (kind != PLAT_ADMIN_ABSENT && kind != PLAT_ADMIN_ENABLED && kind != PLAT_ADMIN_DENY_ONLY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    SecurityState& state = local_State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.kind = kind;
  }
  plat_SetAdministrator(kind == PLAT_ADMIN_ENABLED ? TRUE : FALSE);
  return TRUE;
}

// plat_GetAdministratorMembership: the setting a token opened now would get.
// No arguments; PLAT_ADMIN_*.
PLATAPI int plat_GetAdministratorMembership(void) { return local_EffectiveKind(); }

// OpenProcessToken: a token handle of the current process.
// process: GetCurrentProcess(); token: out handle. TRUE, or FALSE (see header).
PLATAPI BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = nullptr;
  if (process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Token* object = local_NewToken(desiredAccess);
  {
    SecurityState& state = local_State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.tokens.insert(object);
  }
  HANDLE handle = plat_HandleAlloc(PLAT_HK_OTHER, object, local_DestroyToken);
  if (!handle) {
    local_DestroyToken(object);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *token = handle;
  return TRUE;
}

// GetTokenInformation: the groups or the elevation of a token.
// Sizing and errors as the header says; TRUE when the answer was written.
PLATAPI BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                                 PDWORD returnLength) {
  Token* object = local_TokenOf(token);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!returnLength || (!info && length)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(object->access & TOKEN_QUERY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  switch (infoClass) {
    case TokenGroups: return local_WriteGroups(*object, info, length, returnLength);
    case TokenElevation: return local_WriteElevation(*object, info, length, returnLength);
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// AllocateAndInitializeSid: a SID from an authority and up to 8 sub-authorities.
// Returns TRUE with *sid set (FreeSid), or FALSE (see header).
PLATAPI BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD sub0, DWORD sub1,
                                      DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                                      PSID* sid) {
  if (!authority || !sid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *sid = nullptr;
  if (count > kMaxAllocSubAuthorities) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  BYTE* bytes = static_cast<BYTE*>(calloc(1, kSidHeadBytes + 4u * count));
  if (!bytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const DWORD subs[kMaxAllocSubAuthorities] = {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7};
  bytes[0] = SID_REVISION;
  bytes[1] = count;
  memcpy(bytes + 2, authority->Value, 6);
  for (BYTE i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) bytes[kSidHeadBytes + 4u * i + b] = static_cast<BYTE>(subs[i] >> (8 * b));
  }
  *sid = bytes;
  return TRUE;
}

// FreeSid: frees a SID of AllocateAndInitializeSid (null ignored).
// Returns null, as the real service does on success.
PLATAPI PVOID FreeSid(PSID sid) {
  free(sid);
  return nullptr;
}

// IsValidSid: the SID's revision and count are sound. Null: FALSE.
PLATAPI BOOL IsValidSid(PSID sid) { return local_SidCount(sid) >= 0 ? TRUE : FALSE; }

// GetLengthSid: bytes of a valid SID; 0 for null or an invalid one.
PLATAPI DWORD GetLengthSid(PSID sid) {
  int count = local_SidCount(sid);
  return count < 0 ? 0 : kSidHeadBytes + 4u * static_cast<DWORD>(count);
}

// EqualSid: byte equality of two valid SIDs.
// FALSE with ERROR_INVALID_SID when either is null or invalid.
PLATAPI BOOL EqualSid(PSID sid1, PSID sid2) {
  int a = local_SidCount(sid1);
  int b = local_SidCount(sid2);
  if (a < 0 || b < 0) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return a == b && memcmp(sid1, sid2, kSidHeadBytes + 4u * static_cast<DWORD>(a)) == 0 ? TRUE : FALSE;
}

// CheckTokenMembership: whether sid is an enabled group of the token.
// token null: the process token. TRUE with *isMember set, or FALSE (see header).
PLATAPI BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember) {
  if (!isMember) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *isMember = FALSE;
  if (token) {
    SetLastError(local_TokenOf(token) ? ERROR_NO_IMPERSONATION_TOKEN : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int count = local_SidCount(sid);
  if (count < 0) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  Token* current = local_NewToken(TOKEN_QUERY);
  size_t bytes = kSidHeadBytes + 4u * static_cast<size_t>(count);
  for (const TokenGroup& group : current->groups) {
    if (group.sid.size() == bytes && memcmp(group.sid.data(), sid, bytes) == 0 &&
        (group.attributes & SE_GROUP_ENABLED) && !(group.attributes & SE_GROUP_USE_FOR_DENY_ONLY)) {
      *isMember = TRUE;
    }
  }
  delete current;
  return TRUE;
}
