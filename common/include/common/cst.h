// The constraint engine: evaluates the model's constraint records for one
// changed setting (triggers, chains of conditions, paper checks, actions),
// turns the outcome into a conflict result for the property pages, applies
// the resolving values and builds the conflict messages.
//
// Value pointers ("changed" values, action and item values) are laid out like
// a DdmValue holder: the number in the first bytes, for type 6 the pointer to
// the text.
#pragma once

#include "common/ddd.h"
#include "common/ddm-types.h"
#include "common/values.h"

struct DdmSession;
struct CstRecordIndex;

// The settings under test.
struct ConstraintContext {
  DdmSession* session;
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
};

// The changed setting; a null value means the setting's current value.
struct ConstraintChange {
  DDMID id;
  WORD type;
  const void* value;
};

// Records as the reader gives them: the trigger and the actions are
// attribute elements, the conditions carry their link byte.
using ConstraintTerm = DddAttribute;
using ConstraintCondition = DddCondition;
using ConstraintAction = DddAttribute;

// Link bytes of a condition.
constexpr BYTE CST_LINK_OR = 2;
constexpr BYTE CST_LINK_END = 3;
constexpr BYTE CST_LINK_END2 = 4;

// Flags of a constraint record's word.
constexpr WORD CST_FLAG_KIND_MASK = 0x00FF;
constexpr WORD CST_FLAG_NOT_MODE2 = 0x0100;
constexpr WORD CST_FLAG_NOT_MODE1 = 0x0200;
constexpr WORD CST_FLAG_PAPER_MASK = 0x3C00;
constexpr WORD CST_FLAG_ONLY_MODE3 = 0x4000;

// Results of a comparison.
constexpr int CST_TRUE = 9;
constexpr int CST_FALSE = 10;
constexpr int CST_NOT_ALLOWED = 11;
constexpr int CST_NULL_VALUE = 6;
constexpr int CST_TYPE_DIFFERS = 7;
constexpr int CST_NOT_COMPARABLE = 8;

// The paper context of a paper check, with the read bits of its values.
struct PaperContext {
  WORD paper;     // 262, or 8 when 262 is 267
  WORD tray;      // 265, or 13
  WORD tray389;
  DWORD value1313;
  WORD tray333;
  WORD value332;
  WORD outTray;   // 266
  WORD paper410;
  WORD paper411;
  WORD readBits;
};

// Initial capacities of the DDMID lists.
constexpr WORD CST_RECORD_INLINE = 8;
constexpr WORD CST_RELATED_INLINE = 20;
constexpr WORD CST_CHANGED_INLINE = 5;
constexpr WORD CST_GROWTH = 5;

// The outcome of a check. Each list's pointer points at its own inline
// entries until the list grows past them.
struct ConflictResult {
  DWORD reserved;
  WORD status;
  SHORT involvedBits;
  WORD count7;
  WORD inline7[CST_RECORD_INLINE];
  WORD* list7;
  WORD count8;
  WORD inline8[CST_RECORD_INLINE];
  WORD* list8;
  WORD relatedCount;
  WORD relatedInline[CST_RELATED_INLINE];
  WORD* related;
};

// The range message of an out-of-range value (filled partly by the pages).
constexpr int CST_RANGE_TEXT_CHARS = 128;
constexpr WORD CST_RANGE_SCALED = 1;
constexpr WORD CST_RANGE_UNITS = 2;
constexpr WORD CST_RANGE_BUILTIN = 4;
struct RangeMessage {
  WCHAR text[CST_RANGE_TEXT_CHARS];
  LONG minimum;
  LONG maximum;
  SHORT valueType;
  DWORD integer;
  SHORT divisor;
  WORD flags;
  DWORD unit;
  LONG decimals;
};

// One value to write: {DDMID, type, value (holder layout)}.
struct CstItemValue {
  DDMID id;
  WORD type;
  const void* value;
};

// The notice of a string reset: two texts and the values that clear the
// user string (cst_FreeNotice).
struct CstNotice {
  WCHAR* text1;
  WCHAR* text2;
  WORD count;
  CstItemValue* items;
};

