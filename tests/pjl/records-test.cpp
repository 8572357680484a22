// Command records built in memory over a real devmode: the repeated-key
// test, the suppression mode, the condition walk and the typed comparison.
#include <gtest/gtest.h>

#include <cstring>

#include "common/fmap.h"
#include "common/pjl.h"
#include "pjl-fixture.h"

namespace {

// The value owns a copy of the bytes, and data points into that copy. Moving the value keeps the
// pointer good, but copying it leaves the pointer on the old buffer, which is what local_Own
// repairs.
DddValue local_Value(BYTE type, const void* data, WORD size) {
  DddValue v{};
  v.type = type;
  v.size = size;
  v.count = size ? 1 : 0;
  v.owned.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  v.data = v.owned.data();
  return v;
}

// Type 3 is a two-byte number. In the cases below link 1 joins to the next condition with "and", 2
// joins with "or", and 3 ends a group.
DddCondition local_Word(DDMID id, BYTE op, WORD value, BYTE link) {
  DddCondition c{};
  c.attr.id = 1;
  c.attr.op = op;
  c.attr.ddmid = static_cast<SHORT>(id);
  c.attr.value = local_Value(3, &value, 2);
  c.link = link;
  return c;
}

// Copies of a condition list point into their own payloads.
std::vector<DddCondition> local_Own(std::vector<DddCondition> list) {
  for (DddCondition& c : list)
    if (!c.attr.value.owned.empty()) c.attr.value.data = c.attr.value.owned.data();
  return list;
}

// A null text leaves its field marked as not present, which differs from an empty text. Source and
// conditions stay empty until a test fills them.
DddPjlRecord local_Record(const char16_t* command, const char16_t* value, WORD item, WORD flags = 0) {
  DddPjlRecord r{};
  r.type = 15;
  r.command = item;
  if (command) {
    r.text.text = command;
    r.text.present = true;
  }
  if (value) {
    r.text2.text = value;
    r.text2.present = true;
  }
  r.flags = flags;
  return r;
}

class RecordsTest : public PjlTest {
 protected:
  void SetUp() override {
    PjlTest::SetUp();
    ASSERT_TRUE(open("PJLA.DDD"));
    // The expected results in the tables rest on these two values: 334 is 2 and 321 is 1.
    ASSERT_TRUE(set(334, 2));
    ASSERT_TRUE(set(321, 1));
  }
  int eval(const std::vector<DddCondition>& conditions) {
    DddPjlRecord r = local_Record(u"@PJL SET X=", u"1", 0);
    r.conditions = local_Own(conditions);
    // A new key state for each call keeps one row's remembered command from affecting the next.
    PjlKeyState state{};
    PjlJobContext ctx = context();
    return pjl_EvalConditions(&r, &ctx, &state, 0);
  }
};

// A passing walk returns how many conditions held in the group that passed: two for "A true and B
// true", one when only the second group passes. A failing walk returns 0, and an empty list counts
// as passed with 1. Id 0x7FFF would give an error if it were compared, so the result 1 in its row
// proves that the walk stopped after A.
TEST_F(RecordsTest, ConditionWalk) {
  // Setting 334 is 2, setting 321 is 1.
  const struct {
    const char* what;
    std::vector<DddCondition> conditions;
    int count;
  } cases[] = {
      {"no elements", {}, 1},
      {"one true", {local_Word(334, 1, 2, 3)}, 1},
      {"one false", {local_Word(334, 1, 1, 3)}, 0},
      {"A false and B true, no group end", {local_Word(334, 1, 1, 1), local_Word(321, 1, 1, 1)}, 1},
      {"A true and B true", {local_Word(334, 1, 2, 1), local_Word(321, 1, 1, 3)}, 2},
      {"A true and B false", {local_Word(334, 1, 2, 1), local_Word(321, 1, 2, 3)}, 0},
      {"A false or B true", {local_Word(334, 1, 1, 2), local_Word(321, 1, 1, 3)}, 1},
      {"A true or (B not evaluated)", {local_Word(334, 1, 2, 2), local_Word(0x7FFF, 1, 1, 3)}, 1},
      {"first group fails, second passes",
       {local_Word(334, 1, 1, 1), local_Word(321, 1, 1, 3), local_Word(321, 1, 1, 4)}, 1},
      {"no expected value", {[] {
          // With size and count at zero the condition has nothing to compare with, and it fails
          // without an error code.
          DddCondition c = local_Word(334, 1, 2, 3);
          c.attr.value.size = 0;
          c.attr.value.count = 0;
          return c;
        }()}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.conditions), c.count) << c.what;
}

// The setting stands on the left of the operator. Operator 3 with 3 holds because 2 is less than
// 3, and operator 5 with 1 holds because 2 is greater than 1. Numbers outside the known set, here
// 0, 9, 13 and 255, are reported as errors and not as false.
TEST_F(RecordsTest, OperatorsOnNumbers) {
  // Setting 334 is 2: operator, expected value, result.
  const struct {
    BYTE op;
    WORD value;
    int result;
  } cases[] = {{1, 2, 1}, {2, 2, 0}, {3, 3, 1}, {3, 2, 0}, {4, 2, 1}, {5, 1, 1}, {5, 2, 0}, {6, 2, 1},
               {7, 2, 1}, {8, 3, 0}, {10, 2, 1}, {11, 2, 1}, {12, 2, 1}, {0, 2, PJL_ERR_OPERATOR},
               {9, 2, PJL_ERR_OPERATOR}, {13, 2, PJL_ERR_OPERATOR}, {255, 2, PJL_ERR_OPERATOR}};
  PjlJobContext ctx = context();
  for (const auto& c : cases) {
    // The link has no part in this, as only the attribute is passed to the comparison.
    DddCondition cond = local_Word(334, c.op, c.value, 3);
    EXPECT_EQ(pjl_CompareCondition(&cond.attr, &ctx), c.result) << int(c.op) << " " << c.value;
  }
}

TEST_F(RecordsTest, ComparisonCodes) {
  ASSERT_TRUE(setText(5121, u"alice"));
  PjlJobContext ctx = context();
  DddCondition c = local_Word(334, 1, 2, 3);
  // Another type than the setting's.
  DWORD four = 2;
  c.attr.value = local_Value(5, &four, 4);
  // The setting is a type 3 number, so a type 5 value is refused even though both hold 2.
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), PJL_ERR_EXPECTED);
  // A size that does not match the type.
  c.attr.value = local_Value(3, &four, 4);
  // Here the type agrees but four bytes are given where type 3 has two.
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), PJL_ERR_SIZE);
  // Texts: equal and not equal only.
  const char16_t alice[] = u"alice";
  c.attr.ddmid = 5121;
  // sizeof counts the terminator, so the value is 12 bytes: six UTF-16 units of two bytes.
  c.attr.value = local_Value(6, alice, sizeof alice);
  c.attr.op = 1;
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), 1);
  c.attr.op = 2;
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), 0);
  c.attr.op = 3;
  // An ordering operator on a text gives its own error code, apart from the one for an unknown
  // operator.
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), PJL_ERR_FLAG_OP);
  // A font setting: a type without a comparison.
  std::vector<BYTE> font(92, 0);
  c.attr.ddmid = 304;
  c.attr.op = 1;
  c.attr.value = local_Value(9, font.data(), 92);
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), PJL_ERR_TYPE);
  // A setting that no range holds.
  c = local_Word(0x7FFF, 1, 2, 3);
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), PJL_ERR_FIELDMAP);
  // Without the field map.
  fmap_ResetForTests();
  c = local_Word(334, 1, 2, 3);
  // This comes last because the map stays unloaded for the rest of the test, and each comparison
  // needs it to find its setting.
  EXPECT_EQ(pjl_CompareCondition(&c.attr, &ctx), PJL_ERR_READ);
}

