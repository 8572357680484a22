// The settings summary of a favourite in a tree view: a fixed outline of
// headings, groups and settings, one line per setting with a mark in front
// of every value that differs from the settings database's default and
// every branch holding such a value expanded.
#pragma once

#include <string>

#include "sheet.h"

// One row of the outline. A table ends with a row of text id SUM_ROW_END.
struct SummaryTreeRow {
  LONG textId;  // resource string: a heading, or a leaf's own label; 0 none
  WORD id;      // DDMID; 0 for a heading
  const SummaryTreeRow* children;  // null for a leaf
};
constexpr LONG SUM_ROW_END = -3;

// What a line reads from while the tree is built.
struct SummaryWork {
  HWND window;
  HWND tree;
  UiState* state;
  DdmSession* session;
  DriverDevmode* devmode;  // the favourite's settings
  PrinterDataBuffer* printerData;
  LONG number;  // the favourite's number
  SHORT unit;   // the sheet's measurement system
};

// sum_FormatLeaf results.
constexpr int SUM_LEAF_NONE = 0;
constexpr int SUM_LEAF_SHOW = 1;
constexpr int SUM_LEAF_SKIP = 3;

// sum_ShowFavorite: the summary of the favourite (source copied into the
// catalog's work buffer, or without one the favourite of that number
// loaded into it) in the tree control of the dialog. Returns 1, or 0.
BOOL sum_ShowFavorite(ControlContext* context, HWND window, DdmSession* session, const DriverDevmode* source,
                      LONG number, LONG treeId);

// sum_AddBranch: the rows under parent; *marked set when a line below is
// marked. Returns 1.
BOOL sum_AddBranch(SummaryWork* work, const SummaryTreeRow* rows, HTREEITEM parent, BOOL* marked);

// sum_JoinTextLines: 0 when the text begins with "!", else every line feed
// removed; *changed set when one was. Returns 1.
BOOL sum_JoinTextLines(WCHAR* text, BOOL* changed);

// sum_InsertLine: a text item at the end of parent's children; null on
// failure.
HTREEITEM sum_InsertLine(HWND tree, HTREEITEM parent, const std::u16string& text);

// sum_FormatLeaf: the line of a setting row (SUM_LEAF_*); *changed when its
// value differs from the default. Some settings put lines of their own
// under parent first.
int sum_FormatLeaf(SummaryWork* work, HTREEITEM parent, const SummaryTreeRow* row, std::u16string* text,
                   BOOL* changed);
// sum_FormatItemValue: the general line of a setting with the value given
// (a holder of the type). Returns 1, or 0 (no item text, or a kind
// without a shown form).
BOOL sum_FormatItemValue(SummaryWork* work, const SummaryTreeRow* row, DDMID id, WORD type, const DdmValue* value,
                         std::u16string* text, BOOL* changed);
// sum_AddMarginBranch: the paper margins of the favourite under parent
// when DDMID 387 differs from its default; *marked when one differs.
BOOL sum_AddMarginBranch(SummaryWork* work, HTREEITEM parent, BOOL* marked);