// Resource strings of the engine.
constexpr UINT CST_STR_CAPTION = 265;
constexpr UINT CST_STR_SHIFT_VALUE = 300;
constexpr UINT CST_STR_VALUE_ENTERED = 301;
constexpr UINT CST_STR_STAMP_TEXT = 302;
constexpr UINT CST_STR_NOT_SET = 305;
constexpr UINT CST_STR_NONE = 306;
constexpr UINT CST_STR_NO_STAMP = 426;

// ------------------------------------------------------------- evaluation

// cst_CompareValues: compares the rule's value R with the current value V by
// operator (values point at the number, or for type 6 at the text itself).
// Returns 9 true, 10 false, 11 operator not allowed, 6 a null value, 7 the
// types differ, 8 a type that cannot be compared.
int cst_CompareValues(int op, WORD ruleType, const void* ruleValue, WORD currentType, const void* currentValue);

// cst_CompareItemValue: the setting term.ddmid against the term's (first)
// value with operator 1. Returns 9 or 10 (or a comparison error), 1 when the
// setting cannot be read.
int cst_CompareItemValue(const ConstraintContext* context, const ConstraintTerm* term);

// cst_ReadPaperContext: the paper context, values taken from the changed
// setting where it is theirs. Returns 1, or 0 when a setting cannot be read.
BOOL cst_ReadPaperContext(const ConstraintContext* context, const ConstraintChange* changed, PaperContext* out);

// cst_EvalCondition: one condition against the settings (bits out cleared
// first). itemRecord: the item or option record of the changed setting (may
// be null). Returns 1 true, 0 false, 2 error.
int cst_EvalCondition(const ConstraintContext* context, const ConstraintChange* changed,
                      const ConstraintCondition* condition, const DddRecord* itemRecord, WORD* bitsOut);

// cst_EvalConditions: the record's chains (recordKind 0 type 7, 1 type 8).
// idList / idCount (may be null): the changed-id list (inline capacity 5).
// Returns 1 fired, 0 not fired, 2 error.
int cst_EvalConditions(int mode, int recordKind, HANDLE printer, const ConstraintContext* context,
                       const ConstraintChange* changed, const DddRecord* itemRecord,
                       const DddConstraintRecord* record, WORD** idList, WORD* idCount, WORD* bitsOut);

// cst_EvalRecord: trigger and chains of one record. Returns 3 fired without
// conditions, 1 fired, 0 not fired, 2 not applicable or error.
int cst_EvalRecord(int mode, int collect, int recordKind, HANDLE printer, const ConstraintContext* context,
                   const ConstraintChange* changed, DddConstraintRecord* record, ConflictResult* result,
                   const DddRecord* itemRecord, WORD** idList, WORD* idCount, WORD* bitsOut);

// cst_CheckConstraints: every type-7 (recordKind 0) or type-8 (1) record the
// item or option record lists. collect: record the fired ones in result,
// else apply their actions (the written DDMIDs go to changedIds).
// Returns 0 done, 1 error, 2 out of memory while collecting.
int cst_CheckConstraints(int mode, int collect, int recordKind, HANDLE printer, const ConstraintContext* context,
                         const ConstraintChange* changed, ConflictResult* result, const DddRecord* itemRecord,
                         WORD** changedIds, WORD* changedCount, WORD** idList, WORD* idCount);

// Paper checks. cst_CheckPaperRange / cst_CheckPaperLimits: 1 fires (bits
// out), 0 not, 2 failed read. cst_CheckPaperInTray /
// cst_CheckCustomPaperInSizePair: 9 true (bits out), 10 false, 1 error.
int cst_CheckPaperRange(int mode, const ConstraintContext* context, const ConstraintChange* changed,
                        const DddConstraintRecord* record, WORD* bitsOut);
int cst_CheckPaperLimits(const ConstraintContext* context, const ConstraintChange* changed, WORD* bitsOut);
int cst_CheckPaperInTray(const ConstraintContext* context, const ConstraintChange* changed, int op, WORD* bitsOut);
int cst_CheckCustomPaperInSizePair(const ConstraintContext* context, const ConstraintChange* changed, WORD sizeKey,
                                   WORD* bitsOut);

