// The spooler's forms as the driver sees them: form n is paper code n for
// the built-in forms, and user forms are matched to driver papers by name.
#include <cstring>

#include "common/session.h"
#include "common/spl.h"
#include "common/values.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace {

constexpr DDMID kPaperSetting = 8;

// Calls visit(code, name) for each option of the paper setting until it
// answers false; the option text is the paper's name.
template <typename Visit>
void local_ForEachDriverPaper(DddFile* main, DddFile* linked, Visit visit) {
  for (DWORD n = 1;; ++n) {
    WCHAR* text = nullptr;
    void* value = nullptr;
    WORD type = 0;
    if (ddd_GetOptionValue(main, linked, kPaperSetting, n, &text, &value, &type) != DDD_OK) return;
    bool more = visit(val_GetUInt(type, value), text);
    ddd_FreeMemory(text);
    ddd_FreeMemory(value);
    if (!more) return;
  }
}

}  // namespace

// spl_EnumForms: every form in an allocated array; 1, 3 or 10.
int spl_EnumForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* needed, DWORD* returned) {
  if (forms) *forms = nullptr;
  if (needed) *needed = 0;
  if (returned) *returned = 0;
  if (!forms || !needed || !returned) return SPL_FORM_NO_MEMORY;
  DWORD size = 0, count = 0;
  if (EnumFormsW(printer, 1, nullptr, 0, &size, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !size) {
    return SPL_FORM_SPOOLER;
  }
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (!buffer) return SPL_FORM_NO_MEMORY;
  if (!EnumFormsW(printer, 1, buffer, size, &size, &count)) {
    GlobalFree(buffer);
    return SPL_FORM_SPOOLER;
  }
  *forms = reinterpret_cast<FORM_INFO_1W*>(buffer);
  *needed = size;
  *returned = count;
  return SPL_FORM_OK;
}

// spl_GetFormFlags: FORM_BUILTIN of form n, or 0.
DWORD spl_GetFormFlags(HANDLE printer, DWORD n) {
  if (n == 0) return 0;
  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0, count = 0;
  if (spl_EnumForms(printer, &forms, &needed, &count) != SPL_FORM_OK) return 0;
  DWORD flags = n <= count ? (forms[n - 1].Flags & FORM_BUILTIN) : 0;
  GlobalFree(forms);
  return flags;
}

// spl_FormIndexToPaperIndex: n as it is.
DWORD spl_FormIndexToPaperIndex(DWORD n) { return n; }

// spl_GetFormName: allocated name of form n; 1, 2, 3 or 10.
int spl_GetFormName(HANDLE printer, DWORD n, WCHAR** holder) {
  if (holder) *holder = nullptr;
  if (!holder || n == 0) return SPL_FORM_NO_MEMORY;
  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0, count = 0;
  int status = spl_EnumForms(printer, &forms, &needed, &count);
  if (status != SPL_FORM_OK) return status;
  if (count == 0) {
    GlobalFree(forms);
    return SPL_FORM_SPOOLER;
  }
  if (n > count) {
    GlobalFree(forms);
    return SPL_FORM_BEYOND;
  }
  const WCHAR* name = forms[n - 1].pName ? forms[n - 1].pName : u"";
  size_t chars = plat_wcslen(name) + 1;
  WCHAR* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
  if (copy) memcpy(copy, name, chars * sizeof(WCHAR));
  GlobalFree(forms);
  if (!copy) return SPL_FORM_NO_MEMORY;
  *holder = copy;
  return SPL_FORM_OK;
}

// spl_GetFormNameByIndexEx: allocated name of form n, or null.
WCHAR* spl_GetFormNameByIndexEx(HANDLE printer, DWORD n) {
  WCHAR* name = nullptr;
  return spl_GetFormName(printer, n, &name) == SPL_FORM_OK ? name : nullptr;
}

// spl_IsDriverPaper: whether a paper option has the code.
BOOL spl_IsDriverPaper(DddFile* main, DddFile* linked, DWORD paperCode) {
  if (!main) return FALSE;
  BOOL found = FALSE;
  local_ForEachDriverPaper(main, linked, [&](DWORD code, const WCHAR*) {
    found = code == paperCode;
    return !found;
  });
  return found;
}

namespace {

// The driver paper of form n (named name) among the session's papers.
int local_DriverPaperIn(HANDLE printer, DdmSession* session, DWORD n, const WCHAR* name, DWORD* paperCode) {
  int result = 0;
  if (spl_GetFormFlags(printer, n) & FORM_BUILTIN) {
    if (spl_IsDriverPaper(&session->main, &session->linked, spl_FormIndexToPaperIndex(n))) {
      *paperCode = spl_FormIndexToPaperIndex(n);
      result = 1;
    }
  }
  if (!result) {
    local_ForEachDriverPaper(&session->main, &session->linked, [&](DWORD code, const WCHAR* text) {
      if (text && plat_wcscmp(text, name) == 0) {
        *paperCode = code;
        result = 1;
      }
      return !result;
    });
  }
  return result;
}

}  // namespace

// spl_FindDriverPaperForForm: the driver paper of form n; 1 when found.
int spl_FindDriverPaperForForm(HANDLE printer, DWORD n, DWORD* paperCode) {
  return spl_FindDriverPaperInSession(printer, nullptr, n, paperCode);
}

// spl_FindDriverPaperInSession: the same over an open session's papers.
int spl_FindDriverPaperInSession(HANDLE printer, DdmSession* session, DWORD n, DWORD* paperCode) {
  if (!paperCode) return 0;
  *paperCode = 0;
  WCHAR* name = nullptr;
  int status = spl_GetFormName(printer, n, &name);
  if (status != SPL_FORM_OK) return status;
  DdmSession* own = session ? nullptr : ddm_OpenSession(printer);
  if (!session && !own) {
    GlobalFree(name);
    return SPL_FORM_SPOOLER;
  }
  const int result = local_DriverPaperIn(printer, session ? session : own, n, name, paperCode);
  if (own) ddm_CloseSession(own);
  GlobalFree(name);
  return result;
}
