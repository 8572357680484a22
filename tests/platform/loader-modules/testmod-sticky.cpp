// Test module that the dynamic linker keeps mapped after its last close: an
// exported inline function's static is a unique symbol, which pins it.
#include "testmod-common.h"

__attribute__((visibility("default"))) inline int& tms_Counter() {
  static int counter = 0;
  return counter;
}

DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  ++tms_Counter();
  testmod_Report("testmod_sticky", reason);
  return TRUE;
}

// tms_Calls: how many attach and detach calls this mapping has seen.
DRV_EXPORT int tms_Calls(void) { return tms_Counter(); }
