// The page store: the work file that holds recorded sheet sides, the
// growable in-memory tables that index them, the side cursor that writes
// and reads one side at a time, the registry list of temporary files, the
// store flags of the device context and the form-registration file.
#pragma once

#include <cstddef>

#include "pdev.h"

struct OutputStream;

// ------------------------------------------------------------------ work file

// Bytes a read brings in at once; the reader's smaller reads are served
// from them.
constexpr DWORD WKF_READ_AHEAD_BYTES = 65536;

// A temporary file written at its end and read back at any position.
struct WorkFile {
  HMODULE owner;        // module whose strings give the error-box texts
  HANDLE file;          // INVALID_HANDLE_VALUE when none is open
  WCHAR name[MAX_PATH];
  DWORD size;           // end of the data: the largest position a write reached
  DWORD position;       // current file position
  DWORD enabled;        // 1 once created; 0 after a reset or a cancelled write
  // Where the file's own pointer stands (when filePointerKnown), so that a
  // move to where it already is costs no call, and the bytes of the last
  // read ahead: aheadLength bytes from aheadStart (a write drops them).
  DWORD filePointer;
  DWORD filePointerKnown;
  DWORD endKnown;  // 1 while the file's end is the size (no write has failed)
  DWORD aheadStart;
  DWORD aheadLength;
  BYTE ahead[WKF_READ_AHEAD_BYTES];
};

// Resource strings of the work-file error box.
constexpr UINT WKF_STRING_CAPTION = 6;
constexpr UINT WKF_STRING_WRITE_ERROR = 5;
// Prefix of work-file names and the name used when no folder can hold one.
constexpr const WCHAR* WKF_TEMP_PREFIX = u"VTP";
constexpr const WCHAR* WKF_LAST_RESORT_NAME = u"c:\\vtqrn.tmp";
// The registry root of the temporary-file list before the model names one.
constexpr const WCHAR* WKF_DEFAULT_ROOT = u"Software\\Velmora Tesk\\VT QRN Printer Driver\\";
constexpr const WCHAR* WKF_LIST_KEY = u"TempFile\\";

int wkf_Reset(WorkFile* work, BOOL cleanStale, HMODULE owner);
int wkf_Create(WorkFile* work);
int wkf_Delete(WorkFile* work);
int wkf_IsOpen(const WorkFile* work);
int wkf_Disable(WorkFile* work);
int wkf_Write(WorkFile* work, const void* data, DWORD count);
int wkf_Read(WorkFile* work, void* buffer, DWORD count);
LONG wkf_Seek(WorkFile* work, DWORD position);
LONG wkf_SeekEnd(WorkFile* work);
LONG wkf_Size(const WorkFile* work);
int wkf_ShowWriteError(const WorkFile* work);

// The registry list of temporary files (under HKEY_LOCAL_MACHINE).
int wkf_AddTempFileEntry(const WCHAR* path);
int wkf_RemoveTempFileEntry(const WCHAR* path);
int wkf_DeleteStaleFiles(void);
int wkf_SetRegistryRoot(const WCHAR* root);
// The current root (ends with "\").
const WCHAR* wkf_GetRegistryRoot(void);

int spf_MakeTempFileName(WCHAR* name);
// Whether a path is one spf_MakeTempFileName makes: "VTP", hex digits and
// ".tmp" directly inside one of its four folders, or the last-resort name.
BOOL wkf_IsOwnTempName(const WCHAR* path);

// ------------------------------------------------------------ growable tables

// A block of equal elements that grows by a fixed step.
struct GrowableTable {
  WORD capacity;     // elements
  WORD elementSize;  // bytes
  DWORD growth;      // elements added by one growth (the initial capacity)
  BYTE* elements;    // zero-filled block, capacity * elementSize bytes
};

void tab_Init(GrowableTable* table);
int tab_Create(GrowableTable* table, WORD elementSize, WORD initialCount);
int tab_Grow(GrowableTable* table);
int tab_Capacity(const GrowableTable* table);
int tab_ElementSize(const GrowableTable* table);
int tab_Put(GrowableTable* table, DWORD index, const void* element);
int tab_Get(const GrowableTable* table, DWORD index, void* element);
int tab_Fill(GrowableTable* table, DWORD index, BYTE value);
void tab_Free(GrowableTable* table);
void* mem_Resize(void* block, DWORD oldSize, DWORD newSize);

// ------------------------------------------------------------ stored sides

// One stored side in the page directory (116 bytes).
struct PageDirectoryEntry {
  BYTE setup[32];       // the side set-up block of the document flow
  DWORD setupValue;
  PageColorSet colours;
  DWORD colourMode;     // 0, 1 or 2
};
static_assert(sizeof(PageDirectoryEntry) == 116);
constexpr WORD PST_ENTRY_BYTES = 116;
constexpr WORD PST_SETUP_BYTES = 32;

