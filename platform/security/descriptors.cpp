// Security descriptors and access lists as records: built, made
// self-relative and read back for the one question the named objects ask,
// whether everyone may use the object.
#include <cstring>

#include "../kernel/kernel-objects.h"
#include "platform/files.h"
#include "platform/security.h"

namespace {

// Kept as bytes in the layout a SID has in memory, so that local_AclGrantsEveryone can compare it
// with the tail of an access entry by memcmp.
constexpr BYTE kWorldSid[12] = {SID_REVISION, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
// AclSize is a 16-bit field and list sizes must be multiples of 4, so this is the largest size
// that satisfies both: 65535 rounded down to 65532.
constexpr DWORD kLargestAcl = 65532;

// Rounds up to a multiple of 4: 13 becomes 16, 12 stays 12. Zero stays zero, so a missing part
// adds nothing to a length.
DWORD local_Align4(DWORD n) { return (n + 3) & ~3u; }

// The absolute record of a descriptor; false for a null or unknown one.
// Both forms open with the revision and control; a self-relative block can
// be shorter than the absolute record, so of it only those are read (its
// pointers stay null).
bool local_Absolute(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR* out) {
  if (!descriptor) return false;
  *out = SECURITY_DESCRIPTOR{};
  // Revision, Sbz1 and Control take 1 + 1 + 2 = 4 bytes at the same place in both forms, which is
  // why the form can be read before it is known.
  constexpr size_t kLead = sizeof out->Revision + sizeof out->Sbz1 + sizeof out->Control;
  std::memcpy(out, descriptor, kLead);
  // Only a block without SE_SELF_RELATIVE is known to be as long as the absolute record, so the
  // full copy has to wait for the flag.
  if ((out->Control & SE_SELF_RELATIVE) == 0) std::memcpy(out, descriptor, sizeof *out);
  return out->Revision == SECURITY_DESCRIPTOR_REVISION;
}

// Needs a non-null descriptor; callers run local_Absolute first. It also works on an absolute
// record, because Control lies at the same offset there.
bool local_IsSelfRelative(PSECURITY_DESCRIPTOR descriptor) {
  SECURITY_DESCRIPTOR_RELATIVE head;
  std::memcpy(&head, descriptor, sizeof head);
  return (head.Control & SE_SELF_RELATIVE) != 0;
}

// Changes an absolute descriptor; false with ERROR_INVALID_SECURITY_DESCR.
template <typename Change>
BOOL local_Change(PSECURITY_DESCRIPTOR descriptor, Change change) {
  SECURITY_DESCRIPTOR record;
  // The order matters: local_Absolute turns away null before local_IsSelfRelative reads through
  // the pointer. Self-relative blocks are refused because they hold offsets where the setters
  // store pointers.
  if (!local_Absolute(descriptor, &record) || local_IsSelfRelative(descriptor)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  // The change is made on a copy and written back whole, so a refused descriptor is left
  // untouched.
  change(record);
  std::memcpy(descriptor, &record, sizeof record);
  return TRUE;
}

void local_SetBit(SECURITY_DESCRIPTOR& record, WORD bit, BOOL on) {
  record.Control = static_cast<WORD>(on ? (record.Control | bit) : (record.Control & ~bit));
}

// The header of a list; false when it is null or its sizes are unsound.
bool local_AclHead(const void* acl, ACL* head) {
  if (!acl) return false;
  std::memcpy(head, acl, sizeof *head);
  // Only the header is judged here. Whether AceCount entries really fit in AclSize is for
  // local_AclUsed to find out.
  return head->AclRevision >= ACL_REVISION && head->AclRevision <= ACL_REVISION_DS && head->AclSize >= sizeof(ACL);
}

// The bytes the list's entries take (from its start), or 0 when an entry
// runs past the list.
DWORD local_AclUsed(const BYTE* acl, const ACL& head) {
  // Counting starts behind the list header, so a sound list without entries gives 8 and 0 can only
  // mean damage. With one 20-byte entry the result is 28, the place where the next entry goes.
  DWORD at = sizeof(ACL);
  for (WORD i = 0; i < head.AceCount; ++i) {
    ACE_HEADER ace;
    if (at + sizeof ace > head.AclSize) return 0;
    std::memcpy(&ace, acl + at, sizeof ace);
    // An entry smaller than its own header would make the walk stall or land inside the entry, so
    // it counts as damage just like one that runs past the end.
    if (ace.AceSize < sizeof ace || at + ace.AceSize > head.AclSize) return 0;
    at += ace.AceSize;
  }
  return at;
}

// Gives the declared size, which includes room not yet used by entries. Null and unsound lists
// give 0.
DWORD local_AclSize(const void* acl) {
  ACL head;
  return local_AclHead(acl, &head) ? head.AclSize : 0;
}

// Whether a list lets Everyone have GENERIC_ALL.
bool local_AclGrantsEveryone(const BYTE* acl) {
  ACL head;
  // This walk over the entries is the bounds check for the loop below, which follows AceSize
  // without testing it again.
  if (!local_AclHead(acl, &head) || local_AclUsed(acl, head) == 0) return false;
  DWORD at = sizeof(ACL);
  for (WORD i = 0; i < head.AceCount; ++i) {
    ACE_HEADER ace;
    std::memcpy(&ace, acl + at, sizeof ace);
    // An allow entry is a 4-byte header, a 4-byte mask and the SID at offset 8. The size test, 8 +
    // 12 = 20, keeps the reads at offsets 4 and 8 inside the entry.
    if (ace.AceType == ACCESS_ALLOWED_ACE_TYPE && ace.AceSize >= 8 + sizeof kWorldSid) {
      DWORD mask = 0;
      std::memcpy(&mask, acl + at + 4, sizeof mask);
      // Only the GENERIC_ALL bit counts: an entry giving Everyone GENERIC_READ and GENERIC_WRITE
      // does not match.
      if ((mask & GENERIC_ALL) != 0 && std::memcmp(acl + at + 8, kWorldSid, sizeof kWorldSid) == 0) return true;
    }
    at += ace.AceSize;
  }
  return false;
}

}  // namespace

// Must run before the setters, which reject a record without the right revision. The result is
// absolute, with no owner, no group and SE_DACL_PRESENT clear.
PLATAPI BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (!descriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  SECURITY_DESCRIPTOR record{};
  record.Revision = SECURITY_DESCRIPTOR_REVISION;
  std::memcpy(descriptor, &record, sizeof record);
  return TRUE;
}

// Stores the pointer, not a copy, so the SID must stay alive as long as the absolute descriptor is
// used, or until MakeSelfRelativeSD has copied it.
PLATAPI BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted) {
  return local_Change(descriptor, [&](SECURITY_DESCRIPTOR& record) {
    record.Owner = owner;
    local_SetBit(record, SE_OWNER_DEFAULTED, defaulted);
  });
}

PLATAPI BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted) {
  return local_Change(descriptor, [&](SECURITY_DESCRIPTOR& record) {
    record.Group = group;
    local_SetBit(record, SE_GROUP_DEFAULTED, defaulted);
  });
}

