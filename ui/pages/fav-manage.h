// The manage-favourites dialog: its rows, their handlers and the dialog the
// paper page's manage button opens.
#pragma once

#include "fav.h"

constexpr DWORD FAV_MANAGE_TEMPLATE = 930;
constexpr LONG FAV_MANAGE_TREE = 1759;
extern const PageDescriptor FavoriteManageDialog;
INT_PTR CALLBACK fav_ManageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The rows of list 1707: fav_GetListItem reads row (-1: the current one)
// with its text (FAV_ENTRY_NAME_CHARS, may be null) and entry; 0 for no
// such row or a row without an entry. fav_PutListItem appends the row (row
// -1) or inserts it at row, with the entry as its data; the row, or -1.
// fav_FreeListItem frees an entry with its comment (nothing for null).
BOOL fav_GetListItem(HWND list, LONG row, WCHAR* text, FavoriteListEntry** entry);
LONG fav_PutListItem(HWND list, LONG row, const WCHAR* text, FavoriteListEntry* entry);
FavoriteListEntry* fav_NewListItem(const WCHAR* name, const WCHAR* comment, LONG flag, LONG number);
void fav_FreeListItem(FavoriteListEntry* entry);

// fav_EnableManageControls: the enable rules for the current row (-1 none)
// of an own favourite (own 1) or a preset among count rows, maximum the
// catalog's maximum.
void fav_EnableManageControls(HWND window, LONG own, LONG count, LONG row, LONG maximum);
// fav_MoveListItem: the current row moved by step; 0 when the target is
// outside the list. The target row, or -1.
LONG fav_MoveListItem(HWND list, LONG step);

LONG fav_ManageListHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra);
LONG fav_MoveUpHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
LONG fav_MoveDownHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
LONG fav_DeleteHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
LONG fav_NameEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
LONG fav_ManageCommentHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra);
LONG fav_ImportButtonHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRecord* record, const void* extra);
LONG fav_ExportHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
LONG fav_ManageOkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
LONG fav_CancelHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);

// The icon of a favourite's row: option c of 36888 for an own favourite,
// else the option of its number (with its palette, both to destroy).
// fav_RowIconOption gives that option.
LONG fav_RowIconOption(LONG presetCount, LONG flag, LONG number);
BOOL fav_RowIcon(DdmSession* session, LONG presetCount, LONG flag, LONG number, HICON* icon, HPALETTE* palette);
