// The start of a back-end session: the session block with its work area,
// the records built from the job's settings and the driver data, the
// binding of the back end and its initialisation.
#include <cstring>
#include <vector>

#include "common/devmode-save.h"
#include "common/devmode.h"
#include "common/module.h"
#include "common/session.h"
#include "common/text.h"
#include "doc.h"
#include "hbif.h"
#include "ost.h"
#include "wkf.h"

namespace {

// Driver-data strings (table 35) of the back end and its resource file.
constexpr DWORD HBIF_STRING_BACKEND = 12;
constexpr DWORD HBIF_STRING_RESOURCE = 13;
constexpr DWORD HBIF_DRIVER_STRINGS_TABLE = 35;
// The setting whose value the type-22 records pair with word 57.
constexpr DDMID HBIF_PAIRED_SETTING = 0x1103;
constexpr DWORD HBIF_PAIRED_RECORD_TYPE = 22;

DWORD* local_Counter(PdevContext* context) { return &context->output->liveAllocations; }

BYTE* local_Take(PdevContext* context, DWORD size) {
  return static_cast<BYTE*>(CD_MALLOC(context->output, local_Counter(context), size));
}

bool local_IsPlainName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  if ((name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0)) return false;
  for (const WCHAR* c = name; *c; ++c) {
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  }
  return true;
}

size_t local_Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// A typed value of the value list as a 32-bit number; false for a kind
// that holds no number (a text, a table, a block).
bool local_Number(WORD type, DWORD size, const void* value, LONG* out) {
  if (!value) return false;
  const auto* b = static_cast<const BYTE*>(value);
  switch (type) {
    case 1:
    case 4:
    case 5:
    case 10:
      if (size < 4) return false;
      *out = static_cast<LONG>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<DWORD>(b[3]) << 24);
      return true;
    case 2:
      if (size < 2) return false;
      *out = static_cast<SHORT>(b[0] | b[1] << 8);
      return true;
    case 3:
      if (size < 2) return false;
      *out = static_cast<WORD>(b[0] | b[1] << 8);
      return true;
    case 8:
      if (size < 1) return false;
      *out = b[0];
      return true;
    default:
      return false;
  }
}

// The pairs of one record: found (true) with *value when a pair's key matches.
bool local_FindInRecord(const DddRecord* record, LONG key, DWORD* value) {
  DWORD count = 0;
  if (ddd_GetValueListCount(record, &count) != DDD_OK || count % 2 != 0) return false;
  // The whole list must read before any pair counts; entries count from 1.
  std::vector<LONG> numbers(count);
  for (DWORD i = 0; i < count; ++i) {
    WORD type = 0;
    DWORD size = 0;
    const void* data = nullptr;
    if (ddd_GetValueListEntry(record, i + 1, &type, &size, &data) != DDD_OK ||
        !local_Number(type, size, data, &numbers[i])) {
      return false;
    }
  }
  for (DWORD i = 0; i < count; i += 2) {
    if (numbers[i + 1] == key) {
      *value = static_cast<DWORD>(numbers[i]);
      return true;
    }
  }
  return false;
}

// Driver-data string n of the context's printer, or null (free with ddd_FreeMemory).
WCHAR* local_DriverString(PdevContext* context, DWORD n) {
  DdmSession* session = doc_PrinterSession(context);
  if (!session) return nullptr;
  WCHAR* text = nullptr;
  if (ddd_ReadTableString(&session->main, HBIF_DRIVER_STRINGS_TABLE, static_cast<int>(n), &text) != DDD_OK) {
    ddd_FreeMemory(text);
    text = nullptr;
  }
  return text;
}

}  // namespace

// hbif_DriverFilePath: see the header.
WCHAR* hbif_DriverFilePath(PdevContext* context, DWORD n) {
  if (!context || !context->printer) return nullptr;
  DdmSession* session = doc_PrinterSession(context);
  if (!session) return nullptr;
  WCHAR* name = nullptr;
  if (ddd_ReadTableString(&session->main, HBIF_DRIVER_STRINGS_TABLE, static_cast<int>(n), &name) != DDD_OK ||
      !local_IsPlainName(name)) {
    ddd_FreeMemory(name);
    return nullptr;
  }
  WCHAR* directory = dm_GetDriverDirectory(context->printer);
  WCHAR* path = nullptr;
  if (directory) {
    const size_t dirChars = local_Length(directory), nameChars = local_Length(name);
    path = static_cast<WCHAR*>(GlobalAlloc(GPTR, (dirChars + nameChars + 1) * sizeof(WCHAR)));
    if (path) {
      memcpy(path, directory, dirChars * sizeof(WCHAR));
      memcpy(path + dirChars, name, nameChars * sizeof(WCHAR));
    }
  }
  cmn_SafeGlobalFree(directory);
  ddd_FreeMemory(name);
  return path;
}

