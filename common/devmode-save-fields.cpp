// The user setting record taken from a PrinterDataBuffer and put back into
// one, item by item through the field map.
#include <array>
#include <cstring>
#include <span>

#include "common/devmode-save.h"
#include "common/fmap.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

// One record item: a PrinterDataBuffer field at an offset of the record.
struct UserFieldItem {
  DDMID id;
  WORD type;
  // Counted from the start of the record, not of the part: the first document item sits at 74,
  // right behind the part's size WORD at 72.
  DWORD offset;
  // Width in bytes. For a text it includes the NUL, so 50 bytes hold at most 24 characters and the
  // terminator.
  DWORD bytes;
};

// Only the read direction uses these items; clearing and writing back leave the header fields of
// the buffer alone.
constexpr UserFieldItem kHeaderItems[] = {
    {0x200B, CMN_TYPE_WORD, 2, 2},
    {0x200C, CMN_TYPE_WORD, 4, 2},
    {0x1411, CMN_TYPE_WORD, 6, 2},
};
// The items lie end to end: the last one starts at 394 and takes 34 bytes, which ends at 428,
// where the printer part begins.
constexpr UserFieldItem kDocumentItems[] = {
    {0x1409, CMN_TYPE_WSTR, 74, 50},  {0x140A, CMN_TYPE_WSTR, 124, 10}, {0x141A, CMN_TYPE_WORD, 134, 2},
    {0x141B, CMN_TYPE_WSTR, 136, 258}, {0x1427, CMN_TYPE_WSTR, 394, 34},
};
// The byte items at 624 and 892 are followed by padding (625 to 627, and 893) that no item covers;
// it stays zero from the clearing of the record.
constexpr UserFieldItem kPrinterItems[] = {
    {0x141E, CMN_TYPE_WSTR, 432, 66},  {0x141C, CMN_TYPE_WSTR, 498, 26}, {0x1429, CMN_TYPE_WSTR, 524, 34},
    {0x142F, CMN_TYPE_WSTR, 558, 66},  {0x142D, CMN_TYPE_BYTE, 624, 1},  {0x1431, CMN_TYPE_FLAGS, 628, 4},
    {0x1433, CMN_TYPE_FLAGS, 632, 4},  {0x1435, CMN_TYPE_FLAGS, 636, 4}, {0x143A, CMN_TYPE_WORD, 640, 2},
    {0x1436, CMN_TYPE_WSTR, 642, 66},  {0x1437, CMN_TYPE_WSTR, 708, 34}, {0x1438, CMN_TYPE_WSTR, 742, 66},
    {0x143C, CMN_TYPE_WSTR, 808, 50},  {0x143E, CMN_TYPE_WSTR, 858, 34}, {0x143F, CMN_TYPE_BYTE, 892, 1},
    {0x1440, CMN_TYPE_WSTR, 894, 50},  {0x1441, CMN_TYPE_WSTR, 944, 34},
};
static_assert(std::size(kHeaderItems) == 3 && std::size(kDocumentItems) == 5 && std::size(kPrinterItems) == 17);

constexpr DWORD kVersionOffset = 0;
constexpr DWORD kModelNameOffset = 8;
// 32 characters from offset 8 take 64 bytes and end at 72, where the document part starts.
constexpr DWORD kModelNameChars = 32;
constexpr DWORD kDocumentPartAt = 72;
constexpr DWORD kPrinterPartAt = 428;
// The work buffer a text item travels in, in characters.
constexpr size_t kWorkChars = 260;

// Runs at compile time over the tables, because the copy loops below use offsets and widths
// without checking them again.
constexpr bool local_ItemsFit(std::span<const UserFieldItem> items) {
  for (const UserFieldItem& item : items) {
    if (item.offset + item.bytes > USR_RECORD_BYTES) return false;
    // A text may take 518 bytes, 259 characters, so the 260-character work buffer keeps a zero
    // behind it. A number has to fit the DWORD it travels in.
    if (item.type == CMN_TYPE_WSTR ? item.bytes > 2 * kWorkChars - 2 : item.bytes > 4) return false;
  }
  return true;
}
static_assert(local_ItemsFit(kHeaderItems) && local_ItemsFit(kDocumentItems) && local_ItemsFit(kPrinterItems));

