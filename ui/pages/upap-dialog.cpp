// The user-paper dialog's controls: the slot list, the size edits and their
// up-downs, the unit buttons, the name and the dialog's buttons. The
// dialog keeps its slots in the sheet's state from its start to its end.
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

#include "chk.h"
#include "common/ddd.h"
#include "common/stp.h"
#include "common/fmap.h"
#include "common/session.h"
#include "common/units.h"
#include "ctl-edits.h"
#include "label-texts.h"
#include "page-entries.h"
#include "page-helpers.h"
#include "ui-utils.h"
#include "upap.h"

namespace {

constexpr LONG kList = 1286;
constexpr LONG kWidthEdit = 1010;
constexpr LONG kWidthSpin = 1029;
constexpr LONG kLengthEdit = 1011;
constexpr LONG kLengthSpin = 1030;
constexpr LONG kMillimetres = 1565;
constexpr LONG kInches = 1566;
constexpr LONG kOwnName = 1014;
constexpr LONG kNameLabel = 1274;
constexpr LONG kNameEdit = 1204;
constexpr LONG kDefaults = 1304;
constexpr LONG kWidthRange = 1275;
constexpr LONG kLengthRange = 1276;
constexpr LONG kUnitLabels[] = {1278, 1279, 0};

constexpr UINT kStrWidth = 372;
constexpr UINT kStrLength = 373;
constexpr UINT kStrLengthUnderWidth = 377;
constexpr UINT kStrWidthOverLength = 379;
constexpr UINT kStrRange = 700;
constexpr UINT kStrMarginMisfit = 728;
constexpr LONG kStrWidthKey = 9214;
constexpr LONG kStrLengthKey = 9213;
constexpr LONG kStrLabelSuffix = 466;
constexpr UINT kStrListMm = 9254;
constexpr UINT kStrListInch = 9255;

constexpr int kPaperRecordType = 10;
// The buffer in local_Typed is one longer than this, for the terminator. kEditLimit allows fewer
// characters, so text typed by hand is never cut when it is read back.
constexpr int kTypedChars = 32;
constexpr WPARAM kEditLimit = 20;

// Results of the checks and steps.
constexpr int kAccepted = 1;
// The refusals are negative, and local_WarnFor picks the message by code. A new code without a
// branch there would be reported as a range error.
constexpr int kOutOfRange = -1;
constexpr int kLengthBelowWidth = -2;
constexpr int kWidthAboveLength = -3;
constexpr int kMarginMisfit = -4;

// The first entry is both slot 0 and the holder of what the whole dialog shares: the unit, the
// size limits, the warning flag and the up-down positions. The result is null before loading and
// after local_FreeChain, so a handler has to test it before use.
UserPaperEntry* local_Chain(HWND dialog) {
  UiState* state = ui_GetUiState(dialog);
  return state ? state->userPapers : nullptr;
}

// With no row selected the answer is 0, so the callers then work on the first slot.
LONG local_Row(HWND dialog) {
  const LRESULT row = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
  return row == LB_ERR ? 0 : static_cast<LONG>(row);
}

// Row 2 follows next twice from the head. A row past the end gives null, which the callers have to
// expect.
UserPaperEntry* local_Slot(UserPaperEntry* first, LONG row) {
  for (LONG i = 0; first && i < row; ++i) first = first->next;
  return first;
}

UserPaperEntry* local_Selected(HWND dialog) { return local_Slot(local_Chain(dialog), local_Row(dialog)); }

// The sheet's unit settings: [0] inch display, [1] rounded to tenths.
void local_SheetUnits(HWND dialog, DWORD units[2]) {
  units[0] = units[1] = 0;
  ui_GetUnitSettings(ui_GetUiState(dialog), units);
}

// The limits come in the unit chosen in the dialog, but with the rounding flag of the sheet. The
// checks, the steps and the range warning all take their limits from here, so a message quotes the
// same bounds that refused the value.
UserPaperLimits local_Ranges(HWND dialog, const UserPaperEntry* first) {
  DWORD units[2];
  local_SheetUnits(dialog, units);
  return upap_GetRanges(first, first ? first->unit : UPAP_UNIT_MM, units[1]);
}

// A stored size in the dialog's unit; in inch held to the converted range.
LONG local_Shown(const UserPaperEntry* first, LONG tenthMm, LONG low, LONG high) {
  if (first->unit != UPAP_UNIT_INCH) return tenthMm;
  const LONG v = cmn_TenthMmToHundredthInch(tenthMm);
  return v < low ? low : (v > high ? high : v);
}

// A value of the dialog's unit stored, held to the stored limits.
WORD local_Stored(const UserPaperEntry* first, LONG value, LONG low, LONG high) {
  LONG v = first->unit == UPAP_UNIT_INCH ? cmn_HundredthInchToTenthMm(value) : value;
  if (v < low) v = low;
  if (v > high) v = high;
  return static_cast<WORD>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v));
}

