// Stand-in of the outside job-owner string library: each entry answers an
// ANSI text of its own that shows its arguments, never longer than the size
// it is given, and appends one line per call to c:\jobowner\calls.log under
// the machine root. The control file c:\jobowner\control.txt may name
// entries (one a line) that answer 0; its line "quiet" turns the log off.
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

constexpr WCHAR kFolder[] = u"c:\\jobowner";
constexpr WCHAR kLog[] = u"c:\\jobowner\\calls.log";
constexpr WCHAR kControl[] = u"c:\\jobowner\\control.txt";

std::string local_ReadControl() {
  HANDLE file = CreateFileW(kControl, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return "\n" + text + "\n";
}

bool local_HasLine(const std::string& control, const char* line) {
  std::string crlf = std::string("\n") + line + "\r\n";
  return control.find(std::string("\n") + line + "\n") != std::string::npos ||
         control.find(crlf) != std::string::npos;
}

void local_Log(const std::string& control, const std::string& line) {
  if (local_HasLine(control, "quiet")) return;
  CreateDirectoryW(kFolder, nullptr);
  HANDLE file = CreateFileW(kLog, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  std::string all = line + "\n";
  DWORD written = 0;
  WriteFile(file, all.data(), static_cast<DWORD>(all.size()), &written, nullptr);
  CloseHandle(file);
}

// The answer into out, cut to size - 1 bytes and terminated; *size becomes
// the bytes written without the terminator. 0 when the control file says so.
int local_Answer(const char* entry, const std::string& arguments, const std::string& text, char* out, int* size,
                 WORD* word) {
  std::string control = local_ReadControl();
  int sizeIn = size ? *size : -1;
  int result = 1;
  int sizeOut = 0;
  if (!out || !size || *size <= 0 || local_HasLine(control, entry)) {
    result = 0;
  } else {
    size_t n = text.size() < static_cast<size_t>(*size - 1) ? text.size() : static_cast<size_t>(*size - 1);
    memcpy(out, text.data(), n);
    out[n] = 0;
    sizeOut = static_cast<int>(n);
    *size = sizeOut;
    if (word) *word = 1;
  }
  local_Log(control, std::string(entry) + " " + arguments + " size=" + std::to_string(sizeIn) + "->" +
                         std::to_string(sizeOut) + " result=" + std::to_string(result));
  return result;
}

std::string local_Number(const char* name, int value) { return std::string(name) + "=" + std::to_string(value); }

}  // namespace

#ifndef JOBOWNER_WITHOUT_NUP
// DHGetKJCLStringOfNup: the N-up text of a code.
// out/size: the caller's buffer and its bytes (in/out). Returns 1, or 0.
DRV_EXPORT int DHGetKJCLStringOfNup(int code, char* out, int* size, WORD* word) {
  return local_Answer("DHGetKJCLStringOfNup", local_Number("code", code), "@NUP=" + std::to_string(code), out, size,
                      word);
}
#endif

// DHGetKJCLStringOfHostAddress: the host-address text.
// out/size: the caller's buffer and its bytes (in/out). Returns 1, or 0.
DRV_EXPORT int DHGetKJCLStringOfHostAddress(char* out, int* size, WORD* word) {
  return local_Answer("DHGetKJCLStringOfHostAddress", "-", "@HOSTIP=192.0.2.7", out, size, word);
}

// DHGetKJCLStringOfHostNameEx: the host-name text.
// kind: 32 from the driver; out/size as above. Returns 1, or 0.
DRV_EXPORT int DHGetKJCLStringOfHostNameEx(int kind, char* out, int* size, int reserved, WORD* word) {
  std::string args = local_Number("kind", kind) + " " + local_Number("reserved", reserved);
  return local_Answer("DHGetKJCLStringOfHostNameEx", args, "@HOST=K" + std::to_string(kind), out, size, word);
}

// DHGetKJCLStringOfJobOwnerFromInputA: the owner text of a given name.
// owner: ANSI name (null: empty); out/size as above. Returns 1, or 0.
DRV_EXPORT int DHGetKJCLStringOfJobOwnerFromInputA(int mode, const char* owner, int count, int tray, char* out,
                                                   int* size, WORD* word) {
  std::string name = owner ? owner : "";
  std::string args = local_Number("mode", mode) + " owner=" + name + " " + local_Number("count", count) + " " +
                     local_Number("tray", tray);
  std::string text = "@OWN=" + std::to_string(mode) + ":" + name + ":" + std::to_string(count) + ":" +
                     std::to_string(tray);
  return local_Answer("DHGetKJCLStringOfJobOwnerFromInputA", args, text, out, size, word);
}

// DHGetKJCLStringOfJobOwnerStringFromUserHostName: the owner text of the
// logon user and host. out/size as above. Returns 1, or 0.
DRV_EXPORT int DHGetKJCLStringOfJobOwnerStringFromUserHostName(int mode, int count, int tray, char* out, int* size,
                                                               WORD* word) {
  std::string args = local_Number("mode", mode) + " " + local_Number("count", count) + " " +
                     local_Number("tray", tray);
  std::string text = "@UHN=" + std::to_string(mode) + ":" + std::to_string(count) + ":" + std::to_string(tray);
  return local_Answer("DHGetKJCLStringOfJobOwnerStringFromUserHostName", args, text, out, size, word);
}
