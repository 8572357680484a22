// Tooltips of the page-layout previews: six tools in a grid over the
// preview's setting icons, each telling the settings its icon stands for.
#include <cstring>

#include "common/ddd.h"
#include "common/module.h"
#include "common/session.h"
#include "common/values.h"
#include "mcl-trays.h"
#include "tip-tips.h"
#include "ui-utils.h"

namespace {

constexpr LONG kTipWidth = 256;
constexpr LONG kGridRows = 4;
constexpr LONG kColumnStep = 34;
constexpr LONG kColumnIndent = 2;
constexpr LONG kCell = 32;
constexpr int kStringChars = 128;

// The resource string into out (kStringChars); empty when it is missing.
void local_String(UINT id, WCHAR* out) {
  out[0] = 0;
  HMODULE resources = cmn_GetResourceModule();
  if (resources) LoadStringW(resources, id, out, kStringChars);
}

bool local_AppendString(WCHAR* text, UINT id) {
  WCHAR s[kStringChars];
  local_String(id, s);
  return ui_AppendText(text, s, TIP_ENTRY_CHARS) != 0;
}

// A further part of an entry begins on a line of its own.
bool local_NextPart(TipEntry* entry) { return !entry->text[0] || tip_AppendLineBreak(entry->text); }

// One part of the DDMID's option equal to value; a part that cannot be
// composed empties the whole entry.
bool local_SettingPart(DdmSession* session, TipEntry* entry, DDMID id, LONG value) {
  if (local_NextPart(entry) && tip_AppendSettingText(session, id, 0, entry->text, value)) {
    entry->valid = 1;
    return true;
  }
  tip_EmptyEntry(entry);
  return false;
}

// One part of two strings and a text.
bool local_TextPart(TipEntry* entry, UINT name, const WCHAR* text) {
  if (!local_NextPart(entry) || !local_AppendString(entry->text, name) ||
      !local_AppendString(entry->text, TIP_STR_SEPARATOR) || !ui_AppendText(entry->text, text, TIP_ENTRY_CHARS)) {
    tip_EmptyEntry(entry);
    return false;
  }
  entry->valid = 1;
  return true;
}

ControlTips* local_Tips(const ControlContext* context) {
  return static_cast<ControlTips*>(ui_GetControlTips(ui_GetUiState(context ? context->window : nullptr)));
}

}  // namespace

// tip_SummaryPicture: see the header.
LONG tip_SummaryPicture(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  if (!record || record->controlId == UI_NONE) return 0;
  if (message == WM_INITDIALOG) {
    tip_CreateControlTips(context);
  } else if (ctl_IsRefreshMessage(message, lParam)) {
    tip_UpdateControlTips(context, record->controlId);
  }
  return pv_PictureControlHandler(context, message, wParam, lParam, record, extra);
}

// tip_CreateControlTips: the sheet's record, the page kind's tooltip
// window and the six tools over the entries' texts.
BOOL tip_CreateControlTips(ControlContext* context) {
  UiState* state = ui_GetUiState(context ? context->window : nullptr);
  if (!state) return FALSE;
  auto* tips = static_cast<ControlTips*>(ui_GetControlTips(state));
  if (!tips) {
    tips = static_cast<ControlTips*>(GlobalAlloc(GPTR, sizeof(ControlTips)));
    if (!tips) return FALSE;
    if (!ui_SetControlTips(state, tips)) {
      GlobalFree(tips);
      return FALSE;
    }
  }
  HWND tooltip = ui_GetTooltipWindow(state, context->pageKind);
  if (!tooltip) {
    tooltip = tip_CreateWindow(context->window, kTipWidth);
    if (!tooltip) return FALSE;
    ui_SetTooltipWindow(state, context->pageKind, tooltip);
  }
  for (LONG j = 0; j < TIP_ENTRIES; ++j) {
    if (!tip_AddTool(context->window, tooltip, TIP_FIRST_TOOL + j, TTF_SUBCLASS, tips->entries[j].text))
      return FALSE;
  }
  return TRUE;
}

