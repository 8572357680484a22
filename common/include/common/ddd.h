// The settings-database reader: opens a model's main file with its linked
// file, resolves encoded strings (with resource references), parses records
// and answers lookups by type, index, key and setting identifier.
//
// Statuses: 0 success; 1 bad argument, file not open, bad name, unreadable
// data or a read past the end; 2 not found; 4 no memory or no free text
// buffer; 8 version out of range. A failed lookup clears its out-values.
// Allocated texts and values are GlobalAlloc blocks: free them with
// ddd_FreeMemory (or cmn_SafeGlobalFree).
#pragma once

#include <string>
#include <vector>

#include "common/ddd-format.h"
#include "common/ddm-types.h"
#include "platform/wintypes.h"

constexpr int DDD_OK = 0;
constexpr int DDD_ERR_BAD = 1;
constexpr int DDD_ERR_NOT_FOUND = 2;
constexpr int DDD_ERR_NO_MEMORY = 4;
constexpr int DDD_ERR_VERSION = 8;

constexpr int DDD_PARSE_SHORT = 0;
constexpr int DDD_PARSE_FULL = 1;

constexpr int DDD_STRING_BUFFERS = 4;
constexpr DWORD DDD_STRING_BUFFER_MIN = 1024;

struct DddStringBuffer {
  DWORD size;
  BYTE* data;
  BOOL inUse;
};

struct DddShelf;
struct DddDefaults;
struct DddMatches;

// Shared by a main file and its linked file; the main file frees it.
// Resource libraries other than the own one kept loaded for one open.
constexpr int DDD_OTHER_LIBRARIES = 8;

struct DddOtherLibrary {
  WORD kind;      // of the file whose table names it (DDD_FILE_MAIN, DDD_FILE_LINKED); 0: free
  WORD number;    // its number in that table
  HMODULE module;
};

struct DddStringCache {
  DddStringBuffer buffers[DDD_STRING_BUFFERS];
  BOOL resourcesAllowed;
  HMODULE library;  // the file's own resource library, loaded on first need
  DddOtherLibrary others[DDD_OTHER_LIBRARIES];  // loaded on first need, freed with the cache
  DWORD resourceTexts;  // texts looked for in a resource library so far
  DddShelf* shelf;      // records parsed once for this open (ddd-shelf.cpp)
  DddDefaults* defaults;  // the item defaults read in one pass (ddd_ReadDefaults)
  DddMatches* matches;    // options found by a number's value (ddd_LocateItemRecord)
};

struct DddIndex;
struct DddSharedImage;

struct DddFile {
  BOOL open;
  BYTE* image;
  DWORD size;
  DWORD pos;
  WORD kind;  // 2 main, 1 linked
  DWORD packedVersion;
  DWORD formatVersion;
  DddFile* main;    // the main file of a linked file
  DddFile* linked;  // the linked file of a main file, while both are open
  DddStringCache* cache;
  DddIndex* index;  // built from the image when it is read; the file frees it
  DddSharedImage* shared;  // set: the image and index belong to it
};

// The format version of the most recently opened main file (kept for
// callers; the gated accessors use the version of the record's own file).
extern DWORD ddd_CurrentFormatVersion;

// ---------------------------------------------------------------- records

// Every record begins with this head (each record type extends it); the
// type word decides every access.
struct DddRecord {
  WORD key;
  WORD type;
  WORD file;  // 2 the body came from the main file, 1 from the linked file
  DddFile* source;
};

// A typed value as read: numbers of types 1 and 10 and texts are owned,
// other payloads and value tables point into the file image.
struct DddValue {
  BYTE type;
  WORD size;
  DWORD count;  // 0 no value, 1 a plain value, n an expanded table
  const void* data;
  std::vector<BYTE> owned;
};

struct DddAttribute {
  SHORT id;
  BYTE op;
  SHORT ddmid;
  DddValue value;
};

struct DddCondition {
  DddAttribute attr;
  BYTE link;
};

struct DddSizePair {
  SHORT first;
  SHORT second;
};

// Texts: empty with present = false when the stored string has length 0.
struct DddText {
  std::u16string text;
  bool present = false;
  const WCHAR* get() const { return present ? text.c_str() : nullptr; }
};

