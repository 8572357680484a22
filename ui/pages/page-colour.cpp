// The colour page (template 505, or 537 for printers of the second colour
// class) and the colour sub-sheet of three pages: colour balance (506),
// colour samples (512) and colour profiles (507). The samples are drawn
// from the levels of the chosen channel set; the profiles are checked for
// an ICC header before they are taken.
#include <string>

#include "common/clr.h"
#include "common/cst.h"
#include "common/defaults.h"
#include "common/items.h"
#include "ctl-buttons.h"
#include "ctl-lists.h"
#include "img-pictures.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "pages-doc.h"
#include "pv-pictures.h"
#include "ui-utils.h"
#include "platform/thread-value.h"

namespace {

// 1 makes the file under kProfilePathId the first profile, 0 the standard one; cl_FirstProfile
// maps these to rows 1 and 0.
constexpr DDMID kProfileFlagId = 1303;
constexpr DDMID kProfilePathId = 1832;
// Works as a pair with kSecondFlag2Id. Combo 1082 writes 1 and 1 for row 0, 0 and 0 for row 1, and
// 1 and 0 for row 2, the chosen file.
constexpr DDMID kSecondFlagId = 1304;
constexpr DDMID kSecondFlag2Id = 1305;
constexpr DDMID kSecondPathId = 1833;
constexpr LONG kPathBytes = 258;
// Characters without the terminator: 258 / 2 - 1 = 128. It limits both the paths written and the
// paths read back.
constexpr LONG kPathChars = kPathBytes / 2 - 1;
// Limit in bytes of the narrow path that goes to the header check; unlike kPathChars it does not
// count wide characters.
constexpr int kAnsiPathBytes = 128;

constexpr UINT kStrCannotOpen = 381;
constexpr UINT kStrNotProfile = 388;
constexpr UINT kStrStandardProfile = 79;
constexpr UINT kStrNoProfile = 80;

bool local_IsRefresh(UINT message, LPARAM lParam) { return ctl_IsRefreshMessage(message, lParam) != 0; }

}  // namespace

