// Option pictures of the owner-drawn lists: the callbacks that map a row's
// option value, in the light of the orientation and a few other settings,
// to the icon drawn beside it.
#pragma once

#include "ctl-lists.h"

// One row of a picture table: the option value and its icon per column
// (0 none). A row with value 0xFFFF ends a table.
struct ImageRow {
  WORD value;
  LONG icons[3];
};
constexpr WORD IMG_END = 0xFFFF;

// img_ReadSetting: the DDMID's value as a number from the settings. 1 when
// the field map answered 0.
BOOL img_ReadSetting(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* value);
// img_LookupOriented: the icon of the option's row in the column the
// orientation (DDMID 7) selects: 1 the first, 2 the second; 0 otherwise.
LONG img_LookupOriented(DriverDevmode* devmode, PrinterDataBuffer* printerData, const OptionItem* option,
                        const ImageRow* table);
// img_GetDuplexColumn: the column of the duplex pictures (1 or 2) from
// DDMIDs 321, 7 and 295. 1 when 321 and 7 were read; 0 also when 295 is
// needed and cannot be read (no picture then).
BOOL img_GetDuplexColumn(DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG* column);

// The callbacks: (control id, option, devmode, printer data) -> icon id,
// 0 for no picture.
LONG img_DuplexPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                       PrinterDataBuffer* printerData);
LONG img_PagesPerSheetPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                              PrinterDataBuffer* printerData);
LONG img_PageOrderPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData);
LONG img_ColorModePicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                          PrinterDataBuffer* printerData);
LONG img_PosterSizePicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData);
LONG img_Setting291Picture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData);
LONG img_OrientedPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                         PrinterDataBuffer* printerData);
LONG img_ModePicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                     PrinterDataBuffer* printerData);
LONG img_PlainPicture(LONG controlId, const OptionItem* option, DriverDevmode* devmode,
                      PrinterDataBuffer* printerData);
