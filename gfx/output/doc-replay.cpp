// Page replay of stored jobs. Only the counting pass's entry and the
// booklet side count exist so far; stored jobs are not replayed yet.
#include "jh.h"

// doc_CountDuplexSheets: the counting pass for the job header; the sides
// are counted into the page state's side counter. Always -1.
int doc_CountDuplexSheets(PdevContext* /*context*/) { return -1; }

// doc_BookletSides: the sides a booklet of pages first to last takes.
// separateCover: the job's separate cover. 16-bit count.
WORD doc_BookletSides(WORD first, WORD last, DWORD separateCover) {
  if (!separateCover || first != 0) return static_cast<WORD>((last - first + 4) / 4 * 2);
  return static_cast<WORD>((last + 6) / 4 * 2 - 1);
}
