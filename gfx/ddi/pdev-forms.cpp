// Paper and form geometry: the spooler's forms, the paper records of the
// settings database, and the logical and physical forms of a context.
// Forms are kept in 1/18432 inch; the database and the spooler give 0.1 mm
// and micrometres.
#include <cstring>

#include "common/fmap.h"
#include "pdev.h"

namespace {

constexpr int kPaperType = 10;
constexpr WORD kFirstCustomCode = 262;
constexpr SHORT kSamePaper = 267;

bool local_IsCustomCode(WORD code) { return (code >= 262 && code <= 266) || (code >= 287 && code <= 301); }

LONG local_TenthsToUnits(LONG tenths) { return len_MicronsToUnits(tenths * 100); }

LONG local_UnitsToTenths(LONG units) { return (len_UnitsToMicrons(static_cast<ULONG>(units)) + 50) / 100; }

SHORT local_MicronsToTenths(LONG microns) { return static_cast<SHORT>((microns + 50) / 100); }

void local_SetName(FormGeometry* form, const WCHAR* name) {
  memset(form->name, 0, sizeof form->name);
  for (size_t i = 0; name && name[i] && i < 31; ++i) form->name[i] = name[i];
}

bool local_SameText(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  size_t i = 0;
  while (a[i] && a[i] == b[i]) ++i;
  return a[i] == b[i];
}

DddSizePair local_Size(const DddRecord* record) {
  DddSizePair p{0, 0};
  ddd_GetPaperSizeField(record, &p);
  return p;
}

// A paper of one size stores no maximum (0, 0): its maximum is its size.
DddSizePair local_MaxSize(const DddRecord* record) {
  DddSizePair p{0, 0};
  ddd_GetPaperMaxSizeField(record, &p);
  if (p.first == 0 && p.second == 0) return local_Size(record);
  return p;
}

// A record whose width equals its maximum width has a fixed size.
bool local_IsFixed(const DddRecord* record) { return local_Size(record).first == local_MaxSize(record).first; }

void local_FreeRecord(DddRecord** record) {
  if (*record) ddd_FreeRecord(record, -1);
  *record = nullptr;
}

BOOL local_FullPage(PdevContext* context) { return pdev_GetEffective(context, 383) == 1; }

// Reads the spooler's forms; the caller frees the block with GlobalFree.
int local_EnumForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* count) {
  *forms = nullptr;
  *count = 0;
  DWORD needed = 0, returned = 0;
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned)) return SPL_GEO_SPOOLER;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return SPL_GEO_SPOOLER;
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, needed));
  if (!block) return SPL_GEO_BAD;
  if (!EnumFormsW(printer, 1, block, needed, &needed, &returned) || returned == 0) {
    GlobalFree(block);
    return SPL_GEO_SPOOLER;
  }
  *forms = reinterpret_cast<FORM_INFO_1W*>(block);
  *count = returned;
  return SPL_GEO_OK;
}

void local_Geometry(const FORM_INFO_1W& form, SHORT out[6]) {
  out[0] = local_MicronsToTenths(form.Size.cx);
  out[1] = local_MicronsToTenths(form.Size.cy);
  out[2] = local_MicronsToTenths(form.ImageableArea.left);
  out[3] = local_MicronsToTenths(form.ImageableArea.top);
  out[4] = local_MicronsToTenths(form.ImageableArea.right);
  out[5] = local_MicronsToTenths(form.ImageableArea.bottom);
}

// The margin pairs of the paper record of code 262 aligned to table 10.
BOOL local_AlignedMargins(PdevContext* context, SHORT length, SHORT width, LONG* left, LONG* top, LONG* right,
                          LONG* bottom) {
  DddRecord* custom = nullptr;
  if (pdev_FindPaperByCode(context->mainFile, context->linkedFile, kFirstCustomCode, &custom) != 0) return FALSE;
  DddSizePair lt{}, rb{};
  BOOL ok = pdev_GetPaperMargins(custom, local_FullPage(context), &lt, &rb);
  local_FreeRecord(&custom);
  if (!ok) return FALSE;
  LONG r = rb.first, b = rb.second;
  WORD n = static_cast<WORD>(context->mainFile ? ddd_GetTableValue(context->mainFile, 10, 2, 0) : 0);
  if (n > 1) {
    r += static_cast<WORD>(width) % n;
    b += static_cast<WORD>(length) % n;
  }
  *left = lt.first;
  *top = lt.second;
  *right = r;
  *bottom = b;
  return TRUE;
}

}  // namespace

