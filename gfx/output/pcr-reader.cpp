// The command reader's loop, its chunk refill and the operand readers.
#include <bit>
#include <cstring>

#include "ost.h"
#include "pcr.h"
#include "wkf.h"

namespace {

// Keeps a copy of the consumed bytes while the command is echoed.
void local_Echo(PageCodeReader* reader, const BYTE* data, DWORD n) {
  if (!reader->echoing || reader->echoFailed || n == 0) return;
  if (reader->echoCount + n > reader->echoCapacity) {
    DWORD capacity = reader->echoCapacity ? reader->echoCapacity : 256;
    while (capacity < reader->echoCount + n) {
      if (capacity > 0x40000000u) {
        reader->echoFailed = TRUE;
        return;
      }
      capacity *= 2;
    }
    auto* grown = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, capacity));
    if (!grown) {
      reader->echoFailed = TRUE;
      return;
    }
    if (reader->echoCount) std::memcpy(grown, reader->echo, reader->echoCount);
    if (reader->echo) GlobalFree(reader->echo);
    reader->echo = grown;
    reader->echoCapacity = capacity;
  }
  std::memcpy(reader->echo + reader->echoCount, data, n);
  reader->echoCount += n;
}

// Takes n bytes that the chunk is known to hold.
const BYTE* local_Take(PageCodeReader* reader, DWORD n) {
  const BYTE* at = reader->chunk + reader->position;
  reader->position += n;
  reader->consumed += n;
  local_Echo(reader, at, n);
  return at;
}

// Reads n (at most 4) bytes in a row, refilling when the chunk holds fewer.
int local_Fixed(PageCodeReader* reader, DWORD n, BYTE out[4]) {
  if (reader->count - reader->position < n) {
    if (reader->chunkSize < n) return pcr_ReadBytes(reader, out, n);
    if (pcr_Refill(reader) < 0) return -1;
    if (reader->count < n) {
      // The stretch ends inside the value.
      if (reader->error == PCR_OK) reader->error = PCR_END_OF_DATA;
      return -1;
    }
  }
  std::memcpy(out, local_Take(reader, n), n);
  return 0;
}

DWORD local_BigEndian(const BYTE* b, DWORD n) {
  DWORD v = 0;
  for (DWORD i = 0; i < n; ++i) v = v << 8 | b[i];
  return v;
}

void local_FreeEcho(PageCodeReader* reader) {
  if (reader->echo) GlobalFree(reader->echo);
  reader->echo = nullptr;
  reader->echoCount = reader->echoCapacity = 0;
}

}  // namespace

// pcr_Refill: moves the side back by the unconsumed bytes and reads a chunk.
// reader (null: -1). Returns the bytes now in the chunk, or -1 with the error state set.
int pcr_Refill(PageCodeReader* reader) {
  if (!reader) return -1;
  OutputStream* stream = reader->stream;
  const DWORD unconsumed = reader->count - reader->position;
  if (stream && unconsumed) stream->cursor.readPosition -= unconsumed;
  reader->count = 0;
  reader->position = 0;
  const int got = stream ? ost_ReadSideData(stream, reader->chunkSize, reader->chunk) : -1;
  if (got > 0) {
    reader->count = static_cast<DWORD>(got);
    return got;
  }
  reader->error = got == 0 ? PCR_END_OF_DATA : PCR_READ_ERROR;
  return -1;
}

// pcr_Remaining: the unconsumed bytes of the stretch.
// reader (null: 0). Returns the count.
DWORD pcr_Remaining(const PageCodeReader* reader) {
  if (!reader) return 0;
  DWORD n = reader->count - reader->position;
  const OutputStream* stream = reader->stream;
  if (stream && stream->cursor.state == CUR_READING && stream->cursor.nextHeader >= 0 &&
      static_cast<DWORD>(stream->cursor.nextHeader) > stream->cursor.readPosition)
    n += static_cast<DWORD>(stream->cursor.nextHeader) - stream->cursor.readPosition;
  return n;
}

