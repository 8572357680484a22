// Custom-size paper slots and the feature-bit test.
#include "common/units.h"

namespace {

constexpr WORD kFirstBlockCode = 262;   // slots 0-4: codes 262-266
constexpr WORD kSecondBlockCode = 287;  // slots 5-19: codes 287-301
constexpr int kFirstBlockSlots = 5;

}  // namespace

// cmn_IsCustomPaperCode: whether the paper code names a custom slot.
// code: a paper code. Returns 1 for 262-266 and 287-301, else 0.
BOOL cmn_IsCustomPaperCode(WORD code) {
  return cmn_CustomPaperToIndex(code) != 0xFFFF;
}

// cmn_CustomPaperToIndex: the slot of a custom paper code.
// code: a paper code. Returns 0-19, or 0xFFFF for any other code.
WORD cmn_CustomPaperToIndex(WORD code) {
  if (code >= kFirstBlockCode && code < kFirstBlockCode + kFirstBlockSlots) {
    return static_cast<WORD>(code - kFirstBlockCode);
  }
  if (code >= kSecondBlockCode &&
      code < kSecondBlockCode + (CMN_CUSTOM_PAPER_SLOTS - kFirstBlockSlots)) {
    return static_cast<WORD>(code - kSecondBlockCode + kFirstBlockSlots);
  }
  return 0xFFFF;
}

// cmn_IndexToCustomPaper: the paper code of a custom slot.
// slot: 0-19. Returns the code, or -1 for any other slot.
int cmn_IndexToCustomPaper(int slot) {
  if (slot < 0 || slot >= CMN_CUSTOM_PAPER_SLOTS) return -1;
  if (slot < kFirstBlockSlots) return kFirstBlockCode + slot;
  return kSecondBlockCode + (slot - kFirstBlockSlots);
}

// ddm_IsCustomPaperId: whether the setting is a slot's width or length.
// id: a DDMID. Returns 1 for 5889-5928 (names 5929-5948 give 0), else 0.
BOOL ddm_IsCustomPaperId(DDMID id) {
  return id >= CMN_ID_CUSTOM_WIDTH && id < CMN_ID_CUSTOM_NAME;
}

// cmn_TestFeatureBit: tests a feature selector against the two feature words.
// words: word 0 and word 1 (null gives 0). Returns 1 when the bit is set.
BOOL cmn_TestFeatureBit(const DWORD* words, DWORD selector) {
  if (words == nullptr) return FALSE;
  if (selector < CMN_FEATURE_BIT_BASE) return (words[0] & selector) != 0;
  DWORD n = selector - CMN_FEATURE_BIT_BASE;
  if (n < 32) return (words[0] >> n) & 1u;
  if (n < 64) return (words[1] >> (n - 32)) & 1u;
  return FALSE;
}
