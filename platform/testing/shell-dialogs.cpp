// The common dialogs as windowless modals of the test script, and the
// recorded shell calls.
#include <cstdio>

#include "platform/shell-dialogs.h"
#include "testing-private.h"

namespace {

// Runs the file and colour dialogs on a frame without a window and passes shell and help calls to
// tst_RecordCall. A dialog call clears the error, checks the structure size, copies the request
// into a frame and hands it to usr_RunWindowless; the caller's structure is changed only after an
// answer of IDOK. The error is kept per thread and describes that thread's latest dialog call. A
// cancel leaves it 0, which tells it from a failure.
thread_local DWORD t_dialogError = 0;

// The file name chosen into the record (offsets as the real dialog gives
// them). False with FNERR_BUFFERTOOSMALL when it does not fit.
bool local_PutFile(LPOPENFILENAMEW dialog, const std::u16string& file) {
  // The NUL needs room too: a path of 8 characters wants nMaxFile of at least 9.
  if (dialog->lpstrFile == nullptr || file.size() + 1 > dialog->nMaxFile) {
    if (dialog->lpstrFile != nullptr && dialog->nMaxFile >= 1) {
      // The needed size in characters, the NUL counted, in the first WORD.
      const WORD needed = static_cast<WORD>(std::min<size_t>(file.size() + 1, 0xFFFF));
      dialog->lpstrFile[0] = static_cast<WCHAR>(needed);
    }
    t_dialogError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(file.begin(), file.end(), dialog->lpstrFile);
  dialog->lpstrFile[file.size()] = 0;
  // For C:\docs\a.txt the last slash is at 7 and the dot at 9, so the name starts at 8 and the
  // extension at 10. A dot before the name, as in C:\v1.2\readme, belongs to a folder and gives 0.
  const size_t slash = file.find_last_of(u"\\/");
  const size_t name = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = file.find_last_of(u'.');
  size_t extension = 0;
  // No extension when the name has no dot, or ends in one.
  if (dot != std::u16string::npos && dot >= name && dot + 1 < file.size()) extension = dot + 1;
  dialog->nFileOffset = static_cast<WORD>(std::min<size_t>(name, 0xFFFF));
  dialog->nFileExtension = static_cast<WORD>(std::min<size_t>(extension, 0xFFFF));
  if (dialog->lpstrFileTitle != nullptr && dialog->nMaxFileTitle > 0) {
    // The title is the name without its folders.
    usr_CopyOut(std::u16string_view(file).substr(name), dialog->lpstrFileTitle, static_cast<int>(dialog->nMaxFileTitle));
  }
  return true;
}

BOOL local_FileDialog(LPOPENFILENAMEW dialog, DWORD kind) {
  t_dialogError = 0;
  if (dialog == nullptr || dialog->lStructSize != sizeof(OPENFILENAMEW)) {
    t_dialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  UsrModal frame;
  frame.kind = kind;
  frame.owner = dialog->hwndOwner;
  frame.caption = usr_Copy(dialog->lpstrTitle);
  // The initial file name becomes the frame's text, where a step can match it.
  frame.text = usr_Copy(dialog->lpstrFile, dialog->nMaxFile);
  frame.style = dialog->Flags;
  const INT_PTR answer = usr_RunWindowless(&frame, IDCANCEL);
  // Both are needed: only a scripted answer sets answered and fills answerText.
  if (answer != IDOK || !frame.answered) return FALSE;
  // FALSE here comes with FNERR_BUFFERTOOSMALL set.
  return local_PutFile(dialog, frame.answerText) ? TRUE : FALSE;
}

}  // namespace

PLATAPI BOOL GetOpenFileNameW(LPOPENFILENAMEW dialog) { return local_FileDialog(dialog, PLAT_MODAL_OPENFILE); }

PLATAPI BOOL GetSaveFileNameW(LPOPENFILENAMEW dialog) { return local_FileDialog(dialog, PLAT_MODAL_SAVEFILE); }

PLATAPI DWORD CommDlgExtendedError(void) { return t_dialogError; }

PLATAPI BOOL ChooseColorW(LPCHOOSECOLORW dialog) {
  t_dialogError = 0;
  if (dialog == nullptr || dialog->lStructSize != sizeof(CHOOSECOLORW)) {
    t_dialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  UsrModal frame;
  frame.kind = PLAT_MODAL_COLOR;
  frame.owner = dialog->hwndOwner;
  frame.style = dialog->Flags;
  if ((dialog->Flags & CC_RGBINIT) != 0) {
    // Seven characters and the NUL. RGB(255, 128, 0) gives #ff8000, red first, so that a step can
    // match the initial colour as text.
    char text[8];
    snprintf(text, sizeof(text), "#%02x%02x%02x", GetRValue(dialog->rgbResult), GetGValue(dialog->rgbResult),
             GetBValue(dialog->rgbResult));
    frame.text = std::u16string(text, text + 7);
  }
  const INT_PTR answer = usr_RunWindowless(&frame, IDCANCEL);
  if (answer != IDOK || !frame.answered) return FALSE;
  // A COLORREF uses the low three bytes; the top one is cleared.
  dialog->rgbResult = frame.answerColour & 0x00FFFFFFu;
  return TRUE;
}

PLATAPI HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
  // Callers of ShellExecuteW take a value above 32 as success, so an unscripted call succeeds.
  INT_PTR answer = 42;
  tst_RecordCall(PLAT_MODAL_SHELLEXECUTE, owner, usr_Copy(verb), usr_Copy(file),
                 usr_Copy(parameters) + u"|" + usr_Copy(folder), static_cast<UINT>(show), 0, &answer);
  return reinterpret_cast<HINSTANCE>(answer);
}

PLATAPI BOOL WinHelpW(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data) {
  INT_PTR answer = TRUE;
  // The record has no field for data, so its low 32 bits go in as the template id.
  tst_RecordCall(PLAT_MODAL_WINHELP, owner, usr_Copy(file), std::u16string(), std::u16string(), command,
                 static_cast<DWORD>(data & 0xFFFFFFFFu), &answer);
  return TRUE;
}
