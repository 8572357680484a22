// The details page (template 504): 32 further settings in one list with a
// row editor below it, the number edit of DDMID 11 and two check boxes;
// its sub-dialog 869 and the version dialog 510, which paints the product
// texts in two fonts of its own. The page and the version dialog keep one
// control hidden until both mouse buttons with SHIFT and CTRL double-click
// its place.
#include <cstdio>
#include <string>

#include "common/ddd.h"
#include "common/session.h"
#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pages-doc.h"
#include "pv-pictures.h"
#include "ui-utils.h"
#include "platform/thread-value.h"

// The class of the window that hosts a sheet (entry module; its header
// repeats the sheet kinds of the engine's).
SHORT ui_IsPrintingPreferencesHost(HWND window, const WCHAR* printerName, SHORT sheetMode);

namespace {

// The same index stands as a plain 13 in DetailsProcedure13, kPage13 and PageEntry13.
// local_ListRecord searches the page's controls with it, so all of them have to change together.
constexpr LONG kPageIndex = 13;
constexpr LONG kSettingsList = 3300;
constexpr LONG kRowEditor = 3303;
constexpr LONG kRowLabel = 3304;
constexpr DDMID kJobMonitorRow = 1321;
constexpr DDMID kHiddenRow = 1854;
// The last entry of DetailSettingIds. dt_RowEditor switches its combo to this entry while the list
// stands on row 1854, so the combo never edits 1854 itself.
constexpr DDMID kNoRow = 36914;
constexpr DDMID kNumberRow = 1324;
constexpr DDMID kNumberId = 11;
constexpr LONG kNumberEdit = 1010;
constexpr LONG kNumberStatic = 1185;

constexpr UINT kStrNoRowEditor = 392;
constexpr UINT kStrRange = 700;
constexpr UINT kStrInputCheck = 739;
constexpr UINT kStrInputAnd = 742;
constexpr UINT kStrInputEnd = 740;

const ControlRecord* local_ListRecord(HWND page) { return ui_FindPageControl(page, kPageIndex, kSettingsList); }

// The DDMID the settings list shows (0 when none).
DDMID local_ShownRow(HWND page) {
  // The list's own record is asked, not the list box window, so the answer is a setting id and not
  // a row position. Callers must treat 0 as no row, which is also what a page without the record
  // gives.
  const ControlRecord* list = local_ListRecord(page);
  return list ? ui_GetCurrentSettingId(page, list) : 0;
}

// The visibility rule after the settings list: the DDMID 11 group for row
// 1324 only, 3302 for row 1321, 3309 for every row but 1854.
void local_ApplyVisibility(ControlContext* context) {
  HWND page = ctx_GetWindow(context);
  DDMID shown = local_ShownRow(page);
  // Hidden is the start value and stays for every row but 1324. On row 1324 the group is shown
  // when that setting reads as nonzero and the user has permission. A stored 0, a failed read or a
  // missing permission leaves it visible but disabled.
  SHORT state = UI_STATE_HIDDEN;
  if (shown == kNumberRow) {
    LONG value = 0;
    state = pg_ReadNumber(context, kNumberRow, &value) && value != 0 && ctx_HasPermission(context)
                ? UI_STATE_SHOWN
                : UI_STATE_DISABLED;
  }
  // The state goes to the setting as well as to the four controls, so the edit 1010, the spin 1760
  // that shares DDMID 11, and the texts around them do not drift apart.
  ui_SetSettingDisplayState(page, kNumberId, state);
  ctl_ShowEditControl(page, kNumberEdit, state);
  pg_ShowById(page, 3305, state);
  pg_ShowById(page, kNumberStatic, state);
  HWND note = GetDlgItem(page, 3302);
  if (note) ShowWindow(note, shown == kJobMonitorRow ? SW_SHOW : SW_HIDE);
  HWND other = GetDlgItem(page, 3309);
  if (other) ShowWindow(other, shown == kHiddenRow ? SW_HIDE : SW_SHOW);
}

}  // namespace

