// Record and replay of the page command stream against direct printing: N
// pages (1, 10, 50, 200) of a fixed mix of clips, integer and float paths,
// Beziers, solid, hatch and mask patterns, a 256 x 256 24-bit image (its
// rows in one block, as the driver's image drawing sends them) and a
// device-font block, into the back-end stand-in running quietly (back end 0)
// and into the do-nothing back end (1). "Direct" writes them in mode 1;
// "RecordReplay" records each page as a side of a work file (mode 2) and
// plays every side back with pcr_Play; the floor is a memcpy of the bytes
// recorded for N pages. Counters: time per page and recorded bytes per page;
// the table at the end gives record + replay over direct for each N and back
// end, the floor over direct, and the share of record + replay that is the
// store's fixed cost (its work file made, listed in the registry, deleted
// and unlisted), with the list's own part of that cost. The paired rows time record + replay of 10,
// 50 and 200 pages in interleaved rounds against direct printing and against
// the file-system floor (direct printing plus writing the bytes the pages
// record to a file and reading them back once), on the do-nothing back end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench-report.h"
#include "bench-rounds.h"
#include "hba.h"
#include "hbif.h"
#include "ost.h"
#include "pcr.h"
#include "pcw.h"
#include "platform/platform.h"
#include "wkf.h"

namespace {

struct BenchSession {
  bool ready = false;
  OutputStream* stream = nullptr;
  std::string root;
};

std::string g_root;
// Back ends by argument: the stand-in, then the do-nothing one.
constexpr const char16_t* kBackends[] = {u"bandcodec.dll", u"nullcodec.dll"};
double g_recordedBytesPerPage = 0;

void local_RemoveRoot() {
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

std::u16string local_ProgramFolder() {
  WCHAR path[1024] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, 1024);
  std::u16string p(path, n < 1024 ? n : 0);
  size_t slash = p.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : p.substr(0, slash + 1);
}

template <class T>
T* local_Block(OutputStream* stream, DWORD size) {
  return static_cast<T*>(CD_MALLOC(stream, &stream->liveAllocations, size));
}

bool local_Machine() {
  static bool ready = [] {
    const char* tmp = getenv("TMPDIR");
    g_root = std::string(tmp && *tmp ? tmp : "/tmp") + "/page-stream-bench-" + std::to_string(GetCurrentProcessId());
    if (!plat_SetMachineRoot(g_root.c_str())) return false;
    atexit(local_RemoveRoot);
    CreateDirectoryW(u"c:\\drv", nullptr);
    for (const char16_t* backend : kBackends) {
      if (!CopyFileW((local_ProgramFolder() + backend).c_str(), (std::u16string(u"c:\\drv\\") + backend).c_str(),
                     FALSE))
        return false;
    }
    return true;
  }();
  return ready;
}

bool local_Start(BenchSession& s, const char16_t* backend) {
  if (!local_Machine()) return false;
  s.root = g_root;
  const std::string log = s.root + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(log, ignored);
  FILE* control = fopen((log + "/bandcodec.ctl").c_str(), "wb");
  if (!control) return false;
  fputs("quiet\n", control);
  fclose(control);
  const char16_t* name = u"Bench QRN";
  if (!plat_SpoolerAddPrinter(name, u"VT QRN Driver", u"LPT1:", u"c:\\drv\\gfxcore.dll", nullptr)) return false;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr)) return false;
  DOC_INFO_1W info{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
  if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info))) return false;
  OutputStream* stream = ost_Create(nullptr);
  if (!stream || ost_Open(stream, printer, nullptr, u"bench", 0) != 0) return false;
  s.stream = stream;
  auto* block = local_Block<BackendJobBlock>(stream, sizeof(BackendJobBlock));
  if (!block) return false;
  stream->backend = block;
  HbifSettingSource none{nullptr, nullptr};
  block->settings = local_Block<BYTE>(stream, HBIF_SETTINGS_BYTES);
  block->printerInfo = local_Block<BYTE>(stream, HBIF_PRINTER_INFO_BYTES);
  block->colour = local_Block<BYTE>(stream, HBIF_COLOUR_BYTES);
  block->raster = local_Block<BYTE>(stream, HBIF_RASTER_BYTES);
  block->debug = local_Block<BYTE>(stream, HBIF_DEBUG_BYTES);
  if (!block->settings || !block->printerInfo || !block->colour || !block->raster || !block->debug) return false;
  hbif_FillSettingsRecord(block->settings, none, 0);
  if (hbif_FillPrinterInfo(block->printerInfo, printer, u"c:\\drv\\bandcodeI.dll") != 0 ||
      hbif_FillColourRecord(block->colour, none) != 0 ||
      hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp") != 0 ||
      hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32") != 0)
    return false;
  block->pageRecordA[0] = 48;
  block->pageRecordB[0] = 20;
  std::u16string path = std::u16string(u"c:\\drv\\") + backend;
  if (hbif_LoadBackendFromPath(stream, &stream->liveAllocations, path.data(), &block->functions) != 0) return false;
  BYTE resource[HBIF_RESOURCE_BYTES] = {};
  if (hbif_FillResourceRecord(resource, u"c:\\drv\\VTRES.DAT") != 0) return false;
  block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings, block->colour,
                                                   block->debug, resource);
  return block->handle != nullptr;
}

