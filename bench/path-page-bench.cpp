// A page of 10,000 general paths (lines and Béziers) drawn with geometric
// dashed strokes under alternating region clips, through the path
// dispatcher into a work-file stream. Reports paths per second and the
// bytes the page wrote.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/module.h"
#include "drw.h"
#include "gcol.h"
#include "icc.h"
#include "ost.h"
#include "platform/gdi-builders.h"
#include "platform/platform.h"
#include "pws.h"
#include "wkf.h"

namespace {

// Draws the same page over and over and measures the time and the stored size. The first call of
// local_Page builds a machine root, a printer, a drawing context and the GDI objects, and keeps
// them for the whole process. BM_PathPage checks the ready flag before it touches the context,
// then opens a new one-side store for each iteration with the clock stopped. The drawing calls and
// the final flush are timed, and the work file's size is read after that flush.
constexpr int kPathsPerPage = 10000;
constexpr int kShapes = 16;

// The paths, clips and attributes are shared by all iterations. The surface reaches the context
// through dhpdev, and ready turns true only at the end of the setup.
struct Page {
  bool ready = false;
  std::string root;
  PdevContext* context = nullptr;
  SURFOBJ surface{};
  std::vector<PATHOBJ*> paths;
  CLIPOBJ* clips[2] = {};
  XFORMOBJ* xform = nullptr;
  LINEATTRS* line = nullptr;
  BRUSHOBJ* brush = nullptr;
};

// A closed figure: a line run, then a Bézier back towards the start.
PATHOBJ* local_Shape(int i) {
  // Coordinates are 28.4 fixed point, so 16 units make one pixel: shape 0 starts at pixel (100,
  // 200) and shape 15 at (655, 545).
  const LONG x = 16 * (100 + 37 * i), y = 16 * (200 + 23 * i);
  std::vector<POINTFIX> lines = {{x, y}, {x + 1600, y}, {x + 1600, y + 800}, {x + 800, y + 1600}};
  std::vector<POINTFIX> curve = {{x + 400, y + 1800}, {x - 400, y + 1200}, {x, y + 400}};
  // The second record has no PD_BEGINSUBPATH, so the curve goes on from the last line point (x +
  // 800, y + 1600). It ends at (x, y + 400), and PD_CLOSEFIGURE adds the straight side back to (x,
  // y).
  PlatPathRecord records[2] = {{PD_BEGINSUBPATH, static_cast<ULONG>(lines.size()), lines.data()},
                               {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, static_cast<ULONG>(curve.size()),
                                curve.data()}};
  return plat_BuildPath(records, 2, 0);
}

// The static's initializer runs once. A step that fails returns early with ready still false, and
// later calls get that same page without a new attempt.
Page& local_Page() {
  static Page page = [] {
    Page p;
    const char* tmp = std::getenv("TMPDIR");
    p.root = std::string(tmp && *tmp ? tmp : "/tmp") + "/path-page-bench-" + std::to_string(GetCurrentProcessId());
    if (!plat_SetMachineRoot(p.root.c_str())) return p;
    // A device context of the sample model, as the graphics module makes it.
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    std::error_code ec;
    const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    // The machine root's c/drv folder is what the printer setup names as c:\drv, so the model
    // files must be there before the printer is added.
    std::filesystem::create_directories(p.root + "/c/drv", ec);
    for (const auto& entry : std::filesystem::directory_iterator(bin + "/models", ec))
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), p.root + "/c/drv/" + entry.path().filename().string(), ec);
    if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                u"c:\\drv\\ORIMC5.DDD"))
      return p;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer, &defaults)) return p;
    InitializeCriticalSection(gfx_DriverDataLock());
    GDIINFO gdi{};
    DEVINFO dev{};
    auto* c = reinterpret_cast<PdevContext*>(pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                             reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                                                             plat_EngCreateDevice(), nullptr, printer));
    if (!c) return p;
    c->output = ost_Create(nullptr);
    c->writer = pws_Create(c, 1);
    // The colour context reads its settings from the devmode and printer data of the context,
    // which therefore has to exist first.
    ColourSettingsSource settings{pdev_Devmode(c), c->printerData};
    if (!c->output || !c->writer || gcol_CreateContext(&c->colour, &settings, nullptr, printer) != 0 ||
        gcol_CreateResultCell(&c->colourResult) != 0)
      return p;
    // The whole document is open with its page body begun.
    c->pageState.pageFlags = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | 0x0004 | DOC_PAGE_BODY_BEGUN;
    p.context = c;
    p.surface.dhpdev = reinterpret_cast<DHPDEV>(c);
    for (int i = 0; i < kShapes; ++i) p.paths.push_back(local_Shape(i));
    // The square, 2000 pixels a side, holds every shape whole. The triangle's slanted left edge
    // cuts some: at y = 200 it lies near x = 148, while shape 0 starts at x = 100.
    POINTFIX a[] = {{0, 0}, {16 * 2000, 0}, {16 * 2000, 16 * 2000}, {0, 16 * 2000}};
    POINTFIX b[] = {{16 * 100, 16 * 100}, {16 * 3000, 16 * 400}, {16 * 1500, 16 * 3000}};
    PATHOBJ* ra = plat_BuildPolygonPath(a, 4, TRUE);
    PATHOBJ* rb = plat_BuildPolygonPath(b, 3, TRUE);
    p.clips[0] = plat_BuildRegionClip(ra);
    p.clips[1] = plat_BuildRegionClip(rb);
    plat_FreePath(ra);
    plat_FreePath(rb);
    XFORML unit{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    p.xform = plat_BuildXform(&unit);
    FLOAT_LONG width{};
    // Geometric lines take their width and dashes as floats in world units. Under the unit
    // transform that is a 6-pixel pen with 30 pixels drawn and 10 skipped.
    width.e = 6.0f;
    FLOAT_LONG dashes[2];
    dashes[0].e = 30.0f;
    dashes[1].e = 10.0f;
    FLOAT_LONG state{};
    p.line = plat_BuildLineAttrs(LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, width, 10.0f, dashes, 2, state);
    p.brush = plat_BuildSolidBrush(0x003366CC);
    p.ready = p.clips[0] && p.clips[1] && p.xform && p.line && p.brush;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(local_Page().root, ignored);
    });
    return p;
  }();
  return page;
}

