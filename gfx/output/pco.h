// The page command stream's opcodes: one row per command, in the reader's
// row order of its group. The same list gives the writers their opcode
// bytes, the reader its dispatch tables and handlers, and documents each
// command's operand layout (multi-byte values big-endian, no padding).
#pragma once

#include "pdev.h"

// One X-macro list ties each command's index, opcode bytes, operand layout and handler together,
// so writing and reading cannot drift apart. It expands here into the PcoCommand values and in
// pco-tables.cpp into constexpr rows, which need no start-up order and hold no changing state.
// Writing goes from a PcoCommand through pco_Opcode to two bytes. Reading goes the other way: the
// first byte picks a group through firstMap, the second picks a row through that group's
// secondMap, and the row gives the handler. The table builder relies on the commands of a group
// standing next to each other in the list.
struct OutputStream;
// PcoHandler uses both stream types through pointers alone, so these declarations are enough and
// the header needs neither ost.h nor pcr.h.
struct PageCodeReader;

// X(id, group letter, second byte, written by the writers, operands)
#define PCO_FOR_EACH_ROW(X)                                                                                     \
  X(Aa, 'A', 'a', 1, "f32 x 6 transform")                                                                       \
  X(AB, 'A', 'B', 1, "i16 left, top, right, bottom")                                                            \
  X(Ab, 'A', 'b', 1, "f32 left, top, right, bottom")                                                            \
  X(AC, 'A', 'C', 1, "")                                                                                        \
  X(AD, 'A', 'D', 1, "u16 width")                                                                               \
  X(Ad, 'A', 'd', 1, "f32 width")                                                                               \
  X(AE, 'A', 'E', 1, "byte cap")                                                                                \
  X(AF, 'A', 'F', 1, "byte join")                                                                               \
  X(AG, 'A', 'G', 1, "byte limit")                                                                              \
  X(Ag, 'A', 'g', 1, "f32 limit")                                                                               \
  X(AH, 'A', 'H', 1, "byte type; type 6: u16 offset, byte n, u16 x n")                                          \
  X(Ah, 'A', 'h', 1, "byte type; type 6: f32 offset, byte n, f32 x n")                                          \
  X(AI, 'A', 'I', 1, "byte")                                                                                    \
  X(AJ, 'A', 'J', 1, "byte fill mode")                                                                          \
  X(AK, 'A', 'K', 1, "byte draw mode")                                                                          \
  X(AL, 'A', 'L', 1, "byte selector, u32 rop")                                                                  \
  X(AM, 'A', 'M', 1, "byte target, colour")                                                                     \
  X(AN, 'A', 'N', 1, "i16 x, y, byte target, colour, byte hatch, byte background mode, colour")                 \
  X(An, 'A', 'n', 1, "f32 x, y, then as AN")                                                                    \
  X(AO, 'A', 'O', 1, "i16 x, y, byte target, colour, byte 1, u16 w, h, rows, byte background mode, colour")     \
  X(Ao, 'A', 'o', 1, "f32 x, y, then as AO")                                                                    \
  X(AP, 'A', 'P', 1, "i16 x, y, byte target, kind, bits, u16 w, h, byte, u32 n, bytes(n)")                      \
  X(AQ, 'A', 'Q', 0, "unsupported")                                                                             \
  X(AR, 'A', 'R', 1, "")                                                                                        \
  X(BA, 'B', 'A', 1, "")                                                                                        \
  X(BB, 'B', 'B', 1, "i16 x, y")                                                                                \
  X(Bb, 'B', 'b', 1, "f32 x, y")                                                                                \
  X(BC, 'B', 'C', 1, "")                                                                                        \
  X(BD, 'B', 'D', 1, "")                                                                                        \
  X(BP, 'B', 'P', 1, "u16 n, n x (i16 x, y)")                                                                   \
  X(Bp, 'B', 'p', 1, "u16 n, n x (f32 x, y)")                                                                   \
  X(Bu, 'B', 'u', 1, "u16 n, n x 3 x (f32 x, y)")                                                               \
  X(BV, 'B', 'V', 0, "i16 a, b")                                                                                \
  X(Bv, 'B', 'v', 0, "f32 a, b")                                                                                \
  X(Br, 'B', 'r', 0, "f32 x 6")                                                                                 \
  X(Bs, 'B', 's', 0, "f32 x 6")                                                                                 \
  X(Bo, 'B', 'o', 0, "f32 x 6")                                                                                 \
  X(Bw, 'B', 'w', 0, "f32 x 6")                                                                                 \
  X(B0, 'B', '0', 0, "unsupported")                                                                             \
  X(CA, 'C', 'A', 0, "u16 n, i16 x (2 n + 2)")                                                                  \
  X(Ca, 'C', 'a', 0, "u16 n, f32 x (2 n + 2)")                                                                  \
  X(CG, 'C', 'G', 1, "i16 x1, y1, x2, y2")                                                                      \
  X(Cg, 'C', 'g', 1, "f32 x1, y1, x2, y2")                                                                      \
  X(Cb, 'C', 'b', 0, "f32 x 5")                                                                                 \
  X(Cc, 'C', 'c', 1, "f32 x 6")                                                                                 \
  X(Cd, 'C', 'd', 0, "f32 x 6")                                                                                 \
  X(Ce, 'C', 'e', 0, "f32 x 5")                                                                                 \
  X(Cf, 'C', 'f', 0, "u16 n, f32 x, y, n x f32 x 6")                                                            \
  X(Ch, 'C', 'h', 0, "f32 x 6")                                                                                 \
  X(Cj, 'C', 'j', 0, "f32 x 6")                                                                                 \
  X(CComma, 'C', ',', 0, "u16 n, n x vint (dx1, dy, dlen)")                                                     \
  X(CBang, 'C', '!', 0, "unsupported")                                                                          \
  X(Cp, 'C', 'p', 1, "f32 x, y, u16 w, h, byte polarity, f32 x 6, u32 n, bytes(n)")                             \
  X(Cq, 'C', 'q', 1, "f32 x, y, f32 x 6, u16 w, h, byte mask kind [2: byte, u32 m], byte source kind "         \
                     "[2: byte format [8-11: byte bits, u16 entries, u16 p, bytes(p)], byte, bits, byte, u32 k, " \
                     "bytes(m), bytes(k)]")                                                                     \
  X(DE, 'D', 'E', 1, "f32 x, y, u32 value, 4 bytes, u32 N little-endian, bytes(N - 8)")                         \
  X(DA, 'D', 'A', 0, "u32 x 5, byte x 8, byte n, bytes(n), byte, byte")                                         \
  X(DC, 'D', 'C', 0, "f32 x, y, byte, u16 n, u32 x n, u16 L, bytes(L), byte, u16, u16, u16 kind, "             \
                     "1 byte (kind 3) or 3, u16, u32 x 4")                                                      \
  X(DD, 'D', 'D', 0, "as DC")                                                                                   \
  X(DH, 'D', 'H', 0, "u32, block with its own u32 length first")                                                \
  X(DI, 'D', 'I', 0, "i16, i16, u32")                                                                           \
  X(Db, 'D', 'b', 0, "unsupported")                                                                             \
  X(DF, 'D', 'F', 0, "unsupported")                                                                             \
  X(DL, 'D', 'L', 0, "unsupported")                                                                             \
  X(DM, 'D', 'M', 0, "unsupported")                                                                             \
  X(EA, 'E', 'A', 1, "byte job mode, u16 a, b")                                                                 \
  X(EB, 'E', 'B', 1, "")                                                                                        \
  X(Ec, 'E', 'c', 1, "bytes(48), bytes(540), bytes(20)")                                                        \
  X(ED, 'E', 'D', 1, "")                                                                                        \
  X(FA, 'F', 'A', 1, "byte (not used), u16 resolution")                                                         \
  X(FB, 'F', 'B', 1, "")                                                                                        \
  X(FF, 'F', 'F', 1, "byte flags (bit 2, bit 0)")                                                               \
  X(Fa, 'F', 'a', 0, "unsupported")

