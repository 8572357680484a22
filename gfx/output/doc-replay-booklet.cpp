// Booklets from stored pages: the sides a booklet takes, which page lies on
// each half of each side, the split into sub-booklets, and the replay that
// places two stored pages on every side.
#include <new>

#include "doc-pages.h"
#include "doc-replay.h"
#include "jh.h"
#include "pws.h"
#include "wkf.h"

namespace {

constexpr SHORT kFrontTray = 4;
constexpr DWORD kPassMask = 0xFF;

DWORD local_Pass(const PdevContext* context) { return context->pageState.replayPass & kPassMask; }

// Sub-booklets run from the last to the first: reversed collation, or the
// backs pass of duplex storing unless the tray is 4.
bool local_Reversed(const PdevContext* context) {
  if (context->job.reversedCollation) return true;
  return context->job.duplexStoring && local_Pass(context) == DOC_PASS_BACKS && context->page.tray != kFrontTray;
}

// The booklet side printed at step c of a duplex pass, or -1 when the step
// belongs to the other pass.
int local_DuplexSide(const PdevContext* context, DWORD c, DWORD sides) {
  const DWORD last = sides - 1;
  const DWORD half = sides / 2;
  const DWORD pass = local_Pass(context);
  LONG side = -1;
  if (pass == DOC_PASS_BACKS && c < half) {
    side = context->page.tray == kFrontTray ? static_cast<LONG>(2 * c + 1)
                                            : static_cast<LONG>(last) - 2 * static_cast<LONG>(c);
  } else if (pass == DOC_PASS_FRONTS && c >= half) {
    side = static_cast<LONG>(2 * (c - half));
  }
  if (side < 0 || side > static_cast<LONG>(last)) return -1;
  // Backs are the odd sides, fronts the even ones.
  if (pass == DOC_PASS_BACKS && (side & 1) == 0) return -1;
  if (pass == DOC_PASS_FRONTS && (side & 1) == 1) return -1;
  return static_cast<int>(side);
}

// The tray code of the banner tray for the cover sides of banner mode 1.
WORD local_CoverTrayCode(PdevContext* context, int left, int right) {
  const JobSettings& job = context->job;
  if (job.bannerMode != 1) return DOC_REPLAY_NO_TRAY;
  const bool cover = left == 0 || right == 0 || (!job.separateCover && (left == 1 || right == 1));
  if (!cover) return DOC_REPLAY_NO_TRAY;
  const WORD keep = context->pageState.tray;
  BYTE code = 0;
  const int found = doc_GetTrayCode(context, job.bannerTray, &code);
  context->pageState.tray = keep;
  return found == 0 ? code : DOC_REPLAY_NO_TRAY;
}

// One page of a booklet side on its half, placed by its own paper.
int local_PlacePage(PdevContext* context, int page, DWORD cell, DWORD flags, int partner, WORD trayCode) {
  PageSetup setup = context->page;
  if (pst_GetSideSetup(context, reinterpret_cast<BYTE*>(&setup.formPaper), &setup.landscape,
                       static_cast<WORD>(page)) != 0)
    return -1;
  BookletPlacement placement{};
  PlMatrix matrix{};
  if (pl_BookletPlacement(&setup, &placement, cell, page) != 0 || pl_BookletTransform(&placement, &matrix) != 0)
    return -1;
  return doc_ReplaySide(context, page, flags, &matrix, partner, context->job.colourMode, trayCode);
}

// The ranges a booklet of count stored sides replays as, in order.
int local_Ranges(PdevContext* context, WORD count, BookletRangeList* list) {
  const JobSettings& job = context->job;
  const bool reversed = local_Reversed(context);
  if (job.bookletBinding != 2 || !job.storePages) {
    if (job.bookletBinding == 1) return doc_SplitBooklet(count, reversed ? TRUE : FALSE, job.sheetsPerSubBooklet, list);
    list->ranges = new (std::nothrow) BookletRange[1];
    if (!list->ranges) return -1;
    list->count = 1;
    list->ranges[0] = BookletRange{0, static_cast<WORD>(count - 1)};
    return 0;
  }
  // Fixed sub-booklets of k sheets; the first is two pages shorter with a
  // separate cover.
  const DWORD pages = 4 * (job.sheetsPerSubBooklet ? job.sheetsPerSubBooklet : 1);
  const DWORD shorter = job.separateCover ? 2 : 0;
  const DWORD number = job.separateCover ? (count + pages - 3) / pages : (count + pages - 1) / pages;
  if (number == 0) return -1;
  list->ranges = new (std::nothrow) BookletRange[number];
  if (!list->ranges) return -1;
  list->count = number;
  DWORD start = 0;
  for (DWORD i = 0; i < number; ++i) {
    DWORD end = start + pages - 1 - (i == 0 ? shorter : 0);
    if (i + 1 == number || end > static_cast<DWORD>(count - 1)) end = static_cast<DWORD>(count - 1);
    const DWORD at = reversed ? number - 1 - i : i;
    list->ranges[at] = BookletRange{static_cast<WORD>(start), static_cast<WORD>(end)};
    start = end + 1;
  }
  return 0;
}

}  // namespace

