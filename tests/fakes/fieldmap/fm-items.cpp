// Named items over the session record's lists (see fm-items.h).
#include "fm-items.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The order of these entries is the order of the slots in an item, which local_Transfer walks one
// after another. Reordering a table, or changing a flag, changes the layout of stored items.
constexpr FakeField kSettings[] = {{0x0102, 0}, {0x0104, 0}, {0x0103, DDM_ENTRY_STRING},
                                   {0x0130, DDM_ENTRY_LOGFONT}, {0x0202, 0}, {0x0301, 0}};
constexpr FakeField kStamps[] = {{0x0106, 0}, {0x0109, 0}, {0x0203, DDM_ENTRY_STRING}};
constexpr FakeField kFaxSenders[] = {{0x0205, DDM_ENTRY_STRING}, {0x010A, 0}};
constexpr FakeField kFaxSenders2[] = {{0x0206, DDM_ENTRY_STRING}, {0x010C, 0}};
constexpr FakeField kMargins[] = {{0x0107, 0}, {0x010D, 0}};
constexpr FakeField kFaxAddresses[] = {{0x0207, DDM_ENTRY_STRING}, {0x010F, 0}};

// Items of these kinds begin with FAKE_NAME_BYTES of name, and their slots follow it. Kind 5 is
// addressed by number and has no name in front.
bool local_Named(DWORD kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 7; }

// The string flag is tested first, so it wins if both flags are set. An entry without either takes
// a value slot.
DWORD local_SlotBytes(const FakeField& f) {
  return (f.flags & DDM_ENTRY_STRING) ? FAKE_STRING_SLOT : (f.flags & DDM_ENTRY_LOGFONT) ? FAKE_LOGFONT_SLOT
                                                                                        : FAKE_VALUE_SLOT;
}

// Kinds 1 and 6 keep no list, so they give null here, as any unknown kind does.
DdmTargetList* local_List(DdmAccessRecord* r, DWORD kind) {
  switch (kind) {
    case 2: return &r->stamps;
    case 3: return &r->faxSenders;
    case 4: return &r->paperMargins;
    case 5: return &r->faxAddresses;
    case 7: return &r->faxSenders2;
    default: return nullptr;
  }
}

// The index of the live item a name (or, for kind 5, a 1-based number) names; -1 when none.
long local_Find(DdmAccessRecord* r, DWORD kind, const CHAR* name) {
  DdmTargetList* list = local_List(r, kind);
  if (!list || !list->flags || !list->items) return -1;
  if (kind == 5) {
    // For kind 5 the pointer is not an address: its low 16 bits carry the number, and it must not
    // be dereferenced.
    const uintptr_t n = reinterpret_cast<uintptr_t>(name) & 0xFFFF;
    long live = 0;
    for (DWORD i = 0; i < list->count; ++i) {
      if (list->flags[i] == DDM_ITEM_DELETED) continue;
      // Deleted items are not counted. With the items live, deleted, live, number 2 gives index 2,
      // and number 0 matches nothing.
      if (static_cast<uintptr_t>(++live) == n) return static_cast<long>(i);
    }
    return -1;
  }
  if (!name) return -1;
  for (DWORD i = 0; i < list->count; ++i) {
    const BYTE* item = list->items + static_cast<size_t>(i) * list->itemSize;
    // The comparison is bounded by the name field, so it stays within the field if the stored name
    // has no zero. A deleted item keeps its name but is passed over.
    if (list->flags[i] != DDM_ITEM_DELETED && strncmp(reinterpret_cast<const CHAR*>(item), name, FAKE_NAME_BYTES) == 0)
      return static_cast<long>(i);
  }
  return -1;
}

// The record's own value entry points.
LONG local_ReadField(DdmAccessRecord* r, const FakeField& f, BYTE* slot) {
  if (f.flags & DDM_ENTRY_STRING) {
    DWORD size = FAKE_STRING_SLOT;
    return fieldmap_ProcAs<PFN_DMA_GetStringData>(r->getStringData)(r, f.dmaid, reinterpret_cast<CHAR*>(slot), &size);
  }
  if (f.flags & DDM_ENTRY_LOGFONT) {
    // The font goes through a local copy because a slot in the byte array need not be aligned for
    // a LOGFONTA.
    LOGFONTA font{};
    DWORD size = sizeof font;
    const LONG rc = fieldmap_ProcAs<PFN_DMA_GetLogFontData>(r->getLogFontData)(r, f.dmaid, &font, &size);
    memcpy(slot, &font, sizeof font);
    return rc;
  }
  LONG value = 0;
  const LONG rc = fieldmap_ProcAs<PFN_DMA_GetValue>(r->getValue)(r, f.dmaid, &value);
  memcpy(slot, &value, sizeof value);
  return rc;
}

