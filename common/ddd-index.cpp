// The index of a settings database file, built once when its image is
// read: where each header table starts, and each record type's directory
// entries by position and by key. Lookups answer from it with plain loads
// and the statuses a walk of the bytes gives: a directory or table area
// that the bytes cannot hold stays damaged in the index.
#include <new>

#include "ddd-internal.h"

namespace {

bool local_U16(const DddFile* f, uint64_t at, WORD* out) {
  if (at + 2 > f->size) return false;
  const BYTE* p = f->image + at;
  *out = static_cast<WORD>(p[0] | (p[1] << 8));
  return true;
}

bool local_U32(const DddFile* f, uint64_t at, DWORD* out) {
  if (at + 4 > f->size) return false;
  const BYTE* p = f->image + at;
  *out = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
  return true;
}

// The header-table area from offset 224, table by table; a table whose
// count cannot be read and every table behind it stay unreadable.
void local_Tables(const DddFile* f, DddIndex* index) {
  uint64_t at = DDD_TABLES_OFFSET;
  for (int t = 0; t < DDD_TABLE_COUNT; ++t) {
    const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(t)];
    DWORD count = shape.count;
    if (count == 0) {
      WORD stored = 0;
      if (!local_U16(f, at, &stored)) return;
      count = stored;
      at += 2;
    }
    DddTableSpot& spot = index->tables[static_cast<size_t>(t)];
    spot.readable = TRUE;
    spot.at = static_cast<DWORD>(at);
    spot.count = count;
    for (DWORD e = 0; e < count; ++e) {
      DWORD size = shape.size;
      if (size == 0) {
        WORD stored = 0;
        if (!local_U16(f, at, &stored)) return;
        size = stored;
        at += 2;
      }
      if (at + size > f->size) return;
      at += size;
    }
  }
}

// One type's section of the directory.
void local_Section(const DddFile* f, int slot, DddTypeIndex* t) {
  t->state = DDD_INDEX_DAMAGED;
  DWORD length = 0;
  if (!local_U32(f, DDD_TABLES_OFFSET, &length)) return;
  const uint64_t entryAt = static_cast<uint64_t>(DDD_DIRECTORY_BASE) + length + DDD_DIRECTORY_HEAD_SIZE +
                           static_cast<uint64_t>(slot) * DDD_DIRECTORY_ENTRY_SIZE + 3;
  DWORD section = 0;
  // A section outside the image is damage, not absence.
  if (!local_U32(f, entryAt, &section) || static_cast<uint64_t>(section) + 6 > f->size) return;
  WORD count = 0;
  local_U16(f, static_cast<uint64_t>(section) + 4, &count);
  t->count = count;
  const uint64_t first = static_cast<uint64_t>(section) + 6;
  if (static_cast<uint64_t>(count) * DDD_RECORD_ENTRY_SIZE > f->size - first) {
    t->state = DDD_INDEX_SHORT;
    return;
  }
  t->entries.resize(count);
  // Each key's first entry by an open-addressed hash of the key, filled in
  // the one walk over the entries: a later entry with a key already there
  // is not entered (the first of repeated keys wins), whatever the order of
  // the keys in the section.
  size_t capacity = 8;
  while (capacity < 2 * static_cast<size_t>(count)) capacity *= 2;
  t->byKey.assign(capacity, 0);
  t->mask = static_cast<DWORD>(capacity - 1);
  for (WORD i = 0; i < count; ++i) {
    const BYTE* e = f->image + first + static_cast<uint64_t>(i) * DDD_RECORD_ENTRY_SIZE;
    DddDirEntry& d = t->entries[i];
    d.file = e[0];
    d.key = static_cast<WORD>(e[1] | (e[2] << 8));
    d.offset = e[3] | (e[4] << 8) | (e[5] << 16) | (static_cast<DWORD>(e[6]) << 24);
    for (DWORD h = ddd_KeyHash(d.key) & t->mask;; h = (h + 1) & t->mask) {
      DWORD& spot = t->byKey[h];
      if (spot == 0) {
        spot = (static_cast<DWORD>(d.key) << 16) | (static_cast<DWORD>(i) + 1);
        break;
      }
      if ((spot >> 16) == d.key) break;
    }
  }
  t->state = DDD_INDEX_OK;
}

}  // namespace

// ddd_BuildIndex: the index of an open file's image. Returns null without
// memory (or for a file that is not open).
DddIndex* ddd_BuildIndex(const DddFile* file) {
  if (!file || !file->open || !file->image) return nullptr;
  DddIndex* index = new (std::nothrow) DddIndex();
  if (!index) return nullptr;
  local_Tables(file, index);
  for (int slot = 0; slot < DDD_DIRECTORY_TYPES; ++slot) local_Section(file, slot, &index->types[static_cast<size_t>(slot)]);
  return index;
}

// ddd_FreeIndex: frees an index (null ignored).
void ddd_FreeIndex(DddIndex* index) { delete index; }

int ddd_FindEntry(DddFile* dirFile, int type, bool byKey, DWORD index, WORD key, BYTE* fileByte, WORD* foundKey,
                  DWORD* offset) {
  *fileByte = 0;
  *foundKey = 0;
  *offset = 0;
  if (!dirFile || !dirFile->open || !dirFile->index) return DDD_ERR_BAD;
  const int slot = ddd_DirectorySlot(static_cast<uint16_t>(type));
  if (slot < 0) return DDD_ERR_NOT_FOUND;
  const DddTypeIndex& t = dirFile->index->types[static_cast<size_t>(slot)];
  if (t.state == DDD_INDEX_DAMAGED) return DDD_ERR_BAD;
  if (!byKey && (index == 0 || index > t.count)) return index == 0 ? DDD_ERR_BAD : DDD_ERR_NOT_FOUND;
  if (t.state != DDD_INDEX_OK) return DDD_ERR_BAD;
  const DddDirEntry* e = nullptr;
  if (byKey) {
    for (DWORD h = ddd_KeyHash(key) & t.mask;; h = (h + 1) & t.mask) {
      const DWORD spot = t.byKey[h];
      if (spot == 0) return DDD_ERR_NOT_FOUND;
      if ((spot >> 16) == key) {
        e = &t.entries[(spot & 0xFFFF) - 1];
        break;
      }
    }
  } else {
    e = &t.entries[index - 1];
  }
  *fileByte = e->file;
  *foundKey = e->key;
  *offset = e->offset;
  return DDD_OK;
}

// ddd_GetTypeCount: directory entries of a type in file; 0 on failure.
DWORD ddd_GetTypeCount(DddFile* file, int type) {
  if (!file || !file->open || !file->index) return 0;
  const int slot = ddd_DirectorySlot(static_cast<uint16_t>(type));
  if (slot < 0) return 0;
  const DddTypeIndex& t = file->index->types[static_cast<size_t>(slot)];
  return t.state == DDD_INDEX_DAMAGED ? 0 : t.count;
}

// ddd_TableSpot: where table id's elements start (behind a stored count)
// and its count. Returns false for an id out of range or a table the area
// does not reach.
bool ddd_TableSpot(const DddFile* file, int id, DWORD* at, DWORD* count) {
  if (!file || !file->open || !file->index || id < 0 || id >= DDD_TABLE_COUNT) return false;
  const DddTableSpot& spot = file->index->tables[static_cast<size_t>(id)];
  if (!spot.readable) return false;
  *at = spot.at;
  *count = spot.count;
  return true;
}
