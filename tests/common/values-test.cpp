// Typed values: sizes, integer and text forms, copies, comparisons, colours.
#include <gtest/gtest.h>

#include <cstring>

#include "common/values.h"

namespace {

// Checks the val_ functions, which take a type number with a DdmValue and read only as much of the
// holder as that type covers. The two helpers build a zeroed holder from a number or a text
// pointer, and tables then send holders through size, integer, copy, text and comparison calls.
// The same bits give different answers by type, mainly through width and sign. The colour lookup
// at the end is separate and uses no holder.
DdmValue local_Number(DWORD bits) {
  DdmValue v{};
  v.u32 = bits;
  return v;
}

// The holder keeps the pointer and not the characters, so the text has to outlive it.
DdmValue local_Text(const WCHAR* text) {
  DdmValue v{};
  v.text = text;
  return v;
}

TEST(Values, SizesByType) {
  DdmValue text = local_Text(u"abc");
  DdmValue none = local_Text(nullptr);
  struct Case {
    WORD type;
    const DdmValue* holder;
    DWORD stated;
    DWORD expected;
  } cases[] = {
      {1, nullptr, DWORD(-1), 4}, {4, nullptr, DWORD(-1), 4}, {5, nullptr, DWORD(-1), 4},
      {10, nullptr, DWORD(-1), 4}, {2, nullptr, DWORD(-1), 2}, {3, nullptr, DWORD(-1), 2},
      {8, nullptr, DWORD(-1), 1}, {9, nullptr, DWORD(-1), 92},
      {6, &text, DWORD(-1), 8}, {6, &text, 64, 64}, {6, &none, DWORD(-1), 0},
      {6, nullptr, DWORD(-1), 0},
  };
  // DWORD(-1) means that no size is stated. Text then counts its terminator, so "abc" takes 4 * 2
  // = 8 bytes; a stated 64 wins over the length, and a null text or holder gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(val_GetSize(c.holder, c.type, c.stated), c.expected) << c.type;
  }
}

TEST(Values, IntegerForms) {
  struct Case {
    WORD type;
    DWORD bits;
    LONG asInt;
    SHORT asShort;
  } cases[] = {
      {2, 0x0000FFFF, -1, -1},
      {3, 0x0000FFFF, 65535, -1},
      {8, 0x000000FF, 255, 255},
      {8, 0x00000180, 128, 128},
      {1, 0x80000001, LONG(0x80000001), 1},
      {4, 0xFFFFFFFF, -1, -1},
      {5, 70000, 70000, 4464},
      {10, 123456, 123456, SHORT(123456 & 0xFFFF)},
      {6, 5, 0, 0},
      {7, 5, 0, 0},
      {9, 5, 0, 0},
      {11, 5, 0, 0},
  };
  // Type 2 extends the sign and type 3 does not, so 0xFFFF is -1 or 65535. Type 8 keeps the low
  // byte, turning 0x180 into 128. The short form keeps the low 16 bits: 70000 - 65536 = 4464.
  for (const Case& c : cases) {
    DdmValue v = local_Number(c.bits);
    EXPECT_EQ(val_GetInt(c.type, &v), c.asInt) << c.type;
    EXPECT_EQ(val_GetUInt(c.type, &v), DWORD(c.asInt)) << c.type;
    EXPECT_EQ(val_GetShort(c.type, &v), c.asShort) << c.type;
  }
  EXPECT_EQ(val_GetInt(4, nullptr), 0);
  EXPECT_EQ(val_GetShort(4, nullptr), 0);
}

TEST(Values, CopyClearsAndCopiesByWidth) {
  struct Case {
    WORD type;
    DWORD expected;
  } cases[] = {{1, 0x11223344}, {4, 0x11223344}, {5, 0x11223344}, {10, 0x11223344},
               {2, 0x00003344}, {3, 0x00003344}, {8, 0x00000044}};
  const DWORD source = 0x11223344;
  for (const Case& c : cases) {
    // Starting with all bits set proves the clearing: type 8 copies only the byte 0x44, and the
    // upper 24 bits must come out as 0.
    DdmValue holder = local_Number(0xFFFFFFFF);
    ASSERT_TRUE(val_Copy(c.type, &holder, &source)) << c.type;
    EXPECT_EQ(holder.u32, c.expected) << c.type;
  }
  const WCHAR text[] = u"paper";
  DdmValue holder{};
  ASSERT_TRUE(val_Copy(6, &holder, text));
  // Copying text copies the pointer, so both sides share the same characters.
  EXPECT_EQ(holder.text, text);
  for (WORD type : {0, 7, 9, 11}) {
    // A refused type must leave the holder as it was, so the clearing may not happen before the
    // type is known to be valid.
    DdmValue untouched = local_Number(0xABCD);
    EXPECT_FALSE(val_Copy(type, &untouched, &source)) << type;
    EXPECT_EQ(untouched.u32, 0xABCDu);
  }
  EXPECT_FALSE(val_Copy(4, nullptr, &source));
  EXPECT_FALSE(val_Copy(4, &holder, nullptr));
}

