// Window classes: the ones a program registers and the built-in ones.
#include <algorithm>
#include <deque>

#include "user-private.h"

namespace {

struct ClassTable {
  std::deque<UsrClass> classes;  // stable addresses: windows point at their class
  ATOM nextAtom = 0xC000;
};

ClassTable& local_Classes() {
  static auto* table = new ClassTable;
  return *table;
}

bool local_SameName(std::u16string_view a, std::u16string_view b) { return kern_WEqualNoCase(a, b); }

ATOM local_Register(UINT style, WNDPROC proc, int clsExtra, int wndExtra, HINSTANCE instance, HICON icon,
                    HCURSOR cursor, HBRUSH background, LPCWSTR name) {
  if (proc == nullptr || name == nullptr || IS_INTRESOURCE(name) || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  ClassTable& table = local_Classes();
  const std::u16string wanted = usr_Copy(name);
  for (const UsrClass& cls : table.classes) {
    if (!cls.name.empty() && local_SameName(cls.name, wanted) && (cls.builtIn || cls.instance == instance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  UsrClass* slot = nullptr;
  for (UsrClass& cls : table.classes) {
    if (cls.name.empty() && cls.windows == 0) {
      slot = &cls;
      break;
    }
  }
  if (slot == nullptr) slot = &table.classes.emplace_back();
  *slot = UsrClass{};
  slot->name = wanted;
  slot->atom = table.nextAtom++;
  slot->style = style;
  slot->proc = proc;
  slot->clsExtra = clsExtra;
  slot->wndExtra = wndExtra;
  slot->instance = instance;
  slot->icon = icon;
  slot->cursor = cursor;
  slot->background = background;
  return slot->atom;
}

}  // namespace

bool usr_AddBuiltinClass(const UsrBuiltinClass& builtin) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  ClassTable& table = local_Classes();
  UsrClass& cls = table.classes.emplace_back();
  cls.name = builtin.name;
  cls.atom = table.nextAtom++;
  cls.style = builtin.style;
  cls.proc = builtin.proc;
  cls.background = builtin.background != 0 ? reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(builtin.background))
                                           : nullptr;
  cls.builtIn = true;
  return true;
}

UsrClass* usr_FindClass(LPCWSTR className, HINSTANCE instance) {
  if (className == nullptr) return nullptr;
  ClassTable& table = local_Classes();
  if (IS_INTRESOURCE(className)) {
    const ATOM atom = LOWORD(className);
    // The dialog class's well-known atom (WC_DIALOG).
    if (atom == 0x8002) return usr_FindClass(u"#32770", instance);
    for (UsrClass& cls : table.classes)
      if (!cls.name.empty() && cls.atom == atom) return &cls;
    return nullptr;
  }
  const std::u16string_view wanted = kern_WView(className);
  // A program's own class first, then one of any instance, then a built-in one.
  UsrClass* any = nullptr;
  for (UsrClass& cls : table.classes) {
    if (cls.name.empty() || !local_SameName(cls.name, wanted)) continue;
    if (!cls.builtIn && cls.instance == instance) return &cls;
    if (any == nullptr || (any->builtIn && !cls.builtIn)) any = &cls;
  }
  return any;
}

// RegisterClassW: a class of the program.
// 0 for a bad record or a name in use.
PLATAPI ATOM RegisterClassW(const WNDCLASSW* c) {
  if (c == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return local_Register(c->style, c->lpfnWndProc, c->cbClsExtra, c->cbWndExtra, c->hInstance, c->hIcon, c->hCursor,
                        c->hbrBackground, c->lpszClassName);
}

// RegisterClassExW: RegisterClassW with a size-checked record.
// 0 for a bad record, a wrong cbSize or a name in use.
PLATAPI ATOM RegisterClassExW(const WNDCLASSEXW* c) {
  if (c == nullptr || c->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return local_Register(c->style, c->lpfnWndProc, c->cbClsExtra, c->cbWndExtra, c->hInstance, c->hIcon, c->hCursor,
                        c->hbrBackground, c->lpszClassName);
}

// UnregisterClassW: removes a program's class without windows.
// FALSE for unknown, built-in or used classes.
PLATAPI BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrClass* cls = usr_FindClass(className, instance);
  if (cls == nullptr || cls->builtIn) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  cls->name.clear();
  return TRUE;
}

// GetClassInfoExW: the record of a class.
// FALSE for an unknown class or a null record.
PLATAPI BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW out) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrClass* cls = usr_FindClass(className, instance);
  if (cls == nullptr || out == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSEXW{};
  out->cbSize = sizeof(WNDCLASSEXW);
  out->style = cls->style;
  out->lpfnWndProc = cls->proc;
  out->cbClsExtra = cls->clsExtra;
  out->cbWndExtra = cls->wndExtra;
  out->hInstance = cls->instance;
  out->hIcon = cls->icon;
  out->hCursor = cls->cursor;
  out->hbrBackground = cls->background;
  out->lpszClassName = cls->name.c_str();
  return cls->atom;
}

// GetClassNameW: the class name of a window.
// 0 for a non-window or no room.
PLATAPI int GetClassNameW(HWND window, LPWSTR buffer, int count) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* record = usr_FindOrFail(window);
  if (record == nullptr) return 0;
  return usr_CopyOut(record->className, buffer, count);
}
