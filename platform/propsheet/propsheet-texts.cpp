// The frame's own button texts in the languages the system ships: the
// language of the pages' resources, else the user's, else English.
#include <iterator>

#include "platform/kernel.h"
#include "propsheet-private.h"

namespace {

struct LanguageTexts {
  LANGID language;
  PspButtonTexts texts;
};

// Back, Next, Finish, OK, Cancel, Apply, Help.
constexpr LanguageTexts kTexts[] = {
    {1033, {u"< &Back", u"&Next >", u"Finish", u"OK", u"Cancel", u"&Apply", u"Help"}},
    {1041, {u"< 戻る(&B)", u"次へ(&N) >", u"完了", u"OK", u"キャンセル", u"適用(&A)", u"ヘルプ"}},
    {1042, {u"< 뒤로(&B)", u"다음(&N) >", u"마침", u"확인", u"취소", u"적용(&A)", u"도움말"}},
    {2052, {u"< 上一步(&B)", u"下一步(&N) >", u"完成", u"确定", u"取消", u"应用(&A)", u"帮助"}},
    {1028, {u"< 上一步(&B)", u"下一步(&N) >", u"完成", u"確定", u"取消", u"套用(&A)", u"說明"}},
};

// Chinese of Hong Kong and Macao is written in the traditional forms, as
// in Taiwan; of Singapore in the simplified, as in China.
constexpr LANGID kWrittenAs[][2] = {{3076, 1028}, {5124, 1028}, {0x7C04, 1028}, {4100, 2052}, {0x0004, 2052}};

// The texts of language exactly, else of the Chinese it is written in,
// else of the first of its primary language; null when the system has none.
const PspButtonTexts* local_Find(LANGID language) {
  for (const auto& [variant, written] : kWrittenAs)
    if (variant == language) language = written;
  for (const LanguageTexts& row : kTexts)
    if (row.language == language) return &row.texts;
  for (const LanguageTexts& row : kTexts)
    if ((row.language & 0x3FF) == (language & 0x3FF)) return &row.texts;
  return nullptr;
}

}  // namespace

const PspButtonTexts& psp_ButtonTexts(LANGID language) {
  if (language != 0) {
    if (const PspButtonTexts* texts = local_Find(language)) return *texts;
  }
  if (const PspButtonTexts* texts = local_Find(GetUserDefaultUILanguage())) return *texts;
  return kTexts[0].texts;
}
