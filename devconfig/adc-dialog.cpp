// The common dialog procedure of devconfig's dialogs and wizard pages: the
// dialog object rides in DWLP_USER and gets every message through its
// handlers.
#include "adc-local.h"

// The creator must pass the AdcDialog as the lParam of WM_INITDIALOG; the dialog must outlive the
// window.
INT_PTR CALLBACK adc_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AdcDialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<AdcDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    if (dialog != nullptr) dialog->window = window;
  } else {
    dialog = reinterpret_cast<AdcDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  }
  // Messages sent before WM_INITDIALOG find 0 in DWLP_USER and get the default handling.
  if (dialog == nullptr || dialog->handlers == nullptr) return FALSE;
  const AdcDialogHandlers* handlers = dialog->handlers;
  INT_PTR result = 0;
  // The hook comes first for every message, WM_DESTROY included: when it claims that one, the
  // clean-up below does not run.
  if (handlers->hook != nullptr && handlers->hook(dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      return handlers->init != nullptr ? handlers->init(dialog) : TRUE;
    case WM_COMMAND:
      return handlers->command != nullptr ? handlers->command(dialog, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_NOTIFY:
      return handlers->notify != nullptr ? handlers->notify(dialog, reinterpret_cast<NMHDR*>(lParam)) : FALSE;
    case WM_DESTROY:
      if (handlers->destroy != nullptr) handlers->destroy(dialog);
      dialog->window = nullptr;
      // Unhooks the object after its destroy handler, so that later messages such as WM_NCDESTROY
      // no longer reach it.
      SetWindowLongPtrW(window, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
