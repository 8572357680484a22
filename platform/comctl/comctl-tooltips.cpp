// The tooltip control: tools kept by (window, id) with their rectangle
// and text. The tip itself is never shown here.
#include <algorithm>
#include <vector>

#include "../user/ctl-private.h"
#include "platform/comctl.h"
#include "platform/resources.h"

namespace {

// Stores tools in a list with one entry per window and id, and answers the messages that add,
// change, read and remove them. Handlers that take a TOOLINFOW first check its size with
// local_SizeOk, then mostly look the tool up with local_Find. Text comes in through local_SetText
// and goes out through local_CopyText, while local_Fill returns the other fields. Messages for hit
// testing, delays, relaying and tracking are answered without touching the state.
struct Tool {
  UINT flags = 0;
  HWND window = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE instance = nullptr;
  bool callback = false;  // LPSTR_TEXTCALLBACKW
  std::u16string text;
  LPARAM lParam = 0;
};

// Width, colours and the active flag are remembered settings; they change nothing about the stored
// tools. A maxWidth of -1 is the answer until a width is set.
struct Tips {
  std::vector<Tool> tools;
  int maxWidth = -1;
  bool active = true;
  COLORREF background = 0xE1FFFF;
  COLORREF foreground = 0;
};

// Whether a TOOLINFOW of this size may be read: the version without
// lParam is the smallest one.
bool local_SizeOk(const TOOLINFOW* info) { return info != nullptr && info->cbSize >= TTTOOLINFOW_V1_SIZE; }

// A shorter structure ends before lParam, so touching that field would go past the caller's
// memory. The pointer must already have passed local_SizeOk.
bool local_HasLParam(const TOOLINFOW* info) { return info->cbSize >= TTTOOLINFOW_V2_SIZE; }

// The result points into the vector, so it holds only until a tool is added or removed.
Tool* local_Find(Tips* tips, HWND window, UINT_PTR id) {
  for (Tool& tool : tips->tools)
    if (tool.window == window && tool.id == id) return &tool;
  return nullptr;
}

void local_SetText(Tool* tool, const TOOLINFOW* info) {
  // LPSTR_TEXTCALLBACKW is a marker and not a readable address, so it is tested before anything
  // follows the pointer. Null is ruled out next, because IS_INTRESOURCE would accept it as id 0.
  tool->callback = info->lpszText == LPSTR_TEXTCALLBACKW;
  tool->text.clear();
  if (tool->callback || info->lpszText == nullptr) return;
  if (IS_INTRESOURCE(info->lpszText)) {
    WCHAR buffer[1024];
    // A string resource is resolved now and stored as text, cut to 1023 characters by the buffer.
    // If loading fails, the text stays empty.
    if (LoadStringW(info->hinst, LOWORD(info->lpszText), buffer, 1024) > 0) tool->text = buffer;
    return;
  }
  tool->text = usr_Copy(info->lpszText);
}

// The text is left to the callers, which treat callback tools differently. cbSize stays as the
// caller set it, since it decides whether lParam may be written.
void local_Fill(const Tool& tool, TOOLINFOW* info) {
  info->uFlags = tool.flags;
  info->hwnd = tool.window;
  info->uId = tool.id;
  info->rect = tool.rect;
  info->hinst = tool.instance;
  if (local_HasLParam(info)) info->lParam = tool.lParam;
}

void local_CopyText(const Tool& tool, LPWSTR buffer, size_t chars) {
  // Zero must be refused here, because chars - 1 would wrap round to a huge count.
  if (buffer == nullptr || buffer == LPSTR_TEXTCALLBACKW || chars == 0) return;
  // One place is kept for the terminator: 100 characters into a buffer of 80 copies 79 and writes
  // the zero at index 79.
  const size_t n = std::min(tool.text.size(), chars - 1);
  std::copy(tool.text.begin(), tool.text.begin() + static_cast<ptrdiff_t>(n), buffer);
  buffer[n] = 0;
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tips = usr_ControlState<Tips>(window, message);
  if (tips == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
  switch (message) {
    case TTM_ADDTOOLW: {
      if (!local_SizeOk(info)) return FALSE;
      Tool* tool = local_Find(tips, info->hwnd, info->uId);
      // Adding a known window and id overwrites that entry, which keeps the pair unique.
      if (tool == nullptr) tool = &tips->tools.emplace_back();
      tool->flags = info->uFlags;
      tool->window = info->hwnd;
      tool->id = info->uId;
      tool->rect = info->rect;
      tool->instance = info->hinst;
      // A structure without lParam stores 0 here, whereas TTM_SETTOOLINFOW keeps the earlier
      // value.
      tool->lParam = local_HasLParam(info) ? info->lParam : 0;
      // A tool that is a window covers that window.
      if ((info->uFlags & TTF_IDISHWND) != 0) GetClientRect(reinterpret_cast<HWND>(info->uId), &tool->rect);
      local_SetText(tool, info);
      return TRUE;
    }
    case TTM_DELTOOLW: {
      if (!local_SizeOk(info)) return 0;
      auto& tools = tips->tools;
      tools.erase(std::remove_if(tools.begin(), tools.end(),
                                 [&](const Tool& t) { return t.window == info->hwnd && t.id == info->uId; }),
                  tools.end());
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      if (!local_SizeOk(info)) return 0;
      if (Tool* tool = local_Find(tips, info->hwnd, info->uId)) tool->rect = info->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      if (!local_SizeOk(info)) return 0;
      if (Tool* tool = local_Find(tips, info->hwnd, info->uId)) {
        if (info->hinst != nullptr) tool->instance = info->hinst;
        local_SetText(tool, info);
      }
      return 0;
    }
    case TTM_GETTOOLINFOW: {
      if (!local_SizeOk(info)) return FALSE;
      Tool* tool = local_Find(tips, info->hwnd, info->uId);
      if (tool == nullptr) return FALSE;
      local_Fill(*tool, info);
      if (tool->callback) {
        info->lpszText = LPSTR_TEXTCALLBACKW;
      } else {
        // The message carries no buffer size, so the caller's buffer must have room for 80
        // characters including the terminator.
        local_CopyText(*tool, info->lpszText, 80);
      }
      return TRUE;
    }
    case TTM_SETTOOLINFOW: {
      if (!local_SizeOk(info)) return 0;
      if (Tool* tool = local_Find(tips, info->hwnd, info->uId)) {
        tool->flags = info->uFlags;
        tool->rect = info->rect;
        tool->instance = info->hinst;
        if (local_HasLParam(info)) tool->lParam = info->lParam;
        local_SetText(tool, info);
      }
      return 0;
    }
    case TTM_ENUMTOOLSW: {
      // wParam is a position in the order of adding, and removing a tool moves later ones down by
      // one.
      if (!local_SizeOk(info) || wParam >= tips->tools.size()) return FALSE;
      const Tool& tool = tips->tools[wParam];
      local_Fill(tool, info);
      if (!tool.callback) local_CopyText(tool, info->lpszText, 80);
      return TRUE;
    }
    case TTM_GETTEXTW: {
      if (!local_SizeOk(info)) return 0;
      Tool* tool = local_Find(tips, info->hwnd, info->uId);
      if (tool == nullptr) {
        if (info->lpszText != nullptr && info->lpszText != LPSTR_TEXTCALLBACKW && wParam > 0) info->lpszText[0] = 0;
        return 0;
      }
      local_CopyText(*tool, info->lpszText, wParam != 0 ? wParam : 80);
      // The count leaves out the terminator and follows the same limit as the copy: 100 characters
      // with wParam 50 give 49, and wParam 0 stands for 80.
      return static_cast<LRESULT>(std::min(tool->text.size(), wParam != 0 ? wParam - 1 : size_t{79}));
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(tips->tools.size());
    case TTM_HITTESTW:
      return FALSE;
    case TTM_SETMAXTIPWIDTH: {
      const int previous = tips->maxWidth;
      tips->maxWidth = static_cast<int>(lParam);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH:
      return tips->maxWidth;
    case TTM_ACTIVATE:
      tips->active = wParam != 0;
      return 0;
    case TTM_SETTIPBKCOLOR:
      tips->background = static_cast<COLORREF>(wParam);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      tips->foreground = static_cast<COLORREF>(wParam);
      return 0;
    case TTM_SETDELAYTIME:
    case TTM_RELAYEVENT:
    case TTM_POP:
    case TTM_TRACKACTIVATE:
    case TTM_TRACKPOSITION:
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{TOOLTIPS_CLASSW, local_Proc, CS_DBLCLKS, 0});

}  // namespace
