// Context help of the pages. The help file's extension decides the viewer;
// a control is found among the page's help pairs by its window.
#include "sheet-help.h"

#include <string_view>

#include "sheet-host.h"

namespace {

enum class HelpKind { none, html, winhelp };

HelpKind local_KindOf(const WCHAR* path) {
  if (!path) return HelpKind::none;
  std::u16string_view text(path);
  size_t dot = text.rfind(u'.');
  if (dot == std::u16string_view::npos) return HelpKind::none;
  std::u16string_view extension = text.substr(dot);
  if (extension == u".chm") return HelpKind::html;
  if (extension == u".hlp") return HelpKind::winhelp;
  return HelpKind::none;
}

// The control under the pointer: transparent children are found by the
// second search, which skips only hidden ones.
HWND local_ControlAt(HWND page, LPARAM lParam) {
  POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  ScreenToClient(page, &point);
  HWND found = ChildWindowFromPointEx(page, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  if (!found || found == page) found = ChildWindowFromPointEx(page, point, CWP_SKIPINVISIBLE);
  return found;
}

const HelpPair* local_FindPair(HWND page, const HelpPair* pairs, HWND control) {
  for (const HelpPair* pair = pairs; pair && pair->controlId != 0; ++pair) {
    if (control && GetDlgItem(page, pair->controlId) == control) return pair;
  }
  return nullptr;
}

}  // namespace

// ui_ShowHelp: see the header.
LONG ui_ShowHelp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex) {
  const ControlList* list = window && pageIndex != UI_NO_PAGE ? ui_GetPageControlList(window, pageIndex) : nullptr;
  if (!list) return 1;
  const WCHAR* path = ui_GetHelpFilePath(ui_GetUiState(window));
  HelpKind kind = local_KindOf(path);
  if (kind == HelpKind::none) return 1;
  HWND owner = window;
  UINT command = 0;
  ULONG_PTR data = 0;
  const HelpPair* pair = nullptr;
  if (message == WM_NOTIFY) {
    command = kind == HelpKind::html ? UI_HH_HELP_CONTEXT : HELP_CONTEXT;
    data = static_cast<ULONG_PTR>(list->helpId);
  } else {
    HWND control = nullptr;
    if (message == WM_HELP) {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      control = info ? static_cast<HWND>(info->hItemHandle) : nullptr;
      owner = control;
      command = HELP_WM_HELP;
    } else {
      control = local_ControlAt(window, lParam);
      owner = reinterpret_cast<HWND>(wParam);
      command = HELP_CONTEXTMENU;
    }
    pair = local_FindPair(window, list->helpPairs, control);
    if (!pair) return 1;
    data = reinterpret_cast<ULONG_PTR>(list->helpPairs);
  }
  if (data == 0) return 1;
  if (kind == HelpKind::winhelp) {
    WinHelpW(owner, path, command, data);
  }
  // The HTML Help viewer is not bound in this build yet: ".chm" files show
  // nothing.
  (void)pair;
  return 1;
}
