// Bodies of the drawing, text, font and escape entry points, each in the
// file of the code that owns it.
#pragma once

#include "pdev.h"

// Escapes.
ULONG esc_Escape(SURFOBJ* surface, ULONG code, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);

// Device fonts.
BOOL dfnt_Start(void);
// Runs from DrvDisableDriver even if dfnt_Start returned FALSE or was never reached, after the
// driver-data lock is deleted and before mod_Shutdown, so it can use neither that lock nor
// anything mod_Shutdown has yet to release.
void dfnt_Stop(void);
CRITICAL_SECTION* dfnt_Lock(void);
FD_GLYPHSET* dfnt_DefaultGlyphSet(void);
BOOL dfnt_BuildTables(PdevContext* context);
void dfnt_FreeTables(PdevContext* context);
IFIMETRICS* dfnt_QueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
// The result is untyped because mode selects the structure, kerning pairs or a glyph set; the
// caller must cast to match the mode it passed.
PVOID dfnt_QueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
// The result is signed and shares one range between byte counts and the error value, so test for
// the error before using it as a size.
LONG dfnt_QueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                        ULONG size);
BOOL dfnt_QueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count);

// Text output.
BOOL txt_TextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
ULONG txt_GetGlyphMode(DHPDEV pdev, FONTOBJ* font);

// Block transfers.
BOOL ddi_BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
// DrvCopyBits forwards its pointers unchecked, so any null test belongs in the body.
BOOL ddi_CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                  POINTL* sourcePoint);
BOOL ddi_StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                    POINTL* maskPoint, ULONG mode);
// DrvStretchBltROP rejects a null target or sourceRect before calling this; ddi_StretchBlt gets no
// such screening from its export.
BOOL ddi_StretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                       POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);

// Paths and clipping.
BOOL ddi_StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                    POINTL* brushOrigin, LINEATTRS* line, MIX mix);
// The BOOL carries three outcomes: DDI_ERROR is nonzero (-1 as a BOOL), so a plain truth test
// would take it for success.
BOOL ddi_FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options);
// One brushOrigin and one mix serve both the stroke and the fill brush.
BOOL ddi_StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                           LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
void drw_ResetClipCache(PdevContext* context);

// Brushes.
BOOL ddi_RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                      ULONG hatch);

// Image queue.
int imq_Flush(PdevContext* context, int kind);
