// The item table: the twelve item groups with their DDMIDs, built at compile
// time from the groups' id spans, and the lookups over it.
//
// The group order and the ids of each group are a fixed contract (the
// defaults run, the comparison and the option pages walk them in this order),
// so the counts and ranges are checked here at compile time.
#include <array>
#include <cstddef>

#include "common/items.h"

namespace {

// An inclusive span of DDMIDs.
struct IdSpan {
  WORD first;
  WORD last;
};

// Static defaults: the version stamp of the three storage areas and the
// printer-data buffer's size stamp.
constexpr StaticItemInfo kInfoVersionStamp{ITEM_FLAG_DEFAULT, CMN_TYPE_WORD, -1, 20789, nullptr, nullptr};
constexpr StaticItemInfo kInfoSizeStamp{ITEM_FLAG_DEFAULT, CMN_TYPE_WORD, -1, 5312, nullptr, nullptr};
// Carried by two descriptors whose defaults come from the database anyway.
constexpr StaticItemInfo kInfoByteZero{0, CMN_TYPE_BYTE, -1, 0, nullptr, nullptr};

// The ops rows; several descriptors share each.
constexpr ItemOps kOpsCallback{nullptr, itm_ItemCallback, 0xFF};
constexpr ItemOps kOpsVersionStamp{&kInfoVersionStamp, nullptr, 0xFF};
constexpr ItemOps kOpsSizeStamp{&kInfoSizeStamp, nullptr, 0xFF};
constexpr ItemOps kOpsChecked{nullptr, itm_ItemCallback, 0x12};
constexpr ItemOps kOpsPlausible{nullptr, itm_ItemCallback, 0x10};
constexpr ItemOps kOpsAlwaysPlausible{nullptr, itm_ItemCallback, 0};
constexpr ItemOps kOpsByteZero{&kInfoByteZero, nullptr, 0};

// The ops of a DDMID; null for the items the database answers alone.
constexpr const ItemOps* local_OpsOf(WORD id) {
  switch (id) {
    case 3:
    case 257:
    case 1793:
    case 8204:
      return &kOpsVersionStamp;
    case 8202:
      return &kOpsSizeStamp;
    case 1: case 2: case 4: case 5: case 6: case 9: case 10: case 12: case 15: case 19: case 22:
    case 258: case 8203: case 259: case 298: case 305: case 357: case 358:
      return &kOpsCallback;
    case 7: case 11: case 17: case 18: case 23:
      return &kOpsChecked;
    case 13: case 16:
      return &kOpsPlausible;
    case 24: case 25:
      return &kOpsAlwaysPlausible;
    case 439: case 463:
      return &kOpsByteZero;
    default:
      break;
  }
  if (id >= 5889 && id <= 5948) return &kOpsCallback;  // custom paper slots
  return nullptr;
}

template <std::size_t M>
constexpr std::size_t local_CountOf(const IdSpan (&spans)[M]) {
  std::size_t n = 0;
  for (const IdSpan& s : spans) n += static_cast<std::size_t>(s.last - s.first + 1);
  return n;
}

template <std::size_t N, std::size_t M>
constexpr std::array<ItemDescriptor, N> local_Build(const IdSpan (&spans)[M]) {
  std::array<ItemDescriptor, N> out{};
  std::size_t k = 0;
  for (const IdSpan& s : spans) {
    for (unsigned id = s.first; id <= s.last; ++id) out[k++] = ItemDescriptor{static_cast<WORD>(id), local_OpsOf(static_cast<WORD>(id))};
  }
  return out;
}

// Each DDMID of the group lies in the group's range.
template <std::size_t N>
constexpr bool local_InRange(const std::array<ItemDescriptor, N>& items, WORD first, WORD last) {
  for (const ItemDescriptor& d : items) {
    if (d.id < first || d.id > last) return false;
  }
  return true;
}

constexpr IdSpan kSpans5[] = {{257, 288}, {291, 303}};
constexpr IdSpan kSpans6[] = {{305, 308}, {311, 311}, {320, 328}, {330, 336}, {338, 346}, {348, 351}};
constexpr IdSpan kSpans7[] = {{352, 361}, {373, 377}, {379, 399}};
constexpr IdSpan kSpans8[] = {{400, 414}, {435, 441}, {443, 447}};
constexpr IdSpan kSpans9[] = {{448, 465}};
constexpr IdSpan kSpans10[] = {{1281, 1294}, {1296, 1376}};
constexpr IdSpan kSpans11[] = {{1793, 1862}};
constexpr IdSpan kSpans0[] = {{4097, 4160}, {4353, 4362}};
constexpr IdSpan kSpans1[] = {{4609, 4640}};
constexpr IdSpan kSpans2[] = {{5121, 5121}, {5123, 5123}, {5125, 5127}, {5129, 5132},
                              {5134, 5138}, {5141, 5150}, {5152, 5198}};
constexpr IdSpan kSpans3[] = {{8201, 8207}, {6145, 6189}, {6401, 6410}, {5889, 5948}, {8208, 8212}};
constexpr IdSpan kSpans4[] = {{1, 19}, {22, 25}};

constexpr auto kItems5 = local_Build<45>(kSpans5);
constexpr auto kItems6 = local_Build<34>(kSpans6);
constexpr auto kItems7 = local_Build<36>(kSpans7);
constexpr auto kItems8 = local_Build<27>(kSpans8);
constexpr auto kItems9 = local_Build<18>(kSpans9);
constexpr auto kItems10 = local_Build<95>(kSpans10);
constexpr auto kItems11 = local_Build<70>(kSpans11);
constexpr auto kItems0 = local_Build<74>(kSpans0);
constexpr auto kItems1 = local_Build<32>(kSpans1);
constexpr auto kItems2 = local_Build<71>(kSpans2);
constexpr auto kItems3 = local_Build<127>(kSpans3);
constexpr auto kItems4 = local_Build<23>(kSpans4);

static_assert(local_CountOf(kSpans5) == 45 && local_CountOf(kSpans6) == 34 && local_CountOf(kSpans7) == 36 &&
              local_CountOf(kSpans8) == 27 && local_CountOf(kSpans9) == 18 && local_CountOf(kSpans10) == 95 &&
              local_CountOf(kSpans11) == 70 && local_CountOf(kSpans0) == 74 && local_CountOf(kSpans1) == 32 &&
              local_CountOf(kSpans2) == 71 && local_CountOf(kSpans3) == 127 && local_CountOf(kSpans4) == 23);

static_assert(local_InRange(kItems5, 0x101, 0x12F) && local_InRange(kItems6, 0x130, 0x15F) &&
              local_InRange(kItems7, 0x160, 0x18F) && local_InRange(kItems8, 0x190, 0x1BF) &&
              local_InRange(kItems9, 0x1C0, 0x1D1) && local_InRange(kItems10, 0x501, 0x560) &&
              local_InRange(kItems11, 0x701, 0x746) && local_InRange(kItems0, 0x1001, 0x110A) &&
              local_InRange(kItems1, 0x1201, 0x1220) && local_InRange(kItems2, 0x1401, 0x1450) &&
              local_InRange(kItems3, 0x1601, 0x2014) && local_InRange(kItems4, 0x01, 0x19));

}  // namespace

