// The page-layout preview: the sketch of the printed sheet (orientation,
// pages per sheet, two-sided printing, finishing, the column of state
// icons), a stack of resource bitmaps each chosen by a rule from a static
// table of layer rows and placed at the row's offset.
#pragma once

#include "pv-pictures.h"

// The settings the preview follows, read afresh for every paint.
struct PreviewSettings {
  SHORT rotation;       // 294
  SHORT orientation;    // 7
  SHORT turn;           // computed after pages per sheet
  LONG collate;         // 1 when 18 is 1
  SHORT duplex;         // 16
  SHORT colourMode;     // 270, read directly
  LONG flag1313;
  SHORT pagesPerSheet;  // 295
  SHORT pageOrder;      // 264
  SHORT family;         // 321
  SHORT posterSize;     // 296
  LONG flag1285;
  const WCHAR* text297;
  SHORT staple;         // 320
  SHORT punch;          // 341
  SHORT paperSize;      // 8
  SHORT value322;
  BYTE value446;
  BYTE value437;
  BYTE value441;
  BYTE value5154;
  BYTE value445;
  LONG flag1328;
  BYTE banner;          // 332
  BYTE value458;
  BYTE value339;
  LONG flag1330;
  BYTE value448;
  BYTE value449;
  BYTE value450;
  LONG flag1296;        // the first non-zero of 1296-1301
};

// The values before reading.
PreviewSettings pvl_DefaultSettings(void);

// One row of a slice: a bitmap of the resource module at an offset. A row
// with bitmap 0 adds nothing.
struct PreviewLayerRow {
  DWORD bitmap;
  BYTE x;
  BYTE y;
  BYTE source;  // 1 or 2: both the resource module
  BYTE zero;
};
static_assert(sizeof(PreviewLayerRow) == 8);

// A row of the resource module (bitmap 0: an empty row).
constexpr PreviewLayerRow pvl_Row(DWORD bitmap, int x, int y) {
  return {bitmap, static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>(bitmap ? 1 : 0), 0};
}

// A slice of a row table.
struct PreviewSliceRef {
  const PreviewLayerRow* rows;
  size_t count;
};

// pvl_SliceOf: the rows of slice i of a table of n slices and their number;
// null (count 0) for another i.
inline const PreviewLayerRow* pvl_SliceOf(const PreviewSliceRef* slices, int n, int i, LONG* count) {
  bool inside = i >= 0 && i < n;
  if (count) *count = inside ? static_cast<LONG>(slices[i].count) : 0;
  return inside ? slices[i].rows : nullptr;
}

// The slices of the layer-row tables.
enum PreviewSlice : int {
  PVL_A0,
  PVL_A1_1,
  PVL_A1_2,
  PVL_A1_4,
  PVL_A1_32,
  PVL_A2_1,
  PVL_A2_N,
  PVL_A3,
  PVL_A4_1,
  PVL_A4_N,
  PVL_A5_1,
  PVL_A5_N,
  PVL_A6,
  PVL_A7,
  PVL_A8,
  PVL_B0,
  PVL_B1,
  PVL_B2,
  PVL_B3,
  PVL_B4,
  PVL_B5,
  PVL_C0,
  PVL_C1,
  PVL_D0,
  PVL_D1,
  PVL_D2,
  PVL_D3,
  PVL_D4,
  PVL_D5,
  PVL_SLICES
};

// pvl_GetSlice: the rows of a slice and their number; null for another.
const PreviewLayerRow* pvl_GetSlice(int slice, LONG* count);

// The rows of one preview: at most one per rule.
constexpr LONG PVL_MAX_ROWS = 16;
struct PreviewRows {
  PreviewLayerRow rows[PVL_MAX_ROWS];
  LONG count;
};

// pvl_ReadSetting: one field (width 1, 2 or 4 bytes, or a text pointer for
// width 0) from the settings, unless the setting's display state is 1, 6
// or 7 or cannot be had: then the field keeps its value. 0, or 4 for a
// failed read.
LONG pvl_ReadSetting(HWND page, DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, int width,
                     void* field);
// pvl_ReadSettings: every field; 0, 1 without settings or page, 3 for a
// failed read.
LONG pvl_ReadSettings(HWND page, DriverDevmode* devmode, PrinterDataBuffer* printerData, PreviewSettings* out);
// pvl_CollectRows: the rows of every rule for the settings (kind2: the
// model's table-23 kind is 2). The result is the last non-zero one of the
// D rules, else of the family's rules, else readResult.
LONG pvl_CollectRows(const PreviewSettings* settings, BOOL kind2, LONG readResult, PreviewRows* out);
// pvl_BuildPagePreview: the picture rule of the page-layout previews.
LONG pvl_BuildPagePreview(PictureWork* work);
