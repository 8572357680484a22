// The file dialogs of push buttons: the record made from a button's
// parameters (initial name and folder, title, filter, flags), and the
// checks and storage of the path a person chose.
#include <cstring>
#include <string>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "ctl-types.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

// The one message id that ui_ShowFileNameMessage fills with the record's own limits; other ids are
// shown as they are.
constexpr LONG kStrFolderLimits = 448;
constexpr WORD kNameCheckFlags = 0x0102;

// The button's target pointer carries no type, so only buttons whose target is a FileDialogRecord
// may come here. Null parameters give null, which the callers test.
const FileDialogRecord* local_Record(const ButtonParams* params) {
  return params ? static_cast<const FileDialogRecord*>(params->target) : nullptr;
}

// The text of a type-6 setting of the context's settings, or false.
bool local_ReadText(const ControlContext* context, DDMID id, std::u16string* out) {
  out->clear();
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(id, context->devmode, context->printerData, &type, &size, &holder) != 0 || type != CMN_TYPE_WSTR)
    return false;
  // A setting with a null text still counts as read and leaves the string empty; only a failed
  // lookup or another type returns false.
  if (holder.text) *out = holder.text;
  return true;
}

// Cuts the text to chars - 1 characters so that the terminator always fits; chars must be at least
// 1.
void local_Copy(WCHAR* out, LONG chars, std::u16string_view text) {
  out[0] = 0;
  size_t n = text.size() < static_cast<size_t>(chars - 1) ? text.size() : static_cast<size_t>(chars - 1);
  text.copy(out, n);
  out[n] = 0;
}

// Leaves an empty string for UI_NONE, for ids of 0 or less and for a failed load, so the caller
// can use the buffer without a check.
void local_LoadString(HMODULE resources, LONG id, WCHAR* out, LONG chars) {
  out[0] = 0;
  if (id != UI_NONE && id > 0 && LoadStringW(resources, static_cast<UINT>(id), out, chars) <= 0) out[0] = 0;
}

// Stores a text in a type-6 setting sized for max multibyte characters.
bool local_Store(const ControlContext* context, DDMID id, LONG max, std::u16string_view text) {
  // A record that names no setting, or gives it no room, has nothing to store, and that counts as
  // success.
  if (id == 0 || max <= 0) return true;
  // The zero-filled buffer both terminates the text and pads it to the full size of the setting.
  // With max 8 it holds 9 characters, which is the 18 bytes passed below as 2 * max + 2.
  std::u16string stored(static_cast<size_t>(max) + 1, u'\0');
  text.copy(stored.data(), text.size() < static_cast<size_t>(max) ? text.size() : static_cast<size_t>(max));
  DdmValue holder{};
  holder.text = stored.c_str();
  return ddm_SetValueChecked(id, context->devmode, context->printerData, 2 * max + 2, CMN_TYPE_WSTR, &holder);
}

LONG local_Bytes(std::u16string_view text) {
  // A view into the middle of a path has no terminator of its own, so the part is copied before
  // its length is taken.
  std::u16string copy(text);
  return ui_GetMultiByteLength(copy.c_str());
}

// The characters of a part against its rules (1 passes).
bool local_Allowed(std::u16string_view text, const FileCharRules* rules) {
  // No rules means that everything passes, so a false result implies that rules exist, except that
  // a failed conversion also refuses. The caller relies on this when it reads messageId from the
  // rules.
  if (!rules) return true;
  std::u16string copy(text);
  char* bytes = ui_WideToMultiByte(copy.c_str());
  if (!bytes) return false;
  BOOL ok = ui_ValidateInputText(bytes, rules->singleRanges, rules->doubleRanges, rules->excludedSingle,
                                 rules->excludedDouble, kNameCheckFlags, 0);
  GlobalFree(bytes);
  return ok;
}

}  // namespace