// ----------------------------------------------------------- spooler forms

// spl_GetFormGeometry: a form's size and imageable area in 0.1 mm, by name
// (when given) or by 1-based index. Returns 1, 2 not found, 3 spooler
// failure, 10 bad argument or no memory.
int spl_GetFormGeometry(HANDLE printer, const WCHAR* name, DWORD index, SHORT out[6]) {
  if (!printer || !out) return SPL_GEO_BAD;
  if (name) {
    DWORD needed = 0;
    if (GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed)) return SPL_GEO_SPOOLER;
    DWORD error = GetLastError();
    if (error == ERROR_INVALID_FORM_NAME) return SPL_GEO_NOT_FOUND;
    if (error != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(FORM_INFO_1W)) return SPL_GEO_SPOOLER;
    BYTE* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, needed));
    if (!block) return SPL_GEO_BAD;
    int result = SPL_GEO_SPOOLER;
    if (GetFormW(printer, const_cast<LPWSTR>(name), 1, block, needed, &needed)) {
      local_Geometry(*reinterpret_cast<FORM_INFO_1W*>(block), out);
      result = SPL_GEO_OK;
    }
    GlobalFree(block);
    return result;
  }
  FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  int s = local_EnumForms(printer, &forms, &count);
  if (s != SPL_GEO_OK) return s;
  int result = SPL_GEO_NOT_FOUND;
  if (index >= 1 && index <= count) {
    local_Geometry(forms[index - 1], out);
    result = SPL_GEO_OK;
  }
  GlobalFree(forms);
  return result;
}

// spl_FindBuiltinFormByName: the 1-based index of the first form of exactly
// this name when it is built in; else 0.
DWORD spl_FindBuiltinFormByName(HANDLE printer, const WCHAR* name) {
  if (!printer || !name) return 0;
  FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  if (local_EnumForms(printer, &forms, &count) != SPL_GEO_OK) return 0;
  DWORD found = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (local_SameText(forms[i].pName, name)) {
      if (forms[i].Flags & FORM_BUILTIN) found = i + 1;
      break;
    }
  }
  GlobalFree(forms);
  return found;
}

// spl_GetFormByIndex: an allocated copy of form index (1-based): its
// FORM_INFO_1W followed by its name (32 characters). Free with GlobalFree.
// Returns 1, 2, 3 or 10 as spl_GetFormGeometry.
int spl_GetFormByIndex(HANDLE printer, DWORD index, BYTE** out) {
  if (!out) return SPL_GEO_BAD;
  *out = nullptr;
  if (!printer) return SPL_GEO_BAD;
  FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  int s = local_EnumForms(printer, &forms, &count);
  if (s != SPL_GEO_OK) return s;
  int result = SPL_GEO_NOT_FOUND;
  if (index >= 1 && index <= count) {
    constexpr size_t kNameChars = 48;
    BYTE* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(FORM_INFO_1W) + kNameChars * 2));
    if (!block) {
      result = SPL_GEO_BAD;
    } else {
      FORM_INFO_1W copy = forms[index - 1];
      WCHAR* name = reinterpret_cast<WCHAR*>(block + sizeof(FORM_INFO_1W));
      for (size_t i = 0; copy.pName && copy.pName[i] && i + 1 < kNameChars; ++i) name[i] = copy.pName[i];
      copy.pName = name;
      memcpy(block, &copy, sizeof copy);
      *out = block;
      result = SPL_GEO_OK;
    }
  }
  GlobalFree(forms);
  return result;
}

// spl_GetForm: the allocated FORM_INFO_1W of a form by name (GlobalFree).
// Returns 1, 2, 3 or 10 as spl_GetFormGeometry.
int spl_GetForm(HANDLE printer, const WCHAR* name, FORM_INFO_1W** out) {
  if (!out) return SPL_GEO_BAD;
  *out = nullptr;
  if (!printer || !name) return SPL_GEO_BAD;
  DWORD needed = 0;
  if (GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed)) return SPL_GEO_SPOOLER;
  if (GetLastError() == ERROR_INVALID_FORM_NAME) return SPL_GEO_NOT_FOUND;
  if (needed < sizeof(FORM_INFO_1W)) return SPL_GEO_SPOOLER;
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, needed));
  if (!block) return SPL_GEO_BAD;
  if (!GetFormW(printer, const_cast<LPWSTR>(name), 1, block, needed, &needed)) {
    GlobalFree(block);
    return SPL_GEO_SPOOLER;
  }
  *out = reinterpret_cast<FORM_INFO_1W*>(block);
  return SPL_GEO_OK;
}

