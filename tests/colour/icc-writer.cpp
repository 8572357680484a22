/*
 * Assembles ICC profiles as byte strings, with numbers stored high byte first, including profiles
 * that are damaged on purpose. The tag builders each return the complete data of one tag, starting
 * with its type signature, and iccw_Build places that data behind a 128-byte header and the tag
 * table. An override replaces only the number stored in the profile; the bytes laid out stay as
 * they were, so a test can make one field contradict the rest.
 */
#include "icc-writer.h"

#include <cmath>

namespace {

void local_Put32(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v >> 24));
  out->push_back(static_cast<char>(v >> 16));
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

void local_Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

// Overwrites bytes that must already exist, unlike local_Put32, which appends.
void local_Set32(std::string* out, size_t at, uint32_t v) {
  (*out)[at] = static_cast<char>(v >> 24);
  (*out)[at + 1] = static_cast<char>(v >> 16);
  (*out)[at + 2] = static_cast<char>(v >> 8);
  (*out)[at + 3] = static_cast<char>(v);
}

// Text shorter than four characters leaves the remaining bytes as they were; longer text is cut.
void local_SetText(std::string* out, size_t at, const std::string& four) {
  for (size_t i = 0; i < 4 && i < four.size(); ++i) (*out)[at + i] = four[i];
}

// Signed 16.16 fixed point, negatives in two's complement: -0.25 becomes -16384, stored as
// 0xFFFFC000.
uint32_t local_S15(double v) {
  return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536.0)));
}

// Needs at least two entries because of the divisor. With 256 entries the step is 257, so the high
// byte of entry i is i itself, which keeps the table an identity in lut8 form too.
std::vector<uint16_t> local_Identity(int entries) {
  std::vector<uint16_t> t(entries);
  for (int i = 0; i < entries; ++i) t[i] = static_cast<uint16_t>((65535L * i) / (entries - 1));
  return t;
}

}  // namespace

std::string iccw_Build(const IccwProfile& profile) {
  std::string out(128, '\0');
  local_Set32(&out, 8, profile.version);
  local_SetText(&out, 12, profile.deviceClass);
  local_SetText(&out, 16, profile.colourSpace);
  local_SetText(&out, 20, profile.connection);
  local_SetText(&out, 36, profile.signature);
  const uint32_t count =
      profile.tagCountOverride >= 0 ? static_cast<uint32_t>(profile.tagCountOverride) : profile.tags.size();
  local_Put32(&out, count);
  // The table is reserved first and filled in below, since each offset is known only once the
  // earlier tags are appended.
  const size_t tableAt = out.size();
  out.append(12 * profile.tags.size(), '\0');
  for (size_t i = 0; i < profile.tags.size(); ++i) {
    const IccwTag& tag = profile.tags[i];
    while (out.size() % 4 != 0) out.push_back('\0');
    // Taken after the padding, so tags start on multiples of 4 and the stored size leaves the
    // padding out. With seven tags the first starts at 128 + 4 + 84 = 216.
    const size_t at = out.size();
    out += tag.data;
    const size_t entry = tableAt + 12 * i;
    local_SetText(&out, entry, tag.signature);
    local_Set32(&out, entry + 4, tag.offsetOverride >= 0 ? static_cast<uint32_t>(tag.offsetOverride) : at);
    local_Set32(&out, entry + 8, tag.sizeOverride >= 0 ? static_cast<uint32_t>(tag.sizeOverride) : tag.data.size());
  }
  local_Set32(&out, 0, static_cast<uint32_t>(out.size()));
  return out;
}

std::string iccw_CurveWithCount(uint32_t count, const std::vector<uint16_t>& entries) {
  std::string out = "curv";
  local_Put32(&out, 0);
  local_Put32(&out, count);
  for (uint16_t e : entries) local_Put16(&out, e);
  return out;
}

std::string iccw_Curve(const std::vector<uint16_t>& entries) {
  return iccw_CurveWithCount(static_cast<uint32_t>(entries.size()), entries);
}

// A single entry is read as a gamma in 8.8 fixed point: 2.2 is stored as 563, about 2.1992.
std::string iccw_Gamma(double gamma) {
  return iccw_Curve({static_cast<uint16_t>(std::lround(gamma * 256.0))});
}

