// The ANSI forms of the temporary-file, OpenFile and profile functions:
// texts converted through the ANSI code page around the wide functions.
#include <cstring>
#include <string>

#include "files-private.h"
#include "platform/handles.h"

namespace {

// The wide text of an ANSI pointer; null stays null through *out's pointer.
struct Widened {
  // Owns the converted text, so the pointer from get() must not outlive the object. The present
  // flag keeps a null argument apart from an empty string, which the profile functions treat
  // differently.
  std::u16string text;
  bool present = false;
  explicit Widened(LPCSTR ansi) : present(ansi != nullptr) {
    if (ansi) text = kern_AnsiToUtf16(ansi);
  }
  LPCWSTR get() const { return present ? text.c_str() : nullptr; }
};

// Copies narrow text with its NUL when it fits (size in bytes with the NUL).
bool local_CopyNarrow(const std::string& text, LPSTR out, size_t size) {
  // Nothing is written unless the whole text fits, so a false answer leaves the buffer as it was.
  if (!out || size < text.size() + 1) return false;
  memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

PLATAPI DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  WCHAR wide[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, wide);
  if (length == 0 || length > MAX_PATH) return 0;
  std::string narrow = kern_Utf16ToAnsi(std::u16string_view(wide, length));
  // The two results differ by the NUL. For a path of 7 bytes, a size of 7 returns 8, the size
  // needed, and a size of 8 copies it and returns 7.
  if (!local_CopyNarrow(narrow, buffer, size)) return static_cast<DWORD>(narrow.size() + 1);
  return static_cast<DWORD>(narrow.size());
}

PLATAPI UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!folder || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Widened wideFolder(folder), widePrefix(prefix);
  WCHAR wide[MAX_PATH];
  UINT number = GetTempFileNameW(wideFolder.get(), widePrefix.get(), unique, wide);
  if (number == 0) return 0;
  std::string narrow = kern_Utf16ToAnsi(kern_WView(wide));
  if (!local_CopyNarrow(narrow, tempFileName, MAX_PATH)) {
    // With unique 0 the wide function has just created the file, and the caller will never learn
    // its name, so it is removed. For a given number no file was made by this call, and one of
    // that name must stay. The error is set afterwards because DeleteFileW may set its own.
    if (unique == 0) DeleteFileW(wide);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  return number;
}

PLATAPI HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT info, UINT style) {
  if (!fileName || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  memset(info, 0, sizeof(*info));
  info->cBytes = static_cast<BYTE>(sizeof(*info));
  info->fFixedDisk = 1;
  Widened wide(fileName);
  WCHAR full[MAX_PATH];
  if (GetFullPathNameW(wide.get(), MAX_PATH, full, nullptr) < MAX_PATH) {
    std::string narrow = kern_Utf16ToAnsi(kern_WView(full));
    // A path too long for the field leaves it empty, as cleared above, and does not fail the call.
    if (narrow.size() < OFS_MAXPATHNAME) memcpy(info->szPathName, narrow.c_str(), narrow.size() + 1);
  }
  // Must run right after the failing call, while its last error is still current; nErrCode keeps
  // the low 16 bits.
  auto fail = [&]() {
    info->nErrCode = static_cast<WORD>(GetLastError());
    return HFILE_ERROR;
  };
  // Deletion wins over the other style bits, and success is 1 rather than a handle.
  if (style & OF_DELETE) return DeleteFileW(wide.get()) ? 1 : fail();
  DWORD access = GENERIC_READ;
  // The low two bits choose the access and the 0x70 bits the sharing. OF_READWRITE with
  // OF_SHARE_DENY_WRITE opens for reading and writing while others may only read.
  if ((style & 0x3) == OF_WRITE) access = GENERIC_WRITE;
  if ((style & 0x3) == OF_READWRITE) access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE: share = 0; break;
    case OF_SHARE_DENY_WRITE: share = FILE_SHARE_READ; break;
    case OF_SHARE_DENY_READ: share = FILE_SHARE_WRITE; break;
    default: break;
  }
  DWORD disposition = (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
  // Creating empties an existing file, so write access is added even when the style asks for
  // reading.
  if (style & OF_CREATE) access |= GENERIC_WRITE;
  HANDLE file = CreateFileW(wide.get(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail();
  // The open itself was the test, so the handle is closed and 1 returned; the caller has nothing
  // to close.
  if (style & OF_EXIST) {
    CloseHandle(file);
    return 1;
  }
  // Table handles fit in 32 bits, so the handle travels as an HFILE.
  return static_cast<HFILE>(reinterpret_cast<uintptr_t>(file));
}

PLATAPI DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                       LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  Widened wideSection(section), wideKey(key), wideDefault(defaultValue), wideFile(fileName);
  // Room for the whole value in wide characters: an ANSI byte is at most one character.
  std::u16string wide(static_cast<size_t>(size) + 2, u'\0');
  DWORD count = GetPrivateProfileStringW(wideSection.get(), wideKey.get(), wideDefault.get(), wide.data(),
                                         size + 2, wideFile.get());
  // Without a section or key the answer is a list of names, which is ended and cut differently
  // from a single value.
  bool list = !section || !key;
  std::string narrow = kern_Utf16ToAnsi(std::u16string_view(wide.data(), count));
  if (!list) {
    // A value is cut to leave room for its NUL: 10 bytes into a size of 8 store 7 and return 7.
    size_t n = narrow.size() < size - 1 ? narrow.size() : size - 1;
    memcpy(buffer, narrow.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
  }
  // A list: names NUL-ended with a final NUL, cut lists end in two NULs (size-2).
  if (narrow.size() + 1 <= size) {
    memcpy(buffer, narrow.data(), narrow.size());
    buffer[narrow.size()] = 0;
    // An empty list still gets both NULs when there is room, so a reader walking the names stops
    // at once.
    if (narrow.empty() && size >= 2) buffer[1] = 0;
    return static_cast<DWORD>(narrow.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  // For 10 bytes of names and a size of 8, 6 bytes are copied, NULs go to positions 6 and 7, and 6
  // is returned.
  memcpy(buffer, narrow.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

PLATAPI UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  Widened wideSection(section), wideKey(key), wideFile(fileName);
  return GetPrivateProfileIntW(wideSection.get(), wideKey.get(), defaultValue, wideFile.get());
}

PLATAPI BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  // Null key and value pointers stay null through get(), so the wide function can still tell them
  // from empty texts.
  Widened wideSection(section), wideKey(key), wideValue(value), wideFile(fileName);
  return WritePrivateProfileStringW(wideSection.get(), wideKey.get(), wideValue.get(), wideFile.get());
}
