// The colour and finishing previews: the colour-mode picture chosen by four
// colour settings, the colour-adjust preview that recolours part of the
// palette of bitmap 373, and the finishing preview stacked from the rows of
// eight slices chosen by paper, orientation and finishing.
#pragma once

#include "pvl-preview.h"

// ------------------------------------------------------------ colour mode

// pvc_ColourModeBitmap: the picture of 270, 271, 390 and 293; 0 when 270 is
// outside 0-3 or the table lists no key.
UINT pvc_ColourModeBitmap(LONG mode, LONG value271, LONG value390, LONG value293);
LONG pvc_BuildColourMode(PictureWork* work);

// ----------------------------------------------------------- colour adjust

constexpr UINT PVC_COLOUR_BITMAP = 373;

// The cache of the colour-adjust preview, from activation to deactivation:
// a copy of bitmap 373's header and colour table, and its pixels in the
// resource.
struct ColourPictureCache {
  HRSRC resource;
  BYTE* info;          // header and colour table (GlobalAlloc)
  DWORD infoSize;
  DWORD headerSize;
  DWORD colours;
  const BYTE* pixels;  // inside the resource
  DWORD pixelSize;
};

// The adjust values of one paint: [kind][0..2] for kinds 0-3.
struct ColourAdjustValues {
  SHORT values[4][3];
  LONG ranges1314;  // DDMID 1314
  LONG colourMode;  // DDMID 270
};

// pvc_LoadColourCache: the page's cache when it has none. 0, 5 without
// bitmap 373, 2 without memory (nothing kept).
LONG pvc_LoadColourCache(HWND page);
BOOL pvc_ReleaseColourCache(HWND page);
// pvc_FreeColourCache: the state's cache, when it holds one (1). The sheet's
// end frees it, since a page destroyed without deactivation keeps it.
BOOL pvc_FreeColourCache(UiState* state);
// pvc_AdjustColourTable: the entries of the ranges of table (count entries
// of 4 bytes, copied from source first) through the adjust values; indexes
// 0, 1 and 128 and up keep the source's colours.
void pvc_AdjustColourTable(const BYTE* source, BYTE* table, DWORD count, const ColourAdjustValues* adjust);
LONG pvc_BuildColourAdjust(PictureWork* work);

// -------------------------------------------------------------- finishing

// The settings of the finishing preview.
struct FinishingInputs {
  LONG orientation;  // 7
  LONG value328;
  LONG paperSize;    // 8
  LONG value342;
  LONG value343;
  LONG value437;
  LONG value1329;
  LONG value5154;
  LONG value445;
};
constexpr LONG PVC_NONE = 0x7FFF;
// The states and indexes; an index that is PVC_NONE adds no row.
struct FinishingState {
  LONG s[10];  // s[1] to s[9]
  LONG a, b, c, d, e;
};
FinishingState pvc_FinishingState(const FinishingInputs* inputs);

enum FinishingSlice : int { PVC_F0, PVC_F1, PVC_F2, PVC_F3, PVC_F4, PVC_F5, PVC_F6, PVC_F7, PVC_SLICES };
const PreviewLayerRow* pvc_GetFinishingSlice(int slice, LONG* count);
// pvc_CollectFinishingRows: F0[a], F1[b], F2[a], F3[b], F4[b], F5[c],
// F6[d], F7[e], empty rows left out. Returns 0.
LONG pvc_CollectFinishingRows(const FinishingInputs* inputs, PreviewRows* out);
LONG pvc_BuildFinishing(PictureWork* work);