// List 1224: the setting DDMID 293 picks (390 for 2, 23 for 3, else
// 36914).
LONG cl_ModeSettingList(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  if (local_IsRefresh(message, lParam)) {
    LONG mode = 0;
    // The index counts within kIdsModeList {36914, 23, 390}: mode 2 picks 390, mode 3 picks 23 and
    // any other mode 36914. It is set before the default handler runs, so that handler works with
    // the new setting. A failed read keeps the old index.
    if (pg_ReadNumber(context, 293, &mode))
      ui_SetCurrentSettingIndex(ctx_GetWindow(context), record, mode == 2 ? 2 : mode == 3 ? 1 : 0);
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// File-name text 1086: follows DDMID 293 through its alternative records.
LONG cl_ModeFileName(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra) {
  ControlHandler text = ctl_GetTypeHandler(CTL_FILENAME);
  // Only a refresh can change the record; other messages go straight to the file-name handler with
  // the record's own parameters.
  if (!local_IsRefresh(message, lParam) || !extra)
    return text ? text(context, message, wParam, lParam, record, record->extra) : 0;
  LONG mode = 0;
  if (!pg_ReadNumber(context, 293, &mode)) return 0;
  LONG position;
  // Positions count within kIdsModeText {293, 23, 390}: modes 1 and 4 stay with 293 itself, mode 2
  // goes to 390 and mode 3 to 23. Another mode leaves the text as it is.
  switch (mode) {
    case 1: case 4: position = 0; break;
    case 2: position = 2; break;
    case 3: position = 1; break;
    default: return 0;
  }
  // extra must be an array of at least three records, because position reaches 2;
  // kModeTextAlternatives is what the page's record passes.
  const auto* alternatives = static_cast<const ControlRecord*>(extra);
  ui_SetCurrentSettingIndex(ctx_GetWindow(context), record, position);
  // The chosen record replaces the page's own for this call and brings its own parameters: none at
  // position 0, the list to follow at 1 and 2.
  const ControlRecord* chosen = &alternatives[position];
  return text ? text(context, message, wParam, lParam, chosen, chosen->extra) : 0;
}

// Static 1092 (text 463): shown only for 4104 = 0, 270 = 3, 271 = 513.
LONG cl_ResolutionNote(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  // The default handler goes first, so the show or hide decided below has the last word.
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (local_IsRefresh(message, lParam)) {
    LONG a = 0, mode = 0, dpi = 0;
    // All three values must be readable; otherwise the note keeps its present visibility.
    if (pg_ReadNumber(context, 4104, &a) && pg_ReadNumber(context, 270, &mode) && pg_ReadNumber(context, 271, &dpi)) {
      HWND note = GetDlgItem(ctx_GetWindow(context), record->controlId);
      if (note) ShowWindow(note, a == 0 && mode == 3 && dpi == 513 ? SW_SHOW : SW_HIDE);
    }
  }
  return result;
}

namespace {

// The paper page's own resets after a restore: 350 when 271 is back at
// its default, 345 and 15 when 345 is set without colour mode 1.
bool local_ResetFollowers(ControlContext* context) {
  DdmSession* session = ctx_GetDriverData(context);
  WORD type = 0;
  DWORD size = 0;
  DdmValue fallback{};
  LONG dpi = 0;
  if (!pg_ReadNumber(context, 271, &dpi)) return false;
  // A default that cannot be looked up is no failure, it only skips this reset. Only a reset of
  // 350 that was tried and failed ends the function with false.
  if (ddm_GetDefaultById(session, 271, &type, &size, &fallback) == 1 && val_GetInt(type, &fallback) == dpi &&
      !ddm_ResetToDefault(session, context->devmode, 350, context->printerData))
    return false;
  LONG mode = 0, toner = 0;
  if (!pg_ReadNumber(context, 270, &mode) || !pg_ReadNumber(context, 345, &toner)) return false;
  // With 270 = 3 and 345 = 1 both 345 and 15 are reset; with 270 = 1, or 345 at another value,
  // neither is touched.
  if (mode != 1 && toner == 1) {
    if (!ddm_ResetToDefault(session, context->devmode, 345, context->printerData)) return false;
    if (!ddm_ResetToDefault(session, context->devmode, 15, context->printerData)) return false;
  }
  return true;
}

}  // namespace

// Restore defaults 1090 of both colour-page templates.
LONG cl_RestoreDefaults(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra) {
  if (message != WM_COMMAND) return pg_CallDefault(context, message, wParam, lParam, record, extra);
  // 271 is read before the default handler restores it, as the old value decides below whether 14
  // is reset as well.
  LONG before = 0;
  if (!pg_ReadNumber(context, 271, &before)) return 1;
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  // Any action result other than 1 ends the handling here, so the dependent settings are left
  // alone.
  if (ctx_GetActionResult(context) != 1) return result;
  ui_SetDpiFromMode(context, 271);
  // Leaving value 1032 also takes 14 back to its default, and the user is told of this further
  // change in a message box.
  if (before == 1032) {
    DdmSession* session = ctx_GetDriverData(context);
    if (!ddm_ResetToDefault(session, context->devmode, 14, context->printerData)) return 1;
    const ConstraintContext settings{session, context->devmode, context->printerData};
    // The units stay zero when the page has no UiState; the text is then still built.
    DWORD units[2] = {};
    const UiState* state = ui_GetUiState(ctx_GetWindow(context));
    if (state) ui_GetUnitSettings(state, units);
    WCHAR text[CST_TEXT_CHARS] = {};
    // The text is formed after the reset of 14, so it is built from settings that already hold the
    // restored value.
    if (!cst_FormatChangeText(text, ui_GetResourceModule(), &settings, 14, units)) return 1;
    pg_ShowBox(context, MB_OK | MB_ICONINFORMATION, text);
  }
  // The dependent resets of the paper page come last, once 271 has its final value; a failure
  // among them turns the result into 1.
  return local_ResetFollowers(context) ? result : 1;
}

// Colour channels of page 11 and template 537: the channel DDMID 272
// picks (the last one without per-channel adjustment, 1314 = 0).
LONG cl_ColourChannel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  if (local_IsRefresh(message, lParam)) {
    LONG perChannel = 0, channel = 0;
    if (!pg_ReadNumber(context, 1314, &perChannel) || !pg_ReadNumber(context, 272, &channel)) return 1;
    // The lists hold the per-channel DDMIDs first and the common one last. For {275, 276, 277,
    // 274}, channel 1 picks 276 when 1314 is set and 274 when it is 0. A channel outside the list
    // keeps the present index.
    if (channel >= 0 && channel < record->idCount)
      ui_SetCurrentSettingIndex(ctx_GetWindow(context), record, perChannel ? channel : record->idCount - 1);
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// Channel levels of page 26: the level DDMID of set 391, in 391's state.
LONG cl_ChannelLevel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra) {
  if (local_IsRefresh(message, lParam)) {
    LONG samples = 0, set = 0;
    if (!pg_ReadNumber(context, 1315, &samples) || !pg_ReadNumber(context, 391, &set)) return 1;
    HWND page = ctx_GetWindow(context);
    if (set >= 0 && set < record->idCount) {
      // The set is the index into the level's list: set 2 in {402, 393, 396, 399} picks 396. Edit
      // and up-down of a level share the list and so move together.
      ui_SetCurrentSettingIndex(page, record, set);
      SHORT state = 0;
      // The level takes over the display state of 391, and does so before the default handler
      // below runs. If that state cannot be had, the level keeps its own.
      if (ui_GetSettingDisplayState(page, 391, &state, nullptr))
        ui_SetSettingDisplayState(page, ctl_GetSettingId(record, set), state);
    }
  }
  return pg_CallDefault(context, message, wParam, lParam, record, extra);
}

// The sample rows: DDMID by channel set, cells from the lowest bit's
// side, colour by channel set.
const ColourSampleRow ColourSampleTable[3] = {
    {{401, 392, 395, 398}, 0, {1242, 1241, 1240, 1239, 1238, 1237, 1236}, {0x787878, 0xF9F9A4, 0xF9A4F9, 0xA4F9F9}},
    {{402, 393, 396, 399}, 8, {1249, 1248, 1247, 1246, 1245, 1244, 1243}, {0x464646, 0xFFFF00, 0xFF00FF, 0x00FFFF}},
    {{403, 394, 397, 400}, 16, {1256, 1255, 1254, 1253, 1252, 1251, 1250}, {0x000000, 0xCDCD30, 0xCD1ECD, 0x30CDCD}},
};

namespace {

// The channel set of the last drawing; a set above 3 keeps it.
ThreadValue<LONG> g_lastSampleSet;

// Makes and deletes a brush on each call. The deletion matters because one drawing fills up to 44
// rectangles, and brushes left behind would use up the process's GDI objects.
void local_Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

// BOOL cl_DrawColourSamples: the samples of the page into dc (the sample
// control's client size). -1 on a failed read, else 0.
LONG cl_DrawColourSamples(ControlContext* context, HWND page, HWND samples, HDC dc, const RECT& client) {
  LONG enabled = 0, set = 0;
  // Without an enabled check box nothing is read: enabled and set stay 0, so every cell is drawn
  // white.
  HWND check = GetDlgItem(page, 1227);
  if (check && IsWindowEnabled(check)) {
    if (!pg_ReadNumber(context, 1315, &enabled) || !pg_ReadNumber(context, 391, &set)) return -1;
  }
  const bool coloured = enabled != 0 && ctx_HasPermission(context);
  // The range test keeps s within the four entries of ids and colours, both of which are indexed
  // by it below.
  if (set >= 0 && set <= 3) g_lastSampleSet.get() = set;
  const LONG s = g_lastSampleSet.get();
  // A black fill followed by a white one inset by one pixel leaves a thin frame; the cells below
  // are framed in the same way.
  local_Fill(dc, client, 0x000000);
  RECT inner = client;
  InflateRect(&inner, -1, -1);
  local_Fill(dc, inner, 0xFFFFFF);
  for (const ColourSampleRow& row : ColourSampleTable) {
    // -1 lies below every cell index, so no cell is coloured when sampling is off or none of the
    // row's seven bits is set.
    LONG lit = -1;
    if (coloured) {
      LONG value = 0;
      // A failed read leaves the drawing half done; the caller sees -1 and does not copy it to the
      // screen.
      if (!pg_ReadNumber(context, row.ids[s], &value)) return -1;
      // The lowest set bit of the row's seven gives the level. In the second row (shift 8) the
      // value 0x0400 has bit 10 set, so lit becomes 2 and cells 0 to 2 are coloured.
      for (LONG k = 0; k < 7 && lit < 0; ++k)
        if (value & (1L << (k + row.shift))) lit = k;
    }
    for (LONG k = 0; k < 7; ++k) {
      HWND cell = GetDlgItem(page, row.cells[k]);
      // A cell missing from the template is passed over without disturbing the others.
      if (!cell) continue;
      RECT rect{};
      GetWindowRect(cell, &rect);
      // The cells are controls of the page but are drawn in the sample control, so their screen
      // rectangles are converted to its client coordinates; the 2 converts both corners.
      MapWindowPoints(nullptr, samples, reinterpret_cast<POINT*>(&rect), 2);
      local_Fill(dc, rect, 0x000000);
      InflateRect(&rect, -1, -1);
      local_Fill(dc, rect, k <= lit ? row.colours[s] : 0xFFFFFF);
    }
  }
  return 0;
}

// Colour samples 2607: drawn into a memory bitmap and copied at once.
LONG cl_ColourSamples(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)extra;
  if (message != WM_PAINT && !local_IsRefresh(message, lParam)) return 0;
  HWND page = ctx_GetWindow(context);
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  if (!page || !ui_GetPageSettings(page, &devmode, &printerData)) return 1;
  HWND samples = GetDlgItem(page, record->controlId);
  if (!samples) return 1;
  PAINTSTRUCT paint{};
  // BeginPaint validates the page's update region; without it WM_PAINT would keep arriving. The
  // drawing itself uses the sample control's own device context, so a refresh can do without this
  // pair.
  if (message == WM_PAINT) BeginPaint(page, &paint);
  RECT client{};
  GetClientRect(samples, &client);
  HDC target = GetDC(samples);
  HDC memory = CreateCompatibleDC(target);
  // The bitmap is made for target and not for memory: a new memory context holds a monochrome
  // bitmap, and one compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  LONG drawn = cl_DrawColourSamples(context, page, samples, memory, client);
  // After a failed read nothing is copied, so the earlier samples stay on the screen.
  if (drawn == 0) BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the context before it is deleted, because GDI does not delete a bitmap
  // that is still selected.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(samples, target);
  // Runs after a failed drawing as well, since each BeginPaint needs its EndPaint.
  if (message == WM_PAINT) EndPaint(page, &paint);
  return drawn == 0 ? 0 : 1;
}

namespace {

// The profile check: 1 when the file has a usable ICC header; a refusal
// is told once.
bool local_CheckProfile(const ControlContext* context, const WCHAR* path) {
  char* ansi = ui_WideToMultiByte(path ? path : u"");
  if (!ansi) return false;
  // The std::string keeps its own copy, so the converted buffer can be freed right away and no
  // later return has to think of it.
  std::string narrow(ansi);
  GlobalFree(ansi);
  if (narrow.size() > static_cast<size_t>(kAnsiPathBytes)) narrow.resize(kAnsiPathBytes);
  int answer = clr_CheckIccProfile(narrow.c_str());
  // An accepted file passes without a message. A file that cannot be opened is reported with its
  // name on a second line; any other answer counts as not being a profile and gives a fixed text.
  if (answer == CLR_ICC_OK) return true;
  if (answer == CLR_ICC_CANNOT_OPEN) {
    WCHAR text[300] = {};
    LoadStringW(ui_GetResourceModule(), kStrCannotOpen, text, 256);
    std::u16string shown = std::u16string(text) + u"\n" + ui_GetFileNamePart(path);
    pg_ShowBox(context, MB_OK | MB_ICONWARNING, shown.c_str());
  } else {
    WCHAR text[300] = {};
    // If this text cannot be loaded no box appears, but the profile is refused all the same.
    if (LoadStringW(ui_GetResourceModule(), kStrNotProfile, text, 256) > 0)
      pg_ShowBox(context, MB_OK | MB_ICONWARNING, text);
  }
  return false;
}

}  // namespace

// The file dialogs' checks of buttons 1000 and 1001: an accepted file is
// taken as the first or the second profile.
LONG cl_CheckFirstProfile(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset) {
  (void)nameOffset;
  (void)extensionOffset;
  // A refused file returns 0 before any setting is touched; local_CheckProfile has already told
  // the user why.
  if (!local_CheckProfile(context, path)) return 0;
  if (!pg_WriteNumber(context, kProfileFlagId, 1) || !pg_WriteText(context, kProfilePathId, path, kPathChars))
    return 0;
  // The outcome code is set only after flag and path have both been written.
  ctx_SetOutcomeCode(context, 1);
  return 1;
}

LONG cl_CheckSecondProfile(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset) {
  (void)nameOffset;
  (void)extensionOffset;
  if (!local_CheckProfile(context, path)) return 0;
  // The flags 1 and 0 are the pair that cl_SecondProfile shows as row 2, the chosen file.
  if (!pg_WriteNumber(context, kSecondFlagId, 1) || !pg_WriteNumber(context, kSecondFlag2Id, 0) ||
      !pg_WriteText(context, kSecondPathId, path, kPathChars))
    return 0;
  ctx_SetOutcomeCode(context, 1);
  return 1;
}

namespace {

// Fails when the setting cannot be read or is not wide text. A null text counts as an empty path,
// which callers take as no file chosen.
bool local_ReadPath(const ControlContext* context, DDMID id, std::u16string* path) {
  SettingValue value{};
  if (!ctx_GetSettingValue(context, id, &value) || value.type != CMN_TYPE_WSTR) return false;
  *path = value.value.text ? value.value.text : u"";
  if (path->size() > static_cast<size_t>(kPathChars)) path->resize(kPathChars);
  return true;
}

LRESULT local_Combo(HWND combo, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(combo, message, wParam, lParam);
}

// A string that fails to load still adds an empty row, so the fixed row numbers used by the combo
// handlers stay right.
void local_AddString(HWND combo, UINT id) {
  WCHAR text[256] = {};
  LoadStringW(ui_GetResourceModule(), id, text, 256);
  local_Combo(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The row of a profile path: an old one dropped, the file name added.
void local_SetPathRow(HWND combo, LONG row, const std::u16string& path) {
  // The file always takes the row after the fixed ones. For row 1, a count of 2 means an old path
  // is there and goes first; a count of 1 means there is none. Deleting the selected row clears
  // the selection, so callers select it again on a refresh.
  if (local_Combo(combo, CB_GETCOUNT) > row) local_Combo(combo, CB_DELETESTRING, static_cast<WPARAM>(row));
  if (!path.empty()) local_Combo(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ui_GetFileNamePart(path.c_str())));
}

// Checks only which control the command came from; the callers look at the notification code in
// the high word themselves.
bool local_IsOwnCommand(UINT message, WPARAM wParam, const ControlRecord* record) {
  return message == WM_COMMAND && LOWORD(wParam) == record->controlId;
}

// The combo of a profile record for the messages it handles (its own
// commands, initialisation, activation and refresh); null for others.
HWND local_ProfileCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, bool* refresh, bool* command) {
  *refresh = local_IsRefresh(message, lParam);
  *command = local_IsOwnCommand(message, wParam, record);
  // The two flags are set before this return, so they are valid even when no combo is handed back.
  // A control missing from the page also gives null, and the callers then return 0.
  if (message != WM_INITDIALOG && !*refresh && !*command) return nullptr;
  return GetDlgItem(ctx_GetWindow(context), record->controlId);
}

// Brings the control's display state up to date at the end of a refresh and reports 0 whatever the
// outcome.
LONG local_ShowFirst(ControlContext* context, const ControlRecord* record) {
  ctl_ShowControlById(ctx_GetWindow(context), record, nullptr);
  return 0;
}

}  // namespace

// Combo 1081: the standard profile (row 0) or the chosen file (row 1).
LONG cl_FirstProfile(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra) {
  (void)extra;
  bool refresh = false;
  bool command = false;
  HWND combo = local_ProfileCombo(context, message, wParam, lParam, record, &refresh, &command);
  if (!combo) return 0;
  // The fixed row is added and selected before the settings are read, so a failed read still
  // leaves the combo with its standard row.
  if (message == WM_INITDIALOG) {
    local_Combo(combo, CB_RESETCONTENT);
    local_AddString(combo, kStrStandardProfile);
    local_Combo(combo, CB_SETCURSEL, 0);
  }
  LONG flag = 0;
  std::u16string path;
  if (!pg_ReadNumber(context, kProfileFlagId, &flag) || !local_ReadPath(context, kProfilePathId, &path)) return 1;
  if (command && HIWORD(wParam) == CBN_SELCHANGE) {
    LONG row = static_cast<LONG>(local_Combo(combo, CB_GETCURSEL));
    // CB_GETCURSEL gives -1 when nothing is selected; the settings are then left alone.
    if (row < 0) return 0;
    pg_WriteNumber(context, kProfileFlagId, row == 0 ? 0 : 1);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting the row here does not bring the handler
    // back.
    local_Combo(combo, CB_SETCURSEL, static_cast<WPARAM>(row));
    return 0;
  }
  // Other notifications, such as the list dropping down, stop here so that the rows are not
  // rebuilt while the user works with them.
  if (command) return 0;
  local_SetPathRow(combo, 1, path);
  // The file is checked when the page opens and not on a refresh, which would repeat the message
  // box each time. A refused file loses its path, its flag and its row, leaving row 0 selected.
  if (message == WM_INITDIALOG && !path.empty()) {
    if (!local_CheckProfile(context, path.c_str())) {
      pg_WriteText(context, kProfilePathId, u"", kPathChars);
      pg_WriteNumber(context, kProfileFlagId, 0);
      local_SetPathRow(combo, 1, u"");
    } else if (flag) {
      local_Combo(combo, CB_SETCURSEL, 1);
    }
  }
  // The path row has just been rebuilt, so its selection has to be made again. With flag 0 the
  // selection is not touched.
  if (refresh && flag == 1) local_Combo(combo, CB_SETCURSEL, 1);
  return refresh ? local_ShowFirst(context, record) : 0;
}

// Combo 1082: the printer's profile (row 0), none (row 1) or the chosen
// file (row 2).
LONG cl_SecondProfile(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  (void)extra;
  bool refresh = false;
  bool command = false;
  HWND combo = local_ProfileCombo(context, message, wParam, lParam, record, &refresh, &command);
  if (!combo) return 0;
  LONG flag = 0, flag2 = 0;
  std::u16string path;
  // Both fixed rows must exist before local_SetPathRow is called with row 2, or the file would
  // land on a lower row.
  if (message == WM_INITDIALOG) {
    local_Combo(combo, CB_RESETCONTENT);
    local_AddString(combo, kStrNoProfile);
    local_AddString(combo, kStrStandardProfile);
  }
  if (!pg_ReadNumber(context, kSecondFlagId, &flag) || !pg_ReadNumber(context, kSecondFlag2Id, &flag2) ||
      !local_ReadPath(context, kSecondPathId, &path))
    return 1;
  if (command && HIWORD(wParam) == CBN_SELCHANGE) {
    LONG row = static_cast<LONG>(local_Combo(combo, CB_GETCURSEL));
    if (row < 0) return 0;
    // The two writes give 1 and 1 for row 0, 0 and 0 for row 1, and 1 and 0 for row 2. A change
    // here must be matched by the tests on flag and flag2 below.
    pg_WriteNumber(context, kSecondFlagId, row == 1 ? 0 : 1);
    pg_WriteNumber(context, kSecondFlag2Id, row == 0 ? 1 : 0);
    local_Combo(combo, CB_SETCURSEL, static_cast<WPARAM>(row));
    return 0;
  }
  if (command) return 0;
  // This is a first choice between the fixed rows. The pair 1 and 0 starts at row 0 and moves to
  // row 2 only after its file has passed the check below.
  if (message == WM_INITDIALOG) local_Combo(combo, CB_SETCURSEL, flag == 0 && flag2 == 0 ? 1 : 0);
  local_SetPathRow(combo, 2, path);
  if (message == WM_INITDIALOG && !path.empty()) {
    if (!local_CheckProfile(context, path.c_str())) {
      pg_WriteText(context, kSecondPathId, u"", kPathChars);
      // The empty path removes row 2 and adds nothing, so only the two fixed rows remain and row 0
      // is selected.
      local_SetPathRow(combo, 2, u"");
      local_Combo(combo, CB_SETCURSEL, 0);
    } else if (flag == 1 && flag2 == 0) {
      local_Combo(combo, CB_SETCURSEL, 2);
    }
  }
  // As in cl_FirstProfile, the rebuilt file row is selected again; the other flag pairs keep the
  // present selection.
  if (refresh && flag == 1 && flag2 == 0) local_Combo(combo, CB_SETCURSEL, 2);
  return refresh ? local_ShowFirst(context, record) : 0;
}

// Statics 1076 and 1078: their display state only.
LONG cl_ProfileStatic(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)extra;
  if (!local_IsRefresh(message, lParam)) return 0;
  HWND page = ctx_GetWindow(context);
  // Each of these statics has one DDMID, 1303 or 1304, so index 0 ties its display to the flag of
  // its profile.
  ui_SetCurrentSettingIndex(page, record, 0);
  return ctl_ShowControlById(page, record, nullptr) ? 0 : 1;
}

// Restore defaults 1090 of page 27: both profile combos back to row 0.
LONG cl_ProfileRestore(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra) {
  LONG result = pg_CallDefault(context, message, wParam, lParam, record, extra);
  if (message == WM_COMMAND) {
    // The combos' own refresh only ever selects the file row and never returns to row 0, so the
    // rows are set here once the default handler has done the restore.
    SendDlgItemMessageW(ctx_GetWindow(context), 1081, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(ctx_GetWindow(context), 1082, CB_SETCURSEL, 0, 0);
  }
  return result;
}

// Pages 11, 26 and 27 mirror the sub-sheet's tab controls for right-to-left
// resource modules before the default initialisation.
INT_PTR cl_InitSubSheetPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                            PageMessageInfo* info) {
  if (ui_IsRtlResource()) ui_MirrorTabControls(window);
  return ui_DefInitSubSheetPage(window, message, wParam, lParam, pageIndex, info);
}

namespace {

// Shared by controls that name no DDMID: the three sub-sheet buttons, the picture 1282 and the
// samples 2607.
constexpr DWORD kFlags1[] = {UI_RECORD_KEEP_ENABLED};
constexpr BYTE kAllEvents = 0xFF;
constexpr NumberFormat kWhole = {0, 0};
// Differs from kWhole in its second field only. The levels need it because their settings hold a
// bit, as cl_DrawColourSamples reads them, and not the number shown.
constexpr NumberFormat kScaledWhole = {0, 1};
constexpr EditParams kChannelEdit = {0x0011, 4, nullptr, &kWhole, kAllEvents};
constexpr EditParams kLevelEdit = {0x0011, 2, nullptr, &kScaledWhole, kAllEvents};
// The level up-downs step in the shown scale of their edits: unscaled, they
// would write the stored bit into the edit beside them.
constexpr LONG kLevelSpinScaled = 1;

constexpr ListControlParams kStateList = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
constexpr ListControlParams kPictureList = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS | LIST_PICTURES, nullptr,
                                            {}, nullptr};
// Same as kPictureList except for the last field, which names img_ColorModePicture as the source
// of the pictures.
constexpr ListControlParams kColourModeList = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS | LIST_PICTURES, nullptr,
                                               {}, img_ColorModePicture};
