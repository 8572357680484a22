// Device information: GDIINFO and DEVINFO of a device context, the setting
// readers on a context, the halftone size and the unit conversions.
#include <cstring>

#include "common/convert.h"
#include "common/fmap.h"
#include "pdev.h"

namespace {

// Single-precision conversion factors.
constexpr float kPerUnit = 1.0f / 18432.0f;
constexpr float kPerMicronInUnits = 18432.0f * (1.0f / 25400.0f);
constexpr float kMicronsPerUnit = 25400.0f * (1.0f / 18432.0f);

constexpr COLORINFO kColorInfo = {
    {6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0}, {5210, 2100, 0}, {4750, 5100, 0},
    {3127, 3290, 0}, 12500, 12500, 12500, 585, 120, 0, 0, 0, 10000,
};

// A length of the form geometry in 0.1 mm, rounded.
WORD local_UnitsToTenths(LONG units) {
  LONG microns = len_UnitsToMicrons(static_cast<ULONG>(units));
  return static_cast<WORD>((microns + 50) / 100);
}

void local_SetFont(LOGFONTW* font, LONG height, BYTE charset, BYTE pitchFamily, const char16_t* face) {
  memset(font, 0, sizeof *font);
  font->lfHeight = height;
  font->lfCharSet = charset;
  font->lfPitchAndFamily = pitchFamily;
  for (size_t i = 0; face && face[i] && i + 1 < LF_FACESIZE; ++i) font->lfFaceName[i] = face[i];
}

// The printable area and offsets of the logical form, in 0.1 mm.
struct PageBox {
  WORD W, H, x0, y0, w, h;
};

BOOL local_BoxFromPaper(PdevContext* context, PageBox* box) {
  const FormGeometry& form = context->logicalForm;
  const DddRecord* paper = form.paper;
  DddSizePair lt{}, rb{}, image{}, maxImage{};
  if (ddd_GetPaperMarginFields(paper, &lt, &rb) != 0 || ddd_GetPaperImageSizeField(paper, &image) != 0 ||
      ddd_GetPaperMaxImageSizeField(paper, &maxImage) != 0) {
    return FALSE;
  }
  SHORT geo[6] = {};
  WORD fw = 0, fh = 0;
  if (spl_GetFormGeometry(context->printer, form.name, 0, geo) == SPL_GEO_OK) {
    fw = static_cast<WORD>(geo[0]);
    fh = static_cast<WORD>(geo[1]);
  } else {
    // A form without a spooler form of its name (a custom size): its own size.
    LONG width = form.landscape ? form.paperLength : form.paperWidth;
    LONG length = form.landscape ? form.paperWidth : form.paperLength;
    fw = local_UnitsToTenths(width);
    fh = local_UnitsToTenths(length);
  }
  WORD left = static_cast<WORD>(lt.first), top = static_cast<WORD>(lt.second);
  WORD right = static_cast<WORD>(rb.first), bottom = static_cast<WORD>(rb.second);
  WORD c = static_cast<WORD>(fw - right - left);
  if (c > static_cast<WORD>(maxImage.first)) c = static_cast<WORD>(maxImage.first);
  if (c < static_cast<WORD>(image.first)) c = static_cast<WORD>(image.first);
  WORD b = static_cast<WORD>(fh - bottom - top);
  if (b > static_cast<WORD>(maxImage.second)) b = static_cast<WORD>(maxImage.second);
  if (b < static_cast<WORD>(image.second)) b = static_cast<WORD>(image.second);
  // The offset is the page's left and top margin, turned with the page as
  // the escape block's own margins are (landscape: the portrait bottom edge
  // is the left one, the portrait left edge the top one).
  if (!form.landscape) {
    *box = PageBox{fw, fh, left, top, c, b};
  } else {
    *box = PageBox{fh, fw, bottom, left, b, c};
  }
  return TRUE;
}

}  // namespace

// len_UnitsToPixels: 1/18432 inch to device pixels (truncated).
ULONG len_UnitsToPixels(ULONG length, ULONG resolution) {
  return static_cast<ULONG>(static_cast<float>(length) * static_cast<float>(resolution) * kPerUnit);
}

// len_MicronsToUnits: micrometres to 1/18432 inch (truncated).
LONG len_MicronsToUnits(LONG microns) { return static_cast<LONG>(static_cast<float>(microns) * kPerMicronInUnits); }

