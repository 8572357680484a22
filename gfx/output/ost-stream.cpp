// The output stream: modes, the 2,048-byte buffer, the spooler job and the
// output file, and its device-context operations.
#include <cstring>

#include "common/module.h"
#include "doc.h"
#include "gcol.h"
#include "hbif.h"
#include "ost.h"

namespace {

constexpr UINT kLanguageString = 17;
constexpr int kCaptionChars = 16;  // 15 characters and the NUL
constexpr int kTextChars = 256;    // 255 characters and the NUL

bool local_ValidMode(WORD mode) { return mode <= OST_MODE_PRINTER_FILE; }
bool local_ToPrinter(WORD mode) { return mode == OST_MODE_PRINTER; }
// Printer-and-file mode writes the stream's bytes to the file only: the
// back end writes the printer's data itself.
bool local_ToFile(WORD mode) { return mode == OST_MODE_FILE || mode == OST_MODE_PRINTER_FILE; }

// Side numbers 0, both page tables and the cursor emptied (the tables are
// freed when free is set, else only forgotten).
void local_ResetStore(OutputStream* stream, bool free) {
  stream->firstStoredSide = 0;
  stream->storedSides = 0;
  if (free) {
    tab_Free(&stream->pageDirectory);
    tab_Free(&stream->pageIndex);
  } else {
    tab_Init(&stream->pageDirectory);
    tab_Init(&stream->pageIndex);
  }
  stream->cursor = SideCursor{CUR_IDLE, -1, -1, -1, 0, 0};
}

bool local_RightToLeft(HMODULE module) {
  if (!module) return false;
  WCHAR language[8] = {};
  if (LoadStringW(module, kLanguageString, language, 8) != 4) return false;
  auto same = [&](const char16_t* want) {
    for (int i = 0; i < 4; ++i) {
      if (language[i] != want[i]) return false;
    }
    return true;
  };
  return same(u"1037") || same(u"1025");
}

// The file error box. Returns IDOK / IDCANCEL, or 0 when its texts could not be made.
int local_FileErrorBox(const OutputStream* stream) {
  HGLOBAL captionBlock = GlobalAlloc(GPTR, kCaptionChars * sizeof(WCHAR));
  HGLOBAL textBlock = GlobalAlloc(GPTR, kTextChars * sizeof(WCHAR));
  int answer = 0;
  if (captionBlock && textBlock) {
    auto* caption = static_cast<WCHAR*>(GlobalLock(captionBlock));
    auto* text = static_cast<WCHAR*>(GlobalLock(textBlock));
    if (caption && text) {
      if (stream->module) {
        LoadStringW(stream->module, OST_STRING_FILE_CAPTION, caption, kCaptionChars);
        if (stream->fileMessage) LoadStringW(stream->module, stream->fileMessage, text, kTextChars);
      }
      UINT style = MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND;
      if (local_RightToLeft(stream->module)) style |= MB_RIGHT | MB_RTLREADING;
      answer = MessageBoxW(GetActiveWindow(), text, caption, style);
    }
    if (caption) GlobalUnlock(captionBlock);
    if (text) GlobalUnlock(textBlock);
  }
  if (captionBlock) GlobalFree(captionBlock);
  if (textBlock) GlobalFree(textBlock);
  return answer;
}

// Writes to the output file until all of it is written; a failure asks the
// user, OK goes on with what is left, Cancel gives -1.
LONG local_FilePosition(HANDLE file) {
  LARGE_INTEGER zero{};
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT) || now.QuadPart < 0 || now.QuadPart > 0x7FFFFFFF) return -1;
  return static_cast<LONG>(now.QuadPart);
}

int local_WriteFileAsking(OutputStream* stream, const BYTE* data, DWORD length, bool restart) {
  DWORD done = 0;
  LONG start = restart ? local_FilePosition(stream->file) : -1;
  while (done < length) {
    DWORD put = 0;
    int ok = spf_WriteFile(stream->file, data + done, length - done, &put);
    if (ok && put == length - done) return 0;
    if (!restart && ok) done += put;
    if (local_FileErrorBox(stream) != IDOK) return -1;
    if (restart) {
      // The whole data goes again, over whatever part the failed try left.
      done = 0;
      if (start >= 0) spf_SeekFromStart(stream->file, start);
    }
  }
  return 0;
}

}  // namespace