void local_ShowValue(HWND dialog, LONG id, LONG value, SHORT unit) {
  WCHAR text[UPAP_SIZE_CHARS];
  upap_FormatSize(value, unit, text);
  SetDlgItemTextW(dialog, id, text);
}

// The slot's width (or length) in its edit.
void upap_ShowWidth(HWND dialog, const UserPaperEntry* slot) {
  const UserPaperEntry* first = local_Chain(dialog);
  if (!first || !slot) return;
  const UserPaperLimits r = local_Ranges(dialog, first);
  local_ShowValue(dialog, kWidthEdit, local_Shown(first, slot->width, r.minWidth, r.maxWidth), first->unit);
}

void upap_ShowLength(HWND dialog, const UserPaperEntry* slot) {
  const UserPaperEntry* first = local_Chain(dialog);
  if (!first || !slot) return;
  const UserPaperLimits r = local_Ranges(dialog, first);
  local_ShowValue(dialog, kLengthEdit, local_Shown(first, slot->length, r.minLength, r.maxLength), first->unit);
}

// An empty paperName is how a slot says it has no name of its own, and the check box is derived
// from that alone. The label and edit are enabled only for a slot with a name, and then only for
// an administrator.
void upap_ShowName(HWND dialog, const UserPaperEntry* slot) {
  if (!slot || !slot->paperName) return;
  const bool named = slot->paperName[0] != 0;
  CheckDlgButton(dialog, kOwnName, named ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(dialog, kNameEdit, named ? slot->paperName : u"");
  const BOOL enable = named && stp_IsUserAdmin();
  EnableWindow(GetDlgItem(dialog, kNameLabel), enable);
  EnableWindow(GetDlgItem(dialog, kNameEdit), enable);
}

// upap_FillList: one row a slot, the sizes in the sheet's unit.
void upap_FillList(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  const UserPaperEntry* first = local_Chain(dialog);
  if (!list) return;
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // List box tab stops are given in dialog units, not pixels. They place the size and the name,
  // the second and third columns of a row.
  const INT stops[2] = {70, 120};
  SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  DWORD units[2];
  local_SheetUnits(dialog, units);
  // This is the unit of the sheet, not first->unit, so the unit buttons of the dialog do not
  // change the list.
  const SHORT unit = units[0] ? UPAP_UNIT_INCH : UPAP_UNIT_MM;
  for (const UserPaperEntry* e = first; e; e = e->next) {
    WCHAR width[UPAP_SIZE_CHARS];
    WCHAR length[UPAP_SIZE_CHARS];
    upap_FormatListSize(e->width, unit, units[1], width);
    upap_FormatListSize(e->length, unit, units[1], length);
    WCHAR* size = nullptr;
    // The call allocates the text and it is released with GlobalFree below. If it gives none, the
    // size column stays empty, but both tabs are still written and the name keeps its column.
    ui_LoadFormatString(nullptr, &size, 0, unit == UPAP_UNIT_INCH ? kStrListInch : kStrListMm, width, length);
    std::u16string row = e->formName ? e->formName : u"";
    row += u'\t';
    if (size) row += size;
    row += u'\t';
    if (e->paperName) row += e->paperName;
    if (size) GlobalFree(size);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  // Without this the list would jump back to its top each time a size or name is stored.
  if (top != LB_ERR) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

// The row has to be read before the refill, which clears the selection. If none was selected, row
// 0 is selected afterwards.
void local_Refill(HWND dialog) {
  const LONG row = local_Row(dialog);
  upap_FillList(dialog);
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// upap_ShowRanges: the unit labels and both range labels in the dialog's unit.
void upap_ShowRanges(HWND dialog) {
  const UserPaperEntry* first = local_Chain(dialog);
  if (!first) return;
  ui_SetUnitLabels(dialog, first->unit, kUnitLabels);
  struct Label {
    LONG id;
    DDMID setting;
    LONG maximum;
    LONG minimum;
    UINT text;
    LONG key;
  };
  const Label labels[] = {
      {kWidthRange, UPAP_FIRST_WIDTH_ID, first->maxWidth, first->minWidth, kStrWidth, kStrWidthKey},
      {kLengthRange, UPAP_FIRST_LENGTH_ID, first->maxLength, first->minLength, kStrLength, kStrLengthKey},
  };
  for (const Label& l : labels) {
    WCHAR range[UI_RANGE_CHARS] = {};
    WORD decimals = 0;
    ui_FormatRangeText(dialog, l.setting, l.maximum, l.minimum, first->unit, &decimals, range);
    WCHAR text[UI_LABEL_CHARS] = {};
    ui_ComposeResourceLabel(ui_GetResourceModule(), text, static_cast<LONG>(l.text), l.key, kStrLabelSuffix, range);
    SetDlgItemTextW(dialog, l.id, text);
  }
}

// ------------------------------------------------------------ messages

int local_Warn(const ControlContext* context, UINT id) {
  WCHAR text[256] = {};
  if (LoadStringW(ui_GetResourceModule(), id, text, 256) <= 0) return -1;
  return pg_ShowBox(context, MB_OK | MB_ICONEXCLAMATION, text);
}

void upap_WarnWidthOverLength(const ControlContext* context) { local_Warn(context, kStrWidthOverLength); }
void upap_WarnLengthUnderWidth(const ControlContext* context) { local_Warn(context, kStrLengthUnderWidth); }

void upap_WarnRange(const ControlContext* context, bool width) {
  const UserPaperEntry* first = local_Chain(ctx_GetWindow(context));
  if (!first) return;
  const UserPaperLimits r = local_Ranges(ctx_GetWindow(context), first);
  WCHAR name[64] = {};
  LoadStringW(ui_GetResourceModule(), width ? kStrWidth : kStrLength, name, 64);
  WCHAR low[UPAP_SIZE_CHARS];
  WCHAR high[UPAP_SIZE_CHARS];
  upap_FormatSize(width ? r.minWidth : r.minLength, first->unit, low);
  upap_FormatSize(width ? r.maxWidth : r.maxLength, first->unit, high);
  WCHAR* text = nullptr;
  // If the message cannot be built, no box appears. Otherwise the text belongs to this function
  // until GlobalFree.
  if (!ui_LoadFormatString(nullptr, &text, 0, kStrRange, name, low, high)) return;
  pg_ShowBox(context, MB_OK | MB_ICONEXCLAMATION, text);
  GlobalFree(text);
}

void local_WarnMargins(const ControlContext* context) {
  ui_MessageBox(ctx_GetWindow(context), UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, kStrMarginMisfit, nullptr);
}

// The first three codes name their own message. The rest, in practice kOutOfRange, lead to the
// range text, which is the only one that needs to know which edit was wrong.
void local_WarnFor(const ControlContext* context, bool width, int result) {
  if (result == kWidthAboveLength) {
    upap_WarnWidthOverLength(context);
  } else if (result == kLengthBelowWidth) {
    upap_WarnLengthUnderWidth(context);
  } else if (result == kMarginMisfit) {
    local_WarnMargins(context);
  } else {
    upap_WarnRange(context, width);
  }
}

// ------------------------------------------------------- checks, steps

bool local_Within(LONG v, LONG low, LONG high) { return v >= low && v <= high; }

// The paper-margin check of a slot's new width (index 0) or length (1) in
// tenths of a millimetre; only a plain misfit refuses the value.
bool local_MarginsFit(const ControlContext* context, const UserPaperEntry* slot, int index, LONG tenthMm) {
  return chk_CheckMarginValue(context, nullptr, slot->paperCode, index, tenthMm, TRUE) != CHK_DOES_NOT_FIT;
}

// The result is in tenths of a millimetre or hundredths of an inch, by unit. Callers take a
// negative number as no usable size.
LONG local_Typed(HWND dialog, LONG id, SHORT unit) {
  WCHAR text[kTypedChars + 1] = {};
  GetDlgItemTextW(dialog, id, text, kTypedChars + 1);
  return upap_ParseSize(text, unit);
}

LONG local_ToTenthMm(const UserPaperEntry* first, LONG value) {
  return first->unit == UPAP_UNIT_INCH ? cmn_HundredthInchToTenthMm(value) : value;
}

// The width's (or length's) edit one unit up or down, from the slot's value
// when the edit holds none; a step the margins refuse is warned of and undone.
LONG local_Stepped(const ControlContext* context, const UserPaperEntry* first, const UserPaperEntry* slot, bool width,
                   LONG low, LONG high, bool down) {
  HWND dialog = ctx_GetWindow(context);
  LONG v = local_Typed(dialog, width ? kWidthEdit : kLengthEdit, first->unit);
  if (v < 0) v = local_Shown(first, width ? slot->width : slot->length, low, high);
  const LONG step = down ? -1 : 1;
  v += step;
  if (!local_MarginsFit(context, slot, width ? 0 : 1, local_ToTenthMm(first, v))) {
    local_WarnMargins(context);
    v -= step;
  }
  return v;
}

// Stores the typed width only when every test passes; on a refusal the slot keeps its old size,
// which local_Restore then puts back in the edit. The range is tested first, then the other side,
// then the margins, and the first failure decides the message.
int upap_CheckWidth(const ControlContext* context, UserPaperEntry* slot) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first || !slot) return kOutOfRange;
  const UserPaperLimits r = local_Ranges(dialog, first);
  const LONG v = local_Typed(dialog, kWidthEdit, first->unit);
  if (v < 0 || !local_Within(v, r.minWidth, r.maxWidth)) return kOutOfRange;
  // The wide bounds give the length without clamping, so a stored length outside the allowed range
  // is recognised and left out of the comparison. With a valid length of 2970 a width of 2970
  // passes and 2971 is refused.
  const LONG length = local_Shown(first, slot->length, INT_MIN, INT_MAX);
  if (local_Within(length, r.minLength, r.maxLength) && length < v) return kWidthAboveLength;
  if (!local_MarginsFit(context, slot, 0, local_ToTenthMm(first, v))) return kMarginMisfit;
  slot->width = local_Stored(first, v, first->minWidth, first->maxWidth);
  return kAccepted;
}

// The mirror of upap_CheckWidth: the typed length may equal the width but not fall below it. With
// a valid width of 2100, a length of 2099 gives kLengthBelowWidth.
int upap_CheckLength(const ControlContext* context, UserPaperEntry* slot) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first || !slot) return kOutOfRange;
  const UserPaperLimits r = local_Ranges(dialog, first);
  const LONG v = local_Typed(dialog, kLengthEdit, first->unit);
  if (v < 0 || !local_Within(v, r.minLength, r.maxLength)) return kOutOfRange;
  const LONG width = local_Shown(first, slot->width, INT_MIN, INT_MAX);
  if (local_Within(width, r.minWidth, r.maxWidth) && width > v) return kLengthBelowWidth;
  if (!local_MarginsFit(context, slot, 1, local_ToTenthMm(first, v))) return kMarginMisfit;
  slot->length = local_Stored(first, v, first->minLength, first->maxLength);
  return kAccepted;
}

