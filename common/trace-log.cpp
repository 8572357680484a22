// The trace log: a switch file next to the module turns it on; lines go to a
// fixed log file (appended, ANSI, LF) or to the debugger. Process-wide state
// without locks: concurrent writers may interleave lines.
#include <cstdarg>
#include <vector>

#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

constexpr WCHAR kSwitchFile[] = u"prnkit.cfg";
constexpr WCHAR kSwitchSection[] = u"DEFAULT";
constexpr WCHAR kSwitchKey[] = u"Log";
constexpr WCHAR kSwitchDefault[] = u"0";
constexpr DWORD kSwitchChars = 256;

constexpr WCHAR kLogRoot[] = u"c:\\DEBUG_LOG";
constexpr WCHAR kLogFolder[] = u"\\WIN2000";
#if defined(DRV_MODULE_GFX)
constexpr WCHAR kLogName[] = u"\\DDI_UM_TRACE_LOG.txt";
#else
constexpr WCHAR kLogName[] = u"\\DDI_PRNUI_TRACE_LOG.txt";
#endif

constexpr DWORD kMaskOn = 0x1;
constexpr DWORD kMaskCalls = 0x2;
constexpr DWORD kMaskDebugger = 0x80000000u;

constexpr int kFormatChars = 524;
// The wide formatter stops at 1024 characters; a longer result is refused
// below instead of overrunning the 524-character line.
constexpr int kFormatBufferChars = 1025;
constexpr int kCallTextMax = 508;

constexpr WCHAR kInPrefix[] = u"IN <<";
constexpr WCHAR kOutPrefix[] = u"OUT>>";

struct LocalTraceState {
  bool switchRead;
  DWORD mask;
  bool pathMade;
  WCHAR path[MAX_PATH];
  HANDLE file;
  int users;
  // The switch file the mask was read from and its stamp then: read again
  // only when it names another file or the file changed.
  WCHAR switchPath[MAX_PATH];
  CmnFileStamp switchStamp;
};

LocalTraceState g_trace = {false, 0, false, {}, nullptr, 0, {}, {}};

// The caller's last error, given back when a trace call ends: the exports
// write their exit line after setting the error their caller reads, and the
// switch and the log file are read and written with calls that set it.
struct LocalKeepLastError {
  DWORD saved = GetLastError();
  LocalKeepLastError() = default;
  LocalKeepLastError(const LocalKeepLastError&) = delete;
  LocalKeepLastError& operator=(const LocalKeepLastError&) = delete;
  ~LocalKeepLastError() { SetLastError(saved); }
};