TEST_F(RecordsTest, RepeatedCommandText) {
  PjlJobContext ctx = context();
  DddPjlRecord first = local_Record(u"@PJL SET DUPLEX=ON", nullptr, 0);
  // The copy is taken before the conditions are added, so the second record has the same command
  // text and no conditions.
  DddPjlRecord second = first;
  // The first passes: the second is a repeat.
  first.conditions = local_Own({local_Word(334, 1, 2, 3)});
  PjlKeyState state{};
  // Nothing has been remembered yet, so the first record cannot be a repeat.
  EXPECT_EQ(pjl_IsRepeatedKey(&first, &ctx, &state, 0), 0);
  // The passing evaluation is what stores the command text; the repeat test on the next line
  // relies on it having run first.
  EXPECT_EQ(pjl_EvalConditions(&first, &ctx, &state, 0), 1);
  EXPECT_EQ(pjl_IsRepeatedKey(&second, &ctx, &state, 0), 1);
  // The first fails: the second is evaluated.
  first.conditions = local_Own({local_Word(334, 1, 1, 3)});
  // The state must be cleared, or the text stored above would still make the second record a
  // repeat.
  state = PjlKeyState{};
  EXPECT_EQ(pjl_EvalConditions(&first, &ctx, &state, 0), 0);
  EXPECT_EQ(pjl_IsRepeatedKey(&second, &ctx, &state, 0), 0);
}

