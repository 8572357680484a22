// Loading ICC profiles into colour transforms: the result codes for
// damaged and unsuitable profiles, the kinds of transform built, and the
// input curves made from 'curv' and 'para' tags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "colour-fixture.h"
#include "icc.h"

namespace {

using IccLoad = ColourFileTest;

constexpr double kD65[3] = {0.9505, 1.0, 1.089};

const double (&local_Primaries6500())[3][3] {
  return TemperaturePrimaries[1];
}

IccwLut local_SmallLut() {
  IccwLut lut;
  lut.sixteen = true;
  lut.grid = 2;
  lut.point = [](int a, int b, int c, uint16_t out[3]) {
    out[0] = static_cast<uint16_t>(a * 30000);
    out[1] = static_cast<uint16_t>(b * 30000);
    out[2] = static_cast<uint16_t>(c * 30000);
  };
  return lut;
}

IccwProfile local_Display() {
  IccwProfile p;
  p.tags = iccw_MatrixTags(local_Primaries6500(), iccw_Gamma(2.2), kD65);
  return p;
}

IccwProfile local_Scanner(const IccwLut& lut, bool withWhite = true) {
  IccwProfile p;
  p.deviceClass = "scnr";
  p.tags.push_back({"A2B0", iccw_Lut(lut)});
  if (withWhite) p.tags.push_back({"wtpt", iccw_Xyz(kD65[0], kD65[1], kD65[2])});
  return p;
}

void local_Remove(IccwProfile* p, const std::string& signature) {
  std::erase_if(p->tags, [&](const IccwTag& t) { return t.signature == signature; });
}

class IccLoadCodes : public IccLoad {
 protected:
  // Loads path into a transform that held a table before, and checks that a
  // failure leaves no transform behind.
  int Load(const std::string& path) {
    ColourTransform t;
    icc_InitTransform(&t);
    EXPECT_EQ(icc_BuildTemperatureTransform(&t, 9300, 22), 0);
    const int result = icc_LoadProfile(&t, path.c_str());
    if (result != 0) {
      EXPECT_EQ(t.mode, ICC_MODE_NONE) << path;
      EXPECT_EQ(t.table, nullptr) << path;
    }
    icc_FreeTransform(&t);
    return result;
  }
};

TEST_F(IccLoadCodes, HeaderAndFileFailures) {
  const std::string display = iccw_Build(local_Display());
  EXPECT_EQ(Load(WriteProfile("short.icc", display.substr(0, 100))), ICC_READ_FAILED);
  EXPECT_EQ(Load(WriteProfile("header-only.icc", display.substr(0, 131))), ICC_READ_FAILED);
  EXPECT_EQ(Load("c:\\icc\\missing.icc"), ICC_CANNOT_OPEN);
  EXPECT_EQ(Load("c:\\icc"), ICC_CANNOT_OPEN);
  WriteProfile("good.icc", display);
  EXPECT_EQ(Load("\\\\.\\c:\\icc\\good.icc"), ICC_CANNOT_OPEN);
  EXPECT_EQ(Load("\\\\?\\c:\\icc\\good.icc"), ICC_CANNOT_OPEN);

  struct Case {
    const char* name;
    const char* deviceClass;
    const char* colourSpace;
    const char* connection;
    const char* signature;
    int expected;
  } const cases[] = {
      {"badsig.icc", "mntr", "RGB ", "XYZ ", "ACSP", ICC_NOT_PROFILE},
      {"cmyk.icc", "mntr", "CMYK", "XYZ ", "acsp", ICC_WRONG_KIND},
      {"printer.icc", "prtr", "RGB ", "XYZ ", "acsp", ICC_WRONG_KIND},
      {"display-lab.icc", "mntr", "RGB ", "Lab ", "acsp", ICC_WRONG_KIND},
      {"gray-pcs.icc", "mntr", "RGB ", "GRAY", "acsp", ICC_NO_TRANSFORM},
      {"scanner-gray-pcs.icc", "scnr", "RGB ", "GRAY", "acsp", ICC_NO_TRANSFORM},
  };
  for (const Case& c : cases) {
    IccwProfile p = local_Display();
    p.deviceClass = c.deviceClass;
    p.colourSpace = c.colourSpace;
    p.connection = c.connection;
    p.signature = c.signature;
    EXPECT_EQ(Load(WriteProfile(c.name, p)), c.expected) << c.name;
  }
}

TEST_F(IccLoadCodes, TagsPastTheEndOfTheFile) {
  IccwProfile offset = local_Display();
  offset.tags[0].offsetOverride = 100000;
  EXPECT_EQ(Load(WriteProfile("offset.icc", offset)), ICC_READ_FAILED);

  IccwProfile size = local_Display();
  size.tags[6].sizeOverride = 4000;
  EXPECT_EQ(Load(WriteProfile("size.icc", size)), ICC_READ_FAILED);

  // A tag of no interest must lie inside the file too.
  IccwProfile other = local_Display();
  other.tags.push_back({"desc", "desc-text", 0xFFFFFFF0, 0x20});
  EXPECT_EQ(Load(WriteProfile("other.icc", other)), ICC_READ_FAILED);

  IccwProfile count = local_Display();
  count.tagCountOverride = 0x10000000;
  EXPECT_EQ(Load(WriteProfile("count.icc", count)), ICC_READ_FAILED);

  // Offset + size wraps past 32 bits.
  IccwProfile wrap = local_Display();
  wrap.tags[1].offsetOverride = 0xFFFFFF00;
  wrap.tags[1].sizeOverride = 0x200;
  EXPECT_EQ(Load(WriteProfile("wrap.icc", wrap)), ICC_READ_FAILED);
}

TEST_F(IccLoadCodes, MissingOrUnusableTags) {
  // A scanner table without a white point, even with primaries and curves.
  IccwProfile noWhite = local_Display();
  noWhite.deviceClass = "scnr";
  noWhite.tags.push_back({"A2B0", iccw_Lut(local_SmallLut())});
  local_Remove(&noWhite, "wtpt");
  EXPECT_EQ(Load(WriteProfile("scanner-no-wtpt.icc", noWhite)), ICC_NO_TRANSFORM);

  IccwProfile noGreen = local_Display();
  local_Remove(&noGreen, "gXYZ");
  EXPECT_EQ(Load(WriteProfile("no-green.icc", noGreen)), ICC_NO_TRANSFORM);

  IccwProfile noCurve = local_Display();
  local_Remove(&noCurve, "bTRC");
  EXPECT_EQ(Load(WriteProfile("no-curve.icc", noCurve)), ICC_NO_TRANSFORM);

  // Tags whose counts do not fit count as absent.
  IccwProfile longCurve = local_Display();
  longCurve.tags[3].data = iccw_CurveWithCount(300, {0, 100, 200});
  EXPECT_EQ(Load(WriteProfile("long-curve.icc", longCurve)), ICC_NO_TRANSFORM);

  IccwProfile shortXyz = local_Display();
  shortXyz.tags[0].data.resize(16);
  EXPECT_EQ(Load(WriteProfile("short-xyz.icc", shortXyz)), ICC_NO_TRANSFORM);

  IccwProfile wrongType = local_Display();
  wrongType.tags[6].data.replace(0, 4, "curv");
  EXPECT_EQ(Load(WriteProfile("wrong-type.icc", wrongType)), ICC_NO_TRANSFORM);
}

TEST_F(IccLoadCodes, OnlyTheFirstEntryOfASignatureIsRead) {
  // A signature names one tag: a broken first white point is not made good by a second.
  IccwProfile twice = local_Display();
  twice.tags.insert(twice.tags.begin(), {"wtpt", iccw_Curve({})});
  EXPECT_EQ(Load(WriteProfile("wtpt-twice.icc", twice)), ICC_NO_TRANSFORM);
  // A good first entry with a broken second one loads.
  IccwProfile good = local_Display();
  good.tags.push_back({"wtpt", iccw_Curve({})});
  EXPECT_EQ(Load(WriteProfile("wtpt-good-first.icc", good)), ICC_OK);
}

TEST_F(IccLoadCodes, ImpossibleGridAndChannelCounts) {
  struct Case {
    const char* name;
    void (*change)(IccwLut*);
  } const cases[] = {
      {"grid1.icc", [](IccwLut* l) { l->grid = 1; }},
      {"grid0.icc", [](IccwLut* l) { l->grid = 0; }},
      {"in4.icc", [](IccwLut* l) { l->inChannels = 4; }},
      {"out1.icc", [](IccwLut* l) { l->outChannels = 1; }},
      {"in-entries1.icc", [](IccwLut* l) { l->input[0] = l->input[1] = l->input[2] = {0}; }},
      {"in-entries-over.icc", [](IccwLut* l) { l->inEntriesOverride = 5000; }},
      {"lut8-grid1.icc", [](IccwLut* l) { l->sixteen = false; l->grid = 1; }},
      {"lut8-in2.icc", [](IccwLut* l) { l->sixteen = false; l->inChannels = 2; }},
  };
  for (const Case& c : cases) {
    IccwLut lut = local_SmallLut();
    c.change(&lut);
    EXPECT_EQ(Load(WriteProfile(c.name, local_Scanner(lut))), ICC_NO_TRANSFORM) << c.name;
  }
  // A colour table cut short of its grid.
  IccwProfile cut = local_Scanner(local_SmallLut());
  cut.tags[0].data.resize(cut.tags[0].data.size() - 10);
  EXPECT_EQ(Load(WriteProfile("cut.icc", cut)), ICC_NO_TRANSFORM);
  // A large grid whose table is not there.
  IccwProfile big = local_Scanner(local_SmallLut());
  big.tags[0].data[10] = static_cast<char>(255);
  EXPECT_EQ(Load(WriteProfile("big.icc", big)), ICC_NO_TRANSFORM);
}

TEST_F(IccLoad, KindsOfTransform) {
  const DWORD liveBefore = plat_GlobalLiveCount();
  ColourTransform t;
  icc_InitTransform(&t);

  ASSERT_EQ(icc_LoadProfile(&t, WriteProfile("display.icc", local_Display()).c_str()), ICC_OK);
  EXPECT_EQ(t.mode, ICC_MODE_MATRIX);
  EXPECT_EQ(t.table, nullptr);

  // A display profile with a table as well: still the matrix.
  IccwProfile displayLut = local_Display();
  displayLut.tags.push_back({"A2B0", iccw_Lut(local_SmallLut())});
  ASSERT_EQ(icc_LoadProfile(&t, WriteProfile("display-lut.icc", displayLut).c_str()), ICC_OK);
  EXPECT_EQ(t.mode, ICC_MODE_MATRIX);
  EXPECT_EQ(t.table, nullptr);

  ASSERT_EQ(icc_LoadProfile(&t, WriteProfile("scanner.icc", local_Scanner(local_SmallLut())).c_str()), ICC_OK);
  EXPECT_EQ(t.mode, ICC_MODE_TABLE);
  EXPECT_NE(t.table, nullptr);
  EXPECT_EQ(plat_GlobalLiveCount(), liveBefore + 1);

  // A scanner whose table is unusable falls back to its matrix tags.
  IccwProfile fallback = local_Display();
  fallback.deviceClass = "scnr";
  IccwLut bad = local_SmallLut();
  bad.grid = 1;
  fallback.tags.push_back({"A2B0", iccw_Lut(bad)});
  ASSERT_EQ(icc_LoadProfile(&t, WriteProfile("scanner-matrix.icc", fallback).c_str()), ICC_OK);
  EXPECT_EQ(t.mode, ICC_MODE_MATRIX);
  EXPECT_EQ(t.table, nullptr);
  EXPECT_EQ(plat_GlobalLiveCount(), liveBefore);

  // A lut8 scanner over Lab.
  IccwLut lut8 = local_SmallLut();
  lut8.sixteen = false;
  IccwProfile lab = local_Scanner(lut8);
  lab.connection = "Lab ";
  ASSERT_EQ(icc_LoadProfile(&t, WriteProfile("scanner-lab.icc", lab).c_str()), ICC_OK);
  EXPECT_EQ(t.mode, ICC_MODE_TABLE);

  icc_FreeTransform(&t);
  EXPECT_EQ(t.mode, ICC_MODE_NONE);
  EXPECT_EQ(t.table, nullptr);
  EXPECT_EQ(t.nearWhite, FALSE);
  EXPECT_EQ(plat_GlobalLiveCount(), liveBefore);
  EXPECT_EQ(icc_LoadProfile(nullptr, "c:\\icc\\display.icc"), ICC_CANNOT_OPEN);
  EXPECT_EQ(icc_LoadProfile(&t, nullptr), ICC_CANNOT_OPEN);
  // The profile file is closed again.
  EXPECT_TRUE(DeleteFileA("c:\\icc\\scanner-lab.icc"));
}

class IccCurves : public IccLoad {
 public:
  using IccLoad::WriteProfile;
};

// The input curves a display profile's TRC tags give.
std::vector<WORD> local_CurveOf(IccCurves* test, const std::string& name, const std::string& curve) {
  IccwProfile p = local_Display();
  p.tags[4].data = curve;  // gTRC
  ColourTransform t;
  icc_InitTransform(&t);
  EXPECT_EQ(icc_LoadProfile(&t, test->WriteProfile(name, p).c_str()), ICC_OK) << name;
  std::vector<WORD> out(t.curves[1], t.curves[1] + 256);
  icc_FreeTransform(&t);
  return out;
}

TEST_F(IccCurves, CurveTagsByEntryCount) {
  // No entries: the identity.
  const std::vector<WORD> identity = local_CurveOf(this, "n0.icc", iccw_Curve({}));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i * 257) << i;