// tip_UpdateControlTips: the entries composed afresh, each valid one over
// its cell of the preview's 2 x 4 grid. A composing failure answers 0 but
// still shows what it left: the entries it could not make are empty and
// get empty rectangles, so no tip keeps a text of earlier settings.
BOOL tip_UpdateControlTips(ControlContext* context, LONG controlId) {
  ControlTips* tips = local_Tips(context);
  UiState* state = ui_GetUiState(context ? context->window : nullptr);
  if (!tips || !state) return FALSE;
  const BOOL composed = tip_ComposeSummaryTexts(context->window, context->devmode, tips->entries);
  HWND control = GetDlgItem(context->window, controlId);
  HWND tooltip = ui_GetTooltipWindow(state, context->pageKind);
  if (!control || !tooltip) return FALSE;
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, context->window, reinterpret_cast<POINT*>(&place), 2);
  BOOL all = composed;
  for (LONG j = 0; j < TIP_ENTRIES; ++j) {
    RECT cell{};
    if (tips->entries[j].valid) {
      const LONG left = place.left + (j / kGridRows) * kColumnStep + kColumnIndent;
      const LONG top = place.top + (j % kGridRows) * kCell;
      SetRect(&cell, left, top, left + kCell, top + kCell);
    }
    if (!tip_SetToolRect(context->window, tooltip, TIP_FIRST_TOOL + j, TTF_SUBCLASS, &cell)) all = FALSE;
    if (!tip_UpdateTool(context->window, tooltip, TIP_FIRST_TOOL + j, TTF_SUBCLASS, tips->entries[j].text))
      all = FALSE;
  }
  return all;
}

// tip_ComposeSummaryTexts: every entry emptied, then composed in order
// from the page's settings; the first that fails ends it (the rest stay
// empty).
BOOL tip_ComposeSummaryTexts(HWND page, DriverDevmode* devmode, TipEntry* entries) {
  if (!entries) return FALSE;
  for (LONG j = 0; j < TIP_ENTRIES; ++j) tip_EmptyEntry(&entries[j]);
  DriverDevmode* current = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ui_GetPageSettings(page, &current, &printerData);
  PreviewSettings settings{};
  if (!devmode || pvl_ReadSettings(page, devmode, printerData, &settings) != 0) return FALSE;
  DdmSession* session = ui_GetDriverData(page);
  using Composer = BOOL (*)(DdmSession*, const PreviewSettings*, TipEntry*);
  constexpr Composer kComposers[TIP_ENTRIES] = {tip_LayoutText,    tip_CollateText,   tip_SheetText,
                                                tip_OverlayText,   tip_FinishingText, tip_Setting448Text};
  for (LONG j = 0; j < TIP_ENTRIES; ++j) {
    if (!kComposers[j](session, &settings, &entries[j])) return FALSE;
  }
  return TRUE;
}

// tip_FreeControlTips: the record goes with the sheet.
BOOL tip_FreeControlTips(UiState* state) {
  auto* tips = static_cast<ControlTips*>(ui_GetControlTips(state));
  if (!tips) return FALSE;
  ui_SetControlTips(state, nullptr);
  GlobalFree(tips);
  return TRUE;
}

