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

bool local_HasForm(HANDLE printer, const WCHAR* name) {
  DWORD needed = 0;
  if (GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed)) return true;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// Adds the form of one paper when the spooler lacks it. Returns false when
// the spooler refused the form.
bool local_RegisterPaper(HANDLE printer, const DddRecord* paper) {
  const WORD code = paper->key;
  if (spl_GetFormFlags(printer, code) & FORM_BUILTIN) return true;
  const bool custom = cmn_IsCustomPaperCode(code);
  WCHAR slotName[CMN_USER_PAPER_NAME_CHARS] = {};
  const WCHAR* name = nullptr;
  if (custom) {
    if (cmn_MakeUserPaperName(cmn_CustomPaperToIndex(code), slotName)) name = slotName;
  } else {
    ddd_GetRecordText(paper, &name);
  }
  if (name && local_HasForm(printer, name)) return true;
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
  return AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)) != FALSE;
}

}  // namespace

int ui_RegisterForms(HANDLE printer, DdmSession* session) {
  if (!printer || !session) return 0;
  int result = 1;
  for (DWORD n = 1;; ++n) {
    DddRecord* paper = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kPaperRecord, n, &paper) != DDD_OK) break;
    if (!local_RegisterPaper(printer, paper)) result = 0;
    ddd_FreeRecord(&paper, -1);
  }
  return result;
}
