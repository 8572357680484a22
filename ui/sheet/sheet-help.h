// Context help of the pages: the sheet's Help button, F1 and the right
// mouse button on a control, through WinHelp or the HTML Help viewer by the
// extension of the driver's help file.
#pragma once

#include "sheet.h"

// HTML Help's command: the topic of a context id.
constexpr UINT UI_HH_HELP_CONTEXT = 15;
// The longest the sheet waits for the help worker.
constexpr DWORD UI_HELP_WAIT_MS = 10000;

// ui_ShowHelp: the help of the page's message (PSN_HELP, WM_HELP,
// WM_CONTEXTMENU) when the help file is a ".chm" or ".hlp" and the control
// has a help pair. Always 1: the message is handled.
LONG ui_ShowHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex);
// ui_RunHelpThread: ui_HtmlHelp on a worker thread, waited for at most
// UI_HELP_WAIT_MS; the viewer's answer, 0 when the worker did not finish in
// time (it then finishes on its own).
LONG_PTR ui_RunHelpThread(HWND owner, const WCHAR* path, UINT command, DWORD_PTR data);
// ui_HtmlHelp: the viewer's entry (bound once; a failed binding stays
// failed) called with the arguments; its answer, 0 without a viewer.
LONG_PTR ui_HtmlHelp(HWND owner, const WCHAR* path, UINT command, DWORD_PTR data);
// ui_ResetHelpBinding: forgets the viewer binding (the module stays
// loaded), so that the next call binds again.
void ui_ResetHelpBinding(void);
