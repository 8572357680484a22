// Tooltip windows of the pages: one per page kind, kept by the sheet, and
// the tools that pages add to them.
#include "tip-windows.h"

#include "common/module.h"

namespace {

// Creates tooltip windows for pages and adds, retitles or repositions the tools in them. Each tool
// message sends a structure from one builder, so page and toolId together identify the same tool
// in later calls. A tool must therefore be added before its text or rectangle can change. The
// window handle comes from the caller, and a null one makes the tool functions return FALSE.
TOOLINFOW local_Tool(HWND page, UINT_PTR toolId, UINT flags, const WCHAR* text) {
  TOOLINFOW tool{};
  // The V2 size leaves out the trailing reserved field, which older common controls would reject.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = flags;
  tool.hwnd = page;
  tool.uId = toolId;
  tool.hinst = cmn_GetResourceModule();
  tool.lpszText = const_cast<LPWSTR>(text);
  return tool;
}

}  // namespace

HWND tip_CreateWindow(HWND page, LONG maxWidth) {
  HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr, cmn_GetResourceModule(), nullptr);
  // Setting a maximum width also lets the tooltip wrap its text over several lines.
  if (tooltip && maxWidth > 0) SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
  return tooltip;
}

BOOL tip_AddTool(HWND page, HWND tooltip, UINT_PTR toolId, UINT flags, const WCHAR* text) {
  if (!tooltip || !text) return FALSE;
  TOOLINFOW tool = local_Tool(page, toolId, flags, text);
  return SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

BOOL tip_UpdateTool(HWND page, HWND tooltip, UINT_PTR toolId, UINT flags, const WCHAR* text) {
  if (!tooltip || !text) return FALSE;
  TOOLINFOW tool = local_Tool(page, toolId, flags, text);
  // This message returns no result, so TRUE means only that it was sent.
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  return TRUE;
}

BOOL tip_SetToolRect(HWND page, HWND tooltip, UINT_PTR toolId, UINT flags, const RECT* rect) {
  if (!tooltip || !rect) return FALSE;
  TOOLINFOW tool = local_Tool(page, toolId, flags, nullptr);
  tool.rect = *rect;
  SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  return TRUE;
}
