// The registry's files under the machine root.
//
// Layout:
//   <root>/registry/HKLM/            HKEY_LOCAL_MACHINE
//   <root>/registry/HKU/             HKEY_USERS (HKEY_CURRENT_USER lies inside)
//   <key folder>/<SUBKEY FOLDER>/    one folder per subkey
//   <key folder>/values.dat          the key's values, in creation order
//   <key folder>/subkeys.dat         the subkeys' names as created, in creation order
//   <root>/registry/write.lock       taken (flock) by every writer of the machine
//
// A subkey's folder name is its name in upper case (names match without
// regard to case), with every character other than A-Z, 0-9, blanks and a
// few harmless marks written "%XXXX" (UTF-16 hex) and characters beyond
// ASCII kept as UTF-8. A folder name over 200 bytes is cut and ends in "~"
// and a 64-bit hash of the whole name. Folder names thus never hold "." or
// lower case, so they cannot meet the files of a key or the temporary names.
//
// values.dat: "PRV1", u32 count, then per value u32 name length (UTF-16
// units), the name (UTF-16LE), u32 type, u32 data size, the data; then a
// u32 FNV-1a checksum of all bytes before it. subkeys.dat: "PRK1", u32
// count, per subkey u32 name length and the name; then the checksum. All
// numbers little-endian. A file that does not read back whole is taken as
// empty (a damaged key loses its values, never the process).
//
// Every write goes to a new file that is flushed and then renamed over the
// old one, so a reader (of any process) sees the old or the new file whole,
// and a crash or a power cut loses no value whose write had returned. A
// key's first file is written under its own name (flushed the same way):
// until it reads back whole it fails its checksum, which is the empty key.
// A subkey list that would be written with the names it already holds is
// left alone (the new key's folder is flushed into its parent, and the list
// once per process unless this process wrote it).
// A key is removed by renaming its folder away (and the parent folder
// flushed); its name stays in the parent's subkeys.dat, where a name
// without its folder is no key, until the list is next written. What a
// killed writer leaves (values.dat.tmp.<pid>.<n>, a half-removed key
// deleted.<pid>.<n>) is swept from a key's folder at its next write or
// the next key made in it.
//
// Each process keeps the keys it has read in memory, each copy good while
// its file's stamp (inode, size, times) is unchanged: a call costs one stat,
// and a write of any process is seen at the next call. Subkey lists are kept
// by the stamp of the key's folder, which every creation, removal or rename
// of an entry in it changes.
#include "registry-store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>

#include "../core/store-files.h"
#include "../text/text-case.h"
#include "platform/codepage.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace regstore {
namespace {

constexpr char kValuesFile[] = "values.dat";
constexpr char kSubkeysFile[] = "subkeys.dat";
constexpr size_t kMaxFolderName = 200;

std::mutex& local_ProcessLock() {
  static std::mutex lock;
  return lock;
}

// Bound-checked little-endian reader over a file's bytes.
struct Reader {
  std::span<const std::byte> bytes;
  size_t at = 0;
  bool ok = true;

