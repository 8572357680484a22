// What the dialog manager's files share: the state of a dialog window.
#pragma once

#include "platform/user-dialogs.h"
#include "user-private.h"

struct UsrDialog {
  HFONT font = nullptr;
  bool ownFont = false;  // made from the template: deleted with the dialog
  LONG baseX = 8;        // dialog base units (SYSTEM_FONT's until a font is set)
  LONG baseY = 16;
  int defaultId = 0;     // DM_SETDEFID, or the first BS_DEFPUSHBUTTON; 0: none
  HWND savedFocus = nullptr;
  bool modal = false;
  HWND disabledOwner = nullptr;  // the owner's root a modal dialog disabled
  DWORD templateId = 0;
  bool ended = false;    // a modeless dialog that EndDialog ended
  INT_PTR result = 0;
};

// The state of a dialog window, made on first use for a "#32770" window
// made another way. Null for a window of another class.
UsrDialog* dlg_State(HWND dialog);

// The child windows of a dialog in tab order, those of child dialogs with
// WS_EX_CONTROLPARENT (property pages) in place of them.
std::vector<HWND> dlg_Controls(HWND dialog);

// Moves the focus to a control as the dialog manager does (an edit's text
// is selected).
void dlg_SetFocus(HWND dialog, HWND control);
