// Private to the settings-database reader: what its own files share
// (bound-checked reads at a file's position, directory lookups and the
// record allocation by type). Other modules use common/ddd.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/units.h"

// ------------------------------------------------------------------ views

// u16 keys (or record indexes) left in the image.
struct DddKeyList {
  const BYTE* at = nullptr;
  WORD count = 0;
  WORD get(WORD i) const { return static_cast<WORD>(at[2 * i] | (at[2 * i + 1] << 8)); }
};

// The fields of an item body without its texts.
struct DddItemView {
  WORD key = 0;
  BYTE valueType = 0;
  WORD defaultOption = 0;
  WORD sizeKey = 0;
  DddKeyList options, list2, list3;
  WORD iconKey = 0;
};

// The fields of an option body without its texts; the value stays in the
// image (valueAt: its type byte; payload: behind its size word).
struct DddOptionView {
  DddFile* source = nullptr;
  WORD key = 0;
  WORD refType = 0;
  WORD refKey = 0;
  WORD sizeKey = 0;  // full reading only
  DddKeyList list1, list2;
  DWORD valueAt = 0;
  BYTE valueType = 0;
  WORD valueSize = 0;
  const BYTE* payload = nullptr;
  WORD iconKey = 0;
};

int ddd_ViewItem(DddFile* source, DWORD offset, DddItemView* out);
int ddd_ViewOption(int mode, DddFile* source, DWORD offset, DddOptionView* out);
int ddd_ViewValue(const DddOptionView& option, DddValue* out);

// ------------------------------------------------------------- borrowing

// The shelf behind the borrowing calls of ddd.h (see ddd-shelf.cpp).

// ddd_LocateItemRecord: the file, offset and type of the record that
// ddd_GetItemRecord would parse; status 1 for the model name.
int ddd_LocateItemRecord(int mode, DddFile* main, DddFile* linked, DDMID id, const void* value, DddFile** holder,
                         DWORD* offset, int* type);

// ddd_FreeShelf: frees a shelf and its records (null ignored).
void ddd_FreeShelf(DddShelf* shelf);

// Reads at file->pos; each fails (false) without moving when the bytes are
// not all inside the image.
bool ddd_ReadU8(DddFile* file, BYTE* out);
bool ddd_ReadU16(DddFile* file, WORD* out);
bool ddd_ReadU32(DddFile* file, DWORD* out);
bool ddd_Skip(DddFile* file, DWORD n);
// Bytes from the position to the end of the image.
DWORD ddd_Left(const DddFile* file);

// ------------------------------------------------------------------ index

// A directory entry as the file holds it.
struct DddDirEntry {
  BYTE file;
  WORD key;
  DWORD offset;
};

constexpr BYTE DDD_INDEX_DAMAGED = 0;  // the type entry or its count cannot be read
constexpr BYTE DDD_INDEX_OK = 1;
constexpr BYTE DDD_INDEX_SHORT = 2;    // the count is read, the entries run past the end

// One record type's section: its entries in file order and, by key, the
// first entry of each key: an open-addressed table (linear probing from
// ddd_KeyHash) of key << 16 | position + 1, 0 for a free place.
struct DddTypeIndex {
  BYTE state = DDD_INDEX_DAMAGED;
  WORD count = 0;
  std::vector<DddDirEntry> entries;
  std::vector<DWORD> byKey;
  DWORD mask = 0;  // byKey's size - 1 (a power of two, at least twice the entries)
};

// The place a key's probe starts from, before the mask.
constexpr DWORD ddd_KeyHash(WORD key) { return (static_cast<DWORD>(key) * 0x9E3779B1u) >> 12; }

// Where a header table's elements start, behind a stored count.
struct DddTableSpot {
  BOOL readable = FALSE;  // the area reaches the table and its count
  DWORD at = 0;
  DWORD count = 0;
};

struct DddIndex {
  std::array<DddTypeIndex, DDD_DIRECTORY_TYPES> types;
  std::array<DddTableSpot, DDD_TABLE_COUNT> tables;
};

// An image shared by the opens of an unchanged file (see ddd-images.cpp):
// its bytes and index, and the stamp of the file they were read from.
struct DddSharedImage {
  std::u16string path;
  CmnFileStamp stamp{};
  std::vector<BYTE> bytes;
  DddIndex* index = nullptr;
  ULONGLONG generation = 0;  // given when it is shared; 0: private to one open
  int users = 0;
};

DddSharedImage* ddd_FindSharedImage(const WCHAR* path, const CmnFileStamp& stamp);
DddSharedImage* ddd_NewSharedImage(const WCHAR* path, const CmnFileStamp& stamp, DWORD size);
void ddd_AddSharedImage(DddSharedImage* image);
void ddd_ReleaseSharedImage(DddSharedImage* image);

// ddd_BuildIndex: the index of an open file's image; null without memory.
DddIndex* ddd_BuildIndex(const DddFile* file);
// ddd_FreeIndex: frees an index (null ignored).
void ddd_FreeIndex(DddIndex* index);
// ddd_TableSpot: the start and count of header table id; false when the
// table area does not reach it (or id is out of range).
bool ddd_TableSpot(const DddFile* file, int id, DWORD* at, DWORD* count);

// The directory entry of a type in dirFile's directory, by 1-based index
// (byKey false) or by key. Status 0 with the entry's file byte, key and body
// offset; 2 not found; 1 damaged.
int ddd_FindEntry(DddFile* dirFile, int type, bool byKey, DWORD index, WORD key, BYTE* fileByte, WORD* foundKey,
                  DWORD* offset);
// Parses the body that an entry names: fileByte 2 in main, 1 in linked.
int ddd_ParseEntry(int mode, DddFile* main, DddFile* linked, BYTE fileByte, DWORD offset, int type,
                   DddRecord** out);
// The main file of any file (itself for a main file).
DddFile* ddd_MainOf(DddFile* file);
// A zero-filled GlobalAlloc block.
void* ddd_Alloc(size_t bytes);

// ddd_TraceDamage: with tracing on, one trace line naming the file at path
// and the first record of it that cannot be read (none when all can).
void ddd_TraceDamage(const WCHAR* path, const DddFile* file);
