// Settings-database record fields that only the page set-up reads: tray
// device codes and duplex bytes, device paper codes, paper size ranges and
// the size of a device font's data.
#include "common/ddd.h"
#include "doc.h"

namespace {

bool local_Is(const DddRecord* record, WORD type) { return record && record->type == type; }

// The duplex byte and the size range come with format version 512.
bool local_FromVersion512(const DddRecord* record) { return ddd_RecordVersion(record) >= DDD_GATE_512; }

}  // namespace

// ddd_GetTrayDeviceCode: the device code of an input-tray record (type 5).
// 0 with *code set; 1 (code 0) for another record or a null out.
int ddd_GetTrayDeviceCode(const DddRecord* record, WORD* code) {
  if (code) *code = 0;
  if (!code || !local_Is(record, 5)) return DDD_ERR_BAD;
  *code = static_cast<const DddTrayRecord*>(record)->trayWord;
  return DDD_OK;
}

// ddd_GetTrayDuplexByte: the duplex byte of an input or output tray record
// (0: no two-sided printing from this tray), from format version 512.
// 0 with *value set; 1 (value 0) otherwise.
int ddd_GetTrayDuplexByte(const DddRecord* record, BYTE* value) {
  if (value) *value = 0;
  if (!value || !(local_Is(record, 5) || local_Is(record, 6)) || !local_FromVersion512(record)) return DDD_ERR_BAD;
  *value = static_cast<const DddTrayRecord*>(record)->trayByte;
  return DDD_OK;
}

// ddd_GetDevicePaperCode: the device paper code of a paper record (type 10);
// 0xFFFF means the paper has none. 0 for another record or null.
WORD ddd_GetDevicePaperCode(const DddRecord* record) {
  if (!local_Is(record, 10)) return 0;
  return static_cast<const DddPaperRecord*>(record)->word1;
}

// ddd_GetPaperSizeRange: the size-range kind of a paper record and its
// maximum and minimum sizes, from format version 512. 0, or 1 with the outs
// cleared.
int ddd_GetPaperSizeRange(const DddRecord* record, BYTE* kind, DddSizePair* maximum, DddSizePair* minimum) {
  if (kind) *kind = 0;
  if (maximum) *maximum = {};
  if (minimum) *minimum = {};
  if (!kind || !maximum || !minimum || !local_Is(record, 10) || !local_FromVersion512(record)) return DDD_ERR_BAD;
  const auto* paper = static_cast<const DddPaperRecord*>(record);
  *kind = paper->paperByte2;
  *minimum = paper->fourthA;
  *maximum = paper->fourthB;
  return DDD_OK;
}

// ddd_GetFontDataSize: the byte size of a device font's (type 11) data; 0
// for another record or null.
DWORD ddd_GetFontDataSize(const DddRecord* record) {
  if (!local_Is(record, 11)) return 0;
  return static_cast<const DddFontRecord*>(record)->metricsSize;
}
