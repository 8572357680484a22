// Paper and form resolution: finding custom slots, matching a paper against
// the spooler's forms by size, number or name, and keeping the paper code,
// size and form name of a devmode in step.
#include <cstring>

#include "common/fmap.h"
#include "common/defaults.h"
#include "common/items.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

constexpr int kSlotCount = 20;
constexpr DDMID kSlotWidth = 5889;
constexpr DDMID kSlotLength = 5909;
constexpr DDMID kSlotName = 5929;
constexpr DDMID kPaperItem = 8;
constexpr DDMID kPaperLength = 9;
constexpr DDMID kPaperWidth = 10;
constexpr DDMID kFormName = 19;
constexpr DDMID kFields = 6;
constexpr DDMID kUseSizeFields = 1331;
constexpr int kTargetNameChars = 32;
constexpr DWORD kAnyMethod = PAPER_BY_NUMBER | PAPER_BY_SIZE | PAPER_BY_SIZE_ALT | PAPER_BY_NAME;
constexpr DWORD kDmFormName = 0x10000;
constexpr DWORD kDmPaperSize = 0x2;
constexpr DWORD kDmPaperSizes = 0xC;  // DM_PAPERLENGTH | DM_PAPERWIDTH

// An allocated copy of at most maxChars characters; null for null text.
WCHAR* local_CopyName(const WCHAR* text, int maxChars) {
  if (!text) return nullptr;
  int n = cmn_WideLengthMax(text, maxChars);
  auto* out = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(n + 1) * sizeof(WCHAR)));
  if (out) memcpy(out, text, static_cast<size_t>(n) * sizeof(WCHAR));
  return out;
}

bool local_SameText(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  size_t i = 0;
  while (a[i] && a[i] == b[i]) ++i;
  return a[i] == b[i];
}

bool local_BeginsWith(const WCHAR* text, const WCHAR* prefix) {
  if (!text || !prefix) return false;
  size_t i = 0;
  while (prefix[i] && text[i] == prefix[i]) ++i;
  return prefix[i] == 0;
}

// A slot's default name, cut to the 30-byte buffer.
bool local_SlotDefaultName(int slot, WCHAR* out) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  if (!cmn_MakeUserPaperName(slot, name)) return false;
  int n = cmn_WideLengthMax(name, PAPER_SLOT_NAME_CHARS - 1);
  memcpy(out, name, static_cast<size_t>(n) * sizeof(WCHAR));
  out[n] = 0;
  return true;
}

// Reads a setting into a holder.
bool local_Read(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DdmValue* value) {
  return fmap_GetHolder(id, devmode, printerData, type, nullptr, value);
}

bool local_WriteNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD type, LONG number) {
  DdmValue v{};
  if (!val_Copy(type, &v, &number)) return false;
  return ddm_SetValueChecked(id, devmode, printerData, -1, type, &v) != 0;
}

bool local_WriteText(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* text) {
  DdmValue v{};
  v.text = text;
  LONG bytes = static_cast<LONG>((plat_wcslen(text) + 1) * sizeof(WCHAR));
  return ddm_SetValueChecked(id, devmode, printerData, bytes, CMN_TYPE_WSTR, &v) != 0;
}

// Whether a name is the name of one of the driver's papers.
bool local_IsDriverPaperName(DdmSession* session, const WCHAR* name) {
  if (!session || !name) return false;
  DdmPaperMatch query{0, 0, 0, const_cast<WCHAR*>(name)};
  DdmPaperMatch match{};
  SHORT status = 0;
  BOOL found = ddm_FindPaper(session, kPaperItem, DDM_FIND_BY_NAME, &query, &match, &status);
  ddm_FreePaperMatch(&match);
  return found != 0;
}

// A spooler form's size in 0.1 mm.
WORD local_FormWidth(const FORM_INFO_1W& f) { return static_cast<WORD>((f.Size.cx + 50) / 100); }
WORD local_FormLength(const FORM_INFO_1W& f) { return static_cast<WORD>((f.Size.cy + 50) / 100); }

// The spooler's forms, freed with the holder.
struct FormList {
  FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  ~FormList() {
    if (forms) GlobalFree(forms);
  }
};

