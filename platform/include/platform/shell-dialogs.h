// The common dialogs (open and save file, colour) as windowless modals of
// the test script (testing.h), and the recorded calls ShellExecuteW and
// WinHelpW. Without a script the file and colour dialogs answer Cancel.
#pragma once

#include "platform/user.h"

// ---------------------------------------------------------------------------
// File dialogs.

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

typedef struct tagOFNW {
  DWORD lStructSize;  // sizeof(OPENFILENAMEW)
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;  // in: the initial name; out: the chosen one
  DWORD nMaxFile;    // characters at lpstrFile
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // out: where the name starts behind the folder
  WORD nFileExtension;  // out: where the extension starts behind the ".", 0 for none
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

static_assert(sizeof(void*) != 8 || sizeof(OPENFILENAMEW) == 152);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

// CommDlgExtendedError codes.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// GetOpenFileNameW / GetSaveFileNameW: a file chosen (a step's answerText)
// goes to lpstrFile with nFileOffset and nFileExtension filled as the real
// dialog fills them (the extension's offset 0 for a name without one or
// ending in "."), the name alone to lpstrFileTitle. A file that does not fit
// nMaxFile gives FALSE and FNERR_BUFFERTOOSMALL, the needed size (with the
// NUL) in the first WORD of lpstrFile. Cancel gives FALSE with
// CommDlgExtendedError 0; a wrong lStructSize FALSE with CDERR_STRUCTSIZE.
PLATAPI BOOL GetOpenFileNameW(LPOPENFILENAMEW dialog);
PLATAPI BOOL GetSaveFileNameW(LPOPENFILENAMEW dialog);
// CommDlgExtendedError: the calling thread's last common-dialog error.
PLATAPI DWORD CommDlgExtendedError(void);

// ---------------------------------------------------------------------------
// The colour dialog.

typedef struct tagCHOOSECOLORW {
  DWORD lStructSize;  // sizeof(CHOOSECOLORW)
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;  // in with CC_RGBINIT, out: the colour chosen
  COLORREF* lpCustColors;  // 16 colours
  DWORD Flags;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;

static_assert(sizeof(void*) != 8 || sizeof(CHOOSECOLORW) == 72);

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

// ChooseColorW: the colour of a step's answer in rgbResult (TRUE); Cancel
// FALSE. Recorded with the flags as its style (CC_RGBINIT: the initial
// colour in its text as "#rrggbb").
PLATAPI BOOL ChooseColorW(LPCHOOSECOLORW dialog);

// ---------------------------------------------------------------------------
// Recorded calls.

// ShellExecuteW: recorded (kind PLAT_MODAL_SHELLEXECUTE: the verb, the
// file, "parameters|folder", the show command); answers 42 (above 32:
// done) unless a script's front step of that kind gives its answer.
PLATAPI HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);

// WinHelpW: recorded (kind PLAT_MODAL_WINHELP: the file, the command, the
// data's low 32 bits). Returns TRUE.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FINDER 0x000b
#define HELP_WM_HELP 0x000c
#define HELP_CONTEXTMENU 0x000a
PLATAPI BOOL WinHelpW(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data);
