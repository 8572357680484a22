// The state of one open property sheet and the few sheet services the
// settings core uses: the sheet's state from a page window, its feature and
// unit settings, and the conversions between stored and shown values.
//
// Pointers to records of the sheet's later parts are kept opaque here.
#pragma once

#include "common/ddm-types.h"
#include "platform/platform.h"

struct DdmSession;
struct PageTable;
struct FavoriteCatalog;
struct FontSubstWork;
struct UserPaperEntry;
struct MarginWorkRecord;
struct PictureNode;
struct SettingsSet;
struct KeyedList;
struct ControlStateLists;
struct CheckMessages;

constexpr int UI_HELP_PATH_CHARS = 260;
constexpr int UI_TEXT_BUFFER_CHARS = 128;

// Sheet modes.
constexpr SHORT UI_SHEET_DOCUMENT = 33;
constexpr SHORT UI_SHEET_USER_DEFAULT = 17;
constexpr SHORT UI_SHEET_DEVICE = 18;

// Measurement systems of the user's locale.
constexpr SHORT UI_MEASURE_METRIC = 0;
constexpr SHORT UI_MEASURE_US = 1;

struct UiState {
  WCHAR* printerName;
  HANDLE printer;
  DWORD jobMonitor;
  DdmSession* session;
  DWORD sheetApplied;
  void* hostCallback;
  HANDLE hostHandle;
  HANDLE* pageHandles;
  DWORD permission;
  FontSubstWork* fontSubstWork;
  UserPaperEntry* userPapers;
  void* colourPictureCache;
  void* savedPictureProc;
  void* pictureProc;
  LONG fontCount;
  void* fontTable;  // LOGFONTW records
  WCHAR* stampAddName;
  HANDLE sampleFontBold;
  HANDLE sampleFontBoldItalic;
  CheckMessages* checkMessages;
  void* savedStampPreviewProc;
  void* stampPreviewProc;
  LONG valueCheckGuard;
  WCHAR* portName;
  SHORT sheetMode;
  DWORD featureWords[2];
  WCHAR* driverString30;
  MarginWorkRecord* marginWork;
  SHORT lengthUnit;
  SHORT measureSystem;
  WCHAR helpPath[UI_HELP_PATH_CHARS];
  LONG sheetStepDone;
  LONG messagesHandled;
  LONG activePage;
  PageTable* pageTable;
  FavoriteCatalog* favorites;
  PictureNode* pictures;
  void* pictureTips;
  SHORT prevAccountMode;
  SHORT subDialogTitleItem;
  WCHAR** pageTitles;
  HWND tooltipKind1;
  HWND tooltipKind34;
  WCHAR textBuffer[UI_TEXT_BUFFER_CHARS];
  void* controlTips;
  // The paper pages: the zoom range check under way, and the text limit of
  // the copies edit in this sheet (0 until its page was first active).
  LONG zoomRangeCheck;
  DWORD copiesMaxLength;
  // The account pages: the password edit's format flags in this sheet, set
  // at each activation (0 until its page was first active).
  WORD passwordEditFlags;
};

// The per-window record of a page: its first field is the sheet's state.
// The rest belongs to the sheet engine.
struct SheetSession {
  UiState* uiState;
  SettingsSet* current;
  SettingsSet* initial;
  SettingsSet* parent;
  HWND owner;
  KeyedList* itemLists[3];
  ControlStateLists* states;
};

// ui_GetSheetSession: the SheetSession of a page window (DWLP_USER), or null.
SheetSession* ui_GetSheetSession(HWND window);

// ui_GetUiState: the UiState of a page window; null when the window holds no
// SheetSession. The graphics module has no sheet windows: always null there.
UiState* ui_GetUiState(HWND window);

// ui_HasFeature: selector 0xFFFF0000 + n tests bit n (below 64) of the two
// feature words; any other selector is a mask on the first word. 0 for null.
BOOL ui_HasFeature(const UiState* state, DWORD selector);

// ui_GetMeasureSystem: the recorded measurement system in *out. Returns 1,
// 0 for null arguments or a value that is neither metric nor U.S.
BOOL ui_GetMeasureSystem(const UiState* state, SHORT* out);

// ui_GetUnitSettings: [0] inch display (feature bit 34 and the U.S. system),
// [1] rounded inch sizes (feature bit 35). Returns 1, or 0 (nothing written)
// for a null argument or an unreadable measurement system.
BOOL ui_GetUnitSettings(const UiState* state, DWORD* unitSettings);

// ui_ConvertScaledValue: mode 1 shown to stored, other modes stored to
// shown, for the scaled DDMIDs 268, 269, 311, 324 (x10) and 392-403
// (exponents). type is not read. Returns 1 for a scaled DDMID, else 0 with
// the value copied. Results saturate at the 32-bit limits.
BOOL ui_ConvertScaledValue(int mode, DDMID id, WORD type, const void* value, LONG* result);

// ui_ToHundredthInch: 0.1 mm to 0.01 inch, limited to -19..19 for 268, 269
// and 324.
LONG ui_ToHundredthInch(LONG value, DDMID id);
