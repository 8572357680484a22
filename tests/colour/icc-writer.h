// A small ICC profile writer for the colour tests and the fuzz seeds: the
// 128-byte header, the tag table and the curve, parametric curve, XYZ, lut8
// and lut16 tag types, big-endian throughout. Profiles come out a few
// hundred bytes long (a lut grows with its grid).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One tag: its signature and data. A set offset or size is written into the
// tag table instead of the real one (for tags that point past the file).
struct IccwTag {
  std::string signature;
  std::string data;
  int64_t offsetOverride = -1;
  int64_t sizeOverride = -1;
};

struct IccwProfile {
  uint32_t version = 0x02100000u;  // header bytes 8-11: 2.1
  std::string deviceClass = "mntr";
  std::string colourSpace = "RGB ";
  std::string connection = "XYZ ";
  std::string signature = "acsp";
  std::vector<IccwTag> tags;
  int64_t tagCountOverride = -1;
};

// The profile's bytes: header, tag table, then each tag's data 4-aligned.
std::string iccw_Build(const IccwProfile& profile);

// A 'curv' tag with these entries (none: identity, one: a u8Fixed8 gamma).
std::string iccw_Curve(const std::vector<uint16_t>& entries);
// A 'curv' tag of one gamma, stored as u8Fixed8.
std::string iccw_Gamma(double gamma);
// A 'curv' tag whose count says more entries than it holds.
std::string iccw_CurveWithCount(uint32_t count, const std::vector<uint16_t>& entries);
// A 'para' tag of this function type and these parameters (g, a, b, c, d,
// e, f as far as the type has them; more or fewer are written as given).
std::string iccw_Para(uint16_t type, const std::vector<double>& parameters);
// An 'XYZ ' tag of one s15Fixed16 value.
std::string iccw_Xyz(double x, double y, double z);

// A three-input lookup table: the input and output tables and the colour
// table as 16-bit values (a lut8 keeps their high bytes).
struct IccwLut {
  bool sixteen = true;
  int inChannels = 3;
  int outChannels = 3;
  int grid = 2;
  std::vector<uint16_t> input[3];   // empty: identity of 2 (lut16) or 256 (lut8) entries
  std::vector<uint16_t> output[3];  // likewise
  // The colour table's outputs at grid point (a, b, c), first input slowest.
  std::function<void(int a, int b, int c, uint16_t out[3])> point;
  int inEntriesOverride = -1;  // written in place of the input table length (lut16)
};

// An 'mft1' or 'mft2' tag.
std::string iccw_Lut(const IccwLut& lut);

// The tags of a display profile: r/g/b XYZ, r/g/b TRC of one curve, wtpt.
std::vector<IccwTag> iccw_MatrixTags(const double primaries[3][3], const std::string& curve, const double white[3]);
