/*
 * Turns the stored order list and the modal records into plain vectors the favourites tests can
 * compare, and queues the answer a modal takes when it opens.
 */
#include "favourite-support.h"

#include "common/usr.h"

std::vector<WORD> favTest_Index(HANDLE printer, DdmSession* session, LONG maximum) {
  // One WORD more than the size passed on: with maximum 26 there are 27.
  std::vector<WORD> list(static_cast<size_t>(maximum) + 1, 0);
  DWORD read = 0;
  if (!usr_GetFavoriteIndex(printer, session, list.data(), static_cast<DWORD>(maximum), &read)) return {};
  std::vector<WORD> numbers;
  for (WORD n : list) {
    if (n == 0) break;
    numbers.push_back(n);
  }
  return numbers;
}

void favTest_Answer(DWORD kind, INT_PTR value, const char16_t* text) {
  PlatModalStep s{};
  s.kind = kind;
  s.action = PLAT_STEP_ANSWER;
  s.answer = value;
  s.answerText = text;
  EXPECT_TRUE(plat_ScriptAdd(&s));
}

std::vector<std::u16string> favTest_Boxes() {
  std::vector<std::u16string> texts;
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord r{};
    plat_ModalGet(i, &r);
    if (r.kind == PLAT_MODAL_MESSAGEBOX) texts.emplace_back(r.text ? r.text : u"");
  }
  return texts;
}
