// Paper margins: a printable-area margin rectangle per paper size, kept per
// printer (an entry array in printer data), per user (values under the
// per-user key, seeded from a machine-wide key) and per favourite.
//
// The store keeps the four values in its own order. Callers use one of two
// orders (kind): kind 1 is the stored order with the last two values
// exchanged, kind 2 the stored order with the two pairs exchanged.
#pragma once

#include "platform/wintypes.h"

struct DdmSession;

// Four 32-bit margin values, in the stored order or in a caller's order.
struct MarginRect {
  LONG m1;
  LONG m2;
  LONG m3;
  LONG m4;
};

// One paper of the printer-data array (20 bytes as stored).
struct PaperMarginEntry {
  WORD paperCode;
  WORD reserved;
  MarginRect margin;
};

// The printer's margin array: entries (null when empty), their stored byte
// size and count. Made by mrg_LoadMarginArray, freed by mrg_FreeMarginArray.
struct PaperMarginList {
  PaperMarginEntry* entries;
  DWORD byteSize;
  DWORD count;
};

constexpr DWORD MRG_ENTRY_BYTES = 20;
constexpr DWORD MRG_RECT_BYTES = 16;
constexpr DWORD MRG_USER_VALUE_BYTES = 20;  // u32 paper code + rectangle
constexpr LONG MRG_DEFAULT_MARGIN = 46;

constexpr int MRG_KIND_SWAP_LAST = 1;   // caller (c1, c2, c3, c4) is stored (c1, c2, c4, c3)
constexpr int MRG_KIND_SWAP_PAIRS = 2;  // caller (c1, c2, c3, c4) is stored (c3, c4, c1, c2)
constexpr int MRG_TO_STORED = 1;
constexpr int MRG_FROM_STORED = 2;

constexpr int MRG_OK = 1;
constexpr int MRG_ERR_NO_KEY = -1;      // the per-user key cannot be opened or made
constexpr int MRG_ERR_MISSING = -2;     // no per-user value for the paper
constexpr int MRG_ERR_WRITE = -3;
constexpr int MRG_ERR_NO_MEMORY = -4;
constexpr int MRG_ERR_ARGUMENT = -5;    // an empty list, an unknown kind or direction
constexpr int MRG_ERR_FAILED = -100;    // null list, not found, no path, no memory

// Per-user subkey of the margins (under the per-user key and under the
// machine-wide prefix).
constexpr const WCHAR* MRG_USER_SUBKEY = u"Paper Margin";

// mrg_LoadMarginArray: the printer's margin array from printer data.
// A missing or unreadable array gives an empty list; null only without memory.
PaperMarginList* mrg_LoadMarginArray(HANDLE printer);

// mrg_SaveMarginArray: writes the list as the printer's margin array.
// Returns 1, -5 for a null or empty list (nothing written), -3 when the write fails.
int mrg_SaveMarginArray(HANDLE printer, const PaperMarginList* list);

// mrg_FreeMarginArray: frees the entries and the holder.
// Returns 1, or -100 for a null list.
int mrg_FreeMarginArray(PaperMarginList* list);

// mrg_FindMargin: the stored rectangle of the first entry with the paper code.
// Returns 1, or -100 when there is none (or for a null list or out).
int mrg_FindMargin(const PaperMarginList* list, WORD paperCode, MarginRect* out);

// mrg_SetMargin: replaces the rectangle of the paper's entry, or appends one.
// Returns 1, or -100 without memory or for null arguments.
int mrg_SetMargin(PaperMarginList* list, WORD paperCode, const MarginRect* margin);

// mrg_GetDefaultMargin: the built-in default (46, 46, 46, 46).
// Returns 1, or -100 for a null out.
int mrg_GetDefaultMargin(MarginRect* out);

// mrg_ConvertMargin: direction 1 turns the caller rectangle into the stored
// one, direction 2 the stored into the caller's, by kind 1 or 2.
// Returns 1, or -5 for another kind or direction or a null rectangle.
int mrg_ConvertMargin(int direction, int kind, MarginRect* stored, MarginRect* caller);

// mrg_GetListMargin / mrg_PutMargin: mrg_FindMargin / mrg_SetMargin with the
// rectangle in the caller's order (kind). Results as those, -5 for a bad kind.
int mrg_GetListMargin(const PaperMarginList* list, WORD paperCode, MarginRect* caller, int kind);
int mrg_PutMargin(PaperMarginList* list, WORD paperCode, const MarginRect* caller, int kind);

// mrg_GetDefaultMarginAs: the default in the caller's order.
// Returns 1, or -5 for a bad kind or null out.
int mrg_GetDefaultMarginAs(MarginRect* caller, int kind);

// mrg_OpenUserMarginKey: opens the per-user "Paper Margin" key (all access)
// into *key. When it does not exist yet it is created and the machine-wide
// tree HKEY_LOCAL_MACHINE\<machinePrefix>Paper Margin is copied into it
// (when that key exists; a null prefix copies nothing). path (may be null)
// receives an allocated copy of the key's path (cmn_SafeGlobalFree).
// Returns 1, -100 when the path cannot be built, -4 when the path copy
// cannot be allocated, -1 when the key cannot be opened or made.
int mrg_OpenUserMarginKey(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, HKEY* key, WCHAR** path);

// mrg_ReadUserMargin: the stored rectangle of the paper's per-user value.
// Returns 1, -2 when the value is missing or not 20 bytes, or the open's error.
int mrg_ReadUserMargin(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                       MarginRect* out);

// mrg_WriteUserMargin: writes the paper's per-user value (stored order).
// Returns 1, or -3 when the key cannot be opened or the value not written.
int mrg_WriteUserMargin(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                        const MarginRect* margin);

// mrg_GetUserMarginAs / mrg_PutUserMargin: the same in the caller's order.
// Results as mrg_ReadUserMargin / mrg_WriteUserMargin, -5 for a bad kind.
int mrg_GetUserMarginAs(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                        MarginRect* caller, int kind);
int mrg_PutUserMargin(HANDLE printer, DdmSession* session, const WCHAR* machinePrefix, WORD paperCode,
                      const MarginRect* caller, int kind);

// mrg_ResetMargins: perUser: deletes the per-user "Paper Margin" key and
// makes it again empty (no machine-wide copy); else deletes the printer's
// margin array. Returns 1, the open's error, or -100 when a delete fails.
int mrg_ResetMargins(HANDLE printer, DdmSession* session, BOOL perUser, const WCHAR* machinePrefix);

// mrg_GetMargin: the paper's margin in the caller's order: the per-user
// value (when usePerUser), else the list's entry (list may be null), else the
// built-in default. Returns 1, or -5 for a bad kind or null out.
int mrg_GetMargin(HANDLE printer, DdmSession* session, WORD paperCode, MarginRect* caller,
                  const WCHAR* machinePrefix, const PaperMarginList* list, BOOL usePerUser, int kind);