// Unlike upap_CheckWidth this never returns kMarginMisfit, because local_Stepped has already
// warned and taken the step back. An accepted step goes to the edit and the slot at once; the list
// follows when scrolling ends.
int upap_StepWidth(const ControlContext* context, UserPaperEntry* slot, bool down) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first || !slot) return kOutOfRange;
  const UserPaperLimits r = local_Ranges(dialog, first);
  LONG v = local_Stepped(context, first, slot, true, r.minWidth, r.maxWidth, down);
  const LONG length = local_Shown(first, slot->length, INT_MIN, INT_MAX);
  const bool lengthValid = local_Within(length, r.minLength, r.maxLength);
  if (v < r.minWidth) v = r.minWidth;
  // Past the maximum the width falls back to the length if that is shorter. With a maximum of 3000
  // and a length of 2970, a typed 3000 stepped up gives 3001 and ends at 2970. A step from 2970 to
  // 2971 is not past the maximum, so the next test refuses it.
  if (v > r.maxWidth) v = lengthValid && length < r.maxWidth ? length : r.maxWidth;
  if (lengthValid && length < v) return kWidthAboveLength;
  local_ShowValue(dialog, kWidthEdit, v, first->unit);
  slot->width = local_Stored(first, v, first->minWidth, first->maxWidth);
  return kAccepted;
}

