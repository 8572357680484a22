// Sheet sides: logical pages counted into the cells of a side and sides
// into sheets, the setup of each side (tray, paper, colour, storage,
// attributes), its end with frames, guides and the page-end commands, and
// the banner, cover, separator and blank sheets put between them.
#include <cstring>

#include "common/ddd.h"
#include "common/units.h"
#include "doc-pages.h"
#include "doc-sides.h"
#include "pji.h"
#include "pl.h"
#include "pws.h"
#include "wkf.h"

namespace {

constexpr DWORD kSideSetUp = 0x0004;
constexpr DWORD kAllOpen = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | kSideSetUp;
constexpr DWORD kVersionNoBlankBack = 0x1010903;
constexpr WORD kBookletRoom = 80;
constexpr DWORD kBookletKinds = 0x3E;
constexpr DWORD kPosterKinds = 0x26;
constexpr DWORD kStoredKinds = 0x06;
constexpr DWORD kDetectionKinds = 0x04;
constexpr DWORD kStoresTransforms = 0x8021;
constexpr DWORD kShowPageValue = 0x8009;
constexpr DWORD kEndPageValue = 0x8011;

LONG local_Option(PdevContext* context, DDMID id) {
  return static_cast<LONG>(doc_ReadOption(pdev_Devmode(context), context->printerData, id));
}

bool local_VersionFrom(PdevContext* context, DWORD version) { return doc_IsVersionAtLeast(context, version) == 1; }

// Counts the side: side index, cell and sheet side, and the sheets.
void local_CountSide(PdevContext* context) {
  PageState& s = context->pageState;
  ++s.sideIndex;
  s.cellIndex = 0;
  if (++s.sheetSide >= static_cast<WORD>(context->job.sidesPerSheet)) {
    ++s.sheetCount;
    s.sheetSide = 0;
  }
  s.overlayUnclipped = 0;
}

// The side's directory entry: its form paper block, landscape flag and index.
int local_PutEntry(PdevContext* context) {
  PageState& s = context->pageState;
  return pst_SetSideSetup(context, reinterpret_cast<const BYTE*>(&context->page.formPaper), context->page.landscape,
                          s.sideIndex);
}

int local_BeginSide(PdevContext* context, DWORD kinds) {
  const JobSettings& job = context->job;
  PageState& s = context->pageState;
  int result = pst_BeginSide(context, s.sideIndex, s.pageColourMode, kinds, job.collectPageColours,
                             job.colourLimit, job.whiteSkip);
  if (result != 0) return -1;
  return local_PutEntry(context);
}

// The storage of the side by the job's kind.
int local_OpenSideStorage(PdevContext* context) {
  JobSettings& job = context->job;
  PageState& s = context->pageState;
  const bool runOpen = (s.storeFlags & PST_RUN_OPEN) != 0;
  if ((s.storeFlags & PST_SIDE_OPEN) == PST_SIDE_OPEN) return -1;  // already recording
  if (job.poster) {
    if (!runOpen && pst_BeginRun(context, s.sideIndex, 1) != 0) return -1;
    return local_BeginSide(context, kPosterKinds);
  }
  if (job.booklet) {
    if (!runOpen) {
      if (pst_BeginRun(context, s.sideIndex, kBookletRoom) != 0) return -1;
      DWORD flag = 0;
      if (doc_TestFeature(context, CMN_FEATURE_BIT(10), &flag) == 0 && !flag) job.bookletOrderVariant = 1;
    }
    if (s.sideIndex != s.firstStoredSide + s.storedSides) return -1;
    return local_BeginSide(context, kBookletKinds);
  }
  if (job.colourMode == 0 || job.collectPageColours) {
    if (job.storePages) {
      if (!runOpen && pst_BeginRun(context, s.sideIndex, 1) != 0) return -1;
      return local_BeginSide(context, kStoredKinds);
    }
    if (runOpen && pst_EndRun(context) != 0) return -1;
    if (pst_BeginRun(context, s.sideIndex, 1) != 0) return -1;
    return local_BeginSide(context, kDetectionKinds);
  }
  if (job.storePages) {
    if (!runOpen && pst_BeginRun(context, s.sideIndex, 1) != 0) return -1;
    return local_BeginSide(context, kStoredKinds);
  }
  return 0;
}

}  // namespace

