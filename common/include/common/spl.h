// Spooler helpers: large binary settings kept in printer data as a size
// value plus numbered chunks, the font-substitution list kept the same way,
// and thin wrappers around the spooler's printer, driver and form queries.
//
// Chunked data of N bytes: the size value (REG_DWORD N) and the chunks
// stem + "1" .. stem + "K" (REG_BINARY, 768 bytes each, the last one the
// rest), K = ceil(N / 768) at most 99. Every writer deletes the size value
// first and writes it last, so an interrupted write leaves the data
// unreadable instead of mixing old and new chunks.
//
// Allocated results are zero-filled GlobalAlloc blocks: free them with
// cmn_SafeGlobalFree.
#pragma once

#include <array>

#include "common/ddd.h"
#include "platform/spooler.h"
#include "platform/wintypes.h"

struct DdmSession;

constexpr DWORD SPL_CHUNK_BYTES = 768;
constexpr DWORD SPL_MAX_CHUNKS = 99;

struct SplChunkNames {
  const WCHAR* sizeName;
  const WCHAR* stem;
};

constexpr DWORD SPL_KIND_FONTSUB = 0;
constexpr DWORD SPL_KIND_SYSTTFONTLIST = 1;
constexpr DWORD SPL_KIND_PRINTERDATA = 2;
constexpr DWORD SPL_KIND_USERSETTINGINFO = 3;
constexpr DWORD SPL_KIND_PAPERMARGINS = 4;

// The chunked kinds by index. Kind 2 is also the name under which other
// modules read the printer-data buffer.
constexpr std::array<SplChunkNames, 5> PrinterDataChunkTable = {{
    {u"FontSubTableSize", u"FontSubTable"},
    {u"SysTTFontListSize", u"SysTTFontList"},
    {u"PrinterDataSize", u"PrinterData"},
    {u"UserSettingInfoSize", u"UserSettingInfo"},
    {u"PaperMarginArraySize", u"PaperMarginArray"},
}};

// The largest printer-data buffer a reader accepts into its own buffer.
constexpr DWORD SPL_PRINTERDATA_BUFFER_BYTES = 5312;

// ------------------------------------------------------------ chunked data
//
// Each write, read and deletion holds the printer's data lock (common/lock.h)
// for its whole sequence of spooler calls, so processes writing and reading
// the same printer's values never see a mix of two writes; one that cannot
// have the lock within CMN_LOCK_WAIT_MS answers 0 and does nothing.

// spl_SetChunkedData: writes size bytes of data as kind 0-4.
// printer, data and size must be set and K <= 99 (else 0, nothing written).
// Returns 1, or 0 at the first failing spooler call (the data is then unreadable).
BOOL spl_SetChunkedData(HANDLE printer, const void* data, DWORD size, DWORD kind);

// spl_GetChunkedData: reads kind 0-4. With useCallerBuffer, *holder is the
// caller's buffer and *size its byte size on entry: a stored size above it
// is refused. Otherwise a new zero-filled buffer of N bytes goes to *holder.
// Returns 1 with *size = N; 0 when the size value is missing, 0 or too big,
// or any chunk is missing or of the wrong size (a buffer allocated here is
// freed and *holder left unchanged). reserved is ignored.
BOOL spl_GetChunkedData(HANDLE printer, DWORD* size, DWORD kind, DWORD reserved, void** holder, BOOL useCallerBuffer);

// spl_DeleteChunkedData: removes kind 0-4. 1 when the size value is missing
// (nothing to delete) or when chunks 1..K and then the size value were
// deleted; 0 for size 0, K > 99, a bad kind or the first failing deletion.
BOOL spl_DeleteChunkedData(HANDLE printer, DWORD kind);

// The same three under other names (the private settings blob, the fax send
// list). sizeName and stem must be set (else 0).
BOOL spl_SetChunkedDataNamed(HANDLE printer, const void* data, DWORD size, const WCHAR* sizeName, const WCHAR* stem);
BOOL spl_GetChunkedDataNamed(HANDLE printer, DWORD* size, const WCHAR* sizeName, const WCHAR* stem, void** holder,
                             BOOL useCallerBuffer);
BOOL spl_DeleteChunkedDataNamed(HANDLE printer, const WCHAR* sizeName, const WCHAR* stem);

// ------------------------------------------------- printer and driver info

