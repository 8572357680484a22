// The font-substitution list and the pair multi-strings it is made of.
#include <cstring>
#include <string_view>

#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace {

constexpr DWORD kFirstBytes = 1279;
constexpr DWORD kGrowBytes = 1280;
constexpr size_t kMaxNewPairChars = 76;

// A list being built in a GlobalAlloc block that grows by kGrowBytes.
struct ListBuffer {
  BYTE* data = nullptr;
  DWORD capacity = 0;
  DWORD used = 0;

  ~ListBuffer() {
    if (data) GlobalFree(data);
  }
  bool Start() {
    data = static_cast<BYTE*>(GlobalAlloc(GPTR, kFirstBytes));
    capacity = data ? kFirstBytes : 0;
    return data != nullptr;
  }
  // Grows until the pair fits with 2 bytes left for the final empty string,
  // however long the pair is.
  bool AddPair(std::u16string_view first, std::u16string_view second) {
    size_t bytes = (first.size() + second.size() + 2) * sizeof(WCHAR);
    size_t need = static_cast<size_t>(used) + bytes + 2;
    if (need > 0x7FFFFFFF) return false;
    if (need > capacity) {
      DWORD grown = capacity;
      while (grown < need) grown += kGrowBytes;
      BYTE* bigger = static_cast<BYTE*>(GlobalAlloc(GPTR, grown));
      if (!bigger) return false;
      memcpy(bigger, data, used);
      GlobalFree(data);
      data = bigger;
      capacity = grown;
    }
    Put(first);
    Put(second);
    return true;
  }
  void Put(std::u16string_view s) {
    memcpy(data + used, s.data(), s.size() * sizeof(WCHAR));
    used += static_cast<DWORD>((s.size() + 1) * sizeof(WCHAR));  // the NUL is already zero
  }
  WCHAR* Release() {
    WCHAR* out = reinterpret_cast<WCHAR*>(data);
    data = nullptr;
    return out;  // the final empty string is the zero fill behind used
  }
};

// Pairs of a list as views; the list ends at the first empty first string.
template <typename Visit>
void local_ForEachPair(const WCHAR* list, Visit visit) {
  if (!list) return;
  const WCHAR* p = list;
  while (*p) {
    std::u16string_view key(p);
    p += key.size() + 1;
    std::u16string_view value(p);
    p += value.size() + 1;
    if (!visit(key, value, p)) return;
  }
}

WCHAR* local_Allocate(size_t chars) { return static_cast<WCHAR*>(GlobalAlloc(GPTR, chars * sizeof(WCHAR))); }

}  // namespace

// spl_BuildFontSubList: alias/name pairs of the database's device fonts.
// Returns the allocated list, or null on a failure.
WCHAR* spl_BuildFontSubList(DddFile* main, DddFile* linked) {
  if (!main) return nullptr;
  ListBuffer list;
  if (!list.Start()) return nullptr;
  for (DWORD index = 1;; ++index) {
    DddRecord* record = nullptr;
    int status = ddd_GetNthRecord(DDD_PARSE_SHORT, main, linked, 11, index, &record);
    if (status == DDD_ERR_NOT_FOUND) break;
    if (status != DDD_OK) return nullptr;
    const WCHAR* name = nullptr;
    ddd_GetRecordText(record, &name);
    bool ok = true;
    if (name && name[0]) {
      for (DWORD i = 1; ok; ++i) {
        const WCHAR* alias = nullptr;
        int s = ddd_GetFontNameEntry(record, i, &alias);
        if (s == DDD_ERR_NOT_FOUND) break;
        if (s != DDD_OK) {
          ok = false;
          break;
        }
        // An empty alias would end the list early.
        if (alias && alias[0]) ok = list.AddPair(alias, name);
      }
    }
    ddd_FreeRecord(&record, -1);
    if (!ok) return nullptr;
  }
  return list.Release();
}

// spl_FindMultiSzEntry: the value of key's pair, or null.
const WCHAR* spl_FindMultiSzEntry(const WCHAR* list, const WCHAR* key) {
  if (!list || !key) return nullptr;
  const std::u16string_view wanted(key);
  const WCHAR* found = nullptr;
  local_ForEachPair(list, [&](std::u16string_view k, std::u16string_view v, const WCHAR*) {
    if (k == wanted) {
      found = v.data();
      return false;
    }
    return true;
  });
  return found;
}

