// PropertySheetW: the sheet's pages, its frame and its modal run; the
// sheets alive in the process and the readers of their state for tests.
#include <algorithm>
#include <mutex>

#include "platform/comctl.h"
#include "platform/gdi-draw.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "propsheet-private.h"

namespace {

// Runs a modal property sheet from header to result and keeps a locked list of the sheets being
// run. PropertySheetW turns the header into page handles, then slots, then a frame; local_Open
// adds the tabs and shows a first page before the modal loop starts. The PspSheet lives on
// PropertySheetW's stack and is shared by pointer with the frame procedure and the list, so it is
// unregistered and its frame destroyed before the function returns. The plat_ readers look a sheet
// up in that list by its frame window.
struct SheetList {
  std::mutex lock;
  std::vector<PspSheet*> sheets;
};

SheetList& local_Sheets() {
  static auto* list = new SheetList;
  return *list;
}

// The page handles of the header: made from its records, or its own. The
// sheet owns them all from here on. False for a record or handle it
// cannot take (every handle taken so far is destroyed then).
bool local_TakePages(LPCPROPSHEETHEADERW header, std::vector<HPROPSHEETPAGE>* handles) {
  bool ok = true;
  if ((header->dwFlags & PSH_PROPSHEETPAGE) != 0) {
    const auto* at = reinterpret_cast<const BYTE*>(header->ppsp);
    for (UINT i = 0; i < header->nPages && ok; ++i) {
      const auto* record = reinterpret_cast<LPCPROPSHEETPAGEW>(at);
      HPROPSHEETPAGE handle = record != nullptr ? CreatePropertySheetPageW(record) : nullptr;
      if (handle == nullptr) {
        ok = false;
        break;
      }
      handles->push_back(handle);
      // Records lie end to end and each states its own length, so the step is dwSize and not
      // sizeof. CreatePropertySheetPageW has accepted dwSize by then, so the step is one of the
      // known sizes.
      at += record->dwSize;
    }
  } else {
    for (UINT i = 0; i < header->nPages; ++i) {
      HPROPSHEETPAGE handle = header->phpage != nullptr ? header->phpage[i] : nullptr;
      if (psp_Page(handle) == nullptr) {
        // A bad handle does not stop the loop: the good ones after it must be gathered too, or
        // they would not be destroyed below.
        ok = false;
        continue;
      }
      handles->push_back(handle);
    }
  }
  if (!ok) {
    for (HPROPSHEETPAGE handle : *handles) DestroyPropertySheetPage(handle);
    handles->clear();
  }
  return ok;
}

void local_FillSlots(PspSheet* sheet, const std::vector<HPROPSHEETPAGE>& handles) {
  for (HPROPSHEETPAGE handle : handles) {
    PspSlot slot;
    slot.handle = handle;
    slot.page = psp_Page(handle);
    RsbDialog dialog;
    DWORD id = 0;
    // A page whose template cannot be decoded still gets a slot, with size 0 and id 0, so slot
    // numbers keep matching the header's page order.
    if (slot.page != nullptr && psp_LoadTemplate(slot.page, &dialog, &id, true)) {
      slot.templateId = id;
      slot.cx = dialog.cx;
      slot.cy = dialog.cy;
      slot.title = dialog.caption;
    }
    if (slot.page != nullptr && (slot.page->record.dwFlags & PSP_USETITLE) != 0) slot.title = slot.page->title;
    sheet->slots.push_back(std::move(slot));
  }
}

// PSH_USEPSTARTPAGE compares the wanted text with the slot titles, so the slots must be filled
// first. A title not found or a number past the end falls back to the first page: nStartPage 5
// with 3 pages gives 0.
int local_StartPage(LPCPROPSHEETHEADERW header, const PspSheet* sheet) {
  const int count = static_cast<int>(sheet->slots.size());
  if ((header->dwFlags & PSH_USEPSTARTPAGE) != 0) {
    const std::u16string wanted = psp_ResourceText(header->hInstance, header->pStartPage);
    for (int i = 0; i < count; ++i)
      if (sheet->slots[static_cast<size_t>(i)].title == wanted) return i;
    return 0;
  }
  return header->nStartPage < static_cast<UINT>(count) ? static_cast<int>(header->nStartPage) : 0;
}

// The tabs, the place of the pages and the first page shown. False when
// no page at all can be made.
bool local_Open(PspSheet* sheet, int start) {
  HWND frame = sheet->frame;
  HWND tab = GetDlgItem(frame, PSH_TABCONTROL_ID);
  RECT area{};
  if (tab != nullptr) {
    for (size_t i = 0; i < sheet->slots.size(); ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = sheet->slots[i].title.data();
      SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    GetClientRect(tab, &area);
    // With FALSE the message shrinks the control's rectangle to the part below the tabs. The
    // result is in the tab's coordinates, so both corners are then mapped to the frame's.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    MapWindowPoints(tab, frame, reinterpret_cast<POINT*>(&area), 2);
  }
  // Must be set before the first psp_EnsureWindow, which places the page by it. Without a tab
  // control it stays zero and pages sit at the frame's top left corner.
  sheet->pageArea = area;
  const int count = static_cast<int>(sheet->slots.size());
  int first = -1;
  // Tries the pages in a circle from start until one gets a window: with 4 pages and start 2 the
  // order is 2, 3, 0, 1.
  for (int step = 0; step < count && first < 0; ++step) {
    const int index = (start + step) % count;
    if (psp_EnsureWindow(sheet, index) != nullptr) first = index;
  }
  if (first < 0) return false;
  if (sheet->wizard) psp_WizardButtons(sheet, sheet->wizardButtons);
  HWND apply = GetDlgItem(frame, PSH_APPLY_ID);
  if (apply != nullptr) EnableWindow(apply, FALSE);
  // There is no page to go back to yet, hence -1. If activation is refused and the sheet was not
  // ended by it, the first page is shown all the same.
  if (!psp_Activate(sheet, first, sheet->wizard ? 1 : 0, -1) && !sheet->ended) psp_Show(sheet, first);
  return true;
}

// The focus starts on the current page's first tab stop.
void local_InitialFocus(PspSheet* sheet) {
  if (sheet->current < 0 || !IsWindow(sheet->frame)) return;
  HWND page = sheet->slots[static_cast<size_t>(sheet->current)].page->window;
  HWND focus = page != nullptr && IsWindow(page) ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
  HWND tab = GetDlgItem(sheet->frame, PSH_TABCONTROL_ID);
  SetFocus(focus != nullptr ? focus : (tab != nullptr ? tab : sheet->frame));
}

// The lock covers only the search. The pointer returned is good while the PropertySheetW call that
// owns the sheet is still running.
PspSheet* local_Find(HWND frame) {
  SheetList& list = local_Sheets();
  std::lock_guard<std::mutex> guard(list.lock);
  for (PspSheet* sheet : list.sheets)
    if (sheet->frame == frame && frame != nullptr) return sheet;
  return nullptr;
}

}  // namespace

void psp_Register(PspSheet* sheet) {
  SheetList& list = local_Sheets();
  std::lock_guard<std::mutex> guard(list.lock);
  list.sheets.push_back(sheet);
}

void psp_Unregister(PspSheet* sheet) {
  SheetList& list = local_Sheets();
  std::lock_guard<std::mutex> guard(list.lock);
  list.sheets.erase(std::remove(list.sheets.begin(), list.sheets.end(), sheet), list.sheets.end());
}

PspSheet* psp_SheetOf(HWND frame) { return local_Find(frame); }

// PropertySheetW: runs a modal sheet; 1 after OK or Finish, 0 after
// Cancel, -1 for a wrong header or when no page can be made.
PLATAPI INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (header == nullptr ||
      (header->dwSize != PROPSHEETHEADERW_V1_SIZE && header->dwSize != PROPSHEETHEADERW_V2_SIZE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::vector<HPROPSHEETPAGE> handles;
  const bool taken = local_TakePages(header, &handles);
  // The sheet owns the pages once they are taken, so they are destroyed here although no sheet is
  // run. A header of the wrong size, refused above, leaves the caller's handles alone.
  if (!taken || handles.empty() || (header->dwFlags & PSH_MODELESS) != 0) {
    for (HPROPSHEETPAGE handle : handles) DestroyPropertySheetPage(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  PspSheet sheet;
  sheet.flags = header->dwFlags;
  sheet.instance = header->hInstance;
  sheet.wizard = (header->dwFlags & PSH_WIZARD) != 0;
  local_FillSlots(&sheet, handles);
  std::u16string caption = psp_ResourceText(header->hInstance, header->pszCaption);
  if ((header->dwFlags & PSH_PROPTITLE) != 0) caption += u" Properties";
  if ((header->dwFlags & PSH_USEICONID) != 0) {
    sheet.icon = LoadIconW(header->hInstance, header->pszIcon);
  } else if ((header->dwFlags & PSH_USEHICON) != 0) {
    sheet.icon = header->hIcon;
  }
  std::vector<std::byte> frameTemplate = psp_FrameTemplate(&sheet, caption);
  const bool callback = (header->dwFlags & PSH_USECALLBACK) != 0 && header->pfnCallback != nullptr;
  // The callback gets the template bytes before the frame is made from them, so changes it makes
  // there take effect.
  if (callback) header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frameTemplate.data()));
  HWND owner = header->hwndParent;
  HWND frame = CreateDialogIndirectParamW(header->hInstance, frameTemplate.data(), owner, psp_FrameProc,
                                          reinterpret_cast<LPARAM>(&sheet));
  auto destroyPages = [&handles]() {
    for (HPROPSHEETPAGE handle : handles) DestroyPropertySheetPage(handle);
  };
  if (frame == nullptr) {
    destroyPages();
    return -1;
  }
  psp_Register(&sheet);
  HWND ownerRoot = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Remembers whether the owner's top window was enabled, so that one already disabled by
  // something else is not enabled at the end.
  const bool disabled = ownerRoot != nullptr && IsWindowEnabled(ownerRoot);
  if (disabled) EnableWindow(ownerRoot, FALSE);
  INT_PTR result = -1;
  if (local_Open(&sheet, local_StartPage(header, &sheet))) {
    if (callback) header->pfnCallback(frame, PSCB_INITIALIZED, 0);
    if (IsWindow(frame)) ShowWindow(frame, SW_SHOWNORMAL);
    local_InitialFocus(&sheet);
    UsrModal modal;
    modal.kind = PLAT_MODAL_PROPSHEET;
    modal.window = frame;
    modal.owner = owner;
    modal.caption = usr_Text(frame);
    modal.style = static_cast<UINT>(usr_Style(frame));
    // A page or the callback may have ended the sheet or destroyed the frame during the opening
    // steps. The modal state is then marked ended before the loop is entered.
    if (sheet.ended || !IsWindow(frame)) {
      modal.ended = true;
      modal.result = sheet.result;
    }
    usr_RunModal(&modal);
    // A loop ended from outside (a time limit, a quit) counts as Cancel.
    result = sheet.ended ? sheet.result : 0;
  }
  // The owner is enabled before the frame is destroyed; otherwise the system would find it
  // disabled and activate some other window.
  if (disabled && IsWindow(ownerRoot)) EnableWindow(ownerRoot, TRUE);
  psp_Unregister(&sheet);
  if (IsWindow(frame)) DestroyWindow(frame);
  destroyPages();
  if (ownerRoot != nullptr && IsWindow(ownerRoot)) SetActiveWindow(ownerRoot);
  return result;
}

PLATAPI int plat_PropSheetPageCount(HWND frame) {
  PspSheet* sheet = local_Find(frame);
  return sheet != nullptr ? static_cast<int>(sheet->slots.size()) : 0;
}

PLATAPI HWND plat_PropSheetPageWindow(HWND frame, int page) {
  PspSheet* sheet = local_Find(frame);
  if (sheet == nullptr || page < 0 || page >= static_cast<int>(sheet->slots.size())) return nullptr;
  const PspPage* object = sheet->slots[static_cast<size_t>(page)].page;
  return object != nullptr && IsWindow(object->window) ? object->window : nullptr;
}

PLATAPI DWORD plat_PropSheetPageTemplate(HWND frame, int page) {
  PspSheet* sheet = local_Find(frame);
  if (sheet == nullptr || page < 0 || page >= static_cast<int>(sheet->slots.size())) return 0;
  return sheet->slots[static_cast<size_t>(page)].templateId;
}

PLATAPI DWORD plat_PropSheetPageTitle(HWND frame, int page, WCHAR* text, DWORD chars) {
  PspSheet* sheet = local_Find(frame);
  if (sheet == nullptr || page < 0 || page >= static_cast<int>(sheet->slots.size())) {
    if (text != nullptr && chars > 0) text[0] = 0;
    return 0;
  }
  const std::u16string& title = sheet->slots[static_cast<size_t>(page)].title;
  if (text != nullptr && chars > 0) usr_CopyOut(title, text, static_cast<int>(chars));
  // The full length is returned whatever the buffer holds, so a call with null text serves to ask
  // for it.
  return static_cast<DWORD>(title.size());
}

PLATAPI int plat_PropSheetCurrentPage(HWND frame) {
  PspSheet* sheet = local_Find(frame);
  return sheet != nullptr ? sheet->current : -1;
}

PLATAPI BOOL plat_PropSheetShowPage(HWND frame, int page) {
  PspSheet* sheet = local_Find(frame);
  if (sheet == nullptr) return FALSE;
  const int count = static_cast<int>(sheet->slots.size());
  const int shown = page < 0 ? sheet->current : page;
  if (shown < 0 || shown >= count) return FALSE;
  // A page that was not shown before gets its window here, with the creation callback and log
  // entry that go with it. A page that failed once is not tried again.
  HWND window = psp_EnsureWindow(sheet, shown);
  if (window == nullptr) return FALSE;
  // Only the windows change: the current page and the tabs stay as they are.
  for (int i = 0; i < count; ++i) {
    HWND other = plat_PropSheetPageWindow(frame, i);
    if (i != shown && other != nullptr) ShowWindow(other, SW_HIDE);
  }
  ShowWindow(window, SW_SHOW);
  return TRUE;
}
