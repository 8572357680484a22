// A stand-in for a driver module: it carries only the module's own strings.
#include "platform/platform.h"

// cst_StandInMarker: tells a test it reached this library.
// No arguments. Returns a fixed number.
DRV_EXPORT int cst_StandInMarker(void) {
  return 8;
}
