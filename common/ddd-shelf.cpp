// The shelf of a database open: records parsed once and lent to readers
// that only look at them, keyed by parse mode, type and the place of their
// body. See ddd-internal.h for what a borrower may do.
#include <atomic>
#include <new>
#include <unordered_map>
#include <vector>

#include "ddd-internal.h"
#include "platform/platform.h"

struct DddShelf {
  UINT codePage = 0;
  ULONGLONG generation = 0;  // names this shelf among every one made (ddd_ShelfGeneration)
  std::unordered_map<uint64_t, DddRecord*> records;
  // The records lent by position, [parse mode != 0][directory slot][index
  // - 1]: a position of the open file names the same record until it goes.
  std::vector<DddRecord*> byPosition[2][DDD_DIRECTORY_TYPES];
  ~DddShelf() {
    for (auto& entry : records) ddd_FreeRecord(&entry.second, -1);
  }
};

namespace {

std::atomic<ULONGLONG> g_shelvesMade{0};

uint64_t local_Key(int mode, int type, BYTE fileByte, DWORD offset) {
  return (static_cast<uint64_t>(mode != 0) << 50) | (static_cast<uint64_t>(type & 0xFFFF) << 34) |
         (static_cast<uint64_t>(fileByte & 3) << 32) | offset;
}

// The shelf of the open main belongs to, made when first needed and made
// anew after a change of code page; null without memory.
DddShelf* local_Shelf(DddFile* main) {
  DddStringCache* cache = main && main->open ? ddd_MainOf(main)->cache : nullptr;
  if (!cache) return nullptr;
  const UINT codePage = GetACP();
  if (cache->shelf && cache->shelf->codePage != codePage) {
    ddd_FreeShelf(cache->shelf);
    cache->shelf = nullptr;
  }
  if (!cache->shelf) {
    cache->shelf = new (std::nothrow) DddShelf();
    if (cache->shelf) {
      cache->shelf->codePage = codePage;
      cache->shelf->generation = ++g_shelvesMade;
    }
  }
  return cache->shelf;
}

// The record an entry names, parsed on its first borrowing.
int local_BorrowEntry(int mode, DddFile* main, DddFile* linked, BYTE fileByte, DWORD offset, int type,
                      DddRecord** out) {
  *out = nullptr;
  DddShelf* shelf = local_Shelf(main);
  if (!shelf) return DDD_ERR_NO_MEMORY;
  const uint64_t key = local_Key(mode, type, fileByte, offset);
  auto it = shelf->records.find(key);
  if (it != shelf->records.end()) {
    *out = it->second;
    return DDD_OK;
  }
  DddRecord* rec = nullptr;
  int s = ddd_ParseEntry(mode, main, linked, fileByte, offset, type, &rec);
  if (s != DDD_OK) return s;
  shelf->records.emplace(key, rec);
  *out = rec;
  return DDD_OK;
}

}  // namespace

void ddd_FreeShelf(DddShelf* shelf) { delete shelf; }

ULONGLONG ddd_ShelfGeneration(DddFile* main) {
  const DddShelf* shelf = local_Shelf(main);
  return shelf ? shelf->generation : 0;
}

namespace {

// The directory entry of the type by index or by key, lent from the shelf.
int local_BorrowFound(int mode, DddFile* main, DddFile* linked, int type, bool byKey, DWORD index, WORD key,
                      DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  const int slot = !byKey && index > 0 && index <= 0xFFFF ? ddd_DirectorySlot(static_cast<uint16_t>(type)) : -1;
  if (slot >= 0) {
    DddShelf* shelf = local_Shelf(main);
    const std::vector<DddRecord*>* lent = shelf ? &shelf->byPosition[mode != 0][slot] : nullptr;
    if (lent && index <= lent->size() && (*lent)[index - 1]) {
      *out = (*lent)[index - 1];
      return DDD_OK;
    }
  }
  BYTE file = 0;
  WORD found = 0;
  DWORD offset = 0;
  int status = ddd_FindEntry(main, type, byKey, index, key, &file, &found, &offset);
  if (status == DDD_OK) status = local_BorrowEntry(mode, main, linked, file, offset, type, out);
  if (status == DDD_OK && slot >= 0) {
    // On the shelf the record was lent from (made anew after a change of
    // code page, its positions go with it).
    if (DddShelf* shelf = local_Shelf(main)) {
      std::vector<DddRecord*>& lent = shelf->byPosition[mode != 0][slot];
      if (lent.size() < index) lent.resize(index, nullptr);
      lent[index - 1] = *out;
    }
  }
  return status;
}

}  // namespace

int ddd_BorrowNthRecord(int mode, DddFile* main, DddFile* linked, int type, DWORD index, DddRecord** out) {
  return local_BorrowFound(mode, main, linked, type, false, index, 0, out);
}

int ddd_BorrowRecordByKey(int mode, DddFile* main, DddFile* linked, int type, WORD key, DddRecord** out) {
  return local_BorrowFound(mode, main, linked, type, true, 0, key, out);
}

int ddd_BorrowItemRecord(int mode, DddFile* main, DddFile* linked, DDMID id, const void* value, DddRecord** out,
                         int* type) {
  if (type) *type = 0;
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  DddFile* holder = nullptr;
  DWORD offset = 0;
  int recordType = 0;
  int s = ddd_LocateItemRecord(mode, main, linked, id, value, &holder, &offset, &recordType);
  if (s != DDD_OK) return s;
  s = local_BorrowEntry(mode, main, linked, static_cast<BYTE>(holder->kind), offset, recordType, out);
  if (s == DDD_OK && type) *type = (*out)->type;
  return s;
}