// len_UnitsToMicrons: 1/18432 inch (unsigned) to micrometres (truncated).
LONG len_UnitsToMicrons(ULONG length) { return static_cast<LONG>(static_cast<float>(length) * kMicronsPerUnit); }

SHORT pdev_GetDmShort(const PdevContext* context, size_t offset) {
  SHORT v = 0;
  memcpy(&v, context->settings + offset, sizeof v);
  return v;
}

void pdev_SetDmShort(PdevContext* context, size_t offset, SHORT value) {
  memcpy(context->settings + offset, &value, sizeof value);
}

DWORD pdev_GetDmDword(const PdevContext* context, size_t offset) {
  DWORD v = 0;
  memcpy(&v, context->settings + offset, sizeof v);
  return v;
}

namespace {

// The first bytes of a setting's value as T, whether or not it read (0 then).
template <class T>
T local_ReadOptionAs(PdevContext* context, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  fmap_GetValue(id, pdev_Devmode(context), context->printerData, &type, &size, value);
  T v = 0;
  memcpy(&v, value, sizeof v);
  return v;
}

}  // namespace

// pdev_GetOption16: a setting of the context as 16 bits (read status ignored).
WORD pdev_GetOption16(PdevContext* context, DDMID id) { return local_ReadOptionAs<WORD>(context, id); }

// pdev_GetOption32: a setting of the context as 32 bits.
DWORD pdev_GetOption32(PdevContext* context, DDMID id) { return local_ReadOptionAs<DWORD>(context, id); }

// pdev_GetOptionIfRead: the value (texts: the pointer) when it reads, else 0.
ULONG_PTR pdev_GetOptionIfRead(PdevContext* context, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  if (fmap_GetValue(id, pdev_Devmode(context), context->printerData, &type, &size, value) != 0) return 0;
  if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) {
    ULONG_PTR p = 0;
    memcpy(&p, value, sizeof p);
    return p;
  }
  DWORD v = 0;
  memcpy(&v, value, size < 4 ? size : 4);
  return v;
}

// pdev_GetEffective: the effective value of a setting of the context.
LONG pdev_GetEffective(PdevContext* context, DDMID id) {
  return static_cast<LONG>(dm_GetEffectiveValue(pdev_Devmode(context), context->printerData, id));
}

// pdev_HalftoneSize: the engine's halftone pattern-size code for the smaller
// of two resolutions; 2 less with reduce.
ULONG pdev_HalftoneSize(ULONG xResolution, ULONG yResolution, BOOL reduce) {
  ULONG r = xResolution < yResolution ? xResolution : yResolution;
  ULONG size = 5;
  if (r >= 2400) size = 15;
  else if (r >= 1800) size = 13;
  else if (r >= 1200) size = 11;
  else if (r >= 900) size = 9;
  else if (r >= 400) size = 7;
  else if (r < 180) size = 3;
  return reduce ? size - 2 : size;
}

const COLORINFO& pdev_ColorInfo(void) { return kColorInfo; }

LONG pdev_EffectiveScale(const PdevContext* context) {
  LONG scale = pdev_GetDmShort(context, DMO_SCALE);
  return scale > 0 ? scale : 100;
}

