// Lengths and units of the sheets, the fixed tables of setting identifiers
// (user papers, media names, printer-data ranges, tray settings) and the
// driver-data questions the pages ask.
#include <cstring>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/units.h"
#include "ui-utils.h"

namespace {

struct MediaNameRow {
  WORD mediaType;
  DDMID nameId;
};
constexpr MediaNameRow kMediaNames[] = {{13, 6401}, {14, 6402}, {15, 6403}, {16, 6404}, {17, 6405}};

struct IdRange {
  DDMID first;
  DDMID last;
};
constexpr IdRange kPrinterDataRanges[] = {
    {0x1001, 0x110A}, {0x1801, 0x180F}, {0x1810, 0x181E}, {0x181F, 0x182D}, {0x1901, 0x190A}};

BOOL local_ReadNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* out) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, holder) != 0) return FALSE;
  if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT || type == CMN_TYPE_INVALID) return FALSE;
  *out = val_GetInt(type, holder);
  return TRUE;
}

}  // namespace

// ui_ToTenthMm: hundredths of an inch to tenths of a millimetre (rounded).
LONG ui_ToTenthMm(LONG hundredthInch) { return cmn_HundredthInchToTenthMm(hundredthInch); }

// ui_GetValueDecimals: 268, 269, 324: 1 in inches, 0 in millimetres; 460,
// 461, 1825-1828 and the user paper sizes 5889-5928: 2 in inches, 1 in
// millimetres. Returns 1 with *decimals; 0 (nothing written) otherwise.
BOOL ui_GetValueDecimals(DDMID id, SHORT unit, WORD* decimals) {
  if (!decimals) return FALSE;
  bool inch = unit == UI_MEASURE_US;
  if (id == 268 || id == 269 || id == 324) {
    *decimals = inch ? 1 : 0;
    return TRUE;
  }
  if (id == 460 || id == 461 || (id >= 1825 && id <= 1828) || (id >= 5889 && id <= 5928)) {
    *decimals = inch ? 2 : 1;
    return TRUE;
  }
  return FALSE;
}

// ui_GetNumberListMode: 0 without feature 0x8000000; else 1, or 2 with
// feature bit 38 too. Returns 1, 0 for null arguments.
BOOL ui_GetNumberListMode(const UiState* state, SHORT* mode) {
  if (!state || !mode) return FALSE;
  if (!ui_HasFeature(state, 0x8000000)) {
    *mode = 0;
  } else {
    *mode = ui_HasFeature(state, CMN_FEATURE_BIT(38)) ? 2 : 1;
  }
  return TRUE;
}

// ui_SetMarginValues: record[index] := value index (0-3), or all four (4).
BOOL ui_SetMarginValues(LONG* record, LONG index, LONG v0, LONG v1, LONG v2, LONG v3) {
  if (!record || index < 0 || index > 4) return FALSE;
  const LONG values[4] = {v0, v1, v2, v3};
  for (LONG i = 0; i < 4; ++i) {
    if (index == 4 || index == i) record[i] = values[i];
  }
  return TRUE;
}

// ui_GetMarginValues: out index := record[index] (0-3), or all four (4);
// outs not addressed may be null.
BOOL ui_GetMarginValues(const LONG* record, LONG index, LONG* v0, LONG* v1, LONG* v2, LONG* v3) {
  if (!record || index < 0 || index > 4) return FALSE;
  LONG* outs[4] = {v0, v1, v2, v3};
  for (LONG i = 0; i < 4; ++i) {
    if ((index == 4 || index == i) && outs[i]) *outs[i] = record[i];
  }
  return TRUE;
}

// ui_ScaleForDpi: MulDiv(n, resolution of the axis, 96).
LONG ui_ScaleForDpi(HDC dc, LONG n, int axis) {
  return MulDiv(n, GetDeviceCaps(dc, axis == LOGPIXELSX ? LOGPIXELSX : LOGPIXELSY), 96);
}

// ui_GetCustomPaperSize: the width and length (0.1 mm) of a custom paper
// code's slot from the settings; *slot (may be null) its index 0-19.
BOOL ui_GetCustomPaperSize(DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD paperCode, LONG* width,
                           LONG* length, LONG* slot) {
  if (!width || !length) return FALSE;
  DdmValue code{};
  code.u16 = paperCode;
  DDMID widthId = 0;
  DDMID lengthId = 0;
  if (!ddm_FindCustomPaperSlot(&code, CMN_TYPE_WORD, &widthId, &lengthId, nullptr, nullptr)) return FALSE;
  if (!local_ReadNumber(devmode, printerData, widthId, width) ||
      !local_ReadNumber(devmode, printerData, lengthId, length))
    return FALSE;
  if (slot) *slot = cmn_CustomPaperToIndex(paperCode);
  return TRUE;
}

