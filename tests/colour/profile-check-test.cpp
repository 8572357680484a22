// The ICC profile check over generated profiles and paths.
#include <gtest/gtest.h>

#include "colour-fixture.h"
#include "common/clr.h"

namespace {

using ProfileCheck = ColourFileTest;

IccwProfile local_Display() {
  IccwProfile p;
  p.tags.push_back({"wtpt", iccw_Xyz(0.9505, 1.0, 1.089)});
  return p;
}

TEST_F(ProfileCheck, CodesForGeneratedProfiles) {
  struct Case {
    const char* name;
    const char* deviceClass;
    const char* colourSpace;
    const char* connection;
    const char* signature;
    int expected;
  } const cases[] = {
      {"display.icc", "mntr", "RGB ", "XYZ ", "acsp", 0},
      {"display-lab.icc", "mntr", "RGB ", "Lab ", "acsp", 0},
      {"scanner.icc", "scnr", "RGB ", "Lab ", "acsp", 0},
      {"badsig.icc", "mntr", "RGB ", "XYZ ", "ascp", -5},
      {"cmyk.icc", "mntr", "CMYK", "XYZ ", "acsp", -6},
      {"printer.icc", "prtr", "RGB ", "XYZ ", "acsp", -6},
      {"gray-pcs.icc", "mntr", "RGB ", "GRAY", "acsp", -7},
      // The connection space is tested before the class.
      {"printer-gray-pcs.icc", "prtr", "RGB ", "GRAY", "acsp", -7},
      // The colour space before the connection space.
      {"cmyk-gray-pcs.icc", "mntr", "CMYK", "GRAY", "acsp", -6},
  };
  for (const Case& c : cases) {
    IccwProfile p = local_Display();
    p.deviceClass = c.deviceClass;
    p.colourSpace = c.colourSpace;
    p.connection = c.connection;
    p.signature = c.signature;
    EXPECT_EQ(clr_CheckIccProfile(WriteProfile(c.name, p).c_str()), c.expected) << c.name;
  }
}

TEST_F(ProfileCheck, CodesForPathsAndShortFiles) {
  EXPECT_EQ(clr_CheckIccProfile(nullptr), -1);
  EXPECT_EQ(clr_CheckIccProfile(""), -1);
  EXPECT_EQ(clr_CheckIccProfile("c:\\icc\\missing.icc"), -2);
  // A folder, a device and a namespace path are no profile files.
  WriteProfile("x.icc", local_Display());
  EXPECT_EQ(clr_CheckIccProfile("c:\\icc"), -2);
  EXPECT_EQ(clr_CheckIccProfile("\\\\.\\c:\\icc\\x.icc"), -2);
  EXPECT_EQ(clr_CheckIccProfile("\\\\?\\c:\\icc\\x.icc"), -2);
  EXPECT_EQ(clr_CheckIccProfile("//./c:/icc/x.icc"), -2);
  // Forward slashes and the plain path are fine.
  EXPECT_EQ(clr_CheckIccProfile("c:/icc/x.icc"), 0);

  const std::string full = iccw_Build(local_Display());
  EXPECT_EQ(clr_CheckIccProfile(WriteProfile("short100.icc", full.substr(0, 100)).c_str()), -3);
  EXPECT_EQ(clr_CheckIccProfile(WriteProfile("short131.icc", full.substr(0, 131)).c_str()), -3);
  EXPECT_EQ(clr_CheckIccProfile(WriteProfile("exact132.icc", full.substr(0, 132)).c_str()), 0);
  EXPECT_EQ(clr_CheckIccProfile(WriteProfile("empty.icc", std::string()).c_str()), -3);
}

TEST_F(ProfileCheck, TheFileIsClosedAfterTheCheck) {
  const std::string path = WriteProfile("closed.icc", local_Display());
  EXPECT_EQ(clr_CheckIccProfile(path.c_str()), 0);
  EXPECT_EQ(clr_CheckIccProfile(WriteProfile("closed2.icc", "short").c_str()), -3);
  // No handle is left open: the files can be deleted at once.
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_TRUE(DeleteFileA("c:\\icc\\closed2.icc"));
}

}  // namespace
