// Fax send data built byte by byte for the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

struct TestFaxDestination {
  WORD addressKind = 0;
  std::u16string number;
  WORD lineKind = 0;
  std::u16string name;
  std::u16string company;
  WORD option = 0;
  WORD extensionKind = 0;
  WORD value1 = 0;
  std::u16string text1;
  WORD value2 = 0;
  WORD flag2 = 0;
  std::u16string numberList;
  std::u16string text3;
  std::u16string text4;
};

// Header ("RFAX001" unless tag is given, count at 16) and destinations.
std::vector<BYTE> test_FaxData(const std::vector<TestFaxDestination>& destinations, const char16_t* tag = u"RFAX001",
                               int count = -1);
