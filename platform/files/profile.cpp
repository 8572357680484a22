// INI profiles: the private profile functions over real files, read as
// UTF-16LE (BOM), UTF-8 (BOM) or ANSI and written back in the same form
// (new files ANSI), with the system's rules for defaults, enumeration,
// truncation and deletion. Files go through CreateFileW, so the sharing
// modes of open handles hold for profiles too (a read of a file unchanged
// since it was last read whole answers from that copy).
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "../core/store-files.h"
#include "files-private.h"
#include "platform/handles.h"
#include "platform/machine.h"

namespace {

enum LineKind { LK_OTHER, LK_SECTION, LK_ENTRY };

struct ProfileLine {
  LineKind kind = LK_OTHER;
  std::u16string text;  // the line as in the file
  std::u16string name;  // section or key name
  std::u16string value;
};

enum ProfileEncoding { PE_ANSI, PE_UTF16, PE_UTF8 };

struct Profile {
  ProfileEncoding encoding = PE_ANSI;
  std::vector<ProfileLine> lines;
};

std::mutex& local_Lock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

bool local_IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string local_Trim(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && local_IsBlank(text[begin])) ++begin;
  while (end > begin && local_IsBlank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

ProfileLine local_ParseLine(std::u16string_view raw) {
  ProfileLine line;
  line.text = std::u16string(raw);
  std::u16string trimmed = local_Trim(raw);
  if (trimmed.empty() || trimmed[0] == u';') return line;
  if (trimmed[0] == u'[') {
    size_t close = trimmed.find(u']');
    line.kind = LK_SECTION;
    line.name = local_Trim(std::u16string_view(trimmed).substr(1, close == std::u16string::npos ? std::u16string::npos
                                                                                                  : close - 1));
    return line;
  }
  line.kind = LK_ENTRY;
  size_t equals = trimmed.find(u'=');
  line.name = local_Trim(std::u16string_view(trimmed).substr(0, equals));
  if (equals != std::u16string::npos) line.value = local_Trim(std::u16string_view(trimmed).substr(equals + 1));
  return line;
}

// The path of a profile: a bare name lives in the Windows folder.
std::u16string local_ProfilePath(LPCWSTR fileName) {
  std::u16string_view name = kern_WView(fileName);
  if (name.find_first_of(u"\\/") == std::u16string_view::npos && !(name.size() >= 2 && name[1] == u':')) {
    files_EnsureFolder(u"c:\\windows");
    std::u16string path = u"c:\\windows\\";
    path += name;
    return path;
  }
  return std::u16string(name);
}

// Reads a profile; a missing or unreadable file is an empty one.
Profile local_Load(const std::u16string& path) {
  Profile profile;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return profile;
  // A FIFO or device under the name is no profile (and a device never ends).
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return profile;
  }
  std::string bytes;
  char chunk[8192];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    profile.encoding = PE_UTF16;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    profile.encoding = PE_UTF8;
    text = kern_Utf8ToUtf16(std::string_view(bytes).substr(3));
  } else {
    text = kern_AnsiToUtf16(bytes);
  }
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = text.size();
    profile.lines.push_back(local_ParseLine(std::u16string_view(text).substr(at, end - at)));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    at = end + 1;
  }
  return profile;
}

// Profiles as read, kept per host file while its stamp stays the same, so
// the many look-ups of one configuration file cost a stat each once the
// file has settled; a write by any process changes the stamp.
storefile::StampedCache<Profile>& local_Profiles() {
  static auto* cache = new storefile::StampedCache<Profile>;
  return *cache;
}

// Host files of profile paths spelled exactly as on the host (machine root
// and path), so a look-up of a file that is there costs the stamp's stat
// alone; a path whose file went is looked up again.
std::unordered_map<std::u16string, std::string>& local_Hosts() {
  static auto* hosts = new std::unordered_map<std::u16string, std::string>;
  return *hosts;
}

// The host path a plain absolute path ("c:\a\b") has when every part is
// there as spelled; empty for anything else.
std::string local_SpelledHost(const std::u16string& path) {
  if (path.size() < 4 || path[1] != u':' || path[2] != u'\\' || path[0] < u'a' || path[0] > u'z') return {};
  std::string host = std::string(plat_GetMachineRoot()) + "/" + static_cast<char>(path[0]) + "/";
  for (size_t i = 3; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c == u'/' || c < 0x20 || c > 0x7E || (c == u'\\' && (path[i - 1] == u'\\' || path[i - 1] == u'.')) ||
        (c == u'.' && path[i - 1] == u'\\'))
      return {};
    host.push_back(c == u'\\' ? '/' : static_cast<char>(c));
  }
  return path.back() == u'\\' || path.back() == u'.' ? std::string() : host;
}