BenchSession& local_Session(long backend) {
  static BenchSession sessions[2];
  static bool started[2] = {false, false};
  const size_t b = backend == 1 ? 1 : 0;
  if (!started[b]) {
    started[b] = true;
    sessions[b].ready = local_Start(sessions[b], kBackends[b]);
  }
  return sessions[b];
}

struct PageData {
  std::vector<POINTL> lines;
  std::vector<POINTL> fixedLines;
  std::vector<POINTL> bezier;
  std::vector<BYTE> maskRows;
  std::vector<BYTE> pixels;
  std::vector<BYTE> font;
};

const PageData& local_Data() {
  static const PageData data = [] {
    PageData d;
    for (LONG i = 0; i < 64; ++i) d.lines.push_back({100 + 7 * i, 200 + (i % 9) * 11});
    for (LONG i = 0; i < 64; ++i) d.fixedLines.push_back({1600 + 113 * i, 3200 + (i % 5) * 37});
    for (LONG i = 0; i < 3 * 16; ++i) d.bezier.push_back({16 * i + 3, 16 * (i % 7) - 5});
    d.maskRows.resize(8 * 8 / 8);
    for (size_t i = 0; i < d.maskRows.size(); ++i) d.maskRows[i] = static_cast<BYTE>(0xA5 ^ i);
    d.pixels.resize(256 * 256 * 3);
    for (size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = static_cast<BYTE>(i * 31 + (i >> 9));
    d.font.resize(512);
    d.font[4] = 0x00;
    d.font[5] = 0x02;  // total size 512, little-endian
    for (size_t i = 8; i < d.font.size(); ++i) d.font[i] = static_cast<BYTE>(i);
    return d;
  }();
  return data;
}

// One page of the fixed mix; false when a writer failed.
bool local_Page(OutputStream* s) {
  const PageData& d = local_Data();
  static const float axis[6] = {1, 0, 0, 1, 0, 0};
  bool ok = pcw_StartPage(s) == 0;
  ok = ok && pcw_SetAxis(s, axis) == 0;
  for (int k = 0; k < 4; ++k) {
    ok = ok && pcw_InitClip(s) == 0;
    ok = ok && pcw_SetRectangleClip(s, 10 * k, 20 * k, 4000 + k, 6000 - k) == 0;
    ok = ok && pcw_SetRectangleClipF(s, 0.5f * k, 1.5f, 40000.5f, 60000.25f) == 0;
    ok = ok && pcw_SetSolidColor(s, 1, 4, 0x102030u * static_cast<DWORD>(k + 1)) == 0;
    ok = ok && pcw_InitPath(s) == 0;
    ok = ok && pcw_MovePoint(s, 100 + k, 200) == 0;
    ok = ok && pcw_AddLinePath(s, static_cast<DWORD>(d.lines.size()), d.lines.data()) == 0;
    ok = ok && pcw_MovePointF(s, 1.0625f * k, 2.5f) == 0;
    ok = ok && pcw_AddLinePathF(s, static_cast<DWORD>(d.fixedLines.size()), d.fixedLines.data()) == 0;
    ok = ok && pcw_AddBezierPath(s, static_cast<DWORD>(d.bezier.size() / 3), d.bezier.data()) == 0;
    ok = ok && pcw_ClosePath(s) == 0;
    ok = ok && pcw_DrawPath(s) == 0;
    ok = ok && pcw_SetColorParameter(s, 0, 4, 1, 0xFFFFFF) == 0;
    ok = ok && pcw_SetHatchPattern(s, 0, 0, 1, 3, 0x40, 0x21) == 0;
    ok = ok && pcw_DrawRectangle(s, 10, 10, 300, 400) == 0;
    ok = ok && pcw_SetMaskPattern(s, 0, 0, 1, 4, 0x00FF00, 8, 8, d.maskRows.data()) == 0;
    ok = ok && pcw_DrawRectangleF(s, 10.5f, 10, 300, 400.5f) == 0;
  }
  ImageDescriptor image{};
  image.x = 100;
  image.y = 100;
  image.transform[0] = 1;
  image.transform[3] = 1;
  image.width = 256;
  image.height = 256;
  image.maskKind = 1;
  image.sourceKind = 2;
  image.pixelFormat = 4;
  image.formatByte = 1;
  image.bitsPerComponent = 8;
  image.dataKind = 1;
  image.imageBytes = static_cast<DWORD>(d.pixels.size());
  ok = ok && pcw_DrawImage(s, &image) == 0;
  // The rows follow in one block, as the driver's image drawing writes them
  // (the whole source's rows in one call after the image command).
  ok = ok && pcw_WriteImageRows(s, d.pixels.data(), static_cast<DWORD>(d.pixels.size())) == 0;
  ok = ok && pcw_DrawDataFontF(s, 300.0f, 500.0f, d.font.data()) == 0;
  ok = ok && pcw_EndPage(s) == 0;
  ok = ok && pcw_ShowPage(s) == 0;
  return ok;
}

// One job of pages printed directly.
bool local_DirectJob(OutputStream* s, long pages) {
  bool ok = pcw_StartJob(s, 0x40, 0, 0) == 0;
  for (long p = 0; ok && p < pages; ++p) ok = local_Page(s);
  return pcw_EndJob(s) == 0 && ok;
}

// One job whose pages are recorded as sides of the work file and played
// back; *recorded gets the bytes the pages took in the work file.
bool local_RecordReplayJob(OutputStream* s, long pages, std::vector<BYTE>& chunk, double* recorded) {
  bool ok = pcw_StartJob(s, 0x40, 0, 0) == 0;
  ok = ok && ost_BeginStore(s, 0, PST_ENTRY_BYTES, 8) == 0;
  for (long p = 0; ok && p < pages; ++p) {
    ok = ost_BeginSideRecord(s, static_cast<WORD>(p)) == 0;
    ok = ok && local_Page(s);
    ok = ost_EndSideRecord(s) == 0 && ok;
  }
  if (recorded) *recorded = static_cast<double>(wkf_Size(&s->workFile));
  for (long p = 0; ok && p < pages; ++p) {
    ok = ost_BeginSideRead(s, static_cast<WORD>(p)) == 0;
    ok = ok && pcr_Play(s, PCR_CHUNK_BYTES, chunk.data()) == 0;
    RecordHeader header{};
    ok = ok && ost_ReadRecordHeader(s, &header) == OST_SIDE_END;
  }
  ok = ost_EndStore(s) == 0 && ok;
  return pcw_EndJob(s) == 0 && ok;
}

// The bytes written to a new file, read back whole in 64 KB blocks and the
// file deleted: what storing the pages costs the file system at least.
bool local_FileRoundTrip(const std::string& path, const std::vector<BYTE>& bytes, std::vector<BYTE>& back) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ok && lseek(fd, 0, SEEK_SET) == 0;
  for (size_t at = 0; ok && at < bytes.size(); at += 65536) {
    const size_t n = bytes.size() - at < 65536 ? bytes.size() - at : 65536;
    ok = read(fd, back.data() + at, n) == static_cast<ssize_t>(n);
  }
  close(fd);
  unlink(path.c_str());
  return ok;
}