struct DddItemRecord : DddRecord {  // types 3, 4
  DddText text;
  BYTE valueType;
  WORD defaultOption;
  WORD sizeKey;
  std::vector<WORD> options;
  std::vector<WORD> list2;  // type-7 constraint indexes
  std::vector<WORD> list3;  // type-8 constraint indexes
  WORD iconKey;
  DddText text2;
};

struct DddOptionRecord : DddRecord {  // types 13, 14
  DddText text;
  WORD refType;
  WORD refKey;
  WORD sizeKey;
  std::vector<WORD> list1;  // type-7 constraint indexes (full parse only)
  std::vector<WORD> list2;  // type-8 constraint indexes (full parse only)
  DddValue value;
  WORD iconKey;
  bool hasLists;
};

struct DddTrayRecord : DddRecord {  // types 5, 6
  DddText text;
  WORD sizeKey;
  WORD trayWord;
  std::vector<WORD> papers;
  std::vector<WORD> feeds;
  BYTE trayByte;
  DddText text2;
  DddSizePair minSize;
  DddSizePair maxSize;
};

struct DddConstraintRecord : DddRecord {  // types 7, 8
  DddAttribute attr;
  WORD word;
  DddText text;
  std::vector<DddCondition> conditions;
  std::vector<DddAttribute> actions;
};

struct DddLayerRecord : DddRecord {  // type 9
  std::vector<DddCondition> conditions;
  SHORT x;
  SHORT y;
  WORD pictureKey;
};

struct DddPaperRecord : DddRecord {  // type 10
  DddText text;
  BYTE paperByte;
  WORD sizeKey;
  WORD imageKey;
  WORD marginKey;
  WORD word1;
  WORD word2;
  BYTE paperByte2;
  WORD fourthKey;
  WORD flags;
  DddSizePair size, maxSize;
  DddSizePair image, maxImage;
  DddSizePair marginLeftTop, marginRightBottom;
  DddSizePair fourthA, fourthB;
};

struct DddFontRecord : DddRecord {  // type 11
  DddText text;
  DddText text2;
  std::vector<DddText> names1;
  std::vector<DddText> names2;
  std::vector<BYTE> metrics;  // full parse only
  DWORD metricsSize;
  WORD flags;
  std::vector<DddValue> values;
};

struct DddPictureRecord : DddRecord {  // type 12
  BYTE kind;
  SHORT dim1;
  SHORT dim2;
  std::vector<BYTE> bitmap;  // the device-independent bitmap (full parse only)
};

struct DddPjlRecord : DddRecord {  // type 15
  WORD command;
  std::vector<DddCondition> conditions;
  DddText text;
  DddText text2;
  WORD flags;
};

struct DddDataRecord : DddRecord {  // type 16
  std::vector<DddCondition> conditions;
  BYTE byte1;
  BYTE byte2;
  std::vector<BYTE> data;
};

struct DddSizeRecord : DddRecord {  // type 17
  DddSizePair a;
  DddSizePair b;
};

struct DddIconRecord : DddRecord {  // type 18
  std::vector<BYTE> data;
};

struct DddMediaRecord : DddRecord {  // type 19
  DddText text;
  BYTE flag;
  DddText text2;
};

struct DddValueTableRecord : DddRecord {  // type 20
  SHORT word;
  BYTE valueType;
  SHORT stride;
  WORD count;
  const BYTE* values;  // in the image
};

struct DddPresetEntry {
  WORD id;
  DddValue value;
};

struct DddPresetRecord : DddRecord {  // type 21
  DddText text;
  std::vector<DddPresetEntry> entries;
};

struct DddInstalledRecord : DddRecord {  // type 22
  SHORT word1;
  SHORT word2;
  BYTE valueType;
  SHORT valueSize;
  BYTE optionByte;
  SHORT flags;
  SHORT word3;
  std::vector<DddText> attrNames;
  std::vector<DddValue> values;
};

struct DddTripleElement {
  SHORT a, b, c;
};

struct DddTrayCondRecord : DddRecord {  // type 23
  std::vector<DddCondition> conditions;
  std::vector<DddTripleElement> triples;
};

struct DddHeaderRecord : DddRecord {  // type 1
  char headerText[64];
  WCHAR modelName[64];
  WCHAR linkedName[64];
  DWORD a, b, n;
  DWORD formatVersion;
};

