// Block transfers. Until the transfer dispatcher is in place they are refused.
#include "gfx-bodies.h"

// ddi_BitBlt: body of DrvBitBlt. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_BitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
                ROP4) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ddi_CopyBits: body of DrvCopyBits. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_CopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ddi_StretchBlt: body of DrvStretchBlt. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_StretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                    POINTL*, ULONG) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ddi_StretchBltROP: body of DrvStretchBltROP. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_StretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                       POINTL*, ULONG, BRUSHOBJ*, DWORD) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
