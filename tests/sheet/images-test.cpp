// Option pictures: each callback's table by the settings that choose its
// column, over a devmode of the sample model's defaults.
#include <map>
#include <vector>

#include "img-pictures.h"
#include "sheet-fixture.h"

namespace {

using Settings = std::map<DDMID, long>;
using Callback = LONG (*)(LONG, const OptionItem*, DriverDevmode*, PrinterDataBuffer*);

// One call of a callback: the settings to write first, the option's value, and the icon id
// expected back, where 0 means no picture.
struct ImageCase {
  const char* name;
  Callback callback;
  Settings settings;
  WORD value;
  LONG icon;
};

class OptionImageTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // When the base fails, set_ keeps its zeroed starting value. TearDown still runs then and
    // passes that empty set to the free function.
    if (HasFatalFailure()) return;
    set_ = defaultsSet();
  }
  void TearDown() override {
    // The set is freed while the base fixture is still standing.
    ses_FreeSettingsSet(&set_);
    SheetTest::TearDown();
  }
  // The map gives its entries in rising id order, so the order written in a case has no effect:
  // {321, 2}, {7, 2} writes 7 first. A failed ASSERT leaves only this function, and a caller that
  // depends on the settings must ask for the failure itself.
  void apply(const Settings& settings) {
    for (const auto& [id, value] : settings)
      ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, id, value)) << id;
  }
  // Only the 16-bit value is set; everything else in the item stays zero.
  static OptionItem option(WORD value) {
    OptionItem item{};
    item.value.u16 = value;
    return item;
  }
  SettingsSet set_{};
};

}  // namespace

// An example of the swap: option 2 gives 2406 in landscape with 295 at 4, and the same 2406 in
// portrait with 295 at 8, since 8 is not among the values that keep the orientation's column.
TEST_F(OptionImageTest, EachCallbackFollowsItsTable) {
  // Duplex columns: 321 at 2, or 295 at 1, 4 or 16, take the orientation's
  // column; any other pages-per-sheet value swaps them.
  const ImageCase cases[] = {
      {"duplex 321=2 landscape", img_DuplexPicture, {{321, 2}, {7, 2}, {295, 2}}, 1, 2405},
      {"duplex 321=2 portrait", img_DuplexPicture, {{321, 2}, {7, 1}, {295, 2}}, 3, 2356},
      {"duplex 295=4 landscape", img_DuplexPicture, {{321, 1}, {7, 2}, {295, 4}}, 2, 2406},
      {"duplex 295=16 landscape", img_DuplexPicture, {{321, 1}, {7, 2}, {295, 16}}, 3, 2407},
      {"duplex 295=1 landscape", img_DuplexPicture, {{321, 0}, {7, 2}, {295, 1}}, 1, 2405},
      {"duplex swapped landscape", img_DuplexPicture, {{321, 1}, {7, 2}, {295, 2}}, 1, 2354},
      {"duplex swapped portrait", img_DuplexPicture, {{321, 1}, {7, 1}, {295, 8}}, 2, 2406},
      {"duplex unknown value", img_DuplexPicture, {{321, 2}, {7, 1}}, 4, 0},
      {"duplex orientation 3", img_DuplexPicture, {{321, 2}, {7, 3}}, 1, 0},
      {"pages 1 landscape", img_PagesPerSheetPicture, {{7, 2}}, 1, 2357},
      {"pages 2 portrait", img_PagesPerSheetPicture, {{7, 1}}, 2, 2358},
      {"pages 2 landscape", img_PagesPerSheetPicture, {{7, 2}}, 2, 2359},
      {"pages 16 portrait", img_PagesPerSheetPicture, {{7, 1}}, 16, 2364},
      {"pages 32 landscape", img_PagesPerSheetPicture, {{7, 2}}, 32, 2367},
      {"pages 3", img_PagesPerSheetPicture, {{7, 1}}, 3, 0},
      {"pages orientation 3", img_PagesPerSheetPicture, {{7, 3}}, 2, 0},
      {"order 0", img_PageOrderPicture, {{7, 1}}, 0, 0},
      {"order 1 portrait", img_PageOrderPicture, {{7, 1}}, 1, 2369},
      {"order 1 landscape", img_PageOrderPicture, {{7, 2}}, 1, 2371},
      {"order 2 landscape", img_PageOrderPicture, {{7, 2}}, 2, 2370},
      {"order 6 landscape", img_PageOrderPicture, {{7, 2}}, 6, 2372},
      {"order orientation 0", img_PageOrderPicture, {{7, 0}}, 3, 0},
      {"colour 0", img_ColorModePicture, {{7, 3}}, 0, 2376},
      {"colour 2", img_ColorModePicture, {}, 2, 2378},
      {"colour 3", img_ColorModePicture, {}, 3, 0},
      {"poster 514", img_PosterSizePicture, {}, 514, 2379},
      {"poster 1028", img_PosterSizePicture, {}, 1028, 2381},
      {"poster 2", img_PosterSizePicture, {}, 2, 0},
      {"291 0", img_Setting291Picture, {}, 0, 2400},
      {"291 5", img_Setting291Picture, {}, 5, 2403},
      {"291 1", img_Setting291Picture, {}, 1, 0},
      {"oriented 0 landscape", img_OrientedPicture, {{7, 2}}, 0, 2382},
      {"oriented 9 portrait", img_OrientedPicture, {{7, 1}}, 9, 2392},
      {"oriented 9 landscape", img_OrientedPicture, {{7, 2}}, 9, 2391},
      {"oriented 11 landscape", img_OrientedPicture, {{7, 2}}, 11, 2423},
      {"oriented 12", img_OrientedPicture, {{7, 2}}, 12, 0},
      {"oriented orientation 3", img_OrientedPicture, {{7, 3}}, 9, 0},
      {"mode 5 portrait", img_ModePicture, {{7, 1}}, 5, 2421},
      {"mode 5 landscape", img_ModePicture, {{7, 2}}, 5, 2422},
      {"mode 5 orientation 3", img_ModePicture, {{7, 3}}, 5, 0},
      {"mode 1 first", img_ModePicture, {{5154, 0}, {445, 0}}, 1, 2409},
      {"mode 1 second", img_ModePicture, {{5154, 1}, {445, 1}}, 1, 2413},
      {"mode 4 third", img_ModePicture, {{5154, 0}, {445, 2}}, 4, 2420},
      {"mode 0 third", img_ModePicture, {{5154, 0}, {445, 1}}, 0, 2408},
      {"mode 6", img_ModePicture, {{5154, 0}, {445, 0}}, 6, 0},
      {"plain 2", img_PlainPicture, {}, 2, 2398},
      {"plain 4", img_PlainPicture, {}, 4, 2397},
      {"plain 5", img_PlainPicture, {}, 5, 0},
  };
  // All cases share one set, and a setting that a case does not name keeps its last value. The
  // duplex case with option 4, for instance, still runs with 295 at 8 from the case before it.
  // Moving or removing a case can change what the later ones test.
  for (const ImageCase& c : cases) {
    apply(c.settings);
    // After a failed write the following cases would run on settings they did not ask for, so the
    // test stops.
    if (HasFatalFailure()) return;
    const OptionItem item = option(c.value);
    EXPECT_EQ(c.callback(1012, &item, set_.devmode, set_.printerData), c.icon) << c.name;
  }
}