// spl_GetPrinterInfo: allocated GetPrinterW answer of the level; null when
// the sizing call does not fail with ERROR_INSUFFICIENT_BUFFER or the real call fails.
void* spl_GetPrinterInfo(HANDLE printer, DWORD level);
// spl_GetDriverInfo: the same with GetPrinterDriverW for the current environment.
void* spl_GetDriverInfo(HANDLE printer, DWORD level);

// ---------------------------------------------------- font substitution
// A list is pairs of strings (TrueType face, NUL, device font, NUL) ended by
// an empty string.

// spl_BuildFontSubList: the pairs (alias, font name) of every named device
// font of the database, in record order. Null on a reader failure or no memory.
WCHAR* spl_BuildFontSubList(DddFile* main, DddFile* linked);
// spl_FindMultiSzEntry: the value of the pair whose first string equals key
// exactly; null when absent or for null arguments.
const WCHAR* spl_FindMultiSzEntry(const WCHAR* list, const WCHAR* key);
// spl_ReplaceMultiSzEntry: a new list with key's value replaced (value
// null: the pair removed), or with the pair appended before the end when key
// is absent (null value: an unchanged copy). A new pair may take at most 76
// characters with both NULs. Null for a null key, a longer new pair or no
// memory; a null list counts as an empty one. The old list is kept.
WCHAR* spl_ReplaceMultiSzEntry(const WCHAR* list, const WCHAR* key, const WCHAR* value);
// spl_MultiSzBytes: bytes of a list up to and including its final empty string.
DWORD spl_MultiSzBytes(const WCHAR* list);
// spl_ReadFontSubTable: the printer's stored list (kind 0), null when
// missing, unreadable or not a complete list.
WCHAR* spl_ReadFontSubTable(HANDLE printer);
// spl_GetFontSubTable: the stored list, else the one built from the
// printer's settings database; null when neither can be had.
WCHAR* spl_GetFontSubTable(HANDLE printer);
// spl_SetFontSubTable: stores list as kind 0. 1 or 0 (null list, too big).
BOOL spl_SetFontSubTable(HANDLE printer, DWORD reserved, const WCHAR* list);
// spl_InitFontSubTable: 1 when the printer has a readable list or one built
// from the database was written; else 0.
BOOL spl_InitFontSubTable(HANDLE printer, DWORD reserved, DddFile* main, DddFile* linked);

// ------------------------------------------------------------------- forms

constexpr int SPL_FORM_OK = 1;
constexpr int SPL_FORM_BEYOND = 2;
constexpr int SPL_FORM_SPOOLER = 3;
constexpr int SPL_FORM_NO_MEMORY = 10;

// spl_EnumForms: allocated FORM_INFO_1W array of every form in *forms.
// Returns 1, 3 (the spooler failed) or 10 (no memory, null arguments).
int spl_EnumForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* needed, DWORD* returned);
// spl_GetFormFlags: FORM_BUILTIN bit of form n (1-based); 0 for n 0, n past
// the count or an enumeration failure.
DWORD spl_GetFormFlags(HANDLE printer, DWORD n);
// spl_FormIndexToPaperIndex: a form number is used as the paper code as it is.
DWORD spl_FormIndexToPaperIndex(DWORD n);
// spl_GetFormName: allocated copy of form n's name in *holder. 1; 2 n past
// the count; 3 no forms or a spooler failure; 10 bad argument (n 0, null
// holder) or no memory.
int spl_GetFormName(HANDLE printer, DWORD n, WCHAR** holder);
// spl_GetFormNameByIndexEx: the same, null on any failure.
WCHAR* spl_GetFormNameByIndexEx(HANDLE printer, DWORD n);
// spl_IsDriverPaper: whether an option of the paper setting (DDMID 8) has
// this paper code; false without a database.
BOOL spl_IsDriverPaper(DddFile* main, DddFile* linked, DWORD paperCode);
// spl_FindDriverPaperForForm: the driver's paper for form n: n itself for a
// built-in form the driver has, else the driver paper whose name equals the
// form's name exactly. Returns 1 with *paperCode set; 0 when no paper
// matches or for a null out-value, 3 when the database cannot be opened,
// else the code of spl_GetFormName.
int spl_FindDriverPaperForForm(HANDLE printer, DWORD n, DWORD* paperCode);
// spl_FindDriverPaperInSession: the same among the papers of session, an
// open session of printer (null: one opened for the call), so a caller
// that holds one opens no second.
int spl_FindDriverPaperInSession(HANDLE printer, DdmSession* session, DWORD n, DWORD* paperCode);
