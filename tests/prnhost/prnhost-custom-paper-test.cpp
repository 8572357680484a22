// Custom paper sizes printed end to end on the installed sample printer: a
// job whose devmode asks for the user paper (256) with a size of its own
// draws its page and sends the back end the custom-size code with that
// size; a fixed paper sends its own device code.
#include <cmath>
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

using PrnhostCustomPaperTest = MachineTest;

// Pixels of a length in 0.1 mm at 600 dpi, rounded.
long local_Pixels600(int tenths) { return std::lround(tenths / 254.0 * 600.0); }

TEST_F(PrnhostCustomPaperTest, ACustomSizeIsSentWithItsOwnSize) {
  const struct {
    const char* what;
    const char* devmode;
    int code;            // the device paper code of the page start
    int width, length;   // 0.1 mm
  } kCases[] = {
      {"100 x 100 mm", "paper=256 width=1000 length=1000", 255, 1000, 1000},
      {"90 x 127 mm, the smallest", "paper=256 width=900 length=1270", 255, 900, 1270},
      {"304.8 x 1200 mm, the largest", "paper=256 width=3048 length=12000", 255, 3048, 12000},
      {"A4, a fixed paper", "paper=9", 9, 2100, 2970},
  };
  const std::string machine = rootPath("machine");
  for (const auto& c : kCases) {
    ASSERT_EQ(test_InstallDriver(machine), 0);
    const std::string script = rootPath("custom.txt");
    ASSERT_TRUE(test_WriteHostFile(script, std::string("devmode ") + c.devmode +
                                               "\nenable\nstartdoc Custom\nstartpage\n"
                                               "fill rect 100 100 500 500 black\nsendpage\nenddoc\ndisable\n"));
    const std::string out = rootPath("out.txt");
    EXPECT_EQ(test_RunHost("print --root " + machine + " " + script, out), 0) << c.what << "\n"
                                                                              << test_ReadHostFile(out);
    EXPECT_EQ(test_ReadHostFile(out).find("(failed)"), std::string::npos) << c.what << "\n" << test_ReadHostFile(out);
    const auto jobs = test_HostJobFiles(machine, ".prn");
    ASSERT_EQ(jobs.size(), 1u) << c.what << "\n" << test_ReadHostFile(out);
    const std::string job = test_ReadHostFile(jobs[0].string());
    const std::string begin = "HBP BEGIN paper=" + std::to_string(c.code) + " ";
    const size_t at = job.find(begin);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << job.substr(0, 2048);
    const std::string line = job.substr(at, job.find('\n', at) - at);
    const std::string size =
        " w=" + std::to_string(local_Pixels600(c.width)) + " h=" + std::to_string(local_Pixels600(c.length));
    EXPECT_TRUE(line.ends_with(size)) << c.what << ": " << line;
    EXPECT_NE(job.find("HB_DrawRectangle x1=100 y1=100 x2=500 y2=500"), std::string::npos) << c.what;
  }
}

}  // namespace
