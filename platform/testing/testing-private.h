// What the window system asks of the test services: the records of
// modals and the script's steps.
#pragma once

#include "../user/user-private.h"
#include "platform/testing.h"

// A modal opens: its record is made (the frame remembers which).
void tst_ModalOpened(UsrModal* frame);
// A modal closed: its answer goes into its record.
void tst_ModalClosed(const UsrModal* frame);
// A modal is idle: under a script it takes the next step (true: something
// was done, look again), or it has taken a RUN step (false: wait).
// Without a script: false.
bool tst_ModalIdle(UsrModal* frame);
// A modal waited past the time limit: an error, and it is cancelled.
void tst_ModalTimedOut(UsrModal* frame);
// The time limit in milliseconds.
uint64_t tst_TimeLimit();
// A call that only records (ShellExecuteW, WinHelpW); under a script a
// front step of that kind gives the answer (true).
bool tst_RecordCall(DWORD kind, HWND owner, std::u16string caption, std::u16string text, std::u16string detail,
                    UINT style, DWORD templateId, INT_PTR* answer);
// Whether the calling thread runs under a script.
bool tst_ScriptActive();
// Ends a modal as Cancel does: WM_COMMAND IDCANCEL to a window, then its end.
void tst_Cancel(UsrModal* frame);
// Forgets the records of one kind.
void tst_ForgetKind(DWORD kind);
