// Text output. Until the glyph writer is in place strings are refused.
#include "gfx-bodies.h"

// txt_TextOut: body of DrvTextOut. FALSE with ERROR_INVALID_PARAMETER.
BOOL txt_TextOut(SURFOBJ* /*surface*/, STROBJ* /*string*/, FONTOBJ* /*font*/, CLIPOBJ* /*clip*/, RECTL* /*extra*/,
                 RECTL* /*opaque*/, BRUSHOBJ* /*foreground*/, BRUSHOBJ* /*opaqueBrush*/, POINTL* /*brushOrigin*/,
                 MIX /*mix*/) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// txt_GetGlyphMode: body of DrvGetGlyphMode: glyphs are asked as bitmaps.
ULONG txt_GetGlyphMode(DHPDEV /*pdev*/, FONTOBJ* /*font*/) { return FO_GLYPHBITS; }
