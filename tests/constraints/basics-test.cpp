// Comparisons, conflict-kind priorities, the DDMID lists, the result record
// and the sheet services' conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "common/cst.h"
#include "common/ddd.h"
#include "common/ui-state.h"
#include "platform/platform.h"

namespace {

// A value of a type laid out for cst_CompareValues.
struct Raw {
  // The buffer starts zeroed, so a value narrower than eight bytes leaves the rest at 0.
  BYTE bytes[8] = {};
  const WCHAR* text = nullptr;
  // Type 6 hands over the string pointer itself, not the address of the member that holds it. For
  // other types the answer points into this object, so the Raw must live until the comparison has
  // returned.
  const void* p(WORD type) const { return type == 6 ? static_cast<const void*>(text) : bytes; }
};

// Stores v at the width its type is read with, cutting off the higher bits. So -1 becomes FF FF
// for types 2 and 3, and 0xFF becomes the single byte FF for type 8.
Raw local_Raw(WORD type, long long v) {
  Raw r;
  switch (type) {
    case 2:
    case 3: {
      uint16_t x = static_cast<uint16_t>(v);
      memcpy(r.bytes, &x, 2);
      break;
    }
    case 8:
      r.bytes[0] = static_cast<BYTE>(v);
      break;
    // Types 4, 5 and 10 land here, and so does the flag type 1, which the next test builds with 1
    // and 0. A string is never built here: type 6 needs its text member set by the caller.
    default: {
      uint32_t x = static_cast<uint32_t>(v);
      memcpy(r.bytes, &x, 4);
    }
  }
  return r;
}

}  // namespace

// Answer 9 means that the relation holds, 10 that it does not, and 11 that the operator gives no
// verdict, as for 9 and 13. Read down the three tables, operator 2 is "not equal", 3 is R > V, 4
// is R >= V, 5 is R < V and 6 is R <= V; the remaining ones test equality. A change to one
// operator has to be made at the same index in each table.
TEST(CstCompare, OperatorsOnNumbers) {
  // The expected answer of each operator 0-13 when R < V, R == V, R > V.
  constexpr int kLess[14] = {10, 10, 9, 10, 10, 9, 9, 10, 10, 11, 10, 10, 10, 11};
  constexpr int kEqual[14] = {9, 9, 10, 10, 9, 10, 9, 9, 9, 11, 9, 9, 9, 11};
  constexpr int kGreater[14] = {10, 10, 9, 9, 9, 10, 10, 10, 10, 11, 10, 10, 10, 11};
  struct Row {
    WORD type;
    long long low;   // below high in the type's own order
    long long high;
  };
  // Signed types see -1 below 1; unsigned ones see 0xFFFF... above 1.
  const Row rows[] = {{2, -1, 1}, {4, -1, 1}, {10, -1, 1}, {3, 1, 0xFFFF}, {5, 1, 0xFFFFFFFF}, {8, 1, 0xFF}};
  for (const Row& row : rows) {
    Raw lo = local_Raw(row.type, row.low);
    Raw hi = local_Raw(row.type, row.high);
    // The three comparisons cover one column of the tables: low against high for R < V, low
    // against itself for R == V, and high against low for R > V. The first operand is R and the
    // second is V.
    for (int op = 0; op < 14; ++op) {
      SCOPED_TRACE(testing::Message() << "type " << row.type << " op " << op);
      EXPECT_EQ(cst_CompareValues(op, row.type, lo.p(row.type), row.type, hi.p(row.type)), kLess[op]);
      EXPECT_EQ(cst_CompareValues(op, row.type, lo.p(row.type), row.type, lo.p(row.type)), kEqual[op]);
      EXPECT_EQ(cst_CompareValues(op, row.type, hi.p(row.type), row.type, lo.p(row.type)), kGreater[op]);
    }
  }
  // The signed reading of type 2: -1 is below 1; read unsigned (type 3) it is above.
  Raw minus = local_Raw(2, -1);
  Raw one = local_Raw(2, 1);
  EXPECT_EQ(cst_CompareValues(5, 2, minus.p(2), 2, one.p(2)), 9);
  // The bytes are the same FF FF as above, but type 3 reads them as 65535, so "less than 1" no
  // longer holds.
  EXPECT_EQ(cst_CompareValues(5, 3, minus.p(3), 3, one.p(3)), 10);
}