// tip_AppendSettingText: see the header.
BOOL tip_AppendSettingText(DdmSession* session, DDMID id, UINT stringId, WCHAR* text, LONG value) {
  if (!session || !text) return FALSE;
  WORD valueType = 0;
  WORD count = 0;
  const WCHAR* name = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(session, id, &valueType, &count, &name, &item, &status)) return FALSE;
  WCHAR s[kStringChars];
  if (stringId) {
    local_String(stringId, s);
    ui_AppendText(text, s, TIP_ENTRY_CHARS);
  } else {
    ui_AppendText(text, name ? name : u"", TIP_ENTRY_CHARS);
  }
  ddm_FreeItem(&item);
  local_AppendString(text, TIP_STR_SEPARATOR);
  DdmValue wanted{};
  wanted.i32 = value;
  for (DWORD n = 1; n <= count; ++n) {
    DddOptionValueRecord* option = nullptr;
    if (!ddm_GetOption(session, id, n, &option, &status)) continue;
    const void* data = nullptr;
    const WCHAR* optionText = nullptr;
    WORD type = 0;
    ddm_GetOptionParts(option, &data, &optionText, &type, nullptr);
    DdmValue held{};
    if (data && type != CMN_TYPE_WSTR) memcpy(&held, data, option->value.size < 4 ? option->value.size : 4);
    const bool equal = data && type != CMN_TYPE_WSTR && val_Compare(type, &held, &wanted) == 0;
    if (equal) {
      WCHAR cut[TIP_ENTRY_CHARS];
      mcl_CopyText(cut, TIP_ENTRY_CHARS, optionText);
      WCHAR* last = nullptr;
      for (WCHAR* p = cut; *p; ++p)
        if (*p == u'\r') last = p;
      if (last) *last = 0;
      ui_AppendText(text, cut, TIP_ENTRY_CHARS);
    }
    ddm_FreeRecord(&option);
    if (equal) return TRUE;
  }
  return FALSE;
}

BOOL tip_AppendLineBreak(WCHAR* text) { return text && local_AppendString(text, TIP_STR_LINE_BREAK); }

BOOL tip_EmptyEntry(TipEntry* entry) {
  if (!entry) return FALSE;
  entry->valid = 0;
  entry->text[0] = 0;
  return TRUE;
}

// Entry 0: the orientation and setting 437.
BOOL tip_LayoutText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry) {
  if (!settings || !tip_EmptyEntry(entry)) return FALSE;
  if (!local_SettingPart(session, entry, 7, settings->orientation)) return FALSE;
  return settings->value437 == 0 || local_SettingPart(session, entry, 437, settings->value437);
}

// Entry 1: the collate flag; none for a fax model.
BOOL tip_CollateText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry) {
  if (!settings || !session || !tip_EmptyEntry(entry)) return FALSE;
  if (ddm_GetTable23Kind(&session->main) == 2) return TRUE;
  return local_SettingPart(session, entry, 18, settings->collate);
}

// Entry 2: the sheet settings 1313, 332 and 458.
BOOL tip_SheetText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry) {
  if (!settings || !tip_EmptyEntry(entry)) return FALSE;
  if (settings->flag1313 && !local_SettingPart(session, entry, 1313, settings->flag1313)) return FALSE;
  if (settings->banner && !local_SettingPart(session, entry, 332, settings->banner)) return FALSE;
  return settings->value458 != 1 || local_SettingPart(session, entry, 458, 1);
}

// Entry 3: the stamp text, the overlay and setting 339.
BOOL tip_OverlayText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry) {
  if (!settings || !tip_EmptyEntry(entry)) return FALSE;
  if (settings->text297 && settings->text297[0] && !local_TextPart(entry, TIP_STR_STAMP, settings->text297))
    return FALSE;
  if (settings->flag1296) {
    WCHAR on[kStringChars];
    local_String(TIP_STR_OVERLAY_ON, on);
    if (!local_TextPart(entry, TIP_STR_OVERLAY, on)) return FALSE;
  }
  return settings->value339 != 1 || local_SettingPart(session, entry, 339, 1);
}

// Entry 4: staples, punch holes and setting 1330.
BOOL tip_FinishingText(DdmSession* session, const PreviewSettings* settings, TipEntry* entry) {
  if (!settings || !tip_EmptyEntry(entry)) return FALSE;
  if ((settings->staple == 9 || settings->staple == 10) && !local_SettingPart(session, entry, 320, settings->staple))
    return FALSE;
  if (settings->punch == 5 && !local_SettingPart(session, entry, 341, 5)) return FALSE;
  return !settings->flag1330 || local_SettingPart(session, entry, 1330, settings->flag1330);
}

// Entry 5: setting 448.
BOOL tip_Setting448Text(DdmSession* session, const PreviewSettings* settings, TipEntry* entry) {
  if (!settings || !tip_EmptyEntry(entry)) return FALSE;
  return settings->value448 == 0 || local_SettingPart(session, entry, 448, settings->value448);
}