std::shared_ptr<const Profile> local_Read(const std::u16string& path) {
  const std::u16string key = kern_Utf8ToUtf16(plat_GetMachineRoot()) + u'|' + path;
  auto& hosts = local_Hosts();
  auto known = hosts.find(key);
  std::string host = known != hosts.end() ? known->second : std::string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (host.empty()) {
      DWORD error = 0;
      if (!files_ToHost(path, &host, &error)) return std::make_shared<const Profile>(local_Load(path));
      struct stat info {};
      if (host == local_SpelledHost(path) && lstat(host.c_str(), &info) == 0) {
        if (hosts.size() >= 1024) hosts.clear();
        hosts[key] = host;
      }
      attempt = 1;
    }
    bool gone = false;
    std::shared_ptr<const Profile> profile =
        local_Profiles().Get(host, [&path, &gone](const std::string& file, storefile::Stamp* stamp) {
          // The stamp before the read: a change during it is seen next time.
          *stamp = storefile::StampOf(file);
          gone = !stamp->exists;
          return std::make_shared<const Profile>(local_Load(path));
        });
    // A file that went may be there under another spelling of its name.
    if (!gone || attempt == 1) return profile;
    hosts.erase(key);
    host.clear();
  }
  return std::make_shared<const Profile>(local_Load(path));
}

bool local_Save(const std::u16string& path, const Profile& profile) {
  std::u16string text;
  for (const ProfileLine& line : profile.lines) text += line.text + u"\r\n";
  std::string bytes;
  if (profile.encoding == PE_UTF16) {
    bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  } else if (profile.encoding == PE_UTF8) {
    bytes = "\xEF\xBB\xBF" + kern_Utf16ToUtf8(text);
  } else {
    bytes = kern_Utf16ToAnsi(text);
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) {
    SetLastError(error);
    return false;
  }
  SetLastError(NO_ERROR);
  return true;
}

// Index of the first section header of that name, or npos.
size_t local_FindSection(const Profile& profile, std::u16string_view section) {
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    if (profile.lines[i].kind == LK_SECTION && kern_WEqualNoCase(profile.lines[i].name, section)) return i;
  }
  return std::u16string::npos;
}

// One past the last line of the section that starts at header.
size_t local_SectionEnd(const Profile& profile, size_t header) {
  size_t i = header + 1;
  while (i < profile.lines.size() && profile.lines[i].kind != LK_SECTION) ++i;
  return i;
}

size_t local_FindKey(const Profile& profile, size_t header, std::u16string_view key) {
  size_t end = local_SectionEnd(profile, header);
  for (size_t i = header + 1; i < end; ++i) {
    if (profile.lines[i].kind == LK_ENTRY && kern_WEqualNoCase(profile.lines[i].name, key)) return i;
  }
  return std::u16string::npos;
}

