// The constraint engine's growable DDMID lists, the priority of conflict
// kinds and the conflict result record.
#include <algorithm>
#include <array>
#include <cstring>

#include "common/cst.h"
#include "platform/platform.h"

namespace {

struct KindPriority {
  WORD kind;
  int priority;
};

constexpr std::array<KindPriority, 16> kPriorities = {{
    {6, 900}, {1, 800}, {7, 700}, {8, 600}, {15, 590}, {14, 580}, {12, 555}, {10, 550},
    {13, 545}, {11, 540}, {2, 500}, {5, 400}, {3, 300}, {9, 270}, {4, 200}, {0, 100},
}};

WORD* local_Alloc(size_t entries) {
  return static_cast<WORD*>(GlobalAlloc(GPTR, entries * sizeof(WORD)));
}

// The capacity a list of count entries has under the growth rule.
size_t local_Capacity(WORD initial, WORD count) {
  if (count <= initial) return initial;
  size_t extra = count - initial;
  return initial + (extra + CST_GROWTH - 1) / CST_GROWTH * CST_GROWTH;
}

// Copies one list of from into to's own storage.
bool local_CopyList(WORD initial, WORD* inlineTo, WORD** to, WORD* countTo, const WORD* from, WORD count) {
  *to = inlineTo;
  *countTo = 0;
  if (count == 0) return true;
  if (count <= initial) {
    std::copy(from, from + count, inlineTo);
  } else {
    WORD* heap = local_Alloc(local_Capacity(initial, count));
    if (!heap) return false;
    std::copy(from, from + count, heap);
    *to = heap;
  }
  *countTo = count;
  return true;
}

}  // namespace

// cst_AddId: adds id to the list unless present, growing it past its inline
// buffer in steps of 5. Returns 0, 2 out of memory, 1 bad arguments.
int cst_AddId(WORD id, WORD initialCapacity, WORD** list, WORD* count) {
  if (!list || !*list || !count || initialCapacity == 0) return 1;
  WORD* entries = *list;
  for (WORD i = 0; i < *count; ++i) {
    if (entries[i] == id) return 0;
  }
  size_t capacity = *count < initialCapacity ? initialCapacity : local_Capacity(initialCapacity, *count);
  if (*count >= capacity) {
    WORD* grown = local_Alloc(capacity + CST_GROWTH);
    if (!grown) {
      // The freed array must not stay reachable through the list.
      if (*count > initialCapacity) {
        GlobalFree(entries);
        *list = nullptr;
      }
      *count = 0;
      return 2;
    }
    std::copy(entries, entries + *count, grown);
    if (*count > initialCapacity) GlobalFree(entries);
    *list = grown;
  }
  (*list)[(*count)++] = id;
  return 0;
}

// cst_AddIds: adds n ids in turn. Returns 0 or the first failure.
// ids: n entries (null only for n 0).
int cst_AddIds(WORD initialCapacity, WORD** list, WORD* count, const WORD* ids, int n) {
  if (n > 0 && !ids) return 1;
  for (int i = 0; i < n; ++i) {
    int s = cst_AddId(ids[i], initialCapacity, list, count);
    if (s != 0) return s;
  }
  return 0;
}

// cst_AddUnique: adds id to a zero-terminated list of capacity entries.
// Returns 1 added or present, 0 when full or for bad arguments.
BOOL cst_AddUnique(WORD id, WORD* list, int capacity) {
  if (!list || capacity < 2 || id == 0) return FALSE;
  int i = 0;
  for (; i < capacity - 1 && list[i] != 0; ++i) {
    if (list[i] == id) return TRUE;
  }
  if (i >= capacity - 1) return FALSE;
  list[i] = id;
  list[i + 1] = 0;
  return TRUE;
}

// cst_FreeIdList: frees a grown list and points it back at its inline buffer.
// initialCapacity: the inline buffer's entries; null arguments are ignored.
void cst_FreeIdList(WORD initialCapacity, WORD* inlineBuffer, WORD** list, WORD* count) {
  if (!list || !count) return;
  if (*list && *list != inlineBuffer && *count > initialCapacity) GlobalFree(*list);
  *list = inlineBuffer;
  *count = 0;
}

// cst_StatusPriority: the priority of a kind; 0 for unlisted kinds.
// status: a conflict kind, or 0 (100).
int cst_StatusPriority(WORD status) {
  for (const KindPriority& row : kPriorities) {
    if (row.kind == status) return row.priority;
  }
  return 0;
}

// cst_SetStatus: keeps the kind of highest priority. code 0 or an unlisted
// kind never replaces the status.
WORD cst_SetStatus(WORD status, WORD code) {
  if (code == 0) return status;
  int next = cst_StatusPriority(code);
  if (next == 0) return status;
  return next > cst_StatusPriority(status) ? code : status;
}

// cst_AllocResult: a cleared result with inline lists; null without memory.
// No arguments. Free it with cst_FreeResult.
ConflictResult* cst_AllocResult(void) {
  auto* r = static_cast<ConflictResult*>(GlobalAlloc(GPTR, sizeof(ConflictResult)));
  if (!r) return nullptr;
  r->list7 = r->inline7;
  r->list8 = r->inline8;
  r->related = r->relatedInline;
  return r;
}

// cst_ResetResult: frees grown lists and clears the result (null ignored).
// result: the record to clear; its lists point inline again.
void cst_ResetResult(ConflictResult* result) {
  if (!result) return;
  if (result->list7 && result->list7 != result->inline7) GlobalFree(result->list7);
  if (result->list8 && result->list8 != result->inline8) GlobalFree(result->list8);
  if (result->related && result->related != result->relatedInline) GlobalFree(result->related);
  memset(result, 0, sizeof *result);
  result->list7 = result->inline7;
  result->list8 = result->inline8;
  result->related = result->relatedInline;
}

// cst_CopyResult: to becomes a copy of from with its own arrays.
// Returns 1, or 0 (to reset) for null arguments or no memory.
BOOL cst_CopyResult(ConflictResult* to, const ConflictResult* from) {
  if (!to || !from || to == from) return FALSE;
  cst_ResetResult(to);
  to->reserved = from->reserved;
  to->status = from->status;
  to->involvedBits = from->involvedBits;
  bool ok = local_CopyList(CST_RECORD_INLINE, to->inline7, &to->list7, &to->count7, from->list7, from->count7) &&
            local_CopyList(CST_RECORD_INLINE, to->inline8, &to->list8, &to->count8, from->list8, from->count8) &&
            local_CopyList(CST_RELATED_INLINE, to->relatedInline, &to->related, &to->relatedCount, from->related,
                           from->relatedCount);
  if (!ok) {
    cst_ResetResult(to);
    return FALSE;
  }
  return TRUE;
}

// cst_FreeResult: frees the lists and the record (null ignored).
// result: from cst_AllocResult; null is ignored.
void cst_FreeResult(ConflictResult* result) {
  if (!result) return;
  cst_ResetResult(result);
  GlobalFree(result);
}
