// Page handles: the caller's record copied, its callback told of the
// handle's life, and the page's template and window.
#include <cstring>

#include "platform/actctx.h"
#include "platform/resources.h"
#include "../resources/resources-private.h"
#include "propsheet-private.h"

namespace {

bool local_SizeKnown(DWORD size) {
  return size == PROPSHEETPAGEW_V1_SIZE || size == PROPSHEETPAGEW_V2_SIZE || size == PROPSHEETPAGEW_V3_SIZE ||
         size == PROPSHEETPAGEW_V4_SIZE;
}

// Templates handed in by pointer have no known size; the decoder stops at
// the template's own end.
constexpr size_t kUnknownTemplateSize = size_t{1} << 24;

// The handle goes: the window, the callback's release, the parent's count.
void local_Destroy(void* object) {
  auto* page = static_cast<PspPage*>(object);
  if (page->window != nullptr && IsWindow(page->window)) DestroyWindow(page->window);
  page->window = nullptr;
  const PROPSHEETPAGEW& r = page->record;
  if ((r.dwFlags & PSP_USECALLBACK) != 0 && r.pfnCallback != nullptr) r.pfnCallback(nullptr, PSPCB_RELEASE, &page->record);
  if ((r.dwFlags & PSP_USEREFPARENT) != 0 && r.pcRefParent != nullptr && *r.pcRefParent > 0) --*r.pcRefParent;
  delete page;
}

}  // namespace

