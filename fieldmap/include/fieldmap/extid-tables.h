// External setting numbers (the DMAIDs of the DMA_* interface) and the DDMIDs
// they name, as range rows of run tables. These are the field map's first 13
// conversion rows; the field map adds its password row behind them, the common
// library its identity list in front of them. Both include this one copy.
//
// Constant data only, no exported symbol.
#pragma once

#include <array>
#include <cstddef>

#include "platform/wintypes.h"

// Consecutive DMAIDs first..last name consecutive DDMIDs from ddmid.
struct DmaIdRun {
  WORD first;
  WORD last;
  WORD ddmid;
};
// The DMAIDs first..last are looked up in runs, which ends with a run whose
// first is 0 (no DMAID is 0).
struct DmaIdRange {
  const DmaIdRun* runs;
  WORD first;
  WORD last;
};

inline constexpr DmaIdRun CnvFnkID_DM_Public[] = {{0x0001, 0x0019, 0x0001}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_Private1[] = {
    {0x0101, 0x0120, 0x0101}, {0x0121, 0x0122, 0x0728}, {0x0123, 0x012F, 0x0123}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_Private2[] = {
    {0x0130, 0x0150, 0x0130}, {0x0151, 0x0151, 0x0725}, {0x0152, 0x015A, 0x0152},
    {0x015B, 0x015B, 0x0727}, {0x015C, 0x015F, 0x015C}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_Private3[] = {
    {0x0160, 0x0179, 0x0160}, {0x017A, 0x017A, 0x0726}, {0x017B, 0x018F, 0x017B}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_Private4[] = {
    {0x0190, 0x019E, 0x0190}, {0x019F, 0x01B2, 0x072A}, {0x01B3, 0x01BF, 0x01B3}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_Private5[] = {
    {0x1001, 0x1008, 0x01C0}, {0x1009, 0x1010, 0x01CA}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_BitFlag1[] = {{0x01C1, 0x01CE, 0x0501},
                                                   {0x01CF, 0x01CF, 0x1021},
                                                   {0x01D0, 0x01F3, 0x0510},
                                                   {0x01F4, 0x0200, 0x0537},
                                                   {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_DM_BitFlag2[] = {{0x03C1, 0x03C1, 0x0544},
                                                   {0x03C5, 0x03C5, 0x0546},
                                                   {0x03C8, 0x03C8, 0x054B},
                                                   {0x03CA, 0x03CA, 0x0545},
                                                   {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_NonDev[] = {
    {0x0201, 0x0224, 0x0701}, {0x0225, 0x0228, 0x073F}, {0x0229, 0x022A, 0x0745}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_PD_Option[] = {
    {0x0301, 0x0320, 0x1001}, {0x0321, 0x032A, 0x1101}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_PD_BitFlag[] = {{0x0381, 0x03A0, 0x1201}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_PD_Init[] = {
    {0x0401, 0x0401, 0x1401}, {0x0402, 0x0402, 0x0535}, {0x0403, 0x0403, 0x1403},
    {0x0404, 0x0404, 0x0534}, {0x0405, 0x0407, 0x1405}, {0x0408, 0x0408, 0x0536},
    {0x0409, 0x040C, 0x1409}, {0x040D, 0x040D, 0x01C8}, {0x040E, 0x0412, 0x140E},
    {0x0413, 0x0414, 0x0743}, {0x0415, 0x041E, 0x1415}, {0x041F, 0x041F, 0x01C9},
    {0x0420, 0x044E, 0x1420}, {0, 0, 0}};
inline constexpr DmaIdRun CnvFnkID_PD_Other[] = {
    {0x0501, 0x0501, 0x2009}, {0x0511, 0x0512, 0x200A}, {0x051B, 0x051E, 0x200C},
    {0x051F, 0x0528, 0x1701}, {0x0529, 0x0532, 0x1715}, {0x0533, 0x053C, 0x1729},
    {0x053D, 0x0587, 0x1801}, {0x0588, 0x0591, 0x1901}, {0x0592, 0x0595, 0x2010},
    {0x0596, 0x059F, 0x170B}, {0x0600, 0x0609, 0x171F}, {0x060A, 0x0613, 0x1733},
    {0x0614, 0x0614, 0x2014}, {0, 0, 0}};

inline constexpr size_t kDmaIdSharedRows = 13;
// In search order: the first row whose range holds a DMAID decides.
inline constexpr std::array<DmaIdRange, kDmaIdSharedRows> kDmaIdSharedRanges = {{
    {CnvFnkID_DM_Public, 0x0001, 0x0019},   {CnvFnkID_DM_Private1, 0x0101, 0x012F},
    {CnvFnkID_DM_Private2, 0x0130, 0x015F}, {CnvFnkID_DM_Private3, 0x0160, 0x018F},
    {CnvFnkID_DM_Private4, 0x0190, 0x01BF}, {CnvFnkID_DM_Private5, 0x1001, 0x1010},
    {CnvFnkID_DM_BitFlag1, 0x01C1, 0x0200}, {CnvFnkID_DM_BitFlag2, 0x03C1, 0x03CA},
    {CnvFnkID_NonDev, 0x0201, 0x022A},      {CnvFnkID_PD_Option, 0x0301, 0x032A},
    {CnvFnkID_PD_BitFlag, 0x0381, 0x03A0},  {CnvFnkID_PD_Init, 0x0401, 0x044E},
    {CnvFnkID_PD_Other, 0x0501, 0x0614},
}};
static_assert(kDmaIdSharedRanges.size() == 13);

// Every run lies inside its row, the runs of a row rise without overlap, and
// no run wraps past the last DDMID.
constexpr bool dma_IdRangesAreSound() {
  for (const DmaIdRange& range : kDmaIdSharedRanges) {
    if (range.first == 0 || range.first > range.last) return false;
    WORD previous = 0;
    for (const DmaIdRun* run = range.runs; run->first != 0; ++run) {
      if (run->first < range.first || run->last > range.last) return false;
      if (run->first > run->last || run->first <= previous) return false;
      if (run->ddmid + (run->last - run->first) > 0xFFFF) return false;
      previous = run->last;
    }
  }
  return true;
}
static_assert(dma_IdRangesAreSound());
