/*
 * Builds in stages the state that graphics tests run in: model files and a spooler printer, then
 * an engine device, a device context and the objects that context draws with. Each stage uses what
 * the one before produced: test_OpenSampleDevice yields the printer and device that
 * test_EnableSampleContext turns into a context, which test_OpenDrawingObjects then fills.
 * Teardown goes the other way, drawing objects before the device. Output is checked by reading the
 * output file or the log from a position the caller keeps between calls, and the operand helpers
 * spell out the expected bytes.
 */
#include "sample-context.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "drw.h"
#include "gcol.h"
#include "imq.h"
#include "machine-fixture.h"
#include "ost.h"
#include "pws.h"
#include "qjm.h"

namespace {

// The page flag of a side whose set-up went out.
constexpr DWORD kSideSetUp = 0x0004;

}  // namespace

void test_ResetGfxModule() {
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  trc_ResetForTests();
  // Comes last because mod_ResetForTests drops the recorded module. A null name makes
  // GetModuleHandleW return the running executable.
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
}

void test_ShutdownGfxModule() {
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
}

bool test_InstallSampleModel(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root + "/c/drv", ec);
  std::filesystem::directory_iterator models(test_ProgramFolder() + "/models", ec);
  // Judges the listing of the models folder, since the iterator's constructor sets ec anew.
  if (ec) return false;
  for (const auto& entry : models) {
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), root + "/c/drv/" + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
  }
  return true;
}

bool test_InstallModelVariant(const std::string& root, const std::string& folder) {
  bool ok = true;
  for (const char* name : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
    std::error_code ec;
    // The copy stands left of the && so that the second database is still copied after the first
    // one failed; ok keeps the earlier failure.
    ok = std::filesystem::copy_file(test_ProgramFolder() + "/" + folder + "/" + name,
                                    root + "/c/drv/" + name, std::filesystem::copy_options::overwrite_existing, ec) &&
         ok;
  }
  return ok;
}

bool test_InstallBandCodec(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root + "/c/drv", ec);
  std::filesystem::create_directories(root + "/log", ec);
  return std::filesystem::copy_file(test_ProgramFolder() + "/bandcodec.dll", root + "/c/drv/bandcodec.dll",
                                    std::filesystem::copy_options::overwrite_existing, ec);
}

HANDLE test_OpenSamplePrinter(const WCHAR* port) {
  if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", port ? port : u"FILE:", u"c:\\drv\\gfxcore.dll",
                              u"c:\\drv\\ORIMC5.DDD"))
    return nullptr;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer, &defaults)) return nullptr;
  return printer;
}

HANDLE test_AddSamplePrinter(const std::string& root) {
  test_InstallSampleModel(root);
  return test_OpenSamplePrinter();
}

bool test_OpenSampleDevice(const std::string& root, HANDLE* printer, HDEV* device) {
  test_ResetGfxModule();
  *device = nullptr;
  *printer = test_AddSamplePrinter(root);
  // *device is already null here, so the caller can pass both results to test_CloseSampleDevice
  // after a failure at any step.
  if (!*printer) return false;
  InitializeCriticalSection(gfx_DriverDataLock());
  *device = plat_EngCreateDevice();
  return *device != nullptr;
}

void test_CloseSampleDevice(HANDLE printer, HDEV device) {
  if (device) plat_EngDeleteDevice(device);
  // A non-null printer also means that the data lock exists: test_OpenSampleDevice initialises it
  // right after the printer check, even if the device then fails.
  if (printer) {
    DeleteCriticalSection(gfx_DriverDataLock());
    ClosePrinter(printer);
  }
  test_ShutdownGfxModule();
}

PdevContext* test_EnableSampleContext(HANDLE printer, HDEV device) {
  GDIINFO gdi{};
  DEVINFO dev{};
  // The GDIINFO and DEVINFO that the call fills are dropped on return; the handle it gives back is
  // the context pointer itself.
  return reinterpret_cast<PdevContext*>(pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                        reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device,
                                                        nullptr, printer));
}

