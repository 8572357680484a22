// The settings image of a field-map session: every setting and every named
// item as one self-contained byte image, written by one writer that also
// counts, and read back and applied item by item.
#include <array>
#include <string>
#include <vector>

#include "ddm-internal.h"

namespace {

// Items appear in this order of kinds.
constexpr std::array<DWORD, 8> kImageKinds = {DDM_KIND_STAMP,        DDM_KIND_FAX_SENDER, DDM_KIND_FAX_SENDER2,
                                              DDM_KIND_PAPER_MARGIN, DDM_KIND_FAX_ADDRESS, DDM_KIND_SETTINGS,
                                              DDM_KIND_TMBINFO,      DDM_KIND_SPINFO};

// Header fields.
constexpr DWORD kHeaderDriverName = 2;
// The name field fills bytes 2 to 263, so the version follows directly at 264. The image header's
// offsets must stay as they are, because the reader takes the fields from the same places.
constexpr DWORD kHeaderDriverNameBytes = 262;
constexpr DWORD kHeaderVersion = 264;
constexpr DWORD kHeaderLibrary = 268;
constexpr DWORD kHeaderItems = 272;
constexpr DWORD kHeaderTotal = 276;

// Where the writer stands: a null cursor only counts.
struct ImageCursor {
  // With a null cursor nothing is copied and the remaining count is not consulted. The total grows
  // in both modes, so one walk serves for measuring and for writing.
  BYTE* at = nullptr;
  DWORD remaining = 0;
  DWORD total = 0;
};

// These kinds are selected and applied by a text name. Fax addresses go by number, and the
// settings and the two block kinds have no name at all.
bool local_IsNamedKind(DWORD kind) {
  return kind == DDM_KIND_STAMP || kind == DDM_KIND_FAX_SENDER || kind == DDM_KIND_FAX_SENDER2 ||
         kind == DDM_KIND_PAPER_MARGIN;
}

}  // namespace

// local_WriteDDMSettingData: appends length bytes of source. Counting (null
// cursor) only adds to the total. -5 when fewer bytes remain, -10 when the
// total would pass 4 GiB.
INT local_WriteDDMSettingData(BYTE** cursor, DWORD* remaining, const void* source, DWORD length, DWORD* total) {
  // The sum is taken in 64 bits because a 32-bit one would wrap: 0xFFFFFFF0 plus 0x20 is
  // 0x100000010 here, but would come out as 0x10 and pass.
  if (uint64_t{*total} + length > 0xFFFFFFFFu) return DDM_ERR_FAILED;
  if (*cursor) {
    // The check comes before the copy, so a piece that does not fit is not written in part. Pieces
    // appended earlier remain in the caller's buffer.
    if (*remaining < length) return DDM_ERR_MORE_DATA;
    // A length of 0 may come with a null source, as for the name of the plain settings item, so
    // memcpy is skipped.
    if (length) memcpy(*cursor, source, length);
    *cursor += length;
    *remaining -= length;
  }
  *total += length;
  return DDM_OK;
}

// local_ReadDDMSettingData: takes length bytes into target; -10 when fewer remain.
INT local_ReadDDMSettingData(const BYTE** cursor, DWORD* remaining, void* target, DWORD length) {
  // A failed read moves neither the cursor nor the remaining count and leaves the target
  // untouched.
  if (*remaining < length) return DDM_ERR_FAILED;
  if (length) memcpy(target, *cursor, length);
  *cursor += length;
  *remaining -= length;
  return DDM_OK;
}