struct DddBlobRecord : DddRecord {  // 522, in memory
  WORD length;
  std::vector<BYTE> bytes;
};

struct DddOptionValueRecord : DddRecord {  // 523, in memory
  DddValue value;
  DddText text;
  WORD valueType;
  DddBlobRecord* icon;
};

constexpr WORD DDD_KIND_BLOB = 522;
constexpr WORD DDD_KIND_OPTION_VALUE = 523;

// ------------------------------------------------------------------ files

// ddd_RecordVersion: the format version that gates a record's fields and
// accessors (the version of the file it was read from).
DWORD ddd_RecordVersion(const DddRecord* record);

// ddd_OpenFile: opens a main database and, when it names one, its linked file.
// path must end in ".DDD" (any case). Status 0, else both files stay closed.
int ddd_OpenFile(const WCHAR* path, DddFile* main, DddFile* linked);
// ddd_OpenImage: copies a whole file into file's image; mainFile null makes a
// main file with a new string cache, else a linked file sharing mainFile's.
int ddd_OpenImage(const WCHAR* path, DddFile* file, DddFile* mainFile);
// ddd_GetImageNumber: a number naming the bytes an open file reads: the
// same for opens of an unchanged settled file, another after any change; 0
// when the image is the open's own (not shared).
ULONGLONG ddd_GetImageNumber(const DddFile* file);
// ddd_CloseFile: 0 when the file was open (a main file frees its cache), else 1.
int ddd_CloseFile(DddFile* file);
// ddd_CloseFiles: closes linked then main; the OR of both results.
int ddd_CloseFiles(DddFile* main, DddFile* linked);
// ddd_ReadHeader: the header record (type 1) in *out, or a status.
int ddd_ReadHeader(DddFile* file, DddHeaderRecord** out);
// ddd_ParseVersionText: a, b, n of a 24-byte version text; 0 or status 8.
int ddd_ParseVersionText(const BYTE* text, DWORD size, DWORD* a, DWORD* b, DWORD* n);

// ddd_Seek: mode 1 moves by value, other modes set the position. 0 or 1.
int ddd_Seek(DddFile* file, int mode, LONG value);
// ddd_Read: copies n bytes from the position and advances; n 0 refused. 0 or 1.
int ddd_Read(DddFile* file, void* buffer, DWORD n);

// ------------------------------------------------------------ header tables

DWORD ddd_GetTableCount(DddFile* file, int id);
int ddd_ReadTable(DddFile* file, int id, DWORD width, DWORD n, void* buffer);
DWORD ddd_GetTableValue(DddFile* file, int id, DWORD width, DWORD n);
// ddd_ReadTableArray: all elements of width bytes in an allocated array.
int ddd_ReadTableArray(DddFile* file, int id, DWORD width, BYTE** out, DWORD* count);
// ddd_ReadTableString: the allocated text of element n of a text table.
int ddd_ReadTableString(DddFile* file, int id, DWORD n, WCHAR** out);
// ddd_GetString: the same, null on failure.
WCHAR* ddd_GetString(DddFile* file, int id, DWORD n);
// ddd_GetTextByKind: kinds 0-5 tables 17-22, kinds 6-14 table 36 elements 0-8.
int ddd_GetTextByKind(DddFile* file, int kind, WCHAR** out);
// ddd_GetNamedText: which 0 is table 30, 1 is table 33.
int ddd_GetNamedText(DddFile* file, int which, WCHAR** out);
// ddd_ReadEncodedString: the encoded string at the position into an
// allocated text (null for an empty string) and its byte length.
int ddd_ReadEncodedString(DddFile* file, DWORD n, WCHAR** out, DWORD* bytes);

// ------------------------------------------------------------------ records

