// A session lends the constraint engine the records it parsed once: a check
// that evaluates a record's trigger values one by one (a value table) and
// runs checks of its chains inside itself leaves the lent records as they
// were, so every later check of the session answers as the first one of a
// fresh session.
#include "cst-fixture.h"

namespace {

using Answer = CheckAnswer;

class ShelfTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("ORIMC5.DDD"));
  }
  // Every mode and value of the settings whose records have value tables
  // (5001 and 5002, which the field map does not place, in their options'
  // types; the tray 265), and of 2-Sided, whose chains are checked again
  // in modes 1 and 3.
  std::vector<Answer> round() {
    std::vector<Answer> out;
    const struct {
      DDMID id;
      WORD type;
      std::vector<long> values;
    } cases[] = {{5001, CMN_TYPE_FLAGS, {0, 1}},
                 {5002, CMN_TYPE_LONG, {100, 7, 3}},
                 {265, CMN_TYPE_WORD, {7, 264, 258}},
                 {16, CMN_TYPE_SHORT, {1, 2, 3}}};
    for (const auto& c : cases) {
      for (long v : c.values) {
        for (int mode = 0; mode <= 3; ++mode) {
          out.push_back(checkAnswer(mode, c.id, c.type, v));
        }
      }
    }
    return out;
  }
};

TEST_F(ShelfTest, LentRecordsStayAsRead) {
  // A custom paper below its minimum, so that the records of 2-Sided fire.
  ASSERT_TRUE(setNumber(8, 262));
  ASSERT_TRUE(setNumber(5889, 500));
  const std::vector<Answer> first = round();
  ASSERT_EQ(first.size(), 44u);
  EXPECT_EQ(round(), first);
  EXPECT_EQ(round(), first);
  // A session of its own answers the same.
  std::vector<BYTE> keptDevmode = devmode_;
  std::vector<BYTE> keptPrinterData = printerData_;
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
  devmode_ = keptDevmode;
  printerData_ = keptPrinterData;
  EXPECT_EQ(round(), first);
}

}  // namespace
