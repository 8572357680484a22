// The command reader: plays the page commands of one stretch of a stored
// side back into the back end, chunk by chunk, through the static opcode
// tables and one handler per command.
#pragma once

#include "pco.h"
#include "pdev.h"

struct OutputStream;

// Error states of a reader.
constexpr int PCR_OK = 0;
constexpr int PCR_READ_ERROR = -1;
constexpr int PCR_END_OF_DATA = -2;
constexpr int PCR_MALFORMED = -3;
// pcr_Play's answer for a failed command.
constexpr int PCR_COMMAND_FAILED = -4;
// The chunk size of the replay.
constexpr DWORD PCR_CHUNK_BYTES = 1024;

// Lives for one call of pcr_Play.
struct PageCodeReader {
  BYTE* chunk;
  DWORD count;     // bytes in the chunk
  DWORD position;  // next byte to consume
  OutputStream* stream;
  DWORD chunkSize; // what one refill asks for
  int error;
  DWORD consumed;  // bytes consumed since the reader was set up
  // The bytes of the command being read, kept while the stream also
  // records (mode 4) so a played command can be written after it succeeded.
  BYTE* echo;
  DWORD echoCount;
  DWORD echoCapacity;
  BOOL echoing;
  BOOL echoFailed;
};

// pcr_Play: plays the current stretch of the side being read.
// stream, chunk size (0: 1), chunk buffer of that size. Returns 0 at the
// stretch's end, -1 read error, -3 malformed or cut command, -4 failed command.
int pcr_Play(OutputStream* stream, DWORD chunkSize, BYTE* buffer);

// pcr_Refill: re-reads the chunk from the first unconsumed byte.
// reader. Returns the bytes now in the chunk, or -1 (error state -2 at the
// stretch's end, -1 for a failed read).
int pcr_Refill(PageCodeReader* reader);

// Operand readers: big-endian values; each answers 0 or -1.
int pcr_ReadByte(PageCodeReader* reader, BYTE* value);
int pcr_ReadU16(PageCodeReader* reader, WORD* value);
int pcr_ReadU24(PageCodeReader* reader, DWORD* value);
int pcr_ReadU32(PageCodeReader* reader, DWORD* value);
// A u32 taken as a float's bit pattern.
int pcr_ReadFloat(PageCodeReader* reader, float* value);
// One gray byte g, widened to g * 0x010101.
int pcr_ReadGray(PageCodeReader* reader, DWORD* value);
int pcr_ReadBytes(PageCodeReader* reader, void* destination, DWORD count);
int pcr_ReadU16Array(PageCodeReader* reader, WORD* destination, DWORD count);
// A variable-length signed value kept to 16 bits; answers the bytes read or -1.
int pcr_ReadVint(PageCodeReader* reader, SHORT* value);
// Three vints; answers the bytes read or -1.
int pcr_ReadVintTriple(PageCodeReader* reader, SHORT values[3]);

// The bytes of the stretch not yet consumed (in the chunk and still in the
// side before its next record header); bounds a block a command announces.
// reader (null: 0).
DWORD pcr_Remaining(const PageCodeReader* reader);

// The handlers, one per command of the opcode list: (stream, reader) ->
// the operand bytes consumed, or -1.
#define PCR_DECLARE_HANDLER(id, group, second, written, layout) \
  int pcr_Cmd##id(OutputStream* stream, PageCodeReader* reader);
PCO_FOR_EACH_ROW(PCR_DECLARE_HANDLER)
#undef PCR_DECLARE_HANDLER