bool local_ListForms(HANDLE printer, FormList* list) {
  DWORD needed = 0;
  return spl_EnumForms(printer, &list->forms, &needed, &list->count) == SPL_FORM_OK;
}

// The result of a form: its number, its size and a copy of its name.
bool local_TakeForm(const FORM_INFO_1W& f, DWORD index, PaperTarget* result) {
  WCHAR* name = local_CopyName(f.pName, 0x7FFF);
  if (f.pName && !name) return false;
  ddm_FreePaperTarget(result);
  result->code = static_cast<WORD>(index + 1);
  result->width = local_FormWidth(f);
  result->length = local_FormLength(f);
  result->name = name;
  return true;
}

void local_TakeUserSize(WORD width, WORD length, PaperTarget* result) {
  ddm_FreePaperTarget(result);
  result->code = PAPER_CODE_USER;
  result->width = width;
  result->length = length;
}

bool local_IsCustomName(DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* name) {
  return ddm_IsCustomFormName(devmode, printerData, name, 1) || ddm_IsCustomFormName(devmode, printerData, name, 2);
}

// The size method; it always decides. Preference: the asked number, the
// asked name, then the first matching form, each with a driver paper's name.
bool local_BySize(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData, HANDLE printer,
                  const PaperTarget* target, DWORD flags, PaperTarget* result) {
  FormList list;
  if (!local_ListForms(printer, &list)) return false;
  long byNumber = -1, byName = -1, first = -1;
  for (DWORD k = 0; k < list.count; ++k) {
    const FORM_INFO_1W& f = list.forms[k];
    SHORT w = static_cast<SHORT>(local_FormWidth(f)), l = static_cast<SHORT>(local_FormLength(f));
    if (!ddm_IsSameSize(static_cast<SHORT>(target->width), static_cast<SHORT>(target->length), w, l)) continue;
    if (!local_IsDriverPaperName(session, f.pName)) continue;
    if (first < 0) first = static_cast<long>(k);
    if (byNumber < 0 && (flags & PAPER_BY_NUMBER) && k + 1 == target->code) byNumber = static_cast<long>(k);
    if (byName < 0 && (flags & PAPER_BY_NAME) && target->name && target->name[0] &&
        local_SameText(f.pName, target->name) && !local_IsCustomName(devmode, printerData, f.pName)) {
      byName = static_cast<long>(k);
    }
  }
  long pick = byNumber >= 0 ? byNumber : byName >= 0 ? byName : first;
  if (pick < 0) {
    local_TakeUserSize(target->width, target->length, result);
    return true;
  }
  return local_TakeForm(list.forms[pick], static_cast<DWORD>(pick), result);
}

// The number or name method: the first form with that number or name, then
// checked against the driver's papers.
bool local_ByNumberOrName(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                          HANDLE printer, const PaperTarget* target, bool byName, PaperTarget* result) {
  if (byName && !target->name) return false;
  FormList list;
  if (!local_ListForms(printer, &list)) return false;
  for (DWORD k = 0; k < list.count; ++k) {
    const FORM_INFO_1W& f = list.forms[k];
    if (byName ? !local_SameText(f.pName, target->name) : k + 1 != target->code) continue;
    if ((f.Flags & FORM_BUILTIN) || local_IsDriverPaperName(session, f.pName)) return local_TakeForm(f, k, result);
    // A form the driver does not know: the driver paper of its size, if any.
    DdmPaperMatch query{0, static_cast<SHORT>(local_FormWidth(f)), static_cast<SHORT>(local_FormLength(f)), nullptr};
    DdmPaperMatch match{};
    SHORT status = 0;
    if (session && ddm_FindPaper(session, kPaperItem, DDM_FIND_BY_SIZE, &query, &match, &status)) {
      PaperTarget again{target->code, target->width, target->length, match.name};
      PaperTarget found{};
      bool ok = ddm_ResolvePaper(session, devmode, printerData, printer, &again, &found, PAPER_BY_NAME) != 0;
      ddm_FreePaperMatch(&match);
      if (!ok) return false;
      ddm_FreePaperTarget(result);
      *result = found;
      return true;
    }
    ddm_FreePaperMatch(&match);
    local_TakeUserSize(local_FormWidth(f), local_FormLength(f), result);
    return true;
  }
  return false;
}

