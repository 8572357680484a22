// The PJL job header: the header writer (universal exit, mode and code-set
// lines, comments, second-side marker, command records), the command records
// of the settings database with their conditions and item values, the
// job-owner lines from the outside job-owner string library, and the block
// of prepared headers the user-interface module hands to the graphics module.
//
// Results are byte counts or the negative codes below; the caller discards a
// partial header. Every write goes through a PjlBuffer and never passes its
// capacity: a write that does not fit fails with PJL_ERR_BUFFER and leaves
// the bytes behind the capacity untouched.
#pragma once

#include <cstdint>
#include <string>

#include "common/ddd.h"
#include "common/ddm-types.h"
#include "common/pesc.h"
#include "platform/wintypes.h"

constexpr int PJL_ERR_RECORD = -110;      // record lookup or free failed
constexpr int PJL_ERR_NO_COMMAND = -120;  // record without command text
constexpr int PJL_ERR_NO_VALUE = -130;    // neither value item nor value text
constexpr int PJL_ERR_TABLE = -140;       // table 2, 24 or 25 is 0
constexpr int PJL_ERR_OPERATOR = -160;    // operator outside the defined set
constexpr int PJL_ERR_TYPE = -170;        // type without text form or comparison
constexpr int PJL_ERR_FLAG_OP = -175;     // ordering operator on a flag or text
constexpr int PJL_ERR_READ = -210;        // setting unreadable (no field map)
constexpr int PJL_ERR_NO_TEXT = -220;     // type without text form
constexpr int PJL_ERR_SIZE = -230;        // size does not match the type
constexpr int PJL_ERR_BUFFER = -310;      // no buffer, copy failed, capacity
constexpr int PJL_ERR_LENGTH = -320;      // negative length
constexpr int PJL_ERR_MEMORY = -340;      // out of memory in a conversion
constexpr int PJL_ERR_FIELDMAP = -410;    // the field map answers 1
constexpr int PJL_ERR_EXPECTED = -420;    // expected value of another type
constexpr int PJL_ERR_ATTRIBUTE = -440;   // attribute text without "="
constexpr int PJL_ERR_OWNER = -510;       // job-owner library entry missing/failed
constexpr int PJL_ERR_PAPER = -610;       // paper, custom size, fax range, job mode
constexpr int PJL_ERR_DOCMODE = -620;     // setting 335 neither 0 nor 1

// Output encoding of the string writers (process-wide).
constexpr int PJL_ENCODING_UNSET = -1;
constexpr int PJL_ENCODING_ANSI = 0;
constexpr int PJL_ENCODING_UTF8 = 1;

// Feature bits of table 26 read here.
constexpr DWORD PJL_FEATURE_DBCS_NAME = 0x2;        // bit 1
constexpr DWORD PJL_FEATURE_NUP = 0x4;              // bit 2
constexpr DWORD PJL_FEATURE_HOST_ADDRESS = 0x8;     // bit 3
constexpr DWORD PJL_FEATURE_TRAY_DEFAULT = 0x10;    // bit 4
constexpr DWORD PJL_FEATURE_COPIES_16 = 0x10000;    // bit 16
constexpr DWORD PJL_FEATURE_COPIES_17 = 0x20000;    // bit 17
constexpr DWORD PJL_FEATURE_ATTRIBUTE = 0x40000;    // bit 18
constexpr DWORD PJL_FEATURE_HOST_NAME = 0x200000;   // bit 21
constexpr DWORD PJL_FEATURE_ACCOUNT = 0x2000000;    // bit 25
constexpr DWORD PJL_FEATURE_BOOKLET = 0x4000000;    // bit 26
constexpr DWORD PJL_FEATURE_FAX_FORM2 = 0x40000000; // bit 30

// The fax range of a header: destinations first..last of the send data.
struct PjlFaxRange {
  WORD first;
  WORD last;
  const BYTE* sendData;  // fax send data (header + destinations)
  DWORD sendSize;        // its bytes
};

// What the caller fills for one header; the writer stores the two offsets.
struct PjlJobContext {
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
  DWORD jobIdFlag;        // 1: jobId is a job identifier for item 8201
  char jobId[180];        // ANSI, NUL-terminated
  const WCHAR* documentName;
  DWORD ownerLines;       // non-zero: write the job-owner lines
  const PjlFaxRange* fax; // null: not a fax job
  HANDLE printer;         // for the spooler forms of custom papers
  WORD bookletTotal;      // 0: not yet known (blanks are written)
  DWORD bookletOffset;    // out: header offset of the booklet item, or 0
  WORD side2Start;        // printed into the second-side marker
  DWORD side2Offset;      // out: header offset of the marker line, or 0
  SHORT paperCode;        // the job's paper code (feed-edge item)
};

