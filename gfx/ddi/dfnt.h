// Device fonts: the records built from the model's device-font metrics
// blocks, their names and the shared glyph sets.
#pragma once

#include "dfm.h"
#include "pdev.h"
#include "txt.h"

constexpr DWORD DFNT_RECORD_VERSION = 0x10000;
constexpr DWORD DFNT_NAME_CHARS = 32;      // longer face and family names are cut
constexpr DWORD DFNT_FAMILY_MEMORY = 80;   // the remembered family name
constexpr DWORD DFNT_METRICS_VALUES = 13;
constexpr DWORD DFNT_METRICS_DEFAULT = 81;  // where the values lie when the block names no offset
// IFIMETRICS with the font simulations: the record, FONTSIM and 3 FONTDIFF.
constexpr DWORD DFNT_IFI_FIXED = sizeof(IFIMETRICS) + sizeof(FONTSIM) + 3 * sizeof(FONTDIFF);
static_assert(DFNT_IFI_FIXED == 256);

// Resource of the glyph set for character set 128.
constexpr int DFNT_GLYPHSET_RESOURCE = 6;
constexpr int DFNT_GLYPHSET_TYPE = 260;

// One selected device font (a single heap block: the record, then the
// IFIMETRICS with its names and simulations, the kerning pairs and the
// metrics-block copy at the positions the record gives).
struct DeviceFontRecord {
  DWORD version;
  DWORD totalSize;
  DWORD metricsPosition;
  DWORD kerningCount;
  DWORD kerningPosition;
  DWORD metricsSize;
  DWORD metricsCopyPosition;
  DWORD reserved;
  DWORD identifier;
  LONG metricsValues[DFNT_METRICS_VALUES];
  DWORD cursorValid;
  FontMetricsCursor cursor;
  WORD widths[256];
};

// One device-font record of the database: its name and a few facts.
struct DeviceFontName {
  WCHAR* faceName;
  BYTE pitchAndFamily;
  BYTE charSet;
  SHORT weight;
  BYTE underline;
};

// The device-font tables of a context.
struct DeviceFontList {
  DeviceFontRecord** records;  // 1-based in the queries
  DWORD count;
  DeviceFontName* names;
  DWORD nameCount;
};

inline IFIMETRICS* dfnt_Metrics(DeviceFontRecord* record) {
  return reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(record) + record->metricsPosition);
}

// dfnt_BuildRecord: the record of a metrics block of size bytes on the
// heap; null when the block is damaged or memory runs out.
DeviceFontRecord* dfnt_BuildRecord(HANDLE heap, const BYTE* block, DWORD size);
// dfnt_ListInstalledFamilies: the installed font families as a multi-string
// (LocalFree), or null.
WCHAR* dfnt_ListInstalledFamilies(void);
// dfnt_CodePage: the code page of a character set (sets 1 and 2 count as 0).
UINT dfnt_CodePage(BYTE charSet);
// dfnt_GetList: the context's device-font tables (null when none).
DeviceFontList* dfnt_GetList(PdevContext* context);
// dfnt_LoadResourceGlyphSet: the resource glyph set in the native form
// (EngFreeMem), or null for a missing or damaged resource.
FD_GLYPHSET* dfnt_LoadResourceGlyphSet(HANDLE module);
