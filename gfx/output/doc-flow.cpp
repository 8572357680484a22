// The document flow: the document's state from its start to its end, the
// job objects it owns, when the job's output begins, when a page body
// exists, and how a job ends normally or is aborted.
#include <cstring>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "doc-pages.h"
#include "doc-sides.h"
#include "drw-image.h"
#include "esc.h"
#include "gcol.h"
#include "hbif.h"
#include "jh.h"
#include "ost.h"
#include "pji.h"
#include "pws.h"
#include "qjm.h"
#include "wkf.h"

namespace {

constexpr DWORD kSideSetUp = 0x0004;
constexpr DWORD kAllOpen = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | kSideSetUp;

bool local_Aborted(const PdevContext* c) { return (c->pageState.pageFlags & DOC_PAGE_ABORTED) != 0; }
bool local_Open(const PdevContext* c) { return (c->pageState.pageFlags & DOC_PAGE_DOC_OPEN) != 0; }

// The first 4-byte value of table 6: the writer state's creation value.
DWORD local_CreationValue(PdevContext* context) {
  DWORD value = 0;
  if (context->mainFile && ddd_ReadTable(context->mainFile, 6, 4, 0, &value) != DDD_OK) value = 0;
  return value;
}

void local_CopyName(WCHAR* to, const WCHAR* from) {
  size_t n = 0;
  for (; from && n < 260 && from[n]; ++n) to[n] = from[n];
  to[n] = 0;
}

bool local_FaxCoverOnly(const PdevContext* c) { return c->fax.faxJob && c->fax.options.coverPageOnly; }

// A fax job whose recipients the driver replays one by one.
bool local_FaxReplayed(const PdevContext* c) {
  return c->fax.faxJob && c->fax.sendList && c->fax.options.replayPerRecipient && c->fax.options.recipientCount > 1;
}

}  // namespace

// Set only by tests, to see a failed end of document.
namespace {
bool local_failEndDocument = false;
}
// doc_FailEndDocumentForTests: makes doc_EndDocument fail (TEST USE ONLY).
void doc_FailEndDocumentForTests(bool fail) { local_failEndDocument = fail; }

// doc_StartDocument: clears and reads the job's settings, zeroes the page
// state and creates the output stream. target: the printer handle of
// DrvStartDoc. Returns 0, or -1 when a step failed.
int doc_StartDocument(PdevContext* context, HANDLE target) {
  if (!context) return -1;
  std::memset(&context->job, 0, sizeof context->job);
  std::memset(&context->page, 0, sizeof context->page);
  DriverDevmode* devmode = pdev_Devmode(context);
  DWORD version = doc_GetSettingsVersion(context, devmode, context->printerData);
  DWORD features[2] = {};
  if (!cmn_GetFeatureBits(context->mainFile, features)) return -1;
  if (doc_ReadJobSettings(&context->job, version, devmode, context->printerData, features) != 0) return -1;
  std::memset(&context->pageState, 0, sizeof context->pageState);
  context->pageState.pageFlags = 0;
  context->pageState.storeFlags = 0;
  context->pageState.replayPass = 0;
  context->outputTarget = target;
  context->outputNameFlags = 0;
  int result = 0;
  if (context->fax.faxJob) {
    fax_FreeSendList(context);
    result |= fax_ReadOptions(context);
  }
  result |= doc_SelectFontAliasTable(context);
  if (context->output) ost_DestroyForContext(context);
  if (ost_CreateForContext(context) != 0) return -1;
  return result != 0 ? -1 : 0;
}

