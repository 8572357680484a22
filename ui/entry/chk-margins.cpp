// The margin part of the settings check: the stored margins of every
// custom-size paper must leave room on the paper, the default margins
// replace those that do not, and an edited margin or paper size is checked
// the same way.
#include <array>
#include <memory>

#include "chk.h"
#include "common/ddd.h"
#include "common/merge.h"
#include "common/margins.h"
#include "common/session.h"
#include "sheet.h"

namespace {

// Decides whether a paper's margins leave room to print, and puts the defaults in place where they
// do not. The verdict comes from chk_CheckMargins, which compares the sum of two opposite margins
// with one side of the paper, chosen by the orientation. chk_CheckAllPaperMargins runs it over the
// model's custom-size papers and collects the misfits, a list chk_StoreMargins can take to
// overwrite their margins. An edit goes through chk_CheckMarginValue to chk_CheckMarginSettings,
// which tries the new value in a local copy and stores nothing.
constexpr DDMID kOrientation = 7;
constexpr DDMID kMarginsPerUser = 463;
constexpr LONG kLandscape = 2;
constexpr int kPaperRecord = 10;

// Owns a loaded margin list, so that each early return of the functions below releases it.
struct LocalMarginList {
  PaperMarginList* list = nullptr;
  ~LocalMarginList() {
    if (list) mrg_FreeMarginArray(list);
  }
};

// The per-user margins' machine-wide seed key (table 30 of the model).
struct LocalPrefix {
  WCHAR* text = nullptr;
  // A failed read is not reported: text stays null and the margin calls are handed a null prefix.
  explicit LocalPrefix(DdmSession* session) {
    if (session && ddd_GetNamedText(&session->main, 0, &text) != DDD_OK) text = nullptr;
  }
  ~LocalPrefix() { ddd_FreeMemory(text); }
};

// The orientation (DDMID 7), which is also the order the margin store
// hands margins to the pages in.
bool local_Orientation(const ConstraintContext* context, LONG* out) {
  return dm_GetNumber(kOrientation, context->devmode, context->printerData, out) && (*out == 1 || *out == 2);
}

// A paper whose maximum size is given and differs from its size.
bool local_IsCustomSize(const DddRecord* paper) {
  DddSizePair size{0, 0}, maximum{0, 0};
  if (ddd_GetPaperSizeField(paper, &size) != DDD_OK || ddd_GetPaperMaxSizeField(paper, &maximum) != DDD_OK)
    return false;
  // A maximum of 0 x 0 counts as not given. Otherwise one differing side is enough: a size of 2100
  // x 2970 with a maximum of 2100 x 4200 is custom.
  if (maximum.first == 0 && maximum.second == 0) return false;
  return maximum.first != size.first || maximum.second != size.second;
}

}  // namespace

int chk_CheckMargins(HANDLE printer, const ConstraintContext* context, WORD paperCode, int index, const LONG* margins,
                     const CstPaperSize* size, const PaperMarginList* list, BOOL perUser, BOOL fromStore) {
  if (!context || !context->session || (index != 0 && index != 1) || (!fromStore && !margins)) return CHK_FAILED;
  LONG orientation = 0;
  if (!local_Orientation(context, &orientation)) return CHK_FAILED;
  // Margin order: left, top, right, bottom.
  std::array<LONG, 4> m{};
  if (fromStore) {
    MarginRect pairs{};  // left, right, top, bottom
    LocalPrefix prefix(context->session);
    if (mrg_GetMargin(printer, context->session, paperCode, &pairs, prefix.text, list, perUser,
                      MRG_KIND_SWAP_PAIRS) != MRG_OK)
      return CHK_FAILED;
    // The store's pairs are reordered so that both sources share one layout, in which opposite
    // margins stand two places apart.
    m = {pairs.m1, pairs.m3, pairs.m2, pairs.m4};
  } else {
    m = {margins[0], margins[1], margins[2], margins[3]};
  }
  CstPaperSize paper{};
  // A given size takes precedence over the stored one; this is how an edited size is tried before
  // it is stored.
  if (size) {
    paper = *size;
  } else if (!cst_CheckPaperSize(context, paperCode, &paper)) {
    return CHK_FAILED;
  }
  // The page's width runs along the paper's length in landscape.
  const bool alongWidth = (index == 0) != (orientation == kLandscape);
  // For a paper of 2100 x 2970, index 0 is measured against 2100 in portrait and 2970 in
  // landscape, index 1 the other way round.
  const LONG extent = alongWidth ? paper.width : paper.length;
  const LONG sum = index == 0 ? m[0] + m[2] : m[1] + m[3];
  // The comparison is strict: margins that add up to exactly the extent leave no room and do not
  // fit.
  return sum < extent ? CHK_FITS : CHK_DOES_NOT_FIT;
}