// Repeated-key state of one build.
constexpr int PJL_KEY_CHARS = 128;
struct PjlKeyState {
  DWORD written;
  WCHAR lastCommand[PJL_KEY_CHARS];
  WCHAR lastAttribute[PJL_KEY_CHARS];
  WORD mode;  // bit 0: suppression mode
};

// A bounded output: data[0..capacity), used bytes so far.
struct PjlBuffer {
  BYTE* data;
  DWORD capacity;
  DWORD used;
};

// The job-owner string library of one build: loaded on first use.
constexpr int PJL_OWNER_ENTRIES = 5;
struct PjlOwnerBinding {
  DddFile* main;
  HMODULE library;
  BOOL tried;  // a load was attempted in this build
  FARPROC entries[PJL_OWNER_ENTRIES];
};

// Entry names of the job-owner string library, by index.
constexpr const char* pjl_kOwnerEntryNames[PJL_OWNER_ENTRIES] = {
    "DHGetKJCLStringOfNup",
    "DHGetKJCLStringOfHostAddress",
    "DHGetKJCLStringOfHostNameEx",
    "DHGetKJCLStringOfJobOwnerFromInputA",
    "DHGetKJCLStringOfJobOwnerStringFromUserHostName",
};
constexpr int PJL_OWNER_NUP = 0;
constexpr int PJL_OWNER_HOST_ADDRESS = 1;
constexpr int PJL_OWNER_HOST_NAME = 2;
constexpr int PJL_OWNER_FROM_INPUT = 3;
constexpr int PJL_OWNER_FROM_USER_HOST = 4;

// Entry shapes of the job-owner string library (non-zero on success; size
// is the buffer's bytes on entry and the text's bytes on return).
typedef int (*PFN_PJL_NUP)(int code, char* out, int* size, WORD* word);
typedef int (*PFN_PJL_HOST_ADDRESS)(char* out, int* size, WORD* word);
typedef int (*PFN_PJL_HOST_NAME)(int kind, char* out, int* size, int reserved, WORD* word);
typedef int (*PFN_PJL_OWNER_INPUT)(int mode, const char* owner, int count, int tray, char* out, int* size,
                                   WORD* word);
typedef int (*PFN_PJL_OWNER_USER_HOST)(int mode, int count, int tray, char* out, int* size, WORD* word);

// Buffer sizes handed to the job-owner entries.
constexpr int PJL_OWNER_NUP_BYTES = 18;
constexpr int PJL_OWNER_ADDRESS_BYTES = 28;
constexpr int PJL_OWNER_TEXT_BYTES = 47;

// ------------------------------------------------------------ encoding

// pjl_GetOutputEncoding: the current encoding (PJL_ENCODING_*).
int pjl_GetOutputEncoding(void);
// pjl_SetOutputEncoding: sets the encoding (tests and the header build).
void pjl_SetOutputEncoding(int encoding);

// ------------------------------------------------------- string writers

// pjl_WriteString: text in the output encoding, appended to out.
// Returns bytes written (terminator not counted) or -310 (no buffer, no room).
int pjl_WriteString(const WCHAR* text, PjlBuffer* out);
// pjl_WriteAnsiString: ANSI text, converted to UTF-8 in UTF-8 mode.
// Returns bytes written or -310.
int pjl_WriteAnsiString(const char* text, PjlBuffer* out);
// pjl_WriteKeyValue: key then value through pjl_WriteString.
// Returns the bytes of both or the first negative result.
int pjl_WriteKeyValue(const WCHAR* key, const WCHAR* value, PjlBuffer* out);
// pjl_WriteUel: the byte 0x1B and "%-12345X". Returns 9 or -310.
int pjl_WriteUel(PjlBuffer* out);
// pjl_WriteLineEnd: copies the line end ("\n") into a wide buffer of at
// least two characters. Returns 1, or -310 without a buffer.
int pjl_WriteLineEnd(WCHAR* out);

// ------------------------------------------------------------- header

// pjl_GetHeaderSize: upper bound of any header of this model in bytes.
// main must be open; returns the bound, or -140 (table 2, 24 or 25 is 0).
int pjl_GetHeaderSize(DddFile* main, DddFile* linked);
// pjl_BuildJobHeader: writes the header into out (capacity bytes). Returns
// the bytes written, or a negative code (-310 when it would pass capacity).
int pjl_BuildJobHeader(DddFile* main, DddFile* linked, PjlJobContext* context, BYTE* out, DWORD capacity);

// ---------------------------------------------------- command records

// pjl_IsRepeatedKey: 1 when the record is skipped as a repeat (or by the
// suppression mode), 0 when it is evaluated. Null arguments: 0.
int pjl_IsRepeatedKey(const DddPjlRecord* record, const PjlJobContext* context, PjlKeyState* state,
                      DWORD features);
// pjl_EvalConditions: count > 0 write, 0 skip, negative error; updates the
// key state. Null arguments: -440.
int pjl_EvalConditions(const DddPjlRecord* record, const PjlJobContext* context, PjlKeyState* state,
                       DWORD features);
