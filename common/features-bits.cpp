// The model's feature words, read from the settings database.
#include "common/units.h"
#include "ddd-internal.h"

// cmn_GetFeatureBits: the two feature words of a database file.
// words: out (cleared first); file null or closed gives 0, else 1.
BOOL cmn_GetFeatureBits(DddFile* file, DWORD words[2]) {
  if (!words) return FALSE;
  words[0] = 0;
  words[1] = 0;
  if (!file || !file->open) return FALSE;
  DddFile* main = ddd_MainOf(file);
  DWORD pos = file->pos;
  words[0] = ddd_GetTableValue(file, 26, 4, 0);
  // Word 1 exists only from format version 0x1600 on.
  if (main->formatVersion >= DDD_GATE_FEATURE_WORD1 && ddd_GetTableCount(file, 39) >= 1) {
    words[1] = ddd_GetTableValue(file, 39, 4, 0);
  }
  file->pos = pos;
  return TRUE;
}

// cmn_HasFeature: 1 when the selected feature bit of the file is set.
// file null gives 0.
BOOL cmn_HasFeature(DddFile* file, DWORD selector) {
  DWORD words[2];
  if (!cmn_GetFeatureBits(file, words)) return FALSE;
  return cmn_TestFeatureBit(words, selector);
}