// pcr_ReadByte: one byte.
// reader, value (null: -1). Returns 0 / -1.
int pcr_ReadByte(PageCodeReader* reader, BYTE* value) {
  BYTE b[4];
  if (!reader || !value || local_Fixed(reader, 1, b) != 0) return -1;
  *value = b[0];
  return 0;
}

// pcr_ReadU16: a big-endian 16-bit value.
// reader, value (null: -1). Returns 0 / -1.
int pcr_ReadU16(PageCodeReader* reader, WORD* value) {
  BYTE b[4];
  if (!reader || !value || local_Fixed(reader, 2, b) != 0) return -1;
  *value = static_cast<WORD>(local_BigEndian(b, 2));
  return 0;
}

// pcr_ReadU24: a big-endian 24-bit value.
// reader, value (null: -1). Returns 0 / -1.
int pcr_ReadU24(PageCodeReader* reader, DWORD* value) {
  BYTE b[4];
  if (!reader || !value || local_Fixed(reader, 3, b) != 0) return -1;
  *value = local_BigEndian(b, 3);
  return 0;
}

// pcr_ReadU32: a big-endian 32-bit value.
// reader, value (null: -1). Returns 0 / -1.
int pcr_ReadU32(PageCodeReader* reader, DWORD* value) {
  BYTE b[4];
  if (!reader || !value || local_Fixed(reader, 4, b) != 0) return -1;
  *value = local_BigEndian(b, 4);
  return 0;
}

// pcr_ReadFloat: a float from its big-endian bit pattern.
// reader, value (null: -1). Returns 0 / -1.
int pcr_ReadFloat(PageCodeReader* reader, float* value) {
  DWORD bits = 0;
  if (!value || pcr_ReadU32(reader, &bits) != 0) return -1;
  *value = std::bit_cast<float>(bits);
  return 0;
}

// pcr_ReadGray: a gray byte g as the RGB value g * 0x010101.
// reader, value (null: -1). Returns 0 / -1.
int pcr_ReadGray(PageCodeReader* reader, DWORD* value) {
  BYTE g = 0;
  if (!value || pcr_ReadByte(reader, &g) != 0) return -1;
  *value = g * 0x010101u;
  return 0;
}

// pcr_ReadBytes: count raw bytes; what the chunk lacks is read straight
// into the destination, and the chunk counts as used up afterwards.
// reader, destination (null with a count: -1), count (0: 0). Returns 0 / -1.
int pcr_ReadBytes(PageCodeReader* reader, void* destination, DWORD count) {
  if (!reader) return -1;
  if (count == 0) return 0;
  if (!destination) return -1;
  BYTE* out = static_cast<BYTE*>(destination);
  const DWORD held = reader->count - reader->position;
  const DWORD first = held < count ? held : count;
  if (first) std::memcpy(out, local_Take(reader, first), first);
  if (first == count) return 0;
  BYTE* savedChunk = reader->chunk;
  const DWORD savedSize = reader->chunkSize;
  DWORD done = first;
  int result = 0;
  while (done < count) {
    const DWORD rest = count - done;
    reader->chunk = out + done;
    reader->chunkSize = rest < savedSize ? rest : savedSize;
    reader->count = reader->position = 0;
    const int got = pcr_Refill(reader);
    if (got < 0) {
      result = -1;
      break;
    }
    // The piece is already in place: it only counts as consumed.
    local_Take(reader, static_cast<DWORD>(got));
    done += static_cast<DWORD>(got);
  }
  reader->chunk = savedChunk;
  reader->chunkSize = savedSize;
  reader->count = reader->position = 0;
  return result;
}

