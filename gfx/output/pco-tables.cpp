// The static dispatch tables of the page command stream, built at compile
// time from the one opcode list.
#include <array>

#include "pco.h"
#include "pcr.h"

namespace {

struct PcoListEntry {
  BYTE group;
  BYTE second;
  BYTE written;
  const char* layout;
  PcoHandler handler;
};

constexpr PcoListEntry kList[] = {
#define PCO_LIST_ROW(id, group, second, written, layout) {group, second, written, layout, &pcr_Cmd##id},
    PCO_FOR_EACH_ROW(PCO_LIST_ROW)
#undef PCO_LIST_ROW
};
static_assert(std::size(kList) == PCO_COMMAND_COUNT);

constexpr BYTE kLetters[PCO_GROUP_COUNT] = {'A', 'B', 'C', 'D', 'E', 'F'};
constexpr BYTE kRowCounts[PCO_GROUP_COUNT] = {24, 15, 15, 10, 4, 4};

constexpr int local_CountRows(BYTE letter) {
  int n = 0;
  for (const PcoListEntry& entry : kList) n += entry.group == letter;
  return n;
}
static_assert(local_CountRows('A') == 24 && local_CountRows('B') == 15 && local_CountRows('C') == 15 &&
              local_CountRows('D') == 10 && local_CountRows('E') == 4 && local_CountRows('F') == 4);

// Commands of a group are contiguous in the list: a group's rows start at
// its first command.
constexpr int local_FirstOf(BYTE letter) {
  for (int i = 0; i < PCO_COMMAND_COUNT; ++i)
    if (kList[i].group == letter) return i;
  return -1;
}

constexpr std::array<BYTE, 256> kFirstMap = [] {
  std::array<BYTE, 256> map{};
  map[0] = PCO_GROUP_PADDING;
  for (int g = 0; g < PCO_GROUP_COUNT; ++g) map[kLetters[g]] = static_cast<BYTE>(PCO_GROUP_FIRST + g);
  return map;
}();

template <int G>
constexpr std::array<BYTE, 256> local_SecondMap() {
  std::array<BYTE, 256> map{};
  const int first = local_FirstOf(kLetters[G]);
  for (int r = 0; r < kRowCounts[G]; ++r) map[kList[first + r].second] = static_cast<BYTE>(r + 1);
  return map;
}

template <int G>
constexpr std::array<PcoRow, kRowCounts[G]> local_Rows() {
  std::array<PcoRow, kRowCounts[G]> rows{};
  const int first = local_FirstOf(kLetters[G]);
  for (int r = 0; r < kRowCounts[G]; ++r) rows[r] = {kList[first + r].second, kList[first + r].handler};
  return rows;
}

template <int G>
constexpr bool local_Contiguous() {
  const int first = local_FirstOf(kLetters[G]);
  for (int r = 0; r < kRowCounts[G]; ++r)
    if (kList[first + r].group != kLetters[G]) return false;
  return true;
}
static_assert(local_Contiguous<0>() && local_Contiguous<1>() && local_Contiguous<2>() && local_Contiguous<3>() &&
              local_Contiguous<4>() && local_Contiguous<5>());

constexpr auto kMapA = local_SecondMap<0>();
constexpr auto kMapB = local_SecondMap<1>();
constexpr auto kMapC = local_SecondMap<2>();
constexpr auto kMapD = local_SecondMap<3>();
constexpr auto kMapE = local_SecondMap<4>();
constexpr auto kMapF = local_SecondMap<5>();
constexpr auto kRowsA = local_Rows<0>();
constexpr auto kRowsB = local_Rows<1>();
constexpr auto kRowsC = local_Rows<2>();
constexpr auto kRowsD = local_Rows<3>();
constexpr auto kRowsE = local_Rows<4>();
constexpr auto kRowsF = local_Rows<5>();

constexpr PageCodeOpcodeTables kTables = {
    kFirstMap.data(),
    {{kMapA.data(), kRowsA.data(), 24},
     {kMapB.data(), kRowsB.data(), 15},
     {kMapC.data(), kRowsC.data(), 15},
     {kMapD.data(), kRowsD.data(), 10},
     {kMapE.data(), kRowsE.data(), 4},
     {kMapF.data(), kRowsF.data(), 4}},
};

}  // namespace

// pco_Tables: the static dispatch tables of the command reader.
// No arguments. Returns the one table set.
const PageCodeOpcodeTables& pco_Tables() { return kTables; }

// pco_Opcode: the two bytes of a command.
// command (out of range: 0, 0). Returns the opcode.
PcoOpcode pco_Opcode(PcoCommand command) {
  if (command >= PCO_COMMAND_COUNT) return {0, 0};
  return {kList[command].group, kList[command].second};
}

// pco_IsWritten: whether the writers produce the command.
// command (out of range: false). Returns the flag.
bool pco_IsWritten(PcoCommand command) { return command < PCO_COMMAND_COUNT && kList[command].written; }

// pco_Layout: the documented operand layout of a command.
// command (out of range: ""). Returns a static text.
const char* pco_Layout(PcoCommand command) { return command < PCO_COMMAND_COUNT ? kList[command].layout : ""; }
