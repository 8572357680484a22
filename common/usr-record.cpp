// The user setting record in the per-user store: its defaults, the
// conversion of older versions, and saving and loading by part.
#include <array>
#include <cstring>

#include "common/module.h"
#include "common/spl.h"
#include "common/usr.h"
#include "fieldmap/usersetting-convert.h"
#include "platform/platform.h"

namespace {

using Record = UserSettingInfoRecord;

constexpr UINT kDefaultNameString = 5052;
constexpr int kDefaultNameChars = 32;

enum DefaultKind : BYTE { kEmptyText, kNameText, kNumber };

struct DefaultItem {
  DWORD offset;
  DWORD bytes;
  DefaultKind kind;
  DWORD value;
};

// Every document and printer item of the record with its default.
constexpr DefaultItem kDefaults[] = {
    {offsetof(Record, doc1409), sizeof(Record::doc1409), kEmptyText, 0},
    {offsetof(Record, doc140A), sizeof(Record::doc140A), kEmptyText, 0},
    {offsetof(Record, doc141A), sizeof(Record::doc141A), kNumber, 0},
    {offsetof(Record, doc141B), sizeof(Record::doc141B), kEmptyText, 0},
    {offsetof(Record, doc1427), sizeof(Record::doc1427), kEmptyText, 0},
    {offsetof(Record, prn141E), sizeof(Record::prn141E), kNameText, 0},
    {offsetof(Record, prn141C), sizeof(Record::prn141C), kEmptyText, 0},
    {offsetof(Record, prn1429), sizeof(Record::prn1429), kEmptyText, 0},
    {offsetof(Record, prn142F), sizeof(Record::prn142F), kEmptyText, 0},
    {offsetof(Record, prn142D), sizeof(Record::prn142D), kNumber, 0},
    {offsetof(Record, prn1431), sizeof(Record::prn1431), kNumber, 1},
    {offsetof(Record, prn1433), sizeof(Record::prn1433), kNumber, 1},
    {offsetof(Record, prn1435), sizeof(Record::prn1435), kNumber, 1},
    {offsetof(Record, prn143A), sizeof(Record::prn143A), kNumber, 0},
    {offsetof(Record, prn1436), sizeof(Record::prn1436), kNameText, 0},
    {offsetof(Record, prn1437), sizeof(Record::prn1437), kEmptyText, 0},
    {offsetof(Record, prn1438), sizeof(Record::prn1438), kEmptyText, 0},
    {offsetof(Record, prn143C), sizeof(Record::prn143C), kEmptyText, 0},
    {offsetof(Record, prn143E), sizeof(Record::prn143E), kEmptyText, 0},
    {offsetof(Record, prn143F), sizeof(Record::prn143F), kNumber, 0},
    {offsetof(Record, prn1440), sizeof(Record::prn1440), kEmptyText, 0},
    {offsetof(Record, prn1441), sizeof(Record::prn1441), kEmptyText, 0},
};
static_assert(std::size(kDefaults) == 22);

constexpr bool local_DefaultsFit() {
  for (const DefaultItem& item : kDefaults) {
    if (item.offset + item.bytes > USR_RECORD_BYTES) return false;
    if (item.kind == kNameText && item.bytes < (kDefaultNameChars + 1) * 2) return false;
  }
  return true;
}
static_assert(local_DefaultsFit());

// The kept parts of usr_SaveUserSettingInfo: {length word, first byte, end}.
struct KeptPart {
  DWORD lengthAt;
  DWORD from;
  DWORD end;
};
constexpr KeptPart kDocumentPart = {offsetof(Record, docPartBytes), offsetof(Record, doc1409),
                                    offsetof(Record, prnPartBytes)};
constexpr KeptPart kPrinterPart = {offsetof(Record, prnPartBytes), offsetof(Record, prn141E), USR_RECORD_BYTES};

using RecordBytes = std::array<BYTE, USR_RECORD_BYTES>;

std::span<std::byte> local_Span(BYTE* record) {
  return {reinterpret_cast<std::byte*>(record), USR_RECORD_BYTES};
}

// Copies the stored bytes of a kept part into the record. The length comes
// from the new record's word; it never reaches past the part.
void local_Keep(const KeptPart& part, const RecordBytes& stored, BYTE* record) {
  DWORD length = usr_GetLe(local_Span(record), part.lengthAt, 2);
  DWORD room = part.end - part.from;
  if (length > room) length = room;
  memcpy(record + part.from, stored.data() + part.from, length);
}

}  // namespace