std::string iccw_Para(uint16_t type, const std::vector<double>& parameters) {
  std::string out = "para";
  local_Put32(&out, 0);
  local_Put16(&out, type);
  local_Put16(&out, 0);
  for (double v : parameters) local_Put32(&out, local_S15(v));
  return out;
}

std::string iccw_Xyz(double x, double y, double z) {
  std::string out = "XYZ ";
  local_Put32(&out, 0);
  local_Put32(&out, local_S15(x));
  local_Put32(&out, local_S15(y));
  local_Put32(&out, local_S15(z));
  return out;
}

std::string iccw_Lut(const IccwLut& lut) {
  std::string out = lut.sixteen ? "mft2" : "mft1";
  local_Put32(&out, 0);
  out.push_back(static_cast<char>(lut.inChannels));
  out.push_back(static_cast<char>(lut.outChannels));
  out.push_back(static_cast<char>(lut.grid));
  out.push_back('\0');
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) local_Put32(&out, r == c ? 0x10000u : 0u);
  }
  const int defaultEntries = lut.sixteen ? 2 : 256;
  std::vector<uint16_t> input[3], output[3];
  for (int ch = 0; ch < 3; ++ch) {
    input[ch] = lut.input[ch].empty() ? local_Identity(defaultEntries) : lut.input[ch];
    output[ch] = lut.output[ch].empty() ? local_Identity(defaultEntries) : lut.output[ch];
  }
  // A lut8 keeps only the high byte: 30000 (0x7530) is stored as 0x75.
  auto put = [&](uint16_t v) {
    if (lut.sixteen) {
      local_Put16(&out, v);
    } else {
      out.push_back(static_cast<char>(v >> 8));
    }
  };
  if (lut.sixteen) {
    // Both counts come from channel 0, so the three tables of a side must be equally long. A lut8
    // has no count fields and relies on 256 entries per table.
    local_Put16(&out, static_cast<uint16_t>(lut.inEntriesOverride >= 0 ? lut.inEntriesOverride : input[0].size()));
    local_Put16(&out, static_cast<uint16_t>(output[0].size()));
  }
  // The header above keeps the requested counts; for the data, a count outside 1 to 4 falls back
  // to 3, and a fourth channel repeats the first one's table.
  const int inChannels = lut.inChannels > 0 && lut.inChannels <= 4 ? lut.inChannels : 3;
  const int outChannels = lut.outChannels > 0 && lut.outChannels <= 4 ? lut.outChannels : 3;
  for (int ch = 0; ch < inChannels; ++ch) {
    for (uint16_t v : input[ch % 3]) put(v);
  }
  const int g = lut.grid > 0 ? lut.grid : 1;
  // The last channel varies fastest: grid 2 starts (0,0,0), (0,0,1), (0,1,0).
  for (int a = 0; a < g; ++a) {
    for (int b = 0; b < g; ++b) {
      for (int c = 0; c < g; ++c) {
        uint16_t v[3] = {0, 0, 0};
        if (lut.point) lut.point(a, b, c, v);
        for (int ch = 0; ch < outChannels; ++ch) put(v[ch % 3]);
      }
    }
  }
  for (int ch = 0; ch < outChannels; ++ch) {
    for (uint16_t v : output[ch % 3]) put(v);
  }
  return out;
}

// Each row of primaries is one colour's X, Y, Z. Tests change tags by position, so the order must
// hold: 0 to 2 colours, 3 to 5 curves, 6 white.
std::vector<IccwTag> iccw_MatrixTags(const double primaries[3][3], const std::string& curve, const double white[3]) {
  return {
      {"rXYZ", iccw_Xyz(primaries[0][0], primaries[0][1], primaries[0][2])},
      {"gXYZ", iccw_Xyz(primaries[1][0], primaries[1][1], primaries[1][2])},
      {"bXYZ", iccw_Xyz(primaries[2][0], primaries[2][1], primaries[2][2])},
      {"rTRC", curve},
      {"gTRC", curve},
      {"bTRC", curve},
      {"wtpt", iccw_Xyz(white[0], white[1], white[2])},
  };
}
