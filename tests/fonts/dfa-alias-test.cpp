// The font-alias tables: group boundaries and the exact names of the
// groups the 7-group table keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfa.h"

namespace {

// Splits the flat list of names into groups. An empty string closes a group, and a second one
// right after it ends the table; the group opened in between stays empty and is removed. A table
// without that double end would be read past its last entry.
std::vector<std::vector<std::u16string>> local_Groups(const FontAliasTable& table) {
  std::vector<std::vector<std::u16string>> groups(1);
  for (const WCHAR* const* at = table.names;; ++at) {
    if (**at) {
      groups.back().push_back(*at);
    } else if (groups.back().empty()) {
      groups.pop_back();
      return groups;
    } else {
      groups.emplace_back();
    }
  }
}

TEST(FontAliasTest, TablesAndTheirGroups) {
  ASSERT_EQ(dfa_SelectAliasTable(DFA_TABLE_FULL), 1);
  auto full = local_Groups(dfa_GetAliasTable());
  ASSERT_EQ(full.size(), 15u);
  EXPECT_EQ(dfa_GetAliasTable().groups, 15u);
  EXPECT_EQ(full[0], (std::vector<std::u16string>{u"VT リョービ 本明朝-L", u"平成明朝", u"ＭＳ 明朝"}));
  EXPECT_EQ(full[7], (std::vector<std::u16string>{u"@VT リョービ Pゴシック-B", u"@ＭＳ Ｐゴシック"}));
  EXPECT_EQ(full[10].size(), 10u);
  EXPECT_EQ(full[10].back(), u"TimesNewRomanPS");
  EXPECT_EQ(full[14], (std::vector<std::u16string>{u"Book Antiqua", u"Modern", u"Bookman Antiqua",
                                                   u"Zapf Calligraphic", u"ZapfCalligraphic", u"Paratino"}));

  ASSERT_EQ(dfa_SelectAliasTable(DFA_TABLE_SHORT), 1);
  auto brief = local_Groups(dfa_GetAliasTable());
  ASSERT_EQ(brief.size(), 7u);
  // Indexes into the full table: group 3 of the short table, for example, must equal group 6 of
  // the full one, name for name.
  const int kept[] = {0, 2, 4, 6, 8, 9, 10};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(brief[i], full[kept[i]]) << i;

  EXPECT_EQ(dfa_SelectAliasTable(2), 0);
  EXPECT_EQ(dfa_GetAliasTable().groups, 7u);  // unchanged
  // The selection is global, so the full table is put back for whatever runs next.
  dfa_SelectAliasTable(DFA_TABLE_FULL);
}

}  // namespace