// This driver's devmode: its stamps pass validation.
bool local_IsOwnDevmode(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!devmode) return false;
  for (DDMID id : {DDMID{2}, DDMID{4}, DDMID{5}, DDMID{258}, DDMID{259}}) {
    if (!ddm_ValidateItem(session, id, devmode, printerData, ITEM_OP_VALIDATE)) return false;
  }
  return true;
}

}  // namespace

// ddm_FindCustomPaperSlot: the custom slot whose paper code equals value.
// Returns 1 with the slot's DDMIDs and default name, 0 otherwise.
BOOL ddm_FindCustomPaperSlot(const void* value, WORD type, DDMID* widthId, DDMID* lengthId, DDMID* nameId,
                             WCHAR* nameBuffer) {
  if (!value) return FALSE;
  // A word names its slot directly (the codes are distinct); it is then
  // compared as every slot is.
  int first = 0, end = kSlotCount;
  if (type == CMN_TYPE_WORD) {
    WORD word = 0;
    memcpy(&word, value, sizeof word);
    const WORD index = cmn_CustomPaperToIndex(word);
    if (index == 0xFFFF || index >= kSlotCount) return FALSE;
    first = index;
    end = index + 1;
  }
  for (int slot = first; slot < end; ++slot) {
    LONG code = cmn_IndexToCustomPaper(slot);
    DdmValue holder{};
    if (!val_Copy(type, &holder, &code) || val_Compare(type, value, &holder) != 0) continue;
    if (widthId) *widthId = static_cast<DDMID>(kSlotWidth + slot);
    if (lengthId) *lengthId = static_cast<DDMID>(kSlotLength + slot);
    if (nameId) *nameId = static_cast<DDMID>(kSlotName + slot);
    if (nameBuffer && !local_SlotDefaultName(slot, nameBuffer)) return FALSE;
    return TRUE;
  }
  return FALSE;
}

// ddm_GetCustomPaper: a custom slot's paper as the settings hold it.
// Returns 1 with entry filled (name points into the settings), else 0.
BOOL ddm_GetCustomPaper(DriverDevmode* devmode, PrinterDataBuffer* printerData, const void* value, WORD type,
                        CustomPaperEntry* entry, WCHAR* nameBuffer) {
  if (!entry) return FALSE;
  DDMID w = 0, l = 0, n = 0;
  if (!ddm_FindCustomPaperSlot(value, type, &w, &l, &n, nameBuffer)) return FALSE;
  DdmValue vw{}, vl{}, vn{};
  WORD tw = 0, tl = 0, tn = 0;
  if (!local_Read(w, devmode, printerData, &tw, &vw) || !local_Read(l, devmode, printerData, &tl, &vl) ||
      !local_Read(n, devmode, printerData, &tn, &vn)) {
    return FALSE;
  }
  entry->paperCode = static_cast<WORD>(cmn_IndexToCustomPaper(w - kSlotWidth));
  entry->width = static_cast<WORD>(val_GetUInt(tw, &vw));
  entry->length = static_cast<WORD>(val_GetUInt(tl, &vl));
  entry->name = tn == CMN_TYPE_WSTR ? vn.text : nullptr;
  entry->widthType = tw;
  entry->lengthType = tl;
  entry->nameType = tn;
  return TRUE;
}

// ddm_IsCustomFormName: whether name begins with a custom slot's name.
// mode: 1 current names, 2 default names. Returns 1, or 0.
BOOL ddm_IsCustomFormName(DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR* name, int mode) {
  if (!name || (mode != 1 && mode != 2)) return FALSE;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    WCHAR defaultName[PAPER_SLOT_NAME_CHARS] = {};
    const WCHAR* slotName = defaultName;
    if (mode == 1) {
      DdmValue v{};
      WORD type = 0;
      if (!local_Read(static_cast<DDMID>(kSlotName + slot), devmode, printerData, &type, &v) ||
          type != CMN_TYPE_WSTR) {
        return FALSE;
      }
      slotName = v.text;
    } else if (!local_SlotDefaultName(slot, defaultName)) {
      return FALSE;
    }
    // An empty slot name names no paper; it would match every form.
    if (slotName && slotName[0] && local_BeginsWith(name, slotName)) return TRUE;
  }
  return FALSE;
}

