// A field-map session answered from memory: single settings through the
// field map, the record image, the TMB block, the font-substitution table,
// the supported settings and the named items.
#include <string>
#include <vector>

#include "tq-internal.h"

namespace {

DdmAccessRecord* local_Record(void* handle) { return static_cast<DdmAccessRecord*>(handle); }

bool local_SameList(const DdmTargetList& a, const DdmTargetList& b) {
  return a.count == b.count && a.itemSize == b.itemSize && a.flags == b.flags && a.items == b.items;
}

// Whether an image differs from the live record in nothing but the open
// mode: its pointers are this session's buffers, module and entry points,
// its sizes and counts belong to them.
bool local_SameSession(const DdmAccessRecord& a, const DdmAccessRecord& b) {
  for (FARPROC DdmAccessRecord::*entry : kDdmEntryPoints)
    if (a.*entry != b.*entry) return false;
  return a.devmodeVersion == b.devmodeVersion && a.printerDataVersion == b.printerDataVersion &&
         memcmp(a.printerName, b.printerName, sizeof a.printerName) == 0 &&
         memcmp(a.driverName, b.driverName, sizeof a.driverName) == 0 && a.devmode == b.devmode &&
         a.printerData == b.printerData && a.libraryVersion == b.libraryVersion && a.recordSize == b.recordSize &&
         a.faxHeader == b.faxHeader && local_SameList(a.faxAddresses, b.faxAddresses) &&
         local_SameList(a.paperMargins, b.paperMargins) && local_SameList(a.stamps, b.stamps) &&
         local_SameList(a.faxSenders, b.faxSenders) && local_SameList(a.faxSenders2, b.faxSenders2) &&
         a.reserved == b.reserved && a.driverVersion == b.driverVersion && a.devmodeSize == b.devmodeSize &&
         a.printerDataSize == b.printerDataSize && a.nDev == b.nDev && a.nDevSize == b.nDevSize &&
         a.tmbInfo == b.tmbInfo && a.tmbInfoSize == b.tmbInfoSize && a.fontTable == b.fontTable &&
         a.fontTableSize == b.fontTableSize && a.oneTimeFile == b.oneTimeFile && a.fieldMap == b.fieldMap &&
         a.userSettings == b.userSettings && a.userSettingsSize == b.userSettingsSize && a.spInfo == b.spInfo &&
         a.spInfoSize == b.spInfoSize;
}

// The strings of a font table (wide for driver versions 2 and 3), each
// bounded by the table's bytes, as ANSI strings.
bool local_FontStrings(const DdmAccessRecord* r, std::vector<std::string>* strings) {
  if (r->driverVersion == 0) {
    const CHAR* text = reinterpret_cast<const CHAR*>(r->fontTable);
    size_t at = 0;
    while (at < r->fontTableSize && text[at] != 0) {
      const size_t n = strnlen(text + at, r->fontTableSize - at);
      strings->emplace_back(text + at, n);
      at += n + 1;
    }
    return true;
  }
  const size_t chars = r->fontTableSize / sizeof(WCHAR);
  std::u16string wide(chars, u'\0');
  memcpy(wide.data(), r->fontTable, chars * sizeof(WCHAR));
  size_t at = 0;
  while (at < chars && wide[at] != 0) {
    size_t end = wide.find(u'\0', at);
    if (end == std::u16string::npos) end = chars;
    const std::u16string one = wide.substr(at, end - at);
    CHAR* ansi = nullptr;
    if (!DdmUtil_WideCharToMultiByte(one.c_str(), &ansi, nullptr, 0)) return false;
    strings->push_back(ansi);
    ddm_Free(ansi);
    at = end + 1;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------ single settings

INT DdmTQ2x_GetValue(void* handle, WORD dmaid, DWORD* value) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r) return DDM_ERR_FAILED;
  return ddm_Proc<PFN_DMA_GetValue>(r->getValue)(r, dmaid, reinterpret_cast<LONG*>(value));
}

INT DdmTQ2x_SetValue(void* handle, WORD dmaid, DWORD value) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? ddm_Proc<PFN_DMA_SetValue>(r->setValue)(r, dmaid, value) : DDM_ERR_FAILED;
}

INT DdmTQ2x_GetStringData(void* handle, WORD dmaid, CHAR* buffer, DWORD* size) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? ddm_Proc<PFN_DMA_GetStringData>(r->getStringData)(r, dmaid, buffer, size) : DDM_ERR_FAILED;
}

INT DdmTQ2x_SetStringData(void* handle, WORD dmaid, const CHAR* text, DWORD size) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? ddm_Proc<PFN_DMA_SetStringData>(r->setStringData)(r, dmaid, text, size) : DDM_ERR_FAILED;
}

INT DdmTQ2x_GetLogFontData(void* handle, WORD dmaid, LOGFONTA* buffer, DWORD* size) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? ddm_Proc<PFN_DMA_GetLogFontData>(r->getLogFontData)(r, dmaid, buffer, size) : DDM_ERR_FAILED;
}