// usr_GetDefaultUserSettings: the record's items at their defaults.
// record: 980 bytes (null: 0). Returns 1.
BOOL usr_GetDefaultUserSettings(HANDLE printer, BYTE* record) {
  (void)printer;
  if (!record) return FALSE;
  WCHAR name[kDefaultNameChars + 1] = {};
  HMODULE resources = cmn_GetResourceModule();
  if (!resources || LoadStringW(resources, kDefaultNameString, name, kDefaultNameChars + 1) <= 0) name[0] = 0;
  size_t nameChars = 0;
  while (nameChars < kDefaultNameChars && name[nameChars]) ++nameChars;
  std::span<std::byte> out = local_Span(record);
  for (const DefaultItem& item : kDefaults) {
    memset(record + item.offset, 0, item.bytes);
    if (item.kind == kNumber) {
      usr_PutLe(out, item.offset, item.bytes, item.value);
    } else if (item.kind == kNameText) {
      for (size_t i = 0; i < nameChars; ++i) usr_PutLe(out, item.offset + 2 * i, 2, name[i]);
    }
  }
  return TRUE;
}

// usr_UpgradeUserSettingInfo: a stored record of version 1-3 into record.
// stored: storedBytes bytes; record: 980 bytes. 1, or 0 (record untouched).
BOOL usr_UpgradeUserSettingInfo(const BYTE* stored, DWORD storedBytes, BYTE* record) {
  return VersionUpCurrentUserSettingInfo(stored, storedBytes, record);
}

// usr_SaveUserSettingInfo: stores the record by part (see header).
// printer, session (not for part 3), record: required. 1, or 0.
BOOL usr_SaveUserSettingInfo(HANDLE printer, DdmSession* session, const BYTE* record, int part) {
  if (!printer || !record || part < USR_PART_ALL || part > USR_PART_PRINTER_DATA) return FALSE;
  if (part == USR_PART_PRINTER_DATA)
    return spl_SetChunkedData(printer, record, USR_RECORD_BYTES, SPL_KIND_USERSETTINGINFO);
  RecordBytes merged;
  memcpy(merged.data(), record, USR_RECORD_BYTES);
  if (part != USR_PART_ALL) {
    RecordBytes stored{};
    int rc = usr_GetUserValue(printer, session, stored.data(), USR_RECORD_BYTES, nullptr, nullptr, nullptr,
                              USR_RECORD_VALUE);
    if (rc == USR_VALUE_READ) {
      local_Keep(part == USR_PART_KEEP_DOCUMENT ? kDocumentPart : kPrinterPart, stored, merged.data());
    } else if (rc != USR_VALUE_NO_PRNID && rc != ERROR_FILE_NOT_FOUND) {
      // Nothing stored yet is no failure: there is nothing to keep.
      return FALSE;
    }
  }
  return usr_SetUserValue(printer, session, merged.data(), USR_RECORD_BYTES, REG_BINARY, nullptr, USR_RECORD_VALUE);
}

// usr_LoadUserSettingInfo: the defaults with the stored record over them.
// printer, record: required. 1 read, 0 none read (defaults).
BOOL usr_LoadUserSettingInfo(HANDLE printer, DdmSession* session, BYTE* record, int part) {
  if (!printer || !record) return FALSE;
  usr_GetDefaultUserSettings(printer, record);
  RecordBytes stored{};
  DWORD storedBytes = 0;
  BYTE id[USR_PRNID_BYTES];
  bool fromPrinterData = part == USR_PART_PRINTER_DATA || !usr_GetPrnId(printer, id);
  if (fromPrinterData) {
    void* holder = stored.data();
    storedBytes = USR_RECORD_BYTES;
    if (!spl_GetChunkedData(printer, &storedBytes, SPL_KIND_USERSETTINGINFO, 0, &holder, TRUE)) return FALSE;
  } else if (usr_GetUserValue(printer, session, stored.data(), USR_RECORD_BYTES, nullptr, &storedBytes, nullptr,
                              USR_RECORD_VALUE) != USR_VALUE_READ) {
    return FALSE;
  }
  if (!usr_UpgradeUserSettingInfo(stored.data(), storedBytes, record)) usr_GetDefaultUserSettings(printer, record);
  return TRUE;
}
