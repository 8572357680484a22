// The model's papers as spooler forms: every paper the spooler does not
// know by name and does not have built in becomes a user form, so that
// applications can choose it and a device context can be made on it.
#include "common/ddd.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/units.h"
#include "ui.h"

namespace {

constexpr int kPaperRecord = 10;
constexpr LONG kMicrometresPerTenth = 100;
// Custom-size papers are registered at A4, their slot's size being the user's.
constexpr LONG kCustomWidth = 210000;
constexpr LONG kCustomLength = 297000;

// FORM_BUILTIN of form n of the list (form n is paper code n), or 0.
DWORD local_BuiltinFlag(const UiFormList& forms, DWORD n) {
  return n != 0 && n <= forms.count ? (forms.forms[n - 1].Flags & FORM_BUILTIN) : 0;
}

// Adds the form of one paper when the spooler lacks it. Returns false when
// the spooler refused the form; a form added makes the list read again.
bool local_RegisterPaper(HANDLE printer, const DddRecord* paper, UiFormList* forms) {
  const WORD code = paper->key;
  if (local_BuiltinFlag(*forms, code)) return true;
  const bool custom = cmn_IsCustomPaperCode(code);
  WCHAR slotName[CMN_USER_PAPER_NAME_CHARS] = {};
  const WCHAR* name = nullptr;
  if (custom) {
    if (cmn_MakeUserPaperName(cmn_CustomPaperToIndex(code), slotName)) name = slotName;
  } else {
    ddd_GetRecordText(paper, &name);
  }
  if (name && ui_FindListedForm(forms, name)) return true;
  DddSizePair size{0, 0}, leftTop{0, 0}, rightBottom{0, 0};
  ddd_GetPaperSizeField(paper, &size);
  ddd_GetPaperMarginFields(paper, &leftTop, &rightBottom);
  FORM_INFO_1W form{};
  form.Flags = FORM_USER;
  form.pName = const_cast<LPWSTR>(name);
  form.Size.cx = custom ? kCustomWidth : size.first * kMicrometresPerTenth;
  form.Size.cy = custom ? kCustomLength : size.second * kMicrometresPerTenth;
  form.ImageableArea.left = leftTop.first * kMicrometresPerTenth;
  form.ImageableArea.top = leftTop.second * kMicrometresPerTenth;
  form.ImageableArea.right = form.Size.cx - rightBottom.first * kMicrometresPerTenth;
  form.ImageableArea.bottom = form.Size.cy - rightBottom.second * kMicrometresPerTenth;
  if (AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)) == FALSE) return false;
  ui_FreeFormList(forms);
  ui_ReadFormList(printer, forms);
  return true;
}

}  // namespace

void ui_ReadFormList(HANDLE printer, UiFormList* list) {
  if (!list) return;
  *list = UiFormList{};
  DWORD needed = 0, count = 0;
  if (spl_EnumForms(printer, &list->forms, &needed, &count) == SPL_FORM_OK) list->count = count;
}

void ui_FreeFormList(UiFormList* list) {
  if (!list) return;
  if (list->forms) GlobalFree(list->forms);
  *list = UiFormList{};
}

const FORM_INFO_1W* ui_FindListedForm(const UiFormList* list, const WCHAR* name) {
  if (!list || !name) return nullptr;
  for (DWORD i = 0; i < list->count; ++i) {
    const WCHAR* listed = list->forms[i].pName;
    if (!listed) continue;
    size_t at = 0;
    while (name[at] != 0 && listed[at] != 0 && plat_towupper(listed[at]) == plat_towupper(name[at])) ++at;
    if (name[at] == 0 && listed[at] == 0) return &list->forms[i];
  }
  return nullptr;
}

int ui_RegisterForms(HANDLE printer, DdmSession* session) {
  if (!printer || !session) return 0;
  int result = 1;
  UiFormList forms;
  ui_ReadFormList(printer, &forms);
  for (DWORD n = 1;; ++n) {
    DddRecord* paper = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kPaperRecord, n, &paper) != DDD_OK) break;
    if (!local_RegisterPaper(printer, paper, &forms)) result = 0;
    ddd_FreeRecord(&paper, -1);
  }
  ui_FreeFormList(&forms);
  return result;
}
