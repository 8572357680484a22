// Owner-drawn multi-column rows of the paper-source lists: the option's
// name and, for a paper tray, its feed icon, paper size and media type in
// columns whose widths follow the list's width.
#pragma once

#include "ctl-lists.h"

constexpr LONG MCL_COLUMNS = 4;
constexpr LONG MCL_LEVELS = 3;

// Icons and strings of the rows.
constexpr LONG MCL_ICON_FEED_LONG = 1011;   // feed direction 1
constexpr LONG MCL_ICON_FEED_SHORT = 1012;  // other feed directions
constexpr UINT MCL_STR_ELLIPSIS = 477;

// Paper sizes with their own way of showing.
constexpr WORD MCL_PAPER_NO_FEED = 273;   // no feed icon or text
constexpr WORD MCL_PAPER_BRACKETED = 275;  // the part between '(' and ')'

// The tray DDMIDs a row shows.
struct TraySettingIds {
  DDMID paperSize;
  DDMID feed;
  DDMID mediaType;
};

// mcl_TrayListDraw: the draw callback of the tray lists.
LONG mcl_TrayListDraw(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                      const ListControlParams* params, LONG kind);
// mcl_DrawTrayRow: the text part of a row from x (row text of the item's
// row, then the tray's details). 1 drawn, 0 when the text cannot be read.
LONG mcl_DrawTrayRow(ControlContext* context, const ControlRecord* record, const DRAWITEMSTRUCT* item, LONG kind,
                     LONG x, LONG y);
// mcl_ComputeColumns: the width of column 0 and the start of column 3 for
// the control's client width (storedWidth when the page has no window of
// the record). 1, 0 without a device context or a width.
BOOL mcl_ComputeColumns(ControlContext* context, const ControlRecord* record, HWND page, HDC dc, LONG kind,
                        LONG* nameWidth, LONG* mediaStart, LONG storedWidth);
// mcl_DistributeWidths: the columns' widths for the available width from
// their candidate levels (levels[column * levelCount + level], the widest
// level first).
BOOL mcl_DistributeWidths(LONG available, const LONG* levels, LONG columns, LONG levelCount, LONG* widths);
// mcl_MeasureOptionTexts: the texts of the DDMID's options (cut at their
// last '(' with cut) measured in dc: the narrowest, widest, their sum and
// count are updated. 0 when the option list cannot be had.
BOOL mcl_MeasureOptionTexts(ControlContext* context, DDMID id, HDC dc, BOOL cut, LONG* narrowest, LONG* widest,
                            LONG* sum, LONG* count);
// The candidate widths of columns 0 (names), 1 (paper with feed) and 3
// (media) for the client width, into levels[3].
BOOL mcl_NameColumnWidths(ControlContext* context, HDC dc, LONG width, LONG* levels);
BOOL mcl_SizeColumnWidths(ControlContext* context, HDC dc, LONG width, LONG* levels);
BOOL mcl_TypeColumnWidths(ControlContext* context, HDC dc, LONG width, LONG* levels);
// mcl_DrawTrayDetails: icon, paper text and media text of a tray in the
// row (y the text's top, x1 the paper column, x3 the media column).
BOOL mcl_DrawTrayDetails(ControlContext* context, const TraySettingIds* ids, const DRAWITEMSTRUCT* item, LONG y,
                         LONG x1, LONG x3, LONG right);
// mcl_DrawTextEllipsis: the text from left to right at top, shortened
// behind an ellipsis (string 477, "...") when it does not fit.
BOOL mcl_DrawTextEllipsis(HDC dc, HMODULE resources, LONG left, LONG top, LONG right, const WCHAR* text);
// mcl_JoinPaperText: the size text (bracketed part for 275, else cut at
// its last '('), a blank unless it ends in one, and the feed text.
BOOL mcl_JoinPaperText(WORD paperValue, const WCHAR* sizeText, const WCHAR* feedText, WCHAR* out, LONG chars);
// mcl_CopyText: text (null: empty) into out of chars, cut to fit.
BOOL mcl_CopyText(WCHAR* out, LONG chars, const WCHAR* text);
// mcl_GetMediaName: the user's name of the media value when it has a
// non-empty one (*own 1), else the media DDMID's selected option text.
BOOL mcl_GetMediaName(ControlContext* context, DDMID mediaId, WORD mediaValue, WCHAR* out, LONG chars, BOOL* own);
