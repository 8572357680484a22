// The in-memory entry table (see fm-memory.h).
#include "fm-memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/platform.h"

namespace {

// The state behind the table. There is one for the whole process, because the mem_ entries ignore
// the record they are given: two records attached in turn share it, and attaching the second
// empties what was set through the first.
struct Store {
  std::map<WORD, std::vector<BYTE>> values;
  std::string log;
  // Set calls still to come until one fails, counted over values, strings and fonts together; 0
  // means none will.
  int failSet = 0;
};

// Built at the first use, so it is ready however early a test attaches a record.
Store& local_Store() {
  static Store store;
  return store;
}

// The kind of a DMAID the table knows: its flags, or -1.
long local_Flags(WORD dmaid) {
  // Kind 6 is left out because fm-items.h gives it no settings. A DMAID listed under several kinds
  // takes the flags of the first one.
  for (DWORD kind : {1u, 2u, 3u, 4u, 5u, 7u})
    for (const FakeField& f : fake_FieldsOfKind(kind))
      if (f.dmaid == dmaid) return static_cast<long>(f.flags);
  return -1;
}

// Hands rc back unchanged, so an entry can log and return in one statement. Refused calls are
// logged too, with their error.
LONG local_Note(const char* name, WORD dmaid, LONG rc) {
  char line[96];
  snprintf(line, sizeof line, "%s dmaid=0x%04X rc=%ld\n", name, dmaid, static_cast<long>(rc));
  local_Store().log += line;
  return rc;
}

// With failSet at 2 the first call lowers it to 1 and passes, the second lowers it to 0 and fails,
// and later calls pass again. The setters ask this after their argument checks, so a call refused
// for its arguments does not use up the count.
bool local_SetFails() {
  Store& s = local_Store();
  return s.failSet > 0 && --s.failSet == 0;
}

// Checks a field against the wanted kind, where 0 is a plain value. The error names the kind the
// field really has: asking for the value of a string field gives DDM_ERR_STRING.
LONG local_Kind(WORD dmaid, DWORD want) {
  const long flags = local_Flags(dmaid);
  if (flags < 0) return DDM_ERR_NO_FIELD;
  if (static_cast<DWORD>(flags) == want) return DDM_OK;
  return (flags & DDM_ENTRY_STRING) ? DDM_ERR_STRING : (flags & DDM_ENTRY_LOGFONT) ? DDM_ERR_LOGFONT : DDM_ERR_VALUE;
}

// A field that was not set yet gets a slot of zeros here, so reading it succeeds with 0, an empty
// string or a blank font. The reference stays good while other slots are added, as map nodes do
// not move.
std::vector<BYTE>& local_Slot(WORD dmaid, size_t bytes) {
  std::vector<BYTE>& slot = local_Store().values[dmaid];
  slot.resize(bytes, 0);
  return slot;
}

LONG mem_GetValue(const DdmAccessRecord*, WORD dmaid, LONG* value) {
  LONG rc = local_Kind(dmaid, 0);
  // The kind is checked first, so an unknown DMAID answers DDM_ERR_NO_FIELD even with a null
  // pointer.
  if (rc == DDM_OK && !value) rc = DDM_ERR_FAILED;
  if (rc == DDM_OK) memcpy(value, local_Slot(dmaid, 4).data(), 4);
  return local_Note("DMA_GetValue", dmaid, rc);
}

LONG mem_SetValue(const DdmAccessRecord*, WORD dmaid, DWORD value) {
  LONG rc = local_Kind(dmaid, 0);
  if (rc == DDM_OK && local_SetFails()) rc = DDM_ERR_FAILED;
  if (rc == DDM_OK) memcpy(local_Slot(dmaid, 4).data(), &value, 4);
  return local_Note("DMA_SetValue", dmaid, rc);
}

LONG mem_GetStringData(const DdmAccessRecord*, WORD dmaid, CHAR* buffer, DWORD* size) {
  LONG rc = local_Kind(dmaid, DDM_ENTRY_STRING);
  if (rc == DDM_OK && !size) rc = DDM_ERR_FAILED;
  // A null buffer asks for the size and gets 129. A buffer that is too small gets the same code,
  // but its size is left as the caller set it.
  if (rc == DDM_OK && (!buffer || *size < FAKEMEM_STRING_BYTES)) {
    if (!buffer) *size = FAKEMEM_STRING_BYTES;
    rc = DDM_ERR_MORE_DATA;
  }
  if (rc == DDM_OK) memcpy(buffer, local_Slot(dmaid, FAKEMEM_STRING_BYTES).data(), FAKEMEM_STRING_BYTES);
  return local_Note("DMA_GetStringData", dmaid, rc);
}

LONG mem_SetStringData(const DdmAccessRecord*, WORD dmaid, const CHAR* text, DWORD size) {
  LONG rc = local_Kind(dmaid, DDM_ENTRY_STRING);
  if (rc == DDM_OK && !text) rc = DDM_ERR_FAILED;
  // The length is taken only once text is known not to be null, and size bounds the search, so the
  // text needs no NUL within size bytes.
  const size_t n = rc == DDM_OK ? strnlen(text, size) : 0;
  // 128 characters and the NUL just fit the 129 bytes; 129 characters are refused.
  if (rc == DDM_OK && n + 1 > FAKEMEM_STRING_BYTES) rc = DDM_ERR_TOO_LONG;
  if (rc == DDM_OK && local_SetFails()) rc = DDM_ERR_FAILED;
  if (rc == DDM_OK) {
    std::vector<BYTE>& slot = local_Slot(dmaid, FAKEMEM_STRING_BYTES);
    // Clears the rest of a longer old text: after "ABCDEF", setting "XY" must not leave "CDEF"
    // behind it. It also supplies the NUL, which the copy below leaves out.
    std::fill(slot.begin(), slot.end(), 0);
    memcpy(slot.data(), text, n);
  }
  return local_Note("DMA_SetStringData", dmaid, rc);
}

LONG mem_GetLogFontData(const DdmAccessRecord*, WORD dmaid, LOGFONTA* font, DWORD* size) {
  LONG rc = local_Kind(dmaid, DDM_ENTRY_LOGFONT);
  if (rc == DDM_OK && !size) rc = DDM_ERR_FAILED;
  if (rc == DDM_OK && (!font || *size < sizeof(LOGFONTA))) {
    if (!font) *size = sizeof(LOGFONTA);
    rc = DDM_ERR_MORE_DATA;
  }
  if (rc == DDM_OK) memcpy(font, local_Slot(dmaid, sizeof(LOGFONTA)).data(), sizeof(LOGFONTA));
  return local_Note("DMA_GetLogFontData", dmaid, rc);
}

LONG mem_SetLogFontData(const DdmAccessRecord*, WORD dmaid, const LOGFONTA* font, DWORD size) {
  LONG rc = local_Kind(dmaid, DDM_ENTRY_LOGFONT);
  if (rc == DDM_OK && !font) rc = DDM_ERR_FAILED;
  if (rc == DDM_OK && size > sizeof(LOGFONTA)) rc = DDM_ERR_TOO_LONG;
  if (rc == DDM_OK && local_SetFails()) rc = DDM_ERR_FAILED;
  if (rc == DDM_OK) memcpy(local_Slot(dmaid, sizeof(LOGFONTA)).data(), font, sizeof(LOGFONTA));
  return local_Note("DMA_SetLogFontData", dmaid, rc);
}

// The signature is lost here, so whoever calls the entry must cast it back to the function's exact
// type first.
template <typename Fn>
FARPROC local_Proc(Fn fn) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(fn));
}

}  // namespace

