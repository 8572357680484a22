// Bringing stored settings buffers up to the current layout: devmodes of
// older drivers (copied, upgraded, stepped up from an old layout, or
// replaced by defaults), stored printer data, the printer's buffer filled at
// module start, the default NonDevBlock, and the favourites made from the
// settings database's presets.
#pragma once

#include <cstddef>
#include <span>

#include "common/ddm-types.h"

struct DdmSession;

// Results of dm_MigrateDevmode and dm_MigratePrinterData.
constexpr int DM_MIGRATE_UPGRADED = 0;
constexpr int DM_MIGRATE_COPIED = 1;
constexpr int DM_MIGRATE_DEFAULTS = 2;
constexpr int DM_MIGRATE_FAILED = -1;

// The layout a stepped-up devmode is upgraded as, and the first one the
// upgrade takes directly.
constexpr WORD DM_LAYOUT_UPGRADE_FIRST = 0x5003;
// A source dmDriverExtra below this has no private part.
constexpr WORD DM_MIN_PRIVATE_BYTES = 69;

// The printer name of defaults built without a printer.
constexpr const WCHAR* DM_DUMMY_PRINTER_NAME = u"DummyName";

// dm_MigrateDevmode: brings source (any devmode; read through a zero-filled
// copy of at most its dmSize + dmDriverExtra bytes) into destination (1568
// bytes) for the printer. Same versions are copied (1); an older driver
// version of layout 0x5003 or later is upgraded (0), of an older layout
// stepped up and then upgraded (0); everything else, and every failure of
// the upgrade or step-up, gives the defaults (2); -1 when even those fail or
// for a null source, destination or session. printerName: also names the
// printer whose printer data and private blob the upgrade uses (may be null).
int dm_MigrateDevmode(const DriverDevmode* source, DriverDevmode* destination, const WCHAR* printerName,
                      DdmSession* session);

// dm_StepUpOldDevmode: rebuilds an old-layout devmode (layout below 0x5003)
// into destination (5456 bytes): defaults, the old layout's tables, the
// current sizes, the per-version conversions, and the NonDevBlock saved as
// the printer's private blob (when printer is not null). source: the old
// devmode's bytes. Returns 1, or 0 (the destination is then not usable).
BOOL dm_StepUpOldDevmode(DdmSession* session, HANDLE printer, const WCHAR* printerName,
                         std::span<const std::byte> source, std::span<std::byte> destination);

// dm_ApplyOldConversions: the per-version conversions of a stepped-up
// devmode: family A (layouts 0x0100-0x4007) first, then the list of both
// families. source: the old devmode's bytes (reads outside them see 0);
// destination: the rebuilt devmode; defaults: the default devmode the
// resets take their values from (null: each setting's default is asked for).
// Returns 1, or 0 at the first failure (an old WORD at 344 other than 1 or
// 8 for layouts up to 0x3002 too).
BOOL dm_ApplyOldConversions(DdmSession* session, std::span<const std::byte> source, DriverDevmode* destination,
                            DriverDevmode* defaults);

// dm_MigratePrinterData: brings a stored PrinterDataBuffer (storedBytes of
// it, at most 5312) into destination (5312 bytes): copied (1), upgraded (0),
// defaults (2), -1 when the defaults fail or for null input. Stored layouts
// below 0x5000 are stepped up only from 0x4006 on; older ones give defaults.
int dm_MigratePrinterData(const PrinterDataBuffer* stored, DWORD storedBytes, PrinterDataBuffer* destination,
                          DdmSession* session);

// dm_InitFromPrinterData: fills out (5312 bytes) for the printer: its stored
// "PrinterData" with the user's own settings, migrated when older, or the
// defaults ("DummyName") when nothing usable is stored; then the enforced
// configuration rules. Returns 1, or 0 when not even defaults can be built.
BOOL dm_InitFromPrinterData(HANDLE printer, PrinterDataBuffer* out, DdmSession* session);

// ndev_GetDefaultNonDevData: the NonDevBlock (bytes 1568-5455) of a default
// devmode built for "DummyName" with the printer's settings database.
// out: 3888 bytes. Returns 1, or 0 (null input, no session, no defaults).
BOOL ndev_GetDefaultNonDevData(HANDLE printer, BYTE* out);

// ndev_GetDefaultNonDevDataFor: the same with an open session.
BOOL ndev_GetDefaultNonDevDataFor(DdmSession* session, BYTE* out);

// ndev_CompleteOlderNonDev: when section is an NDEV001 section of a version
// below the current one, fills nonDev (3888 bytes) with the defaults first,
// so that the shorter stored block is completed by them. Returns 1 when
// nothing was needed or the defaults were filled, 0 when they could not be.
BOOL ndev_CompleteOlderNonDev(HANDLE printer, DdmSession* session, std::span<const std::byte> section,
                              BYTE* nonDev);

// usr_ImportFavorites: makes favourites 1 to c - 1 from the presets of
// DDMID 36888 (c options; the last is the user's own favourites and is not
// imported): each preset's text split at its first carriage return into
// name and comment, its type-21 entries written over the defaults, saved as
// "Favorite\UserSel%02d". indexList (capacity WORDs) receives the numbers
// and a closing 0, which also go to "UserIndex"; *flag is cleared.
// Returns 1, or 0 (null input, no room, a failed write or save).
BOOL usr_ImportFavorites(HANDLE printer, DdmSession* session, const WCHAR* printerName, WORD* indexList,
                         DWORD* flag, DWORD capacity);

// usr_LoadFavorite: favourite n's stored devmode migrated to the current
// layout (for the printer's own name) into out (1568 bytes; may be null);
// name, comment (nameChars / commentChars characters with the NUL) and flag
// when asked for. When the favourite's model name (259) differs from that of
// current, the favourites are imported again from the presets.
// Returns 1, or 0 (nothing stored, a failed migration or read).
BOOL usr_LoadFavorite(HANDLE printer, DdmSession* session, DriverDevmode* current, PrinterDataBuffer* printerData,
                      int n, DriverDevmode* out, WCHAR* name, DWORD nameChars, WCHAR* comment, DWORD commentChars,
                      DWORD* flag);