// Flags and strings know equality and inequality but no order, so the ordering operators 3 to 6
// answer 11 here, as 9 and 13 do.
TEST(CstCompare, FlagsStringsAndBadOperands) {
  Raw a = local_Raw(1, 1);
  Raw b = local_Raw(1, 0);
  Raw s1;
  s1.text = u"Job A";
  Raw s2;
  s2.text = u"Job B";
  for (int op = 0; op < 14; ++op) {
    SCOPED_TRACE(op);
    // These are the operators whose entry in the number tables is 9 for equal operands and 10 on
    // both sides of them. Operator 2 is their reverse, which is why it gets its own branch in the
    // next two lines.
    bool equality = op == 0 || op == 1 || op == 7 || op == 8 || (op >= 10 && op <= 12);
    int expectSame = equality ? 9 : op == 2 ? 10 : 11;
    int expectDiff = equality ? 10 : op == 2 ? 9 : 11;
    EXPECT_EQ(cst_CompareValues(op, 1, a.p(1), 1, a.p(1)), expectSame);
    EXPECT_EQ(cst_CompareValues(op, 1, a.p(1), 1, b.p(1)), expectDiff);
    EXPECT_EQ(cst_CompareValues(op, 6, s1.p(6), 6, s1.p(6)), expectSame);
    EXPECT_EQ(cst_CompareValues(op, 6, s1.p(6), 6, s2.p(6)), expectDiff);
    // Types 7 and 9 cannot be compared at all: the answer is 8 even though both operands have the
    // same type and the same bytes.
    for (WORD t : {WORD{7}, WORD{9}}) EXPECT_EQ(cst_CompareValues(op, t, a.p(1), t, a.p(1)), 8);
    // Both operands hold the value 1 in 16 bits, yet differing types answer 7; nothing is
    // converted to make them comparable.
    EXPECT_EQ(cst_CompareValues(op, 2, a.p(2), 3, a.p(3)), 7);
    EXPECT_EQ(cst_CompareValues(op, 2, nullptr, 2, a.p(2)), 6);
    EXPECT_EQ(cst_CompareValues(op, 2, a.p(2), 2, nullptr), 6);
  }
  // The documented examples: operator 4 with R = 10.
  Raw ten = local_Raw(2, 10);
  EXPECT_EQ(cst_CompareValues(4, 2, ten.p(2), 2, local_Raw(2, 10).p(2)), 9);
  EXPECT_EQ(cst_CompareValues(4, 2, ten.p(2), 2, local_Raw(2, 9).p(2)), 9);
  EXPECT_EQ(cst_CompareValues(4, 2, ten.p(2), 2, local_Raw(2, 11).p(2)), 10);
}

// The first fifteen rows and the one after them form a chain in which each code replaces the one
// before: 0, 4, 9, 3, 5, 2, 11, 13, 10, 12, 14, 15, 8, 7, 1, 6, apart from the opening {3, 8} and
// {6, 1}. The priority is thus not the numeric order. Unknown codes such as 16 do not replace a
// known status, and code 0 leaves even status 99 in place, although code 4 replaces it.
TEST(CstStatus, PriorityTable) {
  struct Row {
    WORD status;
    WORD code;
    WORD expected;
  };
  const Row rows[] = {
      {3, 8, 8},  {6, 1, 6},   {0, 4, 4},   {4, 9, 9},  {9, 3, 3},   {3, 5, 5},   {5, 2, 2},  {2, 11, 11},
      {11, 13, 13}, {13, 10, 10}, {10, 12, 12}, {12, 14, 14}, {14, 15, 15}, {15, 8, 8}, {8, 7, 7}, {7, 1, 1},
      {1, 6, 6},  {8, 3, 8},   {5, 0, 5},   {0, 0, 0},  {2, 16, 2},  {0, 99, 0},  {99, 4, 4}, {99, 0, 99},
  };
  for (const Row& r : rows) EXPECT_EQ(cst_SetStatus(r.status, r.code), r.expected) << r.status << " " << r.code;
  EXPECT_EQ(cst_StatusPriority(6), 900);
  EXPECT_EQ(cst_StatusPriority(0), 100);
  EXPECT_EQ(cst_StatusPriority(16), 0);
}

