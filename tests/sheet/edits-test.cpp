// Edit fields: typed numbers with a fixed count of decimals, cut or
// rounded to halves as the field's flags ask.
#include <gtest/gtest.h>

#include "ctl-edits.h"

namespace {

// The value is the number times ten to the power of decimals, so 12.35 cut to one decimal is 123.
// A refused row's value is not compared.
struct FixedCase {
  const char* text;
  WORD decimals;
  WORD flags;
  BOOL parsed;
  LONG value;
};

}  // namespace

TEST(FixedDecimal, TextsGiveTheirValuesOrAreRefused) {
  // Rounding to halves takes the last digit down to 0 or 5: 12.3 gives 120 and 12.7 gives 125.
  // Unsigned texts may fill 32 bits, but a minus stops at 2147483648, so 429496729.6 and
  // -214748364.9 are refused.
  const FixedCase cases[] = {
      {"12.5", 1, EDIT_ROUND_HALF, TRUE, 125},
      {"12.3", 1, EDIT_ROUND_HALF, TRUE, 120},
      {"12.7", 1, EDIT_ROUND_HALF, TRUE, 125},
      {"12.35", 1, 0, FALSE, 0},
      {"12.35", 1, EDIT_CUT_DECIMALS, TRUE, 123},
      {"12.", 1, 0, TRUE, 120},
      {"12", 2, 0, TRUE, 1200},
      {"-0.5", 1, 0, TRUE, -5},
      {"-12.25", 2, 0, TRUE, -1225},
      {"0.05", 2, 0, TRUE, 5},
      {".5", 1, 0, TRUE, 5},
      {"1.2.3", 1, 0, FALSE, 0},
      {"1.-2", 1, 0, FALSE, 0},
      {"1a", 1, 0, FALSE, 0},
      {"", 1, 0, FALSE, 0},
      {".", 1, 0, FALSE, 0},
      {"-", 1, 0, FALSE, 0},
      {"7", 0, EDIT_ROUND_HALF, TRUE, 7},
      {"429496729.5", 1, 0, TRUE, static_cast<LONG>(4294967295u)},
      {"429496729.6", 1, 0, FALSE, 0},
      {"-214748364.8", 1, 0, TRUE, static_cast<LONG>(0x80000000u)},
      {"-214748364.9", 1, 0, FALSE, 0},
  };
  for (const FixedCase& c : cases) {
    // Starting from -77 shows that a refused text leaves the output untouched.
    LONG value = -77;
    EXPECT_EQ(ui_ParseFixedDecimal(c.text, &value, c.decimals, c.flags), c.parsed) << c.text;
    EXPECT_EQ(value, c.parsed ? c.value : -77) << c.text;
  }
  LONG value = 0;
  EXPECT_FALSE(ui_ParseFixedDecimal(nullptr, &value, 1, 0));
  EXPECT_FALSE(ui_ParseFixedDecimal("1", nullptr, 1, 0));
}