bool test_SetSetting(PdevContext* context, DDMID id, long value) {
  if (!context) return false;
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  DriverDevmode* devmode = pdev_Devmode(context);
  // Read only to learn the setting's stored type, which the write below needs; the current value
  // is not used. A setting that cannot be read is not written.
  if (fmap_GetValue(id, devmode, context->printerData, &type, &size, current) != 0) return false;
  return fmap_SetTyped(devmode, context->printerData, id, type, static_cast<int>(value)) == 0;
}

bool test_OpenDrawingObjects(PdevContext* context, const WCHAR* outputPath, BackendJobBlock* backend) {
  if (!context) return false;
  OutputStream* stream = ost_Create(nullptr);
  if (!stream) return false;
  // Stored before the file is opened, so that test_CloseDrawingObjects can free the stream when a
  // later step fails. The same holds for the writer and the parts after it, which are created
  // straight into the context.
  context->output = stream;
  if (ost_OpenOutputFile(stream, outputPath, nullptr, 1) != 0) return false;
  stream->backend = backend;
  context->writer = pws_Create(context, 1);
  if (!context->writer) return false;
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  if (gcol_CreateContext(&context->colour, &settings, cmn_GetResourceModule(), context->printer) != 0) return false;
  if (gcol_CreateResultCell(&context->colourResult) != 0) return false;
  if (imq_Create(&context->spillFile, &context->imageQueue, nullptr, nullptr) != 0) return false;
  // Sets the flags directly instead of running the document and page start, so drawing code finds
  // a body already begun and the stream holds no start commands from here.
  context->pageState.pageFlags = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | kSideSetUp | DOC_PAGE_BODY_BEGUN;
  drw_ResetClipCache(context);
  return true;
}

void test_CloseDrawingObjects(PdevContext* context) {
  if (!context) return;
  // Parts go in the reverse order of their creation, the output stream last, and each pointer is
  // cleared so that the context keeps no stale one.
  imq_Destroy(context->spillFile, context->imageQueue);
  context->spillFile = nullptr;
  context->imageQueue = nullptr;
  gcol_FreeResultCell(&context->colourResult);
  gcol_DestroyContext(context->colour);
  context->colour = nullptr;
  pws_Destroy(context->writer);
  context->writer = nullptr;
  if (context->output) {
    // The block was handed in by the caller, so it is detached before the stream is freed.
    context->output->backend = nullptr;
    ost_Free(context->output);
  }
  context->output = nullptr;
}

std::string test_TakeOutput(PdevContext* context, const WCHAR* outputPath, size_t* seen) {
  // Pushes buffered bytes into the file first, as the result is read from the file and not from
  // the stream.
  EXPECT_EQ(ost_Flush(context->output), 0);
  char host[1024];
  if (!plat_ToHostPath(outputPath, host, sizeof host)) return "<no path>";
  const std::string all = test_ReadHostFile(host);
  // With *seen at 120 and a file of 150 bytes this gives the last 30. The min covers a file that
  // is now shorter than *seen, where substr would throw; the result is then empty.
  std::string fresh = all.substr(std::min(*seen, all.size()));
  *seen = all.size();
  return fresh;
}

