// Escape 0x5001: whether the watermark and the stamp are due on the page
// being drawn, and the page's geometry in device pixels for the overlays.
#include <cstring>
#include <utility>

#include "esc.h"
#include "pl.h"

namespace {

// Decides from the page counters and flags whether the watermark variants and the stamp apply,
// then writes those three results and eight floats into the caller's output. The clipped result
// feeds the second half, where it selects whether the logical form's image area is narrowed by the
// extra margins. Device context state is only read. Until all the flags combined here are set, the
// call still succeeds, with zero results and zero geometry.
constexpr DWORD kSideSetUp = 0x4;
constexpr DWORD kOverlayPage = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | kSideSetUp;

// A signed form length in device pixels, truncated towards zero.
float local_Pixels(int64_t units, ULONG resolution) {
  // The length conversion takes an unsigned value, so the magnitude is converted and the sign put
  // back afterwards.
  if (units < 0) return -static_cast<float>(len_UnitsToPixels(static_cast<ULONG>(-units), resolution));
  return static_cast<float>(len_UnitsToPixels(static_cast<ULONG>(units), resolution));
}

// An extra margin in 0.1 mm as 1/18432 inch.
int64_t local_Tenths(LONG tenths) { return len_MicronsToUnits(tenths * 100); }

void local_PutFloat(std::span<std::byte> out, size_t at, float value) {
  DWORD bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  pesc_Put32(out, at, bits);
}

}  // namespace

// esc_OverlayInfo: escape 0x5001. call: a 44-byte output, an optional
// 4-byte end-of-document flag. 1, or 0xFFFFFFFF when the job has no pages
// per sheet.
ULONG esc_OverlayInfo(EscapeCall& call) {
  PdevContext* context = call.context;
  const JobSettings& job = context->job;
  const PageState& state = context->pageState;
  const DWORD end = call.hasIn && call.in.size() == 4 ? pesc_Get32(call.in, 0) : 0;
  const DWORD perSheet = job.pagesPerSheet;
  // Must precede the remainders below, which would divide by zero.
  if (perSheet == 0) return ESC_FAIL;
  DWORD unclipped = 0;
  DWORD clipped = 0;
  DWORD stamp = 0;
  const bool pageReady = (state.pageFlags & kOverlayPage) == kOverlayPage;
  if (pageReady) {
    const DWORD logical = state.logicalPageCount;
    const DWORD side = state.sideIndex;
    DWORD counted = logical;
    bool due = false;
    if (end == 0) {
      // The page being drawn is not in the count yet. With 4 per sheet and 3 counted, this is the
      // fourth and completes the side.
      counted = logical + 1;
      due = counted % perSheet == 0;
    } else {
      // At the end of the document only a partly filled side is still due: 6 pages at 4 per sheet
      // leave 2, while 8 leave none.
      due = logical % perSheet != 0;
    }
    const DWORD sides = due ? side + 1 : side;
    unclipped = due ? 1 : 0;
    clipped = end == 0 ? 1 : 0;
    // With the option set, only the first logical page qualifies; the unclipped test below uses
    // the first side instead.
    if (job.watermarkClipped == 0 || (job.watermarkOption && counted != 1)) clipped = 0;
    if (due) {
      if (job.watermarkUnclipped == 0 || (job.watermarkOption && sides != 1)) unclipped = 0;
      stamp = job.insertOptions;
    }
    // A page without a body may yet be dropped as blank, so nothing is reported for it.
    if (end == 0 && !(state.pageFlags & DOC_PAGE_BODY_BEGUN) && job.dropBlankPages) unclipped = clipped = stamp = 0;
  }
  pesc_Put32(call.out, PESC_OVERLAY_ADDED_PAGE, unclipped);
  pesc_Put32(call.out, PESC_OVERLAY_CURRENT_PAGE, clipped);
  pesc_Put32(call.out, PESC_OVERLAY_STAMP, stamp);
  float geometry[8] = {};
  if (pageReady) {
    const ULONG r = static_cast<ULONG>(pdev_GetDmShort(context, DMO_PRINT_QUALITY));
    const FormGeometry& logical = context->logicalForm;
    const FormGeometry& physical = context->physicalForm;
    int64_t left = logical.imageLeft;
    int64_t top = logical.imageTop;
    int64_t right = logical.imageRight;
    int64_t bottom = logical.imageBottom;
    if (clipped) {
      const PaperBlock& p = context->page.formPaper;
      if (context->page.landscape == 0) {
        left += local_Tenths(p.marginLeft - p.centredLeft);
        top += local_Tenths(p.marginTop - p.centredTop);
        right -= local_Tenths(p.marginRight - p.centredLeft);
        bottom -= local_Tenths(p.marginBottom - p.centredTop);
      } else {
        // In landscape the margins move round a quarter turn: the paper's bottom margin becomes
        // the left edge, its left margin the top.
        left += local_Tenths(p.marginBottom - p.centredTop);
        top += local_Tenths(p.marginLeft - p.centredLeft);
        right -= local_Tenths(p.marginTop - p.centredTop);
        bottom -= local_Tenths(p.marginRight - p.centredLeft);
      }
    }
    const int64_t values[8] = {left, top, right, bottom, physical.imageLeft, physical.imageTop, physical.imageRight,
                               physical.imageBottom};
    for (int i = 0; i < 8; ++i) geometry[i] = local_Pixels(values[i], r);
    // Only the physical form's corners exchange x and y; entries 0 to 3 stay as they are.
    if (pl_IsPageRotated(context)) {
      std::swap(geometry[4], geometry[5]);
      std::swap(geometry[6], geometry[7]);
    }
  }
  // The floats fill bytes 12 to 43, the end of the 44-byte output.
  for (int i = 0; i < 8; ++i) local_PutFloat(call.out, 12 + 4 * i, geometry[i]);
  return 1;
}
