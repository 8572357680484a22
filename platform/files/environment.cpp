// The process environment, kept by the platform so that it names places
// inside the machine root rather than the host's.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "files-private.h"
#include "platform/machine.h"

namespace {

// Keeps one process-wide list of name and value pairs and serves it through the Get, Set and
// Expand environment calls. The list is built on first use and again after a reset, then checked
// against the current user at each lookup or change, so user-derived values follow a change of
// user. One mutex guards it all: the helpers that take an EnvState expect it held, while
// local_Lookup takes it itself.
struct EnvState {
  std::mutex lock;
  bool ready = false;
  std::u16string userName;  // the user the user-derived values were made for
  std::vector<std::pair<std::u16string, std::u16string>> values;
};

// Never freed, so the state stays usable while other static objects are constructed or destroyed.
EnvState& local_State() {
  static EnvState* state = new EnvState;
  return *state;
}

// userName may stay stale here, because local_Prepare sets it again before reading it once ready
// is false.
void local_ResetEnvironment() {
  EnvState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.ready = false;
  state.values.clear();
}

struct ResetRegistration {
  ResetRegistration() { plat_AddResetHook(local_ResetEnvironment); }
} g_registration;

std::u16string local_CurrentUser() {
  WCHAR name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  if (!GetUserNameW(name, &size)) return u"user";
  // On success size counts the terminating null, which is left out.
  return std::u16string(name, size - 1);
}

// "c:\Users\<user><tail>", built by appending (GCC 12 misreads literal + string).
std::u16string local_Profile(const std::u16string& user, std::u16string_view tail = {}) {
  std::u16string out = u"c:\\Users\\";
  out += user;
  out += tail;
  return out;
}

// The pointer is good only while the lock is held and until values gains or loses an entry.
std::pair<std::u16string, std::u16string>* local_Find(EnvState& state, std::u16string_view name) {
  for (auto& entry : state.values) {
    if (kern_WEqualNoCase(entry.first, name)) return &entry;
  }
  return nullptr;
}

// An existing entry keeps its spelling: putting "PATH" changes the value of "Path" and adds no
// second entry.
void local_Put(EnvState& state, std::u16string_view name, std::u16string value) {
  if (auto* entry = local_Find(state, name)) {
    entry->second = std::move(value);
  } else {
    state.values.emplace_back(std::u16string(name), std::move(value));
  }
}

// Fills the defaults on first use, and follows a change of user for the
// values that hold the user's name (lock held).
void local_Prepare(EnvState& state) {
  std::u16string user = local_CurrentUser();
  if (!state.ready) {
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 64];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 64;
    std::u16string computerName = GetComputerNameW(computer, &size) ? std::u16string(computer, size) : u"PRINTHOST";
    state.values = {
        {u"ALLUSERSPROFILE", u"c:\\ProgramData"},
        {u"APPDATA", local_Profile(user, u"\\AppData\\Roaming")},
        {u"COMPUTERNAME", computerName},
        {u"LOCALAPPDATA", local_Profile(user, u"\\AppData\\Local")},
        {u"OS", u"Windows_NT"},
        {u"Path", u"c:\\windows\\system32;c:\\windows"},
        {u"ProgramData", u"c:\\ProgramData"},
        {u"ProgramFiles", u"c:\\Program Files"},
        {u"SystemDrive", u"c:"},
        {u"SystemRoot", u"c:\\windows"},
        {u"TEMP", u"c:\\temp"},
        {u"TMP", u"c:\\temp"},
        {u"USERNAME", user},
        {u"USERPROFILE", local_Profile(user)},
        {u"windir", u"c:\\windows"},
    };
    state.userName = user;
    state.ready = true;
    return;
  }
  if (user == state.userName) return;
  // Any value at or below the old profile folder moves, including those a caller set. From user
  // ann to bob, "c:\Users\ann\x" becomes "c:\Users\bob\x", but "c:\Users\anna" stays, since the
  // character after the prefix is no backslash.
  const std::u16string oldProfile = local_Profile(state.userName);
  for (auto& entry : state.values) {
    if (kern_WEqualNoCase(entry.first, u"USERNAME") && entry.second == state.userName) {
      entry.second = user;
    } else if (entry.second.rfind(oldProfile, 0) == 0 &&
               (entry.second.size() == oldProfile.size() || entry.second[oldProfile.size()] == u'\\')) {
      // The tail is a view into the string being replaced, so local_Profile builds the new string
      // in full before the assignment.
      entry.second = local_Profile(user, std::u16string_view(entry.second).substr(oldProfile.size()));
    }
  }
  state.userName = user;
}

bool local_Lookup(std::u16string_view name, std::u16string* value) {
  EnvState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  local_Prepare(state);
  auto* entry = local_Find(state, name);
  if (!entry) return false;
  *value = entry->second;
  return true;
}

}  // namespace

PLATAPI DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::u16string value;
  if (!name || !*name || !local_Lookup(kern_WView(name), &value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // The terminator is counted only when the value does not fit: for "c:\temp" a size of 7 returns
  // 8, and a size of 8 copies it and returns 7.
  if (!buffer || size < value.size() + 1) return static_cast<DWORD>(value.size() + 1);
  kern_WCopyOut(value, buffer, size);
  return static_cast<DWORD>(value.size());
}

PLATAPI BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::u16string_view key = kern_WView(name);
  if (key.empty() || key.find(u'=') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  EnvState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  local_Prepare(state);
  // An empty string is stored as a value; only a null pointer removes the entry.
  if (value) {
    local_Put(state, key, std::u16string(kern_WView(value)));
    return TRUE;
  }
  for (auto it = state.values.begin(); it != state.values.end(); ++it) {
    if (kern_WEqualNoCase(it->first, key)) {
      state.values.erase(it);
      return TRUE;
    }
  }
  // Removing a value that is not there fails as on the real system.
  SetLastError(ERROR_ENVVAR_NOT_FOUND);
  return FALSE;
}

// The lock must not be held here, as each local_Lookup takes it anew.
PLATAPI DWORD ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size) {
  if (!src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view text = kern_WView(src);
  std::u16string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find(u'%', at);
    if (open == std::u16string_view::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out += text.substr(open);
      break;
    }
    std::u16string value;
    std::u16string_view name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && local_Lookup(name, &value)) {
      out += value;
      at = close + 1;
    } else {
      // An unknown name stays, and its closing '%' may open the next one.
      out += text.substr(open, close - open);
      // With TEMP as "c:\temp" and nope unset, "%nope%TEMP%" first yields "%nope", then the second
      // '%' opens TEMP, giving "%nopec:\temp".
      at = close;
    }
  }
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  // A short buffer is left untouched; the caller compares the returned size, terminator included,
  // with its own.
  if (dst && size >= needed) kern_WCopyOut(out, dst, size);
  return needed;
}
