// Pages per sheet and page order on the sample printer's paper page: every
// choice a person makes leads the model's rules to a pair the layout
// preview draws (two pages front to back or back to front, more pages
// across or down, the printer's own order for one page only), each change
// told in the settings-changed message, and OK hands the pair back.
#include <string>
#include <vector>

#include "entry-fixture.h"
#include "sht.h"

namespace {

constexpr DDMID kPagesPerSheet = 295;
constexpr DDMID kPageOrder = 264;

using PageOrderTest = UiEntryTest;

TEST_F(PageOrderTest, EveryChoiceLeadsToAPairThePreviewDraws) {
  const struct {
    const char* what;
    const char* steps;  // the choices, each with the message the rules' change shows
    const char* read;   // the other combo's text after the choices
    long pages, order;  // the pair OK hands back
  } kCases[] = {
      {"2-up from the printer's order", "choose 1351 \"2-up\"\n", "read 1007", 2, 1},
      {"4-up from the printer's order", "choose 1351 \"4-up\"\n", "read 1007", 4, 3},
      {"32-up from the printer's order", "choose 1351 \"32-up\"\n", "read 1007", 32, 3},
      {"4-up after 2-up", "choose 1351 \"2-up\"\nchoose 1351 \"4-up\"\n", "read 1007", 4, 3},
      {"2-up after 4-up", "choose 1351 \"4-up\"\nchoose 1351 \"2-up\"\n", "read 1007", 2, 1},
      {"the printer's order on 2-up", "choose 1351 \"2-up\"\nchoose 1007 \"Printer order\"\n", "read 1351", 1, 0},
      {"an across order on 2-up", "choose 1351 \"2-up\"\nchoose 1007 \"Down, right\"\n", "read 1351", 4, 4},
      {"a two-page order on 4-up", "choose 1351 \"4-up\"\nchoose 1007 \"Back to front\"\n", "read 1351", 2, 2},
  };
  const char* kPagesText[] = {"", "1-up", "2-up", "", "4-up"};
  const char* kOrderText[] = {"Printer order", "Front to back", "Back to front", "Right, down", "Down, right"};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each choice the rules answer shows what they changed; the expects
    // follow their steps.
    std::string script;
    std::string steps = c.steps;
    for (size_t at = 0; at < steps.size();) {
      const size_t end = steps.find('\n', at);
      script += steps.substr(at, end + 1 - at);
      script += "expect message text \"The following settings were changed\" answer ok\n";
      at = end + 1;
    }
    script += std::string(c.read) + "\nok\n";
    const ShtResult result = runSheet(SHT_HOST_APP, script, defaultDevmode());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(number(result.devmodeOut, kPagesPerSheet), c.pages);
    EXPECT_EQ(number(result.devmodeOut, kPageOrder), c.order);
    ASSERT_EQ(result.reads.size(), 1u);
    const bool readOrder = std::string(c.read) == "read 1007";
    const std::string shown =
        readOrder ? kOrderText[c.order] : (c.pages < 5 ? kPagesText[c.pages] : std::to_string(c.pages) + "-up");
    EXPECT_NE(result.reads[0].find("text=\"" + shown + "\""), std::string::npos) << result.reads[0];
    // The pair is one the preview's rules take: the printer's order for
    // one page, 1 or 2 for two pages, 3 to 6 for more.
    const long order = number(result.devmodeOut, kPageOrder);
    const long pages = number(result.devmodeOut, kPagesPerSheet);
    if (pages == 1) {
      EXPECT_EQ(order, 0);
    } else if (pages == 2) {
      EXPECT_TRUE(order == 1 || order == 2) << order;
    } else {
      EXPECT_TRUE(order >= 3 && order <= 6) << order;
    }
  }
}

}  // namespace
