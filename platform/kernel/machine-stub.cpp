// Temporary: replaced by the machine-facts implementation.
#include "platform/machine.h"
#include <string>
// Holds the machine root in one string; the pointer handed out is good until the next set.
static std::string g_root = "/tmp/drv-machine";
PLATAPI BOOL plat_SetMachineRoot(const char* folder) { g_root = folder; return TRUE; }
PLATAPI const char* plat_GetMachineRoot(void) { return g_root.c_str(); }
PLATAPI void plat_ResetMachineFacts(void) {}
