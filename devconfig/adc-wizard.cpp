// The search wizard: a property sheet in wizard mode over devconfig's own
// page templates in the caller's language. Every page shares the moves,
// the buttons by its place and the bold title; what a page does beyond
// that is its kind's (adc-wizard-pages.cpp).
#include <cstring>

#include "adc-local.h"

namespace {

constexpr WORD kTitleId = 2103;
constexpr int kTitlePoints = 9;
constexpr LONG kTitleWeight = 700;

AdcWizardPage* local_Page(AdcDialog* dialog) { return reinterpret_cast<AdcWizardPage*>(dialog); }

// Answers a message of the page through the dialog manager's result rule.
INT_PTR local_Answer(HWND window, LRESULT answer) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
  return TRUE;
}

DWORD local_Buttons(int position) {
  switch (position) {
    case ADC_PAGE_FIRST: return PSWIZB_NEXT;
    case ADC_PAGE_MIDDLE: return PSWIZB_BACK | PSWIZB_NEXT;
    default: return PSWIZB_BACK | PSWIZB_FINISH;
  }
}

// The title in bold: the system's message font at the title's size.
void local_TitleFont(AdcWizardPage* page) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
  LOGFONTW font = metrics.lfMessageFont;
  font.lfWeight = kTitleWeight;
  const char16_t face[] = u"MS Shell Dlg";
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face, sizeof face);
  HDC screen = GetDC(nullptr);
  font.lfHeight = -MulDiv(page->titlePoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  if (page->titleFont != nullptr) DeleteObject(page->titleFont);
  page->titleFont = CreateFontIndirectW(&font);
  if (page->titleFont != nullptr) SendDlgItemMessageW(page->window, page->titleId, WM_SETFONT,
                                                      reinterpret_cast<WPARAM>(page->titleFont), FALSE);
}

INT_PTR local_Init(AdcDialog* dialog) {
  AdcWizardPage* page = local_Page(dialog);
  if (page->kind->init != nullptr) page->kind->init(page);
  return TRUE;
}

INT_PTR local_Command(AdcDialog* dialog, int id, int code) {
  AdcWizardPage* page = local_Page(dialog);
  return page->kind->command != nullptr ? page->kind->command(page, id, code) : FALSE;
}

INT_PTR local_Notify(AdcDialog* dialog, NMHDR* header) {
  AdcWizardPage* page = local_Page(dialog);
  if (header == nullptr) return FALSE;
  HWND window = dialog->window;
  const AdcPageKind* kind = page->kind;
  switch (header->code) {
    case PSN_SETACTIVE: {
      PostMessageW(GetParent(window), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(local_Buttons(page->position)));
      return local_Answer(window, kind->activate != nullptr ? kind->activate(page) : 0);
    }
    case PSN_WIZNEXT:
      if (kind->next != nullptr && !kind->next(page)) return local_Answer(window, -1);
      return local_Answer(window, AdcWizard_GoTo(page->wizard, page->nextId));
    case PSN_WIZBACK:
      return local_Answer(window, AdcWizard_GoTo(page->wizard, page->previousId));
    case PSN_WIZFINISH:
      return local_Answer(window, kind->finish != nullptr && kind->finish(page) ? 0 : 1);
    default:
      return FALSE;
  }
}

void local_Destroy(AdcDialog* dialog) { local_Page(dialog)->window = nullptr; }

constexpr AdcDialogHandlers kPageHandlers = {nullptr, local_Init, local_Command, local_Notify, local_Destroy};

