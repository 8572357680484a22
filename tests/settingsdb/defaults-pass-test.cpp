// The item defaults read in one pass over a database give every setting the
// answer its own lookup gives: the same status, type and value for numbers,
// texts, missing items, bad default indexes, repeated keys and damaged
// files. And a directory section out of key order is still searched by
// key, the first of repeated keys winning.
#include <cstring>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "sdb-fixture.h"

namespace {

class DefaultsPassTest : public SettingsDbTest {
 protected:
  int compile(const std::string& body, const std::string& out) {
    const std::string src = driverHost("pass.dddsrc");
    test_WriteHostFile(src,
                       "codepage 1252\nfile main\nheader.version \":1:2:300\"\nheader.format 0x1600\n"
                       "header.model \"Pass\"\n" +
                           body);
    std::string messages;
    return test_Run(test_ProgramFolder() + "/dddc -o " + driverHost(out) + " " + src, &messages);
  }
};

// One setting's default as the reader answers it.
struct Answer {
  int status = -1;
  WORD type = 0;
  std::vector<BYTE> bytes;  // the first 8 bytes of a number; a text's characters
  bool operator==(const Answer&) const = default;
};

Answer local_Copied(DddFile* main, DddFile* linked, DDMID id) {
  Answer a;
  void* value = nullptr;
  a.status = ddd_GetDefaultValue(main, linked, id, &value, &a.type);
  if (a.status == DDD_OK && value) {
    const BYTE* b = static_cast<const BYTE*>(value);
    if (a.type == DDD_VT_WSTRING) {
      const WCHAR* t = static_cast<const WCHAR*>(value);
      size_t n = 0;
      while (t[n]) ++n;
      a.bytes.assign(b, b + n * sizeof(WCHAR));
    } else {
      a.bytes.assign(b, b + 8);
    }
  }
  ddd_FreeMemory(value);
  return a;
}

Answer local_Plain(DddFile* main, DddFile* linked, DDMID id) {
  Answer a;
  BYTE number[8] = {};
  WCHAR* text = nullptr;
  a.status = ddd_GetDefault(main, linked, id, number, &text, &a.type);
  if (a.status == DDD_OK) {
    if (a.type == DDD_VT_WSTRING && text) {
      size_t n = 0;
      while (text[n]) ++n;
      a.bytes.assign(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text + n));
    } else if (a.type != DDD_VT_WSTRING) {
      a.bytes.assign(number, number + 8);
    }
  }
  ddd_FreeMemory(text);
  return a;
}

// Every identifier that names an item record, and some around them.
std::vector<DDMID> local_Ids() {
  std::vector<DDMID> ids;
  for (DDMID id = 0; id < 0x1200; ++id) ids.push_back(id);
  for (DDMID id = 0x8000; id < 0x8010; ++id) ids.push_back(id);
  ids.push_back(0xFFFF);
  return ids;
}

// Each id's answer looked up one by one, then again once the pass is read:
// the same, both with and without a copy.
void local_ExpectSameAnswers(DddFile* main, DddFile* linked, const std::string& label, int* answered) {
  std::vector<Answer> before;
  for (DDMID id : local_Ids()) before.push_back(local_Copied(main, linked, id));
  ASSERT_EQ(ddd_ReadDefaults(main, linked), DDD_OK) << label;
  ASSERT_NE(main->cache->defaults, nullptr) << label;
  size_t i = 0;
  for (DDMID id : local_Ids()) {
    EXPECT_EQ(local_Copied(main, linked, id), before[i]) << label << " DDMID " << id;
    EXPECT_EQ(local_Plain(main, linked, id), before[i]) << label << " DDMID " << id;
    if (before[i].status == DDD_OK) ++*answered;
    ++i;
  }
}

