// Store helpers shared by the spooler's files: atomic replacement, the
// machine-wide write lock, sealed binary files and name folding.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "../core/store-files.h"
#include "platform/codepage.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "spooler-internal.h"

namespace {

// Serialises the threads of this process, while flock on write.lock serialises processes. It is
// recursive so that a thread inside one SplWriteLock can create another, and being a
// function-local static it is constructed on first use.
std::recursive_mutex& local_ProcessLock() {
  static std::recursive_mutex lock;
  return lock;
}

// 32-bit FNV-1a: XOR each byte, then multiply, wrapping modulo 2^32. The result depends on byte
// order, and changing either constant would make splint_Unseal reject existing files.
uint32_t local_Checksum(std::span<const std::byte> bytes) {
  uint32_t h = 2166136261u;
  for (std::byte b : bytes) {
    h ^= static_cast<uint8_t>(b);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::string splint_SpoolFolder() { return std::string(plat_GetMachineRoot()) + "/spool"; }

// Creates each level in turn and accepts those that exist. Empty parts are skipped: "/a//b" makes
// "/a/" and then "/a/b/". A relative path starts at the current directory, and an empty one
// succeeds without creating anything.
bool splint_MakeFolders(const std::string& path) {
  std::string partial;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    partial = "/";
    i = 1;
  }
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    if (slash > i) {
      partial += path.substr(i, slash - i) + "/";
      if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    i = slash + 1;
  }
  return true;
}

// The parent folders are created first, so callers can write into a folder that does not exist
// yet. A path without a slash needs none.
bool splint_WriteAtomic(const std::string& path, std::span<const std::byte> bytes) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && !splint_MakeFolders(path.substr(0, slash))) return false;
  return storefile::WriteReplacing(path, bytes);
}

// The size limit passed is 2^30 bytes, or 1 GiB.
bool splint_ReadWhole(const std::string& path, std::vector<std::byte>* bytes) {
  return storefile::ReadRegular(path, bytes, size_t{1} << 30);
}

// A thread that already holds the lock takes it again without a second
// flock, which would wait on itself.
thread_local int t_lockDepth = 0;

// The process mutex comes first, so at most one thread here opens and waits on the file lock. A
// nested lock returns with fd_ still -1, which tells its destructor that it has no file lock to
// drop.
SplWriteLock::SplWriteLock() : fd_(-1) {
  local_ProcessLock().lock();
  if (t_lockDepth++ > 0) return;
  std::string folder = splint_SpoolFolder();
  splint_MakeFolders(folder);
  fd_ = open((folder + "/write.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ >= 0) {
    // A signal can interrupt the wait, so it is resumed on EINTR.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

// Only the outermost lock owns a descriptor, so inner ones leave the file lock in place. The mutex
// is released last, after the file lock is gone.
SplWriteLock::~SplWriteLock() {
  --t_lockDepth;
  if (fd_ >= 0) close(fd_);  // drops the lock
  local_ProcessLock().unlock();
}

// Converts in two passes: the first has no output buffer and yields the length n, the second fills
// n + 1 bytes, and the spare one is cut off. A failed measurement gives an empty string, the same
// as empty input.
std::string splint_Utf8(const std::u16string& text) {
  if (text.empty()) return std::string();
  int n = plat_WideToUtf8(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n) + 1, '\0');
  plat_WideToUtf8(text.c_str(), static_cast<int>(text.size()), out.data(), n + 1);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::u16string splint_Wide(const std::string& text) {
  if (text.empty()) return std::u16string();
  int n = plat_Utf8ToWide(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(n) + 1, u'\0');
  plat_Utf8ToWide(text.c_str(), static_cast<int>(text.size()), out.data(), n + 1);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::u16string splint_Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Compares UTF-16 units after upper-casing each one, so names that differ only in case match.
// Unequal lengths never do.
bool splint_SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (plat_towupper(a[i]) != plat_towupper(b[i])) return false;
  }
  return true;
}

// Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
// SplReader::u32 reverses it.
void splint_PutU32(std::vector<std::byte>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}

// The length prefix counts UTF-16 units, not bytes, and there is no terminator: "ab" becomes 02 00
// 00 00 61 00 62 00.
void splint_PutText(std::vector<std::byte>& out, const std::u16string& text) {
  splint_PutU32(out, static_cast<uint32_t>(text.size()));
  for (char16_t ch : text) {
    out.push_back(static_cast<std::byte>(ch & 0xFF));
    out.push_back(static_cast<std::byte>(ch >> 8));
  }
}

// A failure clears ok for good, and later reads then return empty values, so a caller can read a
// run of fields and test ok once at the end.
uint32_t SplReader::u32() {
  if (!ok || pos > bytes.size() || bytes.size() - pos < 4) {
    ok = false;
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + i])) << (8 * i);
  pos += 4;
  return v;
}

std::u16string SplReader::text() {
  uint32_t n = u32();
  // Dividing the remaining bytes avoids overflow in n * 2 and rejects a false length before
  // anything is allocated. With 5 bytes left, 2 units fit and 3 are refused.
  if (!ok || (bytes.size() - pos) / 2 < n) {
    ok = false;
    return std::u16string();
  }
  std::u16string out(n, u'\0');
  for (uint32_t i = 0; i < n; ++i) {
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[pos]) | (static_cast<uint8_t>(bytes[pos + 1]) << 8));
    pos += 2;
  }
  return out;
}

std::vector<BYTE> SplReader::blob(uint32_t size) {
  if (!ok || bytes.size() - pos < size) {
    ok = false;
    return {};
  }
  std::vector<BYTE> out(size);
  // An empty vector may have a null data pointer, so memcpy is skipped for size 0.
  if (size) memcpy(out.data(), bytes.data() + pos, size);
  pos += size;
  return out;
}

std::vector<std::byte> splint_Seal(const char magic[4], const std::vector<std::byte>& body) {
  std::vector<std::byte> out;
  out.reserve(body.size() + 8);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(magic[i]));
  out.insert(out.end(), body.begin(), body.end());
  // The checksum is computed before its own bytes are appended, so it covers the magic and the
  // body.
  splint_PutU32(out, local_Checksum(out));
  return out;
}

// Reverses splint_Seal. For a 20-byte file the checksum covers the first 16 bytes and the body is
// the 12 bytes from offset 4. The body is a view into file, which must outlive it.
bool splint_Unseal(const char magic[4], const std::vector<std::byte>& file, std::span<const std::byte>* body) {
  if (file.size() < 8 || memcmp(file.data(), magic, 4) != 0) return false;
  std::span<const std::byte> all(file);
  SplReader tail{all.subspan(file.size() - 4)};
  if (tail.u32() != local_Checksum(all.first(file.size() - 4))) return false;
  *body = all.subspan(4, file.size() - 8);
  return true;
}

// Both counters are required and zeroed up front, so a caller that fails later, such as EnumJobsW
// on a wrong level, leaves zeros behind.
bool splint_EnumStart(LPDWORD needed, LPDWORD returned) {
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *needed = 0;
  *returned = 0;
  return true;
}

// The caller must have checked the buffer size beforehand, using splint_StringBytes for the same
// texts. The terminator is copied too, and the returned pointer refers into the caller's buffer.
LPWSTR splint_PutString(BYTE* base, DWORD& tail, const std::u16string& text) {
  LPWSTR at = reinterpret_cast<LPWSTR>(base + tail);
  memcpy(at, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  tail += splint_StringBytes(text);
  return at;
}
