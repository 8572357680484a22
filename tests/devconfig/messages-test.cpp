// The message boxes of the selection in each language devconfig speaks:
// the exact language, its primary language, or the lookup without a
// language by the user's interface language.
#include "devconfig-fixture.h"

namespace {

using MessagesTest = DevconfigTest;

struct Texts {
  const char* error;
  const char* internal;
  const char* noNetwork;
};

constexpr Texts kEnglish = {"Error", kTextInternal, kTextNoNetwork};
constexpr Texts kJapanese = {"エラー", kJaInternal, kJaNoNetwork};
constexpr Texts kKorean = {"에러", "내부 에러가 발생하였습니다.",
                           "네트워크에 연결되지 않았습니다. 프린터 정보를 취득할 수 없습니다."};
constexpr Texts kTraditional = {"錯誤", "發生內部錯誤。", "無網路連接。無法取得印表機資訊。"};
constexpr Texts kSimplified = {"错误", "出现内部错误。", "无网络连接。无法获得打印机信息。"};

TEST_F(MessagesTest, ErrorsInTheLanguageAskedFor) {
  ports("IP=0,10.231.0.21\n");
  struct Case {
    WORD language;       // the attribute
    LANGID userLanguage;  // the user's interface language
    const Texts* texts;
  } cases[] = {
      {1033, 1033, &kEnglish},     {1041, 1033, &kJapanese},    {1042, 1033, &kKorean},
      {1028, 1033, &kTraditional}, {2052, 1033, &kSimplified},  {0x0411, 1041, &kJapanese},
      {1040, 1033, &kEnglish},     {1040, 1041, &kJapanese},    {2057, 1033, &kEnglish},
      // The resources are kept by full language: a neutral or another
      // sub-language goes on to the lookup without a language.
      {0x0011, 1033, &kEnglish},   {0x0011, 1041, &kJapanese},  {3076, 1033, &kEnglish},
      {3076, 1028, &kTraditional},
  };
  for (const Case& c : cases) {
    plat_SetLocale(1, 1, c.userLanguage);
    AdcDevice* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    clearBoxes();
    ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 3), ADC_SUCCESS);
    EXPECT_EQ(select(d, "IP"), ADC_ERROR);
    script(test_ModelPrinter() + "transport 1 0\n");
    ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 1), ADC_SUCCESS);
    EXPECT_EQ(select(d, "IP"), ADC_NO_NETWORK);
    script(test_ModelPrinter());
    EXPECT_EQ(boxes(), (std::vector<TestBox>{{c.texts->error, c.texts->internal, MB_OK},
                                             {c.texts->error, c.texts->noNetwork, MB_OK}}))
        << c.language << " for a user of " << c.userLanguage;
    close(d);
  }
}

TEST_F(MessagesTest, TheDefaultLanguageIsTheUsersAtOpening) {
  plat_SetLocale(1, 1, 1041);
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  plat_SetLocale(1, 1, 1033);
  ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 2), ADC_SUCCESS);
  script(test_ModelPrinter() + "transport 1 0\n");
  EXPECT_EQ(select(d, "IP"), ADC_NO_NETWORK);
  EXPECT_EQ(boxes(), (std::vector<TestBox>{{"エラー", kJaNoIp, MB_OK}}));
}

}  // namespace