// The interleaved rows of record + replay against direct and the floor.
void local_RegisterPairs() {
  for (long pages : {10L, 50L, 200L}) {
    struct Row {
      std::vector<BYTE> chunk = std::vector<BYTE>(PCR_CHUNK_BYTES);
      std::vector<BYTE> bytes, back;
      std::string file;
    };
    auto row = std::make_shared<Row>();
    auto prepare = [row, pages] {
      BenchSession& session = local_Session(1);
      if (!session.ready) return false;
      double recorded = 0;
      if (!local_RecordReplayJob(session.stream, pages, row->chunk, &recorded) || recorded <= 0) return false;
      row->bytes.assign(static_cast<size_t>(recorded), 0x5A);
      row->back.resize(row->bytes.size());
      row->file = session.root + "/floor.bin";
      return true;
    };
    auto ours = [row, pages] { return local_RecordReplayJob(local_Session(1).stream, pages, row->chunk, nullptr); };
    auto direct = [pages] { return local_DirectJob(local_Session(1).stream, pages); };
    auto floor = [row, pages] {
      return local_DirectJob(local_Session(1).stream, pages) && local_FileRoundTrip(row->file, row->bytes, row->back);
    };
    const std::string n = std::to_string(pages);
    bench_RegisterPair("replay " + n + " vs direct", prepare, ours, direct, nullptr);
    bench_RegisterPair("replay " + n + " vs file floor", prepare, ours, floor, nullptr);
  }
}