namespace {

INT local_Put(ImageCursor* c, const void* source, DWORD length) {
  return local_WriteDDMSettingData(&c->at, &c->remaining, source, length, &c->total);
}

// Writes one entry: a header with the DMAID at 0, the flags at 4 and the data length at 8, then
// the data. Header bytes that are not set stay zero.
INT local_PutEntry(ImageCursor* c, WORD dmaid, DWORD flags, const void* data, DWORD length) {
  // The length field has 16 bits, so 65536 would be stored as 0 and the reader would lose its
  // place. Counting runs through here too, so the size query already fails for such an entry.
  if (length > 0xFFFF) return DDM_ERR_FAILED;
  BYTE header[DDM_IMAGE_ENTRY_HEADER_BYTES] = {};
  ddm_Store16(header, dmaid);
  ddm_Store32(header + 4, flags);
  ddm_Store16(header + 8, static_cast<WORD>(length));
  const INT rc = local_Put(c, header, sizeof header);
  return rc == DDM_OK ? local_Put(c, data, length) : rc;
}

// One entry's current value through the field map.
INT local_PutValueEntry(DdmAccessRecord* record, ImageCursor* c, const DdmDmaIdEntry& entry) {
  if (entry.flags & DDM_ENTRY_STRING) {
    auto get = ddm_Proc<PFN_DMA_GetStringData_StrLength>(record->getStringDataStrLength);
    DWORD length = 0;
    // A size query has to answer "more data" with a usable length; even OK counts as a failure
    // here. The upper limit is that of the entry's 16-bit length field.
    if (get(record, entry.dmaid, nullptr, &length) != DDM_ERR_MORE_DATA || length == 0 || length > 0xFFFF)
      return DDM_ERR_FAILED;
    std::vector<CHAR> text(length);
    DWORD got = length;
    if (get(record, entry.dmaid, text.data(), &got) != DDM_OK || got > length) return DDM_ERR_FAILED;
    // The length written is the one the second call reported, which may be below the queried one.
    // Only the string flag is stored; other flags of the field map's entry are dropped.
    return local_PutEntry(c, entry.dmaid, DDM_ENTRY_STRING, text.data(), got);
  }
  if (entry.flags & DDM_ENTRY_LOGFONT) {
    auto get = ddm_Proc<PFN_DMA_GetLogFontData>(record->getLogFontData);
    DWORD length = 0;
    // A font entry has one fixed size, so any other answer means that the field map and this code
    // disagree on the structure.
    if (get(record, entry.dmaid, nullptr, &length) != DDM_ERR_MORE_DATA || length != sizeof(LOGFONTA))
      return DDM_ERR_FAILED;
    LOGFONTA font{};
    if (get(record, entry.dmaid, &font, &length) != DDM_OK) return DDM_ERR_FAILED;
    BYTE bytes[sizeof(LOGFONTA)];
    memcpy(bytes, &font, sizeof bytes);
    return local_PutEntry(c, entry.dmaid, DDM_ENTRY_LOGFONT, bytes, sizeof bytes);
  }
  LONG value = 0;
  if (ddm_Proc<PFN_DMA_GetValue>(record->getValue)(record, entry.dmaid, &value) != DDM_OK) return DDM_ERR_FAILED;
  BYTE bytes[4];
  // A negative value keeps its bit pattern: -1 is stored as 0xFFFFFFFF.
  ddm_Store32(bytes, static_cast<DWORD>(value));
  // Flags of 0 mark a plain number, and the reader accepts such an entry only with exactly 4
  // bytes.
  return local_PutEntry(c, entry.dmaid, 0, bytes, sizeof bytes);
}

// The DMAIDs of a kind: a count query, then the list.
INT local_EnumEntries(DdmAccessRecord* record, DWORD kind, std::vector<DdmDmaIdEntry>* entries) {
  auto enumerate = ddm_Proc<PFN_DMA_EnumDMAID_ByTargetInfo>(record->enumDmaIdByTargetInfo);
  DWORD count = 0;
  // The item header keeps its entry count in 16 bits, hence the upper limit. A kind without
  // entries is treated as a failure, not as an empty item.
  if (enumerate(record, kind, &count, nullptr) != DDM_ERR_MORE_DATA || count == 0 || count > 0xFFFF)
    return DDM_ERR_FAILED;
  entries->assign(count, DdmDmaIdEntry{});
  DWORD got = count;
  // Both calls must agree on the count, since it goes into each item header and the reader expects
  // exactly that many entries.
  if (enumerate(record, kind, &got, entries->data()) != DDM_OK || got != count) return DDM_ERR_FAILED;
  return DDM_OK;
}

// The items of a kind: names for the named kinds, numbers for the fax
// addresses, one unnamed item for the others.
INT local_ItemsOfKind(DdmAccessRecord* record, DWORD kind, std::vector<std::string>* names, DWORD* count) {
  *count = 0;
  // The plain settings are always one item, while the two block kinds give none when their block
  // is absent or empty.
  if (kind == DDM_KIND_SETTINGS) {
    *count = 1;
  } else if (kind == DDM_KIND_TMBINFO) {
    *count = record->tmbInfo && record->tmbInfoSize ? 1 : 0;
  } else if (kind == DDM_KIND_SPINFO) {
    *count = record->spInfo && record->spInfoSize ? 1 : 0;
  } else if (kind == DDM_KIND_FAX_ADDRESS) {
    WORD n = 0;
    // This entry reports success as 1 and takes the fax header, not the record. Without a header
    // there are simply no addresses.
    if (record->faxHeader && ddm_Proc<PFN_DMA_GetFaxAddressNum>(record->getFaxAddressNum)(record->faxHeader, &n) == 1)
      *count = n;
  } else {
    DWORD size = 0;
    if (local_GetSupportNameList(record, kind, &size, nullptr, nullptr) != DDM_ERR_MORE_DATA) return DDM_ERR_FAILED;
    std::vector<CHAR> list(size);
    if (local_GetSupportNameList(record, kind, &size, list.data(), count) != DDM_OK) return DDM_ERR_FAILED;
    // The names lie back to back, each with its NUL. For "A", "BC" the first starts at 0, the next
    // at 0 + 1 + 1 = 2, and the walk ends at 5.
    for (size_t at = 0; names->size() < *count && at < list.size();) {
      const std::string name(list.data() + at);
      names->push_back(name);
      at += name.size() + 1;
    }
  }
  return DDM_OK;
}

// One kind's items.
INT local_WriteKind(DdmAccessRecord* record, ImageCursor* c, DWORD kind, const std::vector<BYTE>& snapshot,
                    WORD* itemCount) {
  std::vector<std::string> names;
  DWORD count = 0;
  INT rc = local_ItemsOfKind(record, kind, &names, &count);
  // A kind without items adds no bytes and leaves the item count alone, so the image does not show
  // that the kind was visited.
  if (rc != DDM_OK || count == 0) return rc;
  if (kind == DDM_KIND_TMBINFO || kind == DDM_KIND_SPINFO) {
    const BYTE* block = kind == DDM_KIND_TMBINFO ? record->tmbInfo : record->spInfo;
    const DWORD size = kind == DDM_KIND_TMBINFO ? record->tmbInfoSize : record->spInfoSize;
    BYTE header[DDM_IMAGE_ITEM_HEADER_BYTES] = {};
    ddm_Store16(header, static_cast<WORD>(kind));
    // A block travels as an item with one entry and a name length of 0; the entry's DMAID and
    // flags are 0 as well.
    ddm_Store16(header + 2, 1);
    if ((rc = local_Put(c, header, sizeof header)) != DDM_OK) return rc;
    if ((rc = local_PutEntry(c, 0, 0, block, size)) != DDM_OK) return rc;
    ++*itemCount;
    return DDM_OK;
  }
  std::vector<DdmDmaIdEntry> entries;
  // The entry list is fetched once and serves every item of the kind.
  if ((rc = local_EnumEntries(record, kind, &entries)) != DDM_OK) return rc;
  auto select = ddm_Proc<PFN_DMA_AccessibleData>(record->accessibleData);
  for (DWORD i = 0; i < count; ++i) {
    BYTE header[DDM_IMAGE_ITEM_HEADER_BYTES] = {};
    BYTE number[2] = {};
    const void* name = nullptr;
    WORD nameLength = 0;
    if (kind == DDM_KIND_FAX_ADDRESS) {
      // Fax addresses are numbered from 1, so the first item, i = 0, carries 1. The same number
      // selects the address below.
      ddm_Store16(number, static_cast<WORD>(i + 1));
      name = number;
      nameLength = 2;
    } else if (local_IsNamedKind(kind)) {
      if (names[i].size() + 1 > 0xFFFF) return DDM_ERR_FAILED;
      name = names[i].c_str();
      // The stored length includes the NUL, so "Draft" takes 6 bytes. The reader relies on that
      // NUL being there.
      nameLength = static_cast<WORD>(names[i].size() + 1);
    }
    ddm_Store16(header, static_cast<WORD>(kind));
    ddm_Store16(header + 2, static_cast<WORD>(entries.size()));
    ddm_Store16(header + 4, nameLength);
    if ((rc = local_Put(c, header, sizeof header)) != DDM_OK) return rc;
    if ((rc = local_Put(c, name, nameLength)) != DDM_OK) return rc;
    if (kind == DDM_KIND_SETTINGS) {
      // The plain settings are the session's, not the last selected item's.
      memcpy(record->devmode, snapshot.data(), snapshot.size());
    } else {
      // For a fax address the number itself is passed in the pointer argument; it is not an
      // address in memory and must not be dereferenced.
      const CHAR* key = kind == DDM_KIND_FAX_ADDRESS ? reinterpret_cast<const CHAR*>(uintptr_t{i + 1}) : names[i].c_str();
      // The getters take only the record and a DMAID, so the item has to be selected before its
      // values are read.
      if (select(record, kind, key) != DDM_OK) return DDM_ERR_FAILED;
    }
    for (const DdmDmaIdEntry& entry : entries) {
      if ((rc = local_PutValueEntry(record, c, entry)) != DDM_OK) return rc;
    }
    ++*itemCount;
  }
  return DDM_OK;
}

}  // namespace

