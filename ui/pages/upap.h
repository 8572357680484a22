// The user-paper dialog: the twenty user paper slots of the printer with
// their sizes (the spooler's forms and the printer's settings) and names.
#pragma once

#include "sheet.h"
#include "upap-sizes.h"

// Settings of the slots: widths, lengths (tenths of a millimetre) and names.
constexpr DDMID UPAP_FIRST_WIDTH_ID = 5889;
constexpr DDMID UPAP_FIRST_LENGTH_ID = 5909;
constexpr DDMID UPAP_FIRST_NAME_ID = 5929;
// Bytes of a stored slot name, its terminator included.
constexpr LONG UPAP_NAME_BYTES = 30;
// Multibyte bytes a slot name may take.
constexpr LONG UPAP_NAME_MAX_BYTES = 14;

// upap_LoadList: the slots into the state's chain (an earlier chain freed):
// the custom-size papers' limits, each slot's form size, the sheet's
// measurement system as the dialog's unit and the names from the settings.
// FALSE with no chain when it cannot be built.
BOOL upap_LoadList(UiState* state, DriverDevmode* devmode, PrinterDataBuffer* printerData);
// upap_SaveForms: when the user may write the machine's registry, every
// slot's form set to its size and the sizes stored in the printer's data
// and the sheet's settings. FALSE (nothing of the sizes stored) when the
// printer cannot be opened with full access, a form is refused or the data
// cannot be written; TRUE otherwise, also when nothing was to be done.
BOOL upap_SaveForms(const ControlContext* context, const UserPaperEntry* first);
// upap_SaveNames: the slots' names stored the same way. FALSE when nothing
// was stored.
BOOL upap_SaveNames(const ControlContext* context, const UserPaperEntry* first);

// The dialog's procedure.
INT_PTR CALLBACK upap_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
