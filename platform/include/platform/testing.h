// Services for tests: the script that answers modal dialogs and message
// boxes, the records of every modal, and the input driver that plays a
// person's clicks and keys (testing-input.h).
//
// A script belongs to the thread that begins it. Under a script, a modal
// (a dialog of DialogBoxParamW, a property sheet, a message box, a file or
// colour dialog) that is ready and whose queue is idle takes the next step:
// the step must match the modal (by kind, template id, caption, text);
// then it answers the modal, runs an action inside it (clicks and typing,
// which may open nested modals that take the steps after it), or lets it
// run (other threads or timers end it). An unexpected modal, or one still
// open when the steps are used up, is an error: it is answered with Cancel
// (IDCANCEL; a dialog gets WM_COMMAND IDCANCEL, then EndDialog) and the
// test fixture fails. A real-time limit ends a modal that waits for ever
// (also an error). Without a script message boxes answer as they always
// did (plat_MessageBoxScript, else their first button) and the other
// modals wait for other threads, within the time limit.
#pragma once

#include "platform/wintypes.h"

// Kinds of modals (and of the recorded calls).
#define PLAT_MODAL_ANY 0
#define PLAT_MODAL_MESSAGEBOX 1
#define PLAT_MODAL_DIALOG 2
#define PLAT_MODAL_PROPSHEET 3
#define PLAT_MODAL_OPENFILE 4
#define PLAT_MODAL_SAVEFILE 5
#define PLAT_MODAL_COLOR 6
#define PLAT_MODAL_SHELLEXECUTE 7  // recorded only; a step of this kind gives its answer
#define PLAT_MODAL_WINHELP 8       // recorded only

// What a step does.
#define PLAT_STEP_ANSWER 1  // ends the modal with answer (a file dialog: IDOK takes answerText,
                            // a colour dialog: IDOK takes answerColour; IDCANCEL cancels)
#define PLAT_STEP_ACTION 2  // calls callback inside the modal; the modal goes on
#define PLAT_STEP_RUN 3     // moves a fixed tick count on by ticks, then waits until the modal ends

// Step flags.
#define PLAT_STEP_WHILE_MATCHING 1  // ANSWER: answers every modal that matches it, as many as come (none
                                    // too); the first that does not match drops it and takes the next step

typedef struct PlatModalInfo {
  DWORD kind;
  HWND window;  // null for a windowless modal (a message box)
  HWND owner;
  LPCWSTR caption;
  LPCWSTR text;
  UINT style;
  DWORD templateId;
} PlatModalInfo;

typedef void(CALLBACK* PlatStepAction)(const PlatModalInfo* modal, void* data);

typedef struct PlatModalStep {
  DWORD kind;             // PLAT_MODAL_*, PLAT_MODAL_ANY for any
  DWORD templateId;       // 0: any
  LPCWSTR caption;        // null: any; else the caption, exactly
  LPCWSTR text;           // null: any; else contained in the modal's text
  DWORD action;           // PLAT_STEP_*
  INT_PTR answer;         // ANSWER
  LPCWSTR answerText;     // ANSWER of a file dialog: the file name
  COLORREF answerColour;  // ANSWER of a colour dialog
  PlatStepAction callback;  // ACTION
  void* data;
  DWORD ticks;  // RUN
  DWORD flags;  // PLAT_STEP_WHILE_MATCHING
} PlatModalStep;

// plat_ScriptBegin: the calling thread runs under a script (no steps yet;
// a script already running is replaced).
PLATAPI void plat_ScriptBegin(void);
// plat_ScriptAdd: appends a copy of step (its texts copied). FALSE for a
// null step, an unknown action or a flag the action does not take, or
// without plat_ScriptBegin.
PLATAPI BOOL plat_ScriptAdd(const PlatModalStep* step);
// plat_ScriptRemaining: the steps not taken yet.
PLATAPI DWORD plat_ScriptRemaining(void);
// plat_ScriptEnd: the thread leaves its script; steps left are an error.
PLATAPI void plat_ScriptEnd(void);
// plat_ScriptActive: whether the calling thread runs under a script.
PLATAPI BOOL plat_ScriptActive(void);

// The records, in the order the modals opened (the answer is filled in
// when each closes; recorded calls at once).
typedef struct PlatModalRecord {
  DWORD kind;
  HWND owner;
  LPCWSTR caption;  // the caption (ShellExecuteW: the verb; WinHelpW: the help file)
  LPCWSTR text;     // the text (ShellExecuteW: the file; file dialogs: the file chosen)
  LPCWSTR detail;   // ShellExecuteW: parameters and folder ("params|folder")
  UINT style;       // the style or flags (ShellExecuteW: the show command; WinHelpW: the command)
  DWORD templateId;  // a dialog's template id (WinHelpW: the data's low 32 bits)
  INT_PTR answer;
  DWORD thread;
} PlatModalRecord;

// plat_ModalCount / plat_ModalGet: the records; texts valid until
// plat_ModalClear or plat_ResetMachineFacts. FALSE out of range.
PLATAPI DWORD plat_ModalCount(void);
PLATAPI BOOL plat_ModalGet(DWORD index, PlatModalRecord* record);
PLATAPI void plat_ModalClear(void);

// The errors of scripts (the test fixture fails on them).
PLATAPI DWORD plat_ModalErrorCount(void);
// plat_ModalErrorGet: error index as text (cut to chars); its length.
PLATAPI DWORD plat_ModalErrorGet(DWORD index, WCHAR* text, DWORD chars);
PLATAPI void plat_ModalErrorsClear(void);

// plat_ModalEnded: whether the modal that window runs has ended (its loop
// goes out after the current handler), or no modal runs for window.
PLATAPI BOOL plat_ModalEnded(HWND window);

// plat_ModalSetTimeLimit: the real-time limit of a modal that waits
// (milliseconds, 0: the default of 10,000).
PLATAPI void plat_ModalSetTimeLimit(DWORD milliseconds);
