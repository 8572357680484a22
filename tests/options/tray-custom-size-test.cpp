// The custom-size choice of the tray paper items: trays 6145 to 6150 show
// the size of their own pair (6190 + i, 6205 + i); the other paper items of
// the range keep the choice's text.
#include <memory>
#include <string>

#include "common/opt.h"
#include "options-fixture.h"

namespace {

struct ListFree {
  void operator()(OptionList* list) const { opt_FreeList(list); }
};
using ListPtr = std::unique_ptr<OptionList, ListFree>;

class TrayPaperTexts : public OptionsTest {
 protected:
  ListPtr create(DDMID id, const DWORD* units) {
    return ListPtr(opt_CreateList(printer_, session_, id, resources_, 0, nullptr, dm(), pd(), units));
  }
};

}  // namespace

TEST_F(TrayPaperTexts, EachTrayShowsItsOwnPair) {
  ASSERT_TRUE(open(u"Trays", "TRAYSIZE.DDD"));
  // Tray i's pair holds (100 + 10 i) x (200 + 10 i) mm, so a wrong pair shows.
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(setNumber(static_cast<DDMID>(6190 + i), 1000 + 100 * i));
    ASSERT_TRUE(setNumber(static_cast<DDMID>(6205 + i), 2000 + 100 * i));
  }
  const DWORD inch[2] = {1, 0};
  for (int i = 1; i <= 5; ++i) {
    const DDMID id = static_cast<DDMID>(6145 + i);
    SCOPED_TRACE(id);
    ListPtr list = create(id, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(opt_GetCount(list.get()), 2);
    EXPECT_EQ(test_U8(opt_GetItemText(list.get(), 0)), "A4");
    const std::string size = " " + std::to_string(100 + 10 * i) + " x " + std::to_string(200 + 10 * i) + " mm";
    EXPECT_EQ(test_U8(opt_GetItemText(list.get(), 1)), size);
  }
  // 6150's pair in inches: 150 x 250 mm.
  ListPtr inches = create(6150, inch);
  ASSERT_NE(inches, nullptr);
  EXPECT_EQ(test_U8(opt_GetItemText(inches.get(), 1)), " 5.91 x 9.84 in");
  // 6151 is a paper item without a pair.
  ListPtr plain = create(6151, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(test_U8(opt_GetItemText(plain.get(), 1)), "Custom");
}
