// Page replay of stored jobs: a stored side played back from the work file
// (its page commands through the command reader, its records applied or
// skipped by the replay flags), the side's colour worked out from its
// directory entry, and the copy, range and duplex-pass orders.
#include "doc-replay.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <cmath>
#include <cstring>
#include <span>

#include "common/bytes.h"
#include "doc-pages.h"
#include "gcol.h"
#include "jh.h"
#include "ost.h"
#include "pcr.h"
#include "pji.h"
#include "pws.h"
#include "wkf.h"

namespace {

constexpr DWORD kVersionHookQuery = 0x1010903;
constexpr SHORT kFrontTray = 4;
constexpr DWORD kPassMask = 0xFF;
// Answer of a record of a type the replay does not know.
constexpr int kUnknownRecord = -2;

float local_GetFloat(std::span<const std::byte> in, size_t at) {
  DWORD bits = cmn_GetLE32(in, at);
  float v = 0;
  std::memcpy(&v, &bits, 4);
  return v;
}
// The 32-byte paper block as the attribute record carries it.
PaperBlock local_GetPaper(std::span<const std::byte> in, size_t at) {
  PaperBlock p{};
  SHORT* fields[] = {&p.paperCode,  &p.width,      &p.height,      &p.printableWidth, &p.printableHeight,
                     &p.centredLeft, &p.centredTop, &p.zero1,       &p.zero2,          &p.marginLeft,
                     &p.marginRight, &p.marginTop,  &p.marginBottom, &p.pad};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = static_cast<SHORT>(cmn_GetLE16(in, at + 2 * i));
  p.flag = cmn_GetLE32(in, at + 28);
  return p;
}
void local_PutFloat(BYTE* at, float v) {
  DWORD bits = 0;
  std::memcpy(&bits, &v, 4);
  cmn_StoreLE32(at, bits);
}
LONG local_Tenths(float millimetres) { return static_cast<LONG>(std::floor(millimetres * 10.0f + 0.5f)); }

DWORD local_Pass(const PdevContext* context) { return context->pageState.replayPass & kPassMask; }
void local_SetPass(PdevContext* context, DWORD pass) {
  context->pageState.replayPass = (context->pageState.replayPass & ~kPassMask) | pass;
}

// The page-attribute record: the side's tray, paper, colour class and sheet
// side come back, then the page start goes to the back end directly.
int local_ApplyAttributes(PdevContext* context, std::span<const std::byte> body, DWORD colourCode, WORD trayCode) {
  PageState& state = context->pageState;
  state.tray = cmn_GetLE16(body, 44);
  context->page.outputPaper = local_GetPaper(body, 12);
  state.colourClass = cmn_GetLE32(body, 48);
  if (!context->job.booklet) state.sheetSide = cmn_GetLE16(body, 52);
  const BYTE tray = trayCode != DOC_REPLAY_NO_TRAY ? static_cast<BYTE>(trayCode) : std::to_integer<BYTE>(body[1]);
  const BYTE paper = std::to_integer<BYTE>(body[2]);
  float size[2] = {local_GetFloat(body, 4), local_GetFloat(body, 8)};
  if (doc_FillBackendPageRecords(size, context, colourCode, tray, paper, state.colourClass) != 0) return -1;
  BYTE block[16];
  cmn_StoreLE32(block, static_cast<DWORD>(local_Tenths(size[0])));
  cmn_StoreLE32(block + 4, static_cast<DWORD>(local_Tenths(size[1])));
  local_PutFloat(block + 8, size[0]);
  local_PutFloat(block + 12, size[1]);
  if (pws_StartPage(context->writer, colourCode, tray, paper, block) != 0) return -1;
  // A page the job information cannot take only lacks its item.
  pji_AddPageInfo(context, FALSE);
  return 0;
}

// The recorded page transform followed by the placement.
int local_ApplyTransform(PdevContext* context, std::span<const std::byte> body, const PlMatrix* placement) {
  PlMatrix recorded{};
  float* values = &recorded.m11;
  for (size_t i = 0; i < 6; ++i) values[i] = local_GetFloat(body, 4 * i);
  PlMatrix combined{};
  pl_Multiply(&combined, &recorded, placement);
  return pws_SetTransform(context->writer, &combined.m11) == 0 ? 0 : -1;
}

// One record of the side: read in full, applied by the flags. 0, -1, or
// kUnknownRecord.
int local_ApplyRecord(PdevContext* context, const RecordHeader& header, DWORD flags, const PlMatrix* placement,
                      DWORD colourCode, WORD trayCode) {
  OutputStream* stream = context->output;
  switch (header.type) {
    case OST_RECORD_SIDE_ATTRIBUTES: {
      if (header.length != DOC_PAGE_RECORD_BYTES) return -1;
      std::array<std::byte, DOC_PAGE_RECORD_BYTES> body{};
      if (ost_ReadRecordBody(stream, body.size(), body.data()) != 0) return -1;
      if (!(flags & DOC_REPLAY_ATTRIBUTES)) return 0;
      return local_ApplyAttributes(context, body, colourCode, trayCode);
    }
    case OST_RECORD_BODY_BEGIN:
      if (header.length != 0) return -1;
      if (!(flags & DOC_REPLAY_SHOW_PAGE)) return 0;
      return pws_ShowPage(context->writer, 0) == 0 ? 0 : -1;
    case OST_RECORD_BODY_END:
      if (header.length != 0) return -1;
      if (!(flags & DOC_REPLAY_END_PAGE)) return 0;
      return pws_EndPage(context->writer, 0) == 0 ? 0 : -1;
    case OST_RECORD_TRANSFORM: {
      if (header.length != 24) return -1;
      std::array<std::byte, 24> body{};
      if (ost_ReadRecordBody(stream, body.size(), body.data()) != 0) return -1;
      if (!placement) return -1;
      if (!(flags & DOC_REPLAY_TRANSFORM)) return 0;
      return local_ApplyTransform(context, body, placement);
    }
    default:
      return kUnknownRecord;
  }
}

bool local_ReadEntry(PdevContext* context, int side, PageDirectoryEntry* entry) {
  if (side < 0 || side > 0xFFFF) return false;
  return ost_GetDirectoryEntry(context->output, static_cast<WORD>(side), PST_ENTRY_BYTES, entry) == 0;
}

// The copies the driver makes itself.
SHORT local_DriverCopies(const PdevContext* context) {
  if (!context->job.driverCollation) return 1;
  return context->job.copies > 1 ? context->job.copies : 1;
}

// One stored side of a range: a poster's tiles, or the side as recorded.
int local_ReplayStoredSide(PdevContext* context, WORD side) {
  if (context->job.poster) return doc_ReplayPoster(context, side);
  return doc_ReplaySide(context, side, DOC_REPLAY_STORED, nullptr, -1, context->job.colourMode, DOC_REPLAY_NO_TRAY);
}

}  // namespace

