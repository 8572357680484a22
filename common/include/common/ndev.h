// The private settings blob: the 3888-byte NonDevBlock (the settings that do
// not travel inside the 1568-byte devmode) with an opaque TMBINFO payload and
// optionally the job's fax send data, saved and loaded together.
//
// Sections (little-endian; a tag is 8 WCHARs holding its text and NUL):
//   NDEV001  tag, u32 version 20789, u32 data size, the NonDevBlock
//   TMBINFO  tag, u32 payload size, the payload (may be empty)
//   RFAX001  a 1442-byte header (tag, u16 entry count at byte 16) followed
//            by count entries of 742 bytes
//
// Stores:
//   job side-data file  NDEV001, TMBINFO, then RFAX001 when the job has fax
//                       data. The file must exist already; it is never made
//                       here. Only a regular file named VTF*.tmp or ddm*.tmp
//                       (any case) directly in the temp, Windows, system or
//                       current directory, or c:\vtfdp.tmp, of at most
//                       64 MiB, opened without following a link, is used:
//                       the path comes from a devmode, which applications
//                       and documents supply.
//   printer data (2)    "N_Dev" = NDEV001 + fax section, "TMBInfo" = TMBINFO,
//                       each chunked with "N_DevSize" / "TMBInfoSize".
//   per-user key (3)    the same four names as single values (REG_BINARY
//                       blobs, REG_DWORD sizes).
// Every writer removes the size value first and writes it last, so an
// interrupted write reads as missing, never as a mix of old and new bytes.
//
// Allocated results are GlobalAlloc blocks: free them with cmn_SafeGlobalFree.
#pragma once

#include <cstddef>
#include <span>

#include "platform/wintypes.h"

struct DdmSession;

constexpr DWORD NDEV_TAG_BYTES = 16;
constexpr DWORD NDEV_BLOCK_BYTES = 3888;
constexpr DWORD NDEV_SECTION_HEADER_BYTES = 24;
constexpr DWORD NDEV_TMB_HEADER_BYTES = 20;
constexpr DWORD NDEV_FAX_HEADER_BYTES = 1442;
constexpr DWORD NDEV_FAX_ENTRY_BYTES = 742;
constexpr DWORD NDEV_FAX_COUNT_OFFSET = 16;
// The version of the NonDevBlock layout this build writes and reads.
constexpr DWORD NDEV_VERSION = 20789;
// The largest side-data file read or rewritten.
constexpr DWORD NDEV_SIDE_FILE_MAX_BYTES = 64u * 1024u * 1024u;

constexpr const WCHAR* NDEV_TAG_NONDEV = u"NDEV001";
constexpr const WCHAR* NDEV_TAG_TMB = u"TMBINFO";
constexpr const WCHAR* NDEV_TAG_FAX = u"RFAX001";

// Store types without a path. A path always means the side-data file, and
// the store type is then not consulted.
constexpr int NDEV_STORE_PRINTER_DATA = 2;
constexpr int NDEV_STORE_USER = 3;

constexpr const WCHAR* NDEV_VALUE_NONDEV = u"N_Dev";
constexpr const WCHAR* NDEV_VALUE_NONDEV_SIZE = u"N_DevSize";
constexpr const WCHAR* NDEV_VALUE_TMB = u"TMBInfo";
constexpr const WCHAR* NDEV_VALUE_TMB_SIZE = u"TMBInfoSize";

// ------------------------------------------------------------------ sections

// ndev_PutNonDevSection: an NDEV001 section (version 20789) of the 3888
// bytes of nonDev at the front of out. Returns the bytes written (3912), or
// 0 when out is shorter or nonDev is not 3888 bytes (nothing written).
size_t ndev_PutNonDevSection(std::span<std::byte> out, std::span<const std::byte> nonDev);

// ndev_PutTmbSection: a TMBINFO section of payload (may be empty) at the
// front of out. Returns the bytes written, or 0 when out is shorter.
size_t ndev_PutTmbSection(std::span<std::byte> out, std::span<const std::byte> payload);

