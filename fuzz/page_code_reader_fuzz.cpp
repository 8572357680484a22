// Fuzz target of the command reader. A stored side is outside input once a
// crashed job has left its work file behind. The first input byte picks
// the chunk size (bits 1-7 scaled to 1 to 1,024) and whether a record sits
// between the two halves of the rest (bit 0); the rest is one side's
// command data. The side is recorded through the page store into a real
// work file and played with pcr_Play into the back-end stand-in, which
// runs quietly. Every play must answer 0, -1, -3 or -4 and give back every
// temporary block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doc.h"
#include "hba.h"
#include "hbif.h"
#include "ost.h"
#include "pcr.h"
#include "platform/platform.h"
#include "wkf.h"
#include "fuzz-machine.h"

namespace {

OutputStream* g_stream = nullptr;
HANDLE g_printer = nullptr;
std::string g_root;

// Ends the session and the job and removes the machine root at exit.
void local_Stop() {
  if (g_stream) {
    hbif_EndSession(g_stream);
    ost_Free(g_stream);
    g_stream = nullptr;
  }
  if (g_printer) {
    EndDocPrinter(g_printer);
    ClosePrinter(g_printer);
    g_printer = nullptr;
  }
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

template <class T>
T* local_Block(DWORD size) {
  return static_cast<T*>(CD_MALLOC(g_stream, &g_stream->liveAllocations, size));
}

// One session on a spooler job for the whole run, as a document start builds it.
void local_StartSession() {
  const char16_t* printerName = u"Fuzz QRN";
  if (!plat_SpoolerAddPrinter(printerName, u"VT QRN Driver", u"LPT1:", u"c:\\drv\\gfxcore.dll", nullptr)) abort();
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) abort();
  DOC_INFO_1W info{const_cast<LPWSTR>(u"fuzz"), nullptr, const_cast<LPWSTR>(u"RAW")};
  g_printer = printer;
  if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info))) abort();
  g_stream = ost_Create(nullptr);
  if (!g_stream || ost_Open(g_stream, printer, nullptr, u"fuzz", 0) != 0) abort();
  auto* block = local_Block<BackendJobBlock>(sizeof(BackendJobBlock));
  if (!block) abort();
  g_stream->backend = block;
  HbifSettingSource none{nullptr, nullptr};
  block->settings = local_Block<BYTE>(HBIF_SETTINGS_BYTES);
  block->printerInfo = local_Block<BYTE>(HBIF_PRINTER_INFO_BYTES);
  block->colour = local_Block<BYTE>(HBIF_COLOUR_BYTES);
  block->raster = local_Block<BYTE>(HBIF_RASTER_BYTES);
  block->debug = local_Block<BYTE>(HBIF_DEBUG_BYTES);
  if (!block->settings || !block->printerInfo || !block->colour || !block->raster || !block->debug) abort();
  hbif_FillSettingsRecord(block->settings, none, 0);
  if (hbif_FillPrinterInfo(block->printerInfo, printer, u"c:\\drv\\bandcodeI.dll") != 0 ||
      hbif_FillColourRecord(block->colour, none) != 0 ||
      hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp") != 0 ||
      hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32") != 0)
    abort();
  block->pageRecordA[0] = 48;
  block->pageRecordB[0] = 20;
  std::u16string path = u"c:\\drv\\bandcodec.dll";
  if (hbif_LoadBackendFromPath(g_stream, &g_stream->liveAllocations, path.data(), &block->functions) != 0) abort();
  BYTE resource[HBIF_RESOURCE_BYTES] = {};
  if (hbif_FillResourceRecord(resource, u"c:\\drv\\VTRES.DAT") != 0) abort();
  block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings,
                                                   block->colour, block->debug, resource);
  if (!block->handle) abort();
}

bool local_Allowed(int result) { return result == 0 || result == -1 || result == -3 || result == -4; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz_MakeMachineRoot("page-code-fuzz");
  CreateDirectoryW(u"c:\\drv", nullptr);
  CreateDirectoryW(u"c:\\temp", nullptr);
  // The fuzz programs live in bin/fuzz, the stand-in in bin.
  if (!fuzz_CopyFromProgram(u"bandcodec.dll", u"c:\\drv\\bandcodec.dll", {u"..\\", u""})) abort();
  fuzz_QuietBandCodec();
  local_StartSession();
  // After the stand-in was loaded: its own state is torn down after this.
  atexit(local_Stop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const DWORD chunk = 1 + (static_cast<DWORD>(data[0] >> 1) * 1023) / 127;
  const bool withRecord = (data[0] & 1) != 0;
  const BYTE* commands = data + 1;
  const DWORD length = static_cast<DWORD>(size - 1);
  const DWORD half = withRecord ? length / 2 : length;
  const DWORD start = g_stream->liveAllocations;

  if (ost_BeginStore(g_stream, 0, PST_ENTRY_BYTES, 1) != 0) abort();
  if (ost_BeginSideRecord(g_stream, 0) != 0) abort();
  if (half && ost_Write(g_stream, half, commands) != static_cast<int>(half)) abort();
  if (withRecord) {
    const BYTE body[24] = {};
    if (ost_WriteRecord(g_stream, OST_RECORD_TRANSFORM, sizeof body, body) != 0) abort();
    if (length > half && ost_Write(g_stream, length - half, commands + half) != static_cast<int>(length - half))
      abort();
  }
  if (ost_EndSideRecord(g_stream) != 0) abort();

  std::vector<BYTE> buffer(chunk);
  if (ost_BeginSideRead(g_stream, 0) != 0) abort();
  int result = pcr_Play(g_stream, chunk, buffer.data());
  if (!local_Allowed(result)) abort();
  if (result == 0 && withRecord) {
    // The replay reads the record and plays on; a reader that stopped
    // anywhere but at the header makes the header read fail.
    RecordHeader header{};
    if (ost_ReadRecordHeader(g_stream, &header) != 0) abort();
    BYTE body[24];
    if (ost_ReadRecordBody(g_stream, header.length, body) != 0) abort();
    result = pcr_Play(g_stream, chunk, buffer.data());
    if (!local_Allowed(result)) abort();
  }
  if (g_stream->liveAllocations != start) abort();
  hba_FreePending(g_stream);
  ost_EndStore(g_stream);
  return 0;
}
