// Option pictures: each callback's table and the rules that choose its
// column.
#include "img-pictures.h"

#include "common/fmap.h"
#include "common/values.h"

namespace {

// Turns the value of a list row's option into the id of the icon to draw beside it, 0 meaning no
// picture. A callback picks a table and a 1-based column, and the shared lookup then searches the
// rows for the option's 16-bit value. The column is fixed at 1 for the plain tables, follows the
// orientation, or is worked out from several settings. Those settings are read through the field
// map on each call, so nothing is kept between calls. When a setting the choice needs cannot be
// read, the answer is 0 and not a default picture.
constexpr DDMID kOrientationId = 7;
constexpr DDMID kDuplexKindId = 321;
constexpr DDMID kPagesPerSheetId = 295;
constexpr DDMID kModeSecondId = 5154;
constexpr DDMID kModeThirdId = 445;

// The columns are those of img_GetDuplexColumn, which may be the reverse of the orientation: value
// 2 gives 2355 in column 1 and 2406 in column 2.
constexpr ImageRow kDuplexRows[] = {
    {1, {2354, 2405, 0}}, {2, {2355, 2406, 0}}, {3, {2356, 2407, 0}}, {IMG_END, {}}};
constexpr ImageRow kPagesPerSheetRows[] = {
    {1, {2357, 2357, 0}},  {2, {2358, 2359, 0}},  {4, {2360, 2361, 0}}, {8, {2362, 2363, 0}},
    {16, {2364, 2365, 0}}, {32, {2366, 2367, 0}}, {IMG_END, {}}};
// Value 0 has a row of zeros, which gives the same answer as having no row. The other rows are
// indexed by orientation: value 1 gives 2369 for orientation 1 and 2371 for orientation 2.
constexpr ImageRow kPageOrderRows[] = {
    {0, {0, 0, 0}},       {1, {2369, 2371, 0}}, {2, {2368, 2370, 0}}, {3, {2375, 2375, 0}},
    {4, {2374, 2374, 0}}, {5, {2373, 2373, 0}}, {6, {2372, 2372, 0}}, {IMG_END, {}}};
constexpr ImageRow kColorModeRows[] = {{0, {2376}}, {1, {2377}}, {2, {2378}}, {IMG_END, {}}};
constexpr ImageRow kPosterSizeRows[] = {{514, {2379}}, {771, {2380}}, {1028, {2381}}, {IMG_END, {}}};
// Values 1 and 2 have no row and so show no picture.
constexpr ImageRow kSetting291Rows[] = {{0, {2400}}, {3, {2401}}, {4, {2402}},
                                        {5, {2403}}, {6, {2404}}, {IMG_END, {}}};
// Only rows 9 to 11 differ by orientation, but the rest fill both columns too, because the
// oriented lookup reads column 2 for orientation 2 and a 0 there would mean no picture.
constexpr ImageRow kOrientedRows[] = {
    {0, {2382, 2382, 0}},  {1, {2388, 2388, 0}},  {2, {2386, 2386, 0}}, {3, {2390, 2390, 0}},
    {4, {2384, 2384, 0}},  {5, {2389, 2389, 0}},  {6, {2383, 2383, 0}}, {7, {2387, 2387, 0}},
    {8, {2385, 2385, 0}},  {9, {2392, 2391, 0}},  {10, {2394, 2393, 0}}, {11, {2424, 2423, 0}},
    {IMG_END, {}}};
// Values 0-4 by three columns; value 5 by the orientation.
constexpr ImageRow kModeRows[] = {{0, {2408, 2408, 2408}}, {1, {2409, 2413, 2417}}, {2, {2410, 2414, 2418}},
                                  {3, {2411, 2415, 2419}}, {4, {2412, 2416, 2420}}, {IMG_END, {}}};
constexpr ImageRow kModeOrientedRows[] = {{5, {2421, 2422, 0}}, {IMG_END, {}}};
// The icon ids do not rise with the values: 2, 3 and 4 give 2398, 2399 and 2397.
constexpr ImageRow kPlainRows[] = {{0, {2395}}, {1, {2396}}, {2, {2398}}, {3, {2399}}, {4, {2397}}, {IMG_END, {}}};

bool local_Ready(const OptionItem* option, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  return option && devmode && printerData;
}

// The icon of column (1-3) in the row of the option's value; 0 when none.
LONG local_Lookup(const ImageRow* table, const OptionItem* option, LONG column) {
  // The range check keeps the index inside icons, since img_GetDuplexColumn can pass on an
  // orientation it has not checked.
  if (!table || !option || column < 1 || column > 3) return 0;
  // The end row is tested before the values are compared, so an option value of 0xFFFF finds
  // nothing. A table without its IMG_END row would be read past its end.
  for (const ImageRow* row = table; row->value != IMG_END; ++row) {
    if (row->value == option->value.u16) return row->icons[column - 1];
  }
  return 0;
}

// One-column tables need only an option and readable settings buffers.
LONG local_Single(const ImageRow* table, const OptionItem* option, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData) {
  return local_Ready(option, devmode, printerData) ? local_Lookup(table, option, 1) : 0;
}

}  // namespace

