// The rendering back end's binding and the records it is initialised with:
// the counting allocator, the function table bound by name, the record
// builders and the small arithmetic they use.
#pragma once

#include <cstddef>

#include "hb_api.h"
#include "pdev.h"

// ---------------------------------------------------------------- records

constexpr DWORD HBIF_SETTINGS_BYTES = 236;
constexpr DWORD HBIF_PRINTER_INFO_BYTES = 540;
constexpr DWORD HBIF_RASTER_BYTES = 296;
constexpr DWORD HBIF_DEBUG_BYTES = 268;
constexpr DWORD HBIF_RESOURCE_BYTES = 264;
constexpr DWORD HBIF_COLOUR_BYTES = 14380;
constexpr DWORD HBIF_WORK_AREA_BYTES = 1048576;
// ANSI paths in the records are shorter than this.
constexpr DWORD HBIF_PATH_LIMIT = 260;

// The bound entry points: the module, then the 59 names in slot order.
struct HbFunctionTable {
  HMODULE module;
#define HBIF_TABLE_SLOT(name) decltype(&name) p##name;
  HB_FOR_EACH_ENTRY(HBIF_TABLE_SLOT)
#undef HBIF_TABLE_SLOT
};
static_assert(sizeof(HbFunctionTable) == sizeof(void*) * (HB_ENTRY_COUNT + 1));

// A one-node list over the work area.
struct HbWorkNode {
  HbWorkNode* next;
  BYTE* start;
  DWORD size;
};
struct HbWorkList {
  HbWorkNode* first;
  DWORD count;
};
struct HbWorkArea {
  HbWorkList* list;
  HbWorkNode* node;
};

// One back-end session of a document.
struct BackendJobBlock {
  BYTE* settings;
  BYTE* printerInfo;
  BYTE* colour;
  BYTE* raster;
  BYTE* jobHeader;
  BYTE* jobTrailer;
  BYTE pageRecordA[48];
  BYTE pageRecordB[20];
  SHORT centredOffsets[2];  // the paper's centred left and top offsets, behind record B
  BYTE* debug;
  HbWorkArea* workDescriptor;
  BYTE* workArea;
  DWORD workAreaSize;
  HB_HANDLE handle;
  void* pendingDescriptor;
  DWORD pendingKind;
  BYTE* pendingData;
  DWORD pendingExpected;
  DWORD pendingReceived;
  WORD runWord;
  BYTE backgroundTarget;
  BYTE backgroundKind;
  BYTE backgroundMode;
  DWORD backgroundColour;
  WORD lastValueCount;
  HbFunctionTable* functions;
};

// The setting values a record builder reads (effective values of the job).
struct HbifSettingSource {
  LONG (*get)(void* owner, DDMID id);
  void* owner;
};

// ------------------------------------------------------------- allocator

void* CD_MALLOC(OutputStream* stream, DWORD* counter, size_t size);
void CD_FREE(OutputStream* stream, DWORD* counter, void* block);

// ------------------------------------------------------------ error sink

void hbif_ErrorSink(int code, const WCHAR* text, const WCHAR* caption, DWORD flags);
// Test use only: sees every text and caption the sink gets (null: none).
using HbifErrorObserver = void (*)(const WCHAR* text, const WCHAR* caption);
void hbif_SetErrorObserverForTests(HbifErrorObserver observer);

// ---------------------------------------------------------------- names

constexpr int HBIF_NAME_REWRITTEN = 0;
constexpr int HBIF_NAME_NO_MARK = 1;
constexpr int HBIF_NAME_OTHER_LETTER = 2;
int hbif_RewriteBackendName(WCHAR* path);
int hbif_RewriteCompanionName(WCHAR* name);

// ------------------------------------------------------------- binding

int hbif_BindBackend(OutputStream* stream, DWORD* counter, const WCHAR* path, HbFunctionTable** out);
void hbif_UnbindBackend(OutputStream* stream, DWORD* counter, HbFunctionTable* table);
int hbif_LoadBackendFromPath(OutputStream* stream, DWORD* counter, WCHAR* path, HbFunctionTable** out);
int hbif_LoadBackend(PdevContext* context, DWORD* counter, HbFunctionTable** out);
// hbif_DriverFilePath: the driver's directory followed by element n of the
// database's file list (as ddd_GetDLLName gives it), read from the job's
// kept session of the printer. A GlobalAlloc text, or null (no session, no
// element, or a name that leaves the directory).
WCHAR* hbif_DriverFilePath(PdevContext* context, DWORD n);

void hbif_FreeWorkArea(OutputStream* stream, DWORD* counter, HbWorkArea* descriptor);

// ------------------------------------------------------------ arithmetic

LONG hbif_MulDivRound(LONG a, LONG b, LONG c);
void hbif_MulDivFloat(LONG a, LONG b, LONG c, LONG* outInteger, float* outFloat);
BYTE hbif_AdjustLevel(DWORD value);

// ------------------------------------------------------------ builders

void hbif_FillSettingsRecord(BYTE* record, const HbifSettingSource& source, DWORD pairedValue);
int hbif_FillColourRecord(BYTE* record, const HbifSettingSource& source);
int hbif_FillRasterFormat(BYTE* record, const HbifSettingSource& source, const WCHAR* tempName);
int hbif_FillDebugRecord(BYTE* record, const WCHAR* systemDirectory);
int hbif_FillResourceRecord(BYTE* record, const WCHAR* path);
int hbif_FillPrinterInfo(BYTE* record, HANDLE printer, const WCHAR* path);

// The job's effective setting values of a device context as a record source.
HbifSettingSource hbif_ContextSource(PdevContext* context);

// The builders of a session start: each takes its record from the session's
// allocator into the block. Each answers 0, or -1 (what was taken stays in
// the block until the session ends).
int hbif_MakeSettingsRecord(PdevContext* context, BackendJobBlock* block);
int hbif_MakePrinterInfo(PdevContext* context, BackendJobBlock* block);
int hbif_MakeColourRecord(PdevContext* context, BackendJobBlock* block);
int hbif_MakeRasterFormat(PdevContext* context, BackendJobBlock* block);
int hbif_MakeDebugRecord(PdevContext* context, BackendJobBlock* block);
int hbif_MakeWorkArea(OutputStream* stream, BackendJobBlock* block);
// The resource-file record and HB_Initialize; the handle goes into the block.
int hbif_Initialize(PdevContext* context, BackendJobBlock* block);

// The value that the type-22 records of a database pair with key (0: none).
DWORD hbif_LookupPairedValue(DddFile* main, DddFile* linked, LONG key);

// Keeps bytes 4-7 of the session's printer information on the stream's
// current printer handle (a later job of the same document).
int hbif_SetPrinterHandle(BackendJobBlock* block, HANDLE printer);
