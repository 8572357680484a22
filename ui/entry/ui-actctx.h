// The module's activation context around the calls that bind the system's
// user-interface libraries: loading a library, making a property-sheet page
// and running a dialog each run with it active.
#pragma once

#include "platform/platform.h"
#include "platform/propsheet.h"

// ui_LoadLibraryActCtx: LoadLibraryW(name) with the module's context active.
HMODULE ui_LoadLibraryActCtx(LPCWSTR name);
// ui_CreatePageActCtx: CreatePropertySheetPageW(page) likewise.
HPROPSHEETPAGE ui_CreatePageActCtx(LPCPROPSHEETPAGEW page);
// ui_DialogBoxActCtx: DialogBoxParamW likewise; its answer.
INT_PTR ui_DialogBoxActCtx(HINSTANCE instance, LPCWSTR dialog, HWND owner, DLGPROC procedure, LPARAM param);
// ui_ReleaseModuleActCtx: frees the module's context (made on first use).
void ui_ReleaseModuleActCtx(void);