// ost_Create: allocates a closed stream and initialises its page store.
// module: the resource module of the message texts. Returns the stream or null.
OutputStream* ost_Create(HMODULE module) {
  auto* stream = static_cast<OutputStream*>(GlobalAlloc(GPTR, sizeof(OutputStream)));
  if (!stream) return nullptr;
  stream->mode = OST_MODE_CLOSED;
  stream->printer = nullptr;
  stream->file = INVALID_HANDLE_VALUE;
  stream->fileMessage = 0;
  stream->module = module;
  if (ost_Init(stream) != 0) {
    GlobalFree(stream);
    return nullptr;
  }
  return stream;
}

// ost_Init: side numbers 0, page tables emptied, page store reset.
// stream (null: -1). Returns 0 / -1.
int ost_Init(OutputStream* stream) {
  if (!stream) return -1;
  local_ResetStore(stream, false);
  return wkf_Reset(&stream->workFile, FALSE, stream->module);
}

// ost_Release: deletes a work file still open, frees the page tables and
// resets the page store.
// stream (null: -1). Returns 0 / -1.
int ost_Release(OutputStream* stream) {
  if (!stream) return -1;
  int result = 0;
  // A run that never ended must not leave its file and list entry behind.
  if (stream->workFile.file != INVALID_HANDLE_VALUE || stream->workFile.name[0]) {
    result = wkf_Delete(&stream->workFile);
  }
  local_ResetStore(stream, true);
  return result | wkf_Reset(&stream->workFile, FALSE, stream->module);
}

// ost_Free: ends a back-end session still held, releases and frees the stream.
// stream (null: 0). Returns the release result.
int ost_Free(OutputStream* stream) {
  if (!stream) return 0;
  if (stream->backend) hbif_EndSession(stream);
  int result = ost_Release(stream);
  if (stream->file != INVALID_HANDLE_VALUE) spf_CloseFile(stream->file);
  GlobalFree(stream);
  return result;
}

// ost_Open: deletes work files left behind by earlier jobs, then takes the
// output target as the stream's printer handle, mode 1.
// stream (null: -1), target (null: mode 0, -1); the names and flags are unused. Returns 0 / -1.
int ost_Open(OutputStream* stream, HANDLE target, const WCHAR* /*outputName*/, const WCHAR* /*documentName*/,
             DWORD /*flags*/) {
  if (!stream) return -1;
  int reset = 0;
  // A work file of this stream still open is deleted, not forgotten.
  if (stream->workFile.file != INVALID_HANDLE_VALUE) reset = wkf_Delete(&stream->workFile);
  reset |= wkf_Reset(&stream->workFile, TRUE, stream->module);
  if (!target) {
    stream->printer = nullptr;
    stream->mode = OST_MODE_CLOSED;
    return -1;
  }
  stream->printer = target;
  stream->buffered = 0;
  stream->mode = OST_MODE_PRINTER;
  // An open session's printer record follows the stream's handle.
  if (stream->backend) hbif_SetPrinterHandle(stream->backend, stream->printer);
  return reset;
}

// ost_OpenPrinterJob: starts a further spooler job on the same printer and
// makes it the stream's printer handle, mode 1.
// stream (null: -1), printer (null: -1). Returns 0, or -1 with no handle and mode 0.
int ost_OpenPrinterJob(OutputStream* stream, HANDLE printer, const WCHAR* /*outputName*/, const WCHAR* documentName,
                       DWORD /*flags*/) {
  if (!stream) return -1;
  HANDLE job = spf_OpenPrinterJob(printer, documentName);
  if (!job) {
    stream->printer = nullptr;
    stream->mode = OST_MODE_CLOSED;
    return -1;
  }
  stream->printer = job;
  stream->buffered = 0;
  stream->mode = OST_MODE_PRINTER;
  if (stream->backend) hbif_SetPrinterHandle(stream->backend, stream->printer);
  return 0;
}

// ost_SetMode: flushes, then sets the mode.
// stream (null: -1), mode (above 4: -1). Returns the flush result, -1 for a bad mode.
int ost_SetMode(OutputStream* stream, WORD mode) {
  if (!stream || !local_ValidMode(stream->mode) || !local_ValidMode(mode)) return -1;
  int result = stream->mode == OST_MODE_CLOSED ? 0 : ost_Flush(stream);
  stream->mode = mode;
  return result;
}