// ------------------------------------------------------------ paper records

// pdev_FindPaperByName: the first paper record whose name equals the form's.
// Returns 0 with *out, else the lookup's status (2 not found).
int pdev_FindPaperByName(DddFile* main, DddFile* linked, const FormGeometry* form, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!main || !form) return DDD_ERR_BAD;
  for (DWORD i = 1;; ++i) {
    DddRecord* record = nullptr;
    int s = ddd_GetNthRecord(DDD_PARSE_FULL, main, linked, kPaperType, i, &record);
    if (s != DDD_OK) return s;
    const WCHAR* text = nullptr;
    ddd_GetRecordText(record, &text);
    if (local_SameText(text ? text : u"", form->name)) {
      *out = record;
      return DDD_OK;
    }
    local_FreeRecord(&record);
  }
}

// pdev_FindPaperByCode: the paper record of a paper code; 0 gives 1.
int pdev_FindPaperByCode(DddFile* main, DddFile* linked, DWORD code, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!main || code == 0 || code > 0xFFFF) return DDD_ERR_BAD;
  return ddd_GetRecordByKey(DDD_PARSE_FULL, main, linked, kPaperType, static_cast<WORD>(code), 0, out);
}

// pdev_FindPaperBySize: the first fixed paper record (custom codes skipped)
// within 10 (0.1 mm) of width x length (1/18432 inch) in both directions.
int pdev_FindPaperBySize(DddFile* main, DddFile* linked, LONG width, LONG length, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!main) return DDD_ERR_BAD;
  const LONG w = local_UnitsToTenths(width), l = local_UnitsToTenths(length);
  for (DWORD i = 1;; ++i) {
    DddRecord* record = nullptr;
    int s = ddd_GetNthRecord(DDD_PARSE_FULL, main, linked, kPaperType, i, &record);
    if (s != DDD_OK) return s;
    if (!local_IsCustomCode(record->key)) {
      DddSizePair size = local_Size(record);
      LONG dw = size.first - w, dl = size.second - l;
      if (dw >= -10 && dw <= 10 && dl >= -10 && dl <= 10) {
        *out = record;
        return DDD_OK;
      }
    }
    local_FreeRecord(&record);
  }
}

// pdev_FindDefaultPaper: the paper record of the database's default paper size.
int pdev_FindDefaultPaper(DddFile* main, DddFile* linked, DddRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  void* value = nullptr;
  WORD type = 0;
  int s = ddd_GetDefaultValue(main, linked, 8, &value, &type);
  if (s != DDD_OK) return s;
  WORD code = 0;
  memcpy(&code, value, sizeof code);
  ddd_FreeMemory(value);
  return pdev_FindPaperByCode(main, linked, code, out);
}

// pdev_IsCustomSizePaper: 1 when the size pair differs from the maximum pair.
BOOL pdev_IsCustomSizePaper(const DddRecord* record) {
  if (!record) return FALSE;
  DddSizePair a = local_Size(record), b = local_MaxSize(record);
  return a.first != b.first || a.second != b.second;
}

// pdev_PaperRangeContains: 1 when width x length (1/18432 inch) lies within
// the record's minimum and maximum sizes.
BOOL pdev_PaperRangeContains(const DddRecord* record, LONG width, LONG length) {
  if (!record) return FALSE;
  DddSizePair a = local_Size(record), b = local_MaxSize(record);
  return local_TenthsToUnits(a.first) <= width && width <= local_TenthsToUnits(b.first) &&
         local_TenthsToUnits(a.second) <= length && length <= local_TenthsToUnits(b.second);
}

// pdev_PaperSmallerThan: 0 when the paper is at least as wide and as long
// as width x length (1/18432 inch), else 1.
BOOL pdev_PaperSmallerThan(const DddRecord* record, LONG width, LONG length) {
  if (!record) return TRUE;
  DddSizePair a = local_Size(record);
  return local_TenthsToUnits(a.first) >= width && local_TenthsToUnits(a.second) >= length ? FALSE : TRUE;
}

