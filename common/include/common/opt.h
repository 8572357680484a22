// Option lists: the displayable form of one setting, its name, list kind and
// value type and one entry per choice with the choice's value, text, icon and
// palette. A list is built from the settings database or from the item ops,
// custom paper sizes get their size texts, and option pictures become icons.
//
// A list is built completely or not at all; opt_FreeList releases
// everything in it, the item palettes included.
#pragma once

#include <cstddef>

#include "common/ddm-types.h"
#include "common/values.h"
#include "platform/gdi-dc.h"

struct CustomPaperEntry;
struct DdmSession;
struct DddBlobRecord;
struct ItemDescriptor;

// List kinds.
constexpr WORD OPT_KIND_NONE = 0;     // no choices
constexpr WORD OPT_KIND_BOOL = 1;     // two choices, values 1 and 0
constexpr WORD OPT_KIND_LIST = 2;     // n choices
constexpr WORD OPT_KIND_SINGLE = 3;   // one choice
constexpr WORD OPT_KIND_RANGE = 4;    // minimum, maximum, third value
constexpr WORD OPT_KIND_RANGE_NOVALUE = 6;  // a range whose third entry has no value

// One choice. value holds an owned copy of the text for type 6; data is the
// HPALETTE of an 8-bit option picture, else 0.
struct OptionItem {
  DdmValue value;
  WCHAR* text;
  HICON icon;
  ULONG_PTR data;
};

struct OptionList {
  DDMID id;
  WCHAR* name;     // owned; set when the settings database names the item
  WORD kind;
  WORD valueType;  // that of the last choice filled
  LONG count;      // -1 while the list is not filled
  OptionItem* items;
};
#if defined(__LP64__)
static_assert(sizeof(OptionList) == 32 && offsetof(OptionList, items) == 24);
#endif

// The unit-settings pair of a list that shows paper sizes: word 0 nonzero
// shows inches, word 1 nonzero rounds inch sizes to tenths. Null: millimetres.
constexpr int OPT_UNIT_INCH = 0;
constexpr int OPT_UNIT_TENTHS = 1;

// Resource strings of the lists.
constexpr UINT OPT_STR_NO_STAMP = 426;
constexpr UINT OPT_STR_SIZE_MM = 703;
constexpr UINT OPT_STR_SIZE_INCH = 9247;

// opt_CreateList: the complete option list of a setting. countHint and
// callerTexts (countHint texts) serve the settings whose choices the caller
// supplies (305, 358); devmode and printerData give the custom paper sizes;
// unitSettings may be null. Returns the list (opt_FreeList), or null when
// the setting has no descriptor, no choices, or any step fails.
OptionList* opt_CreateList(HANDLE printer, DdmSession* session, DDMID id, HMODULE resources, WORD countHint,
                           const WCHAR* const* callerTexts, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                           const DWORD* unitSettings);

// opt_AllocList: a list whose name, kind and count are set but which has no
// choices yet. *descriptor (may be null) receives the setting's descriptor,
// *stampNames (may be null) the stamp names read for setting 298 as a
// multi-string, which the caller frees with cmn_SafeGlobalFree. Returns the
// list, or null (both outs null).
OptionList* opt_AllocList(HANDLE printer, DdmSession* session, DDMID id, HMODULE resources, WORD countHint,
                          DriverDevmode* devmode, PrinterDataBuffer* printerData,
                          const ItemDescriptor** descriptor, WCHAR** stampNames);

// opt_FreeList: frees the list with its name, texts, icons, palettes and
// string values. Returns 1, 0 for null.
BOOL opt_FreeList(OptionList* list);

// Accessors. Null list: name null, kind 0, count -1; opt_SetKind 0.
const WCHAR* opt_GetName(const OptionList* list);
WORD opt_GetKind(const OptionList* list);
// opt_GetShape: whether opt_AllocList (count hint as given, no stamp names)
// makes a list for id and of which kind, without making it: 1 with *kind, 0
// no list, -1 for the stamp choice 298, whose list follows stored stamps.
int opt_GetShape(DdmSession* session, DDMID id, HMODULE resources, WORD countHint, WORD* kind);
// opt_GetStampShape: the same for 298 from the printer's stamp names as
// opt_AllocList lists them: 1 with *kind, 0 no list.
int opt_GetStampShape(HANDLE printer, DdmSession* session, HMODULE resources, WORD countHint, WORD* kind);
BOOL opt_SetKind(OptionList* list, WORD kind);
LONG opt_GetCount(const OptionList* list);

// opt_GetItem / opt_GetItemPtr: choice i; null for a missing list or items,
// an unfilled list or i outside 0 to count - 1. The text, icon and data
// accessors answer null / 0 under the same conditions.
OptionItem* opt_GetItem(const OptionList* list, LONG i);
OptionItem* opt_GetItemPtr(const OptionList* list, LONG i);
const WCHAR* opt_GetItemText(const OptionList* list, LONG i);
HICON opt_GetItemIcon(const OptionList* list, LONG i);
ULONG_PTR opt_GetItemData(const OptionList* list, LONG i);

// opt_FindByName: the first choice whose text begins with name; null when
// none does or for null arguments.
OptionItem* opt_FindByName(const OptionList* list, const WCHAR* name);

// opt_IconFromDib: the icon (and, for a 256-colour picture, the realised
// palette) of an option picture: a DIB of at most 32 x 32 pixels whose
// stored height counts the colour image and the transparency mask. The DIB
// is checked against the blob first. Returns 1 with *icon (and *palette,
// else null) set, 0 with both null.
BOOL opt_IconFromDib(HMODULE resources, const DddBlobRecord* dib, HICON* icon, HPALETTE* palette);

// opt_IconFromBytes: opt_IconFromDib on bytes of a picture.
BOOL opt_IconFromBytes(HMODULE resources, const BYTE* bytes, DWORD size, HICON* icon, HPALETTE* palette);

// ddm_FormatPaperSizeText: "name size" of a custom paper whose width and
// length (0.1 mm) come in the entry; the size text follows the unit
// settings (null: millimetres) with strings 9247 (inches) and 703 (mm).
// customPaper: {width, length, name (may be null: empty)}. devmode and
// printerData are not read. Returns an allocated text (cmn_SafeGlobalFree),
// or null for a null entry, a missing string or no memory.
WCHAR* ddm_FormatPaperSizeText(HMODULE resources, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                               const CustomPaperEntry* customPaper, const DWORD* unitSettings);

// opt_FillFormat: fills a format text that comes from outside (a resource
// string) without handing it to a printf: each conversion ("%s", "%d", "%u",
// with optional flags, width and "l"/"h") takes the next of the argc
// argument texts in turn (an empty text when they run out); "%%" gives "%";
// any other "%" stays as it is. out holds outChars characters and is always
// terminated. Returns the characters written; 0 for a null out or format.
int opt_FillFormat(WCHAR* out, size_t outChars, const WCHAR* format, const WCHAR* const* args, int argc);