// Works as upap_StepWidth does, with the width as the lower bound for the length.
int upap_StepLength(const ControlContext* context, UserPaperEntry* slot, bool down) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first || !slot) return kOutOfRange;
  const UserPaperLimits r = local_Ranges(dialog, first);
  LONG v = local_Stepped(context, first, slot, false, r.minLength, r.maxLength, down);
  const LONG width = local_Shown(first, slot->width, INT_MIN, INT_MAX);
  const bool widthValid = local_Within(width, r.minWidth, r.maxWidth);
  // Below the minimum the length rises to the width if that is larger. With a minimum of 1480 and
  // a width of 2100, a typed 1480 stepped down gives 1479 and ends at 2100, whereas 2099 is
  // refused two lines further on.
  if (v < r.minLength) v = widthValid && width > r.minLength ? width : r.minLength;
  if (v > r.maxLength) v = r.maxLength;
  if (widthValid && v < width) return kLengthBelowWidth;
  local_ShowValue(dialog, kLengthEdit, v, first->unit);
  slot->length = local_Stored(first, v, first->minLength, first->maxLength);
  return kAccepted;
}

// The slot's value back in its edit, which takes the focus again.
void local_Restore(HWND dialog, const UserPaperEntry* slot, bool width) {
  if (width) {
    upap_ShowWidth(dialog, slot);
  } else {
    upap_ShowLength(dialog, slot);
  }
  SetFocus(GetDlgItem(dialog, width ? kWidthEdit : kLengthEdit));
}

// ------------------------------------------------------------- handlers

