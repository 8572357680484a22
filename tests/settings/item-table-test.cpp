// The item table as a whole: every DDMID of every group in its place, the
// id ranges of the range table, and the ops (and their flags) of every
// descriptor, written out here from the table's own contract.
#include <vector>

#include "common/items.h"
#include "settings-fixture.h"

namespace {

struct Span {
  DDMID first, last;
};

struct GroupContract {
  DWORD id;
  DDMID rangeFirst, rangeLast;
  std::vector<Span> spans;
};

const GroupContract kGroups[] = {
    {5, 0x101, 0x12F, {{257, 288}, {291, 303}}},
    {6, 0x130, 0x15F, {{305, 308}, {311, 311}, {320, 328}, {330, 336}, {338, 346}, {348, 351}}},
    {7, 0x160, 0x18F, {{352, 361}, {373, 377}, {379, 399}}},
    {8, 0x190, 0x1BF, {{400, 414}, {435, 441}, {443, 447}}},
    {9, 0x1C0, 0x1D1, {{448, 465}}},
    {10, 0x501, 0x560, {{1281, 1294}, {1296, 1376}}},
    {11, 0x701, 0x746, {{1793, 1862}}},
    {0, 0x1001, 0x110A, {{4097, 4160}, {4353, 4362}}},
    {1, 0x1201, 0x1220, {{4609, 4640}}},
    {2, 0x1401, 0x1450,
     {{5121, 5121}, {5123, 5123}, {5125, 5127}, {5129, 5132}, {5134, 5138}, {5141, 5150}, {5152, 5198}}},
    {3, 0x1601, 0x2014, {{8201, 8207}, {6145, 6189}, {6401, 6410}, {5889, 5948}, {8208, 8212}}},
    {4, 0x01, 0x19, {{1, 19}, {22, 25}}},
};

// The ops flags a DDMID's descriptor must carry; -1: no ops.
int local_ExpectedFlags(DDMID id) {
  switch (id) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 12: case 15: case 19: case 22:
    case 257: case 258: case 259: case 298: case 305: case 357: case 358: case 1793:
    case 8202: case 8203: case 8204:
      return 0xFF;
    case 7: case 11: case 17: case 18: case 23:
      return 0x12;
    case 13: case 16:
      return 0x10;
    case 24: case 25: case 439: case 463:
      return 0;
    default:
      break;
  }
  if (id >= 5889 && id <= 5948) return 0xFF;
  return -1;
}

}  // namespace

TEST(ItemTableContract, EveryGroupHoldsExactlyItsDdmids) {
  for (int position = 0; position < ITEM_GROUP_COUNT; ++position) {
    const GroupContract& g = kGroups[position];
    SCOPED_TRACE(testing::Message() << "group " << g.id);
    std::vector<DDMID> expected;
    for (const Span& s : g.spans)
      for (unsigned id = s.first; id <= s.last; ++id) expected.push_back(static_cast<DDMID>(id));
    ASSERT_EQ(ItemGroupTable[position].groupId, g.id);
    ASSERT_EQ(ItemGroupTable[position].count, expected.size());
    std::vector<DDMID> got;
    for (WORD j = 0; j < ItemGroupTable[position].count; ++j) got.push_back(ItemGroupTable[position].items[j].id);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ItemRangeTable[position].groupId, g.id);
    EXPECT_EQ(ItemRangeTable[position].first, g.rangeFirst);
    EXPECT_EQ(ItemRangeTable[position].last, g.rangeLast);
    // Every listed DDMID is found through the range table, in its own group.
    for (DDMID id : expected) {
      const ItemDescriptor* d = ddm_FindItemDescriptor(id);
      ASSERT_NE(d, nullptr) << id;
      EXPECT_EQ(d->id, id);
      EXPECT_GE(d, ItemGroupTable[position].items) << id;
      EXPECT_LT(d, ItemGroupTable[position].items + ItemGroupTable[position].count) << id;
    }
  }
  EXPECT_EQ(ItemGroupTable[ITEM_GROUP_COUNT].count, 0);
  EXPECT_EQ(ItemGroupTable[ITEM_GROUP_COUNT].kind, 0);
}

TEST(ItemTableContract, HolesInsideTheRangesHaveNoDescriptor) {
  for (const GroupContract& g : kGroups) {
    for (unsigned id = g.rangeFirst; id <= g.rangeLast; ++id) {
      bool listed = false;
      for (const Span& s : g.spans) listed = listed || (id >= s.first && id <= s.last);
      EXPECT_EQ(ddm_FindItemDescriptor(static_cast<DDMID>(id)) != nullptr, listed) << id;
    }
  }
  for (DDMID id : {DDMID{0}, DDMID{26}, DDMID{256}, DDMID{0x1D2}, DDMID{0x500}, DDMID{0x747}, DDMID{0x2015}})
    EXPECT_EQ(ddm_FindItemDescriptor(id), nullptr) << id;
}

TEST(ItemTableContract, OpsRowsAndTheirFlags) {
  int withOps = 0;
  for (int position = 0; position < ITEM_GROUP_COUNT; ++position) {
    for (WORD j = 0; j < ItemGroupTable[position].count; ++j) {
      const ItemDescriptor& d = ItemGroupTable[position].items[j];
      const int flags = local_ExpectedFlags(d.id);
      if (flags < 0) {
        EXPECT_EQ(d.ops, nullptr) << d.id;
        continue;
      }
      ++withOps;
      ASSERT_NE(d.ops, nullptr) << d.id;
      EXPECT_EQ(d.ops->flags, flags) << d.id;
      // The stamps are static values; the database items 439 and 463 carry
      // a static byte that no operation uses; all others have a callback.
      const bool isStatic = d.id == 3 || d.id == 257 || d.id == 1793 || d.id == 8204 || d.id == 8202 ||
                            d.id == 439 || d.id == 463;
      EXPECT_EQ(d.ops->callback == nullptr, isStatic) << d.id;
      EXPECT_EQ(d.ops->info != nullptr, isStatic) << d.id;
    }
  }
  // 34 single rows plus the 60 custom paper slots.
  EXPECT_EQ(withOps, 34 + 60);
}
