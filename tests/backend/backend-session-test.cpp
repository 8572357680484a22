// A back-end session started from a device context of a test model: the
// records built from its settings and driver data, the binding by the name
// of driver-data string 12, HB_Initialize with the six records in their
// order, the end of the session, and the printer handle that follows the
// stream's job.
#include <cstring>
#include <filesystem>
#include <utility>

#include "backend-fixture.h"
#include "common/defaults.h"
#include "common/devmode-save.h"
#include "common/module.h"
#include "common/text.h"
#include "common/values.h"
#include "doc.h"
#include "pdev.h"
#include "sample-context.h"

namespace {

namespace fs = std::filesystem;

// Error reports in the order they arrived, as text and caption. Tests compare the whole list, so
// an extra, missing or reordered report fails them.
std::vector<std::pair<std::u16string, std::u16string>> g_texts;
void local_Observe(const WCHAR* text, const WCHAR* caption) { g_texts.emplace_back(text, caption); }

// Reads up to the first zero byte, so the field must hold one before the record ends.
std::string local_Ansi(const BYTE* field) { return std::string(reinterpret_cast<const char*>(field)); }

// Joins four bytes, low byte first, so the offset needs no alignment. The top byte is widened to
// DWORD before the shift because a value of 0x80 or more would reach the sign bit of an int. Bytes
// 2C 01 00 00 give 0x12C, which is 300.
DWORD local_U32(const BYTE* b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}

// Fixture that keeps each pdev, printer and device it makes, so that TearDown can release them in
// a fixed order even when a test stops half way.
class BackendSessionTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    test_ResetGfxModule();
    std::error_code ec;
    for (const char* folder : {"/models", "/backend-models"}) {
      for (const auto& entry : fs::directory_iterator(test_ProgramFolder() + folder)) {
        if (entry.is_regular_file()) {
          // Both folders are flattened into c/drv, and a file of the second replaces one of the
          // same name from the first. Passing the error code keeps a failed copy from throwing.
          fs::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()),
                        fs::copy_options::overwrite_existing, ec);
        }
      }
    }
    // The stand-in under the names the test models' string 12 turns into.
    for (const char* name : {"VTzd.DLL", "VTXS.DLL", "VT?X.DLL"}) {
      fs::copy_file(test_ProgramFolder() + "/bandcodec.dll", rootPath(std::string("c/drv/") + name), ec);
    }
    // The lock has to exist before a pdev is enabled and outlive the last one, which is why
    // TearDown deletes it only after the pdevs and the device are gone.
    InitializeCriticalSection(gfx_DriverDataLock());
    device_ = plat_EngCreateDevice();
    g_texts.clear();
    hbif_SetErrorObserverForTests(local_Observe);
  }
  // The observer goes first, so reports made while tearing down are not recorded. Pdevs are
  // disabled before the printers they refer to are closed.
  void TearDown() override {
    hbif_SetErrorObserverForTests(nullptr);
    for (auto [pdev, sample] : pdevs_) {
      // context() swapped the model's printer in; the pdev is disabled with the sample handle it
      // was enabled with.
      reinterpret_cast<PdevContext*>(pdev)->printer = sample;
      pdev_DisablePdev(pdev);
    }
    for (HANDLE printer : modelPrinters_) ClosePrinter(printer);
    plat_EngDeleteDevice(device_);
    DeleteCriticalSection(gfx_DriverDataLock());
    test_ShutdownGfxModule();
    BackendTest::TearDown();
  }

  // A device context of the sample printer whose driver data is then read
  // from a printer of the test model, with its output stream on a started
  // spooler job.
  PdevContext* context(const char16_t* model, DWORD* job = nullptr) {
    // Two printers are needed: the pdev is enabled on the sample one, and the model's takes its
    // place afterwards.
    HANDLE sample = openPrinter(u"Sample", u"c:\\drv\\ORIMC5.DDD");
    HANDLE printer = openPrinter(model, (std::u16string(u"c:\\drv\\") + model).c_str());
    if (!sample || !printer) return nullptr;
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV pdev = pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
                                  sizeof dev, &dev, device_, nullptr, sample);
    if (!pdev) return nullptr;
    auto* ctx = reinterpret_cast<PdevContext*>(pdev);
    // Registered before the stream is made, so TearDown still disables the pdev if a later step
    // returns null.
    pdevs_.emplace_back(pdev, sample);
    // From here on, driver data read through the context comes from the model's file.
    ctx->printer = printer;
    if (!ctx->output && ost_CreateForContext(ctx) != 0) return nullptr;
    DWORD ignored = 0;
    // The session takes its printer handle from the stream, so the stream must hold a handle with
    // a started job before hbif_StartSession.
    ctx->output->printer = openJob(job ? job : &ignored);
    return ctx;
  }
  // Opens a printer whose driver data file is the given one. The result of adding it is not
  // checked: a test that calls context() several times adds the sample printer under the same name
  // again, and only the open decides. Returns null if that fails.
  HANDLE openPrinter(const char16_t* name, const char16_t* data) {
    const std::u16string printerName = std::u16string(u"Model ") + name;
    plat_SpoolerAddPrinter(printerName.c_str(), u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", data);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, &defaults)) return nullptr;
    modelPrinters_.push_back(printer);
    return printer;
  }

  bool setByte(PdevContext* ctx, DDMID id, BYTE value) { return setValue(ctx, id, CMN_TYPE_BYTE, value); }
  // Writes a setting and reads it back as the builders see it.
  bool setValue(PdevContext* ctx, DDMID id, WORD type, LONG value) {
    // The value goes into i32 for every type and then into the narrower member for 16-bit and
    // 8-bit types, so the member that fits the type holds it.
    DdmValue v{};
    v.i32 = value;
    if (type == CMN_TYPE_SHORT || type == CMN_TYPE_WORD) v.u16 = static_cast<WORD>(value);
    if (type == CMN_TYPE_BYTE) v.u8 = static_cast<BYTE>(value);
    // A value that was accepted but reads back differently also gives false, so a test cannot go
    // on with a setting the builders would not see.
    return ddm_SetValueChecked(id, pdev_Devmode(ctx), ctx->printerData, -1, type, &v) &&
           pdev_GetEffective(ctx, id) == value;
  }

  // Returns the first HB_Initialize line logged since the last newLines() call, or an empty
  // string. It uses up the new lines, so call it once per session start.
  std::string initializeLine() {
    for (const std::string& line : newLines()) {
      if (line.rfind("HB_Initialize ", 0) == 0) return line;
    }
    return {};
  }

  HDEV device_ = nullptr;
  // Each pdev with the sample printer that TearDown puts back into it.
  std::vector<std::pair<DHPDEV, HANDLE>> pdevs_;
  // Handles of sample and model printers alike, since openPrinter() records each one it opens.
  std::vector<HANDLE> modelPrinters_;
};

}  // namespace