// The page procedure: at creation the page object comes from the page
// record; the title and the sheet's layout are set before the page's own
// initialisation.
INT_PTR CALLBACK local_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return adc_DialogProc(window, message, wParam, lParam);
  const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* page = record != nullptr ? reinterpret_cast<AdcWizardPage*>(record->lParam) : nullptr;
  if (page != nullptr) {
    page->window = window;
    local_TitleFont(page);
    HWND sheet = GetParent(window);
    if (page->resources.language == ADC_LANG_HEBREW)
      SetWindowLongW(sheet, GWL_EXSTYLE, GetWindowLongW(sheet, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    // A wizard's title bar shows the page's caption.
    WCHAR caption[256];
    if (GetWindowTextW(window, caption, 256) > 0) SetWindowTextW(sheet, caption);
  }
  return adc_DialogProc(window, message, wParam, reinterpret_cast<LPARAM>(page));
}

void local_FreePage(AdcWizardPage* page) {
  if (page == nullptr) return;
  if (page->titleFont != nullptr) DeleteObject(page->titleFont);
  adc_Free(const_cast<void*>(static_cast<const void*>(page->record.pResource)));
  adc_Free(page);
}

// Builds the page of kind and adds it with its handle. The text of the
// error when it cannot be (0: added).
UINT local_AddPage(AdcWizard* wizard, const AdcPageKind* kind) {
  const AdcResourceSet* resources = &wizard->device->resources;
  if (AdcResourceSet_Find(resources, RT_DIALOG, kind->templateId) == nullptr) return ADC_IDS_INTERNAL;
  AdcWizardPage* page = adc_New<AdcWizardPage>();
  void* copy = page != nullptr ? AdcResourceSet_CopyTemplate(resources, kind->templateId) : nullptr;
  if (copy == nullptr) {
    local_FreePage(page);
    return ADC_IDS_NO_MEMORY;
  }
  page->dialog.handlers = &kPageHandlers;
  page->templateId = kind->templateId;
  page->resources = *resources;
  page->wizard = wizard;
  page->record.dwSize = PROPSHEETPAGEW_V1_SIZE;
  page->record.dwFlags = PSP_DLGINDIRECT;
  page->record.hInstance = resources->module;
  page->record.pResource = static_cast<LPCDLGTEMPLATEW>(copy);
  page->record.pfnDlgProc = local_PageProc;
  page->record.lParam = reinterpret_cast<LPARAM>(page);
  page->position = kind->position;
  page->previousId = kind->previousId;
  page->nextId = kind->nextId;
  page->titleId = kTitleId;
  page->titlePoints = kTitlePoints;
  page->kind = kind;
  HPROPSHEETPAGE handle = wizard->count < ADC_WIZARD_MAX_PAGES ? CreatePropertySheetPageW(&page->record) : nullptr;
  if (handle == nullptr) {
    local_FreePage(page);
    return ADC_IDS_NO_MEMORY;
  }
  wizard->pages[wizard->count] = page;
  wizard->handles[wizard->count] = handle;
  ++wizard->count;
  return 0;
}

void local_FreeWizard(AdcWizard* wizard) {
  for (int i = 0; i < wizard->count; ++i) local_FreePage(wizard->pages[i]);
  adc_Free(wizard);
}

}  // namespace

AdcWizardPage* AdcWizard_FindPage(const AdcWizard* wizard, WORD templateId) {
  for (int i = 0; i < wizard->count; ++i)
    if (wizard->pages[i]->templateId == templateId) return wizard->pages[i];
  return nullptr;
}

LRESULT AdcWizard_GoTo(const AdcWizard* wizard, WORD templateId) {
  const AdcWizardPage* page = templateId != 0 ? AdcWizard_FindPage(wizard, templateId) : nullptr;
  // The sheet knows a page given by its bytes by the template's address.
  return page != nullptr ? reinterpret_cast<LRESULT>(page->record.pResource) : -1;
}

INT_PTR AdcWizard_Run(AdcDevice* device, HWND parent) {
  AdcWizard* wizard = adc_New<AdcWizard>();
  if (wizard == nullptr) {
    AdcDevice_Error(device, parent, ADC_IDS_NO_MEMORY, 0);
    return -1;
  }
  wizard->device = device;
  wizard->ipAvailable = DvqBinding_TransportAvailable(&device->dvq, DVQ_PROTOCOL_IP) == 1;
  wizard->ipxAvailable = device->mode != 2 && DvqBinding_TransportAvailable(&device->dvq, DVQ_PROTOCOL_IPX) == 1;
  // The search keeps to a protocol the machine has.
  if (!wizard->ipAvailable) {
    device->searchProtocol = DVQ_PROTOCOL_IPX;
  } else if (!wizard->ipxAvailable) {
    device->searchProtocol = DVQ_PROTOCOL_IP;
  }
  for (const AdcPageKind& kind : kAdcPageKinds) {
    const UINT error = local_AddPage(wizard, &kind);
    if (error == 0) continue;
    // Without all its pages the wizard is not shown.
    for (int i = 0; i < wizard->count; ++i) DestroyPropertySheetPage(wizard->handles[i]);
    local_FreeWizard(wizard);
    AdcDevice_Error(device, parent, error, 0);
    return -1;
  }
  PROPSHEETHEADERW* header = &wizard->header;
  header->dwSize = PROPSHEETHEADERW_V1_SIZE;
  header->dwFlags = PSH_WIZARD | PSH_USEICONID;
  header->hwndParent = parent;
  header->hInstance = device->resources.module;
  header->pszIcon = MAKEINTRESOURCEW(ADC_IDI_WIZARD);
  header->nPages = static_cast<UINT>(wizard->count);
  header->nStartPage = 0;
  header->phpage = wizard->handles;
  // The sheet destroys the page handles; the page objects go after it.
  const INT_PTR answer = PropertySheetW(header);
  local_FreeWizard(wizard);
  return answer;
}