// doc_OpenJob: makes the job objects and opens the output for the job.
// documentName, outputName (null: empty). Returns 0 / -1 (aborted, an
// object that could not be made, the output not opened).
int doc_OpenJob(PdevContext* context, const WCHAR* documentName, const WCHAR* outputName) {
  if (!context || local_Aborted(context)) return -1;
  context->writer = pws_Create(context, local_CreationValue(context));
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  bool colour = gcol_CreateContext(&context->colour, &settings, cmn_GetResourceModule(), context->printer) == 0;
  bool cell = gcol_CreateResultCell(&context->colourResult) == 0;
  bool queue = imq_Create(&context->spillFile, &context->imageQueue, mod_GetInstance(), mod_GetInstance()) == 0;
  // Only a job that asks for rotated images gets a rotate buffer (nothing
  // in this system sets that field).
  bool rotate = !context->job.imageRotation || ras_CreateRotateBuffer(&context->rotate) == 0;
  doc_SendOpeningComment(context);
  context->imageCounters[0] = context->imageCounters[1] = 0;
  context->pageState.pageFlags = DOC_PAGE_DOC_OPEN;
  context->pageState.storeFlags = 0;
  context->pageState.replayPass = 0;
  local_CopyName(context->job.documentName, documentName);
  local_CopyName(context->job.outputName, outputName);
  bool record = pji_CreateJobInfo(context) == 0;
  if (!context->writer || !colour || !cell || !queue || !record || !rotate) return -1;
  pcs_Init(&context->pageState.colours, 0, 0, 0);
  return ost_OpenForJob(context, context->outputTarget, context->job.outputName, context->job.documentName,
                        context->outputNameFlags) == 0
             ? 0
             : -1;
}

// doc_InitEscapeState: the escape state of an enabled context. 0, or -1
// when table 5 says nothing is initialised (255).
int doc_InitEscapeState(PdevContext* context) {
  if (!context) return -1;
  return esc_InitState(context);
}

// doc_SetJobId: stores {job id, 0} in the job record. Returns 0; a null
// context gives 0x3000000.
int doc_SetJobId(PdevContext* context, DWORD jobId) {
  if (!context) return 0x3000000;
  context->jobId = jobId;
  context->jobMonitor = 0;
  return 0;
}

// doc_IsPageOpen: 1 when the document is open and its output has begun.
int doc_IsPageOpen(PdevContext* context) {
  if (!context) return 0;
  DWORD both = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN;
  return (context->pageState.pageFlags & both) == both ? 1 : 0;
}

// doc_HasWriterState: 1 when the context has its writer state.
int doc_HasWriterState(PdevContext* context) { return context && context->writer ? 1 : 0; }

// doc_ResetWriter: clears the writer's pattern state and sets its reset
// mode (forced, or with the form overlay), then resets its attribute
// cache. 0, or -1 when a reset failed.
int doc_ResetWriter(PdevContext* context, BOOL forced) {
  if (!context || !context->writer) return -1;
  int result = 0;
  const JobSettings& job = context->job;
  if (forced || job.formOverlay) {
    result |= pws_ResetPatternState(context->writer);
    DWORD second = job.poster || job.booklet || job.reversedCollation || job.duplexStoring ? 1 : 0;
    result |= pws_SetResetMode(context->writer, 1, second);
  }
  result |= pws_ResetCache(context->writer);
  return result != 0 ? -1 : 0;
}

// doc_StartJobOutput: the start of the job's output at its first page:
// page set-up, writer reset and, unless deferred or stored, the job
// header. 0, or the failure (the job is then aborted).
int doc_StartJobOutput(PdevContext* context) {
  if (!context || local_Aborted(context) || !local_Open(context)) return -1;
  if ((context->pageState.storeFlags & PST_SIDE_OPEN) == PST_SIDE_OPEN) return -1;
  context->pageState.pageFlags |= DOC_PAGE_OUTPUT_BEGUN;
  int result = doc_SetupJobPage(context, pdev_Devmode(context), context->printerData);
  std::memcpy(context->savedSettings, context->settings, sizeof context->savedSettings);
  if (result == 0) {
    result |= doc_ResetWriter(context, TRUE);
    JobSettings& job = context->job;
    if (job.formRegistration) {
      job.storePages = 1;
    } else if (local_FaxReplayed(context)) {
      result |= fax_ReadCoverPaper(context);
      job.storePages = 1;
    } else {
      bool deferred = job.bookletStapling || job.duplexStoring;
      if (!deferred) result |= doc_SendJobHeader(context, 0);
      if (context->fax.faxJob && context->fax.options.coverSheet) {
        result |= fax_SendCoverPage(context, 0);
      }
      if (job.bannerMode == 2 && !job.storePages) {
        result |= doc_InsertSheet(context, job.bannerTray);
        result |= doc_InsertBlankBack(context);
      }
    }
  }
  if (result != 0) {
    doc_AbortJob(context);
    return -1;
  }
  return 0;
}

