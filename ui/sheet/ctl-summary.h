// The summary line of the paper page: the paper, the output paper and the
// zoom percentage the output paper gives, with its tooltip.
#pragma once

#include "sheet.h"

// The printable (or, asked, the full) size of a paper and its margins, in
// 0.1 mm.
struct PaperExtent {
  LONG width;
  LONG length;
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// ui_GetPrintableSize: the extent of the paper code: a custom paper its
// slot's size less its margins, kept between its printable and its largest
// printable size; other papers their printable size; with full set the
// paper's size. 1, 0 when the paper or a setting cannot be read.
BOOL ui_GetPrintableSize(const ControlContext* context, WORD paperCode, BOOL full, PaperExtent* out);
// ui_ComputeScalePercent: the zoom that fits the source paper onto the
// output paper (binding shift and poster pages counted). 1 with *percent,
// 0 on a failed read.
BOOL ui_ComputeScalePercent(const ControlContext* context, WORD sourcePaper, WORD outputPaper, LONG* percent);
// ui_GetScalePercent: the zoom of the settings: the fixed zoom when 1281 is
// set, 100 for "same as paper size", else ui_ComputeScalePercent.
BOOL ui_GetScalePercent(const ControlContext* context, LONG* percent);
// ui_ComposeSummaryText: "<paper>[ to <output paper>] (<zoom>%)" or with
// "(automatic)", into out (UI_TEXT_BUFFER_CHARS * 2). 1, 0 on a failed read.
constexpr int UI_SUMMARY_CHARS = 2 * UI_TEXT_BUFFER_CHARS;
BOOL ui_ComposeSummaryText(const ControlContext* context, WCHAR* out);
// ctl_SummaryText: the own handler of the summary static (see the header
// of this file): the next handler first, then its tooltip tool at
// WM_INITDIALOG, and its text, tool rectangle and tool text at PSN_SETACTIVE
// and WM_UI_REFRESH. The next handler's answer.
LONG ctl_SummaryText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra);
