// The conflict check's built-in parts: the special settings, related ids,
// the range check, the dispatch by check kind, the string-reset notice, the
// poster check and the re-check of settings.
#include <cstdio>
#include <utility>

#include "common/stp.h"
#include "cst-fixture.h"

namespace {

using W = std::vector<WORD>;

// Holds what one cst_CheckItem call left behind, copied out so that the result record and the id
// list can be freed at once. The starting values -1 and 0xFFFF differ from the answers the tests
// expect.
struct Checked {
  int rc = -1;
  WORD status = 0xFFFF;
  W related;
  W changed;
  // Kept apart from the list, because a null pointer and an empty list would look the same in the
  // vector.
  bool changedNull = true;
};

class CheckTest : public CstTest {
 protected:
  // The rules model is the default for this fixture; the tests on the sample model open ORIMC5.DDD
  // over it.
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("CSTRULES.DDD"));
  }
  // Runs one check without a restricting id list and with 0 as the last argument. The result
  // record belongs to this method, and the changed-id list, when there is one, passes to the
  // caller and is released with GlobalFree.
  Checked check(int mode, DDMID id, WORD type, const void* value) {
    Checked c;
    ConflictResult* r = cst_AllocResult();
    WORD* ids = nullptr;
    c.rc = cst_CheckItem(mode, printer_, session_, dm(), pd(), nullptr, id, type, value, r, &ids, 0);
    c.status = r->status;
    c.related = test_Ids(r->related, r->relatedCount);
    c.changedNull = ids == nullptr;
    c.changed = test_Ids(ids);
    if (ids) GlobalFree(ids);
    cst_FreeResult(r);
    return c;
  }
  // Stores user stamps until count exist.
  void fillStamps(DWORD count) {
    // Stamps may exist already, so the loop starts at their number and adds just the missing ones.
    // When count is already reached, nothing is saved.
    DWORD have = 0;
    ASSERT_EQ(stp_CountStamps(printer_, &have, session_), STP_OK);
    for (DWORD i = have; i < count; ++i) {
      StampRecord s{};
      char16_t name[16];
      for (int k = 0; k < 16; ++k) name[k] = 0;
      const char16_t* base = u"Stamp ";
      int n = 0;
      while (base[n]) {
        name[n] = base[n];
        ++n;
      }
      // Two letters number the stamp: 6 gives "Stamp AG", 25 gives "Stamp AZ" and 26 gives "Stamp
      // BA". The names stay distinct and within A to Z for i below 676.
      name[n++] = static_cast<char16_t>(u'A' + i / 26);
      name[n++] = static_cast<char16_t>(u'A' + i % 26);
      // The loop runs up to and including n, so the terminating 0 is copied with the name.
      for (int k = 0; k <= n; ++k) s.name[k] = name[k];
      s.text[0] = u'x';
      ASSERT_EQ(stp_SaveStamp(printer_, &s, session_), STP_OK) << i;
    }
  }
};

}  // namespace