  uint32_t U32() {
    if (!ok || bytes.size() - at < 4) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<uint32_t>(bytes[at + static_cast<size_t>(i)]);
    at += 4;
    return v;
  }
  std::u16string Text(uint32_t units) {
    if (!ok || units > (bytes.size() - at) / 2) {
      ok = false;
      return {};
    }
    std::u16string text(units, u'\0');
    for (uint32_t i = 0; i < units; ++i) {
      text[i] = static_cast<char16_t>(std::to_integer<unsigned>(bytes[at]) |
                                      (std::to_integer<unsigned>(bytes[at + 1]) << 8));
      at += 2;
    }
    return text;
  }
  std::vector<BYTE> Bytes(uint32_t size) {
    if (!ok || size > bytes.size() - at) {
      ok = false;
      return {};
    }
    std::vector<BYTE> out(size);
    if (size) std::memcpy(out.data(), bytes.data() + at, size);
    at += size;
    return out;
  }
};

void local_PutU32(std::vector<std::byte>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}

void local_PutText(std::vector<std::byte>& out, const std::u16string& text) {
  local_PutU32(out, static_cast<uint32_t>(text.size()));
  for (char16_t ch : text) {
    out.push_back(static_cast<std::byte>(ch & 0xFF));
    out.push_back(static_cast<std::byte>(ch >> 8));
  }
}

uint32_t local_Checksum(std::span<const std::byte> bytes) {
  uint32_t hash = 2166136261u;
  for (std::byte b : bytes) {
    hash ^= std::to_integer<uint32_t>(b);
    hash *= 16777619u;
  }
  return hash;
}

std::vector<std::byte> local_ReadFile(const std::string& path, storefile::Stamp* stamp = nullptr) {
  std::vector<std::byte> bytes;
  storefile::Stamp ignored;
  storefile::ReadRegularStamped(path, &bytes, size_t{1} << 30, stamp ? stamp : &ignored);
  return bytes;
}

storefile::StampedCache<std::vector<Value>>& local_ValueCache() {
  static storefile::StampedCache<std::vector<Value>> cache;
  return cache;
}

storefile::StampedCache<std::vector<std::u16string>>& local_SubkeyCache() {
  static storefile::StampedCache<std::vector<std::u16string>> cache;
  return cache;
}

// The body of a file with magic and a correct trailing checksum; empty span otherwise.
std::span<const std::byte> local_CheckedBody(const std::vector<std::byte>& bytes, const char magic[4]) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), magic, 4) != 0) return {};
  std::span<const std::byte> all(bytes);
  Reader tail{all.subspan(bytes.size() - 4)};
  if (tail.U32() != local_Checksum(all.first(bytes.size() - 4))) return {};
  return all.subspan(4, bytes.size() - 8);
}

// present: whether the file is there (1), is not (0) or is not known (-1);
// swept: whether the caller has just swept the folder.
LONG local_WriteAtomic(const std::string& folder, const char* file, std::vector<std::byte> body, const char magic[4],
                       int present = -1, bool swept = false) {
  std::vector<std::byte> bytes;
  bytes.reserve(body.size() + 8);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>(magic[i]));
  bytes.insert(bytes.end(), body.begin(), body.end());
  local_PutU32(bytes, local_Checksum(bytes));
  // A key's first values or subkey list goes straight under its name: a
  // file cut short fails its checksum and reads as the empty key it was.
  const std::string path = folder + "/" + file;
  if (present != 1 && (swept ? storefile::WriteNewSwept(path, bytes) : storefile::WriteNew(path, bytes)))
    return ERROR_SUCCESS;
  const bool ok = swept ? storefile::WriteReplacingSwept(path, bytes) : storefile::WriteReplacing(path, bytes);
  return ok ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG local_WriteSubkeys(const std::string& folder, const std::vector<std::u16string>& names, int present,
                        bool swept) {
  std::vector<std::byte> body;
  local_PutU32(body, static_cast<uint32_t>(names.size()));
  for (const std::u16string& name : names) local_PutText(body, name);
  return local_WriteAtomic(folder, kSubkeysFile, std::move(body), "PRK1", present, swept);
}

// The entry names of a folder (none when it cannot be read).
std::vector<std::string> local_ListFolder(const std::string& folder) {
  std::vector<std::string> present;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) present.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::sort(present.begin(), present.end());
  return present;
}

// The names of a subkeys.dat's bytes (damaged: none).
std::vector<std::u16string> local_DecodeSubkeys(const std::vector<std::byte>& bytes) {
  std::span<const std::byte> body = local_CheckedBody(bytes, "PRK1");
  std::vector<std::u16string> names;
  if (body.empty()) return names;
  Reader in{body};
  uint32_t count = in.U32();
  for (uint32_t i = 0; i < count && in.ok; ++i) names.push_back(in.Text(in.U32()));
  if (!in.ok || in.at != body.size()) names.clear();
  return names;
}