  // One entry: gamma 2.0 (0x0200), 65535 (i / 255)^2 truncated.
  const std::vector<WORD> square = local_CurveOf(this, "n1.icc", iccw_Curve({0x0200}));
  EXPECT_EQ(square[0], 0);
  EXPECT_EQ(square[51], 2621);
  EXPECT_EQ(square[128], 16512);
  EXPECT_EQ(square[200], 40313);
  EXPECT_EQ(square[255], 65535);
  // Gamma 0.5 (0x0080).
  const std::vector<WORD> root = local_CurveOf(this, "n1-half.icc", iccw_Curve({0x0080}));
  EXPECT_EQ(root[51], 29308);
  EXPECT_EQ(root[128], 46431);
  EXPECT_EQ(root[255], 65535);

  // 256 entries: as stored.
  std::vector<uint16_t> stored(256);
  for (int i = 0; i < 256; ++i) stored[i] = static_cast<uint16_t>((i * 613 + 7) % 65536);
  const std::vector<WORD> asStored = local_CurveOf(this, "n256.icc", iccw_Curve(stored));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(asStored[i], stored[i]) << i;

  // Three entries: ends copied, the rest between neighbours, truncated.
  const std::vector<WORD> three = local_CurveOf(this, "n3.icc", iccw_Curve({0, 1000, 65535}));
  EXPECT_EQ(three[0], 0);
  EXPECT_EQ(three[127], 996);   // 1000 * 254 / 255
  EXPECT_EQ(three[128], 1253);  // (1000 * 254 + 65535) / 255
  EXPECT_EQ(three[255], 65535);