TEST_F(CheckTest, SpecialItems) {
  Holder three(3);
  Holder two(2);
  Holder one(1);
  // 293 needs an old system class for status 1.
  plat_SetOsVersion(4, 0, 1381);
  // Value 3 conflicts on system 4.0. Value 2 or no value passes, and a SHORT in place of the WORD
  // is an error of the call (rc 1), not a status.
  Checked c = check(0, 293, CMN_TYPE_WORD, three.p());
  EXPECT_EQ(c.rc, 0);
  EXPECT_EQ(c.status, 1);
  EXPECT_TRUE(c.related.empty());
  EXPECT_EQ(check(0, 293, CMN_TYPE_WORD, two.p()).status, 0);
  EXPECT_EQ(check(0, 293, CMN_TYPE_WORD, nullptr).status, 0);
  EXPECT_EQ(check(0, 293, CMN_TYPE_SHORT, three.p()).rc, 1);
  // The same value 3 no longer conflicts on the newer system. The version stays set for the rest
  // of the test.
  plat_SetOsVersion(10, 0, 19045);
  EXPECT_EQ(check(0, 293, CMN_TYPE_WORD, three.p()).status, 0);

  // 321 with and without a user string.
  ASSERT_TRUE(setText(297, u""));
  c = check(0, 321, CMN_TYPE_WORD, one.p());
  EXPECT_EQ(c.status, 0);
  EXPECT_TRUE(c.changedNull);
  ASSERT_TRUE(setText(297, u"Draft"));
  c = check(0, 321, CMN_TYPE_WORD, one.p());
  EXPECT_EQ(c.rc, 0);
  EXPECT_EQ(c.status, 3);
  // The id being checked stands last in the changed list, after the settings it affects. The other
  // lists in these tests follow the same order.
  EXPECT_EQ(c.changed, (W{297, 321}));
  EXPECT_EQ(check(0, 321, CMN_TYPE_WORD, two.p()).status, 0);

  EXPECT_EQ(check(0, 1284, CMN_TYPE_DWORD, one.p()).status, 6);
  EXPECT_EQ(check(0, 1333, CMN_TYPE_FLAGS, one.p()).status, 0);

  // 1286 / 36866 without a value: poster on or no user string.
  ASSERT_TRUE(setNumber(321, 0));
  // The poster is off and 297 still holds "Draft" from above, so neither cause applies.
  EXPECT_EQ(check(0, 1286, 0, nullptr).status, 0);
  ASSERT_TRUE(setText(297, u""));
  c = check(0, 36866, 0, nullptr);
  EXPECT_EQ(c.status, 1);
  // The changed list is the related ids 296 and 297 followed by the checked id itself.
  EXPECT_EQ(c.changed, (W{296, 297, 36866}));
  EXPECT_EQ(c.related, (W{296, 297}));
}

TEST_F(CheckTest, StampItems) {
  // Two separate causes stop 36865. The poster being on gives status 1 and names 296; a full stamp
  // store gives status 8 and names 297. The poster is switched off before the store is filled, so
  // that the second cause is seen alone.
  ASSERT_TRUE(setNumber(321, 1));
  Checked c = check(0, 36865, 0, nullptr);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.changed, (W{296, 36865}));
  ASSERT_TRUE(setNumber(321, 0));
  EXPECT_EQ(check(0, 36865, 0, nullptr).status, 0);
  fillStamps(STP_MAX_USER_STAMPS);
  c = check(0, 36865, 0, nullptr);
  EXPECT_EQ(c.status, 8);
  EXPECT_EQ(c.changed, (W{297, 36865}));
  // 36867: the user string must name a stored stamp.
  ASSERT_TRUE(setText(297, u"Stamp AG"));  // the first stamp fillStamps adds
  EXPECT_EQ(check(0, 36867, 0, nullptr).status, 0);
  ASSERT_TRUE(setText(297, u"Nobody's"));
  c = check(0, 36867, 0, nullptr);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.changed, (W{296, 297, 36867}));
  ASSERT_TRUE(setText(297, u""));
  // An empty user string names no stamp, so it fails just as an unknown name does.
  EXPECT_EQ(check(0, 36867, 0, nullptr).status, 1);
}

// The lists are direct and in a fixed order. Id 272 brings in 1314, but the related ids of 1314
// are not followed any further.
TEST_F(CheckTest, RelatedIdsTable) {
  struct Row {
    DDMID id;
    W related;
  };
  const Row rows[] = {
      {272, {271, 270, 293, 1314}}, {274, {271, 270, 293}}, {285, {271, 270, 293}}, {1314, {271, 270, 293}},
      {278, {293, 270}},           {281, {293, 270}},      {296, {297}},           {301, {300}},
      {303, {1288}},               {1286, {296, 297}},     {36866, {296, 297}},    {1289, {270}},
      {5121, {5127}},              {16, {}},
  };
  for (const Row& r : rows) {
    // Each row gets a new record, because ids added for one row would otherwise still be in the
    // list for the next.
    ConflictResult* result = cst_AllocResult();
    // Having no related ids is a success too: 16 answers 0 with an empty list.
    EXPECT_EQ(cst_AddRelatedIds(r.id, result), 0);
    EXPECT_EQ(test_Ids(result->related, result->relatedCount), r.related) << r.id;
    cst_FreeResult(result);
  }
}

