// Names the common library shares with the field map: the setting identifier
// and the two settings buffers, which the library only passes through.
#pragma once

#include "fieldmap/fieldmap.h"
#include "platform/wintypes.h"

struct DriverDevmode;
struct PrinterDataBuffer;

// Value type codes of a setting, as stored and as handed to callers.
constexpr WORD CMN_TYPE_FLAGS = 1;    // 32-bit flag word
constexpr WORD CMN_TYPE_SHORT = 2;
constexpr WORD CMN_TYPE_WORD = 3;
constexpr WORD CMN_TYPE_INT = 4;      // 32-bit signed
constexpr WORD CMN_TYPE_DWORD = 5;
constexpr WORD CMN_TYPE_WSTR = 6;     // travels as a pointer to the text
constexpr WORD CMN_TYPE_INVALID = 7;
constexpr WORD CMN_TYPE_BYTE = 8;
constexpr WORD CMN_TYPE_LOGFONT = 9;  // travels as a pointer to a LOGFONTW
constexpr WORD CMN_TYPE_LONG = 10;

// Bytes of the DriverDevmode; the NonDevBlock follows it directly.
constexpr DWORD CMN_DEVMODE_SIZE = 1568;
