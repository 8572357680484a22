// Job headers that the graphics module builds itself: a form registration
// and a model without the attribute form get their header, in the job and
// in the form file; a header that runs out of room fails rather than going
// out without its second-side marker.
#include <string>
#include <vector>

#include "wholejob.h"

namespace {

using WholeJobHeaderTest = MachineTest;

constexpr char kJobMode[] = "\x1b%-12345X@PJL JOB MODE=PRINTER";
constexpr char kMarker[] = "@PJL SET KLOSIDE2START=";

// A one-page form registration named F1 in the model's form folder; the
// folder setting lives behind the devmode and comes with the full settings.
std::string local_FormScript(const std::string& settings, const std::string& name) {
  return "setting 270=1 336=1 338=\"F1\" 1829=\"c:\\forms\"" + (settings.empty() ? "" : " " + settings) +
         "\nenable\nsurface\nstartdoc " + name + "\nescape 0x5005 settings out=0\n" +
         "startpage\nfill rect 100 100 600 600 black\nsendpage\n" + wj_End();
}

std::string local_FormFile(const std::string& machine) { return test_ReadHostFile(machine + "/c/forms/F1.kfd"); }

}  // namespace

TEST_F(WholeJobHeaderTest, FormRegistrationAndPlainFormJobsHaveTheirHeader) {
  const struct {
    const char* name;
    const char* variant;
  } kModels[] = {
      {"sample", ""},
      {"sample without the attribute form", "wholejob-models/plainform"},
  };
  for (const auto& model : kModels) {
    SCOPED_TRACE(model.name);
    const std::string machine = rootPath(std::string("host-") + (model.variant[0] ? "plain" : "sample"));
    wj_Install(machine, model.variant);
    if (HasFatalFailure()) return;
    WjJob form;
    wj_Print(machine, local_FormScript("", "Form"), &form);
    if (HasFatalFailure()) return;
    const WjParts parts = wj_Split(form.bytes);
    ASSERT_EQ(parts.header.rfind(kJobMode, 0), 0u) << form.bytes.substr(0, 200);
    EXPECT_NE(parts.header.find("@PJL COMMENT DNAME=Form\n"), std::string::npos) << parts.header;
    EXPECT_EQ(parts.pages.size(), 1u);
    // The form file holds the header the job carries.
    const std::string file = local_FormFile(machine);
    ASSERT_FALSE(file.empty()) << "no form file";
    EXPECT_NE(file.find(parts.header), std::string::npos);
    // A plain job of the same model has its header too.
    WjJob plain;
    wj_Print(machine, wj_Begin("270=1") + "startpage\nfill rect 100 100 600 600 black\nsendpage\n" + wj_End(),
             &plain);
    if (HasFatalFailure()) return;
    EXPECT_EQ(plain.bytes.rfind(kJobMode, 0), 0u) << plain.bytes.substr(0, 200);
    const bool attributeForm = model.variant[0] == 0;
    EXPECT_EQ(plain.bytes.find("@PJL SET JOBATTR=\"@ORIENT=SEF\"\n") != std::string::npos, attributeForm);
    EXPECT_EQ(plain.bytes.find("@PJL SET JOBATTR=SEF\n") != std::string::npos, !attributeForm);
  }
}

TEST_F(WholeJobHeaderTest, HeaderWithoutRoomForTheMarkerFails) {
  // The long job mode and a 260-character document name leave 24 bytes of
  // the header's bound: the 29 bytes of the marker do not fit, the 19 of
  // the form registration's one record line after it would.
  const std::string machine = rootPath("host");
  wj_Install(machine, "wholejob-models/longmode");
  if (HasFatalFailure()) return;
  WjJob full;
  // The job fails at its end, so the run does, and no header went out, none
  // without its marker.
  wj_Print(machine, local_FormScript("16=2", std::string(260, 'N')), &full, false, 1);
  if (HasFatalFailure()) return;
  EXPECT_NE(full.out.find("DrvEndDoc                                -> 0"), std::string::npos) << full.out;
  EXPECT_EQ(full.bytes.find(kJobMode), std::string::npos) << full.bytes.substr(0, 1200);
  EXPECT_EQ(local_FormFile(machine).find(kJobMode), std::string::npos);
  // With a short name the same header has room for its marker.
  WjJob roomy;
  wj_Print(machine, local_FormScript("16=2", "Short"), &roomy);
  if (HasFatalFailure()) return;
  const WjParts parts = wj_Split(roomy.bytes);
  ASSERT_EQ(parts.header.rfind(kJobMode, 0), 0u);
  EXPECT_NE(parts.header.find(std::string(kMarker) + "    0\n@PJL SET DUPLEX=ON\n"), std::string::npos)
      << parts.header;
}
