// Test module whose attach routine refuses the load.
#include "testmod-common.h"

DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  testmod_Report("testmod_refuse", reason);
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