// doc_ShowPage: the side's show page, or its marker while the side stores
// show pages. 0, or -1.
int doc_ShowPage(PdevContext* context) {
  if (!context || !context->writer) return -1;
  if ((context->pageState.storeFlags & (PST_SIDE_OPEN | PST_KIND_SHOW_PAGE)) == (PST_SIDE_OPEN | PST_KIND_SHOW_PAGE))
    return ost_WriteRecord(context->output, OST_RECORD_BODY_BEGIN, 0, nullptr) == 0 ? 0 : -1;
  return pws_ShowPage(context->writer, kShowPageValue) == 0 ? 0 : -1;
}

// doc_EndPage: the side's end page, or its marker while the side stores
// end pages. 0, or -1.
int doc_EndPage(PdevContext* context) {
  if (!context || !context->writer) return -1;
  if ((context->pageState.storeFlags & (PST_SIDE_OPEN | PST_KIND_END_PAGE)) == (PST_SIDE_OPEN | PST_KIND_END_PAGE))
    return ost_WriteRecord(context->output, OST_RECORD_BODY_END, 0, nullptr) == 0 ? 0 : -1;
  return pws_EndPage(context->writer, kEndPageValue) == 0 ? 0 : -1;
}

// doc_SetPageTransform: the page transform, or its record while the side
// stores transforms (the writer's cached transform follows). Always 0.
int doc_SetPageTransform(PdevContext* context, const float matrix[6]) {
  if (!context || !matrix || (context->pageState.pageFlags & kAllOpen) != kAllOpen) return 0;
  if ((context->pageState.storeFlags & kStoresTransforms) == kStoresTransforms) {
    ost_WriteRecord(context->output, OST_RECORD_TRANSFORM, 24, matrix);
    pws_RecordTransform(context->writer, matrix);
  } else {
    pws_SetTransform(context->writer, matrix);
  }
  return 0;
}

// doc_SetSideTransform: the identity while the side stores transforms (the
// replay applies them), else the current cell's transform. 0, or -1.
int doc_SetSideTransform(PdevContext* context) {
  if (!context) return -1;
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  if ((context->pageState.storeFlags & kStoresTransforms) != kStoresTransforms) {
    PlMatrix cell{};
    if (pl_GetSideCellTransform(context, &cell) != 0) return -1;
    std::memcpy(matrix, &cell, sizeof matrix);
  }
  return doc_SetPageTransform(context, matrix);
}

// doc_ApplyGraphicsMode: the job's graphics mode and stroke adjustment.
// 0, or -1 when a write failed.
int doc_ApplyGraphicsMode(PdevContext* context) {
  if (!context || !context->writer) return -1;
  const JobSettings& job = context->job;
  int result = pws_SetGraphicsMode(context->writer, static_cast<BYTE>(job.graphicsModeA),
                                   static_cast<BYTE>(job.graphicsModeB));
  result |= pws_AdjustStroke(context->writer, 0);
  return result != 0 ? -1 : 0;
}

// doc_CheckSideChange: the tray and paper check at a side's first cell;
// *changed tells whether the sheet must be closed first. 0, or -1.
int doc_CheckSideChange(PdevContext* context, BOOL* changed) {
  if (!context || !changed) return -1;
  *changed = FALSE;
  if (context->pageState.cellIndex != 0) return -1;
  JobSettings& job = context->job;
  PageSetup& page = context->page;
  if (job.perPagePaper || job.bannerMode == 1) {
    SHORT tray = 7;
    if (doc_SelectTray(context, pdev_Devmode(context), &tray) != 0) tray = 7;
    if (tray != page.tray) {
      page.tray = tray;
      *changed = TRUE;
    }
  }
  if (job.samePaper) {
    const PaperBlock& form = page.formPaper;
    PaperBlock& output = page.outputPaper;
    if (form.paperCode != output.paperCode || form.width != output.width || form.height != output.height) {
      if (!context->pageState.noDevicePaper) output = form;
      if (job.duplexStoring) {
        job.duplexStoring = 0;
        context->pageState.replayPass |= 0x100;
      }
      *changed = TRUE;
    }
  }
  return 0;
}

