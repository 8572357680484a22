// A stand-in for a driver module: it carries only the module's own strings.
#include "platform/platform.h"

// dmt_TestModuleMarker: tells a test it reached this library.
// No arguments. Returns a fixed number.
DRV_EXPORT int dmt_TestModuleMarker(void) {
  return 5711;
}
