// Matrix-and-curves profiles over the D50 connection space: which colorants
// are taken as they stand and which keep the scaling to the media white,
// and the RGB display profiles the distribution ships (icc-profiles-free,
// colord-data) converted to sRGB by the module and by LittleCMS's transicc,
// run as a program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colour-fixture.h"
#include "icc.h"

extern char** environ;

namespace {

constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
constexpr double kD65[3] = {0.9505, 1.0, 1.089};

// sRGB's colorants adapted to D50 with the Bradford cone response, as
// published with the sRGB profiles: [primary][X, Y, Z].
constexpr double kSrgbD50[3][3] = {
    {0.4360747, 0.2225045, 0.0139322}, {0.3850649, 0.7168786, 0.0971045}, {0.1430804, 0.0606169, 0.7141733}};

constexpr uint32_t kVersion2 = 0x02100000u;
constexpr uint32_t kVersion4 = 0x04200000u;

std::string local_SrgbCurve() {
  return iccw_Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
}

std::vector<BYTE> local_Apply(const ColourTransform& t, const std::vector<BYTE>& bgr) {
  std::vector<BYTE> out(bgr.size());
  icc_ApplyTransform(&t, bgr.data(), out.data(), bgr.size() / 3);
  return out;
}

// A cube of colours in steps of 15, blue-green-red.
std::vector<BYTE> local_Cube() {
  std::vector<BYTE> px;
  for (int b = 0; b < 256; b += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int r = 0; r < 256; r += 15) px.insert(px.end(), {BYTE(b), BYTE(g), BYTE(r)});
    }
  }
  return px;
}

TEST(IccSupport, ConnectionAdaptationUndoesTheColorants) {
  double a[3][3];
  ASSERT_TRUE(icc_BuildConnectionAdaptation(a));
  EXPECT_FALSE(icc_BuildConnectionAdaptation(nullptr));
  // D50 white lands on linear sRGB white, sRGB's D50 colorants on its primaries.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(a[r][0] * kD50[0] + a[r][1] * kD50[1] + a[r][2] * kD50[2], 1.0, 3e-4) << r;
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < 3; ++r) {
      const double v = a[r][0] * kSrgbD50[p][0] + a[r][1] * kSrgbD50[p][1] + a[r][2] * kSrgbD50[p][2];
      EXPECT_NEAR(v, r == p ? 1.0 : 0.0, 1e-3) << "primary " << p << " row " << r;
    }
  }
}

using IccConnection = ColourFileTest;