// Present with a null list differs from not present: the first sets SE_DACL_PRESENT, and
// kern_DescriptorGrantsEveryone takes it as open to everyone, while the second gives false there.
PLATAPI BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted) {
  return local_Change(descriptor, [&](SECURITY_DESCRIPTOR& record) {
    record.Dacl = present ? dacl : nullptr;
    local_SetBit(record, SE_DACL_PRESENT, present);
    local_SetBit(record, SE_DACL_DEFAULTED, present && defaulted);
  });
}

PLATAPI BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  SECURITY_DESCRIPTOR record;
  return local_Absolute(descriptor, &record) ? TRUE : FALSE;
}

// For a self-relative block this is the furthest end of its parts; for an absolute one it is the
// size its self-relative form will need.
PLATAPI DWORD GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR descriptor) {
  SECURITY_DESCRIPTOR record;
  if (!local_Absolute(descriptor, &record)) return 0;
  const BYTE* base = static_cast<const BYTE*>(descriptor);
  if (local_IsSelfRelative(descriptor)) {
    SECURITY_DESCRIPTOR_RELATIVE head;
    std::memcpy(&head, descriptor, sizeof head);
    DWORD end = sizeof head;
    auto reach = [&end](DWORD at, DWORD size) {
      // Offset 0 marks a missing part. Taking the maximum makes the order of the parts irrelevant:
      // a 12-byte SID at offset 20 moves the end to 32.
      if (at != 0 && at + size > end) end = at + size;
    };
    reach(head.Owner, head.Owner ? GetLengthSid(const_cast<BYTE*>(base + head.Owner)) : 0);
    reach(head.Group, head.Group ? GetLengthSid(const_cast<BYTE*>(base + head.Group)) : 0);
    reach(head.Sacl, head.Sacl ? local_AclSize(base + head.Sacl) : 0);
    reach(head.Dacl, head.Dacl ? local_AclSize(base + head.Dacl) : 0);
    return end;
  }
  // Must add up the same sizes and rounding as place in MakeSelfRelativeSD, which writes into a
  // buffer checked against this sum. A 12-byte owner, 16-byte group and 28-byte DACL need 20 + 12
  // + 16 + 28 = 76.
  return static_cast<DWORD>(sizeof(SECURITY_DESCRIPTOR_RELATIVE)) + local_Align4(GetLengthSid(record.Owner)) +
         local_Align4(GetLengthSid(record.Group)) + local_Align4(local_AclSize(record.Sacl)) +
         local_Align4(local_AclSize(record.Dacl));
}

