// Devmodes of older layouts (layout version, DDMID 257, below 0x5003): the
// item tables that say where each setting stood in them, and the rebuild of
// a current devmode from such a source, setting by setting through the
// field map.
#pragma once

#include <cstddef>
#include <span>

#include "common/ddm-types.h"

// One setting of an old layout: its DDMID, the type it is written with, its
// byte offset in the old devmode and, for texts (6) and fonts (9) only, its
// byte size. The other types take their size from the type (1, 4, 5, 10: 4;
// 2, 3: 2; 8: 1).
struct DmOldItemRow {
  DDMID id;
  WORD type;
  DWORD offset;
  DWORD size;
};

// The rows that apply to every layout of the family from startVersion on.
struct DmOldItemTable {
  WORD startVersion;
  std::span<const DmOldItemRow> rows;
};

// A family of old layouts: the versions it covers and its tables in the
// order they are applied.
struct DmOldLayoutFamily {
  WORD firstVersion;
  WORD lastVersion;
  std::span<const DmOldItemTable> tables;
};

// Layout versions of the two families.
constexpr WORD DM_OLD_FAMILY_A_FIRST = 0x0100;
constexpr WORD DM_OLD_FAMILY_A_LAST = 0x4007;
constexpr WORD DM_OLD_FAMILY_B_FIRST = 0x5000;
constexpr WORD DM_OLD_FAMILY_B_LAST = 0x5002;

// The longest row of any table (a text).
constexpr DWORD DM_OLD_MAX_ROW_BYTES = 522;

// Bytes of the destination: the devmode and the block behind it.
constexpr size_t DM_OLD_DESTINATION_BYTES = 5456;

// dm_FindOldLayoutFamily: the family of item tables for a layout version.
// version: DDMID 257 of the old devmode. Returns the last family whose
// range holds it, or null for a version that no family covers.
const DmOldLayoutFamily* dm_FindOldLayoutFamily(WORD version);

// dm_OldRowSize: the bytes a row takes in the old devmode (its byte size for
// texts and fonts, else the size of its type); 0 for a type it cannot have.
DWORD dm_OldRowSize(const DmOldItemRow& row);

// dm_ApplyOldLayoutTables: rebuilds a devmode from an old-layout source.
// Every table of the source's family whose start version is not above the
// source's layout version (the WORD at 220) is applied in order, each row's
// old bytes written to its DDMID with the field map (loaded by the caller);
// then dmSize 220 and dmDriverExtra 1348 are written. Rows of printer-data
// settings are skipped: a document's devmode never changes the printer.
// source: the old devmode as held by the caller; only its first dmSize +
// dmDriverExtra bytes (and never more than source.size()) are read, and a row
// outside them fails before anything is written. destination: at least
// DM_OLD_DESTINATION_BYTES, prepared by the caller (its defaults).
// Returns 1, or 0 for a short destination, a source too short for its
// version words or its rows, a version of no family, or a failed write (the
// destination may then hold part of the rows).
BOOL dm_ApplyOldLayoutTables(std::span<const std::byte> source, std::span<std::byte> destination);
