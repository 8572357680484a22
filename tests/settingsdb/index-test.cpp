// The index a database file gets when it is opened answers as the bytes
// would: the first of two entries with one key wins a lookup by key, a
// lookup by position takes each in turn, and a section whose entries run
// past the end answers "damaged" to every lookup that reaches them.
#include <string>

#include "common/ddd.h"
#include "sdb-fixture.h"

namespace {

class IndexTest : public SettingsDbTest {
 protected:
  int compile(const std::string& body, const std::string& out) {
    const std::string src = driverHost("index.dddsrc");
    test_WriteHostFile(src,
                       "codepage 1252\nfile main\nheader.version \":1:2:300\"\nheader.format 0x1600\n"
                       "header.model \"Index\"\n" +
                           body);
    std::string messages;
    return test_Run(test_ProgramFolder() + "/dddc -o " + driverHost(out) + " " + src, &messages);
  }
};

const char* kPapers =
    "record sizes s 1\n  a 100 200\nend\n"
    "record paper p1 9\n  text \"One\"\n  size @s\n  image @s\n  margins @s\nend\n"
    "record paper p2 11\n  text \"Two\"\n  size @s\n  image @s\n  margins @s\nend\n"
    "record paper p3 12\n  text \"Three\"\n  size @s\n  image @s\n  margins @s\nend\n";

std::u16string local_Text(const DddRecord* r) {
  const WCHAR* text = nullptr;
  ddd_GetRecordText(r, &text);
  return text ? std::u16string(text) : std::u16string();
}

TEST_F(IndexTest, RepeatedKeysFindTheFirstEntry) {
  // The third paper's entry is given the second one's key.
  ASSERT_EQ(compile(std::string(kPapers) + "patch main entry(p3) +1 u16 11\n", "REPEAT.DDD"), 0);
  ASSERT_EQ(open("REPEAT.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetTypeCount(&main_, 10), 3u);
  DddRecord* r = nullptr;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 10, 11, 0, &r), DDD_OK);
  EXPECT_EQ(local_Text(r), u"Two");
  ddd_FreeRecord(&r, -1);
  const char16_t* inOrder[] = {u"One", u"Two", u"Three"};
  for (DWORD i = 1; i <= 3; ++i) {
    ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, 10, i, &r), DDD_OK) << i;
    EXPECT_EQ(local_Text(r), inOrder[i - 1]);
    ddd_FreeRecord(&r, -1);
  }
  EXPECT_EQ(ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, 10, 4, &r), DDD_ERR_NOT_FOUND);
  EXPECT_EQ(ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, 10, 0, &r), DDD_ERR_BAD);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 10, 12, 0, &r), DDD_ERR_NOT_FOUND);
}

TEST_F(IndexTest, EntriesPastTheEndAreDamage) {
  // The paper section claims 65535 entries: its count reads, its entries
  // do not fit; the other types keep answering.
  ASSERT_EQ(compile(std::string(kPapers) + "patch main section(10) u16 0xFFFF\n", "LONGDIR.DDD"), 0);
  ASSERT_EQ(open("LONGDIR.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetTypeCount(&main_, 10), 0xFFFFu);
  DddRecord* r = nullptr;
  EXPECT_EQ(ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, 10, 1, &r), DDD_ERR_BAD);
  EXPECT_EQ(ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, 10, 0x10000, &r), DDD_ERR_NOT_FOUND);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 10, 9, 0, &r), DDD_ERR_BAD);
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 17, 1, 0, &r), DDD_OK);
  ddd_FreeRecord(&r, -1);
}

}  // namespace
