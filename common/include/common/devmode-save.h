// Saving a printer's settings back to the spooler: the PrinterDataBuffer as
// chunked "PrinterData" (without any user's personal fields), the
// user-mode driver value, the user setting record taken from and put into a
// PrinterDataBuffer, and the driver's file names from the settings database.
#pragma once

#include "common/ddm-types.h"
#include "platform/wintypes.h"

struct DdmSession;

constexpr const WCHAR* DM_USER_MODE_DRIVER_VALUE = u"SPLUserModePrinterDriver";
// The settings-database text kind that names the user-mode driver.
constexpr int DM_USER_MODE_DRIVER_TEXT_KIND = 2;
// Part lengths the library writes into the user setting records it builds.
constexpr WORD DM_USER_DOCUMENT_PART_BYTES = 354;
constexpr WORD DM_USER_PRINTER_PART_BYTES = 548;

// Parts of dm_WriteUserSettingFields.
constexpr int DM_USER_FIELDS_ALL = 0;       // document and printer items
constexpr int DM_USER_FIELDS_PRINTER = 1;   // printer items only
constexpr int DM_USER_FIELDS_DOCUMENT = 2;  // document items only (3 too)

// dm_SaveSettings: writes "SPLUserModePrinterDriver" (dm_SetUserModeDriverData,
// its result not counted), then, when withPrinterData, stores the 5312 bytes
// of printerData as chunked "PrinterData" with the user's fields cleared and
// then set to the default user record. The caller's buffer is never
// changed: the defaults go into a copy. printer: an open printer; session: the printer's.
// Returns 1 when the buffer was stored; 0 when not asked, for null input or
// when a step fails.
BOOL dm_SaveSettings(HANDLE printer, PrinterDataBuffer* printerData, DdmSession* session, bool withPrinterData);

// dm_SetUserModeDriverData: text kind 2 of the printer's settings database,
// written as "SPLUserModePrinterDriver" (REG_SZ, its characters without the
// NUL) on the printer opened again by its name with full access. Returns 1
// when SetPrinterDataW succeeds; 0 otherwise (no name, no text, no access).
BOOL dm_SetUserModeDriverData(HANDLE printer);

// dm_ReadUserSettingFields: builds a version-3 user setting record (980
// bytes) from printerData: zeroed, version 3, part lengths 354 and 548,
// every header, document and printer item read through the field map (texts
// copied), and the model name of session's database at offset 8 (at most
// 31 characters). printer is not used. Returns 1, or 0 for null input, a
// failed read or no model name (the record is then partly filled).
BOOL dm_ReadUserSettingFields(HANDLE printer, DdmSession* session, PrinterDataBuffer* printerData, BYTE* record);

// dm_WriteUserSettingFields: writes the items of a 980-byte record into
// printerData through the field map: part 0 the document and the printer
// items, part 1 the printer items, parts 2 and 3 the document items; the
// header items never. printer and session are not used. Returns 1; 0 for
// null input, another part, or at the first failed write (earlier items
// stay written).
BOOL dm_WriteUserSettingFields(HANDLE printer, DdmSession* session, PrinterDataBuffer* printerData,
                               const BYTE* record, int part);

// dm_ClearUserSettingFields: zeroes every byte of the document and printer
// items of printerData (texts over their whole width, so nothing of an
// earlier, longer text stays behind a shorter one). Returns 1; 0 for null
// input or at the first item the field map cannot reach.
BOOL dm_ClearUserSettingFields(PrinterDataBuffer* printerData);

// ddd_GetDLLName: the driver's directory (dm_GetDriverDirectory) followed by
// element n of the printer's settings-database file list (table 35). The
// element must be a plain file name (no "\", "/" or ":", not "." or "..").
// Returns an allocated text (cmn_SafeGlobalFree), or null on any failure.
WCHAR* ddd_GetDLLName(HANDLE printer, DWORD n);