// Follows one session from start to end: the block and its records in memory, then the same
// records as the back end logged them, then the release of everything.
TEST_F(BackendSessionTest, StartBuildsTheRecordsAndInitialisesInOrder) {
  DWORD job = 0;
  PdevContext* ctx = context(u"BACKEND.DDD", &job);
  ASSERT_NE(ctx, nullptr);
  OutputStream* stream = ctx->output;
  ASSERT_EQ(hbif_StartSession(ctx), 0);
  BackendJobBlock* block = stream->backend;
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->handle, nullptr);
  EXPECT_TRUE(g_texts.empty());
  // Block, four work-area blocks, five records and the table; the resource record is gone.
  EXPECT_EQ(stream->liveAllocations, 11u);
  // The descriptor leads to a list whose first node spans the whole work area.
  EXPECT_EQ(block->workDescriptor->list->first, block->workDescriptor->node);
  EXPECT_EQ(block->workDescriptor->node->start, block->workArea);
  EXPECT_EQ(block->workDescriptor->node->size, HBIF_WORK_AREA_BYTES);

  // The printer information: the job's handle and the companion beside the module.
  EXPECT_EQ(local_U32(block->printerInfo, 0), 540u);
  // The record has four bytes for the handle, so only the low 32 bits are compared.
  EXPECT_EQ(local_U32(block->printerInfo, 4), static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(stream->printer)));
  WCHAR folder[HBIF_PATH_LIMIT] = {};
  // This call is given a size in bytes, while GetSystemDirectoryW below takes its limit in
  // characters.
  ASSERT_TRUE(mod_GetDirectory(folder, sizeof folder));
  std::string companion;
  for (const WCHAR* c = folder; *c; ++c) companion += static_cast<char>(*c);
  // The name is appended without a separator, so the module folder must end in a backslash. The
  // system folder below comes without one, and the expected text adds it.
  EXPECT_EQ(local_Ansi(block->printerInfo + 8), companion + "VTIS.DLL");

  // The debug record under the system folder; the raster record's file is gone.
  WCHAR system[HBIF_PATH_LIMIT] = {};
  ASSERT_GT(GetSystemDirectoryW(system, HBIF_PATH_LIMIT), 0u);
  std::string debug;
  for (const WCHAR* c = system; *c; ++c) debug += static_cast<char>(*c);
  EXPECT_EQ(local_Ansi(block->debug + 4), debug + "\\Spool\\Drivers\\w32x86\\3\\VTDBG.tmp");
  // The path stays in the record at byte 32 after the file itself has been removed.
  const std::string temp = local_Ansi(block->raster + 32);
  EXPECT_NE(temp.find("VTP"), std::string::npos) << temp;
  std::u16string wideTemp(temp.begin(), temp.end());
  EXPECT_EQ(GetFileAttributesW(wideTemp.c_str()), INVALID_FILE_ATTRIBUTES);

  // HB_Initialize got raster, printer information, settings, colour, debug and resource records in this order.
  const std::string line = initializeLine();
  ASSERT_FALSE(line.empty());
  // Position of the previous name. Each name has to be found further right than the one before,
  // which proves the order and not just the presence.
  size_t at = 0;
  for (const char* name : {" raster={", " printer={", " settings={", " colour={", " debug={", " resource={"}) {
    const size_t found = line.find(name);
    ASSERT_NE(found, std::string::npos) << name << " in " << line;
    EXPECT_GT(found, at) << name;
    at = found;
  }
  // The resource record: driver-data string 13 in the driver folder.
  WCHAR* resourcePath = ddd_GetDLLName(ctx->printer, 13);
  ASSERT_NE(resourcePath, nullptr);
  BYTE resource[HBIF_RESOURCE_BYTES] = {};
  // The length 264 is 0x108, stored low byte first as 08 01. The path starts at byte 4 and the
  // rest stays zero.
  resource[0] = 0x08;
  resource[1] = 0x01;
  size_t n = 0;
  for (const WCHAR* c = resourcePath; *c; ++c) resource[4 + n++] = static_cast<BYTE>(*c);
  // The string returned by ddd_GetDLLName belongs to the caller.
  cmn_SafeGlobalFree(resourcePath);
  // The log shows the record as a checksum, so the zero bytes after the path have to match too.
  // The first four characters of the block text are cut off before the comparison.
  EXPECT_NE(line.find(" resource={crc=" + backend_Block(resource, sizeof resource).substr(4) + "}"),
            std::string::npos)
      << line;
  // The arrow with its blanks takes four characters, so the last five leave room for a handle of
  // one digit.
  EXPECT_EQ(line.substr(line.size() - 5), " -> " + std::to_string(reinterpret_cast<ULONG_PTR>(block->handle)));

  // The end frees all eleven allocations, the block included, and clears the stream's pointer so
  // that another session can start.
  EXPECT_EQ(hbif_EndSession(stream), 0);
  EXPECT_EQ(stream->liveAllocations, 0u);
  EXPECT_EQ(stream->backend, nullptr);
  EXPECT_TRUE(g_texts.empty());
}

