// The process token: its groups under each administrator setting, the
// sizing protocol of GetTokenInformation, and the SID helpers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

class TokenTest : public MachineTest {};

// The groups of a fresh process token as (SID bytes, attributes).
struct Group {
  std::vector<BYTE> sid;
  DWORD attributes;
};

// Runs the whole sizing protocol before it reads anything: a null buffer yields the size, one byte
// less than that must fail and report the same size, and the exact size must succeed. The SIDs are
// copied out because the entries point into the local buffer, which is gone on return.
std::vector<Group> local_TokenGroups() {
  std::vector<Group> out;
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD needed = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), needed, &again));
  // The buffer is a plain byte vector, so the header and each entry are copied into typed locals
  // instead of being read through a cast pointer.
  TOKEN_GROUPS head;
  memcpy(&head, buffer.data(), sizeof head);
  for (DWORD i = 0; i < head.GroupCount; ++i) {
    SID_AND_ATTRIBUTES entry;
    // Entry i starts at the offset of Groups plus i entry sizes, since the entries lie back to
    // back after the count and its padding.
    memcpy(&entry, buffer.data() + offsetof(TOKEN_GROUPS, Groups) + i * sizeof entry, sizeof entry);
    const BYTE* sid = static_cast<const BYTE*>(entry.Sid);
    // Every SID lies inside the caller's buffer.
    EXPECT_GE(sid, buffer.data());
    EXPECT_LE(sid + GetLengthSid(entry.Sid), buffer.data() + needed);
    out.push_back(Group{std::vector<BYTE>(sid, sid + GetLengthSid(entry.Sid)), entry.Attributes});
  }
  EXPECT_TRUE(CloseHandle(token));
  return out;
}

// S-1-5-32-544 as bytes.
const std::vector<BYTE> kAdminsSid = {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0};

// The result points into the caller's vector, so it may be read only while that vector lives. A
// temporary vector will do only where the pointer is just compared with null.
const Group* local_Find(const std::vector<Group>& groups, const std::vector<BYTE>& sid) {
  for (const Group& g : groups)
    if (g.sid == sid) return &g;
  return nullptr;
}

}  // namespace