// Settings list 3300.
LONG dt_SettingsList(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra) {
  HWND page = ctx_GetWindow(context);
  // The list is set up with LIST_DOUBLE_CLICK_STEPS, so a double-click would change a value.
  // Without permission it is swallowed here, before the default handler sees it.
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK && !ctx_HasPermission(context)) return 0;
  const bool refresh = ctl_IsRefreshMessage(message, lParam);
  if (refresh) {
    const UiState* state = ui_GetUiState(page);
    // Row 1321 gets its state before the default handler runs, so that the refresh works with the
    // new state. A page without UI state counts as one without job monitor.
    ui_SetSettingDisplayState(page, kJobMonitorRow, state && state->jobMonitor ? UI_STATE_SHOWN : UI_STATE_HIDDEN);
  }
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // This has to follow the default handler, because it reads the current row and the refresh may
  // have moved it.
  if (refresh) local_ApplyVisibility(context);
  return result;
}

// Row editor 3303: edits the setting of the list's row.
LONG dt_RowEditor(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra) {
  if (!ctl_IsRefreshMessage(message, lParam)) return pg_CallDefault(context, message, wParam, lParam, record, extra);
  HWND page = ctx_GetWindow(context);
  const DDMID shown = local_ShownRow(page);
  // On row 1854 the editor is pointed at 36914 instead. From here on shown != edited means exactly
  // this case, and the combo and its label are hidden for it.
  const DDMID edited = shown == kHiddenRow ? kNoRow : shown;
  LONG index = 0;
  // The record covers all 32 settings, so its current index must be moved to the list's row before
  // the default handler fills the combo. With no row (0), an id the record lacks or a refused
  // index, current is false and the combo is emptied below.
  const bool current = edited != 0 && ctl_FindSettingIndex(record, edited, &index) &&
                       ui_SetCurrentSettingIndex(page, record, index);
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // Combo and label only while the list shows the edited setting.
  const SHORT condition = shown == edited ? UI_STATE_SHOWN : UI_STATE_HIDDEN;
  pg_ShowById(page, kRowEditor, condition);
  pg_ShowById(page, kRowLabel, condition);
  // Runs after the show state above and overrides it: the old entries go, the label takes text
  // 392, and both controls are disabled so that no value can be picked for a missing setting.
  if (!current) {
    SendDlgItemMessageW(page, kRowEditor, CB_RESETCONTENT, 0, 0);
    WCHAR text[256] = {};
    LoadStringW(ui_GetResourceModule(), kStrNoRowEditor, text, 256);
    SetDlgItemTextW(page, kRowLabel, text);
    pg_ShowById(page, kRowEditor, UI_STATE_DISABLED);
    pg_ShowById(page, kRowLabel, UI_STATE_DISABLED);
  } else if (!ctx_HasPermission(context) && edited != kNoRow) {
    pg_ShowById(page, kRowEditor, UI_STATE_DISABLED);
    pg_ShowById(page, kRowLabel, UI_STATE_DISABLED);
  }
  return result;
}

namespace {

// The typed number of the edit when it equals the stored one and lies
// outside the control's range: 1 with the range.
bool local_StoredOutOfRange(ControlContext* context, const ControlRecord* record, LONG* minimum, LONG* maximum) {
  HWND edit = GetDlgItem(ctx_GetWindow(context), record->controlId);
  if (!edit) return false;
  const auto* params = static_cast<const EditParams*>(record->extra);
  // GetWindowTextW counts the terminator, hence maxLength + 1: a limit of 5 gives 6, room for five
  // characters and the closing zero. Without parameters 16 is used.
  const int chars = params ? static_cast<int>(params->maxLength) + 1 : 16;
  std::u16string typed(static_cast<size_t>(chars) + 1, u'\0');
  GetWindowTextW(edit, typed.data(), chars);
  char* narrow = ui_WideToMultiByte(typed.c_str());
  if (!narrow) return false;
  LONG value = 0;
  BOOL parsed = ui_ParseDecimalA(narrow, &value);
  // The narrow copy belongs to this function and is freed before the results are tested, so no
  // later return can leak it.
  GlobalFree(narrow);
  LONG stored = 0;
  if (!parsed || !pg_ReadNumber(context, kNumberId, &stored) || stored != value) return false;
  if (!ui_GetControlRange(context, record, minimum, maximum)) return false;
  return value < *minimum || value > *maximum;
}

// Set while the range message is open. The box takes the focus, and an EN_KILLFOCUS that arrives
// meanwhile must not open a second one. The flag is kept per thread, so sheets on different
// threads do not silence each other.
ThreadValue<bool> g_rangeMessageShowing;

}  // namespace