// img_ReadSetting: see the header.
BOOL img_ReadSetting(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* value) {
  if (!devmode || !value) return FALSE;
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  // The field map reports the type along with the value, and val_GetInt needs that type to read
  // the holder. On failure the caller's value is left as it was.
  if (fmap_GetValue(id, devmode, printerData, &type, &size, &holder) != 0) return FALSE;
  *value = val_GetInt(type, &holder);
  return TRUE;
}

// img_LookupOriented: see the header.
LONG img_LookupOriented(DriverDevmode* devmode, PrinterDataBuffer* printerData, const OptionItem* option,
                        const ImageRow* table) {
  LONG orientation = 0;
  if (!local_Ready(option, devmode, printerData) || !img_ReadSetting(devmode, printerData, kOrientationId, &orientation))
    return 0;
  // An orientation other than 1 or 2 gives no picture, even in rows whose two icons are equal.
  if (orientation != 1 && orientation != 2) return 0;
  return local_Lookup(table, option, orientation);
}

// img_GetDuplexColumn: with DDMID 321 at 2, or 295 at 1, 4 or 16, the
// orientation's column; otherwise the columns swap.
BOOL img_GetDuplexColumn(DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG* column) {
  if (!column) return FALSE;
  *column = 0;
  LONG kind = 0;
  LONG orientation = 0;
  // Both settings are read before the first decision, so an unreadable orientation fails the call
  // whatever DDMID 321 holds.
  if (!img_ReadSetting(devmode, printerData, kDuplexKindId, &kind) ||
      !img_ReadSetting(devmode, printerData, kOrientationId, &orientation))
    return FALSE;
  // At 2 the orientation alone decides and DDMID 295 is not read.
  if (kind == 2) {
    *column = orientation;
    return TRUE;
  }
  LONG pages = 0;
  // The column is still 0 here, so a failed read leaves the caller a column that local_Lookup
  // refuses.
  if (!img_ReadSetting(devmode, printerData, kPagesPerSheetId, &pages)) return FALSE;
  // With 1, 4 or 16 pages the column follows the orientation. With another count, such as 2,
  // orientation 1 gives column 2, so option value 2 shows 2406 where 1 page would show 2355.
  if (pages == 1 || pages == 4 || pages == 16) {
    *column = orientation;
  } else {
    *column = orientation == 1 ? 2 : 1;
  }
  return TRUE;
}

LONG img_DuplexPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                       PrinterDataBuffer* printerData) {
  (void)controlId;
  LONG column = 0;
  if (!local_Ready(option, devmode, printerData) || !img_GetDuplexColumn(devmode, printerData, &column)) return 0;
  return local_Lookup(kDuplexRows, option, column);
}

LONG img_PagesPerSheetPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                              PrinterDataBuffer* printerData) {
  (void)controlId;
  return img_LookupOriented(devmode, printerData, option, kPagesPerSheetRows);
}

LONG img_PageOrderPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData) {
  (void)controlId;
  return img_LookupOriented(devmode, printerData, option, kPageOrderRows);
}

LONG img_ColorModePicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData) {
  (void)controlId;
  return local_Single(kColorModeRows, option, devmode, printerData);
}

LONG img_PosterSizePicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData) {
  (void)controlId;
  return local_Single(kPosterSizeRows, option, devmode, printerData);
}

LONG img_Setting291Picture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData) {
  (void)controlId;
  return local_Single(kSetting291Rows, option, devmode, printerData);
}

LONG img_OrientedPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                         PrinterDataBuffer* printerData) {
  (void)controlId;
  return img_LookupOriented(devmode, printerData, option, kOrientedRows);
}

// img_ModePicture: value 5 by the orientation; values 0-4 in the second
// column when 5154's first byte is 1, else the third when 445's is not 0.
LONG img_ModePicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                     PrinterDataBuffer* printerData) {
  (void)controlId;
  if (!local_Ready(option, devmode, printerData)) return 0;
  // Value 5 leaves before DDMIDs 5154 and 445 are read, so its picture does not depend on them.
  if (option->value.u16 == 5) return img_LookupOriented(devmode, printerData, option, kModeOrientedRows);
  LONG second = 0;
  if (!img_ReadSetting(devmode, printerData, kModeSecondId, &second)) return 0;
  LONG column = 1;
  // Only the low byte counts, and a 1 here wins over DDMID 445, which is then not read. Option
  // value 3 shows 2415 in this case.
  if ((second & 0xFF) == 1) {
    column = 2;
  } else {
    LONG third = 0;
    if (!img_ReadSetting(devmode, printerData, kModeThirdId, &third)) return 0;
    // With 5154 not at 1, a non-zero low byte of 445 selects column 3, where option value 3 shows
    // 2419. With both tests failing the column stays 1 and the icon is 2411.
    if ((third & 0xFF) != 0) column = 3;
  }
  return local_Lookup(kModeRows, option, column);
}

LONG img_PlainPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                      PrinterDataBuffer* printerData) {
  (void)controlId;
  return local_Single(kPlainRows, option, devmode, printerData);
}
