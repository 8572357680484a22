// The output stream of a device context: where the module's own bytes go
// (spooler, output file, work file), behind a 2,048-byte buffer, and the
// low-level file and spooler helpers it writes through.
#pragma once

#include "pdev.h"
#include "wkf.h"

constexpr WORD OST_MODE_CLOSED = 0;
constexpr WORD OST_MODE_PRINTER = 1;
constexpr WORD OST_MODE_WORKFILE = 2;
constexpr WORD OST_MODE_FILE = 3;
constexpr WORD OST_MODE_PRINTER_FILE = 4;

constexpr DWORD OST_BUFFER_BYTES = 2048;
// Largest single WritePrinter call.
constexpr DWORD SPF_PRINTER_PIECE = 1000000;

// Resource strings of the file error box.
constexpr UINT OST_STRING_FILE_CAPTION = 6;

struct BackendJobBlock;

struct OutputStream {
  WORD mode;
  HANDLE printer;
  WORD firstStoredSide;
  WORD storedSides;
  GrowableTable pageDirectory;  // PageDirectoryEntry by side
  DWORD buffered;
  BYTE buffer[OST_BUFFER_BYTES];
  WorkFile workFile;
  HMODULE module;
  HANDLE file;
  DWORD fileMessage;
  GrowableTable pageIndex;  // SideIndexEntry by side
  SideCursor cursor;
  BackendJobBlock* backend;
  DWORD liveAllocations;
};

OutputStream* ost_Create(HMODULE module);
int ost_Init(OutputStream* stream);
int ost_Release(OutputStream* stream);
int ost_Free(OutputStream* stream);

int ost_Open(OutputStream* stream, HANDLE target, const WCHAR* outputName, const WCHAR* documentName, DWORD flags);
int ost_OpenPrinterJob(OutputStream* stream, HANDLE printer, const WCHAR* outputName, const WCHAR* documentName,
                       DWORD flags);
int ost_SetMode(OutputStream* stream, WORD mode);
int ost_OpenOutputFile(OutputStream* stream, const WCHAR* path, DWORD* size, DWORD create);
int ost_AddOutputFile(OutputStream* stream, const WCHAR* path);
int ost_CloseOutputFile(OutputStream* stream);
int ost_Detach(OutputStream* stream, DWORD completion);
int ost_EndPrinterJob(OutputStream* stream, DWORD completion);
int ost_HasPrinter(const OutputStream* stream);
int ost_HasWorkFile(const OutputStream* stream);

int ost_Write(OutputStream* stream, DWORD length, const void* data);
int ost_Flush(OutputStream* stream);
int ost_WriteJobData(PdevContext* context, DWORD length, const void* data);

int ost_CreateForContext(PdevContext* context);
int ost_DestroyForContext(PdevContext* context);
int ost_OpenForJob(PdevContext* context, HANDLE target, const WCHAR* outputName, const WCHAR* documentName,
                   DWORD flags);
int ost_OpenNextJob(PdevContext* context, HANDLE printer, const WCHAR* outputName, const WCHAR* documentName,
                    DWORD flags);
int ost_CloseForJob(PdevContext* context, DWORD completion);
int ost_CloseForContext(PdevContext* context, DWORD completion);
int ost_CloseFormFile(PdevContext* context);

HANDLE spf_CreateFile(const WCHAR* path, DWORD create);
int spf_CloseFile(HANDLE file);
int spf_ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* transferred);
int spf_WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* transferred);
// Test use only: makes a later spf_WriteFile fail or write short.
void spf_FailFileWriteForTests(DWORD n, BOOL shortOnly, DWORD bytes);
LONG spf_SeekFromStart(HANDLE file, LONG position);
LONG spf_SeekToEnd(HANDLE file);
int spf_WritePrinter(HANDLE printer, const void* data, DWORD count, DWORD* written);
HANDLE spf_OpenPrinterJob(HANDLE printer, const WCHAR* documentName);