// Number edit 1010 (DDMID 11): a stored value outside a narrowed range is
// refused when the edit is left.
LONG dt_NumberEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  HWND page = ctx_GetWindow(context);
  HWND edit = page ? GetDlgItem(page, record->controlId) : nullptr;
  // The page is being left while the caret is still in the edit, so no EN_KILLFOCUS has come yet.
  // If the focus is elsewhere, the kill-focus pass has already had its turn.
  const bool leaving = message == WM_NOTIFY && lParam &&
                       reinterpret_cast<const NMHDR*>(lParam)->code == PSN_KILLACTIVE && edit && GetFocus() == edit;
  const bool killFocus = message == WM_COMMAND && LOWORD(wParam) == record->controlId &&
                         HIWORD(wParam) == EN_KILLFOCUS && !g_rangeMessageShowing.get();
  LONG minimum = 0, maximum = 0;
  if ((leaving || killFocus) && local_StoredOutOfRange(context, record, &minimum, &maximum)) {
    if (leaving) {
      // No message is shown here. Moving the focus off the edit makes it send EN_KILLFOCUS, and
      // that nested call shows the box and sets the focus back to the edit.
      SetFocus(GetDlgItem(page, kNumberStatic));
      return 1;
    }
    // Sixteen characters hold any LONG: the longest, -2147483648, takes eleven and the terminator.
    WCHAR low[16] = {};
    WCHAR high[16] = {};
    val_ToText(CMN_TYPE_INT, &minimum, low);
    val_ToText(CMN_TYPE_INT, &maximum, high);
    WCHAR* text = nullptr;
    // The loader allocates the text and this function frees it. If it fails, no box appears, but
    // the edit still gets the focus back and the message still ends here with 1.
    if (ui_LoadFormatString(nullptr, &text, 0, kStrRange, pg_SettingName(context, kNumberId), low, high)) {
      g_rangeMessageShowing.get() = true;
      pg_ShowBox(context, MB_OK | MB_ICONWARNING, text);
      g_rangeMessageShowing.get() = false;
      GlobalFree(text);
    }
    SetFocus(edit);
    return 1;
  }
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (ctl_IsRefreshMessage(message, lParam) && !ctx_HasPermission(context))
    ctl_ShowControlById(page, record, nullptr);
  return result;
}

// Button 3311: a ticked 3292 needs a text in 3294 before 869 opens.
LONG dt_InputCheck(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra) {
  HWND page = ctx_GetWindow(context);
  if (message == WM_COMMAND && page && IsDlgButtonChecked(page, 3292) == BST_CHECKED) {
    HWND edit = GetDlgItem(page, 3294);
    // A disabled 3294 is not checked, since the user could not fill it in.
    if (edit && IsWindowEnabled(edit) && pg_WindowTextEmpty(page, 3294, 128)) {
      WCHAR second[256] = {};
      WCHAR last[256] = {};
      LoadStringW(ui_GetResourceModule(), kStrInputAnd, second, 256);
      LoadStringW(ui_GetResourceModule(), kStrInputEnd, last, 256);
      WCHAR* text = nullptr;
      // The four inserts go in this order: the name of setting 5146, text 742, the name of setting
      // 5147, text 740. The order must match the placeholders of string 739.
      if (ui_LoadFormatString(nullptr, &text, 0, kStrInputCheck, pg_SettingName(context, 5146), second,
                              pg_SettingName(context, 5147), last)) {
        pg_ShowBox(context, MB_OK | MB_ICONWARNING, text);
        GlobalFree(text);
      }
      SetFocus(edit);
      // Returning without the default handler is what keeps sub-dialog 869 closed, because opening
      // it is that handler's work.
      return 0;
    }
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// Restore defaults 1090: the resolution follows the print mode again.
LONG dt_RestoreDefaults(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  // The default handler goes first, since it performs the restore and sets the action result.
  // Setting 443 is derived from the mode afterwards, when the restored values are in place, and is
  // left alone when the result is not 1.
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message == WM_COMMAND && ctx_GetActionResult(context) == 1) ui_SetDpiFromMode(context, 443);
  return result;
}

// Static 1761 of the version dialog: resource text 491.
LONG dt_VersionNote(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra) {
  (void)wParam;
  (void)extra;
  // The text is set whenever the dialog becomes active. The default handler is not called for this
  // control, so any other message does nothing.
  if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) {
    WCHAR text[128] = {};
    LoadStringW(ui_GetResourceModule(), 491, text, 128);
    SetDlgItemTextW(ctx_GetWindow(context), record->controlId, text);
  }
  return 0;
}