constexpr StaticParams kStateOnly = {CTL_STATIC_STATE_ONLY, UI_NONE};
constexpr StaticParams kStoredNote = {CTL_STATIC_RESOURCE_TEXT, 463};
constexpr ScrollParams kChannelScroll = {1, 20};
// The records of both buttons point to the one group built from this array, whose count of 2 must
// follow its length.
constexpr LONG kBalanceButtons[] = {1311, 1317};
constexpr RadioGroupParams kBalanceGroup = {2, kBalanceButtons};
constexpr LONG kProfileButtons[] = {1190, 1191, 1192};
constexpr RadioGroupParams kProfileGroup = {3, kProfileButtons};

// The colour sub-sheet at its three start pages, with a caption of its own.
constexpr LONG kColourSheetCaption = 1817;
// The three targets open the same sheet and differ only in the template it starts with: 506, 512
// or 507. The count 3 must match ColourSheetEntries.
constexpr SubSheetTarget kBalanceTarget = {ColourSheetEntries, 3, 506, 0, 0, kColourSheetCaption, 0};
constexpr SubSheetTarget kSamplesTarget = {ColourSheetEntries, 3, 512, 0, 0, kColourSheetCaption, 0};
constexpr SubSheetTarget kProfilesTarget = {ColourSheetEntries, 3, 507, 0, 0, kColourSheetCaption, 0};
constexpr ButtonParams kOpenBalance = {CTL_ACTION_SUBSHEET, &kBalanceTarget};
constexpr ButtonParams kOpenSamples = {CTL_ACTION_SUBSHEET, &kSamplesTarget};
constexpr ButtonParams kOpenProfiles = {CTL_ACTION_SUBSHEET, &kProfilesTarget};
constexpr ListControlParams kPlainList = {LIST_ROWS_OPTIONS, 0, 0, 0, nullptr, {}, nullptr};
constexpr ButtonParams kRestore = {CTL_ACTION_RESTORE, nullptr};

