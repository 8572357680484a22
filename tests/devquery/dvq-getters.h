// One option key's value through devquery's flat getters, which must
// answer 0 (a test expectation), for the tests over the scripted core and
// over the real agents alike.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dvq_api.h"

struct DvqGetters {
  DVQGETOPTIONVALUEBOOLEAN getBoolean = nullptr;
  DVQGETOPTIONVALUEINTEGER getInteger = nullptr;
  DVQGETOPTIONVALUESTRING getString = nullptr;

  std::string text(DVQHandle* h, const char* key, WORD index = 0) const {
    char value[DVQ_STRING_BUFFER] = "untouched";
    EXPECT_EQ(getString(h, key, index, value), 0) << key;
    return value;
  }
  LONG integer(DVQHandle* h, const char* key, WORD index = 0) const {
    LONG value = 12345;
    EXPECT_EQ(getInteger(h, key, index, &value), 0) << key;
    return value;
  }
  WORD flag(DVQHandle* h, const char* key) const {
    WORD value = 9;
    EXPECT_EQ(getBoolean(h, key, 0, &value), 0) << key;
    return value;
  }
};
