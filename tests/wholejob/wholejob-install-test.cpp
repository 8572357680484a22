// The machine the print host's install step makes holds every file of the
// model's driver-data table that the build has, the colour library among
// them: colour enhancement binds and images go through it.
#include <filesystem>
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobInstallTest = WholeJobTest;

// The rows of the job's images, "bytes:crc".
std::vector<std::string> local_ImageRows(const std::string& job) {
  std::vector<std::string> rows;
  for (const std::string& line : wj_Tails(job, "HBP HB_DrawImage ")) rows.push_back(wj_Field(line, "imagerows"));
  return rows;
}

}  // namespace

TEST_F(WholeJobInstallTest, ColourEnhancementRunsThroughTheInstalledColourLibrary) {
  const std::string& machine = this->machine();
  for (const char* file : {"orimcolor.dll", "colorbridge.dll", "bandcodec.dll", "orimc5.rsb", "orimc5x.rsb"})
    EXPECT_TRUE(std::filesystem::exists(machine + "/c/drv/" + file)) << file;
  // A colour page with a 16 x 16 image and a fill after it.
  const std::string page = "startpage\nstretch24 16 16 100 100 900 900\nfill rect 100 100 600 600 red\nsendpage\n";
  WjJob plain;
  wj_Print(machine, wj_Begin("270=2") + page + wj_End(), &plain);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_ReadHostFile(machine + "/log/cil.log").empty());
  WjJob enhanced;
  wj_Print(machine, wj_Begin("270=2 291=1") + page + wj_End(), &enhanced);
  if (HasFatalFailure()) return;
  const std::vector<std::string> plainRows = local_ImageRows(plain.bytes);
  const std::vector<std::string> enhancedRows = local_ImageRows(enhanced.bytes);
  ASSERT_EQ(plainRows.size(), 1u) << plain.bytes;
  ASSERT_EQ(enhancedRows.size(), 1u) << enhanced.bytes;
  const std::string original = plainRows[0].substr(plainRows[0].find(':') + 1);
  // The image waited in the deferred queue, whose flush before the fill
  // ran it through the library: the library analysed and corrected the
  // image the plain job draws, and the job draws the corrected image.
  const std::string pixels = " width=16 height=16 crc=" + original + " -> 0";
  const std::vector<std::string> want = {
      "cil_Create_Handle -> 1",
      "cil_Create_QCE_YC_Param_Init handle=1 -> 0",
      "cil_Create_QCE_YC_Param handle=1" + pixels,
      "cil_Create_QCE_YC_Param_Finish handle=1 -> 0",
      "cil_QCE_YC_Correct handle=1" + pixels,
      "cil_Delete_Handle handle=1 -> 0",
  };
  EXPECT_EQ(wj_Lines(test_ReadHostFile(machine + "/log/cil.log")), want);
  EXPECT_EQ(enhancedRows[0].substr(0, 4), "768:");
  EXPECT_NE(enhancedRows[0], plainRows[0]);
  // The fill after the image is drawn as in the plain job.
  EXPECT_EQ(wj_Tails(enhanced.bytes, "HBP HB_DrawRectangle "), wj_Tails(plain.bytes, "HBP HB_DrawRectangle "));
}