// Declared extern in the header, so these constant tables are visible to
// the other files of the library.
constexpr ItemGroupRow ItemGroupTable[ITEM_GROUP_COUNT + 1] = {
    {5, kItems5.data(), 45, ITEM_KIND_DEVMODE},      {6, kItems6.data(), 34, ITEM_KIND_DEVMODE},
    {7, kItems7.data(), 36, ITEM_KIND_DEVMODE},      {8, kItems8.data(), 27, ITEM_KIND_DEVMODE},
    {9, kItems9.data(), 18, ITEM_KIND_DEVMODE},      {10, kItems10.data(), 95, ITEM_KIND_DEVMODE},
    {11, kItems11.data(), 70, ITEM_KIND_NONDEV},     {0, kItems0.data(), 74, ITEM_KIND_PRINTERDATA},
    {1, kItems1.data(), 32, ITEM_KIND_PRINTERDATA},  {2, kItems2.data(), 71, ITEM_KIND_PRINTERDATA},
    {3, kItems3.data(), 127, ITEM_KIND_PRINTERDATA}, {4, kItems4.data(), 23, ITEM_KIND_DEVMODE},
    {ITEM_GROUP_END, nullptr, 0, 0},
};

constexpr ItemRangeRow ItemRangeTable[ITEM_GROUP_COUNT + 1] = {
    {5, 0x101, 0x12F},   {6, 0x130, 0x15F},  {7, 0x160, 0x18F},  {8, 0x190, 0x1BF},  {9, 0x1C0, 0x1D1},
    {10, 0x501, 0x560},  {11, 0x701, 0x746}, {0, 0x1001, 0x110A}, {1, 0x1201, 0x1220}, {2, 0x1401, 0x1450},
    {3, 0x1601, 0x2014}, {4, 0x01, 0x19},    {ITEM_GROUP_END, 0, 0},
};

