// The settings session: one printer's view of its model's settings database
// (main and linked file) and of the administrator's lock profile, and the
// query wrappers the rest of the driver asks through.
//
// Query statuses (the last argument of most wrappers): 0 success, 1 error,
// 2 not found, 3 no memory. Out-values are cleared first.
#pragma once

#include "common/ddd.h"
#include "common/values.h"

struct DependencyRules;
struct DdmCheckPlan;
struct StpNameCache;
struct CstRecordIndex;

// What a session found once and keeps, as its database cannot change
// under it: the size of the paper that the custom paper slots start from.
struct DdmSessionFinds {
  BYTE slotPaper;  // 0 not looked for, 1 found, 2 the paper setting has none
  SHORT slotWidth;
  SHORT slotLength;
};

struct DdmSession {
  DddFile main;
  DddFile linked;
  DependencyRules* rules;
  WCHAR dataFile[MAX_PATH];  // the database path the spooler named
  DdmSessionFinds finds;
  ULONGLONG rulesRead;  // the configuration read the rules come from (0: not kept)
  DdmCheckPlan* checkPlan;  // the defaults check's steps, made on its first run
  StpNameCache* stampNames;  // the user stamp names last listed (see stp-store.cpp)
  CstRecordIndex* recordIndex;  // records the constraint engine found (see cst-index.cpp)
};

// cst_FreeRecordIndex: frees a session's record index (null ignored).
void cst_FreeRecordIndex(CstRecordIndex* index);

// stp_FreeNameCache: frees a session's kept stamp names (null ignored).
void stp_FreeNameCache(StpNameCache* cache);

// ddm_FreeCheckPlan: frees a defaults-check plan (null ignored).
void ddm_FreeCheckPlan(DdmCheckPlan* plan);

constexpr SHORT DDM_STATUS_OK = 0;
constexpr SHORT DDM_STATUS_ERROR = 1;
constexpr SHORT DDM_STATUS_NOT_FOUND = 2;
constexpr SHORT DDM_STATUS_NO_MEMORY = 3;

// A paper found by ddm_FindPaper; name is allocated (ddm_FreePaperMatch).
struct DdmPaperMatch {
  WORD paperCode;
  SHORT width;
  SHORT length;
  WCHAR* name;
};

constexpr int DDM_FIND_BY_CODE = 1;
constexpr int DDM_FIND_BY_SIZE = 2;
constexpr int DDM_FIND_BY_NAME = 3;

// ddm_StatusOf: the query status of a reader status (2->2, 4->3, else 1).
SHORT ddm_StatusOf(int readerStatus);

// ddm_AllocSession: an empty session with both files closed; null without memory.
DdmSession* ddm_AllocSession(void);
// ddm_OpenSession: the session of a printer handle, or null when its data
// file cannot be named or opened.
DdmSession* ddm_OpenSession(HANDLE printer);
// ddm_CloseSession: closes linked then main file and frees the session.
// Returns 1, or 0 when either file was not open (or for a null session).
int ddm_CloseSession(DdmSession* session);
// ddm_FreeSession: frees the session and its rules without closing files.
void ddm_FreeSession(DdmSession* session);
// ddm_GetDataFilePath: allocated data-file path of the printer's driver
// (GetPrinterDriverW level 2); null on failure.
WCHAR* ddm_GetDataFilePath(HANDLE printer);

// ddm_GetItemValue: the default value of a setting. Type 6: value->text is
// allocated (ddm_FreeItemValue); other types: value->u32 holds the first
// 32 bits. Returns 1, or 0.
BOOL ddm_GetItemValue(DdmSession* session, DDMID id, DdmValue* value, WORD* valueType, SHORT* status);
// ddm_FreeItemValue: frees the text of a type-6 value; 1 for a value that is
// not null.
BOOL ddm_FreeItemValue(DdmValue* value, WORD valueType);
// ddm_GetItemInfo: the item record (full parse) with its value type, option
// count and text (owned by the record; free the record with ddm_FreeItem).
BOOL ddm_GetItemInfo(DdmSession* session, DDMID id, WORD* valueType, WORD* optionCount, const WCHAR** text,
                     DddRecord** item, SHORT* status);