DddRecord* ddd_AllocRecord(DddFile* file, int type);
// ddd_ParseRecord: parses the body at source's position. 0 with *out set, or
// a status with *out null.
int ddd_ParseRecord(int mode, DddFile* source, DddFile* main, DddFile* linked, int type, DddRecord** out);
// ddd_ExpandValueTable: replaces a type-128 value by its value table.
int ddd_ExpandValueTable(DddFile* file, DddValue* value);
// ddd_FreeRecord: frees *slot by type (-1: its own); 0 freed, 1 empty or
// another type (nothing freed).
int ddd_FreeRecord(DddRecord** slot, int type);
// ddd_FreeMemory: frees a text or value the reader allocated (null ignored).
void ddd_FreeMemory(void* block);
// ddd_FreeBuffer: frees a buffer with GlobalFree. Returns 1, 0 for null.
BOOL ddd_FreeBuffer(void* buffer);
// ddd_PackVersion: (a << 24) + (b << 16) + n.
DWORD ddd_PackVersion(DWORD a, DWORD b, DWORD n);
// ddd_CopyText: an allocated copy of a text; null for null text or no memory.
WCHAR* ddd_CopyText(const WCHAR* text);

DWORD ddd_GetTypeCount(DddFile* file, int type);
int ddd_GetNthRecord(int mode, DddFile* main, DddFile* linked, int type, DWORD index, DddRecord** out);
int ddd_GetRecordByKey(int mode, DddFile* main, DddFile* linked, int type, WORD key, DWORD n, DddRecord** out);
int ddd_GetOptionText(DddFile* main, DddFile* linked, int itemType, WORD key, DWORD n, WCHAR** out);
int ddd_GetSubRecord(int mode, DddFile* main, DddFile* linked, const DddRecord* option, DddRecord** out,
                     int* type);
// ddd_GetItemRecord: value null asks for the item, else it points to a value
// laid out like a DdmValue holder (8 bytes; type 6: the text pointer). For
// DDMIDs 1 and 259 the
// model name is returned in *name (allocated) and *out stays null.
int ddd_GetItemRecord(int mode, DddFile* main, DddFile* linked, DDMID id, const void* value, DddRecord** out,
                      int* type, WCHAR** name);
int ddd_GetOptionRecord(int mode, DddFile* main, DddFile* linked, DDMID id, DWORD n, DddRecord** out);

// Records parsed once for an open of a database and kept until its main
// file closes, for the readers that only look at them (the constraint
// engine). A borrowed record is never freed by its borrower; the only
// change a borrower makes is the expansion of a value table in place,
// which a second expansion leaves as it is. The shelf is dropped when the
// ANSI code page changes, as its texts and text values were read in the
// old one.
// ddd_BorrowNthRecord / ddd_BorrowRecordByKey: ddd_GetNthRecord and
// ddd_GetRecordByKey (n 0) with the same statuses, the record borrowed.
int ddd_BorrowNthRecord(int mode, DddFile* main, DddFile* linked, int type, DWORD index, DddRecord** out);
int ddd_BorrowRecordByKey(int mode, DddFile* main, DddFile* linked, int type, WORD key, DddRecord** out);
// ddd_ShelfGeneration: a number naming the shelf main lends from now (made
// when needed): another open of a file, or a shelf made anew, has another,
// and what was borrowed under an earlier number may be gone. 0 without one.
ULONGLONG ddd_ShelfGeneration(DddFile* main);
// ddd_BorrowItemRecord: ddd_GetItemRecord without the model name (status 1
// for DDMIDs 1 and 259), the record borrowed; *type its type.
int ddd_BorrowItemRecord(int mode, DddFile* main, DddFile* linked, DDMID id, const void* value, DddRecord** out,
                         int* type);
// ddd_ItemRules: 1 when the item record of id or one of its options lists
// constraint records (or one cannot be read), 0 when none does, -1 without
// an item record (of type 3 or 4) that reads.
int ddd_ItemRules(DddFile* main, DddFile* linked, DDMID id);
// ddd_GetOptionCount: the option count of a setting's item record (types 3
// and 4) without reading its texts. Status 0, 1 for another type, 2 none.
int ddd_GetOptionCount(DddFile* main, DddFile* linked, DDMID id, WORD* count);
int ddd_GetItemOption(int mode, BOOL useDefault, DddFile* main, DddFile* linked, const DddRecord* item, DWORD n,
                      DddRecord** out);
int ddd_MatchOptionByValue(int mode, DddFile* main, DddFile* linked, const DddRecord* item, const void* value,
                           DddRecord** out);