constexpr DWORD kIds270[] = {270};
constexpr DWORD kIds271[] = {271};
constexpr DWORD kIds293[] = {293};
// The order is fixed by the indices 0, 1 and 2 that cl_ModeSettingList sets.
constexpr DWORD kIdsModeList[] = {36914, 23, 390};
// Differs from kIdsModeList in its first entry: the text follows 293 itself where the list shows
// 36914. cl_ModeFileName relies on this order.
constexpr DWORD kIdsModeText[] = {293, 23, 390};
constexpr DWORD kIds1289[] = {1289};
constexpr DWORD kIds36879[] = {36879};
constexpr DWORD kIds291[] = {291};
constexpr DWORD kIds1314[] = {1314};
constexpr DWORD kIds272[] = {272};
// The first three entries are chosen by 272, the last serves all channels when 1314 is 0.
// cl_ColourChannel takes the last by position, so a new entry must go before it; the two lists
// below follow the same rule.
constexpr DWORD kIdsRed[] = {275, 276, 277, 274};
constexpr DWORD kIdsGreen[] = {279, 280, 281, 278};
constexpr DWORD kIdsBlue[] = {283, 284, 285, 282};
constexpr DWORD kIds1315[] = {1315};
constexpr DWORD kIds391[] = {391};
// The three level lists repeat the ids of ColourSampleTable row by row. They must stay equal, or
// the samples would show other settings than the edits change.
constexpr DWORD kIdsLevel0[] = {401, 392, 395, 398};
constexpr DWORD kIdsLevel1[] = {402, 393, 396, 399};
constexpr DWORD kIdsLevel2[] = {403, 394, 397, 400};
constexpr DWORD kIds286[] = {286};
constexpr DWORD kIds287[] = {287};
constexpr DWORD kIds288[] = {288};
constexpr DWORD kIds1303[] = {kProfileFlagId};
constexpr DWORD kIds1304[] = {kSecondFlagId};
constexpr DWORD kIdsFirstProfile[] = {kProfileFlagId, kProfilePathId};
constexpr DWORD kIdsSecondProfile[] = {kSecondFlagId, kSecondFlag2Id, kSecondPathId};