LONG upap_ListHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                      const void*) {
  HWND dialog = ctx_GetWindow(context);
  if (message == WM_INITDIALOG) {
    upap_FillList(dialog);
    // Row 0 matches the edits, which show the head when they are initialised. LB_SETCURSEL sends
    // no LBN_SELCHANGE, so neither this nor a refill runs the branch below.
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
    return 1;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != LBN_SELCHANGE) return 1;
  const LRESULT top = SendDlgItemMessageW(dialog, kList, LB_GETTOPINDEX, 0, 0);
  const UserPaperEntry* slot = local_Selected(dialog);
  upap_ShowWidth(dialog, slot);
  upap_ShowLength(dialog, slot);
  upap_ShowName(dialog, slot);
  if (top != LB_ERR) SendDlgItemMessageW(dialog, kList, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  return 1;
}

// Both size edits share this. While the dialog starts it shows the head; later it acts only when
// the edit loses the focus, so half-typed sizes are not checked.
LONG local_SizeEdit(ControlContext* context, UINT message, WPARAM wParam, bool width) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first) return 1;
  if (message == WM_INITDIALOG) {
    SendDlgItemMessageW(dialog, width ? kWidthEdit : kLengthEdit, EM_LIMITTEXT, kEditLimit, 0);
    if (width) {
      upap_ShowWidth(dialog, first);
    } else {
      upap_ShowLength(dialog, first);
    }
    return 1;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != EN_KILLFOCUS) return 1;
  // A warning box and the SetFocus after it move the focus and can bring another EN_KILLFOCUS. The
  // flag lets one such message pass unchecked and is then cleared, so the same bad value does not
  // raise a second box. It lies in the head and covers both edits.
  if (first->messageShown) {
    first->messageShown = 0;
    return 1;
  }
  UserPaperEntry* slot = local_Selected(dialog);
  const int result = width ? upap_CheckWidth(context, slot) : upap_CheckLength(context, slot);
  // The value is shown again from the slot, which puts it in the standard format and reveals any
  // clamping done when it was stored.
  if (result == kAccepted) {
    if (width) {
      upap_ShowWidth(dialog, slot);
    } else {
      upap_ShowLength(dialog, slot);
    }
    local_Refill(dialog);
    return 1;
  }
  // Has to be set before the box opens, since the box itself takes the focus from the edit.
  first->messageShown = 1;
  local_WarnFor(context, width, result);
  local_Restore(dialog, slot, width);
  return 1;
}

LONG upap_WidthEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                           const void*) {
  return local_SizeEdit(context, message, wParam, true);
}

LONG upap_LengthEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                            const void*) {
  return local_SizeEdit(context, message, wParam, false);
}

// Serves both up-downs and tells them apart by the control id in the record. Each SB_THUMBPOSITION
// makes one step; the list is rebuilt only at SB_ENDSCROLL, not for every repeat while an arrow is
// held.
LONG upap_SpinHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                      const void*) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (message != WM_VSCROLL || !first || !record) return 1;
  const bool width = record->controlId == kWidthSpin;
  if (LOWORD(wParam) == SB_ENDSCROLL) {
    local_Refill(dialog);
    return 1;
  }
  if (LOWORD(wParam) != SB_THUMBPOSITION) return 1;
  const WORD position = HIWORD(wParam);
  // A reference into the head, so that the new position is kept for the next message. Each up-down
  // has its own.
  WORD& remembered = width ? first->widthSpinPos : first->lengthSpinPos;
  // The message carries a position and no direction, so the direction comes from the last
  // position. After 5, a 6 means down and a 4 means up. At an end of the range the position stops
  // changing: a repeated 0 still counts as up and any other repeated position as down.
  const bool down = position != 0 && position >= remembered;
  remembered = position;
  UserPaperEntry* slot = local_Selected(dialog);
  const int result = width ? upap_StepWidth(context, slot, down) : upap_StepLength(context, slot, down);
  if (result == kAccepted) return 1;
  // The flag alternates: a refused step warns if the flag was clear, while a refusal with the flag
  // set clears it without a box. In both cases the edit returns to the slot's value.
  first->messageShown = first->messageShown ? 0 : 1;
  if (first->messageShown) local_WarnFor(context, width, result);
  local_Restore(dialog, slot, width);
  return 0;
}

LONG upap_UnitRadioHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                           const void*) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first || !record) return 1;
  if (message == WM_INITDIALOG) {
    CheckRadioButton(dialog, kMillimetres, kInches, first->unit == UPAP_UNIT_INCH ? kInches : kMillimetres);
    return 1;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 1;
  // Only the display unit changes. The slots stay in tenths of a millimetre, so switching back and
  // forth loses no precision: a width of 2159 is merely shown as 850 hundredths of an inch. The
  // ranges and edits below have to be redrawn from the new unit.
  first->unit = record->controlId == kInches ? UPAP_UNIT_INCH : UPAP_UNIT_MM;
  upap_ShowRanges(dialog);
  const UserPaperEntry* slot = local_Selected(dialog);
  upap_ShowWidth(dialog, slot);
  upap_ShowLength(dialog, slot);
  return 1;
}