// Word 57 is the paired value of setting 0x1103. Values 1 and 5 have no pair and give 64: the
// lookup test below gets 0 for key 1, so 64 is the fallback of the settings record and not
// something read from the model.
TEST_F(BackendSessionTest, WordFiftySevenComesFromThePairOfTheSetting) {
  PdevContext* ctx = context(u"BACKEND.DDD");
  ASSERT_NE(ctx, nullptr);
  const struct {
    BYTE value;
    DWORD word57;
  } cases[] = {{7, 300}, {9, 400}, {11, 77}, {0, 12}, {1, 64}, {5, 64}};
  for (const auto& c : cases) {
    ASSERT_TRUE(setByte(ctx, 0x1103, c.value)) << int(c.value);
    ASSERT_EQ(pdev_GetEffective(ctx, 0x1103), c.value);
    // The settings record is built at the start of a session, so each value needs a session of its
    // own.
    ASSERT_EQ(hbif_StartSession(ctx), 0) << int(c.value);
    // Words are four bytes wide, so word 57 starts at byte 228.
    EXPECT_EQ(local_U32(ctx->output->backend->settings, 4 * 57), c.word57) << int(c.value);
    EXPECT_NE(initializeLine().find(" w57=" + std::to_string(c.word57) + " "), std::string::npos);
    EXPECT_EQ(hbif_EndSession(ctx->output), 0);
    EXPECT_EQ(ctx->output->liveAllocations, 0u);
  }
  // Two sessions in a row each initialised and finalised once.
  newLines();
  int finalised = 0;
  ASSERT_EQ(hbif_StartSession(ctx), 0);
  ASSERT_EQ(hbif_EndSession(ctx->output), 0);
  ASSERT_EQ(hbif_StartSession(ctx), 0);
  ASSERT_EQ(hbif_EndSession(ctx->output), 0);
  int initialised = 0;
  for (const std::string& line : newLines()) {
    finalised += line.rfind("HB_Finalize ", 0) == 0;
    // A line ending in a 0 handle is a failed start and does not count as initialised.
    initialised += line.rfind("HB_Initialize ", 0) == 0 && line.find(" -> 0") == std::string::npos;
  }
  EXPECT_EQ(finalised, 2);
  EXPECT_EQ(initialised, 2);
  EXPECT_TRUE(g_texts.empty());
}