// The alternative records of text 1086, one per DDMID it may follow; the
// second and third follow the setting list 1224 shows.
constexpr LONG kFollowModeList = 1224;
// Length and order belong to the positions 0 to 2 of cl_ModeFileName. All three records name
// control 1086, so only the setting behind the text changes.
constexpr ControlRecord kModeTextAlternatives[3] = {
    {1086, 3, kIdsModeText, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1086, 3, kIdsModeText, CTL_FILENAME, cl_ModeFileName, &kFollowModeList, UI_NONE, UI_NONE, nullptr},
    {1086, 3, kIdsModeText, CTL_FILENAME, cl_ModeFileName, &kFollowModeList, UI_NONE, UI_NONE, nullptr},
};

// A row gives the control, the number and list of its DDMIDs, its type, handler and parameters,
// then label id, access-key id and flags. The number is written by hand and has to match the
// length of the list.
constexpr ControlRecord kRecords505[] = {
    {1079, 1, kIds270, CTL_COMBOBOX, nullptr, &kColourModeList, 1075, 9048, nullptr},
    {1080, 1, kIds271, CTL_COMBOBOX, nullptr, &kStateList, 1077, 9049, nullptr},
    {1093, 1, kIds293, CTL_COMBOBOX, nullptr, &kStateList, 1082, 9050, nullptr},
    {1224, 3, kIdsModeList, CTL_LISTBOX, cl_ModeSettingList, &kStateList, 1084, 9051, nullptr},
    {1353, 1, kIds1289, CTL_CHECKBOX, nullptr, nullptr, 1353, 9052, nullptr},
    {1094, 1, kIds36879, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1086, 3, kIdsModeText, CTL_FILENAME, cl_ModeFileName, kModeTextAlternatives, UI_NONE, UI_NONE, nullptr},
    {1225, 1, kIds291, CTL_LISTBOX, nullptr, &kPictureList, 1170, 9053, nullptr},
    {1087, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenBalance, UI_NONE, UI_NONE, kFlags1},
    {1091, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenSamples, UI_NONE, UI_NONE, kFlags1},
    {1088, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenProfiles, UI_NONE, UI_NONE, kFlags1},
    {1285, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1092, 0, nullptr, CTL_STATIC, cl_ResolutionNote, &kStoredNote, UI_NONE, UI_NONE, nullptr},
    {1090, 0, nullptr, CTL_PUSHBUTTON, cl_RestoreDefaults, &kRestore, UI_NONE, UI_NONE, nullptr},
};
// UI_NONE ends the list, so new controls go before it.
constexpr LONG kReadOnly505[] = {1575, UI_NONE};
// Pairs a control with its help number; labels share the number of the control they describe. The
// pair of zeros ends the table.
constexpr HelpPair kHelp505[] = {{1285, 2090}, {1075, 2000}, {1079, 2000},  {1353, 2005}, {1077, 2010}, {1080, 2010},
                                 {1082, 2015}, {1093, 2015}, {1084, 2020},  {1224, 2020}, {1087, 2050}, {1091, 2060},
                                 {1088, 2070}, {1170, 20000}, {1225, 20000}, {1090, 1540}, {1575, 2030}, {0, 0}};