// doc_BeginPageBody: begins the page body, starting the job's output and
// setting the side up first when needed. 0, or -1 (the job is aborted
// when a step of the page itself failed).
int doc_BeginPageBody(PdevContext* context) {
  if (!doc_HasWriterState(context) || local_Aborted(context)) return -1;
  DWORD flags = context->pageState.pageFlags;
  if (!(flags & DOC_PAGE_DOC_OPEN) || (flags & DOC_PAGE_BODY_BEGUN)) return -1;
  int result = 0;
  if (!(flags & DOC_PAGE_OUTPUT_BEGUN)) {
    result = doc_StartJobOutput(context);
    if (local_Aborted(context)) return -1;
  }
  if (local_FaxCoverOnly(context)) return result;
  int page = doc_RereadGeometry(context);
  if (page == 0 && !(context->pageState.pageFlags & kSideSetUp)) page = doc_SetupSheetSide(context);
  if (page == 0) page = doc_StartPageBody(context);
  if (page != 0) {
    doc_AbortJob(context);
    return page;
  }
  return result;
}

// doc_OpenPageBody: the page body exists afterwards (no page handling
// while the watermark is drawn). 0, or -1.
int doc_OpenPageBody(PdevContext* context) {
  if (!context || local_Aborted(context) || !local_Open(context)) return -1;
  if (doc_IsWatermarkDrawing(context) || context->pageState.watermarkDrawing) return 0;
  if (!(context->pageState.pageFlags & DOC_PAGE_BODY_BEGUN)) {
    int result = doc_BeginPageBody(context);
    if (result != 0) return result;
  }
  if (!(context->pageState.pageFlags & DOC_PAGE_BODY_BEGUN)) return -1;
  doc_CompletePendingSide(context);
  return 0;
}

// doc_EnsurePageBody: the gate of every drawing call: the page body exists
// afterwards and the side counts as drawn. 0, or -1.
int doc_EnsurePageBody(PdevContext* context) {
  const int result = doc_OpenPageBody(context);
  if (result == 0) context->pageState.sideDrawn = 1;
  return result;
}

// doc_SendPage: body of DrvSendPage. 0, or -1 (aborted, no writer state).
int doc_SendPage(PdevContext* context) {
  if (!doc_HasWriterState(context) || local_Aborted(context)) return -1;
  if (local_FaxCoverOnly(context)) {
    if (!(context->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN)) doc_StartJobOutput(context);
    return 0;
  }
  return doc_EndLogicalPage(context);
}

// doc_ReleaseJobObjects: frees the job's objects in their order. For fax
// jobs the send list's release decides; otherwise -1 when one failed.
int doc_ReleaseJobObjects(PdevContext* context) {
  if (!context) return -1;
  int failed = 0;
  gcol_DestroyContext(context->colour);
  context->colour = nullptr;
  gcol_FreeResultCell(&context->colourResult);
  imq_Destroy(context->spillFile, context->imageQueue);
  context->spillFile = nullptr;
  context->imageQueue = nullptr;
  if (context->jobMonitor) {
    if (job_EndMonitor(context->jobMonitor) != JOB_MONITOR_DONE) failed = 1;
    context->jobMonitor = 0;
  }
  if (context->rotate) ras_FreeRotateBuffer(context->rotate);
  context->rotate = nullptr;
  pws_Destroy(context->writer);
  context->writer = nullptr;
  esc_FreeStampTexts(context);
  jh_FreeHeaderBlock(context);
  int result = failed ? -1 : 0;
  if (context->fax.faxJob) result = fax_FreeSendList(context);
  pji_FreeJobInfo(context);
  esc_FreeCallerBlock(context);
  context->documentEventFlag = 0;
  return result;
}

