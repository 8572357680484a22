// The user paper slots' sizes as the user-paper dialog shows and reads
// them: tenths of a millimetre in mm, hundredths of an inch in inch.
#pragma once

#include "platform/platform.h"

// Units of the user-paper dialog.
constexpr SHORT UPAP_UNIT_MM = 0;
constexpr SHORT UPAP_UNIT_INCH = 1;
// Characters of a formatted size, the terminator included.
constexpr int UPAP_SIZE_CHARS = 16;

// upap_ParseSize: a typed size in display units, or -1. The text is digits
// with at most one point; after it at most one digit in mm, two in inch (a
// point with nothing after it counts). An empty integer part counts as 0.
LONG upap_ParseSize(const WCHAR* text, SHORT unit);
// upap_FormatSize: into out (UPAP_SIZE_CHARS) the value in display units:
// "whole.tenth" in mm, "whole.hundredths" (two digits) in inch. A negative
// value writes an empty text.
void upap_FormatSize(LONG value, SHORT unit, WCHAR* out);
// upap_FormatListSize: into out (UPAP_SIZE_CHARS) one size of a slot's
// list row, from tenths of a millimetre: whole millimetres ("%3d") in mm;
// in inch the converted hundredths as "%2d.%02d", or "%2d.%d" with
// tenthsOnly (the sheet rounds user-paper sizes to tenths of an inch).
void upap_FormatListSize(LONG tenthMm, SHORT unit, BOOL tenthsOnly, WCHAR* out);

// The user paper slots.
constexpr int UPAP_SLOTS = 20;
// Characters of a slot's form name and paper name buffers.
constexpr int UPAP_NAME_CHARS = 33;
// Size of a slot without its form: A4, tenths of a millimetre.
constexpr WORD UPAP_DEFAULT_WIDTH = 2100;
constexpr WORD UPAP_DEFAULT_LENGTH = 2970;

// One slot of the user-paper dialog; twenty in a chain. The dialog's own
// state lives in the first entry only.
struct UserPaperEntry {
  WCHAR* formName;   // the slot's form, never changed
  WORD paperCode;
  WORD width;        // tenths of a millimetre
  WORD length;
  WCHAR* paperName;  // the user's name for the slot
  LONG minWidth;
  LONG minLength;
  LONG maxWidth;
  LONG maxLength;
  UserPaperEntry* next;
  // First entry only.
  WORD widthSpinPos;
  WORD lengthSpinPos;
  WORD messageShown;
  SHORT unit;
  LONG mayWriteRegistry;
};

// The limits of the custom-size papers, tenths of a millimetre.
struct UserPaperLimits {
  LONG minWidth;
  LONG minLength;
  LONG maxWidth;
  LONG maxLength;
};

// upap_BuildEntries: the twenty slots with their codes, the limits, each
// slot's form name and its size from the spooler's form of that name
// (UPAP_DEFAULT_WIDTH x UPAP_DEFAULT_LENGTH when there is none) and an
// empty paper name. Null when memory runs out (nothing left allocated).
UserPaperEntry* upap_BuildEntries(HANDLE printer, const WORD codes[UPAP_SLOTS], const UserPaperLimits& limits);
// upap_FreeList: frees the chain and its names; null is ignored.
void upap_FreeList(UserPaperEntry* first);
// upap_SetForms: each slot's form (its name cut to 31 characters) set to
// the slot's size in thousandths of a millimetre, imageable area the whole
// sheet. Stops at the first form the spooler refuses and answers FALSE
// (its error left as the last error), TRUE when all twenty were set.
BOOL upap_SetForms(HANDLE printer, const UserPaperEntry* first);
// upap_GetRanges: the slots' limits in display units: as stored in mm; in
// inch converted to hundredths, rounded to tenths of an inch when the sheet
// rounds user-paper sizes (roundTenths).
UserPaperLimits upap_GetRanges(const UserPaperEntry* first, SHORT unit, BOOL roundTenths);
// upap_ResetEntries: the dialog's Defaults: positions and message flag
// cleared, the unit the sheet's (sheetUnit), each slot's paper name its
// form name, and, when the user may write the registry, every size A4.
void upap_ResetEntries(UserPaperEntry* first, SHORT sheetUnit);