TEST(Values, TextForms) {
  struct Case {
    WORD type;
    DWORD bits;
    const char16_t* expected;
  } cases[] = {
      {1, 0xFFFFFFFE, u"-2"},      {10, 42, u"42"},       {2, 0x0000FFFF, u"-1"},
      {3, 0x0000FFFF, u"65535"},   {8, 0x000000FF, u"255"}, {4, 0x80000000, u"-2147483648"},
      {5, 0xFFFFFFFF, u"-1"},      {5, 4000000000u, u"-294967296"},
  };
  // Type 5 is printed as signed although it compares as unsigned: 4000000000 - 4294967296 =
  // -294967296.
  for (const Case& c : cases) {
    DdmValue v = local_Number(c.bits);
    WCHAR buffer[16] = {};
    // Success returns the caller's own buffer, while a type without a text form or a null buffer
    // gives null.
    ASSERT_EQ(val_ToText(c.type, &v, buffer), buffer) << c.type;
    EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected)) << c.type;
  }
  DdmValue text = local_Text(u"A4 (210 x 297)");
  WCHAR buffer[32] = {};
  ASSERT_EQ(val_ToText(6, &text, buffer), buffer);
  EXPECT_EQ(std::u16string(buffer), u"A4 (210 x 297)");
  DdmValue v = local_Number(1);
  EXPECT_EQ(val_ToText(7, &v, buffer), nullptr);
  EXPECT_EQ(val_ToText(9, &v, buffer), nullptr);
  EXPECT_EQ(val_ToText(4, &v, nullptr), nullptr);
}

TEST(Values, CompareByType) {
  struct Case {
    WORD type;
    DWORD a;
    DWORD b;
    SHORT expected;
  } cases[] = {
      {5, 0xFFFFFFFF, 1, 1},  {4, 0xFFFFFFFF, 1, -1}, {1, 0xFFFFFFFF, 1, -1},
      {10, 7, 7, 0},          {2, 0xFFFF, 1, -1},     {3, 0xFFFF, 1, 1},
      // Only the type's width is compared.
      {3, 0x00010005, 0x00020005, 0}, {8, 0x1FF, 0x2FF, 0}, {8, 0x80, 0x7F, 1},
      {7, 1, 1, 2},           {9, 1, 1, 2},           {0, 1, 1, 2},  {11, 1, 1, 2},
  };
  // 2 means the values cannot be compared, so a caller testing for a positive result must rule it
  // out first. 0xFFFFFFFF is above 1 for the unsigned type 5 and below it for the signed types 4
  // and 1.
  for (const Case& c : cases) {
    DdmValue a = local_Number(c.a);
    DdmValue b = local_Number(c.b);
    EXPECT_EQ(val_Compare(c.type, &a, &b), c.expected) << c.type << " " << c.a << " " << c.b;
  }
  DdmValue one = local_Number(1);
  EXPECT_EQ(val_Compare(4, nullptr, &one), 2);
  EXPECT_EQ(val_Compare(4, &one, nullptr), 2);
}

TEST(Values, CompareStrings) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    SHORT expected;
  } cases[] = {
      {u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"abd", u"abc", 1},
      {u"ab", u"abc", -1}, {u"abc", u"ab", 1},   {u"", u"", 0},
      // Code units compare unsigned.
      {u"\uFF21", u"A", 1}, {u"a", u"B", 1},
      {nullptr, u"a", 2}, {u"a", nullptr, 2},
  };
  // 0xFF21 is above 0x41 only when unsigned, and "a" (0x61) follows "B" (0x42) because case is not
  // folded.
  for (const Case& c : cases) {
    DdmValue a = local_Text(c.a);
    DdmValue b = local_Text(c.b);
    EXPECT_EQ(val_Compare(6, &a, &b), c.expected);
    EXPECT_EQ(val_CompareString(&a, &b), c.expected);
  }
}

TEST(Values, ColourTable) {
  const COLORREF table[] = {0x0033FF, 0x3399FF, 0x00CCFF, 0x658963, 0xCC6633, 0x93518D, 0x000000};
  // An index from 0 to 6 picks the entry directly and the key is ignored, as 999 shows. With index
  // -1 the key decides, counting from 1.
  for (int i = 0; i < 7; ++i) {
    COLORREF out = 0xDEADBEEF;
    ASSERT_TRUE(val_MapKey(999, &out, i));
    EXPECT_EQ(out, table[i]);
    out = 0xDEADBEEF;
    ASSERT_TRUE(val_MapKey(i + 1, &out, -1));
    EXPECT_EQ(out, table[i]);
  }
  struct Case {
    LONG key;
    int index;
  } refused[] = {{8, -1}, {0, -1}, {9, -1}, {1, 7}, {1, -2}, {1, 100}};
  // Only -1 falls back to the key: key 1 is valid, yet the indexes 7, -2 and 100 are still
  // refused. A refusal leaves the output untouched.
  for (const Case& c : refused) {
    COLORREF out = 0xDEADBEEF;
    EXPECT_FALSE(val_MapKey(c.key, &out, c.index)) << c.key << " " << c.index;
    EXPECT_EQ(out, 0xDEADBEEFu);
  }
}

}  // namespace