// Fixes the id count at 4 and the handler at cl_ColourChannel, so it fits only lists of three
// channel DDMIDs and a common one. It serves the two tables below and is undefined after them.
#define CL_CHANNEL(id, type, ids, extra, label, key) \
  {id, 4, ids, type, cl_ColourChannel, extra, label, key, nullptr}
// This template has the red and blue lists only. Edit, up-down, scroll bar and statics of a
// channel share one list, so they always change to the same DDMID together.
constexpr ControlRecord kRecords537[] = {
    {1080, 1, kIds271, CTL_COMBOBOX, nullptr, &kStateList, 1077, 9054, nullptr},
    {1311, 1, kIds1314, CTL_RADIO, nullptr, &kBalanceGroup, UI_NONE, UI_NONE, nullptr},
    {1317, 1, kIds1314, CTL_RADIO, nullptr, &kBalanceGroup, UI_NONE, UI_NONE, nullptr},
    {1098, 1, kIds272, CTL_LISTBOX, nullptr, &kPlainList, 3560, 9055, nullptr},
    CL_CHANNEL(1094, CTL_EDIT, kIdsRed, &kChannelEdit, 1173, 9056),
    CL_CHANNEL(1103, CTL_EDIT, kIdsBlue, &kChannelEdit, 1107, 9057),
    CL_CHANNEL(3563, CTL_SPIN, kIdsRed, nullptr, UI_NONE, UI_NONE),
    CL_CHANNEL(3562, CTL_SPIN, kIdsBlue, nullptr, UI_NONE, UI_NONE),
    CL_CHANNEL(1097, CTL_SCROLLBAR, kIdsRed, &kChannelScroll, UI_NONE, UI_NONE),
    CL_CHANNEL(1104, CTL_SCROLLBAR, kIdsBlue, &kChannelScroll, UI_NONE, UI_NONE),
    CL_CHANNEL(1147, CTL_STATIC, kIdsRed, &kStateOnly, UI_NONE, UI_NONE),
    CL_CHANNEL(1146, CTL_STATIC, kIdsRed, &kStateOnly, UI_NONE, UI_NONE),
    CL_CHANNEL(1151, CTL_STATIC, kIdsBlue, &kStateOnly, UI_NONE, UI_NONE),
    CL_CHANNEL(1150, CTL_STATIC, kIdsBlue, &kStateOnly, UI_NONE, UI_NONE),
    {1282, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, kFlags1},
    {1090, 0, nullptr, CTL_PUSHBUTTON, cl_RestoreDefaults, &kRestore, UI_NONE, UI_NONE, nullptr},
};
constexpr LONG kReadOnly537[] = {3561, UI_NONE};
constexpr HelpPair kHelp537[] = {{1080, 2010}, {1077, 2010}, {3561, 20020}, {1317, 2500}, {1311, 2510}, {1098, 2510},
                                 {1098, 2510}, {3560, 2510}, {1282, 2550},  {1108, 2520}, {1173, 2520}, {1146, 2520},
                                 {1097, 2520}, {1147, 2520}, {1094, 2520},  {3563, 2520}, {1105, 2540}, {1107, 2540},
                                 {1150, 2540}, {1104, 2540}, {1151, 2540},  {1103, 2540}, {3562, 2540}, {1090, 1540},
                                 {0, 0}};