INT DdmTQ2x_SetLogFontData(void* handle, WORD dmaid, const LOGFONTA* font, DWORD size) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? ddm_Proc<PFN_DMA_SetLogFontData>(r->setLogFontData)(r, dmaid, font, size) : DDM_ERR_FAILED;
}

// --------------------------------------------------------- record image

// DdmTQ2x_ExtractData: the record's bytes (size query as usual).
INT DdmTQ2x_ExtractData(void* handle, DWORD* size, void* buffer) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? ddm_Deliver(r, sizeof(DdmAccessRecord), buffer, size) : DDM_ERR_FAILED;
}

// DdmTQ2x_ReplaceData: an image of this very session. Its two version
// words and driver name must be the record's (-9), and so must everything
// else but the open mode, which is all an image can change.
INT DdmTQ2x_ReplaceData(void* handle, DWORD size, const void* image) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r) return DDM_ERR_FAILED;
  if (size != sizeof(DdmAccessRecord)) return DDM_ERR_SIZE;
  if (!image) return DDM_ERR_FAILED;
  DdmAccessRecord given;
  memcpy(&given, image, sizeof given);
  if (!local_SameSession(given, *r)) return DDM_ERR_MISMATCH;
  r->openMode = given.openMode;
  return DDM_OK;
}

// ------------------------------------------------------------- TMB block

// DdmTQ2x_GetTMBData: the TMB payload. -10 without a block; -11 for an
// empty payload; the size-query rules otherwise.
INT DdmTQ2x_GetTMBData(void* handle, DWORD* size, void* buffer) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r || !size) return DDM_ERR_FAILED;
  DWORD header = 0, payload = 0;
  if (!local_GetRegDataHeaderInfo(r->driverVersion, DDM_BLOCK_TMB, r->tmbInfo, r->tmbInfoSize, &header, &payload))
    return DDM_ERR_FAILED;
  if (payload == 0) return DDM_ERR_NO_DATA;
  if (!buffer && *size != 0) return DDM_ERR_FAILED;
  if (*size < payload) {
    *size = payload;
    return DDM_ERR_MORE_DATA;
  }
  memcpy(buffer, r->tmbInfo + header, payload);
  return DDM_OK;
}

// DdmTQ2x_SetTMBData: a new payload behind the block's old header.
INT DdmTQ2x_SetTMBData(void* handle, DWORD size, const void* data) {
  DdmAccessRecord* r = local_Record(handle);
  DWORD header = 0;
  if (!r || size == 0 || !data ||
      !local_GetRegDataHeaderInfo(r->driverVersion, DDM_BLOCK_TMB, r->tmbInfo, r->tmbInfoSize, &header, nullptr))
    return DDM_ERR_FAILED;
  BYTE* block = static_cast<BYTE*>(ddm_Alloc(uint64_t{header} + size));
  if (!block) return DDM_ERR_FAILED;
  memcpy(block, r->tmbInfo, header);
  ddm_Store32(block + header - 4, size);
  memcpy(block + header, data, size);
  ddm_Free(r->tmbInfo);
  r->tmbInfo = block;
  r->tmbInfoSize = header + size;
  return DDM_OK;
}

// --------------------------------------------------- font substitution

// DdmTQ2x_GetFontTable: the table as NUL-terminated ANSI strings ended by
// one more NUL; without a table two NULs.
INT DdmTQ2x_GetFontTable(void* handle, DWORD* size, CHAR* buffer) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r || !size) return DDM_ERR_FAILED;
  std::string list;
  if (!r->fontTable) {
    list.assign(2, '\0');
  } else {
    std::vector<std::string> strings;
    if (!local_FontStrings(r, &strings)) return DDM_ERR_FAILED;
    for (const std::string& s : strings) list += s + '\0';
    list.push_back('\0');
  }
  if (!buffer || *size < list.size()) {
    *size = static_cast<DWORD>(list.size());
    return DDM_ERR_MORE_DATA;
  }
  memcpy(buffer, list.data(), list.size());
  return DDM_OK;
}

// DdmTQ2x_SetFontTable: a list of ANSI strings ended by an empty one, all
// within size bytes, becomes the table (wide for driver versions 2 and 3).
INT DdmTQ2x_SetFontTable(void* handle, DWORD size, const CHAR* list) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r || !list) return DDM_ERR_FAILED;
  std::vector<std::string> strings;
  size_t at = 0;
  bool ended = false;
  while (at < size) {
    const size_t n = strnlen(list + at, size - at);
    if (at + n >= size) break;  // no terminator inside the list
    if (n == 0) {
      ended = true;
      break;
    }
    strings.emplace_back(list + at, n);
    at += n + 1;
  }
  if (!ended) return DDM_ERR_FAILED;
  std::vector<BYTE> table;
  for (const std::string& s : strings) {
    if (r->driverVersion == 0) {
      table.insert(table.end(), s.c_str(), s.c_str() + s.size() + 1);
      continue;
    }
    WCHAR* wide = nullptr;
    DWORD chars = 0;
    if (!DdmUtil_MultiByteToWideChar(s.c_str(), &wide, &chars, 0)) return DDM_ERR_FAILED;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(wide);
    table.insert(table.end(), bytes, bytes + (size_t{chars} + 1) * sizeof(WCHAR));
    ddm_Free(wide);
  }
  table.resize(table.size() + (r->driverVersion == 0 ? 1 : sizeof(WCHAR)), 0);
  BYTE* copy = ddm_Duplicate(table.data(), static_cast<DWORD>(table.size()));
  if (!copy) return DDM_ERR_FAILED;
  ddm_Free(r->fontTable);
  r->fontTable = copy;
  r->fontTableSize = static_cast<DWORD>(table.size());
  return DDM_OK;
}