// Answer 11 means outside the range and 9 inside. The flags pick the kind of range, and the
// message receives limits together with a divisor for showing them.
TEST_F(CheckTest, RangeCheck) {
  ConstraintContext c = context();
  struct Row {
    DDMID id;
    WORD type;
    long value;
    WORD flags;
    DWORD unit;
    LONG decimals;
    int answer;
    LONG minimum, maximum;
    SHORT divisor;
    DWORD integer;
    SHORT valueType;
    const char16_t* text;
  };
  // The range of 263 applies only while 1281 is on; the last lines of this test switch it off and
  // 5000 passes.
  ASSERT_TRUE(setNumber(1281, 1));
  const Row rows[] = {
      {306, 10, 601, 4, 0, 0, 11, 7, 600, 1, 1, 10, u"The value entered"},
      {306, 10, 600, 4, 0, 0, 9, 0, 0, 0, 0, 0, u""},
      {306, 10, 6, 4, 0, 0, 11, 7, 600, 1, 1, 10, u"The value entered"},
      {385, 3, 45, 4, 0, 0, 11, 5, 24, 1, 1, 3, u"The value entered"},
      {385, 3, 240, 4, 0, 0, 9, 0, 0, 0, 0, 0, u""},
      {359, 10, 25, 4, 0, 0, 11, 5, 24, 1, 1, 10, u"The value entered"},
      {310, 10, -901, 4, 0, 0, 11, -900, 900, 10, 1, 10, u"The shift value"},
      {263, 3, 500, 0, 0, 0, 11, 25, 400, 1, 1, 4, u""},
      {263, 3, 400, 0, 0, 0, 9, 0, 0, 0, 0, 0, u""},
      {268, 3, 150, 1, 0, 1, 11, -10, 10, 10, 0, 4, u""},
      {268, 3, 150, 2, 1, 1, 11, -19, 19, 10, 0, 4, u""},
      {268, 3, 150, 2, 0, 2, 11, -100, 100, 100, 0, 4, u""},
      {268, 3, 99, 1, 0, 1, 9, 0, 0, 0, 0, 0, u""},
  };
  // Some rows compare in another scale than the limits they report. For 385, 45 fails and 240
  // passes against 5 to 24, so its values count tenths. For 268, 150 fails and 99 passes; one
  // decimal reports 10 with divisor 10 and two decimals report 100 with divisor 100, which is the
  // same limit of 1.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.id << " " << r.value << " flags " << r.flags);
    RangeMessage m{};
    m.flags = r.flags;
    m.unit = r.unit;
    m.decimals = r.decimals;
    Holder h(r.value);
    ConstraintChange changed{r.id, r.type, h.p()};
    int mode = 0;
    EXPECT_EQ(cst_CheckValueRange(&c, &changed, nullptr, &mode, &m), r.answer);
    // The zeros in the rows with answer 9 are fillers and are not compared.
    if (r.answer != 11) continue;
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(m.minimum, r.minimum);
    EXPECT_EQ(m.maximum, r.maximum);
    EXPECT_EQ(m.divisor, r.divisor);
    EXPECT_EQ(m.integer, r.integer);
    EXPECT_EQ(m.valueType, r.valueType);
    EXPECT_EQ(std::u16string(m.text), r.text);
  }
  // No value, a built-in range of another DDMID, 263 while 1281 is 0.
  ConstraintChange none{306, 10, nullptr};
  RangeMessage m{};
  m.flags = 4;
  // A missing value answers 3, and both the mode pointer and the one before it may be null.
  EXPECT_EQ(cst_CheckValueRange(&c, &none, nullptr, nullptr, &m), 3);
  Holder h(5);
  ConstraintChange other{16, 2, h.p()};
  // Id 16 has no built-in range, which answers 1. That differs from 9, where a value was checked
  // and passed.
  EXPECT_EQ(cst_CheckValueRange(&c, &other, nullptr, nullptr, &m), 1);
  ASSERT_TRUE(setNumber(1281, 0));
  Holder big(5000);
  ConstraintChange scale{263, 3, big.p()};
  m.flags = 0;
  EXPECT_EQ(cst_CheckValueRange(&c, &scale, nullptr, nullptr, &m), 9);
}

