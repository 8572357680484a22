// Security descriptors from their text form: the owner, group and
// access-allowed entries a program writes for its named objects, so that
// every module asks for "everyone may use it" in one call instead of
// building the list by hand.
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/sddl.h"
#include "platform/security.h"

namespace {

using Sid = std::vector<BYTE>;

// The name is two letters and a terminator, so it compares as a string. Only count entries of sub
// are real; the rest is filler.
struct SidAlias {
  char16_t name[3];
  BYTE authority;
  BYTE count;
  DWORD sub[2];
};

// Names match exactly, including case. Anything not listed here has to be written out as
// "S-1-...".
constexpr SidAlias kSidAliases[] = {
    {u"WD", 1, 1, {SECURITY_WORLD_RID, 0}},
    {u"BA", 5, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}},
    {u"BU", 5, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}},
    {u"SY", 5, 1, {18, 0}},
    {u"AU", 5, 1, {SECURITY_AUTHENTICATED_USER_RID, 0}},
    {u"IU", 5, 1, {SECURITY_INTERACTIVE_RID, 0}},
};

struct RightCode {
  char16_t name[3];
  DWORD mask;
};

constexpr RightCode kRightCodes[] = {
    {u"GA", GENERIC_ALL},
    {u"GR", GENERIC_READ},
    {u"GW", GENERIC_WRITE},
    {u"GX", GENERIC_EXECUTE},
};

// Also the size of the subs array in local_ParseSid, so the count must be checked before that
// array is filled.
constexpr size_t kMostSubAuthorities = 8;

// The 6-byte authority is stored high byte first but the sub-authorities low byte first: authority
// 5 puts 5 into sid[7], and sub-authority 544 (0x220) becomes 20 02 00 00. The length, 8 + 4 *
// count, is always a multiple of 4, which the list sizes below rely on.
Sid local_SidBytes(uint64_t authority, const DWORD* subs, size_t count) {
  Sid sid(8 + 4 * count, 0);
  sid[0] = SID_REVISION;
  sid[1] = static_cast<BYTE>(count);
  for (int b = 0; b < 6; ++b) sid[2 + b] = static_cast<BYTE>(authority >> (8 * (5 - b)));
  for (size_t i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) sid[8 + 4 * i + b] = static_cast<BYTE>(subs[i] >> (8 * b));
  }
  return sid;
}