LONG upap_NameCheckHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                           const void*) {
  HWND dialog = ctx_GetWindow(context);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 1;
  UserPaperEntry* slot = local_Selected(dialog);
  if (!slot || !slot->paperName) return 1;
  // upap_ToggleName. Only an administrator edits a name.
  if (IsDlgButtonChecked(dialog, kOwnName) == BST_CHECKED) {
    const BOOL admin = stp_IsUserAdmin();
    EnableWindow(GetDlgItem(dialog, kNameLabel), admin);
    EnableWindow(GetDlgItem(dialog, kNameEdit), admin);
    SetDlgItemTextW(dialog, kNameEdit, slot->paperName);
  } else {
    // Clearing the box erases the name in the slot at once; checking it again brings back an empty
    // edit.
    slot->paperName[0] = 0;
    SetDlgItemTextW(dialog, kNameEdit, u"");
    EnableWindow(GetDlgItem(dialog, kNameLabel), FALSE);
    EnableWindow(GetDlgItem(dialog, kNameEdit), FALSE);
  }
  local_Refill(dialog);
  return 1;
}

// upap_StoreName: the typed name when its multibyte form fits.
bool upap_StoreName(HWND dialog, UserPaperEntry* slot) {
  WCHAR text[UPAP_NAME_CHARS] = {};
  GetDlgItemTextW(dialog, kNameEdit, text, UPAP_NAME_CHARS);
  if (ui_GetMultiByteLength(text) > UPAP_NAME_MAX_BYTES) return false;
  memcpy(slot->paperName, text, sizeof text);
  return true;
}

LONG upap_NameEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                          const void*) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (!first || !record) return 1;
  if (message == WM_INITDIALOG) {
    // The label and the edit both have this handler, so the id test makes the setup run for the
    // edit only. EM_LIMITTEXT counts characters, which is why upap_StoreName still has to measure
    // the bytes.
    if (record->controlId == kNameEdit) {
      SendDlgItemMessageW(dialog, kNameEdit, EM_LIMITTEXT, UPAP_NAME_MAX_BYTES, 0);
      upap_ShowName(dialog, first);
    }
    return 1;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != EN_KILLFOCUS) return 1;
  UserPaperEntry* slot = local_Selected(dialog);
  if (!slot || !slot->paperName) return 1;
  if (!IsWindowEnabled(GetDlgItem(dialog, kNameEdit))) {
    slot->paperName[0] = 0;
    return 1;
  }
  if (upap_StoreName(dialog, slot)) {
    local_Refill(dialog);
  } else {
    // A name that is too long is replaced by the stored one without a message.
    SetDlgItemTextW(dialog, kNameEdit, slot->paperName);
  }
  return 1;
}

LONG upap_DefaultsHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord*,
                          const void*) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !first) return 1;
  // Moving the focus first makes an edit that still had it send its EN_KILLFOCUS now. Its old text
  // is then handled before the reset and cannot overwrite a default afterwards.
  SetFocus(GetDlgItem(dialog, kDefaults));
  SHORT unit = UI_MEASURE_METRIC;
  ui_GetMeasureSystem(ui_GetUiState(dialog), &unit);
  upap_ResetEntries(first, unit == UI_MEASURE_US ? UPAP_UNIT_INCH : UPAP_UNIT_MM);
  upap_FillList(dialog);
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
  upap_ShowWidth(dialog, first);
  upap_ShowLength(dialog, first);
  upap_ShowName(dialog, first);
  // CheckRadioButton sends no BN_CLICKED, so upap_UnitRadioHandler does not run and the range
  // labels have to be redrawn here.
  CheckRadioButton(dialog, kMillimetres, kInches, first->unit == UPAP_UNIT_INCH ? kInches : kMillimetres);
  upap_ShowRanges(dialog);
  SendDlgItemMessageW(dialog, kWidthSpin, UDM_SETPOS, 0, 0);
  SendDlgItemMessageW(dialog, kLengthSpin, UDM_SETPOS, 0, 0);
  return 1;
}

// Frees the state's chain.
void local_FreeChain(HWND dialog) {
  UiState* state = ui_GetUiState(dialog);
  if (!state) return;
  upap_FreeList(state->userPapers);
  state->userPapers = nullptr;
}

LONG upap_OkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                    const void*) {
  HWND dialog = ctx_GetWindow(context);
  UserPaperEntry* first = local_Chain(dialog);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !first || !record) return 1;
  // Enter can press OK while an edit keeps the focus, so no EN_KILLFOCUS has checked its text. The
  // loop checks the edit that has the focus, if either does, and a refused size keeps the dialog
  // open.
  HWND focus = GetFocus();
  for (bool width : {true, false}) {
    if (focus != GetDlgItem(dialog, width ? kWidthEdit : kLengthEdit)) continue;
    UserPaperEntry* slot = local_Selected(dialog);
    const int result = width ? upap_CheckWidth(context, slot) : upap_CheckLength(context, slot);
    if (result == kAccepted) break;
    first->messageShown = 1;
    local_WarnFor(context, width, result);
    local_Restore(dialog, slot, width);
    return 0;
  }
  // A step that cannot be stored keeps the dialog, its slots and Cancel.
  if (!upap_SaveForms(context, first) || !upap_SaveNames(context, first)) {
    ui_MessageBox(dialog, UI_STR_CAPTION, nullptr, MB_OK | MB_ICONWARNING, UI_STR_NOT_SAVED, nullptr);
    return 0;
  }
  // Freed before EndDialog, so that an EN_KILLFOCUS arriving while the dialog closes finds no
  // chain and does nothing.
  local_FreeChain(dialog);
  EndDialog(dialog, record->controlId);
  return 1;
}

