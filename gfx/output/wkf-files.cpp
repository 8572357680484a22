// Work files: creating, writing at the end, reading back and deleting the
// temporary file of a page store, and the box shown when a write fails.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "ost.h"
#include "wkf.h"

namespace {

constexpr int kCaptionChars = 64;
constexpr int kFormatChars = 512;  // 511 characters and the NUL
constexpr int kTextChars = 1024;

// The caption of the last box; the built-in one until a module gives one.
WCHAR local_caption[kCaptionChars] = u"警告";

constexpr std::u16string_view kBuiltInFormat =
    u"印刷作業ファイルに書き込めませんでした。\n%cドライブに十分な空きがあるかどうか確認してください。\n\n"
    u"[OK]を押すと再試行します。\n[キャンセル]を押すと印刷を中止します。";

bool local_ValidHandle(HANDLE file) { return file && file != INVALID_HANDLE_VALUE; }

bool local_Usable(const WorkFile* work) { return work && local_ValidHandle(work->file) && work->enabled; }

// Puts the file's own pointer at the position, with a call only when it
// stands elsewhere (or is not known). False when the move fails.
bool local_PlacePointer(WorkFile* work) {
  if (work->filePointerKnown && work->filePointer == work->position) return true;
  LONG now = spf_SeekFromStart(work->file, static_cast<LONG>(work->position));
  work->filePointerKnown = now >= 0 && static_cast<DWORD>(now) == work->position;
  work->filePointer = work->filePointerKnown ? work->position : 0;
  return work->filePointerKnown != 0;
}

void local_Forget(WorkFile* work) {
  work->endKnown = 0;
  work->filePointerKnown = 0;
  work->filePointer = 0;
  work->aheadStart = 0;
  work->aheadLength = 0;
}

// Formats the error text: "%c" takes the drive letter, "%%" a percent sign;
// any other sequence stays as it is, so a resource text cannot ask for
// arguments that are not there.
void local_FormatText(std::u16string_view format, WCHAR drive, WCHAR* out, size_t outChars) {
  size_t n = 0;
  auto put = [&](WCHAR c) {
    if (n + 1 < outChars) out[n++] = c;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    WCHAR c = format[i];
    if (c == u'%' && i + 1 < format.size() && (format[i + 1] == u'c' || format[i + 1] == u'%')) {
      put(format[i + 1] == u'c' ? drive : u'%');
      ++i;
      continue;
    }
    put(c);
  }
  out[n] = 0;
}

}  // namespace

// wkf_Reset: forgets the file (after deleting stale work files when asked).
// work (null: -1), cleanStale: run the registry-list cleanup first, owner: module of the texts. Returns 0.
int wkf_Reset(WorkFile* work, BOOL cleanStale, HMODULE owner) {
  if (!work) return -1;
  // A missing list only means nothing was left behind: the job goes on.
  if (cleanStale) wkf_DeleteStaleFiles();
  work->owner = owner;
  work->file = INVALID_HANDLE_VALUE;
  work->name[0] = 0;
  work->size = 0;
  work->position = 0;
  work->enabled = 0;
  local_Forget(work);
  return 0;
}

// wkf_Create: makes a new empty work file under a fresh temporary name and
// lists it in the registry.
// work (null: -1). Returns 0, or -1 with the name cleared.
int wkf_Create(WorkFile* work) {
  if (!work) return -1;
  if (local_ValidHandle(work->file) || work->name[0]) wkf_Delete(work);
  if (!spf_MakeTempFileName(work->name)) {
    work->name[0] = 0;
    return -1;
  }
  HANDLE file = spf_CreateFile(work->name, 1);
  if (!local_ValidHandle(file)) {
    work->name[0] = 0;
    work->file = INVALID_HANDLE_VALUE;
    return -1;
  }
  work->file = file;
  wkf_AddTempFileEntry(work->name);
  work->size = 0;
  work->position = 0;
  work->enabled = 1;
  local_Forget(work);
  // A new file is empty and its pointer stands at its start.
  work->filePointerKnown = 1;
  work->endKnown = 1;
  return 0;
}