// Calls the lookup directly, where 0 means that no pair was found. Keys 111, 222 and 300 and the
// negative key must all miss.
TEST_F(BackendSessionTest, PairedValuesOfTheTypeTwentyTwoRecords) {
  DddFile main{};
  DddFile linked{};
  ASSERT_EQ(ddd_OpenFile(u"c:\\drv\\BACKEND.DDD", &main, &linked), DDD_OK);
  const std::pair<LONG, DWORD> cases[] = {
      {7, 300},  // the odd list and the list with a text give no pairs
      {9, 400},  // the first pair with the key
      {11, 77}, {0, 12}, {1, 0}, {111, 0}, {222, 0}, {300, 0}, {-1, 0},
  };
  for (auto [key, value] : cases) EXPECT_EQ(hbif_LookupPairedValue(&main, &linked, key), value) << key;
  ddd_CloseFiles(&main, &linked);
  // Closed files and null pointers count as having no pairs, so a caller may look up without
  // checking first.
  EXPECT_EQ(hbif_LookupPairedValue(&main, &linked, 7), 0u);
  EXPECT_EQ(hbif_LookupPairedValue(nullptr, nullptr, 7), 0u);
  // A model without pair records.
  DddFile none{};
  DddFile noneLinked{};
  ASSERT_EQ(ddd_OpenFile(u"c:\\drv\\NOMARK.DDD", &none, &noneLinked), DDD_OK);
  EXPECT_EQ(hbif_LookupPairedValue(&none, &noneLinked, 0), 0u);
  ddd_CloseFiles(&none, &noneLinked);
}

