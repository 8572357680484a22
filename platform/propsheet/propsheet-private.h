// What the property-sheet files share: the object behind a page handle,
// the state of a sheet frame, and the steps of its notifications.
#pragma once

#include <string>
#include <vector>

#include "../resources/rsb-format.h"
#include "../user/user-private.h"
#include "platform/propsheet.h"

// The object behind a page handle: the caller's record, copied.
struct PspPage {
  PROPSHEETPAGEW record{};  // dwSize bytes of the caller's, the rest zero
  std::u16string title;     // PSP_USETITLE's text, resolved at creation
  HWND window = nullptr;    // the page's window while a frame shows it
  HPROPSHEETPAGE handle = nullptr;
};

// A text given as a string or as a string id of instance (null: empty).
std::u16string psp_ResourceText(HINSTANCE instance, LPCWSTR text);

// The object of a live page handle, or null.
PspPage* psp_Page(HPROPSHEETPAGE handle);

// The page's template, decoded (false when it is missing or damaged);
// *id gets its integer id (0 for a template by bytes). headerOnly leaves
// the controls out (checked all the same, so a damaged template fails alike).
bool psp_LoadTemplate(const PspPage* page, RsbDialog* dialog, DWORD* id, bool headerOnly);

// The language of the page's template in its module: the entry a template
// by name was found in, or the module's template with the same bytes (0:
// neutral or not known).
LANGID psp_TemplateLanguage(const PspPage* page);

// The frame's own button texts.
struct PspButtonTexts {
  const char16_t* back;
  const char16_t* next;
  const char16_t* finish;
  const char16_t* ok;
  const char16_t* cancel;
  const char16_t* apply;
  const char16_t* help;
};
// The texts in language, or (a language the system has no texts in, or 0)
// in the user's language, else in English.
const PspButtonTexts& psp_ButtonTexts(LANGID language);

// One page of a sheet.
struct PspSlot {
  HPROPSHEETPAGE handle = nullptr;
  PspPage* page = nullptr;
  DWORD templateId = 0;
  std::u16string title;   // the tab's text
  int cx = 0, cy = 0;     // the template's size in dialog units
  bool tried = false;     // the page's window was asked for
  bool changed = false;   // PSM_CHANGED since the last apply
};

struct PspSheet {
  HWND frame = nullptr;
  DWORD flags = 0;  // PSH_*
  HINSTANCE instance = nullptr;
  std::vector<PspSlot> slots;
  int current = -1;
  bool wizard = false;
  DWORD wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
  HICON icon = nullptr;
  RECT pageArea{};  // where pages sit, in frame coordinates
  bool ended = false;
  INT_PTR result = 0;
};

// The frame's dialog procedure (its state in DWLP_USER).
INT_PTR CALLBACK psp_FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// The frame's template: tab control (or the wizard's line) and buttons
// around room for the largest page, in the first page's font.
std::vector<std::byte> psp_FrameTemplate(const PspSheet* sheet, const std::u16string& caption);

// Sends a notification to page index and logs it; the page's answer (0
// for a page without a window).
LRESULT psp_Notify(PspSheet* sheet, int index, UINT code, LPARAM lParam);
// Adds an entry to the log; logs a page made.
void psp_LogAdd(const PlatSheetLogEntry& entry);
void psp_LogInit(HWND frame, int index, const PROPSHEETPAGEW* record);

// The page's window, made on first need; null when it cannot be.
HWND psp_EnsureWindow(PspSheet* sheet, int index);
// Shows page index as the current one (its tab selected), the others hidden.
void psp_Show(PspSheet* sheet, int index);
// Activation of target after the current page let go: PSN_SETACTIVE and
// its answers (dir: the wizard's direction of travel, +1 or -1; 0 for
// tabs). back: the page to return to on a refusal (-1: none). True when
// target or the page it named became current.
bool psp_Activate(PspSheet* sheet, int target, int dir, int back);
// The index of the page whose template answer names, -1 when none.
int psp_FindTemplate(const PspSheet* sheet, LRESULT answer);
// Ends the sheet with result.
void psp_End(PspSheet* sheet, INT_PTR result);

// The wizard's buttons after PSM_SETWIZBUTTONS (or at the start).
void psp_WizardButtons(PspSheet* sheet, DWORD buttons);
// Back (-1) or Next (+1) pressed in a wizard; Finish.
void psp_WizardMove(PspSheet* sheet, int dir);
void psp_WizardFinish(PspSheet* sheet);

// The sheets alive in the process (test accessors find them by frame).
void psp_Register(PspSheet* sheet);
void psp_Unregister(PspSheet* sheet);
PspSheet* psp_SheetOf(HWND frame);
