// The account details of the installed sample printer's Printer
// Properties, as a person meets them in prnhost sheet: a text an edit
// refuses gets the range message of its setting, with the length the edit
// takes and the caption every message of the driver's sheets has.
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

using PrnhostAccountTest = MachineTest;

constexpr const char* kCaption = "Orim Printer Driver";

TEST_F(PrnhostAccountTest, RangeMessagesNameTheLengthsTheEditsTake) {
  const std::string machine = rootPath("machine");
  ASSERT_EQ(test_RunHost("install --root " + machine, rootPath("install.txt")), 0)
      << test_ReadHostFile(rootPath("install.txt"));
  struct Case {
    const char* steps;  // inside the account details dialog, up to the refused text
    const char* message;
  };
  const Case cases[] = {
      // The password of "User ID and Password" takes letters and digits.
      {"  choose 1061 \"User ID and Password\"\n  settext 1347 \"%\"\n  leave\n",
       "Password must hold 0 to 12 letters and digits."},
      // The account code, enabled once there is an account number, digits.
      {"  settext 3531 \"12\"\n  settext 3532 \"x\"\n", "Account Code must hold 0 to 12 digits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string steps = std::string("tab \"Account\"\nclick 3581\nexpect dialog 3520 {\n") + c.steps +
                              "  expect message caption \"" + kCaption + "\" text \"" + c.message +
                              "\" answer ok\n  key esc\n}\ncancel\n";
    ASSERT_TRUE(test_WriteHostFile(rootPath("steps.txt"), steps));
    const int status =
        test_RunHost("sheet --root " + machine + " --host device --script " + rootPath("steps.txt"), rootPath("out.txt"));
    const std::string out = test_ReadHostFile(rootPath("out.txt"));
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("host: Printer Properties\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message box \"" + std::string(kCaption) + "\": " + c.message + " (answer 1)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Printing Preferences"), std::string::npos) << out;
  }
}

}  // namespace