// ui_SetResolutionIds: DDMIDs 20 and 21 := value (type 2). 1 when both
// were written.
BOOL ui_SetResolutionIds(DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG value) {
  if (!devmode) return FALSE;
  BOOL first = fmap_SetTyped(devmode, printerData, 20, CMN_TYPE_SHORT, static_cast<int>(value)) == 0;
  BOOL second = fmap_SetTyped(devmode, printerData, 21, CMN_TYPE_SHORT, static_cast<int>(value)) == 0;
  return first && second;
}

// fld_GetUserPaperEntry: *slot 0 with all outs null: *slot := 20. Slots
// 1-20: the paper code, width, length and name (pointer into printerData;
// each out may be null) of the slot. 0 for other slots or a failed read.
BOOL fld_GetUserPaperEntry(LONG* slot, PrinterDataBuffer* printerData, WORD* paperCode, LONG* width, LONG* length,
                           const WCHAR** name) {
  if (!slot) return FALSE;
  if (*slot == 0) {
    if (paperCode || width || length || name) return FALSE;
    *slot = UI_USER_PAPER_SLOTS;
    return TRUE;
  }
  LONG i = *slot;
  if (i < 1 || i > UI_USER_PAPER_SLOTS || !printerData) return FALSE;
  LONG w = 0;
  LONG l = 0;
  if (!local_ReadNumber(nullptr, printerData, static_cast<DDMID>(5888 + i), &w) ||
      !local_ReadNumber(nullptr, printerData, static_cast<DDMID>(5908 + i), &l))
    return FALSE;
  WORD type = 0;
  DWORD size = 0;
  const WCHAR* text = nullptr;
  BYTE holder[8] = {};
  if (fmap_GetValue(static_cast<DDMID>(5928 + i), nullptr, printerData, &type, &size, holder) != 0 ||
      type != CMN_TYPE_WSTR)
    return FALSE;
  memcpy(&text, holder, sizeof text);
  if (paperCode) *paperCode = static_cast<WORD>(i <= 5 ? 261 + i : 281 + i);
  if (width) *width = w;
  if (length) *length = l;
  if (name) *name = text;
  return TRUE;
}

// fld_GetMediaNameId: the DDMID of the user name of media types 13-17.
BOOL fld_GetMediaNameId(WORD mediaType, DDMID* id) {
  if (!id) return FALSE;
  for (const MediaNameRow& row : kMediaNames) {
    if (row.mediaType == mediaType) {
      *id = row.nameId;
      return TRUE;
    }
  }
  return FALSE;
}

// fld_IsPrinterDataId: 1 when a DDMID of the list lies in a printer-data
// range; 0 otherwise and for null.
BOOL fld_IsPrinterDataId(const WORD* ids) {
  for (const WORD* p = ids; p && *p; ++p) {
    for (const IdRange& range : kPrinterDataRanges) {
      if (*p >= range.first && *p <= range.last) return TRUE;
    }
  }
  return FALSE;
}

// ui_GetTraySettingIds: the first three of the tray's five setting DDMIDs
// (paper size, feed direction, media type). 0 for a value that is no tray.
BOOL ui_GetTraySettingIds(WORD tray, SHORT* paperSize, SHORT* feed, SHORT* mediaType) {
  WORD ids[4] = {};
  WORD fifth = 0;
  if (!stp_GetStampPosition(tray, ids, &fifth)) return FALSE;
  if (paperSize) *paperSize = static_cast<SHORT>(ids[0]);
  if (feed) *feed = static_cast<SHORT>(ids[1]);
  if (mediaType) *mediaType = static_cast<SHORT>(ids[2]);
  return TRUE;
}

// ui_GetColorClass: 2 when the colour kind is 1, 0xFFFF when it is not
// determined, else 1.
WORD ui_GetColorClass(DdmSession* session) {
  WORD kind = ddm_QueryColorKind(session);
  if (kind == 0xFFFF) return 0xFFFF;
  return kind == 1 ? 2 : 1;
}

// ui_GetPreviewColorMode: 1 (monochrome) for colour class 2 or DDMID 270
// at 1, else 2; 0xFFFF when either cannot be read.
WORD ui_GetPreviewColorMode(DriverDevmode* devmode, DdmSession* session) {
  WORD colourClass = ui_GetColorClass(session);
  LONG mode = 0;
  if (colourClass == 0xFFFF || !local_ReadNumber(devmode, nullptr, 270, &mode)) return 0xFFFF;
  return colourClass == 2 || mode == 1 ? 1 : 2;
}

// ui_IsFaxKind: 1 when the sheet's settings database is of table-23 kind 2.
BOOL ui_IsFaxKind(const UiState* state) {
  if (!state || !state->session) return FALSE;
  return ddm_GetTable23Kind(&state->session->main) == 2;
}