// wkf_Delete: closes and deletes the file and removes its list entry, then
// resets the work file (same owner, no cleanup).
// work (null: -1). Returns 0, -1 when closing or deleting failed.
int wkf_Delete(WorkFile* work) {
  if (!work) return -1;
  int result = 0;
  if (local_ValidHandle(work->file) && !spf_CloseFile(work->file)) result = -1;
  work->file = INVALID_HANDLE_VALUE;
  if (work->name[0]) {
    if (DeleteFileW(work->name)) {
      wkf_RemoveTempFileEntry(work->name);
    } else {
      result = -1;
    }
  }
  wkf_Reset(work, FALSE, work->owner);
  return result;
}

// wkf_IsOpen: whether the file is open and enabled.
// work (null: -1). Returns 1 / -1.
int wkf_IsOpen(const WorkFile* work) { return local_Usable(work) ? 1 : -1; }

// wkf_Disable: stops every later read, write and move.
// work (null or no file: -1). Returns 0 / -1.
int wkf_Disable(WorkFile* work) {
  if (!work) return -1;
  work->enabled = 0;
  return local_ValidHandle(work->file) ? 0 : -1;
}

// wkf_Write: writes at the current position; a failure asks the user, OK
// writes the data again from the same position, Cancel disables the file.
// work (null, closed or disabled: -1), data (null with a count: -1), count (0: 0).
// Returns the bytes written or -1.
int wkf_Write(WorkFile* work, const void* data, DWORD count) {
  if (!local_Usable(work) || (!data && count)) return -1;
  if (count == 0) return 0;
  if (count > 0x7FFFFFFFu || count > 0xFFFFFFFFu - work->position) return -1;
  // What was read ahead may be what is now written over.
  work->aheadLength = 0;
  if (!local_PlacePointer(work)) return -1;
  for (;;) {
    DWORD written = 0;
    if (spf_WriteFile(work->file, data, count, &written)) {
      work->position += written;
      work->size = std::max(work->size, work->position);
      work->filePointer = work->position;
      return static_cast<int>(written);
    }
    work->filePointerKnown = 0;
    work->endKnown = 0;
    if (wkf_ShowWriteError(work) != IDOK) {
      work->enabled = 0;
      return -1;
    }
    if (spf_SeekFromStart(work->file, static_cast<LONG>(work->position)) != static_cast<LONG>(work->position)) {
      return -1;
    }
    work->filePointerKnown = 1;
    work->filePointer = work->position;
  }
}

// wkf_Read: reads count bytes at the current position, all inside the data.
// work (null, closed or disabled: -1), buffer (null with a count: -1), count (0: 0).
// Returns the bytes read or -1.
int wkf_Read(WorkFile* work, void* buffer, DWORD count) {
  if (!local_Usable(work) || (!buffer && count)) return -1;
  if (count == 0) return 0;
  if (count > work->size || work->position > work->size - count) return -1;
  // Served from the bytes read ahead when they hold the range; a read
  // smaller than them brings in as much as they hold.
  const DWORD position = work->position;
  if (work->aheadLength && position >= work->aheadStart && count <= work->aheadLength &&
      position - work->aheadStart <= work->aheadLength - count) {
    memcpy(buffer, work->ahead + (position - work->aheadStart), count);
    work->position += count;
    return static_cast<int>(count);
  }
  DWORD got = 0;
  const DWORD aheadEnd = work->aheadStart + work->aheadLength;
  if (count < WKF_READ_AHEAD_BYTES && work->aheadLength && position >= work->aheadStart && position < aheadEnd &&
      work->filePointerKnown && work->filePointer == aheadEnd) {
    // A read that runs past the bytes read ahead keeps their tail and reads
    // on from where the file's pointer stands: no move, nothing read twice.
    const DWORD tail = aheadEnd - position;
    memmove(work->ahead, work->ahead + (position - work->aheadStart), tail);
    const DWORD fill = std::min(WKF_READ_AHEAD_BYTES, work->size - position) - tail;
    work->aheadStart = position;
    work->aheadLength = tail;
    if (!spf_ReadFile(work->file, work->ahead + tail, fill, &got)) {
      work->aheadLength = 0;
      work->filePointerKnown = 0;
      return -1;
    }
    work->filePointer = aheadEnd + got;
    work->aheadLength = tail + got;
    got = std::min(work->aheadLength, count);
    memcpy(buffer, work->ahead, got);
    work->position += got;
    return static_cast<int>(got);
  }
  if (!local_PlacePointer(work)) return -1;
  if (count < WKF_READ_AHEAD_BYTES) {
    const DWORD fill = std::min(WKF_READ_AHEAD_BYTES, work->size - position);
    work->aheadLength = 0;
    if (!spf_ReadFile(work->file, work->ahead, fill, &got)) {
      work->filePointerKnown = 0;
      return -1;
    }
    work->filePointer = position + got;
    work->aheadStart = position;
    work->aheadLength = got;
    got = std::min(got, count);
    memcpy(buffer, work->ahead, got);
  } else {
    if (!spf_ReadFile(work->file, buffer, count, &got)) {
      work->filePointerKnown = 0;
      return -1;
    }
    work->filePointer = position + got;
  }
  work->position += got;
  return static_cast<int>(got);
}