void ddm_FreeItem(DddRecord** item);
// ddm_GetOption: the option value record of option n (0: the item itself).
BOOL ddm_GetOption(DdmSession* session, DDMID id, DWORD n, DddOptionValueRecord** out, SHORT* status);
// ddm_GetOptionParts: the parts of an option value record (not copied).
BOOL ddm_GetOptionParts(const DddOptionValueRecord* record, const void** value, const WCHAR** text, WORD* valueType,
                        const DddBlobRecord** icon);
// ddm_FreeRecord: frees the record in the slot by its own type, when set.
void ddm_FreeRecord(DddRecord** slot);
template <typename T>
void ddm_FreeRecord(T** slot) {
  DddRecord* r = *slot;
  ddm_FreeRecord(&r);
  *slot = nullptr;
}
// ddm_HasItemRecord: 1 when ddm_GetItemInfo would find the setting's item
// record (of type 3 or 4), found without parsing it.
BOOL ddm_HasItemRecord(DdmSession* session, DDMID id);
// ddm_ItemHasRules: 1 when the setting's item record or one of its options
// lists constraint records (or one of them cannot be read), else 0.
BOOL ddm_ItemHasRules(DdmSession* session, DDMID id);
// ddm_HasItem: 1 when the setting has a record for the value (short parse).
BOOL ddm_HasItem(DdmSession* session, DDMID id, const void* value);
// ddm_GetOptionSubRecord: the record the option with this value refers to.
DddRecord* ddm_GetOptionSubRecord(DdmSession* session, DDMID id, const void* value, SHORT* status);
// ddm_GetDefaultRaw: allocated default value (ddd_FreeMemory); 1 when returned.
BOOL ddm_GetDefaultRaw(DdmSession* session, DDMID id, void** value, SHORT* status);
// ddm_GetPaperSizes: size and maximum size of the paper an option refers to.
BOOL ddm_GetPaperSizes(DdmSession* session, DDMID id, const void* value, SHORT* width, SHORT* length,
                       SHORT* maxWidth, SHORT* maxLength, SHORT* status);
BOOL ddm_GetDefaultPaperSizes(DdmSession* session, DDMID id, SHORT* width, SHORT* length, SHORT* status);
// ddm_GetDefaultOptionText: allocated text of the default option.
WCHAR* ddm_GetDefaultOptionText(DdmSession* session, DDMID id, SHORT* status);
// ddm_FindPaper: the first option whose paper fits the query (mode 1 code,
// 2 size, 3 name). Returns 1 with match filled, else 0 (status 2: none).
BOOL ddm_FindPaper(DdmSession* session, DDMID id, int mode, const DdmPaperMatch* query, DdmPaperMatch* match,
                   SHORT* status);
void ddm_FreePaperMatch(DdmPaperMatch* match);
// ddm_IsSameSize: sizes within 1 mm, following orientation.
BOOL ddm_IsSameSize(SHORT width1, SHORT length1, SHORT width2, SHORT length2);
// ddm_GetModelName: allocated model name from the main header.
WCHAR* ddm_GetModelName(DdmSession* session, SHORT* status);
WORD ddm_GetMaxCopies(DdmSession* session);
// ddm_GetColorKind: table 5: 0 or unreadable 0xFFFF, 2 gives 2, other 1.
WORD ddm_GetColorKind(DdmSession* session);
// ddm_GetTable7Byte: table 7's byte, -1 when unreadable.
int ddm_GetTable7Byte(DdmSession* session);
// ddm_GetTable23Kind: table 23: 0 or unreadable 1, 1 gives 2, other 0.
int ddm_GetTable23Kind(DddFile* main);
