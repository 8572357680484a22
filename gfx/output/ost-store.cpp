// The page store of an output stream: the side directory and index, and
// the side cursor that records a sheet side into the work file (page
// commands interleaved with framed records) and reads it back.
#include <array>
#include <cstddef>
#include <span>

#include "common/bytes.h"
#include "ost.h"
#include "wkf.h"

namespace {

void local_FreeTables(OutputStream* stream) {
  tab_Free(&stream->pageDirectory);
  tab_Free(&stream->pageIndex);
}

void local_Idle(SideCursor& cursor) { cursor = SideCursor{CUR_IDLE, -1, -1, -1, 0, 0}; }

// The directory index of a side, or -1 outside first .. first + limit.
LONG local_SideIndex(const OutputStream* stream, WORD side, DWORD limit) {
  if (side < stream->firstStoredSide) return -1;
  DWORD index = static_cast<DWORD>(side) - stream->firstStoredSide;
  return index < limit ? static_cast<LONG>(index) : -1;
}

// Makes room for element index, growing by the table's step.
bool local_Reserve(GrowableTable* table, DWORD index) {
  while (index >= static_cast<DWORD>(tab_Capacity(table))) {
    if (tab_Grow(table) != 0) return false;
  }
  return true;
}

bool local_PutIndex(OutputStream* stream, DWORD index, const SideIndexEntry& entry) {
  std::array<std::byte, OST_INDEX_BYTES> bytes{};
  cmn_PutLE32(bytes, 0, entry.start);
  cmn_PutLE32(bytes, 4, entry.end);
  cmn_PutLE32(bytes, 8, static_cast<DWORD>(entry.firstHeader));
  return tab_Put(&stream->pageIndex, index, bytes.data()) == 0;
}

bool local_GetIndex(const OutputStream* stream, DWORD index, SideIndexEntry* entry) {
  if (tab_ElementSize(&stream->pageIndex) != OST_INDEX_BYTES) return false;
  std::array<std::byte, OST_INDEX_BYTES> bytes{};
  if (tab_Get(&stream->pageIndex, index, bytes.data()) != 0) return false;
  entry->start = cmn_GetLE32(bytes, 0);
  entry->end = cmn_GetLE32(bytes, 4);
  entry->firstHeader = static_cast<LONG>(cmn_GetLE32(bytes, 8));
  return true;
}

// Writes all of the bytes at the work file's end.
bool local_WriteAtEnd(WorkFile* work, const void* data, DWORD length) {
  if (length == 0) return true;
  if (wkf_SeekEnd(work) < 0) return false;
  return wkf_Write(work, data, length) == static_cast<int>(length);
}

}  // namespace

// ost_BeginStore: opens a page store: empty directory and index tables and a new work file.
// stream (null: -1), firstSide, entrySize, initialCount (0: -1). Returns 0, or -1 with both tables freed.
int ost_BeginStore(OutputStream* stream, WORD firstSide, WORD entrySize, WORD initialCount) {
  if (!stream) return -1;
  stream->storedSides = 0;
  stream->firstStoredSide = firstSide;
  local_FreeTables(stream);
  local_Idle(stream->cursor);
  if (tab_Create(&stream->pageDirectory, entrySize, initialCount) != 0 ||
      tab_Create(&stream->pageIndex, OST_INDEX_BYTES, initialCount) != 0 || wkf_Create(&stream->workFile) != 0) {
    local_FreeTables(stream);
    return -1;
  }
  return 0;
}

// ost_EndStore: closes the page store and deletes its work file.
// stream (null: -1). Returns 0, -1 when the file could not be deleted.
int ost_EndStore(OutputStream* stream) {
  if (!stream) return -1;
  stream->firstStoredSide = 0;
  stream->storedSides = 0;
  local_FreeTables(stream);
  local_Idle(stream->cursor);
  return wkf_Delete(&stream->workFile);
}

// ost_PutDirectoryEntry: stores the directory entry of a side.
// stream (null: -1), side (outside the table: -1), entrySize (not the table's: -1), entry (null: -1).
// Returns 0 / -1.
int ost_PutDirectoryEntry(OutputStream* stream, WORD side, WORD entrySize, const void* entry) {
  if (!stream || !entry || entrySize == 0 || entrySize != tab_ElementSize(&stream->pageDirectory)) return -1;
  LONG index = local_SideIndex(stream, side, static_cast<DWORD>(tab_Capacity(&stream->pageDirectory)));
  if (index < 0) return -1;
  return tab_Put(&stream->pageDirectory, static_cast<DWORD>(index), entry);
}

// ost_GetDirectoryEntry: copies out the directory entry of a side.
// stream (null: -1), side (outside the table: -1), entrySize (not the table's: -1), entry (null: -1).
// Returns 0 / -1.
int ost_GetDirectoryEntry(OutputStream* stream, WORD side, WORD entrySize, void* entry) {
  if (!stream || !entry || entrySize == 0 || entrySize != tab_ElementSize(&stream->pageDirectory)) return -1;
  LONG index = local_SideIndex(stream, side, static_cast<DWORD>(tab_Capacity(&stream->pageDirectory)));
  if (index < 0) return -1;
  return tab_Get(&stream->pageDirectory, static_cast<DWORD>(index), entry);
}

