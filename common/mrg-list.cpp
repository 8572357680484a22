// The printer's paper-margin array (chunked printer data), the in-memory
// list, and the conversions between the stored and the callers' orders.
#include <cstring>
#include <vector>

#include "common/margins.h"
#include "common/spl.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

bool local_KindKnown(int kind) { return kind == MRG_KIND_SWAP_LAST || kind == MRG_KIND_SWAP_PAIRS; }

// The exchange of a kind; each is its own inverse.
MarginRect local_Exchange(int kind, const MarginRect& in) {
  if (kind == MRG_KIND_SWAP_LAST) return MarginRect{in.m1, in.m2, in.m4, in.m3};
  return MarginRect{in.m3, in.m4, in.m1, in.m2};
}

PaperMarginEntry local_ReadEntry(std::span<const std::byte> bytes, size_t at) {
  auto v = [&](size_t o) { return static_cast<LONG>(usr_GetLe(bytes, at + o, 4)); };
  return PaperMarginEntry{static_cast<WORD>(usr_GetLe(bytes, at, 2)), static_cast<WORD>(usr_GetLe(bytes, at + 2, 2)),
                          MarginRect{v(4), v(8), v(12), v(16)}};
}

void local_WriteEntry(std::span<std::byte> bytes, size_t at, const PaperMarginEntry& e) {
  usr_PutLe(bytes, at, 2, e.paperCode);
  usr_PutLe(bytes, at + 2, 2, 0);
  usr_PutLe(bytes, at + 4, 4, static_cast<DWORD>(e.margin.m1));
  usr_PutLe(bytes, at + 8, 4, static_cast<DWORD>(e.margin.m2));
  usr_PutLe(bytes, at + 12, 4, static_cast<DWORD>(e.margin.m3));
  usr_PutLe(bytes, at + 16, 4, static_cast<DWORD>(e.margin.m4));
}

}  // namespace

// mrg_LoadMarginArray: the printer's array as a new list.
// printer: an open printer. Null only without memory.
PaperMarginList* mrg_LoadMarginArray(HANDLE printer) {
  PaperMarginList* list = static_cast<PaperMarginList*>(GlobalAlloc(GPTR, sizeof(PaperMarginList)));
  if (!list) return nullptr;
  DWORD size = 0;
  void* holder = nullptr;
  if (!spl_GetChunkedData(printer, &size, SPL_KIND_PAPERMARGINS, 0, &holder, FALSE) || !holder) return list;
  std::span<const std::byte> bytes(static_cast<const std::byte*>(holder), size);
  DWORD count = size / MRG_ENTRY_BYTES;
  if (count) {
    list->entries = static_cast<PaperMarginEntry*>(GlobalAlloc(GPTR, count * sizeof(PaperMarginEntry)));
    if (list->entries) {
      for (DWORD i = 0; i < count; ++i) list->entries[i] = local_ReadEntry(bytes, size_t{i} * MRG_ENTRY_BYTES);
      list->count = count;
      list->byteSize = count * MRG_ENTRY_BYTES;
    }
  }
  GlobalFree(holder);
  return list;
}

// mrg_SaveMarginArray: the list as the printer's array.
// Returns 1, -5 for a null or empty list, -3 when the write fails.
int mrg_SaveMarginArray(HANDLE printer, const PaperMarginList* list) {
  if (!list || !list->entries || list->count == 0) return MRG_ERR_ARGUMENT;
  std::vector<std::byte> bytes(size_t{list->count} * MRG_ENTRY_BYTES);
  for (DWORD i = 0; i < list->count; ++i) local_WriteEntry(bytes, size_t{i} * MRG_ENTRY_BYTES, list->entries[i]);
  return spl_SetChunkedData(printer, bytes.data(), static_cast<DWORD>(bytes.size()), SPL_KIND_PAPERMARGINS)
             ? MRG_OK
             : MRG_ERR_WRITE;
}

// mrg_FreeMarginArray: frees a list of mrg_LoadMarginArray.
// Returns 1, or -100 for null.
int mrg_FreeMarginArray(PaperMarginList* list) {
  if (!list) return MRG_ERR_FAILED;
  if (list->entries) GlobalFree(list->entries);
  GlobalFree(list);
  return MRG_OK;
}

