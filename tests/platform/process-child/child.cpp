// A program that CreateProcessW starts in the process tests: it writes the
// command line it was given (GetCommandLineW, as UTF-8) to the host file
// that DRV_CHILD_OUT names. A line with "/SLEEP:<ms>" waits that long
// first; with "/MACHINE" the machine root and the session follow on lines
// of their own; "/EXIT:<n>" ends it with n.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

long local_Option(const char* line, const char* name, long otherwise) {
  const char* at = std::strstr(line, name);
  return at ? std::strtol(at + std::strlen(name), nullptr, 10) : otherwise;
}

}  // namespace

int main() {
  const char* out = std::getenv("DRV_CHILD_OUT");
  if (!out) return 1;
  char line[4096] = {};
  plat_WideToUtf8(GetCommandLineW(), -1, line, sizeof line);
  Sleep(static_cast<DWORD>(local_Option(line, "/SLEEP:", 0)));
  std::string text = line;
  if (std::strstr(line, "/MACHINE"))
    text += std::string("\nroot=") + plat_GetMachineRoot() + "\nsession=" + std::to_string(plat_GetSessionId());
  FILE* file = std::fopen(out, "wb");
  if (!file) return 1;
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return static_cast<int>(local_Option(line, "/EXIT:", 0));
}
