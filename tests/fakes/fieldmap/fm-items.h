// The optional field-map entry points of the test doubles: named items
// (stamps, fax senders, paper margins, fax addresses) kept in the lists of
// the driver-data library's session record, each item holding its name and
// a copy of the values of its kind's settings, which selecting an item
// writes back through the record's own value entry points. Shared by the
// full field-map double fmfull64.dll and the in-memory entry table of the
// unit tests and fuzz targets.
#pragma once

#include <span>

#include "ddmbridge/ddmbridge.h"

// One setting of a target kind.
struct FakeField {
  WORD dmaid;
  DWORD flags;  // DDM_ENTRY_STRING, DDM_ENTRY_LOGFONT or 0 (a value)
};

// Bytes of a name and of each value slot in an item.
constexpr DWORD FAKE_NAME_BYTES = 32;
constexpr DWORD FAKE_STRING_SLOT = 524;
constexpr DWORD FAKE_VALUE_SLOT = 4;
constexpr DWORD FAKE_LOGFONT_SLOT = 60;
// The fax header and address sizes of the driver's side data, so that a
// one-time file carries them as the driver reads them.
constexpr DWORD FAKE_FAX_HEADER_BYTES = 1442;
constexpr DWORD FAKE_FAX_ADDRESS_BYTES = 742;
constexpr DWORD FAKE_FAX_COUNT_OFFSET = 16;

// The settings of a kind (1 the plain settings, 2-5, 7); empty for others.
std::span<const FakeField> fake_FieldsOfKind(DWORD kind);

DWORD fake_QueryStructSize(DWORD kind);
LONG fake_GetNameFromInfo(const BYTE* item, DWORD kind, DWORD* length, CHAR* name);
LONG fake_AccessibleData(DdmAccessRecord* record, DWORD kind, const CHAR* name);
LONG fake_ApplyData(DdmAccessRecord* record, DWORD kind, DWORD mode, const CHAR* name);
LONG fake_DeleteData(DdmAccessRecord* record, DWORD kind, const CHAR* name);
LONG fake_SetFaxAddressNum(DdmAccessRecord* record, DWORD add, DWORD count);
LONG fake_GetFaxAddressNum(const BYTE* faxHeader, WORD* count);
LONG fake_EnumDMAID_ByTargetInfo(DdmAccessRecord* record, DWORD kind, DWORD* count, DdmDmaIdEntry* list);
// The text of a string field with its NUL, as long as it is.
LONG fake_GetStringData_StrLength(const DdmAccessRecord* record, WORD dmaid, CHAR* buffer, DWORD* size);
LONG fake_SetStringData_StrLength(const DdmAccessRecord* record, WORD dmaid, const CHAR* text, DWORD size);