// The kind is a set of bits, and the rows show how they combine. Bit 8 asks for the range check
// and bit 4 reports a conflict with mode 1, or mode 4 when bit 64 is set as well. With 12, which
// is 8 and 4, the value 500 gives mode 2 and 100 gives mode 1, so a range failure takes precedence
// over the plain conflict.
TEST_F(CheckTest, DispatchByCheckKind) {
  ConstraintContext c = context();
  // Needed for the range of 263, 25 to 400, which makes 100 an inside and 500 an outside value.
  ASSERT_TRUE(setNumber(1281, 1));
  Holder inside(100);
  Holder outside(500);
  Holder none(0L);
  struct Row {
    int kind;
    DDMID id;
    const Holder* value;
    int answer;
    int mode;
  };
  const Row rows[] = {
      {1, 263, &inside, 3, 1},   {8, 263, &inside, 9, 1},   {8, 263, &outside, 11, 2}, {12, 263, &inside, 11, 1},
      {12, 263, &outside, 11, 2}, {4, 263, &inside, 11, 1}, {36, 263, &inside, 11, 1}, {132, 263, &inside, 11, 1},
      {68, 263, &inside, 11, 4}, {100, 263, &inside, 11, 4}, {16, 272, &none, 9, 1},   {16, 263, &inside, 1, 1},
      {16, 36865, nullptr, 3, 1}, {2, 263, &inside, 1, 1},  {0, 263, &inside, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " id " << r.id);
    RangeMessage m{};
    ConstraintChange changed{r.id, CMN_TYPE_WORD, r.value ? r.value->p() : nullptr};
    // Starting from -1 shows that the dispatch writes a mode for each row, including those that
    // answer 1 or 3.
    int mode = -1;
    ConflictResult* result = cst_AllocResult();
    EXPECT_EQ(cst_DispatchConflictCode(printer_, &c, &changed, result, r.kind, &mode, &m), r.answer);
    EXPECT_EQ(mode, r.mode);
    cst_FreeResult(result);
  }
  // 36865 at the stamp limit.
  fillStamps(STP_MAX_USER_STAMPS);
  ConstraintChange stamp{36865, 0, nullptr};
  int mode = 0;
  // Called directly, the limit check reports the full store as 11 with mode 3, and it does so
  // without a result record.
  EXPECT_EQ(cst_CheckStampLimit(printer_, &c, &stamp, nullptr, &mode), 11);
  EXPECT_EQ(mode, 3);
}

// The answer and the notice say different things. Answer 1 means the setting is not one this check
// handles, while 0 means it was handled, and then the notice is null when there is nothing to
// reset.
TEST_F(CheckTest, StringResetNotice) {
  ConstraintContext c = context();
  Holder one(1);
  Holder zero(0L);
  ConstraintChange poster{321, CMN_TYPE_WORD, one.p()};
  CstNotice* notice = nullptr;
  ASSERT_TRUE(setText(297, u""));
  EXPECT_EQ(cst_CheckStringReset(printer_, &c, &poster, &notice), 0);
  EXPECT_EQ(notice, nullptr);
  ASSERT_TRUE(setText(297, u"Draft"));
  ASSERT_EQ(cst_CheckStringReset(printer_, &c, &poster, &notice), 0);
  ASSERT_NE(notice, nullptr);
  // The first text shows the string as it is now and the second as it will be after the reset. The
  // check only prepares the items; the settings change when they are applied below.
  EXPECT_EQ(std::u16string(notice->text1), u"\n\tStamp text : Draft");
  EXPECT_EQ(std::u16string(notice->text2), u"\n\tStamp text : (None)");
  ASSERT_EQ(notice->count, 2);
  EXPECT_EQ(notice->items[0].id, 297);
  EXPECT_EQ(notice->items[1].id, 299);
  EXPECT_EQ(notice->items[0].type, CMN_TYPE_WSTR);
  // Applying the notice's items empties the user string.
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  WORD* ids = inlineIds;
  WORD count = 0;
  // Applying the items answers 4 and also records each written id in the list.
  EXPECT_EQ(cst_ApplyItemValues(&c, &ids, &count, notice->count, notice->items), 4);
  EXPECT_EQ(text(297), u"");
  EXPECT_EQ(test_Ids(ids, count), (W{297, 299}));
  // The notice is released after its items have been applied, since the call above still reads
  // them from it.
  cst_FreeNotice(notice);
  // 296 with any value; 321 with another value; other settings.
  ASSERT_TRUE(setText(297, u"Draft"));
  ConstraintChange grid{296, CMN_TYPE_WORD, zero.p()};
  // For 296 the new value does not matter: even 0 leads to a notice, whereas 0 for 321 does not.
  ASSERT_EQ(cst_CheckStringReset(printer_, &c, &grid, &notice), 0);
  EXPECT_NE(notice, nullptr);
  cst_FreeNotice(notice);
  ConstraintChange off{321, CMN_TYPE_WORD, zero.p()};
  EXPECT_EQ(cst_CheckStringReset(printer_, &c, &off, &notice), 0);
  EXPECT_EQ(notice, nullptr);
  ConstraintChange other{16, CMN_TYPE_SHORT, one.p()};
  EXPECT_EQ(cst_CheckStringReset(printer_, &c, &other, &notice), 1);
}

