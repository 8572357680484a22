// Fax send data: the header with the sender's texts and one entry per
// destination, its loading from printer data, the attribute line that tells
// the printer one destination, the fax lines of the job header, and the
// per-user list of temporary files that stale fax files are removed from.
//
// Send data is read through bound-checked little-endian helpers, never by
// casting the buffer. Allocated results are GlobalAlloc blocks (free them
// with fax_FreeBuffer).
#pragma once

#include "common/ddd.h"
#include "common/ddm-types.h"
#include "platform/wintypes.h"

struct PjlJobContext;
struct PjlBuffer;

constexpr DWORD FAX_HEADER_BYTES = 1442;
constexpr DWORD FAX_DESTINATION_BYTES = 742;
constexpr DWORD FAX_COUNT_OFFSET = 16;
constexpr DWORD FAX_CHUNK_BYTES = 768;
constexpr DWORD FAX_MAX_CHUNKS = 99;  // 100 chunks or more are refused
constexpr char16_t FAX_TAG[] = u"RFAX001";

// The header fields read here; raw holds all 1442 bytes.
struct FaxSendHeader {
  WCHAR tag[8];
  WORD count;
  BYTE raw[FAX_HEADER_BYTES];
};

// One destination, texts terminated within their fields.
struct FaxDestination {
  WORD addressKind;     // 1: an address to be quoted, else a dialled number
  WCHAR number[130];    // bytes 2-259
  WORD lineKind;        // 1 or 2, other: none
  WCHAR name[63];       // bytes 262-385
  WCHAR company[63];    // bytes 386-509
  WORD option;          // 0, 1 or 2
  WORD extensionKind;   // 1 or 2
  WORD value1;
  WCHAR text1[10];      // bytes 516-533
  WORD value2;
  WORD flag2;
  WCHAR numberList[61]; // bytes 538-657
  WCHAR text3[22];      // bytes 658-699
  WCHAR text4[22];      // bytes 700-741
};

// The sender line settings of one line kind.
struct FaxSenderSettings {
  WCHAR prefix[64];
  BOOL flag;
};

constexpr int FAX_FORM_1 = 1;  // "@FANU=", texts as they are
constexpr int FAX_FORM_2 = 2;  // "@FAEN=", texts 1 and 4 encoded
constexpr int FAX_LINE_MAX = 600;

// fax_ReadSendList: "FaxSendListSize" and its chunks into one allocated
// buffer. Returns 1 with *out and *size, or 0 (nothing allocated).
BOOL fax_ReadSendList(HANDLE printer, BYTE** out, DWORD* size);
// fax_WriteSendList: stores data as the chunked send list (size value
// deleted first, written last). Returns 1, or 0.
BOOL fax_WriteSendList(HANDLE printer, const BYTE* data, DWORD size);
// fax_LoadSendData: a copy of given (size bytes) or the printer's send list;
// null unless the tag is "RFAX001" and the destinations fit. *count gets the
// destination count.
BYTE* fax_LoadSendData(HANDLE printer, DWORD size, const BYTE* given, DWORD* count, DWORD* outSize);
// fax_GetHeader: the header fields. Returns 1, or 0 for short data.
BOOL fax_GetHeader(const BYTE* data, DWORD size, FaxSendHeader* out);
// fax_GetDestination: destination i (i < count). Returns 1, or 0.
BOOL fax_GetDestination(const BYTE* data, DWORD size, DWORD i, FaxDestination* out);
// fax_FreeBuffer: frees a block of this module. Always 1.
BOOL fax_FreeBuffer(void* block);
// fax_ToAnsi / fax_ToWide: code-page conversions into allocated buffers;
// *length the result's length without terminator. Null on failure.
char* fax_ToAnsi(const WCHAR* text, int* length);
WCHAR* fax_ToWide(const char* text, int* length);

// fax_ReadSenderSettings: the prefix and flag of a line kind from the
// devmode. Always fills out (empty prefix, flag 0 when unreadable).
void fax_ReadSenderSettings(DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD lineKind,
                            FaxSenderSettings* out);
// fax_BuildAttributeLine: the attribute line of one destination (ANSI,
// ending in CR LF) into out (FAX_LINE_MAX bytes). Returns 1 with *length its
// bytes; 0 with *length -1 for a bad destination or a text past its limit,
// 0 with *length 0 when the line passes capacity. Without out: 1 with
// *length the length of the address and extension part.
BOOL fax_BuildAttributeLine(int form, const FaxDestination* destination, const FaxSenderSettings* sender,
                            DWORD capacity, BOOL attributeForm, char* out, int* length);
// fax_WriteHeaderLines: the fax lines of a job header for the context's
// range. Returns bytes, 0 for no lines, -610 for a bad range or a failing
// destination, or a buffer error.
int fax_WriteHeaderLines(PjlJobContext* context, DWORD features, PjlBuffer* out);

// ------------------------------------------------------------- TempFile

constexpr DWORD FAX_TEMPFILE_VALUE_BYTES = 544;
constexpr DWORD FAX_TEMPFILE_MAX_AGE = 604800;  // seconds

// fax_SetTempFileKey: takes the key from text 33 of the database (null or
// unreadable: the default key).
void fax_SetTempFileKey(DddFile* main);
// fax_GetTempFileKey: the current key (HKCU).
const WCHAR* fax_GetTempFileKey(void);
// fax_LegacyTempFileKey: the legacy key that cleanup walks first.
const WCHAR* fax_LegacyTempFileKey(void);
// fax_RegisterTempFile: lists path with its window and instance unless the
// same entry exists. Returns 1 when listed or present, 0 on failure.
BOOL fax_RegisterTempFile(const WCHAR* path, HWND window, HINSTANCE instance);
// fax_CleanupTempFiles: removes stale entries and their files from the
// legacy key and the current key.
void fax_CleanupTempFiles(void);
// fax_OnDocumentProperties: cleanup, then lists path under the top-level
// window of window with its instance.
void fax_OnDocumentProperties(HWND window, const WCHAR* path);