// pdev_FillGdiInfo: fills GDIINFO from the settings and the logical form and
// copies min(size, sizeof) bytes out; initialises the escape state.
// marginBlock: the 10-byte escape margin block or null. Returns 1 / 0.
BOOL pdev_FillGdiInfo(PdevContext* context, const BYTE* marginBlock, ULONG size, void* gdiInfo) {
  if (!context || !gdiInfo) return FALSE;
  const LONG d = pdev_GetDmShort(context, DMO_PRINT_QUALITY);
  const LONG scale = pdev_EffectiveScale(context);
  PageBox box{};
  const FormGeometry& form = context->logicalForm;
  if (form.paper) {
    if (!local_BoxFromPaper(context, &box)) return FALSE;
  } else {
    box.W = local_UnitsToTenths(form.paperWidth);
    box.H = local_UnitsToTenths(form.paperLength);
    box.w = local_UnitsToTenths(form.imageRight - form.imageLeft);
    box.h = local_UnitsToTenths(form.imageBottom - form.imageTop);
    box.x0 = static_cast<WORD>((box.W - box.w) / 2);
    box.y0 = static_cast<WORD>((box.H - box.h) / 2);
  }
  if (pdev_GetEffective(context, 383) == 1) {
    box.x0 = box.y0 = 0;
    box.w = box.W;
    box.h = box.H;
  }
  if (pdev_GetEffective(context, 387) == 1 && marginBlock) {
    WORD m[5];
    memcpy(m, marginBlock, sizeof m);
    const WORD left = m[1], right = m[2], top = m[3], bottom = m[4];
    if (static_cast<SHORT>(m[0]) == pdev_GetDmShort(context, DMO_PAPER_SIZE)) {
      if (pdev_GetDmShort(context, DMO_ORIENTATION) == DMORIENT_PORTRAIT) {
        box.x0 = left;
        box.y0 = top;
        box.w = static_cast<WORD>(box.W - right - left);
        box.h = static_cast<WORD>(box.H - bottom - top);
      } else {
        box.x0 = bottom;
        box.y0 = left;
        box.w = static_cast<WORD>(box.W - top - bottom);
        box.h = static_cast<WORD>(box.H - right - left);
      }
    }
  }
  const bool colour = pdev_GetDmShort(context, DMO_COLOR) == DMCOLOR_COLOR;
  GDIINFO g{};
  g.ulVersion = GDIINFO_VERSION_4;
  g.ulTechnology = DT_RASPRINTER;
  g.ulHorzSize = static_cast<ULONG>(box.w * 10 / scale);
  g.ulVertSize = static_cast<ULONG>(box.h * 10 / scale);
  g.ulHorzRes = static_cast<ULONG>(box.w * d / 254);
  g.ulVertRes = static_cast<ULONG>(box.h * d / 254);
  g.cBitsPixel = colour ? 24 : 1;
  g.cPlanes = 1;
  g.ulNumColors = colour ? 16 : 2;
  g.flRaster = 0;
  g.ulLogPixelsX = g.ulLogPixelsY = context->logicalResolution;
  g.flTextCaps = 0x19F7;
  g.ulAspectX = g.ulAspectY = static_cast<ULONG>(d);
  g.ulAspectXY = static_cast<ULONG>(d * 1414 / 1000);
  g.xStyleStep = g.yStyleStep = 1;
  g.denStyleStep = d / 25;
  g.ptlPhysOffset = POINTL{box.x0 * d / 254, box.y0 * d / 254};
  g.szlPhysSize = SIZEL{box.W * d / 254, box.H * d / 254};
  g.ulNumPalReg = 0;
  g.ciDevice = kColorInfo;
  g.ulDevicePelsDPI = 0;
  g.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  ULONG ht = pdev_HalftoneSize(static_cast<ULONG>(d), static_cast<ULONG>(d), FALSE);
  g.ulHTPatternSize = ht > 15 ? 5 : ht;
  g.ulHTOutputFormat = (colour && pdev_GetOption32(context, 270) != 1) ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
  g.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  if (!esc_InitState(context)) return FALSE;
  memcpy(gdiInfo, &g, size < sizeof g ? size : sizeof g);
  return TRUE;
}

// pdev_FillDevInfo: fills DEVINFO (capabilities, default fonts, a new BGR
// palette) and copies min(size, sizeof) bytes out. Returns 1 / 0.
BOOL pdev_FillDevInfo(PdevContext* context, ULONG size, void* devInfo) {
  if (!context || !devInfo) return FALSE;
  const LONG d = pdev_GetDmShort(context, DMO_PRINT_QUALITY);
  DEVINFO info{};
  info.flGraphicsCaps = 0x11F;
  if (pdev_GetOption32(context, 1333) == 0) info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  const LONG height = d * 10 / -72;
  local_SetFont(&info.lfDefaultFont, height, DEFAULT_CHARSET, 0, nullptr);
  local_SetFont(&info.lfAnsiVarFont, height, ANSI_CHARSET, 0x22, u"Helvetica");
  local_SetFont(&info.lfAnsiFixFont, height, ANSI_CHARSET, 0x31, u"Courier");
  info.cFonts = 0;
  info.iDitherFormat = BMF_24BPP;
  if (context->palette) {
    EngDeletePalette(context->palette);
    context->palette = nullptr;
  }
  context->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  if (!context->palette) return FALSE;
  info.hpalDefault = context->palette;
  info.flGraphicsCaps2 = 0;
  memcpy(devInfo, &info, size < sizeof info ? size : sizeof info);
  return TRUE;
}
