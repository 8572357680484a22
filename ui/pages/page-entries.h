// The entries of the sheets' pages by page index: the root pages with their
// descriptors and sub-entries, the sub-dialogs and sub-sheet pages, and the
// variants that some printers take instead of a root.
#pragma once

#include "sheet.h"

extern const PageEntry PageEntry1;
extern const PageEntry PageEntry2;
extern const PageEntry PageEntry3;
extern const PageEntry PageEntry4;
extern const PageEntry PageEntry5;
extern const PageEntry PageEntry6;
extern const PageEntry PageEntry8;
extern const PageEntry PageEntry10;
extern const PageEntry PageEntry11;
extern const PageEntry PageEntry13;
extern const PageEntry PageEntry14;
extern const PageEntry PageEntry15;
extern const PageEntry PageEntry16;
extern const PageEntry PageEntry20;
extern const PageEntry PageEntry21;
extern const PageEntry PageEntry22;
extern const PageEntry PageEntry23;
extern const PageEntry PageEntry24;
extern const PageEntry PageEntry26;
extern const PageEntry PageEntry27;
extern const PageEntry PageEntry28;
extern const PageEntry PageEntry29;
extern const PageEntry PageEntry35;
extern const PageEntry PageEntry36;
extern const PageEntry PageEntry37;
extern const PageEntry PageEntry38;
extern const PageEntry PageEntry39;
extern const PageEntry PageEntry40;
extern const PageEntry PageEntry41;
extern const PageEntry PageEntry42;
extern const PageEntry PageEntry43;
extern const PageEntry PageEntry44;
extern const PageEntry PageEntry46;
extern const PageEntry PageEntry47;
extern const PageEntry PageEntry48;
// The stamp page and its dialogs (add, edit, print options); no root page
// list holds the stamp page.
extern const PageEntry PageEntry17;
extern const PageEntry PageEntry18;
extern const PageEntry PageEntry19;
extern const PageEntry PageEntry25;
// Page 3 of a printer of colour class 2.
extern const PageEntry PageEntry3Class2;

// The settings the paper-related pages watch: one list for pages 1, 2, 10,
// 14, 15, 16, 20 and 21, each taking it in a record without a window.
constexpr LONG UI_PAGE_LEVEL_ID_COUNT = 40;
extern const DWORD PaperPageLevelIds[UI_PAGE_LEVEL_ID_COUNT];

// The dialogs the paper pages open: paper options (page 16), and the three
// pages of the paper-size sheet (14, 29, 28) in their order.
extern const PageDescriptor PaperOptionsDialog;
extern const PageDescriptor PaperSizeSheetPages[3];
// The same three pages as the sub-sheet the paper page's button opens.
extern const PageEntry* const PaperSizeSheetEntries[3];
// The job-kind detail dialogs for the job kinds 1 to 4 (pages 22, 42, 44
// and 43).
extern const PageDescriptor JobKindDialogs[4];

// The favourites controls of the paper page: the list answers 0, the two
// buttons run the push-button default.
LONG fav_FavoritesCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
LONG fav_SaveFavoriteButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra);
LONG fav_ManageFavoritesButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRecord* record, const void* extra);

// The device sheet's own dialogs: the user paper sizes (sub-dialog 24) and
// the font substitution table (sub-dialog 23).
INT_PTR CALLBACK upap_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern const PageDescriptor UserPaperDialog;
INT_PTR CALLBACK fsub_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern const PageDescriptor FontSubstDialog;
// The button parameters that open the font substitution dialog.
extern const ButtonParams FontSubstButton;
// Shown when one of these dialogs could not store its settings; the dialog
// then stays open.
constexpr LONG UI_STR_NOT_SAVED = 9990;