TEST_F(DefaultsPassTest, EveryModelAnswersAsItsLookups) {
  const char* models[] = {"ORIMC5.DDD", "V1600.DDD", "V15FF.DDD", "V1600E.DDD", "MINIMAL.DDD",
                          "broken\\TRUNC.DDD", "broken\\DIRPAST.DDD", "broken\\BIGLIST.DDD",
                          "broken\\NOSIZE.DDD", "broken\\PICKIND3.DDD", "broken\\EMPTY35.DDD"};
  int opened = 0;
  for (const char* model : models) {
    if (open(model) != DDD_OK) {
      ddd_CloseFiles(&main_, &linked_);
      continue;
    }
    ++opened;
    int answered = 0;
    local_ExpectSameAnswers(&main_, &linked_, model, &answered);
    if (std::string(model) == "ORIMC5.DDD") {
      EXPECT_GT(answered, 100);
    }
    ddd_CloseFiles(&main_, &linked_);
  }
  EXPECT_GE(opened, 6);
}

TEST_F(DefaultsPassTest, RepeatedMissingAndBadDefaults) {
  // Item 20's second record repeats its key (the first wins); item 21's
  // default names a third option of two; item 22's default option is gone
  // from the directory; item 23 has a text default; 0x1001 is an item of
  // type 3; the item keys stand out of order.
  const std::string body =
      "record option14 o_a 1\n  text \"A\"\n  value 2:7\nend\n"
      "record option14 o_b 2\n  text \"B\"\n  value 2:9\nend\n"
      "record option14 o_t 3\n  text \"T\"\n  value 6:\"Hello\"\nend\n"
      "record option14 o_l 4\n  text \"L\"\n  value 10:305419896\nend\n"
      "record option14 o_x 5\n  text \"X\"\n  value 2:1\nend\n"
      "record option13 o3_a 1\n  text \"A3\"\n  value 8:5\nend\n"
      "record item4 i_24 24\n  text \"Long\"\n  vtype 10\n  default 1\n  options [@o_l]\nend\n"
      "record item4 i_20 20\n  text \"First\"\n  vtype 2\n  default 2\n  options [@o_a, @o_b]\nend\n"
      "record item4 i_20b 19\n  text \"Second\"\n  vtype 2\n  default 1\n  options [@o_a, @o_b]\nend\n"
      "record item4 i_21 21\n  text \"Bad\"\n  vtype 2\n  default 3\n  options [@o_a, @o_b]\nend\n"
      "record item4 i_22 22\n  text \"Gone\"\n  vtype 2\n  default 1\n  options [@o_x]\nend\n"
      "record item4 i_23 23\n  text \"Text\"\n  vtype 6\n  default 1\n  options [@o_t]\nend\n"
      "record item3 i3 4097\n  text \"Three\"\n  vtype 8\n  default 1\n  options [@o3_a]\nend\n"
      "patch main entry(i_20b) +1 u16 20\n"
      "patch main entry(o_x) +1 u16 77\n";
  ASSERT_EQ(compile(body, "PASS.DDD"), 0);
  ASSERT_EQ(open("PASS.DDD"), DDD_OK);
  int answered = 0;
  local_ExpectSameAnswers(&main_, &linked_, "PASS.DDD", &answered);
  // The answers themselves, worked out from the source above.
  auto number = [](DWORD v) {
    std::vector<BYTE> b(8, 0);
    memcpy(b.data(), &v, 4);
    return b;
  };
  EXPECT_EQ(local_Plain(&main_, &linked_, 20), (Answer{DDD_OK, 2, number(9)}));
  EXPECT_EQ(local_Plain(&main_, &linked_, 21).status, DDD_ERR_BAD);
  EXPECT_EQ(local_Plain(&main_, &linked_, 22).status, DDD_ERR_NOT_FOUND);
  const std::u16string hello = u"Hello";
  const BYTE* h = reinterpret_cast<const BYTE*>(hello.data());
  EXPECT_EQ(local_Plain(&main_, &linked_, 23),
            (Answer{DDD_OK, DDD_VT_WSTRING, std::vector<BYTE>(h, h + hello.size() * 2)}));
  EXPECT_EQ(local_Plain(&main_, &linked_, 24), (Answer{DDD_OK, DDD_VT_LONG, number(305419896)}));
  EXPECT_EQ(local_Plain(&main_, &linked_, 0x1001), (Answer{DDD_OK, 8, number(5)}));
  EXPECT_EQ(local_Plain(&main_, &linked_, 19).status, DDD_ERR_NOT_FOUND);
  EXPECT_EQ(local_Plain(&main_, &linked_, 25).status, DDD_ERR_NOT_FOUND);
  EXPECT_EQ(answered, 4);
}