storefile::StampedCache<std::vector<std::u16string>>& local_ListedCache() {
  static storefile::StampedCache<std::vector<std::u16string>> cache;
  return cache;
}

// The names listed in subkeys.dat, kept by the file's stamp: every key
// opened for writing looks at its parent's list, and a user's keys are
// opened for writing many times over in one sheet.
// *seen (when given): the stamp of the list file the names were read from.
std::vector<std::u16string> local_ListedSubkeys(const std::string& folder, storefile::Stamp* seen = nullptr) {
  return *local_ListedCache().Get(
      folder + "/" + kSubkeysFile,
      [](const std::string& path, storefile::Stamp* stamp) {
        return std::make_shared<const std::vector<std::u16string>>(local_DecodeSubkeys(local_ReadFile(path, stamp)));
      },
      seen);
}

// The listed names whose folders are among present (sorted), in their
// order: a removed key leaves its name listed until the list is next written.
std::vector<std::u16string> local_LiveNames(const std::vector<std::string>& present,
                                            const std::vector<std::u16string>& listed) {
  std::vector<std::u16string> live;
  for (const std::u16string& name : listed) {
    if (std::binary_search(present.begin(), present.end(), FolderName(name))) live.push_back(name);
  }
  return live;
}

bool local_IsKeyFolderName(const std::string& name) {
  if (name.empty()) return false;
  for (char ch : name) {
    if (ch == '.' || (ch >= 'a' && ch <= 'z')) return false;
  }
  return true;
}

// A folder name back to a key name, for a folder its parent's list lacks.
std::u16string local_NameOfFolder(const std::string& folder) {
  std::string utf8;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (folder[i] == '%' && i + 4 < folder.size()) {
      unsigned value = 0;
      bool hex = true;
      for (size_t k = 1; k <= 4; ++k) {
        char c = folder[i + k];
        value <<= 4;
        if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
        else hex = false;
      }
      if (hex) {
        WCHAR unit = static_cast<WCHAR>(value);
        char buffer[8];
        int n = plat_WideToUtf8(&unit, 1, buffer, sizeof buffer);
        if (n > 0) utf8.append(buffer, static_cast<size_t>(n));
        i += 4;
        continue;
      }
    }
    utf8.push_back(folder[i]);
  }
  int need = plat_Utf8ToWide(utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string name(static_cast<size_t>(need) + 1, u'\0');
  plat_Utf8ToWide(utf8.c_str(), static_cast<int>(utf8.size()), name.data(), need + 1);
  name.resize(static_cast<size_t>(need));
  return name;
}

}  // namespace

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (textcase::Upper(a[i]) != textcase::Upper(b[i])) return false;
  }
  return true;
}

std::string FolderName(const std::u16string& name) {
  static constexpr std::string_view kKept = " -_()+,;=[]{}!#$&'@^~";
  std::string out;
  for (char16_t raw : name) {
    char16_t ch = textcase::Upper(raw);
    if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
        (ch < 0x80 && ch != u'~' && kKept.find(static_cast<char>(ch)) != std::string_view::npos)) {
      out.push_back(static_cast<char>(ch));
    } else if (ch >= 0x80 && (ch < 0xD800 || ch > 0xDFFF)) {
      char buffer[8];
      int n = plat_WideToUtf8(&ch, 1, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out.push_back('%');
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(ch >> shift) & 0xF]);
    }
  }
  if (out.size() > kMaxFolderName) {
    uint64_t hash = 14695981039346656037ull;
    for (char16_t raw : name) {
      hash ^= textcase::Upper(raw);
      hash *= 1099511628211ull;
    }
    // Cut at a character's start, never inside a UTF-8 sequence or an escape.
    size_t cut = kMaxFolderName - 20;
    while (cut > 0 && ((static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)) --cut;
    size_t escape = out.rfind('%', cut);
    if (escape != std::string::npos && cut - escape < 5) cut = escape;
    out.resize(cut);
    char tail[24];
    snprintf(tail, sizeof tail, "~%016llX", static_cast<unsigned long long>(hash));
    out += tail;
  }
  return out;
}