// ddd_GetDefaultValue: allocated copy of the default option's value (a text
// for type 6) and its type.
int ddd_GetDefaultValue(DddFile* main, DddFile* linked, DDMID id, void** value, WORD* valueType);
// ddd_GetDefault: the same without a copy: a text allocated in *text (type
// 6), any other value's first 8 bytes in number.
int ddd_GetDefault(DddFile* main, DddFile* linked, DDMID id, BYTE number[8], WCHAR** text, WORD* valueType);
// ddd_ReadDefaults: reads every item's default of an open main file in one
// pass, kept for the open; later default lookups answer from it. Status 0,
// 1 for a file that is not an open main file, 4 without memory.
int ddd_ReadDefaults(DddFile* main, DddFile* linked);
// ddd_FreeDefaults: frees what ddd_ReadDefaults kept (null ignored).
void ddd_FreeDefaults(DddDefaults* defaults);
// ddd_FreeMatches: frees the option matches an open kept (null ignored).
void ddd_FreeMatches(DddMatches* matches);
int ddd_GetItemText(DddFile* main, DddFile* linked, DDMID id, const void* value, WCHAR** out);
int ddd_BuildOptionValue(DddFile* main, DddFile* linked, DDMID id, DWORD n, DddOptionValueRecord** out);
int ddd_GetOptionValue(DddFile* main, DddFile* linked, DDMID id, DWORD n, WCHAR** text, void** value,
                       WORD* valueType);
int ddd_GetRecordPicture(DddFile* main, DddFile* linked, const DddRecord* record, DddBlobRecord** out);
int ddd_GetLayerPicture(DddFile* main, DddFile* linked, const DddRecord* layer, SHORT* x, SHORT* y,
                        std::vector<BYTE>* bitmap);
int ddd_GetBasePicture(DddFile* main, DddFile* linked, std::vector<BYTE>* bitmap, SHORT* dim1, SHORT* dim2);
int ddd_CheckOptionMask(DddFile* main, DddFile* linked, DDMID id);

// ---------------------------------------------------------- field accessors

int ddd_GetRecordText(const DddRecord* record, const WCHAR** text);
int ddd_GetTrayMinSizeField(const DddRecord* record, DddSizePair* out);
int ddd_GetTrayMaxSizeField(const DddRecord* record, DddSizePair* out);
int ddd_GetTrayPaperEntry(const DddRecord* record, DWORD i, WORD* out);
int ddd_GetTrayPaperFeed(const DddRecord* record, DWORD i, WORD* out);
int ddd_GetPaperSizeField(const DddRecord* record, DddSizePair* out);
int ddd_GetPaperMaxSizeField(const DddRecord* record, DddSizePair* out);
int ddd_GetPaperMarginFields(const DddRecord* record, DddSizePair* leftTop, DddSizePair* rightBottom);
int ddd_GetPaperImageSizeField(const DddRecord* record, DddSizePair* out);
int ddd_GetPaperMaxImageSizeField(const DddRecord* record, DddSizePair* out);
int ddd_GetRecordFlags(const DddRecord* record, WORD* out);
int ddd_GetFontMetrics(const DddRecord* record, const BYTE** data, DWORD* size);
int ddd_GetFontNameEntry(const DddRecord* record, DWORD i, const WCHAR** out);
int ddd_GetValueListCount(const DddRecord* record, DWORD* out);
int ddd_GetValueListEntry(const DddRecord* record, DWORD i, WORD* type, DWORD* size, const void** value);
int ddd_GetPjlCommandText(const DddRecord* record, const WCHAR** out);
int ddd_GetPjlSecondText(const DddRecord* record, const WCHAR** out);
int ddd_GetMediaFlag(const DddRecord* record, BYTE* out);
int ddd_GetPresetCount(const DddRecord* record, DWORD* out);
int ddd_GetPresetEntry(const DddRecord* record, DWORD i, WORD* id, WORD* type, DWORD* size, const void** value);
int ddd_GetOptionAttrName(const DddRecord* record, DWORD i, const WCHAR** out);

// ------------------------------------------------------------ feature bits

// cmn_GetFeatureBits: words[0] = table 26, words[1] = table 39 element 0 from
// format version 0x1600 on when the table has an element, else 0. 0 without
// a file (words cleared), else 1.
BOOL cmn_GetFeatureBits(DddFile* file, DWORD words[2]);
// cmn_HasFeature: cmn_TestFeatureBit on the file's words; 0 without a file.
BOOL cmn_HasFeature(DddFile* file, DWORD selector);
