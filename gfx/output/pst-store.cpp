// Store flags of a device context: a run of recorded sheet sides, one side
// at a time, with each side's set-up and colours in the page directory.
#include <cstring>

#include "gcol.h"
#include "ost.h"
#include "wkf.h"

namespace {

OutputStream* local_Stream(PdevContext* context) { return context ? context->output : nullptr; }

bool local_GetEntry(PdevContext* context, WORD side, PageDirectoryEntry* entry) {
  OutputStream* stream = local_Stream(context);
  return stream && ost_GetDirectoryEntry(stream, side, PST_ENTRY_BYTES, entry) == 0;
}

bool local_PutEntry(PdevContext* context, WORD side, const PageDirectoryEntry& entry) {
  OutputStream* stream = local_Stream(context);
  return stream && ost_PutDirectoryEntry(stream, side, PST_ENTRY_BYTES, &entry) == 0;
}

}  // namespace

// pst_BeginRun: opens a run of stored sides with a new work file.
// context (null, no stream, output not begun or a run open: -1), firstSide, initialCount. Returns 0 / -1.
int pst_BeginRun(PdevContext* context, WORD firstSide, WORD initialCount) {
  if (!local_Stream(context)) return -1;
  PageState& state = context->pageState;
  if (!(state.pageFlags & DOC_PAGE_OUTPUT_BEGUN) || state.storeFlags != 0) return -1;
  state.storedSides = 0;
  state.storeFlags = PST_RUN_OPEN;
  state.firstStoredSide = firstSide;
  if (ost_BeginStore(context->output, firstSide, PST_ENTRY_BYTES, initialCount) != 0) {
    // Nothing is open, so a later run may start.
    state.storeFlags = 0;
    return -1;
  }
  return 0;
}

// pst_BeginSide: starts recording one side of the open run.
// context (null or no run: -1), side, colourMode (0..2, else kept unchanged and -1), kindBits (non-empty
// subset of 0x3E, else -1), collect, colourLimit, whiteSkip: the side's colour set. Returns 0 / -1.
int pst_BeginSide(PdevContext* context, WORD side, DWORD colourMode, DWORD kindBits, DWORD collect, WORD colourLimit,
                  DWORD whiteSkip) {
  if (!local_Stream(context)) return -1;
  PageState& state = context->pageState;
  if (state.storeFlags != PST_RUN_OPEN || kindBits == 0 || (kindBits & ~PST_KIND_BITS) != 0) return -1;
  state.storeFlags = kindBits | PST_SIDE_OPEN;
  int result = 0;
  if (colourMode <= 2) {
    state.pageColourMode = colourMode;
  } else {
    result = -1;
  }
  pcs_Init(&state.colours, collect, colourLimit, whiteSkip);
  if (ost_BeginSideRecord(context->output, side) != 0) {
    // No side was started: the run stays as it was.
    state.storeFlags = PST_RUN_OPEN;
    return -1;
  }
  return result;
}

// pst_SetSideSetup: replaces the set-up block and value of a stored side.
// context (null: -1), setup (32 bytes; null: -1), value, side (not in the directory: -1). Returns 0 / -1.
int pst_SetSideSetup(PdevContext* context, const BYTE* setup, DWORD value, WORD side) {
  if (!setup) return -1;
  PageDirectoryEntry entry{};
  if (!local_GetEntry(context, side, &entry)) return -1;
  std::memcpy(entry.setup, setup, PST_SETUP_BYTES);
  entry.setupValue = value;
  return local_PutEntry(context, side, entry) ? 0 : -1;
}

// pst_GetSideSetup: copies out the set-up block and value of a stored side.
// context (null: -1), setup (32 bytes; null: skipped), value (null: skipped), side. Returns 0 / -1.
int pst_GetSideSetup(PdevContext* context, BYTE* setup, DWORD* value, WORD side) {
  PageDirectoryEntry entry{};
  if (!local_GetEntry(context, side, &entry)) return -1;
  if (setup) std::memcpy(setup, entry.setup, PST_SETUP_BYTES);
  if (value) *value = entry.setupValue;
  return 0;
}

// pst_SetSideColour: replaces the colour set and colour mode of a stored side.
// colours (null: -1), context (null: -1), colourMode, side (not in the directory: -1). Returns 0 / -1.
int pst_SetSideColour(const PageColorSet* colours, PdevContext* context, DWORD colourMode, WORD side) {
  if (!colours) return -1;
  PageDirectoryEntry entry{};
  if (!local_GetEntry(context, side, &entry)) return -1;
  entry.colours = *colours;
  entry.colourMode = colourMode;
  return local_PutEntry(context, side, entry) ? 0 : -1;
}

// pst_EndSide: ends the side being recorded, keeping its colours in the directory.
// context (null: -1), side. Returns 0 (also when no side is open) / -1.
int pst_EndSide(PdevContext* context, WORD side) {
  if (!context) return -1;
  PageState& state = context->pageState;
  if ((state.storeFlags & PST_SIDE_OPEN) != PST_SIDE_OPEN) return 0;
  if (state.storeFlags < PST_RUN_OPEN || state.storeFlags > (PST_RUN_OPEN | 0x3F)) return -1;
  int result = 0;
  PageDirectoryEntry entry{};
  if (local_GetEntry(context, side, &entry)) {
    entry.colours = state.colours;
    entry.colourMode = state.pageColourMode;
    if (!local_PutEntry(context, side, entry)) result = -1;
  } else {
    result = -1;
  }
  if (!context->output || ost_EndSideRecord(context->output) != 0) result = -1;
  state.storeFlags &= ~0x3Fu;
  ++state.storedSides;
  return result;
}

// pst_EndRun: closes the run and deletes its work file.
// context (null: -1). Returns 0 (also when no run is open), -1 while a side is open or the file stays.
int pst_EndRun(PdevContext* context) {
  if (!context) return -1;
  PageState& state = context->pageState;
  if (!(state.storeFlags & PST_RUN_OPEN)) return 0;
  if (state.storeFlags != PST_RUN_OPEN) return -1;
  int result = context->output ? ost_EndStore(context->output) : -1;
  state.storeFlags = 0;
  return result;
}