// DdmTQ2x_GetDDMSetting: the session's settings image. Null buffer with
// *size 0: *size = the image's bytes, -5; a buffer too small: -5; -10 for
// null arguments or a null buffer with a size; -12 without the field map's
// fax-count, DMAID-list, select and string-length entries.
INT DdmTQ2x_GetDDMSetting(void* handle, DWORD* size, void* buffer) {
  auto* record = static_cast<DdmAccessRecord*>(handle);
  if (!record) return DDM_ERR_FAILED;
  // This test comes before the one on the size argument, so a session lacking these entries gives
  // -12 even when the size pointer is null.
  if (!record->getFaxAddressNum || !record->enumDmaIdByTargetInfo || !record->accessibleData ||
      !record->getStringDataStrLength)
    return DDM_ERR_UNSUPPORTED;
  if (!size || (!buffer && *size != 0)) return DDM_ERR_FAILED;

  ImageCursor c;
  c.at = static_cast<BYTE*>(buffer);
  c.remaining = buffer ? *size : 0;
  BYTE header[DDM_IMAGE_HEADER_BYTES] = {};
  // The image starts with its own header length, which DdmTQ2x_SetDDMSetting checks along with the
  // driver name and the devmode version.
  ddm_Store16(header, static_cast<WORD>(DDM_IMAGE_HEADER_BYTES));
  ddm_CopyAnsi(reinterpret_cast<CHAR*>(header + kHeaderDriverName), record->driverName, sizeof record->driverName);
  ddm_Store32(header + kHeaderVersion, record->devmodeVersion);
  ddm_Store32(header + kHeaderLibrary, DDM_LIBRARY_VERSION);
  // The item count and the total are known only at the end, so the header goes out with zeros
  // there and this pointer is kept for filling them in.
  BYTE* headerAt = c.at;
  INT rc = local_Put(&c, header, sizeof header);
  if (rc != DDM_OK) return rc;

  DWORD nDevHeader = 0, payload = 0;
  if (!local_GetRegDataHeaderInfo(record->driverVersion, DDM_BLOCK_NDEV, record->nDev, record->nDevSize, &nDevHeader,
                                  &payload))
    return DDM_ERR_FAILED;
  const uint64_t snapshotBytes = uint64_t{record->devmodeSize} + payload;
  // The snapshot covers the devmode and the N_Dev payload behind it: 1000 bytes of devmode with
  // 500 of payload need a buffer of at least 1500.
  if (!record->devmode || snapshotBytes > ddm_BufferBytes(record->devmode)) return DDM_ERR_FAILED;
  const BYTE* devmode = static_cast<const BYTE*>(record->devmode);
  // Selecting items works on the record itself, so its state is saved first. The settings kind
  // comes after all selecting kinds and copies this back, which also leaves a successful call with
  // the session's own devmode.
  const std::vector<BYTE> snapshot(devmode, devmode + snapshotBytes);

  WORD items = 0;
  // The size query takes this same path, selecting items and reading their values, so it costs
  // about as much as writing.
  for (DWORD kind : kImageKinds) {
    if ((rc = local_WriteKind(record, &c, kind, snapshot, &items)) != DDM_OK) return rc;
  }
  if (!buffer) {
    *size = c.total;
    return DDM_ERR_MORE_DATA;
  }
  // Success leaves *size as the caller gave it; the bytes really used are in the header's total.
  ddm_Store16(headerAt + kHeaderItems, items);
  ddm_Store32(headerAt + kHeaderTotal, c.total);
  return DDM_OK;
}