bool test_BuildBandSession(OutputStream* stream, bool initialise) {
  DWORD* counter = &stream->liveAllocations;
  auto* block = static_cast<BackendJobBlock*>(CD_MALLOC(stream, counter, sizeof(BackendJobBlock)));
  if (!block) return false;
  // Attached before it is filled, so a session that stops half-way can still be reached through
  // the stream.
  stream->backend = block;
  block->workAreaSize = HBIF_WORK_AREA_BYTES;
  block->workArea = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_WORK_AREA_BYTES));
  block->workDescriptor = static_cast<HbWorkArea*>(CD_MALLOC(stream, counter, sizeof(HbWorkArea)));
  block->workDescriptor->list = static_cast<HbWorkList*>(CD_MALLOC(stream, counter, sizeof(HbWorkList)));
  block->workDescriptor->node = static_cast<HbWorkNode*>(CD_MALLOC(stream, counter, sizeof(HbWorkNode)));
  const HbifSettingSource none{nullptr, nullptr};
  block->settings = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_SETTINGS_BYTES));
  hbif_FillSettingsRecord(block->settings, none, 0);
  block->printerInfo = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_PRINTER_INFO_BYTES));
  if (hbif_FillPrinterInfo(block->printerInfo, nullptr, u"c:\\drv\\bandcodeI.dll") != 0) return false;
  block->colour = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_COLOUR_BYTES));
  if (hbif_FillColourRecord(block->colour, none) != 0) return false;
  block->raster = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_RASTER_BYTES));
  if (hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp") != 0) return false;
  block->debug = static_cast<BYTE*>(CD_MALLOC(stream, counter, HBIF_DEBUG_BYTES));
  if (hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32") != 0) return false;
  block->jobHeader = static_cast<BYTE*>(CD_MALLOC(stream, counter, 16));
  // A string object rather than a literal, because data() then gives a writable buffer.
  std::u16string path = u"c:\\drv\\bandcodec.dll";
  if (hbif_LoadBackendFromPath(stream, counter, path.data(), &block->functions) != 0) return false;
  // Without initialisation the function table is loaded, but no handle is requested from the back
  // end.
  if (!initialise) return true;
  BYTE resource[HBIF_RESOURCE_BYTES] = {};
  if (hbif_FillResourceRecord(resource, u"c:\\drv\\VTRES.DAT") != 0) return false;
  block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings, block->colour,
                                                   block->debug, resource);
  return block->handle != nullptr;
}

std::vector<std::string> test_NewBandLogLines(const std::string& root, size_t* seen) {
  std::ifstream in(root + "/log/bandcodec.log");
  std::vector<std::string> lines;
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    // n counts skipped lines too, so it ends as the total: with *seen 2 and five lines, the last
    // three are returned and *seen becomes 5. A log that cannot be opened gives no lines and sets
    // *seen to 0.
    if (n++ < *seen) continue;
    const size_t space = line.find(' ');
    // Cuts through the first space, so "12 Open x" becomes "Open x"; a line without a space is
    // kept whole.
    lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  *seen = n;
  return lines;
}

std::string test_U16(unsigned v) {
  // The brace list keeps zero bytes, which a C string would end at: 8 gives the two bytes 00 08.
  // Bits above the low 16 are dropped.
  return std::string{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string test_U32(DWORD v) { return test_U16(v >> 16) + test_U16(v & 0xFFFF); }
std::string test_F(float f) {
  DWORD w = 0;
  // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and goes out as 3F
  // 80 00 00.
  std::memcpy(&w, &f, sizeof w);
  return test_U32(w);
}
std::string test_B(unsigned v) { return std::string(1, static_cast<char>(v)); }

bool test_InstallJobLens(const char* library, bool clientExists) {
  // An existing folder counts as success, so the call can be repeated on one machine root.
  if (!CreateDirectoryW(u"c:\\joblens", nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (clientExists) {
    HANDLE client = CreateFileW(u"c:\\joblens\\client.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (client == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL wrote = WriteFile(client, "x", 1, &written, nullptr);
    // Closed before the write's result is checked, so a failed write leaves no open handle.
    CloseHandle(client);
    if (!wrote) return false;
  }
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, QJM_INSTALL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const char path[] = "c:\\joblens\\client.exe";
  // A null value name sets the key's default value. REG_SZ sizes include the terminating null:
  // sizeof path already counts it, while strlen needs the added 1. The second value is written
  // only if the first succeeded, and the key is closed either way.
  bool ok = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path) == ERROR_SUCCESS &&
            RegSetValueExA(key, "QjmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library),
                           static_cast<DWORD>(std::strlen(library) + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