// doc_PlayStoredSide: plays one stored side: its page commands, and its
// records as the flags ask, with the writer cache off meanwhile.
// context (null, no writer or no stored run: -1), side, flags, placement (null:
// a transform record fails), colourCode and trayCode for the page start.
// Returns 0, or -1 (an unknown record also leaves the cache off).
int doc_PlayStoredSide(PdevContext* context, WORD side, DWORD flags, const PlMatrix* placement, DWORD colourCode,
                       WORD trayCode) {
  if (!context || !context->writer || !context->output) return -1;
  OutputStream* stream = context->output;
  if (!(context->pageState.storeFlags & PST_RUN_OPEN) || !ost_HasWorkFile(stream)) return -1;
  if (ost_BeginSideRead(stream, side) != 0) return -1;
  const DWORD cache = pws_EnableCache(context->writer, 0);
  std::array<BYTE, PCR_CHUNK_BYTES> chunk{};
  int result = 0;
  for (;;) {
    if (pcr_Play(stream, PCR_CHUNK_BYTES, chunk.data()) != 0) {
      result = -1;
      break;
    }
    RecordHeader header{};
    const int read = ost_ReadRecordHeader(stream, &header);
    if (read == OST_SIDE_END) break;
    if (read != 0) {
      result = -1;
      break;
    }
    const int applied = local_ApplyRecord(context, header, flags, placement, colourCode, trayCode);
    if (applied == kUnknownRecord) return -1;
    if (applied != 0) {
      result = -1;
      break;
    }
  }
  pws_EnableCache(context->writer, cache);
  return result;
}