TEST_F(OptionImageTest, MissingArgumentsAndUnreadableSettingsGiveNoPicture) {
  // Setting 7 gets a known value here, which the successful read at the end has to give back.
  apply({{7, 1}, {321, 2}});
  const OptionItem item = option(1);
  const Callback all[] = {img_DuplexPicture,     img_PagesPerSheetPicture, img_PageOrderPicture,
                          img_ColorModePicture,  img_PosterSizePicture,    img_Setting291Picture,
                          img_OrientedPicture,   img_ModePicture,          img_PlainPicture};
  // Each callback is called three times with exactly one argument missing, so every null check is
  // reached by itself.
  for (Callback callback : all) {
    EXPECT_EQ(callback(1012, nullptr, set_.devmode, set_.printerData), 0);
    EXPECT_EQ(callback(1012, &item, nullptr, set_.printerData), 0);
    EXPECT_EQ(callback(1012, &item, set_.devmode, nullptr), 0);
  }
  // The start value of -1 cannot be mistaken for the stored 1, so the last check proves that the
  // read wrote the result.
  LONG value = -1;
  EXPECT_FALSE(img_ReadSetting(nullptr, set_.printerData, 7, &value));
  // An id that cannot be read makes the call return FALSE, just as a missing devmode does.
  EXPECT_FALSE(img_ReadSetting(set_.devmode, set_.printerData, 0x7FFF, &value));
  EXPECT_TRUE(img_ReadSetting(set_.devmode, set_.printerData, 7, &value));
  EXPECT_EQ(value, 1);
}

TEST_F(OptionImageTest, DuplexColumnNeedsItsSettings) {
  struct Case {
    Settings settings;
    LONG column;
  };
  // Portrait is column 1 and landscape column 2 as long as they are not swapped. With 321 at 1 and
  // 295 at 2, portrait moves to column 2; with 295 at 32, landscape moves to column 1. With 321 at
  // 2, the same 295 of 2 changes nothing.
  const Case cases[] = {
      {{{321, 2}, {7, 1}, {295, 2}}, 1}, {{{321, 2}, {7, 2}, {295, 2}}, 2}, {{{321, 1}, {7, 1}, {295, 4}}, 1},
      {{{321, 1}, {7, 1}, {295, 2}}, 2}, {{{321, 1}, {7, 2}, {295, 32}}, 1},
  };
  for (const Case& c : cases) {
    apply(c.settings);
    // A fresh -1 for each case keeps the column of the previous one from passing as a result.
    LONG column = -1;
    EXPECT_TRUE(img_GetDuplexColumn(set_.devmode, set_.printerData, &column));
    EXPECT_EQ(column, c.column);
  }
  LONG column = -1;
  EXPECT_FALSE(img_GetDuplexColumn(nullptr, set_.printerData, &column));
  // The column is set to 0 even when the call fails, so the -1 from before does not survive.
  EXPECT_EQ(column, 0);
  // A null place for the result is refused too, although both settings sources are present.
  EXPECT_FALSE(img_GetDuplexColumn(set_.devmode, set_.printerData, nullptr));
}