namespace {

// A pseudo entry's block becomes the session's TMBInfo or SPInfo block; it
// must hold its header and the payload that header names.
INT local_ReadBlockItem(DdmAccessRecord* record, DWORD kind, const BYTE** cursor, DWORD* remaining) {
  BYTE entry[DDM_IMAGE_ENTRY_HEADER_BYTES];
  INT rc = local_ReadDDMSettingData(cursor, remaining, entry, sizeof entry);
  if (rc != DDM_OK) return rc;
  // Only the length of the pseudo entry matters; its DMAID and flags are not looked at.
  const DWORD length = ddm_Load16(entry + 8);
  // This must come before the header check, which reads the block in place and trusts the length
  // it is given.
  if (*remaining < length) return DDM_ERR_FAILED;
  // For a driver version other than 0 the header has 20 bytes, so an entry of 50 bytes may name a
  // payload of up to 30.
  if (!local_GetRegDataHeaderInfo(record->driverVersion, DDM_BLOCK_TMB, *cursor, length, nullptr, nullptr))
    return DDM_ERR_FAILED;
  // The copy is made before the old block is freed, so a failed allocation leaves the session with
  // its former block.
  BYTE* block = ddm_Duplicate(*cursor, length);
  if (!block) return DDM_ERR_FAILED;
  *cursor += length;
  *remaining -= length;
  BYTE*& slot = kind == DDM_KIND_TMBINFO ? record->tmbInfo : record->spInfo;
  DWORD& slotSize = kind == DDM_KIND_TMBINFO ? record->tmbInfoSize : record->spInfoSize;
  ddm_Free(slot);
  slot = block;
  slotSize = length;
  return DDM_OK;
}

// Every entry of one item, each set through the field map.
INT local_ReadEntries(DdmAccessRecord* record, WORD entries, const BYTE** cursor, DWORD* remaining) {
  for (WORD i = 0; i < entries; ++i) {
    BYTE entry[DDM_IMAGE_ENTRY_HEADER_BYTES];
    INT rc = local_ReadDDMSettingData(cursor, remaining, entry, sizeof entry);
    if (rc != DDM_OK) return rc;
    const WORD dmaid = ddm_Load16(entry);
    const DWORD flags = ddm_Load32(entry + 4);
    const DWORD length = ddm_Load16(entry + 8);
    // The length comes from a 16-bit field, so this takes at most 65535 bytes even when the image
    // turns out to end early.
    std::vector<BYTE> data(length);
    if ((rc = local_ReadDDMSettingData(cursor, remaining, data.data(), length)) != DDM_OK) return rc;
    if (flags & DDM_ENTRY_STRING) {
      rc = ddm_Proc<PFN_DMA_SetStringData_StrLength>(record->setStringDataStrLength)(
          record, dmaid, reinterpret_cast<const CHAR*>(data.data()), length);
    } else if (flags & DDM_ENTRY_LOGFONT) {
      if (length < sizeof(LOGFONTA)) return DDM_ERR_FAILED;
      LOGFONTA font;
      memcpy(&font, data.data(), sizeof font);
      rc = ddm_Proc<PFN_DMA_SetLogFontData>(record->setLogFontData)(record, dmaid, &font, length);
    } else {
      // The counterpart of the number entry written by local_PutValueEntry.
      if (length != 4) return DDM_ERR_FAILED;
      rc = ddm_Proc<PFN_DMA_SetValue>(record->setValue)(record, dmaid, ddm_Load32(data.data()));
    }
    if (rc != DDM_OK) return rc;
  }
  return DDM_OK;
}

}  // namespace