LONG local_WriteField(DdmAccessRecord* r, const FakeField& f, const BYTE* slot) {
  if (f.flags & DDM_ENTRY_STRING) {
    const CHAR* text = reinterpret_cast<const CHAR*>(slot);
    // Leaves room for a zero, so a slot filled to its end is still read within its bounds.
    return fieldmap_ProcAs<PFN_DMA_SetStringData>(r->setStringData)(
        r, f.dmaid, text, static_cast<DWORD>(strnlen(text, FAKE_STRING_SLOT - 1)));
  }
  if (f.flags & DDM_ENTRY_LOGFONT) {
    LOGFONTA font;
    memcpy(&font, slot, sizeof font);
    return fieldmap_ProcAs<PFN_DMA_SetLogFontData>(r->setLogFontData)(r, f.dmaid, &font, sizeof font);
  }
  DWORD value = 0;
  memcpy(&value, slot, sizeof value);
  return fieldmap_ProcAs<PFN_DMA_SetValue>(r->setValue)(r, f.dmaid, value);
}

// The item's slots from the current values, or the current values from them.
LONG local_Transfer(DdmAccessRecord* r, DWORD kind, BYTE* item, bool toItem) {
  // Slots start behind the name, or at the item's first byte for a kind without one.
  BYTE* slot = item + (local_Named(kind) ? FAKE_NAME_BYTES : 0);
  for (const FakeField& f : fake_FieldsOfKind(kind)) {
    const LONG rc = toItem ? local_ReadField(r, f, slot) : local_WriteField(r, f, slot);
    // Stops at the first field that fails and reports one general error. Fields handled before it
    // stay transferred; nothing is rolled back.
    if (rc != DDM_OK) return DDM_ERR_FAILED;
    slot += local_SlotBytes(f);
  }
  return DDM_OK;
}

}  // namespace

// The spans point at static tables and stay valid. Kinds without a table give an empty span, which
// makes the enumeration below fail.
std::span<const FakeField> fake_FieldsOfKind(DWORD kind) {
  switch (kind) {
    case 1: return kSettings;
    case 2: return kStamps;
    case 3: return kFaxSenders;
    case 4: return kMargins;
    case 5: return kFaxAddresses;
    case 7: return kFaxSenders2;
    default: return {};
  }
}

// Named kinds are measured from their field table: kind 2 needs the name, two value slots and a
// string slot. Kinds 5 and 6 have fixed sizes, and the rest give 0.
DWORD fake_QueryStructSize(DWORD kind) {
  if (kind == 6) return FAKE_FAX_HEADER_BYTES;
  if (kind == 5) return FAKE_FAX_ADDRESS_BYTES;
  if (!local_Named(kind)) return 0;
  DWORD bytes = FAKE_NAME_BYTES;
  for (const FakeField& f : fake_FieldsOfKind(kind)) bytes += local_SlotBytes(f);
  return bytes;
}

LONG fake_GetNameFromInfo(const BYTE* item, DWORD kind, DWORD* length, CHAR* name) {
  if (!item || !length || !local_Named(kind)) return DDM_ERR_FAILED;
  // Counts the terminating zero: "abc" needs 4. The cap keeps the read inside the name field even
  // if no zero is stored there.
  const DWORD need = static_cast<DWORD>(strnlen(reinterpret_cast<const CHAR*>(item), FAKE_NAME_BYTES - 1) + 1);
  // A null buffer or a short one gets the needed size back, so the caller can ask first and call
  // again.
  if (!name || *length < need) {
    *length = need;
    return DDM_ERR_MORE_DATA;
  }
  memcpy(name, item, need - 1);
  name[need - 1] = 0;
  *length = need;
  return DDM_OK;
}

// Takes a stored item and makes its contents the record's current values, the opposite direction
// of fake_ApplyData.
LONG fake_AccessibleData(DdmAccessRecord* record, DWORD kind, const CHAR* name) {
  if (!record) return DDM_ERR_FAILED;
  const long i = local_Find(record, kind, name);
  if (i < 0) return DDM_ERR_FAILED;
  DdmTargetList* list = local_List(record, kind);
  return local_Transfer(record, kind, list->items + static_cast<size_t>(i) * list->itemSize, false);
}

// Mode 0 overwrites the live item of that name. Any other mode fills the last item of the list,
// which the caller must have added beforehand. Both store the record's current values.
LONG fake_ApplyData(DdmAccessRecord* record, DWORD kind, DWORD mode, const CHAR* name) {
  DdmTargetList* list = record ? local_List(record, kind) : nullptr;
  if (!list) return DDM_ERR_KIND;
  if (local_Named(kind) && (!name || strlen(name) >= FAKE_NAME_BYTES)) return DDM_ERR_TOO_LONG;
  long i = -1;
  if (mode == 0) {
    i = local_Find(record, kind, name);
    if (i < 0) return DMA_ERR_NO_ITEM;
  } else {
    // The transfer writes slots without checking bounds, so an item smaller than its kind needs
    // has to be refused here.
    if (list->count == 0 || !list->items || list->itemSize < fake_QueryStructSize(kind)) return DDM_ERR_FAILED;
    i = static_cast<long>(list->count) - 1;
  }
  BYTE* item = list->items + static_cast<size_t>(i) * list->itemSize;
  if (local_Named(kind)) {
    // Clears the whole field, so that nothing of a longer old name remains behind a shorter one.
    memset(item, 0, FAKE_NAME_BYTES);
    memcpy(item, name, strlen(name));
  }
  return local_Transfer(record, kind, item, true);
}