// Meant to be called twice: a null or short buffer fails with ERROR_INSUFFICIENT_BUFFER and puts
// the needed size in *length, then a second call with that much room fills it.
PLATAPI BOOL MakeSelfRelativeSD(PSECURITY_DESCRIPTOR absolute, PSECURITY_DESCRIPTOR selfRelative, LPDWORD length) {
  if (!length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SECURITY_DESCRIPTOR record;
  if (!local_Absolute(absolute, &record)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  if (local_IsSelfRelative(absolute)) {
    SetLastError(ERROR_BAD_DESCRIPTOR_FORMAT);
    return FALSE;
  }
  const DWORD needed = GetSecurityDescriptorLength(absolute);
  if (!selfRelative || *length < needed) {
    *length = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  BYTE* out = static_cast<BYTE*>(selfRelative);
  // Clears the padding between parts as well, so no old buffer contents end up in the block.
  std::memset(out, 0, needed);
  SECURITY_DESCRIPTOR_RELATIVE head{};
  head.Revision = record.Revision;
  head.Control = static_cast<WORD>(record.Control | SE_SELF_RELATIVE);
  DWORD at = sizeof head;
  // Appends one part and returns its offset, or 0 for a missing one. A 12-byte owner lands at 20
  // and the next part at 32.
  auto place = [&](const void* part, DWORD size) -> DWORD {
    if (!part || size == 0) return 0;
    std::memcpy(out + at, part, size);
    const DWORD placed = at;
    at += local_Align4(size);
    return placed;
  };
  head.Owner = place(record.Owner, GetLengthSid(record.Owner));
  head.Group = place(record.Group, GetLengthSid(record.Group));
  head.Sacl = place(record.Sacl, local_AclSize(record.Sacl));
  head.Dacl = place(record.Dacl, local_AclSize(record.Dacl));
  // The header goes in last because its offsets are known only once the parts are placed.
  std::memcpy(out, &head, sizeof head);
  *length = needed;
  return TRUE;
}

PLATAPI BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision) {
  if (!acl || revision < ACL_REVISION || revision > ACL_REVISION_DS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (length < sizeof(ACL)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Keeps the size within the 16-bit AclSize and a multiple of 4.
  if (length > kLargestAcl || length % 4 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ACL head{};
  head.AclRevision = static_cast<BYTE>(revision);
  head.AclSize = static_cast<WORD>(length);
  // Writes the header only; length must already include room for the entries added later.
  std::memcpy(acl, &head, sizeof head);
  return TRUE;
}

PLATAPI BOOL AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid) {
  ACL head;
  BYTE* bytes = reinterpret_cast<BYTE*>(acl);
  // Zero covers a null list, an unsound header and a damaged entry alike; otherwise it is the
  // offset for the new entry.
  const DWORD used = local_AclHead(acl, &head) ? local_AclUsed(bytes, head) : 0;
  if (used == 0) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  if (!IsValidSid(sid)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (revision < head.AclRevision || revision > ACL_REVISION_DS) {
    SetLastError(ERROR_REVISION_MISMATCH);
    return FALSE;
  }
  const DWORD sidBytes = GetLengthSid(sid);
  const DWORD aceBytes = local_Align4(8 + sidBytes);
  // In a 28-byte list the first 20-byte entry fits exactly, 8 + 20; a second would need 48 and is
  // refused with the list unchanged.
  if (used + aceBytes > head.AclSize) {
    SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
    return FALSE;
  }
  std::memset(bytes + used, 0, aceBytes);
  ACE_HEADER ace{ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(aceBytes)};
  std::memcpy(bytes + used, &ace, sizeof ace);
  std::memcpy(bytes + used + 4, &mask, sizeof mask);
  std::memcpy(bytes + used + 8, sid, sidBytes);
  ++head.AceCount;
  // Writing the raised count back is what makes the new bytes part of the list, so it follows
  // them.
  std::memcpy(acl, &head, sizeof head);
  return TRUE;
}

bool kern_DescriptorGrantsEveryone(const void* descriptor) {
  SECURITY_DESCRIPTOR record;
  PSECURITY_DESCRIPTOR given = const_cast<void*>(descriptor);
  if (!local_Absolute(given, &record) || (record.Control & SE_DACL_PRESENT) == 0) return false;
  const BYTE* dacl = reinterpret_cast<const BYTE*>(record.Dacl);
  // local_Absolute leaves the pointers of a self-relative record null, so the list must be found
  // through its offset; otherwise each such descriptor would look like one with a null list.
  if (local_IsSelfRelative(given)) {
    SECURITY_DESCRIPTOR_RELATIVE head;
    std::memcpy(&head, descriptor, sizeof head);
    dacl = head.Dacl ? static_cast<const BYTE*>(descriptor) + head.Dacl : nullptr;
  }
  // A present but null list lets everyone in.
  return !dacl || local_AclGrantsEveryone(dacl);
}
