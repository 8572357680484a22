// The page set-up at the start of the job's output: the job settings read
// again from the overridden settings, the papers, the tray and the layout.
#include "common/units.h"
#include "doc.h"

namespace {

constexpr WORD kDefaultResolution = 600;

struct Reader {
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
  LONG value(DDMID id) const { return static_cast<LONG>(doc_ReadOption(devmode, printerData, id)); }
};

WORD local_Resolution(LONG quality) { return quality > 0 ? static_cast<WORD>(quality) : kDefaultResolution; }

// Gutter side of option 267; false above 8.
bool local_GutterSide(LONG option267, DWORD* side) {
  static constexpr DWORD kSides[9] = {0, 1, 2, 1, 4, 3, 3, 2, 4};
  if (option267 < 0 || option267 > 8) return false;
  *side = kSides[option267];
  return true;
}

void local_Grid(DWORD pages, SHORT* columns, SHORT* rows) {
  switch (pages) {
    case 2: *columns = 1; *rows = 2; break;
    case 4: *columns = 2; *rows = 2; break;
    case 8: *columns = 2; *rows = 4; break;
    case 16: *columns = 4; *rows = 4; break;
    case 32: *columns = 4; *rows = 8; break;
    default: *columns = 1; *rows = 1; break;
  }
}

// The page flow's counters and drawing flags start again with the job.
void local_ClearPageState(PageState* state) {
  state->sheetCount = 0;
  state->sideIndex = 0;
  state->logicalPageCount = 0;
  state->cellIndex = 0;
  state->sheetSide = 0;
  state->firstStoredSide = 0;
  state->storedSides = 0;
  state->watermarkDrawing = 0;
  state->stampDrawing = 0;
  state->overlayUnclipped = 0;
}

}  // namespace