// DdmTQ2x_SetDDMSetting: applies a settings image of this printer. -10 for
// a null image or one that ends before its parts; -12 without the field
// map's apply and string-length entries; -24 for another printer's image;
// else the first failing field-map result. What was applied before a
// failure stays applied.
INT DdmTQ2x_SetDDMSetting(void* handle, DWORD size, const void* image) {
  auto* record = static_cast<DdmAccessRecord*>(handle);
  if (!record || !image) return DDM_ERR_FAILED;
  if (!record->applyData || !record->setStringDataStrLength) return DDM_ERR_UNSUPPORTED;
  const BYTE* cursor = static_cast<const BYTE*>(image);
  DWORD remaining = size;
  BYTE header[DDM_IMAGE_HEADER_BYTES];
  INT rc = local_ReadDDMSettingData(&cursor, &remaining, header, sizeof header);
  if (rc != DDM_OK) return rc;
  // The extra byte stays zero, so the name ends in a NUL even when all 262 bytes of the field are
  // in use.
  CHAR driverName[kHeaderDriverNameBytes + 1] = {};
  memcpy(driverName, header + kHeaderDriverName, kHeaderDriverNameBytes);
  if (ddm_Load16(header) != DDM_IMAGE_HEADER_BYTES ||
      strncmp(driverName, record->driverName, sizeof record->driverName) != 0 ||
      ddm_Load32(header + kHeaderVersion) != record->devmodeVersion)
    return DDM_ERR_FOREIGN;

  // The addresses of the image replace the session's instead of joining them. This waits until the
  // header has been accepted, so another printer's image changes nothing.
  if ((rc = local_DeleteAllData(record, DDM_KIND_FAX_ADDRESS)) != DDM_OK) return rc;
  // The item count alone drives the loop. The header's total is not read, and bytes after the last
  // item are ignored.
  const WORD items = ddm_Load16(header + kHeaderItems);
  for (WORD i = 0; i < items; ++i) {
    BYTE item[DDM_IMAGE_ITEM_HEADER_BYTES];
    if ((rc = local_ReadDDMSettingData(&cursor, &remaining, item, sizeof item)) != DDM_OK) return rc;
    const WORD kind = ddm_Load16(item);
    const WORD entries = ddm_Load16(item + 2);
    const WORD nameLength = ddm_Load16(item + 4);
    std::vector<BYTE> name(nameLength);
    if ((rc = local_ReadDDMSettingData(&cursor, &remaining, name.data(), nameLength)) != DDM_OK) return rc;
    // Blocks bypass the field map and go straight into the record, so the entry count of their
    // item header is not used.
    if (kind == DDM_KIND_TMBINFO || kind == DDM_KIND_SPINFO) {
      if ((rc = local_ReadBlockItem(record, kind, &cursor, &remaining)) != DDM_OK) return rc;
      continue;
    }
    // The values are set first and then filed under the item's name by the apply step below, the
    // reverse of the writer's select and read.
    if ((rc = local_ReadEntries(record, entries, &cursor, &remaining)) != DDM_OK) return rc;
    // The plain settings are finished once their entries are set. Past this point the name has at
    // least one byte, which the check of its last byte needs.
    if (nameLength == 0) continue;
    if (kind == DDM_KIND_FAX_ADDRESS) {
      // The stored number is not passed on; it only makes the name length nonzero, so that the
      // item is applied. The addresses go in by their order in the image.
      rc = local_ApplyData(record, DDM_KIND_FAX_ADDRESS, nullptr);
    } else {
      // A name is a NUL-terminated text inside its length.
      if (name.back() != 0) return DDM_ERR_FAILED;
      rc = local_ApplyData(record, kind, reinterpret_cast<const CHAR*>(name.data()));
    }
    if (rc != DDM_OK) return rc;
  }
  return DDM_OK;
}