// doc_SetReplayColour: the colour of a side to replay from the directory
// (merged with the other side's when one is given): the page colour mode,
// the replay colour code and the colour code for its page start.
// context (null: -1), side, otherSide (-1: none), jobColourMode, colourCode
// (null: -1). Returns 0, or -1 when an entry cannot be read.
int doc_SetReplayColour(PdevContext* context, int side, int otherSide, DWORD jobColourMode, DWORD* colourCode) {
  if (!context || !colourCode) return -1;
  PageState& state = context->pageState;
  if (state.storedSides == 0) {
    *colourCode = jobColourMode != 0 ? 3 : 1;
    state.pageColourMode = 1;
    return 0;
  }
  PageDirectoryEntry entry{};
  if (!local_ReadEntry(context, side, &entry)) return -1;
  PageColorSet merged = entry.colours;
  bool colour = entry.colourMode == 2;
  if (otherSide >= 0) {
    PageDirectoryEntry other{};
    if (!local_ReadEntry(context, otherSide, &other)) return -1;
    pcs_Merge(&merged, &other.colours);
    colour = colour || other.colourMode == 2;
  }
  const DWORD mode = colour ? 2 : 1;
  DWORD code = 3;
  if (jobColourMode == 0 && pcs_GetPageModeCode(&merged, mode, &code) != 0) code = mode;
  *colourCode = code;
  state.pageColourMode = mode;
  state.replayColourCode = merged.valid ? merged.count : 0;
  return 0;
}

// doc_ReplaySide: one stored side with its colour set first.
// context (null or output not begun: -1), side, flags, placement (may be
// null), otherSide (-1: none; the side itself: -1), jobColourMode, trayCode
// (0xFFFF: the recorded one). Returns 0 (also with nothing stored) / -1.
int doc_ReplaySide(PdevContext* context, int side, DWORD flags, const PlMatrix* placement, int otherSide,
                   DWORD jobColourMode, WORD trayCode) {
  if (!context || !(context->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN)) return -1;
  if (context->pageState.storedSides == 0) return 0;
  if (side >= 0 && side == otherSide) return -1;
  if (side < 0 || side > 0xFFFF) return -1;
  DWORD code = 0;
  int result = doc_SetReplayColour(context, side, otherSide, jobColourMode, &code);
  const DWORD items = pji_ItemCount(context);
  result |= doc_PlayStoredSide(context, static_cast<WORD>(side), flags, placement, code, trayCode);
  // The page a blank side starts (with a blank partner) stays empty.
  const bool blank = pji_IsBlankSide(context, static_cast<WORD>(side)) &&
                     (otherSide < 0 || otherSide > 0xFFFF || pji_IsBlankSide(context, static_cast<WORD>(otherSide)));
  if (blank) pji_MarkEmpty(context, items);
  return result != 0 ? -1 : 0;
}

// doc_ReplayDuplexPass: the stored sides first to last in the order of the
// current duplex pass: backs in pass 1 (from the last unless the tray is
// 4), fronts in pass 2; the counting pass only counts them.
// context (null: -1), first, last. Returns the OR of the sides' results.
int doc_ReplayDuplexPass(PdevContext* context, WORD first, WORD last) {
  if (!context) return -1;
  PageState& state = context->pageState;
  const DWORD n = last >= first ? static_cast<DWORD>(last - first) + 1 : 0;
  const DWORD half = n / 2;
  const DWORD pass = local_Pass(context);
  if (pass == DOC_PASS_COUNT) {
    state.sideCounter = static_cast<WORD>(state.sideCounter + n);
    return 0;
  }
  const bool frontTray = context->page.tray == kFrontTray;
  int result = 0;
  if (pass == DOC_PASS_BACKS) {
    for (DWORD a = 0; a < half; ++a) {
      const DWORD offset = frontTray ? 2 * a + 1 : (n - 1) - 2 * a;
      result |= local_ReplayStoredSide(context, static_cast<WORD>(first + offset));
    }
  } else if (pass == DOC_PASS_FRONTS) {
    for (DWORD a = half; a < n; ++a) {
      const DWORD offset = 2 * (a - half);
      if (offset >= n) break;
      result |= local_ReplayStoredSide(context, static_cast<WORD>(first + offset));
    }
  } else {
    // Outside the two passes the sides go out in their order.
    for (DWORD a = 0; a < n; ++a) result |= local_ReplayStoredSide(context, static_cast<WORD>(first + a));
  }
  return result != 0 ? -1 : 0;
}

