// Number settings of the job's buffers, read and written through the field
// map in the setting's own type.
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/values.h"
#include "docev.h"

// docev_ReadNumber: the setting as a number. Returns true with *value, false
// when it cannot be read or is a text or a font.
bool docev_ReadNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* value) {
  if (!devmode || !value) return false;
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, &holder) != 0) return false;
  if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) return false;
  *value = val_GetInt(type, &holder);
  return true;
}

// docev_WriteNumber: writes value with the setting's type and size.
// Returns true when the field map took it.
bool docev_WriteNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG value) {
  if (!devmode) return false;
  WORD type = 0;
  DWORD size = 0;
  DdmValue current{};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, &current) != 0) return false;
  if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) return false;
  DdmValue holder{};
  holder.i32 = value;
  return ddm_SetValueChecked(id, devmode, printerData, -1, type, &holder) != 0;
}