// Sets each of the three memberships in turn and checks that the token's group list, IsUserAnAdmin
// and plat_IsAdministrator agree. 0x0F is mandatory, enabled by default, enabled and owner (1 + 2
// + 4 + 8); 0x10 is the deny-only bit, so that entry is listed yet gives no administrator rights.
TEST_F(TokenTest, AdministratorsEntryFollowsTheSetting) {
  struct Case {
    int kind;
    bool listed;
    DWORD attributes;
    BOOL isAdmin;
  };
  const Case cases[] = {
      {PLAT_ADMIN_ENABLED, true, 0x0000000Fu, TRUE},
      {PLAT_ADMIN_DENY_ONLY, true, 0x00000010u, FALSE},
      {PLAT_ADMIN_ABSENT, false, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(plat_SetAdministratorMembership(c.kind));
    EXPECT_EQ(plat_GetAdministratorMembership(), c.kind);
    // The token has to be opened after the setting changes, because one that is already open keeps
    // its old state.
    std::vector<Group> groups = local_TokenGroups();
    const Group* admins = local_Find(groups, kAdminsSid);
    EXPECT_EQ(admins != nullptr, c.listed);
    if (admins) {
      EXPECT_EQ(admins->attributes, c.attributes);
    }
    // Everyone and BUILTIN\Users are always there and enabled.
    const Group* world = local_Find(groups, {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    ASSERT_NE(world, nullptr);
    // 7 is mandatory, enabled by default and enabled (1 + 2 + 4), without the owner bit the
    // administrators entry has.
    EXPECT_EQ(world->attributes, 7u);
    const Group* users = local_Find(groups, {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x21, 2, 0, 0});
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(IsUserAnAdmin(), c.isAdmin);
    EXPECT_EQ(plat_IsAdministrator(), c.isAdmin);
  }
  // 3 is none of the three settings, so the call must refuse it.
  EXPECT_FALSE(plat_SetAdministratorMembership(3));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The first check relies on a fresh machine starting as enabled. FALSE maps to absent, not to
// deny-only, so the two-valued call can never produce the third state, but it does replace it.
TEST_F(TokenTest, TwoValuedSettingStillWorks) {
  EXPECT_EQ(plat_GetAdministratorMembership(), PLAT_ADMIN_ENABLED);
  plat_SetAdministrator(FALSE);
  EXPECT_EQ(plat_GetAdministratorMembership(), PLAT_ADMIN_ABSENT);
  EXPECT_EQ(local_Find(local_TokenGroups(), kAdminsSid), nullptr);
  plat_SetAdministratorMembership(PLAT_ADMIN_DENY_ONLY);
  plat_SetAdministrator(TRUE);  // the later call wins
  EXPECT_EQ(plat_GetAdministratorMembership(), PLAT_ADMIN_ENABLED);
  plat_SetAdministrator(FALSE);
  EXPECT_EQ(plat_GetAdministratorMembership(), PLAT_ADMIN_ABSENT);
  // Deny-only is set first so that the reset has a value other than the default to undo.
  plat_SetAdministratorMembership(PLAT_ADMIN_DENY_ONLY);
  plat_ResetMachineFacts();
  EXPECT_EQ(plat_GetAdministratorMembership(), PLAT_ADMIN_ENABLED);
}

TEST_F(TokenTest, TokenIsASnapshot) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // The token was opened while the membership was enabled, so it must still report elevation after
  // the setting drops to absent.
  plat_SetAdministratorMembership(PLAT_ADMIN_ABSENT);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size));
  EXPECT_EQ(size, sizeof elevation);
  EXPECT_EQ(elevation.TokenIsElevated, 1u);
  CloseHandle(token);
}

TEST_F(TokenTest, ErrorsOfTheTokenCalls) {
  // Starts as a non-null value, so the null check below proves that the failing call cleared it.
  // The handle -2 is the pseudo handle of the current thread, which is no process.
  HANDLE token = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)), TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(token, nullptr);
  EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  DWORD needed = 0;
  EXPECT_FALSE(GetTokenInformation(nullptr, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // An event handle is no token.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(GetTokenInformation(event, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);

  // This token is valid but lacks TOKEN_QUERY, so the error is denied access and not a bad handle.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_GROUPS, &token));
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(token);
  // TOKEN_READ includes TOKEN_QUERY, so the next failures come from the arguments: first no place
  // for the size, then an information class that is refused instead of sized.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token));
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetTokenInformation(token, TokenPrivileges, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Preset to TRUE to show that the failure resets it. The token is a primary token, while
  // CheckTokenMembership wants an impersonation token or null.
  BOOL member = TRUE;
  EXPECT_FALSE(CheckTokenMembership(token, nullptr, &member));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
  EXPECT_FALSE(member);
  EXPECT_TRUE(CloseHandle(token));
  // A closed token is gone.
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(TokenTest, SidHelpersAndMembership) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                       0, &admins));
  // A SID takes 8 bytes for revision, count and authority plus 4 for each sub-authority: 8 + 2 * 4
  // = 16.
  ASSERT_EQ(GetLengthSid(admins), 16u);
  EXPECT_EQ(0, memcmp(admins, kAdminsSid.data(), 16));
  PSID users = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0,
                                       0, &users));
  PSID same = nullptr;
  // Built from the bare numbers 32 and 544 in its own allocation, so equality must come from the
  // contents and not from the pointer.
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &same));
  EXPECT_TRUE(EqualSid(admins, same));
  EXPECT_FALSE(EqualSid(admins, users));
  EXPECT_FALSE(EqualSid(admins, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));

  PSID none = reinterpret_cast<PSID>(1);
  // A SID holds at most 8 sub-authorities, so a count of 9 must fail and null the preset output
  // pointer.
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &none));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
  EXPECT_EQ(none, nullptr);

  // Only an enabled entry makes a member.
  const std::pair<int, BOOL> kinds[] = {
      {PLAT_ADMIN_ENABLED, TRUE}, {PLAT_ADMIN_DENY_ONLY, FALSE}, {PLAT_ADMIN_ABSENT, FALSE}};
  for (const auto& [kind, expected] : kinds) {
    plat_SetAdministratorMembership(kind);
    // Starts as the opposite of the expected answer, so a call that succeeds without writing the
    // result is caught.
    BOOL member = !expected;
    // With a null token the check follows the current setting, so no token has to be reopened for
    // each kind.
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_EQ(member, expected) << kind;
    ASSERT_TRUE(CheckTokenMembership(nullptr, users, &member));
    EXPECT_TRUE(member);
  }
  // FreeSid returns null on success.
  EXPECT_EQ(FreeSid(admins), nullptr);
  FreeSid(users);
  FreeSid(same);
}

// The variable takes effect at a reset, so each value is set first and the machine facts are reset
// after it.
TEST_F(TokenTest, SettingStartsFromTheEnvironment) {
  const std::pair<const char*, int> cases[] = {
      {"deny", PLAT_ADMIN_DENY_ONLY}, {"0", PLAT_ADMIN_ABSENT}, {"1", PLAT_ADMIN_ENABLED}};
  for (const auto& [value, kind] : cases) {
    setenv("DRV_ADMIN", value, 1);
    plat_ResetMachineFacts();
    EXPECT_EQ(plat_GetAdministratorMembership(), kind) << value;
    EXPECT_EQ(IsUserAnAdmin(), kind == PLAT_ADMIN_ENABLED ? TRUE : FALSE) << value;
  }
  // The environment belongs to the whole process, so the variable is removed and the facts reset,
  // or later tests would start from the last value.
  unsetenv("DRV_ADMIN");
  plat_ResetMachineFacts();
  EXPECT_EQ(plat_GetAdministratorMembership(), PLAT_ADMIN_ENABLED);
}