// Index of each command in the list above.
enum PcoCommand : BYTE {
// Just the id is used here. Ids differ by case, so PCO_AB and PCO_Ab are separate commands, and
// the second bytes ',' and '!' are spelled CComma and CBang because an identifier cannot hold
// them.
#define PCO_ENUM_ROW(id, group, second, written, layout) PCO_##id,
  // No value is given explicitly, so a command's position is its number: PCO_Aa is 0, PCO_BA is 24
  // after the 24 rows of group A, and PCO_Fa is 71. pco-tables.cpp expands the same list in the
  // same order, which is what lets kList be indexed directly by command. Moving a row renumbers
  // commands but leaves their opcode bytes alone.
  PCO_FOR_EACH_ROW(PCO_ENUM_ROW)
#undef PCO_ENUM_ROW
  PCO_COMMAND_COUNT
};
// Adding or removing a row stops the build here until the total is updated. The group's count in
// pco-tables.cpp has to change with it, in kRowCounts, in the assertion on local_CountRows and in
// kTables: one more D command makes 10 into 11 and 72 into 73.
static_assert(PCO_COMMAND_COUNT == 72);

// A command's handler: reads its operands from the reader, calls the back
// end; answers the operand bytes consumed, or -1.
using PcoHandler = int (*)(OutputStream* stream, PageCodeReader* reader);