// Sub-dialog 869: after the default initialisation, 1315 gets its two
// texts.
INT_PTR dt_InitInputDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info) {
  INT_PTR result = ui_DefInitDialog(window, message, wParam, lParam, pageIndex, info);
  HMODULE resources = ui_GetResourceModule();
  WCHAR first[257] = {};
  WCHAR second[257] = {};
  // LoadStringW counts the terminator, so each part holds at most 255 characters, and both with
  // the line break at most 255 + 2 + 255 = 512. When 9258 is missing or empty, 9257 stands alone
  // without a trailing break.
  LoadStringW(resources, 9257, first, 256);
  std::u16string text = first;
  if (LoadStringW(resources, 9258, second, 256) > 0) {
    std::u16string whole = text + u"\r\n" + second;
    if (whole.size() < 771) text = whole;
  }
  SetDlgItemTextW(window, 1315, text.c_str());
  return result;
}

namespace {

// The version dialog's fonts, kept with the dialog from its first paint
// to its destruction.
struct VersionFonts {
  // Both handles start as null and are created one by one in dt_PaintVersion. The controls use
  // these handles without owning them, so they have to live as long as the dialog.
  HFONT title;
  HFONT text;
};
constexpr LONG kFontsItem = 510;
constexpr LONG kFontItemList = 0;

// Finds the dialog's font record and, when make is set, creates it. The painter passes true; the
// destroy handler passes false, so a dialog that was never painted does not allocate a record only
// to free it.
VersionFonts* local_Fonts(HWND dialog, bool make) {
  auto* fonts = static_cast<VersionFonts*>(ui_FindPageItemData(kFontItemList, dialog, kFontsItem, dialog));
  if (fonts || !make) return fonts;
  // GPTR clears the memory, and the painter relies on this: a null handle tells it that the font
  // is still to be made. If the record cannot be stored, it is freed at once, because nobody could
  // find it again.
  fonts = static_cast<VersionFonts*>(GlobalAlloc(GPTR, sizeof(VersionFonts)));
  if (fonts && ui_AddPageItemData(kFontItemList, dialog, kFontsItem, dialog, fonts) != 0) {
    GlobalFree(fonts);
    fonts = nullptr;
  }
  return fonts;
}

// local_MakeFont asks this about the dialog font. For these four character sets it does not take
// over the dialog's charset and keeps ANSI_CHARSET.
bool local_DoubleByteCharset(BYTE charset) {
  return charset == SHIFTJIS_CHARSET || charset == HANGUL_CHARSET || charset == GB2312_CHARSET ||
         charset == CHINESEBIG5_CHARSET;
}

// A version font: the base record with the size and weight, the face and
// points of the strings when they exist, the dialog font's charset.
HFONT local_MakeFont(HWND dialog, LONG points, LONG weight, UINT faceId, UINT pointsId) {
  LOGFONTW font{};
  font.lfHeight = 12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  const WCHAR arial[] = u"Arial";
  for (int i = 0; arial[i]; ++i) font.lfFaceName[i] = arial[i];
  HMODULE resources = ui_GetResourceModule();
  WCHAR face[LF_FACESIZE] = {};
  WCHAR size[16] = {};
  // Face and size count as a pair. If either string is missing, or the size is not a positive
  // number, both are ignored, so a foreign face never appears with the built-in size.
  if (LoadStringW(resources, faceId, face, LF_FACESIZE) > 0 && LoadStringW(resources, pointsId, size, 16) > 0) {
    LONG parsed = 0;
    char narrow[16] = {};
    // The loop stops at 15 so that the last byte stays zero. The plain cast is enough for digits,
    // which have the same codes in both forms.
    for (int i = 0; i < 15 && size[i]; ++i) narrow[i] = static_cast<char>(size[i]);
    if (ui_ParseDecimalA(narrow, &parsed) && parsed > 0) {
      points = parsed;
      for (int i = 0; i < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
    }
  }
  HDC dc = GetDC(dialog);
  // A negative height asks for the character height without internal leading. At 96 dots per inch,
  // 9 points give 9 * 96 / 72 = 12 and so -12, and 18 points give -24.
  font.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(dialog, dc);
  font.lfWeight = weight;
  auto own = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW dialogFont{};
  // WM_GETFONT returns null for a dialog that uses the system font. In that case, too, the charset
  // stays ANSI.
  if (own && GetObjectW(own, sizeof dialogFont, &dialogFont) && !local_DoubleByteCharset(dialogFont.lfCharSet))
    font.lfCharSet = dialogFont.lfCharSet;
  return CreateFontIndirectW(&font);
}

// A missing session, a failed read and an absent entry all give an empty string, so callers can
// join the result without a test. The text is copied before its memory goes back to the database
// layer.
std::u16string local_TableText(DdmSession* session, int table) {
  WCHAR* text = nullptr;
  std::u16string out;
  if (session && ddd_ReadTableString(&session->main, table, 0, &text) == 0 && text) out = text;
  if (text) ddd_FreeMemory(text);
  return out;
}

}  // namespace

// The version text of the dialog: the product, the database version (a
// full stop outside the printer folder's Printing Preferences), the
// copyright and the maker.
BOOL dt_BuildVersionText(HWND dialog, DdmSession* session, std::u16string* out) {
  // Every FALSE return leaves *out untouched. Callers must use the text only after TRUE.
  if (!session || !out) return FALSE;
  DWORD version = session->main.packedVersion;
  // For versions 0x0205xxxx only the low word is passed on as the last insert: 0x02050012 gives
  // 0x12, shown as 18 in decimal. Any other version is passed whole.
  if (version >= 0x02050000 && version <= 0x0205FFFF) version &= 0xFFFF;
  WCHAR* versionText = nullptr;
  if (!ui_LoadFormatString(nullptr, &versionText, 0, 490, 2L, 5L, 34L, 0L, static_cast<LONG>(version))) return FALSE;
  std::u16string shown = versionText;
  GlobalFree(versionText);
  const UiState* state = ui_GetUiState(dialog);
  SHORT host = ui_IsPrintingPreferencesHost(dialog, state ? state->printerName : nullptr,
                                            state ? state->sheetMode : 0);
  // Host kinds 2, 3 and 4 go without the full stop; any value outside that range, 0 included, gets
  // it.
  if (host < 2 || host > 4) shown += u".";
  WCHAR rights[128] = {};
  LoadStringW(ui_GetResourceModule(), 1815, rights, 128);
  *out = local_TableText(session, 31) + u" " + shown + u"\n" + rights + u"\n\n" + local_TableText(session, 32);
  return TRUE;
}

// The version dialog's paint: its two fonts, the title and the version
// text.
INT_PTR dt_PaintVersion(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint have to run even when no fonts can be had. Without them the window
  // would stay invalid and WM_PAINT would keep coming.
  BeginPaint(window, &paint);
  VersionFonts* fonts = local_Fonts(window, true);
  DdmSession* session = ui_GetDriverData(window);
  if (fonts) {
    // The font is made on the first paint and reused later, while the text is set again on each
    // paint. If creation fails, the title keeps its template font and text, and the next paint
    // tries again.
    if (!fonts->title) fonts->title = local_MakeFont(window, 18, FW_BOLD, 5182, 5183);
    if (fonts->title) {
      // The font is set without a redraw (FALSE), because the text set right after it repaints the
      // control.
      SendDlgItemMessageW(window, 1215, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->title), FALSE);
      SetDlgItemTextW(window, 1215, local_TableText(session, 38).c_str());
    }
    if (!fonts->text) fonts->text = local_MakeFont(window, 9, FW_NORMAL, 5185, 5186);
    std::u16string text;
    if (fonts->text && dt_BuildVersionText(window, session, &text)) {
      SendDlgItemMessageW(window, 1213, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->text), FALSE);
      SetDlgItemTextW(window, 1213, text.c_str());
    }
  }
  EndPaint(window, &paint);
  return ui_DefPaintMessages(window, message, wParam, lParam, pageIndex, info);
}