// ost_BeginSideRecord: starts recording the next side; from now on the
// stream writes to the end of the work file (mode 2).
// stream (null: -1), side (not first + count: -1, nothing touched). Returns 0 / -1.
int ost_BeginSideRecord(OutputStream* stream, WORD side) {
  if (!stream) return -1;
  if (static_cast<DWORD>(side) != static_cast<DWORD>(stream->firstStoredSide) + stream->storedSides) return -1;
  if (stream->cursor.state != CUR_IDLE || wkf_IsOpen(&stream->workFile) != 1) return -1;
  if (stream->mode != OST_MODE_CLOSED && ost_Flush(stream) != 0) return -1;
  DWORD index = stream->storedSides;
  if (!local_Reserve(&stream->pageDirectory, index) || !local_Reserve(&stream->pageIndex, index)) return -1;
  if (tab_Fill(&stream->pageDirectory, index, 0) != 0) return -1;
  LONG size = wkf_Size(&stream->workFile);
  if (size < 0) return -1;
  DWORD start = static_cast<DWORD>(size);
  if (!local_PutIndex(stream, index, SideIndexEntry{start, start, -1})) return -1;
  stream->cursor = SideCursor{CUR_WRITING, -1, -1, -1, start, 0};
  return ost_SetMode(stream, OST_MODE_WORKFILE);
}

// ost_WriteRecord: writes a framed record into the side being recorded,
// after the page commands written so far.
// stream (null: -1), type, length, body (null with a length: -1). Returns 0 / -1.
int ost_WriteRecord(OutputStream* stream, WORD type, WORD length, const void* body) {
  if (!stream || (length && !body)) return -1;
  WorkFile* work = &stream->workFile;
  SideCursor& cursor = stream->cursor;
  if (wkf_IsOpen(work) != 1 || cursor.state != CUR_WRITING || wkf_SeekEnd(work) < 0) return -1;
  if (ost_Flush(stream) != 0) return -1;
  LONG offset = wkf_Size(work);
  if (offset < 0) return -1;
  if (cursor.firstHeader < 0) {
    cursor.firstHeader = offset;
  } else {
    // The previous header learns how far away this one is.
    std::array<std::byte, 4> distance{};
    cmn_PutLE32(distance, 0, static_cast<DWORD>(offset - cursor.lastHeader));
    if (wkf_Seek(work, static_cast<DWORD>(cursor.lastHeader) + 4) < 0 ||
        wkf_Write(work, distance.data(), 4) != 4) {
      return -1;
    }
  }
  cursor.lastHeader = offset;
  std::array<std::byte, OST_RECORD_HEADER_BYTES> header{};
  cmn_PutLE16(header, 0, type);
  cmn_PutLE16(header, 2, length);
  if (!local_WriteAtEnd(work, header.data(), OST_RECORD_HEADER_BYTES) || !local_WriteAtEnd(work, body, length)) {
    return -1;
  }
  cursor.end += OST_RECORD_HEADER_BYTES + length;
  return wkf_Size(work) == static_cast<LONG>(cursor.end) ? 0 : -1;
}

// ost_AppendToWorkFile: appends bytes at the work file's end.
// stream (null: -1), length (0: 0), data (null with a length: -1). Returns 0 / -1.
int ost_AppendToWorkFile(OutputStream* stream, DWORD length, const void* data) {
  if (!stream || wkf_IsOpen(&stream->workFile) != 1 || (length && !data)) return -1;
  if (length == 0) return 0;
  if (wkf_SeekEnd(&stream->workFile) < 0) return -1;
  int written = wkf_Write(&stream->workFile, data, length);
  if (written > 0 && stream->cursor.state == CUR_WRITING) stream->cursor.end += static_cast<DWORD>(written);
  return written == static_cast<int>(length) ? 0 : -1;
}

// ost_EndSideRecord: ends the side being recorded and returns the stream to mode 1.
// stream (null: -1). Returns 0 / -1.
int ost_EndSideRecord(OutputStream* stream) {
  if (!stream) return -1;
  int result = ost_Flush(stream);
  if (stream->mode != OST_MODE_WORKFILE || stream->cursor.state != CUR_WRITING) return -1;
  LONG first = stream->cursor.firstHeader;
  local_Idle(stream->cursor);
  DWORD index = stream->storedSides;
  SideIndexEntry entry{};
  LONG size = wkf_Size(&stream->workFile);
  bool recorded = size >= 0 && local_GetIndex(stream, index, &entry);
  if (recorded) {
    entry.end = static_cast<DWORD>(size);
    entry.firstHeader = first;
    recorded = local_PutIndex(stream, index, entry);
  }
  result |= ost_SetMode(stream, OST_MODE_PRINTER);
  if (!recorded) return -1;
  ++stream->storedSides;
  return result;
}

