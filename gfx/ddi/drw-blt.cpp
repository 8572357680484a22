// Block transfers: the four entry points check their arguments and hand one
// request to the dispatcher, which sorts it by its raster operation into
// nothing, a solid fill, a pattern fill, a source image, or the engine's
// own transfer for operations the printer language has no form for.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "doc-sides.h"
#include "drw.h"
#include "gcol.h"
#include "imq.h"
#include "pws.h"

namespace {

constexpr DWORD kSourceCopy = 0xCCCC;
constexpr DWORD kLeaveDestination = 0xAAAA;
constexpr DWORD kBlack = 0x0000;
constexpr DWORD kWhite = 0xFFFF;
constexpr DWORD kMaskedPattern = 0xAAF0;
constexpr DWORD kMaskedSource = 0xCCAA;
constexpr DWORD kInvert = 0x5555;
constexpr BYTE kRopSelector = 1;
constexpr BYTE kFillModeAlternate = 1;
constexpr BYTE kDrawModeFill = 2;

// The destination-and-pattern operations drawn as a pattern fill.
constexpr std::array<DWORD, 13> kPatternRops = {0x0505, 0x0A0A, 0x0F0F, 0x5050, 0x5555, 0x5A5A, 0x5F5F,
                                                0xA0A0, 0xA5A5, 0xAFAF, 0xF0F0, 0xF5F5, 0xFAFA};

constexpr WORD kSourceKindImage = 2;

MIX local_MixOf(BYTE rop3) {
  for (const auto& [rop, mix] : Rop3ToMixPairs)
    if (rop == rop3) return mix;
  return DRW_MIX_COPY;
}

// to - from of two engine coordinates, worked out in 64 bits; false when
// the extent does not fit a LONG (the rectangle is refused).
bool local_Extent(LONG from, LONG to, LONG* extent) {
  const int64_t wide = static_cast<int64_t>(to) - from;
  if (wide < INT32_MIN || wide > INT32_MAX) return false;
  *extent = static_cast<LONG>(wide);
  return true;
}

RECTL local_Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

bool local_Inside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool local_IsPatternRop(DWORD rop4) {
  return std::find(kPatternRops.begin(), kPatternRops.end(), rop4) != kPatternRops.end();
}

// The engine draws what the printer cannot, with the caller's own arguments.
BOOL local_EngineFallback(PdevContext* context, const BltRequest& r) {
  if (imq_Flush(context, 0) != 0) return FALSE;
  if (r.callKind == DRW_CALL_STRETCH_ROP)
    return EngStretchBltROP(r.destination, r.source, r.mask, r.clip, r.xlate, r.adjustment, r.brushOrigin,
                            r.destinationRect, r.sourceRect, r.maskOrigin, r.stretchMode, r.brush, r.rop4);
  return EngBitBlt(r.destination, r.source, r.mask, r.clip, r.xlate, r.destinationRect, r.sourceOrigin, r.maskOrigin,
                   r.brush, r.brushOrigin, r.rop4);
}

// The clip of a fill. A fill cut by a single-rectangle clip goes out
// without a device clip, intersected with the rectangle (intersect true).
bool local_FillClip(PdevContext* context, const BltRequest& r, const RECTL& ordered, LONG sourceWidth,
                    LONG sourceHeight, bool* intersect) {
  *intersect = false;
  // The dispatcher let through only rectangles whose extents fit.
  LONG width = 0, height = 0;
  const bool sameSize = local_Extent(ordered.left, ordered.right, &width) &&
                        local_Extent(ordered.top, ordered.bottom, &height) && sourceWidth == width &&
                        sourceHeight == height;
  if (sameSize && r.clip && r.clip->iDComplexity == DC_RECT && !local_Inside(ordered, r.clip->rclBounds)) {
    *intersect = true;
    return drw_SetClip(context, nullptr, nullptr, nullptr) == 1;
  }
  return drw_SetClip(context, r.clip, &ordered, nullptr) == 1;
}

// The rectangle a fill draws; false when the clip leaves nothing of it.
bool local_FillRectangle(const BltRequest& r, const RECTL& ordered, bool intersect, RECTL* out) {
  RECTL rect = ordered;
  if (intersect) {
    const RECTL& c = r.clip->rclBounds;
    rect = RECTL{std::max(rect.left, c.left), std::max(rect.top, c.top), std::min(rect.right, c.right),
                 std::min(rect.bottom, c.bottom)};
    if (rect.left >= rect.right || rect.top >= rect.bottom) return false;
  }
  *out = local_Ordered(rect);
  return true;
}

BOOL local_SolidFill(PdevContext* context, const BltRequest& r, const RECTL& ordered, LONG w, LONG h) {
  if (imq_Flush(context, 0) != 0) return FALSE;
  bool intersect = false;
  if (!local_FillClip(context, r, ordered, w, h, &intersect)) return FALSE;
  const BYTE value = r.rop4 == kWhite ? 0xFF : 0x00;
  const BYTE pixel[3] = {value, value, value};
  BYTE converted[3] = {};
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  const int kind = gcol_ConvertColour(context->colour, context->colourResult, context, &settings, pixel, converted, 1,
                                      1, GCOL_KIND_GRAPHICS, FALSE);
  if (kind != 1 && kind != 2) return FALSE;
  PdlWriterState* writer = context->writer;
  // Pipeline pixels are blue, green, red; operands red, green, blue.
  const BYTE rgb[3] = {converted[2], converted[1], converted[0]};
  int failed = kind == 2 ? pws_SetSolidColor(writer, DRW_TARGET_FILL, 3, converted, 0)
                         : pws_SetSolidColor(writer, DRW_TARGET_FILL, 4, rgb, 0);
  failed |= pws_SetFillMode(writer, kFillModeAlternate);
  failed |= pws_SetRopMode(writer, kRopSelector, DRW_MIX_COPY);
  if (failed) return FALSE;
  RECTL rect{};
  if (!local_FillRectangle(r, ordered, intersect, &rect)) return TRUE;
  if (pws_SetDrawMode(writer, kDrawModeFill) != 0) return FALSE;
  return pws_DrawRectangle(writer, &rect) == 0 ? TRUE : FALSE;
}

BOOL local_PatternFill(PdevContext* context, const BltRequest& r, const RECTL& ordered, LONG w, LONG h) {
  if (imq_Flush(context, 0) != 0) return FALSE;
  bool intersect = false;
  if (!local_FillClip(context, r, ordered, w, h, &intersect)) return FALSE;
  const POINTL origin = r.brushOrigin ? *r.brushOrigin : POINTL{0, 0};
  PdlWriterState* writer = context->writer;
  if (r.rop4 == kInvert) {
    MIX low = 0, high = 0;
    drw_Rop4ToMix(r.rop4, &low, &high);
    if (pws_SetRopMode(writer, kRopSelector, low) != 0) return FALSE;
  } else {
    const ROP4 rop4 = r.rop4;
    if (drw_SelectBrush(context, DRW_TARGET_FILL, &origin, r.brush, &rop4) != 1) return FALSE;
  }
  if (pws_SetFillMode(writer, kFillModeAlternate) != 0) return FALSE;
  RECTL rect{};
  if (!local_FillRectangle(r, ordered, intersect, &rect)) return TRUE;
  if (pws_SetDrawMode(writer, kDrawModeFill) != 0) return FALSE;
  return pws_DrawRectangle(writer, &rect) == 0 ? TRUE : FALSE;
}

BOOL local_SourceTransfer(PdevContext* context, const BltRequest& r, const RECTL& ordered, LONG w, LONG h) {
  SURFOBJ* mask = r.mask;
  POINTL* maskOrigin = r.maskOrigin;
  if ((r.rop4 & 0xFF) == ((r.rop4 >> 8) & 0xFF)) {
    mask = nullptr;
    maskOrigin = nullptr;
  }
  DWORD ropKind = 2;
  DWORD operation = r.rop4 & 0xFF;
  if (mask && maskOrigin) {
    ropKind = 3;
    operation = r.rop4 & 0xFFFF;
  }
  if (context->colour && r.source) {
    // The preparation may flush the queue; a failed flush fails the transfer.
    ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
    if (gcol_PrepareImage(context->colour, context->imageQueue, &settings, context, static_cast<DWORD>(w),
                          static_cast<DWORD>(h), drw_FormatBits(r.source->iBitmapFormat), ropKind, operation,
                          kSourceKindImage) != 0)
      return FALSE;
  }
  return drw_TransferImage(context, r.clip, r.source, mask, w, h, r.sourceOrigin, maskOrigin, r.destinationRect,
                           &ordered, r.xlate, r.brush, r.brushOrigin, ropKind, operation);
}

}  // namespace