std::string HiveFolder(const char* hive) {
  std::string folder = std::string(plat_GetMachineRoot()) + "/registry/" + hive;
  if (KeyExists(folder)) return folder;
  std::error_code error;
  fs::create_directories(folder, error);
  return KeyExists(folder) ? folder : std::string();
}

bool KeyExists(const std::string& folder) {
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

std::vector<Value> local_DecodeValues(const std::vector<std::byte>& bytes) {
  std::span<const std::byte> body = local_CheckedBody(bytes, "PRV1");
  std::vector<Value> values;
  if (body.empty()) return values;
  Reader in{body};
  uint32_t count = in.U32();
  for (uint32_t i = 0; i < count && in.ok; ++i) {
    Value value;
    value.name = in.Text(in.U32());
    value.type = in.U32();
    value.data = in.Bytes(in.U32());
    values.push_back(std::move(value));
  }
  if (!in.ok || in.at != body.size()) values.clear();
  return values;
}

}  // namespace

std::shared_ptr<const std::vector<Value>> LoadValues(const std::string& folder, bool* fileSeen) {
  storefile::Stamp seen;
  auto values = local_ValueCache().Get(
      folder + "/" + kValuesFile,
      [](const std::string& path, storefile::Stamp* stamp) {
        return std::make_shared<const std::vector<Value>>(local_DecodeValues(local_ReadFile(path, stamp)));
      },
      &seen);
  if (fileSeen) *fileSeen = seen.exists;
  return values;
}

std::vector<Value> ReadValues(const std::string& folder) { return *LoadValues(folder); }

std::shared_ptr<const std::vector<std::u16string>> LoadSubkeys(const std::string& folder) {
  return local_SubkeyCache().Get(folder, [](const std::string& path, storefile::Stamp* stamp) {
    // The folder's stamp before the listing: a change during it is seen next time.
    *stamp = storefile::StampOf(path);
    return std::make_shared<const std::vector<std::u16string>>(ListSubkeys(path));
  });
}

std::vector<std::u16string> ListSubkeys(const std::string& folder) {
  std::vector<std::u16string> listed = local_ListedSubkeys(folder);
  std::vector<std::u16string> names;
  std::vector<std::string> seen;
  for (const std::u16string& name : listed) {
    std::string child = FolderName(name);
    if (!KeyExists(folder + "/" + child)) continue;
    bool duplicate = false;
    for (const std::string& s : seen) duplicate = duplicate || s == child;
    if (duplicate) continue;
    seen.push_back(child);
    names.push_back(name);
  }
  // Folders the list does not know (a write cut short): after the listed ones.
  std::vector<std::string> extra;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string child = it->path().filename().string();
    if (!local_IsKeyFolderName(child) || !it->is_directory(error)) continue;
    bool known = false;
    for (const std::string& s : seen) known = known || s == child;
    if (!known) extra.push_back(child);
  }
  std::sort(extra.begin(), extra.end());
  for (const std::string& child : extra) names.push_back(local_NameOfFolder(child));
  return names;
}

uint64_t LastWrite(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return 0;
  constexpr uint64_t kEpochDifference = 11644473600ull;  // 1601-01-01 to 1970-01-01 in seconds
  return (static_cast<uint64_t>(info.st_mtim.tv_sec) + kEpochDifference) * 10000000ull +
         static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100u;
}