LONG fake_DeleteData(DdmAccessRecord* record, DWORD kind, const CHAR* name) {
  if (!record) return DDM_ERR_FAILED;
  const long i = local_Find(record, kind, name);
  if (i < 0) return DDM_ERR_FAILED;
  // Marks the item and moves nothing, so the indexes of the others stay the same. For kind 5 the
  // numbers after it drop by one, because local_Find counts live items.
  local_List(record, kind)->flags[i] = DDM_ITEM_DELETED;
  if (kind == 5) {
    WORD count = 0;
    // Keeps the header's count in step: 3 becomes 2, and a count of 0 is left alone.
    if (fake_GetFaxAddressNum(record->faxHeader, &count) == DDM_OK && count > 0)
      fake_SetFaxAddressNum(record, 0, count - 1u);
  }
  return DDM_OK;
}

LONG fake_SetFaxAddressNum(DdmAccessRecord* record, DWORD add, DWORD count) {
  if (!record || !record->faxHeader) return DDM_ERR_FAILED;
  BYTE* at = record->faxHeader + FAKE_FAX_COUNT_OFFSET;
  // A nonzero add makes count an increment to the stored number, otherwise it replaces it. Only 16
  // bits are stored, low byte first, so 65535 plus 1 becomes 0.
  DWORD value = add ? static_cast<DWORD>(at[0] | at[1] << 8) + count : count;
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
  return DDM_OK;
}

LONG fake_GetFaxAddressNum(const BYTE* faxHeader, WORD* count) {
  if (!faxHeader || !count) return DDM_ERR_FAILED;
  *count = static_cast<WORD>(faxHeader[FAKE_FAX_COUNT_OFFSET] | faxHeader[FAKE_FAX_COUNT_OFFSET + 1] << 8);
  return DDM_OK;
}

LONG fake_EnumDMAID_ByTargetInfo(DdmAccessRecord* record, DWORD kind, DWORD* count, DdmDmaIdEntry* list) {
  const std::span<const FakeField> fields = fake_FieldsOfKind(kind);
  if (!record || !count || fields.empty()) return DDM_ERR_FAILED;
  const DWORD n = static_cast<DWORD>(fields.size());
  // The same two-step use as for names: without a list, or with too few entries, the caller learns
  // the count. Kind 1 needs 6 entries.
  if (!list || *count < n) {
    *count = n;
    return DDM_ERR_MORE_DATA;
  }
  for (DWORD i = 0; i < n; ++i) list[i] = DdmDmaIdEntry{fields[i].dmaid, 0, fields[i].flags};
  *count = n;
  return DDM_OK;
}

LONG fake_GetStringData_StrLength(const DdmAccessRecord* record, WORD dmaid, CHAR* buffer, DWORD* size) {
  if (!record || !size) return DDM_ERR_FAILED;
  auto get = fieldmap_ProcAs<PFN_DMA_GetStringData>(record->getStringData);
  DWORD capacity = 0;
  // Asks for the size with no buffer. DDM_ERR_MORE_DATA is the expected answer here; anything
  // else, even success, is passed on and the caller's size stays as it was.
  LONG rc = get(record, dmaid, nullptr, &capacity);
  if (rc != DDM_ERR_MORE_DATA) return rc;
  // The extra zero byte guarantees an end for strlen, even if the text fills the whole capacity.
  std::vector<CHAR> text(capacity + 1, 0);
  if ((rc = get(record, dmaid, text.data(), &capacity)) != DDM_OK) return rc;
  // Reports the length of the text itself and not the capacity the record asked for: "abc" needs 4
  // bytes however large its field is.
  const DWORD need = static_cast<DWORD>(strlen(text.data()) + 1);
  if (!buffer || *size < need) {
    *size = need;
    return DDM_ERR_MORE_DATA;
  }
  memcpy(buffer, text.data(), need);
  *size = need;
  return DDM_OK;
}

LONG fake_SetStringData_StrLength(const DdmAccessRecord* record, WORD dmaid, const CHAR* text, DWORD size) {
  if (!record || !text) return DDM_ERR_FAILED;
  // The size is an upper limit: the text ends at its zero or after size characters, so it need not
  // be terminated.
  return fieldmap_ProcAs<PFN_DMA_SetStringData>(record->setStringData)(record, dmaid, text,
                                                                        static_cast<DWORD>(strnlen(text, size)));
}