// doc_ReadLayout: the layout half of the page set-up from the settings and
// the job settings. 0, or -1 for a missing argument or a value that breaks a
// rule; the fields read before a failure stay.
int doc_ReadLayout(PageSetup* page, JobSettings* job, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!page || !job || !devmode) return -1;
  const Reader r{devmode, printerData};
  const bool poster = job->poster != 0;
  const bool booklet = job->booklet != 0;
  const bool oneUp = poster || booklet;

  const LONG edge = r.value(437);
  if (edge < 0 || edge > 3) return -1;
  page->bindingEdgeKind = static_cast<DWORD>(edge);
  switch (r.value(16)) {
    case 1: page->duplexKind = 0; break;
    case 2: page->duplexKind = 2; break;
    case 3: page->duplexKind = 1; break;
    default: return -1;
  }
  if (oneUp) page->duplexKind = 0;
  DWORD gutter = 0;
  if (!local_GutterSide(r.value(267), &gutter)) return -1;
  page->gutterSide = oneUp ? 0 : gutter;
  page->gutterFront = page->gutterSide ? static_cast<SHORT>(r.value(268)) : SHORT{0};
  page->gutterBack = page->gutterSide ? static_cast<SHORT>(r.value(269)) : SHORT{0};

  page->zoom = static_cast<DWORD>(r.value(1281));
  const LONG percent = page->zoom ? r.value(263) : 100;
  if (percent < 25 || percent > 400) return -1;
  page->zoomPercent = static_cast<WORD>(percent);
  page->fitToPaper = static_cast<DWORD>(r.value(1283));

  const LONG order = r.value(264);
  if (order < 0 || order > 6) return -1;
  page->nupOrder = static_cast<DWORD>(order);
  const LONG pages = r.value(295);
  if (pages != 1 && pages != 2 && pages != 4 && pages != 8 && pages != 16 && pages != 32) return -1;
  page->pagesPerSheet = static_cast<DWORD>(pages);
  if (oneUp) {
    page->nupOrder = 0;
    page->pagesPerSheet = 1;
  }
  page->gridTurned = page->pagesPerSheet == 2 || page->pagesPerSheet == 8 || page->pagesPerSheet == 32 ? 1 : 0;
  local_Grid(page->pagesPerSheet, &page->gridColumns, &page->gridRows);
  if (page->pagesPerSheet != 1) {
    page->zoom = 0;
    page->zoomPercent = 100;
  }
  if (page->zoom) page->fitToPaper = 0;

  LONG orientation = r.value(294);
  if (orientation == 0) orientation = r.value(7);
  if (orientation != 1 && orientation != 2) return -1;
  page->pageLandscape = orientation == 2 ? 1 : 0;
  page->sheetLandscape = page->pageLandscape ^ page->gridTurned;
  page->resolutionX = local_Resolution(r.value(20));
  page->resolutionY = page->resolutionX;

  page->posterColumns = 1;
  page->posterRows = 1;
  if (poster) {
    if (job->posterColumns < 2 || job->posterColumns > 4 || job->posterRows < 2 || job->posterRows > 4) return -1;
    page->posterColumns = job->posterColumns;
    page->posterRows = job->posterRows;
  }
  const LONG position = r.value(382);
  page->pagePosition = !poster && position >= 1 && position <= 4 ? static_cast<DWORD>(position) : 0;
  const LONG shift = r.value(459);
  page->imageShiftKind = shift == 1 || shift == 2 ? static_cast<DWORD>(shift) : 0;
  page->imageShiftX = page->imageShiftKind == 1 ? static_cast<SHORT>(r.value(460)) : SHORT{0};
  page->imageShiftY = page->imageShiftKind == 1 ? static_cast<SHORT>(r.value(461)) : SHORT{0};

  page->bookletCoverOption = 0;
  page->bookletOption1292 = 0;
  page->bookletCoverValue = 0;
  page->bookletFoldKind = 0;
  if (booklet) {
    page->bookletCoverOption = static_cast<DWORD>(r.value(1291));
    if (page->bookletCoverOption) {
      page->bookletOption1292 = static_cast<DWORD>(r.value(1292));
      page->bookletCoverValue = static_cast<DWORD>(r.value(324));
    }
    switch (r.value(322)) {
      case 0: page->bookletFoldKind = 1; break;
      case 1: page->bookletFoldKind = 2; break;
      default: return -1;
    }
  }
  return 0;
}

// doc_SetupJobPage: applies the escape overrides, reads the job settings
// again and sets up the papers, the tray and the layout; clears the page
// state's counters. 0, or -1 when any step failed (or for a null argument).
int doc_SetupJobPage(PdevContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!context || !devmode) return -1;
  bool failed = esc_ApplyOverrides(devmode, &context->escape) != 0;

  DWORD features[2] = {};
  cmn_GetFeatureBits(context->mainFile, features);
  const DWORD version = doc_GetSettingsVersion(context, devmode, printerData);
  failed = doc_ReadJobSettings(&context->job, version, devmode, printerData, features) != 0 || failed;

  // The writer's hook query answers 0 here, so fonts are never substituted.
  const DWORD hookAnswer = 0;
  context->job.fontSubstitution =
      hookAnswer != 0 && doc_ReadOption(devmode, printerData, 292) != 0 ? 1 : 0;

  PageSetup& page = context->page;
  page.resolutionX = local_Resolution(static_cast<LONG>(doc_ReadOption(devmode, printerData, 20)));
  page.resolutionY = page.resolutionX;

  failed = doc_ReadFormPaper(context, devmode, &page.formPaper, &page.landscape,
                             &context->pageState.noDevicePaper) != 0 || failed;
  failed = doc_ReadOutputPaper(context, devmode, &page.outputPaper) != 0 || failed;
  failed = doc_SelectTray(context, devmode, &page.tray) != 0 || failed;

  failed = doc_ReadLayout(&page, &context->job, devmode, printerData) != 0 || failed;
  local_ClearPageState(&context->pageState);
  return failed ? -1 : 0;
}