// ost_OpenOutputFile: opens the output file at its end and switches to mode 3.
// stream (null: -1), path, size (may be null), create bit 0: new file. Returns 0 / -1.
int ost_OpenOutputFile(OutputStream* stream, const WCHAR* path, DWORD* size, DWORD create) {
  if (!stream) return -1;
  HANDLE file = spf_CreateFile(path, create);
  if (file == INVALID_HANDLE_VALUE) {
    stream->file = INVALID_HANDLE_VALUE;
    return -1;
  }
  LONG end = spf_SeekToEnd(file);
  if (end < 0) {
    spf_CloseFile(file);
    stream->file = INVALID_HANDLE_VALUE;
    return -1;
  }
  stream->file = file;
  if (size) *size = static_cast<DWORD>(end);
  return ost_SetMode(stream, OST_MODE_FILE);
}

// ost_AddOutputFile: in mode 1, opens a new output file and switches to mode 4.
// stream (null: -1), path. Returns 0 / -1.
int ost_AddOutputFile(OutputStream* stream, const WCHAR* path) {
  if (!stream || stream->mode != OST_MODE_PRINTER) return -1;
  if (ost_OpenOutputFile(stream, path, nullptr, 1) != 0) return -1;
  return ost_SetMode(stream, OST_MODE_PRINTER_FILE);
}

// ost_CloseOutputFile: flushes, back to mode 1, closes the output file.
// stream (null: -1). Returns 0 / -1.
int ost_CloseOutputFile(OutputStream* stream) {
  if (!stream) return -1;
  int result = ost_Flush(stream);
  result |= ost_SetMode(stream, OST_MODE_PRINTER);
  if (stream->file != INVALID_HANDLE_VALUE && spf_SeekToEnd(stream->file) < 0) result = -1;
  int closed = spf_CloseFile(stream->file);
  stream->file = INVALID_HANDLE_VALUE;
  return closed ? (result ? -1 : 0) : -1;
}

// ost_Detach: flushes and forgets the printer handle; the job stays open.
// stream (null: -1), completion (unused). Returns the flush result, -1 without a handle.
int ost_Detach(OutputStream* stream, DWORD /*completion*/) {
  if (!stream) return -1;
  int result = ost_Flush(stream);
  if (!stream->printer) return -1;
  stream->printer = nullptr;
  stream->mode = OST_MODE_CLOSED;
  return result;
}

// ost_EndPrinterJob: flushes, ends the page and the document and closes the
// printer; the handle is forgotten and the mode 0 once it was closed.
// stream (null: -1), completion (unused). Returns the flush result, -1 when any call failed.
int ost_EndPrinterJob(OutputStream* stream, DWORD /*completion*/) {
  if (!stream) return -1;
  int result = ost_Flush(stream);
  if (!stream->printer) return -1;
  bool ok = EndPagePrinter(stream->printer) != FALSE;
  ok = EndDocPrinter(stream->printer) != FALSE && ok;
  ok = ClosePrinter(stream->printer) != FALSE && ok;
  // The handle is dead after ClosePrinter, whatever it answered.
  stream->printer = nullptr;
  stream->mode = OST_MODE_CLOSED;
  return ok ? result : -1;
}

// ost_HasPrinter: whether the stream has a printer handle.
// stream (null: 0). Returns 1 / 0.
int ost_HasPrinter(const OutputStream* stream) { return stream && stream->printer ? 1 : 0; }

// ost_HasWorkFile: whether the stream's work file is open.
// stream (null: 0). Returns 1 / 0.
int ost_HasWorkFile(const OutputStream* stream) { return stream && wkf_IsOpen(&stream->workFile) == 1 ? 1 : 0; }

// ost_Write: buffers the bytes, or flushes and writes them past the buffer
// to the mode's targets.
// stream (null or mode 0: -1), length (0: 0), data (null: -1). Returns length / -1.
int ost_Write(OutputStream* stream, DWORD length, const void* data) {
  if (!stream || stream->mode == OST_MODE_CLOSED || !local_ValidMode(stream->mode)) return -1;
  if (length == 0) return 0;
  if (!data || length > 0x7FFFFFFF) return -1;
  if (stream->buffered + length <= OST_BUFFER_BYTES) {
    std::memcpy(stream->buffer + stream->buffered, data, length);
    stream->buffered += length;
    return static_cast<int>(length);
  }
  int result = ost_Flush(stream);
  const BYTE* bytes = static_cast<const BYTE*>(data);
  WORD mode = stream->mode;
  if (mode == OST_MODE_WORKFILE && ost_AppendToWorkFile(stream, length, bytes) != 0) result = -1;
  if (local_ToPrinter(mode)) {
    DWORD written = 0;
    if (!spf_WritePrinter(stream->printer, bytes, length, &written) || written != length) result = -1;
  }
  if (local_ToFile(mode) && local_WriteFileAsking(stream, bytes, length, true) != 0) result = -1;
  return result == 0 ? static_cast<int>(length) : -1;
}