TEST_F(IccConnection, WhichColorantsAreTakenAsTheyStand) {
  double d65Colorants[3][3];
  for (int p = 0; p < 3; ++p) {
    for (int k = 0; k < 3; ++k) d65Colorants[p][k] = TemperaturePrimaries[1][p][k];
  }
  struct Case {
    const char* name;
    uint32_t version;
    const double (*colorants)[3];
    double scale;  // every colorant multiplied by this
    const double* white;
    bool connection;  // taken as they stand; else scaled to the white and adapted from it
    bool identity;    // sRGB in, sRGB out
  } const cases[] = {
      {"v4-srgb.icc", kVersion4, kSrgbD50, 1.0, kD50, true, true},
      // A version-2 sRGB profile names its D65 media white; its colorants add up to D50.
      {"v2-srgb.icc", kVersion2, kSrgbD50, 1.0, kD65, true, true},
      {"v2-srgb-within-1pc.icc", kVersion2, kSrgbD50, 1.008, kD65, true, false},
      {"v2-srgb-off-2pc.icc", kVersion2, kSrgbD50, 1.02, kD65, false, false},
      {"v2-d65-colorants.icc", kVersion2, d65Colorants, 1.0, kD65, false, false},
      {"v4-d65-colorants.icc", kVersion4, d65Colorants, 1.0, kD65, true, false},
  };
  const std::vector<BYTE> cube = local_Cube();
  for (const Case& c : cases) {
    double colorants[3][3];
    for (int p = 0; p < 3; ++p) {
      for (int k = 0; k < 3; ++k) colorants[p][k] = c.colorants[p][k] * c.scale;
    }
    IccwProfile profile;
    profile.version = c.version;
    profile.tags = iccw_MatrixTags(colorants, local_SrgbCurve(), c.white);
    ColourTransform t;
    icc_InitTransform(&t);
    ASSERT_EQ(icc_LoadProfile(&t, WriteProfile(c.name, profile).c_str()), ICC_OK) << c.name;
    ASSERT_EQ(t.mode, ICC_MODE_MATRIX) << c.name;

    // The matrix as the colorants were read (s15Fixed16).
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int p = 0; p < 3; ++p) m[r][p] = std::lround(colorants[p][r] * 65536.0) / 65536.0;
    }
    double adapt[3][3];
    if (c.connection) {
      ASSERT_TRUE(icc_BuildConnectionAdaptation(adapt));
    } else {
      const double w[3] = {std::lround(c.white[0] * 65536.0) / 65536.0, std::lround(c.white[1] * 65536.0) / 65536.0,
                           std::lround(c.white[2] * 65536.0) / 65536.0};
      for (int r = 0; r < 3; ++r) {
        const double sum = m[r][0] + m[r][1] + m[r][2];
        for (int p = 0; p < 3; ++p) m[r][p] *= w[r] / sum;
      }
      ASSERT_TRUE(icc_BuildAdaptation(adapt, w[0], w[1], w[2]));
    }
    double expected[3][3];
    icc_Multiply3(adapt, m, expected);
    for (int k = 0; k < 9; ++k) {
      EXPECT_NEAR(t.matrix[k], expected[k / 3][k % 3] * 65536.0, 1.0) << c.name << " coefficient " << k;
    }
    if (c.identity) {
      const std::vector<BYTE> out = local_Apply(t, cube);
      for (size_t i = 0; i < cube.size(); ++i) ASSERT_NEAR(out[i], cube[i], 2) << c.name << " byte " << i;
    }
    icc_FreeTransform(&t);
  }
}

// ------------------------------------------------ the distribution's profiles

constexpr const char* kProfileFolder = "/usr/share/color/icc";
constexpr const char* kTransicc = "/usr/bin/transicc";

struct Rgb {
  const char* name;
  int r, g, b;
};

// Black, white, the primaries and secondaries, mid gray, skin and sky tones.
constexpr Rgb kColours[] = {
    {"black", 0, 0, 0},        {"white", 255, 255, 255},    {"red", 255, 0, 0},
    {"green", 0, 255, 0},      {"blue", 0, 0, 255},         {"cyan", 0, 255, 255},
    {"magenta", 255, 0, 255},  {"yellow", 255, 255, 0},     {"gray", 128, 128, 128},
    {"light skin", 255, 219, 172}, {"skin", 224, 172, 105}, {"tan", 198, 134, 66},
    {"dark skin", 141, 85, 36},    {"sky", 135, 206, 235},  {"cornflower", 100, 149, 237},
    {"steel blue", 70, 130, 180},  {"dusk", 40, 60, 120},
};
constexpr size_t kColourCount = std::size(kColours);

// Whether the file is an RGB display profile.
bool local_IsRgbDisplay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[40] = {};
  if (!in.read(header, sizeof header)) return false;
  const std::string_view h(header, sizeof header);
  return h.substr(36, 4) == "acsp" && h.substr(16, 4) == "RGB " && h.substr(12, 4) == "mntr";
}

