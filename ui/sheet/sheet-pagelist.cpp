// The pages a sheet gets: the root lists of the document and device sheets
// with the variants a printer takes instead, each root followed by its
// sub-entries, and the page records the common property sheet is given.
#include <cstring>
#include <span>

#include "common/session.h"
#include "page-entries.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

constexpr LONG kColorVariantPage = 3;
constexpr LONG kNetworkVariantPage = 5;
constexpr WORD kColorClassVariant = 2;
constexpr DWORD kNetworkFeature = 0x2000000;

// The roots of a sheet kind; none for another kind.
std::span<const PageEntry* const> local_Roots(LONG sheetKind) {
  if (sheetKind == UI_SHEET_KIND_DOCUMENT) return DocumentRootPages;
  if (sheetKind == UI_SHEET_KIND_DEVICE) return DeviceRootPages;
  return {};
}

LONG local_SubCount(const PageEntry* entry) {
  return entry && entry->descriptor && entry->descriptor->subEntries ? entry->descriptor->subCount : 0;
}

// Entry then sub-entries of each root, written from out on; the number
// written.
LONG local_Fill(std::span<const PageEntry* const> roots, const PageEntry** out) {
  LONG n = 0;
  for (const PageEntry* root : roots) {
    out[n++] = root;
    for (LONG i = 0; i < local_SubCount(root); ++i) out[n++] = root->descriptor->subEntries[i];
  }
  return n;
}

LONG local_Length(std::span<const PageEntry* const> roots) {
  LONG n = 0;
  for (const PageEntry* root : roots) n += 1 + local_SubCount(root);
  return n;
}

// The roots of the sheet kind with their variants chosen.
LONG local_Variants(LONG sheetKind, const UiState* state, const PageEntry** out) {
  LONG n = 0;
  for (const PageEntry* root : local_Roots(sheetKind)) out[n++] = ui_SelectPageVariant(root, state);
  return n;
}

const PageEntry** local_AllocList(LONG count) {
  return static_cast<const PageEntry**>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count + 1) * sizeof(PageEntry*)));
}

// A copy of a driver-data item's text for a page title; null when the item
// has none.
WCHAR* local_ItemTitle(DdmSession* session, WORD item) {
  WORD type = 0;
  WORD options = 0;
  const WCHAR* text = nullptr;
  DddRecord* record = nullptr;
  SHORT status = 0;
  WCHAR* copy = nullptr;
  if (ddm_GetItemInfo(session, item, &type, &options, &text, &record, &status) && text) {
    size_t chars = std::char_traits<WCHAR>::length(text) + 1;
    copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
    if (copy) memcpy(copy, text, chars * sizeof(WCHAR));
  }
  ddm_FreeItem(&record);
  return copy;
}

}  // namespace

// ui_SelectPageVariant: see the header.
const PageEntry* ui_SelectPageVariant(const PageEntry* root, const UiState* state) {
  if (!root || !state) return root;
  if (root->pageIndex == kColorVariantPage && ui_GetColorClass(state->session) == kColorClassVariant)
    return &PageEntry3Class2;
  if (root->pageIndex == kNetworkVariantPage && ui_HasFeature(state, kNetworkFeature)) return &PageEntry46;
  return root;
}

// ui_AllocPageList: see the header.
const PageEntry** ui_AllocPageList(LONG sheetKind, const UiState* state, LONG* count) {
  if (count) *count = 0;
  const PageEntry* roots[UI_DOCUMENT_ROOTS] = {};
  LONG n = local_Variants(sheetKind, state, roots);
  LONG length = local_Length({roots, static_cast<size_t>(n)});
  const PageEntry** pages = local_AllocList(length);
  if (pages && count) *count = length;
  return pages;
}

// ui_BuildPageList: see the header.
BOOL ui_BuildPageList(LONG sheetKind, const UiState* state, const PageEntry** pages) {
  if (!pages) return FALSE;
  const PageEntry* roots[UI_DOCUMENT_ROOTS] = {};
  LONG n = local_Variants(sheetKind, state, roots);
  local_Fill({roots, static_cast<size_t>(n)}, pages);
  return TRUE;
}