// doc_ReplayRange: the stored sides once, backwards with reversed
// collation, in pass order with duplex storing, else forwards.
// context (null: -1). Returns the OR of the sides' results.
int doc_ReplayRange(PdevContext* context) {
  if (!context) return -1;
  const PageState& state = context->pageState;
  const WORD first = state.firstStoredSide;
  const WORD count = state.storedSides;
  if (count == 0) return 0;
  const WORD last = static_cast<WORD>(first + count - 1);
  if (context->job.duplexStoring) return doc_ReplayDuplexPass(context, first, last);
  int result = 0;
  for (WORD i = 0; i < count; ++i) {
    const WORD side = context->job.reversedCollation ? static_cast<WORD>(last - i) : static_cast<WORD>(first + i);
    result |= local_ReplayStoredSide(context, side);
  }
  return result != 0 ? -1 : 0;
}

// doc_ReplayCopies: every stored side once per copy the driver makes and
// per duplex pass, with banner, back cover and blank backs around each
// copy. context (null or no stored run: -1). Returns the OR of the steps.
int doc_ReplayCopies(PdevContext* context) {
  if (!context || !context->writer || !(context->pageState.storeFlags & PST_RUN_OPEN)) return -1;
  const JobSettings& job = context->job;
  const SHORT copies = local_DriverCopies(context);
  const DWORD cache = pws_EnableCache(context->writer, 0);
  const bool hookQuery = doc_IsVersionAtLeast(context, kVersionHookQuery) == 1;
  std::array<DWORD, 2> passes{DOC_PASS_SINGLE, 0};
  size_t passCount = 1;
  if (job.duplexStoring) {
    passes = {DOC_PASS_BACKS, DOC_PASS_FRONTS};
    passCount = 2;
  }
  int result = 0;
  for (size_t p = 0; p < passCount; ++p) {
    local_SetPass(context, passes[p]);
    for (SHORT copy = 0; copy < copies; ++copy) {
      if (copy > 0 && hookQuery) result |= doc_WriterHookQuery(context);
      // Each copy starts on a sheet of its own: the sheet inserted before
      // it is a front, not the back of the last sheet recorded or replayed.
      context->pageState.sheetSide = 0;
      if (job.reversedCollation) {
        if (job.backCover) {
          result |= doc_ResetWriter(context, FALSE);
          result |= doc_InsertSheet(context, job.backCoverTray);
          result |= doc_InsertBlankBack(context);
        }
      } else if (job.bannerMode == 2) {
        result |= doc_InsertSheet(context, job.bannerTray);
        result |= doc_InsertBlankBack(context);
      }
      if (job.booklet) result |= doc_ReplayBooklet(context);
      else result |= doc_ReplayRange(context);
      if (job.reversedCollation) {
        if (job.bannerMode == 2) {
          result |= doc_InsertSheet(context, job.bannerTray);
          if (!hookQuery && doc_NeedsBlankBack(context, 2)) result |= doc_InsertSheet(context, job.bannerTray);
        }
      } else if (job.backCover) {
        result |= doc_ResetWriter(context, FALSE);
        result |= doc_InsertSheet(context, job.backCoverTray);
      }
    }
  }
  local_SetPass(context, DOC_PASS_SINGLE);
  pws_EnableCache(context->writer, cache);
  return result != 0 ? -1 : 0;
}

// doc_CountDuplexSheets: the counting pass for the job header; the sides
// are counted into the page state's side counter (copies × counted / 2).
// context. Always -1 (also when nothing is counted).
int doc_CountDuplexSheets(PdevContext* context) {
  if (!context || !context->job.duplexStoring) return -1;
  PageState& state = context->pageState;
  const SHORT copies = local_DriverCopies(context);
  state.sideCounter = 0;
  local_SetPass(context, DOC_PASS_COUNT);
  if (context->job.booklet) doc_ReplayBooklet(context);
  else doc_ReplayRange(context);
  local_SetPass(context, DOC_PASS_SINGLE);
  state.sideCounter = static_cast<WORD>(copies * (state.sideCounter / 2));
  return -1;
}