// doc_NeedsBlankBack: whether an empty back side is owed. kind 0 at a
// paper or tray change, 1 at the end of the document, 2 after a banner.
int doc_NeedsBlankBack(PdevContext* context, int kind) {
  if (!context || context->job.sidesPerSheet != 2) return 0;
  const JobSettings& job = context->job;
  const PageSetup& page = context->page;
  const bool back = context->pageState.sheetSide == 1;
  if (kind == 2 || !back || !doc_CanDuplexFrom(context, &page.outputPaper, page.tray) || job.booklet)
    return kind == 2 ? doc_CanDuplexFrom(context, &page.outputPaper, job.bannerTray) : 0;
  if (job.reversedCollation || job.duplexStoring) return 1;
  return kind == 1 && job.driverCollation && !local_VersionFrom(context, kVersionNoBlankBack) ? 1 : 0;
}

// doc_InsertSheet: one empty side from tray (not counted here). 0, or -1.
int doc_InsertSheet(PdevContext* context, SHORT tray) {
  if (!context) return -1;
  context->pageState.pageFlags |= kSideSetUp;
  int result = doc_SendInsertAttributes(context, tray);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  result |= doc_SetPageTransform(context, identity);
  result |= doc_ShowPage(context);
  result |= doc_EndPage(context);
  context->pageState.pageFlags &= ~kSideSetUp;
  return result != 0 ? -1 : 0;
}

// doc_InsertBlankBack: after a banner sheet, its empty back where the
// model needs it. 0, or -1.
int doc_InsertBlankBack(PdevContext* context) {
  if (!context) return -1;
  if (local_VersionFrom(context, kVersionNoBlankBack)) return doc_WriterHookQuery(context);
  if (doc_NeedsBlankBack(context, 2)) return doc_InsertSheet(context, context->job.bannerTray);
  return 0;
}

// doc_FinishSheet: completes a duplex sheet whose back is owed (forced: an
// empty back in any case). 0, or -1.
int doc_FinishSheet(PdevContext* context, BOOL forced) {
  if (!context) return -1;
  PageState& s = context->pageState;
  if (s.sheetSide == 0) return 0;
  JobSettings& job = context->job;
  int result = 0;
  if (job.storePages) {
    if (!(s.storeFlags & PST_RUN_OPEN)) return -1;
    result |= pst_BeginSide(context, s.sideIndex, s.pageColourMode, kStoredKinds, job.collectPageColours,
                            job.colourLimit, job.whiteSkip);
    result |= local_PutEntry(context);
  }
  if (job.reversedCollation || job.duplexStoring || forced) result |= doc_InsertSheet(context, context->page.tray);
  if (job.storePages) result |= pst_EndSide(context, s.sideIndex);
  local_CountSide(context);
  return result != 0 ? -1 : 0;
}

// doc_RereadGeometry: after a reset inside the document, the form paper
// (and for papers without a device code the output paper) read again.
int doc_RereadGeometry(PdevContext* context) {
  if (!context || (context->pageState.pageFlags & DOC_PAGE_BODY_BEGUN)) return -1;
  if (!(context->pageState.pageFlags & DOC_PAGE_RESET)) return 0;
  DriverDevmode* devmode = pdev_Devmode(context);
  DWORD noCode = 0;
  int result = doc_ReadFormPaper(context, devmode, &context->page.formPaper, &context->page.landscape, &noCode);
  context->pageState.noDevicePaper = noCode;
  if (result == 0 && noCode && context->job.samePaper)
    result = doc_ReadOutputPaper(context, devmode, &context->page.outputPaper);
  return result;
}

// doc_SetupSheetSide: the setup at a side's first logical page: inserted
// sheets, colour mode, tray and paper check, storage and attributes. The
// OR of the steps; -1 when the side is set up or the page body open.
int doc_SetupSheetSide(PdevContext* context) {
  if (!context) return -1;
  PageState& s = context->pageState;
  if (s.pageFlags & (kSideSetUp | DOC_PAGE_BODY_BEGUN)) return -1;
  JobSettings& job = context->job;
  int result = 0;
  if (job.insertSheets) {
    for (SHORT& page : job.insertSheetPages) {
      if (page == 0 || page != static_cast<SHORT>(s.sheetCount + 1)) continue;
      result |= doc_ResetWriter(context, FALSE);
      result |= doc_InsertSheet(context, job.insertSheetTray);
      if (local_VersionFrom(context, kVersionNoBlankBack)) result |= doc_WriterHookQuery(context);
      else if (doc_NeedsBlankBack(context, 2)) result |= doc_InsertSheet(context, job.insertSheetTray);
      page = 0;  // each number fires once
    }
  }
  s.pageFlags |= kSideSetUp;
  s.sideDrawn = 0;
  pji_BeginSide(context);
  if (context->escape.colourModeActive) result |= doc_SetPageColourMode(context, context->escape.colourMode);
  else s.pageColourMode = job.colourMode;
  result |= doc_ResetWriter(context, FALSE);
  BOOL changed = FALSE;
  result |= doc_CheckSideChange(context, &changed);
  if (changed) result |= doc_FinishSheet(context, doc_NeedsBlankBack(context, 0) ? TRUE : FALSE);
  result |= local_OpenSideStorage(context);
  result |= doc_SendPageAttributes(context);
  return result != 0 ? -1 : 0;
}

