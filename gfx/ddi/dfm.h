// The metrics block of a device font and a bounded reader over it that
// answers the advance width of a character code.
#pragma once

#include "platform/platform.h"

// Offsets in the block, counted from its start + 6.
constexpr DWORD DFM_SKIPPED = 6;
constexpr DWORD DFM_ASPECT_Y = 4;
constexpr DWORD DFM_ASPECT_X = 6;
constexpr DWORD DFM_ASCENDER = 8;
constexpr DWORD DFM_DESCENDER = 10;
constexpr DWORD DFM_LINE_EXTENT = 12;
constexpr DWORD DFM_UNDERLINE = 15;
constexpr DWORD DFM_STRIKEOUT = 16;
constexpr DWORD DFM_WEIGHT = 17;
constexpr DWORD DFM_CHARSET = 19;
constexpr DWORD DFM_PITCH_FAMILY = 24;
constexpr DWORD DFM_AVERAGE_WIDTH = 25;
constexpr DWORD DFM_MAX_INCREMENT = 27;
constexpr DWORD DFM_FIRST_CODE = 29;
constexpr DWORD DFM_LAST_CODE = 30;
constexpr DWORD DFM_DEFAULT_CHAR = 31;
constexpr DWORD DFM_BREAK_CHAR = 32;
constexpr DWORD DFM_NAMES = 39;
constexpr DWORD DFM_METRICS = 53;
constexpr DWORD DFM_WIDTHS = 57;
constexpr DWORD DFM_KERNING = 65;
constexpr DWORD DFM_IDENTIFIER = 73;
constexpr DWORD DFM_EXTENSION = 77;
// The fixed part the offsets above need.
constexpr DWORD DFM_HEADER_BYTES = 79;

struct FontMetricsCursor {
  const BYTE* source;  // the block's start + 6
  DWORD base;
  DWORD limit;  // bytes from source; 0: no limit
  DWORD ok;
  WORD namesOffset;
  const char* faceName;
  const char* familyName;
  WORD identifierOffset;
  WORD identifier;
  SHORT reserved1;
  SHORT reserved2;
  BYTE flag;
  SHORT reserved3;
  BYTE firstCode;
  BYTE lastCode;
  SHORT reserved4;
  WORD widthOffset;
  WORD extensionOffset;
  DWORD extensionValue;
  WORD rangeBase;
  WORD rangeCount;
  WORD blockBase;
  DWORD blockValue;
  WORD blockCount;
  WORD codeMapBase;
  WORD codeMapCount;
};

int dfm_InitCursor(const BYTE* source, FontMetricsCursor* cursor, DWORD limit);
LONG dfm_GetGlyphWidth(FontMetricsCursor* cursor, WORD code);
// Bounded reads at base + offset: 0 (and ok cleared) outside the limit.
WORD dfm_ReadU16(FontMetricsCursor* cursor, DWORD offset);
DWORD dfm_ReadU32(FontMetricsCursor* cursor, DWORD offset);
BYTE dfm_ReadByte(FontMetricsCursor* cursor, DWORD offset);
// The hexadecimal identifier at offset (0xFFFF for a character other than
// 0-9, A-F, a-f).
WORD dfm_ReadIdentifier(FontMetricsCursor* cursor, DWORD offset);