using Record = std::span<std::byte>;

// Stops at the first item that fails, with the earlier items already in the record. Text is cut to
// the item's width, while a number of another size is refused.
bool local_ReadItems(std::span<const UserFieldItem> items, PrinterDataBuffer* printerData, Record out) {
  for (const UserFieldItem& item : items) {
    WORD type = 0;
    DWORD size = 0;
    // Receives either the number itself or, for a text, the address of the text; eight bytes have
    // room for both.
    std::array<std::byte, 8> value{};
    if (fmap_GetValue(item.id, nullptr, printerData, &type, &size, value.data()) != 0) return false;
    if (item.type == CMN_TYPE_WSTR) {
      const WCHAR* text = nullptr;
      std::memcpy(&text, value.data(), sizeof text);
      if (text == nullptr) return false;
      // The size is the text's with its NUL; the item never takes more than its width.
      const DWORD n = size < item.bytes ? size : item.bytes;
      // For a 10-byte item and a 14-byte text, 10 bytes are copied and the last two are then
      // zeroed, leaving four characters. Behind a shorter text the zeros of the cleared record
      // remain.
      std::memcpy(out.data() + item.offset, text, n);
      // Whatever the field held, the record's text ends inside the item.
      usr_PutLe(out, item.offset + item.bytes - 2, 2, 0);
    } else {
      if (size != item.bytes) return false;
      DWORD number = 0;
      // Copying exactly the item's width into a variable of that width keeps the number
      // independent of the unused bytes in the value buffer.
      if (item.bytes == 1) {
        BYTE b;
        std::memcpy(&b, value.data(), 1);
        number = b;
      } else if (item.bytes == 2) {
        WORD w;
        std::memcpy(&w, value.data(), 2);
        number = w;
      } else {
        std::memcpy(&number, value.data(), 4);
      }
      usr_PutLe(out, item.offset, item.bytes, number);
    }
  }
  return true;
}

// There is no rollback: items before a failing one stay written, so a caller that needs all or
// nothing has to pass a copy of its buffer.
bool local_WriteItems(std::span<const UserFieldItem> items, PrinterDataBuffer* printerData,
                      std::span<const std::byte> in) {
  for (const UserFieldItem& item : items) {
    WORD rc;
    if (item.type == CMN_TYPE_WSTR) {
      std::array<WCHAR, kWorkChars> work{};
      // Rebuilds the characters from little-endian byte pairs; a 10-byte item gives i from 0 to 4,
      // and the rest of the work buffer stays zero.
      for (DWORD i = 0; 2 * i < item.bytes; ++i) work[i] = static_cast<WCHAR>(usr_GetLe(in, item.offset + 2 * i, 2));
      const WCHAR* pointer = work.data();
      // For a text the field map takes the address of a pointer to the characters, the same form
      // in which reading returns it. The size is the item's full width, not the text's length.
      rc = fmap_SetValue(item.id, nullptr, printerData, item.type, item.bytes, &pointer);
    } else {
      const DWORD number = usr_GetLe(in, item.offset, item.bytes);
      if (item.bytes == 1) {
        const BYTE b = static_cast<BYTE>(number);
        rc = fmap_SetValue(item.id, nullptr, printerData, item.type, 1, &b);
      } else if (item.bytes == 2) {
        const WORD w = static_cast<WORD>(number);
        rc = fmap_SetValue(item.id, nullptr, printerData, item.type, 2, &w);
      } else {
        rc = fmap_SetValue(item.id, nullptr, printerData, item.type, 4, &number);
      }
    }
    if (rc != 0) return false;
  }
  return true;
}