void fakemem_Attach(DdmAccessRecord* r) {
  Store& s = local_Store();
  // Values, log and a pending failure all go, so nothing set for an earlier record reaches this
  // one.
  s.values.clear();
  s.log.clear();
  s.failSet = 0;
  r->getValue = local_Proc(mem_GetValue);
  r->setValue = local_Proc(mem_SetValue);
  r->getStringData = local_Proc(mem_GetStringData);
  r->setStringData = local_Proc(mem_SetStringData);
  r->getLogFontData = local_Proc(mem_GetLogFontData);
  r->setLogFontData = local_Proc(mem_SetLogFontData);
  r->queryStructSize = local_Proc(fake_QueryStructSize);
  r->getNameFromInfo = local_Proc(fake_GetNameFromInfo);
  r->accessibleData = local_Proc(fake_AccessibleData);
  r->applyData = local_Proc(fake_ApplyData);
  r->deleteData = local_Proc(fake_DeleteData);
  r->setFaxAddressNum = local_Proc(fake_SetFaxAddressNum);
  r->getFaxAddressNum = local_Proc(fake_GetFaxAddressNum);
  r->enumDmaIdByTargetInfo = local_Proc(fake_EnumDMAID_ByTargetInfo);
  r->getStringDataStrLength = local_Proc(fake_GetStringData_StrLength);
  r->setStringDataStrLength = local_Proc(fake_SetStringData_StrLength);
}