// Tries models whose driver data names the back end differently. A missing name is reported, yet
// the session starts; a missing string 12 fails the start.
TEST_F(BackendSessionTest, BackendNamesOfTheDriverData) {
  const struct {
    const char16_t* model;
    int start;
    std::vector<std::pair<std::u16string, std::u16string>> texts;
    const char* companion;
  } cases[] = {
      {u"BACKEND.DDD", 0, {}, "VTIS.DLL"},
      {u"NOMARK.DDD", 0, {}, "VTXS.DLL"},
      {u"OTHERMARK.DDD", 0, {{u"bandcodec.DLL Name missing Error!", u"ddd_GetDLLName Error"}}, "VTIX.DLL"},
      {u"NOSTR12.DDD", -1, {}, nullptr},
  };
  for (const auto& c : cases) {
    PdevContext* ctx = context(c.model);
    ASSERT_NE(ctx, nullptr);
    // Drops whatever making the context may have reported, so only the start is compared.
    g_texts.clear();
    EXPECT_EQ(hbif_StartSession(ctx), c.start);
    EXPECT_EQ(g_texts, c.texts);
    if (c.companion) {
      const std::string path = local_Ansi(ctx->output->backend->printerInfo + 8);
      // The folder is left out of the comparison: names such as VTIS.DLL are eight characters
      // long.
      EXPECT_EQ(path.substr(path.size() - 8), c.companion);
    }
    g_texts.clear();
    // The end succeeds after a failed start as well, and frees what that start had built.
    EXPECT_EQ(hbif_EndSession(ctx->output), 0);
    EXPECT_EQ(ctx->output->liveAllocations, 0u);
    EXPECT_TRUE(g_texts.empty());
  }
  // Without string 12 the binding itself reports it.
  PdevContext* ctx = context(u"NOSTR12.DDD");
  ASSERT_NE(ctx, nullptr);
  g_texts.clear();
  DWORD counter = 0;
  HbFunctionTable* table = nullptr;
  // On failure the table stays null and the counter stays 0, so the caller has nothing to release.
  // The caption equals that of the missing name above; only the text differs.
  EXPECT_EQ(hbif_LoadBackend(ctx, &counter, &table), -1);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(counter, 0u);
  EXPECT_EQ(g_texts, (std::vector<std::pair<std::u16string, std::u16string>>{
                         {u"bandcodec.DLL Load Error!", u"ddd_GetDLLName Error"}}));
}

// A start that fails part way leaves its block on the stream, and hbif_EndSession must still be
// called to free it. The null handle in the block tells that there is nothing to finalise.
TEST_F(BackendSessionTest, FailedStartsLeaveWhatTheEndFrees) {
  PdevContext* ctx = context(u"BACKEND.DDD");
  ASSERT_NE(ctx, nullptr);
  // A 0 handle fails the start; nothing is finalised at the end.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), "HB_Initialize * 0\n"));
  EXPECT_EQ(hbif_StartSession(ctx), -1);
  ASSERT_NE(ctx->output->backend, nullptr);
  EXPECT_EQ(ctx->output->backend->handle, nullptr);
  EXPECT_EQ(hbif_EndSession(ctx->output), 0);
  EXPECT_EQ(ctx->output->liveAllocations, 0u);
  for (const std::string& line : newLines()) EXPECT_EQ(line.rfind("HB_Finalize", 0), std::string::npos) << line;
  // Emptying the control file lifts the forced result; otherwise the next start could fail for the
  // wrong reason.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), ""));

  // Without the system folder the debug record fails: the back end is
  // bound but never initialised.
  plat_FailFolderGetters(PLAT_FOLDER_SYSTEM);
  EXPECT_EQ(hbif_StartSession(ctx), -1);
  // Restored before the first ASSERT, which could leave the test and keep the getter failing for
  // later ones.
  plat_FailFolderGetters(0);
  ASSERT_NE(ctx->output->backend, nullptr);
  // The raster record comes before the failing step and is complete. The debug record is already
  // allocated when its path cannot be built, so the end has to free it too.
  EXPECT_NE(ctx->output->backend->raster, nullptr);
  EXPECT_NE(ctx->output->backend->debug, nullptr);
  EXPECT_NE(ctx->output->backend->functions, nullptr);
  EXPECT_EQ(ctx->output->backend->handle, nullptr);
  EXPECT_EQ(hbif_EndSession(ctx->output), 0);
  EXPECT_EQ(ctx->output->liveAllocations, 0u);
  for (const std::string& line : newLines()) EXPECT_EQ(line.find("HB_Initialize"), std::string::npos) << line;

  // No stream or no printer handle: nothing is built.
  HANDLE printer = ctx->output->printer;
  ctx->output->printer = nullptr;
  EXPECT_EQ(hbif_StartSession(ctx), -1);
  // Here no block is left behind, so no hbif_EndSession is needed, unlike after the failures
  // above.
  EXPECT_EQ(ctx->output->backend, nullptr);
  ctx->output->printer = printer;
  EXPECT_EQ(hbif_StartSession(nullptr), -1);
}

