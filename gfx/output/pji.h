// The job-information comment lines of the attribute-form trailer: the
// job's facts, one item per output page, and the lines made from them in
// pieces that fit a fixed buffer.
#pragma once

#include "pdev.h"

constexpr DWORD PJI_ITEM_BYTES = 36;
constexpr DWORD PJI_FIRST_ROOM = 10;
constexpr DWORD PJI_GROWTH = 10;
constexpr DWORD PJI_BLOCK_BYTES = 64000;
constexpr DWORD PJI_ITEMS_PER_BLOCK = PJI_BLOCK_BYTES / PJI_ITEM_BYTES;
constexpr DWORD PJI_MAX_BLOCKS = 64;
constexpr DWORD PJI_CHUNK_BYTES = 513;
constexpr DWORD PJI_POSITIONS = 24;

// Page modes of an item.
constexpr DWORD PJI_MODE_UNKNOWN = 0;
constexpr DWORD PJI_MODE_COLOR = 1;
constexpr DWORD PJI_MODE_MONOCHROME = 2;
constexpr DWORD PJI_MODE_EMPTY = 3;

// Warning bit: a required line or a page size is missing.
constexpr DWORD PJI_WARN_MISSING = 0x1;

// One page-information item (36 bytes).
struct PjiPageItem {
  DWORD mode;
  DWORD colourCount;
  DWORD inputTray;
  DWORD unused[2];
  char size[16];
};
static_assert(sizeof(PjiPageItem) == PJI_ITEM_BYTES);

// The growable page list: items in blocks of at most 64,000 bytes.
struct PjiPageList {
  PjiPageItem* blocks[PJI_MAX_BLOCKS];
  DWORD count;
  DWORD room;
  DWORD current;  // 1-based
};

struct PjlJobInfoRecord {
  PjiPageList pages;
  DWORD pdlKind;
  char pdlVersion[65];
  DWORD jobType;
  DWORD storedJobType;
  LONG jobCopies;
  LONG pageCopies;
  DWORD duplexType;
  LONG nup;
  LONG poster;
  DWORD bookletType;
  LONG bookletThreshold;
  DWORD pageOrder;
  DWORD slipSheet;
  DWORD tonerSave;
  DWORD logicalPages;
  DWORD physicalPages;
  char terminator[2];
  DWORD terminatorLength;
  DWORD present[PJI_POSITIONS + 1];  // index 1 to 24
  DWORD sizePresent;
  DWORD modePresent;
  DWORD coloursPresent;
  DWORD trayPresent;
  DWORD nextPosition;  // 0: the pass has not started
  DWORD currentItem;
  DWORD itemCount;
  DWORD warnings;
  // Sides that drew nothing: the item count when the current side was set
  // up, and one bit per side number for the later replays of stored sides.
  DWORD sideFirstItem;
  BYTE* blankSides;
  DWORD blankSideBytes;
};

int pji_CreateJobInfo(PdevContext* context);
void pji_FreeJobInfo(PdevContext* context);
void pji_FillFromJobSettings(PdevContext* context);
int pji_AddPageInfo(PdevContext* context, BOOL emptySide);
void pji_BeginSide(PdevContext* context);
int pji_EndSide(PdevContext* context, WORD side, BOOL drew);
BOOL pji_IsBlankSide(const PdevContext* context, WORD side);
DWORD pji_ItemCount(const PdevContext* context);
void pji_MarkEmpty(PdevContext* context, DWORD firstItem);
DWORD pji_WriteLines(PdevContext* context, char* buffer, DWORD size, DWORD* more, DWORD* warnings);
DWORD pji_GetChunkSize(void);
// The input-tray code of the lines for a tray number.
DWORD pji_InputTrayCode(DWORD tray);
