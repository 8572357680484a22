// The font substitution dialog: which device font of the printer stands in
// for each TrueType face of the computer when printing.
#pragma once

#include "sheet.h"

// One TrueType face of the dialog.
struct FontSubstFace {
  FontSubstFace* next;
  WCHAR* name;  // allocated
  WORD index;   // 0 none, i: device font i
};
static_assert(sizeof(void*) != 8 || sizeof(FontSubstFace) == 24);

// Characters of a device font name's place, the terminator included.
constexpr int FSUB_DEVICE_NAME_CHARS = 33;

// The dialog's work record, held by the sheet's state while it is open.
struct FontSubstWork {
  HDC screen;  // during the face enumeration only
  DWORD faceCount;
  FontSubstFace* faces;
  WCHAR* table;  // the pair multi-string (allocated)
  WORD deviceCount;
  WCHAR* deviceNames;  // deviceCount places of FSUB_DEVICE_NAME_CHARS
  LONG enumOk;
  LONG nameBytes;
};

// fsub_CreateWork: the state's work record with the screen's TrueType
// faces, the printer's table (or the database's) and the database's
// device fonts. FALSE, with no record left, when any of them cannot be had.
BOOL fsub_CreateWork(UiState* state);
// fsub_FreeWork: frees the state's work record (none is ignored).
void fsub_FreeWork(UiState* state);

INT_PTR CALLBACK fsub_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