// drw_MixToRop4: the ROP4 of a mix, both halves through MixToRop3Table.
// mix (bits 8-11 background, 0-3 foreground). Returns the ROP4.
ROP4 drw_MixToRop4(MIX mix) {
  return (static_cast<ROP4>(MixToRop3Table[(mix >> 8) & 0xF]) << 8) | MixToRop3Table[mix & 0xF];
}

// drw_Rop4ToMix: the mixes of a ROP4's two ROP3s, 13 for one outside the table.
// rop4; low, high (null: not written).
void drw_Rop4ToMix(ROP4 rop4, MIX* low, MIX* high) {
  if (low) *low = local_MixOf(static_cast<BYTE>(rop4 & 0xFF));
  if (high) *high = local_MixOf(static_cast<BYTE>((rop4 >> 8) & 0xFF));
}

// drw_BltDispatch: draws one block transfer by its raster operation.
// request (null, without destination rectangle, or with a rectangle whose
// width or height does not fit a LONG: FALSE, ERROR_INVALID_PARAMETER).
// Returns TRUE / FALSE.
BOOL drw_BltDispatch(const BltRequest* request) {
  if (!request || !request->destinationRect || !request->sourceRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BltRequest& r = *request;
  // Coordinates come from the engine as they are: an extent that does not
  // fit a LONG names no rectangle the page could hold.
  LONG w = 0, h = 0, destinationWidth = 0, destinationHeight = 0;
  const RECTL ordered = local_Ordered(*r.destinationRect);
  if (!local_Extent(r.sourceRect->left, r.sourceRect->right, &w) ||
      !local_Extent(r.sourceRect->top, r.sourceRect->bottom, &h) ||
      !local_Extent(ordered.left, ordered.right, &destinationWidth) ||
      !local_Extent(ordered.top, ordered.bottom, &destinationHeight)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PdevContext* context = pdev_FromSurface(r.destination);
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (context->entryFlags & PDEV_DOC_FAILED) return FALSE;
  if (doc_EnsurePageBody(context) != 0) return FALSE;
  const DWORD rop4 = r.rop4 & 0xFFFF;
  const bool trueRop4 = (rop4 & 0xFF) != (rop4 >> 8);
  if (trueRop4 && rop4 != kMaskedPattern && rop4 != kMaskedSource) return local_EngineFallback(context, r);
  if (rop4 == kLeaveDestination) return imq_Flush(context, 0) == 0 ? TRUE : FALSE;
  if (rop4 == kBlack || rop4 == kWhite) return local_SolidFill(context, r, ordered, w, h);
  if (local_IsPatternRop(rop4)) return local_PatternFill(context, r, ordered, w, h);
  if (rop4 == kMaskedPattern) {
    if (r.mask) return local_EngineFallback(context, r);
    return local_PatternFill(context, r, ordered, w, h);
  }
  if (rop4 == kMaskedSource && !r.mask && r.brush) return TRUE;
  return local_SourceTransfer(context, r, ordered, w, h);
}

// ddi_CopyBits: body of DrvCopyBits. Reading back from the printer gives white.
// target, source and targetRect required (else FALSE, ERROR_INVALID_PARAMETER). Returns TRUE / FALSE.
BOOL ddi_CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                  POINTL* sourcePoint) {
  if (!target || !source || !targetRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (source->iType != STYPE_BITMAP) return EngEraseSurface(target, targetRect, 0xFFFFFFFFu);
  if (target->iType != STYPE_DEVICE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL sourceRect = *targetRect;
  BltRequest request{target,     source,      nullptr,           clip,    xlate,
                     targetRect, &sourceRect, sourcePoint,       nullptr, nullptr,
                     nullptr,    kSourceCopy, DRW_CALL_COPYBITS, nullptr, 0};
  return drw_BltDispatch(&request);
}

// ddi_StretchBlt: body of DrvStretchBlt. target, targetRect and sourceRect
// required (else FALSE, ERROR_INVALID_PARAMETER); the halftone origin is unused. Returns TRUE / FALSE.
BOOL ddi_StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* adjustment, POINTL* /*halftoneOrigin*/, RECTL* targetRect, RECTL* sourceRect,
                    POINTL* maskPoint, ULONG mode) {
  if (!target || !targetRect || !sourceRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL sourceOrigin{sourceRect->left, sourceRect->top};
  BltRequest request{target,           source,        mask,      clip,    xlate,   targetRect,
                     sourceRect,       &sourceOrigin, maskPoint, nullptr, nullptr, kSourceCopy,
                     DRW_CALL_STRETCH, adjustment,    mode};
  return drw_BltDispatch(&request);
}

// ddi_BitBlt: body of DrvBitBlt. target and targetRect required (else
// FALSE, ERROR_INVALID_PARAMETER). Returns TRUE / FALSE.
BOOL ddi_BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  if (!target || !targetRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL sourceRect = *targetRect;
  BltRequest request{target,          source,      mask,      clip,  xlate,       targetRect,
                     &sourceRect,     sourcePoint, maskPoint, brush, brushOrigin, rop4,
                     DRW_CALL_BITBLT, nullptr,     0};
  return drw_BltDispatch(&request);
}

// ddi_StretchBltROP: body of DrvStretchBltROP. target, targetRect and
// sourceRect required (else FALSE, ERROR_INVALID_PARAMETER); the halftone
// origin travels as the brush origin. Returns TRUE / FALSE.
BOOL ddi_StretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                       POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  if (!target || !targetRect || !sourceRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL sourceOrigin{sourceRect->left, sourceRect->top};
  BltRequest request{target,        source,    mask,  clip,           xlate, targetRect,           sourceRect,
                     &sourceOrigin, maskPoint, brush, halftoneOrigin, rop4,  DRW_CALL_STRETCH_ROP, adjustment,
                     mode};
  return drw_BltDispatch(&request);
}
