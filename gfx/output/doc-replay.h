// Replay of stored sheet sides: one side played back from the work file,
// and the orders in which copies, duplex passes, booklets, sub-booklets and
// poster tiles play them.
#pragma once

#include "doc-sides.h"
#include "pl.h"

// Replay flags: which work-file records a replay applies.
constexpr DWORD DOC_REPLAY_ATTRIBUTES = 0x1;
constexpr DWORD DOC_REPLAY_SHOW_PAGE = 0x2;
constexpr DWORD DOC_REPLAY_END_PAGE = 0x4;
constexpr DWORD DOC_REPLAY_TRANSFORM = 0x8;
// The flag sets the replays use.
constexpr DWORD DOC_REPLAY_STORED = 0x1;
constexpr DWORD DOC_REPLAY_FIRST_HALF = 0x9;
constexpr DWORD DOC_REPLAY_SECOND_HALF = 0xE;
constexpr DWORD DOC_REPLAY_ALL = 0xF;

// No tray code from the caller: the side's recorded one is sent.
constexpr WORD DOC_REPLAY_NO_TRAY = 0xFFFF;
// A booklet half without a page.
constexpr int DOC_BOOKLET_BLANK = -100;

// Replay passes of the page state (low byte of the replay pass).
constexpr DWORD DOC_PASS_SINGLE = 0;
constexpr DWORD DOC_PASS_BACKS = 1;
constexpr DWORD DOC_PASS_FRONTS = 2;
constexpr DWORD DOC_PASS_COUNT = 4;

// One sub-booklet: its first and last stored side.
struct BookletRange {
  WORD first;
  WORD last;
};

// The sub-booklets of a booklet in replay order.
struct BookletRangeList {
  DWORD count;
  BookletRange* ranges;
};

void doc_FreeBookletRanges(BookletRangeList* list);

int doc_PlayStoredSide(PdevContext* context, WORD side, DWORD flags, const PlMatrix* placement, DWORD colourCode,
                       WORD trayCode);
int doc_SetReplayColour(PdevContext* context, int side, int otherSide, DWORD jobColourMode, DWORD* colourCode);
int doc_ReplaySide(PdevContext* context, int side, DWORD flags, const PlMatrix* placement, int otherSide,
                   DWORD jobColourMode, WORD trayCode);
int doc_ReplayRange(PdevContext* context);
int doc_ReplayDuplexPass(PdevContext* context, WORD first, WORD last);
int doc_BookletPage(WORD first, WORD last, WORD side, int half, DWORD fold, DWORD variant, DWORD separateCover);
int doc_SplitBooklet(WORD count, BOOL reversed, DWORD sheetsPerBooklet, BookletRangeList* out);
int doc_ReplayBookletRange(PdevContext* context, WORD first, WORD last);
int doc_ReplayPoster(PdevContext* context, WORD side);