// cst_ApplyActions: writes the record's actions (0x8000 / 0x8001: the
// defaults of the action's DDMID / of DDMID 8). Returns 3 no actions,
// 4 applied, 1 error (2 a list allocation failed).
int cst_ApplyActions(const ConstraintContext* context, const DddConstraintRecord* record, WORD** changedIds,
                     WORD* changedCount);

// cst_SetItemValue: writes one value (size by type). Returns 0 written, 1
// otherwise (types other than 1-6, 8, 10 are refused).
int cst_SetItemValue(const ConstraintContext* context, const CstItemValue* item);

// cst_AddId: adds an id to a list that starts in an inline buffer of
// initialCapacity entries; present ids are not added again; growth in steps
// of 5. Returns 0, 2 out of memory (the list is empty; a heap array is
// freed and the list pointer nulled, cst_FreeIdList points it inline
// again), 1 bad arguments.
int cst_AddId(WORD id, WORD initialCapacity, WORD** list, WORD* count);
// cst_AddIds: cst_AddId for n ids; the first failure is returned.
int cst_AddIds(WORD initialCapacity, WORD** list, WORD* count, const WORD* ids, int n);
// cst_AddUnique: adds an id to a zero-terminated list of at most capacity - 1
// ids unless present. Returns 1 added or present, 0 full or bad arguments.
BOOL cst_AddUnique(WORD id, WORD* list, int capacity);
// cst_FreeIdList: frees a grown list (one past its inline capacity) and
// points it back at inlineBuffer with count 0.
void cst_FreeIdList(WORD initialCapacity, WORD* inlineBuffer, WORD** list, WORD* count);

// cst_StatusPriority: the priority of a conflict kind (0 for unlisted ones).
int cst_StatusPriority(WORD status);
// cst_SetStatus: the kind of higher priority of the two (the status stays
// for a kind 0 or an unlisted one).
WORD cst_SetStatus(WORD status, WORD code);

// cst_CollectRelatedIds: adds the DDMIDs a record involves to the result's
// related list. Returns 0 or a list error.
int cst_CollectRelatedIds(int recordKind, ConflictResult* result, const DddConstraintRecord* record);

// ---------------------------------------------------------------- results

// cst_AllocResult: a zero-filled result with its lists inline; null without
// memory. cst_ResetResult frees grown lists and clears it; cst_CopyResult
// gives the copy its own arrays (1, or 0 without memory: to is left reset);
// cst_FreeResult frees the lists and the record (null ignored).
ConflictResult* cst_AllocResult(void);
void cst_ResetResult(ConflictResult* result);
BOOL cst_CopyResult(ConflictResult* to, const ConflictResult* from);
void cst_FreeResult(ConflictResult* result);

// ------------------------------------------------------------------ check

// cst_CheckItem: checks a changed setting. value null: its current value.
// restrictIds: optional zero-terminated DDMID list. changedIds (may be null)
// receives null or an allocated zero-terminated list ending with the DDMID
// (GlobalFree). Returns 0 (outcome in result), 1 bad arguments or error,
// 2 out of memory.
int cst_CheckItem(int mode, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData, const WORD* restrictIds, DDMID id, WORD type, const void* value,
                  ConflictResult* result, WORD** changedIds, int noValue);

// cst_CheckItemStatus: cst_CheckItem in mode 1, unrestricted, on a fresh
// result, when only its status is wanted: *status as it leaves it, and for
// a status other than 0 changedIds as it gives them (else null). Returns
// cst_CheckItem's code (on a failure *status is 0).
int cst_CheckItemStatus(HANDLE printer, const ConstraintContext* context, DDMID id, WORD type, const void* value,
                        WORD* status, WORD** changedIds);