// hbif_LookupPairedValue: the value the installed-option records pair with a key.
// Each type-22 record's value list is read as consecutive {value, key} pairs
// (two value holders of 8 bytes, 16 bytes a pair); a list with an odd number
// of values, or one holding a value that is not a number, gives no pairs.
// main, linked (null or closed: 0), key. Returns the value of the first pair with that key, or 0.
DWORD hbif_LookupPairedValue(DddFile* main, DddFile* linked, LONG key) {
  if (!main || !main->open) return 0;
  const DWORD records = ddd_GetTypeCount(main, HBIF_PAIRED_RECORD_TYPE);
  for (DWORD i = 1; i <= records; ++i) {
    DddRecord* record = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, main, linked, HBIF_PAIRED_RECORD_TYPE, i, &record) != DDD_OK) continue;
    DWORD value = 0;
    const bool found = local_FindInRecord(record, key, &value);
    ddd_FreeRecord(&record, HBIF_PAIRED_RECORD_TYPE);
    if (found) return value;
  }
  return 0;
}

// hbif_MakeSettingsRecord: the settings record of the job.
// context (null or no stream: -1), block (null: -1). Returns 0 or -1.
int hbif_MakeSettingsRecord(PdevContext* context, BackendJobBlock* block) {
  if (!context || !context->output || !block) return -1;
  block->settings = local_Take(context, HBIF_SETTINGS_BYTES);
  if (!block->settings) return -1;
  // The printer's database, as for the driver-data strings.
  DWORD paired = 0;
  const LONG key = pdev_GetEffective(context, HBIF_PAIRED_SETTING);
  if (DdmSession* session = doc_PrinterSession(context))
    paired = hbif_LookupPairedValue(&session->main, &session->linked, key);
  hbif_FillSettingsRecord(block->settings, hbif_ContextSource(context), paired);
  return 0;
}

// hbif_MakePrinterInfo: the printer information with the companion file of the back end.
// context (null, no stream or no string 12: -1), block (null: -1). Returns 0, or -1 (also for a path of 260 bytes).
int hbif_MakePrinterInfo(PdevContext* context, BackendJobBlock* block) {
  if (!context || !context->output || !block) return -1;
  block->printerInfo = local_Take(context, HBIF_PRINTER_INFO_BYTES);
  if (!block->printerInfo) return -1;
  WCHAR* name = local_DriverString(context, HBIF_STRING_BACKEND);
  // The name joins the module's folder: a path in it is refused.
  if (!local_IsPlainName(name)) {
    ddd_FreeMemory(name);
    return -1;
  }
  hbif_RewriteCompanionName(name);
  WCHAR path[HBIF_PATH_LIMIT * 2] = {};
  int result = -1;
  if (mod_GetDirectory(path, sizeof path)) {
    const size_t used = local_Length(path);
    const size_t add = local_Length(name);
    if (used + add + 1 <= std::size(path)) {
      std::memcpy(path + used, name, add * sizeof(WCHAR));
      path[used + add] = 0;
      result = hbif_FillPrinterInfo(block->printerInfo, context->output->printer, path);
    }
  }
  ddd_FreeMemory(name);
  return result;
}

// hbif_MakeColourRecord: the colour record of the job's settings.
// context (null or no stream: -1), block (null: -1). Returns 0, or -1 (no block, or an index out of range).
int hbif_MakeColourRecord(PdevContext* context, BackendJobBlock* block) {
  if (!context || !context->output || !block) return -1;
  block->colour = local_Take(context, HBIF_COLOUR_BYTES);
  if (!block->colour) return -1;
  return hbif_FillColourRecord(block->colour, hbif_ContextSource(context));
}

// hbif_MakeRasterFormat: the raster format with a fresh temporary name whose file is deleted at once.
// context (null or no stream: -1), block (null: -1). Returns 0 or -1.
int hbif_MakeRasterFormat(PdevContext* context, BackendJobBlock* block) {
  if (!context || !context->output || !block) return -1;
  block->raster = local_Take(context, HBIF_RASTER_BYTES);
  if (!block->raster) return -1;
  WCHAR name[MAX_PATH] = {};
  if (!spf_MakeTempFileName(name)) return -1;
  // Only the name is handed over.
  DeleteFileW(name);
  return hbif_FillRasterFormat(block->raster, hbif_ContextSource(context), name);
}