int chk_CheckAllPaperMargins(HANDLE printer, const ConstraintContext* context, BOOL perUser, WORD* misfits,
                             int* count) {
  if (count) *count = 0;
  if (!context || !context->session || !misfits || !count) return CHK_FAILED;
  LocalMarginList margins;
  margins.list = mrg_LoadMarginArray(printer);
  int answer = CHK_FITS;
  int custom = 0;
  // Records are numbered from 1, and the walk ends at the first one that cannot be read. The limit
  // on custom also bounds the writes to misfits, so the caller's array needs CHK_MAX_CUSTOM_PAPERS
  // entries.
  for (DWORD n = 1; custom < CHK_MAX_CUSTOM_PAPERS; ++n) {
    DddRecord* paper = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &context->session->main, &context->session->linked, kPaperRecord, n,
                         &paper) != DDD_OK)
      break;
    // The key and the size test must both be taken before the record is released.
    const WORD code = paper->key;
    const bool isCustom = local_IsCustomSize(paper);
    ddd_FreeRecord(&paper, -1);
    if (!isCustom) continue;
    ++custom;
    const int width = chk_CheckMargins(printer, context, code, 0, nullptr, nullptr, margins.list, perUser, TRUE);
    const int length = chk_CheckMargins(printer, context, code, 1, nullptr, nullptr, margins.list, perUser, TRUE);
    // A misfit outranks a failure: it is listed even if the other axis failed, and it replaces an
    // earlier CHK_FAILED. A failure only changes an answer that is still CHK_FITS.
    if (width == CHK_DOES_NOT_FIT || length == CHK_DOES_NOT_FIT) {
      misfits[(*count)++] = code;
      answer = CHK_DOES_NOT_FIT;
    } else if ((width == CHK_FAILED || length == CHK_FAILED) && answer == CHK_FITS) {
      answer = CHK_FAILED;
    }
  }
  return answer;
}

int chk_StoreMargins(HANDLE printer, const ConstraintContext* context, const WORD* papers, int count, BOOL perUser) {
  if (!context || !context->session || (count > 0 && !papers)) return 0;
  LONG orientation = 0;
  if (!local_Orientation(context, &orientation)) return 0;
  MarginRect defaults{};
  if (mrg_GetDefaultMarginAs(&defaults, static_cast<int>(orientation)) != MRG_OK) return 0;
  // Per-user margins are written one paper at a time, so a failure midway leaves the earlier
  // papers changed. The other branch changes a loaded list and saves it once, so a failed
  // mrg_PutMargin returns before anything is saved.
  if (perUser) {
    LocalPrefix prefix(context->session);
    for (int i = 0; i < count; ++i) {
      if (mrg_PutUserMargin(printer, context->session, prefix.text, papers[i], &defaults,
                            static_cast<int>(orientation)) != MRG_OK)
        return 0;
    }
  } else if (count > 0) {
    LocalMarginList margins;
    margins.list = mrg_LoadMarginArray(printer);
    if (!margins.list) return 0;
    for (int i = 0; i < count; ++i) {
      if (mrg_PutMargin(margins.list, papers[i], &defaults, static_cast<int>(orientation)) != MRG_OK) return 0;
    }
    if (mrg_SaveMarginArray(printer, margins.list) != MRG_OK) return 0;
  }
  // Setting 463 is written last, once the margins are stored. With a count of 0 it is the only
  // thing written.
  return dm_SetNumber(kMarginsPerUser, context->devmode, context->printerData, perUser ? 1 : 0) ? 1 : 0;
}

int chk_CheckMarginSettings(HANDLE printer, const ConstraintContext* context, const LONG* margins, WORD paperCode,
                            int index, LONG value, BOOL sizeEdit) {
  if (!context || index < 0 || index > CHK_ALL_MARGINS) return CHK_FAILED;
  LONG perUser = 0;
  if (!dm_GetNumber(kMarginsPerUser, context->devmode, context->printerData, &perUser)) return CHK_FAILED;
  LocalMarginList list;
  list.list = mrg_LoadMarginArray(printer);
  // A size edit tests the stored margins against the edited size, so margins may be null here.
  // Index 0 is the width, 1 the length.
  if (sizeEdit) {
    if (index > 1) return CHK_FAILED;
    CstPaperSize size{};
    if (!cst_CheckPaperSize(context, paperCode, &size)) return CHK_FAILED;
    (index == 0 ? size.width : size.length) = static_cast<WORD>(value);
    // The edited size runs across the paper: the axis of the page it is.
    LONG orientation = 0;
    if (!local_Orientation(context, &orientation)) return CHK_FAILED;
    // chk_CheckMargins swaps the axes in landscape, so the axis is swapped here first. An edited
    // width in landscape gives axis 1, which is measured against the width again.
    const int axis = (index == 0) != (orientation == kLandscape) ? 0 : 1;
    return chk_CheckMargins(printer, context, paperCode, axis, nullptr, &size, list.list, perUser == 1, TRUE);
  }
  if (!margins) return CHK_FAILED;
  std::array<LONG, 4> edited = {margins[0], margins[1], margins[2], margins[3]};
  if (index == CHK_ALL_MARGINS) {
    edited.fill(value);
  } else {
    edited[static_cast<size_t>(index)] = value;
  }
  // Left and right share the first axis, top and bottom the second.
  for (int axis = 0; axis < 2; ++axis) {
    // With the order left, top, right, bottom, the index modulo 2 is the axis: an edit of the
    // right margin (2) checks only axis 0. An edit of all margins checks both.
    if (index != CHK_ALL_MARGINS && index % 2 != axis) continue;
    const int fit =
        chk_CheckMargins(printer, context, paperCode, axis, edited.data(), nullptr, list.list, perUser == 1, FALSE);
    if (fit != CHK_FITS) return fit;
  }
  return CHK_FITS;
}

int chk_CheckMarginValue(const ControlContext* context, const LONG* margins, WORD paperCode, int index, LONG value,
                         BOOL sizeEdit) {
  if (!context) return CHK_FAILED;
  // The printer handle comes from the page's UI state; a window without one cannot be checked.
  const UiState* state = ui_GetUiState(context->window);
  if (!state) return CHK_FAILED;
  const ConstraintContext settings{context->session, context->devmode, context->printerData};
  return chk_CheckMarginSettings(state->printer, &settings, margins, paperCode, index, value, sizeEdit);
}
