// Global atoms of the logon session: a counted table of case-insensitive
// names in one file of the session's folder, changed under the folder's
// lock, so every process of the session shares the atoms.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel-objects.h"
#include "platform/kernel.h"

namespace {

// Keeps named atoms in a text file and nothing in memory between calls. Adding and deleting take
// the folder lock, read the whole table, change one entry's count and write the table back; the
// lock must span all these steps, or two processes could overwrite each other's change. Finding
// and naming read without the lock and rely on the file being replaced in one step. An entry's
// position gives its atom value, so an entry must keep its index while in use. Integer atoms are
// worked out from the value or the "#number" text alone and don't touch the file.
struct AtomEntry {
  std::u16string name;
  DWORD count = 0;  // 0: free slot
};

// The session's table, read whole from its file: one line "<index>
// <count> <hex of the UTF-8 name>" per atom in use.
struct AtomTable {
  std::string path;
  std::vector<AtomEntry> entries;  // index i is atom MAXINTATOM + i
};

// Atoms are 16 bits wide and named ones start at MAXINTATOM; with the usual 0xC000 that leaves
// 0x10000 - 0xC000 = 16384 slots.
constexpr size_t kAtomSlots = 0x10000 - MAXINTATOM;

bool local_Read(AtomTable* table) {
  const std::string folder = kern_ObjectFolder(false);
  if (folder.empty()) return false;
  table->path = folder + "/atoms";
  table->entries.clear();
  std::string text;
  if (!kern_ReadFile(table->path, &text)) return true;  // no atoms yet
  for (const std::string& line : kern_Lines(text)) {
    unsigned long index = 0, count = 0;
    int used = 0;
    // %n doesn't add to sscanf's result, so 2 means that both numbers were read. A bad line is
    // skipped without failing the rest, and the index limit bounds the resize below.
    if (sscanf(line.c_str(), "%lu %lu %n", &index, &count, &used) < 2 || index >= kAtomSlots || count == 0) continue;
    // Indexes that no line names become default entries with count 0, which are free slots.
    if (table->entries.size() <= index) table->entries.resize(index + 1);
    // The line "3 2 41" gives index 3, count 2 and, from offset 4 on, the name "A": atom
    // MAXINTATOM + 3.
    table->entries[index] = AtomEntry{kern_FromHex(std::string_view(line).substr(static_cast<size_t>(used))),
                                      static_cast<DWORD>(count)};
  }
  return true;
}

bool local_Write(const AtomTable& table) {
  std::string text;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const AtomEntry& entry = table.entries[i];
    // Free slots are left out; the index written on each line keeps the others in place at the
    // next read.
    if (entry.count == 0) continue;
    text += std::to_string(i) + " " + std::to_string(entry.count) + " " + kern_HexOf(entry.name) + "\n";
  }
  return kern_ReplaceFile(table.path, text, 0600);
}

// An integer atom named by "#number" or by a MAKEINTATOM value; 0 when not one.
ATOM local_IntegerAtom(LPCWSTR name, bool* isInteger) {
  *isInteger = false;
  // Tested before name is read as text, since such a value is a number in the pointer and can't be
  // dereferenced.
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
    // Stops long before value can overflow. "#70000" ends here and still counts as an integer
    // name, with the result 0.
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
    // An integer form out of range, such as "#0", is an error and isn't stored as a name.
    if (integer == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return integer;
  }
  std::u16string_view text = kern_WView(name);
  if (text.empty() || text.size() > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string folder = kern_ObjectFolder(false);
  // Held until return, so the read, the change and the write are one step for others that take
  // this lock.
  KernFolderLock lock(folder);
  AtomTable table;
  if (!lock.held() || !local_Read(&table)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  size_t freeSlot = table.entries.size();
  for (size_t i = 0; i < table.entries.size(); ++i) {
    AtomEntry& entry = table.entries[i];
    if (entry.count == 0) {
      // Remembers the first free slot but goes on looking, because the name may still stand in a
      // later entry.
      if (freeSlot == table.entries.size()) freeSlot = i;
      continue;
    }
    if (kern_WEqualNoCase(entry.name, text)) {
      ++entry.count;
      if (!local_Write(table)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
      }
      return static_cast<ATOM>(MAXINTATOM + i);
    }
  }
  if (freeSlot == table.entries.size()) {
    if (table.entries.size() >= kAtomSlots) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    table.entries.emplace_back();
  }
  table.entries[freeSlot] = AtomEntry{std::u16string(text), 1};
  if (!local_Write(table)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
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
  AtomTable table;
  // A failed read leaves the table empty, so the search then ends in ERROR_FILE_NOT_FOUND.
  local_Read(&table);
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
    // Atom 5 gives "#5", the form that local_IntegerAtom turns back into 5.
    name = u"#";
    name += kern_Utf8ToUtf16(std::to_string(atom));
  } else {
    AtomTable table;
    local_Read(&table);
    size_t index = atom - MAXINTATOM;
    if (index >= table.entries.size() || table.entries[index].count == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    name = table.entries[index].name;
  }
  // Keeps one place for the NUL: "Printer" with size 4 gives "Pri" and the result 3.
  size_t n = name.size() < static_cast<size_t>(size) - 1 ? name.size() : static_cast<size_t>(size) - 1;
  for (size_t i = 0; i < n; ++i) buffer[i] = name[i];
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

PLATAPI ATOM GlobalDeleteAtom(ATOM atom) {
  // Integer atoms have no count to take down, so 0 reports success at once.
  if (atom < MAXINTATOM) return 0;
  KernFolderLock lock(kern_ObjectFolder(false));
  AtomTable table;
  local_Read(&table);
  size_t index = atom - MAXINTATOM;
  if (!lock.held() || index >= table.entries.size() || table.entries[index].count == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
  }
  // One delete undoes one add. At 0 the slot is free, and a later add may give the same atom value
  // to another name.
  if (--table.entries[index].count == 0) table.entries[index].name.clear();
  return local_Write(table) ? 0 : atom;
}
