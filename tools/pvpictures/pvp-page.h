// A page of every preview picture control, for the programs that paint the
// pictures outside a property sheet (the picture program and the paint
// benchmark): the page's records with the picture handler, a sheet session
// over a printer's defaults and the page made from a template of the
// calling program's own resources.
#pragma once

#include "common/session.h"
#include "pvl-preview.h"
#include "sheet.h"

// The templates of the page in the programs' own resources.
constexpr DWORD PVP_TEMPLATE = 101;
constexpr DWORD PVP_TEMPLATE_RTL = 102;  // the same, laid out right to left
constexpr DWORD PVP_TEMPLATE_PAPER = 103;  // the layout preview at the paper page's size

// The settings the page-layout preview follows, as its pages list them in
// a page-level record, so that the page knows their display states.
constexpr LONG PVP_LAYOUT_ID_COUNT = 40;
extern const DWORD PVP_LAYOUT_IDS[PVP_LAYOUT_ID_COUNT];

// pvp_FifteenLayerSettings: preview settings as read under which every
// rule of family 0 and of the icon column adds its row (32 pages per
// sheet, two-sided with a staple and punch holes, every icon).
PreviewSettings pvp_FifteenLayerSettings();

struct PvpPage {
  UiState state;
  SettingsSet set;
  SheetSession* sheet;
  HWND page;
};

// pvp_OpenPage: the page over the printer's session and defaults, made
// from templateId of the program's module and shown; false when a step
// fails (the page is then closed).
bool pvp_OpenPage(PvpPage* page, HANDLE printer, DdmSession* session, const WCHAR* printerName, DWORD templateId);
// pvp_ClosePage: destroys the page and frees everything of it.
void pvp_ClosePage(PvpPage* page);
// pvp_SetNumber: a number setting of the page's current settings, shown
// (display state 0) whatever the model says; a setting the model has no
// item for keeps its default in the page-layout preview. False when it
// cannot be written.
bool pvp_SetNumber(PvpPage* page, DDMID id, LONG value);
// pvp_ResetSettings: the page's current settings back to the defaults.
void pvp_ResetSettings(PvpPage* page);
// pvp_Notify: a page notification (PSN_SETACTIVE, ...) to the page's
// picture handlers.
void pvp_Notify(PvpPage* page, UINT code);
