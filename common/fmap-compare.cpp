// Comparing two settings sets item by item, as a sheet does to tell whether
// anything the user can see has changed.
#include <cstring>

#include "common/fmap.h"
#include "common/items.h"

namespace {

struct IdSpan {
  WORD first;
  WORD last;
};

// Stamps, sizes, fields that follow others, and settings that do not count
// as a change.
constexpr IdSpan kSkipped[] = {
    {1, 6},     {9, 10},    {13, 14},   {17, 17},   {19, 22},   {24, 25},   {257, 258}, {260, 261},
    {266, 266}, {349, 349}, {365, 372}, {374, 374}, {439, 439}, {442, 442}, {463, 463}, {1793, 1793},
    {1824, 1828}, {4129, 4129},
};

constexpr DDMID kFirstUserText = 297;

bool local_IsSkipped(DDMID id) {
  for (const IdSpan& s : kSkipped) {
    if (id >= s.first && id <= s.last) return true;
  }
  return false;
}

}  // namespace

// fmap_CompareSettings: compares every counted setting of two devmodes.
// reserved: unused. Returns 1 equal, 0 different or a failed read.
BOOL fmap_CompareSettings(void*, DriverDevmode* a, DriverDevmode* b, PrinterDataBuffer* printerData) {
  if (!a || !b) return FALSE;
  WORD typeA = 0, typeB = 0;
  DdmValue textA{}, textB{};
  if (!fmap_GetHolder(kFirstUserText, a, printerData, &typeA, nullptr, &textA) ||
      !fmap_GetHolder(kFirstUserText, b, printerData, &typeB, nullptr, &textB)) {
    return FALSE;
  }
  bool anyUserText = (textA.text && textA.text[0]) || (textB.text && textB.text[0]);
  for (int i = 0; i < ITEM_GROUP_COUNT; ++i) {
    WORD kind = 0;
    if (!ddm_GetGroupKind(i, &kind) || kind == ITEM_KIND_PRINTERDATA) continue;
    for (int j = 0;; ++j) {
      DDMID id = ddm_GetGroupItemId(i, j);
      if (id == 0) break;
      if (local_IsSkipped(id) || (!anyUserText && fmap_IsUserStringId(id))) continue;
      DdmValue va{}, vb{};
      if (!fmap_GetHolder(id, a, printerData, &typeA, nullptr, &va) || !fmap_GetHolder(id, b, printerData, &typeB, nullptr, &vb)) return FALSE;
      if (typeA == CMN_TYPE_LOGFONT) continue;
      if (id == 265) {
        // A first set without the 4360 choice shows tray 7 as tray 4.
        WORD t = 0;
        DdmValue v4360{};
        if (fmap_GetHolder(4360, a, printerData, &t, nullptr, &v4360) && val_GetInt(t, &v4360) == 0 &&
            val_GetInt(typeB, &vb) == 7) {
          LONG four = 4;
          val_Copy(typeB, &vb, &four);
        }
      }
      if (val_Compare(typeA, &va, &vb) != 0) return FALSE;
    }
  }
  return TRUE;
}
