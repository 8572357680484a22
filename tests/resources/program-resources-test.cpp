// A program's own resources: the null module handle names the program.
#include "machine-fixture.h"

#include <string>

// The same string is read through the null handle and through the program's own handle; the count
// leaves out the terminator.
TEST(ProgramResources, NullModuleAnswersTheProgramsStrings) {
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(nullptr, 32767, buffer, 64), 11);
  EXPECT_EQ(std::u16string(buffer), u"texbank.rsb");
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  // Room for 6 means five characters and the terminator, so the 11-character name is cut to
  // "texba" and the answer is 5.
  EXPECT_EQ(LoadStringW(self, 32767, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"texba");
  const int length = LoadStringW(self, 32766, buffer, 64);
  ASSERT_GT(length, 0);
  const std::u16string fieldmap(buffer, length);
  EXPECT_TRUE(fieldmap == (sizeof(void*) == 8 ? u"fieldmap64.dll" : u"fieldmap32.dll")) << "the field map of the word size";
  // Strings 32766 and 32767 sit in block 32766 / 16 + 1.
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(32766 / 16 + 1), RT_STRING), nullptr);
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 64), 0) << "no other strings";
}
