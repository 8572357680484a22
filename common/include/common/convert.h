// The spooler's devmode conversion, the print check of a devmode, and the
// applicability of settings with the neutral values of those that do not
// apply.
#pragma once

#include "common/ddm-types.h"
#include "platform/spooler.h"

struct DdmSession;

// Modes of dm_ConvertDevModeCore.
constexpr int DM_CONVERT_MIGRATE = 1;
constexpr int DM_CONVERT_DRIVER_DEFAULT = 4;

// Results of dm_ConvertDevModeCore.
constexpr int DM_CONVERTED = 1;
constexpr int DM_CONVERT_COPIED = 2;
constexpr int DM_CONVERT_DEFAULTS = 3;
constexpr int DM_CONVERT_TOO_SMALL = 255;
constexpr int DM_CONVERT_BAD_PARAMETER = 254;
constexpr int DM_CONVERT_FAILED = -2;

// Results of dm_GetApplicability.
constexpr int DM_APPLICABLE = 1;
constexpr int DM_NOT_APPLICABLE = 2;
constexpr int DM_APPLICABILITY_ERROR = 3;

// dm_ConvertDevModeCore: mode 1 migrates in into out, mode 4 writes the
// driver's default devmode (form name in step with the paper) into out;
// *size must be at least 1568 and becomes 1568. in is read through a
// zero-filled copy of at most its dmSize + dmDriverExtra bytes.
// Returns 1 converted, 2 copied, 3 defaults, 255 (*size 1568,
// ERROR_INSUFFICIENT_BUFFER), 254 (null size, ERROR_INVALID_PARAMETER), -2
// (null session, a missing devmode, another mode, a failure).
int dm_ConvertDevModeCore(const WCHAR* printerName, DdmSession* session, const DriverDevmode* in, DriverDevmode* out,
                          DWORD* size, int mode);

// dm_ConvertForPrinter: the printer's PRINTER_INFO_2 with its default devmode
// converted (mode 1) into out, the enforced configuration rules applied to
// it, and pDevMode pointing at out; *converted (may be null) becomes 1.
// Returns the record (cmn_SafeGlobalFree; out stays the caller's), or null
// when it cannot be read or the conversion fails (*converted 0).
PRINTER_INFO_2W* dm_ConvertForPrinter(HANDLE printer, DdmSession* session, DriverDevmode* out, DWORD* size,
                                      LONG* converted);

// dm_QueryPrintCheck: whether settings 2, 4, 5 and 258 of the devmode pass
// the model check (read through a zero-filled copy). Returns 1, or 0.
BOOL dm_QueryPrintCheck(const DriverDevmode* devmode);

// dm_GetApplicability: 1 when the setting applies to the current colour and
// halftone choices, 2 when it does not, 3 when a deciding setting cannot be
// read.
int dm_GetApplicability(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData);

// dm_QueryEffectiveValue: reads the setting (as fmap_GetValue) and replaces
// its value by the neutral one when it does not apply (0, a null text), 346
// by 0 unless dmPrintQuality is 600, 8205 by 0x1010802 when 336 is 1.
// Returns 0, or 3 (failed read, an undecidable applicability, a setting
// without a neutral value that does not apply, null outs).
int dm_QueryEffectiveValue(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                           void* value);

// dm_GetEffectiveValue: the value of dm_QueryEffectiveValue: a number (types
// 1 and 5 unsigned, the others by their sign), or the text's address; -1 on
// error.
LONG_PTR dm_GetEffectiveValue(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id);