  // Two entries: a straight line, exactly i * 257.
  const std::vector<WORD> two = local_CurveOf(this, "n2.icc", iccw_Curve({0, 65535}));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(two[i], i * 257) << i;

  // 1024 entries k * 64: entry i is 64 i 1023 / 255, the last one 65472.
  std::vector<uint16_t> ramp(1024);
  for (int k = 0; k < 1024; ++k) ramp[k] = static_cast<uint16_t>(k * 64);
  const std::vector<WORD> many = local_CurveOf(this, "n1024.icc", iccw_Curve(ramp));
  EXPECT_EQ(many[1], 256);
  EXPECT_EQ(many[100], 25675);
  EXPECT_EQ(many[254], 65215);
  EXPECT_EQ(many[255], 65472);
}

TEST_F(IccCurves, ParametricCurvesByFunctionType) {
  // Entry i is 65535 f(i / 255) clamped to 0..1 and truncated, f of the
  // parameters as stored (s15Fixed16).
  struct Case {
    const char* name;
    uint16_t type;
    std::vector<double> parameters;
    std::vector<std::pair<int, WORD>> entries;
  } const cases[] = {
      // X^2: as the 'curv' gamma 2.0.
      {"para0.icc", 0, {2.0}, {{0, 0}, {51, 2621}, {128, 16512}, {200, 40313}, {255, 65535}}},
      // (1.25 X - 0.25)^2 from X = 0.2, else 0.
      {"para1.icc", 1, {2.0, 1.25, -0.25}, {{0, 0}, {51, 0}, {100, 3780}, {128, 9336}, {255, 65535}}},
      // 0.5 X + 0.25 + 0.125 everywhere (-b / a lies below 0).
      {"para2.icc", 2, {1.0, 0.5, 0.25, 0.125}, {{0, 24575}, {10, 25860}, {128, 41023}, {255, 57343}}},
      // The sRGB decoding: ((X + 0.055) / 1.055)^2.4 from 0.04045, else X / 12.92.
      {"para3.icc", 3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045},
       {{0, 0}, {10, 198}, {51, 2169}, {128, 14146}, {200, 37851}, {255, 65535}}},
      // X^2 + 0.25 from 0.5 (clamped to 1 at the top), else 0.5 X - 0.0625 (clamped to 0 at the foot).
      {"para4.icc", 4, {2.0, 1.0, 0.0, 0.5, 0.5, 0.25, -0.0625},
       {{0, 0}, {10, 0}, {51, 2457}, {100, 8754}, {128, 32896}, {200, 56697}, {255, 65535}}},
  };
  for (const Case& c : cases) {
    const std::vector<WORD> curve = local_CurveOf(this, c.name, iccw_Para(c.type, c.parameters));
    for (const auto& [i, expected] : c.entries) EXPECT_EQ(curve[i], expected) << c.name << " entry " << i;
  }
}