// pdev_HasDevicePaperCode: 1 when the record has a device paper code (paper
// word 1 other than 0xFFFF).
BOOL pdev_HasDevicePaperCode(const DddRecord* record) {
  if (!record || record->type != kPaperType) return FALSE;
  return static_cast<const DddPaperRecord*>(record)->word1 != 0xFFFF;
}

// pdev_GetPaperMargins: the margin pairs (left, top) and (right, bottom);
// with full page both read as 0. Returns 1 / 0 (no record or no margins).
BOOL pdev_GetPaperMargins(const DddRecord* record, BOOL fullPage, DddSizePair* leftTop, DddSizePair* rightBottom) {
  if (!record || !leftTop || !rightBottom) return FALSE;
  if (ddd_GetPaperMarginFields(record, leftTop, rightBottom) != 0) return FALSE;
  if (fullPage) *leftTop = *rightBottom = DddSizePair{0, 0};
  return TRUE;
}

// ------------------------------------------------------------------- forms

// pdev_FillFormFromPaper: the form takes the record's name, size and margins
// (none with full page) and keeps the record. Returns 1 / 0.
BOOL pdev_FillFormFromPaper(DddRecord* record, FormGeometry* form, BOOL fullPage) {
  if (!record || !form) return FALSE;
  DddSizePair lt{}, rb{};
  if (!pdev_GetPaperMargins(record, fullPage, &lt, &rb)) return FALSE;
  const WCHAR* text = nullptr;
  ddd_GetRecordText(record, &text);
  local_SetName(form, text);
  DddSizePair size = local_Size(record);
  form->paperWidth = local_TenthsToUnits(size.first);
  form->paperLength = local_TenthsToUnits(size.second);
  form->imageLeft = local_TenthsToUnits(lt.first);
  form->imageTop = local_TenthsToUnits(lt.second);
  form->imageRight = form->paperWidth - local_TenthsToUnits(rb.first);
  form->imageBottom = form->paperLength - local_TenthsToUnits(rb.second);
  form->paper = record;
  form->landscape = 0;
  return TRUE;
}

// pdev_FillMarginsForSize: the record's margins on a paper of width x length
// (0.1 mm). Returns 1 / 0.
BOOL pdev_FillMarginsForSize(FormGeometry* form, SHORT width, SHORT length, const DddRecord* record, BOOL fullPage) {
  if (!form) return FALSE;
  DddSizePair lt{}, rb{};
  if (!pdev_GetPaperMargins(record, fullPage, &lt, &rb)) return FALSE;
  form->imageLeft = local_TenthsToUnits(lt.first);
  form->imageTop = local_TenthsToUnits(lt.second);
  form->imageRight = local_TenthsToUnits(width - rb.first);
  form->imageBottom = local_TenthsToUnits(length - rb.second);
  return TRUE;
}

// pdev_FillMarginsAligned: margins of the custom paper for a paper of
// width x length (0.1 mm), the right and bottom margins grown to the
// database's alignment. Returns 1 / 0.
BOOL pdev_FillMarginsAligned(SHORT length, SHORT width, PdevContext* context, FormGeometry* form) {
  if (!context || !form) return FALSE;
  LONG left = 0, top = 0, right = 0, bottom = 0;
  if (!local_AlignedMargins(context, length, width, &left, &top, &right, &bottom)) return FALSE;
  form->imageLeft = local_TenthsToUnits(left);
  form->imageTop = local_TenthsToUnits(top);
  form->imageRight = local_TenthsToUnits(width - right);
  form->imageBottom = local_TenthsToUnits(length - bottom);
  return TRUE;
}

// pdev_FillFromDefaultPaper: size and margins of the default paper; the
// record is not kept. Returns 1 / 0.
BOOL pdev_FillFromDefaultPaper(FormGeometry* form, PdevContext* context) {
  if (!form || !context) return FALSE;
  DddRecord* record = nullptr;
  if (pdev_FindDefaultPaper(context->mainFile, context->linkedFile, &record) != 0) return FALSE;
  DddSizePair size = local_Size(record);
  form->paperWidth = local_TenthsToUnits(size.first);
  form->paperLength = local_TenthsToUnits(size.second);
  BOOL ok = pdev_FillMarginsForSize(form, size.first, size.second, record, local_FullPage(context));
  local_FreeRecord(&record);
  return ok;
}