// The part of a list row that dispatch needs; the written flag and the layout text stay behind in
// kList.
struct PcoRow {
  // Comes from the same list field that fills secondMap, so for row r of a group secondMap[second]
  // is r + 1. This holds while second bytes are unique within their group; a duplicate would
  // overwrite the earlier map entry.
  BYTE second;      // the expected second byte
  // Set for unsupported commands too; their handlers return -1. A result of 0 is a success, as for
  // AC, which has no operands, so failure has to be tested as a negative value.
  PcoHandler handler;
};

// Must stay 0: the map is zero-filled first, so bytes that are given no group end up with this
// code.
constexpr BYTE PCO_GROUP_INVALID = 0;
// Given to byte 0 alone. It has no entry in groups, so it has to be handled before a group index
// is computed.
constexpr BYTE PCO_GROUP_PADDING = 1;
// Subtracting this from a group code gives the index into groups: "C" has code 4 and uses
// groups[2]. Codes 0 and 1 must be sorted out first, or the index falls below the array.
constexpr BYTE PCO_GROUP_FIRST = 2;  // "A"; "F" is 7
constexpr int PCO_GROUP_COUNT = 6;

// Points into static constexpr arrays, so nothing here is owned or freed. Example in group A:
// second byte 'C' maps to row 4, which is rows[3], the handler of AC.
struct PcoGroup {
  // Covers any byte value, so a lookup needs no range check. Case matters: in group A 'B' is row 2
  // and 'b' is row 3.
  const BYTE* secondMap;  // 256 entries: 0 invalid, else the row number (1-based)
  // A row number of 0 has to be rejected before the subtraction, since it would address the
  // element before the array.
  const PcoRow* rows;     // rows[row - 1]
  // Equals the largest number stored in secondMap, 24 for group A and 4 for group F.
  BYTE rowCount;
};

// Holds both lookup steps. For the bytes "Cq", firstMap gives 4, hence groups[2]; its secondMap
// gives 15, hence rows[14] and the handler pcr_CmdCq.
struct PageCodeOpcodeTables {
  // Non-zero just for byte 0 and the capitals 'A' to 'F'; a lower-case first byte is invalid.
  const BYTE* firstMap;  // 256 entries: group code
  // In letter order, matching the codes firstMap hands out; reordering one without the other would
  // send commands to the wrong group's handlers.
  PcoGroup groups[PCO_GROUP_COUNT];
};

// The one static set of dispatch tables.
const PageCodeOpcodeTables& pco_Tables();

// The two opcode bytes of a command (command out of range: "\0\0").
struct PcoOpcode {
  // The 0 returned for an out-of-range command cannot be mistaken for a group letter; firstMap
  // classes it as padding.
  BYTE first;
  // Has meaning only together with the first byte: 'A' ends BA, CA, DA, EA and FA.
  BYTE second;
};
// Indexes kList directly, so PCO_BA reads row 24 and yields 'B', 'A'. The range check matters
// because the enum is a BYTE and can carry values from 72 to 255, PCO_COMMAND_COUNT among them.
PcoOpcode pco_Opcode(PcoCommand command);
// Whether the writers produce the command (out of range: false).
bool pco_IsWritten(PcoCommand command);
// The command's operand layout as documented above (out of range: "").
const char* pco_Layout(PcoCommand command);