// ui_FlattenPageEntries: see the header.
const PageEntry** ui_FlattenPageEntries(const PageEntry* const* entries, LONG n, LONG* count) {
  if (count) *count = 0;
  std::span<const PageEntry* const> roots;
  if (entries && n > 0) roots = {entries, static_cast<size_t>(n)};
  LONG length = local_Length(roots);
  const PageEntry** pages = local_AllocList(length);
  if (!pages) return nullptr;
  local_Fill(roots, pages);
  if (count) *count = length;
  return pages;
}

// ui_CollectPageDescriptors: see the header.
const PageDescriptor** ui_CollectPageDescriptors(const PageEntry* const* pages, LONG length, LONG* count) {
  if (count) *count = 0;
  LONG n = 0;
  for (LONG i = 0; pages && i < length; ++i) n += pages[i] && pages[i]->descriptor ? 1 : 0;
  auto* descriptors =
      static_cast<const PageDescriptor**>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n + 1) * sizeof(PageDescriptor*)));
  if (!descriptors) return nullptr;
  LONG k = 0;
  for (LONG i = 0; pages && i < length; ++i) {
    if (pages[i] && pages[i]->descriptor) descriptors[k++] = pages[i]->descriptor;
  }
  if (count) *count = n;
  return descriptors;
}

PROPSHEETPAGEW* ui_PropSheetPageAt(PROPSHEETPAGEW* pages, LONG i) {
  if (!pages || i < 0) return nullptr;
  return reinterpret_cast<PROPSHEETPAGEW*>(reinterpret_cast<BYTE*>(pages) +
                                           static_cast<size_t>(i) * UI_PROPSHEETPAGE_SIZE);
}

// ui_BuildPropSheetPages: see the header. The array has room behind the
// last record for the fields of the longer record versions, so every
// record can be read as a PROPSHEETPAGEW.
PROPSHEETPAGEW* ui_BuildPropSheetPages(const PageEntry* const* pages, UiState* state, LONG length, LONG* count) {
  if (count) *count = 0;
  if (!state) return nullptr;
  LONG n = 0;
  const PageDescriptor** descriptors = ui_CollectPageDescriptors(pages, length, &n);
  if (!descriptors) return nullptr;
  SIZE_T bytes = static_cast<SIZE_T>(n) * UI_PROPSHEETPAGE_SIZE + (sizeof(PROPSHEETPAGEW) - UI_PROPSHEETPAGE_SIZE);
  auto* records = static_cast<PROPSHEETPAGEW*>(GlobalAlloc(GPTR, bytes));
  if (!records || !ui_AllocPageTitles(state, n)) {
    if (records) GlobalFree(records);
    GlobalFree(descriptors);
    return nullptr;
  }
  LONG titles = 0;
  for (LONG i = 0; i < n; ++i) {
    const PageDescriptor* d = descriptors[i];
    PROPSHEETPAGEW* page = ui_PropSheetPageAt(records, i);
    page->dwSize = UI_PROPSHEETPAGE_SIZE;
    page->dwFlags = PSP_HASHELP;
    page->pszTemplate = MAKEINTRESOURCEW(d->templateId);
    page->pfnDlgProc = d->procedure;
    if (d->titleId != UI_NONE) {
      page->dwFlags |= PSP_USETITLE;
      page->pszTitle = MAKEINTRESOURCEW(d->titleId);
    } else if (d->titleItem != 0) {
      if (WCHAR* title = local_ItemTitle(state->session, d->titleItem)) {
        state->pageTitles[titles++] = title;
        page->dwFlags |= PSP_USETITLE;
        page->pszTitle = title;
      }
    }
  }
  GlobalFree(descriptors);
  if (count) *count = n;
  return records;
}

const PageEntry* const DocumentRootPages[UI_DOCUMENT_ROOTS] = {&PageEntry1, &PageEntry2, &PageEntry3, &PageEntry13};
const PageEntry* const DeviceRootPages[UI_DEVICE_ROOTS] = {&PageEntry5, &PageEntry6};