// The range table and the group table name the groups in the same order.
static_assert([] {
  for (int i = 0; i <= ITEM_GROUP_COUNT; ++i) {
    if (ItemGroupTable[i].groupId != ItemRangeTable[i].groupId) return false;
  }
  return true;
}());

// ddm_GetItemGroup: the descriptors, count and kind of a group id.
// Outs may be null. Returns 1, or 0 with the terminating row's outputs.
BOOL ddm_GetItemGroup(DWORD groupId, const ItemDescriptor** items, WORD* count, WORD* kind) {
  int i = 0;
  while (ItemGroupTable[i].groupId != ITEM_GROUP_END && ItemGroupTable[i].groupId != groupId) ++i;
  const ItemGroupRow& row = ItemGroupTable[i];
  if (items) *items = row.items;
  if (count) *count = row.count;
  if (kind) *kind = row.kind;
  return row.groupId != ITEM_GROUP_END;
}

// ddm_FindItemDescriptor: the descriptor of a DDMID in its range's group.
// Returns null for an id in no range or missing from its group.
const ItemDescriptor* ddm_FindItemDescriptor(DDMID id) {
  for (int i = 0; ItemRangeTable[i].groupId != ITEM_GROUP_END; ++i) {
    const ItemRangeRow& range = ItemRangeTable[i];
    if (id < range.first || id > range.last) continue;
    const ItemDescriptor* items = nullptr;
    WORD count = 0;
    if (!ddm_GetItemGroup(range.groupId, &items, &count, nullptr)) return nullptr;
    for (WORD j = 0; j < count; ++j) {
      if (items[j].id == id) return &items[j];
    }
    return nullptr;
  }
  return nullptr;
}

// ddm_GetGroupKind: the storage kind of the group at position i.
// Returns 1, or 0 with kind 0 for a position above 11 (or below 0).
BOOL ddm_GetGroupKind(int i, WORD* kind) {
  if (i < 0 || i >= ITEM_GROUP_COUNT) {
    if (kind) *kind = 0;
    return FALSE;
  }
  if (!kind) return FALSE;
  *kind = ItemGroupTable[i].kind;
  return TRUE;
}

// ddm_GetGroupItemId: DDMID j of the group at position i.
// Returns 0 past the group's end or for a position outside 0-11.
DDMID ddm_GetGroupItemId(int i, int j) {
  if (i < 0 || i >= ITEM_GROUP_COUNT || j < 0 || j >= ItemGroupTable[i].count) return 0;
  return ItemGroupTable[i].items[j].id;
}
