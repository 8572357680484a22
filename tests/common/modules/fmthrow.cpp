// A field map whose read raises a C++ exception, for the client's guard.
#include <stdexcept>

#include "platform/platform.h"

// dma_GetValue: always throws.
// Arguments as the field map's; never returns.
DRV_EXPORT WORD dma_GetValue(WORD, void*, void*, WORD*, DWORD*, void*, WORD*) {
  throw std::runtime_error("field map failure");
}

// dma_SetValue: accepts every write without storing it.
// Arguments as the field map's. Returns 0.
DRV_EXPORT WORD dma_SetValue(WORD, void*, void*, WORD, DWORD, const void*) {
  return 0;
}