std::vector<std::filesystem::path> local_DisplayProfiles() {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kProfileFolder, ec)) {
    if (entry.is_regular_file() && local_IsRgbDisplay(entry.path())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Runs transicc on the colour table (relative colorimetric, to its built-in
// sRGB) with stdin and stdout on files under folder; the values as printed,
// three per colour, or empty when it could not convert.
std::vector<double> local_Transicc(const std::string& profile, const std::string& folder) {
  const std::string input = folder + "/transicc-in.txt", output = folder + "/transicc-out.txt";
  {
    std::ofstream in(input, std::ios::trunc);
    for (const Rgb& c : kColours) in << c.r << ' ' << c.g << ' ' << c.b << '\n';
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string args[] = {"transicc", "-i", profile, "-o", "*sRGB", "-t", "1", "-n"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kTransicc, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::ifstream out(output);
  std::vector<double> values;
  double v;
  while (out >> v) values.push_back(v);
  if (values.size() != 3 * kColourCount) return {};
  return values;
}

int local_Level(double v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// The system path of a host file: drive z: is the host's file system.
std::string local_ZPath(const std::filesystem::path& file) {
  std::string path = "z:" + file.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

TEST_F(IccConnection, DistributionProfilesMatchLittleCms) {
  ASSERT_TRUE(std::filesystem::exists(kTransicc)) << "liblcms2-utils is not installed";
  const std::vector<std::filesystem::path> profiles = local_DisplayProfiles();
  // Both packages' sRGB profiles: version 2 with curves, version 4 with a parametric curve.
  const std::string v2Srgb = std::string(kProfileFolder) + "/sRGB.icc";
  const std::string v4Srgb = std::string(kProfileFolder) + "/colord/sRGB.icc";
  ASSERT_NE(std::find(profiles.begin(), profiles.end(), v2Srgb), profiles.end()) << "icc-profiles-free is not installed";
  ASSERT_NE(std::find(profiles.begin(), profiles.end(), v4Srgb), profiles.end()) << "colord-data is not installed";

  std::vector<BYTE> bgr;
  for (const Rgb& c : kColours) bgr.insert(bgr.end(), {BYTE(c.b), BYTE(c.g), BYTE(c.r)});
  int compared = 0;
  for (const std::filesystem::path& file : profiles) {
    SCOPED_TRACE(file.string());
    const std::vector<double> expected = local_Transicc(file.string(), root());
    ColourTransform t;
    icc_InitTransform(&t);
    const int loaded = icc_LoadProfile(&t, local_ZPath(file).c_str());
    if (expected.empty()) {
      icc_FreeTransform(&t);
      continue;  // LittleCMS does not take it either
    }
    ASSERT_EQ(loaded, ICC_OK);
    ASSERT_EQ(t.mode, ICC_MODE_MATRIX);
    const std::vector<BYTE> out = local_Apply(t, bgr);
    const bool srgb = file == v2Srgb || file == v4Srgb;
    for (size_t i = 0; i < kColourCount; ++i) {
      const Rgb& c = kColours[i];
      const double* lcms = &expected[3 * i];
      const int ours[3] = {out[3 * i + 2], out[3 * i + 1], out[3 * i]};
      const int theirs[3] = {local_Level(lcms[0]), local_Level(lcms[1]), local_Level(lcms[2])};
      const bool inGamut = std::all_of(lcms, lcms + 3, [](double v) { return v >= -0.5 && v <= 255.5; });
      std::ostringstream what;
      what << c.name << ": module " << ours[0] << ' ' << ours[1] << ' ' << ours[2] << ", LittleCMS " << lcms[0]
           << ' ' << lcms[1] << ' ' << lcms[2];
      if (inGamut) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_LE(std::abs(ours[ch] - theirs[ch]), 3) << what.str();
      } else {
        // Out of gamut: the largest channel stays the largest.
        const int largest = static_cast<int>(std::max_element(theirs, theirs + 3) - theirs);
        EXPECT_EQ(ours[largest], *std::max_element(ours, ours + 3)) << what.str();
      }
      if (srgb) {
        const int input[3] = {c.r, c.g, c.b};
        for (int ch = 0; ch < 3; ++ch) EXPECT_LE(std::abs(ours[ch] - input[ch]), 2) << what.str();
      }
    }
    icc_FreeTransform(&t);
    ++compared;
  }
  // 31 RGB display profiles as packaged now; every one LittleCMS takes.
  EXPECT_GE(compared, 31);
}

}  // namespace
