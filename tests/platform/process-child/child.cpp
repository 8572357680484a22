// A program that CreateProcessW starts in the process tests: it writes the
// command line it was given (GetCommandLineW, as UTF-8) to the host file
// that DRV_CHILD_OUT names.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

int main() {
  const char* out = std::getenv("DRV_CHILD_OUT");
  if (!out) return 1;
  char line[4096] = {};
  plat_WideToUtf8(GetCommandLineW(), -1, line, sizeof line);
  FILE* file = std::fopen(out, "wb");
  if (!file) return 1;
  std::fputs(line, file);
  std::fclose(file);
  return 0;
}
