// Small shared services of the user-interface module: texts and message
// boxes from the resource module, the right-to-left layout, numbers and
// lengths between their stored and shown forms, the input-character check
// of edit fields, multibyte-aware text helpers, feature tests, fixed tables
// of setting identifiers and file-system helpers.
//
// Multibyte forms use the ANSI code page.
#pragma once

#include "sheet.h"

// Resource strings of the utilities.
constexpr UINT UI_STR_CAPTION = 265;
constexpr UINT UI_STR_LANGUAGE = 5146;
constexpr UINT UI_STR_DOUBLE_SPACE = 9236;
constexpr UINT UI_STR_PLUS = 9239;
constexpr UINT UI_STR_MINUS = 9240;
constexpr UINT UI_STR_POINT = 9241;
constexpr UINT UI_STR_NUMBER_SINGLE = 9219;
constexpr UINT UI_STR_NUMBER_DOUBLE = 9233;

// Number flags of the formatting and input checks (those of EditParams).
constexpr WORD UI_NUM_CHECK_SIGN = 0x0001;
constexpr WORD UI_NUM_SKIP_SIGN = 0x0010;
constexpr WORD UI_NUM_REFUSE_SIGN = 0x0020;
constexpr WORD UI_NUM_DECIMALS = 0x0040;
constexpr WORD UI_NUM_NO_BLANK = 0x0100;  // also: no ".0" for a whole number
constexpr WORD UI_NUM_CUT = 0x0200;       // also: an empty text is taken

// ------------------------------------------------ texts and message boxes

// ui_GetResourceModule: the driver's resource module, or null.
HMODULE ui_GetResourceModule(void);
// ui_LoadFormatString: string id (at most chars, <= 0: 256) formatted with
// the arguments (texts and 32-bit numbers) into an allocated text. Returns
// 1 with *out; 0 with *out null when the string is missing or the result
// does not fit. The first argument is not read.
BOOL ui_LoadFormatString(const void* unused, WCHAR** out, int chars, UINT id, ...);
// ui_MessageBox: a box with the caption (id, or for -3 the given text) and
// the text (id, or -3 and the given text). Returns the answer, or -1 when a
// caption id has no string or there is no text.
int ui_MessageBox(HWND owner, LONG captionId, const WCHAR* caption, UINT style, LONG textId, const WCHAR* text);
// ui_IsRtlResource: 1 when the resource module's language is 1037 or 1025.
BOOL ui_IsRtlResource(void);
// ui_MirrorTabControls: right-to-left layout for the sheet frame of page and
// its "SysTabControl32" children; nothing when the frame's extended style
// reads as 0. Returns 1 when applied.
BOOL ui_MirrorTabControls(HWND page);

// ------------------------------------------------------------- numbers

// ui_FormatDecimal: value with n decimals (format flag 0x0040 required,
// else 0). With the signed flag a negative value gets "-"; otherwise the
// value reads as unsigned. Flag 0x0100 drops a zero fraction. Returns 1
// with an allocated *out.
BOOL ui_FormatDecimal(WCHAR** out, WORD decimals, BOOL isSigned, WORD flags, LONG value);
// ui_FormatNumber: with decimals ui_FormatDecimal, else the value's text.
BOOL ui_FormatNumber(WCHAR** out, WORD decimals, BOOL isSigned, WORD type, const void* value);
// ui_ParseDecimalA: an optional sign and 1-10 digits, bounded by
// 4294967295 (or -2147483648). Returns 1 with *value.
BOOL ui_ParseDecimalA(const char* text, LONG* value);
// ui_PrepareNumberText: the digits of a number text for the character
// check, into out (room for *length + 1 bytes): a leading sign skipped
// (0x0010) or refused (0x0020) with flag 0x0001; with 0x0040 the point
// removed, a second point refused and more fraction digits than maximum
// refused unless 0x0200. *length becomes the remaining length. Returns
// non-zero when a text remains.
BOOL ui_PrepareNumberText(WORD flags, WORD maxDecimals, const char* text, int* length, char* out);
// ui_ValidateInputText: 1 when every character of the ANSI text is allowed
// by the classes (zero-terminated string id lists; null: no restriction).
BOOL ui_ValidateInputText(const char* text, const LONG* singleRanges, const LONG* doubleRanges,
                          const LONG* excludedSingle, const LONG* excludedDouble, WORD flags, WORD maxDecimals);
// ui_LoadCodeRanges: the byte table of the strings (joined by commas, four
// zero bytes behind). Allocated (GlobalFree); null for a null list or
// without memory.
BYTE* ui_LoadCodeRanges(const LONG* ids);
// ui_ParseHexBytes: hexadecimal bytes separated by commas, blanks and tabs
// into out (capacity bytes). Returns the bytes written, -1 for a bad text.
int ui_ParseHexBytes(const WCHAR* text, BYTE* out, int capacity);