// ddm_FreePaperTarget: frees a target's name.
// target: null is ignored.
void ddm_FreePaperTarget(PaperTarget* target) {
  if (!target) return;
  if (target->name) GlobalFree(target->name);
  target->name = nullptr;
}

// ddm_ResolvePaper: the form or paper of a target by the flags' methods.
// Returns 1 with *result (owned name or null), else 0 with *result cleared.
BOOL ddm_ResolvePaper(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData, HANDLE printer,
                      const PaperTarget* target, PaperTarget* result, DWORD flags) {
  if (!result) return FALSE;
  *result = PaperTarget{};
  if (!target || !(flags & kAnyMethod)) return FALSE;
  if (target->code == PAPER_CODE_USER && target->width && target->length) flags = PAPER_BY_SIZE | PAPER_BY_SIZE_ALT;
  *result = PaperTarget{target->code, target->width, target->length, nullptr};
  if (target->name) {
    result->name = local_CopyName(target->name, kTargetNameChars);
    if (!result->name) return FALSE;
  }
  bool ok = false;
  if ((flags & (PAPER_BY_SIZE | PAPER_BY_SIZE_ALT)) && target->width && target->length) {
    ok = local_BySize(session, devmode, printerData, printer, target, flags, result);
  } else {
    ok = ((flags & PAPER_BY_NUMBER) &&
          local_ByNumberOrName(session, devmode, printerData, printer, target, false, result)) ||
         ((flags & PAPER_BY_NAME) && local_ByNumberOrName(session, devmode, printerData, printer, target, true, result));
  }
  if (!ok) {
    ddm_FreePaperTarget(result);
    *result = PaperTarget{};
    return FALSE;
  }
  return TRUE;
}

// ddm_FixPaperSelection: resolves the source's paper into the written devmode.
// target: null writes into the source. Returns 1 or 0.
BOOL ddm_FixPaperSelection(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                           PrinterDataBuffer* printerData, HANDLE printer, DWORD flags) {
  if (!source) return FALSE;
  DdmValue vLength{}, vWidth{}, vCode{}, vName{};
  WORD tLength = 0, tWidth = 0, tCode = 0, tName = 0;
  if (!local_Read(kPaperLength, source, printerData, &tLength, &vLength) ||
      !local_Read(kPaperWidth, source, printerData, &tWidth, &vWidth) ||
      !local_Read(kPaperItem, source, printerData, &tCode, &vCode) ||
      !local_Read(kFormName, source, printerData, &tName, &vName)) {
    return FALSE;
  }
  DriverDevmode* written = target ? target : source;
  bool useSizeFields = false;
  DriverDevmode* flagFrom = local_IsOwnDevmode(session, source, printerData)    ? source
                            : local_IsOwnDevmode(session, written, printerData) ? written
                                                                                : nullptr;
  if (flagFrom) {
    DdmValue v{};
    WORD t = 0;
    useSizeFields = local_Read(kUseSizeFields, flagFrom, printerData, &t, &v) && val_GetUInt(t, &v) != 0;
  }
  PaperTarget asked{static_cast<WORD>(val_GetUInt(tCode, &vCode)), static_cast<WORD>(val_GetUInt(tWidth, &vWidth)),
                    static_cast<WORD>(val_GetUInt(tLength, &vLength)),
                    tName == CMN_TYPE_WSTR ? const_cast<WCHAR*>(vName.text) : nullptr};
  PaperTarget found{};
  if (!ddm_ResolvePaper(session, source, printerData, printer, &asked, &found, flags)) {
    if (target) return TRUE;
    return ddm_CopyPaperFromPrinterDefaults(session, printer, source, printerData);
  }
  bool ok = local_WriteNumber(kPaperLength, written, printerData, tLength, found.length) &&
            local_WriteNumber(kPaperWidth, written, printerData, tWidth, found.width) &&
            local_WriteNumber(kPaperItem, written, printerData, tCode, found.code) &&
            (!found.name || local_WriteText(kFormName, written, printerData, found.name));
  if (ok) {
    DdmValue vFields{}, vSourceFields{};
    WORD tFields = 0, tSourceFields = 0;
    ok = local_Read(kFields, written, printerData, &tFields, &vFields) &&
         local_Read(kFields, source, printerData, &tSourceFields, &vSourceFields);
    if (ok) {
      DWORD fields = val_GetUInt(tFields, &vFields) | (val_GetUInt(tSourceFields, &vSourceFields) & (kDmFormName | kDmPaperSize));
      if (useSizeFields) fields |= kDmPaperSizes;
      if (found.code == PAPER_CODE_USER) fields = (fields & ~kDmFormName) | kDmPaperSizes;
      ok = local_WriteNumber(kFields, written, printerData, tFields, static_cast<LONG>(fields));
    }
  }
  ddm_FreePaperTarget(&found);
  return ok ? TRUE : FALSE;
}