TEST_F(RecordsTest, AttributeNamesAndSuppression) {
  PjlJobContext ctx = context();
  PjlKeyState state{};
  DddPjlRecord on = local_Record(u"@PJL SET JOBATTR=", u"\"@SECU=ON\"", 0);
  DddPjlRecord off = local_Record(u"@PJL SET JOBATTR=", u"\"@SECU=OFF\"", 0);
  DddPjlRecord other = local_Record(u"@PJL SET JOBATTR=", u"\"@MODE=1\"", 0);
  EXPECT_EQ(pjl_EvalConditions(&on, &ctx, &state, PJL_FEATURE_ATTRIBUTE), 1);
  // In attribute form the name before "=" is the key, so "@SECU=OFF" repeats "@SECU=ON" although
  // the values differ, while "@MODE" is a new key.
  EXPECT_EQ(pjl_IsRepeatedKey(&off, &ctx, &state, PJL_FEATURE_ATTRIBUTE), 1);
  EXPECT_EQ(pjl_IsRepeatedKey(&other, &ctx, &state, PJL_FEATURE_ATTRIBUTE), 0);
  // Outside attribute form all three share the command text.
  EXPECT_EQ(pjl_IsRepeatedKey(&other, &ctx, &state, 0), 0);
  // Suppression: only records with flag bit 0 are evaluated (the database
  // version of PJLA carries the flags word).
  PjlKeyState quiet{};
  quiet.mode = 1;
  DddPjlRecord flagged = local_Record(u"@PJL A", u"1", 0, 1);
  DddPjlRecord plain = local_Record(u"@PJL B", u"1", 0, 0);
  flagged.source = mainFile();
  plain.source = mainFile();
  flagged.file = plain.file = 2;
  EXPECT_EQ(pjl_IsRepeatedKey(&flagged, &ctx, &quiet, 0), 0);
  // A record without the flag is reported as a repeat though nothing came before it, and its
  // command is stored, as the next two checks show.
  EXPECT_EQ(pjl_IsRepeatedKey(&plain, &ctx, &quiet, 0), 1);
  EXPECT_EQ(quiet.written, 1u);
  EXPECT_EQ(std::u16string(quiet.lastCommand), u"@PJL B");
  // No "=" in an attribute text: the conditions fail.
  DddPjlRecord broken = local_Record(u"@PJL SET JOBATTR=", u"\"@BROKEN\"", 0);
  PjlKeyState fresh{};
  // The repeat test reports no error for the malformed text; the error code comes only from the
  // evaluation that follows.
  EXPECT_EQ(pjl_IsRepeatedKey(&broken, &ctx, &fresh, PJL_FEATURE_ATTRIBUTE), 0);
  EXPECT_EQ(pjl_EvalConditions(&broken, &ctx, &fresh, PJL_FEATURE_ATTRIBUTE), PJL_ERR_ATTRIBUTE);
}

// A 130-character command still passes its conditions but is not stored, so even the same record
// straight after it is not a repeat. Long duplicates are therefore evaluated again and not
// dropped.
TEST_F(RecordsTest, LongKeysAreNotRemembered) {
  PjlJobContext ctx = context();
  std::u16string longText(130, u'A');
  DddPjlRecord a = local_Record(longText.c_str(), u"1", 0);
  PjlKeyState state{};
  EXPECT_EQ(pjl_EvalConditions(&a, &ctx, &state, 0), 1);
  EXPECT_EQ(state.written, 0u);
  EXPECT_EQ(pjl_IsRepeatedKey(&a, &ctx, &state, 0), 0);
}

}  // namespace