void fakemem_FailSet(int n) { local_Store().failSet = n; }

const std::string& fakemem_Log() { return local_Store().log; }

namespace {

// A zeroed block whose header ends in the payload size, low byte first. With a 24-byte header the
// size lies at offset 20, with a 20-byte one at 16; a payload of 1000 is stored as E8 03 00 00.
// The header must have at least 4 bytes.
BYTE* local_Block(DWORD header, DWORD payload, BYTE fill) {
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, header + payload));
  const DWORD at = header - 4;
  block[at] = static_cast<BYTE>(payload);
  block[at + 1] = static_cast<BYTE>(payload >> 8);
  block[at + 2] = static_cast<BYTE>(payload >> 16);
  block[at + 3] = static_cast<BYTE>(payload >> 24);
  memset(block + header, fill, payload);
  return block;
}

}  // namespace

DdmAccessRecord* fakemem_NewRecord(const char* driverName, WORD version, DWORD tmbPayload, DWORD spPayload) {
  auto* r = static_cast<DdmAccessRecord*>(GlobalAlloc(GPTR, sizeof(DdmAccessRecord)));
  r->devmodeVersion = version;
  r->printerDataVersion = version;
  // The record was allocated zeroed, so copying at most one byte less than the field leaves a NUL
  // at its end.
  strncpy(r->printerName, "Memory Printer", sizeof r->printerName - 1);
  strncpy(r->driverName, driverName, sizeof r->driverName - 1);
  r->libraryVersion = DDM_LIBRARY_VERSION;
  r->recordSize = sizeof(DdmAccessRecord);
  r->driverVersion = 3;
  // Counts the devmode alone, although the block below also holds the NonDevBlock behind it.
  r->devmodeSize = DMA_DEVMODE_BYTES;
  r->devmode = GlobalAlloc(GPTR, DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES);
  r->printerData = GlobalAlloc(GPTR, DMA_PRINTERDATA_BYTES);
  r->printerDataSize = DMA_PRINTERDATA_BYTES;
  r->nDev = local_Block(24, DMA_NONDEV_BYTES, 0);
  r->nDevSize = 24 + DMA_NONDEV_BYTES;
  // With no payload the pointer stays null and the size 0, from the zeroed allocation. The two
  // optional blocks get different fill bytes, so their contents can be told apart.
  if (tmbPayload) {
    r->tmbInfo = local_Block(20, tmbPayload, 0x54);
    r->tmbInfoSize = 20 + tmbPayload;
  }
  if (spPayload) {
    r->spInfo = local_Block(20, spPayload, 0x53);
    r->spInfoSize = 20 + spPayload;
  }
  r->faxHeader = static_cast<BYTE*>(GlobalAlloc(GPTR, FAKE_FAX_HEADER_BYTES));
  r->faxAddresses.itemSize = FAKE_FAX_ADDRESS_BYTES;
  // This also empties the shared store and log, so a test that needs the values of an earlier
  // record must read them before making a new one.
  fakemem_Attach(r);
  return r;
}