// wkf_Seek: moves to a position inside the data.
// work (null, closed or disabled: -1), position (past the size: -1). Returns the position or -1.
// The file's own pointer follows at the next read or write that needs it.
LONG wkf_Seek(WorkFile* work, DWORD position) {
  if (!local_Usable(work) || position > work->size || position > 0x7FFFFFFFu) return -1;
  work->position = position;
  return static_cast<LONG>(position);
}

// wkf_SeekEnd: moves to the file's end.
// work (null, closed or disabled: -1). Returns the end position or -1.
// While every write since the file was made went through whole, the end is
// the size and no call is made; after a failed write the file is asked.
LONG wkf_SeekEnd(WorkFile* work) {
  if (!local_Usable(work)) return -1;
  if (work->endKnown && work->size <= 0x7FFFFFFFu) {
    work->position = work->size;
    return static_cast<LONG>(work->size);
  }
  LONG end = spf_SeekToEnd(work->file);
  if (end < 0) {
    work->filePointerKnown = 0;
    return -1;
  }
  work->position = static_cast<DWORD>(end);
  work->filePointer = work->position;
  work->filePointerKnown = 1;
  work->endKnown = work->position == work->size;
  return end;
}

// wkf_Size: the end of the data.
// work (null, closed or disabled: -1). Returns the size or -1.
LONG wkf_Size(const WorkFile* work) {
  if (!local_Usable(work) || work->size > 0x7FFFFFFFu) return -1;
  return static_cast<LONG>(work->size);
}

// wkf_ShowWriteError: asks whether a failed work-file write is tried again.
// work (null: the built-in texts, blank drive). Returns the message box's answer.
int wkf_ShowWriteError(const WorkFile* work) {
  WCHAR drive = u' ';
  if (work && work->name[0] && work->name[1] == u':') {
    drive = work->name[0];
    if (drive >= u'a' && drive <= u'z') drive = static_cast<WCHAR>(drive - u'a' + u'A');
  }
  HMODULE owner = work ? work->owner : nullptr;
  WCHAR format[kFormatChars] = {};
  std::u16string_view formatView = kBuiltInFormat;
  if (owner) {
    WCHAR caption[kCaptionChars] = {};
    if (LoadStringW(owner, WKF_STRING_CAPTION, caption, kCaptionChars) > 0) {
      std::copy(std::begin(caption), std::end(caption), std::begin(local_caption));
    }
    int n = LoadStringW(owner, WKF_STRING_WRITE_ERROR, format, kFormatChars);
    if (n > 0) formatView = std::u16string_view(format, static_cast<size_t>(n));
  }
  WCHAR text[kTextChars];
  local_FormatText(formatView, drive, text, kTextChars);
  return MessageBoxW(GetActiveWindow(), text, local_caption, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