// ---------------------------------------------------- supported settings

namespace {

bool local_Supported(DdmAccessRecord* r, WORD dmaid) {
  LONG value = 0;
  const INT asValue = ddm_Proc<PFN_DMA_GetValue>(r->getValue)(r, dmaid, &value);
  if (asValue == DDM_OK) return true;
  // -1: the DMAID converts to no setting, and the field map answers -1 to the
  // text and font size queries of such a DMAID as well.
  if (asValue == DDM_ERR_NO_FIELD) return false;
  DWORD size = 0;
  if (ddm_Proc<PFN_DMA_GetStringData>(r->getStringData)(r, dmaid, nullptr, &size) == DDM_ERR_MORE_DATA) return true;
  size = 0;
  return ddm_Proc<PFN_DMA_GetLogFontData>(r->getLogFontData)(r, dmaid, nullptr, &size) == DDM_ERR_MORE_DATA;
}

// local_GetSupportDMAIDList: probes every DMAID; writes at most capacity of
// them when ids is given. The number of supported DMAIDs.
DWORD local_GetSupportDMAIDList(DdmAccessRecord* r, WORD* ids, DWORD capacity) {
  DWORD count = 0;
  for (DWORD id = 1; id <= 0xFFFF; ++id) {
    if (!local_Supported(r, static_cast<WORD>(id))) continue;
    if (ids && count < capacity) {
      const WORD w = static_cast<WORD>(id);
      memcpy(ids + count, &w, sizeof w);
    }
    ++count;
  }
  return count;
}

}  // namespace

INT DdmTQ2x_GetSupportIDList(void* handle, DWORD kind, DWORD* size, WORD* count, WORD* buffer) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r || !size || !count) return DDM_ERR_FAILED;
  if (kind != DDM_KIND_SETTINGS) return DDM_ERR_KIND;
  const DWORD n = local_GetSupportDMAIDList(r, nullptr, 0);
  if (!buffer || *size < n * 2) {
    *size = n * 2;
    return DDM_ERR_MORE_DATA;
  }
  const DWORD written = local_GetSupportDMAIDList(r, buffer, n);
  *count = static_cast<WORD>(written < n ? written : n);
  return DDM_OK;
}

INT DdmTQ2x_GetSupportNameList(void* handle, DWORD kind, DWORD* size, CHAR* buffer) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r) return DDM_ERR_FAILED;
  if (kind == DDM_KIND_FAX_ADDRESS) {
    if (!size) return DDM_ERR_FAILED;
    if (!buffer || *size < 2) {
      *size = 2;
      return DDM_ERR_MORE_DATA;
    }
    buffer[0] = buffer[1] = 0;
    return DDM_OK;
  }
  if (kind != DDM_KIND_STAMP && kind != DDM_KIND_FAX_SENDER && kind != DDM_KIND_PAPER_MARGIN &&
      kind != DDM_KIND_FAX_SENDER2)
    return DDM_ERR_KIND;
  return local_GetSupportNameList(r, kind, size, buffer, nullptr);
}

// ----------------------------------------------------------- named items

INT DdmTQ2x_AccessibleData(void* handle, DWORD kind, const CHAR* name, DWORD) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r) return DDM_ERR_FAILED;
  if (!r->accessibleData) return DDM_ERR_UNSUPPORTED;
  return ddm_Proc<PFN_DMA_AccessibleData>(r->accessibleData)(r, kind, name);
}

INT DdmTQ2x_DeleteData(void* handle, DWORD kind, const CHAR* name, DWORD) {
  DdmAccessRecord* r = local_Record(handle);
  if (!r) return DDM_ERR_FAILED;
  if (!r->deleteData) return DDM_ERR_UNSUPPORTED;
  return ddm_Proc<PFN_DMA_DeleteData>(r->deleteData)(r, kind, name);
}

INT DdmTQ2x_ApplyData(void* handle, DWORD kind, const CHAR* name, DWORD) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? local_ApplyData(r, kind, name) : DDM_ERR_FAILED;
}

INT DdmTQ2x_DeleteAllData(void* handle, DWORD kind) {
  DdmAccessRecord* r = local_Record(handle);
  return r ? local_DeleteAllData(r, kind) : DDM_ERR_FAILED;
}
