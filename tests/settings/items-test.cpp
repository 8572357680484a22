// The item table and the item operations: group order, counts and ranges,
// descriptor lookup, static and callback defaults, the configuration file's
// last word, and validation by model (2) and plausibility (16).
#include <cstring>

#include "common/defaults.h"
#include "common/items.h"
#include "common/stp.h"
#include "common/text.h"
#include "settings-fixture.h"

namespace {

// Adds nothing to the base fixture. No data file is open when a test starts, so each test picks
// its own: ORIMC5.DDD for a full model, NOCOLOR.DDD for one whose callbacks fail.
class ItemsTest : public SettingsTest {};

// Reads an item's default through its descriptor.
struct Default {
  // The status starts at -1 because 0, 1 and 2 are real outcomes in these tests; a call that left
  // it unwritten would show.
  BOOL ok = FALSE;
  SHORT status = -1;
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
};

}  // namespace

// Position and group id are different keys: position 0 holds group 5 and position 11 holds group
// 4. ddm_GetItemGroup takes the id, while ddm_GetGroupKind and ddm_GetGroupItemId take the
// position, so mixing them up reads another group's row.
TEST(ItemTable, GroupsInTheirFixedOrder) {
  const struct {
    DWORD id;
    WORD count;
    WORD kind;
    DDMID first, last;  // first and last DDMID of the group's array
  } groups[] = {
      {5, 45, 0, 257, 303},   {6, 34, 0, 305, 351},     {7, 36, 0, 352, 399},   {8, 27, 0, 400, 447},
      {9, 18, 0, 448, 465},   {10, 95, 0, 1281, 1376},  {11, 70, 1, 1793, 1862}, {0, 74, 2, 4097, 4362},
      {1, 32, 2, 4609, 4640}, {2, 71, 2, 5121, 5198},   {3, 127, 2, 8201, 8212}, {4, 23, 0, 1, 25},
  };
  for (int i = 0; i < ITEM_GROUP_COUNT; ++i) {
    const auto& g = groups[i];
    EXPECT_EQ(ItemGroupTable[i].groupId, g.id) << i;
    EXPECT_EQ(ItemRangeTable[i].groupId, g.id) << i;
    const ItemDescriptor* items = nullptr;
    // No group has kind 9, so an output that was not written fails the comparison below.
    WORD count = 0, kind = 9;
    ASSERT_EQ(ddm_GetItemGroup(g.id, &items, &count, &kind), 1);
    EXPECT_EQ(count, g.count) << g.id;
    EXPECT_EQ(kind, g.kind) << g.id;
    EXPECT_EQ(items[0].id, g.first) << g.id;
    EXPECT_EQ(items[count - 1].id, g.last) << g.id;
    WORD k = 9;
    EXPECT_EQ(ddm_GetGroupKind(i, &k), 1);
    EXPECT_EQ(k, g.kind);
    EXPECT_EQ(ddm_GetGroupItemId(i, 0), g.first);
    EXPECT_EQ(ddm_GetGroupItemId(i, count - 1), g.last);
    // One past the last index answers 0, which can't be mistaken for an item because DDMID 0 has
    // no descriptor.
    EXPECT_EQ(ddm_GetGroupItemId(i, count), 0);
  }
  EXPECT_EQ(ItemGroupTable[12].groupId, 12u);
  EXPECT_EQ(ItemGroupTable[12].items, nullptr);
  EXPECT_EQ(ItemRangeTable[12].groupId, 12u);
  // Outside the table: the terminating row's outputs.
  const ItemDescriptor* items = ItemGroupTable[0].items;
  // The outputs start out filled so that the failing call must clear them; a caller that ignores
  // the result then sees an empty group instead of stale items.
  WORD count = 5, kind = 5;
  EXPECT_EQ(ddm_GetItemGroup(12, &items, &count, &kind), 0);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(kind, 0);
  // The outputs are optional: with three null pointers the call still tells whether the group
  // exists.
  EXPECT_EQ(ddm_GetItemGroup(3, nullptr, nullptr, nullptr), 1);
  WORD k = 7;
  EXPECT_EQ(ddm_GetGroupKind(12, &k), 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(ddm_GetGroupItemId(12, 0), 0);
  EXPECT_EQ(ddm_GetGroupItemId(-1, 0), 0);
}

TEST(ItemTable, ThePrinterDataGroupsKeepTheirOrder) {
  // Group 3 lists its spans out of numeric order; 2 skips single ids.
  const struct {
    // Positions 10, 9 and 11 are groups 3, 2 and 4. In group 3 the indexes follow from the span
    // lengths: 8201 to 8207 fill 0 to 6, the 45 ids from 6145 fill 7 to 51, the ten from 6401 fill
    // 52 to 61, and the 60 paper slot ids from 5889 fill 62 to 121, which puts 8208 at 122.
    int position, index;
    DDMID id;
  } rows[] = {{10, 6, 8207}, {10, 7, 6145}, {10, 51, 6189}, {10, 52, 6401}, {10, 62, 5889}, {10, 121, 5948},
              {10, 122, 8208}, {9, 0, 5121}, {9, 1, 5123}, {9, 2, 5125}, {9, 23, 5150}, {9, 24, 5152}, {11, 18, 19}, {11, 19, 22}};
  for (const auto& r : rows) EXPECT_EQ(ddm_GetGroupItemId(r.position, r.index), r.id) << r.position << "/" << r.index;
}

TEST(ItemTable, DescriptorLookup) {
  const struct {
    DDMID id;
    bool found;
    // Missing ops need a marker of their own because 0 is a real flags value, as for 24 and 439.
    BYTE flags;  // of the ops; 0xEE: no ops
  } rows[] = {
      {20, false, 0},     {21, false, 0},     {8213, false, 0},  {289, false, 0},    {1295, false, 0},
      {5122, false, 0},   {4161, false, 0},   {0, false, 0},     {1, true, 0xFF},    {3, true, 0xFF},
      {7, true, 0x12},    {8, true, 0xEE},    {13, true, 0x10},  {24, true, 0},      {439, true, 0},
      {5931, true, 0xFF}, {8202, true, 0xFF}, {8204, true, 0xFF}, {1793, true, 0xFF}, {345, true, 0xEE},
  };
  for (const auto& r : rows) {
    const ItemDescriptor* d = ddm_FindItemDescriptor(r.id);
    ASSERT_EQ(d != nullptr, r.found) << r.id;
    if (!d) continue;
    EXPECT_EQ(d->id, r.id);
    if (r.flags == 0xEE) {
      EXPECT_EQ(d->ops, nullptr) << r.id;
    } else {
      ASSERT_NE(d->ops, nullptr) << r.id;
      EXPECT_EQ(d->ops->flags, r.flags) << r.id;
    }
  }
  // The stamps are static values without a callback.
  for (DDMID id : {3, 257, 1793, 8204, 8202}) {
    const ItemDescriptor* d = ddm_FindItemDescriptor(id);
    ASSERT_NE(d->ops->info, nullptr);
    EXPECT_EQ(d->ops->callback, nullptr);
    EXPECT_EQ(d->ops->info->value, id == 8202 ? 5312u : 20789u);
  }
  // DDMID 20 lies inside group 4's id range but in a hole of it, so there is no descriptor to free
  // by.
  EXPECT_EQ(ddm_FreeDefault(20, nullptr, CMN_TYPE_WORD), 0);
}

TEST_F(ItemsTest, CallbackDefaults) {
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
  // Text and font results belong to the caller, who releases them with the type the call returned;
  // plain numbers are read in place and need no release.
  auto get = [&](DDMID id, const WCHAR* name) {
    Default d;
    d.ok = ddm_GetItemDefault(session_, pd(), name, ddm_FindItemDescriptor(id), &d.value, &d.type, &d.size, &d.status);
    return d;
  };
  // The printer name: its first 31 characters in a 64-byte text.
  const WCHAR* forty = u"0123456789012345678901234567890123456789";
  // Checks the premise of the test: the name must be longer than 31 characters, or no cut would be
  // seen.
  ASSERT_EQ(cmn_WideLengthMax(forty, 100), 40);
  Default name = get(1, forty);
  ASSERT_EQ(name.ok, 1);
  EXPECT_EQ(name.status, 0);
  EXPECT_EQ(name.type, CMN_TYPE_WSTR);
  // 64 bytes are 32 two-byte characters, the 31 kept ones and the terminator.
  EXPECT_EQ(name.size, 64u);
  EXPECT_EQ(std::u16string(name.value.text), std::u16string(forty).substr(0, 31));
  EXPECT_EQ(ddm_FreeItemDefault(ddm_FindItemDescriptor(1), &name.value, name.type), 1);
  Default noName = get(1, nullptr);
  ASSERT_EQ(noName.ok, 1);
  // A missing printer name is no failure: the default is an empty text, which still has to be
  // freed.
  EXPECT_EQ(noName.value.text[0], 0);
  ddm_FreeDefault(1, &noName.value, noName.type);

  // Custom slot 2's default name, in a 30-byte buffer.
  WCHAR slot2[CMN_USER_PAPER_NAME_CHARS] = {};
  ASSERT_TRUE(cmn_MakeUserPaperName(2, slot2));
  Default slot = get(5931, nullptr);
  ASSERT_EQ(slot.ok, 1);
  // 30 bytes hold 14 characters and the terminator, hence the cut to 14 in the comparison.
  EXPECT_EQ(slot.size, 30u);
  EXPECT_EQ(std::u16string(slot.value.text), std::u16string(slot2).substr(0, 14));
  ddm_FreeDefault(5931, &slot.value, slot.type);

  // The stamp font and its face name.
  LOGFONTW font{};
  ASSERT_TRUE(stp_LoadDefaultStampFont(&font));
  Default stamp = get(357, nullptr);
  ASSERT_EQ(stamp.ok, 1);
  EXPECT_EQ(stamp.type, CMN_TYPE_LOGFONT);
  // Five 4-byte numbers, eight single bytes and a face name of 32 two-byte characters: 20 + 8 + 64
  // = 92.
  EXPECT_EQ(stamp.size, 92u);
  EXPECT_EQ(memcmp(stamp.value.font, &font, sizeof font), 0);
  ddm_FreeDefault(357, &stamp.value, stamp.type);
  Default face = get(358, nullptr);
  ASSERT_EQ(face.ok, 1);
  EXPECT_EQ(face.size, 64u);
  EXPECT_EQ(std::u16string(face.value.text), std::u16string(font.lfFaceName));
  ddm_FreeDefault(358, &face.value, face.type);

  // Numbers: {DDMID, type, size, value}.
  const struct {
    DDMID id;
    WORD type;
    DWORD size;
    long value;
  } numbers[] = {{2, 3, 2, 0x401},   {3, 3, 2, 20789},   {4, 3, 2, 220},      {5, 3, 2, 1348},
                 {12, 2, 2, 1},      {22, 5, 4, 1},      {258, 3, 2, 8546},   {8203, 3, 2, 8546},
                 {8202, 3, 2, 5312}, {1793, 3, 2, 20789}, {5889, 3, 2, 2100}, {5909, 3, 2, 2970},
                 {9, 2, 2, 2794},    {10, 2, 2, 2159}};
  // The paper sizes are in tenths of a millimetre: length 2794 (9) and width 2159 (10) are Letter,
  // while custom slot 0 starts as A4 with 2100 (5889) by 2970 (5909).
  for (const auto& n : numbers) {
    Default d = get(n.id, nullptr);
    ASSERT_EQ(d.ok, 1) << n.id;
    EXPECT_EQ(d.type, n.type) << n.id;
    EXPECT_EQ(d.size, n.size) << n.id;
    EXPECT_EQ(val_GetInt(d.type, &d.value), n.value) << n.id;
  }
  // By DDMID: 2 without a database default, -1 without a descriptor.
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  // The failure codes 2 and -1 are both nonzero, so a caller has to compare with 1 and not just
  // test for truth.
  EXPECT_EQ(ddm_GetDefaultById(session_, 12, &type, &size, &v), 1);
  EXPECT_EQ(ddm_GetDefaultById(session_, 4098, &type, &size, &v), 2);
  EXPECT_EQ(ddm_GetDefaultById(session_, 20, &type, &size, &v), -1);
  Default model = get(259, nullptr);
  ASSERT_EQ(model.ok, 1);
  EXPECT_EQ(std::u16string(model.value.text), u"Orim C5/500-PS Color");
  ddm_FreeDefault(259, &model.value, model.type);
}

TEST_F(ItemsTest, FailingCallbackDefaultsLeaveStatusOne) {
  ASSERT_TRUE(open(u"Plain", "NOCOLOR.DDD"));  // no 345, no papers
  // These items do have callbacks, so status 1 here means that the callback found nothing to give.
  // Item 4098 below has no ops at all and ends with 2.
  for (DDMID id : {15, 9, 10, 19, 5889, 5928}) {
    Default d;
    d.ok = ddm_GetItemDefault(session_, pd(), nullptr, ddm_FindItemDescriptor(id), &d.value, &d.type, &d.size,
                              &d.status);
    EXPECT_EQ(d.ok, 0) << id;
    EXPECT_EQ(d.status, 1) << id;
  }
  Default d;
  d.ok = ddm_GetItemDefault(session_, pd(), nullptr, ddm_FindItemDescriptor(4098), &d.value, &d.type, &d.size,
                            &d.status);
  EXPECT_EQ(d.ok, 0);
  EXPECT_EQ(d.status, 2);
  // The status still holds 2 from the call before, so reading 1 proves that a null descriptor
  // writes it too.
  d.ok = ddm_GetItemDefault(session_, pd(), nullptr, nullptr, &d.value, &d.type, &d.size, &d.status);
  EXPECT_EQ(d.ok, 0);
  EXPECT_EQ(d.status, 1);
}

TEST_F(ItemsTest, TheConfigurationRuleHasTheLastWord) {
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
  const struct {
    DDMID id;
    bool withRules;
    long value;
  } rows[] = {{320, false, 0}, {320, true, 10}};
  // The row order matters: the rules stay loaded once useRules has run, so the plain database
  // default of 320 has to be read first.
  for (const auto& r : rows) {
    if (r.withRules) {
      ASSERT_TRUE(useRules(u"Orim C5/500-PS Color", "ORIMC5.cfg"));
    }
    WORD type = 0;
    DWORD size = 0;
    DdmValue v{};
    ASSERT_EQ(ddm_GetDefaultById(session_, r.id, &type, &size, &v), 1) << r.id;
    EXPECT_EQ(val_GetInt(type, &v), r.value) << r.id << (r.withRules ? " with rules" : "");
  }
}

TEST_F(ItemsTest, ValidationByModelAndPlausibility) {
  ASSERT_TRUE(open(u"Orim", "ORIMC5.DDD"));
  ASSERT_EQ(ddm_BuildDefaults(session_, dm(), pd(), u"Orim"), 1);
  const struct {
    DDMID id;
    long value;
    // The two checks are independent. 1000 copies pass 16 but fail 2, being above the model's
    // limit of 999; 0 and -1 fail both. Item 4 at 220 goes the other way, valid for the model yet
    // 0 for 16.
    BOOL model, plausible;
  } rows[] = {
      {4, 1568, 1, 0},  {4, 1567, 0, 0},  {4, 220, 1, 0},   {4, 212, 1, 0},   {5, 1348, 1, 0},  {5, 1347, 0, 0},
      {2, 0x401, 1, 0}, {2, 0x400, 0, 0}, {12, 0, 0, 0},    {12, 1, 1, 1},    {12, 999, 1, 1},  {12, 1000, 0, 1},
      {12, -1, 0, 0},   {7, 2, 1, 1},     {7, 3, 0, 0},     {11, 0, 0, 0},    {11, 100, 1, 1},  {17, 4, 1, 1},
      {17, 5, 0, 0},    {18, 1, 1, 1},    {18, 2, 0, 0},    {15, 2, 1, 1},    {15, 0, 0, 0},    {16, 3, 1, 1},
      {16, 4, 0, 0},    {13, 0, 0, 0},    {13, 7, 1, 1},    {22, 4, 1, 1},    {22, 5, 0, 0},    {23, 0, 0, 0},
      {24, 77, 0, 1},   {258, 8546, 1, 0}, {258, 8545, 0, 0},
  };
  for (const auto& r : rows) {
    // Values left by earlier rows stay in the settings, such as 1347 in item 5, so a row's answers
    // must not depend on other items.
    ASSERT_TRUE(setNumber(r.id, r.value)) << r.id;
    EXPECT_EQ(ddm_ValidateItem(session_, r.id, dm(), pd(), 2), r.model) << r.id << " = " << r.value;
    EXPECT_EQ(ddm_ValidateItem(session_, r.id, dm(), pd(), 16), r.plausible) << r.id << " = " << r.value;
  }
  EXPECT_EQ(ddm_GetMaxCopies(session_), 999);
  // The model name must be the model's; no descriptor, no validation.
  EXPECT_EQ(ddm_ValidateItem(session_, 259, dm(), pd(), 2), 1);
  DdmValue other{};
  other.text = u"Another";
  ASSERT_EQ(ddm_SetValueChecked(259, dm(), pd(), -1, CMN_TYPE_WSTR, &other), 1);
  EXPECT_EQ(ddm_ValidateItem(session_, 259, dm(), pd(), 2), 0);
  // A missing descriptor gives the same 0 as a bad value, so the result alone doesn't tell them
  // apart.
  EXPECT_EQ(ddm_ValidateItem(session_, 20, dm(), pd(), 2), 0);
  // The oldest system classes take any ICM method.
  plat_SetOsVersion(4, 0, 1381);
  // In the table above 5 was already too high for item 22; under version 4.0 even 9 passes, as the
  // system class is looked at when validating, not when the value is stored.
  ASSERT_TRUE(setNumber(22, 9));
  EXPECT_EQ(ddm_ValidateItem(session_, 22, dm(), pd(), 2), 1);
}