LONG upap_CancelHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM, const ControlRecord* record,
                        const void*) {
  HWND dialog = ctx_GetWindow(context);
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !record) return 1;
  // Edits live only in the chain until OK saves them, so dropping the chain discards them.
  local_FreeChain(dialog);
  EndDialog(dialog, record->controlId);
  return 1;
}

// ------------------------------------------------------------- callbacks

INT_PTR upap_InitDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info) {
  auto* session = reinterpret_cast<SheetSession*>(lParam);
  SetWindowLongPtrW(window, DWLP_USER, lParam);
  UiState* state = session ? session->uiState : nullptr;
  // The chain has to exist before upap_ShowRanges and before the handlers of the controls see
  // WM_INITDIALOG, since all of them read it. Without a current sheet entry nothing is loaded.
  if (state && session->current) upap_LoadList(state, session->current->devmode, session->current->printerData);
  upap_ShowRanges(window);
  const INT_PTR answer = ui_DefInitDialog(window, message, wParam, lParam, pageIndex, info);
  if (answer != 0) return answer;
  const UserPaperEntry* first = local_Chain(window);
  // Without a chain, or without the right to write to the registry, the sizes can be looked at but
  // not changed.
  if (!first || !first->mayWriteRegistry) {
    for (LONG id : {kWidthEdit, kWidthSpin, kLengthEdit, kLengthSpin}) EnableWindow(GetDlgItem(window, id), FALSE);
  }
  return 0;
}

INT_PTR upap_CommandCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                             PageMessageInfo* info) {
  // Escape and the close box send IDCANCEL, which is not the id of the Cancel button in the
  // records, so upap_CancelHandler does not see them and the slots are released here.
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) local_FreeChain(window);
  return ui_RouteControlMessage(window, message, wParam, lParam, pageIndex, info);
}

// A dialog that goes without OK or Cancel lets its slots go too.
INT_PTR upap_DestroyDialog(HWND window, UINT, WPARAM, LPARAM, LONG, PageMessageInfo*) {
  local_FreeChain(window);
  return 0;
}

// Carried by the list, the unit buttons and Cancel, none of which changes what a slot stores. The
// controls that edit, reset or save slots do not have it.
constexpr DWORD kFlags1[] = {UI_RECORD_KEEP_ENABLED};

// Where controls share a handler (the up-downs, the unit buttons, the name label and edit), the
// handler tells them apart by the controlId of the record it is given.
constexpr ControlRecord kRecords24[] = {
    {kList, 0, nullptr, CTL_LISTBOX, upap_ListHandler, nullptr, UI_NONE, 9149, kFlags1},
    {kWidthEdit, 0, nullptr, CTL_EDIT, upap_WidthEditHandler, nullptr, UI_NONE, 9150, nullptr},
    {kWidthSpin, 0, nullptr, CTL_SPIN, upap_SpinHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kLengthEdit, 0, nullptr, CTL_EDIT, upap_LengthEditHandler, nullptr, UI_NONE, 9151, nullptr},
    {kLengthSpin, 0, nullptr, CTL_SPIN, upap_SpinHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kMillimetres, 0, nullptr, CTL_DEFAULT, upap_UnitRadioHandler, nullptr, UI_NONE, 9207, kFlags1},
    {kInches, 0, nullptr, CTL_DEFAULT, upap_UnitRadioHandler, nullptr, UI_NONE, 9208, kFlags1},
    {kOwnName, 0, nullptr, CTL_CHECKBOX, upap_NameCheckHandler, nullptr, UI_NONE, 9152, nullptr},
    {kNameLabel, 0, nullptr, CTL_STATIC, upap_NameEditHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {kNameEdit, 0, nullptr, CTL_EDIT, upap_NameEditHandler, nullptr, UI_NONE, 9153, nullptr},
    {kDefaults, 0, nullptr, CTL_PUSHBUTTON, upap_DefaultsHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1306, 0, nullptr, CTL_PUSHBUTTON, upap_OkHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1305, 0, nullptr, CTL_PUSHBUTTON, upap_CancelHandler, nullptr, UI_NONE, UI_NONE, kFlags1},
};
constexpr LONG kReadOnly24[] = {1320, UI_NONE};
// Pairs of control id and help topic, closed by a pair of zeros. Controls that belong together
// share a topic: the width's edit, up-down and range label all lead to 4210.
constexpr HelpPair kHelp24[] = {{1273, 4200},  {1286, 4200},  {1320, 4205},  {1275, 4210}, {1010, 4210},
                                {1029, 4210},  {1278, 4210},  {1276, 4220},  {1011, 4220}, {1030, 4220},
                                {1279, 4220},  {1014, 4230},  {1274, 4230},  {1204, 4230}, {1564, 42000},
                                {1565, 42010}, {1566, 42020}, {1304, 4240},  {1306, 4250}, {1305, 4260},
                                {1341, 7777},  {0, 0}};
constexpr ControlList kList24 = {kRecords24, static_cast<LONG>(std::size(kRecords24)), 4270, kHelp24, kReadOnly24,
                                 0, 24};

// The records' own handlers answer 1 for a message they do not serve, so
// the paint slot's broadcast would answer WM_PAINT for the dialog and its
// body would never be erased: the dialog paints itself.
INT_PTR local_PaintItself(HWND, UINT, WPARAM, LPARAM, LONG, PageMessageInfo*) { return 0; }

constexpr PageSlotCallback kOwn24[] = {
    {1, upap_InitDialog}, {0, upap_CommandCallback}, {20, upap_DestroyDialog}, {18, local_PaintItself}};
// The last number is the count of kOwn24 and has to change with it.
constexpr PageProcedureParams kProcedure24 = {24, UI_KIND_SUBDIALOG, kOwn24, 4};

}  // namespace

