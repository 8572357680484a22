// Rule records through cst_CheckItem: the test model's records, one
// behaviour each, against prepared settings in modes 0 to 3.
#include <functional>

#include "cst-fixture.h"
#include "common/fmap.h"
#include "common/units.h"

namespace {

struct Outcome {
  int rc = -1;
  WORD status = 0xFFFF;
  SHORT bits = 0;
  std::vector<WORD> l7, l8, related, changed;
  bool changedNull = true;
};

class RulesTest : public CstTest {
 public:
  bool put(DDMID id, long v) { return setNumber(id, v); }

 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("CSTRULES.DDD"));
    base();
  }

 public:
  // Values every case starts from.
  void base() {
    struct Row {
      DDMID id;
      long v;
    };
    for (Row r : {Row{16, 1}, Row{270, 2}, Row{295, 1}, Row{8, 9}, Row{262, 9}, Row{265, 7}, Row{13, 7},
                  Row{266, 1}, Row{389, 7}, Row{1313, 0}, Row{332, 0}, Row{333, 7}, Row{410, 0}, Row{411, 0},
                  Row{407, 0}, Row{408, 0}, Row{409, 0}, Row{5889, 2100}, Row{5909, 2970}, Row{306, 100},
                  Row{296, 0x0202}, Row{321, 0}}) {
      ASSERT_TRUE(setNumber(r.id, r.v)) << r.id;
    }
    ASSERT_TRUE(setText(297, u""));
  }
  Outcome run(int mode, DDMID id, long v, bool withValue = true, int noValue = 0) {
    Outcome o;
    WORD type = typeOf(id);
    Holder h(v);
    ConflictResult* r = cst_AllocResult();
    WORD* ids = nullptr;
    o.rc = cst_CheckItem(mode, printer_, session_, dm(), pd(), nullptr, id, type, withValue ? h.p() : nullptr, r,
                         &ids, noValue);
    o.status = r->status;
    o.bits = r->involvedBits;
    o.l7 = test_Ids(r->list7, r->count7);
    o.l8 = test_Ids(r->list8, r->count8);
    o.related = test_Ids(r->related, r->relatedCount);
    o.changedNull = ids == nullptr;
    o.changed = test_Ids(ids);
    if (ids) GlobalFree(ids);
    cst_FreeResult(r);
    return o;
  }
};

using W = std::vector<WORD>;

struct Case {
  const char* name;
  std::function<void(RulesTest*)> prepare;
  int mode;
  DDMID id;
  long value;
  WORD status;
  W l7;
  W l8;
  W changed;  // without the terminating 0; empty: no list
  SHORT bits;
};

// A case's prepare step: the settings to put before the check.
std::function<void(RulesTest*)> local_Set(std::initializer_list<std::pair<DDMID, long>> list) {
  std::vector<std::pair<DDMID, long>> values(list);
  return [values](RulesTest* t) {
    for (auto [id, v] : values) ASSERT_TRUE(t->put(id, v)) << id;
  };
}

// Runs one case from the base values and checks what every table checks;
// the caller holds the case's name in a SCOPED_TRACE.
Outcome local_Check(RulesTest* t, const Case& c) {
  t->base();
  if (c.prepare) c.prepare(t);
  Outcome o = t->run(c.mode, c.id, c.value);
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(o.status, c.status);
  EXPECT_EQ(o.l7, c.l7);
  EXPECT_EQ(o.changed, c.changed);
  EXPECT_EQ(o.bits, c.bits);
  return o;
}

}  // namespace