// doc_AbortJob: marks the job aborted and ends its output as failed.
// 0, or -1 (already aborted, document not open, a release failed).
int doc_AbortJob(PdevContext* context) {
  if (!context || local_Aborted(context) || !local_Open(context)) return -1;
  context->pageState.pageFlags |= DOC_PAGE_ABORTED;
  int result = ost_CloseForJob(context, DOC_OUTPUT_FAILED);
  result |= doc_ReleaseJobObjects(context);
  context->pageState.pageFlags &= ~(DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN);
  return result != 0 ? -1 : 0;
}

namespace {

// The stored pages at the end of the document, by the job's kind.
int local_ReplayStored(PdevContext* context) {
  JobSettings& job = context->job;
  if (job.formRegistration) return doc_ReplayFormRegistration(context);
  if (local_FaxReplayed(context)) return doc_ReplayFaxRecipients(context);
  int result = 0;
  // The deferred header goes out once (booklet stapling, duplex storing or
  // a paper change while storing).
  if (job.bookletStapling || job.duplexStoring || (context->pageState.replayPass & 0x100))
    result |= doc_SendJobHeader(context, 0);
  if (job.storePages) result |= doc_ReplayCopies(context);
  else if (job.booklet) result |= doc_ReplayBooklet(context);
  else return -1;
  result |= doc_SendJobTrailer(context);
  return result;
}

// The fax attachment of devmode string 375 is deleted only when it is a
// regular file listed in the user's fax temp files or lying directly in
// the temporary-files folder.
void local_DeleteFaxAttachment(PdevContext* context) {
  const WCHAR* path = reinterpret_cast<const WCHAR*>(fmap_GetTyped(pdev_Devmode(context), context->printerData, 375,
                                                                   CMN_TYPE_WSTR));
  if (path && path[0] && fax_IsDeletableAttachment(path)) DeleteFileW(path);
}

}  // namespace

// doc_EndDocument: body of DrvEndDoc: ends the open page and side, owed
// blank backs, replays stored pages, sends the trailer and closes the
// output. 0, or -1.
int doc_EndDocument(PdevContext* context) {
  if (!context || local_failEndDocument) return -1;
  if (local_Aborted(context) || !local_Open(context)) return -1;
  PageState& state = context->pageState;
  if (state.pageFlags & DOC_PAGE_BODY_BEGUN) {
    doc_WriterHookNotify(context, 6);
    doc_EndLogicalPage(context);
    if (state.pageFlags & DOC_PAGE_BODY_BEGUN) return -1;
  }
  if (state.pageFlags & kSideSetUp) {
    doc_EndSheetSide(context);
    doc_WriterHookNotify(context, 7);
    if (state.pageFlags & kSideSetUp) return -1;
  }
  int failed = 0;
  if (context->job.sidesPerSheet == 2 && doc_NeedsBlankBack(context, 1)) failed |= doc_FinishSheet(context, TRUE);
  if (state.logicalPageCount > 0 || (state.pageFlags & DOC_PAGE_OUTPUT_BEGUN)) {
    if (state.storeFlags & PST_RUN_OPEN) {
      failed |= local_ReplayStored(context);
      failed |= pst_EndRun(context);
    } else {
      if (context->job.backCover) {
        failed |= doc_ResetWriter(context, FALSE);
        failed |= doc_InsertSheet(context, context->job.backCoverTray);
      }
      failed |= doc_SendJobTrailer(context);
    }
    if (context->fax.faxJob) local_DeleteFaxAttachment(context);
    failed |= ost_CloseForJob(context, failed ? DOC_OUTPUT_FAILED : DOC_OUTPUT_COMPLETED);
    if (!failed && context->jobMonitor) {
      // Ended here: the release of the job objects must not end it again.
      job_EndMonitor(context->jobMonitor);
      context->jobMonitor = 0;
    }
  } else {
    ost_CloseForJob(context, DOC_OUTPUT_COMPLETED);
  }
  doc_ReleaseJobObjects(context);
  esc_RestoreSettings(context);
  state.pageFlags &= ~(DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN);
  return failed ? -1 : 0;
}