// cst_CheckItemRules: the item's records with collection. changedIds /
// count: the changed-id list (inline capacity 5). Returns 0, 1 error, 2 out
// of memory, 6 not applicable.
int cst_CheckItemRules(int mode, HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                       const WORD* restrictIds, const ConflictResult* previous, ConflictResult* result,
                       WORD** changedIds, WORD* count, int noValue);

// cst_CheckSpecialItem: the settings checked by built-in rules. Returns 0
// handled, 6 not special, 1 error (2 out of memory).
int cst_CheckSpecialItem(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                         const ConflictResult* previous, ConflictResult* result, WORD** changedIds, WORD* count);

// cst_HasBuiltInRule: 1 for the settings cst_CheckSpecialItem answers for
// itself (not 6), else 0.
BOOL cst_HasBuiltInRule(DDMID id);
// cst_BuiltInRuleMayConflict: 1 for the built-in rules whose answer can be a
// conflict (not those that always answer 0 or 6), else 0.
BOOL cst_BuiltInRuleMayConflict(DDMID id);

// cst_AddRelatedIds: the built-in related DDMIDs of a setting. 0 or a list error.
int cst_AddRelatedIds(DDMID id, ConflictResult* result);

// cst_CheckValueRange: the changed value against its range. Returns 9 in
// range, 11 out (mode out 2, message filled), 3 no value, 1 error.
int cst_CheckValueRange(const ConstraintContext* context, const ConstraintChange* changed, ConflictResult* result,
                        int* modeOut, RangeMessage* message);

// cst_DispatchConflictCode: what the pages show for a check kind. Returns 3,
// 9, 11 (mode out 1 to 4) or 1.
int cst_DispatchConflictCode(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                             ConflictResult* result, int checkKind, int* modeOut, RangeMessage* message);

// cst_CheckStampLimit: 9 (272), 3 below 32 stamps, 11 with mode 3 at 32,
// 1 otherwise.
int cst_CheckStampLimit(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                        ConflictResult* result, int* modeOut);

// cst_CheckStringReset: the notice for a change that clears the user
// string. Returns 0 (with *notice allocated when one was built, else null),
// 1 error or not applicable, 2 out of memory.
int cst_CheckStringReset(HANDLE printer, const ConstraintContext* context, const ConstraintChange* changed,
                         CstNotice** notice);
// cst_FreeNotice: frees a notice and its texts (null ignored).
void cst_FreeNotice(CstNotice* notice);

// cst_CheckScaledSize: the poster check. Returns 0, 13 the page does not fit,
// 14 a row and a column stay empty (involvedIds: allocated zero-terminated
// list, GlobalFree), 1 error.
int cst_CheckScaledSize(const ConstraintContext* context, const ConstraintChange* changed, WORD** involvedIds);

// cst_CheckResetIds: each DDMID's current value against all records.
// Returns 0 none conflicts, 1 one is in a conflict of kind 1, 2 error.
int cst_CheckResetIds(HANDLE printer, const ConstraintContext* context, const WORD* ids, int n);

// cst_EvalRuleList: applies the actions of the listed records (type 7 when
// isType7, else 8); the written DDMIDs go to the changed-id list (inline
// capacity 5). Returns 4 some record had actions, 3 none, 1 error.
int cst_EvalRuleList(int isType7, const ConstraintContext* context, WORD** changedIds, WORD* count, int n,
                     const WORD* recordIndexes);

// cst_ApplyItemValues: writes the items and collects their DDMIDs (inline
// capacity 5). Without a list it answers 1 after the first write. Returns 4
// written, 3 nothing to write, 1 error.
int cst_ApplyItemValues(const ConstraintContext* context, WORD** changedIds, WORD* count, int n,
                        const CstItemValue* items);

// -------------------------------------------------------------- messages

// Characters of an item text or line buffer.
constexpr int CST_TEXT_CHARS = 128;
// The repeat guard of the message lines.
constexpr int CST_LISTED_MAX = 20;

// cst_LoadFormatString: resource string stringId (at most maxChars, <= 0:
// 1024) formatted with the arguments into an allocated text. Returns 1 with
// *out, else 0 with *out null.
BOOL cst_LoadFormatString(HMODULE resources, WCHAR** out, int maxChars, UINT stringId, ...);

