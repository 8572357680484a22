// Security descriptors from their text form: the bytes of the self-relative
// block, the objects it opens to everyone, and the texts it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "platform/sddl.h"

namespace {

std::vector<BYTE> local_Bytes(const void* block, ULONG size) {
  const BYTE* bytes = static_cast<const BYTE*>(block);
  return std::vector<BYTE>(bytes, bytes + size);
}

TEST(SecurityDescriptorText, GroupAndListOfEveryoneLaidOutSelfRelative) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ULONG size = 0;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"G:WDD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                   &descriptor, &size));
  // Head (20), the group (12), the list as large as its one entry needs
  // (8 + 8 + 12).
  const std::vector<BYTE> expected = {
      1,    0,    0x04, 0x80, 0,  0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,  // head
      1,    1,    0,    0,    0,  0, 0, 1, 0,  0, 0, 0,                           // Everyone
      2,    0,    28,   0,    1,  0, 0, 0,                                        // ACL
      0,    0,    20,   0,    0,  0, 0, 0x10,                                     // allowed, GENERIC_ALL
      1,    1,    0,    0,    0,  0, 0, 1, 0,  0, 0, 0,                           // Everyone
  };
  EXPECT_EQ(local_Bytes(descriptor, size), expected);
  EXPECT_EQ(GetSecurityDescriptorLength(descriptor), size);
  EXPECT_EQ(LocalFree(descriptor), nullptr);
}

TEST(SecurityDescriptorText, OwnersRightsAndNumberedSids) {
  struct Case {
    const char16_t* text;
    std::vector<BYTE> expected;
  };
  const Case cases[] = {
      // Owner BUILTIN\Administrators, no list.
      {u"O:BA",
       {1, 0, 0x00, 0x80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
        1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0}},
      // An empty list: present, no one may use the object.
      {u"D:", {1, 0, 0x04, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 2, 0, 8, 0, 0, 0, 0, 0}},
      // Read and write together, a numbered SID (Local System), a number mask.
      {u"D:(A;;GRGW;;;S-1-5-18)(A;;0x1F;;;SY)",
       {1, 0, 0x04, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0,  //
        2, 0, 48, 0, 2, 0, 0, 0,                                            //
        0, 0, 20, 0, 0, 0, 0, 0xC0, 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,    //
        0, 0, 20, 0, 0x1F, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ULONG size = 0;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text, SDDL_REVISION_1, &descriptor, &size))
        << static_cast<int>(c.text[0]);
    EXPECT_EQ(local_Bytes(descriptor, size), c.expected) << static_cast<int>(c.text[2]);
    LocalFree(descriptor);
  }
}

TEST(SecurityDescriptorText, RefusesWhatItDoesNotKnow) {
  const char16_t* refused[] = {
      u"X:WD",                   // no such section
      u"G:WDG:WD",               // a section twice
      u"G:ZZ",                   // no such alias
      u"G:S-1-",                 // a SID without authority
      u"G:S-1-5-1-2-3-4-5-6-7-8-9",  // more than 8 sub-authorities
      u"D:(D;;GA;;;WD)",         // a denying entry
      u"D:(A;CI;GA;;;WD)",       // inheritance flags
      u"D:(A;;GQ;;;WD)",         // no such right
      u"D:(A;;GA;;WD)",          // a field short
      u"D:(A;;GA;;;WD",          // unclosed
      u"D:PAI(A;;GA;;;WD)",      // list flags
      u"S:(A;;GA;;;WD)",         // system lists are not made
      u"G",                      // no colon
  };
  for (const char16_t* text : refused) {
    PSECURITY_DESCRIPTOR descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(1);
    SetLastError(0);
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr))
        << std::u16string_view(text).size();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(descriptor, nullptr);
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", 2, &descriptor, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(nullptr, SDDL_REVISION_1, &descriptor, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", SDDL_REVISION_1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class SecurityDescriptorObjects : public MachineTest {};

// The named objects read the list: everyone's GENERIC_ALL opens the object
// to every user; an empty list keeps it the maker's.
TEST_F(SecurityDescriptorObjects, EveryonesListOpensTheObjectToEveryUser) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char* file;
    unsigned mode;
  };
  const Case cases[] = {
      {u"D:(A;;GA;;;WD)", u"Global\\DrvTextEveryone", "objects/Global/DrvTextEveryone.obj", 0666},
      {u"D:", u"Global\\DrvTextNoOne", "objects/Global/DrvTextNoOne.obj", 0600},
      {u"D:(A;;GA;;;BA)", u"Global\\DrvTextAdmins", "objects/Global/DrvTextAdmins.obj", 0600},
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text, SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    HANDLE mutex = CreateMutexW(&attributes, FALSE, c.name);
    LocalFree(descriptor);
    ASSERT_NE(mutex, nullptr) << c.file;
    struct stat info;
    ASSERT_EQ(stat(rootPath(c.file).c_str(), &info), 0) << c.file;
    EXPECT_EQ(info.st_mode & 0777, c.mode) << c.file;
    CloseHandle(mutex);
  }
}

}  // namespace
