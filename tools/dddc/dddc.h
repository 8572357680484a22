// dddc: the settings-database compiler and dumper. Shared declarations of
// its parts: the field schema of every record type, the text codec and the
// byte helpers.
//
// The source, one statement a line ("#" starts a comment outside quotes):
//   codepage 1252|932            code page of the texts that follow
//   file main|linked             which file the header and table lines set
//   header.text|version|model|linked "..." or hex(..)   header.format N
//   header.unread N              bytes 88-91 (each header line once a file)
//   table ID VALUE               fixed count; stored count: table ID [V, V]
//   record TYPE NAME KEY [linked] ... end   one field a line (see kItem...)
//   types unchecked|checked      the typed values of terms (attr, cond,
//                                action) must match the field map's type of
//                                their DDMID, but between these two lines
//   chains open|closed           a condition list that ends open (its last
//                                link not 3 or 4) is warned of, but in the
//                                records between these two lines
//   raw PIECES                   inside a record: the body after the key
//   patch main|linked OFFSET u8|u16|u32 VALUE     truncate main|linked OFFSET
//     OFFSET: N, dir(TYPE), section(TYPE), entry(NAME) or body(NAME), +/-N
// Values: numbers (decimal, 0x hex), @NAME (the record's key, or its 1-based
// index for constraint lists and type-128 values), texts "..." (\xNN raw
// bytes), res(B, S), res(B, S, "fallback"), none, hex(..); typed values
// TYPE:VALUE[#SIZE] (1:1, 3:9, 6:"text", 7:1.5, 7:nan, 128:@table, 4:none);
// bytes as pieces hex(..) fill(COUNT, BYTE).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/ddd-format.h"

using Bytes = std::vector<uint8_t>;

// What a field of a record body is made of.
enum FieldKind {
  FK_U8,
  FK_U16,      // may be a @name (the record's key)
  FK_S16,
  FK_U32,
  FK_TEXT,     // encoded string
  FK_KEYS,     // list of u16 keys (or 1-based indexes)
  FK_PAIR,     // two s16
  FK_PLACE,    // s16 x, s16 y, u16 picture key
  FK_ATTR,     // one attribute element
  FK_REFPAIR,  // u16 referenced type + u16 referenced key
  FK_TYPED,    // one typed value
  FK_BYTES16,  // u16 length + bytes
  FK_BYTES32,  // u32 length + bytes
  FK_SKIP4,    // 4 bytes not read (always zero, no source line)
  // Repeated fields: one source line per element.
  FK_CONDS,     // list of condition elements
  FK_ATTRS,     // list of attribute elements
  FK_TEXTS,     // list of text elements
  FK_TRIPLES,   // list of three s16
  FK_TVALUES,   // list of typed values
  FK_PRESETS,   // list of u16 id + typed value
  FK_NAMES,     // u16 count, count u16 lengths, the encoded bodies
  FK_FONTVALS,  // u16 count, then typed values
  FK_VTVALUES,  // u16 count, then count x stride bytes (stride: previous field)
};

// How a @name inside a field resolves.
enum RefMode {
  RM_KEY,     // the record's key
  RM_INDEX7,  // 1-based index among type-7 records
  RM_INDEX8,  // 1-based index among type-8 records
  RM_INDEX20, // 1-based index among value tables (typed values of type 128)
};

struct FieldDef {
  const char* name;
  FieldKind kind;
  uint32_t gate;  // 0: always present
  RefMode ref;
};

struct TypeDef {
  uint16_t type;
  const char* name;
  std::vector<FieldDef> fields;
};

// The schema of record type t (by number or source name); null when unknown.
const TypeDef* dddc_TypeByNumber(uint16_t type);
const TypeDef* dddc_TypeByName(const std::string& name);
bool dddc_IsRepeated(FieldKind kind);
// dddc_IsFieldName: whether name is a field of some record type.
bool dddc_IsFieldName(const std::string& name);

// Text codec: UTF-8 source text <-> code-page bytes.
bool dddc_Encode(int codePage, const std::string& utf8, Bytes& out);
bool dddc_Decode(int codePage, const Bytes& in, std::string& utf8);

// Little-endian helpers.
inline void put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void set16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
  set16(b, at, v & 0xFFFF);
  set16(b, at + 2, v >> 16);
}

// dddc_CheckValueType: whether the field map takes a value of type for the
// DDMID (as its storage or exposed type). expected: the type the field map
// reads the DDMID as (0 when unknown). The DDMIDs the field map does not
// place, and every DDMID when it cannot be loaded, are unchecked.
constexpr int DDDC_TYPE_OK = 0;
constexpr int DDDC_TYPE_MISMATCH = 1;
constexpr int DDDC_TYPE_UNCHECKED = 2;
int dddc_CheckValueType(uint16_t ddmid, uint8_t type, uint16_t* expected);

// dddc_ReadFile: the whole file; false with why (a folder, or the system's
// reason). dddc_WriteFiles: each file written in full beside its path, then
// renamed into place; false with the path that failed and why, leaving the
// old files as they were.
bool dddc_ReadFile(const std::string& path, Bytes& out, std::string& why);
bool dddc_WriteFiles(const std::vector<std::pair<std::string, const Bytes*>>& files, std::string& failed,
                     std::string& why);

// Entry points of the two halves.
int dddc_Compile(const std::string& sourcePath, const std::string& outPath);
int dddc_Dump(const std::string& mainPath, int codePage, std::string& out);
