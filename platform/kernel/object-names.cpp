// Name spaces of named objects: the logon session, the folders of its names
// and of the global ones, and file names that keep every name inside its
// folder. Also the small-file helpers the cross-process state shares.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "kernel-objects.h"
#include "platform/machine.h"

namespace {

// Object names become a folder, a file and a key here, and small helpers lock, read and replace
// the files that processes share. A name is split from its prefix, its folder is made under the
// machine root, and the rest is encoded into a plain file name. Names without the global prefix go
// into a folder of the current session, which a call sets, else the environment, else 1. Only the
// session set by a call is shared state, and a mutex guards it.
constexpr char kSessionVariable[] = "DRV_SESSION_ID";
constexpr std::u16string_view kGlobalPrefix = u"Global\\";
constexpr std::u16string_view kLocalPrefix = u"Local\\";
// Names longer than this (encoded) are cut and ended by a hash.
constexpr size_t kLongestFileName = 200;
// A cut name has 160 characters, '~' and 16 hash digits, 177 in all. The encoder writes '~'
// nowhere else, so a cut name never equals a short one.
constexpr size_t kKeptOfLongName = 160;

std::mutex& local_Lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// 0: not set by a call; the environment decides.
DWORD& local_SetSession() {
  static DWORD session = 0;
  return session;
}

void local_ForgetSession() {
  std::lock_guard<std::mutex> guard(local_Lock());
  local_SetSession() = 0;
}

// Unsigned arithmetic wraps, so each process gets the same value for the same units. The value
// ends up in file names: processes that hash differently would not meet at the same long-named
// object.
uint64_t local_Hash(std::u16string_view text) {
  uint64_t hash = 1469598103934665603ull;
  for (char16_t unit : text) {
    hash ^= static_cast<uint64_t>(unit);
    hash *= 1099511628211ull;
  }
  return hash;
}

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

// ---------------------------------------------------------------------------
// The session.

PLATAPI void plat_SetSessionId(DWORD session) {
  // A machine reset lets the environment decide again.
  plat_AddResetHook(local_ForgetSession);
  std::lock_guard<std::mutex> guard(local_Lock());
  local_SetSession() = session;
}

DWORD kern_SessionId() {
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    if (local_SetSession() != 0) return local_SetSession();
  }
  const char* value = std::getenv(kSessionVariable);
  if (value && *value) {
    char* end = nullptr;
    const unsigned long session = std::strtoul(value, &end, 10);
    // The whole value must be a number from 1 to 65535. "12x", "0" and "70000" all end in session
    // 1, as does a value too large for strtoul, which then returns its maximum.
    if (end && *end == 0 && session > 0 && session <= 0xFFFFu) return static_cast<DWORD>(session);
  }
  return 1;
}

PLATAPI DWORD plat_GetSessionId(void) { return kern_SessionId(); }

PLATAPI BOOL ProcessIdToSessionId(DWORD processId, DWORD* session) {
  if (!session) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Processes of other sessions are not known; every process counts as ours.
  (void)processId;
  *session = kern_SessionId();
  return TRUE;
}

// Returns the folder, made if needed, or an empty string when it cannot be made;
// kern_ParseObjectName turns that into an error.
std::string kern_ObjectFolder(bool global) {
  const std::string objects = std::string(plat_GetMachineRoot()) + "/objects";
  if (!kern_MakeFolder(objects, 0777)) return {};
  if (global) {
    // Every user of the machine makes objects here, as in /tmp.
    const std::string folder = objects + "/Global";
    // The sticky bit lets every user add files but keeps them from removing or renaming those of
    // others.
    if (!kern_MakeFolder(folder, 01777)) return {};
    return folder;
  }
  const std::string folder = objects + "/Session" + std::to_string(kern_SessionId());
  return kern_MakeFolder(folder, 0700) ? folder : std::string();
}