WriteLock::WriteLock() {
  local_ProcessLock().lock();
  const std::string registry = std::string(plat_GetMachineRoot()) + "/registry";
  const std::string path = registry + "/write.lock";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0 && errno == ENOENT) {
    std::error_code error;
    fs::create_directories(registry, error);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

WriteLock::~WriteLock() {
  if (fd_ >= 0) close(fd_);  // drops the lock
  local_ProcessLock().unlock();
}

LONG WriteValues(const std::string& folder, const std::vector<Value>& values) {
  std::vector<std::byte> body;
  local_PutU32(body, static_cast<uint32_t>(values.size()));
  for (const Value& value : values) {
    local_PutText(body, value.name);
    local_PutU32(body, value.type);
    local_PutU32(body, static_cast<uint32_t>(value.data.size()));
    for (BYTE b : value.data) body.push_back(static_cast<std::byte>(b));
  }
  return local_WriteAtomic(folder, kValuesFile, std::move(body), "PRV1");
}

LONG OpenChild(std::string parent, const std::u16string& name, bool create, std::string* folder,
               bool* created) {
  *folder = parent + "/" + FolderName(name);
  *created = false;
  const bool exists = KeyExists(*folder);
  if (!create) return exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  storefile::Stamp listStamp;
  std::vector<std::u16string> listed = local_ListedSubkeys(parent, &listStamp);
  bool isListed = false;
  for (const std::u16string& known : listed) isListed = isListed || SameName(known, name);
  if (exists && isListed) return ERROR_SUCCESS;
  // One look at the parent serves the sweep of what killed writers left,
  // the live names and whether the list file is there.
  const std::vector<std::string> present = local_ListFolder(parent);
  storefile::SweepStaleListed(parent, present);
  const int listFile = std::binary_search(present.begin(), present.end(), std::string(kSubkeysFile)) ? 1 : 0;
  // The names of removed keys go now, and a name whose key is gone is
  // listed again at the end as given now.
  std::vector<std::u16string> live = local_LiveNames(present, listed);
  if (!exists) {
    if (mkdir(folder->c_str(), 0755) != 0 && errno != EEXIST) return ERROR_CANTWRITE;
    *created = true;
  }
  live.push_back(name);
  // A key made again under the last name its list holds (a work file's
  // entry, made and removed by every job) leaves the list as it is: only
  // the new folder's entry needs flushing, and the list's bytes when this
  // process does not know them flushed (a killed writer's first list may
  // never have been).
  if (live == listed && storefile::EnsureFlushed(parent + "/" + kSubkeysFile, listStamp)) {
    storefile::FlushFolder(parent);
    return ERROR_SUCCESS;
  }
  return local_WriteSubkeys(parent, live, listFile, true);
}

namespace {

// Whether a key has a subkey: every listed subkey has its folder too, so one
// look at the folder's entries answers it.
bool local_HasSubkeys(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (local_IsKeyFolderName(it->path().filename().string()) && it->is_directory(error)) return true;
  }
  return false;
}

// Removes a folder and everything in it (one listing per folder).
void local_RemoveTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (entry->d_type == DT_DIR || (unlinkat(fd, name.c_str(), 0) != 0 && errno == EISDIR))
        local_RemoveTree(path + "/" + name);
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

}  // namespace

LONG RemoveKey(const std::string& parent, const std::string& folder, bool tree) {
  if (!KeyExists(folder)) return ERROR_FILE_NOT_FOUND;
  if (!tree && local_HasSubkeys(folder)) return ERROR_ACCESS_DENIED;
  // Out of sight first (one rename), then taken apart. The parent's list
  // keeps the name until its next write: a listed name without its folder
  // is no key, so one flush of the parent commits the removal.
  std::string trash = parent + "/" + storefile::ScratchName("deleted");
  if (rename(folder.c_str(), trash.c_str()) != 0) return ERROR_ACCESS_DENIED;
  local_RemoveTree(trash);
  storefile::FlushFolder(parent);
  return ERROR_SUCCESS;
}

}  // namespace regstore