// ---------------------------------------------------- units and values

LONG ui_ToTenthMm(LONG hundredthInch);
// ui_GetValueDecimals: the decimals a length setting shows in the unit (0
// mm, 1 inch). Returns 1, 0 for a DDMID without decimals.
BOOL ui_GetValueDecimals(DDMID id, SHORT unit, WORD* decimals);
// ui_GetNumberListMode: 0, 1 or 2 by features 0x8000000 and bit 38.
BOOL ui_GetNumberListMode(const UiState* state, SHORT* mode);
// Margin records: index 0-3 one value, 4 all four. 1, 0 otherwise.
BOOL ui_SetMarginValues(LONG* record, LONG index, LONG v0, LONG v1, LONG v2, LONG v3);
BOOL ui_GetMarginValues(const LONG* record, LONG index, LONG* v0, LONG* v1, LONG* v2, LONG* v3);
// ui_ScaleForDpi: n pixels at 96 dpi on the device's LOGPIXELSX (axis
// LOGPIXELSX) or LOGPIXELSY (any other axis).
LONG ui_ScaleForDpi(HDC dc, LONG n, int axis);
// ui_GetCustomPaperSize: the width and length of a custom paper code's slot
// (slot out may be null). 1, 0 for another code or a failed read.
BOOL ui_GetCustomPaperSize(DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD paperCode, LONG* width,
                           LONG* length, LONG* slot);
// ui_SetResolutionIds: DDMIDs 20 and 21 set to value (type 2). 1 when both.
BOOL ui_SetResolutionIds(DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG value);

// The 20 user paper slots and the media names.
constexpr LONG UI_USER_PAPER_SLOTS = 20;
// fld_GetUserPaperEntry: slot 0 with all outs null gives *slot = 20; slots
// 1-20 read the slot's width, length and name (a pointer into printerData).
BOOL fld_GetUserPaperEntry(LONG* slot, PrinterDataBuffer* printerData, WORD* paperCode, LONG* width, LONG* length,
                           const WCHAR** name);
BOOL fld_GetMediaNameId(WORD mediaType, DDMID* id);
// fld_IsPrinterDataId: 1 when a DDMID of the zero-terminated list lies in
// the printer-data ranges.
BOOL fld_IsPrinterDataId(const WORD* ids);
// ui_GetTraySettingIds: the paper-size, feed-direction and media-type
// DDMIDs of a tray option value; 0 when it is no tray.
BOOL ui_GetTraySettingIds(WORD tray, SHORT* paperSize, SHORT* feed, SHORT* mediaType);

// ------------------------------------------------- driver data, features

// ui_GetColorClass: 2 for colour kind 1, 0xFFFF undetermined, else 1.
WORD ui_GetColorClass(DdmSession* session);
// ui_GetPreviewColorMode: 1 monochrome (class 2 or DDMID 270 is 1), else 2;
// 0xFFFF when either cannot be read.
WORD ui_GetPreviewColorMode(DriverDevmode* devmode, DdmSession* session);
BOOL ui_IsFaxKind(const UiState* state);

// ------------------------------------------------------------ text helpers

char* ui_WideToMultiByte(const WCHAR* text);
WCHAR* ui_MultiByteToWide(const char* text);
// ui_GetMultiByteLength: bytes of the text's multibyte form (0 for null).
LONG ui_GetMultiByteLength(const WCHAR* text);
// ui_TruncateToBytes: cuts text so that its multibyte form has at most
// bytes bytes, never inside a double-byte character.
BOOL ui_TruncateToBytes(LONG bytes, WCHAR* text);
// ui_RemoveChars: removes every character of the list whose multibyte form
// is one byte; double-byte characters stay.
BOOL ui_RemoveChars(WCHAR* text, const WCHAR* characters);
// ui_ExtractBetween: the text between the first opening character and the
// last closing one after it (allocated *out, *length characters).
BOOL ui_ExtractBetween(WCHAR** out, LONG* length, const WCHAR* text, WCHAR opening, WCHAR closing);
BOOL ui_CutAtLastParen(WCHAR* text);
BOOL ui_AppendText(WCHAR* text, const WCHAR* addition, LONG capacity);
const WCHAR* ui_GetFileNamePart(const WCHAR* path);

// ------------------------------------------------------ paths and system

BOOL ui_CreateDirectoryPath(const WCHAR* path);
BOOL ui_IsDirectory(const WCHAR* path);
BOOL ui_CanWriteHklm(void);