// ndev_ReadNonDevSection: parses the NDEV001 section at the front of bytes
// into nonDev (3888 bytes): the tag, a version below 20790, a data size that
// fits both the bytes after the header and the block. The data is copied
// and the block's first WORD set to 20789; bytes past the stored data keep
// their values (ndev_CompleteOlderNonDev fills them first for an older,
// shorter block). Returns the bytes the section takes, 0 on failure
// (nonDev then untouched) or for a null nonDev.
size_t ndev_ReadNonDevSection(std::span<const std::byte> bytes, BYTE* nonDev);

// ndev_ReadTmbSection: parses the TMBINFO section at the front of bytes: its
// payload goes to a new block in *payload (null for an empty payload) and
// its size to *length. Returns the bytes the section takes, or 0 (outputs
// null and 0) on failure, for null outputs or without memory.
size_t ndev_ReadTmbSection(std::span<const std::byte> bytes, BYTE** payload, DWORD* length);

// ndev_ReadFaxSection: bytes must be exactly one RFAX001 section (1442 +
// 742 x count bytes); a copy of it goes to *copy. Returns 1, or 0 with
// *copy null.
BOOL ndev_ReadFaxSection(std::span<const std::byte> bytes, BYTE** copy);

// ndev_GetFaxSectionBytes: 1442 + 742 x the entry count of a fax section's
// header (1442 bytes at least); 0 for null.
DWORD ndev_GetFaxSectionBytes(const BYTE* faxSection);

// ndev_ParseSideData: a whole side-data image: NDEV001 into nonDev, TMBINFO
// into *payload / *length, and, when faxData is not null and bytes remain,
// RFAX001 into *faxData (null when none remain). payload and length may be
// null together (the payload is then dropped). Returns 1; 0 on any failure
// with every output cleared (nonDev zeroed) and nothing left allocated.
BOOL ndev_ParseSideData(std::span<const std::byte> bytes, BYTE** faxData, BYTE* nonDev, BYTE** payload,
                        DWORD* length);

// ------------------------------------------------------------ side-data file

// ndev_IsSideDataPathAccepted: whether the path, made absolute, names a
// file VTF*.tmp or ddm*.tmp (any case) directly in the temp, Windows, system
// or current directory, or is c:\vtfdp.tmp. The file itself is not looked
// at. 0 for null or empty paths.
BOOL ndev_IsSideDataPathAccepted(const WCHAR* path);

// ndev_ReadSideDataFile: the whole content of an accepted, existing regular
// file of 1 byte to 64 MiB, opened for reading (others may read too) without
// following a link. Returns 1 with a new block in *bytes and its size in
// *size; 0 (outputs null and 0) otherwise.
BOOL ndev_ReadSideDataFile(const WCHAR* path, BYTE** bytes, DWORD* size);

// ndev_WriteSideDataFile: replaces the content of an accepted, existing
// regular file of at most 64 MiB by size bytes (at most 64 MiB too). The
// file is opened without following a link and cut only after these checks;
// a refused file is left as it was. Returns 1, or 0.
BOOL ndev_WriteSideDataFile(const WCHAR* path, const BYTE* bytes, DWORD size);

// ------------------------------------------------------------------ the blob

// ndev_SaveSettings: saves the blob. path given: the side-data file
// (NDEV001, TMBINFO, then the extra block); else store type 2 or 3 gets
// "N_Dev" (NDEV001 + extra block) and then "TMBInfo". nonDev: 3888 bytes,
// required. payload / extra: null for none; given with length 0, or a
// length given without data, answers 0 and writes nothing. session: needed
// for type 3. Returns 1, or 0 (another type without a path, a refused or
// missing file, a failed write).
BOOL ndev_SaveSettings(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType, const BYTE* extra,
                       DWORD extraLength, const BYTE* nonDev, const BYTE* payload, DWORD payloadLength);

// ndev_LoadSettings: loads the blob from the side-data file (path given) or
// from store type 2 or 3 into nonDev (3888 bytes, required), the TMBINFO
// payload into *payload (a new block, null when empty; payload null: it is
// dropped, but then payloadLength may be null too) with its size in
// *payloadLength, and, when faxData is not null, the fax section into
// *faxData (null when the blob has none; its size: ndev_GetFaxSectionBytes).
// A payload asked for without payloadLength answers 0. Returns 1; 0 on any
// failure, with every output cleared and nothing left allocated.
BOOL ndev_LoadSettings(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType, BYTE** faxData,
                       BYTE* nonDev, BYTE** payload, DWORD* payloadLength);