// pcr_ReadU16Array: count big-endian 16-bit values.
// reader, destination (null with a count: -1), count. Returns 0 / -1.
int pcr_ReadU16Array(PageCodeReader* reader, WORD* destination, DWORD count) {
  if (count && !destination) return -1;
  for (DWORD i = 0; i < count; ++i)
    if (pcr_ReadU16(reader, &destination[i]) != 0) return -1;
  return 0;
}

// pcr_ReadVint: a variable-length signed value, kept to 16 bits.
// reader, value (null: -1). Returns the bytes read, or -1.
int pcr_ReadVint(PageCodeReader* reader, SHORT* value) {
  if (!value) return -1;
  BYTE b = 0;
  if (pcr_ReadByte(reader, &b) != 0) return -1;
  const bool negative = (b & 0x40) != 0;
  DWORD magnitude = b & 0x3F;
  int n = 1;
  while (b & 0x80) {
    if (pcr_ReadByte(reader, &b) != 0) return -1;
    magnitude = magnitude * 128 + (b & 0x7F);
    if (n < 0x7FFFFFFF) ++n;
  }
  const WORD low = static_cast<WORD>(negative ? 0u - magnitude : magnitude);
  *value = static_cast<SHORT>(low);
  return n;
}

// pcr_ReadVintTriple: three variable-length values.
// reader, values (null: -1). Returns the bytes read, or -1.
int pcr_ReadVintTriple(PageCodeReader* reader, SHORT values[3]) {
  if (!values) return -1;
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    const int n = pcr_ReadVint(reader, &values[i]);
    if (n < 0) return -1;
    total += n;
  }
  return total;
}

// pcr_Play: plays the current stretch of the side being read into the back
// end; in mode 4 each played command is also written to the stream.
// stream (null: -1), chunk size (0: -1), buffer (null: -1). Returns 0, -1, -3 or -4.
int pcr_Play(OutputStream* stream, DWORD chunkSize, BYTE* buffer) {
  if (!stream || chunkSize == 0 || !buffer) return -1;
  PageCodeReader reader{};
  reader.chunk = buffer;
  reader.count = reader.position = chunkSize;  // used up: the first read refills
  reader.stream = stream;
  reader.chunkSize = chunkSize;
  reader.error = PCR_OK;
  reader.echoing = stream->mode == OST_MODE_PRINTER_FILE;
  const PageCodeOpcodeTables& tables = pco_Tables();
  int result = 0;
  for (;;) {
    reader.echoCount = 0;
    reader.echoFailed = FALSE;
    BYTE first = 0;
    if (pcr_ReadByte(&reader, &first) != 0) break;
    const BYTE group = tables.firstMap[first];
    if (group == PCO_GROUP_INVALID) {
      if (reader.error == PCR_OK) reader.error = PCR_MALFORMED;
      break;
    }
    if (group == PCO_GROUP_PADDING) continue;
    BYTE second = 0;
    if (pcr_ReadByte(&reader, &second) != 0) break;
    const PcoGroup& g = tables.groups[group - PCO_GROUP_FIRST];
    const BYTE row = g.secondMap[second];
    if (row == 0 || row > g.rowCount || g.rows[row - 1].second != second) {
      if (reader.error == PCR_OK) reader.error = PCR_MALFORMED;
      break;
    }
    const int handled = g.rows[row - 1].handler(stream, &reader);
    if (handled < 0) {
      result = reader.error == PCR_OK ? PCR_COMMAND_FAILED
                                      : (reader.error == PCR_END_OF_DATA ? PCR_MALFORMED : reader.error);
      local_FreeEcho(&reader);
      return result;
    }
    if (reader.echoing) {
      if (reader.echoFailed ||
          ost_Write(stream, reader.echoCount, reader.echo) != static_cast<int>(reader.echoCount)) {
        local_FreeEcho(&reader);
        return PCR_COMMAND_FAILED;
      }
    }
  }
  local_FreeEcho(&reader);
  return reader.error == PCR_END_OF_DATA ? 0 : reader.error;
}
