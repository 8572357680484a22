// The dispatch tables accept exactly the 72 commands of the stream format,
// in rows of 24, 15, 15, 10, 4 and 4, and mark the ones the writers make.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pco.h"
#include "pcr.h"

namespace {

// Every command of the format; the writers produce the first list.
const char* const kWritten[] = {"Aa", "AB", "Ab", "AC", "AD", "Ad", "AE", "AF", "AG", "Ag", "AH", "Ah", "AI",
                                "AJ", "AK", "AL", "AM", "AN", "An", "AO", "Ao", "AP", "AR", "BA", "BB", "Bb",
                                "BC", "BD", "BP", "Bp", "Bu", "CG", "Cg", "Cc", "Cp", "Cq", "DE", "EA", "EB",
                                "Ec", "ED", "FA", "FB", "FF"};
// Commands the reader must accept although the writers don't make them. A name belongs in one of
// the two lists: the 44 above and these 28 make the 72 the first test asks for.
const char* const kReadOnly[] = {"AQ", "BV", "Bv", "Br", "Bs", "Bo", "Bw", "B0", "CA", "Ca", "Cb", "Cd", "Ce", "Cf",
                                 "Ch", "Cj", "C,", "C!", "DA", "DC", "DD", "DH", "DI", "Db", "DF", "DL", "DM", "Fa"};

}  // namespace

TEST(PageCodeOpcodeTablesTest, AcceptExactlyTheCommandsOfTheFormat) {
  std::set<std::string> all(std::begin(kWritten), std::end(kWritten));
  all.insert(std::begin(kReadOnly), std::end(kReadOnly));
  // The set drops duplicates, so the sum falls short of 72 when a name stands twice or in both
  // lists.
  ASSERT_EQ(all.size(), 72u);
  const PageCodeOpcodeTables& t = pco_Tables();
  EXPECT_EQ(t.firstMap[0], PCO_GROUP_PADDING);
  const BYTE rows[PCO_GROUP_COUNT] = {24, 15, 15, 10, 4, 4};
  for (int g = 0; g < PCO_GROUP_COUNT; ++g) EXPECT_EQ(t.groups[g].rowCount, rows[g]) << g;
  std::set<std::string> accepted;
  for (int first = 0; first < 256; ++first) {
    const BYTE group = t.firstMap[first];
    if (first == 0) continue;
    if (first >= 'A' && first <= 'F') {
      EXPECT_EQ(group, PCO_GROUP_FIRST + (first - 'A')) << first;
    } else {
      EXPECT_EQ(group, PCO_GROUP_INVALID) << first;
      continue;
    }
    // Group numbers start at PCO_GROUP_FIRST: 'C' maps to PCO_GROUP_FIRST + 2 and so to groups[2].
    const PcoGroup& g = t.groups[group - PCO_GROUP_FIRST];
    for (int second = 0; second < 256; ++second) {
      // The map holds the row index plus one, which leaves 0 to mean "no such command"; row 24 of
      // the 'A' group is rows[23].
      const BYTE row = g.secondMap[second];
      if (row == 0) continue;
      // Has to stop the test before the next line uses row as an index.
      ASSERT_LE(row, g.rowCount);
      ASSERT_EQ(g.rows[row - 1].second, second);
      ASSERT_NE(g.rows[row - 1].handler, nullptr);
      accepted.insert(std::string{static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // Comparing whole sets catches a missing command as well as an extra one.
  EXPECT_EQ(accepted, all);
}

TEST(PageCodeOpcodeTablesTest, OpcodesAndWriterMarks) {
  std::set<std::string> written(std::begin(kWritten), std::end(kWritten));
  for (int c = 0; c < PCO_COMMAND_COUNT; ++c) {
    const PcoOpcode op = pco_Opcode(static_cast<PcoCommand>(c));
    const std::string name{static_cast<char>(op.first), static_cast<char>(op.second)};
    // Checked both ways: a name in kWritten must carry the mark and a name from kReadOnly must
    // not.
    EXPECT_EQ(pco_IsWritten(static_cast<PcoCommand>(c)), written.count(name) == 1) << name;
  }
  EXPECT_EQ(pco_Opcode(PCO_CComma).second, ',');
  // PCO_COMMAND_COUNT is one past the last command, so the lookups must answer with zero, false
  // and an empty layout.
  EXPECT_EQ(pco_Opcode(PCO_COMMAND_COUNT).first, 0);
  EXPECT_FALSE(pco_IsWritten(PCO_COMMAND_COUNT));
  EXPECT_STREQ(pco_Layout(PCO_COMMAND_COUNT), "");
}