// A list starts on a caller's buffer and moves to a global block once that is full. Each move adds
// five entries: 8 to 13, then 13 to 18.
TEST(CstLists, GrowthAndUniqueness) {
  WORD inlineBuffer[8] = {};
  WORD* list = inlineBuffer;
  WORD count = 0;
  for (WORD id = 1; id <= 8; ++id) ASSERT_EQ(cst_AddId(id, 8, &list, &count), 0);
  EXPECT_EQ(list, inlineBuffer);
  // An id already in the list succeeds without being added. The buffer is full at this point, so
  // the lookup has to come before the growth, or the list would move for nothing.
  EXPECT_EQ(cst_AddId(3, 8, &list, &count), 0);
  EXPECT_EQ(count, 8);
  ASSERT_EQ(cst_AddId(9, 8, &list, &count), 0);  // the ninth moves to 13 entries
  EXPECT_NE(list, inlineBuffer);
  EXPECT_EQ(GlobalSize(list), 13 * sizeof(WORD));
  for (WORD id = 10; id <= 13; ++id) ASSERT_EQ(cst_AddId(id, 8, &list, &count), 0);
  WORD* at13 = list;
  EXPECT_EQ(GlobalSize(list), 13 * sizeof(WORD));
  ASSERT_EQ(cst_AddId(14, 8, &list, &count), 0);  // the fourteenth to 18
  EXPECT_NE(list, at13);
  EXPECT_EQ(GlobalSize(list), 18 * sizeof(WORD));
  // The ids keep the order in which they were added, across both moves.
  for (WORD i = 0; i < 14; ++i) EXPECT_EQ(list[i], i + 1);
  // An inline size of 0 and a missing list are refused with 1.
  EXPECT_EQ(cst_AddId(1, 0, &list, &count), 1);
  EXPECT_EQ(cst_AddId(1, 8, nullptr, &count), 1);
  // The call needs the original buffer and its size, because it points the list back at that
  // buffer. Afterwards the same variables can collect ids again from a count of 0.
  cst_FreeIdList(8, inlineBuffer, &list, &count);
  EXPECT_EQ(list, inlineBuffer);
  EXPECT_EQ(count, 0);

  // This list carries no count: a 0 ends it. Four words therefore hold three ids, and the fourth
  // id is refused so that zero[3] stays 0. Adding 5 twice succeeds but takes one place, which
  // leaves 7 at index 2.
  WORD zero[4] = {};
  EXPECT_TRUE(cst_AddUnique(5, zero, 4));
  EXPECT_TRUE(cst_AddUnique(5, zero, 4));
  EXPECT_TRUE(cst_AddUnique(6, zero, 4));
  EXPECT_TRUE(cst_AddUnique(7, zero, 4));
  EXPECT_FALSE(cst_AddUnique(8, zero, 4));
  EXPECT_EQ(zero[0], 5);
  EXPECT_EQ(zero[2], 7);
  EXPECT_EQ(zero[3], 0);
}