// ost_Flush: sends the buffered bytes to the mode's targets; the buffer is
// empty afterwards, also after a failure.
// stream (null or mode 0: -1). Returns 0 / -1.
int ost_Flush(OutputStream* stream) {
  if (!stream || stream->mode == OST_MODE_CLOSED || !local_ValidMode(stream->mode)) return -1;
  if (stream->buffered == 0) return 0;
  int result = 0;
  WORD mode = stream->mode;
  DWORD count = stream->buffered;
  if (mode == OST_MODE_WORKFILE) result = ost_AppendToWorkFile(stream, count, stream->buffer);
  if (local_ToPrinter(mode)) {
    DWORD written = 0;
    if (!spf_WritePrinter(stream->printer, stream->buffer, count, &written) || written < count) result = -1;
  }
  if (local_ToFile(mode) && local_WriteFileAsking(stream, stream->buffer, count, false) != 0) result = -1;
  stream->buffered = 0;
  return result;
}

// ost_WriteJobData: writes job data once the job output has begun, and
// flushes it so it is in the spooler before the back end writes again.
// context (null or no stream: -1), length, data. Returns 0 / -1.
int ost_WriteJobData(PdevContext* context, DWORD length, const void* data) {
  if (!context || !context->output) return -1;
  if (!(context->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN)) return -1;
  if (ost_Write(context->output, length, data) < 0) return -1;
  return ost_Flush(context->output) == 0 ? 0 : -1;
}

// ost_CreateForContext: creates the context's stream over the resource module.
// context (null: -1). Returns 0 / -1.
int ost_CreateForContext(PdevContext* context) {
  if (!context) return -1;
  context->pageState.storeFlags = 0;
  OutputStream* stream = ost_Create(cmn_GetResourceModule());
  if (!stream) return -1;
  context->output = stream;
  return 0;
}

// ost_DestroyForContext: frees the context's stream.
// context (null: 0). Returns 0.
int ost_DestroyForContext(PdevContext* context) {
  if (!context) return 0;
  context->pageState.storeFlags = 0;
  ost_Free(context->output);
  context->output = nullptr;
  return 0;
}

// ost_OpenForJob: starts the page colours empty and opens the stream on the job's handle.
// context (null or no stream: -1), target, names and flags as ost_Open. Returns 0 / -1.
int ost_OpenForJob(PdevContext* context, HANDLE target, const WCHAR* outputName, const WCHAR* documentName,
                   DWORD flags) {
  if (!context || !context->output) return -1;
  context->pageState.storeFlags = 0;
  int result = pcs_Init(&context->pageState.colours, 0, 0, 0);
  return result | ost_Open(context->output, target, outputName, documentName, flags);
}

// ost_OpenNextJob: starts the next spooler job of the printer on the stream.
// context (null or no stream: -1), printer, names and flags. Returns 0 / -1.
int ost_OpenNextJob(PdevContext* context, HANDLE printer, const WCHAR* outputName, const WCHAR* documentName,
                    DWORD flags) {
  if (!context || !context->output) return -1;
  return ost_OpenPrinterJob(context->output, printer, outputName, documentName, flags);
}

// ost_CloseForJob: detaches the context's own job, ends a job the stream started.
// context (null or no stream: -1), completion. Returns 0 / -1; 0 with no handle.
int ost_CloseForJob(PdevContext* context, DWORD completion) {
  if (!context || !context->output) return -1;
  OutputStream* stream = context->output;
  if (!stream->printer) return 0;
  if (stream->printer == context->printer) return ost_Detach(stream, completion);
  return ost_EndPrinterJob(stream, completion);
}

// ost_CloseForContext: detaches the stream from its job when it has one.
// context (may be null), completion. Returns 0.
int ost_CloseForContext(PdevContext* context, DWORD completion) {
  if (context && context->output && context->output->printer) ost_Detach(context->output, completion);
  return 0;
}

// ost_CloseFormFile: closes the stream's output file.
// context (may be null). Returns 0.
int ost_CloseFormFile(PdevContext* context) {
  if (context && context->output) ost_CloseOutputFile(context->output);
  return 0;
}