// Moves one session through four spooler jobs and checks that each page start carries the handle
// the stream holds at that moment, not the one from the start of the session.
TEST_F(BackendSessionTest, PageStartsCarryTheStreamsCurrentJob) {
  DWORD first = 0;
  PdevContext* ctx = context(u"BACKEND.DDD", &first);
  ASSERT_NE(ctx, nullptr);
  OutputStream* stream = ctx->output;
  ASSERT_EQ(hbif_StartSession(ctx), 0);
  BackendJobBlock* block = stream->backend;
  // Each page record begins with its own length; 48 and 20 fit into the low byte.
  block->pageRecordA[0] = 48;
  block->pageRecordB[0] = 20;
  newLines();
  // Cuts the printer handle out of the first new HB_StartPage line. The searched text is 11
  // characters long, so the number starts 11 further on and ends at the next blank. The words
  // "bad" and "none" can never equal a handle, so they fail the comparison and show why.
  auto pageHandle = [&]() -> std::string {
    for (const std::string& line : newLines()) {
      if (line.rfind("HB_StartPage ", 0) != 0) continue;
      const size_t at = line.find(" P={handle=");
      if (at == std::string::npos) return "bad";
      const size_t from = at + 11;
      return line.substr(from, line.find(' ', from) - from);
    }
    return "none";
  };
  // Runs the four calls in the order the back end needs and stops at the first that fails.
  auto oneJob = [&] {
    return hba_StartJob(stream, 0, 0, 0) == 0 && hba_StartPage(stream) == 0 && hba_EndPage(stream) == 0 &&
           hba_EndJob(stream) == 0;
  };
  ASSERT_TRUE(oneJob());
  EXPECT_EQ(pageHandle(), std::to_string(reinterpret_cast<ULONG_PTR>(stream->printer)));

  // A later job of the document: the record follows the stream's new handle.
  DWORD second = 0;
  HANDLE next = openJob(&second);
  ASSERT_NE(next, nullptr);
  stream->printer = next;
  EXPECT_EQ(hbif_SetPrinterHandle(block, next), 0);
  EXPECT_EQ(local_U32(block->printerInfo, 4), static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(next)));
  ASSERT_TRUE(oneJob());
  EXPECT_EQ(pageHandle(), std::to_string(reinterpret_cast<ULONG_PTR>(next)));
  EXPECT_NE(jobBytes(second).find("HBP BEGIN "), std::string::npos);
  // Searching from offset 1 skips a page that begins at offset 0, so any hit would be a second
  // page.
  EXPECT_EQ(jobBytes(first).find("HBP BEGIN ", 1), std::string::npos) << "one page in the first job";

  // Replayed page records go to the job the stream holds now.
  BYTE recorded[HBIF_PRINTER_INFO_BYTES];
  // This copy keeps the handle of the second job, which is out of date once the stream moves to
  // the third.
  std::memcpy(recorded, block->printerInfo, sizeof recorded);
  DWORD third = 0;
  HANDLE last = openJob(&third);
  ASSERT_NE(last, nullptr);
  stream->printer = last;
  ASSERT_EQ(hba_StartJob(stream, 0, 0, 0), 0);
  ASSERT_EQ(hba_StartPageRecords(stream, block->pageRecordB, recorded, block->pageRecordA), 0);
  EXPECT_EQ(pageHandle(), std::to_string(reinterpret_cast<ULONG_PTR>(last)));
  EXPECT_EQ(hbif_SetPrinterHandle(nullptr, last), -1);
  ASSERT_EQ(hba_EndJob(stream), 0);

  // A further job the stream opens itself: the next page start carries it.
  ASSERT_EQ(ost_OpenPrinterJob(stream, last, nullptr, u"Next", 0), 0);
  // The stream now holds a handle of its own. hbif_SetPrinterHandle is not called this time, so
  // the page start itself has to bring the record up to date.
  ASSERT_NE(stream->printer, last);
  const DWORD fourth = plat_SpoolerGetLastJobId();
  ASSERT_TRUE(oneJob());
  EXPECT_EQ(pageHandle(), std::to_string(reinterpret_cast<ULONG_PTR>(stream->printer)));
  EXPECT_NE(jobBytes(fourth).find("HBP BEGIN "), std::string::npos);
  EXPECT_EQ(local_U32(block->printerInfo, 4), static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(stream->printer)));
  ClosePrinter(stream->printer);
  // Puts the earlier handle back so that the stream does not keep the closed one.
  stream->printer = last;
}