// Zeroes each item's whole field: texts through the address the field map
// hands out, over the item's width (the field's own width).
bool local_ClearItems(std::span<const UserFieldItem> items, PrinterDataBuffer* printerData) {
  for (const UserFieldItem& item : items) {
    if (item.type == CMN_TYPE_WSTR) {
      WORD type = 0;
      DWORD size = 0;
      std::array<std::byte, 8> value{};
      if (fmap_GetValue(item.id, nullptr, printerData, &type, &size, value.data()) != 0) return false;
      BYTE* field = nullptr;
      std::memcpy(&field, value.data(), sizeof field);
      const BYTE* start = reinterpret_cast<const BYTE*>(printerData);
      // The memset below bypasses the field map, so the whole width must lie inside the printer
      // data buffer; an address outside it fails the call.
      if (field == nullptr || field < start || field + item.bytes > start + SPL_PRINTERDATA_BUFFER_BYTES) return false;
      std::memset(field, 0, item.bytes);
      continue;
    }
    // All four bytes are zero, so the same variable serves items of 1, 2 and 4 bytes.
    const DWORD zero = 0;
    if (fmap_SetValue(item.id, nullptr, printerData, item.type, item.bytes, &zero) != 0) return false;
  }
  return true;
}

}  // namespace

// dm_ClearUserSettingFields: zeroes the document and printer items.
// printerData: required. Returns 1, or 0 at the first item that fails.
BOOL dm_ClearUserSettingFields(PrinterDataBuffer* printerData) {
  if (printerData == nullptr) return FALSE;
  return local_ClearItems(kDocumentItems, printerData) && local_ClearItems(kPrinterItems, printerData);
}

// dm_ReadUserSettingFields: a version-3 user setting record from printerData.
// session, printerData, record (980 bytes): required. Returns 1, or 0.
BOOL dm_ReadUserSettingFields(HANDLE printer, DdmSession* session, PrinterDataBuffer* printerData, BYTE* record) {
  (void)printer;
  if (session == nullptr || printerData == nullptr || record == nullptr) return FALSE;
  const Record out(reinterpret_cast<std::byte*>(record), USR_RECORD_BYTES);
  // The zeros are relied on later: they fill the gaps between items, the tails of short texts and
  // the end of the model name.
  std::memset(record, 0, USR_RECORD_BYTES);
  usr_PutLe(out, kVersionOffset, 2, USERSETTING_VERSION);
  usr_PutLe(out, kDocumentPartAt, 2, DM_USER_DOCUMENT_PART_BYTES);
  usr_PutLe(out, kPrinterPartAt, 2, DM_USER_PRINTER_PART_BYTES);
  for (std::span<const UserFieldItem> table : {std::span<const UserFieldItem>(kHeaderItems),
                                               std::span<const UserFieldItem>(kDocumentItems),
                                               std::span<const UserFieldItem>(kPrinterItems)}) {
    if (!local_ReadItems(table, printerData, out)) return FALSE;
  }
  SHORT status = 0;
  WCHAR* model = ddm_GetModelName(session, &status);
  if (model == nullptr) return FALSE;
  // Copies at most 31 characters, so the last one, at offset 70, stays zero and ends the name.
  for (DWORD i = 0; i + 1 < kModelNameChars && model[i] != 0; ++i) usr_PutLe(out, kModelNameOffset + 2 * i, 2, model[i]);
  // The name is an allocated block that this function has to release after copying it.
  cmn_SafeGlobalFree(model);
  return TRUE;
}

// dm_WriteUserSettingFields: the record's items of a part into printerData.
// printerData, record (980 bytes): required; part 0-3. Returns 1, or 0.
BOOL dm_WriteUserSettingFields(HANDLE printer, DdmSession* session, PrinterDataBuffer* printerData,
                               const BYTE* record, int part) {
  (void)printer;
  (void)session;
  if (printerData == nullptr || record == nullptr || part < 0 || part > 3) return FALSE;
  const std::span<const std::byte> in(reinterpret_cast<const std::byte*>(record), USR_RECORD_BYTES);
  // A range test: parts from DM_USER_FIELDS_DOCUMENT up to 3 take the document items, while the
  // printer items need an exact match or the value for all.
  const bool document = part == DM_USER_FIELDS_ALL || part >= DM_USER_FIELDS_DOCUMENT;
  const bool printerItems = part == DM_USER_FIELDS_ALL || part == DM_USER_FIELDS_PRINTER;
  // The document items go first; if one fails, no printer item is touched.
  if (document && !local_WriteItems(kDocumentItems, printerData, in)) return FALSE;
  if (printerItems && !local_WriteItems(kPrinterItems, printerData, in)) return FALSE;
  return TRUE;
}
