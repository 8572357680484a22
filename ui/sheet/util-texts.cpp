// Texts and message boxes of the resource module, and the right-to-left
// layout of the sheets.
#include <cstdarg>
#include <vector>

#include "common/cst.h"
#include "common/module.h"
#include "common/text.h"
#include "ui-utils.h"

namespace {

constexpr int kDefaultFormatChars = 256;
constexpr int kCaptionChars = 128;
constexpr int kTextChars = 256;

// A resource string of at most chars - 1 characters; empty when missing.
std::vector<WCHAR> local_Load(UINT id, int chars) {
  std::vector<WCHAR> text(static_cast<size_t>(chars), 0);
  HMODULE resources = cmn_GetResourceModule();
  if (!resources || LoadStringW(resources, id, text.data(), chars) <= 0) text[0] = 0;
  return text;
}

}  // namespace

// ui_GetResourceModule: the resource module (loaded on first use), or null.
HMODULE ui_GetResourceModule(void) { return cmn_GetResourceModule(); }

// ui_LoadFormatString: resource string id (at most chars characters; chars
// <= 0 means 256) formatted with the arguments. Returns 1 with an allocated
// *out (GlobalFree); 0 and *out null when the string is missing or the
// result does not fit in chars characters with its terminator.
BOOL ui_LoadFormatString(const void* unused, WCHAR** out, int chars, UINT id, ...) {
  (void)unused;
  if (!out) return FALSE;
  *out = nullptr;
  if (chars <= 0) chars = kDefaultFormatChars;
  HMODULE resources = cmn_GetResourceModule();
  if (!resources) return FALSE;
  std::vector<WCHAR> pattern(static_cast<size_t>(chars) + 1, 0);
  if (LoadStringW(resources, id, pattern.data(), chars + 1) <= 0) return FALSE;
  auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
  if (!text) return FALSE;
  va_list args;
  va_start(args, id);
  BOOL complete = FALSE;
  cmn_FormatPositionalChecked(text, chars, pattern.data(), args, &complete);
  va_end(args);
  if (!complete) {
    GlobalFree(text);
    return FALSE;
  }
  *out = text;
  return TRUE;
}

// ui_MessageBox: MessageBoxW owned by owner. captionId / textId: resource
// strings (at most 128 / 256 characters), or -3 for the given texts.
// Right-to-left resources add MB_RTLREADING | MB_RIGHT. Returns the answer;
// -1 without a box (a caption id without string, no text at all).
int ui_MessageBox(HWND owner, LONG captionId, const WCHAR* caption, UINT style, LONG textId, const WCHAR* text) {
  std::vector<WCHAR> loadedCaption;
  std::vector<WCHAR> loadedText;
  if (captionId != UI_NONE) {
    loadedCaption = local_Load(static_cast<UINT>(captionId), kCaptionChars);
    if (loadedCaption[0] == 0) return -1;
    caption = loadedCaption.data();
  }
  if (textId != UI_NONE) {
    loadedText = local_Load(static_cast<UINT>(textId), kTextChars);
    text = loadedText[0] ? loadedText.data() : nullptr;
  }
  if (!text) return -1;
  if (ui_IsRtlResource()) style |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(owner, text, caption, style);
}

// ui_IsRtlResource: string 5146 of the resource module is "1037" or "1025"
// (any case). 0 also without a resource module.
BOOL ui_IsRtlResource(void) { return cst_IsRightToLeft(); }

// ui_MirrorTabControls: WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT on the
// page's parent (the sheet frame) and each of its "SysTabControl32"
// children. Returns 1 when applied, 0 without a frame or when the frame's
// extended style reads as 0.
BOOL ui_MirrorTabControls(HWND page) {
  HWND frame = page ? GetParent(page) : nullptr;
  if (!frame) return FALSE;
  constexpr LONG kMirrored = WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
  LONG style = GetWindowLongW(frame, GWL_EXSTYLE);
  if (style == 0) return FALSE;
  SetWindowLongW(frame, GWL_EXSTYLE, style | kMirrored);
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    if (GetClassNameW(child, name, 32) <= 0 || plat_wcscmp(name, u"SysTabControl32") != 0) continue;
    SetWindowLongW(child, GWL_EXSTYLE, GetWindowLongW(child, GWL_EXSTYLE) | kMirrored);
  }
  return TRUE;
}