void BM_PathPage(benchmark::State& state) {
  Page& page = local_Page();
  if (!page.ready) {
    state.SkipWithError("no drawing context");
    return;
  }
  OutputStream* stream = page.context->output;
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Ends the store of the previous iteration, so that the size read below covers one page only.
    ost_EndStore(stream);
    if (ost_BeginStore(stream, 0, PST_ENTRY_BYTES, 1) != 0 || ost_BeginSideRecord(stream, 0) != 0 ||
        ost_SetMode(stream, OST_MODE_WORKFILE) != 0) {
      state.SkipWithError("no work file");
      return;
    }
    // Both caches are reset so that no iteration starts with state left by the page before it.
    pws_ResetCache(page.context->writer);
    drw_ResetClipCache(page.context);
    state.ResumeTiming();
    for (int i = 0; i < kPathsPerPage; ++i) {
      POINTL origin{0, 0};
      // Shapes repeat every 16 paths and the clip changes every 50: paths 0 to 49 use the square,
      // 50 to 99 the triangle, and path 100 the square again.
      LONG drawn = drw_PathDispatch(&page.surface, page.paths[i % kShapes], page.clips[(i / 50) % 2], page.xform,
                                    page.brush, page.line, nullptr, &origin, 0x0D0D, 0, DRW_DRAW_STROKE);
      // Any result but 1 ends the benchmark with an error, so a page with missing paths is never
      // reported as a timing.
      if (drawn != 1) {
        state.SkipWithError(("a path was not drawn: " + std::to_string(drawn)).c_str());
        return;
      }
    }
    ost_Flush(stream);
    // Overwritten each time, not summed: the counter gives the last page's size.
    bytes = wkf_Size(&stream->workFile);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPathsPerPage);
  state.counters["bytes_per_page"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_PathPage)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