std::string kern_EncodeFileName(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    const bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                       (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_';
    if (plain) {
      out += static_cast<char>(unit);
    } else {
      out += '%';
      // Four digits per unit, so '.' becomes %002e. '%' is itself encoded, which keeps different
      // short names apart, and no '/' or '.' gets through to lead out of the folder.
      for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 15];
    }
  }
  if (out.size() > kLongestFileName) {
    out.resize(kKeptOfLongName);
    out += '~';
    const uint64_t hash = local_Hash(text);
    for (int shift = 60; shift >= 0; shift -= 4) out += kHexDigits[(hash >> shift) & 15];
  }
  return out;
}

// "Foo" and "Local\Foo" give the same key and file, while "Global\Foo" gives others. The prefixes
// are compared with case, so "global\Foo" is refused for its backslash.
DWORD kern_ParseObjectName(std::u16string_view name, KernObjectName* out) {
  *out = KernObjectName{};
  std::u16string_view rest = name;
  if (rest.substr(0, kGlobalPrefix.size()) == kGlobalPrefix) {
    out->global = true;
    rest.remove_prefix(kGlobalPrefix.size());
  } else if (rest.substr(0, kLocalPrefix.size()) == kLocalPrefix) {
    rest.remove_prefix(kLocalPrefix.size());
  }
  if (rest.empty()) return ERROR_INVALID_PARAMETER;
  // The object manager has no folders below the name spaces.
  if (rest.find(u'\\') != std::u16string_view::npos) return ERROR_PATH_NOT_FOUND;
  out->name = std::u16string(rest);
  out->key = std::u16string(out->global ? kGlobalPrefix : kLocalPrefix) + out->name;
  out->folder = kern_ObjectFolder(out->global);
  if (out->folder.empty()) return ERROR_PATH_NOT_FOUND;
  out->file = out->folder + "/" + kern_EncodeFileName(out->name) + ".obj";
  return 0;
}

// ---------------------------------------------------------------------------
// Small files.

KernFolderLock::KernFolderLock(const std::string& folder) {
  // Each lock opens the file anew, and flock belongs to that open, so two threads of one process
  // exclude each other too. Object files end in .obj and never clash with this name.
  fd_ = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      fd_ = -1;
      return;
    }
  }
}

KernFolderLock::~KernFolderLock() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
}

bool kern_MakeFolder(const std::string& folder, unsigned mode) {
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const size_t slash = folder.find_last_of('/');
  // Missing parents are made first, from the top down. The slash > 0 test ends the recursion below
  // the root.
  if (slash != std::string::npos && slash > 0 && !kern_MakeFolder(folder.substr(0, slash), 0777)) return false;
  if (mkdir(folder.c_str(), mode) == 0) {
    // The mode as asked, whatever the umask took away.
    chmod(folder.c_str(), mode);
  } else if (errno != EEXIST) {
    // EEXIST means another process made it since the first stat; the last stat then checks that it
    // really is a folder.
    return false;
  }
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool kern_ReadFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// The bytes go to a temporary file in the same folder, and rename puts it in place in one step, so
// a reader finds the old content or the new, never half. The process id keeps the temporary files
// of two processes apart.
bool kern_ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode) {
  const std::string temp = path + ".new" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The mode given to open is cut by the umask and ignored for a file already there, so it is set
  // again.
  fchmod(fd, mode);
  const bool written = done == bytes.size() && close(fd) == 0;
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> kern_Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    // Steps over the LF: "a\n\nb\n" gives "a", "" and "b", with no empty line for the last LF.
    at = end + 1;
  }
  return lines;
}

// Two lowercase digits per UTF-8 byte, so any text fits in one line without blanks; U+00E9 becomes
// "c3a9". kern_FromHex reads it back and takes lowercase digits only.
std::string kern_HexOf(std::u16string_view text) {
  std::string out;
  for (unsigned char byte : kern_Utf16ToUtf8(text)) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
  }
  return out;
}

std::u16string kern_FromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  // An odd digit at the end has no partner and is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = nibble(hex[i]), low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) break;  // a damaged line keeps what came before
    bytes += static_cast<char>(high << 4 | low);
  }
  return kern_Utf8ToUtf16(bytes);
}
