// Growable tables: a zero-filled block of equal elements that grows by the
// initial count, and the block resize under it.
#include <algorithm>
#include <cstring>

#include "wkf.h"

namespace {

bool local_Ready(const GrowableTable* table) { return table && table->elements && table->elementSize; }

bool local_InRange(const GrowableTable* table, DWORD index) { return local_Ready(table) && index < table->capacity; }

}  // namespace

// mem_Resize: a new zero-filled block holding the first bytes of the old
// one; the old block is freed.
// block (null: nothing copied), oldSize, newSize (0: null). Returns the new block, null when it cannot be made
// (the old block is then kept).
void* mem_Resize(void* block, DWORD oldSize, DWORD newSize) {
  if (newSize == 0) return nullptr;
  void* fresh = GlobalAlloc(GPTR, newSize);
  if (!fresh) return nullptr;
  if (block) {
    std::memcpy(fresh, block, std::min(oldSize, newSize));
    GlobalFree(block);
  }
  return fresh;
}

// tab_Init: an empty table (nothing freed).
// table (null: nothing). No result.
void tab_Init(GrowableTable* table) {
  if (table) *table = GrowableTable{};
}

// tab_Create: a zero-filled table of initialCount elements that grows by as many.
// table (null: -1), elementSize and initialCount (0: -1). Returns 0, or -1 with the table emptied.
int tab_Create(GrowableTable* table, WORD elementSize, WORD initialCount) {
  if (!table) return -1;
  tab_Init(table);
  if (elementSize == 0 || initialCount == 0) return -1;
  void* block = GlobalAlloc(GPTR, static_cast<DWORD>(elementSize) * initialCount);
  if (!block) return -1;
  table->capacity = initialCount;
  table->elementSize = elementSize;
  table->growth = initialCount;
  table->elements = static_cast<BYTE*>(block);
  return 0;
}

// tab_Grow: adds the growth step to the capacity, keeping the elements.
// table (null or empty: -1). Returns 0, or -1 with the old block kept (also
// when the capacity would pass 65,535 elements).
int tab_Grow(GrowableTable* table) {
  if (!local_Ready(table) || table->growth == 0) return -1;
  DWORD capacity = table->capacity + table->growth;
  if (capacity > 0xFFFFu) return -1;
  DWORD oldBytes = static_cast<DWORD>(table->capacity) * table->elementSize;
  void* block = mem_Resize(table->elements, oldBytes, capacity * table->elementSize);
  if (!block) return -1;
  table->elements = static_cast<BYTE*>(block);
  table->capacity = static_cast<WORD>(capacity);
  return 0;
}

// tab_Capacity: the capacity in elements.
// table (null: 0). Returns the capacity.
int tab_Capacity(const GrowableTable* table) { return table ? table->capacity : 0; }

// tab_ElementSize: the element size in bytes.
// table (null: 0). Returns the size.
int tab_ElementSize(const GrowableTable* table) { return table ? table->elementSize : 0; }

// tab_Put: stores one element.
// table (null or empty: -1), index (at or past the capacity: -1), element (null: -1). Returns 0 / -1.
int tab_Put(GrowableTable* table, DWORD index, const void* element) {
  if (!local_InRange(table, index) || !element) return -1;
  std::memcpy(table->elements + static_cast<size_t>(index) * table->elementSize, element, table->elementSize);
  return 0;
}

// tab_Get: copies one element out.
// table (null or empty: -1), index (at or past the capacity: -1), element (null: -1). Returns 0 / -1.
int tab_Get(const GrowableTable* table, DWORD index, void* element) {
  if (!local_InRange(table, index) || !element) return -1;
  std::memcpy(element, table->elements + static_cast<size_t>(index) * table->elementSize, table->elementSize);
  return 0;
}

// tab_Fill: sets every byte of one element.
// table (null or empty: -1), index (at or past the capacity: -1), value. Returns 0 / -1.
int tab_Fill(GrowableTable* table, DWORD index, BYTE value) {
  if (!local_InRange(table, index)) return -1;
  std::memset(table->elements + static_cast<size_t>(index) * table->elementSize, value, table->elementSize);
  return 0;
}

// tab_Free: frees the block and empties the table.
// table (null: nothing). No result.
void tab_Free(GrowableTable* table) {
  if (!table) return;
  if (table->elements) GlobalFree(table->elements);
  tab_Init(table);
}
