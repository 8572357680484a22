// What every loader test module shares: it reports its attach and detach
// calls to the test program, which exports testhost_RecordEvent.
#pragma once

#include "platform/platform.h"

typedef void (*TestHostRecord)(const char* module, DWORD reason);

inline void testmod_Report(const char* module, DWORD reason) {
  FARPROC proc = GetProcAddress(GetModuleHandleW(nullptr), "testhost_RecordEvent");
  if (proc != nullptr) reinterpret_cast<TestHostRecord>(reinterpret_cast<void*>(proc))(module, reason);
}