// pdev_FixFormName: a form whose paper code is a built-in form's index takes
// that form's name.
void pdev_FixFormName(PdevContext* context, FormGeometry* form) {
  if (!context || !form || !form->paper) return;
  BYTE* copy = nullptr;
  if (spl_GetFormByIndex(context->printer, form->paper->key, &copy) != SPL_GEO_OK) return;
  FORM_INFO_1W info{};
  memcpy(&info, copy, sizeof info);
  if (info.Flags & FORM_BUILTIN) local_SetName(form, info.pName);
  GlobalFree(copy);
}

void pdev_FreeFormPaper(FormGeometry* form) {
  if (form && form->paper) local_FreeRecord(&form->paper);
}

namespace {

// The paper record of a form name: by built-in index, else by name.
int local_PaperOfName(PdevContext* context, const FormGeometry* form, DddRecord** out) {
  *out = nullptr;
  DWORD builtin = spl_FindBuiltinFormByName(context->printer, form->name);
  if (builtin && pdev_FindPaperByCode(context->mainFile, context->linkedFile, builtin, out) == DDD_OK) return DDD_OK;
  return pdev_FindPaperByName(context->mainFile, context->linkedFile, form, out);
}

// Step 1 of the logical form: a spooler form named by dmFormName.
// Returns 1 done, 0 failed, 2 not found (go on).
int local_LogicalByFormName(FormGeometry* form, PdevContext* context) {
  WCHAR name[33] = {};
  memcpy(name, context->settings + DMO_FORM_NAME, 32 * sizeof(WCHAR));
  SHORT geo[6] = {};
  int s = spl_GetFormGeometry(context->printer, name, 0, geo);
  if (s == SPL_GEO_NOT_FOUND) return 2;
  if (s != SPL_GEO_OK) return 0;
  local_SetName(form, name);
  form->paperWidth = local_TenthsToUnits(geo[0]);
  form->paperLength = local_TenthsToUnits(geo[1]);
  DddRecord* record = nullptr;
  int r = local_PaperOfName(context, form, &record);
  if (r == DDD_ERR_NOT_FOUND) return pdev_FillMarginsAligned(geo[1], geo[0], context, form) ? 1 : 0;
  if (r != DDD_OK) return 0;
  BOOL ok = FALSE;
  if (local_IsFixed(record)) {
    ok = pdev_FillMarginsForSize(form, geo[0], geo[1], record, local_FullPage(context));
  } else {
    ok = pdev_FillMarginsAligned(geo[1], geo[0], context, form);
  }
  if (!ok) {
    local_FreeRecord(&record);
    return 0;
  }
  form->paper = record;
  form->fromDefaultPaper = 0;
  return 1;
}

}  // namespace