// Runs two sets of settings on one context. They stay in force between sessions, so the second
// case has to set again whatever the first one changed.
TEST_F(BackendSessionTest, RecordsFollowTheJobsSettings) {
  PdevContext* ctx = context(u"BACKEND.DDD");
  ASSERT_NE(ctx, nullptr);
  struct Setting {
    DDMID id;
    WORD type;
    LONG value;
  };
  const struct {
    std::vector<Setting> settings;
    DWORD word24, word40;
    WORD raster, colourClass;
    WORD colourType;
    DWORD selectors[3];
  } cases[] = {
      {{{0x14, CMN_TYPE_SHORT, 600}, {0x15, CMN_TYPE_SHORT, 300}, {0x52D, CMN_TYPE_FLAGS, 1}, {0x516, CMN_TYPE_FLAGS, 1}, {0x10, CMN_TYPE_SHORT, 3}, {0x10E, CMN_TYPE_WORD, 1},
        {0x54B, CMN_TYPE_FLAGS, 1}},
       9, 5, 200, 3, 4, {0x2525, 0x2525, 0x2626}},
      {{{0x14, CMN_TYPE_SHORT, 300}, {0x15, CMN_TYPE_SHORT, 600}, {0x52D, CMN_TYPE_FLAGS, 0}, {0x516, CMN_TYPE_FLAGS, 0}, {0x10, CMN_TYPE_SHORT, 2}, {0x10E, CMN_TYPE_WORD, 0},
        {0x54B, CMN_TYPE_FLAGS, 0}, {0x125, CMN_TYPE_WORD, 1}},
       0, 0, 600, 2, 3, {0x1717, 0x1717, 0x1818}},
  };
  for (const auto& c : cases) {
    for (const Setting& s : c.settings) ASSERT_TRUE(setValue(ctx, s.id, s.type, s.value)) << std::hex << s.id;
    ASSERT_EQ(hbif_StartSession(ctx), 0);
    const BackendJobBlock* b = ctx->output->backend;
    EXPECT_EQ(local_U32(b->settings, 4 * 24), c.word24);
    EXPECT_EQ(local_U32(b->settings, 4 * 40), c.word40);
    auto word = [&](size_t at) { return b->raster[at] | b->raster[at + 1] << 8; };
    // Eight 16-bit words from byte 16 to byte 30. The first two settings of a case are used by
    // position, so 0x14 and 0x15 must stay in front: in the first case bytes 20 and 22 hold 600
    // and 300, and bytes 24 and 26 both hold 200.
    const int expected[8] = {600, 600, c.settings[0].value, c.settings[1].value, c.raster, c.raster, 7200, 21260};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(word(16 + 2 * i), expected[i]) << "raster byte " << 16 + 2 * i;
    EXPECT_EQ(b->raster[292] | b->raster[293] << 8, c.colourClass);
    EXPECT_EQ(b->colour[54] | b->colour[55] << 8, c.colourType);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(local_U32(b->colour, 56 + 4 * i), c.selectors[i]) << i;
    }
    // The records the back end got are these.
    const std::string line = initializeLine();
    // The closing blank keeps a value such as 5 from matching 50.
    EXPECT_NE(line.find("w24=" + std::to_string(c.word24) + " w40=" + std::to_string(c.word40) + " "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(" class=" + std::to_string(c.colourClass) + " "), std::string::npos) << line;
    EXPECT_EQ(hbif_EndSession(ctx->output), 0);
  }
}

TEST_F(BackendSessionTest, FreeingTheStreamEndsItsSession) {
  PdevContext* ctx = context(u"BACKEND.DDD");
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(hbif_StartSession(ctx), 0);
  newLines();
  OutputStream* stream = ctx->output;
  // Cleared before the free, so that disabling the pdev in TearDown does not reach the freed
  // stream.
  ctx->output = nullptr;
  EXPECT_EQ(ost_Free(stream), 0);
  // Compares all new lines, so the free must finalise exactly once and log nothing else.
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_Finalize -> 0"});
  EXPECT_TRUE(g_texts.empty());
}
