// The spooler's ANSI calls: each converts its texts and devmodes through
// the ANSI code page and asks the wide call.
#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "spooler-internal.h"

namespace {

// Gives callers ANSI views of printers, drivers and printer data held as wide text. Structure
// getters fetch the wide answer into a private buffer, convert its strings, add up the exact
// packed size, and only then write a structure whose pointers lead to strings placed behind it in
// the caller's buffer. The size sum and the packing must count the same bytes, because the packer
// itself has no bounds check. Calls that send data inward convert it into local buffers, which
// must live until the wide call returns. The driver directory is answered here without a wide
// call.
DWORD local_Align(DWORD n, DWORD to) { return (n + to - 1) / to * to; }

// Appends ANSI text with its NUL to base + tail and advances tail.
LPSTR local_PutAnsi(BYTE* base, DWORD& tail, const std::string& text) {
  LPSTR at = reinterpret_cast<LPSTR>(base + tail);
  // Copies by size, not up to the first NUL, so a list with embedded NULs goes over whole. The
  // extra byte is the terminator from c_str().
  memcpy(at, text.c_str(), text.size() + 1);
  tail += static_cast<DWORD>(text.size() + 1);
  return at;
}

// A wide string of an answer (null: empty) as ANSI.
std::string local_AnsiOf(LPCWSTR text) { return text ? splint_Ansi(text) : std::string(); }

// A list of NUL-terminated strings ended by an empty one, as ANSI with its
// terminating NUL included (the packer adds the last).
std::string local_AnsiList(LPCWSTR list) {
  std::string out;
  // Steps over one string and its NUL per pass, and stops at a null list or an empty string. "ab",
  // "c" gives 5 bytes, ab NUL c NUL; the packer's own NUL then becomes the closing empty string.
  for (LPCWSTR at = list; at && *at; at += plat_wcslen(at) + 1) out += splint_Ansi(at) + '\0';
  return out;
}

// A wide answer of a Get* call in its own buffer.
template <typename Get>
bool local_WideAnswer(Get get, std::vector<BYTE>* buffer) {
  DWORD needed = 0;
  // The probe with no buffer normally fails for lack of space and reports the size. If it succeeds
  // there is nothing to fetch, and the buffer stays empty; callers test for that before reading a
  // structure from it.
  if (get(nullptr, 0, &needed)) return true;
  // Another error is the real outcome, so it stays in the last error for the ANSI caller.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  buffer->assign(needed, 0);
  return get(buffer->data(), needed, &needed) != FALSE;
}

// Stores the size before testing it, so the caller learns it on success and failure alike. With
// size 60, a 59-byte or null buffer fails and 60 passes.
bool local_SizeRule(LPBYTE out, DWORD bufferSize, DWORD size, LPDWORD needed) {
  *needed = size;
  if (!out || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  return true;
}

}  // namespace

PLATAPI BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults) {
  std::u16string name = splint_FromAnsi(printerName);
  // Only the desired access is carried over; the default datatype and devmode go to the wide call
  // as null.
  PRINTER_DEFAULTSW wide{nullptr, nullptr, defaults ? defaults->DesiredAccess : 0};
  return OpenPrinterW(printerName ? name.data() : nullptr, printer, defaults ? &wide : nullptr);
}

PLATAPI BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE driverInfo, DWORD bufferSize,
                               LPDWORD needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (level != 2 && level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::u16string env = splint_FromAnsi(environment);
  std::vector<BYTE> wide;
  auto get = [&](LPBYTE out, DWORD size, LPDWORD need) {
    // Asks for level 3 even when the caller wants level 2, whose fields are the leading part of
    // level 3. One conversion path then serves both.
    return GetPrinterDriverW(printer, environment ? env.data() : nullptr, 3, out, size, need);
  };
  if (!local_WideAnswer(get, &wide) || wide.empty()) return FALSE;
  // The copied structure still points into the wide buffer, so that buffer must stay alive and
  // unresized until the texts below are converted.
  DRIVER_INFO_3W w;
  memcpy(&w, wide.data(), sizeof w);
  // The order must match the slots array below, since both are walked with one index. The first
  // five entries are the level 2 strings.
  const std::string texts[] = {local_AnsiOf(w.pName),       local_AnsiOf(w.pEnvironment), local_AnsiOf(w.pDriverPath),
                               local_AnsiOf(w.pDataFile),   local_AnsiOf(w.pConfigFile),  local_AnsiOf(w.pHelpFile),
                               local_AnsiList(w.pDependentFiles), local_AnsiOf(w.pMonitorName),
                               local_AnsiOf(w.pDefaultDataType)};
  const size_t count = level == 2 ? 5 : 9;
  // The level 2 structure ends where pHelpFile begins, so that offset serves as its size. With
  // 8-byte pointers this is 8 + 5 * 8 = 48 bytes, and the first string starts there.
  const DWORD head = level == 2 ? offsetof(DRIVER_INFO_3A, pHelpFile) : sizeof(DRIVER_INFO_3A);
  DWORD size = head;
  for (size_t i = 0; i < count; ++i) size += static_cast<DWORD>(texts[i].size() + 1);
  if (!local_SizeRule(driverInfo, bufferSize, size, needed)) return FALSE;
  DRIVER_INFO_3A a{};
  a.cVersion = w.cVersion;
  LPSTR* slots[] = {&a.pName,       &a.pEnvironment,     &a.pDriverPath,  &a.pDataFile,      &a.pConfigFile,
                    &a.pHelpFile,   &a.pDependentFiles,  &a.pMonitorName, &a.pDefaultDataType};
  DWORD tail = head;
  for (size_t i = 0; i < count; ++i) *slots[i] = local_PutAnsi(driverInfo, tail, texts[i]);
  // Copies only the head of the requested level. A full level 3 copy would overwrite the first
  // strings of a level 2 answer.
  memcpy(driverInfo, &a, head);
  return TRUE;
}