// The version dialog's end: its own fonts go with it.
INT_PTR dt_DestroyVersion(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                          PageMessageInfo* info) {
  (void)message;
  (void)wParam;
  (void)lParam;
  (void)pageIndex;
  (void)info;
  VersionFonts* fonts = local_Fonts(window, false);
  if (fonts) {
    if (fonts->title) DeleteObject(fonts->title);
    if (fonts->text) DeleteObject(fonts->text);
    // The entry is removed before the record is freed, so the dialog's item list never points at
    // released memory. Removing it does not delete the two fonts, which is why that is done above.
    ui_RemovePageItemData(kFontItemList, window, kFontsItem, window);
    GlobalFree(fonts);
  }
  return 1;
}

namespace {

constexpr DWORD kFlags1[] = {UI_RECORD_KEEP_ENABLED};
constexpr BYTE kAllEvents = 0xFF;
constexpr NumberFormat kWhole = {0, 0};
constexpr NumberFormat kOneDecimal = {1, 0};
constexpr EditParams kNumberParams = {0x0021, 5, nullptr, &kWhole, kAllEvents};
constexpr EditParams kComboEditParams = {0x1341, 4, nullptr, &kOneDecimal, kAllEvents};
constexpr ListControlParams kPlainCombo = {LIST_ROWS_OPTIONS, 0, 0, 0, nullptr, {}, nullptr};
constexpr ListControlParams kEditableCombo = {LIST_ROWS_OPTIONS, 0, 0, LIST_EDITABLE, &kComboEditParams, {},
                                              nullptr};
constexpr ListControlParams kSettingRows = {LIST_ROWS_SETTINGS, LIST_TEXT_NAME | LIST_TEXT_VALUE, 190,
                                            LIST_DOUBLE_CLICK_STEPS, nullptr, {}, nullptr};
constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};