// cst_FormatItemText: the text of a setting (value null) or of one of its
// values into out (CST_TEXT_CHARS). Returns 1, or 0.
BOOL cst_FormatItemText(BOOL withLimits, HMODULE resources, const ConstraintContext* context, WCHAR* out,
                        DDMID id, const void* value, const DWORD* unitSettings);

// cst_FormatNumber / cst_FormatPlainNumber: a number of the type divided by
// divisor into out (at least 32 characters). Returns 1, 0 for another type.
BOOL cst_FormatNumber(BOOL integer, WCHAR* out, LONG divisor, WORD type, const void* value);
BOOL cst_FormatPlainNumber(BOOL integer, WCHAR* out, LONG divisor, WORD type, const void* value);

// cst_FormatCustomSize: the size text of a custom paper (CST_TEXT_CHARS).
// Returns 1, or 0 with an empty out.
BOOL cst_FormatCustomSize(HMODULE resources, const ConstraintContext* context, WORD paperCode, WCHAR* out,
                          const DWORD* unitSettings);

// cst_FormatTrayLimits: " (min-max x min-max mm)" of a tray (trayType 5 input,
// 6 output). Returns 1, or 0 when the tray takes no custom sizes.
BOOL cst_FormatTrayLimits(HMODULE resources, DdmSession* session, int trayType, WORD trayKey, WCHAR* out);

// cst_FormatItemLine: string 706 with (setting, value); an empty line for a
// setting whose text begins with "!". Returns 1, or 0.
BOOL cst_FormatItemLine(BOOL withLimits, HMODULE resources, const ConstraintContext* context, WCHAR* out,
                        DDMID id, const void* value, const DWORD* unitSettings);

// cst_FormatChangeText: string 707 with (setting, current value). 1 or 0.
BOOL cst_FormatChangeText(WCHAR* out, HMODULE resources, const ConstraintContext* context, DDMID id,
                          const DWORD* unitSettings);

// cst_FormatValueMessage: the id lines of the ids (n ids, or zero-terminated
// for n < 0) into string stringId, or (stringId -3) the lines alone. Returns
// 1 with an allocated *out, 0 without lines.
BOOL cst_FormatValueMessage(WCHAR** out, HMODULE resources, const ConstraintContext* context, const WORD* ids,
                            int n, int stringId, const DWORD* unitSettings);

// Characters of a conflict message buffer.
constexpr int CST_CONFLICT_MESSAGE_CHARS = 512;

// cst_FormatConflictMessage: the id message of kind & 15 (0: string 716,
// 1: 715, each with the changed setting, its value and the id lines; 2: 714,
// 3: 713 with the lines alone) into out (512 characters, cut to fit). ids:
// zero-terminated; changed: needed for kinds 0 and 1. Returns 1, or 0 with
// an empty out (no id lines, another kind, a failed format).
BOOL cst_FormatConflictMessage(WCHAR* out, int kind, HMODULE resources, const ConstraintContext* context,
                               const WORD* ids, const ConstraintChange* changed, const DWORD* unitSettings);

// cst_FormatConflictText: the conflict message of statuses 2, 3 and 8
// (question form when question is set). Returns 1 with an allocated *out.
BOOL cst_FormatConflictText(WCHAR** out, BOOL question, HMODULE resources, const ConstraintContext* context,
                            const ConstraintChange* changed, const WCHAR* noticeText1, const WCHAR* noticeText2,
                            const ConflictResult* result, const DWORD* unitSettings);

// Message boxes (each needs the sheet's UiState of window; without it
// nothing is shown and the answer is 1).
int cst_ShowConflictDialogs(HWND window, const ConstraintContext* context, const ConstraintChange* changed,
                            const WCHAR* noticeText1, const WCHAR* noticeText2, const ConflictResult* result);
int cst_ShowWarningMessage(HWND window, const ConstraintContext* context, LONG divisor, BOOL integer, DDMID id,
                           const RangeMessage* message, WORD type, LONG minimum, LONG maximum);