std::u16string psp_ResourceText(HINSTANCE instance, LPCWSTR text) {
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return usr_Copy(text);
  WCHAR buffer[256];
  const int n = LoadStringW(instance, LOWORD(text), buffer, 256);
  return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

PspPage* psp_Page(HPROPSHEETPAGE handle) {
  return static_cast<PspPage*>(plat_HandleGet(reinterpret_cast<HANDLE>(handle), PLAT_HK_PROPPAGE));
}

bool psp_LoadTemplate(const PspPage* page, RsbDialog* dialog, DWORD* id, bool headerOnly) {
  const PROPSHEETPAGEW& r = page->record;
  *id = 0;
  if ((r.dwFlags & PSP_DLGINDIRECT) != 0) {
    if (r.pResource == nullptr) return false;
    const std::span<const std::byte> bytes(static_cast<const std::byte*>(r.pResource), kUnknownTemplateSize);
    size_t used = 0;
    return headerOnly ? rsb_DecodeDialogHeader(bytes, false, dialog) : rsb_DecodeDialogPrefix(bytes, dialog, &used);
  }
  HRSRC found = FindResourceW(r.hInstance, r.pszTemplate, RT_DIALOG);
  if (found == nullptr) return false;
  const DWORD size = SizeofResource(r.hInstance, found);
  const auto* bytes = static_cast<const std::byte*>(LockResource(LoadResource(r.hInstance, found)));
  if (bytes == nullptr) return false;
  const std::span<const std::byte> whole(bytes, size);
  if (!(headerOnly ? rsb_DecodeDialogHeader(whole, true, dialog) : rsb_DecodeDialog(whole, dialog))) return false;
  if (IS_INTRESOURCE(r.pszTemplate)) *id = LOWORD(r.pszTemplate);
  return true;
}

LANGID psp_TemplateLanguage(const PspPage* page) {
  const PROPSHEETPAGEW& r = page->record;
  uint16_t language = 0, id = 0;
  if ((r.dwFlags & PSP_DLGINDIRECT) != 0) {
    if (res_IdentifyDialog(r.hInstance, r.pResource, &id, &language)) return language;
    RsbDialog dialog;
    size_t used = 0;
    if (r.pResource == nullptr ||
        !rsb_DecodeDialogPrefix(
            std::span<const std::byte>(static_cast<const std::byte*>(r.pResource), kUnknownTemplateSize), &dialog,
            &used) ||
        !res_DialogLanguage(r.hInstance, r.pResource, used, &language))
      return 0;
    return language;
  }
  HRSRC found = FindResourceW(r.hInstance, r.pszTemplate, RT_DIALOG);
  if (found == nullptr) return 0;
  return res_IdentifyDialog(r.hInstance, LockResource(LoadResource(r.hInstance, found)), &id, &language) ? language
                                                                                                       : 0;
}

HWND psp_EnsureWindow(PspSheet* sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet->slots.size())) return nullptr;
  PspSlot& slot = sheet->slots[static_cast<size_t>(index)];
  if (slot.page == nullptr) return nullptr;
  if (slot.page->window != nullptr && IsWindow(slot.page->window)) return slot.page->window;
  if (slot.tried) return nullptr;
  slot.tried = true;
  PspPage* page = slot.page;
  PROPSHEETPAGEW& r = page->record;
  if ((r.dwFlags & PSP_USECALLBACK) != 0 && r.pfnCallback != nullptr &&
      r.pfnCallback(nullptr, PSPCB_CREATE, &r) == 0) {
    return nullptr;
  }
  RsbDialog dialog;
  DWORD id = 0;
  if (!psp_LoadTemplate(page, &dialog, &id, false)) return nullptr;
  // A page is a child dialog of the frame, placed by the frame.
  dialog.style = (dialog.style & ~static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                                          WS_VISIBLE | DS_MODALFRAME | DS_CENTER | DS_SYSMODAL)) |
                 static_cast<uint32_t>(WS_CHILD | DS_CONTROL);
  dialog.x = 0;
  dialog.y = 0;
  const std::vector<std::byte> bytes = rsb_EncodeDialog(dialog);
  // Pages made in a context of their own choose it around their making.
  ULONG_PTR cookie = 0;
  const bool fusion = (r.dwFlags & PSP_USEFUSIONCONTEXT) != 0 && r.dwSize >= PROPSHEETPAGEW_V3_SIZE;
  const bool activated = fusion && ActivateActCtx(r.hActCtx, &cookie);
  HWND window = CreateDialogIndirectParamW(r.hInstance, bytes.data(), sheet->frame, r.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&r));
  if (activated) DeactivateActCtx(0, cookie);
  if (window == nullptr) return nullptr;
  page->window = window;
  // The pages of a right-to-left frame are right to left too, also the one
  // whose initialisation turned the frame (that does not pass to the
  // frame's children by itself).
  if ((usr_ExStyle(sheet->frame) & WS_EX_LAYOUTRTL) != 0 && (usr_ExStyle(window) & WS_EX_LAYOUTRTL) == 0)
    usr_MirrorTree(window);
  psp_LogInit(sheet->frame, index, &r);
  SetWindowPos(window, nullptr, sheet->pageArea.left, sheet->pageArea.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

// CreatePropertySheetPageW: a copy of the record behind a new handle.
// Null (ERROR_INVALID_PARAMETER) for a null record or an unknown size.
PLATAPI HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  if (page == nullptr || !local_SizeKnown(page->dwSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* object = new PspPage();
  memcpy(&object->record, page, page->dwSize);
  if ((page->dwFlags & PSP_USETITLE) != 0) object->title = psp_ResourceText(page->hInstance, page->pszTitle);
  HANDLE handle = plat_HandleAlloc(PLAT_HK_PROPPAGE, object, local_Destroy);
  if (handle == nullptr) {
    delete object;
    return nullptr;
  }
  object->handle = reinterpret_cast<HPROPSHEETPAGE>(handle);
  PROPSHEETPAGEW& r = object->record;
  if ((r.dwFlags & PSP_USEREFPARENT) != 0 && r.pcRefParent != nullptr) ++*r.pcRefParent;
  if ((r.dwFlags & PSP_USECALLBACK) != 0 && r.pfnCallback != nullptr) r.pfnCallback(nullptr, PSPCB_ADDREF, &r);
  return object->handle;
}

// DestroyPropertySheetPage: the window, PSPCB_RELEASE, the handle.
// FALSE (ERROR_INVALID_HANDLE) for anything but a page handle.
PLATAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  return plat_HandleFree(reinterpret_cast<HANDLE>(page), PLAT_HK_PROPPAGE);
}