// pdev_ResolveLogicalForm: the paper as the devmode names it: a spooler form
// by name, a paper code, or a custom size. Returns 1 / 0.
BOOL pdev_ResolveLogicalForm(FormGeometry* form, PdevContext* context) {
  if (!form || !context) return FALSE;
  const DWORD fields = pdev_GetDmDword(context, DMO_FIELDS);
  const BOOL fullPage = local_FullPage(context);
  if (fields & DM_FORMNAME) {
    int s = local_LogicalByFormName(form, context);
    if (s != 2) return s == 1;
  }
  if (!(fields & (DM_PAPERLENGTH | DM_PAPERWIDTH))) {
    if (fields & DM_PAPERSIZE) {
      const WORD code = static_cast<WORD>(pdev_GetDmShort(context, DMO_PAPER_SIZE));
      DddRecord* record = nullptr;
      pdev_FindPaperByCode(context->mainFile, context->linkedFile, code, &record);
      if (record && local_IsFixed(record)) {
        if (!pdev_FillFormFromPaper(record, form, fullPage)) {
          local_FreeRecord(&record);
          return FALSE;
        }
        pdev_FixFormName(context, form);
        return TRUE;
      }
      SHORT geo[6] = {};
      int s = spl_GetFormGeometry(context->printer, nullptr, code, geo);
      if (s == SPL_GEO_OK) {
        local_SetName(form, nullptr);
        form->paperWidth = local_TenthsToUnits(geo[0]);
        form->paperLength = local_TenthsToUnits(geo[1]);
        if (!pdev_FillMarginsAligned(geo[1], geo[0], context, form)) {
          local_FreeRecord(&record);
          return FALSE;
        }
        form->paper = record;
        form->fromDefaultPaper = 0;
        return TRUE;
      }
      local_FreeRecord(&record);
      if (s != SPL_GEO_NOT_FOUND) return FALSE;
    }
    return pdev_FillFromDefaultPaper(form, context);
  }
  const SHORT width = pdev_GetDmShort(context, DMO_PAPER_WIDTH);
  const SHORT length = pdev_GetDmShort(context, DMO_PAPER_LENGTH);
  form->paperWidth = local_TenthsToUnits(width);
  form->paperLength = local_TenthsToUnits(length);
  DddRecord* record = nullptr;
  int s = pdev_FindPaperBySize(context->mainFile, context->linkedFile, form->paperWidth, form->paperLength, &record);
  if (s == DDD_ERR_NOT_FOUND) {
    local_SetName(form, nullptr);
    return pdev_FillMarginsAligned(length, width, context, form);
  }
  if (s != DDD_OK) return FALSE;
  if (local_IsFixed(record)) {
    if (!pdev_FillFormFromPaper(record, form, fullPage)) {
      local_FreeRecord(&record);
      return FALSE;
    }
    pdev_FixFormName(context, form);
    return TRUE;
  }
  if (!pdev_FillMarginsAligned(length, width, context, form)) {
    local_FreeRecord(&record);
    return FALSE;
  }
  form->paper = record;
  return TRUE;
}

namespace {

// The physical form becomes a copy of the logical one with its own record.
void local_CopyLogical(FormGeometry* physical, const FormGeometry* logical, DddRecord* record) {
  *physical = *logical;
  physical->paper = record;
  physical->fromDefaultPaper = 0;
}

BOOL local_PhysicalFromDefault(PdevContext* context, FormGeometry* physical) {
  DddRecord* record = nullptr;
  if (pdev_FindDefaultPaper(context->mainFile, context->linkedFile, &record) != 0) return FALSE;
  if (!pdev_FillFormFromPaper(record, physical, local_FullPage(context))) {
    local_FreeRecord(&record);
    return FALSE;
  }
  pdev_FixFormName(context, physical);
  physical->fromDefaultPaper = 1;
  return TRUE;
}

// Step 1 of the physical form: the output paper of setting 262.
// Returns 1 done, 0 failed, 2 go on.
int local_PhysicalByOutputPaper(PdevContext* context, FormGeometry* physical, SHORT c) {
  DddRecord* record = nullptr;
  int s = pdev_FindPaperByCode(context->mainFile, context->linkedFile, static_cast<WORD>(c), &record);
  if (s == DDD_ERR_NOT_FOUND || (s == DDD_ERR_BAD && c <= 0)) return 2;
  if (s != DDD_OK) return 0;
  SHORT geo[6] = {};
  int f = SPL_GEO_NOT_FOUND;
  BYTE* builtin = nullptr;
  if (spl_GetFormByIndex(context->printer, static_cast<DWORD>(c), &builtin) == SPL_GEO_OK) {
    FORM_INFO_1W info{};
    memcpy(&info, builtin, sizeof info);
    if (info.Flags & FORM_BUILTIN) f = spl_GetFormGeometry(context->printer, nullptr, static_cast<DWORD>(c), geo);
    GlobalFree(builtin);
  }
  if (f != SPL_GEO_OK) {
    const WCHAR* text = nullptr;
    ddd_GetRecordText(record, &text);
    f = spl_GetFormGeometry(context->printer, text ? text : u"", 0, geo);
  }
  if (f == SPL_GEO_OK) {
    physical->paperWidth = local_TenthsToUnits(geo[0]);
    physical->paperLength = local_TenthsToUnits(geo[1]);
    if (!pdev_FillMarginsForSize(physical, geo[0], geo[1], record, local_FullPage(context))) {
      local_FreeRecord(&record);
      return 0;
    }
    const WCHAR* text = nullptr;
    ddd_GetRecordText(record, &text);
    local_SetName(physical, text);
    physical->fromDefaultPaper = 0;
    physical->paper = record;
    pdev_FixFormName(context, physical);
    return 1;
  }
  if (f == SPL_GEO_NOT_FOUND) {
    if (!pdev_IsCustomSizePaper(record)) {
      if (!pdev_FillFormFromPaper(record, physical, local_FullPage(context))) {
        local_FreeRecord(&record);
        return 0;
      }
      pdev_FixFormName(context, physical);
      return 1;
    }
    local_FreeRecord(&record);
    return 2;
  }
  local_FreeRecord(&record);
  return 0;
}

}  // namespace