// The check answers 0 as soon as the poster is off, 1281 is off or the grid is 0x0101. With grid
// 0x0202, paper 9 and output 267, scale 100 answers 14 and scale 250 answers 13.
TEST_F(CheckTest, PosterCheck) {
  ConstraintContext c = context();
  struct Row {
    long grid, poster, enabled, paper, output, scale;
    int answer;
  };
  const Row rows[] = {
      {0x0202, 1, 1, 9, 267, 100, 14}, {0x0202, 1, 1, 9, 267, 250, 13}, {0x0202, 1, 1, 9, 9, 200, 0},
      {0x0202, 0, 1, 9, 267, 250, 0},  {0x0202, 1, 0, 9, 267, 250, 0},  {0x0101, 1, 1, 9, 267, 100, 0},
      {0x0302, 1, 1, 9, 267, 100, 14},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.grid << std::dec << " scale " << r.scale);
    // All six settings are written for each row, so no row depends on the one before it.
    ASSERT_TRUE(setNumber(296, r.grid));
    ASSERT_TRUE(setNumber(321, r.poster));
    ASSERT_TRUE(setNumber(1281, r.enabled));
    ASSERT_TRUE(setNumber(8, r.paper));
    ASSERT_TRUE(setNumber(262, r.output));
    ASSERT_TRUE(setNumber(263, r.scale));
    WORD* ids = nullptr;
    EXPECT_EQ(cst_CheckScaledSize(&c, nullptr, &ids), r.answer);
    if (r.answer != 0) {
      // The list names the settings the answer was worked out from. It is handed over only with a
      // non-zero answer, and the caller frees it.
      EXPECT_EQ(test_Ids(ids), (W{8, 262, 296, 1281, 263}));
    } else {
      EXPECT_EQ(ids, nullptr);
    }
    if (ids) GlobalFree(ids);
  }
  // The changed scale replaces the setting and leaves the involved list.
  Holder scale(250);
  ConstraintChange changed{263, CMN_TYPE_WORD, scale.p()};
  // The stored scale of 100 gave 14 in the last row, whose other settings are still in force. The
  // answer 13 below therefore comes from the changed value 250.
  ASSERT_TRUE(setNumber(263, 100));
  WORD* ids = nullptr;
  EXPECT_EQ(cst_CheckScaledSize(&c, &changed, &ids), 13);
  EXPECT_EQ(test_Ids(ids), (W{8, 262, 296, 1281}));
  GlobalFree(ids);
}

