// The media sizes a tray's measured sheet is matched against, and the
// conversion of a tray's level to percent.
#include <array>

#include "dvq-local.h"

namespace {

struct MediaRow {
  LONG shortSide;  // micrometres
  LONG longSide;
  LONG sizeCode;
};

constexpr LONG kUnitMicrometre = 4;
constexpr LONG kUnitSheets = 8;
constexpr LONG kTolerance = 2000;
constexpr LONG kDirectionFeedLong = 3;
constexpr LONG kDirectionFeedShort = 2;

// Searched in this order: the first row within the tolerance wins (so
// 104800 x 241300 is 10017, not 5). ISO and JIS sizes in whole millimetres.
constexpr std::array<MediaRow, 81> kDvqMediaSizeTable = {{
    {215900, 279400, 1},      {215900, 355600, 2},      {254000, 330200, 3},      {228600, 304800, 4},
    {104800, 241300, 10017},  {104775, 241300, 5},      {177800, 228600, 6},      {228600, 279400, 7},
    {254000, 355600, 8},      {152400, 228600, 10},     {254000, 381000, 11},     {98400, 190500, 12},
    {431800, 558800, 15},     {558800, 863600, 16},     {863600, 1117600, 17},
    // ISO 216 A0 to A10
    {841000, 1189000, 21},    {594000, 841000, 22},     {420000, 594000, 23},     {297000, 420000, 24},
    {210000, 297000, 25},     {148000, 210000, 26},     {105000, 148000, 27},     {74000, 105000, 28},
    {52000, 74000, 29},       {37000, 52000, 30},       {26000, 37000, 31},
    // ISO 216 B0 to B10
    {1000000, 1414000, 41},   {707000, 1000000, 42},    {500000, 707000, 43},     {353000, 500000, 44},
    {250000, 353000, 45},     {176000, 250000, 46},     {125000, 176000, 47},     {88000, 125000, 48},
    {62000, 88000, 49},       {44000, 62000, 50},       {31000, 44000, 51},
    // ISO 269 C0 to C8, and the DL envelope
    {917000, 1297000, 61},    {648000, 917000, 62},     {458000, 648000, 63},     {324000, 458000, 64},
    {229000, 324000, 65},     {162000, 229000, 66},     {114000, 162000, 67},     {81000, 114000, 68},
    {57000, 81000, 69},       {110000, 220000, 70},
    // JIS B0 to B10
    {1030000, 1456000, 81},   {728000, 1030000, 82},    {515000, 728000, 83},     {364000, 515000, 84},
    {257000, 364000, 85},     {182000, 257000, 86},     {128000, 182000, 87},     {91000, 128000, 88},
    {64000, 91000, 89},       {45000, 64000, 90},       {32000, 45000, 91},
    // Other sizes
    {279400, 431800, 10001},  {215900, 330200, 10002},  {100000, 148000, 10003},  {267000, 388000, 10005},
    {194000, 267000, 10006},  {140000, 215900, 10007},  {203200, 254000, 10008},  {304800, 457200, 10009},
    {304800, 482600, 10010},  {320000, 457200, 10011},  {320000, 450000, 10012},  {120000, 235000, 10013},
    {184200, 266700, 10014},  {270000, 390000, 10015},  {195000, 270000, 10016},  {223000, 297000, 10018},
    {226000, 310000, 10019},  {328000, 453000, 10020},  {148000, 200000, 10021},  {320000, 487700, 10022},
    {330200, 457200, 10023},  {330200, 482600, 10024},  {215000, 351000, 10025},
}};

constexpr bool local_RowsInOrder() {
  for (const MediaRow& row : kDvqMediaSizeTable) {
    if (row.shortSide <= 0 || row.shortSide > row.longSide || row.sizeCode <= 0) return false;
  }
  return true;
}
static_assert(local_RowsInOrder(), "every media row has its short side first");

constexpr bool local_Within(LONG measured, LONG nominal) {
  const LONG difference = measured > nominal ? measured - nominal : nominal - measured;
  return difference <= kTolerance;
}

}  // namespace

void CDVQDevCommOption::MediaDimensionToMediumSize(LONG unit, LONG feed, LONG crossFeed, LONG* sizeCode,
                                                   LONG* direction) {
  if (unit != kUnitMicrometre || feed < 0 || crossFeed < 0 || !sizeCode || !direction) return;
  const LONG shortSide = feed < crossFeed ? feed : crossFeed;
  const LONG longSide = feed < crossFeed ? crossFeed : feed;
  for (const MediaRow& row : kDvqMediaSizeTable) {
    if (!local_Within(shortSide, row.shortSide) || !local_Within(longSide, row.longSide)) continue;
    *sizeCode = row.sizeCode;
    *direction = feed >= crossFeed ? kDirectionFeedLong : kDirectionFeedShort;
    return;
  }
}

void CDVQDevCommOption::ConvertMediumLevel(LONG unit, LONG maximum, LONG level, LONG* maximumOut, LONG* percentOut) {
  if (unit != kUnitSheets || !maximumOut || !percentOut) return;
  *maximumOut = maximum;
  // In 64 bits, so a printer's huge level cannot overflow the product.
  *percentOut = level < 0 || maximum < 1 ? -1 : static_cast<LONG>((static_cast<int64_t>(level) * 100 + 50) / maximum);
}
