// Byte layout of the settings database: the fixed header, the shapes of the
// header tables, the directory's type order and the format-version gates.
// Shared by the reader and by the database compiler so that both agree on
// one copy of these facts.
#pragma once

#include <array>
#include <cstdint>

// File header.
constexpr uint32_t DDD_HEADER_TEXT_OFFSET = 0;
constexpr uint32_t DDD_HEADER_TEXT_SIZE = 64;
constexpr uint32_t DDD_VERSION_TEXT_OFFSET = 64;
constexpr uint32_t DDD_VERSION_TEXT_SIZE = 24;
constexpr uint32_t DDD_FORMAT_VERSION_OFFSET = 92;  // big-endian u32
constexpr uint32_t DDD_MODEL_NAME_OFFSET = 96;
constexpr uint32_t DDD_MODEL_NAME_SIZE = 64;
constexpr uint32_t DDD_LINKED_NAME_OFFSET = 160;
constexpr uint32_t DDD_LINKED_NAME_SIZE = 64;
constexpr uint32_t DDD_TABLES_OFFSET = 224;  // table 0 = length of tables 1..39
constexpr uint32_t DDD_DIRECTORY_BASE = 228;  // + table area length

// The file byte of a directory entry (also the kind of a DddFile).
constexpr uint8_t DDD_FILE_LINKED = 1;
constexpr uint8_t DDD_FILE_MAIN = 2;

// Header tables: a count or element size of 0 means stored in the file
// (a u16 count in front of the table, a u16 size in front of each element).
struct DddTableShape {
  uint16_t count;
  uint16_t size;
};

constexpr int DDD_TABLE_COUNT = 40;

constexpr std::array<DddTableShape, DDD_TABLE_COUNT> ddd_kTableShapes = {{
    {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4},  // 0-9
    {1, 2}, {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0},  // 10-19
    {1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0},  // 20-29
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4},  // 30-39
}};

// Tables whose elements are encoded strings (each behind its stored size).
constexpr bool ddd_IsTextTable(int id) {
  return (id >= 17 && id <= 22) || id == 30 || id == 33 || id == 35 || id == 36;
}

// Record types with a directory section, in directory order.
constexpr int DDD_DIRECTORY_TYPES = 21;
constexpr std::array<uint16_t, DDD_DIRECTORY_TYPES> ddd_kDirectoryTypes = {
    3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};

constexpr uint32_t DDD_DIRECTORY_ENTRY_SIZE = 7;   // 3 unread bytes + u32 offset
constexpr uint32_t DDD_RECORD_ENTRY_SIZE = 7;      // file byte, u16 key, u32 offset
constexpr uint32_t DDD_DIRECTORY_HEAD_SIZE = 6;    // 4 + 2 unread bytes

// The slot of a record type in the directory, or -1 when it has none.
constexpr int ddd_DirectorySlot(uint16_t type) {
  for (int i = 0; i < DDD_DIRECTORY_TYPES; ++i) {
    if (ddd_kDirectoryTypes[static_cast<size_t>(i)] == type) return i;
  }
  return -1;
}

// Format versions at which optional trailing fields appear.
constexpr uint32_t DDD_GATE_256 = 256;
constexpr uint32_t DDD_GATE_512 = 512;
constexpr uint32_t DDD_GATE_768 = 768;
constexpr uint32_t DDD_GATE_1024 = 1024;
constexpr uint32_t DDD_GATE_1280 = 1280;
constexpr uint32_t DDD_GATE_4096 = 4096;
constexpr uint32_t DDD_GATE_FEATURE_WORD1 = 0x1600;

// Typed-value types with special storage.
constexpr uint8_t DDD_VT_FLAG = 1;
constexpr uint8_t DDD_VT_WSTRING = 6;
constexpr uint8_t DDD_VT_FLOAT = 7;
constexpr uint8_t DDD_VT_LONG = 10;
constexpr uint8_t DDD_VT_TABLE = 128;

// Encoded strings: a resource reference ends in u16 library, u16 string, 0.
constexpr uint32_t DDD_RESREF_TAIL = 5;
constexpr uint32_t DDD_RESSTRING_MAX = 511;
