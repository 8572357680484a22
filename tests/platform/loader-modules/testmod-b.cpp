// Test module b: writes to files other modules opened and reads the
// last-error value they left.
#include "testmod-common.h"

DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  testmod_Report("testmod_b", reason);
  return TRUE;
}

// tmb_WriteText: writes text (ASCII) to a file another module opened.
// Returns what WriteFile returns.
DRV_EXPORT BOOL tmb_WriteText(HANDLE file, const char* text) {
  DWORD length = 0;
  while (text[length] != 0) ++length;
  DWORD written = 0;
  return WriteFile(file, text, length, &written, nullptr) && written == length;
}

// tmb_LastError: the last-error value as this module sees it.
DRV_EXPORT DWORD tmb_LastError(void) { return GetLastError(); }