// hbif_MakeDebugRecord: the debug-file record under the system folder.
// context (null or no stream: -1), block (null: -1). Returns 0, or -1 (no folder, or a path of 260 bytes).
int hbif_MakeDebugRecord(PdevContext* context, BackendJobBlock* block) {
  if (!context || !context->output || !block) return -1;
  block->debug = local_Take(context, HBIF_DEBUG_BYTES);
  if (!block->debug) return -1;
  WCHAR folder[HBIF_PATH_LIMIT] = {};
  const UINT n = GetSystemDirectoryW(folder, HBIF_PATH_LIMIT);
  if (n == 0 || n >= HBIF_PATH_LIMIT) return -1;
  return hbif_FillDebugRecord(block->debug, folder);
}

// hbif_MakeWorkArea: the 1 MiB work area and its one-node descriptor.
// stream (null: -1), block (null: -1). Returns 0 or -1 (the blocks taken stay in the block).
int hbif_MakeWorkArea(OutputStream* stream, BackendJobBlock* block) {
  if (!stream || !block) return -1;
  DWORD* counter = &stream->liveAllocations;
  block->workAreaSize = HBIF_WORK_AREA_BYTES;
  block->workArea = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_WORK_AREA_BYTES));
  if (!block->workArea) return -1;
  auto* descriptor = static_cast<HbWorkArea*>(CD_MALLOC(stream, counter, sizeof(HbWorkArea)));
  if (!descriptor) return -1;
  block->workDescriptor = descriptor;
  descriptor->list = static_cast<HbWorkList*>(CD_MALLOC(stream, counter, sizeof(HbWorkList)));
  descriptor->node = static_cast<HbWorkNode*>(CD_MALLOC(stream, counter, sizeof(HbWorkNode)));
  if (!descriptor->list || !descriptor->node) return -1;
  descriptor->node->start = block->workArea;
  descriptor->node->size = block->workAreaSize;
  descriptor->list->first = descriptor->node;
  descriptor->list->count = 1;
  return 0;
}

// hbif_Initialize: makes the resource-file record and initialises the back end with the six records.
// context (null or no stream: -1), block (null, or no bound table: -1). Returns 0, or -1 (also for a 0 handle).
int hbif_Initialize(PdevContext* context, BackendJobBlock* block) {
  if (!context || !context->output || !block || !block->functions) return -1;
  WCHAR* path = hbif_DriverFilePath(context, HBIF_STRING_RESOURCE);
  if (!path) return -1;
  BYTE* resource = local_Take(context, HBIF_RESOURCE_BYTES);
  int result = -1;
  if (resource && hbif_FillResourceRecord(resource, path) == 0) {
    block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings,
                                                     block->colour, block->debug, resource);
    result = block->handle ? 0 : -1;
  }
  CD_FREE(context->output, local_Counter(context), resource);
  cmn_SafeGlobalFree(path);
  return result;
}

// hbif_StartSession: starts the back end for the document: block, records, binding, initialisation.
// context (null, no stream or no printer handle: -1). Returns 0, or -1 (what was built stays until hbif_EndSession).
int hbif_StartSession(PdevContext* context) {
  if (!context || !context->output || !context->output->printer) return -1;
  OutputStream* stream = context->output;
  // A session left from an earlier document is ended, not leaked.
  if (stream->backend) hbif_EndSession(stream);
  stream->liveAllocations = 0;
  auto* block = static_cast<BackendJobBlock*>(CD_MALLOC(stream, &stream->liveAllocations, sizeof(BackendJobBlock)));
  if (!block) return -1;
  stream->backend = block;
  block->pendingKind = 0;
  block->runWord = 0;
  if (hbif_MakeWorkArea(stream, block) != 0) return -1;
  if (hbif_MakeSettingsRecord(context, block) != 0) return -1;
  if (hbif_MakePrinterInfo(context, block) != 0) return -1;
  if (hbif_LoadBackend(context, &stream->liveAllocations, &block->functions) != 0) return -1;
  if (hbif_MakeColourRecord(context, block) != 0) return -1;
  if (hbif_MakeRasterFormat(context, block) != 0) return -1;
  if (hbif_MakeDebugRecord(context, block) != 0) return -1;
  return hbif_Initialize(context, block);
}

// hbif_SetPrinterHandle: puts the stream's current printer handle into bytes 4-7 of the printer information.
// block (null or without the record: -1), printer. Returns 0 or -1.
int hbif_SetPrinterHandle(BackendJobBlock* block, HANDLE printer) {
  if (!block || !block->printerInfo) return -1;
  const auto value = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer));
  for (int i = 0; i < 4; ++i) block->printerInfo[4 + i] = static_cast<BYTE>(value >> (8 * i));
  return 0;
}
