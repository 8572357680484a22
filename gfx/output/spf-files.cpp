// Low-level file and spooler helpers of the output stream and the work file.
#include "ost.h"

namespace {

bool local_ValidFile(HANDLE file) { return file && file != INVALID_HANDLE_VALUE; }

// Test switch: the n-th file write from now on fails, or writes only its first bytes.
DWORD local_failAfter = 0;
DWORD local_shortBytes = 0;
bool local_shortOnly = false;

LONG local_Seek(HANDLE file, LONG position, DWORD method) {
  if (!local_ValidFile(file)) return -1;
  LARGE_INTEGER distance{};
  distance.QuadPart = position;
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(file, distance, &now, method)) return -1;
  if (now.QuadPart < 0 || now.QuadPart > 0x7FFFFFFF) return -1;
  return static_cast<LONG>(now.QuadPart);
}

}  // namespace

// spf_CreateFile: opens a file for reading and writing without sharing.
// path (null: -1), create bit 0 set: CREATE_ALWAYS, else OPEN_ALWAYS. Returns the handle or -1.
HANDLE spf_CreateFile(const WCHAR* path, DWORD create) {
  if (!path) return INVALID_HANDLE_VALUE;
  DWORD disposition = (create & 1) ? CREATE_ALWAYS : OPEN_ALWAYS;
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// spf_CloseFile: closes a file handle.
// file (invalid: 0). Returns 1 when closed, else 0.
int spf_CloseFile(HANDLE file) {
  if (!local_ValidFile(file)) return 0;
  return CloseHandle(file) ? 1 : 0;
}

// spf_ReadFile: reads up to count bytes.
// file, buffer (null with a count: 0), transferred (may be null). Returns 1 / 0.
int spf_ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* transferred) {
  if (transferred) *transferred = 0;
  if (!local_ValidFile(file)) return 0;
  if (count == 0) return 1;
  if (!buffer) return 0;
  DWORD done = 0;
  if (!ReadFile(file, buffer, count, &done, nullptr)) return 0;
  if (transferred) *transferred = done;
  return 1;
}

// spf_WriteFile: writes count bytes.
// file, buffer (null with a count: 0), transferred (may be null; 0 on failure). Returns 1 / 0.
int spf_WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* transferred) {
  if (transferred) *transferred = 0;
  if (!local_ValidFile(file)) return 0;
  if (count == 0) return 1;
  if (!buffer) return 0;
  DWORD ask = count;
  if (local_failAfter && --local_failAfter == 0) {
    if (!local_shortOnly) return 0;
    if (local_shortBytes < count) ask = local_shortBytes;
  }
  DWORD done = 0;
  if (ask && !WriteFile(file, buffer, ask, &done, nullptr)) return 0;
  if (transferred) *transferred = done;
  return 1;
}

// spf_FailFileWriteForTests: makes the n-th spf_WriteFile from now on fail
// (shortOnly 0) or write only its first `bytes` bytes and succeed. n 0 disarms.
void spf_FailFileWriteForTests(DWORD n, BOOL shortOnly, DWORD bytes) {
  local_failAfter = n;
  local_shortOnly = shortOnly != FALSE;
  local_shortBytes = bytes;
}

// spf_SeekFromStart: moves to an absolute position.
// file, position. Returns the new position or -1.
LONG spf_SeekFromStart(HANDLE file, LONG position) { return local_Seek(file, position, FILE_BEGIN); }

// spf_SeekToEnd: moves to the end of the file.
// file. Returns the new position (the size) or -1.
LONG spf_SeekToEnd(HANDLE file) { return local_Seek(file, 0, FILE_END); }

// spf_WritePrinter: sends bytes to a spooler job, at most 1,000,000 per call.
// printer (null: 0), data (null with a count: 0), count, written (may be null). Returns 1 / 0.
int spf_WritePrinter(HANDLE printer, const void* data, DWORD count, DWORD* written) {
  if (written) *written = 0;
  if (!printer) return 0;
  if (count == 0) return 1;
  if (!data) return 0;
  const BYTE* at = static_cast<const BYTE*>(data);
  DWORD left = count;
  while (left > SPF_PRINTER_PIECE) {
    DWORD put = 0;
    if (!WritePrinter(printer, const_cast<BYTE*>(at), SPF_PRINTER_PIECE, &put) || put != SPF_PRINTER_PIECE) return 0;
    at += SPF_PRINTER_PIECE;
    left -= SPF_PRINTER_PIECE;
  }
  DWORD put = 0;
  if (!WritePrinter(printer, const_cast<BYTE*>(at), left, &put)) return 0;
  // A short last piece counts only what it wrote; earlier pieces were whole.
  if (written) *written = count - left + put;
  return 1;
}

// spf_OpenPrinterJob: opens the named printer of a handle again and starts
// a RAW document with a page on the new handle.
// printer (null: none), documentName (may be null). Returns the new handle, or
// null (nothing left open) when any step failed.
HANDLE spf_OpenPrinterJob(HANDLE printer, const WCHAR* documentName) {
  if (!printer) return nullptr;
  DWORD needed = 0;
  GetPrinterW(printer, 1, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_1W)) return nullptr;
  HGLOBAL block = GlobalAlloc(GPTR, needed);
  if (!block) return nullptr;
  auto* info = static_cast<PRINTER_INFO_1W*>(GlobalLock(block));
  WCHAR name[MAX_PATH] = {};
  bool named = false;
  if (info && GetPrinterW(printer, 1, reinterpret_cast<BYTE*>(info), needed, &needed) && info->pName) {
    size_t n = 0;
    for (; n + 1 < MAX_PATH && info->pName[n]; ++n) name[n] = info->pName[n];
    name[n] = 0;
    named = n > 0;
  }
  if (info) GlobalUnlock(block);
  GlobalFree(block);
  if (!named) return nullptr;

  HANDLE job = nullptr;
  if (!OpenPrinterW(name, &job, nullptr) || !job) return nullptr;
  WCHAR raw[] = u"RAW";
  DOC_INFO_1W doc{const_cast<WCHAR*>(documentName), nullptr, raw};
  if (StartDocPrinterW(job, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
    ClosePrinter(job);
    return nullptr;
  }
  if (!StartPagePrinter(job)) {
    EndDocPrinter(job);
    ClosePrinter(job);
    return nullptr;
  }
  return job;
}