TEST_F(IccLoadCodes, UnusableParametricCurves) {
  struct Case {
    const char* name;
    std::string curve;
  } const cases[] = {
      {"para-type5.icc", iccw_Para(5, {2.2, 1, 0, 0, 0, 0, 0})},
      // Type 3 needs five parameters; the tag holds four.
      {"para-short.icc", iccw_Para(3, {2.4, 1, 0, 0.1})},
      {"para-no-type.icc", iccw_Para(0, {}).substr(0, 10)},
      // 0^-1 is infinite.
      {"para-infinite.icc", iccw_Para(0, {-1.0})},
      // (0.5 - X)^0.5 from X = 0.5 on: the root of a negative number.
      {"para-nan.icc", iccw_Para(1, {0.5, -1.0, 0.5})},
  };
  for (const Case& c : cases) {
    IccwProfile p = local_Display();
    p.tags[5].data = c.curve;  // bTRC
    EXPECT_EQ(Load(WriteProfile(c.name, p)), ICC_NO_TRANSFORM) << c.name;
  }
  // Type 0 with its one parameter loads.
  IccwProfile good = local_Display();
  good.tags[5].data = iccw_Para(0, {2.2});
  EXPECT_EQ(Load(WriteProfile("para-good.icc", good)), ICC_OK);
}

}  // namespace