// doc_StartPageBody: begins the page body with the side's transform and
// graphics mode. 0, or -1.
int doc_StartPageBody(PdevContext* context) {
  if (!context || (context->pageState.pageFlags & DOC_PAGE_BODY_BEGUN)) return -1;
  context->pageState.pageFlags |= DOC_PAGE_BODY_BEGUN;
  if (doc_IsUnclippedOverlay(context)) context->pageState.overlayUnclipped = 1;
  // The overlay form's name goes to a pass-through that writes nothing here.
  int result = doc_SetSideTransform(context);
  result |= doc_ApplyGraphicsMode(context);
  return result != 0 ? -1 : 0;
}

// doc_EndLogicalPage: body of DrvSendPage: the page is counted into its
// side; a full side ends. Always 0.
int doc_EndLogicalPage(PdevContext* context) {
  if (!context) return 0;
  PageState& s = context->pageState;
  if (!(s.pageFlags & DOC_PAGE_BODY_BEGUN)) {
    if (context->job.dropBlankPages) return 0;  // dropped: nothing counted
    // A blank page's body: the side does not count as drawn by it.
    doc_OpenPageBody(context);
    if (!(s.pageFlags & DOC_PAGE_BODY_BEGUN)) return 0;
  }
  s.pageFlags &= ~(DOC_PAGE_BODY_BEGUN | DOC_PAGE_RESET);
  ++s.logicalPageCount;
  ++s.cellIndex;
  const DWORD pages = context->page.pagesPerSheet ? context->page.pagesPerSheet : 1;
  if (s.cellIndex >= pages) doc_EndSheetSide(context);
  return 0;
}

// doc_EndSheetSide: ends a side: guides, frames, show and end page, the
// side's record, then the counters. 0, or -1.
int doc_EndSheetSide(PdevContext* context) {
  if (!context) return -1;
  PageState& s = context->pageState;
  if (s.pageFlags & DOC_PAGE_BODY_BEGUN) return -1;
  const JobSettings& job = context->job;
  int result = 0;
  if (job.poster && job.posterGuides) {
    PlMatrix guide{};
    if (pl_GetPosterGuideTransform(context, &guide) == 0) {
      float m[6];
      std::memcpy(m, &guide, sizeof m);
      doc_SetPageTransform(context, m);
    }
    result |= drw_DrawPosterGuides(context);
  }
  if (local_Option(context, 1337)) {
    int cells = s.cellIndex - (s.overlayUnclipped ? 1 : 0);
    PlMatrix frame{};
    if (pl_GetFrameTransform(context, &frame) == 0) {
      float m[6];
      std::memcpy(m, &frame, sizeof m);
      doc_SetPageTransform(context, m);
    }
    result |= drw_DrawPageFrames(context, cells);
  }
  if (!job.formRegistration) result |= doc_ShowPage(context);
  result |= doc_EndPage(context);
  if (s.storeFlags & 0x0001) {
    if (job.storePages) result |= pst_EndSide(context, s.sideIndex);
    else if (job.booklet) result |= doc_EndBookletSide(context);
    else if (job.poster) result |= doc_EndPosterSide(context);
    else if (job.colourMode != 0 && !job.collectPageColours) return -1;
    else result |= doc_ReplaySingleSide(context);
  }
  // A side that drew nothing is an empty page of the job information.
  pji_EndSide(context, s.sideIndex, s.sideDrawn ? TRUE : FALSE);
  s.sideDrawn = 0;
  local_CountSide(context);
  s.pageFlags &= ~kSideSetUp;
  return result != 0 ? -1 : 0;
}
