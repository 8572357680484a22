// Writes the seed profiles of the ICC profile fuzz target into a folder:
// the same kinds of profile the colour tests make (display matrix profiles
// with each kind of curve, parametric curves of every function type in
// version-4 profiles over D50, lut8 and lut16 scanner profiles over XYZ and
// Lab) and a few damaged ones.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "icc-writer.h"

namespace {

constexpr double kPrimaries[3][3] = {
    {0.4124, 0.2126, 0.0193}, {0.3576, 0.7152, 0.1192}, {0.1805, 0.0722, 0.9505}};
constexpr double kD65[3] = {0.9505, 1.0, 1.089};
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
constexpr double kPrimariesD50[3][3] = {
    {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};

// Parameters g, a, b, c, d, e, f of a curve of each function type 0 to 4.
const std::vector<double> kParaParameters[5] = {
    {2.2},
    {2.0, 1.25, -0.25},
    {1.8, 0.9, 0.1, 0.05},
    {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045},
    {2.2, 0.95, 0.05, 0.1, 0.08, 0.01, 0.002},
};

bool local_Write(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

IccwProfile local_Display(const std::string& curve) {
  IccwProfile p;
  p.tags = iccw_MatrixTags(kPrimaries, curve, kD65);
  return p;
}

IccwProfile local_Version4(const std::string& curve) {
  IccwProfile p;
  p.version = 0x04200000u;
  p.tags = iccw_MatrixTags(kPrimariesD50, curve, kD50);
  return p;
}

IccwProfile local_Scanner(bool sixteen, int grid, const std::string& connection) {
  IccwLut lut;
  lut.sixteen = sixteen;
  lut.grid = grid;
  lut.point = [grid](int a, int b, int c, uint16_t out[3]) {
    out[0] = static_cast<uint16_t>(a * 65535 / (grid - 1));
    out[1] = static_cast<uint16_t>(0x8000 + (b - c) * 1000);
    out[2] = static_cast<uint16_t>(c * 60000 / (grid - 1));
  };
  IccwProfile p;
  p.deviceClass = "scnr";
  p.connection = connection;
  p.tags.push_back({"A2B0", iccw_Lut(lut)});
  p.tags.push_back({"wtpt", iccw_Xyz(0.9642, 1.0, 0.8294)});
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icc_profile_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  ok &= local_Write(folder, "display-gamma.icc", iccw_Build(local_Display(iccw_Gamma(2.2))));
  ok &= local_Write(folder, "display-identity.icc", iccw_Build(local_Display(iccw_Curve({}))));
  ok &= local_Write(folder, "display-3.icc", iccw_Build(local_Display(iccw_Curve({0, 1000, 65535}))));
  for (uint16_t type = 0; type < 5; ++type) {
    ok &= local_Write(folder, "display-para" + std::to_string(type) + ".icc",
                      iccw_Build(local_Version4(iccw_Para(type, kParaParameters[type]))));
  }
  // One channel's curve of an unknown type.
  IccwProfile unknown = local_Version4(iccw_Para(3, kParaParameters[3]));
  unknown.tags[4].data = iccw_Para(6, kParaParameters[4]);
  ok &= local_Write(folder, "display-para-unknown.icc", iccw_Build(unknown));
  IccwProfile withLut = local_Display(iccw_Gamma(1.8));
  withLut.tags.push_back(local_Scanner(true, 2, "XYZ ").tags[0]);
  ok &= local_Write(folder, "display-with-lut.icc", iccw_Build(withLut));
  ok &= local_Write(folder, "scanner-lut16-xyz.icc", iccw_Build(local_Scanner(true, 5, "XYZ ")));
  ok &= local_Write(folder, "scanner-lut8-lab.icc", iccw_Build(local_Scanner(false, 3, "Lab ")));
  ok &= local_Write(folder, "scanner-lut16-lab.icc", iccw_Build(local_Scanner(true, 2, "Lab ")));
  IccwProfile past = local_Display(iccw_Gamma(2.2));
  past.tags[2].offsetOverride = 60000;
  ok &= local_Write(folder, "tag-past-end.icc", iccw_Build(past));
  IccwProfile printer = local_Display(iccw_Gamma(2.2));
  printer.deviceClass = "prtr";
  ok &= local_Write(folder, "printer.icc", iccw_Build(printer));
  if (!ok) {
    std::fprintf(stderr, "icc_profile_seeds: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
