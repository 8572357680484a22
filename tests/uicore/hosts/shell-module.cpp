// A library that stands for the system's shell module: windows made with
// its instance count as the shell's own.
#include "platform/platform.h"

// test_ShellModuleMarker: tells a test it reached this library. Returns a
// fixed number.
DRV_EXPORT int test_ShellModuleMarker(void) {
  return 32;
}