TEST_F(RulesTest, ChainsModesAndRequirements) {
  const Case cases[] = {
      // Or-chains: (270 = 1 or 295 = 2) and 8 = 9.
      {"first or-member", local_Set({{270, 1}}), 0, 16, 2, 3, {1}, {}, {270, 8, 16}, 0},
      {"second or-member", local_Set({{295, 2}}), 0, 16, 2, 3, {1}, {}, {295, 8, 16}, 0},
      {"third false", local_Set({{270, 1}, {8, 262}}), 0, 16, 2, 0, {}, {}, {}, 0},
      // Mode flags 0x100, 0x200, 0x4000 on three records of the same chain.
      {"mode 0 takes all", local_Set({{295, 4}}), 0, 16, 2, 2, {2, 3, 4}, {}, {295, 16}, 0},
      {"mode 1 skips 0x200 and 0x4000", local_Set({{295, 4}}), 1, 16, 2, 2, {2}, {}, {295, 16}, 0},
      {"mode 2 skips 0x100 and 0x4000", local_Set({{295, 4}}), 2, 16, 2, 5, {3}, {}, {295, 16}, 0},
      {"mode 3 takes only 0x4000", local_Set({{295, 4}}), 3, 16, 2, 9, {4}, {}, {295, 16}, 0},
      // A chain on 270 while 270 itself is in a kind-1 conflict (295 = 1):
      // dismissed in modes 1 and 3, kept in 0 and 2. The requirement without
      // conditions fires in every mode (kind 8).
      {"kept in mode 0", local_Set({{270, 1}}), 0, 16, 3, 7, {5, 27}, {1}, {270, 16}, 0},
      {"kept in mode 2", local_Set({{270, 1}}), 2, 16, 3, 7, {5}, {1}, {270, 16}, 0},
      {"dismissed in mode 1", local_Set({{270, 1}}), 1, 16, 3, 8, {}, {1}, {}, 0},
      {"dismissed in mode 3", local_Set({{270, 1}}), 3, 16, 3, 8, {}, {1}, {}, 0},
      {"not dismissed without the conflict", local_Set({{270, 1}, {295, 2}}), 1, 16, 3, 7, {5}, {1}, {270, 16}, 0},
      // Type-8 requirement: the trigger tested against the stored settings.
      {"requirement not met", nullptr, 0, 295, 4, 8, {}, {2}, {295}, 0},
      {"requirement met", local_Set({{295, 4}}), 0, 295, 4, 0, {}, {}, {295}, 0},
      // Value-table triggers: type 3 with the one-value rule, type 1.
      {"type-3 table, a listed value", nullptr, 0, 265, 264, 6, {7, 28}, {}, {295, 265}, 0},
      {"type-3 table, the other listed value", nullptr, 0, 265, 7, 10, {7}, {}, {295, 265}, 0},
      {"type-3 table, no equal value", nullptr, 0, 265, 258, 0, {}, {}, {}, 0},
      {"type-1 table", local_Set({{295, 4}}), 0, 1313, 1, 11, {8}, {}, {295, 1313}, 0},
      // A record without conditions.
      {"no conditions", nullptr, 0, 320, 1, 13, {10}, {}, {}, 0},
      // A string condition on the user string.
      {"string condition, empty", nullptr, 0, 296, 0x0202, 0, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = local_Check(this, c);
    EXPECT_EQ(o.l8, c.l8);
    EXPECT_EQ(o.changedNull, c.changed.empty());
  }
}

TEST_F(RulesTest, RelatedIdsOfTheEvaluatedRecords) {
  ASSERT_TRUE(setNumber(270, 1));
  Outcome o = run(0, 16, 2);
  // The or-chain's three conditions, then the 295 of the mode records.
  EXPECT_EQ(o.related, (W{270, 295, 8}));
}

TEST_F(RulesTest, StringConditionWithUserString) {
  ASSERT_TRUE(setText(297, u"Draft"));
  Outcome o = run(0, 296, 0x0202);
  EXPECT_EQ(o.status, 4);
  EXPECT_EQ(o.l7, (W{26}));
}

TEST_F(RulesTest, LongTableThroughTheItemRecord) {
  ASSERT_TRUE(setNumber(295, 4));
  Outcome o = run(0, 306, 600, true, 1);
  EXPECT_EQ(o.status, 12);
  EXPECT_EQ(o.l7, (W{9}));
  o = run(0, 306, 300, true, 1);
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.l7.empty());
}

TEST_F(RulesTest, ModeOneKeepsAnExistingConflict) {
  // The current duplex value 3 already conflicts with kind 7.
  ASSERT_TRUE(setNumber(16, 3));
  ASSERT_TRUE(setNumber(270, 1));
  ASSERT_TRUE(setNumber(295, 2));
  Outcome o = run(1, 16, 2);
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.l7, (W{5}));
  EXPECT_TRUE(o.changedNull);
}

