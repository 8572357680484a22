// One paint of a preview picture, as a page repaints it: the page-layout
// preview 1186 with all fifteen layers (the sheet, 32 pages, both sides,
// a staple, punch holes and the icons; the sample model has no items for
// some of these settings, so their rows come from settings given as read),
// its paint through the control's procedure on the sample's settings, and
// the model picture 1187 with the sample model's picture layers. Each
// paint loads the layers from the resource module or the settings
// database, draws them through a memory bitmap with the transparent
// colour over the pattern and releases them again.
#include <benchmark/benchmark.h>

#include "bench-machine.h"
#include "pv-pictures.h"
#include "pvl-preview.h"
#include "pvp-page.h"
#include "ui-utils.h"

namespace {

struct Setting {
  DDMID id;
  LONG value;
};

// Two-sided with a staple and punch holes, as the sample's settings allow.
constexpr Setting kSampleLayers[] = {{321, 0}, {295, 1}, {7, 1}, {16, 2}, {320, 1}, {341, 1}, {18, 1}};

PvpPage* local_Page() {
  static PvpPage page{};
  static bool tried = false;
  if (!tried) {
    tried = true;
    BenchMachine& m = bench_SampleMachine("drv-preview-paint-bench");
    if (!m.ready || !pvp_OpenPage(&page, m.printer, m.session, u"Orim Office", PVP_TEMPLATE)) return nullptr;
  }
  return page.page ? &page : nullptr;
}

// Paints the control once per iteration; the rule's result is reported.
void local_Paint(benchmark::State& bench, PvpPage* page, LONG controlId) {
  HWND control = GetDlgItem(page->page, controlId);
  LONG result = 0;
  for (auto _ : bench) {
    result = pv_PaintPicture(control);
    benchmark::DoNotOptimize(result);
  }
  bench.counters["result"] = static_cast<double>(result);
}

void BM_DrawLayoutPreview15Layers(benchmark::State& bench) {
  PvpPage* page = local_Page();
  if (!page) {
    bench.SkipWithError("the page of the previews cannot be opened");
    return;
  }
  PreviewSettings s = pvp_FifteenLayerSettings();
  PreviewRows rows{};
  if (pvl_CollectRows(&s, FALSE, 0, &rows) != 0 || rows.count != 15) {
    bench.SkipWithError("the settings do not give fifteen layers");
    return;
  }
  HWND control = GetDlgItem(page->page, PV_LAYOUT_MAIN);
  RECT client{};
  GetClientRect(control, &client);
  for (auto _ : bench) {
    PictureWork work{};
    work.control = control;
    work.module = ui_GetResourceModule();
    for (LONG i = 0; i < rows.count; ++i) pv_AddResourceLayer(&work, rows.rows[i].bitmap, rows.rows[i].x, rows.rows[i].y);
    HDC dc = GetDC(control);
    LONG result = pv_DrawBuffered(work.module, control, dc, &client, work.layers, work.palette, TRUE, TRUE,
                                  PV_PATTERN_BACKGROUND);
    ReleaseDC(control, dc);
    benchmark::DoNotOptimize(result);
    if (work.palette) DeleteObject(work.palette);
    pv_FreeLayers(work.layers);
  }
}
BENCHMARK(BM_DrawLayoutPreview15Layers);

void BM_PaintLayoutPreview(benchmark::State& bench) {
  PvpPage* page = local_Page();
  if (!page) {
    bench.SkipWithError("the page of the previews cannot be opened");
    return;
  }
  pvp_ResetSettings(page);
  for (const Setting& s : kSampleLayers) pvp_SetNumber(page, s.id, s.value);
  local_Paint(bench, page, PV_LAYOUT_MAIN);
}
BENCHMARK(BM_PaintLayoutPreview);

void BM_PaintModelPicture(benchmark::State& bench) {
  PvpPage* page = local_Page();
  if (!page) {
    bench.SkipWithError("the page of the previews cannot be opened");
    return;
  }
  pvp_ResetSettings(page);
  pvp_SetNumber(page, 16, 2);  // the sample's two-sided layer holds
  local_Paint(bench, page, PV_MODEL_DOCUMENT);
}
BENCHMARK(BM_PaintModelPicture);

}  // namespace

BENCHMARK_MAIN();
