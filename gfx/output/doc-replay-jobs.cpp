// Replays that finish a kind of job: poster tiles, the side held back until
// its colour was known, the form registration and the fax job sent once
// per recipient.
#include "doc-pages.h"
#include "doc-replay.h"
#include "ost.h"
#include "pws.h"
#include "qjm.h"
#include "wkf.h"

namespace {

constexpr DWORD kAllPageFlags = 0x000F;

}  // namespace

// doc_ReplayPoster: one stored side enlarged over the poster's tiles, from
// the last tile with reversed collation. context (null: -1), side.
// Returns the OR of the tiles' results, -1 also when the cache reset fails.
int doc_ReplayPoster(PdevContext* context, WORD side) {
  if (!context) return -1;
  PageSetup setup = context->page;
  if (pst_GetSideSetup(context, reinterpret_cast<BYTE*>(&setup.formPaper), &setup.landscape, side) != 0) return -1;
  PosterGeometry geometry{};
  if (pl_PosterGeometry(&setup, &geometry) != 0) return -1;
  const int tiles = geometry.columns * geometry.rows;
  const bool reversed = context->job.reversedCollation != 0;
  int result = 0;
  for (int i = 0; i < tiles; ++i) {
    const int tile = reversed ? tiles - 1 - i : i;
    PlMatrix matrix{};
    if (pl_PosterTileTransform(&geometry, tile, &matrix) != 0) {
      result = -1;
      continue;
    }
    result |= doc_ReplaySide(context, side, DOC_REPLAY_FIRST_HALF, &matrix, -1, context->job.colourMode,
                             DOC_REPLAY_NO_TRAY);
  }
  if (!context->writer || pws_ResetCache(context->writer) != 0) result = -1;
  return result != 0 ? -1 : 0;
}

// doc_EndPosterSide: ends the recorded poster side, replays its tiles and
// closes the run. context (null: -1). Returns the OR of the three steps.
int doc_EndPosterSide(PdevContext* context) {
  if (!context) return -1;
  const WORD side = context->pageState.sideIndex;
  int result = pst_EndSide(context, side);
  result |= doc_ReplayPoster(context, side);
  result |= pst_EndRun(context);
  return result != 0 ? -1 : 0;
}

// doc_ReplaySingleSide: ends the side held for its colour, replays it with
// its attributes and closes the run. context (null, or no side being
// recorded: -1). Returns the OR of the steps.
int doc_ReplaySingleSide(PdevContext* context) {
  if (!context) return -1;
  PageState& state = context->pageState;
  if ((state.storeFlags & PST_SIDE_OPEN) != PST_SIDE_OPEN) return -1;
  const WORD side = state.sideIndex;
  int result = pst_EndSide(context, side);
  result |= doc_ReplaySide(context, side, DOC_REPLAY_STORED, nullptr, -1, 0, DOC_REPLAY_NO_TRAY);
  result |= pst_EndRun(context);
  return result != 0 ? -1 : 0;
}

// doc_CompletePendingSide: sends the side held for its colour as soon as
// the colour is decided; the rest of the page then goes out directly.
// context (null: -1). Returns 0 when nothing is held, else the replay's result.
int doc_CompletePendingSide(PdevContext* context) {
  if (!context) return -1;
  const PageState& state = context->pageState;
  if ((state.pageFlags & kAllPageFlags) != kAllPageFlags) return 0;
  if ((state.storeFlags & PST_SIDE_OPEN) != PST_SIDE_OPEN || (state.storeFlags & PST_KIND_SIDE)) return 0;
  if (state.pageColourMode == 0 || context->job.collectPageColours) return 0;
  return doc_ReplaySingleSide(context);
}

// doc_ReplayFormRegistration: the stored form page between the job header
// and trailer, copied into the form-registration file unless the job is
// driven by document events. context (null: -1). Returns the OR of the steps.
int doc_ReplayFormRegistration(PdevContext* context) {
  if (!context || !context->output) return -1;
  PageState& state = context->pageState;
  int result = pst_EndSide(context, state.sideIndex);
  bool formFile = false;
  if (!context->job.documentEventValue) {
    result |= frf_OpenFormFile(context);
    formFile = context->output->mode == OST_MODE_PRINTER_FILE;
  }
  result |= doc_SendJobHeader(context, 0);
  result |= doc_ReplaySide(context, state.firstStoredSide, DOC_REPLAY_STORED, nullptr, -1, context->job.colourMode,
                           DOC_REPLAY_NO_TRAY);
  result |= doc_WriterHookQuery(context);
  result |= doc_SendJobTrailer(context);
  if (formFile) ost_CloseFormFile(context);
  return result != 0 ? -1 : 0;
}

// doc_ReplayFaxRecipients: the whole job once per fax recipient, each from
// the second on in a spooler job of its own: header copy i, the cover page,
// the stored pages and the trailer, then the output and the monitor of that
// recipient end. context (null or no writer: -1). Returns the OR of the
// steps; a next job that cannot be started ends the replay with -1.
int doc_ReplayFaxRecipients(PdevContext* context) {
  if (!context || !context->writer || !context->output) return -1;
  const DWORD cache = pws_EnableCache(context->writer, 0);
  const FaxOptions& options = context->fax.options;
  int failed = 0;
  for (DWORD i = 0; i < options.recipientCount; ++i) {
    if (i > 0 && ost_OpenNextJob(context, context->outputTarget, context->job.outputName, context->job.documentName,
                                 context->outputNameFlags) != 0) {
      failed = -1;
      break;
    }
    int result = doc_SendJobHeader(context, i);
    if (options.coverSheet) result |= fax_SendCoverPage(context, i);
    result |= doc_ReplayCopies(context);
    result |= doc_SendJobTrailer(context);
    if (result != 0) failed = -1;
    if (ost_CloseForJob(context, failed ? DOC_OUTPUT_FAILED : DOC_OUTPUT_COMPLETED) != 0) failed = -1;
    if (context->jobMonitor) {
      job_EndMonitor(context->jobMonitor);
      context->jobMonitor = 0;
    }
  }
  pws_EnableCache(context->writer, cache);
  return failed;
}
