// Brushes. Until the brush code is in place realizations are refused.
#include "gfx-bodies.h"

// ddi_RealizeBrush: body of DrvRealizeBrush. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_RealizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