// pjl_CompareCondition: 1 true, 0 false, or a negative code, for one
// condition's expected value against the setting's current value.
int pjl_CompareCondition(const DddAttribute* attribute, const PjlJobContext* context);
// pjl_WriteRecord: one header line of a command record, without its line
// end. Returns bytes or a negative code.
int pjl_WriteRecord(DddFile* main, DddFile* linked, const DddPjlRecord* record, PjlJobContext* context,
                    PjlOwnerBinding* owner, PjlBuffer* out);
// pjl_WriteItemValue: prefix (may be null) and the item's value text.
// Returns bytes or a negative code.
int pjl_WriteItemValue(DddFile* main, DddFile* linked, const WCHAR* prefix, DDMID item, PjlJobContext* context,
                       PjlOwnerBinding* owner, PjlBuffer* out);
// pjl_FormatValue: prefix and the setting's value by its type. Returns
// bytes or a negative code.
int pjl_FormatValue(const WCHAR* prefix, DDMID item, PjlJobContext* context, PjlBuffer* out);
// pjl_PaperName: the value text of a paper code into out (64 characters).
// Returns 1, or -610 for an unknown code or an unreadable custom form.
int pjl_PaperName(WORD paperCode, const PjlJobContext* context, WCHAR* out);
// pjl_DocumentNameValue: the document-name item's text into out (64
// characters); empty when nothing is written. Returns 1 (a value) or 0.
int pjl_DocumentNameValue(const WCHAR* name, DWORD features, WCHAR* out);
// pjl_LogonUserValue: the filtered logon user name into out (256 chars).
void pjl_LogonUserValue(WCHAR* out);

// ------------------------------------------------------ job-owner lines

// pjl_OwnerBind: the entry of the job-owner library, loading it on first
// use in the build (module directory + text kind 3). Null when missing.
FARPROC pjl_OwnerBind(PjlOwnerBinding* owner, int entry);
// pjl_OwnerRelease: frees the library when this build loaded it.
void pjl_OwnerRelease(PjlOwnerBinding* owner);
// pjl_WriteOwnerLines: the N-up, host-address, job-owner and host-name
// lines, each with lineEnd. Returns bytes or a negative code.
int pjl_WriteOwnerLines(PjlOwnerBinding* owner, PjlJobContext* context, DWORD features, PjlBuffer* out,
                        const WCHAR* lineEnd);
// pjl_NupCode: the N-up code for the library, or -1 when it is not called.
int pjl_NupCode(const PjlJobContext* context);
// pjl_OwnerTrayCode: the tray code for the job-owner call.
int pjl_OwnerTrayCode(const PjlJobContext* context, DWORD features);

// ------------------------------------------------------ header block

// The block of prepared headers is laid out as common/pesc.h describes.

// pjl_BuildHeaderBlock: one header per fax range (ranges null: count
// plain headers). Returns an allocated block (GlobalAlloc, free with
// cmn_SafeGlobalFree) and its bytes in *size, or null when a header fails.
BYTE* pjl_BuildHeaderBlock(DddFile* main, DddFile* linked, PjlJobContext* context, DWORD count,
                           const PjlFaxRange* ranges, DWORD* size, int* result);

// ------------------------------------------------------- internal use

// pjl_GetSetting: reads a setting of the context's buffers. Returns 0 and
// the type, size and value (8 bytes), or -210 / -410.
int pjl_GetSetting(const PjlJobContext* context, DDMID id, WORD* type, DWORD* size, BYTE value[8]);
// pjl_GetNumber: the setting as a number (0 when unreadable or text).
LONG pjl_GetNumber(const PjlJobContext* context, DDMID id);
// pjl_GetTextSetting: the setting's text into out (chars); 0 when not a text.
BOOL pjl_GetTextSetting(const PjlJobContext* context, DDMID id, WCHAR* out, int chars);
// pjl_WriteLine: text, then the line end. Bytes or a negative code.
int pjl_WriteLine(const WCHAR* text, PjlBuffer* out);
// pjl_ToAnsi: the text in the ANSI code page (empty for null).
std::string pjl_ToAnsi(const WCHAR* text);
// pjl_AnsiToWide: ANSI text as UTF-16 (empty for null).
std::u16string pjl_AnsiToWide(const char* text);
// pjl_Append: appends bytes when they fit. Returns n or -310.
int pjl_Append(PjlBuffer* out, const void* bytes, DWORD n);
// pjl_TextAt: a copy of a NUL-terminated wide text at any alignment
// (texts inside the settings buffers may sit at odd offsets); null: empty.
std::u16string pjl_TextAt(const void* text);
// pjl_GetFeatures: the feature word of table 26 (0 without a file).
DWORD pjl_GetFeatures(DddFile* main);
