// Context help of the pages: the sheet's Help button, F1 and the right
// mouse button on a control, through WinHelp or the HTML Help viewer by the
// extension of the driver's help file.
#pragma once

#include "sheet.h"

// HTML Help's command: the topic of a context id.
constexpr UINT UI_HH_HELP_CONTEXT = 15;

// ui_ShowHelp: the help of the page's message (PSN_HELP, WM_HELP,
// WM_CONTEXTMENU) when the help file is a ".chm" or ".hlp" and the control
// has a help pair. Always 1: the message is handled.
LONG ui_ShowHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex);