// mrg_FindMargin: the first entry of the paper code.
// Returns 1 with *out, or -100.
int mrg_FindMargin(const PaperMarginList* list, WORD paperCode, MarginRect* out) {
  if (!list || !out || !list->entries) return MRG_ERR_FAILED;
  for (DWORD i = 0; i < list->count; ++i) {
    if (list->entries[i].paperCode == paperCode) {
      *out = list->entries[i].margin;
      return MRG_OK;
    }
  }
  return MRG_ERR_FAILED;
}

// mrg_SetMargin: replaces or appends the paper's entry.
// Returns 1, or -100 without memory or for null arguments.
int mrg_SetMargin(PaperMarginList* list, WORD paperCode, const MarginRect* margin) {
  if (!list || !margin) return MRG_ERR_FAILED;
  for (DWORD i = 0; list->entries && i < list->count; ++i) {
    if (list->entries[i].paperCode == paperCode) {
      list->entries[i].margin = *margin;
      return MRG_OK;
    }
  }
  PaperMarginEntry* grown =
      static_cast<PaperMarginEntry*>(GlobalAlloc(GPTR, (size_t{list->count} + 1) * sizeof(PaperMarginEntry)));
  if (!grown) return MRG_ERR_FAILED;
  if (list->entries && list->count) memcpy(grown, list->entries, list->count * sizeof(PaperMarginEntry));
  grown[list->count] = PaperMarginEntry{paperCode, 0, *margin};
  if (list->entries) GlobalFree(list->entries);
  list->entries = grown;
  list->count += 1;
  list->byteSize = list->count * MRG_ENTRY_BYTES;
  return MRG_OK;
}

// mrg_GetDefaultMargin: (46, 46, 46, 46). Returns 1, -100 for null out.
// out: the stored rectangle.
int mrg_GetDefaultMargin(MarginRect* out) {
  if (!out) return MRG_ERR_FAILED;
  *out = MarginRect{MRG_DEFAULT_MARGIN, MRG_DEFAULT_MARGIN, MRG_DEFAULT_MARGIN, MRG_DEFAULT_MARGIN};
  return MRG_OK;
}

// mrg_ConvertMargin: between the stored and the caller's order.
// Returns 1, or -5 for another kind or direction or a null rectangle.
int mrg_ConvertMargin(int direction, int kind, MarginRect* stored, MarginRect* caller) {
  if (!stored || !caller || !local_KindKnown(kind)) return MRG_ERR_ARGUMENT;
  if (direction == MRG_TO_STORED) {
    *stored = local_Exchange(kind, *caller);
  } else if (direction == MRG_FROM_STORED) {
    *caller = local_Exchange(kind, *stored);
  } else {
    return MRG_ERR_ARGUMENT;
  }
  return MRG_OK;
}

// mrg_GetListMargin: mrg_FindMargin in the caller's order.
// Returns 1, -100 not found, or -5 for a bad kind or null out.
int mrg_GetListMargin(const PaperMarginList* list, WORD paperCode, MarginRect* caller, int kind) {
  if (!caller || !local_KindKnown(kind)) return MRG_ERR_ARGUMENT;
  MarginRect stored{};
  int rc = mrg_FindMargin(list, paperCode, &stored);
  if (rc != MRG_OK) return rc;
  return mrg_ConvertMargin(MRG_FROM_STORED, kind, &stored, caller);
}

// mrg_PutMargin: mrg_SetMargin from the caller's order.
// Returns 1, -100 without memory, or -5 for a bad kind or null rectangle.
int mrg_PutMargin(PaperMarginList* list, WORD paperCode, const MarginRect* caller, int kind) {
  if (!caller || !local_KindKnown(kind)) return MRG_ERR_ARGUMENT;
  MarginRect stored{}, from = *caller;
  mrg_ConvertMargin(MRG_TO_STORED, kind, &stored, &from);
  return mrg_SetMargin(list, paperCode, &stored);
}

// mrg_GetDefaultMarginAs: the default in the caller's order.
// Returns 1, or -5 for a bad kind or null out.
int mrg_GetDefaultMarginAs(MarginRect* caller, int kind) {
  if (!caller || !local_KindKnown(kind)) return MRG_ERR_ARGUMENT;
  MarginRect stored{};
  mrg_GetDefaultMargin(&stored);
  return mrg_ConvertMargin(MRG_FROM_STORED, kind, &stored, caller);
}