void BM_Direct(benchmark::State& state) {
  BenchSession& session = local_Session(state.range(1));
  if (!session.ready) {
    state.SkipWithError("no back-end session");
    return;
  }
  OutputStream* s = session.stream;
  const long pages = state.range(0);
  for (auto _ : state) {
    if (!local_DirectJob(s, pages)) {
      state.SkipWithError("a writer failed");
      return;
    }
  }
  state.counters["page"] = benchmark::Counter(static_cast<double>(state.iterations() * pages),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RecordReplay(benchmark::State& state) {
  BenchSession& session = local_Session(state.range(1));
  if (!session.ready) {
    state.SkipWithError("no back-end session");
    return;
  }
  OutputStream* s = session.stream;
  const long pages = state.range(0);
  std::vector<BYTE> chunk(PCR_CHUNK_BYTES);
  double recordedBytes = 0;
  for (auto _ : state) {
    if (!local_RecordReplayJob(s, pages, chunk, &recordedBytes)) {
      state.SkipWithError("recording or replay failed");
      return;
    }
  }
  state.counters["page"] = benchmark::Counter(static_cast<double>(state.iterations() * pages),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_page"] = recordedBytes / static_cast<double>(pages);
  g_recordedBytesPerPage = recordedBytes / static_cast<double>(pages);
}

// The floor: a memcpy of the bytes recording N pages gives (the size of the
// first recording run; 203 KB a page when none ran yet).
void BM_MemcpyFloor(benchmark::State& state) {
  const long pages = state.range(0);
  const double perPage = g_recordedBytesPerPage > 0 ? g_recordedBytesPerPage : 203002;
  std::vector<BYTE> from(static_cast<size_t>(perPage * static_cast<double>(pages)), 0x5A);
  std::vector<BYTE> to(from.size());
  for (auto _ : state) {
    memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}

// What every store pays once whatever its pages: its work file made, listed
// in the registry's temporary-file list, deleted and taken off the list.
void BM_WorkFileCycle(benchmark::State& state) {
  if (!local_Machine()) {
    state.SkipWithError("no machine root");
    return;
  }
  static WorkFile work;
  wkf_Reset(&work, FALSE, nullptr);
  for (auto _ : state) {
    if (wkf_Create(&work) != 0 || wkf_Delete(&work) != 0) {
      state.SkipWithError("the work file could not be made or deleted");
      return;
    }
  }
}

// The list's part of it alone: one entry added and removed.
void BM_TempFileListEntry(benchmark::State& state) {
  if (!local_Machine()) {
    state.SkipWithError("no machine root");
    return;
  }
  constexpr const WCHAR* kPath = u"c:\\temp\\VTP1.tmp";
  for (auto _ : state) {
    if (wkf_AddTempFileEntry(kPath) != 0 || wkf_RemoveTempFileEntry(kPath) != 0) {
      state.SkipWithError("the list entry could not be written or removed");
      return;
    }
  }
}

constexpr long kPages[] = {1, 10, 50, 200};

void local_Register(BenchRatioReporter* reporter) {
  for (long backend : {0L, 1L}) {
    for (long pages : kPages) {
      const std::string args = std::to_string(pages) + "/" + std::to_string(backend);
      benchmark::RegisterBenchmark("BM_Direct", BM_Direct)->Args({pages, backend})->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_RecordReplay", BM_RecordReplay)
          ->Args({pages, backend})
          ->Unit(benchmark::kMillisecond);
      reporter->addRatio("record+replay/direct " + args, "BM_RecordReplay/" + args, "BM_Direct/" + args);
    }
  }
  for (long pages : kPages) {
    benchmark::RegisterBenchmark("BM_MemcpyFloor", BM_MemcpyFloor)->Arg(pages)->Unit(benchmark::kMillisecond);
    const std::string n = std::to_string(pages);
    reporter->addRatio("memcpy floor/direct " + n + "/0", "BM_MemcpyFloor/" + n, "BM_Direct/" + n + "/0");
  }
  benchmark::RegisterBenchmark("BM_WorkFileCycle", BM_WorkFileCycle)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_TempFileListEntry", BM_TempFileListEntry)->Unit(benchmark::kMillisecond);
  for (long pages : kPages) {
    const std::string n = std::to_string(pages);
    reporter->addRatio("work-file cycle/record+replay " + n + "/1", "BM_WorkFileCycle", "BM_RecordReplay/" + n + "/1");
  }
  reporter->addRatio("temp-file list entry/work-file cycle", "BM_TempFileListEntry", "BM_WorkFileCycle");
}

}  // namespace

int main(int argc, char** argv) {
  bench_PinToOneCpu();
  BenchRatioReporter reporter;
  local_Register(&reporter);
  local_RegisterPairs();
  const int code = bench_Run(argc, argv, reporter);
  bench_PrintPairs();
  return code != 0 ? code : bench_PairFailures() != 0 ? 1 : 0;
}