int local_Length(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool local_IsHexDigit(WCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "0x" and one to eight hex digits; anything else is 0.
DWORD local_ParseMask(const WCHAR* text) {
  if (text[0] != u'0' || text[1] != u'x') return 0;
  DWORD mask = 0;
  int digits = 0;
  for (const WCHAR* p = text + 2; *p != 0; ++p) {
    if (!local_IsHexDigit(*p) || ++digits > 8) return 0;
    WCHAR c = *p;
    DWORD v = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
    mask = (mask << 4) | v;
  }
  return mask;
}

bool local_SamePath(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

void local_ReadSwitch() {
  WCHAR path[MAX_PATH] = {};
  bool named = mod_GetDirectory(path, sizeof path) && path[0] != 0;
  int n = named ? local_Length(path) : 0;
  int name = local_Length(kSwitchFile);
  named = named && n + name < MAX_PATH;
  if (named) {
    for (int i = 0; i <= name; ++i) path[n + i] = kSwitchFile[i];
  }
  // An unchanged switch file (settled, or still missing) holds the mask
  // already read from it.
  CmnFileStamp stamp{};
  if (named && g_trace.switchRead && local_SamePath(path, g_trace.switchPath) && cmn_GetFileStamp(path, &stamp) &&
      (!stamp.exists || stamp.settled) && cmn_SameFileStamp(stamp, g_trace.switchStamp))
    return;
  g_trace.switchRead = true;
  g_trace.mask = 0;
  g_trace.switchPath[0] = 0;
  if (!named) return;
  CmnFileStamp before{};
  cmn_GetFileStamp(path, &before);
  WCHAR value[kSwitchChars] = {};
  GetPrivateProfileStringW(kSwitchSection, kSwitchKey, kSwitchDefault, value, kSwitchChars, path);
  g_trace.mask = local_ParseMask(value);
  if (!before.exists || before.settled) {
    for (int i = 0; i <= n + name; ++i) g_trace.switchPath[i] = path[i];
    g_trace.switchStamp = before;
  }
}

DWORD local_Mask() {
  if (!g_trace.switchRead) local_ReadSwitch();
  return g_trace.mask;
}

void local_Append(WCHAR* out, int& length, const WCHAR* text) {
  while (*text != 0) out[length++] = *text++;
  out[length] = 0;
}

// A folder of the log path: made when missing, and a real folder, not a
// link that someone planted to send the log elsewhere.
bool local_MakeFolder(const WCHAR* path) {
  CreateDirectoryW(path, nullptr);
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes the log path and its folders once.
bool local_MakePath() {
  if (g_trace.pathMade) return true;
  int length = 0;
  local_Append(g_trace.path, length, kLogRoot);
  bool made = local_MakeFolder(g_trace.path);
  local_Append(g_trace.path, length, kLogFolder);
  made = made && local_MakeFolder(g_trace.path);
  if (!made) {
    g_trace.path[0] = 0;
    return false;
  }
  local_Append(g_trace.path, length, kLogName);
  g_trace.pathMade = true;
  return true;
}

// Opens the log for appending. A planted link is not followed, and anything
// but a plain file with one name is not written: a hard link planted at the
// log's name would send every line into a file kept elsewhere. Both are
// checked on the opened handle, which no later rename can change.
HANDLE local_OpenLog() {
  if (!local_MakePath()) return nullptr;
  DWORD attributes = GetFileAttributesW(g_trace.path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return nullptr;
  }
  HANDLE file = CreateFileW(g_trace.path, GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      info.nNumberOfLinks > 1 || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    CloseHandle(file);
    return nullptr;
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
  return file;
}

int local_WriteFileLine(const WCHAR* text, int length) {
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes < 0 || (bytes == 0 && length != 0)) return 0;
  std::vector<char> line(static_cast<size_t>(bytes) + 1);
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, length, line.data(), bytes, nullptr, nullptr);
  line[static_cast<size_t>(bytes)] = '\n';
  bool opened = false;
  HANDLE file = g_trace.file;
  if (file == nullptr) {
    file = local_OpenLog();
    if (file == nullptr) return 0;
    opened = true;
  }
  DWORD written = 0;
  BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (opened) CloseHandle(file);
  return ok && written == line.size() ? 1 : 0;
}

int local_Write(const WCHAR* text) {
  int length = local_Length(text);
  if (length > TRC_MAX_LINE) return 0;
  if (g_trace.mask & kMaskDebugger) {
    WCHAR line[TRC_MAX_LINE + 2];
    int n = 0;
    local_Append(line, n, text);
    local_Append(line, n, u"\n");
    OutputDebugStringW(line);
    return 1;
  }
  return local_WriteFileLine(text, length);
}

// Formats into out (kFormatBufferChars); false when the result is too long
// for a trace line.
bool local_Format(WCHAR* out, const WCHAR* format, va_list args) {
  int n = wvsprintfW(out, format, args);
  return n >= 0 && n < kFormatChars;
}

}  // namespace

// trc_Init: reads the switch file again.
// Returns 1.
int trc_Init(void) {
  const LocalKeepLastError keep;
  local_ReadSwitch();
  return 1;
}

// trc_IsOn: whether logging is on (reads the switch on first use).
// Returns bit 0 of the mask.
int trc_IsOn(void) {
  const LocalKeepLastError keep;
  return (local_Mask() & kMaskOn) ? 1 : 0;
}

// trc_GetMask: the trace mask (reads the switch on first use).
// Returns it; 0 when off or unreadable.
DWORD trc_GetMask(void) {
  const LocalKeepLastError keep;
  return local_Mask();
}

// trc_Open: opens the log for several lines, or counts one more user.
// Nothing happens when the log cannot be opened.
void trc_Open(void) {
  const LocalKeepLastError keep;
  if (g_trace.file != nullptr) {
    ++g_trace.users;
    return;
  }
  g_trace.file = local_OpenLog();
  if (g_trace.file != nullptr) g_trace.users = 1;
}

// trc_Close: lowers the user count, closing the log at the last one.
// Nothing happens when it is not open.
void trc_Close(void) {
  const LocalKeepLastError keep;
  if (g_trace.file == nullptr) return;
  if (--g_trace.users <= 0) {
    CloseHandle(g_trace.file);
    g_trace.file = nullptr;
    g_trace.users = 0;
  }
}

// trc_WriteLine: writes one line when logging is on.
// text: at most 513 characters. Returns 1 written, 0 not.
int trc_WriteLine(const WCHAR* text) {
  const LocalKeepLastError keep;
  if (text == nullptr || !trc_IsOn()) return 0;
  return local_Write(text);
}

// trc_Print: formats a line and writes it when logging is on.
// format: a wvsprintfW format. Returns 1 (also when off), 0 not written.
int trc_Print(const WCHAR* format, ...) {
  const LocalKeepLastError keep;
  if (!trc_IsOn()) return 1;
  if (format == nullptr) return 0;
  WCHAR line[kFormatBufferChars];
  va_list args;
  va_start(args, format);
  bool ok = local_Format(line, format, args);
  va_end(args);
  return ok ? local_Write(line) : 0;
}

// trc_In: the call-entry line "IN <<" + name.
// name: at most 508 characters. Returns 1 written or off, 0 dropped.
int trc_In(const WCHAR* name) {
  const LocalKeepLastError keep;
  DWORD mask = local_Mask();
  if (!(mask & kMaskOn) || !(mask & kMaskCalls)) return 1;
  if (name == nullptr || local_Length(name) > kCallTextMax) return 0;
  WCHAR line[kFormatChars];
  int n = 0;
  local_Append(line, n, kInPrefix);
  local_Append(line, n, name);
  return local_Write(line);
}

// trc_Out: the call-exit line "OUT>>" + the formatted text + "\n".
// format: a wvsprintfW format. Returns 1 written or off, 0 dropped.
int trc_Out(const WCHAR* format, ...) {
  const LocalKeepLastError keep;
  DWORD mask = local_Mask();
  if (!(mask & kMaskOn) || !(mask & kMaskCalls)) return 1;
  if (format == nullptr) return 0;
  WCHAR text[kFormatBufferChars];
  va_list args;
  va_start(args, format);
  bool ok = local_Format(text, format, args);
  va_end(args);
  if (!ok || local_Length(text) > kCallTextMax) return 0;
  WCHAR line[kFormatChars];
  int n = 0;
  local_Append(line, n, kOutPrefix);
  local_Append(line, n, text);
  local_Append(line, n, u"\n");
  return local_Write(line);
}

// trc_ResetForTests: closes the log and forgets the switch and the path.
// No arguments, no result.
void trc_ResetForTests(void) {
  const LocalKeepLastError keep;
  if (g_trace.file != nullptr) CloseHandle(g_trace.file);
  g_trace = LocalTraceState{false, 0, false, {}, nullptr, 0, {}, {}};
}
