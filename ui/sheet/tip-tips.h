// The tooltips of the printer picture (one tool per paper tray, telling
// the paper it holds) and of the page-layout preview (six tools over its
// setting icons, telling the settings each stands for).
#pragma once

#include "pvl-preview.h"
#include "tip-windows.h"

// ---------------------------------------------------------- picture tips

constexpr LONG TIP_TRAY_SLOTS = 13;
constexpr LONG TIP_TRAY_CHARS = 128;
constexpr LONG TIP_PICTURE_CONTROL = 1187;

// One per sheet: the tooltip window of page kind 1, the trays the model
// has and the text of each hot spot.
struct PictureTips {
  HWND tooltip;
  DWORD trayMask;
  WCHAR texts[TIP_TRAY_SLOTS][TIP_TRAY_CHARS];
};

// A hot spot of the printer picture; the tray key is also the tool id.
struct HotSpotRow {
  WORD trayKey;  // 0 ends the table
  DWORD maskBit;
  DDMID positionId;
  DDMID installedId;
  WORD slot;
};
extern const HotSpotRow HotSpotTable[TIP_TRAY_SLOTS + 1];

BOOL tip_CreatePictureTips(HWND page);
BOOL tip_AddPictureTools(HWND page);
BOOL tip_UpdatePictureTips(ControlContext* context, HWND page);
BOOL tip_FreePictureTips(UiState* state);
// tip_GetTrayMask: the mask bits of the model's tray records. 1, 0 when a
// record cannot be read.
BOOL tip_GetTrayMask(DdmSession* session, DWORD* mask);
// tip_GetHotSpotRect: the two corners of the position item's hot spot
// moved by the picture's origin. 1, 0 when a record is missing.
BOOL tip_GetHotSpotRect(DdmSession* session, DDMID positionId, LONG left, LONG top, RECT* rect);
// tip_GetTrayFeedKind: 1 the size only, 2 size and direction (as
// expected, or either way), 3 size and direction (no fixed direction).
// 1 with *kind, 0 when the tray record cannot be read.
BOOL tip_GetTrayFeedKind(ControlContext* context, DdmSession* session, WORD trayKey, WORD paperValue,
                         LONG directionValue, LONG* kind);
// tip_ComposeTrayText: the tray's paper (and direction) into slot
// (TIP_TRAY_CHARS). 1, 0 on a failed read.
BOOL tip_ComposeTrayText(ControlContext* context, DdmSession* session, WORD trayKey, DDMID paperId,
                         DDMID directionId, WCHAR* slot);

// ---------------------------------------------------------- summary tips

constexpr LONG TIP_ENTRIES = 6;
constexpr LONG TIP_ENTRY_CHARS = 256;
constexpr UINT_PTR TIP_FIRST_TOOL = 7000;

struct TipEntry {
  LONG valid;
  WCHAR text[TIP_ENTRY_CHARS];
};

// One per sheet: the texts of tools 7000-7005.
struct ControlTips {
  TipEntry entries[TIP_ENTRIES];
};

// Strings of the summary texts.
constexpr UINT TIP_STR_STAMP = 481;
constexpr UINT TIP_STR_OVERLAY = 5122;
constexpr UINT TIP_STR_SEPARATOR = 5314;  // between a name and its value
constexpr UINT TIP_STR_LINE_BREAK = 5315;  // between the parts of an entry
constexpr UINT TIP_STR_OVERLAY_ON = 5316;

// tip_SummaryPicture: the own handler of the page-layout previews: their
// tools, then the preview picture's handler.
LONG tip_SummaryPicture(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
BOOL tip_CreateControlTips(ControlContext* context);
BOOL tip_UpdateControlTips(ControlContext* context, LONG controlId);
BOOL tip_ComposeSummaryTexts(HWND page, DriverDevmode* devmode, TipEntry* entries);
BOOL tip_FreeControlTips(UiState* state);
// tip_AppendSettingText: "name<5314>option text" of the DDMID's option
// equal to value (the name string id's text when not 0). 1, 0 when there
// is no item or no equal option.
BOOL tip_AppendSettingText(DdmSession* session, DDMID id, UINT stringId, WCHAR* text, LONG value);
BOOL tip_AppendLineBreak(WCHAR* text);
BOOL tip_EmptyEntry(TipEntry* entry);
// The composers of entries 0-5: 1, 0 when a part cannot be composed (the
// entry is then empty).
BOOL tip_LayoutText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry);
BOOL tip_CollateText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry);
BOOL tip_SheetText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry);
BOOL tip_OverlayText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry);
BOOL tip_FinishingText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry);
BOOL tip_Setting448Text(DdmSession* session, const PreviewSettings* settings, TipEntry* entry);