// A whole unsigned number (decimal, or hexadecimal after "0x"); nothing for
// an empty, foreign or too large one.
std::optional<uint64_t> local_Number(std::u16string_view text, uint64_t most) {
  unsigned base = 10;
  // Needs at least one character behind the prefix; a bare "0x" stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : text) {
    unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    // Tests before multiplying, so value cannot overflow. With most 4294967295, the last digit of
    // 4294967295 passes (429496729 against 4294967290 / 10), while that of 4294967296 fails
    // (against 428496728 + 1000000).
    if (value > (most - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

// Takes an alias or the numeric form. "S-1-5-32-544" gives the parts 5, 32 and 544: the first is
// the authority, the others are sub-authorities.
std::optional<Sid> local_ParseSid(std::u16string_view text) {
  for (const SidAlias& alias : kSidAliases) {
    if (text == alias.name) return local_SidBytes(alias.authority, alias.sub, alias.count);
  }
  if (text.substr(0, 4) != u"S-1-") return std::nullopt;
  text.remove_prefix(4);
  std::vector<uint64_t> parts;
  while (true) {
    const size_t dash = text.find(u'-');
    // The authority may take 48 bits, each later part 32. A doubled or trailing dash leaves an
    // empty part, which local_Number refuses.
    const auto part = local_Number(text.substr(0, dash), parts.empty() ? 0xFFFFFFFFFFFFull : 0xFFFFFFFFull);
    if (!part) return std::nullopt;
    parts.push_back(*part);
    if (dash == std::u16string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  // The loop has stored at least one part by now, so the subtraction cannot wrap.
  if (parts.size() - 1 > kMostSubAuthorities) return std::nullopt;
  DWORD subs[kMostSubAuthorities] = {};
  for (size_t i = 1; i < parts.size(); ++i) subs[i - 1] = static_cast<DWORD>(parts[i]);
  return local_SidBytes(parts[0], subs, parts.size() - 1);
}

std::optional<DWORD> local_ParseRights(std::u16string_view text) {
  // A leading digit settles that the text is a number; the two forms cannot be mixed.
  if (text.substr(0, 2) == u"0x" || (!text.empty() && text[0] >= u'0' && text[0] <= u'9')) {
    const auto number = local_Number(text, 0xFFFFFFFFull);
    if (!number) return std::nullopt;
    return static_cast<DWORD>(*number);
  }
  // An even length guarantees that each step below sees a full pair. "GRGW" is read as GR and GW
  // and gives both masks combined.
  if (text.empty() || text.size() % 2) return std::nullopt;
  DWORD mask = 0;
  for (size_t at = 0; at < text.size(); at += 2) {
    bool known = false;
    for (const RightCode& code : kRightCodes) {
      if (text.substr(at, 2) == code.name) {
        mask |= code.mask;
        known = true;
      }
    }
    // One unknown pair refuses the whole text, so no entry is built with fewer rights than were
    // written.
    if (!known) return std::nullopt;
  }
  return mask;
}

struct Entry {
  DWORD mask;
  Sid sid;
};

// "(A;;rights;;;sid)" one after another; the flags and object fields the
// driver never writes stay empty.
std::optional<std::vector<Entry>> local_ParseEntries(std::u16string_view text) {
  // Empty text gives an empty list, not a failure, so "D:" stands for a list without entries.
  std::vector<Entry> entries;
  while (!text.empty()) {
    if (text[0] != u'(') return std::nullopt;
    const size_t close = text.find(u')');
    if (close == std::u16string_view::npos) return std::nullopt;
    std::u16string_view fields[6];
    std::u16string_view rest = text.substr(1, close - 1);
    for (int i = 0; i < 6; ++i) {
      const size_t semi = rest.find(u';');
      // The first five fields must end in a semicolon and the sixth must not contain one, so
      // exactly six are accepted. "(A;;GA;;;WD)" gives A, empty, GA, empty, empty, WD.
      if ((semi == std::u16string_view::npos) != (i == 5)) return std::nullopt;
      fields[i] = rest.substr(0, semi);
      rest = i == 5 ? std::u16string_view{} : rest.substr(semi + 1);
    }
    // Other entry types, flags and object fields are refused, not ignored, so a caller never gets
    // a descriptor that means something other than its text.
    if (fields[0] != u"A" || !fields[1].empty() || !fields[3].empty() || !fields[4].empty()) return std::nullopt;
    const auto mask = local_ParseRights(fields[2]);
    auto sid = local_ParseSid(fields[5]);
    if (!mask || !sid) return std::nullopt;
    entries.push_back(Entry{*mask, std::move(*sid)});
    // The next entry must follow at once; even a space between entries fails the bracket test.
    text.remove_prefix(close + 1);
  }
  return entries;
}

// An unset member means the section was not written. For dacl that differs from an empty vector,
// which becomes a present list without entries.
struct Parsed {
  std::optional<Sid> owner;
  std::optional<Sid> group;
  std::optional<std::vector<Entry>> dacl;
};

// The sections "X:" in any order; a section runs to the next one outside
// an entry's brackets.
std::optional<Parsed> local_Parse(std::u16string_view text) {
  Parsed parsed;
  while (!text.empty()) {
    if (text.size() < 2 || text[1] != u':') return std::nullopt;
    const char16_t kind = text[0];
    // The search starts behind the section's own "X:", so its letter is not taken for the next
    // section.
    size_t end = 2;
    int depth = 0;
    for (; end < text.size(); ++end) {
      if (text[end] == u'(') ++depth;
      if (text[end] == u')') --depth;
      // In "O:BAD:(A;;GA;;;WD)" the scan stops at index 4, where D is followed by a colon, leaving
      // "BA" as the owner. The depth test keeps text inside brackets from ending a section.
      if (depth == 0 && end + 1 < text.size() && text[end + 1] == u':' &&
          (text[end] == u'O' || text[end] == u'G' || text[end] == u'D' || text[end] == u'S')) {
        break;
      }
    }
    const std::u16string_view body = text.substr(2, end - 2);
    text.remove_prefix(end);
    // Each section is accepted once. A repeated one falls through to the last branch and is
    // refused, as is an S section, though its letter does end the one before.
    if (kind == u'O' && !parsed.owner) {
      parsed.owner = local_ParseSid(body);
      if (!parsed.owner) return std::nullopt;
    } else if (kind == u'G' && !parsed.group) {
      parsed.group = local_ParseSid(body);
      if (!parsed.group) return std::nullopt;
    } else if (kind == u'D' && !parsed.dacl) {
      parsed.dacl = local_ParseEntries(body);
      if (!parsed.dacl) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace

// Parses the text, builds an absolute descriptor over local buffers and returns a self-relative
// copy. That copy is a single LocalAlloc block owned by the caller, to be released with LocalFree.
// Empty text succeeds and yields a descriptor with no owner, group or list.
PLATAPI BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                  PSECURITY_DESCRIPTOR* descriptor, ULONG* size) {
  if (!text || !descriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *descriptor = nullptr;
  if (revision != SDDL_REVISION_1) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  const auto parsed = local_Parse(text);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Holds only pointers into owner, group and aclWords, so all three must outlive the last
  // MakeSelfRelativeSD call; that is why they are declared at this level.
  SECURITY_DESCRIPTOR absolute;
  InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION);
  Sid owner = parsed->owner.value_or(Sid{});
  Sid group = parsed->group.value_or(Sid{});
  if (parsed->owner) SetSecurityDescriptorOwner(&absolute, owner.data(), FALSE);
  if (parsed->group) SetSecurityDescriptorGroup(&absolute, group.data(), FALSE);
  std::vector<DWORD> aclWords;  // DWORDs keep the list aligned
  if (parsed->dacl) {
    DWORD aclBytes = sizeof(ACL);
    // Adds up exactly what AddAccessAllowedAce will use: one entry with a 12-byte SID makes 8 + 4
    // + 4 + 12 = 28 bytes. SID lengths are multiples of 4, so dividing by 4 drops nothing.
    for (const Entry& entry : *parsed->dacl) aclBytes += sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + entry.sid.size();
    aclWords.resize(aclBytes / 4);
    PACL acl = reinterpret_cast<PACL>(aclWords.data());
    if (aclBytes > 65532 || !InitializeAcl(acl, aclBytes, ACL_REVISION)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    for (const Entry& entry : *parsed->dacl) {
      AddAccessAllowedAce(acl, ACL_REVISION, entry.mask, const_cast<BYTE*>(entry.sid.data()));
    }
    // Also reached for an empty "D:", which gives a present list with no entries. A null list
    // would instead let everyone in.
    SetSecurityDescriptorDacl(&absolute, TRUE, acl, FALSE);
  }
  DWORD length = 0;
  // Fails on purpose: with no buffer it only reports the needed length.
  MakeSelfRelativeSD(&absolute, nullptr, &length);
  void* block = LocalAlloc(LPTR, length);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (!MakeSelfRelativeSD(&absolute, block, &length)) {
    // Saved first because LocalFree may replace the last error.
    const DWORD error = GetLastError();
    LocalFree(block);
    SetLastError(error);
    return FALSE;
  }
  *descriptor = block;
  if (size) *size = length;
  return TRUE;
}
