// The texts of control labels: a setting's or a resource's name with its
// access key marked, an optional extra text, the access-key text where the
// key does not occur in the name, and a suffix.
#pragma once

#include "common/ddm-types.h"
#include "platform/platform.h"

struct ControlContext;
struct DriverDevmode;
struct PrinterDataBuffer;
struct UiState;

// Characters of a label destination, the terminator included.
constexpr int UI_LABEL_CHARS = 256;
// Characters of an access-key, suffix or marker text with its terminator.
constexpr int UI_LABEL_PART_CHARS = 16;
// The access-key marker: the first character of this string.
constexpr UINT UI_STR_ACCESS_MARKER = 5188;

// ui_ComposeLabelText: into destination (UI_LABEL_CHARS, cut there) the
// source with its access key marked (ui_InsertMnemonic), then extra (may be
// null), the access-key text when no mark went in, and the suffix text.
// Text ids of -3 mean none; a missing string counts as empty. Returns 1, 0
// for a null module or destination.
BOOL ui_ComposeLabelText(HMODULE resources, WCHAR* destination, const WCHAR* source, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra);
// ui_InsertMnemonic: destination (UI_LABEL_CHARS) := source with "&" before
// the first character that equals the access key in either case; the key
// follows the first marker character in accessKey. Returns 1 when a mark
// went in, 0 when the source was copied (nothing written when destination,
// source or accessKey is null).
BOOL ui_InsertMnemonic(WCHAR* destination, const WCHAR* source, const WCHAR* accessKey, const WCHAR* marker);
// Characters of the text ui_ComposeResourceLabel loads, its terminator
// included.
constexpr int UI_RESOURCE_LABEL_CHARS = 128;

// ui_ComposeResourceLabel: ui_ComposeLabelText with resource string textId
// (at most 127 characters) as the source. 0 for a null module or
// destination, or a text id of -3.
BOOL ui_ComposeResourceLabel(HMODULE resources, WCHAR* destination, LONG textId, LONG accessKeyId, LONG suffixId,
                             const WCHAR* extra);
// ui_CreateSampleFonts: the two 10-point bold "Times New Roman" sample
// fonts (upright, italic) into the page's UiState slots, each sent to its
// control of controlIds with WM_SETFONT. 1; 0 without a UiState or a
// device context of the page. The page deletes the fonts.
BOOL ui_CreateSampleFonts(HWND page, const LONG controlIds[2]);
// ui_DeleteSampleFonts: deletes the two sample fonts of a UiState and
// empties their slots.
void ui_DeleteSampleFonts(UiState* state);
// ui_SampleFontsFollowPage: the sample fonts of a page while it is active:
// made again at PSN_SETACTIVE for controlIds, deleted at PSN_KILLACTIVE,
// PSN_APPLY and PSN_RESET. Other messages change nothing.
void ui_SampleFontsFollowPage(HWND page, UINT message, LPARAM lParam, const LONG controlIds[2]);
// ui_UpdateFontAttributes: the attributes of the face the face setting
// names (selector 1: 305, selector 2: 358) written into the attribute
// settings of the selector; a device face keeps its stored name. *ids: the
// DDMIDs written in table order (GlobalAlloc, the caller frees it), *count
// their number. 1; 1 with a null list when no face and no font table
// exist; 0 with a null list and the rows written so far when a write
// fails; 0 leaving both outs for another selector or without a window or
// UiState.
BOOL ui_UpdateFontAttributes(ControlContext* context, WORD** ids, LONG* count, DriverDevmode* devmode,
                             PrinterDataBuffer* printerData, LONG selector);
// ui_GetItemLabelText: ui_ComposeLabelText with the name of the DDMID's
// driver-data item. 0 without a UiState of page, a resource module or the
// item.
BOOL ui_GetItemLabelText(HWND page, WCHAR* destination, DDMID id, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra);