int cst_ShowRangeMessage(HWND window, const ConstraintContext* context, const ConstraintChange* changed);
int cst_ShowInfoMessage(HWND window, const ConstraintContext* context, const ConstraintChange* changed,
                        const ConflictResult* result);
int cst_ConfirmRestore(HWND window, DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       const WORD* ids, int n);

// cst_IsRightToLeft: 1 when the resource module's language string (5146;
// 17 in the graphics module) is "1037" or "1025" (any case), else 0.
BOOL cst_IsRightToLeft(void);

// ------------------------------------------------- shared by the engine

// A setting as read: the number, or for types 6 and 9 the pointer.
struct CstSetting {
  WORD type;
  DWORD size;
  DdmValue value;
};

// cst_ReadSetting: reads a setting of the context. Returns the field map's
// result (0 success, 16 for a null context).
WORD cst_ReadSetting(const ConstraintContext* context, DDMID id, CstSetting* out);
// cst_ReadChanged: the changed value when id is the changed setting and it
// has one, else the setting. Returns 0 or the read's result.
WORD cst_ReadChanged(const ConstraintContext* context, const ConstraintChange* changed, DDMID id, CstSetting* out);
// cst_ComparePointer: what cst_CompareValues takes for a holder of the type
// (the text itself for type 6).
const void* cst_ComparePointer(WORD type, const void* holder);
// cst_GetTrayLimits: the custom-size limits of a tray (trayType 5 input, 6
// output, key = the tray's option value). Returns 1 with the limits, 0 when
// the tray takes no custom sizes, -1 when no tray record is found.
int cst_GetTrayLimits(DdmSession* session, int trayType, WORD key, DddSizePair* minimum, DddSizePair* maximum);
// cst_GetPaperSize: the width and length of a paper code (custom codes from
// their slot). Returns 1, or 0.
BOOL cst_GetPaperSize(const ConstraintContext* context, WORD paperCode, LONG* width, LONG* length);
// The size cst_CheckPaperSize gives (0.1 mm).
struct CstPaperSize {
  WORD width;
  WORD length;
};
// cst_CheckPaperSize: cst_GetPaperSize as a 4-byte {width, length}.
// Returns 1, or 0 (out cleared) when the code has no size.
BOOL cst_CheckPaperSize(const ConstraintContext* context, WORD paperCode, CstPaperSize* out);
// cst_FetchRecord: constraint record index (1-based) of type 7 or 8, full
// parse. Returns the reader's status.
int cst_FetchRecord(DdmSession* session, int type, WORD index, DddConstraintRecord** out);
// cst_BorrowRecord: the same record parsed once for the session and lent
// (never freed by the caller; see ddd_BorrowNthRecord).
int cst_BorrowRecord(DdmSession* session, int type, WORD index, DddConstraintRecord** out);
// cst_BorrowItemRecord: ddd_BorrowItemRecord in full parse for the session,
// kept in its index for each DDMID and value (see cst-index.cpp).
int cst_BorrowItemRecord(DdmSession* session, DDMID id, const void* value, DddRecord** out);
// cst_BorrowKeyedItemRecord: the paper (0x8001), input tray (0x8002) or
// output tray (0x8003) record of a key, short parse, kept in the index;
// ddd_BorrowItemRecord's statuses. cst_BorrowKeyedRecord: the same for
// ddd_BorrowRecordByKey (short parse) of a record type.
int cst_BorrowKeyedItemRecord(DdmSession* session, DDMID id, WORD key, DddRecord** out);
int cst_BorrowKeyedRecord(DdmSession* session, int type, WORD key, DddRecord** out);
// cst_GetItemDefault: ddm_GetItemValue, a number default kept in the index;
// *owned: the value is an allocated text (ddm_FreeItemValue). 1, or 0.
BOOL cst_GetItemDefault(DdmSession* session, DDMID id, DdmValue* value, WORD* type, BOOL* owned);
// cst_HasFeature: cmn_HasFeature on the session's main file, its feature
// words read once for the index.
BOOL cst_HasFeature(DdmSession* session, DWORD selector);
// cst_BeginCheck / cst_EndCheck: one check of a session's settings on this
// thread, in which nothing but the engine writes them: the session's index
// is found current once, and each setting is read once (cst_ReadSetting;
// cst_SetItemValue forgets what was read). statusOnly: the check's results
// are read for their status alone (their record and related lists stay
// empty). End with what Begin returned; a check inside one of the same
// settings goes on with it.
struct CstCheckScope {
  const DdmSession* session;
  const DriverDevmode* devmode;
  const PrinterDataBuffer* printerData;
  CstRecordIndex* index;
  bool statusOnly;
  unsigned round;
  bool inner;
};
CstCheckScope cst_BeginCheck(const ConstraintContext* context, BOOL statusOnly);
// cst_KeptPaperContext / cst_KeepPaperContext: the paper context of the
// settings as read in this check (1 with it and its read's answer), and
// keeping it for the rest of the check.
BOOL cst_KeptPaperContext(const ConstraintContext* context, PaperContext* out, BOOL* read);
void cst_KeepPaperContext(const ConstraintContext* context, const PaperContext& paper, BOOL read);
// cst_KeptCustomPaperSize / cst_KeepCustomPaperSize: a custom paper's size as
// read from its slot's settings in this check (1 with it), and keeping it for
// the rest of the check.
BOOL cst_KeptCustomPaperSize(const ConstraintContext* context, WORD paperCode, LONG* width, LONG* length);
void cst_KeepCustomPaperSize(const ConstraintContext* context, WORD paperCode, LONG width, LONG length);
// cst_KeptResetAnswer / cst_KeepResetAnswer: what checking a setting's
// current value came to inside this check (cst_CheckResetIds: 0, 1 or 2).
BOOL cst_KeptResetAnswer(const ConstraintContext* context, HANDLE printer, DDMID id, int* answer);
void cst_KeepResetAnswer(const ConstraintContext* context, HANDLE printer, DDMID id, int answer);
// cst_CheckWantsStatusOnly: 1 inside a status-only check of the context.
BOOL cst_CheckWantsStatusOnly(const ConstraintContext* context);
void cst_EndCheck(const CstCheckScope& outer);
// cst_KeptRead: cst_ReadSetting inside a check; cst_ReadSettingNow always
// asks the field map; cst_ForgetReads: the settings were written.
WORD cst_KeptRead(const ConstraintContext* context, DDMID id, CstSetting* out);
WORD cst_ReadSettingNow(const ConstraintContext* context, DDMID id, CstSetting* out);
void cst_ForgetReads(void);