// doc_BookletSides: the sides a booklet of pages first to last takes.
// separateCover: the job's separate cover. 16-bit count.
WORD doc_BookletSides(WORD first, WORD last, DWORD separateCover) {
  if (!separateCover || first != 0) return static_cast<WORD>((last - first + 4) / 4 * 2);
  return static_cast<WORD>((last + 6) / 4 * 2 - 1);
}

// doc_BookletPage: the page on half 0 (left) or 1 (right) of booklet side
// side, by fold kind, order variant and separate cover. Returns the page,
// or -100 for a blank half.
int doc_BookletPage(WORD first, WORD last, WORD side, int half, DWORD fold, DWORD variant, DWORD separateCover) {
  const LONG g = doc_BookletSides(first, last, separateCover);
  const LONG c = side;
  const bool right = half == 1;
  const bool foldOne = fold == 1;
  LONG page = 0;
  if (variant == 0) {
    const LONG u = first == 0 && g == c + 1 && separateCover ? 1 : 0;
    const bool t = (((c + u) & 1) != 0) != foldOne;
    page = t != right ? first + g - c - 1 : first + g + c;
  } else {
    const bool cover = first == 0 && separateCover && c != 0;
    const bool t = (cover != ((c & 1) != 0)) != foldOne;
    page = t != right ? first + 2 * g - c - 1 : first + c;
  }
  if (page > last || page < first) return DOC_BOOKLET_BLANK;
  return static_cast<int>(page);
}

// doc_SplitBooklet: count stored sides as sub-booklets of at most
// sheetsPerBooklet sheets (0: 1), shared out evenly, the first ones a sheet
// longer; listed from the last when reversed. out (null: -1; freed with
// doc_FreeBookletRanges). Returns 0 / -1 (also for no sides).
int doc_SplitBooklet(WORD count, BOOL reversed, DWORD sheetsPerBooklet, BookletRangeList* out) {
  if (!out) return -1;
  out->count = 0;
  out->ranges = nullptr;
  if (count == 0) return -1;
  const DWORD k = sheetsPerBooklet ? sheetsPerBooklet : 1;
  const DWORD sheets = (static_cast<DWORD>(count) + 3) / 4;
  const DWORD booklets = (k + sheets - 1) / k;
  out->ranges = new (std::nothrow) BookletRange[booklets];
  if (!out->ranges) return -1;
  out->count = booklets;
  DWORD start = 0;
  for (DWORD i = 0; i < booklets; ++i) {
    const DWORD own = sheets / booklets + (i < sheets % booklets ? 1 : 0);
    DWORD end = start + 4 * own - 1;
    if (end > static_cast<DWORD>(count - 1)) end = static_cast<DWORD>(count - 1);
    const DWORD at = reversed ? booklets - 1 - i : i;
    out->ranges[at] = BookletRange{static_cast<WORD>(start), static_cast<WORD>(end)};
    start = end + 1;
  }
  return 0;
}

// doc_FreeBookletRanges: frees a range list. list (null: nothing).
void doc_FreeBookletRanges(BookletRangeList* list) {
  if (!list) return;
  delete[] list->ranges;
  list->ranges = nullptr;
  list->count = 0;
}

