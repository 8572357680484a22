// The guide dialogs: templates, texts and pictures in exactly the job's
// language, the heading font, the button for several copies, and what
// closing means for the printer guide (its job is not shown again) and the
// job guide (its job's event is set).
#include <cstring>

#include "dup.h"

namespace {

constexpr size_t kCaptionLimit = 259;
constexpr size_t kTextLimit = 511;

// Controls.
constexpr int kHeading = 1000;
constexpr int kPictureLeft = 1013;
constexpr int kPictureRight = 1014;
constexpr int kCopiesButton = 1016;

// What a control shows: a string, or two with two line feeds between (0: none).
struct ControlText {
  int control;
  UINT first;
  UINT second;
};

constexpr ControlText kManualFeederTexts[] = {
    {1000, 2003, 0}, {1001, 2005, 0}, {1002, 2006, 0}, {1004, 2007, 0}, {1006, 2009, 2010},
    {1008, 2011, 0}, {1009, 2012, 0}, {1010, 2013, 0}, {1012, 2014, 0}, {1016, 2020, 0},
};
constexpr ControlText kPaperTrayTexts[] = {
    {1000, 2004, 0}, {1001, 2005, 0}, {1002, 2006, 0}, {1004, 2015, 0}, {1006, 2016, 0}, {1012, 2014, 0},
};
// After the button for several copies.
constexpr ControlText kCopiesTexts[] = {{1004, 2017, 0}, {1009, 2018, 0}, {1010, 2019, 0}};

// A guide's own record (its dialog's user data).
struct DupGuide {
  bool printerGuide = false;
  DupPrinterEntry* entry = nullptr;  // printer guide
  DupJobNode* job = nullptr;         // job guide
  LANGID language = 0;
  DWORD tray = 0;
  HBITMAP pictures[2] = {nullptr, nullptr};
};

DupGuide* local_Guide(HWND dialog) { return reinterpret_cast<DupGuide*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

const void* local_Owner(const DupGuide* guide) {
  return guide->printerGuide ? static_cast<const void*>(guide->entry) : static_cast<const void*>(guide->job);
}

void local_SetTexts(HWND dialog, const DupGuide* guide, const ControlText* texts, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::u16string text = dup_GuideString(texts[i].first, guide->language, kTextLimit);
    if (texts[i].second != 0) {
      text += u"\n\n";
      text += dup_GuideString(texts[i].second, guide->language, kTextLimit);
      if (text.size() > kTextLimit) text.resize(kTextLimit);
    }
    SetDlgItemTextW(dialog, texts[i].control, text.c_str());
  }
}

HFONT local_HeadingFont() {
  if (!g_dup.headingFont) {
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    font.lfUnderline = FALSE;
    font.lfHeight = font.lfHeight * 6 / 5;
    g_dup.headingFont = CreateFontIndirectW(&font);
  }
  return g_dup.headingFont;
}

BOOL local_InitDialog(HWND dialog, DupGuide* guide) {
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(guide));
  if (!GetDlgItem(dialog, kPictureLeft) || !GetDlgItem(dialog, kPictureRight)) return FALSE;
  const bool manualFeeder = guide->tray == 4;
  SetWindowTextW(dialog, dup_GuideString(manualFeeder ? 2001 : 2002, guide->language, kCaptionLimit).c_str());
  if (manualFeeder) local_SetTexts(dialog, guide, kManualFeederTexts, std::size(kManualFeederTexts));
  else local_SetTexts(dialog, guide, kPaperTrayTexts, std::size(kPaperTrayTexts));
  const UINT right = manualFeeder ? DUP_BITMAP_TURN_OVER : DUP_BITMAP_INTO_TRAY;
  const UINT ids[2] = {DUP_BITMAP_EVEN_PAGES, right};
  const int controls[2] = {kPictureLeft, kPictureRight};
  for (int i = 0; i < 2; ++i) {
    guide->pictures[i] =
        static_cast<HBITMAP>(LoadImageW(g_dup.instance, MAKEINTRESOURCEW(ids[i]), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    SendDlgItemMessageW(dialog, controls[i], STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(guide->pictures[i]));
  }
  SendDlgItemMessageW(dialog, kHeading, WM_SETFONT, reinterpret_cast<WPARAM>(local_HeadingFont()), TRUE);
  return TRUE;
}

// The guide goes: the field that names it is cleared, its pictures deleted.
void local_Destroyed(HWND dialog, DupGuide* guide) {
  if (!guide) return;
  dup_Lock();
  if (guide->printerGuide && guide->entry->printerGuide == dialog) guide->entry->printerGuide = nullptr;
  if (!guide->printerGuide && guide->job->jobGuide == dialog) guide->job->jobGuide = nullptr;
  dup_Unlock();
  for (HBITMAP picture : guide->pictures)
    if (picture) DeleteObject(picture);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  delete guide;
}

// What both guides do alike; false for what each does itself.
bool local_Common(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DupGuide* guide = local_Guide(dialog);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != kCopiesButton || !guide) return false;
      local_SetTexts(dialog, guide, kCopiesTexts, std::size(kCopiesTexts));
      ShowWindow(GetDlgItem(dialog, kCopiesButton), SW_HIDE);
      return true;
    case WM_DUP_CLOSEGUIDE:
      // A request for another guide (a handle that went and came back) is not ours.
      if (lParam == 0 || (guide && reinterpret_cast<const void*>(lParam) == local_Owner(guide))) DestroyWindow(dialog);
      return true;
    case WM_DESTROY:
      local_Destroyed(dialog, guide);
      return true;
    default:
      return false;
  }
}