// ui_PrepareFileDialog: see the header.
BOOL ui_PrepareFileDialog(HWND window, ControlContext* context, const ControlRecord* record, const ButtonParams* params,
                          FileDialogBuffer* buffer) {
  (void)record;
  // Fills the buffer in place: the OPENFILENAMEW inside points at the buffer's own arrays, so the
  // buffer must not be moved or copied before the dialog has closed. ui_FreeFileDialog releases
  // the expanded folder afterwards.
  const FileDialogRecord* file = local_Record(params);
  HMODULE resources = cmn_GetResourceModule();
  if (!file || !window || !resources || !context || !buffer) return FALSE;
  *buffer = FileDialogBuffer{};
  std::u16string folder;
  std::u16string name;
  if ((file->dirId && !local_ReadText(context, file->dirId, &folder)) ||
      (file->initialNameId && !local_ReadText(context, file->initialNameId, &name)))
    return FALSE;
  local_Copy(buffer->file, FILE_TEXT_CHARS, name);
  const WCHAR* initial = nullptr;
  // The stored folder wins only while it exists as a directory. Otherwise the start folder comes
  // from the resource string, or from the driver item if the record names no string, and has its
  // path variables expanded. If none gives a text, initial stays null.
  if (!folder.empty() && ui_IsDirectory(folder.c_str())) {
    local_Copy(buffer->directory, FILE_TEXT_CHARS, folder);
    initial = buffer->directory;
  } else {
    std::u16string source;
    if (file->initialDirId != UI_NONE) {
      WCHAR text[FILE_TEXT_CHARS] = {};
      local_LoadString(resources, file->initialDirId, text, FILE_TEXT_CHARS);
      source = text;
    } else if (file->initialDirItem != 0) {
      DdmValue value{};
      WORD type = 0;
      SHORT status = 0;
      if (ddm_GetItemValue(context->session, static_cast<DDMID>(file->initialDirItem), &value, &type, &status) &&
          type == CMN_TYPE_WSTR && value.text) {
        // The text is copied first because the item's value is released on the next line.
        source = value.text;
        ddm_FreeItemValue(&value, type);
      }
    }
    if (!source.empty()) {
      if (!ui_ExpandPathVariables(source.c_str(), &buffer->expanded)) return FALSE;
      initial = buffer->expanded;
    }
  }
  local_LoadString(resources, file->titleId, buffer->title, FILE_SHORT_CHARS);
  local_LoadString(resources, file->extensionId, buffer->extension, FILE_SHORT_CHARS);
  if (file->filterNameId != UI_NONE) {
    // name, terminator, pattern, two terminators.
    WCHAR filterName[FILE_SHORT_CHARS] = {};
    WCHAR pattern[FILE_SHORT_CHARS] = {};
    local_LoadString(resources, file->filterNameId, filterName, FILE_SHORT_CHARS);
    local_LoadString(resources, file->filterPatternId, pattern, FILE_SHORT_CHARS);
    std::u16string filter = std::u16string(filterName) + u'\0' + pattern + u'\0' + u'\0';
    // A name "Text" with the pattern "*.txt" takes 4 + 1 + 5 + 2 = 12 characters. The copy is
    // given its length because the string has terminators inside it; a filter that is too long is
    // left out and the array stays as it was reset.
    if (filter.size() <= static_cast<size_t>(FILE_SHORT_CHARS)) filter.copy(buffer->filter, filter.size());
  }
  OPENFILENAMEW& dialog = buffer->dialog;
  dialog.lStructSize = sizeof(OPENFILENAMEW);
  dialog.hwndOwner = window;
  dialog.hInstance = resources;
  dialog.lpstrFilter = file->filterNameId != UI_NONE ? buffer->filter : nullptr;
  dialog.nFilterIndex = static_cast<DWORD>(file->filterIndex);
  dialog.lpstrFile = buffer->file;
  dialog.nMaxFile = FILE_TEXT_CHARS;
  dialog.lpstrInitialDir = initial;
  dialog.lpstrTitle = file->titleId != UI_NONE ? buffer->title : nullptr;
  dialog.Flags = file->flags == -1 ? FILE_DEFAULT_FLAGS : static_cast<DWORD>(file->flags);
  dialog.lpstrDefExt = file->extensionId != UI_NONE ? buffer->extension : nullptr;
  return TRUE;
}

// Only the expanded folder is a separate allocation. Clearing the pointer makes a second call
// harmless.
void ui_FreeFileDialog(FileDialogBuffer* buffer) {
  if (!buffer) return;
  if (buffer->expanded) GlobalFree(buffer->expanded);
  buffer->expanded = nullptr;
}