const char* kPapers =
    "record sizes s 1\n  a 100 200\nend\n"
    "record paper p1 9\n  text \"One\"\n  size @s\n  image @s\n  margins @s\nend\n"
    "record paper p2 11\n  text \"Two\"\n  size @s\n  image @s\n  margins @s\nend\n"
    "record paper p3 12\n  text \"Three\"\n  size @s\n  image @s\n  margins @s\nend\n"
    "record paper p4 13\n  text \"Four\"\n  size @s\n  image @s\n  margins @s\nend\n";

std::u16string local_Text(const DddRecord* r) {
  const WCHAR* text = nullptr;
  ddd_GetRecordText(r, &text);
  return text ? std::u16string(text) : std::u16string();
}

TEST_F(DefaultsPassTest, SectionOutOfKeyOrderIsSearchedByKey) {
  struct Case {
    WORD keys[4];               // the four papers' keys in file order
    WORD look;                  // a key looked up
    const char16_t* found;      // the paper it finds (null: none)
  };
  const Case cases[] = {
      {{12, 9, 12, 3}, 12, u"One"},          {{12, 9, 12, 3}, 9, u"Two"},
      {{12, 9, 12, 3}, 3, u"Four"},          {{12, 9, 12, 3}, 11, nullptr},
      {{0x0201, 0x0102, 0x0201, 0x01FF}, 0x0201, u"One"},
      {{0x0201, 0x0102, 0x0201, 0x01FF}, 0x01FF, u"Four"},
      {{0x0201, 0x0102, 0x0201, 0x01FF}, 0x0102, u"Two"},
      {{0x0201, 0x0102, 0x0201, 0x01FF}, 0x0202, nullptr},
      {{0xFFFF, 0x0100, 0x00FF, 0xFFFE}, 0x00FF, u"Three"},
      {{0xFFFF, 0x0100, 0x00FF, 0xFFFE}, 0xFFFF, u"One"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string patches;
    const char* names[] = {"p1", "p2", "p3", "p4"};
    for (int i = 0; i < 4; ++i)
      patches += std::string("patch main entry(") + names[i] + ") +1 u16 " + std::to_string(c.keys[i]) + "\n";
    const std::string file = "ORDER" + std::to_string(n++) + ".DDD";
    ASSERT_EQ(compile(std::string(kPapers) + patches, file), 0) << file;
    ASSERT_EQ(open(file), DDD_OK) << file;
    DddRecord* r = nullptr;
    const int s = ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 10, c.look, 0, &r);
    if (c.found) {
      EXPECT_EQ(s, DDD_OK) << file << " key " << c.look;
      if (r) {
        EXPECT_EQ(local_Text(r), c.found) << file << " key " << c.look;
      }
    } else {
      EXPECT_EQ(s, DDD_ERR_NOT_FOUND) << file << " key " << c.look;
    }
    ddd_FreeRecord(&r, -1);
    // By position the entries keep the file's order.
    const char16_t* inOrder[] = {u"One", u"Two", u"Three", u"Four"};
    for (DWORD i = 1; i <= 4; ++i) {
      ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, 10, i, &r), DDD_OK) << i;
      EXPECT_EQ(local_Text(r), inOrder[i - 1]);
      ddd_FreeRecord(&r, -1);
    }
    ddd_CloseFiles(&main_, &linked_);
  }
}

}  // namespace
