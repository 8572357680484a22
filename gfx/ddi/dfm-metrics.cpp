// The device-font metrics block: a reader that never reads past the block
// and the width of a character code from the block's width tables.
#include "dfm.h"

namespace {

// Whether size bytes at base + offset lie inside the limit.
bool local_Inside(FontMetricsCursor* cursor, DWORD offset, DWORD size) {
  uint64_t at = static_cast<uint64_t>(cursor->base) + offset;
  if (cursor->limit != 0 && at + size > cursor->limit) {
    cursor->ok = 0;
    return false;
  }
  return true;
}

int local_HexDigit(BYTE c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A text of the block: null unless it ends inside the limit.
const char* local_Text(FontMetricsCursor* cursor, DWORD offset) {
  if (cursor->limit == 0) return reinterpret_cast<const char*>(cursor->source + offset);
  for (DWORD at = offset; at < cursor->limit; ++at)
    if (cursor->source[at] == 0) return reinterpret_cast<const char*>(cursor->source + offset);
  return nullptr;
}

bool local_Usable(WORD width) { return (width & 0x8000) == 0; }

}  // namespace

// dfm_ReadByte / dfm_ReadU16 / dfm_ReadU32: little-endian values at base +
// offset. 0, with ok cleared, when they do not lie inside the limit.
BYTE dfm_ReadByte(FontMetricsCursor* cursor, DWORD offset) {
  if (!local_Inside(cursor, offset, 1)) return 0;
  return cursor->source[cursor->base + offset];
}

WORD dfm_ReadU16(FontMetricsCursor* cursor, DWORD offset) {
  if (!local_Inside(cursor, offset, 2)) return 0;
  const BYTE* at = cursor->source + cursor->base + offset;
  return static_cast<WORD>(at[0] | at[1] << 8);
}

DWORD dfm_ReadU32(FontMetricsCursor* cursor, DWORD offset) {
  if (!local_Inside(cursor, offset, 4)) return 0;
  const BYTE* at = cursor->source + cursor->base + offset;
  return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16 |
         static_cast<DWORD>(at[3]) << 24;
}

// dfm_ReadIdentifier: the hexadecimal digits at offset, up to their 0 byte.
// Returns the value, 0xFFFF for any other character or an unended text.
WORD dfm_ReadIdentifier(FontMetricsCursor* cursor, DWORD offset) {
  DWORD value = 0;
  for (DWORD at = offset;; ++at) {
    if (!local_Inside(cursor, at, 1)) return 0xFFFF;
    BYTE c = cursor->source[cursor->base + at];
    if (c == 0) return static_cast<WORD>(value);
    int digit = local_HexDigit(c);
    if (digit < 0) return 0xFFFF;
    value = value * 16 + static_cast<DWORD>(digit);
  }
}

// dfm_InitCursor: a cursor over the block at source (its start + 6) of
// limit bytes (0: no limit). Returns 0, or -1 for a missing argument.
int dfm_InitCursor(const BYTE* source, FontMetricsCursor* cursor, DWORD limit) {
  if (!source || !cursor) return -1;
  *cursor = FontMetricsCursor{};
  cursor->source = source;
  cursor->limit = limit;
  cursor->ok = 1;
  cursor->namesOffset = static_cast<WORD>(dfm_ReadU32(cursor, DFM_NAMES));
  cursor->faceName = local_Text(cursor, cursor->namesOffset);
  if (cursor->faceName) {
    DWORD at = cursor->namesOffset;
    while (cursor->source[at]) ++at;
    cursor->familyName = local_Text(cursor, at + 1);
  }
  cursor->identifierOffset = static_cast<WORD>(dfm_ReadU32(cursor, DFM_IDENTIFIER));
  cursor->identifier = dfm_ReadIdentifier(cursor, cursor->identifierOffset);
  cursor->flag = static_cast<BYTE>(dfm_ReadByte(cursor, DFM_PITCH_FAMILY) & 1);
  cursor->reserved3 = static_cast<SHORT>(dfm_ReadU16(cursor, DFM_AVERAGE_WIDTH));
  cursor->firstCode = dfm_ReadByte(cursor, DFM_FIRST_CODE);
  cursor->lastCode = dfm_ReadByte(cursor, DFM_LAST_CODE);
  cursor->reserved4 = static_cast<SHORT>(dfm_ReadU16(cursor, DFM_METRICS));
  if (cursor->reserved4 == 0) cursor->reserved4 = 81;
  cursor->widthOffset = static_cast<WORD>(dfm_ReadU32(cursor, DFM_WIDTHS));
  cursor->extensionOffset = dfm_ReadU16(cursor, DFM_EXTENSION);
  if (cursor->extensionOffset != 0) {
    DWORD e = cursor->extensionOffset;
    cursor->extensionValue = dfm_ReadU32(cursor, e);
    DWORD ranges = dfm_ReadU32(cursor, e + 6);
    DWORD blocks = dfm_ReadU32(cursor, e + 10);
    DWORD map = dfm_ReadU32(cursor, e + 14);
    cursor->rangeCount = dfm_ReadU16(cursor, ranges);
    cursor->rangeBase = static_cast<WORD>(ranges + 2);
    cursor->blockValue = dfm_ReadU32(cursor, blocks);
    cursor->blockCount = dfm_ReadU16(cursor, blocks + 4);
    cursor->blockBase = static_cast<WORD>(blocks + 6);
    cursor->codeMapCount = dfm_ReadU16(cursor, map);
    cursor->codeMapBase = static_cast<WORD>(map + 2);
  }
  return 0;
}

// dfm_GetGlyphWidth: the advance width of the code from the width table,
// else the extension's code map, range table and block table. Returns the
// width, or -1 when the code has none.
LONG dfm_GetGlyphWidth(FontMetricsCursor* cursor, WORD code) {
  if (!cursor || !cursor->source) return -1;
  cursor->base = 0;
  cursor->ok = 1;
  if (code >= cursor->firstCode && code <= cursor->lastCode) {
    if (cursor->widthOffset == 0) return -1;
    WORD width = dfm_ReadU16(cursor, cursor->widthOffset + 2u * (code - cursor->firstCode));
    return local_Usable(width) ? width : 0;
  }
  if (cursor->extensionOffset == 0) return -1;

  LONG found = -1;
  if (cursor->codeMapCount > 0) {
    DWORD lo = 0;
    DWORD hi = cursor->codeMapCount - 1u;
    while (lo <= hi) {
      DWORD mid = (lo + hi) / 2;
      DWORD row = cursor->codeMapBase + 4u * mid;
      WORD rowCode = dfm_ReadU16(cursor, row);
      if (!cursor->ok) break;
      if (rowCode == code) {
        found = dfm_ReadU16(cursor, row + 2);
        break;
      }
      // The final row is compared as well, so a one-row map can match.
      if (lo == hi) break;
      if (rowCode < code) lo = mid + 1;
      else hi = mid;
    }
  }
  if (found >= 0 && local_Usable(static_cast<WORD>(found))) return found;

  found = -1;
  for (DWORD i = 0; i < cursor->rangeCount && cursor->ok; ++i) {
    DWORD row = cursor->rangeBase + 6u * i;
    WORD first = dfm_ReadU16(cursor, row);
    WORD last = dfm_ReadU16(cursor, row + 2);
    if (cursor->ok && first <= code && code <= last) {
      found = dfm_ReadU16(cursor, row + 4);
      break;
    }
  }
  if (found >= 0 && local_Usable(static_cast<WORD>(found))) return found;

  for (DWORD i = 0; i < cursor->blockCount && cursor->ok; ++i) {
    DWORD row = cursor->blockBase + 8u * i;
    WORD first = dfm_ReadU16(cursor, row);
    WORD last = dfm_ReadU16(cursor, row + 2);
    DWORD array = dfm_ReadU32(cursor, row + 4);
    if (cursor->ok && first <= code && code <= last) {
      cursor->base = array;
      WORD width = dfm_ReadU16(cursor, 2u * (code - first));
      cursor->base = 0;
      return cursor->ok ? width : -1;
    }
  }
  return -1;
}