// doc_CloseJob: clears the job's flags, closes and frees the output stream
// and releases the job objects. Returns 0.
int doc_CloseJob(PdevContext* context) {
  if (!context) return 0;
  context->outputTarget = nullptr;
  context->pageState.pageFlags = 0;
  context->pageState.storeFlags = 0;
  context->pageState.replayPass = 0;
  if (context->output) ost_DestroyForContext(context);
  doc_ReleaseJobObjects(context);
  return 0;
}

// doc_MarkReset: marks a context made by a reset inside a document.
// Returns 0, -1 when either job is aborted or the new page body has begun.
int doc_MarkReset(PdevContext* newContext, PdevContext* oldContext) {
  if (!newContext || !oldContext) return -1;
  if ((oldContext->pageState.pageFlags & DOC_PAGE_ABORTED) || (newContext->pageState.pageFlags & DOC_PAGE_ABORTED) ||
      (newContext->pageState.pageFlags & DOC_PAGE_BODY_BEGUN)) {
    return -1;
  }
  newContext->pageState.pageFlags |= DOC_PAGE_RESET;
  return 0;
}

// doc_SetOverlayDrawing: the watermark and stamp overlay flags (escapes
// 0x5003 and 0x5008). 0, or -1 (the side is not open; the watermark turned
// on for a job without one, which still sets the flag).
int doc_SetOverlayDrawing(PdevContext* context, DWORD watermark, DWORD stamp) {
  if (!context || (context->pageState.pageFlags & kAllOpen) != kAllOpen) return -1;
  context->pageState.stampDrawing = stamp ? 1 : 0;
  if (!watermark) {
    context->pageState.watermarkDrawing = 0;
    return 0;
  }
  context->pageState.watermarkDrawing = 1;
  return context->job.watermarkClipped || context->job.watermarkUnclipped ? 0 : -1;
}

// doc_IsUnclippedOverlay: whether the overlay being drawn ignores the clip.
int doc_IsUnclippedOverlay(PdevContext* context) {
  if (!context) return 0;
  const bool hasWatermark = context->job.watermarkClipped || context->job.watermarkUnclipped;
  if (context->pageState.watermarkDrawing && !hasWatermark) return 0;
  if (context->pageState.stampDrawing) return 1;
  if (context->pageState.watermarkDrawing) return context->job.watermarkUnclipped ? 1 : 0;
  return 0;
}

// doc_GetWatermarkMode: the watermark's drawing mode while it is drawn, else 0.
DWORD doc_GetWatermarkMode(PdevContext* context) {
  return doc_IsWatermarkDrawing(context) ? context->job.watermarkMode : 0;
}

// doc_SetPageColourMode: the page's colour mode, 0 to 3. 0, or -1.
int doc_SetPageColourMode(PdevContext* context, DWORD mode) {
  if (!context || mode > 3) return -1;
  context->pageState.pageColourMode = mode;
  return 0;
}

// doc_CopyMatrix: copies a 2×3 matrix. 0, or -1 when either is missing.
int doc_CopyMatrix(const float* matrix, float* out) {
  if (!matrix || !out) return -1;
  std::memcpy(out, matrix, 6 * sizeof(float));
  return 0;
}

// doc_FaxEscape: escape 0x5024: reads the fax options again and builds the
// send list from the data (size 0: from the printer data). The OR of the
// three results; 0 for a job that is no fax job, -1 without context.
int doc_FaxEscape(PdevContext* context, DWORD size, const BYTE* data) {
  if (!context || (size != 0 && !data)) return -1;
  if (!context->fax.faxJob) return 0;
  int result = fax_ReadOptions(context);
  result |= fax_FreeSendList(context);
  result |= fax_LoadSendList(context, data, size);
  return result;
}