// The input dialog 869 (page 4) and the version dialog 510 (page 8), and
// the document the version dialog's button opens: the settings database's
// header text (table 29).
const PageDescriptor kInputDialog = {869, ui_PageProcedure<&DetailsProcedure4>, 4, UI_NONE, 0, nullptr, 0};
// This dialog has its own procedure, unlike 869, because control 3281 must be hidden and revealed
// around the engine's work.
const PageDescriptor kVersionDialog = {510, dt_VersionDialogProc, 8, UI_NONE, 0, nullptr, 0};
const SubDialogTarget kInputTarget = {&kInputDialog, 0, 0};
const SubDialogTarget kVersionTarget = {&kVersionDialog, 0, 0};
constexpr ButtonParams kOpenInput = {CTL_ACTION_SUBDIALOG, &kInputTarget};
constexpr ButtonParams kOpenVersion = {CTL_ACTION_SUBDIALOG, &kVersionTarget};
constexpr LONG kHeaderDocument = UI_NONE;
constexpr ButtonParams kOpenDocument = {CTL_ACTION_SHELL, &kHeaderDocument};
// Both radio records of dialog 869 point to this one group and to the same setting 292. The 2 in
// the group must equal the number of buttons listed here.
constexpr LONG kPrintModeButtons[] = {1036, 1037};
constexpr RadioGroupParams kPrintModeGroup = {2, kPrintModeButtons};

constexpr DWORD kIds1334[] = {1334};
constexpr DWORD kIds1320[] = {1320};
constexpr DWORD kIds458[] = {458};
constexpr DWORD kIds456[] = {456};
constexpr DWORD kIds11[] = {kNumberId};
constexpr DWORD kIds36900[] = {36900};
constexpr DWORD kIds292[] = {292};
constexpr DWORD kIds1335[] = {1335};
constexpr DWORD kIds384[] = {384};
constexpr DWORD kIds385[] = {385};
constexpr DWORD kIds36877[] = {36877};

}  // namespace

// Three records of the page share this array: the list 3300, the row editor 3303 and the record
// 3310. A new setting therefore reaches all three, and UI_DETAIL_SETTINGS must grow with it. A
// short list would be filled up with zeros, and 0 means no row here.
const DWORD DetailSettingIds[UI_DETAIL_SETTINGS] = {
    457, 1332, 1324, 1333, 440,  1321, 1331, 1349, 1336, 1344, 8206, 1854, 1345, 1318, 1316, 455,
    454, 1293, 1294, 1284, 1302, 330,  1319, 443,  345,  1325, 386,  464,  1861, 1348, 1355, 36914};