TEST(CstResult, CopyOfGrownLists) {
  ConflictResult* from = cst_AllocResult();
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->list7, from->inline7);
  // Twelve ids outgrow the inline array while the three below stay in it, so the copy has to deal
  // with both kinds of list.
  for (WORD i = 1; i <= 12; ++i) ASSERT_EQ(cst_AddId(i, CST_RECORD_INLINE, &from->list7, &from->count7), 0);
  for (WORD i = 1; i <= 3; ++i) ASSERT_EQ(cst_AddId(i * 10, CST_RECORD_INLINE, &from->list8, &from->count8), 0);
  for (WORD i = 1; i <= 25; ++i)
    ASSERT_EQ(cst_AddId(i + 100, CST_RELATED_INLINE, &from->related, &from->relatedCount), 0);
  from->status = 8;
  from->involvedBits = 0x22;
  ConflictResult* to = cst_AllocResult();
  ASSERT_TRUE(cst_CopyResult(to, from));
  EXPECT_EQ(to->status, 8);
  EXPECT_EQ(to->involvedBits, 0x22);
  ASSERT_EQ(to->count7, 12);
  // The copy needs a block of its own, since both results are freed separately at the end.
  EXPECT_NE(to->list7, from->list7);
  EXPECT_EQ(GlobalSize(to->list7), 13 * sizeof(WORD));
  for (WORD i = 0; i < 12; ++i) EXPECT_EQ(to->list7[i], i + 1);
  // A list still inline must point at the copy's own array. Copying the pointer as it stands would
  // leave it aimed into the source record.
  EXPECT_EQ(to->list8, to->inline8);
  EXPECT_EQ(to->count8, 3);
  EXPECT_EQ(to->list8[2], 30);
  ASSERT_EQ(to->relatedCount, 25);
  EXPECT_EQ(to->related[24], 125);
  // The copy keeps growing on its own.
  ASSERT_EQ(cst_AddId(13, CST_RECORD_INLINE, &to->list7, &to->count7), 0);
  // The block holds 13 entries, so this fourteenth id makes the copied list grow again.
  ASSERT_EQ(cst_AddId(14, CST_RECORD_INLINE, &to->list7, &to->count7), 0);
  EXPECT_EQ(to->list7[13], 14);
  cst_ResetResult(from);
  EXPECT_EQ(from->count7, 0);
  EXPECT_EQ(from->list7, from->inline7);
  cst_FreeResult(from);
  cst_FreeResult(to);
  cst_FreeResult(nullptr);
}

// For ids such as 268, mode 1 multiplies by ten and mode 2 divides by ten, dropping the fraction
// toward zero: -125 gives -12 and 55 gives 5. Ids 12 and 404 are not scaled: the answer is FALSE,
// but the value still comes through unchanged.
TEST(UiServices, ConvertScaledValue) {
  struct Row {
    int mode;
    DDMID id;
    LONG in;  // read as 16 bits outside 392-403
    BOOL scaled;
    LONG out;
  };
  const Row rows[] = {
      {1, 393, 0, TRUE, 2048},   {2, 393, 2048, TRUE, 0},  {2, 393, 100, TRUE, -4},     {1, 268, 12, TRUE, 120},
      {2, 268, -125, TRUE, -12}, {1, 311, -9, TRUE, -90},  {2, 324, 55, TRUE, 5},       {1, 392, -4, TRUE, 0},
      {1, 394, -5, TRUE, 32768}, {2, 392, 1, TRUE, -3},    {2, 392, 9, TRUE, 1},        {1, 396, 20, TRUE, 0x7FFFFFFF},
      {1, 403, 60, TRUE, 0x7FFFFFFF}, {2, 395, 0, TRUE, -4}, {1, 12, 77, FALSE, 77},   {2, 404, -3, FALSE, -3},
  };
  for (const Row& r : rows) {
    // No row expects 12345, so a call that leaves out unwritten fails.
    LONG out = 12345;
    LONG in32 = r.in;
    SHORT in16 = static_cast<SHORT>(r.in);
    // The pointer has no type, so its target must have the width the id is read with: 32 bits for
    // 392 to 403, else 16.
    const void* p = (r.id >= 392 && r.id <= 403) ? static_cast<const void*>(&in32) : &in16;
    EXPECT_EQ(ui_ConvertScaledValue(r.mode, r.id, 0, p, &out), r.scaled) << r.id << " " << r.in;
    EXPECT_EQ(out, r.out) << r.id << " " << r.in;
  }
}

