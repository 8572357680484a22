// Tooltip windows of the pages and their tools.
#pragma once

#include "sheet.h"

// tip_CreateWindow: a "tooltips_class32" window (TTS_ALWAYSTIP, default
// place, owned by page, the resource module as instance) with maxWidth
// (0: the default width). Null on failure.
HWND tip_CreateWindow(HWND page, LONG maxWidth);
// tip_AddTool / tip_UpdateTool: the tool (page, toolId) with the flags and
// text (TTM_ADDTOOLW / TTM_UPDATETIPTEXTW). 1, 0 without a text or window.
BOOL tip_AddTool(HWND page, HWND tooltip, UINT_PTR toolId, UINT flags, const WCHAR* text);
BOOL tip_UpdateTool(HWND page, HWND tooltip, UINT_PTR toolId, UINT flags, const WCHAR* text);
// tip_SetToolRect: the tool's rectangle in page coordinates (TTM_NEWTOOLRECTW).
BOOL tip_SetToolRect(HWND page, HWND tooltip, UINT_PTR toolId, UINT flags, const RECT* rect);

