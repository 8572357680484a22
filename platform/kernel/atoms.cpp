// Global atoms within the process: a counted table of case-insensitive
// names. Cross-process atoms come with the programs that need them.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "kernel-private.h"
#include "platform/kernel.h"

namespace {

struct AtomEntry {
  std::u16string name;
  DWORD count = 0;  // 0: free slot
};

struct AtomTable {
  std::mutex lock;
  std::vector<AtomEntry> entries;  // index i is atom MAXINTATOM + i
};

AtomTable& local_Table() {
  static AtomTable* table = new AtomTable;
  return *table;
}

// An integer atom named by "#number" or by a MAKEINTATOM value; 0 when not one.
ATOM local_IntegerAtom(LPCWSTR name, bool* isInteger) {
  *isInteger = false;
  if (IS_INTRESOURCE(name)) {
    *isInteger = true;
    WORD value = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return value < MAXINTATOM ? value : 0;
  }
  if (name[0] != u'#') return 0;
  uint32_t value = 0;
  const WCHAR* p = name + 1;
  if (!*p) return 0;
  for (; *p; ++p) {
    if (*p < u'0' || *p > u'9') return 0;
    value = value * 10 + static_cast<uint32_t>(*p - u'0');
    if (value >= MAXINTATOM) break;
  }
  *isInteger = true;
  return value < MAXINTATOM ? static_cast<ATOM>(value) : 0;
}

}  // namespace

PLATAPI ATOM GlobalAddAtomW(LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool isInteger = false;
  ATOM integer = local_IntegerAtom(name, &isInteger);
  if (isInteger) {
    if (integer == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return integer;
  }
  std::u16string_view text = kern_WView(name);
  if (text.empty() || text.size() > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomTable& table = local_Table();
  std::lock_guard<std::mutex> guard(table.lock);
  size_t freeSlot = table.entries.size();
  for (size_t i = 0; i < table.entries.size(); ++i) {
    AtomEntry& entry = table.entries[i];
    if (entry.count == 0) {
      if (freeSlot == table.entries.size()) freeSlot = i;
      continue;
    }
    if (kern_WEqualNoCase(entry.name, text)) {
      ++entry.count;
      return static_cast<ATOM>(MAXINTATOM + i);
    }
  }
  if (freeSlot == table.entries.size()) {
    if (table.entries.size() >= 0x10000 - MAXINTATOM) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    table.entries.emplace_back();
  }
  table.entries[freeSlot] = AtomEntry{std::u16string(text), 1};
  return static_cast<ATOM>(MAXINTATOM + freeSlot);
}

PLATAPI ATOM GlobalFindAtomW(LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool isInteger = false;
  ATOM integer = local_IntegerAtom(name, &isInteger);
  if (isInteger) return integer;
  std::u16string_view text = kern_WView(name);
  AtomTable& table = local_Table();
  std::lock_guard<std::mutex> guard(table.lock);
  for (size_t i = 0; i < table.entries.size(); ++i) {
    if (table.entries[i].count && kern_WEqualNoCase(table.entries[i].name, text)) {
      return static_cast<ATOM>(MAXINTATOM + i);
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

PLATAPI UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string name;
  if (atom < MAXINTATOM) {
    if (atom == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    name = u"#";
    name += kern_Utf8ToUtf16(std::to_string(atom));
  } else {
    AtomTable& table = local_Table();
    std::lock_guard<std::mutex> guard(table.lock);
    size_t index = atom - MAXINTATOM;
    if (index >= table.entries.size() || table.entries[index].count == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    name = table.entries[index].name;
  }
  size_t n = name.size() < static_cast<size_t>(size) - 1 ? name.size() : static_cast<size_t>(size) - 1;
  for (size_t i = 0; i < n; ++i) buffer[i] = name[i];
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

PLATAPI ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom < MAXINTATOM) return 0;
  AtomTable& table = local_Table();
  std::lock_guard<std::mutex> guard(table.lock);
  size_t index = atom - MAXINTATOM;
  if (index >= table.entries.size() || table.entries[index].count == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
  }
  if (--table.entries[index].count == 0) table.entries[index].name.clear();
  return 0;
}