PLATAPI BOOL GetPrinterDriverDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE directory,
                                        DWORD bufferSize, LPDWORD needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  // Null and the empty string both mean the local machine; a named server is refused.
  if (server && server[0]) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  // A null environment is accepted as the default; a given one must match the spooler's own,
  // ignoring case.
  if (environment && plat_wcsicmp(splint_FromAnsi(environment).c_str(), PLAT_SPOOLER_ENVIRONMENT) != 0) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::string folder = splint_Ansi(PLAT_SPOOLER_DRIVER_FOLDER);
  if (!local_SizeRule(directory, bufferSize, static_cast<DWORD>(folder.size() + 1), needed)) return FALSE;
  memcpy(directory, folder.c_str(), folder.size() + 1);
  return TRUE;
}

PLATAPI BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<BYTE> wide;
  auto get = [&](LPBYTE out, DWORD size, LPDWORD need) { return GetPrinterW(printer, 2, out, size, need); };
  if (!local_WideAnswer(get, &wide) || wide.empty()) return FALSE;
  PRINTER_INFO_2W w;
  memcpy(&w, wide.data(), sizeof w);
  std::vector<BYTE> devmode;
  if (w.pDevMode) {
    const BYTE* dm = reinterpret_cast<const BYTE*>(w.pDevMode);
    // The converted devmode is kept aside because its size is needed before the answer can be laid
    // out.
    splint_DevmodeToAnsi(dm, splint_DevmodeBytes(dm, false), &devmode);
  }
  const std::string texts[] = {local_AnsiOf(w.pPrinterName), local_AnsiOf(w.pShareName),  local_AnsiOf(w.pPortName),
                               local_AnsiOf(w.pDriverName),  local_AnsiOf(w.pComment),    local_AnsiOf(w.pLocation),
                               local_AnsiOf(w.pSepFile),     local_AnsiOf(w.pPrintProcessor),
                               local_AnsiOf(w.pDatatype),    local_AnsiOf(w.pParameters)};
  // The layout is structure, devmode, strings. Rounding up to 8 keeps the devmode aligned relative
  // to the buffer start: an 84-byte structure puts it at 88.
  const DWORD devmodeAt = local_Align(sizeof(PRINTER_INFO_2A), 8);
  DWORD size = devmodeAt + static_cast<DWORD>(devmode.size());
  for (const std::string& t : texts) size += static_cast<DWORD>(t.size() + 1);
  if (!local_SizeRule(info, bufferSize, size, needed)) return FALSE;
  // Clears the structure and the padding before the devmode, so no stale caller bytes remain in
  // the gap.
  memset(info, 0, devmodeAt);
  PRINTER_INFO_2A a{};
  if (!devmode.empty()) {
    memcpy(info + devmodeAt, devmode.data(), devmode.size());
    a.pDevMode = reinterpret_cast<LPDEVMODEA>(info + devmodeAt);
  }
  // Strings need no alignment, so they follow the devmode directly. Without a devmode they start
  // at devmodeAt.
  DWORD tail = devmodeAt + static_cast<DWORD>(devmode.size());
  LPSTR* slots[] = {&a.pPrinterName, &a.pShareName, &a.pPortName,       &a.pDriverName, &a.pComment,
                    &a.pLocation,    &a.pSepFile,   &a.pPrintProcessor, &a.pDatatype,   &a.pParameters};
  // The bound 10 is the length of both texts and slots; a new string has to be added to both at
  // the same position.
  for (size_t i = 0; i < 10; ++i) *slots[i] = local_PutAnsi(info, tail, texts[i]);
  a.Attributes = w.Attributes;
  a.Priority = w.Priority;
  a.DefaultPriority = w.DefaultPriority;
  a.Status = w.Status;
  a.cJobs = w.cJobs;
  // Written last, once the pointers are filled in. Fields not assigned above stay null or zero
  // from the initializer.
  memcpy(info, &a, sizeof a);
  return TRUE;
}

