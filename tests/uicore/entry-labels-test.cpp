// The paper page and its dialogs on the installed sample printer as a person
// meets them in an application's print dialog: the job-kind details button
// beside the job-kind combo, and the labels the pages compose of a
// setting's name and its range.
#include <sstream>
#include <string>
#include <vector>

#include "entry-fixture.h"
#include "sht.h"

namespace {

class PaperPageSeenTest : public UiEntryTest {
 protected:
  // The read steps' lines of an application's sheet that ran script.
  std::vector<std::string> reads(const std::string& script) {
    return runSheet(SHT_HOST_APP, script).reads;
  }
  // What the read of control id at the script's line said ("" when none).
  static std::string seen(const std::vector<std::string>& lines, int line, LONG id) {
    const std::string key = "line " + std::to_string(line) + ": read " + std::to_string(id) + ": ";
    for (const std::string& l : lines)
      if (l.find(key) != std::string::npos) return l.substr(l.find(key) + key.size());
    return "";
  }
  static bool shown(const std::string& read) { return read.find(" visible") != std::string::npos; }
  static std::string text(const std::string& read) {
    const size_t open = read.find("text=\"");
    if (open == std::string::npos) return "?";
    const size_t close = read.find('"', open + 6);
    return read.substr(open + 6, close - open - 6);
  }
  // The administrator's settings without the job kind's lines.
  void leaveJobKindToTheUser() const {
    std::string kept;
    std::istringstream lines(test_ReadHostFile(rootPath("c/drv/ORIMC5.cfg")));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("JobType.", 0) != 0) kept += line + "\n";
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/ORIMC5.cfg"), kept));
  }
};

// The details button goes with the job kind: hidden with the combo the
// administrator hid, and, with the kind left to the user, hidden for a
// normal job and shown for each kind that has a details dialog.
TEST_F(PaperPageSeenTest, JobKindDetailsGoWithTheJobKind) {
  {
    SCOPED_TRACE("the kind hidden by the administrator");
    const std::vector<std::string> lines = reads("read 1699\nread 3833\ncancel\n");
    EXPECT_FALSE(shown(seen(lines, 1, 1699))) << seen(lines, 1, 1699);
    EXPECT_FALSE(shown(seen(lines, 2, 3833))) << seen(lines, 2, 3833);
  }
  leaveJobKindToTheUser();
  struct Case {
    int kind;
    bool details;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {0, false}};
  std::string script = "read 1699\nread 3833\n";
  for (const Case& c : cases) script += "choose 1699 " + std::to_string(c.kind) + "\nread 3833\n";
  const std::vector<std::string> lines = reads(script + "cancel\n");
  EXPECT_TRUE(shown(seen(lines, 1, 1699))) << seen(lines, 1, 1699);
  EXPECT_FALSE(shown(seen(lines, 2, 3833))) << seen(lines, 2, 3833);
  int line = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(shown(seen(lines, line, 3833)), c.details) << seen(lines, line, 3833);
    line += 2;
  }
}

// A range label reads name, blank, range and colon, with its access key in
// the name: the gutter of the paper options in both units, and the front
// and back gutters of the paper-size sheet's binding page.
TEST_F(PaperPageSeenTest, RangeLabelsReadAsWholeLabels) {
  const std::vector<std::string> lines = reads("click 1352\n"
                                               "expect dialog 529 {\n"
                                               "read 1511\n"
                                               "click 1753\n"
                                               "read 1511\n"
                                               "click 1752\n"
                                               "click 1091\n"
                                               "}\n"
                                               "click 1354\n"
                                               "expect sheet {\n"
                                               "read 1202\n"
                                               "read 1203\n"
                                               "cancel\n"
                                               "}\n"
                                               "cancel\n");
  struct Case {
    int line;
    LONG id;
    const char* label;
  };
  const Case cases[] = {
      {3, 1511, "&Gutter (0 - 30 mm):"},
      {5, 1511, "&Gutter (0.0 - 1.2 in):"},  // 30 mm is 1.18 inches, shown with one decimal
      {11, 1202, "&Front Gutter (0 - 50 mm):"},
      {12, 1203, "Back &Gutter (0 - 50 mm):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(text(seen(lines, c.line, c.id)), c.label) << seen(lines, c.line, c.id);
  }
}

}  // namespace