// doc_ReplayBookletRange: stored pages first to last as one booklet, two
// pages on each side. context (null, output not begun or last before
// first: -1). Returns 0 (also with nothing stored) / -1.
int doc_ReplayBookletRange(PdevContext* context, WORD first, WORD last) {
  if (!context || !(context->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN) || last < first) return -1;
  PageState& state = context->pageState;
  if (state.storedSides == 0) return 0;
  const JobSettings& job = context->job;
  const WORD sides = doc_BookletSides(first, last, job.separateCover);
  if (sides == 0) return -1;
  if (job.duplexStoring) {
    state.sideCounter = static_cast<WORD>(state.sideCounter + sides);
    if (local_Pass(context) == DOC_PASS_COUNT) return 0;
  }
  const DWORD variant = (job.bookletOrderVariant ? 1 : 0) ^ (job.reversedCollation ? 1 : 0);
  const DWORD fold = context->page.bookletFoldKind;
  int result = 0;
  for (DWORD c = 0; c < sides; ++c) {
    int side = static_cast<int>(c);
    const DWORD pass = local_Pass(context);
    if (job.duplexStoring && (pass == DOC_PASS_BACKS || pass == DOC_PASS_FRONTS)) {
      side = local_DuplexSide(context, c, sides);
      if (side < 0) continue;
    }
    state.sheetSide = static_cast<WORD>(side & 1);
    const int left = doc_BookletPage(first, last, static_cast<WORD>(side), 0, fold, variant, job.separateCover);
    const int right = doc_BookletPage(first, last, static_cast<WORD>(side), 1, fold, variant, job.separateCover);
    const WORD trayCode = local_CoverTrayCode(context, left, right);
    if (left == DOC_BOOKLET_BLANK && right == DOC_BOOKLET_BLANK) {
      // An empty side keeps the sheet's order; it prints from the tray every
      // booklet side prints from.
      if (variant == 0) result |= doc_InsertSheet(context, job.firstSideTray);
      continue;
    }
    if (left == DOC_BOOKLET_BLANK || right == DOC_BOOKLET_BLANK) {
      const bool onLeft = right == DOC_BOOKLET_BLANK;
      result |= local_PlacePage(context, onLeft ? left : right, onLeft ? 0 : 1, DOC_REPLAY_ALL, -1, trayCode);
      continue;
    }
    const bool leftLarger = left > right;
    const int larger = leftLarger ? left : right;
    const int smaller = leftLarger ? right : left;
    result |= local_PlacePage(context, larger, leftLarger ? 0 : 1, DOC_REPLAY_FIRST_HALF, smaller, trayCode);
    result |= local_PlacePage(context, smaller, leftLarger ? 1 : 0, DOC_REPLAY_SECOND_HALF, larger, trayCode);
  }
  if (!context->writer || pws_ResetCache(context->writer) != 0) result = -1;
  return result != 0 ? -1 : 0;
}

// doc_ReplayBooklet: the stored pages as a booklet, or as its sub-booklets.
// context (null, no booklet, a poster, several pages per sheet or output not
// begun: -1). Returns 0 (also with nothing stored) / -1.
int doc_ReplayBooklet(PdevContext* context) {
  if (!context || !context->job.booklet || context->job.poster || context->page.pagesPerSheet > 1 ||
      !(context->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN))
    return -1;
  const PageState& state = context->pageState;
  const WORD count = state.storedSides;
  if (count == 0) return 0;
  const WORD base = state.firstStoredSide;
  BookletRangeList list{};
  if (local_Ranges(context, count, &list) != 0) {
    doc_FreeBookletRanges(&list);
    return -1;
  }
  int result = 0;
  for (DWORD i = 0; i < list.count; ++i) {
    const BookletRange& range = list.ranges[i];
    if (range.last < range.first) {
      result = -1;
      continue;
    }
    result |= doc_ReplayBookletRange(context, static_cast<WORD>(base + range.first),
                                     static_cast<WORD>(base + range.last));
  }
  doc_FreeBookletRanges(&list);
  return result != 0 ? -1 : 0;
}

// doc_EndBookletSide: ends a recorded booklet side; with binding 2 a full
// sub-booklet is replayed at once and its run closed.
// context (null, no booklet side recorded, or a job storing pages: -1).
// Returns 0 / -1.
int doc_EndBookletSide(PdevContext* context) {
  if (!context) return -1;
  PageState& state = context->pageState;
  const JobSettings& job = context->job;
  if (!job.booklet || job.storePages || (state.storeFlags & PST_SIDE_OPEN) != PST_SIDE_OPEN) return -1;
  int result = pst_EndSide(context, state.sideIndex);
  if (job.bookletBinding == 2) {
    const DWORD pages = 4 * (job.sheetsPerSubBooklet ? job.sheetsPerSubBooklet : 1);
    const bool full = state.storedSides >= pages ||
                      (job.separateCover && state.firstStoredSide == 0 && state.storedSides >= pages - 2);
    if (full) {
      result |= doc_ReplayBooklet(context);
      result |= pst_EndRun(context);
    }
  }
  return result != 0 ? -1 : 0;
}