TEST(UiServices, HundredthInchAndUnitSettings) {
  // The input counts tenths of a millimetre: 2100 / 254 * 100 is 826.8, rounded to 827. For 268
  // the same input stops at 19, with the sign kept for negative values, while 25 gives 9.8 and so
  // 10.
  EXPECT_EQ(ui_ToHundredthInch(2100, 8), 827);
  EXPECT_EQ(ui_ToHundredthInch(2100, 268), 19);
  EXPECT_EQ(ui_ToHundredthInch(-2100, 269), -19);
  EXPECT_EQ(ui_ToHundredthInch(-2100, 324), -19);
  EXPECT_EQ(ui_ToHundredthInch(25, 268), 10);
  UiState state{};
  // The 7s make it visible that a refused call leaves the output alone.
  DWORD units[2] = {7, 7};
  EXPECT_FALSE(ui_GetUnitSettings(nullptr, units));
  EXPECT_FALSE(ui_GetUnitSettings(&state, nullptr));
  EXPECT_EQ(units[0], 7u);
  // Feature bits are counted across the 32-bit words, so bit 34 is bit 2 of word 1 and bit 35 is
  // bit 3.
  state.featureWords[1] = (1u << 2) | (1u << 3);  // bits 34 and 35
  state.measureSystem = UI_MEASURE_US;
  ASSERT_TRUE(ui_GetUnitSettings(&state, units));
  EXPECT_EQ(units[0], 1u);
  EXPECT_EQ(units[1], 1u);
  state.measureSystem = UI_MEASURE_METRIC;
  ASSERT_TRUE(ui_GetUnitSettings(&state, units));
  EXPECT_EQ(units[0], 0u);
  // Without the feature bits the US system alone does not set either unit.
  state.featureWords[1] = 0;
  state.measureSystem = UI_MEASURE_US;
  ASSERT_TRUE(ui_GetUnitSettings(&state, units));
  EXPECT_EQ(units[0], 0u);
  EXPECT_EQ(units[1], 0u);
  state.measureSystem = 5;  // not a recorded system
  units[1] = 7;
  EXPECT_FALSE(ui_GetUnitSettings(&state, units));
  EXPECT_EQ(units[1], 7u);
  state.featureWords[0] = 0x10;
  // The second argument works as a mask on the feature word: 0x10 matches the stored 0x10, whereas
  // bit number 16 would be clear.
  EXPECT_TRUE(ui_HasFeature(&state, 0x10));
  EXPECT_FALSE(ui_HasFeature(&state, 0x20));
  EXPECT_FALSE(ui_HasFeature(nullptr, 0x10));
}

TEST(UiServices, SheetStateOfAWindow) {
  HWND page = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
  EXPECT_EQ(ui_GetUiState(page), nullptr);
  EXPECT_EQ(ui_GetUiState(nullptr), nullptr);
  UiState state{};
  SheetSession sheet{};
  sheet.uiState = &state;
  // The window keeps a bare pointer to the sheet, and the sheet one to the state. Both must
  // outlive the calls that look them up through the window.
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  EXPECT_EQ(ui_GetSheetSession(page), &sheet);
  EXPECT_EQ(ui_GetUiState(page), &state);
  sheet.uiState = nullptr;
  EXPECT_EQ(ui_GetUiState(page), nullptr);
  DestroyWindow(page);
}

// The packed form is a in the top byte, b in the next and n in the low 16 bits, so {2, 3, 4} gives
// 0x02030004.
TEST(DddServices, PackVersionAndFreeBuffer) {
  const struct {
    DWORD a, b, n, packed;
  } rows[] = {{1, 0, 1, 0x01000001u}, {2, 3, 4, 0x02030004u}, {0, 0, 0, 0}, {255, 255, 65535, 0xFFFFFFFFu}};
  for (const auto& row : rows) EXPECT_EQ(ddd_PackVersion(row.a, row.b, row.n), row.packed) << row.a << "." << row.b;
  // Counted before the allocation, so an equal count after ddd_FreeBuffer shows that the block is
  // really gone.
  const DWORD live = plat_GlobalLiveCount();
  void* block = GlobalAlloc(GPTR, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ddd_FreeBuffer(block), TRUE);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
  EXPECT_EQ(ddd_FreeBuffer(nullptr), FALSE);
}