TEST_F(RulesTest, PaperChecks) {
  const Case cases[] = {
      // The satisfied chains name their DDMIDs even when the paper check then
      // keeps the record from firing.
      {"custom paper inside every tray", nullptr, 0, 262, 262, 0, {}, {}, {295, 262}, 0},
      {"small custom paper: checks 1, 3, 4", local_Set({{5889, 1000}, {5909, 1000}}), 0, 262, 262, 14, {11, 13, 14}, {},
       {295, 262}, 0x2A},
      {"check 2 with 1313 set and a tray without custom sizes", local_Set({{1313, 1}, {389, 264}}), 0, 262, 262, 14,
       {12}, {}, {295, 262}, 0x12},
      {"check 2 off while 1313 is 0", local_Set({{389, 264}}), 0, 262, 262, 0, {}, {}, {295, 262}, 0},
      {"checks 5 and 8 with 408 on the manual tray",
       local_Set({{5889, 1000}, {5909, 1000}, {410, 262}, {408, 4}}), 0, 262, 262, 14, {11, 13, 14, 15, 18}, {},
       {295, 262}, 0x26A},
      {"check 6: a tray without custom sizes holds no paper", local_Set({{411, 9}, {409, 264}}), 0, 262, 262, 14, {16},
       {}, {295, 262}, 0x480},
      {"checks 6 and 7 with a small paper", local_Set({{5889, 1000}, {5909, 1000}, {411, 262}}), 0, 262, 262, 14,
       {11, 13, 14, 16, 17}, {}, {295, 262}, 0xAA},
      {"check 9 with 332 set", local_Set({{332, 1}, {333, 264}}), 0, 262, 262, 14, {19}, {}, {295, 262}, 0x802},
      {"tray 258 reads the default source", local_Set({{5889, 1000}, {5909, 1000}, {265, 258}, {13, 264}}), 0, 262, 262,
       14, {11, 13, 14}, {}, {295, 262}, 0x26},
      {"a standard paper inside", nullptr, 0, 262, 9, 0, {}, {}, {295, 262}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    local_Check(this, c);
  }
}

TEST_F(RulesTest, TrayOperatorsWithCustomPapers) {
  const Case cases[] = {
      {"inside the trays, outside the size pair", local_Set({{262, 262}}), 0, 389, 7, 15, {22}, {}, {262, 389}, 2},
      {"wider than tray 1", local_Set({{262, 262}, {5889, 3000}, {5909, 2000}}), 0, 389, 7, 15, {20, 21, 22, 23}, {},
       {262, 389}, 0x1A},
      {"a standard paper never counts", nullptr, 0, 389, 7, 0, {}, {}, {}, 0},
      {"a tray without custom sizes", local_Set({{262, 262}, {265, 264}, {5889, 1500}, {5909, 2500}}), 0, 389, 7, 15,
       {20, 22, 23, 24, 25}, {}, {262, 389}, 0xA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    local_Check(this, c);
  }
}

TEST_F(RulesTest, ActionsWriteDefaultsAndCollectIds) {
  // Record 1's actions: 270 := 2 and 8 := the default paper size.
  ASSERT_TRUE(setNumber(270, 1));
  ASSERT_TRUE(setNumber(8, 262));
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  WORD* ids = inlineIds;
  WORD count = 0;
  ConstraintContext c = context();
  const WORD records[] = {1};
  EXPECT_EQ(cst_EvalRuleList(1, &c, &ids, &count, 1, records), 4);
  EXPECT_EQ(number(270), 2);
  EXPECT_EQ(number(8), 9);  // the first option, A4
  EXPECT_EQ(test_Ids(ids, count), (W{270, 8}));
  // 0x8001 on 262: the default paper size.
  ASSERT_TRUE(setNumber(262, 267));
  const WORD paperDefault[] = {31};
  EXPECT_EQ(cst_EvalRuleList(1, &c, &ids, &count, 1, paperDefault), 4);
  EXPECT_EQ(number(262), 9);
  EXPECT_EQ(test_Ids(ids, count), (W{270, 8, 262}));
  // A record without actions.
  const WORD noActions[] = {2};
  EXPECT_EQ(cst_EvalRuleList(1, &c, &ids, &count, 1, noActions), 3);
  cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &ids, &count);
}

TEST_F(RulesTest, ApplyItemValues) {
  ConstraintContext c = context();
  Holder a(4);
  Holder kept(u"Kept");
  const CstItemValue items[] = {{295, CMN_TYPE_WORD, a.p()}, {297, CMN_TYPE_WSTR, kept.p()}};
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  WORD* ids = inlineIds;
  WORD count = 0;
  EXPECT_EQ(cst_ApplyItemValues(&c, &ids, &count, 2, items), 4);
  EXPECT_EQ(number(295), 4);
  EXPECT_EQ(text(297), u"Kept");
  EXPECT_EQ(test_Ids(ids, count), (W{295, 297}));
  EXPECT_EQ(cst_ApplyItemValues(&c, &ids, &count, 0, items), 3);
  // Without a list: 1 after the first write.
  ASSERT_TRUE(setNumber(295, 1));
  ASSERT_TRUE(setText(297, u""));
  EXPECT_EQ(cst_ApplyItemValues(&c, nullptr, nullptr, 2, items), 1);
  EXPECT_EQ(number(295), 4);
  EXPECT_EQ(text(297), u"");
}
