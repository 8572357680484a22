// The trace line of a damaged settings database: which record of which file
// cannot be read. Written once when the file is opened, with tracing on, so
// that a sheet with empty lists or a failed print has its reason in the log;
// the readers' results do not change.
#include <algorithm>
#include <string>
#include <vector>

#include "common/ddd-format.h"
#include "common/trace.h"
#include "ddd-internal.h"

namespace {

std::u16string local_Number(uint64_t n) {
  std::u16string out;
  for (char c : std::to_string(n)) out.push_back(static_cast<char16_t>(c));
  return out;
}

// What cannot be read of file, from the directory in directory's index;
// empty when every record lies inside the file.
std::u16string local_Damage(const DddFile* file, const DddFile* directory) {
  struct Spot {
    DWORD offset;
    WORD type;
    WORD key;
  };
  std::vector<Spot> spots;
  for (int slot = 0; slot < DDD_DIRECTORY_TYPES; ++slot) {
    const DddTypeIndex& t = directory->index->types[static_cast<size_t>(slot)];
    const std::u16string type = local_Number(ddd_kDirectoryTypes[static_cast<size_t>(slot)]);
    if (file == directory && t.state == DDD_INDEX_DAMAGED)
      return u"the directory of record type " + type + u" lies past the end of the file";
    if (file == directory && t.state == DDD_INDEX_SHORT)
      return u"the directory of record type " + type + u" (" + local_Number(t.count) +
             u" records) runs past the end of the file";
    for (const DddDirEntry& e : t.entries)
      if (e.file == file->kind) spots.push_back({e.offset, ddd_kDirectoryTypes[static_cast<size_t>(slot)], e.key});
  }
  std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.offset < b.offset; });
  size_t past = 0;
  for (const Spot& s : spots) past += static_cast<uint64_t>(s.offset) + 6 > file->size ? 1 : 0;
  for (size_t i = 0; i < spots.size(); ++i) {
    const Spot& s = spots[i];
    // A body whose head is outside the file, or whose next body starts
    // beyond the end (the file was cut inside it).
    const bool headOut = static_cast<uint64_t>(s.offset) + 6 > file->size;
    const bool cut = i + 1 < spots.size() && spots[i + 1].offset > file->size;
    if (!headOut && !cut) continue;
    std::u16string line = u"record type " + local_Number(s.type) + u" key " + local_Number(s.key) + u" at offset " +
                          local_Number(s.offset) + u" cannot be read: the file ends at " + local_Number(file->size);
    if (past > 0) line += u" (" + local_Number(past) + u" records lie past its end)";
    return line;
  }
  return {};
}

}  // namespace

void ddd_TraceDamage(const WCHAR* path, const DddFile* file) {
  if (!trc_IsOn() || !path || !file || !file->open) return;
  const DddFile* directory = file->main ? file->main : file;
  if (!directory->index) return;
  const std::u16string damage = local_Damage(file, directory);
  if (damage.empty()) return;
  std::u16string line = u"settings database " + std::u16string(path) + u": " + damage;
  if (line.size() > static_cast<size_t>(TRC_MAX_LINE)) line.resize(static_cast<size_t>(TRC_MAX_LINE));
  trc_WriteLine(line.c_str());
}