// Where a stored side lies in the work file (12 bytes).
struct SideIndexEntry {
  DWORD start;
  DWORD end;
  LONG firstHeader;  // -1 when the side has no record
};
static_assert(sizeof(SideIndexEntry) == 12);
constexpr WORD OST_INDEX_BYTES = 12;

// The side cursor of a stream.
constexpr DWORD CUR_IDLE = 0;
constexpr DWORD CUR_READING = 1;
constexpr DWORD CUR_WRITING = 2;
struct SideCursor {
  DWORD state;
  LONG firstHeader;   // -1 none
  LONG lastHeader;    // -1 none
  LONG nextHeader;    // reading: where the next header starts
  DWORD end;          // end of the side (reading) or of the written data (writing)
  DWORD readPosition;
};

// A record inside a stored side: an 8-byte little-endian header (type,
// body length, distance to the next header of the side, 0 in the last)
// followed by the body.
constexpr DWORD OST_RECORD_HEADER_BYTES = 8;
constexpr WORD OST_RECORD_SIDE_ATTRIBUTES = 0;  // 56-byte body
constexpr WORD OST_RECORD_BODY_BEGIN = 1;       // no body
constexpr WORD OST_RECORD_BODY_END = 2;         // no body
constexpr WORD OST_RECORD_TRANSFORM = 3;        // 24-byte body
struct RecordHeader {
  WORD type;
  WORD length;
  DWORD distance;
};
// ost_ReadRecordHeader's answer at the end of a side.
constexpr int OST_SIDE_END = 3;

int ost_BeginStore(OutputStream* stream, WORD firstSide, WORD entrySize, WORD initialCount);
int ost_EndStore(OutputStream* stream);
int ost_PutDirectoryEntry(OutputStream* stream, WORD side, WORD entrySize, const void* entry);
int ost_GetDirectoryEntry(OutputStream* stream, WORD side, WORD entrySize, void* entry);
int ost_BeginSideRecord(OutputStream* stream, WORD side);
int ost_EndSideRecord(OutputStream* stream);
int ost_WriteRecord(OutputStream* stream, WORD type, WORD length, const void* body);
int ost_AppendToWorkFile(OutputStream* stream, DWORD length, const void* data);
int ost_BeginSideRead(OutputStream* stream, WORD side);
int ost_ReadSideData(OutputStream* stream, DWORD length, void* buffer);
int ost_ReadRecordHeader(OutputStream* stream, RecordHeader* header);
int ost_ReadRecordBody(OutputStream* stream, DWORD length, void* buffer);

// ------------------------------------------------------ store flags of a context

constexpr DWORD PST_RUN_OPEN = 0x8000;
constexpr DWORD PST_SIDE_OPEN = 0x8001;
constexpr DWORD PST_KIND_BITS = 0x3E;
constexpr DWORD PST_KIND_SIDE = 0x02;
constexpr DWORD PST_KIND_ATTRIBUTES = 0x04;
constexpr DWORD PST_KIND_SHOW_PAGE = 0x08;
constexpr DWORD PST_KIND_END_PAGE = 0x10;
constexpr DWORD PST_KIND_TRANSFORM = 0x20;

int pst_BeginRun(PdevContext* context, WORD firstSide, WORD initialCount);
int pst_BeginSide(PdevContext* context, WORD side, DWORD colourMode, DWORD kindBits, DWORD collect, WORD colourLimit,
                  DWORD whiteSkip);
int pst_SetSideSetup(PdevContext* context, const BYTE* setup, DWORD value, WORD side);
int pst_GetSideSetup(PdevContext* context, BYTE* setup, DWORD* value, WORD side);
int pst_SetSideColour(const PageColorSet* colours, PdevContext* context, DWORD colourMode, WORD side);
int pst_EndSide(PdevContext* context, WORD side);
int pst_EndRun(PdevContext* context);

// ------------------------------------------------------ form-registration file

// Devmode strings naming the file's folder and name.
constexpr DDMID FRF_FOLDER_ID = 0x725;
constexpr DDMID FRF_NAME_ID = 0x152;
// Resource strings: the folder error, the form file's write error.
constexpr UINT FRF_STRING_FOLDER_ERROR = 2;
constexpr UINT FRF_STRING_WRITE_ERROR = 4;
// HKLM value under the registry root widening the allowed folder.
constexpr const WCHAR* FRF_BASE_VALUE = u"FormFolder";

int frf_OpenFormFile(PdevContext* context);
int frf_CreateFolders(const WCHAR* path, HMODULE owner);
int frf_MakeFolder(HMODULE owner, const WCHAR* path);
// Test use only: asked before each folder is made; TRUE counts it as made.
typedef BOOL (*FrfFolderHook)(const WCHAR* path);
void frf_SetFolderHookForTests(FrfFolderHook hook);