INT_PTR CALLBACK upap_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ui_RunPageProcedure(&kProcedure24, window, message, wParam, lParam);
}

const PageDescriptor UserPaperDialog = {514, upap_DialogProc, 24, UI_NONE, 0, nullptr, 0};
const PageEntry PageEntry24 = {24, &kList24, nullptr};

// ------------------------------------------------------------- loading

BOOL upap_LoadList(UiState* state, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!state || !state->session) return FALSE;
  upap_FreeList(state->userPapers);
  state->userPapers = nullptr;
  // The limits of the last custom-size paper of the model count.
  DdmSession* session = state->session;
  UserPaperLimits limits{};
  const DWORD papers = ddd_GetTypeCount(&session->main, kPaperRecordType);
  // Records are numbered from 1. The walk stops at the first one that cannot be read and keeps the
  // limits found so far.
  for (DWORD n = 1; n <= papers; ++n) {
    DddRecord* record = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kPaperRecordType, n, &record) != DDD_OK)
      break;
    DddSizePair low{0, 0};
    DddSizePair high{0, 0};
    // A paper counts as custom only if its smallest and largest size differ in both directions; a
    // fixed size, or one variable in length alone, is passed over. If none qualifies the limits
    // stay zero.
    if (ddd_GetPaperSizeField(record, &low) == DDD_OK && ddd_GetPaperMaxSizeField(record, &high) == DDD_OK &&
        low.first != high.first && low.second != high.second) {
      limits = {low.first, low.second, high.first, high.second};
    }
    ddd_FreeRecord(&record, -1);
  }
  // A slot's paper code is its place among the custom papers.
  WORD codes[UPAP_SLOTS];
  // The margin check later identifies the slot's paper by this code.
  for (int i = 0; i < UPAP_SLOTS; ++i) codes[i] = static_cast<WORD>(cmn_IndexToCustomPaper(i));
  UserPaperEntry* first = upap_BuildEntries(state->printer, codes, limits);
  if (!first) return FALSE;
  SHORT measure = UI_MEASURE_METRIC;
  ui_GetMeasureSystem(state, &measure);
  // The dialog starts in the unit of the sheet's measurement system; from then on the unit buttons
  // change it for the dialog alone.
  first->unit = measure == UI_MEASURE_US ? UPAP_UNIT_INCH : UPAP_UNIT_MM;
  first->mayWriteRegistry = ui_CanWriteHklm() ? 1 : 0;
  int slot = 0;
  for (UserPaperEntry* e = first; e; e = e->next, ++slot) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    // The names are consecutive settings, so the third slot reads UPAP_FIRST_NAME_ID + 2. A
    // missing value or one of another type leaves the slot's name as it was built.
    if (fmap_GetValue(static_cast<DDMID>(UPAP_FIRST_NAME_ID + slot), devmode, printerData, &type, &size, &value) ==
            0 &&
        type == CMN_TYPE_WSTR && value.text) {
      // Copies at most UPAP_NAME_CHARS - 1 characters and writes no terminator, so it depends on
      // upap_BuildEntries handing out names filled with zeros.
      for (int i = 0; i < UPAP_NAME_CHARS - 1 && value.text[i]; ++i) e->paperName[i] = value.text[i];
    }
  }
  // The chain is handed to the state only when complete; from here on local_FreeChain or the next
  // load releases it.
  state->userPapers = first;
  return TRUE;
}
