// Module entry of the field map: the library keeps no state, so there is
// nothing to set up or tear down.
#include "platform/wintypes.h"

// DllMain: module entry for attach and detach.
// Arguments are not used; always TRUE.
BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