TEST_F(CheckTest, ResetIdsAndBadArguments) {
  ConstraintContext c = context();
  // 270 = 1 with 295 = 1 is a kind-1 conflict of 270.
  ASSERT_TRUE(setNumber(270, 1));
  ASSERT_TRUE(setNumber(295, 1));
  // This list has no closing 0; its length is passed along with it.
  const WORD ids[] = {295, 270};
  EXPECT_EQ(cst_CheckResetIds(printer_, &c, ids, 2), 1);
  ASSERT_TRUE(setNumber(295, 2));
  EXPECT_EQ(cst_CheckResetIds(printer_, &c, ids, 2), 0);
  ConflictResult* r = cst_AllocResult();
  // A non-null start value that is never read through. It shows that a refused call still sets the
  // caller's pointer to null.
  WORD* changed = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(cst_CheckItem(0, printer_, nullptr, dm(), pd(), nullptr, 16, 2, nullptr, r, &changed, 0), 1);
  EXPECT_EQ(changed, nullptr);
  EXPECT_EQ(cst_CheckItem(0, printer_, session_, dm(), nullptr, nullptr, 16, 2, nullptr, r, nullptr, 0), 1);
  EXPECT_EQ(cst_CheckItem(0, printer_, session_, dm(), pd(), nullptr, 16, 2, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(cst_CheckItem(0, nullptr, session_, dm(), pd(), nullptr, 16, 2, nullptr, r, nullptr, 0), 1);
  // restrictIds that name neither the setting nor its related ids: nothing applies.
  Holder two(2);
  ASSERT_TRUE(setNumber(270, 1));
  const WORD restrict[] = {400, 0};
  // A status no step here would set, so finding 5 afterwards proves that the restricted check left
  // the record's status alone.
  r->status = 5;
  EXPECT_EQ(cst_CheckItem(0, printer_, session_, dm(), pd(), restrict, 16, 2, two.p(), r, nullptr, 0), 0);
  EXPECT_EQ(r->status, 5);
  cst_FreeResult(r);
}

TEST_F(CheckTest, SampleModelRecordsRunInEveryMode) {
  // Every item of the sample model that lists constraint records, at each
  // option value, in modes 0-3: the check answers and its lists stay sound.
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
  const DDMID ids[] = {8, 16, 265, 270, 295, 320, 334, 5001, 5002};
  for (DDMID id : ids) {
    WORD optionType = 0;
    WORD options = 0;
    const WCHAR* name = nullptr;
    DddRecord* item = nullptr;
    SHORT status = 0;
    ASSERT_TRUE(ddm_GetItemInfo(session_, id, &optionType, &options, &name, &item, &status)) << id;
    // Only the option count is needed from here on, so the item is released before the loop.
    ddm_FreeItem(&item);
    // Options are numbered from 1, so the last one is included.
    for (WORD n = 1; n <= options; ++n) {
      DddOptionValueRecord* option = nullptr;
      ASSERT_TRUE(ddm_GetOption(session_, id, n, &option, &status));
      const void* value = nullptr;
      WORD type = 0;
      ddm_GetOptionParts(option, &value, nullptr, &type, nullptr);
      DdmValue holder{};
      // The value may have any type. A string is copied as its pointer and anything else as four
      // bytes, into a holder zeroed beforehand.
      if (value) memcpy(&holder, value, type == CMN_TYPE_WSTR ? sizeof(void*) : 4);
      for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(testing::Message() << id << " option " << n << " mode " << mode);
        ConflictResult* r = cst_AllocResult();
        WORD* changed = nullptr;
        // The setting's own type goes first, and the option's type steps in when typeOf gives 0.
        int rc = cst_CheckItem(mode, printer_, session_, dm(), pd(), nullptr, id, typeOf(id) ? typeOf(id) : type,
                               &holder, r, &changed, 0);
        EXPECT_EQ(rc, 0);
        if (changed) {
          std::vector<WORD> list = test_Ids(changed);
          ASSERT_FALSE(list.empty());
          // When a list comes back it is not empty and ends with the id that was checked.
          EXPECT_EQ(list.back(), id);
          GlobalFree(changed);
        }
        cst_FreeResult(r);
      }
      // Released after the four modes, because for a string the holder has just a copy of the
      // pointer.
      ddm_FreeRecord(&option);
    }
  }
}

TEST_F(CheckTest, SampleModelRecordsWithoutConditions) {
  // The staple item lists a type-7 record without conditions (kind 1) and a
  // type-8 record without conditions (kind 2): both fire on the item record.
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
  ConflictResult* r = cst_AllocResult();
  Holder zero(0L);
  WORD* changed = nullptr;
  ASSERT_EQ(cst_CheckItem(0, printer_, session_, dm(), pd(), nullptr, 320, CMN_TYPE_WORD, zero.p(), r, &changed, 1),
            0);
  EXPECT_EQ(r->status, 1);
  EXPECT_EQ(test_Ids(r->list7, r->count7), (W{16}));
  EXPECT_EQ(test_Ids(r->list8, r->count8), (W{2}));
  EXPECT_EQ(test_Ids(r->related, r->relatedCount), (W{0x1007}));
  // This call passes 1 as its last argument and gets no changed-id list, although the status is 1.
  EXPECT_EQ(changed, nullptr);
  // In mode 1 the current value already conflicts with kind 1: status 0,
  // the lists kept, no changed-id list.
  ASSERT_EQ(cst_CheckItem(1, printer_, session_, dm(), pd(), nullptr, 320, CMN_TYPE_WORD, zero.p(), r, &changed, 0),
            0);
  EXPECT_EQ(r->status, 0);
  // The record is used a second time without a reset in between, and the list still has one entry,
  // not {16, 16}.
  EXPECT_EQ(test_Ids(r->list7, r->count7), (W{16}));
  EXPECT_EQ(changed, nullptr);
  cst_FreeResult(r);
}

TEST_F(CheckTest, PaperSizeAsTwoWords) {
  // Custom slot 0 (paper code 262) from its settings; paper 9 from its
  // record; a code of neither kind has no size.
  ASSERT_TRUE(setNumber(5889, 1234));
  // Slot 0 takes its width from 5889 and its length from 5909.
  ASSERT_TRUE(setNumber(5909, 2345));
  ConstraintContext c = context();
  const struct {
    WORD code;
    BOOL found;
    WORD width;
    WORD length;
  } rows[] = {{262, TRUE, 1234, 2345}, {9, TRUE, 2100, 2970}, {77, FALSE, 0, 0}};
  for (const auto& row : rows) {
    // Starting at 0xFFFF shows that an unknown code writes zeros and does not leave the size
    // untouched.
    CstPaperSize size{0xFFFF, 0xFFFF};
    EXPECT_EQ(cst_CheckPaperSize(&c, row.code, &size), row.found) << row.code;
    EXPECT_EQ(size.width, row.width) << row.code;
    EXPECT_EQ(size.length, row.length) << row.code;
  }
  EXPECT_FALSE(cst_CheckPaperSize(&c, 9, nullptr));
  EXPECT_FALSE(cst_CheckPaperSize(nullptr, 9, nullptr));
}

// Inside one check a custom paper's size is read from its slot once; a write
// through the engine reads it afresh, and a later check sees what was written
// between the two; two custom papers keep their own sizes.
TEST_F(CheckTest, CustomPaperSizeInsideAndBetweenChecks) {
  ASSERT_TRUE(setNumber(5889, 1234));
  ASSERT_TRUE(setNumber(5909, 2345));
  ConstraintContext c = context();
  // Reads through the shared context c, so whether a remembered size may be used depends on the
  // check open at that moment.
  auto sizeOf = [&](WORD code) {
    CstPaperSize size{0xFFFF, 0xFFFF};
    EXPECT_TRUE(cst_CheckPaperSize(&c, code, &size)) << code;
    return std::pair<WORD, WORD>(size.width, size.length);
  };
  {
    // The returned scope has to be given back to cst_EndCheck, which closes the check.
    const CstCheckScope scope = cst_BeginCheck(&c, FALSE);
    EXPECT_EQ(sizeOf(262), (std::pair<WORD, WORD>(1234, 2345)));
    // Asking for another paper in between must not disturb the size remembered for 262.
    EXPECT_EQ(sizeOf(9), (std::pair<WORD, WORD>(2100, 2970)));
    EXPECT_EQ(sizeOf(262), (std::pair<WORD, WORD>(1234, 2345)));
    // Written through the engine inside the check: read afresh.
    DdmValue width{};
    width.u16 = 1500;
    const CstItemValue item{5889, CMN_TYPE_WORD, &width};
    // Written with cst_SetItemValue, not with the fixture's setNumber, because it is the engine's
    // own write that makes the remembered size be read again. A stale size would still show 1234
    // below.
    ASSERT_EQ(cst_SetItemValue(&c, &item), 0);
    EXPECT_EQ(sizeOf(262), (std::pair<WORD, WORD>(1500, 2345)));
    cst_EndCheck(scope);
  }
  // Written between two checks, past the engine: the next check reads it.
  ASSERT_TRUE(setNumber(5909, 2600));
  {
    const CstCheckScope scope = cst_BeginCheck(&c, FALSE);
    // Both changes show: 1500 from the write inside the first check and 2600 from the one after
    // it. A size carried over from the first check would still have the length 2345.
    EXPECT_EQ(sizeOf(262), (std::pair<WORD, WORD>(1500, 2600)));
    cst_EndCheck(scope);
  }
}