// A modeless guide from the template in exactly language, owned by the main
// window; null without the template.
HWND local_Create(LANGID language, DWORD tray, DLGPROC proc, LPARAM param) {
  const WORD id = tray == 4 ? DUP_TEMPLATE_MANUAL_FEEDER : DUP_TEMPLATE_PAPER_TRAY;
  HRSRC found = FindResourceExW(g_dup.instance, RT_DIALOG, MAKEINTRESOURCEW(id), language);
  if (!found) return nullptr;
  auto* bytes = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(g_dup.instance, found)));
  if (!bytes) return nullptr;
  return CreateDialogIndirectParamW(g_dup.instance, bytes, g_dup.mainWindow, proc, param);
}

}  // namespace

std::u16string dup_GuideString(UINT id, LANGID language, size_t limit) {
  HRSRC found = FindResourceExW(g_dup.instance, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
  if (!found) return {};
  const DWORD size = SizeofResource(g_dup.instance, found);
  const auto* block = static_cast<const BYTE*>(LockResource(LoadResource(g_dup.instance, found)));
  if (!block) return {};
  // Sixteen entries, each a 16-bit count and that many UTF-16 units.
  size_t at = 0;
  for (UINT entry = 0; entry < 16; ++entry) {
    if (at + 2 > size) return {};
    const size_t count = block[at] | block[at + 1] << 8;
    at += 2;
    if (at + count * 2 > size) return {};
    if (entry == id % 16) {
      if (count == 0 || count > limit) return {};
      std::u16string text(count, u'\0');
      for (size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(block[at + 2 * i] | block[at + 2 * i + 1] << 8);
      return text;
    }
    at += count * 2;
  }
  return {};
}

void dup_ShowPrinterGuide(DupPrinterEntry* entry) {
  dup_Lock();
  const DupJobNode* first = entry ? entry->jobs : nullptr;
  const bool wanted = first && first->duplex != 1;
  const LANGID language = wanted ? first->language : 0;
  const DWORD tray = wanted ? first->tray : 0;
  dup_Unlock();
  if (!wanted) return;
  HWND guide = local_Create(language, tray, dup_PrinterGuideProc, reinterpret_cast<LPARAM>(entry));
  dup_Lock();
  entry->printerGuide = guide;
  dup_Unlock();
}

void dup_ShowJobGuide(DupJobNode* job) {
  if (!job || job->duplex == 1) return;
  HWND guide = local_Create(job->language, job->tray, dup_JobGuideProc, reinterpret_cast<LPARAM>(job));
  dup_Lock();
  job->jobGuide = guide;
  dup_Unlock();
}

void dup_CloseGuide(HWND guide, const void* owner) {
  if (guide && IsWindow(guide))
    SendMessageW(guide, WM_DUP_CLOSEGUIDE, 0, reinterpret_cast<LPARAM>(owner));
}

INT_PTR CALLBACK dup_PrinterGuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The guide keeps its entry and stands for whatever job is first; the
    // watcher waits in the request now, so the first job holds still.
    auto* guide = new DupGuide;
    guide->printerGuide = true;
    guide->entry = reinterpret_cast<DupPrinterEntry*>(lParam);
    dup_Lock();
    guide->language = guide->entry->jobs->language;
    guide->tray = guide->entry->jobs->tray;
    dup_Unlock();
    return local_InitDialog(dialog, guide);
  }
  if (message == WM_CLOSE) {
    DupGuide* guide = local_Guide(dialog);
    if (guide) {
      dup_Lock();
      if (guide->entry->jobs) guide->entry->jobs->closedByUser = 1;
      dup_Unlock();
    }
    DestroyWindow(dialog);
    return TRUE;
  }
  return local_Common(dialog, message, wParam, lParam) ? TRUE : FALSE;
}

INT_PTR CALLBACK dup_JobGuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* guide = new DupGuide;
    guide->job = reinterpret_cast<DupJobNode*>(lParam);
    guide->language = guide->job->language;
    guide->tray = guide->job->tray;
    return local_InitDialog(dialog, guide);
  }
  if (message == WM_CLOSE) {
    // Its watcher removes the job; the record lives until this guide has gone.
    DupGuide* guide = local_Guide(dialog);
    if (guide && guide->job->jobEvent) SetEvent(guide->job->jobEvent);
    DestroyWindow(dialog);
    return TRUE;
  }
  return local_Common(dialog, message, wParam, lParam) ? TRUE : FALSE;
}