// spl_MultiSzBytes: bytes up to and including the final empty string (2
// for a null or empty list).
DWORD spl_MultiSzBytes(const WCHAR* list) {
  if (!list) return sizeof(WCHAR);
  const WCHAR* end = list;
  local_ForEachPair(list, [&](std::u16string_view, std::u16string_view, const WCHAR* next) {
    end = next;
    return true;
  });
  return static_cast<DWORD>((end - list + 1) * sizeof(WCHAR));
}

// spl_ReplaceMultiSzEntry: a new list with key's pair replaced, removed or
// appended; null for a null key, a new pair over 76 characters or no memory.
WCHAR* spl_ReplaceMultiSzEntry(const WCHAR* list, const WCHAR* key, const WCHAR* value) {
  if (!key) return nullptr;
  const std::u16string_view wanted(key);
  std::u16string out;
  bool present = false;
  local_ForEachPair(list, [&](std::u16string_view k, std::u16string_view v, const WCHAR*) {
    if (k == wanted) {
      present = true;
      if (!value) return true;  // the pair goes
      v = value;
    }
    out.append(k);
    out.push_back(u'\0');
    out.append(v);
    out.push_back(u'\0');
    return true;
  });
  if (!present && value) {
    const std::u16string_view added(value);
    if (wanted.empty() || wanted.size() + added.size() + 2 > kMaxNewPairChars) return nullptr;
    out.append(wanted);
    out.push_back(u'\0');
    out.append(added);
    out.push_back(u'\0');
  }
  WCHAR* copy = local_Allocate(out.size() + 1);
  if (!copy) return nullptr;
  memcpy(copy, out.data(), out.size() * sizeof(WCHAR));
  return copy;
}

// spl_ReadFontSubTable: the stored list, or null.
WCHAR* spl_ReadFontSubTable(HANDLE printer) {
  DWORD size = 0;
  void* data = nullptr;
  if (!spl_GetChunkedData(printer, &size, SPL_KIND_FONTSUB, 0, &data, FALSE)) return nullptr;
  // Stored bytes are outside input: accept them only as a complete list,
  // so a walk over them cannot run past the buffer.
  const WCHAR* w = static_cast<const WCHAR*>(data);
  size_t chars = size / sizeof(WCHAR);
  size_t i = 0;
  bool complete = false;
  while (i < chars) {
    if (w[i] == 0) {
      complete = true;
      break;
    }
    for (int part = 0; part < 2 && i < chars; ++part) {
      while (i < chars && w[i]) ++i;
      ++i;  // the NUL
    }
  }
  if (!complete || size % sizeof(WCHAR) != 0) {
    GlobalFree(data);
    return nullptr;
  }
  return static_cast<WCHAR*>(data);
}

// spl_GetFontSubTable: the stored list, else the database's.
WCHAR* spl_GetFontSubTable(HANDLE printer) {
  if (WCHAR* stored = spl_ReadFontSubTable(printer)) return stored;
  DdmSession* session = ddm_OpenSession(printer);
  if (!session) return nullptr;
  WCHAR* built = spl_BuildFontSubList(&session->main, &session->linked);
  ddm_CloseSession(session);
  return built;
}

// spl_SetFontSubTable: writes the list as kind 0; 1 or 0.
BOOL spl_SetFontSubTable(HANDLE printer, DWORD /*reserved*/, const WCHAR* list) {
  if (!list) return FALSE;
  return spl_SetChunkedData(printer, list, spl_MultiSzBytes(list), SPL_KIND_FONTSUB);
}

// spl_InitFontSubTable: keeps a readable stored list, else writes the database's.
BOOL spl_InitFontSubTable(HANDLE printer, DWORD reserved, DddFile* main, DddFile* linked) {
  if (WCHAR* stored = spl_ReadFontSubTable(printer)) {
    GlobalFree(stored);
    return TRUE;
  }
  WCHAR* built = spl_BuildFontSubList(main, linked);
  if (!built) return FALSE;
  BOOL ok = spl_SetFontSubTable(printer, reserved, built);
  GlobalFree(built);
  return ok;
}
