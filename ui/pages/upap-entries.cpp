// The chain of user paper slots the user-paper dialog edits.
#include <cstring>
#include <vector>

#include "common/text.h"
#include "common/units.h"
#include "platform/spooler.h"
#include "upap-sizes.h"

namespace {

// The form's size in tenths of a millimetre, false when the spooler has no
// form of that name. The size is asked first, as a user form's name varies.
bool local_FormSize(HANDLE printer, const WCHAR* name, WORD* width, WORD* length) {
  DWORD needed = 0;
  // The first call passes no buffer and normally fails while filling in the needed size. A success
  // here, or a size below the fixed structure, counts as no form.
  if (GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed) || needed < sizeof(FORM_INFO_1W)) {
    return false;
  }
  std::vector<BYTE> buffer(needed);
  if (!GetFormW(printer, const_cast<LPWSTR>(name), 1, buffer.data(), needed, &needed)) return false;
  FORM_INFO_1W form;
  // Only the numbers in the copy are used; its string pointers still lead into the buffer, which
  // goes away on return.
  memcpy(&form, buffer.data(), sizeof form);
  // Forms are in thousandths of a millimetre; a slot holds 16 bits.
  const LONG w = form.Size.cx / 100;
  const LONG l = form.Size.cy / 100;
  // Checked while still LONG, because 65536 narrowed to a WORD would become 0. A form 210000 wide
  // gives 2100 and passes.
  if (w <= 0 || l <= 0 || w > 0xFFFF || l > 0xFFFF) return false;
  *width = static_cast<WORD>(w);
  *length = static_cast<WORD>(l);
  return true;
}

// Each buffer belongs to its entry and is released by upap_FreeList, so it has to come from
// GlobalAlloc.
WCHAR* local_NameBuffer() {
  return static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, UPAP_NAME_CHARS * sizeof(WCHAR)));
}

}  // namespace

UserPaperEntry* upap_BuildEntries(HANDLE printer, const WORD codes[UPAP_SLOTS], const UserPaperLimits& limits) {
  UserPaperEntry* first = nullptr;
  UserPaperEntry** link = &first;
  for (int slot = 0; slot < UPAP_SLOTS; ++slot) {
    auto* entry = static_cast<UserPaperEntry*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(UserPaperEntry)));
    if (!entry) break;
    *link = entry;
    // The entry joins the chain before its names are allocated, so a break further down leaves it
    // reachable for upap_FreeList. Its zeroed next pointer ends the chain.
    link = &entry->next;
    entry->formName = local_NameBuffer();
    entry->paperName = local_NameBuffer();
    WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
    if (!entry->formName || !entry->paperName || !cmn_MakeUserPaperName(slot, name)) break;
    // Copies 32 of the 33 characters; the last stays zero from the allocation and terminates the
    // name.
    memcpy(entry->formName, name, (UPAP_NAME_CHARS - 1) * sizeof(WCHAR));
    entry->paperCode = codes ? codes[slot] : 0;
    entry->minWidth = limits.minWidth;
    entry->minLength = limits.minLength;
    entry->maxWidth = limits.maxWidth;
    entry->maxLength = limits.maxLength;
    // local_FormSize writes both sizes only on success, so a failure needs both defaults.
    if (!local_FormSize(printer, entry->formName, &entry->width, &entry->length)) {
      entry->width = UPAP_DEFAULT_WIDTH;
      entry->length = UPAP_DEFAULT_LENGTH;
    }
    // Only a completed last slot returns the chain. Every break lands on the cleanup below, so
    // callers get all slots or null.
    if (slot == UPAP_SLOTS - 1) return first;
  }
  upap_FreeList(first);
  return nullptr;
}

void upap_FreeList(UserPaperEntry* first) {
  while (first) {
    // Read before the entry is freed, as the pointer lives inside it.
    UserPaperEntry* next = first->next;
    if (first->formName) GlobalFree(first->formName);
    if (first->paperName) GlobalFree(first->paperName);
    GlobalFree(first);
    first = next;
  }
}

BOOL upap_SetForms(HANDLE printer, const UserPaperEntry* first) {
  // The spooler keeps form names of 31 characters for these slots.
  constexpr int kFormNameChars = 31;
  for (const UserPaperEntry* e = first; e; e = e->next) {
    WCHAR name[kFormNameChars + 1] = {};
    // Copies at most 31 characters into the zeroed array, so a terminator always remains. A null
    // form name gives an empty one.
    for (int i = 0; i < kFormNameChars && e->formName && e->formName[i]; ++i) name[i] = e->formName[i];
    FORM_INFO_1W form{};
    form.pName = name;
    form.Size.cx = static_cast<LONG>(e->width) * 100;
    form.Size.cy = static_cast<LONG>(e->length) * 100;
    form.ImageableArea = {0, 0, form.Size.cx, form.Size.cy};
    // Forms set before the refused one keep their new size; nothing is rolled back.
    if (!SetFormW(printer, name, 1, reinterpret_cast<LPBYTE>(&form))) return FALSE;
  }
  return TRUE;
}

UserPaperLimits upap_GetRanges(const UserPaperEntry* first, SHORT unit, BOOL roundTenths) {
  if (!first) return UserPaperLimits{};
  UserPaperLimits r{first->minWidth, first->minLength, first->maxWidth, first->maxLength};
  if (unit != UPAP_UNIT_INCH) return r;
  for (LONG* v : {&r.minWidth, &r.minLength, &r.maxWidth, &r.maxLength}) {
    *v = cmn_TenthMmToHundredthInch(*v);
    // Rounds to the nearest ten with halves going up: 827 becomes 832 / 10 * 10 = 830, and 825
    // also becomes 830.
    if (roundTenths) *v = (*v + 5) / 10 * 10;
  }
  return r;
}

void upap_ResetEntries(UserPaperEntry* first, SHORT sheetUnit) {
  if (!first) return;
  first->widthSpinPos = 0;
  first->lengthSpinPos = 0;
  first->messageShown = 0;
  first->unit = sheetUnit;
  for (UserPaperEntry* e = first; e; e = e->next) {
    if (e->paperName && e->formName) memcpy(e->paperName, e->formName, UPAP_NAME_CHARS * sizeof(WCHAR));
    // The flag is read from the first entry for every slot, since the others do not carry it.
    if (first->mayWriteRegistry) {
      e->width = UPAP_DEFAULT_WIDTH;
      e->length = UPAP_DEFAULT_LENGTH;
    }
  }
}