// ost_BeginSideRead: starts reading a stored side from its start.
// stream (null: -1), side (not stored: -1). Returns 0 / -1.
int ost_BeginSideRead(OutputStream* stream, WORD side) {
  if (!stream || stream->cursor.state == CUR_WRITING || wkf_IsOpen(&stream->workFile) != 1) return -1;
  LONG index = local_SideIndex(stream, side, stream->storedSides);
  SideIndexEntry entry{};
  if (index < 0 || !local_GetIndex(stream, static_cast<DWORD>(index), &entry)) return -1;
  if (entry.end < entry.start) return -1;
  LONG next = entry.firstHeader < 0 ? static_cast<LONG>(entry.end) : entry.firstHeader;
  if (next < static_cast<LONG>(entry.start) || static_cast<DWORD>(next) > entry.end) return -1;
  stream->cursor = SideCursor{CUR_READING, entry.firstHeader, -1, next, entry.end, entry.start};
  return 0;
}

// ost_ReadSideData: reads page commands up to the next record header.
// stream (null or not reading: -1), length, buffer (null with bytes to read: -1).
// Returns the bytes read, 0 at a header or the side's end, -1.
int ost_ReadSideData(OutputStream* stream, DWORD length, void* buffer) {
  if (!stream || stream->cursor.state != CUR_READING) return -1;
  SideCursor& cursor = stream->cursor;
  if (cursor.nextHeader < 0 || static_cast<DWORD>(cursor.nextHeader) < cursor.readPosition) return -1;
  DWORD left = static_cast<DWORD>(cursor.nextHeader) - cursor.readPosition;
  DWORD n = length < left ? length : left;
  if (n == 0) return 0;
  if (!buffer || n > 0x7FFFFFFFu) return -1;
  if (wkf_Seek(&stream->workFile, cursor.readPosition) < 0) return -1;
  if (wkf_Read(&stream->workFile, buffer, n) != static_cast<int>(n)) return -1;
  cursor.readPosition += n;
  return static_cast<int>(n);
}

// ost_ReadRecordHeader: reads the record header at the read position.
// stream (null or not reading: -1), header (null: -1).
// Returns 0, 3 at the side's end (the cursor goes idle), -1 (also when the position is not at a header).
int ost_ReadRecordHeader(OutputStream* stream, RecordHeader* header) {
  if (!stream || !header || stream->cursor.state != CUR_READING) return -1;
  SideCursor& cursor = stream->cursor;
  if (cursor.nextHeader < 0 || static_cast<DWORD>(cursor.nextHeader) != cursor.readPosition ||
      cursor.readPosition > cursor.end) {
    return -1;
  }
  if (cursor.readPosition == cursor.end) {
    local_Idle(cursor);
    return OST_SIDE_END;
  }
  if (cursor.end - cursor.readPosition < OST_RECORD_HEADER_BYTES) return -1;
  std::array<std::byte, OST_RECORD_HEADER_BYTES> bytes{};
  if (wkf_Seek(&stream->workFile, cursor.readPosition) < 0 ||
      wkf_Read(&stream->workFile, bytes.data(), OST_RECORD_HEADER_BYTES) != static_cast<int>(bytes.size())) {
    return -1;
  }
  RecordHeader read{static_cast<WORD>(cmn_GetLE16(bytes, 0)), static_cast<WORD>(cmn_GetLE16(bytes, 2)),
                    cmn_GetLE32(bytes, 4)};
  DWORD at = cursor.readPosition;
  DWORD bodyEnd = at + OST_RECORD_HEADER_BYTES + read.length;
  DWORD next = read.distance == 0 ? cursor.end : at + read.distance;
  // A header that points inside its own body or past the side is damage, not data.
  if (bodyEnd > cursor.end || next < bodyEnd || next > cursor.end || (read.distance != 0 && next < at)) return -1;
  cursor.readPosition = at + OST_RECORD_HEADER_BYTES;
  cursor.nextHeader = static_cast<LONG>(next);
  *header = read;
  return 0;
}

// ost_ReadRecordBody: reads the body of the record just read.
// stream (null or not reading: -1), length (0: 0), buffer (null with a length: -1). Returns 0 / -1.
int ost_ReadRecordBody(OutputStream* stream, DWORD length, void* buffer) {
  if (!stream || stream->cursor.state != CUR_READING) return -1;
  if (length == 0) return 0;
  SideCursor& cursor = stream->cursor;
  // The body never reaches into the next header.
  DWORD limit = cursor.nextHeader < 0 ? 0 : static_cast<DWORD>(cursor.nextHeader);
  if (!buffer || limit < cursor.readPosition || length > limit - cursor.readPosition) return -1;
  if (wkf_Seek(&stream->workFile, cursor.readPosition) < 0) return -1;
  if (wkf_Read(&stream->workFile, buffer, length) != static_cast<int>(length)) return -1;
  cursor.readPosition += length;
  return 0;
}