PLATAPI BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PRINTER_INFO_2A a;
  memcpy(&a, info, sizeof a);
  std::vector<BYTE> devmode;
  // A devmode that cannot be converted rejects the call before the printer is touched.
  if (a.pDevMode && !splint_DevmodeToWide(reinterpret_cast<const BYTE*>(a.pDevMode),
                                          splint_DevmodeBytes(a.pDevMode, true), &devmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PRINTER_INFO_2W w{};
  // Only the attributes and the devmode are passed on; the other fields reach the wide call as
  // null or zero.
  w.Attributes = a.Attributes;
  w.pDevMode = a.pDevMode ? reinterpret_cast<LPDEVMODEW>(devmode.data()) : nullptr;
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&w), command);
}

namespace {

bool local_IsText(DWORD type) { return type == 1 || type == 2 || type == 7; }  // REG_SZ, EXPAND_SZ, MULTI_SZ

}  // namespace

PLATAPI DWORD SetPrinterDataA(HANDLE printer, LPSTR valueName, DWORD type, LPBYTE data, DWORD size) {
  std::u16string name = splint_FromAnsi(valueName);
  // Binary and numeric values, and empty ones, have no text to convert and go through byte for
  // byte.
  if (!local_IsText(type) || !data || size == 0)
    return SetPrinterDataW(printer, valueName ? name.data() : nullptr, type, data, size);
  std::u16string text;
  // The explicit length makes the conversion include embedded NULs, which a multi-string needs,
  // and adds no terminator of its own.
  const int need = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), static_cast<int>(size), nullptr, 0);
  text.resize(need > 0 ? static_cast<size_t>(need) : 0);
  if (need > 0) MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), static_cast<int>(size), text.data(), need);
  // The wide call takes bytes, not characters: "ab" with its NUL is 3 ANSI bytes and goes on as 6.
  return SetPrinterDataW(printer, valueName ? name.data() : nullptr, type, reinterpret_cast<LPBYTE>(text.data()),
                         static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

PLATAPI DWORD GetPrinterDataA(HANDLE printer, LPSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                              LPDWORD needed) {
  // Errors are returned as the status itself, not through the last error.
  if (!needed) return ERROR_INVALID_PARAMETER;
  std::u16string name = splint_FromAnsi(valueName);
  LPWSTR wideName = valueName ? name.data() : nullptr;
  // The value is found once; its type tells whether its bytes go out as
  // they are, with the read counted as the probe and the fetch it stands for.
  std::shared_ptr<const std::vector<SplValue>> values;
  const SplValue* found = nullptr;
  DWORD status = splint_FindDriverValue(printer, wideName, &values, &found);
  if (status != ERROR_SUCCESS) return status;
  const DWORD kind = found->type;
  // Set before the size test, so a caller that only probes for the size still learns the type.
  if (type) *type = kind;
  if (!local_IsText(kind)) {
    *needed = 0;
    // This branch does not call GetPrinterDataW, so the read failure has to be checked here.
    if (splint_ShouldFail(PLAT_SPL_FAIL_READ)) return ERROR_READ_FAULT;
    return splint_CopyValue(*found, type, data, size, needed);
  }
  DWORD wideSize = static_cast<DWORD>(found->data.size());
  std::u16string text(wideSize / sizeof(WCHAR), u'\0');
  status = GetPrinterDataW(printer, wideName, nullptr, reinterpret_cast<LPBYTE>(text.data()), wideSize, &wideSize);
  if (status != ERROR_SUCCESS) return status;
  // An empty text is kept away from the conversion, which rejects a zero length. The count is in
  // ANSI bytes: "abcd" with its NUL is 10 wide bytes but 5 in a single-byte code page.
  const int bytes = text.empty() ? 0 : WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                           nullptr, 0, nullptr, nullptr);
  *needed = static_cast<DWORD>(bytes);
  // A null buffer counts as too small, so a size probe ends here with the needed size already
  // stored.
  if (!data || size < *needed) return ERROR_MORE_DATA;
  if (bytes > 0)
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<LPSTR>(data), bytes,
                        nullptr, nullptr);
  return ERROR_SUCCESS;
}
