// Fax send data built byte by byte in the layout the user-interface module
// stores: a 1442-byte header (tag, count, subject, message) and one
// 742-byte entry per recipient.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

struct TestRecipient {
  WORD addressKind = 0;  // 1: no fax number
  std::u16string number;
  WORD lineKind = 1;
  std::u16string name;
  std::u16string company;
};

std::vector<BYTE> test_SendData(const std::vector<TestRecipient>& recipients, const std::u16string& subject,
                                const std::u16string& message, const char16_t* tag = u"RFAX001");