// The balance page of the sub-sheet, with all three channels. Each has an edit, an up-down and a
// scroll bar on one list, so a change through one of them concerns the same setting as the others.
constexpr ControlRecord kRecords11[] = {
    {1311, 1, kIds1314, CTL_RADIO, nullptr, &kBalanceGroup, UI_NONE, UI_NONE, nullptr},
    {1317, 1, kIds1314, CTL_RADIO, nullptr, &kBalanceGroup, UI_NONE, UI_NONE, nullptr},
    {1098, 1, kIds272, CTL_LISTBOX, nullptr, &kPlainList, 3530, 9002, nullptr},
    CL_CHANNEL(1094, CTL_EDIT, kIdsRed, &kChannelEdit, 1173, 9003),
    CL_CHANNEL(3531, CTL_SPIN, kIdsRed, nullptr, UI_NONE, UI_NONE),
    CL_CHANNEL(1097, CTL_SCROLLBAR, kIdsRed, &kChannelScroll, UI_NONE, UI_NONE),
    CL_CHANNEL(1099, CTL_EDIT, kIdsGreen, &kChannelEdit, 1106, 9004),
    CL_CHANNEL(3533, CTL_SPIN, kIdsGreen, nullptr, UI_NONE, UI_NONE),
    CL_CHANNEL(1101, CTL_SCROLLBAR, kIdsGreen, &kChannelScroll, UI_NONE, UI_NONE),
    CL_CHANNEL(1103, CTL_EDIT, kIdsBlue, &kChannelEdit, 1107, 9005),
    CL_CHANNEL(3532, CTL_SPIN, kIdsBlue, nullptr, UI_NONE, UI_NONE),
    CL_CHANNEL(1104, CTL_SCROLLBAR, kIdsBlue, &kChannelScroll, UI_NONE, UI_NONE),
    {1282, 0, nullptr, CTL_NONE, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, kFlags1},
};
#undef CL_CHANNEL
// The statics 1146, 1147, 1150 and 1151 stand here without records of their own, whereas template
// 537 gives each of them one.
constexpr LONG kReadOnly11[] = {1147, 1149, 1151, 1146, 1150, 1148, UI_NONE};
constexpr HelpPair kHelp11[] = {{1317, 2500}, {1311, 2510}, {1098, 2510}, {1282, 2550}, {1100, 2520}, {1173, 2520},
                                {1146, 2520}, {1097, 2520}, {1147, 2520}, {1094, 2520}, {3531, 2520}, {1102, 2530},
                                {1106, 2530}, {1148, 2530}, {1101, 2530}, {1149, 2530}, {1099, 2530}, {3533, 2530},
                                {1105, 2540}, {1107, 2540}, {1150, 2540}, {1104, 2540}, {1151, 2540}, {1103, 2540},
                                {3532, 2540}, {1090, 1540}, {0, 0}};

// Each level pairs an edit with an up-down on the same list and handler, so both follow the set in
// 391. The statics 1260 to 1262 take only their display state from 391.
constexpr ControlRecord kRecords26[] = {
    {1227, 1, kIds1315, CTL_CHECKBOX, nullptr, nullptr, 1227, 9000, nullptr},
    {1228, 1, kIds391, CTL_LISTBOX, nullptr, &kPlainList, 2606, 9001, nullptr},
    {2600, 4, kIdsLevel0, CTL_EDIT, cl_ChannelLevel, &kLevelEdit, UI_NONE, UI_NONE, nullptr},
    {2601, 4, kIdsLevel1, CTL_EDIT, cl_ChannelLevel, &kLevelEdit, UI_NONE, UI_NONE, nullptr},
    {2602, 4, kIdsLevel2, CTL_EDIT, cl_ChannelLevel, &kLevelEdit, UI_NONE, UI_NONE, nullptr},
    {2603, 4, kIdsLevel0, CTL_SPIN, cl_ChannelLevel, &kLevelSpinScaled, UI_NONE, UI_NONE, nullptr},
    {2604, 4, kIdsLevel1, CTL_SPIN, cl_ChannelLevel, &kLevelSpinScaled, UI_NONE, UI_NONE, nullptr},
    {2605, 4, kIdsLevel2, CTL_SPIN, cl_ChannelLevel, &kLevelSpinScaled, UI_NONE, UI_NONE, nullptr},
    {2607, 0, nullptr, CTL_OWN, cl_ColourSamples, nullptr, UI_NONE, UI_NONE, kFlags1},
    {1260, 1, kIds391, CTL_STATIC, nullptr, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1261, 1, kIds391, CTL_STATIC, nullptr, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1262, 1, kIds391, CTL_STATIC, nullptr, &kStateOnly, UI_NONE, UI_NONE, nullptr},
};
// The sample cells 1236 to 1256 have no control records but do get help, seven to a row: 2610,
// 2620 and 2630 match the three rows of ColourSampleTable.
constexpr HelpPair kHelp26[] = {
    {1227, 2600}, {1228, 2600}, {1229, 2605}, {1230, 2605}, {1231, 2605}, {1232, 2605}, {1233, 2605}, {1234, 2605},
    {1235, 2605}, {1236, 2610}, {1237, 2610}, {1238, 2610}, {1239, 2610}, {1240, 2610}, {1241, 2610}, {1242, 2610},
    {1260, 2610}, {2600, 2610}, {2603, 2610}, {1243, 2620}, {1244, 2620}, {1245, 2620}, {1246, 2620}, {1247, 2620},
    {1248, 2620}, {1249, 2620}, {1261, 2620}, {2601, 2620}, {2604, 2620}, {1250, 2630}, {1251, 2630}, {1252, 2630},
    {1253, 2630}, {1254, 2630}, {1255, 2630}, {1256, 2630}, {1262, 2630}, {2602, 2630}, {2605, 2630}, {1090, 1540},
    {0, 0}};

}  // namespace

// The file dialogs of buttons 1000 and 1001.
const FileDialogRecord ProfileFileDialogs[2] = {
    {467, 468, 1, 0, 0, 128, 380, 0, 0, 470, 0, 386, -1, 469, cl_CheckFirstProfile, 0, 0, kProfilePathId,
     FILE_CHECK_PATH_LENGTH, nullptr, nullptr, {0, 0}},
    {467, 468, 1, 0, 0, 128, 380, 0, 0, 470, 0, 386, -1, 469, cl_CheckSecondProfile, 0, 0, kSecondPathId,
     FILE_CHECK_PATH_LENGTH, nullptr, nullptr, {0, 0}},
};