// A value as read: one pair of matching quotes around it stripped.
std::u16string local_Unquote(const std::u16string& value) {
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Copies one text, truncated: the count copied (size-1 when cut).
DWORD local_CopyValue(std::u16string_view text, LPWSTR buffer, DWORD size) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies a list of names, each NUL-ended, and a final NUL; truncated lists
// end with two NULs and count size-2.
DWORD local_CopyList(const std::vector<std::u16string>& names, LPWSTR buffer, DWORD size) {
  std::u16string all;
  for (const std::u16string& name : names) {
    all += name;
    all.push_back(0);
  }
  if (all.size() + 1 <= size) {
    for (size_t i = 0; i < all.size(); ++i) buffer[i] = all[i];
    buffer[all.size()] = 0;
    // An empty list is two NULs where the room allows.
    if (all.empty() && size >= 2) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  for (size_t i = 0; i < size - 2; ++i) buffer[i] = all[i];
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

}  // namespace

PLATAPI DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                       DWORD size, LPCWSTR fileName) {
  if (!buffer || size == 0) return 0;
  if (!fileName || !*fileName) {
    buffer[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> guard(local_Lock());
  const std::shared_ptr<const Profile> read = local_Read(local_ProfilePath(fileName));
  const Profile& profile = *read;
  if (!section) {
    std::vector<std::u16string> names;
    for (const ProfileLine& line : profile.lines) {
      if (line.kind == LK_SECTION) names.push_back(line.name);
    }
    return local_CopyList(names, buffer, size);
  }
  size_t header = local_FindSection(profile, kern_WView(section));
  if (!key) {
    std::vector<std::u16string> names;
    if (header != std::u16string::npos) {
      size_t end = local_SectionEnd(profile, header);
      for (size_t i = header + 1; i < end; ++i) {
        if (profile.lines[i].kind == LK_ENTRY) names.push_back(profile.lines[i].name);
      }
    }
    return local_CopyList(names, buffer, size);
  }
  size_t line = header == std::u16string::npos ? header : local_FindKey(profile, header, kern_WView(key));
  if (line != std::u16string::npos) {
    SetLastError(NO_ERROR);
    return local_CopyValue(local_Unquote(profile.lines[line].value), buffer, size);
  }
  std::u16string fallback(kern_WView(defaultValue));
  while (!fallback.empty() && fallback.back() == u' ') fallback.pop_back();
  SetLastError(ERROR_FILE_NOT_FOUND);
  return local_CopyValue(fallback, buffer, size);
}

PLATAPI UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  WCHAR text[64];
  // A default that no value can equal tells a missing key from a present one.
  static const WCHAR kMissing[] = u"\x1\x2";
  GetPrivateProfileStringW(section, key, kMissing, text, 64, fileName);
  if (kern_WView(text) == kMissing) return static_cast<UINT>(defaultValue);
  const WCHAR* p = text;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  uint32_t value = 0;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    p += 2;
    for (;; ++p) {
      unsigned digit;
      if (*p >= u'0' && *p <= u'9') digit = *p - u'0';
      else if (*p >= u'a' && *p <= u'f') digit = *p - u'a' + 10;
      else if (*p >= u'A' && *p <= u'F') digit = *p - u'A' + 10;
      else break;
      value = value * 16 + digit;
    }
  } else {
    for (; *p >= u'0' && *p <= u'9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - u'0');
  }
  return negative ? 0u - value : value;
}

PLATAPI DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}

PLATAPI DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  if (!buffer || size == 0) return 0;
  if (!section || !fileName || !*fileName) {
    buffer[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> guard(local_Lock());
  const std::shared_ptr<const Profile> read = local_Read(local_ProfilePath(fileName));
  const Profile& profile = *read;
  std::vector<std::u16string> entries;
  size_t header = local_FindSection(profile, kern_WView(section));
  if (header != std::u16string::npos) {
    size_t end = local_SectionEnd(profile, header);
    for (size_t i = header + 1; i < end; ++i) {
      const ProfileLine& line = profile.lines[i];
      if (line.kind != LK_ENTRY) continue;
      std::u16string trimmed = local_Trim(line.text);
      entries.push_back(trimmed.find(u'=') == std::u16string::npos ? line.name : line.name + u"=" + line.value);
    }
  }
  return local_CopyList(entries, buffer, size);
}

PLATAPI BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // All three null asks to flush the cache; there is none.
  if (!section) {
    if (!key && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(local_Lock());
  std::u16string path = local_ProfilePath(fileName);
  Profile profile = local_Load(path);
  std::u16string_view sectionName = kern_WView(section);
  size_t header = local_FindSection(profile, sectionName);
  if (!key) {
    if (header == std::u16string::npos) return TRUE;
    size_t end = local_SectionEnd(profile, header);
    profile.lines.erase(profile.lines.begin() + static_cast<ptrdiff_t>(header),
                        profile.lines.begin() + static_cast<ptrdiff_t>(end));
    return local_Save(path, profile) ? TRUE : FALSE;
  }
  std::u16string_view keyName = kern_WView(key);
  size_t line = header == std::u16string::npos ? header : local_FindKey(profile, header, keyName);
  if (!value) {
    if (line == std::u16string::npos) return TRUE;
    profile.lines.erase(profile.lines.begin() + static_cast<ptrdiff_t>(line));
    return local_Save(path, profile) ? TRUE : FALSE;
  }
  ProfileLine entry = local_ParseLine(std::u16string(keyName) + u"=" + std::u16string(kern_WView(value)));
  if (line != std::u16string::npos) {
    profile.lines[line] = entry;
  } else if (header != std::u16string::npos) {
    // After the section's last entry, before the blank lines that close it.
    size_t at = local_SectionEnd(profile, header);
    while (at > header + 1 && profile.lines[at - 1].kind == LK_OTHER && local_Trim(profile.lines[at - 1].text).empty()) {
      --at;
    }
    profile.lines.insert(profile.lines.begin() + static_cast<ptrdiff_t>(at), entry);
  } else {
    std::u16string header = u"[";
    header += sectionName;
    header += u']';
    profile.lines.push_back(local_ParseLine(header));
    profile.lines.push_back(entry);
  }
  return local_Save(path, profile) ? TRUE : FALSE;
}