// ------------------------------------------------------- device capabilities

// dc_BinList: DC_BINS (16-bit bin numbers) and DC_BINNAMES (24-character
// slots, at most 23 characters and a terminator) of the default-source
// options whose check (265 in mode 3 for a source that is also a tray
// option, else 13 in mode 2) is not of kind 1 or 6. Without output the
// count. Returns the count, -1 when a flag is missing or a step fails.
LONG dc_BinList(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                PrinterDataBuffer* printerData, DdmSession* session);

// ---------------------------------------------------------- defaults check

// Slots of the default error list: {u16 DDMID, u32 flag} at offsets 0 and 4.
constexpr int DDM_ERROR_SLOTS = 100;
constexpr int DDM_ERROR_SLOT_BYTES = 8;

// ddm_AllocDefaultErrorList: the zero-filled 800-byte error list (GlobalFree),
// or null.
BYTE* ddm_AllocDefaultErrorList(void);

// ddm_CheckDefaults: checks every item's current value (mode 1). Returns 2
// with *conflictList (allocated, zero-terminated: the DDMIDs to reset) for
// the first conflicting item not yet recorded in errorList, 1 when no such
// item is left, -1 on failures (*conflictList null). lastDDMID carries the
// item that conflicted in the previous call: conflicting again, it is
// entered into errorList and no longer stops the check.
int ddm_CheckDefaults(HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                      PrinterDataBuffer* printerData, WORD** conflictList, HWND window, BYTE* errorList,
                      DDMID* lastDDMID);
