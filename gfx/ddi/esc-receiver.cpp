// The escape receiver. Until the receiver is in place every escape is
// refused as an unknown code would be.
#include "gfx-bodies.h"

// esc_Escape: body of DrvEscape.
// surface, code, buffers as the engine passes them; -1 without a surface, else 0.
ULONG esc_Escape(SURFOBJ* surface, ULONG /*code*/, ULONG /*inputSize*/, PVOID /*input*/, ULONG /*outputSize*/,
                 PVOID /*output*/) {
  if (!surface) return 0xFFFFFFFFu;
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