// ui_CheckFileDialogResult: see the header. The extension is cut only
// where the dialog's offsets name one.
LONG ui_CheckFileDialogResult(HWND window, ControlContext* context, const ControlRecord* record,
                              const ButtonParams* params, FileDialogBuffer* buffer) {
  (void)record;
  const FileDialogRecord* file = local_Record(params);
  if (!file || !context || !buffer) return -1;
  std::u16string path(buffer->file);
  const size_t nameOffset = buffer->dialog.nFileOffset;
  const size_t extension = buffer->dialog.nFileExtension;
  // substr below throws for a start beyond the end, so an offset that does not fit the path is
  // turned away first.
  if (nameOffset > path.size()) return -1;
  if (file->checkFlags & FILE_CUT_EXTENSION) {
    if (extension == 0) {
      if (!path.empty() && path.back() == u'.') path.pop_back();
    } else if (extension <= path.size() && extension - 1 >= nameOffset && path[extension - 1] == u'.') {
      // For "C:\Jobs\a.txt" the name starts at 8 and the extension at 10; path[9] is the dot, so
      // the path shrinks to 9 characters, "C:\Jobs\a". The test against nameOffset keeps a dot in
      // a folder name from being taken for the extension's.
      path.resize(extension - 1);
    }
  }
  // The views below point into path, so path must not change from here on.
  std::u16string_view whole(path);
  std::u16string_view name = whole.substr(nameOffset);
  std::u16string_view folder = whole.substr(0, nameOffset);
  // Lengths are measured on the multibyte form, not in wide characters, and the folder still
  // includes its closing separator here.
  const bool tooLong = ((file->checkFlags & FILE_CHECK_NAME_LENGTH) && local_Bytes(name) > file->nameMax) ||
                       ((file->checkFlags & FILE_CHECK_DIR_LENGTH) && local_Bytes(folder) > file->dirMax) ||
                       ((file->checkFlags & FILE_CHECK_PATH_LENGTH) && local_Bytes(whole) > file->pathMax);
  if (tooLong) {
    ui_ShowFileNameMessage(context, file, window, file->tooLongMessageId);
    return 1;
  }
  if ((file->checkFlags & FILE_CHECK_NAME_CHARS) && !local_Allowed(name, file->nameRules)) {
    ui_ShowFileNameMessage(context, file, window, file->nameRules->messageId);
    return 1;
  }
  if ((file->checkFlags & FILE_CHECK_DIR_CHARS) && !local_Allowed(folder, file->dirRules)) {
    ui_ShowFileNameMessage(context, file, window, file->dirRules->messageId);
    return 1;
  }
  // The record's own check runs last, on a path that has passed the length and character checks,
  // and before anything is stored. A refusedMessageId of 0 refuses without a message from here.
  if (file->check && !file->check(context, path.c_str(), static_cast<WORD>(nameOffset), static_cast<WORD>(extension))) {
    if (file->refusedMessageId != 0) ui_ShowFileNameMessage(context, file, window, file->refusedMessageId);
    return 1;
  }
  // The folder is kept without its closing separator, as a person types it.
  std::u16string_view kept = folder;
  // The limit of 3 keeps the separator of a drive root: "C:\" stays whole, while "C:\Jobs\"
  // becomes "C:\Jobs".
  if (kept.size() > 3 && kept.back() == u'\\') kept.remove_suffix(1);
  // The first failure ends the chain, so settings stored before it keep their new value.
  if (!local_Store(context, file->nameId, file->nameMax, name) ||
      !local_Store(context, file->dirId, file->dirMax, kept) ||
      !local_Store(context, file->pathId, file->pathMax, whole))
    return -1;
  return 0;
}

// ui_ShowFileNameMessage: see the header.
BOOL ui_ShowFileNameMessage(ControlContext* context, const FileDialogRecord* file, HWND window, LONG stringId) {
  (void)context;
  if (stringId == UI_NONE || stringId <= 0 || !file) return FALSE;
  if (stringId != kStrFolderLimits)
    return ui_MessageBox(window, UI_STR_CAPTION, nullptr, MB_ICONWARNING, stringId, nullptr) >= 0;
  WCHAR* text = nullptr;
  // The limits are inserted into the text in this order; a dirMax of 64 gives 64, 64 and 32,
  // followed by nameMax. The text is allocated by the call and freed after the message box closes.
  if (!ui_LoadFormatString(nullptr, &text, 0, kStrFolderLimits, 1, file->dirMax, file->dirMax, file->dirMax / 2,
                           file->nameMax))
    return FALSE;
  int answer = ui_MessageBox(window, UI_STR_CAPTION, nullptr, MB_ICONWARNING, UI_NONE, text);
  GlobalFree(text);
  return answer >= 0;
}
