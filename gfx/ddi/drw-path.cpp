// Paths and clipping. Until the path writer is in place paths are refused.
#include "gfx-bodies.h"

// ddi_StrokePath: body of DrvStrokePath. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_StrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ddi_FillPath: body of DrvFillPath. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_FillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ddi_StrokeAndFillPath: body of DrvStrokeAndFillPath. FALSE with ERROR_INVALID_PARAMETER.
BOOL ddi_StrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                           FLONG) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// drw_ResetClipCache: forgets the cached clip of a context (kind 3, empty).
void drw_ResetClipCache(PdevContext* context) {
  if (!context) return;
  context->clipCache.kind = 3;
  context->clipCache.rect = RECTL{0, 0, 0, 0};
  context->clipCache.path = nullptr;
  context->clipCache.size = 0;
  context->clipCache.count = 0;
}
