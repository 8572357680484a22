// An in-memory entry table for a driver-data session record: the value,
// string and font entry points over a store of their own (every DMAID of
// the item kinds of fm-items.h), the optional item entry points of
// fm-items.h, and a log of the calls. For the unit tests and fuzz targets
// that run the library's code without a field map.
#pragma once

#include <string>

#include "fm-items.h"

// fakemem_Attach: empties the store and the log and points every entry of
// record at the table (fax-count entries included).
void fakemem_Attach(DdmAccessRecord* record);
// fakemem_FailNext: the n-th value-setting call from now on (1: the next)
// answers -10; 0 disarms.
void fakemem_FailSet(int n);
// fakemem_Log: one line per call, "Name dmaid=... rc=...".
const std::string& fakemem_Log();
// String fields hold at most this many ANSI bytes with the NUL.
constexpr DWORD FAKEMEM_STRING_BYTES = 129;

// fakemem_NewRecord: a record as an open session of driver version 3 has
// it, every buffer a GlobalAlloc block: a 1,568-byte devmode with the
// NonDevBlock behind it, its N_Dev block (24-byte header), TMBInfo and
// SPInfo blocks (20-byte headers) with payloads of the given bytes (0: no
// block), an empty fax header, and the table attached. The library's own
// close frees it.
DdmAccessRecord* fakemem_NewRecord(const char* driverName, WORD version, DWORD tmbPayload, DWORD spPayload);