namespace {

// Each button opens its own dialog record, whose check function stores the accepted file, so the
// buttons need no handler here.
constexpr ButtonParams kOpenFirst = {CTL_ACTION_OPEN_FILE, &ProfileFileDialogs[0]};
constexpr ButtonParams kOpenSecond = {CTL_ACTION_OPEN_FILE, &ProfileFileDialogs[1]};

// Buttons 1000 and 1001 and statics 1076 and 1078 hang on the flags 1303 and 1304, while the two
// combos list flag and path together because their handlers read both.
constexpr ControlRecord kRecords27[] = {
    {1190, 1, kIds286, CTL_RADIO, nullptr, &kProfileGroup, UI_NONE, UI_NONE, nullptr},
    {1191, 1, kIds286, CTL_RADIO, nullptr, &kProfileGroup, UI_NONE, UI_NONE, nullptr},
    {1192, 1, kIds286, CTL_RADIO, nullptr, &kProfileGroup, UI_NONE, UI_NONE, nullptr},
    {1196, 1, kIds287, CTL_COMBOBOX, nullptr, &kPlainList, UI_NONE, UI_NONE, nullptr},
    {1195, 1, kIds288, CTL_COMBOBOX, nullptr, &kPlainList, UI_NONE, UI_NONE, nullptr},
    {1000, 1, kIds1303, CTL_PUSHBUTTON, nullptr, &kOpenFirst, UI_NONE, UI_NONE, nullptr},
    {1001, 1, kIds1304, CTL_PUSHBUTTON, nullptr, &kOpenSecond, UI_NONE, UI_NONE, nullptr},
    {1081, 2, kIdsFirstProfile, CTL_COMBOBOX, cl_FirstProfile, &kPlainList, UI_NONE, UI_NONE, nullptr},
    {1082, 3, kIdsSecondProfile, CTL_COMBOBOX, cl_SecondProfile, &kPlainList, UI_NONE, UI_NONE, nullptr},
    {1193, 1, kIds287, CTL_STATIC, nullptr, nullptr, 1193, 9136, nullptr},
    {1194, 1, kIds288, CTL_STATIC, nullptr, nullptr, 1194, 9137, nullptr},
    {1076, 1, kIds1303, CTL_STATIC, cl_ProfileStatic, nullptr, UI_NONE, UI_NONE, nullptr},
    {1078, 1, kIds1304, CTL_STATIC, cl_ProfileStatic, nullptr, UI_NONE, UI_NONE, nullptr},
    {1090, 0, nullptr, CTL_PUSHBUTTON, cl_ProfileRestore, &kRestore, UI_NONE, UI_NONE, nullptr},
};
constexpr HelpPair kHelp27[] = {{1190, 2700}, {1191, 2710}, {1192, 2720}, {1193, 2730}, {1196, 2730},
                                {1194, 2740}, {1195, 2740}, {1076, 2750}, {1081, 2750}, {1000, 2760},
                                {1078, 2770}, {1082, 2770}, {1001, 2760}, {1090, 1540}, {0, 0}};

// Both lists of page 3 carry their template number last, 505 or 537. pg_RecordCount takes the
// number of records from the array, so added rows need no change here.
constexpr ControlList kList3 = {kRecords505, pg_RecordCount(kRecords505), 9999, kHelp505, kReadOnly505, 0, 505};
constexpr ControlList kList3Class2 = {kRecords537, pg_RecordCount(kRecords537), 9999, kHelp537, kReadOnly537, 0, 537};
constexpr ControlList kList11 = {kRecords11, pg_RecordCount(kRecords11), 8888, kHelp11, kReadOnly11, 0, 11};
constexpr ControlList kList26 = {kRecords26, pg_RecordCount(kRecords26), 8888, kHelp26, nullptr, 0, 26};
constexpr ControlList kList27 = {kRecords27, pg_RecordCount(kRecords27), 8888, kHelp27, nullptr, 0, 27};

// Puts cl_InitSubSheetPage into slot 1 for the three sub-sheet pages; page 3 has no callbacks and
// is not mirrored here.
constexpr PageSlotCallback kMirrorAtInit[] = {{1, cl_InitSubSheetPage}};

}  // namespace

// Serves both templates of page 3, as kPage3 and kPage3Class2 name the same procedure.
const PageProcedureParams ColourProcedure3 = {3, UI_KIND_PAGE, nullptr, 0};
const PageProcedureParams ColourProcedure11 = {11, UI_KIND_SUBSHEET, kMirrorAtInit, 1};
const PageProcedureParams ColourProcedure26 = {26, UI_KIND_SUBSHEET, kMirrorAtInit, 1};
const PageProcedureParams ColourProcedure27 = {27, UI_KIND_SUBSHEET, kMirrorAtInit, 1};

namespace {
// Only the addresses are taken here, so the entries may be defined further down.
const PageEntry* const kSubs3[] = {&PageEntry11, &PageEntry26, &PageEntry27};
constexpr PageDescriptor kPage3 = {505, ui_PageProcedure<&ColourProcedure3>, 3, UI_NONE, 0, kSubs3, 3};
// Template 537 has the channel controls on the page itself and no buttons for the sub-sheet, hence
// no sub-pages.
constexpr PageDescriptor kPage3Class2 = {537, ui_PageProcedure<&ColourProcedure3>, 3, UI_NONE, 0, nullptr, 0};
}  // namespace

// Both entries have page number 3; they differ in control list and template, which must be changed
// as a pair.
const PageEntry PageEntry3 = {3, &kList3, &kPage3};
const PageEntry PageEntry3Class2 = {3, &kList3Class2, &kPage3Class2};
// The colour sub-sheet's pages: the second and third are known to the
// array by no page index of their own; their procedures dispatch with 26
// and 27.
namespace {
const PageDescriptor kColourSheetPages[3] = {
    {506, ui_PageProcedure<&ColourProcedure11>, 11, UI_NONE, 0, nullptr, 0},
    {512, ui_PageProcedure<&ColourProcedure26>, -4, UI_NONE, 0, nullptr, 0},
    {507, ui_PageProcedure<&ColourProcedure27>, -4, UI_NONE, 0, nullptr, 0},
};
// Joins each page number with its control list and, by position, its descriptor: 11 with template
// 506, 26 with 512 and 27 with 507. Reordering one array requires reordering the other.
const PageEntry kColourSheet[3] = {
    {11, &kList11, &kColourSheetPages[0]},
    {26, &kList26, &kColourSheetPages[1]},
    {27, &kList27, &kColourSheetPages[2]},
};
}  // namespace
// The sub-sheet targets above point here, so the order of the three pages is settled in this one
// place.
const PageEntry* const ColourSheetEntries[3] = {&kColourSheet[0], &kColourSheet[1], &kColourSheet[2]};

// These entries have no descriptor; they give page 3 the numbers and control lists of its
// sub-pages. The lists are the ones kColourSheet uses, so a change to a record reaches both.
const PageEntry PageEntry11 = {11, &kList11, nullptr};
const PageEntry PageEntry26 = {26, &kList26, nullptr};
const PageEntry PageEntry27 = {27, &kList27, nullptr};
