// The benchmarks' stand-in for a driver module installed in the driver
// folder: it carries only the module's own strings (the field map and the
// resource module), so that the settings engine runs from that folder as an
// installed driver does.
#include "platform/platform.h"

// bench_ModuleMarker: a fixed number, for a check that the module loaded.
DRV_EXPORT int bench_ModuleMarker(void) { return 25; }