namespace {

// The dt_ functions named here are called for their own control; a null leaves the control to the
// engine. Controls such as 3292, 3294, 3302 and 3309 have no record, so the handlers reach them by
// id in the window.
constexpr ControlRecord kRecords13[] = {
    {3290, 1, kIds1334, CTL_CHECKBOX, nullptr, nullptr, 3290, 9024, nullptr},
    {1044, 1, kIds1320, CTL_CHECKBOX, nullptr, nullptr, 1044, 9025, nullptr},
    {3295, 1, kIds458, CTL_COMBOBOX, nullptr, &kPlainCombo, 3291, 9026, nullptr},
    {3297, 1, kIds456, CTL_COMBOBOX, nullptr, &kPlainCombo, 3296, 9029, nullptr},
    {kSettingsList, UI_DETAIL_SETTINGS, DetailSettingIds, CTL_LISTBOX, dt_SettingsList, &kSettingRows, UI_NONE,
     UI_NONE, kFlags1},
    {kRowEditor, UI_DETAIL_SETTINGS, DetailSettingIds, CTL_COMBOBOX, dt_RowEditor, &kPlainCombo, kRowLabel, 9030,
     nullptr},
    {3310, UI_DETAIL_SETTINGS, DetailSettingIds, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, kFlags1},
    {kNumberEdit, 1, kIds11, CTL_EDIT, dt_NumberEdit, &kNumberParams, UI_NONE, UI_NONE, nullptr},
    {1760, 1, kIds11, CTL_SPIN, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {3311, 0, nullptr, CTL_PUSHBUTTON, dt_InputCheck, &kOpenInput, UI_NONE, UI_NONE, kFlags1},
    {3312, 1, kIds36900, CTL_PUSHBUTTON, nullptr, &kOpenVersion, 3312, 9031, kFlags1},
    {1090, 0, nullptr, CTL_PUSHBUTTON, dt_RestoreDefaults, &kRestore, UI_NONE, UI_NONE, nullptr},
};
// Labels carry the same help topic as the control they belong to, as 3291 and 3295 with 98050. The
// list has no count, so the pair {0, 0} must stay last.
constexpr HelpPair kHelp13[] = {{3290, 98010}, {1044, 98020}, {3291, 98050}, {3295, 98050}, {3292, 98030},
                                {3293, 98040}, {3294, 98040}, {3296, 98060}, {3297, 98060}, {3298, 98070},
                                {3299, 98080}, {3300, 98080}, {3301, 98090}, {3304, 98090}, {3303, 98090},
                                {3305, 98100}, {1010, 98100}, {1760, 98100}, {1185, 98100}, {3302, 98110},
                                {3308, 98120}, {3311, 98130}, {3312, 98140}, {1090, 1540},  {0, 0}};

constexpr ControlRecord kRecords4[] = {
    {1036, 1, kIds292, CTL_RADIO, nullptr, &kPrintModeGroup, UI_NONE, UI_NONE, nullptr},
    {1037, 1, kIds292, CTL_RADIO, nullptr, &kPrintModeGroup, UI_NONE, UI_NONE, nullptr},
    {3140, 1, kIds1335, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {871, 1, kIds384, CTL_COMBOBOX, nullptr, &kPlainCombo, 870, 9044, nullptr},
    {1390, 1, kIds385, CTL_COMBOBOX, nullptr, &kEditableCombo, 872, 9034, nullptr},
};
// Like the help pairs, this list is passed without a count, and UI_NONE closes it.
constexpr LONG kReadOnly4[] = {1314, 1068, 1315, 1069, 1071, 1073, 869, UI_NONE};
constexpr HelpPair kHelp4[] = {{1068, 3000}, {1035, 3010}, {1036, 3020}, {1037, 3030}, {1314, 3040}, {869, 3050},
                               {870, 3060},  {871, 3060},  {872, 3070},  {1390, 3070}, {1092, 1520}, {1091, 1530},
                               {1090, 1540}, {1341, 7777}, {3140, 3035}, {0, 0}};

constexpr ControlRecord kRecords8[] = {
    {1761, 0, nullptr, CTL_STATIC, dt_VersionNote, nullptr, UI_NONE, UI_NONE, nullptr},
    {1353, 1, kIds36877, CTL_PUSHBUTTON, nullptr, &kOpenDocument, UI_NONE, 9154, nullptr},
    {1217, 0, nullptr, CTL_OWN, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
};
constexpr HelpPair kHelp8[] = {{1353, 10000}, {1092, 99010}, {0, 0}};

// The record counts are computed from the arrays, so adding a record needs no second change here.
constexpr ControlList kList13 = {kRecords13, pg_RecordCount(kRecords13), 9999, kHelp13, nullptr, 0, 504};
constexpr ControlList kList4 = {kRecords4, pg_RecordCount(kRecords4), 3080, kHelp4, kReadOnly4, 0, 4};
constexpr ControlList kList8 = {kRecords8, pg_RecordCount(kRecords8), 9999, kHelp8, nullptr, 0, 8};

// Each pair ties a slot number to a callback. The lengths 1 and 2 are repeated by hand in
// DetailsProcedure4 and DetailsProcedure8 and must follow these arrays.
constexpr PageSlotCallback kInit869[] = {{1, dt_InitInputDialog}};
constexpr PageSlotCallback kVersionSlots[] = {{18, dt_PaintVersion}, {20, dt_DestroyVersion}};

// A control the template shows, hidden until revealed.
void local_HideControl(HWND page, LONG id) {
  HWND control = GetDlgItem(page, id);
  if (control) SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) & ~static_cast<LONG>(WS_VISIBLE));
}

// Both buttons with SHIFT and CTRL, exactly, on the control's place.
void local_RevealOnDoubleClick(HWND page, LONG id, WPARAM keys, LPARAM point) {
  // The test is for equality, so one more key or button, such as the middle one, makes it fail.
  // The message is the left button's double-click, so the right button has to be held down
  // meanwhile.
  if (keys != (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL)) return;
  HWND control = GetDlgItem(page, id);
  if (!control) return;
  // The point comes in client coordinates of the page and is turned into screen coordinates to
  // match GetWindowRect. The cast to SHORT keeps negative positions negative. The hidden control
  // gets no mouse input itself, so the page receives the click.
  POINT at = {static_cast<SHORT>(LOWORD(point)), static_cast<SHORT>(HIWORD(point))};
  ClientToScreen(page, &at);
  RECT place{};
  GetWindowRect(control, &place);
  // The right and bottom edges do not count: for a control from 100 to 150, x = 149 hits and x =
  // 150 misses.
  if (!PtInRect(&place, at)) return;
  SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) | static_cast<LONG>(WS_VISIBLE));
  // Setting the style bit alone draws nothing, so the control is painted at once here.
  RedrawWindow(control, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

}  // namespace

const PageProcedureParams DetailsProcedure13 = {13, UI_KIND_PAGE, nullptr, 0};
const PageProcedureParams DetailsProcedure4 = {4, UI_KIND_SUBDIALOG, kInit869, 1};
const PageProcedureParams DetailsProcedure8 = {8, UI_KIND_SUBDIALOG, kVersionSlots, 2};

INT_PTR CALLBACK dt_DetailsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Both controls are hidden before the engine handles the message. The double-click below names
    // 3313 alone, so it does not bring 3311 back.
    local_HideControl(window, 3311);
    local_HideControl(window, 3313);
  }
  if (message == WM_LBUTTONDBLCLK) local_RevealOnDoubleClick(window, 3313, wParam, lParam);
  // Every message goes on to the engine, including the two handled above, so initialisation and
  // clicks still get their default treatment.
  return ui_RunPageProcedure(&DetailsProcedure13, window, message, wParam, lParam);
}

INT_PTR CALLBACK dt_VersionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) local_HideControl(window, 3281);
  if (message == WM_LBUTTONDBLCLK) local_RevealOnDoubleClick(window, 3281, wParam, lParam);
  return ui_RunPageProcedure(&DetailsProcedure8, window, message, wParam, lParam);
}

namespace {
// These are the page's two sub-dialogs, and the 2 in kPage13 must match their number. Their own
// entries carry no descriptor, as the buttons 3311 and 3312 reach kInputDialog and kVersionDialog
// through their targets.
const PageEntry* const kSubs13[] = {&PageEntry4, &PageEntry8};
constexpr PageDescriptor kPage13 = {504, dt_DetailsPageProc, 13, UI_NONE, 0, kSubs13, 2};
}  // namespace

const PageEntry PageEntry13 = {13, &kList13, &kPage13};
const PageEntry PageEntry4 = {4, &kList4, nullptr};
const PageEntry PageEntry8 = {8, &kList8, nullptr};
