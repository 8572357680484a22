// Dialogs from templates: the dialog window, its font and base units, the
// controls, WM_INITDIALOG; modeless and modal dialogs.
#include <algorithm>

#include "../gdidc/gdidc-private.h"
#include "../resources/resources-private.h"
#include "../resources/rsb-format.h"
#include "dialog-private.h"
#include "platform/gdi-draw.h"
#include "platform/resources.h"
#include "platform/testing.h"

namespace {

// Templates handed in by pointer have no known size; the decoder stops at
// the template's own end, so a bound this large only guards against a
// template that claims more.
constexpr size_t kUnknownTemplateSize = size_t{1} << 24;

struct Template {
  RsbDialog dialog;
  DWORD id = 0;
  // The resource it came from, for the window journal (0: not known).
  DWORD resourceId = 0;
  WORD language = 0;
};

bool local_Load(HINSTANCE instance, LPCWSTR name, Template* out) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const DWORD size = SizeofResource(instance, found);
  const auto* bytes = static_cast<const std::byte*>(LockResource(LoadResource(instance, found)));
  if (bytes == nullptr || !rsb_DecodeDialog(std::span<const std::byte>(bytes, size), &out->dialog)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  out->id = IS_INTRESOURCE(name) ? LOWORD(name) : 0;
  out->resourceId = static_cast<const RsbEntry*>(static_cast<const void*>(found))->id;
  out->language = static_cast<const RsbEntry*>(static_cast<const void*>(found))->language;
  return true;
}

bool local_Decode(HINSTANCE instance, LPCDLGTEMPLATEW bytes, Template* out) {
  size_t used = 0;
  if (bytes == nullptr ||
      !rsb_DecodeDialogPrefix(std::span<const std::byte>(static_cast<const std::byte*>(bytes), kUnknownTemplateSize),
                              &out->dialog, &used)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // A template the program took from its own resources (in a language of
  // its choosing) is still known by number.
  uint16_t id = 0, language = 0;
  if (res_IdentifyDialog(instance, bytes, &id, &language)) {
    out->resourceId = id;
    out->language = language;
  }
  return true;
}

RECT local_Map(const UsrDialog* state, int x, int y, int cx, int cy) {
  const LONG left = gdc_MulDiv(x, state->baseX, 4), top = gdc_MulDiv(y, state->baseY, 8);
  return RECT{left, top, left + gdc_MulDiv(cx, state->baseX, 4), top + gdc_MulDiv(cy, state->baseY, 8)};
}

// The font of a template (null: the system font) and its base units.
HFONT local_Font(const RsbDialog& d, LONG* baseX, LONG* baseY) {
  HFONT font = nullptr;
  LOGFONTW logical{};
  if ((d.style & DS_SETFONT) != 0) {
    logical.lfHeight = -gdc_MulDiv(d.pointSize, gdc_Display().dpi, 72);
    logical.lfWeight = d.extended ? d.weight : FW_NORMAL;
    logical.lfItalic = d.extended ? d.italic : 0;
    logical.lfCharSet = d.extended ? d.charset : DEFAULT_CHARSET;
    for (size_t i = 0; i < d.faceName.size() && i + 1 < LF_FACESIZE; ++i) logical.lfFaceName[i] = d.faceName[i];
    font = CreateFontIndirectW(&logical);
  } else {
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(logical), &logical);
  }
  const SIZE units = gdc_BaseUnits(logical);
  *baseX = units.cx;
  *baseY = units.cy;
  return font;
}

HWND local_Create(HINSTANCE instance, const Template& t, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  const RsbDialog& d = t.dialog;
  LONG baseX = 8, baseY = 16;
  HFONT font = local_Font(d, &baseX, &baseY);
  DWORD style = d.style;
  DWORD exStyle = d.exStyle;
  if ((style & DS_MODALFRAME) != 0) exStyle |= WS_EX_DLGMODALFRAME;
  if ((style & DS_SYSMODAL) != 0) exStyle |= WS_EX_TOPMOST;
  if ((style & DS_CONTROL) != 0) {
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  const bool child = (style & WS_CHILD) != 0;
  UsrDialog scratch;
  scratch.baseX = baseX;
  scratch.baseY = baseY;
  RECT rect = local_Map(&scratch, d.x, d.y, d.cx, d.cy);
  if (!child) {
    if ((style & (DS_CENTER | DS_CENTERMOUSE)) != 0) {
      const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      OffsetRect(&rect, (screen.cx - (rect.right - rect.left)) / 2 - rect.left,
                 (screen.cy - (rect.bottom - rect.top)) / 2 - rect.top);
    } else if (owner != nullptr) {
      POINT origin{0, 0};
      ClientToScreen(owner, &origin);
      OffsetRect(&rect, origin.x, origin.y);
      // A mirrored owner counts x from its right edge: the dialog lies
      // reflected about it.
      if ((GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0)
        rect = RECT{2 * origin.x - rect.right, rect.top, 2 * origin.x - rect.left, rect.bottom};
    }
  }
  if (!child) usr_SetNextTemplate(t.resourceId, t.language);
  HWND dialog = CreateWindowExW(exStyle, u"#32770", d.caption.c_str(), style & ~WS_VISIBLE, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, instance, nullptr);
  if (dialog == nullptr) {
    if (font != nullptr) DeleteObject(font);
    return nullptr;
  }
  UsrDialog* state = dlg_State(dialog);
  state->font = font;
  state->ownFont = font != nullptr;
  state->baseX = baseX;
  state->baseY = baseY;
  state->modal = modal;
  state->templateId = t.id;
  // The owner's top-level window takes no input while a modal dialog runs.
  HWND ownerRoot = modal && owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  if (ownerRoot != nullptr && IsWindowEnabled(ownerRoot)) {
    EnableWindow(ownerRoot, FALSE);
    state->disabledOwner = ownerRoot;
  }
  SetWindowContextHelpId(dialog, d.helpId);
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if ((d.style & DS_SETFONT) != 0) {
    // The dialog procedure hears of the font; the dialog keeps its own.
    if (proc != nullptr) proc(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (const RsbDialogControl& c : d.controls) {
    const RECT at = local_Map(state, c.x, c.y, c.cx, c.cy);
    HWND control = CreateWindowExW(c.exStyle | WS_EX_NOPARENTNOTIFY, c.className.c_str(), c.title.c_str(),
                                   c.style | WS_CHILD, at.left, at.top, at.right - at.left, at.bottom - at.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.id)), instance, nullptr);
    if (control == nullptr) {
      const DWORD error = GetLastError();
      DestroyWindow(dialog);
      SetLastError(error == 0 ? ERROR_CANNOT_FIND_WND_CLASS : error);
      return nullptr;
    }
    SetWindowContextHelpId(control, c.helpId);
    if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && state->defaultId == 0) {
      LPCWSTR name = plat_WindowClassName(control);
      if (name != nullptr && kern_WEqualNoCase(kern_WView(name), u"Button")) state->defaultId = c.id;
    }
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0 && IsWindow(dialog)) {
    first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (first != nullptr) dlg_SetFocus(dialog, first);
  }
  if (!IsWindow(dialog)) return nullptr;
  if ((style & WS_VISIBLE) != 0 && !modal) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

INT_PTR local_Modal(HINSTANCE instance, const Template& t, HWND owner, DLGPROC proc, LPARAM param) {
  HWND ownerRoot = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  const bool wasEnabled = ownerRoot != nullptr && IsWindowEnabled(ownerRoot);
  HWND dialog = local_Create(instance, t, owner, proc, param, true);
  if (dialog == nullptr) {
    if (wasEnabled && IsWindow(ownerRoot)) EnableWindow(ownerRoot, TRUE);
    return -1;
  }
  UsrDialog* state = dlg_State(dialog);
  const bool disabled = state->disabledOwner != nullptr;
  if (!state->ended) ShowWindow(dialog, SW_SHOWNORMAL);
  UsrModal frame;
  frame.kind = PLAT_MODAL_DIALOG;
  frame.window = dialog;
  frame.owner = owner;
  frame.templateId = t.id;
  frame.caption = t.dialog.caption;
  frame.style = t.dialog.style;
  if (state->ended) {
    // EndDialog inside WM_INITDIALOG: the loop ends before it runs.
    frame.ended = true;
    frame.result = state->result;
  }
  const INT_PTR result = usr_RunModal(&frame);
  if (disabled) EnableWindow(ownerRoot, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (ownerRoot != nullptr && IsWindow(ownerRoot)) SetActiveWindow(ownerRoot);
  return result;
}

}  // namespace

// CreateDialogParamW: a modeless dialog from a template resource.
// Null when the template is missing or damaged or a control cannot be made.
PLATAPI HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  Template t;
  if (!local_Load(instance, templateName, &t)) return nullptr;
  return local_Create(instance, t, owner, proc, param, false);
}

// CreateDialogIndirectParamW: a modeless dialog from template bytes.
// Null for a damaged template or a control that cannot be made.
PLATAPI HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templateBytes, HWND owner, DLGPROC proc,
                                        LPARAM param) {
  Template t;
  if (!local_Decode(instance, templateBytes, &t)) return nullptr;
  return local_Create(instance, t, owner, proc, param, false);
}

// DialogBoxParamW: a modal dialog from a template resource.
// The EndDialog value; -1 (ERROR_RESOURCE_NAME_NOT_FOUND) without the template.
PLATAPI INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  Template t;
  if (!local_Load(instance, templateName, &t)) return -1;
  return local_Modal(instance, t, owner, proc, param);
}

// DialogBoxIndirectParamW: a modal dialog from template bytes.
// The EndDialog value; -1 when the dialog cannot be made.
PLATAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templateBytes, HWND owner, DLGPROC proc,
                                        LPARAM param) {
  Template t;
  if (!local_Decode(instance, templateBytes, &t)) return -1;
  return local_Modal(instance, t, owner, proc, param);
}

// MapDialogRect: dialog units to pixels by a dialog's base units.
// FALSE for a window that is no dialog.
PLATAPI BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  UsrDialog* state = dlg_State(dialog);
  if (state == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{gdc_MulDiv(rect->left, state->baseX, 4), gdc_MulDiv(rect->top, state->baseY, 8),
               gdc_MulDiv(rect->right, state->baseX, 4), gdc_MulDiv(rect->bottom, state->baseY, 8)};
  return TRUE;
}

// GetDialogBaseUnits: the base units of the system font.
PLATAPI LONG GetDialogBaseUnits(void) {
  LOGFONTW logical{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(logical), &logical);
  const SIZE units = gdc_BaseUnits(logical);
  return MAKELONG(units.cx, units.cy);
}
