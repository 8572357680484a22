// An option found by a number's value is kept for the open: borrowed again
// on the same open it is the option (or the "none") that the item record
// lookup's own walk over the item's options finds, in both parse modes, for
// every item of the sample whose options hold numbers, with values that
// match and values that do not.
#include <cstring>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "sdb-fixture.h"

namespace {

class OptionMatchTest : public SettingsDbTest {};

// What a by-value lookup answers: its status and the option's key and text.
struct Found {
  int status = -1;
  WORD key = 0;
  std::u16string text;
  bool operator==(const Found&) const = default;
};

Found local_Of(int status, const DddRecord* rec) {
  Found f;
  f.status = status;
  if (rec) {
    f.key = rec->key;
    const WCHAR* text = nullptr;
    ddd_GetRecordText(rec, &text);
    if (text) f.text = text;
  }
  return f;
}

// Borrowed: through the kept matches.
Found local_Borrow(int mode, DddFile* main, DddFile* linked, DDMID id, DWORD value) {
  BYTE holder[8] = {};
  memcpy(holder, &value, sizeof value);
  DddRecord* rec = nullptr;
  int type = 0;
  const int status = ddd_BorrowItemRecord(mode, main, linked, id, holder, &rec, &type);
  return local_Of(status, rec);
}

// Parsed: the item record lookup walks the options itself.
Found local_Find(int mode, DddFile* main, DddFile* linked, DDMID id, DWORD value) {
  BYTE holder[8] = {};
  memcpy(holder, &value, sizeof value);
  Found f;
  DddRecord* rec = nullptr;
  int type = 0;
  WCHAR* name = nullptr;
  f.status = ddd_GetItemRecord(mode, main, linked, id, holder, &rec, &type, &name);
  if (rec) {
    f.key = rec->key;
    const WCHAR* text = nullptr;
    ddd_GetRecordText(rec, &text);
    if (text) f.text = text;
  }
  ddd_FreeRecord(&rec, -1);
  ddd_FreeMemory(name);
  return f;
}

// The item settings whose first option holds a number (a text's holder
// would be a pointer).
std::vector<DDMID> local_NumberItems(DddFile* main, DddFile* linked) {
  std::vector<DDMID> ids;
  for (DDMID id = 2; id < 0x1200; ++id) {
    if (id == 259) continue;
    DddRecord* item = nullptr;
    int type = 0;
    WCHAR* name = nullptr;
    if (ddd_GetItemRecord(DDD_PARSE_SHORT, main, linked, id, nullptr, &item, &type, &name) != DDD_OK || !item ||
        (item->type != 3 && item->type != 4)) {
      ddd_FreeRecord(&item, -1);
      ddd_FreeMemory(name);
      continue;
    }
    DddRecord* first = nullptr;
    if (ddd_GetItemOption(DDD_PARSE_SHORT, FALSE, main, linked, item, 1, &first) == DDD_OK && first &&
        static_cast<DddOptionRecord*>(first)->value.type != DDD_VT_WSTRING)
      ids.push_back(id);
    ddd_FreeRecord(&first, -1);
    ddd_FreeRecord(&item, -1);
  }
  return ids;
}

TEST_F(OptionMatchTest, KeptMatchesAnswerAsTheItemsOwnWalk) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const std::vector<DDMID> ids = local_NumberItems(&main_, &linked_);
  EXPECT_GT(ids.size(), 50u);
  const DWORD values[] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 100, 262, 1005, 0x7FFF, 0xFFFF, 0x10001, 0x12345678};
  int matched = 0;
  for (int mode : {DDD_PARSE_SHORT, DDD_PARSE_FULL}) {
    for (DDMID id : ids) {
      for (DWORD v : values) {
        const Found walked = local_Find(mode, &main_, &linked_, id, v);
        const Found first = local_Borrow(mode, &main_, &linked_, id, v);
        const Found again = local_Borrow(mode, &main_, &linked_, id, v);
        EXPECT_EQ(first, walked) << "DDMID " << id << " value " << v << " mode " << mode;
        EXPECT_EQ(again, walked) << "DDMID " << id << " value " << v << " mode " << mode;
        if (walked.status == DDD_OK) ++matched;
      }
    }
  }
  EXPECT_GT(matched, 40);
  EXPECT_NE(main_.cache->matches, nullptr);
}

}  // namespace