// ddm_SyncFormName: derives dmFormName from the paper code and fixes the
// selection. Returns 1 or 0 (also for a code that is no driver paper).
BOOL ddm_SyncFormName(DdmSession* session, HANDLE printer, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  DdmValue vCode{}, vName{};
  WORD tCode = 0, tName = 0;
  if (!local_Read(kPaperItem, devmode, printerData, &tCode, &vCode) ||
      !local_Read(kFormName, devmode, printerData, &tName, &vName)) {
    return FALSE;
  }
  WCHAR slotName[PAPER_SLOT_NAME_CHARS] = {};
  if (ddm_FindCustomPaperSlot(&vCode, tCode, nullptr, nullptr, nullptr, slotName)) {
    if (!local_WriteText(kFormName, devmode, printerData, slotName)) return FALSE;
    return ddm_FixPaperSelection(session, nullptr, devmode, printerData, printer, PAPER_BY_NAME);
  }
  DWORD code = val_GetUInt(tCode, &vCode);
  if (code != 0 && (spl_GetFormFlags(printer, code) & FORM_BUILTIN)) {
    return ddm_FixPaperSelection(session, nullptr, devmode, printerData, printer, PAPER_BY_NUMBER);
  }
  DdmPaperMatch query{static_cast<WORD>(code), 0, 0, nullptr};
  DdmPaperMatch match{};
  SHORT status = 0;
  if (!ddm_FindPaper(session, kPaperItem, DDM_FIND_BY_CODE, &query, &match, &status)) return FALSE;
  bool ok = local_WriteText(kFormName, devmode, printerData, match.name);
  ddm_FreePaperMatch(&match);
  if (!ok) return FALSE;
  return ddm_FixPaperSelection(session, nullptr, devmode, printerData, printer, PAPER_BY_NAME);
}

// ddm_CopyPaperFromPrinterDefaults: DDMIDs 8, 9, 10, 19 from the printer's
// default devmode. Returns 1, or 0 at the first failure.
BOOL ddm_CopyPaperFromPrinterDefaults(DdmSession*, HANDLE printer, DriverDevmode* devmode,
                                      PrinterDataBuffer* printerData) {
  if (!devmode) return FALSE;
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
  if (!info) return FALSE;
  BOOL ok = FALSE;
  // An outside devmode is read through a zeroed full-size copy of at most
  // its own bytes.
  BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, DDM_FULL_DEVMODE_BYTES));
  if (copy && info->pDevMode) {
    DWORD bytes = static_cast<DWORD>(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
    if (bytes > DDM_FULL_DEVMODE_BYTES) bytes = DDM_FULL_DEVMODE_BYTES;
    memcpy(copy, info->pDevMode, bytes);
    auto* defaults = reinterpret_cast<DriverDevmode*>(copy);
    ok = TRUE;
    for (DDMID id : {kPaperItem, kPaperLength, kPaperWidth, kFormName}) {
      DdmValue v{};
      WORD type = 0;
      if (!local_Read(id, defaults, printerData, &type, &v) || !ddm_SetValueChecked(id, devmode, printerData, -1, type, &v)) {
        ok = FALSE;
        break;
      }
    }
  }
  if (copy) GlobalFree(copy);
  GlobalFree(info);
  return ok;
}