// pdev_ResolvePhysicalForm: the paper the device feeds, from setting 262 or
// the logical form. Returns 1 / 0.
BOOL pdev_ResolvePhysicalForm(PdevContext* context, FormGeometry* logical, FormGeometry* physical) {
  if (!context || !logical || !physical) return FALSE;
  const SHORT c = static_cast<SHORT>(pdev_GetOption16(context, 262));
  if (c != kSamePaper) {
    int s = local_PhysicalByOutputPaper(context, physical, c);
    if (s != 2) return s == 1;
  }
  DddRecord* record = nullptr;
  int s = local_PaperOfName(context, logical, &record);
  if (s == DDD_OK) {
    if (!pdev_HasDevicePaperCode(record)) {
      DddRecord* fallback = nullptr;
      if (pdev_FindDefaultPaper(context->mainFile, context->linkedFile, &fallback) != 0) {
        local_FreeRecord(&record);
        return FALSE;
      }
      if (!pdev_PaperSmallerThan(fallback, logical->paperWidth, logical->paperLength)) {
        local_FreeRecord(&record);
        // The device feeds the default paper: the form takes its sizes, or
        // the page would start on a sheet of 0 x 0.
        if (!pdev_FillFormFromPaper(fallback, physical, local_FullPage(context))) {
          local_FreeRecord(&fallback);
          return FALSE;
        }
        physical->paper = fallback;
        physical->fromDefaultPaper = 1;
        return TRUE;
      }
      local_FreeRecord(&fallback);
      local_FreeRecord(&record);
      return local_PhysicalFromDefault(context, physical);
    }
    if (!pdev_IsCustomSizePaper(record) ||
        pdev_PaperRangeContains(record, logical->paperWidth, logical->paperLength)) {
      local_CopyLogical(physical, logical, record);
      return TRUE;
    }
    local_FreeRecord(&record);
  } else if (s != DDD_ERR_NOT_FOUND) {
    return FALSE;
  }
  if (pdev_GetDmShort(context, DMO_PAPER_SIZE) == DMPAPER_USER) {
    DddRecord* custom = nullptr;
    if (pdev_FindPaperByCode(context->mainFile, context->linkedFile, kFirstCustomCode, &custom) == DDD_OK) {
      local_CopyLogical(physical, logical, custom);
      return TRUE;
    }
  }
  return local_PhysicalFromDefault(context, physical);
}

// pdev_TurnForm: turns a form for landscape when the devmode asks for it.
void pdev_TurnForm(PdevContext* context, FormGeometry* form) {
  if (!context || !form) return;
  if (!(pdev_GetDmDword(context, DMO_FIELDS) & DM_ORIENTATION)) return;
  if (pdev_GetDmShort(context, DMO_ORIENTATION) != DMORIENT_LANDSCAPE) return;
  const LONG width = form->paperWidth;
  const LONG left = form->imageLeft, top = form->imageTop, right = form->imageRight, bottom = form->imageBottom;
  form->imageLeft = top;
  form->imageTop = width - right;
  form->imageRight = bottom;
  form->imageBottom = width - left;
  form->paperWidth = form->paperLength;
  form->paperLength = width;
  form->landscape = 1;
}

// pdev_ResolveForms: logical form, physical form, then the landscape turn of
// the logical form. Returns 1 / 0 (paper records made are freed).
BOOL pdev_ResolveForms(PdevContext* context) {
  if (!context) return FALSE;
  if (!pdev_ResolveLogicalForm(&context->logicalForm, context)) {
    pdev_FreeFormPaper(&context->logicalForm);
    return FALSE;
  }
  if (!pdev_ResolvePhysicalForm(context, &context->logicalForm, &context->physicalForm)) {
    pdev_FreeFormPaper(&context->logicalForm);
    pdev_FreeFormPaper(&context->physicalForm);
    return FALSE;
  }
  pdev_TurnForm(context, &context->logicalForm);
  return TRUE;
}
